// The chart-database page over the set-up manager and media made from real S-57 test cells on temporary
// "drives": the main page's status, the drive list, the operations offered for each medium and installed
// database, "Start" with its questions, wait window and messages, and User.ini.
#include "setup/ChartDatabasePage.h"

#include "SetupTestSupport.h"
#include "chartprogram/chartloader/SetupManager.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orveld::setup {
namespace {

namespace fs = std::filesystem;
using testsupport::MessageRecorder;

// Builds a chart medium from one real S-57 cell. The charts are the same on each medium; name and
// edition alone tell them apart, and these are what the page compares with the installed
// databases. The inner block releases the database object before the identity is written into the
// same folder.
void makeMedium(const fs::path& folder, const std::string& name, std::int32_t edition) {
    {
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(folder, name), com::S_OK);
        ASSERT_EQ(db->ImportCell(orveld::testing::testDataFolder() / "enc/s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000").result, com::S_OK);
    }
    ASSERT_EQ(chartengine::WriteMediumIdentity(folder, name, edition), com::S_OK);
}

// Stands in for the wait window and records instead of showing. Headers and texts share their
// index, and comparing hides with their number shows whether each window was closed again.
struct WaitRecorder : ChartDatabasePage::WaitHost {
    std::vector<std::string> headers;
    std::vector<std::string> texts;
    int hides = 0;
    void ShowWaitWindow(const std::string& h, const std::string& t) override {
        headers.push_back(h);
        texts.push_back(t);
    }
    void HideWaitWindow() override { ++hides; }
};

using Ops = std::vector<DbOperation>;

// Drops the labels and keeps the order, so a comparison also checks the order in which the
// operations are offered.
Ops operationsOf(const DatabaseOptionsView& v) {
    Ops ops;
    for (const auto& [op, label] : v.operations) ops.push_back(op);
    return ops;
}

// The declaration order matters. The program folder is the TempProgramFolder made last, so home
// follows media, and the page holds a raw pointer to the manager, so it is declared after it and
// destroyed before it.
class ChartPageTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder media;   // the "drives"; the program folder is the next one
    orveld::testing::TempProgramFolder home;
    MessageRecorder messages;
    WaitRecorder wait;
    DriveMap drives;
    std::unique_ptr<SetupManager> manager;
    std::unique_ptr<ChartDatabasePage> page;

    void SetUp() override {
        ASSERT_EQ(chartengine::RegisterChartEngine(os::Registry::machine()), com::S_OK);
        for (char c = 'C'; c <= 'H'; ++c) fs::create_directories(media.path() / std::string(1, c));
        // The map gives two CD drives, D and F, so that "the last CD" can be told from the first,
        // and one drive each of the other kinds.
        drives.set('C', media.path() / "C", kDriveFixed);
        drives.set('D', media.path() / "D", kDriveCdRom);
        drives.set('E', media.path() / "E", kDriveRemovable);
        drives.set('F', media.path() / "F", kDriveCdRom);
        // G gets no path in the map, although a folder of that letter was created in the loop
        // above.
        drives.set('G', {}, kDriveNotPresent);
        drives.set('H', media.path() / "H", kDriveRemote);
        manager = std::make_unique<SetupManager>();
        // The tests follow installs and removals through User.ini, which cmapDb() reads back.
        manager->writeUserIniAfterChanges = true;
        // The page receives a function, not a fixed map. It returns a copy of the drives as they
        // stand at the call, so a test can change a drive and show the page again.
        page = std::make_unique<ChartDatabasePage>(manager.get(), [this] { return drives; });
    }
    // Puts a medium on a drive: at its root, or one folder down.
    void insert(char drive, const std::string& name, int edition, bool inFolder = false) {
        const fs::path root = media.path() / std::string(1, drive);
        // Clears the drive first, as changing a disc would; otherwise two media could lie side by
        // side after a second insert.
        fs::remove_all(root);
        fs::create_directories(root);
        // The temporary stream is closed at the end of the statement. The file gives the root some
        // content even when the medium itself lies in DATA.
        std::ofstream(root / "README.TXT") << "chart disc";
        makeMedium(inFolder ? root / "DATA" : root, name, edition);
    }
    int indexOf(char drive) const {
        // Items start with a blank, as in " D:  CD/DVD", so the drive letter is the character at
        // index 1.
        for (std::size_t i = 0; i < page->driveItems().size(); ++i)
            if (page->driveItems()[i][1] == drive) return static_cast<int>(i);
        return -1;
    }
    // Showing the page rebuilds the drive list that indexOf() searches, so it has to come before
    // the selection, which reads the medium. The result is left in manager->current; its status is
    // -1 for nothing found, 1 for a database not yet installed and 3 for a newer edition, and 0
    // after a reset.
    void read(char drive) {
        page->TabDBDBShow();
        page->DriveSelectChange(indexOf(drive));
    }
    // Joins the section into one string, such as "TestENC=5;DEFAULT=TestENC(5);", so one
    // comparison covers entries, order and default. The file is opened anew at each call to see
    // the latest state, and an empty section gives "".
    std::string cmapDb() const {
        os::IniFile ini(home.path() / "User.ini");
        std::string out;
        for (const auto& line : ini.readSectionValues("Cmap DB")) out += line + ";";
        return out;
    }
};

