#include "chartprogram/overlays/detail/WideSegments.h"

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace orveld::detail {
namespace {

// The raster engine's 16.16 fixed point.
using Fixed = std::int64_t;
constexpr double kFixedOne = 65536.0;

Fixed toFixed(double v)
{
    const double t = v * kFixedOne;
    if (t > double(std::numeric_limits<Fixed>::max())) return std::numeric_limits<Fixed>::max();
    if (t < double(std::numeric_limits<Fixed>::min())) return std::numeric_limits<Fixed>::min();
    return static_cast<Fixed>(t);
}

int fixedToInt(Fixed v) { return static_cast<int>(v >> 16); }

// A division by zero stands for a far value, as in the engine.
double safeDivide(double x, double y)
{
    if (y == 0) return x > 0 ? 1e20 : -1e20;
    return x / y;
}

// Differences below 1/64 pixel count as none.
bool same26Dot6(double p1, double p2) { return int((p2 - p1) * 64.) == 0; }

struct Point {
    double x, y;
};

Point snap26Dot6(Point p) { return {std::floor(p.x * 64) * (1 / 64.0), std::floor(p.y * 64) * (1 / 64.0)}; }

struct Target {
    std::uint32_t* pixels;
    int stride;
    int width;
    int height;
    std::uint32_t colour;
    int rowTop;      // the rows written: rowTop .. rowBottom - 1
    int rowBottom;
    void span(int x, int length, int y) const
    {
        if (length <= 0 || y < rowTop || y >= rowBottom) return;
        std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride + x;
        std::fill(row, row + length, colour);
    }
};

// The spans of an axis-parallel band from pa to pb (same x) `width` (relative to its length) wide.
void verticalBand(const Target& t, Point pa, Point pb, double width)
{
    if (pa.y > pb.y) std::swap(pa, pb);
    const double dy = pb.y - pa.y;
    const double halfWidth = 0.5f * width * dy;
    double left = pa.x - halfWidth;
    double right = pa.x + halfWidth;
    left = std::clamp(left, 0.0, double(t.width));
    right = std::clamp(right, 0.0, double(t.width));
    pa.y = std::clamp(pa.y, 0.0, double(t.height));
    pb.y = std::clamp(pb.y, 0.0, double(t.height));
    if (same26Dot6(left, right) || same26Dot6(pa.y, pb.y)) return;
    const int iTop = int(pa.y + 0.5f);
    const int iBottom = pb.y < 0.5f ? -1 : int(pb.y - 0.5f);
    const int iLeft = int(left + 0.5f);
    const int iRight = right < 0.5f ? -1 : int(right - 0.5f);
    for (int y = std::max(iTop, t.rowTop); y <= std::min(iBottom, t.rowBottom - 1); ++y) t.span(iLeft, iRight - iLeft + 1, y);
}

// Cuts the segment from (u1, v1) to (u2, v2) to lo <= u <= hi, in the engine's order and arithmetic; true when
// nothing of it is left.
bool cutAlong(double& u1, double& v1, double& u2, double& v2, double lo, double hi)
{
    if (u1 < lo) {
        if (u2 <= lo) return true;
        v1 += (v2 - v1) / (u2 - u1) * (lo - u1);
        u1 = lo;
    } else if (u1 > hi) {
        if (u2 >= hi) return true;
        v1 += (v2 - v1) / (u2 - u1) * (hi - u1);
        u1 = hi;
    }
    if (u2 < lo) {
        v2 += (v2 - v1) / (u2 - u1) * (lo - u2);
        u2 = lo;
    } else if (u2 > hi) {
        v2 += (v2 - v1) / (u2 - u1) * (hi - u2);
        u2 = hi;
    }
    return false;
}

// Cuts the segment from p1 to p2 at the frame, across x first and then across y; true when nothing of it is
// left.
bool cutAway(Point& p1, Point& p2, double xMin, double xMax, double yMin, double yMax)
{
    if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) || !std::isfinite(p2.y)) return true;
    return cutAlong(p1.x, p1.y, p2.x, p2.y, xMin, xMax) || cutAlong(p1.y, p1.x, p2.y, p2.x, yMin, yMax);
}

