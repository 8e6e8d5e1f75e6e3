/*
 * Checks the keyboard mailbox by opening several KeyboardMailbox objects on one file in a
 * temporary folder, so that what one writes must reach the others through the shared segment.
 * Where a second process matters, runChild forks one that acts on the mailbox and reap collects
 * it, after killing it if asked. The parent then checks what outlives a writer: queued commands
 * and port requests stay, while status, window handle and heartbeat read 0 once their process is
 * dead. Further tests cover abandoned locks and files that must be refused or set up again.
 */
#include "platform/keyboard/mailbox/KeyboardMailbox.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orveld::keyboard {
namespace {

// A private segment per test.
class Mailbox : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The subfolder does not exist at first; constructing a KeyboardMailbox on this path creates
    // both the folder and the file.
    [[nodiscard]] std::string path() const { return m_dir.path().toStdString() + "/orveld-keyboard/mailbox"; }

    QTemporaryDir m_dir;
};

// Runs body in a forked child that signals "ready" through a pipe and then waits to be killed
// (stayAlive) or ends at once. Returns the child's pid after it is ready.
template <typename Body>
pid_t runChild(Body body, bool stayAlive) {
    int ready[2];
    // Callers assert that the result is greater than 0, so a -1 from here fails the test.
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    // The child leaves through _exit, so it never returns into the test runner and does not run
    // the fixture's destructor, which would delete the temporary folder under the parent.
    if (pid == 0) {
        ::close(ready[0]);
        const char ok = body() ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        if (stayAlive)
            for (;;) ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    // Stays 0 if the child dies before writing. The read then ends at once instead of hanging,
    // because the parent has closed its own write end and no writer is left.
    char ok = 0;
    (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    // A body that returned false gives the negated pid, which fails the caller's check but still
    // names the child; reap turns it back.
    return ok == 'y' ? pid : -pid;
}

// Returns only once the child has ended, so later checks see a dead process. A child started with
// stayAlive needs kill set, or waitpid would block forever.
void reap(pid_t pid, bool kill) {
    if (pid < 0) pid = -pid;
    if (kill) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

TEST_F(Mailbox, SegmentIsThisUsersAndClosedToOthers) {
    KeyboardMailbox box(path());
    ASSERT_TRUE(box.usable()) << box.lastError();
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((m_dir.path().toStdString() + "/orveld-keyboard").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Mailbox, DefaultSegmentLivesInTheRuntimeFolder) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit().constData(), 1);
    EXPECT_EQ(defaultMailboxPath(), path());
    ::unsetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder the user id keeps users apart: id 1000 gets
    // /tmp/orveld-keyboard-1000/mailbox.
    EXPECT_EQ(defaultMailboxPath(), "/tmp/orveld-keyboard-" + std::to_string(::getuid()) + "/mailbox");
    // If the variable was not set before, the unsetenv above has already restored that state.
    if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST_F(Mailbox, KeyCommandsQueueInOrderBoundedWithOverflowCounted) {
    KeyboardMailbox writer(path());
    KeyboardMailbox reader(path());   // a second mapping, as another process has
    ASSERT_TRUE(writer.usable());
    EXPECT_EQ(reader.takeCommand(), 0);
    EXPECT_TRUE(writer.putCommand(0));   // accepted but not queued: it would read as "none"
    EXPECT_EQ(reader.takeCommand(), 0);
    // Each command differs in its upper half, so the reads below also prove the order: i = 1 gives
    // 0x10007, i = 2 gives 0x20007.
    for (int i = 1; i <= kCommandQueueSize; ++i) ASSERT_TRUE(writer.putCommand((i << 16) | 7));
    EXPECT_FALSE(writer.putCommand(99));
    EXPECT_FALSE(writer.putCommand(100));
    // The refusals happened in writer but are counted in the segment, so reader sees both.
    EXPECT_EQ(reader.commandOverflows(), 2u);
    // A full queue refuses the new command and keeps the old ones: 99 and 100 do not turn up here.
    for (int i = 1; i <= kCommandQueueSize; ++i) ASSERT_EQ(reader.takeCommand(), (i << 16) | 7);
    EXPECT_EQ(reader.takeCommand(), 0);
    EXPECT_TRUE(writer.putCommand(-1));   // every other 32-bit value passes unchanged
    EXPECT_EQ(reader.takeCommand(), -1);
}

TEST_F(Mailbox, TextsQueueInOrderAndUnfitTextsAreRefused) {
    KeyboardMailbox box(path());
    ASSERT_TRUE(box.usable());
    char buffer[kMailboxTextBuffer];
    EXPECT_EQ(box.takeText(buffer), 0);
    // The buffer was uninitialised, so this shows that an empty queue still writes a terminator.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(box.takeText(nullptr), 0);

    const std::string longest(kMaxMailboxText, 'x');
    // The start character and A00 are separate literals because a hex escape takes in every hex
    // digit that follows, and A00 would become part of it.
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {"A07,0", true},
        {longest, true},
        {longest + "y", false},            // 111 characters
        {"", false},                       // nothing to send
        {"A02\x03,5", false},              // an ETX would end the keyboard's frame early
        {"\x02" "A00", false},
        {"A0\x1c", false},
    };
    for (const auto& c : cases) EXPECT_EQ(box.putText(c.text.c_str()), c.accepted) << c.text;
    EXPECT_FALSE(box.putText(nullptr));
    // The result is the text's length without its terminator. The refused texts left no entries
    // behind: the longest text follows directly, then the queue is empty.
    EXPECT_EQ(box.takeText(buffer), 5);
    EXPECT_STREQ(buffer, "A07,0");
    EXPECT_EQ(box.takeText(buffer), kMaxMailboxText);
    EXPECT_EQ(std::string(buffer), longest);
    EXPECT_EQ(box.takeText(buffer), 0);
    // Only a text refused because the queue is full counts as an overflow, not one refused for its
    // content or length.
    EXPECT_EQ(box.textOverflows(), 0u);

    for (int i = 0; i < kTextQueueSize; ++i) ASSERT_TRUE(box.putText(("T" + std::to_string(i)).c_str()));
    EXPECT_FALSE(box.putText("A00"));
    EXPECT_EQ(box.textOverflows(), 1u);
    EXPECT_EQ(box.takeText(buffer), 2);
    EXPECT_STREQ(buffer, "T0");
}

TEST_F(Mailbox, PortRequestIsReportedOnceAndOutlivesItsSender) {
    const std::string file = path();
    { KeyboardMailbox create(file); }
    const pid_t child = runChild([&] { return KeyboardMailbox(file).putPortRequest(4); }, false);
    ASSERT_GT(child, 0);
    reap(child, false);   // the configuration program ends right after posting
    KeyboardMailbox bridge(file);
    EXPECT_EQ(bridge.takePortRequest(), 4);
    EXPECT_EQ(bridge.takePortRequest(), 0);
    bridge.putPortRequest(3);
    bridge.putPortRequest(5);   // the latest wins
    EXPECT_EQ(bridge.takePortRequest(), 5);
    EXPECT_TRUE(bridge.putError(-99));
    // A fresh mapping reads the value, so the error is held in the segment and not in the object
    // that put it.
    EXPECT_EQ(KeyboardMailbox(file).error(), -99);
}

TEST_F(Mailbox, StatusCountsOnlyWhileItsBridgeLives) {
    const std::string file = path();
    KeyboardMailbox reader(file);
    ASSERT_TRUE(reader.usable());
    EXPECT_EQ(reader.status(), 0);

    const pid_t bridge = runChild([&] {
        static KeyboardMailbox* own = new KeyboardMailbox(file);   // lives until the child is killed
        return own->putStatus(2);
    }, true);
    ASSERT_GT(bridge, 0);
    EXPECT_EQ(reader.status(), 2);
    EXPECT_FALSE(reader.putStatus(1));   // a second bridge cannot take over a live one's status
    // Even clearing the status is refused while another live process holds it.
    EXPECT_FALSE(reader.putStatus(0));
    EXPECT_EQ(reader.status(), 2);

    reap(bridge, true);   // crashed bridge
    EXPECT_EQ(reader.status(), 0);
    // The same object was refused above; the holder's death alone makes the difference.
    EXPECT_TRUE(reader.putStatus(1));   // a new bridge starts
    EXPECT_EQ(KeyboardMailbox(file).status(), 1);
    EXPECT_TRUE(reader.putStatus(2));
    EXPECT_EQ(reader.status(), 2);
    EXPECT_TRUE(reader.putStatus(0));   // Exit
    EXPECT_EQ(reader.status(), 0);
}

TEST_F(Mailbox, WindowHandleAndHeartbeatCountOnlyWhileTheChartProgramLives) {
    const std::string file = path();
    KeyboardMailbox bridge(file);
    EXPECT_EQ(bridge.windowHandle(), 0);
    const pid_t chart = runChild([&] {
        // Allocated and never deleted, because a local object would be destroyed when the lambda
        // returns, before the child starts to wait.
        static KeyboardMailbox* own = new KeyboardMailbox(file);
        return own->putWindowHandle(0x4a00007) && own->putHeartbeat(17);
    }, true);
    ASSERT_GT(chart, 0);
    EXPECT_EQ(bridge.windowHandle(), 0x4a00007);
    EXPECT_EQ(bridge.heartbeat(), 17);
    reap(chart, true);
    EXPECT_EQ(bridge.windowHandle(), 0);
    EXPECT_EQ(bridge.heartbeat(), 0);

    KeyboardMailbox own(file);
    EXPECT_TRUE(own.putWindowHandle(42));
    EXPECT_EQ(bridge.windowHandle(), 42);   // also seen from another mapping in the same process
    // Writing 0 withdraws the handle while its process is still alive.
    EXPECT_TRUE(own.putWindowHandle(0));
    EXPECT_EQ(bridge.windowHandle(), 0);
}

TEST_F(Mailbox, HolderDyingInsideTheLockLeavesTheSegmentUsable) {
    const std::string file = path();
    KeyboardMailbox box(file);
    // Queued before the lock is abandoned, to show below that recovery keeps the contents.
    ASSERT_TRUE(box.putCommand(0x10001));
    const pid_t child = runChild([&] {
        // Still mapped when the process ends, as in a real crash: the kernel then marks the lock.
        static KeyboardMailbox* dying = new KeyboardMailbox(file);
        dying->lockAndAbandonForTesting();
        return true;
    }, false);
    ASSERT_GT(child, 0);
    reap(child, false);
    EXPECT_EQ(box.takeCommand(), 0x10001);
    EXPECT_TRUE(box.putText("A00"));
    char buffer[kMailboxTextBuffer];
    EXPECT_EQ(box.takeText(buffer), 3);
    EXPECT_TRUE(box.putStatus(1));
    EXPECT_EQ(box.status(), 1);
}

TEST_F(Mailbox, StuckHolderMakesCallsFailInsteadOfHanging) {
    const std::string file = path();
    KeyboardMailbox box(file);
    ASSERT_TRUE(box.putCommand(0x20002));
    // This holder stays alive, so the kernel has no death to report and the calls below must give
    // up by themselves.
    const pid_t stuck = runChild([&] {
        static KeyboardMailbox* own = new KeyboardMailbox(file);
        own->lockAndAbandonForTesting();
        return true;
    }, true);
    ASSERT_GT(stuck, 0);
    EXPECT_FALSE(box.putCommand(0x30003));
    EXPECT_EQ(box.takeCommand(), 0);   // the lock could not be had: nothing taken, nothing lost
    reap(stuck, true);
    // With the holder dead the lock can be recovered, and the command that could not be taken
    // above is still first.
    EXPECT_EQ(box.takeCommand(), 0x20002);
}

TEST_F(Mailbox, SegmentOfAnotherLayoutOrNotOursIsNotUsed) {
    const std::string file = path();
    { KeyboardMailbox create(file); }
    // Another layout version: left alone, every operation fails or reads 0.
    const int fd = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const std::uint32_t otherVersion = kMailboxLayoutVersion + 1;
    // The version is overwritten at byte 8 of the segment, so this test must change if that field
    // moves.
    ASSERT_EQ(::pwrite(fd, &otherVersion, sizeof otherVersion, 8), static_cast<ssize_t>(sizeof otherVersion));
    ::close(fd);
    KeyboardMailbox other(file);
    EXPECT_FALSE(other.usable());
    EXPECT_NE(other.lastError().find("layout"), std::string::npos) << other.lastError();
    EXPECT_FALSE(other.putCommand(5));
    EXPECT_EQ(other.takeCommand(), 0);
    EXPECT_FALSE(other.putStatus(1));
    EXPECT_EQ(other.status(), 0);

    // Some other file in its place.
    ASSERT_EQ(::unlink(file.c_str()), 0);
    // Created with mode 0600, so that the content and not the permissions is the reason for
    // refusal.
    const int junk = ::open(file.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_EQ(::write(junk, "hello, world", 12), 12);
    ::close(junk);
    EXPECT_FALSE(KeyboardMailbox(file).usable());

    // Readable by others: not trusted.
    ASSERT_EQ(::unlink(file.c_str()), 0);
    // The umask can remove bits from the mode given to open, for example 0644 becomes 0600 under
    // 077, so fchmod sets it again exactly.
    const int readable = ::open(file.c_str(), O_CREAT | O_WRONLY, 0644);
    ::fchmod(readable, 0644);
    ::close(readable);
    EXPECT_FALSE(KeyboardMailbox(file).usable());

    // A symbolic link is never followed.
    ASSERT_EQ(::unlink(file.c_str()), 0);
    const std::string target = m_dir.path().toStdString() + "/elsewhere";
    ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
    EXPECT_FALSE(KeyboardMailbox(file).usable());
    struct stat st {};
    // The target was never created, so a successful stat would mean that the mailbox had opened
    // the file through the link.
    EXPECT_NE(::stat(target.c_str(), &st), 0);
}

TEST_F(Mailbox, SegmentWhoseCreatorDiedHalfWayIsSetUpAgain) {
    const std::string file = path();
    std::size_t size = 0;
    {
        KeyboardMailbox create(file);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        size = static_cast<std::size_t>(st.st_size);
    }
    // Sized but without its magic: what a creator killed before finishing leaves.
    ASSERT_EQ(::truncate(file.c_str(), 0), 0);
    // Growing a file from 0 fills it with zero bytes, so it has the right size but none of its
    // former contents.
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(size)), 0);
    KeyboardMailbox box(file);
    ASSERT_TRUE(box.usable()) << box.lastError();
    EXPECT_TRUE(box.putCommand(3));
    EXPECT_EQ(box.takeCommand(), 3);
}

}  // namespace
}  // namespace orveld::keyboard
