// The pointer on a real X server: a private Xvfb (it picks its own display and reports it through
// -displayfd) with a plain Xlib window that records the button events the bridge makes.
#include "keyboardbridge/XTestPointer.h"

#include "keyboardbridge/KeyboardBridge.h"
#include "keyboardbridge/tests/BridgeFakes.h"
#include "testing/TempProgramFolder.h"
#include "testing/WaitUntil.h"   // before Xlib.h, whose macros (None) Qt's headers cannot take

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orveld::lumvar {
namespace {

// Shared by the server's screen, the window that catches the clicks and the expected pointer
// limits, so the three cannot drift apart.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// A private X server for the test's life.
class PrivateXServer {
public:
    PrivateXServer() {
        int pipeFds[2];
        // Leaves m_pid at -1 and the display name empty: the destructor then does nothing and
        // SetUp reports that the server did not start.
        if (::pipe(pipeFds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pipeFds[0]);
            const int devNull = ::open("/dev/null", O_WRONLY);
            if (devNull >= 0) ::dup2(devNull, STDERR_FILENO);
            // pipe() does not set close-on-exec, so the write end stays open in Xvfb under this
            // same number.
            const std::string fd = std::to_string(pipeFds[1]);
            const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        // With the parent's write end closed, a child that dies early gives end of file here
        // instead of a full wait. Otherwise digits are gathered up to the newline: "99\n" becomes
        // display ":99". The time limit applies to each byte.
        std::string number;
        pollfd p{pipeFds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, orveld::testing::scaledMs(30000)) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(pipeFds[0]);
        if (!number.empty()) m_display = ":" + number;
    }
    ~PrivateXServer() {
        // The check matters: kill() with -1 would signal every process the user may signal.
        // Waiting afterwards reaps the child, so no zombie stays behind.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    [[nodiscard]] const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// A window over the whole screen that takes button events.
class TestWindow {
public:
    explicit TestWindow(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {
        if (!m_display) return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
        // Events are selected before the window is mapped. The other way round the first Expose
        // could be missed and the loop below would wait forever. Once Expose has come the window
        // is on screen and can receive clicks.
        XSelectInput(m_display, m_window, ButtonPressMask | ButtonReleaseMask | ExposureMask);
        XMapWindow(m_display, m_window);
        XEvent e;
        do XNextEvent(m_display, &e);
        while (e.type != Expose);
    }
    ~TestWindow() {
        if (m_display) XCloseDisplay(m_display);
    }
    [[nodiscard]] bool open() const { return m_display != nullptr; }

    // The buttons pressed, as press/release pairs arrive, waiting up to the test wait for `count` presses.
    std::vector<unsigned> presses(std::size_t count) {
        // Releases are read and dropped. On timeout the list comes back short, so the caller's
        // comparison fails instead of the test hanging.
        std::vector<unsigned> out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(orveld::testing::kWaitMs);
        while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
            // The queue is emptied before polling, because Xlib may already have read events off
            // the socket, and poll() would not report those.
            while (XPending(m_display) > 0) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == ButtonPress) out.push_back(e.xbutton.button);
            }
            // Sleeps at most 50 ms at a time, so the deadline is checked again even when nothing
            // arrives.
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&p, 1, 50);
        }
        return out;
    }

private:
    Display* m_display;
    Window m_window = 0;
};

bool haveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests may use the
// three members without checking them.
class OnPrivateXServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup-deps installs it)";
        server = std::make_unique<PrivateXServer>();
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        window = std::make_unique<TestWindow>(server->display());
        ASSERT_TRUE(window->open());
        pointer = std::make_unique<XTestPointer>(server->display());
        ASSERT_TRUE(pointer->available()) << pointer->unavailableReason();
    }
    // Declaration order counts: members are destroyed in reverse, so pointer and window disconnect
    // before the server is stopped. Xlib ends the process when a connection in use breaks.
    std::unique_ptr<PrivateXServer> server;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<XTestPointer> pointer;
};

TEST_F(OnPrivateXServer, PointerMovesClicksAndTurnsTheWheel) {
    int width = 0;
    int height = 0;
    ASSERT_TRUE(pointer->desktopSize(width, height));
    EXPECT_EQ(width, kScreenWidth);
    EXPECT_EQ(height, kScreenHeight);

    pointer->moveTo(100, 200);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(pointer->position(x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);

    pointer->click(PointerButton::Left);
    pointer->click(PointerButton::Right);
    pointer->click(PointerButton::Middle);
    pointer->wheel(120);
    pointer->wheel(-120);
    // X numbers the buttons 1 left, 2 middle, 3 right, and reports the wheel as button 4 for up
    // and 5 for down. Left, right, middle, +120, -120 therefore read 1, 3, 2, 4, 5.
    EXPECT_EQ(window->presses(5), (std::vector<unsigned>{1, 3, 2, 4, 5}));
}

TEST_F(OnPrivateXServer, BridgeMovesThePointerWhereTheTrackballRuleSays) {
    orveld::testing::TempProgramFolder home;
    home.writeFile("Lumvar.ini", "[DATA]\r\nPort=1\r\n");
    testing::FakeParts fakes;
    BridgeParts parts = fakes.parts();
    // Swaps in the real pointer and keeps the other parts fake, so serial frames go in and true X
    // pointer positions come out.
    parts.pointer = pointer.get();
    KeyboardBridge bridge(parts);
    ASSERT_TRUE(bridge.FormCreate());
    bridge.Timer2Timer();
    ASSERT_TRUE(bridge.portOpen());

    pointer->moveTo(500, 500);
    bridge.Timer1Timer();   // takes the position
    // A value of 20 moves the pointer 25 pixels here: 500 + 25 = 525 across and 500 - 25 = 475
    // down the screen.
    fakes.line.incoming = testing::frame("50,20") + testing::frame("51,20");
    bridge.Timer1Timer();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(pointer->position(x, y));
    EXPECT_EQ(x, 525);
    EXPECT_EQ(y, 475);   // a positive value moves up

    // From 525 there are 499 pixels left to the width of 1024, and these frames push past that.
    for (int i = 0; i < 3; ++i) fakes.line.incoming += testing::frame("50,127");
    bridge.Timer1Timer();
    ASSERT_TRUE(pointer->position(x, y));
    EXPECT_EQ(bridge.pointerX(), kScreenWidth);   // stopped at the desktop's width
    EXPECT_EQ(x, kScreenWidth - 1);               // where the server keeps the pointer

    fakes.line.incoming = testing::frame("52") + testing::frame("55,1");
    bridge.Timer1Timer();
    EXPECT_EQ(window->presses(2), (std::vector<unsigned>{1, 4}));
}

TEST(XTestPointer, UnderWaylandThereIsNoPointerControl) {
    const char* old = std::getenv("WAYLAND_DISPLAY");
    // Copied at once, because setenv() may invalidate the pointer from getenv(). Afterwards old
    // only tells whether the variable was set at all, which decides between restoring and
    // unsetting it.
    const std::string saved = old ? old : "";
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    XTestPointer pointer;
    // The checks are EXPECT rather than ASSERT, so a failure still reaches the code that puts the
    // environment back.
    EXPECT_FALSE(pointer.available());
    EXPECT_EQ(pointer.unavailableReason(), "no pointer control under Wayland");
    int x = 0;
    int y = 0;
    EXPECT_FALSE(pointer.position(x, y));
    pointer.moveTo(1, 1);   // harmless
    if (old)
        ::setenv("WAYLAND_DISPLAY", saved.c_str(), 1);
    else
        ::unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
}  // namespace orveld::lumvar
