/*
 * Leads the user from the search for data through an optional backup to the repair, and carries
 * out the repair. The button handlers ask and check, then startRepair calls RunRepair on the same
 * thread. RunRepair sets the indexes aside, starts the engine, rebuilds or salvages the files,
 * checks consistency and, if needed, hands over to a helper process. Problems gather in m_failures
 * and rescued data in m_salvaged; together they decide the final page. The engine must be stopped
 * before the helper starts, and the log reloaded after it ends.
 */
#include "repair/RepairTool.h"

#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "repair/ChartProgramGuard.h"
#include "repair/DataWash.h"
#include "repair/Datarepairutils.h"
#include "repair/RepairFileSets.h"
#include "repair/RepairLog.h"
#include "repair/detail/Format.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringList>

#include <algorithm>
#include <array>
#include <string_view>

namespace orveld::repair {

namespace fs = std::filesystem;
using detail::Format;

namespace {

// The engine's progress callback is a free function without a tool argument, so it finds its tool
// here. The tool constructed last receives the events.
RepairTool* g_activeTool = nullptr;

// With .dat and .idx this makes eight possible names for a set, "point.dat-wal" among them.
constexpr const char* kSetFileSuffixes[] = {"", "-wal", "-shm", "-journal"};
constexpr int kRebuildStep = 16;
const std::string kHyphens(75, '-');

bool fileExists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

fs::path withSuffix(const fs::path& base, const std::string& suffix) {
    fs::path p = base;
    // Appends to the file name itself: "point.dat" and ".copy" give "point.dat.copy". The /
    // operator would make a folder level of it.
    p += suffix;
    return p;
}

// Copies one set (name without extension) from one folder into another: every file of the set into a
// work copy first, then the set's old files in the backup are replaced by the copies, so the backup
// holds the old set or the new one, never a mix (an old write-ahead log beside a new data file would
// be replayed into it).
bool copySet(const fs::path& fromFolder, const fs::path& toFolder, const std::string& name, std::string& error) {
    std::vector<std::pair<fs::path, fs::path>> copies;   // work copy, final name
    // Clears the work copies on the failure paths. Copies already renamed are no longer found
    // under their work name, and errors of the removal are ignored.
    auto discard = [&] {
        for (const auto& [work, final] : copies) {
            std::error_code ec;
            fs::remove(work, ec);
        }
    };
    for (const char* extension : {".dat", ".idx"}) {
        for (const char* suffix : kSetFileSuffixes) {
            const std::string fileName = name + extension + suffix;
            const fs::path from = UserDataPath(fromFolder, fileName);
            if (!fileExists(from)) continue;
            const fs::path to = toFolder / fileName;
            const fs::path work = withSuffix(to, ".copy");
            std::error_code ec;
            fs::copy_file(from, work, fs::copy_options::overwrite_existing, ec);
            // Recorded before the error is tested, so that discard also removes a copy that broke
            // off halfway.
            copies.emplace_back(work, to);
            if (ec) {
                discard();
                error = "Failed to copy '" + fileName + "'.";
                return false;
            }
        }
    }
    // Goes through all eight names, not just those copied: an old "-wal" file without a
    // counterpart in the source would otherwise stay beside the new data file.
    for (const char* extension : {".dat", ".idx"})
        for (const char* suffix : kSetFileSuffixes) {
            std::error_code ec;
            const fs::path old = UserDataPath(toFolder, name + extension + suffix);
            if (fileExists(old) && !fs::remove(old, ec)) {
                discard();
                error = "Failed to copy '" + old.filename().string() + "'.";
                return false;
            }
        }
    // Work copy and final name share a folder, so this step renames and copies no data.
    for (const auto& [work, final] : copies) {
        std::error_code ec;
        fs::rename(work, final, ec);
        if (ec) {
            discard();
            error = "Failed to copy '" + final.filename().string() + "'.";
            return false;
        }
    }
    return true;
}

bool makeFolder(const fs::path& folder) {
    std::error_code ec;
    // Needed first because create_directory returns false for a folder that exists. It makes one
    // level, so the parent must be there already.
    if (fs::is_directory(folder, ec)) return true;
    return fs::create_directory(folder, ec) && !ec;
}

struct RepairFile {
    const char* path;        // below the program folder
    const char* name;        // current file name
    const char* file;        // as the log names it
    // Progress steps reserved for this file; RunRepair adds up the budgets of the files it finds
    // to get the bar's maximum.
    int budget;
    const char* infoLine;    // %d: the record count
    // True if a successful rebuild is followed by a compressing pass.
    bool compacted;
};

// The order is the processing order, and kObjectFileIndex depends on it. A text without %d leaves
// the record count out.
constexpr std::array<RepairFile, 5> kRepairFiles = {{
    {"Data_A\\point.dat", "point", "point.dat", 3, "'point.dat' contains %d records", false},
    {"Data_A\\id.dat", "id", "id.dat", 5, "'id.dat' contains %d records", false},
    {"Data_A\\info.dat", "info", "info.dat", 6, "'info.dat' inspected", true},
    {"Data_A\\seadpt.dat", "seadpt", "seadpt.dat", 6, "'seadpt.dat' inspected", true},
    {"Replay\\aisinfo.dat", "aisinfo", "aisinfo.dat", 3, "'aisinfo.dat' contains %d records", false},
}};

// RunRepair recognises the object file by comparing addresses with this entry; the assertion stops
// the build if the table is reordered without changing the index.
constexpr std::size_t kObjectFileIndex = 1;
static_assert(std::string_view(kRepairFiles[kObjectFileIndex].file) == "id.dat");
constexpr const char* kNoObjectKeptText =
    "No record of 'id.dat' could be salvaged: no route, track, symbol or line was kept. Restore them from a backup "
    "if there is one.";

// Where the index of a data file's set waits during the run; empty when it had none.
fs::path keptIndexOf(const std::vector<KeptIndexFile>& kept, const fs::path& dataFile) {
    // Data file and index are matched by folder and stem, so point.dat finds the entry for
    // point.idx in the same folder.
    fs::path index = dataFile;
    index.replace_extension(".idx");
    for (const KeptIndexFile& k : kept)
        if (k.index.parent_path() == index.parent_path() && k.index.stem() == index.stem()) return k.kept;
    return {};
}

}  // namespace

// One of the four data files is enough. Index files do not count, since a set is rebuilt from its
// data file.
bool ObjectFilesPresent(const fs::path& folder) {
    for (const char* file : {"Data_A\\point.dat", "Data_A\\id.dat", "Data_A\\info.dat", "Data_A\\seadpt.dat"})
        if (fileExists(UserDataPath(folder, file))) return true;
    return false;
}

bool AisFilePresent(const fs::path& folder) { return fileExists(UserDataPath(folder, "Replay\\aisinfo.dat")); }

bool UserDataPresent(const fs::path& folder) { return ObjectFilesPresent(folder) || AisFilePresent(folder); }

bool CopyUserDataToBackup(const fs::path& programFolder, const fs::path& backupFolder, std::string& error) {
    error.clear();
    std::error_code ec;
    // Compares the folders on disk and not their spelling, so another path to the same folder is
    // caught too. If the comparison itself fails it yields false and the copy goes ahead.
    if (fs::equivalent(programFolder, backupFolder, ec)) {
        error = "The backup folder is the program folder.";
        return false;
    }
    // The two groups are independent: with the AIS file alone, no Data_A folder is made in the
    // backup. The first set that fails ends the copy with its error text.
    if (ObjectFilesPresent(programFolder)) {
        const fs::path target = UserDataPath(backupFolder, "Data_A");
        if (!makeFolder(target)) {
            error = "Failed to create '" + target.string() + "' subdirectory.";
            return false;
        }
        const fs::path source = UserDataPath(programFolder, "Data_A");
        for (const char* set : {"point", "id", "info", "seadpt"})
            if (!copySet(source, target, set, error)) return false;
    }
    if (AisFilePresent(programFolder)) {
        const fs::path target = UserDataPath(backupFolder, "Replay");
        if (!makeFolder(target)) {
            error = "Failed to create '" + target.string() + "' subdirectory.";
            return false;
        }
        if (!copySet(UserDataPath(programFolder, "Replay"), target, "aisinfo", error)) return false;
    }
    return true;
}

// Returns true as soon as an exit code was obtained, even a nonzero one, so callers must test both
// the result and exitCode. It blocks without a time limit.
bool RunProcessAndWait(const std::string& commandLine, int& exitCode, std::string& error,
                       const std::map<std::string, std::string>& environment) {
    error.clear();
    exitCode = 0;
    // Splitting respects double quotes, so a quoted program path with blanks stays one argument.
    // The first part is the program, the rest its arguments.
    QStringList arguments = QProcess::splitCommand(QString::fromLocal8Bit(commandLine.c_str()));
    if (arguments.isEmpty()) {
        error = "No command line.";
        return false;
    }
    QProcess process;
    process.setProgram(arguments.takeFirst());
    process.setArguments(arguments);
    // Starts from the inherited environment because setProcessEnvironment replaces the whole of
    // it; the extra variables are added or override existing ones.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        env.insert(QString::fromLocal8Bit(name.c_str()), QString::fromLocal8Bit(value.c_str()));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    if (!process.waitForStarted(-1)) {
        error = process.errorString().toLocal8Bit().toStdString();
        return false;
    }
    // The result is not used: it is also false for a process that has already finished. State and
    // exit status below tell a normal end from a crash.
    process.waitForFinished(-1);
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit) {
        error = "Executed command but couldn't get exit code.";
        return false;
    }
    exitCode = process.exitCode();
    return true;
}

