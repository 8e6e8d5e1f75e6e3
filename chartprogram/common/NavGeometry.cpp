/*
 * Computes rhumb line distance and bearing, angle differences, and crossings of segments, lines
 * and circles in the chart plane. The rhumb line functions hand the work to the geodesy library
 * and bring its radians into degrees from north. Decisions about sides and parallels use exact
 * 128-bit integers, while crossing points are computed in double. Points stored as TPoint go
 * through truncateToInt32, which cuts toward zero and limits them to the 32-bit range.
 */
#include "chartprogram/common/NavGeometry.h"

#include "platform/geodesy/Geodesy.h"

#include <cmath>
#include <limits>

namespace orveld {
namespace {

using Wide = __int128;

int signOf(Wide v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Sign of (p1 - p0) x (p2 - p0), exact for any 32-bit (or 33-bit translated) coordinates.
int orientation(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                std::int64_t y2)
{
    // A difference of two 32-bit coordinates can come near 2^32 and a product of two near 2^64,
    // more than a signed 64-bit integer holds.
    return signOf(Wide(x1 - x0) * Wide(y2 - y0) - Wide(x2 - x0) * Wide(y1 - y0));
}

int crossingCode(double ua, double ub)
{
    const bool beyondFirst = ua > 1, beforeFirst = ua < 0;
    const bool beyondSecond = ub > 1, beforeSecond = ub < 0;
    if (!beyondFirst && !beforeFirst) {
        if (beyondSecond) return 4;
        if (beforeSecond) return 5;
        return kSegmentsCross;
    }
    if (beyondFirst) {
        if (beyondSecond) return 6;
        if (beforeSecond) return 7;
        return 2;
    }
    if (beyondSecond) return 8;
    if (beforeSecond) return 9;
    return 3;
}

}  // namespace

std::int32_t truncateToInt32(double value)
{
    // NaN and the limits are handled before the cast, because casting a double outside the target
    // range is undefined.
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (value <= lo) return std::numeric_limits<std::int32_t>::min();
    if (value >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

void RhumbLineDistanceBearing(double& distanceNm, double& bearingDeg, GeoPoint from, GeoPoint to)
{
    // Equal points have no course, so both results are set to 0 without asking the library.
    if (from == to) {
        distanceNm = 0;
        bearingDeg = 0;
        return;
    }
    double bearingRad = 0;
    RL_InvPosComputation(from, to, &distanceNm, &bearingRad);
    bearingDeg = rad2deg(bearingRad);
    if (bearingDeg < 0) bearingDeg += 360.0;
}

void RhumbLineDistanceBearingFast(double& distanceNm, double& bearingDeg, GeoPoint from, GeoPoint to)
{
    if (from == to) {
        distanceNm = 0;
        bearingDeg = 0;
        return;
    }
    double bearingRad = 0;
    RL_InvPosComputationFast(from, to, &distanceNm, &bearingRad);
    bearingDeg = rad2deg(bearingRad);
    if (bearingDeg < 0) bearingDeg += 360.0;
    // A tiny negative bearing such as -1e-14 plus 360 rounds to exactly 360.0, which is brought
    // back to 0.
    if (bearingDeg >= 360.0) bearingDeg = 0;
}

double AngleDifference(const double& a, const double& b)
{
    const double d = a - b;
    // Wraps into -180 up to but not including 180: 10 against 350 gives 20, 350 against 10 gives
    // -20, and opposite directions give -180.
    return (d + 180.0) - std::floor((d + 180.0) / 360.0) * 360.0 - 180.0;
}

std::int32_t ClampValue(std::int32_t value, std::int32_t low, std::int32_t high)
{
    if (value > high) return high;
    if (value < low) return low;
    return value;
}

int IntersectSegments(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3,
                      std::int32_t y3, std::int32_t x4, std::int32_t y4, TPoint* crossing)
{
    const std::int64_t dx12 = std::int64_t(x2) - x1, dy12 = std::int64_t(y2) - y1;
    const std::int64_t dx34 = std::int64_t(x4) - x3, dy34 = std::int64_t(y4) - y3;
    const std::int64_t dx31 = std::int64_t(x1) - x3, dy31 = std::int64_t(y1) - y3;
    // The cross product of the two directions, zero when they are parallel. For (0,0)-(10,10) and
    // (0,10)-(10,0) it is -200 and both numerators are -100, so ua and ub are 0.5 and the crossing
    // is (5,5).
    const Wide denominator = Wide(dx12) * dy34 - Wide(dy12) * dx34;
    const Wide numeratorA = Wide(dy31) * dx34 - Wide(dx31) * dy34;
    const Wide numeratorB = Wide(dy31) * dx12 - Wide(dx31) * dy12;
    // This return leaves crossing unwritten, so callers must check the code before they read the
    // point.
    if (denominator == 0) return numeratorA != 0 ? kSegmentsParallel : kSegmentsCollinear;

    const double ua = double(numeratorA) / double(denominator);
    const double ub = double(numeratorB) / double(denominator);
    // Filled for the extended lines too, so a point is stored even when the code says that it lies
    // outside a segment.
    if (crossing) {
        crossing->x = truncateToInt32(x1 + ua * double(dx12));
        crossing->y = truncateToInt32(y1 + ua * double(dy12));
    }
    return crossingCode(ua, ub);
}

int PointOrientation(TPoint p0, TPoint p1, TPoint p2)
{
    return orientation(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
}

bool SegmentsCross(TPoint p1, TPoint p2, TPoint q1, TPoint q2)
{
    // Translated so that p1 is the origin; 64-bit differences and exact products need no care about range.
    const std::int64_t ax = std::int64_t(p2.x) - p1.x, ay = std::int64_t(p2.y) - p1.y;
    const std::int64_t bx = std::int64_t(q1.x) - p1.x, by = std::int64_t(q1.y) - p1.y;
    const std::int64_t cx = std::int64_t(q2.x) - p1.x, cy = std::int64_t(q2.y) - p1.y;
    // The segments cross when each one's ends lie on different sides of the other. An end lying on
    // the line gives 0, which differs from either side, so touching counts; segments on one common
    // line give 0 twice and do not cross.
    if (orientation(0, 0, ax, ay, bx, by) == orientation(0, 0, ax, ay, cx, cy)) return false;
    if (orientation(bx, by, cx, cy, 0, 0) == orientation(bx, by, cx, cy, ax, ay)) return false;
    return true;
}

bool SegmentsCross(GeoPoint p1, GeoPoint p2, GeoPoint q1, GeoPoint q2)
{
    return SegmentsCross(TPoint{p1.x, p1.y}, TPoint{p2.x, p2.y}, TPoint{q1.x, q1.y}, TPoint{q2.x, q2.y});
}

bool IsCounterClockwise(double x1, double y1, double x2, double y2, double x3, double y3)
{
    // The comparison is strict, so three points in a line give false. Counterclockwise is meant
    // with y pointing up.
    return (y3 - y1) * (x2 - x1) > (y2 - y1) * (x3 - x1);
}

bool IntersectLineCircle(double x1, double y1, double x2, double y2, double cx, double cy, double radius,
                         double tolerance, TPointList* points, bool acceptBeforeStart, bool acceptBeyondEnd)
{
    if (points) points->clear();
    const double dx = x2 - x1, dy = y2 - y1;
    if ((dx == 0 && dy == 0) || radius == 0) return false;
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    // t is the distance from the start, along the line, to the foot of the perpendicular from the
    // centre; e below is the length of that perpendicular.
    const double t = ux * (cx - x1) + uy * (cy - y1);
    const double fx = x1 + t * ux, fy = y1 + t * uy;
    const double e = std::hypot(cx - fx, cy - fy);
    if (e > radius) return false;

    auto accepted = [&](double px, double py) {
        // Both tests are strict, so a point exactly on the start needs acceptBeforeStart, and one
        // exactly on the end needs acceptBeyondEnd.
        const bool afterStart = ux * (px - x1) + uy * (py - y1) > 0;
        const bool beforeEnd = ux * (px - x2) + uy * (py - y2) < 0;
        return (afterStart && beforeEnd) || (acceptBeyondEnd && afterStart) || (acceptBeforeStart && beforeEnd);
    };
    auto append = [&](double px, double py) {
        if (points) points->push_back(TPoint{truncateToInt32(px), truncateToInt32(py)});
    };

    // A near tangent gives one point at the foot instead of two that almost coincide.
    if (e >= radius - tolerance && e <= radius + tolerance && accepted(fx, fy)) {
        append(fx, fy);
        return true;
    }
    // The root is real because e is at most radius here. With radius 5 and e 3, k is 4 and the
    // points lie 4 either side of the foot, the one nearer the start first.
    const double k = std::sqrt(radius * radius - e * e);
    int found = 0;
    for (double sign : {-1.0, 1.0}) {
        const double px = fx + sign * k * ux, py = fy + sign * k * uy;
        if (accepted(px, py)) {
            append(px, py);
            ++found;
        }
    }
    return found > 0;
}

bool IntersectCircles(double x1, double y1, double r1, double x2, double y2, double r2, double tolerance,
                      TPointList& points)
{
    points.clear();
    const double dx = x2 - x1, dy = y2 - y1;
    const double d = std::hypot(dx, dy);
    // No points when the circles are apart, when one lies inside the other, or when they share a
    // centre, which would also divide by zero below.
    if (r1 + r2 < d || std::fabs(r1 - r2) > d || d == 0) return false;
    // a runs from the first centre to the chord through both crossings, and h is half that chord.
    // Radii of 5 with centres (0,0) and (6,0) give a = 3 and h = 4, hence (3,4) and (3,-4).
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    const double mx = x1 + dx * a / d, my = y1 + dy * a / d;
    // For circles that just touch, rounding can push the difference slightly below 0; fmax keeps
    // the root from becoming NaN.
    const double h = std::sqrt(std::fmax(0.0, r1 * r1 - a * a));
    const double ax = mx - dy * h / d, ay = my + dx * h / d;
    const double bx = mx + dy * h / d, by = my - dx * h / d;
    // Crossings closer together than tolerance are merged into their midpoint, so the list holds
    // one or two points whenever the answer is true.
    if (std::hypot(ax - bx, ay - by) >= tolerance) {
        points.push_back(TPoint{truncateToInt32(ax), truncateToInt32(ay)});
        points.push_back(TPoint{truncateToInt32(bx), truncateToInt32(by)});
    } else {
        points.push_back(TPoint{truncateToInt32((ax + bx) / 2), truncateToInt32((ay + by) / 2)});
    }
    return true;
}

}  // namespace orveld
