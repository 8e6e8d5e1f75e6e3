/*
 * Resolves a replaceable services pointer afresh on every access.
 */
#include "chartprogram/common/SystemInitServices.h"

namespace orveld {

namespace {
SystemInitServices g_defaultServices;
SystemInitServices* g_services = nullptr;
}  // namespace

// A reference kept across setSystemInitServices() still names the earlier object.
SystemInitServices& systemInitServices() { return g_services != nullptr ? *g_services : g_defaultServices; }

void setSystemInitServices(SystemInitServices* services) { g_services = services; }

}  // namespace orveld
