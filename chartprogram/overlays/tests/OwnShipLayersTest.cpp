/*
 * Tests how own ship's symbol, vector, heading line, track and radar cursor are computed and
 * drawn. The fixture puts own ship at the centre of an 800 x 600 view and hands the overlay
 * context two white images, one for the overlay and one for the chart. A test sets inputs in that
 * context, runs one OwnShipLayers step on a Canvas and then checks pixels, the global RepaintRect
 * or the track ring. The ring is stored inside the settings image, so the reset in SetUp empties
 * it as well.
 */
#include "chartprogram/overlays/OwnShipLayers.h"

#include "OverlayTestSupport.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/OwnTrackRing.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace overlaytest;

class OwnShip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset has to come first: it also resets the context whose inputs are filled below.
        ResetOverlayWorld();
        OverlayContext& ctx = overlayContext();
        OwnShipInputs& own = ctx.in.own;
        own.OwnShipPos = own.ShipRefPos = view.centre();
        own.OwnShipScreenPoint = view.point(view.centre());
        own.latitudeDeg = -32.475;
        own.longitudeDeg = 60.92;
        own.OwnSourceType = 1;
        own.PositionValid = true;
        ctx.in.ui.now = 1700000000;
        // The context keeps pointers to these images, so they are fixture members that live as
        // long as the test.
        ctx.ChartBitmap = &chartImage;
        ctx.OverlayBitmap = &image;
    }
    PlainView view;
    QImage image = WhiteImage();
    QImage chartImage = WhiteImage();
    // One state for each bitmap; it outlives the short-lived Canvas objects that are opened on
    // that bitmap in turn.
    CanvasState state, chartState;
};

TEST_F(OwnShip, SymbolAtItsPoint)
{
    overlayContext().in.settings.shipsign = true;
    {
        // The Canvas gets a block of its own, here and below, so that it is gone before the image
        // is read.
        Canvas c(&image, state);
        OwnShipLayers(overlayContext()).OwnShipSymbol(c);
    }
    const QPoint p = overlayContext().in.own.OwnShipScreenPoint;
    const ColourValue ships = paletteColours().SHIPS;
    // A ring's edge may round to either of two neighbouring pixels, so both are accepted: 11 or 12
    // for the outer ring, 5 or 6 for the inner.
    EXPECT_TRUE(PixelIs(image, p.x() + 11, p.y(), ships) || PixelIs(image, p.x() + 12, p.y(), ships));
    EXPECT_TRUE(PixelIs(image, p.x() + 5, p.y(), ships) || PixelIs(image, p.x() + 6, p.y(), ships));
    EXPECT_FALSE(PixelIs(image, p.x(), p.y(), ships)) << "two rings, the centre clear";
    // The box reaches 20 pixels to each side of the point. Equal counts inside it and in the whole
    // image prove that nothing was drawn farther out.
    EXPECT_EQ(CountColour(image, ships, QRect(p.x() - 20, p.y() - 20, 41, 41)), CountColour(image, ships));
    EXPECT_EQ(RepaintRect, (ScreenRect{p.x() - 16, p.y() - 16, p.x() + 16, p.y() + 16}));
}

// The ship's length in pixels decides between its outline and the circle symbol. The same ship
// inputs are drawn twice, with just the length and the pixels per NM changed in between. Since
// shipsign is off, that setting does not ask for the circle expected first.
TEST_F(OwnShip, HundredMetreShipAtFiftyPixelsPerMileIsTheCircle)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.shipoutline = true;
    ctx.in.settings.shipsign = false;
    ctx.in.own.boat_length = 100;
    // The outline is given as polar corners, a distance in NM with an angle in radians at the same
    // index; the corners at plus and minus 0.8 and 2.8 mirror each other.
    ctx.in.own.outlineDistanceNm = {0.03, 0.01, 0.02, 0.02, 0.01};
    ctx.in.own.outlineAngleRad = {0, 0.8, 2.8, -2.8, -0.8};
    sensorTimeouts().store(4, 5);   // heading delivering
    chartDisplayValues().PixelsPerNm = 50;
    chartDisplayValues().PixelsPerMm = 3.7;
    // 100 x 50 / 1852 = 2 pixels, below 3 x 3.7 = 11: the circle symbol (no valid heading forces it).
    {
        Canvas c(&image, state);
        OwnShipLayers(ctx).OwnShipSymbol(c);
    }
    const QPoint p = ctx.in.own.OwnShipScreenPoint;
    EXPECT_TRUE(PixelIs(image, p.x() + 11, p.y(), paletteColours().SHIPS) || PixelIs(image, p.x() + 12, p.y(), paletteColours().SHIPS));
    // 300 m at 200 px/NM: 32 pixels, the outline (no circles).
    QImage outline = WhiteImage();
    ctx.in.own.boat_length = 300;
    chartDisplayValues().PixelsPerNm = 200;
    {
        CanvasState s;
        Canvas c(&outline, s);
        OwnShipLayers(ctx).OwnShipSymbol(c);
    }
    EXPECT_GT(CountColour(outline, paletteColours().SHIPS), 5);
    // At 200 pixels per NM the farthest corner, 0.03 NM, is 6 pixels out, so ship colour at 11 or
    // 12 pixels could come only from the circle.
    EXPECT_FALSE(PixelIs(outline, p.x() + 12, p.y(), paletteColours().SHIPS));
    EXPECT_FALSE(PixelIs(outline, p.x() + 11, p.y(), paletteColours().SHIPS));
}

