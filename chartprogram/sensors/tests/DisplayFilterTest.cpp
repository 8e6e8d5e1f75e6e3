/*
 * Targets are written into a slot of the shared table, display settings are changed, and the
 * filter is asked whether the slot may be drawn. The filter works on the table, environment and
 * connector of the test world, so a setting or field changed after construction counts at the next
 * call. The later tests drive the two notices about hidden targets and the removal of a lost one,
 * and read the result from the recorded alert calls, the dialog and the table.
 */
#include "chartprogram/sensors/DisplayFilter.h"

#include "TargetTestSupport.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using testsupport::AlertCall;
using testsupport::World;

// The base part is built before the filter member, so the table, environment and connector exist
// when the filter receives them.
struct FilterWorld : World {
    DisplayFilter filter{table, env, connector};
    // Overwrites only the fields listed here. Alert state, radar flags and screen position survive
    // a second call on the same slot, so tests set those after calling it.
    int Target(int slot, std::int8_t kind, float distance, std::uint8_t activated, std::uint8_t navStatus = 0,
               std::int32_t mmsi = 235000000) {
        Arpa_typ& t = table[slot];
        t.id = mmsi;
        t.ais_mmsi = mmsi;
        t.kind = kind;
        t.distance = distance;
        t.activated = activated;
        t.nav_status = navStatus;
        // Stands for "no heading". A radar target keeps out of the sleeping filter with this value
        // and comes under it once a real heading such as 1800 is stored.
        t.heading10 = 4095;
        return slot;
    }
};

TEST(DisplayFilter, SleepingRangeAndClassBFilters) {
    // Range setting 2 means 12 NM and 7 means no limit. Both limits include their end point: 12.0
    // and 2.0 stay visible, 12.5 and 2.1 do not. Status 9 marks a class B target here, and those
    // rows use range 7 so that only the class B rule can hide them. An activated target escapes
    // both rules.
    const struct { const char* what; float distance; std::uint8_t activated; std::uint8_t status; int range; bool hideB; bool visible; } cases[] = {
        {"sleeping beyond the range", 12.5f, 0, 0, 2, false, false},
        {"sleeping at the range", 12.0f, 0, 0, 2, false, true},
        {"no limit", 500.0f, 0, 0, 7, false, true},
        {"activated beyond the range", 12.5f, 1, 0, 2, false, true},
        {"class B at the activation range", 2.0f, 0, 9, 7, true, true},
        {"class B beyond the activation range", 2.1f, 0, 9, 7, true, false},
        {"activated class B", 10.0f, 1, 9, 7, true, true},
    };
    for (const auto& c : cases) {
        FilterWorld w;
        w.env.settings.ais_range = c.range;
        w.env.settings.ais_active = 1;   // 2 NM
        w.env.settings.ais_hideB = c.hideB;
        w.Target(0, kTargetAisVessel, c.distance, c.activated, c.status);
        EXPECT_EQ(w.filter.IsTargetVisible(0, false), c.visible) << c.what;
    }
}

TEST(DisplayFilter, RecordsThatAreHiddenOrShownWhateverTheFilters) {
    FilterWorld w;
    w.env.settings.ais_range = 0;   // 3 NM
    // Indexes outside the table must be answered with false and not be looked up; slot 5 is inside
    // it but was never filled.
    EXPECT_FALSE(w.filter.IsTargetVisible(-1, false));
    EXPECT_FALSE(w.filter.IsTargetVisible(2001, false));
    EXPECT_FALSE(w.filter.IsTargetVisible(5, false));   // free
    w.Target(kOwnAisSlot, kTargetMessageSource, 0.0f, 0);
    EXPECT_TRUE(w.filter.IsTargetVisible(kOwnAisSlot, false));
    // Alert states with bit 0 keep a sleeping target far out visible.
    for (std::int8_t state : {1, 3, 5}) {
        w.Target(1, kTargetAisVessel, 100.0f, 0);
        // Set after Target, which leaves this field alone. At 100 NM against a 3 NM limit, only
        // the alert state can keep the target visible.
        w.table[1].alert_state = state;
        EXPECT_TRUE(w.filter.IsTargetVisible(1, false)) << int(state);
    }
    // A radar track is not filtered as sleeping; a radar report with heading is.
    w.Target(2, kTargetRadar, 100.0f, 0);
    EXPECT_TRUE(w.filter.IsTargetVisible(2, false));
    w.table[2].heading10 = 1800;
    EXPECT_FALSE(w.filter.IsTargetVisible(2, false));
    // The CPA alarm overrides the sleeping filter that hid this same target one step earlier.
    w.table[2].radar_flags = kRadarCpaAlarm;
    EXPECT_TRUE(w.filter.IsTargetVisible(2, false));
    // Screen bounds: x only unless skipped, y always.
    w.Target(3, kTargetAisVessel, 1.0f, 1);
    // The target is activated and 1 NM away, so nothing but its screen position can hide it. The
    // second argument of IsTargetVisible skips the x check only, as the y value of -8001 shows.
    w.table[3].screen_pos = {9000, 0};
    EXPECT_FALSE(w.filter.IsTargetVisible(3, false));
    EXPECT_TRUE(w.filter.IsTargetVisible(3, true));
    w.table[3].screen_pos = {0, -8001};
    EXPECT_FALSE(w.filter.IsTargetVisible(3, true));
}