void RebuildProgressCallback(int number, char event, std::string_view message) {
    // Events that arrive while no tool exists are dropped.
    if (g_activeTool) g_activeTool->RebuildProgressCallback(number, event, message);
}

RepairTool::RepairTool(fs::path programFolder, fs::path helperFolder, RepairView* view)
    : m_programFolder(std::move(programFolder)), m_helperFolder(std::move(helperFolder)), m_view(view) {
    // A default that can be replaced. It captures this, so it must not be called after the tool is
    // gone. RunRepair treats an empty runProcess as a failed helper run.
    runProcess = [this](const std::string& commandLine, int& exitCode, std::string& error) {
        // The helper works on this tool's folder, wherever its own program file lies.
        return RunProcessAndWait(commandLine, exitCode, error, {{"ORVELD_HOME", m_programFolder.string()}});
    };
    g_activeTool = this;
}

RepairTool::~RepairTool() {
    // Clears the pointer if it is still this tool's; a tool constructed later keeps its own
    // registration.
    if (g_activeTool == this) g_activeTool = nullptr;
    // Applies when the engine was started and stopEngine was not reached, for example after an
    // exception. The error text has no reader any more and is dropped.
    if (m_engineStarted) {
        std::string error;
        StopIsamEngine(error);
    }
}