// 10 knots for 6 minutes is 10 x 6 / 60 = 1 NM. The end is kept both as a position and as a screen
// point, and the two must agree.
TEST_F(OwnShip, VectorEndOneMileAheadAtTenKnotsForSixMinutes)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.VectorMinutes = 6;
    ctx.in.own.OwnSog = 10;
    ctx.in.own.OwnCog = 45;
    OwnShipLayers(ctx).VectorEnd(true);
    double distance = 0, bearing = 0;
    ASSERT_EQ(InvPosComputation(ctx.in.own.OwnShipPos, ctx.state.OwnVectorEnd, &distance, &bearing), 0);
    EXPECT_NEAR(distance, 1.0, 1e-6);
    EXPECT_NEAR(rad2deg(bearing), 45.0, 1e-3);
    const QPoint end = view.point(ctx.state.OwnVectorEnd);
    EXPECT_EQ(ctx.state.OwnVectorEndPoint, end);
    EXPECT_EQ(RepaintRect, (ScreenRect{end.x() - 10, end.y() - 10, end.x() + 10, end.y() + 10}));
    // Without speed the vector has no length, so its end falls back on own ship's position.
    ctx.in.own.OwnSog = 0;
    OwnShipLayers(ctx).VectorEnd(false);
    EXPECT_EQ(ctx.state.OwnVectorEnd, ctx.in.own.OwnShipPos);
}

// The greater the course change, the lower the threshold. The change is taken the short way across
// north: 358 to 2 is 4 degrees and 0 to 359 is 1. The cases sit on the steps: 3.9 degrees still
// gives 160 but 4 gives 80, 5 gives 80 but 6 gives 40, and 19.9 gives 10 but 20 gives 5.
TEST_F(OwnShip, RecordThresholdByCourseChange)
{
    struct Case {
        double ref, course;
        int threshold;
    };
    const Case cases[] = {{358, 2, 80}, {0, 3.9, 160}, {10, 5, 80}, {100, 94, 40}, {0, 13.4, 20},
                          {0, 19.9, 10}, {0, 20, 5},   {350, 170, 5}, {0, 359, 160}};
    for (const Case& k : cases) EXPECT_EQ(OwnShipLayers::RecordThreshold(k.ref, k.course), k.threshold) << k.ref << "->" << k.course;
}

// The ring has 720 entries, so after the write to 719 the next index is 0. An entry takes 16 bytes
// with y at offset 4, which puts this one's y at byte 719 x 16 + 4 = 11508 of the settings record.
TEST_F(OwnShip, RingIndexWrapsAfterEntry719)
{
    OverlayContext& ctx = overlayContext();
    SetOwnTrackIndex(719);
    ctx.state.TrackMarkPending = true;
    ctx.in.own.OwnSog = 12.34;
    ctx.in.own.OwnCog = 123.45;
    ctx.in.own.depthMetres = 15.5;
    {
        Canvas o(&image, state), c(&chartImage, chartState);
        OwnShipLayers(ctx).TrackStep(o, c, true);
    }
    EXPECT_EQ(OwnTrackIndex(), 0);
    const OwnTrackEntry e = OwnTrackRingEntry(719);
    EXPECT_EQ(e.x, ctx.in.own.OwnShipPos.x);
    EXPECT_EQ(e.y, ctx.in.own.OwnShipPos.y);
    // Speed, course and depth are stored in tenths and the rest is cut off: 12.34 becomes 123,
    // 123.45 becomes 1234 and 15.5 becomes 155.
    EXPECT_EQ(e.speed, 123);
    EXPECT_EQ(e.course, 1234);
    EXPECT_EQ(e.time, 1700000000);
    EXPECT_EQ(OwnTrackMarked(719), 1);
    EXPECT_EQ(OwnTrackSensor(719)[0], 155);
    // The pending mark is used up by the entry that carries it, so the following entry is not
    // marked by it again.
    EXPECT_FALSE(ctx.state.TrackMarkPending);
    // The ring lies in the settings record: at its very start, the index right behind it.
    EXPECT_EQ(settingsImage().read<std::int32_t>(719 * 16 + 4), ctx.in.own.OwnShipPos.y);
    EXPECT_EQ(settingsImage().get(SettingsFields::past_track_index), 0);
}

