// The records the weather overlay exchanges with the weather window, the graph and weather routing:
//   TWParam         one loaded parameter's presentation choices (GetParams, GetParamInfo, SetParamInfo, SetParams)
//   TWAttribute     one readable attribute of a parameter (read-outs, route analysis, alarm parameters)
//   TWValue         one entry of the cursor read-out
//   TimeSeriesPoint one sample of a time series (route weather, graph)
//   TWGraphParam    one row of the weather graph's parameter grid (values at a point)
// Texts are Windows-1252 bytes (the degree sign is 0xB0).
//
// Thread safety: plain values.
//
// Example:
//   orveld::TWParam p;  p.type = 4;
//   if (manager.GetParamInfo(&p) == orveld::com::S_OK && p.canShowNumbers) ...
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/weather/WeatherTypes.h"

namespace orveld {

using weather::kWeatherNoValue;

struct TWParam {
    std::int32_t type = 0;
    std::string name;
    std::int32_t unitCode = 0;
    bool shown = false;
    bool areaFill = false;
    bool lines = false;
    bool symbols = false;
    bool numbers = false;
    bool present = false;
    bool canFill = false;
    bool canDrawLines = false;
    bool canShowSymbols = false;
    bool canShowNumbers = false;
    friend bool operator==(const TWParam&, const TWParam&) = default;
};

struct TWAttribute {
    std::int32_t type = 0;
    std::int32_t attribute = 0;
    std::string name;
    friend bool operator==(const TWAttribute&, const TWAttribute&) = default;
};

struct TWValue {
    std::int32_t type = 0;
    std::string name;
    std::string shortName;
    std::string valueText;
    std::string displayText;
    double value = 0;
    double direction = 0;
    double period = 0;
    std::int32_t unitCode = 0;
    bool shown = false;
    friend bool operator==(const TWValue&, const TWValue&) = default;
};

using TimeSeriesPoint = weather::TimeSeriesPoint;

struct TWGraphSeries {
    std::int32_t classCode = 0;
    std::int32_t attrCode = 0;
    std::string text;
    friend bool operator==(const TWGraphSeries&, const TWGraphSeries&) = default;
};

struct TWGraphParam {
    std::array<TWGraphSeries, 3> series{};
    std::string name;
    std::string unitText;
    std::int32_t seriesCount = 0;   // 0 for the switch rows "(Rel.Dir)" and "(Periods)"
    bool checked = false;
    std::array<double, 3> values{};
};

}  // namespace orveld
