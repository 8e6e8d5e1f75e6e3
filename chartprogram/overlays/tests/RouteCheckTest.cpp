/*
 * Tests how a route's legs and turns become the outlines that a route check works through. A test
 * lays a route into a program-wide buffer and calls RouteCheckQueue, which hands its areas to the
 * fake sink and its captions to the fake panel; the test then measures the recorded outlines.
 * BuildRoute takes the lane half width and the turn radius in hundredths of a NM, so 10 and 50
 * mean 0.1 and 0.5 NM. The buffers outlive a test, so the fixture resets them before and after it.
 */
#include "chartprogram/overlays/RouteCheck.h"

#include "RouteTestSupport.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orveld {
namespace {

using namespace routetest;

struct QueuedArea {
    int leg;
    bool turn;
    std::vector<GeoPoint> outline;
};

class FakeCheckSink : public RouteCheckSink {
public:
    // Drops what was recorded as well as counting the call, so areas holds what was queued since
    // the last clear.
    void ClearRouteCheckLegs() override {
        areas.clear();
        ++clears;
    }
    void AddRouteCheckLeg(int leg, bool turn, const std::vector<GeoPoint>& outline) override {
        areas.push_back({leg, turn, outline});
    }
    void StartRouteCheck() override { ++starts; }
    void SetRemoveDuplicates(bool on) override { removeDuplicates = on; }
    std::vector<QueuedArea> areas;
    int clears = 0, starts = 0;
    bool removeDuplicates = false;
};

class FakePanel : public RouteCheckPanelHost {
public:
    void HideAlarmDialog() override { ++dialogHidden; }
    void ShowCheckPanel(const std::string& caption) override { captions.push_back(caption); }
    int dialogHidden = 0;
    std::vector<std::string> captions;
};

double Dist(GeoPoint a, GeoPoint b) {
    double d = 0, brg = 0;
    RhumbLineDistanceBearing(d, brg, a, b);
    return d;
}

// Halves before adding, so that the sum of two large coordinates cannot overflow.
GeoPoint Mid(GeoPoint a, GeoPoint b) { return GeoPoint{a.x / 2 + b.x / 2, a.y / 2 + b.y / 2}; }

class RouteCheckTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRouteWorld(); }
    void TearDown() override { ResetRouteWorld(); }
    FakeCheckSink sink;
    FakePanel panel;
    RouteCheckQueue queue{&sink, &panel};
};

// A 45 NM leg is cut every 20 NM and ends where the turn starts, not at the waypoint. With a
// radius of 0.5 NM and a 60-degree turn that is 0.5 x tan 30 = 0.29 NM earlier, so the last piece
// is about 4.7 NM long.
TEST_F(RouteCheckTest, LongLegIsQueuedInPiecesOfTwentyMiles) {
    const GeoPoint a = Deg(60.0, -33.0);
    BuildRoute(Route1(), {a, Along(a, 0.0, 45.0), Along(Along(a, 0.0, 45.0), 60.0, 10.0)}, 10, 50);
    const WP_typ& w1 = Route1().wp[1];
    queue.QueueRouteCheckLeg(0);
    ASSERT_EQ(sink.areas.size(), 3u);   // the first leg has no turn area
    const double ends[] = {20.0, 40.0, Dist(a, w1.turn_start)};
    for (int k = 0; k < 3; ++k) {
        const QueuedArea& q = sink.areas[static_cast<std::size_t>(k)];
        EXPECT_FALSE(q.turn);
        EXPECT_EQ(q.leg, 0);
        ASSERT_EQ(q.outline.size(), 5u);
        EXPECT_EQ(q.outline[4], q.outline[0]);   // closed
        // Corners 2 and 3 form the piece's end edge, and its middle lies on the leg itself, so its
        // distance from the start is the length covered so far.
        EXPECT_NEAR(Dist(a, Mid(q.outline[2], q.outline[3])), ends[k], 0.01) << k;
        EXPECT_NEAR(Dist(q.outline[1], q.outline[2]), k < 2 ? 20.0 : ends[2] - 40.0, 0.01);
        // Port at the start, starboard at the start: the corridor is 2 x 0.1 NM wide.
        EXPECT_NEAR(Dist(q.outline[0], q.outline[1]), 0.2, 0.001);
        if (k > 0) {   // each piece starts on the previous piece's end edge
            // Shared corners leave neither a gap nor an overlap between neighbouring pieces.
            EXPECT_EQ(q.outline[0], sink.areas[static_cast<std::size_t>(k - 1)].outline[3]);
            EXPECT_EQ(q.outline[1], sink.areas[static_cast<std::size_t>(k - 1)].outline[2]);
        }
    }
    // Starboard side of a northbound leg lies east.
    EXPECT_GT(sink.areas[0].outline[1].x, sink.areas[0].outline[0].x);
}

