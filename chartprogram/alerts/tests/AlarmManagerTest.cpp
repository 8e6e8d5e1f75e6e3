/*
 * Exercises the alarm manager against a fake host: raising, clearing, acknowledging, escalating
 * and counting alerts, and the display and sound state that results. Each test builds its own
 * AlarmFixture, raises alerts by source id and alert id, and then reads the list back or looks at
 * what the fake host recorded. Time passes through Seconds, so age rules are tested without
 * waiting. Several expectations depend on the order of the calls before them, because
 * acknowledging or clearing can remove an alert from the list.
 */
#include "chartprogram/alerts/AlarmManager.h"

#include "FakeAlarmHost.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using testing::AlarmFixture;

TEST(AlarmManager, DefinitionTableAndIdPriorities) {
    AlarmFixture f;
    const auto& rows = f.manager.GetDefinitions();
    // Asserted rather than expected, because front() and back() below are undefined on an empty
    // table.
    ASSERT_EQ(rows.size(), 82u);
    EXPECT_EQ(rows.front().Id, 0);
    EXPECT_EQ(rows.back().Id, 1036);
    EXPECT_EQ(PriorityOfId(257), 3);
    EXPECT_EQ(PriorityOfId(767), 2);
    EXPECT_EQ(PriorityOfId(1025), 1);
    EXPECT_EQ(PriorityOfId(0), 0);
    // Id 1279 (generic caution) has no row and cannot be raised.
    f.manager.RaiseAlert(2279, 1279, "x");
    EXPECT_TRUE(f.manager.GetAlerts().empty());
}

TEST(AlarmManager, SetAlertModeOutsideRangeChangesNothing) {
    AlarmFixture f(2);
    f.manager.RaiseAlert(1264, 264, "");
    for (int bad : {3, -1}) {
        // A refused mode comes back as the return value, just like an accepted one, so the return
        // value does not tell whether the change took place; GetAlertMode does.
        EXPECT_EQ(f.manager.SetAlertMode(bad), bad);
        EXPECT_EQ(f.manager.GetAlertMode(), 2);
        EXPECT_EQ(f.manager.GetAlerts().size(), 1u);
    }
    // An accepted change, here from 2 to 1, also empties the alert list.
    EXPECT_EQ(f.manager.SetAlertMode(1), 1);
    EXPECT_TRUE(f.manager.GetAlerts().empty());
    EXPECT_TRUE(f.TakeA().empty());
}

TEST(AlarmManager, DisplayNumbers) {
    AlarmFixture f;
    f.manager.RaiseAlert(2025, 1025, "");
    f.manager.RaiseAlert(1263, 263, "");
    // With the default settings 263 shows its own id, while 1025 takes the first number from the
    // running counter.
    EXPECT_EQ(f.Find(1025)->DisplayNumber, 1);
    EXPECT_EQ(f.Find(263)->DisplayNumber, 263);

    AlarmSettings s = AlarmFixture::Defaults();
    // With this setting off, 263 and 264 draw from the counter too and get 1 and 2 in the order
    // they were raised.
    s.alarm_set_number_to_type = false;
    AlarmFixture g(0, s);
    g.manager.RaiseAlert(1263, 263, "");
    g.manager.RaiseAlert(1264, 264, "");
    EXPECT_EQ(g.Find(263)->DisplayNumber, 1);
    EXPECT_EQ(g.Find(264)->DisplayNumber, 2);
    // The two alerts used 1 and 2, so these 996 calls consume 3 to 998. The next number is 999,
    // the highest, and after it the counter starts again at 1, not 0.
    for (int i = 3; i < 999; ++i) (void)g.manager.NextDisplayNumber();
    EXPECT_EQ(g.manager.NextDisplayNumber(), 999);
    EXPECT_EQ(g.manager.NextDisplayNumber(), 1);
}

