#include "chartprogram/targets/RadarRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orveld::targets {
namespace {

struct Box {
    std::int64_t left, bottom, right, top;
};

Box boxOf(TPoint c1, TPoint c2)
{
    return {std::min<std::int64_t>(c1.x, c2.x), std::min<std::int64_t>(c1.y, c2.y), std::max<std::int64_t>(c1.x, c2.x),
            std::max<std::int64_t>(c1.y, c2.y)};
}

bool boundsMiss(TPoint p, TPoint q, const Box& r)
{
    return std::max<std::int64_t>(p.x, q.x) < r.left || std::min<std::int64_t>(p.x, q.x) > r.right ||
           std::max<std::int64_t>(p.y, q.y) < r.bottom || std::min<std::int64_t>(p.y, q.y) > r.top;
}

bool inside(TPoint p, const Box& r) { return p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top; }

int side(TPoint p, TPoint q, TPoint x)
{
    const double c = (static_cast<double>(q.x) - p.x) * (static_cast<double>(x.y) - p.y) -
                     (static_cast<double>(q.y) - p.y) * (static_cast<double>(x.x) - p.x);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

inline void touch(int x, int y, std::uint8_t level, std::uint8_t* image, std::size_t imageSize, int rowWidth)
{
    if (x < 0 || x >= rowWidth || y < 0) return;
    const std::size_t index = static_cast<std::size_t>(y) * static_cast<std::size_t>(rowWidth) + static_cast<std::size_t>(x);
    if (static_cast<std::size_t>(y) * static_cast<std::size_t>(rowWidth) >= imageSize || index >= imageSize) return;
    if (image[index] < level) image[index] = level;
}

}  // namespace

bool SegmentCrossesRect(TPoint p1, TPoint p2, TPoint c1, TPoint c2)
{
    const Box r = boxOf(c1, c2);
    if (boundsMiss(p1, p2, r)) return false;
    if (inside(p1, r) || inside(p2, r)) return true;
    const TPoint low{static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.bottom)};
    const TPoint high{static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.top)};
    return SegmentsCross(p1, p2, low, high) ||
           SegmentsCross(p1, p2, TPoint{high.x, low.y}, TPoint{low.x, high.y});
}

int ClassifySegmentInRect(TPoint p0, TPoint p1, TPoint low, TPoint high)
{
    const Box r = boxOf(low, high);
    if (boundsMiss(p0, p1, r)) return 0;
    if (p0 == p1) return 2;
    if (inside(p0, r) || inside(p1, r)) return 1;
    const TPoint lo{static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.bottom)};
    const TPoint hi{static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.top)};
    if (SegmentTouchesSegment(p0, p1, lo, hi)) return 1;
    if (SegmentTouchesSegment(p0, p1, TPoint{hi.x, lo.y}, TPoint{lo.x, hi.y})) return 1;
    return 0;
}

bool SegmentTouchesSegment(TPoint P, TPoint Q, TPoint A, TPoint B)
{
    return side(P, Q, A) != side(P, Q, B) && side(A, B, P) != side(A, B, Q);
}