TEST_F(OwnShip, RingIsSavedAndRestoredWithTheSettingsRecord)
{
    SetOwnTrackEntry(12, {deg2nrm(60.9), deg2nrm(-32.4), 905, 123, 1700000000});
    SetOwnTrackIndex(13);
    SetOwnTrackMarked(12, 1);
    SetOwnTrackSensor(12, {155, 1234, -20, 7});
    const std::string record = settingsRecordBytes(settingsImage());
    // Clearing between save and load makes sure that the values checked below come out of the
    // record bytes and are not left over in memory.
    settingsImage().clear();
    ASSERT_EQ(readSettingsRecordBytes(settingsImage(), record, true), SettingsRecordStatus::Valid);
    EXPECT_EQ(OwnTrackRingEntry(12), (OwnTrackEntry{deg2nrm(60.9), deg2nrm(-32.4), 905, 123, 1700000000}));
    EXPECT_EQ(OwnTrackIndex(), 13);
    EXPECT_EQ(OwnTrackMarked(12), 1);
    EXPECT_EQ(OwnTrackSensor(12), (std::array<std::int16_t, 4>{155, 1234, -20, 7}));
}

// Indexes outside 0 to 719 are tolerated on both sides: reads give zero or an empty entry, and
// writes are dropped.
TEST_F(OwnShip, DamagedRingIndexFromTheSettingsFileReadsAsZero)
{
    settingsImage().set(SettingsFields::past_track_index, 5000);
    EXPECT_EQ(OwnTrackIndex(), 0);
    settingsImage().set(SettingsFields::past_track_index, -7);
    EXPECT_EQ(OwnTrackIndex(), 0);
    EXPECT_EQ(OwnTrackRingEntry(720), OwnTrackEntry{});
    SetOwnTrackEntry(-1, {1, 2, 3, 4, 5});   // nothing written outside the ring
    SetOwnTrackMarked(720, 1);
    // Reading as zero does not repair the stored value: the field still holds -7, and neither
    // write above has touched it.
    EXPECT_EQ(settingsImage().get(SettingsFields::past_track_index), -7);
}

TEST_F(OwnShip, TrackStepOnlyInFullCycles)
{
    OverlayContext& ctx = overlayContext();
    RepaintRectOpen = true;
    {
        Canvas o(&image, state), c(&chartImage, chartState);
        OwnShipLayers(ctx).TrackStep(o, c, false);
    }
    // The partial cycle closes the rectangle that was opened above and does not seed a new one.
    EXPECT_FALSE(RepaintRectOpen);
    // A full cycle re-seeds the rectangle around own ship...
    {
        Canvas o(&image, state), c(&chartImage, chartState);
        OwnShipLayers(ctx).TrackStep(o, c, true);
    }
    const QPoint p = ctx.in.own.OwnShipScreenPoint;
    EXPECT_TRUE(RepaintRectOpen);
    // The seeded rectangle is not symmetric: it reaches 40 pixels to the right but 20 to the other
    // sides.
    EXPECT_EQ(RepaintRect, (ScreenRect{p.x() - 20, p.y() - 20, p.x() + 40, p.y() + 20}));
    // ... except during a drag, which keeps the drag's whole-box rectangle.
    ctx.state.ChartDragActive = true;
    RepaintRect = ScreenRect{0, 0, 800, 600};
    {
        Canvas o(&image, state), c(&chartImage, chartState);
        OwnShipLayers(ctx).TrackStep(o, c, true);
    }
    EXPECT_EQ(RepaintRect, (ScreenRect{0, 0, 800, 600}));
}

