/*
 * Checks how the program's settings are read from an ini file, corrected, limited and saved again.
 * Most tests pass a short ini text through ReadMainSettings and then
 * ApplyMainSettingsRulesAfterReading, and compare the record image and the MainSettings object
 * with what is expected. The save tests go the other way, through WriteMainSettings or through
 * SaveSettings, into a temporary program folder. SaveSettings works on a global image, a global
 * host and a remembered failure state, so those tests set these up first and put them back at the
 * end. Message boxes are caught by the fixture and counted, and a write hook makes chosen file
 * writes fail.
 */
#include "chartprogram/startup/MainSettingsFile.h"

#include "chartprogram/common/SettingsHost.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SaveSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orveld {
namespace {

namespace F = SettingsFields;

// Stands in for the running program. It keeps what the settings code pushes to it, so a test can
// see that the call was made, and answers questions from fields that a test may change first.
class RecordingHost : public SettingsHost {
public:
    bool special = false;
    // No expected layout is negative, so -1 cannot pass for a value that was really handed over.
    int layout = -1;
    int screenW = 1280;
    int screenH = 1024;
    // SaveSettings skips its work while this is false.
    bool complete = true;
    void setSpecialWarningChecked(bool checked) override { special = checked; }
    void setToolbarLayout(int l) override { layout = l; }
    int screenWidth() const override { return screenW; }
    int screenHeight() const override { return screenH; }
    bool startupComplete() const override { return complete; }
    // SaveSettings copies these values into the global image before it writes. WriteMainSettings
    // alone does not: the read-back test keeps its own copy_after of 46370.5.
    bool liveState(LiveState& out) const override {
        out.copyDate = 46000.25;
        out.conningMode = 6;   // only the two low bits are kept
        out.routeSlot2 = 17;
        out.colourMode = 2;
        out.aisButtonDown = true;
        return true;
    }
    std::vector<std::pair<std::string, bool>> chartDatabaseEntries() const override {
        // The names carry a count in brackets that must not reach the file: "  World [3]" is saved
        // under the key World, without the leading spaces. "[7]" has nothing before the bracket,
        // so no name is left to save it under.
        return {{"  World [3]", true}, {"[7]", false}, {"Harbour", false}};
    }
};

class MainSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures this fixture and stores each request instead of showing it.
        // Returning Ok at once lets the code under test go on without an operator.
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
    }
    // The handler holds a pointer to this fixture, which is destroyed after the test, so it must
    // be taken out here.
    void TearDown() override { os::setMessageBoxHandler(nullptr); }

    // Reads text over the given record and applies the rules after reading.
    void read(std::string_view text) {
        auto ini = os::IniFile::fromText(text);
        // A failed ASSERT leaves only this helper, not the test that called it. The rules below
        // are then not applied, but the caller's checks still run.
        ASSERT_TRUE(ReadMainSettings(*ini, s, m, host));
        ApplyMainSettingsRulesAfterReading(s, m, host);
    }

    // What is in the image before a read matters: many keys missing from the file keep the value
    // found here. A test that reads more than once therefore starts each read with a new image.
    SettingsImage s;
    MainSettings m;
    RecordingHost host;
    std::vector<os::MessageBoxRequest> boxes;
};

