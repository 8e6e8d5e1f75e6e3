// WeatherGraphPage: the rules of the weather window's graph page without widgets - the parameter rows
// (TWGraphParam) from the loaded parameters, the days and their time-label steps, the graph's one-time
// set-up, its units and series visibility, the time cursor, and the value texts of the parameter grid
// (under the graph's cursor or at a chart position). Every call into the graph goes through IWeatherGraph,
// so the weather-routing window drives its own graph with the same functions.
//
// Thread safety: GUI thread (the graph's).
//
// Example:
//   SetupWeatherGraph(graph, 0xF0F0F0);
//   rows = BuildGraphParams(loadedParams, rows, [&](int t) { return unitTextOf(t); });
//   ApplyGraphSeriesVisibility(graph, rows);
#pragma once

#include "chartprogram/weather/WeatherRecords.h"
#include "platform/weather/WeatherGraphInterfaces.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orveld {

inline constexpr const char* kGraphRelDirRow = "(Rel.Dir)";
inline constexpr const char* kGraphPeriodsRow = "(Periods)";
inline constexpr const char* kGraphAlarmRow = "Alarm Zone";
// The graph types of cmbGraphType.
enum class GraphType { MapCenter = 0, VesselPos = 1, CursorPos = 2, Route1 = 3, Route2 = 4 };
[[nodiscard]] const std::vector<std::string>& GraphTypeNames();
// What the chart's weather read-out at the pointer shows (cmbCursorInfo, cursorReadoutMode): nothing, a
// cyclone's description only, the parameters shown on the chart, every parameter, every parameter in detail.
enum class CursorReadoutMode { None = 0, Cyclone = 1, Visible = 2, All = 3, Detailed = 4 };
[[nodiscard]] const std::vector<std::string>& CursorReadoutModeNames();
// The point used before the chart's centre is known: 59.02663333 N, 10.52441667 E.
inline constexpr double kGraphDefaultLatitude = 59.02663333;
inline constexpr double kGraphDefaultLongitude = 10.52441667;

// The rows for the loaded parameters; checked rows of `previous` keep their state. unitText(type) gives
// the short unit name of a type's current unit. With no loaded parameters the rows stay as they were.
[[nodiscard]] std::vector<TWGraphParam> BuildGraphParams(const std::vector<TWParam>& loaded, const std::vector<TWGraphParam>& previous,
                                                         const std::function<std::string(std::int32_t)>& unitText);
[[nodiscard]] bool IsSwitchRow(const TWGraphParam& row);
// The last row is "(Periods)" and checked.
[[nodiscard]] bool PeriodsChecked(const std::vector<TWGraphParam>& rows);

// Days clamped to 1..10 (0 counts as 1) and the time-label step of the graph for them.
struct GraphDays {
    int days = 1;
    int step = 1;
};
[[nodiscard]] GraphDays GraphDaysStep(int days, bool fullGraph);

// The unit name the graph takes for a type's unit code; the (type, attribute) pairs given units.
[[nodiscard]] std::string GraphUnitName(std::int32_t type, std::int32_t unitCode);
[[nodiscard]] const std::vector<std::pair<std::int32_t, std::int32_t>>& GraphUnitAttributes();

// The one-time set-up: font, the 17 series enabled, the graph and series properties. buttonFace is the
// button-face colour 0x00BBGGRR (red lowest).
void SetupWeatherGraph(weather::IWeatherGraph& graph, std::uint32_t buttonFace);
void SetGraphDays(weather::IWeatherGraph& graph, int days, bool fullGraph);
// unitCode(type) gives the manager's unit code of a type (nullopt: not known, the line is left out).
void ApplyGraphUnits(weather::IWeatherGraph& graph, const std::function<std::optional<std::int32_t>(std::int32_t)>& unitCode);
void ApplyGraphSeriesVisibility(weather::IWeatherGraph& graph, const std::vector<TWGraphParam>& rows);
void SyncGraphCursorTime(weather::IWeatherGraph& graph, double displayTime);

// --- value texts of the parameter grid ---
// The alarm state's text; nullopt for 4 and above (the cell keeps its text).
[[nodiscard]] std::optional<std::string> AlarmStateText(double state);
// " 20° P" / " 90° S": a direction relative to the route, port or starboard.
[[nodiscard]] std::string RelativeDirectionText(double direction);
// A number by a printf format taking one double ("%.1f", "%3.0f"); empty when the format is not one.
[[nodiscard]] std::string FormatGraphNumber(const std::string& format, double value);

// The value cells of the rows: nullopt keeps a cell's text. gridRows is the grid's row count.
using GraphValueCells = std::vector<std::optional<std::string>>;
// Under the graph's time cursor (the mouse action's argument).
[[nodiscard]] GraphValueCells ValuesUnderGraphCursor(const weather::IWeatherGraph& graph, const std::vector<TWGraphParam>& rows, int gridRows,
                                                     bool relativeDirections, double argument);
// At a chart position: rows with their values filled by the weather manager.
[[nodiscard]] GraphValueCells ValuesAtChartPosition(const weather::IWeatherGraph& graph, const std::vector<TWGraphParam>& rows, int gridRows);

// The name a saved graph image is proposed under ("Weather Graph 090305-1407.jpg").
[[nodiscard]] std::string GraphImageName(int year, int month, int day, int hour, int minute);

}  // namespace orveld
