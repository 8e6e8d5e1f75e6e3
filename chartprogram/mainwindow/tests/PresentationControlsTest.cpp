/*
 * Checks how PresentationControls turns operator choices into view settings, stored settings and
 * alerts. The controls run over hooks whose lambdas record into the test fixture, so a test makes
 * a choice and then reads what reached the views. The other results are read from two shared
 * stores, the presentation state and the settings image, which outlive a test and are therefore
 * reset before each one. Pure mappings such as the disabled-item table and the option mapping are
 * also called directly, without controls.
 */
#include "chartprogram/mainwindow/PresentationControls.h"

#include "chartprogram/startup/SettingsImage.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orveld {
namespace {

class PresentationControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both stores are reached through free functions, so without these resets a test would
        // start from the choices its predecessor left.
        resetSettingsImageForTesting();
        resetPresentationStateForTesting();
        hooks.MainViewExists = [] { return true; };
        hooks.OverviewViewExists = [] { return true; };
        hooks.ApplyMainSettings = [this](const TMapViewSettings& s) { main = s; };
        hooks.ApplyOverviewSettings = [this](const TMapViewSettings& s) { overview = s; };
        hooks.SetMainDisplayCategory = [this](int c) { category = c; };
        hooks.UseS52Main = [this](bool s52) { mainS52 = s52; };
        hooks.AlarmManagerExists = [] { return true; };
        // Raised and cleared alerts share one list, with true for raised, so their order is kept.
        // The source number is dropped.
        hooks.RaiseAlert = [this](int source, int alert) { alerts.emplace_back(alert, true); (void)source; };
        hooks.ClearAlert = [this](int source, int alert) { alerts.emplace_back(alert, false); (void)source; };
        // Begin and end calls must balance: depth returns to 0 only when each update bracket was
        // closed.
        hooks.BeginMainUpdate = [this] { ++depth; };
        hooks.EndMainUpdate = [this] { --depth; };
    }
    // Searches from the newest entry, so only the latest event for this alert counts. An alert
    // that was never recorded gives false for either value of raised.
    [[nodiscard]] bool lastAlert(int alert, bool raised) const
    {
        for (auto it = alerts.rbegin(); it != alerts.rend(); ++it)
            if (it->first == alert) return it->second == raised;
        return false;
    }
    PresentationHooks hooks;
    TMapViewSettings main, overview;
    // Starts outside the categories 0 to 2 used here, so that an expected 0 proves the hook was
    // called.
    int category = -1;
    bool mainS52 = false;
    int depth = 0;
    std::vector<std::pair<int, bool>> alerts;
};

TEST_F(PresentationControlsTest, StdLeavesItemSixCategoryOneS52AndTextScaleOne)
{
    auto& p = presentationState();
    // Starts from the opposite of the expected result: all items on and a changed text scale, so
    // Std has something to undo.
    p.Checks.fill(true);
    p.TextScale = 13;
    PresentationControls c(hooks);
    c.StdExecute(true);
    for (int i = 0; i < kChartItems; ++i) EXPECT_EQ(p.Checks[static_cast<std::size_t>(i)], i == 6) << i;
    EXPECT_EQ(p.DisplayCategory, 1);
    EXPECT_EQ(category, 1);
    EXPECT_TRUE(mainS52);
    EXPECT_FALSE(p.Int1);
    // The scale is held in tenths: 10 is shown as x1.0.
    EXPECT_EQ(p.TextScale, 10);
    EXPECT_EQ(p.TextScaleCaption, "x1.0");
    EXPECT_EQ(settingsImage().get(SettingsFields::pres_mode), 0);
    EXPECT_EQ(depth, 0);   // every bracket closed
    // The options the main view got: item 6 on (option 14), the others off.
    EXPECT_EQ(main.value14, 1);
    EXPECT_EQ(main.value11, 0);
    EXPECT_EQ(main.value10, 1);
    EXPECT_EQ(main.value77, 0);
}

