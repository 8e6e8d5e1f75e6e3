#include "chartprogram/overlays/BandWorkers.h"

#include "platform/threads/Priority.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace orveld {

namespace {

constexpr int kMaxBands = 4;

int defaultBands()
{
    const unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hw), 1, kMaxBands);
}

std::atomic<int> g_bandCount{0};

// Workers wait for a new round, take band numbers from a shared counter until none is left, and report when
// done; the caller takes band numbers from the same counter.
class Pool {
public:
    explicit Pool(int workers)
    {
        for (int i = 0; i < workers; ++i) m_threads.emplace_back([this] {
            (void)threads::askShortSlice();   // a band late by a slice holds up the picture
            work();
        });
    }
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void run(int bands, const std::function<void(int, int)>& task)
    {
        start(bands, task);
        takeBands(task, bands);
        wait();
    }

    // Wakes the workers for a round of task(0 .. bands - 1) and returns at once; the round stays open (no other
    // round can start) until wait(), called by the same thread.
    void start(int bands, const std::function<void(int, int)>& task)
    {
        m_runMutex.lock();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_task = &task;
            m_bands = bands;
            m_next.store(0, std::memory_order_relaxed);
            m_busy = static_cast<int>(m_threads.size());
            ++m_round;
        }
        m_wake.notify_all();
    }

    // Returns when every worker has finished the round (what they wrote is then visible to the caller).
    void wait()
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_done.wait(lock, [this] { return m_busy == 0; });
            m_task = nullptr;
        }
        m_runMutex.unlock();
    }

    [[nodiscard]] int workers() const { return static_cast<int>(m_threads.size()); }

private:
    void takeBands(const std::function<void(int, int)>& task, int bands)
    {
        for (int b = m_next.fetch_add(1, std::memory_order_relaxed); b < bands; b = m_next.fetch_add(1, std::memory_order_relaxed))
            task(b, bands);
    }

    void work()
    {
        std::uint64_t seen = 0;
        for (;;) {
            const std::function<void(int, int)>* task = nullptr;
            int bands = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_round != seen; });
                if (m_stop) return;
                seen = m_round;
                task = m_task;
                bands = m_bands;
            }
            takeBands(*task, bands);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (--m_busy == 0) m_done.notify_one();
            }
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_runMutex;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int, int)>* m_task = nullptr;
    int m_bands = 0;
    int m_busy = 0;
    std::uint64_t m_round = 0;
    bool m_stop = false;
    std::atomic<int> m_next{0};
};

Pool& pool()
{
    static Pool p(kMaxBands - 1);
    return p;
}

}  // namespace

int BandCount()
{
    const int n = g_bandCount.load(std::memory_order_relaxed);
    return n > 0 ? n : defaultBands();
}

void SetBandCount(int bands) { g_bandCount.store(std::clamp(bands, 0, kMaxBands), std::memory_order_relaxed); }

void RunBands(int bands, const std::function<void(int band, int bands)>& task)
{
    if (bands <= 1) {
        task(0, 1);
        return;
    }
    pool().run(bands, task);
}

int StartWorkers(const std::function<void(int worker, int workers)>& task)
{
    Pool& p = pool();
    p.start(p.workers(), task);
    return p.workers();
}

void WaitWorkers() { pool().wait(); }

int WorkerCount() { return kMaxBands - 1; }

}  // namespace orveld
