#include "chartprogram/common/Crc32.h"

#include <array>

#include <zlib.h>

namespace orveld {

namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1U) ? (0xEDB88320U ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

}  // namespace

std::uint32_t Crc32Update(std::uint8_t byte, std::uint32_t crc) {
    return kTable[(crc ^ byte) & 0xFFU] ^ (crc >> 8);
}

std::uint32_t crc32Over(const void* data, std::size_t size, std::uint32_t start) {
    if (size == 0) return start;
    // zlib's CRC is the same one with the start and the result inverted, and it runs several bytes a step:
    // a chart cell's check takes a fraction of the time the table above takes byte by byte.
    return ~static_cast<std::uint32_t>(crc32_z(~static_cast<uLong>(start) & 0xFFFFFFFFUL, static_cast<const Bytef*>(data), size));
}

}  // namespace orveld
