#include "chartprogram/overlays/Canvas.h"

#include "chartprogram/overlays/BandWorkers.h"
#include "chartprogram/overlays/detail/RasterShapes.h"
#include "chartprogram/overlays/detail/WideSegments.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QStaticText>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <climits>
#include <cstring>
#include <cmath>
#include <map>
#include <memory>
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

using MaskPtr = std::shared_ptr<const TextMask>;

// Shared: a mask recorded for band drawing outlives a clearing of the cache.
const MaskPtr& textMask(const CanvasFont& f, std::string_view text)
{
    static std::unordered_map<std::string, MaskPtr> cache;
    // The last text asked for: a label is measured and then written, the same text twice in a row.
    static CanvasFont lastFont;
    static std::string lastText;
    static MaskPtr last;
    if (last != nullptr && text == lastText && f.size == lastFont.size && f.bold == lastFont.bold && f.name == lastFont.name)
        return last;
    static std::string key;   // reused: the look-up allocates nothing once the buffer has grown
    key.clear();
    key.append(f.name).append(1, '\0');
    key.push_back(static_cast<char>('0' + (f.size & 0x3F)));
    key.push_back(static_cast<char>('0' + ((f.size >> 6) & 0x3F)));
    key.append(f.bold ? "b" : "r").append(1, '\0').append(text);
    const auto remember = [&](const MaskPtr& mask) -> const MaskPtr& {
        lastFont = f;
        lastText.assign(text);
        last = mask;
        return last;
    };
    auto it = cache.find(key);
    if (it != cache.end()) return remember(it->second);
    if (cache.size() > 20000) {
        cache.clear();
        last = nullptr;
    }
    const FontEntry& entry = fontEntry(f);
    const QString s = toText(text);
    auto mask = std::make_shared<TextMask>();
    mask->extent = QSize(entry.metrics.horizontalAdvance(s), entry.metrics.height());
    mask->ascent = entry.metrics.ascent();
    if (!s.isEmpty()) {
        // Glyphs may reach a little beyond the advance (italic overhang, bold): a wider box.
        const int width = mask->extent.width() + mask->extent.height();
        QImage ink(std::max(width, 1), std::max(mask->extent.height(), 1), QImage::Format_ARGB32_Premultiplied);
        ink.fill(0);
        {
            QPainter p(&ink);
            p.setFont(entry.font);
            p.setPen(Qt::black);
            p.drawText(0, mask->ascent, s);
        }
        for (int y = 0; y < ink.height() && y < 0x10000; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
            for (int x = 0; x < ink.width() && x < 0x10000; ++x)
                if (qAlpha(row[x]) >= 128) mask->pixels.push_back((static_cast<std::uint32_t>(y) << 16) | static_cast<std::uint32_t>(x));
        }
    }
    return remember(cache.emplace(key, std::move(mask)).first->second);
}

// A text as a painter lays it out and anti-aliases it in a font (the stored objects' labels): the coverage of
// each pixel (0 .. 255), placed relative to the left end of the text's baseline. A painter's aliased drawing
// moved by whole pixels is the same pixels moved, so the text is drawn once and blended wherever it is
// written again, by the band workers too.
struct PaintedMask {
    int left = 0, top = 0;   // the coverage's top-left relative to the baseline's left end
    int width = 0, rows = 0;
    // The inked pixels as runs along the rows (most of a text's box is empty): coverage[first .. first +
    // length - 1] for the pixels from (x, row) rightwards.
    struct Run {
        std::uint16_t row = 0, x = 0, length = 0;
        std::uint32_t first = 0;
    };
    std::vector<Run> runs;
    std::vector<std::uint8_t> coverage;
};

using PaintedPtr = std::shared_ptr<const PaintedMask>;

PaintedPtr drawnText(const QString& text, const QFont& font)
{
    auto mask = std::make_shared<PaintedMask>();
    if (text.isEmpty()) return mask;
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), font);
    const QFontMetricsF metrics(font);
    // Room on every side: glyphs may reach beyond the advance and the font's box.
    const int pad = static_cast<int>(std::ceil(metrics.height())) + 2;
    const int baseline = pad + static_cast<int>(std::ceil(metrics.ascent()));
    const int width = static_cast<int>(std::ceil(laidOut.size().width())) + 2 * pad;
    const int height = static_cast<int>(std::ceil(metrics.height())) + 2 * pad;
    if (width > 0x4000 || height > 0x4000) return mask;
    QImage ink(width, height, QImage::Format_ARGB32_Premultiplied);
    ink.fill(0);
    {
        QPainter p(&ink);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(QColor(0, 0, 0));
        p.setFont(font);   // the painter's font lays the text out
        p.drawStaticText(QPointF(pad, baseline - metrics.ascent()), laidOut);
    }
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qAlpha(row[x]) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) return mask;
    mask->left = x0 - pad;
    mask->top = y0 - baseline;
    mask->width = x1 - x0 + 1;
    mask->rows = y1 - y0 + 1;
    for (int y = 0; y < mask->rows; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(ink.constScanLine(y0 + y));
        int x = 0;
        while (x < mask->width) {
            if (qAlpha(row[x0 + x]) == 0) {
                ++x;
                continue;
            }
            PaintedMask::Run run;
            run.row = static_cast<std::uint16_t>(y);
            run.x = static_cast<std::uint16_t>(x);
            run.first = static_cast<std::uint32_t>(mask->coverage.size());
            while (x < mask->width && qAlpha(row[x0 + x]) != 0) mask->coverage.push_back(static_cast<std::uint8_t>(qAlpha(row[x0 + x++])));
            run.length = static_cast<std::uint16_t>(mask->coverage.size() - run.first);
            mask->runs.push_back(run);
        }
    }
    return mask;
}

