/*
 * Runs the startup sequence in a temporary program folder, with the services behind it replaced by
 * a recording fake and message boxes captured instead of shown. A test writes the settings files
 * it needs, calls InitSystem() and then checks the settings image, the recorded calls, the boxes
 * and the files left on disk. Settings, the initialised flag, the fatal stop and the Navtex state
 * are shared by the process, so the fixture resets them around each test, and loops that start the
 * system repeatedly reset what they depend on. The plain tests near the end check the text and
 * decision helpers without a startup.
 */
#include "chartprogram/startup/SystemInit.h"

#include "chartprogram/common/SystemInitServices.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/SaveSettings.h"
#include "chartprogram/common/SettingsHost.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orveld {
namespace {

namespace F = SettingsFields;

// Stands in for the services that InitSystem() and ShutdownSystem() call. Steps append a word to
// calls, so a test can compare their order as one list, while the draught text, own address and
// database names are kept as last received. Screen size, engine version and host addresses are
// inputs to set before the start. The defaults describe the smallest screen accepted without a
// warning and an engine too old for presentation overrides.
class FakeServices : public SystemInitServices {
public:
    std::vector<std::string> calls;
    int width = 1280;
    int height = 1024;
    int version = 0;
    bool fatalInLoader = false;
    std::vector<std::string> addresses;
    std::string ownAddress;
    std::string draught;
    DatabaseFileNames names;

    void chartLoaderInitialize() override {
        calls.push_back("loader");
        // Raises the stop from inside the first step, so InitSystem() has to notice it after the
        // loader has returned normally.
        if (fatalInLoader) SetFatalStop();
    }
    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    // The text goes into the same list as the other steps, which fixes where each splash report
    // falls between them.
    void showSplashInfo(const std::string& text) override { calls.push_back("splash " + text); }
    void resetRuntimeTables() override { calls.push_back("tables"); }
    void readSystemColours() override { calls.push_back("colours"); }
    void openUserDatabase(const DatabaseFileNames& n) override {
        names = n;
        calls.push_back("database");
    }
    void loadBearingList() override { calls.push_back("bearings"); }
    int chartEngineVersion() const override { return version; }
    void readClassOverrides(const os::IniFile& ini) override {
        // Reading a key from the file shows which file was handed over: a ChartSettings.ini with
        // x=table0 in section 0 is recorded as "overrides table0".
        calls.push_back("overrides " + ini.readString("0", "x", ""));
    }
    void showDraught(const std::string& text) override { draught = text; }
    void clearWaypointWorkRecords() override { calls.push_back("waypoints"); }
    std::vector<std::string> hostAddresses() const override { return addresses; }
    void setOwnAddress(const std::string& a) override { ownAddress = a; }
    void closeSerialPorts() override { calls.push_back("ports closed"); }
    void closeUserDatabase() override { calls.push_back("database closed"); }
};

// Gives each test a fresh folder, fake and list of boxes. The resets run before the test as well
// as after it, so neither state left by other tests in the program nor state from this one leaks
// across.
class SystemInitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // InitSystem() makes the program folder the current directory, so the old one is
        // remembered here and restored in TearDown().
        m_cwd = std::filesystem::current_path();
        setSystemInitServices(&services);
        resetSettingsImageForTesting();
        resetMainSettingsForTesting();
        resetSystemInitialisedForTesting();
        resetFatalStopForTesting();
        resetNavtexForTesting();
        // Answers Ok at once, so a start goes on without an operator, and keeps the request for
        // the test to check. The handler captures this and must be removed before the fixture is
        // destroyed.
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
    }
    void TearDown() override {
        std::filesystem::current_path(m_cwd);
        // The fake is a member of the fixture; the pointer to it is withdrawn before it dies.
        setSystemInitServices(nullptr);
        os::setMessageBoxHandler(nullptr);
        resetSettingsImageForTesting();
        resetMainSettingsForTesting();
        resetSystemInitialisedForTesting();
        resetFatalStopForTesting();
        resetNavtexForTesting();
    }

    testing::TempProgramFolder home;
    FakeServices services;
    std::vector<os::MessageBoxRequest> boxes;

private:
    std::filesystem::path m_cwd;
};

