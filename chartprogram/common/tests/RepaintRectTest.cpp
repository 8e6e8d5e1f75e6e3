/*
 * Checks how AddRepaintRect gathers areas in the global RepaintRect: while RepaintRectOpen is
 * false a rectangle is taken as it is, and later ones widen the union.
 */
#include "chartprogram/common/RepaintRect.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

class RepaintRectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRepaintScreenSize(1920, 1080);
        RepaintRectOpen = false;
        RepaintRect = ScreenRect{};
    }
    void TearDown() override { RepaintRectOpen = false; }
};

TEST_F(RepaintRectTest, FirstRectangleUnclampedThenUnionClampedToTheScreen)
{
    AddRepaintRect(-50, -20, 2500, 600);
    EXPECT_TRUE(RepaintRectOpen);
    EXPECT_EQ(RepaintRect, (ScreenRect{-50, -20, 2500, 600}));
    AddRepaintRect(100, 100, 200, 1500);
    // The union is (-50, -20, 2500, 1500) before it is cut to the 1920 x 1080 screen.
    EXPECT_EQ(RepaintRect, (ScreenRect{0, 0, 1920, 1080}));
}

TEST_F(RepaintRectTest, UnionGrowsAndAResetStartsAfresh)
{
    AddRepaintRect(100, 100, 200, 200);
    AddRepaintRect(150, 50, 300, 150);
    EXPECT_EQ(RepaintRect, (ScreenRect{100, 50, 300, 200}));
    // An inverted rectangle still widens the union by its coordinates.
    AddRepaintRect(500, 10, 20, 400);   // left above right
    // Each side is compared by itself: left stays min(100, 500) and right max(300, 20).
    EXPECT_EQ(RepaintRect, (ScreenRect{100, 10, 300, 400}));
    RepaintRectOpen = false;
    AddRepaintRect(5, 6, 7, 8);
    EXPECT_EQ(RepaintRect, (ScreenRect{5, 6, 7, 8}));
}

}  // namespace
}  // namespace orveld
