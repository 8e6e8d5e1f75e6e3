/*
 * Follows weather values from their source to the pixels of the graph. A provider hands out time
 * series named by a type and attribute pair, the model keeps the enabled ones and works out
 * values, cursor and time window, and the renderer draws the model with a painter. The widget
 * joins these and turns mouse events into cursor moves and callbacks. Drawing is checked by
 * painting into a QImage and counting or comparing pixels, so no window has to be shown.
 */
#include "platform/weather/FakeWeatherComponent.h"
#include "platform/weather/FakeWeatherGraph.h"
#include "platform/weather/TCMapWeatherGraph.h"
#include "platform/weather/TimeSeriesProviders.h"
#include "platform/weather/WeatherGraphRenderer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <functional>

using namespace orveld;
using namespace orveld::weather;

namespace {
// Times are in days, so 0.25 is six hours and 1/24 is one hour.
constexpr double kT0 = 40827.0;   // 2011-10-11 00:00

// A true VT_BOOL is -1, all bits set, not 1.
com::Variant boolean(bool v) { return com::Variant::fromInteger(com::VT_BOOL, v ? -1 : 0); }

// Queries the lambda does not recognise keep their empty value, which is how the data lacks a
// quantity. The shared pointer lets a test swap the answer or the result code while the provider
// holds the same object.
std::shared_ptr<FakeWeatherComponent> windData()
{
    auto data = std::make_shared<FakeWeatherComponent>();
    data->timeSteps = {kT0, kT0 + 0.25, kT0 + 0.5};
    data->answer = [](WeatherValueQuery& q) {
        // Wind 10, 14, 18 m/s at the three steps; nothing else is in the data.
        if (q.type == kTypeWind && q.attribute == kAttrSpeed) q.value = com::Variant::fromDouble(10 + (q.time - kT0) * 16);
        if (q.type == kTypeWind && q.attribute == kAttrDirection) q.value = com::Variant::fromDouble(270);
    };
    return data;
}

// Only exact matches count, so pixels blended by antialiasing are left out and callers ask for a
// minimum rather than an exact number. The loops include right() and bottom(), which in a QRect
// are the last column and row inside it.
int countColour(const QImage& img, const QRect& r, QColor c)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == c) ++n;
    return n;
}
}  // namespace

TEST(WeatherGraphUnits, ConvertsBaseValuesByUnitName)
{
    struct Case {
        std::int32_t attribute;
        const char* unit;
        double base, expected;
    };
    // The base values are in Pa, K, m/s, mm and m. For example, 101320 Pa / 100 gives 1013.2 hPa,
    // 283.15 K - 273.15 gives 10 degrees Celsius, and 10 m/s falls into Beaufort force 5, a step
    // scale rather than a factor.
    const Case cases[] = {{5, "hPa", 101320, 1013.2},  {5, "mmHg", 101325, 760.0},  {11, "celsius", 283.15, 10.0}, {11, "fahrenheit", 273.15, 32.0},
                          {11, "kelvin", 280, 280},    {15, "kt", 10, 19.4384},     {15, "mph", 10, 22.3694},     {15, "m_s", 10, 10},
                          {15, "beaufort", 10.0, 5},   {18, "mm", 3, 3},            {18, "inch", 25.4, 1},        {25, "ft", 1, 3.28084},
                          {35, "m", 1.5, 1.5}};
    for (const Case& c : cases) {
        // A new convertor for each row keeps a unit set by one case from reaching the next.
        UnitConvertor u;
        ASSERT_EQ(u.SetAttributeUnit(com::Variant::fromInt32(c.attribute), c.unit), com::S_OK) << c.unit;
        EXPECT_NEAR(u.Convert(c.attribute, c.base), c.expected, 1e-3) << c.unit;
        EXPECT_EQ(u.AttributeUnit(c.attribute), c.unit);
    }
    UnitConvertor u;
    EXPECT_EQ(u.SetAttributeUnit(com::Variant::fromInt32(5), "furlongs"), com::E_INVALIDARG);
    EXPECT_EQ(u.SetAttributeUnit(com::Variant(), "hPa"), com::E_INVALIDARG);
    // The marker has to come back unchanged: divided by 100 like a pressure, it would no longer
    // equal kWeatherNoValue and would pass for a reading.
    EXPECT_EQ(u.Convert(5, kWeatherNoValue), kWeatherNoValue);   // no value stays no value
    // The refused "furlongs" above was meant for this same attribute, so this also shows that a
    // refused unit leaves the default in force.
    EXPECT_NEAR(u.Convert(5, 101320), 1013.2, 1e-9);            // pressures read in hPa until told otherwise
}

