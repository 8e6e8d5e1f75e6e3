/*
 * Draws single bearing layers into a white image in memory and judges them by counting pixels of
 * one colour, by measuring the box they fill, or by reading back what the drawing wrote. A typical
 * test sets the shared tool, chart and overlay state, calls draw with a layer number, then looks
 * at the image, RepaintRect or the tool's fields. The image keeps what earlier calls drew, so a
 * test that needs a clean look assigns a new white one first. Pixel positions are reckoned from
 * own ship at (400, 300) unless a test moves it.
 */
#include "chartprogram/overlays/BearingLayers.h"
#include "chartprogram/overlays/ObjectEditing.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/OverlayComposer.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/tests/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <climits>

namespace orveld {
namespace {

using namespace overlaytest;

// The box around every pixel of a colour (empty when there is none).
QRect boxOf(const QImage& image, ColourValue colour) {
    // The limits start reversed, so without a match left stays above right and the empty rectangle
    // is returned. Both sides of the comparison get full alpha, so only red, green and blue
    // decide.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    const QRgb want = Rgb(colour) | 0xFF000000;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000) == want) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

class BearingLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This must come before own ship's point is set, or the point would go to the context that
        // is being replaced.
        ResetOverlayWorld();
        resetBearingToolStateForTesting();
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        ctx().in.own.OwnShipScreenPoint = QPoint(400, 300);
        image = WhiteImage();
    }
    void TearDown() override {
        resetBearingToolStateForTesting();
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
    }
    // Each call makes a new Canvas over the same image and CanvasState, so successive layers pile
    // up in the order they are drawn.
    void draw(int layer) {
        Canvas canvas(&image, state);
        DrawBearingLayer(ctx(), layer, canvas, false);
    }
    [[nodiscard]] ColourValue ninfo() const { return paletteColours().NINFO; }

