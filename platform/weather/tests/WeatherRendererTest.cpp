/*
 * Draws the weather layer from a GRIB fixture into in-memory images and judges the pixels by
 * count, luminance and contrast rather than against stored pictures. The drawing tests build a
 * property block, hand it with a North Atlantic view to one component that the fixture loads once
 * for the whole suite, and count or compare what was painted. The remaining tests need no data:
 * they check the unit conversions and hold two faster ways of colouring a fill against rampColour,
 * which serves as the reference. Times are day numbers, and 40827.0 is the one for which the tests
 * expect data.
 */
#include "platform/weather/WeatherRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "GribFixtures.h"
#include "platform/chartengine/ColourTable.h"
#include "platform/chartengine/Player.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/weather/WeatherComponent.h"

namespace orveld::weather {
namespace {

using testing::gribFile;

// Centres the view on 35 degrees west, 45 degrees north, converted to the projection's units by
// deg2nrm. The scale is the denominator, so a larger number shows more sea on the same image.
chartengine::DrawContext northAtlantic(QSize size, std::uint32_t scale = 20000000)
{
    chartengine::DrawContext ctx;
    ctx.size = size;
    ctx.projection.SetInit({scale, deg2nrm(-35.0), deg2nrm(45.0), 2000, 2000, 3780.0, 3780.0});
    return ctx;
}

// Builds the parallel code and value lists that Draw reads: the value at an index belongs to the
// code at that index, so both must be pushed together. The display time goes first, then the
// entries in the order given. An empty expression adds no entry at all, which the alarm test uses
// for its case without a zone.
DrawPropertyBlock block(std::vector<std::pair<std::int32_t, std::int32_t>> entries, double time, std::string expression = "")
{
    DrawPropertyBlock b;
    b.codes.push_back(kDrawDisplayTime);
    b.values.push_back(com::Variant::fromDate(time));
    for (auto [code, type] : entries) {
        b.codes.push_back(code);
        b.values.push_back(com::Variant::fromUInt16(static_cast<std::uint16_t>(type)));
    }
    if (!expression.empty()) {
        b.codes.push_back(kDrawAlarmExpression);
        b.values.push_back(com::Variant::fromString(expression));
    }
    return b;
}

// The component is loaded once and shared by the tests, so a test should leave its properties
// alone; whatever varies goes in through the block and the settings of each draw.
struct WeatherDrawing : ::testing::Test {
    static void SetUpTestSuite()
    {
        component = std::make_shared<WeatherComponent>();
        ASSERT_EQ(component->SetProperty(kPropLoadWeather, com::Variant::fromString(gribFile("gfs.grb").string())), com::S_OK);
    }
    static void TearDownTestSuite() { component.reset(); }

