/*
 * Checks the route buffer in memory: how waypoint values of zero fall back to the route's
 * defaults, how legs, turns, totals and rates of turn are derived, and how a buffer becomes stored
 * point records and comes back. Geometry is built in stages: positions give legs (UpdateLeg), and
 * legs give turns (RecomputeRouteGeometry), so a changed input needs the later stages run again.
 * The tests work on shared route buffers, which the fixture resets before and after a test. The
 * record tests write from the edited route and load into Route2(), which leaves the source intact
 * for comparison. Speeds are integers in tenths of a knot, lanes and radii in hundredths of a
 * nautical mile, delays in minutes.
 */
#include "UserObjectsTestSupport.h"

#include "chartprogram/common/NavGeometry.h"

#include <cmath>

namespace orveld {
namespace {

using namespace testsupport;

// Longitude comes first: at(10, 59) is 59 degrees north, 10 degrees east, converted to engine
// units with x as longitude and y as latitude.
GeoPoint at(double lonDeg, double latDeg) { return {deg2nrm(lonDeg), deg2nrm(latDeg)}; }

class RouteModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetUserObjectState();
        setWaypointTurnHost(&routeTurnHost());
        settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{3});   // no track control
    }
    void TearDown() override { resetUserObjectState(); }
    static R_typ& route() { return *EditedRoute(); }
    // A stored route of waypoints at the given positions, legs computed.
    void makeRoute(std::initializer_list<GeoPoint> points, std::int16_t defSpeed = 100, std::int16_t defTurn = 50) {
        R_typ& r = route();
        r.id = 7;
        r.state = 1;
        r.def_speed = defSpeed;
        r.def_lane = 20;
        r.def_turn = defTurn;
        r.count = 0;
        // The positions go in before the legs, because leg i runs from slot i to slot i + 1, and
        // the turns in their turn need the leg courses. Nothing but pos is written to a slot, so
        // speed, lane and radius stay at their reset value of 0 and take the route's defaults.
        for (GeoPoint p : points) r.wp[std::size_t(r.count++)].pos = p;
        for (int i = 0; i < r.count; ++i) UpdateLeg(i);
        RecomputeRouteGeometry();
    }
};

TEST_F(RouteModelTest, ZeroValuesTakeTheRouteDefaultAndTheSlotKeepsZero) {
    R_typ& r = route();
    r.def_speed = 80;
    r.def_lane = 10;
    r.def_turn = 25;
    r.wp[1].speed = 120;
    r.wp[1].lane = 5;
    r.wp[1].turn_radius = 50;
    struct Case {
        int slot;
        double speed, lane, radius;
    } cases[] = {{0, 8.0, 0.10, 0.25}, {1, 12.0, 0.05, 0.50}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(EffectiveSpeedKnots(r, c.slot), c.speed);
        EXPECT_DOUBLE_EQ(EffectiveLaneNm(r, c.slot), c.lane);
        EXPECT_DOUBLE_EQ(EffectiveTurnRadiusNm(r, c.slot), c.radius);
    }
    // The default is applied on reading and not written into the slot, so a later change of the
    // route's default still reaches this waypoint.
    EXPECT_EQ(r.wp[0].speed, 0);
    // A leg's speed is kept in the waypoint where it starts, so arriving at slot 2 uses slot 1's
    // 12 kn. No leg arrives at slot 0, which uses its own effective speed.
    EXPECT_DOUBLE_EQ(ArrivingSpeedKnots(r, 0), 8.0);
    EXPECT_DOUBLE_EQ(ArrivingSpeedKnots(r, 2), 12.0);
}