TEST_F(MainSettingsFileTest, AnEmptyFileGivesTheFixedDefaultsAndKeepsTheRecord) {
    // These four values are set before the read to tell two kinds of default apart: the length and
    // the time zone survive an empty file, while rt_activate falls back to its fixed default.
    s.set(F::boat_length, std::int16_t{120});
    s.set(F::time_zone, std::int16_t{-4});
    s.set(F::rt_activate, true);
    s.set(F::track_period_index, std::int16_t{4});
    read("");
    EXPECT_EQ(s.get(F::boat_length), 120);
    EXPECT_EQ(s.get(F::time_zone), -4);
    EXPECT_EQ(s.get(F::ais_active), 7);
    // The range follows from the ais_active index: 7 gives 9999.0 here, and index 3 gives 5.0 in
    // the migration cases.
    EXPECT_EQ(m.aisActivationRangeNm, 9999.0);
    EXPECT_EQ(s.get(F::menu_toolbar), 2);
    // This is 0 because alr_ack_alarm is not set in the image. With that flag set, the same empty
    // file gives 1.
    EXPECT_EQ(s.get(F::alarm_com_type), 0);
    EXPECT_FALSE(s.get(F::rt_activate)) << "fixed default 0, not the record";
    EXPECT_TRUE(s.get(F::alarm_lane));
    EXPECT_TRUE(s.get(F::tc_class_AW));
    EXPECT_TRUE(s.get(F::ais_track_line));
    EXPECT_TRUE(m.alarm_legacy_mode);
    EXPECT_TRUE(m.alarm_set_number_to_type);
    EXPECT_FALSE(m.alarm_send_warnings);
    // The limit is kept in tenths of a degree, so 900 is 90 degrees, just as 125 becomes 12.5 in a
    // case below.
    EXPECT_EQ(m.off_course_alarm_limit, 900);
    EXPECT_EQ(m.route_to_radar_port, 15003);
    EXPECT_EQ(m.udp_from_radar_port, 10028);
    EXPECT_EQ(m.route_to_radar_local_ip, "0.0.0.0");
    EXPECT_EQ(m.ecdis_video_source, 4);
    EXPECT_EQ(m.other_video_source[3], -1);
    EXPECT_EQ(m.track_select_last_num_days, 7.0) << "from the record's track period index 4";
    // The host starts with false, so true can only come from a call made during the read or the
    // rules after it.
    EXPECT_TRUE(host.special);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainSettingsFileTest, MigrationsAndRulesWhileReading) {
    // One row is one small ini text with its own check. The callbacks are plain function pointers,
    // so their lambdas cannot capture the fixture and are given the image and the settings as
    // arguments.
    struct Case {
        const char* name;
        const char* text;
        // Fills the image before the read; null where a new image is good enough.
        void (*prepare)(SettingsImage&);
        void (*check)(const SettingsImage&, const MainSettings&);
    } const cases[] = {
        {"transducer in metres converted once", "[ShipData]\nboat_transducer=12\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) { EXPECT_EQ(s.get(F::boat_transducer), 120); }},
        {"transducer already in tenths", "[ShipData]\nboat_transducer=12\nsounder_set_to_desi=1\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) { EXPECT_EQ(s.get(F::boat_transducer), 12); }},
        // Found in review: the record's value (already tenths) was multiplied again on every start.
        {"record transducer not converted again", "[ShipData]\nboat_length=90\n",
         [](SettingsImage& s) { s.set(F::boat_transducer, std::int32_t{120}); },
         [](const SettingsImage& s, const MainSettings&) { EXPECT_EQ(s.get(F::boat_transducer), 120); }},
        {"record draughts not converted again", "[Setup]\ndraught=50\n",
         [](SettingsImage& s) {
             // Neither key is in this row's file, so both values come from the record and must
             // stay as they are. A second conversion would turn 75 into 750.
             s.set(F::draught_max, std::int16_t{75});
             s.set(F::safe_depth, std::int16_t{3});
         },
         [](const SettingsImage& s, const MainSettings&) {
             EXPECT_EQ(s.get(F::draught_max), 75);
             EXPECT_EQ(s.get(F::safe_depth), 3);
         }},
        {"draught in metres beyond the field", "[Setup]\ndraught_max=5000\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) { EXPECT_EQ(s.get(F::draught_max), 32767); }},
        {"draughts in metres converted, safety depth follows", "[Setup]\ndraught_min=3\ndraught_max=7\nsafe_depth=2\n",
         nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             // Metres are multiplied by ten: 3 gives 30 and 7 gives 70. In the row before this one
             // 5000 would give 50000, more than a signed 16-bit field can hold, so the field gets
             // its highest value, 32767.
             EXPECT_EQ(s.get(F::draught_min), 30);
             EXPECT_EQ(s.get(F::draught_max), 70);
             // The 2 in the file gives way to 7, the greatest draught in metres. Unlike the
             // draughts, the safety depth is not in tenths.
             EXPECT_EQ(s.get(F::safe_depth), 7);
         }},
        {"draughts already in tenths", "[Setup]\ndraught_set_to_desi=1\ndraught_max=75\nsafe_depth=2\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             EXPECT_EQ(s.get(F::draught_max), 75);
             // With draught_set_to_desi=1 there is no conversion, and the safety depth of 2 m then
             // stays although the draught is 7.5 m.
             EXPECT_EQ(s.get(F::safe_depth), 2);
         }},
        {"alarm_com_type -1 with alert acknowledgement", "", [](SettingsImage& s) { s.set(F::alr_ack_alarm, true); },
         [](const SettingsImage& s, const MainSettings&) { EXPECT_EQ(s.get(F::alarm_com_type), 1); }},
        {"alarm_com_type given", "[ShipData]\nalarm_com_type=2\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) { EXPECT_EQ(s.get(F::alarm_com_type), 2); }},
        {"ais_active index gives the range", "[ShipData]\nais_active=3\n", nullptr,
         [](const SettingsImage&, const MainSettings& m) { EXPECT_EQ(m.aisActivationRangeNm, 5.0); }},
        {"display set from characters", "[MenuSetup]\nshow_1=101\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             // Each character sets one flag from the left, and flags beyond the end of a short
             // text are 0 here, as they are in a new image.
             EXPECT_EQ(s.flagsText(F::show_1), "1010000000000000000000");
         }},
        {"curved vector and AIS CPA alarm always start off", "[MenuSetup]\ncurved_vector=1\nais_alarm_cpa=1\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             // The file asks for both with 1, and both are still off after the read.
             EXPECT_FALSE(s.get(F::curved_vector));
             EXPECT_FALSE(s.get(F::ais_alarm_cpa));
         }},
        {"symbol image above 49", "[Dialogs]\nsymb_imsge_1=50\nsymb_imsge_2=49\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             // A value above 49 is replaced by 40, not lowered to the limit; 49 itself is
             // accepted.
             EXPECT_EQ(s.get(F::symb_imsge, 1), 40);
             EXPECT_EQ(s.get(F::symb_imsge, 2), 49);
         }},
        {"integers taken as flags", "[Setup]\nradar_cursor2=5\nshow_navtex=-1\n[Options]\nthick_night_sightlines=3\n",
         nullptr,
         [](const SettingsImage& s, const MainSettings& m) {
             // Any integer other than 0 counts as on, negative ones included: 5, -1 and 3 all give
             // true.
             EXPECT_TRUE(s.get(F::radar_cursor2));
             EXPECT_TRUE(s.get(F::show_navtex));
             EXPECT_TRUE(m.thick_night_sightlines);
         }},
        {"all alarm sounds off", "[Options]\nalarm_sound_pc=0\nalarm_sound_monitor=0\nalarm_sound_keyboard=0\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             // When the file turns off all three sounds, all three come back on, so an alarm is
             // not left without a sound.
             EXPECT_TRUE(s.get(F::alarm_sound_pc));
             EXPECT_TRUE(s.get(F::alarm_sound_monitor));
             EXPECT_TRUE(s.get(F::alarm_sound_keyboard));
         }},
        {"one alarm sound on", "[Options]\nalarm_sound_pc=0\nalarm_sound_monitor=1\nalarm_sound_keyboard=0\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             // One sound left on is enough for the zero of another to be respected.
             EXPECT_FALSE(s.get(F::alarm_sound_pc));
             EXPECT_TRUE(s.get(F::alarm_sound_monitor));
         }},
        {"PZQN port switched on", "[Options]\nserial_PZQN_port=5\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) { EXPECT_TRUE(s.get(F::port_active, 5)); }},
        {"TTD mode from sensor slot 8", "[NmeaPort]\nsensor_id_8=50\n", nullptr,
         [](const SettingsImage&, const MainSettings& m) { EXPECT_TRUE(m.ttdMode); }},
        {"off-course alarm forced on for autopilot kind 2", "[Setup]\ntc_ap_type=2\noff_course_alarm_enabled=0\n", nullptr,
         [](const SettingsImage&, const MainSettings& m) { EXPECT_TRUE(m.off_course_alarm_enabled); }},
        {"off-course alarm read for kind 1", "[Setup]\ntc_ap_type=1\noff_course_alarm_limit=125\n", nullptr,
         [](const SettingsImage&, const MainSettings& m) {
             // For kind 1 the alarm is not forced on, as it is for kind 2 even against a 0 in the
             // file. The limit of 125 tenths is still turned into 12.5 degrees.
             EXPECT_FALSE(m.off_course_alarm_enabled);
             EXPECT_DOUBLE_EQ(m.offCourseLimitDegrees, 12.5);
         }},
        {"sensor text cut to 20 characters", "[NmeaPort]\nsensor_txt_3=ABCDEFGHIJKLMNOPQRSTUVWXYZ\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             // The text has 26 letters, and the first 20 of them end at T.
             EXPECT_EQ(s.get(F::sensor_txt, 3), "ABCDEFGHIJKLMNOPQRST");
         }},
        {"network address cut to 15 characters", "[NmeaPort]\ntcp_adr_2=1234567890123456789\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) { EXPECT_EQ(s.get(F::tcp_adr, 2), "123456789012345"); }},
        {"anchor degrees to chart-engine units", "[AnchorGuard]\nanchor_N=59.5\nanchor_E=-10.25\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             // The expected value goes through the same deg2nrm conversion, so the two can be
             // compared exactly.
             EXPECT_EQ(s.get(F::anchor_N), deg2nrm(59.5));
             EXPECT_EQ(s.get(F::anchor_E), deg2nrm(-10.25));
         }},
        // A position that is no number or lies off the globe: the anchor is up and the watch Off.
        {"anchor latitude beyond the pole", "[AnchorGuard]\nanchor_mode=3\nanchor_up=0\nanchor_N=91\nanchor_E=10\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             // Latitude 91 is past the pole, so the file's anchor_up=0 and anchor_mode=3 are
             // overruled and the latitude becomes 0, although the longitude of 10 is valid.
             EXPECT_TRUE(s.get(F::anchor_up));
             EXPECT_EQ(s.get(F::anchor_mode), 0);
             EXPECT_EQ(s.get(F::anchor_N), 0);
         }},
        {"anchor longitude that is no number", "[AnchorGuard]\nanchor_mode=2\nanchor_up=0\nanchor_N=59\nanchor_E=east\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             // One bad coordinate is enough: the latitude of 59 is valid, but "east" cannot be
             // read as a number.
             EXPECT_TRUE(s.get(F::anchor_up));
             EXPECT_EQ(s.get(F::anchor_mode), 0);
         }},
        {"anchor longitude 180", "[AnchorGuard]\nanchor_mode=2\nanchor_up=0\nanchor_N=-90\nanchor_E=180\n", nullptr,
         [](const SettingsImage& s, const MainSettings&) {
             // The limits themselves, -90 and 180, still count as positions on the globe, so the
             // anchor state from the file stands.
             EXPECT_FALSE(s.get(F::anchor_up));
             EXPECT_EQ(s.get(F::anchor_mode), 2);
             EXPECT_EQ(s.get(F::anchor_N), deg2nrm(-90.0));
         }},
        {"track days from the file", "[Setup]\ntrack_select_last_num_days=2.5\n", nullptr,
         [](const SettingsImage&, const MainSettings& m) { EXPECT_EQ(m.track_select_last_num_days, 2.5); }},
        {"a bad number keeps the default", "[ShipData]\nboat_length=abc\n",
         [](SettingsImage& s) { s.set(F::boat_length, std::int16_t{77}); },
         [](const SettingsImage& s, const MainSettings&) { EXPECT_EQ(s.get(F::boat_length), 77); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys missing from a row's text keep what the image holds, so without a new image one row
        // would leak into the next.
        s = SettingsImage{};
        m = MainSettings{};
        // This has to come after the reset, which would wipe it, and before the read, which takes
        // its defaults from it.
        if (c.prepare) c.prepare(s);
        read(c.text);
        c.check(s, m);
    }
}

