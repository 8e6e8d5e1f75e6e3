// WeatherLegends: the legend pictures of the weather window's legend page, drawn from the weather
// renderer's own colour ramps and unit conversions, so that legend and chart agree. One PNG per file name
// the legend page asks for (pressure.png, temp.png, wind_kn.png ... cyclones.png); the wind comes in its
// four units.
//
// Thread safety: any thread with a Qt GUI application (it paints QImages).
//
// Example:
//   int n = WriteWeatherLegends(os::programFolder() / "Weatherlegend");   // scripts/run, tests
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orveld {

// The legend files with the parameter type and view unit (renderer's unit index) each one shows.
struct WeatherLegendFile {
    std::string name;
    int type = 0;
    int viewUnit = 0;
};
[[nodiscard]] const std::vector<WeatherLegendFile>& WeatherLegendFiles();
// Writes every legend file into the folder (created); the number written.
int WriteWeatherLegends(const std::filesystem::path& folder);

}  // namespace orveld
