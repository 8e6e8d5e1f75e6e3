/*
 * Turns a region's rectangles into traced polygons, and tests, formats or converts the coordinates
 * used in drawing. RegionOutline and RegionFromRectangles share one path: the rectangles are
 * sorted into bands, touching bands are grouped, and one CRastrTool traces the groups in turn. The
 * first then joins the polygons into one point list, the second fills them into a new region. Both
 * give an empty result as soon as one group fails. The other functions stand alone and keep no
 * state between calls.
 */
#include "chartprogram/chartview/RegionGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QtGui/QPainter>
#include <QtGui/QPolygon>

#include "chartprogram/chartview/CRastrTool.h"

namespace orveld {

namespace {

// Rectangles with an exclusive right and bottom edge.
struct Box {
    std::int32_t left, top, right, bottom;
};

// The region's rectangles sorted into bands of equal top (left to right), split into groups of bands that
// touch one another: the tracer joins consecutive rows, so a group that does not touch the next is traced
// on its own (a gap between bands would otherwise be filled).
std::vector<std::vector<Box>> bandGroups(const QRegion& region)
{
    std::vector<Box> boxes;
    // QRect::right() is left + width - 1, so the exclusive edges are computed from width and
    // height instead.
    for (const QRect& r : region) boxes.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    std::vector<std::vector<Box>> groups;
    std::int32_t previousBottom = 0;
    std::int32_t previousTop = 0;
    for (const Box& b : boxes) {
        const bool sameBand = !groups.empty() && b.top == previousTop;
        // The comparison is strict, so a band that starts exactly at the previous bottom stays in
        // the group. After a band 0-5, a top of 5 joins it and a top of 6 opens a new group.
        if (groups.empty() || (!sameBand && b.top > previousBottom)) groups.emplace_back();
        groups.back().push_back(b);
        if (!sameBand) previousTop = b.top;
        previousBottom = std::max(sameBand ? previousBottom : b.bottom, b.bottom);
    }
    return groups;
}

// Feeds one group into the tracer (each band as its top row and its bottom row); false when a run is refused
// or no polygon results.
bool trace(CRastrTool& tool, const std::vector<Box>& boxes, std::vector<std::vector<QPoint>>& polygons)
{
    tool.Reset();
    bool accepted = true;
    for (std::size_t i = 0; i < boxes.size();) {
        std::size_t end = i;
        while (end < boxes.size() && boxes[end].top == boxes[i].top) ++end;
        tool.newRow = true;
        // AddRun stands left of && so that it still runs after an earlier refusal; the refusal is
        // acted on only after the whole group is fed.
        for (std::size_t k = i; k < end; ++k) accepted = tool.AddRun(boxes[k].top, boxes[k].left, boxes[k].right) && accepted;
        // The bottom is exclusive, so touching bands repeat their shared row: 0-5 and 5-8 feed
        // rows 0, 5, 5, 8.
        tool.newRow = true;
        for (std::size_t k = i; k < end; ++k) accepted = tool.AddRun(boxes[k].bottom, boxes[k].left, boxes[k].right) && accepted;
        i = end;
    }
    if (!accepted) return false;
    std::int32_t count = 0, total = 0;
    const std::int32_t* counts = nullptr;
    const RastrPoint* points = nullptr;
    if (!tool.BuildPolygons(&count, &counts, &points, &total) || count < 1) return false;
    std::int32_t at = 0;
    for (std::int32_t p = 0; p < count; ++p) {
        std::vector<QPoint> polygon;
        // The points of all polygons lie in one array, so at runs on across polygons. With counts
        // 5 and 4 the first takes points 0-4 and the second 5-8.
        for (std::int32_t k = 0; k < counts[p] && at < total; ++k, ++at) polygon.emplace_back(points[at].x, points[at].y);
        polygons.push_back(std::move(polygon));
    }
    return true;
}

// On failure, polygons may still hold those of earlier groups; both callers then leave them
// unused.
bool tracePolygons(const QRegion& region, std::vector<std::vector<QPoint>>& polygons)
{
    if (region.isEmpty()) return false;
    CRastrTool tool;
    for (const auto& group : bandGroups(region))
        if (!trace(tool, group, polygons)) return false;
    return !polygons.empty();
}

// MulDiv: a * b / c rounded to the nearest integer (halves away from zero); -1 for c = 0.
std::int32_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c == 0) return -1;
    const std::int64_t n = a * b;
    // Adding half the divisor to the magnitudes rounds halves away from zero, and the sign is put
    // back afterwards: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 gives -4.
    const std::int64_t q = (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c);
    return static_cast<std::int32_t>(((n < 0) != (c < 0)) ? -q : q);
}

