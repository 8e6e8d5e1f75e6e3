// Fixture helper: serve the Qt event loop until a condition holds or the time runs out, for tests whose
// sockets, timers or worker threads report through queued events. Wait on the event itself (a condition
// variable, a signal, testing/FakeClock.h) where the code offers one; this is for what is only seen by looking.
//
// Every limit on something bound to happen goes through one factor, timeScale(): on a machine busy with other
// work a thread may go unscheduled for seconds, and the limit only ends a test that has already failed.
//
// Example:
//   ASSERT_TRUE(ORVELD_WAIT_UNTIL(view.radarOverlay == 1));            // bound to happen: the generous limit
//   EXPECT_FALSE(orveld::testing::waitUntil([&] { return polled; }, 100));   // must not happen meanwhile
//   ASSERT_TRUE(orveld::testing::waitWhileProgressing([&] { return job.done(); },
//                                                     [&] { return job.stage(); }, "the job to end"));
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace orveld::testing {

// The factor read from text such as ORVELD_TEST_TIME_SCALE's value: a positive number, kept within 0.1 to 100.
// Nothing for an empty, malformed or non-positive text.
inline std::optional<double> parseTimeScale(const char* text) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end == text || (end && *end != '\0') || !std::isfinite(v) || v <= 0) return std::nullopt;
    return std::clamp(v, 0.1, 100.0);
}

// The factor a machine's load asks for: the one-minute load average per online core, from 1 (a machine with a
// core to spare for every runnable thread) up to 10.
inline double timeScaleForLoad(double loadAverage, long cores) {
    if (!std::isfinite(loadAverage) || cores < 1) return 1.0;
    return std::clamp(loadAverage / static_cast<double>(cores), 1.0, 10.0);
}

// The load a line of /proc/loadavg ("0.52 0.58 0.59 3/1045 12345") gives: the one-minute average, or the
// threads runnable at this moment (less the reader itself) when more. The average lags a minute behind work
// that has just begun (a test program started together with other work); the moment's count does not.
// Nothing for a line that does not read so.
inline std::optional<double> loadFromLoadavg(const std::string& line) {
    double average = 0;
    long running = 0, total = 0;
    char slash = 0;
    std::istringstream in(line);
    double five = 0, fifteen = 0;
    if (!(in >> average >> five >> fifteen) || !std::isfinite(average) || average < 0) return std::nullopt;
    if (!(in >> running >> slash >> total) || slash != '/' || running < 1) return average;
    return std::max(average, static_cast<double>(running - 1));
}

// How many times longer than on a quiet machine a test may wait for something bound to happen. CI sets it
// with ORVELD_TEST_TIME_SCALE (e.g. 3); unset, it follows the machine's load when the program started. Read
// once per program, so that every wait of a run uses the same factor.
inline double timeScale() {
    static const double scale = [] {
        const char* set = std::getenv("ORVELD_TEST_TIME_SCALE");
        if (const std::optional<double> v = parseTimeScale(set)) return *v;
        if (set != nullptr && *set != '\0')
            std::fprintf(stderr, "ORVELD_TEST_TIME_SCALE=%s is not a positive number: the machine's load sets the waits\n", set);
        std::ifstream loadavg("/proc/loadavg");
        std::string line;
        if (!std::getline(loadavg, line)) return 1.0;
        const std::optional<double> load = loadFromLoadavg(line);
        return load ? timeScaleForLoad(*load, ::sysconf(_SC_NPROCESSORS_ONLN)) : 1.0;
    }();
    return scale;
}

// A limit of ms milliseconds on a quiet machine, for this machine.
inline int scaledMs(int ms) {
    const double scaled = std::ceil(ms * timeScale());
    return scaled >= 2147483647.0 ? 2147483647 : static_cast<int>(scaled);
}

// The longest a test waits for something that is bound to happen (30 s on a quiet machine). CI runs the suite
// under the sanitizers on a loaded machine, where a thread may go unscheduled for seconds: the limit only ends
// a test that has already failed, a passing test never comes near it.
inline const int kWaitMs = scaledMs(30000);
// The same for a chart picture of a given state (240 s on a quiet machine): a drawing pass under the sanitizers
// on a machine running eight test programs at once was seen to take most of a minute, and a test may wait for
// several in a row.
inline const int kPictureWaitMs = scaledMs(240000);

// True once pred() holds; false after ms milliseconds without it. With what (the awaited condition), a
// timeout is also told on stderr with the time waited, and with seen, what the test saw last.
inline bool waitUntil(const std::function<bool()>& pred, int ms = kWaitMs, const char* what = nullptr,
                      const std::function<std::string()>& seen = {}) {
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired()) {
            if (what) {
                const std::string last = seen ? seen() : std::string();
                std::fprintf(stderr, "waitUntil: still false after %d ms: %s%s%s\n", ms, what,
                             last.empty() ? "" : "; last seen: ", last.c_str());
            }
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// True once pred() holds, for work that shows how far it got: progress() describes it (lines reported, a
// stage), and the limit of stallMs counts from its last change, so a slow machine that keeps going is waited
// for and a stalled one is not. Work that keeps changing without ever holding ends at kProgressRounds times
// the limit. A timeout tells on stderr what was awaited and the progress seen last.
inline constexpr int kProgressRounds = 10;
inline bool waitWhileProgressing(const std::function<bool()>& pred, const std::function<std::string()>& progress,
                                 const char* what, int stallMs = kWaitMs) {
    QElapsedTimer since;
    since.start();
    QDeadlineTimer stall(stallMs);
    const QDeadlineTimer overall(static_cast<qint64>(stallMs) * kProgressRounds);
    std::string last = progress();
    while (!pred()) {
        if (std::string now = progress(); now != last) {
            last = std::move(now);
            stall.setRemainingTime(stallMs);
        }
        if (stall.hasExpired() || overall.hasExpired()) {
            std::fprintf(stderr, "waitWhileProgressing: still false after %lld ms (%s): %s; last seen: %s\n",
                         static_cast<long long>(since.elapsed()),
                         stall.hasExpired() ? "no progress within the limit" : "progress without end", what, last.c_str());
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
