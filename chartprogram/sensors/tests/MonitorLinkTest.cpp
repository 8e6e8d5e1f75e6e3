/*
 * Commands to a display monitor are turned into checked binary frames, written at once or by an
 * output thread, and replies are parsed back from byte chunks. The tests use pseudo-terminal ports
 * and fake sound, keyboard and queue objects to see what leaves the link. A second monitor can
 * send requests through the link, which passes them to the main monitor and returns the reply.
 * Alarm timing is tested on an output thread object that is never started, by calling its cycle
 * with chosen times.
 */
#include "chartprogram/sensors/MonitorLink.h"

#include "chartprogram/sensors/OutputSentences.h"
#include "OutputTestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

namespace orveld {
namespace {

using outputtest::FakeKeyboard;
using outputtest::FakeQueues;
using outputtest::PtyPorts;

// Builds the string byte by byte, so zeros and values above 127 can appear in a frame; a zero
// would end a string made from a plain literal.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

TEST(MonitorFrames, CommandTable) {
    MonitorValues v;
    v.BackDay = 255;
    v.BackDusk = 100;
    // Above the limit of 127 on purpose; the frame for command 2 must carry 0x7F.
    v.BackMin = 200;
    v.Brightness = 0xAB;
    v.Contrast = 7;
    v.Coltemp = 3;
    v.ecdis_video_source = 4;
    v.otherVideoSource = 9;
    // The layout is start byte, second byte, three letters, data length and header check, then the
    // data with its own check. A check is 0xFF minus the low byte of the sum: the header adds up
    // to 0x1E4, giving 0x1B, and the data 0x7F gives 0x80.
    const auto bri127 = Bytes({0x07, 0xFF, 'B', 'R', 'I', 0x01, 0x1B, 0x7F, 0x80});
    // Level values for MCC travel as text: brightness 0xAB becomes the characters "ab" and
    // contrast 7 becomes "07". An empty list means that the command sends nothing.
    const struct {
        int command;
        std::vector<std::string> frames;
    } cases[] = {
        {2, {Bytes({0x07, 0xFF, 0x42, 0x52, 0x54, 0x01, 0x10, 0xFF, 0x00}), bri127}},
        {36, {Bytes({0x07, 0xFF, 0x54, 0x59, 0x50, 0x00, 0xFC})}},
        {0, {Bytes({0x07, 0xFF, 0x42, 0x5A, 0x5A, 0x01, 0x02, 0xFF, 0x00})}},
        {1, {Bytes({0x07, 0xFF, 0x42, 0x5A, 0x5A, 0x01, 0x02, 0x00, 0xFF})}},
        {12, {BuildMonitorFrame("MCC", Bytes({0x81, 'a', 'b'}))}},
        {13, {BuildMonitorFrame("MCC", Bytes({0x82, 'A', '0', '7'}))}},
        {14, {BuildMonitorFrame("MCC", Bytes({0xB3, '3'}))}},
        {19, {BuildMonitorFrame("MCC", Bytes({0x81, '?'}))}},
        {30, {BuildMonitorFrame("MCC", Bytes({0x98, '4'}))}},
        {32, {BuildMonitorFrame("MCC", Bytes({0x98, 'F', '1'}))}},
        {33, {}},   // source 9 has no name
        {5, {}},    // slider brightness only for Screentype 1
        {21, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(MonitorCommandFrames(c.command, v, false), c.frames) << c.command;
    // The command writes the limited value back into v, so the caller's settings change along with
    // the frame.
    EXPECT_EQ(v.BackMin, 127);   // the setting itself is limited
    // The last argument picks the model's form of the query: the same command 19 gives an MCC
    // frame without it and an SWI frame with it.
    EXPECT_EQ(MonitorCommandFrames(19, v, true), std::vector<std::string>{Bytes({0x07, 0xFF, 'S', 'W', 'I', 0, 0x06})});

    v.Screentype = 2;
    // With this screen type a single ECD frame takes the place of the separate brightness frames.
    EXPECT_EQ(MonitorCommandFrames(3, v, false), std::vector<std::string>{BuildMonitorFrame("ECD", Bytes({1}))});
}

class FakeSounds final : public MonitorSoundHost {
public:
    bool standby = false, monitor = false, keyboard = true;
    std::vector<std::string> played;
    bool StandbyMode() const override { return standby; }
    bool AlarmSoundPc() const override { return true; }
    bool AlarmSoundMonitor() const override { return monitor; }
    bool AlarmSoundKeyboard() const override { return keyboard; }
    // This level ends up behind the comma in the keyboard texts, as in "TW,4".
    int ToneLevel() const override { return 4; }
    void PlaySoundFile(const std::string& name) override { played.push_back(name); }
};

class MonitorLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOutputFaults();
        ports.Attach(3);
        link.SetPorts({.monitorPort = 3, .forwardPort = 0});
    }
    PtyPorts ports;
    FakeSounds sounds;
    FakeKeyboard keyboard;
    FakeQueues queues;
    // Declared last and so destroyed first, while the objects it points to still exist.
    MonitorLink link{&ports, &sounds, &keyboard, &queues};
};

TEST_F(MonitorLinkTest, WithoutAThreadCommandsAreWrittenAtOnce) {
    MonitorValues v;
    v.BackNight = 16;
    v.BackMin = 20;
    link.SetValues(v);
    link.SendMonitorCommand(4);
    // The bytes are there as soon as the call returns, since no thread is involved. Command 4
    // sends the night level and then the minimum, in that order.
    EXPECT_EQ(ports.Read(3), BuildMonitorFrame("BRT", Bytes({16})) + BuildMonitorFrame("BRI", Bytes({20})));
    // An unknown command number produces no frame and is not an error.
    link.SendMonitorCommand(99);
    link.SetPorts({.monitorPort = 6});   // not open: nothing
    link.SendMonitorCommand(36);
    EXPECT_EQ(ports.Read(3), "");
}

TEST_F(MonitorLinkTest, CalibrationSendsTheProfileOrTheDayDuskNightCommand) {
    MonitorValues v;
    v.Brightness = 0x10, v.Contrast = 0x20, v.Coltemp = 5, v.RedLevel = 1, v.GreenLevel = 2, v.BlueLevel = 3;
    link.SetValues(v);
    link.SendMonitorCalibration(1);
    std::string expected;
    // Calibration is the run of commands 12 to 18, one frame each, so the expected bytes come from
    // the same frame table as single commands.
    for (int c = 12; c <= 18; ++c) expected += MonitorCommandFrames(c, v, false)[0];
    EXPECT_EQ(ports.Read(3), expected);

    v.Screentype = 2;
    link.SetValues(v);
    link.SendMonitorCalibration(1);
    EXPECT_EQ(ports.Read(3), BuildMonitorFrame("ECD", Bytes({1})));
}

TEST_F(MonitorLinkTest, ThreadSendsQueuedFramesAndTheWarningPattern) {
    ASSERT_EQ(link.StartMonitorComOutThread(), 1);
    // A second start while the thread is running must report 0 and not create another one.
    EXPECT_EQ(link.StartMonitorComOutThread(), 0);
    link.SendMonitorCommand(36);
    EXPECT_EQ(ports.ReadCount(3, 7), Bytes({0x07, 0xFF, 0x54, 0x59, 0x50, 0x00, 0xFC}));

    // Switched on before the alarm state is set, because the thread may act on that state at once.
    sounds.monitor = true;
    link.SetMonitorAlarmState(false, true);
    const std::string on = BuildMonitorFrame("BZZ", Bytes({0xFF}));
    const std::string off = BuildMonitorFrame("BZZ", Bytes({0}));
    // Four frames of nine bytes each: seven for the header, one data byte and its check.
    EXPECT_EQ(ports.ReadCount(3, 36), on + off + on + off);
    // Stopping first keeps the thread from changing the recorded lists while they are compared.
    link.StopThreads();
    EXPECT_EQ(sounds.played, std::vector<std::string>{"new_warning.wav"});
    EXPECT_EQ(keyboard.texts, std::vector<std::string>{"TW,4"});
    EXPECT_EQ(queues.monitorAlive, 1);
}

TEST_F(MonitorLinkTest, AlarmSoundCadence) {
    MonitorPortConfig config;
    config.Set({.monitorPort = 3});
    // Time comes in only as the argument of RunCycle, so intervals of minutes are tested without
    // waiting.
    MonitorComOutThread t(&ports, &config, &sounds, &keyboard, &queues);   // cycles driven by hand
    t.SetAlarmState(true, true);
    t.RunCycle(1000);                  // at once, and only the alarm while both are active
    t.RunCycle(5000);
    t.SetAlarmState(true, true);       // already active: the cadence goes on
    t.RunCycle(9000);
    t.RunCycle(9001);                  // more than 8000 ms after 1000
    sounds.standby = true;
    // 30000 is far more than 8000 ms after the last sound at 9001, so only standby keeps this
    // cycle silent.
    t.RunCycle(30000);
    sounds.standby = false;
    t.SetAlarmState(false, true);      // alarm over: the warning, never sounded yet, sounds at once
    t.RunCycle(30001);
    t.RunCycle(30002);                 // then only after 288 s
    t.RetriggerWarning();
    t.RunCycle(30003);
    // The two alarms belong to the cycles at 1000 and 9001, the two warnings to those at 30001 and
    // 30003; the second warning comes only from the retrigger.
    EXPECT_EQ(keyboard.texts, (std::vector<std::string>{"TA,4", "TA,4", "TW,4", "TW,4"}));
    EXPECT_EQ(sounds.played,
              (std::vector<std::string>{"new_alarm.wav", "new_alarm.wav", "new_warning.wav", "new_warning.wav"}));
    EXPECT_EQ(queues.monitorAlive, 2);
}

TEST_F(MonitorLinkTest, QueueingIsNotBlockedWhileTheThreadWritesAndPauses) {
    // A port whose write blocks until released stands for a slow monitor.
    class BlockingPorts final : public OutputPorts {
    public:
        bool HasHandle(int) const override { return true; }
        bool IsOpen(int) const override { return true; }
        bool Write(int, std::string_view) override {
            std::unique_lock l(m);
            writing = true;
            cv.notify_all();
            // Waiting gives up the mutex, which lets the test lock it to read writing and later to
            // set released.
            cv.wait(l, [this] { return released; });
            return true;
        }
        bool SetDtr(int, bool) override { return true; }
        bool SetBreak(int, bool) override { return true; }
        std::mutex m;
        std::condition_variable cv;
        bool writing = false, released = false;
    } slow;
    MonitorPortConfig config;
    config.Set({.monitorPort = 3});
    MonitorComOutThread t(&slow, &config, &sounds, &keyboard, &queues);
    t.QueueFrame(BuildMonitorFrame("TYP", {}), false);
    // Runs on another thread because it stays inside Write until the port is released.
    auto cycle = std::async(std::launch::async, [&] { t.RunCycle(1); });
    {
        std::unique_lock l(slow.m);
        // Makes sure that the write has begun; otherwise QueueFrame could run before there is
        // anything to be blocked by.
        slow.cv.wait(l, [&] { return slow.writing; });
    }
    auto queued = std::async(std::launch::async, [&] { t.QueueFrame(BuildMonitorFrame("DL?", {}), true); });
    // If QueueFrame needed a lock that is held during the write, this would time out. It is an
    // EXPECT so that a failure still goes on to release the port; leaving here would block for
    // good in the destructors of the futures.
    EXPECT_EQ(queued.wait_for(std::chrono::milliseconds(testing::kWaitMs)), std::future_status::ready);
    {
        std::lock_guard l(slow.m);
        slow.released = true;
    }
    slow.cv.notify_all();
    cycle.wait();
    queued.wait();
    TMonitorComData request;
    // Only the frame queued with true comes back as a forwarded request, and taking it uses it up,
    // so the second attempt finds none.
    EXPECT_TRUE(t.TakeForwardedRequest(&request));
    EXPECT_EQ(request.view(), BuildMonitorFrame("DL?", {}));
    EXPECT_FALSE(t.TakeForwardedRequest(&request));
}

TEST_F(MonitorLinkTest, TypeReplySetsTheTypeOnceAndSelectsTheModelQuery) {
    ASSERT_EQ(link.StartMonitorComOutThread(), 1);
    int arrivals = 0;
    link.SetDataArrivedCallback([&] { ++arrivals; });
    std::string reply = Bytes({0x06, 0xFF, 'T', 'Y', 'P', 10});
    // The header 06 FF T Y P 0A adds up to 0x20C, so its check byte is 0xF3.
    reply += static_cast<char>(0xFF - ((0x06 + 0xFF + 'T' + 'Y' + 'P' + 10) & 0xFF));
    std::string data = "HD24T21MEC";
    unsigned sum = 0;
    for (char c : data) sum += static_cast<unsigned char>(c);
    reply += data + static_cast<char>(0xFF - (sum & 0xFF));
    // Noise before, a frame split over two reads.
    link.ParseMonitorReply(2, "xx" + reply.substr(0, 9), false);
    // The first chunk ended after the seven header bytes and two data bytes, so the parser has to
    // keep a partial frame between calls.
    link.ParseMonitorReply(2, reply.substr(9), false);
    EXPECT_EQ(link.MonitorTypeText(), "HD24T21MEC");
    EXPECT_TRUE(link.ModelFlag());
    // The callback runs for each chunk that arrives, including the first one, which did not
    // complete a frame.
    EXPECT_EQ(arrivals, 2);

    std::string later = reply;
    later[7] = 'X';
    // "X" is 16 more than "H", so the data check must drop by 16. The frame stays valid, and the
    // unchanged type text is then due to the set-once rule and not to a failed check.
    later[17] = static_cast<char>(later[17] - ('X' - 'H'));
    link.ParseMonitorReply(2, later, false);
    EXPECT_EQ(link.MonitorTypeText(), "HD24T21MEC");

    link.SendMonitorCommand(19);
    // The model flag taken from the type text makes command 19 use the SWI query.
    EXPECT_EQ(ports.ReadCount(3, 7), BuildMonitorFrame("SWI", {}));
}

// A reply frame with correct checks.
std::string Reply(int start, int second, std::string_view letters, std::string_view data) {
    std::string f = Bytes({start, second});
    f.append(letters);
    f += static_cast<char>(data.size());
    unsigned sum = 0;
    for (char c : f) sum += static_cast<unsigned char>(c);
    f += static_cast<char>(0xFF - (sum & 0xFF));
    // An empty reply ends after the header check: no data means no data check either, so it is
    // seven bytes long.
    if (!data.empty()) {
        sum = 0;
        for (char c : data) sum += static_cast<unsigned char>(c);
        f.append(data);
        f += static_cast<char>(0xFF - (sum & 0xFF));
    }
    return f;
}

TEST_F(MonitorLinkTest, InvalidFramesAreDropped) {
    std::string badData = Reply(0x06, 0xFF, "TYP", "AB");
    badData.back() = static_cast<char>(badData.back() + 1);
    std::string badHeader = Reply(0x06, 0xFF, "TYP", "AB");
    // Index 6 is the header check; raising it by one leaves the data part valid, so only the
    // header test can refuse the frame.
    badHeader[6] = static_cast<char>(badHeader[6] + 1);
    const struct {
        const char* name;
        std::string frame;
    } broken[] = {
        {"header check", badHeader},
        {"data check", badData},
        {"byte 1 in 16..254", Reply(0x06, 0x20, "TYP", "AB")},
        {"more than 74 data bytes", Reply(0x06, 0xFF, "TYP", std::string(75, 'A'))},
        {"refused start is a reply, but a command start is not", Reply(0x07, 0xFF, "TYP", "AB")},
    };
    for (const auto& b : broken) {
        link.ParseMonitorReply(2, b.frame, false);
        // The type is set only once, so a frame accepted by mistake would leave its text behind
        // and be noticed here.
        EXPECT_EQ(link.MonitorTypeText(), "") << b.name;
    }
    // A second byte of 0x0F lies just below the refused range. The accepted reply also shows that
    // the dropped frames did not leave the parser out of step.
    link.ParseMonitorReply(2, Reply(0x06, 0x0F, "TYP", "AB"), false);
    EXPECT_EQ(link.MonitorTypeText(), "AB");
}

TEST_F(MonitorLinkTest, ForwardedRequestAndItsReplyTravelBetweenTheMonitors) {
    ports.Attach(4);
    link.SetPorts({.monitorPort = 3, .forwardPort = 4});
    ASSERT_EQ(link.StartMonitorComOutThread(), 1);
    ASSERT_EQ(link.StartMonFwdComOutThread(), 1);

    const std::string request = BuildMonitorFrame("BRT", Bytes({0x40}));
    // Port indexes count from 0 here, so 3 is the forwarding port 4 and 2 is the main port 3. The
    // last argument tells that the bytes come from the second monitor.
    link.ParseMonitorReply(3, request, true);
    EXPECT_EQ(ports.ReadCount(3, request.size()), request);   // passed on to the main monitor

    std::string reply = request;
    reply[0] = 0x06;
    // Lowering the start byte from 0x07 to 0x06 lowers the header sum by one, so its check goes up
    // by one; the data part is unchanged.
    reply[6] = static_cast<char>(reply[6] + 1);   // header check follows the start byte
    link.ParseMonitorReply(2, reply, false);
    EXPECT_EQ(ports.ReadCount(4, reply.size()), reply);

    // A reply to a local command with no request pending goes back only when it is a BRT reply.
    std::string typ = Bytes({0x06, 0xFF, 'D', 'L', '?', 0});
    typ += static_cast<char>(0xFF - ((0x06 + 0xFF + 'D' + 'L' + '?') & 0xFF));
    link.ParseMonitorReply(2, typ, false);
    link.ParseMonitorReply(2, reply, false);
    // If the DL? reply had been passed on, its bytes would come first and the comparison would
    // fail.
    EXPECT_EQ(ports.ReadCount(4, reply.size()), reply);
    link.StopThreads();
    // Read only after the threads have stopped, so nothing more can arrive and empty really means
    // that no extra reply was sent.
    EXPECT_EQ(ports.Read(4), "");
}

}  // namespace
}  // namespace orveld