TEST(AlarmManager, InstancesOfAreaAlertsAndAlfIdentity) {
    AlarmSettings s = AlarmFixture::Defaults();
    s.alarm_std_alf_ids = true;
    AlarmFixture f(0, s);
    // Different object ids keep the three raises apart although source and alert id are the same;
    // each gets the next instance number.
    AlarmObjectId o1{1}, o2{2}, o3{3};
    f.manager.RaiseAlert(1524, 524, "a", &o1);
    f.manager.RaiseAlert(1524, 524, "b", &o2);
    f.manager.RaiseAlert(1524, 524, "c", &o3);
    std::vector<int> instances;
    for (const TAlarm& a : f.manager.GetAlerts()) instances.push_back(a.Instance);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro arguments
    // at the commas inside the braces.
    EXPECT_EQ(instances, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f.manager.GetAlerts()[0].AlertIdentifier, 173);
    EXPECT_EQ(f.manager.GetAlerts()[0].Manufacturer, "");
    f.manager.RaiseAlert(1265, 265, "");
    EXPECT_EQ(f.Find(265)->AlertIdentifier, 175);
    EXPECT_EQ(f.Find(265)->Instance, 1);
    f.manager.RaiseAlert(3007, 281, "");
    // Even with standard identifiers on, 281 keeps a manufacturer code and an identifier of 10000
    // + 281. Its instance is the source id, not a count from 1.
    EXPECT_EQ(f.Find(281)->Instance, 3007);
    EXPECT_EQ(f.Find(281)->Manufacturer, "WJQ");
    EXPECT_EQ(f.Find(281)->AlertIdentifier, 10281);
}

TEST(AlarmManager, RaiseCreatesFromTableAndRepeatedRaiseChangesNothing) {
    AlarmFixture f;
    f.manager.RaiseAlert(1264, 264, "");
    const TAlarm* a = f.Find(264);
    ASSERT_NE(a, nullptr);
    // The raise passed an empty text, so the text comes from the definition row.
    EXPECT_EQ(a->Text, "Lost Sensor Position 2");
    EXPECT_EQ(a->PanelText, "Lost Sensor\nPosition 2");
    EXPECT_EQ(a->TextHeight, 15);
    EXPECT_EQ(a->Category, 'B');
    EXPECT_EQ(a->Priority, 3);
    f.manager.RaiseAlert(1264, 264, "new text");
    EXPECT_EQ(f.manager.GetAlerts().size(), 1u);
    // Looked up again instead of using the earlier pointer, so the check does not rely on an entry
    // address taken before another raise.
    EXPECT_EQ(f.Find(264)->Text, "Lost Sensor Position 2");

    // Object ids tell alerts of one source apart; without one the first matches.
    AlarmObjectId o1{1}, o2{2};
    f.manager.RaiseAlert(1524, 524, "x", &o1);
    f.manager.RaiseAlert(1524, 524, "y", &o2);
    f.manager.RaiseAlert(1524, 524, "z");
    // One alert 264 plus the two with object ids; the raise without an object id matched an
    // existing 524 and added nothing.
    EXPECT_EQ(f.manager.GetAlerts().size(), 3u);
}

TEST(AlarmManager, PriorityAdjustments) {
    AlarmSettings s = AlarmFixture::Defaults();
    s.TrackControlOption = true;
    s.tc_ap_type = 2;
    // Alert 260 gets priority 2 here but 3 in the default fixture below. The two fixtures differ
    // in the track control settings as well as in the legacy flag.
    AlarmFixture modern(0, s, /*legacy*/ false);
    modern.manager.RaiseAlert(1260, 260, "");
    modern.manager.RaiseAlert(1536, 536, "");
    modern.manager.RaiseAlert(1268, 268, "");
    EXPECT_EQ(modern.Find(260)->Priority, 2);
    EXPECT_EQ(modern.Find(536)->Priority, 1);
    EXPECT_EQ(modern.Find(536)->Acknowledged, 0);
    EXPECT_EQ(modern.Find(268)->Priority, 2);
    AlarmFixture legacy;
    legacy.manager.RaiseAlert(1260, 260, "");
    legacy.manager.RaiseAlert(2025, 1025, "");
    EXPECT_EQ(legacy.Find(260)->Priority, 3);
    // In legacy mode the caution is already acknowledged when it is created, unlike 536 above,
    // which starts unacknowledged.
    EXPECT_EQ(legacy.Find(1025)->Acknowledged, 1);
}

