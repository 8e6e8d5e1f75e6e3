// The console keyboards on the main window: key commands through the stand-in keyboard library into
// the console key handler, the 300 ms repeat guard and the multi-tap entry counted by the 20 ms tick, the
// third kind's bit codes with the acknowledgement guard of the 100 ms tick, and the console functions.
#include "chartprogram/mainwindow/ConsoleKeys.h"

#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/KeyboardWiring.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "platform/keyboard/OptionalLibraries.h"
#include "platform/os/OptionalLibrary.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orveld {
namespace {

// Arbitrary window handle passed to every binding of the keyboard libraries; the tests never check
// it.
constexpr std::intptr_t kWindow = 4711;
// A command word carries the key code in its high 16 bits and a value in the low 16. Code 19
// becomes 0x00130000 with value 0; the knob test fills the low half itself.
constexpr std::int32_t command(int code) { return code << 16; }

// The console keyboard library stand-in (see KeyboardWiringTest), installed as "ravk".
class StandInLibrary {
public:
    explicit StandInLibrary(const testing::TempProgramFolder& home) : m_file(home.path() / "libravk.so") {
        std::filesystem::copy_file(ORVELD_FAKE_KEYBOARD_LIBRARY, m_file);
    }
    // The third kind is switched off while the library is still loaded, then the handle is
    // released and the copy deleted. The rebinding comes last, so that it no longer finds the copy
    // and the next test does not start with this one's library.
    ~StandInLibrary() {
        if (m_lib) m_lib->symbol<void (*)(int)>("fake_kind3")(0);
        m_lib.reset();
        std::filesystem::remove(m_file);
        keyboard::BindOptionalLibraries(kWindow);
    }
    // kind3: the third keyboard kind answers too; console: the console keyboard answers.
    void bind(bool kind3, bool console = true) {
        keyboard::BindOptionalLibraries(kWindow);
        // A second handle on the library that was just bound, used for its fake_ control
        // functions. The reset has to come before the two switches, or it could undo them.
        m_lib = std::make_unique<os::OptionalLibrary>("ravk");
        m_lib->symbol<void (*)()>("fake_reset")();
        m_lib->symbol<void (*)(int)>("fake_kind3")(kind3 ? 1 : 0);
        m_lib->symbol<void (*)(int)>("fake_console")(console ? 1 : 0);
    }
    // The push and hold helpers use m_lib unchecked, so bind() must have run before them.
    void push(std::int32_t word) { m_lib->symbol<void (*)(int)>("fake_push")(word); }
    // The codes are bit patterns; the cast only fits them to the int parameter.
    void pushKind3(std::uint32_t code) { m_lib->symbol<void (*)(int)>("fake_push_kind3")(static_cast<int>(code)); }
    void holdLeds(bool held) { m_lib->symbol<void (*)(int)>("fake_hold_leds")(held ? 1 : 0); }

private:
    std::filesystem::path m_file;
    std::unique_ptr<os::OptionalLibrary> m_lib;
};

// Turns key numbers into readable names, so that a failed comparison shows keys and not numbers.
// The named keys are tested before the character range, and a key outside both comes out as "?"
// with its number, which makes an unexpected key visible in the typed list.
std::string keyName(int key) {
    if (key == consolekey::kBackspace) return "BS";
    if (key == consolekey::kTab) return "Tab";
    if (key == consolekey::kEnter) return "Enter";
    if (key == consolekey::kEscape) return "Esc";
    if (key == consolekey::kCapsLock) return "Caps";
    if (key == consolekey::kSpace) return "Space";
    if (key == consolekey::kF7) return "F7";
    if (key == consolekey::kF9) return "F9";
    if (key >= '0' && key <= 'Z') return std::string(1, static_cast<char>(key));
    return "?" + std::to_string(key);
}

// Replaces the main window by recorders: typed holds the keys sent, ran the commands started, down
// the pressed buttons. Console keyboard codes go through press(), the wiring and HandleConsoleKey;
// codes of the third kind are fetched by PollConsoleKeyboard from the 20 ms tick. Tests that need
// no library call the keys object directly.
class ConsoleKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The state behind the handlers is global, so it is reset before and after each test.
        reset();
        FormsCreated = true;
        mainWindowState().SystemReady = true;
        ownShipState().ownLatitude = 91.0;   // no position: the main tick's own-ship step stays out
        ConsoleKeyHooks& h = keys.hooks();
        h.KeyDown = [this](int key) { typed.push_back(keyName(key)); };
        h.Run = [this](std::string_view name) { ran.emplace_back(name); };
        // ButtonDown and SetButton share one set, so a button pressed by the handler reads back as
        // pressed on the next key. The target step test depends on this.
        h.ButtonDown = [this](std::string_view name) { return down.count(std::string(name)) > 0; };
        h.SetButton = [this](std::string_view name, bool isDown) {
            if (isDown) down.insert(std::string(name));
            else down.erase(std::string(name));
        };
        h.ScaleIndex = [this] { return scaleIndex; };
        // Records the call besides storing the index, so a test can tell an unchanged scale from
        // one that was applied again.
        h.ApplyScaleIndex = [this](int index) {
            scaleIndex = index;
            ran.push_back("SetChartScale");
        };
        // Counts down the alerts: with 1 the first call answers true and leaves 0, and later calls
        // answer false.
        h.AcknowledgeAlerts = [this](int, int, int) { return alertsToAcknowledge-- > 0; };
        // Looks the function up at each call, because the library is bound only after SetUp.
        // Without it the answer is 0.
        h.KeypadStatus = [] {
            const auto& libs = keyboard::optionalLibraries();
            return libs.RAVBGetStat ? libs.RAVBGetStat() : 0;
        };
        h.KeypadKey = [] {
            const auto& libs = keyboard::optionalLibraries();
            return libs.RAVBGetKB ? libs.RAVBGetKB() : 0;
        };
        h.OwnSog = [this] { return sog; };
        h.HandleMarkKey = [this](int key) { ran.push_back("Mark" + std::to_string(key)); };
        h.CurrentRouteId = [this] { return routeId; };
        h.Show = [this](std::string_view name, bool on) { ran.push_back(std::string(on ? "Show " : "Hide ") + std::string(name)); };
    }
    void TearDown() override {
        reset();
        FormsCreated = false;
    }
    static void reset() {
        resetMainWindowStateForTesting();
        resetRequestFlagsForTesting();
        resetBearingToolStateForTesting();
        resetChartInputStateForTesting();
        resetSensorTimeoutsForTesting();
        resetOwnShipStateForTesting();
    }
    // Time passes: the 20 ms thread tick counts the key repeat, the 100 ms main tick the acknowledgement guard.
    void advanceMs(int ms) {
        // Runs in whole 20 ms steps, rounding up, with a main tick on every fifth. 400 ms gives 20
        // thread ticks and 4 main ticks. The count starts anew in each call, so 520 ms gives 5
        // main ticks and the last 20 ms are not carried over.
        for (int t = 0; t < ms; t += 20) {
            clock.advanceMs(20);
            timers.ThreadTimer20ms();
            if ((t / 20) % 5 == 4) mainTick.Tick();
        }
    }
    // A key command through the library and the keypad tick.
    void press(int code) {
        // Needs startWiring() first, since the wiring does not exist before it.
        library.push(command(code));
        wiring->KeypadTick();
    }
    void startWiring(bool kind3 = false) {
        // The library is bound before the wiring is built, so that the wiring finds the keyboard
        // there.
        library.bind(kind3);
        wiring = std::make_unique<KeyboardWiring>();
        wiring->handleConsoleKey = [this](int code, int value) { keys.HandleConsoleKey(code, value); };
        // The third kind is polled by the main window's 20 ms tick, as in the program.
        mainWindowState().KeypadKind3Present = kind3;
        timers.hooks().PollConsoleKeyboard = [this] { return keys.PollConsoleKeyboard(); };
    }

    testing::TempProgramFolder home;
    testing::FakeClock clock;
    // Declared after home because it copies into that folder; destruction in reverse order then
    // removes the copy while the folder still exists.
    StandInLibrary library{home};
    std::unique_ptr<KeyboardWiring> wiring;
    ConsoleKeys keys;
    SecondaryTimers timers;   // no hooks: the tick only counts (the keypad is drained by press())
    // Must stand before mainTick, which is constructed with it.
    OwnShipStep own;
    MainTick mainTick{MainTickHooks{}, own};
    std::vector<std::string> typed;
    std::vector<std::string> ran;
    std::set<std::string> down;
    int scaleIndex = 10;
    int alertsToAcknowledge = 0;
    double sog = 0;
    int routeId = 0;
};

