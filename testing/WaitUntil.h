// Fixture helper: serve the Qt event loop until a condition holds or the time runs out, for tests whose
// sockets, timers or worker threads report through queued events. Wait on the event itself (a condition
// variable, a signal, testing/FakeClock.h) where the code offers one; this is for what is only seen by looking.
//
// Example:
//   ASSERT_TRUE(ORVELD_WAIT_UNTIL(view.radarOverlay == 1));            // bound to happen: the generous limit
//   EXPECT_FALSE(orveld::testing::waitUntil([&] { return polled; }, 100));   // must not happen meanwhile
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <cstdio>
#include <functional>

namespace orveld::testing {

// The longest a test waits for something that is bound to happen. CI runs the suite under the sanitizers on
// a loaded machine, where a thread may go unscheduled for seconds: the limit only ends a test that has
// already failed, a passing test never comes near it.
inline constexpr int kWaitMs = 30000;
// The same for a chart picture of a given state: a drawing pass under the sanitizers on a machine running eight
// test programs at once was seen to take most of a minute, and a test may wait for several in a row.
inline constexpr int kPictureWaitMs = 240000;

// True once pred() holds; false after ms milliseconds without it. With what (the awaited condition), a
// timeout is also told on stderr, with the time waited.
inline bool waitUntil(const std::function<bool()>& pred, int ms = kWaitMs, const char* what = nullptr) {
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired()) {
            if (what) std::fprintf(stderr, "waitUntil: still false after %d ms: %s\n", ms, what);
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace orveld::testing

// Waits (generous limit) until the expression holds; a timeout names the expression.
#define ORVELD_WAIT_UNTIL(...) \
    ::orveld::testing::waitUntil([&]() -> bool { return static_cast<bool>(__VA_ARGS__); }, ::orveld::testing::kWaitMs, #__VA_ARGS__)