TEST_F(SystemInitTest, AnEmptyProgramFolderGetsItsFoldersAndDefaults) {
    InitSystem();
    EXPECT_TRUE(SystemInitialised());
    for (const char* folder : kDataFolders) EXPECT_TRUE(std::filesystem::is_directory(home.path() / folder)) << folder;
    // canonical() resolves symbolic links, since the temporary folder may be reached through one
    // while the current directory is reported resolved.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(home.path()));
    EXPECT_EQ(settingsImage().get(F::mmsi), kPresetMmsi);
    EXPECT_EQ(settingsImage().get(F::boat_length), 100);
    EXPECT_EQ(settingsImage().get(F::ais_active), 7);
    EXPECT_EQ(settingsImage().get(F::BackDay), 255) << "monitor defaults";
    EXPECT_EQ(settingsImage().get(F::MinValue), 10000);
    // The whole list is compared, so an added, missing or moved step fails. The loader comes
    // first, each splash report precedes the work it announces, and the database is opened before
    // the bearings are loaded. No "overrides" entry appears, as the fake's engine version is 0 and
    // there is no ChartSettings.ini.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"loader", "tables", "splash Load libraries", "colours",
                                                        "splash Init Db", "database", "bearings", "waypoints"}));
    EXPECT_EQ(services.names.id, home.path() / "Data_A" / "id");
    EXPECT_EQ(services.names.aisinfo, home.path() / "Replay" / "aisinfo");
    EXPECT_EQ(services.draught, " 0.0");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SystemInitTest, SettingsFilesAreReadAfterTheRecordAndApplied) {
    // The keys are chosen for what startup derives from them. draught=75 is in tenths and is shown
    // as 7.5, fitness_alarm_port=3 switches on port 3 although no line activates it, and
    // sensor_port_29=4 must be back at 0 afterwards.
    home.writeFile("Mirrow.ini",
                   "[ShipData]\r\nmmsi=257000000\r\n[Setup]\r\ndraught=75\r\nfitness_alarm_port=3\r\ntc_ap_type=3\r\n"
                   "[NmeaPort]\r\nsensor_port_29=4\r\n");
    // The monitor file has to win over the default of 255 that an empty folder gives for BackDay.
    home.writeFile("Color/Monitor.cfg", "[Monitor]\r\nBackDay=201\r\n");
    InitSystem();
    EXPECT_EQ(settingsImage().get(F::mmsi), 257000000);
    EXPECT_EQ(services.draught, " 7.5");
    EXPECT_TRUE(settingsImage().get(F::port_active, 3)) << "fitness alarm port switched on";
    EXPECT_EQ(settingsImage().get(F::sensor_port, 29), 0) << "no track control: autopilot slot cleared";
    EXPECT_EQ(settingsImage().get(F::tc_rot_max), 8);
    EXPECT_EQ(settingsImage().get(F::BackDay), 201);
}

TEST_F(SystemInitTest, ScreenCheckWarnsAndGoesOn) {
    struct Case {
        int width;
        int height;
        bool warned;
    } const cases[] = {{1280, 1024, false}, {1920, 1200, false}, {1280, 960, true}, {1024, 1280, true}};
    // Each side is checked against its own limit, and the limit itself passes. 1280x960 fails on
    // height alone and 1024x1280 on width alone, although the latter has as many pixels as the
    // smallest accepted screen.
    for (const auto& c : cases) {
        boxes.clear();
        // Clears the flag left by the round before, so that the check after InitSystem() speaks
        // for this start. A small screen warns but must not keep the system from being
        // initialised.
        resetSystemInitialisedForTesting();
        services.width = c.width;
        services.height = c.height;
        InitSystem();
        EXPECT_TRUE(SystemInitialised());
        ASSERT_EQ(boxes.size(), c.warned ? 1U : 0U) << c.width << "x" << c.height;
        if (c.warned) {
            EXPECT_EQ(boxes[0].text, "Resolution below 1280x1024 is not supported !");
            EXPECT_EQ(boxes[0].caption,
                      "Detecded screen resolution = " + std::to_string(c.width) + "x" + std::to_string(c.height));
        }
    }
}

