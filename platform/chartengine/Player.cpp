#include "platform/chartengine/Player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include <QPainter>
#include <QPainterPath>

#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/detail/SymbolPainter.h"

namespace orveld::chartengine {

namespace {

std::mutex& handleMutex()
{
    static std::mutex m;
    return m;
}
std::map<std::int32_t, QPainter*>& handles()
{
    static std::map<std::int32_t, QPainter*> h;
    return h;
}
std::int32_t g_nextHandle = 1;   // guarded by handleMutex()

// Registers a painter as a device-context handle for the duration of one event.
class HandleScope {
public:
    explicit HandleScope(QPainter* p)
    {
        std::lock_guard lock(handleMutex());
        m_handle = g_nextHandle++;
        if (g_nextHandle <= 0) g_nextHandle = 1;
        handles()[m_handle] = p;
    }
    ~HandleScope()
    {
        std::lock_guard lock(handleMutex());
        handles().erase(m_handle);
    }
    [[nodiscard]] std::int32_t handle() const { return m_handle; }
private:
    std::int32_t m_handle = 0;
};

int primitiveOrder(Primitive p)
{
    switch (p) {
    case Primitive::Area: return 0;
    case Primitive::Line: return 1;
    default: return 2;
    }
}

struct Item {
    const PendingObject* pending = nullptr;
    Symbolisation symbolisation;
    std::vector<QPolygonF> parts;   // pixel geometry
    QRectF bounds;
};

QPointF anchorPoint(const Item& item)
{
    const auto& o = item.pending->object;
    if (item.parts.empty() || item.parts[0].isEmpty()) return {};
    if (o.primitive == Primitive::Line) {
        const auto& l = item.parts[0];
        return l[l.size() / 2];
    }
    if (o.primitive == Primitive::Area) {
        // Centre of the largest outer ring's bounding box.
        const QPolygonF* best = nullptr;
        double bestArea = -1;
        for (std::size_t i = 0; i < item.parts.size(); ++i) {
            if (i < o.geometry.ringIsOuter.size() && !o.geometry.ringIsOuter[i]) continue;
            const QRectF b = item.parts[i].boundingRect();
            if (b.width() * b.height() > bestArea) {
                bestArea = b.width() * b.height();
                best = &item.parts[i];
            }
        }
        return best ? best->boundingRect().center() : item.parts[0].boundingRect().center();
    }
    return item.parts[0][0];
}

}  // namespace

QPainter* painterFromHandle(std::int32_t handle)
{
    std::lock_guard lock(handleMutex());
    const auto it = handles().find(handle);
    return it == handles().end() ? nullptr : it->second;
}

QPointF DrawContext::toPixel(GeoPoint p) const
{
    const PlanePoint dev = viewport.PlaneToDevice(projection.GeoToPlane(p));
    return {size.width() / 2.0 + dev.x, size.height() / 2.0 - dev.y};
}

std::optional<GeoPoint> DrawContext::fromPixel(QPointF px) const
{
    const PlanePoint plane = viewport.DeviceToPlane({px.x() - size.width() / 2.0, size.height() / 2.0 - px.y()});
    return projection.PlaneToGeo(plane);
}

std::optional<GeoRect> DrawContext::visibleArea() const
{
    if (!projection.IsValid() || size.isEmpty()) return std::nullopt;
    const PlaneRect dev{-size.width() / 2.0, -size.height() / 2.0, size.width() / 2.0, size.height() / 2.0};
    return projection.PlaneRectToGeo(viewport.DeviceRectToPlane(dev));
}

std::uint32_t Player::Advise(IGeoDrawEvents* sink)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t cookie = m_nextCookie++;
    if (m_nextCookie == 0) m_nextCookie = 1;
    m_sinks[cookie] = sink;
    return cookie;
}

com::HRESULT Player::Unadvise(std::uint32_t cookie)
{
    std::lock_guard lock(m_mutex);
    return m_sinks.erase(cookie) ? com::S_OK : com::E_INVALIDARG;
}

