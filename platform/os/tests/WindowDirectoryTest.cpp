#include "platform/os/WindowDirectory.h"

#include "testing/TempProgramFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orveld::os {
namespace {

// Runs the event loop until the condition holds or 5 s pass.
template <typename Pred>
bool waitFor(Pred pred) {
    QDeadlineTimer deadline(5000);
    while (!pred() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

// Lets the event loop run a little so that anything queued would have arrived.
void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int exitCodeOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class WindowDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = (m_home.path() / "windows").string();
        WindowDirectory::setDirectoryForTesting(m_dir);
    }
    void TearDown() override { WindowDirectory::setDirectoryForTesting(""); }

    testing::TempProgramFolder m_home;
    std::string m_dir;
};

struct Received {
    std::vector<std::pair<std::uint32_t, std::string>> copies;
    int closes = 0;
};

void attach(WindowRegistration& reg, Received& r) {
    reg.onCopyData = [&r](std::uint32_t id, const std::string& bytes) { r.copies.emplace_back(id, bytes); };
    reg.onCloseRequest = [&r] { ++r.closes; };
}

TEST_F(WindowDirectoryTest, TwoWindowsFoundAndAddressedByClassAndTitle) {
    WindowRegistration main("TApplication", "Orveld");
    WindowRegistration setup("TApplication", "Orveld Setup");
    ASSERT_TRUE(main.registered());
    ASSERT_TRUE(setup.registered());
    Received toMain, toSetup;
    attach(main, toMain);
    attach(setup, toSetup);

    EXPECT_TRUE(WindowDirectory::find("TApplication", "Orveld"));
    EXPECT_TRUE(WindowDirectory::find("tapplication", "ORVELD SETUP"));   // as FindWindow: any case
    EXPECT_FALSE(WindowDirectory::find("TApplication", "Orveldstart"));
    EXPECT_FALSE(WindowDirectory::find("TForm1", "Orveld"));

    std::string payload(60000, 'x');
    payload[0] = '\0';
    ASSERT_TRUE(WindowDirectory::sendCopyData("TApplication", "Orveld", 277, payload));
    ASSERT_TRUE(WindowDirectory::sendCopyData("TApplication", "Orveld", 100, ""));
    ASSERT_TRUE(WindowDirectory::requestClose("TApplication", "Orveld Setup"));
    ASSERT_TRUE(waitFor([&] { return toMain.copies.size() == 2 && toSetup.closes == 1; }));
    EXPECT_EQ(toMain.copies[0], (std::pair<std::uint32_t, std::string>{277, payload}));
    EXPECT_EQ(toMain.copies[1], (std::pair<std::uint32_t, std::string>{100, ""}));
    EXPECT_EQ(toMain.closes, 0);
    EXPECT_TRUE(toSetup.copies.empty());

    EXPECT_FALSE(WindowDirectory::sendCopyData("TApplication", "Nobody", 1, "x"));
    EXPECT_FALSE(WindowDirectory::requestClose("TApplication", "Nobody"));
}

TEST_F(WindowDirectoryTest, UnregisteredAndRenamedWindows) {
    {
        WindowRegistration reg("TApplication", "Orveld");
        ASSERT_TRUE(reg.registered());
        WindowRegistration twin("TApplication", "orveld");   // the name is taken while the first lives
        EXPECT_FALSE(twin.registered());
        ASSERT_TRUE(reg.setTitle("Orveld Setup"));
        EXPECT_FALSE(WindowDirectory::find("TApplication", "Orveld"));
        EXPECT_TRUE(WindowDirectory::find("TApplication", "Orveld Setup"));
    }
    EXPECT_FALSE(WindowDirectory::find("TApplication", "Orveld Setup"));
    EXPECT_FALSE(std::filesystem::exists(WindowDirectory::socketPath("TApplication", "Orveld Setup")));
    struct stat st {};
    ASSERT_EQ(::stat(m_dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);   // closed to other users
}

TEST_F(WindowDirectoryTest, StaleSocketOfADeadProcessIsNotFound) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        WindowRegistration reg("TApplication", "Orveld");
        ::_exit(reg.registered() ? 0 : 1);   // dies without unregistering, as a crash would
    }
    ASSERT_EQ(exitCodeOf(pid), 0);
    const std::string path = WindowDirectory::socketPath("TApplication", "Orveld");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(WindowDirectory::find("TApplication", "Orveld"));
    EXPECT_FALSE(std::filesystem::exists(path));
    WindowRegistration again("TApplication", "Orveld");
    EXPECT_TRUE(again.registered());
}

