// The graph page's rules over the recording graph: rows, days, the one-time set-up, units, visibility and
// the parameter grid's value texts.
#include "chartprogram/weather/WeatherGraphPage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/weather/FakeWeatherGraph.h"
#include "platform/weather/TimeSeriesProviders.h"

namespace orveld {
namespace {

using weather::FakeWeatherGraph;

// Checks the graph page's free functions against a fake graph that records the calls it gets as
// text, so the expectations are call lists and not pixels. Row lists come from BuildGraphParams;
// the set-up, unit, visibility and cursor functions then write to the fake, and the value
// functions read from it or from the rows. Take() hands over the recorded calls and empties the
// record, so each check sees just what came since the previous Take(). The order of steps inside a
// test therefore matters: a skipped Take() would leak calls into the next comparison.
std::vector<TWParam> paramsOf(std::initializer_list<std::int32_t> types)
{
    std::vector<TWParam> out;
    for (std::int32_t t : types) out.push_back(TWParam{t});
    return out;
}

// A checked row gets a trailing "*", so one list comparison covers names, order and check state
// together.
std::vector<std::string> namesOf(const std::vector<TWGraphParam>& rows)
{
    std::vector<std::string> out;
    for (const TWGraphParam& r : rows) out.push_back(r.name + (r.checked ? "*" : ""));
    return out;
}

// The pointer leads into the caller's vector and dies when that vector is reassigned, as the
// rebuild in the first test does; look the row up again afterwards. An unknown name gives null,
// which the callers here dereference without a check.
TWGraphParam* rowNamed(std::vector<TWGraphParam>& rows, const std::string& name)
{
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const TWGraphParam& r) { return r.name == name; });
    return it == rows.end() ? nullptr : &*it;
}

TEST(WeatherGraphRows, RowsFollowTheLoadedParametersAndKeepCheckedRows)
{
    const auto unit = [](std::int32_t t) { return t == 1 ? std::string("hPa") : std::string("u") + std::to_string(t); };
    // The parameters of gfs.grb (pressure, pressure highs and lows, temperature, wind, rain, cloud) and alarms.
    auto rows = BuildGraphParams(paramsOf({1, 2, 3, 4, 6, 12, 15}), {}, unit);
    // Seven types give seven rows, but not one each: type 2 has no row of its own, and "(Rel.Dir)"
    // is added because wind is loaded. Wind and the alarm zone start checked without any earlier
    // rows.
    EXPECT_EQ(namesOf(rows), (std::vector<std::string>{"Pressure", "Temp.", "Wind*", "Rain/Snow", "Cloud Cover", "Alarm Zone*", "(Rel.Dir)"}));
    EXPECT_EQ(rows[0].unitText, "hPa");
    EXPECT_EQ(rows[2].seriesCount, 2);
    // Wind's direction is its second series, after the speed; the value tests below rely on that
    // order.
    EXPECT_EQ(rows[2].series[1], (TWGraphSeries{4, 14, "direction"}));
    EXPECT_EQ(rows.back().seriesCount, 0);

    // Checked rows stay checked across a rebuild; the switch rows restart unchecked; waves bring "(Periods)" last.
    rowNamed(rows, "Pressure")->checked = true;
    rowNamed(rows, "(Rel.Dir)")->checked = true;
    // The old rows are passed in as the memory of what was checked. Pressure was switched on by
    // hand and stays so, "(Rel.Dir)" was too and comes back off, and Total Waves is new and starts
    // checked by default.
    rows = BuildGraphParams(paramsOf({1, 4, 8, 10}), rows, unit);
    EXPECT_EQ(namesOf(rows), (std::vector<std::string>{"Pressure*", "Wind*", "Swell Waves", "Total Waves*", "(Rel.Dir)", "(Periods)"}));
    EXPECT_EQ(rows[2].seriesCount, 3);

    // Neither wind nor waves: the last row is a parameter row.
    EXPECT_EQ(namesOf(BuildGraphParams(paramsOf({3, 7, 9, 13, 16, 17, 11}), {}, unit)), (std::vector<std::string>{"Temp.", "Dew Point"}));
    // Nothing loaded: the rows stay as they were.
    EXPECT_EQ(namesOf(BuildGraphParams({}, rows, unit)), namesOf(rows));
}

