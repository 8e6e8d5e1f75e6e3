// The Setup program as a process, offscreen: it registers "Orveld Setup", a second start ends at once, and
// it refuses to start while the chart program's window is registered.
#include "platform/os/WindowDirectory.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#ifndef SETUP_PATH
#error "SETUP_PATH must name the Setup program"
#endif

namespace {

// Runs the Setup executable as a child process without a display and judges it from outside, by
// its exit code, its standard error and the windows it registers. SetUp points this process and
// the child's environment at the same temporary directories, so a window registered on one side
// can be looked up on the other. Each test starts its children after that and sees them end before
// the directories go.
constexpr int kStartTimeoutMs = 60000;

class SetupProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_home.isValid());
        orveld::os::WindowDirectory::setDirectoryForTesting(m_runtime.path().toStdString() + "/orveld-windows");
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        m_env.insert("ORVELD_HOME", m_home.path());
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        // No real serial port is touched by the program under test.
        for (int n = 1; n <= 12; ++n) m_env.insert(QString("ORVELD_COM%1").arg(n), m_home.path() + "/no-such-tty");
    }
    void TearDown() override { orveld::os::WindowDirectory::setDirectoryForTesting(""); }
    void start(QProcess& p) {
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(m_home.path());
        p.start(SETUP_PATH, {});
        ASSERT_TRUE(p.waitForStarted(kStartTimeoutMs));
    }
    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
};

TEST_F(SetupProcess, OneInstanceOnly) {
    QProcess first;
    start(first);
    QDeadlineTimer deadline(kStartTimeoutMs);
    // waitForFinished(50) serves as the pause between two looks, and a child that dies early ends
    // the loop at once instead of after 60 seconds.
    while (!orveld::os::WindowDirectory::find("TApplication", "Orveld Setup") && !deadline.hasExpired() &&
           first.state() != QProcess::NotRunning)
        first.waitForFinished(50);
    ASSERT_TRUE(orveld::os::WindowDirectory::find("TApplication", "Orveld Setup")) << first.readAllStandardError().toStdString();
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(kStartTimeoutMs);
}

TEST_F(SetupProcess, RefusedWhileTheChartProgramRuns) {
    // The registration has to outlive the child, which looks for it while starting.
    orveld::os::WindowRegistration chartProgram("TApplication", "Orveld");
    ASSERT_TRUE(chartProgram.registered());
    QProcess setup;
    start(setup);
    ASSERT_TRUE(setup.waitForFinished(kStartTimeoutMs));
    // A refusal also exits with 0, so the message on standard error is what tells it from an
    // ordinary end.
    EXPECT_EQ(setup.exitCode(), 0);
    EXPECT_NE(setup.readAllStandardError().toStdString().find("Stop Orveld and try again!"), std::string::npos);
    EXPECT_FALSE(orveld::os::WindowDirectory::find("TApplication", "Orveld Setup"));
}

}  // namespace
