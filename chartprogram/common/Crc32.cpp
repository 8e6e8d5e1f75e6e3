#include "chartprogram/common/Crc32.h"

#include <array>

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
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint32_t crc = start;
    for (std::size_t i = 0; i < size; ++i) crc = kTable[(crc ^ p[i]) & 0xFFU] ^ (crc >> 8);
    return crc;
}

}  // namespace orveld
