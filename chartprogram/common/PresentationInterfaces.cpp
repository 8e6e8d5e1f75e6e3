/*
 * Hands out the installed host, or the do-nothing default after setPresentationHost(nullptr), so
 * callers need no null test.
 */
#include "chartprogram/common/PresentationInterfaces.h"

namespace orveld {

namespace {
PresentationHost g_defaultHost;
PresentationHost* g_host = nullptr;
}  // namespace

PresentationHost& presentationHost() { return g_host != nullptr ? *g_host : g_defaultHost; }

void setPresentationHost(PresentationHost* host) { g_host = host; }

}  // namespace orveld