void RepairTool::LogLine(const std::string& message, bool timeStamp) {
    // The line goes to the list and the file first, so it is kept even without a view.
    LogLineTo(m_programFolder, &m_lines, timeStamp, message);
    if (m_view) m_view->LogChanged(m_lines);
}

void RepairTool::ShowFinalPage(const std::string& message) {
    if (!m_view) return;
    m_view->SetFinalText(message);
    // The same page serves success and failure; the message alone makes the difference.
    m_view->ShowPage(RepairPage::Error);
}

void RepairTool::setProgress(int position) {
    // The count may run past the maximum, since the number of engine messages is not fixed. The
    // view gets the limited value: with a maximum of 9, a count of 11 shows as 9.
    m_progress = std::max(0, position);
    if (m_view) m_view->SetProgressPosition(std::min(m_progress, m_progressMax));
}

void RepairTool::setLabel(const std::string& text) {
    if (m_view) m_view->SetLabelProgress(text);
}

bool RepairTool::refuseWhileChartProgramRuns() {
    // Asked again at several stages, because the chart program may be started while a page or a
    // question is waiting for the user.
    if (!ChartProgramRunning()) return false;
    LogLine(std::string(kChartProgramRunningText), true);
    os::showMessageBox(kChartProgramRunningText, "Skylde", os::MessageIcon::Warning, os::MessageButtons::Ok);
    return true;
}

// Changes no user data: it looks for data files and leads to the backup page, or ends on the final
// page if there are none.
void RepairTool::ButtonStartClick() {
    if (refuseWhileChartProgramRuns()) return;
    LogLine("Searching for user data in '" + FolderText(m_programFolder) + "'", true);
    if (!UserDataPresent(m_programFolder)) {
        LogLine("Orveld / Mirrow user data not found.", true);
        ShowFinalPage("Cound not find any user data. Please check that you are running this utility from the correct "
                      "directory");
        return;
    }
    if (m_view) m_view->ShowPage(RepairPage::Backup);
}

