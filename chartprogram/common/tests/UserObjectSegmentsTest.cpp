/*
 * Checks whether a leg between two positions crosses a line segment, the edge of a rectangle given
 * by two opposite corners, or a circle given by its centre and a point on its rim. The tables
 * cover both hemispheres and legs over the 180th meridian, and they fix the edge cases, such as a
 * leg wholly inside an area, which crosses nothing.
 */
#include "chartprogram/common/UserObjectSegments.h"

#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// Longitude comes first, since it is the x of a GeoPoint.
GeoPoint deg(double lonDeg, double latDeg)
{
    return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)};
}

// The position reached from a point on a bearing in degrees after a distance in nautical miles. A
// non-zero result code fails the running test but does not stop it.
GeoPoint along(GeoPoint from, double bearingDeg, double nm)
{
    GeoPoint to{};
    EXPECT_EQ(RL_DirPosComputation(from, &to, deg2rad(bearingDeg), nm), 0);
    return to;
}

TEST(LegCrossesSegment, Cases)
{
    struct Case {
        const char* name;
        GeoPoint a, b, s1, s2;
        bool crosses;
    };
    // From 179.9 to -179.9 the leg is 0.2 degrees long over the 180th meridian, not 359.8 degrees
    // the other way round. Collinear lines do not cross even where they overlap, here from 10.5 to
    // 11 degrees east.
    const Case cases[] = {
        {"over 180, line on 180", deg(179.9, 0), deg(-179.9, 0), deg(180, -1), deg(180, 1), true},
        {"over 180, south", deg(179.95, -41), deg(-179.95, -41.1), deg(179.99, -42), deg(179.99, -40), true},
        {"over Greenwich", deg(-0.1, 51), deg(0.1, 51), deg(0, 50), deg(0, 52), true},
        {"short of the line", deg(10, 55), deg(10.5, 55), deg(11, 54), deg(11, 56), false},
        {"parallel", deg(10, 55), deg(11, 55), deg(10, 55.1), deg(11, 55.1), false},
        {"collinear", deg(10, 55), deg(11, 55), deg(10.5, 55), deg(12, 55), false},
        {"eastern, both positive", deg(20, -10), deg(21, -11), deg(20, -11), deg(21, -10), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegCrossesSegment(c.a, c.b, c.s1, c.s2), c.crosses) << c.name;
    }
}

TEST(LegCrossesRectangle, Cases)
{
    struct Case {
        const char* name;
        GeoPoint a, b, k1, k2;
        bool crosses;
    };
    // Only passing the edge counts, so one end inside is a crossing and two are not. The southern
    // leg ends at 58 W, one degree short of the western side at 57 W.
    const Case cases[] = {
        {"through, west to east", deg(9, 51), deg(13, 51), deg(10, 50), deg(12, 52), true},
        {"both ends north", deg(9, 53), deg(13, 53.5), deg(10, 50), deg(12, 52), false},
        {"wholly inside", deg(10.5, 51), deg(11.5, 51.5), deg(10, 50), deg(12, 52), false},
        {"ends inside", deg(9, 51), deg(11, 51), deg(12, 52), deg(10, 50), true},   // corners given the other way
        {"south, passing by", deg(-60, -35), deg(-58, -33), deg(-57, -36), deg(-56, -32), false},
        {"over 180", deg(179.5, 0.5), deg(-179.5, 0.5), deg(179.9, 0), deg(-179.9, 1), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegCrossesRectangle(c.a, c.b, c.k1, c.k2), c.crosses) << c.name;
    }
}

TEST(LegCrossesCircle, Cases)
{
    const GeoPoint centre = deg(10, -45);
    const GeoPoint rim = along(centre, 0, 2.0);   // 2 NM radius
    struct Case {
        const char* name;
        GeoPoint a, b;
        bool crosses;
    };
    // With the 2 NM radius, the clear pass runs 3 NM north of the centre, and the leg before the
    // circle stops 5 NM west of it. The leg that passes through has both ends 5 NM out, so testing
    // the ends alone would miss it.
    const Case cases[] = {
        {"ends inside", along(centre, 270, 5), along(centre, 90, 1), true},
        {"starts inside", along(centre, 10, 1), along(centre, 10, 6), true},
        {"passes clear", along(along(centre, 0, 3), 270, 5), along(along(centre, 0, 3), 90, 5), false},
        {"passes through, ends outside", along(centre, 270, 5), along(centre, 90, 5), true},
        {"wholly inside", along(centre, 270, 1), along(centre, 90, 1), false},
        {"before the circle", along(centre, 270, 9), along(centre, 270, 5), false},
        {"rim point outward", rim, along(centre, 0, 5), false},   // distance equal to R counts as outside
        {"rim point inward", rim, along(centre, 180, 1), true},
        {"zero length", along(centre, 0, 1), along(centre, 0, 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegCrossesCircle(c.a, c.b, centre, rim), c.crosses) << c.name;
    }
    // A circle on the 180th meridian, entered from the west.
    const GeoPoint dateLineCentre = deg(180, 30);
    const GeoPoint dateLineRim = along(dateLineCentre, 90, 3);
    EXPECT_TRUE(LegCrossesCircle(along(dateLineCentre, 270, 6), dateLineCentre, dateLineCentre, dateLineRim));
    // This leg goes on over the meridian and leaves on the far side, so both of its ends are
    // outside.
    EXPECT_TRUE(LegCrossesCircle(along(dateLineCentre, 270, 6), along(dateLineCentre, 90, 6), dateLineCentre,
                                 dateLineRim));
}

}  // namespace
}  // namespace orveld
