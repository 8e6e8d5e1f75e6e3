#include "chartprogram/overlays/Canvas.h"

#include "platform/os/TextCodec.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orveld {

namespace {

// Fonts and their metrics, made once per (name, size, bold): the overlays write hundreds of labels a
// composition in a handful of fonts.
struct FontEntry {
    QFont font;
    QFontMetrics metrics;
    explicit FontEntry(const QFont& f) : font(f), metrics(f) {}
};

FontEntry& fontEntry(const CanvasFont& f)
{
    static std::map<std::tuple<std::string, int, bool>, std::unique_ptr<FontEntry>> cache;
    auto key = std::make_tuple(f.name, f.size, f.bold);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFont font(QString::fromStdString(f.name));
        // Points at 96 pixels per inch, as the window system sizes them (never below one pixel).
        font.setPixelSize(std::max(1, (f.size * 96 + 36) / 72));
        font.setBold(f.bold);
        font.setStyleStrategy(QFont::PreferDefault);
        it = cache.emplace(std::move(key), std::make_unique<FontEntry>(font)).first;
    }
    return *it->second;
}

QString toText(std::string_view text)
{
    return os::toQString(text);
}

// A text in a font as the pixels it inks (coverage of at least one half) and its extent: written straight
// into the bitmap by TextOut. Labels repeat from one composition to the next, so each is shaped once.
struct TextMask {
    QSize extent;
    int ascent = 0;
    std::vector<std::uint32_t> pixels;   // (y << 16) | x within the extent's box
};

const TextMask& textMask(const CanvasFont& f, std::string_view text)
{
    static std::unordered_map<std::string, TextMask> cache;
    // The last text asked for: a label is measured and then written, the same text twice in a row.
    static CanvasFont lastFont;
    static std::string lastText;
    static const TextMask* last = nullptr;
    if (last != nullptr && text == lastText && f.size == lastFont.size && f.bold == lastFont.bold && f.name == lastFont.name)
        return *last;
    static std::string key;   // reused: the look-up allocates nothing once the buffer has grown
    key.clear();
    key.append(f.name).append(1, '\0');
    key.push_back(static_cast<char>('0' + (f.size & 0x3F)));
    key.push_back(static_cast<char>('0' + ((f.size >> 6) & 0x3F)));
    key.append(f.bold ? "b" : "r").append(1, '\0').append(text);
    const auto remember = [&](const TextMask& mask) -> const TextMask& {
        lastFont = f;
        lastText.assign(text);
        last = &mask;
        return mask;
    };
    auto it = cache.find(key);
    if (it != cache.end()) return remember(it->second);
    if (cache.size() > 20000) {
        cache.clear();
        last = nullptr;
    }
    const FontEntry& entry = fontEntry(f);
    const QString s = toText(text);
    TextMask mask;
    mask.extent = QSize(entry.metrics.horizontalAdvance(s), entry.metrics.height());
    mask.ascent = entry.metrics.ascent();
    if (!s.isEmpty()) {
        // Glyphs may reach a little beyond the advance (italic overhang, bold): a wider box.
        const int width = mask.extent.width() + mask.extent.height();
        QImage ink(std::max(width, 1), std::max(mask.extent.height(), 1), QImage::Format_ARGB32_Premultiplied);
        ink.fill(0);
        {
            QPainter p(&ink);
            p.setFont(entry.font);
            p.setPen(Qt::black);
            p.drawText(0, mask.ascent, s);
        }
        for (int y = 0; y < ink.height() && y < 0x10000; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
            for (int x = 0; x < ink.width() && x < 0x10000; ++x)
                if (qAlpha(row[x]) >= 128) mask.pixels.push_back((static_cast<std::uint32_t>(y) << 16) | static_cast<std::uint32_t>(x));
        }
    }
    return remember(cache.emplace(key, std::move(mask)).first->second);
}

}  // namespace

Canvas::Canvas(QImage* image, CanvasState& state) : m_image(image), m_state(state)
{
    if (m_image != nullptr && !m_image->isNull()) {
        m_painter = std::make_unique<QPainter>(m_image);
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
        m_painter->setBackgroundMode(Qt::TransparentMode);
    }
}

Canvas::~Canvas()
{
    if (m_painter) m_painter->end();
}

int Canvas::width() const { return m_image ? m_image->width() : 0; }
int Canvas::height() const { return m_image ? m_image->height() : 0; }

