/*
 * Draws marks, user objects, track time labels and the overview frame onto white images and judges
 * them by pixel colours and by the state left in the overlay context. A made-up symbol bitmap
 * writes its code and colour row into the pixel values, so one pixel tells which cell was copied.
 * The later fixtures derive from MarkSymbols to share that bitmap and the reset of the overlay
 * world. Label state carries over between draw calls, so several tests set the last labelled
 * minute back to -1.
 */
#include "chartprogram/overlays/MarkSymbols.h"

#include "OverlayTestSupport.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <ctime>

namespace orveld {
namespace {

using namespace overlaytest;

// A symbol bitmap in the cell layout: 61 cells, masks in row 0 (black 8 x 8 square in the middle of each
// cell, white elsewhere), the picture of code s in colour k a square of (s, 20 k, 100) on black.
QImage testSymbols()
{
    // Cells are 16 pixels wide and high with one pixel between them, hence the step of 17. The
    // picture of code 50 in colour 3 starts at x = 850, y = 51.
    QImage image(17 * 61, 17 * 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int s = 0; s < 61; ++s)
        for (int k = 1; k < 8; ++k)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
                    image.setPixel(17 * s + x, y, inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
                    // Code and colour can be read back from the pixel: code 50 in colour 3 gives
                    // (50, 60, 100). Black outside the square marks the part the mask has to keep
                    // out of the result.
                    image.setPixel(17 * s + x, 17 * k + y, inside ? qRgb(s, 20 * k, 100) : qRgb(0, 0, 0));
                }
    return image;
}

class MarkSymbols : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOverlayWorld();
        // The context gets the address of a fixture member, so the bitmap lasts as long as the
        // test that draws from it.
        overlayContext().SymbolBitmap = &symbols;
    }
    QImage symbols = testSymbols();
    QImage image = WhiteImage();
    CanvasState state;
};

TEST_F(MarkSymbols, MarkSixtyShowsFiftysPictureAndColour103UsesThree)
{
    {
        Canvas c(&image, state);
        DrawMarkSymbol(c, 60, 103, 100, 100);
        // The canvas must be back in Copy mode after the symbol, or later painting on it would be
        // combined with what is already there.
        EXPECT_EQ(c.Mode(), CopyMode::Copy);
    }
    // Red 50 shows that code 60 took the cell of 50, and green 60 is 20 x 3, so colour 103 lost
    // its offset of 100.
    EXPECT_EQ(image.pixel(100, 100), qRgb(50, 60, 100));
    EXPECT_EQ(image.pixel(93, 93), qRgb(255, 255, 255)) << "the mask keeps the background";
    EXPECT_EQ(image.pixel(87, 100), qRgb(255, 255, 255));
}

TEST_F(MarkSymbols, ColourZeroUsesTheFirstColourRow)
{
    {
        Canvas c(&image, state);
        DrawMarkSymbol(c, 7, 0, 50, 50);
    }
    // Green 20 is 20 x 1, so colour 0 falls back to row 1 and not to row 0, which holds the masks.
    EXPECT_EQ(image.pixel(50, 50), qRgb(7, 20, 100));
}

TEST_F(MarkSymbols, CodesAndColoursOutsideTheBitmapDrawNothing)
{
    QImage reference = image;
    {
        Canvas c(&image, state);
        DrawMarkSymbol(c, 61, 1, 100, 100);    // one cell past the bitmap
        DrawMarkSymbol(c, -3, 1, 100, 100);
        DrawMarkSymbol(c, 9, 8, 100, 100);     // no colour 8
        DrawMarkSymbol(c, 9, -1, 100, 100);
        DrawMarkSymbol(c, 9, 125, 100, 100);   // 25 after the second-set offset
    }
    EXPECT_EQ(CountDifferent(image, reference), 0);
    // Code 9 in colour 1 is valid, so here only the absent bitmap can be the reason that nothing
    // is drawn.
    overlayContext().SymbolBitmap = nullptr;
    {
        Canvas c(&image, state);
        DrawMarkSymbol(c, 9, 1, 100, 100);
    }
    EXPECT_EQ(CountDifferent(image, reference), 0);
}

