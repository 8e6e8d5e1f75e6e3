#include "chartprogram/overlays/DrawingPrimitives.h"

#include "OverlayTestSupport.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/overlays/OverlayContext.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace overlaytest;

class DrawingPrimitives : public ::testing::Test {
protected:
    void SetUp() override { ResetOverlayWorld(); }
    QImage image = WhiteImage({200, 200});
    CanvasState state;
};

int colouredInRow(const QImage& image, int y, ColourValue c, int x0, int x1)
{
    return CountColour(image, c, QRect(QPoint(x0, y), QPoint(x1, y)));
}

TEST_F(DrawingPrimitives, DashedWideLineIsParallelOnePixelLines)
{
    const ColourValue red = FromRgb(255, 0, 0);
    {
        Canvas c(&image, state);
        DrawStyledLine(c, red, 3, {10, 10}, {100, 10}, kStyleDash);
        EXPECT_EQ(c.Pen().style, PenStyle::Solid);
        EXPECT_EQ(c.Pen().width, 1);
    }
    // Rows 9, 10 and 11 carry dashes; nothing above or below.
    for (int y : {9, 10, 11}) {
        const int n = colouredInRow(image, y, red, 0, 199);
        EXPECT_GT(n, 30) << "row " << y;
        EXPECT_LT(n, 85) << "row " << y << " is dashed, not solid";
    }
    EXPECT_EQ(colouredInRow(image, 8, red, 0, 199), 0);
    EXPECT_EQ(colouredInRow(image, 12, red, 0, 199), 0);
    // The lines at x offsets -1 and +1 reach one pixel beyond the plain line's ends.
    EXPECT_TRUE(PixelIs(image, 9, 10, red));
    EXPECT_TRUE(PixelIs(image, 10, 10, red));
    EXPECT_FALSE(PixelIs(image, 8, 10, red));
}

TEST_F(DrawingPrimitives, LineWidthsAndStyles)
{
    const ColourValue blue = FromRgb(0, 0, 255);
    struct Case {
        int width, style;
        int rowsWithInk;
        bool solid;
    };
    const Case cases[] = {
        {3, kStyleSolid, 3, true},   // one line of pen width 3
        {1, kStyleDash, 1, false},   // one dashed line
        {2, kStyleDot, 2, false},    // (0,0), (0,+1), (+1,0)
        {0, kStyleDot, 2, false},    // below 1 as 2
        {4, kStyleDashDot, 3, false},  // seven lines over rows 9..11
    };
    for (const Case& k : cases) {
        QImage img = WhiteImage({200, 40});
        {
            CanvasState s;
            Canvas c(&img, s);
            DrawStyledLine(c, blue, k.width, {20, 20}, {150, 20}, k.style);
        }
        int rows = 0;
        for (int y = 0; y < 40; ++y) rows += colouredInRow(img, y, blue, 0, 199) > 0 ? 1 : 0;
        EXPECT_EQ(rows, k.rowsWithInk) << "width " << k.width << " style " << k.style;
        const int inRow = colouredInRow(img, 20, blue, 25, 145);
        if (k.solid) EXPECT_EQ(inRow, 121);
        else EXPECT_LT(inRow, 121);
    }
}

TEST_F(DrawingPrimitives, ZeroLengthLineDrawsNothing)
{
    {
        Canvas c(&image, state);
        c.Pen().style = PenStyle::Dash;
        DrawStyledLine(c, FromRgb(0, 0, 255), 3, {50, 50}, {50, 50}, kStyleSolid);
        EXPECT_EQ(c.Pen().style, PenStyle::Dash);   // untouched
    }
    EXPECT_EQ(CountColour(image, FromRgb(0, 0, 255)), 0);
}

