/*
 * Builds and converts tagged values whose integer types share one signed 32-bit slot, so the tag
 * decides how that slot is read. Building cuts an integer to its type's width, integer() widens it
 * again, and the conversions to double and to text start from that result or from the float,
 * double or text held. Array counts follow from the byte length and the element size.
 */
#include "platform/com/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orveld::com {

namespace {
constexpr double kOleEpochToUnixDays = 25569.0;   // 1899-12-30 .. 1970-01-01

std::optional<double> parseNumber(const std::string& s)
{
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole text has to be used up: "12.5" converts, while "12.5 m" leaves a rest and is
    // refused, as are infinities and NaN.
    if (end == s.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}
}  // namespace

std::uint32_t elementSizeOf(VARTYPE t)
{
    switch (t) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_R4: return 4;
    case VT_R8: case VT_DATE: return 8;
    default: return 0;
    }
}

Variant Variant::fromInteger(VARTYPE vt, std::int64_t v)
{
    switch (vt) {
    // The inner cast cuts to the type's width and the outer one fills up with sign or zero bits:
    // 255 as VT_I1 becomes -1, 257 as VT_UI1 becomes 1.
    case VT_I1: return Variant(vt, static_cast<std::int32_t>(static_cast<std::int8_t>(v)));
    case VT_UI1: return Variant(vt, static_cast<std::int32_t>(static_cast<std::uint8_t>(v)));
    case VT_I2: return Variant(vt, static_cast<std::int32_t>(static_cast<std::int16_t>(v)));
    case VT_UI2: return Variant(vt, static_cast<std::int32_t>(static_cast<std::uint16_t>(v)));
    case VT_BOOL: return Variant(vt, static_cast<std::int32_t>(v != 0 ? -1 : 0));
    case VT_I4: case VT_UI4: case VT_INT: return Variant(vt, static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    default: return Variant();
    }
}

Variant Variant::fromArray(VARTYPE elementType, ByteArray raw)
{
    const std::uint32_t size = elementSizeOf(elementType);
    if (size == 0) return Variant();
    raw.resize(raw.size() / size * size);
    return Variant(static_cast<VARTYPE>(VT_ARRAY | elementType), std::move(raw));
}

std::uint32_t Variant::elementCount() const
{
    const auto* a = array();
    const std::uint32_t size = elementSizeOf(elementType());
    // A variant that is no array has element size 0, so the test also prevents a division by zero.
    return a && size ? static_cast<std::uint32_t>(a->size() / size) : 0;
}

std::optional<std::int64_t> Variant::integer() const
{
    const auto* i = std::get_if<std::int32_t>(&m_value);
    // An error code lies in the same slot but is no number, so it must not reach the numeric
    // conversions.
    if (!i || m_vt == VT_ERROR) return std::nullopt;
    if (m_vt == VT_UI4) return static_cast<std::int64_t>(static_cast<std::uint32_t>(*i));
    return *i;
}

const Variant* Variant::referenced() const
{
    const auto* r = std::get_if<const Variant*>(&m_value);
    return r ? *r : nullptr;
}

std::optional<double> Variant::toDouble() const
{
    if (const auto i = integer()) return static_cast<double>(*i);
    if (const auto* f = std::get_if<float>(&m_value)) return *f;
    if (const auto* d = std::get_if<double>(&m_value)) return *d;
    if (const auto* s = std::get_if<std::string>(&m_value)) return parseNumber(*s);
    return std::nullopt;
}

std::optional<std::int32_t> Variant::toInt32() const
{
    // VT_UI4 takes the way through double because its upper half lies outside the signed range: 19
    // passes, 4000000000 is refused.
    if (const auto* i = std::get_if<std::int32_t>(&m_value); i && m_vt != VT_ERROR && m_vt != VT_UI4) return *i;
    const auto d = toDouble();
    if (!d || *d < -2147483648.0 || *d > 2147483647.0) return std::nullopt;
    return static_cast<std::int32_t>(std::lround(*d));
}

std::string Variant::toString() const
{
    if (const auto* s = std::get_if<std::string>(&m_value)) return *s;
    if (const auto i = integer()) return std::to_string(*i);
    // Reached by VT_ERROR, which integer() refuses.
    if (const auto* i = std::get_if<std::int32_t>(&m_value)) return std::to_string(*i);
    double d = 0;
    if (const auto* f = std::get_if<float>(&m_value)) d = *f;
    else if (const auto* dd = std::get_if<double>(&m_value)) d = *dd;
    else return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

Variant Variant::fromInt32Array(const std::vector<std::int32_t>& values)
{
    ByteArray bytes(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) bytes.setInt32(i * 4, values[i]);
    return fromArray(VT_I4, std::move(bytes));
}

std::size_t Variant::elementSize() const
{
    return elementSizeOf(elementType());
}

double unixSecondsToOleDate(std::int64_t seconds)
{
    return kOleEpochToUnixDays + static_cast<double>(seconds) / 86400.0;
}

std::int64_t oleDateToUnixSeconds(double oleDate)
{
    // Rounding matters: a second is an inexact fraction of a day in a double, and cutting could
    // lose one.
    return static_cast<std::int64_t>(std::llround((oleDate - kOleEpochToUnixDays) * 86400.0));
}

}  // namespace orveld::com