// Writes one value at a time and checks what is left of it. Most values outside a range move to
// the nearest limit, for example tc_crs_delta 2 to 5 and 61 to 60, while anchor_range falls back
// to 0.
TEST_F(MainSettingsFileTest, LimitsAfterReading) {
    struct Case {
        const char* key;
        // The field type carries its width, so byte fields and 16-bit fields need separate tables.
        Field<std::uint8_t> field;
        int value;
        int expected;
    } const byteCases[] = {
        {"tc_crs_delta", F::tc_crs_delta, 2, 5},        {"tc_crs_delta", F::tc_crs_delta, 61, 60},
        {"tc_lane_delta", F::tc_lane_delta, 6, 5},      {"tc_speed_min", F::tc_speed_min, 9, 5},
        {"tc_spd_std", F::tc_spd_std, 4, 5},            {"tc_spd_std", F::tc_spd_std, 30, 30},
        {"tc_index_std", F::tc_index_std, 0, 5},        {"tc_index_std", F::tc_index_std, 101, 100},
        {"tc_turn_std", F::tc_turn_std, 0, 1},          {"tc_turn_std", F::tc_turn_std, 11, 10},
        {"tc_radius_min", F::tc_radius_min, 0, 1},      {"tc_radius_min", F::tc_radius_min, 200, 100},
        {"tc_max_wol", F::tc_max_wol, 9, 10},           {"tc_max_wol", F::tc_max_wol, 101, 100},
        {"tc_rot_max", F::tc_rot_max, 1, 2},            {"tc_rot_max", F::tc_rot_max, 36, 35},
        {"tc_heading_diff", F::tc_heading_diff, 0, 1},  {"tc_heading_diff", F::tc_heading_diff, 31, 30},
        {"tc_position_diff", F::tc_position_diff, 0, 1}, {"tc_position_diff", F::tc_position_diff, 101, 100},
        {"tc_warning", F::tc_warning, 5, 4},
    };
    for (const auto& c : byteCases) {
        SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.value));
        s = SettingsImage{};
        m = MainSettings{};
        read("[Setup]\n" + std::string(c.key) + "=" + std::to_string(c.value) + "\n");
        EXPECT_EQ(s.get(c.field), c.expected);
    }
    // These fields are signed, so values below zero can be tried as well: wp_index_std -1 becomes
    // 0, and wp_turn_std 150 becomes 100.
    struct WordCase {
        const char* key;
        Field<std::int16_t> field;
        int value;
        int expected;
    } const wordCases[] = {
        {"wp_spd_std", F::wp_spd_std, 4, 5},     {"wp_spd_std", F::wp_spd_std, 501, 500},
        {"wp_index_std", F::wp_index_std, -1, 0}, {"wp_index_std", F::wp_index_std, 101, 100},
        {"wp_turn_std", F::wp_turn_std, -5, 0},   {"wp_turn_std", F::wp_turn_std, 150, 100},
    };
    for (const auto& c : wordCases) {
        SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.value));
        s = SettingsImage{};
        read("[Setup]\n" + std::string(c.key) + "=" + std::to_string(c.value) + "\n");
        EXPECT_EQ(s.get(c.field), c.expected);
    }
    // The accepted values are 0 to 11. Here 12 does not become 11 but 0, the same result as for
    // -1.
    struct AnchorCase {
        int value;
        int expected;
    } const anchorCases[] = {{-1, 0}, {0, 0}, {11, 11}, {12, 0}};
    for (const auto& c : anchorCases) {
        s = SettingsImage{};
        read("[AnchorGuard]\nanchor_range=" + std::to_string(c.value) + "\n");
        EXPECT_EQ(s.get(F::anchor_range), c.expected) << c.value;
    }
}

