/*
 * Drives the bridge's timer and button handlers by hand over faked parts, so a test decides which
 * bytes arrive in which tick and no real time passes. Timer2Timer takes a posted port request and
 * opens the line; Timer1Timer then runs one pump tick, which turns received frames into mailbox
 * commands or pointer actions and sends a waiting mailbox text. Results are read from the fakes'
 * records and from a recording view. The fixture's tests begin with port 4 open, while the
 * start-up tests build their own bridge because FormCreate is what they examine. The last command
 * and its repeat countdown carry over from tick to tick, so several tests run quiet ticks between
 * cases.
 */
#include "keyboardbridge/KeyboardBridge.h"

#include "keyboardbridge/tests/BridgeFakes.h"
#include "platform/os/IniFile.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace orveld::lumvar {
namespace {

using testing::FakeParts;
using testing::frame;

// What a window would show, recorded.
struct RecordingView final : BridgeView {
    void showStatus(int s) override { status = s; }
    void showPortNumber(int p) override { port = p; }
    void showPortState(bool ok) override { portUsable = ok; }
    void showPortProblem(const std::string& text) override { problem = text; }
    void showCmdVal(int c, int v) override { cmdVal = std::to_string(c) + "/" + std::to_string(v); }
    void showMousePos(int x, int y) override { mousePos = std::to_string(x) + "/" + std::to_string(y); }
    void logLineAdded(const std::string& line, int removed) override {
        // Appended and not cleared by the view, so a test can search for a line logged many ticks
        // earlier.
        lines.push_back(line);
        removedTotal += removed;
    }
    // Starts at a value the tests do not expect, so a match proves that the bridge reported a
    // status.
    int status = -1;
    int port = -1;
    bool portUsable = true;
    std::string problem;
    std::string cmdVal;
    std::string mousePos;
    std::vector<std::string> lines;
    int removedTotal = 0;
};

// A bridge whose port 4 is open, with the start-up's traces cleared.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        // Must exist before FormCreate, which reads the port from it and posts it as a port
        // request.
        home.writeFile("Lumvar.ini", "[DATA]\r\nPort=4\r\n");
        bridge = std::make_unique<KeyboardBridge>(fakes.parts(&view));
        ASSERT_TRUE(bridge->FormCreate());
        // Switched on before the port opens, so the lines about opening reach the view.
        bridge->setDebugLog(true);
        // FormCreate only posts the request; this takes it and opens the line.
        bridge->Timer2Timer();
        ASSERT_TRUE(bridge->portOpen());
        fakes.mailbox.texts.clear();   // the identification query
        fakes.mailbox.commands.clear();
        fakes.line.written.clear();
    }

    // One pump tick with these bytes arriving.
    void tick(std::string_view bytes = {}) {
        // Appended, so bytes that an earlier tick left unread still come first.
        fakes.line.incoming += bytes;
        bridge->Timer1Timer();
    }

    // The order matters: home comes first because the bridge finds its ini file there, and bridge
    // comes last so that it is destroyed while the fakes and the view it points to still exist.
    orveld::testing::TempProgramFolder home;
    FakeParts fakes;
    RecordingView view;
    std::unique_ptr<KeyboardBridge> bridge;
};

// The table agrees with v * v / 16 rounded down, v being the low byte as a signed number: 20 gives
// 400 / 16 = 25, and 5 gives 1 from 1.56. Negative values round away from zero: -5 gives -2 from
// -1.56. Small positive values still move by 1, and 0 counts as negative and gives -1. For 300 the
// low byte is 44, so 1936 / 16 = 121; for 128 it is -128, so -1024.
TEST(KeyboardBridgeRules, TrackballStepByValue) {
    const struct {
        int val;
        int step;
    } cases[] = {
        {0, -1},   {1, 1},    {2, 1},    {3, 1},    {4, 1},    {5, 1},     {6, 2},     {8, 4},
        {10, 6},   {20, 25},  {127, 1008}, {-1, -1}, {-2, -1}, {-4, -1},  {-5, -2},   {-6, -3},
        {-8, -4},  {-128, -1024}, {255, -1}, {128, -1024}, {300, 121},  // only the low byte counts
    };
    for (const auto& c : cases) EXPECT_EQ(TrackballStep(c.val), c.step) << c.val;
}

