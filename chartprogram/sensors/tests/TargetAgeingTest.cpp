/*
 * Checks how targets grow old: each tick adds to a target's age, marks it lost ('L') and later
 * expired ('X') at limits that depend on its kind, speed and navigation status, and frees slots
 * that need not stay. The same tick raises and clears the lost-target alert, stores the past track
 * and moves simulated targets. A shared world supplies the table, the settings and the fakes, and
 * the tests set fields of a table record, tick, and look at the record and the recorded alerts.
 * The clock is a plain number that the tests advance. A last group checks how target settings are
 * loaded from the settings record.
 */
#include "chartprogram/sensors/TargetAgeing.h"

#include "TargetTestSupport.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using testsupport::AlertCall;
using testsupport::World;

// Replaces the fixed time of the base world by a clock the test moves. The lambda captures this,
// so an AgeingWorld must stay where it was constructed. The lost range of 5 miles and a chart
// window that contains every point keep a lost target in the table unless a test changes one of
// them.
struct AgeingWorld : World {
    TargetAgeing ageing{table, env};
    std::int64_t clock = 1700000000;
    AgeingWorld() {
        env.now = [this] { return clock; };
        env.view.lostTargetRangeNm = 5.0;
        env.view.insideChartWindow = [](ScreenPoint) { return true; };
    }
    Arpa_typ& Target(int slot, std::int8_t kind, float speed, std::uint8_t navStatus) {
        Arpa_typ& t = table[slot];
        // A radar target gets id 1001 whatever its slot, so two of them in one world would share
        // an id. Other kinds get their slot added: slot 7 gives 235000007.
        t.id = kind == kTargetRadar ? 1001 : 235000000 + slot;
        t.kind = kind;
        t.speed = speed;
        t.nav_status = navStatus;
        t.state = 'T';
        t.activated = 1;
        // One mile lies well inside the lost range of 5, so distance alone does not release the
        // target.
        t.distance = 1.0f;
        return t;
    }
    // Ticks until the slot's state changes or it is released; returns the age at that tick.
    int TicksUntil(int slot, char state) {
        // 10000 ticks exceed the longest limit in these tests, 5401, so a result of -1 means that
        // the state was not reached.
        for (int s = 0; s < 10000; ++s) {
            ageing.Tick();
            clock += 1;
            // A released slot ends the wait too, whatever state was asked for, so callers that
            // expect the target to stay check its id as well.
            if (table[slot].id == -1 || table[slot].state == state) return table[slot].age;
        }
        return -1;
    }
};

TEST(TargetAgeing, LostAndExpiredLimitsByKind) {
    // Both ages are counted from the same start, because the second wait goes on from the first: a
    // radar target is lost at 61 and expires 30 ticks later at 91. Status 1 or 5 gives the long
    // limits at low speed only: at 3.1 knots an anchored vessel falls back to 121 and 181.
    const struct { const char* what; std::int8_t kind; float speed; std::uint8_t status; int lostAge, expiredAge; } cases[] = {
        {"AIS at anchor", kTargetAisVessel, 0.0f, 1, 421, 601},
        {"AIS at anchor making 3.1 kn", kTargetAisVessel, 3.1f, 1, 121, 181},
        {"AIS under way", kTargetAisVessel, 12.0f, 0, 121, 181},
        {"radar", kTargetRadar, 10.0f, 0, 61, 91},
        // Found 2026-12: kinds 1, 2, 5 and 6 had no limits and were never lost.
        {"radar target of kind 1", 1, 10.0f, 0, 61, 91},
        {"other target of kind 2", 2, 10.0f, 0, 61, 91},
        {"kind 5 under way", kTargetAisStatic, 12.0f, 0, 121, 181},
        {"kind 6 moored", kTargetMessageSource, 0.5f, 5, 421, 601},
        {"proprietary kind 8 under way", kTargetProprietary, 12.0f, 0, 121, 181},
        {"AIS station", kTargetAisStation, 0.0f, 10, 4501, 5401},
    };
    for (const auto& c : cases) {
        // A fresh world for each case starts the age, the alert state and the clock anew.
        AgeingWorld w;
        w.Target(0, c.kind, c.speed, c.status);
        EXPECT_EQ(w.TicksUntil(0, 'L'), c.lostAge) << c.what;
        EXPECT_EQ(w.table[0].alert_state, 2) << c.what;
        EXPECT_EQ(w.TicksUntil(0, 'X'), c.expiredAge) << c.what;
        EXPECT_NE(w.table[0].id, -1) << c.what << " stays: activated, in range, on the chart";
    }
}

