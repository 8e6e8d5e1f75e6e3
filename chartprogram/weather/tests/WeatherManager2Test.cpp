// The overlay manager over a scripted weather component: initialisation, parameters, the drawing block,
// loads and their errors, the loading thread, the display time and Weather.ini.
#include "chartprogram/weather/WeatherManager2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/weather/WeatherTime.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/weather/FakeWeatherComponent.h"
#include "platform/weather/GribReadApart.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

namespace orveld {
namespace {

using weather::FakeWeatherComponent;
using Param = FakeWeatherComponent::Parameter;

struct WeatherManagerTest : ::testing::Test {
    void SetUp() override
    {
        fake = std::make_shared<FakeWeatherComponent>();
        weather::weatherFactory().createDrawObject = [this] { return std::static_pointer_cast<weather::WeatherDrawLayer>(fake); };
        savedVersion = ChartEngineVersion;
    }
    void TearDown() override
    {
        weather::resetWeatherFactoryForTesting();
        ChartEngineVersion = savedVersion;
    }
    // A manager with the fake loaded with these parameters.
    std::unique_ptr<WeatherManager2> loaded(std::vector<Param> params)
    {
        auto m = std::make_unique<WeatherManager2>();
        EXPECT_EQ(m->Init(nullptr), com::S_OK);
        fake->afterLoad = std::move(params);
        (void)m->LoadWeatherFile("/data/forecast.grb");
        return m;
    }