// The autopilot kind is settled together with the limits that depend on it: the same turn rate and
// warning values give different results for kinds 3 and 7.
TEST_F(MainSettingsFileTest, TrackControlKindDecidesRotAndWarningLimits) {
    read("[Setup]\ntc_ap_type=3\ntc_rot_max=20\ntc_warning=4\n");
    EXPECT_FALSE(m.trackControlAvailable);
    // Kind 3 lowers the highest turn rate from 20 to 8 and the warning from 4 to 3. Both values
    // lie inside the general limits of 35 and 4, so it is the kind that cuts them.
    EXPECT_EQ(s.get(F::tc_rot_max), 8);
    EXPECT_EQ(s.get(F::tc_warning), 3);

    // The results of kind 3 must not serve as defaults for the second read.
    s = SettingsImage{};
    m = MainSettings{};
    read("[Setup]\ntc_ap_type=7\ntc_rot_max=20\ntc_warning=4\n");
    EXPECT_TRUE(m.trackControlAvailable);
    // Kind 7 is not kept but becomes 0, which leaves track control available and both values as
    // the file gave them.
    EXPECT_EQ(s.get(F::tc_ap_type), 0);
    EXPECT_EQ(s.get(F::tc_rot_max), 20);
    EXPECT_EQ(s.get(F::tc_warning), 4);
}

TEST_F(MainSettingsFileTest, ToolbarLayoutAndAlarmLevel) {
    struct Case {
        int menuToolbar;
        int width;
        int height;
        int expected;
    } const cases[] = {{0, 2560, 1024, 0}, {1, 1280, 1024, 1}, {2, 1920, 1080, 1}, {2, 1280, 1024, 0}, {2, 1536, 1024, 0}};
    for (const auto& c : cases) {
        s = SettingsImage{};
        // The size must be in the host before the read, because the layout is worked out from it
        // then.
        host.screenW = c.width;
        host.screenH = c.height;
        read("[ShipData]\nmenu_toolbar=" + std::to_string(c.menuToolbar) + "\n[Setup]\nalarm_volume=25000\n");
        EXPECT_EQ(m.toolbarLayout, c.expected) << c.menuToolbar << " " << c.width << "x" << c.height;
        // The chosen layout is stored in the settings and also passed on to the host; the two must
        // agree.
        EXPECT_EQ(host.layout, c.expected);
        EXPECT_EQ(m.alarmLevel, 4);
    }
}

