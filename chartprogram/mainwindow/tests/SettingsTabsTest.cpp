/*
 * Checks how the settings tabs turn typed text, up-down steps and list choices into stored
 * settings. The plain functions are tested from small sets of cases; the SettingsTabs methods run
 * against hooks and are judged by the global settings image, the tab state and what the hooks
 * recorded. A typed value is stored at once, but its field is rewritten in the display form only
 * by a later EditReformatTick. A new draught can also lead on to a deeper safety contour, chosen
 * through a hook.
 */
#include "chartprogram/mainwindow/SettingsTabs.h"

#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "testing/FakeClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace orveld {
namespace {

namespace F = SettingsFields;

// Both globals are reset before and after each test, so their values do not leak into the next
// one. The hooks reach the members through this, including the clock value now, which a test can
// move on.
class SettingsTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettingsImageForTesting();
        resetSettingsTabStateForTesting();
        // Draughts are held in tenths of a metre, so 10 and 150 are 1.0 m and 15.0 m; the safety
        // contour beside them is in whole metres.
        settingsImage().set(F::draught_min, std::int16_t{10});
        settingsImage().set(F::draught_max, std::int16_t{150});
        settingsImage().set(F::safety, std::int16_t{10});
        hooks.NowMs = [this] { return now; };
        hooks.SafetyContourMetres = [] { return static_cast<int>(settingsImage().get(F::safety)); };
        hooks.SelectSafetyItem = [this](int item) { safetyItems.push_back(item); };
        hooks.LostTargetCaution = [this](bool raise) { lostCautions.push_back(raise); };
    }
    void TearDown() override {
        resetSettingsImageForTesting();
        resetSettingsTabStateForTesting();
    }
    std::int64_t now = 100000;
    std::vector<int> safetyItems;
    std::vector<bool> lostCautions;
    SettingsTabHooks hooks;
};

TEST(TypedField, KeyUpRules) {
    using K = TypedFieldValue::Kind;
    // A position is the value in hundredths for Wheelover and in tenths for the other two fields:
    // 0.5 gives 50, 7.5 gives 75. Off is a kind of its own with -1, and Ignored marks text that is
    // unfinished or unusable, whose position is not compared.
    struct Case {
        TypedField field;
        const char* text;
        K kind;
        int position;
    } const cases[] = {
        {TypedField::Wheelover, "0.5", K::Position, 50},
        {TypedField::Wheelover, "0,5", K::Position, 50},
        {TypedField::Wheelover, "0.45 NM", K::Position, 45},   // the shown form edited
        {TypedField::Wheelover, "0.29", K::Position, 29},    // 28.999... rounds up
        {TypedField::Wheelover, "-", K::Off, -1},
        {TypedField::Wheelover, "------", K::Off, -1},
        {TypedField::Wheelover, "0.", K::Ignored, 0},
        {TypedField::Wheelover, "0,", K::Ignored, 0},
        {TypedField::Wheelover, ".5", K::Ignored, 0},
        {TypedField::Wheelover, "", K::Ignored, 0},
        {TypedField::Draught, " 7.5 m.", K::Position, 75},
        {TypedField::Draught, "7,", K::Ignored, 0},
        {TypedField::Draught, "7.", K::Position, 70},         // only a trailing "," waits for more
        {TypedField::Draught, "abc", K::Ignored, 0},
        {TypedField::Draught, "1.2.3", K::Ignored, 0},
        {TypedField::Draught, "1e999", K::Ignored, 0},
        {TypedField::Draught, "99999999999", K::Ignored, 0},
        {TypedField::CheckWaypointSpeed, "12.4 kn", K::Position, 124},
        {TypedField::CheckWaypointSpeed, "12,", K::Ignored, 0},
    };
    for (const Case& c : cases) {
        const TypedFieldValue v = ParseTypedField(c.field, c.text);
        EXPECT_EQ(v.kind, c.kind) << c.text;
        if (c.kind != K::Ignored) EXPECT_EQ(v.position, c.position) << c.text;
    }
}

