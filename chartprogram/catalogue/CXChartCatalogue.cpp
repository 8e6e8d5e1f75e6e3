#include "chartprogram/catalogue/CXChartCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPainterPathStroker>
#include <QtGui/QPen>
#include <QtGui/QTextLayout>

#include "chartprogram/catalogue/CGeoClipper.h"
#include "chartprogram/catalogue/CMetricsEntry.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/chartengine/MapMetrics.h"
#include "platform/geodesy/GeoCover.h"
#include "platform/os/TextCodec.h"

namespace orveld::catalogue {

namespace {

using chartengine::ChartDatabasePtr;
using chartengine::DataSetKey;

QColor colourOf(std::uint32_t colorRef)
{
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF), static_cast<int>((colorRef >> 16) & 0xFF));
}

// The longitude, latitude pairs of an area variant; false for another type or fewer than one pair.
bool areaPoints(const com::Variant& area, std::vector<GeoPoint>& out)
{
    const com::Variant* v = &area;
    if (v->vt() == (com::VT_BYREF | com::VT_VARIANT)) v = v->referenced();
    if (!v || v->vt() != (com::VT_ARRAY | com::VT_UI4) || !v->array()) return false;
    const std::uint32_t pairs = v->elementCount() / 2;
    if (pairs < 1) return false;
    out.resize(pairs);
    for (std::uint32_t i = 0; i < pairs; ++i) out[i] = {v->array()->int32At(8u * i), v->array()->int32At(8u * i + 4)};
    return true;
}

// The bounding rectangle of the pairs, point by point: a longitude outside the span moves east when the step
// from the previous point eastwards is at most half the circle, else west.
GeoRect areaBounds(const std::vector<GeoPoint>& points)
{
    GeoRect r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (std::size_t i = 1; i < points.size(); ++i) {
        const GeoPoint p = points[i];
        r.lat1 = std::min(r.lat1, p.y);
        r.lat2 = std::max(r.lat2, p.y);
        const std::uint32_t offset = static_cast<std::uint32_t>(p.x) - static_cast<std::uint32_t>(r.lon1);
        const std::uint32_t span = static_cast<std::uint32_t>(r.lon2) - static_cast<std::uint32_t>(r.lon1);
        if (offset <= span) continue;
        const std::uint32_t step = static_cast<std::uint32_t>(p.x) - static_cast<std::uint32_t>(points[i - 1].x);
        if (step < 0x80000001u) r.lon2 = p.x;
        else r.lon1 = p.x;
    }
    return r;
}

// Whether the area meets the bounds: a point inside, a segment crossing them, or (closed) the bounds inside the
// polygon (an odd number of its edges crossing the line of the bounds' north edge west of them).
bool areaMeets(const std::vector<GeoPoint>& area, bool closed, const GeoRect& b)
{
    // Longitudes relative to the bounds' middle, so that bounds and area across the date line compare plainly.
    const std::uint32_t span = static_cast<std::uint32_t>(b.lon2) - static_cast<std::uint32_t>(b.lon1);
    const std::uint32_t middle = static_cast<std::uint32_t>(b.lon1) + span / 2;
    const double x1 = -static_cast<double>(span / 2), x2 = static_cast<double>(span - span / 2);
    const double y1 = b.lat1, y2 = b.lat2;
    std::vector<chartengine::PlanePoint> local(area.size());
    for (std::size_t i = 0; i < area.size(); ++i)
        local[i] = {static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(area[i].x) - middle)), static_cast<double>(area[i].y)};
    for (const chartengine::PlanePoint& p : local)
        if (p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2) return true;
    for (std::size_t i = 0; i + 1 < local.size(); ++i)
        if (chartengine::SegmentMeetsRect({x1, y1, x2, y2}, local[i], local[i + 1])) return true;
    if (!closed) return false;
    int crossings = 0;
    for (std::size_t i = 0; i + 1 < local.size(); ++i) {
        const chartengine::PlanePoint a = local[i], c = local[i + 1];
        if ((a.y > y2) == (c.y > y2)) continue;
        const double x = a.x + (y2 - a.y) * (c.x - a.x) / (c.y - a.y);
        if (x < x1) ++crossings;
    }
    return crossings % 2 == 1;
}

