// The configuration program's settings: the record's reading rules and warnings, the migrations of older
// settings (each once), the reading rules of Mirrow.ini, the writing of both files, the derivations before
// a save, and files written by the chart program, saved here and read by the chart program again.
#include "setup/SetupSettings.h"

#include "SetupTestSupport.h"
#include "chartprogram/common/SettingsHost.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/MainSettingsFile.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace orveld::setup {
namespace {

namespace F = SettingsFields;
namespace fs = std::filesystem;
using testsupport::MessageRecorder;

// Exercises SetupSettings against real files in a temporary program folder: dta4.res, the binary
// record with marker and CRC, and Mirrow.ini beside it. A typical test writes one or both files,
// calls ReadSettings, checks the image, the report and the message boxes, then calls WriteSettings
// and reads the result back from the disk or through a new object. Other tests skip the files and
// call CollectSettings, which derives port flags, rates and output masks from the slots. The chart
// program's own reader and writer serve as the other side, to show that both programs agree on
// units and keys.
constexpr const char* kValidation = "Data file validation error!";

// Each test gets its own folder and a recorder that answers the message boxes, so no test waits
// for a user or sees files left by another.
class SetupSettingsTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    MessageRecorder messages;

    // A record as the chart program saves it (marker and CRC), with a recognisable address and MMSI.
    SettingsImage chartRecord() {
        SettingsImage s;
        s.set(F::mmsi, std::int32_t{257123450});
        // Address 6 is the one SetupSettings exposes as exportAddress1, so a test can follow it
        // from the record to that field.
        s.set(F::tcp_adr, 6, "10.0.0.6");
        s.set(F::boat_length, std::int16_t{120});
        return s;
    }
    // Taking the image by value lets a test pass chartRecord() directly and keeps the caller's own
    // image out of the write.
    void writeChartRecord(SettingsImage s) { ASSERT_TRUE(writeSettingsRecord(s, home.path() / "dta4.res")); }
    // The file is opened anew for each key, so the answer comes from the disk and not from the
    // object under test. The default text tells a missing key from one that is empty or 0.
    std::string ini(const char* section, const char* key) const {
        os::IniFile f(home.path() / "Mirrow.ini");
        return f.readString(section, key, "<none>");
    }
};

// Slots count from 0 in SetupSettings and from 1 in the record and the INI keys, so the control
// unit in slot 27 is record slot 28 and sensor_port_28. The last slot, 29, gives sensor_port_30,
// and no key 31 may appear.
TEST_F(SetupSettingsTest, SlotNumberingIsOneBelowTheRecordsAndTheKeys) {
    SetupSettings s;
    s.setSlotPort(kSlotControlUnit, 8);
    s.setSlotId(kSlotControlUnit, 47);
    s.setSlotText(kSlotControlUnit, "Console keyboard and trackball");
    EXPECT_EQ(s.image.sensorSlot(28), (SensorSlot{8, 47, "Console keyboard and"}));   // 20 characters
    EXPECT_EQ(s.slotPort(kSlotControlUnit), 8);
    (void)s.WriteSettings(home.path());
    EXPECT_EQ(ini("NmeaPort", "sensor_port_28"), "8");
    EXPECT_EQ(ini("NmeaPort", "sensor_id_28"), "47");
    EXPECT_EQ(ini("NmeaPort", "sensor_port_30"), "0");
    EXPECT_EQ(ini("NmeaPort", "sensor_port_31"), "<none>");
}

