/*
 * Checks the geometry used to work on one leg of a route: crossing two segments, clipping a line
 * to a rectangle, walking a leg in fixed steps and finding the section of a leg nearest to a
 * position. Test points are laid out with rhumb-line computations from the geodesy library, and
 * results are measured back with the same library. The stepping and the section search carry state
 * between calls, in the caller's variables and in an optional cache, so those tests call them
 * repeatedly and the order of the calls matters.
 */
#include "chartprogram/common/LegSections.h"

#include "chartprogram/common/NavGeometry.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace orveld {
namespace {

// Longitude comes first, as x, and latitude second, as y; mixing them up would still compile.
GeoPoint deg(double lonDeg, double latDeg)
{
    return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)};
}

// GeoSegmentsCross takes its points in radians, unlike the other functions here, which take chart
// units.
RadianPoint rad(double lonDeg, double latDeg)
{
    return RadianPoint{deg2rad(lonDeg), deg2rad(latDeg)};
}

double rhumbNm(GeoPoint a, GeoPoint b)
{
    double d = 0;
    RL_InvPosComputation(a, b, &d, nullptr);
    return d;
}

// EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions that
// return void.
GeoPoint along(GeoPoint from, double bearingDeg, double nm)
{
    GeoPoint to{};
    EXPECT_EQ(RL_DirPosComputation(from, &to, deg2rad(bearingDeg), nm), 0);
    return to;
}

TEST(IntersectGeoSegments, CrossingsAroundTheMeridians)
{
    // Code 1 is a crossing within both segments. Code 2 still delivers the point where the lines
    // meet, though it lies off a segment: in the last case the first one ends at 11 degrees and
    // the crossing is at 12.
    struct Case {
        const char* name;
        GeoPoint p1, p2, q1, q2;
        int code;
        double lonDeg, latDeg;
    };
    const Case cases[] = {
        {"over 180", deg(179.9, -1), deg(-179.9, 1), deg(179.9, 1), deg(-179.9, -1), 1, 180, 0},
        {"over 180, south", deg(179.8, -40.2), deg(-179.8, -39.8), deg(179.8, -39.8), deg(-179.8, -40.2), 1, 180, -40},
        {"over Greenwich", deg(-0.1, 50), deg(0.1, 51), deg(-0.1, 51), deg(0.1, 50), 1, 0, 50.5},
        {"west of 180, all negative", deg(-170, 10), deg(-10, 10), deg(-90, 0), deg(-90, 20), 1, -90, 10},
        // Four positive longitudes spanning more than 180 - 57 degrees: a rotation would tear them apart.
        {"all positive, long", deg(1, 10), deg(170, 10), deg(150, 0), deg(150, 20), 1, 150, 10},
        {"beyond the first segment's end", deg(10, 10), deg(11, 10), deg(12, 9), deg(12, 11), 2, 12, 10},
    };
    for (const Case& c : cases) {
        GeoPoint x{};
        EXPECT_EQ(IntersectGeoSegments(c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.q1.x, c.q1.y, c.q2.x, c.q2.y, &x), c.code)
            << c.name;
        // Compared as an angle, so that a result of -180 degrees also matches the expected 180.
        EXPECT_NEAR(AngleDifference(nrm2deg(x.x), c.lonDeg), 0.0, 1e-6) << c.name;
        EXPECT_NEAR(nrm2deg(x.y), c.latDeg, 1e-6) << c.name;
    }
    const GeoPoint a = deg(10, 10), b = deg(11, 10), c = deg(10, 11), d = deg(11, 11);
    EXPECT_EQ(IntersectGeoSegments(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, nullptr), kSegmentsParallel);
    // Same latitude as the first segment, but with a gap from 11 to 12 degrees: collinear is
    // reported without any overlap. The output point may be null in both calls.
    const GeoPoint e = deg(12, 10), f = deg(13, 10);
    EXPECT_EQ(IntersectGeoSegments(a.x, a.y, b.x, b.y, e.x, e.y, f.x, f.y, nullptr), kSegmentsCollinear);
}

TEST(GeoSegmentsCross, Cases)
{
    EXPECT_TRUE(GeoSegmentsCross(rad(10, 50), rad(11, 51), rad(10, 51), rad(11, 50)));
    EXPECT_FALSE(GeoSegmentsCross(rad(10, 50), rad(11, 51), rad(12, 51), rad(13, 50)));   // boxes apart
    EXPECT_FALSE(GeoSegmentsCross(rad(10, 50), rad(11, 50), rad(10, 50.5), rad(11, 50.5)));   // parallel
    // The first segment climbs one degree of latitude per degree of longitude. At 11 it is at 51
    // against 50 for the second, and at 11.9 at 51.9 against 51.5, so it stays above throughout.
    EXPECT_FALSE(GeoSegmentsCross(rad(10, 50), rad(12, 52), rad(11, 50), rad(11.9, 51.5)));  // box overlap only
    EXPECT_TRUE(GeoSegmentsCross(rad(-20, -30), rad(-19, -31), rad(-20, -31), rad(-19, -30)));
}