QPainter* Canvas::painter()
{
    if (!m_painter) return nullptr;
    applyPen();
    applyBrush();
    return m_painter.get();
}

void Canvas::applyPen()
{
    if (!m_painter || (m_penApplied && m_appliedPen == m_state.pen)) return;
    const CanvasPen& p = m_state.pen;
    if (p.style == PenStyle::Clear) {
        m_painter->setPen(Qt::NoPen);
    } else if (p.width > 1 || p.style == PenStyle::Solid) {
        // A pen wider than one pixel draws solid, whatever its style.
        QPen pen(ToQColor(p.colour), std::max(1, p.width));
        pen.setCapStyle(p.width > 1 ? Qt::RoundCap : Qt::FlatCap);
        pen.setJoinStyle(p.width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
        m_painter->setPen(pen);
    } else {
        QPen pen(ToQColor(p.colour), 1);
        pen.setCapStyle(Qt::FlatCap);
        // The window system's one-pixel patterns: dash 18/6, dot 3/3, dash-dot 9/6/3/6,
        // dash-dot-dot 9/3/3/3/3/3.
        switch (p.style) {
        case PenStyle::Dash: pen.setDashPattern({18, 6}); break;
        case PenStyle::Dot: pen.setDashPattern({3, 3}); break;
        case PenStyle::DashDot: pen.setDashPattern({9, 6, 3, 6}); break;
        case PenStyle::DashDotDot: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
        default: break;
        }
        m_painter->setPen(pen);
    }
    m_appliedPen = p;
    m_penApplied = true;
}

void Canvas::applyBrush()
{
    if (!m_painter || (m_brushApplied && m_appliedBrush == m_state.brush)) return;
    const CanvasBrush& b = m_state.brush;
    switch (b.style) {
    case BrushStyle::Solid: m_painter->setBrush(QBrush(ToQColor(b.colour), Qt::SolidPattern)); break;
    case BrushStyle::Clear: m_painter->setBrush(Qt::NoBrush); break;
    case BrushStyle::Horizontal: m_painter->setBrush(QBrush(ToQColor(b.colour), Qt::HorPattern)); break;
    case BrushStyle::FDiagonal: m_painter->setBrush(QBrush(ToQColor(b.colour), Qt::FDiagPattern)); break;
    case BrushStyle::BDiagonal: m_painter->setBrush(QBrush(ToQColor(b.colour), Qt::BDiagPattern)); break;
    }
    m_appliedBrush = b;
    m_brushApplied = true;
}

void Canvas::applyFont()
{
    if (!m_painter || (m_fontApplied && m_appliedFont == m_state.font)) return;
    m_painter->setFont(fontEntry(m_state.font).font);
    m_appliedFont = m_state.font;
    m_fontApplied = true;
}

bool Canvas::rasterTarget()
{
    if (m_rasterState == 0) {
        m_rasterState = -1;
        if (m_image != nullptr && !m_image->isNull()) {
            const QImage::Format f = m_image->format();
            if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) {
                m_bits = m_image->bits();
                m_bytesPerLine = m_image->bytesPerLine();
                m_rasterState = 1;
            }
        }
    }
    return m_rasterState == 1;
}

namespace {

// The steps k (0..last) of a line whose points, widened by margin, fall inside [0, size) on one axis.
bool clipSteps(std::int64_t start, std::int64_t delta, std::int64_t n, std::int64_t size, std::int64_t margin, std::int64_t& lo,
               std::int64_t& hi)
{
    const double low = static_cast<double>(-margin), high = static_cast<double>(size - 1 + margin);
    if (delta == 0) return start >= low && start <= high;
    double k1 = (low - static_cast<double>(start)) * static_cast<double>(n) / static_cast<double>(delta);
    double k2 = (high - static_cast<double>(start)) * static_cast<double>(n) / static_cast<double>(delta);
    if (k1 > k2) std::swap(k1, k2);
    lo = std::max(lo, static_cast<std::int64_t>(std::floor(k1)) - 1);
    hi = std::min(hi, static_cast<std::int64_t>(std::ceil(k2)) + 1);
    return lo <= hi;
}

}  // namespace