TEST_F(SetupSettingsTest, RecordReadingCases) {
    // The presence of Mirrow.ini decides what happens to a damaged record. With the INI there, the
    // record is discarded and mmsi falls to 0; without it, the damaged record is the one source
    // left and its values are kept. In both cases a copy stays as dta4.res.bad.
    struct Case {
        const char* name;
        bool record;        // a record file exists
        bool marker;        // it carries the marker
        bool damaged;       // its CRC fails
        bool mainFile;      // Mirrow.ini exists
        SettingsRecordStatus status;
        bool badCopy;       // dta4.res.bad is kept
        int warnings;
        std::int32_t mmsi;  // what the record holds afterwards
    } const cases[] = {
        {"missing record", false, false, false, false, SettingsRecordStatus::Missing, false, 1, 0},
        {"valid, saved by the chart program", true, true, false, true, SettingsRecordStatus::Valid, false, 0, 257123450},
        {"valid without the marker", true, false, false, true, SettingsRecordStatus::Valid, false, 1, 257123450},
        {"damaged, Mirrow.ini present", true, true, true, true, SettingsRecordStatus::BadCrcDiscarded, true, 2, 0},
        {"damaged, Mirrow.ini missing, marker kept", true, true, true, false, SettingsRecordStatus::BadCrcKept, true, 1, 257123450 ^ 0x10},
    };
    for (const auto& c : cases) {
        orveld::testing::TempProgramFolder folder;
        // This recorder takes the message box handler over from the fixture's, so the boxes of
        // this case are counted here. Its destructor clears the handler and does not give it back
        // to the fixture's recorder.
        MessageRecorder boxes;
        if (c.record) {
            SettingsImage s = chartRecord();
            // settingsRecordBytes sets the marker, as the chart program does.
            // setupSettingsRecordBytes adds none, and chartRecord() leaves the field at zero, so
            // the second form gives a valid CRC without a marker.
            std::string bytes = c.marker ? settingsRecordBytes(s) : setupSettingsRecordBytes(s);
            // Byte 12540 is the lowest byte of mmsi. Flipping 0x10 turns 0x7A into 0x6A, so the
            // CRC fails and a record that is kept shows 257123434 instead of 257123450.
            if (c.damaged) bytes[12540] = static_cast<char>(bytes[12540] ^ 0x10);
            folder.writeFile("dta4.res", bytes);
        }
        // The section holds no key of the program, so the existence of the file is what counts
        // here and the values checked below cannot come from it.
        if (c.mainFile) folder.writeFile("Mirrow.ini", "[Other]\r\nx=1\r\n");
        SetupSettings s;
        const auto report = s.ReadSettings(folder.path());
        EXPECT_EQ(report.record, c.status) << c.name;
        EXPECT_EQ(report.badRecordKept, c.badCopy) << c.name;
        EXPECT_EQ(folder.exists("dta4.res.bad"), c.badCopy) << c.name;
        EXPECT_EQ(static_cast<int>(boxes.boxes.size()), c.warnings) << c.name;
        for (const auto& caption : boxes.captions()) EXPECT_EQ(caption, kValidation) << c.name;
        EXPECT_EQ(s.image.get(F::mmsi), c.mmsi) << c.name;
        if (c.status == SettingsRecordStatus::BadCrcDiscarded) {
            SettingsImage expected;
            expected.set(F::tcp_adr, 6, "10.0.0.6");
            // The export address is expected even though the record was discarded, while
            // boat_length below has gone back to 0.
            EXPECT_EQ(s.exportAddress1, "10.0.0.6") << c.name;
            EXPECT_EQ(s.image.get(F::boat_length), 0) << c.name;
        }
    }
}

TEST_F(SetupSettingsTest, AlarmPortFollowsTheAlarmInputFromTheStart) {
    // A first start: no record, no Mirrow.ini. COM1 is not taken for the alarm port (its data would never be read).
    SetupSettings fresh;
    fresh.ReadSettings(home.path());
    // port_alarm counts ports from 0 while the slot counts from 1 and uses 0 for no port. A slot
    // port of 0 therefore gives 255, since a 0 here would mean COM1.
    EXPECT_EQ(fresh.image.get(F::port_alarm), 255);
    EXPECT_EQ(fresh.slotPort(kSlotAlarm), 0);
    EXPECT_EQ(fresh.slotId(kSlotAlarm), 17);
    // The two keys disagree on purpose: the slot says port 5 and port_alarm says COM1. The slot
    // wins, and 5 - 1 gives 4. release_ver=31 keeps the layout change from filling the slot from
    // port_alarm instead.
    home.writeFile("Mirrow.ini", "[NmeaPort]\r\nsensor_port_21=5\r\nport_alarm=0\r\n[Setup]\r\nrelease_ver=31\r\n");
    SetupSettings s;
    s.ReadSettings(home.path());
    EXPECT_EQ(s.image.get(F::port_alarm), 4);
}

TEST_F(SetupSettingsTest, TheMarkerIsNeverWrittenHere) {
    SettingsImage withoutMarker = chartRecord();
    home.writeFile("dta4.res", setupSettingsRecordBytes(withoutMarker));
    SetupSettings s;
    EXPECT_TRUE(s.ReadSettings(home.path()).markerMissing);
    (void)s.WriteSettings(home.path());
    // The marker occupies the four bytes at 20024. A save made here leaves them zero if they were
    // zero when read, so the missing marker stays visible to the next start.
    EXPECT_EQ(home.readFile("dta4.res").substr(20024, 4), std::string(4, '\0'));
    SetupSettings again;
    EXPECT_TRUE(again.ReadSettings(home.path()).markerMissing) << "warned again until the chart program saved";

    // The opposite case: a marker that came with the chart program's record has to survive a save
    // made here, because WriteSettings passes on the one it read.
    writeChartRecord(chartRecord());
    SetupSettings third;
    EXPECT_FALSE(third.ReadSettings(home.path()).markerMissing);
    (void)third.WriteSettings(home.path());
    SettingsImage back;
    EXPECT_EQ(readSettingsRecord(back, home.path() / "dta4.res", true), SettingsRecordStatus::Valid);
    EXPECT_EQ(back.get(F::marker), kSettingsMarker);
}

