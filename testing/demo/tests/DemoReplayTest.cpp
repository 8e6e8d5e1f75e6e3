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
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include "testing/WaitUntil.h"

namespace orveld::demo {
namespace {

// The slave is read while the player writes, and the text must come back byte for byte, CR LF
// included.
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
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, and
    // O_NONBLOCK makes a read with nothing waiting return at once.
    const int fd = ::open(o.link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::cfmakeraw(&t);
    // Raw mode must be in force before the player starts: a terminal in cooked mode may turn CR
    // into LF and echo its input, and the comparison with the text would fail.
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
    long written = 0;
    // Run gets its own thread so that this one can drain the slave meanwhile. It writes the
    // captured count, which may be read only after the join.
    std::thread player([&] { written = replay.Run(); });
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kWaitMs);
    // Ends at the full length or at the deadline, so a sentence that gets lost fails the
    // comparison below instead of hanging the test.
    while (got.size() < text.size() && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buf[512];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        }
    }
    // Stop comes before the join: if the deadline passed with Run still busy, the join would
    // otherwise wait for it.
    replay.Stop();
    player.join();
    ::close(fd);
    EXPECT_EQ(got, text);
    // The count is in sentences, not bytes: two GGA and one HDT.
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

TEST(DemoReplay, NavtexMessagesAreStampedWithTheTimeTheyArePlayed) {
    std::tm utc{};
    // std::tm counts years from 1900 and months from 0, so 126 and 11 here must appear as 2026 and
    // 12 in the stamped sentence.
    utc.tm_year = 2026 - 1900;
    utc.tm_mon = 11;
    utc.tm_mday = 16;
    utc.tm_hour = 7;
    utc.tm_min = 5;
    utc.tm_sec = 9;
    const struct {
        const char* line;
        const char* played;
    } cases[] = {
        // The first sentence of a message takes the time and date and a new checksum.
        {"$CRNRX,002,001,00,PA41,2,100020.00,15,03,2026,170,0,A,ZCZC_PA41*7C",
         "$CRNRX,002,001,00,PA41,2,070509.00,16,12,2026,170,0,A,ZCZC_PA41*77"},
        // Its continuation, other sentences and a damaged NRX stay as they are.
        {"$CRNRX,002,002,00,,,,,,,,,,NNNN*79", "$CRNRX,002,002,00,,,,,,,,,,NNNN*79"},
        {"$GPGGA,100000.00,3229.1000,S,06104.5000,E,1,09,0.9,3.0,M,-13.0,M,,*51",
         "$GPGGA,100000.00,3229.1000,S,06104.5000,E,1,09,0.9,3.0,M,-13.0,M,,*51"},
        {"$CRNRX,002,001", "$CRNRX,002,001"},
        {"$CRNRX", "$CRNRX"},
    };
    for (const auto& c : cases) EXPECT_EQ(StampNavtexReception(c.line, utc), c.played) << c.line;
}

}  // namespace
}  // namespace orveld::demo