TEST(ClipSegmentToRectangle, Cases)
{
    // The corners go round the rectangle in order, starting in the south-west, so that each
    // neighbouring pair is an edge.
    const GeoPoint c1 = deg(10, 50), c2 = deg(12, 50), c3 = deg(12, 52), c4 = deg(10, 52);
    GeoPoint first{}, second{};

    // The line runs east, yet the crossing at 12 degrees comes first and the one at 10 second;
    // callers must not take the pair as ordered from P1 to P2.
    EXPECT_EQ(ClipSegmentToRectangle(deg(9, 51), deg(13, 51), c1, c2, c3, c4, &first, &second, false), 2);
    EXPECT_NEAR(nrm2deg(first.x), 12.0, 1e-6);
    EXPECT_NEAR(nrm2deg(first.y), 51.0, 1e-6);
    EXPECT_NEAR(nrm2deg(second.x), 10.0, 1e-6);

    // The crossings may lie anywhere on the line, also outside P1P2.
    EXPECT_EQ(ClipSegmentToRectangle(deg(14, 51), deg(15, 51), c1, c2, c3, c4, &first, &second, false), 2);

    // A diagonal through two corners meets no edge inside its ends (values exact in chart units).
    EXPECT_EQ(ClipSegmentToRectangle(deg(0, 33.75), deg(33.75, 67.5), deg(11.25, 45), deg(22.5, 45),
                                     deg(22.5, 56.25), deg(11.25, 56.25), &first, &second, false),
              0);

    // With the clamp flag and P2 inside, the crossing on P1's side becomes P2 itself.
    const GeoPoint inside = deg(11, 51);
    // P1 is at 9 degrees and P2 at 11. The crossing at 10 lies between them and is replaced by P2,
    // while the one at 12 lies beyond P2 and stays.
    EXPECT_EQ(ClipSegmentToRectangle(deg(9, 51), inside, c1, c2, c3, c4, &first, &second, true), 2);
    EXPECT_NEAR(nrm2deg(first.x), 12.0, 1e-6);   // beyond P2: the real crossing
    EXPECT_EQ(second, inside);

    // Degenerate input.
    EXPECT_EQ(ClipSegmentToRectangle(inside, inside, c1, c2, c3, c4, &first, &second, false), 0);
    // A corner given twice makes an edge of no length, which gives 0 like a segment of no length.
    EXPECT_EQ(ClipSegmentToRectangle(deg(9, 51), deg(13, 51), c1, c1, c3, c4, &first, &second, false), 0);
    // Both output points are required: with either one null the result is 0.
    EXPECT_EQ(ClipSegmentToRectangle(deg(9, 51), deg(13, 51), c1, c2, c3, c4, nullptr, &second, false), 0);
    EXPECT_EQ(ClipSegmentToRectangle(deg(9, 51), deg(13, 51), c1, c2, c3, c4, &first, nullptr, false), 0);
}

TEST(StepAlongLeg, FiftyMileLegInTwentyMileSteps)
{
    // One start in each hemisphere, and one from which the leg runs over the 180 degree meridian.
    for (GeoPoint a : {deg(5, 55), deg(-40, -30), deg(179.8, 10)}) {
        const GeoPoint b = along(a, 80, 50);
        GeoPoint current = a, next = b;
        double bearing = 0, remaining = -1;
        // The same variables go into every call, since they hold the progress along the leg. The
        // first call puts next at 20 miles but reports 50 remaining, the distance from before the
        // step.
        EXPECT_TRUE(StepAlongLeg(a, b, current, next, bearing, 20, remaining));
        EXPECT_NEAR(rhumbNm(a, next), 20, 1e-3);
        EXPECT_NEAR(remaining, 50, 1e-3);
        EXPECT_TRUE(StepAlongLeg(a, b, current, next, bearing, 20, remaining));
        EXPECT_NEAR(rhumbNm(a, next), 40, 1e-3);
        // Only 10 of the 50 miles are left, less than a step, so next becomes the leg's end
        // exactly. False therefore comes with a valid last piece, from 40 to 50 miles, which a
        // loop must still handle.
        EXPECT_FALSE(StepAlongLeg(a, b, current, next, bearing, 20, remaining));
        EXPECT_NEAR(rhumbNm(a, current), 40, 1e-3);
        EXPECT_EQ(next, b);
        EXPECT_EQ(remaining, 0.0);
        EXPECT_FALSE(StepAlongLeg(a, b, current, next, bearing, 20, remaining));   // stays at the end
    }
    // A leg shorter than one step.
    const GeoPoint a = deg(5, 55), b = along(a, 10, 15);
    GeoPoint current = a, next = b;
    double bearing = 0, remaining = -1;
    EXPECT_FALSE(StepAlongLeg(a, b, current, next, bearing, 20, remaining));
    EXPECT_EQ(remaining, 0.0);
}

