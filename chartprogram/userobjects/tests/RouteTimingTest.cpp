/*
 * Checks the arithmetic of waypoint ETAs and what is built on them: the grid's texts, a pinned
 * time, the route marker, the time window and the timed points. The fixture replaces the clock,
 * time zones and own-ship data with hooks, so that a test steers them through plain members. ETAs
 * are worked out as offsets in seconds from the clock's current time; the zone affects the texts
 * shown and typed. PinEtaTime stores an anchor that later ComputeEtas calls count from in both
 * directions. Route 1 has the same four waypoints in the tests, so the expected times can be
 * worked out by hand.
 */
#include "UserObjectsTestSupport.h"

namespace orveld {
namespace {

using namespace testsupport;

// Positions lie on one meridian, minutes of latitude north of 59 degrees; one minute is close to 1
// NM, so distances can be read off the arguments.
GeoPoint north(double minutes) { return {deg2nrm(10.0), deg2nrm(59.0 + minutes / 60.0)}; }

class RouteTimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetUserObjectState();
        RouteTiming& t = timing();
        t.now = [] { return kNow; };
        // The hooks capture the fixture, so a test changes what they return just by assigning to
        // zone, next or remaining. They are valid only as long as this fixture object lives.
        t.zoneHours = [this] { return zone; };
        t.shipTimeZone = [this] { return shipZone; };
        t.nextWaypointIndex = [this] { return next; };
        t.remainingDistanceNm = [this] { return remaining; };
        t.ownShipPosition = [] { return north(-30); };
        t.shipMonthAndYear = [](int& month, int& year) {
            month = 1;
            year = 2026;
        };
        makeRoute(Route1());
    }
    void TearDown() override { resetUserObjectState(); }
    static RouteTiming& timing() { return routeTiming(); }

    // Four waypoints due north at 10 kn: legs of 10, 5 and 20 NM (1 h, 30 min, 2 h).
    static void makeRoute(R_typ& r, std::uint32_t id = 7) {
        r.id = id;
        r.state = 1;
        r.count = 4;
        r.def_speed = 100;
        const double at[] = {0, 10, 15, 35};
        for (int i = 0; i < 4; ++i) {
            WP_typ& w = r.wp[std::size_t(i)];
            w.pos = north(at[i]);
            // The leg lengths are written directly rather than computed from the positions, which
            // makes the times exact: 10 NM at 10 kn is 3600 seconds.
            w.leg_straight = i < 3 ? float(at[i + 1] - at[i]) : 0.0f;
            w.leg_dist = w.leg_straight;
            w.leg_course = 0;
        }
    }
    std::vector<std::string> etas() {
        std::vector<std::string> texts;
        // EXPECT is used because the fatal ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(timing().ComputeEtas(true, &texts));
        return texts;
    }
    static std::vector<std::int32_t> offsets(const R_typ& r) {
        std::vector<std::int32_t> out;
        for (int i = 0; i < r.count; ++i) out.push_back(r.wp[std::size_t(i)].eta_offset);
        return out;
    }

    int zone = 0;
    int shipZone = 0;
    int next = 0;
    double remaining = 0;
};

TEST_F(RouteTimingTest, UnmonitoredRouteStartsAtTheTimeBase) {
    EXPECT_EQ(etas(), (std::vector<std::string>{"01.  12:00", "01.  13:00", "01.  13:30", "01.  15:30"}));
    // Running sums of the legs: 10 NM give 3600, 5 NM more 5400, 20 NM more 12600 seconds.
    EXPECT_EQ(offsets(Route1()), (std::vector<std::int32_t>{0, 3600, 5400, 12600}));
    zone = 2;   // shown as UTC minus the zone hours
    EXPECT_EQ(etas()[0], "01.  10:00");
    // Subtracting -12 hours moves 15:30 to 03:30 on the next day, so the day in the text has to
    // change too.
    zone = -12;
    EXPECT_EQ(etas()[3], "02.  03:30");
}

TEST_F(RouteTimingTest, DelayMovesOnlyTheLaterEtas) {
    Route1().wp[1].delay = 30;
    etas();
    // An ETA is the arrival, before the wait: slot 1 keeps 3600, and the 1800 seconds of delay
    // show from slot 2 on, 5400 becoming 7200.
    EXPECT_EQ(offsets(Route1()), (std::vector<std::int32_t>{0, 3600, 7200, 14400}));
}

TEST_F(RouteTimingTest, MonitoredRouteCountsFromTheOwnShipToTheNextWaypoint) {
    // Slot 0 has been passed, so it gets no time. The ship reaches slot 1 after 5 NM at 10 kn,
    // 1800 seconds, and the full legs are added from there.
    next = 1;
    remaining = 5;   // at the 10 kn of the leg arriving there
    Route1().wp[0].eta_offset = 4242;
    const auto texts = etas();
    EXPECT_EQ(texts[0], "---");
    EXPECT_EQ(Route1().wp[0].eta_offset, 4242);   // left as it was
    EXPECT_EQ(offsets(Route1()), (std::vector<std::int32_t>{4242, 1800, 3600, 10800}));
}

