// ByteArray: the one-dimensional byte SAFEARRAY (lower bound 0) the engine hands out for info blocks,
// cell descriptions, coverages and class lists, with little-endian readers and writers at byte offsets.
// Reads outside the array give 0 / an empty text instead of reading past the end.
//
// Thread safety: a plain value.
//
// Example:
//   orveld::com::ByteArray info = db.DataSetInfo(id);
//   std::int32_t scale = info.int32At(16);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::com {

class ByteArray {
public:
    ByteArray() = default;
    explicit ByteArray(std::size_t size) : m_bytes(size, 0) {}
    explicit ByteArray(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    [[nodiscard]] std::size_t size() const { return m_bytes.size(); }
    [[nodiscard]] bool empty() const { return m_bytes.empty(); }
    [[nodiscard]] const std::uint8_t* data() const { return m_bytes.data(); }
    [[nodiscard]] std::uint8_t* data() { return m_bytes.data(); }
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    void resize(std::size_t n) { m_bytes.resize(n, 0); }

    [[nodiscard]] std::uint8_t uint8At(std::size_t offset) const;
    [[nodiscard]] std::uint16_t uint16At(std::size_t offset) const;
    [[nodiscard]] std::int32_t int32At(std::size_t offset) const;
    [[nodiscard]] std::uint32_t uint32At(std::size_t offset) const;
    [[nodiscard]] std::int64_t int64At(std::size_t offset) const;
    [[nodiscard]] double doubleAt(std::size_t offset) const;
    // Zero-terminated text of at most maxLength bytes from offset.
    [[nodiscard]] std::string textAt(std::size_t offset, std::size_t maxLength) const;

    // Writers grow the array as needed.
    void setUint16(std::size_t offset, std::uint16_t v);
    void setInt32(std::size_t offset, std::int32_t v);
    void setUint32(std::size_t offset, std::uint32_t v) { setInt32(offset, static_cast<std::int32_t>(v)); }
    void setInt64(std::size_t offset, std::int64_t v);
    void setDouble(std::size_t offset, double v);
    // Copies at most maxLength - 1 bytes and a terminating zero.
    void setText(std::size_t offset, std::string_view text, std::size_t maxLength);
    void appendInt32(std::int32_t v) { setInt32(m_bytes.size(), v); }

    friend bool operator==(const ByteArray&, const ByteArray&) = default;

private:
    void put(std::size_t offset, const void* src, std::size_t n);
    bool get(std::size_t offset, void* dst, std::size_t n) const;
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace orveld::com
