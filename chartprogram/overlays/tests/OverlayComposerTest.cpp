/*
 * Runs whole overlay redraws on in-memory images and checks the resulting pixels, the rectangles
 * handed to the copy hook and the state flags left behind. The fixture points the shared overlay
 * context at its own images and lock; a test then sets inputs or hooks on that context and calls
 * RefreshDisplay once or more. State carries over between calls, so several tests redraw twice and
 * change one input in between. Expected labels are drawn with DrawLabelBox onto a copy of the
 * chart picture and compared within a small area.
 */
#include "chartprogram/overlays/OverlayComposer.h"

#include "OverlayTestSupport.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/EditingLayers.h"
#include "chartprogram/sensors/SensorTimeouts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace orveld {
namespace {

using namespace overlaytest;

class Composer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes before the assignments below, so it cannot undo them.
        ResetOverlayWorld();
        // Unlike the white overlay, so a copied chart picture can be told from an untouched box.
        chart.fill(qRgb(0, 60, 120));   // a "chart picture"
        OverlayContext& ctx = overlayContext();
        ctx.ChartBitmap = &chart;
        ctx.OverlayBitmap = &overlay;
        ctx.OverlayLock = &lock;
        ctx.in.ui.now = 1700000000;
        // Only records the rectangle and moves no pixels, so an empty list means that no copy was
        // requested.
        ctx.hooks.CopyToChartBox = [this](const QRect& r) { copies.push_back(r); };
    }
    QImage chart = WhiteImage();
    QImage overlay = WhiteImage();
    std::recursive_mutex lock;
    std::vector<QRect> copies;
};

