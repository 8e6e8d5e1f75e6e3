/*
 * Checks the angle units and the distance, bearing and rectangle functions that work on them.
 * Angles become 32-bit integers in which 90 degrees is 2^30, so a full circle is 2^32 and
 * longitudes wrap. Results are held against closed forms on WGS 84, against round trips from a
 * direct computation to its inverse, and, for the fast variants, against the exact functions.
 * Distances are in nautical miles and bearings in radians, clockwise from north.
 */
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace orveld {
namespace {

constexpr double kPi = std::numbers::pi;
// The two ends of the unit range: exactly -180 degrees, and one unit short of 180.
constexpr std::int32_t kMinUnits = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxUnits = std::numeric_limits<std::int32_t>::max();

// WGS84 constants, for independent closed-form checks.
constexpr double kA = 6378137.0;
constexpr double kF = 1 / 298.257223563;
const double kE2 = kF * (2 - kF);
constexpr double kQuarterMeridianMetres = 10001965.729;   // equator to pole

// Longitude comes first, then latitude, in the order of GeoPoint's x and y.
GeoPoint deg(double lonDeg, double latDeg)
{
    return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)};
}

TEST(GeodesyUnits, FixedValues)
{
    struct Case {
        double degrees;
        std::int32_t units;
    };
    // 180 degrees would be 2^31 units, one more than the type holds, so it becomes -2^31. Likewise
    // 270 degrees is 3 * 2^30, and taking off 2^32 leaves -2^30.
    const Case cases[] = {
        {0.0, 0},
        {90.0, 1 << 30},
        {-90.0, -(1 << 30)},
        {45.0, 1 << 29},
        {180.0, kMinUnits},     // +180 is the same meridian as -180
        {-180.0, kMinUnits},
        {270.0, -(1 << 30)},    // wraps to -90
        {-270.0, 1 << 30},
        {360.0, 0},
        {720.0 + 45.0, 1 << 29},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(deg2nrm(c.degrees), c.units) << c.degrees;
    }
    EXPECT_DOUBLE_EQ(nrm2deg(1 << 30), 90.0);
    EXPECT_DOUBLE_EQ(nrm2deg(kMinUnits), -180.0);
    // One unit is about 8.4e-8 degrees, hence the 1e-7.
    EXPECT_NEAR(nrm2deg(kMaxUnits), 180.0, 1e-7);
}