TEST_F(SystemInitTest, FatalStopEndsInitialisationAtOnce) {
    services.fatalInLoader = true;
    InitSystem();
    EXPECT_FALSE(SystemInitialised());
    // Only the loader has run: no later service is called once the stop is set, and no Log folder
    // is made either.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"loader"}));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Log"));
}

TEST_F(SystemInitTest, MissingNavtexStationsSwitchNavtexOff) {
    home.writeFile("Mirrow.ini", "[Setup]\r\nshow_navtex=1\r\n");
    InitSystem();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text, "Missing Navtext station data");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_TRUE(boxes[0].systemModal);
    // The file asks for Navtex, but without its station list the setting is cleared in the image,
    // so the rest of the program sees it as off.
    EXPECT_FALSE(settingsImage().get(F::show_navtex));

    boxes.clear();
    // A heading line with no station below it is enough for the list to count as loaded.
    home.writeFile("NavtexStations.txt", "heading\r\n");
    // The first start left show_navtex cleared in the image. Starting again from a reset image
    // makes the second result come from Mirrow.ini.
    resetSettingsImageForTesting();
    InitSystem();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(settingsImage().get(F::show_navtex));
    EXPECT_TRUE(navtexStationsLoaded());
}

TEST_F(SystemInitTest, PresentationOverridesOnlyFromANewEnoughEngineAndAnExistingFile) {
    struct Case {
        int version;
        bool file;
        bool read;
    } const cases[] = {{501, true, false}, {502, false, false}, {502, true, true}};
    // Both conditions are needed: 501 with a file reads nothing, 502 without one reads nothing,
    // and 502 with one reads it.
    for (const auto& c : cases) {
        services.calls.clear();
        // Removes the file of the round before; otherwise the row without a file would still find
        // one.
        std::filesystem::remove(home.path() / "ChartSettings.ini");
        if (c.file) home.writeFile("ChartSettings.ini", "[0]\r\nx=table0\r\n");
        services.version = c.version;
        InitSystem();
        // Searching for the value from the file, not just for any override call, also proves that
        // ChartSettings.ini was the file passed on.
        const bool read = std::find(services.calls.begin(), services.calls.end(), "overrides table0") != services.calls.end();
        EXPECT_EQ(read, c.read) << c.version << " " << c.file;
    }
}