// An alarm has to be both rectified and acknowledged before it leaves the list, in either order.
// The test clears 264 first and acknowledges 263 first to cover both.
TEST(AlarmManager, ClearAndAcknowledgeLifecycle) {
    AlarmFixture f;
    f.manager.RaiseAlert(1264, 264, "");
    EXPECT_EQ(f.manager.ClearAlert(1264, 264), 1);
    ASSERT_NE(f.Find(264), nullptr);
    EXPECT_EQ(f.Find(264)->Active, 0);
    // The second clear finds nothing left to change and returns 0; the alert itself is still
    // listed, waiting for acknowledgement.
    EXPECT_EQ(f.manager.ClearAlert(1264, 264), 0);
    // Raising the rectified alert again re-activates the same alert.
    f.manager.RaiseAlert(1264, 264, "");
    EXPECT_EQ(f.Find(264)->Active, 1);
    // Creation gives revision 1, the clear 2 and the new raise 3. The repeated clear in between
    // did not count.
    EXPECT_EQ(f.Find(264)->Revision, 3);
    f.manager.ClearAlert(1264, 264);
    f.manager.AcknowledgeAlert(1264, 264);
    EXPECT_EQ(f.Find(264), nullptr);

    // Persistent alert acknowledged stays; a "New WP" (not persistent) leaves on acknowledge.
    f.manager.RaiseAlert(1263, 263, "");
    f.manager.RaiseAlert(1262, 262, "");
    f.manager.AcknowledgeAlert(1263, 263);
    f.manager.AcknowledgeAlert(1262, 262);
    ASSERT_NE(f.Find(263), nullptr);
    EXPECT_EQ(f.Find(263)->Acknowledged, 1);
    EXPECT_EQ(f.Find(262), nullptr);
    // Clearing an acknowledged alert removes it; a caution is created acknowledged and leaves on clear.
    EXPECT_EQ(f.manager.ClearAlert(1263, 263), 1);
    EXPECT_EQ(f.Find(263), nullptr);
    f.manager.RaiseAlert(2026, 1026, "");
    EXPECT_EQ(f.manager.ClearAlert(2026, 1026), 1);
    EXPECT_TRUE(f.manager.GetAlerts().empty());
}

TEST(AlarmManager, SuspendedIgnoresRaiseClearAcknowledge) {
    AlarmFixture f;
    f.manager.RaiseAlert(1264, 264, "");
    f.manager.SetSuspended(true);
    f.manager.RaiseAlert(1263, 263, "");
    EXPECT_EQ(f.manager.ClearAlert(1264, 264), 0);
    f.manager.AcknowledgeAlert(1264, 264);
    EXPECT_EQ(f.manager.GetAlerts().size(), 1u);
    EXPECT_EQ(f.Find(264)->Acknowledged, 0);
    // The count of host calls is taken after the first suspend, so any refresh caused by repeating
    // the same value would show up as an extra entry.
    const std::size_t calls = f.host.monitorStates.size();
    f.manager.SetSuspended(true);
    EXPECT_EQ(f.host.monitorStates.size(), calls);   // no change, no refresh
}

