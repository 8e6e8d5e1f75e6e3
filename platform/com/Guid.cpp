/*
 * Converts a Guid between its fields, hex text and a 16-byte array, and makes random ones. Text
 * and array order the first three fields differently: the text puts the most significant byte
 * first, the array the least significant, while the last eight bytes run the same way in both. The
 * conversions share no state, and create passes its random bytes through fromBytes.
 */
#include "platform/com/Guid.h"

#include <cstdio>
#include <random>

namespace orveld::com {

std::string Guid::toString() const
{
    // The 38 characters and the terminator need 39 bytes.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3,
                  data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return buf;
}

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Guid> Guid::parse(std::string_view text)
{
    // Length decides the form: 38 characters must carry both braces, and text with a single brace
    // fails the later test for 36.
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return std::nullopt;
    std::uint8_t raw[16];
    int n = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        // The digit groups have even lengths, so a pair never straddles a hyphen and i + 1 stays
        // inside the text.
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        raw[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    Guid g;
    // Text starting with 4C0D7C80 gives data1 0x4C0D7C80, which bytes() then stores as 80 7C 0D
    // 4C.
    g.data1 = (std::uint32_t(raw[0]) << 24) | (std::uint32_t(raw[1]) << 16) | (std::uint32_t(raw[2]) << 8) | raw[3];
    g.data2 = static_cast<std::uint16_t>((raw[4] << 8) | raw[5]);
    g.data3 = static_cast<std::uint16_t>((raw[6] << 8) | raw[7]);
    for (int i = 0; i < 8; ++i) g.data4[i] = raw[8 + i];
    return g;
}

std::array<std::uint8_t, 16> Guid::bytes() const
{
    std::array<std::uint8_t, 16> b{};
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(data1 >> (8 * i));
    b[4] = static_cast<std::uint8_t>(data2);
    b[5] = static_cast<std::uint8_t>(data2 >> 8);
    b[6] = static_cast<std::uint8_t>(data3);
    b[7] = static_cast<std::uint8_t>(data3 >> 8);
    for (int i = 0; i < 8; ++i) b[8 + i] = data4[i];
    return b;
}

// Inverse of bytes(); b must point to at least 16 readable bytes.
Guid Guid::fromBytes(const std::uint8_t* b)
{
    Guid g;
    g.data1 = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
    g.data2 = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
    g.data3 = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
    for (int i = 0; i < 8; ++i) g.data4[i] = b[8 + i];
    return g;
}

Guid Guid::create()
{
    std::random_device source;
    std::array<std::uint8_t, 16> b{};
    for (std::size_t i = 0; i < b.size(); i += 4) {
        const std::uint32_t r = source();
        for (std::size_t k = 0; k < 4; ++k) b[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    Guid g = fromBytes(b.data());
    // Sets the version digit to 4, so 0xABCD becomes 0x4BCD; the next line sets the top two bits
    // of data4[0] to 10, so 0xFF becomes 0xBF.
    g.data3 = static_cast<std::uint16_t>((g.data3 & 0x0FFF) | 0x4000);
    g.data4[0] = static_cast<std::uint8_t>((g.data4[0] & 0x3F) | 0x80);
    return g;
}

}  // namespace orveld::com