TEST_F(SystemInitTest, OwnAddressAndShutdown) {
    // The first row has no preferred address and the last one wins. In the second the preferred
    // address beats a later one, so its place in the list does not decide. An empty list gives an
    // empty text and not an error.
    struct Case {
        std::vector<std::string> addresses;
        const char* expected;
    } const cases[] = {
        {{"10.0.0.5", "192.168.1.7"}, "192.168.1.7"},
        {{"10.0.0.5", "172.31.30.2", "192.168.1.7"}, "172.31.30.2"},
        {{"172.31.3.9"}, "172.31.3.9"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(chooseOwnAddress(c.addresses), c.expected);
    // The preferred address stands in the middle, so neither taking the first nor taking the last
    // would pass.
    services.addresses = {"10.1.1.1", "172.31.3.4", "10.2.2.2"};
    InitSystem();
    EXPECT_EQ(services.ownAddress, "172.31.3.4");

    services.calls.clear();
    ShutdownSystem();
    // The serial ports are closed before the database, and shutdown calls no other recorded
    // service.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"ports closed", "database closed"}));
}

// Found 2026-12: with both settings files unreadable the program started silently on defaults, every
// sensor assignment gone, so no sensor alarm could ever come. Then a dta4.res with a bad checksum or a
// Mirrow.ini cut in a section lost the chart selection and every later setting silently. The operator is
// told once, naming the file, and the damaged file is kept beside it as "<name>.damaged".
TEST_F(SystemInitTest, DamagedSettingsAreToldToTheOperator) {
    // Garbage is content that is no settings at all, Cut a good file broken off inside its last
    // line, and Blank a file holding just a line end. Unreadable is a folder under the file's
    // name: it exists, but cannot be read as a file.
    enum class File { Good, Missing, Garbage, Unreadable, Blank, Cut };
    struct Case {
        const char* name;
        File record, mainFile;
        // The expected SettingsLostAtStartup(): neither file gave any settings and at least one of
        // them was damaged or unreadable. It is not set when just one of two files is damaged, nor
        // on a fresh installation.
        bool lost;
        const char* caption;   // the one box expected, nullptr for none
        const char* textStart;
        // A copy is expected where there were damaged bytes to keep, so for Garbage and Cut but
        // not for Unreadable.
        bool recordKept, mainKept;   // "<name>.damaged" copies expected
    };
    const Case cases[] = {
        {"both damaged", File::Garbage, File::Garbage, true, "Settings lost", "The settings are lost", true, true},
        {"record unreadable, no settings file", File::Unreadable, File::Missing, true, "Settings lost", "The settings are lost", false, false},
        {"no record, settings file unreadable", File::Missing, File::Unreadable, true, "Settings lost", "The settings are lost", false, false},
        {"both unreadable", File::Unreadable, File::Unreadable, true, "Settings lost", "The settings are lost", false, false},
        {"fresh installation", File::Missing, File::Missing, false, nullptr, nullptr, false, false},
        {"no record, empty settings file", File::Missing, File::Blank, false, nullptr, nullptr, false, false},
        {"good record, good settings file", File::Good, File::Good, false, nullptr, nullptr, false, false},
        {"good record, damaged settings file", File::Good, File::Garbage, false, ".ini file read Error !", "Check Mirrow.ini file !\n", false, true},
        {"good record, settings file cut in [NmeaPort]", File::Good, File::Cut, false, "Settings damaged", "Mirrow.ini is damaged: 1 line is no setting", false, true},
        {"damaged record, good settings file", File::Garbage, File::Good, false, "Settings damaged", "The settings record dta4.res is damaged (its checksum is wrong): the settings it alone", true, false},
        // Without a settings file a damaged record is used as read: settings, if odd ones.
        {"damaged record alone", File::Garbage, File::Missing, false, "Settings damaged", "The settings record dta4.res is damaged (its checksum is wrong): its settings are used", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so a ".damaged" copy from one cannot be taken for the result of
        // the next.
        testing::TempProgramFolder folder;
        boxes.clear();
        resetSettingsImageForTesting();
        resetMainSettingsForTesting();
        resetSystemInitialisedForTesting();
        std::error_code ec;
        std::filesystem::remove_all(folder.path() / "dta4.res", ec);
        std::filesystem::remove_all(folder.path() / "Mirrow.ini", ec);
        switch (c.record) {
        case File::Good: {
            // Written with the program's own writer, so the record carries a correct checksum and
            // is accepted as good.
            SettingsImage good;
            good.set(F::mmsi, 257000000);
            good.set(F::sensor_port, 1, std::uint8_t{1});
            ASSERT_TRUE(writeSettingsRecord(good, folder.path() / "dta4.res"));
            break;
        }
        case File::Garbage: folder.writeFile("dta4.res", std::string(3000, '\x5A')); break;
        case File::Unreadable: std::filesystem::create_directory(folder.path() / "dta4.res"); break;   // root reads any file
        default: break;
        }
        const std::string goodMain = "[ShipData]\r\nmmsi=257000000\r\n[NmeaPort]\r\nsensor_port_1=1\r\nsensor_id_1=1\r\n";
        std::string mainText;
        switch (c.mainFile) {
        case File::Good: mainText = goodMain; break;
        // Taking 9 of the 15 characters of "sensor_id_1=1" and its line end leaves "sensor".
        // Without an equals sign this is the one line reported as no setting, while the lines
        // before it are still read.
        case File::Cut: mainText = goodMain.substr(0, goodMain.size() - 9); break;   // "sensor_id" and no more
        case File::Garbage: {
            static const char garbage[] = "\x01\x02\xFF garbage \x7F\x00 bytes";
            // The length is given because the text holds a zero byte, at which a plain string
            // assignment would stop. One is taken off for the terminator.
            mainText.assign(garbage, sizeof garbage - 1);
            break;
        }
        case File::Unreadable: std::filesystem::create_directory(folder.path() / "Mirrow.ini"); break;
        // A lone line end and not an empty text, because an empty mainText means below that no
        // file is written.
        case File::Blank: mainText = "\r\n"; break;
        default: break;
        }
        if (!mainText.empty()) folder.writeFile("Mirrow.ini", mainText);
        // Taken before the start, so the kept copy is compared with the bytes as they were and not
        // with anything startup left behind.
        const std::string recordBytes = c.record == File::Garbage ? folder.readFile("dta4.res") : std::string();
        InitSystem();
        EXPECT_TRUE(SystemInitialised());
        EXPECT_EQ(SettingsLostAtStartup(), c.lost);
        EXPECT_EQ(folder.exists("dta4.res.damaged"), c.recordKept);
        EXPECT_EQ(folder.exists("Mirrow.ini.damaged"), c.mainKept);
        if (c.recordKept) EXPECT_EQ(folder.readFile("dta4.res.damaged"), recordBytes);
        if (c.mainKept) EXPECT_EQ(folder.readFile("Mirrow.ini.damaged"), mainText);
        if (!c.caption) {
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].caption);
            continue;
        }
        // Two damaged files must still give one box; ASSERT also guards the boxes[0] accesses
        // below.
        ASSERT_EQ(boxes.size(), 1u) << "one message for all damaged files";
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].icon, os::MessageIcon::Warning);
        // rfind() from position 0 can match only at the start, so this checks how the text begins
        // and leaves the rest to the searches below.
        EXPECT_EQ(boxes[0].text.rfind(c.textStart, 0), 0u) << boxes[0].text;
        // When everything is lost the box names both files, even if just one was damaged and the
        // other missing, and says what it means for the sensor alarms.
        if (c.lost) {
            EXPECT_NE(boxes[0].text.find("dta4.res"), std::string::npos);
            EXPECT_NE(boxes[0].text.find("Mirrow.ini"), std::string::npos);
            EXPECT_NE(boxes[0].text.find("no sensor alarm"), std::string::npos);
        }
        if (c.recordKept) EXPECT_NE(boxes[0].text.find("kept as dta4.res.damaged"), std::string::npos) << boxes[0].text;
        if (c.mainKept) EXPECT_NE(boxes[0].text.find("kept as Mirrow.ini.damaged"), std::string::npos) << boxes[0].text;
    }
}

