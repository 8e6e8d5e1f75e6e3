#include "chartprogram/common/PositionText.h"

#include "platform/geodesy/Geodesy.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace orveld {
namespace {

// The working text: five blanks, the text, eight blanks; characters numbered from 1. Every look goes
// through at() and sub(), which never read outside it: a look outside returns '\0' and is recorded.
class WorkingText {
public:
    WorkingText(const std::string& text, char separator)
        : m_text("     " + text + "        ")
    {
        for (std::size_t i = 5; i < m_text.size() - 8; ++i) {
            char& c = m_text[i];
            if (separator == '.' && c == ',') c = '.';
            if (separator != '.' && c == '.') c = ',';
        }
    }

    long length() const { return static_cast<long>(m_text.size()); }

    char at(long i)
    {
        if (i < 1 || i > length()) {
            m_lookedOutside = true;
            return '\0';
        }
        return m_text[static_cast<std::size_t>(i - 1)];
    }

    // Up to `count` characters from place `from`, cut to the text.
    std::string sub(long from, long count) const
    {
        if (count <= 0) return {};
        long first = from < 1 ? 1 : from;
        long last = from + count - 1;
        if (last > length()) last = length();
        if (first > last) return {};
        return m_text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    }

    bool lookedOutside() const { return m_lookedOutside; }

private:
    std::string m_text;
    bool m_lookedOutside = false;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A whole number text with the locale's decimal mark: blanks around it, an optional sign, digits with at
// most one decimal mark, an optional exponent. Anything else fails.
std::optional<double> readStrict(const std::string& s, char separator)
{
    std::size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    while (n > i && s[n - 1] == ' ') --n;
    std::string plain;
    if (i < n && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    int digits = 0;
    while (i < n && isDigit(s[i])) { plain += s[i++]; ++digits; }
    if (i < n && s[i] == separator) {
        plain += '.';
        ++i;
        while (i < n && isDigit(s[i])) { plain += s[i++]; ++digits; }
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) plain += s[i++];
        int expDigits = 0;
        while (i < n && isDigit(s[i])) { plain += s[i++]; ++expDigits; }
        if (expDigits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    const double v = std::strtod(plain.c_str(), nullptr);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// The longest leading decimal number (leading blanks skipped, optional sign); 0 when there is none.
double readLeading(const std::string& s, char separator)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    std::string plain;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    bool any = false;
    while (i < s.size() && isDigit(s[i])) { plain += s[i++]; any = true; }
    if (i < s.size() && s[i] == separator) {
        std::string fraction;
        ++i;
        while (i < s.size() && isDigit(s[i])) fraction += s[i++];
        if (!fraction.empty()) {
            plain += '.' + fraction;
            any = true;
        }
    }
    return any ? std::strtod(plain.c_str(), nullptr) : 0.0;
}

struct ScanState {
    long latLength = 0;   // 0: no latitude pending
    long lonLength = 0;   // 0: no longitude pending
    double latitude = 0;  // degrees; 0: not yet converted
    double longitude = 0;
    bool south = false;
    bool west = false;
};

// Appends the position unless it lies outside the globe; true when the scan found one either way.
void appendPosition(const ScanState& s, std::vector<GeoPoint>& positions)
{
    if (!std::isfinite(s.latitude) || !std::isfinite(s.longitude)) return;
    if (std::fabs(s.latitude) > 90.0 || std::fabs(s.longitude) > 180.0) return;
    positions.push_back(GeoPoint{deg2nrm(s.longitude), deg2nrm(s.latitude)});
}

constexpr long kLetterPlaces[] = {3, 5, 6, 7, 8};

// Degrees and minutes with a dash or a blank: 58-12.5N 010-23.4E.
bool firstNotationAt(WorkingText& w, long p, ScanState& s, char sep)
{
    if (s.latLength == 0) {
        const char c = w.at(p);
        if ((c == '-' || c == ' ') && (w.at(p + 3) == sep || w.at(p + 8) == '-')) {
            for (long o : kLetterPlaces) {
                if (w.at(p + o) == 'N') { s.latLength = o - 1; break; }
            }
            for (long o : kLetterPlaces) {
                if (w.at(p + o) == 'S') { s.latLength = o - 1; s.south = true; break; }
            }
        }
    } else if (s.lonLength == 0) {
        const char c = w.at(p);
        if ((c == '-' || c == ' ') && (w.at(p + 3) == sep || w.at(p - 8) == '-')) {
            for (long o : kLetterPlaces) {
                if (w.at(p + o) == 'E') { s.lonLength = o - 1; break; }
            }
            for (long o : kLetterPlaces) {
                if (w.at(p + o) == 'W') { s.lonLength = o - 1; s.west = true; break; }
            }
        }
    }
    if (s.latLength != 0 && s.latitude == 0) {
        const auto degrees = readStrict(w.sub(p - 2, 2), sep);
        const auto minutes = readStrict(w.sub(p + 1, s.latLength), sep);
        if (!degrees || !minutes) {
            s.latLength = 0;
            s.latitude = 0;
            s.south = false;
        } else {
            s.latitude = *degrees + static_cast<float>(*minutes) / 60.0;
            if (s.south) s.latitude = -s.latitude;
        }
    }
    if (s.lonLength != 0 && s.longitude == 0) {
        const auto degrees = readStrict(w.sub(p - 3, 3), sep);
        const auto minutes = readStrict(w.sub(p + 1, s.lonLength), sep);
        if (!degrees || !minutes) {
            s.lonLength = 0;
            s.longitude = 0;
            s.west = false;
        } else {
            s.longitude = *degrees + static_cast<float>(*minutes) / 60.0;
            if (s.west) s.longitude = -s.longitude;
        }
    }
    return s.latitude != 0 && s.longitude != 0;
}

// Degrees and minutes with a blank, a spaced dash between latitude and longitude: 58 12N - 010 23E.
bool secondNotationAt(WorkingText& w, long p, ScanState& s, char sep)
{
    if (s.latLength == 0) {
        if (w.at(p) == '-' && w.at(p - 1) == ' ' && w.at(p + 1) == ' ' && w.at(p + 5) == ' ' &&
            (w.at(p - 2) == 'N' || w.at(p - 2) == 'S')) {
            for (long k = 5; k <= 10; ++k) {
                if (w.at(p - k) == ' ') { s.latLength = k; break; }
            }
            if (w.at(p - 2) == 'S') s.south = true;
            // The longitude belongs to this latitude only; without one, none is taken.
            if (s.latLength != 0) {
                for (long o = 8; o <= 13; ++o) {
                    if (w.at(p + o) == 'E') { s.lonLength = o - 6; break; }
                }
                for (long o = 8; o <= 13; ++o) {
                    if (w.at(p + o) == 'W') { s.lonLength = o - 6; s.west = true; break; }
                }
            }
        }
    }
    if (s.latLength != 0 && s.latitude == 0) {
        const long k = s.latLength;
        const float degrees = static_cast<float>(readLeading(w.sub(p - k - 2, 2), sep));
        const float minutes = static_cast<float>(readLeading(w.sub(p - k + 1, k - 3), sep));
        s.latitude = degrees + minutes / 60.0;
        if (s.south) s.latitude = -s.latitude;
    }
    if (s.lonLength != 0 && s.longitude == 0) {
        const float degrees = static_cast<float>(readLeading(w.sub(p + 2, 3), sep));
        const float minutes = static_cast<float>(readLeading(w.sub(p + 6, s.lonLength), sep));
        s.longitude = degrees + minutes / 60.0;
        if (s.west) s.longitude = -s.longitude;
    }
    return s.latitude != 0 && s.longitude != 0;
}

// Decimal degrees, a spaced dash between: 58.12N - 010.23E.
bool thirdNotationAt(WorkingText& w, long p, ScanState& s, char sep)
{
    s = ScanState{};
    const char ns = w.at(p - 2), ew = w.at(p + 8);
    if (!(w.at(p) == '-' && w.at(p - 1) == ' ' && w.at(p + 1) == ' ' && (ns == 'N' || ns == 'S') &&
          (ew == 'E' || ew == 'W')))
        return false;
    s.latitude = static_cast<float>(readLeading(w.sub(p - 7, 5), sep));
    s.longitude = static_cast<float>(readLeading(w.sub(p + 2, 6), sep));
    if (ns == 'S') s.latitude = -s.latitude;
    if (ew == 'W') s.longitude = -s.longitude;
    return s.latitude != 0 && s.longitude != 0;
}

using NotationStep = bool (*)(WorkingText&, long, ScanState&, char);

// One pass over the text; false when the pass looked outside the working text (stop at once).
bool scan(const std::string& text, char sep, NotationStep step, bool stopOnOutsideLook,
          std::vector<GeoPoint>& positions)
{
    WorkingText w(text, sep);
    ScanState state;
    const long end = w.length() - 8;
    for (long p = 8; p < end; ++p) {
        const bool found = step(w, p, state, sep);
        if (stopOnOutsideLook && w.lookedOutside()) return false;
        if (found) {
            appendPosition(state, positions);
            p += 8;
            if (p >= end) break;
            state = ScanState{};
        }
    }
    return true;
}

}  // namespace

bool ExtractPositionsFromText(const std::string& text, std::vector<GeoPoint>& positions, char decimalSeparator)
{
    positions.clear();
    const char sep = decimalSeparator == '.' ? '.' : ',';
    scan(text, sep, &firstNotationAt, false, positions);
    if (!positions.empty()) return true;
    if (!scan(text, sep, &secondNotationAt, true, positions)) {
        positions.clear();
        return false;
    }
    if (!positions.empty()) return true;
    scan(text, sep, &thirdNotationAt, false, positions);
    return !positions.empty();
}

}  // namespace orveld
