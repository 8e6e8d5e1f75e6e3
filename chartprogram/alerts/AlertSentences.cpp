/*
 * Builds the outgoing ALR, ALF, ALC and HBT sentences as text and closes each with its checksum.
 * The caller supplies the sequence numbers and does the sending; no state is kept here.
 * FormatAlcEntry makes the entries that FormatAlcSentences packs into as many sentences as needed.
 * FormatAlfSentences is the one formatter that writes to its alert, marking whether the second
 * sentence is still due.
 */
#include "chartprogram/alerts/AlertSentences.h"

#include "chartprogram/common/NmeaChecksum.h"
#include "platform/os/Clock.h"

#include <cmath>
#include <cstdio>

namespace orveld {

namespace {

// "%d" of an instance, empty for 0 (ALF and ALC leave the field empty when there is no instance).
std::string InstanceField(int instance) { return instance == 0 ? std::string() : std::to_string(instance); }

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

// Formats twice, first to measure and then to write; the extra byte in the second call is the
// string's own terminator. Strings must be passed as c_str(), because the arguments go straight to
// snprintf.
std::string Printf(const char* fmt, auto... args) {
    int n = std::snprintf(nullptr, 0, fmt, args...);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    std::snprintf(out.data(), out.size() + 1, fmt, args...);
    return out;
}

// A day count that is not finite or lies outside the range gives a default time instead of
// reaching the conversion.
os::SystemTime TimeOf(double dayCount) {
    if (!std::isfinite(dayCount) || dayCount < -657434.0 || dayCount > 2958465.0) return os::SystemTime{};
    return os::fromDateValue(dayCount);
}

struct FixedAlrText {
    int id;
    const char* text;
};
// Used by FormatAlrSentence when fixed texts are asked for; an id that is not listed keeps the
// alert's own text.
constexpr FixedAlrText kFixedAlrTexts[] = {
    {258, "Lost danger Ais"},    {259, "Danger CPA"},         {260, "Critical Point"},
    {281, "Lost near Ais"},      {282, "AIS watch alarm"},    {511, "Generic alarm"},
    {524, "Chart area warning"}, {542, "Warning CPA"},        {550, "AIS watch warning"},
    {767, "Generic warning"},    {1033, "Chart area caution"}, {1279, "Generic caution"},
};

}  // namespace

std::string WithNmeaChecksum(std::string_view text) {
    std::string s(text);
    AppendNmeaChecksum(s);
    return s;
}

// The fraction of the day count is the time of day: 0.5 gives "120000".
std::string FormatTimeHms(double dayCount) {
    os::SystemTime t = TimeOf(dayCount);
    return Printf("%02d%02d%02d", t.hour, t.minute, t.second);
}

std::string FormatTimeHmsMs(double dayCount) {
    os::SystemTime t = TimeOf(dayCount);
    return Printf("%02d%02d%02d.%03d", t.hour, t.minute, t.second, t.milliseconds);
}

std::string EscapeDegreeSigns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // One byte becomes three characters, so lengths must be measured after this step. The cast
        // is needed where char is signed: there the byte 0xB0 is negative and would never match.
        if (static_cast<unsigned char>(c) == 0xB0) out += "^B0";
        else out += c;
    }
    return out;
}

std::string FormatAlrSentence(const TAlarm& alert, bool fixedTexts) {
    std::string description = alert.Remote ? EscapeDegreeSigns(alert.Text) : alert.Text;
    if (fixedTexts) {
        for (const auto& f : kFixedAlrTexts)
            if (f.id == alert.AlertId) description = f.text;
    }
    // The first letter tells whether the condition exists, the second whether it is acknowledged.
    // A new alert with display number 7 raised at noon gives "$EIALR,120000,007,A,V," and its
    // text.
    std::string state = std::string(alert.Active ? "A" : "V") + "," + (alert.Acknowledged ? "A" : "V");
    return WithNmeaChecksum(Printf("$EIALR,%s,%03d,%s,%s", FormatTimeHms(alert.RaiseTime).c_str(),
                                   alert.DisplayNumber, state.c_str(), description.c_str()));
}

std::string EmptyAlrSentence() { return WithNmeaChecksum("$EIALR,,,V,V,"); }

