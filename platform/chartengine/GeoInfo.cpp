/*
 * Keeps one record per drawn cell and answers the picture's questions by walking that list from
 * front to back, so every answer comes out in list order. Lookups by database compare the database
 * pointers, while lookups by cell alone go through find. The point queries test picture pixels,
 * whereas GetCoverage returns engine units taken from the cell's database. The list has to be
 * filled through AddCell before the queries can find anything.
 */
#include "platform/chartengine/GeoInfo.h"

#include <algorithm>

#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/ManualUpdateStore.h"

namespace orveld::chartengine {

void GeoInfo::Clear() { m_cells.clear(); }

void GeoInfo::AddCell(DrawnCell cell)
{
    // Database and cell id together form the key, since the same id may occur in two databases. A
    // repeated cell is overwritten in its old slot, so it keeps its place in the order.
    for (auto& c : m_cells)
        if (c.database == cell.database && c.cell.id == cell.cell.id) {
            c = std::move(cell);
            return;
        }
    m_cells.push_back(std::move(cell));
}

std::vector<ChartDatabasePtr> GeoInfo::GetDatabases() const
{
    // Each database appears once, at the position of its first cell; cells A, B, A give A, B.
    std::vector<ChartDatabasePtr> out;
    for (const auto& c : m_cells)
        if (std::find(out.begin(), out.end(), c.database) == out.end()) out.push_back(c.database);
    return out;
}

std::vector<com::Guid> GeoInfo::GetCells(const ChartDatabasePtr& db) const
{
    std::vector<com::Guid> out;
    for (const auto& c : m_cells)
        if (c.database == db) out.push_back(c.cell.guid());
    return out;
}

std::vector<std::int64_t> GeoInfo::GetDataSets(const ChartDatabasePtr& db) const
{
    std::vector<std::int64_t> out;
    for (const auto& c : m_cells)
        if (c.database == db) out.push_back(c.cell.id);
    return out;
}

// The pointer refers into m_cells, so it holds only until the next AddCell or Clear. With equal
// guids in two databases the earlier record answers.
const GeoInfo::DrawnCell* GeoInfo::find(const com::Guid& cell) const
{
    for (const auto& c : m_cells)
        if (c.cell.guid() == cell) return &c;
    return nullptr;
}

namespace {
// The scale-independent data set of local manual updates is drawn over every chart but is no chart of its own:
// it never answers which cell (and so which compilation scale) lies at a point.
bool isChartCell(const GeoInfo::DrawnCell& c) { return c.cell.name != kScaleIndependentDataSet; }
}  // namespace

com::HRESULT GeoInfo::GetCellAtPoint(const ChartDatabasePtr& db, double x, double y, com::Guid& cell) const
{
    const DrawnCell* best = nullptr;
    for (const auto& c : m_cells) {
        if (c.database != db || !isChartCell(c)) continue;
        const bool inside = std::any_of(c.coveragePixels.begin(), c.coveragePixels.end(),
                                        [&](const QPolygonF& poly) { return poly.containsPoint(QPointF(x, y), Qt::OddEvenFill); });
        if (!inside) continue;
        // An unknown scale of 0 becomes INT32_MAX and loses to any smaller known scale: of 0,
        // 50000 and 12000, the cell at 12000 wins. The strict comparison leaves the earlier cell
        // in place on a tie.
        const auto scale = [](const DrawnCell& d) { return d.cell.compilationScale > 0 ? d.cell.compilationScale : INT32_MAX; };
        if (!best || scale(c) < scale(*best)) best = &c;
    }
    if (!best) return com::S_FALSE;
    cell = best->cell.guid();
    return com::S_OK;
}

com::HRESULT GeoInfo::GetCellAtPoint(double x, double y, ChartDatabasePtr& db, com::Guid& cell) const
{
    const DrawnCell* best = nullptr;
    for (const auto& c : m_cells) {
        if (!isChartCell(c)) continue;
        const bool inside = std::any_of(c.coveragePixels.begin(), c.coveragePixels.end(),
                                        [&](const QPolygonF& poly) { return poly.containsPoint(QPointF(x, y), Qt::OddEvenFill); });
        if (!inside) continue;
        // The most detailed cell wins: the smallest compilation scale (0 = unknown counts as least detailed).
        const auto scale = [](const DrawnCell& d) { return d.cell.compilationScale > 0 ? d.cell.compilationScale : INT32_MAX; };
        if (!best || scale(c) < scale(*best)) best = &c;
    }
    // On a miss neither db nor cell is written, so callers must test for S_FALSE before using
    // them.
    if (!best) return com::S_FALSE;
    db = best->database;
    cell = best->cell.guid();
    return com::S_OK;
}

com::HRESULT GeoInfo::GetCoverage(const com::Guid& cell, com::ByteArray& out) const
{
    const DrawnCell* c = find(cell);
    if (!c || !c->database) return com::E_INVALIDARG;
    std::vector<GeoRect> rects;
    com::Variant v;
    if (c->database->GetDataSetProperty(c->cell.id, kPropertyCoverage, v) == com::S_OK && v.array()) {
        if (auto polys = decodeCoverage(*v.array()))
            for (const auto& poly : *polys) {
                // The ring is wrapped in a temporary area object only to reuse extent() for its
                // bounding rectangle.
                ObjectGeometry g;
                g.primitive = Primitive::Area;
                g.parts.push_back(poly.outer);
                g.ringIsOuter.push_back(true);
                if (!poly.outer.empty()) rects.push_back(g.extent());
            }
    }
    // With no stored or decodable coverage the cell's own extent stands in, so a successful answer
    // holds at least one rectangle. Two rectangles take 4 + 2 * 16 = 36 bytes.
    if (rects.empty()) rects.push_back(c->cell.extent);
    out = com::ByteArray();
    out.appendInt32(static_cast<std::int32_t>(rects.size()));
    for (const auto& r : rects) {
        out.appendInt32(r.lon1);
        out.appendInt32(r.lat1);
        out.appendInt32(r.lon2);
        out.appendInt32(r.lat2);
    }
    return com::S_OK;
}

double GeoInfo::GetSafetyContour(const com::Guid& cell) const
{
    const DrawnCell* c = find(cell);
    return c ? c->safetyContourM : kNoSafetyContour;
}

QRegion GeoInfo::CoverageRegion(const com::Guid& cell) const
{
    // toPolygon rounds the corners to whole pixels, so the region's edge can differ slightly from
    // the unrounded test in GetCellAtPoint.
    QRegion r;
    if (const DrawnCell* c = find(cell))
        for (const auto& poly : c->coveragePixels) r += QRegion(poly.toPolygon(), Qt::OddEvenFill);
    return r;
}

}  // namespace orveld::chartengine
