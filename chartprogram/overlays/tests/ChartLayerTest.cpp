/*
 * Draws the chart layer into a picture in memory and checks the result in two ways: by counting
 * pixels of a palette colour inside a rectangle, and by reading what the drawing leaves behind in
 * the overlay context, the target table, the route and the navtex ring. Inputs reach the drawing
 * through shared state, so the fixture resets that first and then sets the picture, a fixed time
 * and the track button. The rule for breaking a track is also tested directly, without drawing.
 */
#include "chartprogram/overlays/ChartLayer.h"

#include "OverlayTestSupport.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/OwnTrackRing.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/NavtexStore.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

namespace orveld {
namespace {

using namespace overlaytest;

// A fixed present, so that ages in the tests are exact differences and do not depend on the clock
// of the machine.
constexpr std::time_t kNow = 1700000000;

class ChartLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: the lines below write into the context that it resets.
        ResetOverlayWorld();
        OverlayContext& ctx = overlayContext();
        ctx.ChartBitmap = &image;
        ctx.in.ui.now = kNow;
        ctx.in.ui.TrackBtn = true;
    }
    void ring(int index, GeoPoint p, std::time_t time, std::int16_t course = 900)
    {
        SetOwnTrackEntry(index, {p.x, p.y, course, 100, static_cast<std::int32_t>(time)});
    }
    // Paints over whatever the picture already holds. A test that needs a clean second result has
    // to set a white image itself.
    void draw(bool preview = false)
    {
        Canvas c(&image, state);
        DrawChartLayer(&c, preview);
    }
    PlainView view;
    QImage image = WhiteImage();
    CanvasState state;
};

TEST_F(ChartLayerTest, OwnTrackOfTheLastSevenDaysOnly)
{
    overlayContext().in.settings.trackAgeDays = 1500;   // the age filter allows everything
    ring(0, Deg(60.90, -32.47), kNow - 8 * 86400);
    ring(1, Deg(60.91, -32.47), kNow - 6 * 86400);
    ring(2, Deg(60.92, -32.47), kNow - 3600);
    // The next entry to be written. Entries 0 to 2 lie behind it, and the points come out oldest
    // first.
    SetOwnTrackIndex(3);
    draw();
    const auto& points = overlayContext().state.ownTrackPoints;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], view.point(Deg(60.91, -32.47)));
    EXPECT_EQ(points[1], view.point(Deg(60.92, -32.47)));
    // Follows the entries that were kept: the one of 8 days ago must not count as the oldest.
    EXPECT_EQ(overlayContext().state.oldestOwnTrackTime, kNow - 6 * 86400);
    EXPECT_GT(CountColour(image, paletteColours().PSTRK), 10);
}

TEST_F(ChartLayerTest, TwoTrackModeShowsTheLastHour)
{
    OverlaySettings& set = overlayContext().in.settings;
    set.ship_pos2_show = true;
    set.twoTrackMode = true;
    set.trackAgeDays = 1500;
    ring(0, Deg(60.90, -32.47), kNow - 7200);
    ring(1, Deg(60.91, -32.47), kNow - 1800);
    SetOwnTrackIndex(2);
    // The second ship's present position closes the track, so it counts as one point on top of
    // those from the ring.
    overlayContext().in.own.SecondShipScreen = view.point(Deg(60.92, -32.47));
    draw();
    EXPECT_EQ(overlayContext().state.ownTrackPoints.size(), 2u) << "the point of 30 minutes ago and the second ship";
    EXPECT_GT(CountColour(image, paletteColours().SYTRK), 10);
    // The wider window now takes in the entry of two hours ago as well: two ring points and the
    // ship make three.
    set.longSecondTrack = true;   // 12 hours
    draw();
    EXPECT_EQ(overlayContext().state.ownTrackPoints.size(), 3u);
}

TEST_F(ChartLayerTest, FarPointIsSkippedWithoutBreakingTheOrder)
{
    overlayContext().in.settings.trackAgeDays = 1500;
    ring(5, Deg(60.90, -32.47), kNow - 300);
    ring(6, Deg(100.0, -32.47), kNow - 200);   // far beyond 10000 pixels
    ring(7, Deg(60.93, -32.47), kNow - 100);
    SetOwnTrackIndex(5);
    draw();
    const auto& points = overlayContext().state.ownTrackPoints;
    ASSERT_EQ(points.size(), 2u);
    // Longitude grows from entry 5 to entry 7, so rising x shows that the neighbours of the
    // skipped point kept their order.
    EXPECT_LT(points[0].x(), points[1].x());
}

