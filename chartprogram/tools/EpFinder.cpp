/*
 * Works out one screen point from up to six lines by counting the shown bearing lines and
 * branching on that count. The branches fill one shared EpResult: bearing crossings through a
 * small lambda, circle crossings through fromCircles, which picks the point and decides on
 * unchecking. The result starts as not found, so an early return hands back whatever was set so
 * far, uncheck flags included.
 */
#include "chartprogram/tools/EpFinder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace orveld {

namespace {

// The first operand is widened before each subtraction, so coordinates far apart cannot overflow
// an int.
std::int64_t manhattan(TPoint a, TPoint b) {
    return std::llabs(static_cast<std::int64_t>(a.x) - b.x) + std::llabs(static_cast<std::int64_t>(a.y) - b.y);
}

double radiusOf(const EpLine& l) {
    return std::hypot(static_cast<double>(l.second.x) - l.anchor.x, static_cast<double>(l.second.y) - l.anchor.y);
}

bool cross(const EpLine& a, const EpLine& b, TPoint* at) {
    return IntersectSegments(a.anchor.x, a.anchor.y, a.second.x, a.second.y, b.anchor.x, b.anchor.y, b.second.x,
                             b.second.y, at) == kSegmentsCross;
}

// The point of the list nearest own ship; the circle fix also unchecks the circles when the first point
// lies right on own ship.
void fromCircles(const TPointList& points, TPoint own, EpResult& r) {
    // No points leaves found false, but uncheck flags the caller has already set stay in the
    // result.
    if (points.empty()) return;
    TPoint best = points.front();
    for (const TPoint& p : points)
        if (manhattan(p, own) < manhattan(best, own)) best = p;
    r.found = true;
    r.ep = best;
    // The test uses the first point, not the chosen one. With own ship at (100, 100), a first
    // point at (101, 102) has distance 3 and unchecks the circles; (102, 102) has distance 4 and
    // does not.
    if (manhattan(points.front(), own) < 4)
        for (int i = 3; i < 6; ++i) r.uncheck[static_cast<std::size_t>(i)] = true;
}

void twoCircles(const std::array<EpLine, 6>& l, TPoint own, EpResult& r) {
    int a = -1, b = -1;
    if (l[3].shown && l[4].shown && !l[5].shown) a = 3, b = 4;
    else if (l[3].shown && l[5].shown && !l[4].shown) a = 3, b = 5;
    else if (l[4].shown && l[5].shown && !l[3].shown) a = 4, b = 5;
    // Still -1 unless exactly two circles are shown; three shown circles give no fix here.
    if (a < 0) return;
    const EpLine& c1 = l[static_cast<std::size_t>(a)];
    const EpLine& c2 = l[static_cast<std::size_t>(b)];
    TPointList points;
    if (!IntersectCircles(c1.anchor.x, c1.anchor.y, radiusOf(c1), c2.anchor.x, c2.anchor.y, radiusOf(c2), 20.0, points))
        return;
    fromCircles(points, own, r);
}

}  // namespace

EpResult FindEstimatedPosition(const std::array<EpLine, 6>& l, TPoint own) {
    EpResult r;
    int shown[3];
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (l[static_cast<std::size_t>(i)].shown) shown[count++] = i;
    const auto bearingFix = [&r](TPoint p) {
        r.found = true;
        r.ep = p;
        r.uncheck[3] = r.uncheck[4] = r.uncheck[5] = true;
    };
    if (count == 3) {
        std::int64_t sx = 0, sy = 0;
        int n = 0;
        // A pair that does not cross is left out of the mean. Crossings at (10, 10) and (20, 10)
        // with the third missing give (15, 10).
        for (const auto& [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}}) {
            TPoint p;
            if (!cross(l[static_cast<std::size_t>(a)], l[static_cast<std::size_t>(b)], &p)) continue;
            sx += p.x;
            sy += p.y;
            ++n;
        }
        // Three lines without a crossing end here; only the case of two lines falls back to the
        // circles.
        if (n == 0) return r;
        bearingFix(TPoint{static_cast<std::int32_t>(sx / n), static_cast<std::int32_t>(sy / n)});
        return r;
    }
    if (count == 2) {
        TPoint p;
        if (cross(l[static_cast<std::size_t>(shown[0])], l[static_cast<std::size_t>(shown[1])], &p)) {
            bearingFix(p);
            return r;
        }
        twoCircles(l, own, r);
        return r;
    }
    if (count == 1) {
        int circle = -1;
        for (int i = 3; i < 6; ++i) {
            if (!l[static_cast<std::size_t>(i)].shown) continue;
            // With slots 4 and 6 shown, index 3 is used and index 5 is flagged, even when the line
            // then misses the circle.
            if (circle < 0) circle = i;
            else r.uncheck[static_cast<std::size_t>(i)] = true;
        }
        if (circle < 0) return r;
        const EpLine& b = l[static_cast<std::size_t>(shown[0])];
        const EpLine& c = l[static_cast<std::size_t>(circle)];
        TPointList points;
        if (!IntersectLineCircle(b.anchor.x, b.anchor.y, b.second.x, b.second.y, c.anchor.x, c.anchor.y, radiusOf(c), 10.0,
                                 &points, false, false))
            return r;
        fromCircles(points, own, r);
        return r;
    }
    twoCircles(l, own, r);
    return r;
}

}  // namespace orveld
