/*
 * Draws speed vectors onto a white image and checks them by counting pixels of the expected
 * colour, or by reading the repaint rectangle and the overlay state that the drawing leaves
 * behind. The fixture resets the shared display values and overlay context first; a test then
 * adjusts settings and own-ship data, and calls DrawSpeedVector through a Canvas whose block ends
 * before pixels are counted. Straight vectors are compared with end points worked out by
 * DirPosComputation, and curved ones by the side of own ship their ink falls on. The last tests
 * call DrawScanlineArc and PutScanlinePixel directly, the former also against the slow reference
 * walk naiveArc.
 */
#include "chartprogram/overlays/SpeedVector.h"

#include "OverlayTestSupport.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orveld {
namespace {

using namespace overlaytest;

// GoogleTest builds a new fixture for each test, so image and state start afresh, while the
// display values and overlay context are shared and have to be set again in SetUp.
class SpeedVector : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOverlayWorld();
        // Taken from the same view that converts the expected points, so that drawn lengths and
        // expected pixels share one scale.
        chartDisplayValues().PixelsPerNm = static_cast<float>(view.pixelsPerNm());
        // Six minutes is a tenth of an hour: 10 kn gives a vector of 1 NM and 5 kn one of 0.5 NM.
        // The expected ends below rest on this.
        overlayContext().in.settings.VectorMinutes = 6;
    }
    PlainView view;
    QImage image = WhiteImage();
    CanvasState state;
};

// The arc walk without the skipping of far steps: every step from i = 0.
void naiveArc(QImage* bitmap, QPoint start, std::int64_t r, double f, double e, ColourValue colour, int thickness, bool ccw)
{
    // Dash period w and gap x in degrees, with w four times x. Dividing by r keeps their length on
    // the screen constant, about 55 and 14 pixels; for r = 120 they are 26.3 and 6.6 degrees.
    const double w = 3158.2734083485947574 / r, x = 789.56835208714868934 / r;
    // f and e run clockwise from the top of the circle. Adding 90 moves the zero to its left side,
    // where the angles psi below are counted from: f = 270 gives a = 0, e = 90 gives b = 180.
    double a = f + 90;
    if (a >= 360) a -= 360;
    double b = e + 90;
    if (b >= 360) b -= 360;
    // An arc passing 360 gets an end above 360, so that a <= psi <= bEnd holds up to the full
    // turn; f = 100, e = 95 gives a = 190, b = 185, bEnd = 545.
    const double bEnd = b > a ? b : b + 360;
    // The dash phase is set back by one gap, so delta equals x at the arc's starting end and the
    // arc begins with a dash. Counter-clockwise arcs start at b, clockwise ones at a.
    const double p = ccw ? b + x : a - x;
    // The start point lies on the circle, at angle e for a counter-clockwise arc and f otherwise;
    // the centre is found by going back one radius from it. With f = 270 the centre is r pixels to
    // the right of the start.
    const double base = ((ccw ? e : f) - 90) * M_PI / 180;
    const std::int64_t cx = static_cast<std::int64_t>(start.x() - r * std::cos(base));
    const std::int64_t cy = static_cast<std::int64_t>(start.y() - r * std::sin(base));
    // Midpoint circle walk over one eighth of the circle, from i = 0, j = r until j would fall
    // below i; the other seven eighths come from mirroring.
    std::int64_t i = 0, j = r, d = 1 - r;
    for (;;) {
        const std::int64_t pts[8][2] = {{cx + i, cy + j}, {cx - i, cy + j}, {cx + i, cy - j}, {cx - i, cy - j},
                                        {cx + j, cy + i}, {cx - j, cy + i}, {cx + j, cy - i}, {cx - j, cy - i}};
        bool any = false;
        // A step with all eight mirrored points outside draws nothing, even where the thickening
        // to the right or below would still reach the first column or row.
        for (const auto& q : pts) any = any || (q[0] >= 0 && q[0] < bitmap->width() && q[1] >= 0 && q[1] < bitmap->height());
        const double phi = (i == 0 && j == 0) ? 0 : std::atan2(double(j), double(i)) * 180 / M_PI;
        // One angle for each entry of pts, in the same order. At i = 0 phi is 90, so the bottom
        // point gets 270, the top 90 and the right 180; the left point appears as both 360 and 0.
        const double angles[8] = {phi + 180, 360 - phi, 180 - phi, phi, 270 - phi, phi + 270, 90 + phi, 90 - phi};
        for (int k = 0; k < 8; ++k) {
            const double psi = angles[k];
            // The second half takes in the part of a wrapped arc that lies after 0: with a = 190
            // and b = 185, psi = 10 is inside.
            const bool in = (a <= psi && psi <= bEnd) || (b <= a && psi <= b);
            double delta = ccw ? p - psi : psi - p;
            if (delta < 0) delta += 360;
            else if (delta >= 360) delta -= 360;
            // The first quarter of each period is the gap, so only remainders from x up to w are
            // inked.
            if (!any || !in || std::fmod(delta, w) < x) continue;
            const auto put = [&](std::int64_t px, std::int64_t py) {
                if (px >= 0 && px < bitmap->width() && py >= 0 && py < bitmap->height())
                    bitmap->setPixel(int(px), int(py), Rgb(colour));
            };
            put(pts[k][0], pts[k][1]);
            // Any thickness from 2 up gives the same block of 2 by 2 pixels, growing right and
            // down from the point.
            if (thickness >= 2) {
                put(pts[k][0] + 1, pts[k][1]);
                put(pts[k][0], pts[k][1] + 1);
                put(pts[k][0] + 1, pts[k][1] + 1);
            }
        }
        const std::int64_t jn = d >= 0 ? j - 1 : j;
        if (jn < i + 1) break;
        // Uses i and j of the current step, so it has to come before both are advanced.
        d += d < 0 ? 2 * i + 3 : 2 * i + 5 - 2 * j;
        ++i;
        j = jn;
    }
}

