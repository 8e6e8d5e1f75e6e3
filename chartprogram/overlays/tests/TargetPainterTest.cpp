#include "chartprogram/overlays/TargetPainter.h"

#include "OverlayTestSupport.h"
#include "chartprogram/chartview/ScreenTransform.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/EditingLayers.h"
#include "chartprogram/sensors/TargetTable.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orveld {
namespace {

using namespace overlaytest;

class Targets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOverlayWorld();
        overlayContext().in.own.OwnShipPos = view.centre();
        overlayContext().in.own.OwnShipScreenPoint = view.point(view.centre());
    }
    // A target at the view's centre offset by (east, north) NM.
    Arpa_typ& make(int slot, int kind, double eastNm = 0, double northNm = 0)
    {
        Arpa_typ& t = targetTable()[slot];
        t = Arpa_typ{};
        t.id = kind == kTargetRadar ? 1000 + slot : 257000000 + slot;
        t.kind = static_cast<std::int8_t>(kind);
        t.state = 'T';
        GeoPoint p = view.centre();
        (void)DirPosComputation(view.centre(), &p, std::atan2(eastNm, northNm), std::hypot(eastNm, northNm));
        t.pos = p;
        const QPoint s = view.point(p);
        t.screen_pos = ScreenPoint{s.x(), s.y()};
        t.heading10 = 4095;
        t.cog10 = 3600;
        t.course = kNotAvailable;
        t.speed = kNotAvailable;
        t.cpa = t.tcpa = kNotAvailable;
        t.ais_mmsi = t.id;
        return t;
    }
    QImage draw(int slot, bool dangerous = false)
    {
        QImage img = WhiteImage();
        CanvasState s;
        Canvas c(&img, s);
        DrawTargets(c, slot, dangerous, 0, 0);
        return img;
    }
    PlainView view;
};

// Pixels of the colour on the circle of radius r about p (sampled on the four axes, one pixel of slack).
int onRing(const QImage& img, QPoint p, int r, ColourValue c)
{
    int n = 0;
    for (const QPoint d : {QPoint(r, 0), QPoint(-r, 0), QPoint(0, r), QPoint(0, -r)}) {
        bool hit = false;
        for (int k = -1; k <= 1; ++k) {
            const QPoint q = p + d + (d.x() != 0 ? QPoint(k, 0) : QPoint(0, k));
            hit = hit || PixelIs(img, q.x(), q.y(), c);
        }
        n += hit;
    }
    return n;
}

TEST_F(Targets, RadarTargetCirclesByState)
{
    Arpa_typ& plain = make(1, kTargetRadar, -1, 0);
    Arpa_typ& acquiring = make(2, kTargetRadar, 0, 1);
    acquiring.state = 'Q';
    Arpa_typ& dangerous = make(3, kTargetRadar, 1, 0);
    dangerous.radar_flags = 0x30;
    const ColourValue arpat = paletteColours().ARPAT, dnghl = paletteColours().DNGHL;
    const QPoint p1(plain.screen_pos.x, plain.screen_pos.y), p2(acquiring.screen_pos.x, acquiring.screen_pos.y),
        p3(dangerous.screen_pos.x, dangerous.screen_pos.y);

    const QImage a = draw(1);
    EXPECT_EQ(onRing(a, p1, 7, arpat), 4);
    EXPECT_EQ(onRing(a, p1, 12, arpat), 0);

    const QImage q = draw(2);
    EXPECT_EQ(onRing(q, p2, 7, arpat), 0) << "acquiring: radius 12, not 7";
    // Dotted: going round the circle, ink and gaps alternate.
    int ink = 0, samples = 0;
    for (int deg = 0; deg < 360; deg += 2) {
        const int x = p2.x() + static_cast<int>(std::lround(11.5 * std::cos(deg * M_PI / 180)));
        const int y = p2.y() + static_cast<int>(std::lround(11.5 * std::sin(deg * M_PI / 180)));
        ++samples;
        ink += CountColour(q, arpat, QRect(x - 1, y - 1, 3, 3)) > 0;
    }
    EXPECT_LT(ink, samples) << "dotted";
    EXPECT_GT(ink, samples / 4);

    // Dangerous (drawn by the composition's target layer even with its radar button up): solid, radius 12.
    overlayContext().in.ui.Arpa1Btn = false;
    QImage d = WhiteImage();
    {
        CanvasState s;
        Canvas c(&d, s);
        EditingLayers(overlayContext()).Targets(c);
    }
    EXPECT_EQ(dangerous.alert_state, 5);
    EXPECT_EQ(onRing(d, p3, 12, dnghl), 4);
    EXPECT_EQ(CountColour(d, arpat), 0) << "the ordinary radar targets stay hidden with Arpa1Btn up";
    int solid = 0;
    for (int deg = 0; deg < 360; deg += 3) {
        const int x = p3.x() + static_cast<int>(std::lround(11.5 * std::cos(deg * M_PI / 180)));
        const int y = p3.y() + static_cast<int>(std::lround(11.5 * std::sin(deg * M_PI / 180)));
        solid += CountColour(d, dnghl, QRect(x - 1, y - 1, 3, 3)) > 0;
    }
    EXPECT_EQ(solid, 120);
}

