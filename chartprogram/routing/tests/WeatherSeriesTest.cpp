/*
 * Checks the time series that the manager builds from a loaded route for the weather graphs. Each
 * test changes a prepared response, loads it through real files into slot 1 and then asks for the
 * series. Attributes and series run in parallel: entry k of one describes entry k of the other. In
 * these tests the alarm zone comes last, and unlike the weather values it has its own number of
 * points. A route must be loaded first, otherwise the call fails.
 */
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "chartprogram/weather/WeatherTime.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace routingtest;

class WeatherSeriesFixture : public ::testing::Test {
protected:
    testing::TempProgramFolder home;
    SWRoutingManager manager;
    std::vector<TWAttribute> attributes;
    std::vector<std::vector<TimeSeriesPoint>> series;
    bool load(const SWRouting::Response& r)
    {
        return manager.LoadResponseFile(writePair(home.path() / "Routing", r, request().get()), 1);
    }
    // Series times are variant times, so expected times pass through the same two conversions. The
    // text must be a valid date, because the result is used unchecked.
    static double variant(const char* time) { return DateTimeToVariantTime(*ParseXmlDateTime(time)); }
};

TEST_F(WeatherSeriesFixture, NothingWithoutRouteData)
{
    attributes.push_back({1, 5, {}});
    EXPECT_FALSE(manager.BuildWeatherSeries(attributes, series, false));
    // A failed call does not clear the lists, so the caller must not take old entries for new
    // ones.
    EXPECT_EQ(attributes.size(), 1u);   // left as it was
}

TEST_F(WeatherSeriesFixture, WindWavesGiveNoSeriesOnlyTheAlarmZone)
{
    auto r = response(fourWaypoints());
    // The flags decide, not the numbers: clearing them hides wind and total waves although their
    // values are still there. Only the wind-wave values are left, and they alone give no series.
    for (int i = 0; i < 4; ++i) {
        auto* w = r->evaluatedRoute->GetPerformanceWaypoint(i)->LegWeather.get();
        w->HasWindDir = 0;
        w->HasTotalSignWaveHeight = 0;
        w->WindWaveDir = 10, w->WindWaveHeight = 1, w->WindWaveMeanPeriod = 5;
        w->HasWindWaveDir = w->HasWindWaveHeight = w->HasWindWaveMeanPeriod = 1;
    }
    ASSERT_TRUE(load(*r));
    ASSERT_TRUE(manager.BuildWeatherSeries(attributes, series, false));
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0], (TWAttribute{15, 38, {}}));
    EXPECT_EQ(series.size(), 1u);
}

TEST_F(WeatherSeriesFixture, ValuesInGraphUnitsOneSamplePerLeg)
{
    auto r = response(fourWaypoints());
    auto* w = r->evaluatedRoute->GetPerformanceWaypoint(0)->LegWeather.get();
    w->AirPressure = 1013.2;
    w->HasAirPressure = 1;
    // Takes the wind direction from the second leg start only, to show that a gap does not shorten
    // the series.
    r->evaluatedRoute->GetPerformanceWaypoint(1)->LegWeather->HasWindDir = 0;
    ASSERT_TRUE(load(*r));
    ASSERT_TRUE(manager.BuildWeatherSeries(attributes, series, false));
    const std::vector<TWAttribute> expected = {{1, 5, {}},   {10, 24, {}}, {10, 25, {}}, {10, 28, {}},
                                               {4, 14, {}},  {4, 15, {}},  {15, 38, {}}};
    // Must stop the test on a difference, since the checks below pick each series by its place in
    // this order.
    ASSERT_EQ(attributes, expected);
    // Leaves out the last series, the alarm zone. The others have one sample for each of the three
    // legs, taken at the leg start.
    for (std::size_t k = 0; k + 1 < series.size(); ++k) EXPECT_EQ(series[k].size(), 3u) << k;
    // Pressure is scaled by 100, 1013.2 to 101320; wind speed goes from knots to metres per second
    // with 0.5144.
    EXPECT_DOUBLE_EQ(series[0][0].value, 101320.0);
    EXPECT_DOUBLE_EQ(series[5][0].value, 20 * 0.5144);
    EXPECT_DOUBLE_EQ(series[5][0].time, variant("2024-05-01T00:00:00"));
    EXPECT_DOUBLE_EQ(series[4][0].value, 170.0);   // from 350: blowing towards 170
    EXPECT_DOUBLE_EQ(series[1][0].value, 170.0);   // total waves take the wind's direction
    EXPECT_EQ(series[3][0].value, kWeatherNoValue);   // no wind-wave period
    // A leg start without a wind direction keeps its time and no value.
    EXPECT_EQ(series[4][1].value, kWeatherNoValue);
    EXPECT_DOUBLE_EQ(series[4][1].time, variant("2024-05-01T01:00:00"));
}