TEST_F(SetupSettingsTest, UnitMigrationsConvertValuesFromTheFileOnce) {
    // The INI holds whole metres until its flag says tenths. In the first case 5 m becomes 50
    // tenths, and safe_depth, which stays in metres, is raised from 3 to 5 so that it is not below
    // the draught. In the last case 5000 m would be 50000 tenths, which the 16-bit field holds at
    // 32767; the safe depth is then 3276.7 m rounded up to 3277.
    struct Case {
        const char* name;
        const char* file;
        std::int32_t recordTransducer;
        std::int16_t recordDraughtMin;
        std::int32_t transducer;
        std::int16_t draughtMin;
        std::int16_t draughtMax;
        std::int16_t safeDepth;
    } const cases[] = {
        {"metres in the file", "[ShipData]\r\nboat_transducer=2\r\n[Setup]\r\ndraught_min=5\r\ndraught_max=7\r\nsafe_depth=3\r\n", 0, 0,
         20, 50, 70, 5},
        {"flags set", "[ShipData]\r\nboat_transducer=2\r\nsounder_set_to_desi=1\r\n[Setup]\r\ndraught_min=5\r\ndraught_max=7\r\n"
                      "safe_depth=3\r\ndraught_set_to_desi=1\r\n", 0, 0, 2, 5, 7, 3},
        {"no keys: the record's tenths stay", "[Setup]\r\nunit_3=0\r\n", 35, 81, 35, 81, 0, 0},
        {"huge metres are held to the field", "[Setup]\r\ndraught_min=5000\r\n", 0, 0, 0, 32767, 0, 3277},
    };
    for (const auto& c : cases) {
        orveld::testing::TempProgramFolder folder;
        MessageRecorder boxes;
        SettingsImage record = chartRecord();
        // Just the case without keys has values other than 0 here. It shows that a record's depths
        // are already tenths and are not multiplied when the INI is silent.
        record.set(F::boat_transducer, c.recordTransducer);
        record.set(F::draught_min, c.recordDraughtMin);
        ASSERT_TRUE(writeSettingsRecord(record, folder.path() / "dta4.res"));
        folder.writeFile("Mirrow.ini", c.file);
        SetupSettings s;
        s.ReadSettings(folder.path());
        EXPECT_EQ(s.image.get(F::boat_transducer), c.transducer) << c.name;
        EXPECT_EQ(s.image.get(F::draught_min), c.draughtMin) << c.name;
        EXPECT_EQ(s.image.get(F::draught_max), c.draughtMax) << c.name;
        EXPECT_EQ(s.image.get(F::safe_depth), c.safeDepth) << c.name;
        (void)s.WriteSettings(folder.path());
        // Read again: nothing is converted a second time.
        SetupSettings again;
        // A second conversion would show at once: the 20 tenths of the first case would become
        // 200.
        again.ReadSettings(folder.path());
        EXPECT_EQ(again.image.get(F::boat_transducer), c.transducer) << c.name;
        EXPECT_EQ(again.image.get(F::draught_min), c.draughtMin) << c.name;
        EXPECT_EQ(again.image.get(F::safe_depth), c.safeDepth) << c.name;
        os::IniFile f(folder.path() / "Mirrow.ini");
        // These flags are what stops the conversion at the next reading, so a save must write them
        // together with the converted values, also when the file had neither flag before.
        EXPECT_TRUE(f.readBool("ShipData", "sounder_set_to_desi", false)) << c.name;
        EXPECT_TRUE(f.readBool("Setup", "draught_set_to_desi", false)) << c.name;
        // The chart program reads the same tenths from the file.
        SettingsImage chart;
        MainSettings main;
        SettingsHost host;
        (void)readSettingsRecord(chart, folder.path() / "dta4.res", true);
        // The chart program's reader works on the INI just saved. If values and flags did not
        // match, its depths would be wrong by a factor of ten.
        ASSERT_TRUE(ReadMainSettings(f, chart, main, host));
        EXPECT_EQ(chart.get(F::boat_transducer), c.transducer) << c.name;
        EXPECT_EQ(chart.get(F::draught_min), c.draughtMin) << c.name;
    }
}

TEST_F(SetupSettingsTest, AlarmInterfaceTypeIsDerivedWhenTheFileHasNone) {
    // Without alarm_com_type the type follows alr_ack_alarm, and without sensor_id_21 the alarm
    // slot's id follows the type: 0 gives 17 and 1 gives 18. The third case has both keys, so
    // nothing is derived and 15 is read as it stands.
    struct Case {
        const char* file;
        std::int16_t type;
        std::uint8_t alarmId;
    } const cases[] = {
        {"[Setup]\r\nalr_ack_alarm=1\r\nrelease_ver=31\r\n", 1, 18},
        {"[Setup]\r\nalr_ack_alarm=0\r\nrelease_ver=31\r\n", 0, 17},
        {"[ShipData]\r\nalarm_com_type=2\r\n[NmeaPort]\r\nsensor_id_21=15\r\n[Setup]\r\nrelease_ver=31\r\n", 2, 15},
    };
    for (const auto& c : cases) {
        orveld::testing::TempProgramFolder folder;
        MessageRecorder boxes;
        folder.writeFile("Mirrow.ini", c.file);
        SetupSettings s;
        s.ReadSettings(folder.path());
        EXPECT_EQ(s.image.get(F::alarm_com_type), c.type) << c.file;
        EXPECT_EQ(s.slotId(kSlotAlarm), c.alarmId) << c.file;
    }
}