// A turn's area comes before the area of the leg that follows it. Its outline has four points on
// the inner side of the turn and four on the outer side.
TEST_F(RouteCheckTest, FortyDegreeTurnGivesAnEightPointArc) {
    const GeoPoint a = Deg(60.85, -32.70);
    const GeoPoint b = Along(a, 0.0, 7.5);
    BuildRoute(Route1(), {a, b, Along(b, 40.0, 7.5)}, 10, 50);
    queue.QueueRouteCheckLeg(1);
    ASSERT_EQ(sink.areas.size(), 2u);
    const QueuedArea& turn = sink.areas[0];
    EXPECT_TRUE(turn.turn);
    EXPECT_EQ(turn.leg, 1);
    ASSERT_EQ(turn.outline.size(), 8u);
    const GeoPoint centre = Route1().wp[1].turn_centre;
    // This is the cosine of 9 degrees. Inner points move in from 0.4 to 0.395 NM and outer ones
    // out from 0.6 to 0.607 NM. A straight edge spanning up to 18 degrees between outer points
    // therefore still stays outside the 0.6 NM arc.
    const double k = std::cos(3.14159265358979323846 / 20);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Dist(centre, turn.outline[static_cast<std::size_t>(i)]), 0.4 * k, 0.001);
    for (int i = 4; i < 8; ++i) EXPECT_NEAR(Dist(centre, turn.outline[static_cast<std::size_t>(i)]), 0.6 / k, 0.001);
    // Inner points in the order of the angle, outer ones reversed: the first inner and last outer share one.
    double d = 0, b0 = 0, b7 = 0;
    RhumbLineDistanceBearing(d, b0, centre, turn.outline[0]);
    RhumbLineDistanceBearing(d, b7, centre, turn.outline[7]);
    EXPECT_NEAR(AngleDifference(b0, b7), 0.0, 0.05);
    EXPECT_FALSE(sink.areas[1].turn);
    EXPECT_EQ(sink.areas[1].outline.size(), 5u);
}

TEST_F(RouteCheckTest, LaneNotBelowTheRadiusStartsTheOutlineWithTheInnerCorner) {
    const GeoPoint a = Deg(60.85, -32.70);
    const GeoPoint b = Along(a, 0.0, 7.5);
    // Lane and radius are both 0.1 NM, so the inner arc would have radius 0; a single corner
    // stands in for its four points.
    BuildRoute(Route1(), {a, b, Along(b, 40.0, 7.5)}, 10, 10);
    queue.QueueRouteCheckLeg(1);
    ASSERT_GE(sink.areas.size(), 1u);
    const QueuedArea& turn = sink.areas[0];
    ASSERT_TRUE(turn.turn);
    EXPECT_EQ(turn.outline.size(), 5u);   // the corner and four outer points
    // A starboard turn: the inner corner is the starboard corridor corner at the turn end.
    EXPECT_NEAR(Dist(Route1().wp[1].turn_end, turn.outline[0]), 0.1, 0.001);
}

// At 15 degrees the turn gets a closed outline of four corners plus the repeated first one, where
// the 40-degree turn above gets arc points.
TEST_F(RouteCheckTest, SmallTurnGetsTheCornerOutline) {
    const GeoPoint a = Deg(60.85, -32.70);
    const GeoPoint b = Along(a, 0.0, 7.5);
    BuildRoute(Route1(), {a, b, Along(b, 15.0, 7.5)}, 10, 50);
    queue.QueueRouteCheckLeg(1);
    ASSERT_GE(sink.areas.size(), 1u);
    ASSERT_TRUE(sink.areas[0].turn);
    EXPECT_EQ(sink.areas[0].outline.size(), 5u);
    EXPECT_EQ(sink.areas[0].outline[0], sink.areas[0].outline[4]);
}