TEST_F(RouteModelTest, LegsByRhumbLineOrGreatCircle) {
    // Slots 1 and 2 coincide to give a leg of zero length, which has no direction: its course must
    // come out as 0.
    makeRoute({at(10, 59), at(11, 59), at(11, 59), at(-60, 59)});
    R_typ& r = route();
    double d = 0, c = 0;
    RhumbLineDistanceBearing(d, c, r.wp[0].pos, r.wp[1].pos);
    EXPECT_FLOAT_EQ(r.wp[0].leg_dist, float(d));
    EXPECT_NEAR(r.wp[0].leg_course, 90.0, 1e-6);
    EXPECT_EQ(r.wp[1].leg_dist, 0.0f);   // equal positions
    EXPECT_EQ(r.wp[1].leg_course, 0.0f);
    // From 11 east to 60 west on the same parallel the great circle starts out at about -59
    // degrees, which has to be stored as about 301. The leg is recomputed by hand because
    // makeRoute built it as a rhumb line.
    r.wp[2].leg_kind = 1;               // great circle to the north-west: a negative azimuth
    ASSERT_TRUE(UpdateLeg(2));
    EXPECT_LT(r.wp[2].leg_course, 360.0f);
    EXPECT_GT(r.wp[2].leg_course, 270.0f);
    double gc = 0;
    InvPosComputation(r.wp[2].pos, r.wp[3].pos, &gc, nullptr);
    EXPECT_FLOAT_EQ(r.wp[2].leg_dist, float(gc));
    // With four waypoints, slot 4 is still accepted, being the slot the rubber band uses while
    // drawing; slot 5 and negative slots are refused.
    EXPECT_FALSE(UpdateLeg(-1));
    EXPECT_FALSE(UpdateLeg(5));
    EXPECT_TRUE(UpdateLeg(4));   // the slot after the last: nothing computed
}

TEST_F(RouteModelTest, DrawingMovesTheNextSlotToTheRubberBandPoint) {
    makeRoute({at(10, 59)});
    // State 2 means the route is being drawn. It is set after makeRoute so that the setup does not
    // call for a moving point before the host supplies one.
    route().state = 2;
    routeTurnHost().movingPoint = [] { return at(10, 60); };
    ASSERT_TRUE(UpdateLeg(0));
    EXPECT_EQ(route().wp[1].pos, at(10, 60));
    // One degree of latitude is 60 NM only on average; on the ellipsoid it is about 60.15 NM here,
    // hence the wide tolerance.
    EXPECT_NEAR(route().wp[0].leg_dist, 60.0, 0.2);
    EXPECT_NEAR(route().wp[0].leg_course, 0.0, 1e-6);
}

TEST_F(RouteModelTest, TotalsOfOneWaypointAreItsDelayOnly) {
    makeRoute({at(10, 59)});
    route().wp[0].delay = 30;
    const RouteTotals t = ComputeRouteTotals(route());
    EXPECT_EQ(t.lengthNm, 0);
    EXPECT_DOUBLE_EQ(t.passageHours, 0.5);
}

TEST_F(RouteModelTest, TotalsSumArcsStraightsSpeedsAndDelays) {
    R_typ& r = route();
    r.count = 3;
    r.def_speed = 100;
    // The lengths are set by hand, without makeRoute, to keep the sums exact. Leg 1 is 9 NM at 10
    // kn, 0.9 h. The arc at slot 1 belongs to the leg that leaves it, so 1 + 4 NM at 5 kn take 1.0
    // h. The 15-minute delay adds 0.25 h.
    r.wp[0].leg_straight = 9.0f;
    r.wp[1].turn_arc = 1.0f;
    r.wp[1].leg_straight = 4.0f;
    r.wp[1].speed = 50;
    r.wp[1].delay = 15;
    r.wp[2].turn_arc = 7.0f;   // the last waypoint's values count for no leg
    const RouteTotals t = ComputeRouteTotals(r);
    EXPECT_DOUBLE_EQ(t.lengthNm, 14.0);
    EXPECT_DOUBLE_EQ(t.passageHours, 0.9 + 1.0 + 0.25);
    r.def_speed = 0;   // the first leg at speed 0: length but no time
    EXPECT_DOUBLE_EQ(ComputeRouteTotals(r).passageHours, 1.0 + 0.25);
}