TEST_F(SetupSettingsTest, OlderSensorLayoutIsMovedToTheOptionSlots) {
    // There is no release_ver, and that makes ReadSettings treat the file as the older layout and
    // move the slots.
    home.writeFile("Mirrow.ini",
                   "[NmeaPort]\r\nsensor_port_1=1\r\nsensor_port_3=2\r\nport_active_1=1\r\nport_active_2=1\r\n"
                   "port_active_4=1\r\nport_active_5=1\r\nport_active_9=1\r\nport_xmit_4=128\r\nport_xmit_9=129\r\n"
                   "port_alarm=2\r\nsensor_port_26=6\r\n");
    SetupSettings s;
    const auto report = s.ReadSettings(home.path());
    // Ports 4 and 9 are reported because their output masks, 128 and 129, both have bit 0x80 set.
    // The other active ports have no mask in the file.
    EXPECT_EQ(report.optionInputPorts, (std::vector<int>{4, 9}));
    std::vector<std::string> optionWarnings;
    // The missing dta4.res raises a box of its own, so the list is filtered by caption before it
    // is compared.
    for (const auto& b : messages.boxes)
        if (b.caption == "New Setup modification!") optionWarnings.push_back(b.text);
    EXPECT_EQ(optionWarnings, (std::vector<std::string>{"Select OPTION using data from input port 4!",
                                                        "Select OPTION using data from input port 9!"}));
    // Slot 20 is set to 17 first and then, with slots 16 to 29, to 49, in the order of the layout change.
    const std::pair<int, int> ids[] = {{7, 9},   {8, 9},   {9, 19},  {10, 19}, {20, 49}, {11, 29}, {13, 39}, {14, 8},
                                       {16, 49}, {21, 49}, {24, 49}, {25, 37}, {26, 35}, {27, 47}, {28, 38}, {29, 48}};
    for (const auto& [slot, id] : ids) EXPECT_EQ(s.slotId(slot), id) << "slot " << slot;
    // Option slots take the lowest active serial ports no slot uses: 4, 5, 9, then none.
    EXPECT_EQ(s.slotPort(21), 4);
    EXPECT_EQ(s.slotPort(22), 5);
    EXPECT_EQ(s.slotPort(23), 9);
    EXPECT_EQ(s.slotPort(24), 0);
    EXPECT_EQ(s.slotPort(kSlotAlarm), 3);   // port_alarm + 1
    EXPECT_EQ(s.slotPort(kSlotNavtex), 0);

    // With release_ver written, the next start leaves the slots alone.
    (void)s.WriteSettings(home.path());
    EXPECT_EQ(ini("Setup", "release_ver"), "31");
    // The layout change would set slot 16 to 49 again, so a 7 that survives the next start shows
    // that it did not run.
    s.setSlotId(16, 7);
    (void)s.WriteSettings(home.path());
    SetupSettings again;
    const auto second = again.ReadSettings(home.path());
    EXPECT_TRUE(second.optionInputPorts.empty());
    EXPECT_EQ(again.slotId(16), 7);
}

