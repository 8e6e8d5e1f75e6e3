/*
 * Converts angles between degrees, radians and 32-bit units, and finds distances, bearings and end
 * points along rhumb lines and geodesics. Positions go from units to degrees with the latitude
 * held at the poles, through GeographicLib or a closed formula, and computed points return to
 * units by way of pointFromDegrees. The two cheaper functions test their own limits first and hand
 * over to the GeographicLib ones outside them. The direct functions write the output point only on
 * success, so the caller's point survives a failure. Nothing is remembered between calls.
 */
#include "platform/geodesy/Geodesy.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <GeographicLib/Rhumb.hpp>

#include <cmath>
#include <numbers>

namespace orveld {
namespace {

constexpr double kUnitsPer90Degrees = 1073741824.0;   // 2^30
constexpr double kUnitsPerTurn = 4294967296.0;         // 2^32

// Latitude in degrees of an integer latitude, taken as the pole beyond +-90 degrees.
double latitudeDegrees(std::int32_t y)
{
    // A 32-bit y can stand for up to +-180 degrees, so the value has to be limited before it is
    // used as a latitude.
    const double lat = nrm2deg(y);
    return lat > 90.0 ? 90.0 : (lat < -90.0 ? -90.0 : lat);
}

GeoPoint pointFromDegrees(double lonDeg, double latDeg)
{
    // The limit comes before the conversion because deg2nrm wraps at 180 degrees, not at 90: a
    // computed 90.0000001 would otherwise be stored one unit beyond the pole.
    if (latDeg > 90.0) latDeg = 90.0;
    if (latDeg < -90.0) latDeg = -90.0;
    return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)};
}

// WGS84.
constexpr double kA = 6378137.0;
constexpr double kF = 1.0 / 298.257223563;
constexpr double kE2 = kF * (2.0 - kF);
const double kE = std::sqrt(kE2);
constexpr double kN = kF / (2.0 - kF);   // third flattening
constexpr double kFastLatitudeLimitRad = 89.0 * std::numbers::pi / 180.0;
// The short direct formula keeps within 5 cm of the geodesic up to here (1.5 m at 88.5 degrees and
// 5 NM); nearer the pole the exact computation runs.
constexpr double kShortDirectLatitudeLimitRad = 80.0 * std::numbers::pi / 180.0;

// Northing on the Mercator projection for a unit equatorial radius. A rhumb line is straight in
// this value and longitude, which is what lets the bearing come from a single atan2. It grows
// without bound towards the poles.
double isometricLatitude(double phi)
{
    return std::asinh(std::tan(phi)) - kE * std::atanh(kE * std::sin(phi));
}

// Meridian arc from the equator (metres), series in n to n^4 (well under a millimetre).
double meridianArc(double phi)
{
    constexpr double n = kN, n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    constexpr double scale = kA / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0);
    constexpr double c2 = -(3.0 * n / 2.0 - 9.0 * n3 / 16.0);
    constexpr double c4 = 15.0 * n2 / 16.0 - 15.0 * n4 / 32.0;
    constexpr double c6 = -35.0 * n3 / 48.0;
    constexpr double c8 = 315.0 * n4 / 512.0;
    const double s2 = std::sin(2 * phi), c2phi = std::cos(2 * phi);
    // The higher sines follow from sin and cos of 2 phi by the double-angle and addition formulas,
    // so the whole series costs two library calls.
    const double s4 = 2 * s2 * c2phi, c4phi = 1 - 2 * s2 * s2;
    const double s6 = s4 * c2phi + c4phi * s2;
    const double s8 = 2 * s4 * c4phi;
    return scale * (phi + c2 * s2 + c4 * s4 + c6 * s6 + c8 * s8);
}

}  // namespace

std::int32_t deg2nrm(double degrees)
{
    if (!std::isfinite(degrees)) return 0;
    // Divide first: d / 90 * 2^30 reproduces n exactly when d came from nrm2deg(n).
    const double exact = degrees / 90.0 * kUnitsPer90Degrees;
    double units = 0;
    constexpr double kRounder = 6755399441055744.0;   // 1.5 x 2^52
    // Below 2^51 the sum with kRounder lies between 2^52 and 2^53, where doubles are exactly 1
    // apart, so the addition itself rounds and the subtraction brings the whole number back.
    // Compiler options that reorder floating-point arithmetic would cancel the two steps and lose
    // the rounding.
    if (std::fabs(exact) < 2251799813685248.0) {       // 2^51
        // Rounded to a whole number as nearbyint rounds (the current mode), without a library call: the
        // drawing passes convert hundreds of thousands of positions.
        units = (exact + kRounder) - kRounder;
        // Whole numbers of this size are exact in 64 bits; % truncates as fmod does.
        units = static_cast<double>(static_cast<std::int64_t>(units) % static_cast<std::int64_t>(kUnitsPerTurn));
    } else {
        units = std::fmod(std::nearbyint(exact), kUnitsPerTurn);   // exact on integers
    }
    // The remainder lies strictly within one turn either way, so one correction is enough to fit
    // 32 bits. For 270 degrees, 3221225472 - 4294967296 = -1073741824, which is -90 degrees; 180
    // degrees becomes -2^31, while -180 stays as it is.
    if (units >= kUnitsPerTurn / 2) units -= kUnitsPerTurn;
    if (units < -kUnitsPerTurn / 2) units += kUnitsPerTurn;
    return static_cast<std::int32_t>(units);
}