// Found 2026-12: the supervision's settings re-apply was never wired, so a changed text scale never reached
// the chart.
TEST_F(PresentationControlsTest, TheSettingsReapplySetsTheChartTextSizeOncePerChangedScale)
{
    std::vector<int> sizes;
    int releasedStd = 0;
    // Optional hooks are filled in before the controls are constructed from them.
    hooks.SetChartTextSize = [&sizes](int size) { sizes.push_back(size); };
    hooks.ReleaseStdButtons = [&releasedStd] { ++releasedStd; };
    PresentationControls c(hooks);
    auto& p = presentationState();
    // The first re-apply of a session applies the text scale (-1 last applied); 10 keeps Std pressed.
    c.ApplySettingsAgain(100);
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], 10 * 300 + 1900);
    EXPECT_EQ(releasedStd, 0);
    EXPECT_EQ(depth, 0);
    c.ApplySettingsAgain(100);
    EXPECT_EQ(sizes.size(), 1u) << "unchanged: not again";
    // udXfact at 13 with a chart text factor of 120 %: f = (3 x 0.05 + 1) x 1.2 = 1.38, v = trunc(13 x 1.38 x 300 + 1900).
    c.TextScaleChanged(13);
    c.ApplySettingsAgain(120);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_NEAR(sizes[1], 7282, 1);   // single precision may land on either side of 7282
    EXPECT_EQ(releasedStd, 1);
    EXPECT_EQ(p.AppliedTextScale, 13);
}

