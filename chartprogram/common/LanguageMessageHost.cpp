/*
 * Falls back to a do-nothing default host while none is installed; installing nullptr brings that
 * default back.
 */
#include "chartprogram/common/LanguageMessageHost.h"

namespace orveld {

namespace {
LanguageMessageHost g_defaultHost;
LanguageMessageHost* g_host = nullptr;
}  // namespace

LanguageMessageHost& languageMessageHost() { return g_host != nullptr ? *g_host : g_defaultHost; }

void setLanguageMessageHost(LanguageMessageHost* host) { g_host = host; }

}  // namespace orveld
