// Sensor supervision alerts, the back-up navigator latch and the anti-grounding alerts.
#include "chartprogram/alerts/AlarmManager.h"

#include "FakeAlarmHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orveld {
namespace {

using testing::AlarmFixture;

// Returns the ids in ascending order and keeps duplicates, so two alerts 524 for two objects show
// as {524, 524}. By default ended alerts are left out even while the manager still lists them, so
// an empty result here does not mean that GetAlerts() is empty.
std::vector<int> Ids(const AlarmManager& m, bool activeOnly = true) {
    std::vector<int> ids;
    for (const TAlarm& a : m.GetAlerts())
        if (!activeOnly || a.Active) ids.push_back(a.AlertId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A loss counts once the slot has been valid: the first false leaves the whole list empty, ended
// entries included. The repeated false is no change of state, which fixResets shows, since acting
// twice would have recorded {1, 1}.
TEST(AlarmSensors, SlotNeverValidRaisesNothingAndSameStateActsOnce) {
    AlarmFixture f;
    f.manager.SetSensorState(0, false);
    EXPECT_TRUE(f.manager.GetAlerts().empty());
    f.manager.SetSensorState(0, true);
    f.manager.SetSensorState(0, false);
    f.manager.SetSensorState(0, false);
    EXPECT_EQ(Ids(f.manager), std::vector<int>{263});
    EXPECT_EQ(f.host.fixResets, std::vector<int>{1});
    f.manager.SetSensorState(0, true);
    EXPECT_TRUE(Ids(f.manager).empty());
    // Slot 23 is used in the table test below, so 24 and -1 lie just outside the range. Setting
    // them has no effect: slot 24 still reads 0 and slot 0 keeps its 1.
    f.manager.SetSensorState(24, true);
    f.manager.SetSensorState(-1, true);
    EXPECT_EQ(f.manager.GetSensorState(24), 0);
    EXPECT_EQ(f.manager.GetSensorState(0), 1);
}

// Every row builds its own fixture, so no alert carries over to the next. The same lost slot can
// give different alerts: slot 4 raises 1035 in modern mode and 527 in legacy mode while slot 5 has
// 5 s left, but 274 with track control type 1 and no countdown for slot 5.
TEST(AlarmSensors, LostSensorTable) {
    struct Case {
        const char* name;
        bool legacy;
        bool trackControl;
        int apType;
        char apMode;
        std::vector<std::pair<int, int>> countdowns;   // slot, seconds left
        int slot;
        // Must be in ascending order, because it is compared with the sorted result of Ids.
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"position 1, position 2 alive, warnings", false, false, 0, ' ', {{1, 5}}, 0, {558}},
        {"position 2 after position 1, warnings", false, false, 0, ' ', {{0, 0}, {1, 0}}, 1, {284, 559}},
        {"heading 1, heading 2 alive, modern", false, false, 0, ' ', {{5, 5}}, 4, {1035}},
        {"heading 1, heading 2 alive, legacy", true, false, 0, ' ', {{5, 5}}, 4, {527}},
        {"heading 1, track control type 1", true, true, 1, ' ', {}, 4, {274}},
        {"COG/SOG 1, modern", false, false, 0, ' ', {}, 2, {}},
        {"COG/SOG 1, legacy", true, false, 0, ' ', {}, 2, {525}},
        {"speed log under track steering", true, true, 1, 'T', {}, 6, {276, 562}},
        {"speed log", true, false, 0, ' ', {}, 6, {529}},
        {"autopilot, type 1, track steering", true, true, 1, 'T', {}, 16, {270, 560}},
        {"autopilot, type 2, track steering", true, true, 2, 'T', {}, 16, {560, 565}},
        {"monitor", true, false, 0, ' ', {}, 18, {273}},
        {"alert system heartbeat", true, false, 0, ' ', {}, 20, {557}},
        {"autopilot alert sentences, type 2", true, true, 2, ' ', {}, 23, {566}},
        {"relative wind", true, false, 0, ' ', {}, 13, {536}},
        {"AIS before any AIS data", true, false, 0, ' ', {}, 11, {}},
    };
    for (const Case& c : cases) {
        AlarmSettings s = AlarmFixture::Defaults();
        s.TrackControlOption = c.trackControl;
        s.tc_ap_type = c.apType;
        AlarmFixture f(0, s, c.legacy);
        f.host.autopilotMode = c.apMode;
        // The countdowns and the autopilot mode go into the host before the loss, because the
        // alerts are checked right after it, without a tick. A slot that is left out answers -1.
        for (auto [slot, left] : c.countdowns) f.host.timeouts[slot] = left;
        // The comma operator puts both calls under the one if. The slot 1 row is about losing
        // position 2 when position 1 is already gone.
        if (c.slot == 1) f.manager.SetSensorState(0, true), f.manager.SetSensorState(0, false);
        // Valid first, then lost: without this call the loss would raise nothing and the rows that
        // expect alerts would fail.
        f.manager.SetSensorState(c.slot, true);
        f.manager.SetSensorState(c.slot, false);
        std::vector<int> ids = Ids(f.manager);
        // The earlier loss of position 1 left 558 active beside the row's own 284 and 559. It has
        // to be in the list at this point, as erase needs an iterator to an existing element.
        if (c.slot == 1) ids.erase(std::find(ids.begin(), ids.end(), 558));
        EXPECT_EQ(ids, c.expected) << c.name;
    }
}

TEST(AlarmSensors, AutopilotLossDropsTheRemoteLinkAndAisLossMarksTargets) {
    AlarmSettings s = AlarmFixture::Defaults();
    s.TrackControlOption = true;
    s.tc_ap_type = 1;
    AlarmFixture f(0, s);
    f.host.autopilotMode = 'T';
    // Alert 562 and the remote link are set up before the loss, so that their end further down can
    // be put down to slot 16 alone.
    f.manager.RaiseAlert(1562, 562, "");
    f.manager.SetRemoteLinkActive(true);
    f.manager.SetSensorState(16, true);
    f.manager.SetSensorState(16, false);
    EXPECT_FALSE(f.manager.GetRemoteLinkActive());
    // The ended alert has not been acknowledged and stays in the list with Active 0, which is why
    // Find can still be dereferenced.
    EXPECT_EQ(f.Find(562)->Active, 0);
    EXPECT_EQ(f.Find(270)->Text, "Autopilot data lost");
    f.manager.SetSensorState(11, true);
    f.manager.SetSensorState(11, false);
    f.manager.SetSensorState(7, true);
    f.manager.SetSensorState(7, false);
    EXPECT_EQ(f.host.lostGroups, (std::vector<LostTargetGroup>{LostTargetGroup::Ais, LostTargetGroup::Radar1}));
    f.manager.SetSensorState(16, true);
    EXPECT_EQ(f.Find(270)->Active, 0);
}

// Class 42 raises the danger alarm 257, and a class 2 object beside it adds no 538. When class 2
// is alone in the next list, 257 ends and 538 takes its place, so each danger list that is passed
// decides anew.
TEST(AlarmSensors, AntigroundingDangerAndPossibleDanger) {
    AlarmFixture f;
    std::vector<AntigroundingObject> dangers{{AlarmObjectId{1}, "GB5X01", 2}, {AlarmObjectId{2}, "GB5X01", 42}};
    f.manager.UpdateAntigroundingAlerts(&dangers, nullptr, false);
    EXPECT_EQ(Ids(f.manager), std::vector<int>{257});
    EXPECT_EQ(f.Find(257)->Text, "Antigrounding Alarm");
    std::vector<AntigroundingObject> possible{{AlarmObjectId{3}, "GB5X01", 2}};
    f.manager.UpdateAntigroundingAlerts(&possible, nullptr, false);
    EXPECT_EQ(Ids(f.manager), std::vector<int>{538});
    EXPECT_EQ(f.Find(538)->Text, "Possibly dangerous objects, see danger list");
    // Base-chart objects count only with the include flag.
    std::vector<AntigroundingObject> world{{AlarmObjectId{4}, "World", 42}};
    f.manager.UpdateAntigroundingAlerts(&world, &world, false);
    EXPECT_TRUE(Ids(f.manager).empty());
    f.manager.UpdateAntigroundingAlerts(&world, nullptr, true);
    EXPECT_EQ(Ids(f.manager), std::vector<int>{257});
    // A null danger list leaves the danger alarm as it is.
    f.manager.UpdateAntigroundingAlerts(nullptr, nullptr, true);
    EXPECT_EQ(Ids(f.manager), std::vector<int>{257});
}

// Fault mended: a failed danger search (its failure marker, class 27270) used to end the danger
// alarm as if the way ahead were clear.
TEST(AlarmSensors, FailedDangerSearchKeepsTheDangerAlarmAndWarns) {
    AlarmFixture f;
    std::vector<AntigroundingObject> dangers{{AlarmObjectId{1}, "GB5X01", 42}};
    f.manager.UpdateAntigroundingAlerts(&dangers, nullptr, false);
    // The marker arrives in the area list while the danger list is empty. An empty danger list
    // alone would end 257, as the last update of this test shows, so the marker has to outweigh
    // it.
    std::vector<AntigroundingObject> failed{{AlarmObjectId{}, "", kAntigroundingFailureClass}};
    std::vector<AntigroundingObject> none;
    f.manager.UpdateAntigroundingAlerts(&none, &failed, false);
    EXPECT_EQ(f.Find(257)->Active, 1);
    ASSERT_NE(f.Find(554), nullptr);
    EXPECT_EQ(f.Find(554)->Priority, 2);
    EXPECT_EQ(f.Find(524)->Text, "Antigrounding failure");   // the marker also lists as an area
    // The marker has the same effect on 257 when it comes in the danger list itself.
    f.manager.UpdateAntigroundingAlerts(&failed, nullptr, false);
    EXPECT_EQ(f.Find(257)->Active, 1);
    // The next good search decides again and ends the failure warning.
    f.manager.UpdateAntigroundingAlerts(&none, &none, false);
    EXPECT_EQ(f.Find(257)->Active, 0);
    EXPECT_EQ(f.Find(554)->Active, 0);
}

// One alert 524 is kept per object, so two objects give two entries with the same id. The text
// comes from the host's class description and the extra text from the object's database name.
TEST(AlarmSensors, AreaAlertsFollowTheObjects) {
    AlarmFixture f(2);
    f.manager.SetSpecialAreaAsWarning(true);
    AntigroundingObject a{AlarmObjectId{0xA}, "GB5X01", 112};
    AntigroundingObject b{AlarmObjectId{0xB}, "GB5X01", 46};
    std::vector<AntigroundingObject> both{a, b}, onlyA{a};
    f.manager.UpdateAntigroundingAlerts(nullptr, &both, false);
    ASSERT_EQ(Ids(f.manager), (std::vector<int>{524, 524}));
    EXPECT_EQ(f.manager.GetAlerts()[0].Text, "Object class 112");
    EXPECT_EQ(f.manager.GetAlerts()[0].ExtraText, "GB5X01");
    f.manager.UpdateAntigroundingAlerts(nullptr, &onlyA, false);
    EXPECT_EQ(Ids(f.manager), std::vector<int>{524});
    // The alert for b has ended but was not acknowledged, so it is still counted here. That lets
    // the next update revive the entry, and the size stays the same.
    const std::size_t listed = f.manager.GetAlerts().size();
    f.manager.UpdateAntigroundingAlerts(nullptr, &both, false);   // b reported again: same alert
    EXPECT_EQ(f.manager.GetAlerts().size(), listed);
    EXPECT_EQ(Ids(f.manager), (std::vector<int>{524, 524}));
    // Acknowledged and ended: gone at the next update.
    f.manager.AcknowledgeAll(f.manager.ShipLocalTime());
    f.manager.UpdateAntigroundingAlerts(nullptr, &onlyA, false);
    EXPECT_EQ(f.manager.GetAlerts().size(), 1u);
    // Switching to cautions drops every warning kind at once; the next update raises cautions.
    f.manager.SetSpecialAreaAsWarning(false);
    EXPECT_TRUE(f.manager.GetAlerts().empty());
    f.manager.UpdateAntigroundingAlerts(nullptr, &onlyA, false);
    EXPECT_EQ(Ids(f.manager), std::vector<int>{1033});
}

}  // namespace
}  // namespace orveld