// The whole text must be a number: one sign and leading zeros are accepted, while blanks, trailing
// characters and values outside int make it fail.
TEST(KeyboardBridgeRules, ParseIntegerReadsDecimalTextOnly) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},           {"12", true, 12},           {"-7", true, -7},        {"+3", true, 3},
        {"00012", true, 12},      {"2147483647", true, 2147483647}, {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0}, {"99999999999999999999", false, 0}, {"", false, 0},  {"-", false, 0},
        {"1,", false, 0},         {"2,3", false, 0},          {" 5", false, 0},        {"5a", false, 0},
    };
    for (const auto& c : cases) {
        // A value no case yields, so a write on failure would show.
        int value = 4711;
        EXPECT_EQ(ParseInteger(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 4711) << c.text;   // unchanged on failure
    }
}

// A command carries the key number in the upper 16 bits and the value in the lower 16: "1,2" gives
// 65536 + 2 = 65538. The key may reach 32767 and the value 65535, which together fill all bits but
// the sign. "41,65536" has just five characters of value, so it is not cut short and fails on its
// range instead, while "7,123456" is cut to 12345 and passes.
TEST_F(Bridge, FrameTextsBecomeKeyCommandsOrAreDropped) {
    const struct {
        std::string text;
        bool passes;
        std::int32_t command;
    } cases[] = {
        {"1,2", true, 65538},
        {"12", true, 786432},                       // value 0
        {"7,123456", true, (7 << 16) | 12345},      // at most five characters of value
        {"A0x1B,2", true, (1 << 16) | 2},           // letters inside a frame are dropped first
        {"1,2,3", false, 0},
        {"1,", false, 0},
        {"", false, 0},
        {",5", false, 0},
        {"32767,65535", true, static_cast<std::int32_t>(0x7FFFFFFFu)},
        {"32768,1", false, 0},                      // would spill into the sign bit
        {"41,65536", false, 0},                     // would spill into the command
        {"99999999999", false, 0},                  // no integer
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the size check below counts this frame's command alone.
        fakes.mailbox.commands.clear();
        tick(frame(c.text));
        if (c.passes) {
            ASSERT_EQ(fakes.mailbox.commands.size(), 1u) << c.text;
            EXPECT_EQ(fakes.mailbox.commands[0], c.command) << c.text;
        } else {
            EXPECT_TRUE(fakes.mailbox.commands.empty()) << c.text;
        }
        for (int i = 0; i < kRepeatTicks; ++i) tick();   // let the repeat window run out
    }
    // The lines of all cases are still in the view, so the one logged for "41,65536" can be looked
    // up after the loop.
    EXPECT_NE(std::find(view.lines.begin(), view.lines.end(), "41,65536 41,65536 dropped: out of range"),
              view.lines.end());
}

TEST_F(Bridge, FrameEndsWithEtxOrFsAndBytesOutsideFramesAreIgnored) {
    // The stray bytes here are letters, which yield nothing on either side of the frame; digits
    // outside a frame are covered further down.
    tick("noise" + frame("3,1", kFs) + "junk");
    ASSERT_EQ(fakes.mailbox.commands.size(), 1u);
    EXPECT_EQ(fakes.mailbox.commands[0], (3 << 16) | 1);
    // Digits after a frame's end are still collected until the next STX: a further end completes them.
    fakes.mailbox.commands.clear();
    for (int i = 0; i < kRepeatTicks; ++i) tick();
    // 44 and 45 are different commands, so neither can be taken for a repeat of the other.
    tick(frame("44") + "45\x03");
    EXPECT_EQ(fakes.mailbox.commands, (std::vector<std::int32_t>{44 << 16, 45 << 16}));
}