// Found 2026-12: after a damaged dta4.res the AIS and radar target buttons came up released, so no
// target was drawn, and the message said only that "the settings it alone holds" were at defaults. Those
// settings now start as on a new installation (targets shown) and the message lists them.
TEST_F(SystemInitTest, ADiscardedRecordShowsTheTargetsAndSaysWhichSettingsWentBackToDefaults) {
    struct Case {
        const char* what;
        bool unreadable;   // a folder where the record belongs, else garbage with a wrong checksum
    };
    // A wrong checksum and a record that cannot be read must end alike: the same defaults and the
    // same list in the message.
    for (const Case& c : {Case{"wrong checksum", false}, Case{"cannot be read", true}}) {
        SCOPED_TRACE(c.what);
        testing::TempProgramFolder folder;
        boxes.clear();
        resetSettingsImageForTesting();
        resetMainSettingsForTesting();
        resetSystemInitialisedForTesting();
        if (c.unreadable) std::filesystem::create_directory(folder.path() / "dta4.res");
        else folder.writeFile("dta4.res", std::string(20032, '\x5A'));
        // This file matters to the case: with usable settings here, a record with a wrong checksum
        // is discarded. With no settings file beside it, such a record would be used as read.
        folder.writeFile("Mirrow.ini", "[ShipData]\r\nmmsi=257000000\r\n");
        InitSystem();
        const SettingsImage& s = settingsImage();
        // The target buttons must come up down, so that targets are drawn although the record that
        // held the button states is gone.
        EXPECT_TRUE(s.get(F::ais_button_down));
        EXPECT_TRUE(s.get(F::radar_target1_button_down));
        EXPECT_TRUE(s.get(F::radar_target2_button_down));
        EXPECT_TRUE(s.get(F::navtex_show_all));
        EXPECT_EQ(s.get(F::mmsi), 257000000) << "Mirrow.ini is read over them";
        ASSERT_EQ(boxes.size(), 1u);
        // Each group that fell back has to be named, also those whose default is easy to overlook,
        // such as an empty past track.
        for (const char* group : {"Back at their defaults:", "AIS and radar target (ARPA) buttons: down, the targets are shown",
                                  "past track and user symbol buttons: up", "own ship's past track: empty",
                                  "monitored and alternative routes: none in use", "colour mode (day) and the display mode"})
            EXPECT_NE(boxes[0].text.find(group), std::string::npos) << group << "\n" << boxes[0].text;
    }
}

