/*
 * Converts text one unit at a time through kHigh, which toQString indexes by byte and toByte
 * searches for the way back, so both directions rest on the same table.
 */
#include "platform/os/TextCodec.h"

#include <array>
#include <cstdint>

namespace orveld::os {

namespace {

// Unicode of the bytes 0x80..0x9F in Windows-1252; the rest of the page equals ISO 8859-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,   // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,   // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,   // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,   // 98..9F
};

char toByte(char32_t u) {
    // U+0080..U+009F must go through the table: U+0081 is found at index 1 and gives 0x81, but
    // U+0080 is not there and gives '?'.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

QString toQString(std::string_view cp1252) {
    QString out;
    out.reserve(static_cast<qsizetype>(cp1252.size()));
    for (char c : cp1252) {
        // Plain char may be signed; without the cast 0xE9 could turn negative and miss U+00E9.
        const auto b = static_cast<unsigned char>(c);
        out.append(QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char16_t>(b)));
    }
    return out;
}

std::string fromQString(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate without its partner falls through to toByte and becomes one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += '?';   // one character, two UTF-16 units
            ++i;
            continue;
        }
        out += toByte(c.unicode());
    }
    return out;
}

}  // namespace orveld::os
