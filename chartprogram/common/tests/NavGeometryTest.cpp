/*
 * Checks the geometry used on charts: rhumb-line distance and bearing, angle differences, segment
 * crossings, turning direction, and lines and circles cutting circles. Most tests run a table
 * through one loop. Output arguments often start with values no row expects, so that a result
 * which was written can be told from one left alone. The integer functions are also driven to both
 * ends of the 32-bit range, where intermediate products outgrow 64 bits. Positions for the
 * rhumb-line tests come from the geodesy library.
 */
#include "chartprogram/common/NavGeometry.h"

#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orveld {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
// The distance from kMin to kMax is 2^32 - 1, which a signed 32-bit number cannot hold, and the
// product of two such distances does not fit in a signed 64-bit number either.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Builds a point from degrees, longitude first.
GeoPoint deg(double lonDeg, double latDeg)
{
    return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)};
}

TEST(RhumbLineDistanceBearing, EqualPointsGiveZeroWithoutTheLibrary)
{
    // Both start at 5, so the zeros must have been written by the call.
    double d = 5, b = 5;
    RhumbLineDistanceBearing(d, b, deg(10, 59), deg(10, 59));
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(b, 0.0);
}

TEST(RhumbLineDistanceBearing, BearingsInZeroTo360BothHemispheresAnd180)
{
    struct Case {
        const char* name;
        GeoPoint from, to;
        double bearingDeg;
    };
    // The two legs across 180 degrees are 0.2 degrees of longitude long. Subtracting the
    // longitudes without wrapping would give 359.8 degrees and the opposite bearing.
    const Case cases[] = {
        {"north", deg(10, 59), deg(10, 60), 0},
        {"west (library gives -90)", deg(10, 59), deg(9, 59), 270},
        {"south in the south", deg(-60, -40), deg(-60, -41), 180},
        {"east across 180", deg(179.9, -10), deg(-179.9, -10), 90},
        {"west across 180", deg(-179.9, 10), deg(179.9, 10), 270},
    };
    for (const Case& c : cases) {
        double d = 0, b = -1;
        RhumbLineDistanceBearing(d, b, c.from, c.to);
        EXPECT_NEAR(b, c.bearingDeg, 1e-6) << c.name;
        EXPECT_GE(b, 0.0) << c.name;
        // 360 itself is excluded, so north has to come out as 0.
        EXPECT_LT(b, 360.0) << c.name;
        EXPECT_GT(d, 0.0) << c.name;
        // The longest leg is one degree of latitude, about 60 NM.
        EXPECT_LT(d, 61.0) << c.name;   // short legs: never the long way round
    }
    // A library bearing of -0.5 rad (about 331.35 degrees).
    GeoPoint to{};
    // Places a point 30 NM away on a bearing of -0.5 rad, which is 360 - 28.65 = 331.35 degrees.
    // The check is fatal because the point means nothing if the library reports an error.
    ASSERT_EQ(RL_DirPosComputation(deg(5, 50), &to, -0.5, 30), 0);
    double d = 0, b = 0;
    RhumbLineDistanceBearing(d, b, deg(5, 50), to);
    EXPECT_NEAR(b, 331.35, 0.01);
    EXPECT_NEAR(d, 30.0, 1e-3);
}

