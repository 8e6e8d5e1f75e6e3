/*
 * Checks the writers that move queued sentences to the alarm, second and autopilot ports, and the
 * break and DTR lines that serve as relay outputs. Settings choose port and mode, a writer call
 * empties its queue through the caller's buffer, and the result is read back from pseudo-terminals
 * or from the recorded line calls. Dropped sentences are reported through a shared fault record,
 * so that record is reset before each test.
 */
#include "chartprogram/sensors/AlarmOutputs.h"

#include "chartprogram/sensors/OutputSentences.h"
#include "OutputTestSupport.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using outputtest::FakeKeyboard;
using outputtest::FakeQueues;
using outputtest::PtyPorts;

// Pads to exactly the given length, with the last two bytes kept for CR and LF, so byte counts can
// be worked out in advance. The number makes sentences distinguishable; length must leave room for
// the prefix.
std::string Sentence(int n, std::size_t length) {
    std::string s = "$IIALR," + std::to_string(n) + ",";
    s.resize(length - 2, 'x');
    return s + "\r\n";
}

class AlarmOutputsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetOutputFaults(); }
    PtyPorts ports;
    FakeQueues queues;
    FakeKeyboard keyboard;
    // Holds pointers to the three fakes and is declared after them, so they outlive it.
    AlarmOutputs out{&ports, &queues, &keyboard};
    std::vector<char> buffer = std::vector<char>(kOutputBufferBytes);
};

// 70 sentences of 80 bytes make 5600. The first call sends 4800 in a single write, which is 60
// whole sentences; the other 10 stay queued in order, starting with number 60, and the second call
// sends their 800 bytes.
TEST_F(AlarmOutputsTest, QueueBeyondTheCapacityGoesOutInOneWriteAndTheRestLater) {
    ports.Attach(3);
    // port_alarm counts from zero, so 2 is port 3 here, while vdr_port and autopilotPort below use
    // the port number itself. 255 means no port.
    out.SetSettings({.port_alarm = 2, .alarm_com_type = 1});
    std::string all;
    for (int n = 0; n < 70; ++n) {
        queues.alarm.push_back(Sentence(n, 80));
        all += queues.alarm.back();
    }

    out.WriteAlarmPortQueue(buffer.data(), buffer.size());
    EXPECT_EQ(ports.ReadCount(3, 4800), all.substr(0, 4800));
    EXPECT_EQ(ports.Writes(3), 1);
    ASSERT_EQ(queues.alarm.size(), 10u);
    EXPECT_EQ(queues.alarm.front(), Sentence(60, 80));

    out.WriteAlarmPortQueue(buffer.data(), buffer.size());
    EXPECT_EQ(ports.ReadCount(3, 800), all.substr(4800));
    EXPECT_TRUE(queues.alarm.empty());
}

// A sentence of 5000 bytes can never fit into one write. Putting it back would block the queue for
// good, so it is dropped and its size goes into the fault text.
TEST_F(AlarmOutputsTest, OversizeSentenceIsDroppedWithAReportAndTheQueueMovesOn) {
    ports.Attach(3);
    out.SetSettings({.port_alarm = 2, .alarm_com_type = 2});
    queues.alarm = {std::string(5000, 'A'), Sentence(1, 40)};
    out.WriteAlarmPortQueue(buffer.data(), buffer.size());
    EXPECT_EQ(ports.Read(3), Sentence(1, 40));
    EXPECT_TRUE(queues.alarm.empty());
    EXPECT_NE(OutputFaults().last.find("5000"), std::string::npos);
}

