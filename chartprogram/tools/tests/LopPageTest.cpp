/*
 * Checks how a page of position lines takes in bearings, ages and clicks, and turns two crossing
 * lines into an estimated position. The fixture puts own ship at the centre of a plain view, fixes
 * the clock at 00:05 and gives the page a host that records calls by name. Tests drive the page's
 * handlers, then compare its row controls, the shared slots and the host's record. Slots and chart
 * input are global, so they are reset before and after each test. Where the chart window would
 * act, the tests write slot points and LopEntryState themselves before calling the page.
 */
#include "chartprogram/tools/LopPage.h"

#include "FakeMarCalcHost.h"
#include "OverlayTestSupport.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using overlaytest::PlainView;
using toolstest::FakeMarCalcHost;

class LopPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        overlaytest::ResetOverlayWorld();
        resetLopSlotsForTesting();
        resetChartInputStateForTesting();
        settingsImage().set(SettingsFields::time_zone, std::int16_t{0});
        // The scale and the own ship position must come from the same view that converts the
        // pixels, or expected lengths such as 300 pixels would not match what the page computes.
        chartDisplayValues().PixelsPerNm = static_cast<float>(view.pixelsPerNm());
        overlayContext().in.own.OwnShipPos = view.centre();
        overlayContext().in.own.OwnShipScreenPoint = view.point(view.centre());
        page.onChanged = [this] { ++changes; };
    }
    void TearDown() override
    {
        resetLopSlotsForTesting();
        resetChartInputStateForTesting();
    }
    GeoPoint at(QPoint p) const
    {
        GeoPoint g;
        (void)view.view->ScreenToGeoPoint(p, &g);
        return g;
    }
    // Sets the pixel and the geographic cursor together. Picking is tested in pixels, while a drop
    // puts the line at CursorPos, so the two must describe the same point.
    void cursor(QPoint p)
    {
        ChartInputState& in = chartInputState();
        in.ChartMouseX = p.x();
        in.ChartMouseY = p.y();
        in.CursorPos = at(p);
    }
    // A line in slot index from anchor to second (screen points), shown.
    void line(int index, QPoint anchor, QPoint second)
    {
        // The slot needs its points twice: geographic for moving the line, and as screen points
        // for tests against the cursor. Both come from the same pixels here, so they agree.
        LopSlot& s = lopSlots().slot(index);
        s.anchor = at(anchor);
        s.second = at(second);
        s.transferredAnchorScreen = anchor;
        s.transferredSecondScreen = second;
        page.c.rows[static_cast<std::size_t>(index)].show = true;
    }
    // 3 March 2016 00:05 (UTC; time zone 0).
    testing::FakeClock clock{os::SystemTime{2016, 3, 4, 3, 0, 5, 0, 0}};
    testing::TempProgramFolder home;
    PlainView view;
    FakeMarCalcHost host;
    // Stays below host, because members are initialised in the order of declaration and the page
    // is built from it.
    LopPage page{host};
    int changes = 0;
};

TEST_F(LopPageTest, AFourthObservedBearingMovesTheLinesUp)
{
    // Three bearings fill rows 0 to 2, so the fourth has no free row and pushes the oldest line
    // out.
    for (int n = 1; n <= 3; ++n) page.AddObservedBearing(n, 0.0, 10.0f * n);
    EXPECT_EQ(page.c.rows[0].text, "OBD 01");
    EXPECT_EQ(page.c.rows[2].text, "OBD 03");
    const GeoPoint secondAnchor = lopSlots().slot(1).anchor;
    // Marks the third line in both places that hold an age, the slot in seconds and the row as
    // text (77 is 1:17). Both marks must turn up one place higher after the shift.
    lopSlots().slot(2).age = 77;
    page.c.rows[2].age = "1:17";
    page.AddObservedBearing(4, 0.0, 40.0f);
    EXPECT_EQ(page.c.rows[0].text, "OBD 02");
    EXPECT_EQ(page.c.rows[1].text, "OBD 03");
    EXPECT_EQ(page.c.rows[1].age, "1:17") << "the age moves with its line";
    EXPECT_EQ(lopSlots().slot(1).age, 77);
    EXPECT_EQ(lopSlots().slot(0).anchor, secondAnchor);
    EXPECT_EQ(page.c.rows[2].text, "OBD 04");
    // The row text starts at "0" when the line is added. It is OneSecond that writes the slot's
    // age into it later.
    EXPECT_EQ(page.c.rows[2].age, "0");
    EXPECT_EQ(page.c.rows[2].value, " 040.0 \xB0");
    EXPECT_EQ(lopSlots().slot(2).handPlaced, 0);
    EXPECT_NEAR(lopSlots().slot(2).observedBearingRad, 40.0 * M_PI / 180.0, 1e-6);
    EXPECT_EQ(lopSlots().LopEntryState, 0) << "the line is completed";
    // The line runs from own ship along the bearing, half a screen long.
    double dist = 0, brg = 0;
    // Measured from second to anchor, because an observed bearing keeps own ship's end in second
    // and the far end in anchor.
    RL_InvPosComputation(lopSlots().slot(2).second, lopSlots().slot(2).anchor, &dist, &brg);
    EXPECT_NEAR(rad2deg(brg), 40.0, 0.1);
    EXPECT_NEAR(dist, 300.0 / view.pixelsPerNm(), 0.01);
    EXPECT_EQ(lopSlots().slot(2).second, view.centre());
}