    // The context is made afresh by ResetOverlayWorld: always fetched.
    static OverlayContext& ctx() { return overlayContext(); }
    // Bound before SetUp runs, so it stays good only while the reset changes the state in place
    // and does not replace the object.
    BearingToolState& b = bearingToolState();
    CanvasState state;
    QImage image;
};

// 1.5 NM at 80 pixels per NM is a radius of 120, so the ring spans 280 to 520 across and 180 to
// 420 down. The repaint box goes 2 pixels further on each side: 400 - 122 = 278 and 400 + 122 =
// 522.
TEST_F(BearingLayersTest, VrmRingHasTheRangeAsRadiusAndItsRepaintBox) {
    chartDisplayValues().PixelsPerNm = 80;
    b.vrm[0].panelVisible = true;
    b.vrm[0].value = 1.5;   // 120 pixels
    draw(11);
    EXPECT_EQ(RepaintRect, (ScreenRect{278, 178, 522, 422}));
    const QRect ring = boxOf(image, ninfo());
    ASSERT_FALSE(ring.isNull());
    EXPECT_NEAR(ring.left(), 280, 1);
    EXPECT_NEAR(ring.right(), 520, 1);
    EXPECT_NEAR(ring.top(), 180, 1);
    EXPECT_NEAR(ring.bottom(), 420, 1);
    EXPECT_EQ(CountColour(image, ninfo(), QRect(390, 290, 20, 20)), 0);   // a ring, not a disc
}

// Two rings could show: the marker's with radius 120 and the tool's with radius 100. Their left
// edges, at x = 280 and x = 300, both fall in the counted strip from 270 to 309, while the tool's
// line runs north and the EBL east, away from it.
TEST_F(BearingLayersTest, FromScaleIndex17RingsAreHiddenAndLinesStay) {
    chartDisplayValues().PixelsPerNm = 80;
    b.vrm[1].panelVisible = true;
    b.vrm[1].value = 1.5;
    b.ebl[0].panelVisible = true;
    b.ebl[0].value = 90;
    b.BearingBtn = true;
    ctx().in.ui.ChartMousePoint = QPoint(400, 200);   // the bearing tool's end, 100 px north
    for (const int index : {16, 17, 19}) {
        chartDisplayValues().ScaleIndex = index;
        image = WhiteImage();
        for (int layer : {3, 6, 11}) draw(layer);
        // Ring pixels well away from both lines: left of own ship.
        const int ringPixels = CountColour(image, ninfo(), QRect(270, 200, 40, 200));
        if (index < 17) EXPECT_GT(ringPixels, 0) << index;
        else EXPECT_EQ(ringPixels, 0) << index;
        // The strip counted next begins at x = 600, outside both rings, so the line alone can fill
        // it.
        image = WhiteImage();
        draw(10);
        EXPECT_GT(CountColour(image, ninfo(), QRect(600, 295, 100, 10)), 0) << index;   // the EBL east
    }
}

// Layer 3 works out the tool's origin, end and radius and stores them in the shared state. An
// offset of (30, 40) gives a radius of 50, and the repaint box is one pixel wider on each side.
TEST_F(BearingLayersTest, BearingToolEndFollowsTheCursorOrTheTypedValues) {
    PlainView view;
    // Own ship's geographic and screen positions have to agree here, since the typed 1 NM is
    // expected to come out as pixelsPerNm() pixels to the east.
    ctx().in.own.OwnShipPos = view.centre();
    ctx().in.own.OwnShipScreenPoint = view.point(view.centre());
    const QPoint own = ctx().in.own.OwnShipScreenPoint;
    b.BearingBtn = true;
    ctx().in.ui.ChartMousePoint = own + QPoint(30, 40);
    draw(3);
    EXPECT_EQ(b.ToolOrigin, own);
    EXPECT_EQ(b.ToolEnd, own + QPoint(30, 40));
    EXPECT_EQ(b.ToolRadius, 50);
    EXPECT_EQ(RepaintRect, (ScreenRect{own.x() - 51, own.y() - 51, own.x() + 51, own.y() + 51}));
    // The typed bearing and range of the third bearing panel: 090, 1 NM.
    b.BrgPanelVariant = 2;
    b.EblBearing = 90;
    b.VrmRange = 1.0;
    draw(3);
    EXPECT_NEAR(b.ToolEnd.x() - own.x(), view.pixelsPerNm(), 2);
    EXPECT_NEAR(b.ToolEnd.y(), own.y(), 1);
    // A fixed end stays where it was put.
    b.BrgPanelVariant = 0;
    b.BearingEndFixed = true;
    // The mouse is still 30 right and 40 down from own ship, so an end 10 pixels to the left can
    // only come from this point.
    b.ToPointScreen = own + QPoint(-10, 0);
    draw(3);
    EXPECT_EQ(b.ToolEnd, own + QPoint(-10, 0));
}

// The 7 by 7 box holds 49 pixels. A thin line leaving (100, 100) covers just a few of them, so
// more than 30 means a filled dot.
TEST_F(BearingLayersTest, BearingToolDrawsADotOnlyFromAFixedOrigin) {
    b.BearingBtn = true;
    b.BearingFromPoint = true;
    b.FromPointScreen = QPoint(100, 100);
    ctx().in.ui.ChartMousePoint = QPoint(200, 100);
    draw(3);
    draw(6);
    EXPECT_GT(CountColour(image, ninfo(), QRect(97, 97, 7, 7)), 30);   // the filled dot
    image = WhiteImage();
    // The tool now runs from own ship to (200, 100). The line ends well short of the box, and a
    // ring through that end, radius about 283, misses it too, as the box is over 350 pixels from
    // own ship.
    b.BearingFromPoint = false;
    draw(3);
    draw(6);
    EXPECT_EQ(CountColour(image, ninfo(), QRect(97, 97, 7, 7)), 0);
    b.BearingBtn = false;
    image = WhiteImage();
    draw(3);
    draw(6);
    EXPECT_EQ(CountColour(image, ninfo()), 0);
}

// A bearing of 0 is a real one, due north, so the time to live and not the value has to tell
// whether there is a line to draw.
TEST_F(BearingLayersTest, ExternalBearingLastsWhileItsTimeToLive) {
    b.ExternalBearing = 0;   // north
    b.ExternalBearingTtl = 1;
    draw(7);
    const ColourValue colour = paletteColours().TargetMarkColours[1];
    EXPECT_GT(CountColour(image, colour, QRect(395, 0, 10, 290)), 0);
    image = WhiteImage();
    b.ExternalBearingTtl = 0;
    draw(7);
    EXPECT_EQ(CountColour(image, colour), 0);
}

// Bearing 180 runs down the screen from originScreen. The last strip lies below (400, 300) and
// would catch a line that still started at own ship.
TEST_F(BearingLayersTest, EblFromAnOffsetOriginHasItsDot) {
    b.ebl[1].panelVisible = true;
    b.ebl[1].value = 180;
    b.ebl[1].offset = true;
    b.ebl[1].originScreen = QPoint(100, 100);
    draw(10);
    EXPECT_GT(CountColour(image, ninfo(), QRect(97, 97, 7, 7)), 30);
    EXPECT_GT(CountColour(image, ninfo(), QRect(95, 120, 10, 400)), 0);   // south from the origin
    EXPECT_EQ(CountColour(image, ninfo(), QRect(395, 310, 10, 200)), 0);  // not from own ship
}

// Texts without a usable bearing give 0, so the reciprocal of 180 comes back as 360. North has to
// be typed as 360, which gives 180, because "0" gives 0.
TEST_F(BearingLayersTest, TypedCrossBearingGivesTheReciprocal) {
    struct Case {
        const char* typed;
        double reciprocal;
        const char* left;
    } const cases[] = {{"90", 270, "90"}, {"270", 90, "270"}, {"360", 180, "360"}, {"180,0", 360, "180,0"},
                       {"400", 0, ""},    {"0", 0, "0"},      {"abc", 0, "abc"},   {"", 0, ""}};
    for (const Case& c : cases) {
        // The call may change the text it is given, so it gets a copy: "400" is emptied, whereas
        // "abc" stays as typed.
        std::string field = c.typed;
        EXPECT_DOUBLE_EQ(CrossBearingReciprocal(field), c.reciprocal) << c.typed;
        EXPECT_EQ(field, c.left) << c.typed;
    }
}

// The typed value is the bearing from the cursor back to FromPoint, so the cursor lands on its
// reciprocal. The first draw runs with the line bar, EditBusy and LineKind at their reset values
// and must leave the cursor alone.
TEST_F(BearingLayersTest, CrossBearingMovesTheCursorOnlyWhileALineIsDrawn) {
    PlainView view;
    objectEditState().FromPoint = view.centre();   // the first point of the shape being drawn
    b.edCross = "90";   // the point lies on 270 from the origin
    const GeoPoint east = Deg(60.93, -32.475);
    ctx().in.ui.CursorPos = east;
    draw(17);
    EXPECT_EQ(ctx().in.ui.CursorPos, east);   // no line being drawn
    ctx().in.edit.LineBarVisible = true;
    chartInputState().EditBusy = true;
    chartInputState().LineKind = 2;
    draw(17);
    EXPECT_LT(ctx().in.ui.CursorPos.x, view.centre().x);   // west of the origin now
    // The cursor position is held in two places, and both must carry the moved value.
    EXPECT_EQ(chartInputState().CursorPos, ctx().in.ui.CursorPos);
    // "400" clears the field and moves nothing.
    b.edCross = "400";
    const GeoPoint before = ctx().in.ui.CursorPos;
    draw(17);
    EXPECT_TRUE(b.edCross.empty());
    EXPECT_EQ(ctx().in.ui.CursorPos, before);
}

TEST_F(BearingLayersTest, StationMarkAndRestrictionLine) {
    b.StationMarkBlink = true;
    ctx().state.RemoteMarkScreen = QPoint(200, 200);
    draw(25);
    EXPECT_EQ(RepaintRect, (ScreenRect{186, 186, 214, 214}));
    EXPECT_GT(CountColour(image, paletteColours().TargetMarkColours[1], QRect(190, 190, 21, 21)), 20);
    b.RestrictionState = 2;
    b.FromPointScreen = QPoint(50, 500);
    ctx().in.ui.ChartMousePoint = QPoint(150, 500);
    draw(16);
    // The area is 80 columns wide, so more than 200 red pixels means a line over two pixels thick
    // on average.
    EXPECT_GT(CountColour(image, FromRgb(255, 0, 0), QRect(60, 497, 80, 7)), 200);
}

TEST_F(BearingLayersTest, TheComposerDrawsTheToolLayersThroughItsHook) {
    chartDisplayValues().PixelsPerNm = 80;
    QImage chart = WhiteImage();
    QImage overlay = WhiteImage();
    // The context takes bare pointers, so both images must live until RefreshDisplay has returned.
    ctx().ChartBitmap = &chart;
    ctx().OverlayBitmap = &overlay;
    ctx().hooks.toolLayer = [](int layer, Canvas& c, bool full) { DrawBearingLayer(overlayContext(), layer, c, full); };
    b.vrm[0].panelVisible = true;
    b.vrm[0].value = 1.0;
    OverlayComposer(ctx()).RefreshDisplay(false);
    // A ring of radius 80 is about 500 pixels around, which makes 100 a loose lower bound.
    EXPECT_GT(CountColour(overlay, ninfo()), 100);
}

}  // namespace
}  // namespace orveld