TEST_F(AlarmOutputsTest, UnusablePortsDropWhatWasTakenAndSaySo) {
    ports.Attach(3);
    ports.Attach(4);
    ports.Attach(5);
    const struct {
        const char* name;
        AlarmOutputSettings settings;
        int queue;   // 0 alarm, 1 second, 2 command
        int port;
    } cases[] = {
        {"no alarm port", {.port_alarm = 255, .alarm_com_type = 1}, 0, 3},
        {"relay mode", {.port_alarm = 2, .alarm_com_type = 0}, 0, 3},
        {"second port in mode 1", {.vdr_port = 4, .alarm_com_type = 1}, 1, 4},
        {"autopilot port closed", {.autopilotPort = 9}, 2, 5},
    };
    for (const auto& c : cases) {
        // The count is checked to be exactly 1, so it has to start from zero in each case.
        ResetOutputFaults();
        out.SetSettings(c.settings);
        // A reference, so the assignment below fills the fake's own queue and not a copy.
        std::vector<std::string>& q = c.queue == 0 ? queues.alarm : c.queue == 1 ? queues.second : queues.command;
        q = {Sentence(1, 30)};
        if (c.queue == 0) out.WriteAlarmPortQueue(buffer.data(), buffer.size());
        if (c.queue == 1) out.WriteSecondAlarmPortQueue(buffer.data(), buffer.size());
        if (c.queue == 2) out.WriteAutopilotQueue(buffer.data(), buffer.size());
        EXPECT_TRUE(q.empty()) << c.name;
        EXPECT_EQ(ports.Read(c.port), "") << c.name;
        EXPECT_EQ(OutputFaults().count, 1u) << c.name;
    }

    // Mode 2 with the second port and an autopilot port: both usable.
    out.SetSettings({.vdr_port = 4, .alarm_com_type = 2, .autopilotPort = 5});
    queues.second = {Sentence(2, 30)};
    queues.command = {Sentence(3, 30)};
    out.WriteSecondAlarmPortQueue(buffer.data(), buffer.size());
    out.WriteAutopilotQueue(buffer.data(), buffer.size());
    EXPECT_EQ(ports.Read(4), Sentence(2, 30));
    EXPECT_EQ(ports.Read(5), Sentence(3, 30));

    // No alert manager: the autopilot writer does nothing.
    out.SetQueues(nullptr);
    out.WriteAutopilotQueue(buffer.data(), buffer.size());
    EXPECT_EQ(ports.Writes(5), 1);
}

// Without a port, line calls do nothing and no countdown starts. With one, switching DTR on again
// adds a second call and restarts the count, and the line drops once, on the last tick.
TEST_F(AlarmOutputsTest, RelayLinesAndTheDtrPulse) {
    ports.Attach(3);
    out.SetSettings({.port_alarm = 255, .alarm_com_type = 0});
    out.SetPortBreak(255, true);
    out.SetAlarmPortDtr(true);
    EXPECT_TRUE(ports.breakCalls.empty());
    EXPECT_TRUE(ports.dtrCalls.empty());
    EXPECT_EQ(out.DtrCountdown(), -1);

    out.SetSettings({.port_alarm = 2, .alarm_com_type = 0});
    out.SetPortBreak(2, true);
    out.SetPortBreak(2, false);
    EXPECT_EQ(ports.breakCalls, (std::vector<std::pair<int, bool>>{{2, true}, {2, false}}));

    out.SetAlarmPortDtr(true);
    for (int t = 0; t < 10; ++t) out.TickDtrPulse();
    out.SetAlarmPortDtr(true);   // on again: stays raised, the pulse restarts
    EXPECT_EQ(out.DtrCountdown(), kDtrPulseTicks);
    // One tick short of the full pulse: still the two switch-on calls, so DTR has not dropped
    // early.
    for (int t = 0; t < kDtrPulseTicks - 1; ++t) out.TickDtrPulse();
    EXPECT_EQ(ports.dtrCalls.size(), 2u);
    out.TickDtrPulse();
    EXPECT_EQ(ports.dtrCalls.back(), std::make_pair(2, false));
    // Found 2026-12: the count jumped to -1; it rests at 0 for the tick that dropped DTR, then at -1.
    EXPECT_EQ(out.DtrCountdown(), 0);
    out.TickDtrPulse();
    EXPECT_EQ(out.DtrCountdown(), -1);
    EXPECT_EQ(ports.dtrCalls.size(), 3u);   // dropped once
    out.TickDtrPulse();
    EXPECT_EQ(out.DtrCountdown(), -1);
}

// A text sent while the keyboard is absent is discarded.
TEST_F(AlarmOutputsTest, KeyboardTextsPassUnchangedOnlyWhenTheKeyboardIsPresent) {
    out.PutKeyboardString("A01,200");
    keyboard.present = false;
    out.PutKeyboardString("A07,0");
    EXPECT_EQ(keyboard.texts, (std::vector<std::string>{"A01,200"}));
}

}  // namespace
}  // namespace orveld
