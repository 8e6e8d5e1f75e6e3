// The sentences the target window sends to the own AIS transponder (IEC 61162-1): safety and binary
// text messages as "!AIABM" (addressed) or "!AIBBM" (broadcast), the alarm acknowledgement "$AIACK" and
// the own voyage data "$AIVSD", each closed by AppendNmeaChecksum ("*hh" CR LF).
//
// A message text is filtered before it is composed, whoever typed or pasted it: upper case, only the
// characters " " to "`" (codes 32..96), at most 150 characters. "Normal" texts become 6-bit symbols
// 26, regional identifier / 16, regional identifier, 0, 40 + bits 5-4 of the first character, then per
// character the low four bits times 4 plus bits 5-4 of the next one; "Safety" texts are one symbol per
// character. Symbols are armoured (+48 below 40, +56 up to 63, -16 from 64) and split into one (up to
// 48), two (48 + rest, up to 108) or three sentences (42, 54, rest). The sequential message identifier
// 0..3 is shared by both sentence kinds.
//
// Thread safety: pure functions; the sequential identifier belongs to the main thread.
//
// Example:
//   orveld::AisMessageRequest r;
//   r.broadcast = true; r.channel = 3; r.text = "SECURITE"; r.ownMmsi = 257000000;
//   r.sequentialId = orveld::TakeSequentialMessageId();
//   for (const std::string& s : orveld::ComposeAisMessageSentences(r)) out += s;
#pragma once

#include "chartprogram/common/TargetWindowHost.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

inline constexpr std::size_t kAisMessageMaxLength = 150;

// The message text as it may be sent: upper case, codes 32..96 kept, others dropped, cut to 150.
[[nodiscard]] std::string FilterAisMessageText(std::string_view text);

// The key filter of the message text: the character to insert (upper-cased), or nullopt when the key is
// dropped. Ctrl+C (3), backspace (8), Ctrl+V (22) and blank pass; other keys outside "!".."`" are
// dropped. Once the text holds 150 characters only backspace and Ctrl+C pass.
[[nodiscard]] std::optional<char> FilterAisMessageKey(char key, std::size_t currentLength);

// The first three decimal digits of the own MMSI as a number (0 for an MMSI of 0 or below).
[[nodiscard]] int RegionalIdentifier(std::int32_t ownMmsi);
[[nodiscard]] std::vector<std::uint8_t> AisMessageSymbols(std::string_view text, bool safety, std::int32_t ownMmsi);
[[nodiscard]] char ArmourSymbol(int value);
// Symbols per sentence: {n}, {48, n-48} or {42, 54, n-96}.
[[nodiscard]] std::vector<int> SplitSymbolCounts(int symbolCount);

struct AisMessageRequest {
    bool broadcast = true;          // the own-ship record: "!AIBBM"; a target: "!AIABM" to destMmsi
    std::int32_t destMmsi = 0;
    bool safety = false;            // "Safety" (types 14/12) or "Normal" (types 8/6)
    int channel = 0;                // 0 none, 1 A, 2 B, 3 A+B
    int sequentialId = 0;           // 0..3
    std::int32_t ownMmsi = 0;
    std::string text;               // filtered by the composer
};
// The whole sentences, each with "*hh\r\n".
[[nodiscard]] std::vector<std::string> ComposeAisMessageSentences(const AisMessageRequest& request);

// "$AIACK,%d*hh\r\n".
[[nodiscard]] std::string ComposeAisAcknowledgement(int alarmNumber);

// The sequential message identifier: returns the current one and advances it (3 wraps to 0).
[[nodiscard]] int TakeSequentialMessageId();
[[nodiscard]] int PeekSequentialMessageId();
void ResetSequentialMessageIdForTesting();

// ---- own voyage data ---------------------------------------------------------------------------------

struct VoyageEta {
    int day = 0, month = 0, hour = 0, minute = 0;
    friend bool operator==(const VoyageEta&, const VoyageEta&) = default;
};
// Reads "dd.mm  hh:mm" by character positions (1-2, 4-5, 8-9, 11-12; anything but a digit reads 0) and
// clamps: day to 31, month to 12, an hour above 24 to 24 with minute 60, a minute above 60 to 60.
[[nodiscard]] VoyageEta ParseEtaField(std::string_view text);

// Persons on board typed into the persons field (locale-free, 0 when unreadable); 8192 and more give
// 8191. The replacement text when the field must change, else nullopt.
[[nodiscard]] std::int32_t ParsePersonsField(std::string_view text);
[[nodiscard]] std::optional<std::string> ClampPersonsText(std::string_view text);
// Draught in metres typed into the draught field (point decimal mark whatever the locale, 0 when
// unreadable); above 25.5 gives 25.5.
[[nodiscard]] double ParseDraughtField(std::string_view text);
[[nodiscard]] std::optional<std::string> ClampDraughtText(std::string_view text);

// The type field: the entry's code plus the cargo entry ("%d"; a cargo entry of 6 counts as 0) for
// type entries 0..21, empty for "---".
[[nodiscard]] std::string VoyageTypeField(int typeIndex, int cargoIndex);
// The destination as it goes into the sentence: cut to 20 characters, upper case, one blank when empty,
// reserved characters of IEC 61162-1 written "^hh".
[[nodiscard]] std::string VoyageDestinationField(std::string_view destination);

struct VoyageData {
    int typeIndex = 22;
    int cargoIndex = 0;
    double draughtMetres = 0.0;
    std::int32_t persons = 0;
    std::string destination;
    VoyageEta eta;
    int statusIndex = 9;
};
// "$AIVSD,%s,%.1f,%d,%s,%02d%02d00,%d,%d,%d,*hh\r\n".
[[nodiscard]] std::string ComposeVoyageDataSentence(const VoyageData& data);

// Moves the remembered destinations down one place (the tenth is dropped); the destination, cut to 20
// characters, becomes the newest.
void RememberDestination(std::array<std::string, kRememberedDestinations>& list, std::string_view destination);

}  // namespace orveld