TEST_F(MainSettingsFileTest, AudibleAreaAlarmsAreClearedWithOneNotice) {
    read("[MenuSetup]\nalarm_resare=1\n");
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].caption, "Orveld");
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // text begins with these words.
    EXPECT_EQ(boxes[0].text.rfind("PLEASE NOTE THE FOLLOWING ALARM BEHAVIOUR CHANGE:", 0), 0U);
    EXPECT_FALSE(s.get(F::alarm_resare));

    // The next save writes all three as 0, so a second start gives no notice.
    auto ini = os::IniFile::fromText("[MenuSetup]\nalarm_resare=1\n");
    testing::TempProgramFolder home;
    // This ini object was made from text, so it is given a file name for the save to write to.
    ini->setFileName(home.path() / "Mirrow.ini");
    ASSERT_TRUE(WriteMainSettings(*ini, s, m, host));
    // The first notice is still in the list; without this the check after the second read would
    // count it.
    boxes.clear();
    os::IniFile again(home.path() / "Mirrow.ini");
    ASSERT_TRUE(ReadMainSettings(again, s, m, host));
    EXPECT_TRUE(boxes.empty());
    // The fallback "?" tells a key that was written as 0 from one that is missing.
    EXPECT_EQ(again.readString("MenuSetup", "alarm_caution", "?"), "0");
}

TEST_F(MainSettingsFileTest, FileFromAnotherProgramKeepsExtrasAndReadsAnyLetterCase) {
    testing::TempProgramFolder home;
    // Section and key names differ in case from those the program uses, and the text also has
    // Windows line ends, a comment line, an unknown key and an unknown section.
    home.writeFile("Mirrow.ini",
                   "; written by the configuration program\r\n"
                   "[shipdata]\r\nBOAT_LENGTH=150\r\nMmsi=257123450\r\nAIS_ACTIVE=2\r\nhull_colour=blue\r\n"
                   "[MENUSETUP]\r\nTime_Zone=-7\r\nSHOW_STD=0110\r\n"
                   "[RouteSnapshot]\r\nroute=12\r\n");
    os::IniFile ini(os::mapPath("Mirrow.ini"));
    ASSERT_TRUE(ReadMainSettings(ini, s, m, host));
    EXPECT_EQ(s.get(F::boat_length), 150);
    EXPECT_EQ(s.get(F::mmsi), 257123450);
    EXPECT_EQ(s.get(F::time_zone), -7);
    // Only the four flags given in the file are compared.
    EXPECT_EQ(s.flagsText(F::show_std).substr(0, 4), "0110");
    // A change from 2 to 5 shows that the save updates the key already in the file, whose name is
    // in capitals there.
    s.set(F::ais_active, std::int16_t{5});
    ASSERT_TRUE(WriteMainSettings(ini, s, m, host));

    // A new object reads the file from disk, so the checks see what was saved and not what the
    // first object holds in memory.
    os::IniFile back(os::mapPath("Mirrow.ini"));
    EXPECT_EQ(back.readString("ShipData", "hull_colour", ""), "blue");
    EXPECT_EQ(back.readString("RouteSnapshot", "route", ""), "12");
    EXPECT_EQ(back.readInteger("ShipData", "boat_length", 0), 150) << "not a saved key: left as written";
    EXPECT_EQ(back.readInteger("ShipData", "ais_active", 0), 5);
    EXPECT_EQ(back.readInteger("MenuSetup", "time_zone", 0), -7);
    EXPECT_EQ(back.readString("Info", "Orveld", ""), "Ver. 4.7.x.31");
    // The fallbacks here are the opposite of the expected values, so a missing key fails the test
    // in both lines.
    EXPECT_TRUE(back.readBool("SelectedChartDBs", "World", false));
    EXPECT_FALSE(back.readBool("SelectedChartDBs", "Harbour", true));
    EXPECT_FALSE(back.sectionExists("7")) << "an entry without a name would have become a section line";
    EXPECT_FALSE(back.valueExists("Setup", "tc_ap_type")) << "keys of the configuration program are not written";
}

TEST_F(MainSettingsFileTest, SavedValuesReadBackTheSame) {
    s.set(F::copy_after, 46370.5);
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds. This fraction of a day has no exact binary
    // form, unlike the half day above, and shows that seconds survive the text format.
    s.set(F::obj_sel_from, 45000.0 + 3723.0 / 86400.0);
    s.set(F::anchor_N, deg2nrm(59.91));
    s.set(F::anchor_E, deg2nrm(10.75));
    s.setFlagsFromText(F::navtex_stations, "1001");
    m.distance_odometer = 1234.5;
    m.track_select_last_num_days = 0.25;
    testing::TempProgramFolder home;
    os::IniFile ini(home.path() / "Mirrow.ini");
    ASSERT_TRUE(WriteMainSettings(ini, s, m, host));
    const std::string text = home.readFile("Mirrow.ini");
    // The whole part counts days from 1899-12-30, so 46370 is 2026-12-14, and the fraction .5 is
    // noon.
    EXPECT_NE(text.find("copy_after=2026-12-14 12:00:00"), std::string::npos) << text;
    EXPECT_NE(text.find("distance_odometer=1234.5"), std::string::npos) << "point as decimal mark";

    // Empty targets make sure that the values compared below come from the file and not from
    // earlier contents.
    SettingsImage back;
    MainSettings mb;
    os::IniFile again(home.path() / "Mirrow.ini");
    ASSERT_TRUE(ReadMainSettings(again, back, mb, host));
    EXPECT_DOUBLE_EQ(back.get(F::copy_after), 46370.5);
    // The tolerance is in days: 1e-9 of a day is less than a tenth of a millisecond.
    EXPECT_NEAR(back.get(F::obj_sel_from), s.get(F::obj_sel_from), 1e-9);
    // The file holds degrees, so the position is converted on the way out and again on the way in,
    // and must come back without losing a single unit.
    EXPECT_EQ(back.get(F::anchor_N), s.get(F::anchor_N));
    EXPECT_EQ(back.get(F::anchor_E), s.get(F::anchor_E));
    // Four flags were set from the text; the fifth character shows that the next one stayed 0.
    EXPECT_EQ(back.flagsText(F::navtex_stations).substr(0, 5), "10010");
    EXPECT_EQ(mb.distance_odometer, 1234.5);
    EXPECT_EQ(mb.track_select_last_num_days, 0.25);
}

