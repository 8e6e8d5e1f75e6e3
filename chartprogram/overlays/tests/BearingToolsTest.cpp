/*
 * Calls the handlers behind the bearing panels directly, without a window or an image, and checks
 * what they leave in the shared BearingToolState. A test sets the fields a handler depends on,
 * calls it, and reads the state back. The return value tells the caller what to show or whether
 * the input was taken: a caption, a bool, or an optional that is empty on refusal. Ranges stay in
 * nautical miles whichever unit is displayed. The route ETA and label tests at the end check texts
 * built from the inputs passed in.
 */
#include "chartprogram/overlays/BearingTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace orveld {
namespace {

// The state is one shared object, so it is reset on both sides of a test. Fields a test leaves
// alone have their reset values, such as NM as the unit and no EBL or VRM panel open.
class BearingToolsTest : public ::testing::Test {
protected:
    void SetUp() override { resetBearingToolStateForTesting(); }
    void TearDown() override { resetBearingToolStateForTesting(); }
    BearingToolState& b = bearingToolState();
};

// Steps are in NM even in metres mode: 0.0005399 NM is about 1 m, and the next two are about 10 m
// and 100 m. A limit belongs to the larger step, so 0.1 already takes 10 m and 24.0 takes 0.1 NM.
// A negative range steps by its size: -2.0 acts like 2.0.
TEST_F(BearingToolsTest, VrmStepsFollowTheUnitAndTheRange) {
    struct Case {
        double rangeNm;
        bool metres;
        double step;
    } const cases[] = {
        {0.09, true, 0.0005399}, {0.1, true, 0.005399}, {0.5, true, 0.005399}, {1.0, true, 0.05399},
        {2.0, true, 0.05399},    {-2.0, true, 0.05399}, {23.99, false, 0.01},  {24.0, false, 0.1},
        {239.9, false, 0.1},     {240.0, false, 1.0},   {0.0, false, 0.01},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(VrmStep(c.rangeNm, c.metres), c.step) << c.rangeNm << (c.metres ? " m" : " NM");
}

TEST_F(BearingToolsTest, UpDownStepsTheRangeInMetresMode) {
    b.EblVrmMetres = true;
    // The starting ranges keep clear of the limits between steps. 0.09 + 0.0005399 is still below
    // 0.1, so the step down equals the step up and leads back to the start.
    for (const auto& [from, step] : {std::pair{0.09, 0.0005399}, std::pair{0.5, 0.005399}, std::pair{2.0, 0.05399}}) {
        b.VrmRange = from;
        udVRMChangingEx(true);
        EXPECT_NEAR(b.VrmRange, from + step, 1e-12);
        udVRMChangingEx(false);
        EXPECT_NEAR(b.VrmRange, from, 1e-12);
    }
}

// 1852 m is exactly 1 NM. Reading stops where the number ends, so the unit typed after 2.25 does
// not matter.
TEST_F(BearingToolsTest, TypedRangeIsMetresInMetresModeAndTakesEitherSeparator) {
    b.EblVrmMetres = true;
    EXPECT_TRUE(edVRMChange("1852"));
    EXPECT_DOUBLE_EQ(b.VrmRange, 1.0);
    b.EblVrmMetres = false;
    EXPECT_TRUE(edVRMChange("1,5"));
    EXPECT_DOUBLE_EQ(b.VrmRange, 1.5);
    EXPECT_TRUE(edVRMChange("2.25 NM"));
    EXPECT_DOUBLE_EQ(b.VrmRange, 2.25);
    // Without the focus the field's text (written by the program) is not read back.
    EXPECT_FALSE(edVRMChange("7", false));
    EXPECT_DOUBLE_EQ(b.VrmRange, 2.25);
}

TEST_F(BearingToolsTest, TextsThatAreNotNumbersAreRefused) {
    b.VrmRange = 3;
    // Source 3 is the typed field. With another source edEBLChange would return false whatever the
    // text, and the checks below would say nothing about parsing.
    b.EblInputSource = 3;
    b.EblBearing = 12;
    // Standard conversions such as strtod accept nan and inf, so these need a refusal of their
    // own.
    for (const char* text : {"", "abc", ".", ",", "-", "nan", "inf", "-inf"}) {
        EXPECT_FALSE(LeadingTypedNumber(text).has_value()) << text;
        EXPECT_FALSE(edVRMChange(text)) << text;
        EXPECT_FALSE(edEBLChange(text)) << text;
    }
    EXPECT_DOUBLE_EQ(b.VrmRange, 3);
    EXPECT_DOUBLE_EQ(b.EblBearing, 12);
    // "1e999" reads as 1 (the exponent is not part of a typed value).
    EXPECT_DOUBLE_EQ(LeadingTypedNumber("1e999").value_or(-1), 1);
}

// 359.95 passes unchanged, but 359.96, which would read 360.0 at one decimal, is pulled back to
// 359.9. NaN compares false with both limits, so it needs its own way to 0.
TEST_F(BearingToolsTest, EblValuesAreClampedNeverRefused) {
    struct Case {
        double in, out;
    } const cases[] = {{0, 0}, {-0.0, 0}, {-5, 0}, {359.9, 359.9}, {359.95, 359.95}, {359.96, 359.9}, {400, 359.9},
                       {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 359.9}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ClampEblBearing(c.in), c.out) << c.in;
    udEBLChangingEx(3600);
    EXPECT_DOUBLE_EQ(b.EblBearing, 359.9);
    udEBLChangingEx(-1);
    EXPECT_DOUBLE_EQ(b.EblBearing, 0);
    b.EblInputSource = 3;
    // Clamped, not wrapped: 725.5 less two full turns would be 5.5.
    EXPECT_TRUE(edEBLChange("725,5"));
    EXPECT_DOUBLE_EQ(b.EblBearing, 359.9);
}

// EblInputSource picks the input that may change the bearing: 1 is the knob and 3 the typed field.
// With 2 both are refused and the bearing stays as it was.
TEST_F(BearingToolsTest, EachEblInputActsOnlyWhileItIsTheSource) {
    b.EblInputSource = 2;
    EXPECT_FALSE(edEBLChange("45"));
    EXPECT_FALSE(iKnobEBLPositionChange(45).has_value());
    EXPECT_DOUBLE_EQ(b.EblBearing, 0);
    b.EblInputSource = 1;
    // The position comes back in tenths of a degree: 45.04 becomes 450, and the stored bearing is
    // rounded to match.
    EXPECT_EQ(iKnobEBLPositionChange(45.04).value_or(-1), 450);
    EXPECT_DOUBLE_EQ(b.EblBearing, 45.0);
}

// The argument tells whether there is a heading. Without one a click leaves the bearing true, and
// the letter returned is the mode in force after the click.
TEST_F(BearingToolsTest, RelativeBearingsNeedAHeading) {
    EXPECT_EQ(btnBearTRClick(false), "T");
    EXPECT_FALSE(b.CursorBearingRelative);
    EXPECT_EQ(btnBearTRClick(true), "R");
    EXPECT_EQ(btnBearTRClick(true), "T");
    EXPECT_EQ(btnEblTrueXClick(false), "T");
    EXPECT_EQ(btnEblTrueXClick(true), "R");
}

// Each click flips the unit and returns the caption of the new one, so the first result also shows
// the unit after a reset: NM for ranges and m/s for wind.
TEST_F(BearingToolsTest, UnitSwitchesToggleTheirCaptions) {
    EXPECT_EQ(btnEblNmXClick(), "m");
    EXPECT_TRUE(b.EblVrmMetres);
    EXPECT_EQ(btnEblNmXClick(), "NM");
    EXPECT_EQ(btnBrgNmXClick(), "m");
    EXPECT_EQ(btnRouteNmClick(), "m");
    EXPECT_EQ(btnWindKnotClick(), "kn");
    EXPECT_EQ(btnWindKnotClick(), "m/s");
    // The stored value stays in NM while the readout is rewritten: 0.5 NM is 926 m without
    // decimals, or 0.50 with two. Index 2 is past the two markers and yields an empty caption.
    b.vrm[0].value = 0.5;
    EXPECT_EQ(btnVRMClick(0), "m");
    EXPECT_EQ(b.vrm[0].readout, "926");
    EXPECT_EQ(btnVRMClick(0), "NM");
    EXPECT_EQ(b.vrm[0].readout, "0.50");
    EXPECT_EQ(btnVRMClick(2), "");
}

// Clicks go round 0, 1, 2, 0. Variant 2 is the one where the typed bearing and range place the
// tool's end, and entering it sets both to known values and the input source to 2. Variant 1
// leaves the bearing alone.
TEST_F(BearingToolsTest, TheThirdBearingPanelResetsTheTool) {
    b.EblBearing = 123.4;
    b.VrmRange = 7;
    b.EblInputSource = 3;
    BrgPanelXClick();
    EXPECT_EQ(b.BrgPanelVariant, 1);
    EXPECT_DOUBLE_EQ(b.EblBearing, 123.4);
    BrgPanelXClick();
    EXPECT_EQ(b.BrgPanelVariant, 2);
    EXPECT_DOUBLE_EQ(b.EblBearing, 0);
    EXPECT_DOUBLE_EQ(b.VrmRange, 1.0);
    EXPECT_EQ(b.EblInputSource, 2);
    BrgPanelXClick();
    EXPECT_EQ(b.BrgPanelVariant, 0);
    for (int i = 0; i < 4; ++i) CursPanelXClick();
    EXPECT_EQ(b.CursPanelVariant, 0);
}

// show_bearing_cpa holds the choice between the two panels, and showing one hides the other.
TEST_F(BearingToolsTest, EtaAndCpaPanelsSwitch) {
    txCpaCpaClick();
    EXPECT_TRUE(b.show_bearing_cpa);
    EXPECT_TRUE(b.CpaPanelVisible);
    EXPECT_FALSE(b.EtaPanelVisible);
    txEtaEtaClick();
    EXPECT_FALSE(b.show_bearing_cpa);
    EXPECT_TRUE(b.EtaPanelVisible);
    // From a point the ETA click is ignored and the CPA click keeps the ETA panel.
    b.BearingFromPoint = true;
    txEtaEtaClick();
    EXPECT_FALSE(b.show_bearing_cpa);
    txCpaCpaClick();
    EXPECT_TRUE(b.EtaPanelVisible);
    EXPECT_FALSE(b.CpaPanelVisible);
}

// Pressing the button drops a fixed origin and end left from earlier use, then shows the panel
// chosen by show_bearing_cpa. Releasing it empties the cross bearing too. The second argument is
// the speed: 5.0 is enough for a panel, 0.5 is not.
TEST_F(BearingToolsTest, BearingButtonClearsTheOriginAndHidesThePanelsWhenUp) {
    b.BearingFromPoint = b.BearingEndFixed = true;
    b.show_bearing_cpa = true;
    BearingExecute(true, 5.0);
    EXPECT_TRUE(b.BearingBtn);
    EXPECT_FALSE(b.BearingFromPoint);
    EXPECT_FALSE(b.BearingEndFixed);
    EXPECT_TRUE(b.CpaPanelVisible);
    b.edCross = "123";
    b.CrossPanelVisible = true;
    BearingExecute(false, 5.0);
    EXPECT_FALSE(b.BearingBtn);
    EXPECT_TRUE(b.edCross.empty());
    EXPECT_FALSE(b.CrossPanelVisible || b.CpaPanelVisible || b.EtaPanelVisible);
    // Slow: no ETA or CPA panel.
    BearingExecute(true, 0.5);
    EXPECT_FALSE(b.CpaPanelVisible || b.EtaPanelVisible);
}

// The argument is false for an EBL and true for a VRM. SelectedEblVrm is 1 or 2 for the EBLs, 3
// for the first VRM and 0 for none, and it has to move together with the lit LED.
TEST_F(BearingToolsTest, KeypadOpensSwitchesAndClosesTheEblPanels) {
    OpenOrSwitchEblVrm(false);   // EBL 1 opens, lit
    EXPECT_TRUE(b.ebl[0].panelVisible);
    EXPECT_TRUE(b.ebl[0].ledLit);
    EXPECT_EQ(b.ebl[0].readout, "0.0");
    EXPECT_EQ(b.SelectedEblVrm, 1);
    OpenOrSwitchEblVrm(false);   // EBL 2 opens and takes the LED
    EXPECT_TRUE(b.ebl[1].panelVisible);
    EXPECT_FALSE(b.ebl[0].ledLit);
    EXPECT_TRUE(b.ebl[1].ledLit);
    EXPECT_EQ(b.SelectedEblVrm, 2);
    OpenOrSwitchEblVrm(false);   // both shown: the LED switches
    EXPECT_TRUE(b.ebl[0].ledLit);
    EXPECT_FALSE(b.ebl[1].ledLit);
    EXPECT_EQ(b.SelectedEblVrm, 1);
    // Closing acts on the lit marker, not on the one opened last.
    CloseEblVrm(false);          // EBL 1 closes, EBL 2 takes over
    EXPECT_FALSE(b.ebl[0].panelVisible);
    EXPECT_TRUE(b.ebl[1].ledLit);
    EXPECT_EQ(b.SelectedEblVrm, 2);
    CloseEblVrm(false);
    EXPECT_FALSE(b.ebl[1].panelVisible);
    EXPECT_EQ(b.SelectedEblVrm, 0);   // no marker left: the keypad selects none (it kept the closed one)
    OpenOrSwitchEblVrm(true);    // VRM 1
    EXPECT_EQ(b.SelectedEblVrm, 3);
    EXPECT_EQ(b.vrm[0].readout, "0.00");
    CloseEblVrm(false);          // no EBL lit: the VRM keeps the keypad
    EXPECT_EQ(b.SelectedEblVrm, 3);
}

// Labels are the index plus one, so first = 1 reads WP2 and last = 3 reads WP4. Speed is in tenths
// of a knot and the time in seconds since midnight.
TEST_F(BearingToolsTest, CheckWaypointPanelShowsDistanceAndTimeAndEtasOnlyAhead) {
    CheckWpInputs in;
    in.speedTenths = 100;   // 10 kn
    in.first = 1;
    in.last = 3;
    in.legLengthNm = {5, 10, 10, 5};
    in.now = 12 * 3600;     // 12:00
    CheckWpTexts t = UpdateCheckWpPanel(in);
    EXPECT_EQ(t.txChkWp3, "WP2");
    EXPECT_EQ(t.txChkWp4, "WP4");
    EXPECT_EQ(t.txChkWp8, "20.1 NM");
    EXPECT_EQ(t.edChkWp, "10.0 kn");
    EXPECT_FALSE(t.txChkWp7.empty());
    // Not activated: no ETAs.
    EXPECT_EQ(t.txChkWp5, "---");
    EXPECT_EQ(t.txChkWp6, "---");
    // Activated, heading for waypoint 2 (index 2) with 5 NM to go: the first end is passed.
    in.routeActivated = true;
    in.activeWp = 2;
    in.distanceToActiveNm = 5;
    t = UpdateCheckWpPanel(in);
    EXPECT_EQ(t.txChkWp5, "---");
    // 15 NM at 10 kn takes an hour and a half from 12:00. The first end has index 1, behind the
    // active index 2, so it has no ETA.
    EXPECT_EQ(t.txChkWp6, "13:30");   // 5 + 10 NM at 10 kn
    in.etaBase = 1;
    // The offset counts in tens of minutes: 6 x 10 is 60 minutes, which moves 13:30 to 14:30.
    in.timeZoneTenMinutes = 6;        // +1 h
    EXPECT_EQ(UpdateCheckWpPanel(in).txChkWp6, "14:30");
    // Speed 0 counts as 0.1 kn; the up-down's value without an argument.
    in.speedTenths = -1;
    in.upDownPosition = 0;
    EXPECT_EQ(UpdateCheckWpPanel(in).edChkWp, "0.1 kn");
}

// Bases 0 and 1 ignore the offset. Base 2 prints it as given, always with a sign, so zero reads
// +0.
TEST_F(BearingToolsTest, EtaLabelsOfTheTimeBase) {
    EXPECT_EQ(EtaBaseLabel(0, 2), "ETA:");
    EXPECT_EQ(EtaBaseLabel(1, 2), "ETA (UTC):");
    EXPECT_EQ(EtaBaseLabel(2, 2), "ETA (+2):");
    EXPECT_EQ(EtaBaseLabel(2, 0), "ETA (+0):");
    EXPECT_EQ(EtaBaseLabel(2, -5), "ETA (-5):");
}

}  // namespace
}  // namespace orveld
