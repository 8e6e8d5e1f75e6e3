// Geographic crossings and leg sections: where two segments between chart positions meet (longitudes of
// mixed sign are rotated so that segments over the 180th meridian stay continuous), whether they cross,
// where a line through two positions meets the edges of a four-cornered area, and the stepping along a
// rhumb-line leg in fixed steps that finds the 20-NM section of the leg nearest to a position.
//
// Thread safety: no shared state; each caller owns its LegSectionCache.
//
// Example:
//   orveld::LegSectionCache cache;                       // one per monitored route
//   orveld::GeoPoint from, to;
//   orveld::FindClosestPointOnLeg(legStart, legEnd, from, to, ownPos, &cache);
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <cstdint>

namespace orveld {

// A position in radians (x = longitude, y = latitude).
struct RadianPoint {
    double x = 0;
    double y = 0;
};

// The leg for which it was filled, and the section of it found last.
struct LegSectionCache {
    GeoPoint legStart;
    GeoPoint legEnd;
    GeoPoint sectionStart;
    GeoPoint sectionEnd;
};

inline constexpr double kLegSectionNm = 20.0;

// Crossing of the segments (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4) in chart units; codes as IntersectSegments.
int IntersectGeoSegments(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3,
                         std::int32_t y3, std::int32_t x4, std::int32_t y4, GeoPoint* crossing);

[[nodiscard]] bool GeoSegmentsCross(RadianPoint p1, RadianPoint p2, RadianPoint q1, RadianPoint q2);

// Points where the line through P1 and P2 meets the edges C1-C2, C2-C3, C3-C4, C4-C1 (corners excluded);
// returns how many were found (0..2). With `clampToP2`, a point ahead of P2's side is returned as P2.
int ClipSegmentToRectangle(GeoPoint p1, GeoPoint p2, GeoPoint c1, GeoPoint c2, GeoPoint c3, GeoPoint c4,
                           GeoPoint* first, GeoPoint* second, bool clampToP2);

// One step of `stepNm` along the rhumb line A->B; start with current = A and next = B. True when a full
// step was made (next is then `stepNm` beyond current); false at the leg's end (next = B).
bool StepAlongLeg(GeoPoint a, GeoPoint b, GeoPoint& current, GeoPoint& next, double& bearingRad, double stepNm,
                  double& remainingNm);

// The 20-NM section of the rhumb-line leg A->B nearest to `position` (the whole leg when shorter).
void FindClosestPointOnLeg(GeoPoint a, GeoPoint b, GeoPoint& sectionStart, GeoPoint& sectionEnd,
                           GeoPoint position, LegSectionCache* cache);

}  // namespace orveld