bool bandAndGroup(const com::ByteArray& record, std::uint32_t bandMask, std::int32_t group)
{
    const std::int32_t band = record.int32At(chartengine::dataset::kBand);
    if (band < 0 || band > 31 || !(bandMask & (1u << band))) return false;
    return group == -1 || record.int32At(chartengine::dataset::kGroup) == group;
}

}  // namespace

CXChartCatalogue::CXChartCatalogue() : m_catalogue(std::make_shared<cChartCatalogue>()) {}

CXChartCatalogue::~CXChartCatalogue() = default;

com::HRESULT CXChartCatalogue::QueryInterface(const com::Guid&, void** out)
{
    if (out) *out = nullptr;
    return com::E_NOINTERFACE;
}

std::uint32_t CXChartCatalogue::AddRef() { return m_refs.fetch_add(1) + 1; }
std::uint32_t CXChartCatalogue::Release() { return m_refs.fetch_sub(1) - 1; }

std::shared_ptr<const cChartCatalogue> CXChartCatalogue::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_catalogue;
}

void CXChartCatalogue::Publish(std::shared_ptr<const cChartCatalogue> catalogue)
{
    std::lock_guard lock(m_mutex);
    m_catalogue = std::move(catalogue);
}

void CXChartCatalogue::store(const ChartDatabasePtr& database, std::uint32_t bandMask)
{
    std::lock_guard lock(m_mutex);
    m_database = database;
    m_bandMask = bandMask;
}

com::HRESULT CXChartCatalogue::beginFill(const ChartDatabasePtr& database, FillKind kind, const com::Variant* area)
{
    Publish(std::make_shared<cChartCatalogue>());
    if (!database) return kind == FillKind::Area ? com::E_NOINTERFACE : com::S_OK;
    if (kind == FillKind::Area) {
        std::vector<GeoPoint> points;
        if (!area || !areaPoints(*area, points)) return com::E_FAIL;
    }
    // A database that cannot answer (not open) has no data sets to give.
    if (!database->IsOpen()) return com::E_NOINTERFACE;
    std::lock_guard lock(m_mutex);
    m_database.reset();
    m_bandMask = 0;
    return com::S_FALSE;   // go on
}

com::HRESULT CXChartCatalogue::GetDataset(std::int32_t index, com::Variant* out)
{
    if (!out) return com::E_POINTER;
    const auto c = Snapshot();
    if (index < 0 || index >= c->Count() || !c->Database()) return com::S_FALSE;
    const auto& e = c->Entries()[static_cast<std::size_t>(index)];
    com::ByteArray record;
    if (c->Database()->GetDataSetRecord(chartengine::MakeDataSetKey(e.Name()), record) != com::S_OK) return com::S_FALSE;
    *out = com::Variant::fromBytes(std::move(record));
    return com::S_OK;
}

com::HRESULT CXChartCatalogue::GetCount(std::int32_t* out)
{
    if (!out) return com::E_POINTER;
    *out = Snapshot()->Count();
    return com::S_OK;
}

com::HRESULT CXChartCatalogue::GetDatabase(ChartDatabasePtr* out)
{
    if (!out) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    *out = m_database;
    return com::S_OK;
}

com::HRESULT CXChartCatalogue::GetBandMask(std::uint32_t* out)
{
    if (!out) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    *out = m_bandMask;
    return com::S_OK;
}

com::HRESULT CXChartCatalogue::GetShowNames(bool* out)
{
    if (!out) return com::E_POINTER;
    *out = m_showNames.load();
    return com::S_OK;
}

com::HRESULT CXChartCatalogue::SetShowNames(bool show)
{
    m_showNames = show;
    return com::S_OK;
}