TEST(GeodesyUnits, NonFiniteAndHugeValuesNeverOverflow)
{
    // Casting a NaN or an infinity to an integer is undefined in C++, so the conversion has to
    // catch them first; the agreed result is 0.
    EXPECT_EQ(deg2nrm(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(deg2nrm(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(rad2nrm(-std::numeric_limits<double>::infinity()), 0);
    // A huge angle still lands inside the 32-bit range.
    const std::int32_t u = deg2nrm(1e12);
    // 1e12 degrees leaves 280 after whole turns, so -80 is expected. In units it is about 1.2e19,
    // more than a signed 64-bit integer holds, and doubles of that size lie 2048 units apart, so
    // the tolerance is wide.
    EXPECT_NEAR(nrm2deg(u), std::fmod(1e12, 360.0) - 360.0 * (std::fmod(1e12, 360.0) >= 180.0), 1e-3);
    // A longitude just below -pi (as un-rotated crossings can give) wraps to the eastern side.
    EXPECT_NEAR(nrm2rad(rad2nrm(-kPi - 0.1)), kPi - 0.1, 1e-8);
}

// The conversion rounds and wraps as nearbyint and fmod do, for angles of every size, halves of a unit (which
// go to the even one) and negative values.
TEST(GeodesyUnits, RoundingAndWrappingAsTheLibraryDoes)
{
    const auto reference = [](double degrees) {
        // Rounding comes before wrapping: 179.99999999 degrees rounds up to 2^31, which the next
        // line takes to -2^31. Wrapped first, it would still round up to 2^31 and overflow the
        // cast. fmod keeps the sign, so the range is folded from both sides.
        double units = std::fmod(std::nearbyint(degrees / 90.0 * 1073741824.0), 4294967296.0);
        if (units >= 2147483648.0) units -= 4294967296.0;
        if (units < -2147483648.0) units += 4294967296.0;
        return static_cast<std::int32_t>(units);
    };
    // The first four are halves of a unit: 0.5 goes to 0, 1.5 to 2 and -2.5 to -2. 4e8 degrees is
    // about 4.8e15 units, past 2^52, where a double has no fraction left to round.
    std::vector<double> angles = {0.5 * 90.0 / 1073741824.0, 1.5 * 90.0 / 1073741824.0, -0.5 * 90.0 / 1073741824.0,
                                  -2.5 * 90.0 / 1073741824.0, 179.99999999, -179.99999999, 1e10, -1e10, 1.9e8, -1.9e8, 2e8, 4e8};
    std::mt19937 random(77);
    std::uniform_real_distribution<double> any(-720.0, 720.0);
    std::uniform_int_distribution<std::int64_t> halves(-4000000000LL, 4000000000LL);
    for (int i = 0; i < 20000; ++i) {
        angles.push_back(any(random));
        // A whole number plus a half, times 90 and divided by 2^30, is exact in a double at this
        // size, so these angles are true ties and not values near one.
        angles.push_back((static_cast<double>(halves(random)) + 0.5) * 90.0 / 1073741824.0);
    }
    for (const double a : angles) EXPECT_EQ(deg2nrm(a), reference(a)) << a;
}

TEST(GeodesyUnits, ConversionsAreMutuallyInverse)
{
    // The ends matter most: kMaxUnits off by one unit upward would jump from just under 180 to
    // -180.
    const std::int32_t units[] = {0, 1, -1, 12345678, -987654321, 1 << 30, -(1 << 30), kMaxUnits, kMinUnits,
                                  kMaxUnits - 1, kMinUnits + 1};
    for (std::int32_t n : units) {
        EXPECT_EQ(deg2nrm(nrm2deg(n)), n) << n;
        EXPECT_EQ(rad2nrm(nrm2rad(n)), n) << n;
    }
    const double degrees[] = {0.0, 10.5, -10.5, 59.9, -33.856, 179.999999, -179.999999, 89.9999, -0.0000001};
    // Rounding to the nearest unit loses at most half of one, about 4.2e-8 degrees or 5 mm at the
    // equator.
    const double halfUnitDeg = 0.5 * 90.0 / 1073741824.0;
    for (double d : degrees) {
        EXPECT_NEAR(nrm2deg(deg2nrm(d)), d, halfUnitDeg) << d;
        EXPECT_NEAR(rad2deg(deg2rad(d)), d, 1e-12) << d;
    }
    EXPECT_DOUBLE_EQ(deg2rad(180.0), kPi);
    EXPECT_DOUBLE_EQ(rad2deg(kPi / 2), 90.0);
}

TEST(GeodesyRhumb, InverseAgainstClosedForms)
{
    // Along the equator and a parallel the rhumb line is the parallel; along a meridian it is the meridian.
    const double equatorDegreeNm = kA * kPi / 180.0 / kMetresPerNauticalMile;
    const double lat60 = 60.0 * kPi / 180.0;
    // The radius of a parallel on the ellipsoid is a cos(lat) / sqrt(1 - e2 sin^2(lat)); at 60
    // degrees, one degree of longitude comes to about 30.13 nautical miles.
    const double parallel60DegreeNm =
        kA * std::cos(lat60) / std::sqrt(1 - kE2 * std::sin(lat60) * std::sin(lat60)) * kPi / 180.0 / 1852.0;
    struct Case {
        const char* name;
        GeoPoint from, to;
        double distanceNm;
        double bearingDeg;
    };
    const Case cases[] = {
        {"east along equator", deg(10, 0), deg(11, 0), equatorDegreeNm, 90},
        {"west along equator", deg(11, 0), deg(10, 0), equatorDegreeNm, -90},
        {"east over 180", deg(179.5, 0), deg(-179.5, 0), equatorDegreeNm, 90},
        {"west over 180", deg(-179.5, 0), deg(179.5, 0), equatorDegreeNm, -90},
        {"east along 60S", deg(-20, -60), deg(-19, -60), parallel60DegreeNm, 90},
        {"north to pole", deg(5, 0), deg(5, 90), kQuarterMeridianMetres / 1852.0, 0},
        {"south to pole", deg(-120, 0), deg(-120, -90), kQuarterMeridianMetres / 1852.0, 180},
    };
    for (const Case& c : cases) {
        // -1 is no possible distance, so an output left unwritten fails the check.
        double d = -1, b = -1;
        EXPECT_EQ(RL_InvPosComputation(c.from, c.to, &d, &b), 0);
        EXPECT_NEAR(d, c.distanceNm, 1e-4) << c.name;
        // remainder brings the difference into -180 to 180, so a bearing given as 270 matches an
        // expected -90.
        EXPECT_NEAR(std::remainder(rad2deg(b) - c.bearingDeg, 360.0), 0.0, 1e-6) << c.name;
    }
}

TEST(GeodesyRhumb, ZeroDistanceAndNullOuts)
{
    double d = -1, b = -1;
    EXPECT_EQ(RL_InvPosComputation(deg(10, 59), deg(10, 59), &d, &b), 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(RL_InvPosComputation(deg(10, 59), deg(11, 60), nullptr, nullptr), 0);
    // A zero distance must still write the start point, hence a different value beforehand.
    GeoPoint out{1, 1};
    EXPECT_EQ(RL_DirPosComputation(deg(10, 59), &out, 1.0, 0.0), 0);
    EXPECT_EQ(out, deg(10, 59));
    EXPECT_EQ(RL_DirPosComputation(deg(10, 59), nullptr, 1.0, 10.0), 0);
}

TEST(GeodesyRhumb, DirectReturnsToInverseInBothHemispheres)
{
    struct Case {
        GeoPoint from;
        double bearingDeg, distanceNm;
    };
    const Case cases[] = {
        {deg(10.5, 59.9), 45, 100},   {deg(-73.8, 40.6), 51, 2969.8}, {deg(151.2, -33.9), 135, 500},
        {deg(179.9, -10), 80, 120},   // crosses the 180th meridian eastward
        {deg(-179.9, 10), 280, 120},  // and westward
        {deg(0.1, 51.5), 260, 20},    // over Greenwich
    };
    for (const Case& c : cases) {
        GeoPoint to{};
        ASSERT_EQ(RL_DirPosComputation(c.from, &to, deg2rad(c.bearingDeg), c.distanceNm), 0);
        double d = 0, b = 0;
        // Feeding the end point back has to return the bearing and distance put in, with some
        // slack because the end point is rounded to whole units.
        RL_InvPosComputation(c.from, to, &d, &b);
        EXPECT_NEAR(d, c.distanceNm, 1e-3) << c.bearingDeg;
        EXPECT_NEAR(std::remainder(rad2deg(b) - c.bearingDeg, 360.0), 0.0, 1e-4) << c.bearingDeg;
    }
}

TEST(GeodesyRhumb, DirectOverAPoleFails)
{
    GeoPoint out{7, 7};
    // The pole is only some 600 nautical miles from 80 degrees north, so a line of 1000 due north
    // has no end. The call reports failure and leaves the output as it was.
    EXPECT_NE(RL_DirPosComputation(deg(0, 80), &out, 0.0, 1000.0), 0);
    EXPECT_EQ(out, (GeoPoint{7, 7}));
    EXPECT_NE(RL_DirPosComputation(deg(0, 80), &out, std::numeric_limits<double>::quiet_NaN(), 1.0), 0);
}

TEST(GeodesyGreatCircle, InverseAndDirect)
{
    // One degree along the equator; the quarter meridian; and a round trip across 180 in the south.
    double d = 0, b = 0;
    InvPosComputation(deg(-0.5, 0), deg(0.5, 0), &d, &b, 0);
    EXPECT_NEAR(d, kA * kPi / 180.0 / 1852.0, 1e-5);   // integer units: ~1 cm
    EXPECT_NEAR(rad2deg(b), 90.0, 1e-9);
    InvPosComputation(deg(30, 0), deg(30, 90), &d, nullptr, 0);
    EXPECT_NEAR(d, kQuarterMeridianMetres / 1852.0, 1e-4);

    // At 40 degrees south a degree of longitude is about 46 nautical miles, so 300 on bearing 100
    // goes some 6.4 degrees east, to about -175.6.
    const GeoPoint from = deg(178, -40);
    GeoPoint to{};
    ASSERT_EQ(DirPosComputation(from, &to, deg2rad(100), 300.0, 0), 0);
    EXPECT_LT(nrm2deg(to.x), 0.0);   // now west of 180
    InvPosComputation(from, to, &d, &b, 0);
    EXPECT_NEAR(d, 300.0, 1e-4);
    EXPECT_NEAR(rad2deg(b), 100.0, 1e-5);

    GeoPoint tof{};
    ASSERT_EQ(DirPosComputation_f(from, &tof, static_cast<float>(deg2rad(100)), 300.0f, 0), 0);
    InvPosComputation(to, tof, &d, nullptr, 0);
    EXPECT_LT(d, 0.01);
    EXPECT_NE(DirPosComputation(from, &to, 0.0, std::numeric_limits<double>::infinity(), 0), 0);

    // Single precision: a circle drawn 1 NM north of its centre; a bearing west of north stays negative.
    float df = 0, bf = 0;
    // One minute of latitude at 59 degrees is about 1.0025 nautical miles, which the 0.01 allows
    // for.
    ASSERT_EQ(InvPosComputation_f(deg(10, 59), deg(10, 59 + 1.0 / 60.0), &df, &bf, 0), 0);
    EXPECT_NEAR(df, 1.0f, 0.01f);
    EXPECT_NEAR(bf, 0.0f, 1e-6f);
    // The sign itself is checked here, without remainder. The great circle to a point on the same
    // parallel leaves slightly north of west, at about -89.96, hence the 0.1.
    InvPosComputation_f(deg(10, 59), deg(9.9, 59), nullptr, &bf, 0);
    EXPECT_NEAR(rad2deg(bf), -90.0, 0.1);
    InvPosComputation_f(from, to, &df, nullptr, 0);
    EXPECT_NEAR(df, 300.0f, 1e-3f);
}

TEST(GeodesyRange, LatitudeBeyondThePoleIsTakenAsThePole)
{
    // An integer latitude above 2^30 lies beyond 90 degrees; it is read as the pole, never as NaN.
    const GeoPoint beyond{0, kMaxUnits};
    const GeoPoint pole = deg(0, 90);
    double d1 = 0, d2 = 0;
    RL_InvPosComputation(deg(0, 0), beyond, &d1, nullptr);
    RL_InvPosComputation(deg(0, 0), pole, &d2, nullptr);
    EXPECT_TRUE(std::isfinite(d1));
    EXPECT_DOUBLE_EQ(d1, d2);
    InvPosComputation(deg(0, 0), beyond, &d1, nullptr, 0);
    EXPECT_TRUE(std::isfinite(d1));
}

TEST(GeodesyRectangles, CrossTestsOverlapEdgesAndTheAntimeridian)
{
    const auto rect = [](double w, double s, double e, double n) { return GeoRect{deg2nrm(w), deg2nrm(s), deg2nrm(e), deg2nrm(n)}; };
    struct Case {
        const char* name;
        GeoRect a;
        GeoRect b;
        bool cross;
    };
    const Case cases[] = {
        {"overlapping", rect(10, 59, 11, 60), rect(10.5, 59.5, 12, 61), true},
        {"one inside the other", rect(0, 0, 20, 20), rect(5, 5, 6, 6), true},
        {"sharing an edge", rect(10, 59, 11, 60), rect(11, 59, 12, 60), true},
        {"east of each other", rect(10, 59, 11, 60), rect(11.01, 59, 12, 60), false},
        {"north of each other", rect(10, 59, 11, 60), rect(10, 60.01, 11, 61), false},
        {"both across the antimeridian", rect(179, -1, -179, 1), rect(178, 0, -178, 2), true},
        {"one across the antimeridian, the other east of it", rect(179, -1, -179, 1), rect(-179.5, 0, -170, 2), true},
        {"one across the antimeridian, the other far from it", rect(179, -1, -179, 1), rect(10, 0, 20, 2), false},
        {"inverted latitudes overlap nothing", rect(10, 60, 11, 59), rect(0, 0, 20, 80), false},
    };
    for (const Case& c : cases) {
        // Overlap must not depend on the order of the two, even when just one of them crosses the
        // antimeridian.
        EXPECT_EQ(cross__GeoRect_GeoRect(c.a, c.b), c.cross) << c.name;
        EXPECT_EQ(cross__GeoRect_GeoRect(c.b, c.a), c.cross) << c.name << " (swapped)";
    }
}

}  // namespace
}  // namespace orveld

namespace orveld {
namespace {

TEST(GeodesyGreatCircleList, PointsEverySpacingBothEndsIncluded)
{
    // A 650 NM leg with the route loader's spacing d / (trunc(d / 300) + 1) + 0.01: two inner points.
    const GeoPoint a{deg2nrm(-20.0), deg2nrm(45.0)};
    GeoPoint b{};
    ASSERT_EQ(DirPosComputation(a, &b, deg2rad(250.0), 650.0), 0);
    double d = 0;
    InvPosComputation(a, b, &d, nullptr);
    // 650 / 300 truncates to 2, so the leg is cut in 3 and s is about 216.677. Three such steps
    // reach 650.03, just past the end, so rounding cannot put an extra inner point on the end, and
    // the list has 4 points.
    const double s = d / (std::trunc(d / 300.0) + 1) + 0.01;
    TGeoPolygone list;
    ASSERT_EQ(getOrtodromia_GeoPoint_GeoPoint(a, b, s, &list), 4);
    EXPECT_EQ(list.front(), a);
    EXPECT_EQ(list.back(), b);
    for (std::size_t i = 1; i + 1 < list.size(); ++i) {
        double fromStart = 0, toEnd = 0;
        InvPosComputation(a, list[i], &fromStart, nullptr);
        InvPosComputation(list[i], b, &toEnd, nullptr);
        EXPECT_NEAR(fromStart, s * double(i), 1e-3) << i;
        // A point off the line would make the two parts add up to more than d.
        EXPECT_NEAR(fromStart + toEnd, d, 1e-3) << "on the great circle";
    }
    TGeoPolygone__clear(&list);
    EXPECT_TRUE(list.empty());
}

TEST(GeodesyGreatCircleList, DegenerateInput)
{
    const GeoPoint a{deg2nrm(10.0), deg2nrm(50.0)};
    // Filled beforehand, so that points left from an earlier call would show. Equal ends give one
    // point, not two.
    TGeoPolygone list{a, a};
    EXPECT_EQ(getOrtodromia_GeoPoint_GeoPoint(a, a, 10.0, &list), 1);
    EXPECT_EQ(getOrtodromia_GeoPoint_GeoPoint(a, GeoPoint{0, 0}, 0.0, &list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(getOrtodromia_GeoPoint_GeoPoint(a, GeoPoint{0, 0}, std::nan(""), &list), 0);
    EXPECT_EQ(getOrtodromia_GeoPoint_GeoPoint(a, GeoPoint{0, 0}, 10.0, nullptr), 0);
    // A spacing far too small for the distance is widened: the list stays bounded.
    EXPECT_LE(getOrtodromia_GeoPoint_GeoPoint(a, GeoPoint{deg2nrm(-150.0), deg2nrm(-40.0)}, 1e-9, &list),
              kMaxOrtodromiaPoints);
}

}  // namespace
}  // namespace orveld

namespace orveld {
namespace {

double metresBetween(GeoPoint a, GeoPoint b)
{
    double d = 0;
    InvPosComputation(a, b, &d, nullptr);
    return d * kMetresPerNauticalMile;
}

TEST(GeodesyFast, RhumbInverseAgreesWithTheExactOne)
{
    double worstMetres = 0, worstBearingDeg = 0;
    for (double lat : {-80.0, -45.0, -0.001, 0.0, 12.5, 45.0, 60.0, 75.0, 88.9}) {
        for (double lon : {-179.99, -10.0, 0.0, 179.9}) {
            const GeoPoint a{deg2nrm(lon), deg2nrm(lat)};
            for (double brg = 0; brg < 360; brg += 22.5) {
                for (double nm : {0.001, 0.3, 4.0, 60.0, 800.0}) {
                    GeoPoint b{};
                    // Near the poles some of these lines would run over the pole; then there is no
                    // end point to compare.
                    if (RL_DirPosComputation(a, &b, deg2rad(brg), nm) != 0) continue;
                    double d1 = 0, b1 = 0, d2 = 0, b2 = 0;
                    RL_InvPosComputation(a, b, &d1, &b1);
                    ASSERT_EQ(RL_InvPosComputationFast(a, b, &d2, &b2), 0);
                    worstMetres = std::max(worstMetres, std::fabs(d1 - d2) * kMetresPerNauticalMile);
                    double db = std::fabs(rad2deg(b1 - b2));
                    // Bearings of 0.0001 and 359.9999 differ by 0.0002, not by 359.9998.
                    if (db > 180) db = 360 - db;
                    // On the 0.001 mile line, 1.85 m long, the millimetre allowed below would
                    // already turn the bearing by 0.03 degrees, so the bearing is judged on longer
                    // lines.
                    if (nm >= 0.3) worstBearingDeg = std::max(worstBearingDeg, db);
                }
            }
        }
    }
    EXPECT_LT(worstMetres, 0.001);
    EXPECT_LT(worstBearingDeg, 1e-6);
    double d = -1, b = -1;
    RL_InvPosComputationFast(GeoPoint{5, 7}, GeoPoint{5, 7}, &d, &b);
    EXPECT_EQ(d, 0.0);
}

TEST(GeodesyFast, ShortDirectAgreesWithTheGreatCircle)
{
    double worstMetres = 0;
    for (double lat : {-79.9, -30.0, 0.0, 35.0, 59.0, 70.0, 79.9, 88.5}) {
        // Starting 0.001 degrees short of 180 takes the longer eastbound lines over the
        // antimeridian.
        const GeoPoint a{deg2nrm(179.999), deg2nrm(lat)};
        for (double brg = 0; brg < 360; brg += 15) {
            for (double nm : {0.0, 0.01, 0.5, 2.0, 5.0}) {
                GeoPoint exact{}, fast{};
                ASSERT_EQ(DirPosComputation(a, &exact, deg2rad(brg), nm), 0);
                ASSERT_EQ(DirPosComputationShort(a, &fast, deg2rad(brg), nm), 0);
                worstMetres = std::max(worstMetres, metresBetween(exact, fast));
            }
        }
    }
    EXPECT_LT(worstMetres, 0.05) << "within 5 cm up to 5 NM below 80 degrees";
    // Beyond 5 NM the exact computation.
    const GeoPoint a{deg2nrm(10.0), deg2nrm(60.0)};
    GeoPoint exact{}, fast{};
    DirPosComputation(a, &exact, 1.0, 40.0);
    DirPosComputationShort(a, &fast, 1.0, 40.0);
    // No tolerance: beyond the limit both calls must end on the same integer point.
    EXPECT_EQ(exact, fast);
    EXPECT_NE(DirPosComputationShort(a, &fast, std::nan(""), 1.0), 0);
}

}  // namespace
}  // namespace orveld