TEST(WeatherGraphProviders, ArrayProviderKeepsWhatItIsGivenUntilCleared)
{
    TimeSeriesProvider_Array p;
    std::vector<TimeSeriesPoint> out;
    // An empty series is refused; ClearSeries is the way to remove data.
    EXPECT_EQ(p.SetSeries(4, 15, {}), com::E_INVALIDARG);
    ASSERT_EQ(p.SetSeries(4, 15, {{kT0, 7}, {kT0 + 1, 9}}), com::S_OK);
    ASSERT_EQ(p.GetSeries(4, 15, &out), com::S_OK);
    EXPECT_EQ(out, (std::vector<TimeSeriesPoint>{{kT0, 7}, {kT0 + 1, 9}}));
    // The vector still holds the two wind points from the call before. A series that is not there
    // must empty it, or the caller would take the old points for the answer.
    EXPECT_EQ(p.GetSeries(1, 5, &out), com::S_FALSE);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(p.GetSeries(4, 15, nullptr), com::E_INVALIDARG);
    p.ClearSeries();
    EXPECT_EQ(p.GetSeries(4, 15, &out), com::S_FALSE);
}

TEST(WeatherGraphProviders, FixedPointSamplesEachTimeStepAndTheAlarmExpression)
{
    TimeSeriesProvider_FixedPoint p;
    EXPECT_EQ(p.SetPointSource(nullptr, 59, 10), com::E_INVALIDARG);
    auto data = windData();
    ASSERT_EQ(p.SetPointSource(data, 59.5, 10.25), com::S_OK);
    std::vector<TimeSeriesPoint> out;
    ASSERT_EQ(p.GetSeries(4, 15, &out), com::S_OK);
    // One point comes back for each time step of the data, with the value found there: at kT0 +
    // 0.25 it is 10 + 0.25 * 16 = 14.
    EXPECT_EQ(out, (std::vector<TimeSeriesPoint>{{kT0, 10}, {kT0 + 0.25, 14}, {kT0 + 0.5, 18}}));
    EXPECT_EQ(p.GetSeries(1, 5, &out), com::S_FALSE);   // no pressure in the data
    // Without an expression there is no alarm series.
    EXPECT_EQ(p.GetSeries(kAlarmSeriesClass, kAlarmSeriesAttr, &out), com::S_FALSE);

    // Wind above 12 m/s is an alarm: no alarm at the first step, alarm at the two later ones.
    ASSERT_EQ(p.SetAlarmExpression("4,15,>,12"), com::S_OK);
    ASSERT_EQ(p.GetSeries(kAlarmSeriesClass, kAlarmSeriesAttr, &out), com::S_OK);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].value, kAlarmNone);
    EXPECT_EQ(out[1].value, kAlarmOn);
    EXPECT_EQ(out[2].value, kAlarmOn);
    // Every query asked at the point given.
    data->answer = [](WeatherValueQuery& q) {
        if (q.latitude == 59.5 && q.longitude == 10.25) q.value = com::Variant::fromDouble(1);
    };
    // The source is set again after each change to the fake, so the test does not rely on the
    // provider noticing the change by itself. The new answer ignores the type, which is why
    // pressure now has values; three points mean that all three steps were asked at the right
    // place.
    ASSERT_EQ(p.SetPointSource(data, 59.5, 10.25), com::S_OK);
    ASSERT_EQ(p.GetSeries(1, 5, &out), com::S_OK);
    EXPECT_EQ(out.size(), 3u);

    // A failed query gives no series rather than made-up values.
    data->queryResult = com::E_FAIL;
    ASSERT_EQ(p.SetPointSource(data, 59.5, 10.25), com::S_OK);
    // The failure is reported as S_FALSE, just like a series without data; E_FAIL is not passed
    // on.
    EXPECT_EQ(p.GetSeries(1, 5, &out), com::S_FALSE);
}