// Code 19 carries 2, A, B, C. Each further tap first sends a backspace to take back the character
// before, so the fifth press replaces C by 2 again.
TEST_F(ConsoleKeysTest, TextEntryCyclesThroughTheLettersAndBack) {
    startWiring();
    ConsoleKeyMode = 2;
    for (int i = 0; i < 5; ++i) {
        press(19);
        advanceMs(400);   // each press 300 to 780 ms after the one before
    }
    EXPECT_EQ(typed, (std::vector<std::string>{"2", "BS", "A", "BS", "B", "BS", "C", "BS", "2"}));
}

// Code 26 has four letters, one more than code 19, so five presses only reach Z and the wrap to
// the digit takes a sixth.
TEST_F(ConsoleKeysTest, NineEndsOnZAndTheSixthPressGivesNine) {
    startWiring();
    ConsoleKeyMode = 2;
    for (int i = 0; i < 5; ++i) {
        press(26);
        advanceMs(400);
    }
    ASSERT_EQ(typed.back(), "Z");
    EXPECT_EQ(typed, (std::vector<std::string>{"9", "BS", "W", "BS", "X", "BS", "Y", "BS", "Z"}));
    press(26);
    EXPECT_EQ(typed, (std::vector<std::string>{"9", "BS", "W", "BS", "X", "BS", "Y", "BS", "Z", "BS", "9"}));
}

