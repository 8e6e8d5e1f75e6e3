// The loader's progress block and day log: what the window is shown, in which order, and what the day
// log file holds.
#include "chartprogram/common/LoaderProgress.h"

#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// Holds what one TakeProgress call hands out. The maximum starts at 0 and not at the block's own
// 100, so the first test can tell that TakeProgress filled it in even though it answered false.
struct Shown {
    std::int32_t position = 0;
    std::int32_t maximum = 0;
    std::string status;
    std::string detail;
};

// Takes the progress once and checks the answer against expectChanged. The check is not fatal, so
// the values come back either way and the caller can still compare them.
Shown take(S63_ProgressData& block, bool expectChanged = true) {
    Shown s;
    EXPECT_EQ(block.TakeProgress(s.position, s.maximum, s.status, s.detail), expectChanged);
    return s;
}

TEST(LoaderProgress, StartsAtZeroOfHundredUnchanged) {
    S63_ProgressData block;
    EXPECT_FALSE(block.Changed());
    const Shown s = take(block, false);
    EXPECT_EQ(s.position, 0);
    EXPECT_EQ(s.maximum, 100);
    EXPECT_TRUE(s.status.empty() && s.detail.empty());
}

TEST(LoaderProgress, TheLastSetBeforeATickIsWhatIsTaken) {
    S63_ProgressData block;
    block.Set(1, 10, "Loading chart cell 2 of 10", "first");
    block.Set(7, 3, "Loading chart cell 8 of 3", "second");   // not validated: the window copes
    const Shown s = take(block);
    EXPECT_EQ(s.position, 7);
    EXPECT_EQ(s.maximum, 3);
    EXPECT_EQ(s.status, "Loading chart cell 8 of 3");
    EXPECT_EQ(s.detail, "second");
    EXPECT_FALSE(block.Changed()) << "taking clears the changed mark";
    (void)take(block, false);
}

TEST(LoaderProgress, MessagesComeOutOldestFirstWithTheirFlags) {
    testing::FakeClock clock(os::SystemTime{2026, 3, 0, 9, 14, 5, 0, 0});
    // The clock is set for the whole process and points at a local object, so it must be set back
    // to nullptr before that object goes out of scope.
    os::setClockForTesting(&clock);
    S63_ProgressData block;
    block.AddLogMessage("one", true, false, false);
    block.AddLogMessage("two", false, true, false);
    block.AddLogMessage("...skipped", false, false, true);
    // The fake clock goes away before anything is popped. The expected times can then only match
    // if each message got its time when it was added, not when it was read.
    os::setClockForTesting(nullptr);
    const double queued = os::toDateValue(os::SystemTime{2026, 3, 0, 9, 14, 5, 0, 0});
    const std::vector<S63_LogMessage> expected{
        {"one", queued, true, false, false}, {"two", queued, false, true, false}, {"...skipped", queued, false, false, true}};
    std::vector<S63_LogMessage> got;
    S63_LogMessage m;
    while (block.PopLogMessage(m)) got.push_back(m);
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(block.PopLogMessage(m)) << "an empty queue answers false";
}

// Draining in one go must keep the order that popping one by one gives, and leave the block
// usable: "four", added after the drain, comes out alone.
TEST(LoaderProgress, TakingTheQueueGivesEveryMessageOnceInOrder) {
    S63_ProgressData block;
    for (const char* t : {"one", "two", "three"}) block.AddLogMessage(t, false, false, false);
    std::vector<std::string> texts;
    for (const S63_LogMessage& m : block.TakeLogMessages()) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(block.QueuedMessages(), 0U);
    EXPECT_TRUE(block.TakeLogMessages().empty()) << "taken messages are gone";
    block.AddLogMessage("four", false, false, true);
    const auto later = block.TakeLogMessages();
    ASSERT_EQ(later.size(), 1U);
    EXPECT_EQ(later.front().text, "four");
    EXPECT_TRUE(later.front().append);
}

// Four threads add 2000 messages each to one block. How the writers mix is left open; what is
// checked is that no message is lost or doubled and that each writer's own messages stay in order.
TEST(LoaderProgress, WritersOnManyThreadsKeepEachWritersOrder) {
    S63_ProgressData block;
    constexpr int kPerWriter = 2000;
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&block, w] {
            for (int i = 0; i < kPerWriter; ++i) block.AddLogMessage(std::to_string(w) + ":" + std::to_string(i), false, false, false);
        });
    // Popping starts only after all writers have ended, because the loop below takes the first
    // empty answer as the end of the queue.
    for (auto& t : writers) t.join();
    std::vector<int> next(4, 0);
    S63_LogMessage m;
    while (block.PopLogMessage(m)) {
        // A text such as "2:17" carries the writer in its first character and the running number
        // from index 2 on. This holds only while writer numbers have a single digit.
        const int w = m.text[0] - '0';
        EXPECT_EQ(m.text.substr(2), std::to_string(next[w])) << "writer " << w;
        ++next[w];
    }
    // Catches messages missing at the end of a writer's run, which the loop above would not
    // notice.
    EXPECT_EQ(next, std::vector<int>(4, kPerWriter));
}