TEST_F(Targets, SartInTestIsACircleWithACrossAndNoVector)
{
    Arpa_typ& t = make(5, kTargetAisVessel);
    t.nav_status = 15;
    t.ais_mmsi = t.id = 972000000;
    t.speed = 5;
    t.course = 90;
    t.cog10 = 900;
    t.activated = 1;
    const QImage img = draw(5);
    const QPoint p(t.screen_pos.x, t.screen_pos.y);
    const ColourValue arpat = paletteColours().ARPAT;
    EXPECT_EQ(onRing(img, p, 10, arpat), 4);
    EXPECT_TRUE(PixelIs(img, p.x() + 3, p.y() + 3, arpat));
    EXPECT_TRUE(PixelIs(img, p.x() - 3, p.y() + 3, arpat));
    EXPECT_EQ(CountColour(img, arpat, QRect(p.x() + 14, p.y() - 3, 200, 7)), 0) << "no vector";
}

TEST_F(Targets, AtonStatusTexts)
{
    paletteColours().ColourScheme = 1;   // no black halo: the text is LITYW alone
    const ColourValue lityw = paletteColours().LITYW;
    const double ppmm = chartDisplayValues().PixelsPerMm;
    const int d = static_cast<int>(4.28 * ppmm);
    const auto status = [&](int flags, bool highlighted) {
        QImage img = WhiteImage({200, 200});
        CanvasState s;
        Canvas c(&img, s);
        DrawAtonSymbol(c, 100, 100, highlighted, flags, 22);
        return img;
    };
    const QRect textArea(60, 100 - 3 * d, 80, d + 2);
    const QRect topmarkArea(90, 100 - d - 2 * static_cast<int>(0.4 * 4.28 * ppmm) - 3, 21, 2 * static_cast<int>(0.4 * 4.28 * ppmm) + 1);
    // Virtual and off position: "Missing", no topmark.
    const QImage missing = status(3, true);
    EXPECT_GT(CountColour(missing, lityw, textArea), 0);
    EXPECT_EQ(CountColour(missing, paletteColours().ARPAT, topmarkArea), 0);
    // Real, off position: "Off Posn" with the cross-hair, no topmark even highlighted.
    const QImage off = status(2, true);
    EXPECT_GT(CountColour(off, lityw, textArea), 0);
    EXPECT_TRUE(PixelIs(off, 100, 100, paletteColours().ARPAT)) << "cross-hair";
    EXPECT_EQ(CountColour(off, paletteColours().ARPAT, topmarkArea), 0);
    // The two texts differ ("Missing" and "Off Posn").
    EXPECT_GT(CountDifferent(missing, off, textArea), 0);
    // A plain highlighted AtoN: topmark, no text.
    const QImage plain = status(0, true);
    EXPECT_EQ(CountColour(plain, lityw), 0);
    EXPECT_GT(CountColour(plain, paletteColours().ARPAT, topmarkArea), 0);
}