TEST_F(DrawingPrimitives, ArrowsAreEightPixelsApart)
{
    const ColourValue ink = FromRgb(0, 120, 0);
    {
        Canvas c(&image, state);
        c.Pen().colour = ink;
        c.Pen().width = 1;
        // Pointing east (90 degrees on an unrotated chart): barbs behind the tip, to the west.
        DrawDirectionArrows(c, 3, {100, 100}, M_PI / 2);
    }
    // The three tips at x = 100, 92, 84 on y = 100; each tip has ink just west of it.
    for (int tip : {100, 92, 84}) EXPECT_TRUE(PixelIs(image, tip - 1, 99, ink) || PixelIs(image, tip - 1, 101, ink)) << tip;
    EXPECT_EQ(CountColour(image, ink, QRect(101, 80, 30, 40)), 0) << "nothing ahead of the first tip";
}

TEST_F(DrawingPrimitives, ArrowsTurnWithTheChartUnlessScreenRelative)
{
    overlayContext().in.ui.ChartRotation = 90;
    const ColourValue ink = FromRgb(0, 120, 0);
    {
        Canvas c(&image, state);
        c.Pen().colour = ink;
        // North on a chart turned by 90 degrees points left on the screen: barbs to the right of the tip.
        DrawDirectionArrows(c, 1, {100, 100}, 0);
    }
    EXPECT_GT(CountColour(image, ink, QRect(101, 85, 20, 30)), 0);
    EXPECT_EQ(CountColour(image, ink, QRect(80, 85, 19, 30)), 0);
    QImage screen = WhiteImage({200, 200});
    {
        CanvasState s;
        Canvas c(&screen, s);
        c.Pen().colour = ink;
        DrawDirectionArrows(c, 9, {100, 100}, 0);   // screen up whatever the rotation
    }
    EXPECT_GT(CountColour(screen, ink, QRect(85, 101, 30, 20)), 0);
    EXPECT_EQ(CountColour(screen, ink, QRect(85, 80, 30, 19)), 0);
}

TEST_F(DrawingPrimitives, LabelBoxWithoutBackgroundHasNoBox)
{
    const ColourValue text = FromRgb(0, 0, 0);
    int withBox = 0, withoutBox = 0;
    QImage boxed = WhiteImage({200, 60});
    {
        CanvasState s;
        Canvas c(&boxed, s);
        withBox = DrawLabelBox(c, 10, 10, FromRgb(255, 255, 0), "LABEL", text);
        EXPECT_EQ(c.Brush().style, BrushStyle::Clear);
        EXPECT_TRUE(c.Font().bold);
        EXPECT_EQ(c.Font().name, "Arial Narrow");
    }
    {
        Canvas c(&image, state);
        withoutBox = DrawLabelBox(c, 10, 10, clNone, "LABEL", text);
    }
    EXPECT_GT(withBox, 0);
    EXPECT_EQ(withBox, withoutBox);
    EXPECT_GT(CountColour(boxed, FromRgb(255, 255, 0)), 50);
    EXPECT_EQ(CountColour(image, FromRgb(255, 255, 0)), 0);
    EXPECT_LT(CountColour(image, clWhite), 200 * 200) << "the text is written";
}

TEST_F(DrawingPrimitives, TextPanel)
{
    Canvas c(&image, state);
    EXPECT_EQ(DrawTextPanel(c, 10, 10, clWhite, ""), PanelRect{});
    const PanelRect one = DrawTextPanel(c, 10, 10, clWhite, "Wind: 12 kn");
    const PanelRect two = DrawTextPanel(c, 10, 100, clWhite, "Wind: 12 kn\r\nWave: 2.5 m\r\n");
    EXPECT_EQ(one.left, 12);
    EXPECT_EQ(one.top, 10);
    EXPECT_GT(one.right - one.left, 20);
    EXPECT_EQ((two.bottom - two.top), 2 * (one.bottom - one.top)) << "two lines, the break at the end adds none";
}

TEST_F(DrawingPrimitives, InfoLabelNeedsLengthUnlessForced)
{
    Canvas c(&image, state);
    // Manhattan length 120 + 70 = 190: too short.
    EXPECT_FALSE(DrawInfoLabel(c, "A", {10, 10}, {130, 80}, 45, "B", false, true));
    EXPECT_TRUE(overlayContext().state.InfoLabelList.empty());
    EXPECT_TRUE(DrawInfoLabel(c, "A", {10, 10}, {130, 80}, 45, "B", true, true));
    EXPECT_EQ(overlayContext().state.InfoLabelList.size(), 2u);
}