// Command 50 moves sideways, with positive values to the right. Command 51 moves up for positive
// values, so its step is subtracted from y.
TEST_F(Bridge, TrackballMovesThePointerByTheRuleOncePerTick) {
    fakes.pointer.x = 500;
    fakes.pointer.y = 400;
    tick();                  // nothing waiting: the pointer's position is taken
    tick(frame("50,300"));   // low byte 44: 121 pixels right
    ASSERT_EQ(fakes.pointer.moves.size(), 1u);
    EXPECT_EQ(fakes.pointer.moves.back(), std::make_pair(621, 400));
    EXPECT_EQ(view.cmdVal, "50/300");

    // Each frame is turned into a step before the steps are summed: 20 twice gives 25 + 25 = 50,
    // whereas a single 40 would give 100. The low byte of 251 is -5, a step of -2, so the pointer
    // goes from 621 to 619 and from 400 to 350.
    tick(frame("51,20") + frame("51,20") + frame("50,251"));   // summed: one move, up 50 and left 2
    ASSERT_EQ(fakes.pointer.moves.size(), 2u);
    EXPECT_EQ(fakes.pointer.moves.back(), std::make_pair(619, 350));
    // The bridge's own coordinate follows the move, so the next frames continue from there without
    // asking the pointer first.
    EXPECT_EQ(bridge->pointerX(), 619);
}

// The far limits are the width and height themselves, not one less. From 5, a step of -1024 would
// lead to -1019 and ends at 0; from 1900, a step of 1008 would lead to 2908 and ends at 1920.
TEST_F(Bridge, PointerStopsAtTheDesktopEdgesBoundsIncluded) {
    fakes.pointer.x = 5;
    fakes.pointer.y = 5;
    tick();
    tick(frame("50,128") + frame("51,127"));   // -1024 right, 1008 up
    EXPECT_EQ(fakes.pointer.moves.back(), std::make_pair(0, 0));
    fakes.pointer.x = 1900;
    fakes.pointer.y = 1070;
    // The test moved the pointer behind the bridge's back; without this quiet tick the bridge
    // would go on from 0, 0.
    tick();
    tick(frame("50,127") + frame("51,128"));
    EXPECT_EQ(fakes.pointer.moves.back(), std::make_pair(1920, 1080));
}

TEST_F(Bridge, PointerPositionIsTakenOnlyWhenNothingIsWaiting) {
    fakes.pointer.x = 100;
    tick();
    EXPECT_EQ(bridge->pointerX(), 100);
    EXPECT_EQ(view.mousePos, "100/400");
    fakes.pointer.x = 300;   // the user moved the mouse, but frames are waiting
    tick(frame("50,4"));
    // The value 4 is a step of 1, added to the 100 the bridge holds. Had it asked the pointer
    // again, the result would be 301.
    EXPECT_EQ(fakes.pointer.moves.back(), std::make_pair(101, 400));
}

// Commands 52, 53 and 54 are the left, right and middle buttons, and 55 is the wheel. These act on
// the pointer and post nothing to the mailbox.
TEST_F(Bridge, ButtonsAndWheelReachThePointer) {
    tick(frame("52"));
    tick(frame("53"));
    tick(frame("54"));
    EXPECT_EQ(fakes.pointer.clicks,
              (std::vector<PointerButton>{PointerButton::Left, PointerButton::Right, PointerButton::Middle}));
    // Three wheel frames in successive ticks all pass, so the wheel is not held back as a repeat.
    // The value 0 turns the wheel the negative way, just as it gives a negative trackball step.
    tick(frame("55,1"));
    tick(frame("55,255"));   // -1
    tick(frame("55,0"));
    EXPECT_EQ(fakes.pointer.wheels, (std::vector<int>{120, -120, -120}));
    EXPECT_EQ(view.cmdVal, "55/-120");
    EXPECT_TRUE(fakes.mailbox.commands.empty());
}

