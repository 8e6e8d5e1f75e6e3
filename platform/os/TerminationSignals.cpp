/*
 * Turns asynchronous signals into ordinary calls by way of a pipe. The constructor publishes the
 * write end in g_writeEnd and connects the notifier before it installs the handlers, so a caught
 * signal already has somewhere to go. The handler writes one byte, and the notifier later reads it
 * in the event loop and calls onSignal. The destructor restores the dispositions first and closes
 * the pipe last.
 */
#include "platform/os/TerminationSignals.h"

#include <QtCore/QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orveld::os {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// The write end of the current watcher's pipe (-1: none); the handler only writes the signal number there.
std::atomic<int> g_writeEnd{-1};

extern "C" void onTerminationSignal(int signalNumber) {
    // write() may change errno, and the interrupted code may be about to test it.
    const int saved = errno;
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        (void)!::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

struct TerminationSignals::Impl {
    std::function<void(int)> onSignal;
    std::array<int, 2> pipe{-1, -1};
    std::array<struct sigaction, kSignals.size()> previous{};
    std::unique_ptr<QSocketNotifier> notifier;
    bool active = false;
};

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : d(std::make_unique<Impl>()) {
    d->onSignal = std::move(onSignal);
    // Non-blocking, so a full pipe cannot stall the handler and the read loop ends once the pipe
    // is empty.
    if (::pipe2(d->pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("termination signals: pipe");
        d->pipe = {-1, -1};
        return;
    }
    int expected = -1;
    // Succeeds only from -1, so a refused watcher leaves the holder's descriptor in place; its
    // destructor then just closes its own pipe.
    if (!g_writeEnd.compare_exchange_strong(expected, d->pipe[1])) {
        std::fprintf(stderr, "termination signals: another watcher holds the signals\n");
        return;
    }
    d->notifier = std::make_unique<QSocketNotifier>(d->pipe[0], QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, d->notifier.get(), [impl = d.get()] {
        unsigned char byte = 0;
        while (::read(impl->pipe[0], &byte, 1) == 1)
            if (impl->onSignal) impl->onSignal(byte);
    });
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        // Once: the next signal of the kind takes its default course.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        (void)::sigaction(kSignals[i], &action, &d->previous[i]);
    }
    d->active = true;
}

TerminationSignals::~TerminationSignals() {
    if (d->active) {
        for (std::size_t i = 0; i < kSignals.size(); ++i) (void)::sigaction(kSignals[i], &d->previous[i], nullptr);
        g_writeEnd.store(-1);
    }
    // The notifier goes before the descriptor it watches is closed.
    d->notifier.reset();
    for (int fd : d->pipe)
        if (fd >= 0) ::close(fd);
}

bool TerminationSignals::active() const { return d->active; }

}  // namespace orveld::os
