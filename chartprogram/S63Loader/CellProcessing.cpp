// One queued cell file made into a one-cell exchange set in the manager's private temporary folder.
#include "chartprogram/S63Loader/Catalog031.h"
#include "chartprogram/S63Loader/CellArchive.h"
#include "chartprogram/S63Loader/CellSignature.h"
#include "chartprogram/S63Loader/EncCrc32.h"
#include "chartprogram/S63Loader/MediaImport.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/UpdateSequence.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/detail/AsciiCase.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// Monotonic time in days: the cell timing must not jump with the wall clock.
double monotonicDays() { return static_cast<double>(os::clock().tickCountMs()) / 86'400'000.0; }

// The error_code overload makes an unreachable path count as no file instead of throwing.
bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Keeps the trailing separator, so that a bare file name can be appended directly:
// "/cd/US5/US5.000" gives "/cd/US5/". A path without a separator gives an empty text.
std::string folderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Strips trailing separators before adding one, so tempFolder may be given with or without them.
std::string tempFile(const S63Manager& m, const std::string& name) {
    std::string folder = m.tempFolder;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder + "/" + name;
}

// Copies one support file into the temporary exchange set (".HTM" stored as ".TXT"): 0, 1 passed over
// (missing or not copied), -46 a CRC that does not match the copy.
int copySupportFile(const S63Manager& m, const S63_SupportFile& s) {
    if (!isFile(s.Path)) return 1;
    std::string name = fs::path(s.Path).filename().string();
    if (name.size() >= 4 && os::detail::equalNoCase(std::string_view(name).substr(name.size() - 4), ".HTM"))
        name.replace(name.size() - 4, 4, ".TXT");
    const std::string target = tempFile(m, name);
    std::error_code ec;
    fs::remove(target, ec);   // never write through a link standing under the name
    if (!fs::copy_file(s.Path, target, fs::copy_options::overwrite_existing, ec) || ec) return 1;
    // The copy can inherit the read-only mode of a file from a CD. Owner read and write are added
    // so that it can still be read and later cleared away.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (!s.Crc.empty()) {
        std::uint32_t crc = 0;
        // The CRC is taken from the copy, not the source, so damage during copying is found too.
        if (ComputeFileCrc32(crc, target) != 0 || FormatCrc32(crc) != s.Crc) return s63::kCrcIncorrect;
    }
    return 0;
}

// The state of one call of process(). The queue position, the current cell and the timing live in
// the manager; checkResult carries the sequencing result from finishCell back to process().
struct CellRun {
    S63Manager& manager;
    S63_CD& medium;        // the medium whose queue is worked (a volume or the loaded medium)
    bool plain = false;
    int checkResult = -1;  // the own sequencing check's result; -1 when it did not run
};

// Keeps a running mean of the time per cell, in days. Moving LastCellTime forward by the waiting
// time added since the last call leaves the operator's pauses out of the next difference.
void timing(S63Manager& m) {
    S63_CD& loaded = m.loadedMedium;
    const double now = monotonicDays();
    // The operator's time at the error report since the previous cell is no work on a cell.
    loaded.LastCellTime += m.waitingTime - m.waitingTimeTimed;
    m.waitingTimeTimed = m.waitingTime;
    // The first cell has no predecessor to measure, so it only sets the starting time. The first
    // sample arises when the second cell starts.
    if (loaded.CurrentCell == 1) {
        loaded.LastCellTime = now;
        loaded.RemainingTime = 0;
    } else if (loaded.CellsToLoad != 0) {
        double d = now - loaded.LastCellTime;
        if (d < 0) d = 0;
        loaded.LastCellTime = now;
        loaded.TimedCells += 1;
        // The mean is updated without keeping the samples: with an average of 2 after two cells
        // and a third of 5, it becomes 2 + (5 - 2) / 3 = 3.
        loaded.AverageCellTime = loaded.TimedCells == 1 ? d : loaded.AverageCellTime + (d - loaded.AverageCellTime) / loaded.TimedCells;
        // The cell about to start counts as remaining: with CellsToLoad 10 and CurrentCell 4,
        // seven averages are left.
        loaded.RemainingTime = (loaded.CellsToLoad - loaded.CurrentCell + 1) * loaded.AverageCellTime;
    } else {
        loaded.RemainingTime = 0;
    }
}

// A header left at its defaults must not serve as the predecessor in the sequence check, so name,
// numeric extension, edition, update and issue date must all be set.
bool validHeader(const S57_VerifyData& h) {
    return !h.Name.empty() && ParseS63Number(h.Extension).has_value() && h.Edition >= 0 && h.Update >= 0 &&
           h.IssueDate != kUnsetDate;
}