TEST_F(ConsoleKeysTest, AfterTheTapWindowANewCharacterStarts) {
    startWiring();
    ConsoleKeyMode = 2;
    press(19);
    advanceMs(400);
    press(19);        // "A"
    advanceMs(1000);  // 300 ms guard + 480 ms window passed
    // No backspace goes before this 2: the A is finished and must stay.
    press(19);        // a new "2"
    EXPECT_EQ(typed, (std::vector<std::string>{"2", "BS", "A", "2"}));
}

// In mode 1 a second press adds a digit instead of replacing the one before. The 320 ms wait only
// has to clear the repeat guard.
TEST_F(ConsoleKeysTest, DigitEntryTypesTheDigitAgain) {
    startWiring();
    ConsoleKeyMode = 1;
    press(19);
    advanceMs(320);
    press(19);
    EXPECT_EQ(typed, (std::vector<std::string>{"2", "2"}));
}

TEST_F(ConsoleKeysTest, PositionEntryGivesTheHemisphereLetters) {
    startWiring();
    ConsoleKeyMode = 3;
    press(23);
    advanceMs(400);
    press(23);
    // Unlike in text entry, no backspace comes between the two: the N is added after the 6, which
    // stays as part of the position. Code 28 below has no such letter and replaces its 0 by
    // another 0.
    EXPECT_EQ(typed, (std::vector<std::string>{"6", "N"}));
    advanceMs(1000);
    typed.clear();
    press(28);
    advanceMs(400);
    press(28);
    EXPECT_EQ(typed, (std::vector<std::string>{"0", "BS", "0"}));
}

