/*
 * Exercises the window directory over real Unix sockets in a temporary folder: windows register
 * under a class and a title, then are found, addressed, renamed and closed by those names.
 * Receiving needs the event loop, so a test usually sends first and then runs the loop with
 * waitFor; settle gives unwanted messages time to show up before a count is checked. Forked
 * children play crashed programs, other processes and, when the tests run as root, another user.
 * Helpers that build the wire format by hand get past the sender's checks to reach the receiver's
 * own.
 */
#include "platform/os/WindowDirectory.h"

#include "testing/PeerWindow.h"
#include "testing/TempProgramFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/WaitUntil.h"

namespace orveld::os {
namespace {

// Runs the event loop until the condition holds or the test wait passes.
template <typename Pred>
bool waitFor(Pred pred) {
    // The condition is tried before each turn and once more after the last, so a message that
    // arrives in the final turn still counts. The condition therefore runs again after it first
    // came true and must give the same answer then.
    QDeadlineTimer deadline(testing::kWaitMs);
    while (!pred() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

// Lets the event loop run a little so that anything queued would have arrived.
void settle() {
    // Needed before checking that nothing else came: a count read right after the first message
    // would miss a wrongly delivered one still queued behind it.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Blocks until the child ends and runs no events meanwhile, so the child must not wait for an
// answer from a window of this process. Death by signal 11 gives 139 and a failed wait gives -1,
// so neither can pass for the 0 that the tests expect.
int exitCodeOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Gives each test its own wanted folder and fallback folder. The setting is shared by the whole
// process, so tests of this fixture must run one after another.
class WindowDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Neither folder exists yet. Registering a window creates what it needs; a test that wants
        // the folder earlier calls mkdir, which would fail on one already there.
        m_dir = (m_home.path() / "windows").string();
        m_fallback = (m_home.path() / "home-windows").string();
        WindowDirectory::setDirectoryForTesting(m_dir, m_fallback);
    }
    void TearDown() override {
        // The planting tests hand folders to another user or make them links: take them back so that
        // the temporary folder can be removed.
        std::error_code ec;
        // The link test comes first because exists, chown and chmod all follow links and would act
        // on the target. Removing a link leaves its target alone.
        if (std::filesystem::is_symlink(m_dir, ec)) std::filesystem::remove(m_dir, ec);
        else if (std::filesystem::exists(m_dir, ec)) {
            (void)::chown(m_dir.c_str(), ::geteuid(), ::getegid());
            (void)::chmod(m_dir.c_str(), 0700);
        }
        WindowDirectory::setDirectoryForTesting("");
    }

    testing::TempProgramFolder m_home;
    std::string m_dir;
    std::string m_fallback;
};

// Connects to a socket file and sends bytes as they are, past the sender's own checks.
bool sendRawTo(const std::string& path, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address is zeroed and the copy leaves out its last byte, so the path keeps a terminating
    // zero. A longer path would be cut short and name another file.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // True means only that the kernel took the bytes, not that the receiver accepted them, and no
    // reply is read. MSG_NOSIGNAL turns a closed peer into an error; otherwise SIGPIPE could end
    // the test program.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return ok;
}

// A copy-data message in the directory's wire format.
std::string copyDataMessage(std::uint32_t id, const std::string& bytes) {
    // Four bytes of magic, one byte of kind, then id and length of 32 bits each: 13 bytes before
    // the data. The reader test changes the kind at index 4 and the length at indexes 9 to 12.
    std::string m = "OWD1";
    m += '\x01';
    // Low byte first, whatever the machine's own order: id 277 is 0x115 and goes out as 15 01 00
    // 00.
    for (std::uint32_t v : {id, static_cast<std::uint32_t>(bytes.size())})
        for (int i = 0; i < 4; ++i) m += static_cast<char>((v >> (8 * i)) & 0xFF);
    return m + bytes;
}

struct Received {
    std::vector<std::pair<std::uint32_t, std::string>> copies;
    int closes = 0;
};

// The handlers keep a reference to r, so the event loop must not run them once r is gone.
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

    // Large enough that one read may not bring it all, and with a zero byte in front, so the data
    // has to be gathered and measured by the announced length.
    std::string payload(60000, 'x');
    payload[0] = '\0';
    ASSERT_TRUE(WindowDirectory::sendCopyData("TApplication", "Orveld", 277, payload));
    // A message without data is still a message: it must arrive as an entry of its own, after the
    // large one.
    ASSERT_TRUE(WindowDirectory::sendCopyData("TApplication", "Orveld", 100, ""));
    // Both windows share the class, so only the title keeps this request away from the main
    // window, whose close count must stay 0.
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
        // The same registration gives up one name and takes another. Its destructor must then
        // remove the socket of the new title, which the checks after the block look for.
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
    // The lookup also removes the leftover file, hence one check that it exists before and one
    // that it is gone after. The order matters: registering first would hide whether find did the
    // cleaning.
    EXPECT_FALSE(WindowDirectory::find("TApplication", "Orveld"));
    EXPECT_FALSE(std::filesystem::exists(path));
    WindowRegistration again("TApplication", "Orveld");
    EXPECT_TRUE(again.registered());
}

TEST_F(WindowDirectoryTest, ListenerThatTakesNoConnectionsNeitherHangsSendersNorLosesItsName) {
    // A program stuck in a long step (or itself waiting on us) takes no connections: once its queue is
    // full, sends to it fail at once instead of hanging the sender, and the window still counts as there.
    ASSERT_EQ(::mkdir(m_dir.c_str(), 0700), 0);
    const std::string path = WindowDirectory::socketPath("TApplication", "Orveld");
    // A bare listening socket stands in for a window here, because the event loop would take the
    // connections of a real registration.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    // Fill the queue with connections nobody accepts.
    std::vector<int> queued;
    // Even with a backlog of 0 the kernel lets a connection wait, so the loop connects until one
    // attempt fails. Non-blocking sockets make a full queue an immediate error; a blocking connect
    // would hang the test itself.
    for (int i = 0; i < 8; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            break;
        }
        queued.push_back(fd);
    }
    ASSERT_FALSE(queued.empty());
    // A full queue means a living listener, a refused connection a dead one. If the two were
    // treated alike, the lookup would delete the socket of a program that is merely busy.
    EXPECT_TRUE(WindowDirectory::find("TApplication", "Orveld")) << "a busy window is still there";
    EXPECT_FALSE(WindowDirectory::sendCopyData("TApplication", "Orveld", 1, "waits in no queue"));
    EXPECT_FALSE(WindowRegistration("TApplication", "Orveld").registered()) << "a busy name is not taken over";
    EXPECT_TRUE(std::filesystem::exists(path));
    for (int fd : queued) ::close(fd);
    ::close(listener);
}

TEST_F(WindowDirectoryTest, CopyDataFromAnotherProcessOfTheSameUser) {
    WindowRegistration reg("TApplication", "Orveld");
    ASSERT_TRUE(reg.registered());
    Received r;
    attach(reg, r);
    // The child gets a copy of the registration in its memory. Leaving through _exit skips that
    // copy's destructor, which would otherwise remove the socket file the parent still listens on.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        ::_exit(WindowDirectory::find("TApplication", "Orveld") &&
                        WindowDirectory::sendCopyData("TApplication", "Orveld", 15, "$PLRTE,1*00\r\n")
                    ? 0
                    : 1);
    // The parent runs no events while it waits, so the child's send must succeed with the message
    // still unread. That works because the child asks for no reply.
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
    // To connect, another user needs search permission on each folder along the path and write
    // permission on the socket itself.
    ASSERT_EQ(::chmod(m_home.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group must change first, since after setuid the process no longer has the right to
        // do it. Code 2 tells this failure from a failed send.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        // Straight to the socket: the sender side of the directory would not talk to another user's
        // window at all, and this test is about the receiver's own check.
        ::_exit(sendRawTo(path, copyDataMessage(1, "forged")) ? 0 : 1);
    }
    // Code 0 shows that the forged bytes went out, so their absence later is the receiver's doing
    // and not the file permissions'.
    ASSERT_EQ(exitCodeOf(pid), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0700), 0);   // closed again: our own sender uses the folder
    // Sent after the forged message as a marker: once it has arrived, the receiver has been at
    // work. Without it an empty list could just mean that the loop had not run yet.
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
    // ASSERT_TRUE returns from the lambda only: a failed send marks the test as failed, but the
    // lines after it still run.
    auto sendRaw = [&](const std::string& bytes) { ASSERT_TRUE(sendRawTo(path, bytes)); };
    sendRaw("GET / HTTP/1.0\r\n\r\n");                                        // wrong magic
    // The explicit size is needed because the bytes contain zeros, where a plain string would end:
    // 4 of magic, 1 of kind, 4 of id and 4 of length make 13.
    sendRaw(std::string("OWD1\x01\x01\x00\x00\x00\xff\xff\xff\xff", 13));       // absurd length
    sendRaw(std::string("OWD1\x07\x01\x00\x00\x00\x00\x00\x00\x00", 13));       // unknown kind
    // Announces 5 bytes and carries 2, then the connection closes. The literal is split because
    // \x00ab would be read as one hex escape.
    sendRaw(std::string("OWD1\x01\x01\x00\x00\x00\x05\x00\x00\x00" "ab", 15));     // cut short
    // A good message after four bad ones shows that each bad one costs only its own connection and
    // the window goes on listening.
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
    // The handler destroys the registration that is calling it, so the caller must not touch the
    // object afterwards. The flag is set before the reset, because the lambda and its captures may
    // go with the registration.
    reg->onCloseRequest = [&] {
        closed = true;
        reg.reset();
    };
    ASSERT_TRUE(WindowDirectory::requestClose("TApplication", "Orveld"));
    // Both requests are waiting before the loop runs. The first deletes the registration, and the
    // second must then not reach the deleted object.
    ASSERT_TRUE(WindowDirectory::requestClose("TApplication", "Orveld"));
    ASSERT_TRUE(waitFor([&] { return closed; }));
    settle();
    EXPECT_FALSE(WindowDirectory::find("TApplication", "Orveld"));
}

