// The overlay manager over the real weather component and the public GRIB files: parameters, windows,
// read-outs in the chosen units, weather and alarms along a route.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherTime.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/weather/WeatherComponent.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

namespace orveld {
namespace {

std::string grib(const char* name) { return (orveld::testing::testDataFolder() / "grib" / name).string(); }
// Takes latitude first, as positions are usually written, while GeoPoint stores the longitude
// first.
GeoPoint at(double lat, double lon) { return GeoPoint{deg2nrm(lon), deg2nrm(lat)}; }

// The weather factory is shared by the whole process and one test replaces its route analyser, so
// TearDown puts the standard one back whatever the test did. The temporary program folder is a
// member and therefore exists before a test body runs.
struct WeatherDataTest : ::testing::Test {
    void TearDown() override { weather::resetWeatherFactoryForTesting(); }
    std::unique_ptr<WeatherManager2> load(const std::string& file)
    {
        auto m = std::make_unique<WeatherManager2>();
        EXPECT_EQ(m->Init(nullptr), com::S_OK);
        // S_OK does not show that the file was read, since a missing file returns it too. The
        // error text has to be empty as well. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_EQ(m->LoadWeatherFile(file), com::S_OK);
        EXPECT_EQ(m->GetWeatherLoadError(), "");
        return m;
    }
    static std::vector<std::string> names(const WeatherManager2& m)
    {
        std::vector<TWParam> params;
        EXPECT_EQ(m.GetParams(&params), com::S_OK);
        std::vector<std::string> n;
        for (const auto& p : params) n.push_back(p.name);
        return n;
    }
    orveld::testing::TempProgramFolder home;
};

// Both editions of the format must give the same result. "Alarm Zone" is listed beside the one
// parameter these files give, and with a single time the start, the end and the display time
// coincide.
TEST_F(WeatherDataTest, RegularLatLonSurfaceFilesGiveTemperatureAtOneTime)
{
    for (const char* file : {"regular_latlon_surface.grib1", "regular_latlon_surface.grib2"}) {
        auto m = load(grib(file));
        EXPECT_EQ(names(*m), (std::vector<std::string>{"Temperature", "Alarm Zone"})) << file;
        EXPECT_EQ(m->DataStartTime(), 39484.5);
        EXPECT_EQ(m->DataEndTime(), 39484.5);
        EXPECT_EQ(m->GetDisplayVariantTime(), 39484.5);
        EXPECT_EQ(m->LoadedWeatherFile(), grib(file));
    }
}

TEST_F(WeatherDataTest, GfsFilesListTheirParametersAndOneTimeWindow)
{
    struct Case {
        const char* file;
        double time;
    };
    for (const Case c : {Case{"gfs.grb", 40827.0}, Case{"gfs.t12z.pgrbf120.2p5deg.grib2", 40558.5}}) {
        auto m = load(grib(c.file));
        EXPECT_EQ(names(*m), (std::vector<std::string>{"Pressure", "Pressure H L", "Temperature", "Wind", "Rain/Snow", "Ice Consentr.",
                                                       "Cloud Cover", "Alarm Zone"}))
            << c.file;
        EXPECT_EQ(m->DataStartTime(), c.time);
        EXPECT_EQ(m->DataEndTime(), c.time);
    }
}

// A failed load is reported through the error text while the call returns S_OK. The earlier data,
// its file name and its eight parameters must remain usable.
TEST_F(WeatherDataTest, ARefusedFileKeepsWhatWasLoaded)
{
    auto m = load(grib("gfs.grb"));
    EXPECT_EQ(m->LoadWeatherFile((home.path() / "missing.grb").string()), com::S_OK);
    EXPECT_EQ(m->GetWeatherLoadError(), "File is not found. File: " + (home.path() / "missing.grb").string());
    EXPECT_TRUE(m->IsDataLoaded());
    EXPECT_EQ(m->LoadedWeatherFile(), grib("gfs.grb"));
    EXPECT_EQ(names(*m).size(), 8u);
}

TEST_F(WeatherDataTest, ADamagedFileIsNamedInItsError)
{
    std::ifstream in(grib("gfs.grb"), std::ios::binary);
    // The parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 200u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // One file breaks off in the middle after a good start, the other has no readable content at
    // all. Both must lead to an error that names the file; the returned status is left open.
    const Case cases[] = {
        {"cut.grb", whole.substr(0, whole.size() / 2)},
        {"overwritten.grb", std::string(whole.size(), '\x5a')},
    };
    for (const Case& c : cases) {
        const std::string path = (home.path() / c.name).string();
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the manager opens the file.
        std::ofstream(path, std::ios::binary) << c.bytes;
        auto m = std::make_unique<WeatherManager2>();
        ASSERT_EQ(m->Init(nullptr), com::S_OK);
        (void)m->LoadWeatherFile(path);
        const std::string error = m->GetWeatherLoadError();
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(WeatherDataTest, ReadoutsAtTheCursorInTheChosenUnits)
{
    auto m = load(grib("gfs.grb"));
    // Temperature is hidden on purpose: hidden parameters still give a read-out, marked as not
    // shown. The entries come in rising type order.
    for (std::int32_t t : {1, 3, 4}) m->SetParamShown(t, t != 3);
    std::vector<TWValue> values;
    ASSERT_EQ(m->GetCycloneInfoAt(at(50, -20), &values), com::S_OK);
    std::vector<std::int32_t> types;
    for (const auto& v : values) types.push_back(v.type);
    EXPECT_EQ(types, (std::vector<std::int32_t>{1, 3, 4, 6, 7, 12}));   // ice has a value at sea (0 %)
    const TWValue& pressure = values[0];
    EXPECT_EQ(pressure.shortName, "Press   ");
    EXPECT_TRUE(pressure.shown);
    EXPECT_FALSE(values[1].shown);
    EXPECT_NE(pressure.valueText.find(" hPa"), std::string::npos);
    const TWValue& wind = values[2];
    // The wind text ends with the direction padded to three places, so 5 degrees appears as two
    // blanks and a 5.
    EXPECT_EQ(wind.displayText, wind.valueText + " " + [&] {
        char b[16];
        std::snprintf(b, sizeof b, "%3.0f\xB0", wind.direction);
        return std::string(b);
    }());
    // Off the grid (the poles are on this global grid; nothing is off it): over land, ice has a value too.
    EXPECT_EQ(m->GetCycloneInfoAt(at(50, -20), nullptr), com::E_INVALIDARG);
    // This manager was neither initialised nor loaded, and the read-out is refused with E_ABORT
    // instead of returning an empty list.
    WeatherManager2 empty;
    EXPECT_EQ(empty.GetCycloneInfoAt(at(0, 0), &values), com::E_ABORT);
}

// Input values are in base units. The text follows the chosen unit, but the value field mostly
// keeps one fixed unit: pressure stays 1013.25 in hPa even when the text says 760.0 mmHg, and
// temperature is 0 in Celsius beside 32.0 °F. Type 5 is the exception here, with 1 m/s stored as
// 1.94254 knots.
TEST_F(WeatherDataTest, FormatReadoutTable)
{
    auto m = load(grib("gfs.grb"));
    struct Case {
        std::int32_t type, unit, attribute;
        double v;
        std::string valueText, displayText;
        double value;
    };
    const Case cases[] = {
        {1, 2, 5, 101325, "760.0 mmHg", "760.0 mmHg", 1013.25},
        {1, 1, 5, 101325, "1013.2 hPa", "1013.2 hPa", 1013.25},
        {3, 8, 11, 273.15, "32.0 \xB0" "F", "32.0 \xB0" "F", 0},
        {4, 256, 15, 0.25, " 1 Bft (Light Air)", " 1 Bft (Light Air)   0\xB0", 0.25},
        {4, 256, 15, 32.65, "12 Bft (Hurricane)", "12 Bft (Hurricane)   0\xB0", 32.65},
        {4, 32, 15, 10, "19.4 kn", "19.4 kn   0\xB0", 10},
        {5, 32, 15, 1, "1.9 kn", "1.9 kn   0\xB0", 1.94254},
        {7, 16384, 21, 55, "55.0 %", "55.0 %", 55},
        {14, 2048, 35, 1, "3.3 ft", "3.3 ft", 1},
    };
    for (const Case& c : cases) {
        TWValue e;
        e.type = c.type;
        e.unitCode = c.unit;
        ASSERT_EQ(m->FormatReadout(c.attribute, com::VT_R8, com::Variant::fromDouble(c.v), &e), com::S_OK);
        EXPECT_EQ(e.valueText, c.valueText) << c.type << " " << c.v;
        EXPECT_EQ(e.displayText, c.displayText) << c.type << " " << c.v;
        EXPECT_NEAR(e.value, c.value, 1e-9) << c.type;
    }
    // Swell: direction, height and period come in the read-out order and make one text.
    TWValue swell;
    swell.type = 8;
    swell.unitCode = 2048;
    // The same record goes through all three calls and each adds its part. The text puts the
    // height first although the direction arrives first, and 2 m is shown as 6.6 ft.
    for (auto [attribute, v] : {std::pair{24, 270.0}, {25, 2.0}, {28, 8.0}})
        ASSERT_EQ(m->FormatReadout(attribute, com::VT_R8, com::Variant::fromDouble(v), &swell), com::S_OK);
    EXPECT_EQ(swell.displayText, "6.6 ft 270\xB0 8.0s");
    // A negative speed in Beaufort leaves the text; another VARIANT type sets only the names.
    TWValue w;
    w.type = 4;
    w.unitCode = 256;
    w.valueText = "kept";
    ASSERT_EQ(m->FormatReadout(15, com::VT_R8, com::Variant::fromDouble(-1), &w), com::S_OK);
    EXPECT_EQ(w.valueText, "kept");
    TWValue named;
    named.type = 13;
    ASSERT_EQ(m->FormatReadout(11, com::VT_I4, com::Variant::fromInt32(3), &named), com::S_OK);
    EXPECT_EQ(named.name, "Sea Surface Temp.");
    EXPECT_EQ(named.valueText, "");
    EXPECT_EQ(m->FormatReadout(0, com::VT_R8, com::Variant::fromDouble(1), &named), com::E_INVALIDARG);
}

// The second cyclone lacks kind, name, course and speeds, which exercises the lines that are left
// out when nothing is known.
const char* const kStorm = R"(<Cyclones><Cyclone name="KATIA" stormKind="3" wmoHeader="WTNT32 KNHC">
<Point time="2011-10-11T00:00Z" observation="2" lat="30" lon="-60" course="350" speed="10" maxWind="40" maxGust="50"/>
<Point time="2011-10-11T06:00Z" observation="2" lat="31" lon="-60" course="350" speed="10" maxWind="42" maxGust="52"/>
</Cyclone><Cyclone><Point time="2011-10-11T00:00Z" lat="10" lon="10"/></Cyclone></Cyclones>)";

// Within reach of a cyclone point the list holds that cyclone alone, without pressure or wind. Its
// value field is the number of text lines: 8 for the full entry, 3 for the one with an empty
// title, the date and the time.
TEST_F(WeatherDataTest, ACycloneUnderTheCursorIsTheOnlyEntry)
{
    home.writeFile("storm.xml", kStorm);
    auto m = load(grib("gfs.grb"));
    ASSERT_EQ(m->LoadCycloneFile((home.path() / "storm.xml").string()), com::S_OK);
    ASSERT_EQ(m->SetParamUnits(17, 32), com::E_FAIL);   // no view: the unit stays m/s
    std::vector<TWValue> values;
    // The position is slightly off the point at 30, -60, so the hit allows some distance. The gust
    // of 50 shows that the first point was taken and not the second, which has 52.
    ASSERT_EQ(m->GetCycloneInfoAt(at(30.2, -60.1), &values), com::S_OK);
    ASSERT_EQ(values.size(), 1u);
    const TWValue& c = values[0];
    EXPECT_EQ(c.type, 17);
    EXPECT_EQ(c.shortName, "Cycl");
    EXPECT_EQ(c.value, 8);
    const std::string& t = c.displayText;
    EXPECT_EQ(t.substr(0, t.find('\n')), "Hurricane KATIA");
    EXPECT_NE(t.find("\nForecasted Date: "), std::string::npos);
    EXPECT_NE(t.find("\nForecasted Time: "), std::string::npos);
    EXPECT_NE(t.find("\nWMO Header: WTNT32 KNHC\n"), std::string::npos);
    EXPECT_NE(t.find("\nCourse: 350\xB0\n"), std::string::npos);
    EXPECT_NE(t.find("\nSpeed: 10.0 m/s\n"), std::string::npos);
    EXPECT_EQ(t.substr(t.rfind('\n') + 1), "Max Gust Speed: 50.0 m/s");
    // A cyclone without a kind or a name: the first line is empty and still counts.
    ASSERT_EQ(m->GetCycloneInfoAt(at(10, 10), &values), com::S_OK);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].displayText.substr(0, 1), "\n");
    EXPECT_EQ(values[0].value, 3);
}

// Builds route points from time, latitude, longitude and course. The speed is the same for all of
// them.
std::vector<TWRoutePoint> route(std::initializer_list<std::tuple<double, double, double, double>> points)
{
    std::vector<TWRoutePoint> r;
    for (auto [time, lat, lon, course] : points) {
        TWRoutePoint p;
        p.time = time;
        p.pos = at(lat, lon);
        p.speed = 12;
        p.course = course;
        r.push_back(p);
    }
    return r;
}

TEST_F(WeatherDataTest, RouteWeatherGivesOneSampleAPointAndNoDataWhereThereIsNone)
{
    auto m = load(grib("gfs.grb"));
    const auto points = route({{40827.0, 50, -20, 350}, {40827.0, 50, -19, 10}, {40828.0, 50, -18, 10}});
    std::vector<TWAttribute> attributes;
    std::vector<std::vector<TimeSeriesPoint>> series;
    // The two lists run in parallel: attributes[i] says what series[i] holds, and a series has one
    // sample for each route point, including those without data.
    ASSERT_EQ(m->AnalyzeRouteWeather(&points, &attributes, &series, false), com::S_OK);
    ASSERT_EQ(attributes.size(), series.size());
    EXPECT_EQ(attributes[0], (TWAttribute{1, 5, ""}));
    EXPECT_EQ(attributes[2], (TWAttribute{4, 14, ""}));
    for (const auto& s : series) {
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(s[2].value, kWeatherNoValue);   // a day after the forecast: no data, not calm
        EXPECT_NE(s[0].value, kWeatherNoValue);
        EXPECT_EQ(s[0].time, 40827.0);
    }
    // Relative directions: the wind direction less the course, in 0..360.
    std::vector<std::vector<TimeSeriesPoint>> relative;
    ASSERT_EQ(m->AnalyzeRouteWeather(&points, &attributes, &relative, true), com::S_OK);
    const double absolute = series[2][0].value, rel = relative[2][0].value;
    // Adding the course back must give the absolute direction. The course of 350 makes the wrap
    // likely to matter: a wind from 100 gives 100 - 350 = -250, stored as 110, and 110 + 350 = 460
    // leads back to 100.
    EXPECT_NEAR(std::fmod(rel + 350.0, 360.0), absolute, 1e-9);
    EXPECT_GE(rel, 0.0);
    EXPECT_LT(rel, 360.0);
    const std::vector<TWRoutePoint> none;
    EXPECT_EQ(m->AnalyzeRouteWeather(&none, &attributes, &series, false), com::E_INVALIDARG);
}

// An empty route is fine for alarms and returns S_OK, unlike the route weather call, which refuses
// it.
TEST_F(WeatherDataTest, AlarmsAlongARoute)
{
    auto m = load(grib("gfs.grb"));
    std::vector<TWRoutePoint> empty;
    EXPECT_EQ(m->EvaluateAlarmsAlongRoute(&empty), com::S_OK);
    // Find two points of the North Atlantic, one with wind above 10 m/s and one below.
    std::vector<TWValue> values;
    GeoPoint windy{}, calm{};
    bool haveWindy = false, haveCalm = false;
    // Searches the real data for a windy and a calm place instead of relying on fixed positions.
    // The bounds 12 and 8 keep both well away from the limit of 10, so small interpolation
    // differences cannot change the outcome.
    for (double lat = 30; lat <= 60 && !(haveWindy && haveCalm); lat += 2.5)
        for (double lon = -60; lon <= -10; lon += 2.5) {
            ASSERT_EQ(m->GetCycloneInfoAt(at(lat, lon), &values), com::S_OK);
            for (const auto& v : values)
                if (v.type == 4) {
                    if (v.value > 12 && !haveWindy) windy = at(lat, lon), haveWindy = true;
                    if (v.value < 8 && !haveCalm) calm = at(lat, lon), haveCalm = true;
                }
        }
    ASSERT_TRUE(haveWindy && haveCalm);
    TWAlarmSet set(&m->GetAlarmConditions());
    ASSERT_TRUE(set.Parse("1;4,15,1,10.000000,128;"));
    // The order matters: the set is stored first, then checked against the present types, and only
    // then is the expression rebuilt from it for the evaluation.
    m->GetAlarmConditions().sets = {set};
    m->GetAlarmConditions().SetPresentTypes({4});
    m->GetAlarmConditions().CheckAvailable();
    m->UpdateAlarmExpression(false);
    std::vector<TWRoutePoint> points(3);
    points[0].time = points[1].time = 40827.0;
    points[2].time = 40830.0;
    points[0].pos = windy;
    points[1].pos = calm;
    points[2].pos = calm;
    ASSERT_EQ(m->EvaluateAlarmsAlongRoute(&points), com::S_OK);
    EXPECT_EQ(points[0].mark, weather::kAlarmOn);
    EXPECT_EQ(points[1].mark, weather::kAlarmNone);
    // The place is calm, but the time lies after the data, so the answer is unknown and must not
    // be shown as no alarm.
    EXPECT_EQ(points[2].mark, weather::kAlarmUnknown);
    // An analyser that changes the list's shape: E_UNEXPECTED and nothing copied.
    struct Shrinking : weather::IWeatherRouteAnalyzer {
        com::HRESULT SetInterface(std::int32_t, std::shared_ptr<weather::IWeatherConditionsInterpreter>) override { return com::S_OK; }
        com::HRESULT SetInterface(std::int32_t, std::shared_ptr<weather::IWeatherData>) override { return com::S_OK; }
        com::HRESULT Analyze(std::vector<weather::RouteAnalysisPoint>& p) override
        {
            // Removing a point breaks the match between the answer and the route by index, and the
            // odd result 9 would be visible if any mark were copied all the same.
            p.pop_back();
            for (auto& q : p) q.result = 9;
            return com::S_OK;
        }
    };
    weather::weatherFactory().createRouteAnalyzer = [] { return std::make_shared<Shrinking>(); };
    EXPECT_EQ(m->EvaluateAlarmsAlongRoute(&points), com::E_UNEXPECTED);
    EXPECT_EQ(points[0].mark, weather::kAlarmOn);
}

// A row carries as many values as its seriesCount says, and a row with 0 is passed over without
// failing the call. The pressure bounds tell hPa from Pa, since Pa would be around 100000.
TEST_F(WeatherDataTest, GraphRowsTakeValuesInDisplayUnitsAndTheAlarmState)
{
    auto m = load(grib("gfs.grb"));
    std::vector<TWGraphParam> rows(4);
    rows[0].seriesCount = 1;
    rows[0].series[0] = {1, 5, "Pressure"};
    rows[1].seriesCount = 0;   // a switch row
    rows[2].seriesCount = 2;
    rows[2].series[0] = {4, 15, ""};
    rows[2].series[1] = {4, 14, ""};
    rows[3].seriesCount = 1;
    rows[3].series[0] = {15, 0, ""};
    ASSERT_EQ(m->GetParamValuesAt(at(50, -20), &rows), com::S_OK);
    EXPECT_GT(rows[0].values[0], 900);    // hPa, not Pa
    EXPECT_LT(rows[0].values[0], 1100);
    EXPECT_GE(rows[2].values[1], 0.0);
    EXPECT_EQ(rows[3].values[0], 1.0);    // no expression: no alarm
    std::vector<TWGraphParam> none;
    EXPECT_EQ(m->GetParamValuesAt(at(50, -20), &none), com::E_INVALIDARG);
    double v = 101325;
    ASSERT_EQ(m->ConvertToDisplayUnits(1, &v), com::S_OK);
    EXPECT_DOUBLE_EQ(v, 1013.25);
    v = 5;
    // This type has no unit to convert to, so the value comes back unchanged and the call still
    // succeeds.
    ASSERT_EQ(m->ConvertToDisplayUnits(2, &v), com::S_OK);
    EXPECT_EQ(v, 5);
}

}  // namespace
}  // namespace orveld
