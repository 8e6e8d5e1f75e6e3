/*
 * Tests the pixel and line geometry under the radar picture without a manager or a view. The
 * segment functions decide whether a line meets a rectangle or another segment, and the drawing
 * functions write levels into a row-by-row byte image, where the higher level wins. The tests draw
 * into a zeroed image and then count pixels or compare each one with its computed distance from
 * the line.
 */
#include "chartprogram/targets/RadarRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orveld::targets {
namespace {

TEST(RadarRaster, SegmentAgainstRectangle)
{
    const TPoint c1{10, 10}, c2{20, 20};
    struct Case {
        const char* name;
        TPoint p;
        TPoint q;
        bool crosses;
        int kind;   // ClassifySegmentInRect
    };
    // Kind 1 is a segment that meets the rectangle, 2 a single point in it and 0 a miss; the edges
    // belong to the rectangle. The two corner cases differ by one pixel: x + y = 20 passes through
    // (10, 10), while x + y = 19 stays outside. In the case of overlapping boxes the line is still
    // at y = 22.9 when x reaches 20, below the rectangle's last row.
    const Case cases[] = {
        {"inside", {12, 12}, {18, 15}, true, 1},
        {"one end inside", {15, 15}, {40, 40}, true, 1},
        {"through the middle", {0, 15}, {30, 15}, true, 1},
        {"on the edge", {10, 0}, {10, 30}, true, 1},
        {"touching a corner", {0, 20}, {20, 0}, true, 1},
        {"past a corner", {0, 19}, {19, 0}, false, 0},
        {"beside it", {21, 0}, {21, 30}, false, 0},
        {"through two edges", {0, 25}, {25, 12}, true, 1},
        {"box overlaps, line misses", {11, 30}, {30, 15}, false, 0},
        {"a point inside", {15, 15}, {15, 15}, true, 2},
        {"a point outside", {5, 5}, {5, 5}, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentCrossesRect(c.p, c.q, c1, c2), c.crosses) << c.name;
        // Neither the direction of the segment nor the order of the corners may change the answer.
        EXPECT_EQ(SegmentCrossesRect(c.q, c.p, c2, c1), c.crosses) << c.name << " (reversed, corners swapped)";
        EXPECT_EQ(ClassifySegmentInRect(c.p, c.q, c1, c2), c.kind) << c.name;
    }
}

TEST(RadarRaster, SegmentsTouchingWithASideOfTheirOwnForPointsOnTheLine)
{
    EXPECT_TRUE(SegmentTouchesSegment({0, 0}, {10, 10}, {0, 10}, {10, 0}));
    EXPECT_TRUE(SegmentTouchesSegment({0, 0}, {10, 10}, {5, 5}, {10, 0})) << "an end on the other segment";
    EXPECT_FALSE(SegmentTouchesSegment({0, 0}, {10, 10}, {11, 11}, {20, 20})) << "collinear";
    EXPECT_FALSE(SegmentTouchesSegment({0, 0}, {10, 0}, {0, 1}, {10, 1})) << "parallel";
    // The lines meet at (5, 5), but the first segment ends at (4, 4).
    EXPECT_FALSE(SegmentTouchesSegment({0, 0}, {4, 4}, {10, 0}, {0, 10})) << "the lines cross beyond the segment";
}

std::vector<std::uint8_t> image(int w, int h) { return std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 0); }

int countAtLeast(const std::vector<std::uint8_t>& img, std::uint8_t level)
{
    int n = 0;
    for (std::uint8_t v : img) n += v >= level ? 1 : 0;
    return n;
}

TEST(RadarRaster, LinesKeepTheHigherLevelAndStayInTheImage)
{
    const int w = 40, h = 30;
    auto img = image(w, h);
    DrawLineMax(2, 3, 12, 3, 100, img.data(), img.size(), w);
    EXPECT_EQ(countAtLeast(img, 100), 11) << "both ends";
    DrawLineMax(0, 0, 9, 9, 50, img.data(), img.size(), w);
    // Pixel (3, 3) lies on both lines. The diagonal comes second with the lower level, so plain
    // overwriting would leave 50 here.
    EXPECT_EQ(img[static_cast<std::size_t>(3 * w + 3)], 100) << "a lower level leaves a higher one";
    EXPECT_EQ(img[static_cast<std::size_t>(9 * w + 9)], 50);
    // Far outside in every direction: only pixels inside are touched, none wraps into another row.
    auto clean = image(w, h);
    DrawLineMax(-100, 5, 200, 5, 9, clean.data(), clean.size(), w);
    // Exactly one row of 40 pixels: a line running on into the next row would raise the count.
    EXPECT_EQ(countAtLeast(clean, 9), w);
    DrawLineMax(-50, -50, -10, 500, 9, clean.data(), clean.size(), w);
    DrawThickLine(-3000, -2000, 5000, 4000, 9, clean.data(), clean.size(), w, 30);
    for (int y = 0; y < h; ++y) EXPECT_LE(clean[static_cast<std::size_t>(y * w)], 9);
}

