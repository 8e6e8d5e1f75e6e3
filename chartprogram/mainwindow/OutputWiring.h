// The main window's side of the sentence output: it feeds the sentence output thread a snapshot of
// the program state every 100 ms tick, takes the composer's changes back, and owns the display
// monitor link (its two threads and the monitor commands of start-up, the 10 s timer and the exit).
//
// No position leaves the ship as navigation data unless it is valid: the snapshot carries the
// position only while the position source in use gave a fix (text set, fix quality above 0) whose
// data age is still current; otherwise RMC's routing bit (4) is masked out and the fix quality is 0,
// so neither RMC nor GGA/VTG are composed. The route fields come from route monitoring each tick
// (FillOutputRouteFields): RMB and APB carry status "V" while the fix quality is 0.
//
// Thread safety: main (GUI) thread only; the output threads read the store under its own lock.
//
// Ownership: OutputWiring owns the state store and the monitor link; the ports and the alert
// queues are the main window's and outlive it. The sentence threads (ComOutThreads) hold a pointer
// to store(): stop them before OutputWiring goes.
//
// Example:
//   orveld::OutputWiring wiring(&ports, &queues);
//   orveld::ComOutThreads threads({&ports, nullptr, &queues, &wiring.store(), nullptr}, &alarmOutputs);
//   wiring.StartThreads(threads, tcApType);           // before the ports open
//   wiring.Tick(threads, state);                      // every 100 ms
#pragma once

#include "chartprogram/common/OutputInterfaces.h"
#include "chartprogram/sensors/MonitorLink.h"
#include "chartprogram/sensors/OutputSentences.h"

namespace orveld {

class ComOutThreads;
class SensorTimeouts;
class SettingsImage;
struct MainSettings;
struct OwnShipState;

// Routing bit of port_xmit for RMC, the own-ship position sentence.
inline constexpr int kXmitRmc = 4;

// What the snapshot is filled from (all owned by the caller).
struct OutputProgramState {
    const OwnShipState* own = nullptr;
    const SensorTimeouts* timeouts = nullptr;
    const SettingsImage* settings = nullptr;
    const MainSettings* main = nullptr;
    int positionSource = 0;   // 0 position sensor 1, 1 position sensor 2
    bool conningClientConnected = false;   // the heading server has a client
};

// The position source in use has a fix (text, quality above 0) whose data age is current (> 0 s).
[[nodiscard]] bool OwnPositionValidForOutput(const OutputProgramState& p);

// Writes the settings, own-ship, time and data-age fields of the snapshot from the program state;
// the route-monitoring fields are left as they are (Tick fills them from route monitoring).
void FillOutputSnapshot(OutputSnapshot& s, const OutputProgramState& p);

// The display monitor's port numbers and command values from the settings.
[[nodiscard]] MonitorPortNumbers MonitorPortsFromSettings(const SettingsImage& settings, const MainSettings& main);
[[nodiscard]] MonitorValues MonitorValuesFromSettings(const SettingsImage& settings, const MainSettings& main);

class OutputWiring {
public:
    OutputWiring(OutputPorts* ports, AlertOutputQueues* queues);
    ~OutputWiring();
    OutputWiring(const OutputWiring&) = delete;
    OutputWiring& operator=(const OutputWiring&) = delete;

    [[nodiscard]] OutputStateStore& store() { return m_store; }
    [[nodiscard]] MonitorLink& monitor() { return m_monitor; }

    // Start-up, before any serial port is opened: the sentence, alarm, display-monitor and
    // monitor-forwarding threads, and the autopilot thread only with tcApType 2.
    void StartThreads(ComOutThreads& threads, const SettingsImage& settings, const MainSettings& main);
    // The 100 ms tick: takes the composer's changes, publishes a fresh snapshot, wakes the thread.
    void Tick(ComOutThreads& threads, const OutputProgramState& state);
    // The first supervision tick after start-up asks the monitor for its type (once).
    void StartupMonitorQuery();
    // The 10 s timer.
    void TenSecondTick() { m_monitor.SendMonitorCommand(19); }
    // The exit command: last output cycle, monitor sounds off, then the monitor threads end and
    // monitor command 2 is written at once (the ports close right after).
    void Exit(ComOutThreads& threads);
    // Stops the monitor threads (the sentence threads belong to ComOutThreads).
    void Stop() { m_monitor.StopThreads(); }

    // The alert manager's host calls.
    void SetMonitorAlarmState(bool alarm, bool warning) { m_monitor.SetMonitorAlarmState(alarm, warning); }
    void RetriggerMonitorWarning() { m_monitor.RetriggerMonitorWarning(); }

private:
    OutputPorts* m_ports;
    MonitorPortNumbers m_monitorPorts;
    MonitorSoundHost m_sounds;   // default sounds: monitor buzzer only
    OutputStateStore m_store;
    MonitorLink m_monitor;
    bool m_typeQueried = false;
};

// Applies one batch of the composer's changes to the program state the main thread owns.
void ApplyOutputFeedbackToProgram(const OutputFeedback& feedback);

}  // namespace orveld