// Fault mended: the 100-alert limit dropped the oldest alert whatever it was, even an
// unacknowledged alarm, and even when the new id turned out to have no definition row.
TEST(AlarmManager, FullListDropsAcknowledgedOrLowestPriorityNeverForUnknownIds) {
    AlarmFixture f;
    f.manager.RaiseAlert(1264, 264, "");                   // oldest: unacknowledged alarm
    f.Seconds(1);
    for (int i = 0; i < 98; ++i) {
        // The loop index makes each object id unique; otherwise the 98 raises would collapse into
        // one alert and the list would not fill up.
        AlarmObjectId o{static_cast<std::uint8_t>(i), 7};
        f.manager.RaiseAlert(1550, 550, "watch", &o);      // unacknowledged warnings
    }
    f.Seconds(1);
    f.manager.RaiseAlert(2025, 1025, "");                  // acknowledged caution, newest
    // 1 alarm, 98 warnings and 1 caution make exactly 100, so the next raise with a definition row
    // must drop something.
    ASSERT_EQ(f.manager.GetAlerts().size(), 100u);

    f.manager.RaiseAlert(2279, 1279, "");                  // no row: nothing dropped
    EXPECT_EQ(f.manager.GetAlerts().size(), 100u);
    EXPECT_NE(f.Find(1025), nullptr);

    f.manager.RaiseAlert(1263, 263, "");                   // drops the acknowledged caution
    EXPECT_EQ(f.Find(1025), nullptr);
    EXPECT_NE(f.Find(264), nullptr);
    f.manager.RaiseAlert(1261, 261, "");                   // then the oldest warning
    EXPECT_NE(f.Find(264), nullptr);
    EXPECT_NE(f.Find(261), nullptr);
    int warnings = 0;
    for (const TAlarm& a : f.manager.GetAlerts()) warnings += a.AlertId == 550;
    // Of the 98 warnings one made room for 261. Together with the caution dropped for 263 that
    // gives the two overflow drops counted below.
    EXPECT_EQ(warnings, 97);
    EXPECT_EQ(f.manager.OverflowDropCount(), 2);
}

TEST(AlarmManager, TopUnacknowledgedChoice) {
    AlarmFixture f;
    f.manager.RaiseAlert(1263, 263, "");
    // The gap gives the two alarms different raise times, which decides between them while
    // priority and silencing are equal.
    f.Seconds(1);
    f.manager.RaiseAlert(1264, 264, "");
    int source = 0, id = 0;
    ASSERT_TRUE(f.manager.GetTopUnacknowledged(&source, &id));
    EXPECT_EQ(id, 263);   // equal priority, both unsilenced: the older
    f.manager.SilenceByNumber(263);
    ASSERT_TRUE(f.manager.GetTopUnacknowledged(&source, &id));
    EXPECT_EQ(id, 264);   // an unsilenced one wins over a silenced one
    // Acknowledges by the same choice as GetTopUnacknowledged, so it hits 264 and not the older
    // but silenced 263.
    f.manager.AcknowledgeTopAlert();
    EXPECT_EQ(f.Find(264)->Acknowledged, 1);

    AlarmFixture g(0, AlarmFixture::Defaults(), false);
    g.manager.RaiseAlert(1536, 536, "");   // unacknowledged caution outside legacy mode
    g.manager.RaiseAlert(2025, 1025, "");  // acknowledged caution: never chosen
    ASSERT_TRUE(g.manager.GetTopUnacknowledged(&source, &id));
    EXPECT_EQ(id, 536);
    g.manager.RaiseAlert(1525, 525, "");
    ASSERT_TRUE(g.manager.GetTopUnacknowledged(&source, &id));
    // 525 takes over although 536 was raised first, so the order of raising does not decide here.
    EXPECT_EQ(id, 525);
}

TEST(AlarmManager, AcknowledgeAllStopsAtLastListTime) {
    AlarmFixture f;
    f.manager.RaiseAlert(1263, 263, "");
    std::vector<TAlarm> copy;
    // Copying the list also records its time, and AcknowledgeAll without an argument stops there.
    // An alert raised after the last copy, such as 264 two seconds later, stays unacknowledged.
    f.manager.CopyAlerts(&copy);
    f.Seconds(2);
    f.manager.RaiseAlert(1264, 264, "");
    f.manager.AcknowledgeAll();
    EXPECT_EQ(f.Find(263)->Acknowledged, 1);
    EXPECT_EQ(f.Find(264)->Acknowledged, 0);
    // An explicit time replaces that limit. The limit is inclusive: 264 was raised at this very
    // time and is still acknowledged.
    f.manager.AcknowledgeAll(f.manager.ShipLocalTime());
    EXPECT_EQ(f.Find(264)->Acknowledged, 1);
}