TEST(SettingsDateTime, FixedFormatAndPlainValues) {
    struct Case {
        const char* text;
        double expected;
    } const cases[] = {
        {"1899-12-30 00:00:00", 0.0}, {"2026-12-14 12:00:00", 46370.5}, {"2026-12-14", 46370.0},
        {"46370.25", 46370.25},       {"garbage", -1.0},                 {"2026-13-01 00:00:00", -1.0},
        {"", -1.0},
    };
    // The second argument is what comes back for unusable text. A date without a time means
    // midnight, a plain number is taken as the day count itself, and a thirteenth month is
    // refused.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(parseSettingsDateTime(c.text, -1.0), c.expected) << c.text;
    EXPECT_EQ(formatSettingsDateTime(46370.5), "2026-12-14 12:00:00");
    // A number far beyond any calendar date is written as day zero.
    EXPECT_EQ(formatSettingsDateTime(1e300), "1899-12-30 00:00:00");
}

// Two conditions each stop a save: the MMSI is still the preset one, or startup is not complete.
// They are tried one at a time, and neither may leave a file behind.
TEST_F(MainSettingsFileTest, SaveSettingsWritesNothingUntilConfiguredAndStarted) {
    testing::TempProgramFolder home;
    // SaveSettings takes its host and its image from global state, so the fixture's own s and m
    // play no part here.
    setSettingsHost(&host);
    resetSettingsImageForTesting();
    settingsImage().set(F::mmsi, kPresetMmsi);
    EXPECT_TRUE(SaveSettings(false).skipped);
    // The MMSI is now a configured one, so only the unfinished startup can cause the next skip.
    settingsImage().set(F::mmsi, std::int32_t{257000000});
    host.complete = false;
    EXPECT_TRUE(SaveSettings(false).skipped);
    EXPECT_FALSE(home.exists("dta4.res"));
    EXPECT_FALSE(home.exists("Mirrow.ini"));
    host.complete = true;
    const SaveSettingsResult r = SaveSettings(false);
    EXPECT_TRUE(r.recordWritten);
    EXPECT_TRUE(r.mainSettingsWritten);
    EXPECT_EQ(home.readFile("dta4.res").size(), 20032U);
    // The host is a member of this fixture, so a pointer left behind would outlive it.
    setSettingsHost(nullptr);
    resetSettingsImageForTesting();
}

TEST_F(MainSettingsFileTest, SaveSettingsCopiesTheLiveStateAndRepeatsItself) {
    testing::TempProgramFolder home;
    setSettingsHost(&host);
    resetSettingsImageForTesting();
    settingsImage().set(F::mmsi, std::int32_t{257000000});
    ASSERT_TRUE(SaveSettings(false).recordWritten);
    // Both files are kept as text so that a second save with nothing changed can be compared byte
    // for byte.
    const std::string record = home.readFile("dta4.res");
    const std::string ini = home.readFile("Mirrow.ini");
    EXPECT_DOUBLE_EQ(settingsImage().get(F::copy_after), 46000.25);
    // The live value 6 is 110 in binary; its two low bits are 10, which is 2.
    EXPECT_EQ(settingsImage().get(F::conning), 2);
    EXPECT_EQ(settingsImage().get(F::route_slot2), 17);
    EXPECT_EQ(settingsImage().get(F::colour_mode), 2);
    EXPECT_TRUE(settingsImage().get(F::ais_button_down));
    EXPECT_EQ(settingsImage().get(F::marker), 1234);
    ASSERT_TRUE(SaveSettings(false).mainSettingsWritten);
    EXPECT_EQ(home.readFile("dta4.res"), record);
    EXPECT_EQ(home.readFile("Mirrow.ini"), ini);
    setSettingsHost(nullptr);
    resetSettingsImageForTesting();
}

TEST_F(MainSettingsFileTest, FailedWriteOfTheSettingsFileGivesItsReason) {
    testing::TempProgramFolder home;
    os::IniFile ini(home.path() / "Mirrow.ini");
    // The hook is asked before a step of writing a file, and false makes that step fail. The
    // string_view is needed because comparing the bare pointer with a literal would compare
    // addresses, not text.
    os::setWriteHookForTesting([](const char* step, const std::filesystem::path&) { return std::string_view(step) != "write"; });
    EXPECT_FALSE(WriteMainSettings(ini, s, m, host));
    // The hook is global and would make writes fail in later tests too.
    os::setWriteHookForTesting(nullptr);
    EXPECT_FALSE(ini.lastError().empty());
    EXPECT_TRUE(boxes.empty());   // SaveSettings reports it, once
}

