/*
 * Empties the alert output queues onto serial ports, drives the break and DTR lines, and passes
 * strings to an optional keyboard library. The three queue writers share Drain, which takes the
 * waiting sentences, packs what fits into the caller's buffer, hands the rest back and makes one
 * write. Settings and the queue pointer are guarded by m_mutex, held just long enough to copy
 * them. A DTR pulse needs TickDtrPulse to be called regularly after SetAlarmPortDtr(true), since
 * the ticks end it.
 */
#include "chartprogram/sensors/AlarmOutputs.h"

#include "chartprogram/sensors/OutputSentences.h"
#include "platform/keyboard/OptionalLibraries.h"

#include <cstring>

namespace orveld {

// The local static is created on first use, safely across threads, so callers share one mutex.
std::mutex& MonitorSection() {
    static std::mutex section;
    return section;
}

bool LibraryKeyboard::Present() const { return keyboard::optionalLibraries().RAVKPutString != nullptr; }

void LibraryKeyboard::PutString(const char* text) {
    auto* put = keyboard::optionalLibraries().RAVKPutString;
    if (put != nullptr) (void)put(text);
}

// Packs whole sentences and returns the bytes used. With capacity 100 and sizes 60, 50 and 30, the
// first is packed and the other two become leftovers, although 30 would still fit. leftovers must
// not be null.
std::size_t PackSentences(const std::vector<std::string>& taken, char* buffer, std::size_t capacity,
                          std::vector<std::string>* leftovers) {
    std::size_t used = 0;
    bool full = false;
    for (const std::string& s : taken) {
        // Such a sentence could not fit in any cycle and would block those behind it if handed
        // back.
        if (s.size() > capacity) {
            ReportOutputFault("sentence of " + std::to_string(s.size()) + " bytes exceeds the output capacity; dropped");
            continue;
        }
        if (!full && used + s.size() <= capacity) {
            std::memcpy(buffer + used, s.data(), s.size());
            used += s.size();
        } else {
            full = true;   // keep the order: nothing after the first leftover is sent this cycle
            leftovers->push_back(s);
        }
    }
    return used;
}

void AlarmOutputs::SetSettings(const AlarmOutputSettings& settings) {
    std::lock_guard lock(m_mutex);
    m_settings = settings;
}

AlarmOutputSettings AlarmOutputs::Settings() const {
    std::lock_guard lock(m_mutex);
    return m_settings;
}

// Drain uses the pointer after releasing the lock, so the queues must outlive a running Drain.
// Null stops the output.
void AlarmOutputs::SetQueues(AlertOutputQueues* queues) {
    std::lock_guard lock(m_mutex);
    m_queues = queues;
}

// Sentences are taken before the port is checked, so an unusable port empties its queue too.
void AlarmOutputs::Drain(Queue queue, char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0 || m_ports == nullptr) return;
    AlarmOutputSettings set;
    AlertOutputQueues* queues = nullptr;
    {
        std::lock_guard lock(m_mutex);
        set = m_settings;
        queues = m_queues;
    }
    if (queues == nullptr) return;
    std::vector<std::string> taken;
    int index = -1;
    bool usable = false;
    const char* what = "";
    switch (queue) {
    case Queue::Alarm:
        queues->TakeAlarmPortSentences(&taken);
        // port_alarm counts from 0, while vdr_port and autopilotPort count from 1: vdr_port 3 is
        // index 2 and is reported as COM3.
        index = set.port_alarm;
        usable = index >= 0 && index < 12 && m_ports->HasHandle(index) && set.alarm_com_type > 0;
        what = "alarm port";
        break;
    case Queue::Second:
        queues->TakeSecondPortSentences(&taken);
        index = set.vdr_port - 1;
        usable = set.vdr_port >= 1 && set.vdr_port <= 12 && m_ports->HasHandle(index) && set.alarm_com_type > 1;
        what = "second alarm port";
        break;
    case Queue::Command:
        queues->TakeCommandSentences(&taken);
        index = set.autopilotPort - 1;
        usable = set.autopilotPort >= 1 && set.autopilotPort <= 12 && m_ports->HasHandle(index);
        what = "autopilot port";
        break;
    }
    // Tested before the port, so a missing port is reported only when something is lost.
    if (taken.empty()) return;
    if (!usable) {
        // Dropped so that the queue cannot grow while the port is missing; said once per cycle.
        ReportOutputFault(std::string(what) + " not usable; " + std::to_string(taken.size()) + " sentences dropped");
        return;
    }
    std::vector<std::string> leftovers;
    const std::size_t used = PackSentences(taken, buffer, capacity, &leftovers);
    // Handed back before the write, so a failed write loses the packed sentences but not these.
    if (!leftovers.empty()) {
        switch (queue) {
        case Queue::Alarm: queues->ReturnAlarmPortSentences(leftovers); break;
        case Queue::Second: queues->ReturnSecondPortSentences(leftovers); break;
        case Queue::Command: queues->ReturnCommandSentences(leftovers); break;
        }
    }
    // Reached with 0 when every sentence was too large for the buffer.
    if (used == 0) return;
    if (!m_ports->Write(index, std::string_view(buffer, used)))
        ReportOutputFault(std::string(what) + ": write to COM" + std::to_string(index + 1) + " failed");
}

void AlarmOutputs::WriteAlarmPortQueue(char* buffer, std::size_t capacity) { Drain(Queue::Alarm, buffer, capacity); }

void AlarmOutputs::WriteSecondAlarmPortQueue(char* buffer, std::size_t capacity) {
    Drain(Queue::Second, buffer, capacity);
}

void AlarmOutputs::WriteAutopilotQueue(char* buffer, std::size_t capacity) { Drain(Queue::Command, buffer, capacity); }

void AlarmOutputs::SetPortBreak(int index, bool on) {
    if (m_ports == nullptr || index < 0 || index >= 12 || !m_ports->HasHandle(index)) return;
    if (!m_ports->SetBreak(index, on)) ReportOutputFault("break signal of COM" + std::to_string(index + 1) + " failed");
}

void AlarmOutputs::SetAlarmPortDtr(bool on) {
    const int index = Settings().port_alarm;
    if (m_ports == nullptr || index < 0 || index >= 12 || !m_ports->HasHandle(index)) return;
    if (!m_ports->SetDtr(index, on)) ReportOutputFault("DTR of COM" + std::to_string(index + 1) + " failed");
    // Switching on again during a pulse restarts the count and so lengthens it.
    if (on) m_dtrCountdown = kDtrPulseTicks;
}

void AlarmOutputs::TickDtrPulse() {
    if (m_dtrCountdown < 0) return;
    // DTR drops on the tick the count reaches 0; it rests at 0 for one tick and then at -1.
    if (--m_dtrCountdown == 0) SetAlarmPortDtr(false);
}

// The lock covers both the presence check and the output, keeping other holders of MonitorSection
// out between them.
void AlarmOutputs::PutKeyboardString(const std::string& text) {
    if (m_keyboard == nullptr) return;
    std::lock_guard lock(MonitorSection());
    if (m_keyboard->Present()) m_keyboard->PutString(text.c_str());
}

}  // namespace orveld