TEST(WeatherGraphModelTest, ValuesBetweenSamples)
{
    auto provider = std::make_shared<TimeSeriesProvider_Array>();
    // The third wind sample is a gap, so the stretches on both sides of it have only one usable
    // end.
    provider->SetSeries(4, 15, {{kT0, 10}, {kT0 + 0.25, 20}, {kT0 + 0.5, kWeatherNoValue}, {kT0 + 0.75, 30}});
    provider->SetSeries(4, 14, {{kT0, 350}, {kT0 + 0.25, 10}});
    provider->SetSeries(kAlarmSeriesClass, kAlarmSeriesAttr, {{kT0, 1}, {kT0 + 0.25, 2}});
    WeatherGraphModel m;
    m.SetProvider(provider);
    // This enables pairs the provider has no data for as well; they must simply yield no value.
    // Refresh comes after both the provider and the enabled pairs are set.
    for (const auto& [c, a] : WeatherGraphSeriesPairs()) m.SetEnabled(c, a, true);
    m.Refresh();
    struct Case {
        std::int32_t c, a;
        double t;
        std::optional<double> expected;
    };
    // Wind is linear between samples: 10 + (0.125 / 0.25) * 10 = 15. Direction turns through
    // north: 350 plus half of the 20 degrees to 10 is 360, which must read 0; a plain average
    // would give 180. Alarm states are not blended, so at 0.2 the state is still 1 although 2
    // follows at 0.25.
    const Case cases[] = {
        {4, 15, kT0, 10},
        {4, 15, kT0 + 0.125, 15},                  // halfway
        {4, 15, kT0 + 0.375, std::nullopt},        // next to a sample without value
        {4, 15, kT0 - 0.1, std::nullopt},          // before the data
        {4, 15, kT0 + 1, std::nullopt},            // after it
        {4, 14, kT0 + 0.125, 0},                   // 350 to 10 the short way round
        {kAlarmSeriesClass, kAlarmSeriesAttr, kT0 + 0.2, 1},   // states hold until the next sample
        {1, 5, kT0, std::nullopt},                 // a series the provider lacks
    };
    for (const Case& k : cases) {
        const auto v = m.ValueAt({k.c, k.a}, k.t);
        // Whether there is a value is asserted first, so the comparison below never reads an empty
        // optional.
        ASSERT_EQ(v.has_value(), k.expected.has_value()) << k.c << "," << k.a << " at " << k.t;
        if (v) {
            EXPECT_NEAR(*v, *k.expected, 1e-9) << k.c << "," << k.a << " at " << k.t;
        }
    }
    double v = 0;
    EXPECT_EQ(m.ValueUnderCursor(4, 15, &v), com::E_FAIL);   // no cursor yet
    // The result tells the caller whether to raise a mouse action: true here, false once the
    // program-cursor property is set.
    EXPECT_TRUE(m.SetCursor(kT0 + 0.125));
    ASSERT_EQ(m.ValueUnderCursor(4, 15, &v), com::S_OK);
    EXPECT_NEAR(v, 15, 1e-9);
    // A program-set cursor raises no mouse action.
    m.SetGraphProperty(kGraphProgramCursor, boolean(true));
    EXPECT_FALSE(m.SetCursor(kT0));
}

