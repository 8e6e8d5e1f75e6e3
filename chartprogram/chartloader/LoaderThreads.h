// The chart loader's worker threads and their owner.
//
// LoaderWorker: one run (Execute) on a threads::WorkerThread at the lowest priority. A worker does not
// free itself: LoaderThreads owns it, and the window's end step (or its next action) frees the workers
// whose run has ended, on the main thread, with ReapFinished.
//
// LoaderThreads::Shutdown is the loader window's last act before it frees the import manager, the importer,
// the set-up manager and the progress block: it sets LoaderAbort, asks a running engine import to stop,
// asks the update monitors to terminate, closes the main-thread call (a pending question answers Stop, no
// further step reaches the window) and joins every worker.
//
// Thread safety: LoaderThreads on the main thread only. Terminated/Finished from any thread.
//
// Example:
//   threads.Start(std::make_unique<ChartLoadThread>(logFile, window));
//   ...                                  // on the window's timer or its next action:
//   threads.ReapFinished();
//   threads.Shutdown(call);              // the window's destructor
#pragma once

#include "platform/threads/WorkerThread.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace orveld {

class MainThreadCall;

class LoaderWorker {
public:
    virtual ~LoaderWorker();
    LoaderWorker(const LoaderWorker&) = delete;
    LoaderWorker& operator=(const LoaderWorker&) = delete;

    // Starts Execute on its own thread; false when it could not start (nothing ran).
    bool Start();
    // Runs Execute on the calling thread (benchmarks, tests that need no thread).
    void RunHere();
    // Waits for the run to end.
    void Join();
    // Asks the run to end early; the update monitor tests it between checks.
    void Terminate() { m_terminated.store(true); }
    [[nodiscard]] bool Terminated() const { return m_terminated.load(); }
    // The run has ended (Execute returned).
    [[nodiscard]] bool Finished() const { return m_finished.load(); }

protected:
    explicit LoaderWorker(std::string name) : m_name(std::move(name)) {}
    virtual void Execute() = 0;

private:
    std::string m_name;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    threads::WorkerThread m_thread;
};

class LoaderThreads {
public:
    LoaderThreads() = default;
    ~LoaderThreads();
    LoaderThreads(const LoaderThreads&) = delete;
    LoaderThreads& operator=(const LoaderThreads&) = delete;

    // Takes the worker and starts it; false (the worker freed) when its thread could not start.
    bool Start(std::unique_ptr<LoaderWorker> worker);
    // Joins and frees the workers whose run has ended; the number freed.
    int ReapFinished();
    // Terminates and waits for all of them (see above); call may be null.
    void Shutdown(MainThreadCall* call);
    [[nodiscard]] std::size_t Count() const { return m_workers.size(); }

private:
    std::vector<std::unique_ptr<LoaderWorker>> m_workers;
};

}  // namespace orveld