// Appends one sentence for a text of up to 16 characters and two for a longer one. Both carry the
// same sequence number, which ties them together.
void FormatAlfSentences(TAlarm& alert, std::vector<std::string>& target, int sequence) {
    std::string t = Trim(alert.Text);
    if (alert.Remote) t = EscapeDegreeSigns(t);
    char priority = alert.Priority >= 4 ? 'E' : alert.Priority == 3 ? 'A' : alert.Priority == 2 ? 'W' : 'C';
    char state;
    if (alert.Active) {
        // The order decides when several flags are set: transferred responsibility comes before
        // acknowledged, and that before silenced. Priorities 0 and 1 never show O.
        if (alert.ResponsibilityTransferred && alert.Priority > 1) state = 'O';
        else if (alert.Acknowledged) state = 'A';
        else if (alert.Silenced) state = 'S';
        else state = 'V';
    } else {
        state = alert.Acknowledged ? 'N' : alert.Silenced ? 'S' : 'U';
    }
    std::string instance = InstanceField(alert.Instance);
    std::string fields = Printf("%d,%s,%c,%c,%c,%s,%d,%s,%d,%d", sequence, FormatTimeHmsMs(alert.LastChangeTime).c_str(),
                                alert.Category, priority, state, alert.Manufacturer.c_str(), alert.AlertIdentifier,
                                instance.c_str(), alert.Revision, alert.Escalation);
    if (t.size() <= 16) {
        target.push_back(WithNmeaChecksum("$EIALF,1,1," + fields + "," + t));
        alert.SecondSentencePending = 0;
        return;
    }
    target.push_back(WithNmeaChecksum("$EIALF,2,1," + fields + "," + t.substr(0, 16)));
    alert.SecondSentencePending = 1;
    // Time, category, priority and state stay empty, as the first sentence already carries them;
    // this leaves more room for text.
    std::string fields2 = Printf("%d,,,,,%s,%d,%s,%d,%d", sequence, alert.Manufacturer.c_str(), alert.AlertIdentifier,
                                 instance.c_str(), alert.Revision, alert.Escalation);
    // IEC 61162-1 limits a sentence to 82 characters; the second sentence carries at most 66 - L
    // characters of text.
    std::size_t room = fields2.size() < 66 ? 66 - fields2.size() : 0;
    // Starts again at the beginning of the text instead of continuing after character 16. With
    // fields2 "5,,,,,ABC,3001,,2,1" (19 characters) there is room for 47; anything longer is cut.
    target.push_back(WithNmeaChecksum("$EIALF,2,2," + fields2 + "," + t.substr(0, room)));
    alert.SecondSentencePending = 0;
}

std::string FormatAlcEntry(const TAlarm& alert) {
    return Printf("%s,%d,%s,%d", alert.Manufacturer.c_str(), alert.AlertIdentifier,
                  InstanceField(alert.Instance).c_str(), alert.Revision);
}

std::vector<std::string> FormatAlcSentences(const std::vector<std::string>& entries, int sequence) {
    std::vector<std::string> out;
    // An empty list is still reported, as one sentence with an entry count of 0.
    if (entries.empty()) {
        out.push_back(WithNmeaChecksum(Printf("$EIALC,01,01,%02d,0", sequence)));
        return out;
    }
    // Pack entries so that a sentence stays below 80 characters before its checksum: a running length
    // starts at 20 (address and header fields) and grows by each entry plus its comma.
    std::vector<std::vector<const std::string*>> groups(1);
    std::size_t running = 20;
    for (const auto& e : entries) {
        running += e.size() + 1;
        // With entries of 20 characters the length runs 41, 62, 83, so the third opens a new
        // group. An entry too long for any sentence still goes out alone, because an empty group
        // is never closed.
        if (running >= 80 && !groups.back().empty()) {
            groups.emplace_back();
            running = e.size() + 21;
        }
        groups.back().push_back(&e);
    }
    // Every sentence states the total, so grouping must be finished before the first one is
    // written.
    const int n = static_cast<int>(groups.size());
    for (int k = 0; k < n; ++k) {
        std::string s = Printf("$EIALC,%02d,%02d,%02d,%d", n, k + 1, sequence, static_cast<int>(groups[k].size()));
        for (const std::string* e : groups[k]) s += "," + *e;
        out.push_back(WithNmeaChecksum(s));
    }
    return out;
}

std::string FormatHbtSentence(char status, int sequence) {
    return WithNmeaChecksum(Printf("$EIHBT,28.0,%c,%d", status, sequence));
}

}  // namespace orveld
