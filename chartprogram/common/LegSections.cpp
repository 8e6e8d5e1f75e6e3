/*
 * Computes segment crossings on plain longitude and latitude, and finds the section of a leg
 * nearest to a position by walking the leg with rhumb-line computations. FindClosestPointOnLeg
 * first tries the section in the caller's cache and otherwise drives StepAlongLeg, whose state
 * lives in the caller's current and next, so both must be handed back unchanged between steps. In
 * the crossing code, ua and ub tell where the meeting point lies along each line, 0 at its start
 * and 1 at its end.
 */
#include "chartprogram/common/LegSections.h"

#include "chartprogram/common/NavGeometry.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orveld {
namespace {

constexpr double kLongitudeRotationRad = 1.0;
constexpr double kParallelEpsilon = 1e-16;
constexpr double kInitialBestSum = 99999999.0;

double rhumbDistanceNm(GeoPoint from, GeoPoint to)
{
    double d = 0;
    RL_InvPosComputation(from, to, &d, nullptr);
    return d;
}

}  // namespace

// The crossing is written for lines that are not parallel even when it lies outside both segments,
// so the return code decides whether it counts. For parallel and collinear lines it stays
// untouched.
int IntersectGeoSegments(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3,
                         std::int32_t y3, std::int32_t x4, std::int32_t y4, GeoPoint* crossing)
{
    double lon[4] = {nrm2rad(x1), nrm2rad(x2), nrm2rad(x3), nrm2rad(x4)};
    const double lat[4] = {nrm2rad(y1), nrm2rad(y2), nrm2rad(y3), nrm2rad(y4)};
    const int east = static_cast<int>(std::count_if(std::begin(lon), std::end(lon), [](double v) { return v > 0; }));
    // One to three positive longitudes mean mixed signs. 179 E and 179 W are about 3.124 and
    // -3.124 rad, seemingly 358 degrees apart; after adding 1 and wrapping they are -2.159 and
    // -2.124, 2 degrees apart.
    const bool rotated = east >= 1 && east <= 3;
    if (rotated) {
        for (double& v : lon) {
            v += kLongitudeRotationRad;
            if (v > std::numbers::pi) v -= 2 * std::numbers::pi;
        }
    }
    const double dx12 = lon[1] - lon[0], dy12 = lat[1] - lat[0];
    const double dx34 = lon[3] - lon[2], dy34 = lat[3] - lat[2];
    const double dx31 = lon[0] - lon[2], dy31 = lat[0] - lat[2];
    const double denominator = dx12 * dy34 - dy12 * dx34;
    const double numeratorA = dy31 * dx34 - dx31 * dy34;
    const double numeratorB = dy31 * dx12 - dx31 * dy12;
    if (std::fabs(denominator) < kParallelEpsilon)
        return std::fabs(numeratorA) >= kParallelEpsilon ? kSegmentsParallel : kSegmentsCollinear;

    const double ua = numeratorA / denominator;
    const double ub = numeratorB / denominator;
    if (crossing) {
        double x = lon[0] + ua * dx12;
        if (rotated) x -= kLongitudeRotationRad;   // rad2nrm wraps a value below -pi
        crossing->x = rad2nrm(x);
        crossing->y = rad2nrm(lat[0] + ua * dy12);
    }
    const bool inFirst = ua >= 0 && ua <= 1, inSecond = ub >= 0 && ub <= 1;
    if (inFirst && inSecond) return kSegmentsCross;
    // With ua 0.5, ub 1.2 gives 4 (past the end of the second segment) and ub -0.2 gives 5 (before
    // its start).
    if (inFirst) return ub > 1 ? 4 : 5;
    if (ua > 1) return inSecond ? 2 : (ub > 1 ? 6 : 7);
    return inSecond ? 3 : (ub > 1 ? 8 : 9);
}

