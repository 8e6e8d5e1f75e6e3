#include "chartprogram/overlays/RouteDrawing.h"

#include "OverlayTestSupport.h"
#include "RouteTestSupport.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/RouteCheck.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/sensors/TargetTable.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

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
        // One chart picture: its labels start afresh.
        overlayContext().state.ChartLabels.Clear();
        overlayContext().state.ChartSymbols.Clear();
        overlayContext().state.ChartSymbolsTaken = false;
        image = overlaytest::WhiteImage();
        Canvas canvas(&image, state);
        EditedRouteSwitch use(r);
        DrawRoute(canvas, r.id);
        return overlaytest::CountColour(image, EditedRoute() == &Route1() ? paletteColours().PLRTE : paletteColours().APLRT);
    }

    overlaytest::PlainView view{{800, 600}, 60.92, -32.475, 25000};
    QImage image;
    CanvasState state;

    // Route 1 laid at 60 degrees and monitored towards waypoint 1, with a wheel-over time to show.
    RouteMonitor& MonitorRoute1WithAWheelOverTime() {
        Lay(Route1(), 60.0);
        RouteMonitor& m = routeMonitor();
        m.shared.RouteActivated = true;
        m.state.ActiveWp = 1;
        m.settings.wol_dist = 20;
        m.state.WheelOverTime = 1234;
        return m;
    }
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
    RouteMonitor& m = MonitorRoute1WithAWheelOverTime();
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

