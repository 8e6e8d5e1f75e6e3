/*
 * Formats table cells, dates and untrusted-length text for the routing window without C varargs.
 * RoutingFormat walks the format, cuts out one conversion at a time and gives it with the next
 * argument to printOne, which checks the argument's type before snprintf sees it. The date
 * functions share calendarOf and the month names and need no locale for them. PrintableLine stands
 * apart and reduces arbitrary bytes to one short line. No state is kept between calls.
 */
#include "chartprogram/routing/RoutingFormat.h"

#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace orveld {

namespace {

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects a spec that RoutingFormat has cut: "%" first, one conversion letter last and no length
// modifier. An argument of the wrong type gives an empty text.
std::string printOne(const std::string& spec, const RoutingFormatArg& arg)
{
    const char conversion = spec.back();
    // Numbers fit a stack buffer; a table refill formats thousands of cells.
    char buffer[512];
    int n = -1;
    switch (conversion) {
    case 'd': case 'i': case 'u': case 'x': case 'X': {
        const long long* v = std::get_if<long long>(&arg);
        if (!v) return {};
        // The argument is a long long, so "%3d" must become "%3lld" to read it at its full width.
        std::string full = spec.substr(0, spec.size() - 1) + "ll" + conversion;
        n = std::snprintf(buffer, sizeof buffer, full.c_str(), *v);
        break;
    }
    case 'f': case 'e': case 'g': case 'E': case 'G': {
        double v = 0;
        // A whole number is accepted for a floating conversion, so 5 with "%.1f" gives "5.0"; a
        // double for "%d" is not.
        if (const double* d = std::get_if<double>(&arg)) v = *d;
        else if (const long long* i = std::get_if<long long>(&arg)) v = static_cast<double>(*i);
        else return {};
        n = std::snprintf(buffer, sizeof buffer, spec.c_str(), v);
        break;
    }
    case 's': {
        const std::string* s = std::get_if<std::string>(&arg);
        if (!s) return {};
        // Strings have no length limit, so a first pass measures and the second writes. The extra
        // byte holds the terminator, which the resize removes.
        n = std::snprintf(nullptr, 0, spec.c_str(), s->c_str());
        if (n < 0) return {};
        std::string text(static_cast<std::size_t>(n) + 1, '\0');
        n = std::snprintf(text.data(), text.size(), spec.c_str(), s->c_str());
        if (n < 0) return {};
        text.resize(std::min<std::size_t>(static_cast<std::size_t>(n), text.size() - 1));
        return text;
    }
    default:
        return {};
    }
    if (n < 0) return {};
    // snprintf returns the length it wanted, which may exceed the buffer; the minimum keeps to the
    // 511 characters written.
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// Calendar fields of a date value; false for a value no calendar holds.
bool calendarOf(double dateValue, CalendarTime& t) { return OleDateToCalendar(dateValue, t); }

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string RoutingFormat(std::string_view format, std::initializer_list<RoutingFormatArg> args)
{
    std::string out;
    auto next = args.begin();
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // Scans flags, width and precision in that order. From "%3.0f° P" the spec is "%3.0f", and
        // the rest is copied as plain text.
        std::size_t j = i + 1;
        while (j < format.size() && isFlag(format[j])) ++j;
        while (j < format.size() && isDigit(format[j])) ++j;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && isDigit(format[j])) ++j;
        }
        if (j >= format.size() || !std::strchr("diuxXfeEgGs", format[j])) {
            out.append(format.substr(i));   // no conversion: the rest stands as written
            break;
        }
        const std::string spec(format.substr(i, j - i + 1));
        // A conversion without an argument prints nothing, and surplus arguments are ignored.
        if (next != args.end()) out += printOne(spec, *next++);
        i = j + 1;
    }
    return out;
}

std::string RouteDateTimeText(double dateValue)
{
    return LongDateText(dateValue) + " " + ShortTimeText(dateValue);
}

std::string RouteEtaText(double dateValue)
{
    CalendarTime t;
    if (!calendarOf(dateValue, t)) return {};
    // The month counts from 1, hence the offset: day 3 of month 5 starts "3/May".
    return std::to_string(t.day) + "/" + kMonths[t.month - 1] + " " + ShortTimeText(dateValue);
}

std::string RouteDayMonthText(double dateValue)
{
    CalendarTime t;
    if (!calendarOf(dateValue, t)) return {};
    return std::to_string(t.day) + "." + kMonths[t.month - 1];
}

// Keeps the first line up to maxChars characters, counted as characters and not bytes. With 3,
// "abcd" becomes "abc..." and "abc" stays whole; the dots come on top of the limit.
std::string PrintableLine(std::string_view text, std::size_t maxChars)
{
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') break;
        if (chars == maxChars) {
            out += "...";
            break;
        }
        // The length of a valid UTF-8 sequence starting here (1 for ASCII), 0 when there is none.
        std::size_t length = 0;
        if (c >= 0x20 && c < 0x7f) length = 1;
        else if (c >= 0xc2 && c <= 0xf4) {
            // The lead byte tells the sequence length; the loop then counts continuation bytes
            // without reading past the end.
            const std::size_t want = c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            std::size_t k = 1;
            while (k < want && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80) ++k;
            const auto second = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            // Some leads narrow the range of the second byte: E0 80 80 has the right shape but
            // encodes a value that fits fewer bytes.
            const bool overlong = (c == 0xe0 && second < 0xa0) || (c == 0xf0 && second < 0x90);
            const bool beyond = (c == 0xed && second >= 0xa0) || (c == 0xf4 && second >= 0x90);   // surrogates, > U+10FFFF
            if (k == want && !overlong && !beyond) length = want;
        }
        if (length == 0) {
            out += '?';
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
        ++chars;
    }
    return out;
}

}  // namespace orveld