    orveld::testing::TempProgramFolder home;
    std::shared_ptr<FakeWeatherComponent> fake;
    std::int32_t savedVersion = 0;
};

const std::vector<Param> kGfsLike = {{1, 40827.0, 40828.0}, {2, 40827.0, 40828.0}, {4, 40827.0, 40828.0}, {9, 40827.0, 40828.0},
                                     {15, 40827.0, 40828.0}};

TEST_F(WeatherManagerTest, InitWithoutAViewCreatesTheComponentsAndReadsTheSettings)
{
    home.writeFile("Weather.ini", "[Weather Params]\r\nWindInKnots=1\r\nNumParams=1\r\nClass0=4\r\nMetrics0=5\r\nPointSymbol0=1\r\nUnits0=256\r\nActive0=1\r\n");
    WeatherManager2 m;
    EXPECT_FALSE(m.IsInitialized());
    EXPECT_EQ(m.GetDrawInterface(), nullptr);
    com::Guid topic;
    EXPECT_EQ(m.GetTopicId(&topic), com::E_FAIL);
    ASSERT_EQ(m.Init(nullptr), com::S_OK);
    EXPECT_TRUE(m.IsInitialized());
    EXPECT_FALSE(m.IsDataLoaded());
    EXPECT_EQ(m.GetTopicId(&topic), com::S_OK);
    EXPECT_EQ(topic, fake->Topic());
    EXPECT_EQ(m.GetDrawInterface(), fake);
    // Read without a view, so that the destructor does not write the defaults over the user's.
    EXPECT_TRUE(m.GetWindInKnots());
    EXPECT_EQ(m.ObjectOf(4), (TWObject{4, 5, 1, 256, 1}));
    EXPECT_EQ(m.SetParamUnits(4, 32), com::E_FAIL);   // needs the view
}

TEST_F(WeatherManagerTest, InitFailsWithoutComponents)
{
    weather::weatherFactory().createDrawObject = [] { return std::shared_ptr<weather::WeatherDrawLayer>(); };
    WeatherManager2 m;
    EXPECT_EQ(m.Init(nullptr), com::E_FAIL);
    EXPECT_FALSE(m.IsInitialized());
    EXPECT_EQ(m.LoadWeatherFile("x.grb"), com::E_ABORT);
    EXPECT_EQ(m.StartWeatherLoad("x.grb", [] {}), com::E_ABORT);
}

TEST_F(WeatherManagerTest, LoadsSetTheVersionsPropertyAndTheirState)
{
    struct Case {
        std::int32_t version;
        std::int32_t property;
    };
    for (const Case c : {Case{402, 1051}, Case{499, 1051}, Case{500, 1054}, Case{502, 1054}}) {
        ChartEngineVersion = c.version;
        fake->setCalls.clear();
        auto m = loaded(kGfsLike);
        EXPECT_EQ(fake->PropertiesSet(), (std::vector<std::int32_t>{c.property})) << c.version;
        EXPECT_TRUE(m->IsDataLoaded());
        EXPECT_EQ(m->LoadedWeatherFile(), "/data/forecast.grb");
        EXPECT_EQ(m->GetDisplayVariantTime(), 40827.0);   // the first load moves the display time to the start
        EXPECT_EQ(m->DataEndTime(), 40828.0);
    }
    WeatherManager2 m;
    ASSERT_EQ(m.Init(nullptr), com::S_OK);
    fake->setCalls.clear();
    (void)m.LoadCycloneFile("/data/storm.xml");
    EXPECT_EQ(fake->PropertiesSet(), (std::vector<std::int32_t>{1052}));
}

TEST_F(WeatherManagerTest, ARefusedFileKeepsTheEarlierDataAndItsPath)
{
    auto m = loaded(kGfsLike);
    struct Case {
        com::HRESULT code;
        const char* text;
    };
    for (const Case c : {Case{weather::kFileNotFound, "File is not found."}, Case{weather::kFileCorrupted, "Corrupted or wrong format file."},
                         Case{weather::kFileNotAccessible, "The file data cannot be accessed."}}) {
        fake->results[1051] = c.code;
        EXPECT_EQ(m->LoadWeatherFile("/data/other.grb"), com::S_OK);   // the result of the last read, not of the load
        EXPECT_EQ(m->GetWeatherLoadError(), std::string(c.text) + " File: /data/other.grb") << "the refused file is named";
        EXPECT_TRUE(m->IsDataLoaded());
        EXPECT_EQ(m->LoadedWeatherFile(), "/data/forecast.grb");
    }
    // A code without a text leaves the text as it was; a good load empties it.
    fake->results[1051] = static_cast<com::HRESULT>(0x80004005u);
    (void)m->LoadWeatherFile("/data/other.grb");
    EXPECT_EQ(m->GetWeatherLoadError(), "The file data cannot be accessed. File: /data/other.grb");
    fake->results[1051] = com::S_OK;
    (void)m->LoadWeatherFile("/data/other.grb");
    EXPECT_EQ(m->GetWeatherLoadError(), "");
    EXPECT_EQ(m->LoadedWeatherFile(), "/data/other.grb");
    // Nothing left: not loaded, no path.
    fake->afterLoad = std::vector<Param>{};
    (void)m->LoadWeatherFile("/data/empty.grb");
    EXPECT_FALSE(m->IsDataLoaded());
    EXPECT_EQ(m->LoadedWeatherFile(), "");
    // The count unreadable: its code; the data flag stays.
    fake->countResult = com::E_FAIL;
    EXPECT_EQ(m->LoadWeatherFile("/data/x.grb"), com::E_FAIL);
    EXPECT_EQ(m->ParamCount(), 0);
    // The reset refused: nothing happens.
    fake->resetResult = static_cast<com::HRESULT>(0x80070005u);
    fake->setCalls.clear();
    EXPECT_EQ(m->LoadWeatherFile("/data/x.grb"), static_cast<com::HRESULT>(0x80070005u));
    EXPECT_TRUE(fake->setCalls.empty());
    EXPECT_EQ(m->LoadWeatherFile(""), com::E_INVALIDARG);
}

// Without its reading program beside the chart program a forecast is read inside it: the load succeeds, and
// the user is told why once, with the load's outcome that the weather window shows.
TEST_F(WeatherManagerTest, AMissingReadingProgramIsToldOnceWithTheLoad)
{
    weather::resetWeatherFactoryForTesting();   // the real component
    const std::filesystem::path missing = home.path() / "gribreader";
    weather::setGribReaderProgram(missing);
    const std::string file = (orveld::testing::testDataFolder() / "grib" / "gfs.grb").string();
    WeatherManager2 m;
    ASSERT_EQ(m.Init(nullptr), com::S_OK);
    ASSERT_EQ(m.LoadWeatherFile(file), com::S_OK);
    EXPECT_TRUE(m.IsDataLoaded());
    EXPECT_EQ(m.LoadedWeatherFile(), file);
    EXPECT_EQ(m.GetWeatherLoadError(), "The forecast reading program " + missing.string() +
                                           " cannot be started (No such file or directory): forecasts are read inside the chart "
                                           "program, which a damaged file can end.");
    m.ClearLoadErrors();
    ASSERT_EQ(m.LoadWeatherFile(file), com::S_OK);
    EXPECT_EQ(m.GetWeatherLoadError(), "");
    weather::setGribReaderProgram({});
}

TEST_F(WeatherManagerTest, CycloneLoadsRaiseTheNoCyclonesNoticeOnce)
{
    WeatherManager2 m;
    ASSERT_EQ(m.Init(nullptr), com::S_OK);
    fake->afterLoad = std::vector<Param>{{16, 40800, 40801}, {17, 40800, 40801}};
    fake->results[1052] = com::S_FALSE;
    (void)m.LoadCycloneFile("/data/storm.xml");
    EXPECT_EQ(m.GetCycloneLoadError(), "");
    EXPECT_TRUE(m.TakeNoCyclonesNotice());
    EXPECT_FALSE(m.TakeNoCyclonesNotice());
    EXPECT_EQ(m.LoadedCycloneFile(), "/data/storm.xml");
    // A cyclone-only load gives the cyclones' window.
    EXPECT_EQ(m.DataStartTime(), 40800.0);
    EXPECT_EQ(m.DataEndTime(), 40801.0);
    fake->results[1052] = weather::kCycloneFormat;
    (void)m.LoadCycloneFile("/data/bad.xml");
    EXPECT_EQ(m.GetCycloneLoadError(), "Wrong format of cyclones data. File: /data/bad.xml");
    m.ClearLoadErrors();
    EXPECT_EQ(m.GetCycloneLoadError(), "");
}

TEST_F(WeatherManagerTest, TheDataWindowJoinsOnlyOverlappingGroups)
{
    struct Case {
        std::vector<Param> params;
        double start, end;
    };
    const Case cases[] = {
        {{{1, 100, 110}, {17, 120, 130}}, 120, 130},   // cyclones after the weather: theirs
        {{{1, 100, 110}, {16, 80, 90}}, 100, 110},     // before: the weather's
        {{{1, 100, 110}, {17, 105, 130}}, 100, 130},   // overlapping: the union
        {{{1, 100, 110}, {3, 95, 105}}, 95, 110},
    };
    for (const Case& c : cases) {
        auto m = loaded(c.params);
        EXPECT_EQ(m->DataStartTime(), c.start);
        EXPECT_EQ(m->DataEndTime(), c.end);
    }
}

TEST_F(WeatherManagerTest, ParametersLeaveOutWindWavesAndTheirRecordsRoundTrip)
{
    auto m = loaded(kGfsLike);
    std::vector<TWParam> params;
    ASSERT_EQ(m->GetParams(&params), com::S_OK);
    std::vector<std::string> names;
    for (const auto& p : params) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Pressure", "Pressure H L", "Wind", "Alarm Zone"}));
    EXPECT_TRUE(params[2].canShowNumbers);
    // Wind with symbols and no numbers: arrows (2); with numbers: 1; cyclone always 2; ice keeps its unit.
    TWParam wind = params[2];
    wind.symbols = true;
    wind.numbers = false;
    wind.unitCode = 0;
    EXPECT_EQ(m->SetParamInfo(&wind), com::E_FAIL);   // the point symbol needs the view
    std::int32_t type = -1;
    EXPECT_EQ(m->GetParamType(4, &type), com::S_OK);
    EXPECT_EQ(type, 15);
    EXPECT_EQ(m->GetParamType(5, &type), com::E_INVALIDARG);
    EXPECT_EQ(m->GetParamType(-1, &type), com::E_INVALIDARG);
    TWParam none;
    EXPECT_EQ(m->GetParamInfo(&none), com::E_INVALIDARG);
    WeatherManager2 empty;
    TWParam p;
    p.type = 1;
    EXPECT_EQ(empty.GetParamInfo(&p), com::E_ABORT);
}

TEST_F(WeatherManagerTest, TheDrawingBlockFollowsTheShownClassesInParameterOrder)
{
    auto m = loaded({{1, 40827, 40827}, {4, 40827, 40827}, {4, 40827, 40827}, {15, 40827, 40827}});
    // Nothing shown, no expression: empty.
    ASSERT_EQ(m->BuildDrawProperties(), com::S_OK);
    EXPECT_TRUE(m->GetDrawProperties().empty());
    m->SetParamClassMask(1, 4 | 2);
    m->SetParamShown(1, true);
    m->SetParamClassMask(4, 1);
    m->SetParamShown(4, true);
    ASSERT_EQ(m->BuildDrawProperties(), com::S_OK);
    const auto b = m->GetDrawProperties();
    EXPECT_EQ(b.codes, (std::vector<std::int32_t>{1, 101, 102, 100, 100}));   // wind loaded twice: twice
    ASSERT_EQ(b.values.size(), 5u);
    EXPECT_EQ(b.values[0], com::Variant::fromDate(40827.0));
    EXPECT_EQ(b.values[1], com::Variant::fromUInt16(1));
    EXPECT_EQ(b.values[1].vt(), com::VT_UI2);
    EXPECT_EQ(b.values[3], com::Variant::fromUInt16(4));
    std::int32_t count = 0;
    ASSERT_EQ(m->CountDrawProperties(&count), com::S_OK);
    EXPECT_EQ(count, 4);
    // An alarm expression with nothing else shown: the time, the zone's classes when shown, the expression.
    // The zone is a loaded parameter too, so its classes come once with the parameters and once more
    // with the expression (the drawing draws a repeat once).
    m->SetParamShown(1, false);
    m->SetParamShown(4, false);
    m->SetParamClassMask(15, 4 | 2 | 1);
    m->SetParamShown(15, true);
    TWAlarmSet set(&m->GetAlarmConditions());
    ASSERT_TRUE(set.Parse("1;4,15,1,25,32;"));
    m->GetAlarmConditions().sets = {set};
    m->GetAlarmConditions().SetPresentTypes({4});
    m->GetAlarmConditions().CheckAvailable();
    m->UpdateAlarmExpression(false);
    EXPECT_EQ(m->GetAlarmExpression(), "4,15,>,12.869748");
    ASSERT_EQ(m->BuildDrawProperties(), com::S_OK);
    const auto z = m->GetDrawProperties();
    EXPECT_EQ(z.codes, (std::vector<std::int32_t>{1, 100, 101, 102, 100, 102, 6}));
    EXPECT_EQ(z.values[6], com::Variant::fromString("4,15,>,12.869748"));
    m->ClearDrawProperties();
    EXPECT_TRUE(m->GetDrawProperties().empty());
}

TEST_F(WeatherManagerTest, DisplayTimeStaysInTheWindow)
{
    auto m = loaded({{1, 39484.5, 39485.5}});
    double t = 0;
    ASSERT_EQ(m->GetDisplayDateTime(&t), com::S_OK);
    EXPECT_DOUBLE_EQ(t, 39484.5);
    for (double ok : {39484.5, 39485.5, 39485.0}) EXPECT_EQ(m->SetDisplayDateTime(&ok, false), com::S_OK) << ok;
    const double before = 39484.5 - 1.0 / 86400, after = 39485.5 + 1.0 / 86400;
    EXPECT_EQ(m->SetDisplayDateTime(&before, false), com::E_INVALIDARG);
    EXPECT_EQ(m->SetDisplayDateTime(&after, false), com::E_INVALIDARG);
    EXPECT_EQ(m->GetDisplayVariantTime(), 39485.0);
    EXPECT_EQ(m->SetDisplayDateTime(nullptr, false), com::E_INVALIDARG);
    // An offset of an hour: the same instant an hour later in the new frame (the fake's window does not move).
    const double mid = 39485.0;
    ASSERT_EQ(m->SetDisplayDateTime(&mid, false), com::S_OK);
    ASSERT_EQ(m->SetDisplayTime(1.0 / 24, false), com::S_OK);
    ASSERT_EQ(m->GetDisplayDateTime(&t), com::S_OK);
    EXPECT_NEAR(t, 39485.0 + 1.0 / 24, 1e-9);
    EXPECT_EQ(fake->setCalls.back().first, 1021);
    // At the end of the window the later time is refused and the time stays.
    const double end = 39485.5;
    ASSERT_EQ(m->SetDisplayDateTime(&end, false), com::S_OK);
    ASSERT_EQ(m->SetDisplayTime(2.0 / 24, false), com::S_OK);
    EXPECT_EQ(m->GetDisplayVariantTime(), 39485.5);
    // Without data: the offset is kept, the window empty, the display time back to none.
    fake->afterLoad = std::vector<Param>{};
    (void)m->LoadWeatherFile("/data/empty.grb");
    ASSERT_EQ(m->SetDisplayTime(0, false), com::S_OK);
    EXPECT_EQ(m->GetDisplayVariantTime(), kNoDisplayTime);
    EXPECT_EQ(m->GetDisplayDateTime(&t), com::E_ABORT);
    // A refused offset changes nothing.
    fake->results[1021] = com::E_FAIL;
    EXPECT_EQ(m->SetDisplayTime(5, false), com::E_FAIL);
}

// A component that, like the real one, reports its times shifted by the offset it was given: a new offset
// keeps the instant shown, also at the window's ends, and only an instant the new window lacks is clamped.
TEST_F(WeatherManagerTest, ANewOffsetKeepsTheInstantShown)
{
    struct Case {
        const char* what;
        double shown, offset, expected;
    } cases[] = {
        {"at the end, an hour back", 39485.5, -1.0 / 24, 39485.5 - 1.0 / 24},
        {"at the start, an hour on", 39484.5, 1.0 / 24, 39484.5 + 1.0 / 24},
        {"inside, an hour back", 39485.0, -1.0 / 24, 39485.0 - 1.0 / 24},
    };
    for (const Case& c : cases) {
        auto m = loaded({{1, 39484.5, 39485.5}});
        double applied = 0;
        fake->onSetForTesting = [this, &applied](std::int32_t property, const com::Variant& value) {
            if (property != weather::kPropTimeOffset) return;
            const double offset = value.toDouble().value_or(0);
            for (Param& p : fake->parameters) {
                p.first += offset - applied;
                p.last += offset - applied;
            }
            applied = offset;
        };
        ASSERT_EQ(m->SetDisplayDateTime(&c.shown, false), com::S_OK) << c.what;
        ASSERT_EQ(m->SetDisplayTime(c.offset, false), com::S_OK) << c.what;
        EXPECT_NEAR(m->GetDisplayVariantTime(), c.expected, 1e-9) << c.what;
        EXPECT_NEAR(m->DataStartTime(), 39484.5 + c.offset, 1e-9) << c.what;
        // And back: the same instant again.
        ASSERT_EQ(m->SetDisplayTime(0, false), com::S_OK) << c.what;
        EXPECT_NEAR(m->GetDisplayVariantTime(), c.shown, 1e-9) << c.what;
        fake->onSetForTesting = nullptr;
    }
}

TEST_F(WeatherManagerTest, TheLoadingThreadNotifiesOncePerLoadAndRefusesASecond)
{
    WeatherManager2 m;
    ASSERT_EQ(m.Init(nullptr), com::S_OK);
    fake->afterLoad = kGfsLike;
    // The first load waits inside the component until the test lets it go.
    std::mutex gate;
    gate.lock();
    fake->onSetForTesting = [&](std::int32_t property, const com::Variant&) {
        if (property == 1051) {
            gate.lock();
            gate.unlock();
        }
    };
    int notices = 0;
    ASSERT_EQ(m.StartWeatherLoad("/data/a.grb", [&] { ++notices; }), com::S_OK);
    EXPECT_TRUE(m.IsDrawingSuspended());
    EXPECT_EQ(m.StartWeatherLoad("/data/b.grb", [&] { ++notices; }), kLoadBusy);
    gate.unlock();
    ASSERT_TRUE(orveld::testing::waitUntil([&] { return notices == 1 && !m.IsDrawingSuspended(); }, orveld::testing::scaledMs(60000)))
        << "the notice of the first load and the end of its loading flag";
    EXPECT_EQ(m.LoadedWeatherFile(), "/data/a.grb");
    // A load that throws still notifies and clears the flag.
    fake->onSetForTesting = nullptr;
    fake->throwOnLoad = true;
    ASSERT_EQ(m.StartWeatherLoad("/data/c.grb", [&] { ++notices; }), com::S_OK);
    ASSERT_TRUE(orveld::testing::waitUntil([&] { return notices == 2 && !m.IsDrawingSuspended(); }, orveld::testing::scaledMs(60000)))
        << "the notice after a throwing load";
    m.WaitForLoad();
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(m.LoadedWeatherFile(), "/data/a.grb");
}

TEST_F(WeatherManagerTest, WeatherParamsRoundTripAndKeepTheAlarmSection)
{
    home.writeFile("Weather.ini", "[Alarm Conditions]\r\nNumSets=1\r\nSet0=1;4,15,1,25.000000,32;\r\n");
    {
        WeatherManager2 m;
        ASSERT_EQ(m.Init(nullptr), com::S_OK);
        m.SetWindInKnots(true);
        m.SetParamClassMask(3, 6);
        m.SetParamShown(3, true);
    }
    const std::string text = home.readFile("Weather.ini");
    EXPECT_NE(text.find("Set0=1;4,15,1,25.000000,32;"), std::string::npos);
    EXPECT_NE(text.find("NumParams=17"), std::string::npos);
    EXPECT_NE(text.find("Class16=17"), std::string::npos);
    WeatherManager2 again;
    ASSERT_EQ(again.Init(nullptr), com::S_OK);
    EXPECT_TRUE(again.GetWindInKnots());
    EXPECT_EQ(again.ObjectOf(3), (TWObject{3, 6, 1, 4, 1}));
    EXPECT_EQ(again.GetAlarmConditions().sets.size(), 1u);
    // Groups are matched by Class; bad numbers and unknown classes are passed over.
    home.writeFile("Weather.ini", "[Weather Params]\r\nNumParams=3\r\nClass0=99\r\nMetrics0=7\r\nClass1=1\r\nMetrics1=x\r\nActive1=1\r\n"
                                  "Class2=12\r\nMetrics2=4\r\n");
    WeatherManager2 third;
    ASSERT_EQ(third.Init(nullptr), com::S_OK);
    EXPECT_EQ(third.ObjectOf(1), (TWObject{1, 0, 1, 1, 1}));
    EXPECT_EQ(third.ObjectOf(12), (TWObject{12, 4, 1, 16384, 0}));
}

TEST_F(WeatherManagerTest, OverlayVisibilityNeedsData)
{
    WeatherManager2 m;
    ASSERT_EQ(m.Init(nullptr), com::S_OK);
    m.ShowOverlay();
    EXPECT_FALSE(m.IsOverlayVisible());
    fake->afterLoad = kGfsLike;
    (void)m.LoadWeatherFile("/data/a.grb");
    EXPECT_TRUE(m.IsOverlayVisible());
    m.HideOverlay();
    EXPECT_FALSE(m.IsOverlayVisible());
}

// Route weather with relative directions: each direction less its point's course, in 0..360 (wind from 10
// on a course of 350 is 20, a swell from 350 on a course of 10 is 340); without the flag the directions as
// they are; a point without a direction keeps "no value" either way.
TEST_F(WeatherManagerTest, RelativeDirectionsTakeEachPointsCourse)
{
    auto m = loaded({{4, 40827.0, 40828.0}, {8, 40827.0, 40828.0}});
    struct Case {
        std::optional<double> direction;
        double course;
        double relative;
    };
    const Case cases[] = {{10, 350, 20},      {350, 10, 340},       {0, 0, 0},        {90, 90, 0},
                          {180, 270, 270},    {359.5, 0.5, 359},    {0.25, 359.75, 0.5}, {std::nullopt, 30, kWeatherNoValue}};
    std::vector<TWRoutePoint> points;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        TWRoutePoint p;
        p.time = 40827.0;
        p.pos = GeoPoint{deg2nrm(static_cast<double>(k)), deg2nrm(10.0)};   // the point's number as its longitude
        p.course = cases[k].course;
        points.push_back(p);
    }
    fake->answer = [&](weather::WeatherValueQuery& q) {
        const auto k = static_cast<std::size_t>(std::lround(q.longitude));
        if ((q.attribute == weather::kAttrDirection || q.attribute == weather::kAttrWaveDirection) && k < std::size(cases) && cases[k].direction)
            q.value = com::Variant::fromDouble(*cases[k].direction);
    };
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative" : "absolute");
        std::vector<TWAttribute> attributes;
        std::vector<std::vector<TimeSeriesPoint>> series;
        ASSERT_EQ(m->AnalyzeRouteWeather(&points, &attributes, &series, relative), com::S_OK);
        int directions = 0;
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            if (attributes[i].attribute != weather::kAttrDirection && attributes[i].attribute != weather::kAttrWaveDirection) continue;
            ++directions;
            ASSERT_EQ(series[i].size(), std::size(cases));
            for (std::size_t k = 0; k < std::size(cases); ++k) {
                const double expected = !cases[k].direction ? kWeatherNoValue : relative ? cases[k].relative : *cases[k].direction;
                EXPECT_NEAR(series[i][k].value, expected, 1e-9) << "type " << attributes[i].type << ", point " << k;
            }
        }
        EXPECT_EQ(directions, 2);   // the wind's and the swell's
    }
}

}  // namespace
}  // namespace orveld
