// Narrow interfaces through which the alert manager reaches the rest of the program: the serial
// output threads that drain its sentence queues and play the alert sounds, the sensor supervision,
// the target table, route monitoring and the main window. The main window implements them at
// start-up; tests plug in fakes. Every method has a harmless default, so an implementer overrides
// only what exists.
//
// Thread safety: the alert manager calls all of these from the main thread.
// Ownership: the alert manager keeps plain pointers; the implementer outlives the manager.
//
// Example:
//   class MainWindowAlarmHost : public orveld::AlarmHost { void WakeAlarmComOutThread() override {...} };
//   manager.SetHost(&host);
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orveld {

struct TAlarm;

// Which targets a lost sensor input marks lost ("L").
enum class LostTargetGroup { Radar1, Radar2, Ais };

class AlarmHost {
public:
    virtual ~AlarmHost() = default;

    // --- serial output threads (alarm port, second alarm port, autopilot port, display monitor)
    // Sets the ready event of the alarm-port output thread (queues A and B).
    virtual void WakeAlarmComOutThread() {}
    // Sets the ready event of the autopilot-port output thread (queue C).
    virtual void WakeNP5000ComOutThread() {}
    // Which alert sounds must play; a newly active one restarts its sound timer.
    virtual void SetMonitorAlarmState(bool alarmSounding, bool warningSounding) {}
    // Plays the warning sound again at once.
    virtual void RetriggerMonitorWarning() {}
    // The back-up navigator state differs from the one last sent: the output composer sends it.
    virtual void SetBackupNavigatorOutputChanged() {}

    // --- sensor supervision
    // Restarts the data-age countdown of a sensor slot (0..23) with the given seconds.
    virtual void RestartSensorTimeout(int slot, int seconds) {}
    // The data-age countdown of a slot in seconds; -1 when not supervised. Below 1 counts as run out.
    [[nodiscard]] virtual int SensorTimeout(int slot) const { return -1; }
    // Position sensor 1 or 2 lost: its fix quality becomes 0 and its mode indicator a space.
    virtual void ResetPositionSensorFix(int sensor) {}
    // The steering mode the autopilot reports ('T' track steering).
    [[nodiscard]] virtual char AutopilotMode() const { return ' '; }
    // AIS data has been received since start.
    [[nodiscard]] virtual bool AisDataSeen() const { return false; }
    // The "Standby Mode" check box: no alert sounds, heartbeat status "V".
    [[nodiscard]] virtual bool StandbyMode() const { return false; }

    // --- target table (2000 slots)
    // Status byte of a slot (1 new, 2 and 3 lost, -2 cancelled, 4, 5, 7 AIS states); 0 when free.
    [[nodiscard]] virtual int TargetStatus(int slot) const { return 0; }
    virtual void SetTargetStatus(int slot, int status) {}
    // Frees a slot (slot id -1, status 0) and marks the selected target cleared when it was it.
    virtual void FreeTargetSlot(int slot) {}
    // ClearLostTarget for every AIS slot of status 4, 5 or 7 (the AIS sensor alert was acknowledged).
    virtual void ClearLostAisTargets() {}
    // Writes the state character 'L' into every used slot of the group.
    virtual void MarkTargetsLost(LostTargetGroup group) {}

    // --- route monitoring and the chart overlays
    // Waypoint (1..550) of the pending point-information alert, 0 when none.
    [[nodiscard]] virtual int PointInfoWaypoint() const { return 0; }
    virtual void SetPointInfoWaypoint(int waypoint) {}
    // Sets the handled mark of a waypoint of the monitored route.
    virtual void MarkWaypointHandled(int waypoint) {}
    // Asks the 100 ms timer to redraw the chart overlays (32 target slot freed, 36 waypoint marked).
    virtual void RequestOverlayRedraw(int reason) {}

    // --- chart presentation
    // Description of an S-57 object class code ("Antigrounding failure" for 27270).
    [[nodiscard]] virtual std::string ObjectClassDescription(int classCode) const { return {}; }
};

// One object of an anti-grounding result list, as far as the alert manager needs it.
struct AntigroundingObject {
    std::array<std::uint8_t, 16> ObjectId{};   // chart engine object id; all zero in a failure marker
    std::string DatabaseName;                  // chart database holding the object
    std::int32_t ObjectClass = -1;             // S-57 class code; 27270 marks a failed search
};

// What the alert list window asks of the main window, the anti-grounding alerts dialog and the
// chart-object inspector.
class AlertWindowHost {
public:
    virtual ~AlertWindowHost() = default;
    [[nodiscard]] virtual bool AlarmDialogVisible() const { return false; }
    virtual void HideAlarmDialog() {}
    // Sets the anti-grounding alerts dialog to the look-ahead results and shows it.
    virtual void ShowAlarmDialogLookAhead() {}
    [[nodiscard]] virtual bool InspectorVisible() const { return false; }
    virtual void HideInspector() {}
    virtual void SetInspectorHeight(int pixels) {}
    // Shows the chart-object inspector on the object of an area alert and lets it take the focus.
    virtual void ShowInspectorForAlert(const TAlarm& alert) {}
    // The main window's alert button ("Show") pressed or released.
    virtual void SetAlertButtonDown(bool down) {}
    virtual void LayoutPanels() {}
    [[nodiscard]] virtual int MainWindowHeight() const { return 0; }
    virtual void ReportOperatorActivity(int value) {}
};

}  // namespace orveld
