// GeoInfo: what one chart picture holds, recorded by the Player while it plays: the databases and the cells
// drawn from each, every cell's coverage in picture pixels and the safety contour chosen in it. The views
// ask it for the drawn cells (data limit, scale boundaries, legend), the cell under a window point and a
// cell's coverage.
//
// Thread safety: filled on the drawing thread during Play; read afterwards under the view's picture lock.
//
// Example:
//   com::ComPtr<GeoInfo> info = com::makeComObject<GeoInfo>();
//   ctx.info = info;  player->Play(ctx, props);
//   for (auto& db : info->GetDatabases()) for (auto& cell : info->GetCells(db)) use(cell);
#pragma once

#include <cfloat>
#include <cstdint>
#include <optional>
#include <vector>

#include <QPolygonF>
#include <QRegion>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/SafeArray.h"

namespace orveld::chartengine {

// No safety contour chosen in a cell.
inline constexpr double kNoSafetyContour = DBL_MAX;

class GeoInfo : public com::RefCounted {
public:
    struct DrawnCell {
        ChartDatabasePtr database;
        CellRecord cell;
        std::vector<QPolygonF> coveragePixels;   // outer rings of the coverage in picture pixels
        double safetyContourM = kNoSafetyContour;
    };

    void Clear();
    // Records a drawn cell (once per database and cell; a later record replaces the earlier one).
    void AddCell(DrawnCell cell);

    [[nodiscard]] std::vector<ChartDatabasePtr> GetDatabases() const;
    [[nodiscard]] std::vector<com::Guid> GetCells(const ChartDatabasePtr& db) const;
    // Cell ids (data-set ids of the database) drawn from a database.
    [[nodiscard]] std::vector<std::int64_t> GetDataSets(const ChartDatabasePtr& db) const;
    // The most detailed drawn cell whose coverage contains the picture pixel; S_FALSE when none.
    com::HRESULT GetCellAtPoint(double x, double y, ChartDatabasePtr& db, com::Guid& cell) const;
    // The same among the cells drawn from one database.
    com::HRESULT GetCellAtPoint(const ChartDatabasePtr& db, double x, double y, com::Guid& cell) const;
    // Coverage of a drawn cell as int32: the number of rectangles, then per rectangle lon1, lat1, lon2, lat2
    // (engine units, the bounding rectangles of its coverage polygons; lon1 > lon2 for one across the
    // antimeridian). E_INVALIDARG for a cell not drawn.
    com::HRESULT GetCoverage(const com::Guid& cell, com::ByteArray& out) const;
    // The safety contour chosen in a drawn cell, kNoSafetyContour when none or the cell was not drawn.
    [[nodiscard]] double GetSafetyContour(const com::Guid& cell) const;
    // The coverage of a drawn cell in picture pixels (empty when not drawn).
    [[nodiscard]] QRegion CoverageRegion(const com::Guid& cell) const;
    [[nodiscard]] const std::vector<DrawnCell>& Cells() const { return m_cells; }

private:
    [[nodiscard]] const DrawnCell* find(const com::Guid& cell) const;
    std::vector<DrawnCell> m_cells;   // in drawing order
};

}  // namespace orveld::chartengine
