// The settings backup on a marked "drive" (a temporary folder) and its restore: which drive, the package's
// name and contents, what a restore takes and keeps, and a hostile package that must change nothing
// outside the list.
#include "setup/BackupRestore.h"

#include "SetupTestSupport.h"
#include "platform/zip/ZipReader.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <filesystem>
#include <fstream>

namespace orveld::setup {
namespace {

namespace fs = std::filesystem;
using testsupport::MessageRecorder;

void rawZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zf = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

std::vector<std::string> entryNames(const fs::path& package) {
    zip::ZipReader zip;
    EXPECT_EQ(zip.open(package.string()), zip::ZipResult::kOk);
    std::vector<std::string> names;
    for (const auto& e : zip.entries()) names.push_back(e.name);
    return names;
}

class BackupTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder drives;   // C: .. H: below it; the program folder is the next one
    orveld::testing::TempProgramFolder home;
    MessageRecorder messages;
    DriveMap map;
    void SetUp() override {
        for (char c = 'C'; c <= 'H'; ++c) {
            fs::create_directories(drives.path() / std::string(1, c));
            map.set(c, drives.path() / std::string(1, c), c == 'C' ? kDriveFixed : kDriveRemovable);
        }
    }
    fs::path drive(char c) const { return drives.path() / std::string(1, c); }
    void installation() const {
        home.writeFile("dta4.res", "record of this ship");
        home.writeFile("Dta42.res", "second record");
        home.writeFile("Mirrow.ini", "[Setup]\r\nunit_3=1\r\n");
        home.writeFile("User.ini", "[Cmap DB]\r\nTestENC=1\r\n");
        home.writeFile("ChartSettings.INI", "[Set1]\r\n");
        home.writeFile("Tidvok1.exe", "helper");
        home.writeFile("quarn3", "the chart program");
        home.writeFile("Color/s52-day.pal", "day");
        home.writeFile("Color/s52-dusk.pal", "dusk");
        home.writeFile("Color/s52-night.pal", "night");
        home.writeFile("Color/Monitor.cfg", "[Monitor]\r\nType=JH19T14MMD-calib\r\n");
        home.writeFile("Color/HattelandDisplayType.txt", "JH19T14MMD\r\n");
    }
};

TEST_F(BackupTest, TheFirstMarkedDriveTakesThePackage) {
    installation();
    std::ofstream(drive('D') / "pradu.xxx").put('x');
    std::ofstream(drive('E') / "PRADU.XXX").put('x');
    BackupRestore backup(home.path(), map, "1234567");
    ASSERT_TRUE(backup.MarkedDrive().has_value());
    EXPECT_EQ(backup.MarkedDrive()->letter, 'D');
    fs::path written;
    EXPECT_EQ(backup.Backup(&written), BackupRestore::BackupResult::Written);
    EXPECT_EQ(written, drive('D') / "T-setup-1234567.tsz");
    EXPECT_FALSE(fs::exists(drive('E') / "T-setup-1234567.tsz"));
    EXPECT_EQ(entryNames(written), (std::vector<std::string>{"dta4.res", "Dta42.res", "ChartSettings.INI", "Mirrow.ini", "User.ini",
                                                             "Tidvok1.exe", "s52-day.pal", "s52-dusk.pal", "s52-night.pal",
                                                             "Monitor.cfg", "HattelandDisplayType.txt"}));
    EXPECT_EQ(backup.OpenDialogFolder(), drive('D'));
    EXPECT_EQ(backup.OpenDialogTitle(), "Restore to 1234567: Locate setup-file to restore from, and click OPEN.");
}

TEST_F(BackupTest, NoMarkerOrAReadOnlyFirstMarkerWritesNothing) {
    installation();
    BackupRestore backup(home.path(), map, "1");
    EXPECT_EQ(backup.Backup(), BackupRestore::BackupResult::NoMarkedDrive);
    std::ofstream(drive('C') / "pradu.xxx").put('x');
    fs::permissions(drive('C') / "pradu.xxx", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::ofstream(drive('D') / "pradu.xxx").put('x');
    EXPECT_EQ(backup.Backup(), BackupRestore::BackupResult::ReadOnlyMarker);
    EXPECT_FALSE(fs::exists(drive('C') / "T-setup-1.tsz"));
    EXPECT_FALSE(fs::exists(drive('D') / "T-setup-1.tsz"));
    EXPECT_TRUE(messages.boxes.empty()) << "the backup on close shows nothing";
    // H: is not a backup drive.
    fs::remove(drive('C') / "pradu.xxx");
    fs::remove(drive('D') / "pradu.xxx");
    std::ofstream(drive('H') / "pradu.xxx").put('x');
    EXPECT_EQ(backup.Backup(), BackupRestore::BackupResult::NoMarkedDrive);
}

TEST_F(BackupTest, RestoreKeepsThisInstallationsRecordAndDisplayType) {
    installation();
    std::ofstream(drive('D') / "pradu.xxx").put('x');
    BackupRestore backup(home.path(), map, "7");
    fs::path package;
    ASSERT_EQ(backup.Backup(&package), BackupRestore::BackupResult::Written);

    // Another installation (another ship's record and display) restores the stick's package.
    orveld::testing::TempProgramFolder other;
    other.writeFile("dta4.res", "record of the other ship");
    other.writeFile("Mirrow.ini", "[Setup]\r\nunit_3=0\r\n");
    other.writeFile("Color/HattelandDisplayType.txt", "JH23T14MMD\r\n");
    other.writeFile("Color/s52-day.pal", "old day");
    other.writeFile("Temp/unrelated.tmp", "a file of the chart program");
    BackupRestore restore(other.path(), map, "7");
    BackupRestore::RestoreReport report;
    ASSERT_EQ(restore.Restore(package, &report), BackupRestore::RestoreResult::Restored);
    EXPECT_EQ(other.readFile("dta4.res"), "record of the other ship");
    EXPECT_EQ(other.readFile("Color/HattelandDisplayType.txt"), "JH23T14MMD\r\n");
    EXPECT_EQ(other.readFile("Mirrow.ini"), "[Setup]\r\nunit_3=1\r\n");
    EXPECT_EQ(other.readFile("Dta42.res"), "second record");
    EXPECT_EQ(other.readFile("Tidvok1.exe"), "helper");
    EXPECT_EQ(other.readFile("Color/s52-day.pal"), "day");
    EXPECT_EQ(other.readFile("Color/Monitor.cfg"), "[Monitor]\r\nType=JH19T14MMD-calib\r\n");
    EXPECT_FALSE(other.exists("s52-day.pal"));
    EXPECT_TRUE(report.colourFilesMoved);
    EXPECT_EQ(other.readFile("Temp/unrelated.tmp"), "a file of the chart program");
    int tempEntries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(other.path() / "Temp")) ++tempEntries;
    EXPECT_EQ(tempEntries, 1) << "the restore's own folder is gone";
    EXPECT_NE(std::find(report.skipped.begin(), report.skipped.end(), "dta4.res"), report.skipped.end());
}

TEST_F(BackupTest, IncompleteColourSetGoesToTheProgramFolder) {
    rawZip(home.path() / "p.tsz", {{"s52-day.pal", "day"}, {"Monitor.cfg", "m"}});
    BackupRestore restore(home.path(), map, "7");
    ASSERT_EQ(restore.Restore(home.path() / "p.tsz"), BackupRestore::RestoreResult::Restored);
    EXPECT_EQ(home.readFile("s52-day.pal"), "day");
    EXPECT_EQ(home.readFile("Monitor.cfg"), "m");
    EXPECT_FALSE(home.exists("Color/Monitor.cfg"));
}

TEST_F(BackupTest, HostilePackageChangesNothingOutsideTheList) {
    home.writeFile("quarn3", "the chart program");
    home.writeFile("dta4.res", "record");
    home.writeFile("Color/HattelandDisplayType.txt", "type");
    rawZip(home.path() / "hostile.tsz", {{"../x", "up"},
                                         {"/tmp/orveld-restore-x", "absolute"},
                                         {"quarn3", "replaced program"},
                                         {"Color\\Monitor.cfg", "backslash"},
                                         {"sub/a.ini", "folder"},
                                         {"DTA4.RES", "other record"},
                                         {"hattelanddisplaytype.TXT", "other type"},
                                         {"..", "dots"},
                                         {"Mirrow.ini", "[Setup]\r\nunit_3=1\r\n"}});
    BackupRestore restore(home.path(), map, "7");
    BackupRestore::RestoreReport report;
    ASSERT_EQ(restore.Restore(home.path() / "hostile.tsz", &report), BackupRestore::RestoreResult::Restored);
    EXPECT_EQ(report.restored, std::vector<std::string>{"Mirrow.ini"});
    EXPECT_EQ(home.readFile("quarn3"), "the chart program");
    EXPECT_EQ(home.readFile("dta4.res"), "record");
    EXPECT_EQ(home.readFile("Color/HattelandDisplayType.txt"), "type");
    EXPECT_FALSE(fs::exists(home.path().parent_path() / "x"));
    EXPECT_FALSE(fs::exists("/tmp/orveld-restore-x"));
    EXPECT_FALSE(home.exists("Temp/x"));
    EXPECT_FALSE(home.exists("a.ini"));
    EXPECT_FALSE(home.exists("Monitor.cfg"));
}

TEST_F(BackupTest, OnlyTszPackagesThatExist) {
    BackupRestore restore(home.path(), map, "7");
    rawZip(home.path() / "p.TSZ", {{"Mirrow.ini", "x"}});
    EXPECT_EQ(restore.Restore(home.path() / "p.TSZ"), BackupRestore::RestoreResult::WrongType);
    ASSERT_EQ(messages.boxes.size(), 1U);
    EXPECT_EQ(messages.boxes[0].text, "File must have .tsz extention");
    EXPECT_EQ(messages.boxes[0].caption, "Wrong file type!");
    EXPECT_FALSE(home.exists("Mirrow.ini"));
    EXPECT_EQ(restore.Restore(home.path() / "missing.tsz"), BackupRestore::RestoreResult::NoSuchFile);
    EXPECT_EQ(messages.boxes.size(), 1U) << "a name that does not exist does nothing";
}

// Found in use: a .tsz that was no zip changed nothing and said nothing, and the page went on as after
// a success; a good package replaced the settings without a question.
TEST_F(BackupTest, RestoreTellsAFailureAndAsksBeforeItReplaces) {
    home.writeFile("Mirrow.ini", "[Setup]\r\nunit_3=0\r\n");
    BackupRestore restore(home.path(), map, "7");
    home.writeFile("broken.tsz", "not a zip");
    rawZip(home.path() / "alien.tsz", {{"quarn3", "a program"}, {"dta4.res", "another ship"}});
    for (const char* name : {"broken.tsz", "alien.tsz"}) {
        messages.boxes.clear();
        EXPECT_EQ(restore.Restore(home.path() / name), BackupRestore::RestoreResult::ReadFailed) << name;
        ASSERT_EQ(messages.boxes.size(), 1U) << name;
        EXPECT_EQ(messages.boxes[0].caption, "Restore failed !");
        EXPECT_NE(messages.boxes[0].text.find((home.path() / name).string()), std::string::npos) << messages.boxes[0].text;
        EXPECT_EQ(home.readFile("Mirrow.ini"), "[Setup]\r\nunit_3=0\r\n");
    }
    rawZip(home.path() / "good.tsz", {{"Mirrow.ini", "[Setup]\r\nunit_3=1\r\n"}});
    messages.boxes.clear();
    messages.answers = {os::MessageResult::No};
    EXPECT_EQ(restore.Restore(home.path() / "good.tsz"), BackupRestore::RestoreResult::Declined);
    ASSERT_EQ(messages.boxes.size(), 1U);
    EXPECT_EQ(messages.boxes[0].buttons, os::MessageButtons::YesNo);
    EXPECT_EQ(home.readFile("Mirrow.ini"), "[Setup]\r\nunit_3=0\r\n") << "declined: nothing replaced";
    messages.answers = {os::MessageResult::Yes};
    EXPECT_EQ(restore.Restore(home.path() / "good.tsz"), BackupRestore::RestoreResult::Restored);
    EXPECT_EQ(home.readFile("Mirrow.ini"), "[Setup]\r\nunit_3=1\r\n");
}

TEST(BackupNames, TheNamesABackupWrites) {
    for (const char* yes : {"Dta42.res", "NMEA24.RES", "conf.res", "Mirrow.ini", "user.INI", "Tidvok1.exe", "praduconn.exe",
                            "PraduConning.exe", "S52-DAY.pal", "s52-dusk.pal", "s52-night.pal", "monitor.cfg"})
        EXPECT_TRUE(IsRestorableName(yes)) << yes;
    for (const char* no : {"dta4.res", "Dta4.res", "HattelandDisplayType.txt", ".ini", "quarn3", "Setup", "a/b.ini", "..\\b.ini",
                           "auto_monitor.cfg", "s52-day.pal.exe", "x.ini/"})
        EXPECT_FALSE(IsRestorableName(no)) << no;
    EXPECT_TRUE(MaskMatches("*.*", "noextension"));
    EXPECT_TRUE(MaskMatches("s52-*.pal", "S52-Night.PAL"));
    EXPECT_FALSE(MaskMatches("s52-*.pal", "s52-day.pal.bak"));
    EXPECT_TRUE(MaskMatches("Monitor.cf?", "monitor.cfg"));
}

TEST(BackupNames, CopyAndDeleteFilesMovesOrDeletes) {
    orveld::testing::TempProgramFolder home;
    home.writeFile("from/a.pal", "a");
    home.writeFile("from/b.txt", "b");
    home.writeFile("to/A.PAL", "old");
    EXPECT_EQ(CopyAndDeleteFiles(home.path() / "from", "*.pal", (home.path() / "to").string()), 1);
    EXPECT_EQ(home.readFile("to/A.PAL"), "a") << "the older file of that name in any case is replaced";
    EXPECT_FALSE(home.exists("from/a.pal"));
    EXPECT_EQ(CopyAndDeleteFiles(home.path() / "from", "*.*", "0"), 1);
    EXPECT_FALSE(home.exists("from/b.txt"));
    EXPECT_FALSE(home.exists("to/b.txt"));
}

}  // namespace
}  // namespace orveld::setup
