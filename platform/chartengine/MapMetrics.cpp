/*
 * Projects a chart object's points into the picture plane and decides whether the object reaches
 * into a rectangle. GetObjectMetrics builds the result in a local record, testing points with
 * inside and edges with SegmentMeetsRect, and hands it over on a hit. An area that no edge test
 * catches gets one more test through insideRings. The cover is not filled on that path;
 * TMapMetrics__calcCover has to be called on the finished record.
 */
#include "platform/chartengine/MapMetrics.h"

#include <algorithm>

namespace orveld::chartengine {

namespace {

bool inside(const PlaneRect& r, PlanePoint p) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }

// Odd-even rule over every ring.
bool insideRings(const std::vector<std::int32_t>& counts, const std::vector<PlanePoint>& points, PlanePoint p)
{
    // Each edge to the right of p flips the result, so holes need no special mark. With a ring
    // 0..10 square and a hole 4..6 square, the point (5,5) crosses x=6 and x=10 and ends up
    // outside.
    bool in = false;
    std::size_t start = 0;
    for (const std::int32_t n : counts) {
        for (std::size_t i = 0, j = static_cast<std::size_t>(n) - 1; n > 0 && i < static_cast<std::size_t>(n); j = i++) {
            const PlanePoint& a = points[start + i];
            const PlanePoint& b = points[start + j];
            // Comparing with > at both ends counts a vertex shared by two edges once and skips
            // horizontal edges, which also keeps the divisor from being zero.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        start += static_cast<std::size_t>(n);
    }
    return in;
}

}  // namespace

// Liang-Barsky.
bool SegmentMeetsRect(const PlaneRect& r, PlanePoint a, PlanePoint b)
{
    // The part of a-b still inside is t0..t1. For the rectangle 0,0,10,10 and a=(-5,5), b=(5,5),
    // the left side raises t0 to 0.5, t1 stays 1, and the segment meets it.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.x1, r.x2 - a.x, a.y - r.y1, r.y2 - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: there is no crossing to compute, so the start point alone
        // decides. A segment of zero length takes this path four times and becomes a point test.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

void TMapMetrics__init(TMapMetrics& m) { m = TMapMetrics(); }

void TMapMetrics__clear(TMapMetrics& m) { m = TMapMetrics(); }

void TMapMetrics__calcCover(TMapMetrics& m)
{
    m.cover = PlaneRect();
    if (m.kind == 1) {
        m.cover = {m.point.x, m.point.y, m.point.x, m.point.y};
        return;
    }
    if (m.points.empty()) return;
    // Seeded from the first point, since a zero rectangle would pull the plane's origin into the
    // bounds.
    PlaneRect r{m.points.front().x, m.points.front().y, m.points.front().x, m.points.front().y};
    for (const PlanePoint& p : m.points) {
        r.x1 = std::min(r.x1, p.x);
        r.y1 = std::min(r.y1, p.y);
        r.x2 = std::max(r.x2, p.x);
        r.y2 = std::max(r.y2, p.y);
    }
    m.cover = r;
}

com::HRESULT GetObjectMetrics(const GeoObject& object, const GeoProjection& projection, const PlaneRect& rect, TMapMetrics& out)
{
    TMapMetrics__clear(out);
    if (!projection.IsValid()) return com::E_UNEXPECTED;
    const ObjectGeometry& g = object.geometry;
    if (g.empty()) return com::E_INVALIDARG;
    // The corners may come in any order; the tests below need x1 <= x2 and y1 <= y2.
    const PlaneRect r{std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2), std::max(rect.x1, rect.x2), std::max(rect.y1, rect.y2)};
    TMapMetrics m;
    bool within = false;
    switch (g.primitive) {
    case Primitive::Point: {
        m.kind = 1;
        m.point = projection.GeoToPlane(g.parts.front().front());
        m.partCount = 1;
        m.counts = {1};
        m.points = {m.point};
        within = inside(r, m.point);
        break;
    }
    case Primitive::PointSet: {
        m.kind = 6;
        for (const auto& part : g.parts)
            for (const GeoPoint& p : part) {
                m.points.push_back(projection.GeoToPlane(p));
                within = within || inside(r, m.points.back());
            }
        m.partCount = static_cast<std::int32_t>(m.points.size());
        break;
    }
    case Primitive::Line:
    case Primitive::Area: {
        const bool area = g.primitive == Primitive::Area;
        m.kind = area ? 3 : 2;
        for (const auto& part : g.parts) {
            // Skipped parts get no count, so partCount is taken from counts and not from the
            // object.
            if (part.empty()) continue;
            const std::size_t first = m.points.size();
            for (const GeoPoint& p : part) m.points.push_back(projection.GeoToPlane(p));
            m.counts.push_back(static_cast<std::int32_t>(part.size()));
            const std::size_t n = part.size();
            for (std::size_t i = 0; i < n && !within; ++i) {
                const PlanePoint& a = m.points[first + i];
                if (n == 1) {
                    within = inside(r, a);
                    break;
                }
                // A line stays open, while a ring also tests the edge from its last point back to
                // its first.
                if (i + 1 < n) within = SegmentMeetsRect(r, a, m.points[first + i + 1]);
                else if (area) within = SegmentMeetsRect(r, a, m.points[first]);
            }
        }
        m.partCount = static_cast<std::int32_t>(m.counts.size());
        // With no ring edge meeting the rectangle, it lies wholly inside or wholly outside the
        // area, so its centre can stand for all of it.
        if (area && !within) within = insideRings(m.counts, m.points, {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2});
        break;
    }
    default:
        return com::E_INVALIDARG;
    }
    if (!within) return com::S_FALSE;
    out = std::move(m);
    return com::S_OK;
}

}  // namespace orveld::chartengine