TEST(WeatherGraphModelTest, TimeWindowFollowsDaysAndCursor)
{
    auto provider = std::make_shared<TimeSeriesProvider_Array>();
    provider->SetSeries(1, 5, {{kT0 + 0.25, 101000}, {kT0 + 9, 100000}});
    WeatherGraphModel m;
    m.SetProvider(provider);
    m.SetEnabled(1, 5, true);
    m.Refresh();
    EXPECT_EQ(m.Days(), 3);
    // The window starts at the first sample, not at midnight, and covers the three default days
    // although the data runs on to kT0 + 9.
    EXPECT_EQ(m.TimeWindow(), std::make_pair(kT0 + 0.25, kT0 + 3.25));
    // Zero days would leave an empty window, so the count is raised to 1.
    m.SetGraphProperty(kGraphDays, com::Variant::fromUInt32(0));
    EXPECT_EQ(m.Days(), 1);
    m.SetGraphProperty(kGraphDays, com::Variant::fromUInt32(2));
    m.SetCursor(kT0 + 5);   // beyond the first two days: the window moves on
    // The start belongs to the window and the end does not. Only the width and the cursor's being
    // inside are fixed here, not where exactly the window lands.
    const auto [a, b] = m.TimeWindow();
    EXPECT_LE(a, kT0 + 5);
    EXPECT_GT(b, kT0 + 5);
    EXPECT_EQ(b - a, 2);
    EXPECT_EQ(FormatGraphTime("%a %d/%m", kT0 + 0.5), "Tue 11/10");
    EXPECT_EQ(FormatGraphTime("%d/%m %H:%M", kT0 + 0.5), "11/10 12:00");
    // The no-value marker is not a date, so it must give a placeholder instead of a day number.
    EXPECT_EQ(FormatGraphTime("%d", kWeatherNoValue), "?");
}

TEST(WeatherGraphWidget, DrawsVisibleSeriesAndMovesTheCursorWithTheMouse)
{
    TCMapWeatherGraph graph;
    graph.resize(800, 300);
    auto provider = std::make_shared<TimeSeriesProvider_Array>();
    std::vector<TimeSeriesPoint> pressure;
    // 25 samples three hours apart span exactly three days, the default window, so the curve
    // crosses the whole plot.
    for (int i = 0; i <= 24; ++i) pressure.push_back({kT0 + i / 8.0, 100000.0 + 100 * std::sin(i)});
    provider->SetSeries(1, 5, pressure);
    graph.set_TimeSeriesEnabled(1, 5, true);
    // The lowest byte is red and the highest is alpha, the reverse of Qt's own colour order:
    // 0xFF0000FF is opaque red, not blue.
    graph.set_TimeSeriesProperty(1, 5, kSeriesColour, com::Variant::fromUInt32(0xFF0000FFu));   // red
    ASSERT_EQ(graph.set_DataProvider(provider), com::S_OK);

    QImage img(graph.size(), QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&img);
        WeatherGraphRenderer::Draw(p, img.rect(), graph.model());
    }
    const QRect plot = WeatherGraphRenderer::PlotArea(img.rect());
    EXPECT_GT(countColour(img, plot, QColor(255, 0, 0)), 100);
    // Hidden, it is not drawn.
    graph.set_TimeSeriesProperty(1, 5, kSeriesVisible, boolean(false));
    {
        QPainter p(&img);
        WeatherGraphRenderer::Draw(p, img.rect(), graph.model());
    }
    // The image was not cleared after the first drawing, so finding no red also shows that Draw
    // paints over everything in the plot.
    EXPECT_EQ(countColour(img, plot, QColor(255, 0, 0)), 0);

    // The key goes into its rectangle only.
    img.fill(Qt::white);
    {
        QPainter p(&img);
        ASSERT_EQ(graph.DrawLegend(1, 5, QRect(10, 10, 40, 16), &p), com::S_OK);
    }
    EXPECT_GT(countColour(img, QRect(10, 10, 40, 16), QColor(255, 0, 0)), 0);
    EXPECT_EQ(countColour(img, QRect(60, 0, 200, 100), QColor(255, 0, 0)), 0);

    std::vector<double> actions;
    graph.OnMouseAction = [&](double t) { actions.push_back(t); };
    const QPointF inside(plot.center());
    // No button is pressed: hovering alone moves the cursor. sendEvent delivers at once, so the
    // callback has already run when the next line checks it.
    QMouseEvent move(QEvent::MouseMove, inside, graph.mapToGlobal(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&graph, &move);
    ASSERT_EQ(actions.size(), 1u);
    const auto [t0, t1] = graph.model().TimeWindow();
    EXPECT_GT(actions[0], t0);
    EXPECT_LT(actions[0], t1);
    double v = 0;
    EXPECT_EQ(graph.get_ValueUnderCursor(1, 5, &v), com::S_OK);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&graph, &leave);
    ASSERT_EQ(actions.size(), 2u);
    // Leaving the widget raises one more action, whose time lies above the no-value bound.
    // Listeners learn in this way that the cursor is gone, and the value under it fails again.
    EXPECT_GT(actions[1], kWeatherNoValueBound);
    EXPECT_EQ(graph.get_ValueUnderCursor(1, 5, &v), com::E_FAIL);

    // The program's cursor moves silently while property 29 is set.
    graph.set_GraphProperty(kGraphProgramCursor, boolean(true));
    graph.SetCursorTime(kT0 + 1);
    graph.set_GraphProperty(kGraphProgramCursor, boolean(false));
    // Clearing the property does not make up for the skipped action, and the cursor stays where
    // the program put it.
    EXPECT_EQ(actions.size(), 2u);
    EXPECT_EQ(graph.model().Cursor(), kT0 + 1);
    // With the property off, the same call does raise an action, so a program that moves the
    // cursor from inside its own callback has to set the property first.
    graph.SetCursorTime(kT0 + 1.5);
    EXPECT_EQ(actions.size(), 3u);
}

