/*
 * Drives the chart-database page from one field of the set-up manager, its current database.
 * Reading a drive or clicking an installed database fills that field, ShowDatabaseOptions turns
 * its status into texts and permitted operations, and btnDBExecuteClick runs the chosen operation
 * and clears the field again. The page's own state is the list of drives, the selected index and
 * the flag that separates CD mode from selection mode. The manager pointer may be null; the page
 * then still answers with plain texts and empty lists. Call TabDBDBShow before asking for options,
 * because it resets the mode and reads the preselected drive.
 */
#include "setup/ChartDatabasePage.h"

#include "chartprogram/chartloader/SetupManager.h"
#include "platform/os/MessageBox.h"

#include <algorithm>
#include <system_error>
#include <tuple>

namespace orveld::setup {

namespace fs = std::filesystem;

namespace {

// The comparison is exact and case-sensitive. ShowDatabaseOptions uses it to withhold removal of
// these databases when they were picked from the installed list instead of being read from a
// medium.
bool isProtectedName(const std::string& name) {
    return name == "ENC" || name == "World" || name == "ChartletsBase" || name == "Professional+";
}

// Strips blanks and tabs at both ends. Text made of nothing else returns empty before the second
// search, so find_last_not_of is sure to find a character.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

// The result number picks the row and the operation picks the column. Result 0 is success, which
// is also how btnDBExecuteClick chooses between the information and the error icon.
std::string DatabaseResultText(DbOperation op, int result) {
    struct Row {
        const char* install;
        const char* update;
        const char* setDefault;
        const char* remove;
    };
    // Row order is the result code, so a new message must go at the index the set-up manager
    // returns for it. A nullptr marks a combination that has no message.
    static const Row kRows[8] = {
        {"The chart database has been successfully installed.", "The chart database has been successfully updated.",
         "The chart database has been set as default.", "The chart database has been successfully removed."},
        {"An unknown error occurred during the installation of the chart database.",
         "An unknown error occurred while updating the chart database.",
         "An unknown error occurred while attempting to set the default database.",
         "An unknown error occurred while attempting to remove the chart database."},
        {"There is not enough free disk space on the harddisk to install this chart Database.",
         "There is not enough free disk space on the harddisk to update this chart database.", nullptr, nullptr},
        {"The directory name the chart database was to be installed from is invalid (Path error).",
         "The directory name the chart database was to be updated from is invalid (Path error).", nullptr, nullptr},
        {"An error in the registry information for the chart database prevented the database from being installed "
         "(Registry error).",
         "An error in the registry information for the chart database prevented the database from being updated "
         "(Registry error).",
         "An error in the registry information for the chart database prevented the database from being set as default "
         "(Registry error).",
         "An error in the registry information for the chart database prevented the database from being removed "
         "(Registry error)."},
        {"An error in the chart database on cd-rom prevented the database from being installed (DB file missing or "
         "corrupted).",
         "An error in the chart database on cd-rom prevented the database from being updated (DB file missing or "
         "corrupted).",
         nullptr, nullptr},
        {"A windows file system error occurred during the chart database installation process (Filesystem error).",
         "A windows file system error occurred during the chart database update process (Filesystem error).", nullptr,
         "A windows file system error occurred during the chart database removal process (Filesystem error)."},
        {"An unknown Windows error occurred during the chart database installation process (Windows error).",
         "An unknown Windows error occurred during the chart database update process (Windows error).",
         "An unknown Windows error occurred during the operation (Windows error).",
         "An unknown Windows error occurred during the chart database removal process (Windows error)."},
    };
    // Must stay ahead of the array access: a result outside 0 to 7 has no row and gives an empty
    // text.
    if (result < 0 || result > 7) return {};
    const Row& r = kRows[result];
    const char* text = nullptr;
    switch (op) {
    case DbOperation::Install: text = r.install; break;
    case DbOperation::Update: text = r.update; break;
    case DbOperation::SetDefault: text = r.setDefault; break;
    case DbOperation::Remove: text = r.remove; break;
    case DbOperation::None: break;
    }
    // Building a std::string from a null pointer is undefined behaviour, so the nullptr cells and
    // DbOperation::None are turned into an empty text here.
    return text ? text : "";
}

// Stores the pointer without taking ownership, so the manager must outlive the page. No drive is
// read yet; the drive function is first called by FillDriveList.
ChartDatabasePage::ChartDatabasePage(SetupManager* manager, std::function<DriveMap()> drives)
    : m_mgr(manager), m_drivesSource(std::move(drives)) {}

// The bool tells whether "Copy" shows. It is false just when the engine is not ready, since
// copying a database makes sense even with none installed. The null test comes first because the
// later tests use the pointer.
std::pair<std::string, bool> ChartDatabasePage::GetInstallationStatus(const SetupManager* manager) {
    if (!manager || !manager->engineReady())
        return {"C-Map system files are not installed. Run Orveld installation again to install C-Map system files.", false};
    if (manager->installed.empty())
        return {"At least one chart database must be installed to harddisk before Orveld can be used.", true};
    return {"The chart database installation is complete. The system is ready for use.", true};
}

ChartDatabasePage::MainView ChartDatabasePage::TabDBMainShow() const {
    MainView v;
    std::tie(v.status, v.copyVisible) = GetInstallationStatus(m_mgr);
    v.installedMark = m_mgr && m_mgr->installedFlag;
    return v;
}

// The order matters: the mode and the current database are cleared first, then FillDriveList(true)
// selects a drive and lets the manager identify its medium. Clearing afterwards would throw that
// result away.
void ChartDatabasePage::TabDBDBShow() {
    m_selectionMode = false;
    if (m_mgr) m_mgr->current = SetupManager::CurrentDatabase{};
    FillDriveList(true);
}

// Builds texts such as "World (12,Default)" or "World (12)". ListInstalledDBsClick takes the name
// back out of this text, so a change of format here needs the same change there.
std::vector<std::string> ChartDatabasePage::InstalledItems() const {
    std::vector<std::string> items;
    if (!m_mgr) return items;
    for (const auto& db : m_mgr->installed)
        items.push_back(db.name + " (" + std::to_string(db.edition) + (db.isDefault ? ",Default" : "") + ")");
    std::sort(items.begin(), items.end());
    return items;
}

bool ChartDatabasePage::InstalledListVisible() const { return m_mgr && !m_mgr->installed.empty(); }

std::string ChartDatabasePage::InstalledLabel() const {
    return InstalledListVisible() ? "Installed Databases" : "No chart databases installed.";
}

// Asks the drive source afresh on each call, so media mounted since the last call appear. With
// select false, as when the box drops down, the list is refreshed and left without a selection,
// and no medium is read.
void ChartDatabasePage::FillDriveList(bool select) {
    m_drives = m_drivesSource ? m_drivesSource() : DriveMap();
    m_driveItems.clear();
    int lastCd = -1;
    for (char c = 'C'; c <= 'H'; ++c) {
        const Drive d = m_drives.drive(c);
        // The size before push_back is the index the item is about to get. Later CD drives
        // overwrite earlier ones: with CD drives at D and F, lastCd ends as 3.
        if (d.type == kDriveCdRom) lastCd = static_cast<int>(m_driveItems.size());
        m_driveItems.push_back(DriveMap::ItemText(d));
    }
    m_driveIndex = select ? (lastCd >= 0 ? lastCd : 0) : -1;
    if (select) DriveSelectChange(m_driveIndex, false);
}

// Points the manager at the drive's root and has it identify the medium. If that finds no
// database, the folders directly below the root are tried in turn. An index outside the list,
// including -1 for no selection, changes nothing.
void ChartDatabasePage::DriveSelectChange(int index, bool) {
    if (!m_mgr || index < 0 || index >= static_cast<int>(m_driveItems.size())) return;
    m_driveIndex = index;
    // The letter is the second character of the item text, as in " D:  CD/DVD", so this line
    // depends on the layout made by DriveMap::ItemText.
    const char letter = m_driveItems[static_cast<std::size_t>(index)][1];
    const Drive d = m_drives.drive(letter);
    m_mgr->mediaPath = d.root.string();
    m_mgr->IdentifyMedia();
    // Status -1 means no database was found. The search below runs in that case alone, and an
    // absent drive has no root to list.
    if (m_mgr->current.status != -1 || d.root.empty()) return;
    // The database may lie one folder down on the medium.
    std::vector<fs::path> entries;
    std::error_code ec;
    // Both the constructor and increment report through ec instead of throwing, so a medium that
    // cannot be read, or is pulled out midway, just ends the listing.
    for (auto it = fs::directory_iterator(d.root, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(it->path());
    // Directory order is unspecified. Sorting makes the choice repeatable when several folders
    // hold a database, as the first match wins.
    std::sort(entries.begin(), entries.end());
    for (const auto& e : entries) {
        m_mgr->mediaPath = e.string();
        m_mgr->IdentifyMedia();
        if (m_mgr->current.status != -1) return;
    }
}

// Switches to selection mode and drops what was read from the drive, so that no operation is
// offered until an installed database is clicked.
void ChartDatabasePage::btnDBOverrideClick() {
    m_selectionMode = true;
    if (m_mgr) m_mgr->current = SetupManager::CurrentDatabase{};
}

// Clicks count in selection mode only. The text is cut at the last parenthesis, so a name that
// itself contains one survives: "World (12,Default)" gives "World".
void ChartDatabasePage::ListInstalledDBsClick(const std::string& itemText) {
    if (!m_selectionMode || !m_mgr) return;
    const auto open = itemText.rfind('(');
    if (open == std::string::npos || open == 0) return;
    const std::string name = trim(itemText.substr(0, open));
    if (!name.empty()) m_mgr->SelectInstalledDatabase(name);
}

// Derives the whole view from the mode and the status, changing nothing. Status 1 is a database
// not installed yet, 2 one already installed, 3 a newer edition and 4 an older edition than the
// installed one; -1 means none was found.
DatabaseOptionsView ChartDatabasePage::ShowDatabaseOptions() const {
    DatabaseOptionsView v;
    if (m_selectionMode) {
        v.title = "Select a Database";
        v.subtitle = "Select an installed chart database.";
        v.driveBoxVisible = false;
    } else {
        v.title = "Read Chart Database CD";
        v.subtitle = "Select the CD-ROM drive.";
    }
    if (!m_mgr) return v;
    const auto& cur = m_mgr->current;
    const std::pair<DbOperation, std::string> install{DbOperation::Install, "Copy this Database to the harddrive."};
    const std::pair<DbOperation, std::string> update{DbOperation::Update, "Update existing Database with new CD."};
    const std::pair<DbOperation, std::string> remove{DbOperation::Remove, "Delete this Database from the harddrive."};
    const std::pair<DbOperation, std::string> setDefault{DbOperation::SetDefault, "Set this Database as default."};
    switch (cur.status) {
    case 1:
        v.operations = {install};
        v.preselected = DbOperation::Install;
        v.foundText = "This Database has not been installed yet.";
        break;
    case 2:
    case 4:
        v.foundText = cur.status == 2 ? "This Database has already been installed." : "This Database is an older edition of an installed DB.";
        // The protection covers selection mode alone. With the chart CD in the drive the same
        // database reaches the general case below and can be removed.
        if (cur.status == 2 && m_selectionMode && isProtectedName(cur.name)) {
            if (cur.isDefault) {
                // The operation list stays empty and preselected stays None, so this text takes
                // the place of a choice.
                v.defaultLabel = "This database is protected. In order to remove this database, you must insert the chart CD.";
                v.defaultLabelTall = true;
            } else {
                v.operations = {setDefault};
                v.preselected = DbOperation::SetDefault;
            }
            break;
        }
        v.operations = {remove};
        // A database that is the default already is not offered as default again, and the
        // preselection then falls back to removal.
        if (!cur.isDefault) v.operations.push_back(setDefault);
        v.preselected = cur.isDefault ? DbOperation::Remove : DbOperation::SetDefault;
        break;
    case 3:
        v.foundText = "This Database is a newer edition of an installed DB.";
        v.operations = {update, remove};
        if (!cur.isDefault) v.operations.push_back(setDefault);
        // For a newer edition the update is preselected if the installed database is the default;
        // otherwise making it the default comes first.
        v.preselected = cur.isDefault ? DbOperation::Update : DbOperation::SetDefault;
        break;
    case -1:
        v.foundVisible = true;
        v.foundHeader = "No Chart Database Found";
        v.foundText = "The specified drive does not contain any Databases.";
        v.readErrorMark = true;
        v.selectInstalledVisible = !m_mgr->installed.empty();
        // Returns early so that the valid mark, the divider and the "Found" header set after the
        // switch do not appear.
        return v;
    default:
        return v;
    }
    v.readValidMark = true;
    v.dividerVisible = true;
    v.foundVisible = true;
    // Gives for example "Found: World(12)", or "Selected: World(12)" in selection mode.
    v.foundHeader = std::string(m_selectionMode ? "Selected: " : "Found: ") + cur.name + "(" + std::to_string(cur.edition) + ")";
    return v;
}

// Asks where licences are at stake, runs the operation, reports its result, then resets the
// selection. Answering anything but Yes leaves through return, so the selection survives and the
// operator can choose again.
void ChartDatabasePage::btnDBExecuteClick(DbOperation checked, WaitHost& wait) {
    if (!m_mgr) return;
    // A copy, not a reference, so the texts below keep naming the chosen database whatever the
    // manager does with its current one.
    const auto cur = m_mgr->current;
    auto report = [&](DbOperation op, int result) {
        os::showMessageBox(DatabaseResultText(op, result), result == 0 ? "Completed" : "Error Encountered",
                           result == 0 ? os::MessageIcon::Information : os::MessageIcon::Error);
    };
    switch (checked) {
    case DbOperation::Install: {
        // The wait window has to be up before the call, which does not return until the copy has
        // ended. It is hidden after the result has been reported.
        wait.ShowWaitWindow("Installing " + cur.name + "(" + std::to_string(cur.edition) + ")",
                            "The chart Database is being copied to harddisk and registered. This operation may take a "
                            "few minutes, please wait.");
        const int result = m_mgr->InstallDatabase();
        report(DbOperation::Install, result);
        wait.HideWaitWindow();
        break;
    }
    case DbOperation::Update: {
        if (os::showMessageBox("Updating the chart database will invalidate all purchased chart licenses. \n"
                               "Subscription licenses will remain valid after the update. Proceed?",
                               "WARNING", os::MessageIcon::Warning, os::MessageButtons::YesNo) != os::MessageResult::Yes)
            return;
        wait.ShowWaitWindow("Updating " + cur.name + " to " + std::to_string(cur.edition),
                            "The chart database is being updated to the new edition. This operation may take a few "
                            "minutes, please wait.");
        const int result = m_mgr->UpdateDatabase();
        report(DbOperation::Update, result);
        wait.HideWaitWindow();
        break;
    }
    case DbOperation::SetDefault:
        report(DbOperation::SetDefault, m_mgr->SetDefaultDatabase());
        break;
    case DbOperation::Remove: {
        if (os::showMessageBox("The chart database and all attached chart licenses will be erased from the harddisk! Proceed?",
                               "WARNING", os::MessageIcon::Warning, os::MessageButtons::YesNo) != os::MessageResult::Yes)
            return;
        report(DbOperation::Remove, m_mgr->RemoveDatabase());
        break;
    }
    case DbOperation::None:
        break;
    }
    // Reached after a finished operation, successful or not, and also for None. Index 1 is the
    // letter D in a filled list; a list with fewer than two items gets no selection.
    m_driveIndex = m_driveItems.size() > 1 ? 1 : -1;
    // The status may no longer hold after the operation, so it is cleared and must be identified
    // again before another one is offered.
    m_mgr->current = SetupManager::CurrentDatabase{};
}

}  // namespace orveld::setup