bool GeoSegmentsCross(RadianPoint p1, RadianPoint p2, RadianPoint q1, RadianPoint q2)
{
    // Bounding boxes that do not overlap rule out a crossing early. After that, the ends of each
    // segment must lie on different sides of the other, and the final test in chart units also
    // turns down parallel and collinear segments.
    if (!(std::max(p1.x, p2.x) >= std::min(q1.x, q2.x) && std::min(p1.x, p2.x) <= std::max(q1.x, q2.x) &&
          std::max(p1.y, p2.y) >= std::min(q1.y, q2.y) && std::min(p1.y, p2.y) <= std::max(q1.y, q2.y)))
        return false;
    auto ccw = [](RadianPoint a, RadianPoint b, RadianPoint c) { return IsCounterClockwise(a.x, a.y, b.x, b.y, c.x, c.y); };
    if (ccw(p1, q1, q2) == ccw(p2, q1, q2)) return false;
    if (ccw(p1, p2, q1) == ccw(p1, p2, q2)) return false;
    return IntersectGeoSegments(rad2nrm(p1.x), rad2nrm(p1.y), rad2nrm(p2.x), rad2nrm(p2.y), rad2nrm(q1.x),
                                rad2nrm(q1.y), rad2nrm(q2.x), rad2nrm(q2.y), nullptr) == kSegmentsCross;
}

int ClipSegmentToRectangle(GeoPoint p1, GeoPoint p2, GeoPoint c1, GeoPoint c2, GeoPoint c3, GeoPoint c4,
                           GeoPoint* first, GeoPoint* second, bool clampToP2)
{
    if (!first || !second) return 0;
    if (p1 == p2 || c1 == c2 || c2 == c3 || c3 == c4 || c4 == c1) return 0;
    struct Deg {
        double x, y;
    };
    auto toDeg = [](GeoPoint p) { return Deg{nrm2deg(p.x), nrm2deg(p.y)}; };
    const Deg a = toDeg(p1), b = toDeg(p2);
    const Deg corners[4] = {toDeg(c1), toDeg(c2), toDeg(c3), toDeg(c4)};
    int found = 0;
    for (int i = 0; i < 4 && found < 2; ++i) {
        const Deg e1 = corners[i], e2 = corners[(i + 1) % 4];
        const double denominator = (e2.y - e1.y) * (b.x - a.x) - (e2.x - e1.x) * (b.y - a.y);
        if (denominator >= -0.00005 && denominator <= 0.000005) continue;
        const double ua = ((e2.x - e1.x) * (a.y - e1.y) - (e2.y - e1.y) * (a.x - e1.x)) / denominator;
        const double ub = ((b.x - a.x) * (a.y - e1.y) - (b.y - a.y) * (a.x - e1.x)) / denominator;
        // Only the place on the edge is limited; ua stays free because the whole line through P1
        // and P2 counts, not just the part between them.
        if (!(ub > 0 && ub < 1)) continue;
        // With clampToP2, a meeting point at ua 0.4 is returned as P2, while one at ua 1.5 keeps
        // its own position.
        const GeoPoint point =
            (clampToP2 && ua < 1) ? p2 : GeoPoint{deg2nrm(a.x + ua * (b.x - a.x)), deg2nrm(a.y + ua * (b.y - a.y))};
        *(found == 0 ? first : second) = point;
        ++found;
    }
    return found;
}

bool StepAlongLeg(GeoPoint a, GeoPoint b, GeoPoint& current, GeoPoint& next, double& bearingRad, double stepNm,
                  double& remainingNm)
{
    // next equal to B marks a fresh walk or a finished one, and current equal to A tells the two
    // apart. A 50 NM leg in steps of 20 gives 0-20, then 20-40, then false with current at 40 and
    // next at B.
    if (next == b) {
        RL_InvPosComputation(current, b, &remainingNm, &bearingRad);
        if (!(current == a)) return false;   // the leg's end was reached earlier
        if (remainingNm < stepNm) {
            remainingNm = 0;
            return false;
        }
        return RL_DirPosComputation(current, &next, bearingRad, stepNm) == 0;
    }
    RL_InvPosComputation(next, b, &remainingNm, &bearingRad);
    current = next;
    if (remainingNm < stepNm) {
        next = b;
        remainingNm = 0;
        return false;
    }
    if (RL_DirPosComputation(current, &next, bearingRad, stepNm) != 0) {
        next = b;   // the walk ends as at the leg's end
        return false;
    }
    return true;
}

