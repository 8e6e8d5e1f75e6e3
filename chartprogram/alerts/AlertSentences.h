// Builders of the alert sentences sent to the bridge alert system (IEC 61162-1 ALR; ALF and ALC of
// bridge alert management), all with the talker "EI", the "*hh" checksum and CR LF.
//
// Thread safety: pure functions, any thread.
//
// Example:
//   std::string alr = orveld::FormatAlrSentence(alert, true);   // "$EIALR,120000,264,A,V,...*hh\r\n"
#pragma once

#include "chartprogram/alerts/AlarmTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// The text with "*hh\r\n" appended; an empty text is returned unchanged.
[[nodiscard]] std::string WithNmeaChecksum(std::string_view text);

// "hhmmss" and "hhmmss.zzz" of a day count.
[[nodiscard]] std::string FormatTimeHms(double dayCount);
[[nodiscard]] std::string FormatTimeHmsMs(double dayCount);

// Degree signs (0xB0) written as "^B0" (IEC 61162-1 reserved-character escape).
[[nodiscard]] std::string EscapeDegreeSigns(std::string_view text);

// The ALR of one alert, with checksum. fixedTexts: the setting alarm_set_number_to_type.
[[nodiscard]] std::string FormatAlrSentence(const TAlarm& alert, bool fixedTexts);
// The empty ALR "$EIALR,,,V,V," with checksum.
[[nodiscard]] std::string EmptyAlrSentence();

// Appends the one or two ALF sentences of the alert (sequence s 0..9) and clears
// SecondSentencePending.
void FormatAlfSentences(TAlarm& alert, std::vector<std::string>& target, int sequence);

// One ALC entry "manufacturer,identifier,instance,revision" without separators around it.
[[nodiscard]] std::string FormatAlcEntry(const TAlarm& alert);

// The ALC sentences of a list of entries, sequence q 0..99.
[[nodiscard]] std::vector<std::string> FormatAlcSentences(const std::vector<std::string>& entries, int sequence);

// "$EIHBT,28.0,%c,%d" with checksum.
[[nodiscard]] std::string FormatHbtSentence(char status, int sequence);

}  // namespace orveld
