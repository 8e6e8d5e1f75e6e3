// MainThreadCall: runs a worker's step on the main thread and waits for it, until closed. After Close
// no step runs: one not begun yet is dropped and its caller released with false, later calls answer false
// at once. A step already running on the main thread is finished first (it may touch the worker).
//
// Unlike a blocking queued call, a worker waiting here never holds the main thread: the window may Close
// and then join its workers from the main thread without a deadlock.
//
// Thread safety: Run from any thread; construction and Close on the main thread (the thread of the
// application object). On the main thread Run calls the step directly.
//
// Example:
//   MainThreadCall call;                  // main thread
//   call.Run([&] { label->setText("Finished"); });   // worker: waits until the main thread ran it
//   call.Close(); workers.JoinAll();      // the window's destructor
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;

namespace orveld {

class MainThreadCall {
public:
    MainThreadCall();
    ~MainThreadCall();
    MainThreadCall(const MainThreadCall&) = delete;
    MainThreadCall& operator=(const MainThreadCall&) = delete;

    // True when the step ran.
    bool Run(const std::function<void()>& step);
    void Close();
    [[nodiscard]] bool Closed() const;

private:
    struct Pending;
    mutable std::mutex m_lock;
    bool m_closed = false;
    std::vector<std::shared_ptr<Pending>> m_pending;
    std::unique_ptr<QObject> m_context;
};

}  // namespace orveld