// Whether the segment from the outer point o across the vertical edge x = e meets the rectangle.
bool edgeTest(const WinRect& r, QPoint o, QPoint i, std::int32_t e)
{
    // Height of the line at x = e: o (-10, 0), i (10, 10) and e = 0 give 0 + mulDiv(10, 10, 20) =
    // 5. The callers pass an o strictly outside the edge and an i on it or beyond, so the divisor
    // is not 0.
    const std::int64_t y = o.y() + static_cast<std::int64_t>(mulDiv(i.y() - o.y(), e - o.x(), i.x() - o.x()));
    std::int32_t edgeY = 0;
    if (y < r.top) {
        if (o.y() >= i.y()) return false;
        edgeY = r.top;
    } else if (y > r.bottom) {
        if (i.y() >= o.y()) return false;
        edgeY = r.bottom;
    } else {
        return true;
    }
    const std::int64_t x = o.x() + static_cast<std::int64_t>(mulDiv(i.x() - o.x(), edgeY - o.y(), i.y() - o.y()));
    return r.left <= x && x <= r.right;
}

}  // namespace

bool RegionOutline(const QRegion& region, std::vector<QPoint>& points)
{
    points.clear();
    std::vector<std::vector<QPoint>> polygons;
    if (!tracePolygons(region, polygons)) return false;
    for (const auto& p : polygons) points.insert(points.end(), p.begin(), p.end());
    return !points.empty();
}

QRegion RegionFromRectangles(const QRegion& region)
{
    std::vector<std::vector<QPoint>> polygons;
    if (!tracePolygons(region, polygons)) return {};
    // Each xor toggles the covered area, so a polygon lying inside another cuts a hole.
    QRegion out;
    // Odd-even over all polygons together, as one poly-polygon region fills.
    for (const auto& p : polygons) out = out.xored(QRegion(QPolygon(QList<QPoint>(p.begin(), p.end())), Qt::OddEvenFill));
    return out;
}

bool SegmentTouchesRect(const WinRect& r, QPoint p, QPoint q)
{
    const auto within = [&r](std::int32_t x) { return x >= r.left && x <= r.right; };
    if (within(p.x())) {
        // With both ends between left and right, only the heights decide.
        if (within(q.x())) {
            if (p.y() < r.top) return q.y() >= r.top;
            return r.bottom >= p.y() || r.bottom >= q.y();
        }
        // q is the outer point here, so the ends are swapped for edgeTest.
        return edgeTest(r, q, p, q.x() < r.left ? r.left : r.right);
    }
    if (p.x() < r.left) {
        if (q.x() < r.left) return false;
        return edgeTest(r, p, q, r.left);
    }
    if (q.x() > r.right) return false;
    return edgeTest(r, p, q, r.right);
}

void ReversePoints(QPoint* points, std::int32_t count)
{
    if (points && count > 1) std::reverse(points, points + count);
}

void FillRectColour(QPainter* dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, QColor colour)
{
    if (!dc) return;
    dc->fillRect(QRect(x, y, width, height), colour);
}

std::string FormatLogPosition(double latitude, double longitude)
{
    // Written as negated range tests so that NaN, which fails every comparison, is refused as
    // well.
    if (!(longitude >= -360.0 && longitude <= 360.0) || !(latitude >= -90.0 && latitude <= 90.0)) return {};
    const double alat = std::fabs(latitude), alon = std::fabs(longitude);
    const int dlat = static_cast<int>(alat), dlon = static_cast<int>(alon);
    char text[64];
    // 59.09513 splits into 59 degrees and 0.09513 * 60 = 5.708 minutes. \xB0 is the degree sign as
    // a single Latin-1 byte, so the text is not UTF-8.
    std::snprintf(text, sizeof text, "%03d\xB0%06.3f'%c %03d\xB0%06.3f'%c", dlat, (alat - dlat) * 60.0, latitude > 0 ? 'N' : 'S', dlon,
                  (alon - dlon) * 60.0, longitude > 0 ? 'E' : 'W');
    return text;
}

QPoint SaturatedPoint(double x, double y)
{
    static constexpr double kLimit = 1 << 30;
    const auto clamp = [](double v) {
        // NaN would pass through std::clamp unchanged, so it is caught first; infinities end at
        // the limits.
        if (std::isnan(v)) return 0;
        return static_cast<int>(std::lround(std::clamp(v, -kLimit, kLimit)));
    };
    return {clamp(x), clamp(y)};
}

std::vector<std::vector<QPoint>> SplitRings(const std::vector<QPoint>& points)
{
    std::vector<std::vector<QPoint>> rings;
    std::size_t start = 0;
    while (start < points.size()) {
        std::size_t end = start + 1;
        while (end < points.size() && !(points[end] == points[start] && end + 1 != points.size())) ++end;
        // Each ring keeps its closing point: A B C A D E D gives A B C A and D E D. When no match
        // is found, the ring runs to the last point, even if it is a single one.
        const std::size_t last = end < points.size() ? end : points.size() - 1;
        rings.emplace_back(points.begin() + static_cast<std::ptrdiff_t>(start), points.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        start = last + 1;
    }
    return rings;
}

}  // namespace orveld
