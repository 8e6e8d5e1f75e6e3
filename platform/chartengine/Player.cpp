#include "platform/chartengine/Player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <QPainter>
#include <QPainterPath>

#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/detail/PictureBands.h"
#include "platform/chartengine/detail/PixelMapper.h"
#include "platform/chartengine/detail/Surroundings.h"
#include "platform/chartengine/SymbolPainter.h"
#include "platform/chartengine/TextSpace.h"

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

// Where a symbol or text of an object stands: the point; the middle vertex of a line; for an area the
// centre of its largest outer ring's box, moved into the picture when that centre lies outside it.
QPointF anchorPoint(const Item& item, const QRectF& picture)
{
    const auto& o = item.pending->object;
    if (item.parts.empty() || item.parts[0].isEmpty()) return {};
    if (o.primitive == Primitive::Line) {
        const auto& l = item.parts[0];
        return l[l.size() / 2];
    }
    if (o.primitive == Primitive::Area) {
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
        const QRectF box = best ? best->boundingRect() : item.parts[0].boundingRect();
        if (picture.contains(box.center())) return box.center();
        const QRectF visible = box.intersected(picture);
        return visible.isEmpty() ? box.center() : visible.center();
    }
    return item.parts[0][0];
}

// What painting items on the picture bands costs each row of the picture, roughly, for the bands' borders
// (only where they lie depends on it, never a pixel): every segment of a line or an outline a fixed cost
// and its length in pixels spread over the rows it crosses, a filled area a 32nd of its width on every
// row of its box, a symbol or a light sector a fixed cost at the middle of its box.
class RowCosts {
public:
    explicit RowCosts(int height = 0) : m_steps(static_cast<std::size_t>(std::max(0, height)) + 1, 0.0), m_height(std::max(0, height)) {}

    void addItem(const Item& item)
    {
        bool lines = false, filled = false, points = false;
        for (const Instruction& ins : item.symbolisation.instructions) {
            if (std::holds_alternative<LineStyle>(ins) || std::holds_alternative<ComplexLine>(ins)) lines = true;
            else if (std::holds_alternative<AreaFill>(ins) || std::holds_alternative<AreaPattern>(ins)) filled = true;
            else if (std::holds_alternative<Symbol>(ins) || std::holds_alternative<LightSector>(ins)) points = true;
        }
        const Primitive primitive = item.pending->object.primitive;
        if (lines && (primitive == Primitive::Line || primitive == Primitive::Area))
            for (const QPolygonF& part : item.parts)
                for (qsizetype k = 1; k < part.size(); ++k) {
                    const QPointF a = part[k - 1], b = part[k];
                    add(std::min(a.y(), b.y()), std::max(a.y(), b.y()), kSegment + std::abs(b.x() - a.x()) + std::abs(b.y() - a.y()));
                }
        if (filled && primitive == Primitive::Area) add(item.bounds.top(), item.bounds.bottom(), item.bounds.width() * item.bounds.height() / kFill);
        if (points) add(item.bounds.center().y(), item.bounds.center().y(), kPoint);
    }
    void addAll(const RowCosts& other)
    {
        for (std::size_t y = 0; y < m_steps.size() && y < other.m_steps.size(); ++y) m_steps[y] += other.m_steps[y];
    }
    // The cost of each row.
    [[nodiscard]] std::vector<double> rows() const
    {
        std::vector<double> out(static_cast<std::size_t>(m_height));
        double level = 0;
        for (std::size_t y = 0; y < out.size(); ++y) out[y] = level += m_steps[y];
        return out;
    }

private:
    static constexpr double kSegment = 8, kPoint = 40, kFill = 32;
    // Spreads `cost` evenly over the rows from `top` to `bottom`; what falls outside the picture is dropped.
    void add(double top, double bottom, double cost)
    {
        if (m_height == 0 || !(bottom >= top) || !(cost > 0)) return;
        const double first = std::floor(top), last = std::floor(bottom);
        if (last < 0 || first >= m_height) return;
        const double perRow = cost / (last - first + 1);
        m_steps[static_cast<std::size_t>(std::max(first, 0.0))] += perRow;
        m_steps[static_cast<std::size_t>(std::min(last + 1, static_cast<double>(m_height)))] -= perRow;
    }
    std::vector<double> m_steps;   // the change of the cost per row from the row before
    int m_height = 0;
};

