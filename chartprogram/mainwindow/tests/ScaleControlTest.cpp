/*
 * Exercises the chart scale logic of the main window without a window: zoom, band buttons,
 * automatic band choice, auto range and look-ahead. The tests that need a ScaleControl first fill
 * the hooks that stand for the chart views and the cell query, then build it on them and call its
 * methods. Results come out two ways: the hooks record the scales, selections and centres asked
 * for, and the shared global state holds the scale index, selected band and hint texts. That state
 * outlives a test, so the fixture resets it first.
 */
#include "chartprogram/mainwindow/ScaleControl.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <vector>

namespace orveld {
namespace {

// Builds one cell row as the QueryCells hook hands it out. Leaving both flags false gives a row
// that is neither official nor from the non-ENC database.
TMapViewScaleLevel row(int band, std::uint32_t scale, bool official, bool world = false)
{
    TMapViewScaleLevel r;
    r.band = band;
    r.compilationScale = scale;
    r.official = official ? 1 : 0;
    r.nonEncDatabase = world ? 1 : 0;
    return r;
}

// Records what ScaleControl asks of the views. applied and selections grow together, one entry per
// main scale set, so an empty applied shows that a call changed only state.
class ScaleControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetChartDisplayValuesForTesting();
        resetMainWindowStateForTesting();
        resetRequestFlagsForTesting();
        resetScaleControlStateForTesting();
        hooks.ViewsInitialised = [] { return true; };
        hooks.SetMainScale = [this](double s, std::uint32_t sel) {
            applied.push_back(s);
            selections.push_back(sel);
            return true;
        };
        hooks.SetOverviewScale = [this](double s) {
            overview.push_back(s);
            return true;
        };
        hooks.ShowChartMessage = [this](int n) { messages.push_back(n); };
    }
    ScaleControlHooks hooks;
    std::vector<double> applied, overview;
    std::vector<std::uint32_t> selections;
    std::vector<int> messages;
};

TEST_F(ScaleControlTest, ScaleTextsAndLadderIndexOfAScale)
{
    EXPECT_EQ(FormatScaleText(1000000), "1:1M");
    EXPECT_EQ(FormatScaleText(999999), "1:999999");
    EXPECT_EQ(FormatScaleText(3500000), "1:3M");
    EXPECT_EQ(FormatScaleText(22000), "1:22000");
    // A scale maps to the first ladder step that is not below it: 22000 is step 6 itself, 22001
    // already needs step 7. Zero gives the first step, and a scale past the end is held at the
    // last, 19.
    EXPECT_EQ(LadderIndexOfScale(22000), 6);
    EXPECT_EQ(LadderIndexOfScale(22001), 7);
    EXPECT_EQ(LadderIndexOfScale(0), 0);
    EXPECT_EQ(LadderIndexOfScale(100000001), 19);
    EXPECT_EQ(LadderIndexOfScale(60000000), 19);
    EXPECT_EQ(AutoRangeLadderIndex(25000000), 17);
    EXPECT_EQ(AutoRangeLadderIndex(12000), 5);
}

TEST_F(ScaleControlTest, ZoomAtTheEndsDoesNothingAndRightClickWithoutKeepBandOnlyMovesTheIndex)
{
    ScaleControl scale(hooks);
    ChartDisplayValues& v = chartDisplayValues();
    v.ScaleIndex = 0;
    scale.ZoomIn(0);
    EXPECT_EQ(v.ScaleIndex, 0);
    v.ScaleIndex = 19;
    scale.ZoomOut(0);
    EXPECT_EQ(v.ScaleIndex, 19);
    EXPECT_TRUE(applied.empty());
    // The argument 1 is the right click. ZoomKeepsBand is off here, so the step from 7 to 8 sets
    // no scale; the left click that follows goes back to 7 and applies its 30000.
    v.ScaleIndex = 7;
    scale.ZoomOut(1);
    EXPECT_EQ(v.ScaleIndex, 8);
    EXPECT_TRUE(applied.empty());
    scale.ZoomIn(0);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], 30000);
}

TEST_F(ScaleControlTest, ZoomOutToTheWorldCentresAtSixNorthOnOwnShipsMeridian)
{
    mainWindowState().supervision.ZoomKeepsBand = true;
    // Longitude comes first in GeoPoint. The centre is expected at -4.0 for a ship at -4.7, so the
    // longitude is cut towards zero to a whole degree; rounding would give -5.
    mainWindowState().own.OwnShipPos = GeoPoint{deg2nrm(-4.7), deg2nrm(50.3)};
    GeoPoint centre{};
    hooks.SetCenter = [&](GeoPoint p) {
        centre = p;
        return true;
    };
    ScaleControl scale(hooks);
    chartDisplayValues().ScaleIndex = 18;
    scale.ZoomOut(1);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 19);
    EXPECT_EQ(centre, (GeoPoint{deg2nrm(-4.0), deg2nrm(6.0)}));
    EXPECT_EQ(selections.back(), 0u);
}