com::HRESULT CXChartCatalogue::GetName(std::int32_t index, std::string* out)
{
    const auto c = Snapshot();
    if (index < 0 || index >= c->Count()) return com::E_FAIL;
    if (!out) return com::E_POINTER;
    *out = c->Entries()[static_cast<std::size_t>(index)].Name();
    return com::S_OK;
}

com::HRESULT CXChartCatalogue::GetText(std::int32_t index, std::string* out)
{
    const auto c = Snapshot();
    if (index < 0 || index >= c->Count()) return com::E_FAIL;
    if (!out) return com::E_POINTER;
    *out = c->Entries()[static_cast<std::size_t>(index)].text;
    return com::S_OK;
}

com::HRESULT CXChartCatalogue::GetBounds(std::int32_t index, std::int32_t* west, std::int32_t* north, std::int32_t* east, std::int32_t* south)
{
    const auto c = Snapshot();
    if (index < 0 || index >= c->Count()) return com::E_FAIL;
    const GeoRect& b = c->Entries()[static_cast<std::size_t>(index)].bounds;
    if (west) *west = b.lon1;
    if (north) *north = b.lat2;
    if (east) *east = b.lon2;
    if (south) *south = b.lat1;
    return com::S_OK;
}

com::HRESULT CXChartCatalogue::FindIntersecting(std::int32_t start, std::int32_t west, std::int32_t north, std::int32_t east, std::int32_t south,
                                                std::int32_t* out)
{
    const auto c = Snapshot();
    const GeoRect r{west, south, east, north};
    for (std::int32_t i = std::max(start, 0); i < c->Count(); ++i) {
        if (CatalogueIntersects(c->Entries()[static_cast<std::size_t>(i)].bounds, r)) {
            if (out) *out = i;
            return com::S_OK;
        }
    }
    if (out) *out = -1;
    return com::S_FALSE;
}

com::HRESULT CXChartCatalogue::FillByBands(const ChartDatabasePtr& database, std::uint32_t bandMask, std::int32_t group)
{
    const com::HRESULT begun = beginFill(database, FillKind::Bands, nullptr);
    if (begun != com::S_FALSE) return begun;
    auto fill = std::make_shared<cChartCatalogue>();
    fill->SetDatabase(database);
    if (bandMask != 0) {
        for (const DataSetKey& key : database->DataSetKeys()) {
            com::ByteArray record;
            if (database->GetDataSetRecord(key, record) != com::S_OK || !bandAndGroup(record, bandMask, group)) continue;
            (void)fill->Add(record, key);   // an entry that cannot be held is left out
        }
    }
    Publish(std::move(fill));
    store(database, bandMask);
    return com::S_OK;
}

com::HRESULT CXChartCatalogue::FillFromList(const ChartDatabasePtr& database, const char* text)
{
    const com::HRESULT begun = beginFill(database, FillKind::List, nullptr);
    if (begun != com::S_FALSE) return begun;
    if (!text) return com::E_FAIL;
    auto fill = std::make_shared<cChartCatalogue>();
    fill->SetDatabase(database);
    const std::string list(text);
    std::size_t start = 0;
    for (std::size_t semicolon = list.find(';'); semicolon != std::string::npos; semicolon = list.find(';', start)) {
        const std::string name = list.substr(start, semicolon - start);
        start = semicolon + 1;
        if (name.size() != 8) continue;
        const DataSetKey key = chartengine::MakeDataSetKey(name);
        com::ByteArray record;
        if (database->GetDataSetRecord(key, record) != com::S_OK) continue;
        if (!fill->Add(record, key)) {
            Publish(std::make_shared<cChartCatalogue>());
            return com::E_FAIL;
        }
    }
    Publish(std::move(fill));
    std::lock_guard lock(m_mutex);
    m_database = database;
    return com::S_OK;
}