TEST(DisplayFilter, AtonSartAndProprietarySwitches) {
    FilterWorld w;
    w.Target(0, kTargetAisStation, 1.0f, 1);
    w.env.settings.targets_show_aton = false;
    EXPECT_FALSE(w.filter.IsTargetVisible(0, false));
    // All three targets carry status 14, so the visible 975000000 shows that the number decides,
    // with 974999999 as the last one hidden.
    const struct { std::int32_t mmsi; bool hidden; } sart[] = {{970000000, true}, {974999999, true}, {975000000, false}};
    for (const auto& c : sart) {
        w.Target(1, kTargetAisVessel, 1.0f, 1, 14, c.mmsi);
        w.env.settings.targets_show_sart = false;
        EXPECT_EQ(w.filter.IsTargetVisible(1, false), !c.hidden) << c.mmsi;
        w.env.settings.targets_show_sart = true;
        EXPECT_TRUE(w.filter.IsTargetVisible(1, false)) << c.mmsi;
    }
    w.Target(2, kTargetProprietary, 1.0f, 1);
    // The proprietary target is near and activated, so it is the display category of an existing
    // main window that hides it.
    w.env.view.mainWindowExists = true;
    w.env.view.displayCategory = 1;
    EXPECT_FALSE(w.filter.IsTargetVisible(2, false));
}

TEST(DisplayFilter, SleepingNoticesFollowTheSettings) {
    FilterWorld w;
    w.env.settings.ais_range = 1;   // 6 NM
    w.filter.UpdateSleepingTargetsNotice();
    w.env.settings.ais_range = 2;   // 12 NM
    w.filter.UpdateSleepingTargetsNotice();
    w.env.settings.ais_range = 7;
    w.filter.UpdateSleepingTargetsNotice();
    // Each update first withdraws the notice and then raises it again if a limit applies, so a
    // changed distance replaces the old text. Three updates give 2 + 2 + 1 calls, the last one
    // being only a withdrawal because setting 7 has no limit.
    const std::vector<AlertCall> expected = {
        {false, 2028, 1028, ""}, {true, 2028, 1028, "Sleeping AIS targets hidden (DIST above 6 NM)"},
        {false, 2028, 1028, ""}, {true, 2028, 1028, "Sleeping AIS targets hidden (DIST above 12 NM)"},
        {false, 2028, 1028, ""},
    };
    EXPECT_EQ(w.alerts.calls, expected);

    w.alerts.calls.clear();
    w.env.settings.ais_hideB = true;
    w.env.settings.ais_active = 1;
    w.filter.UpdateSleepingClassBNotice();
    w.env.settings.ais_hideB = false;
    w.filter.UpdateSleepingClassBNotice();
    // The same withdraw-then-raise order under its own alert numbers; with hiding switched off
    // only the withdrawal remains.
    const std::vector<AlertCall> classB = {
        {false, 2029, 1029, ""}, {true, 2029, 1029, "Sleeping AIS class B hidden (DIST above 2 NM)"},
        {false, 2029, 1029, ""},
    };
    EXPECT_EQ(w.alerts.calls, classB);
}

TEST(DisplayFilter, ClearLostTarget) {
    FilterWorld w;
    int redraws = 0;
    // The comparison adds 1 for reason 32 and 0 for other reasons, so only the expected kind of
    // redraw is counted.
    w.env.view.requestRedraw = [&redraws](int reason) { redraws += reason == 32; };
    w.Target(4, kTargetAisVessel, 1.0f, 1);
    w.table[4].alert_state = 1;
    // An alert in state 1 moves to 5 and the slot stays in use. Clearing it again in state 5
    // changes nothing.
    w.filter.ClearLostTarget(4);
    EXPECT_EQ(w.table[4].alert_state, 5);
    w.filter.ClearLostTarget(4);
    EXPECT_EQ(w.table[4].alert_state, 5);
    EXPECT_NE(w.table[4].id, -1);
    // From state 2 the slot is really freed: the id becomes -1, the alert is withdrawn, and the
    // dialog is hidden because it was showing this very slot.
    w.table[4].alert_state = 2;
    w.dialog.shown = 4;
    w.filter.ClearLostTarget(4);
    EXPECT_EQ(w.table[4].id, -1);
    EXPECT_EQ(w.table[4].repeat, 3);
    EXPECT_EQ(w.alerts.calls.back(), (AlertCall{false, 3004, 281, ""}));
    EXPECT_EQ(w.dialog.hideCalls, 1);
    EXPECT_EQ(redraws, 1);
}

}  // namespace
}  // namespace orveld