TEST_F(WeatherSeriesFixture, RelativeDirectionsAgainstTheLegCourse)
{
    GeoPoint start{deg2nrm(10.0), deg2nrm(57.0)}, end;
    // Computes the end point from a rhumb line of course 10 over a distance of 60, so the leg's
    // course is known beforehand.
    ASSERT_EQ(RL_DirPosComputation(start, &end, deg2rad(10.0), 60.0), 0);
    std::vector<Wp> wps = {{"2024-05-01T00:00:00", 57.0, 10.0}, {"2024-05-01T06:00:00", nrm2deg(end.y), nrm2deg(end.x)}};
    ASSERT_TRUE(load(*response(wps)));
    ASSERT_TRUE(manager.BuildWeatherSeries(attributes, series, true));
    ASSERT_EQ(attributes[3], (TWAttribute{4, 14, {}}));   // after the three total-wave series
    // The wind from 350 blows towards 170, and 170 less the course of 10 is 160. The small
    // tolerance allows for computing the course back from the positions.
    EXPECT_NEAR(series[3][0].value, 160.0, 1e-3);
}

TEST_F(WeatherSeriesFixture, AlarmZoneStepsRiseOnLegTwoFallOnLegFive)
{
    std::vector<Wp> wps;
    // Only waypoints 3 to 5 are above the default limit of 40 knots. Counting from 0, the wind
    // passes it on leg 2, from 20 to 50, and again on leg 5, from 50 to 20.
    const double wind[] = {20, 20, 20, 50, 50, 50, 20, 20};
    for (int i = 0; i < 8; ++i) {
        char t[24];
        std::snprintf(t, sizeof t, "2024-05-01T%02d:00:00", i * 2);
        wps.push_back({t, 57.0 + i * 0.2, 10.0, wind[i]});
    }
    ASSERT_TRUE(load(*response(wps)));
    ASSERT_TRUE(manager.BuildWeatherSeries(attributes, series, false));
    const std::vector<TimeSeriesPoint>& zone = series.back();
    bool entering = false;
    const double x2 = manager.GetLimitCrossingTime(2, &entering, true, 0);
    EXPECT_TRUE(entering);
    const double x5 = manager.GetLimitCrossingTime(5, &entering, true, 0);
    EXPECT_FALSE(entering);
    // The zone is 1.1 outside and 2.1 inside the limits. Two points, 0.001 before and after each
    // crossing, make a steep step instead of a long slope. The series ends at 12:00, the start of
    // the last leg, not at the arrival at 14:00.
    const std::vector<TimeSeriesPoint> expected = {
        {variant("2024-05-01T00:00:00"), 1.1}, {x2 - 0.001, 1.1}, {x2 + 0.001, 2.1},
        {x5 - 0.001, 2.1},                     {x5 + 0.001, 1.1}, {variant("2024-05-01T12:00:00"), 1.1}};
    EXPECT_EQ(zone, expected);
}

}  // namespace
}  // namespace orveld