// On the night face a black pressure curve is drawn light enough to be seen (3:1), its hue kept; on the
// day face it stays black.
TEST(WeatherGraphWidget, ACurveTooDarkForTheNightFaceIsDrawnLighter)
{
    TCMapWeatherGraph graph;
    graph.resize(800, 300);
    auto provider = std::make_shared<TimeSeriesProvider_Array>();
    std::vector<TimeSeriesPoint> pressure;
    for (int i = 0; i <= 24; ++i) pressure.push_back({kT0 + i / 8.0, 100000.0 + 100 * std::sin(i)});
    provider->SetSeries(1, 5, pressure);
    graph.set_TimeSeriesEnabled(1, 5, true);
    graph.set_TimeSeriesProperty(1, 5, kSeriesColour, com::Variant::fromUInt32(0xFF000000u));   // black
    ASSERT_EQ(graph.set_DataProvider(provider), com::S_OK);
    // The background is the only thing that differs between the two pictures; the series colour
    // stays black in the model, so any lightening is done while drawing.
    const auto draw = [&](std::uint32_t back) {
        graph.set_GraphProperty(kGraphBackColour, com::Variant::fromUInt32(back));
        QImage img(graph.size(), QImage::Format_RGB32);
        QPainter p(&img);
        WeatherGraphRenderer::Draw(p, img.rect(), graph.model());
        return img;
    };
    const QRect plot = WeatherGraphRenderer::PlotArea(QRect(QPoint(0, 0), graph.size()));
    const QImage day = draw(0xFFF0F0F0u);
    EXPECT_GT(countColour(day, plot, QColor(0, 0, 0)), 100) << "by day the curve stays black";
    const QImage night = draw(0xFF070909u);
    // The face itself is (7, 9, 9), not pure black, so a count of zero can only mean that the
    // curve is no longer drawn black.
    EXPECT_EQ(countColour(night, plot, QColor(0, 0, 0)), 0);
    // Its pixels stand out from the face: the lightest grey on the plot is a curve's.
    int seen = 0;
    // The two-pixel margin keeps the plot's edges out of the count. The face has a grey value of
    // about 8, so a pixel of 110 or more is not background.
    for (int y = plot.top() + 2; y < plot.bottom() - 2; ++y)
        for (int x = plot.left() + 2; x < plot.right() - 2; ++x) seen += qGray(night.pixel(x, y)) >= 110;
    EXPECT_GT(seen, 100);
}

