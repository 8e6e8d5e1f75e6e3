/*
 * Builds the rows of the graph's parameter grid, drives an IWeatherGraph through its numbered
 * properties and turns its values into cell texts. BuildGraphParams makes the rows from the loaded
 * parameters; the visibility and value functions then read those same rows, relying on the
 * position of each series within a row and on the periods switch being the last row. Values come
 * either from the graph's cursor or from the numbers stored in the rows, and both ways take the
 * number formats from the graph. Results of the graph's setters are ignored, so one refused
 * setting does not stop the next.
 */
#include "chartprogram/weather/WeatherGraphPage.h"

#include "platform/weather/TimeSeriesProviders.h"
#include "platform/weather/WeatherGraphModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <cstdio>

namespace orveld {

using weather::IWeatherGraph;
namespace {

com::Variant ui4(std::uint32_t v) { return com::Variant::fromUInt32(v); }
// An automation boolean holds true as -1, with all bits set, not as 1.
com::Variant boolean(bool v) { return com::Variant::fromInteger(com::VT_BOOL, v ? -1 : 0); }

// Ties a parameter type to its grid row. The order of the series counts, because other functions
// read them by index: 0 is the main value, 1 the direction where there is one, and 2 the wave
// period.
struct RowKind {
    std::int32_t type;
    const char* name;
    std::vector<TWGraphSeries> series;
    bool alwaysChecked;
};

// A parameter type missing here gets no row. No kind has more than three series, the number
// ApplyGraphSeriesVisibility goes through; a longer list would need a change there too.
const std::vector<RowKind>& rowKinds()
{
    static const std::vector<RowKind> kinds = {
        {1, "Pressure", {{1, 5, "pressure"}}, false},
        {3, "Temp.", {{3, 11, "temperature"}}, false},
        {4, "Wind", {{4, 15, "speed"}, {4, 14, "direction"}}, true},
        {5, "Current", {{5, 15, "speed"}, {5, 14, "direction"}}, false},
        {6, "Rain/Snow", {{6, 18, "amount"}}, false},
        {8, "Swell Waves", {{8, 25, "height"}, {8, 24, "direction"}, {8, 28, "period"}}, false},
        {10, "Total Waves", {{10, 25, "height"}, {10, 24, "direction"}, {10, 28, "period"}}, true},
        {11, "Dew Point", {{11, 11, "temperature"}}, false},
        {12, "Cloud Cover", {{12, 32, "cover"}}, false},
        {14, "Water Level", {{14, 35, "level"}}, false},
        {15, kGraphAlarmRow, {{15, 38, "alarm state"}}, true},
    };
    return kinds;
}

bool isWaveRow(const TWGraphParam& row) { return row.seriesCount > 0 && (row.series[0].classCode == 8 || row.series[0].classCode == 10); }

// The first series' value format, as the graph gives it; nullopt when it is not a text.
std::optional<std::string> seriesFormat(const IWeatherGraph& graph, const TWGraphSeries& s)
{
    com::Variant v;
    if (com::failed(graph.get_TimeSeriesProperty(s.classCode, s.attrCode, weather::kSeriesFormat, &v)) || v.vt() != com::VT_BSTR) return std::nullopt;
    return *v.text();
}

// The row index may run past the rows, since the value functions accept a grid one row longer than
// the list. Switch rows carry no series and have no value to show.
bool valueRow(const std::vector<TWGraphParam>& rows, int r)
{
    return r >= 0 && static_cast<std::size_t>(r) < rows.size() && rows[std::size_t(r)].seriesCount > 0 && !IsSwitchRow(rows[std::size_t(r)]);
}
}  // namespace

const std::vector<std::string>& GraphTypeNames()
{
    static const std::vector<std::string> names = {"Map Center", "Vessel Pos", "Cursor Pos", "Route 1", "Route 2"};
    return names;
}

const std::vector<std::string>& CursorReadoutModeNames()
{
    static const std::vector<std::string> names = {"None", "Cyclone", "Visible", "All", "Detailed"};
    return names;
}

bool IsSwitchRow(const TWGraphParam& row) { return row.name == kGraphRelDirRow || row.name == kGraphPeriodsRow; }

// Looks at the last row only, which is where BuildGraphParams puts this switch. A row added after
// it would make the periods count as unchecked.
bool PeriodsChecked(const std::vector<TWGraphParam>& rows)
{
    return !rows.empty() && rows.back().seriesCount == 0 && rows.back().name == kGraphPeriodsRow && rows.back().checked;
}

std::vector<TWGraphParam> BuildGraphParams(const std::vector<TWParam>& loaded, const std::vector<TWGraphParam>& previous,
                                           const std::function<std::string(std::int32_t)>& unitText)
{
    // With nothing loaded, the previous rows are returned unchanged, ticks included.
    if (loaded.empty()) return previous;
    std::vector<TWGraphParam> kept;
    // Only ticked value rows matter as memory; the switch rows are made anew below.
    for (const TWGraphParam& r : previous)
        if (r.checked && !IsSwitchRow(r)) kept.push_back(r);
    std::vector<TWGraphParam> rows;
    bool wind = false, waves = false;
    for (const TWParam& p : loaded) {
        const auto kind = std::find_if(rowKinds().begin(), rowKinds().end(), [&](const RowKind& k) { return k.type == p.type; });
        if (kind == rowKinds().end()) continue;
        TWGraphParam row;
        row.name = kind->name;
        row.unitText = unitText ? unitText(p.type) : std::string();
        row.seriesCount = static_cast<std::int32_t>(kind->series.size());
        for (std::size_t i = 0; i < kind->series.size(); ++i) row.series[i] = kind->series[i];
        // A tick is carried over by the class code of the first series, not by the row's name.
        // Pressure ticked before is therefore ticked again when type 1 is loaded, while wind,
        // total waves and alarms are ticked in any case.
        row.checked = kind->alwaysChecked || std::any_of(kept.begin(), kept.end(), [&](const TWGraphParam& k) {
                          return k.seriesCount >= 1 && k.series[0].classCode == p.type && k.checked;
                      });
        wind = wind || p.type == 4;
        waves = waves || p.type == 8 || p.type == 10;
        rows.push_back(std::move(row));
    }
    if (wind) rows.push_back(TWGraphParam{{}, kGraphRelDirRow, "", 0, false, {}});
    // Must stay the last row added, because the periods switch is looked up at the back of the
    // list. Its series count of 0 marks it as a row without values.
    if (waves) rows.push_back(TWGraphParam{{}, kGraphPeriodsRow, "", 0, false, {}});
    return rows;
}

// Clamps the days to 1..10 and picks the label step for them. 7 days give a step of 3 on the full
// graph and 6 on the normal one; 15 days are treated as 10, with steps 4 and 6.
GraphDays GraphDaysStep(int days, bool fullGraph)
{
    static constexpr int kFull[10] = {1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
    static constexpr int kNormal[10] = {1, 2, 2, 3, 4, 4, 6, 6, 6, 6};
    const int d = std::clamp(days, 1, 10);
    return {d, fullGraph ? kFull[d - 1] : kNormal[d - 1]};
}

// Within a known type, an unlisted code falls back to the last name, so type 4 with an unknown
// code gives "beaufort". Other types give an empty name.
std::string GraphUnitName(std::int32_t type, std::int32_t unitCode)
{
    switch (type) {
    case 1: return unitCode == 1 ? "hPa" : "mmHg";
    case 3: return unitCode == 16 ? "kelvin" : unitCode == 8 ? "fahrenheit" : "celsius";
    case 4: return unitCode == 32 ? "kt" : unitCode == 64 ? "mph" : unitCode == 128 ? "m_s" : "beaufort";
    case 6: return unitCode == 8192 ? "inch" : "mm";
    case 8:
    case 14: return unitCode == 2048 ? "ft" : "m";
    default: return {};
    }
}

// Pairs of parameter type and attribute. Units are set per attribute, and rows share them: total
// waves also use 25, dew point 11 and current speed 15, so they need no pair of their own. A type
// added here needs a case in GraphUnitName, or an empty name would be passed on.
const std::vector<std::pair<std::int32_t, std::int32_t>>& GraphUnitAttributes()
{
    static const std::vector<std::pair<std::int32_t, std::int32_t>> pairs = {{1, 5}, {3, 11}, {4, 15}, {6, 18}, {8, 25}, {14, 35}};
    return pairs;
}

void SetupWeatherGraph(IWeatherGraph& graph, std::uint32_t buttonFace)
{
    (void)graph.SetFont("Haettenschweiler", 14, 400);
    for (const auto& [c, a] : weather::WeatherGraphSeriesPairs()) (void)graph.set_TimeSeriesEnabled(c, a, true);
    // Keeps the low 24 bits of the colour and sets the top byte to FF: 0x00F0F0F0 becomes
    // 0xFFF0F0F0.
    const std::uint32_t face = 0xFF000000u | (buttonFace & 0xFFFFFFu);
    const std::pair<std::int32_t, com::Variant> props[] = {
        {0, ui4(3)},  {10, ui4(2)}, {4, ui4(1)},  {5, ui4(1)},  {6, ui4(2)},           {7, ui4(2)},
        {9, ui4(2)},  {8, ui4(3)},  {1, ui4(1)},  {2, ui4(6)},  {3, ui4(5)},           {12, ui4(2)},
        {13, ui4(3)}, {14, ui4(3)}, {16, ui4(0xFF808080u)}, {21, com::Variant::fromString("%a %d/%m")}, {15, ui4(1)},
        {19, ui4(face)}, {24, ui4(4)}, {25, ui4(2)}, {26, ui4(3)}, {28, com::Variant::fromString("%d/%m %H:%M")},
        {27, boolean(false)}, {29, boolean(false)}};
    for (const auto& [p, v] : props) (void)graph.set_GraphProperty(p, v);
    for (const auto& [c, a] : std::vector<std::pair<int, int>>{{1, 5}, {3, 11}, {4, 15}, {5, 15}, {8, 25}, {8, 28}, {10, 25}, {10, 28}, {11, 11}, {14, 35}})
        (void)graph.set_TimeSeriesProperty(c, a, 4, ui4(2));
    (void)graph.set_TimeSeriesProperty(8, 25, 5, com::Variant::fromBytes({}));
    // Gives the same four settings to each of the four direction series, 16 calls in all.
    for (const auto& [p, v] : std::vector<std::pair<int, std::uint32_t>>{{8, 2}, {7, 4}, {9, 10}, {10, 20}})
        for (const auto& [c, a] : std::vector<std::pair<int, int>>{{4, 14}, {5, 14}, {8, 24}, {10, 24}}) (void)graph.set_TimeSeriesProperty(c, a, p, ui4(v));
    (void)graph.set_TimeSeriesProperty(12, 32, 14, ui4(10));
    (void)graph.set_TimeSeriesProperty(12, 32, 15, ui4(100));
}

// Writes days and label step together, since the step is chosen for the clamped number of days,
// and asks for a redraw once both are set.
void SetGraphDays(IWeatherGraph& graph, int days, bool fullGraph)
{
    const GraphDays d = GraphDaysStep(days, fullGraph);
    (void)graph.set_GraphProperty(weather::kGraphDays, ui4(static_cast<std::uint32_t>(d.days)));
    (void)graph.set_GraphProperty(weather::kGraphLabelStep, ui4(static_cast<std::uint32_t>(d.step)));
    (void)graph.InvalidateGraph();
}

// Fetches the graph's convertor, changes the attributes whose unit code is known and hands it
// back. A type without a code is left out and no unit is set for it.
void ApplyGraphUnits(IWeatherGraph& graph, const std::function<std::optional<std::int32_t>(std::int32_t)>& unitCode)
{
    std::shared_ptr<weather::IUnitConvertor> convertor;
    if (com::failed(graph.get_UnitConvertor(&convertor)) || !convertor) return;
    for (const auto& [type, attribute] : GraphUnitAttributes()) {
        const auto code = unitCode ? unitCode(type) : std::nullopt;
        if (!code) continue;
        (void)convertor->SetAttributeUnit(com::Variant::fromInt32(attribute), GraphUnitName(type, *code));
    }
    (void)graph.set_UnitConvertor(convertor);
}

void ApplyGraphSeriesVisibility(IWeatherGraph& graph, const std::vector<TWGraphParam>& rows)
{
    // Everything is hidden first and the ticked rows are shown again below, so series of unticked
    // or vanished rows do not stay visible.
    for (const auto& [c, a] : weather::WeatherGraphSeriesPairs()) (void)graph.set_TimeSeriesProperty(c, a, weather::kSeriesVisible, boolean(false));
    const bool periods = PeriodsChecked(rows);
    for (const TWGraphParam& r : rows) {
        if (!r.checked || IsSwitchRow(r)) continue;
        for (int i = 0; i < std::min(r.seriesCount, 3); ++i) {
            const TWGraphSeries& s = r.series[std::size_t(i)];
            // The third series of a wave row is its period, shown only while the periods switch is
            // ticked; height and direction are not affected.
            if (i == 2 && (s.classCode == 8 || s.classCode == 10) && !periods) continue;
            (void)graph.set_TimeSeriesProperty(s.classCode, s.attrCode, weather::kSeriesVisible, boolean(true));
        }
    }
    if (!rows.empty()) (void)graph.InvalidateGraph();
}

// The program cursor property is true only around SetCursorTime. A failed result does not skip the
// last call, so the property is still set back to false.
void SyncGraphCursorTime(IWeatherGraph& graph, double displayTime)
{
    (void)graph.set_GraphProperty(weather::kGraphProgramCursor, boolean(true));
    (void)graph.SetCursorTime(displayTime);
    (void)graph.set_GraphProperty(weather::kGraphProgramCursor, boolean(false));
}

// Each state covers a half-open range, so 2.7 still reads as "Alarm". The range from 1 to 2 gives
// an empty text, whereas 4 and above, or NaN, gives no text at all.
std::optional<std::string> AlarmStateText(double state)
{
    if (state < 1) return std::string("Unknown");
    if (state < 2) return std::string();
    if (state < 3) return std::string("Alarm");
    if (state < 4) return std::string("Cyclone!");
    return std::nullopt;
}

// Turns the direction by 180 degrees and states it as 0 to 180 on one side. 190 becomes 370, then
// 10, and reads "10" with S; 90 becomes 270, is mirrored to 90 and reads with P.
std::string RelativeDirectionText(double d)
{
    d += 180.0;
    d = std::fmod(d, 360.0);
    if (d < 0) d += 360.0;
    bool port = false;
    if (d > 180.0) {
        d = 360.0 - d;
        port = true;
    }
    // \xB0 is the degree sign as a single Latin-1 byte, not UTF-8.
    return FormatGraphNumber(port ? "%3.0f\xB0 P" : "%3.0f\xB0 S", d);
}

std::string FormatGraphNumber(const std::string& format, double value)
{
    // The format comes from the graph: exactly one floating conversion with flags, width and precision.
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // "%%" prints a percent sign and takes no argument, so both characters are skipped without
        // counting.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos) ++j;
        std::size_t digits = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j, ++digits;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j, ++digits;
        }
        // Refuses anything but a plain floating conversion: "*", length letters, "s" or "n" would
        // make snprintf read or write arguments that are not passed. Width and precision together
        // may have four digits, so "%10.2f" with three is accepted.
        if (j >= format.size() || digits > 4 || std::string_view("fFeEgG").find(format[j]) == std::string_view::npos) return {};
        ++conversions;
        i = j;
    }
    if (conversions != 1) return {};
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, format.c_str(), value);
    if (n < 0) return {};
    // snprintf returns the length the full text would have had. "%9999f" gives 9999 although the
    // buffer holds 127 characters, so the length is capped before the copy.
    return std::string(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
}