TEST(WeatherGraphRows, DaysAndTheirLabelSteps)
{
    struct Case {
        int days;
        bool full;
        int expectedDays, step;
    };
    // Days are held to 1..10: 0 and -4 become 1, and 12 becomes 10. The label step depends on the
    // full flag as well, so 7 days step by 3 when full and by 6 when not.
    const Case cases[] = {{0, false, 1, 1}, {-4, true, 1, 1}, {7, true, 7, 3}, {7, false, 7, 6}, {3, false, 3, 2}, {10, true, 10, 4}, {12, false, 10, 6}};
    for (const Case& c : cases) {
        const GraphDays d = GraphDaysStep(c.days, c.full);
        EXPECT_EQ(d.days, c.expectedDays) << c.days << (c.full ? " full" : "");
        EXPECT_EQ(d.step, c.step) << c.days << (c.full ? " full" : "");
    }
    FakeWeatherGraph g;
    // Property 0 carries the days and property 10 the step, so a request for 0 days arrives as 1
    // and 1.
    SetGraphDays(g, 0, false);
    EXPECT_EQ(g.Take(), (std::vector<std::string>{"set_GraphProperty(0, 1)", "set_GraphProperty(10, 1)", "InvalidateGraph"}));
}

TEST(WeatherGraphSetup, OneTimeCallsInTheirOrder)
{
    FakeWeatherGraph g;
    SetupWeatherGraph(g, 0x00C8D0D4);   // a button face, red lowest
    const std::vector<std::string> calls = g.Take();
    // The terms are the call groups in order, 71 calls in all; the indexes below are their running
    // sums. This has to be an ASSERT, since a shorter list would make those indexes run past the
    // end.
    ASSERT_EQ(calls.size(), 1u + 17 + 24 + 10 + 1 + 16 + 2);
    EXPECT_EQ(calls[0], "SetFont(Haettenschweiler, 14, 400)");
    EXPECT_EQ(calls[1], "set_TimeSeriesEnabled(1, 5, 1)");
    EXPECT_EQ(calls[17], "set_TimeSeriesEnabled(15, 38, 1)");
    // Half-open range: the 24 graph properties start at 18 (1 font + 17 enabled series) and end
    // before 42. Adding a set-up call shifts every later index.
    const std::vector<std::string> props(calls.begin() + 18, calls.begin() + 42);
    EXPECT_EQ(props, (std::vector<std::string>{
                         "set_GraphProperty(0, 3)",         "set_GraphProperty(10, 2)",  "set_GraphProperty(4, 1)",   "set_GraphProperty(5, 1)",
                         "set_GraphProperty(6, 2)",         "set_GraphProperty(7, 2)",   "set_GraphProperty(9, 2)",   "set_GraphProperty(8, 3)",
                         "set_GraphProperty(1, 1)",         "set_GraphProperty(2, 6)",   "set_GraphProperty(3, 5)",   "set_GraphProperty(12, 2)",
                         "set_GraphProperty(13, 3)",        "set_GraphProperty(14, 3)",  "set_GraphProperty(16, 4286611584)",
                         "set_GraphProperty(21, \"%a %d/%m\")", "set_GraphProperty(15, 1)",
                         "set_GraphProperty(19, " + std::to_string(0xFFC8D0D4u) + ")", "set_GraphProperty(24, 4)", "set_GraphProperty(25, 2)",
                         "set_GraphProperty(26, 3)", "set_GraphProperty(28, \"%d/%m %H:%M\")", "set_GraphProperty(27, false)",
                         "set_GraphProperty(29, false)"}));
    // From here on the checks sample the series groups, mainly at their edges: 42 opens the ten,
    // 52 is the single call, 53 and 68 enclose the sixteen, 69 and 70 are the last two.
    EXPECT_EQ(calls[42], "set_TimeSeriesProperty(1, 5, 4, 2)");
    EXPECT_EQ(calls[52], "set_TimeSeriesProperty(8, 25, 5, array(0))");
    EXPECT_EQ(calls[53], "set_TimeSeriesProperty(4, 14, 8, 2)");
    EXPECT_EQ(calls[57], "set_TimeSeriesProperty(4, 14, 7, 4)");
    EXPECT_EQ(calls[68], "set_TimeSeriesProperty(10, 24, 10, 20)");
    EXPECT_EQ(calls[69], "set_TimeSeriesProperty(12, 32, 14, 10)");
    EXPECT_EQ(calls[70], "set_TimeSeriesProperty(12, 32, 15, 100)");
}

