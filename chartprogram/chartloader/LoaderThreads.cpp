/*
 * Each worker runs Execute once and then raises its finished flag, which the owner polls to join
 * and free it on the main thread. Shutdown ends the rest in a fixed order: signal, close the
 * main-thread call, join.
 */
#include "chartprogram/chartloader/LoaderThreads.h"

#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/chartloader/MainThreadCall.h"
#include "chartprogram/common/LoaderProgress.h"

#include <algorithm>

namespace orveld {

LoaderWorker::~LoaderWorker() {
    m_thread.stop();
}

bool LoaderWorker::Start() {
    return m_thread.start(m_name, [this](std::stop_token) {
        Execute();
        m_finished.store(true);
    });
}

void LoaderWorker::RunHere() {
    Execute();
    m_finished.store(true);
}

void LoaderWorker::Join() {
    m_thread.stop();
}

LoaderThreads::~LoaderThreads() {
    Shutdown(nullptr);
}

bool LoaderThreads::Start(std::unique_ptr<LoaderWorker> worker) {
    if (!worker || !worker->Start()) return false;
    m_workers.push_back(std::move(worker));
    return true;
}

int LoaderThreads::ReapFinished() {
    int freed = 0;
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        // The flag rises just before the thread function returns, so the Join below waits only for
        // that last moment.
        if ((*it)->Finished()) {
            (*it)->Join();
            it = m_workers.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}

void LoaderThreads::Shutdown(MainThreadCall* call) {
    // With nothing to stop, the shared LoaderAbort flag stays untouched.
    if (m_workers.empty() && !call) return;
    LoaderAbort.store(true);
    if (S57Importer* importer = s57Importer(); importer && importer->importing.load()) (void)importer->Abort();
    for (auto& w : m_workers) w->Terminate();
    // Must precede the joins: a worker waiting for a step on the main thread would otherwise wait
    // forever while this thread waits for it.
    if (call) call->Close();
    for (auto& w : m_workers) w->Join();
    m_workers.clear();
}

}  // namespace orveld