// Steps after the cell file is in the temporary folder: header, support files, sequencing, catalogue.
int finishCell(CellRun& run, const std::string& cellFile) {
    S63Manager& m = run.manager;
    S63_Cell& c = m.currentCell;
    S57_VerifyData header;
    std::vector<std::string> names;
    const bool collect = !run.medium.S63Layout;
    // A cell whose DSID cannot be read still goes on to the support files and the catalogue, but
    // without header dates, collected names or a sequence check; checkResult then stays -1. File
    // names are collected only for media without the S-63 folder layout.
    if (ReadCellDsid(run.medium, cellFile, &header, collect ? &names : nullptr) == 0) {
        TakeHeaderDates(c, header);
        // A plain cell without a catalogue comment has no edition or update from the medium, so
        // the header fills them in. Values already set are kept.
        if (run.plain && c.Comment.empty()) {
            if (c.Edition == -1 && header.Edition != -1) c.Edition = header.Edition;
            if (c.Update == 0 && header.Update > 0) c.Update = header.Update;
        }
        const std::string folder = folderOf(c.Path);
        for (const std::string& name : names) {
            // A name from the header counts only if the medium lists a support file of exactly
            // that name in the cell's own folder. Taken keeps the file from being added again with
            // the leftovers of the last cell.
            for (S63_SupportFile& s : run.medium.SupportFiles)
                if (s.Path == folder + name) {
                    c.SupportFiles.push_back(s);
                    s.Taken = true;
                    break;
                }
        }
        if (m.ownSequenceCheck) {
            m.AppendProgressLine("verifying...");
            m.WriteLogFile(header.Name + "." + header.Extension + " S57 Verification", true, false);
            const S57_VerifyData* previous = nullptr;
            // The cell loaded just before takes precedence over the database state when it has the
            // same name, so an update is compared with the file that preceded it in this run. With
            // neither, previous stays null.
            if (validHeader(m.lastLoadedCellHeader) && m.lastLoadedCellHeader.Name == header.Name) {
                previous = &m.lastLoadedCellHeader;
            } else if (const auto it = m.databaseState.find(header.Name); it != m.databaseState.end()) {
                previous = &it->second;
            }
            run.checkResult = VerifyCellSequence(&m, previous, &header);
            char text[128];
            if (run.checkResult == 1) {
                if (run.plain) {
                    std::snprintf(text, sizeof text, "%s.%s INFO: New Edition %d is available", header.Name.c_str(),
                                  header.Extension.c_str(), header.Edition);
                    m.WriteLogFile(text, true, false);
                    std::snprintf(text, sizeof text, "INFO: New Edition %d is available...", header.Edition);
                    m.AppendProgressLine(text);
                } else {
                    std::snprintf(text, sizeof text, "INFO: New Edition %d is available", header.Edition);
                    m.WriteLogFile(text, true, false);
                    m.AppendProgressLine(std::string("...") + text);
                }
            } else if (run.checkResult == 2) {
                m.WriteLogFile(header.Name + "." + header.Extension + " INFO: This is a cell cancellation update.", true, false);
                m.AppendProgressLine("INFO: This is a cell cancellation update...");
            }
            m.currentCellHeader = header;
        }
    }

    // A support file that is missing or cannot be copied is passed over; only a wrong CRC rejects
    // the cell.
    for (const S63_SupportFile& s : c.SupportFiles)
        if (copySupportFile(m, s) == s63::kCrcIncorrect) return s63::kCrcIncorrect;
    // processOne has already moved queuePosition past this cell, so reaching the queue's size
    // means that this is the last one. It takes along the support files that no cell has claimed.
    if (m.queuePosition >= m.loadingQueue.size()) {
        for (S63_SupportFile& s : run.medium.SupportFiles) {
            if (s.Taken || !isFile(s.Path)) continue;
            c.SupportFiles.push_back(s);
            if (copySupportFile(m, s) == s63::kCrcIncorrect) return s63::kCrcIncorrect;
        }
    }
    // Must come last: the catalogue lists the current cell's support files, and the leftovers have
    // only just been added to them.
    return WriteCatalog031(m);
}

}  // namespace

// The strongest proof wins when several flags are set: 3 for IHO, 2 for an installed certificate,
// 1 for the one on the medium, 0 for none.
int AuthenticationLevel(const S63_CD& medium) {
    return medium.SignedByIho ? 3 : medium.SignedByInstalledCertificate ? 2 : medium.SignedByIncludedCertificate ? 1 : 0;
}

