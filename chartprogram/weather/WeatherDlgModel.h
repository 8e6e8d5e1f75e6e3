// WeatherDlgModel: the weather window's frame without widgets: its page sizes and placement on the bottom
// edge, the status messages composed at each refresh, the legend page's entries and picture files, and the
// units page's rows (which unit codes go to which parameter types, and which shown types ask for a redraw).
//
// Thread safety: plain values and constant tables.
//
// Example:
//   QSize size = WeatherPageSize(WeatherPage::Units, layout);              // 847 x 255
//   std::string text = NoDataMessage(manager.GetWeatherLoadError(), "", false);
#pragma once

#include "chartprogram/weather/WeatherRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orveld {

inline constexpr int kWeatherCompactWidth = 481;
inline constexpr int kWeatherWindowHeight = 255;
inline constexpr int kWeatherTallHeight = 308;
inline constexpr std::string_view kWeatherNotInitialised = "ERROR\n\nWeather components are not initalized";

enum class WeatherPage { None, Legend, Units, Alarms, Graph, Data };

// What the window needs of the main window's panel layout.
struct WeatherWindowLayout {
    int screenWidth = 1920;
    int screenHeight = 1080;
    bool sideBarUsed = false;        // the side tool bar is in use and does not hide itself
    int sideBarWidth = 0;
    bool mainPanelVisible = false;
    int mainPanelLeft = 0;
    // Where windows docked at the bottom end: the top of the main window's status line, which belongs to
    // the chart (0: the screen's bottom). A window placed lower is moved up by the main window's layout,
    // and would jump after each page change.
    int dockBottom = 0;
};

struct WeatherSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WeatherSize&, const WeatherSize&) = default;
};
[[nodiscard]] WeatherSize WeatherPageSize(WeatherPage page, const WeatherWindowLayout& layout);
// The left edge RefreshWindow gives the window: 0 without the side tool bar, else its width, moved left
// so that the window ends at the main panel's left edge, never left of 0.
[[nodiscard]] int WeatherWindowLeft(const WeatherWindowLayout& layout, int width);
[[nodiscard]] int WeatherWindowTop(const WeatherWindowLayout& layout, int height);

// Messages of a refresh.
[[nodiscard]] std::string DownloadErrorMessage(const std::string& error);
// Empty when both load errors are empty.
[[nodiscard]] std::string NoDataMessage(const std::string& weatherError, const std::string& cycloneError, bool noCyclones);
// Empty when nothing applies.
[[nodiscard]] std::string DataLoadedMessage(bool noCyclones, bool parametersMissing, const std::string& weatherError,
                                            const std::string& cycloneError);

// Legend.
struct LegendEntry {
    std::string name;
    std::int32_t type = 0;
    friend bool operator==(const LegendEntry&, const LegendEntry&) = default;
};
// The entries of the legend list: the present loaded parameters (not 2, 9, 11, 15, 16) when data is loaded
// and the list is not empty, else the twelve fixed entries.
[[nodiscard]] std::vector<LegendEntry> LegendEntries(bool dataLoaded, const std::vector<TWParam>& params);
// The picture's file name in "Weatherlegend"; empty when the type (or the wind unit) has none.
[[nodiscard]] std::string LegendFileName(std::int32_t type, std::int32_t unitCode, bool windArrowsInKnots);

// Units page.
struct WeatherUnitRow {
    std::string_view control;
    std::string_view label;
    std::vector<std::pair<std::string_view, std::int32_t>> items;
    std::vector<std::int32_t> types;         // receive the code, in this order
    std::vector<std::int32_t> redrawTypes;   // a redraw when one is shown (none: never)
    std::int32_t defaultCode = 0;            // no item selected
    std::int32_t keyType = 0;                // whose unit the list shows on opening
};
[[nodiscard]] const std::vector<WeatherUnitRow>& WeatherUnitRows();
// The code of a row's item (the default for -1 or outside the list); the item of a code (-1 when not offered).
[[nodiscard]] std::int32_t UnitCodeOfItem(const WeatherUnitRow& row, int item);
[[nodiscard]] int ItemOfUnitCode(const WeatherUnitRow& row, std::int32_t code);

}  // namespace orveld
