/*
 * Parses typed numbers without using the locale, and supplies small text, rounding and up-down
 * helpers. ParseTypedNumber and LeadingNumber share one scanner and differ in what they do with
 * the text behind the number: the first refuses anything but blanks, the second ignores it.
 */
#include "chartprogram/userobjects/EditorText.h"

#include <algorithm>
#include <cmath>

namespace orveld {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads [sign] digits [sep digits] from text[i]; the index after it, or npos when no digit was read.
std::size_t scanNumber(std::string_view text, std::size_t i, double& value) {
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double v = 0;
    bool digits = false;
    while (i < text.size() && isDigit(text[i])) {
        v = v * 10 + (text[i] - '0');
        digits = true;
        ++i;
    }
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        std::size_t j = i + 1;
        double scale = 0.1;
        bool fraction = false;
        while (j < text.size() && isDigit(text[j])) {
            // For "12,5" the value is 12 here and the 5 adds 5 x 0.1, giving 12.5.
            v += (text[j] - '0') * scale;
            scale *= 0.1;
            fraction = true;
            ++j;
        }
        // Digits on either side of the separator are enough, so "5." and ".5" are numbers while a
        // lone "." is not.
        if (fraction || digits) {
            digits = digits || fraction;
            i = j;
        }
    }
    // A digit string long enough to overflow to infinity is refused as well.
    if (!digits || !std::isfinite(v)) return std::string_view::npos;
    value = negative ? -v : v;
    return i;
}

}  // namespace

std::optional<double> ParseTypedNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    double v = 0;
    const std::size_t end = scanNumber(text, i, v);
    if (end == std::string_view::npos) return std::nullopt;
    // A second separator ends the scan, so "1.2.3" stops at the second dot and is refused here.
    for (std::size_t j = end; j < text.size(); ++j)
        if (!isBlank(text[j])) return std::nullopt;
    return v;
}

double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    double v = 0;
    return scanNumber(text, i, v) == std::string_view::npos ? 0.0 : v;
}

std::optional<std::int64_t> LeadingDigits(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // A sign is not a digit, so "-5" gives nullopt.
    if (i >= text.size() || !isDigit(text[i])) return std::nullopt;
    std::int64_t v = 0;
    while (i < text.size() && isDigit(text[i])) {
        // Limiting at every digit keeps the next multiplication from overflowing: "99999999999"
        // ends as 2147483647.
        v = std::min<std::int64_t>(v * 10 + (text[i] - '0'), 0x7FFFFFFF);
        ++i;
    }
    return v;
}

std::string TrimBlanks(std::string_view text) {
    std::size_t a = 0, b = text.size();
    while (a < b && isBlank(text[a])) ++a;
    while (b > a && isBlank(text[b - 1])) --b;
    return std::string(text.substr(a, b - a));
}

std::string RemoveAll(std::string_view text, std::string_view what) {
    std::string out(text);
    // An empty search text is found at every position, and the loop below would never end.
    if (what.empty()) return out;
    // The search goes on at the place of the removal, so a match formed across the joint stays:
    // removing "ab" from "aabb" leaves "ab".
    for (std::size_t p = out.find(what); p != std::string::npos; p = out.find(what, p)) out.erase(p, what.size());
    return out;
}

std::int64_t FloorTyped(double value) {
    if (!std::isfinite(value)) return 0;
    // The limit keeps the conversion to a 64-bit integer in range.
    const double v = std::clamp(value, -1e15, 1e15);
    return static_cast<std::int64_t>(std::floor(v + 1e-9));
}

bool UpDownValue::Click(bool up, int& out) const {
    const long next = long(position) + (up ? increment : -increment);
    // The overshoot is not carried over: with a range of 0 to 350 and increment 10, a step up from
    // 345 gives 0, not 5.
    if (next > max) {
        if (!wrap) return false;
        out = min;
        return true;
    }
    if (next < min) {
        if (!wrap) return false;
        out = max;
        return true;
    }
    out = int(next);
    return true;
}

void UpDownValue::Set(int value) { position = std::clamp(value, min, max); }

}  // namespace orveld
