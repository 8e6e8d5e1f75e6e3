/*
 * Draws calculator lines of position onto a white image and then checks pixels, the screen points
 * left in the LOP slots and the repaint rectangle. A fake calculator, reached through the overlay
 * context, decides which lines are checked and whether they are extended, while the slots hold the
 * geographic ends. Calculator lines count from 1 and slots from 0, so checked[5] goes with slot 4.
 * Each canvas sits in an inner block that closes before the image is examined.
 */
#include "chartprogram/overlays/MarCalcLines.h"

#include "OverlayTestSupport.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/overlays/OverlayContext.h"

#include <gtest/gtest.h>

#include <array>

namespace orveld {
namespace {

using namespace overlaytest;

struct FakeCalculator : MarineCalculatorAccess {
    // Seven entries let the one-based line numbers used in these tests index directly, without
    // subtracting one.
    std::array<bool, 7> checked{};
    std::array<std::string, 7> texts{}, times{};
    bool extend = false;
    bool LopChecked(int line) const override { return checked[static_cast<std::size_t>(line)]; }
    std::string LopText(int line) const override { return texts[static_cast<std::size_t>(line)]; }
    std::string LopTime(int line) const override { return times[static_cast<std::size_t>(line)]; }
    bool ExtendLops() const override { return extend; }
};

class MarCalc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOverlayWorld();
        resetLopSlotsForTesting();
        overlayContext().calculator = &calc;
    }
    GeoPoint at(QPoint p) const
    {
        GeoPoint g;
        (void)view.view->ScreenToGeoPoint(p, &g);
        return g;
    }
    // Screen pixels are turned into positions through the view, so a test can state its
    // expectation in pixels. Set 6 fills the transferred ends in addition to the ordinary ones,
    // not instead of them.
    void setLine(int index, QPoint start, QPoint end, int set = 0)
    {
        LopSlot& s = lopSlots().slot(index);
        s.anchor = at(start);
        s.second = at(end);
        if (set == 6) {
            s.transferredAnchor = at(start);
            s.transferredSecond = at(end);
        }
    }
    PlainView view;
    FakeCalculator calc;
    QImage image = WhiteImage();
    CanvasState state;
};

TEST_F(MarCalc, RangeLineFiveIsACircleOfRadiusFifty)
{
    calc.checked[5] = true;
    setLine(4, {400, 300}, {450, 300});
    {
        Canvas c(&image, state);
        c.Brush().style = BrushStyle::Solid;   // a brush left by an earlier layer never fills the circle
        DrawMarCalcLines(c, 0, 0, 0);
    }
    const ColourValue ninfo = paletteColours().NINFO;
    const QPoint s = lopSlots().slot(4).anchorScreen;
    const QPoint e = lopSlots().slot(4).secondScreen;
    EXPECT_NEAR(s.x(), 400, 1);
    EXPECT_NEAR(e.x() - s.x(), 50, 1);
    for (const QPoint d : {QPoint(0, -50), QPoint(0, 50), QPoint(-50, 0)})
        EXPECT_GT(CountColour(image, ninfo, QRect(s + d - QPoint(2, 2), QSize(5, 5))), 0) << d.x() << "," << d.y();
    // The box reaches at most 30 pixels left and 30 up from the centre, about 42 pixels
    // diagonally, so the outline at radius 50 cannot touch it and any ink would be fill.
    EXPECT_EQ(CountColour(image, ninfo, QRect(s - QPoint(30, 30), QSize(25, 25))), 0) << "not filled";
}

TEST_F(MarCalc, UncheckedOrUnsetLinesAreSkipped)
{
    setLine(0, {100, 100}, {500, 400});
    {
        Canvas c(&image, state);
        DrawMarCalcLines(c, 0, 0, 0);
    }
    EXPECT_EQ(CountDifferent(image, WhiteImage()), 0);
    calc.checked[1] = true;
    // The line is now checked, so the zero latitude alone must keep it from being drawn.
    lopSlots().slot(0).second.y = 0;   // latitude 0: unset
    {
        Canvas c(&image, state);
        DrawMarCalcLines(c, 0, 0, 0);
    }
    EXPECT_EQ(CountDifferent(image, WhiteImage()), 0);
}