// The painted texts by font number and text, in an open table: a label's look-up reads one slot.
class PaintedTexts {
public:
    const PaintedPtr& find(std::uint8_t font, std::string_view text, const QFont& qfont)
    {
        if (m_slots.empty()) m_slots.resize(kSlots);
        const std::uint64_t hash = hashOf(font, text);
        for (std::size_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            Slot& slot = m_slots[i];
            if (!slot.mask) {
                // A free slot ends the search: the text is drawn. A table half full starts again.
                if (m_used >= kSlots / 2) {
                    clear();
                    return find(font, text, qfont);
                }
                slot.hash = hash;
                slot.font = font;
                slot.text.assign(text);
                slot.mask = drawnText(toText(text), qfont);
                ++m_used;
                return slot.mask;
            }
            if (slot.hash == hash && slot.font == font && slot.text == text) return slot.mask;
        }
    }
    void clear()
    {
        for (Slot& slot : m_slots) slot = Slot{};
        m_used = 0;
    }

private:
    static constexpr std::size_t kSlots = 32768;
    struct Slot {
        std::uint64_t hash = 0;
        std::uint8_t font = 0;
        std::string text;
        PaintedPtr mask;
    };
    static std::uint64_t hashOf(std::uint8_t font, std::string_view text)
    {
        std::uint64_t h = 1469598103934665603ull ^ font;   // FNV-1a
        for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// Shared: a mask recorded for band drawing outlives a clearing of the table. The result stays valid until the
// next call.
const PaintedPtr& paintedText(std::string_view text, const QFont& font)
{
    // The fonts asked for, by number: a label's look-up compares its font with a few, not a font's whole
    // description.
    static std::vector<QFont> fonts;
    static std::size_t lastFont = 0;
    static PaintedTexts cache;
    // A copy of the last font (the walk's painter keeps one) is recognised without comparing descriptions.
    if (lastFont >= fonts.size() || !(fonts[lastFont].isCopyOf(font) || fonts[lastFont] == font)) {
        const auto it = std::find(fonts.begin(), fonts.end(), font);
        if (it == fonts.end()) {
            if (fonts.size() >= 64) {
                fonts.clear();
                cache.clear();
            }
            fonts.push_back(font);
            lastFont = fonts.size() - 1;
        } else {
            lastFont = static_cast<std::size_t>(it - fonts.begin());
        }
    }
    return cache.find(static_cast<std::uint8_t>(lastFont), text, font);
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
    if (m_bandDepth > 0) {
        m_bandDepth = 1;
        EndBands();
    }
    if (m_painter) m_painter->end();
}

int Canvas::width() const { return m_image ? m_image->width() : 0; }
int Canvas::height() const { return m_image ? m_image->height() : 0; }

QPainter* Canvas::painter()
{
    if (!m_painter) return nullptr;
    painterChanging();
    flushBands();
    applyPen();
    applyBrush();
    return m_painter.get();
}

void Canvas::applyPen()
{
    if (!m_painter || (m_penApplied && m_appliedPen == m_state.pen)) return;
    painterChanging();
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
    painterChanging();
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
    painterChanging();
    m_painter->setFont(fontEntry(m_state.font).font);
    m_appliedFont = m_state.font;
    m_fontApplied = true;
}

bool Canvas::rasterTarget()
{
    if (m_rasterState == 0) {
        syncOtherBands();   // before the image may detach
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

// The pixels the raster paths write: a 32-bit bitmap, of which only rows rowTop .. rowBottom - 1 are written
// (a band of it, or all of it). Every decision about a pixel depends on the shape alone, never on the rows:
// the bands of a bitmap together get exactly the pixels of drawing it whole.
struct RasterSurface : raster::Rows {
    int height = 0;
};

namespace {

// 0x00BBGGRR as an opaque 0xAARRGGBB.
QRgb opaque(ColourValue c) { return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }

// The steps k (0..last) of a line whose points, widened by margin, fall inside [first, last] on one axis.
bool clipSteps(std::int64_t start, std::int64_t delta, std::int64_t n, std::int64_t first, std::int64_t last, std::int64_t margin,
               std::int64_t& lo, std::int64_t& hi)
{
    const double low = static_cast<double>(first - margin), high = static_cast<double>(last + margin);
    if (delta == 0) return start >= low && start <= high;
    double k1 = (low - static_cast<double>(start)) * static_cast<double>(n) / static_cast<double>(delta);
    double k2 = (high - static_cast<double>(start)) * static_cast<double>(n) / static_cast<double>(delta);
    if (k1 > k2) std::swap(k1, k2);
    lo = std::max(lo, static_cast<std::int64_t>(std::floor(k1)) - 1);
    hi = std::min(hi, static_cast<std::int64_t>(std::ceil(k2)) + 1);
    return lo <= hi;
}

// A line of a one-pixel pen (any style) or a solid pen up to 4 pixels wide, or a stamp of one-pixel offsets.
void lineOn(const RasterSurface& s, const CanvasPen& pen, QPoint from, QPoint to, bool includeEnd, std::span<const QPoint> stamp)
{
    const int width = std::max(1, pen.width);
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
    if (n == 0 && !includeEnd) return;
    if (s.rowBottom <= s.rowTop) return;
    std::uint8_t* const bits = s.bits;   // a local: the pixel stores would make a member reload every step
    const int before = (width - 1) / 2, after = width / 2;
    // Steps are clipped on the exact line; a centre rounds up to half a pixel off it, so one pixel beyond the
    // stamp's reach on either side (an even width reaches one pixel further after the centre than before it).
    int margin = after + 1;
    for (const QPoint& o : stamp) margin = std::max({margin, std::abs(o.x()) + 1, std::abs(o.y()) + 1});
    std::int64_t lo = 0, hi = includeEnd || width > 1 ? n : n - 1;
    if (!clipSteps(x0, dx, std::max<std::int64_t>(n, 1), 0, s.width - 1, margin, lo, hi)) return;
    if (!clipSteps(y0, dy, std::max<std::int64_t>(n, 1), s.rowTop, s.rowBottom - 1, margin, lo, hi)) return;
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
        // Without branches: on the minor axis the carry comes irregularly, and mispredicted branches cost
        // more than the pixel.
        void step()
        {
            r += a;
            const std::int64_t up = r >= b, down = r < 0;
            q += up - down;
            r -= (b & -up) - (b & -down);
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
    const QRgb colour = opaque(pen.colour);
    const int iw = s.width, top = s.rowTop, rows = s.rowBottom - s.rowTop;
    const qsizetype stride = s.stride;
    const auto put = [&](int x, int y) {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(iw) && static_cast<unsigned>(y - top) < static_cast<unsigned>(rows))
            reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * stride)[x] = colour;
    };
    if (stamp.empty() && width == 1 && n > 0) {
        // A one-pixel pen (most of the overlays' lines): the major axis moves exactly one pixel each step
        // (its remainder never changes), only the minor one carries - the same points in a loop that keeps
        // them in registers.
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const std::int64_t majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
        std::int64_t major = xMajor ? ax.q : ay.q;
        Axis minor = xMajor ? ay : ax;
        const auto plot = [&](std::int64_t mj, std::int64_t mn) {
            const std::int64_t x = xMajor ? mj : mn, y = xMajor ? mn : mj;
            if (static_cast<std::uint64_t>(x) < static_cast<std::uint64_t>(iw) &&
                static_cast<std::uint64_t>(y - top) < static_cast<std::uint64_t>(rows))
                reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * stride)[x] = colour;
        };
        if (period == 0) {
            for (std::int64_t k = lo; k <= hi; ++k, major += majorStep, minor.step()) plot(major, minor.q);
        } else {
            for (std::int64_t k = lo; k <= hi; ++k, major += majorStep, minor.step()) {
                const bool ink = onStep[static_cast<std::size_t>(phase)];
                if (++phase == period) phase = 0;
                if (ink) plot(major, minor.q);
            }
        }
        return;
    }
    // Stamp offsets and their reach, for the test that a whole stamp lies inside the rows.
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
    // Centres whose whole stamp lies inside the columns and the rows (none when the rows are fewer than the
    // stamp is tall).
    const int innerWidth = iw - 2 * reach, innerRows = rows - 2 * reach;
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
        if (innerWidth > 0 && innerRows > 0 && static_cast<unsigned>(x - reach) < static_cast<unsigned>(innerWidth) &&
            static_cast<unsigned>(y - reach - top) < static_cast<unsigned>(innerRows)) {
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
}

// The pixels whose centres lie inside the ellipse of the box (right and bottom outside it).
void dotOn(const RasterSurface& s, QRgb colour, int left, int top, int right, int bottom)
{
    const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    for (int y = std::max(top, s.rowTop); y < std::min(bottom, s.rowBottom); ++y) {
        auto* row = reinterpret_cast<QRgb*>(s.bits + static_cast<qsizetype>(y) * s.stride);
        for (int x = left; x < right; ++x) {
            const double ex = (x - cx) / rx, ey = (y - cy) / ry;
            if (x >= 0 && x < s.width && ex * ex + ey * ey <= 1.0) row[x] = colour;
        }
    }
}

// A rounded (or plain, radii 0) rectangle, outlined in ink and/or filled.
void boxOn(const RasterSurface& s, bool outline, QRgb ink, bool filled, QRgb fill, int left, int top, int right, int bottom, int radiusX,
           int radiusY)
{
    const int w = s.width;
    const int height = bottom - top;
    for (int y = std::max(top, s.rowTop); y < std::min(bottom, s.rowBottom); ++y) {
        // The corner ellipse's inset of this row.
        const int fromEdge = std::min(y - top, bottom - 1 - y);
        int inset = 0;
        if (radiusY > 0 && fromEdge < radiusY) {
            const double dy = (radiusY - fromEdge - 0.5) / radiusY;
            inset = static_cast<int>(std::lround(radiusX * (1.0 - std::sqrt(std::max(0.0, 1.0 - dy * dy)))));
        }
        const int x1 = left + inset, x2 = right - 1 - inset;
        auto* row = reinterpret_cast<QRgb*>(s.bits + static_cast<qsizetype>(y) * s.stride);
        const bool edgeRow = y == top || y == bottom - 1 || height <= 2;
        const int from = std::max(x1, 0), to = std::min(x2, w - 1);
        if (from > to) continue;
        if (outline && edgeRow) {
            std::fill(row + from, row + to + 1, ink);
            continue;
        }
        if (filled) std::fill(row + from, row + to + 1, fill);
        if (outline) {
            if (x1 >= 0 && x1 < w) row[x1] = ink;
            if (x2 >= 0 && x2 < w) row[x2] = ink;
        }
    }
}

// A text's mask with its top-left corner at (x, y); a filled box behind it first.
void textOn(const RasterSurface& s, int x, int y, const TextMask& mask, bool filled, QRgb fill, QRgb ink)
{
    const int w = s.width;
    if (filled) {
        for (int py = std::max(y, s.rowTop); py < std::min(y + mask.extent.height(), s.rowBottom); ++py) {
            auto* row = reinterpret_cast<QRgb*>(s.bits + static_cast<qsizetype>(py) * s.stride);
            for (int px = std::max(x, 0); px < std::min(x + mask.extent.width(), w); ++px) row[px] = fill;
        }
    }
    // The ink lies within the extent widened by its height (the mask's box): wholly inside, no pixel needs
    // its own test.
    const std::int64_t boxWidth = std::max(mask.extent.width() + mask.extent.height(), 1), boxHeight = std::max(mask.extent.height(), 1);
    if (x >= 0 && y >= s.rowTop && x + boxWidth <= w && y + boxHeight <= s.rowBottom) {
        std::uint8_t* origin = s.bits + static_cast<qsizetype>(y) * s.stride + static_cast<qsizetype>(x) * 4;
        for (const std::uint32_t p : mask.pixels) reinterpret_cast<QRgb*>(origin + static_cast<qsizetype>(p >> 16) * s.stride)[p & 0xFFFF] = ink;
        return;
    }
    if (y + boxHeight <= s.rowTop || y >= s.rowBottom) return;
    for (const std::uint32_t p : mask.pixels) {
        const int px = x + static_cast<int>(p & 0xFFFF), py = y + static_cast<int>(p >> 16);
        if (px >= 0 && px < w && py >= s.rowTop && py < s.rowBottom)
            reinterpret_cast<QRgb*>(s.bits + static_cast<qsizetype>(py) * s.stride)[px] = ink;
    }
}

// c x a / 255 on each of the four bytes, rounded as the painter rounds.
inline std::uint32_t byteMul(std::uint32_t c, std::uint32_t a)
{
    std::uint32_t t = (c & 0xFF00FFu) * a;
    t = (t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8;
    t &= 0xFF00FFu;
    c = ((c >> 8) & 0xFF00FFu) * a;
    c = c + ((c >> 8) & 0xFF00FFu) + 0x800080u;
    c &= 0xFF00FF00u;
    return c | t;
}

// A painted text's coverage blended in ink (opaque) with the baseline's left end at (x, baselineY), as the
// painter blends a glyph's coverage into an opaque bitmap.
void paintedOn(const RasterSurface& s, int x, int baselineY, const PaintedMask& mask, QRgb ink)
{
    const std::int64_t left = std::int64_t{x} + mask.left, top = std::int64_t{baselineY} + mask.top;
    if (top + mask.rows <= s.rowTop || top >= s.rowBottom) return;
    for (const PaintedMask::Run& run : mask.runs) {
        const std::int64_t y = top + run.row;
        if (y < s.rowTop || y >= s.rowBottom) continue;
        const std::int64_t start = left + run.x;
        const std::int64_t fromX = std::max<std::int64_t>(start, 0), toX = std::min<std::int64_t>(start + run.length, s.width);
        auto* row = reinterpret_cast<QRgb*>(s.bits + static_cast<qsizetype>(y) * s.stride);
        const std::uint8_t* coverage = mask.coverage.data() + run.first;
        // Full coverage gives the ink itself (x * 255 / 255 is x): one formula for every pixel.
        for (std::int64_t px = fromX; px < toX; ++px) {
            const std::uint32_t inked = byteMul(ink, coverage[px - start]);
            row[px] = inked + byteMul(row[px], qAlpha(~inked));
        }
    }
}

// One recorded raster call. Rows rowLow .. rowHigh hold every pixel it may write (a band outside them
// skips it).
struct BandCommand {
    enum class Kind : std::uint8_t { Line, Dot, Box, Text, Rows, Shape, Copy, Painted, WideRun };
    Kind kind = Kind::Line;
    bool flag1 = false;   // Line: include the end point; Box: outline; Text: filled
    bool flag2 = false;   // Box: filled
    CanvasPen pen;        // Line
    QRgb colour1 = 0;     // Dot: colour; Box: ink; Text: fill
    QRgb colour2 = 0;     // Box: fill; Text: ink
    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;   // Rows: bytes per row copied (a)
    int rowLow = 0, rowHigh = 0;
    // What the command draws from (small: a composition records tens of thousands of commands): Line the
    // stamp's e offsets in the recording's stamp storage; Rows the picture's first row (rows b bytes apart);
    // Copy the first pixel copied (rows f bytes apart); Text, Shape and Painted their masks, kept alive by the
    // recording (BandBatch::keep). Shape: pen colour1, fill colour2, box at a, b. Painted: ink colour1, the
    // baseline's left end at a, b. WideRun: f segments of a square-capped pen e pixels wide in colour1, their
    // ends in pairs in the recording's stamp storage.
    const void* data = nullptr;
    const raster::Hatch* hatch = nullptr;   // Shape: the fill's hatch, or none (solid)
};


int clampRow(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN / 2, INT_MAX / 2)); }

// A recording is replayed whole once it holds this many commands (its memory stays bounded).
constexpr std::size_t kBatchCommands = 65536;
// Commands and stamp offsets are stored in chunks that never move once made: the band workers read the
// commands recorded so far while more are being added.
constexpr std::size_t kChunkCommands = 1024;
constexpr std::size_t kChunkCount = kBatchCommands / kChunkCommands;
constexpr std::size_t kStampChunkPoints = 4096;
constexpr std::size_t kStampChunkCount = 64;
// At most this many bands (four for each band worker).
constexpr int kMaxRecordBands = 12;

// The rows of a bitmap that band `band` of `bands` writes.
RasterSurface bandSurface(const RasterSurface& whole, int band, int bands)
{
    RasterSurface s = whole;
    s.rowTop = static_cast<int>(static_cast<std::int64_t>(whole.height) * band / bands);
    s.rowBottom = static_cast<int>(static_cast<std::int64_t>(whole.height) * (band + 1) / bands);
    return s;
}

// Commands recorded, replayed in their order. Only the recording thread adds to it or clears it; a reader
// reads commands below a count the recording thread has published to it (BandFollow), which are never
// changed or moved until the readers are done.
static_assert(sizeof(BandCommand) <= 72, "the recording's memory traffic grows with every byte");

struct BandBatch {
    // The commands' rows apart from the commands: a band's replay skips those of other rows reading only these.
    struct Rows {
        int low, high;
    };
    struct Chunk {
        std::array<BandCommand, kChunkCommands> commands;
        std::array<Rows, kChunkCommands> rows;
    };
    using StampChunk = std::array<QPoint, kStampChunkPoints>;
    std::array<std::unique_ptr<Chunk>, kChunkCount> chunks;
    std::array<std::unique_ptr<StampChunk>, kStampChunkCount> stampChunks;
    std::size_t count = 0;        // commands recorded
    std::size_t stampChunk = 0;   // the stamp chunk being filled, and its points used
    std::size_t stampUsed = 0;
    bool copiesRows = false;
    // What the recorded commands point at (masks of shapes and texts), held until the batch is cleared.
    std::vector<std::shared_ptr<const void>> kept;

    [[nodiscard]] const BandCommand& at(std::size_t i) const { return chunks[i / kChunkCommands]->commands[i % kChunkCommands]; }

    // The command just recorded has its rows set: they are copied for the bands' skipping.
    void rowsSet()
    {
        const std::size_t i = count - 1;
        Chunk& chunk = *chunks[i / kChunkCommands];
        const BandCommand& cmd = chunk.commands[i % kChunkCommands];
        chunk.rows[i % kChunkCommands] = Rows{cmd.rowLow, cmd.rowHigh};
    }

    // Keeps p alive until the batch is cleared (runs of one shape cost nothing).
    template <class T>
    void keep(const std::shared_ptr<T>& p)
    {
        const std::size_t n = kept.size();
        for (std::size_t i = n; i > 0 && i + 4 > n; --i)
            if (kept[i - 1].get() == p.get()) return;
        kept.push_back(p);
    }
    [[nodiscard]] bool full() const { return count >= kBatchCommands; }

    // A fresh command at the end (the batch must not be full).
    BandCommand& push()
    {
        std::unique_ptr<Chunk>& chunk = chunks[count / kChunkCommands];
        if (!chunk) chunk = std::make_unique<Chunk>();
        BandCommand& cmd = chunk->commands[count % kChunkCommands];
        cmd = BandCommand{};
        ++count;
        return cmd;
    }

    // Room for n stamp offsets in one piece; null when the storage is full (or n too large for it).
    QPoint* stampRoom(std::size_t n)
    {
        if (n > kStampChunkPoints) return nullptr;
        if (stampUsed + n > kStampChunkPoints) {
            ++stampChunk;
            stampUsed = 0;
        }
        if (stampChunk >= kStampChunkCount) return nullptr;
        std::unique_ptr<StampChunk>& chunk = stampChunks[stampChunk];
        if (!chunk) chunk = std::make_unique<StampChunk>();
        QPoint* room = chunk->data() + stampUsed;
        stampUsed += n;
        return room;
    }

    void clear()
    {
        kept.clear();
        count = 0;
        stampChunk = 0;
        stampUsed = 0;
        copiesRows = false;
    }

    // Commands from .. to - 1 on the rows of s.
    void replay(const RasterSurface& s, std::size_t from, std::size_t to) const
    {
        // Chunk by chunk: the rows of most commands lie in other bands, and are skipped in a tight loop.
        std::size_t i = from;
        while (i < to) {
            const Chunk& chunk = *chunks[i / kChunkCommands];
            const std::size_t base = i - i % kChunkCommands;
            const std::size_t end = std::min(to, base + kChunkCommands);
            for (std::size_t j = i - base; j < end - base; ++j) {
                const Rows& rows = chunk.rows[j];
                if (rows.high < s.rowTop || rows.low >= s.rowBottom) continue;
                replayOne(s, chunk.commands[j]);
            }
            i = end;
        }
    }

    static void replayOne(const RasterSurface& s, const BandCommand& cmd)
    {
        switch (cmd.kind) {
        case BandCommand::Kind::Line:
            lineOn(s, cmd.pen, QPoint(cmd.a, cmd.b), QPoint(cmd.c, cmd.d), cmd.flag1,
                   std::span<const QPoint>(static_cast<const QPoint*>(cmd.data), static_cast<std::size_t>(cmd.e)));
            break;
        case BandCommand::Kind::Dot: dotOn(s, cmd.colour1, cmd.a, cmd.b, cmd.c, cmd.d); break;
        case BandCommand::Kind::Box: boxOn(s, cmd.flag1, cmd.colour1, cmd.flag2, cmd.colour2, cmd.a, cmd.b, cmd.c, cmd.d, cmd.e, cmd.f); break;
        case BandCommand::Kind::Text:
            textOn(s, cmd.a, cmd.b, *static_cast<const TextMask*>(cmd.data), cmd.flag1, cmd.colour1, cmd.colour2);
            break;
        case BandCommand::Kind::Rows:
            for (int y = std::max(s.rowTop, cmd.rowLow); y < std::min(s.rowBottom, cmd.rowHigh + 1); ++y)
                std::memcpy(s.bits + y * s.stride, static_cast<const std::uint8_t*>(cmd.data) + y * static_cast<qsizetype>(cmd.b),
                            static_cast<std::size_t>(cmd.a));
            break;
        case BandCommand::Kind::Shape:
            raster::StampShape(s, *static_cast<const raster::ShapeMask*>(cmd.data), cmd.a, cmd.b, cmd.colour1, cmd.colour2, cmd.hatch);
            break;
        case BandCommand::Kind::Copy:
            raster::CopyPixels(s, cmd.a, cmd.b, cmd.c, cmd.d, static_cast<const std::uint8_t*>(cmd.data), cmd.f,
                               static_cast<raster::CopyOp>(cmd.e));
            break;
        case BandCommand::Kind::Painted: paintedOn(s, cmd.a, cmd.b, *static_cast<const PaintedMask*>(cmd.data), cmd.colour1); break;
        case BandCommand::Kind::WideRun: {
            const auto* ends = static_cast<const QPoint*>(cmd.data);
            const int reach = cmd.e + 1;
            for (int k = 0; k < cmd.f; ++k) {
                const QPoint a = ends[2 * k], b = ends[2 * k + 1];
                if (std::max(a.y(), b.y()) + reach < s.rowTop || std::min(a.y(), b.y()) - reach >= s.rowBottom) continue;
                (void)detail::WriteWideSegmentRows(reinterpret_cast<std::uint32_t*>(s.bits), static_cast<int>(s.stride / 4), s.width, s.height,
                                                   s.rowTop, s.rowBottom, cmd.colour1, cmd.e, a, b);
            }
            break;
        }
        }
    }
};

// Fewer commands than this, and no picture's copy, are replayed in the calling thread when the recording
// ends; with more, the band workers start replaying while the recording goes on.
constexpr std::size_t kFewCommands = 256;
// The recording thread hands new commands to the workers in steps of this many.
constexpr std::size_t kPublishStep = 16;
// Sleeping workers are woken when at least this many commands wait for them.
constexpr std::size_t kWakeStep = 256;
// Rounds a worker with nothing to do checks for more before it sleeps.
constexpr int kSpins = 2000;

void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The band workers replaying a recording while the recording thread adds to it.
//
// Synchronisation: the recording thread writes a command (and its stamp offsets, its chunk) before it stores a
// larger `published` (sequentially consistent, which includes release); a replayer loads `published`
// (acquire) and reads only commands below it, which the recording thread no longer changes. A band's rows are
// written only by the thread that holds its `claimed` flag (taken by an acquire exchange, given back by a
// release store after `done` is advanced): the replayers of one band follow each other, each seeing the
// pixels and `done` of the one before, so every band is replayed once, in the recorded order. `sealed` is
// stored after the last `published`: a replayer that sees it sees the final count, and leaves when every band
// has reached it. The recording thread itself then replays the bands still behind and waits for the workers
// to leave (WaitWorkers: all they wrote is visible to it) before it clears or reuses the storage or touches
// the bitmap. A worker that has caught up sleeps on `more`: it counts itself in `sleepers` and checks
// `published` under the mutex, the recording thread stores `published` and then reads `sleepers`, both
// sequentially consistent, so either the worker sees the new count or the recording thread sees the sleeper
// and wakes it under the mutex - no wake-up is lost (the recording thread wakes sleepers only for a step of
// new work, but always at the seal: a sleeper is at worst woken later, never left asleep).
struct BandFollow {
    struct alignas(64) Band {
        std::atomic<bool> claimed{false};
        std::atomic<std::size_t> done{0};
    };
    std::array<Band, kMaxRecordBands> band;
    alignas(64) std::atomic<std::size_t> published{0};
    std::atomic<bool> sealed{false};
    std::atomic<int> sleepers{0};
    std::mutex mutex;
    std::condition_variable more;
    // The recording thread's own.
    bool running = false;
    int bands = 1;   // the round's bands
    std::size_t lastPublished = 0;
    std::size_t lastWake = 0;
    std::function<void(int, int)> task;

    void publish(std::size_t count)
    {
        lastPublished = count;
        published.store(count, std::memory_order_seq_cst);
        // Sleeping workers are woken for a worthwhile amount of work (waking costs the recording thread a
        // system call); the seal wakes them in any case.
        if (count - lastWake >= kWakeStep) wakeSleepers();
    }
    void seal()
    {
        sealed.store(true, std::memory_order_seq_cst);
        wakeSleepers();
    }
    void wakeSleepers()
    {
        lastWake = lastPublished;
        if (sleepers.load(std::memory_order_seq_cst) > 0) {
            std::lock_guard<std::mutex> lock(mutex);
            more.notify_all();
        }
    }

    // Replays the bands' new commands until the recording is sealed and every band has reached its end.
    // Worker `worker` of `workers` keeps to its own bands (b % workers == worker: their rows stay in its
    // cache) and helps with the others when its own have caught up (the recording thread, worker -1, only
    // helps, once the recording is sealed).
    void follow(const BandBatch& batch, const RasterSurface& whole, int bands, int worker, int workers)
    {
        int idle = 0;
        for (;;) {
            const bool isSealed = sealed.load(std::memory_order_acquire);
            const std::size_t upTo = published.load(std::memory_order_acquire);
            bool behind = false, worked = false;
            for (int pass = 0; pass < 2 && !worked; ++pass) {
                for (int i = 0; i < bands; ++i) {
                    const int b = (std::max(worker, 0) + i) % bands;
                    if ((b % workers == worker) != (pass == 0)) continue;
                    Band& state = band[static_cast<std::size_t>(b)];
                    if (state.done.load(std::memory_order_acquire) >= upTo) continue;
                    behind = true;
                    if (state.claimed.exchange(true, std::memory_order_acquire)) continue;
                    const std::size_t from = state.done.load(std::memory_order_relaxed);
                    if (from < upTo) {
                        batch.replay(bandSurface(whole, b, bands), from, upTo);
                        state.done.store(upTo, std::memory_order_release);
                        worked = true;
                    }
                    state.claimed.store(false, std::memory_order_release);
                }
            }
            if (!behind && isSealed) return;
            if (worked) {
                idle = 0;
                continue;
            }
            if (++idle < kSpins) {
                spinPause();
                continue;
            }
            if (isSealed) {
                // Another thread is finishing a band.
                std::this_thread::yield();
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex);
            sleepers.fetch_add(1, std::memory_order_seq_cst);
            more.wait(lock, [&] {
                return sealed.load(std::memory_order_seq_cst) || published.load(std::memory_order_seq_cst) != upTo;
            });
            sleepers.fetch_sub(1, std::memory_order_relaxed);
            idle = 0;
        }
    }
};

// The canvas whose drawing is being recorded, per thread: a canvas drawing in another thread on its own
// bitmap never touches this thread's recording.
thread_local Canvas* g_recordingCanvas = nullptr;

}  // namespace

struct CanvasRecording {
    BandBatch recording;
    RasterSurface whole;
    int bands = 1;
    BandFollow follow;
    // Commands 0 .. replayed - 1 were written on every band by the recording thread (a painter call before
    // the workers started): the workers begin after them.
    std::size_t replayed = 0;
    std::uint32_t held = 0;   // the follow's bands the recording thread holds for the painter (bit per band)
};

RasterSurface Canvas::surface() const
{
    RasterSurface s;
    s.bits = m_bits;
    s.stride = m_bytesPerLine;
    s.width = m_image->width();
    s.height = m_image->height();
    s.rowTop = 0;
    s.rowBottom = s.height;
    return s;
}

namespace {
// The recording of the last band drawing, kept with its storage: a composition records tens of thousands of
// calls, and freeing that memory each time costs the workers' address space updates.
std::unique_ptr<CanvasRecording>& spareRecording()
{
    static std::unique_ptr<CanvasRecording> spare;
    return spare;
}
}  // namespace

void Canvas::BeginBands()
{
    if (m_bandDepth++ > 0) return;
    if (m_recording || !m_painter || !rasterTarget() || BandCount() <= 1 || g_recordingCanvas != nullptr) return;
    m_recording = std::move(spareRecording());
    if (!m_recording) m_recording = std::make_unique<CanvasRecording>();
    CanvasRecording& rec = *m_recording;
    rec.whole = surface();
    // Twice as many bands as workers: a worker slowed by the machine's other work holds up less.
    rec.bands = std::clamp(std::min(2 * BandCount(), rec.whole.height / 16), 1, kMaxRecordBands);
    g_recordingCanvas = this;
}

void Canvas::EndBands()
{
    if (m_bandDepth == 0 || --m_bandDepth > 0) return;
    if (!m_recording) return;
    flushBands();
    g_recordingCanvas = nullptr;
    spareRecording() = std::move(m_recording);
}

void Canvas::syncOtherBands()
{
    if (g_recordingCanvas != nullptr && g_recordingCanvas != this) g_recordingCanvas->flushBands();
}

void Canvas::recordedInRun()
{
    CanvasRecording& rec = *m_recording;
    if (rec.held != 0) releaseRows();
    rec.recording.rowsSet();
    if (rec.recording.full()) recorded();
}

void Canvas::recorded()
{
    CanvasRecording& rec = *m_recording;
    // The painter's drawing on held bands came before this command.
    if (rec.held != 0) releaseRows();
    BandBatch& batch = rec.recording;
    batch.rowsSet();
    BandFollow& follow = rec.follow;
    if (follow.running) {
        if (batch.count - follow.lastPublished >= kPublishStep) follow.publish(batch.count);
    } else if ((batch.count >= kFewCommands || batch.copiesRows) && rec.bands > 1 && WorkerCount() > 0) {
        // Enough to replay: the workers start on what there is and follow the recording from here on. No
        // worker runs now, so the hand-over state is the recording thread's to reset.
        for (BandFollow::Band& band : follow.band) {
            band.claimed.store(false, std::memory_order_relaxed);
            band.done.store(rec.replayed, std::memory_order_relaxed);
        }
        follow.sealed.store(false, std::memory_order_relaxed);
        follow.lastWake = 0;
        follow.publish(batch.count);
        // Four bands for each worker: what is left of them when the recording ends is shared out in small
        // pieces.
        follow.bands = std::clamp(std::min(4 * WorkerCount(), rec.whole.height / 16), 1, kMaxRecordBands);
        follow.task = [&batch, &rec](int worker, int workers) {
            rec.follow.follow(batch, rec.whole, rec.follow.bands, worker, workers);
        };
        follow.running = true;
        StartWorkers(follow.task);
    }
    if (batch.full()) flushBands();
}

void Canvas::flushBands()
{
    syncOtherBands();
    if (!m_recording) return;
    CanvasRecording& rec = *m_recording;
    BandBatch& batch = rec.recording;
    BandFollow& follow = rec.follow;
    releaseRows();
    if (follow.running) {
        follow.publish(batch.count);
        follow.seal();
        follow.follow(batch, rec.whole, follow.bands, -1, 1);
        WaitWorkers();
        follow.running = false;
        follow.task = nullptr;
    } else if (batch.count > 0) {
        // A few calls (a painter call between them) are written here: waking the workers would cost more.
        const std::size_t from = rec.replayed;
        const bool few = batch.count - from < kFewCommands && !batch.copiesRows;
        const RasterSurface& whole = rec.whole;
        RunBands(few ? 1 : rec.bands,
                 [&batch, &whole, from](int band, int bands) { batch.replay(bandSurface(whole, band, bands), from, batch.count); });
    }
    batch.clear();
    rec.replayed = 0;
}

void Canvas::holdRows(std::int64_t top, std::int64_t bottom)
{
    syncOtherBands();
    if (!m_recording) return;
    CanvasRecording& rec = *m_recording;
    BandBatch& batch = rec.recording;
    BandFollow& follow = rec.follow;
    if (!follow.running) {
        // Before the workers start, what was recorded is written here on every band; the recording goes on
        // (the workers take over once it is long enough).
        if (rec.replayed < batch.count) batch.replay(rec.whole, rec.replayed, batch.count);
        rec.replayed = batch.count;
        return;
    }
    // The bands the painter may write: brought up to the recording and kept from the workers until the
    // next command is recorded. The other bands go on being replayed meanwhile.
    follow.publish(batch.count);
    const int height = rec.whole.height;
    top = std::clamp<std::int64_t>(top, 0, height - 1);
    bottom = std::clamp<std::int64_t>(bottom, 0, height - 1);
    for (int b = 0; b < follow.bands; ++b) {
        const RasterSurface band = bandSurface(rec.whole, b, follow.bands);
        if (band.rowBottom <= top || band.rowTop > bottom || (rec.held & (1u << b)) != 0) continue;
        BandFollow::Band& state = follow.band[static_cast<std::size_t>(b)];
        while (state.claimed.exchange(true, std::memory_order_acquire)) spinPause();
        const std::size_t from = state.done.load(std::memory_order_relaxed);
        if (from < batch.count) batch.replay(band, from, batch.count);
        state.done.store(batch.count, std::memory_order_release);
        rec.held |= 1u << b;
    }
}

int Canvas::painterReach() const { return std::max(1, m_state.pen.width) + 2; }

void Canvas::holdPoints(std::span<const QPoint> points)
{
    std::int64_t top = INT_MAX, bottom = INT_MIN;
    for (const QPoint& p : points) {
        top = std::min<std::int64_t>(top, p.y());
        bottom = std::max<std::int64_t>(bottom, p.y());
    }
    holdRows(top - painterReach(), bottom + painterReach());
}

void Canvas::releaseRows()
{
    if (!m_recording || m_recording->held == 0) return;
    CanvasRecording& rec = *m_recording;
    for (int b = 0; b < kMaxRecordBands; ++b)
        if ((rec.held & (1u << b)) != 0) rec.follow.band[static_cast<std::size_t>(b)].claimed.store(false, std::memory_order_release);
    rec.held = 0;
}

void Canvas::CopyPicture(const QImage& source)
{
    if (!m_painter) return;
    const bool rows = rasterTarget() && source.format() == m_image->format() && source.depth() == 32;
    if (!rows) {
        Draw(0, 0, source);
        return;
    }
    const int count = std::min(source.height(), m_image->height());
    const int bytes = std::min(source.width(), m_image->width()) * 4;
    if (count <= 0 || bytes <= 0) return;
    const std::uint8_t* from = source.constBits();
    if (m_recording) {
        BandCommand& cmd = m_recording->recording.push();
        cmd.kind = BandCommand::Kind::Rows;
        m_recording->recording.copiesRows = true;
        cmd.a = bytes;
        cmd.data = from;
        cmd.b = static_cast<int>(source.bytesPerLine());
        cmd.rowLow = 0;
        cmd.rowHigh = count - 1;
        recorded();
        return;
    }
    syncOtherBands();
    for (int y = 0; y < count; ++y)
        std::memcpy(m_bits + static_cast<qsizetype>(y) * m_bytesPerLine, from + static_cast<qsizetype>(y) * source.bytesPerLine(),
                    static_cast<std::size_t>(bytes));
}

QImage* Canvas::image()
{
    flushBands();
    return m_image;
}

bool Canvas::rasterLine(QPoint from, QPoint to, bool includeEnd, std::span<const QPoint> stamp)
{
    const CanvasPen& pen = m_state.pen;
    if (pen.style == PenStyle::Clear) return true;
    const int width = std::max(1, pen.width);
    if (width > 4 || !rasterTarget()) return false;
    if (m_recording) {
        if (from == to && !includeEnd) return true;
        BandBatch& rec = m_recording->recording;
        QPoint* room = stamp.empty() ? nullptr : rec.stampRoom(stamp.size());
        if (!stamp.empty() && room == nullptr) {
            // The stamp storage is full: what is recorded is replayed and this line drawn at once below.
            flushBands();
            room = rec.stampRoom(stamp.size());
        }
        if (stamp.empty() || room != nullptr) {
            BandCommand& cmd = rec.push();
            cmd.kind = BandCommand::Kind::Line;
            cmd.flag1 = includeEnd;
            cmd.pen = pen;
            cmd.a = from.x();
            cmd.b = from.y();
            cmd.c = to.x();
            cmd.d = to.y();
            cmd.data = room;
            cmd.e = static_cast<int>(stamp.size());
            int reach = width;
            for (const QPoint& o : stamp) {
                *room++ = o;
                reach = std::max(reach, std::abs(o.y()) + 1);
            }
            cmd.rowLow = clampRow(std::int64_t{std::min(from.y(), to.y())} - reach);
            cmd.rowHigh = clampRow(std::int64_t{std::max(from.y(), to.y())} + reach);
            recorded();
            return true;
        }
    }
    syncOtherBands();
    lineOn(surface(), pen, from, to, includeEnd, stamp);
    return true;
}

bool Canvas::rasterDot(int left, int top, int right, int bottom)
{
    const CanvasPen& pen = m_state.pen;
    const CanvasBrush& brush = m_state.brush;
    if (right - left > 8 || bottom - top > 8 || pen.width > 1 || pen.style != PenStyle::Solid ||
        brush.style != BrushStyle::Solid || brush.colour != pen.colour || !rasterTarget())
        return false;
    const QRgb colour = opaque(pen.colour);
    if (m_recording) {
        BandCommand& cmd = m_recording->recording.push();
        cmd.kind = BandCommand::Kind::Dot;
        cmd.colour1 = colour;
        cmd.a = left;
        cmd.b = top;
        cmd.c = right;
        cmd.d = bottom;
        cmd.rowLow = top;
        cmd.rowHigh = bottom;
        recorded();
        return true;
    }
    syncOtherBands();
    dotOn(surface(), colour, left, top, right, bottom);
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
    const QRgb ink = opaque(pen.colour);
    const QRgb fill = opaque(brush.colour);
    const bool filled = brush.style == BrushStyle::Solid;
    if (m_recording) {
        BandCommand& cmd = m_recording->recording.push();
        cmd.kind = BandCommand::Kind::Box;
        cmd.flag1 = outline;
        cmd.flag2 = filled;
        cmd.colour1 = ink;
        cmd.colour2 = fill;
        cmd.a = left;
        cmd.b = top;
        cmd.c = right;
        cmd.d = bottom;
        cmd.e = radiusX;
        cmd.f = radiusY;
        cmd.rowLow = top;
        cmd.rowHigh = bottom;
        recorded();
        return true;
    }
    syncOtherBands();
    boxOn(surface(), outline, ink, filled, fill, left, top, right, bottom, radiusX, radiusY);
    return true;
}

namespace {
// The hatch of a brush style, or none (solid or no fill).
const raster::Hatch* hatchOf(Qt::BrushStyle style)
{
    static const raster::Hatch& horizontal = raster::HatchFor(Qt::HorPattern);
    static const raster::Hatch& forward = raster::HatchFor(Qt::FDiagPattern);
    static const raster::Hatch& backward = raster::HatchFor(Qt::BDiagPattern);
    switch (style) {
    case Qt::HorPattern: return &horizontal;
    case Qt::FDiagPattern: return &forward;
    case Qt::BDiagPattern: return &backward;
    default: return nullptr;
    }
}
}  // namespace

bool Canvas::rasterShape(bool ellipse, int left, int top, int right, int bottom)
{
    const CanvasPen& pen = m_state.pen;
    const CanvasBrush& brush = m_state.brush;
    // A one-pixel dashed outline stays with the painter; a wider pen draws solid.
    const int penWidth = pen.style == PenStyle::Clear ? 0 : std::max(1, pen.width);
    if (penWidth == 1 && pen.style != PenStyle::Solid) return false;
    const raster::Hatch* hatch = hatchOf(brush.style == BrushStyle::Horizontal  ? Qt::HorPattern
                                         : brush.style == BrushStyle::FDiagonal ? Qt::FDiagPattern
                                         : brush.style == BrushStyle::BDiagonal ? Qt::BDiagPattern
                                                                                : Qt::SolidPattern);
    return stampShape(ellipse, left, top, right, bottom, penWidth, opaque(pen.colour), brush.style != BrushStyle::Clear, opaque(brush.colour),
                      hatch, raster::PenEnds::Round);
}

bool Canvas::stampShape(bool ellipse, int left, int top, int right, int bottom, int penWidth, QRgb ink, bool filled, QRgb fill,
                        const raster::Hatch* hatch, raster::PenEnds ends)
{
    constexpr int kFar = 1 << 20;   // beyond this the painter may clip the shape's outline itself
    if (std::abs(left) > kFar || std::abs(top) > kFar || std::abs(right) > kFar || std::abs(bottom) > kFar || !rasterTarget()) return false;
    if (penWidth == 0 && !filled) return true;
    const auto& mask = raster::ShapeMaskAt(ellipse ? raster::ShapeKind::Ellipse : raster::ShapeKind::Rectangle, left, top, right, bottom,
                                           penWidth, filled, width(), height(), ends);
    if (!mask) return false;
    if (m_recording) {
        BandCommand& cmd = m_recording->recording.push();
        cmd.kind = BandCommand::Kind::Shape;
        cmd.colour1 = ink;
        cmd.colour2 = fill;
        cmd.hatch = hatch;
        cmd.a = left;
        cmd.b = top;
        cmd.rowLow = top + mask->offsetY;
        cmd.rowHigh = top + mask->offsetY + mask->rows - 1;
        cmd.data = mask.get();
        m_recording->recording.keep(mask);
        recorded();
        return true;
    }
    syncOtherBands();
    raster::StampShape(surface(), *mask, left, top, ink, fill, hatch);
    return true;
}

bool Canvas::PainterShape(bool ellipse, const QRect& box, const QPen& pen, const QBrush& brush)
{
    if (!m_painter) return true;
    // A solid opaque pen up to 4 pixels wide with a QPen's own ends (or none), no fill or a solid or hatched
    // opaque one: the painter's pixels from a mask. Anything else is the painter's.
    const bool noPen = pen.style() == Qt::NoPen;
    if (!noPen && (pen.style() != Qt::SolidLine || pen.capStyle() != Qt::SquareCap || pen.joinStyle() != Qt::BevelJoin ||
                   pen.isCosmetic() || pen.widthF() != pen.width() || pen.width() < 1 || pen.width() > raster::kMaxShapePen ||
                   pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255))
        return false;
    const Qt::BrushStyle fillStyle = brush.style();
    if (fillStyle != Qt::NoBrush && ((fillStyle != Qt::SolidPattern && hatchOf(fillStyle) == nullptr) || brush.color().alpha() != 255 ||
                                     !brush.transform().isIdentity()))
        return false;
    // The painter's box is one pixel smaller than the window system's.
    return stampShape(ellipse, box.left(), box.top(), box.left() + box.width() + 1, box.top() + box.height() + 1, noPen ? 0 : pen.width(),
                      0xFF000000u | pen.color().rgb(), fillStyle != Qt::NoBrush, 0xFF000000u | brush.color().rgb(), hatchOf(fillStyle),
                      raster::PenEnds::Square);
}

bool Canvas::rasterCopy(const QRect& dest, const QImage& source, const QRect& srcRect)
{
    // One-to-one copies between plain 32-bit bitmaps (the symbol cells), never of the bitmap onto itself.
    if (dest.size() != srcRect.size() || dest.isEmpty() || !source.rect().contains(srcRect) || source.format() != QImage::Format_RGB32 ||
        !rasterTarget() || m_image->format() != QImage::Format_RGB32 || source.constBits() == m_bits)
        return false;
    constexpr int kFar = 1 << 20;
    if (std::abs(dest.left()) > kFar || std::abs(dest.top()) > kFar) return false;
    const raster::CopyOp op = m_state.copyMode == CopyMode::And     ? raster::CopyOp::And
                              : m_state.copyMode == CopyMode::Paint ? raster::CopyOp::Or
                                                                    : raster::CopyOp::Copy;
    const std::uint8_t* from = source.constBits() + static_cast<qsizetype>(srcRect.top()) * source.bytesPerLine() + srcRect.left() * 4;
    if (m_recording) {
        BandCommand& cmd = m_recording->recording.push();
        cmd.kind = BandCommand::Kind::Copy;
        cmd.a = dest.left();
        cmd.b = dest.top();
        cmd.c = dest.width();
        cmd.d = dest.height();
        cmd.e = static_cast<int>(op);
        cmd.data = from;
        cmd.f = static_cast<int>(source.bytesPerLine());
        cmd.rowLow = dest.top();
        cmd.rowHigh = dest.top() + dest.height() - 1;
        recorded();
        return true;
    }
    syncOtherBands();
    raster::CopyPixels(surface(), dest.left(), dest.top(), dest.width(), dest.height(), from, source.bytesPerLine(), op);
    return true;
}

void Canvas::LineTo(int x, int y)
{
    if (m_painter && !rasterLine(m_state.penPos, QPoint(x, y), false)) {
        holdRows(std::int64_t{std::min(m_state.penPos.y(), y)} - painterReach(), std::int64_t{std::max(m_state.penPos.y(), y)} + painterReach());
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
    holdPoints(points);
    applyPen();
    m_painter->drawPolyline(points.data(), static_cast<int>(points.size()));
}

void Canvas::Polygon(std::span<const QPoint> points)
{
    if (!m_painter || points.size() < 2) return;
    holdPoints(points);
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
    if (rasterDot(left, top, right, bottom) || rasterShape(true, left, top, right, bottom)) return;
    holdRows(std::int64_t{top} - painterReach(), std::int64_t{bottom} + painterReach());
    applyPen();
    applyBrush();
    m_painter->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void Canvas::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_painter) return;
    normalise(left, top, right, bottom);
    if (rasterBox(left, top, right, bottom, 0, 0) || rasterShape(false, left, top, right, bottom)) return;
    holdRows(std::int64_t{top} - painterReach(), std::int64_t{bottom} + painterReach());
    applyPen();
    applyBrush();
    m_painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void Canvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (!m_painter) return;
    normalise(left, top, right, bottom);
    if (rasterBox(left, top, right, bottom, ellipseWidth / 2, ellipseHeight / 2)) return;
    holdRows(std::int64_t{top} - painterReach(), std::int64_t{bottom} + painterReach());
    applyPen();
    applyBrush();
    m_painter->drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), ellipseWidth / 2.0, ellipseHeight / 2.0);
}