TEST(WeatherGraphWidget, FakeRecordsCallsAndAnswersThemBack)
{
    FakeWeatherGraph g;
    g.set_GraphProperty(0, com::Variant::fromUInt32(3));
    g.set_GraphProperty(21, com::Variant::fromString("%a %d/%m"));
    g.set_TimeSeriesProperty(4, 14, 0, boolean(true));
    // Calls are kept in order as text: strings are quoted, and a VT_BOOL of -1 is written as true.
    EXPECT_EQ(g.Take(), (std::vector<std::string>{"set_GraphProperty(0, 3)", "set_GraphProperty(21, \"%a %d/%m\")", "set_TimeSeriesProperty(4, 14, 0, true)"}));
    com::Variant v;
    ASSERT_EQ(g.get_GraphProperty(21, &v), com::S_OK);
    EXPECT_EQ(*v.text(), "%a %d/%m");
    double d = 0;
    EXPECT_EQ(g.get_ValueUnderCursor(1, 5, &d), com::E_FAIL);
    // The fake has no cursor; a value under it exists only once the test puts one in for that
    // pair.
    g.underCursor[{1, 5}] = 1013.2;
    ASSERT_EQ(g.get_ValueUnderCursor(1, 5, &d), com::S_OK);
    EXPECT_EQ(d, 1013.2);
}