com::HRESULT Player::raise(QPainter* painter, std::int32_t priority)
{
    std::vector<IGeoDrawEvents*> sinks;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [cookie, sink] : m_sinks)
            if (sink) sinks.push_back(sink);
    }
    if (sinks.empty()) return com::S_OK;
    const HandleScope scope(painter);
    const std::vector<com::Variant> args{com::Variant::fromInt32(scope.handle()), com::Variant::fromInt32(priority)};
    for (IGeoDrawEvents* sink : sinks) {
        painter->save();
        (void)sink->Invoke(kDispidDraw, args);   // a listener's failure does not stop the picture
        painter->restore();
    }
    return com::S_OK;
}

com::HRESULT Player::Play(DrawContext& ctx, const DrawProperties& props)
{
    if (!ctx.painter) return com::E_POINTER;
    if (!ctx.projection.IsValid() || ctx.size.isEmpty()) return com::E_UNEXPECTED;
    QPainter& painter = *ctx.painter;
    m_layerMs.fill(0);

    // Cells of supplementary data sets switched off are not drawn.
    std::map<ChartDatabase*, std::set<std::int64_t>> hiddenCells;
    for (const auto& po : ctx.pending)
        if (po.database && !hiddenCells.contains(po.database.get())) hiddenCells[po.database.get()] = po.database->HiddenSupplementaryCells();
    const auto hidden = [&](const PendingObject& po) {
        const auto it = hiddenCells.find(po.database.get());
        return it != hiddenCells.end() && it->second.contains(po.object.cellId);
    };

    // The safety contour of each cell: the shallowest contour at or deeper than the mariner's value.
    const MarinerSettings mariner = marinerFromProperties(props);
    std::map<std::pair<ChartDatabase*, std::int64_t>, std::vector<double>> contourDepths;
    for (const auto& po : ctx.pending) {
        if (hidden(po)) continue;
        const auto& o = po.object;
        std::optional<com::Variant> v;
        if (o.classCode == s57class::DEPCNT) v = o.attribute(s57attr::VALDCO);
        else if (o.classCode == s57class::DEPARE && o.primitive == Primitive::Area) v = o.attribute(s57attr::DRVAL1);
        auto& list = contourDepths[{po.database.get(), o.cellId}];
        if (v)
            if (auto d = v->toDouble()) list.push_back(*d);
    }
    std::map<std::pair<ChartDatabase*, std::int64_t>, double> safety;
    for (const auto& [key, depths] : contourDepths)
        safety[key] = chooseSafetyContour(depths, mariner.safetyContourM).value_or(kNoSafetyContour);

    // Symbolise and sort into the display-priority layers.
    const QRectF picture(-60, -60, ctx.size.width() + 120, ctx.size.height() + 120);
    std::array<std::vector<Item>, 10> layers;
    for (const auto& po : ctx.pending) {
        if (hidden(po)) continue;
        const Presentation* pres = po.presentation.get();
        MarinerSettings m = mariner;
        if (pres && props.find(drawprop::kSimplifiedSymbols) == props.end()) m.symbolSet = pres->symbolSet();
        const double cellSafety = safety[{po.database.get(), po.object.cellId}];
        SymbolContext sc{m, cellSafety == kNoSafetyContour ? m.safetyContourM : cellSafety};
        Item item;
        item.pending = &po;
        item.symbolisation = symbolise(po.object, sc);
        if (!isDrawn(item.symbolisation, m)) continue;
        bool first = true;
        const bool area = po.object.primitive == Primitive::Area;
        for (const auto& part : po.object.geometry.parts) {
            QPolygonF poly;
            poly.reserve(static_cast<int>(part.size()) + 1);
            for (const GeoPoint& g : part) poly << ctx.toPixel(g);
            // Area rings are kept closed so that their outlines need no copy.
            if (area && !poly.isEmpty() && poly.back() != poly.front()) poly << poly.front();
            const QRectF b = poly.boundingRect();
            item.bounds = first ? b : item.bounds.united(b);
            first = false;
            item.parts.push_back(std::move(poly));
        }
        if (item.parts.empty() || !item.bounds.adjusted(-1, -1, 1, 1).intersects(picture)) continue;
        const int layer = std::clamp(item.symbolisation.displayPriority, 0, 9);
        layers[layer].push_back(std::move(item));
    }
    for (auto& l : layers)
        std::stable_sort(l.begin(), l.end(), [](const Item& a, const Item& b) {
            return primitiveOrder(a.pending->object.primitive) < primitiveOrder(b.pending->object.primitive);
        });

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double degPerRad = 180.0 / M_PI;
    (void)degPerRad;
    // Pixels per nautical mile at the centre: 1852 m of the earth at the chart scale.
    const double pxPerNm = ctx.projection.GetInit().scale ? 1852.0 * ctx.projection.GetInit().ppmX / ctx.projection.GetInit().scale : 0;

    std::vector<std::pair<const Item*, const Text*>> texts;
    for (int layer = 0; layer < 10; ++layer) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const Item& item : layers[layer]) {
            const Presentation* pres = item.pending->presentation.get();
            if (!pres) continue;
            detail::PaintEnv env;
            env.painter = &painter;
            env.colours = &pres->colours();
            env.pixelsPerMm = pres->ResolutionX() / 1000.0;
            env.pixelsPerNm = pxPerNm;
            env.chartRotationDeg = ctx.viewport.GetRotation();
            env.fonts = &pres->fonts();
            const auto& o = item.pending->object;
            QPainterPath areaPath;
            const bool filled = std::any_of(item.symbolisation.instructions.begin(), item.symbolisation.instructions.end(),
                                            [](const Instruction& i) { return std::holds_alternative<AreaFill>(i) || std::holds_alternative<AreaHatch>(i); });
            if (o.primitive == Primitive::Area && filled) {
                areaPath.setFillRule(Qt::OddEvenFill);
                for (const auto& ring : item.parts) {
                    areaPath.addPolygon(ring);
                    areaPath.closeSubpath();
                }
            }
            const QPointF anchor = anchorPoint(item);
            for (const Instruction& ins : item.symbolisation.instructions) {
                if (const auto* f = std::get_if<AreaFill>(&ins)) {
                    if (o.primitive == Primitive::Area) detail::paintAreaFill(env, areaPath, *f);
                } else if (const auto* h = std::get_if<AreaHatch>(&ins)) {
                    if (o.primitive == Primitive::Area) detail::paintAreaHatch(env, areaPath, *h);
                } else if (const auto* ls = std::get_if<LineStyle>(&ins)) {
                    if (o.primitive == Primitive::Area || o.primitive == Primitive::Line) {
                        detail::paintLines(env, item.parts, *ls);
                    }
                } else if (const auto* sy = std::get_if<Symbol>(&ins)) {
                    if (o.primitive == Primitive::PointSet) {
                        for (const auto& part : item.parts)
                            for (const QPointF& pt : part) detail::paintSymbol(env, pt, *sy);
                    } else {
                        detail::paintSymbol(env, anchor, *sy);
                    }
                } else if (const auto* snd = std::get_if<Sounding>(&ins)) {
                    QPointF at = anchor;
                    if (snd->pointIndex >= 0 && !item.parts.empty() && snd->pointIndex < item.parts[0].size())
                        at = item.parts[0][snd->pointIndex];
                    if (picture.contains(at)) detail::paintSounding(env, at, snd->depthM, snd->colour);
                } else if (const auto* sec = std::get_if<LightSector>(&ins)) {
                    detail::paintLightSector(env, anchor, *sec);
                } else if (const auto* tx = std::get_if<Text>(&ins)) {
                    texts.emplace_back(&item, tx);
                }
            }
        }
        if (layer == 8) {
            // Chart texts lie above every chart layer below 9 and below the listeners of 8100.
            for (const auto& [item, text] : texts) {
                const Presentation* pres = item->pending->presentation.get();
                detail::PaintEnv env;
                env.painter = &painter;
                env.colours = &pres->colours();
                env.pixelsPerMm = pres->ResolutionX() / 1000.0;
                env.fonts = &pres->fonts();
                detail::paintText(env, anchorPoint(*item), *text);
            }
            texts.clear();
        }
        m_layerMs[layer] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        (void)raise(&painter, kDrawEventPriorities[layer]);
    }
    painter.restore();

    // What the picture holds.
    if (ctx.info) {
        std::map<std::pair<ChartDatabase*, std::int64_t>, ChartDatabasePtr> cells;
        for (const auto& po : ctx.pending)
            if (!hidden(po)) cells.emplace(std::make_pair(po.database.get(), po.object.cellId), po.database);
        for (const auto& [key, db] : cells) {
            if (!db) continue;
            auto record = db->Cell(key.second);
            if (!record) continue;
            GeoInfo::DrawnCell drawn;
            drawn.database = db;
            drawn.cell = *record;
            const auto s = safety.find(key);
            drawn.safetyContourM = s == safety.end() ? kNoSafetyContour : s->second;
            QRegion region;
            if (GetCoverageRegion(db, record->guid(), ctx, region) == com::S_OK) {
                com::Variant v;
                if (db->GetDataSetProperty(record->id, kPropertyCoverage, v) == com::S_OK && v.array())
                    if (auto polys = decodeCoverage(*v.array()))
                        for (const auto& poly : *polys) {
                            QPolygonF px;
                            for (const GeoPoint& g : poly.outer) px << ctx.toPixel(g);
                            drawn.coveragePixels.push_back(px);
                        }
            }
            ctx.info->AddCell(std::move(drawn));
        }
    }
    return com::S_OK;
}