TEST_F(ConsoleKeysTest, OneHasNoLettersAndTypesOneAgain) {
    startWiring();
    ConsoleKeyMode = 2;
    press(18);
    advanceMs(400);
    press(18);
    EXPECT_EQ(typed, (std::vector<std::string>{"1", "BS", "1"}));
    // Tap counts beyond any letter group are included: a typing code must give a character for
    // each of them, never 0.
    for (int target : {0, 1, 2, 3})
        for (int taps = 0; taps < 8; ++taps) {
            EXPECT_EQ(MultiTapCharacter(18, taps, target), '1');
            EXPECT_NE(MultiTapCharacter(19, taps, target), 0);
        }
    EXPECT_EQ(MultiTapCharacter(19, 4, 2), '2');   // past its group: the digit
    EXPECT_EQ(MultiTapCharacter(27, 1, 2), 0);     // not a typing code
    EXPECT_EQ(MultiTapCharacter(28, 1, 2), consolekey::kSpace);
}

// Index 10 goes to 9 with the first press and stays there for the repeat at 100 ms. Code 35 brings
// it back to 10, and its own repeat counts again once 300 ms have passed, giving 11.
TEST_F(ConsoleKeysTest, ARepeatWithin300MsIsIgnoredAndOtherCodesAct) {
    startWiring();
    press(36);
    advanceMs(100);
    press(36);   // ignored
    EXPECT_EQ(scaleIndex, 9);
    press(35);   // another code acts at once
    EXPECT_EQ(scaleIndex, 10);
    advanceMs(300);
    press(35);
    EXPECT_EQ(scaleIndex, 11);
    EXPECT_EQ(mainWindowState().timers.LastConsoleKey, 35);
}

// The scale index runs from 0 to 19. At either end the handler must not apply the scale at all,
// which the empty ran list proves. The two calls use different codes, so the repeat guard does not
// swallow the second.
TEST_F(ConsoleKeysTest, ZoomStopsAtTheEndsOfTheLadder) {
    scaleIndex = 19;
    keys.HandleConsoleKey(35, 0);
    EXPECT_EQ(scaleIndex, 19);
    scaleIndex = 0;
    keys.HandleConsoleKey(36, 0);
    EXPECT_EQ(scaleIndex, 0);
    EXPECT_TRUE(ran.empty());
}

TEST_F(ConsoleKeysTest, UnknownCodesDoNothing) {
    for (int code : {-5, 0, 1, 9, 16, 38, 39, 46, 999, 65535}) {
        keys.HandleConsoleKey(code, 0);
        advanceMs(400);
    }
    EXPECT_TRUE(typed.empty());
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(scaleIndex, 10);
}

// While the video is switched away, the zoom key is used up by the restoring and the scale stays
// at 10. Code 15 is the exception: it restores the monitor and also carries out its own command,
// with both Std buttons pressed.
TEST_F(ConsoleKeysTest, VideoSwitchedKeyOnlyRestoresTheMonitor) {
    bool switched = true;
    keys.hooks().VideoSwitched = [&] { return switched; };
    keys.HandleConsoleKey(36, 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"RestoreMonitorVideoInput"}));
    EXPECT_EQ(scaleIndex, 10);
    ran.clear();
    keys.HandleConsoleKey(15, 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"RestoreMonitorVideoInput", "StdExecute"}));
    EXPECT_TRUE(down.count("StdBtn") && down.count("StdBtn2"));
}