TEST(AlarmManager, ByNumberAndBySource) {
    AlarmFixture f;
    f.manager.RaiseAlert(1540, 540, "");
    EXPECT_EQ(f.manager.SilenceByNumber(540), -1);   // a warning is not silenced by number
    EXPECT_EQ(f.manager.AcknowledgeByNumber(999), -1);
    // Success returns the source id, not the display number passed in; -1 means that nothing
    // matched or the action does not apply.
    EXPECT_EQ(f.manager.AcknowledgeByNumber(540), 1540);
    EXPECT_EQ(f.Find(540), nullptr);                 // not persistent: gone
    f.manager.RaiseAlert(1263, 263, "");
    EXPECT_EQ(f.manager.SilenceByNumber(263), 1263);
    EXPECT_EQ(f.Find(263)->Silenced, 1);
    EXPECT_TRUE(f.manager.AcknowledgeBySource(1263));
    // The alert is already acknowledged, so there is nothing left to do for this source and the
    // result is false.
    EXPECT_FALSE(f.manager.AcknowledgeBySource(1263));
}

TEST(AlarmManager, EscalateCourseChangeWarningToNewWaypointAlarm) {
    AlarmFixture f;
    f.manager.RaiseAlert(1540, 540, "");
    f.manager.EscalateAlert(1540, 540, 3, 262, 0, "");
    // Escalation turns the existing warning into the alarm instead of adding a second alert; id,
    // source, text and priority all change with it.
    ASSERT_EQ(f.manager.GetAlerts().size(), 1u);
    const TAlarm& a = f.manager.GetAlerts()[0];
    EXPECT_EQ(a.AlertId, 262);
    EXPECT_EQ(a.SourceId, 1262);
    EXPECT_EQ(a.Text, "New WP");
    EXPECT_EQ(a.Priority, 3);
    EXPECT_EQ(a.Escalation, 1);
    // Already at that priority and no new id: nothing.
    f.manager.EscalateAlert(1262, 262, 3, 0, 0, "");
    // Creation and the one real escalation make 2; the call without effect leaves the revision
    // alone.
    EXPECT_EQ(f.manager.GetAlerts()[0].Revision, 2);
}

TEST(AlarmManager, AcknowledgeSideEffectsOnTargetsAndWaypoints) {
    AlarmFixture f;
    // The slot is the source id less 3000: 3007 belongs to slot 7 and 3009 to slot 9.
    f.host.targetStatus[7] = 2;   // lost
    f.manager.RaiseAlert(3007, 281, "");
    f.manager.AcknowledgeAlert(3007, 281);
    EXPECT_EQ(f.host.freedSlots, std::vector<int>{7});
    EXPECT_EQ(f.host.redraws, std::vector<int>{32});
    f.host.targetStatus[9] = 1;   // new target: becomes 5 and stays
    f.manager.RaiseAlert(3009, 259, "");
    f.manager.AcknowledgeAlert(3009, 259);
    EXPECT_EQ(f.host.targetStatus[9], 5);
    EXPECT_EQ(f.host.freedSlots.size(), 1u);
    f.host.pointInfo = 12;
    f.manager.RaiseAlert(1260, 260, "");
    f.manager.AcknowledgeAlert(1260, 260);
    // The pending waypoint 12 is passed on once and then reset to 0.
    EXPECT_EQ(f.host.handledWaypoints, std::vector<int>{12});
    EXPECT_EQ(f.host.pointInfo, 0);
    f.manager.RaiseAlert(1534, 534, "");
    f.manager.AcknowledgeAlert(1534, 534);
    EXPECT_EQ(f.host.lostAisCleared, 1);
}