// A cut Mirrow.ini keeps what it still holds and is written clean on exit: no stray line stays at its
// place with new keys appended after it.
TEST_F(SystemInitTest, CutSettingsFileIsReadAsFarAsItGoesAndWrittenClean) {
    // Two lines are no setting: the bytes before the first section, and "sensor_po", which has no
    // equals sign. The settings between them are complete and must survive.
    home.writeFile("Mirrow.ini", "\x7f\x01\x02\r\n[ShipData]\r\nmmsi=257000000\r\n[NmeaPort]\r\nport_active_1=1\r\nsensor_po");
    InitSystem();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Mirrow.ini is damaged: 2 lines are no setting", 0), 0u) << boxes[0].text;
    EXPECT_EQ(settingsImage().get(F::mmsi), 257000000);
    EXPECT_TRUE(settingsImage().get(F::port_active, 1));
    // Reports startup as complete while SaveSettings() runs. The object is local, so the pointer
    // to it is withdrawn right after the call and before an ASSERT could leave the test.
    struct StartedHost : SettingsHost {
        bool startupComplete() const override { return true; }
    } host;
    setSettingsHost(&host);
    const auto result = SaveSettings(false);
    setSettingsHost(nullptr);
    ASSERT_TRUE(result.mainSettingsWritten) << result.mainSettingsError;
    const os::IniFile written(home.path() / "Mirrow.ini");
    EXPECT_EQ(written.strayLineCount(), 0);
    // ShipData being first shows that the damaged bytes which stood above it are gone from the new
    // file.
    EXPECT_EQ(written.readSections().front(), "ShipData");
    EXPECT_EQ(written.readInteger("ShipData", "mmsi", 0), 257000000);
    // The damaged file had no such key, so its presence shows that settings beyond those read were
    // written too.
    EXPECT_TRUE(written.valueExists("MenuSetup", "shipsign"));
    // The copy still begins with the damaged bytes: saving the clean file did not overwrite it.
    EXPECT_EQ(home.readFile("Mirrow.ini.damaged").substr(0, 3), "\x7f\x01\x02");
}

// Found 2026-12: a Mirrow.ini cut inside the value of its last line read as whole, without a word. The program
// writes every line with its line end, so a last line without one is told with its setting and the file kept;
// the file is still read as it stands (a file written by hand may end so).
TEST_F(SystemInitTest, ALastLineWithoutItsLineEndIsToldWithItsSettingAndTheFileIsKept) {
    // A line end broken between its two bytes counts as missing, although the value before it is
    // whole. Blanks after the last line end, or a comment as the unfinished last line, are not
    // told, since no setting can have been cut there.
    struct Case {
        const char* what;
        const char* file;
        const char* told;   // nullptr: nothing is told
    } cases[] = {
        {"cut inside the last value", "[Setup]\r\ndraught=75\r\n[ShipData]\r\nmmsi=2570",
         "Its last setting, mmsi in [ShipData], was read as \"2570\" and may be cut: check it."},
        {"cut between the two bytes of the line end", "[ShipData]\r\nmmsi=2570\r",
         "Its last setting, mmsi in [ShipData], was read as \"2570\" and may be cut: check it."},
        {"stray lines and a cut last value", "\x7f\x01\r\n[ShipData]\r\nmmsi=2570",
         "Its last setting, mmsi in [ShipData], was read as \"2570\" and may be cut: check it."},
        {"ends with its line end", "[ShipData]\r\nmmsi=2570\r\n", nullptr},
        {"ends with blanks after its line end", "[ShipData]\r\nmmsi=2570\r\n  ", nullptr},
        {"ends inside a comment", "[ShipData]\r\nmmsi=2570\r\n; set up on board", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempProgramFolder folder;
        boxes.clear();
        resetSettingsImageForTesting();
        resetMainSettingsForTesting();
        resetSystemInitialisedForTesting();
        folder.writeFile("Mirrow.ini", c.file);
        InitSystem();
        // Holds for every row: the warning does not change what is read, and the possibly cut
        // value is used.
        EXPECT_EQ(settingsImage().get(F::mmsi), 2570) << "read as it stands";
        if (c.told == nullptr) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_FALSE(std::filesystem::exists(folder.path() / "Mirrow.ini.damaged"));
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, kSettingsDamagedCaption);
        for (const char* part : {"Mirrow.ini", c.told, "kept as Mirrow.ini.damaged"})
            EXPECT_NE(boxes[0].text.find(part), std::string::npos) << part << "\n" << boxes[0].text;
        // Compared as a whole, so stray bytes and a lone carriage return have to be in the copy as
        // well.
        EXPECT_EQ(folder.readFile("Mirrow.ini.damaged"), c.file) << "kept byte for byte";
    }
}

