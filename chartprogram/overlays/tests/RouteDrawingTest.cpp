#include "chartprogram/overlays/RouteDrawing.h"

#include "OverlayTestSupport.h"
#include "RouteTestSupport.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/RouteCheck.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

class RouteDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        overlaytest::ResetOverlayWorld();
        routetest::ResetRouteWorld();
        chartDisplayValues().PixelsPerNm = static_cast<float>(view.pixelsPerNm());
        chartDisplayValues().ScaleIndex = 8;
    }
    void TearDown() override { routetest::ResetRouteWorld(); }

    // A route through the view's centre: north 1.5 NM, then a turn of `turnDeg` to starboard.
    void Lay(R_typ& r, double turnDeg) {
        const GeoPoint c = view.centre();
        const GeoPoint a = routetest::Along(c, 180.0, 1.5);
        routetest::BuildRoute(r, {a, c, routetest::Along(c, turnDeg, 1.5)}, 10, 30);
        for (int i = 0; i < r.count; ++i) {
            const QPoint p = view.point(r.wp[static_cast<std::size_t>(i)].pos);
            r.wp[static_cast<std::size_t>(i)].screen_x = p.x();
            r.wp[static_cast<std::size_t>(i)].screen_y = p.y();
        }
    }
    int Draw(R_typ& r) {
        image = overlaytest::WhiteImage();
        Canvas canvas(&image, state);
        EditedRouteSwitch use(r);
        DrawRoute(canvas, r.id);
        return overlaytest::CountColour(image, EditedRoute() == &Route1() ? paletteColours().PLRTE : paletteColours().APLRT);
    }

    overlaytest::PlainView view{{800, 600}, 60.92, -32.475, 25000};
    QImage image;
    CanvasState state;
};

TEST_F(RouteDrawingTest, MonitoredRouteIsDrawnDashedAndTwiceAsThickAsTheAlternative) {
    Lay(Route1(), 60.0);
    const int monitored = Draw(Route1());
    resetRouteBuffersForTesting();
    Lay(Route2(), 60.0);
    const int alternative = Draw(Route2());
    EXPECT_GT(monitored, 300);
    EXPECT_GT(alternative, 100);
    EXPECT_GT(monitored, alternative * 3 / 2);
}

TEST_F(RouteDrawingTest, WheelOverLineOfTheActiveWaypointWithItsTime) {
    Lay(Route1(), 60.0);
    RouteMonitor& m = routeMonitor();
    m.shared.RouteActivated = true;
    m.state.ActiveWp = 1;
    m.settings.wol_dist = 20;
    m.state.WheelOverTime = 1234;
    GeoPoint e1, e2;
    {
        EditedRouteSwitch use(Route1());
        ASSERT_TRUE(ComputeWheelOverLine(1, &e1, &e2));
    }
    EXPECT_FALSE(m.state.WolPerpendicular);   // a turn above 15 degrees: along the next course
    const int withTime = Draw(Route1());
    // The time's text is drawn in the label colour to the right of the line.
    const QPoint p1 = view.point(e1), p2 = view.point(e2);
    const QRect textArea(std::max(p1.x(), p2.x()) + 5, p1.y() - 40, 150, 60);
    const int text = overlaytest::CountNear(image, paletteColours().NINFO, textArea);
    EXPECT_GT(text, 20);
    EXPECT_GT(withTime, 300);
    m.state.WheelOverTime = -1;
    Draw(Route1());
    EXPECT_LT(overlaytest::CountNear(image, paletteColours().NINFO, textArea), text / 2);
    // A small turn gets the line square to the track, and monitoring takes the abeam test on WolPoint.
    resetRouteBuffersForTesting();
    Lay(Route1(), 10.0);
    {
        EditedRouteSwitch use(Route1());
        ASSERT_TRUE(ComputeWheelOverLine(1, &e1, &e2));
    }
    EXPECT_TRUE(m.state.WolPerpendicular);
    // On the last leg the line runs square to it through the last waypoint.
    m.state.ActiveWp = 2;
    EditedRouteSwitch use(Route1());
    EXPECT_TRUE(ComputeWheelOverLine(1, &e1, &e2));
    EXPECT_EQ(m.state.WolPoint, Route1().wp[2].pos);
    // Not monitored, or not the active waypoint's line: none.
    EXPECT_FALSE(ComputeWheelOverLine(0, &e1, &e2));
    m.shared.RouteActivated = false;
    EXPECT_FALSE(ComputeWheelOverLine(1, &e1, &e2));
}

