// Geodesy: rhumb-line and great-circle direct and inverse computations on the WGS84 ellipsoid, and the
// conversions between degrees, radians and the chart engine's integer units, under the names the chart
// program calls them by. Built on GeographicLib (Rhumb and Geodesic).
//
// Units: distances in nautical miles (1852 m); bearings in radians clockwise from true north (an inverse
// computation may return a negative bearing, -pi..pi); integer units 2^30 per 90 degrees, x = longitude,
// y = latitude (see GeoPoint.h).
//
// Range: every conversion to integer units wraps the angle into -180..180 degrees (+180 becomes -2^31,
// the same meridian), so no value overflows 32 bits; NaN and infinities give 0. Latitudes beyond +-90
// degrees (integer values beyond +-2^30) are taken as the pole in the computations, and computed points
// never lie beyond a pole.
//
// Thread safety: no state; callable from any thread.
//
// Example:
//   double distNm = 0, brgRad = 0;
//   orveld::RL_InvPosComputation(from, to, &distNm, &brgRad);
//   orveld::GeoPoint ahead;
//   if (orveld::RL_DirPosComputation(from, &ahead, brgRad, 2.0) == 0) { ... }
#pragma once

#include "platform/geodesy/GeoPoint.h"
#include "platform/geodesy/GeoRect.h"

#include <cstdint>
#include <vector>

namespace orveld {

inline constexpr double kMetresPerNauticalMile = 1852.0;

// Rhumb line from `from` to `to`: distance (NM) and constant bearing (radians). Either out may be null.
// Returns 0.
int RL_InvPosComputation(GeoPoint from, GeoPoint to, double* distanceNm, double* bearingRad);

// The point reached from `from` along the rhumb line of `bearingRad` after `distanceNm`. Returns 0 on
// success; 1 when the input is not finite or the line runs over a pole (`out` is then left unchanged).
// `out` may be null (the result code still tells whether the point exists).
int RL_DirPosComputation(GeoPoint from, GeoPoint* out, double bearingRad, double distanceNm);

// Great circle (geodesic) from `from` to `to`: distance (NM) and initial bearing (radians). Either out
// may be null; the last argument is unused (kept for the callers' form). Returns 0.
int InvPosComputation(GeoPoint from, GeoPoint to, double* distanceNm, double* bearingRad, int reserved = 0);
// The same in single precision (the object dialogs' measurements).
int InvPosComputation_f(GeoPoint from, GeoPoint to, float* distanceNm, float* bearingRad, int reserved = 0);

// The point reached from `from` on the great circle of initial bearing `bearingRad` after `distanceNm`.
// Returns 0 on success; 1 when the input is not finite (`out` is then left unchanged).
int DirPosComputation(GeoPoint from, GeoPoint* out, double bearingRad, double distanceNm, int reserved = 0);
int DirPosComputation_f(GeoPoint from, GeoPoint* out, float bearingRad, float distanceNm, int reserved = 0);

// Fast equivalents for the route geometry that runs over every waypoint of a route (turn points, leg
// lengths, turn checks), a few times cheaper than the computations above:
// - RL_InvPosComputationFast: the rhumb line on the WGS84 ellipsoid in closed form (isometric latitude,
//   meridian arc by its series in the third flattening); agrees with RL_InvPosComputation to well under
//   a millimetre below 89 degrees of latitude, where it hands over to it.
// - DirPosComputationShort: a great-circle direct computation of up to kShortDirectNm by the
//   mid-latitude, mean-azimuth formula on the local radii of the ellipsoid; it agrees with
//   DirPosComputation within 5 cm up to 5 NM (about 1 cm, the integer unit, below 60 degrees; the
//   tests bound it); longer distances and latitudes beyond 80 degrees go to DirPosComputation.
inline constexpr double kShortDirectNm = 5.0;
int RL_InvPosComputationFast(GeoPoint from, GeoPoint to, double* distanceNm, double* bearingRad);
int DirPosComputationShort(GeoPoint from, GeoPoint* out, double bearingRad, double distanceNm);

// A point list of the chart engine's polygons and polylines.
using TGeoPolygone = std::vector<GeoPoint>;

// Most points one great-circle list holds (a spacing too small for the distance is widened to keep
// within it).
inline constexpr int kMaxOrtodromiaPoints = 100000;

// The points of the great circle from `from` to `to`, `spacingNm` apart along it, both ends included
// (the last interval is the remainder, shorter than the spacing). `out` is emptied first. Returns the
// number of points: 0 for a spacing or a position that is not finite or a spacing not above 0; 1 when
// the two points are equal.
int getOrtodromia_GeoPoint_GeoPoint(GeoPoint from, GeoPoint to, double spacingNm, TGeoPolygone* out);
void TGeoPolygone__clear(TGeoPolygone* polygon);

// True when the two geographic rectangles overlap (edges included); either may cross the antimeridian. A
// rectangle whose south edge lies north of its north edge is empty and overlaps nothing.
[[nodiscard]] bool cross__GeoRect_GeoRect(const GeoRect& a, const GeoRect& b);

// Unit conversions. deg2nrm and rad2nrm round to the nearest unit and wrap into -180..180 degrees, so
// deg2nrm(nrm2deg(n)) == n for every n, and nrm2deg(deg2nrm(d)) is d to within half a unit.
[[nodiscard]] std::int32_t deg2nrm(double degrees);
[[nodiscard]] double nrm2deg(std::int32_t units);
[[nodiscard]] double nrm2rad(std::int32_t units);
[[nodiscard]] std::int32_t rad2nrm(double radians);
[[nodiscard]] double deg2rad(double degrees);
[[nodiscard]] double rad2deg(double radians);

}  // namespace orveld