TEST_F(ScaleControlTest, KeepBandIsIgnoredFromThirteenAndAppliesTheBandScaleBelow)
{
    ScaleControl scale(hooks);
    // BandScaleIndex 10 stands for 1:100000, the selection handed to the view beside the scale of
    // index 7. From index 13 the selection is 0, so no band is held.
    scaleControlState().BandScaleIndex = 10;
    chartDisplayValues().ScaleIndex = 7;
    scale.SetChartScale(true);
    EXPECT_EQ(selections.back(), 100000u);
    chartDisplayValues().ScaleIndex = 13;
    scale.SetChartScale(true);
    EXPECT_EQ(selections.back(), 0u);
    // An index past the ladder is pulled back to 19, and this call applies nothing: the two
    // applied scales come from the calls before it.
    chartDisplayValues().ScaleIndex = 20;
    scale.SetChartScale(false);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 19);
    EXPECT_EQ(applied.size(), 2u);
}

TEST_F(ScaleControlTest, AutoRangeAboveTheLadderKeepsSeventeenAndAppliesTheTarget)
{
    MainWindowState& w = mainWindowState();
    w.AutoBtnDown = true;
    w.AutoRangeEnabled = true;
    requestFlags().AutoRangeRequest = true;
    chartDisplayValues().DisplayScale = 10000000;
    hooks.ViewHeightNm = [] { return 1.0; };
    hooks.RadarRange = [] { return 0.0; };   // taken as 1.0
    ScaleControl scale(hooks);
    scale.SetChartScale(false);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 17);
    ASSERT_EQ(applied.size(), 1u);
    // With view height and radar range both at 1 the target is twice the display scale: 10 000 000
    // becomes 20 000 000. The pass also uses up its request, so the second half has to set the
    // flag again.
    EXPECT_EQ(applied[0], 20000000.0);
    EXPECT_FALSE(requestFlags().AutoRangeRequest);
    // The target above 20 000 000.
    requestFlags().AutoRangeRequest = true;
    chartDisplayValues().DisplayScale = 15000000;
    scale.SetChartScale(false);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 17);
    EXPECT_EQ(applied.back(), 30000000.0);
}

TEST_F(ScaleControlTest, BandButtonsAndAutomaticSelection)
{
    std::vector<TMapViewScaleLevel> rows;
    bool ok = true;
    // rows and ok are captured by reference, so each step below changes what the next query
    // returns without building a new ScaleControl.
    hooks.QueryCells = [&](std::vector<TMapViewScaleLevel>* out, const GeoPoint*) {
        *out = rows;
        return ok;
    };
    ScaleControl scale(hooks);
    scale.SelectBand(0);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 17);
    // Nothing with data: band 9, Global pressed, band index 16.
    rows = {row(1, 3000000, false, true)};
    scale.UpdateScaleBands();
    EXPECT_EQ(mainWindowState().SelectedBand, 9);
    EXPECT_EQ(scaleControlState().BandScaleIndex, 16);
    // The non-ENC row alone makes band 1 available, but it is not enough to get the band selected.
    EXPECT_TRUE(scaleControlState().BandAvailable[1]);
    // Official data in bands 4 and 6: band 5 without official or Jeppesen data becomes unavailable.
    rows = {row(4, 22000, true), row(5, 12000, false, true), row(6, 8000, true)};
    scale.UpdateScaleBands();
    EXPECT_EQ(mainWindowState().SelectedBand, 4);
    EXPECT_EQ(scaleControlState().BandScaleIndex, 10);
    EXPECT_FALSE(scaleControlState().BandAvailable[5]);
    EXPECT_EQ(scaleControlState().BandImage[4], 30);
    // A failed query selects Global and keeps the images.
    ok = false;
    scale.UpdateScaleBands();
    EXPECT_EQ(mainWindowState().SelectedBand, 0);
    EXPECT_EQ(scaleControlState().BandScaleIndex, 16);
    EXPECT_EQ(scaleControlState().BandImage[4], 30);
}

TEST_F(ScaleControlTest, HarbourBandCentresOnOwnShipOnlyWithAPosition)
{
    std::vector<GeoPoint> centres;
    hooks.SetCenter = [&](GeoPoint p) {
        centres.push_back(p);
        return true;
    };
    MainWindowState& w = mainWindowState();
    w.AutoBtnDown = true;
    w.own.OwnShipPos = GeoPoint{deg2nrm(10.0), deg2nrm(59.0)};
    ScaleControl scale(hooks);
    scale.SelectBand(6);   // no position yet: the view stays where it is
    EXPECT_TRUE(centres.empty());
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 4);
    // OwnShipPos was filled from the start and only PositionValid changes between the two calls:
    // the flag decides, not the coordinates.
    w.PositionValid = true;
    scale.SelectBand(6);
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_EQ(centres[0], w.own.OwnShipPos);
    scale.SelectBand(2);   // Overview and smaller bands never centre
    EXPECT_EQ(centres.size(), 1u);
}