bool Canvas::rasterLine(QPoint from, QPoint to, bool includeEnd, std::span<const QPoint> stamp)
{
    const CanvasPen& pen = m_state.pen;
    if (pen.style == PenStyle::Clear) return true;
    const int width = std::max(1, pen.width);
    if (width > 4 || !rasterTarget()) return false;
    // One-pixel dash patterns of the window system (on, off, ...); wider pens draw solid.
    static constexpr int kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6}, kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    std::span<const int> pattern;
    if (width == 1) {
        switch (pen.style) {
        case PenStyle::Dash: pattern = kDash; break;
        case PenStyle::Dot: pattern = kDot; break;
        case PenStyle::DashDot: pattern = kDashDot; break;
        case PenStyle::DashDotDot: pattern = kDashDotDot; break;
        default: break;
        }
    }
    const std::int64_t x0 = from.x(), y0 = from.y();
    const std::int64_t dx = std::int64_t{to.x()} - x0, dy = std::int64_t{to.y()} - y0;
    const std::int64_t n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0 && !includeEnd) return true;
    const std::int64_t w = m_image->width(), h = m_image->height();
    std::uint8_t* const bits = m_bits;   // a local: the pixel stores would make the member reload every step
    const int before = (width - 1) / 2, after = width / 2;
    int margin = before + 1;
    for (const QPoint& o : stamp) margin = std::max({margin, std::abs(o.x()) + 1, std::abs(o.y()) + 1});
    std::int64_t lo = 0, hi = includeEnd || width > 1 ? n : n - 1;
    if (!clipSteps(x0, dx, std::max<std::int64_t>(n, 1), w, margin, lo, hi)) return true;
    if (!clipSteps(y0, dy, std::max<std::int64_t>(n, 1), h, margin, lo, hi)) return true;
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min(hi, includeEnd || width > 1 ? n : n - 1);
    // Exact rounding of x0 + dx k / n, kept incrementally: q + r / (2n) = (2 dx k + n) / (2n).
    struct Axis {
        std::int64_t q = 0, r = 0, a = 0, b = 1;
        void start(std::int64_t origin, std::int64_t d, std::int64_t n, std::int64_t k)
        {
            a = 2 * d;
            b = 2 * std::max<std::int64_t>(n, 1);
            // 128 bits: with coordinates near the 32-bit limits a * k exceeds 64 bits.
            const __int128 num = static_cast<__int128>(a) * k + b / 2;
            __int128 quotient = num / b, rest = num % b;
            if (rest < 0) {
                rest += b;
                --quotient;
            }
            q = static_cast<std::int64_t>(quotient) + origin;
            r = static_cast<std::int64_t>(rest);
        }
        void step()
        {
            r += a;
            if (r >= b) {
                r -= b;
                ++q;
            } else if (r < 0) {
                r += b;
                --q;
            }
        }
    } ax, ay;
    ax.start(x0, dx, n, lo);
    ay.start(y0, dy, n, lo);
    // The pattern as one flag per step of its period.
    std::array<bool, 32> onStep{};
    int period = 0;
    {
        bool ink = true;
        for (int v : pattern) {
            for (int i = 0; i < v && period < 32; ++i) onStep[static_cast<std::size_t>(period++)] = ink;
            ink = !ink;
        }
    }
    int phase = period > 0 ? static_cast<int>(lo % period) : 0;
    const QRgb colour = 0xFF000000u | (ToQColor(pen.colour).rgb() & 0x00FFFFFFu);
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    const auto put = [&](int x, int y) {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(iw) && static_cast<unsigned>(y) < static_cast<unsigned>(ih))
            reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * m_bytesPerLine)[x] = colour;
    };
    // Stamp offsets and their reach, for the test that a whole stamp lies inside the bitmap.
    // Plain offsets, left unset beyond count: QPoint arrays would be zeroed on every call.
    struct Offset {
        int x, y;
    };
    std::array<Offset, 49> offsets;
    int count = 0, reach = 0;
    if (!stamp.empty()) {
        for (const QPoint& o : stamp)
            if (count < 49) {
                offsets[static_cast<std::size_t>(count++)] = Offset{o.x(), o.y()};
                reach = std::max({reach, std::abs(o.x()), std::abs(o.y())});
            }
    } else {
        for (int oy = -before; oy <= after; ++oy)
            for (int ox = -before; ox <= after; ++ox) offsets[static_cast<std::size_t>(count++)] = Offset{ox, oy};
        reach = std::max(before, after);
    }
    const qsizetype stride = m_bytesPerLine;
    std::array<qsizetype, 49> byteOffsets;
    for (int i = 0; i < count; ++i)
        byteOffsets[static_cast<std::size_t>(i)] =
            offsets[static_cast<std::size_t>(i)].y * stride + static_cast<qsizetype>(offsets[static_cast<std::size_t>(i)].x) * 4;
    // A step moves the stamp by at most one pixel on each axis, and the previous step's stamp already holds
    // most of this one's pixels (a wide line's stamps overlap by two thirds): after an inked step only the
    // offsets that the previous stamp did not cover are written. The same pixels in the same colour, fewer
    // stores. Per step direction, the byte offsets of those new pixels, made on first use.
    constexpr int kGrid = 16, kGridHalf = 8;
    std::array<bool, kGrid * kGrid> inStamp{};
    const bool incremental = count > 1 && reach < kGridHalf - 1;
    if (incremental)
        for (int i = 0; i < count; ++i)
            inStamp[static_cast<std::size_t>((offsets[static_cast<std::size_t>(i)].y + kGridHalf) * kGrid +
                                             offsets[static_cast<std::size_t>(i)].x + kGridHalf)] = true;
    std::array<std::array<qsizetype, 49>, 9> fresh;
    std::array<int, 9> freshCount;
    freshCount.fill(-1);
    const auto freshFor = [&](int direction) -> int {
        int& n = freshCount[static_cast<std::size_t>(direction)];
        if (n >= 0) return n;
        const int ddx = direction / 3 - 1, ddy = direction % 3 - 1;
        n = 0;
        for (int i = 0; i < count; ++i) {
            const Offset o = offsets[static_cast<std::size_t>(i)];
            if (!inStamp[static_cast<std::size_t>((o.y + ddy + kGridHalf) * kGrid + o.x + ddx + kGridHalf)])
                fresh[static_cast<std::size_t>(direction)][static_cast<std::size_t>(n++)] = byteOffsets[static_cast<std::size_t>(i)];
        }
        return n;
    };
    bool previousInked = false;
    int px = 0, py = 0;
    for (std::int64_t k = lo; k <= hi; ++k, ax.step(), ay.step()) {
        if (period > 0) {
            const bool ink = onStep[static_cast<std::size_t>(phase)];
            if (++phase == period) phase = 0;
            if (!ink) {
                previousInked = false;
                continue;
            }
        }
        // Inside the clipped range the coordinates lie within the bitmap's margin: plain ints.
        const int x = static_cast<int>(ax.q), y = static_cast<int>(ay.q);
        if (static_cast<unsigned>(x - reach) < static_cast<unsigned>(iw - 2 * reach) &&
            static_cast<unsigned>(y - reach) < static_cast<unsigned>(ih - 2 * reach)) {
            std::uint8_t* centre = bits + static_cast<qsizetype>(y) * stride + static_cast<qsizetype>(x) * 4;
            const int sx = x - px, sy = y - py;
            if (incremental && previousInked && sx >= -1 && sx <= 1 && sy >= -1 && sy <= 1) {
                const int direction = (sx + 1) * 3 + sy + 1;
                const int n = freshFor(direction);
                const qsizetype* list = fresh[static_cast<std::size_t>(direction)].data();
                for (int i = 0; i < n; ++i) *reinterpret_cast<QRgb*>(centre + list[i]) = colour;
            } else {
                for (int i = 0; i < count; ++i) *reinterpret_cast<QRgb*>(centre + byteOffsets[static_cast<std::size_t>(i)]) = colour;
            }
        } else {
            for (int i = 0; i < count; ++i) put(x + offsets[static_cast<std::size_t>(i)].x, y + offsets[static_cast<std::size_t>(i)].y);
        }
        previousInked = true;
        px = x;
        py = y;
    }
    return true;
}