QSize Canvas::TextExtent(std::string_view text) { return textMask(m_state.font, text)->extent; }

void Canvas::TextOut(int x, int y, std::string_view text)
{
    if (m_painter && rasterTarget()) {
        const MaskPtr& mask = textMask(m_state.font, text);
        const bool filled = m_state.brush.style == BrushStyle::Solid;
        const QRgb fill = opaque(m_state.brush.colour), ink = opaque(m_state.font.colour);
        if (m_recording) {
            BandCommand& cmd = m_recording->recording.push();
            cmd.kind = BandCommand::Kind::Text;
            cmd.flag1 = filled;
            cmd.colour1 = fill;
            cmd.colour2 = ink;
            cmd.a = x;
            cmd.b = y;
            cmd.data = mask.get();
            m_recording->recording.keep(mask);
            cmd.rowLow = y;
            cmd.rowHigh = clampRow(std::int64_t{y} + std::max(mask->extent.height(), 1));
            recorded();
        } else {
            syncOtherBands();
            textOn(surface(), x, y, *mask, filled, fill, ink);
        }
        m_state.penPos = QPoint(x + mask->extent.width(), y);
        return;
    }
    const FontEntry& f = fontEntry(m_state.font);
    const QString s = toText(text);
    const int advance = f.metrics.horizontalAdvance(s);
    if (m_painter) {
        flushBands();
        applyFont();
        if (m_state.brush.style == BrushStyle::Solid)
            m_painter->fillRect(QRect(x, y, advance, f.metrics.height()), ToQColor(m_state.brush.colour));
        painterChanging();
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
    flushBands();
    applyFont();
    painterChanging();
    m_painter->setPen(ToQColor(m_state.font.colour));
    m_penApplied = false;
    m_painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, toText(lines));
}