TEST_F(Targets, BeaconTypeThirteenDrawsTheCanOfType24)
{
    const auto aton = [](int type) {
        QImage img = WhiteImage({200, 200});
        CanvasState s;
        Canvas c(&img, s);
        DrawAtonSymbol(c, 100, 100, true, 0, type);
        return img;
    };
    EXPECT_EQ(CountDifferent(aton(13), aton(24)), 0);
    EXPECT_GT(CountDifferent(aton(13), aton(0)), 0);
}

TEST_F(Targets, DangerousTargetPulsesWithTheBlinkPhaseUnlessAlertStateFive)
{
    Arpa_typ& t = make(7, kTargetAisVessel);
    t.heading10 = 450;
    t.alert_state = 2;
    overlayContext().in.ui.TargetBlinkPhase = true;
    const QImage on = draw(7, true);
    overlayContext().in.ui.TargetBlinkPhase = false;
    const QImage offPhase = draw(7, true);
    EXPECT_GT(CountColour(offPhase, paletteColours().DNGHL), CountColour(on, paletteColours().DNGHL)) << "width 4 against 2";
    t.alert_state = 5;
    const QImage steady = draw(7, true);
    overlayContext().in.ui.TargetBlinkPhase = true;
    EXPECT_EQ(CountDifferent(steady, draw(7, true)), 0);
}

TEST_F(Targets, RelativeVectorOfATargetMovingWithOwnShipIsZero)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.targets_show_relcrs = true;
    ctx.in.own.OwnSog = 10;
    ctx.in.own.OwnCog = 90;
    Arpa_typ& t = make(8, kTargetAisVessel, 0, 1);
    t.activated = 1;
    t.speed = 10;
    t.course = 90;
    t.cog10 = 900;
    t.heading10 = 0;   // the heading line points north, out of the way
    const QImage img = draw(8);
    const QPoint p(t.screen_pos.x, t.screen_pos.y);
    EXPECT_EQ(CountColour(img, paletteColours().ARPAT, QRect(p.x() + 20, p.y() - 3, 200, 7)), 0);
    ctx.in.settings.targets_show_relcrs = false;
    const QImage absolute = draw(8);
    EXPECT_GT(CountColour(absolute, paletteColours().ARPAT, QRect(p.x() + 20, p.y() - 3, 200, 7)), 10);
}

TEST_F(Targets, StreamerLabelledOnlyWhenHoveredAndFollowsItsCourse)
{
    Arpa_typ& t = make(9, kTargetProprietary);
    CopyText(t.name, "STREAMER");
    t.course = 90;
    t.speed = 4;
    t.activated = 1;
    overlayContext().in.settings.targets_show_name = true;
    const QPoint p(t.screen_pos.x, t.screen_pos.y);
    const QImage notHovered = draw(9);
    EXPECT_EQ(CountColour(notHovered, paletteColours().UINFM, QRect(p.x() + 6, p.y() + 6, 80, 20)), 0);
    overlayContext().in.ui.ChartMousePoint = p;
    const QImage hovered = draw(9);
    EXPECT_GT(CountColour(hovered, paletteColours().UINFM, QRect(p.x() + 6, p.y() + 6, 80, 20)), 0);
    // Course 090: the bow points east.
    EXPECT_TRUE(PixelIs(notHovered, p.x() + 14, p.y(), paletteColours().UINFM) ||
                PixelIs(notHovered, p.x() + 15, p.y(), paletteColours().UINFM));
}

