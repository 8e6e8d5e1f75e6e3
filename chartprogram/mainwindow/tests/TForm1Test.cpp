/*
 * Checks how the main window is built and how its start-up advances on ticks of the third timer.
 * The tests call the timer handler directly instead of waiting for it, so each step happens at a
 * known point. Nothing starts until FormsCreated is set; then a tick runs the system
 * initialisation, and once that reports done, the stored settings are applied and the start-up
 * completes. Hooks on the form replace these steps where a test needs to hold one back, observe it
 * or make it fail.
 */
#include "chartprogram/mainwindow/TForm1.h"

#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/SystemInit.h"
#include "platform/os/MessageBox.h"
#include "testing/TempProgramFolder.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"

#include <QtCore/QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace orveld {
namespace {

// Resets the start-up globals on both sides of a test, since one left set would let the next form
// start at once. Message boxes are collected in boxes and answered with Ok, so none can block the
// run.
class TForm1Test : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        mainwindowtest::installTestCharts();
        resetSettingsImageForTesting();
        resetMainSettingsForTesting();
        resetSystemInitialisedForTesting();
        resetFatalStopForTesting();
        FormsCreated = false;
        SettingsStatus = -1;
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        FormsCreated = false;
        SettingsStatus = -1;
        DestroySplash();
        resetSystemInitialisedForTesting();
        std::filesystem::current_path(m_cwd);
    }
    // The real system initialisation runs on the first start-up tick: in a folder of its own.
    testing::TempProgramFolder home;
    std::vector<os::MessageBoxRequest> boxes;
    std::filesystem::path m_cwd;
};

TEST_F(TForm1Test, TitleChartAreaAndTimerIntervals) {
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), "Orveld");
    EXPECT_EQ(form.MapPanel->parentWidget(), form.centralWidget());
    EXPECT_EQ(form.MiniPanel->parentWidget(), form.MainPanel);
    EXPECT_EQ(form.MainPanel->parentWidget(), form.centralWidget());
    const int intervals[] = {100, 200, 1000, 10000, 5000};
    // The timers are numbered from 1, so timer n has intervals[n - 1]; 0 and 6 lie just outside
    // the range and give null.
    for (int n = 1; n <= 5; ++n) {
        ASSERT_NE(form.iTimers1->timer(n), nullptr);
        EXPECT_EQ(form.iTimers1->timer(n)->interval(), intervals[n - 1]) << n;
        EXPECT_FALSE(form.iTimers1->enabled(n)) << n;
    }
    EXPECT_EQ(form.iTimers1->timer(0), nullptr);
    EXPECT_EQ(form.iTimers1->timer(6), nullptr);
}

TEST_F(TForm1Test, OnlyTheStartUpTimerRunsUntilTheSessionStep) {
    TForm1 form;
    form.show();
    // Showing the window enables timer 3 alone, which keeps the periodic work of the others off
    // until the start-up is through.
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(form.iTimers1->enabled(n), n == 3) << n;

    FormsCreated = true;
    form.iTimers1Timer3();   // the system initialisation finishes at once: the session step follows
    EXPECT_TRUE(form.startupComplete());
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(form.iTimers1->enabled(n)) << n;
}

TEST_F(TForm1Test, InitSystemHookRunsOnceAfterTheWindowsExist) {
    TForm1 form;
    int runs = 0;
    bool initialised = false;
    form.startupHooks().initSystem = [&] { ++runs; };
    // Captures by reference, so the test decides on which tick the initialisation counts as
    // finished.
    form.startupHooks().systemInitialised = [&] { return initialised; };
    form.iTimers1Timer3();
    EXPECT_EQ(runs, 0);
    FormsCreated = true;
    form.iTimers1Timer3();
    // Two ticks while the initialisation is still unfinished: the hook must run on the first and
    // not again on the second.
    form.iTimers1Timer3();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(form.startupComplete());
    initialised = true;
    form.iTimers1Timer3();
    EXPECT_TRUE(form.startupComplete());
}

TEST_F(TForm1Test, SettingsStatusIs99OnlyWhileTheStoredSettingsAreApplied) {
    TForm1 form;
    std::int32_t during = 0;
    // Runs in the middle of the tick and so catches the value that is already back at -1 when the
    // handler returns.
    form.applyStoredSettingsForTesting = [&] { during = SettingsStatus; };
    FormsCreated = true;
    form.iTimers1Timer3();
    EXPECT_EQ(during, 99);
    EXPECT_EQ(SettingsStatus, -1);
}

TEST_F(TForm1Test, FailureWhileApplyingSettingsLeavesTheTimerHandlerAsAnApplicationException) {
    TForm1 form;
    form.applyStoredSettingsForTesting = [] { throw std::runtime_error("record unreadable"); };
    FormsCreated = true;
    form.iTimers1Timer3();   // must not throw
    // The exception skips the return to -1, so the status stays at 99 and the start-up is not
    // complete.
    EXPECT_EQ(SettingsStatus, 99);
    EXPECT_FALSE(form.startupComplete());
    // Outside the entry's message loop the application shows it.
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](const auto& b) { return b.text == "record unreadable"; }), 1);
}

TEST_F(TForm1Test, FinishingTheStartUpClosesTheSplash) {
    frmSplash = new TfrmSplash;
    frmSplash->show();
    TForm1 form;
    // The real system initialisation destroys the splash before its small-screen warning; this test
    // is about the last start-up tick.
    form.startupHooks().initSystem = [] {};
    form.startupHooks().systemInitialised = [] { return true; };
    form.show();
    FormsCreated = true;
    form.iTimers1Timer3();
    ASSERT_TRUE(frmSplash);
    EXPECT_TRUE(frmSplash->isVisible());
    // The splash is still visible after the tick that ran the initialisation; it takes this
    // further one to hide it and reach the running phase.
    form.iTimers1Timer3();
    ASSERT_TRUE(frmSplash);
    EXPECT_FALSE(frmSplash->isVisible());
    EXPECT_EQ(form.startup().phase(), StartupPhase::Running);
}

}  // namespace
}  // namespace orveld
