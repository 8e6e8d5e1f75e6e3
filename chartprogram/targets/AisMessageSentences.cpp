/*
 * Builds the sentences sent to the AIS transponder and cleans the operator input that goes into
 * them. A text message passes through FilterAisMessageText, AisMessageSymbols, ArmourSymbol and
 * SplitSymbolCounts before ComposeAisMessageSentences wraps the parts. Voyage fields are bounded
 * by the parse functions, whose results the caller places in VoyageData for
 * ComposeVoyageDataSentence. The only state kept between calls is the sequential identifier, which
 * the caller takes once per message and passes in with the request.
 */
#include "chartprogram/targets/AisMessageSentences.h"

#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/sensors/OutputSentences.h"
#include "chartprogram/targets/TargetTexts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace orveld {

namespace {

constexpr int kMaxPersons = 8191;
constexpr double kMaxDraught = 25.5;
constexpr char kCtrlC = 3;
constexpr char kBackspace = 8;
constexpr char kCtrlV = 22;

int g_sequentialId = 0;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Bits 5 and 4 of a character: '1' (0x31) gives 3 and 'A' (0x41) gives 0.
int bits54(unsigned char c) { return (c >> 4) & 3; }

// A number at the start of a field (blanks and mask place-holders skipped), point decimal mark.
double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '_')) ++i;
    // Blanks and underscores are skipped between digits too, so "1_2" reads as 12. A second point
    // or any other character ends the number: "12.5.3" gives 12.5 and "12,5" gives 12.
    std::string digits;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || (c == '.' && digits.find('.') == std::string::npos) ||
            ((c == '-' || c == '+') && digits.empty()))
            digits += c;
        else if (c != '_' && c != ' ')
            break;
    }
    double value = 0.0;
    const char* first = digits.data();
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    if (!digits.empty() && digits[0] == '+') ++first;
    const auto result = std::from_chars(first, digits.data() + digits.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}

}  // namespace

std::string FilterAisMessageText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Upper-casing comes before the range test; otherwise lower-case letters, whose codes lie
        // above 96, would be dropped. The unsigned code also drops bytes above 127.
        const char u = upper(c);
        const auto code = static_cast<unsigned char>(u);
        if (code < 32 || code > 96) continue;
        if (out.size() >= kAisMessageMaxLength) break;
        out += u;
    }
    return out;
}

std::optional<char> FilterAisMessageKey(char key, std::size_t currentLength) {
    const char u = upper(key);
    // A full text still takes backspace and copy, so the operator can shorten it.
    if (u == kBackspace || u == kCtrlC) return u;
    if (currentLength >= kAisMessageMaxLength) return std::nullopt;
    if (u == kCtrlV || u == ' ') return u;
    const auto code = static_cast<unsigned char>(u);
    if (code < 33 || code > 96) return std::nullopt;
    return u;
}

// The digits are taken from the number without leading zeros: 257123456 and 2570000 both give 257,
// while 12 gives 12.
int RegionalIdentifier(std::int32_t ownMmsi) {
    if (ownMmsi <= 0) return 0;
    const std::string digits = std::to_string(ownMmsi).substr(0, 3);
    return std::stoi(digits);
}

std::vector<std::uint8_t> AisMessageSymbols(std::string_view rawText, bool safety, std::int32_t ownMmsi) {
    const std::string text = FilterAisMessageText(rawText);
    std::vector<std::uint8_t> symbols;
    // Safety characters keep their codes 32 to 96 here; ArmourSymbol folds those from 64 up into
    // the 6-bit range.
    if (safety) {
        for (const char c : text) symbols.push_back(static_cast<std::uint8_t>(c));
        return symbols;
    }
    const int id = RegionalIdentifier(ownMmsi);
    const auto at = [&text](std::size_t i) -> unsigned char {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    };
    // Five symbols precede the loop, so a normal text of n characters gives n + 5 symbols. For
    // identifier 257 the second and third are 16 and 1.
    symbols.push_back(26);
    symbols.push_back(static_cast<std::uint8_t>((id / 16) % 64));
    symbols.push_back(static_cast<std::uint8_t>(id % 64));
    symbols.push_back(0);
    // Addressed and broadcast messages alike carry 40 + bits 5-4 of the first character here.
    symbols.push_back(static_cast<std::uint8_t>(40 + bits54(at(0))));
    // Each character's six bits straddle two symbols. "A1" gives 40, then 1 * 4 + 3 = 7, then 1 *
    // 4 + 0 = 4. The loop runs up to and including text.size() because the last character's low
    // four bits still need a symbol; `at` supplies 0 past the end.
    for (std::size_t i = 1; i <= text.size(); ++i)
        symbols.push_back(static_cast<std::uint8_t>((at(i - 1) & 0x0F) * 4 + bits54(at(i))));
    return symbols;
}

