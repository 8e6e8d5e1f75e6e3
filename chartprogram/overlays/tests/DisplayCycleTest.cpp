/*
 * Runs the chart refresh on a prepared global overlay context and checks what it leaves behind:
 * pointer position, repaint box, pan offset, time label and scale index. The fixture resets the
 * shared state before each test, lends the context its image and scale ladder, and catches pointer
 * moves in a hook. The tests set their inputs in that shared state, call RefreshChartView and read
 * the same globals back, so the inputs must be in place before the call.
 */
#include "chartprogram/overlays/DisplayCycle.h"

#include "OverlayTestSupport.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/common/RouteBuffers.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace orveld {
namespace {

using namespace overlaytest;

// Ascending, with indexes 0 to 19; the expected indexes below count on this order, such as 50000
// at 8, 75000 at 9 and 20000000 at 17.
constexpr std::array<std::uint32_t, 20> kLadder = {1500,    3000,    5000,     7500,     10000,    15000,    22000,
                                                   30000,   50000,   75000,    100000,   150000,   300000,   500000,
                                                   1000000, 3000000, 10000000, 20000000, 40000000, 100000000};

class Cycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOverlayWorld();
        OverlayContext& ctx = overlayContext();
        ctx.ChartBitmap = &chart;
        ctx.scaleLadder = kLadder;
        // Stores the point instead of moving a real pointer; an empty cursor therefore means that
        // the cycle asked for no move.
        ctx.hooks.SetCursorToChartPoint = [this](QPoint p) { cursor = p; };
    }
    // Waypoints 0, 1, 2 with the leg from 1 to 2 given; EditPointCount 3.
    void drawingRoute(double straightNm, double courseDeg)
    {
        R_typ& route = *EditedRoute();
        route.state = 2;
        route.count = 3;
        route.wp[0].pos = Deg(60.90, -32.48);
        route.wp[1].pos = Deg(60.91, -32.48);
        route.wp[2].pos = Deg(60.92, -32.48);
        // Leg data stands in the waypoint where the leg starts, so the leg that ends at the last
        // waypoint goes into wp[1].
        route.wp[1].leg_straight = static_cast<float>(straightNm);
        route.wp[1].leg_course = static_cast<float>(courseDeg);
        overlayContext().in.edit.EditPointCount = 3;
        overlayContext().recentredWhileDrawing = true;
    }
    PlainView view;
    QImage chart = WhiteImage();
    std::optional<QPoint> cursor;
};

TEST_F(Cycle, PointerGoesAheadOfTheLastDrawnWaypoint)
{
    drawingRoute(20, 90);
    DisplayCycle(overlayContext()).RefreshChartView();
    GeoPoint expected = EditedRoute()->wp[2].pos;
    // Start and result are the same variable. The 2.0 NM are a tenth of the 20 NM leg, and the
    // course goes in as radians.
    ASSERT_EQ(DirPosComputation(expected, &expected, deg2rad(90), 2.0), 0);
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(*cursor, view.point(expected)) << "2 NM east of waypoint 2";
    EXPECT_FALSE(overlayContext().recentredWhileDrawing);
}

// With length 0 a distance in proportion to the leg would leave the pointer on the waypoint
// itself; 0.01 NM is expected instead.
TEST_F(Cycle, StraightLengthZeroGivesTheMinimumDistance)
{
    drawingRoute(0, 0);
    DisplayCycle(overlayContext()).RefreshChartView();
    GeoPoint expected = EditedRoute()->wp[2].pos;
    ASSERT_EQ(DirPosComputation(expected, &expected, 0, 0.01), 0);
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(*cursor, view.point(expected));
}

TEST_F(Cycle, PointerStaysUnlessDrawingARouteOfMoreThanTwoPoints)
{
    drawingRoute(20, 90);
    EditedRoute()->count = 2;
    DisplayCycle(overlayContext()).RefreshChartView();
    EXPECT_FALSE(cursor.has_value());
    // Restores count 3 and the recentring flag, so that state 3 alone is what holds the pointer
    // back.
    drawingRoute(20, 90);
    EditedRoute()->state = 3;
    DisplayCycle(overlayContext()).RefreshChartView();
    EXPECT_FALSE(cursor.has_value());
}

TEST_F(Cycle, OpensTheWholeBoxAndResetsThePanAndTheTimeLabel)
{
    OverlayContext& ctx = overlayContext();
    ctx.state.PanOffset = QPoint(30, 40);
    ctx.state.LastTimeLabelMinute = 12;
    ctx.state.LastTimeLabelHour = 3;
    ctx.pnChartTimerVisible = true;
    bool served = false;
    ctx.hooks.ClearOverlayRedrawRequest = [&] { served = true; };
    RepaintRectOpen = false;
    DisplayCycle(ctx).RefreshChartView();
    EXPECT_EQ(RepaintRect, (ScreenRect{0, 0, 800, 600}));
    EXPECT_FALSE(RepaintRectOpen) << "not changed here";
    EXPECT_EQ(ctx.state.PanOffset, QPoint(0, 0));
    EXPECT_EQ(ctx.state.LastTimeLabelMinute, -1);
    EXPECT_EQ(ctx.state.LastTimeLabelHour, -1);
    EXPECT_EQ(ctx.pnChartTimerCaption, "--");
    EXPECT_FALSE(ctx.pnChartTimerVisible);
    EXPECT_TRUE(served) << "the chart layer ran";
}

TEST_F(Cycle, NothingBeforeStartUp)
{
    overlayContext().in.ui.SystemReady = false;
    // A cycle that runs sets the offset to 0,0, so an unchanged 5,5 shows that it stopped before
    // that step.
    overlayContext().state.PanOffset = QPoint(5, 5);
    DisplayCycle(overlayContext()).RefreshChartView();
    EXPECT_EQ(overlayContext().state.PanOffset, QPoint(5, 5));
}

TEST_F(Cycle, ScaleIndexAfterADatabaseChange)
{
    EXPECT_EQ(DisplayCycle::LadderIndexForScale(kLadder, 200000000), 17) << "larger than every entry: 17 at the latest";
    EXPECT_EQ(DisplayCycle::LadderIndexForScale(kLadder, 50000), 8);
    // One above 50000 moves on to 75000: the index is that of the first entry not smaller than the
    // scale.
    EXPECT_EQ(DisplayCycle::LadderIndexForScale(kLadder, 50001), 9);
    EXPECT_EQ(DisplayCycle::LadderIndexForScale(kLadder, 1), 0);
    // Through the cycle: the flag is taken once; a view without a chart manager has scale 0 -> index 0.
    int asked = 0;
    overlayContext().hooks.TakeDatabaseChanged = [&] { return ++asked == 1; };
    chartDisplayValues().ScaleIndex = 19;
    DisplayCycle(overlayContext()).RefreshChartView();
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 0);
    // The hook now answers false, so 19 has to survive; another lookup would give 0 again.
    chartDisplayValues().ScaleIndex = 19;
    DisplayCycle(overlayContext()).RefreshChartView();
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 19);
}

}  // namespace
}  // namespace orveld