TEST_F(RouteModelTest, RateOfTurnFromArrivingSpeedAndRadius) {
    R_typ& r = route();
    r.count = 3;
    r.def_speed = 100;
    r.def_turn = 50;
    r.wp[1].speed = 200;
    // Speed over radius gives 20 radians an hour, 19.098 degrees a minute. The result is in tenths
    // and cut off, not rounded: 190.98 gives 190, and 381.97 below gives 381.
    EXPECT_EQ(RateOfTurn(r, 0), 190);   // 10 kn, 0.5 NM: 19.09 degrees a minute
    EXPECT_EQ(RateOfTurn(r, 1), 190);   // arriving at waypoint 1 at waypoint 0's 10 kn
    EXPECT_EQ(RateOfTurn(r, 2), 381);   // at 20 kn
    r.def_turn = 0;
    // A radius of 0 has no rate of turn, so the result is empty instead of a division by zero;
    // ComputeRatesOfTurn stores 0 for such a waypoint.
    EXPECT_FALSE(RateOfTurn(r, 0).has_value());
    r.wp[2].turn_radius = 100;
    ComputeRatesOfTurn(r);
    // Twice the speed on twice the radius, 20 kn on 1.0 NM, gives the same rate as 10 kn on 0.5
    // NM.
    EXPECT_EQ(r.wp[2].rot, 190);
    EXPECT_EQ(r.wp[0].rot, 0);
}

TEST_F(RouteModelTest, WaypointWithADelayHasNoTurnButItsArcStillCounts) {
    makeRoute({at(10, 59), at(10.5, 59), at(10.5, 59.5)});
    route().wp[1].delay = 10;
    // The delay changes the turn, not the legs, so the geometry is computed again without
    // UpdateLeg.
    RecomputeRouteGeometry();
    const WP_typ& w = route().wp[1];
    EXPECT_EQ(w.turn_warn, 1);
    EXPECT_EQ(w.turn_start, w.pos);
    EXPECT_EQ(w.turn_end, w.pos);
    EXPECT_EQ(w.turn_centre, w.pos);
    // The course goes from 90 to 0, so the arc is a quarter circle of radius 0.5 NM, about 0.785
    // NM.
    EXPECT_NEAR(w.turn_arc, 0.5 * 0.000174533 * 100 * 90, 0.01);   // radius 0.5 NM, a 90-degree turn
}

