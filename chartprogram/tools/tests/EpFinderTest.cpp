/*
 * Checks how an estimated position is chosen from six shown or hidden lines: the first three are
 * bearing lines, the last three circles given by centre and a point on the rim. Crossing bearing
 * lines come first, then one line with a circle, then two circles. Own ship's position decides
 * between the two crossings of a circle, and the result also says which circles to uncheck.
 */
#include "chartprogram/tools/EpFinder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

EpLine shown(TPoint a, TPoint b) { return EpLine{true, a, b}; }

TEST(EpFinder, ThreeCrossingLinesGiveTheTrianglesCentre)
{
    std::array<EpLine, 6> l{};
    // Crossings at (100, 100), (200, 100) and (150, 190).
    l[0] = shown({0, 100}, {300, 100});
    l[1] = shown({50, 10}, {200, 280});      // through (100, 100) and (150, 190)
    l[2] = shown({250, 10}, {100, 280});     // through (200, 100) and (150, 190)
    l[3] = shown({0, 0}, {5, 0});
    // The mean of the three corners is ((100 + 200 + 150) / 3, (100 + 100 + 190) / 3) = (150,
    // 130).
    const EpResult r = FindEstimatedPosition(l, {0, 0});
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.ep.x, 150, 1);
    EXPECT_NEAR(r.ep.y, 130, 1);
    EXPECT_TRUE(r.uncheck[3] && r.uncheck[4] && r.uncheck[5]) << "a bearing fix unchecks the circles";
}

TEST(EpFinder, TwoOfThreeCrossingsGiveTheirMean)
{
    std::array<EpLine, 6> l{};
    l[0] = shown({0, 100}, {300, 100});
    l[1] = shown({100, 0}, {100, 300});      // crosses line 1 at (100, 100)
    // It runs parallel to the second line, so there are two crossings, and their mean is (150,
    // 100).
    l[2] = shown({200, 0}, {200, 150});      // crosses line 1 at (200, 100), misses line 2
    const EpResult r = FindEstimatedPosition(l, {0, 0});
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.ep, (TPoint{150, 100}));
}

TEST(EpFinder, NoCrossingNoPosition)
{
    std::array<EpLine, 6> l{};
    l[0] = shown({0, 0}, {100, 0});
    l[1] = shown({0, 10}, {100, 10});
    l[2] = shown({0, 20}, {100, 20});
    EXPECT_FALSE(FindEstimatedPosition(l, {0, 0}).found);
}

TEST(EpFinder, TwoLinesCrossingOutsideTheirLengthFallBackOnTwoCircles)
{
    std::array<EpLine, 6> l{};
    l[0] = shown({0, 0}, {100, 0});
    l[1] = shown({200, 10}, {200, 100});     // the lines would meet at (200, 0): outside both
    EXPECT_FALSE(FindEstimatedPosition(l, {0, 0}).found);
    l[3] = shown({0, 500}, {100, 500});      // radius 100 around (0, 500)
    l[4] = shown({150, 500}, {250, 500});    // radius 100 around (150, 500)
    // The centres are 150 apart, so the circles cross at x = 75 and y = 500 +/- the root of 100 x
    // 100 - 75 x 75, about 66. Own ship at y = 600 picks 566 over 434.
    const EpResult r = FindEstimatedPosition(l, {75, 600});
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.ep.x, 75, 1);
    EXPECT_NEAR(r.ep.y, 566, 1) << "the crossing nearer own ship";
}

TEST(EpFinder, OneBearingLineUsesTheFirstShownCircleAndUnchecksTheLater)
{
    std::array<EpLine, 6> l{};
    l[0] = shown({0, 0}, {400, 0});
    l[4] = shown({200, 0}, {200, 100});      // circle 5: radius 100 about (200, 0): crossings 100 and 300
    l[5] = shown({0, 0}, {0, 50});           // circle 6
    // Own ship at x = 290 is nearer to the crossing at 300 than to the one at 100.
    const EpResult r = FindEstimatedPosition(l, {290, 20});
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.ep, (TPoint{300, 0}));
    EXPECT_TRUE(r.uncheck[5]);
    EXPECT_FALSE(r.uncheck[4]);
    // One bearing line without a circle: nothing.
    std::array<EpLine, 6> alone{};
    alone[1] = shown({0, 0}, {400, 0});
    EXPECT_FALSE(FindEstimatedPosition(alone, {0, 0}).found);
}

TEST(EpFinder, ACircleFixRightOnOwnShipUnchecksTheCircles)
{
    std::array<EpLine, 6> l{};
    l[3] = shown({0, 0}, {100, 0});
    l[5] = shown({200, 0}, {100, 0});        // the two circles touch at (100, 0)
    const EpResult r = FindEstimatedPosition(l, {101, 1});
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.ep, (TPoint{100, 0}));
    EXPECT_TRUE(r.uncheck[3] && r.uncheck[4] && r.uncheck[5]);
    // Three circles shown: no pair is taken.
    l[4] = shown({500, 500}, {510, 500});
    EXPECT_FALSE(FindEstimatedPosition(l, {101, 1}).found);
}

}  // namespace
}  // namespace orveld
