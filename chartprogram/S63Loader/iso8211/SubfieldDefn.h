// One subfield of an ISO/IEC 8211 field definition: its label and its format control, and the
// extraction of a value from field data without copying it.
//
// Format controls (ISO/IEC 8211, as S-57 and S-100 use them):
//   A  character data          I  implicit-point integer text     R  explicit-point real text
//   S  explicit scaled text    C  character-mode bit string        B(n)  bit string of n bits
//   bXY  binary: X = 1 unsigned integer, 2 signed integer, 4 IEEE real; Y = width in bytes
//        (least significant byte first): b11..b14, b21..b24, b44, b48
// A width in parentheses ("A(8)", "I(10)") makes a text subfield fixed; without one it runs to the unit
// terminator 0x1F (or the field terminator 0x1E), which is part of the subfield's bytes. Text in two-byte
// fields (lexical level 2, UCS-2) ends at 0x1F 0x00.
//
// Extraction never reads past the bytes it is given: a value cut short by the end of the field is cut,
// and its numeric value is 0.
//
// Thread safety: immutable after construction; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orveld::iso8211 {

inline constexpr std::uint8_t kUnitTerminator = 0x1F;
inline constexpr std::uint8_t kFieldTerminator = 0x1E;

enum class DataType { kString, kInteger, kFloat, kBinaryString };

struct SubfieldValue {
    const std::uint8_t* data = nullptr;   // the value's bytes (delimiter excluded)
    std::size_t size = 0;
    std::size_t consumed = 0;             // bytes this subfield takes (delimiter included)
    bool complete = true;                 // false when the field ended inside a fixed-width value
    [[nodiscard]] std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

class SubfieldDefn {
public:
    SubfieldDefn() = default;
    // Parses one format control ("A", "A(8)", "b14", "B(40)", ...); false when it is not one.
    [[nodiscard]] bool setFormat(std::string_view format);

    std::string name;   // "RCNM"; empty in an elementary field

    [[nodiscard]] const std::string& format() const { return m_format; }
    [[nodiscard]] char formatChar() const { return m_char; }
    // Width in bytes; 0 for a variable-width text subfield.
    [[nodiscard]] std::size_t width() const { return m_width; }
    [[nodiscard]] bool isVariable() const { return m_width == 0; }
    // For 'b': 1 unsigned, 2 signed, 4 IEEE real (3 and 5 read as unsigned); 0 otherwise.
    [[nodiscard]] int binaryKind() const { return m_binaryKind; }
    [[nodiscard]] DataType type() const { return m_type; }

    // The subfield's value at data (size bytes left in the field).
    [[nodiscard]] SubfieldValue extract(const std::uint8_t* data, std::size_t size, bool twoByteText) const {
        if (m_width > 0) {
            SubfieldValue v;
            v.data = data;
            v.size = v.consumed = size < m_width ? size : m_width;
            v.complete = size >= m_width;
            return v;
        }
        return extractDelimited(data, size, twoByteText);
    }

    // Numeric readings of an extracted value, as the format gives them: binary integers and reals
    // directly, text by its leading number (0 when there is none).
    [[nodiscard]] long long toInteger(const SubfieldValue& v) const {
        if (m_kind == Kind::kUnsigned && v.complete) return static_cast<long long>(loadLittleEndian(v.data));
        if (m_kind == Kind::kSigned && v.complete) {
            const unsigned shift = static_cast<unsigned>(64 - 8 * m_width);
            return static_cast<long long>(static_cast<std::int64_t>(loadLittleEndian(v.data) << shift) >> shift);
        }
        return toIntegerOther(v);
    }
    [[nodiscard]] double toFloat(const SubfieldValue& v) const;

private:
    enum class Kind : std::uint8_t { kText, kBits, kUnsigned, kSigned, kReal };

    [[nodiscard]] SubfieldValue extractDelimited(const std::uint8_t* data, std::size_t size, bool twoByteText) const;
    [[nodiscard]] long long toIntegerOther(const SubfieldValue& v) const;
    // The m_width bytes at p, least significant first.
    [[nodiscard]] std::uint64_t loadLittleEndian(const std::uint8_t* p) const {
        switch (m_width) {
        case 1: return p[0];
        case 2: return static_cast<std::uint64_t>(p[0]) | static_cast<std::uint64_t>(p[1]) << 8;
        case 4:
            return static_cast<std::uint64_t>(p[0]) | static_cast<std::uint64_t>(p[1]) << 8 |
                   static_cast<std::uint64_t>(p[2]) << 16 | static_cast<std::uint64_t>(p[3]) << 24;
        default: {
            std::uint64_t v = 0;
            for (std::size_t i = m_width; i > 0; --i) v = (v << 8) | p[i - 1];
            return v;
        }
        }
    }

    std::string m_format;
    char m_char = 'A';
    std::size_t m_width = 0;
    int m_binaryKind = 0;
    DataType m_type = DataType::kString;
    Kind m_kind = Kind::kText;
};

// Reads the leading number of a text (blanks skipped, optional sign): text subfields and leader digits.
[[nodiscard]] long long leadingInteger(std::string_view text);
[[nodiscard]] double leadingFloat(std::string_view text);

}  // namespace orveld::iso8211