// UnendedLastSetting() gives the last line's setting only if no line end follows it. Blanks around
// key and value are dropped, a setting before any section has an empty section name, and "k=" is
// found with an empty value. A single \n is a full line end. A section heading, a line without an
// equals sign and one without a key give nothing.
TEST(SystemInitText, TheLastSettingOfATextWithoutItsLastLineEnd) {
    struct Case {
        const char* text;
        bool found;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"[A]\r\nk=1\r\n[B]\r\nkey = some value ", true, "B", "key", "some value"},
        {"k=1", true, "", "k", "1"},
        {"[A]\nk=", true, "A", "k", ""},
        {"[A]\r\nk=1\r\n", false, "", "", ""},
        {"[A]\r\nk=1\n", false, "", "", ""},
        {"[A]\r\n[B]", false, "", "", ""},
        {"[A]\r\nsensor_po", false, "", "", ""},
        {"[A]\r\n=1", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = UnendedLastSetting(c.text);
        ASSERT_EQ(found.has_value(), c.found);
        // Rows without a setting have been fully checked by now, and reading found would be
        // undefined.
        if (!found) continue;
        EXPECT_EQ(found->section, c.section);
        EXPECT_EQ(found->key, c.key);
        EXPECT_EQ(found->value, c.value);
    }
}

// One usable file is enough for the settings not to count as lost, whatever state the other is in,
// and two absent files are a new installation. The record's read status is first reduced to these
// sources: a bad checksum counts as used when the content was kept and as damaged when it was
// discarded.
TEST(SystemInitText, SettingsLostOnlyWhenNeitherFileGaveSettingsAndOneWasDamaged) {
    using S = SettingsSource;
    EXPECT_TRUE(SettingsLost(S::Damaged, S::Damaged));
    EXPECT_TRUE(SettingsLost(S::Damaged, S::Absent));
    EXPECT_TRUE(SettingsLost(S::Absent, S::Damaged));
    EXPECT_FALSE(SettingsLost(S::Absent, S::Absent));
    EXPECT_FALSE(SettingsLost(S::Used, S::Damaged));
    EXPECT_FALSE(SettingsLost(S::Damaged, S::Used));
    EXPECT_EQ(SettingsRecordSource(SettingsRecordStatus::BadCrcKept), S::Used);
    EXPECT_EQ(SettingsRecordSource(SettingsRecordStatus::BadCrcDiscarded), S::Damaged);
    EXPECT_EQ(SettingsRecordSource(SettingsRecordStatus::ReadFailed), S::Damaged);
    EXPECT_EQ(SettingsRecordSource(SettingsRecordStatus::Missing), S::Absent);
    // Each file is described by its own state, so a damaged record and a missing settings file get
    // different words in one sentence.
    EXPECT_NE(SettingsLostText(S::Damaged, S::Absent).find("dta4.res cannot be read or is damaged and the settings file Mirrow.ini is missing"),
              std::string::npos);
}

TEST(SystemInitText, DraughtTextUsesAPoint) {
    struct Case {
        int tenths;
        const char* text;
    } const cases[] = {{0, " 0.0"}, {75, " 7.5"}, {-12, " -1.2"}, {123456, " 12345.6"}};
    for (const auto& c : cases) EXPECT_EQ(draughtText(c.tenths), c.text);
}

}  // namespace
}  // namespace orveld