// The two runs pin the window from both sides. After the frame in tick 3, the four quiet ticks 4
// to 7 are too few and tick 8 still drops the key; with five quiet ticks, 4 to 8, the key passes
// in tick 9.
TEST_F(Bridge, RepeatWindowPassesAKeyOnceUntilSixQuietTicks) {
    // Key 5 in ticks 1, 2, 3 and 9: passes in 1 and 9.
    std::vector<int> passed;
    for (int t = 1; t <= 9; ++t) {
        // Comparing sizes around the tick shows in which tick the key passed, which the total
        // alone would not.
        const auto before = fakes.mailbox.commands.size();
        tick(t <= 3 || t == 9 ? frame("5") : "");
        if (fakes.mailbox.commands.size() > before) passed.push_back(t);
    }
    EXPECT_EQ(passed, (std::vector<int>{1, 9}));

    // Received in tick 8 instead: dropped again.
    for (int i = 0; i < 10; ++i) tick();
    passed.clear();
    for (int t = 1; t <= 8; ++t) {
        const auto before = fakes.mailbox.commands.size();
        tick(t <= 3 || t == 8 ? frame("5") : "");
        if (fakes.mailbox.commands.size() > before) passed.push_back(t);
    }
    EXPECT_EQ(passed, (std::vector<int>{1}));
}

// Repeats are held back by comparing with the last command, so a different command in between ends
// the repeat at once, without waiting for the window. Command 45 passes in four successive ticks,
// yet button 52 is held back although its number is above forty.
TEST_F(Bridge, CommandsFromFortyPassEveryTickAndOtherFramesEndARepeat) {
    for (int t = 0; t < 4; ++t) tick(frame("45,1"));
    EXPECT_EQ(fakes.mailbox.commands.size(), 4u);

    fakes.mailbox.commands.clear();
    tick(frame("6"));
    tick(frame("50,1"));   // a movement in between becomes the last command
    tick(frame("6"));
    EXPECT_EQ(fakes.mailbox.commands, (std::vector<std::int32_t>{6 << 16, 6 << 16}));

    // A trackball button repeats like a key.
    for (int i = 0; i < 10; ++i) tick();
    tick(frame("52"));
    // A second click here would mean that one held button counts as several clicks.
    tick(frame("52"));
    EXPECT_EQ(fakes.pointer.clicks.size(), 1u);
}

// The 9 is discarded, not kept for the next tick, although it is a new key. Frames that arrive
// behind a held key in the same tick therefore do not count.
TEST_F(Bridge, DroppedRepeatAbandonsTheRestOfTheTick) {
    tick(frame("5"));
    tick(frame("5") + frame("9"));   // the repeat of 5 ends the tick: 9 is lost
    EXPECT_EQ(fakes.mailbox.commands, (std::vector<std::int32_t>{5 << 16}));
    EXPECT_EQ(bridge->repeatCountdown(), kRepeatTicks - 1);   // the dropping tick already counts down
}

// The reply is recognised before the repeat check, so the status changes even though its command
// is then dropped. Without its letter, "A00" leaves "00", which is key 0 with value 0 and so
// command 0, the same as having no last command.
TEST_F(Bridge, IdentificationReplySetsStatusTwo) {
    EXPECT_EQ(fakes.mailbox.status, 1);
    // With no last command the reply (command 0) is dropped as a repeat.
    tick(frame("A00"));
    EXPECT_EQ(fakes.mailbox.status, 2);
    EXPECT_EQ(view.status, 2);
    EXPECT_TRUE(fakes.mailbox.commands.empty());
    EXPECT_NE(std::find(view.lines.begin(), view.lines.end(), "Keyboard present!"), view.lines.end());
    // After another command it also yields the key command 0.
    for (int i = 0; i < 10; ++i) tick();
    // Makes 45 the last command, so the reply's 0 is a new command and passes.
    tick(frame("45"));
    tick(frame("A00"));
    EXPECT_EQ(fakes.mailbox.commands, (std::vector<std::int32_t>{45 << 16, 0}));
}