namespace {

// Checks the cell against the signer that AuthenticateMedium found for the medium. Without such a
// signer the first installed certificate is used, and a null signer makes VerifyCellSignature
// report a missing certificate.
int signatureCheck(CellRun& run) {
    S63Manager& m = run.manager;
    S63_CD& med = run.medium;
    S63_CD& loaded = m.loadedMedium;
    const int level = AuthenticationLevel(med);
    if (level == 1) {
        const double t0 = monotonicDays();
        // The flag is kept in the loaded medium, not in the volume being worked, so the volumes of
        // one set share a single question.
        if (!loaded.IncludedCertificateAsked) {
            const os::MessageBoxRequest request{kIncludedCertificateQuestion, "Orveld Chart Loading", os::MessageIcon::Warning,
                                                os::MessageButtons::YesNo, true};
            const os::MessageResult answer =
                m.loadThread != nullptr ? m.loadThread->ShowMessageBox(request) : os::showMessageBox(request);
            loaded.IncludedCertificateAsked = true;
            if (answer != os::MessageResult::Yes) return s63::kFinished;
        }
        const int r = VerifyCellSignature(m.currentCell, &med.DataServerKey);
        loaded.LastCellTime += monotonicDays() - t0;
        return r;
    }
    if (level == 2) {
        // A negative SignerIndex becomes a huge unsigned value, so the one size test below catches
        // both ends of the range and passes a null signer.
        const auto i = static_cast<std::size_t>(med.SignerIndex);
        return VerifyCellSignature(m.currentCell, i < m.certificates.size() ? &m.certificates[i] : nullptr);
    }
    return VerifyCellSignature(m.currentCell, m.certificates.empty() ? nullptr : &m.certificates.front());
}

// Takes one cell from the queue and prepares it in the temporary folder. The current cell is reset
// first, so a return before a cell is taken leaves its FileName empty, which process() relies on.
int processOne(CellRun& run) {
    S63Manager& m = run.manager;
    m.currentCell = S63_Cell{};
    timing(m);
    // Ownership is tested before ClearFolder, which would otherwise empty a folder that does not
    // belong to this manager.
    if (m.tempFolder.empty() || !m.OwnsTempFolder()) return s63::kCritical;
    if (const int r = ClearFolder(m.tempFolder); r < 0) return r;
    if (m.queuePosition >= m.loadingQueue.size()) return s63::kFinished;
    // The position moves on before any work is done, so a failing cell is not tried again by the
    // next call.
    const S63_Cell* queued = m.loadingQueue[m.queuePosition++];
    if (queued == nullptr) return s63::kCritical;
    // A copy is worked on, so edition, dates and support files filled in later do not change the
    // queued record.
    m.currentCell = *queued;
    S63_Cell& c = m.currentCell;

    std::string cellFile;
    if (run.plain) {
        m.ShowProgressLine(c.FileName + " Preparing...", false, false);
        m.WriteLogFile(c.FileName + " Preparation", true, false);
        if (c.FileName.empty() || !isFile(c.Path)) return s63::kEncFileNotFound;
        cellFile = tempFile(m, c.FileName);
        std::error_code ec;
        if (!fs::copy_file(c.Path, cellFile, fs::copy_options::overwrite_existing, ec) || ec) return s63::kFileSystemError;
        if (!c.Crc.empty()) {
            std::uint32_t crc = 0;
            if (ComputeFileCrc32(crc, cellFile) != 0) return s63::kUnzipFailed;
            if (FormatCrc32(crc) != c.Crc) return s63::kCrcIncorrect;
        }
    } else {
        // The cell's own line in the message list, as on the plain path: the verification and import texts
        // that follow are appended to it (found 2026-12: the first cell's "verifying..." was glued to the
        // medium's "Issue: WK50_26" line and no line named the cell).
        m.ShowProgressLine(c.FileName + " Preparing...", false, false);
        m.WriteLogFile(c.FileName + " Preparation", true, false);
        // The signature covers the file as it lies on the medium, so it is checked before anything
        // is unpacked from it.
        if (const int r = signatureCheck(run); r != 0) return r;
        if (UnzipCellArchive(c.Path, m.tempFolder, &cellFile) != 0) return s63::kUnzipFailed;
        std::uint32_t crc = 0;
        if (ComputeFileCrc32(crc, cellFile) != 0) return s63::kUnzipFailed;
        // UnzipCellArchive has compared the file with the archive's own CRC; this compares it with
        // the one recorded for the cell. Unlike on the plain path, an empty recorded CRC does not
        // skip the test but fails it.
        if (FormatCrc32(crc) != c.Crc) return s63::kCrcIncorrect;
    }
    return finishCell(run, cellFile);
}

int process(S63Manager& manager, S63_CD& medium, bool plain) {
    CellRun run{manager, medium, plain};
    int result = s63::kException;
    try {
        result = processOne(run);
    } catch (...) {
        result = s63::kException;
    }
    // Counts on after failures and exceptions too, since timing() derives the cells still to come
    // from it.
    manager.loadedMedium.CurrentCell += 1;
    if (manager.loadThread != nullptr) {
        if (result < 0) {
            // An empty name means that the call failed before a cell was taken from the queue, so
            // there is nothing to list.
            if (!manager.currentCell.FileName.empty()) manager.loadThread->AddCellNotLoaded(manager.currentCell.FileName);
        }
        else if (manager.ownSequenceCheck && result != s63::kFinished) manager.loadThread->SetCellCheckCode(run.checkResult);
    }
    return result;
}

}  // namespace

// A null medium stands for the loaded one.
int ProcessMediaCells(S63Manager& manager, S63_CD* medium) {
    S63_CD& m = medium != nullptr ? *medium : manager.loadedMedium;
    if (m.PlainS57) return ProcessPlainS57Cell(manager);
    return process(manager, m, false);
}

int ProcessPlainS57Cell(S63Manager& manager) { return process(manager, manager.loadedMedium, true); }

}  // namespace orveld
