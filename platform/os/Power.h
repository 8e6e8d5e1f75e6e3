// Shutting the computer down: does nothing unless enabled (a setting asks for it and the process may
// do so). Tests never enable it.
//
// Thread safety: main thread.
#pragma once

namespace orveld::os {

void setShutdownEnabled(bool enabled);   // off by default
[[nodiscard]] bool shutdownEnabled();
// Asks the system to power off when enabled; returns whether a request was made.
bool requestShutdown();

}  // namespace orveld::os