com::HRESULT Player::EndPlay(DrawContext& ctx)
{
    ctx.pending.clear();
    return com::S_OK;
}

namespace {

// A ring in picture pixels clipped to the box around the picture (Sutherland-Hodgman): what matters of it for
// the picture, in coordinates a region can hold (at tiny scales a ring reaches billions of pixels out).
QPolygon clippedRing(const std::vector<GeoPoint>& ring, const DrawContext& ctx, const QRectF& box)
{
    std::vector<QPointF> points;
    points.reserve(ring.size());
    for (const GeoPoint& g : ring) points.push_back(ctx.toPixel(g));
    const auto clip = [&](auto inside, auto cross) {
        if (points.empty()) return;
        std::vector<QPointF> kept;
        QPointF previous = points.back();
        for (const QPointF& p : points) {
            if (inside(p)) {
                if (!inside(previous)) kept.push_back(cross(previous, p));
                kept.push_back(p);
            } else if (inside(previous)) {
                kept.push_back(cross(previous, p));
            }
            previous = p;
        }
        points = std::move(kept);
    };
    const auto atX = [](QPointF a, QPointF b, double x) { return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())); };
    const auto atY = [](QPointF a, QPointF b, double y) { return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y); };
    clip([&](QPointF p) { return p.x() >= box.left(); }, [&](QPointF a, QPointF b) { return atX(a, b, box.left()); });
    clip([&](QPointF p) { return p.x() <= box.right(); }, [&](QPointF a, QPointF b) { return atX(a, b, box.right()); });
    clip([&](QPointF p) { return p.y() >= box.top(); }, [&](QPointF a, QPointF b) { return atY(a, b, box.top()); });
    clip([&](QPointF p) { return p.y() <= box.bottom(); }, [&](QPointF a, QPointF b) { return atY(a, b, box.bottom()); });
    QPolygon out;
    out.reserve(static_cast<int>(points.size()));
    for (const QPointF& p : points) out << QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    return out;
}

}  // namespace

com::HRESULT Player::GetCoverageRegion(const ChartDatabasePtr& db, const com::Guid& cell, const DrawContext& ctx, QRegion& out) const
{
    out = QRegion();
    if (!db) return com::E_INVALIDARG;
    const auto record = db->CellByGuid(cell);
    if (!record) return com::E_INVALIDARG;
    com::Variant v;
    std::vector<CoveragePolygon> polys;
    if (db->GetDataSetProperty(record->id, kPropertyCoverage, v) == com::S_OK && v.array())
        if (auto decoded = decodeCoverage(*v.array())) polys = std::move(*decoded);
    if (polys.empty()) {
        polys.push_back({rectangleRing(record->extent), {}});
    }
    const QRectF box(-256, -256, ctx.size.width() + 512, ctx.size.height() + 512);
    for (const auto& poly : polys) {
        QRegion r(clippedRing(poly.outer, ctx, box), Qt::OddEvenFill);
        for (const auto& hole : poly.holes) r -= QRegion(clippedRing(hole, ctx, box), Qt::OddEvenFill);
        out += r;
    }
    return com::S_OK;
}

}  // namespace orveld::chartengine