// Text ranks for decluttering: lower ranks are placed first and win.
int textRank(std::int32_t group)
{
    if (group == 23 || (group >= 10 && group < 20)) return 0;   // light descriptions, important text
    if (group == 21 || group == 29) return 1;                   // names of aids to navigation, berth numbers
    if (group == 26) return 2;                                  // geographic names
    return 3;
}

const char* linePatternName(LinePattern p)
{
    switch (p) {
    case LinePattern::Solid: return "SOLD";
    case LinePattern::Dashed: return "DASH";
    case LinePattern::Dotted: return "DOTT";
    }
    return "";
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

std::vector<IGeoDrawEvents*> Player::listeners()
{
    std::vector<IGeoDrawEvents*> sinks;
    std::lock_guard lock(m_mutex);
    for (const auto& [cookie, sink] : m_sinks)
        if (sink) sinks.push_back(sink);
    return sinks;
}

com::HRESULT Player::raise(QPainter* painter, std::int32_t priority, const std::vector<IGeoDrawEvents*>& sinks)
{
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

Player::Player() : m_cache(std::make_unique<detail::SymbolCache>())
{
    if (const int bands = detail::PictureBands::DefaultCount(); bands > 1) m_bands = std::make_unique<detail::PictureBands>(bands);
}
Player::~Player() = default;

com::HRESULT Player::Play(DrawContext& ctx, const DrawProperties& props)
{
    if (!ctx.painter) return com::E_POINTER;
    if (!ctx.projection.IsValid() || ctx.size.isEmpty()) return com::E_UNEXPECTED;
    QPainter& painter = *ctx.painter;
    m_layerMs.fill(0);
    DrawList* const list = ctx.drawList;
    if (list) list->clear();
    const S52Library* const lib = S52Library::builtIn();

    // Cells of supplementary data sets switched off are not drawn.
    std::map<ChartDatabase*, std::set<std::int64_t>> hiddenCells;
    for (const auto& po : ctx.pending)
        if (po.database && !hiddenCells.contains(po.database.get())) hiddenCells[po.database.get()] = po.database->HiddenSupplementaryCells();
    const auto hidden = [&](const PendingObject& po) {
        const auto it = hiddenCells.find(po.database.get());
        return it != hiddenCells.end() && it->second.contains(po.object.cellId);
    };

    // The safety contour of each cell and what the procedures need of the objects' surroundings.
    const MarinerSettings mariner = marinerFromProperties(props);
    using CellKey = detail::Surroundings::CellKey;
    detail::Surroundings surroundings;
    std::map<CellKey, ChartDatabase*> cellsSeen;
    for (const auto& po : ctx.pending) {
        if (hidden(po)) continue;
        surroundings.add(po.database.get(), po.object);
        cellsSeen.emplace(CellKey{po.database.get(), po.object.cellId}, po.database.get());
    }
    surroundings.finish(mariner.safetyContourM);
    const auto& safety = surroundings.safetyContours();

    // What the picture holds, recorded before the layers are drawn: the listeners of the draw events (the
    // information overlay clips to the cells shown) read it during the pass.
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
            const auto s = safety.find(CellKey{key.first, key.second});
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

    // Overscale: the picture is overscaled when even its largest-scale cell is shown at a larger scale
    // than compiled (the factor goes to the chart view's indication); a cell shown larger than compiled
    // while a cell of a larger compilation scale shares the picture gets the overscale pattern (DATCVR).
    const double displayScale = ctx.projection.GetInit().scale;
    std::map<CellKey, std::int32_t> compilationScale;
    std::int32_t bestScale = 0;
    {
        for (const auto& [key, db] : cellsSeen) {
            if (!db) continue;
            const auto cell = db->Cell(key.second);
            const std::int32_t cscl = cell ? cell->compilationScale : 0;
            compilationScale[key] = cscl;
            if (cscl > 0 && (bestScale == 0 || cscl < bestScale)) bestScale = cscl;
        }
    }
    m_overscale = bestScale > 0 && displayScale > 0 && displayScale < bestScale ? bestScale / displayScale : 1.0;
    if (list) list->overscaleFactor = m_overscale;

    const QRectF picture(-60, -60, ctx.size.width() + 120, ctx.size.height() + 120);
    const QRectF screen(0, 0, ctx.size.width(), ctx.size.height());
    const auto record = [&](const PendingObject& po, DrawRecord::Kind kind, DrawRecord::Hidden why, std::string name = {}) -> DrawRecord* {
        if (!list) return nullptr;
        DrawRecord r;
        r.objectId = po.object.id;
        r.cellId = po.object.cellId;
        r.classCode = po.object.classCode;
        r.kind = kind;
        r.hidden = why;
        r.name = std::move(name);
        list->records.push_back(std::move(r));
        return &list->records.back();
    };

    // Symbolise and sort into the display-priority layers.
    const detail::PixelMapper mapper(ctx);
    std::array<std::vector<Item>, 10> layers;
    // Items for the bands add their cost to the rows they are painted on, for the bands' borders.
    const bool banded = m_bands && !list && m_bands->Splits(painter, ctx.size);
    const auto forBands = [](const Item& item) {
        return item.pending->presentation &&
               std::none_of(item.symbolisation.instructions.begin(), item.symbolisation.instructions.end(),
                            [](const Instruction& i) { return std::holds_alternative<Sounding>(i); });
    };
    const auto symboliseInto = [&](const PendingObject& po, std::array<std::vector<Item>, 10>& into, RowCosts& costs) {
        if (hidden(po)) return;
        const auto& o = po.object;
        if (isHiddenByScamin(o, displayScale)) {
            record(po, DrawRecord::Kind::Object, DrawRecord::Hidden::Scamin);
            return;
        }
        const Presentation* pres = po.presentation.get();
        MarinerSettings m = mariner;
        if (pres && props.find(drawprop::kSimplifiedSymbols) == props.end()) m.symbolSet = pres->symbolSet();
        const CellKey key{po.database.get(), o.cellId};
        SymbolContext sc;
        sc.mariner = std::move(m);
        sc.library = lib;
        surroundings.apply(po.database.get(), o, sc);
        if (o.classCode == s57class::M_COVR) {
            const auto cs = compilationScale.find(key);
            const std::int32_t cscl = cs == compilationScale.end() ? 0 : cs->second;
            sc.overscaled = cscl > 0 && displayScale < cscl && bestScale > 0 && bestScale < cscl;
        }
        Item item;
        item.pending = &po;
        item.symbolisation = symbolise(o, sc);
        if (!isDrawn(item.symbolisation, sc.mariner)) {
            if (!item.symbolisation.instructions.empty()) record(po, DrawRecord::Kind::Object, DrawRecord::Hidden::DisplayCategory);
            return;
        }
        bool firstPart = true;
        const bool area = o.primitive == Primitive::Area;
        item.parts.reserve(o.geometry.parts.size());
        for (const auto& part : o.geometry.parts) {
            QPolygonF poly;
            poly.reserve(static_cast<int>(part.size()) + 1);
            // Vertices of lines and areas closer than half a pixel to the last one kept add nothing to the
            // picture but cost the painter (dense coastlines at small scales): they are left out, the last
            // one kept. Point sets keep every point (soundings are found by their index).
            const bool thin = o.primitive == Primitive::Line || area;
            for (std::size_t k = 0; k < part.size(); ++k) {
                const QPointF px = mapper.map(part[k]);
                if (thin && !poly.isEmpty() && k + 1 < part.size()) {
                    const QPointF d = px - poly.back();
                    if (d.x() * d.x() + d.y() * d.y() < 0.25) continue;
                }
                poly << px;
            }
            // Area rings are kept closed so that their outlines need no copy.
            if (area && !poly.isEmpty() && poly.back() != poly.front()) poly << poly.front();
            const QRectF b = poly.boundingRect();
            item.bounds = firstPart ? b : item.bounds.united(b);
            firstPart = false;
            item.parts.push_back(std::move(poly));
        }
        if (item.parts.empty() || !item.bounds.adjusted(-1, -1, 1, 1).intersects(picture)) {
            if (!item.parts.empty()) record(po, DrawRecord::Kind::Object, DrawRecord::Hidden::OutsidePicture);
            return;
        }
        if (banded && forBands(item)) costs.addItem(item);
        const int layer = std::clamp(item.symbolisation.displayPriority, 0, 9);
        into[static_cast<std::size_t>(layer)].push_back(std::move(item));
    };
    // Each object is symbolised on its own (the procedures only read the surroundings): without a draw
    // list the objects are shared out to the bands' threads in runs, and the runs' layers joined in order.
    const std::size_t pendingCount = ctx.pending.size();
    RowCosts rowCosts(banded ? ctx.size.height() : 0);
    if (m_bands && !list && pendingCount >= 64) {
        // More runs than bands, taken as the bands come free: the objects are not all as costly.
        const auto runs = std::min(pendingCount / 16, static_cast<std::size_t>(m_bands->Count()) * 4);
        std::vector<std::array<std::vector<Item>, 10>> parts(runs);
        std::vector<RowCosts> partCosts(runs, RowCosts(banded ? ctx.size.height() : 0));
        m_bands->run(static_cast<int>(runs), [&](int run) {
            const auto r = static_cast<std::size_t>(run);
            for (std::size_t i = pendingCount * r / runs; i < pendingCount * (r + 1) / runs; ++i) symboliseInto(ctx.pending[i], parts[r], partCosts[r]);
        });
        for (auto& part : parts)
            for (std::size_t l = 0; l < layers.size(); ++l)
                std::move(part[l].begin(), part[l].end(), std::back_inserter(layers[l]));
        for (const RowCosts& c : partCosts) rowCosts.addAll(c);
    } else {
        for (const auto& po : ctx.pending) symboliseInto(po, layers, rowCosts);
    }
    for (auto& l : layers)
        std::stable_sort(l.begin(), l.end(), [](const Item& a, const Item& b) {
            return primitiveOrder(a.pending->object.primitive) < primitiveOrder(b.pending->object.primitive);
        });

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Pixels per nautical mile at the centre: 1852 m of the earth at the chart scale.
    const double pxPerNm = ctx.projection.GetInit().scale ? 1852.0 * ctx.projection.GetInit().ppmX / ctx.projection.GetInit().scale : 0;

    // Each presentation's colours are taken once for the whole pass (the bands included): a palette switched
    // meanwhile is drawn by the next pass, never half of it by this one.
    std::vector<std::pair<const Presentation*, std::shared_ptr<const ColourSet>>> passColours;
    for (const auto& layer : layers)
        for (const Item& item : layer) {
            const Presentation* pres = item.pending->presentation.get();
            if (pres && std::none_of(passColours.begin(), passColours.end(), [pres](const auto& c) { return c.first == pres; }))
                passColours.emplace_back(pres, pres->colours());
        }
    const auto coloursOf = [&passColours](const Presentation* pres) -> const ColourSet* {
        for (const auto& c : passColours)
            if (c.first == pres) return c.second.get();
        return nullptr;
    };

    const auto makeEnv = [&](const Presentation* pres, QPainter* target, detail::SymbolCache* cache) {
        detail::PaintEnv e;
        e.painter = target;
        e.colours = coloursOf(pres);
        e.pixelsPerMm = pres->ResolutionX() / 1000.0;
        e.pixelsPerNm = pxPerNm;
        e.chartRotationDeg = ctx.viewport.GetRotation();
        e.fonts = &pres->fonts();
        e.library = lib;
        e.cache = cache;
        return e;
    };
    detail::PaintEnv env;
    const Presentation* envFor = nullptr;
    const auto envOf = [&](const Presentation* pres) -> detail::PaintEnv& {
        if (pres != envFor) {
            envFor = pres;
            env = makeEnv(pres, &painter, m_cache.get());
        }
        return env;
    };

    // The texts placed so far: the same rule as the overlays' labels and the notice names.
    TextSpace occupied;
    // Paints an item's instructions but its texts (those are placed with the layer's texts).
    const auto paintItem = [&](const Item& item, detail::PaintEnv& e) {
        const auto& po = *item.pending;
        const auto& o = po.object;
        QPainterPath areaPath;
        const bool filled = std::any_of(item.symbolisation.instructions.begin(), item.symbolisation.instructions.end(),
                                        [](const Instruction& i) { return std::holds_alternative<AreaFill>(i) || std::holds_alternative<AreaPattern>(i); });
        if (o.primitive == Primitive::Area && filled) {
            areaPath.setFillRule(Qt::OddEvenFill);
            for (const auto& ring : item.parts) {
                areaPath.addPolygon(ring);
                areaPath.closeSubpath();
            }
        }
        std::optional<QPointF> anchorCache;   // computed when an instruction needs it
        const auto anchor = [&]() {
            if (!anchorCache) anchorCache = anchorPoint(item, screen);
            return *anchorCache;
        };
        const std::int32_t priority = item.symbolisation.displayPriority;
        for (const Instruction& ins : item.symbolisation.instructions) {
            if (const auto* f = std::get_if<AreaFill>(&ins)) {
                if (o.primitive != Primitive::Area) continue;
                detail::paintAreaFill(e, areaPath, *f);
                if (auto* r = record(po, DrawRecord::Kind::AreaFill, DrawRecord::Hidden::No, list ? std::string(colourTokenName(f->colour)) : std::string())) r->colour = f->colour;
            } else if (const auto* ap = std::get_if<AreaPattern>(&ins)) {
                if (o.primitive != Primitive::Area) continue;
                detail::paintAreaPattern(e, areaPath, *ap);
                record(po, DrawRecord::Kind::AreaPattern, DrawRecord::Hidden::No, list ? patternName(*ap, lib) : std::string());
            } else if (const auto* ls = std::get_if<LineStyle>(&ins)) {
                if (o.primitive != Primitive::Area && o.primitive != Primitive::Line) continue;
                detail::paintLines(e, item.parts, *ls);
                if (auto* r = record(po, DrawRecord::Kind::Line, DrawRecord::Hidden::No, list ? linePatternName(ls->pattern) : "")) r->colour = ls->colour;
            } else if (const auto* cl = std::get_if<ComplexLine>(&ins)) {
                if (o.primitive != Primitive::Area && o.primitive != Primitive::Line) continue;
                detail::paintComplexLines(e, item.parts, *cl);
                record(po, DrawRecord::Kind::ComplexLine, DrawRecord::Hidden::No, list ? lineStyleName(*cl, lib) : std::string());
            } else if (const auto* sy = std::get_if<Symbol>(&ins)) {
                const auto paintAt = [&](QPointF at) {
                    const QRectF box = detail::paintSymbol(e, at, *sy);
                    if (auto* r = record(po, DrawRecord::Kind::Symbol, DrawRecord::Hidden::No, list ? symbolName(*sy, lib) : std::string())) {
                        r->box = box;
                        r->displayPriority = priority;
                        r->rotationDeg = sy->rotationDeg;
                        r->trueBearing = sy->trueBearing;
                    }
                };
                if (o.primitive == Primitive::PointSet) {
                    for (const auto& part : item.parts)
                        for (const QPointF& pt : part)
                            if (picture.contains(pt)) paintAt(pt);
                } else {
                    paintAt(anchor());
                }
            } else if (const auto* snd = std::get_if<Sounding>(&ins)) {
                const bool ownPoint = snd->pointIndex >= 0 && !item.parts.empty() && snd->pointIndex < item.parts[0].size();
                const QPointF at = ownPoint ? item.parts[0][snd->pointIndex] : anchor();
                if (!picture.contains(at)) continue;
                const QRectF box = detail::paintSounding(e, at, *snd);
                occupied.Take(box);
                if (auto* r = record(po, DrawRecord::Kind::Sounding, DrawRecord::Hidden::No, list ? detail::soundingText(snd->depthM) : std::string())) {
                    r->box = box;
                    r->colour = snd->colour;
                }
            } else if (const auto* sec = std::get_if<LightSector>(&ins)) {
                detail::paintLightSector(e, anchor(), *sec);
                record(po, DrawRecord::Kind::LightSector, DrawRecord::Hidden::No, sec->directional ? "directional" : "sector");
            }
        }
    };

    // The picture in horizontal bands, one painter and symbol cache for each, painted side by side. Each
    // band painter covers the whole picture and is clipped to its rows: the painter's geometry is that of
    // the whole picture, so every pixel comes out as one painter would draw it. Areas, lines, symbols and
    // light sectors go to the bands; soundings and texts (text drawing keeps to one thread, and they take
    // their room in the picture in turn) and the draw events stay on the picture's own painter, in the same
    // order as before.
    detail::PictureBands* const bands = banded ? m_bands->begin(painter, ctx.size, m_evenBands ? std::vector<double>() : rowCosts.rows()) : nullptr;

    // How far beyond its geometry's box an item of area fills, area patterns, plain and complex lines only can
    // paint: its widest line (a plain line's strands and their mitres reach its width to either side of the
    // geometry), the farthest point of a complex line's pieces however they turn with the line and the
    // widest of its pens (joins and all), and a pixel of antialiasing. A band whose rows that reach misses
    // leaves the item out, since it could write none of them; every painting step sets the painter state it
    // uses, so the items after it are painted as before. Nothing for items of other instructions (symbols,
    // light sectors and texts are placed apart from the geometry).
    const auto plainReach = [](const Item& item, const detail::PaintEnv& e) -> std::optional<double> {
        double widest = 1;
        for (const Instruction& ins : item.symbolisation.instructions) {
            if (const auto* ls = std::get_if<LineStyle>(&ins)) {
                widest = std::max(widest, ls->width * 0.32 * e.pixelsPerMm);
            } else if (const auto* cl = std::get_if<ComplexLine>(&ins)) {
                if (!e.library || !e.cache || !e.colours) continue;   // not drawn
                const detail::LineStamp& stamp = e.cache->lineStyle(*e.library, cl->style, *e.colours, e.pixelsPerMm);
                double pen = stamp.remainder.widthF();
                for (const QPen& p : stamp.pens) pen = std::max(pen, p.widthF());
                double piece = 0;
                for (const auto& pc : stamp.pieces) {
                    const QRectF b = pc.path.boundingRect();
                    for (const QPointF c : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
                        piece = std::max(piece, std::hypot(c.x(), c.y()));
                }
                widest = std::max(widest, piece + pen);
            } else if (!std::holds_alternative<AreaFill>(ins) && !std::holds_alternative<AreaPattern>(ins)) {
                return std::nullopt;
            }
        }
        return widest + 2;
    };

    struct PendingText {
        const Item* item = nullptr;
        const Text* text = nullptr;
        QPointF at;
        int rank = 0;
    };
    // Runs of items for the bands wait until the picture's own painter is needed next (an item of its own, the
    // texts, a listener of the draw events) and are then painted in one go: the bands wait for each other at
    // the end of each go, and a go of several runs shares the work out more evenly. Fewer items than the
    // bands' smallest run are painted on the picture's own painter.
    struct BandRun {
        const std::vector<Item>* items = nullptr;
        std::size_t first = 0, last = 0;
    };
    std::vector<BandRun> forTheBands;
    std::size_t forTheBandsCount = 0;
    const auto paintWaiting = [&] {
        if (forTheBands.empty()) return;
        if (forTheBandsCount < detail::PictureBands::kSmallestRun) {
            for (const BandRun& r : forTheBands)
                for (std::size_t k = r.first; k < r.last; ++k) paintItem((*r.items)[k], envOf((*r.items)[k].pending->presentation.get()));
        } else {
            m_cache->setFrozen(true);
            bands->paint([&](QPainter& bandPainter) {
                const QRectF rows = bandPainter.clipBoundingRect();
                detail::PaintEnv e;
                const Presentation* eFor = nullptr;
                for (const BandRun& r : forTheBands)
                    for (std::size_t k = r.first; k < r.last; ++k) {
                        const Item& item = (*r.items)[k];
                        const Presentation* pres = item.pending->presentation.get();
                        if (pres != eFor) {
                            eFor = pres;
                            e = makeEnv(pres, &bandPainter, m_cache.get());
                        }
                        if (const std::optional<double> reach = plainReach(item, e); reach && !item.bounds.adjusted(-*reach, -*reach, *reach, *reach).intersects(rows))
                            continue;
                        paintItem(item, e);
                    }
            });
            m_cache->setFrozen(false);
        }
        forTheBands.clear();
        forTheBandsCount = 0;
    };

    std::vector<PendingText> texts;
    for (int layer = 0; layer < 10; ++layer) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto& items = layers[static_cast<std::size_t>(layer)];
        for (const Item& item : items) {
            if (!item.pending->presentation) continue;
            for (const Instruction& ins : item.symbolisation.instructions)
                if (const auto* tx = std::get_if<Text>(&ins)) texts.push_back({&item, tx, anchorPoint(item, screen), textRank(tx->group)});
        }
        for (std::size_t i = 0; i < items.size();) {
            std::size_t run = i;
            if (bands)
                while (run < items.size() && forBands(items[run])) ++run;
            if (run > i) {
                // The symbols, patterns and line styles are rendered here first, as one painter would have
                // them, and the bands read them from the frozen cache.
                for (std::size_t k = i; k < run; ++k)
                    for (const Instruction& ins : items[k].symbolisation.instructions) detail::prepareCache(envOf(items[k].pending->presentation.get()), ins);
                forTheBands.push_back({&items, i, run});
                forTheBandsCount += run - i;
                i = run;
                continue;
            }
            paintWaiting();
            if (const Presentation* pres = items[i].pending->presentation.get()) paintItem(items[i], envOf(pres));
            ++i;
        }
        if (layer == 8) {
            // Chart texts lie above every chart layer below 9 and below the listeners of 8100. Texts of
            // higher rank are placed first; a text that would overprint one placed before is left out.
            if (!texts.empty()) paintWaiting();
            std::stable_sort(texts.begin(), texts.end(), [](const PendingText& x, const PendingText& y) {
                if (x.rank != y.rank) return x.rank < y.rank;
                return x.item->symbolisation.displayPriority > y.item->symbolisation.displayPriority;
            });
            for (const PendingText& pt : texts) {
                const auto& po = *pt.item->pending;
                detail::PaintEnv& e = envOf(po.presentation.get());
                DrawRecord::Hidden why = DrawRecord::Hidden::No;
                detail::TextLayout layout;
                if (!isTextGroupShown(pt.text->group, mariner)) {
                    why = DrawRecord::Hidden::TextGroup;
                } else {
                    layout = detail::layoutText(e, pt.at, *pt.text);
                    if (!layout.box.intersects(screen)) why = DrawRecord::Hidden::OutsidePicture;
                    else if (!occupied.Free(layout.box)) why = DrawRecord::Hidden::Overprint;
                }
                if (why == DrawRecord::Hidden::No) {
                    occupied.Take(layout.box);
                    detail::paintText(e, layout, pt.text->colour);
                }
                if (auto* r = record(po, DrawRecord::Kind::Text, why, list ? pt.text->text : std::string())) {
                    r->box = layout.box;
                    r->textGroup = pt.text->group;
                    r->colour = pt.text->colour;
                    r->displayPriority = pt.item->symbolisation.displayPriority;
                }
            }
            texts.clear();
        }
        // A listener paints over what the layers below it have: what waits for the bands is painted first.
        const std::vector<IGeoDrawEvents*> sinks = listeners();
        if (!sinks.empty() || layer == 9) paintWaiting();
        m_layerMs[static_cast<std::size_t>(layer)] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        (void)raise(&painter, kDrawEventPriorities[static_cast<std::size_t>(layer)], sinks);
    }
    if (bands) m_bands->end();
    painter.restore();

    return com::S_OK;
}

void Player::SetPictureBands(int count)
{
    if (count == PictureBandCount()) return;
    m_bands = count > 1 ? std::make_unique<detail::PictureBands>(count) : nullptr;
}

int Player::PictureBandCount() const { return m_bands ? m_bands->Count() : 1; }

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