double nrm2deg(std::int32_t units)
{
    // Exact: the product stays below 2^38 in size and the divisor is a power of two. The round
    // trip through deg2nrm depends on this.
    return static_cast<double>(units) * 90.0 / kUnitsPer90Degrees;
}

double nrm2rad(std::int32_t units)
{
    return deg2rad(nrm2deg(units));
}

std::int32_t rad2nrm(double radians)
{
    return deg2nrm(rad2deg(radians));
}

double deg2rad(double degrees)
{
    return degrees * (std::numbers::pi / 180.0);
}

double rad2deg(double radians)
{
    return radians * (180.0 / std::numbers::pi);
}

int RL_InvPosComputation(GeoPoint from, GeoPoint to, double* distanceNm, double* bearingRad)
{
    double metres = 0, azimuthDeg = 0;
    // GeographicLib takes latitude before longitude, the reverse of GeoPoint's x and y, and works
    // in degrees and metres.
    GeographicLib::Rhumb::WGS84().Inverse(latitudeDegrees(from.y), nrm2deg(from.x), latitudeDegrees(to.y),
                                          nrm2deg(to.x), metres, azimuthDeg);
    if (distanceNm) *distanceNm = metres / kMetresPerNauticalMile;
    if (bearingRad) *bearingRad = deg2rad(azimuthDeg);
    return 0;
}

int RL_DirPosComputation(GeoPoint from, GeoPoint* out, double bearingRad, double distanceNm)
{
    if (!std::isfinite(bearingRad) || !std::isfinite(distanceNm)) return 1;
    double lat = 0, lon = 0;
    GeographicLib::Rhumb::WGS84().Direct(latitudeDegrees(from.y), nrm2deg(from.x), rad2deg(bearingRad),
                                         distanceNm * kMetresPerNauticalMile, lat, lon);
    // A rhumb line that reaches a pole has no defined longitude there (GeographicLib gives NaN).
    if (!std::isfinite(lat) || !std::isfinite(lon)) return 1;
    if (out) *out = pointFromDegrees(lon, lat);
    return 0;
}

int InvPosComputation(GeoPoint from, GeoPoint to, double* distanceNm, double* bearingRad, int /*reserved*/)
{
    double metres = 0, azi1 = 0, azi2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(latitudeDegrees(from.y), nrm2deg(from.x), latitudeDegrees(to.y),
                                             nrm2deg(to.x), metres, azi1, azi2);
    // The azimuth on arrival, azi2, is dropped; only the one at the start becomes the bearing.
    if (distanceNm) *distanceNm = metres / kMetresPerNauticalMile;
    if (bearingRad) *bearingRad = deg2rad(azi1);
    return 0;
}

int InvPosComputation_f(GeoPoint from, GeoPoint to, float* distanceNm, float* bearingRad, int reserved)
{
    // Computed in double and narrowed at the end, so the single-precision results carry just one
    // rounding.
    double distance = 0, bearing = 0;
    const int result = InvPosComputation(from, to, &distance, &bearing, reserved);
    if (distanceNm) *distanceNm = static_cast<float>(distance);
    if (bearingRad) *bearingRad = static_cast<float>(bearing);
    return result;
}

int DirPosComputation(GeoPoint from, GeoPoint* out, double bearingRad, double distanceNm, int /*reserved*/)
{
    if (!std::isfinite(bearingRad) || !std::isfinite(distanceNm)) return 1;
    double lat = 0, lon = 0;
    GeographicLib::Geodesic::WGS84().Direct(latitudeDegrees(from.y), nrm2deg(from.x), rad2deg(bearingRad),
                                            distanceNm * kMetresPerNauticalMile, lat, lon);
    if (!std::isfinite(lat) || !std::isfinite(lon)) return 1;
    if (out) *out = pointFromDegrees(lon, lat);
    return 0;
}

int DirPosComputation_f(GeoPoint from, GeoPoint* out, float bearingRad, float distanceNm, int reserved)
{
    return DirPosComputation(from, out, bearingRad, distanceNm, reserved);
}