TEST(WeatherGraphSetup, UnitsVisibilityAndCursor)
{
    FakeWeatherGraph g;
    g.model.SetConvertor(weather::CreateUnitConvertor());
    // Knots, Fahrenheit, mmHg, inches, feet; water level not known to the manager.
    ApplyGraphUnits(g, [](std::int32_t t) -> std::optional<std::int32_t> {
        switch (t) {
        case 1: return 2;
        case 3: return 8;
        case 4: return 32;
        case 6: return 8192;
        case 8: return 2048;
        // A type without a unit code is skipped, which is why attribute 35 still has an empty unit
        // below.
        default: return std::nullopt;
        }
    });
    const auto& u = *g.model.Convertor();
    EXPECT_EQ(u.AttributeUnit(5), "mmHg");
    EXPECT_EQ(u.AttributeUnit(11), "fahrenheit");
    EXPECT_EQ(u.AttributeUnit(15), "kt");
    EXPECT_EQ(u.AttributeUnit(18), "inch");
    EXPECT_EQ(u.AttributeUnit(25), "ft");
    EXPECT_EQ(u.AttributeUnit(35), "");
    // One call for five units: the convertor is changed first and handed back to the graph once.
    EXPECT_EQ(g.Take(), std::vector<std::string>{"set_UnitConvertor"});
    struct UnitCase {
        std::int32_t type, code;
        const char* name;
    };
    // Codes are read per type, and two codes may share a name: pressure gives "mmHg" for 65536
    // here and for 2 above.
    for (const UnitCase& c : {UnitCase{1, 1, "hPa"}, UnitCase{1, 65536, "mmHg"}, UnitCase{3, 16, "kelvin"}, UnitCase{3, 4, "celsius"},
                              UnitCase{4, 64, "mph"}, UnitCase{4, 128, "m_s"}, UnitCase{4, 256, "beaufort"}, UnitCase{6, 4096, "mm"},
                              UnitCase{14, 2048, "ft"}, UnitCase{14, 1024, "m"}})
        EXPECT_EQ(GraphUnitName(c.type, c.code), c.name) << c.type << "/" << c.code;
    // Without a convertor nothing is handed back.
    g.withoutConvertor = true;
    ApplyGraphUnits(g, [](std::int32_t) { return std::optional<std::int32_t>(1); });
    EXPECT_TRUE(g.Take().empty());

    auto rows = BuildGraphParams(paramsOf({1, 4, 8}), {}, {});
    ApplyGraphSeriesVisibility(g, rows);
    // Keeps just the calls that set property 0 to true, that is, the series switched on. It drains
    // the record, so call it once after each ApplyGraphSeriesVisibility.
    auto shown = [&] {
        std::vector<std::string> on;
        for (const auto& c : g.Take())
            if (c.find(", 0, true)") != std::string::npos) on.push_back(c);
        return on;
    };
    // Wind is checked by default; the swell row is not.
    EXPECT_EQ(shown(), (std::vector<std::string>{"set_TimeSeriesProperty(4, 15, 0, true)", "set_TimeSeriesProperty(4, 14, 0, true)"}));
    rowNamed(rows, "Swell Waves")->checked = true;
    ApplyGraphSeriesVisibility(g, rows);
    // Two wind series plus two of the swell's three.
    EXPECT_EQ(shown().size(), 4u);   // the period waits for "(Periods)"
    rowNamed(rows, "(Periods)")->checked = true;
    ApplyGraphSeriesVisibility(g, rows);
    EXPECT_EQ(shown().size(), 5u);

    // The handler collects any times reported as mouse actions. Moving the cursor from code must
    // leave it empty, and property 29 must be back to false afterwards.
    std::vector<double> actions;
    g.OnMouseAction = [&](double t) { actions.push_back(t); };
    SyncGraphCursorTime(g, 40827.5);
    EXPECT_EQ(g.Take(), (std::vector<std::string>{"set_GraphProperty(29, true)", "SetCursorTime(40827.5)", "set_GraphProperty(29, false)"}));
    EXPECT_TRUE(actions.empty());
}

