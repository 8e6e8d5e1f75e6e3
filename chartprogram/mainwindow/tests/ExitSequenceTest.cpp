// The exit: refusals, the two questions, what runs in which order, and when the computer is switched off.
#include "chartprogram/mainwindow/ExitSequence.h"

#include "chartprogram/mainwindow/MainWindowState.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace orveld {
namespace {

// Every hook writes its name to one log, so a test can compare the whole order of the exit with a
// list and see at once a step that is missing, added or moved.
class ExitSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetMainWindowStateForTesting();
        // Start-up counts as finished here, since the keyboard and track steps run only then.
        mainWindowState().SystemReady = true;
    }
    void TearDown() override { resetMainWindowStateForTesting(); }

    // Hooks that log every step; the questions take their answers in order.
    ExitHooks logging() {
        ExitHooks h;
        // Makes a hook that logs a fixed name. The inner lambda keeps the pointer after step has
        // returned, which holds because the names passed are string literals.
        const auto step = [this](const char* name) { return [this, name] { log.emplace_back(name); }; };
        h.StationLinkActive = [this] { return stationLink; };
        h.MovePointerForMessage = step("pointer");
        h.ExitButtonHint = [] { return std::string("Exit Orveld?"); };
        h.AskYes = [this](const std::string& text, bool) {
            log.push_back("ask:" + text);
            // With no answer left the reply is No. The question is logged before this, so one the
            // test did not expect still shows in the log and cannot lead on to the power-off step.
            if (answers.empty()) return false;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        };
        h.SaveSettings = [this](bool restore) { log.push_back(restore ? "save(1)" : "save(0)"); };
        h.MonitorExit = step("monitor");
        h.KeyboardBacklight = step("backlight");
        h.CameraOff = step("camera");
        h.EndRouteOutput = step("route");
        h.Wait = [this](int ms) { log.push_back("wait " + std::to_string(ms)); };
        h.WeatherDownloadShutdown = step("weather");
        h.KeyboardExitText = step("A02");
        h.HeartbeatStop = step("heartbeat 0");
        h.SaveTrackPosition = step("track");
        h.CloseSockets = step("sockets");
        h.StopTimers = step("timers");
        h.SaveNavtexMessages = step("navtex");
        h.CloseStartPrograms = step("start programs");
        h.ShutdownSystem = step("shutdown system");
        h.PowerOff = [this] {
            log.emplace_back("power off");
            return true;
        };
        h.Quit = step("quit");
        return h;
    }

    std::vector<std::string> log;
    std::deque<bool> answers;
    // 0 means no link; both 1 and 2 make the exit refuse.
    int stationLink = 0;
};