// The status goes through three stages: no manager, a manager without databases, and one database
// installed. The first is asked of the class itself, since it must work without a page.
TEST_F(ChartPageTest, MainPageStatus) {
    EXPECT_EQ(ChartDatabasePage::GetInstallationStatus(nullptr).first,
              "C-Map system files are not installed. Run Orveld installation again to install C-Map system files.");
    EXPECT_FALSE(ChartDatabasePage::GetInstallationStatus(nullptr).second);
    auto v = page->TabDBMainShow();
    EXPECT_EQ(v.status, "At least one chart database must be installed to harddisk before Orveld can be used.");
    EXPECT_TRUE(v.copyVisible);
    EXPECT_FALSE(v.installedMark);
    insert('D', "TestENC", 5);
    read('D');
    page->btnDBExecuteClick(DbOperation::Install, wait);
    v = page->TabDBMainShow();
    EXPECT_EQ(v.status, "The chart database installation is complete. The system is ready for use.");
    EXPECT_TRUE(v.installedMark);
}

TEST_F(ChartPageTest, DriveListPreselectsTheLastCdAndReadsIt) {
    insert('F', "TestENC", 5);
    page->TabDBDBShow();
    EXPECT_EQ(page->driveItems(), (std::vector<std::string>{" C:  harddisk", " D:  CD/DVD", " E:  USB - stick", " F:  CD/DVD",
                                                           " G:  not present", " H:  network"}));
    // Counting from C: as 0, F: is 3; D: is a CD drive too but comes earlier.
    EXPECT_EQ(page->driveIndex(), 3);
    EXPECT_EQ(manager->current.status, 1) << "the selected drive is read at once";
    // The page was only shown and no drive was chosen by hand, so these texts come from the
    // automatic selection.
    auto v = page->ShowDatabaseOptions();
    EXPECT_EQ(v.title, "Read Chart Database CD");
    EXPECT_EQ(v.subtitle, "Select the CD-ROM drive.");
    EXPECT_EQ(v.foundHeader, "Found: TestENC(5)");
    EXPECT_EQ(v.foundText, "This Database has not been installed yet.");
    EXPECT_EQ(operationsOf(v), Ops{DbOperation::Install});
    EXPECT_EQ(v.operations[0].second, "Copy this Database to the harddrive.");
    EXPECT_TRUE(v.readValidMark);
    // Opening the list rebuilds it with no drive selected.
    page->DriveSelectDropDown();
    EXPECT_EQ(page->driveIndex(), -1);
    // Without a CD drive, C: is selected.
    drives.set('D', media.path() / "D", kDriveRemovable);
    drives.set('F', media.path() / "F", kDriveRemovable);
    page->TabDBDBShow();
    EXPECT_EQ(page->driveIndex(), 0);
}

