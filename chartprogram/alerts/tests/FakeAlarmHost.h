// Test fixture: an AlarmHost that records the calls of the alert manager and serves a small target
// table and sensor countdowns.
#pragma once

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/AlertInterfaces.h"
#include "testing/FakeClock.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orveld::testing {

// Works in two directions: tests preset the public members that the queries read, and the
// manager's commands are counted or appended for later checks. The lists keep the order of the
// calls, so a test can check the sequence or take back() for the latest state.
class FakeAlarmHost : public AlarmHost {
public:
    int alarmWakes = 0;
    int commandWakes = 0;
    int retriggers = 0;
    int backupChanged = 0;
    std::vector<std::pair<bool, bool>> monitorStates;
    std::vector<std::pair<int, int>> restarts;   // slot, seconds
    std::map<int, int> timeouts;                 // slot -> countdown
    std::map<int, int> targetStatus;
    std::vector<int> freedSlots;
    std::vector<int> redraws;
    std::vector<LostTargetGroup> lostGroups;
    std::vector<int> fixResets;
    int pointInfo = 0;
    std::vector<int> handledWaypoints;
    int lostAisCleared = 0;
    char autopilotMode = ' ';
    bool aisSeen = false;
    bool standby = false;

    void WakeAlarmComOutThread() override { ++alarmWakes; }
    void WakeNP5000ComOutThread() override { ++commandWakes; }
    void SetMonitorAlarmState(bool a, bool w) override { monitorStates.emplace_back(a, w); }
    void RetriggerMonitorWarning() override { ++retriggers; }
    void SetBackupNavigatorOutputChanged() override { ++backupChanged; }
    // Just records the request. It does not change timeouts, so a countdown keeps the value the
    // test gave it.
    void RestartSensorTimeout(int slot, int seconds) override { restarts.emplace_back(slot, seconds); }
    // A slot the test did not enter answers -1, which differs from a countdown entered as 0.
    int SensorTimeout(int slot) const override {
        auto it = timeouts.find(slot);
        return it == timeouts.end() ? -1 : it->second;
    }
    void ResetPositionSensorFix(int sensor) override { fixResets.push_back(sensor); }
    char AutopilotMode() const override { return autopilotMode; }
    bool AisDataSeen() const override { return aisSeen; }
    bool StandbyMode() const override { return standby; }
    // An unknown slot reads 0, the same value that FreeTargetSlot writes, so unused and freed
    // slots look alike.
    int TargetStatus(int slot) const override {
        auto it = targetStatus.find(slot);
        return it == targetStatus.end() ? 0 : it->second;
    }
    void SetTargetStatus(int slot, int status) override { targetStatus[slot] = status; }
    void FreeTargetSlot(int slot) override {
        freedSlots.push_back(slot);
        targetStatus[slot] = 0;
    }
    void ClearLostAisTargets() override { ++lostAisCleared; }
    void MarkTargetsLost(LostTargetGroup g) override { lostGroups.push_back(g); }
    int PointInfoWaypoint() const override { return pointInfo; }
    void SetPointInfoWaypoint(int wp) override { pointInfo = wp; }
    void MarkWaypointHandled(int wp) override { handledWaypoints.push_back(wp); }
    void RequestOverlayRedraw(int reason) override { redraws.push_back(reason); }
    // The sensor tests expect these texts word for word in the alerts, so a change here breaks
    // them.
    std::string ObjectClassDescription(int code) const override {
        return code == 27270 ? "Antigrounding failure" : "Object class " + std::to_string(code);
    }
};

// A manager on a fake clock at 12:00:00.000 UTC (time zone 0) with a recording host; ports: alarm
// port COM1 (index 0), second alarm port COM3 (index 2), autopilot port COM5 (index 4).
struct AlarmFixture {
    static constexpr int kAlarmPort = 0;
    static constexpr int kSecondPort = 2;
    static constexpr int kAutopilotPort = 4;
    static constexpr int kOtherPort = 7;

    // The order of the members matters: clock and host are built before the manager and destroyed
    // after it, so the manager's pointer to the host stays valid for its whole life.
    FakeClock clock{os::SystemTime{2026, 1, 4, 1, 12, 0, 0, 0}};
    FakeAlarmHost host;
    AlarmManager manager;

    explicit AlarmFixture(int mode = 0, AlarmSettings settings = Defaults(), bool legacy = true)
        : manager(legacy, settings) {
        // The host is set before the mode, so it is already in place when the mode changes.
        manager.SetHost(&host);
        manager.SetAlertMode(mode);
    }
    static AlarmSettings Defaults() {
        AlarmSettings s;
        // The settings 3 and 5 are COM numbers counted from 1, which become the port indices 2 and
        // 4 above.
        s.SetPortsFromSettings(0, 3, 5);
        return s;
    }
    // Taking empties the queue, so a second call without new output returns an empty list. The
    // same holds for the two functions below.
    std::vector<std::string> TakeA() {
        std::vector<std::string> v;
        manager.TakeAlarmPortSentences(&v);
        return v;
    }
    std::vector<std::string> TakeB() {
        std::vector<std::string> v;
        manager.TakeSecondPortSentences(&v);
        return v;
    }
    std::vector<std::string> TakeC() {
        std::vector<std::string> v;
        manager.TakeCommandSentences(&v);
        return v;
    }
    // Moves the clock without a tick. n must not be negative, as the cast would turn it into a
    // huge step.
    void Seconds(int n) { clock.advanceMs(static_cast<std::uint32_t>(n) * 1000u); }
    // n ticks, one a second.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the tick, so the first tick of a new fixture sees 12:00:01.
            Seconds(1);
            manager.PeriodicTick();
        }
    }
    // Finds ended alerts too, as long as they are listed, and returns the first match when several
    // share an id. The pointer leads into the manager's own list, so fetch it again after each
    // call that may change the list.
    const TAlarm* Find(int alertId) const {
        for (const TAlarm& a : manager.GetAlerts())
            if (a.AlertId == alertId) return &a;
        return nullptr;
    }
};

}  // namespace orveld::testing