void FindClosestPointOnLeg(GeoPoint a, GeoPoint b, GeoPoint& sectionStart, GeoPoint& sectionEnd,
                           GeoPoint position, LegSectionCache* cache)
{
    double legNm = 0, legBearing = 0;
    RL_InvPosComputation(a, b, &legNm, &legBearing);

    if (a == b || legNm < kLegSectionNm) {
        sectionStart = a;
        sectionEnd = b;
        if (cache) *cache = LegSectionCache{a, b, a, b};
        return;
    }

    if (cache && cache->legStart == a && cache->legEnd == b) {
        const double toEnd = rhumbDistanceNm(position, b);
        bool reuse = false;
        if (cache->sectionEnd == b) {
            reuse = toEnd <= kLegSectionNm;
        } else if (toEnd <= rhumbDistanceNm(cache->sectionStart, b)) {
            // s0 and s1 add up the distances from the position to both ends of the cached section
            // and of the 20 NM after it. The cached section is kept only while its sum is the
            // smaller one.
            const double s0 =
                rhumbDistanceNm(cache->sectionStart, position) + rhumbDistanceNm(cache->sectionEnd, position);
            double bearing = 0;
            RL_InvPosComputation(cache->sectionEnd, b, nullptr, &bearing);
            GeoPoint followingEnd = cache->sectionEnd;
            if (RL_DirPosComputation(cache->sectionEnd, &followingEnd, bearing, kLegSectionNm) == 0) {
                const double s1 =
                    rhumbDistanceNm(cache->sectionEnd, position) + rhumbDistanceNm(followingEnd, position);
                reuse = s1 > s0;
            }
        }
        if (reuse) {
            sectionStart = cache->sectionStart;
            sectionEnd = cache->sectionEnd;
            return;
        }
    }

    if (cache) {
        cache->legStart = a;
        cache->legEnd = b;
    }
    double bestSum = kInitialBestSum;
    GeoPoint bestStart{}, bestEnd{};
    bool haveBest = false, found = false;
    GeoPoint current = a, next = b;
    double bearing = legBearing, remaining = 0;
    while (StepAlongLeg(a, b, current, next, bearing, kLegSectionNm, remaining)) {
        const double s = rhumbDistanceNm(current, position) + rhumbDistanceNm(next, position);
        // The sums fall towards the position and rise after it, so the first rise ends the search.
        // For a position 50 NM along a 100 NM leg they are 80, 40, 20, 40, and section 40-60 wins.
        if (s > bestSum) {
            found = true;
            break;
        }
        if (!(next == b)) {
            bestSum = s;
            bestStart = current;
            bestEnd = next;
            haveBest = true;
        }
    }
    if (!found) {
        if (!haveBest) {
            // No full step could be made (the library refused the first step): the whole leg.
            bestStart = a;
            bestEnd = b;
        } else {
            // Without a rise the position may belong to the shorter remainder. On a 50 NM leg with
            // the position at 48, the best full section is 20-40; the position lies ahead of 40,
            // so 40-50 is taken. The cosine keeps the comparison independent of bearings wrapping
            // at north.
            double toPosition = 0;
            RL_InvPosComputation(bestEnd, position, nullptr, &toPosition);
            if (std::cos(bearing - toPosition) >= 0) {   // the position lies ahead of the best section
                bestStart = current;
                bestEnd = b;
            }
        }
    }
    sectionStart = bestStart;
    sectionEnd = bestEnd;
    if (cache) {
        cache->sectionStart = bestStart;
        cache->sectionEnd = bestEnd;
    }
}

}  // namespace orveld