TEST_F(Targets, OneTrackPointGivesOneDotAndALineToTheTarget)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.ais_track_line = true;
    ctx.in.settings.pres_mode = 1;
    Arpa_typ& t = make(10, kTargetAisVessel);
    t.mark_colour = 4;
    const QPoint p(t.screen_pos.x, t.screen_pos.y);
    t.track_count = 1;
    t.track_screen[0] = ScreenPoint{p.x() - 60, p.y()};
    ctx.in.ui.ChartMousePoint = p;   // hovered: highlighted
    const QImage img = draw(10);
    const ColourValue mark = paletteColours().TargetMarkColours[4];
    EXPECT_GT(CountColour(img, mark, QRect(p.x() - 64, p.y() - 4, 8, 8)), 10) << "the dot";
    EXPECT_GT(CountColour(img, mark, QRect(p.x() - 50, p.y() - 2, 30, 5)), 20) << "the line to the target";
}

TEST_F(Targets, UnnamedAisTargetIsLabelledWithItsMmsi)
{
    overlayContext().in.settings.targets_show_name = true;
    overlayContext().in.settings.pres_mode = 1;
    Arpa_typ& t = make(11, kTargetAisVessel);
    t.activated = 1;
    t.id = 12345;
    const QPoint p(t.screen_pos.x, t.screen_pos.y);
    const QImage img = draw(11);
    QImage expected = WhiteImage();
    {
        CanvasState s;
        Canvas c(&expected, s);
        DrawTextBox(c, p.x() + 6, p.y() + 6, SchemeWindowColour(), "000012345", paletteColours().ARPAT);
    }
    EXPECT_EQ(CountDifferent(img, expected, QRect(p.x() + 10, p.y() + 6, 70, 14)), 0);
}

// Target names give way to the route labels of the chart picture and to the names placed before them: a
// name whose place below right of its symbol is taken moves above right, then to the left; with every
// place taken it is left out.
TEST_F(Targets, NamesGiveWayToLabelsAlreadyInThePicture)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.targets_show_name = true;
    ctx.in.settings.pres_mode = 1;
    ctx.in.ui.AisBtn = true;
    Arpa_typ& t = make(15, kTargetAisVessel);
    t.activated = 1;
    CopyText(t.name, "VESTFJORD");
    const QPoint p(t.screen_pos.x, t.screen_pos.y);
    QSize box;
    {
        QImage scratch = WhiteImage();
        CanvasState s;
        Canvas c(&scratch, s);
        box = TextBoxSize(c, "VESTFJORD");
    }
    const QRect belowRight(p + QPoint(6, 6), box), aboveRight(p + QPoint(6, -6 - box.height()), box),
        belowLeft(p + QPoint(-6 - box.width(), 6), box), aboveLeft(p + QPoint(-6 - box.width(), -6 - box.height()), box);
    struct Case {
        const char* what;
        std::vector<QRect> taken;   // in chart-picture pixels
        QRect expected;
    };
    const Case cases[] = {
        {"nothing taken", {}, belowRight},
        {"a route label below right", {belowRight.adjusted(4, 2, 20, 0)}, aboveRight},
        {"both right places taken", {belowRight, aboveRight}, belowLeft},
        {"only above left free", {belowRight, aboveRight, belowLeft}, aboveLeft},
        {"every place taken: left out", {belowRight, aboveRight, belowLeft, aboveLeft}, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.state.ChartLabels.Clear();
        for (const QRect& r : c.taken) ctx.state.ChartLabels.Take(r);
        QImage img = WhiteImage();
        {
            CanvasState s;
            Canvas canvas(&img, s);
            EditingLayers(ctx).Targets(canvas);
        }
        if (!c.expected.isNull()) {
            QImage expected = WhiteImage();
            {
                CanvasState s;
                Canvas canvas(&expected, s);
                DrawTextBox(canvas, c.expected.x(), c.expected.y(), SchemeWindowColour(), "VESTFJORD", paletteColours().ARPAT);
            }
            // The name's box where expected (away from the symbol's own pixels)...
            const QRect clearOfSymbol = c.expected.x() > p.x() ? c.expected.adjusted(6, 0, 0, 0) : c.expected.adjusted(0, 0, -6, 0);
            EXPECT_EQ(CountDifferent(img, expected, clearOfSymbol), 0);
        }
        // ... and nothing written into the taken places it left (the symbol's ring excepted).
        for (const QRect& r : c.taken) {
            if (r == c.expected) continue;
            const QRect away = r.x() > p.x() ? r.adjusted(6, 0, 0, 0) : r.adjusted(0, 0, -6, 0);
            EXPECT_EQ(CountDifferent(img, WhiteImage(), away), 0);
        }
    }

    // Two targets side by side: the second name gives way to the first instead of writing over it.
    ctx.state.ChartLabels.Clear();
    Arpa_typ& u = make(16, kTargetAisVessel);
    u.activated = 1;
    CopyText(u.name, "NORDKAPP");
    u.screen_pos = ScreenPoint{t.screen_pos.x + 4, t.screen_pos.y + 3};
    LabelPlacement labels;
    QImage img = WhiteImage();
    {
        CanvasState s;
        Canvas canvas(&img, s);
        DrawTargets(canvas, 15, false, 0, 0, &labels);
        DrawTargets(canvas, 16, false, 0, 0, &labels);
    }
    ASSERT_EQ(labels.Taken().size(), 2U);
    EXPECT_EQ(labels.Taken()[0], belowRight);
    EXPECT_FALSE(labels.Taken()[1].intersects(labels.Taken()[0]));
}

