/*
 * Holds the weather window's layout arithmetic, message texts, legend choices and unit tables as
 * functions without widgets. WeatherPageSize gives a page's size, whose width and height then
 * place the window through WeatherWindowLeft and WeatherWindowTop. Parameter types and unit codes
 * are plain numbers shared by the legend functions and the unit rows, so a changed code must be
 * changed in both.
 */
#include "chartprogram/weather/WeatherDlgModel.h"

#include <algorithm>

namespace orveld {

WeatherSize WeatherPageSize(WeatherPage page, const WeatherWindowLayout& layout)
{
    switch (page) {
    case WeatherPage::None: return {kWeatherCompactWidth, kWeatherWindowHeight};
    case WeatherPage::Legend: return {954, kWeatherWindowHeight};
    case WeatherPage::Units: return {847, kWeatherWindowHeight};
    case WeatherPage::Alarms:
        // The window ends at the data panel or screen edge but is never wider than 1127: a panel
        // at 900 gives 900, one at 1400 gives 1127.
        return {std::min(layout.mainPanelVisible ? layout.mainPanelLeft : layout.screenWidth, 1127), kWeatherWindowHeight};
    case WeatherPage::Graph: {
        // Up to the data panel (or the screen's edge), less the side tool bar when it stays.
        const int width = (layout.mainPanelVisible ? layout.mainPanelLeft : layout.screenWidth) - (layout.sideBarUsed ? layout.sideBarWidth : 0);
        // The compact width is the lower limit, even where the space left is smaller.
        return {std::max(width, kWeatherCompactWidth), kWeatherTallHeight};
    }
    case WeatherPage::Data: return {1080, kWeatherTallHeight};
    }
    return {kWeatherCompactWidth, kWeatherWindowHeight};
}

int WeatherWindowLeft(const WeatherWindowLayout& layout, int width)
{
    if (!layout.sideBarUsed) return 0;
    int left = layout.sideBarWidth;
    // Moves the window left until it ends at the data panel, even over the side bar: bar 60, width
    // 954 and panel at 980 give 26. The last line stops it at the screen's left edge.
    if (layout.mainPanelVisible && left + width > layout.mainPanelLeft) left = layout.mainPanelLeft - width;
    return std::max(left, 0);
}

int WeatherWindowTop(const WeatherWindowLayout& layout, int height)
{
    // The window stands on the dock's bottom edge, or on the screen's when dockBottom is not
    // positive.
    return (layout.dockBottom > 0 ? layout.dockBottom : layout.screenHeight) - height;
}

std::string DownloadErrorMessage(const std::string& error) { return "Weather Download component error:" + error + "\n"; }

std::string NoDataMessage(const std::string& weatherError, const std::string& cycloneError, bool noCyclones)
{
    // noCyclones alone is no reason for a message; without an error the result is empty.
    if (weatherError.empty() && cycloneError.empty()) return {};
    std::string text = "No weather data has been loaded.\n\n";
    if (!weatherError.empty()) text += "Weather Data error: " + weatherError + "\n";
    // A cyclone error takes the place of the "no cyclones" line here, while DataLoadedMessage can
    // show both.
    if (!cycloneError.empty()) text += "Cyclone Data error: " + cycloneError + "\n";
    else if (noCyclones) text += "No cyclones in effect at last download.\n";
    return text;
}

std::string DataLoadedMessage(bool noCyclones, bool parametersMissing, const std::string& weatherError, const std::string& cycloneError)
{
    std::string text;
    if (noCyclones) text += "No cyclones in effect at last download.\n";
    if (parametersMissing) text += "Current weather data lacks parameters set in active alarm conditions. Review alarm settings.\n";
    if (!weatherError.empty()) text += "Weather Data Error: " + weatherError + "\n";
    if (!cycloneError.empty()) text += "Cyclone Data Error: " + cycloneError + "\n";
    return text;
}

std::vector<LegendEntry> LegendEntries(bool dataLoaded, const std::vector<TWParam>& params)
{
    // The fixed list stands in only when there is no data or no parameters. If the loop below
    // filters everything out, the legend stays empty.
    if (dataLoaded && !params.empty()) {
        std::vector<LegendEntry> out;
        for (const TWParam& p : params) {
            if (!p.present) continue;
            // These types get no legend entry of their own, though 2, 9, 11 and 16 still appear in
            // the unit rows.
            if (p.type == 2 || p.type == 9 || p.type == 11 || p.type == 15 || p.type == 16) continue;
            out.push_back({p.name, p.type});
        }
        return out;
    }
    return {{"Pressure", 1},     {"Temperature", 3},  {"Wind", 4},      {"Current", 5},     {"Rain/Snow", 6},    {"Ice Consentr.", 7},
            {"Swell Waves", 8}, {"Total Waves", 10}, {"Cloud Cover", 12}, {"Sea Temp.", 13}, {"Water Level", 14}, {"Cyclones", 17}};
}

std::string LegendFileName(std::int32_t type, std::int32_t unitCode, bool windArrowsInKnots)
{
    switch (type) {
    case 1:
    case 2: return "pressure.png";
    case 3: return "temp.png";
    case 4:
        // This setting wins over the unit code, so the knots picture is used even with Beaufort
        // selected.
        if (windArrowsInKnots) return "wind_kn.png";
        switch (unitCode) {
        // Code 0 is treated like knots; an unknown code gives an empty name.
        case 0:
        case 32: return "wind_kn.png";
        case 64: return "wind_mph.png";
        case 128: return "wind_ms.png";
        case 256: return "wind_bft.png";
        default: return {};
        }
    case 5: return "current.png";
    case 6: return "rain.png";
    case 7: return "ice.png";
    case 8: return "swell.png";
    case 10: return "waves.png";
    case 12: return "clouds.png";
    case 13: return "seatemp.png";
    case 14: return "waterlevel.png";
    case 16:
    case 17: return "cyclones.png";
    default: return {};
    }
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Each unit has one code across the rows, such as 32 for knots, and a row's default must be
// among its own items.
const std::vector<WeatherUnitRow>& WeatherUnitRows()
{
    static const std::vector<WeatherUnitRow> rows = {
        {"WUcmbTemp", "Temperature", {{"Celsius", 4}, {"Fahrenheit", 8}, {"Kelvin", 16}}, {3, 11, 13}, {3, 13}, 4, 3},
        {"WUcmbSpeedCurrent", "Current Speed", {{"Knots", 32}, {"M/s", 128}, {"Cm/s", 512}}, {5}, {5}, 32, 5},
        {"WUcmbSpeedWind", "Wind Speed", {{"Knots", 32}, {"Mph", 64}, {"M/s", 128}, {"Beaufort", 256}}, {4}, {4}, 128, 4},
        {"WUcmbCyclone", "Cyclone Wind", {{"Knots", 32}, {"Mph", 64}, {"M/s", 128}}, {17, 16}, {}, 128, 17},
        {"WUcmbPressure", "Pressure", {{"hPa", 1}, {"mmHg", 2}}, {1, 2}, {1}, 1, 1},
        {"WUcmbHeights", "Heights", {{"Meters", 1024}, {"Feet", 2048}}, {10, 8, 9}, {10, 8}, 1024, 10},
        {"WUcmbRain", "Rain/Snow", {{"Millimeters", 4096}, {"Inches", 8192}}, {6}, {6}, 4096, 6},
    };
    return rows;
}

std::int32_t UnitCodeOfItem(const WeatherUnitRow& row, int item)
{
    // No selection (-1) or an index past the end gives the row's default. In the wind row item 1
    // gives 64, and item 9 gives 128.
    if (item < 0 || static_cast<std::size_t>(item) >= row.items.size()) return row.defaultCode;
    return row.items[static_cast<std::size_t>(item)].second;
}

int ItemOfUnitCode(const WeatherUnitRow& row, std::int32_t code)
{
    for (std::size_t i = 0; i < row.items.size(); ++i)
        if (row.items[i].second == code) return static_cast<int>(i);
    // Passing this -1 on to UnitCodeOfItem yields the default code, so an unknown stored code
    // falls back to it.
    return -1;
}

}  // namespace orveld