// The widget's renderer keeps the layout between paints; what it paints is what Draw draws afresh, also
// after each kind of change that moves or recolours something (a stale layout shows the old graph).
TEST(WeatherGraphRendererTest, KeptLayoutPaintsWhatAFreshDrawDraws)
{
    auto provider = std::make_shared<TimeSeriesProvider_Array>();
    // The shift changes the curves and directions, so a second fill gives a visibly different
    // graph; alarm states do not depend on it. The counter n sets the ordinary series apart, so
    // that mixing up two of them would show.
    const auto fill = [&](double shift) {
        int n = 0;
        for (const auto& [c, a] : WeatherGraphSeriesPairs()) {
            std::vector<TimeSeriesPoint> s;
            // 97 hourly samples span four days, the window set below. Alarm states run 1, 2, 3 in
            // blocks of 20 hours, and directions step by 11 degrees and wrap, as from 352 at i =
            // 32 to 3 at i = 33.
            for (int i = 0; i < 97; ++i) {
                const double v = c == kAlarmSeriesClass ? double(1 + (i / 20) % 3)
                                 : IsDirectionAttribute(a) ? std::fmod(i * 11.0 + shift * 40, 360.0)
                                                           : 10 + n + 5 * std::sin(i * 0.2 + n + shift);
                s.push_back({kT0 + i / 24.0, i == 40 ? kWeatherNoValue : v});   // a gap in each line
            }
            provider->SetSeries(c, a, std::move(s));
            ++n;
        }
    };
    fill(0);
    WeatherGraphModel m;
    m.SetProvider(provider);
    for (const auto& [c, a] : WeatherGraphSeriesPairs()) m.SetEnabled(c, a, true);
    m.SetGraphProperty(kGraphDays, com::Variant::fromUInt32(4));
    m.Refresh();
    // One renderer serves all the paints below, so each step starts from the layout the step
    // before left behind. Their order is part of the test.
    WeatherGraphRenderer kept;
    const auto same = [&](QImage::Format format, const QRect& rect, const char* after) {
        // The images are larger than the graph by enough to hold its offset of (5, 3). A new
        // QImage has undefined content, so both are filled with black; otherwise pixels that
        // neither call paints could differ.
        QImage fresh(rect.size() + QSize(20, 10), format), painted(fresh.size(), format);
        fresh.fill(Qt::black);
        painted.fill(Qt::black);
        {
            QPainter p(&fresh);
            WeatherGraphRenderer::Draw(p, rect, m);
        }
        {
            QPainter p(&painted);
            kept.Paint(p, rect, m);
        }
        // Within the graph's rectangle (Draw lets a label run on past its right edge).
        EXPECT_TRUE(fresh.copy(rect) == painted.copy(rect)) << after;
    };
    const QRect rect(5, 3, 900, 300);
    same(QImage::Format_ARGB32_Premultiplied, rect, "the first paint");
    // Nothing has changed since the first paint, so this is the plain case of painting from what
    // was kept.
    same(QImage::Format_ARGB32_Premultiplied, rect, "a repaint");
    m.SetCursor(kT0 + 1.3);
    same(QImage::Format_ARGB32_Premultiplied, rect, "the cursor set");
    m.SetCursor(kT0 + 6.2);   // beyond the window: the window moves on, the series with it
    same(QImage::Format_ARGB32_Premultiplied, rect, "the window moved by the cursor");
    m.ClearCursor();
    fill(1.5);
    // fill writes to the provider only; Refresh follows so that the model takes up the new series.
    m.Refresh();
    same(QImage::Format_ARGB32_Premultiplied, rect, "new data");
    m.SetSeriesProperty({4, 15}, kSeriesColour, com::Variant::fromUInt32(0xFF00FF00u));
    same(QImage::Format_ARGB32_Premultiplied, rect, "a series recoloured");
    m.SetSeriesProperty({1, 5}, kSeriesVisible, boolean(false));
    same(QImage::Format_ARGB32_Premultiplied, rect, "a lane hidden");
    m.SetGraphProperty(kGraphDays, com::Variant::fromUInt32(2));
    same(QImage::Format_ARGB32_Premultiplied, rect, "fewer days");
    m.SetGraphProperty(kGraphBackColour, com::Variant::fromUInt32(0xFF202020u));
    same(QImage::Format_ARGB32_Premultiplied, rect, "a dark background");
    m.SetFont("Sans Serif", 14, 400);
    same(QImage::Format_ARGB32_Premultiplied, rect, "a larger font");
    same(QImage::Format_ARGB32_Premultiplied, QRect(0, 0, 600, 200), "another size");
    // The size is that of the step before, so the pixel format is the only thing that can make the
    // kept picture unfit.
    same(QImage::Format_RGB32, QRect(0, 0, 600, 200), "another pixel format");
    same(QImage::Format_RGB32, QRect(0, 0, 30, 20), "too small for a plot");

    // A painter that scales or clips is drawn as Draw draws, not from the kept picture.
    const auto transformed = [&](const std::function<void(QPainter&)>& set, const char* what) {
        QImage fresh(400, 200, QImage::Format_RGB32), painted(400, 200, QImage::Format_RGB32);
        fresh.fill(Qt::black);
        painted.fill(Qt::black);
        for (QImage* img : {&fresh, &painted}) {
            QPainter p(img);
            set(p);
            if (img == &fresh) WeatherGraphRenderer::Draw(p, QRect(0, 0, 600, 200), m);
            else kept.Paint(p, QRect(0, 0, 600, 200), m);
        }
        EXPECT_TRUE(fresh == painted) << what;
    };
    transformed([](QPainter& p) { p.scale(0.5, 0.75); }, "scaled");
    transformed([](QPainter& p) { p.setClipRect(QRect(50, 20, 200, 100)); }, "clipped");
    transformed([](QPainter& p) { p.setOpacity(0.5); }, "translucent");
    // Set last so that the three cases above run with an opaque background. With an alpha of 0x80
    // the black fill shines through, so the result depends on what was already in the image; the
    // painter itself is left plain.
    m.SetGraphProperty(kGraphBackColour, com::Variant::fromUInt32(0x80F0F0F0u));
    transformed([](QPainter&) {}, "a translucent background");
}

