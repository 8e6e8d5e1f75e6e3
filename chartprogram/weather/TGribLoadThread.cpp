#include "chartprogram/weather/TGribLoadThread.h"

#include "chartprogram/weather/WeatherManager2.h"
#include "platform/threads/Priority.h"

namespace orveld {

TGribLoadThread::TGribLoadThread(WeatherManager2* m, std::atomic<bool>* loadingFlag, std::string file, Post post, std::function<void()> notice)
    : manager(m), fileName(std::move(file)), window(std::move(notice)), m_loading(loadingFlag), m_post(std::move(post))
{
    if (!worker.start("GribLoad", [this](std::stop_token) {
            // One step below normal: the lowest priority would starve the load on a busy machine.
            (void)threads::setCurrentThreadBelowNormal();
            Execute();
        })) {
        // No thread: the load runs here, so that the notice still comes and the flag is cleared.
        Execute();
    }
}

TGribLoadThread::~TGribLoadThread() { worker.stop(); }

void TGribLoadThread::Execute()
{
    if (manager) {
        try {
            (void)manager->LoadWeatherFile(fileName);
        } catch (...) {
            // The notice and the flag below still follow.
        }
    }
    if (window && m_post) m_post(window);
    if (m_loading) m_loading->store(false);
    m_finished = true;
}

}  // namespace orveld