TEST_F(MarkSymbols, FixMarkTimeLabelAndColours)
{
    overlayContext().objectRecord.value = 1700000000;
    const PaletteColours& pc = paletteColours();
    struct Case {
        int colour;
        bool label;
        ColourValue circle;
    };
    // The time label's pen (DNGHL for colour 1) also draws the shape.
    for (const Case k : {Case{1, true, pc.DNGHL}, Case{6, false, pc.TargetMarkColours[6]},
                         Case{7, false, pc.SYTRK}}) {
        QImage img = WhiteImage();
        {
            CanvasState s;
            Canvas c(&img, s);
            DrawMarkSymbol(c, 51, k.colour, 200, 200);
        }
        // Either column is accepted, because the right edge of the circle may land 9 or 10 pixels
        // from the centre.
        EXPECT_TRUE(PixelIs(img, 210, 200, k.circle) || PixelIs(img, 209, 200, k.circle)) << k.colour;
        // The box covers rows 166 to 181 and ends 19 pixels above the centre, so a circle of
        // radius 10 cannot put ink in it and be counted as a label.
        const int labelInk = CountDifferent(img, WhiteImage(), QRect(170, 166, 40, 16));
        if (k.label) EXPECT_GT(labelInk, 0);
        else EXPECT_EQ(labelInk, 0) << k.colour;
    }
}

// An oversized rectangle keeps its proportions: 4 x 2 is 8 square degrees, so both sides shrink by
// sqrt(2 / 8) = 0.5. The first corner stays put, and the signs of the differences decide which way
// the limited corner lies.
TEST_F(MarkSymbols, LimitRectangleArea)
{
    const GeoPoint p1 = Deg(60.0, -32.0);
    GeoPoint out;
    // 4 x 2 degrees, at most 2 square degrees: 2 x 1 in the same directions.
    LimitRectangleArea(p1, Deg(64.0, -34.0), 2.0, &out);
    EXPECT_NEAR(nrm2deg(out.x), 62.0, 1e-6);
    EXPECT_NEAR(nrm2deg(out.y), -33.0, 1e-6);
    LimitRectangleArea(p1, Deg(56.0, -30.0), 2.0, &out);
    EXPECT_NEAR(nrm2deg(out.x), 58.0, 1e-6);
    EXPECT_NEAR(nrm2deg(out.y), -31.0, 1e-6);
    // Half a degree each way is 0.25 square degrees, below the limit of 2, so the corner comes
    // back unchanged.
    LimitRectangleArea(p1, Deg(60.5, -32.5), 2.0, &out);
    EXPECT_EQ(out, Deg(60.5, -32.5));
    LimitRectangleArea(p1, Deg(60.0, -40.0), 2.0, &out);   // no width: unchanged
    EXPECT_EQ(out, Deg(60.0, -40.0));
}

class UserObjects : public MarkSymbols {
protected:
    PlainView view;
};

TEST_F(UserObjects, CircleInColourOneHasInformationMarkAndFourHandles)
{
    const GeoPoint centre = view.centre();
    GeoPoint rim = centre;
    // The rim is placed due east, so centre and rim share a pixel row and the radius is simply the
    // difference in x.
    ASSERT_EQ(DirPosComputation(centre, &rim, M_PI / 2, 0.5), 0);
    const QPoint s1 = view.point(centre), s2 = view.point(rim);
    const int r = s2.x() - s1.x();
    // A radius above 20 keeps the handles clear of the box of about 10 pixels around the centre,
    // where the information mark is counted.
    ASSERT_GT(r, 20);
    {
        Canvas c(&image, state);
        DrawUserObject(c, &centre, &rim, 6, 1, 0, 0);
        // The object must hand the canvas back with a solid pen and a clear brush, so that its own
        // style does not leak into the next drawing.
        EXPECT_EQ(c.Pen().style, PenStyle::Solid);
        EXPECT_EQ(c.Brush().style, BrushStyle::Clear);
    }
    for (const QPoint h : {QPoint(s1.x(), s1.y() + r), QPoint(s1.x(), s1.y() - r), QPoint(s1.x() + r, s1.y()), QPoint(s1.x() - r, s1.y())})
        EXPECT_EQ(image.pixel(h), qRgb(10, 20, 100)) << "handle code 10 in colour 1 at " << h.x() << "," << h.y();
    EXPECT_GT(CountColour(image, paletteColours().TargetMarkColours[1], QRect(s1.x() - 10, s1.y() - 10, 22, 22)), 10)
        << "the information mark";
}