bool RepairTool::askReadyToBegin() {
    return os::showMessageBox("The user data will now be inspected and repaired.", "Ready to begin",
                              os::MessageIcon::Information, os::MessageButtons::OkCancel) == os::MessageResult::Ok;
}

// Common end of both backup paths. The check for the chart program comes after the last question,
// right before files are touched. RunRepair blocks until it is done, which is why it asks the view
// to repaint along the way.
void RepairTool::startRepair() {
    if (refuseWhileChartProgramRuns()) return;
    if (m_view) m_view->ShowPage(RepairPage::Progress);
    RunRepair();
}

void RepairTool::ButtonSkipBackupClick() {
    if (os::showMessageBox("Are you sure you want to continue without\nbacking up your user data?", "Skip backup",
                           os::MessageIcon::Question, os::MessageButtons::YesNo) != os::MessageResult::Yes)
        return;
    // Both questions must be confirmed before the skipped backup is logged; backing out of either
    // leaves the page as it was.
    if (!askReadyToBegin()) return;
    LogLine("Backup of user data skipped.", true);
    startRepair();
}

void RepairTool::ButtonDoBackupClick() {
    if (refuseWhileChartProgramRuns()) return;
    std::optional<fs::path> folder;
    while (true) {
        // Without a view this counts as cancelled. A folder without user data is taken at once;
        // one with data needs a Yes, and any other answer opens the folder choice again.
        folder = m_view ? m_view->BrowseForFolder() : std::nullopt;
        if (!folder) return;
        if (!UserDataPresent(*folder)) break;
        if (os::showMessageBox("The selected folder already contains user data. Overwrite?",
                               "Overwrite existing user data?", os::MessageIcon::Question,
                               os::MessageButtons::YesNo) == os::MessageResult::Yes)
            break;
    }
    const std::string folderText = FolderText(*folder);
    std::string error;
    // A failed backup does not lead on to the repair. The user stays on the page and can choose
    // another folder.
    if (!CopyUserDataToBackup(m_programFolder, *folder, error)) {
        LogLine("Backup of user data to '" + folderText + "' failed (" + error + ").", true);
        os::showMessageBox("Backup of user data to the specified directory failed.\nPlease select a different directory.",
                           "", os::MessageIcon::None, os::MessageButtons::Ok);
        return;
    }
    LogLine("User data backup to '" + folderText + "' succeeded.", true);
    // The backup is complete by now and remains even if the user cancels here.
    if (askReadyToBegin()) startRepair();
}

void RepairTool::stopEngine() {
    std::string error;
    // Cleared before the attempt, so that neither the end of RunRepair nor the destructor tries a
    // failed shutdown again.
    m_engineStarted = false;
    if (!StopIsamEngine(error)) {
        // Makes the run count as failed even if the completion page is already showing: RunRepair
        // looks at m_failures once more at its end and replaces that page.
        m_failures.push_back("the database engine did not shut down");
        LogLine("Failed to shut down the database engine (" + error + ").", true);
        ShowFinalPage("Failed to shut down the database engine.");
    }
}

