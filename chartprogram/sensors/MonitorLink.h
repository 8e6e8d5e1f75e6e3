// Display monitor control link: binary control frames to the bridge display monitor's serial port
// (backlight, calibration, video input, buzzer, type query), the two output threads that write them
// (the monitor thread also repeats the alarm and warning sounds while unacknowledged), forwarding of
// a second monitor's requests and the reply parser.
//
// Frame (both directions): start (0x07 command; 0x06 accepted / 0x15 refused reply), 0xFF (a reply
// carries 0..15 or 0xFF), three ASCII command letters, data count n (0..74), header check (0xFF minus
// the sum of bytes 0..5), n data bytes, and when n > 0 a data check (0xFF minus the sum of the data).
//
// Thread safety: SendMonitorCommand, ParseMonitorReply, SetMonitorAlarmState and the Start/Stop calls
// run on the main thread; QueueFrame and TakeForwardedRequest take the thread's queue lock. The
// threads hold their queue lock only to take the queued frames, never across a write or a pause.
//
// Ownership: MonitorLink owns both threads; ports, sounds and keyboard are the main window's.
//
// Example:
//   orveld::MonitorLink link(&ports, &sounds, &keyboard, &queues);
//   link.SetPorts({.monitorPort = 3, .forwardPort = 0});
//   link.StartMonitorComOutThread();
//   link.SendMonitorCommand(36);                      // ask for the monitor's type
#pragma once

#include "chartprogram/common/OutputInterfaces.h"
#include "chartprogram/sensors/ComOutThreads.h"
#include "platform/threads/Event.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

inline constexpr std::size_t kMaxQueuedFrameBytes = 20;
inline constexpr std::uint32_t kAlarmRepeatMs = 8000;
inline constexpr std::uint32_t kWarningRepeatMs = 288000;

// A command frame: 0x07 0xFF, letters, n, header check, data, data check (when n > 0).
[[nodiscard]] std::string BuildMonitorFrame(std::string_view letters, std::string_view data);

// Monitor values the command table reads (monitor file and main settings file).
struct MonitorValues {
    int Screentype = 0;
    int BackDay = 0, BackDusk = 0, BackNight = 0;
    int Brightness = 0, Contrast = 0, Coltemp = 0;
    int RedLevel = 0, GreenLevel = 0, BlueLevel = 0;
    int BackMin = 0;
    int sliderBrightness = 0;        // the main window's brightness slider
    int ecdis_video_source = 4;
    int otherVideoSource = 0;        // the selected alternative source
};

// The frames one command number sends (command 37 follows 2, 3, 4; Screentype 2 turns 2..4 into the
// ECD frames). BackMin is limited to 0..127 in values by command 37. Empty for an unknown number.
[[nodiscard]] std::vector<std::string> MonitorCommandFrames(int command, MonitorValues& values, bool modelFlag);

struct TMonitorComData {
    std::array<std::uint8_t, 80> bytes{};
    int length = 0;
    int pauseMs = 0;
    [[nodiscard]] std::string_view view() const {
        return {reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(length)};
    }
};

struct MonitorPortNumbers {
    int monitorPort = 0;   // port of sensor slot 30, 1..12, 0 none
    int forwardPort = 0;   // monitor_forward_port, 1..12, 0 none
};

// Shared by the link and both threads: port numbers under a lock.
class MonitorPortConfig {
public:
    void Set(const MonitorPortNumbers& p) { std::lock_guard l(m_m); m_p = p; }
    [[nodiscard]] MonitorPortNumbers Get() const { std::lock_guard l(m_m); return m_p; }
private:
    mutable std::mutex m_m;
    MonitorPortNumbers m_p;
};

class MonitorComOutThread {
public:
    MonitorComOutThread(OutputPorts* ports, const MonitorPortConfig* config, MonitorSoundHost* sounds,
                        KeyboardOutput* keyboard, AlertOutputQueues* queues);
    ~MonitorComOutThread();

    [[nodiscard]] bool Start();
    void Stop();
    void Wake() { m_thread.Wake(); }

    // Appends a frame (pause 250 ms) when 1..20 bytes and the monitor port is set and open; keeps it as
    // the last queued frame with the forwarded-request mark; wakes the thread.
    void QueueFrame(std::string_view frame, bool mark);
    [[nodiscard]] bool TakeForwardedRequest(TMonitorComData* out);
    void SetAlarmState(bool alarm, bool warning);
    void RetriggerWarning();

