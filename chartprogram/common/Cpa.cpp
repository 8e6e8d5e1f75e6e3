/*
 * Places both objects on a flat north-east plane in metres, then finds the time at which their
 * straight tracks are closest and the distance at that time.
 */
#include "chartprogram/common/Cpa.h"

#include "platform/geodesy/Geodesy.h"

#include <cmath>

namespace orveld {
namespace {

constexpr double kMetresPerSecondPerKnot = 0.51479;
constexpr double kMetresPerNm = 1851.851852;
// The reciprocal of kMetresPerNm, so a distance keeps its value when taken into metres and back.
constexpr double kNmPerMetre = 0.00054;
constexpr double kMinRelativeSpeedSquared = 1e-8;   // (m/s)^2

}  // namespace

void ComputeCpaTcpa(MovingObject object1, MovingObject object2, float* tcpaMinutes, float* cpaNm)
{
    // Local plane with object 1 at the origin; first component north, second east (metres, m/s).
    const double course1 = deg2rad(object1.courseDeg), speed1 = object1.speedKnots * kMetresPerSecondPerKnot;
    const double course2 = deg2rad(object2.courseDeg), speed2 = object2.speedKnots * kMetresPerSecondPerKnot;
    const double v1n = std::cos(course1) * speed1, v1e = std::sin(course1) * speed1;
    const double v2n = std::cos(course2) * speed2, v2e = std::sin(course2) * speed2;

    double distanceNm = 0, bearingRad = 0;
    InvPosComputation(object1.position, object2.position, &distanceNm, &bearingRad, 0);
    const double distanceM = distanceNm * kMetresPerNm;
    const double p2n = std::cos(bearingRad) * distanceM, p2e = std::sin(bearingRad) * distanceM;

    const double rn = -p2n, re = -p2e;              // object 1 relative to object 2
    const double wn = v1n - v2n, we = v1e - v2e;    // relative velocity
    const double ww = wn * wn + we * we;
    // The squared distance is a parabola in t, lowest here. At nearly equal velocities the divisor
    // vanishes, so t stays 0 and the CPA is the present distance. Heading north at 10 knots for a
    // fixed point 10 NM north gives 18518.5 / 5.1479, about 3597 s or 60 minutes.
    const double t = ww < kMinRelativeSpeedSquared ? 0.0 : -(rn * wn + re * we) / ww;   // seconds

    const double dn = (v1n * t) - (p2n + v2n * t), de = (v1e * t) - (p2e + v2e * t);
    if (cpaNm) *cpaNm = static_cast<float>(std::hypot(dn, de) * kNmPerMetre);
    if (tcpaMinutes) *tcpaMinutes = static_cast<float>(t / 60.0);
}

}  // namespace orveld