TEST(WeatherGraphValues, TextsUnderTheGraphCursor)
{
    FakeWeatherGraph g;
    std::vector<TWGraphParam> rows = BuildGraphParams(paramsOf({1, 4, 8, 15}), {}, [](std::int32_t t) {
        return t == 1 ? std::string("hPa") : t == 4 ? std::string("kt") : std::string("m");
    });
    // Pressure, Wind, Swell Waves, Alarm Zone, (Rel.Dir), (Periods).
    ASSERT_EQ(rows.size(), 6u);
    // Property 1 is the series' number format, which the value functions read back from the graph.
    g.set_TimeSeriesProperty(1, 5, 1, com::Variant::fromString("%.0f"));
    g.set_TimeSeriesProperty(4, 15, 1, com::Variant::fromString("%.1f"));
    g.set_TimeSeriesProperty(8, 25, 1, com::Variant::fromString("%.1f"));
    g.underCursor = {{{1, 5}, 1013.2}, {{4, 15}, 12.34}, {{4, 14}, 30}, {{8, 25}, 2.46}, {{8, 24}, 90}, {{8, 28}, 9.3}, {{15, 38}, 2.5}};
    rows[5].checked = true;   // (Periods)
    auto cells = ValuesUnderGraphCursor(g, rows, 6, false, 40827.5);
    EXPECT_EQ(cells[0], "1013 hPa");
    EXPECT_EQ(cells[1], "12.3 kt");
    EXPECT_EQ(cells[2], "2.5 m  9.3 s");
    EXPECT_EQ(cells[3], "Alarm");
    // No value means "leave the cell alone", while an empty string means "clear it". Keep the two
    // apart when changing the value functions.
    EXPECT_FALSE(cells[4].has_value());   // switch rows keep their cells
    EXPECT_FALSE(cells[5].has_value());

    // Relative directions: 30 -> 150 to port; the swell's 90 -> 90 to port.
    cells = ValuesUnderGraphCursor(g, rows, 6, true, 40827.5);
    EXPECT_EQ(cells[1], "12.3 kt  150\xB0 P");
    EXPECT_EQ(cells[2], "2.5 m  9.3 s   90\xB0 P");
    struct Dir {
        double value;
        const char* text;
    };
    // The text is 180 less the size of the angle, padded to three places, with P for positive and
    // S for negative. Angles wrap first: -200 becomes 160, hence 20 to port. Exactly 180 counts as
    // S.
    for (const Dir& d : {Dir{30, "150\xB0 P"}, Dir{-200, " 20\xB0 P"}, Dir{90, " 90\xB0 P"}, Dir{-90, " 90\xB0 S"}, Dir{180, "  0\xB0 S"}})
        EXPECT_EQ(RelativeDirectionText(d.value), d.text) << d.value;

    // A huge direction leaves the text empty; a failed read of the first series keeps the cell.
    g.underCursor[{4, 14}] = 2e10;
    g.underCursor.erase({1, 5});
    cells = ValuesUnderGraphCursor(g, rows, 6, true, 40827.5);
    EXPECT_EQ(cells[1], "");
    EXPECT_FALSE(cells[0].has_value());

    // Alarm states.
    struct State {
        double v;
        std::optional<std::string> text;
    };
    // The values are sampled within each state's band; 4.0 is already past the last one and gives
    // no text at all, unlike 1.5, whose text is empty.
    for (const State& s : {State{0.5, "Unknown"}, State{1.5, ""}, State{2.5, "Alarm"}, State{3.5, "Cyclone!"}, State{4.0, std::nullopt}})
        EXPECT_EQ(AlarmStateText(s.v), s.text) << s.v;

    // Leaving the graph empties every value cell; a grid of more rows than the list plus one changes nothing.
    cells = ValuesUnderGraphCursor(g, rows, 6, false, weather::kWeatherNoValue);
    EXPECT_EQ(cells, GraphValueCells(6, std::string()));
    // The list has 6 rows, so 7 is the largest grid accepted and 8 is turned away with no cell
    // set.
    cells = ValuesUnderGraphCursor(g, rows, 8, false, 40827.5);
    EXPECT_EQ(cells, GraphValueCells(8));
}

