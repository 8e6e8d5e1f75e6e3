/*
 * Carries a step from a worker to the thread of a context object through Qt's event queue and
 * blocks the worker until the step has ended or been dropped. Close refuses new steps and releases
 * the waiting callers whose step has not begun.
 */
#include "chartprogram/chartloader/MainThreadCall.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QThread>

#include <algorithm>

namespace orveld {

// Shared by the waiting caller, the queued call and m_pending, so it outlives whichever lets go
// first. Its lock decides between started and dropped; a step never becomes both.
struct MainThreadCall::Pending {
    std::function<void()> step;
    std::mutex lock;
    std::condition_variable done;
    bool started = false;
    bool finished = false;
    bool dropped = false;
};

MainThreadCall::MainThreadCall() : m_context(std::make_unique<QObject>()) {
    if (QCoreApplication* app = QCoreApplication::instance()) m_context->moveToThread(app->thread());
}

MainThreadCall::~MainThreadCall() {
    // Releases waiting callers but does not wait for them to leave Run, which still uses m_lock;
    // the workers must be joined before this object goes.
    Close();
}

bool MainThreadCall::Run(const std::function<void()>& step) {
    auto pending = std::make_shared<Pending>();
    pending->step = step;
    {
        std::lock_guard lock(m_lock);
        if (m_closed) return false;
        if (QThread::currentThread() == m_context->thread()) {
            // Already on the main thread: the step runs here.
        } else {
            m_pending.push_back(pending);
        }
    }
    if (QThread::currentThread() == m_context->thread()) {
        // Runs without m_lock held, so a step may itself call Run or Close. An exception here
        // reaches the caller, unlike one in a queued step.
        step();
        return true;
    }
    QMetaObject::invokeMethod(
        m_context.get(),
        [pending] {
            {
                std::lock_guard lock(pending->lock);
                if (pending->dropped) return;
                pending->started = true;
            }
            try {
                pending->step();
            } catch (...) {
                // A step's failure ends the step, never the main thread.
            }
            std::lock_guard lock(pending->lock);
            // Set after a throwing step too, so Run answers true for it.
            pending->finished = true;
            pending->done.notify_all();
        },
        Qt::QueuedConnection);
    bool ran = false;
    {
        std::unique_lock lock(pending->lock);
        pending->done.wait(lock, [&] { return pending->finished || pending->dropped; });
        ran = pending->finished;
    }
    std::lock_guard lock(m_lock);
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), pending), m_pending.end());
    return ran;
}

void MainThreadCall::Close() {
    std::vector<std::shared_ptr<Pending>> pending;
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
        pending = m_pending;
    }
    for (const auto& p : pending) {
        std::lock_guard lock(p->lock);
        // A step already started is left to finish, and its caller still gets true.
        if (!p->started) {
            p->dropped = true;
            p->done.notify_all();
        }
    }
}

bool MainThreadCall::Closed() const {
    std::lock_guard lock(m_lock);
    return m_closed;
}

}  // namespace orveld
