// RadarDrawThread: the radar overlay's drawing thread. Woken by a new antenna turn, by the end of a chart
// background drawing and by the render itself when the chart is to be shown first, it asks the view to
// render the radar overlay (under the view's radar lock) and then tells the view's owner that a new picture
// is there: notification code 1 with the value 1 when the chart was redrawn since the last notice, else 0.
// It waits in steps of 5 s and runs at the lowest priority.
//
// Threads: the body on its own thread; Wake from any thread; Resume, RequestEnd and Join from the manager
// (main thread). The manager joins it before anything it uses is freed.
//
// Example:
//   RadarDrawThread t(manager, view);
//   t.Resume();
//   t.Wake();                       // a turn has arrived
//   t.RequestEnd(); t.Join();
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/threads/Event.h"

namespace orveld {
class MapView;
}

namespace orveld::targets {

class RadarManager3;

class RadarDrawThread {
public:
    RadarDrawThread(RadarManager3& manager, MapView* view);
    ~RadarDrawThread();
    RadarDrawThread(const RadarDrawThread&) = delete;
    RadarDrawThread& operator=(const RadarDrawThread&) = delete;

    void Resume();
    void Wake() { m_wake.set(); }
    void RequestEnd();
    void Join();
    [[nodiscard]] MapView* View() const { return m_view; }
    // Renders completed (woken passes).
    [[nodiscard]] std::uint64_t Passes() const { return m_passes.load(); }

private:
    void execute();

    RadarManager3& m_manager;
    MapView* m_view;
    std::atomic<bool> m_end{false};
    std::atomic<std::uint64_t> m_passes{0};
    threads::Event m_wake{threads::EventReset::Manual};
    std::thread m_thread;
};

}  // namespace orveld::targets
