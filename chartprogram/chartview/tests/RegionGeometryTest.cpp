// Outlines of regions through the tracer, rings, the segment test of the outline passes, the position text of
// the drawing log lines and saturated window points.
#include <gtest/gtest.h>

#include <cmath>

#include "chartprogram/chartview/RegionGeometry.h"

namespace orveld {
namespace {

TEST(RegionGeometry, OutlineOfOneRectangleIsItsClosedRing)
{
    std::vector<QPoint> points;
    ASSERT_TRUE(RegionOutline(QRegion(0, 0, 10, 5), points));
    EXPECT_EQ(points, (std::vector<QPoint>{{0, 5}, {10, 5}, {10, 0}, {0, 0}, {0, 5}}));
    EXPECT_FALSE(RegionOutline(QRegion(), points));
    EXPECT_TRUE(points.empty());
}

TEST(RegionGeometry, BandsWithAGapBetweenThemAreTracedApartNotFilledAcross)
{
    // Two rectangles one above the other with 20 rows between them: two rings, none spanning the gap.
    const QRegion region = QRegion(0, 0, 10, 10) + QRegion(0, 30, 10, 10);
    std::vector<QPoint> points;
    ASSERT_TRUE(RegionOutline(region, points));
    const auto rings = SplitRings(points);
    ASSERT_EQ(rings.size(), 2u);
    for (const auto& ring : rings)
        for (const QPoint& p : ring) EXPECT_TRUE(p.y() <= 10 || p.y() >= 30) << p.x() << "," << p.y();
    // A window less a cell in its middle: the outer ring and the hole.
    const QRegion window = QRegion(-4, -4, 108, 108) - QRegion(30, 30, 40, 40);
    ASSERT_TRUE(RegionOutline(window, points));
    EXPECT_EQ(SplitRings(points).size(), 2u);
    // Rebuilt as a region it covers what the rectangles covered (to the tracer's pixel corners).
    const QRegion rebuilt = RegionFromRectangles(region);
    EXPECT_TRUE(rebuilt.contains(QPoint(5, 5)));
    EXPECT_TRUE(rebuilt.contains(QPoint(5, 35)));
    EXPECT_FALSE(rebuilt.contains(QPoint(5, 20)));
    EXPECT_TRUE(RegionFromRectangles(QRegion()).isEmpty());
}

TEST(RegionGeometry, SplitRingsEndsARingAtItsStartButNotAtTheLastPoint)
{
    const std::vector<QPoint> two = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {5, 5}, {6, 5}, {5, 5}};
    const auto rings = SplitRings(two);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].size(), 4u);
    EXPECT_EQ(rings[1], (std::vector<QPoint>{{5, 5}, {6, 5}, {5, 5}}));
    EXPECT_TRUE(SplitRings({}).empty());
}

TEST(RegionGeometry, SegmentTouchesRectTable)
{
    const WinRect r{0, 0, 100, 50};
    struct Case {
        QPoint p, q;
        bool touches;
        const char* what;
    };
    const Case cases[] = {
        {{10, 10}, {20, 20}, true, "inside"},
        {{10, -10}, {20, 20}, true, "from above into it"},
        {{10, -10}, {20, -5}, false, "above"},
        {{-10, 10}, {-5, 20}, false, "left of it"},
        {{-10, 10}, {50, 10}, true, "across the left edge"},
        {{150, 10}, {50, 10}, true, "across the right edge"},
        {{150, 10}, {120, 10}, false, "right of it"},
        {{-10, -100}, {10, -300}, false, "away above the upper left corner"},
        {{-50, 25}, {150, 25}, true, "right through"},
        {{50, 60}, {60, 80}, false, "below it"},
        {{50, -20}, {60, 80}, true, "down through it"},
        {{50, 10}, {150, 200}, true, "out through the right edge"},
    };
    for (const auto& c : cases) EXPECT_EQ(SegmentTouchesRect(r, c.p, c.q), c.touches) << c.what;
}

TEST(RegionGeometry, LogPositionText)
{
    EXPECT_EQ(FormatLogPosition(59.0951334, 10.6470165), "059\xB0" "05.708'N 010\xB0" "38.821'E");
    EXPECT_EQ(FormatLogPosition(-32.5, -60.25), "032\xB0" "30.000'S 060\xB0" "15.000'W");
    // Zero is south and west.
    EXPECT_EQ(FormatLogPosition(0, 0), "000\xB0" "00.000'S 000\xB0" "00.000'W");
    EXPECT_EQ(FormatLogPosition(91, 0), "");
    EXPECT_EQ(FormatLogPosition(0, 361), "");
    EXPECT_EQ(FormatLogPosition(std::nan(""), 0), "");
}

TEST(RegionGeometry, WindowPointsSaturateInsteadOfWrapping)
{
    EXPECT_EQ(SaturatedPoint(12.4, -7.6), QPoint(12, -8));
    // A tiny scale puts a position 10^12 pixels away: the point stays on its side, far out.
    const QPoint far = SaturatedPoint(1e12, -1e12);
    EXPECT_EQ(far.x(), 1 << 30);
    EXPECT_EQ(far.y(), -(1 << 30));
    EXPECT_EQ(SaturatedPoint(std::nan(""), 3), QPoint(0, 3));
}

}  // namespace
}  // namespace orveld