// The result is a minus b, turned by full circles into the range from -180 up to but not including
// 180. So 10 - 350 = -340 becomes 20, and a half turn gives -180 whichever way round it is taken.
TEST(AngleDifference, AlwaysInMinus180To180)
{
    struct Case {
        double a, b, expected;
    };
    const Case cases[] = {
        {10, 350, 20}, {350, 10, -20}, {180, 0, -180}, {0, 180, -180}, {90, 90, 0}, {0, 0, 0},
        {720, 0, 0},   {-10, 10, -20}, {359.5, 0.5, -1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(AngleDifference(c.a, c.b), c.expected) << c.a << " - " << c.b;
    }
}

TEST(ClampValue, UpperBoundTestedFirst)
{
    EXPECT_EQ(ClampValue(5, 0, 10), 5);
    EXPECT_EQ(ClampValue(-5, 0, 10), 0);
    EXPECT_EQ(ClampValue(15, 0, 10), 10);
    EXPECT_EQ(ClampValue(15, 20, 10), 10);   // low > high: above high gives high
    // 5 is not above the high bound of 10, so the low bound decides and the result of 20 lies
    // above high. Callers get a value inside the bounds only if low is not greater than high.
    EXPECT_EQ(ClampValue(5, 20, 10), 20);
}

// The code tells where the two extended lines meet. 1 means on both segments; 2 and 3 mean beyond
// P2 or before P1 but on P3P4; 4 and 5 mean on P1P2 but beyond P4 or before P3. Codes 6 to 9 lie
// outside both: 6 and 7 beyond P2, 8 and 9 before P1, with the even code beyond P4 and the odd one
// before P3. Negative codes mean there is no single meeting point.
TEST(IntersectSegments, CodesAndPoints)
{
    struct Case {
        // The ends P1, P2, P3 and P4 in turn, each as x and y.
        std::int32_t s[8];
        int code;
        TPoint point;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 0, 0, 1, 0}, 1, {0, 0}},
        {{0, 0, 10, 0, 5, -5, 5, 5}, 1, {5, 0}},
        {{0, 0, 10, 0, 20, -5, 20, 5}, 2, {20, 0}},
        {{0, 0, 10, 0, -20, -5, -20, 5}, 3, {-20, 0}},
        {{0, 0, 10, 0, 5, -10, 5, -5}, 4, {5, 0}},     // beyond P4
        {{0, 0, 10, 0, 5, 5, 5, 10}, 5, {5, 0}},       // before P3 (P3P4 points away)
        {{0, 0, 10, 0, 20, -10, 20, -5}, 6, {20, 0}},
        {{0, 0, 10, 0, 20, 5, 20, 10}, 7, {20, 0}},
        {{0, 0, 10, 0, -20, -10, -20, -5}, 8, {-20, 0}},
        {{0, 0, 10, 0, -20, 5, -20, 10}, 9, {-20, 0}},
        {{0, 0, 10, 0, 0, 5, 10, 5}, -1, {99, 99}},   // parallel: point untouched
        {{0, 0, 10, 0, 20, 0, 30, 0}, -2, {99, 99}},  // collinear
        {{0, 0, 10, 10, 0, 10, 10, 0}, 1, {5, 5}},
        {{0, 0, -10, -27, 0, -2, -10, -2}, 1, {0, -2}},   // x of -0.74 truncates to 0
        {{0, 0, 10, 0, -27, -1, -27, 1}, 3, {-27, 0}},
    };
    for (const Case& c : cases) {
        // Stays at 99, 99 when the lines are parallel or collinear, which shows that the point is
        // not written then.
        TPoint p{99, 99};
        EXPECT_EQ(IntersectSegments(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], &p), c.code)
            << c.s[2] << "," << c.s[3] << " / " << c.s[4] << "," << c.s[5];
        EXPECT_EQ(p, c.point) << c.s[2] << "," << c.s[3] << " / " << c.s[4] << "," << c.s[5];
    }
    // The point may be null when only the code is wanted.
    EXPECT_EQ(IntersectSegments(0, 0, 10, 0, 5, -5, 5, 5, nullptr), 1);
}

TEST(IntersectSegments, NegativeFractionTruncatesTowardZero)
{
    // The second segment crosses y = 0 at x = -2.9 and at x = -2.7: both truncate to -2, not floor to -3.
    TPoint p{};
    EXPECT_EQ(IntersectSegments(-10, 0, 10, 0, -3, -10, -2, 90, &p), 1);
    EXPECT_EQ(p, (TPoint{-2, 0}));
    EXPECT_EQ(IntersectSegments(-10, 0, 10, 0, -3, -10, 0, 90, &p), 1);
    EXPECT_EQ(p, (TPoint{-2, 0}));
}