TEST_F(UserObjects, AnchorCircleHasHandlesTwelveAndNoInformationMark)
{
    const GeoPoint centre = view.centre();
    GeoPoint rim = centre;
    // Bearing 0 puts the rim due north, so this time the radius is the difference in y, with the
    // smaller y at the rim.
    ASSERT_EQ(DirPosComputation(centre, &rim, 0, 0.5), 0);
    const QPoint s1 = view.point(centre), s2 = view.point(rim);
    const int r = s1.y() - s2.y();
    {
        Canvas c(&image, state);
        DrawUserObject(c, &centre, &rim, 66, 22, 0, 0);   // colour 2 drawn wide without fill
    }
    // Red 12 is the handle code and green 40 is 20 x 2, so colour 22 chooses its handles from row
    // 2.
    EXPECT_EQ(image.pixel(s1.x(), s1.y() - r), qRgb(12, 40, 100));
    EXPECT_EQ(image.pixel(s1.x() + r, s1.y()), qRgb(12, 40, 100));
    EXPECT_EQ(CountColour(image, paletteColours().TargetMarkColours[1]), 0) << "no information mark";
}

TEST_F(UserObjects, RouteIndexLineOnlyForTheMonitoredOrAlternativeRoute)
{
    Route1().id = 100;
    Route2().id = 200;
    const GeoPoint a = view.centre();
    GeoPoint b = a;
    ASSERT_EQ(DirPosComputation(a, &b, M_PI / 2, 2.5), 0);
    const ColourValue magenta = paletteColours().TargetMarkColours[5];
    // Owner 300 matches neither route 100 nor route 200, so the first draw must leave no magenta.
    // The same call is repeated below with owner 100.
    overlayContext().objectRecord.ownerRouteId = 300;
    {
        Canvas c(&image, state);
        DrawUserObject(c, &a, &b, 10, 1, 0, 0);
    }
    EXPECT_EQ(CountColour(image, magenta), 0);
    overlayContext().objectRecord.ownerRouteId = 100;
    // The offset is kept in hundredths of a nautical mile, so 25 becomes the label text "0.25 NM".
    overlayContext().objectRecord.offsetHundredthsNm = 25;
    overlayContext().in.settings.info_lane = true;
    {
        Canvas c(&image, state);
        DrawUserObject(c, &a, &b, 10, 1, 0, 0);
    }
    EXPECT_GT(CountColour(image, magenta), 10);
    const QPoint s1 = view.point(a);
    EXPECT_EQ(CountColour(image, paletteColours().TargetMarkColours[1], QRect(s1.x() - 4, s1.y() - 4, 9, 9)), 0)
        << "index tool up: no end squares";
    const auto& labels = overlayContext().state.InfoLabelList;
    ASSERT_EQ(labels.size(), 1u) << "with info_lane only the offset text";
    EXPECT_EQ(labels[0].text, "0.25 NM");
}

TEST_F(UserObjects, BearingLineLabelOnlyOnTheChartBitmap)
{
    // The label depends on which image the canvas paints on. The same object is drawn on an
    // unregistered image and on this one, and only this one may show label ink.
    overlayContext().ChartBitmap = &image;
    const GeoPoint a = view.centre();
    GeoPoint b = a;
    ASSERT_EQ(DirPosComputation(a, &b, deg2rad(45), 3.0), 0);
    QImage other = WhiteImage();
    {
        CanvasState s;
        Canvas c(&other, s);
        DrawUserObject(c, &a, &b, 8, 2, 0, 0);
    }
    {
        Canvas c(&image, state);
        DrawUserObject(c, &a, &b, 8, 2, 0, 0);
    }
    EXPECT_GT(CountColour(image, paletteColours().NINFO), 0) << "the label on the chart bitmap";
    EXPECT_EQ(CountColour(other, paletteColours().NINFO), 0);
}