com::HRESULT CXChartCatalogue::FillByArea(const ChartDatabasePtr& database, const com::Variant& area, std::uint32_t bandMask, std::int32_t group)
{
    const com::HRESULT begun = beginFill(database, FillKind::Area, &area);
    if (begun != com::S_FALSE) return begun;
    std::vector<GeoPoint> points;
    (void)areaPoints(area, points);
    const bool closed = points.size() > 2 && points.front() == points.back();
    GeoCover cover;
    cover.asn(areaBounds(points));
    auto fill = std::make_shared<cChartCatalogue>();
    fill->SetDatabase(database);
    bool failed = false;
    for (const DataSetKey& key : database->DataSetKeys(&cover)) {
        com::ByteArray record;
        if (database->GetDataSetRecord(key, record) != com::S_OK) {
            failed = true;
            continue;
        }
        if (!bandAndGroup(record, bandMask, group)) continue;
        const GeoRect bounds{record.int32At(0), record.int32At(4), record.int32At(8), record.int32At(12)};
        if (areaMeets(points, closed, bounds)) (void)fill->Add(record, key);
    }
    const bool added = fill->Count() > 0;
    Publish(std::move(fill));
    if (failed || !added) return com::E_FAIL;
    store(database, bandMask);
    return com::S_OK;
}

