#include "testing/WaitUntil.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace orveld::testing {
namespace {

TEST(TimeScale, ReadsAPositiveNumberAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"3", 3.0},          {"2.5", 2.5},         {" 4 ", 4.0},          {"0.5", 0.5},
        {"1e3", 100.0},      {"0.01", 0.1},        // kept within 0.1 to 100
        {nullptr, std::nullopt}, {"", std::nullopt}, {"0", std::nullopt},  {"-2", std::nullopt},
        {"abc", std::nullopt},   {"2x", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseTimeScale(c.text), c.expected) << (c.text ? c.text : "(unset)");
}

TEST(TimeScale, FollowsTheLoadPerCore) {
    struct Case {
        double load;
        long cores;
        double expected;
    };
    const Case cases[] = {
        {0.3, 8, 1.0},       // a quiet machine: the waits as written
        {8.0, 8, 1.0},       // every core busy, none waiting
        {16.0, 8, 2.0},      // two runnable threads per core
        {33.0, 8, 4.125},    // the load at which a fixed 30 s wait ran out
        {500.0, 8, 10.0},    // at most ten times
        {NAN, 8, 1.0},       {5.0, 0, 1.0},   // nothing to go by
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(timeScaleForLoad(c.load, c.cores), c.expected) << c.load << " on " << c.cores;
}

// The load is the one-minute average, or the threads runnable now when more: under work that has just begun,
// the average still reads quiet.
TEST(TimeScale, TheLoadIsTheAverageOrTheRunnableThreadsNow) {
    struct Case {
        const char* line;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"0.52 0.58 0.59 1/1045 12345", 0.52},      // quiet: the reader alone runs
        {"0.80 0.40 0.20 17/1100 12345", 16.0},     // busy loops just started: the average lags
        {"24.00 20.00 9.00 3/1100 12345", 24.0},    // a burst that has passed: the average holds
        {"2.5 2.0 1.0", 2.5},                       // no count: the average alone
        {"", std::nullopt}, {"high 1 1 1/2 3", std::nullopt}, {"-1 0 0 1/1 1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(loadFromLoadavg(c.line), c.expected) << c.line;
}

// ctest runs this as testing_time_scale with ORVELD_TEST_TIME_SCALE=2.5: the limits every test uses follow it.
TEST(TimeScaleFromTheEnvironment, SetsEveryLimit) {
    const std::optional<double> set = parseTimeScale(std::getenv("ORVELD_TEST_TIME_SCALE"));
    if (!set) GTEST_SKIP() << "ORVELD_TEST_TIME_SCALE is not set";
    EXPECT_EQ(timeScale(), *set);
    EXPECT_EQ(kWaitMs, static_cast<int>(std::ceil(30000 * *set)));
    EXPECT_EQ(kPictureWaitMs, static_cast<int>(std::ceil(240000 * *set)));
    EXPECT_EQ(scaledMs(1000), static_cast<int>(std::ceil(1000 * *set)));
}

// Work that keeps reporting is waited for beyond the limit, which counts from its last change only.
TEST(WaitWhileProgressing, WaitsForWorkThatKeepsGoingPastTheLimit) {
    QElapsedTimer clock;
    clock.start();
    int step = 0;
    const auto done = [&] { return clock.elapsed() >= 600; };
    EXPECT_TRUE(waitWhileProgressing(done, [&] { return std::to_string(++step); }, "the work", 150));
    EXPECT_GE(clock.elapsed(), 600);
}

// A stall and an endless change both end the wait, and the message says what was awaited and seen last.
TEST(WaitWhileProgressing, EndsOnAStallOrOnChangeWithoutEndAndSaysWhatItSaw) {
    struct Case {
        const char* name;
        bool changing;
        const char* reason;
        const char* seen;
    };
    const Case cases[] = {
        {"stall", false, "no progress within the limit", "last seen: stage 0"},
        {"endless", true, "progress without end", "last seen: stage "},
    };
    for (const Case& c : cases) {
        int step = 0;
        ::testing::internal::CaptureStderr();
        const bool held = waitWhileProgressing([] { return false; },
                                               [&] { return "stage " + std::to_string(c.changing ? ++step : 0); },
                                               "the job to end", 20);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(held) << c.name;
        EXPECT_NE(told.find(c.reason), std::string::npos) << c.name << ": " << told;
        EXPECT_NE(told.find("the job to end"), std::string::npos) << c.name << ": " << told;
        EXPECT_NE(told.find(c.seen), std::string::npos) << c.name << ": " << told;
    }
}

TEST(WaitUntil, ATimeoutSaysWhatItWaitedForAndWhatItSawLast) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(waitUntil([] { return false; }, 10, "the port to open", [] { return std::string("port closed"); }));
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("the port to open; last seen: port closed"), std::string::npos) << told;
}

}  // namespace
}  // namespace orveld::testing