TEST_F(ConsoleKeysTest, KeypadOpensTheEblAndTheKnobTurnsIt) {
    startWiring();
    press(11);   // EBL 1 opens, lit
    EXPECT_TRUE(bearingToolState().ebl[0].panelVisible);
    EXPECT_EQ(ran.back(), "LayoutPanels");
    // The low half is the knob's movement: 5 counts turn the line by 2.5 degrees, half a degree
    // each.
    library.push((40 << 16) | 0x0005);   // the knob: +2.5 degrees
    wiring->KeypadTick();
    EXPECT_NEAR(bearingToolState().ebl[0].value, 2.5, 1e-4);
    // The offset key toggles the offset of the selected EBL at the cursor.
    chartInputState().CursorPos = GeoPoint{100, 200};
    advanceMs(400);
    press(21);
    EXPECT_TRUE(bearingToolState().ebl[0].offset);
    EXPECT_EQ(bearingToolState().ebl[0].origin, (GeoPoint{100, 200}));
}

// With the radar targets shown, the key brings in AIS and runs only the AIS command.
TEST_F(ConsoleKeysTest, TargetKeyShowsTheOtherTargets) {
    down = {"Arpa1Btn", "Arpa1Btn2"};
    keys.HandleConsoleKey(37, 0);
    EXPECT_TRUE(down.count("AisBtn"));
    EXPECT_EQ(ran, (std::vector<std::string>{"AisExecute"}));
}

TEST_F(ConsoleKeysTest, ThirdKindAcknowledgesWithoutScrollingForOneSecond) {
    startWiring(true);
    ASSERT_TRUE(keyboard::optionalLibraries().lampKeyboardPresent());
    // One alert waits, so the first press acknowledges it. Later presses find none and would
    // scroll at once if the guard did not hold them back.
    alertsToAcknowledge = 1;
    library.pushKind3(0x00040000u);
    timers.ThreadTimer20ms();
    EXPECT_EQ(requestFlags().AckKeyGuard, kAckKeyGuardTicks);
    EXPECT_TRUE(std::find(ran.begin(), ran.end(), "btnScrollSWClick") == ran.end());
    // Within the second the key neither acknowledges nor scrolls.
    advanceMs(500);
    library.pushKind3(0x20040000u);
    timers.ThreadTimer20ms();
    EXPECT_TRUE(std::find(ran.begin(), ran.end(), "btnScrollSWClick") == ran.end());
    // 500 and 520 ms give 5 main ticks each, which brings the guard to 0. The direct thread ticks
    // in this test do not count it down.
    advanceMs(520);
    EXPECT_EQ(requestFlags().AckKeyGuard, 0);
    library.pushKind3(0x00040000u);
    timers.ThreadTimer20ms();
    EXPECT_EQ(ran.back(), "btnScrollSWClick");
    EXPECT_FALSE(down.count("AutoBtn"));
}

// The poll answers false when no key waits, yet it must still take over the held state of the
// lamps from the status.
TEST_F(ConsoleKeysTest, ThirdKindOnlyReadsTheStatusWhenNoKeyWaits) {
    startWiring(true);
    library.holdLeds(true);
    EXPECT_FALSE(keys.PollConsoleKeyboard());
    EXPECT_TRUE(mainWindowState().KeypadLedsHeld);
    EXPECT_TRUE(ran.empty());
    library.holdLeds(false);
    library.pushKind3(0x40004000u);   // "6"
    library.pushKind3(0x40080000u);   // "0"
    library.pushKind3(0x40100000u);   // Enter
    library.pushKind3(0x12345678u);   // unknown: nothing
    timers.ThreadTimer20ms();             // one tick drains all
    EXPECT_FALSE(mainWindowState().KeypadLedsHeld);
    EXPECT_EQ(typed, (std::vector<std::string>{"6", "0", "Enter"}));
}

