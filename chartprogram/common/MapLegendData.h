// One data set of the chart legend at a position (`MapView::GetLegendData` of the chart views): the
// record the legend window lists and the chart-usage log copies once a minute. Texts are 8-bit; dates
// are days since 30 December 1899.
//
// Thread safety: plain value.
//
// Example:
//   for (const orveld::TMapLegendData& d : entries)
//       if (d.inUse) { /* the chart in use */ }
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orveld {

struct TMapLegendData {
    std::string database;
    std::string dataSet;            // the data set (cell) name
    std::string producer;
    std::string quality;
    std::int32_t official = 0;      // non-zero "Official", zero "Non - Official"
    std::int32_t compilationScale = 0;
    std::string depthUnits;
    std::string heightUnits;
    std::string soundingDatum;
    double magneticVariation = 9001.0;
    std::string projection;
    std::string verticalDatum;
    std::string horizontalDatum;
    double editionDate = 0;
    std::int32_t editionNumber = 0;
    double updateDate = 0;
    std::int32_t updateNumber = 0;
    double safetyDepth = -1.0;
    double safetyContour = -1.0;
    std::int32_t band = 0;
    std::int32_t infoValue572 = 0;
    std::int32_t isTopCell = 0;
    std::int32_t editionMarker = 0;
    std::array<std::int32_t, 2> reserved{-1, -1};
    std::array<std::uint8_t, 16> coverageObjectId{};
    // The data set the display uses at the position, and its producing agency's code.
    std::int32_t inUse = 0;
    std::int32_t agencyCode = 0;
};

}  // namespace orveld