// Fills one cell per grid row from the values under the graph's cursor. A cell stays unset when
// the row has no value or the graph gives none, which differs from a cell set to an empty text.
GraphValueCells ValuesUnderGraphCursor(const IWeatherGraph& graph, const std::vector<TWGraphParam>& rows, int gridRows, bool relativeDirections,
                                       double argument)
{
    GraphValueCells cells(static_cast<std::size_t>(std::max(gridRows, 0)));
    if (argument > weather::kWeatherNoValueBound) {
        for (auto& c : cells) c = std::string();
        return cells;
    }
    // The grid may have one row more than the list: 6 grid rows need at least 5 entries. With
    // fewer, the two do not belong together and no cell is set.
    if (rows.empty() || static_cast<int>(rows.size()) < gridRows - 1) return cells;
    // The name is not compared here. If the relative direction switch is last, BuildGraphParams
    // found no wave parameter, and the flag is used for wave rows only.
    const bool periods = !rows.empty() && rows.back().seriesCount == 0 && rows.back().checked;
    for (int r = 0; r < gridRows; ++r) {
        if (!valueRow(rows, r)) continue;
        const TWGraphParam& row = rows[std::size_t(r)];
        double v = 0;
        if (com::failed(graph.get_ValueUnderCursor(row.series[0].classCode, row.series[0].attrCode, &v))) continue;
        // Alarm states are words, so they skip the number format and the unit.
        if (row.series[0].classCode == weather::kAlarmSeriesClass) {
            cells[std::size_t(r)] = AlarmStateText(v);
            continue;
        }
        const auto fmt = seriesFormat(graph, row.series[0]);
        if (!fmt || fmt->empty()) continue;
        const bool wave = isWaveRow(row);
        std::string text = FormatGraphNumber(wave ? "%.1f" : *fmt, v) + " " + row.unitText;
        double last = v;
        if (periods && wave) {
            double p = 0;
            const bool got = com::succeeded(graph.get_ValueUnderCursor(row.series[2].classCode, row.series[2].attrCode, &p));
            const auto f = got ? seriesFormat(graph, row.series[0]) : std::nullopt;
            // Without a period the cell still shows the height alone.
            if (!got || !f || f->empty()) {
                cells[std::size_t(r)] = text;
                continue;
            }
            text += "  " + FormatGraphNumber(*f + " s", p);
            last = p;
        }
        if (relativeDirections && row.seriesCount >= 2 && weather::IsDirectionAttribute(row.series[1].attrCode)) {
            double d = 0;
            if (com::failed(graph.get_ValueUnderCursor(row.series[1].classCode, row.series[1].attrCode, &d))) {
                cells[std::size_t(r)] = text;
                continue;
            }
            if (d > -1e10 && d < 1e10) text += "  " + RelativeDirectionText(d);
            last = d;
        }
        // Tests the number read last, which is the main value unless a period or a direction was
        // read after it. Beyond 1e10 either way the whole cell becomes empty.
        if (last >= 1e10 || last <= -1e10) text.clear();
        cells[std::size_t(r)] = text;
    }
    return cells;
}