// A named message in the directory's wire format.
std::string namedMessage(std::uint32_t id, const std::string& senderClass, const std::string& senderTitle,
                         const std::string& bytes) {
    // Differs from the plain message in its magic and in two 16-bit name lengths after the data
    // length, which makes the header 17 bytes. The names follow without terminators, class before
    // title, then the data.
    std::string m = "OWD2";
    m += '\x01';
    for (std::uint32_t v : {id, static_cast<std::uint32_t>(bytes.size())})
        for (int i = 0; i < 4; ++i) m += static_cast<char>((v >> (8 * i)) & 0xFF);
    for (std::size_t v : {senderClass.size(), senderTitle.size()})
        for (int i = 0; i < 2; ++i) m += static_cast<char>((v >> (8 * i)) & 0xFF);
    return m + senderClass + senderTitle + bytes;
}

TEST_F(WindowDirectoryTest, WindowsFoundByPartsOfClassAndTitle) {
    WindowRegistration planner("C:\\Apps\\ridezevuzu.exe", "Route library - RidEzevuzu");
    // Holds the wanted class part but not the title part: both parts must match in the same
    // window, or this one could be returned in place of the planner.
    WindowRegistration other("ridezevuzu.exe helper", "Updater");
    WindowRegistration sync("#32770", "Pradu Synchronizer");
    ASSERT_TRUE(planner.registered() && other.registered() && sync.registered());
    // The parts may lie anywhere: here the class part follows a path and the title part ends a
    // longer title. Unlike find, this search tells upper from lower case.
    const auto found = WindowDirectory::findMatching("ridezevuzu.exe", "RidEzevuzu");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, planner.name());
    EXPECT_FALSE(WindowDirectory::findMatching("RIDEZEVUZU.EXE", "RidEzevuzu"));   // letter case counts
    EXPECT_FALSE(WindowDirectory::findMatching("ridezevuzu.exe", "Planner"));
    // An empty result compares unequal to a name, so this line covers both a miss and a wrong hit.
    EXPECT_EQ(WindowDirectory::findMatching("#32770", "Pradu"), sync.name());
    // A renamed window is found under its new title only.
    ASSERT_TRUE(planner.setTitle("Planner"));
    EXPECT_FALSE(WindowDirectory::findMatching("ridezevuzu.exe", "RidEzevuzu"));
    EXPECT_EQ(WindowDirectory::findMatching("ridezevuzu.exe", "Plan"), (WindowName{"C:\\Apps\\ridezevuzu.exe", "Planner"}));
}