TEST(SafetyContourSearch, FirstEntryDeeperThanTheDraughtAndStopsAtTheTablesEnd) {
    struct Case {
        // The draught is in tenths of a metre and the contour in metres, so 95 against 10 is 9.5 m
        // against 10 m and nothing is chosen. From equality on, the first deeper entry is taken:
        // 12.5 m passes over 12 m and gives 16 m, item 7.
        int draughtDm, contour;
        std::optional<int> item;
    } const cases[] = {
        {125, 10, 7},            // 12.5 m with 10 m: 16 m
        {95, 10, std::nullopt},  // below the contour: unchanged
        {100, 10, 6},            // reaching it: 12 m
        {499, 40, 12},           // 50 m
        {500, 40, 12},           // 50.0 m: no deeper entry; the deepest the table holds
        {500, 50, 12},
    };
    for (const Case& c : cases) EXPECT_EQ(SafetyItemForDraught(c.draughtDm, c.contour), c.item) << c.draughtDm;
}

TEST_F(SettingsTabsTest, TimeZoneTexts) {
    testing::FakeClock clock;
    SettingsTabs tabs(hooks);
    struct Case {
        int zone;
        // One step is 10 minutes: -7 is -70 minutes, hence -01:10. Hours and minutes come from the
        // size of the number with the sign in front, and negative zones get a leading space.
        const char* text;
    } const cases[] = {{-1, " -00:10"}, {-6, " -01:00"}, {-7, " -01:10"}, {13, "+02:10"}, {0, "+00:00"}};
    for (const Case& c : cases) {
        clock.setBias(c.zone * 10);   // the machine already has the zone
        EXPECT_TRUE(tabs.udTimeZoneChangingEx(c.zone));
        EXPECT_EQ(settingsTabState().edTimeZone, c.text) << c.zone;
        EXPECT_EQ(settingsImage().get(F::time_zone), c.zone);
    }
    // A machine whose zone may not be changed: ship time follows the setting, and so does the field.
    clock.setBias(0);
    // The result false tells that the machine did not take the zone, while the setting and the
    // text are updated all the same.
    EXPECT_FALSE(tabs.udTimeZoneChangingEx(-6));
    EXPECT_EQ(settingsImage().get(F::time_zone), -6);
    EXPECT_EQ(settingsTabState().edTimeZone, " -01:00");
}

TEST_F(SettingsTabsTest, WheeloverTypedAndShownAfterTheGuard) {
    SettingsTabs tabs(hooks);
    settingsTabState().edWheelover = "0.20 NM";
    tabs.edWheeloverKeyUp("0.5");
    EXPECT_EQ(settingsImage().get(F::wol_dist), 50);
    EXPECT_EQ(settingsTabState().edWheelover, "0.20 NM") << "the field is left alone while the operator types";
    EXPECT_EQ(settingsTabState().DisplayApplyCountdown, 2);
    tabs.edWheeloverKeyUp("0,5");
    EXPECT_EQ(settingsImage().get(F::wol_dist), 50);
    tabs.edWheeloverKeyUp("-");
    EXPECT_EQ(settingsImage().get(F::wol_dist), -1);
    // The supervision's countdown writes the display form.
    tabs.EditReformatTick();
    // Two ticks must pass after the last key: the first leaves the field alone, the second writes
    // it.
    EXPECT_NE(settingsTabState().edWheelover, "------");
    tabs.EditReformatTick();
    EXPECT_EQ(settingsTabState().edWheelover, "------");
    // The up-down comes 900 ms after the last key, and its value is shown at once, without waiting
    // for a tick.
    now += 900;
    tabs.udWheeloverChangingEx(35, 1);
    EXPECT_EQ(settingsTabState().edWheelover, "0.35 NM");
    tabs.udWheeloverChangingEx(101, 0);   // outside the up-down's range
    EXPECT_EQ(settingsImage().get(F::wol_dist), 35);
    tabs.edWheeloverKeyUp("1.5");        // 150: outside -1..100
    EXPECT_EQ(settingsImage().get(F::wol_dist), 35);
}

