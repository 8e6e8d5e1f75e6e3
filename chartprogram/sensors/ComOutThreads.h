// The serial output threads: each sleeps on its own named auto-reset event at the lowest priority and
// runs one cycle of work per wake (the display-monitor threads also at least once a second).
//   sentence output   "PRADU_ComOutReadyEvent"        ComposeOutputSentences
//   alarm ports       "PRADU_AlarmComOutReadyEvent"   WriteAlarmPortQueue, then WriteSecondAlarmPortQueue
//   autopilot port    "PRADU_NP5000ComOutReadyEvent"  WriteAutopilotQueue (only with tc_ap_type 2)
//   display monitor   "PRADU_MonitorComOutReadyEvent" (MonitorLink.h)
//   monitor forward   "PRADU_MonFwdComOutReadyEvent"  (MonitorLink.h)
//
// Thread safety: Start/Stop from the owning (main) thread; Wake from any thread. Writers take the
// port lock per write; OutputSection() is taken before a port lock, never inside one.
//
// Ownership: ComOutThreads owns its three threads and stops and joins them in its destructor.
//
// Example:
//   orveld::ComOutThreads threads(ctx, &alarmOutputs);
//   threads.StartComOutThread(); threads.StartAlarmComOutThread();
//   threads.WakeComOutThread();                        // main window's 100 ms tick
#pragma once

#include "chartprogram/sensors/AlarmOutputs.h"
#include "chartprogram/sensors/OutputSentences.h"
#include "platform/threads/Event.h"
#include "platform/threads/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orveld {

inline constexpr const char* kComOutEventName = "PRADU_ComOutReadyEvent";
inline constexpr const char* kAlarmComOutEventName = "PRADU_AlarmComOutReadyEvent";
inline constexpr const char* kNP5000ComOutEventName = "PRADU_NP5000ComOutReadyEvent";
inline constexpr const char* kMonitorComOutEventName = "PRADU_MonitorComOutReadyEvent";
inline constexpr const char* kMonFwdComOutEventName = "PRADU_MonFwdComOutReadyEvent";

// One output thread: waits on its named auto-reset event (waitMs, threads::kInfinite for no limit),
// runs the cycle, then sleeps sleepAfterMs. An exception in a cycle is reported and the thread goes on.
class OutputThread {
public:
    using Cycle = std::function<void()>;
    OutputThread(std::string eventName, int waitMs, int sleepAfterMs, Cycle cycle);
    ~OutputThread();
    OutputThread(const OutputThread&) = delete;
    OutputThread& operator=(const OutputThread&) = delete;

    [[nodiscard]] bool Start();
    void Stop();   // requests the end, wakes the thread and joins it
    void Wake() { m_event->set(); }
    [[nodiscard]] bool Running() const { return m_thread.isRunning(); }
    [[nodiscard]] std::uint64_t Cycles() const { return m_cycles.load(); }
    [[nodiscard]] const std::string& EventName() const { return m_name; }

private:
    void Body(std::stop_token stop);

    std::string m_name;
    int m_waitMs;
    int m_sleepAfterMs;
    Cycle m_cycle;
    std::shared_ptr<threads::Event> m_event;
    std::atomic<std::uint64_t> m_cycles{0};
    threads::WorkerThread m_thread;
};

class PortTable;

// The output side of the port table: every write, DTR and break change under the port's own lock.
class PortTableOutputs final : public OutputPorts {
public:
    explicit PortTableOutputs(PortTable& table) : m_table(table) {}
    [[nodiscard]] bool HasHandle(int index) const override;
    [[nodiscard]] bool IsOpen(int index) const override;
    [[nodiscard]] bool Write(int index, std::string_view bytes) override;
    [[nodiscard]] bool SetDtr(int index, bool on) override;
    [[nodiscard]] bool SetBreak(int index, bool on) override;

private:
    PortTable& m_table;
};

class ComOutThreads {
public:
    ComOutThreads(const OutputContext& ctx, AlarmOutputs* alarmOutputs);
    ~ComOutThreads();

    // 1 when the thread was created now, 0 when it existed already (or could not start).
    int StartComOutThread();
    int StartAlarmComOutThread();
    int StartNP5000ComOutThread();

    // Waking a thread that does not exist does nothing.
    void WakeComOutThread();
    void WakeAlarmComOutThread();
    void WakeNP5000ComOutThread();

    void StopAll();

    // The conning output lock, taken around all writes to the conning clients and the conning port.
    [[nodiscard]] std::mutex& OutputSection() { return m_outputSection; }
    [[nodiscard]] OutputThread* ComOut() { return m_comOut.get(); }
    [[nodiscard]] OutputThread* AlarmComOut() { return m_alarm.get(); }
    [[nodiscard]] OutputThread* NP5000ComOut() { return m_np5000.get(); }

private:
    OutputContext m_ctx;
    AlarmOutputs* m_alarmOutputs;
    std::mutex m_outputSection;
    std::vector<char> m_alarmBuffer = std::vector<char>(kOutputBufferBytes);
    std::vector<char> m_np5000Buffer = std::vector<char>(kOutputBufferBytes);
    std::unique_ptr<OutputThread> m_comOut, m_alarm, m_np5000;
};

}  // namespace orveld
