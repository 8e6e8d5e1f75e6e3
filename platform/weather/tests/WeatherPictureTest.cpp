// The weather layer's pictures against reference pictures kept beside this file (tests/pictures), so a
// change that is meant to leave the drawing alone (a faster path, a refactoring) is shown to do so.
//
// The references were drawn by this renderer with the fonts of the build machine (DejaVu Sans). When the
// drawing is changed on purpose, or Qt or the fonts change, write new ones and look at them before
// committing: ORVELD_WRITE_WEATHER_PICTURES=1 <this test binary> --gtest_filter='WeatherPicture*'.
// A failing comparison leaves the drawn picture beside the system's temporary folder for a look.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "GribFixtures.h"
#include "platform/chartengine/Player.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/weather/WeatherComponent.h"
#include "testing/TempProgramFolder.h"

namespace orveld::weather {
namespace {

using testing::gribFile;

struct Scene {
    const char* name;
    QSize size;
    double rotation;   // degrees, the view's heading up
    std::int32_t palette;
    std::vector<std::pair<std::int32_t, std::int32_t>> entries;   // (block code, parameter type)
    std::string expression;                                       // alarm expression (entry 6)
    std::map<std::int32_t, std::int32_t> view;                    // view properties (units, symbol styles)
    bool storms = false;                                          // the cyclone file's data instead of the GRIB file's
};

void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

// Each drawing path at least once: fills, isolines with labels, highs and lows, wind barbs, arrows,
// numbers, the alarm zone's fill and marks, cyclone tracks and marks; upright and turned, day, dusk and night.
const Scene kScenes[] = {
    // The benchmark's layer: pressure fill and isolines, highs and lows, wind barbs in knots.
    {"pressure-barbs", {960, 540}, 0.0, 0, {{kDrawFill, kTypePressure}, {kDrawLines, kTypePressure}, {kDrawSymbols, kTypePressureHL}, {kDrawSymbols, kTypeWind}}, "", {{kViewWindUnit, 0}}},
    // Turned at dusk: wind fill, temperature isolines, wind arrows in m/s, pressure numbers, the alarm zone
    // of wind over 25 knots with its marks.
    {"turned-dusk-arrows-alarm", {640, 400}, 30.0, 3,
     {{kDrawFill, kTypeWind}, {kDrawLines, kTypeTemperature}, {kDrawSymbols, kTypeWind}, {kDrawSymbols, kTypePressure},
      {kDrawFill, kTypeAlarmZone}, {kDrawSymbols, kTypeAlarmZone}},
     "4,15,>,12.869748", {{kViewWindUnit, 2}}},
    // Night, turned the other way: temperature fill, pressure isolines in mmHg, barbs, temperature numbers
    // in Fahrenheit.
    {"turned-night-barbs-numbers", {640, 400}, -20.0, 4,
     {{kDrawFill, kTypeTemperature}, {kDrawLines, kTypePressure}, {kDrawSymbols, kTypePressureHL}, {kDrawSymbols, kTypeTemperature},
      {kDrawSymbols, kTypeWind}},
     "", {{kViewPressureUnit, 1}, {kViewTemperatureUnit, 1}, {kViewWindUnit, 0}}},
    // Upright without fill: temperature isolines, wind as Beaufort numbers.
    {"upright-wind-numbers", {640, 400}, 0.0, 0, {{kDrawLines, kTypeTemperature}, {kDrawSymbols, kTypeWind}}, "",
     {{kViewWindUnit, 3}, {pointSymbolViewProperty(kTypeWind), 0}}},
    // Cyclone tracks (past solid, ahead dashed) and the cyclones where they are at the time, with names.
    {"cyclones", {640, 400}, 15.0, 0, {{kDrawLines, kTypeCycloneTrack}, {kDrawSymbols, kTypeCyclone}}, "", {}, true},
};

// Two cyclones in the view on the GRIB file's day (2011-10-11 00:00 UTC): one between its points at the
// time, one at a point.
const char* const kStorms = R"(<?xml version="1.0" encoding="UTF-8"?>
<Cyclones>
  <Cyclone name="OPHELIA" stormKind="3" wmoHeader="WTNT31 KNHC 101500">
    <Point time="2011-10-09T12:00:00Z" observation="3" lat="33.0" lon="-52.0" course="20" speed="6.0" maxWind="40.0"/>
    <Point time="2011-10-10T12:00:00Z" observation="3" lat="38.5" lon="-45.0" course="40" speed="8.0" maxWind="45.0"/>
    <Point time="2011-10-11T12:00:00Z" observation="2" lat="43.0" lon="-36.0" course="55" speed="10.0" maxWind="38.0"/>
    <Point time="2011-10-12T12:00:00Z" observation="2" lat="47.0" lon="-24.0" course="70" speed="12.0" maxWind="30.0"/>
  </Cyclone>
  <Cyclone name="PHILIPPE" stormKind="2" wmoHeader="WTNT32 KNHC 101500">
    <Point time="2011-10-10T00:00:00Z" observation="3" lat="40.0" lon="-28.0" course="300" speed="3.0" maxWind="25.0"/>
    <Point time="2011-10-11T00:00:00Z" observation="3" lat="41.5" lon="-30.5" course="310" speed="3.0" maxWind="27.0"/>
    <Point time="2011-10-12T00:00:00Z" observation="2" lat="44.0" lon="-31.0" course="350" speed="4.0" maxWind="22.0"/>
  </Cyclone>
</Cyclones>)";

std::filesystem::path referenceFolder() { return std::filesystem::path(ORVELD_WEATHER_PICTURES); }

struct WeatherPicture : ::testing::TestWithParam<Scene> {
    static void SetUpTestSuite()
    {
        component = std::make_shared<WeatherComponent>();
        ASSERT_EQ(component->SetProperty(kPropLoadWeather, com::Variant::fromString(gribFile("gfs.grb").string())), com::S_OK);
        const orveld::testing::TempProgramFolder folder;
        folder.writeFile("storms.xml", kStorms);
        storms = std::make_shared<WeatherComponent>();
        ASSERT_EQ(storms->SetProperty(kPropLoadCyclones, com::Variant::fromString((folder.path() / "storms.xml").string())), com::S_OK);
    }
    static void TearDownTestSuite()
    {
        component.reset();
        storms.reset();
    }

