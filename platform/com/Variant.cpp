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
    if (end == s.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}
}  // namespace

std::optional<double> Variant::toDouble() const
{
    if (const auto* i = std::get_if<std::int32_t>(&m_value); i && m_vt != VT_ERROR) return *i;
    if (const auto* f = std::get_if<float>(&m_value)) return *f;
    if (const auto* d = std::get_if<double>(&m_value)) return *d;
    if (const auto* s = std::get_if<std::string>(&m_value)) return parseNumber(*s);
    return std::nullopt;
}

std::optional<std::int32_t> Variant::toInt32() const
{
    if (const auto* i = std::get_if<std::int32_t>(&m_value); i && m_vt != VT_ERROR) return *i;
    const auto d = toDouble();
    if (!d || *d < -2147483648.0 || *d > 2147483647.0) return std::nullopt;
    return static_cast<std::int32_t>(std::lround(*d));
}

std::string Variant::toString() const
{
    if (const auto* s = std::get_if<std::string>(&m_value)) return *s;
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
    if ((m_vt & VT_ARRAY) == 0) return 0;
    switch (m_vt & ~VT_ARRAY) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I4:
    case VT_R4: return 4;
    case VT_R8:
    case VT_DATE: return 8;
    default: return 0;
    }
}

std::size_t Variant::elementCount() const
{
    const ByteArray* bytes = array();
    if (bytes == nullptr) return 0;
    const std::size_t size = elementSize();
    return size == 0 ? bytes->size() : bytes->size() / size;
}

double unixSecondsToOleDate(std::int64_t seconds)
{
    return kOleEpochToUnixDays + static_cast<double>(seconds) / 86400.0;
}

std::int64_t oleDateToUnixSeconds(double oleDate)
{
    return static_cast<std::int64_t>(std::llround((oleDate - kOleEpochToUnixDays) * 86400.0));
}

}  // namespace orveld::com