TEST_F(LopPageTest, AnOldObservationStartsBehindOwnShip)
{
    // Speed and heading are what carry an old observation back along the track: 12 knots for 5
    // minutes is 12 * 5 / 60 = 1 NM, opposite to heading 90.
    overlayContext().in.own.OwnSog = 12.0;
    overlayContext().in.own.displayHeading = 90.0;
    // Observed at 23:05 the day before is in the future for the fraction of the day: age 0.
    page.AddObservedBearing(7, 23.0 / 24.0 + 5.0 / 1440.0, 0.0f);
    EXPECT_EQ(lopSlots().slot(0).second, view.centre());
    // Observed 30 minutes ago (23:35 of yesterday is not it; 00:05 - 30 min does not exist today: use 00:00).
    page.c.rows[1].show = false;
    page.AddObservedBearing(8, 0.0, 0.0f);   // 5 minutes ago: 1 NM back at 12 kn along 270
    double dist = 0, brg = 0;
    RL_InvPosComputation(view.centre(), lopSlots().slot(1).second, &dist, &brg);
    EXPECT_NEAR(dist, 1.0, 0.001);
    // The inverse computation gives westerly bearings as negative angles, so 270 degrees is
    // expected as -90.
    EXPECT_NEAR(rad2deg(brg), -90.0, 0.1);
    EXPECT_EQ(page.c.rows[1].time, " 00:00");
    // From 00:00 to the clock's 00:05 is 5 * 60 = 300 seconds.
    EXPECT_EQ(lopSlots().slot(1).age, 300);
}

TEST_F(LopPageTest, TypedTimesGiveTheAgeBeforeShipTime)
{
    struct Case {
        const char* text;
        std::int32_t age;
    };
    // The age is ship time minus typed time, in seconds, and a negative result is lifted in two
    // steps. 00:10 gives 300 - 600 = -300, and 3600 more makes 3300. 23:50 gives 300 - 85800 =
    // -85500, still negative as -81900 after the hour, so a day is added as well: 4500.
    const Case cases[] = {
        {" 00:10", 3300},    // ten minutes ahead of 00:05: 3600 added
        {" 23:50", 4500},    // 3600, then 86400 added
        {" 00:05", 0},
        {" 00:00", 300},
        {"      ", 300},     // blanks count 0
        {" 0a:0b", 300},     // and so does any other character
        {" 0", 300},         // a short text
    };
    for (const Case& c : cases) {
        page.SetLopAgeFromTime(3, c.text);
        EXPECT_EQ(lopSlots().slot(3).age, c.age) << c.text;
    }
}

TEST_F(LopPageTest, ReleasingASetButtonWhileDrawingEmptiesItsLine)
{
    // Buttons count from 1 and slots from 0, so button 2 belongs to slot 1. Pressing it puts the
    // button's number in LopEntryState, which means that line waits for its first click.
    page.SetButtonClick(2, true, true);
    EXPECT_EQ(lopSlots().LopEntryState, 2);
    EXPECT_EQ(host.count("ReleaseStdButtons"), 1);
    // The chart's first click placed both points and moved the state on.
    LopSlot& s = lopSlots().slot(1);
    s.anchor = s.second = at({100, 100});
    lopSlots().LopEntryState = 8;
    page.c.rows[1].value = " 123.0 \xB0";
    page.SetButtonClick(2, false, true);
    EXPECT_EQ(lopSlots().LopEntryState, 0);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(page.c.rows[1].value, "");
    EXPECT_FALSE(page.c.rows[1].show);
    EXPECT_EQ(host.count("BearingToolOff"), 1);
    EXPECT_EQ(host.count("ReleaseBearingButtons"), 1);
    EXPECT_EQ(host.count("HideCrossEdit+hint"), 1);
}

