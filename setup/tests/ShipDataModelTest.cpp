// The Specification and Track Control pages: ranges, the draught and safe-depth rules, typing in the
// depth boxes in any locale, the minimum turn radius, the ship picture's marks, name and MMSI.
#include "setup/ShipDataModel.h"

#include "testing/FakeClock.h"

#include <gtest/gtest.h>

#include <clocale>

namespace orveld::setup {
namespace {

namespace F = SettingsFields;

// Checks ShipDataModel, which puts the rules of the pages between the controls and the
// SettingsImage inside SetupSettings. The model works on the fixture's settings object, so a test
// sets starting values straight in the image, past the rules, and then acts through the model.
// SetValue stands for the up-down controls and mostly pulls a value into its range, while TypeText
// stands for the edit boxes and stores a text whole or refuses it. Draughts and the transducer
// depth are tenths of a metre, the safe depth is whole metres. The fake clock replaces the real
// one to make the pause in typing exact.
class ShipDataTest : public ::testing::Test {
protected:
    orveld::testing::FakeClock clock;
    void SetUp() override { os::setClockForTesting(&clock); }
    void TearDown() override { os::setClockForTesting(nullptr); }
    SetupSettings s;
};

TEST_F(ShipDataTest, RaisingTheMinimumDraughtMovesTheSafeDepth) {
    ShipDataModel ship(s);
    s.image.set(F::draught_max, std::int16_t{100});
    s.image.set(F::draught_min, std::int16_t{80});
    s.image.set(F::safe_depth, std::int16_t{6});
    EXPECT_TRUE(ship.SetValue(ShipControl::DepthMin, 81));
    EXPECT_EQ(s.image.get(F::draught_min), 81);
    // 81 tenths are 8.1 m, and the safe depth in whole metres is rounded up to 9, since 8 would
    // lie below the draught.
    EXPECT_EQ(s.image.get(F::safe_depth), 9);
    EXPECT_TRUE(ship.SetValue(ShipControl::DepthMin, 90));
    EXPECT_EQ(s.image.get(F::safe_depth), 9) << "9 m is not below 9.0 m";
    // Minimum and maximum hold each other: a value that would cross the other one is refused and
    // neither moves, unlike the safe depth, which follows.
    EXPECT_FALSE(ship.SetValue(ShipControl::DepthMin, 101)) << "above the maximum";
    EXPECT_FALSE(ship.SetValue(ShipControl::DepthMax, 89)) << "below the minimum";
    EXPECT_EQ(s.image.get(F::draught_max), 100);
    EXPECT_TRUE(s.modified);
}

TEST_F(ShipDataTest, SafeDepthBelowTheDraughtIsRefused) {
    ShipDataModel ship(s);
    s.image.set(F::draught_max, std::int16_t{120});
    s.image.set(F::draught_min, std::int16_t{81});
    s.image.set(F::safe_depth, std::int16_t{12});
    // Longer than the 800 ms that count as a pause in typing, so the model may rewrite the box.
    clock.advanceMs(2000);
    // 8 m is below the draught of 8.1 m. The call reports a refusal, yet the stored 12 is replaced
    // by 9, the lowest whole metre allowed.
    EXPECT_FALSE(ship.SetValue(ShipControl::SafeDepth, 8));
    EXPECT_EQ(s.image.get(F::safe_depth), 9) << "after a pause in typing the up-down shows the lowest allowed";
    ship.TypeText(ShipControl::SafeDepth, "5");
    EXPECT_EQ(s.image.get(F::safe_depth), 9) << "while typing nothing moves";
    ship.TypeText(ShipControl::SafeDepth, "15");
    EXPECT_EQ(s.image.get(F::safe_depth), 15);
}

TEST_F(ShipDataTest, TypedDepthsAcceptPointAndCommaInAnyLocale) {
    ShipDataModel ship(s);
    s.image.set(F::draught_max, std::int16_t{500});
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The text returned by setlocale may be overwritten by the next call, so it is copied before
    // the loop changes the locale.
    const std::string saved = old ? old : "C";
    for (const char* locale : {"C", "de_DE.UTF-8", "nb_NO.UTF-8"}) {
        // If a locale is not installed, the call fails and leaves the current one in force; the
        // cases then run under that one.
        std::setlocale(LC_NUMERIC, locale);
        struct Case {
            const char* text;
            int tenths;   // -1: nothing changes
        } const cases[] = {
            {"7.5", 75}, {"7,6", 76}, {"8", 80}, {"7.", -1}, {"7,", -1}, {".5", -1}, {"", -1}, {"x", -1}, {"7.55", 75},
        };
        for (const auto& c : cases) {
            // Every case starts from 1.0 m, which none of the texts stands for, so an unchanged 10
            // proves that nothing was stored. The last text, 7.55, gives 75: further decimals are
            // cut and not rounded.
            s.image.set(F::draught_min, std::int16_t{10});
            ship.TypeText(ShipControl::DepthMin, c.text);
            EXPECT_EQ(s.image.get(F::draught_min), c.tenths < 0 ? 10 : c.tenths) << locale << " \"" << c.text << "\"";
        }
    }
    // The locale belongs to the whole process and would otherwise reach the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ship.TypeText(ShipControl::DptDpt, "2,5");
    EXPECT_EQ(s.image.get(F::boat_transducer), 25);
    // Typing takes a comma, but the box is filled with a point whatever was typed.
    EXPECT_EQ(ship.EditText(ShipControl::DptDpt), "2.5");
}

// Found in use: "5000" typed as the ship's length stored 500, and "12x" as a distance stored 12: values
// nobody entered. A typed value outside the box's range or against the draught rules is refused, the stored
// one stays, and the refusal says which.
TEST_F(ShipDataTest, TypedValuesAreStoredWholeOrRefusedWithTheReason) {
    ShipDataModel ship(s);
    s.image.set(F::boat_length, std::int16_t{120});
    s.image.set(F::conn_stbd, std::int16_t{3});
    s.image.set(F::draught_min, std::int16_t{50});
    s.image.set(F::draught_max, std::int16_t{70});
    s.image.set(F::safe_depth, std::int16_t{6});
    // The range of the box is tested before the draught rules: 60 m breaks both and is refused for
    // the range, while 7.5 m lies inside the range and is refused for the maximum draught of 7.0
    // m.
    struct Case {
        ShipControl control;
        const char* text;
        int stored;           // the value afterwards
        const char* refusal;  // "" when stored
    } const cases[] = {
        {ShipControl::Length, "150", 150, ""},
        {ShipControl::Length, " 150 ", 150, ""},
        {ShipControl::Length, "5000", 120, "A whole number from 1 to 500; 120 stays stored."},
        {ShipControl::Length, "0", 120, "A whole number from 1 to 500; 120 stays stored."},
        {ShipControl::Length, "12x", 120, "A whole number from 1 to 500; 120 stays stored."},
        {ShipControl::Length, "", 120, "A whole number from 1 to 500; 120 stays stored."},
        {ShipControl::ConningStbd, "-12", -12, ""},
        {ShipControl::ConningStbd, "-51", 3, "A whole number from -50 to 50; 3 stays stored."},
        {ShipControl::DepthMin, "6,5", 65, ""},
        {ShipControl::DepthMin, "60", 50, "A depth from 0.1 to 50.0 m; 5.0 stays stored."},
        {ShipControl::DepthMin, "7.5", 50, "The minimum draught may not exceed the maximum draught (7.0 m); 5.0 stays stored."},
        {ShipControl::DepthMax, "4.5", 70, "The maximum draught may not be below the minimum draught (5.0 m); 7.0 stays stored."},
        {ShipControl::SafeDepth, "4", 6, "The safe depth may not be below the minimum draught (5.0 m); 6 stays stored."},
        {ShipControl::SafeDepth, "51", 6, "A depth from 1 to 50 m; 6 stays stored."},
        {ShipControl::SafeDepth, "6", 6, ""},
    };
    for (const auto& c : cases) {
        SetupSettings before = s;
        // The reason is asked for before the text is typed, because it quotes the value stored at
        // that moment.
        EXPECT_EQ(ship.TypedRefusal(c.control, c.text), c.refusal) << ShipControlRange(c.control).name << " \"" << c.text << "\"";
        EXPECT_EQ(ship.TypeText(c.control, c.text), *c.refusal == '\0') << c.text;
        EXPECT_EQ(ship.Value(c.control), c.stored) << ShipControlRange(c.control).name << " \"" << c.text << "\"";
        // Assigning back restores the same object the model works on, so each case starts from the
        // values set above.
        s = before;
    }
    // A stored value outside the range (a hand-edited file) shown in its box and left so is kept.
    s.image.set(F::boat_length, std::int16_t{0});
    // 0 is outside 1 to 500 but equals the stored value, so leaving the box untouched is no error
    // and does not alter the file's value.
    EXPECT_EQ(ship.TypedRefusal(ShipControl::Length, "0"), "");
    EXPECT_TRUE(ship.TypeText(ShipControl::Length, "0"));
    EXPECT_EQ(ship.Value(ShipControl::Length), 0);
}

TEST_F(ShipDataTest, EditBoxesAreRewrittenOnlyAfterAPauseInTyping) {
    ShipDataModel ship(s);
    EXPECT_TRUE(ship.mayRewriteEdit()) << "the first change after start rewrites at once";
    ship.NoteKeyStroke();
    EXPECT_FALSE(ship.mayRewriteEdit());
    // 799 ms is still typing and the next millisecond ends it, so the limit of 800 ms itself
    // counts as a pause.
    clock.advanceMs(799);
    EXPECT_FALSE(ship.mayRewriteEdit());
    clock.advanceMs(1);
    EXPECT_TRUE(ship.mayRewriteEdit());
}

TEST_F(ShipDataTest, MinimumTurnRadiusBoundsTheDefaultRadius) {
    ShipDataModel ship(s);
    s.image.set(F::tc_turn_std, std::uint8_t{1});
    ship.SetValue(ShipControl::RadiusMin, 11);
    // The bound is a tenth of the minimum radius, rounded up: 11 gives 2, 10 gives 1 and 100 gives
    // 10.
    EXPECT_EQ(ship.TurnStdMinimum(), 2);
    EXPECT_EQ(s.image.get(F::tc_turn_std), 2) << "raised to the bound";
    ship.SetValue(ShipControl::RadiusMin, 10);
    EXPECT_EQ(ship.TurnStdMinimum(), 1);
    // A lower bound does not pull the default radius down again; it is raised when needed and
    // otherwise left to the user.
    EXPECT_EQ(s.image.get(F::tc_turn_std), 2);
    ship.SetValue(ShipControl::TurnStd, 1);
    EXPECT_EQ(s.image.get(F::tc_turn_std), 1);
    ship.SetValue(ShipControl::RadiusMin, 100);
    EXPECT_EQ(s.image.get(F::tc_turn_std), 10);
}

TEST_F(ShipDataTest, RangesOfTheControls) {
    ShipDataModel ship(s);
    struct Case {
        ShipControl c;
        int set;
        int stored;
    } const cases[] = {
        {ShipControl::Length, 600, 500},   {ShipControl::Length, 0, 1},       {ShipControl::ConningStbd, -80, -50},
        {ShipControl::Screen, 30, 26},     {ShipControl::Screen, 10, 19},     {ShipControl::CrsDelta, 60, 45},
        {ShipControl::SpeedMin, 1, 2},     {ShipControl::RotMax, 40, 35},     {ShipControl::CourseDiffAlertLimit, 2, 5},
        {ShipControl::DptDpt, 300, 200},   {ShipControl::HDTdifference, 0, 1}, {ShipControl::MaxWol, 5, 10},
    };
    for (const auto& c : cases) {
        // Values set this way are clamped to the nearest end of the range, 600 to 500 and -80 to
        // -50, where the same number typed as text would be refused.
        ship.SetValue(c.c, c.set);
        EXPECT_EQ(ship.Value(c.c), c.stored) << ShipControlRange(c.c).name;
    }
    EXPECT_DOUBLE_EQ(s.offCourseLimitDegrees, 5.0);
    s.image.set(F::tc_rot_max, std::uint8_t{20});
    // The field counts tens of degrees per minute, so 20 is shown as 200. The degree sign is the
    // single byte 0xB0, not UTF-8.
    EXPECT_EQ(ship.RotMaxText(), "200 \xB0/min.");
}

TEST_F(ShipDataTest, ShipPictureMarks) {
    ShipDataModel ship(s);
    s.image.set(F::boat_length, std::int16_t{290});
    s.image.set(F::boat_width, std::int16_t{58});
    s.image.set(F::conn_bow, std::int16_t{58});
    s.image.set(F::conn_stbd, std::int16_t{-10});
    s.image.set(F::gps_bow1, std::int16_t{290});
    s.image.set(F::gps_stbd1, std::int16_t{29});
    s.image.set(F::dpt_bow, std::int16_t{100});
    ShipPicture p = ship.DrawShipSensors();
    // Lengthwise the scale is half a unit for a ship of 290, so 58 from the bow gives 29.
    // Crosswise a width of 58 is drawn one to one around the centre line at 29, and -10 to port
    // gives 19.
    EXPECT_EQ(p.conning.along, 29);
    EXPECT_EQ(p.conning.across, 19);
    EXPECT_EQ(p.gps1.along, 145);
    EXPECT_EQ(p.gps1.across, 58);
    EXPECT_EQ(p.depth.along, 50);
    EXPECT_EQ(p.depth.across, 29);
    // A length of 0 cannot serve as a divisor. Every mark then goes to the bow and the centre
    // line, even the conning position with its offset of -10.
    s.image.set(F::boat_length, std::int16_t{0});
    p = ship.DrawShipSensors();
    for (const ShipMark& m : {p.conning, p.gps1, p.gps2, p.depth, p.radar1, p.radar2}) {
        EXPECT_EQ(m.along, 0) << "a length of 0 puts every mark at the bow";
        EXPECT_EQ(m.across, 29) << "and on the centre line";
    }
}

TEST_F(ShipDataTest, NameMmsiSwitchesAndLists) {
    ShipDataModel ship(s);
    ship.SetName("mv example of a long name");
    // Upper case first of all, and then no more than the 20 characters the field holds.
    EXPECT_EQ(ship.Name(), "MV EXAMPLE OF A LONG");
    EXPECT_TRUE(ship.SetMmsiText("257 123 450"));
    EXPECT_EQ(s.image.get(F::mmsi), 257123450);
    EXPECT_EQ(ship.MmsiText(), "257123450");
    // Found in use: "12AB" was shown as 000000012 and saved as mmsi=12. Only nine digits are an MMSI.
    for (const char* refused : {"12", "12AB", "2571234509", "25712345X", "", "257 123 450 99"}) {
        // Cleared for each text, so that a refused one is seen to leave the settings unmodified.
        s.modified = false;
        EXPECT_FALSE(ship.SetMmsiText(refused)) << refused;
        EXPECT_EQ(s.image.get(F::mmsi), 257123450) << refused << " left the stored MMSI";
        EXPECT_FALSE(s.modified) << refused;
    }
    EXPECT_TRUE(ship.SetMmsiText("000000012"));
    // The number is stored as 12, and the leading zeros come back from padding to nine digits.
    EXPECT_EQ(ship.MmsiText(), "000000012");
    ship.SetMenuLayout(7);
    EXPECT_EQ(s.image.get(F::menu_toolbar), 2);
    ship.SetSwitch(F::HDTalarm, true);
    EXPECT_TRUE(s.image.get(F::HDTalarm));
    EXPECT_EQ(ShipDataModel::WaypointWarningItems(0).size(), 5U);
    EXPECT_EQ(ShipDataModel::WaypointWarningItems(1)[1], " Warning 2 min,  Alarm 30 sec.");
    EXPECT_EQ(ShipDataModel::WaypointWarningItems(2), (std::vector<std::string>{" Warning 3 min. before WOL", " Warning 4 min. before WOL",
                                                                                " Warning 5 min. before WOL", " Warning 6 min. before WOL"}));
    s.setAutopilotType(0);
    EXPECT_TRUE(ship.Anschutz2025GroupVisible());
    // The course difference limit shows for autopilot type 2, and for type 1 once the off-course
    // alarm is enabled; here type 0 has neither reason.
    EXPECT_FALSE(ship.CourseDiffLimitVisible());
    s.setAutopilotType(2);
    EXPECT_TRUE(ship.AnschutzNP5500GroupVisible());
    EXPECT_TRUE(ship.CourseDiffLimitVisible());
    s.setAutopilotType(1);
    s.off_course_alarm_enabled = true;
    EXPECT_TRUE(ship.CourseDiffLimitVisible());
}

TEST_F(ShipDataTest, EraseSecondaryPastTrack) {
    // Filled with a value other than 0, so that each zero found later comes from the erase. The
    // byte after the range gets a third value to reveal a write one byte too far.
    for (std::size_t i = 0; i < 11524; ++i) s.image.bytes()[i] = 0xAB;
    s.image.bytes()[11524] = 0x11;
    s.EraseSecondaryPastTrack();
    for (std::size_t i = 0; i < 11524; ++i) ASSERT_EQ(s.image.bytes()[i], 0) << i;
    EXPECT_EQ(s.image.bytes()[11524], 0x11) << "the next field is untouched";
}

}  // namespace
}  // namespace orveld::setup