TEST_F(SetupSettingsTest, ReadingRulesOfMirrowIni) {
    home.writeFile("Mirrow.ini",
                   "[Setup]\r\ntc_ap_type=5\r\nvdr_port=13\r\nmonitor_forward_port=-1\r\nfitness_alarm_port=40\r\n"
                   "fitness_alarm_mode=2\r\noff_course_alarm_limit=455\r\nrelease_ver=31\r\nfuruno_net_own_ip=10.1.1.1\r\n"
                   "[Options]\r\nother_video_source=9\r\nInhibitMCaT=1\r\n"
                   "[ShipData]\r\nname=MV A VERY LONG SHIP NAME INDEED\r\nboat_length=70000\r\n");
    SetupSettings s;
    s.ReadSettings(home.path());
    // A choice outside its list falls back to a fixed value and not to the nearest one: autopilot
    // type 5 becomes 0, ports 13, -1 and 40 become 0 for no port, and video source 9 becomes -1.
    // The id of the track control slot follows the type, 38 for type 0 and 26 for type 3.
    EXPECT_EQ(s.autopilotType(), 0);
    EXPECT_EQ(s.slotId(kSlotTrackControl), 38);
    EXPECT_EQ(s.vdr_port, 0);
    EXPECT_EQ(s.monitor_forward_port, 0);
    EXPECT_EQ(s.image.get(F::fitness_alarm_port), 0);
    EXPECT_EQ(s.fitness_alarm_mode, 0);
    EXPECT_EQ(s.other_video_source, -1);
    EXPECT_TRUE(s.inhibitMCaT);
    // The file holds tenths of a degree. 455 gives 45 in the whole-number spin box and 45.5 in the
    // exact value, and the exact one has to be used for saving or the half degree would be lost.
    EXPECT_EQ(s.courseDiffSpin, 45);
    EXPECT_DOUBLE_EQ(s.offCourseLimitDegrees, 45.5);
    EXPECT_EQ(s.furuno_net_own_ip, "10.1.1.1");
    // The name is cut to the 20 characters of its field, and here the twentieth is a space that
    // stays.
    EXPECT_EQ(s.image.get(F::name), "MV A VERY LONG SHIP ");
    // 70000 does not fit the 16-bit field and is held at its maximum. A plain cast would wrap it
    // to 4464, which looks like a real length.
    EXPECT_EQ(s.image.get(F::boat_length), 32767);
    // Defaults of keys the file lacks.
    EXPECT_EQ(s.image.get(F::menu_toolbar), 2);
    EXPECT_TRUE(s.image.get(F::alarm_lane));
    EXPECT_TRUE(s.image.get(F::tc_class_AW));
    EXPECT_EQ(s.export_id, "Orveld 2");
    EXPECT_EQ(s.export_id2, "Orveld 3");
    EXPECT_TRUE(s.track_course_as_cts);
    (void)s.WriteSettings(home.path());
    EXPECT_EQ(ini("Setup", "off_course_alarm_limit"), "455");
    EXPECT_EQ(ini("Options", "other_video_source"), "-1");

    home.writeFile("Mirrow.ini", "[Setup]\r\ntc_ap_type=3\r\nrelease_ver=31\r\n");
    SetupSettings ap80;
    ap80.ReadSettings(home.path());
    EXPECT_EQ(ap80.slotId(kSlotTrackControl), 26);
}

TEST_F(SetupSettingsTest, WritingRulesAndUnknownKeys) {
    home.writeFile("Mirrow.ini", "; kept comment\r\n[Custom]\r\nfoo=bar\r\n[Setup]\r\nrelease_ver=31\r\nmystery=42\r\n");
    // The file is empty; that it exists is enough for replication_active=1 below.
    home.writeFile("SetRtReplicateActive.txt", "");
    SetupSettings s;
    s.ReadSettings(home.path());
    s.setTcpPort(2, 2222);
    s.setTcpAddress(2, "0.0.0.0");
    s.setTcpPort(3, 2222);
    s.setTcpAddress(3, "10.0.0.3");
    s.exportAddress1 = "192,168,10,200,999";
    s.exportAddress2 = "10.0.0.5";
    s.caption = "Orveld / Mirrow ECS Setup,     local Ip: [10.0.0.1]";
    s.setSlotId(kSlotAlarm, 15);
    const auto report = s.WriteSettings(home.path());
    EXPECT_TRUE(report.recordWritten);
    EXPECT_TRUE(report.iniWritten);
    EXPECT_EQ(ini("NmeaPort", "tcp_port_2"), "0");
    EXPECT_EQ(ini("NmeaPort", "tcp_port_3"), "2222");
    // Commas become points and the text is cut to 15 characters, the length of the longest dotted
    // IPv4 address. That leaves the first three groups, 200 and the last point. Address 6 belongs
    // to exportAddress1 and address 5 to exportAddress2.
    EXPECT_EQ(ini("NmeaPort", "tcp_adr_6"), "192.168.10.200.");
    EXPECT_EQ(ini("NmeaPort", "tcp_adr_5"), "10.0.0.5");
    // Here the derivation runs the other way: id 15 on the alarm slot gives interface type 2, and
    // alr_ack_alarm is 0 because it goes with type 1.
    EXPECT_EQ(ini("ShipData", "alarm_com_type"), "2");
    EXPECT_EQ(ini("Setup", "alr_ack_alarm"), "0");
    EXPECT_EQ(ini("Setup", "release_ver"), "31");
    EXPECT_EQ(ini("Info", "Setup"), "ver. 1.7.31");
    // Square brackets mark a section in an INI file, and the caption is written with round ones.
    EXPECT_EQ(ini("Info", "Caption"), "Orveld / Mirrow ECS Setup,     local Ip: (10.0.0.1)");
    EXPECT_EQ(ini("Info", "replication_active"), "1");
    EXPECT_EQ(ini("Setup", "use_davodo_sdk"), "0");
    EXPECT_EQ(ini("Setup", "furuno_net_own_ip"), "<none>") << "read, never written";
    EXPECT_EQ(ini("Custom", "foo"), "bar");
    EXPECT_EQ(ini("Setup", "mystery"), "42");
    // rfind with position 0 can match at the very start alone, so this checks that the comment is
    // still the first line of the file.
    EXPECT_EQ(home.readFile("Mirrow.ini").rfind("; kept comment", 0), 0U);
    SetupSettings back;
    back.ReadSettings(home.path());
    EXPECT_EQ(back.exportAddress1, "192.168.10.200.");
}

