/*
 * Checks turn geometry, turn warnings and leg lengths for routes built in memory, plus the lookup
 * of a waypoint by its number. Each fixture test registers a fake host, builds a route from
 * courses and distances, computes every waypoint's turn and then the leg lengths, and compares the
 * stored points with values worked out by trigonometry. The host's fields are both input and
 * record: tests set the route, cursor and limits there and read back warnings, panel state and
 * wheel-over distance. Turns come before lengths, because the lengths depend on the turn points.
 */
#include "chartprogram/common/WaypointTurn.h"

#include "chartprogram/common/NavGeometry.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace orveld {
namespace {

// Takes longitude first, because GeoPoint holds x as longitude and y as latitude. Swapped
// arguments would still compile and give a different place.
GeoPoint deg(double lonDeg, double latDeg)
{
    return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)};
}

// Stands in for the program around the turn code. Hiding the panel clears the same field a test
// sets to show it, so one flag serves as both set-up and result. The -1 defaults mark "no active
// waypoint" and "no distance reported", and the route pointers are borrowed, so the route must
// outlive the calls that use it.
class FakeTurnHost : public WaypointTurnHost {
public:
    R_typ* editedRoute() override { return edited; }
    const R_typ* monitoredRoute() override { return monitored; }
    std::int32_t activeWaypointIndex() override { return activeWaypoint; }
    void setWheelOverDistance(std::int32_t metres) override { wheelOverMetres = metres; }
    GeoPoint chartCursorPosition() override { return cursor; }
    void setTurnWarning() override { ++turnWarnings; }
    bool isWpErrPanelVisible() override { return panelVisible; }
    void hideWpErrPanel() override { panelVisible = false; }
    void LayoutPanels() override { ++layouts; }
    bool trackControlEnabled() override { return trackControl; }
    std::uint8_t tcRadiusMin() override { return radiusMin; }

    R_typ* edited = nullptr;
    const R_typ* monitored = nullptr;
    std::int32_t activeWaypoint = -1;
    std::int32_t wheelOverMetres = -1;
    GeoPoint cursor;
    int turnWarnings = 0;
    bool panelVisible = false;
    int layouts = 0;
    bool trackControl = false;
    std::uint8_t radiusMin = 0;
};

struct Leg {
    double courseDeg;
    double distanceNm;
};

// A stored route from `start` along rhumb-line legs; the last waypoint's course is 0.
std::unique_ptr<R_typ> makeRoute(GeoPoint start, const std::vector<Leg>& legs, std::uint16_t radius)
{
    // make_unique zero-initialises the route, so fields not set here, such as delay, leg_kind and
    // the last waypoint's leg_course, start at 0.
    auto route = std::make_unique<R_typ>();
    route->id = 42;
    route->state = 1;
    route->count = static_cast<std::int32_t>(legs.size()) + 1;
    GeoPoint p = start;
    // Runs once more than there are legs: two legs give three waypoints. The last round only
    // places the end point, since there is no further leg to follow.
    for (std::size_t i = 0; i <= legs.size(); ++i) {
        WP_typ& wp = route->wp[i];
        wp.pos = p;
        wp.turn_radius = radius;
        wp.wp_number = static_cast<std::uint16_t>(i);
        if (i < legs.size()) {
            wp.leg_course = static_cast<float>(legs[i].courseDeg);
            EXPECT_EQ(RL_DirPosComputation(p, &p, deg2rad(legs[i].courseDeg), legs[i].distanceNm), 0);
        }
    }
    return route;
}

class WaypointTurnTest : public ::testing::Test {
protected:
    // The turn code reaches the host through one global pointer, so TearDown clears it before the
    // fixture and its host are destroyed.
    void SetUp() override { setWaypointTurnHost(&host); }
    void TearDown() override { setWaypointTurnHost(nullptr); }

    // Computes the turns in index order, `passes` times over. A second pass lets a waypoint see
    // its successor's turn points from the first one, which the overlap test needs. Leg lengths
    // run last because the straight part of a leg is shortened by the turn at its far end.
    void computeAll(R_typ& route, int passes = 1)
    {
        host.edited = &route;
        for (int p = 0; p < passes; ++p) {
            for (int i = 0; i < route.count; ++i) ComputeWaypointTurn(i);
        }
        for (int i = 0; i < route.count; ++i) UpdateLegTurnLength(i);
    }