// The wheel-over time gives way, as the chart's other labels do, to own ship, the targets and the labels
// placed before it: it moves beside the line's other end or below it, or is left out in a crowd.
TEST_F(RouteDrawingTest, TheWheelOverTimeGivesWayToTargetsAndEarlierLabels) {
    RouteMonitor& m = MonitorRoute1WithAWheelOverTime();
    overlayContext().in.ui.AisBtn = true;
    GeoPoint e1, e2;
    {
        EditedRouteSwitch use(Route1());
        ASSERT_TRUE(ComputeWheelOverLine(1, &e1, &e2));
    }
    const QPoint p1 = view.point(e1), p2 = view.point(e2);
    const QPoint right = p1.x() > p2.x() ? p1 : p2;
    // The picture drawn afresh with targets at the given points and labels placed before the route.
    const auto draw = [&](const std::vector<QPoint>& targets, const std::vector<QRect>& earlier) {
        targetTable().InitSlots();
        for (std::size_t k = 0; k < targets.size(); ++k) {
            Arpa_typ& t = targetTable()[static_cast<int>(k)];
            t = Arpa_typ{};
            t.id = 257000000 + static_cast<int>(k);
            t.kind = static_cast<std::int8_t>(kTargetAisVessel);
            t.state = 'T';
            t.screen_pos = ScreenPoint{targets[k].x(), targets[k].y()};
        }
        OverlayContext& ctx = overlayContext();
        ctx.state.ChartLabels.Clear();
        ctx.state.ChartSymbols.Clear();
        ctx.state.ChartSymbolsTaken = false;
        for (const QRect& r : earlier) ctx.state.ChartLabels.Take(r);
        image = overlaytest::WhiteImage();
        Canvas canvas(&image, state);
        EditedRouteSwitch use(Route1());
        DrawRoute(canvas, Route1().id);
        // The time's rectangle: the one taken right or left of the line's ends, none when it was left out.
        std::optional<QRect> time;
        for (const QRect& r : ctx.state.ChartLabels.Taken())
            if (std::abs(r.center().y() - p1.y()) < 40 && std::abs(r.center().y() - p2.y()) < 200 &&
                std::find(earlier.begin(), earlier.end(), r) == earlier.end() && r.height() < 40)
                time = r;
        return time;
    };
    // Alone: where it always stood, right of the line and 12 px above its first end.
    const std::optional<QRect> alone = draw({}, {});
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(alone->topLeft(), QPoint(right.x() + 10, p1.y() - 12));
    struct Case {
        const char* what;
        std::vector<QPoint> targets;
        std::vector<QRect> earlier;
        bool shown;
    };
    std::vector<QPoint> crowd;
    for (int y = std::min(p1.y(), p2.y()) - 60; y <= std::max(p1.y(), p2.y()) + 60; y += 20)
        for (int x = std::min(p1.x(), p2.x()) - 200; x <= right.x() + 200; x += 20) crowd.emplace_back(x, y);
    const Case cases[] = {
        {"a target on its place", {alone->center()}, {}, true},
        {"a label placed before on its place", {}, {*alone}, true},
        {"targets all about the line", crowd, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QRect> time = draw(c.targets, c.earlier);
        ASSERT_EQ(time.has_value(), c.shown);
        const int text = overlaytest::CountNear(image, paletteColours().NINFO, alone->adjusted(-2, -2, 2, 2));
        if (!time) {
            EXPECT_EQ(text, 0) << "left out, nothing written";
            continue;
        }
        EXPECT_NE(time->topLeft(), alone->topLeft());
        for (const QRect& symbol : overlayContext().state.ChartSymbols.Taken()) EXPECT_FALSE(time->intersects(symbol));
        for (const QRect& r : c.earlier) EXPECT_FALSE(time->intersects(r));
        EXPECT_GT(overlaytest::CountNear(image, paletteColours().NINFO, time->adjusted(-2, -2, 2, 2)), 20);
    }
    targetTable().InitSlots();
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

// The corridor's corners at waypoint 1 of a route north, then turned by `turnDeg` (lane 0.1 NM, radius
// 0.3 NM): what joins each side, and that it is drawn in the corridor colour where it says.
class CorridorCornerTest : public RouteDrawingTest {
protected:
    CorridorCorner Corner(int side) {
        EditedRouteSwitch use(Route1());
        return ComputeCorridorCorner(1, side, {});
    }
    // Share of the corner's points that are drawn in the colour (a point or its neighbours).
    double DrawnShare(const CorridorCorner& c, ColourValue colour) {
        const std::vector<QPoint> points = CorridorCornerPoints(c);
        if (points.empty()) return 0;
        int drawn = 0;
        for (const QPoint& p : points)
            if (overlaytest::CountColour(image, colour, QRect(p.x() - 1, p.y() - 1, 3, 3)) > 0) ++drawn;
        return static_cast<double>(drawn) / static_cast<double>(points.size());
    }
    static int Distance(QPoint a, QPoint b) { return (a - b).manhattanLength(); }
};

TEST_F(CorridorCornerTest, TurnsOfEitherHandGetArcsThatMeetTheSideLinesInsideAndOutside) {
    struct Case {
        const char* what;
        double turn;
        int innerSide;   // the side toward the turn centre
    };
    const Case cases[] = {{"starboard turn of 60 degrees", 60.0, 1}, {"port turn of 60 degrees", 300.0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetRouteBuffersForTesting();
        Lay(Route1(), c.turn);
        RepaintRectOpen = false;
        Draw(Route1());
        const double ppn = chartDisplayValues().PixelsPerNm;
        for (const int side : {1, -1}) {
            SCOPED_TRACE(side);
            const CorridorCorner k = Corner(side);
            // The side lines part (one ends before the other starts): a 60-degree turn at 0.3 NM is no curve.
            EXPECT_EQ(k.code, 7);
            ASSERT_EQ(k.kind, CorridorCornerKind::Arc);
            QPoint centre;
            ASSERT_TRUE(MainViewPoint(Route1().wp[1].turn_centre, &centre));
            EXPECT_EQ(k.centre, centre);
            // Inside the turn at r - m, outside at r + m, in pixels plus one.
            const double arcNm = side == c.innerSide ? 0.2 : 0.4;
            EXPECT_EQ(k.radiusPx, static_cast<int>(arcNm * ppn) + 1);
            EXPECT_NEAR(std::fabs(k.spanDeg), 60.0, 1.0);
            // The arc runs from the incoming side line's end to the outgoing one's start.
            const std::vector<QPoint> points = CorridorCornerPoints(k);
            ASSERT_GE(points.size(), 3u);
            EXPECT_LE(Distance(points.front(), k.from), 3);
            EXPECT_LE(Distance(points.back(), k.to), 3);
            EXPECT_GT(DrawnShare(k, paletteColours().NINFO), 0.9);
            // The dirty rectangle holds the whole corner.
            ASSERT_TRUE(RepaintRectOpen);
            for (const QPoint& p : points) {
                EXPECT_LE(RepaintRect.left, p.x());
                EXPECT_GE(RepaintRect.right, p.x());
                EXPECT_LE(RepaintRect.top, p.y());
                EXPECT_GE(RepaintRect.bottom, p.y());
            }
        }
    }
}

TEST_F(CorridorCornerTest, SmallTurnGetsABezierCornerTowardTheCrossing) {
    Lay(Route1(), 20.0);
    Draw(Route1());
    for (const int side : {1, -1}) {
        SCOPED_TRACE(side);
        const CorridorCorner k = Corner(side);
        EXPECT_EQ(k.code, 7);
        ASSERT_EQ(k.kind, CorridorCornerKind::Bezier);
        QPoint x;
        ASSERT_TRUE(MainViewPoint(k.crossing, &x));
        EXPECT_EQ(k.bezier[0], k.from);
        EXPECT_EQ(k.bezier[3], k.to);
        EXPECT_LE(Distance(k.bezier[1], (k.from + x) / 2), 1);
        EXPECT_LE(Distance(k.bezier[2], (k.to + x) / 2), 1);
        EXPECT_GT(DrawnShare(k, paletteColours().NINFO), 0.9);
    }
}

TEST_F(CorridorCornerTest, StraightThroughAndFullReversalAreJoinedStraight) {
    // Straight on: the side lines are one line; the join has no length and the corridor runs on.
    Lay(Route1(), 0.0);
    Draw(Route1());
    for (const int side : {1, -1}) {
        const CorridorCorner k = Corner(side);
        // One line: the pieces meet end to end (a crossing at their common point, or collinear).
        EXPECT_TRUE(k.kind == CorridorCornerKind::Straight || k.kind == CorridorCornerKind::Crossing);
        QPoint in, out;
        ASSERT_TRUE(MainViewPoint(k.inEnd, &in));
        ASSERT_TRUE(MainViewPoint(k.outStart, &out));
        EXPECT_LE(Distance(in, out), 2);
    }
    const QPoint wp1(Route1().wp[1].screen_x, Route1().wp[1].screen_y);
    const int m = static_cast<int>(0.1 * chartDisplayValues().PixelsPerNm);
    for (const int dy : {-20, 0, 20}) {
        EXPECT_GT(overlaytest::CountColour(image, paletteColours().NINFO, QRect(wp1.x() + m - 1, wp1.y() + dy - 1, 3, 3)), 0);
        EXPECT_GT(overlaytest::CountColour(image, paletteColours().NINFO, QRect(wp1.x() - m - 1, wp1.y() + dy - 1, 3, 3)), 0);
    }
    // Back the way it came: the sides run antiparallel; each is closed across the corridor, 2 m wide.
    resetRouteBuffersForTesting();
    Lay(Route1(), 180.0);
    Draw(Route1());
    for (const int side : {1, -1}) {
        SCOPED_TRACE(side);
        const CorridorCorner k = Corner(side);
        EXPECT_EQ(k.kind, CorridorCornerKind::Straight);
        EXPECT_NEAR(Distance(k.from, k.to), 2 * m, 4);
        EXPECT_GT(DrawnShare(k, paletteColours().NINFO), 0.9);
    }
}

TEST_F(CorridorCornerTest, ZeroWidthCorridorDrawsNothing) {
    const GeoPoint c = view.centre();
    routetest::BuildRoute(Route1(), {routetest::Along(c, 180.0, 1.5), c, routetest::Along(c, 60.0, 1.5)}, 0, 30);
    for (int i = 0; i < Route1().count; ++i) {
        const QPoint p = view.point(Route1().wp[static_cast<std::size_t>(i)].pos);
        Route1().wp[static_cast<std::size_t>(i)].screen_x = p.x();
        Route1().wp[static_cast<std::size_t>(i)].screen_y = p.y();
    }
    state = CanvasState{};
    // Each from the same canvas state (the labels take the brush they find).
    Draw(Route1());
    const QImage with = image;
    routeDrawingOptions().ShowLanes = false;
    state = CanvasState{};
    Draw(Route1());
    routeDrawingOptions().ShowLanes = true;
    EXPECT_EQ(overlaytest::CountDifferent(with, image), 0);
}

TEST(CorridorCornerCurve, TheTurnAndRadiusDecideBetweenCurveAndArc) {
    struct Case {
        double radius, turn;
        bool equal, curve;
    };
    const Case cases[] = {
        {0.5, 24, true, true},  {0.5, 25, true, false}, {0.3, 39, true, true},   {0.3, 40, true, false},
        {0.1, 84, true, true},  {0.1, 85, true, false}, {0.5, 336, true, true},  {0.5, 300, true, false},
        {2.0, 109, false, true}, {2.0, 110, false, false}, {0.1, 251, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CorridorCornerIsCurve(c.radius, c.turn, c.equal), c.curve) << c.radius << " NM, " << c.turn << " deg";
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

namespace orveld {
namespace {

// A route being drawn, north, 60 degrees to starboard, north again toward the moving point, and then placed
// by a click: every corridor line stays along the legs (none leaves a wheel-over point on a course the
// route does not take), and the turn toward the point being placed has its corner.
TEST_F(CorridorCornerTest, TheCorridorOfARouteBeingDrawnStaysAlongItsLegs) {
    const GeoPoint c = view.centre();
    const GeoPoint a = routetest::Along(c, 180.0, 1.0), b = routetest::Along(c, 60.0, 1.0), d = routetest::Along(b, 0.0, 0.7);
    R_typ& r = Route1();
    routetest::BuildRoute(r, {a, c, b, d}, 10, 30);
    const auto onScreen = [&](int slot, int nudge) {
        WP_typ& w = r.wp[static_cast<std::size_t>(slot)];
        const QPoint p = view.point(w.pos);
        w.screen_x = p.x() + nudge;
        w.screen_y = p.y();
    };
    const auto turns = [&](int last) {
        EditedRouteSwitch use(r);
        for (int i = 0; i <= last; ++i) ComputeWaypointTurn(i);
        // The moving point's wheel-over point is the pointer (the chart's cursor), here on it.
        r.wp[static_cast<std::size_t>(r.count)].turn_start = r.wp[static_cast<std::size_t>(r.count)].pos;
    };
    const double ppn = chartDisplayValues().PixelsPerNm;
    const std::vector<QPoint> legs = {view.point(a), view.point(c), view.point(b), view.point(d)};
    // The corridor's pixels farther from the legs than its half width (the turn arcs' bulge and smoothing
    // allowed), the labels' texts aside.
    const auto strayPixels = [&]() {
        const double allowed = 0.1 * ppn + 0.05 * 0.3 * ppn + 3;
        int stray = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (overlaytest::CountColour(image, paletteColours().NINFO, QRect(x, y, 1, 1)) == 0) continue;
                bool label = false;
                for (const QRect& t : overlayContext().state.ChartLabels.Taken()) label = label || t.adjusted(-2, -2, 2, 2).contains(x, y);
                if (label) continue;
                double best = 1e9;
                for (std::size_t k = 0; k + 1 < legs.size(); ++k) {
                    const QPointF p(x, y), s0(legs[k]), s1(legs[k + 1]);
                    const QPointF v = s1 - s0;
                    const double t = std::clamp(QPointF::dotProduct(p - s0, v) / QPointF::dotProduct(v, v), 0.0, 1.0);
                    const QPointF q = s0 + t * v - p;
                    best = std::min(best, std::hypot(q.x(), q.y()));
                }
                if (best > allowed) ++stray;
            }
        return stray;
    };
    // Drawn up to b, the pointer at d; slot 3 still holds a course of an earlier life.
    r.state = 2;
    r.count = 3;
    r.wp[3].leg_course = 270;
    turns(3);
    for (int i = 0; i <= 3; ++i) onScreen(i, 0);
    Draw(r);
    {
        Canvas canvas(&image, state);
        EditedRouteSwitch use(r);
        DrawRouteLeg(canvas, 1, {}, true, false);
        DrawRouteLeg(canvas, 2, {}, true, false);
    }
    EXPECT_EQ(strayPixels(), 0);
    // The corner at b, toward the point being placed, is drawn on both sides.
    for (const int side : {1, -1}) {
        SCOPED_TRACE(side);
        EditedRouteSwitch use(r);
        const CorridorCorner k = ComputeCorridorCorner(2, side, {});
        EXPECT_NE(k.kind, CorridorCornerKind::None);
        if (k.kind != CorridorCornerKind::None && k.kind != CorridorCornerKind::Crossing) EXPECT_GT(DrawnShare(k, paletteColours().NINFO), 0.9);
    }
    // The click at d: d is waypoint 3, the moving point stands beside it.
    r.count = 4;
    r.wp[4].pos = d;
    turns(4);
    onScreen(4, 1);
    Draw(r);
    {
        Canvas canvas(&image, state);
        EditedRouteSwitch use(r);
        DrawRouteLeg(canvas, 2, {}, true, false);
        DrawRouteLeg(canvas, 3, {}, true, false);
    }
    EXPECT_EQ(strayPixels(), 0);
    // Stored, the route ends at d: the slot after it is no point to draw a leg to.
    r.state = 1;
    r.count = 3;
    r.wp[3].pos = routetest::Along(b, 270.0, 0.7);
    r.wp[3].turn_start = r.wp[3].pos;
    onScreen(3, 0);
    image = overlaytest::WhiteImage();
    {
        Canvas canvas(&image, state);
        EditedRouteSwitch use(r);
        DrawRouteLeg(canvas, 2, {}, true, false);
    }
    EXPECT_EQ(overlaytest::CountDifferent(image, overlaytest::WhiteImage()), 0);
}

}  // namespace
}  // namespace orveld
