// The settings backup on a marked "drive" (a temporary folder) and its restore: which drive, the package's
// name and contents, what a restore takes and keeps, and a hostile package that must change nothing
// outside the list.
#include "setup/BackupRestore.h"

#include "SetupTestSupport.h"
#include "platform/os/Paths.h"
#include "platform/zip/ZipReader.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace orveld::setup {
namespace {

namespace fs = std::filesystem;
using testsupport::MessageRecorder;

// method: Z_DEFLATED, or 0 to store the bytes as they are.
void rawZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries, int method = Z_DEFLATED) {
    // Builds a package straight through minizip, so a test can use entry names and contents that a
    // backup would not write. A failed ASSERT leaves only this helper; the calling test runs on.
    zipFile zf = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        // The name goes in exactly as given, including "..", slashes and backslashes. Method 0 is
        // paired with level 0, so the bytes appear unchanged in the file.
        ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                      method == 0 ? 0 : Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    // Closing writes the zip's central directory, without which a reader cannot find the entries.
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

std::vector<std::string> entryNames(const fs::path& package) {
    // Returns the names in the order the reader lists them, so a test can compare contents and
    // order at once. EXPECT is used because ASSERT cannot be used in a function that returns a
    // value.
    zip::ZipReader zip;
    EXPECT_EQ(zip.open(package.string()), zip::ZipResult::kOk);
    std::vector<std::string> names;
    for (const auto& e : zip.entries()) names.push_back(e.name);
    return names;
}

// An S-52 colour table file of one mode, as the calibration installs it (the first and the last token).
std::string colourTable(const std::string& mode, int level = 10) {
    // The level fills the last three fields of the first token and the last field of the second.
    // Two tables of the same mode can so be told apart: level 77 marks an installed table, the
    // default 10 one from a package.
    const std::string l = std::to_string(level);
    return "\r\n\r\n\r\nTable: " + mode + "\r\n\r\nNODTA;na;0.2800;0.3100;40.;" + l + ";" + l + ";" + l +
           "\r\nBKAJ2;na;0.2800;0.3100;0.1;62;0;" + l + "\r\n";
}

// 3000 bytes of noise, always the same.
std::string noise() {
    // The standard fixes the output of mt19937 for a given seed, so the bytes are the same on
    // every platform and a failure can be repeated.
    std::mt19937 random(20261218);
    std::string bytes(3000, '\0');
    for (auto& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Gives each test two separate temporary folders, one holding the drives and one acting as the
// installation, and records the message boxes shown. A test may script the answers to questions;
// those that script none still expect the restore to go through.
class BackupTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder drives;   // C: .. H: below it; the program folder is the next one
    orveld::testing::TempProgramFolder home;
    MessageRecorder messages;
    DriveMap map;
    void SetUp() override {
        for (char c = 'C'; c <= 'H'; ++c) {
            fs::create_directories(drives.path() / std::string(1, c));
            // C: is a fixed drive and D: to H: are removable. H: is mapped as well, so that a test
            // can show that it is passed over although it exists.
            map.set(c, drives.path() / std::string(1, c), c == 'C' ? kDriveFixed : kDriveRemovable);
        }
    }
    fs::path drive(char c) const { return drives.path() / std::string(1, c); }
    // Writes a full installation: records, settings, a helper program, the three colour tables and
    // the two display files. quarn3 is there as a file that a backup must leave out.
    void installation() const {
        home.writeFile("dta4.res", "record of this ship");
        home.writeFile("Dta42.res", "second record");
        home.writeFile("Mirrow.ini", "[Setup]\r\nunit_3=1\r\n");
        home.writeFile("User.ini", "[Cmap DB]\r\nTestENC=1\r\n");
        home.writeFile("ChartSettings.INI", "[Set1]\r\n");
        home.writeFile("Tidvok1.exe", "helper");
        home.writeFile("quarn3", "the chart program");
        home.writeFile("Color/s52-day.pal", colourTable("DAY"));
        home.writeFile("Color/s52-dusk.pal", colourTable("DUSK"));
        home.writeFile("Color/s52-night.pal", colourTable("NIGHT"));
        home.writeFile("Color/Monitor.cfg", "[Monitor]\r\nType=JH19T14MMD-calib\r\n");
        home.writeFile("Color/HattelandDisplayType.txt", "JH19T14MMD\r\n");
    }
};

TEST_F(BackupTest, TheFirstMarkedDriveTakesThePackage) {
    installation();
    // D: and E: both carry a marker and C: has none, so D: must win as the first marked letter.
    std::ofstream(drive('D') / "pradu.xxx").put('x');
    std::ofstream(drive('E') / "PRADU.XXX").put('x');
    BackupRestore backup(home.path(), map, "1234567");
    ASSERT_TRUE(backup.MarkedDrive().has_value());
    EXPECT_EQ(backup.MarkedDrive()->letter, 'D');
    fs::path written;
    EXPECT_EQ(backup.Backup(&written), BackupRestore::BackupResult::Written);
    // The number given to the constructor becomes part of the file name: 1234567 gives
    // T-setup-1234567.tsz.
    EXPECT_EQ(written, drive('D') / "T-setup-1234567.tsz");
    EXPECT_FALSE(fs::exists(drive('E') / "T-setup-1234567.tsz"));
    // The comparison covers the order too: records, settings, helper, colour files. The files from
    // Color are stored without their folder, and quarn3 is absent. dta4.res is packed here,
    // although a restore does not take it.
    EXPECT_EQ(entryNames(written), (std::vector<std::string>{"dta4.res", "Dta42.res", "ChartSettings.INI", "Mirrow.ini", "User.ini",
                                                             "Tidvok1.exe", "s52-day.pal", "s52-dusk.pal", "s52-night.pal",
                                                             "Monitor.cfg", "HattelandDisplayType.txt"}));
    // The dialog for a restore starts on the drive that received the backup.
    EXPECT_EQ(backup.OpenDialogFolder(), drive('D'));
    EXPECT_EQ(backup.OpenDialogTitle(), "Restore to 1234567: Locate setup-file to restore from, and click OPEN.");
}

TEST_F(BackupTest, NoMarkerOrAReadOnlyFirstMarkerWritesNothing) {
    installation();
    BackupRestore backup(home.path(), map, "1");
    // No drive has a marker yet, although the installation has files to save.
    EXPECT_EQ(backup.Backup(), BackupRestore::BackupResult::NoMarkedDrive);
    std::ofstream(drive('C') / "pradu.xxx").put('x');
    // The marker on C: loses its write permission while D: gets a writable one. The search must
    // stop at C: and report it, not move on to D:.
    fs::permissions(drive('C') / "pradu.xxx", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::ofstream(drive('D') / "pradu.xxx").put('x');
    EXPECT_EQ(backup.Backup(), BackupRestore::BackupResult::ReadOnlyMarker);
    EXPECT_FALSE(fs::exists(drive('C') / "T-setup-1.tsz"));
    EXPECT_FALSE(fs::exists(drive('D') / "T-setup-1.tsz"));
    EXPECT_TRUE(messages.boxes.empty()) << "the backup on close shows nothing";
    // H: is not a backup drive.
    fs::remove(drive('C') / "pradu.xxx");
    // Both earlier markers have to go: the read-only one on C: would still end the search with
    // ReadOnlyMarker, and the one on D: would receive the package.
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
    // These files differ from the package on purpose, so that each later check shows whether the
    // old or the new content survived.
    other.writeFile("dta4.res", "record of the other ship");
    other.writeFile("Mirrow.ini", "[Setup]\r\nunit_3=0\r\n");
    other.writeFile("Color/HattelandDisplayType.txt", "JH23T14MMD\r\n");
    other.writeFile("Color/s52-day.pal", "old day");
    // A file in Temp that does not belong to the restore; cleaning up must not touch it.
    other.writeFile("Temp/unrelated.tmp", "a file of the chart program");
    BackupRestore restore(other.path(), map, "7");
    BackupRestore::RestoreReport report;
    ASSERT_EQ(restore.Restore(package, &report), BackupRestore::RestoreResult::Restored);
    // The ship's record and the display type keep this installation's content although the package
    // holds both.
    EXPECT_EQ(other.readFile("dta4.res"), "record of the other ship");
    EXPECT_EQ(other.readFile("Color/HattelandDisplayType.txt"), "JH23T14MMD\r\n");
    // An existing settings file is replaced, and files that were missing here, such as Dta42.res,
    // are added.
    EXPECT_EQ(other.readFile("Mirrow.ini"), "[Setup]\r\nunit_3=1\r\n");
    EXPECT_EQ(other.readFile("Dta42.res"), "second record");
    EXPECT_EQ(other.readFile("Tidvok1.exe"), "helper");
    // The package stores the colour files without a folder, yet the table must end up in Color,
    // with no copy left in the program folder.
    EXPECT_EQ(other.readFile("Color/s52-day.pal"), colourTable("DAY"));
    EXPECT_EQ(other.readFile("Color/Monitor.cfg"), "[Monitor]\r\nType=JH19T14MMD-calib\r\n");
    EXPECT_FALSE(other.exists("s52-day.pal"));
    EXPECT_TRUE(report.colourFilesMoved);
    EXPECT_EQ(other.readFile("Temp/unrelated.tmp"), "a file of the chart program");
    int tempEntries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(other.path() / "Temp")) ++tempEntries;
    // One entry means that only unrelated.tmp is left; a working folder left behind would make it
    // two.
    EXPECT_EQ(tempEntries, 1) << "the restore's own folder is gone";
    // What was held back is reported by name, so the caller can tell it from what was restored.
    EXPECT_NE(std::find(report.skipped.begin(), report.skipped.end(), "dta4.res"), report.skipped.end());
}

TEST_F(BackupTest, IncompleteColourSetGoesToTheProgramFolder) {
    // The dusk and night tables are missing, so this is not a full colour set. Its files are still
    // restored, but into the program folder and not into Color.
    rawZip(home.path() / "p.tsz", {{"s52-day.pal", colourTable("DAY")}, {"Monitor.cfg", "[Monitor]\r\nType=m\r\n"}});
    BackupRestore restore(home.path(), map, "7");
    ASSERT_EQ(restore.Restore(home.path() / "p.tsz"), BackupRestore::RestoreResult::Restored);
    EXPECT_EQ(home.readFile("s52-day.pal"), colourTable("DAY"));
    EXPECT_EQ(home.readFile("Monitor.cfg"), "[Monitor]\r\nType=m\r\n");
    EXPECT_FALSE(home.exists("Color/Monitor.cfg"));
}

TEST_F(BackupTest, HostilePackageChangesNothingOutsideTheList) {
    home.writeFile("quarn3", "the chart program");
    home.writeFile("dta4.res", "record");
    home.writeFile("Color/HattelandDisplayType.txt", "type");
    // The entries cover a parent path, an absolute path, a program, a backslash path, a subfolder,
    // the two protected files in other letter case and a bare "..". The last entry is the one name
    // that may be restored.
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
    // Refused names are passed over and do not fail the restore, as long as something restorable
    // remains.
    ASSERT_EQ(restore.Restore(home.path() / "hostile.tsz", &report), BackupRestore::RestoreResult::Restored);
    // Comparing the whole list also catches an extra file that the checks below do not look for.
    EXPECT_EQ(report.restored, std::vector<std::string>{"Mirrow.ini"});
    EXPECT_EQ(home.readFile("quarn3"), "the chart program");
    EXPECT_EQ(home.readFile("dta4.res"), "record");
    EXPECT_EQ(home.readFile("Color/HattelandDisplayType.txt"), "type");
    // The places where the entries would land if a path were followed or its folder part cut off:
    // "../x" beside the program folder or in Temp, "sub/a.ini" as a.ini, "Color\Monitor.cfg" as
    // Monitor.cfg.
    EXPECT_FALSE(fs::exists(home.path().parent_path() / "x"));
    EXPECT_FALSE(fs::exists("/tmp/orveld-restore-x"));
    EXPECT_FALSE(home.exists("Temp/x"));
    EXPECT_FALSE(home.exists("a.ini"));
    EXPECT_FALSE(home.exists("Monitor.cfg"));
}

TEST_F(BackupTest, OnlyTszPackagesThatExist) {
    BackupRestore restore(home.path(), map, "7");
    // The package is a readable zip, so the upper-case ending is what gets it refused: the
    // extension has to be written .tsz in lower case.
    rawZip(home.path() / "p.TSZ", {{"Mirrow.ini", "x"}});
    EXPECT_EQ(restore.Restore(home.path() / "p.TSZ"), BackupRestore::RestoreResult::WrongType);
    ASSERT_EQ(messages.boxes.size(), 1U);
    EXPECT_EQ(messages.boxes[0].text, "File must have .tsz extention");
    EXPECT_EQ(messages.boxes[0].caption, "Wrong file type!");
    EXPECT_FALSE(home.exists("Mirrow.ini"));
    // The count of boxes stays at 1 because a missing file is reported through the result alone.
    EXPECT_EQ(restore.Restore(home.path() / "missing.tsz"), BackupRestore::RestoreResult::NoSuchFile);
    EXPECT_EQ(messages.boxes.size(), 1U) << "a name that does not exist does nothing";
}

// Found in use: a .tsz that was no zip changed nothing and said nothing, and the page went on as after
// a success; a good package replaced the settings without a question.
TEST_F(BackupTest, RestoreTellsAFailureAndAsksBeforeItReplaces) {
    home.writeFile("Mirrow.ini", "[Setup]\r\nunit_3=0\r\n");
    BackupRestore restore(home.path(), map, "7");
    home.writeFile("broken.tsz", "not a zip");
    // A proper zip, but neither entry may be restored: one is a program and the other the ship's
    // own record. With nothing to take, it fails like the broken file.
    rawZip(home.path() / "alien.tsz", {{"quarn3", "a program"}, {"dta4.res", "another ship"}});
    for (const char* name : {"broken.tsz", "alien.tsz"}) {
        // The recorder keeps adding boxes, so it is emptied before each package to make the count
        // below exact.
        messages.boxes.clear();
        EXPECT_EQ(restore.Restore(home.path() / name), BackupRestore::RestoreResult::ReadFailed) << name;
        // The one box is the failure message, so no question was asked about a package that cannot
        // be used.
        ASSERT_EQ(messages.boxes.size(), 1U) << name;
        EXPECT_EQ(messages.boxes[0].caption, "Restore failed !");
        EXPECT_NE(messages.boxes[0].text.find((home.path() / name).string()), std::string::npos) << messages.boxes[0].text;
        EXPECT_EQ(home.readFile("Mirrow.ini"), "[Setup]\r\nunit_3=0\r\n");
    }
    rawZip(home.path() / "good.tsz", {{"Mirrow.ini", "[Setup]\r\nunit_3=1\r\n"}});
    messages.boxes.clear();
    // The question is answered with No first. The same package is then restored with Yes, which
    // shows that declining left it usable.
    messages.answers = {os::MessageResult::No};
    EXPECT_EQ(restore.Restore(home.path() / "good.tsz"), BackupRestore::RestoreResult::Declined);
    ASSERT_EQ(messages.boxes.size(), 1U);
    EXPECT_EQ(messages.boxes[0].buttons, os::MessageButtons::YesNo);
    EXPECT_EQ(home.readFile("Mirrow.ini"), "[Setup]\r\nunit_3=0\r\n") << "declined: nothing replaced";
    messages.answers = {os::MessageResult::Yes};
    EXPECT_EQ(restore.Restore(home.path() / "good.tsz"), BackupRestore::RestoreResult::Restored);
    EXPECT_EQ(home.readFile("Mirrow.ini"), "[Setup]\r\nunit_3=1\r\n");
}

// Found in use: a package whose Mirrow.ini was 3000 random bytes replaced the settings file after the
// question; Setup then wrote its own keys below the noise, and every key it does not know ([SelectedChartDBs],
// [MenuSetup], [Drives] ...) was gone, the stick backup with [Drives]. A package is checked whole before
// anything is replaced; one file that is not what its name says (or is damaged in the package) refuses it.
TEST_F(BackupTest, APackageWithAFileThatIsNotWhatItSaysChangesNothing) {
    // The settings hold sections beyond [Setup], so a replaced or partly rewritten file would show
    // up in the comparison at the end.
    const std::string mirrow = "[SelectedChartDBs]\r\nTestENC=1\r\n[MenuSetup]\r\nbutton_1=7\r\n[Drives]\r\nE=/media/stick\r\n";
    const std::string user = "[Cmap DB]\r\nTestENC=1\r\n";
    // make builds the package at the given path, and told is the text the failure box has to
    // contain. Every package also holds a good User.ini ahead of the bad file; if files were
    // replaced as they were read, that one would already have changed.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* told;
    } cases[] = {
        {"settings file of noise",
         [](const fs::path& p) { rawZip(p, {{"User.ini", "[Cmap DB]\r\nOther=1\r\n"}, {"Mirrow.ini", noise()}}); },
         "Mirrow.ini: not a settings file"},
        {"colour table of noise",
         [](const fs::path& p) {
             // The other colour files are well formed and the set is complete, so the noise in the
             // day table is the one reason for refusal.
             rawZip(p, {{"User.ini", "[Cmap DB]\r\nOther=1\r\n"}, {"s52-day.pal", noise()}, {"s52-dusk.pal", colourTable("DUSK")},
                        {"s52-night.pal", colourTable("NIGHT")}, {"Monitor.cfg", "[Monitor]\r\nType=x\r\n"}});
         },
         "s52-day.pal: not an S-52 colour table"},
        {"entry damaged in the package",
         [](const fs::path& p) {
             const std::string good = "[Setup]\r\nunit_3=1\r\n";
             // Stored without compression, so that the text can be found in the package by a plain
             // search and changed in place.
             rawZip(p, {{"User.ini", "[Cmap DB]\r\nOther=1\r\n"}, {"Mirrow.ini", good}}, 0);
             // One stored byte changed behind the zip's back: "unit_3=1" becomes "unit_3=7".
             std::string bytes;
             ASSERT_TRUE(os::readWholeFile(p, bytes));
             const auto at = bytes.find(good);
             ASSERT_NE(at, std::string::npos);
             // The first '1' in the text is at offset 16, right after "unit_3=". The length stays
             // the same and the result still reads as settings, so only the entry's CRC-32 shows
             // the change.
             bytes[at + good.find('1')] = '7';
             std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
         },
         "Mirrow.ini: damaged in the package"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, so that one failing case does not spoil the next.
        home.writeFile("Mirrow.ini", mirrow);
        home.writeFile("User.ini", user);
        // Level 77 differs from the default 10 of the packaged tables, so a replaced table would
        // be noticed.
        home.writeFile("Color/s52-day.pal", colourTable("DAY", 77));
        const fs::path package = home.path() / "stick.tsz";
        fs::remove(package);
        c.make(package);
        messages.boxes.clear();
        BackupRestore restore(home.path(), map, "7");
        EXPECT_EQ(restore.Restore(package), BackupRestore::RestoreResult::ReadFailed);
        // A single box also proves that the user was not asked to confirm a package that is then
        // refused.
        ASSERT_EQ(messages.boxes.size(), 1U) << "refused before the question";
        EXPECT_EQ(messages.boxes[0].caption, "Restore failed !");
        EXPECT_NE(messages.boxes[0].text.find(c.told), std::string::npos) << messages.boxes[0].text;
        EXPECT_NE(messages.boxes[0].text.find("The settings are unchanged."), std::string::npos) << messages.boxes[0].text;
        EXPECT_EQ(home.readFile("Mirrow.ini"), mirrow);
        EXPECT_EQ(home.readFile("User.ini"), user);
        EXPECT_EQ(home.readFile("Color/s52-day.pal"), colourTable("DAY", 77));
        EXPECT_FALSE(home.exists("s52-day.pal"));
        EXPECT_TRUE(fs::is_empty(home.path() / "Temp")) << "the restore's working folder is gone";
    }
}

// Kept at file level because the write hook is a plain function pointer and cannot carry a
// captured path.
fs::path g_refusedTarget;
// Returns false, which refuses the step, just for "write" on the chosen file; other steps and
// other files go ahead.
bool refuseTheTarget(const char* step, const fs::path& file) { return std::string_view(step) != "write" || file != g_refusedTarget; }

// A restore that cannot write one of its files (a full disk, a file that is not writable) puts back the files it
// had already replaced: the installation keeps one consistent set, and the failure is told, not called a success.
TEST_F(BackupTest, AFailedWritePutsTheReplacedFilesBack) {
    home.writeFile("Mirrow.ini", "[Setup]\r\nunit_3=0\r\n");
    home.writeFile("User.ini", "[Cmap DB]\r\nTestENC=1\r\n");
    // One entry replaces a file, one adds a new file and the last is the one whose write will be
    // refused. Undoing so has to cover both a replaced and an added file.
    rawZip(home.path() / "p.tsz", {{"Mirrow.ini", "[Setup]\r\nunit_3=1\r\n"}, {"Weather.ini", "[Weather]\r\nx=1\r\n"},
                                   {"User.ini", "[Cmap DB]\r\nOther=1\r\n"}});
    BackupRestore restore(home.path(), map, "7");
    g_refusedTarget = home.path() / "User.ini";
    os::setWriteHookForTesting(&refuseTheTarget);
    const auto result = restore.Restore(home.path() / "p.tsz");
    // The hook is global, so it is removed before the first check; an ASSERT that ends the test
    // early cannot leave it set for later tests.
    os::setWriteHookForTesting(nullptr);
    EXPECT_EQ(result, BackupRestore::RestoreResult::WriteFailed);
    ASSERT_EQ(messages.boxes.size(), 2U);   // the question, then the failure
    EXPECT_EQ(messages.boxes[1].caption, "Restore failed !");
    // The message has to name the file that could not be written, not the package.
    EXPECT_NE(messages.boxes[1].text.find(g_refusedTarget.string()), std::string::npos) << messages.boxes[1].text;
    EXPECT_NE(messages.boxes[1].text.find("The settings are unchanged."), std::string::npos) << messages.boxes[1].text;
    EXPECT_EQ(home.readFile("Mirrow.ini"), "[Setup]\r\nunit_3=0\r\n");
    EXPECT_EQ(home.readFile("User.ini"), "[Cmap DB]\r\nTestENC=1\r\n");
    EXPECT_FALSE(home.exists("Weather.ini")) << "a file the restore added is taken away again";
    EXPECT_TRUE(fs::is_empty(home.path() / "Temp"));

    // Without the fault the same package is restored whole.
    messages.boxes.clear();
    // The same object and package are used again, so the refused write is the one difference and
    // the failed run must have left nothing in the way.
    EXPECT_EQ(restore.Restore(home.path() / "p.tsz"), BackupRestore::RestoreResult::Restored);
    EXPECT_EQ(home.readFile("Mirrow.ini"), "[Setup]\r\nunit_3=1\r\n");
    EXPECT_EQ(home.readFile("User.ini"), "[Cmap DB]\r\nOther=1\r\n");
    EXPECT_EQ(home.readFile("Weather.ini"), "[Weather]\r\nx=1\r\n");
    EXPECT_TRUE(fs::is_empty(home.path() / "Temp"));
}

TEST(BackupNames, ARestoredFileMustReadAsWhatItsNameSays) {
    // One buffer serves several rows: noise is refused under a settings or colour table name but
    // accepted for records and helper programs.
    const std::string noisy = noise();
    // An empty problem text means that the content is accepted; an empty settings file passes too.
    // The row with a zero byte builds its string with an explicit length of 3, as a plain C string
    // would end after the "a".
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"Mirrow.ini", "[Setup]\r\nunit_3=1\r\n; a comment\r\n\r\n[Drives]\r\nE=/media/stick\r\n", ""},
        {"User.INI", "", ""},
        {"Mirrow.ini", noisy, "not a settings file"},
        {"Mirrow.ini", "[Setup]\r\nunit_3=1\r\n" + std::string("a\0b", 3) + "\r\n", "not a settings file"},
        {"ChartSettings.ini", "unit_3=1\r\n[Setup]\r\n", "not a settings file"},   // a key before any section
        {"Weather.ini", "[Weather]\r\nthis line is no key\r\n", "not a settings file"},
        {"monitor.CFG", "[Monitor]\r\nType=JH19T14\r\n", ""},
        {"Monitor.cfg", noisy, "not a settings file"},
        {"s52-day.pal", colourTable("DAY"), ""},
        {"S52-NIGHT.PAL", colourTable("NIGHT"), ""},
        {"s52-dusk.pal", colourTable("NIGHT"), "not an S-52 colour table"},   // another mode's table
        {"s52-day.pal", "\r\nTable: DAY\r\n\r\nNODTA;na;0.28;0.31;40.;0;0;0\r\n", "not an S-52 colour table"},   // cut short
        {"s52-night.pal", noisy, "not an S-52 colour table"},
        // Setup knows no form of the records and helper programs: the package's CRC-32 is their check.
        {"Dta42.res", noisy, ""},
        {"Tidvok1.exe", noisy, ""},
    };
    // The name picks the check, in any letter case, and the returned text must match exactly. The
    // row's name is printed on a failure.
    for (const auto& c : cases) EXPECT_EQ(RestoreContentProblem(c.name, c.bytes), c.problem) << c.name;
}