// A full disk under the settings record: its temporary file is the full device, whose writes fail with "No space
// left on device" as a full disk's do. The record already written stays whole, the operator is told why, and
// the next save writes it once there is room.
TEST_F(MainSettingsFileTest, ARecordThatFindsTheDiskFullIsToldAndTheOldOneKept) {
    testing::TempProgramFolder home;
    setSettingsHost(&host);
    resetSettingsImageForTesting();
    // The save state remembers which failures have been told; a failure left over from another
    // test would keep the box away.
    resetSettingsSaveStateForTesting();
    settingsImage().set(F::mmsi, std::int32_t{257000000});
    ASSERT_TRUE(SaveSettings(false).recordWritten);
    const std::string record = home.readFile("dta4.res");
    boxes.clear();
    // The record is first written under this temporary name, so the link sends those writes to the
    // full device while dta4.res itself is not touched.
    std::filesystem::create_symlink("/dev/full", home.path() / "dta4.res.tmp");
    // A different number makes the new record differ from the old one, so the comparisons below
    // can tell which of them is on disk.
    settingsImage().set(F::mmsi, std::int32_t{257000001});
    const SaveSettingsResult full = SaveSettings(false);
    EXPECT_FALSE(full.recordWritten);
    // The two files are saved independently: a failed record does not hold back Mirrow.ini.
    EXPECT_TRUE(full.mainSettingsWritten);
    EXPECT_EQ(home.readFile("dta4.res"), record);
    ASSERT_EQ(boxes.size(), 1u);
    for (const char* part : {"The settings record dta4.res cannot be written (", "No space left on device",
                             "Settings changed from now on are not saved."})
        EXPECT_NE(boxes[0].text.find(part), std::string::npos) << part << "\n" << boxes[0].text;
    // Nothing is repaired by the test in between, so the link to the full device must not stand in
    // the way of the next save.
    EXPECT_TRUE(SaveSettings(false).recordWritten);
    EXPECT_NE(home.readFile("dta4.res"), record);
    setSettingsHost(nullptr);
    resetSettingsImageForTesting();
    resetSettingsSaveStateForTesting();
}

// Found 2026-12: a save that kept failing (a folder that cannot be written) was written to stderr every
// 10 s, and the settings file's box came again with every periodic save. Each change is told once.
TEST_F(MainSettingsFileTest, FailingSavesAreReportedOncePerChange) {
    testing::TempProgramFolder home;
    setSettingsHost(&host);
    resetSettingsImageForTesting();
    resetSettingsSaveStateForTesting();
    settingsImage().set(F::mmsi, std::int32_t{257000000});
    // Being static, it can be used by the hook's lambda without a capture and changed from step to
    // step.
    static int failing = 0;   // 1 the record, 2 the settings file, 3 both
    os::setWriteHookForTesting([](const char*, const std::filesystem::path& file) {
        const bool record = file.filename() == "dta4.res";
        // Bit 1 fails the record and bit 2 fails the other file, so 3 fails both. With 1, the hook
        // answers false for dta4.res and true for Mirrow.ini.
        return !((failing & 1) && record) && !((failing & 2) && !record);
    });
    struct Step {
        int failing;
        std::vector<std::string> captions;   // boxes shown by this save
        // The first flag stands for a failing record, the second for a failing settings file.
        SettingsSaveState state;
    };
    // The order matters, because each save is judged against the state left by the one before. In
    // the fourth step the record is already known to fail, so only the settings file gets a box;
    // in the last one its failure is new again after a good save.
    const Step steps[] = {
        {0, {}, {false, false}},
        {1, {"Settings not saved"}, {true, false}},
        {1, {}, {true, false}},                       // still failing: nothing again
        {3, {".ini file write Error !"}, {true, true}},
        {3, {}, {true, true}},
        {0, {}, {false, false}},                      // both written again: the log says so, no box
        {2, {".ini file write Error !"}, {false, true}},
    };
    std::int32_t length = 100;
    for (const Step& step : steps) {
        failing = step.failing;
        boxes.clear();
        settingsImage().set(F::boat_off, ++length);   // Mirrow.ini is written only when it changes
        const SaveSettingsResult r = SaveSettings(false);
        std::vector<std::string> captions;
        for (const auto& b : boxes) captions.push_back(b.caption);
        EXPECT_EQ(captions, step.captions) << "failing " << step.failing;
        EXPECT_EQ(settingsSaveState(), step.state) << "failing " << step.failing;
        EXPECT_EQ(r.recordError.empty(), !(step.failing & 1));
        EXPECT_EQ(r.mainSettingsError.empty(), !(step.failing & 2));
    }
    // The boxes of the last step are still in the list, as it is cleared only at the start of a
    // step.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "If message is persistent call Support!");
    // A skipped save (preset MMSI) changes nothing.
    settingsImage().set(F::mmsi, kPresetMmsi);
    boxes.clear();
    EXPECT_TRUE(SaveSettings(false).skipped);
    // This is the state left by the last step. The extra parentheses keep the macro from splitting
    // its argument at the comma inside the braces.
    EXPECT_EQ(settingsSaveState(), (SettingsSaveState{false, true}));
    os::setWriteHookForTesting(nullptr);
    setSettingsHost(nullptr);
    resetSettingsImageForTesting();
    resetSettingsSaveStateForTesting();
}