    static void expectPolar(GeoPoint from, GeoPoint to, double distanceNm, double bearingDeg, const char* what)
    {
        double d = 0, b = 0;
        InvPosComputation(from, to, &d, &b, 0);
        EXPECT_NEAR(d, distanceNm, 0.001) << what;
        // Two points that nearly coincide have no meaningful bearing, so it is checked only above
        // 0.01 NM. AngleDifference makes 359.99 and 0.01 count as close.
        if (distanceNm > 0.01) {
            EXPECT_NEAR(AngleDifference(rad2deg(b), bearingDeg), 0.0, 0.05) << what;
        }
    }

    FakeTurnHost host;
};

TEST_F(WaypointTurnTest, StarboardTurnGeometryInBothHemispheresAndAcross180)
{
    struct Case {
        const char* name;
        GeoPoint start;
        double courseIn, courseOut, centreBearing;
    };
    // The centre lies 90 degrees plus half the course change to the side of the turn, measured
    // from the incoming course. From 350 to 20 is 30 to starboard: 350 + 90 + 15 = 455, which is
    // 95. From 30 to 0 is 30 to port: 30 - 90 - 15 = -75, which is 285.
    const Case cases[] = {
        {"30 starboard, north", deg(10, 59), 0, 30, 105},
        {"30 starboard, south", deg(151, -34), 0, 30, 105},
        {"through north", deg(-60, 45), 350, 20, 95},
        {"30 port, south", deg(18, -35), 30, 0, 285},
        {"across 180", deg(179.9, -20), 80, 110, 185},
    };
    for (const Case& c : cases) {
        auto route = makeRoute(c.start, {{c.courseIn, 10}, {c.courseOut, 10}}, 50);
        computeAll(*route);
        const WP_typ& wp = route->wp[1];
        EXPECT_EQ(wp.turn_warn, 0) << c.name;
        // Radius 50 means 0.5 NM, as the field counts hundredths. For a 30-degree turn the tangent
        // points lie 0.5 * tan(15) = 0.134 NM from the waypoint, and the centre 0.5 / sin(75) =
        // 0.518 NM from it.
        const double dNm = 0.5 * std::tan(deg2rad(15)), lNm = 0.5 / std::sin(deg2rad(75));
        expectPolar(wp.pos, wp.turn_start, dNm, c.courseIn + 180, c.name);
        expectPolar(wp.pos, wp.turn_end, dNm, c.courseOut, c.name);
        expectPolar(wp.pos, wp.turn_centre, lNm, c.centreBearing, c.name);
        // The arc length is angle times radius: 30 degrees at 0.5 NM gives about 0.262 NM. The
        // factor is pi/180 divided by 100, which takes in both degrees and hundredths.
        EXPECT_NEAR(wp.turn_arc, 30 * 50 * 0.000174533, 1e-6) << c.name;
        EXPECT_NEAR(route->wp[0].leg_straight, 10 - dNm, 0.002) << c.name;
        EXPECT_EQ(route->wp[0].turn_arc, 0.0f) << c.name;
        EXPECT_EQ(route->wp[0].turn_end, route->wp[0].pos) << c.name;
        // The last waypoint of a stored route has no turn and no lengths.
        EXPECT_EQ(route->wp[2].turn_start, route->wp[2].pos) << c.name;
        EXPECT_EQ(route->wp[2].turn_centre, route->wp[2].pos) << c.name;
        EXPECT_EQ(route->wp[2].leg_straight, 0.0f) << c.name;
        EXPECT_EQ(route->wp[2].turn_arc, 0.0f) << c.name;
    }
    EXPECT_EQ(host.turnWarnings, 0);
}

