// TGribLoadThread: the background load of one weather file, at a priority one step below normal. Made by
// WeatherManager2::StartWeatherLoad, which owns it and has set the manager's loading flag; the body loads the file
// (WeatherManager2::LoadWeatherFile), hands the "loaded" notice (message 1051 of the weather window) to
// the main thread - also after a failed load or an exception - and then clears the flag.
//
// Thread safety: constructed and destroyed on the main thread; the destructor joins the thread.
//
// Example (inside the manager):
//   loading = true;
//   m_loader = std::make_unique<TGribLoadThread>(this, loadingFlag, path, post, onLoaded);
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/threads/WorkerThread.h"

namespace orveld {

class WeatherManager2;

class TGribLoadThread {
public:
    using Post = std::function<void(std::function<void()>)>;
    // Starts at once. post hands work to the main thread; window is the notice it posts.
    TGribLoadThread(WeatherManager2* manager, std::atomic<bool>* loadingFlag, std::string fileName, Post post, std::function<void()> window);
    ~TGribLoadThread();
    TGribLoadThread(const TGribLoadThread&) = delete;
    TGribLoadThread& operator=(const TGribLoadThread&) = delete;

    // The thread body.
    void Execute();
    // True once Execute has returned.
    [[nodiscard]] bool Finished() const { return m_finished.load(); }
    void Join() { worker.stop(); }

    WeatherManager2* manager = nullptr;
    std::string fileName;
    std::function<void()> window;

private:
    std::atomic<bool>* m_loading = nullptr;
    Post m_post;
    std::atomic<bool> m_finished{false};
    threads::WorkerThread worker;
};

}  // namespace orveld