TEST(LoaderProgress, TheAccessorAndFlagsReset) {
    EXPECT_EQ(loaderProgress(), nullptr) << "null until the loader window's initialization";
    S63_ProgressData block;
    setLoaderProgress(&block);
    EXPECT_EQ(loaderProgress(), &block);
    // The accessor keeps a plain pointer to the local block, so it is cleared before the block is
    // destroyed.
    setLoaderProgress(nullptr);
    LoaderBusy = true;
    LoaderAbort = true;
    ResetLoaderFlags();
    EXPECT_FALSE(LoaderBusy.load());
    EXPECT_FALSE(LoaderAbort.load());
}

// A stamp wins over the indent: with both set, the line looks the same as with the stamp alone.
// Seconds are dropped, not rounded, so 07:03:59 is written as 07:03.
TEST(LoaderDayLog, LinesAreStampedIndentedOrPlain) {
    const os::SystemTime t{2026, 1, 0, 5, 7, 3, 59, 0};
    struct Case {
        bool stamped;
        bool indented;
        const char* expected;
    };
    const Case cases[] = {
        {true, false, "05.01.26 07:03 Import completed"},
        {true, true, "05.01.26 07:03 Import completed"},
        {false, true, "               Import completed"},
        {false, false, "Import completed"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatLoaderLogLine("Import completed", c.stamped, c.indented, t), c.expected);
    // The stamp "05.01.26 07:03" has 14 characters, and one blank follows it, so the indent has to
    // be 15. Changing the stamp's format means changing kLoaderLogIndent too.
    EXPECT_EQ(FormatLoaderStamp(t).size() + 1, kLoaderLogIndent) << "continuation lines line up under the text";
    EXPECT_EQ(FormatLoaderStamp(os::SystemTime{2000, 12, 0, 31, 23, 59, 0, 0}), "31.12.00 23:59");
}

// The name holds year, month and day with two digits each, so 15 December 2026 gives 261215. The
// hour plays no part, and lines of one day share one log.
TEST(LoaderDayLog, ThePathNamesTheDay) {
    EXPECT_EQ(LoaderDayLogPath("/opt/orveld", os::SystemTime{2026, 12, 0, 15, 23, 0, 0, 0}),
              fs::path("/opt/orveld/Log/S63Import 261215.log"));
    EXPECT_EQ(LoaderDayLogPath("/p", os::SystemTime{2009, 2, 0, 3, 0, 0, 0, 0}).filename(), "S63Import 090203.log");
}

TEST(LoaderDayLog, EachLineIsAppendedWithCrLf) {
    testing::FakeClock clock(os::SystemTime{2026, 4, 0, 1, 12, 30, 0, 0});
    os::setClockForTesting(&clock);
    testing::TempProgramFolder home;
    // The folder has to exist first, since writing a line does not create it.
    fs::create_directories(home.path() / "Log");
    const fs::path log = LoaderDayLogPath(home.path(), clock.nowLocal());
    EXPECT_TRUE(WriteLoaderLogLine(log, "Starting", true, false));
    EXPECT_TRUE(WriteLoaderLogLine(log, "detail", false, true));
    // An empty text still writes its line end, which gives the blank last line in the expected
    // content.
    EXPECT_TRUE(WriteLoaderLogLine(log, "", false, false));
    os::setClockForTesting(nullptr);
    EXPECT_EQ(home.readFile("Log/S63Import 260401.log"), "01.04.26 12:30 Starting\r\n               detail\r\n\r\n");
}

TEST(LoaderDayLog, WithoutTheLogFolderOnlyTheLineIsLost) {
    testing::TempProgramFolder home;
    const fs::path log = LoaderDayLogPath(home.path(), os::clock().nowLocal());
    EXPECT_FALSE(WriteLoaderLogLine(log, "lost", true, false));
    EXPECT_FALSE(fs::exists(home.path() / "Log"));
    // An empty path is answered with false as well, without an exception.
    EXPECT_FALSE(WriteLoaderLogLine({}, "no path", false, false));
}

}  // namespace
}  // namespace orveld
