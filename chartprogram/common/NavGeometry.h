// Plane and rhumb-line geometry shared by the chart program: rhumb-line distance and bearing between chart
// positions, the signed difference of two bearings, an integer clamp, and plane crossings and orientation
// tests on screen pixels or other plane units.
//
// Cross products of integer points are formed exactly (128-bit), so chart coordinates over the whole
// 32-bit range never overflow. Points computed from doubles are truncated toward zero and held inside the
// 32-bit range.
//
// Thread safety: no state; the point lists belong to the caller.
//
// Example:
//   double distNm = 0, brgDeg = 0;
//   orveld::RhumbLineDistanceBearing(distNm, brgDeg, ownPos, waypointPos);   // from own ship to the waypoint
//   orveld::TPoint x;
//   if (orveld::IntersectSegments(0, 0, 10, 0, 5, -5, 5, 5, &x) == 1) { ... }   // x == (5, 0)
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <vector>

namespace orveld {

// A plane point of the window library (screen pixels or other plane units).
struct TPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

using TPointList = std::vector<TPoint>;

// Rhumb-line distance (NM) and initial bearing (degrees true, 0 <= b < 360) from `from` to `to`; both 0
// when the positions are equal.
void RhumbLineDistanceBearing(double& distanceNm, double& bearingDeg, GeoPoint from, GeoPoint to);
// The same by the fast closed-form rhumb line of the geodesy layer (within a millimetre of it): the route
// geometry that runs over every waypoint (leg values of a loaded route, turn checks, leg lengths).
void RhumbLineDistanceBearingFast(double& distanceNm, double& bearingDeg, GeoPoint from, GeoPoint to);

// a - b in degrees, brought into [-180, 180).
[[nodiscard]] double AngleDifference(const double& a, const double& b);

// value held in [low, high]; the upper bound is tested first.
[[nodiscard]] std::int32_t ClampValue(std::int32_t value, std::int32_t low, std::int32_t high);

// Crossing codes of IntersectSegments (and IntersectGeoSegments).
inline constexpr int kSegmentsCross = 1;
inline constexpr int kSegmentsParallel = -1;
inline constexpr int kSegmentsCollinear = -2;

// Parametric crossing of segment P1P2 with segment P3P4: 1 within both; -1 parallel; -2 collinear;
// 2 beyond P2, 3 before P1 (within the second); 4 beyond P4, 5 before P3 (within the first); 6 beyond P2
// and P4, 7 beyond P2 and before P3, 8 before P1 and beyond P4, 9 before P1 and before P3. The crossing of
// the two lines is written to `crossing` (when given) for every non-parallel pair.
int IntersectSegments(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3,
                      std::int32_t y3, std::int32_t x4, std::int32_t y4, TPoint* crossing);

// Sign of the turn p0 -> p1 -> p2: +1, 0 or -1.
[[nodiscard]] int PointOrientation(TPoint p0, TPoint p1, TPoint p2);

// True when segment p1p2 crosses q1q2 (an end point on the other segment counts; collinear never does).
[[nodiscard]] bool SegmentsCross(TPoint p1, TPoint p2, TPoint q1, TPoint q2);
[[nodiscard]] bool SegmentsCross(GeoPoint p1, GeoPoint p2, GeoPoint q1, GeoPoint q2);

// True when the three points turn counter-clockwise (collinear: false).
[[nodiscard]] bool IsCounterClockwise(double x1, double y1, double x2, double y2, double x3, double y3);

// Points where the line through P1 and P2 meets the circle; see the flags for which are accepted.
// `points` (may be null) is emptied first. True when at least one point was accepted.
bool IntersectLineCircle(double x1, double y1, double x2, double y2, double cx, double cy, double radius,
                         double tolerance, TPointList* points, bool acceptBeforeStart, bool acceptBeyondEnd);

// Meeting points of two circles: two points, or their midpoint when they lie closer than `tolerance`.
// `points` is emptied first. False when the circles are apart, nested or concentric.
bool IntersectCircles(double x1, double y1, double r1, double x2, double y2, double r2, double tolerance,
                      TPointList& points);

// Truncates toward zero into the 32-bit range (NaN gives 0). Shared by the geometry functions.
[[nodiscard]] std::int32_t truncateToInt32(double value);

}  // namespace orveld