namespace {

// Whether two references name the same catalogue: by the shared owner, which outlives the catalogue while a
// reference remains, so that a catalogue made later at the same address is never taken for a freed one. Kept
// layouts refer to their snapshot weakly: they must not keep a replaced catalogue (and its database) alive.
bool sameCatalogue(const std::weak_ptr<const cChartCatalogue>& a, const std::weak_ptr<const cChartCatalogue>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

struct CXChartCatalogue::LayoutKey {
    std::weak_ptr<const cChartCatalogue> catalogue;
    chartengine::TGeoProjectionInit init;
    bool projectionValid = false;
    bool turned = false;
    double rotation = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    QTransform transform;
    bool names = false;
    int fontHeight = 0;
    std::thread::id thread;
    QRect keptOff;

    bool operator==(const LayoutKey& o) const
    {
        return sameCatalogue(catalogue, o.catalogue) && init == o.init && projectionValid == o.projectionValid && turned == o.turned &&
               rotation == o.rotation && left == o.left && top == o.top && right == o.right && bottom == o.bottom && transform == o.transform &&
               names == o.names && fontHeight == o.fontHeight && thread == o.thread && keptOff == o.keptOff;
    }
};

// The names of one snapshot shaped once in one font size: shaping costs as much as drawing the glyphs. Glyph runs
// hold a font engine, which only its own thread may use.
struct CXChartCatalogue::NameGlyphs {
    std::weak_ptr<const cChartCatalogue> catalogue;
    int pixelSize = 0;
    std::thread::id thread;
    std::vector<QList<QGlyphRun>> runs;   // per entry
    std::vector<bool> shaped;
    double ascent = 0;                    // of the layout line: the runs' glyphs stand on it

    const QList<QGlyphRun>& of(std::size_t entry, const std::string& text, const QFont& font)
    {
        if (!shaped[entry]) {
            QTextLayout layout(os::toQString(text), font);
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid()) line.setLineWidth(1e6);
            layout.endLayout();
            if (line.isValid()) {
                runs[entry] = layout.glyphRuns();
                ascent = line.ascent();
            }
            shaped[entry] = true;
        }
        return runs[entry];
    }
};

// What one view of one snapshot draws, in drawing order: per entry its outline's lines and perhaps its name.
struct CXChartCatalogue::DrawLayout {
    LayoutKey key;
    // A polyline's points, stroked when drawn; or, from the view's second drawing on, the pen's stroke of them,
    // filled (where it is kept).
    struct Line {
        QPainterPath stroke;
        std::size_t first = 0, count = 0;
    };
    struct Item {
        std::size_t firstLine = 0, lineCount = 0;
        std::size_t entry = 0;
        bool named = false;
        QPointF baseline;   // pixels, of the name's first glyph
    };
    std::vector<QPointF> points;
    std::vector<Line> lines;
    std::vector<Item> items;
    // Points in pixels (the painter's frame only moves and mirrors), else in the painter's frame.
    bool pointsInPixels = false;
    // Whether the strokes were made: a view drawn once (one step of a pan) is not worth them.
    bool stroked = false;
    std::shared_ptr<NameGlyphs> glyphs;
};

namespace {

// The stroke the painter's pen of 2 gives the polyline, in pixels, or an empty path where that could differ by a
// pixel from the painter's own (points off the pixel grid, a repeated point, which a path drops).
QPainterPath strokeOf(const QPolygonF& polyline, const QPainterPathStroker& stroker)
{
    const auto n = polyline.size();
    if (n < 2) return {};
    for (qsizetype k = 0; k < n; ++k) {
        const QPointF q = polyline[k];
        if (q.x() != std::round(q.x()) || q.y() != std::round(q.y()) || (k > 0 && q == polyline[k - 1])) return {};
    }
    QPainterPath path;
    if (polyline.first() != polyline.last()) {
        path.addPolygon(polyline);
        return stroker.createStroke(path);
    }
    // The painter strokes a polyline that ends where it began as an open one, capped at both ends; a path would be
    // stroked as a closed ring. So the last segment is stroked on its own from its middle, where the two strokes
    // overlap exactly.
    if (n < 4) return {};
    const QPointF middle = (polyline[n - 2] + polyline[n - 1]) / 2;
    path.moveTo(polyline[0]);
    for (qsizetype k = 1; k + 1 < n; ++k) path.lineTo(polyline[k]);
    path.lineTo(middle);
    QPainterPath tail;
    tail.moveTo(middle);
    tail.lineTo(polyline[n - 1]);
    QPainterPath stroke = stroker.createStroke(path);
    stroke.addPath(stroker.createStroke(tail));
    return stroke;
}

// A frame that only moves and mirrors maps a pen's stroke exactly; any other one is left to the painter.
bool movesAndMirrors(const QTransform& t)
{
    return t.type() <= QTransform::TxScale && std::abs(t.m11()) == 1.0 && std::abs(t.m22()) == 1.0;
}

}  // namespace

std::shared_ptr<const CXChartCatalogue::DrawLayout> CXChartCatalogue::layoutFor(const LayoutKey& key, const cChartCatalogue& catalogue, const GeoRect& view,
                                                                                const chartengine::GeoProjection& projection,
                                                                                const chartengine::GeoViewport* viewport, const QFont& font)
{
    std::lock_guard lock(m_drawMutex);
    if (m_layout && m_layout->key == key) {
        // Only the key's thread uses the layout, and it is not drawing now.
        if (!m_layout->stroked && m_layout->pointsInPixels) {
            const QPainterPathStroker stroker(QPen(Qt::black, 2));
            QPolygonF polyline;
            for (DrawLayout::Line& line : m_layout->lines) {
                polyline.resize(static_cast<qsizetype>(line.count));
                std::copy_n(m_layout->points.begin() + static_cast<std::ptrdiff_t>(line.first), line.count, polyline.begin());
                line.stroke = strokeOf(polyline, stroker);
            }
        }
        m_layout->stroked = true;
        return m_layout;
    }
    m_layout.reset();
    if (key.names && (!m_glyphs || !sameCatalogue(m_glyphs->catalogue, key.catalogue) || m_glyphs->pixelSize != key.fontHeight || m_glyphs->thread != key.thread)) {
        m_glyphs = std::make_shared<NameGlyphs>();
        m_glyphs->catalogue = key.catalogue;
        m_glyphs->pixelSize = key.fontHeight;
        m_glyphs->thread = key.thread;
        m_glyphs->runs.resize(catalogue.Entries().size());
        m_glyphs->shaped.assign(catalogue.Entries().size(), false);
    }

    auto layout = std::make_shared<DrawLayout>();
    layout->key = key;
    layout->pointsInPixels = movesAndMirrors(key.transform);
    if (key.names) layout->glyphs = m_glyphs;
    const QTransform& toPixels = key.transform;
    const QRectF windowPixels = toPixels.mapRect(QRectF(QPointF(key.left, key.top), QPointF(key.right, key.bottom)).normalized());
    const QFontMetricsF nameMetrics(font);

    GeoCover cover;
    cover.asn(view);
    CMetricsEntry outline(2);
    auto* edge = new CEdgeEntry;
    outline.Edges()->Append(edge);
    edge->points.resize(5);
    chartengine::TMapMetrics metrics;
    QPolygonF polyline;
    const auto& entries = catalogue.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ChartCatalogueEntry& e = entries[i];
        if (!CatalogueIntersects(e.bounds, view)) continue;
        const GeoRect& b = e.bounds;
        edge->points[0] = {b.lon1, b.lat1};
        edge->points[1] = {b.lon1, b.lat2};
        edge->points[2] = {b.lon2, b.lat2};
        edge->points[3] = {b.lon2, b.lat1};
        edge->points[4] = {b.lon1, b.lat1};
        edge->rect = b;
        if (GetClippedMetrics(&outline, projection, cover, metrics, 0, nullptr) != com::S_OK) continue;
        DrawLayout::Item item;
        item.entry = i;
        item.firstLine = layout->lines.size();
        std::size_t at = 0;
        for (std::int32_t part = 0; part < metrics.partCount; ++part) {
            const auto n = static_cast<std::size_t>(metrics.counts[static_cast<std::size_t>(part)]);
            polyline.resize(static_cast<int>(n));
            for (std::size_t k = 0; k < n; ++k) {
                const chartengine::PlanePoint p = metrics.points[at + k];
                const chartengine::PlanePoint d = viewport ? viewport->PlaneToDevice(p) : p;
                polyline[static_cast<int>(k)] = QPointF(d.x, d.y);
            }
            at += n;
            DrawLayout::Line line;
            line.first = layout->points.size();
            line.count = n;
            for (const QPointF& q : polyline) layout->points.push_back(layout->pointsInPixels ? toPixels.map(q) : q);
            layout->lines.push_back(std::move(line));
        }
        item.lineCount = layout->lines.size() - item.firstLine;
        if (key.names && metrics.partCount == 1 && metrics.counts[0] > 2) {
            // The name below the outline's top left corner, kept inside the window.
            double minX = 1e300, minY = 1e300, maxX = -1e300;
            for (const QPointF& q : polyline) {
                const QPointF px = toPixels.map(q);
                minX = std::min(minX, px.x());
                minY = std::min(minY, px.y());
                maxX = std::max(maxX, px.x());
            }
            const double x = std::max(minX, windowPixels.left() + key.fontHeight);
            const double y = std::max(minY, windowPixels.top() + key.fontHeight);
            if (maxX - x > 15) {
                item.named = true;
                const QSizeF size(nameMetrics.horizontalAdvance(os::toQString(e.text)), nameMetrics.height());
                // The font's ascent is added when drawn.
                item.baseline = NamePlace(QPointF(x + 2, y + key.fontHeight + 2), size, maxX, windowPixels, key.keptOff);
                (void)m_glyphs->of(i, e.text, font);
            }
        }
        layout->items.push_back(item);
    }
    m_layout = layout;
    return layout;
}

