// The quarn3 program as a process, offscreen: a second start ends at once, a start while the
// configuration program's window is registered is refused with its message, and a close request
// from another program ends it.
#include "platform/os/WindowDirectory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#ifndef QUARN3_PATH
#error "QUARN3_PATH must name the quarn3 program"
#endif

namespace {

constexpr int kStartTimeoutMs = 60000;   // a sanitized build starts slowly on a loaded machine
constexpr int kQuickExitMs = 30000;

class Quarn3Process : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_home.isValid());
        // The program's window directory lives below XDG_RUNTIME_DIR; the test looks at the same one.
        orveld::os::WindowDirectory::setDirectoryForTesting(m_runtime.path().toStdString() + "/orveld-windows");
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        m_env.insert("ORVELD_HOME", m_home.path());
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void start(QProcess& p, const QStringList& args = {"/NOSPLASH"}) {
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(m_home.path());
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QUARN3_PATH, args);
        ASSERT_TRUE(p.waitForStarted(kStartTimeoutMs));
    }

    // Waits until a window of that title is registered (or the process ended).
    static bool waitForWindow(const char* title, QProcess& p) {
        QDeadlineTimer deadline(kStartTimeoutMs);
        while (!deadline.hasExpired()) {
            if (orveld::os::WindowDirectory::find("TApplication", title)) return true;
            if (p.state() == QProcess::NotRunning) return false;
            p.waitForFinished(50);
        }
        return false;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
};

TEST_F(Quarn3Process, SecondStartEndsAtOnceWithZero) {
    QProcess first;
    start(first);
    ASSERT_TRUE(waitForWindow("Orveld", first)) << first.readAllStandardError().toStdString();

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(kQuickExitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(first.state() == QProcess::Running);

    first.kill();
    first.waitForFinished(kQuickExitMs);
}

TEST_F(Quarn3Process, CloseRequestEndsTheProgramThroughItsExitCommand) {
    QProcess p;
    start(p);
    ASSERT_TRUE(waitForWindow("Orveld", p)) << p.readAllStandardError().toStdString();
    // As the keyboard bridge asks when it closes.
    ASSERT_TRUE(orveld::os::WindowDirectory::requestClose("TApplication", "Orveld"));
    ASSERT_TRUE(p.waitForFinished(kQuickExitMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(orveld::os::WindowDirectory::find("TApplication", "Orveld"));
}

TEST_F(Quarn3Process, StartWhileSetupIsOpenIsRefused) {
    orveld::os::WindowRegistration setup("TApplication", "Orveld Setup");
    ASSERT_TRUE(setup.registered());

    QProcess p;
    start(p, {});
    ASSERT_TRUE(p.waitForFinished(kQuickExitMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // Offscreen, the message box is answered and written to the error output.
    EXPECT_NE(p.readAllStandardError().toStdString().find("Stop Setup and try again!"), std::string::npos);
    EXPECT_FALSE(orveld::os::WindowDirectory::find("TApplication", "Orveld"));
}

}  // namespace
