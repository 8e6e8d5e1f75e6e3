// WeatherFileList: the rules of the weather window's forecast list without widgets - each downloaded file's
// reference time and age state, the grid's row texts, and how a listed or an imported file is loaded.
//
// Thread safety: plain functions.
//
// Example:
//   const auto rows = WeatherFileRows(dl.WeatherFiles, now, [](double t) { return shortDate(t); });
//   if (ListedFileLoad(file, ChartEngineVersion, manager.LoadedWeatherFile()) == WeatherLoadKind::Thread) ...
#pragma once

#include "chartprogram/weatherdownload/WeatherFileInfo.h"

#include <functional>
#include <string>
#include <vector>

namespace orveld {

// The file's start date, or its send time when the start date is unset (-1.0).
[[nodiscard]] double FileReferenceTime(const WeatherFileInfo& file);
// 0 current, 1 past half its period, 2 past its whole period (days are added to the day-based times).
[[nodiscard]] int FileAgeState(const WeatherFileInfo& file, double now);

struct WeatherFileRow {
    int age = 0;
    std::string date;
    std::string days;
    std::string model;
    friend bool operator==(const WeatherFileRow&, const WeatherFileRow&) = default;
};
[[nodiscard]] std::vector<WeatherFileRow> WeatherFileRows(const std::vector<WeatherFileInfo>& files, double now,
                                                          const std::function<std::string(double)>& shortDate);

enum class WeatherLoadKind { None, Thread, Cyclone, AlreadyLoaded, BadExtension };
// "Load" of a listed file: by extension below engine version 500, else any file but the one displayed.
[[nodiscard]] WeatherLoadKind ListedFileLoad(const std::string& fileName, int engineVersion, const std::string& loadedWeatherFile);
// "Import" of a picked file: ".grb" on the thread, ".xml" as cyclones, anything else refused.
[[nodiscard]] WeatherLoadKind ImportedFileLoad(const std::string& fileName);

// "Current Details" has something to describe: data loaded from a file of the list.
[[nodiscard]] bool CurrentForecastListed(const std::vector<WeatherFileInfo>& files, bool dataLoaded, const std::string& loadedWeatherFile,
                                         const std::string& loadedCycloneFile);
// "<start>  to  <end>   (Resolution: <step> hour|hours)".
[[nodiscard]] std::string ForecastPeriodLine(const WeatherFileInfo& file, const std::function<std::string(double)>& shortDate);
// The answer of "Delete Old Files" for a count of deleted forecasts.
[[nodiscard]] std::string DeletedForecastsText(int count);

inline constexpr const char* kAlreadyLoadedText = "This weather data is already loaded.";
inline constexpr const char* kBadExtensionText = "The specified file did not have a .grb or .xml extention.";
inline constexpr const char* kLoadingText = "\n\n\nLoading weather data file...";

}  // namespace orveld
