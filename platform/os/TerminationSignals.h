// TerminationSignals: the system's request to end the program (SIGTERM at shutdown or from a service
// manager, SIGHUP when the session ends, SIGINT from a terminal) delivered as a call on the Qt thread, so
// that the program ends through its own exit path (settings saved, files closed) instead of being cut off.
// Each signal is taken over once: a second one of the same kind ends the process as the system would have
// (an exit that hangs, or one the program declines, can still be stopped).
//
// Thread safety: construct and destroy on the thread of the Qt event loop; the callback runs there. One
// watcher at a time (the signal dispositions are process-wide); a second one is refused (active() false).
// Ownership: the watcher owns its notifier and restores the earlier dispositions when destroyed.
//
// Example:
//   os::TerminationSignals stop([&](int) { mainWindow->close(); });
#pragma once

#include <functional>
#include <memory>

namespace orveld::os {

class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void(int signalNumber)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The signals are taken over (false when another watcher holds them or the pipe could not be made).
    [[nodiscard]] bool active() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace orveld::os
