// SetupManager: the chart-database set-up manager shared by the chart program and the configuration
// program, over the chart engine's database administration (chartengine::DatabaseAdmin). It reads the
// engine's installation from the registry store ("SOFTWARE\C-Map\CM93v3\Enum": "KeyPath" and
// "SystemID"), keeps the list of installed databases with the default one, identifies the database on a
// medium against that list, installs, updates and removes databases, chooses the default and records the
// list in "User.ini" (section "Cmap DB").
//
// Result codes of the operations: 0 success, 1 unknown error (also: no engine, no current installed
// database), 2 not enough disk space, 3 path error, 4 registry error, 5 database file missing or
// corrupted, 6 file-system error, 7 Windows error.
//
// Thread safety: main thread. Progress events arrive on the main thread, inside an install or update.
//
// Example:
//   SetupManager mgr;
//   mgr.onProgress = [](int percent) { UpdateWaitProgress(percent); };
//   mgr.ConnectEvents();
//   mgr.mediaPath = "/media/cd/";
//   mgr.IdentifyMedia();
//   if (mgr.current.status == 1) int result = mgr.InstallDatabase();
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chartengine/DatabaseAdmin.h"

namespace orveld::os {
class Registry;
}

namespace orveld {

class SetupManager {
public:
    struct InstalledDatabase {
        std::string name;
        std::int32_t edition = 0;
        bool isDefault = false;
        friend bool operator==(const InstalledDatabase&, const InstalledDatabase&) = default;
    };

    // The database read from a medium or chosen from the installed list. status: 0 nothing read,
    // -1 nothing found, 1 not installed yet, 2 installed with the same edition (or chosen from the list),
    // 3 the medium holds a newer edition, 4 an older one. index: position in the installed list, -1 when
    // not installed.
    struct CurrentDatabase {
        std::string name;
        std::int32_t edition = 0;
        bool isDefault = false;
        bool found = false;
        int status = 0;
        int index = -1;
    };

    // The event sink connected to the administration: dispatch id 1 with one VT_I4 argument is a progress
    // percentage, forwarded to the owner's progress display; anything else is refused with the standard
    // dispatch errors.
    class CDAdminEventsSink : public chartengine::DatabaseAdminEvents {
    public:
        explicit CDAdminEventsSink(std::function<void(int)> progress) : m_progress(std::move(progress)) {}
        com::HRESULT Invoke(std::int32_t dispId, const std::vector<com::Variant>& args) override;

    private:
        std::function<void(int)> m_progress;
    };

    // The machine registry store and the program folder (the system folder; its "Charts" folder holds the
    // installed databases).
    SetupManager();
    SetupManager(os::Registry& registry, const std::filesystem::path& systemFolder);
    ~SetupManager();
    SetupManager(const SetupManager&) = delete;
    SetupManager& operator=(const SetupManager&) = delete;

    void RefreshDatabases();
    void ConnectEvents();
    void IdentifyMedia();
    // IdentifyMedia of folder, then, when nothing is found there, of its first five entries in byte order,
    // stopping at the first that holds a database (or when stop answers true).
    void IdentifyMediaAt(const std::string& folder, const std::function<bool()>& stop = {});
    [[nodiscard]] int InstallDatabase();
    [[nodiscard]] int UpdateDatabase();
    [[nodiscard]] int RemoveDatabase();
    [[nodiscard]] int SetDefaultDatabase();
    void SelectInstalledDatabase(std::string_view name);
    // Rewrites the section "Cmap DB" of User.ini in the system folder; false when the file cannot be saved.
    bool WriteUserIni();

    // Whether the engine is ready: key path and system id present and the administration object exists.
    [[nodiscard]] bool engineReady() const { return engine && admin != nullptr; }

    // Fields (as callers use them).
    std::filesystem::path systemFolder;   // the program folder
    std::string keyPath;                  // "KeyPath" of the engine's registry key
    std::string systemId;                 // "SystemID"
    std::string systemIdDigits;           // systemId from its first decimal digit on ("" when none)
    bool engine = false;                  // key path and system id both present
    std::unique_ptr<chartengine::DatabaseAdmin> admin;
    std::vector<InstalledDatabase> installed;
    int defaultIndex = -1;
    bool installedFlag = false;           // the last refresh found at least one database
    bool worldFlag = false;               // a database named "World" is installed
    std::string mediaPath;
    CurrentDatabase current;
    std::unique_ptr<CDAdminEventsSink> sink;

    // The owner's progress display (Setup: UpdateWaitProgress; the chart loader: ReportProgress).
    std::function<void(int)> onProgress;
    // The chart loader's title of the running install or update ("Installing World(17)").
    std::string operationText;
    // The chart loader's progress display: the loader's progress block gets percentage of 100 with the
    // operation text and "Jeppesen database", at most once per percentage and second (fifty 12 % reports
    // in one second set once).
    void ReportProgress(int percentage);
    // The throttle's memory (program-wide, as the engine's events have no owner); tests reset it.
    static void ResetProgressThrottle();
    // Setup records the list in User.ini after every successful change.
    bool writeUserIniAfterChanges = false;

private:
    void afterSuccess();
    os::Registry& m_registry;
};

// The chart loader's set-up manager while the loader window holds it (null otherwise); tests set and reset it.
[[nodiscard]] SetupManager* setupManager();
void setSetupManager(SetupManager* manager);

// The result code of an administration answer: 0 for success, else the code of the failure as listed
// above (codes outside `known` give 1).
[[nodiscard]] int MapAdminResult(com::HRESULT hr, std::initializer_list<com::HRESULT> known);

}  // namespace orveld