// A text of four characters with TA or TW in it starts a beeper sequence, and its fourth character
// becomes the last parameter of the switching-on text. Other texts go out as they are, between STX
// and ETX.
TEST_F(Bridge, MailboxTextsLeaveFramedAndBeeperTextsRunSequences) {
    fakes.mailbox.texts = {"A07,0", "TA,35", "TA,3"};
    tick();
    tick();
    ASSERT_EQ(fakes.line.written.size(), 2u);
    // The literal is split after \x02 because A and 0 are hexadecimal digits and would be read as
    // part of the escape.
    EXPECT_EQ(fakes.line.written[0].second, "\x02" "A07,0\x03");
    EXPECT_EQ(fakes.line.written[1].second, "\x02" "TA,35\x03");   // five characters: sent unchanged

    // "TA,3": three cycles with "3", exact bytes and times.
    fakes.line.written.clear();
    // The fake waiter is what moves this clock here, so the whole sequence runs inside one tick
    // and its times are exact. A cycle is 300 ms on and 100 ms off: on at 0, 400 and 800, off at
    // 300, 700 and 1100.
    const std::uint32_t t0 = fakes.clock.tickCountMs();
    tick();
    const std::vector<std::pair<std::uint32_t, std::string>> alarm = {
        {t0, "\x02" "A02,4,3\x03"},        {t0 + 300, "\x02" "A02,6,0\x03"}, {t0 + 400, "\x02" "A02,4,3\x03"},
        {t0 + 700, "\x02" "A02,6,0\x03"},  {t0 + 800, "\x02" "A02,4,3\x03"}, {t0 + 1100, "\x02" "A02,6,0\x03"},
    };
    EXPECT_EQ(fakes.line.written, alarm);
    EXPECT_EQ(fakes.waiter.waits, (std::vector<int>{300, 100, 300, 100, 300}));   // 1100 ms, none after the last
    // The log shows the request in its frame, although that frame itself did not go out on the
    // line.
    EXPECT_EQ(view.lines.back(), "\x02" "TA,3\x03");

    // "XTA,": the alarm with the comma; "TW,7": the warning, two cycles.
    fakes.line.written.clear();
    fakes.waiter.waits.clear();
    // "XTA," shows that TA need not stand at the start. Its fourth character is the comma, hence
    // the two commas in the text that is sent.
    fakes.mailbox.texts = {"XTA,", "TW,7"};
    tick();
    EXPECT_EQ(fakes.line.written.front().second, "\x02" "A02,4,,\x03");
    EXPECT_EQ(fakes.line.written.size(), 6u);
    fakes.line.written.clear();
    // Emptied again so that the last check sees the warning's waits alone: 200 ms on and 80 ms
    // off, on at 0 and 280, off at 200 and 480.
    fakes.waiter.waits.clear();
    const std::uint32_t t1 = fakes.clock.tickCountMs();
    tick();
    const std::vector<std::pair<std::uint32_t, std::string>> warning = {
        {t1, "\x02" "A02,4,7\x03"}, {t1 + 200, "\x02" "A02,6,0\x03"},
        {t1 + 280, "\x02" "A02,4,7\x03"}, {t1 + 480, "\x02" "A02,6,0\x03"},
    };
    EXPECT_EQ(fakes.line.written, warning);
    EXPECT_EQ(fakes.waiter.waits, (std::vector<int>{200, 80, 200}));
}

// The second text waits for its own tick, and a closed port must not take texts out of the
// mailbox, since they could not be sent and would be lost.
TEST_F(Bridge, OneTextATickAndNoneWhileThePortIsClosed) {
    fakes.mailbox.texts = {"A01,100", "A02,5,1"};
    tick();
    EXPECT_EQ(fakes.line.written.size(), 1u);
    EXPECT_EQ(fakes.mailbox.texts.size(), 1u);

    bridge->btnCloseClick();
    EXPECT_EQ(fakes.mailbox.status, 0);
    // Noted after the close, so a single further call in the next tick would show.
    const int calls = fakes.mailbox.getStringCalls;
    tick();
    EXPECT_EQ(fakes.mailbox.getStringCalls, calls);   // the text stays in the mailbox
    EXPECT_EQ(fakes.mailbox.texts.size(), 1u);
    fakes.line.written.clear();
    // The fake line records writes even when closed, so the empty lists prove that the bridge
    // checks the port before it starts a sequence and its waits.
    bridge->btnAlrClick();
    bridge->btmWrnClick();
    EXPECT_TRUE(fakes.line.written.empty());
    EXPECT_TRUE(fakes.waiter.waits.empty());
}

