#include "chartprogram/overlays/detail/RasterShapes.h"

#include <QtGui/QBrush>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <cstring>
#include <map>
#include <array>
#include <mutex>
#include <unordered_map>

namespace orveld::raster {

namespace {

constexpr QRgb kBackground = 0xFF000000u, kPenInk = 0xFFFF0000u, kFillInk = 0xFF0000FFu;

// The part of the picture a mask is drawn on, relative to the shape's box: columns x0 .. x1 - 1, rows
// y0 .. y1 - 1.
struct Frame {
    int x0, y0, x1, y1;
};

// The shape drawn by the painter as the canvas draws it (aliased; a pen wider than one pixel with round caps
// and joins) with its box at (-frame.x0, -frame.y0) of a bitmap the frame's size, in colours that tell the
// pen's pixels from the fill's.
QImage drawnShape(ShapeKind kind, int width, int height, const Frame& frame, int penWidth, bool filled, PenEnds ends)
{
    QImage image(frame.x1 - frame.x0, frame.y1 - frame.y0, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBackgroundMode(Qt::TransparentMode);
    if (penWidth > 0) {
        QPen pen(QColor::fromRgb(kPenInk), penWidth);
        if (ends == PenEnds::Round) {
            pen.setCapStyle(penWidth > 1 ? Qt::RoundCap : Qt::FlatCap);
            pen.setJoinStyle(penWidth > 1 ? Qt::RoundJoin : Qt::MiterJoin);
        }
        p.setPen(pen);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(filled ? QBrush(QColor::fromRgb(kFillInk), Qt::SolidPattern) : QBrush(Qt::NoBrush));
    const QRect box(-frame.x0, -frame.y0, width - 1, height - 1);
    if (kind == ShapeKind::Ellipse)
        p.drawEllipse(box);
    else
        p.drawRect(box);
    p.end();
    return image;
}

// The room a mask is drawn in: the painter's thin ellipse of a flat box overshoots the box's ends by a few
// pixels.
int roomAround(int width, int height, int penWidth) { return penWidth + 4 + std::max(width, height) / 2; }

std::shared_ptr<ShapeMask> drawnMask(ShapeKind kind, int width, int height, int penWidth, bool filled, const Frame& frame, PenEnds ends)
{
    const QImage shape = drawnShape(kind, width, height, frame, penWidth, filled, ends);
    // The pen alone: which of the fill's pixels lie over the pen's.
    const QImage outline = filled && penWidth > 0 ? drawnShape(kind, width, height, frame, penWidth, false, ends) : QImage();
    auto mask = std::make_shared<ShapeMask>();
    mask->offsetX = frame.x0;
    mask->offsetY = frame.y0;
    mask->rows = shape.height();
    mask->rowFirst.reserve(static_cast<std::size_t>(shape.height()) + 1);
    std::vector<int> kinds(static_cast<std::size_t>(shape.width()));
    for (int y = 0; y < shape.height(); ++y) {
        mask->rowFirst.push_back(static_cast<std::uint32_t>(mask->runs.size()));
        const auto* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        const auto* pen = outline.isNull() ? nullptr : reinterpret_cast<const QRgb*>(outline.constScanLine(y));
        // -1 untouched, else the Ink.
        for (int x = 0; x < shape.width(); ++x) {
            const QRgb v = row[x];
            kinds[static_cast<std::size_t>(x)] = v == kPenInk    ? static_cast<int>(ShapeMask::Ink::Pen)
                                                 : v != kFillInk ? -1
                                                 : pen != nullptr && pen[x] == kPenInk ? static_cast<int>(ShapeMask::Ink::PenUnderFill)
                                                                                       : static_cast<int>(ShapeMask::Ink::Fill);
        }
        int x = 0;
        while (x < shape.width()) {
            const int k = kinds[static_cast<std::size_t>(x)];
            int end = x + 1;
            while (end < shape.width() && kinds[static_cast<std::size_t>(end)] == k) ++end;
            if (k >= 0) mask->runs.push_back(ShapeMask::Run{x, end - x, static_cast<ShapeMask::Ink>(k)});
            x = end;
        }
    }
    mask->rowFirst.push_back(static_cast<std::uint32_t>(mask->runs.size()));
    // The room left around the shape is dropped: rows without runs above and below it.
    int firstRow = 0, lastRow = mask->rows;
    while (firstRow < lastRow && mask->rowFirst[static_cast<std::size_t>(firstRow)] == mask->rowFirst[static_cast<std::size_t>(firstRow) + 1])
        ++firstRow;
    while (lastRow > firstRow && mask->rowFirst[static_cast<std::size_t>(lastRow) - 1] == mask->rowFirst[static_cast<std::size_t>(lastRow)])
        --lastRow;
    mask->rowFirst.erase(mask->rowFirst.begin() + lastRow + 1, mask->rowFirst.end());
    mask->rowFirst.erase(mask->rowFirst.begin(), mask->rowFirst.begin() + firstRow);
    mask->offsetY += firstRow;
    mask->rows = lastRow - firstRow;
    return mask;
}

}  // namespace

namespace {
const std::shared_ptr<const ShapeMask> kNoMask;
}  // namespace

const std::shared_ptr<const ShapeMask>& ShapeMaskFor(ShapeKind kind, int width, int height, int penWidth, bool filled, PenEnds ends)
{
    // A box of no width or height is what the painter makes of it too (a line, or nothing).
    if (width < 0 || height < 0 || width > kMaxShapeSide || height > kMaxShapeSide || penWidth < 0 || penWidth > kMaxShapePen)
        return kNoMask;
    // Shapes repeat from one composition to the next (circles of one radius, marks of one size): each is drawn
    // by the painter once. Shared: a mask recorded for band drawing outlives a clearing of the cache.
    // The sizes fit 11 bits and the pen 3: one number a shape.
    const std::uint64_t key = static_cast<std::uint64_t>(kind) | std::uint64_t(width) << 1 | std::uint64_t(height) << 12 |
                              std::uint64_t(penWidth) << 23 | std::uint64_t(filled ? 1 : 0) << 26 |
                              std::uint64_t(ends == PenEnds::Square ? 1 : 0) << 27;
    // A canvas may draw in another thread on its own bitmap: each thread keeps its own shapes.
    thread_local std::unordered_map<std::uint64_t, std::shared_ptr<const ShapeMask>> cache;
    thread_local std::size_t cachedRuns = 0;
    // The shape asked for last: the walk draws runs of one kind at one size.
    thread_local std::uint64_t lastKey = ~std::uint64_t{0};
    thread_local const std::shared_ptr<const ShapeMask>* last = nullptr;   // in the cache
    if (last != nullptr && key == lastKey) return *last;
    if (const auto it = cache.find(key); it != cache.end()) {
        lastKey = key;
        last = &it->second;
        return *last;
    }
    if (cache.size() >= 4096 || cachedRuns > (std::size_t{1} << 22)) {
        cache.clear();
        cachedRuns = 0;
        last = nullptr;
    }
    const int pad = roomAround(width, height, penWidth);
    std::shared_ptr<const ShapeMask> mask = drawnMask(kind, width, height, penWidth, filled, Frame{-pad, -pad, width + pad, height + pad}, ends);
    cachedRuns += mask->runs.size();
    lastKey = key;
    last = &cache.emplace(key, std::move(mask)).first->second;
    return *last;
}

const std::shared_ptr<const ShapeMask>& ShapeMaskAt(ShapeKind kind, int left, int top, int right, int bottom, int penWidth, bool filled,
                                                    int bitmapWidth, int bitmapHeight, PenEnds ends)
{
    const int width = right - left, height = bottom - top;
    const bool nearEdge = left < 2 || top < 2 || right > bitmapWidth - 2 || bottom > bitmapHeight - 2;
    if (kind != ShapeKind::Rectangle || penWidth != 1 || !nearEdge) return ShapeMaskFor(kind, width, height, penWidth, filled, ends);
    if (width < 0 || height < 0 || width > kMaxShapeSide || height > kMaxShapeSide) return kNoMask;
    // The painter clips a thin rectangle's outline at the bitmap's edges before drawing it (a corner may go):
    // the mask is drawn against those edges where they are near, and kept for that place.
    const int pad = roomAround(width, height, penWidth);
    Frame frame{-pad, -pad, width + pad, height + pad};
    if (left < 2) frame.x0 = -left;
    if (top < 2) frame.y0 = -top;
    if (right > bitmapWidth - 2) frame.x1 = bitmapWidth - left;
    if (bottom > bitmapHeight - 2) frame.y1 = bitmapHeight - top;
    if (frame.x1 <= frame.x0 || frame.y1 <= frame.y0) return kNoMask;
    using Key = std::array<int, 8>;
    const Key key{width, height, filled ? 1 : 0, frame.x0, frame.y0, frame.x1, frame.y1, ends == PenEnds::Square ? 1 : 0};
    thread_local std::map<Key, std::shared_ptr<const ShapeMask>> cache;
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= 1024) cache.clear();
    return cache.emplace(key, drawnMask(kind, width, height, penWidth, filled, frame, ends)).first->second;
}

const Hatch& HatchFor(int qtBrushStyle)
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    static std::map<int, Hatch> hatches;   // entries stay where they are: recorded drawing points at them
    const auto it = hatches.find(qtBrushStyle);
    if (it != hatches.end()) return it->second;
    // The painter's own pattern, as it lies on a bitmap's origin.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(kBackground);
    {
        QPainter p(&image);
        p.setBackgroundMode(Qt::TransparentMode);
        p.fillRect(QRect(0, 0, 8, 8), QBrush(QColor::fromRgb(kFillInk), static_cast<Qt::BrushStyle>(qtBrushStyle)));
    }
    Hatch hatch{};
    for (int y = 0; y < 8; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < 8; ++x)
            if (row[x] == kFillInk) hatch[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(hatch[static_cast<std::size_t>(y)] | (1u << x));
    }
    return hatches.emplace(qtBrushStyle, hatch).first->second;
}

void StampShape(const Rows& rows, const ShapeMask& mask, int left, int top, QRgb pen, QRgb fill, const Hatch* hatch)
{
    const std::int64_t originX = std::int64_t{left} + mask.offsetX, originY = std::int64_t{top} + mask.offsetY;
    const std::int64_t first = std::max<std::int64_t>(rows.rowTop, originY);
    const std::int64_t last = std::min<std::int64_t>(rows.rowBottom, originY + mask.rows);
    for (std::int64_t y = first; y < last; ++y) {
        const auto r = static_cast<std::size_t>(y - originY);
        auto* row = reinterpret_cast<QRgb*>(rows.bits + static_cast<qsizetype>(y) * rows.stride);
        const unsigned bits = hatch != nullptr ? (*hatch)[static_cast<std::size_t>(y & 7)] : 0xFFu;
        for (std::uint32_t i = mask.rowFirst[r]; i < mask.rowFirst[r + 1]; ++i) {
            const ShapeMask::Run& run = mask.runs[i];
            const std::int64_t from = std::max<std::int64_t>(originX + run.x, 0);
            const std::int64_t to = std::min<std::int64_t>(originX + run.x + run.length, rows.width);
            if (from >= to) continue;
            if (run.ink == ShapeMask::Ink::Pen) {
                if (to - from <= 2) {   // an outline's step: a pixel or two
                    row[from] = pen;
                    row[to - 1] = pen;
                    continue;
                }
                std::fill(row + from, row + to, pen);
            } else if (bits == 0xFFu) {
                std::fill(row + from, row + to, fill);
            } else if (run.ink == ShapeMask::Ink::PenUnderFill) {
                for (std::int64_t x = from; x < to; ++x) row[x] = (bits >> (x & 7)) & 1u ? fill : pen;
            } else if (bits != 0) {
                // A hatch sets a pixel or two in every eight: each set column of the pattern in steps of eight.
                for (unsigned b = bits; b != 0; b &= b - 1) {
                    const auto column = static_cast<std::int64_t>(__builtin_ctz(b));
                    for (std::int64_t x = from + ((column - from) & 7); x < to; x += 8) row[x] = fill;
                }
            }
        }
    }
}

void CopyPixels(const Rows& rows, int x, int y, int width, int height, const std::uint8_t* source, qsizetype sourceStride, CopyOp op)
{
    const std::int64_t fromX = std::max<std::int64_t>(x, 0), toX = std::min<std::int64_t>(std::int64_t{x} + width, rows.width);
    const std::int64_t fromY = std::max<std::int64_t>(y, rows.rowTop), toY = std::min<std::int64_t>(std::int64_t{y} + height, rows.rowBottom);
    if (fromX >= toX) return;
    const auto count = static_cast<std::size_t>(toX - fromX);
    for (std::int64_t py = fromY; py < toY; ++py) {
        auto* dest = reinterpret_cast<QRgb*>(rows.bits + static_cast<qsizetype>(py) * rows.stride) + fromX;
        const auto* src = reinterpret_cast<const QRgb*>(source + static_cast<qsizetype>(py - y) * sourceStride) + (fromX - x);
        switch (op) {
        case CopyOp::Copy: std::memcpy(dest, src, count * sizeof(QRgb)); break;
        case CopyOp::And:
            for (std::size_t i = 0; i < count; ++i) dest[i] = (dest[i] & src[i]) | 0xFF000000u;
            break;
        case CopyOp::Or:
            for (std::size_t i = 0; i < count; ++i) dest[i] = dest[i] | src[i] | 0xFF000000u;
            break;
        }
    }
}

}  // namespace orveld::raster
