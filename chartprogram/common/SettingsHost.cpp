/*
 * Chooses between an installed host and a do-nothing fallback.
 */
#include "chartprogram/common/SettingsHost.h"

namespace orveld {

namespace {
SettingsHost g_defaultHost;
SettingsHost* g_host = nullptr;
}  // namespace

SettingsHost& settingsHost() { return g_host != nullptr ? *g_host : g_defaultHost; }

// Null brings the default host back.
void setSettingsHost(SettingsHost* host) { g_host = host; }

}  // namespace orveld