// Examples of the three ranges: 26 becomes 'J', 40 becomes '`', and the safety character 'A' (65)
// becomes '1', the same as 6-bit value 1.
char ArmourSymbol(int v) {
    if (v < 40) return static_cast<char>(v + 48);
    if (v < 64) return static_cast<char>(v + 56);
    return static_cast<char>(v - 16);
}

// The counts add up to n, so no symbol is lost. The longest normal text, 150 characters, has 155
// symbols and splits into 42, 54 and 59.
std::vector<int> SplitSymbolCounts(int n) {
    if (n <= 48) return {n};
    if (n <= 108) return {48, n - 48};
    return {42, 54, n - 96};
}

// The request's identifier goes into every part unchanged; this function does not advance it.
std::vector<std::string> ComposeAisMessageSentences(const AisMessageRequest& r) {
    const std::vector<std::uint8_t> symbols = AisMessageSymbols(r.text, r.safety, r.ownMmsi);
    std::string armoured;
    for (const std::uint8_t v : symbols) armoured += ArmourSymbol(v);
    const std::vector<int> counts = SplitSymbolCounts(static_cast<int>(symbols.size()));
    const int total = static_cast<int>(counts.size());
    const int type = r.broadcast ? (r.safety ? 14 : 8) : (r.safety ? 12 : 6);
    std::vector<std::string> out;
    std::size_t start = 0;
    for (int k = 0; k < total; ++k) {
        const std::string part = armoured.substr(start, static_cast<std::size_t>(counts[static_cast<std::size_t>(k)]));
        start += part.size();
        // The last symbol of a normal text holds four bits of the last character and two zero
        // bits, which are declared as fill. Safety texts use whole symbols and earlier parts are
        // full, so both give 0.
        const int fill = (k == total - 1 && !r.safety) ? 2 : 0;
        std::string s;
        if (r.broadcast) {
            // Only the first sentence carries the channel and message type; the later ones leave
            // those fields empty but keep the commas, so the payload stays in its place. The
            // addressed form below does the same, with the destination MMSI as one more field.
            s = k == 0 ? Format("!AIBBM,%d,1,%d,%d,%d,%s,%d", total, r.sequentialId, r.channel, type, part.c_str(), fill)
                       : Format("!AIBBM,%d,%d,%d,,,%s,%d", total, k + 1, r.sequentialId, part.c_str(), fill);
        } else {
            s = k == 0 ? Format("!AIABM,%d,1,%d,%d,%d,%d,%s,%d", total, r.sequentialId, static_cast<int>(r.destMmsi),
                                r.channel, type, part.c_str(), fill)
                       : Format("!AIABM,%d,%d,%d,,,,%s,%d", total, k + 1, r.sequentialId, part.c_str(), fill);
        }
        // Must come after the last field is in place, since the checksum is appended to the
        // finished text.
        AppendNmeaChecksum(s);
        out.push_back(std::move(s));
    }
    return out;
}

std::string ComposeAisAcknowledgement(int alarmNumber) {
    std::string s = Format("$AIACK,%d", alarmNumber);
    AppendNmeaChecksum(s);
    return s;
}

// Call this once per message, not once per sentence: the parts of a split message have to share
// one identifier. PeekSequentialMessageId reads it without advancing.
int TakeSequentialMessageId() {
    const int id = g_sequentialId;
    g_sequentialId = (g_sequentialId + 1) % 4;
    return id;
}

int PeekSequentialMessageId() { return g_sequentialId; }

void ResetSequentialMessageIdForTesting() { g_sequentialId = 0; }

