// WorkerThread: a background thread at the lowest priority of Priority.h (two steps below normal;
// starting never fails when lowering is not permitted), with a cooperative stop that is requested and
// then joined.
//
// Thread safety: start/stop/isRunning from one owning thread; the body runs on the worker and polls
// its stop token.
//
// Ownership: the object owns the thread; the destructor stops and joins it.
//
// Example:
//   orveld::threads::WorkerThread out;
//   out.start("ComOut", [&](std::stop_token st) {
//       while (!st.stop_requested()) { if (ready->wait(100)) sendQueued(); }
//   });
//   out.stop(); // after waking the event, or let the timed wait notice
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/threads/Priority.h"

namespace orveld::threads {

class WorkerThread {
public:
    using Body = std::function<void(std::stop_token)>;

    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the body on a new thread at the lowest priority. False when already running or when the
    // system refused a new thread.
    [[nodiscard]] bool start(std::string name, Body body);
    // Requests the stop and waits for the body to return. Harmless when not running.
    void stop();
    [[nodiscard]] bool isRunning() const { return m_thread.joinable(); }
    // Asks the body to stop without waiting.
    void requestStop();

private:
    std::jthread m_thread;
};

}  // namespace orveld::threads