TEST_F(ExitSequenceTest, ExitButtonWithBothAnswersYesSwitchesTheComputerOff) {
    ExitSequence exit(logging());
    answers = {true, true};
    exit.Execute(true);
    // RouteActivated is not set here, so the route step and its wait are absent. Powering off also
    // takes the place of closing the start programs, which appears only when the computer stays
    // on.
    const std::vector<std::string> expected = {
        "pointer", "ask:Exit Orveld?", "pointer", "ask:Do you really want to switch off Orveld computer ?",
        "track", "save(1)", "monitor", "backlight", "camera", "weather", "A02", "heartbeat 0", "sockets", "timers",
        "navtex", "wait 500", "shutdown system", "power off", "quit"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(exit.switchedOff());
    EXPECT_TRUE(mainWindowState().ShutdownInProgress);
}

TEST_F(ExitSequenceTest, ANoLeavesTheProgramRunningAsItWas) {
    // The first round says No to leaving the program, the second says Yes to that and No to
    // switching off.
    for (const std::deque<bool>& a : {std::deque<bool>{false}, std::deque<bool>{true, false}}) {
        SetUp();
        log.clear();
        answers = a;
        ExitSequence exit(logging());
        exit.Execute(true);
        // Nothing but the questions: sockets, heartbeat and timers stay as they were.
        for (const std::string& s : log) EXPECT_TRUE(s == "pointer" || s.rfind("ask:", 0) == 0) << s;
        EXPECT_FALSE(mainWindowState().ShutdownInProgress);
        EXPECT_FALSE(exit.switchedOff());
    }
}

TEST_F(ExitSequenceTest, TheProgramsOwnCallsEndTheProgramWithoutQuestionsAndNeverSwitchOff) {
    mainWindowState().RouteActivated = true;
    ExitSequence exit(logging());
    exit.Execute(false);
    // The active route adds "route" and a first "wait 500" between the camera and the weather
    // step; the second wait comes before the system shutdown as usual.
    const std::vector<std::string> expected = {"track", "save(1)", "monitor", "backlight", "camera", "route", "wait 500",
                                               "weather", "A02", "heartbeat 0", "sockets", "timers",
                                               "navtex", "wait 500", "shutdown system", "start programs", "quit"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(exit.switchedOff());
    // A second call during the exit is ignored.
    log.clear();
    exit.Execute(true);
    EXPECT_TRUE(log.empty());
}

TEST_F(ExitSequenceTest, ServiceModeAsksOnceAndEndsTheProgram) {
    mainWindowState().ServiceMode = true;
    ExitSequence exit(logging());
    // One answer is enough, as service mode leaves out the question about switching off. The count
    // below proves that it was not asked.
    answers = {true};
    exit.Execute(true);
    EXPECT_EQ(log[1], "ask:Exit Orveld?");
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("ask:", 0) == 0; }), 1);
    EXPECT_EQ(log[2], "track");
    EXPECT_EQ(log[3], "save(1)");   // with a sender the colours are restored
    EXPECT_EQ(std::count(log.begin(), log.end(), "power off"), 0);
    EXPECT_EQ(log.back(), "quit");
    // From the program in service mode: the system colours are not restored.
    SetUp();
    mainWindowState().ServiceMode = true;
    log.clear();
    ExitSequence again(logging());
    again.Execute(false);
    // Stops the test here if the log is too short, since the next line reads its second entry.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "save(0)");
}

// Service mode is an installation's setting: only [Setup] service_mode=1 turns it on.
TEST(ServiceModeSetting, OnlyServiceModeOneInSetupTurnsItOn) {
    // Section and key match in either case, but the value must be 1: "yes" does not count, nor
    // does the key under [Options]. A missing file means off.
    const struct {
        const char* file;   // nullptr: no Mirrow.ini
        bool on;
    } cases[] = {
        {nullptr, false},
        {"[Setup]\r\nmonitor_alarm=0\r\n", false},
        {"[Setup]\r\nservice_mode=1\r\n", true},
        {"[setup]\r\nSERVICE_MODE=1\r\n", true},
        {"[Setup]\r\nservice_mode=0\r\n", false},
        {"[Setup]\r\nservice_mode=yes\r\n", false},
        {"[Options]\r\nservice_mode=1\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        // A new folder for each case, so that no Mirrow.ini of an earlier case is read.
        testing::TempProgramFolder home;
        if (c.file) home.writeFile("Mirrow.ini", c.file);
        EXPECT_EQ(ReadServiceModeSetting(home.path() / "Mirrow.ini"), c.on);
    }
}

TEST_F(ExitSequenceTest, AnActiveStationLinkRefusesSilently) {
    for (int active : {1, 2}) {
        SetUp();
        log.clear();
        stationLink = active;
        ExitSequence exit(logging());
        exit.Execute(true);
        // The program's own call is refused just like the button, without a question or a step,
        // and ShutdownInProgress stays false.
        exit.Execute(false);
        EXPECT_TRUE(log.empty()) << active;
        EXPECT_FALSE(mainWindowState().ShutdownInProgress);
    }
}

TEST_F(ExitSequenceTest, BeforeStartUpFinishedTheKeyboardAndTrackStepsAreLeftOut) {
    // Undoes the SystemReady that SetUp gave; the exit must still run through to "quit" without
    // the three steps.
    mainWindowState().SystemReady = false;
    ExitSequence exit(logging());
    exit.Execute(false);
    for (const char* s : {"backlight", "A02", "track"}) EXPECT_EQ(std::count(log.begin(), log.end(), s), 0) << s;
    EXPECT_EQ(log.back(), "quit");
}

}  // namespace
}  // namespace orveld