TEST_F(SetupSettingsTest, FailedWritesAreReportedAndKeepTheOldFiles) {
    writeChartRecord(chartRecord());
    home.writeFile("Mirrow.ini", "[Setup]\r\nrelease_ver=31\r\n");
    SetupSettings s;
    s.ReadSettings(home.path());
    const std::string before = home.readFile("dta4.res");
    // Reading may have raised boxes of its own; they are dropped so that the count below covers
    // the save.
    messages.boxes.clear();
    // The hook lets every step through by returning true, except the rename onto dta4.res. The new
    // content has been prepared by then, and this is the last moment at which the old record can
    // still be kept.
    os::setWriteHookForTesting([](const char* step, const fs::path& file) {
        return !(std::string_view(step) == "rename" && file.filename() == "dta4.res");
    });
    s.image.set(F::boat_length, std::int16_t{77});
    const auto report = s.WriteSettings(home.path());
    // The hook is global to the process and is removed before the checks, since a failing ASSERT
    // leaves the test at once and would carry it into later tests.
    os::setWriteHookForTesting(nullptr);
    EXPECT_FALSE(report.recordWritten);
    EXPECT_FALSE(report.recordError.empty());
    EXPECT_TRUE(report.iniWritten) << "the INI is written all the same";
    EXPECT_EQ(home.readFile("dta4.res"), before);
    ASSERT_EQ(messages.boxes.size(), 1U);
    EXPECT_EQ(messages.boxes[0].caption, "dta4.res write Error !");

    // A Mirrow.ini that cannot be read is never overwritten (it would lose every other key).
    orveld::testing::TempProgramFolder other;
    // A directory of that name exists but cannot be read as a file, which gives a read error and
    // not the case of a missing INI.
    fs::create_directory(other.path() / "Mirrow.ini");
    MessageRecorder boxes;
    SetupSettings t;
    const auto read = t.ReadSettings(other.path());
    EXPECT_TRUE(read.iniReadFailed);
    EXPECT_NE(std::find(boxes.captions().begin(), boxes.captions().end(), ".ini file read Error !"), boxes.captions().end());
    const auto written = t.WriteSettings(other.path());
    EXPECT_FALSE(written.iniWritten);
    EXPECT_EQ(boxes.captions().back(), ".ini file write Error !");
}

TEST_F(SetupSettingsTest, DerivationsBeforeASave) {
    SetupSettings s;
    s.setSlotPort(0, 1);                        // Position 1 on COM1
    s.setSlotPort(kSlotMonitorControl, 2);      // display monitor on COM2
    s.setBaudCode(2, kBaud38400);
    s.setXmit(2, 0x0F);
    s.setSlotPort(kSlotTrackControl, 3);
    s.setAutopilotType(3);
    s.setSlotPort(kSlotControlUnit, 4);
    s.setXmit(4, 0x01);
    s.setSlotPort(kSlotNavtex, 5);
    s.setSlotPort(kSlotCamera, 6);
    s.setSlotPort(kSlotAlarm, 7);
    s.setXmit(7, 0x04);
    s.setXmit(8, 0x02);                         // an output-only port
    s.setSlotPort(1, 13);                       // Position 2 on IP 1 (TCP port 0: off)
    s.setSlotPort(2, 14);                       // COG/SOG 1 on IP 2
    s.setTcpPort(2, 10110);
    s.setPortActive(11, true);                  // stale flag
    s.CollectSettings();
    // A port is active when a slot reads from it or when it has an output mask, as port 8 shows
    // with no slot at all. Port 14 is the second TCP connection and counts because its TCP port is
    // set.
    for (int p : {1, 2, 3, 4, 5, 6, 7, 8, 14}) EXPECT_TRUE(s.portActive(p)) << p;
    // Port 13 has a slot but TCP port 0, so it stays off. Port 11 had its flag set by hand without
    // any use, which shows that the flags are worked out anew and not added to.
    for (int p : {9, 10, 11, 12, 13}) EXPECT_FALSE(s.portActive(p)) << p;
    EXPECT_EQ(s.baudCode(2), kBaud9600);
    EXPECT_EQ(s.xmit(2), 0);
    // Autopilot type 3 forces 38400 on its port. With type 2 further down, the rate chosen by hand
    // stays.
    EXPECT_EQ(s.baudCode(3), kBaud38400);
    EXPECT_EQ(s.baudCode(4), kBaud19200);
    EXPECT_EQ(s.xmit(4), 0);
    EXPECT_EQ(s.baudCode(5), kBaud4800);
    EXPECT_EQ(s.baudCode(6), kBaud4800);
    // The alarm slot is on port 7, and port_alarm counts from 0, hence 6. Taking the port away
    // below gives 255.
    EXPECT_EQ(s.image.get(F::port_alarm), 6);
    EXPECT_EQ(s.xmit(7), 0);
    // Output is cleared on the ports of the display monitor, the control unit and the alarm input,
    // but a port with output and no slot keeps its mask.
    EXPECT_EQ(s.xmit(8), 2);
    s.setSlotPort(kSlotAlarm, 0);
    s.setAutopilotType(2);
    s.setBaudCode(3, kBaud9600);
    s.CollectSettings();
    EXPECT_EQ(s.image.get(F::port_alarm), 255);
    EXPECT_EQ(s.baudCode(3), kBaud9600) << "the NP5500's rate is the operator's";
}