TEST(TargetAgeing, ALostTargetsAlertStateMovesOn) {
    // -1 becomes 1; 0, 1, 3 and 4 become 2; other values stay.
    const std::pair<int, int> cases[] = {{-1, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 5}};
    for (const auto& [before, after] : cases) {
        AgeingWorld w;
        w.Target(0, kTargetRadar, 10.0f, 0).alert_state = static_cast<std::int8_t>(before);
        ASSERT_EQ(w.TicksUntil(0, 'L'), 61);
        EXPECT_EQ(w.table[0].alert_state, after) << "from " << before;
    }
}

TEST(TargetAgeing, SleepingOrOutOfLostRangeIsReleasedWhenLost) {
    for (int variant = 0; variant < 3; ++variant) {
        AgeingWorld w;
        Arpa_typ& t = w.Target(3, kTargetRadar, 10.0f, 0);
        if (variant == 0) t.activated = 0;
        if (variant == 1) w.env.view.lostTargetRangeNm = 0.0;   // "0 (off)"
        if (variant == 2) w.env.view.insideChartWindow = [](ScreenPoint) { return false; };
        // The next tick makes the age 61, the first at which a radar target counts as lost,
        // without ticking through a whole minute.
        t.age = 60;
        w.ageing.Tick();
        if (variant < 2) {
            EXPECT_EQ(t.id, -1) << variant;
            // The alert source is 3000 plus the slot, so slot 3 gives 3003, and false marks a
            // clear: releasing the target also withdraws its alert.
            EXPECT_EQ(w.alerts.calls.back(), (AlertCall{false, 3003, 281, ""})) << variant;
        } else {
            EXPECT_EQ(t.state, 'L') << variant;   // lost first; released once expired off the chart
            // From 90 the tick reaches 91, the expiry age of a radar target.
            t.age = 90;
            w.ageing.Tick();
            EXPECT_EQ(t.id, -1) << variant;
        }
    }
}

TEST(TargetAgeing, LostAisTargetRaisesTheNoticeOnceAndTheAlarmOnEveryTick) {
    AgeingWorld w;
    w.env.settings.ais_lost_alarm = true;
    int notices = 0;
    w.env.view.lostTargetNotice = [&notices](int) { ++notices; };
    Arpa_typ& t = w.Target(7, kTargetAisVessel, 12.0f, 0);
    CopyText(t.name, "GONE");
    // The first tick reaches 121 and marks the target lost, which gives the notice. The second
    // finds it lost already and repeats only the alarm, hence one notice and two alerts.
    t.age = 120;
    w.ageing.Tick();
    w.ageing.Tick();
    EXPECT_EQ(t.state, 'L');
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(std::count(w.alerts.calls.begin(), w.alerts.calls.end(), AlertCall{true, 3007, 281, "Lost near Ais: GONE"}), 2);
    // "Standby Mode": no lost-target alert.
    w.alerts.calls.clear();
    w.env.view.alarmsOff = true;
    w.ageing.Tick();
    EXPECT_TRUE(w.alerts.calls.empty());
}

// A target that sent no name (or only blanks) is named by its MMSI in the lost-target alert: the text
// ended in nothing and named no target.
TEST(TargetAgeing, TheLostAisAlertNamesTheTargetOrItsMmsi) {
    struct Case {
        const char* name;
        const char* alert;
    };
    const Case cases[] = {
        {"GONE", "Lost near Ais: GONE"},
        {"", "Lost near Ais: 257000007"},
        {"    ", "Lost near Ais: 257000007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("name \"") + c.name + "\"");
        AgeingWorld w;
        w.env.settings.ais_lost_alarm = true;
        Arpa_typ& t = w.Target(7, kTargetAisVessel, 12.0f, 0);
        CopyText(t.name, c.name);
        // The record's id is 235000007, set by Target(), so the expected text proves that the
        // number comes from ais_mmsi.
        t.ais_mmsi = 257000007;
        t.age = 120;
        w.ageing.Tick();
        ASSERT_EQ(t.state, 'L');
        ASSERT_FALSE(w.alerts.calls.empty());
        EXPECT_EQ(w.alerts.calls.back(), (AlertCall{true, 3007, 281, c.alert}));
        EXPECT_EQ(LostNearAisText(t), c.alert);
    }
}

