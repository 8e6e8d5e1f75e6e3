/*
 * Builds checked binary frames from command numbers, writes them to the monitor's serial port and
 * collects the answers byte by byte. A command passes through MonitorCommandFrames and
 * BuildMonitorFrame into the monitor thread's queue, or straight to the port when that thread does
 * not exist. In the other direction ParseMonitorReply assembles frames per port and FrameComplete
 * routes them: requests from the forward port join the monitor thread's queue with a mark, and the
 * next reply uses up that mark to decide whether it goes back through the forwarding thread. Both
 * threads empty their queue in RunCycle and pause after each frame; the monitor thread also runs
 * the alarm and warning sounds.
 */
#include "chartprogram/sensors/MonitorLink.h"

#include "chartprogram/sensors/AlarmOutputs.h"
#include "chartprogram/sensors/OutputSentences.h"
#include "platform/os/Clock.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstring>

namespace orveld {

namespace {

constexpr int kCommandPauseMs = 250;
constexpr int kForwardPauseMs = 50;
// The longest accepted frame is 7 header bytes + 74 data bytes + 1 data check = 82 bytes, which
// fits the collector's 84-byte buffer.
constexpr int kMaxDataBytes = 74;
constexpr int kMaxCollectorPosition = 82;

// Example: 07 FF 'B' 'Z' 'Z' 01 sums to 0x1FD, the low byte is 0xFD, so the check is 0x02.
std::uint8_t CheckOf(const std::uint8_t* bytes, std::size_t n) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>(0xFF - (sum & 0xFF));
}

// Copies the frame into a fixed record, cutting it at 80 bytes, so the record does not depend on
// the caller's buffer after the call.
TMonitorComData Record(std::string_view frame, int pauseMs) {
    TMonitorComData d;
    const std::size_t n = std::min(frame.size(), d.bytes.size());
    std::memcpy(d.bytes.data(), frame.data(), n);
    d.length = static_cast<int>(n);
    d.pauseMs = pauseMs;
    return d;
}

// Two lower-case hex digits of the low byte: 200 gives "c8", 5 gives "05".
std::string Hex2(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02x", v & 0xFF);
    return b;
}

std::string Hex1(int v) {
    char b[4];
    std::snprintf(b, sizeof b, "%x", v & 0x0F);
    return b;
}

// The explicit length of 1 keeps a zero value as a real data byte; built as a C string it would be
// empty.
std::string Byte(int v) { return std::string(1, static_cast<char>(v & 0xFF)); }

// An index outside 0..8 gives nullptr, and the caller then sends no frame.
const char* VideoSourceName(int index) {
    static const char* const kNames[] = {"A1", "B1", "C1", "A2", "F1", "B2", "B3", "C2", "C3"};
    return (index >= 0 && index <= 8) ? kNames[index] : nullptr;
}

// Port numbers count from 1 and OutputPorts counts from 0. Number 0 (none) fails the range test
// before it could become index -1.
bool UsablePort(const OutputPorts* ports, int number) {
    return ports != nullptr && number >= 1 && number <= 12 && ports->IsOpen(number - 1) && ports->HasHandle(number - 1);
}

}  // namespace