// Works like ValuesUnderGraphCursor, but takes the numbers stored in the rows and asks the graph
// only for formats. It adds no relative directions.
GraphValueCells ValuesAtChartPosition(const IWeatherGraph& graph, const std::vector<TWGraphParam>& rows, int gridRows)
{
    GraphValueCells cells(static_cast<std::size_t>(std::max(gridRows, 0)));
    if (rows.empty() || static_cast<int>(rows.size()) < gridRows - 1) return cells;
    const bool periods = rows.back().seriesCount == 0 && rows.back().checked;
    for (int r = 0; r < gridRows; ++r) {
        if (!valueRow(rows, r)) continue;
        const TWGraphParam& row = rows[std::size_t(r)];
        const double v = row.values[0];
        if (v > weather::kWeatherNoValueBound) {
            cells[std::size_t(r)] = std::string();
            continue;
        }
        if (row.series[0].classCode == weather::kAlarmSeriesClass) {
            cells[std::size_t(r)] = AlarmStateText(v);
            continue;
        }
        auto fmt = seriesFormat(graph, row.series[0]);
        if (!fmt) continue;
        const bool wave = isWaveRow(row);
        // Wave heights use one decimal whatever the graph's format is. The replacement comes
        // before the test for an empty format, so a wave row passes it even when the graph's own
        // text is empty.
        if (wave) fmt = "%.1f";
        if (fmt->empty()) continue;
        std::string text = FormatGraphNumber(*fmt, v) + " " + row.unitText;
        // A period above the no-value bound is left out and the height stays.
        if (periods && wave && row.values[2] <= weather::kWeatherNoValueBound) {
            const auto f = seriesFormat(graph, row.series[0]);
            if (f && !f->empty()) text += "  " + FormatGraphNumber(*f + " s", row.values[2]);
        }
        cells[std::size_t(r)] = text;
    }
    return cells;
}

std::string GraphImageName(int year, int month, int day, int hour, int minute)
{
    char buf[64];
    // Each part is cut to two digits and padded with zeros, so names from the same century sort by
    // time. Two images of the same minute get the same name.
    std::snprintf(buf, sizeof buf, "Weather Graph %02d%02d%02d-%02d%02d.jpg", (year - 2000) % 100, month % 100, day % 100, hour % 100, minute % 100);
    return buf;
}

}  // namespace orveld
