// Fakes of the keyboard bridge's parts for the tests: a mailbox that records, a serial line fed by
// the test, a pointer on a desktop of known size, an autostart entry, a closer and a waiter that
// moves a fake clock instead of sleeping.
#pragma once

#include "keyboardbridge/BridgeInterfaces.h"
#include "keyboardbridge/KeyboardBridge.h"
#include "testing/FakeClock.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace orveld::lumvar::testing {

// Keeps one queue for both directions: a text the bridge puts with RAVKPutString comes back out of
// RAVKGetString, first in, first out, so a query queued in one tick can leave in a later one. The
// state is public, so a test posts requests and inspects results directly.
class FakeMailbox final : public BridgeMailbox {
public:
    std::int32_t RAVKGetStat() override { return status; }
    std::int32_t RAVKPutStat(std::int32_t s) override {
        // A refusal leaves status and statusPuts as they were. That is how a start lost to another
        // bridge looks: RAVKGetStat still gave 0, yet the put fails.
        if (refuseStatus) return -1;
        statusPuts.push_back(s);
        status = s;
        return 0;
    }
    std::int32_t RAVKPutSPort(std::int32_t port) override {
        portRequest = port;
        return 0;
    }
    // Taking the request clears it, so one posted port number is served once; 0 means nothing is
    // posted. A second post before the take replaces the first.
    std::int32_t RAVKGetSPort() override { return std::exchange(portRequest, 0); }
    std::int32_t RAVKPutError(std::int32_t e) override {
        errors.push_back(e);
        return 0;
    }
    std::int32_t RAVKGetString(char* buffer) override {
        // Counted before the empty check, so a test can tell a mailbox that was asked and had
        // nothing from one that was not asked.
        ++getStringCalls;
        if (texts.empty()) return 0;
        // Copied out because pop_front destroys the queue's string. The terminating zero is
        // written too but not counted: "A00" fills 4 bytes and returns 3, so the buffer needs room
        // for one byte more than the text.
        const std::string t = texts.front();
        texts.pop_front();
        std::memcpy(buffer, t.c_str(), t.size() + 1);
        return static_cast<std::int32_t>(t.size());
    }
    std::int32_t RAVKPutString(const char* text) override {
        texts.emplace_back(text);
        return 0;
    }
    std::int32_t RAVKPutCmd(std::int32_t command) override {
        commands.push_back(command);
        return 0;
    }
    std::intptr_t GHnd1() override { return windowHandle; }

    std::int32_t status = 0;
    bool refuseStatus = false;
    std::vector<std::int32_t> statusPuts;
    std::int32_t portRequest = 0;
    std::vector<std::int32_t> errors;
    std::deque<std::string> texts;
    int getStringCalls = 0;
    std::vector<std::int32_t> commands;
    std::intptr_t windowHandle = 0;
};

// Serial line: the test queues the bytes of each tick; writes are recorded with the fake clock's time.
class FakeLine final : public SerialLine {
public:
    // Without a clock every write is stamped 0.
    explicit FakeLine(const orveld::testing::FakeClock* clock = nullptr) : m_clock(clock) {}

    bool open(int comNumber) override {
        // The attempt is recorded even when it fails, and a failed open leaves the line closed.
        opened.push_back(comNumber);
        m_open = std::find(unavailable.begin(), unavailable.end(), comNumber) == unavailable.end();
        return m_open;
    }
    void close() override {
        ++closes;
        m_open = false;
    }
    [[nodiscard]] bool isOpen() const override { return m_open; }
    // Counts the queued bytes whatever gone says: a lost device shows in read and lastError, while
    // isOpen stays true until close is called.
    [[nodiscard]] long waiting() override { return static_cast<long>(incoming.size()); }
    long read(char* buffer, std::size_t maxBytes) override {
        if (gone) return -1;
        // Takes at most maxBytes from the front and leaves the rest for the next read. An empty
        // queue gives 0, distinct from the -1 of a lost device.
        const std::size_t n = std::min(maxBytes, incoming.size());
        std::memcpy(buffer, incoming.data(), n);
        incoming.erase(0, n);
        return static_cast<long>(n);
    }
    bool write(std::string_view bytes) override {
        // Records without looking at m_open, so an empty list after a close shows that the bridge
        // itself held back.
        written.emplace_back(m_clock ? m_clock->tickCountMs() : 0u, std::string(bytes));
        return true;
    }
    [[nodiscard]] std::string lastError() const override { return gone ? "read: Input/output error" : "no such port"; }

