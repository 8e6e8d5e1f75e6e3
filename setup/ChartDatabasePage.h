// ChartDatabasePage: the chart-database part of the "Chart Installation / Misc" page over the set-up
// manager: the main page's status, the database page in CD mode (a drive is read) or selection mode (an
// installed database is chosen), the operations the current database allows with the preselected one,
// and "Start" with its questions, wait window and result messages.
//
// Thread safety: main thread.
//
// Example:
//   ChartDatabasePage page(manager, [home] { return DriveMap::FromSettings(home); });
//   page.TabDBDBShow();
//   DatabaseOptionsView v = page.ShowDatabaseOptions();
//   page.btnDBExecuteClick(v.preselected, waitHost);
#pragma once

#include "setup/DriveMap.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orveld {
class SetupManager;
}

namespace orveld::setup {

enum class DbOperation { None, Install, Update, Remove, SetDefault };

struct DatabaseOptionsView {
    std::string title;              // "Read Chart Database CD" / "Select a Database"
    std::string subtitle;           // "Select the CD-ROM drive." / "Select an installed chart database."
    bool driveBoxVisible = true;
    bool readValidMark = false;
    bool readErrorMark = false;
    bool foundVisible = false;      // found header and text
    std::string foundHeader;
    std::string foundText;
    bool dividerVisible = false;    // also "Alternatives:" and "Start"
    std::vector<std::pair<DbOperation, std::string>> operations;   // stacked, with their labels
    DbOperation preselected = DbOperation::None;
    bool selectInstalledVisible = false;
    std::string defaultLabel = "Set this Database as default.";
    bool defaultLabelTall = false;
};

// The message of a result (0..7) of an operation; empty for a combination the table does not have.
[[nodiscard]] std::string DatabaseResultText(DbOperation op, int result);

class ChartDatabasePage {
public:
    // The wait window and the main window, as "Start" uses them.
    class WaitHost {
    public:
        virtual ~WaitHost() = default;
        virtual void ShowWaitWindow(const std::string& header, const std::string& text) = 0;
        virtual void HideWaitWindow() = 0;
    };

    ChartDatabasePage(SetupManager* manager, std::function<DriveMap()> drives);

    // Main page: the status text and whether "Copy" shows (GetInstallationStatus), the installed mark.
    struct MainView {
        std::string status;
        bool copyVisible = false;
        bool installedMark = false;
    };
    [[nodiscard]] MainView TabDBMainShow() const;
    [[nodiscard]] static std::pair<std::string, bool> GetInstallationStatus(const SetupManager* manager);

    // Database page shown: CD mode, nothing read, the list, the drives.
    void TabDBDBShow();
    [[nodiscard]] bool selectionMode() const { return m_selectionMode; }
    // The installed list's texts (sorted), its label, and whether it shows.
    [[nodiscard]] std::vector<std::string> InstalledItems() const;
    [[nodiscard]] std::string InstalledLabel() const;
    [[nodiscard]] bool InstalledListVisible() const;

    // The drive box: items " C:  harddisk" ..., the selected index (-1 none).
    void FillDriveList(bool select);
    void DriveSelectDropDown() { FillDriveList(false); }
    // The operator chose the drive at index (or the box was set by code, then without byOperator).
    void DriveSelectChange(int index, bool byOperator = true);
    [[nodiscard]] const std::vector<std::string>& driveItems() const { return m_driveItems; }
    [[nodiscard]] int driveIndex() const { return m_driveIndex; }

    void btnDBOverrideClick();
    void ListInstalledDBsClick(const std::string& itemText);
    [[nodiscard]] DatabaseOptionsView ShowDatabaseOptions() const;
    // "Start" with the checked operation (None when nothing was checked).
    void btnDBExecuteClick(DbOperation checked, WaitHost& wait);

private:
    SetupManager* m_mgr;
    std::function<DriveMap()> m_drivesSource;
    DriveMap m_drives;
    std::vector<std::string> m_driveItems;
    int m_driveIndex = -1;
    bool m_selectionMode = false;
};

}  // namespace orveld::setup
