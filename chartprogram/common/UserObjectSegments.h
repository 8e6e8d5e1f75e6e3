// Whether a leg (a straight segment between two chart positions, such as a look-ahead segment from a
// vessel along its course) meets one of the mariner's own objects: a line piece, a rectangle along
// meridians and parallels, or a circle (radius measured as a rhumb-line distance). A leg over the 180th
// meridian is handled by rotating longitudes of mixed sign.
//
// Thread safety: no state.
//
// Example:
//   if (orveld::LegCrossesCircle(ownPos, lookAheadEnd, circleCentre, circleRimPoint)) { ... }
#pragma once

#include "platform/geodesy/GeoPoint.h"

namespace orveld {

// Leg A-B against the line piece S1-S2.
[[nodiscard]] bool LegCrossesSegment(GeoPoint a, GeoPoint b, GeoPoint s1, GeoPoint s2);

// Leg A-B against an edge of the rectangle with opposite corners K1, K2 (a leg wholly inside: false).
[[nodiscard]] bool LegCrossesRectangle(GeoPoint a, GeoPoint b, GeoPoint k1, GeoPoint k2);

// Leg A-B against the rim of the circle with centre C through E: true when part of the leg lies inside
// (closer than the radius) and part outside (a leg wholly inside: false).
[[nodiscard]] bool LegCrossesCircle(GeoPoint a, GeoPoint b, GeoPoint c, GeoPoint e);

}  // namespace orveld