// The search goes from the root into its folders, and the media path must then name the folder
// that holds the database, not the drive. An empty drive and a drive that is not present end in
// the same status, -1.
TEST_F(ChartPageTest, AMediumOneFolderDownIsFoundAndAnEmptyDriveSaysSo) {
    insert('E', "World", 2, true);
    read('E');
    EXPECT_EQ(manager->current.status, 1);
    EXPECT_EQ(manager->mediaPath, (media.path() / "E" / "DATA").string());
    read('C');
    EXPECT_EQ(manager->current.status, -1);
    auto v = page->ShowDatabaseOptions();
    EXPECT_EQ(v.foundHeader, "No Chart Database Found");
    EXPECT_EQ(v.foundText, "The specified drive does not contain any Databases.");
    EXPECT_TRUE(v.readErrorMark);
    EXPECT_FALSE(v.selectInstalledVisible) << "nothing installed to select";
    read('G');
    EXPECT_EQ(manager->current.status, -1) << "a drive that is not present";
}

// Follows one set of databases through its whole life. The steps build on each other: each medium
// is judged against what the earlier steps installed, so none can be moved or removed alone.
TEST_F(ChartPageTest, InstallUpdateDefaultAndRemoveThroughStart) {
    std::vector<int> progress;
    // The callback is set and the events are connected before the install, so that its progress is
    // recorded up to the final 100.
    manager->onProgress = [&](int p) { progress.push_back(p); };
    manager->ConnectEvents();
    insert('D', "TestENC", 5);
    read('D');
    page->btnDBExecuteClick(DbOperation::Install, wait);
    EXPECT_EQ(wait.headers, std::vector<std::string>{"Installing TestENC(5)"});
    EXPECT_EQ(wait.texts[0], "The chart Database is being copied to harddisk and registered. This operation may take a few minutes, please wait.");
    EXPECT_EQ(wait.hides, 1);
    EXPECT_EQ(messages.boxes.back().text, "The chart database has been successfully installed.");
    EXPECT_EQ(messages.boxes.back().caption, "Completed");
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(cmapDb(), "TestENC=5;DEFAULT=TestENC(5);") << "the first database becomes the default";
    EXPECT_EQ(page->InstalledItems(), std::vector<std::string>{"TestENC (5,Default)"});
    EXPECT_EQ(manager->current.status, 0) << "reset after Start";
    EXPECT_EQ(page->driveIndex(), 1);

    // The same medium again: installed, the default: only "Remove".
    read('D');
    auto v = page->ShowDatabaseOptions();
    EXPECT_EQ(v.foundText, "This Database has already been installed.");
    // "Set as Default" is absent because this database is already the default, and "Update"
    // because the edition is the same.
    EXPECT_EQ(operationsOf(v), Ops{DbOperation::Remove});
    EXPECT_EQ(v.preselected, DbOperation::Remove);

    // An older edition.
    insert('E', "TestENC", 4);
    read('E');
    v = page->ShowDatabaseOptions();
    EXPECT_EQ(v.foundText, "This Database is an older edition of an installed DB.");
    EXPECT_EQ(operationsOf(v), Ops{DbOperation::Remove});

    // A newer edition of the default: "Update" preselected; No to the question changes nothing.
    insert('F', "TestENC", 6);
    read('F');
    v = page->ShowDatabaseOptions();
    EXPECT_EQ(v.foundText, "This Database is a newer edition of an installed DB.");
    EXPECT_EQ(operationsOf(v), (Ops{DbOperation::Update, DbOperation::Remove}));
    EXPECT_EQ(v.preselected, DbOperation::Update);
    // The queued No is used up by this one question; the same click further down finds no queued
    // answer and carries the update out.
    messages.answers.push_back(os::MessageResult::No);
    page->btnDBExecuteClick(DbOperation::Update, wait);
    EXPECT_EQ(messages.boxes.back().caption, "WARNING");
    EXPECT_EQ(messages.boxes.back().text, "Updating the chart database will invalidate all purchased chart licenses. \n"
                                          "Subscription licenses will remain valid after the update. Proceed?");
    EXPECT_EQ(manager->current.status, 3) << "the page is left as it was";
    // The installed edition must still be 5 after the refusal, though the medium in the drive is
    // 6.
    EXPECT_EQ(manager->installed[0].edition, 5);
    page->btnDBExecuteClick(DbOperation::Update, wait);
    EXPECT_EQ(wait.headers.back(), "Updating TestENC to 6");
    EXPECT_EQ(messages.boxes.back().text, "The chart database has been successfully updated.");
    // The default entry carries the edition as well, so an update has to rewrite both lines.
    EXPECT_EQ(cmapDb(), "TestENC=6;DEFAULT=TestENC(6);");

    // A second database: not the default, so "Set as Default" is offered and preselected.
    insert('E', "World", 1);
    read('E');
    page->btnDBExecuteClick(DbOperation::Install, wait);
    // Edition 3 goes into the drive while 1 stays installed, so the medium is both newer and not
    // the default, and three operations are offered together.
    insert('E', "World", 3);
    read('E');
    v = page->ShowDatabaseOptions();
    EXPECT_EQ(operationsOf(v), (Ops{DbOperation::Update, DbOperation::Remove, DbOperation::SetDefault}));
    EXPECT_EQ(v.preselected, DbOperation::SetDefault);
    page->btnDBExecuteClick(DbOperation::SetDefault, wait);
    EXPECT_EQ(messages.boxes.back().text, "The chart database has been set as default.");
    // Setting the default leaves the installed edition alone: World stays at 1 although the medium
    // in the drive is 3.
    EXPECT_EQ(cmapDb(), "TestENC=6;World=1;DEFAULT=World(1);");
    {
        // A separate manager object asks the chart engine itself, so the check does not rest on
        // what the page or User.ini say.
        chartengine::DatabaseManager quarn3;
        std::int32_t cur = -1;
        std::string name;
        ASSERT_EQ(quarn3.GetCurrentIndex(cur), com::S_OK);
        ASSERT_EQ(quarn3.GetName(cur, name), com::S_OK);
        EXPECT_EQ(name, "World");
    }

    // Removing both; No first, then Yes.
    read('D');
    // Drive D still holds TestENC edition 5 while 6 is installed. Removal is meant for the
    // installed database of that name, so the older medium serves as well.
    messages.answers.push_back(os::MessageResult::No);
    page->btnDBExecuteClick(DbOperation::Remove, wait);
    EXPECT_EQ(messages.boxes.back().text, "The chart database and all attached chart licenses will be erased from the harddisk! Proceed?");
    EXPECT_EQ(manager->installed.size(), 2U);
    page->btnDBExecuteClick(DbOperation::Remove, wait);
    EXPECT_EQ(messages.boxes.back().text, "The chart database has been successfully removed.");
    // The remaining database is picked from the installed list instead of from a medium. With
    // TestENC gone, World is the single entry and still the default.
    page->btnDBOverrideClick();
    page->ListInstalledDBsClick("World (1,Default)");
    EXPECT_EQ(manager->current.name, "World");
    page->btnDBExecuteClick(DbOperation::Remove, wait);
    EXPECT_TRUE(manager->installed.empty());
    EXPECT_FALSE(page->InstalledListVisible());
    EXPECT_EQ(page->InstalledLabel(), "No chart databases installed.");
    EXPECT_EQ(cmapDb(), "");
}

