/*
 * Turns one received alert sentence into one call of the matching AlarmManager handler.
 * ReadAlertSentence checks the address, splits the sentence at its commas and reads each field by
 * position through small helpers. These give a default for a missing or unreadable field, so a
 * short sentence still reaches its handler. Nothing is kept between calls.
 */
#include "chartprogram/alerts/AlertSentenceReader.h"

#include "chartprogram/alerts/AlarmManager.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace orveld {

namespace {

// Empty fields are kept, since the handlers' values are found by position: "a,,b" gives three
// entries. Entry 0 is the address, so data fields count from 1.
std::vector<std::string> SplitFields(std::string_view s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = s.find(',', start);
        if (comma == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            return out;
        }
        out.emplace_back(s.substr(start, comma - start));
        start = comma + 1;
    }
}

// A numeric field as a double; empty or unreadable reads 0 like the field splitter's "0".
double Number(const std::vector<std::string>& f, std::size_t i) {
    if (i >= f.size() || f[i].empty()) return 0.0;
    const char* p = f[i].c_str();
    char* end = nullptr;
    double v = std::strtod(p, &end);
    // strtod also accepts "inf" and "nan" and returns infinity on overflow; all of these read as
    // 0. Trailing characters are ignored, so "12x" reads 12.
    if (end == p || !std::isfinite(v)) return 0.0;
    return v;
}

// The integer part of a numeric field; values beyond the int range become a value every handler
// rejects rather than an undefined conversion.
int IntegerPart(double v) {
    // Written as a negated test so that NaN would fail it too.
    if (!(v > -2147483648.0 && v < 2147483647.0)) return -2147483647;
    return static_cast<int>(std::floor(v));
}

int Int(const std::vector<std::string>& f, std::size_t i) { return IntegerPart(Number(f, i)); }

// Spaces become underscores because the ALC token separates its fields by spaces; a text with a
// space would shift all later fields.
std::string Text(const std::vector<std::string>& f, std::size_t i) {
    if (i >= f.size() || f[i].empty()) return "0";
    std::string t = f[i];
    for (char& c : t)
        if (c == ' ') c = '_';
    return t;
}

char Char(const std::vector<std::string>& f, std::size_t i) {
    if (i >= f.size() || f[i].empty()) return '0';
    return f[i][0];
}

}  // namespace

bool IsAlertSentenceId(std::string_view id) {
    return id == "ACK" || id == "ACN" || id == "HBT" || id == "ARC" || id == "ALF" || id == "ALC";
}

bool ReadAlertSentence(AlarmManager& manager, int port, std::string_view sentence) {
    if (sentence.size() < 6 || (sentence[0] != '$' && sentence[0] != '!')) return false;
    const std::string_view address = sentence.substr(0, sentence.find(','));
    // Start character, two for the talker, three for the sentence type: "$IIACK" gives talker "II"
    // and type "ACK".
    if (address.size() != 6) return false;
    const std::string talker(address.substr(1, 2));
    const std::string_view id = address.substr(3, 3);
    if (!IsAlertSentenceId(id)) return false;
    const std::vector<std::string> f = SplitFields(sentence);

    if (id == "ACK") {
        // -1 keeps a missing number apart from a real 0, which Int alone would not.
        const bool absent = f.size() < 2 || f[1].empty();
        manager.HandleAck(port, absent ? -1 : Int(f, 1));
    } else if (id == "ACN") {
        manager.HandleAcn(port, talker, Text(f, 2), Int(f, 3), Int(f, 4), Char(f, 5), Char(f, 6));
    } else if (id == "HBT") {
        const double interval = Number(f, 1);
        // Limits the value before the cast, as a double beyond the float range has no defined
        // conversion.
        const float seconds = std::fabs(interval) < 1.0e30 ? static_cast<float>(interval) : 0.0f;
        manager.HandleHeartbeat(port, seconds, Char(f, 2), Int(f, 3));
    } else if (id == "ARC") {
        manager.HandleArc(port, Text(f, 1), Text(f, 2), Int(f, 3), Int(f, 4), Char(f, 5));
    } else if (id == "ALF") {
        manager.HandleAlf(port, Int(f, 1), Int(f, 2), Int(f, 3), Text(f, 4), Char(f, 5), Char(f, 6), Char(f, 7),
                          Text(f, 8), Int(f, 9), Int(f, 10), Int(f, 11), Int(f, 12), Text(f, 13));
    } else {   // ALC: the whole sentence as one token, fields separated by single spaces
        // "$IIALC,01,01,05,1,ABC,3,,2" becomes "IIALC 01 01 05 1 ABC 3 0 2"; the "0" for the empty
        // field holds its place.
        std::string token(address.substr(1));
        for (std::size_t i = 1; i < f.size(); ++i) token += " " + Text(f, i);
        manager.HandleAlc(port, token);
    }
    return true;
}

}  // namespace orveld