    // Starts from opaque white, so a pixel that is not white was painted by the layer. The tests
    // for empty drawings rest on this.
    QImage draw(const DrawPropertyBlock& b, WeatherDrawSettings s = {})
    {
        QImage img(800, 500, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        EXPECT_EQ(component->Draw(&p, northAtlantic(img.size()), b, s), com::S_OK);
        return img;
    }
    // Samples every second pixel both ways. The divisor equals the number of samples for even
    // sizes: 800 by 500 gives 400 * 250 = 100000.
    static double meanLuminance(const QImage& img)
    {
        double sum = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) sum += qGray(img.pixel(x, y));
        return sum / ((img.width() / 2) * (img.height() / 2));
    }
    static int count(const QImage& img, const std::function<bool(QRgb)>& pred)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += pred(img.pixel(x, y)) ? 1 : 0;
        return n;
    }
    static inline std::shared_ptr<WeatherComponent> component;
};

// An empty block and a fill entry without a display time both have to succeed and leave the
// picture white; draw itself checks the returned S_OK.
TEST_F(WeatherDrawing, NothingWithoutTimeOrClasses)
{
    const QImage blank = draw({});
    EXPECT_EQ(count(blank, [](QRgb c) { return c != qRgb(255, 255, 255); }), 0);
    DrawPropertyBlock noTime;
    noTime.codes = {kDrawFill};
    noTime.values = {com::Variant::fromUInt16(1)};
    EXPECT_EQ(count(draw(noTime), [](QRgb c) { return c != qRgb(255, 255, 255); }), 0);
}

TEST_F(WeatherDrawing, PressureFillIsolinesAndWindDrawAndRepeatsDrawOnce)
{
    const auto entries = std::vector<std::pair<std::int32_t, std::int32_t>>{{kDrawFill, 1}, {kDrawLines, 1}, {kDrawSymbols, 2}, {kDrawSymbols, 4}};
    const QImage once = draw(block(entries, 40827.0));
    const int coloured = count(once, [](QRgb c) { return c != qRgb(255, 255, 255); });
    // 360000 of the 400000 pixels. Lines and symbols alone would not reach this, so the bound
    // shows that the fill was drawn.
    EXPECT_GT(coloured, 800 * 500 * 9 / 10);   // the fill covers the sea and land alike
    auto twice = entries;
    twice.insert(twice.end(), entries.begin(), entries.end());
    // Every entry is given twice and the images must be equal to the pixel. Drawing an entry again
    // would blend its translucent or antialiased pixels a second time and change them.
    EXPECT_EQ(draw(block(twice, 40827.0)), once);
    // Another time has no data: nothing.
    EXPECT_EQ(count(draw(block(entries, 40828.0)), [](QRgb c) { return c != qRgb(255, 255, 255); }), 0);
}

TEST_F(WeatherDrawing, DuskAndNightAreDarker)
{
    const auto b = block({{kDrawFill, 1}}, 40827.0);
    WeatherDrawSettings day, dusk, night;
    dusk.paletteType = 3;
    night.paletteType = 4;
    // The same block and data are used for all three, so the palette alone can account for the
    // difference in mean luminance.
    const double d = meanLuminance(draw(b, day)), u = meanLuminance(draw(b, dusk)), n = meanLuminance(draw(b, night));
    EXPECT_GT(d, u);
    EXPECT_GT(u, n);
}

// The texts on the weather layer (isobar values, the H and L marks and their pressures) read on the dark
// charts: of the colours painted on a few pixels at least, the one of most contrast to the chart's own
// background (its deep-water colour) is the text's; by hue for the H (blue) and L (red) marks.
TEST_F(WeatherDrawing, IsobarLabelsAndHighLowMarksReadOnTheDarkCharts)
{
    // The contrast ratio of WCAG: channels are made linear, weighted into a luminance, and the
    // lighter is divided by the darker with 0.05 added to both. It runs from 1 for equal colours
    // to 21 for black on white (1.05 / 0.05), and the order of the arguments does not matter.
    const auto contrast = [](QRgb a, QRgb b) {
        const auto lum = [](QRgb c) {
            const auto ch = [](int v) {
                const double x = v / 255.0;
                return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * ch(qRed(c)) + 0.7152 * ch(qGreen(c)) + 0.0722 * ch(qBlue(c));
        };
        const double la = lum(a), lb = lum(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // The hue predicate picks the mark's own colours, since H and L come from the same entry and
    // are drawn together. A margin of 20 between red and blue leaves greys out of both.
    struct Case {
        const char* what;
        std::int32_t cls, type;
        std::function<bool(QRgb)> hue;
    };
    const Case cases[] = {
        {"isobar values", kDrawLines, kTypePressure, [](QRgb) { return true; }},
        {"H marks", kDrawSymbols, kTypePressureHL, [](QRgb c) { return qBlue(c) > qRed(c) + 20; }},
        {"L marks", kDrawSymbols, kTypePressureHL, [](QRgb c) { return qRed(c) > qBlue(c) + 20; }},
    };
    for (const chartengine::PaletteType palette : {chartengine::PaletteType::Dusk, chartengine::PaletteType::Night}) {
        const chartengine::ColorRef deep = chartengine::standardColours(palette)[static_cast<int>(chartengine::ColourToken::DEPDW)];
        // The layer is drawn without a fill here, so the image is prepared with the chart's
        // deep-water colour to stand in for the chart beneath.
        const QRgb background = qRgb(chartengine::redOf(deep), chartengine::greenOf(deep), chartengine::blueOf(deep));
        WeatherDrawSettings s;
        s.paletteType = static_cast<std::int32_t>(palette);
        for (const Case& c : cases) {
            // The whole North Atlantic, with its highs and lows.
            QImage img(1600, 1000, QImage::Format_RGB32);
            img.fill(background);
            {
                // The painter's scope ends before the pixels are read, so that its drawing is
                // finished by then.
                QPainter p(&img);
                ASSERT_EQ(component->Draw(&p, northAtlantic(img.size(), 40000000), block({{c.cls, c.type}}, 40827.0), s), com::S_OK);
            }
            // Counts the pixels of each exact colour. Antialiasing spreads a text's edges over
            // many rare shades, while its solid strokes repeat one colour.
            std::map<QRgb, int> seen;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) ++seen[img.pixel(x, y)];
            // Starts at the ratio of a colour to itself. If no colour passes the hue test on at
            // least 4 pixels, best stays 1.0 and the check against 3.0 fails, so a missing mark is
            // reported as well.
            double best = 1.0;
            for (const auto& [colour, n] : seen)
                if (n >= 4 && c.hue(colour)) best = std::max(best, contrast(colour, background));
            EXPECT_GE(best, 3.0) << c.what << " at palette " << s.paletteType;
        }
    }
}

TEST_F(WeatherDrawing, TheAlarmZoneCoversWhereTheExpressionHolds)
{
    // White and greys fail on green, so what remains is the zone's red, even where it is blended
    // with the white background.
    const auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 150 && qBlue(c) < 170; };
    // Wind above 25 knots.
    const QImage zone = draw(block({{kDrawFill, 15}}, 40827.0, "4,15,>,12.869748"));
    EXPECT_GT(count(zone, red), 1000);
    EXPECT_EQ(count(draw(block({{kDrawFill, 15}}, 40827.0, "4,15,>,1000.000000")), red), 0);
    // No expression, no zone.
    EXPECT_EQ(count(draw(block({{kDrawFill, 15}}, 40827.0)), red), 0);
}

// Values beyond a ramp take the colour of its end stop, and a type without a fill has an empty
// ramp. The conversions start from SI units: 101325 Pa is 1013.25 hPa, and 273.15 K is 32 degrees
// Fahrenheit.
TEST(WeatherRenderer, RampsAndUnits)
{
    const auto ramp = fillRamp(kTypePressure, 0);
    ASSERT_FALSE(ramp.empty());
    EXPECT_EQ(rampColour(ramp, 0), ramp.front().colour);
    EXPECT_EQ(rampColour(ramp, 1e9), ramp.back().colour);
    EXPECT_TRUE(fillRamp(kTypeCycloneTrack, 0).empty());
    WeatherDrawSettings s;
    EXPECT_DOUBLE_EQ(toViewUnit(kTypePressure, 101325, s), 1013.25);
    // The same settings object is altered step by step from here, so each check sees the units set
    // before it.
    s.viewProperties[kViewWindUnit] = com::Variant::fromInt32(0);
    EXPECT_NEAR(toViewUnit(kTypeWind, 10, s), 19.4254, 1e-9);
    EXPECT_EQ(viewUnitName(kTypeWind, s), "kn");
    s.viewProperties[kViewWindUnit] = com::Variant::fromInt32(3);
    // 10 m/s is Beaufort force 5, and the comparison is exact because a force is a whole number.
    EXPECT_EQ(toViewUnit(kTypeWind, 10, s), 5);
    s.viewProperties[kViewTemperatureUnit] = com::Variant::fromInt32(1);
    EXPECT_NEAR(toViewUnit(kTypeTemperature, 273.15, s), 32.0, 1e-9);
}

// The fill's prepared ramps give rampColour's colours exactly (the pictures depend on every rounding),
// with and without the remembered segment, on every ramp and palette, at the stops, between them, on
// either side of them and beyond the ends; an unordered ramp as well.
TEST(WeatherRenderer, PreparedRampsColourAsTheRamp)
{
    std::vector<std::vector<RampStop>> ramps;
    for (std::int32_t type = 1; type <= kTypeCount; ++type)
        for (std::int32_t palette : {0, 3, 4}) ramps.push_back(fillRamp(type, palette));
    // The stops run 10, 0, 20, so a search that assumes rising values could choose another segment
    // than rampColour does.
    ramps.push_back({{10, QColor(0, 0, 0, 0)}, {0, QColor(255, 128, 7, 200)}, {20, QColor(3, 250, 100, 90)}});
    for (const auto& ramp : ramps) {
        const RampColours prepared(ramp);
        ASSERT_EQ(prepared.empty(), ramp.empty());
        // An empty ramp adds no values, so for it the test ends with the check of empty().
        std::vector<double> values;
        for (const RampStop& s : ramp)
            for (double d : {-1.0, -1e-9, 0.0, 1e-9, 0.37, 1.0}) values.push_back(s.value + d * (std::fabs(s.value) + 1));
        if (!ramp.empty()) {
            // One sweep rises and the next falls, shifted by 0.013 to hit other values, so the
            // remembered segment is tried in both directions.
            const double lo = ramp.front().value - 1, hi = ramp.back().value + 1;
            for (int i = 0; i <= 400; ++i) values.push_back(lo + (hi - lo) * i / 400.0);
            for (int i = 400; i >= 0; --i) values.push_back(lo + (hi - lo) * i / 400.0 + 0.013);
        }
        // The same variable goes into every call for a ramp, starting at the first segment. The
        // colour must not depend on the value looked up before.
        std::size_t segment = 1;
        for (double v : values) {
            const QRgb expected = rampColour(ramp, v).rgba();
            EXPECT_EQ(prepared.rgba(v), expected) << "value " << v;
            EXPECT_EQ(prepared.rgba(v, segment), expected) << "value " << v << " after the previous";
        }
    }
}

// The fill's ramp tables give rampColour's colours within one unit of a channel everywhere and exactly at
// and beyond the end stops: every ramp and palette, an unordered ramp, a jump, a segment too steep for a
// table, a ramp of one stop.
TEST(WeatherRenderer, RampTablesColourWithinARounding)
{
    std::vector<std::vector<RampStop>> ramps;
    for (std::int32_t type = 1; type <= kTypeCount; ++type)
        for (std::int32_t palette : {0, 3, 4}) ramps.push_back(fillRamp(type, palette));
    ramps.push_back({{10, QColor(0, 0, 0, 0)}, {0, QColor(255, 128, 7, 200)}, {20, QColor(3, 250, 100, 90)}});
    // Two stops share the value 5, which makes the colour jump there instead of blending.
    ramps.push_back({{0, QColor(0, 0, 0, 0)}, {5, QColor(40, 40, 40, 40)}, {5, QColor(250, 250, 250, 250)}, {9, QColor(0, 0, 0, 0)}});
    // The first segment climbs through all 255 levels within 1e-6 of a span of 1000, far narrower
    // than an evenly spaced table could resolve.
    ramps.push_back({{0, QColor(0, 0, 0, 255)}, {1e-6, QColor(255, 255, 255, 255)}, {1e3, QColor(0, 0, 0, 255)}});
    ramps.push_back({{3, QColor(9, 8, 7, 6)}});
    for (const auto& ramp : ramps) {
        const RampTable table(ramp);
        ASSERT_EQ(table.empty(), ramp.empty());
        if (ramp.empty()) continue;
        std::vector<double> values;
        for (const RampStop& s : ramp)
            for (double d : {-1e-3, -1e-9, 0.0, 1e-9, 0.37, 1e-3}) values.push_back(s.value + d * (std::fabs(s.value) + 1));
        const double lo = ramp.front().value, hi = ramp.back().value;
        // The sine moves each sample by up to half a step (1e-4 of the span, with steps of 2e-4),
        // so the samples do not fall in line with evenly spaced table entries.
        for (int i = 0; i <= 5000; ++i) values.push_back(lo + (hi - lo) * i / 5000.0 + (hi - lo) * 1e-4 * std::sin(i));
        for (double v : values) {
            const QRgb expected = rampColour(ramp, v).rgba(), got = table.rgba(v);
            // Takes the four bytes of the QRgb apart, blue, green, red and alpha from the lowest
            // up, since a difference of one in a channel is allowed but not in the packed number.
            for (int shift : {0, 8, 16, 24}) ASSERT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)), 1) << "value " << v;
        }
        for (double beyond : {lo - 1, lo, hi, hi + 1, hi + 1e9}) EXPECT_EQ(table.rgba(beyond), rampColour(ramp, beyond).rgba()) << "value " << beyond;
    }
}

}  // namespace
}  // namespace orveld::weather
