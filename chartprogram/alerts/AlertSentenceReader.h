// Reads the received alert sentences (IEC 61162-1 ACK, ACN, HBT, ARC, ALF, ALC) into their fields
// and hands them to the alert manager's handlers with the receiving port, which decide whether that
// port may talk to them. Empty numeric fields read as 0, an empty text field as "0".
//
// Thread safety: main thread only (the input parser's 100 ms poll).
//
// Example:
//   orveld::ReadAlertSentence(*orveld::GetAlarmManager(), sentence.port, sentence.text);
#pragma once

#include <string_view>

namespace orveld {

class AlarmManager;

// True when the address names one of the six alert sentences (whatever the handlers then do).
// sentence: from "$" up to, not including, the "*" of the checksum.
bool ReadAlertSentence(AlarmManager& manager, int port, std::string_view sentence);

// True for "ACK", "ACN", "HBT", "ARC", "ALF" and "ALC".
[[nodiscard]] bool IsAlertSentenceId(std::string_view id);

}  // namespace orveld