TEST(TrackLegs, AJumpIsALegNoShipCanSailInItsTime)
{
    struct Case {
        const char* name;
        GeoPoint from, to;
        std::time_t seconds;
        bool sailable;
    };
    const GeoPoint a = Deg(60.90, -32.47);
    // At this latitude a degree of longitude is about 50.6 NM. 60.90 to 60.93 is thus 1.5 NM,
    // which in 200 s makes 27 kn. For two fixes in the same second no speed exists: 0.05 NM passes
    // as noise, 2.5 NM does not.
    const Case cases[] = {
        {"10 kn for a minute", a, Deg(60.90 + 0.1666 / 50.6, -32.47), 60, true},
        {"1.5 NM in 200 s (27 kn)", a, Deg(60.93, -32.47), 200, true},
        {"4 NM in a minute (240 kn)", a, Deg(60.98, -32.47), 60, false},
        {"the previous voyage 3000 NM away, a day ago", a, Deg(10.0, 54.0), 86400, false},
        {"a week in port 200 NM away (1.2 kn)", a, Deg(60.90, -29.14), 7 * 86400, true},
        {"position noise at the same second", a, Deg(60.901, -32.47), 0, true},
        {"a jump at the same second", a, Deg(60.95, -32.47), 0, false},
        {"times in the wrong order count by their difference", Deg(60.93, -32.47), a, -200, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrackLegCanBeSailed(c.from, 1000, c.to, 1000 + c.seconds), c.sailable) << c.name;
    }
}

// Found 2026-12: the past track joined the previous voyage's last point to the new one with a straight line
// across the chart; the line breaks where the ship cannot have sailed, and carries on after it.
TEST_F(ChartLayerTest, OwnTrackBreaksAtAPositionJump)
{
    overlayContext().in.settings.trackAgeDays = 1500;
    ring(0, Deg(60.86, -32.47), kNow - 900);
    ring(1, Deg(60.88, -32.47), kNow - 600);   // 1 NM in 5 minutes: sailed
    ring(2, Deg(60.96, -32.47), kNow - 540);   // 4 NM in a minute: a jump
    ring(3, Deg(60.98, -32.47), kNow - 240);
    SetOwnTrackIndex(4);
    draw();
    // The break concerns the line only. Points on both sides of the jump stay in the list.
    EXPECT_EQ(overlayContext().state.ownTrackPoints.size(), 4u) << "every point is kept for picking";
    const ColourValue track = paletteColours().PSTRK;
    // Counts track pixels in a strip 5 rows high between two points. It stays 3 pixels away from
    // both ends so that the neighbouring legs do not count.
    auto between = [&](double lonA, double lonB) {
        const QPoint p = view.point(Deg(lonA, -32.47)), q = view.point(Deg(lonB, -32.47));
        const int x0 = std::min(p.x(), q.x()) + 3, x1 = std::max(p.x(), q.x()) - 3;
        return CountColour(image, track, QRect(QPoint(x0, p.y() - 2), QPoint(x1, p.y() + 2)));
    };
    EXPECT_GT(between(60.86, 60.88), 0) << "sailed leg drawn";
    EXPECT_EQ(between(60.88, 60.96), 0) << "no line across the jump";
    EXPECT_GT(between(60.96, 60.98), 0) << "the track carries on after the jump";
}

TEST_F(ChartLayerTest, UnwrittenEntriesClearTheirMark)
{
    // Entry 10 is empty but marked. Drawing passes over it and takes the mark away, so a later
    // point in that place does not inherit it.
    SetOwnTrackMarked(10, 1);
    draw();
    EXPECT_EQ(OwnTrackMarked(10), 0);
}

TEST_F(ChartLayerTest, PreviewLeavesOutNorthArrowGraticuleAndTexts)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.pres_mode = 1;
    ctx.in.ui.ChartUsageMode = 2;
    ctx.in.ui.chartUsageTexts[2] = "INT 1 presentation";
    ctx.in.ui.mainPanelLeft = 800;
    ctx.in.ui.mapPanelHeight = 600;
    int graticules = 0;
    ctx.hooks.DrawGraticule = [&](Canvas&) { ++graticules; };
    // The preview must run first: the picture is not wiped between draws, and only an untouched
    // one can prove that nothing was painted.
    draw(true);
    EXPECT_EQ(graticules, 0);
    EXPECT_EQ(CountDifferent(image, WhiteImage()), 0);
    draw(false);
    EXPECT_EQ(graticules, 1);
    EXPECT_GT(CountColour(image, paletteColours().TargetMarkColours[2], QRect(20, 20, 60, 60)), 20) << "north arrow";
    EXPECT_GT(CountDifferent(image, WhiteImage(), QRect(300, 0, 200, 20)), 20) << "top text";
    EXPECT_GT(CountDifferent(image, WhiteImage(), QRect(700, 560, 100, 40)), 20) << "\"meter\"";
}

