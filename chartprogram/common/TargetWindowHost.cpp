#include "chartprogram/common/TargetWindowHost.h"

namespace orveld {

namespace {
TargetWindowHost* g_host = nullptr;
}  // namespace

TargetWindowHost& targetWindowHost() {
    // Persons and destinations stored here are not carried over to a later host.
    static TargetWindowHost standIn;
    return g_host != nullptr ? *g_host : standIn;
}

void setTargetWindowHost(TargetWindowHost* host) { g_host = host; }

}  // namespace orveld