TEST_F(RouteTimingTest, PinnedTimeOnWaypointThreeCountsBothWays) {
    Route1().wp[1].delay = 15;
    // Grid rows count from 1, so row 3 is slot 2.
    ASSERT_TRUE(timing().PinEtaTime(3, "01.  18:00"));
    EXPECT_EQ(timing().etaAnchorRow, 3);
    EXPECT_EQ(timing().EtaAnchorTime, kNow + 6 * 3600 + 1);
    // Marker values that show the slots before the pinned one get texts but keep their stored
    // offsets.
    Route1().wp[0].eta_offset = -5;
    Route1().wp[1].eta_offset = -5;
    // Backwards from 18:00, the 30-minute leg and the 15-minute delay at slot 1 give 17:15, and
    // the first leg gives 16:15. Forwards, the last leg adds two hours.
    EXPECT_EQ(etas(), (std::vector<std::string>{"01.  16:15", "01.  17:15", "01.  18:00", "01.  20:00"}));
    EXPECT_EQ(offsets(Route1()), (std::vector<std::int32_t>{-5, -5, 6 * 3600 + 1, 8 * 3600 + 1}));
    // Typed in the grid's zone: the pinned row shows what was typed.
    zone = 3;
    ASSERT_TRUE(timing().PinEtaTime(3, "01.  18:00"));
    EXPECT_EQ(etas()[2], "01.  18:00");
}

TEST_F(RouteTimingTest, DayZeroOrNoTimeRemovesThePin) {
    ASSERT_TRUE(timing().PinEtaTime(2, "01.  18:00"));
    struct Case {
        const char* text;
    } cases[] = {{"00.  10:00"}, {"3x.  10:00"}, {"01.  25:00"}, {"32.  10:00"}, {"01."}};
    for (const Case& c : cases) {
        // The pin is set anew for each text, so that every rejection is seen to remove an existing
        // pin and not just to leave none.
        ASSERT_TRUE(timing().PinEtaTime(2, "01.  18:00"));
        EXPECT_FALSE(timing().PinEtaTime(2, c.text)) << c.text;
        EXPECT_EQ(timing().etaAnchorRow, -1) << c.text;
    }
    // The typed text holds only a day; month and year come from the ship's date, so whether day 30
    // exists depends on this hook.
    timing().shipMonthAndYear = [](int& month, int& year) {
        month = 2;
        year = 2026;
    };
    EXPECT_FALSE(timing().PinEtaTime(2, "30.  10:00"));   // 30 February
}

TEST_F(RouteTimingTest, NoEtasWithoutStateIdOrWithUnappliedText) {
    std::vector<std::string> texts;
    Route1().id = 0;
    // Without an id the call fails but still fills the list with dashes, one for each waypoint. A
    // route being drawn, further down, gives the same dashes with a successful result.
    EXPECT_FALSE(timing().ComputeEtas(true, &texts));
    EXPECT_EQ(texts, std::vector<std::string>(4, "---"));
    Route1().id = 7;
    timing().gridHasUnappliedText = [] { return true; };
    EXPECT_FALSE(timing().ComputeEtas(false));
    timing().gridHasUnappliedText = [] { return false; };
    Route1().state = 2;   // being drawn
    ASSERT_TRUE(timing().ComputeEtas(true, &texts));
    EXPECT_EQ(texts, std::vector<std::string>(4, "---"));
}

TEST_F(RouteTimingTest, LegAtSpeedZeroEndsTheEtas) {
    Route1().def_speed = 0;
    Route1().wp[1].speed = 100;
    // The first row needs no leg and keeps its time. The second leg has a speed of its own, but
    // its start time is unknown, so the dashes run on to the end.
    EXPECT_EQ(etas(), (std::vector<std::string>{"01.  12:00", "---", "---", "---"}));
}

double dateOf(std::int64_t seconds) { return UnixSecondsToDateValue(seconds); }

TEST_F(RouteTimingTest, MarkerFollowsTheRouteAtAMoment) {
    struct Case {
        const char* what;
        std::int64_t x;   // seconds after the start
        int result;
        double minutesNorth;
    } cases[] = {
        {"before the first waypoint", -60, 1, 0},
        {"at the first waypoint's ETA", 0, 2, 0},
        {"half way along the first leg", 1800, 2, 5},
        {"exactly at a waypoint's ETA", 3600, 2, 10},
        {"during the delay there", 3600 + 900, 2, 10},
        {"after the delay", 3600 + 1800 + 900, 2, 12.5},
        {"after the last waypoint", 20000, 3, 35},
    };
    Route1().wp[1].delay = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(timing().PositionAtTime(1, dateOf(kNow + c.x)), c.result);
        EXPECT_TRUE(timing().RouteMarker1Shown);
        EXPECT_NEAR(nrm2deg(timing().RouteMarker1.y), 59.0 + c.minutesNorth / 60.0, 5e-4);   // 1 NM is not quite 1'
    }
    EXPECT_EQ(EditedRoute(), &Route1());
}

