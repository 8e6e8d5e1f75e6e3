// Lumvar and the chart program's side as two processes: Lumvar runs offscreen on a pseudo-terminal
// mapped to COM4; this test binds the built libravk.so and libOvkey9x.so as the chart program does
// (BindOptionalLibraries), reads key commands through KeyboardWiring, sends the chart program's
// texts, and stands in for the chart program's registered window.
#include "chartprogram/mainwindow/KeyboardWiring.h"
#include "platform/keyboard/OptionalLibraries.h"
#include "platform/os/WindowDirectory.h"
#include "testing/PtyPair.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#ifndef LUMVAR_PATH
#error "LUMVAR_PATH must name the Lumvar program"
#endif

namespace orveld {
namespace {

using namespace std::chrono_literals;

constexpr int kStartTimeoutMs = 60000;   // a sanitized build starts slowly on a loaded machine
constexpr std::intptr_t kChartWindow = 0x3c00005;

// Waits, running this process's event loop, until done() or the timeout.
bool waitFor(const std::function<bool()>& done, int timeoutMs = kStartTimeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// Reads from the keyboard's end of the cable until `expected` arrived (other bytes are skipped).
bool keyboardReceives(const testing::PtyPair& pty, const std::string& expected) {
    std::string got;
    return waitFor([&] {
        got += pty.readAll(10ms);
        return got.find(expected) != std::string::npos;
    });
}

class LumvarProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_config.isValid());
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) m_savedRuntime = old, m_hadRuntime = true;
        // This process and Lumvar share the mailbox and the window directory below one runtime folder.
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit().constData(), 1);
        os::WindowDirectory::setDirectoryForTesting("");
        std::filesystem::copy_file(ORVELD_RAVK_LIBRARY, m_home.path() / "libravk.so");
        std::filesystem::copy_file(ORVELD_OVKEY9X_LIBRARY, m_home.path() / "libOvkey9x.so");
        m_home.writeFile("Lumvar.ini", "[DATA]\r\nPort=4\r\n");
    }
    void TearDown() override {
        keyboard::BindOptionalLibraries(0);
        if (m_hadRuntime)
            ::setenv("XDG_RUNTIME_DIR", m_savedRuntime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    void start(QProcess& p, const testing::PtyPair& pty) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("XDG_CONFIG_HOME", m_config.path());
        env.insert("ORVELD_HOME", QString::fromStdString(m_home.path().string()));
        env.insert("ORVELD_COM4", QString::fromStdString(pty.slavePath()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(LUMVAR_PATH, {});
        ASSERT_TRUE(p.waitForStarted(kStartTimeoutMs));
    }

    testing::TempProgramFolder m_home;
    QTemporaryDir m_runtime;
    QTemporaryDir m_config;
    std::string m_savedRuntime;
    bool m_hadRuntime = false;
};

TEST_F(LumvarProcess, KeysAndTextsPassBetweenBridgeAndChartProgram) {
    os::WindowRegistration chartWindow("TApplication", "Orveld");
    ASSERT_TRUE(chartWindow.registered());
    int closeRequests = 0;
    chartWindow.onCloseRequest = [&] { ++closeRequests; };
    const auto& libs = keyboard::BindOptionalLibraries(kChartWindow);
    ASSERT_TRUE(libs.keyboard);
    ASSERT_TRUE(libs.keyMailbox);

    testing::PtyPair pty;
    QProcess lumvar;
    start(lumvar, pty);
    // The bridge opens COM4 from Lumvar.ini and asks for the keyboard.
    ASSERT_TRUE(keyboardReceives(pty, "\x02" "A00\x03"));
    EXPECT_EQ(libs.RAVKGetStat(), 1);
    EXPECT_FALSE(libs.consoleKeyboardPresent());
    pty.write("\x02" "A00\x03");
    ASSERT_TRUE(waitFor([&] { return libs.consoleKeyboardPresent(); }));

    // A second bridge ends at once.
    QProcess second;
    start(second, pty);
    ASSERT_TRUE(second.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(lumvar.state(), QProcess::Running);

    KeyboardWiring keys;   // sees the console keyboard now
    ASSERT_TRUE(keys.KeypadPresent());
    pty.write("\x02" "12,3\x03");
    std::int32_t command = 0;
    ASSERT_TRUE(waitFor([&] { return (command = keys.NextCommand()) != 0; }));
    EXPECT_EQ(command, (12 << 16) | 3);
    pty.write("\x02" "45,7\x03\x02" "46\x1c");
    std::vector<std::int32_t> commands;
    ASSERT_TRUE(waitFor([&] {
        if (const std::int32_t c = keys.NextCommand()) commands.push_back(c);
        return commands.size() == 2;
    }));
    EXPECT_EQ(commands, (std::vector<std::int32_t>{(45 << 16) | 7, 46 << 16}));

    keys.TenSecondTick();   // the chart program's "A07,0"
    EXPECT_TRUE(keyboardReceives(pty, "\x02" "A07,0\x03"));

    // Closing the bridge's window asks the chart program to close.
    ASSERT_TRUE(os::WindowDirectory::requestClose("TForm1", "LUMVAR v/1.5"));
    ASSERT_TRUE(waitFor([&] { return closeRequests == 1 && lumvar.state() == QProcess::NotRunning; }));
    EXPECT_EQ(lumvar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumvar.exitCode(), 0);
    EXPECT_EQ(libs.RAVKGetStat(), 0);
}

TEST_F(LumvarProcess, AfterACrashTheStatusIsZeroAndANewBridgeStarts) {
    const auto& libs = keyboard::BindOptionalLibraries(kChartWindow);
    ASSERT_TRUE(libs.keyboard);
    {
        testing::PtyPair pty;
        QProcess lumvar;
        start(lumvar, pty);
        ASSERT_TRUE(keyboardReceives(pty, "\x02" "A00\x03"));
        pty.write("\x02" "A00\x03");
        ASSERT_TRUE(waitFor([&] { return libs.consoleKeyboardPresent(); }));
        lumvar.kill();   // SIGKILL: nothing of the bridge runs any more
        ASSERT_TRUE(lumvar.waitForFinished(kStartTimeoutMs));
    }
    EXPECT_EQ(libs.RAVKGetStat(), 0);
    EXPECT_FALSE(libs.consoleKeyboardPresent());

    testing::PtyPair pty;   // a cable of its own: the crashed bridge left the old one claimed
    QProcess next;
    start(next, pty);
    ASSERT_TRUE(keyboardReceives(pty, "\x02" "A00\x03"));
    EXPECT_EQ(libs.RAVKGetStat(), 1);
    next.kill();
    next.waitForFinished(kStartTimeoutMs);
}

}  // namespace
}  // namespace orveld