bool Canvas::rasterDot(int left, int top, int right, int bottom)
{
    const CanvasPen& pen = m_state.pen;
    const CanvasBrush& brush = m_state.brush;
    if (right - left > 8 || bottom - top > 8 || pen.width > 1 || pen.style != PenStyle::Solid ||
        brush.style != BrushStyle::Solid || brush.colour != pen.colour || !rasterTarget())
        return false;
    // The pixels whose centres lie inside the ellipse of the box (right and bottom outside it).
    const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    const QRgb colour = 0xFF000000u | (ToQColor(pen.colour).rgb() & 0x00FFFFFFu);
    const int w = m_image->width(), h = m_image->height();
    for (int y = top; y < bottom; ++y) {
        if (y < 0 || y >= h) continue;
        auto* row = reinterpret_cast<QRgb*>(m_bits + static_cast<qsizetype>(y) * m_bytesPerLine);
        for (int x = left; x < right; ++x) {
            const double ex = (x - cx) / rx, ey = (y - cy) / ry;
            if (x >= 0 && x < w && ex * ex + ey * ey <= 1.0) row[x] = colour;
        }
    }
    return true;
}

bool Canvas::rasterBox(int left, int top, int right, int bottom, int radiusX, int radiusY)
{
    const CanvasPen& pen = m_state.pen;
    const CanvasBrush& brush = m_state.brush;
    const bool outline = pen.style == PenStyle::Solid && pen.width <= 1;
    if (!(outline || pen.style == PenStyle::Clear) || !(brush.style == BrushStyle::Solid || brush.style == BrushStyle::Clear) ||
        radiusX > 8 || radiusY > 8 || right - left > 4000 || bottom - top > 4000 || !rasterTarget())
        return false;
    if (right <= left || bottom <= top) return true;
    const QRgb ink = 0xFF000000u | (ToQColor(pen.colour).rgb() & 0x00FFFFFFu);
    const QRgb fill = 0xFF000000u | (ToQColor(brush.colour).rgb() & 0x00FFFFFFu);
    const int w = m_image->width(), h = m_image->height();
    const int height = bottom - top;
    for (int y = top; y < bottom; ++y) {
        if (y < 0 || y >= h) continue;
        // The corner ellipse's inset of this row.
        const int fromEdge = std::min(y - top, bottom - 1 - y);
        int inset = 0;
        if (radiusY > 0 && fromEdge < radiusY) {
            const double dy = (radiusY - fromEdge - 0.5) / radiusY;
            inset = static_cast<int>(std::lround(radiusX * (1.0 - std::sqrt(std::max(0.0, 1.0 - dy * dy)))));
        }
        const int x1 = left + inset, x2 = right - 1 - inset;
        auto* row = reinterpret_cast<QRgb*>(m_bits + static_cast<qsizetype>(y) * m_bytesPerLine);
        const bool edgeRow = y == top || y == bottom - 1 || height <= 2;
        const int from = std::max(x1, 0), to = std::min(x2, w - 1);
        if (from > to) continue;
        if (outline && edgeRow) {
            std::fill(row + from, row + to + 1, ink);
            continue;
        }
        if (brush.style == BrushStyle::Solid) std::fill(row + from, row + to + 1, fill);
        if (outline) {
            if (x1 >= 0 && x1 < w) row[x1] = ink;
            if (x2 >= 0 && x2 < w) row[x2] = ink;
        }
    }
    return true;
}