TEST_F(Composer, LayerTableInItsFixedOrder)
{
    OverlayComposer composer(overlayContext());
    const auto& layers = composer.Layers();
    // An assertion that stops the test, because the fixed indexes below would read past the end of
    // a shorter table.
    ASSERT_EQ(layers.size(), 39u);
    // Numbers start at 1 while indexes start at 0, so index 28 holds layer 29 and index 34 holds
    // layer 35.
    for (std::size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(layers[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(layers[28].name, "targets");
    EXPECT_EQ(layers[34].name, "own ship");
}

TEST_F(Composer, NothingBeforeStartUpOrWithoutDisplayScale)
{
    OverlayComposer composer(overlayContext());
    overlayContext().in.ui.SystemReady = false;
    composer.RefreshDisplay(true);
    // Readiness is restored before the scale is zeroed, so the second call tests the scale alone.
    overlayContext().in.ui.SystemReady = true;
    chartDisplayValues().DisplayScale = 0;
    composer.RefreshDisplay(false);
    EXPECT_TRUE(copies.empty());
    EXPECT_EQ(CountDifferent(overlay, WhiteImage()), 0) << "the chart box is not touched";
}

TEST_F(Composer, ChartPictureIsCopiedUnderTheOverlays)
{
    OverlayComposer composer(overlayContext());
    composer.RefreshDisplay(false);
    EXPECT_EQ(CountDifferent(overlay, chart), 0);
}

TEST_F(Composer, ChartPictureAndOverlayPointsFollowThePanOffset)
{
    OverlayContext& ctx = overlayContext();
    EXPECT_EQ(ToOverlayPoint(QPoint(10, 20)), QPoint(10, 20)) << "the pan offset stays (0, 0)";
    chart.setPixel(10, 20, qRgb(255, 255, 0));
    ctx.state.PanOffset = QPoint(5, -3);
    EXPECT_EQ(ToOverlayPoint(QPoint(10, 20)), QPoint(15, 17));
    OverlayComposer composer(ctx);
    composer.RefreshDisplay(false);
    const QPoint p = ToOverlayPoint(QPoint(10, 20));
    // The mask drops the alpha byte, leaving only red, green and blue to compare.
    EXPECT_EQ(overlay.pixel(p) & 0xFFFFFFu, qRgb(255, 255, 0) & 0xFFFFFFu) << "the chart pixel lands at its overlay point";
}

TEST_F(Composer, InteractiveRedrawThatDrawsNothingCopiesThePreviousArea)
{
    OverlayComposer composer(overlayContext());
    // Plays the part of an area left by an earlier redraw; it must survive a redraw that adds
    // nothing to it.
    RepaintRect = ScreenRect{100, 100, 200, 150};
    RepaintRectOpen = true;
    composer.RefreshDisplay(false);
    EXPECT_EQ(RepaintRect, (ScreenRect{100, 100, 200, 150}));
    ASSERT_EQ(copies.size(), 1u);
    // Right and bottom are exclusive in ScreenRect but inclusive in QRect's two-point form, so 200
    // and 150 become 199 and 149.
    EXPECT_EQ(copies[0], QRect(QPoint(100, 100), QPoint(199, 149)));
}

TEST_F(Composer, VanishedBearingLineIsErasedByTheNextCopy)
{
    OverlayContext& ctx = overlayContext();
    const ColourValue ink = FromRgb(255, 0, 255);
    ctx.hooks.toolLayer = [&](int layer, Canvas& c, bool) {
        if (layer != 3 || !ctx.in.ui.BearingBtn) return;
        DrawStyledLine(c, ink, 2, {400, 300}, {700, 100}, kStyleSolid);
        // The line's extent widened by 2 pixels on each side: 400 to 700 becomes 398 to 702, and
        // 100 to 300 becomes 98 to 302.
        AddRepaintRect(398, 98, 702, 302);
    };
    OverlayComposer composer(ctx);
    ctx.in.ui.BearingBtn = true;
    composer.RefreshDisplay(false);
    QImage box = overlay;   // what the chart box shows after the first copy
    // Proves the line was drawn at all; otherwise the final count of zero would mean nothing.
    EXPECT_GT(CountColour(box, ink), 100);
    ctx.in.ui.BearingBtn = false;
    composer.RefreshDisplay(false);
    ASSERT_EQ(copies.size(), 2u);
    // The second redraw reports no area for the line, so this coverage has to come from the area
    // remembered from the first.
    EXPECT_TRUE(copies[1].contains(QRect(QPoint(400, 100), QPoint(699, 299)))) << "the old area is copied";
    // The copy brings the chart picture back where the line was.
    for (int y = copies[1].top(); y <= copies[1].bottom(); ++y)
        for (int x = copies[1].left(); x <= copies[1].right(); ++x) box.setPixel(x, y, overlay.pixel(x, y));
    EXPECT_EQ(CountColour(box, ink), 0);
}

TEST_F(Composer, LayerThatThrowsReleasesTheLockAndCopiesNothing)
{
    OverlayContext& ctx = overlayContext();
    ctx.hooks.UpdateReadouts = [] { throw std::runtime_error("read-out failed"); };
    OverlayComposer composer(ctx);
    EXPECT_THROW(composer.RefreshDisplay(true), std::runtime_error);
    EXPECT_TRUE(copies.empty());
    std::atomic<bool> taken{false};
    // The mutex is recursive, so try_lock on this thread would succeed even if the lock were still
    // held. Only another thread can show that it was released.
    std::thread other([&] {
        if (lock.try_lock()) {
            taken = true;
            lock.unlock();
        }
    });
    other.join();
    EXPECT_TRUE(taken) << "the overlay lock is free again";
}

TEST_F(Composer, NoOwnMotionDataFollowsThePositionAndCourseSensors)
{
    OverlayComposer composer(overlayContext());
    composer.RefreshDisplay(false);
    EXPECT_TRUE(overlayContext().state.NoOwnMotionData);
    // Nothing else changes between the two redraws, so the flag must be worked out anew on each
    // call.
    sensorTimeouts().store(2, 3);   // COG/SOG 1 delivering
    composer.RefreshDisplay(false);
    EXPECT_FALSE(overlayContext().state.NoOwnMotionData);
}

TEST_F(Composer, OwnShipLayersWaitForAValidPosition)
{
    PlainView view;
    OverlayContext& ctx = overlayContext();
    ctx.in.own.OwnShipPos = ctx.in.own.ShipRefPos = view.centre();
    ctx.in.own.OwnShipScreenPoint = view.point(view.centre());
    ctx.in.own.OwnSourceType = 1;
    ctx.in.settings.shipsign = true;
    OverlayComposer composer(ctx);
    composer.RefreshDisplay(true);
    // Everything except PositionValid is already set, so the missing ship colour is down to the
    // invalid position.
    EXPECT_EQ(CountColour(overlay, paletteColours().SHIPS), 0);
    ctx.in.own.PositionValid = true;
    composer.RefreshDisplay(true);
    EXPECT_GT(CountColour(overlay, paletteColours().SHIPS), 20);
    const QPoint p = ctx.in.own.OwnShipScreenPoint;
    ASSERT_FALSE(copies.empty());
    // Both corners are inclusive, so this is a 32 by 32 pixel square around the ship, looked for
    // in the latest copy.
    EXPECT_TRUE(copies.back().contains(QRect(p - QPoint(16, 16), p + QPoint(15, 15))));
}

TEST_F(Composer, ThirdRoutePointDrawsTwoLegsAndWritesThree)
{
    OverlayContext& ctx = overlayContext();
    R_typ& route = *EditedRoute();
    route.state = 2;
    route.count = 3;
    // Two points are already placed and the cursor supplies the third.
    ctx.in.edit.EditPointCount = 2;
    ctx.in.edit.bearingOrigin = QPoint(300, 300);
    ctx.in.ui.ChartMousePoint = QPoint(500, 200);
    std::vector<int> legs, turns;
    ctx.hooks.DrawRouteLeg = [&](Canvas&, int from, QPoint) { legs.push_back(from); };
    ctx.hooks.ComputeWaypointTurn = [&](int i) { turns.push_back(i); };
    OverlayComposer composer(ctx);
    composer.RefreshDisplay(false);
    EXPECT_EQ(legs, (std::vector<int>{0, 1}));
    // The vectors also compare call order: the turn at index 2 is computed before the one at index
    // 1.
    EXPECT_EQ(turns, (std::vector<int>{2, 1}));
    QImage three = chart;
    {
        CanvasState s;
        Canvas c(&three, s);
        // The box sits 6 pixels left of and 12 above the cursor: (500, 200) gives (494, 188).
        DrawLabelBox(c, 494, 188, paletteColours().TargetMarkColours[1], "3", paletteColours().TargetMarkColours[6]);
    }
    EXPECT_EQ(CountDifferent(overlay, three, QRect(490, 185, 30, 30)), 0) << "the label box \"3\" at the cursor";
    // The comparison above would also pass if neither picture showed a box, so the box colour is
    // counted as well.
    EXPECT_GT(CountColour(overlay, paletteColours().TargetMarkColours[1], QRect(494, 188, 20, 20)), 20);
}

TEST_F(Composer, PickLabelWithoutNameShowsTheId)
{
    PlainView view;
    OverlayContext& ctx = overlayContext();
    ctx.in.own.PositionValid = true;
    ctx.in.edit.SelectKind = 3;
    ctx.in.edit.pickLabel = true;
    ctx.in.edit.pickedId = 42;
    ctx.in.ui.ChartMousePoint = QPoint(200, 200);
    OverlayComposer composer(ctx);
    composer.RefreshDisplay(true);
    // The request works once: the redraw that handles it also clears it.
    EXPECT_FALSE(ctx.in.edit.pickLabel);
    QImage expected = chart;
    {
        CanvasState s;
        Canvas c(&expected, s);
        // Here the offset is 6 right and 10 up, so the cursor at (200, 200) gives (206, 190).
        DrawLabelBox(c, 206, 190, SchemeWindowColour(), "id.42", paletteColours().TargetMarkColours[6]);
    }
    EXPECT_EQ(CountDifferent(overlay, expected, QRect(200, 185, 80, 30)), 0);
}

TEST_F(Composer, WaypointLabelShowsOnlyTheFirstLineOfItsText)
{
    PlainView view;
    OverlayContext& ctx = overlayContext();
    ctx.in.own.PositionValid = true;
    R_typ& route = *EditedRoute();
    route.count = 2;
    route.wp[1].screen_x = 300;
    route.wp[1].screen_y = 300;
    // The text has to be cut before the carriage return, not just before the line feed, to match
    // the expected label.
    route.wp[1].remark = "PILOT BOARDING\r\nVHF 12";
    ctx.in.edit.labelWaypoint = 1;
    OverlayComposer composer(ctx);
    composer.RefreshDisplay(false);
    QImage expected = chart;
    {
        CanvasState s;
        Canvas c(&expected, s);
        DrawLabelBox(c, 308, 300, SchemeWindowColour(), "PILOT BOARDING", paletteColours().TargetMarkColours[6]);
    }
    // The area reaches well below and to the right of the label, so a second line drawn under or
    // after the first would show as a difference.
    EXPECT_EQ(CountDifferent(overlay, expected, QRect(300, 290, 300, 60)), 0);
}

}  // namespace
}  // namespace orveld