void DrawLineMax(int x0, int y0, int x1, int y1, std::uint8_t level, std::uint8_t* image, std::size_t imageSize, int rowWidth)
{
    if (!image || rowWidth <= 0) return;
    const std::int64_t dx = std::llabs(static_cast<std::int64_t>(x1) - x0);
    const std::int64_t dy = -std::llabs(static_cast<std::int64_t>(y1) - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    std::int64_t err = dx + dy;
    std::int64_t x = x0, y = y0;
    for (;;) {
        touch(static_cast<int>(x), static_cast<int>(y), level, image, imageSize, rowWidth);
        if (x == x1 && y == y1) break;
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

namespace {

// One run at (x, y): pixel i at (x, y) + i * major + offsets[i] * minor.
inline void parallelRun(int x, int y, int majorX, int majorY, int minorX, int minorY, const int* offsets, std::size_t n,
                        std::uint8_t level, std::uint8_t* image, std::size_t imageSize, int rowWidth)
{
    for (std::size_t i = 0; i < n; ++i) {
        const int a = static_cast<int>(i);
        const int b = offsets[i];
        touch(x + a * majorX + b * minorX, y + a * majorY + b * minorY, level, image, imageSize, rowWidth);
    }
}

}  // namespace

void DrawParallelRun(int x, int y, int majorX, int majorY, int minorX, int minorY, const std::vector<int>& minorOffsets,
                     std::uint8_t level, std::uint8_t* image, std::size_t imageSize, int rowWidth)
{
    parallelRun(x, y, majorX, majorY, minorX, minorY, minorOffsets.data(), minorOffsets.size(), level, image, imageSize, rowWidth);
}

void DrawThickLine(int x0, int y0, int x1, int y1, std::uint8_t level, std::uint8_t* image, std::size_t imageSize, int rowWidth,
                   int width)
{
    if (!image || rowWidth <= 0) return;
    if (width <= 1) {
        DrawLineMax(x0, y0, x1, y1, level, image, imageSize, rowWidth);
        return;
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // A frame in which the line runs from the origin to (major, minor), major >= minor >= 0: unit steps along the
    // major and the minor axis of the image.
    const std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
    const std::int64_t dy = static_cast<std::int64_t>(y1) - y0;
    const bool xMajor = dx >= std::llabs(dy);
    const std::int64_t major = xMajor ? dx : std::llabs(dy);
    const std::int64_t minor = xMajor ? std::llabs(dy) : dx;
    const int majorX = xMajor ? 1 : 0;
    const int majorY = xMajor ? 0 : (dy >= 0 ? 1 : -1);
    const int minorX = xMajor ? 0 : 1;
    const int minorY = xMajor ? (dy >= 0 ? 1 : -1) : 0;
    // A run is the line's own Bresenham shape; every run is a translate of it. Short lines (most radar
    // segments are a few pixels long) keep it on the stack.
    constexpr std::size_t kShort = 64;
    int shortOffsets[kShort];
    std::vector<int> longOffsets;
    const auto n = static_cast<std::size_t>(major) + 1;
    int* offsets = shortOffsets;
    if (n > kShort) {
        longOffsets.resize(n);
        offsets = longOffsets.data();
    }
    {
        std::int64_t e = 2 * minor - major;
        int b = 0;
        for (std::size_t a = 0; a < n; ++a) {
            offsets[a] = b;
            if (e > 0) {
                ++b;
                e -= 2 * major;
            }
            e += 2 * minor;
        }
    }
    const auto run = [&](std::int64_t a, std::int64_t b) {
        parallelRun(static_cast<int>(x0 + a * majorX + b * minorX), static_cast<int>(y0 + a * majorY + b * minorY), majorX, majorY,
                    minorX, minorY, offsets, n, level, image, imageSize, rowWidth);
    };
    // Start half the width to one side of the line (the offset is half the width times the sine and cosine
    // of the slope angle); step across it to the other side.
    const double length = std::sqrt(static_cast<double>(major * major + minor * minor));
    const double half = width / 2.0;
    const auto oa = static_cast<std::int64_t>(length > 0 ? half * static_cast<double>(minor) / length + 0.5 : 0.5);
    const auto ob = static_cast<std::int64_t>(length > 0 ? half * static_cast<double>(major) / length + 0.5 : half + 0.5);
    const auto limit = static_cast<std::int64_t>(4.0 * std::sqrt(static_cast<double>(oa * oa + ob * ob)) * std::max(length, 1.0));
    std::int64_t a = oa;
    std::int64_t b = -ob;
    std::int64_t perpendicularError = 0;
    // Twice the distance across the line times its length: grows by 2 * major per square step, less per diagonal one.
    const auto across = [&] { return 2 * (-minor * (a - oa) + std::max<std::int64_t>(major, 1) * (b + ob)); };
    while (across() <= limit) {
        run(a, b);
        perpendicularError += minor;
        if (2 * perpendicularError >= major && minor > 0) {
            // A diagonal step: the square neighbour's run closes the gap the diagonal one would leave.
            run(a, b + 1);
            --a;
            perpendicularError -= major;
        }
        ++b;
    }
}

}  // namespace orveld::targets
