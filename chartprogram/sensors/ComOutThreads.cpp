/*
 * Runs three kinds of serial output, each on its own OutputThread that waits for a wake and then
 * runs one cycle, and carries out port writes, DTR and break changes under the lock of the port
 * concerned. A caller starts a thread and then wakes it when there may be work; the cycle calls
 * the sentence composer or the AlarmOutputs writers. A failure inside a cycle goes to
 * ReportOutputFault and the loop continues.
 */
#include "chartprogram/sensors/ComOutThreads.h"

#include "chartprogram/sensors/PortTable.h"

#include <chrono>
#include <exception>
#include <thread>

namespace orveld {

namespace {

// Runs one step of a cycle; an exception is reported and never ends the thread.
void Guarded(const std::string& name, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        ReportOutputFault(name + ": cycle failed: " + e.what());
    } catch (...) {
        ReportOutputFault(name + ": cycle failed");
    }
}

}  // namespace

OutputThread::OutputThread(std::string eventName, int waitMs, int sleepAfterMs, Cycle cycle)
    : m_name(std::move(eventName)),
      m_waitMs(waitMs),
      m_sleepAfterMs(sleepAfterMs),
      m_cycle(std::move(cycle)),
      m_event(threads::Event::named(m_name, threads::EventReset::Auto)) {}

OutputThread::~OutputThread() { Stop(); }

bool OutputThread::Start() {
    if (m_thread.isRunning()) return false;
    // Drops a signal left from before the start, so the first cycle is not set off by an old Wake.
    m_event->reset();
    return m_thread.start(m_name, [this](std::stop_token stop) { Body(stop); });
}

void OutputThread::Stop() {
    if (!m_thread.isRunning()) return;
    m_thread.requestStop();
    // The stop request must come first: a thread woken before it could use up the auto-reset
    // signal, run a cycle and wait again, without limit when waitMs is kInfinite, and the join
    // would hang.
    m_event->set();
    m_thread.stop();
    m_event->reset();
}

void OutputThread::Body(std::stop_token stop) {
    while (!stop.stop_requested()) {
        (void)m_event->wait(m_waitMs);
        // Stop uses the same event as Wake, so the flag is read again here to keep a shutdown from
        // running one more cycle.
        if (stop.stop_requested()) break;
        Guarded(m_name, m_cycle);
        m_cycles.fetch_add(1);
        // Wakes that arrive during the cycle or this pause merge into one signal, so a burst costs
        // one further cycle.
        if (m_sleepAfterMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_sleepAfterMs));
    }
}

bool PortTableOutputs::HasHandle(int index) const { return index >= 0 && index < kSerialPortCount && m_table.HasHandle(index); }

bool PortTableOutputs::IsOpen(int index) const { return index >= 0 && index < kSerialPortCount && m_table.IsOpen(index); }

namespace {

// Calls action with the open port while its lock is held and returns its result; a bad index, a
// missing lock or port, or a closed port gives false without calling it.
template <class F>
bool UnderPortLock(PortTable& table, int index, F&& action) {
    if (index < 0 || index >= kSerialPortCount) return false;
    std::mutex* lock = table.PortLock(index);
    if (lock == nullptr) return false;
    std::lock_guard guard(*lock);   // the port object is replaced only under this lock
    serial::SerialPort* port = table.Port(index);
    return port != nullptr && port->isOpen() && action(*port);
}

}  // namespace

bool PortTableOutputs::Write(int index, std::string_view bytes) {
    return UnderPortLock(m_table, index, [&](serial::SerialPort& p) { return p.write(bytes); });
}

bool PortTableOutputs::SetDtr(int index, bool on) {
    return UnderPortLock(m_table, index, [&](serial::SerialPort& p) { return p.setDtr(on); });
}

bool PortTableOutputs::SetBreak(int index, bool on) {
    return UnderPortLock(m_table, index, [&](serial::SerialPort& p) { return p.setBreak(on); });
}

ComOutThreads::ComOutThreads(const OutputContext& ctx, AlarmOutputs* alarmOutputs)
    : m_ctx(ctx), m_alarmOutputs(alarmOutputs) {
    // The pointer goes into this object's own copy of the context, so the composer is given the
    // same mutex that OutputSection() hands out.
    m_ctx.outputSection = &m_outputSection;
}

ComOutThreads::~ComOutThreads() { StopAll(); }

int ComOutThreads::StartComOutThread() {
    if (m_comOut) return 0;
    m_comOut = std::make_unique<OutputThread>(kComOutEventName, threads::kInfinite, 10,
                                              [this] { ComposeOutputSentences(m_ctx); });
    if (!m_comOut->Start()) {
        ReportOutputFault("sentence output thread did not start");
        // An empty pointer makes Wake do nothing and lets a later call try again.
        m_comOut.reset();
        return 0;
    }
    return 1;
}

int ComOutThreads::StartAlarmComOutThread() {
    if (m_alarm) return 0;
    // Both writers can share m_alarmBuffer because they run one after the other on this thread.
    m_alarm = std::make_unique<OutputThread>(kAlarmComOutEventName, threads::kInfinite, 10, [this] {
        if (m_alarmOutputs == nullptr) return;
        // Each writer has its own guard: a failure of the first does not skip the second.
        Guarded("alarm port", [this] { m_alarmOutputs->WriteAlarmPortQueue(m_alarmBuffer.data(), m_alarmBuffer.size()); });
        Guarded("second alarm port",
                [this] { m_alarmOutputs->WriteSecondAlarmPortQueue(m_alarmBuffer.data(), m_alarmBuffer.size()); });
    });
    if (!m_alarm->Start()) {
        ReportOutputFault("alarm output thread did not start");
        m_alarm.reset();
        return 0;
    }
    return 1;
}

int ComOutThreads::StartNP5000ComOutThread() {
    if (m_np5000) return 0;
    m_np5000 = std::make_unique<OutputThread>(kNP5000ComOutEventName, threads::kInfinite, 10, [this] {
        if (m_alarmOutputs != nullptr) m_alarmOutputs->WriteAutopilotQueue(m_np5000Buffer.data(), m_np5000Buffer.size());
    });
    if (!m_np5000->Start()) {
        ReportOutputFault("autopilot output thread did not start");
        m_np5000.reset();
        return 0;
    }
    return 1;
}

void ComOutThreads::WakeComOutThread() {
    if (m_comOut) m_comOut->Wake();
}

void ComOutThreads::WakeAlarmComOutThread() {
    if (m_alarm) m_alarm->Wake();
}

void ComOutThreads::WakeNP5000ComOutThread() {
    if (m_np5000) m_np5000->Wake();
}

void ComOutThreads::StopAll() {
    if (m_comOut) m_comOut->Stop();
    if (m_alarm) m_alarm->Stop();
    if (m_np5000) m_np5000->Stop();
}

}  // namespace orveld