TEST_F(RouteModelTest, StoredFormRoundTripsInStoredOrder) {
    makeRoute({at(10, 59), at(10.5, 59), at(10.5, 59.5)}, 95, 30);
    R_typ& r = route();
    r.wp[0].lane = 15;
    r.wp[0].speed = 110;
    r.wp[0].check_flags = 0x11;
    r.wp[0].leg_kind = 1;
    r.wp[1].delay = 12;
    r.wp[1].turn_radius = 40;
    r.wp[2].cp_type = 1;
    r.wp[2].cp_value = 9;
    const RouteStoreSettings settings{5, false, 80, 10, 10};
    std::vector<UserPointRecord> records;
    for (int i = 0; i < r.count; ++i) records.push_back(WaypointPointRecord(r, i, true, 1234, settings));
    EXPECT_EQ(records[0].sequence(), 1);
    EXPECT_EQ(records[0].safetyStamp(), 105);   // safety 5 with ag_world off
    EXPECT_EQ(records[0].turnRadius(), 30);     // the route's default
    EXPECT_EQ(records[0].defaultLane(), 20);
    EXPECT_EQ(records[0].defaultSpeed(), 95);
    EXPECT_EQ(records[0].lane(), 15);
    EXPECT_EQ(records[0].legKind(), 1);
    EXPECT_EQ(records[1].delay(), 12);
    EXPECT_EQ(records[2].criticalType(), 1);
    EXPECT_EQ(records[2].lane(), 0);            // no leg starts at the last point
    // Record positions are in 1/600000 degree: 59 x 600000 = 35400000.
    EXPECT_EQ(records[1].latitude(), 35400000);

    R_typ& loaded = Route2();
    // The count is set before loading, since a slot's stored place can depend on it, as it does
    // for a reversed buffer.
    loaded.count = r.count;
    for (int i = 0; i < r.count; ++i) LoadWaypointFromRecord(records[std::size_t(i)], loaded, i, true, settings);
    EXPECT_EQ(loaded.def_speed, 95);
    EXPECT_EQ(loaded.def_turn, 30);
    EXPECT_EQ(loaded.def_lane, 20);
    // The stamp 105 was written under the same settings it is loaded with, so no new check is
    // asked for.
    EXPECT_EQ(loaded.recheck, 0);
    for (int i = 0; i < r.count; ++i) {
        SCOPED_TRACE(i);
        const WP_typ& a = r.wp[std::size_t(i)];
        const WP_typ& b = loaded.wp[std::size_t(i)];
        EXPECT_LE(std::abs(a.pos.y - b.pos.y), 2000);   // 1/600000 degree is about 1790 engine units
        EXPECT_EQ(b.lane, a.lane);
        EXPECT_EQ(b.speed, a.speed);
        EXPECT_EQ(b.check_flags, a.check_flags);
        EXPECT_EQ(b.leg_kind, a.leg_kind);
        EXPECT_EQ(b.delay, a.delay);
        EXPECT_EQ(b.wp_number, i);
        EXPECT_EQ(b.owner_id, 7u);
    }
    // The record of the first waypoint carries the effective radius, so a slot that held 0 comes
    // back as 30. That is why the loop above does not compare radii.
    EXPECT_EQ(loaded.wp[0].turn_radius, 30);   // the first waypoint keeps the stored default as its own
    EXPECT_EQ(loaded.wp[1].turn_radius, 40);
}

TEST_F(RouteModelTest, ReversedBufferKeepsLegValuesInTheSlotBefore) {
    makeRoute({at(10, 59), at(10.5, 59), at(10.5, 59.5)});
    R_typ& r = route();
    r.wp[0].lane = 11;   // leg 1->2 in stored order
    r.wp[1].lane = 22;   // leg 2->3
    const RouteStoreSettings settings{5, true, 80, 10, 10};
    std::vector<UserPointRecord> records;
    for (int i = 0; i < r.count; ++i) records.push_back(WaypointPointRecord(r, i, true, 0, settings));
    R_typ& reversed = Route2();
    reversed.count = 3;
    // In a reversed buffer of three, stored point p sits in slot 3 - p, so loading in stored order
    // fills slots 2, 1, 0. Point 1 puts its lane into slot 1 before slot 1 is itself loaded, and
    // loading point 2 there must not overwrite it.
    for (int p = 1; p <= 3; ++p) {
        const int slot = reversed.count - p;
        EXPECT_EQ(StoredPointNumber(reversed, slot, false), p);
        LoadWaypointFromRecord(records[std::size_t(p - 1)], reversed, slot, false, settings);
    }
    EXPECT_NEAR(reversed.wp[2].pos.y, r.wp[0].pos.y, 2000);   // point 1, in record units
    EXPECT_NEAR(reversed.wp[2].pos.x, r.wp[0].pos.x, 2000);
    EXPECT_EQ(reversed.wp[1].lane, 11);   // slot 2 is point 1; its leg lies between slots 1 and 2
    EXPECT_EQ(reversed.wp[0].lane, 22);
    EXPECT_EQ(reversed.wp[2].lane, 0);
    EXPECT_EQ(reversed.wp[2].wp_number, 0);
    EXPECT_EQ(reversed.wp[0].ix_side, 0);
    // Stored back from the reversed buffer: the same records.
    for (int slot = 0; slot < 3; ++slot) {
        const UserPointRecord again = WaypointPointRecord(reversed, slot, false, 0, settings);
        const UserPointRecord& original = records[std::size_t(2 - slot)];
        EXPECT_EQ(again.sequence(), original.sequence());
        EXPECT_EQ(again.lane(), original.lane()) << slot;
    }
}

