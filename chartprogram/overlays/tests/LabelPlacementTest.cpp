#include "chartprogram/overlays/LabelPlacement.h"

#include "OverlayTestSupport.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/OverlayContext.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(LabelPlacement, TheFirstFreeCandidateIsTakenAndNoLabelIsDropped)
{
    struct Case {
        const char* what;
        std::vector<QRect> taken;
        QPoint expected;
    };
    const QSize size(40, 10);
    const QPoint a(100, 100), b(100, 80), c(50, 100);
    const Case cases[] = {
        {"nothing taken", {}, a},
        {"first overlapped by one pixel", {QRect(139, 109, 5, 5)}, b},
        {"touching edges do not overlap", {QRect(140, 100, 20, 10), QRect(100, 110, 40, 10)}, a},
        {"first two taken", {QRect(90, 85, 60, 30)}, c},
        {"all taken: the first", {QRect(0, 0, 500, 500)}, a},
        // Rectangles far apart and across the origin fall in other cells of the grid.
        {"taken far away and at negative places", {QRect(-500, -500, 30, 30), QRect(5000, 5000, 30, 30)}, a},
        {"a large label over several cells", {QRect(-200, 95, 1000, 10)}, b},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LabelPlacement p;
        for (const QRect& r : k.taken) p.Take(r);
        EXPECT_EQ(p.Place(size, {a, b, c}), k.expected);
        EXPECT_EQ(p.Taken().back(), QRect(k.expected, size));
        EXPECT_FALSE(p.Free(QRect(k.expected, size)));
    }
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

}  // namespace
}  // namespace orveld