// The fixed hooks report the same waiting key at each poll, so each call is one press and no
// library is needed. Without radar data the steps are AIS, then all off; with it, radar 1 joins
// AIS instead.
TEST_F(ConsoleKeysTest, ThirdKindTargetStepAddsAisThenSwitchesAllOff) {
    keys.hooks().ButtonEnabled = [](std::string_view) { return true; };
    keys.hooks().KeypadStatus = [] { return 4 | 0x200; };
    keys.hooks().KeypadKey = [] { return 0x100; };
    EXPECT_TRUE(keys.PollConsoleKeyboard());
    EXPECT_TRUE(down.count("AisBtn"));
    // No radar data: the next press switches all off.
    EXPECT_TRUE(keys.PollConsoleKeyboard());
    EXPECT_FALSE(down.count("AisBtn"));
    // Gives radar 1 a running timeout, which makes it count as delivering data.
    sensorTimeouts().store(7, 5);
    EXPECT_TRUE(keys.PollConsoleKeyboard());   // AIS on
    EXPECT_TRUE(keys.PollConsoleKeyboard());   // radar 1 added
    EXPECT_TRUE(down.count("Arpa1Btn") && down.count("AisBtn"));
}

TEST_F(ConsoleKeysTest, TheMainWindowsTickPollsTheThirdKindWithoutAConsoleKeyboard) {
    library.bind(true, false);
    KeyboardWiring only;
    EXPECT_FALSE(only.KeypadPresent());
    ASSERT_TRUE(keyboard::optionalLibraries().lampKeyboardPresent());
    mainWindowState().KeypadKind3Present = true;
    int polls = 0;
    // Answers true twice and false on the third call, so a single tick must poll three times and
    // then stop.
    timers.hooks().PollConsoleKeyboard = [&] { return ++polls < 3; };
    timers.ThreadTimer20ms();   // drains until nothing waits
    EXPECT_EQ(polls, 3);
}

// Function numbers are separate from key codes: function 12 here has nothing to do with the key of
// code 12.
TEST_F(ConsoleKeysTest, ConsoleFunctions) {
    keys.ExecuteConsoleFunction(0);
    EXPECT_EQ(scaleIndex, 18);
    keys.ExecuteConsoleFunction(3);
    EXPECT_EQ(ran.back(), "OverviewExecute");
    keys.ExecuteConsoleFunction(12);
    EXPECT_EQ(ran.back(), "rbFull2");
    keys.ExecuteConsoleFunction(14);
    EXPECT_EQ(typed.back(), "Esc");
    // 19 only with a route, 20 only from 0.2 kn.
    ran.clear();
    // The fixture starts with route id 0 and speed 0, so both functions must stay silent. The
    // speed of 0.2 below is the limit itself, which already counts as under way.
    keys.ExecuteConsoleFunction(19);
    keys.ExecuteConsoleFunction(20);
    EXPECT_TRUE(ran.empty());
    routeId = 5;
    sog = 0.2;
    keys.ExecuteConsoleFunction(19);
    keys.ExecuteConsoleFunction(20);
    EXPECT_EQ(ran, (std::vector<std::string>{"Show TWpDlg", "Mark122"}));
    // 16 cycles six pages; 18 three schemes.
    int page = 0, scheme = 0;
    keys.hooks().ToolPage = [&] { return page; };
    keys.hooks().SetToolPage = [&](int p) { page = p; };
    keys.hooks().DaylightIndex = [&] { return scheme; };
    keys.hooks().SetDaylightIndex = [&](int s) { scheme = s; };
    std::vector<int> pages;
    // Seven steps, one more than there are pages, show the wrap from page 5 to 0 and the start of
    // a new round.
    for (int i = 0; i < 7; ++i) {
        keys.ExecuteConsoleFunction(16);
        pages.push_back(page);
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
    for (int i = 0; i < 3; ++i) keys.ExecuteConsoleFunction(18);
    EXPECT_EQ(scheme, 0);
    // Other numbers do nothing.
    ran.clear();
    typed.clear();
    // 21 is the first number past the functions, and -1 the first below them.
    for (int n : {-1, 21, 1000}) keys.ExecuteConsoleFunction(n);
    EXPECT_TRUE(ran.empty() && typed.empty());
}

}  // namespace
}  // namespace orveld
