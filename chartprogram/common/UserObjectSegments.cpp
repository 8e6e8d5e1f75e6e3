/*
 * Tests whether a leg crosses a segment, a rectangle's outline or a circle's rim. Each test first
 * puts its four points through the same conversion to radians, then works on plain x and y; the
 * circle test also measures distances along rhumb lines. A leg wholly inside a rectangle or circle
 * does not count as crossing.
 */
#include "chartprogram/common/UserObjectSegments.h"

#include "chartprogram/common/LegSections.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace orveld {
namespace {

constexpr double kLongitudeRotationRad = 1.0;

// The four points in radians; longitudes of mixed sign rotated by 1 rad (wrapped at pi) so that points on
// both sides of the 180th meridian become neighbours.
std::array<RadianPoint, 4> toRotatedRadians(GeoPoint p0, GeoPoint p1, GeoPoint p2, GeoPoint p3)
{
    auto toRadians = [](GeoPoint p) { return RadianPoint{nrm2rad(p.x), nrm2rad(p.y)}; };
    std::array<RadianPoint, 4> r = {toRadians(p0), toRadians(p1), toRadians(p2), toRadians(p3)};
    const auto east = std::count_if(r.begin(), r.end(), [](const RadianPoint& p) { return p.x > 0; });
    // Longitudes all on one side need no shift. Otherwise 3.10 and -3.10 become about -2.18 and
    // -2.10, so their gap shrinks from 6.20 to 0.08.
    if (east >= 1 && east <= 3) {
        for (RadianPoint& p : r) {
            p.x += kLongitudeRotationRad;
            if (p.x > std::numbers::pi) p.x -= 2 * std::numbers::pi;
        }
    }
    return r;
}

GeoPoint toUnits(RadianPoint p)
{
    return GeoPoint{rad2nrm(p.x), rad2nrm(p.y)};
}

double rhumbNm(GeoPoint from, GeoPoint to)
{
    double d = 0;
    RL_InvPosComputation(from, to, &d, nullptr);
    return d;
}

unsigned outcode(RadianPoint p, double minX, double maxX, double minY, double maxY)
{
    unsigned code = 0;
    if (p.x < minX) code |= 1;
    if (p.x > maxX) code |= 2;
    if (p.y < minY) code |= 4;
    if (p.y > maxY) code |= 8;
    return code;
}

}  // namespace

bool LegCrossesSegment(GeoPoint a, GeoPoint b, GeoPoint s1, GeoPoint s2)
{
    const auto r = toRotatedRadians(a, b, s1, s2);
    return GeoSegmentsCross(r[0], r[1], r[2], r[3]);
}

bool LegCrossesRectangle(GeoPoint a, GeoPoint b, GeoPoint k1, GeoPoint k2)
{
    const auto r = toRotatedRadians(a, b, k1, k2);
    const double minX = std::min(r[2].x, r[3].x), maxX = std::max(r[2].x, r[3].x);
    const double minY = std::min(r[2].y, r[3].y), maxY = std::max(r[2].y, r[3].y);
    // A shared bit puts both ends beyond the same side, as codes 1 and 5 do, so no edge can be
    // met.
    if (outcode(r[0], minX, maxX, minY, maxY) & outcode(r[1], minX, maxX, minY, maxY)) return false;
    const RadianPoint corners[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    for (int i = 0; i < 4; ++i) {
        if (GeoSegmentsCross(r[0], r[1], corners[i], corners[(i + 1) % 4])) return true;
    }
    return false;
}

bool LegCrossesCircle(GeoPoint a, GeoPoint b, GeoPoint c, GeoPoint e)
{
    const auto r = toRotatedRadians(a, b, c, e);
    const GeoPoint ra = toUnits(r[0]), rb = toUnits(r[1]), rc = toUnits(r[2]), re = toUnits(r[3]);
    const double radiusNm = rhumbNm(rc, re);

    const double lx = r[1].x - r[0].x, ly = r[1].y - r[0].y;
    const double lengthSquared = lx * lx + ly * ly;
    // A leg of no length would divide by zero below.
    if (lengthSquared == 0) return false;
    // Where the centre projects onto the leg: 0 at its start, 1 at its end. Outside that range the
    // nearer end serves as the closest point.
    const double u = ((r[2].x - r[0].x) * lx + (r[2].y - r[0].y) * ly) / lengthSquared;

    double dA = 0, dB = 0, dF = 0;
    if (u < 0) {
        dA = rhumbNm(rc, ra);
        if (dA > radiusNm) return false;
        dB = rhumbNm(rc, rb);
        dF = dA;
    } else if (u > 1) {
        dB = rhumbNm(rc, rb);
        if (dB > radiusNm) return false;
        dA = rhumbNm(rc, ra);
        dF = dB;
    } else {
        dA = rhumbNm(rc, ra);
        dB = rhumbNm(rc, rb);
        dF = rhumbNm(rc, toUnits(RadianPoint{r[0].x + u * lx, r[0].y + u * ly}));
    }
    // With radius 2, distances 1, 5 and 1 cross; 1, 1.5 and 0.5 do not. A distance equal to the
    // radius counts as outside, so merely touching the rim is no crossing.
    const bool someInside = dA < radiusNm || dB < radiusNm || dF < radiusNm;
    const bool someOutside = dA >= radiusNm || dB >= radiusNm || dF >= radiusNm;
    return someInside && someOutside;
}

}  // namespace orveld