TEST_F(RouteTimingTest, MarkerMasksAndRoutesWithoutEtas) {
    int recomposed = 0;
    timing().recomposeOverlay = [&] { ++recomposed; };
    ASSERT_EQ(timing().PositionAtTime(1, dateOf(kNow)), 2);
    EXPECT_EQ(recomposed, 1);
    // The routes are chosen by a bit mask, 1 and 2, with 3 for both. A mask outside that range
    // gives -1 and also hides a marker already shown.
    EXPECT_EQ(timing().PositionAtTime(0, dateOf(kNow)), -1);
    EXPECT_FALSE(timing().RouteMarker1Shown);
    EXPECT_EQ(timing().PositionAtTime(4, dateOf(kNow)), -1);
    EXPECT_EQ(timing().PositionAtTime(2, dateOf(kNow)), 2);   // route 2 has no waypoints: none handled
    makeRoute(Route2(), 0);                                    // no id: no ETAs
    // The edited route is moved off Route 1 so that the check at the end proves the call puts back
    // whatever was set, not merely the default.
    SetEditedRoute(&Route2());
    EXPECT_EQ(timing().PositionAtTime(3, dateOf(kNow)), 0);
    EXPECT_FALSE(timing().RouteMarker2Shown);
    EXPECT_TRUE(timing().RouteMarker1Shown);
    EXPECT_EQ(EditedRoute(), &Route2());   // restored
}

TEST_F(RouteTimingTest, EtaWindowSpansBothRoutes) {
    double first = -1, last = -1;
    makeRoute(Route2(), 8);
    Route2().wp[0].delay = 60;   // route 2 ends an hour later
    ASSERT_TRUE(timing().GetEtaWindow(first, last));
    EXPECT_NEAR(first, dateOf(kNow), 1e-9);
    EXPECT_NEAR(last, dateOf(kNow + 12600 + 3600), 1e-9);
    // Departures in ship's time: UTC = ship's time + time_zone x 10 minutes.
    timing().departureSet = true;
    timing().departure1 = dateOf(kNow - 3600);
    timing().departure2 = dateOf(kNow);
    shipZone = 6;
    ASSERT_TRUE(timing().GetEtaWindow(first, last));
    EXPECT_NEAR(first, dateOf(kNow), 1e-9);
    // Six units of 10 minutes shift both departures by an hour: route 1 leaves at kNow, route 2 at
    // kNow + 3600 and takes 16200 seconds with its delay. The window runs from the earliest start
    // to the latest end.
    EXPECT_NEAR(last, dateOf(kNow + 3600 + 16200), 1e-9);
    Route1().count = 0;
    Route2().count = 0;
    // With no waypoints in either route the call fails and leaves the caller's values alone, which
    // the -7 makes visible.
    first = last = -7;
    EXPECT_FALSE(timing().GetEtaWindow(first, last));
    EXPECT_EQ(first, -7);
}

TEST_F(RouteTimingTest, TimedPointsEveryQuarterHourWhileUnderWay) {
    Route1().wp[1].delay = 30;
    next = 0;
    remaining = 2.5;   // the first waypoint is reached after 15 minutes
    // The list starts with an entry of its own to show that the results replace old content
    // instead of being added to it.
    std::vector<TWRoutePoint> points{TWRoutePoint{}};
    // The window asked for is far wider than the voyage, so the limits of the points come from the
    // ETAs.
    ASSERT_EQ(timing().BuildTimedRoutePoints(&points, 1, dateOf(kNow - 86400), dateOf(kNow + 10 * 86400)), 1);
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points.front().time, dateOf(kNow + 900), 1e-9);     // none before the first ETA
    EXPECT_NEAR(points.back().time, dateOf(kNow + 900 + 14400), 1e-9);   // none after the last ETA
    EXPECT_EQ(points.size(), std::size_t(14400 / 900 + 1));
    for (const TWRoutePoint& p : points) {
        EXPECT_EQ(p.mark, 0);
        const std::int64_t x = DateValueToUnixSeconds(p.time) - kNow;
        // At a waypoint's ETA and while waiting there the run is 0, and so is the speed.
        const bool atWaypoint = x == 900 || x == 4500 || x == 8100 || x == 15300;
        const bool waiting = x > 4500 && x <= 4500 + 1800;
        EXPECT_EQ(p.speed, atWaypoint || waiting ? 0.0 : 10.0) << x;
    }
    EXPECT_EQ(timing().BuildTimedRoutePoints(&points, 3, 0, 1e6), 0);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(timing().BuildTimedRoutePoints(nullptr, 1, 0, 1e6), 0);
    EXPECT_EQ(timing().BuildTimedRoutePoints(&points, 2, 0, 1e6), 0);   // no waypoints
}

}  // namespace
}  // namespace orveld
