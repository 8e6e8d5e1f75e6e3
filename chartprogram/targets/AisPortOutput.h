// Output to the own AIS transponder: the text of the target window's sentences goes to the port on
// which AIS input was first heard. A serial port (index 0..11) gets it in one write under the port's
// lock (the lock the output threads take too); network links 1..4 (index 12..15) through the
// send-on-link call; links 5 and 6 have no path to the transponder. Every outcome but Sent is told to
// the operator: nothing is sent without a known port, and a failed write or send is not success.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::AisSendResult r = orveld::SendToAisPort(port, sentences);
//   if (r != orveld::AisSendResult::Sent) tell(orveld::AisSendResultText(r, port));
#pragma once

#include <string>
#include <string_view>

namespace orveld {

enum class AisSendResult {
    Sent,
    NoPort,             // no AIS data came in yet: the transponder's port is not known
    WriteFailed,        // the serial port is not open or the write failed
    LinkNotConnected,
    LinkFailed,
    NoLinkPath,         // links 5 and 6, or no send-on-link call in this program
};

[[nodiscard]] AisSendResult SendToAisPort(int portIndex, std::string_view text);
// The operator's text for a result other than Sent (empty for Sent).
[[nodiscard]] std::string AisSendResultText(AisSendResult result, int portIndex);
inline constexpr const char* kAisSendCaption = "Send AIS message";

}  // namespace orveld
