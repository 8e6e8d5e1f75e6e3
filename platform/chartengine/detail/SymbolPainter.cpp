/*
 * Draws the chart's symbology instructions with QPainter: area fills and patterns, plain and
 * complex lines, symbols, soundings, light sectors and texts. Symbols, pattern tiles and complex
 * line styles are first rendered from the library's vector items, at the screen's resolution and
 * in the current palette, and kept in a SymbolCache; the paint functions then place the finished
 * image, brush or stamp. prepareCache asks for the same entries ahead of drawing, because once the
 * cache is frozen a miss is rendered into a per-thread spare and not stored. Font metrics and
 * laid-out texts are cached per thread. Layout functions measure a text or sounding, and their
 * paint counterparts draw from that result.
 */
#include "platform/chartengine/SymbolPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPainter>
#include <QPen>
#include <QStaticText>

namespace orveld::chartengine::detail {

namespace {

using CT = ColourToken;

constexpr double kDegToRad = M_PI / 180.0;
// The limit holds for symbols, patterns and line styles separately. It is tested before an
// insertion, so a map can reach 6001 entries before it is emptied as a whole.
constexpr std::size_t kMaxCacheEntries = 6000;

// Lines thinner than 1.5 px are drawn 1 px wide: the painter then takes its one-pixel line path instead of
// outlining every segment (a 0.32 mm line is 1.2 px at 96 dpi; the difference does not show).
double lineWidth(double widthPx) { return widthPx < 1.5 ? 1.0 : widthPx; }

// Screen angle (clockwise from up) of a true bearing.
double screenAngle(const PaintEnv& env, double bearingDeg) { return bearingDeg - env.chartRotationDeg; }

// Gives one colour for an item. An object colour index beyond the object's count falls back to
// CHMGD, so missing attributes still show. For Bands only the first colour comes back; the bands
// themselves are painted by fillBands.
QColor resolve(const ColourSet& colours, const PaintColour& c, const ObjectColours& object, int alpha)
{
    switch (c.kind) {
    case PaintColour::Kind::Token: return qcolour(colours, c.token, alpha);
    case PaintColour::Kind::Object:
        return qcolour(colours, c.objectIndex < object.count ? object.tokens[c.objectIndex] : CT::CHMGD, alpha);
    case PaintColour::Kind::Bands:
        if (object.count > 0) return qcolour(colours, object.tokens[0], alpha);
        return c.hasFallback ? qcolour(colours, c.token, alpha) : QColor(Qt::transparent);
    case PaintColour::Kind::None: break;
    }
    return QColor(Qt::transparent);
}

// Steps 0, 1, 2 and 3 give alpha 255, 191, 127 and 63. Larger values count as 3, so an item does
// not vanish altogether.
int alphaOf(std::uint8_t transparency) { return 255 - 64 * std::min<int>(transparency, 3); }

// Builds the pen for an item's outline in pixels. The points are mapped before drawing, so the
// painter does not scale the pen and the width has to be scaled here.
QPen itemPen(const ColourSet& colours, const VectorItem& item, const ObjectColours& object, double pxPerUnit)
{
    // A NoPen result is how callers learn that the item has no outline; they test the style before
    // stroking.
    if (item.stroke.kind == PaintColour::Kind::None || item.width <= 0) return QPen(Qt::NoPen);
    const double w = std::max(0.8, item.width * pxPerUnit);
    QPen pen(resolve(colours, item.stroke, object, alphaOf(item.transparency)), w, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
    if (item.kind == VectorItem::Kind::Polyline) pen.setCapStyle(Qt::RoundCap);
    // Qt counts dash lengths in pen widths, hence the division by w. A dash of 300 units at 0.04
    // px per unit is 12 px, which for a 1.2 px pen is entered as 10.
    if (item.dashOn > 0 && item.dashOff > 0) pen.setDashPattern({item.dashOn * pxPerUnit / w, item.dashOff * pxPerUnit / w});
    return pen;
}

// Fills a shape with the object's colours in the bands of its colour pattern (COLPAT 2 vertical bands,
// otherwise horizontal bands from the top).
void fillBands(QPainter& p, const QPainterPath& shape, const ColourSet& colours, const ObjectColours& object, int alpha)
{
    // A single colour needs neither clip nor bands, so the shape is filled directly.
    if (object.count <= 1) {
        p.fillPath(shape, resolve(colours, PaintColour{PaintColour::Kind::Bands, CT::CHBLK, false, 0}, object, alpha));
        return;
    }
    const QRectF box = shape.boundingRect();
    const bool vertical = object.pattern == 2;
    // The clip to the shape must not reach later drawing, so the painter's state is saved here and
    // restored after the last band.
    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    for (int i = 0; i < object.count; ++i) {
        // Each band is half a pixel longer than its share, so the next one overlaps it and no seam
        // shows. Three colours on a box 30 px high start at 0, 10 and 20 and are 10.5 px high; the
        // clip cuts what sticks out of the last.
        QRectF band = vertical ? QRectF(box.left() + box.width() * i / object.count, box.top(), box.width() / object.count + 0.5, box.height())
                               : QRectF(box.left(), box.top() + box.height() * i / object.count, box.width(), box.height() / object.count + 0.5);
        p.fillRect(band, qcolour(colours, object.tokens[static_cast<std::size_t>(i)], alpha));
    }
    p.restore();
}

// Banded fills take their own route because a single QColor cannot carry several colours; the
// other kinds resolve to one colour for the whole shape.
void fillShape(QPainter& p, const QPainterPath& shape, const ColourSet& colours, const VectorItem& item, const ObjectColours& object)
{
    const int alpha = alphaOf(item.transparency);
    if (item.fill.kind == PaintColour::Kind::None) return;
    if (item.fill.kind == PaintColour::Kind::Bands) {
        if (object.count == 0 && !item.fill.hasFallback) return;
        fillBands(p, shape, colours, object, alpha);
        return;
    }
    p.fillPath(shape, resolve(colours, item.fill, object, alpha));
}

// What tells fonts apart for the caches below (QFont::key() formats a string on every call).
struct FontKey {
    QString family;
    // Both sizes are kept because a QFont sized in pixels reports -1 for its point size and the
    // other way round. Fonts that differ in an attribute not listed in this key share cache
    // entries, so add it here before using such fonts.
    int pixelSize = 0;
    double pointSize = 0;
    int weight = 0;
    bool italic = false;
    bool operator==(const FontKey&) const = default;
};
FontKey fontKey(const QFont& f) { return {f.family(), f.pixelSize(), f.pointSizeF(), f.weight(), f.italic()}; }

struct TextKey {
    FontKey font;
    QString text;
    bool operator==(const TextKey&) const = default;
};

struct KeyHash {
    std::size_t operator()(const FontKey& k) const noexcept
    {
        return qHashMulti(0, k.family, k.pixelSize, k.pointSize, k.weight, k.italic);
    }
    // The font's hash goes into the text's, so the same string in two fonts hashes differently.
    std::size_t operator()(const TextKey& k) const noexcept { return qHashMulti((*this)(k.font), k.text); }
};

// Font metrics are costly to build; drawing threads keep theirs per font.
const QFontMetricsF& metrics(const QFont& font)
{
    // Being per thread, the cache needs no lock. The unique_ptr is there because operator[] must
    // create an empty value and QFontMetricsF has no default constructor. Entries are not removed,
    // so the returned reference stays good for the thread's life.
    thread_local std::unordered_map<FontKey, std::unique_ptr<QFontMetricsF>, KeyHash> cache;
    auto& m = cache[fontKey(font)];
    if (!m) m = std::make_unique<QFontMetricsF>(font);
    return *m;
}

// Laid-out texts (soundings and chart texts repeat from picture to picture), per font and string, with
// their advance.
struct CachedText {
    QStaticText text;
    double advance = 0;
};
// The reference holds until a later call on the same thread empties the cache; read the advance or
// draw the text before asking for many others.
const CachedText& cachedText(const QFont& font, const QString& text)
{
    thread_local std::unordered_map<TextKey, CachedText, KeyHash> cache;
    // Emptying comes before the lookup, so the entry handed out below is not one that was just
    // destroyed.
    if (cache.size() > 20000) cache.clear();   // bound the memory of long sessions over many charts
    TextKey key{fontKey(font), text};
    auto it = cache.find(key);
    if (it == cache.end()) {
        CachedText c;
        c.text.setText(text);
        // With Qt's default format a text containing markup characters could be taken for rich
        // text; plain text shows them as they are.
        c.text.setTextFormat(Qt::PlainText);
        c.text.setPerformanceHint(QStaticText::AggressiveCaching);
        // Laying out now, with the font it will be drawn in, spares the first drawing that work.
        // The painter must have the same font set when the text is drawn, or Qt lays it out again.
        c.text.prepare(QTransform(), font);
        c.advance = metrics(font).horizontalAdvance(text);
        it = cache.emplace(std::move(key), std::move(c)).first;
    }
    return it->second;
}

// Draws a text with its baseline's left end at `base`.
void drawTextAt(QPainter& p, const QFont& font, QPointF base, const QString& text)
{
    const QFontMetricsF& fm = metrics(font);
    p.setFont(font);
    // drawStaticText takes the top left corner of the text, so the baseline is raised by the
    // ascent.
    p.drawStaticText(QPointF(base.x(), base.y() - fm.ascent()), cachedText(font, text).text);
}

// Point along a polyline at distance s, with the direction there.
struct Walker {
    // Only a reference is kept: the polygon must outlive the walker and stay unchanged. Locating
    // points needs at least two vertices, which paintComplexLines checks before building one.
    const QPolygonF& line;
    // Distance from the start to each vertex, one entry per vertex and never decreasing, which the
    // binary search in segmentAt relies on.
    std::vector<double> cumulative;
    explicit Walker(const QPolygonF& l) : line(l)
    {
        cumulative.reserve(static_cast<std::size_t>(l.size()));
        double total = 0;
        cumulative.push_back(0);
        for (int i = 1; i < l.size(); ++i) {
            const QPointF d = l[i] - l[i - 1];
            total += std::hypot(d.x(), d.y());
            cumulative.push_back(total);
        }
    }
    [[nodiscard]] double length() const { return cumulative.empty() ? 0 : cumulative.back(); }
    // Returns the index of the segment's end vertex, from 1 to the last. With distances {0, 10,
    // 25}, 4 gives 1, 10 gives 2 (a vertex belongs to the segment that follows) and 25 is held at
    // 2. Repeated vertices inside the line are stepped over.
    [[nodiscard]] std::size_t segmentAt(double s) const
    {
        const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), s);
        std::size_t i = static_cast<std::size_t>(it - cumulative.begin());
        if (i == 0) i = 1;
        return std::min(i, cumulative.size() - 1);
    }
    [[nodiscard]] QPointF pointAt(double s, std::size_t seg) const
    {
        // A segment of no length would divide by zero, so its start point is used. Otherwise, for
        // distances {0, 10, 25}, s = 16 in segment 2 lies at t = 6 / 15 = 0.4. The clamp keeps
        // distances beyond the line on its end vertex.
        const double len = cumulative[seg] - cumulative[seg - 1];
        const double t = len > 0 ? (s - cumulative[seg - 1]) / len : 0;
        const QPointF a = line[static_cast<int>(seg - 1)], b = line[static_cast<int>(seg)];
        return a + (b - a) * std::clamp(t, 0.0, 1.0);
    }
    // Appends the piece [from, to] of the line to path.
    void addPiece(QPainterPath& path, double from, double to) const
    {
        if (to <= from) return;
        std::size_t seg = segmentAt(from);
        path.moveTo(pointAt(from, seg));
        // Adds the vertices lying inside the piece, so it bends with the line. For distances {0,
        // 10, 25, 40} the piece from 4 to 30 passes vertices 1 and 2 and ends a third of the way
        // along segment 3. The loop stops at the last segment, which keeps the index valid.
        while (seg + 1 < cumulative.size() && cumulative[seg] < to) {
            path.lineTo(line[static_cast<int>(seg)]);
            ++seg;
        }
        path.lineTo(pointAt(to, std::min(seg, cumulative.size() - 1)));
    }
};

// The result depends on the order of the values mixed in, so equal keys must be mixed in the same
// order.
std::uint64_t mix(std::uint64_t h, std::uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

SymbolCache::SymbolImage renderSymbol(const SymbolDefinition& def, const ColourSet& colours, const ObjectColours& object, double pxPerMm,
                                      int rotationDeg)
{
    // Definitions are in hundredths of a millimetre: at 4 px per mm one unit is 0.04 px, and a
    // height of 400 units gives 16 px.
    const double scale = pxPerMm / 100.0;
    // The box around the pivot, rotated.
    const QRectF box(-def.pivot.x(), -def.pivot.y(), def.size.width(), def.size.height());
    QTransform rot;
    rot.rotate(rotationDeg);
    const QRectF turned = rot.mapRect(QRectF(box.topLeft() * scale, box.size() * scale));
    // Room for antialiased edges and for strokes reaching past the nominal box. paintSymbol takes
    // the same 2 px off the box it returns, so change both together.
    const int margin = 2;
    // At 4 px per mm, a 280 by 400 box with its pivot in the middle spans -5.6..5.6 and -8..8 px.
    // That gives left = -8, top = -10, an image of 16 by 20 px and the pivot at (8, 10).
    const int left = static_cast<int>(std::floor(turned.left())) - margin;
    const int top = static_cast<int>(std::floor(turned.top())) - margin;
    const int width = static_cast<int>(std::ceil(turned.right())) + margin - left;
    const int height = static_cast<int>(std::ceil(turned.bottom())) + margin - top;
    SymbolCache::SymbolImage out;
    // Clamping bounds the memory a single symbol can take. The pivot is not moved for it, so a
    // larger symbol loses its right and lower parts but stays in place.
    out.image = QImage(std::clamp(width, 1, 2048), std::clamp(height, 1, 2048), QImage::Format_ARGB32_Premultiplied);
    out.image.fill(Qt::transparent);
    out.pivot = QPointF(-left, -top);
    QPainter p(&out.image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QTransform t;
    // Qt applies the step added last first: the symbol's pivot goes to the origin, then the
    // drawing is scaled, turned about it and moved to the pivot's pixel in the image.
    t.translate(out.pivot.x(), out.pivot.y());
    t.rotate(rotationDeg);
    t.scale(scale, scale);
    t.translate(-def.pivot.x(), -def.pivot.y());
    drawItems(p, def.items, t, colours, object);
    return out;
}

// The built-in fallback when even the library's question mark is missing.
const SymbolDefinition& bareQuestionMark()
{
    // Built at the first use and shared from then on; C++ makes the initialisation of a local
    // static safe between threads.
    static const SymbolDefinition d = [] {
        SymbolDefinition s;
        s.name = std::string("QUESMRK1");
        s.size = QSizeF(280, 400);
        s.pivot = QPointF(140, 200);
        VectorItem t;
        t.kind = VectorItem::Kind::Text;
        // Text items take their colour from the stroke, not from the fill.
        t.stroke = PaintColour{PaintColour::Kind::Token, CT::CHMGD, false, 0};
        t.points = {QPointF(140, 200)};
        // For a text item the radius is the font's pixel size in definition units: 400 at 4 px per
        // mm gives a 16 px font.
        t.radius = 400;
        t.bold = true;
        t.text = std::string(1, '?');
        s.items.push_back(t);
        return s;
    }();
    return d;
}

}  // namespace

QColor qcolour(const ColourSet& colours, ColourToken token, int alpha)
{
    // The remainder keeps a token beyond the table inside it, so it gives some colour of the
    // palette instead of reading outside the array.
    const ColorRef c = colours[static_cast<std::size_t>(token) % colours.size()];
    return QColor(redOf(c), greenOf(c), blueOf(c), alpha);
}

// Reduces a whole palette to one number for the cache keys. Renderings for different palettes can
// therefore stay in the cache side by side, and a change of palette needs no clear().
std::uint64_t paletteKey(const ColourSet& colours)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (ColorRef c : colours) h = mix(h, c);
    return h;
}

// Draws the items in list order, later ones over earlier ones. Points are mapped here and drawn in
// the painter's own coordinates. The painter's pen and brush may be left changed.
void drawItems(QPainter& p, const std::vector<VectorItem>& items, const QTransform& transform, const ColourSet& colours,
               const ObjectColours& object)
{
    // Pixels per item unit along x (the transform may rotate).
    const double pxPerUnit = std::hypot(transform.m11(), transform.m12());
    for (const VectorItem& item : items) {
        switch (item.kind) {
        case VectorItem::Kind::Polygon: {
            QPainterPath shape;
            shape.addPolygon(transform.map(QPolygonF(QList<QPointF>(item.points.begin(), item.points.end()))));
            shape.closeSubpath();
            // The fill comes before the outline, which would otherwise lose its inner half under
            // the fill.
            fillShape(p, shape, colours, item, object);
            const QPen pen = itemPen(colours, item, object, pxPerUnit);
            if (pen.style() != Qt::NoPen) p.strokePath(shape, pen);
            break;
        }
        case VectorItem::Kind::Polyline: {
            const QPen pen = itemPen(colours, item, object, pxPerUnit);
            if (pen.style() == Qt::NoPen) break;
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(transform.map(QPolygonF(QList<QPointF>(item.points.begin(), item.points.end()))));
            break;
        }
        case VectorItem::Kind::Circle: {
            QPainterPath shape;
            const QPointF c = transform.map(item.points[0]);
            // The radius follows the x scale, so a circle stays round even where the x and y
            // scales differ slightly, as in pattern tiles.
            const double r = item.radius * pxPerUnit;
            shape.addEllipse(c, r, r);
            fillShape(p, shape, colours, item, object);
            const QPen pen = itemPen(colours, item, object, pxPerUnit);
            if (pen.style() != Qt::NoPen) p.strokePath(shape, pen);
            break;
        }
        case VectorItem::Kind::Text: {
            QFont font(QStringLiteral("DejaVu Sans"));
            // Qt refuses pixel sizes of zero or less, and smaller glyphs would be unreadable,
            // hence the floor of 4.
            font.setPixelSize(std::max(4, static_cast<int>(std::lround(item.radius * pxPerUnit))));
            font.setBold(item.bold);
            QPainterPath glyphs;
            glyphs.addText(0, 0, font, QString::fromLatin1(item.text.data(), static_cast<int>(item.text.size())));
            // Centre the glyphs' ink on the point, upright whatever the rotation.
            const QRectF ink = glyphs.boundingRect();
            const QPointF c = transform.map(item.points[0]);
            glyphs.translate(c - ink.center());
            p.fillPath(glyphs, resolve(colours, item.stroke, object, alphaOf(item.transparency)));
            break;
        }
        }
    }
}

std::size_t SymbolCache::KeyHash::operator()(const Key& k) const noexcept
{
    std::uint64_t h = mix(k.palette, k.kind);
    h = mix(h, k.index);
    h = mix(h, static_cast<std::uint32_t>(k.rotation));
    h = mix(h, static_cast<std::uint32_t>(k.pitch));
    // Only the tokens in use are mixed in; the count and the pattern follow as one number, for
    // example 2 colours with pattern 2 as 34.
    for (std::size_t i = 0; i < k.colours.count; ++i) h = mix(h, static_cast<std::uint64_t>(k.colours.tokens[i]));
    h = mix(h, k.colours.count * 16u + k.colours.pattern);
    return static_cast<std::size_t>(h);
}

const SymbolCache::SymbolImage& SymbolCache::symbol(const S52Library& lib, const Symbol& s, const ColourSet& colours, double pxPerMm,
                                                    int screenRotationDeg)
{
    // An index outside the library leads to the library's question mark and, failing that, to the
    // built-in one, so an unknown symbol still leaves a mark on the chart.
    const SymbolDefinition& def = s.symbol < lib.symbols().size() ? lib.symbols()[s.symbol]
                                  : lib.questionMarkSymbol() < lib.symbols().size() ? lib.symbols()[lib.questionMarkSymbol()]
                                                                                     : bareQuestionMark();
    Key key;
    key.palette = paletteKey(colours);
    key.kind = 1;
    // The index asked for, not that of the fallback, so each unknown symbol has its own entry.
    key.index = s.symbol;
    // Brings equal angles to one key: -90 becomes 270 and 450 becomes 90.
    key.rotation = ((screenRotationDeg % 360) + 360) % 360;
    // Stored as an integer in thousandths of a pixel per mm, so that keys compare exactly: 3.78
    // becomes 3780.
    key.pitch = static_cast<std::int32_t>(std::lround(pxPerMm * 1000));
    key.colours = s.colours;
    // Only the colours the drawing uses tell renderings apart.
    const bool usesObject = std::any_of(def.items.begin(), def.items.end(), [](const VectorItem& i) {
        return i.fill.kind == PaintColour::Kind::Object || i.fill.kind == PaintColour::Kind::Bands || i.stroke.kind == PaintColour::Kind::Object;
    });
    // With the colours reset, a symbol that ignores them is rendered once for all objects. The
    // rendering below is given the key's colours, so image and key agree.
    if (!usesObject) key.colours = ObjectColours{};
    auto it = m_symbols.find(key);
    // While frozen, a miss leaves the map untouched, so other threads can go on reading it. The
    // image goes into this thread's spare, which the next such miss overwrites: use the reference
    // before asking for another symbol. The relaxed load orders nothing, so filling must be
    // finished and made visible to readers by other means.
    if (it == m_symbols.end() && m_frozen.load(std::memory_order_relaxed)) {
        thread_local SymbolImage spare;
        spare = renderSymbol(def, colours, key.colours, pxPerMm, key.rotation);
        return spare;
    }
    if (it == m_symbols.end()) {
        // Emptying the map ends every reference handed out from it before, so do not hold a symbol
        // across another call while the cache is not frozen.
        if (m_symbols.size() > kMaxCacheEntries) m_symbols.clear();
        it = m_symbols.emplace(key, renderSymbol(def, colours, key.colours, pxPerMm, key.rotation)).first;
    }
    return it->second;
}

// Renders one repeat of the pattern as a tile and wraps it in a texture brush. Patterns take no
// object colours, so those stay at their default in the key.
const QBrush& SymbolCache::pattern(const S52Library& lib, std::uint16_t pattern, const ColourSet& colours, double pxPerMm)
{
    Key key;
    key.palette = paletteKey(colours);
    key.kind = 2;
    key.index = pattern;
    key.pitch = static_cast<std::int32_t>(std::lround(pxPerMm * 1000));
    auto it = m_patterns.find(key);
    if (it != m_patterns.end()) return it->second;
    const bool frozen = m_frozen.load(std::memory_order_relaxed);
    if (!frozen && m_patterns.size() > kMaxCacheEntries) m_patterns.clear();
    // A pattern outside the library keeps this empty brush. It is cached too, and paintAreaPattern
    // recognises it by its style and draws nothing.
    QBrush brush(Qt::NoBrush);
    if (pattern < lib.patterns().size()) {
        const PatternDefinition& def = lib.patterns()[pattern];
        const double scale = pxPerMm / 100.0;
        const int w = std::clamp(static_cast<int>(std::lround(def.spacing.width() * scale)), 2, 1024);
        const int h = std::clamp(static_cast<int>(std::lround(def.spacing.height() * scale)), 2, 1024);
        // A staggered pattern needs two rows in its tile, because it repeats only after the
        // shifted row.
        QImage tile(w, def.staggered ? 2 * h : h, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The scale is taken from the rounded tile, not from the resolution, so the drawing fills
        // it exactly and repeats without a step. A spacing of 1000 units at 3.78 px per mm gives
        // 37.8, a tile of 38 px and a scale of 0.038.
        const double sx = w / def.spacing.width();
        const double sy = h / def.spacing.height();
        auto at = [&](double dx, double dy) {
            QTransform t;
            t.translate(dx, dy);
            t.scale(sx, sy);
            drawItems(p, def.items, t, colours, ObjectColours{});
        };
        at(0, 0);
        if (def.staggered) {
            // The second row is drawn twice, half a tile to the right and half a tile to the left,
            // so what is cut at one edge appears at the other. For a 38 px tile the shifts are 19
            // and -19.
            at(w / 2.0, h);
            at(-w / 2.0, h);
        }
        // The painter must let go of the tile before the brush shares its image.
        p.end();
        brush = QBrush(tile);
    }
    if (frozen) {
        thread_local QBrush spare;
        spare = brush;
        return spare;
    }
    return m_patterns.emplace(key, brush).first->second;
}

// Prepares one repeat of a line style in pixels: dashes as ranges along the line, everything else
// as ready paths with indices into the stamp's pens and brushes. paintComplexLines then only has
// to place them.
const LineStamp& SymbolCache::lineStyle(const S52Library& lib, std::uint16_t style, const ColourSet& colours, double pxPerMm)
{
    Key key;
    key.palette = paletteKey(colours);
    key.kind = 3;
    key.index = style;
    key.pitch = static_cast<std::int32_t>(std::lround(pxPerMm * 1000));
    auto it = m_lines.find(key);
    if (it != m_lines.end()) return it->second;
    const bool frozen = m_frozen.load(std::memory_order_relaxed);
    if (!frozen && m_lines.size() > kMaxCacheEntries) m_lines.clear();
    LineStamp stamp;
    if (style < lib.lineStyles().size()) {
        const LineStyleDefinition& def = lib.lineStyles()[style];
        const double scale = pxPerMm / 100.0;
        // The floor of 2 px limits how many repeats a line can ask for when the style is tiny on
        // the screen.
        stamp.repeat = std::max(2.0, def.repeat * scale);
        const ObjectColours none;
        // Equal pens share an index, so paintComplexLines can gather all their pieces in one path
        // and stroke it once.
        auto penIndex = [&](const QPen& pen) {
            for (std::size_t i = 0; i < stamp.pens.size(); ++i)
                if (stamp.pens[i] == pen) return static_cast<int>(i);
            stamp.pens.push_back(pen);
            return static_cast<int>(stamp.pens.size() - 1);
        };
        auto brushIndex = [&](const QColor& c) {
            for (std::size_t i = 0; i < stamp.brushes.size(); ++i)
                if (stamp.brushes[i].color() == c) return static_cast<int>(i);
            stamp.brushes.emplace_back(c);
            return static_cast<int>(stamp.brushes.size() - 1);
        };
        bool haveRemainder = false;
        for (const VectorItem& item : def.items) {
            QPen pen = itemPen(colours, item, none, scale);
            if (pen.style() != Qt::NoPen) pen.setWidthF(lineWidth(pen.widthF()));
            // A plain two-point stroke lying on the axis of the line becomes a dash, which follows
            // the line round its bends. Anything off the axis, or with dashes of its own, is
            // placed as a rigid piece.
            const bool straight = item.kind == VectorItem::Kind::Polyline && item.points.size() == 2 &&
                                  std::fabs(item.points[0].y()) < 1e-6 && std::fabs(item.points[1].y()) < 1e-6 && item.dashOn <= 0;
            if (straight) {
                if (pen.style() == Qt::NoPen) continue;
                // itemPen gives polylines round caps, which would lengthen each dash by half a
                // width at both ends and narrow the gaps.
                pen.setCapStyle(Qt::FlatCap);
                // The ends are put in order because addPiece draws nothing when the end does not
                // lie beyond the start.
                const double a = std::min(item.points[0].x(), item.points[1].x()) * scale;
                const double b = std::max(item.points[0].x(), item.points[1].x()) * scale;
                stamp.dashes.push_back({a, b, penIndex(pen)});
                // The first dash's pen also draws the end of a line that is too short for another
                // full repeat.
                if (!haveRemainder) {
                    stamp.remainder = pen;
                    haveRemainder = true;
                }
                continue;
            }
            // Other items are placed as pieces anchored at their centre along the line.
            double minX = 1e9, maxX = -1e9;
            for (const QPointF& q : item.points) {
                minX = std::min(minX, q.x() - (item.kind == VectorItem::Kind::Circle ? item.radius : 0));
                maxX = std::max(maxX, q.x() + (item.kind == VectorItem::Kind::Circle ? item.radius : 0));
            }
            // A shape from 200 to 400 units is anchored at 300, which at 4 px per mm puts it 12 px
            // into the repeat. Only x is centred; y keeps its distance from the line.
            const double anchor = (minX + maxX) / 2.0;
            LineStamp::Piece piece;
            piece.at = anchor * scale;
            QTransform t;
            t.scale(scale, scale);
            t.translate(-anchor, 0);
            switch (item.kind) {
            case VectorItem::Kind::Polygon:
            case VectorItem::Kind::Polyline: {
                const QPolygonF poly = t.map(QPolygonF(QList<QPointF>(item.points.begin(), item.points.end())));
                piece.path.addPolygon(poly);
                if (item.kind == VectorItem::Kind::Polygon) piece.path.closeSubpath();
                break;
            }
            case VectorItem::Kind::Circle: piece.path.addEllipse(t.map(item.points[0]), item.radius * scale, item.radius * scale); break;
            case VectorItem::Kind::Text: {
                QFont font(QStringLiteral("DejaVu Sans"));
                font.setPixelSize(std::max(4, static_cast<int>(std::lround(item.radius * scale))));
                font.setBold(item.bold);
                piece.path.addText(0, 0, font, QString::fromLatin1(item.text.data(), static_cast<int>(item.text.size())));
                piece.path.translate(t.map(item.points[0]) - piece.path.boundingRect().center());
                piece.brush = brushIndex(resolve(colours, item.stroke, none, alphaOf(item.transparency)));
                stamp.pieces.push_back(std::move(piece));
                // Goes on to the next item, past the outline below: the stroke colour of a text
                // has already served as its fill.
                continue;
            }
            }
            // Only fixed colours are taken, as no object is known here to supply the others.
            if (item.kind != VectorItem::Kind::Polyline && item.fill.kind == PaintColour::Kind::Token)
                piece.brush = brushIndex(resolve(colours, item.fill, none, alphaOf(item.transparency)));
            if (pen.style() != Qt::NoPen) piece.pen = penIndex(pen);
            // A piece with neither pen nor brush would draw nothing and is dropped.
            if (piece.pen >= 0 || piece.brush >= 0) stamp.pieces.push_back(std::move(piece));
        }
        // Without a dash the rest of the line takes the style's first pen, or a 1 px CHMGD line
        // when there is none, so the end of the line does not disappear.
        if (!haveRemainder) stamp.remainder = stamp.pens.empty() ? QPen(qcolour(colours, CT::CHMGD), 1.0) : stamp.pens.front();
    }
    if (frozen) {
        thread_local LineStamp spare;
        // The per-thread spare works as in symbol(): the next frozen miss on this thread replaces
        // it.
        spare = std::move(stamp);
        return spare;
    }
    return m_lines.emplace(key, std::move(stamp)).first->second;
}

// Ends every reference obtained from the three maps, so nothing may still be drawing from them.
// The frozen state is left as it is.
void SymbolCache::clear()
{
    m_symbols.clear();
    m_patterns.clear();
    m_lines.clear();
}

// Makes the same requests as the paint functions, so that the entries exist when drawing begins.
// It helps only before the cache is frozen, since a frozen cache stores nothing. Other
// instructions use no cache and are passed over.
void prepareCache(PaintEnv& env, const Instruction& instruction)
{
    if (!env.library || !env.cache) return;
    if (const auto* ap = std::get_if<AreaPattern>(&instruction)) {
        (void)env.cache->pattern(*env.library, ap->pattern, *env.colours, env.pixelsPerMm);
    } else if (const auto* cl = std::get_if<ComplexLine>(&instruction)) {
        (void)env.cache->lineStyle(*env.library, cl->style, *env.colours, env.pixelsPerMm);
    } else if (const auto* s = std::get_if<Symbol>(&instruction)) {
        // The rotation as paintSymbol asks for it.
        const int rotation = static_cast<int>(std::lround(s->trueBearing ? screenAngle(env, s->rotationDeg) : s->rotationDeg));
        (void)env.cache->symbol(*env.library, *s, *env.colours, env.pixelsPerMm, rotation);
    }
}

void paintAreaFill(PaintEnv& env, const QPainterPath& path, const AreaFill& fill)
{
    // Area fills are drawn aliased: neighbouring areas share their edges, and antialiased edges would
    // leave light seams between them (and cost most of the fill time).
    const bool aa = env.painter->testRenderHint(QPainter::Antialiasing);
    env.painter->setRenderHint(QPainter::Antialiasing, false);
    env.painter->fillPath(path, qcolour(*env.colours, fill.colour, alphaOf(fill.transparency)));
    // The painter goes on to lines and symbols, so the hint is put back as it was found.
    env.painter->setRenderHint(QPainter::Antialiasing, aa);
}

void paintAreaPattern(PaintEnv& env, const QPainterPath& path, const AreaPattern& pattern)
{
    if (!env.library || !env.cache) return;
    const QBrush& brush = env.cache->pattern(*env.library, pattern.pattern, *env.colours, env.pixelsPerMm);
    if (brush.style() == Qt::NoBrush) return;
    QPainter& p = *env.painter;
    const bool aa = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Tiles are counted from the painter's origin and not from each area, so the pattern runs on
    // unbroken across neighbouring areas.
    p.setBrushOrigin(0, 0);
    p.fillPath(path, brush);
    p.setRenderHint(QPainter::Antialiasing, aa);
}

namespace {
// The polyline moved sideways by d pixels (mitred at the vertices, the mitre limited to twice d).
QPolygonF offsetPolyline(const QPolygonF& line, double d)
{
    QPolygonF out;
    // At least two points are needed, since the first normal reads the second vertex; paintLines
    // sends shorter lines straight to the painter.
    const int n = static_cast<int>(line.size());
    out.reserve(n);
    const auto normal = [&](int i) {   // of the segment i..i+1
        const QPointF v = line[i + 1] - line[i];
        const double len = std::hypot(v.x(), v.y());
        return len > 0 ? QPointF(-v.y() / len, v.x() / len) : QPointF(0, 0);
    };
    for (int i = 0; i < n; ++i) {
        QPointF nrm;
        if (i == 0) nrm = normal(0);
        else if (i == n - 1) nrm = normal(n - 2);
        else {
            const QPointF a = normal(i - 1), b = normal(i);
            const QPointF m = a + b;
            // Dividing the sum by this product keeps the vertex at distance d from both segments.
            // At a right angle the product is 1 and the shift is 1.41 d. At 0.5, a turn of 120
            // degrees, the sum has length 1 and the shift reaches 2 d, the limit.
            const double dot = m.x() * a.x() + m.y() * a.y();
            nrm = dot > 0.5 ? m / dot : a;   // mitre; very sharp turns keep the incoming normal
        }
        out << line[i] + nrm * d;
    }
    return out;
}
}  // namespace

void paintLines(PaintEnv& env, const std::vector<QPolygonF>& lines, const LineStyle& style)
{
    // S-52 line width unit: 0.32 mm; dashes 3.6 mm with 1.8 mm gaps, dots 0.6 mm with 1.2 mm gaps.
    const double width = lineWidth(style.width * 0.32 * env.pixelsPerMm);
    // Wide lines are drawn as parallel one-pixel lines: the painter's antialiased one-pixel path is more
    // than ten times faster than outlining a wide pen, and side by side they cover the same width.
    const int strands = width < 1.5 ? 1 : static_cast<int>(std::lround(width));
    QPen pen(qcolour(*env.colours, style.colour), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
    // The pen is 1 px wide, so these dash lengths, counted in pen widths, are pixels: at 4 px per
    // mm 14.4 on and 7.2 off.
    if (style.pattern == LinePattern::Dashed) pen.setDashPattern({3.6 * env.pixelsPerMm, 1.8 * env.pixelsPerMm});
    if (style.pattern == LinePattern::Dotted) pen.setDashPattern({0.6 * env.pixelsPerMm, 1.2 * env.pixelsPerMm});
    env.painter->setPen(pen);
    env.painter->setBrush(Qt::NoBrush);
    for (const auto& l : lines) {
        if (strands == 1 || l.size() < 2) {
            env.painter->drawPolyline(l);
            continue;
        }
        const double step = width / strands;
        // The strands lie evenly about the line. A width of 2.56 px gives 3 strands 0.853 px
        // apart, at -0.853, 0 and 0.853.
        for (int k = 0; k < strands; ++k) env.painter->drawPolyline(offsetPolyline(l, (k - (strands - 1) / 2.0) * step));
    }
}

void paintComplexLines(PaintEnv& env, const std::vector<QPolygonF>& lines, const ComplexLine& style)
{
    if (!env.library || !env.cache) return;
    const LineStamp& stamp = env.cache->lineStyle(*env.library, style.style, *env.colours, env.pixelsPerMm);
    // The repeat is a divisor below, so a stamp without one cannot be placed.
    if (stamp.repeat <= 0) return;
    // One path for each pen and each brush, at the same index as in the stamp, gathers the pieces
    // of all lines.
    std::vector<QPainterPath> strokes(stamp.pens.size());
    std::vector<QPainterPath> fills(stamp.brushes.size());
    QPainterPath remainder;
    for (const QPolygonF& line : lines) {
        if (line.size() < 2) continue;
        const Walker walk(line);
        const double total = walk.length();
        // Only whole repeats are placed here: a line of 100 px with a repeat of 30 takes 3, and
        // the last 10 px are left to the remainder.
        const int reps = static_cast<int>(std::floor(total / stamp.repeat));
        if (reps > 20000) continue;   // a degenerate picture; the plain line would be unreadable anyway
        for (int k = 0; k < reps; ++k) {
            const double base = k * stamp.repeat;
            for (const auto& d : stamp.dashes) walk.addPiece(strokes[static_cast<std::size_t>(d.pen)], base + d.from, base + d.to);
            for (const auto& piece : stamp.pieces) {
                const double s = base + piece.at;
                // A piece is turned to the direction of the segment its anchor falls on and is not
                // bent, so near a vertex it may stand off the line. The index is at least 1, which
                // the lookup of the previous vertex needs.
                const std::size_t seg = walk.segmentAt(s);
                const QPointF at = walk.pointAt(s, seg);
                const QPointF dir = line[static_cast<int>(seg)] - line[static_cast<int>(seg - 1)];
                QTransform t;
                t.translate(at.x(), at.y());
                t.rotateRadians(std::atan2(dir.y(), dir.x()));
                const QPainterPath placed = t.map(piece.path);
                if (piece.brush >= 0) fills[static_cast<std::size_t>(piece.brush)].addPath(placed);
                if (piece.pen >= 0) strokes[static_cast<std::size_t>(piece.pen)].addPath(placed);
            }
        }
        // When the length is a whole number of repeats the piece is empty and addPiece adds
        // nothing.
        walk.addPiece(remainder, reps * stamp.repeat, total);
    }
    QPainter& p = *env.painter;
    p.setBrush(Qt::NoBrush);
    // Fills come first so that they do not cover the outlines.
    for (std::size_t i = 0; i < fills.size(); ++i)
        if (!fills[i].isEmpty()) p.fillPath(fills[i], stamp.brushes[i]);
    for (std::size_t i = 0; i < strokes.size(); ++i)
        if (!strokes[i].isEmpty()) p.strokePath(strokes[i], stamp.pens[i]);
    if (!remainder.isEmpty()) p.strokePath(remainder, stamp.remainder);
}

QRectF paintSymbol(PaintEnv& env, QPointF at, const Symbol& s)
{
    if (!env.library || !env.cache) return {};
    // Rotations from attributes are true bearings and turn with the chart; the others are screen angles.
    const int rotation = static_cast<int>(std::lround(s.trueBearing ? screenAngle(env, s.rotationDeg) : s.rotationDeg));
    const SymbolCache::SymbolImage& img = env.cache->symbol(*env.library, s, *env.colours, env.pixelsPerMm, rotation);
    // Whole pixels let the cached image be copied without resampling, which would blur it. A
    // symbol at (100.4, 50.6) with its pivot at (8, 10) goes to (92, 41).
    const QPoint topLeft(static_cast<int>(std::lround(at.x() - img.pivot.x())), static_cast<int>(std::lround(at.y() - img.pivot.y())));
    env.painter->drawImage(topLeft, img.image);
    // The box covers the symbol without the 2 px margin that renderSymbol adds on each side.
    // Without library or cache an empty one was returned above.
    return QRectF(topLeft, img.image.size()).adjusted(2, 2, -2, -2);
}

// Gives 12.37 as 12.3, -1.25 as -1.2, 31.5 as 31 and 5.0 as 5.
std::string soundingText(double depthM)
{
    // The sign is set aside so that cutting works alike on both sides of zero. The small addition
    // below makes up for binary fractions: 4.1 less 4 is a hair under 0.1 and would otherwise be
    // cut to 0 decimetres.
    const double a = std::fabs(depthM);
    const double whole = std::trunc(a);
    // Decimetres are shown below 31 m, cut off (not rounded) as on the chart.
    const int tenths = static_cast<int>(std::trunc((a - whole) * 10.0 + 1e-6)) % 10;
    char buf[48];
    if (a < 31.0 && tenths != 0) std::snprintf(buf, sizeof buf, "%s%.0f.%d", depthM < 0 ? "-" : "", whole, tenths);
    else std::snprintf(buf, sizeof buf, "%s%.0f", depthM < 0 ? "-" : "", std::min(whole, 99999.0));
    return buf;
}

namespace {
// The parts of a sounding, placed but not drawn. The tenths stay empty when no decimetres are
// shown, and paintSounding tests for that before using the small font. The base is the left end of
// the baseline of the whole metres.
struct SoundingLayout {
    QString whole;
    QString tenths;
    QFont small;
    double wholeWidth = 0;
    double tenthsWidth = 0;
    QPointF base;
    QRectF box;
};
// The text carries no sign; paintSounding marks negative depths by a line underneath. Decimetres
// follow the same rule as in soundingText, so keep the two in step.
SoundingLayout layoutSounding(PaintEnv& env, QPointF at, const Sounding& s)
{
    SoundingLayout l;
    const QFont& font = (*env.fonts)[2];
    const double a = std::fabs(s.depthM);
    const double whole = std::trunc(std::min(a, 99999.0));
    const int tenths = static_cast<int>(std::trunc((a - whole) * 10.0 + 1e-6)) % 10;
    l.whole = QString::number(static_cast<long long>(whole));
    const QFontMetricsF& fm = metrics(font);
    l.wholeWidth = cachedText(font, l.whole).advance;
    if (a < 31.0 && tenths != 0) {
        l.small = font;
        // Three quarters of the main size, but at least 6 px: a 12 px font gives 9, a 7 px font
        // gives 6.
        l.small.setPixelSize(std::max(6, font.pixelSize() * 3 / 4));
        l.tenths = QString::number(tenths);
        l.tenthsWidth = cachedText(l.small, l.tenths).advance;
    }
    // The whole metres centred on the position, the decimetres lowered to their right.
    l.base = QPointF(at.x() - l.wholeWidth / 2, at.y() + fm.ascent() / 2.5);
    const double h = fm.ascent() + fm.descent();
    // The box reaches lower by one descent when there are decimetres, since they are drawn below
    // the baseline of the metres.
    l.box = QRectF(l.base.x(), l.base.y() - fm.ascent(), l.wholeWidth + l.tenthsWidth, h + (l.tenths.isEmpty() ? 0 : fm.descent()));
    return l;
}
}  // namespace

QRectF paintSounding(PaintEnv& env, QPointF at, const Sounding& s)
{
    QPainter& p = *env.painter;
    const SoundingLayout l = layoutSounding(env, at, s);
    const QFont& font = (*env.fonts)[2];
    const QColor colour = qcolour(*env.colours, s.colour);
    p.setPen(colour);
    drawTextAt(p, font, l.base, l.whole);
    const QFontMetricsF& fm = metrics(font);
    // The extra pixel sets the decimetres slightly lower than the descent alone, to tell them from
    // whole metres.
    if (!l.tenths.isEmpty()) drawTextAt(p, l.small, QPointF(l.base.x() + l.wholeWidth, l.base.y() + fm.descent() + 1), l.tenths);
    const double w = l.wholeWidth + l.tenthsWidth;
    // Drying heights are underlined; swept depths carry a bracket below; doubtful depths a ring.
    if (s.depthM < 0) {
        p.setPen(QPen(colour, 1.0));
        p.drawLine(QPointF(l.base.x(), l.base.y() + 2), QPointF(l.base.x() + w, l.base.y() + 2));
    }
    if (s.swept) {
        p.setPen(QPen(colour, 1.0));
        p.setBrush(Qt::NoBrush);
        const QRectF arc(l.base.x() - 1, l.base.y() - fm.ascent() / 2, w + 2, fm.ascent());
        // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock, so 200
        // to 340 degrees is the lower part of the ellipse.
        p.drawArc(arc, 200 * 16, 140 * 16);
    }
    if (s.lowAccuracy) {
        p.setPen(QPen(colour, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(l.box.adjusted(-2, -1, 2, 1));
    }
    // The box is that of the digits; the ring of a doubtful depth reaches up to 2 px beyond it.
    return l.box;
}

void paintLightSector(PaintEnv& env, QPointF at, const LightSector& s)
{
    QPainter& p = *env.painter;
    const double mm = env.pixelsPerMm;
    // S-57 sector limits are bearings from seaward towards the light: seen from the light they lie 180 deg off.
    const double from = screenAngle(env, s.sector1Deg + 180.0);
    // The added 720 keeps the difference positive across north: limits 350 and 10 give 380 and
    // hence 20 degrees. Equal limits give 0, which stands for the full circle.
    double span = std::fmod(s.sector2Deg - s.sector1Deg + 720.0, 360.0);
    if (span == 0) span = 360.0;
    // A length in millimetres takes precedence. Otherwise the leg has its range at the scale of
    // the chart, but at least 25 mm, so that it stays visible when zoomed out.
    const double legPx = s.legLengthMm > 0 ? s.legLengthMm * mm : std::max(s.legRangeNm * env.pixelsPerNm, 25.0 * mm);
    const double legWidth = lineWidth(0.32 * mm);
    QPen leg(qcolour(*env.colours, CT::CHBLK), legWidth, Qt::SolidLine, Qt::FlatCap);
    // Dash lengths count in pen widths, so the pixels are divided by the width of the leg.
    leg.setDashPattern({3.6 * mm / legWidth, 1.8 * mm / legWidth});
    p.setBrush(Qt::NoBrush);
    p.setPen(leg);
    // A directional light gets one leg, along the first limit, and no arc.
    if (s.directional) {
        const double a = from * kDegToRad;
        // Angles run clockwise from up and the screen's y grows downwards, hence sine for x and
        // minus cosine for y: 0 points up and 90 to the right.
        p.drawLine(at, QPointF(at.x() + legPx * std::sin(a), at.y() - legPx * std::cos(a)));
        return;
    }
    for (double bearing : {from, from + span}) {
        const double a = bearing * kDegToRad;
        p.drawLine(at, QPointF(at.x() + legPx * std::sin(a), at.y() - legPx * std::cos(a)));
    }
    // The arc: a black band 1.3 mm wide with the light's colour 0.8 mm wide inside, each drawn as
    // concentric one-pixel arcs (as the wide lines, far faster than outlining wide pens).
    const double r = s.radiusMm * mm;
    // Converts to Qt's arcs, which run counterclockwise from three o'clock in sixteenths of a
    // degree. From 180, straight down, becomes -1440, and a span of 40 becomes -640, negative for
    // clockwise.
    const int start = static_cast<int>(std::lround((90.0 - from) * 16.0));
    const int spanQt = -static_cast<int>(std::lround(span * 16.0));
    const auto band = [&](ColourToken colour, double widthMm) {
        const double w = widthMm * mm;
        const int strands = std::max(1, static_cast<int>(std::lround(w)));
        p.setPen(QPen(qcolour(*env.colours, colour), 1.0, Qt::SolidLine, Qt::FlatCap));
        for (int k = 0; k < strands; ++k) {
            // The arcs are spread evenly about the radius: at 4 px per mm the 1.3 mm band is 5.2
            // px, drawn as 5 arcs 1.04 px apart.
            const double rr = r + (k - (strands - 1) / 2.0) * (w / strands);
            p.drawArc(QRectF(at.x() - rr, at.y() - rr, 2 * rr, 2 * rr), start, spanQt);
        }
    };
    // The black band must come first: the narrower coloured one then covers its middle and leaves
    // about 0.25 mm of black on either side.
    band(CT::CHBLK, 1.3);
    band(s.colour, 0.8);
}

// Measures and places a text without drawing, so that the box can be examined before paintText is
// called with the result.
TextLayout layoutText(PaintEnv& env, QPointF at, const Text& t)
{
    TextLayout l;
    // Higher font numbers use the last font this code reads, index 2.
    l.font = std::min<std::uint8_t>(t.font, 2);
    const QFont& font = (*env.fonts)[l.font];
    l.text = QString::fromLatin1(t.text.data(), static_cast<int>(t.text.size()));
    const QFontMetricsF& fm = metrics(font);
    const double w = cachedText(font, l.text).advance;
    const double h = fm.ascent() + fm.descent();
    const double x = at.x() + t.xOffsetMm * env.pixelsPerMm;
    const double y = at.y() + t.yOffsetMm * env.pixelsPerMm;
    // With x = 100 and a width of 40, hjust 1 centres the text from 80, 2 ends it at 100 and
    // starts at 60, and other values start it at 100.
    const double left = t.hjust == 1 ? x - w / 2 : t.hjust == 2 ? x - w : x;
    // With y = 50 and a height of 12, vjust 1 puts the bottom on y (top 38), 2 centres it (top
    // 44), and other values put the top on y.
    const double top = t.vjust == 1 ? y - h : t.vjust == 2 ? y - h / 2 : y;
    l.box = QRectF(left, top, w, h);
    l.baseline = QPointF(left, top + fm.ascent());
    return l;
}

// The layout holds a font index, not the font, so env must have the same fonts as when layoutText
// measured the text, or box and drawing disagree.
void paintText(PaintEnv& env, const TextLayout& layout, ColourToken colour)
{
    QPainter& p = *env.painter;
    p.setPen(qcolour(*env.colours, colour));
    drawTextAt(p, (*env.fonts)[layout.font], layout.baseline, layout.text);
}

}  // namespace orveld::chartengine::detail
