/*
 * Checks what the routing manager makes of a route: limits, default units, parameter rows,
 * waypoint times, positions and coloured points. The fixture writes a response and request pair
 * into a temporary folder and loads it into a slot, and the tests then query that slot. The limits
 * tie the later tests together: a positive limit is stored slightly lower than it is set, crossing
 * times are worked out against the stored value, and the coloured points follow from those
 * crossings. GoogleTest builds a new fixture for each test, so no route or limit carries over.
 */
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "chartprogram/weather/WeatherTime.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orveld {
namespace {

using namespace routingtest;
namespace fs = std::filesystem;

class RouteWeatherFixture : public ::testing::Test {
protected:
    testing::TempProgramFolder home;
    SWRoutingManager manager;
    bool load(const SWRouting::Response& r, int slot = 1, const std::string& name = kTicket)
    {
        // The request is a temporary that lives until the end of this full expression, so the raw
        // pointer from get() stays valid while writePair uses it.
        return manager.LoadResponseFile(writePair(home.path() / "Routing", r, request().get(), name), slot);
    }
    // Times are counted in days, so 6 hours come to 0.25.
    static double hours(double h) { return h / 24.0; }
    double t0() const { return *ParseXmlDateTime("2024-05-01T00:00:00"); }
};

TEST(RoutingLimits, StoredJustBelowTheValueSet)
{
    SWRoutingManager m;
    EXPECT_DOUBLE_EQ(m.GetWindLimit(), 40.0);
    EXPECT_DOUBLE_EQ(m.GetWaveLimit(), 8.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The order matters: nan follows a limit of 0, so reading 40 shows that a refused value brings
    // back the default and does not keep the previous limit. A limit of 0 is stored as 0, not as
    // -0.01.
    const struct {
        double set, stored, read;
    } wind[] = {{35, 34.99, 35}, {0, 0, 0}, {nan, 39.99, 40}, {-1, 39.99, 40}, {inf, 39.99, 40}};
    for (const auto& c : wind) {
        m.SetWindLimit(c.set);
        EXPECT_DOUBLE_EQ(m.StoredWindLimit(), c.stored) << c.set;
        EXPECT_DOUBLE_EQ(m.GetWindLimit(), c.read) << c.set;
    }
    m.SetWaveLimit(4.3);
    EXPECT_DOUBLE_EQ(m.GetWaveLimit(), 4.3);
    m.SetWaveLimit(-0.5);
    EXPECT_DOUBLE_EQ(m.GetWaveLimit(), 8.0);

    // Modes outside 0 to 2 go to the nearer end, so -3 gives 0 and 9 gives 2.
    const std::pair<int, int> modes[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {9, 2}};
    for (const auto& [set, kept] : modes) {
        m.SetRelativeDirectionMode(set);
        EXPECT_EQ(m.GetRelativeDirectionMode(), kept);
    }
}

TEST(RoutingUnits, DefaultsAndNames)
{
    const std::pair<int, std::int32_t> defaults[] = {{1, 1},    {4, 32},   {5, 32}, {6, 4096}, {8, 1024},
                                                     {9, 1024}, {10, 1024}, {13, 4}, {15, 0},   {2, 0}};
    for (const auto& [type, unit] : defaults) {
        // Starting from -1 shows that a type without a unit, such as 15 or 2, gets 0 written and
        // is not left untouched.
        std::int32_t u = -1;
        SWRoutingManager::GetDefaultUnit(type, &u);
        EXPECT_EQ(u, unit) << type;
    }
    SWRoutingManager::GetDefaultUnit(1, nullptr);
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(SWRoutingManager::GetUnitName(4, true), "\xB0" "C");
    EXPECT_EQ(SWRoutingManager::GetUnitName(32, false), "Knots");
    EXPECT_EQ(SWRoutingManager::GetUnitName(131072, true), "\xB0");
    EXPECT_EQ(SWRoutingManager::GetUnitName(3, true), "");
    EXPECT_EQ(SWRoutingManager::GetUnitName(0, false), "");
}

TEST_F(RouteWeatherFixture, ParameterRowsFollowTheFirstWaypoint)
{
    auto names = [&] {
        std::vector<std::string> out;
        if (const auto* p = manager.GetWeatherParameters())
            for (const TWParam& row : *p) out.push_back(row.name);
        return out;
    };
    auto windOnly = response(fourWaypoints());
    auto* w = windOnly->evaluatedRoute->GetPerformanceWaypoint(0)->LegWeather.get();
    // Only the first waypoint loses these flags. The later ones still have wind and waves, yet
    // both rows must go.
    w->HasWindDir = 0;
    w->HasTotalSignWaveHeight = 0;
    ASSERT_TRUE(load(*windOnly));
    EXPECT_EQ(names(), std::vector<std::string>{"Alarm zone"});

    ASSERT_TRUE(load(*response(fourWaypoints())));
    EXPECT_EQ(names(), (std::vector<std::string>{"Total Waves", "Wind", "Alarm zone"}));
    const TWParam& row = manager.GetWeatherParameters()->front();
    EXPECT_EQ(row.type, 10);
    EXPECT_TRUE(row.shown && row.present);
    EXPECT_FALSE(row.lines || row.areaFill || row.canFill);

    // Weather from the second waypoint on counts for nothing.
    auto late = fourWaypoints();
    late[0].weather = false;
    EXPECT_FALSE(load(*response(late)));
    // The load before this one had filled the list, so null shows that a failed load also drops
    // the old rows.
    EXPECT_EQ(manager.GetWeatherParameters(), nullptr);
    EXPECT_FALSE(manager.BuildWeatherParameters(1));
}

TEST_F(RouteWeatherFixture, WaypointAndStartTimes)
{
    EXPECT_EQ(manager.GetWaypointTime(0), -1);
    double start = 0;
    EXPECT_FALSE(manager.GetStartTime(&start));
    ASSERT_TRUE(load(*response(fourWaypoints())));
    EXPECT_DOUBLE_EQ(manager.GetWaypointTime(1), t0() + hours(1));
    // Four waypoints have the indices 0 to 3, so 4 and -1 both give the -1 that stands for no
    // time.
    EXPECT_EQ(manager.GetWaypointTime(4), -1);
    EXPECT_EQ(manager.GetWaypointTime(-1), -1);
    ASSERT_TRUE(manager.GetStartTime(&start));
    // The start comes out converted by DateTimeToVariantTime, while waypoint times compare
    // directly with parsed values.
    EXPECT_DOUBLE_EQ(start, DateTimeToVariantTime(t0()));
}

TEST_F(RouteWeatherFixture, PositionAtTimeWaitsOutAStoppage)
{
    auto wps = fourWaypoints();
    wps[1].stoppage = 2.0;   // hours at waypoint 1 (01:00), the next waypoint at 11:00
    ASSERT_TRUE(load(*response(wps)));
    GeoPoint p;
    auto lat = [&](double t) {
        EXPECT_TRUE(manager.GetPositionAtTime(1, &p, t));
        return nrm2deg(p.y);
    };
    // A time before departure holds the first position, and one after arrival, such as 5 days on,
    // holds the last.
    EXPECT_NEAR(lat(t0() - 1), 57.0, 1e-6);
    EXPECT_NEAR(lat(t0()), 57.0, 1e-6);
    EXPECT_NEAR(lat(t0() + hours(1)), 57.2, 1e-6);
    EXPECT_NEAR(lat(t0() + hours(2)), 57.2, 1e-6);
    EXPECT_NEAR(lat(t0() + hours(3)), 57.2, 1e-6);
    // The stop ends at 03:00 and leaves 8 hours of sailing. At 07:00 half of them are gone, so the
    // latitude lies midway between 57.2 and 57.4.
    EXPECT_NEAR(lat(t0() + hours(7)), 57.3, 1e-3);   // half way once the stoppage is over
    EXPECT_NEAR(lat(t0() + 5), 57.6, 1e-6);
    EXPECT_FALSE(manager.GetPositionAtTime(2, &p, t0()));
    EXPECT_FALSE(manager.GetPositionAtTime(0, &p, t0()));
}

TEST_F(RouteWeatherFixture, ColouredPointsWithAnEnteringCrossing)
{
    // Inner leg 1 runs from 30 kn to 50 kn over 10 hours: the limit 40 (stored 39.99) is crossed 4.995 h in.
    ASSERT_TRUE(load(*response(fourWaypoints(20, 30, 50, 20))));
    const auto& points = *manager.GetRouteSlot(1);
    // Each leg gives a point at its start and the last waypoint gives none: three points here,
    // plus the crossing inserted at index 2.
    ASSERT_EQ(points.size(), 4u);
    const int marks[] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(points[static_cast<std::size_t>(i)].mark, marks[i]) << i;
    EXPECT_NEAR((points[2].time - points[1].time) * 24.0, 4.995, 1e-9);
    bool entering = false;
    EXPECT_NEAR(manager.GetLimitCrossingTime(1, &entering, false, 1), t0() + hours(1 + 4.995), 1e-9);
    EXPECT_TRUE(entering);
    // Placed at the leg's performance speed: 10 kn for 4.995 h from waypoint 1, northwards.
    double distance = 0;
    RL_InvPosComputation(points[1].pos, points[2].pos, &distance, nullptr);
    EXPECT_NEAR(distance, 49.95, 1e-3);
    EXPECT_EQ(points[2].speed, 0);
    // The last leg falls below the limit, but the colouring looks for crossings on inner legs only.
    EXPECT_NE(manager.GetLimitCrossingTime(2, &entering, false, 1), 0);
    // The flag was left true by the query for leg 1, so false shows that this call wrote it.
    EXPECT_FALSE(entering);
    EXPECT_EQ(manager.GetLimitCrossingTime(3, &entering, false, 1), 0);
    EXPECT_EQ(manager.GetLimitCrossingTime(1, &entering, false, 2), 0);

    // Changing a limit recolours: at 60 kn nothing is beyond.
    EXPECT_FALSE(manager.SetWindLimit(60));   // slot 2 holds nothing
    // The reference taken before the limit changed is still in use, so recolouring has to refill
    // the same vector. Slot 1 is redone even though the call returned false for the empty slot 2.
    ASSERT_EQ(points.size(), 3u);
    for (const TWRoutePoint& p : points) EXPECT_EQ(p.mark, 1);
    EXPECT_TRUE(manager.GetRouteSlot(2)->empty());
}

TEST_F(RouteWeatherFixture, CrossingRules)
{
    // Either value above its limit puts the ship beyond, so entering takes the earlier rise and
    // leaving the later fall. With both rising, the waves pass 7.99 at (7.99 - 7) / 2 * 10 = 4.95
    // h, before the wind at 4.995 h. In the first case the wind enters at 4.995 h and the waves
    // leave only at 5.05 h, so the ship is beyond throughout and nothing is crossed.
    struct Case {
        const char* what;
        double wind1, wind2, wave1, wave2;
        double expectHours;   // into leg 1; 0 for none
        bool entering;
    };
    // Wind limit 40 (39.99), wave limit 8 (7.99); leg 1 lasts 10 hours.
    const Case cases[] = {
        {"wind rises, waves fall", 30, 50, 9, 7, 0, false},
        {"both rise: the earlier (waves at 4.95 h)", 30, 50, 7, 9, 4.95, true},
        {"both fall: the later (waves at 5.05 h)", 50, 30, 9, 7, 5.05, false},
        {"waves wholly beyond", 30, 50, 9, 9, 0, false},
        {"a value equal to the limit crosses nothing", 39.99, 50, 2, 2, 0, false},
        {"wind falls", 50, 30, 2, 2, 5.005, false},
    };
    for (const Case& c : cases) {
        auto wps = fourWaypoints(20, c.wind1, c.wind2, 20);
        wps[1].wave = c.wave1;
        wps[2].wave = c.wave2;
        ASSERT_TRUE(load(*response(wps))) << c.what;
        // Starting from the opposite value makes the check below fail unless the call writes the
        // flag.
        bool entering = !c.entering;
        // A last argument of 0 also finds the route that load put into slot 1.
        const double x = manager.GetLimitCrossingTime(1, &entering, false, 0);
        if (c.expectHours == 0) {
            EXPECT_EQ(x, 0) << c.what;
        } else {
            // Leg 1 starts at 01:00, so one hour is taken off to get the time into the leg.
            EXPECT_NEAR((x - t0()) * 24.0 - 1.0, c.expectHours, 1e-6) << c.what;
            EXPECT_EQ(entering, c.entering) << c.what;
        }
    }
}

TEST_F(RouteWeatherFixture, SmallRoutesAndExactLimitValues)
{
    auto wps = fourWaypoints(40.0, 20);
    wps.resize(2);
    ASSERT_TRUE(load(*response(wps)));
    const auto& points = *manager.GetRouteSlot(1);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].mark, 2);   // 40.0 kn at the limit 40 is beyond it

    // A start already beyond (by its waves) on a leg whose wind enters gets no extra point.
    auto beyond = fourWaypoints(20, 30, 50, 20);
    beyond[1].wave = 9;
    // A wave height of -1 takes no part in the comparison. A fall from 9 through the limit would
    // oppose the rising wind and leave no crossing.
    beyond[2].wave = -1;
    ASSERT_TRUE(load(*response(beyond)));
    bool entering = false;
    EXPECT_NE(manager.GetLimitCrossingTime(1, &entering, false, 1), 0);
    EXPECT_TRUE(entering);
    // The crossing is still reported above, but waypoint 1 is already marked as beyond, so only
    // the three leg starts remain.
    EXPECT_EQ(manager.GetRouteSlot(1)->size(), 3u);
}

}  // namespace
}  // namespace orveld