void Canvas::LineTo(int x, int y)
{
    if (m_painter && !rasterLine(m_state.penPos, QPoint(x, y), false)) {
        applyPen();
        m_painter->drawLine(m_state.penPos, QPoint(x, y));
    }
    m_state.penPos = QPoint(x, y);
}

void Canvas::ParallelLines(QPoint from, QPoint to, std::span<const QPoint> offsets)
{
    // Each offset line is the first one moved, with the same pattern phase at every step: one pass with the
    // offsets as a stamp draws exactly their union.
    if (m_painter && std::max(1, m_state.pen.width) == 1 && rasterLine(from, to, false, offsets)) {
        m_state.penPos = to + (offsets.empty() ? QPoint() : offsets.back());
        return;
    }
    for (const QPoint& o : offsets) Line(from + o, to + o);
}

void Canvas::Polyline(std::span<const QPoint> points)
{
    if (!m_painter || points.size() < 2) return;
    if (std::max(1, m_state.pen.width) <= 4 && rasterTarget()) {
        const bool last = m_state.pen.width > 1;
        bool all = true;
        for (std::size_t i = 0; i + 1 < points.size() && all; ++i)
            all = rasterLine(points[i], points[i + 1], last || i + 2 == points.size());
        if (all) return;
    }
    applyPen();
    m_painter->drawPolyline(points.data(), static_cast<int>(points.size()));
}

void Canvas::Polygon(std::span<const QPoint> points)
{
    if (!m_painter || points.size() < 2) return;
    applyPen();
    applyBrush();
    m_painter->drawPolygon(points.data(), static_cast<int>(points.size()));
}

namespace {
// The window system takes a rectangle's corners in either order.
void normalise(int& left, int& top, int& right, int& bottom)
{
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
}
}  // namespace