// At a small scale the targets of a harbour fall within a few pixels: their names (AIS and radar) neither
// pile on each other nor cover own ship or another target's symbol; the names without room are left out.
TEST_F(Targets, CrowdedNamesNeitherPileNorCoverSymbols)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.targets_show_name = true;
    ctx.in.settings.pres_mode = 1;
    ctx.in.ui.AisBtn = true;
    ctx.in.ui.Arpa1Btn = true;
    const QPoint centre(400, 300);
    ctx.in.own.PositionValid = true;
    ctx.in.own.OwnShipScreenPoint = centre + QPoint(30, 30);
    const char* names[] = {"VESTFJORD", "NORDKAPP", "LOFOTEN", "SENJA", "ANDOY", "HAMAROY"};
    int slot = 20, placedTargets = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col, ++slot) {
            const bool radar = (row + col) % 3 == 0;
            Arpa_typ& t = make(slot, radar ? kTargetRadar : kTargetAisVessel);
            t.activated = 1;
            if (!radar) CopyText(t.name, names[slot % 6]);
            t.screen_pos = ScreenPoint{centre.x() + col * 14, centre.y() + row * 11};
            ++placedTargets;
        }
    // As the target layer places them: own ship and the symbols first, then the names.
    LabelPlacement labels, symbols;
    TakeSymbolSpace(symbols, QPoint());
    ASSERT_EQ(static_cast<int>(symbols.Taken().size()), placedTargets + 1);
    QImage img = WhiteImage();
    {
        CanvasState s;
        Canvas canvas(&img, s);
        for (int i = 20; i < slot; ++i) DrawTargets(canvas, i, false, 0, 0, &labels, &symbols);
    }
    const std::vector<QRect>& placed = labels.Taken();
    EXPECT_GE(placed.size(), 2U);
    EXPECT_LT(static_cast<int>(placed.size()), placedTargets);
    for (std::size_t a = 0; a < placed.size(); ++a)
        for (std::size_t b = a + 1; b < placed.size(); ++b) EXPECT_FALSE(placed[a].intersects(placed[b])) << a << " " << b;
    // Each name covers no symbol but, at most, its own target's.
    for (const QRect& name : placed) {
        int covered = 0;
        for (const QRect& symbol : symbols.Taken()) covered += name.intersects(symbol) ? 1 : 0;
        EXPECT_LE(covered, 1) << name.x() << "," << name.y();
        const QRect own = symbols.Taken().front();
        EXPECT_FALSE(name.intersects(own));
    }
    // Through the target layer: the same picture.
    ctx.in.ui.ChartMousePoint = QPoint(-10000, -10000);
    QImage layer = WhiteImage();
    {
        CanvasState s;
        Canvas canvas(&layer, s);
        EditingLayers(ctx).Targets(canvas);
    }
    EXPECT_EQ(CountDifferent(layer, img), 0);

    // The pointer left among them: every target near it counts as pointed at; their labels (with the CPA
    // line) do not pile either.
    ctx.in.settings.ais_show_cpa = true;
    ctx.in.ui.ChartMousePoint = centre + QPoint(20, 10);
    LabelPlacement pointed;
    QImage hoveredImg = WhiteImage();
    {
        CanvasState s;
        Canvas canvas(&hoveredImg, s);
        for (int i = 20; i < slot; ++i) DrawTargets(canvas, i, false, 0, 0, &pointed, &symbols);
    }
    const std::vector<QRect>& boxes = pointed.Taken();
    EXPECT_GE(boxes.size(), 2U);
    for (std::size_t a = 0; a < boxes.size(); ++a)
        for (std::size_t b = a + 1; b < boxes.size(); ++b) EXPECT_FALSE(boxes[a].intersects(boxes[b])) << a << " " << b;
}

