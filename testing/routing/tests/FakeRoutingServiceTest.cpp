// The stand-in routing service's computed weather: each leg's wind (and pressure) as the weather component
// gives it at the leg's start and the forecast time nearest the leg's time, waves as a fully developed sea,
// no weather off the forecast's grid; the demo mode's prepared answers from the public GFS sample.
#include "testing/routing/FakeRoutingService.h"

#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/RoutingRequest.h"
#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/xmlbinding/xmlBContext.h"
#include "platform/weather/WeatherComponent.h"
#include "platform/weather/tests/GribFixtures.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace orveld {
namespace {

namespace fs = std::filesystem;

constexpr double kMps = 1852.0 / 3600.0;   // metres per second in a knot
constexpr double kGfsTime = 40827.0;       // 2011-10-11 00:00 UTC, the one forecast time of gfs.grb

fs::path gfs() { return weather::testing::gribFile("gfs.grb"); }

struct Place {
    double lon, lat;
};

// A request for a route through the places, leaving at etd at 12 kn.
std::unique_ptr<SWRouting::Request> request(const std::string& etd, const std::vector<Place>& places)
{
    auto r = std::make_unique<SWRouting::Request>();
    r->SetRequestID("00000000-0000-0000-0000-000000000001");
    r->requestType = 1;
    auto route = std::make_unique<SWRouting::Route>();
    route->SetRouteId("Test");
    route->SetETD(etd);
    route->RouteSpeedSetting = 12.0;
    for (const Place& p : places) {
        auto w = std::make_unique<SWRouting::Waypoint>();
        w->Lon = p.lon;
        w->Lat = p.lat;
        w->LegType = 1;
        route->AddWaypoint(std::move(w));
    }
    r->SetRoute(std::move(route));
    return r;
}

const SWRouting::PerformanceWaypoint& waypoint(const SWRouting::Response& response, int i)
{
    static const SWRouting::PerformanceWaypoint none;
    const auto* w = response.evaluatedRoute ? response.evaluatedRoute->GetPerformanceWaypoint(i) : nullptr;
    EXPECT_NE(w, nullptr) << "waypoint " << i;
    return w ? *w : none;
}

std::optional<double> componentValue(const weather::WeatherComponent& c, int type, int attribute, Place p, double time)
{
    std::vector<weather::WeatherValueQuery> q(1);
    q[0].type = type;
    q[0].attribute = attribute;
    q[0].longitude = p.lon;
    q[0].latitude = p.lat;
    q[0].time = time;
    EXPECT_EQ(c.QueryValues(q), com::S_OK);
    return q[0].value.toDouble();
}

// The leg's weather is gfs.grb's at the place: wind as the component gives it, pressure in hPa, and the sea
// of that wind.
void expectGfsWeather(const weather::WeatherComponent& c, const SWRouting::PerformanceWaypoint& w, Place p,
                      double tolerance = 1e-9)
{
    const auto speed = componentValue(c, weather::kTypeWind, weather::kAttrSpeed, p, kGfsTime);
    const auto from = componentValue(c, weather::kTypeWind, weather::kAttrDirection, p, kGfsTime);
    const auto pressure = componentValue(c, weather::kTypePressure, weather::kAttrPressure, p, kGfsTime);
    ASSERT_TRUE(speed && from && pressure);
    ASSERT_NE(w.LegWeather, nullptr);
    const SWRouting::Weather& lw = *w.LegWeather;
    EXPECT_TRUE(lw.HasWindSpeed && lw.HasWindDir && lw.HasAirPressure && lw.HasTotalSignWaveHeight);
    EXPECT_NEAR(lw.WindSpeed * kMps, *speed, tolerance);
    EXPECT_NEAR(lw.WindDir, *from, tolerance);
    EXPECT_NEAR(lw.AirPressure * 100.0, *pressure, tolerance * 1000);
    // Pierson-Moskowitz with the 10 m wind: Hs = 0.0246 U10^2, mean period 0.773 * 0.785 U10.
    EXPECT_NEAR(lw.TotalSignWaveHeight, 0.0246 * *speed * *speed, tolerance);
    EXPECT_NEAR(lw.WindWaveHeight, lw.TotalSignWaveHeight, tolerance);
    EXPECT_NEAR(lw.WindWaveDir, *from, tolerance);
    EXPECT_NEAR(lw.WindWaveMeanPeriod, 0.773 * 0.785 * *speed, tolerance);
}

TEST(FakeRoutingService, LegsTakeTheGfsWeatherAtTheirPlace)
{
    weather::WeatherComponent c;
    ASSERT_EQ(c.SetProperty(weather::kPropLoadWeather, com::Variant::fromString(gfs().string())), com::S_OK);
    FakeRoutingService service("unused");
    ASSERT_TRUE(service.SetGribFile(gfs()));
    EXPECT_DOUBLE_EQ(service.FirstForecastTime(), kGfsTime);

    struct Case {
        const char* what;
        const char* etd;
        Place place;
    };
    // gfs.grb holds one forecast time: it is the nearest to any leg, before it, at it or weeks after it.
    const Case cases[] = {
        {"North Atlantic, on the forecast's time", "2011-10-11T00:00:00", {-30.0, 45.0}},
        {"between grid nodes", "2011-10-11T00:00:00", {-5.3, 49.9}},
        {"west of the first column (wraps to 357.5..360)", "2011-10-11T00:00:00", {-1.25, 50.0}},
        {"the date line", "2011-10-11T00:00:00", {180.0, -10.0}},
        {"south of Australia, a day before the forecast", "2011-10-10T00:00:00", {115.7, -45.0}},
        {"near the pole, weeks after the forecast", "2011-11-20T12:00:00", {20.0, 89.0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto response = service.Compute(*request(k.etd, {k.place}));
        ASSERT_EQ(response->status, 3);
        expectGfsWeather(c, waypoint(*response, 0), k.place);
    }

    // A waypoint no grid can hold (a latitude beyond the pole) gets no weather; the route is still answered.
    const auto response = service.Compute(*request("2011-10-11T00:00:00", {{-30.0, 45.0}, {-30.0, 95.0}}));
    ASSERT_EQ(response->status, 3);
    EXPECT_NE(waypoint(*response, 0).LegWeather, nullptr);
    EXPECT_EQ(waypoint(*response, 1).LegWeather, nullptr);
}

// A regional wind forecast (0..30 E, 0..60 N, 2 degrees) at 2020-01-01 00:00 and 06:00: at 00:00 5 m/s from
// the east everywhere, at 06:00 12 m/s from the north.
fs::path writeTwoTimeWind(const fs::path& folder)
{
    const fs::path file = folder / "wind.grib2";
    for (long hour : {0L, 6L})
        for (const char* component : {"10u", "10v"})
            weather::testing::writeSampleMessage(
                file, "regular_ll_sfc_grib2",
                [&](codes_handle* h) {
                    codes_set_string(h, "shortName", component, nullptr);
                    codes_set_long(h, "dataDate", 20200101);
                    codes_set_long(h, "dataTime", 0);
                    codes_set_long(h, "stepUnits", 1);
                    codes_set_long(h, "forecastTime", hour);
                },
                [&](double, double) {
                    const bool u = component[2] == 'u';
                    return hour == 0 ? (u ? -5.0 : 0.0) : (u ? 0.0 : -12.0);
                });
    return file;
}

TEST(FakeRoutingService, LegsTakeTheNearestForecastTimeAndNoWeatherOffTheGrid)
{
    orveld::testing::TempProgramFolder home;
    FakeRoutingService service(home.path());
    ASSERT_TRUE(service.SetGribFile(writeTwoTimeWind(home.path())));

    struct Case {
        const char* what;
        const char* etd;
        Place place;
        std::optional<double> speedMps;   // nullopt: no weather
        double fromDeg;
    };
    const Case cases[] = {
        {"before the first time: the first", "2019-12-31T12:00:00", {10, 40}, 5.0, 90},
        {"at the first time", "2020-01-01T00:00:00", {10, 40}, 5.0, 90},
        {"two hours on: still the first, not a blend", "2020-01-01T02:00:00", {10, 40}, 5.0, 90},
        {"half way: the earlier", "2020-01-01T03:00:00", {10, 40}, 5.0, 90},
        {"four hours on: the second", "2020-01-01T04:00:00", {10, 40}, 12.0, 0},
        {"days after the last time: the last", "2020-01-05T00:00:00", {10, 40}, 12.0, 0},
        {"west of the grid", "2020-01-01T00:00:00", {-10, 40}, std::nullopt, 0},
        {"north of the grid", "2020-01-01T00:00:00", {10, 70}, std::nullopt, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto response = service.Compute(*request(k.etd, {k.place}));
        ASSERT_EQ(response->status, 3);
        const SWRouting::PerformanceWaypoint& w = waypoint(*response, 0);
        ASSERT_NE(w.LegPerformance, nullptr);   // the leg is answered with or without weather
        if (!k.speedMps) {
            EXPECT_EQ(w.LegWeather, nullptr);
            continue;
        }
        ASSERT_NE(w.LegWeather, nullptr);
        EXPECT_NEAR(w.LegWeather->WindSpeed * kMps, *k.speedMps, 1e-4);
        EXPECT_NEAR(std::fmod(w.LegWeather->WindDir, 360.0), k.fromDeg, 1e-3);
        EXPECT_FALSE(w.LegWeather->HasAirPressure);   // the file holds no pressure
    }

    // The second waypoint is reached about 60 NM at 12 kn = 5 h after leaving at 00:00: the 06:00 wind.
    const auto response = service.Compute(*request("2020-01-01T00:00:00", {{10, 40}, {10, 41}}));
    ASSERT_NE(waypoint(*response, 1).Time, nullptr);
    const auto reached = ParseXmlDateTime(*waypoint(*response, 1).Time);
    ASSERT_TRUE(reached);
    EXPECT_NEAR((*reached - weather::oleDateFromCivil(2020, 1, 1, 0, 0, 0)) * 24.0, 5.0, 0.05);
    ASSERT_NE(waypoint(*response, 0).LegWeather, nullptr);
    ASSERT_NE(waypoint(*response, 1).LegWeather, nullptr);
    EXPECT_NEAR(waypoint(*response, 0).LegWeather->WindSpeed * kMps, 5.0, 1e-4);
    EXPECT_NEAR(waypoint(*response, 1).LegWeather->WindSpeed * kMps, 12.0, 1e-4);
}

TEST(FakeRoutingService, FullyDevelopedSeaMatchesPiersonMoskowitz)
{
    // Published values for a 10 m wind of 20 m/s: Hs about 9.8 m, peak period 15.7 s (mean 12.1 s); calm,
    // no sea.
    EXPECT_NEAR(FullyDevelopedWaveHeight(20.0 / kMps), 9.84, 0.01);
    EXPECT_NEAR(FullyDevelopedWavePeriod(20.0 / kMps), 12.1, 0.05);
    EXPECT_EQ(FullyDevelopedWaveHeight(0), 0.0);
    EXPECT_EQ(FullyDevelopedWavePeriod(0), 0.0);
}

TEST(FakeRoutingService, AFileItCannotUseIsRefusedAndTheWeatherStays)
{
    orveld::testing::TempProgramFolder home;
    home.writeFile("text.grb", "this is no forecast");
    struct Case {
        fs::path file;
        const char* reason;
    };
    const Case cases[] = {
        {home.path() / "missing.grb", "not found"},
        {home.path(), "cannot be read"},
        {home.path() / "text.grb", "is no GRIB file that can be read"},
        {weather::testing::gribFile("regular_latlon_surface.grib2"), "holds no wind forecast"},   // temperature only
    };
    FakeRoutingService service(home.path());
    service.SetWind([](double, double, double) { return FakeWind{20.0, 45.0}; });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file.string());
        std::string why;
        EXPECT_FALSE(service.SetGribFile(k.file, &why));
        EXPECT_EQ(why, k.file.string() + ": " + k.reason);
        const auto response = service.Compute(*request("2011-10-11T00:00:00", {{-30, 45}}));
        ASSERT_NE(waypoint(*response, 0).LegWeather, nullptr);
        EXPECT_EQ(waypoint(*response, 0).LegWeather->WindSpeed, 20.0);   // the wind field still
    }
    EXPECT_EQ(service.FirstForecastTime(), 0.0);

    // A wind field given after a GRIB file replaces it.
    ASSERT_TRUE(service.SetGribFile(gfs()));
    service.SetWind([](double, double, double) { return FakeWind{7.0, 180.0}; });
    const auto response = service.Compute(*request("2011-10-11T00:00:00", {{-30, 45}}));
    ASSERT_NE(waypoint(*response, 0).LegWeather, nullptr);
    EXPECT_EQ(waypoint(*response, 0).LegWeather->WindSpeed, 7.0);
    EXPECT_EQ(service.FirstForecastTime(), 0.0);
}

std::unique_ptr<SWRouting::Response> readResponse(const fs::path& file)
{
    std::string text;
    if (!ReadExchangeFile(file, text)) return nullptr;
    xmlBStringContext in;
    in.AppendText(text);
    return SWRouting::TheSWRoutingAcceptor.AcceptResponse(&in);
}

TEST(FakeRoutingService, DemoAnswersCarryTheGfsWeather)
{
    orveld::testing::TempProgramFolder home;
    weather::WeatherComponent c;
    ASSERT_EQ(c.SetProperty(weather::kPropLoadWeather, com::Variant::fromString(gfs().string())), com::S_OK);
    std::string error;
    ASSERT_EQ(WriteDemoAnswers(home.path() / "demo", gfs(), &error), 5) << error;
    for (const char* ticket : kDemoTickets) {
        SCOPED_TRACE(ticket);
        const fs::path rsp = home.path() / "demo" / (std::string(ticket) + ".rsp");
        EXPECT_TRUE(fs::exists(home.path() / "demo" / (std::string(ticket) + ".prc")));
        SWRoutingManager manager;
        ASSERT_TRUE(manager.LoadResponseFile(rsp, 1)) << manager.GetLastError();
        const auto response = readResponse(rsp);
        ASSERT_TRUE(response && response->evaluatedRoute);
        // The routes leave at the forecast's time; every leg has its weather.
        ASSERT_NE(waypoint(*response, 0).Time, nullptr);
        EXPECT_EQ(*waypoint(*response, 0).Time, "2011-10-11T00:00:00");
        for (int i = 0; i < response->evaluatedRoute->PerformanceWaypointCount(); ++i) {
            const SWRouting::PerformanceWaypoint& w = waypoint(*response, i);
            SCOPED_TRACE(i);
            expectGfsWeather(c, w, {w.Lon, w.Lat}, 1e-6);   // through the file's decimals
        }
    }

    // A forecast that cannot be read: nothing written, and why.
    EXPECT_EQ(WriteDemoAnswers(home.path() / "none", home.path() / "missing.grb", &error), 0);
    EXPECT_EQ(error, (home.path() / "missing.grb").string() + ": not found");
    EXPECT_FALSE(fs::exists(home.path() / "none"));
}

}  // namespace
}  // namespace orveld