TEST_F(WindowDirectoryTest, CopyDataFromAnotherProcessOfTheSameUser) {
    WindowRegistration reg("TApplication", "Orveld");
    ASSERT_TRUE(reg.registered());
    Received r;
    attach(reg, r);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        ::_exit(WindowDirectory::find("TApplication", "Orveld") &&
                        WindowDirectory::sendCopyData("TApplication", "Orveld", 15, "$PLRTE,1*00\r\n")
                    ? 0
                    : 1);
    ASSERT_EQ(exitCodeOf(pid), 0);
    ASSERT_TRUE(waitFor([&] { return !r.copies.empty(); }));
    EXPECT_EQ(r.copies[0], (std::pair<std::uint32_t, std::string>{15, "$PLRTE,1*00\r\n"}));
}

TEST_F(WindowDirectoryTest, MessageFromAnotherUserIsDropped) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
    WindowRegistration reg("TApplication", "Orveld");
    ASSERT_TRUE(reg.registered());
    Received r;
    attach(reg, r);
    // Open the way on purpose, so that only the receiver's check stands between the two users.
    const std::string path = WindowDirectory::socketPath("TApplication", "Orveld");
    ASSERT_EQ(::chmod(m_home.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(WindowDirectory::sendCopyData("TApplication", "Orveld", 1, "forged") ? 0 : 1);
    }
    ASSERT_EQ(exitCodeOf(pid), 0);
    ASSERT_TRUE(WindowDirectory::sendCopyData("TApplication", "Orveld", 2, "own"));
    ASSERT_TRUE(waitFor([&] { return !r.copies.empty(); }));
    settle();
    ASSERT_EQ(r.copies.size(), 1u);
    EXPECT_EQ(r.copies[0].second, "own");
}

TEST_F(WindowDirectoryTest, MalformedMessagesAreDropped) {
    WindowRegistration reg("TApplication", "Orveld");
    ASSERT_TRUE(reg.registered());
    Received r;
    attach(reg, r);
    const std::string path = WindowDirectory::socketPath("TApplication", "Orveld");
    auto sendRaw = [&](const std::string& bytes) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    };
    sendRaw("GET / HTTP/1.0\r\n\r\n");                                        // wrong magic
    sendRaw(std::string("OWD1\x01\x01\x00\x00\x00\xff\xff\xff\xff", 13));       // absurd length
    sendRaw(std::string("OWD1\x07\x01\x00\x00\x00\x00\x00\x00\x00", 13));       // unknown kind
    sendRaw(std::string("OWD1\x01\x01\x00\x00\x00\x05\x00\x00\x00" "ab", 15));     // cut short
    ASSERT_TRUE(WindowDirectory::sendCopyData("TApplication", "Orveld", 9, "ok"));
    ASSERT_TRUE(waitFor([&] { return !r.copies.empty(); }));
    settle();
    ASSERT_EQ(r.copies.size(), 1u);
    EXPECT_EQ(r.copies[0], (std::pair<std::uint32_t, std::string>{9, "ok"}));
    EXPECT_EQ(r.closes, 0);
}

TEST_F(WindowDirectoryTest, CloseHandlerMayDeleteTheRegistration) {
    auto reg = std::make_unique<WindowRegistration>("TApplication", "Orveld");
    ASSERT_TRUE(reg->registered());
    bool closed = false;
    reg->onCloseRequest = [&] {
        closed = true;
        reg.reset();
    };
    ASSERT_TRUE(WindowDirectory::requestClose("TApplication", "Orveld"));
    ASSERT_TRUE(WindowDirectory::requestClose("TApplication", "Orveld"));
    ASSERT_TRUE(waitFor([&] { return closed; }));
    settle();
    EXPECT_FALSE(WindowDirectory::find("TApplication", "Orveld"));
}

}  // namespace
}  // namespace orveld::os