TEST(AlarmManager, DisplayState) {
    struct Out {
        bool alarm = false, caution = false, alarmSnd = false, warnSnd = false, ack = false, danger = false;
        std::string title;
        int height = 0;
        bool result = false;
    };
    auto state = [](AlarmManager& m) {
        // A fresh Out for each call, so a flag left over from an earlier state cannot satisfy an
        // expectation.
        Out o;
        o.result = m.GetDisplayState(&o.alarm, &o.caution, &o.alarmSnd, &o.warnSnd, &o.ack, &o.danger, &o.title,
                                     &o.height);
        return o;
    };
    AlarmFixture f;
    Out o = state(f.manager);
    EXPECT_FALSE(o.result);
    // ack starts as false in Out, so true shows that the outputs are filled even when the call
    // returns false.
    EXPECT_TRUE(o.ack);
    EXPECT_EQ(o.title, "");
    bool b;
    std::string t;
    EXPECT_FALSE(f.manager.GetDisplayState(&b, &b, &b, &b, &b, &b, &t, nullptr));

    f.manager.SetSuspended(true);
    o = state(f.manager);
    // Suspension shows as an alarm with its own title although the list is empty.
    EXPECT_TRUE(o.result && o.alarm);
    EXPECT_EQ(o.title, "  Replay !");
    f.manager.SetSuspended(false);

    f.manager.RaiseAlert(1540, 540, "");
    f.Seconds(1);
    f.manager.RaiseAlert(1541, 541, "");
    f.manager.AcknowledgeAlert(1540, 540);   // not persistent: gone
    f.manager.RaiseAlert(1538, 538, "");
    f.manager.SilenceByNumber(538);           // a warning: not silenced by number
    // 541 and 538 are left at this point, both unacknowledged warnings.
    o = state(f.manager);
    EXPECT_TRUE(o.result);
    EXPECT_FALSE(o.alarm);
    EXPECT_TRUE(o.warnSnd);
    EXPECT_TRUE(o.danger);
    EXPECT_EQ(o.title, "Change Course\nLAST warning");
    // No copy of the list was taken in this test, so the time limit is passed explicitly.
    f.manager.AcknowledgeAll(f.manager.ShipLocalTime());
    // Acknowledged warnings show for 30 s after their raise, then nothing.
    o = state(f.manager);
    EXPECT_TRUE(o.result);
    EXPECT_TRUE(o.ack);
    f.Seconds(31);
    o = state(f.manager);
    // The display goes quiet although 538 is still in the list, as the warning count further down
    // shows.
    EXPECT_FALSE(o.result);

    f.manager.RaiseAlert(1263, 263, "");
    f.manager.AcknowledgeAlert(1263, 263);
    o = state(f.manager);
    EXPECT_TRUE(o.result && o.alarm && o.ack);
    EXPECT_EQ(o.title, "Lost Sensor\nPosition 1");
    f.manager.RaiseAlert(1264, 264, "");
    f.manager.AcknowledgeAlert(1264, 264);
    o = state(f.manager);
    // A single alarm shows its own panel text; with two of them a collective title with its own
    // text height takes over.
    EXPECT_EQ(o.title, "ALARMS");
    EXPECT_EQ(o.height, 32);

    int alarms = 0, warnings = 0, cautions = 0, unack = 0;
    f.manager.RaiseAlert(1000, 0, "");
    f.manager.CountAlerts(&alarms, &warnings, &cautions, &unack);
    EXPECT_EQ(alarms, 2);
    EXPECT_EQ(warnings, 1);   // 538 possible danger, acknowledged
    EXPECT_EQ(cautions, 1);   // priority 0 counts as a caution
    EXPECT_EQ(unack, 1);
    EXPECT_TRUE(f.manager.IsAlertActive(0));
    // 263 is still listed, as the alarm count of 2 shows, but it is acknowledged and is not
    // reported as active.
    EXPECT_FALSE(f.manager.IsAlertActive(263));
}