// World is installed first and so becomes the default; TestENC comes second and does not. That
// gives one protected and one ordinary database to compare in selection mode.
TEST_F(ChartPageTest, SelectionModeProtectsTheDefaultBaseDatabases) {
    insert('D', "World", 1);
    read('D');
    page->btnDBExecuteClick(DbOperation::Install, wait);
    insert('D', "TestENC", 2);
    read('D');
    page->btnDBExecuteClick(DbOperation::Install, wait);

    page->btnDBOverrideClick();
    EXPECT_TRUE(page->selectionMode());
    auto v = page->ShowDatabaseOptions();
    EXPECT_EQ(v.title, "Select a Database");
    EXPECT_EQ(v.subtitle, "Select an installed chart database.");
    EXPECT_FALSE(v.driveBoxVisible);
    EXPECT_TRUE(v.operations.empty());
    // TestENC is listed first although World was installed before it, so the list does not follow
    // the order of installation.
    EXPECT_EQ(page->InstalledItems(), (std::vector<std::string>{"TestENC (2)", "World (1,Default)"}));

    // The item is passed as its display text, and the name is what stands before the "(".
    page->ListInstalledDBsClick("World (1,Default)");
    v = page->ShowDatabaseOptions();
    EXPECT_EQ(v.foundHeader, "Selected: World(1)");
    EXPECT_TRUE(v.operations.empty()) << "the default World is protected";
    EXPECT_TRUE(v.defaultLabelTall);
    EXPECT_EQ(v.defaultLabel, "This database is protected. In order to remove this database, you must insert the chart CD.");

    page->ListInstalledDBsClick("TestENC (2)");
    v = page->ShowDatabaseOptions();
    // An installed database other than World may be removed without its medium; compare the empty
    // list for the default World above.
    EXPECT_EQ(operationsOf(v), (Ops{DbOperation::Remove, DbOperation::SetDefault}));
    EXPECT_EQ(v.preselected, DbOperation::SetDefault);
    page->btnDBExecuteClick(DbOperation::SetDefault, wait);
    EXPECT_TRUE(page->selectionMode()) << "selection mode lasts across Start";

    // The item text has lost ",Default" because the previous Start moved the default to TestENC.
    page->ListInstalledDBsClick("World (1)");
    v = page->ShowDatabaseOptions();
    EXPECT_EQ(operationsOf(v), Ops{DbOperation::SetDefault}) << "a World that is not the default: only Set as Default";

    // In CD mode the same World medium offers removal.
    read('D');
    // Showing the page and choosing a drive ends selection mode, which Start alone did not.
    EXPECT_FALSE(page->selectionMode());
    insert('D', "World", 1);
    read('D');
    v = page->ShowDatabaseOptions();
    // With the medium in the drive, World may be removed, as the protection text promises;
    // selected from the list it offered "Set as Default" alone.
    EXPECT_EQ(operationsOf(v), (Ops{DbOperation::Remove, DbOperation::SetDefault}));
    // A drive with nothing on it offers "Select an installed DB" now that there is something to select.
    read('C');
    EXPECT_TRUE(page->ShowDatabaseOptions().selectInstalledVisible);
    // Items whose "(" stands first, or with no name, select nothing.
    page->btnDBOverrideClick();
    page->ListInstalledDBsClick("(2)");
    EXPECT_EQ(manager->current.status, 0);
    // Blanks before the "(" leave no name once trimmed, so the result is the same as for no text
    // at all.
    page->ListInstalledDBsClick("   (2)");
    EXPECT_EQ(manager->current.status, 0);
}