TEST(WeatherGraphValues, TextsAtAChartPosition)
{
    FakeWeatherGraph g;
    std::vector<TWGraphParam> rows = BuildGraphParams(paramsOf({1, 10, 15}), {}, [](std::int32_t t) { return t == 1 ? std::string("hPa") : std::string("m"); });
    // Pressure, Total Waves, Alarm Zone, (Periods).
    ASSERT_EQ(rows.size(), 4u);
    g.set_TimeSeriesProperty(10, 25, 1, com::Variant::fromString("%.2f"));
    // Here the numbers come from the rows and not from the graph's cursor. The slots follow the
    // row's series: for waves height, direction, period.
    rows[0].values = {weather::kWeatherNoValue, 0, 0};
    rows[1].values = {2.46, 180, 9.3};
    rows[2].values = {3.2, 0, 0};
    rows[3].checked = true;
    const auto cells = ValuesAtChartPosition(g, rows, 4);
    EXPECT_EQ(cells[0], "");   // no value there
    // The "%.2f" set on series (10, 25) shows in the period, 9.30, while the height 2.46 prints
    // with one decimal. The direction 180 is left out.
    EXPECT_EQ(cells[1], "2.5 m  9.30 s");
    EXPECT_EQ(cells[2], "Cyclone!");
    EXPECT_FALSE(cells[3].has_value());
}

TEST(WeatherGraphValues, FormatsTakeOneNumberOnly)
{
    struct Case {
        const char* format;
        const char* text;
    };
    // A format must hold exactly one floating-point conversion, because one double is all that is
    // supplied; in printf terms "%s" or a second "%.0f" would read an argument that was never
    // passed. "%%" does not count as a conversion, and an excessive width is refused too. Refusal
    // gives an empty text.
    const Case cases[] = {{"%.0f", "1013"}, {"%.1f s", "1013.2 s"}, {"%3.0f\xB0 P", "1013\xB0 P"}, {"%%%.0f", "%1013"}, {"%s", ""},
                          {"%d", ""},       {"%.0f %.0f", ""},     {"%n", ""},                  {"plain", ""},         {"%99999.1f", ""}};
    for (const Case& c : cases) EXPECT_EQ(FormatGraphNumber(c.format, 1013.2), c.text) << c.format;
    // Two-digit year, month and day, then hour and minute, each padded with zeros: 2009, 3, 5
    // becomes 090305.
    EXPECT_EQ(GraphImageName(2009, 3, 5, 14, 7), "Weather Graph 090305-1407.jpg");
}

}  // namespace
}  // namespace orveld