TEST_F(UserObjects, SamePointsDrawNothing)
{
    // Two equal ends span no extent, and a null first end gives no position. Both calls must
    // return without touching the image.
    const GeoPoint a = view.centre();
    {
        Canvas c(&image, state);
        DrawUserObject(c, &a, &a, 9, 1, 0, 0);
        DrawUserObject(c, nullptr, &a, 9, 1, 0, 0);
    }
    EXPECT_EQ(CountDifferent(image, WhiteImage()), 0);
}

class TrackTimeLabel : public MarkSymbols {};

// Builds the time from local clock values, so the expected minutes hold in any time zone. The
// month is zero-based, making this 1 June 2024, and tm_isdst = -1 lets mktime work out daylight
// saving itself.
std::time_t localTimeAt(int hour, int minute)
{
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 5;
    tm.tm_mday = 1;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST_F(TrackTimeLabel, TextAboveOrBelowByCourse)
{
    const ColourValue pstrk = paletteColours().PSTRK;
    {
        Canvas c(&image, state);
        // The course is passed in tenths of a degree, so 1000 means 100 degrees.
        DrawTrackTimeLabel(c, 1000, 3, localTimeAt(10, 15), {200, 200});   // heading 100: 22 px above
    }
    EXPECT_GT(CountColour(image, pstrk, QRect(204, 178, 40, 14)), 0);
    EXPECT_EQ(CountColour(image, pstrk, QRect(204, 202, 40, 14)), 0);
    overlayContext().state.LastTimeLabelMinute = -1;
    QImage below = WhiteImage();
    {
        CanvasState s;
        Canvas c(&below, s);
        DrawTrackTimeLabel(c, 450, 3, localTimeAt(10, 16), {200, 200});   // heading 45: 2 px below
    }
    EXPECT_GT(CountColour(below, pstrk, QRect(204, 202, 40, 14)), 0);
    EXPECT_EQ(CountColour(below, pstrk, QRect(204, 178, 40, 14)), 0);
}

TEST_F(TrackTimeLabel, OneLabelPerClockMinute)
{
    {
        Canvas c(&image, state);
        DrawTrackTimeLabel(c, 450, 3, localTimeAt(8, 30), {100, 100});
        // Twenty seconds later the clock still shows 8:30, so the second label is held back even
        // though its point is 200 pixels away on both axes.
        DrawTrackTimeLabel(c, 450, 3, localTimeAt(8, 30) + 20, {300, 300});
    }
    EXPECT_GT(CountDifferent(image, WhiteImage(), QRect(90, 90, 60, 40)), 0);
    EXPECT_EQ(CountDifferent(image, WhiteImage(), QRect(290, 290, 60, 40)), 0);
    EXPECT_EQ(overlayContext().state.LastTimeLabelMinute, 30);
    EXPECT_EQ(overlayContext().state.LastTimeLabelHour, 8);
}

TEST_F(TrackTimeLabel, DueByInterval)
{
    struct Case {
        int interval, hour, minute;
        bool due;
    };
    // For intervals 5 and 6 a full hour is not enough: 5 takes 4:00 but not 3:00, and 6 takes 8:00
    // but not 6:00. Interval 9 gives no label even at 8:00.
    const Case cases[] = {{0, 3, 12, true},  {0, 3, 13, false}, {1, 3, 20, true},  {2, 3, 45, true}, {3, 3, 15, false},
                          {4, 3, 0, true},   {5, 3, 0, false},  {5, 4, 0, true},   {6, 8, 0, true},  {6, 6, 0, false},
                          {9, 8, 0, false}};
    for (const Case& k : cases) {
        overlayContext().in.settings.ownMarkInterval = k.interval;
        // Without this, neighbouring cases that share minute 0 could suppress each other, and the
        // interval rule would not be what is tested.
        overlayContext().state.LastTimeLabelMinute = -1;
        QImage img = WhiteImage();
        {
            CanvasState s;
            Canvas c(&img, s);
            DrawTrackTimeLabel(c, 450, 1, localTimeAt(k.hour, k.minute), {100, 100});
        }
        EXPECT_EQ(CountDifferent(img, WhiteImage()) > 0, k.due) << k.interval << " " << k.hour << ":" << k.minute;
    }
    // Scale index 16 or more, or a point outside the chart box: nothing.
    chartDisplayValues().ScaleIndex = 16;
    overlayContext().state.LastTimeLabelMinute = -1;
    Canvas c(&image, state);
    DrawTrackTimeLabel(c, 450, 3, localTimeAt(1, 1), {100, 100});
    chartDisplayValues().ScaleIndex = 8;
    DrawTrackTimeLabel(c, 450, 3, localTimeAt(1, 2), {900, 100});
    // A refused label must not record its minute, or a later label due in that minute would be
    // suppressed.
    EXPECT_EQ(overlayContext().state.LastTimeLabelMinute, -1);
}

class OverviewFrame : public MarkSymbols {
protected:
    void SetUp() override
    {
        MarkSymbols::SetUp();
        OverlayContext& ctx = overlayContext();
        (void)mini->Init(&miniWindow, 28);
        // The small view takes over the main view's centre, so the frame of the main chart lies
        // around the middle of the overview.
        mini->centreLon = main.view->centreLon;
        mini->centreLat = main.view->centreLat;
        mini->scale = 400000;
        mini->ApplyViewLimits(true);
        ctx.g_mini = mini.get();
        ctx.OverviewChartBitmap = &overviewChart;
        ctx.OverviewBitmap = &overview;
        ctx.miniPanelHeight = 200;
        ctx.OverviewFollowsMain = true;
    }
    void TearDown() override { mini->UnInit(); }
    int frameWidth()
    {
        overview.fill(Qt::white);
        DrawOverviewFrame();
        // The start values cross over, so an overview without a frame gives -1 - 1000 = -1001.
        // That fails the lower bound in the test instead of passing for a narrow frame.
        int left = 1000, right = -1;
        for (int x = 0; x < overview.width(); ++x)
            if (CountColour(overview, paletteColours().ARPAT, QRect(x, 0, 1, overview.height())) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        return right - left;
    }
    PlainView main;
    // Declared before the view that is initialised on it. Members are destroyed in reverse order,
    // so the window outlives the view.
    TestWindow miniWindow{QSize(300, 200)};
    std::unique_ptr<MapView> mini = std::make_unique<MapView>();
    QImage overviewChart = WhiteImage({300, 200});
    QImage overview = WhiteImage({300, 200});
};

TEST_F(OverviewFrame, DraggedFrameKeepsItsSizeInNauticalMiles)
{
    const int still = frameWidth();
    EXPECT_GT(still, 20);
    EXPECT_LT(still, 200);
    // Dragging shifts the frame by 40 pixels across and 30 up. Its width may change by no more
    // than 2 pixels, which leaves room for rounding at both edges.
    overlayContext().state.OverviewDragOffset = QPoint(40, -30);
    EXPECT_NEAR(frameWidth(), still, 2);
    overlayContext().miniPanelHeight = 10;   // a collapsed overview panel is not drawn
    overview.fill(Qt::white);
    DrawOverviewFrame();
    EXPECT_EQ(CountDifferent(overview, WhiteImage({300, 200})), 0);
}

TEST_F(OverviewFrame, OwnShipWithVector)
{
    OverlayContext& ctx = overlayContext();
    ctx.OverviewFollowsMain = false;
    ctx.in.own.PositionValid = true;
    ctx.in.own.OwnSourceType = 1;
    ctx.in.own.OwnShipPos = main.centre();
    ctx.state.OwnVectorEnd = Deg(60.97, -32.475);
    DrawOverviewFrame();
    const QPoint ship = ctx.state.OwnShipOverviewPoint;
    // The ship stands at the centre shared by both views, which is the middle of the 300 x 200
    // overview.
    EXPECT_EQ(ship, QPoint(150, 100));
    EXPECT_GT(CountColour(overview, paletteColours().TargetMarkColours[1], QRect(ship.x() - 10, ship.y() - 10, 21, 21)), 10);
    EXPECT_GT(CountColour(overview, paletteColours().ARPAT, QRect(ship.x(), ship.y() - 2, 100, 5)), 3) << "the vector east";
}

}  // namespace
}  // namespace orveld