TEST_F(SpeedVector, StraightVectorEndsOneMileAheadAtTenKnotsForSixMinutes)
{
    const GeoPoint pos = view.centre();
    GeoPoint oneMile = pos;
    ASSERT_EQ(DirPosComputation(pos, &oneMile, deg2rad(90), 1.0), 0);
    const QPoint s = view.point(pos), n = view.point(oneMile);
    ASSERT_GT(n.x() - s.x(), 20);
    {
        Canvas c(&image, state);
        DrawSpeedVector(c, 4, 0, 0, 10, 90, pos);
    }
    const ColourValue arpat = paletteColours().ARPAT;
    // Ink up to the end point (within a pixel) and none beyond it.
    EXPECT_GT(CountColour(image, arpat, QRect(QPoint(n.x() - 24, n.y() - 1), QPoint(n.x() + 1, n.y() + 1))), 0);
    // Begins three pixels past the end, which leaves room for rounding and the line's width.
    EXPECT_EQ(CountColour(image, arpat, QRect(QPoint(n.x() + 3, n.y() - 5), QPoint(n.x() + 40, n.y() + 5))), 0);
    EXPECT_TRUE(RepaintRectOpen);
    EXPECT_EQ(RepaintRect, (ScreenRect{n.x() - 10, n.y() - 10, n.x() + 10, n.y() + 10}));
}