TEST_F(WaypointTurnTest, StraightOnAndRadiusDefaults)
{
    struct Case {
        const char* name;
        double courseOut;
        std::uint16_t radius;
        std::int16_t defaultRadius;
        double expectedTurnNm;
    };
    // A course change from 40 to 70 is a 30-degree turn, so the default radius of 50 gives the
    // same 0.134 NM as in the test above. With no course change, or no radius from either source,
    // both turn points fall on the waypoint.
    const Case cases[] = {
        {"straight on", 40, 50, 0, 0.0},
        {"radius 0 takes the default", 70, 0, 50, 0.5 * std::tan(deg2rad(15))},
        {"radius and default 0", 70, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        auto route = makeRoute(deg(5, 50), {{40, 10}, {c.courseOut, 10}}, c.radius);
        route->def_turn = c.defaultRadius;
        computeAll(*route);
        const WP_typ& wp = route->wp[1];
        EXPECT_EQ(wp.turn_warn, 0) << c.name;
        expectPolar(wp.pos, wp.turn_start, c.expectedTurnNm, 220, c.name);
        expectPolar(wp.pos, wp.turn_end, c.expectedTurnNm, c.courseOut, c.name);
        if (c.expectedTurnNm == 0) {
            EXPECT_EQ(wp.turn_arc, 0.0f) << c.name;
        }
    }
}

TEST_F(WaypointTurnTest, DrawnRouteTurnsAtItsLastWaypointAndRubberBandFollowsCursor)
{
    auto route = makeRoute(deg(5, 50), {{0, 10}, {90, 10}}, 50);
    // State 2 marks a route still being drawn. Its last waypoint then has an outgoing leg, here
    // from course 90 to 180, so it gets a real turn where a stored route has none.
    route->state = 2;
    route->wp[2].leg_course = 180;   // the leg to the cursor
    host.cursor = deg(5.5, 49.9);
    computeAll(*route);
    EXPECT_NE(route->wp[2].turn_start, route->wp[2].pos);
    EXPECT_NE(route->wp[2].turn_centre, route->wp[2].pos);
    // The index equal to count is the slot just past the last waypoint. For a drawn route it takes
    // the cursor position as its turn start.
    ComputeWaypointTurn(route->count);
    EXPECT_EQ(route->wp[3].turn_start, host.cursor);
}

TEST_F(WaypointTurnTest, OverlappingTurnsAreMarkedInBothHemispheres)
{
    // Two 90-degree turns 0.5 NM apart with 1 NM radius: the turns overlap. Waypoint 1 is only caught by
    // the look at waypoint 2's turn start from the previous pass, also in the southern hemisphere.
    for (GeoPoint start : {deg(10, 59), deg(10, -59), deg(-179.99, -10)}) {
        // Assigning a fresh host resets the counters and drops the pointer to the previous round's
        // route. The object keeps its address, so the registration made in SetUp stays valid.
        host = FakeTurnHost{};
        auto route = makeRoute(start, {{0, 10}, {90, 0.5}, {180, 10}}, 100);
        host.panelVisible = true;
        // Each 90-degree turn at 1 NM radius needs tan(45) * 1 = 1 NM of the leg between them,
        // which is only 0.5 NM long.
        computeAll(*route, 2);
        EXPECT_EQ(route->wp[1].turn_warn, 1) << start.y;
        EXPECT_EQ(route->wp[2].turn_warn, 1) << start.y;
        EXPECT_GT(host.turnWarnings, 0) << start.y;
        EXPECT_EQ(route->wp[1].turn_start, route->wp[1].pos);
        EXPECT_EQ(route->wp[2].turn_end, route->wp[2].pos);
    }
}

TEST_F(WaypointTurnTest, OverlapChecksSkippedForTemporaryRoutesAndGreatCircleLegs)
{
    for (int variant = 0; variant < 2; ++variant) {
        host = FakeTurnHost{};
        auto route = makeRoute(deg(10, 59), {{0, 10}, {90, 0.5}, {180, 10}}, 100);
        // Variant 0 changes only the route id, variant 1 only the kind of the legs. Either one
        // alone must keep the geometry of the previous test from being marked.
        if (variant == 0) route->id = kTemporaryRouteId;
        else for (int i = 0; i < route->count; ++i) route->wp[i].leg_kind = 1;
        computeAll(*route, 2);
        EXPECT_EQ(route->wp[1].turn_warn, 0) << variant;
        EXPECT_EQ(host.turnWarnings, 0) << variant;
    }
}

TEST_F(WaypointTurnTest, NortherlyRouteIsNotAnOverlap)
{
    // From 359.5 to 0.5 the course changes by 1 degree, although the plain difference is 359. The
    // turns need only a few hundredths of a mile of the 10 NM legs.
    auto route = makeRoute(deg(3, 60), {{359.5, 10}, {0.5, 10}, {10, 10}}, 50);
    computeAll(*route, 2);
    EXPECT_EQ(route->wp[1].turn_warn, 0);
    EXPECT_EQ(route->wp[2].turn_warn, 0);
    EXPECT_EQ(host.turnWarnings, 0);
}

TEST_F(WaypointTurnTest, SailableTurnHidesTheErrorPanel)
{
    auto route = makeRoute(deg(10, 59), {{0, 10}, {30, 10}}, 50);
    host.panelVisible = true;
    computeAll(*route);
    EXPECT_FALSE(host.panelVisible);
    // Exactly one layout is expected although three waypoints are computed, so the panels are laid
    // out when the panel is hidden and not for each waypoint.
    EXPECT_EQ(host.layouts, 1);
}

TEST_F(WaypointTurnTest, DelayMeansNoTurn)
{
    auto route = makeRoute(deg(10, 59), {{0, 10}, {30, 10}}, 50);
    route->wp[1].delay = 5;
    host.panelVisible = true;
    host.edited = route.get();
    ComputeWaypointTurn(1);
    // A waypoint with a delay is marked and its points collapse onto it, but the host gets no
    // warning and the panel stays up. This differs from an overlap, which does raise a warning.
    EXPECT_EQ(route->wp[1].turn_warn, 1);
    EXPECT_EQ(route->wp[1].turn_start, route->wp[1].pos);
    EXPECT_EQ(route->wp[1].turn_centre, route->wp[1].pos);
    EXPECT_TRUE(host.panelVisible);
    EXPECT_EQ(host.turnWarnings, 0);
}

TEST_F(WaypointTurnTest, TrackControlMinimumRadiusMarksTheTurnButKeepsItsPoints)
{
    struct Case {
        std::uint16_t radius;
        std::int16_t defaultRadius;
        bool marked;
    };
    // The waypoint's own radius decides when it is not 0, so 20 is marked despite a default of 50.
    // A radius of 0 falls back to the default. A value equal to the minimum of 30 is accepted.
    const Case cases[] = {{20, 50, true}, {30, 10, false}, {0, 20, true}, {0, 30, false}};
    for (const Case& c : cases) {
        auto route = makeRoute(deg(10, 59), {{0, 10}, {30, 10}}, c.radius);
        route->def_turn = c.defaultRadius;
        host.trackControl = true;
        host.radiusMin = 30;
        computeAll(*route);
        EXPECT_EQ(route->wp[1].turn_warn, c.marked ? 1 : 0) << c.radius << "/" << c.defaultRadius;
        EXPECT_NE(route->wp[1].turn_start, route->wp[1].pos);
    }
}

TEST_F(WaypointTurnTest, WheelOverDistanceOfTheActiveWaypoint)
{
    auto route = makeRoute(deg(10, -40), {{0, 10}, {60, 10}}, 100);   // 60 deg turn, 1 NM radius
    host.monitored = route.get();
    host.activeWaypoint = 1;
    computeAll(*route);
    // The wheel-over distance is the tangent length of the turn: tan(30) * 1 NM = 0.577 NM, or
    // about 1069 m. It is reported because waypoint 1 of the monitored route is the active one.
    const double expectedNm = 1.0 * std::tan(deg2rad(30));
    EXPECT_NEAR(host.wheelOverMetres, expectedNm * 1851.8518, 3.0);
}

TEST_F(WaypointTurnTest, IndicesOutsideTheTableAreIgnored)
{
    auto route = makeRoute(deg(10, 59), {{0, 10}}, 50);
    host.edited = route.get();
    ComputeWaypointTurn(-1);
    ComputeWaypointTurn(500);
    UpdateLegTurnLength(-1);
    UpdateLegTurnLength(500);
    // The turn end still has its zero value, while the waypoint itself lies at 10 E 59 N, so any
    // computation for it would show. The second check repeats this for a valid index with no host
    // registered.
    EXPECT_EQ(route->wp[0].turn_end, GeoPoint{});
    setWaypointTurnHost(nullptr);
    ComputeWaypointTurn(0);
    EXPECT_EQ(route->wp[0].turn_end, GeoPoint{});
}

TEST(FindWaypointIndex, Cases)
{
    R_typ route{};
    route.count = 10;
    for (int i = 0; i < 10; ++i) route.wp[i].wp_number = static_cast<std::uint16_t>(i);
    EXPECT_EQ(FindWaypointIndex(7, route), 7);
    // From here number and index disagree: slot 7 carries 3, while slots 2 and 5 both carry 7. The
    // lookup has to go by the stored number and not by the slot.
    route.wp[7].wp_number = 3;
    route.wp[2].wp_number = 7;
    route.wp[5].wp_number = 7;
    EXPECT_EQ(FindWaypointIndex(7, route), 2);   // the first index carrying 7
    EXPECT_EQ(FindWaypointIndex(10, route), -1);
    EXPECT_EQ(FindWaypointIndex(-1, route), -1);
    route.wp[9].wp_number = 11;
    EXPECT_EQ(FindWaypointIndex(8, route), 8);
    route.wp[8].wp_number = 0;
    EXPECT_EQ(FindWaypointIndex(8, route), -1);
    route.count = 100000;   // a corrupt count never reads past the table
    EXPECT_EQ(FindWaypointIndex(600, route), -1);
}

}  // namespace
}  // namespace orveld
