/*
 * Reads one exchange set from a folder into an S63_CD. ReadMediaContents first collects the paths
 * of the serial, certificate and catalogue files from the folder and its ENC_ROOT, then reads the
 * serial file, whose type and data server steer the steps after it. Cells come from the catalogue
 * or, for a plain S-57 set without one, from a scan of loose files, and authentication comes last.
 * Paths are looked up in any letter case, and files reached through links have to stay inside the
 * chosen folder. After the medium has been cleared, a failure leaves it partly filled.
 */
#include "chartprogram/S63Loader/MediaReader.h"

#include "chartprogram/S63Loader/Catalog031.h"
#include "chartprogram/S63Loader/Confidence.h"
#include "chartprogram/S63Loader/EncCrc32.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Records.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "platform/os/Paths.h"
#include "platform/os/detail/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace orveld {

namespace fs = std::filesystem;

namespace {

struct FoundFile {
    std::string name;
    std::string path;
};

// The files of a folder (links only when they stay inside root) in byte order of their names.
std::vector<FoundFile> listFiles(const std::string& folder, const std::string& root) {
    // A folder that is missing or cannot be listed gives no files, and an error midway keeps those
    // found so far. The inner error code is separate so that one unreadable entry does not end the
    // loop.
    std::vector<FoundFile> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (!it->is_regular_file(e)) continue;
        const std::string path = it->path().string();
        // The regular-file test follows links, so a link to a file passes it and needs this second
        // test.
        if (it->is_symlink(e) && !IsInsideFolder(path, root)) continue;
        files.push_back({it->path().filename().string(), path});
    }
    // Directory order is not fixed; sorting makes the outcome repeatable where a later file
    // replaces an earlier one.
    std::sort(files.begin(), files.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return files;
}

// Matches part of a name, so "X_serial.enc" contains "SERIAL.ENC".
bool contains(const std::string& name, std::string_view pattern) {
    return os::detail::folded(name).find(os::detail::folded(pattern)) != std::string::npos;
}

// A relative path ("INFO/STATUS.LST") below folder in any letter case that stays inside root; the path as
// written when a part is missing (so callers see "no such file").
std::string below(const std::string& folder, std::string_view relative, const std::string& root) {
    fs::path current(folder);
    std::size_t start = 0;
    bool found = true;
    for (std::size_t i = 0; i <= relative.size(); ++i) {
        if (i < relative.size() && relative[i] != '/') continue;
        const std::string_view part = relative.substr(start, i - start);
        start = i + 1;
        // After the first missing part no more lookups are made and the rest is appended as
        // written. With a folder "info" but no list in it, "INFO/STATUS.LST" becomes
        // "info/STATUS.LST" below the folder.
        if (found) {
            const fs::path entry = os::findEntryNoCase(current, part);
            if (!entry.empty()) {
                current = entry;
                continue;
            }
            found = false;
        }
        current /= std::string(part);
    }
    const std::string path = current.string();
    // The suffix tells a path that exists but leads out of root from one that is merely missing;
    // MediaInfoFile tests for it.
    if (found && !IsInsideFolder(path, root)) return folder + "/" + std::string(relative) + ".outside";
    return path;
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// A file whose size cannot be read, such as a missing one, counts as too large, so callers skip it
// before reading it for its CRC.
bool tooLarge(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec || size > kMaxLooseMediaFileBytes;
}

// Steps 3 and 4 of the reading: the exchange set's files in one folder.
void scanFolder(S63_CD& medium, const std::string& folder, const std::string& root, bool acceptAio) {
    // A later match replaces an earlier one. ReadMediaContents scans the chosen folder first and
    // ENC_ROOT second, so files in ENC_ROOT win.
    for (const FoundFile& f : listFiles(folder, root)) {
        if (acceptAio) {
            if (IsAioCellFile(f.name)) {
                medium.Aio = true;
            } else if (contains(f.name, "SERIAL.AIO")) {
                medium.SerialPath = f.path;
                medium.Aio = true;
            }
        }
        // In byte order SERIAL.AIO comes before SERIAL.ENC, so with both in one folder this path
        // replaces the AIO one while Aio stays true.
        if (contains(f.name, "SERIAL.ENC")) medium.SerialPath = f.path;
        if (contains(f.name, "PRIMAR.CRT")) medium.DataServerCertificatePath = f.path;
        if (contains(f.name, "IHO.CRT")) medium.IhoCertificatePath = f.path;
        if (contains(f.name, "CATALOG.031")) {
            medium.CataloguePath = f.path;
            // The root follows the catalogue, not the chosen folder, and ends in a slash that
            // insideS63ExchangeSet has to strip.
            medium.ExchangeSetRoot = folder + "/";
        }
    }
}

// The chosen folder lies inside an S-63 exchange set whose SERIAL file reads.
bool insideS63ExchangeSet(S63_CD& medium) {
    // Looks one level above the catalogue: a root of "/m/ENC_ROOT/" leads to a search in "/m".
    // This catches a user who chose the ENC_ROOT folder itself.
    std::string root = medium.ExchangeSetRoot;
    if (!root.empty() && (root.back() == '/' || root.back() == '\\')) root.pop_back();
    const std::size_t cut = root.find_last_of("/\\");
    const std::string parent = cut == std::string::npos ? root : root.substr(0, cut);
    for (const char* name : {"SERIAL.ENC", "SERIAL.AIO"}) {
        const fs::path serial = os::findEntryNoCase(parent, name);
        if (serial.empty()) continue;
        // A separate record takes the values of the serial file, so the medium being read is not
        // changed by its parent folder.
        S63_CD probe;
        probe.Manager = medium.Manager;
        if (ReadSerialFile(probe, serial.string()) >= 0) return true;
    }
    return false;
}

// Step 13: the cell files of a plain S-57 exchange set without a catalogue.
void scanLooseCells(S63_CD& medium, const std::string& cellFolder, const std::string& root) {
    for (const FoundFile& f : listFiles(cellFolder, root)) {
        // The name must be eight characters, a dot and a three-digit number, as in "AB123456.001".
        // The digit test on the first place keeps out a signed number such as "-01".
        if (f.name.size() != 12 || f.name[8] != '.') continue;
        const auto number = ParseS63Number(std::string_view(f.name).substr(9));
        if (!number || !std::isdigit(static_cast<unsigned char>(f.name[9]))) continue;
        if (IsLetterBandCellFile(f.name)) continue;
        if (tooLarge(f.path)) continue;

        // The cell is built locally and stored last, so a file that fails any step leaves no
        // partial entry.
        S63_Cell cell;
        cell.FileName = f.name;
        cell.Path = f.path;
        cell.Impl = "BIN";
        cell.PlainS57 = true;
        std::uint32_t crc = 0;
        if (ComputeFileCrc32(crc, f.path) != 0) continue;
        cell.Crc = FormatCrc32(crc);

        S57_VerifyData header;
        std::vector<std::string> supportNames;
        if (ReadCellDsid(medium, f.path, &header, &supportNames) != 0) continue;
        cell.Edition = header.Edition;
        cell.Update = header.Update;
        TakeHeaderDates(cell, header);
        // One support file that is badly named, missing, too large or unreadable drops the whole
        // cell.
        bool supportsRead = true;
        for (const std::string& name : supportNames) {
            // Only plain names: a support file never leaves the cell folder.
            if (name.find_first_of("/\\:") != std::string::npos || name == "..") {
                supportsRead = false;
                break;
            }
            const fs::path found = os::findEntryNoCase(cellFolder, name);
            const std::string path = found.empty() ? cellFolder + "/" + name : found.string();
            std::uint32_t supportCrc = 0;
            // The order matters: the link test and the size limit come before the CRC, which has
            // to read the file.
            if (!IsInsideFolder(path, root) || tooLarge(path) || ComputeFileCrc32(supportCrc, path) != 0) {
                supportsRead = false;
                break;
            }
            cell.SupportFiles.push_back(S63_SupportFile{path, "BIN", FormatCrc32(supportCrc), false});
        }
        if (!supportsRead) continue;
        // Only base cells, number 000, are counted; updates such as 001 are stored without raising
        // CellCount.
        if (*number == 0) ++medium.CellCount;
        medium.Cells[f.name] = std::move(cell);
    }
}

// Catalogue entries whose files lead out of the chosen folder through a link are dropped. Catalogue paths
// lie below the folder by their text, so only a path with a link among its parts can lead out; each part
// is looked at once (cells share their upper folders) and only paths through a link are resolved.
void dropOutsideEntries(S63_CD& medium, const std::string& root) {
    std::unordered_map<std::string, bool> isLink;
    const auto throughLink = [&](const std::string& path) {
        // A path that is not below root by its text is reported as if it went through a link, so
        // it gets the full check. The slash test stops root "/m/a" from matching "/m/ab/x".
        if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/') return true;
        // For root "/m" and path "/m/ENC_ROOT/x.000" this looks at "/m/ENC_ROOT" and then at the
        // whole path. Root itself is not tested, so choosing a folder that is a link is allowed.
        for (std::size_t end = root.size() + 1; end <= path.size(); ++end) {
            if (end < path.size() && path[end] != '/') continue;
            const auto [it, fresh] = isLink.try_emplace(path.substr(0, end), false);
            if (fresh) {
                std::error_code ec;
                // symlink_status looks at the link itself; plain status would report its target
                // and never show a link.
                it->second = fs::is_symlink(fs::symlink_status(it->first, ec));
            }
            if (it->second) return true;
        }
        return false;
    };
    const auto outside = [&](const std::string& path) {
        // Tests run from cheap to costly. A file that does not exist is not outside, so its entry
        // stays.
        return !path.empty() && throughLink(path) && isFile(path) && !IsInsideFolder(path, root);
    };
    for (auto it = medium.Cells.begin(); it != medium.Cells.end();) {
        S63_Cell& cell = it->second;
        std::erase_if(cell.SupportFiles, [&](const S63_SupportFile& s) { return outside(s.Path); });
        // Losing the signature path does not remove the cell, unlike losing the cell file below.
        if (outside(cell.SignaturePath)) cell.SignaturePath.clear();
        if (outside(cell.Path)) {
            // Keeps CellCount in step with the map. It must run before the erase, which destroys
            // the cell that the reference names.
            if (cell.FileName.size() == 12 && cell.FileName.compare(9, 3, "000") == 0) --medium.CellCount;
            it = medium.Cells.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(medium.SupportFiles, [&](const S63_SupportFile& s) { return outside(s.Path); });
}

}  // namespace

// Returns empty only when the file leads out of the folder. A missing file still gives a path, so
// the caller has to test that it exists.
std::string MediaInfoFile(const std::string& folderIn, std::string_view name) {
    std::string folder = folderIn;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    const std::string path = below(folder, "INFO/" + std::string(name), folder);
    return path.ends_with(".outside") ? std::string() : path;
}

// The medium needs its Manager set beforehand. With headerOnly the cells are left unread and a
// missing catalogue is no failure, but the medium is still authenticated.
int ReadMediaContents(S63_CD& medium, const std::string& folderIn, bool plainExchangeSet, bool acceptAio,
                      bool headerOnly) {
    try {
        if (medium.Manager == nullptr) return s63::kUnspecified;
        std::string folder = folderIn;
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        if (folder.empty() || !isFolder(folder)) return s63::kInvalidArgument;
        // Comes after the argument checks, so a wrong folder leaves the medium as it was. Clear
        // has to keep Manager, which is dereferenced further down.
        medium.Clear();
        medium.MediaPath = folderIn;

        scanFolder(medium, folder, folder, acceptAio);
        const fs::path encRootEntry = os::findEntryNoCase(folder, "ENC_ROOT");
        const std::string encRoot = encRootEntry.string();
        const bool hasEncRoot = isFolder(encRoot) && IsInsideFolder(encRoot, folder);
        if (hasEncRoot) scanFolder(medium, encRoot, folder, acceptAio);

        // A missing serial file is no error yet; the tests on SerialRead below decide whether the
        // set can do without one.
        if (isFile(medium.SerialPath)) {
            const int r = ReadSerialFile(medium, medium.SerialPath);
            if (r < 0) return r;
        }

        // The type comes from the serial file, so this cannot move above it. An unreadable status
        // list only clears its path and the reading goes on.
        if (medium.ExchangeSetType == "UPDATE") {
            medium.StatusListPath = MediaInfoFile(folder, "STATUS.LST");
            if (medium.StatusList.ReadStatusList(medium.StatusListPath) < 0) medium.StatusListPath.clear();
        }

        S63Manager& manager = *medium.Manager;
        const auto existing = [&](std::string_view relative) {
            const std::string path = below(folder, relative, folder);
            return isFile(path) ? path : std::string();
        };
        if (isFile(below(folder, "INFO/DAVODO/OpArea.GML", folder)) &&
            (isFile(below(folder, "INFO/DAVODO/InternalDB/ENCSync.db3", folder)) ||
             isFile(below(folder, "INFO/DAVODO/InternalDB/NavSync.db3", folder)))) {
            medium.NavStick = true;
            const std::string aio = below(folder, "INFO/AIO", folder);
            // The AIO folder is recorded only for data server "GB" and only when IsAioMedia
            // accepts it.
            if (medium.DataServer == "GB" && isFolder(aio) && manager.IsAioMedia(aio)) medium.AioFolder = aio;
            medium.OpAreaImagePath = existing("INFO/DAVODO/OpArea.JPG");
            medium.ReadmePath = existing("ENC_ROOT/README.TXT");
        }
        if (const std::string nautisk = below(folder, "INFO/NAUTISK", folder); isFolder(nautisk)) {
            bool delivery = false;
            std::error_code ec;
            // An INFO/NAUTISK folder counts only when it holds at least one subfolder; the loop
            // stops at the first.
            for (fs::directory_iterator it(nautisk, ec), end; !ec && it != end && !delivery; it.increment(ec))
                if (it->is_directory(ec)) delivery = true;
            if (delivery) {
                medium.Nautisk = true;
                medium.ReadmePath = existing("ENC_ROOT/README.TXT");
            }
        }

        // A plain reading of a folder that belongs to an S-63 set is refused. The test needs
        // ExchangeSetRoot, so it applies only when a catalogue was found.
        if (plainExchangeSet && !medium.SerialRead && !medium.ExchangeSetRoot.empty() && insideS63ExchangeSet(medium))
            return s63::kNoChartData;
        medium.PlainS57 = plainExchangeSet && !medium.SerialRead;

        if (!headerOnly) {
            if (isFile(medium.CataloguePath)) {
                const int r = ReadCatalog031(medium, medium.CataloguePath);
                if (r < 0) return r;
                dropOutsideEntries(medium, folder);
            } else {
                // Only a plain set may lack a catalogue; PlainS57 therefore has to be set before
                // this point.
                if (!medium.PlainS57) return s63::kNoChartData;
                scanLooseCells(medium, hasEncRoot ? encRoot : folder, folder);
            }
            // Cells are required in each case. A plain reading passes the other two tests by
            // itself, which lets loose cells through without a catalogue; otherwise the catalogue
            // must have been read, along with a serial file unless AIO is accepted.
            if (medium.Cells.empty() || !(plainExchangeSet || acceptAio || medium.SerialRead) ||
                !(plainExchangeSet || medium.CatalogueRead))
                return s63::kNoChartData;
        }

        // Runs last, when the certificate paths and serial values are in place. The result is not
        // passed on: 0 means the medium was read, not that it is authentic.
        AuthenticateMedium(medium);
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

S63_BaseEntry S63_CD::MakeBaseEntry() const {
    S63_BaseEntry entry;
    entry.DataServer = DataServer;
    entry.Issue = Issue;
    entry.Date = Date;
    // Only the exact text "BASE" gives "B"; an empty type, as without a serial file, gives "U".
    entry.Kind = ExchangeSetType == "BASE" ? "B" : "U";
    entry.Volume = VolumeNumber;
    entry.Title.clear();
    return entry;
}

}  // namespace orveld