// These buttons put their texts into the mailbox, where the pump collects them one a tick, so
// nothing is on the line yet when the queue is checked.
TEST_F(Bridge, TestButtonsQueueTheirTexts) {
    bridge->Button1Click();
    bridge->Button2Click();
    bridge->Button3Click("A06,01");
    bridge->btnEchoClick();
    EXPECT_EQ(fakes.mailbox.texts, (std::deque<std::string>{"A02,4,5", "A02,6,0", "A06,01", "A00"}));
    EXPECT_EQ(fakes.mailbox.status, 1);
    // The alarm goes to the line at once, without a tick. Five waits mean three cycles with no
    // wait after the last.
    bridge->btnAlrClick();
    EXPECT_EQ(fakes.line.written.front().second, "\x02" "A02,4,5\x03");
    EXPECT_EQ(fakes.waiter.waits.size(), 5u);
}

TEST_F(Bridge, PortRequestReopensOnAnotherPortAndAFailedOpenReportsMinus99) {
    // The click only posts the port number; the line changes when Timer2Timer takes it.
    bridge->btnOpenClick("7");
    bridge->Timer2Timer();
    EXPECT_EQ(fakes.line.opened, (std::vector<int>{4, 7}));
    EXPECT_EQ(fakes.line.closes, 1);
    EXPECT_EQ(bridge->configuredPort(), 7);
    EXPECT_EQ(os::IniFile(home.path() / "Lumvar.ini").readInteger("DATA", "Port", 0), 7);
    // Opening queues a new identification query, because the keyboard behind the new port is not
    // known yet. The query for port 4 was removed in SetUp.
    EXPECT_EQ(fakes.mailbox.texts, (std::deque<std::string>{"A00"}));
    const std::vector<std::string> expected = {"Opening serialport: 7", "Closing serialport: 4",
                                               "Serialport 7 opened at baudrate 19200!"};
    // std::search wants the three lines next to each other and in this order: the request is
    // logged, then the old port is closed, then the new one is open.
    EXPECT_TRUE(std::search(view.lines.begin(), view.lines.end(), expected.begin(), expected.end()) != view.lines.end());

    fakes.line.unavailable = {9};
    // Set as if a keyboard had answered, so the 1 checked below must come from the failed open.
    fakes.mailbox.status = 2;
    EXPECT_FALSE(bridge->btnOpenClick("COM9"));   // no integer: nothing posted
    EXPECT_EQ(fakes.mailbox.portRequest, 0);
    bridge->btnOpenClick("9");
    bridge->Timer2Timer();
    EXPECT_FALSE(bridge->portOpen());
    EXPECT_EQ(fakes.mailbox.errors.back(), kPortOpenFailed);
    EXPECT_EQ(fakes.mailbox.status, 1);
    EXPECT_FALSE(view.portUsable);
    EXPECT_EQ(view.lines.back(), "Serialport 9 not available!");
    EXPECT_EQ(os::IniFile(home.path() / "Lumvar.ini").readInteger("DATA", "Port", 0), 7);   // only after success
    const auto written = fakes.line.written.size();
    tick(frame("12"));   // the pump idles
    EXPECT_EQ(fakes.line.written.size(), written);
    EXPECT_TRUE(fakes.mailbox.commands.empty());
}

