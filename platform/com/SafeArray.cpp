/*
 * Moves fixed-size values between a byte vector and native variables with memcpy, so an offset
 * needs no alignment. The typed readers share one range check that yields zero on a miss, and the
 * numeric writers share one routine that grows the vector first; text has its own bounded loop and
 * its own growth.
 */
#include "platform/com/SafeArray.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "byte layouts assume a little-endian host");

namespace orveld::com {

bool ByteArray::get(std::size_t offset, void* dst, std::size_t n) const
{
    // Comparing the offset first keeps the subtraction from wrapping below zero. With 8 bytes, a
    // 4-byte read at 6 has only 2 left, so it gives zero, not the two bytes that are there.
    if (offset > m_bytes.size() || m_bytes.size() - offset < n) {
        std::memset(dst, 0, n);
        return false;
    }
    std::memcpy(dst, m_bytes.data() + offset, n);
    return true;
}

void ByteArray::put(std::size_t offset, const void* src, std::size_t n)
{
    if (m_bytes.size() < offset + n) m_bytes.resize(offset + n, 0);
    std::memcpy(m_bytes.data() + offset, src, n);
}

std::uint8_t ByteArray::uint8At(std::size_t o) const { std::uint8_t v; get(o, &v, 1); return v; }
std::uint16_t ByteArray::uint16At(std::size_t o) const { std::uint16_t v; get(o, &v, 2); return v; }
std::int32_t ByteArray::int32At(std::size_t o) const { std::int32_t v; get(o, &v, 4); return v; }
std::uint32_t ByteArray::uint32At(std::size_t o) const { std::uint32_t v; get(o, &v, 4); return v; }
std::int64_t ByteArray::int64At(std::size_t o) const { std::int64_t v; get(o, &v, 8); return v; }
double ByteArray::doubleAt(std::size_t o) const { double v; get(o, &v, 8); return v; }

std::string ByteArray::textAt(std::size_t offset, std::size_t maxLength) const
{
    std::string out;
    for (std::size_t i = offset; i < m_bytes.size() && i - offset < maxLength && m_bytes[i] != 0; ++i)
        out.push_back(static_cast<char>(m_bytes[i]));
    return out;
}

void ByteArray::setUint16(std::size_t o, std::uint16_t v) { put(o, &v, 2); }
void ByteArray::setInt32(std::size_t o, std::int32_t v) { put(o, &v, 4); }
void ByteArray::setInt64(std::size_t o, std::int64_t v) { put(o, &v, 8); }
void ByteArray::setDouble(std::size_t o, double v) { put(o, &v, 8); }

void ByteArray::setText(std::size_t offset, std::string_view text, std::size_t maxLength)
{
    if (maxLength == 0) return;
    const std::size_t n = std::min(text.size(), maxLength - 1);
    if (m_bytes.size() < offset + maxLength) m_bytes.resize(offset + maxLength, 0);
    std::memcpy(m_bytes.data() + offset, text.data(), n);
    // Clearing the rest of the field ends the text and removes the tail of a longer earlier one.
    std::memset(m_bytes.data() + offset + n, 0, maxLength - n);
}

}  // namespace orveld::com