TEST_F(OwnShip, TrackSegmentAndTimeLabelWhileUnderWay)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.own.OwnSog = 8;
    ctx.in.own.OwnCog = 90;
    ctx.state.previousSet = true;
    ctx.state.previousOwnPos = Deg(60.90, -32.475);
    {
        Canvas o(&image, state), c(&chartImage, chartState);
        OwnShipLayers(ctx).TrackStep(o, c, true);
    }
    // The position is read after the step, so this relies on TrackStep leaving previousOwnPos
    // alone; LiveTrackAndGrids is the call that moves it on to own ship.
    const QPoint a = view.point(ctx.state.previousOwnPos), b = ctx.in.own.OwnShipScreenPoint;
    // Both positions share a latitude, so the segment runs level. The strip stops 3 pixels short
    // of its ends to keep clear of what is drawn at the points themselves.
    const QRect between(QPoint(a.x() + 3, a.y() - 2), QPoint(b.x() - 3, b.y() + 2));
    EXPECT_GT(CountColour(chartImage, paletteColours().PSTRK, between), 10) << "into the chart bitmap";
    EXPECT_GT(CountColour(image, paletteColours().PSTRK, between), 10) << "and the overlay";
}

// The screen direction is heading minus chart rotation, 90 - 90 = 0, straight up. Only the
// ChartRotation input is turned; the view keeps rotation 0, so own ship's point stays where it
// was.
TEST_F(OwnShip, HeadingLineTurnsWithTheChart)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.own.headingValidCountdown = 3;
    ctx.in.own.OwnHdt = 90;
    ctx.in.ui.ChartRotation = 90;   // heading 090 on a chart turned by 90 points up the screen
    {
        Canvas c(&image, state);
        OwnShipLayers(ctx).HeadingAndVector(c);
    }
    const QPoint p = ctx.in.own.OwnShipScreenPoint;
    const ColourValue ships = paletteColours().SHIPS;
    EXPECT_TRUE(PixelIs(image, p.x(), p.y() - 200, ships));
    EXPECT_FALSE(PixelIs(image, p.x() + 200, p.y(), ships));
    EXPECT_TRUE(PixelIs(image, p.x() + 29, p.y(), ships)) << "the beam line across, at least 30 each side";
}

TEST_F(OwnShip, RadarCursorNotDrawnOnOwnShip)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.own.radarCursorPresent = true;
    ctx.in.own.radarAntennaPos = ctx.in.own.OwnShipPos;
    ctx.in.own.radarCursorBearing = 90;
    ctx.in.own.radarCursorRange = 1;   // 0.01 NM
    {
        Canvas c(&image, state);
        OwnShipLayers(ctx).RadarCursor(c, true);
    }
    EXPECT_EQ(CountColour(image, paletteColours().ARPAT), 0);
    ctx.in.own.radarCursorRange = 100;   // 1 NM east
    {
        Canvas c(&image, state);
        OwnShipLayers(ctx).RadarCursor(c, true);
    }
    EXPECT_GT(CountColour(image, paletteColours().ARPAT), 40);
}

TEST_F(OwnShip, LiveSegmentIntoBothBitmaps)
{
    OverlayContext& ctx = overlayContext();
    ctx.state.previousSet = true;
    ctx.state.previousOwnPos = Deg(60.90, -32.47);
    {
        Canvas o(&image, state), c(&chartImage, chartState);
        OwnShipLayers(ctx).LiveTrackAndGrids(o, c, true);
    }
    EXPECT_GT(CountColour(chartImage, paletteColours().PSTRK), 10);
    EXPECT_GT(CountColour(image, paletteColours().PSTRK), 10);
    // The new position becomes the start of the next segment, so successive calls join up.
    EXPECT_EQ(ctx.state.previousOwnPos, ctx.in.own.OwnShipPos);
}

// Slot 0 is delivering and slot 1 is not, which suppresses the symbol until mode 2 lifts the need
// for both.
TEST_F(OwnShip, SecondPositionSymbolNeedsBothSlotsOrMode2)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.ship_pos2_show = true;
    ctx.in.own.SecondShipPos = Deg(60.93, -32.47);
    ctx.in.own.SecondShipScreen = view.point(ctx.in.own.SecondShipPos);
    sensorTimeouts().store(0, 5);
    sensorTimeouts().store(1, -1);
    {
        Canvas c(&image, state);
        OwnShipLayers(ctx).SecondPositionSymbol(c);
    }
    EXPECT_EQ(CountColour(image, paletteColours().SYTRK), 0);
    ctx.in.own.positionSourceMode = 2;
    {
        Canvas c(&image, state);
        OwnShipLayers(ctx).SecondPositionSymbol(c);
    }
    EXPECT_GT(CountColour(image, paletteColours().SYTRK), 20);
}

}  // namespace
}  // namespace orveld