TEST_F(DrawingPrimitives, InfoLabelSidesFollowTheDirection)
{
    Canvas c(&image, state);
    auto& list = overlayContext().state.InfoLabelList;
    // Heading 135: text1 below-left, text2 above-right of the middle (400, 300).
    ASSERT_TRUE(DrawInfoLabel(c, "T1", {300, 200}, {500, 400}, 135, "T2", false, true));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].x, 375);
    EXPECT_EQ(list[0].y, 315);
    EXPECT_EQ(list[1].x, 425);
    EXPECT_EQ(list[1].y, 285);
    list.clear();
    // Heading 45 the other way round; a negative direction counts + 360 (-315 = 45).
    ASSERT_TRUE(DrawInfoLabel(c, "T1", {300, 400}, {500, 200}, -315, "T2", false, true));
    EXPECT_EQ(list[0].y, 285);
    EXPECT_EQ(list[1].y, 315);
}

TEST_F(DrawingPrimitives, InfoLabelOnTheVisiblePartOfTheSegment)
{
    Canvas c(&image, state);
    auto& list = overlayContext().state.InfoLabelList;
    // From far left of the 800 x 600 box across to (400, 300): visible part (0, 300)-(400, 300), middle 200.
    ASSERT_TRUE(DrawInfoLabel(c, "X", {-600, 300}, {400, 300}, 90, "", false, true));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].x, 200 - 25);
    // A segment entirely outside meets no edge: nothing.
    EXPECT_FALSE(DrawInfoLabel(c, "X", {-600, -300}, {-100, -50}, 90, "", false, true));
}

// A label is written on the chart itself, without a box: a solid brush that an earlier drawing left on the
// canvas (the route's waypoint squares) must not fill the text's background (the course and speed of a leg
// stood in orange on the route's red).
TEST_F(DrawingPrimitives, InfoLabelIsWrittenWithoutABoxWhateverBrushWasLeft)
{
    const ColourValue ink = FromRgb(255, 128, 0), left = FromRgb(220, 0, 0);
    paletteColours().NINFO = ink;
    for (const BrushStyle style : {BrushStyle::Solid, BrushStyle::Clear}) {
        image = WhiteImage({200, 200});
        Canvas c(&image, state);
        c.Brush().colour = left;
        c.Brush().style = style;
        ASSERT_TRUE(DrawInfoLabel(c, "270T", {10, 100}, {190, 100}, 90, "5.0kn", true, false));
        EXPECT_GT(CountColour(image, ink), 0) << "the texts are written";
        EXPECT_EQ(CountColour(image, left), 0) << "brush style " << static_cast<int>(style) << " left: the texts stand on a box";
    }
}

TEST_F(DrawingPrimitives, SegmentArrowsAtTheMiddle)
{
    const ColourValue ink = FromRgb(0, 120, 0);
    Canvas c(&image, state);
    c.Pen().colour = ink;
    EXPECT_FALSE(DrawSegmentArrows(c, 1, {10, 10}, {60, 60}, 0, false));
    EXPECT_TRUE(DrawSegmentArrows(c, 1, {10, 100}, {250, 100}, M_PI / 2, false));
    EXPECT_GT(CountColour(image, ink, QRect(110, 85, 25, 30)), 0) << "the arrow at the middle (130, 100)";
}

}  // namespace
}  // namespace orveld