    // One cycle at the given tick count (the thread passes os::clock().tickCountMs()).
    void RunCycle(std::uint32_t now);
    [[nodiscard]] OutputThread& thread() { return m_thread; }

private:
    bool PortUsable() const;
    void WriteFrames(const std::vector<TMonitorComData>& frames);
    void PutKeyboard(const std::string& text);

    OutputPorts* m_ports;
    const MonitorPortConfig* m_config;
    MonitorSoundHost* m_sounds;
    KeyboardOutput* m_keyboard;
    AlertOutputQueues* m_queues;

    std::mutex m_queueLock;           // guards everything below
    std::vector<TMonitorComData> m_commands;
    TMonitorComData m_lastQueued;
    bool m_forwardedMark = false;
    bool m_alarmActive = false, m_warningActive = false;
    std::uint32_t m_lastAlarmSound = 0, m_lastWarningSound = 0;

    std::vector<TMonitorComData> m_alarmPattern, m_warningPattern;   // fixed after construction
    threads::Event m_stopping{threads::EventReset::Manual};
    OutputThread m_thread;
};

class MonFwdComOutThread {
public:
    MonFwdComOutThread(OutputPorts* ports, const MonitorPortConfig* config);
    ~MonFwdComOutThread();
    [[nodiscard]] bool Start();
    void Stop();
    // Appends a frame (pause 50 ms) when 1..20 bytes and the forward port is set and open; wakes.
    void QueueFrame(std::string_view frame);
    void RunCycle();
    [[nodiscard]] OutputThread& thread() { return m_thread; }

private:
    OutputPorts* m_ports;
    const MonitorPortConfig* m_config;
    std::mutex m_queueLock;
    std::vector<TMonitorComData> m_queue;
    threads::Event m_stopping{threads::EventReset::Manual};
    OutputThread m_thread;
};

class MonitorLink {
public:
    MonitorLink(OutputPorts* ports, MonitorSoundHost* sounds, KeyboardOutput* keyboard, AlertOutputQueues* queues);
    ~MonitorLink();

    void SetPorts(const MonitorPortNumbers& p) { m_config.Set(p); }
    void SetValues(const MonitorValues& v) { m_values = v; }
    [[nodiscard]] const MonitorValues& Values() const { return m_values; }
    // Called with the data-age restart of the display monitor link (30 s) whenever data arrives.
    void SetDataArrivedCallback(std::function<void()> cb) { m_dataArrived = std::move(cb); }

    int StartMonitorComOutThread();
    int StartMonFwdComOutThread();
    void StopThreads();
    [[nodiscard]] MonitorComOutThread* MonitorThread() { return m_monitor.get(); }
    [[nodiscard]] MonFwdComOutThread* ForwardThread() { return m_forward.get(); }

    void SendMonitorCommand(int command);
    // Loading a monitor profile: Screentype 2 sends 2 + dayDuskNight, otherwise commands 12..18 in
    // order at least 100 ms apart.
    void SendMonitorCalibration(int dayDuskNight);
    void SetMonitorAlarmState(bool alarm, bool warning);
    void RetriggerMonitorWarning();
    // Bytes read from serial port index; forwarded = from monitor_forward_port.
    void ParseMonitorReply(int index, std::string_view bytes, bool forwarded);

    [[nodiscard]] const std::string& MonitorTypeText() const { return m_typeText; }
    [[nodiscard]] bool ModelFlag() const { return m_modelFlag; }

private:
    struct Collector {
        bool inFrame = false;
        int position = 0;
        std::array<std::uint8_t, 84> buffer{};
    };
    bool PortOpen(int number) const;
    void FrameComplete(const Collector& c, bool forwarded);

    OutputPorts* m_ports;
    MonitorSoundHost* m_sounds;
    KeyboardOutput* m_keyboard;
    AlertOutputQueues* m_queues;
    MonitorPortConfig m_config;
    MonitorValues m_values;
    std::function<void()> m_dataArrived;
    std::string m_typeText;
    bool m_modelFlag = false;
    std::array<Collector, 12> m_collectors{};
    std::unique_ptr<MonitorComOutThread> m_monitor;
    std::unique_ptr<MonFwdComOutThread> m_forward;
};

}  // namespace orveld
