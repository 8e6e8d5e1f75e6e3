#include "chartprogram/common/Cpa.h"

#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orveld {
namespace {

GeoPoint deg(double lonDeg, double latDeg)
{
    return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)};
}

// Independent check: advance both objects along their great circles with the geodesy library's direct
// computation and find the smallest sampled distance by a coarse scan refined by golden-section search.
struct BruteForce {
    double tcpaMinutes;
    double cpaNm;
};

double separationNm(const MovingObject& a, const MovingObject& b, double minutes)
{
    auto advance = [&](const MovingObject& o) {
        GeoPoint p = o.position;
        // The computation's own units: 0.51479 m/s per knot, 1851.851852 m per NM.
        const double nm = o.speedKnots * 0.51479 * minutes * 60.0 / 1851.851852;
        if (nm != 0) DirPosComputation(o.position, &p, deg2rad(o.courseDeg), nm, 0);
        return p;
    };
    double d = 0;
    InvPosComputation(advance(a), advance(b), &d, nullptr, 0);
    return d;
}

BruteForce bruteForceCpa(const MovingObject& a, const MovingObject& b, double fromMin, double toMin)
{
    double bestT = fromMin, best = std::numeric_limits<double>::max();
    const int steps = 400;
    for (int i = 0; i <= steps; ++i) {
        const double t = fromMin + (toMin - fromMin) * i / steps;
        const double d = separationNm(a, b, t);
        if (d < best) {
            best = d;
            bestT = t;
        }
    }
    const double step = (toMin - fromMin) / steps;
    double lo = bestT - step, hi = bestT + step;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 60; ++i) {
        const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        if (separationNm(a, b, m1) < separationNm(a, b, m2)) hi = m2; else lo = m1;
    }
    const double t = (lo + hi) / 2;
    return {t, separationNm(a, b, t)};
}

TEST(ComputeCpaTcpa, MatchesBruteForceMinimumOfSampledDistances)
{
    struct Case {
        const char* name;
        MovingObject own, target;
        double scanFrom, scanTo;   // minutes
    };
    // Ranges of a few miles, as on a radar screen: there the flat local plane of the computation agrees
    // with the ellipsoid (meridian convergence and curvature) to a few metres.
    const Case cases[] = {
        {"crossing, northern", {deg(10.0, 59.0), 0, 12}, {deg(10.06, 59.02), 270, 15}, -60, 60},
        {"head-on with offset, southern", {deg(151.0, -34.0), 90, 10}, {deg(151.08, -33.99), 270, 20}, -60, 60},
        {"overtaking", {deg(-5.0, 48.0), 45, 8}, {deg(-5.02, 47.99), 45, 18}, -60, 60},
        {"across 180", {deg(179.98, 0.5), 90, 14}, {deg(-179.95, 0.47), 300, 9}, -60, 60},
        {"already passed", {deg(3.0, 55.0), 180, 10}, {deg(3.01, 54.95), 0, 10}, -60, 60},
        {"fixed point ahead", {deg(20.0, 60.0), 30, 12}, {deg(20.06, 60.04), 0, 0}, -60, 60},
    };
    for (const Case& c : cases) {
        float tcpa = 0, cpa = 0;
        ComputeCpaTcpa(c.own, c.target, &tcpa, &cpa);
        const BruteForce bf = bruteForceCpa(c.own, c.target, c.scanFrom, c.scanTo);
        // The flat local plane against the ellipsoid: a few metres at these ranges.
        EXPECT_NEAR(cpa, bf.cpaNm, 0.003) << c.name;
        EXPECT_NEAR(tcpa, bf.tcpaMinutes, 0.1) << c.name;
    }
}

TEST(ComputeCpaTcpa, DocumentedValues)
{
    // Own ship stopped; target 2 NM due north heading south at 10 kn: 2 * 1851.851852 / 5.1479 s.
    const GeoPoint own = deg(5, 60);
    GeoPoint north{};
    ASSERT_EQ(DirPosComputation(own, &north, 0.0, 2.0, 0), 0);
    float tcpa = 0, cpa = 1;
    ComputeCpaTcpa({own, 0, 0}, {north, 180, 10}, &tcpa, &cpa);
    EXPECT_NEAR(tcpa, 2 * 1851.851852 / 5.1479 / 60, 1e-3);
    EXPECT_NEAR(tcpa, 11.99, 0.01);
    EXPECT_NEAR(cpa, 0.0, 1e-4);

    // Same course and speed: TCPA 0 and CPA the present distance (to the product of the unit constants).
    ComputeCpaTcpa({own, 77, 12}, {north, 77, 12}, &tcpa, &cpa);
    EXPECT_EQ(tcpa, 0.0f);
    EXPECT_NEAR(cpa, 2.0 * 1851.851852 * 0.00054, 1e-6);

    // Equal positions: CPA 0 and TCPA 0 whatever the velocities.
    ComputeCpaTcpa({own, 10, 20}, {own, 200, 5}, &tcpa, &cpa);
    EXPECT_EQ(tcpa, 0.0f);
    EXPECT_EQ(cpa, 0.0f);

    // Drawing apart: negative TCPA, CPA at that past moment (abeam, 1 NM off).
    GeoPoint east{};
    ASSERT_EQ(DirPosComputation(own, &east, deg2rad(90), 1.0, 0), 0);
    GeoPoint ahead{};
    ASSERT_EQ(DirPosComputation(east, &ahead, 0.0, 1.0, 0), 0);
    ComputeCpaTcpa({own, 0, 0}, {ahead, 0, 6}, &tcpa, &cpa);
    EXPECT_LT(tcpa, 0.0f);
    EXPECT_NEAR(cpa, 1.0, 0.002);

    // Null outs are allowed.
    ComputeCpaTcpa({own, 0, 0}, {ahead, 0, 6}, nullptr, nullptr);
}

}  // namespace
}  // namespace orveld
