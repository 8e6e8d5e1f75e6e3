// The chart-cell questions of a view on the AA4/AA5 test cells and GB5X01NW: the cells covering a position
// (suppression and order), the top drawn cell, the best scale, the scale indication, cells across the 180th
// meridian, named cells and moving to a cell.
#include <gtest/gtest.h>

#include "ChartViewTestSupport.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {
namespace {

using namespace chartviewtest;

GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

// Inside AA400006 (1:45000), AA500001 (1:22000) and GB5X01NW (1:25000).
const GeoPoint kOverlap = deg(60.91, -32.48);

class MapViewCellsTest : public ::testing::Test {
protected:
    void SetUp() override { resetChartState(); }
    void TearDown() override { resetChartState(); }
};

TEST(ScaleLevels, SuppressionWithinABandAndTheOrder)
{
    using L = TMapViewScaleLevel;
    struct Case {
        const char* what;
        std::vector<L> in;
        std::vector<L> out;
    };
    const Case cases[] = {
        {"an official 1:22000 suppresses a non-official 1:12000 of its band",
         {{5, 12000, 0, 0, 0, 0}, {5, 22000, 1, 0, 0, 0}},
         {{5, 22000, 1, 0, 0, 0}}},
        {"of two official cells the more detailed stays", {{5, 25000, 1, 0, 0, 0}, {5, 22000, 1, 0, 0, 0}}, {{5, 22000, 1, 0, 0, 0}}},
        {"of two non-official cells the more detailed stays", {{5, 25000, 0, 0, 0, 0}, {5, 22000, 0, 0, 0, 0}}, {{5, 22000, 0, 0, 0, 0}}},
        {"other bands stay, ordered by band",
         {{5, 22000, 1, 0, 0, 0}, {4, 45000, 1, 0, 0, 0}, {3, 90000, 0, 1, 0, 0}},
         {{3, 90000, 0, 1, 0, 0}, {4, 45000, 1, 0, 0, 0}, {5, 22000, 1, 0, 0, 0}}},
        {"equal scales: the non-official one first, then by database",
         {{4, 45000, 1, 0, 1, 0}, {4, 45000, 1, 0, 0, 0}},
         {{4, 45000, 1, 0, 0, 0}, {4, 45000, 1, 0, 1, 0}}},
    };
    for (const auto& c : cases) {
        std::vector<L> out;
        SuppressAndSortScaleLevels(c.in, out);
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST(ScaleLevels, PointInRingCountsTheBorderAsInside)
{
    const std::vector<QPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<QPoint> notch = {{0, 0}, {10, 0}, {10, 10}, {5, 4}, {0, 10}};   // concave
    struct Case {
        QPoint p;
        const std::vector<QPoint>* ring;
        int inside;
    };
    const Case cases[] = {{{5, 5}, &square, 1},  {{15, 5}, &square, 0}, {{10, 5}, &square, 1}, {{10, 10}, &square, 1},
                          {{-1, -1}, &square, 0}, {{5, 8}, &notch, 0},  {{5, 2}, &notch, 1},   {{2, 7}, &notch, 1}};
    for (const auto& c : cases) EXPECT_EQ(PointInRing(c.p, *c.ring), c.inside) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(PointInRing({0, 0}, {}), 0);
}

TEST_F(MapViewCellsTest, CellsCoveringAPositionAreSuppressedWithinTheirBandAndOrdered)
{
    ViewRig rig({"Scales"});
    ASSERT_TRUE(rig.ready);
    std::vector<TMapViewScaleLevel> out;
    ASSERT_EQ(rig.view->QueryCells(&out, false, &kOverlap), 1);
    // GB5X01NW (1:25000) gives way to AA500001 (1:22000) in band 5; AA400006 keeps band 4.
    const std::vector<TMapViewScaleLevel> expected = {{4, 45000, 1, 0, 0, 0}, {5, 22000, 1, 0, 0, 0}};
    EXPECT_EQ(out, expected);
    // The cache answers the same question without the engine (the databases are gone meanwhile).
    rig.view->scaleLevels = out;
    auto databases = rig.view->databases;
    rig.view->databases.clear();
    std::vector<TMapViewScaleLevel> cached{{9, 9, 9, 9, 9, 9}};
    EXPECT_EQ(rig.view->QueryCellsCached(&cached, false, &kOverlap), 1);
    EXPECT_EQ(cached, expected);
    // Another key asks the engine again.
    EXPECT_EQ(rig.view->QueryCellsCached(&cached, true, &kOverlap), 0);
    rig.view->databases = databases;
    // Beside every cell nothing is found; the entries are appended after what out holds.
    std::vector<TMapViewScaleLevel> more = expected;
    const GeoPoint nowhere = deg(10, 59);
    EXPECT_EQ(rig.view->QueryCells(&more, false, &nowhere), 0);
    EXPECT_EQ(more, expected);
}

TEST_F(MapViewCellsTest, CellsAcrossTheAntimeridianCoverBothSidesOfIt)
{
    ViewRig rig({"Span"});   // AA3MSPAN: 177 E to 177 W, 1 S to 1 N, 1:250000
    ASSERT_TRUE(rig.ready);
    for (const GeoPoint p : {deg(179.5, 0.5), deg(-179.5, -0.5), deg(-177.5, 0.0)}) {
        std::vector<TMapViewScaleLevel> out;
        EXPECT_EQ(rig.view->QueryCells(&out, false, &p), 1) << nrm2deg(p.x);
        EXPECT_EQ(rig.view->FindBestScaleAt(&p, false), 250000u) << nrm2deg(p.x);
    }
    const GeoPoint greenwich = deg(0.5, 0.5);
    std::vector<TMapViewScaleLevel> out;
    EXPECT_EQ(rig.view->QueryCells(&out, false, &greenwich), 0);
    EXPECT_EQ(rig.view->FindBestScaleAt(&greenwich, false), 0u);
}

TEST_F(MapViewCellsTest, TheBestScaleAndTheSkipOfTheNonEncDatabases)
{
    ViewRig rig({"Scales", "World"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    EXPECT_EQ(v.FindBestScaleAt(&kOverlap, false), 22000u);
    // Inside World's AA400001 only: found without the skip flag, not with it.
    const GeoPoint worldOnly = deg(60.85, -32.36);
    EXPECT_EQ(v.FindBestScaleAt(&worldOnly, false), 45000u);
    EXPECT_EQ(v.FindBestScaleAt(&worldOnly, true), 0u);
    // The view takes the best scale at its centre.
    ASSERT_EQ(v.SetViewState(60000, kOverlap.x, kOverlap.y, 0, 0), com::S_OK);
    EXPECT_EQ(v.ApplyBestScaleAt(false, nullptr), 22000);
    EXPECT_EQ(v.scale, 22000u);
    const GeoPoint nowhere = deg(10, 59);
    EXPECT_EQ(v.ApplyBestScaleAt(false, &nowhere), 0);
}

TEST_F(MapViewCellsTest, TheTopDrawnCellTheChartScaleAndTheScaleIndication)
{
    ViewRig rig({"Scales"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    chartengine::ChartDatabasePtr db;
    com::Guid cell;
    // No picture yet.
    EXPECT_EQ(v.GetTopCellAt(60.91, -32.48, &db, &cell), com::E_NOINTERFACE);
    EXPECT_EQ(v.GetScaleIndication(), 1);
    EXPECT_EQ(v.GetTopCellAt(60.91, -32.48, nullptr, &cell), com::E_INVALIDARG);

    ASSERT_TRUE(rig.showAndWait(kOverlap, 10000));
    ASSERT_EQ(v.GetTopCellAt(60.91, -32.48, &db, &cell), com::S_OK);
    EXPECT_EQ(db->CellByGuid(cell)->name, "AA500001");   // the most detailed drawn cell there
    EXPECT_TRUE(v.IsOfficialChartAt(&kOverlap));
    EXPECT_EQ(v.GetChartScaleAt(&kOverlap), 22000);
    // 1:10000 shows cells compiled at 1:22000 and more: over-scale.
    EXPECT_EQ(v.GetScaleIndication(), 1);
    EXPECT_EQ(v.CompareWithBestScale(&kOverlap, 7), 1);
    const GeoPoint nowhere = deg(10, 59);
    EXPECT_EQ(v.CompareWithBestScale(&nowhere, 7), 7);
    EXPECT_EQ(v.SetBestScale(&kOverlap), 22000);

    // At 1:60000 every drawn cell is more detailed than the display.
    ASSERT_TRUE(rig.showAndWait(kOverlap, 60000));
    EXPECT_EQ(v.GetScaleIndication(), -1);
    EXPECT_EQ(v.CompareWithBestScale(&kOverlap, 7), -1);
}

// Found 2026-12-16: the cell under a position was looked up in the shown picture's coverage at the pixel of
// the canvas, which a new starting state (and, for a moment, every new picture) moves before or after the shown
// picture changes: a moved view answered with no cell (or another one) until its next picture came.
TEST_F(MapViewCellsTest, TheTopCellIsTheOneOfThePictureShownWhileTheViewMoves)
{
    ViewRig rig({"Scales"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    ASSERT_TRUE(rig.showAndWait(kOverlap, 10000));
    chartengine::ChartDatabasePtr db;
    com::Guid cell;
    // The view takes a starting state a degree away inside a bracket: its picture is not drawn again until the
    // bracket closes, while the canvas follows the new state at once.
    TMapViewInitialValues moved = DefaultInitialValues();
    moved.centreLon = kOverlap.x + deg2nrm(1.0);
    moved.centreLat = kOverlap.y;
    moved.scale = 10000;
    v.BeginUpdate();
    v.PutProjectionState(moved);
    EXPECT_FALSE(v.ShowsCurrentState());
    ASSERT_EQ(v.GetTopCellAt(60.91, -32.48, &db, &cell), com::S_OK);
    EXPECT_EQ(db->CellByGuid(cell)->name, "AA500001");
    v.EndUpdate(false);
    ASSERT_TRUE(testing::waitUntil([&] { return v.ShowsCurrentState(); }, testing::kPictureWaitMs));
    EXPECT_EQ(v.GetTopCellAt(60.91, -32.48, &db, &cell), com::E_NOINTERFACE) << "off the new picture";
}

TEST_F(MapViewCellsTest, NamedCellsOfTheInformationOverlayDatabase)
{
    ViewRig rig({"(S63-GB)"});
    ASSERT_TRUE(rig.ready);
    const GeoPoint p = deg(60.915, -32.48);
    EXPECT_EQ(rig.view->GetNamedCellScale(p, {"a5000"}), 22000u);
    EXPECT_EQ(rig.view->GetNamedCellScale(p, {"XYZ", "500001"}), 22000u);
    EXPECT_EQ(rig.view->GetNamedCellScale(p, {"XYZ"}), 0u);
    EXPECT_EQ(rig.view->GetNamedCellScale(p, {}), 0u);
}

TEST_F(MapViewCellsTest, CentreOnACellAtItsCompilationScale)
{
    ViewRig rig({"Scales"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    const auto record = v.databases[0].drawDatabase->CellByName("AA500001");
    ASSERT_TRUE(record);
    const int before = v.updateCount;
    ASSERT_EQ(v.CenterOnCell("Scales", record->guid()), com::S_OK);
    EXPECT_EQ(v.updateCount, before);
    EXPECT_EQ(v.scale, 22000u);
    // The middle of the cell's first area object: inside the cell.
    EXPECT_TRUE(record->extent.contains({v.centreLon, v.centreLat}));
    EXPECT_NE(v.centreLon, deg2nrm(10.63));
    EXPECT_EQ(v.CenterOnCell("NoSuchDatabase", record->guid()), com::S_FALSE);
    EXPECT_EQ(v.CenterOnCell("Scales", com::Guid{}), com::E_INVALIDARG);
    com::Guid unknown = record->guid();
    unknown.data1 += 1000;
    EXPECT_EQ(v.CenterOnCell("Scales", unknown), com::E_FAIL);
}

}  // namespace
}  // namespace orveld