// A bridge gives up at two points: when the status already shows a running one, and when its own
// status is refused.
TEST(KeyboardBridgeStart, SecondBridgeEndsAndMissingPortTurnsTheWindowRed) {
    orveld::testing::TempProgramFolder home;
    {
        FakeParts fakes;
        fakes.mailbox.status = 1;   // a bridge runs
        KeyboardBridge second(fakes.parts());
        EXPECT_FALSE(second.FormCreate());
        // The second bridge must not write a status, or it would overwrite that of the running
        // one.
        EXPECT_TRUE(fakes.mailbox.statusPuts.empty());
    }
    {
        FakeParts fakes;
        fakes.mailbox.refuseStatus = true;   // another bridge started at the same moment and won
        KeyboardBridge late(fakes.parts());
        EXPECT_FALSE(late.FormCreate());
    }
    // Found in use: "Port=abc" became 0 without a word, and so did "Port=-1" and an empty "Port=". Every
    // start without a port says why (in the log once it is on, and on the window).
    const struct {
        const char* ini;
        const char* notice;
    } starts[] = {
        {"", "Lumvar.ini: no Port is set; no serial port is opened."},
        {"[DATA]\r\nBaud=19200\r\n", "Lumvar.ini: no Port is set; no serial port is opened."},
        {"[DATA]\r\nPort=\r\n", "Lumvar.ini: Port is empty; no serial port is opened."},
        {"[DATA]\r\nPort= \t\r\n", "Lumvar.ini: Port is empty; no serial port is opened."},
        {"[DATA]\r\nPort=0\r\n", "Lumvar.ini: Port=0 is not a port number; no serial port is opened."},
        {"[DATA]\r\nPort=-1\r\n", "Lumvar.ini: Port=-1 is not a port number; no serial port is opened."},
        {"[DATA]\r\nPort=x\r\n", "Lumvar.ini: Port=x is not a port number; no serial port is opened."},
        {"[DATA]\r\nPort=abc\r\n", "Lumvar.ini: Port=abc is not a port number; no serial port is opened."},
        {"[DATA]\r\nPort=4x\r\n", "Lumvar.ini: Port=4x is not a port number; no serial port is opened."},
    };
    for (const auto& start : starts) {
        const char* ini = start.ini;
        home.writeFile("Lumvar.ini", ini);
        // New fakes for each start: FormCreate sets the status to 1, and a bridge over the same
        // mailbox would then end as a second one.
        FakeParts fakes;
        RecordingView view;
        KeyboardBridge bridge(fakes.parts(&view));
        ASSERT_TRUE(bridge.FormCreate());
        EXPECT_EQ(fakes.mailbox.status, 1);
        EXPECT_EQ(view.status, 1);
        EXPECT_FALSE(view.portUsable) << ini;
        // No request is posted, so a later Timer2Timer finds nothing to open. "Port=4x" is refused
        // as a whole and not read as 4.
        EXPECT_EQ(fakes.mailbox.portRequest, 0) << ini;
        EXPECT_EQ(bridge.iniPath(), home.path() / "Lumvar.ini");
        EXPECT_EQ(view.problem, start.notice) << ini;
        // The start-up ran with the log off; the notice is kept and appears once the log is
        // switched on.
        bridge.setDebugLog(true);
        EXPECT_EQ(view.lines, std::vector<std::string>{start.notice}) << ini;
    }
    home.writeFile("Lumvar.ini", "[DATA]\r\nPort=3\r\n");
    FakeParts fakes;
    RecordingView view;
    KeyboardBridge bridge(fakes.parts(&view));
    ASSERT_TRUE(bridge.FormCreate());
    // A valid port is left as a posted request; FormCreate itself does not open the line.
    EXPECT_EQ(fakes.mailbox.portRequest, 3);
    EXPECT_EQ(view.port, 3);
    EXPECT_TRUE(view.portUsable);
    EXPECT_TRUE(view.problem.empty());
}

// Found in use: an adapter unplugged under a running bridge left the window light orange, the status at
// "keyboard present" and the log silent, while no key reached the chart program any more.
TEST_F(Bridge, APortThatVanishesIsClosedAndTold) {
    tick("\x02" "A00\x03");
    ASSERT_EQ(fakes.mailbox.status, 2);
    fakes.line.gone = true;
    // No bytes arrive in this tick, and still the loss is noticed, so a dead line is found without
    // waiting for a key.
    tick();
    EXPECT_FALSE(bridge->portOpen());
    EXPECT_EQ(fakes.line.closes, 1);
    EXPECT_EQ(fakes.mailbox.status, 1);
    EXPECT_EQ(view.status, 1);
    EXPECT_FALSE(view.portUsable);
    // The text names the port and carries the line's lastError in the middle, and the same text
    // goes to the log and to the window.
    const std::string told = "Serialport 4 lost: read: Input/output error; no keyboard until a port is opened again.";
    EXPECT_EQ(view.lines.back(), told);
    EXPECT_EQ(view.problem, told);

    // The pump idles until a port request opens a line again.
    fakes.line.gone = false;
    tick(frame("12"));
    EXPECT_TRUE(fakes.mailbox.commands.empty());
    // The earlier request was used up when the port first opened, so a new one has to be posted;
    // the bridge does not reopen by itself.
    fakes.mailbox.portRequest = 4;
    bridge->Timer2Timer();
    EXPECT_TRUE(bridge->portOpen());
    EXPECT_TRUE(view.portUsable);
    // A successful open also takes the old problem text off the window.
    EXPECT_TRUE(view.problem.empty());
}