TEST_F(WindowDirectoryTest, NameOfACrashedProgramIsNotFoundByParts) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        WindowRegistration reg("ridezevuzu.exe", "RidEzevuzu");
        ::_exit(reg.registered() ? 0 : 1);
    }
    ASSERT_EQ(exitCodeOf(pid), 0);
    EXPECT_FALSE(WindowDirectory::findMatching("ridezevuzu.exe", "RidEzevuzu"));
    // Beside its socket a window may have a file at the socket path plus .name. After a crash it
    // must not outlast the next search.
    EXPECT_FALSE(std::filesystem::exists(WindowDirectory::socketPath("ridezevuzu.exe", "RidEzevuzu") + ".name"));
}

TEST_F(WindowDirectoryTest, NamedSenderIsProvenAndGetsTheReply) {
    WindowRegistration self("TApplication", "Orveld");
    ASSERT_TRUE(self.registered());
    testing::PeerWindow peer("#32770", "Pradu Synchronizer");
    ASSERT_TRUE(peer.start());
    // The answer is set before the send because the reply is read as soon as the call returns.
    peer.setReply(1);
    std::uint8_t reply = 0;
    ASSERT_TRUE(WindowDirectory::sendCopyData(self.name(), "#32770", "Pradu Synchronizer", 277, "state", &reply));
    EXPECT_EQ(reply, 1);
    // Anonymous senders stay unproven; a name that is not registered cannot be proven.
    ASSERT_TRUE(WindowDirectory::sendCopyData(WindowName{"TApplication", "Nobody"}, "#32770", "Pradu Synchronizer", 277, "x"));
    ASSERT_TRUE(WindowDirectory::sendCopyData("#32770", "Pradu Synchronizer", 277, "anonymous"));
    ASSERT_TRUE(WindowDirectory::requestActivate("#32770", "Pradu Synchronizer"));
    // These later sends ask for no reply and may return before the peer has handled them, so the
    // messages are fetched only after this wait.
    ASSERT_TRUE(waitFor([&] { return peer.messages().size() == 3 && peer.activations() == 1; }));
    const auto got = peer.messages();
    EXPECT_TRUE(got[0].from.proven);
    EXPECT_EQ(got[0].from.window, self.name());
    EXPECT_EQ(got[0].bytes, "state");
    // An unproven name is still handed over as claimed, so a handler has to look at proven before
    // it relies on the window's name.
    EXPECT_FALSE(got[1].from.proven);
    EXPECT_EQ(got[1].from.window.title, "Nobody");
    EXPECT_FALSE(got[2].from.proven);
    EXPECT_EQ(got[2].from.window, WindowName{});
    EXPECT_FALSE(WindowDirectory::requestActivate("#32770", "Nobody"));
}

