// The light search of a chart view: the working record of one light found (TMapLightSector), the compact
// entry the main window flashes and draws (TChartLightEntry), and the two query filters of the view (the
// lights filter of the light search and the depth-object filter of the depth-object queries).
//
// Thread safety: the records are plain values; the filters are called by the engine on the thread that runs
// the query.
//
// Example:
//   std::array<TChartLightEntry, 750> entries;  std::array<GeoPoint, 750> positions;
//   std::int32_t n = 0, names = 0;  std::vector<std::string> list;
//   if (view.GetLights(entries.data(), &n, &list, positions.data(), &names, 2.0f)) flash(entries, n);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/chartengine/GeoQuery.h"

namespace orveld {

inline constexpr std::int32_t kMaxLightEntries = 750;
inline constexpr double kLightUnknown = 9999.0;
inline constexpr std::int32_t kLightUnknownInt = 9999;

struct TMapLightSector {
    double sector1 = kLightUnknown;
    double sector2 = kLightUnknown;
    double period = kLightUnknown;
    std::int32_t colour = kLightUnknownInt;
    std::int32_t character = kLightUnknownInt;   // 301 for a floodlight
    std::int32_t group = kLightUnknownInt;
    std::int32_t screenX = kLightUnknownInt;
    std::int32_t screenY = kLightUnknownInt;
    std::int32_t x = 0;
    std::int32_t y = 0;
    double range = kLightUnknown;
    double height = kLightUnknown;
    std::uint8_t inArea = 0;
};

struct TChartLightEntry {
    std::uint8_t mark1 = 0;
    std::uint8_t mark2 = 0;
    std::uint8_t rhythmClass = 0;
    std::uint8_t colourClass = 0;
    std::uint8_t flashPattern = 0;
    std::uint8_t rangeTenths = 0;
    std::uint8_t periodSeconds = 0;
    std::uint8_t characterCode = 0;
    std::uint8_t groupCode = 0;
    std::int16_t heightTenths = 0;
    std::int32_t sectorLimit1 = 0;
    std::int32_t sectorLimit2 = 0;
    std::int32_t screenX = 0;
    std::int32_t screenY = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The signal group number of a SIGGRP text: the characters between the first and the last as a decimal
// number when the text has at least three; when that is 0, "A" 165, "U" 185, anything else 195; unknown
// (9999) for shorter texts.
[[nodiscard]] std::int32_t LightGroupNumber(const std::string& sigGroup);
// The entry of a kept light (rhythm class, flash pattern, colour class and the fields of the record).
[[nodiscard]] TChartLightEntry MakeLightEntry(const TMapLightSector& light);

// The entries of the kept lights (at most 750): floodlights are left out, and once 750 or more lights were
// kept only those in the area count. Exactly 750 entries are given as none (the count is 0).
void BuildLightEntries(const std::vector<TMapLightSector>& kept, TChartLightEntry* entries, std::int32_t* count);

// Keeps objects of class 75 (LIGHTS); drops every other class.
class MapViewLightsFilter : public chartengine::IGeoDatabaseQueryFilter {
public:
    com::HRESULT Filter(void* context, const chartengine::GeoObject& object, chartengine::FilterDecision& decision) override;
};

// Keeps soundings, depth contours, coastlines and underwater rocks, and obstructions and wrecks that are not
// areas; drops everything else.
class MapView3DFilter : public chartengine::IGeoDatabaseQueryFilter {
public:
    com::HRESULT Filter(void* context, const chartengine::GeoObject& object, chartengine::FilterDecision& decision) override;
};

}  // namespace orveld
