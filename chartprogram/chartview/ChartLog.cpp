/*
 * Passes a line to the hook if one is set, else to stderr. The hook runs under the mutex, so it
 * must not log itself.
 */
#include "chartprogram/chartview/ChartLog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace orveld {

namespace {
std::mutex& outputMutex()
{
    static std::mutex m;
    return m;
}
DebugOutputHook& hook()
{
    static DebugOutputHook h;
    return h;
}
}  // namespace

void OutputDebugLine(std::string_view text)
{
    std::lock_guard lock(outputMutex());
    if (hook()) {
        hook()(text);
        return;
    }
    // Read once, at the first line without a hook; later environment changes do nothing.
    static const bool enabled = std::getenv("ORVELD_DEBUG_OUTPUT") != nullptr;
    if (enabled) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void setDebugOutputHookForTesting(DebugOutputHook h)
{
    std::lock_guard lock(outputMutex());
    hook() = std::move(h);
}

}  // namespace orveld
