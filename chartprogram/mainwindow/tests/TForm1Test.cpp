#include "chartprogram/mainwindow/TForm1.h"

#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/Splash.h"
#include "platform/os/MessageBox.h"

#include <QtCore/QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace orveld {
namespace {

class TForm1Test : public ::testing::Test {
protected:
    void SetUp() override {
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
    }
    std::vector<os::MessageBoxRequest> boxes;
};

TEST_F(TForm1Test, TitleChartAreaAndTimerIntervals) {
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), "Orveld");
    EXPECT_EQ(form.centralWidget(), form.MapPanel);
    const int intervals[] = {100, 200, 1000, 10000, 5000};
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
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(form.iTimers1->enabled(n), n == 3) << n;

    FormsCreated = true;
    form.iTimers1Timer3();   // no system initialisation installed: the session step runs at once
    EXPECT_TRUE(form.startupComplete());
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(form.iTimers1->enabled(n)) << n;
}

TEST_F(TForm1Test, InitSystemHookRunsOnceAfterTheWindowsExist) {
    TForm1 form;
    int runs = 0;
    bool initialised = false;
    form.startupHooks().initSystem = [&] { ++runs; };
    form.startupHooks().systemInitialised = [&] { return initialised; };
    form.iTimers1Timer3();
    EXPECT_EQ(runs, 0);
    FormsCreated = true;
    form.iTimers1Timer3();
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
    form.applyStoredSettings = [&] { during = SettingsStatus; };
    FormsCreated = true;
    form.iTimers1Timer3();
    EXPECT_EQ(during, 99);
    EXPECT_EQ(SettingsStatus, -1);
}

TEST_F(TForm1Test, FailureWhileApplyingSettingsLeavesTheTimerHandlerAsAnApplicationException) {
    TForm1 form;
    form.applyStoredSettings = [] { throw std::runtime_error("record unreadable"); };
    FormsCreated = true;
    form.iTimers1Timer3();   // must not throw
    EXPECT_EQ(SettingsStatus, 99);
    EXPECT_FALSE(form.startupComplete());
    // Outside the entry's message loop the application shows it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "record unreadable");
}

TEST_F(TForm1Test, FinishingTheStartUpClosesTheSplash) {
    frmSplash = new TfrmSplash;
    frmSplash->show();
    TForm1 form;
    form.show();
    FormsCreated = true;
    form.iTimers1Timer3();
    EXPECT_TRUE(frmSplash->isVisible());
    form.iTimers1Timer3();
    ASSERT_TRUE(frmSplash);
    EXPECT_FALSE(frmSplash->isVisible());
    EXPECT_EQ(form.startup().phase(), StartupPhase::Running);
}

}  // namespace
}  // namespace orveld
