// Alarm, autopilot and relay outputs: the three writers that drain the alert manager's sentence
// queues into the alarm port, the second alarm port and the autopilot port (one write of at most the
// buffer's capacity per cycle), the alarm port's relay lines (break signal and DTR pulse) and the
// single entry through which texts reach the console keyboard.
//
// Thread safety: the writers run on the alarm-port and autopilot output threads; SetPortBreak,
// SetAlarmPortDtr and TickDtrPulse run on the main thread; settings are copied under a lock;
// PutKeyboardString may be called from any thread (MonitorSection serialises the library calls).
// Queue locks (inside AlertOutputQueues) and port locks (inside OutputPorts) are never held together.
//
// Ownership: plain pointers to objects the main window owns.
//
// Example:
//   orveld::AlarmOutputs out(&ports, &queues, &keyboard);
//   out.SetSettings({.port_alarm = 2, .alarm_com_type = 1});
//   char buffer[4800];
//   out.WriteAlarmPortQueue(buffer, sizeof buffer);    // AlarmComOutThread cycle
#pragma once

#include "chartprogram/common/OutputInterfaces.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace orveld {

inline constexpr std::size_t kOutputBufferBytes = 4800;
inline constexpr int kDtrPulseTicks = 25;   // 100 ms ticks

struct AlarmOutputSettings {
    int port_alarm = 255;        // serial index 0..11, 255 none
    int vdr_port = 0;            // port number 1..12, 0 none
    int alarm_com_type = -1;     // -1 none, 0 relay contacts, 1 ALR, 2 ALF/ALC with heartbeat
    int autopilotPort = 0;       // port of sensor slot 29, 1..12
};

// Lock around every call into the keyboard library (shared with the display-monitor thread).
[[nodiscard]] std::mutex& MonitorSection();

// The console keyboard through the optional library's _RAVKPutString entry.
class LibraryKeyboard final : public KeyboardOutput {
public:
    [[nodiscard]] bool Present() const override;
    void PutString(const char* text) override;
};

// Fills buffer with the taken sentences that fit within capacity (in order); sentences from the first
// one that does not fit on go to leftovers; a single sentence longer than the capacity is dropped
// and reported. Returns the byte count placed in the buffer.
std::size_t PackSentences(const std::vector<std::string>& taken, char* buffer, std::size_t capacity,
                          std::vector<std::string>* leftovers);

class AlarmOutputs {
public:
    AlarmOutputs(OutputPorts* ports, AlertOutputQueues* queues, KeyboardOutput* keyboard)
        : m_ports(ports), m_queues(queues), m_keyboard(keyboard) {}

    void SetSettings(const AlarmOutputSettings& settings);
    [[nodiscard]] AlarmOutputSettings Settings() const;
    // The alert manager comes and goes; null means none exists.
    void SetQueues(AlertOutputQueues* queues);

    void WriteAlarmPortQueue(char* buffer, std::size_t capacity);
    void WriteSecondAlarmPortQueue(char* buffer, std::size_t capacity);
    void WriteAutopilotQueue(char* buffer, std::size_t capacity);

    void SetPortBreak(int index, bool on);
    void SetAlarmPortDtr(bool on);
    // The main window's 100 ms tick: counts the DTR pulse down and drops DTR when it passes 1.
    void TickDtrPulse();
    [[nodiscard]] int DtrCountdown() const { return m_dtrCountdown; }

    void PutKeyboardString(const std::string& text);

private:
    enum class Queue { Alarm, Second, Command };
    void Drain(Queue queue, char* buffer, std::size_t capacity);

    OutputPorts* m_ports;
    AlertOutputQueues* m_queues;
    KeyboardOutput* m_keyboard;
    mutable std::mutex m_mutex;        // guards m_settings and m_queues
    AlarmOutputSettings m_settings;
    int m_dtrCountdown = -1;           // main thread
};

}  // namespace orveld