// Found in use: with NAVTEX read from COM1 beside every other sensor of a 38400 feed, a save made COM1
// 4800 and slowed the whole feed. The receiver's rate is forced only on a port of its own.
TEST_F(SetupSettingsTest, NavtexOnASharedPortKeepsThePortsRate) {
    // In the first case Position 1 shares COM1, so the 38400 of the feed stays. With no other
    // input, or with one on port 2, COM1 belongs to NAVTEX alone and is set to 4800.
    const struct {
        int otherInputPort;   // Position 1's port, 0 none
        std::uint8_t expected;
    } cases[] = {{1, kBaud38400}, {0, kBaud4800}, {2, kBaud4800}};
    for (const auto& c : cases) {
        SetupSettings s;
        s.setSlotPort(0, static_cast<std::uint8_t>(c.otherInputPort));
        s.setSlotPort(kSlotNavtex, 1);
        s.setBaudCode(1, kBaud38400);
        s.setXmit(1, 0x01);
        s.CollectSettings();
        EXPECT_EQ(s.baudCode(1), c.expected) << "other input on port " << c.otherInputPort;
        // The output mask is cleared in every case, also when the rate of the shared port is kept.
        EXPECT_EQ(s.xmit(1), 0) << "no output on the NAVTEX receiver's port";
    }
}

// Found in use: a save wrote sensor_id_4=0 and sensor_id_6=0 (the GNS id) for COG/SOG 2 and Heading 2,
// ids their rows do not offer. Such an id is left as the file has it; a port number that names no port
// is kept as read.
TEST_F(SetupSettingsTest, IdsTheRowDoesNotOfferAndUnknownPortsAreLeftAsTheFileHasThem) {
    home.writeFile("Mirrow.ini", "[NmeaPort]\r\nsensor_id_2=77\r\nsensor_port_2=99\r\nsensor_id_9=50\r\n"
                                 "sensor_id_16=5\r\n[Setup]\r\nrelease_ver=31\r\n");
    SetupSettings s;
    s.ReadSettings(home.path());
    (void)s.WriteSettings(home.path());
    EXPECT_EQ(ini("NmeaPort", "sensor_id_2"), "77") << "an id Position 2 does not offer stays as the file has it";
    EXPECT_EQ(ini("NmeaPort", "sensor_port_2"), "99");
    EXPECT_EQ(ini("NmeaPort", "sensor_id_4"), "<none>") << "COG/SOG 2 of a zero record";
    EXPECT_EQ(ini("NmeaPort", "sensor_id_6"), "<none>") << "Heading 2 of a zero record";
    EXPECT_EQ(ini("NmeaPort", "sensor_id_9"), "50") << "TTD, offered";
    EXPECT_EQ(ini("NmeaPort", "sensor_id_16"), "5") << "a slot without a row keeps its id";
    // A choice the row offers is written.
    s.setSlotId(3, 11);
    (void)s.WriteSettings(home.path());
    // Slot 3 is written as sensor_id_4, the key that was left out above while its id was 0.
    EXPECT_EQ(ini("NmeaPort", "sensor_id_4"), "11");
}

