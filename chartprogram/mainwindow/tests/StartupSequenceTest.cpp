#include "chartprogram/mainwindow/StartupSequence.h"

#include "chartprogram/startup/ProgramEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace orveld {
namespace {

// Fakes of the start-up steps that record what ran, with FormsCreated as each step saw it.
struct FakeSteps {
    std::vector<std::string> log;
    bool fatalAfterInitSystem = false;
    bool fatalAfterSession = false;
    bool initialised = false;
    bool fatalStop = false;

    StartupHooks hooks() {
        StartupHooks h;
        h.initSystem = [this] {
            log.push_back("InitSystem");
            if (fatalAfterInitSystem) fatalStop = true;
        };
        h.fatalStop = [this] { return fatalStop; };
        h.systemInitialised = [this] { return initialised; };
        h.loadNavtexMessages = [this] { log.push_back("LoadNavtexMessages"); };
        h.initSessionState = [this] {
            log.push_back(std::string("InitSessionState FormsCreated=") + (FormsCreated ? "1" : "0"));
            if (fatalAfterSession) fatalStop = true;
        };
        h.showInfo = [this](std::string_view t) { log.push_back("info:" + std::string(t)); };
        h.finishStartup = [this] { log.push_back("finish"); };
        return h;
    }
};

class StartupSequenceTest : public ::testing::Test {
protected:
    void SetUp() override { FormsCreated = false; }
    void TearDown() override { FormsCreated = false; }
};

TEST_F(StartupSequenceTest, WaitsForTheWindowsThenForTheSystemThenRunsTheSessionStep) {
    FakeSteps steps;
    StartupSequence seq(steps.hooks());

    seq.tick();   // windows not all created yet
    EXPECT_TRUE(steps.log.empty());
    EXPECT_EQ(seq.phase(), StartupPhase::Waiting);

    FormsCreated = true;
    seq.tick();   // system initialisation runs once, then waits for SystemInitialised
    seq.tick();
    EXPECT_EQ(steps.log, (std::vector<std::string>{"InitSystem", "LoadNavtexMessages"}));
    EXPECT_EQ(seq.phase(), StartupPhase::Initialising);
    EXPECT_FALSE(seq.startupComplete());

    steps.initialised = true;
    seq.tick();
    EXPECT_TRUE(seq.startupComplete());
    EXPECT_TRUE(FormsCreated);
    seq.tick();   // the next tick finishes the start-up
    seq.tick();   // later ticks: supervision only
    const std::vector<std::string> expected = {"InitSystem",
                                               "LoadNavtexMessages",
                                               "info:Load initials",
                                               "InitSessionState FormsCreated=0",
                                               "info:Daylight",
                                               "info:System Ready",
                                               "info:Charts Ready",
                                               "info:All Created",
                                               "info:Maximize",
                                               "finish"};
    EXPECT_EQ(steps.log, expected);
    EXPECT_EQ(seq.phase(), StartupPhase::Running);
}

TEST_F(StartupSequenceTest, FatalStopEndsTheStartUp) {
    struct Case {
        const char* name;
        bool afterInitSystem;
        bool afterSession;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"in InitSystem", true, false, {"InitSystem"}},
        {"in InitSessionState",
         false,
         true,
         {"InitSystem", "LoadNavtexMessages", "info:Load initials", "InitSessionState FormsCreated=0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormsCreated = true;
        FakeSteps steps;
        steps.initialised = !c.afterInitSystem;
        steps.fatalAfterInitSystem = c.afterInitSystem;
        steps.fatalAfterSession = c.afterSession;
        StartupSequence seq(steps.hooks());
        for (int i = 0; i < 4; ++i) seq.tick();
        EXPECT_EQ(steps.log, c.log);
        EXPECT_EQ(seq.phase(), StartupPhase::Stopped);
        EXPECT_FALSE(seq.startupComplete());
    }
}

TEST_F(StartupSequenceTest, FailedSessionStepLeavesFormsCreatedClearAndIsNotRetried) {
    FormsCreated = true;
    FakeSteps steps;
    steps.initialised = true;
    StartupHooks hooks = steps.hooks();
    int sessionRuns = 0;
    hooks.initSessionState = [&] {
        ++sessionRuns;
        throw std::runtime_error("bad settings");
    };
    StartupSequence seq(std::move(hooks));
    EXPECT_THROW(seq.tick(), std::runtime_error);
    EXPECT_FALSE(FormsCreated);   // the timers stay idle
    seq.tick();
    EXPECT_EQ(sessionRuns, 1);
    EXPECT_FALSE(seq.startupComplete());
}

// Found 2026-12: a damaged dta4.res and a damaged AIO store together left the chart at "1:---" with the box
// "The overview chart view cannot show this scale.": the AIO store's message box, shown while the chart views
// were being set up, ran a nested loop whose start-up tick went on to the session step and placed the chart on
// views not yet ready. A tick inside the first step (a message box's nested loop) does nothing, and the
// other timers are held too.
TEST_F(StartupSequenceTest, ATickInsideTheFirstStepDoesNotRunTheNextSteps) {
    for (const char* step : {"InitSystem", "InitChartSystem", "AfterChartSystem"}) {
        SCOPED_TRACE(step);
        FormsCreated = true;
        FakeSteps steps;
        StartupHooks hooks = steps.hooks();
        StartupSequence* sequence = nullptr;
        const auto box = [&](const char* name) {
            steps.log.push_back(name);
            if (std::string(name) == "InitSystem") steps.initialised = true;   // as InitSystem ends
            if (std::string(name) != step) return;
            steps.log.push_back(std::string("box FormsCreated=") + (FormsCreated ? "1" : "0"));
            sequence->tick();   // the box's nested loop
        };
        hooks.initSystem = [&] { box("InitSystem"); };
        hooks.initChartSystem = [&] { box("InitChartSystem"); };
        hooks.afterChartSystem = [&] { box("AfterChartSystem"); };
        hooks.placeChart = [&] { steps.log.push_back("PlaceChart"); };
        StartupSequence seq(std::move(hooks));
        sequence = &seq;
        seq.tick();
        std::vector<std::string> expected = {"InitSystem", "LoadNavtexMessages", "InitChartSystem", "AfterChartSystem"};
        expected.insert(std::find(expected.begin(), expected.end(), step) + 1, "box FormsCreated=0");
        for (const char* next : {"info:Load initials", "InitSessionState FormsCreated=0", "info:Daylight", "info:System Ready",
                                 "PlaceChart", "info:Charts Ready", "info:All Created"})
            expected.push_back(next);
        EXPECT_EQ(steps.log, expected);
        EXPECT_TRUE(FormsCreated);
        EXPECT_TRUE(seq.startupComplete());
    }
}

TEST_F(StartupSequenceTest, WithoutASystemInitialisationTheStartUpGoesStraightOn) {
    FormsCreated = true;
    int finished = 0;
    StartupHooks hooks;
    hooks.finishStartup = [&] { ++finished; };
    StartupSequence seq(std::move(hooks));
    seq.tick();
    EXPECT_TRUE(seq.startupComplete());
    seq.tick();
    EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace orveld
