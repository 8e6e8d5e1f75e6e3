#include "chartprogram/mainwindow/StartupPreparation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/weather/GribReader.h"
#include "platform/weather/WeatherData.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

namespace orveld {
namespace {

using Fields = std::vector<std::shared_ptr<const weather::WeatherField>>;

// The tasks run once each, in their order, on one thread that is not the one that made the preparation
// (the window's); Finished holds only once the last has ended.
TEST(StartupPreparation, RunsItsTasksInOrderOnAWorkerThread)
{
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::mutex m;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    const auto task = [&](int n) {
        return [&, n] {
            if (n == 2) open.wait();
            std::lock_guard lock(m);
            order.push_back(n);
            threads.push_back(std::this_thread::get_id());
        };
    };
    StartupPreparation preparation({task(1), task(2), task(3)});
    ASSERT_TRUE(testing::waitUntil([&] {
        std::lock_guard lock(m);
        return !order.empty();
    }));
    EXPECT_FALSE(preparation.Finished()) << "a task still runs";
    gate.set_value();
    ASSERT_TRUE(testing::waitUntil([&] { return preparation.Finished(); }));
    std::lock_guard lock(m);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(threads.size(), 3u);
    for (const std::thread::id id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(id, threads.front());
    }
}

// A task that fails (throws) or is empty leaves the work to its first use: the others still run and the
// preparation finishes. The destructor waits for a task still running, so none outlives what it uses.
TEST(StartupPreparation, AFailingTaskStopsNothingAndTheDestructorWaits)
{
    std::atomic<bool> lastRan{false};
    {
        StartupPreparation preparation({[] { throw std::runtime_error("no definitions"); }, {}, [] { throw 7; }, [&] { lastRan = true; }});
        ASSERT_TRUE(testing::waitUntil([&] { return preparation.Finished(); }));
        EXPECT_TRUE(lastRan);
    }
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::atomic<bool> started{false}, ended{false};
    {
        StartupPreparation preparation({[&] {
            started = true;
            open.wait();
            ended = true;
        }});
        ASSERT_TRUE(testing::waitUntil([&] { return started.load(); }));
        gate.set_value();
    }
    EXPECT_TRUE(ended) << "the destructor returned before its task had ended";
}

// The program's preparation is the GRIB reader's: a weather file read while it runs (not finished yet),
// after it has finished, or after a preparation that failed gives the same fields.
TEST(StartupPreparation, TheProgramsTasksLeaveWeatherFilesReadTheSame)
{
    const auto file = testing::testDataFolder() / "grib" / "gfs.grb";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no " << file;
    const auto summary = [](const Fields& fields) {
        std::vector<std::pair<std::int32_t, std::size_t>> s;
        for (const auto& f : fields) s.emplace_back(f->type, f->data.empty() ? 0 : f->data.front().size());
        return s;
    };
    ASSERT_FALSE(StartupPreparation::ProgramTasks().empty());
    Fields meanwhile, after, afterFailure;
    {
        StartupPreparation preparation(StartupPreparation::ProgramTasks());
        ASSERT_EQ(weather::readGribFile(file, meanwhile), com::S_OK);
        ASSERT_TRUE(testing::waitUntil([&] { return preparation.Finished(); }));
        ASSERT_EQ(weather::readGribFile(file, after), com::S_OK);
    }
    {
        StartupPreparation failed({[] { throw std::runtime_error("failed"); }});
        ASSERT_TRUE(testing::waitUntil([&] { return failed.Finished(); }));
        ASSERT_EQ(weather::readGribFile(file, afterFailure), com::S_OK);
    }
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(summary(meanwhile), summary(after));
    EXPECT_EQ(summary(afterFailure), summary(after));
    // The decoding itself runs on any thread with the same result.
    weather::prepareGribDecoding();
    Fields again;
    ASSERT_EQ(weather::readGribFile(file, again), com::S_OK);
    EXPECT_EQ(summary(again), summary(after));
}

}  // namespace
}  // namespace orveld
