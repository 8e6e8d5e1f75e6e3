// Fixture helper: serve the Qt event loop until a condition holds or the time runs out, for tests whose
// sockets, timers or worker threads report through queued events.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <functional>

namespace orveld::testing {

// True once pred() holds; false after ms milliseconds without it.
inline bool waitUntil(const std::function<bool()>& pred, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace orveld::testing
