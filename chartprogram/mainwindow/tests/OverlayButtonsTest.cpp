/*
 * Drives the overlay button handlers with fake hooks and checks both the hook calls and what the
 * handlers leave in the state behind overlayButtonsState(). That state is shared by the
 * OverlayButtons objects, so SetUp resets it before each test, and a second object built in a test
 * goes on from what the first one left. Hooks are assigned before the object that is to use them
 * is built.
 */
#include "chartprogram/mainwindow/OverlayButtons.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace orveld {
namespace {

class OverlayButtonsTest : public ::testing::Test {
protected:
    void SetUp() override { resetOverlayButtonsStateForTesting(); }
    OverlayButtonsHooks hooks;
};

TEST_F(OverlayButtonsTest, OverlayWithoutRadarManagerSwitchesTheMonitorAndStaysUp)
{
    // -1 stands for "not called", which keeps a switch to input 0 apart from no switch at all.
    int switched = -1;
    hooks.VideoSourcesConfigured = [] { return true; };
    hooks.SwitchMonitorVideoInput = [&](int i) { switched = i; };
    OverlayButtons b(hooks);
    b.RadarExecute(true);
    EXPECT_EQ(switched, 0);
    EXPECT_FALSE(overlayButtonsState().RadarDown);
    // Without configured sources nothing is switched.
    switched = -1;
    hooks.VideoSourcesConfigured = [] { return false; };
    OverlayButtons none(hooks);
    none.RadarExecute(true);
    EXPECT_EQ(switched, -1);
}

TEST_F(OverlayButtonsTest, WeatherStopsTheRadarOverlayFirst)
{
    int stops = 0;
    bool weatherShown = false;
    hooks.RadarManagerExists = [] { return true; };
    hooks.StopRadarOverlay = [&] { ++stops; };
    hooks.ShowWeatherWindow = [&](bool on) { weatherShown = on; };
    OverlayButtons b(hooks);
    b.RadarExecute(true);
    EXPECT_TRUE(overlayButtonsState().RadarPanelVisible);
    b.WeatherExecute(true);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(overlayButtonsState().RadarDown);
    EXPECT_FALSE(overlayButtonsState().RadarPanelVisible);
    EXPECT_TRUE(weatherShown);
}

TEST_F(OverlayButtonsTest, TransparencyStepsByHighlight)
{
    OverlayButtons b(hooks);
    // Highlight 2 gives (t + 4) / 10, so t = 6 ends at 1.0 with RadarTransp 10.
    b.RadarHiLiChanged(2);
    for (int t = 0; t <= 6; ++t) {
        b.RadarTransChanged(t);
        EXPECT_NEAR(overlayButtonsState().Transparency, 0.4 + 0.1 * t, 1e-9) << t;
        EXPECT_EQ(overlayButtonsState().RadarTransp, t + 4);
    }
    // Highlights 0 and 1 share a finer scale, (t + 6) / 20, so t = 6 ends at 0.6 with RadarTransp
    // 12.
    for (int hili : {0, 1}) {
        b.RadarHiLiChanged(hili);
        for (int t = 0; t <= 6; ++t) {
            b.RadarTransChanged(t);
            EXPECT_NEAR(overlayButtonsState().Transparency, 0.3 + 0.05 * t, 1e-9) << t;
            EXPECT_EQ(overlayButtonsState().RadarTransp, t + 6);
        }
    }
}

TEST_F(OverlayButtonsTest, AisOffClearsTheVesselWatchAlertOfEverySlot)
{
    std::set<std::pair<int, int>> cleared;
    hooks.AlarmManagerExists = [] { return true; };
    hooks.ClearAlert = [&](int source, int alert) { cleared.insert({source, alert}); };
    for (const auto& [watch, alert] : {std::pair{1, 550}, std::pair{2, 282}}) {
        cleared.clear();
        // The init-capture copies the value, because a structured binding cannot be captured by
        // name before C++20. The copy also keeps the hook valid after the loop.
        hooks.AisVesselWatch = [w = watch] { return w; };
        OverlayButtons b(hooks);
        b.AisExecute(false);
        // A set drops repeats, so the size counts distinct source and alert pairs, one for each
        // slot. The next two checks pin the first and the last source.
        EXPECT_EQ(cleared.size(), static_cast<std::size_t>(kAisAlertSlots));
        EXPECT_TRUE(cleared.count({1000, alert}));
        EXPECT_TRUE(cleared.count({1000 + kAisAlertSlots - 1, alert}));
    }
    // Switching AIS on clears nothing; nor does a watch that is off.
    cleared.clear();
    // The hook still returns 2 from the last pass, so it is the switching on, and not a missing
    // watch, that leaves the alerts alone here.
    OverlayButtons b(hooks);
    b.AisExecute(true);
    hooks.AisVesselWatch = [] { return 0; };
    OverlayButtons off(hooks);
    off.AisExecute(false);
    EXPECT_TRUE(cleared.empty());
}

TEST_F(OverlayButtonsTest, RightClickOnSelectedRadarDoesNotRecomputeOffsets)
{
    int computed = 0;
    hooks.ComputeAntennaOffsets = [&] { ++computed; };
    OverlayButtons b(hooks);
    b.ArpaRightClick(2);
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(overlayButtonsState().Arpa2Image, kRadarCursorSelectedImage);
    EXPECT_TRUE(overlayButtonsState().RadarCursor2);
    b.ArpaRightClick(2);
    EXPECT_EQ(computed, 1);
    b.ArpaRightClick(1);
    EXPECT_EQ(computed, 2);
    EXPECT_EQ(overlayButtonsState().Arpa1Image, kRadarCursorSelectedImage);
}

TEST_F(OverlayButtonsTest, ConningClickTurnsAnchorWatchIntoTransverseLayout)
{
    bool shown = false;
    hooks.ShowDockingWindow = [&](bool on) { shown = on; };
    OverlayButtons b(hooks);
    b.ConningClick(true);
    EXPECT_TRUE(shown);
    b.ConningClick(false);   // anchor-watch layout: turns to transverse speed, stays down
    EXPECT_TRUE(overlayButtonsState().ConningTransverse);
    EXPECT_TRUE(overlayButtonsState().ConningDown);
    EXPECT_TRUE(shown);
    b.ConningClick(false);   // now it hides
    EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace orveld