TEST_F(RouteDrawingTest, LegOnOnePixelIsNotDrawnAndLanesFollowTheirBox) {
    Lay(Route1(), 60.0);
    Route1().wp[1].screen_x = Route1().wp[0].screen_x;
    Route1().wp[1].screen_y = Route1().wp[0].screen_y;
    image = overlaytest::WhiteImage();
    {
        Canvas canvas(&image, state);
        EditedRouteSwitch use(Route1());
        DrawRouteLeg(canvas, 0, {}, true, false);
    }
    EXPECT_EQ(overlaytest::CountColour(image, paletteColours().PLRTE), 0);
    resetRouteBuffersForTesting();
    Lay(Route1(), 60.0);
    Draw(Route1());
    const int withLanes = overlaytest::CountColour(image, paletteColours().NINFO);
    routeDrawingOptions().ShowLanes = false;
    Draw(Route1());
    const int without = overlaytest::CountColour(image, paletteColours().NINFO);
    routeDrawingOptions().ShowLanes = true;
    EXPECT_GT(withLanes, without + 200);
}

TEST_F(RouteDrawingTest, EditedLegShowsItsWheelOverLineThroughTheHooks) {
    Lay(Route1(), 60.0);
    routeMonitor().settings.wol_dist = 30;
    OverlayHooks hooks;
    InstallRouteDrawingHooks(hooks);
    image = overlaytest::WhiteImage();
    {
        Canvas canvas(&image, state);
        EditedRouteSwitch use(Route1());
        EXPECT_TRUE(hooks.DrawWheelOverLine(canvas, 0, {}));
        chartDisplayValues().ScaleIndex = 16;
        EXPECT_FALSE(hooks.DrawWheelOverLine(canvas, 0, {}));
        EXPECT_FALSE(hooks.DrawWheelOverLine(canvas, 7, {}));
    }
    EXPECT_GT(overlaytest::CountColour(image, paletteColours().NINFO), 100);
}

TEST(RouteGreatCircleDrawing, LegDrawnThroughItsPoints) {
    overlaytest::ResetOverlayWorld();
    routetest::ResetRouteWorld();
    overlaytest::PlainView view({800, 600}, 15.0, 41.0, 2.0e7);
    chartDisplayValues().ScaleIndex = 19;
    R_typ& r = Route1();
    const GeoPoint a = routetest::Deg(10.0, 40.0);
    GeoPoint far;
    (void)DirPosComputation(a, &far, deg2rad(80.0), 900.0);
    routetest::BuildRoute(r, {a, far}, 10, 30);
    r.wp[0].leg_kind = 1;
    const QPoint s = view.point(a);
    r.wp[0].screen_x = s.x();
    r.wp[0].screen_y = s.y();
    QImage image = overlaytest::WhiteImage();
    CanvasState state;
    {
        Canvas canvas(&image, state);
        EditedRouteSwitch use(r);
        EXPECT_TRUE(DrawGreatCircleLeg(canvas, 0, {}, 2));
        routetest::BuildRoute(r, {a, routetest::Along(a, 80.0, 100.0)}, 10, 30);
        EXPECT_FALSE(DrawGreatCircleLeg(canvas, 0, {}, 2));   // one piece: the caller draws it
    }
    EXPECT_GT(overlaytest::CountColour(image, paletteColours().PLRTE), 60);
    routetest::ResetRouteWorld();
}

}  // namespace
}  // namespace orveld
