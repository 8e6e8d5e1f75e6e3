// MapBGDrawThread: a chart view's background drawing thread. It runs MapView::BK_Execute at the lowest
// priority and runs it again after a pass that threw, while the view's bkRun holds; restarts after
// failures wait 25 ms, doubling up to 3.2 s while the passes keep failing (logged), so a body that fails every
// time cannot spin. The view owns the thread: MapView::StopBackgroundDraw ends and joins it.
//
// Thread safety: Start, WaitFinished, Join and RequestStop from the owning (main) thread; Execute is the
// thread's body.
//
// Example:
//   auto thread = std::make_unique<MapBGDrawThread>(&view);
//   if (thread->Start()) { ... thread->RequestStop(); thread->WaitFinished(5000); thread->Join(); }
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/threads/Event.h"
#include "platform/threads/WorkerThread.h"

namespace orveld {

class MapView;

class MapBGDrawThread {
public:
    static constexpr int kFirstRestartDelayMs = 25;
    static constexpr int kMaxRestartDelayMs = 3200;

    explicit MapBGDrawThread(MapView* view);
    ~MapBGDrawThread();
    MapBGDrawThread(const MapBGDrawThread&) = delete;
    MapBGDrawThread& operator=(const MapBGDrawThread&) = delete;

    // Starts the thread; false when the system refused it.
    bool Start();
    // The body: BK_Execute, again after a failed pass while the view's bkRun holds; swallows what escapes.
    void Execute();
    // Cuts a restart's waiting short (the view is stopping).
    void RequestStop();
    // True when the body ended within the time.
    bool WaitFinished(int timeoutMs);
    void Join();
    [[nodiscard]] int RestartCount() const { return m_restarts.load(); }

private:
    MapView* m_view;
    threads::WorkerThread m_worker;
    threads::Event m_stop{threads::EventReset::Manual};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_finished = false;   // guarded by m_mutex
    std::atomic<int> m_restarts{0};
};

}  // namespace orveld