// letters must hold three characters, because the count has to land at index 5 and the header
// check covers exactly six bytes. Without data the frame ends after the header check, 7 bytes
// long; otherwise it is n + 8 bytes.
std::string BuildMonitorFrame(std::string_view letters, std::string_view data) {
    std::string f;
    f += static_cast<char>(0x07);
    f += static_cast<char>(0xFF);
    f.append(letters.substr(0, 3));
    f += static_cast<char>(data.size());
    f += static_cast<char>(CheckOf(reinterpret_cast<const std::uint8_t*>(f.data()), 6));
    if (!data.empty()) {
        f.append(data);
        f += static_cast<char>(CheckOf(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    }
    return f;
}

std::vector<std::string> MonitorCommandFrames(int command, MonitorValues& v, bool modelFlag) {
    std::vector<std::string> out;
    bool thenBri = false;
    // Example: command 3 with Screentype 2 becomes 23 and sends ECD with data 1. With another
    // Screentype it stays 3 and sends BRT with BackDusk, followed by the BRI frame.
    if (command >= 2 && command <= 4) {
        if (v.Screentype == 2) command += 20;
        else thenBri = true;
    }
    switch (command) {
    case 0: out.push_back(BuildMonitorFrame("BZZ", Byte(0xFF))); break;
    case 1: out.push_back(BuildMonitorFrame("BZZ", Byte(0x00))); break;
    case 2: out.push_back(BuildMonitorFrame("BRT", Byte(v.BackDay))); break;
    case 3: out.push_back(BuildMonitorFrame("BRT", Byte(v.BackDusk))); break;
    case 4: out.push_back(BuildMonitorFrame("BRT", Byte(v.BackNight))); break;
    case 5:
        if (v.Screentype == 1) out.push_back(BuildMonitorFrame("BRT", Byte(v.sliderBrightness)));
        break;
    case 10: out.push_back(BuildMonitorFrame("MCC", Byte(0xC8) + "0")); break;
    case 11: out.push_back(BuildMonitorFrame("MCC", Byte(0xC8) + "1")); break;
    case 12: out.push_back(BuildMonitorFrame("MCC", Byte(0x81) + Hex2(v.Brightness))); break;
    case 13: out.push_back(BuildMonitorFrame("MCC", Byte(0x82) + "A" + Hex2(v.Contrast))); break;
    // The value travels as text, not as a byte: Brightness 200 gives the data 0x81 'c' '8'.
    case 14: out.push_back(BuildMonitorFrame("MCC", Byte(0xB3) + Byte('0' + v.Coltemp))); break;
    case 15: out.push_back(BuildMonitorFrame("MCC", Byte(0xB4) + Hex2(v.RedLevel))); break;
    case 16: out.push_back(BuildMonitorFrame("MCC", Byte(0xB5) + Hex2(v.GreenLevel))); break;
    case 17: out.push_back(BuildMonitorFrame("MCC", Byte(0xB6) + Hex2(v.BlueLevel))); break;
    case 18: out.push_back(BuildMonitorFrame("MCC", Byte(0xD7))); break;
    case 19:
        out.push_back(modelFlag ? BuildMonitorFrame("SWI", {}) : BuildMonitorFrame("MCC", Byte(0x81) + "?"));
        break;
    case 20: out.push_back(BuildMonitorFrame("DL?", {})); break;
    case 22: out.push_back(BuildMonitorFrame("ECD", Byte(0))); break;
    case 23: out.push_back(BuildMonitorFrame("ECD", Byte(1))); break;
    case 24: out.push_back(BuildMonitorFrame("ECD", Byte(2))); break;
    case 30: out.push_back(BuildMonitorFrame("MCC", Byte(0x98) + Hex1(v.ecdis_video_source))); break;
    case 31: out.push_back(BuildMonitorFrame("MCC", Byte(0x98) + Hex1(v.otherVideoSource))); break;
    case 32:
    case 33: {
        const char* name = VideoSourceName(command == 32 ? v.ecdis_video_source : v.otherVideoSource);
        if (name != nullptr) out.push_back(BuildMonitorFrame("MCC", Byte(0x98) + name));
        break;
    }
    case 34: out.push_back(BuildMonitorFrame("SLI", Byte(v.ecdis_video_source))); break;
    case 35: out.push_back(BuildMonitorFrame("SLI", Byte(v.otherVideoSource))); break;
    case 36: out.push_back(BuildMonitorFrame("TYP", {})); break;
    case 37:
        // Limits the caller's own values, so the change outlasts the call. Without it Byte would
        // wrap: 300 would be sent as 44.
        v.BackMin = std::clamp(v.BackMin, 0, 127);
        out.push_back(BuildMonitorFrame("BRI", Byte(v.BackMin)));
        break;
    default: break;
    }
    if (thenBri && !out.empty()) {
        // The recursion is one level deep, since command 37 does not set thenBri.
        auto more = MonitorCommandFrames(37, v, modelFlag);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// ---- MonitorComOutThread ---------------------------------------------------------------------------

MonitorComOutThread::MonitorComOutThread(OutputPorts* ports, const MonitorPortConfig* config,
                                         MonitorSoundHost* sounds, KeyboardOutput* keyboard,
                                         AlertOutputQueues* queues)
    : m_ports(ports),
      m_config(config),
      m_sounds(sounds),
      m_keyboard(keyboard),
      m_queues(queues),
      m_thread(kMonitorComOutEventName, 1000, 0, [this] { RunCycle(os::clock().tickCountMs()); }) {
    // Buzzer on and off frames. The alarm pattern is three beeps of 400 ms with 250 ms gaps, 1950
    // ms in all; the warning is two beeps of 250 ms, 1000 ms in all.
    const std::string on = BuildMonitorFrame("BZZ", std::string(1, '\xFF'));
    const std::string off = BuildMonitorFrame("BZZ", std::string(1, '\0'));
    for (int i = 0; i < 3; ++i) {
        m_alarmPattern.push_back(Record(on, 400));
        m_alarmPattern.push_back(Record(off, 250));
    }
    for (int i = 0; i < 2; ++i) {
        m_warningPattern.push_back(Record(on, 250));
        m_warningPattern.push_back(Record(off, 250));
    }
}

MonitorComOutThread::~MonitorComOutThread() { Stop(); }

bool MonitorComOutThread::Start() {
    // Stop leaves this manual-reset event set. Without the reset a restarted thread would give up
    // each batch after its first frame.
    m_stopping.reset();
    return m_thread.Start();
}

void MonitorComOutThread::Stop() {
    m_stopping.set();   // cuts a pause short
    m_thread.Stop();
}

bool MonitorComOutThread::PortUsable() const { return UsablePort(m_ports, m_config->Get().monitorPort); }

void MonitorComOutThread::QueueFrame(std::string_view frame, bool mark) {
    // A frame that fails these tests is dropped silently, not kept for later.
    if (frame.empty() || frame.size() > kMaxQueuedFrameBytes || !PortUsable()) return;
    {
        std::lock_guard lock(m_queueLock);
        m_commands.push_back(Record(frame, kCommandPauseMs));
        // Copy and mark describe the newest frame alone: queueing an own command after a forwarded
        // request clears the mark.
        m_lastQueued = m_commands.back();
        m_forwardedMark = mark;
    }
    Wake();
}

// Clears the mark as it reads it, so one forwarded request is matched with at most one reply. out
// may be null.
bool MonitorComOutThread::TakeForwardedRequest(TMonitorComData* out) {
    std::lock_guard lock(m_queueLock);
    if (!m_forwardedMark) return false;
    m_forwardedMark = false;
    if (out != nullptr) *out = m_lastQueued;
    return true;
}

void MonitorComOutThread::SetAlarmState(bool alarm, bool warning) {
    {
        std::lock_guard lock(m_queueLock);
        // A last-sound time of 0 means "due now". It is set just on the change from off to on;
        // repeated calls with the same state leave the repeat interval running.
        if (alarm && !m_alarmActive) m_lastAlarmSound = 0;
        if (warning && !m_warningActive) m_lastWarningSound = 0;
        m_alarmActive = alarm;
        m_warningActive = warning;
    }
    Wake();
}

// Does not wake the thread: the warning sounds in the next cycle, provided no alarm is active and
// standby is off.
void MonitorComOutThread::RetriggerWarning() {
    std::lock_guard lock(m_queueLock);
    m_lastWarningSound = 0;
}

void MonitorComOutThread::PutKeyboard(const std::string& text) {
    if (m_keyboard == nullptr) return;
    std::lock_guard lock(MonitorSection());
    if (m_keyboard->Present()) m_keyboard->PutString(text.c_str());
}

// Call without the queue lock, as this blocks for the pauses. A failed write is reported and the
// next frame is still tried. On a stop the frames not yet written are lost, because they have
// already left the queue.
void MonitorComOutThread::WriteFrames(const std::vector<TMonitorComData>& frames) {
    const int number = m_config->Get().monitorPort;
    for (const TMonitorComData& f : frames) {
        if (f.length <= 0) continue;
        if (!m_ports->Write(number - 1, f.view()))
            ReportOutputFault("display monitor: write to COM" + std::to_string(number) + " failed");
        if (m_stopping.wait(f.pauseMs)) return;   // leaving: skip the rest of the pauses
    }
}

void MonitorComOutThread::RunCycle(std::uint32_t now) {
    const bool standby = m_sounds != nullptr && m_sounds->StandbyMode();
    const std::vector<TMonitorComData>* pattern = nullptr;
    bool soundAlarm = false, soundWarning = false;
    {
        std::lock_guard lock(m_queueLock);
        // An active alarm hides the warning even between two alarm sounds. In standby neither time
        // advances, so a sound that is due comes when standby ends.
        if (m_alarmActive && !standby) {
            // The unsigned difference survives the tick counter's wrap: last 0xFFFFF000 and now
            // 1000 give 5096 ms, not yet over 8000.
            if (m_lastAlarmSound == 0 || now - m_lastAlarmSound > kAlarmRepeatMs) {
                // A tick count of 0 is stored as 1, because 0 would mean "due now" and sound again
                // in the next cycle.
                m_lastAlarmSound = now != 0 ? now : 1;
                soundAlarm = true;
            }
        } else if (m_warningActive && !standby) {
            if (m_lastWarningSound == 0 || now - m_lastWarningSound > kWarningRepeatMs) {
                m_lastWarningSound = now != 0 ? now : 1;
                soundWarning = true;
            }
        }
    }
    // PC and keyboard sounds need no serial port, so they come before the port test. A buzzer
    // pattern chosen while the port is closed is not kept; the next one follows after the repeat
    // interval.
    if (soundAlarm || soundWarning) {
        const int tone = m_sounds != nullptr ? m_sounds->ToneLevel() : 3;
        if (m_sounds != nullptr && m_sounds->AlarmSoundPc())
            m_sounds->PlaySoundFile(soundAlarm ? "new_alarm.wav" : "new_warning.wav");
        if (m_sounds == nullptr || m_sounds->AlarmSoundMonitor()) pattern = soundAlarm ? &m_alarmPattern : &m_warningPattern;
        if (m_sounds != nullptr && m_sounds->AlarmSoundKeyboard())
            PutKeyboard((soundAlarm ? "TA," : "TW,") + std::to_string(tone));
        if (soundWarning && m_queues != nullptr) m_queues->MarkMonitorAlive();
    }
    if (!PortUsable()) return;   // queued frames wait until the port is open again
    std::vector<TMonitorComData> frames;
    {
        std::lock_guard lock(m_queueLock);
        frames.swap(m_commands);
    }
    // Waiting commands go out before the buzzer pattern, so they are not held up by its one to two
    // seconds.
    WriteFrames(frames);
    if (pattern != nullptr) WriteFrames(*pattern);
}

// ---- MonFwdComOutThread ----------------------------------------------------------------------------

MonFwdComOutThread::MonFwdComOutThread(OutputPorts* ports, const MonitorPortConfig* config)
    : m_ports(ports), m_config(config), m_thread(kMonFwdComOutEventName, 1000, kForwardPauseMs, [this] { RunCycle(); }) {}

MonFwdComOutThread::~MonFwdComOutThread() { Stop(); }

bool MonFwdComOutThread::Start() {
    m_stopping.reset();
    return m_thread.Start();
}

void MonFwdComOutThread::Stop() {
    m_stopping.set();
    m_thread.Stop();
}

void MonFwdComOutThread::QueueFrame(std::string_view frame) {
    if (frame.empty() || frame.size() > kMaxQueuedFrameBytes || !UsablePort(m_ports, m_config->Get().forwardPort))
        return;
    {
        std::lock_guard lock(m_queueLock);
        m_queue.push_back(Record(frame, kForwardPauseMs));
    }
    m_thread.Wake();
}

void MonFwdComOutThread::RunCycle() {
    // Read once, so the port test and the writes of this batch use the same number even if the
    // configuration changes meanwhile.
    const int number = m_config->Get().forwardPort;
    if (!UsablePort(m_ports, number)) return;
    std::vector<TMonitorComData> frames;
    {
        std::lock_guard lock(m_queueLock);
        frames.swap(m_queue);
    }
    for (const TMonitorComData& f : frames) {
        if (!m_ports->Write(number - 1, f.view()))
            ReportOutputFault("monitor forwarding: write to COM" + std::to_string(number) + " failed");
        if (m_stopping.wait(f.pauseMs)) return;
    }
}

// ---- MonitorLink -----------------------------------------------------------------------------------

MonitorLink::MonitorLink(OutputPorts* ports, MonitorSoundHost* sounds, KeyboardOutput* keyboard,
                         AlertOutputQueues* queues)
    : m_ports(ports), m_sounds(sounds), m_keyboard(keyboard), m_queues(queues) {}

// Stops the threads while m_config, which both read through a pointer, still exists.
MonitorLink::~MonitorLink() { StopThreads(); }

// Returns 1 only when this call started the thread, 0 when it already exists or did not start.
// After a failure the object is removed, so commands are written directly and a later call can try
// again.
int MonitorLink::StartMonitorComOutThread() {
    (void)MonitorSection();
    if (m_monitor) return 0;
    m_monitor = std::make_unique<MonitorComOutThread>(m_ports, &m_config, m_sounds, m_keyboard, m_queues);
    if (!m_monitor->Start()) {
        ReportOutputFault("display monitor thread did not start");
        m_monitor.reset();
        return 0;
    }
    return 1;
}

int MonitorLink::StartMonFwdComOutThread() {
    (void)MonitorSection();
    if (m_forward) return 0;
    m_forward = std::make_unique<MonFwdComOutThread>(m_ports, &m_config);
    if (!m_forward->Start()) {
        ReportOutputFault("monitor forwarding thread did not start");
        m_forward.reset();
        return 0;
    }
    return 1;
}

// Keeps both objects, so pointers from MonitorThread() and ForwardThread() stay valid; a later
// Start call finds them and returns 0.
void MonitorLink::StopThreads() {
    if (m_monitor) m_monitor->Stop();
    if (m_forward) m_forward->Stop();
}

bool MonitorLink::PortOpen(int number) const { return UsablePort(m_ports, number); }

void MonitorLink::SendMonitorCommand(int command) {
    const int port = m_config.Get().monitorPort;
    if (!PortOpen(port)) return;
    for (const std::string& frame : MonitorCommandFrames(command, m_values, m_modelFlag)) {
        // The queue spaces the frames by its pause. The direct write runs on the calling thread
        // and puts no gap between the frames of one command.
        if (m_monitor) {
            m_monitor->QueueFrame(frame, false);
        } else if (!m_ports->Write(port - 1, frame)) {
            ReportOutputFault("display monitor: write to COM" + std::to_string(port) + " failed");
        }
    }
}

void MonitorLink::SendMonitorCalibration(int dayDuskNight) {
    if (m_values.Screentype == 2) {
        // Example: dayDuskNight 1 gives command 3, which Screentype 2 turns into 23. Values
        // outside 0..2 are clamped.
        SendMonitorCommand(2 + std::clamp(dayDuskNight, 0, 2));
        return;
    }
    // Without the monitor thread the six gaps block the caller for at least 600 ms.
    for (int command = 12; command <= 18; ++command) {
        SendMonitorCommand(command);
        // Queued frames are spaced by the thread's 250 ms pause; direct writes need the gap here.
        if (!m_monitor && command < 18) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void MonitorLink::SetMonitorAlarmState(bool alarm, bool warning) {
    // Without the monitor thread the state is not remembered; it has to be set again once the
    // thread exists.
    if (m_monitor) m_monitor->SetAlarmState(alarm, warning);
}

void MonitorLink::RetriggerMonitorWarning() {
    if (m_monitor) m_monitor->RetriggerWarning();
}

void MonitorLink::ParseMonitorReply(int index, std::string_view bytes, bool forwarded) {
    if (index < 0 || index >= 12) return;
    const MonitorPortNumbers p = m_config.Get();
    if (forwarded) {
        // FrameComplete uses m_monitor without a test for forwarded frames, so this check must
        // stay ahead of it.
        if (index != p.forwardPort - 1 || !PortOpen(p.monitorPort) || !m_monitor) return;
    } else {
        if (index != p.monitorPort - 1) return;
        // Any received bytes count as a sign of life, even if they form no valid frame.
        if (!bytes.empty() && m_dataArrived) m_dataArrived();
    }
    // One collector per port keeps a partly received frame between calls, so a frame may be split
    // over several chunks.
    Collector& c = m_collectors[static_cast<std::size_t>(index)];
    for (const char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (!c.inFrame) {
            // Bytes before a start byte are skipped. Requests from the forward port start with
            // 0x07, replies with 0x06 or 0x15.
            const bool start = forwarded ? b == 0x07 : (b == 0x06 || b == 0x15);
            if (!start) continue;
            c.inFrame = true;
            c.position = 0;
        }
        if (c.position > kMaxCollectorPosition) {
            c.inFrame = false;
            continue;
        }
        c.buffer[static_cast<std::size_t>(c.position++)] = b;
        if (c.position == 7) {
            const std::uint8_t s0 = c.buffer[0];
            // Tested again because the collector may hold first bytes taken while the port had the
            // other role.
            const bool startOk = forwarded ? s0 == 0x07 : (s0 == 0x06 || s0 == 0x15);
            const bool headerOk = CheckOf(c.buffer.data(), 6) == c.buffer[6];
            // Runs once, at the seventh byte. It must come before the count is used: a count of at
            // most 74 keeps the data check's index, 7 + n, inside the buffer.
            if (!startOk || (c.buffer[1] >= 16 && c.buffer[1] <= 254) || c.buffer[5] > kMaxDataBytes || !headerOk) {
                c.inFrame = false;
                continue;
            }
        }
        if (c.position < 7) continue;
        const int n = c.buffer[5];
        if (n > 0) {
            // Example: with n = 1 the data byte is at index 7 and its check at index 8, so the
            // frame is complete at position 9.
            if (c.position < n + 8) continue;
            if (CheckOf(c.buffer.data() + 7, static_cast<std::size_t>(n)) != c.buffer[static_cast<std::size_t>(7 + n)]) {
                c.inFrame = false;
                continue;
            }
        }
        FrameComplete(c, forwarded);
        c.inFrame = false;
    }
}

void MonitorLink::FrameComplete(const Collector& c, bool forwarded) {
    const int n = c.buffer[5];
    const int length = n == 0 ? 7 : n + 8;
    // A view into the collector's buffer, valid until the next frame is collected; QueueFrame
    // copies what it keeps.
    const std::string_view frame(reinterpret_cast<const char*>(c.buffer.data()), static_cast<std::size_t>(length));
    if (forwarded) {
        m_monitor->QueueFrame(frame, true);
        return;
    }
    const std::string_view letters = frame.substr(2, 3);
    // The first accepted type reply with data sets the text and model flag; later ones are
    // ignored. The flag selects which query command 19 sends.
    if (m_typeText.empty() && c.buffer[0] == 0x06 && letters == "TYP" && n > 0) {
        m_typeText.assign(reinterpret_cast<const char*>(c.buffer.data()) + 7, static_cast<std::size_t>(n));
        m_modelFlag = m_typeText.size() > 9 && m_typeText.compare(0, 10, "HD24T21MEC") == 0;
    }
    const MonitorPortNumbers p = m_config.Get();
    if (!m_monitor || !m_forward || !PortOpen(p.forwardPort)) return;
    TMonitorComData request;
    if (m_monitor->TakeForwardedRequest(&request)) {
        // Compares bytes 1 to 4, the second byte and the three letters. The start byte is left out
        // because request and reply differ there. The mark is already cleared, so a reply that
        // does not match is not forwarded and ends the wait.
        if (request.length >= 5 && std::memcmp(request.bytes.data() + 1, c.buffer.data() + 1, 4) == 0)
            m_forward->QueueFrame(frame);
    } else if (letters == "BRT") {
        // With no forwarded request pending, BRT replies are still passed on.
        m_forward->QueueFrame(frame);
    }
}

}  // namespace orveld
