// Variant: the VARIANT values the engine hands out (attribute values, settings), as a plain C++ value.
// The type tags keep the VT_ numbers: VT_EMPTY 0, VT_I4 3, VT_R4 4, VT_R8 5, VT_DATE 7 (OLE date:
// days since 1899-12-30 as a double), VT_BSTR 8 (Windows-1252 bytes here), VT_ERROR 10, and the byte
// arrays VT_ARRAY|VT_UI1 (8209) and VT_ARRAY|VT_I1 (8208).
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
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_I1 = 16;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_ARRAY = 0x2000;

class Variant {
public:
    Variant() = default;
    static Variant fromInt32(std::int32_t v) { return Variant(VT_I4, v); }
    static Variant fromFloat(float v) { return Variant(VT_R4, v); }
    static Variant fromDouble(double v) { return Variant(VT_R8, v); }
    static Variant fromDate(double oleDate) { return Variant(VT_DATE, oleDate); }
    static Variant fromString(std::string v) { return Variant(VT_BSTR, std::move(v)); }
    static Variant fromError(std::int32_t scode) { return Variant(VT_ERROR, scode); }
    static Variant fromBytes(ByteArray v) { return Variant(VT_ARRAY | VT_UI1, std::move(v)); }
    static Variant fromSignedBytes(ByteArray v) { return Variant(VT_ARRAY | VT_I1, std::move(v)); }
    // A one-dimensional array (lower bound 0) of elements of one type (VT_I1, VT_UI1, VT_I4, VT_R4,
    // VT_R8), its elements stored little-endian one after the other.
    static Variant fromArray(VARTYPE elementType, ByteArray v) { return Variant(VT_ARRAY | elementType, std::move(v)); }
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
    // An array's element size in bytes (0 for an element type of unknown size or no array) and its
    // element count (the bytes divided by the element size, rounded down; for an unknown size the bytes).
    [[nodiscard]] std::size_t elementSize() const;
    [[nodiscard]] std::size_t elementCount() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    using Value = std::variant<std::monostate, std::int32_t, float, double, std::string, ByteArray>;
    Variant(VARTYPE vt, Value v) : m_vt(vt), m_value(std::move(v)) {}
    VARTYPE m_vt = VT_EMPTY;
    Value m_value;
};

// OLE automation dates: days since 1899-12-30 00:00 UTC; conversion to and from Unix seconds.
[[nodiscard]] double unixSecondsToOleDate(std::int64_t seconds);
[[nodiscard]] std::int64_t oleDateToUnixSeconds(double oleDate);

}  // namespace orveld::com
