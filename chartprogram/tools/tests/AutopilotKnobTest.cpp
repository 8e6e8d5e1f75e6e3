// The autopilot panel's knob and slider on a pseudo-terminal autopilot port: the commands go out through
// the track-control composer as the running program sends them; the 100 ms countdown runs on a fake clock.
#include "chartprogram/tools/AutopilotKnob.h"

#include "chartprogram/common/NavToolValues.h"
#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/sensors/ProprietarySentences.h"
#include "chartprogram/sensors/TrackControl.h"
#include "platform/serial/SerialPort.h"
#include "testing/FakeClock.h"
#include "testing/PtyPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

namespace orveld {
namespace {

using namespace std::chrono_literals;

// COM1 on a pseudo-terminal: the autopilot's end is the test's.
class PtyAutopilotPort final : public OutputPorts {
public:
    PtyAutopilotPort() { EXPECT_TRUE(port.open(pty.slavePath(), 4800)) << port.lastError(); }
    // Index 0 stands for COM1, which the snapshot names as port 1. The other indexes have no
    // handle, so a command for them fails in Write.
    bool HasHandle(int index) const override { return index == 0 && port.isOpen(); }
    bool IsOpen(int index) const override { return index == 0; }
    // Returns false without touching the terminal when the index has no open port. The lock keeps
    // the bytes of two writers from mixing.
    bool Write(int index, std::string_view bytes) override
    {
        std::lock_guard lock(m);
        return HasHandle(index) && port.write(bytes);
    }
    bool SetDtr(int, bool) override { return true; }
    bool SetBreak(int, bool) override { return true; }
    // Declared before port because members are destroyed in reverse order: the serial port goes
    // before the pseudo-terminal it was opened on.
    testing::PtyPair pty;
    serial::SerialPort port;
    std::mutex m;
};

// The sentence with its checksum and line end, as the composer closes it.
std::string sentence(const char* body)
{
    std::string s(body);
    AppendNmeaChecksum(s);
    return s;
}

class AutopilotKnobTest : public ::testing::Test {
protected:
    // The tool values outlive a test, so they are reset before and after it. The closing Poll
    // gives the knob the clock's starting time before a test advances it.
    void SetUp() override
    {
        resetNavToolValuesForTesting();
        snapshot.autopilotPort = 1;
        snapshot.tc_ap_type = 0;
        // The snapshot is read when a command goes out, not when the lambda is made, so a test can
        // change the port or the autopilot kind after SetUp and the next send sees it.
        knob.send = [this](int kind, double value) { track.ComposeTrackControlSentences(kind, 0, value, snapshot); };
        knob.Poll(clock.tickCountMs());
    }
    void TearDown() override
    {
        resetNavToolValuesForTesting();
        proprietaryState().autopilotSetCourse = 0;
    }
    // Advances the fake clock in 100 ms steps, polling as the panel's timer does.
    void wait(int ms)
    {
        // wait(600) makes six polls; a time that is not a multiple of 100 is rounded up.
        for (int t = 0; t < ms; t += 100) {
            clock.advanceMs(100);
            knob.Poll(clock.tickCountMs());
        }
    }
    // Reading takes the bytes away, so each call gives what came in since the one before.
    std::string received() { return ports.pty.readAll(100ms); }
    testing::FakeClock clock;
    PtyAutopilotPort ports;
    OutputSnapshot snapshot;
    TrackControl track{&ports, nullptr, nullptr};
    AutopilotKnob knob;
};

TEST_F(AutopilotKnobTest, KnobAddsToTheAutopilotsSetCourseAndGoesOutAfterTheCountdown)
{
    proprietaryState().autopilotSetCourse = 350;
    knob.SetKnobPosition(1);      // arms the knob
    // The position counts from the autopilot's course and is not added to the first step: 350 + 15
    // = 365, which is 5.
    knob.SetKnobPosition(15);
    EXPECT_EQ(navToolValues().CommandedCourse, 5.0f);
    EXPECT_EQ(knob.shownSetCourse, 5.0);
    wait(600);
    EXPECT_EQ(received(), "") << "nothing before 0.7 s";
    wait(100);
    EXPECT_EQ(received(), sentence("$IIHSC,005.0,T"));
    EXPECT_EQ(knob.knobPosition, 0) << "the knob springs back";
    EXPECT_EQ(knob.inactiveIndicator, AutopilotKnob::Indicator::Red);
    wait(700);
    EXPECT_EQ(received(), sentence("$IIHSC,005.0,T")) << "the same course once more";
    wait(1000);
    EXPECT_EQ(received(), "");
    EXPECT_FALSE(knob.coursePending);
    // From the autopilot's set course, not from the course sent before.
    proprietaryState().autopilotSetCourse = 30;
    knob.SetKnobPosition(-1);
    // 30 - 60 = -30, brought into the circle as 330. Counting from the 5 sent before would give
    // 305.
    knob.SetKnobPosition(-60);
    EXPECT_EQ(navToolValues().CommandedCourse, 330.0f);
}

TEST_F(AutopilotKnobTest, OneStepFromRestSendsTheOldCourseAndNothingWithoutOne)
{
    navToolValues().CommandedCourse = 123;
    proprietaryState().autopilotSetCourse = 200;
    // The course stays 123, where 200 + 1 would make 201, but the countdown starts all the same
    // and sends the old value.
    knob.SetKnobPosition(1);
    EXPECT_EQ(navToolValues().CommandedCourse, 123.0f) << "a step from rest only arms";
    EXPECT_TRUE(knob.coursePending);
    wait(700);
    EXPECT_EQ(received(), sentence("$IIHSC,123.0,T"));
    // Leaves time for the repeat of 123.0; the read after it throws that away, so the last check
    // sees only what the step without a course sends.
    wait(2000);
    (void)received();
    navToolValues().CommandedCourse = -1;
    knob.SetKnobPosition(-1);
    wait(2000);
    EXPECT_EQ(received(), "") << "no commanded course: nothing";
}

TEST_F(AutopilotKnobTest, SliderReleaseSendsTheRateOfTurnAtOnce)
{
    knob.SliderMouseDown();
    knob.SetSliderPosition(11);
    knob.SetSliderPosition(12);
    EXPECT_TRUE(knob.setRotEditing);
    EXPECT_EQ(received(), "");
    // The moves to 11 and 12 send nothing. The release sends the last position, and the clock does
    // not have to advance for it.
    knob.SliderMouseUp();
    EXPECT_EQ(received(), sentence("$IIHTR,12.0"));
    EXPECT_FALSE(knob.sliderBusy);
    EXPECT_EQ(navToolValues().SetRateOfTurn, 12.0f);
}

TEST_F(AutopilotKnobTest, AHeldArrowSendsNothingUntilAfterRelease)
{
    proprietaryState().autopilotSetCourse = 100;
    knob.ArrowDown(+1, clock.tickCountMs());
    EXPECT_EQ(knob.knobPosition, 1);
    EXPECT_EQ(navToolValues().CommandedCourse, 101.0f) << "the press arms the countdown first";
    EXPECT_EQ(knob.inactiveIndicator, AutopilotKnob::Indicator::Green);
    // 2000 ms hold five repeats of 400 ms; with the step at the press that makes 6, and 100 + 6 =
    // 106.
    wait(2000);
    EXPECT_EQ(knob.knobPosition, 6) << "once at the press and every 400 ms";
    EXPECT_EQ(navToolValues().CommandedCourse, 106.0f);
    EXPECT_EQ(received(), "") << "nothing while held";
    knob.ArrowUp();
    wait(600);
    EXPECT_EQ(received(), "");
    wait(100);
    EXPECT_EQ(received(), sentence("$IIHSC,106.0,T"));
}

TEST_F(AutopilotKnobTest, TheSliderFollowsTheAutopilotWhileIdle)
{
    knob.MoveRateSlider(25);
    EXPECT_EQ(knob.sliderPosition, 25);
    EXPECT_EQ(navToolValues().SetRateOfTurn, 25.0f);
    EXPECT_FALSE(knob.sliderBusy);
    // The clock stands still from here on, so the countdown is still running when 40 arrives and
    // the slider stays at 25.
    knob.SetKnobPosition(3);   // a countdown runs: the slider waits
    knob.MoveRateSlider(40);
    EXPECT_EQ(knob.sliderPosition, 25);
    EXPECT_EQ(received(), "") << "following sends nothing";
}

TEST_F(AutopilotKnobTest, OtherAutopilotKindsAndAClosedPortSendNothing)
{
    snapshot.tc_ap_type = 1;
    knob.SliderMouseDown();
    knob.SetSliderPosition(12);
    knob.SliderMouseUp();
    // Back to the kind that does send, so that the port setting alone holds the second command
    // back.
    snapshot.tc_ap_type = 0;
    snapshot.autopilotPort = 0;
    knob.SliderMouseDown();
    knob.SetSliderPosition(13);
    knob.SliderMouseUp();
    EXPECT_EQ(received(), "");
    EXPECT_EQ(navToolValues().SetRateOfTurn, 13.0f) << "the panel's state goes on";
}

}  // namespace
}  // namespace orveld