TEST_F(LopPageTest, SecondClickCompletesTheLineAndTheAutoPairGivesAnEstimatedPosition)
{
    page.c.ckAutoDr = true;
    page.AutoLopClick(true);
    EXPECT_TRUE(page.c.ckAutoDrEnabled);
    EXPECT_EQ(lopSlots().LopEntryState, 1);
    EXPECT_TRUE(page.c.rows[0].setDown);
    // Line 1: drawn and completed (the chart window's clicks).
    lopSlots().slot(0).anchor = at({200, 100});
    lopSlots().slot(0).second = at({600, 500});
    lopSlots().LopEntryState = 7;
    // Stands for the second click. It relies on LopEntryState to know which line was finished, so
    // the state has to be 7 and both points set before the call.
    page.SetLopTimeFromAge(0);
    EXPECT_EQ(page.c.rows[0].time, " 00:05");
    EXPECT_EQ(page.c.rows[0].age, "0");
    EXPECT_TRUE(page.c.rows[0].show);
    EXPECT_EQ(lopSlots().LopEntryState, 2) << "line 2 is armed next";
    EXPECT_TRUE(page.c.rows[1].setDown);
    EXPECT_TRUE(host.marks.empty());
    // Line 2 crosses line 1 at (400, 300).
    lopSlots().slot(1).anchor = at({600, 100});
    lopSlots().slot(1).second = at({200, 500});
    lopSlots().LopEntryState = 8;
    page.SetLopTimeFromAge(0);
    ASSERT_EQ(host.marks.size(), 1u);
    EXPECT_NEAR(view.point(host.marks[0]).x(), 400, 1);
    EXPECT_NEAR(view.point(host.marks[0]).y(), 300, 1);
    EXPECT_EQ(host.count("AddPointMark 54,4"), 1);
    EXPECT_EQ(host.count("StartDR"), 1);
    EXPECT_FALSE(page.c.autoLopDown);
    EXPECT_FALSE(page.c.ckAutoDrEnabled);
    EXPECT_EQ(lopSlots().LopEntryState, 0);
    // The log's name is the clock's date as year, month and day, two digits each: 3 March 2016
    // gives 160303.
    EXPECT_TRUE(home.exists("Log/DR160303.txt")) << "the EP is logged";
}

TEST_F(LopPageTest, PickingNearTheAnchorOrAnywhereOnAnExtendedLine)
{
    line(0, {300, 300}, {500, 300});
    line(3, {100, 400}, {150, 400});   // a circle: never picked
    cursor({311, 300});
    // One method does both halves of a move: with PickedLop at -1 it tries to pick a line,
    // otherwise it drops the picked one at the cursor.
    page.ReAnchorLopAtCursor();
    EXPECT_EQ(page.PickedLop, -1) << "11 pixels off the anchor";
    cursor({100, 400});
    page.ReAnchorLopAtCursor();
    EXPECT_EQ(page.PickedLop, -1) << "the circle's centre";
    cursor({450, 305});
    page.ReAnchorLopAtCursor();
    EXPECT_EQ(page.PickedLop, -1) << "on the line, but it is not extended";
    page.c.ckExtendLop = true;
    cursor({900, 309});
    page.ReAnchorLopAtCursor();
    EXPECT_EQ(page.PickedLop, 0) << "beyond its end, within 10 pixels of the infinite line";
    // The drop moves both points by the same difference.
    const GeoPoint anchor = lopSlots().slot(0).anchor, second = lopSlots().slot(0).second;
    // Has to be read before the drop. It holds the line's own anchor and not the point where the
    // cursor took hold, which is why the anchor lands exactly on the cursor although the line was
    // picked far beyond its end.
    const GeoPoint picked = page.PickedAnchor;
    cursor({250, 200});
    page.ReAnchorLopAtCursor();
    EXPECT_EQ(page.PickedLop, -1);
    const GeoPoint now = chartInputState().CursorPos;
    EXPECT_EQ(lopSlots().slot(0).anchor.x - anchor.x, now.x - picked.x);
    EXPECT_EQ(lopSlots().slot(0).second.y - second.y, now.y - picked.y);
    EXPECT_EQ(lopSlots().slot(0).anchor, now);
    EXPECT_EQ(lopSlots().slot(0).handPlaced, 1);
}