void Canvas::CopyRect(const QRect& dest, const QImage& source, const QRect& srcRect)
{
    if (!m_painter || rasterCopy(dest, source, srcRect)) return;
    flushBands();
    painterChanging();
    switch (m_state.copyMode) {
    case CopyMode::Copy: m_painter->setCompositionMode(QPainter::CompositionMode_Source); break;
    case CopyMode::And: m_painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case CopyMode::Paint: m_painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    }
    m_painter->drawImage(dest, source, srcRect);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::WideSegments(const QLine* lines, int count, QRgb colour, int penWidth)
{
    if (!m_painter || count <= 0) return;
    colour |= 0xFF000000u;
    const int w = width(), h = height();
    const bool raster = rasterTarget() && penWidth > 1 && penWidth <= 64;
    // Segments of one opaque colour may be written in any order: those the writer cannot take go to the
    // painter together, after the others.
    static std::vector<QLine> rest;
    rest.clear();
    int inRun = 0;   // commands recorded since the workers were last handed some
    constexpr int kPieceSegments = 32;
    QPoint* piece = nullptr;   // the ends of the piece being gathered
    int inPiece = 0, pieceTop = 0, pieceBottom = 0;
    const auto endPiece = [&] {
        BandCommand& cmd = m_recording->recording.push();
        cmd.kind = BandCommand::Kind::WideRun;
        cmd.colour1 = colour;
        cmd.data = piece;
        cmd.e = penWidth;
        cmd.f = inPiece;
        cmd.rowLow = pieceTop - penWidth - 1;
        cmd.rowHigh = pieceBottom + penWidth + 1;
        recordedInRun();
        ++inRun;
        piece = nullptr;
        inPiece = 0;
    };
    // A segment the pen cannot reach draws nothing.
    const int reach = penWidth + 2;
    for (int i = 0; i < count; ++i) {
        const QLine& l = lines[i];
        if (std::max(l.x1(), l.x2()) < -reach || std::max(l.y1(), l.y2()) < -reach || std::min(l.x1(), l.x2()) >= w + reach ||
            std::min(l.y1(), l.y2()) >= h + reach)
            continue;
        if (!raster || !detail::WideSegmentWritable(w, h, penWidth, l.p1(), l.p2())) {
            rest.push_back(l);
            continue;
        }
        if (m_recording) {
            // Recorded in pieces of a few dozen segments, their ends in the stamp storage: a track's thousands
            // of segments cost the recording little memory.
            if (piece != nullptr && inPiece == kPieceSegments) endPiece();
            if (piece == nullptr) {
                piece = m_recording->recording.stampRoom(2 * kPieceSegments);
                if (piece == nullptr) {
                    // The storage is full: what is recorded is replayed first.
                    flushBands();
                    piece = m_recording->recording.stampRoom(2 * kPieceSegments);
                }
                if (piece == nullptr) {
                    rest.push_back(l);
                    continue;
                }
                pieceTop = INT_MAX;
                pieceBottom = INT_MIN;
            }
            piece[2 * inPiece] = l.p1();
            piece[2 * inPiece + 1] = l.p2();
            ++inPiece;
            pieceTop = std::min(pieceTop, std::min(l.y1(), l.y2()));
            pieceBottom = std::max(pieceBottom, std::max(l.y1(), l.y2()));
        } else {
            syncOtherBands();
            const RasterSurface s = surface();
            (void)detail::WriteWideSegment(reinterpret_cast<std::uint32_t*>(s.bits), static_cast<int>(s.stride / 4), w, h, colour, penWidth,
                                           l.p1(), l.p2());
        }
    }
    if (piece != nullptr) endPiece();
    // The run is handed to the band workers at once.
    if (inRun > 0 && m_recording && m_recording->recording.count > 0) recorded();
    if (rest.empty()) return;
    std::int64_t top = INT_MAX, bottom = INT_MIN;
    for (const QLine& l : rest) {
        top = std::min<std::int64_t>(top, std::min(l.y1(), l.y2()));
        bottom = std::max<std::int64_t>(bottom, std::max(l.y1(), l.y2()));
    }
    holdRows(top - penWidth - 2, bottom + penWidth + 2);
    // The painter's own square-capped wide pen (not the canvas's round one).
    painterChanging();
    m_painter->setPen(QPen(QColor::fromRgb(colour), penWidth));
    m_penApplied = false;
    m_painter->drawLines(rest.data(), static_cast<int>(rest.size()));
}

void Canvas::PaintedText(int x, int baselineY, std::string_view text, const QFont& font, QRgb ink)
{
    if (!m_painter || text.empty()) return;
    ink |= 0xFF000000u;
    if (!rasterTarget()) {
        flushBands();
        QStaticText laidOut(toText(text));
        laidOut.setTextFormat(Qt::PlainText);
        painterChanging();
        m_painter->setFont(font);
        m_painter->setPen(QColor::fromRgb(ink));
        m_penApplied = m_fontApplied = false;
        m_painter->drawStaticText(QPointF(x, baselineY - QFontMetricsF(font).ascent()), laidOut);
        return;
    }
    const PaintedPtr& mask = paintedText(text, font);
    if (mask->rows == 0) return;
    if (m_recording) {
        BandCommand& cmd = m_recording->recording.push();
        cmd.kind = BandCommand::Kind::Painted;
        cmd.colour1 = ink;
        cmd.a = x;
        cmd.b = baselineY;
        cmd.rowLow = clampRow(std::int64_t{baselineY} + mask->top);
        cmd.rowHigh = clampRow(std::int64_t{baselineY} + mask->top + mask->rows - 1);
        cmd.data = mask.get();
        m_recording->recording.keep(mask);
        recorded();
        return;
    }
    syncOtherBands();
    paintedOn(surface(), x, baselineY, *mask, ink);
}

void Canvas::Draw(int x, int y, const QImage& source)
{
    if (!m_painter) return;
    flushBands();
    painterChanging();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->drawImage(QPoint(x, y), source);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace orveld