// Files written by the chart program, saved by the configuration program, read by the chart program
// again: the same values, and keys neither program knows are kept.
TEST_F(SetupSettingsTest, ChartProgramFilesSurviveASaveHere) {
    // Both unit flags and release_ver are present, so neither the conversion to tenths nor the
    // layout change may alter these values. port_alarm=2 agrees with sensor_port_21=3, one
    // counting from 0 and the other from 1.
    home.writeFile("Mirrow.ini",
                   "[NmeaPort]\r\nsensor_port_1=1\r\nsensor_id_1=1\r\nsensor_txt_1=GPS 1\r\nsensor_port_5=2\r\n"
                   "sensor_id_5=20\r\nsensor_port_21=3\r\nsensor_id_21=18\r\nsensor_port_29=4\r\nsensor_id_29=38\r\n"
                   "port_active_1=1\r\nport_active_2=1\r\nport_active_3=1\r\nport_active_4=1\r\nport_active_6=1\r\n"
                   "port_baud_1=1\r\nport_baud_2=2\r\nport_baud_3=1\r\nport_baud_4=1\r\nport_baud_6=1\r\nport_xmit_6=7\r\n"
                   "tcp_adr_1=192.168.1.20\r\ntcp_port_1=0\r\nexport_id=Bridge 2\r\nconning_ip=1\r\nport_alarm=2\r\n"
                   "[ShipData]\r\nboat_length=182\r\nboat_width=28\r\nboat_transducer=25\r\nsounder_set_to_desi=1\r\n"
                   "name=MV EXAMPLE\r\nmmsi=257123450\r\nalarm_com_type=1\r\nmenu_toolbar=1\r\n"
                   "[MenuSetup]\r\nalarm_lane=1\r\nsafety=12\r\n"
                   "[Setup]\r\ndraught_min=72\r\ndraught_max=95\r\nsafe_depth=8\r\ndraught_set_to_desi=1\r\nalr_ack_alarm=1\r\n"
                   "tc_ap_type=0\r\ntc_crs_delta=20\r\ntc_lane_delta=2\r\ntc_speed_min=3\r\ntc_spd_std=12\r\ntc_index_std=30\r\n"
                   "tc_turn_std=5\r\ntc_radius_min=20\r\ntc_max_wol=50\r\ntc_rot_max=20\r\ntc_warning=2\r\n"
                   "tc_heading_diff=5\r\ntc_position_diff=10\r\nvdr_port=9\r\nunit_3=1\r\nrelease_ver=31\r\n"
                   "off_course_alarm_limit=300\r\nthird_party_key=keep me\r\n"
                   "[Elsewhere]\r\nanything=1\r\n");
    // The chart program starts, reads and saves.
    MainSettings main;
    SettingsHost host;
    SettingsImage chart;
    (void)readSettingsRecord(chart, home.path() / "dta4.res", true);
    {
        // The block ends the life of this IniFile before the configuration program opens and
        // rewrites the same file.
        os::IniFile f(home.path() / "Mirrow.ini");
        ASSERT_TRUE(ReadMainSettings(f, chart, main, host));
        // The rules adjust the image after reading, so they must run before the record and the INI
        // are written. The second start below repeats the same order to make the two images
        // comparable.
        ApplyMainSettingsRulesAfterReading(chart, main, host);
        ASSERT_TRUE(writeSettingsRecord(chart, home.path() / "dta4.res"));
        ASSERT_TRUE(WriteMainSettings(f, chart, main, host));
    }
    // The configuration program reads and saves without a change.
    SetupSettings s;
    const auto report = s.ReadSettings(home.path());
    EXPECT_EQ(report.record, SettingsRecordStatus::Valid);
    EXPECT_FALSE(report.markerMissing);
    const auto written = s.WriteSettings(home.path());
    ASSERT_TRUE(written.recordWritten && written.iniWritten);
    // The chart program reads again: the same record and the same values.
    MainSettings main2;
    SettingsImage chart2;
    EXPECT_EQ(readSettingsRecord(chart2, home.path() / "dta4.res", true), SettingsRecordStatus::Valid);
    // Opened after the save, so that it holds the file as the configuration program left it.
    os::IniFile f(home.path() / "Mirrow.ini");
    ASSERT_TRUE(ReadMainSettings(f, chart2, main2, host));
    ApplyMainSettingsRulesAfterReading(chart2, main2, host);
    // The whole image is compared, fields that no INI key covers included. Going byte by byte
    // makes a failure name the offset of the first difference.
    for (std::size_t i = 0; i < kSettingsImageSize; ++i)
        ASSERT_EQ(chart.bytes()[i], chart2.bytes()[i]) << "record byte " << i;
    EXPECT_EQ(main2.vdr_port, 9);
    EXPECT_EQ(main2.unit_3, true);
    EXPECT_EQ(main2.export_id, "Bridge 2");
    EXPECT_EQ(main2.off_course_alarm_limit, 300);
    EXPECT_EQ(f.readString("Setup", "third_party_key", ""), "keep me");
    EXPECT_EQ(f.readString("Elsewhere", "anything", ""), "1");
    // Still 72 and 25 tenths. A conversion that overlooked the flags would have given 720 and 250.
    EXPECT_EQ(chart2.get(F::draught_min), 72);
    EXPECT_EQ(chart2.get(F::boat_transducer), 25);
    EXPECT_EQ(chart2.sensorSlot(1), (SensorSlot{1, 1, "GPS 1"}));
}

}  // namespace
}  // namespace orveld::setup
