// The system's stop signals reach the program as a call on its event loop, one watcher at a time, and the
// dispositions before the watcher come back when it goes.
#include "platform/os/TerminationSignals.h"

#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace orveld::os {
namespace {

TEST(TerminationSignals, EachStopSignalIsDeliveredOnTheEventLoop) {
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        std::vector<int> seen;
        TerminationSignals watcher([&](int n) { seen.push_back(n); });
        ASSERT_TRUE(watcher.active());
        ASSERT_EQ(::raise(signalNumber), 0);
        // The handler only writes to the pipe: the call comes from the event loop.
        EXPECT_TRUE(seen.empty());
        ASSERT_TRUE(testing::waitUntil([&] { return !seen.empty(); }, testing::kWaitMs, "the signal's call"));
        EXPECT_EQ(seen, std::vector<int>{signalNumber});
    }
}

TEST(TerminationSignals, ASecondWatcherIsRefusedAndTheEarlierDispositionComesBack) {
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        TerminationSignals first([](int) {});
        ASSERT_TRUE(first.active());
        struct sigaction during {};
        ASSERT_EQ(::sigaction(SIGTERM, nullptr, &during), 0);
        EXPECT_NE(during.sa_handler, before.sa_handler);
        const TerminationSignals second([](int) {});
        EXPECT_FALSE(second.active());
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace orveld::os