TEST(KeyboardBridgeStart, WithoutPointerControlKeysStillPass) {
    orveld::testing::TempProgramFolder home;
    home.writeFile("Lumvar.ini", "[DATA]\r\nPort=2\r\n");
    FakeParts fakes;
    fakes.pointer.usable = false;
    RecordingView view;
    KeyboardBridge bridge(fakes.parts(&view));
    ASSERT_TRUE(bridge.FormCreate());
    bridge.setDebugLog(true);
    bridge.Timer2Timer();
    // The movement comes before the key in the same tick, so the key passes only if an unusable
    // pointer does not end the tick.
    fakes.line.incoming = frame("50,8") + frame("12,1");
    bridge.Timer1Timer();
    EXPECT_EQ(fakes.mailbox.commands, (std::vector<std::int32_t>{(12 << 16) | 1}));
    EXPECT_NE(std::find(view.lines.begin(), view.lines.end(), "no pointer control under Wayland"), view.lines.end());
}

// Switching the log off and on again keeps the lines it already has, and blank lines are not
// added.
TEST_F(Bridge, DebugLogKeepsAtMostTwoHundredLinesAndOnlyWhileOn) {
    bridge->setDebugLog(false);
    const auto before = bridge->logLines().size();
    bridge->AddLogLine("not kept");
    EXPECT_EQ(bridge->logLines().size(), before);
    bridge->setDebugLog(true);
    bridge->AddLogLine("   ");
    EXPECT_EQ(bridge->logLines().size(), before);
    while (bridge->logLines().size() <= kMaxLogLines) bridge->AddLogLine("line " + std::to_string(bridge->logLines().size()));
    // The log may hold one line more than kMaxLogLines. The next line then removes
    // kLogLinesDropped of them in one go, so trimming is not needed for each line.
    EXPECT_EQ(bridge->logLines().size(), kMaxLogLines + 1);
    bridge->AddLogLine(" last ");   // kept untrimmed
    EXPECT_EQ(bridge->logLines().size(), kMaxLogLines + 2 - kLogLinesDropped);
    EXPECT_EQ(bridge->logLines().back(), " last ");
    // The view is told how many lines went, so that its own list can drop the same number.
    EXPECT_EQ(view.removedTotal, static_cast<int>(kLogLinesDropped));
}

// The caption names what the next click will do, and the click returns the caption that applies
// afterwards. The entry starts the program with "/s".
TEST_F(Bridge, AutostartButtonTogglesTheEntryAndItsCaption) {
    EXPECT_EQ(bridge->RegStartCaption(), "&Reg LUMVAR");
    EXPECT_EQ(bridge->btnRegStartClick(), "&UnReg LUMVAR");
    EXPECT_EQ(fakes.autostart.command, "/opt/orveld/Lumvar /s");
    EXPECT_TRUE(bridge->IsAutostartRegistered());
    EXPECT_EQ(bridge->btnRegStartClick(), "&Reg LUMVAR");
    EXPECT_FALSE(bridge->IsAutostartRegistered());
}

// A window handle of 0 means that the chart program has published no window, so there is nobody to
// ask.
TEST_F(Bridge, ClosingAsksTheChartProgramToCloseOnlyWhenItPublishedAWindow) {
    bridge->FormCloseQuery();
    EXPECT_EQ(fakes.closer.requests, 0);
    fakes.mailbox.windowHandle = 0x4a00007;
    // Closes the line and sets the status to 0. The request to the chart program does not depend
    // on an open port, as the next call shows.
    bridge->btnCloseClick();
    bridge->FormCloseQuery();
    EXPECT_EQ(fakes.closer.requests, 1);
    EXPECT_FALSE(fakes.line.isOpen());
    EXPECT_EQ(fakes.mailbox.status, 0);
}

}  // namespace
}  // namespace orveld::lumvar