TEST_F(SpeedVector, VectorEndFollowsEveryChangeOfPositionCourseAndSpeed)
{
    // Each case draws after the vector of the centre (10 kn, 090) was drawn: no end of an earlier vector is
    // taken for a new position, course or speed.
    struct Case {
        const char* what;
        // northNm shifts the start from the centre, and endNm is the expected length, speed times
        // 0.1 hour.
        double northNm, speed, course, endNm;
    };
    const Case cases[] = {
        {"moved 0.5 NM north", 0.5, 10, 90, 1.0},
        {"course 180", 0, 10, 180, 1.0},
        {"speed 5 kn", 0, 5, 90, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GeoPoint centre = view.centre();
        GeoPoint pos = centre;
        // Without a shift the position stays exactly the centre, so only course or speed differs
        // from the first vector.
        if (c.northNm != 0) {
            ASSERT_EQ(DirPosComputation(centre, &pos, 0, c.northNm), 0);
        }
        GeoPoint end = pos;
        ASSERT_EQ(DirPosComputation(pos, &end, deg2rad(c.course), c.endNm), 0);
        {
            Canvas canvas(&image, state);
            DrawSpeedVector(canvas, 4, 0, 0, 10, 90, centre);
            // Closes the box left by the first vector, so that the rectangle checked below comes
            // from the second one alone. Ink of both vectors stays in the shared image, which is
            // why no pixels are counted here.
            RepaintRectOpen = false;
            DrawSpeedVector(canvas, 4, 0, 0, c.speed, c.course, pos);
        }
        // The repaint box lies around the vector's end point.
        const QPoint n = view.point(end);
        EXPECT_EQ(RepaintRect, (ScreenRect{n.x() - 10, n.y() - 10, n.x() + 10, n.y() + 10}));
    }
}

TEST_F(SpeedVector, SpeedZeroDrawsNoLine)
{
    {
        Canvas c(&image, state);
        DrawSpeedVector(c, 4, 0, 0, 0, 90, view.centre());
    }
    EXPECT_EQ(CountColour(image, paletteColours().ARPAT), 0);
}

TEST_F(SpeedVector, DangerousStylesAreWideDashedLinesInTheDangerColour)
{
    struct Case {
        int style, rows;
    };
    for (const Case k : {Case{21, 3}, Case{22, 3}, Case{4, 3}}) {
        QImage img = WhiteImage();
        {
            CanvasState s;
            Canvas c(&img, s);
            DrawSpeedVector(c, k.style, 0, 0, 10, 90, view.centre());
        }
        const ColourValue colour = k.style >= 20 ? paletteColours().DNGHL : paletteColours().ARPAT;
        const QPoint s = view.point(view.centre());
        int rows = 0;
        // Course 090 runs level across the screen, so the number of rows holding ink is the line's
        // width.
        for (int y = s.y() - 4; y <= s.y() + 4; ++y) rows += CountColour(img, colour, QRect(QPoint(0, y), QPoint(799, y))) > 0;
        EXPECT_EQ(rows, k.rows) << k.style;
        // The strip is 59 pixels long, from 2 to 60 right of own ship; a solid line would fill all
        // of them.
        const int onLine = CountColour(img, colour, QRect(QPoint(s.x() + 2, s.y()), QPoint(s.x() + 60, s.y())));
        EXPECT_LT(onLine, 59) << "dashed";
    }
}

TEST_F(SpeedVector, RateOfTurnAtTheThresholdIsStraight)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.curved_vector = true;
    ctx.in.own.OwnSog = 10;
    ctx.in.own.OwnCourse = 0;
    // The straight cases come before the curved one, so the flag cannot be left over from a curved
    // vector. The limit itself counts as straight on both sides.
    for (const double rot : {0.1, -0.1, 0.0}) {
        ctx.in.own.OwnRateOfTurn = rot;
        Canvas c(&image, state);
        DrawSpeedVector(c, kOwnShipVectorStyle, 0, 0, 10, 0, view.centre());
        EXPECT_FALSE(ctx.state.CurvedVectorActive) << rot;
    }
    ctx.in.own.OwnRateOfTurn = 0.11;
    {
        Canvas c(&image, state);
        DrawSpeedVector(c, kOwnShipVectorStyle, 0, 0, 10, 0, view.centre());
    }
    EXPECT_TRUE(ctx.state.CurvedVectorActive);
}

TEST_F(SpeedVector, CurvedVectorLeavesTheSharedRateOfTurnAlone)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.curved_vector = true;
    ctx.in.own.OwnSog = 10;
    ctx.in.own.OwnCourse = 0;
    ctx.in.own.OwnRateOfTurn = 30;
    // Repeated so that a change made in place would add up: halving at each draw would leave 3.75
    // after three.
    for (int k = 0; k < 3; ++k) {
        Canvas c(&image, state);
        DrawSpeedVector(c, kOwnShipVectorStyle, 0, 0, 10, 0, view.centre());
    }
    EXPECT_EQ(ctx.in.own.OwnRateOfTurn, 30.0) << "found: the curved vector halved the own-ship rate of turn in place";
    EXPECT_EQ(ctx.state.curvedRateOfTurn, 30.0);
}