TEST_F(RouteModelTest, CriticalPointsStoreTheirReferenceByStoredPlace) {
    makeRoute({at(10, 59), at(10.5, 59), at(10.5, 59.5)});
    R_typ& r = route();
    WP_typ& c = r.wp[501];
    c.pos = at(10.4, 59);
    // Critical points live in slots far above the waypoints and reuse waypoint fields: here
    // turn_radius carries the point's number and wp_number the slot of the waypoint it refers to.
    c.turn_radius = 501;
    c.lane = 250;
    c.wp_number = 1;   // reference: slot 1
    c.cp_type = 2;
    c.cp_value = 3;
    r.wp[1].wp_number = 1;
    const UserPointRecord p = CriticalPointRecord(r, 501, 0);
    EXPECT_EQ(p.sequence(), 501);
    EXPECT_EQ(p.lane(), 250);
    EXPECT_EQ(p.referencePlace(), 1);
    EXPECT_EQ(p.criticalType(), 2);
    EXPECT_EQ(p.criticalValue(), 3);
    R_typ& loaded = Route2();
    loaded.count = 3;
    // The waypoints get their stored places first, so that the reference in the record, which is a
    // place and not a slot, can be matched to a waypoint.
    for (int i = 0; i < 3; ++i) loaded.wp[std::size_t(i)].wp_number = std::uint16_t(i);
    LoadCriticalPointFromRecord(p, loaded, 501);
    EXPECT_EQ(loaded.wp[501].turn_radius, 501);
    EXPECT_EQ(loaded.wp[501].wp_number, 1);
    EXPECT_EQ(loaded.wp[501].cp_pending, 1);
}

TEST_F(RouteModelTest, StampDecidesWhetherALoadedRouteIsCheckedAgain) {
    // The stamp packs two facts: the safety value, plus 100 when the check ran with ag_world off.
    // A check with it on also serves when it is off, but not the other way round.
    struct Case {
        int stamp, safety;
        bool agWorld, recheck;
    } cases[] = {
        {5, 5, true, false},     // same safety, checked with ag_world on
        {105, 5, false, false},  // checked with it off, loaded with it off
        {105, 5, true, true},    // checked with it off, now on
        {5, 5, false, false},    // checked with it on, loaded with it off: not for that reason
        {6, 5, true, true},      // other safety value
        {106, 5, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StampNeedsRecheck(c.stamp, c.safety, c.agWorld), c.recheck) << c.stamp << " " << c.safety;
    EXPECT_EQ(SafetyStamp(7, false), 107);
    EXPECT_EQ(SafetyStamp(7, true), 7);
}

TEST_F(RouteModelTest, ClearingABufferEmptiesEverySlot) {
    makeRoute({at(10, 59), at(10.5, 59)});
    R_typ& r = route();
    std::strcpy(r.name, "Bergen");
    r.wp[0].remark = "remark";
    // Slot 510 lies far beyond count, so a clearing that stopped at the last waypoint would leave
    // it set.
    r.wp[510].cp_type = 1;
    r.cp_count = 1;
    ClearRouteBuffer(r, false);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.id, 0u);
    EXPECT_EQ(r.reload, 1);
    EXPECT_TRUE(r.wp[0].remark.empty());
    EXPECT_EQ(r.wp[510].cp_type, 0);
    EXPECT_STREQ(r.name, "Bergen");   // a route pick keeps the names
    ClearRouteBuffer(r, true);
    EXPECT_STREQ(r.name, "");
}

}  // namespace
}  // namespace orveld
