/*
 * Converts between geographic engine units, a Mercator plane centred on the picture, and the
 * rotated device. GeoProjection handles the first step and needs a successful SetInit, which
 * precomputes its factors; GeoViewport handles the second as a pure rotation about the centre.
 * Plane x grows eastward and y northward, with the projection centre at 0, 0.
 */
#include "platform/chartengine/GeoProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orveld::chartengine {

namespace {
constexpr double kEarthRadius = 6378137.0;   // WGS84 semi-major axis, metres
constexpr double kMaxLatitude = 85.0511287798;  // square Mercator world
constexpr double kDegToRad = std::numbers::pi / 180.0;

double lonDegrees(std::int32_t x) { return x / kNrmPerDegree; }
double latDegrees(std::int32_t y) { return y / kNrmPerDegree; }
double mercX(double lonDeg) { return kEarthRadius * lonDeg * kDegToRad; }
double mercY(double latDeg)
{
    // At a pole the tangent or its logarithm would run to infinity, so latitudes beyond the limit
    // are drawn at the limit.
    const double lat = std::clamp(latDeg, -kMaxLatitude, kMaxLatitude) * kDegToRad;
    return kEarthRadius * std::log(std::tan(std::numbers::pi / 4 + lat / 2));
}
std::int32_t toNrm(double deg)
{
    const double v = std::round(deg * kNrmPerDegree);
    // Clamped before the cast, because converting a double outside the int32 range is undefined.
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}
}  // namespace

com::HRESULT GeoProjection::SetInit(const TGeoProjectionInit& init)
{
    const double lat = latDegrees(init.centreLat);
    // The negated comparisons also refuse NaN. A refused init leaves the earlier projection
    // unchanged.
    if (init.scale == 0 || !(init.ppmX > 0) || !(init.ppmY > 0) || std::abs(lat) > kMaxLatitude) return com::E_INVALIDARG;
    m_init = init;
    // The scale holds at the centre latitude: one Mercator metre there is cos(lat) earth metres.
    const double c = std::cos(lat * kDegToRad);
    // Plane units per Mercator metre. With ppmX 4000, scale 50000 and latitude 60, where the
    // cosine is 0.5, this is 0.04.
    m_kx = init.ppmX * c / init.scale;
    m_ky = init.ppmY * c / init.scale;
    m_cx = mercX(lonDegrees(init.centreLon));
    m_cy = mercY(lat);
    m_valid = true;
    return com::S_OK;
}

PlanePoint GeoProjection::GeoToPlane(GeoPoint p) const
{
    // Longitudes are taken relative to the centre so that the picture wraps at the antimeridian.
    const std::int32_t dLon = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.x) - static_cast<std::uint32_t>(m_init.centreLon));
    // The unsigned subtraction above wraps by definition where a signed one could overflow: from a
    // centre at 179 degrees, a point at -179 lies 2 degrees east, not 358 west.
    return {mercX(lonDegrees(dLon)) * m_kx, (mercY(latDegrees(p.y)) - m_cy) * m_ky};
}

std::optional<GeoPoint> GeoProjection::PlaneToGeo(PlanePoint p) const
{
    if (!m_valid) return std::nullopt;
    const double lonDeg = (p.x / m_kx) / kEarthRadius / kDegToRad + lonDegrees(m_init.centreLon);
    // Brings the longitude back to -180 up to 180: 190 gives 370, then 10, then -170. fmod keeps
    // the sign of its argument, hence the correction for negative results.
    double wrapped = std::fmod(lonDeg + 180.0, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    const double my = p.y / m_ky + m_cy;
    // Inverse of mercY.
    const double latDeg = (2 * std::atan(std::exp(my / kEarthRadius)) - std::numbers::pi / 2) / kDegToRad;
    return GeoPoint{toNrm(wrapped - 180.0), toNrm(latDeg)};
}

PlaneRect GeoProjection::GeoRectToPlane(const GeoRect& r) const
{
    const PlanePoint a = GeoToPlane({r.lon1, r.lat1});
    const PlanePoint b = GeoToPlane({r.lon2, r.lat2});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::optional<GeoRect> GeoProjection::PlaneRectToGeo(const PlaneRect& r) const
{
    const auto a = PlaneToGeo({std::min(r.x1, r.x2), std::min(r.y1, r.y2)});
    const auto b = PlaneToGeo({std::max(r.x1, r.x2), std::max(r.y1, r.y2)});
    if (!a || !b) return std::nullopt;
    // Corners are ordered in the plane, not in longitude, so a picture reaching from 179 to 181
    // degrees yields lon1 179 and lon2 -179.
    return GeoRect{a->x, a->y, b->x, b->y};
}

PlaneRect GeoProjection::DeviceRect() const
{
    // Dividing by 2.0 keeps the half for odd sizes; 801 gives 400.5.
    const double w = m_init.refW / 2.0, h = m_init.refH / 2.0;
    return {-w, -h, w, h};
}

void GeoViewport::SetRotation(double degrees)
{
    m_degrees = degrees;
    // The sine and cosine are kept for the point conversions, so the angle must change only
    // through here; the radian setter also comes this way.
    m_cos = std::cos(degrees * kDegToRad);
    m_sin = std::sin(degrees * kDegToRad);
}

void GeoViewport::SetRotationRadians(double radians)
{
    SetRotation(radians / kDegToRad);
}

double GeoViewport::GetRotationRadians() const
{
    return m_degrees * kDegToRad;
}

PlanePoint GeoViewport::PlaneToDevice(PlanePoint p) const
{
    return {p.x * m_cos - p.y * m_sin, p.x * m_sin + p.y * m_cos};
}

PlanePoint GeoViewport::DeviceToPlane(PlanePoint p) const
{
    // Turns by the opposite angle, undoing PlaneToDevice. At 90 degrees that one takes (1, 0) to
    // (0, 1), and this takes it back.
    return {p.x * m_cos + p.y * m_sin, -p.x * m_sin + p.y * m_cos};
}

namespace {
template <class F>
PlaneRect turnRect(const PlaneRect& r, F f)
{
    // All four corners are turned because any of them can become an extreme. The result is the
    // upright box around the turned rectangle: a square from -1 to 1 grows to about 1.414 each way
    // at 45 degrees, so converting there and back does not restore the original.
    const PlanePoint c[4] = {f({r.x1, r.y1}), f({r.x2, r.y1}), f({r.x2, r.y2}), f({r.x1, r.y2})};
    PlaneRect out{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) {
        out.x1 = std::min(out.x1, p.x);
        out.y1 = std::min(out.y1, p.y);
        out.x2 = std::max(out.x2, p.x);
        out.y2 = std::max(out.y2, p.y);
    }
    return out;
}
}  // namespace

PlaneRect GeoViewport::DeviceRectToPlane(const PlaneRect& r) const
{
    return turnRect(r, [this](PlanePoint p) { return DeviceToPlane(p); });
}

PlaneRect GeoViewport::PlaneRectToDevice(const PlaneRect& r) const
{
    return turnRect(r, [this](PlanePoint p) { return PlaneToDevice(p); });
}

}  // namespace orveld::chartengine
