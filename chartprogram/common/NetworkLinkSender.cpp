/*
 * Keeps one plain pointer to the installed sender; a later install replaces it, and null
 * uninstalls it.
 */
#include "chartprogram/common/NetworkLinkSender.h"

namespace orveld {

namespace {
NetworkLinkSender* g_sender = nullptr;
}  // namespace

NetworkLinkSender* networkLinkSender() { return g_sender; }

void setNetworkLinkSender(NetworkLinkSender* sender) { g_sender = sender; }

}  // namespace orveld
