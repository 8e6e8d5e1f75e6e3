// Debugger output of the chart display's log lines. Every log line of the chart manager and the chart views
// also goes here, whether or not an owner callback is set. On this platform the debugger channel is stderr,
// written only when ORVELD_DEBUG_OUTPUT is set (like the debugger output, it is silent unless someone
// listens); tests install a hook to read the lines.
//
// Thread safety: any thread (the drawing thread logs too); the hook is set while nothing logs.
//
// Example:
//   OutputDebugLine("<MapManager::Init> Starting");
#pragma once

#include <functional>
#include <string_view>

namespace orveld {

void OutputDebugLine(std::string_view text);

using DebugOutputHook = std::function<void(std::string_view)>;
// Replaces the channel (empty: back to stderr under ORVELD_DEBUG_OUTPUT).
void setDebugOutputHookForTesting(DebugOutputHook hook);

}  // namespace orveld