void RepairTool::RunRepair() {
    std::string error;
    // State of an earlier run is reset, so the same tool can repair again; the log lines are kept.
    setProgress(0);
    m_currentFileName.clear();
    m_failures.clear();
    m_salvaged.clear();
    setLabel("Removing .idx files");
    LogLine("Removing .idx files", true);
    // The index files are set aside rather than deleted: a set whose data file cannot be rebuilt gets its old
    // index back, so a failed run leaves each pair of files as it found it (found 2026-12: a damaged point.dat
    // lost its point.idx and the run still read as complete).
    std::vector<KeptIndexFile> keptIndexes;
    bool aborted = false;   // the abort's own final page and log line say that the run failed
    // The steps sit in a lambda so that a return on abort leaves them but still passes through the
    // clean-up below: indexes put back, engine stopped, temporary files removed.
    [&] {
        if (!SetIndexFilesAside(m_programFolder, keptIndexes, error)) {
            m_failures.push_back("the old .idx files could not be set aside");
            aborted = true;
            LogLine("Failed to delete .idx files (" + error + ").", true);
            LogLine("User data repair aborted.", true);
            ShowFinalPage("Failed to remove the old .idx files, the repair process has been aborted.\n" + error + ".");
            return;
        }
        setLabel("Initializing database and collecting information");
        LogLine("Initializing database engine.", true);
        if (!StartIsamEngine(error)) {
            m_failures.push_back("the database engine did not start");
            aborted = true;
            LogLine("Failed to initialze database engine (" + error + ").", true);
            LogLine("User data repair aborted.", true);
            ShowFinalPage("Failed to initialize the database engine, the repair process has been aborted.");
            return;
        }
        // Set after a successful start, so the clean-up does not stop an engine that never ran.
        m_engineStarted = true;

        LogLine("Collecting data file information.", true);
        // One step beyond the budgets: with point.dat and id.dat alone the maximum is 1 + 3 + 5 =
        // 9.
        int total = 1;
        std::vector<const RepairFile*> marked;
        for (const RepairFile& f : kRepairFiles) {
            const fs::path dat = UserDataPath(m_programFolder, f.path);
            if (!fileExists(dat)) continue;
            // Points into the constant table, which outlives the run and lets entries be compared
            // by address later.
            marked.push_back(&f);
            total += f.budget;
            std::int64_t count = 0;
            // A count that cannot be read is logged but is no failure; the file is still
            // processed.
            if (GetDataFileInfo(dat, count, error)) LogLine(Format(f.infoLine, int(count)), true);
            else LogLine(std::string("Failed to get '") + f.file + "' info (" + error + ").", true);
        }
        m_progressMax = total;
        if (m_view) m_view->SetProgressMax(total);

        bool noObjectKept = false;   // the object file was salvaged and not one of its records could be read
        // Lets the later pass over kept damaged files leave these out, as their readable records
        // are already in the new file.
        std::vector<fs::path> salvagedNow;   // damaged files this run kept aside after salvaging them
        for (const RepairFile* f : marked) {
            const fs::path dat = UserDataPath(m_programFolder, f->path);
            const std::string file = f->file;
            // The progress callback uses this name in its label, so it must be set before the
            // rebuild starts.
            m_currentFileName = f->name;
            LogLine("Starting processing of '" + file + "'.", true);
            setLabel("Rebuilding " + file + "...");
            const isam::RebuildCallback callback = &repair::RebuildProgressCallback;
            bool rebuilt = RebuildIsamFile(dat, callback, kRebuildStep, error);
            // Salvage is for files found damaged. A rebuild that fails for another reason leaves
            // the file alone and is reported as a failure below.
            if (!rebuilt && DataFileDamaged(dat)) {
                // Found 2026-12: one bad page stopped the repair at "RebuildIFile ERROR" and the records around
                // it were never copied. Every readable record goes into a new file, the damaged one is kept.
                LogLine("'" + file + "' could not be rebuilt (" + error + "): it is damaged, salvaging its readable records.",
                        true);
                isam::SalvageReport report;
                std::string salvageError;
                // The index set aside at the start is passed along; the path is empty if the set
                // had none.
                if (SalvageIsamFile(dat, keptIndexOf(keptIndexes, dat), report, salvageError)) {
                    const std::string salvaged = SalvageText(file, report);
                    LogLine(salvaged, true);
                    m_salvaged.push_back(salvaged);
                    salvagedNow.push_back(report.keptAs);
                    if (f == &kRepairFiles[kObjectFileIndex] && report.kept == 0) noObjectKept = true;
                    // The salvaged file goes through the normal rebuild as well, and this second
                    // result decides whether the file counts as repaired.
                    rebuilt = RebuildIsamFile(dat, callback, kRebuildStep, error);
                } else {
                    LogLine("Failed to salvage '" + file + "' (" + salvageError + ").", true);
                }
            }
            // Must come after any salvage, since the final result decides what happens to the
            // index set aside for this file.
            KeepOrRestoreIndexFile(keptIndexes, dat, rebuilt);
            if (rebuilt) {
                // Text left in error after a success is logged as a notice and does not count as a
                // failure.
                if (!error.empty()) LogLine(error, true);
                if (f->compacted) {
                    advance(1);
                    LogLine("Rebuild of '" + file + "' succeeded, compressing.", true);
                    setLabel("Compressing " + file + "...");
                    if (CompactIsamFile(dat, callback, kRebuildStep, error)) {
                        if (!error.empty()) LogLine(error, true);
                        LogLine("Successfully compressed '" + file + "'.", true);
                    } else {
                        m_failures.push_back("'" + file + "' could not be compressed");
                        LogLine("Failed to compress '" + file + "' (" + error + ").", true);
                        // Stands in for steps the compressing pass would have reported, so the bar
                        // does not lag behind.
                        advance(2);
                    }
                } else {
                    LogLine("Rebuild of '" + file + "' succeeded.", true);
                }
            } else {
                m_failures.push_back("'" + file + "' could not be rebuilt");
                // With the step below, a failed file uses its whole budget: 5 + 1 = 6 for
                // info.dat. Messages already counted come on top, which setProgress absorbs for
                // the view.
                advance(f->budget - 1);
                LogLine("Failed to rebuild '" + file + "' (" + error + ").", true);
            }
            advance(1);
        }

        // A damaged file that the chart program kept aside when it went on with an empty one: its records join
        // the objects made since, so that nobody has to put files back by hand (and lose those).
        for (const RepairFile* f : marked) {
            const fs::path dat = UserDataPath(m_programFolder, f->path);
            for (const fs::path& kept : isam::KeptDamagedFiles(dat)) {
                if (std::find(salvagedNow.begin(), salvagedNow.end(), kept) != salvagedNow.end()) continue;
                LogLine("Salvaging the kept damaged file '" + kept.string() + "' into '" + f->file + "'.", true);
                KeptFileSalvage result;
                std::string salvageError;
                if (SalvageKeptFile(dat, kept, result, salvageError)) {
                    const std::string text = KeptFileSalvageText(kept, f->file, result);
                    LogLine(text, true);
                    m_salvaged.push_back(text);
                    // Records placed from a kept object file give the consistency check something
                    // to work on again.
                    if (f == &kRepairFiles[kObjectFileIndex] && result.placed > 0) noObjectKept = false;
                } else {
                    m_failures.push_back("'" + kept.filename().string() + "' could not be salvaged");
                    LogLine("Failed to salvage '" + kept.string() + "' (" + salvageError + ").", true);
                }
            }
        }

        // Points and texts an earlier wash kept aside go back where their object is there again.
        {
            // Follows both salvage passes, because they may have brought back the very objects
            // these records belong to.
            int points = 0, texts = 0;
            std::string putBackError;
            if (!PutBackKeptRecords(m_programFolder, points, texts, putBackError)) {
                m_failures.push_back("the kept points and texts could not be put back");
                LogLine("Failed to put back the kept points and texts (" + putBackError + ").", true);
            } else if (points > 0 || texts > 0) {
                const std::string text = Format("%d points and %d texts kept aside earlier are back with their objects.",
                                                points, texts);
                LogLine(text, true);
                m_salvaged.push_back(text);
            }
        }

        DumpEngineStatusFile();

        const std::string checking = "Completed database integrity fixes, checking for data consistency.";
        LogLine(checking, true);
        setLabel(checking);
        if (m_view) m_view->Repaint();
        bool washNeeded = false;
        // An object file that a salvage left without records has nothing to check or wash; the check would
        // only fail on its first record and read as a failed repair (found 2026-12: "FirstRecord error 101").
        ConsistencyCounts counts;
        const bool checked =
            noObjectKept || CheckUserDataConsistency(m_programFolder, &m_lines, detailedLog, washNeeded, error, &counts);
        if (m_view) m_view->LogChanged(m_lines);
        if (noObjectKept) {
            LogLine(kNoObjectKeptText, true);
            // Listed with the salvage results, so it appears on the completion page and does not
            // turn the run into a failure.
            m_salvaged.push_back(kNoObjectKeptText);
        } else if (!checked) {
            // Without object files (the AIS file alone) there is nothing to check: not a failed repair.
            if (ObjectFilesPresent(m_programFolder)) m_failures.push_back("the consistency check could not be run");
            LogLine("Error during database integrity check (" + error + ").", true);
        } else if (washNeeded) {
            setLabel("Washing data. This will take time, please wait!");
            if (m_view) m_view->Repaint();
            LogLine("Consistency check uncovered problems, running data wash helper...", true);
            // The helper is a separate process that works on the same data files, so this process
            // lets go of the engine first.
            stopEngine();
            const fs::path helper = m_helperFolder / std::string(kHelperProgramName);
            if (!fileExists(helper)) {
                m_failures.push_back("the data wash helper is missing");
                LogLine("'" + helper.string() + "' is missing, cannot fix the uncovered data problems.", true);
            } else {
                // The quotes keep a path with blanks together when the command line is split.
                const std::string commandLine = "\"" + helper.string() + "\" " + std::string(kRebuildArgument);
                int exitCode = 0;
                std::string runError;
                const bool ran = runProcess && runProcess(commandLine, exitCode, runError);
                // The helper writes to the same log file. Without reloading, the next LogLine
                // would replace the file with this tool's older list and lose the helper's lines.
                m_lines = LoadLogLines(m_programFolder);
                if (m_view) m_view->LogChanged(m_lines);
                if (!ran || exitCode != 0) m_failures.push_back("the data wash helper failed");
                if (!ran) LogLine(runError, true);
                else if (exitCode == 0) LogLine("Data wash helper succeeded.", true);
                else LogLine(Format("Data wash helper failed (exit code %d).", exitCode), true);
                // The counts come from the check made before the helper ran.
                if (ran && exitCode == 0 && (counts.pointOrphans != 0 || counts.infoOrphans != 0))
                    m_salvaged.push_back("Points and texts whose object is missing were not washed away: they are kept in '" +
                                         KeptPointSet(m_programFolder).name.parent_path().string() +
                                         "' and go back when a repair brings their object back.");
            }
        } else {
            LogLine("Consistency check found no problems.", true);
        }
        if (m_failures.empty()) {
            std::string complete = "Repair process complete.";
            for (const std::string& salvaged : m_salvaged) complete += "\n" + salvaged;
            ShowFinalPage(complete);
            LogLine("Repair process complete.", true);
        }
    }();

    // Reached after an abort as well as after a full run, for indexes that are still set aside.
    RestoreIndexFiles(keptIndexes);
    // After a wash the engine is already stopped and the flag cleared, so this covers the other
    // paths.
    if (m_engineStarted) {
        LogLine("Shutting down the database engine.", true);
        stopEngine();
    }
    if (!m_failures.empty() && !aborted) {
        // A failure reads as one: the final page says what failed, and the log ends on it.
        std::string what;
        // Joins the reasons with a separator from the second one on, as in "a; b".
        for (std::size_t i = 0; i < m_failures.size(); ++i) what += (i ? "; " : "") + m_failures[i];
        // Short enough for the final page's label: the details are in the log.
        ShowFinalPage("Repair process failed: " + what + ".\nDamaged files were left as they were; see 'data_repair.log'.");
        LogLine("Repair process failed (" + what + ").", true);
    }
    std::error_code ec;
    // Looks at the program folder itself and not below it. The length test keeps size() - 4 from
    // wrapping around on short names, and folders ending in .$$$ are left alone. Failed removals
    // are ignored.
    for (fs::directory_iterator it(m_programFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code removeError;
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".$$$") == 0 && it->is_regular_file(removeError))
            fs::remove(it->path(), removeError);
    }
}