TEST(IntersectSegments, FullRangeChartCoordinatesDoNotOverflow)
{
    // Differences of 2^32 units: 32- and even 64-bit products would overflow.
    TPoint p{};
    EXPECT_EQ(IntersectSegments(kMin, kMin, kMax, kMax, kMin, kMax, kMax, kMin, &p), 1);
    // The diagonals meet at -0.5, -0.5, as the range has one more negative value than positive
    // ones, so the check allows one unit either way.
    EXPECT_LE(std::abs(p.x), 1);
    EXPECT_LE(std::abs(p.y), 1);
    EXPECT_EQ(IntersectSegments(kMin, 0, kMax, 0, kMin, 1, kMax, 1, &p), -1);
    EXPECT_EQ(IntersectSegments(kMin, kMin, kMax, kMax, kMin + 2, kMin + 2, kMax - 2, kMax - 2, &p), -2);
    // A crossing far outside the 32-bit range is held at its edge instead of an undefined conversion.
    EXPECT_EQ(IntersectSegments(0, 0, 1, 1, kMax, 0, kMax, 1, &p), 6);
    // The line x = y meets the vertical x = kMax at kMax, kMax. That is beyond both P2 and P4,
    // hence code 6.
    EXPECT_EQ(p, (TPoint{kMax, kMax}));
    // The second line is y = 2 * (x - kMin). Together with y = x this gives x = 2 * kMin, before
    // both P1 and P3, so the code is 9 while the point is held at kMin.
    EXPECT_EQ(IntersectSegments(0, 0, 1, 1, kMin, 0, kMin + 1, 2, &p), 9);   // lines meet at 2 * kMin
    EXPECT_EQ(p, (TPoint{kMin, kMin}));
}

// The result is the sign of the turn from the first point through the second to the third: 1 for a
// turn from the x axis toward the y axis, -1 for the other way, 0 for points in line.
TEST(PointOrientation, SignsIncludingFullRange)
{
    EXPECT_EQ(PointOrientation({0, 0}, {10, 0}, {5, 5}), 1);
    EXPECT_EQ(PointOrientation({0, 0}, {10, 0}, {5, -5}), -1);
    EXPECT_EQ(PointOrientation({0, 0}, {10, 0}, {20, 0}), 0);
    EXPECT_EQ(PointOrientation({kMin, kMin}, {kMax, kMin}, {kMax, kMax}), 1);
    // A triangle of full width and height 1 has a cross product of 2^32 - 1. Cut down to 32 bits,
    // that would read as -1 and flip the sign.
    EXPECT_EQ(PointOrientation({kMin, kMin}, {kMax, kMin}, {kMin, kMin + 1}), 1);
    EXPECT_EQ(PointOrientation({kMax, kMax}, {kMin, kMin}, {kMax - 1, kMax}), -1);
}

TEST(SegmentsCross, Cases)
{
    struct Case {
        TPoint p1, p2, q1, q2;
        bool cross;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {5, -5}, {5, 5}, true},
        {{0, 0}, {10, 0}, {5, 0}, {5, 5}, true},     // touching end
        {{0, 0}, {10, 0}, {20, 0}, {20, 5}, false},
        {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false},   // parallel
        {{0, 0}, {10, 0}, {5, 0}, {15, 0}, false},   // collinear overlap never crosses
        {{kMin, kMin}, {kMax, kMax}, {kMin, kMax}, {kMax, kMin}, true},
        {{kMin, 0}, {kMax, 0}, {0, 5}, {0, kMax}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentsCross(c.p1, c.p2, c.q1, c.q2), c.cross) << c.q1.x << "," << c.q1.y;
    }
    // The overload for GeoPoint must agree with the one for TPoint; these are the same diagonals
    // as in the table.
    EXPECT_TRUE(SegmentsCross(GeoPoint{kMin, kMin}, GeoPoint{kMax, kMax}, GeoPoint{kMin, kMax}, GeoPoint{kMax, kMin}));
}

// Exchanging the last two points reverses the turn, and three points in line do not count as
// counter-clockwise.
TEST(IsCounterClockwise, Cases)
{
    EXPECT_TRUE(IsCounterClockwise(0, 0, 10, 0, 10, 10));
    EXPECT_FALSE(IsCounterClockwise(0, 0, 10, 10, 10, 0));
    EXPECT_FALSE(IsCounterClockwise(0, 0, 5, 5, 10, 10));
}