// One view of the layer as the painter's device takes it: its layout, colours and the device's pixel grid. With
// an image, the layer drawn alone into a transparent picture of the device's size.
struct CXChartCatalogue::LayerPicture {
    LayoutKey layout;
    std::uint32_t colour1 = 0, colour3 = 0;
    QSize deviceSize;
    qreal pixelRatio = 1;
    QPainter::RenderHints hints;
    QImage image;

    bool sameView(const LayerPicture& o) const
    {
        return layout == o.layout && colour1 == o.colour1 && colour3 == o.colour3 && deviceSize == o.deviceSize && pixelRatio == o.pixelRatio &&
               hints == o.hints;
    }
};

void CXChartCatalogue::drawLayout(QPainter* dc, const DrawLayout& layout, const QFont& font, std::uint32_t colour1, std::uint32_t colour3)
{
    // The kept strokes are filled and the names take the pen, so that drawing turns from one to the other
    // without a change of the painter; only kept polylines change pen and (for a frame that turns or scales)
    // transform.
    const QTransform frame = dc->transform();
    const QPen boundary(colourOf(colour1), 2);
    const QBrush fill(colourOf(colour1));
    const QPen label(colourOf(colour3));
    dc->setBrush(Qt::NoBrush);
    dc->setBackgroundMode(Qt::TransparentMode);
    const QTransform pixels;
    const QTransform& lineFrame = layout.pointsInPixels ? pixels : frame;
    const QTransform* currentFrame = nullptr;
    const QPen* currentPen = nullptr;
    const auto use = [&](const QTransform& t, const QPen& pen) {
        if (currentFrame != &t && (!currentFrame || !(*currentFrame == t))) {
            dc->setTransform(t);
            currentFrame = &t;
        }
        if (currentPen != &pen) {
            dc->setPen(pen);
            currentPen = &pen;
        }
    };
    const double ascent = layout.key.names ? QFontMetrics(font).ascent() : 0.0;
    for (const DrawLayout::Item& item : layout.items) {
        for (std::size_t k = item.firstLine; k < item.firstLine + item.lineCount; ++k) {
            const DrawLayout::Line& line = layout.lines[k];
            if (!line.stroke.isEmpty()) {
                use(pixels, label);
                dc->fillPath(line.stroke, fill);
                continue;
            }
            use(lineFrame, boundary);
            dc->drawPolyline(layout.points.data() + line.first, static_cast<int>(line.count));
        }
        if (!item.named) continue;
        use(pixels, label);
        const QPointF origin(item.baseline.x(), item.baseline.y() + ascent - layout.glyphs->ascent);
        for (const QGlyphRun& run : layout.glyphs->runs[item.entry]) dc->drawGlyphRun(origin, run);
    }
}