VoyageEta ParseEtaField(std::string_view text) {
    const auto two = [text](std::size_t first) {
        int v = 0;
        for (std::size_t i = first; i < first + 2; ++i) {
            const char c = i < text.size() ? text[i] : ' ';
            v = v * 10 + ((c >= '0' && c <= '9') ? c - '0' : 0);
        }
        return v;
    };
    VoyageEta e{two(0), two(3), two(7), two(10)};
    if (e.day > 31) e.day = 31;
    if (e.month > 12) e.month = 12;
    // An hour above 24 replaces the minute as well, so "25:10" becomes 24 and 60, whereas "24:10"
    // is kept as typed.
    if (e.hour > 24) {
        e.hour = 24;
        e.minute = 60;
    }
    if (e.minute > 60) e.minute = 60;
    return e;
}

std::int32_t ParsePersonsField(std::string_view text) {
    const double v = leadingNumber(text);
    if (v <= 0) return 0;
    // Capping before the cast keeps a huge number out of the integer conversion. Fractions are cut
    // off, so 8191.7 still gives 8191; ClampPersonsText uses the same limit, so the text is
    // replaced exactly when the value is capped.
    if (v >= kMaxPersons + 1) return kMaxPersons;
    return static_cast<std::int32_t>(v);
}

std::optional<std::string> ClampPersonsText(std::string_view text) {
    if (leadingNumber(text) >= kMaxPersons + 1) return std::to_string(kMaxPersons);
    return std::nullopt;
}

double ParseDraughtField(std::string_view text) {
    const double v = leadingNumber(text);
    if (v <= 0) return 0.0;
    return v > kMaxDraught ? kMaxDraught : v;
}

std::optional<std::string> ClampDraughtText(std::string_view text) {
    if (leadingNumber(text) > kMaxDraught) return std::string("25.5");
    return std::nullopt;
}

std::string VoyageTypeField(int typeIndex, int cargoIndex) {
    // The last type entry has no code and gives an empty field, as does an index out of range.
    if (typeIndex < 0 || typeIndex >= kTypeEntries - 1) return {};
    const int cargo = (cargoIndex >= 0 && cargoIndex < kCargoNotApplicable) ? cargoIndex : 0;
    return std::to_string(kShipTypeCodes[static_cast<std::size_t>(typeIndex)] + cargo);
}

// The cut to 20 characters comes before escaping, so the escaped text can be longer than 20.
std::string VoyageDestinationField(std::string_view destination) {
    std::string d(destination.substr(0, kDestinationLength));
    for (char& c : d) c = upper(c);
    if (d.empty()) return " ";
    return EscapeSentenceText(d);
}

std::string ComposeVoyageDataSentence(const VoyageData& v) {
    // The draught with a point whatever the locale (the sentence's decimal mark).
    char draught[32];
    // Infinity and not-a-number become 0 first, because std::clamp would let not-a-number through.
    // With at most 25.5 the text has four characters, so the buffer also has room for the closing
    // zero.
    const double metres = std::isfinite(v.draughtMetres) ? std::clamp(v.draughtMetres, 0.0, kMaxDraught) : 0.0;
    const auto end = std::to_chars(draught, draught + sizeof draught - 1, metres, std::chars_format::fixed, 1).ptr;
    *end = '\0';
    // The time goes in as one field with "00" seconds, so 14:30 is written "143000", ahead of day
    // and month. Persons, time and status are written as given; any limits must already have been
    // applied by the parse functions.
    std::string s = Format("$AIVSD,%s,%s,%d,%s,%02d%02d00,%d,%d,%d,", VoyageTypeField(v.typeIndex, v.cargoIndex).c_str(),
                           draught, static_cast<int>(v.persons), VoyageDestinationField(v.destination).c_str(),
                           v.eta.hour, v.eta.minute, v.eta.day, v.eta.month, v.statusIndex);
    AppendNmeaChecksum(s);
    return s;
}

void RememberDestination(std::array<std::string, kRememberedDestinations>& list, std::string_view destination) {
    // Shifts from the oldest end so that no entry is overwritten before it has been copied.
    // Repeats are not merged: the same destination given twice takes two places.
    for (std::size_t i = list.size() - 1; i > 0; --i) list[i] = list[i - 1];
    list[0] = std::string(destination.substr(0, kDestinationLength));
}

}  // namespace orveld