// The chart settings file is written only while its mark is set and the engine is 502 or newer, and the
// mark is cleared only once the file is saved: a failed save is tried again by the next one.
TEST_F(MainSettingsFileTest, ChartSettingsMarkSurvivesAFailedSave) {
    // Adds the chart engine's side to the recording host: a version, the mark for changed
    // overrides, and a count of how often they were asked for.
    struct ChartHost : RecordingHost {
        bool changed = true;
        int version = 502;
        int writes = 0;
        int chartEngineVersion() const override { return version; }
        bool presentationOverridesChanged() const override { return changed; }
        // Counting here shows attempts, not saved files. The one key written gives the test
        // something to look for in ChartSettings.ini.
        void writeClassOverrides(os::IniFile& ini) override {
            ++writes;
            ini.writeInteger("0", "ACHBRT", -1);
        }
        // Called after the file has been saved; it is the only place here where the mark is
        // cleared.
        void classOverridesSaved() override { changed = false; }
    } chart;
    testing::TempProgramFolder home;
    setSettingsHost(&chart);
    resetSettingsImageForTesting();
    resetSettingsSaveStateForTesting();
    settingsImage().set(F::mmsi, std::int32_t{257000000});

    // One below the needed version: the overrides are not even asked for, although the mark is
    // set.
    chart.version = 501;
    (void)SaveSettings(false);
    EXPECT_EQ(chart.writes, 0);
    EXPECT_FALSE(home.exists("ChartSettings.ini"));

    chart.version = 502;
    // Only the chart settings file fails; the record and Mirrow.ini are still written.
    os::setWriteHookForTesting([](const char*, const std::filesystem::path& file) { return file.filename() != "ChartSettings.ini"; });
    (void)SaveSettings(false);
    os::setWriteHookForTesting(nullptr);
    // The overrides were collected once, but since the file did not reach the disk the mark must
    // still be set.
    EXPECT_EQ(chart.writes, 1);
    EXPECT_TRUE(chart.changed);
    EXPECT_FALSE(home.exists("ChartSettings.ini"));

    (void)SaveSettings(false);
    EXPECT_EQ(chart.writes, 2);
    EXPECT_FALSE(chart.changed);
    EXPECT_NE(home.readFile("ChartSettings.ini").find("ACHBRT=-1"), std::string::npos);
    (void)SaveSettings(false);
    EXPECT_EQ(chart.writes, 2);   // nothing changed since: not written again

    // The host is a local object of this test, so the global pointer to it must be cleared before
    // it goes out of scope.
    setSettingsHost(nullptr);
    resetSettingsImageForTesting();
    resetSettingsSaveStateForTesting();
}

// The demonstration settings file of data/default: one feed on COM1 carries every sensor a demo needs.
TEST_F(MainSettingsFileTest, DemonstrationFileAssignsEveryDemoSensorToCom1) {
    // The folder comes from a macro that the build must define, so the test checks the settings
    // file that is really delivered and not a copy.
    const auto file = std::filesystem::path(ORVELD_DEFAULT_DATA_DIR) / "Mirrow.ini";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const os::IniFile ini(file);
    // Called directly and not through the read helper, so the rules after reading are not applied
    // and the checks show what reading alone gives.
    ASSERT_TRUE(ReadMainSettings(ini, s, m, host));
    EXPECT_TRUE(s.get(F::port_active, 1));
    EXPECT_EQ(s.get(F::mmsi), 999000001);
    EXPECT_EQ(s.get(F::port_alarm), 255);
    struct Slot {
        int slot;
        int id;
        const char* sensor;
    };
    // A slot must have both the right port and the right sentence number. The AIS and route slots
    // are expected to have number 0.
    for (const Slot& c : {Slot{1, 1, "position 1 (GGA)"}, Slot{3, 10, "course/speed 1 (VTG)"}, Slot{5, 20, "heading 1 (HDT)"},
                          Slot{8, 50, "radar targets 1 (TTD, TLB)"}, Slot{12, 0, "AIS"}, Slot{13, 30, "depth (DPT)"},
                          Slot{15, 0, "route"}, Slot{26, 37, "NAVTEX (NRX)"}}) {
        EXPECT_EQ(s.sensorSlot(c.slot).port, 1) << c.sensor;
        EXPECT_EQ(s.sensorSlot(c.slot).sentenceId, c.id) << c.sensor;
    }
    // The demo's crossing vessel comes in tracked target data, which is read only in TTD mode.
    EXPECT_TRUE(m.ttdMode);
    // The demo's NAVTEX messages are taken only while NAVTEX is in use.
    EXPECT_TRUE(s.get(F::show_navtex));
    // Own ship must be seen at the demonstration's scales: the symbol, and the outline where it is large enough.
    EXPECT_TRUE(s.get(F::shipsign));
    EXPECT_TRUE(s.get(F::shipoutline));
    // The depth shading of a 10 m safety contour between the 5 m and 20 m contours (items 1 of their boxes).
    EXPECT_EQ(s.get(F::safety), 10);
    EXPECT_EQ(s.get(F::shallow_cont), 1);
    EXPECT_EQ(s.get(F::deep_cont), 1);
}

// Tests the decision about what to tell apart from any file: the state before the save and its
// result go in, and the reports come out.
TEST(SettingsSaveReports, TextsOfEachChange) {
    SaveSettingsResult failed;
    failed.recordError = "rename: Is a directory";
    failed.mainSettingsError = "write: No space left on device";
    // Nothing was failing before, so both errors are news. Each gives a box for the operator and a
    // line for the log.
    auto reports = SettingsSaveReports({}, failed);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].boxText.find("dta4.res cannot be written (rename: Is a directory)"), std::string::npos);
    EXPECT_EQ(reports[0].logLine, "dta4.res not written: rename: Is a directory");
    EXPECT_EQ(reports[1].boxCaption, ".ini file write Error !");
    EXPECT_EQ(reports[1].logLine, "Mirrow.ini not written: write: No space left on device");
    SaveSettingsResult good;
    good.recordWritten = good.mainSettingsWritten = true;
    // Both files were failing and are now written. A recovery goes to the log only, which is why
    // the box text is empty.
    reports = SettingsSaveReports({true, true}, good);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].boxText.empty());
    EXPECT_EQ(reports[0].logLine, "dta4.res written again");
    EXPECT_EQ(reports[1].logLine, "Mirrow.ini written again");
    // Good before and good now is no change, so nothing is reported.
    EXPECT_TRUE(SettingsSaveReports({}, good).empty());
    SaveSettingsResult skipped;
    skipped.skipped = true;
    // A skipped save wrote nothing, so it must not count as a recovery even though it carries no
    // error texts.
    EXPECT_TRUE(SettingsSaveReports({true, true}, skipped).empty());
}

}  // namespace
}  // namespace orveld