void CXChartCatalogue::KeepNamesOff(const QRect& area)
{
    std::lock_guard lock(m_drawMutex);
    m_keptOff = area;
}

QPointF CXChartCatalogue::NamePlace(QPointF wanted, QSizeF size, double outlineRight, const QRectF& window, const QRectF& keptOff)
{
    QRectF name(wanted, size);
    if (!keptOff.isEmpty() && name.intersects(keptOff)) {
        // Beside the area while the name still starts inside its outline, else under it.
        if (outlineRight - (keptOff.right() + 2) > 15) name.moveLeft(keptOff.right() + 2);
        else name.moveTop(keptOff.bottom() + 2);
    }
    // Whole inside the window: a name at its right or bottom edge moves back in, never out at the left or top.
    if (name.right() > window.right() - 2) name.moveRight(window.right() - 2);
    if (name.bottom() > window.bottom() - 2) name.moveBottom(window.bottom() - 2);
    if (name.left() < window.left() + 2) name.moveLeft(window.left() + 2);
    if (name.top() < window.top() + 2) name.moveTop(window.top() + 2);
    return name.topLeft();
}

com::HRESULT CXChartCatalogue::Draw(QPainter* dc, const chartengine::GeoProjection* projection, const chartengine::GeoViewport* viewport,
                                    int left, int top, int right, int bottom, std::uint32_t colour1, std::uint32_t colour2, std::uint32_t colour3)
{
    if (!projection || !dc) return com::E_FAIL;
    const auto catalogue = Snapshot();
    // The view's rectangle, centred on the viewport's origin, in geographic units.
    const double w = std::abs(right - left), h = std::abs(bottom - top);
    chartengine::PlaneRect plane{-w / 2, -h / 2, w / 2, h / 2};
    if (viewport) plane = viewport->DeviceRectToPlane(plane);
    const auto geo = projection->PlaneRectToGeo(plane);
    if (!geo) return com::E_UNEXPECTED;
    const GeoRect view = *geo;
    if (catalogue->Count() == 0) return com::S_OK;
    (void)colour2;   // the second colour draws nothing of the outlines

    dc->save();
    com::HRESULT result = com::S_OK;
    try {
        const bool names = m_showNames.load();
        int fontHeight = 0;
        QFont font("Arial Narrow");
        if (names) {
            font.setBold(true);
            const int dpi = dc->device() ? dc->device()->logicalDpiY() : 96;
            fontHeight = (10 * dpi + 36) / 72;
            font.setPixelSize(std::max(fontHeight, 1));
        }
        const QTransform frame = dc->transform();
        LayerPicture wanted;
        wanted.layout = {catalogue, projection->GetInit(), projection->IsValid(), viewport != nullptr, viewport ? viewport->GetRotation() : 0.0,
                         left, top, right, bottom, frame, names, fontHeight, std::this_thread::get_id(), QRect()};
        if (names) {
            std::lock_guard lock(m_drawMutex);
            wanted.layout.keptOff = m_keptOff;
        }
        wanted.colour1 = colour1;
        wanted.colour3 = colour3;
        wanted.hints = dc->renderHints();
        // The layer's own picture can stand for it only where laying it over the device blends as drawing on it
        // does: a picture device, plain blending, no clip and no frame but the painter's transform.
        QPaintDevice* device = dc->device();
        bool layered = device && device->devType() == QInternal::Image && dc->compositionMode() == QPainter::CompositionMode_SourceOver &&
                       dc->opacity() == 1.0 && !dc->hasClipping();
        if (layered) {
            wanted.deviceSize = static_cast<QImage*>(device)->size();
            wanted.pixelRatio = device->devicePixelRatio();
            layered = dc->deviceTransform() == frame * QTransform::fromScale(wanted.pixelRatio, wanted.pixelRatio);
        }

        std::shared_ptr<const LayerPicture> kept;
        bool drawnBefore = false;
        if (layered) {
            std::lock_guard lock(m_drawMutex);
            if (m_picture && m_picture->sameView(wanted)) {
                if (!m_picture->image.isNull()) kept = m_picture;
                else drawnBefore = true;
            }
        }
        if (!kept) {
            const auto layout = layoutFor(wanted.layout, *catalogue, view, *projection, viewport, font);
            QImage image;
            if (drawnBefore) {
                // The view's second drawing: the view stays, so its layer is worth a picture of its own.
                image = QImage(wanted.deviceSize, QImage::Format_ARGB32_Premultiplied);
                if (!image.isNull()) {
                    image.setDevicePixelRatio(wanted.pixelRatio);
                    image.fill(Qt::transparent);
                    QPainter layer(&image);
                    layer.setRenderHints(wanted.hints);
                    layer.setTransform(frame);
                    drawLayout(&layer, *layout, font, colour1, colour3);
                }
            }
            if (image.isNull()) {
                drawLayout(dc, *layout, font, colour1, colour3);
            }
            if (layered) {
                auto picture = std::make_shared<LayerPicture>(std::move(wanted));
                picture->image = std::move(image);
                std::lock_guard lock(m_drawMutex);
                m_picture = picture;
                if (!picture->image.isNull()) kept = std::move(picture);
            }
        }
        if (kept) {
            dc->resetTransform();
            dc->drawImage(QPointF(0, 0), kept->image);
        }
    } catch (...) {
        result = com::E_UNEXPECTED;
    }
    dc->restore();
    return result;
}

void InstallChartCatalogue()
{
    SetChartCatalogueFactory([] { return std::make_shared<CXChartCatalogue>(); });
}

}  // namespace orveld::catalogue