    std::vector<int> unavailable;
    bool gone = false;   // the device went away: reads fail
    std::vector<int> opened;
    int closes = 0;
    std::string incoming;
    std::vector<std::pair<std::uint32_t, std::string>> written;

private:
    const orveld::testing::FakeClock* m_clock;
    bool m_open = false;
};

class FakePointer final : public PointerDevice {
public:
    [[nodiscard]] bool available() const override { return usable; }
    [[nodiscard]] std::string unavailableReason() const override { return usable ? "" : "no pointer control under Wayland"; }
    bool position(int& px, int& py) override {
        // The caller's variables stay untouched on failure.
        if (!usable) return false;
        px = x;
        py = y;
        return true;
    }
    void moveTo(int px, int py) override {
        // Takes the target as it comes, without limiting it to width and height, so a move that
        // ends at an edge was limited by the bridge. The target also becomes what position reports
        // next.
        moves.emplace_back(px, py);
        x = px;
        y = py;
    }
    void click(PointerButton button) override { clicks.push_back(button); }
    void wheel(int amount) override { wheels.push_back(amount); }
    bool desktopSize(int& w, int& h) override {
        // The size is filled in even when the result is false; the result alone tells whether it
        // may be used.
        w = width;
        h = height;
        return usable;
    }

    bool usable = true;
    int x = 500;
    int y = 400;
    int width = 1920;
    int height = 1080;
    std::vector<std::pair<int, int>> moves;
    std::vector<PointerButton> clicks;
    std::vector<int> wheels;
};

class FakeAutostart final : public AutostartEntry {
public:
    // The command doubles as the registered flag, so add and remove need no second field.
    [[nodiscard]] bool registered() const override { return !command.empty(); }
    bool add(const std::string& programPath, const std::string& arguments) override {
        command = programPath + " " + arguments;
        return true;
    }
    bool remove() override {
        command.clear();
        return true;
    }
    std::string command;
};

class FakeCloser final : public ChartProgramCloser {
public:
    bool requestClose() override {
        ++requests;
        return true;
    }
    int requests = 0;
};

// Waits move the fake clock instead of sleeping.
class FakeWaiter final : public BridgeWaiter {
public:
    explicit FakeWaiter(orveld::testing::FakeClock* clock = nullptr) : m_clock(clock) {}
    void waitMs(int ms) override {
        waits.push_back(ms);
        // Gives the writes after a wait their later time: with both fakes on one clock, a write at
        // t, waitMs(300) and another write are recorded at t and t + 300.
        if (m_clock) m_clock->advanceMs(static_cast<std::uint32_t>(ms));
    }
    std::vector<int> waits;

private:
    orveld::testing::FakeClock* m_clock;
};

// Every part faked, with a bridge over them.
struct FakeParts {
    // Declared before line and waiter, which keep its address, so it is built before them and
    // destroyed after them.
    orveld::testing::FakeClock clock;
    FakeMailbox mailbox;
    FakeLine line{&clock};
    FakePointer pointer;
    FakeAutostart autostart;
    FakeCloser closer;
    FakeWaiter waiter{&clock};

    // Hands out the addresses of the members, so this object must stay in place and outlive the
    // bridge built from the result.
    [[nodiscard]] BridgeParts parts(BridgeView* view = nullptr) {
        BridgeParts p;
        p.mailbox = &mailbox;
        p.line = &line;
        p.pointer = &pointer;
        p.autostart = &autostart;
        p.closer = &closer;
        p.waiter = &waiter;
        p.view = view;
        p.programPath = "/opt/orveld/Lumvar";
        return p;
    }
};

// A frame as the keyboard sends it.
inline std::string frame(std::string_view text, char end = kEtx) { return std::string(1, kStx) + std::string(text) + end; }

}  // namespace orveld::lumvar::testing