// Moves the engine's status file into the log: its lines are copied between two rules without time
// stamps, and the file is then deleted so that a later run does not log them again.
void RepairTool::DumpEngineStatusFile() {
    const fs::path file = UserDataPath(m_programFolder, kEngineStatusFile);
    if (!fileExists(file)) return;
    std::string bytes;
    (void)os::readWholeFile(file, bytes);
    std::vector<std::string> fileLines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        fileLines.push_back(std::move(line));
        // For a last line without a line feed, start ends up one past the size, which ends the
        // loop.
        start = end + 1;
    }
    if (!fileLines.empty()) {
        LogLine("", false);
        LogLine("Contents of CTSTATUS.FCS:", false);
        LogLine(kHyphens, false);
        for (const std::string& line : fileLines) LogLine(line, false);
        LogLine(kHyphens, false);
    } else {
        LogLine("(CTSTATUS.FCS is empty)", true);
    }
    std::error_code ec;
    fs::remove(file, ec);
}

void RepairTool::RebuildProgressCallback(int /*number*/, char event, std::string_view message) {
    // Event 'm' carries a message and counts as one progress step. Other events just repaint,
    // which keeps the window current while the rebuild blocks the thread.
    if (event == 'm') {
        advance(1);
        setLabel(m_currentFileName + ": " + std::string(message) + ". Please wait.");
        LogLine(std::string(message), true);
    }
    if (m_view) m_view->Repaint();
}

}  // namespace orveld::repair