int RL_InvPosComputationFast(GeoPoint from, GeoPoint to, double* distanceNm, double* bearingRad)
{
    const double phi1 = deg2rad(latitudeDegrees(from.y)), phi2 = deg2rad(latitudeDegrees(to.y));
    if (std::fabs(phi1) > kFastLatitudeLimitRad || std::fabs(phi2) > kFastLatitudeLimitRad)
        return RL_InvPosComputation(from, to, distanceNm, bearingRad);
    // The longitude difference straight from the integer units: wraps into -180..180 by itself.
    const auto dUnits = static_cast<std::int32_t>(static_cast<std::uint32_t>(to.x) - static_cast<std::uint32_t>(from.x));
    // The unsigned subtraction takes the shorter way round: from 179 to -179 degrees gives +2, not
    // -358. Points exactly half a turn apart give -180, so the line then runs west.
    const double dLambda = nrm2rad(dUnits);
    const double dPsi = isometricLatitude(phi2) - isometricLatitude(phi1);
    const double dM = meridianArc(phi2) - meridianArc(phi1);
    double q = 0;   // metres of the parallel per radian of longitude, along the line
    // Along a parallel dM / dPsi tends to 0 / 0, so the radius of the parallel at the middle
    // latitude, which is its limit, takes over. The threshold is about 0.6 m of northing at the
    // equator.
    if (std::fabs(dPsi) < 1e-7) {
        const double phiM = (phi1 + phi2) / 2, s = std::sin(phiM);
        q = kA * std::cos(phiM) / std::sqrt(1 - kE2 * s * s);
    } else {
        q = dM / dPsi;
    }
    if (distanceNm) *distanceNm = std::hypot(dM, q * dLambda) / kMetresPerNauticalMile;
    // East comes first in atan2, which makes the angle clockwise from north. Two equal points give
    // distance 0 and bearing 0.
    if (bearingRad) *bearingRad = std::atan2(dLambda, dPsi);
    return 0;
}

int DirPosComputationShort(GeoPoint from, GeoPoint* out, double bearingRad, double distanceNm)
{
    if (!std::isfinite(bearingRad) || !std::isfinite(distanceNm)) return 1;
    const double phi1 = deg2rad(latitudeDegrees(from.y));
    // The latitude limit also keeps cosM below well away from zero, since 5 NM moves the middle
    // latitude by only a few hundredths of a degree.
    if (std::fabs(distanceNm) > kShortDirectNm || std::fabs(phi1) > kShortDirectLatitudeLimitRad)
        return DirPosComputation(from, out, bearingRad, distanceNm);
    const double s = distanceNm * kMetresPerNauticalMile;
    double dPhi = 0, dLambda = 0, alphaM = bearingRad;
    // Middle latitude and mean azimuth depend on the result being sought, so the first pass uses
    // the starting values and the next two refine them.
    for (int k = 0; k < 3; ++k) {
        const double phiM = phi1 + dPhi / 2, sinM = std::sin(phiM), cosM = std::cos(phiM);
        const double w = 1 - kE2 * sinM * sinM, rootW = std::sqrt(w);
        const double nu = kA / rootW, rho = kA * (1 - kE2) / (w * rootW);
        dPhi = s * std::cos(alphaM) / rho;
        dLambda = s * std::sin(alphaM) / (nu * cosM);
        // The geodesic turns by the meridians' convergence: its mean azimuth.
        alphaM = bearingRad + dLambda * sinM / 2;
    }
    // The longitude sum may pass 180 degrees; deg2nrm wraps it.
    if (out) *out = pointFromDegrees(nrm2deg(from.x) + rad2deg(dLambda), rad2deg(phi1 + dPhi));
    return 0;
}

int getOrtodromia_GeoPoint_GeoPoint(GeoPoint from, GeoPoint to, double spacingNm, TGeoPolygone* out)
{
    if (out == nullptr) return 0;
    out->clear();
    if (!std::isfinite(spacingNm) || !(spacingNm > 0)) return 0;
    const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
    const double lat1 = latitudeDegrees(from.y), lon1 = nrm2deg(from.x);
    double metres = 0, azi1 = 0, azi2 = 0;
    g.Inverse(lat1, lon1, latitudeDegrees(to.y), nrm2deg(to.x), metres, azi1, azi2);
    if (!std::isfinite(metres) || !std::isfinite(azi1)) return 0;
    out->push_back(from);
    if (metres <= 0) return 1;
    double step = spacingNm * kMetresPerNauticalMile;
    // Widening the step leaves about 99997 inner points, 99999 with both ends, so one extra point
    // let in by rounding in k * step still keeps within the limit.
    if (metres / step > kMaxOrtodromiaPoints - 2) step = metres / (kMaxOrtodromiaPoints - 2);
    const GeographicLib::GeodesicLine line = g.Line(lat1, lon1, azi1);
    for (int k = 1;; ++k) {
        // Multiplying instead of adding up step keeps rounding errors from growing along the line.
        // For 5 NM at a spacing of 2 NM the points lie at 0, 2, 4 and 5 NM.
        const double s = k * step;
        if (s >= metres) break;
        double lat = 0, lon = 0;
        line.Position(s, lat, lon);
        if (!std::isfinite(lat) || !std::isfinite(lon)) break;
        out->push_back(pointFromDegrees(lon, lat));
    }
    // The given end point is stored as it came, not recomputed, so the list ends on it exactly.
    out->push_back(to);
    return static_cast<int>(out->size());
}

void TGeoPolygone__clear(TGeoPolygone* polygon)
{
    if (polygon != nullptr) polygon->clear();
}

bool cross__GeoRect_GeoRect(const GeoRect& a, const GeoRect& b)
{
    // intersects() does not test for this: latitudes 10 to 5 against 0 to 20 would count as an
    // overlap.
    if (a.lat1 > a.lat2 || b.lat1 > b.lat2) return false;
    return a.intersects(b);
}

}  // namespace orveld
