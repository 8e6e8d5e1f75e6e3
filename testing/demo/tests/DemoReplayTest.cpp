// The demonstration player: a file played once through the pseudo-terminal arrives whole at the slave
// end named by the link; a missing file is a clear error, not a crash.
#include "testing/demo/DemoReplay.h"

#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include "testing/WaitUntil.h"

namespace orveld::demo {
namespace {

TEST(DemoReplay, AFilePlayedOnceArrivesWholeAtTheLinkedSlave) {
    testing::TempProgramFolder home;
    const std::string text =
        "$GPGGA,100000.00,3229.1000,S,06104.5000,E,1,09,0.9,3.0,M,-13.0,M,,*51\r\n$HEHDT,87.0,T*10\r\n"
        "$GPGGA,100001.00,3229.1000,S,06104.5033,E,1,09,0.9,3.0,M,-13.0,M,,*50\r\n";
    home.writeFile("voyage.nmea", text);
    ReplayOptions o;
    o.file = (home.path() / "voyage.nmea").string();
    o.link = (home.path() / "com1").string();
    o.speed = 50.0;
    o.once = true;
    DemoReplay replay(o);
    ASSERT_TRUE(replay.Open()) << replay.lastError();
    ASSERT_TRUE(std::filesystem::is_symlink(o.link));
    const int fd = ::open(o.link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::cfmakeraw(&t);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
    long written = 0;
    std::thread player([&] { written = replay.Run(); });
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kWaitMs);
    while (got.size() < text.size() && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buf[512];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        }
    }
    replay.Stop();
    player.join();
    ::close(fd);
    EXPECT_EQ(got, text);
    EXPECT_EQ(written, 3);
}

TEST(DemoReplay, AMissingFileIsAClearError) {
    testing::TempProgramFolder home;
    ReplayOptions o;
    o.file = (home.path() / "none.nmea").string();
    o.link = (home.path() / "com1").string();
    DemoReplay replay(o);
    EXPECT_FALSE(replay.Open());
    EXPECT_FALSE(replay.lastError().empty());
}

}  // namespace
}  // namespace orveld::demo