TEST_F(SpeedVector, StarboardTurnCurvesRightOfTheCourseAndFollowsTheChartRotation)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.curved_vector = true;
    ctx.in.own.OwnSog = 10;
    ctx.in.own.OwnRateOfTurn = 30;   // 180 degrees in 6 minutes
    const QPoint s = view.point(view.centre());
    const ColourValue ships = paletteColours().SHIPS;
    // North up, course 000: the half circle lies right of own ship.
    ctx.in.own.OwnCourse = 0;
    {
        Canvas c(&image, state);
        DrawSpeedVector(c, kOwnShipVectorStyle, 0, 0, 10, 0, view.centre());
    }
    EXPECT_GT(CountColour(image, ships, QRect(s.x() + 2, 0, 800, 600)), 20);
    EXPECT_EQ(CountColour(image, ships, QRect(0, 0, s.x() - 3, 600)), 0);
    // Chart turned by 90 (course up with course 090): the ship heads up the screen, the turn still goes right.
    QImage turned = WhiteImage();
    // Rotation and course cancel out, so the ship points up the screen as in the first case. The
    // view itself is not turned, so s still holds.
    ctx.in.ui.ChartRotation = 90;
    ctx.in.own.OwnCourse = 90;
    {
        CanvasState st;
        Canvas c(&turned, st);
        DrawSpeedVector(c, kOwnShipVectorStyle, 0, 0, 10, 90, view.centre());
    }
    EXPECT_GT(CountColour(turned, ships, QRect(s.x() + 2, 0, 800, 600)), 20);
    EXPECT_EQ(CountColour(turned, ships, QRect(0, 0, s.x() - 3, 600)), 0);
    EXPECT_GT(CountColour(turned, ships, QRect(0, 0, 800, s.y() - 2)), 0) << "ahead is up the screen";
}

TEST_F(SpeedVector, PortTurnStartsWithADashAtOwnShip)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.curved_vector = true;
    ctx.in.own.OwnSog = 10;
    ctx.in.own.OwnCourse = 0;
    ctx.in.own.OwnRateOfTurn = -30;
    const QPoint s = view.point(view.centre());
    {
        Canvas c(&image, state);
        DrawSpeedVector(c, kOwnShipVectorStyle, 0, 0, 10, 0, view.centre());
    }
    const ColourValue ships = paletteColours().SHIPS;
    // A leading gap of the length used in naiveArc, about 14 pixels, would leave this box of 9 by
    // 9 empty.
    EXPECT_GT(CountColour(image, ships, QRect(s.x() - 4, s.y() - 6, 9, 9)), 0) << "the first dash begins at own ship";
    EXPECT_EQ(CountColour(image, ships, QRect(s.x() + 3, 0, 800, 600)), 0) << "a port turn lies left";
}

TEST_F(SpeedVector, TurnBeyond359DegreesIsHeldTo359)
{
    // 40 deg/min over 30 minutes would be 1200 degrees: the arc is 359 degrees, a nearly full circle.
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.curved_vector = true;
    ctx.in.settings.VectorMinutes = 30;
    ctx.in.own.OwnSog = 5;
    ctx.in.own.OwnCourse = 0;
    ctx.in.own.OwnRateOfTurn = 40;
    const QPoint s = view.point(view.centre());
    {
        Canvas c(&image, state);
        DrawSpeedVector(c, kOwnShipVectorStyle, 0, 0, 5, 0, view.centre());
    }
    const ColourValue ships = paletteColours().SHIPS;
    // Radius is the distance run per minute divided by the turn per minute in radians: 0.0833 NM /
    // 0.698 gives about 0.119 NM, then in pixels.
    const int r = static_cast<int>(std::abs(5.0 / 60 * chartDisplayValues().PixelsPerNm / deg2rad(40)));
    // Keeps the box at the far side clear of own ship; with r = 6 it starts 9 pixels to the right.
    ASSERT_GT(r, 5);
    // The circle's far side (2r right of own ship) is drawn as part of the arc.
    EXPECT_GT(CountColour(image, ships, QRect(s.x() + 2 * r - 3, s.y() - r / 2, 6, r)), 0);
}

