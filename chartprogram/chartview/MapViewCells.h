// Records of the chart-cell questions of a view: TMapViewScaleLevel (one cell covering a position, as the
// cell queries return it) and TMapLegendData (one drawn cell's legend), with the reads of a data set's
// information block and the ring test of the coverage checks.
//
// The data-set information block is read at fixed offsets: 16 compilation scale, 20 scale band 0..7 (Global to
// Plan), 44 official marker (0 = official ENC data), 52 edition marker (0xFFFF and 0xFFFFFFFF: not set),
// 56 kind (0 and 189 are chart cells), 60 the name, 572 the intended usage.
//
// Thread safety: plain values and pure functions.
//
// Example:
//   std::int32_t scale = 0, band = 0, official = 1;
//   if (GetDataSetInfo(db, cellId, &scale, &band, &official) == 0 && official == 0) use(scale);
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QtCore/QPoint>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

namespace orveld {

struct TMapViewScaleLevel {
    std::int32_t band = 0;
    std::uint32_t compilationScale = 0;
    std::uint8_t official = 0;
    std::uint8_t nonEncDatabase = 0;     // from "World" or "Professional+"
    std::uint8_t jeppesenDatabase = 0;   // from "JeppesenPRIMAR"
    std::uint8_t suppressed = 0;         // working mark; 0 in results
    friend bool operator==(const TMapViewScaleLevel&, const TMapViewScaleLevel&) = default;
};

// Suppresses, within each band, the entries another entry makes redundant (an official one suppresses the
// non-official ones; the most detailed of the official ones, or of the non-official ones while no official
// one is there, stays), sorts the rest by band, then scale, then (at equal scale) non-official and
// non-"JeppesenPRIMAR" first, and appends them to out. The cell query's last two steps.
void SuppressAndSortScaleLevels(std::vector<TMapViewScaleLevel> entries, std::vector<TMapViewScaleLevel>& out);

// Legend record of one drawn cell.
struct TMapLegendData {
    std::string database;
    std::string dataSet;
    std::string producer;
    std::string quality;
    std::int32_t official = 0;
    std::int32_t compilationScale = 0;
    std::string depthUnits;
    std::string heightUnits;
    std::string soundingDatum;
    double magneticVariation = 0;   // above 9000: not specified
    std::string projection;
    std::string verticalDatum;
    std::string horizontalDatum;
    double editionDate = 0;         // OLE date
    std::int32_t editionNumber = 0;
    double updateDate = 0;          // OLE date
    std::int32_t updateNumber = 0;
    double safetyDepth = -1.0;
    double safetyContour = -1.0;
    std::int32_t band = 0;
    std::int32_t infoValue572 = 0;
    std::int32_t isTopCell = 0;
    std::int32_t editionMarker = 0;
    std::array<std::int32_t, 2> reserved{-1, -1};
    std::array<std::uint8_t, 16> coverageObjectId{};
    // The chart in use at the position (the top drawn cell) and its producing agency's code, which the
    // chart-usage log records each minute.
    std::int32_t inUse = 0;
    std::int32_t agencyCode = 0;
};

// The zone-of-confidence text of a CATZOC value (1..6) for a position at the view centre, elsewhere (own
// ship), or for an M_QUAL area only in view; "" for other values.
enum class ZocPlace { ViewCentre, Elsewhere, InView };
[[nodiscard]] std::string ZoneOfConfidenceText(std::int32_t catzoc, ZocPlace place);

// The information block of a data set: 0 with the requested values, E_INVALIDARG when the block cannot be
// read. Each output may be null.
com::HRESULT GetDataSetInfo(const chartengine::ChartDatabasePtr& database, const com::Guid& dataSet, std::int32_t* compilationScale,
                            std::int32_t* band, std::int32_t* officialMarker);

// True when the cell belongs to the data-limit outline: its record reads, it is official (0 at 44) and its
// edition marker (52) is set.
[[nodiscard]] bool IsOutlinedCell(const chartengine::ChartDatabasePtr& database, const com::Guid& cell);

// Nonzero when the point lies inside the ring or on it (winding number by quadrant transitions; the ring is
// closed back to its first vertex; an empty ring is outside).
[[nodiscard]] int PointInRing(QPoint point, const std::vector<QPoint>& ring);

}  // namespace orveld