TEST_F(WindowDirectoryTest, SenderClaimingAnotherProcessWindowIsNotProven) {
    // The parent's own window is registered; a child process sends in its name.
    WindowRegistration self("TApplication", "Orveld");
    WindowRegistration receiver("#32770", "Pradu Synchronizer");
    ASSERT_TRUE(self.registered() && receiver.registered());
    std::vector<CopyDataSender> senders;
    // The child has ended before the loop runs this handler, so nobody is left to read the 7. The
    // receiver must get through that without harm.
    receiver.onCopyDataFrom = [&](std::uint32_t, const std::string&, const CopyDataSender& from) {
        senders.push_back(from);
        return std::uint8_t{7};
    };
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The reply cannot come while the parent waits for this child: only the message is sent.
        const std::string path = WindowDirectory::socketPath("#32770", "Pradu Synchronizer");
        ::_exit(sendRawTo(path, namedMessage(277, "TApplication", "Orveld", "forged")) ? 0 : 1);
    }
    ASSERT_EQ(exitCodeOf(pid), 0);
    ASSERT_TRUE(waitFor([&] { return !senders.empty(); }));
    // The name is registered and the user is the same; only the process that sent the message
    // differs from the one that owns the window.
    EXPECT_FALSE(senders[0].proven);
    EXPECT_EQ(senders[0].window.title, "Orveld");
}

