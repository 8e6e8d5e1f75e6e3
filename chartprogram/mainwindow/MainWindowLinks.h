// The main window's side of the sensor input and the alert manager: the link objects through which
// the port polling, the data-age supervision, the sensor-input status window and the alert list reach
// the main window and the alert manager. TForm1 owns one MainWindowLinks and installs it for its
// lifetime (sensorLinks() slots and the alert manager's host). Calls into the alert manager are
// skipped while none exists.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   MainWindowLinks links(form);
//   links.install();                  // sensorLinks().alerts / mainWindow / statusWindow
//   manager.SetHost(&links);          // AlarmHost
#pragma once

#include "chartprogram/common/AlertInterfaces.h"
#include "chartprogram/common/OutputInterfaces.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/common/TargetInterfaces.h"

#include <string_view>

namespace orveld {

class TForm1;

// The serial ports as the output threads see them: the program's PortTable, each access under the
// port's lock.
class TablePorts final : public OutputPorts {
public:
    bool HasHandle(int index) const override;
    bool IsOpen(int index) const override;
    bool Write(int index, std::string_view bytes) override;
    bool SetDtr(int index, bool on) override;
    bool SetBreak(int index, bool on) override;
};

class MainWindowLinks final : public SensorAlerts,
                              public AlertSink,
                              public AlertSentenceSink,
                              public SensorMainWindow,
                              public SensorStatusWindowHost,
                              public AlarmHost {
public:
    explicit MainWindowLinks(TForm1& form) : m_form(form) {}
    MainWindowLinks(const MainWindowLinks&) = delete;
    MainWindowLinks& operator=(const MainWindowLinks&) = delete;

    void install();
    void uninstall();

    // SensorAlerts and AlertSink: through the alert manager when it exists.
    void RaiseAlert(int sourceId, int alertId, std::string_view text) override;
    void ClearAlert(int sourceId, int alertId) override;
    void SetSensorState(int slot, int state) override;
    void SilenceAll() override;

    // AlertSentenceSink: ACK and HBT, which the dispatcher passes on only from the alarm port, go to
    // the alert manager as from that port; ALF, ACN, ALC and ARC go with the port they came on, and
    // the alert manager takes them only from its alarm, second alarm and autopilot ports.
    void HandleAck(int alertNumber) override;
    void HandleHeartbeat(double interval, char status, int sequentialId) override;
    void HandleAlertCommand(int port, std::string_view sentence) override;

    // SensorMainWindow
    bool StartupComplete() const override;
    // A recorded situation is being replayed (the "Replay situation" button is down).
    bool ReplayMode() const override;
    bool PositionSeen() const override;
    void NewOwnShipFix() override;
    void RequestDisplayUpdate() override;
    // The heading server of the network endpoints.
    bool ConningClientConnected() const override;
    bool SendToHeadingClients(std::string_view text) override;
    void CloseTcpServer() override;
    void ShowSplashText(std::string_view text) override;
    void ShowPortOpenError(std::string_view text, std::string_view caption) override;
    // The alert panel's acknowledgement (general, by number, number); the alarm port's contact passes (1, 1, 0).
    void AcknowledgeAlerts(int a, int b, int c) override;
    // The display monitor's replies (and a second monitor's requests) go to the monitor link.
    void ParseMonitorReply(int port, const char* bytes, std::size_t length, int mode) override;

    // SensorStatusWindowHost (PositionSourceChoice and PositionOneInUse as in SensorMainWindow)
    // PosSourceMode of the main window (0 position 1 first, 1 position 2 first, 2 dead reckoning).
    int PositionSourceChoice() const override;
    void SetPositionSourceChoice(int choice) override;
    bool PositionOneInUse() const override { return true; }
    void ReleaseNmeaDataButton() override;
    // The sensor status window's keys reach the main window's key table.
    void ForwardKey(int key, int modifiers) override;
    int MainWindowHeight() const override;

    // AlarmHost: the output threads that drain the alert manager's queues.
    void WakeAlarmComOutThread() override;
    void WakeNP5000ComOutThread() override;
    // AlarmHost: the display monitor's buzzer repetition.
    void SetMonitorAlarmState(bool alarmSounding, bool warningSounding) override;
    void RetriggerMonitorWarning() override;
    // AlarmHost: the data-age countdowns of the sensor supervision.
    void RestartSensorTimeout(int slot, int seconds) override;
    int SensorTimeout(int slot) const override;
    // AlarmHost: the English description of an object class (the dangerous objects' alert texts).
    std::string ObjectClassDescription(int classCode) const override;
    // AlarmHost: the "Standby Mode" box ckNoAlarm.
    bool StandbyMode() const override;
    // AlarmHost: the back-up navigator state goes out with the next output cycle's watch-alarm step.
    void SetBackupNavigatorOutputChanged() override;
    // AlarmHost: the sensors' and the autopilot's state.
    void ResetPositionSensorFix(int sensor) override;
    char AutopilotMode() const override;
    bool AisDataSeen() const override;
    // AlarmHost: the target table (slots 0..1999).
    int TargetStatus(int slot) const override;
    void SetTargetStatus(int slot, int status) override;
    void FreeTargetSlot(int slot) override;
    void ClearLostAisTargets() override;
    void MarkTargetsLost(LostTargetGroup group) override;
    // AlarmHost: the alerted critical point of the monitored route (it blinks until acknowledged).
    int PointInfoWaypoint() const override;
    void SetPointInfoWaypoint(int waypoint) override;
    void MarkWaypointHandled(int waypoint) override;
    void RequestOverlayRedraw(int reason) override;

private:
    TForm1& m_form;
};

}  // namespace orveld
