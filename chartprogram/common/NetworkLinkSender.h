// The send-on-link call: one path by which any part of the chart program sends a text out on one of
// the six network text links (port index 12..17 of the port table, links 1..6), whichever socket the
// main window keeps for that link. The part that owns the link sockets implements it and installs it
// with setNetworkLinkSender(); until then networkLinkSender() is null and callers report that the
// link cannot be used. A send that fails closes that link's socket (its owner's business).
//
// Thread safety: main thread only. Ownership: the installer keeps the object alive while installed.
//
// Example:
//   if (orveld::NetworkLinkSender* s = orveld::networkLinkSender())
//       result = s->SendOnLink(12, "$AIVSD,...*hh\r\n");
#pragma once

#include <string_view>

namespace orveld {

enum class LinkSendResult {
    Sent,
    NotConnected,   // the link's socket is not connected
    Failed,         // the send raised an error (the socket is being closed)
    NoSuchLink,     // the index names no network link this program keeps
};

class NetworkLinkSender {
public:
    virtual ~NetworkLinkSender() = default;
    // portIndex: 12..17 (network links 1..6 of the port table).
    virtual LinkSendResult SendOnLink(int portIndex, std::string_view text) = 0;
};

[[nodiscard]] NetworkLinkSender* networkLinkSender();
void setNetworkLinkSender(NetworkLinkSender* sender);

}  // namespace orveld
