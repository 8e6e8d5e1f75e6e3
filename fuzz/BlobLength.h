// The length prefix of a blob cut from a fuzz input: one byte for 0 to 254; 255 is followed by two bytes
// (little-endian) giving lengths up to 65535, so larger geometry and attribute rows reach their decoders
// while the earlier one-byte seeds keep their meaning. Never more than the bytes left.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace orveld::fuzz {

inline std::size_t takeBlobLength(const std::uint8_t*& p, const std::uint8_t* end)
{
    if (p >= end) return 0;
    std::size_t n = *p++;
    if (n == 255) {
        n = 0;
        for (int i = 0; i < 2 && p < end; ++i) n |= static_cast<std::size_t>(*p++) << (8 * i);
    }
    return std::min<std::size_t>(n, static_cast<std::size_t>(end - p));
}

}  // namespace orveld::fuzz
