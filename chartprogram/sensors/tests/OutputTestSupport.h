// Fixtures of the output tests: serial ports whose far ends are pseudo-terminals (the test reads the
// bytes that arrive), a recording fake of the alert manager's queues, of the network clients and of
// the keyboard, and the sentence closer.
#pragma once

#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/common/OutputInterfaces.h"
#include "platform/serial/SerialPort.h"
#include "testing/PtyPair.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::outputtest {

// Takes a copy because AppendNmeaChecksum edits its string in place; the caller's view, often a
// literal, stays as it was.
inline std::string nmea(std::string_view body) {
    std::string s(body);
    AppendNmeaChecksum(s);
    return s;
}

// Ports 1..12; Attach(n) opens COMn on a fresh pseudo-terminal; Read(n) returns what arrived.
class PtyPorts final : public OutputPorts {
public:
    // The code under test writes to the port on the slave path while the test reads through `pty`,
    // so both must stay in the slot together. With `openFlag` false the port still has a handle
    // but IsOpen reports false, which lets a test tell the two conditions apart. A failed
    // ASSERT_TRUE leaves only this function, so the caller's test goes on.
    void Attach(int number, bool openFlag = true) {
        auto& slot = m_slots[static_cast<std::size_t>(number - 1)];
        slot.pty = std::make_unique<testing::PtyPair>();
        slot.port = std::make_unique<serial::SerialPort>();
        ASSERT_TRUE(slot.port->open(slot.pty->slavePath(), 4800)) << slot.port->lastError();
        slot.open = openFlag;
        // A fresh terminal holds none of the earlier bytes, so the counts start again; otherwise
        // Pending would wait for bytes that went to the old pair.
        slot.bytesWritten = slot.bytesRead = 0;
    }
    // What arrived on COMn since the last read. The bytes the code wrote are awaited (a loaded machine
    // can hold them in the terminal layer for longer than any quiet window); then anything more that
    // arrives within `quiet` is taken too, so a stray extra sentence still shows.
    std::string Read(int number, std::chrono::milliseconds quiet = std::chrono::milliseconds(50)) {
        auto& slot = m_slots[static_cast<std::size_t>(number - 1)];
        if (!slot.pty) return std::string();
        // Pending is evaluated once, before the wait. With 60 bytes written and 20 already read it
        // asks for 40, and a sentence written after that is caught only by the quiet window below.
        std::string got = slot.pty->read(Pending(slot), std::chrono::milliseconds(testing::kWaitMs));
        got += slot.pty->readAll(quiet);
        Consumed(slot, got.size());
        return got;
    }
    // Waits for a count the caller names instead of what has been written so far, so it also suits
    // a writer that has not run yet. The port must have been attached, since `pty` is used without
    // a check here.
    std::string ReadCount(int number, std::size_t count) {
        auto& slot = m_slots[static_cast<std::size_t>(number - 1)];
        std::string got = slot.pty->read(count, std::chrono::milliseconds(testing::kWaitMs));
        // Counts what really came, not `count`, so a read that times out short keeps the balance
        // right.
        Consumed(slot, got.size());
        return got;
    }
    // The interface methods take a zero-based index, while Attach, Read, ReadCount and Writes take
    // the COM number: COM1 is index 0.
    bool HasHandle(int index) const override { return Valid(index) && m_slots[index].port != nullptr; }
    bool IsOpen(int index) const override { return Valid(index) && m_slots[index].open; }
    bool Write(int index, std::string_view bytes) override {
        if (!HasHandle(index)) return false;
        // Held across the port write and the count, so Pending cannot run between them and miss
        // bytes already sent.
        std::lock_guard lock(m_slots[index].lock);
        ++m_slots[index].writes;
        const bool written = m_slots[index].port->write(bytes);
        if (written) m_slots[index].bytesWritten += bytes.size();
        return written;
    }
    bool SetDtr(int index, bool on) override {
        if (!HasHandle(index)) return false;
        dtrCalls.push_back({index, on});
        return true;
    }
    bool SetBreak(int index, bool on) override {
        if (!HasHandle(index)) return false;
        breakCalls.push_back({index, on});
        return true;
    }
    // Counts attempts, including those the port refused, and Attach does not set it back.
    int Writes(int number) const { return m_slots[static_cast<std::size_t>(number - 1)].writes; }