// A steady wind along a route of one hour: values apart only by rounding make a flat line in the middle of
// an axis a unit wide (not a diagonal over an axis reading the same value twice), and the hour fills the
// time axis, ticked every quarter of an hour, whatever the days chosen.
TEST(WeatherGraphRendererTest, ASteadySeriesIsFlatAndAShortRouteFillsTheAxis)
{
    TCMapWeatherGraph graph;
    graph.resize(800, 300);
    auto provider = std::make_shared<TimeSeriesProvider_Array>();
    std::vector<TimeSeriesPoint> wind;
    // Seven samples ten minutes apart, 1/144 of a day, make up the hour. The values alternate
    // around 5.4 by about 5e-12, the size of a rounding error.
    for (int i = 0; i <= 6; ++i) wind.push_back({kT0 + 0.5 + i / 144.0, 5.4 * (1 + (i % 2 ? 1e-12 : -1e-12))});
    provider->SetSeries(4, 15, wind);
    graph.set_TimeSeriesEnabled(4, 15, true);
    graph.set_TimeSeriesProperty(4, 15, kSeriesColour, com::Variant::fromUInt32(0xFF0000FFu));   // red
    graph.set_GraphProperty(kGraphDays, com::Variant::fromUInt32(3));
    ASSERT_EQ(graph.set_DataProvider(provider), com::S_OK);

    const auto [t0, t1] = graph.model().TimeWindow();
    EXPECT_DOUBLE_EQ(t0, kT0 + 0.5);
    EXPECT_NEAR(t1, kT0 + 0.5 + 1.0 / 24, 1e-9);
    // The step is in days, so times 1440 it is in minutes. The last argument is the label step in
    // hours, which the short window overrides and the three-day window below uses as it is.
    EXPECT_NEAR(WeatherGraphRenderer::TickStep(t0, t1, 2) * 1440, 15, 1e-6);
    EXPECT_NEAR(WeatherGraphRenderer::TickStep(kT0, kT0 + 3, 2) * 24, 2, 1e-9);   // days long: the label step
    {
        // A forecast of one time stands in the middle of an hour.
        auto single = std::make_shared<TimeSeriesProvider_Array>();
        // A single sample spans no time, so the window is opened half an hour, 1/48 of a day, to
        // each side.
        single->SetSeries(4, 15, {{kT0 + 0.5, 5.4}});
        WeatherGraphModel m;
        m.SetProvider(single);
        m.SetEnabled(4, 15, true);
        m.Refresh();
        const auto [a, b] = m.TimeWindow();
        EXPECT_NEAR(a, kT0 + 0.5 - 1.0 / 48, 1e-9);
        EXPECT_NEAR(b, kT0 + 0.5 + 1.0 / 48, 1e-9);
    }

    const auto& shown = graph.model().Series().at({4, 15});
    const auto axis = WeatherGraphRenderer::ValueAxis(shown, t0, t1);
    ASSERT_TRUE(axis);
    // A value of 5.4 gets an axis from about 4.9 to 5.9. The centre is compared with the value the
    // model holds rather than with the number put in.
    EXPECT_NEAR(axis->second - axis->first, 1.0, 1e-6);
    EXPECT_NEAR((axis->first + axis->second) / 2, shown.front().value, 1e-6);
    // A series that does change keeps its own range, padded.
    const auto changing = WeatherGraphRenderer::ValueAxis({{kT0, 10}, {kT0 + 0.1, 20}}, kT0, kT0 + 1);
    ASSERT_TRUE(changing);
    EXPECT_LT(changing->first, 10);
    EXPECT_GT(changing->first, 9);
    EXPECT_GT(changing->second, 20);
    EXPECT_LT(changing->second, 21);

    QImage img(graph.size(), QImage::Format_RGB32);
    {
        QPainter p(&img);
        WeatherGraphRenderer::Draw(p, img.rect(), graph.model());
    }
    const QRect plot = WeatherGraphRenderer::PlotArea(img.rect());
    // The box starts inside out, so if no red pixel is found top stays below bottom on the screen
    // and the assertion after the loop fails instead of passing on an empty box.
    int top = plot.bottom(), bottom = plot.top(), left = plot.right(), right = plot.left();
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (img.pixelColor(x, y) == QColor(255, 0, 0)) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_LE(top, bottom) << "no line drawn";
    // A difference of 2 allows a line three rows thick. The next checks keep it within the middle
    // half of the plot and make it span more than nine tenths of the width.
    EXPECT_LE(bottom - top, 2) << "the line is not flat";
    EXPECT_GT(top, plot.top() + plot.height() / 4);
    EXPECT_LT(bottom, plot.bottom() - plot.height() / 4);
    EXPECT_GT(right - left, plot.width() * 9 / 10) << "the hour does not fill the axis";
}
