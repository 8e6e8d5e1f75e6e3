/*
 * Routes a text by port index either to the port table or to the network link sender, and folds
 * both sets of results into one AisSendResult. The text function then words that result for the
 * operator. It needs the same index as the send, because it derives the COM or link number from
 * it.
 */
#include "chartprogram/targets/AisPortOutput.h"

#include "chartprogram/common/NetworkLinkSender.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/targets/TargetTexts.h"

namespace orveld {

namespace {
constexpr int kFirstAisLink = kFirstLinkIndex;        // link 1
constexpr int kLastAisLink = kFirstLinkIndex + 3;     // link 4
}  // namespace

AisSendResult SendToAisPort(int port, std::string_view text) {
    if (port < 0) return AisSendResult::NoPort;
    if (port < kSerialPortCount) return portTable().WriteToPort(port, text) ? AisSendResult::Sent : AisSendResult::WriteFailed;
    if (port < kFirstAisLink || port > kLastAisLink) return AisSendResult::NoLinkPath;
    NetworkLinkSender* sender = networkLinkSender();
    // Without a sender the four link indices end like a link that has no path, so the caller needs
    // no extra case.
    if (sender == nullptr) return AisSendResult::NoLinkPath;
    switch (sender->SendOnLink(port, text)) {
    case LinkSendResult::Sent: return AisSendResult::Sent;
    case LinkSendResult::NotConnected: return AisSendResult::LinkNotConnected;
    case LinkSendResult::Failed: return AisSendResult::LinkFailed;
    case LinkSendResult::NoSuchLink: return AisSendResult::NoLinkPath;
    }
    return AisSendResult::NoLinkPath;
}

std::string AisSendResultText(AisSendResult result, int port) {
    // Links are numbered from 1: kFirstLinkIndex gives 1 and kFirstLinkIndex + 4 gives 5. The
    // value is meaningless for serial ports, whose cases don't use it.
    const int link = port - kFirstLinkIndex + 1;
    switch (result) {
    case AisSendResult::Sent: return {};
    case AisSendResult::NoPort: return "Not sent: no AIS data received yet, the AIS transponder's port is not known.";
    case AisSendResult::WriteFailed: return Format("Not sent: the AIS port COM%d could not be written.", port + 1);
    case AisSendResult::LinkNotConnected: return Format("Not sent: network link %d is not connected.", link);
    case AisSendResult::LinkFailed: return Format("Not sent: the send on network link %d failed.", link);
    case AisSendResult::NoLinkPath: return Format("Not sent: network link %d has no path to the AIS transponder.", link);
    }
    return {};
}

}  // namespace orveld
