// Shutting the computer down: does nothing unless enabled (a setting asks for it and the process may
// do so). Tests enable it only with a fake command runner installed, so the machine never powers off.
//
// Thread safety: main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orveld::os {

void setShutdownEnabled(bool enabled);   // off by default
[[nodiscard]] bool shutdownEnabled();
// The system manager's command, by absolute path (never looked up through PATH).
inline constexpr const char* kSystemctlPath = "/usr/bin/systemctl";
// Asks the system to power off when enabled ("/usr/bin/systemctl poweroff", no shell); returns whether
// the request was accepted (false when disabled, not permitted or the command failed).
bool requestShutdown();

// Tests replace the command runner so that the enabled path never reaches the system; an empty
// function restores it.
using ShutdownRunner = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;
void setShutdownRunnerForTesting(ShutdownRunner runner);

}  // namespace orveld::os