void writeSegment(const Target& t, double penWidth, Point a, Point b)
{
    // The stroker gives the width relative to the segment's length.
    double width = penWidth / std::hypot(b.x - a.x, b.y - a.y);
    Point pa = a, pb = b;
    {
        // Square caps: half the width added at both ends.
        const Point delta{pb.x - pa.x, pb.y - pa.y};
        const double half = 0.5f * width;
        pa = {pa.x - delta.x * half, pa.y - delta.y * half};
        pb = {pb.x + delta.x * half, pb.y + delta.y * half};
    }
    // A segment reaching beyond the picture (widened by the pen across it) is cut at that frame first, as the
    // engine cuts it: its ends move, and with them the rounding of its edges.
    {
        const Point offset{(std::fabs(b.y - a.y) * width) * 0.5, (std::fabs(b.x - a.x) * width) * 0.5};
        const double left = -offset.x, top = -offset.y;
        // The frame's right and bottom as a rectangle of that origin and size gives them.
        const double right = left + ((t.width + offset.x) - left), bottom = top + ((t.height + offset.y) - top);
        if (cutAway(pa, pb, left, right, top, bottom)) return;
    }
    {
        const Point d0{a.x - b.x, a.y - b.y};
        const double w0 = d0.x * d0.x + d0.y * d0.y;
        const Point d{pa.x - pb.x, pa.y - pb.y};
        const double w = d.x * d.x + d.y * d.y;
        if (w == 0) return;
        width *= std::sqrt(w0 / w);
    }
    if (same26Dot6(pa.y, pb.y)) {
        // A horizontal band is drawn as a vertical one across it.
        const double x = (pa.x + pb.x) * 0.5f;
        const double dx = std::fabs(pb.x - pa.x) * 0.5f;
        const double y = pa.y;
        const double dy = width * dx;
        pa = {x, y - dy};
        pb = {x, y + dy};
        width = 1 / width;
    }
    if (same26Dot6(pa.x, pb.x)) {
        verticalBand(t, pa, pb, width);
        return;
    }
    if (pa.y > pb.y) std::swap(pa, pb);
    Point delta{pb.x - pa.x, pb.y - pa.y};
    const double scale = 0.5f * width;
    delta = {delta.x * scale, delta.y * scale};
    const Point perp{delta.y, -delta.x};
    Point top, left, right, bottom;
    if (pa.x < pb.x) {
        top = {pa.x + perp.x, pa.y + perp.y};
        left = {pa.x - perp.x, pa.y - perp.y};
        right = {pb.x + perp.x, pb.y + perp.y};
        bottom = {pb.x - perp.x, pb.y - perp.y};
    } else {
        top = {pa.x - perp.x, pa.y - perp.y};
        left = {pb.x - perp.x, pb.y - perp.y};
        right = {pa.x + perp.x, pa.y + perp.y};
        bottom = {pb.x + perp.x, pb.y + perp.y};
    }
    top = snap26Dot6(top);
    bottom = snap26Dot6(bottom);
    left = snap26Dot6(left);
    right = snap26Dot6(right);

    const double topLeftSlope = safeDivide(left.x - top.x, left.y - top.y);
    const double bottomLeftSlope = safeDivide(bottom.x - left.x, bottom.y - left.y);
    const double topRightSlope = safeDivide(right.x - top.x, right.y - top.y);
    const double bottomRightSlope = safeDivide(bottom.x - right.x, bottom.y - right.y);
    const Fixed topLeftStep = toFixed(topLeftSlope);
    const Fixed topRightStep = toFixed(topRightSlope);
    const Fixed bottomLeftStep = toFixed(bottomLeftSlope);
    const Fixed bottomRightStep = toFixed(bottomRightSlope);

    // Rows whose pixel centres lie inside the quadrilateral, edge by edge.
    const int iTop = int(top.y + 0.5f);
    const int iLeft = left.y < 0.5f ? -1 : int(left.y - 0.5f);
    const int iRight = right.y < 0.5f ? -1 : int(right.y - 0.5f);
    const int iBottom = bottom.y < 0.5f ? -1 : int(bottom.y - 0.5f);
    const int iMiddle = std::min(iLeft, iRight);

    Fixed leftA = toFixed(top.x + 0.5f + (float(iTop) + 0.5f - top.y) * topLeftSlope);
    Fixed leftB = toFixed(left.x + 0.5f + (float(iLeft) + 1.5f - left.y) * bottomLeftSlope);
    Fixed rightA = toFixed(top.x - 0.5f + (float(iTop) + 0.5f - top.y) * topRightSlope);
    Fixed rightB = toFixed(right.x - 0.5f + (float(iRight) + 1.5f - right.y) * bottomRightSlope);

    int y = iTop;
    const auto rows = [&](int next, Fixed& l, Fixed& r, Fixed ls, Fixed rs) {
        // Rows above the picture (or the band) are stepped over at once.
        const int first = std::min(next + 1, std::max(0, t.rowTop));
        if (y < first) {
            l += ls * (first - y);
            r += rs * (first - y);
            y = first;
        }
        next = std::min(next, std::min(t.height, t.rowBottom) - 1);
        for (; y <= next; ++y) {
            const int x1 = std::max(fixedToInt(l), 0);
            const int x2 = std::min(fixedToInt(r), t.width - 1);
            if (x2 >= x1) t.span(x1, x2 - x1 + 1, y);
            l += ls;
            r += rs;
        }
    };
    rows(iMiddle, leftA, rightA, topLeftStep, topRightStep);
    rows(iRight, leftB, rightA, bottomLeftStep, topRightStep);
    rows(iLeft, leftA, rightB, topLeftStep, bottomRightStep);
    rows(iBottom, leftB, rightB, bottomLeftStep, bottomRightStep);
}

}  // namespace