// The boxes of the top text and of "meter" take the window system's colours as the colour scheme set them:
// at night a white box over the dark chart would blind the watch.
TEST_F(ChartLayerTest, TheTopTextAndMeterBoxesFollowTheSchemesWindowColours)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.pres_mode = 1;
    ctx.in.ui.ChartUsageMode = 5;
    ctx.in.ui.chartUsageTexts[5] = "No chart at this position";
    ctx.in.ui.mainPanelLeft = 800;
    ctx.in.ui.mapPanelHeight = 600;
    const QPalette day = QGuiApplication::palette();
    // Three clearly different colours, so that a count tells which role of the palette a box or
    // text was painted with.
    QPalette night = day;
    night.setColor(QPalette::Base, QColor(0x10, 0x12, 0x14));
    night.setColor(QPalette::Text, QColor(0x50, 0x40, 0x30));
    night.setColor(QPalette::Button, QColor(0x20, 0x22, 0x24));
    QGuiApplication::setPalette(night);
    draw(false);
    // The palette belongs to the whole application, so it goes back before the checks and does not
    // reach other tests.
    QGuiApplication::setPalette(day);
    const QRect top(300, 0, 200, 20), meter(700, 560, 100, 40);
    EXPECT_GT(CountColour(image, FromRgb(0x10, 0x12, 0x14), top), 100) << "the top text's box in the field colour";
    EXPECT_GT(CountColour(image, FromRgb(0x50, 0x40, 0x30), top), 10) << "its text in the field text colour";
    EXPECT_GT(CountColour(image, FromRgb(0x20, 0x22, 0x24), meter), 50) << "\"meter\" on the button face";
}

TEST_F(ChartLayerTest, NorthArrowNOnARotatedChart)
{
    overlayContext().in.settings.pres_mode = 1;
    // With the chart turned by 90 degrees, north points to the left, so the letter has to move
    // there and leave the place above the arrow empty.
    overlayContext().in.ui.ChartRotation = 90;
    draw();
    const ColourValue n = paletteColours().NINFO;
    EXPECT_GT(CountColour(image, n, QRect(0, 30, 20, 25)), 0) << "N left of the arrow's centre";
    EXPECT_EQ(CountColour(image, n, QRect(40, 0, 20, 30)), 0);
    QImage up = WhiteImage();
    overlayContext().in.ui.ChartRotation = 0;
    {
        CanvasState s;
        Canvas c(&up, s);
        DrawChartLayer(&c, false);
    }
    EXPECT_GT(CountColour(up, n, QRect(40, 0, 20, 15)), 0) << "north up: N above";
}

TEST_F(ChartLayerTest, TargetTracksOfShownTargetsOnly)
{
    OverlayContext& ctx = overlayContext();
    for (int slot : {3, 4}) {
        Arpa_typ& t = targetTable()[slot];
        t = Arpa_typ{};
        t.id = 257000000 + slot;
        t.kind = kTargetAisVessel;
        t.track_count = 3;
        for (int k = 0; k < 3; ++k) t.track_pos[static_cast<std::size_t>(k)] = Deg(60.90 + 0.005 * k, -32.47 - 0.002 * slot);
        t.pos = Deg(60.92, -32.47 - 0.002 * slot);
        // The only difference that matters between the two targets: slot 3 is shown with its
        // track, slot 4 is not.
        t.activated = slot == 3 ? 1 : 0;
    }
    draw();
    EXPECT_EQ(targetTable()[3].track_count, 3);
    EXPECT_TRUE(ctx.state.targetTrackDrawn[3]);
    // Drawing also stores the screen position of each track point. Point 1 of slot 3 lies at 60.90
    // + 0.005 and -32.47 - 0.006.
    EXPECT_EQ(targetTable()[3].track_screen[1], (ScreenPoint{view.point(Deg(60.905, -32.476)).x(), view.point(Deg(60.905, -32.476)).y()}));
    EXPECT_EQ(targetTable()[4].track_count, 0) << "a target whose track is not drawn loses its track";
    EXPECT_GT(CountColour(image, paletteColours().ARPAT), 10);
}