TEST_F(LopPageTest, CursorOnALine)
{
    cursor({50, 5});
    EXPECT_TRUE(page.IsCursorOnLop(0, 0, 100, 0));
    cursor({50, 11});
    EXPECT_FALSE(page.IsCursorOnLop(0, 0, 100, 0));
    // Zero pixels away, yet refused: a cursor exactly on the second end does not count as on the
    // line, just as a line without length has nothing to hit.
    cursor({100, 0});
    EXPECT_FALSE(page.IsCursorOnLop(0, 0, 100, 0)) << "the cursor on the second end";
    EXPECT_FALSE(page.IsCursorOnLop(7, 7, 7, 7)) << "no line";
}

TEST_F(LopPageTest, ClearEmptiesEverySlotAndResetsTheTexts)
{
    line(0, {300, 300}, {500, 300});
    page.c.rows[0].text = "Light A";
    page.c.rows[0].value = " 090.0 \xB0";
    // The argument tells a user's click from a call by the window. With true the slot, the typed
    // name, the value and the shown flag all go back to their defaults.
    page.ClearClick(true);
    EXPECT_TRUE(lopSlots().slot(0).empty());
    EXPECT_EQ(page.c.rows[0].text, "Brg.1");
    EXPECT_FALSE(page.c.rows[0].show);
    EXPECT_EQ(page.c.rows[0].value, "");
    EXPECT_EQ(host.count("Redraw"), 1);
    // The window's own run keeps the lines.
    line(1, {300, 300}, {500, 300});
    page.ClearClick(false);
    EXPECT_FALSE(lopSlots().slot(1).empty());
    EXPECT_TRUE(page.c.rows[1].show);
}

TEST_F(LopPageTest, OneSecondShowsAgesAndEnablesTheButtons)
{
    line(0, {300, 300}, {500, 300});
    // 76 seconds is 1 minute 16. The call shows the stored age as it is and does not advance it
    // first.
    lopSlots().slot(0).age = 76;
    page.OneSecond();
    EXPECT_EQ(page.c.rows[0].age, "1:16");
    EXPECT_FALSE(page.c.autoDrEnabled);
    EXPECT_FALSE(page.c.drOffEnabled);
    line(1, {300, 200}, {500, 200});
    host.drPanel = true;
    host.sensorState[1] = 0;
    host.sensorState[2] = 1;
    page.OneSecond();
    EXPECT_TRUE(page.c.autoDrEnabled);
    EXPECT_TRUE(page.c.drOffEnabled) << "sensor 2 delivers";
    host.sensorState[2] = 0;
    page.OneSecond();
    EXPECT_FALSE(page.c.drOffEnabled);
}

TEST_F(LopPageTest, DrOffStopsDeadReckoningAndLogsTheGpsPosition)
{
    host.sensorPos[1] = at({10, 10});
    page.DrOffClick();
    EXPECT_EQ(host.count("StopDR"), 1);
    const std::string log = home.readFile("Log/DR160303.txt");
    // The log ends its lines with CR LF, so the search text spells both characters out.
    EXPECT_NE(log.find("DR cancelled 03.03.16  00:05\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\r\nGPS     "), std::string::npos);
    EXPECT_EQ(host.count("LogDateCheck"), 1);
}

TEST_F(LopPageTest, SetButtonsMarkEpAndSelectEpShareOneGroup)
{
    // Each step needs the button pressed by the step before, since what is tested is that pressing
    // one releases the other and runs its clean-up, such as EndMarkMode.
    page.SetButtonClick(1, true, true);
    page.MarkEpClick(true);
    EXPECT_FALSE(page.c.rows[0].setDown);
    EXPECT_EQ(lopSlots().LopEntryState, 0) << "the armed line is given up with its button";
    EXPECT_EQ(host.count("StartMarkMode 54,4"), 1);
    page.SetDrClick(true);
    EXPECT_FALSE(page.c.markEpDown);
    EXPECT_EQ(host.count("EndMarkMode"), 1);
    EXPECT_EQ(host.count("QueryDown"), 1);
    page.EpSelectedForDr(at({400, 300}));
    EXPECT_FALSE(page.c.setDrDown);
    EXPECT_EQ(host.count("QueryUp"), 1);
    EXPECT_EQ(host.count("StartDR"), 1);
}

}  // namespace
}  // namespace orveld