namespace orveld {
namespace {

using namespace overlaytest;

// The one-pass parallel lines draw exactly the union of the separate offset lines, in every direction and
// pattern, also where they leave the bitmap.
TEST(CanvasRaster, ParallelLinesEqualTheSeparateLines)
{
    static constexpr QPoint kOffsets[] = {{0, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}, {1, 1}, {1, -1}};
    const std::pair<QPoint, QPoint> segments[] = {{{10, 10}, {190, 10}}, {{190, 150}, {5, 20}},  {{100, 5}, {110, 195}},
                                                  {{-50, 80}, {250, 120}}, {{30, 30}, {31, 170}}, {{150, 150}, {150, 150}}};
    for (PenStyle style : {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot, PenStyle::DashDotDot})
        for (const auto& [a, b] : segments)
            for (int n : {3, 5, 7}) {
                QImage one = WhiteImage({200, 200}), many = WhiteImage({200, 200});
                {
                    CanvasState s;
                    Canvas c(&one, s);
                    c.Pen().style = style;
                    c.ParallelLines(a, b, std::span<const QPoint>(kOffsets, static_cast<std::size_t>(n)));
                }
                {
                    CanvasState s;
                    Canvas c(&many, s);
                    c.Pen().style = style;
                    for (int i = 0; i < n; ++i) c.Line(a + kOffsets[i], b + kOffsets[i]);
                }
                EXPECT_EQ(CountDifferent(one, many), 0) << "style " << static_cast<int>(style) << " lines " << n;
            }
}

// Lines wider than one pixel and one-pixel lines far outside the bitmap: clipped, nothing written outside.
TEST(CanvasRaster, LinesFarOutsideAreClipped)
{
    QImage image = WhiteImage({100, 100});
    CanvasState s;
    Canvas c(&image, s);
    c.Pen().colour = FromRgb(255, 0, 0);
    c.Pen().width = 3;
    c.Line({-1000000000, 50}, {1000000000, 50});
    c.Pen().width = 1;
    c.Pen().style = PenStyle::Dash;
    c.Line({-2000000000, -2000000000}, {2000000000, 2000000000});
    EXPECT_EQ(CountColour(image, FromRgb(255, 0, 0), QRect(0, 49, 100, 3)), 300) << "rows 49 to 51";
    EXPECT_EQ(CountColour(image, FromRgb(255, 0, 0), QRect(0, 0, 100, 49)), 49 - 2 * 6) << "the diagonal dashed above: dashes 18 on, 6 off";
}

// Lines wider than one pixel are the union of their square stamps (width w: from -(w-1)/2 to w/2 about each
// step's point, end point included), in every direction, also where they leave the bitmap.
TEST(CanvasRaster, WideLinesAreTheUnionOfTheirStamps)
{
    const std::pair<QPoint, QPoint> segments[] = {{{10, 10}, {190, 10}},   {{190, 150}, {5, 20}}, {{100, 5}, {110, 195}},
                                                  {{-50, 80}, {250, 120}}, {{30, 30}, {31, 170}}, {{5, 195}, {195, 5}},
                                                  {{150, 150}, {20, 149}}, {{60, 60}, {60, 60}},  {{0, 0}, {199, 199}}};
    const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    for (int width : {2, 3, 4})
        for (const auto& [a, b] : segments) {
            QImage drawn = WhiteImage({200, 200}), expected = WhiteImage({200, 200});
            {
                CanvasState s;
                Canvas c(&drawn, s);
                c.Pen().width = width;
                c.Pen().colour = FromRgb(200, 0, 0);
                c.Line(a, b);
            }
            const std::int64_t dx = b.x() - a.x(), dy = b.y() - a.y(), n = std::max(std::abs(dx), std::abs(dy));
            const int before = (width - 1) / 2, after = width / 2;
            for (std::int64_t k = 0; k <= n && n > 0; ++k) {   // a line of no length draws nothing
                const std::int64_t m = std::max<std::int64_t>(n, 1);
                const int x = a.x() + static_cast<int>(floorDiv(2 * dx * k + m, 2 * m));
                const int y = a.y() + static_cast<int>(floorDiv(2 * dy * k + m, 2 * m));
                for (int oy = -before; oy <= after; ++oy)
                    for (int ox = -before; ox <= after; ++ox)
                        if (x + ox >= 0 && x + ox < 200 && y + oy >= 0 && y + oy < 200) expected.setPixel(x + ox, y + oy, Rgb(FromRgb(200, 0, 0)));
            }
            EXPECT_EQ(CountDifferent(drawn, expected), 0) << "width " << width << " from " << a.x() << "," << a.y() << " to " << b.x() << ","
                                                          << b.y();
        }
}

}  // namespace
}  // namespace orveld
