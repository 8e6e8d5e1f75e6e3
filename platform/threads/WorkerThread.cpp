/*
 * Runs one body at a time on a lowered-priority thread, which ends cooperatively through a stop
 * token.
 */
#include "platform/threads/WorkerThread.h"

#include <pthread.h>
#include <system_error>

namespace orveld::threads {

WorkerThread::~WorkerThread() { stop(); }

bool WorkerThread::start(std::string name, Body body) {
    // A finished body still leaves the thread joinable, so stop() is needed before another
    // start().
    if (m_thread.joinable() || !body) return false;
    try {
        m_thread = std::jthread([name = std::move(name), body = std::move(body)](std::stop_token st) {
            (void)lowerCurrentThreadPriority();
            // Linux allows 15 characters plus the terminator; a longer name would be refused, not
            // shortened.
            if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            body(st);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void WorkerThread::requestStop() {
    if (m_thread.joinable()) m_thread.request_stop();
}

void WorkerThread::stop() {
    if (!m_thread.joinable()) return;
    m_thread.request_stop();
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();   // a body stopping itself cannot join itself
        return;
    }
    // Blocks until the body returns, so the body must watch its token.
    m_thread.join();
}

}  // namespace orveld::threads