TEST(RadarRaster, AThickLineOfOnePointIsABlob)
{
    // Found while writing the raster: a zero-length line of width 3 used to step across it for ever.
    const int w = 20, h = 20;
    auto img = image(w, h);
    DrawThickLine(10, 10, 10, 10, 90, img.data(), img.size(), w, 3);
    EXPECT_EQ(img[static_cast<std::size_t>(10 * w + 10)], 90);
    EXPECT_GE(countAtLeast(img, 90), 3);
    EXPECT_LE(countAtLeast(img, 90), 9);
}

TEST(RadarRaster, ThickLinesOfWidthOneAreBresenhamLines)
{
    const int w = 50, h = 50;
    auto a = image(w, h), b = image(w, h);
    DrawLineMax(45, 7, 3, 40, 200, a.data(), a.size(), w);
    DrawThickLine(45, 7, 3, 40, 200, b.data(), b.size(), w, 1);
    EXPECT_EQ(a, b);
}

TEST(RadarRaster, ThickLinesAreSymmetricAndCross)
{
    const int w = 60, h = 40;
    auto img = image(w, h);
    DrawThickLine(10, 20, 50, 20, 200, img.data(), img.size(), w, 3);
    // Half of 3 rounds to 2 rows to each side of the line.
    for (int y = 0; y < h; ++y) {
        const bool expected = y >= 18 && y <= 22;
        EXPECT_EQ(img[static_cast<std::size_t>(y * w + 30)] == 200, expected) << "row " << y;
    }
    // The line is thickened across its direction only: column 9, just before the start, stays
    // empty, while the end columns 10 and 50 are drawn.
    EXPECT_EQ(img[static_cast<std::size_t>(20 * w + 9)], 0);
    EXPECT_EQ(img[static_cast<std::size_t>(20 * w + 10)], 200);
    EXPECT_EQ(img[static_cast<std::size_t>(20 * w + 50)], 200);
}

TEST(RadarRaster, ThickLinesLeaveNoGaps)
{
    // For lines in every octant: each pixel whose centre lies within 1.5 pixels of the line's middle part is set.
    const int w = 120, h = 120;
    const int ends[][4] = {{20, 30, 100, 60}, {20, 60, 100, 30}, {30, 10, 60, 110}, {60, 10, 30, 110},
                           {10, 10, 110, 110}, {20, 100, 90, 95}, {50, 10, 52, 110}};
    for (const auto& e : ends) {
        for (int width : {4, 7, 12}) {
            auto img = image(w, h);
            DrawThickLine(e[0], e[1], e[2], e[3], 200, img.data(), img.size(), w, width);
            const double dx = e[2] - e[0], dy = e[3] - e[1];
            const double len = std::hypot(dx, dy);
            int missing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // t is the pixel's place along the line, 0 at the start and 1 at the end, and
                    // dist its distance at right angles. For (20, 30) to (100, 60), pixel (60, 46)
                    // has t = 3680 / 7300 = 0.504 and dist = 80 / 85.4 = 0.94.
                    const double t = ((x - e[0]) * dx + (y - e[1]) * dy) / (len * len);
                    // The outer tenths are left out, as the shape of the ends is not under test.
                    if (t < 0.1 || t > 0.9) continue;
                    const double dist = std::abs((x - e[0]) * dy - (y - e[1]) * dx) / len;
                    // The reach shrinks for thin lines: width 4 demands pixels up to 1.0 away,
                    // widths 7 and 12 up to 1.5.
                    if (dist <= std::min(1.5, width / 2.0 - 1.0) && img[static_cast<std::size_t>(y * w + x)] != 200) ++missing;
                }
            EXPECT_EQ(missing, 0) << e[0] << "," << e[1] << " -> " << e[2] << "," << e[3] << " width " << width;
            // Nothing far from the line.
            int stray = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double t = ((x - e[0]) * dx + (y - e[1]) * dy) / (len * len);
                    const double dist = std::abs((x - e[0]) * dy - (y - e[1]) * dx) / len;
                    // Generous limits, since rounding widens a line: for width 4 a pixel counts as
                    // stray beyond 6 pixels sideways or a fifth of the length past an end.
                    if (img[static_cast<std::size_t>(y * w + x)] && (dist > width + 2.0 || t < -0.2 || t > 1.2)) ++stray;
                }
            EXPECT_EQ(stray, 0) << e[0] << "," << e[1] << " -> " << e[2] << "," << e[3] << " width " << width;
        }
    }
}

}  // namespace
}  // namespace orveld::targets