TEST_F(Targets, CameraTargetTexts)
{
    OverlayContext& ctx = overlayContext();
    ctx.in.settings.Radar2Name = "XBANDRADAR";
    Arpa_typ& t = make(12, kTargetRadar);
    t.id = 3007;
    ctx.in.ui.CameraTarget = 12;
    (void)draw(12);
    EXPECT_EQ(ctx.state.CameraObjectText1, "XBANDRAD ARPA 07");
    EXPECT_EQ(ctx.state.CameraAimPos, t.pos);
    Arpa_typ& a = make(13, kTargetAisVessel);
    CopyText(a.static_data.call_sign, "LAXX7");
    ctx.in.ui.CameraTarget = 13;
    (void)draw(13);
    EXPECT_EQ(ctx.state.CameraObjectText1, "MMSI 257000013");
    EXPECT_EQ(ctx.state.CameraObjectText2, "LAXX7");
}

TEST_F(Targets, NoOwnMotionDataGivesCpaAndTcpaNotAvailable)
{
    OverlayContext& ctx = overlayContext();
    Arpa_typ& t = make(14, kTargetAisVessel, 2, 0);
    t.speed = 12;
    t.course = 270;
    t.cog10 = 2700;
    ctx.state.NoOwnMotionData = true;
    {
        QImage img = WhiteImage();
        CanvasState s;
        Canvas c(&img, s);
        EditingLayers(ctx).Targets(c);
    }
    EXPECT_EQ(t.cpa, 1023.0f);
    EXPECT_EQ(t.tcpa, 1023.0f);
    ctx.state.NoOwnMotionData = false;
    ctx.in.own.OwnSog = 0;
    {
        QImage img = WhiteImage();
        CanvasState s;
        Canvas c(&img, s);
        EditingLayers(ctx).Targets(c);
    }
    EXPECT_NEAR(t.cpa, 0.0, 0.01) << "heading straight for own ship";
    EXPECT_NEAR(t.tcpa, 10.0, 0.05);
}

