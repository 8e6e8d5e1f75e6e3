// MapView: the danger and highlight overlays painted over the chart picture on every foreground paint: the
// objects of the danger search (frames for points, lines, hatched areas) clipped to the search sector, and the
// highlighted object clipped to its data set's coverage. Both run on the main thread inside PaintView.
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <QtGui/QRegion>

#include <cmath>
#include <optional>
#include <vector>

#include "chartprogram/chartview/DangerWorkers.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/MapMetrics.h"

namespace orveld {

using chartengine::PlanePoint;
using chartengine::PlaneRect;
using chartengine::TMapMetrics;

namespace {

constexpr std::int32_t kOverlayToken = 5;   // S-52 colour CHRED
constexpr int kFrameSize = 20;
constexpr int kFrameThickness = 2;
constexpr int kHighlightRadius = 15;

// The projection and viewport of a paint, copied under the canvas lock (the drawing thread updates them).
struct PaintGeometry {
    chartengine::GeoProjection projection;
    chartengine::GeoViewport viewport;
    bool hasViewport = false;
    bool valid = false;

    QPointF toLogical(PlanePoint p) const
    {
        if (hasViewport) p = viewport.PlaneToDevice(p);
        return {p.x, p.y};
    }
};

PaintGeometry geometryOf(const TMapDrawContext& ctx, std::mutex& canvasLock)
{
    PaintGeometry g;
    std::lock_guard canvas(canvasLock);
    if (ctx.projection) {
        g.projection = *ctx.projection;
        g.valid = g.projection.IsValid();
    }
    if (ctx.viewport) {
        g.viewport = *ctx.viewport;
        g.hasViewport = true;
    }
    return g;
}

// The drawing rectangle in the projection's plane.
PlaneRect planeRect(const PaintGeometry& g, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    PlaneRect r{static_cast<double>(std::min(left, right)), static_cast<double>(std::min(top, bottom)),
                static_cast<double>(std::max(left, right)), static_cast<double>(std::max(top, bottom))};
    return g.hasViewport ? g.viewport.DeviceRectToPlane(r) : r;
}

// Draws the metrics of one object: points and point sets by the mark, lines with the pen, areas hatched
// without outline.
template <class Mark>
void drawMetrics(QPainter* dc, const TMapMetrics& m, const PaintGeometry& g, const QPen& pen, const QBrush& hatch, const Mark& mark)
{
    switch (m.kind) {
    case 1:
        dc->setPen(pen);
        dc->setBrush(Qt::NoBrush);
        mark(g.toLogical(m.point));
        break;
    case 2: {
        dc->setPen(pen);
        dc->setBrush(Qt::NoBrush);
        std::size_t at = 0;
        for (std::int32_t part = 0; part < m.partCount && part < static_cast<std::int32_t>(m.counts.size()); ++part) {
            QPolygonF line;
            for (std::int32_t i = 0; i < m.counts[static_cast<std::size_t>(part)] && at < m.points.size(); ++i) line << g.toLogical(m.points[at++]);
            dc->drawPolyline(line);
        }
        break;
    }
    case 3: {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        std::size_t at = 0;
        for (std::int32_t part = 0; part < m.partCount && part < static_cast<std::int32_t>(m.counts.size()); ++part) {
            QPolygonF ring;
            for (std::int32_t i = 0; i < m.counts[static_cast<std::size_t>(part)] && at < m.points.size(); ++i) ring << g.toLogical(m.points[at++]);
            path.addPolygon(ring);
            path.closeSubpath();
        }
        dc->setPen(Qt::NoPen);
        dc->setBrush(hatch);
        dc->drawPath(path);
        dc->setPen(pen);
        break;
    }
    case 6:
        dc->setPen(pen);
        dc->setBrush(Qt::NoBrush);
        for (const PlanePoint& p : m.points) mark(g.toLogical(p));
        break;
    default:
        break;
    }
}

// A group of soundings keeps only its soundings shallower than the depth: those made it a danger. The
// metrics hold the object's points in order, one depth each; anything else is left as it is.
void keepShallowSoundings(TMapMetrics& m, const chartengine::GeoObject& object, double shallowerThan)
{
    const std::vector<float>& depths = object.geometry.depths;
    if (m.kind != 6 || depths.size() != m.points.size()) return;
    std::vector<PlanePoint> kept;
    for (std::size_t i = 0; i < depths.size(); ++i)
        if (std::isfinite(depths[i]) && depths[i] < shallowerThan) kept.push_back(m.points[i]);
    m.points = std::move(kept);
    m.partCount = static_cast<std::int32_t>(m.points.size());
}

}  // namespace

void DrawFrame(QPainter* dc, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height, std::int32_t thickness,
               const QColor& colour)
{
    if (!dc) return;
    // A rectangle from (x, y) to (x + w, y + h), the far edges excluded, whichever way the extents point.
    const auto fill = [&](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        if (w == 0 || h == 0) return;
        dc->fillRect(QRect(std::min(x, x + w), std::min(y, y + h), std::abs(w), std::abs(h)), colour);
    };
    fill(left, top, width - thickness, thickness);
    fill(left, top, thickness, height - thickness);
    fill(left + width, top, -thickness, height);
    fill(left, top + height, width, -thickness);
}

void MapView::PaintDangerObjects(QPainter* dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                 TMapDrawContext& ctx)
{
    if (!dc) return;
    const bool always = dangerShowAlways != 0;
    if (!always && (!dangerSearch.running || dangerSearch.interval == -1)) return;
    if (dangerShow == 0 || dangerObjects.empty()) return;
    if (!always && ownShipSpeed < minSearchSpeed) {
        // Stale marks vanish when the ship slows down.
        dangerObjects.clear();
        return;
    }
    const PaintGeometry g = geometryOf(ctx, canvasLock);
    if (!g.valid) return;
    const PlaneRect rect = planeRect(g, left, top, right, bottom);
    const QColor colour = TokenColour(kOverlayToken);
    const QPen pen(colour, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const QBrush hatch(colour, Qt::DiagCrossPattern);

    dc->save();
    dc->setBackgroundMode(Qt::TransparentMode);
    dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc->setBrush(Qt::NoBrush);
    dc->setPen(pen);
    // The search sector is the clip: a danger outside it is not shown even when it lies on the screen.
    if (!searchArea.empty()) {
        QPolygonF sector;
        for (const GeoPoint& p : searchArea) sector << g.toLogical(g.projection.GeoToPlane(p));
        QPainterPath clip;
        clip.setFillRule(Qt::OddEvenFill);
        clip.addPolygon(sector);
        clip.closeSubpath();
        dc->setClipPath(clip, Qt::IntersectClip);
    }
    std::vector<TMapViewDatabase> list;
    {
        const auto lock = LockPicture();
        list = databases;
    }
    // The soundings that are dangers are those shallower than the safety depth the search filter used.
    std::optional<double> safetyDepth;
    {
        com::Variant v;
        if (GetViewProperty(7, &v) == com::S_OK) safetyDepth = v.toDouble();
    }
    const auto mark = [&](QPointF p) {
        DrawFrame(dc, static_cast<std::int32_t>(std::lround(p.x())) - kFrameSize / 2, static_cast<std::int32_t>(std::lround(p.y())) - kFrameSize / 2,
                  kFrameSize, kFrameSize, kFrameThickness, colour);
    };
    for (const TDatabaseDangerObjects& entry : dangerObjects) {
        if (entry.DatabaseName.empty() || entry.ObjectIds.empty()) continue;
        if (list.empty()) break;
        const auto db = std::find_if(list.begin(), list.end(), [&](const TMapViewDatabase& d) { return d.name == entry.DatabaseName && d.drawDatabase; });
        if (db == list.end()) continue;
        const chartengine::ChartDatabasePtr database = db->drawDatabase;
        for (const ChartObjectId& id : entry.ObjectIds) {
            const auto object = database->GetObjectByIdentifier(id);
            if (!object) continue;
            TMapMetrics m;
            if (chartengine::GetObjectMetrics(*object, g.projection, rect, m) != com::S_OK) continue;
            if (safetyDepth) keepShallowSoundings(m, *object, *safetyDepth);
            drawMetrics(dc, m, g, pen, hatch, mark);
        }
    }
    dc->restore();
}

void MapView::PaintHighlight(QPainter* dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, TMapDrawContext& ctx)
{
    if (!dc || IsNullObjectId(&highlightedObject)) return;
    chartengine::GeoObject object;
    chartengine::ChartDatabasePtr db;
    if (FindObjectById(highlightedObject, &object, &db) != com::S_OK) return;
    const PaintGeometry g = geometryOf(ctx, canvasLock);
    if (!g.valid) return;
    dc->save();
    ClipToDataSetCoverage(dc, {left, top, right, bottom}, object, db, ctx);
    TMapMetrics m;
    if (chartengine::GetObjectMetrics(object, g.projection, planeRect(g, left, top, right, bottom), m) == com::S_OK) {
        if (highlightShallowerThan) keepShallowSoundings(m, object, *highlightShallowerThan);
        const QColor colour = TokenColour(kOverlayToken);
        const QPen pen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        const QBrush hatch(colour, Qt::DiagCrossPattern);
        dc->setBackgroundMode(Qt::TransparentMode);
        dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawMetrics(dc, m, g, pen, hatch, [&](QPointF p) { dc->drawEllipse(p, kHighlightRadius, kHighlightRadius); });
    }
    dc->restore();
}

void MapView::ClipToDataSetCoverage(QPainter* dc, const WinRect& rect, const chartengine::GeoObject& object,
                                    const chartengine::ChartDatabasePtr& database, TMapDrawContext& ctx)
{
    if (!dc || !database) return;
    QRegion coverage;   // device pixels of the picture
    bool added = false;
    const auto cell = database->Cell(object.cellId);
    if (ctx.info && cell) {
        const QRegion drawn = ctx.info->CoverageRegion(cell->guid());
        if (!drawn.isEmpty()) {
            coverage += drawn;
            added = true;
        }
    }
    const QTransform toDevice = dc->transform();
    if (!added && cell) {
        // Without the picture's record of the cell, its area objects give the coverage.
        const PaintGeometry g = geometryOf(ctx, canvasLock);
        if (g.valid) {
            const PlaneRect plane = planeRect(g, rect.left, rect.top, rect.right, rect.bottom);
            chartengine::ObjectSelection sel;
            sel.cells = std::set<std::int64_t>{object.cellId};
            database->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
                if (o.primitive != chartengine::Primitive::Area) return true;
                TMapMetrics m;
                if (chartengine::GetObjectMetrics(o, g.projection, plane, m) != com::S_OK || m.kind != 3) return true;
                std::size_t at = 0;
                QRegion area;
                for (std::int32_t part = 0; part < m.partCount && part < static_cast<std::int32_t>(m.counts.size()); ++part) {
                    QPolygonF ring;
                    for (std::int32_t i = 0; i < m.counts[static_cast<std::size_t>(part)] && at < m.points.size(); ++i)
                        ring << g.toLogical(m.points[at++]);
                    area = area.xored(QRegion(toDevice.map(ring).toPolygon(), Qt::OddEvenFill));
                }
                coverage += area;
                added = true;
                return true;
            });
        }
    }
    if (!added) return;
    dc->resetTransform();
    dc->setClipRegion(coverage, dc->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    dc->setTransform(toDevice);
}

}  // namespace orveld