TEST_F(ScaleControlTest, BandHintsSuppressionAndChartUsageMode)
{
    std::array<bool, kScaleBands> available{}, data{};
    std::array<std::uint32_t, kScaleBands> scales{};
    available[4] = available[5] = true;
    // Band 4 has official data and is labelled ENC; band 5 is available without it and is labelled
    // CM93. Against 22000 the scale 12000 gets the suffix and 10000 does not.
    data[4] = true;
    scales[4] = 22000;
    scales[5] = 12000;
    BandTexts t = ComputeBandTexts(available, data, scales, 4);
    EXPECT_EQ(t.hints[5], "CM93 1:12000 supressed by ENC!");
    EXPECT_EQ(t.hints[4], "ENC 1:22000");
    EXPECT_EQ(t.hints[0], "---");
    EXPECT_EQ(t.zoomPanelHint, "Set scale ENC 1:22000");
    scales[5] = 10000;
    t = ComputeBandTexts(available, data, scales, 4);
    EXPECT_EQ(t.hints[5], "CM93 1:10000");
    EXPECT_FALSE(t.largerEnc);
    // Official data in band 6 while band 4 is selected: mode 3.
    available[6] = data[6] = true;
    scales[6] = 8000;
    t = ComputeBandTexts(available, data, scales, 4);
    EXPECT_TRUE(t.largerEnc);
    EXPECT_EQ(ChartUsageModeOf(false, false, t.largerEnc, t.anyBand), 3);
    // Nothing available.
    t = ComputeBandTexts({}, {}, scales, 9);
    EXPECT_TRUE(t.zoomPanelHint.empty());
    EXPECT_EQ(ChartUsageModeOf(false, false, false, t.anyBand), 5);
    // The modes are ranked: the first flag gives 1 whatever follows, and the second gives 2 even
    // with a larger ENC present.
    EXPECT_EQ(ChartUsageModeOf(true, true, true, true), 1);
    EXPECT_EQ(ChartUsageModeOf(false, true, true, true), 2);
    // Bands 0 to 3 never get the suffix.
    std::array<bool, kScaleBands> low{};
    std::array<bool, kScaleBands> lowData{};
    low[2] = low[3] = lowData[2] = true;
    // 200000 is nearer in proportion to 300000 than 12000 is to 22000, so it is the low band
    // number that keeps the suffix away.
    scales[2] = 300000;
    scales[3] = 200000;
    EXPECT_EQ(ComputeBandTexts(low, lowData, scales, 2).hints[3], "CM93 1:200000");
}

TEST_F(ScaleControlTest, BandHintFromCellRowsThroughTheViewChange)
{
    hooks.QueryCells = [](std::vector<TMapViewScaleLevel>* out, const GeoPoint*) {
        *out = {row(4, 22000, true), row(5, 12000, false, true)};
        return true;
    };
    ScaleControl scale(hooks);
    chartDisplayValues().DisplayScale = 22000;
    scale.MapScaleToLadder();
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 6);
    EXPECT_EQ(scale.RefreshBands(false), 0);
    EXPECT_EQ(scaleControlState().BandHints[5], "CM93 1:12000 supressed by ENC!");
    EXPECT_EQ(scaleControlState().ZoomPanelHint, "Set scale ENC 1:22000");
    EXPECT_EQ(scale.RefreshBands(true), 2);
    EXPECT_TRUE(requestFlags().OverlayRedrawRequest);
}

TEST_F(ScaleControlTest, LookAheadSetsTheOverviewUnlessItFollowsTheMainView)
{
    int seconds = 0;
    hooks.SetLookAhead = [&](int s) { seconds = s; };
    ScaleControl scale(hooks);
    scale.LookAheadChange(8);
    EXPECT_EQ(seconds, 360);
    EXPECT_EQ(scaleControlState().OverviewScaleIndex, 9);
    EXPECT_EQ(overview.back(), 75000.0);
    scale.LookAheadChange(8);   // the same scale: the overview is not set again
    EXPECT_EQ(overview.size(), 1u);
    // Once the overview follows the main view, item 0 leaves the overview index at 9, the value
    // from the earlier item.
    mainWindowState().OverviewFollowsMain = true;
    scale.LookAheadChange(0);
    EXPECT_EQ(scaleControlState().OverviewScaleIndex, 9);
}

}  // namespace
}  // namespace orveld