// Leg 0 has no length because its ends coincide. Index 2 is the last waypoint, where no leg
// starts, and -1 and 700 lie outside the route.
TEST_F(RouteCheckTest, DegenerateLegsQueueNothing) {
    const GeoPoint a = Deg(60.85, -32.70);
    BuildRoute(Route1(), {a, a, Along(a, 0.0, 3.0)}, 10, 50);
    queue.QueueRouteCheckLeg(0);
    queue.QueueRouteCheckLeg(-1);
    queue.QueueRouteCheckLeg(2);
    queue.QueueRouteCheckLeg(700);
    EXPECT_TRUE(sink.areas.empty());
}

// One check runs at a time. Starting one sets the route's countdown to 60; a start for the other
// route meanwhile sets that route's countdown to -1 and queues nothing.
TEST_F(RouteCheckTest, StartQueuesEveryLegAndWaitsForTheOtherBuffer) {
    const GeoPoint a = Deg(60.85, -32.70);
    const GeoPoint b = Along(a, 0.0, 7.5);
    BuildRoute(Route1(), {a, b, Along(b, 40.0, 7.5)}, 10, 50);
    BuildRoute(Route2(), {a, b}, 10, 50);
    SetEditedRoute(&Route1());
    queue.StartRouteCheck(true);
    EXPECT_EQ(Route1().check_countdown, 60);
    EXPECT_EQ(sink.clears, 1);
    EXPECT_EQ(sink.starts, 1);
    EXPECT_TRUE(sink.removeDuplicates);
    ASSERT_EQ(panel.captions.size(), 1u);
    EXPECT_EQ(panel.captions[0], "Checking route 1");
    EXPECT_EQ(sink.areas.size(), 3u);   // leg 0, then the turn at 1 and leg 1
    // Route 2 while route 1 runs: only marked.
    SetEditedRoute(&Route2());
    queue.StartRouteCheck(false);
    EXPECT_EQ(Route2().check_countdown, -1);
    EXPECT_EQ(sink.starts, 1);
    EXPECT_EQ(panel.captions.size(), 1u);
    // The alarm dialog is hidden by the start that has to wait too, although no caption is shown
    // for it.
    EXPECT_EQ(panel.dialogHidden, 2);
    // An empty buffer starts nothing.
    Route1().check_countdown = 0;
    // With route 1's countdown back at 0, no running check can hold this start back; the zero id
    // is what stops it.
    Route2().id = 0;
    queue.StartRouteCheck(false);
    EXPECT_EQ(sink.starts, 1);
}

// The 900 NM leg gives five points, which is four pieces of 225 NM and not three of exactly 300.
TEST_F(RouteCheckTest, GreatCircleLegsInPiecesOfAtMostThreeHundredMiles) {
    const GeoPoint a = Deg(10.0, 40.0);
    GeoPoint far;
    (void)DirPosComputation(a, &far, deg2rad(80.0), 900.0);
    BuildRoute(Route1(), {a, far}, 10, 50);
    const std::vector<GeoPoint> points = GreatCircleLegPoints(0);
    ASSERT_EQ(points.size(), 5u);
    for (std::size_t k = 1; k < points.size(); ++k) {
        double d = 0, b = 0;
        (void)InvPosComputation(points[k - 1], points[k], &d, &b);
        EXPECT_NEAR(d, 225.0, 0.01) << k;
    }
    EXPECT_EQ(points.front(), a);
    // A short leg is only its two ends.
    BuildRoute(Route1(), {a, Along(a, 80.0, 200.0)}, 10, 50);
    EXPECT_EQ(GreatCircleLegPoints(0).size(), 2u);
    // A leg index past the route gives no points at all, not even the ends.
    EXPECT_TRUE(GreatCircleLegPoints(5).empty());
}

}  // namespace
}  // namespace orveld
