#include "platform/threads/Event.h"
#include "platform/threads/Priority.h"
#include "platform/threads/Spread.h"
#include "platform/threads/WorkerThread.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

using orveld::threads::Event;
using orveld::threads::EventReset;
using orveld::threads::WorkerThread;
using namespace std::chrono_literals;

TEST(Event, AutoResetWakesOnceAndClearsManualStaysSet) {
    Event autoEvent(EventReset::Auto);
    EXPECT_FALSE(autoEvent.wait(0));
    autoEvent.set();
    EXPECT_TRUE(autoEvent.wait(0));
    EXPECT_FALSE(autoEvent.wait(10));   // cleared by the first wait

    Event manual(EventReset::Manual);
    manual.set();
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.wait(0));
    manual.reset();
    EXPECT_FALSE(manual.wait(0));
}

TEST(Event, ManualEventReleasesEveryWaiterAutoEventOne) {
    Event manual(EventReset::Manual);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) waiters.emplace_back([&] { if (manual.wait(orveld::testing::scaledMs(5000))) ++woken; });
    manual.set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 3);

    // One set wakes one waiter; the other waits on until the second set. (Waiting with a short limit would
    // let both give up before the set on a loaded machine.)
    Event autoEvent(EventReset::Auto);
    std::atomic<int> autoWoken{0};
    std::thread a([&] { if (autoEvent.wait(orveld::testing::kWaitMs)) ++autoWoken; });
    std::thread b([&] { if (autoEvent.wait(orveld::testing::kWaitMs)) ++autoWoken; });
    autoEvent.set();
    EXPECT_TRUE(ORVELD_WAIT_UNTIL(autoWoken.load() == 1));
    EXPECT_FALSE(orveld::testing::waitUntil([&] { return autoWoken.load() > 1; }, 100)) << "one set woke both";
    autoEvent.set();
    a.join();
    b.join();
    EXPECT_EQ(autoWoken.load(), 2);
}

TEST(Event, NamedEventsWithSameNameAreOneEvent) {
    auto a = Event::named("PRADU_ComOutReadyEvent", EventReset::Auto);
    auto b = Event::named("PRADU_ComOutReadyEvent", EventReset::Auto);
    auto other = Event::named("PRADU_AlarmComOutReadyEvent", EventReset::Auto);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), other.get());
    a->set();
    EXPECT_FALSE(other->isSet());
    EXPECT_TRUE(b->wait(0));
}

TEST(WorkerThread, RunsBodyAtLowPriorityAndStopsJoinably) {
    auto ready = Event::named("PRADU_MonitorComOutReadyEvent", EventReset::Auto);
    std::atomic<int> cycles{0};
    WorkerThread worker;
    ASSERT_TRUE(worker.start("test-out", [&](std::stop_token st) {
        while (!st.stop_requested()) {
            if (ready->wait(20)) ++cycles;
        }
    }));
    EXPECT_FALSE(worker.start("again", [](std::stop_token) {}));
    EXPECT_TRUE(worker.isRunning());
    ready->set();
    EXPECT_TRUE(ORVELD_WAIT_UNTIL(cycles.load() > 0));
    EXPECT_EQ(cycles.load(), 1);
    worker.stop();
    EXPECT_FALSE(worker.isRunning());
    worker.stop();   // harmless twice
}

namespace {
// What a thread's scheduling is: its policy and its nice value.
struct Scheduling {
    int policy = -1;
    int nice = 0;
};
Scheduling currentScheduling()
{
    Scheduling now;
    sched_param p{};
    (void)pthread_getschedparam(pthread_self(), &now.policy, &p);
    errno = 0;
    now.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    return now;
}

// Background priorities are steps below normal in the time-sharing policy: never the idle policy, under
// which a thread beside busy work on every core runs almost never (the chart stopped drawing).
TEST(ThreadPriority, BackgroundPrioritiesAreStepsBelowNormalNeverTheIdlePolicy)
{
    struct Case {
        const char* name;
        bool (*lower)();
        int steps;
    };
    for (const Case c : {Case{"below normal", &orveld::threads::setCurrentThreadBelowNormal, 1},
                         Case{"lowest", &orveld::threads::lowerCurrentThreadPriority, 2}}) {
        SCOPED_TRACE(c.name);
        Scheduling before, after;
        bool set = false;
        std::thread t([&] {
            before = currentScheduling();
            set = c.lower() && c.lower();   // twice lowers once
            after = currentScheduling();
        });
        t.join();
        ASSERT_TRUE(set);
        EXPECT_EQ(after.policy, SCHED_OTHER);
        EXPECT_EQ(after.nice, std::min(before.nice + c.steps, 19));
    }
}

// A short slice changes nothing else: the kernel's call sets the nice value too, and a background thread
// that asked must stay below normal.
TEST(ThreadPriority, AShortSliceKeepsThePolicyAndTheNiceValue)
{
    struct Case {
        const char* name;
        bool (*before)();
    };
    for (const Case c : {Case{"normal", nullptr}, Case{"lowest", &orveld::threads::lowerCurrentThreadPriority}}) {
        SCOPED_TRACE(c.name);
        Scheduling before, after;
        std::thread t([&] {
            if (c.before) ASSERT_TRUE(c.before());
            before = currentScheduling();
            (void)orveld::threads::askShortSlice();   // a kernel without slices of a thread's own refuses
            after = currentScheduling();
        });
        t.join();
        EXPECT_EQ(after.policy, before.policy);
        EXPECT_EQ(after.nice, before.nice);
    }
}

TEST(WorkerThread, TheBodyRunsAtTheLowestPriorityInTheTimeSharingPolicy)
{
    Scheduling creator = currentScheduling(), body;
    std::atomic<bool> ran{false};
    WorkerThread worker;
    ASSERT_TRUE(worker.start("test-priority", [&](std::stop_token) {
        body = currentScheduling();
        ran = true;
    }));
    worker.stop();
    ASSERT_TRUE(ran.load());
    EXPECT_EQ(body.policy, SCHED_OTHER);
    EXPECT_EQ(body.nice, std::min(creator.nice + 2, 19));
}

// Every job runs once, on up to the threads asked (the caller among them), whatever the count; the first
// failure reaches the caller after the others have stopped.
TEST(SpreadOver, RunsEachJobOnceOnTheThreadsAskedAndPassesAFailureOn) {
    struct Case {
        std::size_t count;
        unsigned threads;
    };
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{5, 1}, Case{5, 0}, Case{100, 3}, Case{3, 8}}) {
        std::vector<std::atomic<int>> runs(c.count);
        std::mutex m;
        std::vector<std::thread::id> ids;
        orveld::threads::spreadOver(c.count, c.threads, [&](std::size_t i) {
            ++runs[i];
            const std::lock_guard lock(m);
            if (std::find(ids.begin(), ids.end(), std::this_thread::get_id()) == ids.end()) ids.push_back(std::this_thread::get_id());
        });
        for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i].load(), 1) << c.count << " jobs, job " << i;
        EXPECT_LE(ids.size(), std::max<std::size_t>(c.threads, 1)) << c.count << " jobs";
        if (c.threads == 1 && c.count > 0) EXPECT_EQ(ids, std::vector<std::thread::id>{std::this_thread::get_id()});
    }
    std::atomic<int> ran{0};
    EXPECT_THROW(orveld::threads::spreadOver(50, 4, [&](std::size_t i) {
        ++ran;
        if (i == 10) throw std::runtime_error("no memory");
    }), std::runtime_error);
    EXPECT_GE(ran.load(), 11);
}

}  // namespace
