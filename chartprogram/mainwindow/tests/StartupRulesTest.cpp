// The computations of the start-up and the window's lifetime: warning times, settings corrections, the
// chart-set list, the best scale's ladder index, route defaults, rate-of-turn scales, the text size, the
// tool-bar fitting and the chart panel under the hide boxes.
#include "chartprogram/mainwindow/StartupRules.h"

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/MonitorConfig.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/os/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orveld {
namespace {

namespace F = SettingsFields;

TEST(StartupRules, TrackControlWarningTimes) {
    const struct {
        int warning, apType;
        std::array<int, 2> times;
    } cases[] = {{1, 0, {120, 30}}, {2, 1, {180, 40}}, {3, 0, {240, 50}}, {4, 1, {300, 60}}, {0, 0, {60, 30}},
                 {1, 2, {240, 30}}, {2, 3, {300, 30}}, {3, 2, {360, 30}}, {4, 2, {180, 30}}, {9, 3, {180, 30}}};
    for (const auto& c : cases) EXPECT_EQ(TrackControlWarningTimes(c.warning, c.apType), c.times) << c.warning << " " << c.apType;
}

// The safety contour (metres) the session step leaves of a stored one with a draught (0.1 m).
int correctedSafety(int safety, int draughtTenths) {
    SettingsImage s;
    s.set(F::safety, static_cast<std::int16_t>(safety));
    s.set(F::draught, draughtTenths);
    CorrectSessionSettings(s, std::nullopt);
    return s.get(F::safety);
}

TEST(StartupRules, SafetyBelowTheDraughtBecomesTheDraughtRoundedUp) {
    const struct {
        int safety, draughtTenths, expected;
    } cases[] = {
        {3, 75, 8},     // 7.5 m: the contour must not lie above the keel (the draught cut down gave 7)
        {3, 70, 7},     // a whole-metre draught stays
        {10, 75, 10},   // deeper already
        {7, 71, 8},
    };
    for (const auto& c : cases) EXPECT_EQ(correctedSafety(c.safety, c.draughtTenths), c.expected) << c.safety << " " << c.draughtTenths;
    // The safety-contour box then shows the first entry not below it.
    EXPECT_EQ(SafetyContours[static_cast<std::size_t>(SafetyIndexOf(8))], 8);
    EXPECT_EQ(SafetyIndexOf(8), 3);
    EXPECT_EQ(SafetyIndexOf(3), 0);
    EXPECT_EQ(SafetyIndexOf(11), 6);
    EXPECT_EQ(SafetyIndexOf(500), 14);
}

TEST(StartupRules, TheSafetyContourIsTheEntryTheBoxShows) {
    // A safety the box cannot show drew the chart with another contour than the one it read: the stored 0 of
    // a fresh record drew every depth area as deep water while the box read a depth.
    const struct {
        int safety, draughtTenths, expected;
    } cases[] = {
        {0, 0, 5},       // a record that never held a safety: the first entry
        {11, 0, 12},     // between two entries: the deeper one
        {10, 0, 10},     // an entry stays
        {200, 0, 200},   // the last entry
        {250, 0, 250},   // deeper than the table: kept, never made shallower
        {0, 105, 12},    // the draught's 11 m, then the entry not below it
    };
    for (const auto& c : cases) EXPECT_EQ(correctedSafety(c.safety, c.draughtTenths), c.expected) << c.safety << " " << c.draughtTenths;
}

TEST(StartupRules, OtherSessionCorrections) {
    SettingsImage s;
    s.set(F::screen_size, std::int16_t{40});
    s.set(F::conn_bow, std::int16_t{50});
    s.set(F::gps_bow1, std::int16_t{12});
    s.set(F::gps_stbd1, std::int16_t{9});
    s.set(F::time_zone, std::int16_t{6});
    s.set(F::pres_mode, std::uint8_t{1});
    s.set(F::copy_after, 100000.0);
    s.set(F::trk_sel_from, 40000.0);
    CorrectSessionSettings(s, std::nullopt);
    EXPECT_EQ(s.get(F::screen_size), 20);
    EXPECT_EQ(s.get(F::boat_length), 20);
    EXPECT_EQ(s.get(F::boat_width), 5);
    EXPECT_EQ(s.get(F::conn_bow), 20);    // within the ship's length
    EXPECT_EQ(s.get(F::gps_bow1), 12);
    EXPECT_EQ(s.get(F::gps_stbd1), 5);    // within its width
    EXPECT_EQ(s.get(F::time_zone), 6);    // the system zone is not the program's: the setting stays
    EXPECT_TRUE(s.get(F::ais_alarm_cpa));
    EXPECT_EQ(s.get(F::pres_mode), 0);
    EXPECT_EQ(s.get(F::copy_after), 29221.0);
    EXPECT_EQ(s.get(F::trk_sel_from), 40000.0);
    // Where the program keeps the system's zone, the setting follows it.
    CorrectSessionSettings(s, -120);
    EXPECT_EQ(s.get(F::time_zone), -12);
}

// The screen diagonal the chart views are given at the end of the start-up (record read, monitor file read,
// session corrections), for a monitor file with the given text.
float diagonalAfterStart(SettingsImage& s, std::string_view monitorFile) {
    MainSettings m;
    const auto cfg = os::IniFile::fromText(monitorFile);
    ReadMonitorConfig(*cfg, s, m, 1920, 1080);
    CorrectSessionSettings(s, std::nullopt);
    return s.get(F::ScreenSize);
}

TEST(StartupRules, TheFirstStartGivesTheChartsTheScreenSizeOfEveryLaterStart) {
    // A fresh installation has no record; the second start reads back the record the first one wrote. The
    // charts' pixel density (and with it whether own ship is drawn as its outline) must not differ.
    const struct {
        const char* monitorFile;
        float expected;
    } cases[] = {
        {"", 20.0f},                                // no monitor file: the corrected whole-inch size
        {"[Monitor]\nScreenSize=0\n", 20.0f},     // an unusable size as well
        {"[Monitor]\nScreenSize=24.5\n", 24.5f},  // the monitor's own size stays
    };
    const auto missing = std::filesystem::temp_directory_path() / "orveld-no-such-folder" / "dta4.res";
    for (const auto& c : cases) {
        SettingsImage first;
        ASSERT_EQ(readSettingsRecord(first, missing, true), SettingsRecordStatus::Missing);
        const float firstDiagonal = diagonalAfterStart(first, c.monitorFile);
        SettingsImage later;
        ASSERT_EQ(readSettingsRecordBytes(later, settingsRecordBytes(first), true), SettingsRecordStatus::Valid);
        const float laterDiagonal = diagonalAfterStart(later, c.monitorFile);
        EXPECT_EQ(firstDiagonal, c.expected) << c.monitorFile;
        EXPECT_EQ(laterDiagonal, c.expected) << c.monitorFile;
    }
}

TEST(StartupRules, ChartSetListAndButtons) {
    EXPECT_EQ(ChartSetListHeight(6, false), 88);   // 5 lines
    EXPECT_EQ(ChartSetListHeight(6, true), 56);    // 3 lines with the PC alarm sound
    EXPECT_EQ(ChartSetListHeight(2, false), 40);
    EXPECT_EQ(ChartSetListHeight(0, false), 0);    // hidden

    const ChartSetButtonsLayout none = ArrangeChartSetButtons(false, false, 600);
    EXPECT_FALSE(none.supDataVisible || none.moreVisible);
    EXPECT_EQ(none.listTop, 7);
    EXPECT_EQ(none.listHeight, 276);
    const ChartSetButtonsLayout both = ArrangeChartSetButtons(true, true, 600);
    EXPECT_TRUE(both.supDataVisible && both.moreVisible);
    EXPECT_EQ(both.supWidth, 75);
    EXPECT_EQ(both.moreLeft, 82);
    EXPECT_EQ(both.listTop, 28);
    const ChartSetButtonsLayout more = ArrangeChartSetButtons(true, false, 500);
    EXPECT_FALSE(more.supDataVisible);
    EXPECT_EQ(more.moreWidth, 153);
    EXPECT_FALSE(more.moreEnabled);
    EXPECT_EQ(more.moreHint, "Requires version 4.7.2");
    const ChartSetButtonsLayout layers = ArrangeChartSetButtons(false, true, 400);
    EXPECT_TRUE(layers.supDataVisible);
    EXPECT_EQ(layers.supWidth, 153);
    EXPECT_TRUE(layers.moreEnabled);

    EXPECT_TRUE(WorldCheckForced({{"World [1]", true}, {"TestENC", false}}));
    EXPECT_TRUE(WorldCheckForced({{"Professional+", true}}));
    EXPECT_FALSE(WorldCheckForced({{"World", true}, {"TestENC", true}}));
    EXPECT_FALSE(WorldCheckForced({{"TestENC", true}}));
}

TEST(StartupRules, BestScaleIndex) {
    EXPECT_EQ(ScaleLadder[static_cast<std::size_t>(BestScaleIndex(70000))], 75000u);
    EXPECT_EQ(BestScaleIndex(75000), 9);
    EXPECT_EQ(BestScaleIndex(1), 0);
    EXPECT_EQ(BestScaleIndex(30000000), 17);   // none of 0..17 is not below it
    EXPECT_EQ(BestScaleIndex(20000000), 17);
}

TEST(StartupRules, RouteDefaults) {
    SettingsImage s;
    s.set(F::tc_spd_std, std::uint8_t{12});
    s.set(F::tc_index_std, std::uint8_t{3});
    s.set(F::tc_turn_std, std::uint8_t{0});
    R_typ a, b;
    ApplyRouteDefaults(s, true, a, b);
    EXPECT_EQ(s.get(F::wp_spd_std), 120);
    EXPECT_EQ(s.get(F::wp_index_std), 3);
    EXPECT_EQ(s.get(F::wp_turn_std), 20);   // 0 from track control: the default
    EXPECT_TRUE(s.get(F::info_lane));
    for (const R_typ* r : {&a, &b}) {
        EXPECT_EQ(r->def_speed, 120);
        EXPECT_EQ(r->def_lane, 3);
        EXPECT_EQ(r->def_turn, 20);
        EXPECT_EQ(r->scale_index, 6);
    }
    SettingsImage plain;
    ApplyRouteDefaults(plain, false, a, b);
    EXPECT_EQ(plain.get(F::wp_spd_std), 100);
    EXPECT_EQ(plain.get(F::wp_index_std), 10);
    EXPECT_FALSE(plain.get(F::info_lane));
}

TEST(StartupRules, RateOfTurnScales) {
    const struct {
        int rotMax, sliderMax, major, minor, dial, dialMajor;
    } cases[] = {{2, 20, 3, 1, 40, 9}, {5, 50, 6, 1, 100, 11}, {7, 70, 3, 2, 140, 15}, {9, 90, 4, 2, 180, 19},
                 {12, 100, 3, 4, 240, 13}, {20, 100, 3, 4, 360, 13}, {4, 40, 5, 1, 80, 17}};
    for (const auto& c : cases) {
        const RateOfTurnScales r = RateOfTurnScalesOf(c.rotMax);
        EXPECT_EQ(r.sliderMax, c.sliderMax) << c.rotMax;
        EXPECT_EQ(r.sliderMajorTicks, c.major) << c.rotMax;
        EXPECT_EQ(r.sliderMinorTicks, c.minor) << c.rotMax;
        EXPECT_EQ(r.dialSpan, c.dial) << c.rotMax;
        EXPECT_EQ(r.dialMajorTicks, c.dialMajor) << c.rotMax;
    }
}

TEST(StartupRules, TextSize) {
    EXPECT_EQ(CorrectedTextSize(4), 10);
    EXPECT_EQ(TextSizeCaption(CorrectedTextSize(4)), "x1.0");
    EXPECT_EQ(CorrectedTextSize(15), 15);
    EXPECT_EQ(CorrectedTextSize(16), 10);
    EXPECT_EQ(TextSizeCaption(12), "x1.2");
}

TEST(StartupRules, ToolBarsFitTheScreen) {
    const ToolbarFit wide = FitToolbars(1920, 1080, false, 29, 40);
    EXPECT_EQ(wide.buttonWidth, 57);
    EXPECT_EQ(wide.spacerWidth, 9);
    EXPECT_FALSE(wide.hideToolBar1Extras);
    EXPECT_FALSE(wide.hideToolBar2Extras);
    const ToolbarFit tight = FitToolbars(1280, 1024, false, 29, 40);
    EXPECT_FALSE(tight.hideToolBar1Extras);
    EXPECT_FALSE(tight.hideToolBar2Extras);
    EXPECT_EQ(tight.spacerWidth, 1280 - 35 * 29 - 258);
    EXPECT_TRUE(FitToolbars(1279, 1024, false, 29, 40).hideToolBar1Extras);
    EXPECT_TRUE(FitToolbars(1279, 1023, false, 29, 40).hideToolBar2Extras);
    EXPECT_TRUE(FitToolbars(800, 600, false, 29, 40).checkAndHideCkHide);
    EXPECT_FALSE(FitToolbars(800, 601, false, 29, 40).checkAndHideCkHide);
    const ToolbarFit tall = FitToolbars(1920, 1200, true, 27, 40);
    EXPECT_EQ(tall.toolBar2Height, 1200);
    EXPECT_EQ(tall.buttonHeight, static_cast<int>((1200 - 40 - 2) / 31.5));
    EXPECT_TRUE(tall.logoShown);
    EXPECT_EQ(tall.logoTop, 1200 - 40 - 2);
    const ToolbarFit low = FitToolbars(1920, 1080, true, 27, 40);
    EXPECT_EQ(low.buttonHeight, static_cast<int>(1080 / 31.5));
    EXPECT_FALSE(low.logoShown);

    EXPECT_FALSE(VerticalToolBarFor(0, 1920, 1080));
    EXPECT_TRUE(VerticalToolBarFor(1, 1280, 1024));
    EXPECT_TRUE(VerticalToolBarFor(2, 1920, 1080));    // wider than 1.5 times its height
    EXPECT_FALSE(VerticalToolBarFor(2, 1280, 1024));
}

TEST(StartupRules, HideBoxesPlaceTheChartPanel) {
    const PanelGeometry start{10, 10, 100, 100};
    HideLayout l = CkHideLayout(start, false, true, 1080, 34);
    EXPECT_EQ(l.mapPanel.top, 0);
    EXPECT_EQ(l.mapPanel.height, 1080);
    EXPECT_TRUE(l.stdBtnXShown);
    l = CkHideLayout(start, false, false, 1080, 34);
    EXPECT_EQ(l.mapPanel.top, 34);
    EXPECT_EQ(l.mapPanel.height, 1046);
    EXPECT_FALSE(l.stdBtnXShown);
    l = CkHideLayout(start, true, false, 1080, 34);
    EXPECT_EQ(l.mapPanel.top, 0);
    EXPECT_EQ(l.mapPanel.left, 10);   // the vertical bar's side is ckHideXClick's

    // Horizontal bar, data panel shown: the chart leaves the panel's width.
    l = CkHideXLayout(start, false, false, false, 1920, 1080, 70, 250, false, false);
    EXPECT_EQ(l.mapPanel.left, 0);
    EXPECT_EQ(l.mapPanel.width, 1670);
    EXPECT_TRUE(l.mainPanelShown);
    EXPECT_FALSE(l.slavePanelShown);
    // Panel hidden: the whole width, the narrow panel instead - unless an alarm or a route needs it.
    l = CkHideXLayout(start, false, false, true, 1920, 1080, 70, 250, false, false);
    EXPECT_EQ(l.mapPanel.width, 1920);
    EXPECT_FALSE(l.mainPanelShown);
    EXPECT_TRUE(l.slavePanelShown);
    EXPECT_TRUE(CkHideXLayout(start, false, false, true, 1920, 1080, 70, 250, true, false).mainPanelShown);
    EXPECT_TRUE(CkHideXLayout(start, false, false, true, 1920, 1080, 70, 250, false, true).mainPanelShown);
    // Vertical bar: the chart starts right of it unless its hide box is checked.
    l = CkHideXLayout(start, true, false, false, 1920, 1080, 70, 250, false, false);
    EXPECT_EQ(l.mapPanel.left, 70);
    EXPECT_EQ(l.mapPanel.width, 1920 - 70 - 250);
    EXPECT_EQ(l.mapPanel.top, 0);
    EXPECT_EQ(l.mapPanel.height, 1080);
    l = CkHideXLayout(start, true, true, false, 1920, 1080, 70, 250, false, false);
    EXPECT_EQ(l.mapPanel.left, 0);
    EXPECT_EQ(l.mapPanel.width, 1670);
}

}  // namespace
}  // namespace orveld