TEST(AlarmManager, CopyAlertsNewestFirst) {
    AlarmFixture f;
    f.manager.RaiseAlert(1263, 263, "");
    f.Seconds(1);
    f.manager.RaiseAlert(1264, 264, "");
    std::vector<TAlarm> copy;
    double t = 0;
    f.manager.CopyAlerts(&copy, &t);
    ASSERT_EQ(copy.size(), 2u);
    // The copy runs newest first, while GetAlerts returned alerts in the order they were raised in
    // the instance test above.
    EXPECT_EQ(copy[0].AlertId, 264);
    EXPECT_DOUBLE_EQ(t, f.manager.ShipLocalTime());
    f.manager.CopyAlerts(nullptr);
}

TEST(AlarmManager, WarningRetriggersSoundOnlyWithoutPendingAlarm) {
    AlarmFixture f;
    f.manager.RaiseAlert(1540, 540, "");
    EXPECT_EQ(f.host.retriggers, 1);
    // The warning sounded at once, which used up its armed flag. 541 below arrives while alarm 263
    // is pending, so it makes no retrigger and keeps its flag at 1.
    EXPECT_EQ(f.Find(540)->WarningRepeatArmed, 0);
    f.manager.RaiseAlert(1263, 263, "");
    f.manager.RaiseAlert(1541, 541, "");
    EXPECT_EQ(f.host.retriggers, 1);
    EXPECT_EQ(f.Find(541)->WarningRepeatArmed, 1);
    EXPECT_EQ(f.host.monitorStates.back(), std::make_pair(true, true));
    f.host.standby = true;
    // Changing standby on the host has no effect by itself; the monitor state is worked out again
    // in this call.
    f.manager.AlertsChanged();
    EXPECT_EQ(f.host.monitorStates.back(), std::make_pair(false, false));
}

TEST(AlarmManager, BackupNavigatorAlarmAfterThirtySecondsUnacknowledged) {
    AlarmFixture f;
    f.manager.RaiseAlert(1276, 276, "");   // calls the back-up navigator
    f.Seconds(30);
    f.manager.AlertsChanged();
    // Exactly 30 seconds is not yet enough; the alarm comes at 31. The clock alone raises nothing
    // here, AlertsChanged does the check.
    EXPECT_EQ(f.Find(561), nullptr);
    f.Seconds(1);
    f.manager.AlertsChanged();
    ASSERT_NE(f.Find(561), nullptr);
    EXPECT_EQ(f.Find(561)->SourceId, 1561);
    EXPECT_TRUE(f.manager.GetBackupNavigatorAlarm());
    EXPECT_EQ(f.host.backupChanged, 1);
    EXPECT_TRUE(f.manager.LatchBackupNavigatorAlarm());
    EXPECT_TRUE(f.manager.GetSentBackupNavigatorAlarm());
    f.manager.AcknowledgeAlert(1276, 276);
    // Acknowledging 276 ends the back-up call. The host is told a second time, and 561 is
    // rectified but stays listed because nobody has acknowledged it.
    EXPECT_FALSE(f.manager.GetBackupNavigatorAlarm());
    EXPECT_EQ(f.host.backupChanged, 2);
    EXPECT_EQ(f.Find(561)->Active, 0);   // rectified, waits for acknowledgement
}

TEST(AlarmManager, OnChangedGetsAntiGroundingFlag) {
    AlarmFixture f;
    std::vector<int> calls;
    f.manager.SetOnChanged([&](int code, int ag, int, int, const std::string& text) {
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(text.empty());
        calls.push_back(ag);
    });
    f.manager.RaiseAlert(1264, 264, "");
    std::vector<AntigroundingObject> d{{AlarmObjectId{5}, "CELL", 42}};
    f.manager.UpdateAntigroundingAlerts(&d, nullptr, true);
    // One call for each of the two changes: 0 for the ordinary raise, 1 once an anti-grounding
    // object is reported.
    EXPECT_EQ(calls, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace orveld