bool WriteWideSegment(std::uint32_t* pixels, int stride, int width, int height, std::uint32_t colour, double penWidth,
                      QPoint a, QPoint b)
{
    return WriteWideSegmentRows(pixels, stride, width, height, 0, height, colour, penWidth, a, b);
}

bool WriteWideSegmentRows(std::uint32_t* pixels, int stride, int width, int height, int rowTop, int rowBottom, std::uint32_t colour,
                          double penWidth, QPoint a, QPoint b)
{
    if (!WideSegmentWritable(width, height, penWidth, a, b)) return false;
    const Target t{pixels, stride, width, height, colour, rowTop, rowBottom};
    writeSegment(t, penWidth, Point{double(a.x()), double(a.y())}, Point{double(b.x()), double(b.y())});
    return true;
}

bool WideSegmentWritable(int width, int height, double penWidth, QPoint a, QPoint b)
{
    if (a == b || !(penWidth > 1) || penWidth > 64 || width <= 0 || height <= 0) return false;
    // Far beyond the picture the engine's fixed-point arithmetic saturates: those stay with it.
    constexpr int kFar = 1 << 14;
    return std::abs(a.x()) < kFar && std::abs(a.y()) < kFar && std::abs(b.x()) < kFar && std::abs(b.y()) < kFar;
}

bool SegmentsWrittenDirectly(const QPainter& canvas)
{
    if (!canvas.isActive() || canvas.paintEngine() == nullptr || canvas.paintEngine()->type() != QPaintEngine::Raster ||
        !canvas.paintEngine()->systemClip().isEmpty())
        return false;
    auto* image = dynamic_cast<QImage*>(canvas.device());
    if (image == nullptr || image->isNull() || !image->isDetached() || image->devicePixelRatio() != 1.0) return false;
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied &&
        image->format() != QImage::Format_ARGB32)
        return false;
    if (canvas.hasClipping() || canvas.deviceTransform().type() != QTransform::TxNone || canvas.opacity() != 1.0 ||
        canvas.compositionMode() != QPainter::CompositionMode_SourceOver ||
        canvas.testRenderHint(QPainter::Antialiasing))
        return false;
    const QPen& pen = canvas.pen();
    if (pen.style() != Qt::SolidLine || pen.capStyle() != Qt::SquareCap || pen.isCosmetic() || !(pen.widthF() > 1) ||
        pen.widthF() > 64)
        return false;
    const QBrush brush = pen.brush();
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255;
}

void StrokeSegments(QPainter& canvas, const QLine* lines, int count)
{
    if (count <= 0) return;
    if (!SegmentsWrittenDirectly(canvas)) {
        canvas.drawLines(lines, count);
        return;
    }
    auto* image = static_cast<QImage*>(canvas.device());
    // bits() of a detached image does not copy; the painter writes into the same buffer.
    auto* pixels = reinterpret_cast<std::uint32_t*>(image->bits());
    const int stride = static_cast<int>(image->bytesPerLine() / 4);
    const std::uint32_t colour = canvas.pen().brush().color().rgba();
    const double penWidth = canvas.pen().widthF();
    // Segments of one opaque colour may be written in any order: the rest go to Qt together.
    static std::vector<QLine> rest;
    rest.clear();
    // A segment whose pen cannot reach the picture draws nothing: it is left out.
    const int reach = static_cast<int>(std::ceil(penWidth)) + 2;
    const int w = image->width(), h = image->height();
    for (int i = 0; i < count; ++i) {
        const QLine& l = lines[i];
        if (std::max(l.x1(), l.x2()) < -reach || std::max(l.y1(), l.y2()) < -reach ||
            std::min(l.x1(), l.x2()) >= w + reach || std::min(l.y1(), l.y2()) >= h + reach)
            continue;
        if (!WriteWideSegment(pixels, stride, w, h, colour, penWidth, l.p1(), l.p2())) rest.push_back(l);
    }
    if (!rest.empty()) canvas.drawLines(rest.data(), static_cast<int>(rest.size()));
}

}  // namespace orveld::detail
