/*
 * Turns a format control such as "b14" into a kind and a byte width, then cuts values out of field
 * bytes and reads them as numbers. setFormat() comes first: the width it stores decides whether
 * extract() takes a fixed slice or calls extractDelimited(). toInteger() reads whole binary
 * integers itself and passes the rest to toIntegerOther(). Bytes with no numeric reading give 0,
 * not an error.
 */
#include "chartprogram/S63Loader/iso8211/SubfieldDefn.h"

#include <charconv>
#include <cstring>
#include <type_traits>

namespace orveld::iso8211 {

namespace {

// Empty text gives width 0, so "A()" means the same as "A". The limit is tested after each digit,
// which keeps the product from overflowing however many digits follow.
bool parseWidth(std::string_view text, std::size_t& out) {
    out = 0;
    if (text.empty()) return true;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + static_cast<std::size_t>(c - '0');
        if (out > 1000000) return false;
    }
    return true;
}

}  // namespace

// On false the format text and perhaps a width are already stored, while the type and kind may
// still be those of an earlier format.
bool SubfieldDefn::setFormat(std::string_view format) {
    m_format = std::string(format);
    m_width = 0;
    m_binaryKind = 0;
    if (format.empty()) return false;
    m_char = format[0];
    std::string_view rest = format.substr(1);
    switch (m_char) {
    case 'A':
    case 'C':
    case 'I':
    case 'R':
    case 'S':
    case 'B': {
        if (!rest.empty()) {
            if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return false;
            std::size_t w = 0;
            // A delimiter given in the parentheses ("A(,)") is not used by S-57 or S-100: variable.
            if (!parseWidth(rest.substr(1, rest.size() - 2), w)) w = 0;
            m_width = w;
        }
        m_kind = Kind::kText;
        if (m_char == 'B') {
            // A bit string needs whole bytes: B(40) becomes a width of 5, while B(12) and a bare B
            // are refused.
            if (m_width == 0 || m_width % 8 != 0) return false;
            m_width /= 8;   // B(n) counts bits
            m_type = DataType::kBinaryString;
            m_kind = Kind::kBits;
        } else if (m_char == 'I') {
            m_type = DataType::kInteger;
        } else if (m_char == 'R' || m_char == 'S') {
            m_type = DataType::kFloat;
        } else {
            m_type = DataType::kString;
        }
        return true;
    }
    case 'b': {
        if (rest.size() != 2 || rest[0] < '1' || rest[0] > '5' || rest[1] < '1' || rest[1] > '8') return false;
        m_binaryKind = rest[0] - '0';
        m_width = static_cast<std::size_t>(rest[1] - '0');
        if (m_binaryKind == 4) {
            if (m_width != 4 && m_width != 8) return false;
            m_type = DataType::kFloat;
            m_kind = Kind::kReal;
        } else {
            m_type = DataType::kInteger;
            m_kind = m_binaryKind == 2 ? Kind::kSigned : Kind::kUnsigned;
        }
        return true;
    }
    default:
        return false;
    }
}

SubfieldValue SubfieldDefn::extractDelimited(const std::uint8_t* data, std::size_t size, bool twoByteText) const {
    SubfieldValue v;
    v.data = data;
    if (twoByteText) {
        // Stepping by two keeps the search on character boundaries, so a 0x1F in the high byte of
        // a character does not end the value.
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            if ((data[i] == kUnitTerminator || data[i] == kFieldTerminator) && data[i + 1] == 0) {
                v.size = i;
                // Only the unit terminator is consumed. A field terminator stays in place, so
                // consumed equals the value's size.
                v.consumed = i + (data[i] == kUnitTerminator ? 2 : 0);
                return v;
            }
        }
        v.size = v.consumed = size;
        return v;
    }
    // The unit terminator ends the value and belongs to it; a field terminator ends it but belongs to
    // the field.
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == kUnitTerminator) {
            v.size = i;
            v.consumed = i + 1;
            return v;
        }
        if (data[i] == kFieldTerminator) {
            v.size = v.consumed = i;
            return v;
        }
    }
    v.size = v.consumed = size;
    return v;
}

long long SubfieldDefn::toIntegerOther(const SubfieldValue& v) const {
    switch (m_kind) {
    case Kind::kUnsigned:
    case Kind::kSigned:
    case Kind::kBits:
        return 0;   // a cut binary value, or a bit string
    // A real is cut towards zero. toFloat() does not call back here for reals, so the two cannot
    // recurse.
    case Kind::kReal: {
        const double d = toFloat(v);
        // Out of range (or not a number) has no integer reading.
        return (d > -9.2e18 && d < 9.2e18) ? static_cast<long long>(d) : 0;
    }
    case Kind::kText:
        break;
    }
    return leadingInteger(v.text());
}

double SubfieldDefn::toFloat(const SubfieldValue& v) const {
    if (m_char == 'b') {
        // The size must match before loadLittleEndian(), which reads m_width bytes whatever the
        // value holds.
        if (!v.complete || v.size != m_width) return 0.0;
        if (m_binaryKind == 4) {
            const std::uint64_t raw = loadLittleEndian(v.data);
            if (m_width == 4) {
                float f;
                const auto bits = static_cast<std::uint32_t>(raw);
                // The bits are copied, not converted: 0x3F800000 becomes 1.0.
                std::memcpy(&f, &bits, sizeof f);
                return f;
            }
            double d;
            std::memcpy(&d, &raw, sizeof d);
            return d;
        }
        return static_cast<double>(toInteger(v));
    }
    if (m_char == 'B') return 0.0;
    return leadingFloat(v.text());
}

namespace {
std::string_view skipBlanks(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed here.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    return t;
}
}  // namespace

long long leadingInteger(std::string_view text) {
    text = skipBlanks(text);
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // Trailing characters are ignored ("12AB" gives 12); a number too large for long long gives 0.
    return r.ec == std::errc() ? v : 0;
}

double leadingFloat(std::string_view text) {
    text = skipBlanks(text);
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

}  // namespace orveld::iso8211
