// Skylde's wizard without its window: finding the user data, the backup to a chosen folder, and the
// repair sequence (remove the index files, rebuild and compact every data file, dump the engine's
// status file, check the consistency and, when the check asks for it, run SkyldeHelper and reload the
// log). The window (skylde::TMainWin) implements RepairView and forwards its buttons here.
//
// Paths: the program folder holds the object database (Data_A, Replay) and data_repair.log; the helper
// folder holds the SkyldeHelper program (the folder of Skylde's own program file).
//
// Thread safety: main thread only; everything runs inside the button handlers, as the wizard waits.
//
// Example:
//   orveld::repair::RepairTool tool(folder, helperFolder, &view);
//   tool.ButtonStartClick();
#pragma once

#include "platform/isam/Isam.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::repair {

enum class RepairPage { Welcome, Backup, Error, Progress };

// What the sequence needs of the window.
class RepairView {
public:
    virtual ~RepairView() = default;
    virtual void ShowPage(RepairPage page) = 0;
    virtual void SetFinalText(const std::string& text) = 0;   // LabelError
    virtual void SetLabelProgress(const std::string& text) = 0;
    virtual void SetProgressMax(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void Repaint() = 0;
    // The log lines changed (the memo shows them).
    virtual void LogChanged(const std::vector<std::string>& lines) = 0;
    // The folder dialog: an existing folder, or nothing.
    virtual std::optional<std::filesystem::path> BrowseForFolder() = 0;
};

inline constexpr std::string_view kSkyldeCaption = "Skylde - Orveld / Mirrow data repair utility v1.03";
inline constexpr std::string_view kHelperProgramName = "SkyldeHelper";
inline constexpr std::string_view kEngineStatusFile = "CTSTATUS.FCS";
inline constexpr std::string_view kChartProgramRunningText =
    "Orveld is running. Please close Orveld before you inspect and repair its user data.";

// One of Data_A's point, id, info or seadpt data files exists below the folder.
[[nodiscard]] bool ObjectFilesPresent(const std::filesystem::path& folder);
// Replay\aisinfo.dat exists below the folder.
[[nodiscard]] bool AisFilePresent(const std::filesystem::path& folder);
[[nodiscard]] bool UserDataPresent(const std::filesystem::path& folder);
// Copies the object files and the AIS files, each set whole (its .dat, .idx and SQLite side files) or
// not at all, into the backup folder.
bool CopyUserDataToBackup(const std::filesystem::path& programFolder, const std::filesystem::path& backupFolder,
                          std::string& error);
// Runs a command line (a quoted program path and its arguments) with this program's environment, the
// given variables added, and waits without a time limit. False with the reason when it did not start or
// its exit code could not be read.
bool RunProcessAndWait(const std::string& commandLine, int& exitCode, std::string& error,
                       const std::map<std::string, std::string>& environment = {});

class RepairTool {
public:
    using ProcessRunner = std::function<bool(const std::string& commandLine, int& exitCode, std::string& error)>;

    RepairTool(std::filesystem::path programFolder, std::filesystem::path helperFolder, RepairView* view);
    ~RepairTool();
    RepairTool(const RepairTool&) = delete;
    RepairTool& operator=(const RepairTool&) = delete;

    void ButtonStartClick();
    void ButtonSkipBackupClick();
    void ButtonDoBackupClick();
    void RunRepair();
    void DumpEngineStatusFile();
    void ShowFinalPage(const std::string& message);
    void LogLine(const std::string& message, bool timeStamp);
    // The engine's progress report during a rebuild or compact.
    void RebuildProgressCallback(int number, char event, std::string_view message);

    [[nodiscard]] const std::vector<std::string>& lines() const { return m_lines; }
    [[nodiscard]] const std::string& currentFileName() const { return m_currentFileName; }
    [[nodiscard]] int progressPosition() const { return m_progress; }
    [[nodiscard]] int progressMaximum() const { return m_progressMax; }
    [[nodiscard]] const std::filesystem::path& programFolder() const { return m_programFolder; }
    // What went wrong in the last run (a rebuild, compact, check, wash or engine stop that failed; the
    // user's data problems left unfixed); empty after a run that did all it set out to do. The final page
    // and the log then read "Repair process failed." and the program's exit status is 1.
    [[nodiscard]] const std::vector<std::string>& failures() const { return m_failures; }
    [[nodiscard]] bool RepairFailed() const { return !m_failures.empty(); }

    bool detailedLog = false;   // CheckBoxDetailedLog
    // Runs the helper's command line; RunProcessAndWait with the program folder passed on by default.
    ProcessRunner runProcess;

private:
    bool refuseWhileChartProgramRuns();
    bool askReadyToBegin();
    void startRepair();
    void setProgress(int position);
    void advance(int steps) { setProgress(m_progress + steps); }
    void setLabel(const std::string& text);
    void stopEngine();

    std::filesystem::path m_programFolder;
    std::filesystem::path m_helperFolder;
    RepairView* m_view;
    std::vector<std::string> m_lines;
    std::string m_currentFileName;
    bool m_engineStarted = false;
    std::vector<std::string> m_failures;
    std::vector<std::string> m_salvaged;   // what each salvaged file kept and lost (the final page says it)
    int m_progress = 0;
    int m_progressMax = 100;
};

// The engine callback of the running repair tool (none: nothing happens).
void RebuildProgressCallback(int number, char event, std::string_view message);

}  // namespace orveld::repair