void Canvas::Ellipse(int left, int top, int right, int bottom)
{
    if (!m_painter) return;
    normalise(left, top, right, bottom);
    if (rasterDot(left, top, right, bottom)) return;
    applyPen();
    applyBrush();
    m_painter->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void Canvas::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_painter) return;
    normalise(left, top, right, bottom);
    if (rasterBox(left, top, right, bottom, 0, 0)) return;
    applyPen();
    applyBrush();
    m_painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void Canvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (!m_painter) return;
    normalise(left, top, right, bottom);
    if (rasterBox(left, top, right, bottom, ellipseWidth / 2, ellipseHeight / 2)) return;
    applyPen();
    applyBrush();
    m_painter->drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), ellipseWidth / 2.0, ellipseHeight / 2.0);
}

QSize Canvas::TextExtent(std::string_view text) { return textMask(m_state.font, text).extent; }

void Canvas::TextOut(int x, int y, std::string_view text)
{
    if (m_painter && rasterTarget()) {
        const TextMask& mask = textMask(m_state.font, text);
        const int w = m_image->width(), h = m_image->height();
        if (m_state.brush.style == BrushStyle::Solid) {
            const QRgb fill = 0xFF000000u | (ToQColor(m_state.brush.colour).rgb() & 0x00FFFFFFu);
            for (int py = std::max(y, 0); py < std::min(y + mask.extent.height(), h); ++py) {
                auto* row = reinterpret_cast<QRgb*>(m_bits + static_cast<qsizetype>(py) * m_bytesPerLine);
                for (int px = std::max(x, 0); px < std::min(x + mask.extent.width(), w); ++px) row[px] = fill;
            }
        }
        const QRgb ink = 0xFF000000u | (ToQColor(m_state.font.colour).rgb() & 0x00FFFFFFu);
        // The ink lies within the extent widened by its height (the mask's box): wholly inside, no pixel
        // needs its own test.
        const std::int64_t boxWidth = std::max(mask.extent.width() + mask.extent.height(), 1), boxHeight = std::max(mask.extent.height(), 1);
        if (x >= 0 && y >= 0 && x + boxWidth <= w && y + boxHeight <= h) {
            std::uint8_t* origin = m_bits + static_cast<qsizetype>(y) * m_bytesPerLine + static_cast<qsizetype>(x) * 4;
            for (const std::uint32_t p : mask.pixels)
                reinterpret_cast<QRgb*>(origin + static_cast<qsizetype>(p >> 16) * m_bytesPerLine)[p & 0xFFFF] = ink;
            m_state.penPos = QPoint(x + mask.extent.width(), y);
            return;
        }
        for (const std::uint32_t p : mask.pixels) {
            const int px = x + static_cast<int>(p & 0xFFFF), py = y + static_cast<int>(p >> 16);
            if (px >= 0 && px < w && py >= 0 && py < h)
                reinterpret_cast<QRgb*>(m_bits + static_cast<qsizetype>(py) * m_bytesPerLine)[px] = ink;
        }
        m_state.penPos = QPoint(x + mask.extent.width(), y);
        return;
    }
    const FontEntry& f = fontEntry(m_state.font);
    const QString s = toText(text);
    const int advance = f.metrics.horizontalAdvance(s);
    if (m_painter) {
        applyFont();
        if (m_state.brush.style == BrushStyle::Solid)
            m_painter->fillRect(QRect(x, y, advance, f.metrics.height()), ToQColor(m_state.brush.colour));
        m_painter->setPen(ToQColor(m_state.font.colour));
        m_penApplied = false;
        m_painter->drawText(x, y + f.metrics.ascent(), s);
    }
    m_state.penPos = QPoint(x + advance, y);
}

void Canvas::DrawTextLines(const QRect& rect, std::string_view text)
{
    if (!m_painter) return;
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            lines.push_back(text[i]);
        }
    }
    applyFont();
    m_painter->setPen(ToQColor(m_state.font.colour));
    m_penApplied = false;
    m_painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, toText(lines));
}

void Canvas::CopyRect(const QRect& dest, const QImage& source, const QRect& srcRect)
{
    if (!m_painter) return;
    switch (m_state.copyMode) {
    case CopyMode::Copy: m_painter->setCompositionMode(QPainter::CompositionMode_Source); break;
    case CopyMode::And: m_painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case CopyMode::Paint: m_painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    }
    m_painter->drawImage(dest, source, srcRect);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::Draw(int x, int y, const QImage& source)
{
    if (!m_painter) return;
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->drawImage(QPoint(x, y), source);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace orveld