    static QImage draw(const Scene& scene)
    {
        chartengine::DrawContext ctx;
        ctx.size = scene.size;
        ctx.projection.SetInit({20000000, deg2nrm(-35.0), deg2nrm(45.0), 2000, 2000, 3780.0, 3780.0});
        ctx.viewport.SetRotation(scene.rotation);
        DrawPropertyBlock block;
        block.codes.push_back(kDrawDisplayTime);
        block.values.push_back(com::Variant::fromDate(40827.0));   // the file's one time
        for (const auto& [code, type] : scene.entries) {
            block.codes.push_back(code);
            block.values.push_back(com::Variant::fromUInt16(static_cast<std::uint16_t>(type)));
        }
        if (!scene.expression.empty()) {
            block.codes.push_back(kDrawAlarmExpression);
            block.values.push_back(com::Variant::fromString(scene.expression));
        }
        WeatherDrawSettings settings;
        settings.paletteType = scene.palette;
        for (const auto& [property, value] : scene.view) settings.viewProperties[property] = com::Variant::fromInt32(value);
        QImage img(scene.size, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        EXPECT_EQ((scene.storms ? storms : component)->Draw(&p, ctx, block, settings), com::S_OK);
        p.end();
        return img;
    }
    static inline std::shared_ptr<WeatherComponent> component;
    static inline std::shared_ptr<WeatherComponent> storms;
};

// Where two pictures of one size differ: the number of differing pixels and the first of them. A channel
// may differ by up to 2 of 255: Qt picks its blending routines by the processor's instruction set, and they
// round antialiased edges apart; a line or a label moved by a pixel differs by far more.
struct Difference {
    int pixels = 0;
    QPoint first;
};
bool samePixel(QRgb a, QRgb b)
{
    constexpr int kRounding = 2;
    return std::abs(qRed(a) - qRed(b)) <= kRounding && std::abs(qGreen(a) - qGreen(b)) <= kRounding
           && std::abs(qBlue(a) - qBlue(b)) <= kRounding && std::abs(qAlpha(a) - qAlpha(b)) <= kRounding;
}
Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!samePixel(a.pixel(x, y), b.pixel(x, y)) && d.pixels++ == 0) d.first = QPoint(x, y);
    return d;
}

TEST_P(WeatherPicture, DrawsTheReferencePicture)
{
    const Scene& scene = GetParam();
    const QImage drawn = draw(scene);
    const auto reference = referenceFolder() / (std::string(scene.name) + ".png");
    if (std::getenv("ORVELD_WRITE_WEATHER_PICTURES")) {
        std::filesystem::create_directories(referenceFolder());
        ASSERT_TRUE(drawn.save(QString::fromStdString(reference.string()), "PNG", 0));
        GTEST_SKIP() << "wrote " << reference;
    }
    QImage expected(QString::fromStdString(reference.string()));
    ASSERT_FALSE(expected.isNull()) << "no reference picture " << reference;
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), expected.size());
    // The scene draws something: a blank picture would make the comparison meaningless.
    QImage blank(drawn.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_GT(compare(drawn, blank).pixels, 0);
    const Difference d = compare(drawn, expected);
    if (d.pixels > 0) {
        const auto saved = std::filesystem::temp_directory_path() / (std::string("weather-") + scene.name + ".png");
        (void)drawn.save(QString::fromStdString(saved.string()));
        ADD_FAILURE() << d.pixels << " pixels differ from " << reference << ", the first at (" << d.first.x() << ", " << d.first.y()
                      << "): drawn " << std::hex << drawn.pixel(d.first) << ", expected " << expected.pixel(d.first) << std::dec
                      << "; the drawn picture is " << saved;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, WeatherPicture, ::testing::ValuesIn(kScenes), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
});

}  // namespace
}  // namespace orveld::weather
