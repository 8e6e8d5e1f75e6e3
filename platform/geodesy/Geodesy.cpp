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
    const double lat = nrm2deg(y);
    return lat > 90.0 ? 90.0 : (lat < -90.0 ? -90.0 : lat);
}

GeoPoint pointFromDegrees(double lonDeg, double latDeg)
{
    if (latDeg > 90.0) latDeg = 90.0;
    if (latDeg < -90.0) latDeg = -90.0;
    return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)};
}

}  // namespace

std::int32_t deg2nrm(double degrees)
{
    if (!std::isfinite(degrees)) return 0;
    // Divide first: d / 90 * 2^30 reproduces n exactly when d came from nrm2deg(n).
    double units = std::nearbyint(degrees / 90.0 * kUnitsPer90Degrees);
    units = std::fmod(units, kUnitsPerTurn);                 // exact on integers
    if (units >= kUnitsPerTurn / 2) units -= kUnitsPerTurn;
    if (units < -kUnitsPerTurn / 2) units += kUnitsPerTurn;
    return static_cast<std::int32_t>(units);
}

double nrm2deg(std::int32_t units)
{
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
    if (distanceNm) *distanceNm = metres / kMetresPerNauticalMile;
    if (bearingRad) *bearingRad = deg2rad(azi1);
    return 0;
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
    if (metres / step > kMaxOrtodromiaPoints - 2) step = metres / (kMaxOrtodromiaPoints - 2);
    const GeographicLib::GeodesicLine line = g.Line(lat1, lon1, azi1);
    for (int k = 1;; ++k) {
        const double s = k * step;
        if (s >= metres) break;
        double lat = 0, lon = 0;
        line.Position(s, lat, lon);
        if (!std::isfinite(lat) || !std::isfinite(lon)) break;
        out->push_back(pointFromDegrees(lon, lat));
    }
    out->push_back(to);
    return static_cast<int>(out->size());
}

void TGeoPolygone__clear(TGeoPolygone* polygon)
{
    if (polygon != nullptr) polygon->clear();
}

}  // namespace orveld
