// Fixture helper for main-window tests: tick the window's 100 ms handler until what its own threads bring in
// (a serial port's sentences, a parsed fix) has arrived.
#pragma once

#include "chartprogram/mainwindow/TForm1.h"
#include "testing/WaitUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <chrono>
#include <thread>

namespace orveld::mainwindowtest {

// Runs the main window's 100 ms handler until done holds; false after the test wait. The event loop is
// served only when asked, so that otherwise the window's own timers do not tick meanwhile.
template <class F>
bool tickUntil(TForm1& form, F done, bool serveEvents = false) {
    QDeadlineTimer deadline(testing::kWaitMs);
    for (;;) {
        if (serveEvents) QCoreApplication::processEvents();
        form.iTimers1Timer1();
        if (done()) return true;
        if (deadline.hasExpired()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace orveld::mainwindowtest