TEST_F(ChartLayerTest, RoutePointsRefreshedAndCheckStartedOnce)
{
    R_typ& route = Route1();
    route.id = 77;
    route.count = 3;
    // Asks for a check of the route. The first draw uses the request up, so two draws start one
    // check.
    route.recheck = 1;
    for (int i = 0; i < 3; ++i) {
        route.wp[static_cast<std::size_t>(i)].pos = Deg(60.90 + 0.01 * i, -32.47);
        route.wp[static_cast<std::size_t>(i)].leg_dist = 0.5f;
    }
    int checks = 0;
    std::vector<std::uint32_t> drawn;
    OverlayContext& ctx = overlayContext();
    ctx.hooks.StartRouteCheck = [&] { ++checks; };
    ctx.hooks.DrawRoute = [&](Canvas&, std::uint32_t id) {
        drawn.push_back(id);
        EXPECT_EQ(EditedRoute(), &Route1()) << "the route is current while it is drawn";
    };
    draw();
    draw();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(drawn, (std::vector<std::uint32_t>{77, 77}));
    EXPECT_EQ(QPoint(route.wp[2].screen_x, route.wp[2].screen_y), view.point(route.wp[2].pos));
    // Three points make two legs of 0.5 each, so the total is 1.0 and not 1.5. The values are
    // exact in binary, which allows the strict comparison.
    EXPECT_DOUBLE_EQ(ctx.state.RouteTotalLength, 1.0);
}

// A routing leg takes its state from the point it starts at: point j's state 2 colours the leg j -> j+1.
TEST_F(ChartLayerTest, RoutingLegColourComesFromItsFirstPoint)
{
    struct Slot : WeatherOverlayAccess {
        bool RoutingResultShown() const override { return true; }
        // Only slot 1 holds a result; the others are empty and must not add any line.
        std::vector<WeatherLegPoint> RoutingSlot(int slot) const override { return slot == 1 ? points : std::vector<WeatherLegPoint>{}; }
        std::vector<WeatherLegPoint> points;
    } weather;
    R_typ& route = Route1();
    route.id = 77;
    overlayContext().weather = &weather;
    // Three points east-west across the view.
    const GeoPoint a = Deg(60.91, -32.475), b = Deg(60.92, -32.475), c = Deg(60.93, -32.475);
    const QPoint pa = view.point(a), pb = view.point(b), pc = view.point(c);
    ASSERT_TRUE(QRect(0, 0, 800, 600).contains(pa) && QRect(0, 0, 800, 600).contains(pc)) << pa.x() << " " << pc.x();
    ASSERT_GT(pb.x() - pa.x(), 20);
    // Shortened by 4 pixels at each end to keep the point itself and the other leg out, and
    // widened by 4 above and below, because a level line has hardly any height.
    const QRect firstLeg = QRect(pa, pb).normalized().adjusted(4, -4, -4, 4);
    const QRect secondLeg = QRect(pb, pc).normalized().adjusted(4, -4, -4, 4);
    const ColourValue red = paletteColours().TargetMarkColours[1];
    struct Case {
        std::array<int, 3> states;
        bool first, second;
    };
    // The third case puts the state on the last point, where no leg starts, so neither leg may
    // turn red.
    for (const Case k : {Case{{2, 0, 0}, true, false}, Case{{0, 2, 0}, false, true}, Case{{0, 0, 2}, false, false}}) {
        weather.points = {{a, k.states[0]}, {b, k.states[1]}, {c, k.states[2]}};
        // Red from the case before would otherwise still be in the picture.
        image = WhiteImage();
        draw();
        EXPECT_EQ(CountColour(image, red, firstLeg) > 0, k.first) << k.states[0] << k.states[1] << k.states[2];
        EXPECT_EQ(CountColour(image, red, secondLeg) > 0, k.second) << k.states[0] << k.states[1] << k.states[2];
    }
    // The context outlives this test while the stub does not, so the pointer is taken back before
    // the stub goes.
    overlayContext().weather = nullptr;
}

TEST_F(ChartLayerTest, MsiMarksOfTheNavtexRing)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.navtexMarks = true;
    ctx.in.settings.msiMarks = true;
    auto& ring = navtexRing().records;
    ring[0].text = "KEPT WARNING";
    ring[0].code = "LA01";
    ring[0].kept = true;
    ring[0].position = Deg(60.90, -32.47);
    ring[1].text = "OLD WARNING";
    ring[1].code = "LA02";
    ring[1].read = true;
    ring[1].position = Deg(60.94, -32.48);
    draw();
    EXPECT_GT(CountColour(image, paletteColours().TargetMarkColours[2]), 10) << "a kept message in blue";
    EXPECT_GT(CountColour(image, SchemeGrayTextColour()), 10) << "a read message in grey";
    // Drawing writes the mark's screen position back into the record, where a later click can be
    // compared with it.
    EXPECT_EQ(QPoint(ring[0].screenPoint.x, ring[0].screenPoint.y), view.point(ring[0].position));
    // Indexes outside the ring draw nothing.
    QImage before = image;
    Canvas c(&image, state);
    DrawMsiMark(c, 200, true, 9, 14);
    DrawMsiMark(c, -1, true, 9, 14);
    EXPECT_EQ(CountDifferent(image, before), 0);
}

}  // namespace
}  // namespace orveld