    std::vector<std::pair<int, bool>> dtrCalls, breakCalls;

private:
    static bool Valid(int index) { return index >= 0 && index < 12; }
    // The mutex makes a slot neither copyable nor movable, which is why Attach resets the fields
    // one by one.
    struct Slot {
        std::unique_ptr<testing::PtyPair> pty;
        std::unique_ptr<serial::SerialPort> port;
        bool open = false;
        int writes = 0;
        std::size_t bytesWritten = 0, bytesRead = 0;
        std::mutex lock;
    };
    static std::size_t Pending(Slot& slot) {
        std::lock_guard lock(slot.lock);
        // The test matters because the sizes are unsigned: with 10 counted as written and 12 read,
        // the plain difference would wrap to a huge wait.
        return slot.bytesWritten > slot.bytesRead ? slot.bytesWritten - slot.bytesRead : 0;
    }
    static void Consumed(Slot& slot, std::size_t count) {
        std::lock_guard lock(slot.lock);
        slot.bytesRead += count;
    }
    std::array<Slot, 12> m_slots;
};

class FakeQueues final : public AlertOutputQueues {
public:
    std::vector<std::string> alarm, second, command;
    // Not emptied by TakeCommandSentences, so a test can still check the wake flag after the code
    // has drained `command`.
    std::vector<std::string> commandWakes;   // texts queued with the wake flag
    bool backupSent = false, backupNow = false;
    int monitorAlive = 0;

    void TakeAlarmPortSentences(std::vector<std::string>* out) override { Take(alarm, out); }
    void ReturnAlarmPortSentences(const std::vector<std::string>& s) override { Give(alarm, s); }
    void TakeSecondPortSentences(std::vector<std::string>* out) override { Take(second, out); }
    void ReturnSecondPortSentences(const std::vector<std::string>& s) override { Give(second, s); }
    void QueueCommandSentence(const std::string& text, bool wake) override {
        std::lock_guard l(m);
        command.push_back(text);
        if (wake) commandWakes.push_back(text);
    }
    void TakeCommandSentences(std::vector<std::string>* out) override { Take(command, out); }
    void ReturnCommandSentences(const std::vector<std::string>& s) override { Give(command, s); }
    bool GetSentBackupNavigatorAlarm() const override { return backupSent; }
    // The test sets `backupNow`; each call copies it to `backupSent`, so a call while it is false
    // also clears the latch.
    bool LatchBackupNavigatorAlarm() override {
        backupSent = backupNow;
        return backupNow;
    }
    void MarkMonitorAlive() override { ++monitorAlive; }

private:
    // Appends to `out` without clearing it, and empties the queue under the same lock, so a
    // sentence queued by another thread is either taken or left, not lost.
    void Take(std::vector<std::string>& q, std::vector<std::string>* out) {
        std::lock_guard l(m);
        out->insert(out->end(), q.begin(), q.end());
        q.clear();
    }
    void Give(std::vector<std::string>& q, const std::vector<std::string>& s) {
        std::lock_guard l(m);
        // Returned sentences go behind what was queued meanwhile: giving back A and B to a queue
        // holding C leaves C, A, B.
        q.insert(q.end(), s.begin(), s.end());
    }
    std::mutex m;
};

// Both sends succeed whatever `radarConnected` says; the flag only answers RouteToRadarConnected.
// `radar` joins all bytes, while `radarSends` keeps the borders between calls.
class FakeNetwork final : public OutputNetwork {
public:
    std::string clients, radar;
    std::vector<std::string> radarSends;
    bool radarConnected = true;
    bool SendToConningClients(std::string_view t) override { clients.append(t); return true; }
    bool RouteToRadarConnected() const override { return radarConnected; }
    bool SendToRouteRadar(std::string_view b) override {
        radar.append(b);
        radarSends.emplace_back(b);
        return true;
    }
};

class FakeKeyboard final : public KeyboardOutput {
public:
    bool present = true;
    std::vector<std::string> texts;
    bool Present() const override { return present; }
    void PutString(const char* text) override { texts.emplace_back(text); }
};

}  // namespace orveld::outputtest