TEST_F(MarCalc, ExtendedBearingLineRunsFromBorderToBorder)
{
    calc.checked[1] = true;
    calc.extend = true;
    setLine(0, {300, 300}, {500, 300});
    {
        Canvas c(&image, state);
        DrawMarCalcLines(c, 0, 0, 0);
    }
    const QPoint s = lopSlots().slot(0).anchorScreen, e = lopSlots().slot(0).secondScreen;
    // The drawn ends replace the original x values 300 and 500. Taking min and max leaves open
    // which end lands on which border.
    EXPECT_NEAR(std::min(s.x(), e.x()), 0, 1);
    EXPECT_NEAR(std::max(s.x(), e.x()), 800, 1);
    EXPECT_NEAR(s.y(), 300, 1);
    // Columns 10 to 109 lie left of the original segment, which starts at 300, so ink here can
    // come only from the extension.
    EXPECT_GT(CountColour(image, paletteColours().NINFO, QRect(10, 299, 100, 3)), 50);
}

TEST_F(MarCalc, ExtendedLineThatMissesTheBoxIsNotDrawn)
{
    calc.checked[2] = true;
    calc.extend = true;
    // A line well above the box, running east: it crosses no edge of the chart box.
    setLine(1, {-400, -500}, {-100, -500});
    const QPoint before(7, 7);
    lopSlots().slot(1).anchorScreen = before;
    {
        Canvas c(&image, state);
        DrawMarCalcLines(c, 0, 0, 0);
    }
    EXPECT_EQ(CountDifferent(image, WhiteImage()), 0);
    EXPECT_EQ(lopSlots().slot(1).anchorScreen, before) << "a line not drawn keeps its screen points";
}

TEST_F(MarCalc, HandPlacedLineHasACircleInsteadOfTheArrow)
{
    calc.checked[1] = true;
    setLine(0, {300, 300}, {600, 300});
    QImage arrow = WhiteImage();
    {
        CanvasState s;
        Canvas c(&arrow, s);
        DrawMarCalcLines(c, 0, 0, 0);
    }
    lopSlots().slot(0).handPlaced = 1;
    {
        Canvas c(&image, state);
        DrawMarCalcLines(c, 0, 0, 0);
    }
    const ColourValue ninfo = paletteColours().NINFO;
    // The arrow's barbs reach 15 pixels along the line and off it; the circle stays within 4.
    EXPECT_GT(CountColour(arrow, ninfo, QRect(305, 290, 12, 8)), 0);
    EXPECT_EQ(CountColour(image, ninfo, QRect(305, 290, 12, 8)), 0);
    EXPECT_GT(CountColour(image, ninfo, QRect(295, 295, 4, 3)), 0);
}

TEST_F(MarCalc, AdvancedSetAddsRepaintAreasAndUsesThePan)
{
    calc.checked[4] = true;
    setLine(3, {400, 300}, {430, 300}, 6);
    {
        Canvas c(&image, state);
        DrawMarCalcLines(c, 6, 10, 0);
    }
    EXPECT_TRUE(RepaintRectOpen);
    EXPECT_NEAR(RepaintRect.left, 380, 1);
    EXPECT_NEAR(RepaintRect.right, 440, 1);
    EXPECT_NEAR(lopSlots().slot(3).transferredAnchorScreen.x(), 400, 1) << "stored without the pan";
    // Both pairs of positions were set, so an untouched default point shows that the draw used the
    // transferred pair by choice.
    EXPECT_EQ(lopSlots().slot(3).anchorScreen, QPoint()) << "the transferred set keeps its own screen points";
}

}  // namespace
}  // namespace orveld