// The failure is forced by reporting no free space at all. Besides the message, the test checks
// that a failed install leaves neither a database entry nor a User.ini behind.
TEST_F(ChartPageTest, FailedInstallShowsItsMessageAndChangesNothing) {
    insert('D', "TestENC", 5);
    read('D');
    chartengine::DatabaseAdmin::setFreeSpaceProbeForTesting([](const fs::path&) { return std::uint64_t{0}; });
    page->btnDBExecuteClick(DbOperation::Install, wait);
    // The probe is set on the class, not on an object, so it is put back at once or it would also
    // fail installs in later tests.
    chartengine::DatabaseAdmin::setFreeSpaceProbeForTesting(nullptr);
    EXPECT_EQ(messages.boxes.back().caption, "Error Encountered");
    EXPECT_EQ(messages.boxes.back().text, "There is not enough free disk space on the harddisk to install this chart Database.");
    // The wait window must be closed on the failing path too.
    EXPECT_EQ(wait.hides, 1);
    EXPECT_TRUE(manager->installed.empty());
    EXPECT_FALSE(home.exists("User.ini"));
}

// The text depends on the operation and the code together: 5 has a message for Install but none
// for SetDefault. Pairs without a message give an empty string.
TEST(ChartPageTexts, ResultMessages) {
    EXPECT_EQ(DatabaseResultText(DbOperation::Install, 5),
              "An error in the chart database on cd-rom prevented the database from being installed (DB file missing or corrupted).");
    EXPECT_EQ(DatabaseResultText(DbOperation::Update, 3),
              "The directory name the chart database was to be updated from is invalid (Path error).");
    EXPECT_EQ(DatabaseResultText(DbOperation::SetDefault, 7), "An unknown Windows error occurred during the operation (Windows error).");
    EXPECT_EQ(DatabaseResultText(DbOperation::Remove, 6),
              "A windows file system error occurred during the chart database removal process (Filesystem error).");
    EXPECT_EQ(DatabaseResultText(DbOperation::Remove, 2), "");
    EXPECT_EQ(DatabaseResultText(DbOperation::SetDefault, 5), "");
    EXPECT_EQ(DatabaseResultText(DbOperation::Install, 8), "");
}

}  // namespace
}  // namespace orveld::setup
