#include "chartprogram/overlays/LabelPlacement.h"

#include "OverlayTestSupport.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/TargetPainter.h"
#include "chartprogram/sensors/TargetTable.h"

#include <gtest/gtest.h>

#include <optional>

namespace orveld {
namespace {

TEST(LabelPlacement, TheFirstFreeCandidateIsTakenOrTheLabelGivesWay)
{
    struct Case {
        const char* what;
        std::vector<QRect> taken;
        std::optional<QPoint> expected;   // none: every candidate is covered and the label is left out
    };
    const QSize size(40, 10);
    const QPoint a(100, 100), b(100, 80), c(50, 100);
    const Case cases[] = {
        {"nothing taken", {}, a},
        {"first overlapped by one pixel", {QRect(139, 109, 5, 5)}, b},
        {"touching edges do not overlap", {QRect(140, 100, 20, 10), QRect(100, 110, 40, 10)}, a},
        {"first two taken", {QRect(90, 85, 60, 30)}, c},
        {"all taken: left out", {QRect(0, 0, 500, 500)}, std::nullopt},
        // Rectangles far apart and across the origin fall in other cells of the grid.
        {"taken far away and at negative places", {QRect(-500, -500, 30, 30), QRect(5000, 5000, 30, 30)}, a},
        {"a large label over several cells", {QRect(-200, 95, 1000, 10)}, b},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LabelPlacement p;
        for (const QRect& r : k.taken) p.Take(r);
        EXPECT_EQ(p.Place(size, {a, b, c}), k.expected);
        if (k.expected) {
            EXPECT_EQ(p.Taken().back(), QRect(*k.expected, size));
            EXPECT_FALSE(p.Free(QRect(*k.expected, size)));
        } else {
            EXPECT_EQ(p.Taken().size(), k.taken.size());
        }
    }
    // Symbols: a label stands beside its own symbol (and one on the same spot) but covers no other one.
    LabelPlacement symbols;
    const QRect own(80, 80, 35, 35), sameSpot(82, 79, 35, 35), other(135, 80, 35, 35);
    symbols.Take(own);
    symbols.Take(sameSpot);
    symbols.Take(other);
    const QRect spot(91, 91, 13, 13);   // round own's centre
    LabelPlacement labels;
    EXPECT_EQ(labels.Place(size, {a, b, c}, &symbols, spot), c);   // a and b reach into the other symbol
    EXPECT_EQ(labels.Place(QSize(10, 10), {QPoint(100, 100)}, &symbols, QRect()), std::nullopt);
    EXPECT_EQ(labels.Taken().size(), 1U);
    LabelPlacement negative;
    negative.Take(QRect(-70, -70, 20, 20));
    EXPECT_FALSE(negative.Free(QRect(-55, -55, 10, 10)));
    EXPECT_TRUE(negative.Free(QRect(-49, -49, 10, 10)));
    const LabelPlacement moved = negative.Moved(QPoint(100, 100));
    EXPECT_FALSE(moved.Free(QRect(45, 45, 10, 10)));
    EXPECT_TRUE(moved.Free(QRect(-55, -55, 10, 10)));
}

// The chart layer's recorded labels (a route's course and speed) are kept for the picture's later labels.
TEST(LabelPlacement, RecordedInfoLabelsAreKeptForThePicture)
{
    overlaytest::ResetOverlayWorld();
    OverlayContext& ctx = overlayContext();
    QImage img = overlaytest::WhiteImage();
    CanvasState s;
    Canvas canvas(&img, s);
    ASSERT_TRUE(DrawInfoLabel(canvas, "090T", QPoint(100, 300), QPoint(700, 300), 90, "5.0kn", false, true));
    const std::vector<QRect>& taken = ctx.state.ChartLabels.Taken();
    ASSERT_EQ(taken.size(), 2U);
    ASSERT_FALSE(taken[0].intersects(taken[1]));
    const QImage white = overlaytest::WhiteImage();
    // Each text lies in its rectangle (a pixel of smoothing aside), none outside them.
    const int inFirst = overlaytest::CountDifferent(img, white, taken[0].adjusted(-1, -1, 1, 1));
    const int inSecond = overlaytest::CountDifferent(img, white, taken[1].adjusted(-1, -1, 1, 1));
    EXPECT_GT(inFirst, 0);
    EXPECT_GT(inSecond, 0);
    EXPECT_EQ(overlaytest::CountDifferent(img, white), inFirst + inSecond);
    // Labels drawn only for the moment (a tool's line) take nothing.
    ASSERT_TRUE(DrawInfoLabel(canvas, "045T", QPoint(100, 100), QPoint(700, 500), 45, "", false, false));
    EXPECT_EQ(ctx.state.ChartLabels.Taken().size(), 2U);
}

// A route's course and speed label gives way to own ship and the target symbols (as the chart layer took
// them when it was drawn): it moves along its leg to a free place, or is left out where there is none.
TEST(LabelPlacement, RouteLabelsGiveWayToOwnShipAndTargets)
{
    overlaytest::ResetOverlayWorld();
    OverlayContext& ctx = overlayContext();
    ctx.in.ui.AisBtn = true;
    const QPoint p1(100, 300), p2(700, 300);
    const auto drawLabel = [&](QImage& img) {
        CanvasState s;
        Canvas canvas(&img, s);
        return DrawInfoLabel(canvas, "090T", p1, p2, 90, "5.0kn", false, true);
    };
    // Where the label stands with nothing about.
    QImage img = overlaytest::WhiteImage();
    ASSERT_TRUE(drawLabel(img));
    ASSERT_EQ(ctx.state.ChartLabels.Taken().size(), 2U);
    const QRect course = ctx.state.ChartLabels.Taken()[0], speed = ctx.state.ChartLabels.Taken()[1];
    std::vector<QPoint> alongTheLeg;
    for (int x = 110; x < 700; x += 30) alongTheLeg.emplace_back(x, 300);
    struct Case {
        const char* what;
        std::optional<QPoint> ownShip;
        std::vector<QPoint> targets;
        bool drawn;
    };
    const Case cases[] = {
        {"own ship on the course text", course.center(), {}, true},
        {"a target on the speed text", std::nullopt, {speed.center()}, true},
        {"own ship and a target on both", course.center(), {speed.center()}, true},
        {"targets all along the leg", std::nullopt, alongTheLeg, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        targetTable().InitSlots();
        ctx.in.own = OwnShipInputs{};
        if (c.ownShip) {
            ctx.in.own.PositionValid = true;
            ctx.in.own.OwnShipScreenPoint = *c.ownShip;
        }
        for (std::size_t k = 0; k < c.targets.size(); ++k) {
            Arpa_typ& t = targetTable()[static_cast<int>(k)];
            t = Arpa_typ{};
            t.id = 257000000 + static_cast<int>(k);
            t.kind = static_cast<std::int8_t>(kTargetAisVessel);
            t.state = 'T';
            t.screen_pos = ScreenPoint{c.targets[k].x(), c.targets[k].y()};
        }
        // A new chart picture: the first kept label takes own ship and the symbols.
        ctx.state.ChartLabels.Clear();
        ctx.state.ChartSymbols.Clear();
        ctx.state.ChartSymbolsTaken = false;
        img = overlaytest::WhiteImage();
        EXPECT_EQ(drawLabel(img), c.drawn);
        ASSERT_EQ(ctx.state.ChartSymbols.Taken().size(), c.targets.size() + (c.ownShip ? 1 : 0));
        // No text over a symbol; left out, no text at all.
        for (const QRect& symbol : ctx.state.ChartSymbols.Taken()) {
            EXPECT_EQ(overlaytest::CountDifferent(img, overlaytest::WhiteImage(), symbol), 0);
            for (const QRect& label : ctx.state.ChartLabels.Taken()) EXPECT_FALSE(label.intersects(symbol));
        }
        EXPECT_EQ(ctx.state.ChartLabels.Taken().size(), c.drawn ? 2U : 0U);
        if (!c.drawn) EXPECT_EQ(overlaytest::CountDifferent(img, overlaytest::WhiteImage()), 0);
    }
    targetTable().InitSlots();
}

}  // namespace
}  // namespace orveld
