// WeatherFileInfo: the description of one downloaded weather data set (a GRIB file in the weather folder,
// or from ChartEngineVersion 500 the request's folder "WeatherGeoDBs/<Id>"), kept as a `Weather_File_Info`
// document in "winfo/<name>.winfo" of the weather folder.
//
// Thread safety: main thread only; a plain value.
//
// Example:
//   WeatherFileInfo info;
//   if (info.LoadFromFile(weather / "winfo" / "x.winfo")) list.push_back(info);
#pragma once

#include "chartprogram/weatherdownload/WeatherSubscription.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orveld {

struct WeatherFileInfo {
    std::string FileName;
    double SendTime = -1.0;
    double StartDate = -1.0;
    std::string Name;
    std::string Description;
    std::int32_t Period = -1;
    std::int32_t TimeStep = -1;
    double North = 0, South = 0, West = 0, East = 0;
    bool Loaded = false;
    std::vector<WeatherSub_Object> Objects;

    void Clear() { *this = WeatherFileInfo{}; }

    // The document text, one tag a line behind a UTF-16 declaration.
    bool ToXml(std::string& out) const;
    bool SaveToFile(const std::filesystem::path& path) const;
    // Fills the record from a document (objects appended); Loaded true on success.
    bool FromXml(const std::string& text);
    bool LoadFromFile(const std::filesystem::path& path);
};

// WeatherFiles order: the later SendTime first.
void SortWeatherFiles(std::vector<WeatherFileInfo>& files);

}  // namespace orveld