TEST(FindClosestPointOnLeg, ShortLegIsTheWholeLeg)
{
    // At 19 miles the leg comes back undivided, with its own end points unchanged, hence the exact
    // comparisons.
    const GeoPoint a = deg(5, 55), b = along(a, 45, 19);
    GeoPoint s{}, e{};
    LegSectionCache cache{};
    FindClosestPointOnLeg(a, b, s, e, deg(6, 56), &cache);
    EXPECT_EQ(s, a);
    EXPECT_EQ(e, b);
    EXPECT_EQ(cache.legStart, a);
    EXPECT_EQ(cache.sectionEnd, b);
    FindClosestPointOnLeg(a, a, s, e, deg(6, 56), nullptr);   // zero-length leg
    EXPECT_EQ(s, a);
    EXPECT_EQ(e, a);
}

TEST(FindClosestPointOnLeg, SectionBracketsTheFootOfThePerpendicular)
{
    struct Case {
        const char* name;
        GeoPoint a;
        double bearingDeg;
        double alongNm;   // foot of the perpendicular
        double sideNm;    // offset to starboard (negative: port)
    };
    const Case cases[] = {
        {"middle, north", deg(5, 55), 60, 50, 3},
        {"middle, south", deg(150, -40), 200, 50, -4},
        {"across 180", deg(179.5, -5), 95, 47, 2},
        {"near the start", deg(-30, 20), 0, 5, 1},
        {"near the end", deg(-30, 20), 0, 97, 1},
        {"beyond the end", deg(-30, 20), 0, 130, 1},
    };
    for (const Case& c : cases) {
        const GeoPoint b = along(c.a, c.bearingDeg, 100);
        const GeoPoint foot = along(c.a, c.bearingDeg, c.alongNm);
        // Starboard is the leg's bearing plus 90 degrees. For the second case, 200 degrees and 4
        // miles to port, the point is set off at 110.
        const GeoPoint p = along(foot, c.bearingDeg + (c.sideNm > 0 ? 90 : -90), std::fabs(c.sideNm));
        GeoPoint s{}, e{};
        FindClosestPointOnLeg(c.a, b, s, e, p, nullptr);
        // Past the end the nearest point is the end itself, so a foot at 130 miles counts as 100.
        const double footNm = std::min(c.alongNm, 100.0);
        // The section must start no later than the foot and end no earlier, with a thousandth of a
        // mile allowed for rounding.
        EXPECT_LE(rhumbNm(c.a, s), footNm + 1e-3) << c.name;
        EXPECT_GE(rhumbNm(c.a, e), footNm - 1e-3) << c.name;
        EXPECT_LE(rhumbNm(s, e), kLegSectionNm + 1e-3) << c.name;

        // With a cache: the same answer, also when called again from a little further along.
        LegSectionCache cache{};
        GeoPoint cs{}, ce{};
        FindClosestPointOnLeg(c.a, b, cs, ce, p, &cache);
        EXPECT_EQ(cs, s) << c.name;
        EXPECT_EQ(ce, e) << c.name;
        const GeoPoint p2 = along(p, c.bearingDeg, 0.5);
        GeoPoint fs{}, fe{};
        FindClosestPointOnLeg(c.a, b, fs, fe, p2, nullptr);
        FindClosestPointOnLeg(c.a, b, cs, ce, p2, &cache);
        // Half a mile on, the foot at 97 miles moves to 97.5, while the one beyond the end stays
        // at 100.
        const double foot2 = std::min(c.alongNm + 0.5, 100.0);
        EXPECT_LE(rhumbNm(c.a, cs), foot2 + 1e-3) << c.name;
        EXPECT_GE(rhumbNm(c.a, ce), foot2 - 1e-3) << c.name;
        EXPECT_EQ(cache.sectionStart, cs) << c.name;
    }
}

TEST(FindClosestPointOnLeg, CacheFollowsAShipDownTheLeg)
{
    const GeoPoint a = deg(10, -30), b = along(a, 135, 200);
    LegSectionCache cache{};
    // One cache serves the whole run, so each search starts from what the previous position, 7
    // miles back, left in it.
    for (double alongNm = 0; alongNm <= 200; alongNm += 7) {
        const GeoPoint p = along(along(a, 135, alongNm), 45, 1.5);
        GeoPoint s{}, e{};
        FindClosestPointOnLeg(a, b, s, e, p, &cache);
        EXPECT_LE(rhumbNm(a, s), alongNm + 1e-3) << alongNm;
        EXPECT_GE(rhumbNm(a, e), alongNm - 1e-3) << alongNm;
    }
    // A change of leg refills the cache.
    const GeoPoint b2 = along(a, 140, 100);
    GeoPoint s{}, e{};
    // The new leg shares its start with the old one, so only the end tells them apart. The cache
    // still holds a section far down the old leg, yet a position at the start must give the first
    // section again.
    FindClosestPointOnLeg(a, b2, s, e, a, &cache);
    EXPECT_EQ(cache.legEnd, b2);
    EXPECT_EQ(s, a);
}

}  // namespace
}  // namespace orveld