TEST_F(SettingsTabsTest, DraughtLimitedAndRaisesTheSafetyContour) {
    SettingsTabs tabs(hooks);
    tabs.edDraughtKeyUp("99.0 m.");
    EXPECT_EQ(settingsImage().get(F::draught), 150) << "an over-maximum draught is stored as the maximum";
    EXPECT_EQ(safetyItems, std::vector<int>{7}) << "15.0 m reaches the 10 m contour: 16 m";
    tabs.EditReformatTick();
    tabs.EditReformatTick();
    EXPECT_EQ(settingsTabState().edDraught, " 15.0 m.");
    tabs.edDraughtKeyUp("0.2");
    EXPECT_EQ(settingsImage().get(F::draught), 10) << "at least draught_min";
    // The maximum is lifted to 90 m so that the fixed limit shows: 800 is within draught_max and
    // is still stored as 500.
    settingsImage().set(F::draught_max, std::int16_t{900});
    tabs.udDraughtChangingEx(800);
    EXPECT_EQ(settingsImage().get(F::draught), 500) << "never more than 50 m";
    EXPECT_EQ(safetyItems.back(), 12);
}

TEST_F(SettingsTabsTest, WorldAndProfessionalPlusExcludeEachOther) {
    std::vector<std::pair<std::string, bool>> items = {
        {"TestENC", true}, {"World [1.2]", true}, {"Professional+ [2026]", true}};
    EXPECT_EQ(ExclusiveDatabaseToUntick(items, 1), 2) << "World clicked: Professional+ unticked";
    EXPECT_EQ(ExclusiveDatabaseToUntick(items, 2), 1);
    items[2].second = false;
    EXPECT_EQ(ExclusiveDatabaseToUntick(items, 1), std::nullopt);
}

TEST_F(SettingsTabsTest, AisChoicesStoreTheirTableValues) {
    int notices = 0;
    hooks.SleepingTargetsNotice = [&] { ++notices; };
    int activeRange = 0;
    hooks.MarkTargetsActive = [&](int nm) { activeRange = nm; };
    SettingsTabs tabs(hooks);
    // The arguments are list positions, not values: item 10 means 120 track points, active item 4
    // a range of 10, and vector item 12 means 30 minutes.
    tabs.cmbAisTrackChange(10);
    EXPECT_EQ(settingsTabState().AisTrackPoints, 120);
    EXPECT_EQ(settingsImage().get(F::ais_track_del), 2);
    tabs.cmbAisRangeChange(7);
    EXPECT_EQ(settingsImage().get(F::ais_range), 7);
    EXPECT_EQ(notices, 1);
    tabs.cmbAisActiveChange(4);
    EXPECT_EQ(activeRange, 10);
    tabs.cmbAisActiveChange(8);   // no such item
    EXPECT_EQ(settingsImage().get(F::ais_active), 4);
    tabs.cmbCpaPosChange(2);
    EXPECT_TRUE(settingsImage().get(F::ais_show_cpa));
    EXPECT_TRUE(mainSettings().targets_cpa_pos_all);
    tabs.ckLostAlarmClick(false);
    tabs.ckLostAlarmClick(true);
    EXPECT_EQ(lostCautions, (std::vector<bool>{true, false})) << "unticked raises the caution, ticked clears it";
    tabs.cbBoatVectorChange(12);
    EXPECT_EQ(settingsTabState().BoatVectorMinutes, 30);
    // Put back by hand, because the fixture resets the settings image and the tab state but not
    // mainSettings.
    mainSettings().targets_cpa_pos_all = false;
}

TEST_F(SettingsTabsTest, AlarmVolumeFromTheSoundRange) {
    std::pair<int, int> range{10000, 50000};
    hooks.AlarmVolumeRange = [&] { return range; };
    std::vector<std::pair<int, int>> heard;
    hooks.AlarmVolumeChanged = [&](int v, int level) { heard.emplace_back(v, level); };
    SettingsTabs tabs(hooks);
    tabs.tbAlarmVolumeChange(2);
    // Position 2 of 4 is halfway up the range: 10000 + 2 * 40000 / 4 = 30000.
    EXPECT_EQ(settingsImage().get(F::alarm_volume), 30000);
    range = {50, 99};   // a damaged "Sound" section: the defaults
    tabs.tbAlarmVolumeChange(4);
    // The range is read again at this change and found unusable, so position 4 gives the top of
    // the default range, reported as level 7.
    EXPECT_EQ(settingsImage().get(F::alarm_volume), 50000);
    EXPECT_EQ(heard.back().second, 7);
}

}  // namespace
}  // namespace orveld