// Points are listed in the direction from P1 to P2, and cuts outside the segment count only if
// before or beyond allows them. In the grazing row the centre is 9.8 from the line, within 0.5 of
// the radius of 10, so the foot point 50, 0 is given once instead of two cuts about 2 to either
// side. In the last row the cuts at -40.3 and -60.7 become -40 and -60.
TEST(IntersectLineCircle, Cases)
{
    struct Case {
        const char* name;
        double x1, y1, x2, y2, cx, cy, r, tol;
        bool before, beyond;
        bool result;
        TPointList points;
    };
    const Case cases[] = {
        {"through the middle", 0, 0, 100, 0, 50, 0, 10, 0.5, false, false, true, {{40, 0}, {60, 0}}},
        {"grazing within tolerance", 0, 0, 100, 0, 50, 9.8, 10, 0.5, false, false, true, {{50, 0}}},
        {"passing clear", 0, 0, 100, 0, 50, 20, 10, 0.5, false, false, false, {}},
        {"wholly beyond P2", 0, 0, 100, 0, 150, 0, 10, 0.5, false, false, false, {}},
        {"beyond P2 accepted", 0, 0, 100, 0, 150, 0, 10, 0.5, false, true, true, {{140, 0}, {160, 0}}},
        {"before P1 accepted", 0, 0, 100, 0, -50, 0, 10, 0.5, true, false, true, {{-60, 0}, {-40, 0}}},
        {"P1 inside the circle", 0, 0, 100, 0, 0, 0, 10, 0.5, false, false, true, {{10, 0}}},
        {"zero radius", 0, 0, 100, 0, 50, 0, 0, 0.5, false, false, false, {}},
        {"zero-length line", 5, 5, 5, 5, 5, 5, 10, 0.5, true, true, false, {}},
        {"negative coordinates truncate toward zero", 0, -0.5, -100, -0.5, -50.5, -0.5, 10.2, 0.01, false, false,
         true, {{-40, 0}, {-60, 0}}},
    };
    for (const Case& c : cases) {
        // The list starts with a stray point, so rows without a cut also prove that old contents
        // are cleared.
        TPointList pts{{1, 1}};
        EXPECT_EQ(IntersectLineCircle(c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.r, c.tol, &pts, c.before, c.beyond),
                  c.result)
            << c.name;
        EXPECT_EQ(pts, c.points) << c.name;
        // Without a list the answer has to be the same.
        EXPECT_EQ(IntersectLineCircle(c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.r, c.tol, nullptr, c.before, c.beyond),
                  c.result)
            << c.name;
    }
}

TEST(IntersectCircles, Cases)
{
    TPointList pts{{1, 1}};
    EXPECT_FALSE(IntersectCircles(0, 0, 10, 0, 0, 10, 1, pts));   // concentric equal circles
    EXPECT_TRUE(pts.empty());
    EXPECT_FALSE(IntersectCircles(0, 0, 10, 30, 0, 10, 1, pts));  // apart
    EXPECT_FALSE(IntersectCircles(0, 0, 30, 5, 0, 10, 1, pts));   // one inside the other

    // Half the centre distance is 6 and the radius is 10, so the cuts lie 8 above and below the
    // centre line.
    ASSERT_TRUE(IntersectCircles(0, 0, 10, 12, 0, 10, 1, pts));
    EXPECT_EQ(pts, (TPointList{{6, 8}, {6, -8}}));

    ASSERT_TRUE(IntersectCircles(0, 0, 10, 20, 0, 10, 1, pts));   // touching: one point
    EXPECT_EQ(pts, (TPointList{{10, 0}}));
    // The centres are 19.5 apart and the radii add up to 19.6. The chord is about 2, less than the
    // tolerance of 3, so its middle at x = -10.05 is given as one point and truncated to -10.
    ASSERT_TRUE(IntersectCircles(-20, 0, 10, -0.5, 0, 9.6, 3, pts));   // nearly touching, chord < tolerance
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].x, -10);
}

}  // namespace
}  // namespace orveld
