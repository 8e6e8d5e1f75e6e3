/*
 * Runs the output threads for real: first a bare OutputThread with small test bodies, then the
 * named threads that feed the ports, then the adapter that writes through the port table. A wake
 * sets off one cycle of the body, and Cycles() goes up when that cycle has ended, so the tests
 * wait on this count before they check results or wake again. Work is shared with the threads
 * through atomics or under a mutex.
 */
#include "chartprogram/sensors/ComOutThreads.h"

#include "chartprogram/sensors/MonitorLink.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/startup/SettingsImage.h"
#include "SensorTestSupport.h"
#include "OutputTestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <stdexcept>
#include <thread>

namespace orveld {
namespace {

using outputtest::FakeQueues;
using outputtest::nmea;
using outputtest::PtyPorts;

// Polls every 2 ms and gives up with false after the limit, so a thread that hangs fails the test
// instead of stalling the run. The steady clock keeps changes of the system time out of it.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(testing::kWaitMs)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The first cycle is held open while ten wakes arrive. They must leave one pending cycle, not ten,
// for a total of two.
TEST(OutputThread, WakesDuringACycleCollapseIntoOneFurtherCycle) {
    std::mutex m;
    std::condition_variable cv;
    bool inCycle = false, release = false;
    std::atomic<int> cycles{0};
    OutputThread t("orveld.test.collapse", threads::kInfinite, 10, [&] {
        if (cycles.fetch_add(1) == 0) {
            std::unique_lock l(m);
            inCycle = true;
            cv.notify_all();
            cv.wait(l, [&] { return release; });
        }
    });
    ASSERT_TRUE(t.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(cycles.load(), 0);   // waits for its event
    t.Wake();
    {
        std::unique_lock l(m);
        // Without this wait the ten wakes could come before the first cycle has begun and merge
        // into it, leaving a total of one.
        cv.wait(l, [&] { return inCycle; });
    }
    for (int i = 0; i < 10; ++i) t.Wake();
    {
        std::lock_guard l(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(WaitFor([&] { return t.Cycles() == 2; }));
    // Gives a wrong third cycle time to appear; reaching two does not yet prove that it stops
    // there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(cycles.load(), 2);
    t.Stop();
    EXPECT_FALSE(t.Running());
}

// The cycle that throws still counts, its message lands in the fault record, and the thread
// answers the next wake.
TEST(OutputThread, AnExceptionIsReportedAndTheThreadGoesOn) {
    ResetOutputFaults();
    std::atomic<int> cycles{0};
    OutputThread t("orveld.test.throw", threads::kInfinite, 0, [&] {
        if (cycles.fetch_add(1) == 0) throw std::runtime_error("boom");
    });
    ASSERT_TRUE(t.Start());
    t.Wake();
    // Waits for the failed cycle to end, as a second wake sent too early could merge with the
    // first.
    ASSERT_TRUE(WaitFor([&] { return t.Cycles() == 1; }));
    t.Wake();
    ASSERT_TRUE(WaitFor([&] { return t.Cycles() == 2; }));
    t.Stop();
    EXPECT_NE(OutputFaults().last.find("boom"), std::string::npos);
}

// A wait of 50 instead of an infinite one lets cycles start on the timeout alone.
TEST(OutputThread, MonitorStyleThreadRunsWithoutAWake) {
    OutputThread t(kMonFwdComOutEventName, 50, 0, [] {});
    ASSERT_TRUE(t.Start());
    EXPECT_TRUE(WaitFor([&] { return t.Cycles() >= 2; }));
    t.Stop();
}

// Makes the first alarm writer fail while the second has work. The swap hands its sentence out
// once, so later cycles find nothing to send.
class ThrowingQueues final : public AlertOutputQueues {
public:
    explicit ThrowingQueues(std::string s) : second{std::move(s)} {}
    std::vector<std::string> second;
    void TakeAlarmPortSentences(std::vector<std::string>*) override { throw std::runtime_error("alarm queue"); }
    void ReturnAlarmPortSentences(const std::vector<std::string>&) override {}
    void TakeSecondPortSentences(std::vector<std::string>* out) override { out->swap(second); }
    void ReturnSecondPortSentences(const std::vector<std::string>&) override {}
    void QueueCommandSentence(const std::string&, bool) override {}
    void TakeCommandSentences(std::vector<std::string>*) override {}
    void ReturnCommandSentences(const std::vector<std::string>&) override {}
    bool GetSentBackupNavigatorAlarm() const override { return false; }
    bool LatchBackupNavigatorAlarm() override { return false; }
};

TEST(ComOutThreads, StartWakeAndStopEachThread) {
    PtyPorts ports;
    ports.Attach(1);
    ports.Attach(4);
    OutputStateStore store;
    store.Update([](OutputSnapshot& s) {
        // Index 0 stands for port 1, where the $EIRMC sentence is expected below.
        s.port_xmit[0] = 4;
        s.positionText = "5930.000,N,01045.000,E";
        s.routeSendCountdown = -1;
    });
    const std::string alf = nmea("$EIALF,1,0,0,000000.00,A,W,V,,192,1,1,0,HEADING LOST");
    ThrowingQueues queues(alf);
    AlarmOutputs alarms(&ports, &queues, nullptr);
    alarms.SetSettings({.port_alarm = 0, .vdr_port = 4, .alarm_com_type = 2});
    // Declared last and so destroyed first, while the ports, queues and state its threads use
    // still exist.
    ComOutThreads threads(OutputContext{&ports, nullptr, &queues, &store, nullptr}, &alarms);

    threads.WakeNP5000ComOutThread();   // not created (tc_ap_type other than 2): nothing happens
    EXPECT_EQ(threads.NP5000ComOut(), nullptr);

    EXPECT_EQ(threads.StartComOutThread(), 1);
    // A second start returns 0 and leaves the thread as it is.
    EXPECT_EQ(threads.StartComOutThread(), 0);
    EXPECT_EQ(threads.StartAlarmComOutThread(), 1);
    EXPECT_EQ(threads.ComOut()->EventName(), "PRADU_ComOutReadyEvent");
    EXPECT_EQ(threads.AlarmComOut()->EventName(), "PRADU_AlarmComOutReadyEvent");

    threads.WakeComOutThread();
    EXPECT_EQ(ports.ReadCount(1, 7).substr(0, 7), "$EIRMC,");
    // The first writer throws; the second still writes in the same cycle.
    threads.WakeAlarmComOutThread();
    EXPECT_EQ(ports.ReadCount(4, alf.size()), alf);
    threads.StopAll();
    // Stopping ends the threads but keeps their objects, so they can still be asked.
    EXPECT_FALSE(threads.ComOut()->Running());
    EXPECT_FALSE(threads.AlarmComOut()->Running());

    EXPECT_EQ(threads.StartNP5000ComOutThread(), 1);
    EXPECT_EQ(threads.NP5000ComOut()->EventName(), "PRADU_NP5000ComOutReadyEvent");
}

class PortTableOutputsTest : public sensorinput::SensorFixture {};

// Table and adapter count ports from zero: index 2 is the device registered as 3.
TEST_F(PortTableOutputsTest, WritesReachTheOpenPortOfThePortTable) {
    // Device paths are shared by the whole process, so they are cleared before and after to keep
    // tests apart.
    serial::clearDevicePaths();
    testing::PtyPair pty;
    serial::setDevicePath(3, pty.slavePath());
    settingsImage().set(SettingsFields::port_active, 3, true);
    PortTable table;
    ASSERT_TRUE(table.OpenComPort(2));
    // Opening gives the port a handle; the open flag is set separately, and the adapter reports
    // the two through HasHandle and IsOpen.
    table.SetOpenFlag(2, true);
    PortTableOutputs outputs(table);
    EXPECT_TRUE(outputs.HasHandle(2));
    EXPECT_TRUE(outputs.IsOpen(2));
    EXPECT_TRUE(outputs.Write(2, "$EIHBT,1.0,A,1*hh\r\n"));
    // 19 bytes is the whole sentence with CR and LF. The "hh" arrives as written, since no
    // checksum is filled in at this level.
    EXPECT_EQ(pty.read(19, std::chrono::milliseconds(testing::kWaitMs)), "$EIHBT,1.0,A,1*hh\r\n");
    EXPECT_FALSE(outputs.HasHandle(5));
    // A port that was not opened gives false, and so does index 12, without an exception.
    EXPECT_FALSE(outputs.Write(5, "x"));
    EXPECT_FALSE(outputs.Write(12, "x"));
    table.CloseComPorts();
    serial::clearDevicePaths();
}

}  // namespace
}  // namespace orveld