TEST_F(WindowDirectoryTest, ChildProcessSendsInItsOwnNameAndReadsTheReply) {
    WindowRegistration receiver("TApplication", "Orveld");
    ASSERT_TRUE(receiver.registered());
    std::vector<CopyDataSender> senders;
    receiver.onCopyDataFrom = [&](std::uint32_t, const std::string&, const CopyDataSender& from) {
        senders.push_back(from);
        return std::uint8_t{42};
    };
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child registers the name itself, because a name is proven only for the process that
        // holds it; one inherited from the parent would not do.
        WindowRegistration own("ridezevuzu.exe", "RidEzevuzu");
        std::uint8_t reply = 0;
        const bool sent = own.registered() &&
                          WindowDirectory::sendCopyData(own.name(), "TApplication", "Orveld", 100, "{}", &reply);
        ::_exit(sent && reply == 42 ? 0 : 1);
    }
    // The child waits for the reply, which this loop gives.
    int status = 0;
    bool ended = false;
    // A blocking wait would deadlock: the child waits for a reply that only this loop can give.
    // The flag keeps the result because waitFor tries the condition again after success, and by
    // then the child is reaped and waitpid would return -1.
    ASSERT_TRUE(waitFor([&] { return ended = ended || ::waitpid(pid, &status, WNOHANG) == pid; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_TRUE(senders[0].proven);
    EXPECT_EQ(senders[0].window, (WindowName{"ridezevuzu.exe", "RidEzevuzu"}));
}

// Works on bytes alone, without a socket. Incomplete means that more bytes could still make a
// whole message, Malformed that none could, so a caller can wait on the first and give up on the
// second.
TEST(WindowDirectoryReader, TakesOneWholeMessageAndRefusesWhatIsNotOne) {
    using WindowDirectory::ReadStatus;
    const std::string copy = copyDataMessage(277, "$PLRTE");
    std::string close = copyDataMessage(0, "");
    // A close request has the same 13-byte header with kind 2, here with id 0 and no data.
    close[4] = '\x02';
    std::string unknownKind = copy;
    unknownKind[4] = '\x07';
    std::string tooLong = copyDataMessage(1, "");
    // Announces 4294967295 bytes and carries none: the length must be refused from the header
    // alone, before anything waits for the data or makes room for it.
    tooLong[9] = tooLong[10] = tooLong[11] = tooLong[12] = '\xff';
    struct Case {
        const char* what;
        std::string bytes;
        ReadStatus status;
    };
    // A short "GET" is already Malformed, since nothing added to it can produce the right start.
    // The named message cut at 25 bytes keeps its 17-byte header and 8 of the 14 class letters, so
    // it is only Incomplete.
    const Case cases[] = {
        {"copy-data", copy, ReadStatus::Complete},
        {"close request", close, ReadStatus::Complete},
        {"bytes after the message are not read", copy + "trailing", ReadStatus::Complete},
        {"nothing yet", "", ReadStatus::Incomplete},
        {"part of the header", copy.substr(0, 7), ReadStatus::Incomplete},
        {"part of the bytes", copy.substr(0, copy.size() - 1), ReadStatus::Incomplete},
        {"wrong start, short", "GET", ReadStatus::Malformed},
        {"wrong start", "GET / HTTP/1.0\r\n\r\n", ReadStatus::Malformed},
        {"unknown kind", unknownKind, ReadStatus::Malformed},
        {"more than 16 MiB announced", tooLong, ReadStatus::Malformed},
        {"named", namedMessage(100, "ridezevuzu.exe", "RidEzevuzu", "{}"), ReadStatus::Complete},
        {"named, names cut short", namedMessage(100, "ridezevuzu.exe", "RidEzevuzu", "").substr(0, 25), ReadStatus::Incomplete},
        {"named, name too long", namedMessage(100, std::string(1025, 'c'), "t", ""), ReadStatus::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowDirectory::Message m;
        EXPECT_EQ(WindowDirectory::readMessage(c.bytes, m), c.status);
    }
    WindowDirectory::Message m;
    ASSERT_EQ(WindowDirectory::readMessage(copy + "trailing", m), ReadStatus::Complete);
    EXPECT_EQ(m.kind, WindowDirectory::MessageKind::CopyData);
    EXPECT_EQ(m.id, 277u);
    EXPECT_EQ(m.bytes, "$PLRTE");
    EXPECT_FALSE(m.named);
    ASSERT_EQ(WindowDirectory::readMessage(close, m), ReadStatus::Complete);
    EXPECT_EQ(m.kind, WindowDirectory::MessageKind::Close);
    // The data must stop after the announced 2 bytes and leave the "x" out. The same m served the
    // earlier reads, so named and sender have to be set anew.
    ASSERT_EQ(WindowDirectory::readMessage(namedMessage(100, "ridezevuzu.exe", "RidEzevuzu", "{}") + "x", m), ReadStatus::Complete);
    EXPECT_TRUE(m.named);
    EXPECT_EQ(m.sender, (WindowName{"ridezevuzu.exe", "RidEzevuzu"}));
    EXPECT_EQ(m.bytes, "{}");
}

// What another user may have planted in place of the folder: a window of "Orveld Setup" (quarn3 would
// refuse to start) and of "Orveld" (quarn3 would believe another copy runs). The folder is passed over
// for the fallback folder, where the program registers and is found.
void expectPlantedFolderPassedOver(const std::string& fallback) {
    // In the open-folder test this is asked with no new setting since the windows registered, so
    // the choice must follow the folder's present state and not an earlier answer.
    EXPECT_EQ(WindowDirectory::directory(), fallback);
    // The planted windows are alive and listening. A miss here therefore comes from the choice of
    // folder, not from dead sockets.
    EXPECT_FALSE(WindowDirectory::find("TApplication", "Orveld Setup"));
    EXPECT_FALSE(WindowDirectory::find("TApplication", "Orveld"));
    EXPECT_FALSE(WindowDirectory::sendCopyData("TApplication", "Orveld", 1, "x"));
    WindowRegistration reg("TApplication", "Orveld");
    ASSERT_TRUE(reg.registered());
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(WindowDirectory::socketPath("TApplication", "Orveld").rfind(fallback + "/", 0), 0u);
    EXPECT_TRUE(WindowDirectory::find("TApplication", "Orveld"));
    struct stat st {};
    // lstat does not follow links, so the fallback has to be a real folder itself.
    ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(WindowDirectoryTest, FolderOpenToOthersIsPassedOver) {
    auto setup = std::make_unique<WindowRegistration>("TApplication", "Orveld Setup");
    auto copy = std::make_unique<WindowRegistration>("TApplication", "Orveld");
    ASSERT_TRUE(setup->registered() && copy->registered());
    // The windows registered while the folder was still private; from here on only its mode speaks
    // against it.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0);
    expectPlantedFolderPassedOver(m_fallback);
}

TEST_F(WindowDirectoryTest, LinkInPlaceOfTheFolderIsPassedOver) {
    // The windows live in a real folder elsewhere; the folder's name is a link to it.
    const std::string elsewhere = (m_home.path() / "elsewhere").string();
    // The windows must be bound in the real folder first. The setting then moves to the link while
    // they stay alive, so they could be reached through it.
    WindowDirectory::setDirectoryForTesting(elsewhere, m_fallback);
    WindowRegistration setup("TApplication", "Orveld Setup");
    WindowRegistration copy("TApplication", "Orveld");
    ASSERT_TRUE(setup.registered() && copy.registered());
    // The target is private and belongs to this user, so the link itself is the only reason to
    // pass the folder over.
    ASSERT_EQ(::symlink(elsewhere.c_str(), m_dir.c_str()), 0);
    WindowDirectory::setDirectoryForTesting(m_dir, m_fallback);
    expectPlantedFolderPassedOver(m_fallback);
}

TEST_F(WindowDirectoryTest, FolderOfAnotherUserIsPassedOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    auto setup = std::make_unique<WindowRegistration>("TApplication", "Orveld Setup");
    auto copy = std::make_unique<WindowRegistration>("TApplication", "Orveld");
    ASSERT_TRUE(setup->registered() && copy->registered());
    // Root gets past permission checks in any case, so only a look at the owner can turn this
    // folder down.
    ASSERT_EQ(::chown(m_dir.c_str(), 65534, 65534), 0);
    expectPlantedFolderPassedOver(m_fallback);
    // Closed to others but still not ours: passed over as well.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0700), 0);
    EXPECT_EQ(WindowDirectory::directory(), m_fallback);
}

TEST_F(WindowDirectoryTest, FallbackFolderOpenedByMistakeIsClosedAgain) {
    ASSERT_EQ(::mkdir(m_dir.c_str(), 0700), 0);
    // Set apart from mkdir, whose mode the umask may narrow. Read and search permission for others
    // is already enough to rule this folder out.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(m_fallback.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(m_fallback.c_str(), 0777), 0);
    WindowRegistration reg("TApplication", "Orveld");
    // The two folders are treated differently: the first is passed over for being open, while the
    // fallback is closed to others and then used.
    ASSERT_TRUE(reg.registered());
    struct stat st {};
    ASSERT_EQ(::stat(m_fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_TRUE(WindowDirectory::find("TApplication", "Orveld"));
}

TEST_F(WindowDirectoryTest, ListenerOfAnotherUserIsNeitherFoundNorAddressed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    ASSERT_EQ(::mkdir(m_dir.c_str(), 0700), 0);
    // Asked for while the folder is still private; once it is opened below, the path would lie in
    // the fallback folder.
    const std::string path = WindowDirectory::socketPath("TApplication", "Orveld");
    // Let the other user in just long enough to put its socket under our window's name.
    ASSERT_EQ(::chmod(m_home.path().c_str(), 0711), 0);
    // Creating a socket file takes write and search permission on the folder, and 0733 gives
    // others just these two.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0733), 0);
    // Two pipes keep the processes in step: the child writes to the first once it listens, and
    // stays alive until the parent closes the second.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) ::_exit(3);
        (void)::chmod(path.c_str(), 0777);
        (void)!::write(ready[1], "r", 1);
        char c = 0;
        (void)!::read(done[0], &c, 1);   // listens until the test is over
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char c = 0;
    // If the child fails early, its end of the pipe closes and this read returns 0. It would hang
    // had the parent kept its own write end open.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // Must come before the lookups: an open folder would be passed over, and the foreign listener
    // would never be put to the test.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0700), 0);

    EXPECT_FALSE(WindowDirectory::find("TApplication", "Orveld"));
    EXPECT_FALSE(WindowDirectory::sendCopyData("TApplication", "Orveld", 1, "to a stranger"));
    EXPECT_FALSE(WindowDirectory::requestClose("TApplication", "Orveld"));
    {
        // bind refuses a path that already exists, so the foreign socket file has to be removed
        // before the window can take its name.
        WindowRegistration reg("TApplication", "Orveld");   // the name is free to take
        EXPECT_TRUE(reg.registered());
        EXPECT_TRUE(WindowDirectory::find("TApplication", "Orveld"));
    }
    ::close(done[1]);
    ::close(ready[0]);
    // Closing the second pipe ended the child's read, so it leaves with 0; codes 2 and 3 would
    // mean that it never got as far as listening.
    EXPECT_EQ(exitCodeOf(pid), 0);
}

}  // namespace
}  // namespace orveld::os
