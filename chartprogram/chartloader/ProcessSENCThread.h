// TProcessSENCThread: runs the long SENC jobs (1 build, 2 import, 3 update, 4 install, 5 validate) away from
// the chart loader window. It holds one pending job; the owner stores a job (SetBuildJob or
// SetValidationJob), sets m_hPoke, and polls IsFinished and GetResult. Between jobs the thread sleeps on
// m_hPoke and checks once a second whether it was told to stop (Terminate, then set m_hPoke to end at once).
// Jobs use the builder manager of the program-wide DavodoS63Manager; without one a job ends with
// kSdkNullPointer.
//
// Thread safety: every field is read and written under one lock; the job itself runs on copies.
//
// Example:
//   thread.SetValidationJob(listener, false, "/charts/geodatabase/AIO");
//   thread.m_hPoke.set();
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "chartprogram/chartloader/SencListeners.h"
#include "platform/threads/Event.h"
#include "platform/threads/WorkerThread.h"

namespace orveld {

class TProcessSENCThread {
public:
    using BuilderListener = sdk::SDKRefPtr<SENCBuilderEventsListener>;
    using ValidationListener = sdk::SDKRefPtr<SENCValidationEventsListener>;
    static constexpr std::int32_t kBuild = 1, kImport = 2, kUpdate = 3, kInstall = 4, kValidate = 5;
    static constexpr int kIdleWaitMs = 1000;

    // Starts the thread (lowest priority) at once.
    TProcessSENCThread();
    // Tells the thread to stop, wakes it and waits for it.
    ~TProcessSENCThread();
    TProcessSENCThread(const TProcessSENCThread&) = delete;
    TProcessSENCThread& operator=(const TProcessSENCThread&) = delete;

    void SetBuildJob(std::int32_t kind, const BuilderListener& listener, bool fromNavStick, const std::vector<std::string>& sources,
                     const std::string& name, const std::string& text);
    void SetValidationJob(const ValidationListener& listener, bool pathIsSource, const std::string& path);
    [[nodiscard]] bool IsFinished();
    void SetFinished(bool finished);
    void SetResult(const std::wstring& text, std::int32_t code);
    void GetResult(std::wstring& text, std::int32_t& code);
    // Asks the thread to end after the current wait or job.
    void Terminate();
    [[nodiscard]] bool IsRunning() const { return m_running; }

    threads::Event m_hPoke{threads::EventReset::Manual};

private:
    struct Job {
        std::int32_t kind = 0;
        BuilderListener builderListener;
        bool fromNavStick = false;
        std::vector<std::string> sources;
        std::string name;
        std::string text;
        bool validationMode = false;
        ValidationListener validationListener;
        bool pathIsSource = false;
        std::string validationPath;
    };
    void Execute(std::stop_token stop);
    void RunOne(std::stop_token stop);
    Job TakeJob();

    std::mutex m_lock;
    Job m_job;
    bool m_finished = false;
    std::wstring m_resultText;
    std::int32_t m_resultCode = 0;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_running{false};
    threads::WorkerThread m_thread;
};

}  // namespace orveld
