/*
 * Checks how rectangles of longitude and latitude are gathered and reduced to one bounding
 * rectangle, and the point and rectangle tests beside them. Pieces go in through asn or add, add
 * joins those it can, and calc then returns the state as flags and writes the bounds. A west edge
 * greater than the east edge means a span across the antimeridian.
 */
#include "platform/geodesy/GeoCover.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/geodesy/Geodesy.h"

namespace orveld {
namespace {

// Edges run west, south, east, north, in degrees. 180 and -180 give the same integer, so a box
// ending at 180 touches one starting at -180.
GeoRect box(double w, double s, double e, double n) { return {deg2nrm(w), deg2nrm(s), deg2nrm(e), deg2nrm(n)}; }

TEST(GeoCover, OneRectangleIsOnePlainPiece)
{
    GeoCover c;
    GeoRect out{1, 2, 3, 4};
    EXPECT_EQ(c.calc(out), 0);
    EXPECT_EQ(out, (GeoRect{1, 2, 3, 4}));   // untouched when empty
    c.asn(box(10, 50, 11, 51));
    EXPECT_EQ(c.calc(out), GeoCover::kNotEmpty | GeoCover::kSingle);
    EXPECT_EQ(out, box(10, 50, 11, 51));
    // asn replaces what was held, so the result is still a single piece.
    c.asn(box(179, -1, -179, 1));
    EXPECT_EQ(c.calc(out), GeoCover::kNotEmpty | GeoCover::kSingle | GeoCover::kAcrossAntimeridian);
    c.clear();
    EXPECT_TRUE(c.empty());
}

TEST(GeoCover, AddMergesTouchingAndOverlappingSpansOfTheSameLatitudes)
{
    struct Case {
        const char* what;
        GeoRect a, b;
        std::size_t pieces;
        GeoRect first;
    };
    // Joining needs equal south and north edges: in the last case 0 to 10 and 5 to 20 overlap, but
    // the north edges are 1 and 2, so two pieces stay.
    const Case cases[] = {
        {"touching", box(0, 0, 10, 0), box(10, 0, 20, 0), 1, box(0, 0, 20, 0)},
        {"overlapping", box(0, 0, 10, 0), box(5, 0, 20, 0), 1, box(0, 0, 20, 0)},
        {"contained", box(0, 0, 30, 0), box(5, 0, 20, 0), 1, box(0, 0, 30, 0)},
        {"added before", box(10, 0, 20, 0), box(0, 0, 10, 0), 1, box(0, 0, 20, 0)},
        {"across the antimeridian", box(170, 0, 180, 0), box(-180, 0, -170, 0), 1, box(170, 0, -170, 0)},
        {"apart", box(0, 0, 10, 0), box(20, 0, 30, 0), 2, box(0, 0, 10, 0)},
        {"other latitudes", box(0, 0, 10, 1), box(5, 0, 20, 2), 2, box(0, 0, 10, 1)},
    };
    for (const Case& k : cases) {
        GeoCover c;
        c.add(k.a);
        c.add(k.b);
        ASSERT_EQ(c.rects().size(), k.pieces) << k.what;
        EXPECT_EQ(c.rects().front(), k.first) << k.what;
    }
}

TEST(GeoCover, SpansClosingTheCircleBecomeTheWholeLongitudeRange)
{
    GeoCover c;
    c.add(box(0, 0, 120, 0));
    c.add(box(120, 0, -120, 0));
    // The third span ends where the first began. As plain edges that would read 0 to 0, the same
    // as a span of no width, hence the separate whole-circle form.
    c.add(box(-120, 0, 0, 0));
    ASSERT_EQ(c.rects().size(), 1u);
    EXPECT_TRUE(spansWholeCircle(c.rects().front()));
    c.add(box(33, 0, 34, 0));   // anything more stays inside
    EXPECT_EQ(c.rects().size(), 1u);
}

TEST(GeoCover, BoundsOfSeveralPiecesReachOverTheShorterGap)
{
    GeoCover c;
    c.add(box(170, -10, 175, 0));
    c.add(box(-175, 0, -170, 10));
    GeoRect out;
    // The gap over 180 is 10 degrees and the other one 340, so the bounds run from 170 to -170.
    // The crossing flag is not set for several pieces, even though these bounds cross.
    EXPECT_EQ(c.calc(out), GeoCover::kNotEmpty | GeoCover::kSeveral);
    EXPECT_EQ(out, box(170, -10, -170, 10));
}

TEST(GeodesyRectangles, PointAndInclusionTestsCountTheBorderAndTheAntimeridian)
{
    const GeoRect r = box(10, 50, 20, 60);
    const GeoRect span = box(170, -5, -170, 5);
    struct PointCase {
        GeoPoint p;
        GeoRect r;
        bool in;
    };
    const PointCase points[] = {
        {{deg2nrm(15), deg2nrm(55)}, r, true},   {{deg2nrm(10), deg2nrm(50)}, r, true},
        {{deg2nrm(9.9), deg2nrm(55)}, r, false}, {{deg2nrm(179), 0}, span, true},
        {{deg2nrm(-179), 0}, span, true},        {{0, 0}, span, false},
        {{deg2nrm(15), deg2nrm(55)}, {deg2nrm(10), deg2nrm(60), deg2nrm(20), deg2nrm(50)}, false},   // empty
    };
    for (const auto& k : points) EXPECT_EQ(cross__GeoPoint_GeoRect(k.p, k.r), k.in) << k.p.x << "," << k.p.y;

    // The first argument is the inner rectangle, and equal rectangles count as included.
    EXPECT_TRUE(include__GeoRect_GeoRect(box(11, 51, 19, 59), r));
    EXPECT_TRUE(include__GeoRect_GeoRect(r, r));
    EXPECT_FALSE(include__GeoRect_GeoRect(box(5, 51, 19, 59), r));
    EXPECT_FALSE(include__GeoRect_GeoRect(box(11, 51, 19, 61), r));
    EXPECT_TRUE(include__GeoRect_GeoRect(box(175, -1, -175, 1), span));
    EXPECT_FALSE(include__GeoRect_GeoRect(box(-175, -1, 175, 1), span));   // the long way round
    EXPECT_TRUE(include__GeoRect_GeoRect(span, GeoRect{INT32_MIN, deg2nrm(-10), INT32_MAX, deg2nrm(10)}));
}

TEST(GeodesyRound, RoundsHalfAwayFromZeroToDecimals)
{
    // Halves go away from zero here, unlike deg2nrm, which takes them to the even unit.
    EXPECT_EQ(round(2.5, 0), 3.0);
    EXPECT_EQ(round(-2.5, 0), -3.0);
    EXPECT_EQ(round(2.4999, 0), 2.0);
    EXPECT_DOUBLE_EQ(round(1.2345, 2), 1.23);
}

}  // namespace
}  // namespace orveld