TEST(BackupNames, TheNamesABackupWrites) {
    // The mixed spellings show that letter case does not matter for these names.
    for (const char* yes : {"Dta42.res", "NMEA24.RES", "conf.res", "Mirrow.ini", "user.INI", "Tidvok1.exe", "praduconn.exe",
                            "PraduConning.exe", "S52-DAY.pal", "s52-dusk.pal", "s52-night.pal", "monitor.cfg"})
        EXPECT_TRUE(IsRestorableName(yes)) << yes;
    // dta4.res is refused although Dta42.res is accepted, and the display type is refused as well,
    // since both belong to the installation. The rest have no name before the dot, contain a path,
    // or only resemble an accepted name.
    for (const char* no : {"dta4.res", "Dta4.res", "HattelandDisplayType.txt", ".ini", "quarn3", "Setup", "a/b.ini", "..\\b.ini",
                           "auto_monitor.cfg", "s52-day.pal.exe", "x.ini/"})
        EXPECT_FALSE(IsRestorableName(no)) << no;
    // "*.*" also matches a name without a dot, unlike a strict reading of the pattern.
    EXPECT_TRUE(MaskMatches("*.*", "noextension"));
    EXPECT_TRUE(MaskMatches("s52-*.pal", "S52-Night.PAL"));
    // A mask has to match to the end of the name, so a further ending is not accepted.
    EXPECT_FALSE(MaskMatches("s52-*.pal", "s52-day.pal.bak"));
    EXPECT_TRUE(MaskMatches("Monitor.cf?", "monitor.cfg"));
}

TEST(BackupNames, CopyAndDeleteFilesMovesOrDeletes) {
    orveld::testing::TempProgramFolder home;
    home.writeFile("from/a.pal", "a");
    home.writeFile("from/b.txt", "b");
    // The target already holds the same name in other letter case. On a case-sensitive file
    // system, a simple move would leave both files there.
    home.writeFile("to/A.PAL", "old");
    // The return value counts the files handled: a.pal matches the mask, b.txt does not and stays
    // for the next call.
    EXPECT_EQ(CopyAndDeleteFiles(home.path() / "from", "*.pal", (home.path() / "to").string()), 1);
    EXPECT_EQ(home.readFile("to/A.PAL"), "a") << "the older file of that name in any case is replaced";
    EXPECT_FALSE(home.exists("from/a.pal"));
    // "0" as the target deletes the matching files instead of moving them, and they are counted in
    // the same way.
    EXPECT_EQ(CopyAndDeleteFiles(home.path() / "from", "*.*", "0"), 1);
    EXPECT_FALSE(home.exists("from/b.txt"));
    EXPECT_FALSE(home.exists("to/b.txt"));
}

}  // namespace
}  // namespace orveld::setup
