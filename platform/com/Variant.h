// Variant: the VARIANT values the engine hands out (attribute values, settings), as a plain C++ value.
// The type tags keep the VT_ numbers: VT_EMPTY 0, VT_I4 3, VT_R4 4, VT_R8 5, VT_DATE 7 (OLE date:
// days since 1899-12-30 as a double), VT_BSTR 8 (Windows-1252 bytes here), VT_ERROR 10, the byte
// arrays VT_ARRAY|VT_UI1 (8209) and VT_ARRAY|VT_I1 (8208), the other integer types (VT_I2, VT_BOOL,
// VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_INT; held as a 32-bit value), arrays of any fixed-size element type
// (the elements' little-endian bytes), a reference to another variant (VT_BYREF|VT_VARIANT, 16396) and
// VT_BYREF|VT_I4 (16387): a reference to a 32-bit integer the receiver may write (an event's answer), which
// the variant does not own, and VT_BYREF|VT_BSTR (16392), likewise a reference to a text.
//
// Thread safety: a plain value.
//
// Example:
//   orveld::com::Variant v = orveld::com::Variant::fromDouble(12.5);
//   if (v.vt() == orveld::com::VT_R8) use(v.toDouble());
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/com/SafeArray.h"

namespace orveld::com {

using VARTYPE = std::uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_I1 = 16;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI2 = 18;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_INT = 22;
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_BYREF = 0x4000;

// Size in bytes of one element of an array of that type: 1 (I1, UI1), 2 (I2, UI2, BOOL), 4 (I4, UI4,
// INT, R4), 8 (R8, DATE); 0 for any other type.
[[nodiscard]] std::uint32_t elementSizeOf(VARTYPE elementType);

class Variant {
public:
    Variant() = default;
    static Variant fromInt32(std::int32_t v) { return Variant(VT_I4, v); }
    static Variant fromUInt32(std::uint32_t v) { return fromInteger(VT_UI4, v); }
    // VT_BYREF|VT_I4: the receiver reads and writes *target (which must outlive the variant's use).
    static Variant fromInt32Ref(std::int32_t* target) { return Variant(VT_BYREF | VT_I4, target); }
    // VT_BYREF|VT_BSTR: a text the receiver may replace (an event's in/out path); not owned.
    static Variant fromStringRef(std::string* target) { return Variant(VT_BYREF | VT_BSTR, target); }
    // The 16-bit integers keep their value in the 32-bit slot; the tag tells the width.
    static Variant fromInt16(std::int16_t v) { return Variant(VT_I2, std::int32_t{v}); }
    static Variant fromUInt16(std::uint16_t v) { return Variant(VT_UI2, std::int32_t{v}); }
    static Variant fromFloat(float v) { return Variant(VT_R4, v); }
    static Variant fromDouble(double v) { return Variant(VT_R8, v); }
    static Variant fromDate(double oleDate) { return Variant(VT_DATE, oleDate); }
    static Variant fromString(std::string v) { return Variant(VT_BSTR, std::move(v)); }
    static Variant fromError(std::int32_t scode) { return Variant(VT_ERROR, scode); }
    static Variant fromBytes(ByteArray v) { return Variant(VT_ARRAY | VT_UI1, std::move(v)); }
    static Variant fromSignedBytes(ByteArray v) { return Variant(VT_ARRAY | VT_I1, std::move(v)); }
    // An integer of one of the integer types (VT_I1, VT_UI1, VT_I2, VT_UI2, VT_BOOL, VT_I4, VT_UI4, VT_INT); the
    // value is cut to the type's width (VT_BOOL keeps 0 or -1). Any other type gives an empty variant.
    static Variant fromInteger(VARTYPE vt, std::int64_t value);
    // An array of elementType (elementSizeOf() > 0) whose elements lie one after another in raw; a raw size
    // that is not a whole number of elements is cut to one. Any other element type gives an empty variant.
    static Variant fromArray(VARTYPE elementType, ByteArray raw);
    // VT_BYREF|VT_VARIANT: refers to target, which must outlive this variant.
    static Variant fromVariantRef(const Variant* target) { return Variant(VT_BYREF | VT_VARIANT, target); }
    static Variant fromInt32Array(const std::vector<std::int32_t>& values);

    [[nodiscard]] VARTYPE vt() const { return m_vt; }
    [[nodiscard]] bool isEmpty() const { return m_vt == VT_EMPTY; }

    // Conversions as VariantChangeType would make them for the common cases: numbers between each
    // other, numbers from text ("12.5"), nullopt when not convertible.
    [[nodiscard]] std::optional<double> toDouble() const;
    [[nodiscard]] std::optional<std::int32_t> toInt32() const;
    // Text form: numbers in their shortest decimal form, the text itself, "" for empty and arrays.
    [[nodiscard]] std::string toString() const;
    // The text payload without a copy (nullptr when the variant holds no text).
    [[nodiscard]] const std::string* text() const { return std::get_if<std::string>(&m_value); }
    // The array payload (nullptr when the variant is not an array).
    [[nodiscard]] const ByteArray* array() const { return std::get_if<ByteArray>(&m_value); }
    // Arrays: the element type and count (0 for a variant that is not an array).
    [[nodiscard]] VARTYPE elementType() const { return (m_vt & VT_ARRAY) ? static_cast<VARTYPE>(m_vt & ~VT_ARRAY) : VT_EMPTY; }
    [[nodiscard]] std::uint32_t elementCount() const;
    // The integer of an integer type (sign- or zero-extended by the type); nullopt for other types.
    [[nodiscard]] std::optional<std::int64_t> integer() const;
    // The variant a VT_BYREF|VT_VARIANT refers to (nullptr for other types).
    [[nodiscard]] const Variant* referenced() const;
    // The referenced integer of a VT_BYREF|VT_I4 variant (nullptr for any other).
    [[nodiscard]] std::int32_t* int32Ref() const
    {
        const auto* p = std::get_if<std::int32_t*>(&m_value);
        return p ? *p : nullptr;
    }
    // The referenced text of a VT_BYREF|VT_BSTR variant (nullptr for any other, or a null reference).
    [[nodiscard]] std::string* stringRef() const
    {
        const auto* p = std::get_if<std::string*>(&m_value);
        return p ? *p : nullptr;
    }
    // An array's element size in bytes (elementSizeOf its element type; 0 when not an array).
    [[nodiscard]] std::size_t elementSize() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    using Value = std::variant<std::monostate, std::int32_t, float, double, std::string, ByteArray, const Variant*, std::int32_t*, std::string*>;
    Variant(VARTYPE vt, Value v) : m_vt(vt), m_value(std::move(v)) {}
    VARTYPE m_vt = VT_EMPTY;
    Value m_value;
};

// OLE automation dates: days since 1899-12-30 00:00 UTC; conversion to and from Unix seconds.
[[nodiscard]] double unixSecondsToOleDate(std::int64_t seconds);
[[nodiscard]] std::int64_t oleDateToUnixSeconds(double oleDate);

}  // namespace orveld::com