TEST_F(SpeedVector, SkippingFarStepsDrawsWhatTheFullWalkDraws)
{
    struct Case {
        QPoint start;
        std::int64_t r;
        double f, e;
        bool ccw;
    };
    const Case cases[] = {
        {{400, 300}, 120, 270, 90, false},       // half circle inside
        {{790, 300}, 700, 10, 200, false},       // mostly outside to the right
        {{-50, 900}, 2000, 0, 359, true},        // centre far outside, arc crossing the image
        {{400, 300}, 37, 100, 95, false},        // wraps past 360
        {{100, 100}, 5000, 45, 135, true},       // large radius, only a slice visible
    };
    for (const Case& k : cases) {
        QImage fast = WhiteImage(), full = WhiteImage();
        DrawScanlineArc(&fast, k.start, k.r, k.f, k.e, FromRgb(255, 0, 0), 2, k.ccw);
        naiveArc(&full, k.start, k.r, k.f, k.e, FromRgb(255, 0, 0), 2, k.ccw);
        EXPECT_EQ(CountDifferent(fast, full), 0) << "r " << k.r;
    }
}

TEST_F(SpeedVector, ArcPixelsOutsideTheBitmapAreSkipped)
{
    QImage small = WhiteImage({40, 30});
    // Centre far outside, radius huge: only the pixels that fall inside are written, nothing else happens.
    DrawScanlineArc(&small, {20, 15}, 100000000, 270, 90, FromRgb(255, 0, 0), 3, false);
    EXPECT_GT(CountColour(small, FromRgb(255, 0, 0)), 0);
    // Wholly outside: nothing.
    QImage none = WhiteImage({40, 30});
    DrawScanlineArc(&none, {5000, 5000}, 50, 270, 90, FromRgb(255, 0, 0), 3, false);
    EXPECT_EQ(CountColour(none, FromRgb(255, 0, 0)), 0);
    DrawScanlineArc(nullptr, {5, 5}, 50, 270, 90, FromRgb(255, 0, 0), 1, false);
    // The start lies inside the bitmap, so a radius of 0 that drew even one pixel would show in
    // the count below.
    DrawScanlineArc(&none, {5, 5}, 0, 270, 90, FromRgb(255, 0, 0), 1, false);
    EXPECT_EQ(CountColour(none, FromRgb(255, 0, 0)), 0);
}

TEST_F(SpeedVector, ScanlinePixelFormats)
{
    QImage rgb32(4, 1, QImage::Format_RGB32);
    rgb32.fill(qRgb(1, 2, 3));
    PutScanlinePixel(rgb32.format(), rgb32.scanLine(0), 2, FromRgb(10, 20, 30));
    EXPECT_EQ(rgb32.pixel(2, 0), qRgb(10, 20, 30));
    EXPECT_EQ(rgb32.pixel(1, 0), qRgb(1, 2, 3));
    QImage bgr(4, 1, QImage::Format_BGR888);
    bgr.fill(Qt::black);
    PutScanlinePixel(bgr.format(), bgr.scanLine(0), 1, FromRgb(10, 20, 30));
    // Pixel 1 starts at byte 3, as each pixel takes three bytes.
    EXPECT_EQ(bgr.scanLine(0)[3], 30) << "blue first";
    EXPECT_EQ(bgr.pixel(1, 0), qRgb(10, 20, 30));
    QImage gray(4, 1, QImage::Format_Grayscale8);
    gray.fill(0);
    PutScanlinePixel(gray.format(), gray.scanLine(0), 1, FromRgb(10, 20, 30));
    EXPECT_EQ(gray.scanLine(0)[1], 0) << "other formats are left unchanged";
    // A null line has to be ignored; the test passes by returning from the call.
    PutScanlinePixel(QImage::Format_RGB32, nullptr, 1, 0);
}

}  // namespace
}  // namespace orveld