// A slot drawn again after its heading, the chart's rotation, its danger or its turn side changed shows the
// new symbol, exactly as a first drawing of it does (nothing of the earlier symbol is kept).
TEST_F(Targets, RedrawnSymbolFollowsHeadingRotationDangerAndTurn)
{
    struct Case {
        int heading10;
        double rotation;
        bool dangerous;
        std::int8_t rot;
    };
    const Case cases[] = {{450, 0, false, 20}, {1350, 0, false, 20}, {1350, 30, false, 20}, {1350, 30, true, 20}, {1350, 30, false, -20}};
    for (const Case& c : cases) {
        const auto prepare = [&] {
            Arpa_typ& t = make(5, kTargetAisVessel);
            t.heading10 = static_cast<std::uint16_t>(c.heading10);
            t.rot = c.rot;
            t.activated = 1;
            overlayContext().in.ui.ChartRotation = c.rotation;
        };
        // First the slot with another heading, so that anything kept from it would show.
        prepare();
        targetTable()[5].heading10 = static_cast<std::uint16_t>((c.heading10 + 900) % 3600);
        (void)draw(5, c.dangerous);
        prepare();
        const QImage again = draw(5, c.dangerous);
        resetOverlayContextForTesting();
        SetUp();
        prepare();
        const QImage first = draw(5, c.dangerous);
        EXPECT_EQ(again, first) << "heading " << c.heading10 << " rotation " << c.rotation << " dangerous " << c.dangerous;
        EXPECT_NE(first, WhiteImage());
    }
}

TEST_F(Targets, NameIsCutToItsField)
{
    Arpa_typ& t = make(15, kTargetAisVessel);
    std::memset(t.name, 'W', sizeof t.name);   // no terminating zero
    t.activated = 1;
    overlayContext().in.settings.targets_show_name = true;
    overlayContext().in.ui.ChartMousePoint = QPoint(t.screen_pos.x, t.screen_pos.y);
    const QImage img = draw(15);   // (the sanitizer build catches any read past the field)
    const QPoint p(t.screen_pos.x, t.screen_pos.y);
    QImage expected = WhiteImage();
    {
        CanvasState s;
        Canvas c(&expected, s);
        DrawLabelBox(c, p.x() + 6, p.y() + 6, SchemeWindowColour(), std::string(sizeof t.name, 'W'), paletteColours().ARPAT);
    }
    EXPECT_EQ(CountDifferent(img, expected, QRect(p.x() + 10, p.y() + 8, 400, 12)), 0) << "33 characters, no more";
}

// A drawing pass converts through the kept screen points of the previous passes while the view stands
// still; a change of the view or of the target between passes is drawn as a pass without kept points draws
// it (the view asked for every point).
TEST_F(Targets, KeptScreenPointsFollowTheViewAndTheTarget)
{
    struct Change {
        const char* what;
        void (*apply)(MapView& view, Arpa_typ& t);
    };
    const Change changes[] = {
        {"nothing", [](MapView&, Arpa_typ&) {}},
        {"scale", [](MapView& v, Arpa_typ&) { v.scale = 30000; }},
        {"centre", [](MapView& v, Arpa_typ&) { v.centreLon += deg2nrm(0.01); }},
        {"rotation", [](MapView& v, Arpa_typ&) { v.rotation = 40; }},
        {"target moved", [](MapView&, Arpa_typ& t) { t.pos.y += deg2nrm(0.005); }},
        {"target turned", [](MapView&, Arpa_typ& t) { t.course = 200, t.cog10 = 2000; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        view.view->scale = 50000;
        view.view->centreLon = deg2nrm(60.92);
        view.view->rotation = 0;
        view.view->ApplyViewLimits(true);
        Arpa_typ& t = make(7, kTargetAisVessel, 0.3, -0.2);
        t.speed = 12;
        t.course = 70;
        t.cog10 = 700;
        t.heading10 = 700;
        t.activated = 1;
        {
            ScreenPointPass pass(*view.view);
            (void)draw(7);   // the points of this state are kept
        }
        change.apply(*view.view, t);
        view.view->ApplyViewLimits(true);
        const QPoint s = view.point(t.pos);
        t.screen_pos = ScreenPoint{s.x(), s.y()};
        QImage kept;
        {
            ScreenPointPass pass(*view.view);
            kept = draw(7);
        }
        const QImage asked = draw(7);   // no pass: every point from the view
        EXPECT_EQ(CountDifferent(kept, asked), 0);
        EXPECT_GT(CountColour(kept, paletteColours().ARPAT), 100) << "vector and symbol drawn";
    }
}

}  // namespace
}  // namespace orveld