TEST_F(PresentationControlsTest, BaseSetNeverShowsItsExcludedItems)
{
    SettingsImage& s = settingsImage();
    // The stored fields count items from 1, the check array from 0: field 21 belongs to item 20.
    // With everything stored as on, an item found off was excluded by the base set itself.
    for (int i = 1; i <= kChartItems; ++i) s.set(SettingsFields::show_1, i, true);
    PresentationControls c(hooks);
    c.BaseClick();
    const auto& checks = presentationState().Checks;
    // This list and the next cover indexes 0 to 20 without overlap.
    for (int i : {2, 3, 4, 7, 8, 9, 14, 16, 17, 18}) EXPECT_FALSE(checks[static_cast<std::size_t>(i)]) << i;
    for (int i : {0, 1, 5, 6, 10, 11, 12, 13, 15, 19, 20}) EXPECT_TRUE(checks[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(category, 0);
    EXPECT_EQ(main.value18, 1);
    EXPECT_EQ(main.value8, 1);
}

TEST_F(PresentationControlsTest, SafetyContourFollowsDraughtAndSafeDepth)
{
    SettingsImage& s = settingsImage();
    struct Case {
        // Draught is in decimetres and safe depth in metres, with 0 for no minimum. Item and
        // expected are indexes into kSafetyContours, not depths.
        int draughtDm, safeDepth, item, expected;
    };
    const Case cases[] = {
        {95, 10, 0, 5},     // 5 m asked, 9.5 m draught, at least 10: 10 m (item 5)
        {95, 0, 0, 5},      // draught alone: the first entry deeper than 9.5 m
        {40, 0, 3, 3},      // 8 m is deeper than 4 m: kept
        {2500, 0, 2, 2},    // no entry deeper than 250 m: the operator's choice stays
        {95, 300, 14, 14},  // nothing at or above 300 m: kept
    };
    PresentationControls c(hooks);
    for (const Case& k : cases) {
        // Both limits must be in the settings image before SafetyChange, which gets only the item
        // as argument. Setting both for each case keeps the previous case's limits out.
        s.set(SettingsFields::draught, k.draughtDm);
        s.set(SettingsFields::safe_depth, static_cast<std::int16_t>(k.safeDepth));
        c.SafetyChange(k.item);
        EXPECT_EQ(presentationState().SafetyItem, k.expected) << k.draughtDm << "/" << k.safeDepth << "/" << k.item;
        EXPECT_EQ(s.get(SettingsFields::user_safe), k.expected);
        // Two forms are stored: user_safe holds the index and safety the depth it stands for. For
        // the first case these are 5 and 10.
        EXPECT_EQ(s.get(SettingsFields::safety), kSafetyContours[static_cast<std::size_t>(k.expected)]);
    }
    // The overview view follows too: the last case kept item 14, the 200 m contour.
    EXPECT_EQ(overview.safetyContour, 200.0f);
}

TEST_F(PresentationControlsTest, ItemTwentyRaisesAndClearsTheTimeLimitedCaution)
{
    PresentationControls c(hooks);
    // With User 1 selected, the toggle is written to that user's stored set, which the last check
    // reads.
    presentationState().UserDown = true;
    presentationState().Set = DisplaySet::User1;
    c.ChartItemToggled(20, true);
    c.ApplyChartPresentation();
    EXPECT_TRUE(lastAlert(1025, true));
    EXPECT_EQ(main.dateFrom, kAllDatesFrom);
    EXPECT_EQ(main.dateTo, kAllDatesTo);
    c.ChartItemToggled(20, false);
    c.ApplyChartPresentation();
    // The earlier raise is still in the list, but the newer clear decides.
    EXPECT_TRUE(lastAlert(1025, false));
    EXPECT_NE(main.dateTo, kAllDatesTo);
    // The toggle went into User 1's stored set.
    EXPECT_FALSE(settingsImage().get(SettingsFields::show_2, 21));
}

TEST_F(PresentationControlsTest, EnablingTableAndInt1DisablesItemSeventeenEverywhere)
{
    const ChartChecks none{};
    for (int category : {0, 1, 2}) {
        // Items 17 and 18 are locked in opposite modes: 17 with INT-1 on, 18 with it off, whatever
        // the category.
        EXPECT_TRUE(DisabledChartItems(true, category, none)[17]) << category;
        EXPECT_TRUE(DisabledChartItems(false, category, none)[18]) << category;
    }
    EXPECT_FALSE(DisabledChartItems(false, 2, none)[17]);
    EXPECT_FALSE(DisabledChartItems(false, 1, none)[2]);
    EXPECT_TRUE(DisabledChartItems(false, 0, none)[2]);
    ChartChecks two{};
    // Item 3 depends on item 2: at category 2 it is disabled exactly when item 2 is checked.
    two[2] = true;
    EXPECT_TRUE(DisabledChartItems(false, 2, two)[3]);
    EXPECT_FALSE(DisabledChartItems(false, 2, none)[3]);
    // Through the controls.
    PresentationControls c(hooks);
    c.Int1Click(true);
    EXPECT_TRUE(presentationState().Disabled[17]);
    EXPECT_EQ(settingsImage().get(SettingsFields::pres_mode), 1);
    // Masked, so that only the bit with value 4 is tested and other bits in user_chart may have
    // either value.
    EXPECT_EQ(settingsImage().get(SettingsFields::user_chart) & 4, 4);
    EXPECT_FALSE(mainS52);
    EXPECT_EQ(main.value77, 1);
}

TEST_F(PresentationControlsTest, DangerSectorItemsGiveTheirCaptionedAngles)
{
    EXPECT_EQ(DangerSectorHalfAngle(0), 1.0);
    EXPECT_EQ(DangerSectorHalfAngle(7), 30.0);
    EXPECT_EQ(DangerSectorHalfAngle(8), 40.0);
    EXPECT_EQ(DangerSectorHalfAngle(9), 45.0);
    double sent = 0;
    hooks.SetDangerSector = [&](double a) { sent = a; };
    PresentationControls c(hooks);
    c.SectorChange(9);
    EXPECT_EQ(sent, 45.0);
    // The setting keeps the item index 9, while the hook receives the angle of 45 degrees.
    EXPECT_EQ(settingsImage().get(SettingsFields::safe_sector), 9);
}

TEST_F(PresentationControlsTest, OptionMappingOfTheItems)
{
    PresentationInputs in;
    in.checks[0] = true;
    in.checks[5] = true;
    in.checks[19] = true;
    in.category = 2;
    in.checks[2] = true;
    in.scaleIndex = 11;
    // The shallow and deep contours are given as list indexes, here 2 for 10 m and 3 for 40 m, but
    // safety is already a depth in metres.
    in.shallowItem = 2;
    in.deepItem = 3;
    in.safety = 12;
    const TMapViewSettings s = BuildMainDisplaySettings({}, in);
    EXPECT_EQ(s.value22, 0);
    EXPECT_EQ(s.value19, 0);
    EXPECT_EQ(s.value43, 1);
    EXPECT_EQ(s.value39 + s.value40 + s.value41, 3);
    EXPECT_EQ(s.value75, 1);
    EXPECT_EQ(s.value64, 0);
    EXPECT_EQ(s.value88, 1);
    EXPECT_EQ(s.shallowContour, 10.0f);
    EXPECT_EQ(s.deepContour, 40.0f);
    EXPECT_EQ(s.safetyContour, 12.0f);
    EXPECT_EQ(s.value8, 1);
    EXPECT_EQ(s.value18, 0);
    // Flags 2 and 3 are set in both calls; flags 1 and 4 only when the first argument is true and
    // the second false.
    EXPECT_EQ(MainDisplayFlags(true, false), (std::array<std::uint8_t, 9>{0, 1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(MainDisplayFlags(false, true), (std::array<std::uint8_t, 9>{0, 0, 1, 1, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace orveld