TEST(TargetAgeing, TrackKeepsAtMost119Points) {
    AgeingWorld w;
    w.env.settings.ais_track_del = 0;
    Arpa_typ& t = w.Target(0, kTargetAisVessel, 10.0f, 0);
    t.course = 90.0f;
    // 121 positions go in, for minutes 0 to 120, and 119 remain: minute 2 at index 0 and minute
    // 120 at index 118.
    for (int minute = 0; minute < 121; ++minute) {
        // Resetting the age stands for a fresh report each minute, so the target is not lost
        // during the test.
        t.age = 0;
        t.pos = World::At(10.0 + minute * 0.001, 59.0);
        w.ageing.Tick();
        w.clock += 60;
    }
    EXPECT_EQ(t.track_count, 119);
    EXPECT_EQ(t.track_pos[118], World::At(10.0 + 120 * 0.001, 59.0));
    EXPECT_EQ(t.track_pos[0], World::At(10.0 + 2 * 0.001, 59.0));   // the two oldest dropped
    // Course and speed are stored in tenths: 90.0 degrees become 900 and 10.0 knots become 100.
    EXPECT_EQ(t.track_cog[0], 900);
    EXPECT_EQ(t.track_sog[0], 100);
}

TEST(TargetAgeing, SimulatedTargetMovesAndEndsAfter48Hours) {
    AgeingWorld w;
    Arpa_typ& t = w.Target(0, kTargetSimulated, 60.0f, 0);
    t.course = 0.0f;
    // The extra element at index kTrackPoints, behind the regular track, holds the place and time
    // from which a simulated target is moved. Set 60 seconds back, it puts the target one mile
    // north at 60 knots and course 0.
    t.track_pos[kTrackPoints] = World::Here();
    t.track_time[kTrackPoints] = static_cast<std::int32_t>(w.clock - 60);
    w.ageing.Tick();
    double d = 0.0;
    RL_InvPosComputation(World::Here(), t.pos, &d, nullptr);
    EXPECT_NEAR(d, 1.0, 1e-3);   // one minute at 60 knots
    EXPECT_EQ(t.state, 'T');
    t.ais_mmsi = 970000001;
    // 172800 seconds are 48 hours.
    w.clock += 172800;
    w.ageing.Tick();
    EXPECT_EQ(t.id, -1);
    // Found 2026-12: the freed slot kept its MMSI.
    EXPECT_EQ(t.ais_mmsi, 0);
}

// A lost AIS target that is removed keeps its MMSI in the freed slot, so that it comes back into it.
TEST(TargetAgeing, ARemovedAisTargetKeepsItsMmsiForItsReturn) {
    AgeingWorld w;
    Arpa_typ& t = w.Target(3, kTargetAisVessel, 12.0f, 0);
    t.ais_mmsi = 235000003;
    t.activated = 0;
    // No target here takes the state '?', so the wait ends when the slot is released. A sleeping
    // target (activated 0) goes at the lost age of 121 and does not stay until expiry.
    ASSERT_EQ(w.TicksUntil(3, '?'), 121);
    EXPECT_EQ(w.table[3].id, -1);
    EXPECT_EQ(w.table[3].ais_mmsi, 235000003);
}

TEST(TargetAgeing, ReplayPauseHoldsTheAge) {
    AgeingWorld w;
    Arpa_typ& t = w.Target(0, kTargetRadar, 1.0f, 0);
    t.age = 50;
    w.env.view.replayPaused = true;
    w.ageing.Tick();
    // The age drops from 50 to 0 in one tick, so time spent in pause brings no target nearer to
    // its lost limit.
    EXPECT_EQ(t.age, 0);
}

}  // namespace
}  // namespace orveld

#include "chartprogram/startup/SettingsImage.h"

namespace orveld {
namespace {

// ais_active and ais_range are stored as codes and turned into miles by their helpers: code 3
// gives 5 miles and code 2 gives 12.
TEST(TargetSettings, LoadedFromTheSettingsRecord) {
    auto image = std::make_unique<SettingsImage>();
    image->set(SettingsFields::mmsi, std::int32_t{257123456});
    image->set(SettingsFields::ais_active, std::int16_t{3});
    image->set(SettingsFields::ais_range, std::int16_t{2});
    image->set(SettingsFields::conning_radar, true);
    image->set(SettingsFields::tc_ap_type, std::uint8_t{2});
    TargetSettings s;
    s.targets_show_aton = false;   // not in the record: left alone
    LoadTargetSettings(*image, s);
    EXPECT_EQ(s.mmsi, 257123456);
    EXPECT_EQ(ActivationDistanceNm(s.ais_active), 5.0);
    EXPECT_EQ(SleepingRangeNm(s.ais_range), 12.0);
    EXPECT_TRUE(s.conning_radar);
    EXPECT_EQ(s.tc_ap_type, 2);
    EXPECT_FALSE(s.targets_show_aton);
}

}  // namespace
}  // namespace orveld
