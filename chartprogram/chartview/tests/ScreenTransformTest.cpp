/*
 * Checks that a copied transform, a point memo and a lookup during a pass give the same screen
 * points as asking the map view directly. The shared fixture opens one view on a fake window and
 * fills a list of sample points. Tests change the view or its window, then call ApplyViewLimits
 * before comparing; a memo catches up through Refresh, while a pass applies for the lifetime of a
 * local object.
 */
#include "chartprogram/chartview/ScreenTransform.h"

#include "ChartViewTestSupport.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orveld {
namespace {

using chartviewtest::FakeWindow;

class Transform : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)view->Init(&window, 27);
        view->centreLon = deg2nrm(5.0);
        view->centreLat = deg2nrm(60.0);
        view->scale = 50000;
        view->ApplyViewLimits(true);
        // Builds 49 points from 4.79 to 5.21 degrees east and 59.91 to 60.09 north; i is the outer
        // loop, so a point sits at index 7 * (i + 3) + (j + 3).
        for (int i = -3; i <= 3; ++i)
            for (int j = -3; j <= 3; ++j) points.push_back(GeoPoint{deg2nrm(5.0 + 0.07 * i), deg2nrm(60.0 + 0.03 * j)});
        points.push_back(GeoPoint{deg2nrm(-170.0), deg2nrm(89.0)});   // far outside the box
    }
    void TearDown() override { view->UnInit(); }
    // Every point through the memo equals the view's own answer.
    void expectAsTheView(ScreenPointMemo& memo)
    {
        for (const GeoPoint g : points) {
            // The start values differ, so if both conversions left their output unwritten the
            // comparison would fail instead of passing by accident.
            QPoint direct(-1, -1), kept(-2, -2);
            const bool a = view->GeoToScreenPoint(g, &direct);
            const bool b = memo.GeoToScreenPoint(g, &kept);
            EXPECT_EQ(a, b);
            EXPECT_EQ(direct, kept) << g.x << " " << g.y;
        }
    }
    // Declared before the view, so the window is destroyed after it.
    FakeWindow window{QSize(1024, 768)};
    std::unique_ptr<MapView> view = std::make_unique<MapView>();
    std::vector<GeoPoint> points;
};

TEST_F(Transform, CopyConvertsAsTheViewAtEveryRotation)
{
    for (double rotation : {0.0, 33.5, 180.0, 271.25}) {
        view->rotation = rotation;
        view->ApplyViewLimits(true);
        const ScreenTransform t = view->GetScreenTransform();
        ASSERT_TRUE(t.valid);
        for (const GeoPoint g : points) {
            QPoint direct, copied;
            ASSERT_TRUE(view->GeoToScreenPoint(g, &direct));
            ASSERT_TRUE(t.GeoToScreenPoint(g, &copied));
            EXPECT_EQ(direct, copied) << "rotation " << rotation;
        }
    }
}

TEST_F(Transform, WithoutWindowNothingConverts)
{
    MapView bare;
    const ScreenTransform t = bare.GetScreenTransform();
    QPoint p;
    EXPECT_FALSE(t.valid);
    EXPECT_FALSE(t.GeoToScreenPoint(points.front(), &p));
    ScreenPointMemo memo;
    memo.Refresh(bare);
    EXPECT_FALSE(memo.GeoToScreenPoint(points.front(), &p));
}

// The kept points are dropped on every change of the transform and kept while it stands.
TEST_F(Transform, MemoDropsItsPointsWhenTheViewChanges)
{
    struct Change {
        const char* what;
        void (*apply)(MapView& view, FakeWindow& window);
        bool drops;
    };
    // The changes pile up on one view: the rotation row, for example, runs at scale 20000 with the
    // centre already moved.
    const Change changes[] = {
        {"nothing", [](MapView&, FakeWindow&) {}, false},
        {"scale", [](MapView& v, FakeWindow&) { v.scale = 20000; }, true},
        {"centre east", [](MapView& v, FakeWindow&) { v.centreLon += deg2nrm(0.02); }, true},
        {"centre north", [](MapView& v, FakeWindow&) { v.centreLat += deg2nrm(0.01); }, true},
        {"rotation", [](MapView& v, FakeWindow&) { v.rotation = 90; }, true},
        {"client size", [](MapView&, FakeWindow& w) { w.size = QSize(800, 600); }, true},
    };
    ScreenPointMemo memo;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        memo.Refresh(*view);
        expectAsTheView(memo);
        // Read after the first Refresh, so the difference below covers only the Refresh that
        // follows this row's change.
        const std::uint64_t before = memo.Invalidations();
        change.apply(*view, window);
        // Runs for the "nothing" row too, so reapplying the limits alone must not drop the points.
        view->ApplyViewLimits(true);
        const std::uint64_t generation = memo.Generation();
        memo.Refresh(*view);
        EXPECT_EQ(memo.Invalidations() - before, change.drops ? 1u : 0u);
        // The generation names the conversions: it changes exactly when the points are dropped.
        EXPECT_EQ(memo.Generation() != generation, change.drops);
        // Zero is what MainViewScreenPointGeneration returns outside a pass, so a refreshed memo
        // must not use it.
        EXPECT_NE(memo.Generation(), 0u);
        expectAsTheView(memo);
    }
    // Another memo's generations are never this one's.
    ScreenPointMemo second;
    // Both memos now stand for the same view state, so a generation cannot be derived from that
    // state alone.
    second.Refresh(*view);
    EXPECT_NE(second.Generation(), memo.Generation());
}

// MainViewScreenPoint takes the pass's memo for its view only, and the view itself outside a pass.
TEST_F(Transform, PassServesItsOwnViewOnly)
{
    FakeWindow otherWindow{QSize(640, 480)};
    MapView other;
    (void)other.Init(&otherWindow, 28);
    other.centreLon = deg2nrm(5.0);
    other.centreLat = deg2nrm(60.0);
    other.scale = 10000;
    other.ApplyViewLimits(true);
    // Index 10 is i = -2, j = 0: 4.86 degrees east, 60.0 north, away from both views' centre so
    // that the scale affects its pixel.
    const GeoPoint g = points[10];
    QPoint mine, theirs, direct;
    {
        ScreenPointMemo memo;
        // Declared after the memo so that the pass ends first; the test makes no Refresh call of
        // its own.
        ScreenPointPass pass(*view, memo);
        ASSERT_TRUE(MainViewScreenPoint(*view, g, &mine));
        ASSERT_TRUE(MainViewScreenPoint(other, g, &theirs));
    }
    ASSERT_TRUE(other.GeoToScreenPoint(g, &direct));
    EXPECT_EQ(theirs, direct);
    // The generation callers keep their own points by: the pass's memo for its view, none otherwise.
    {
        ScreenPointMemo memo;
        ScreenPointPass pass(*view, memo);
        EXPECT_EQ(MainViewScreenPointGeneration(*view), memo.Generation());
        EXPECT_EQ(MainViewScreenPointGeneration(other), 0u);
    }
    EXPECT_EQ(MainViewScreenPointGeneration(*view), 0u);
    ASSERT_TRUE(view->GeoToScreenPoint(g, &direct));
    EXPECT_EQ(mine, direct);
    // After the pass the view's change is seen at once.
    view->scale = 25000;
    view->ApplyViewLimits(true);
    QPoint after;
    ASSERT_TRUE(MainViewScreenPoint(*view, g, &after));
    ASSERT_TRUE(view->GeoToScreenPoint(g, &direct));
    EXPECT_EQ(after, direct);
    other.UnInit();
}

}  // namespace
}  // namespace orveld
