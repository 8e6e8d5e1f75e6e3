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
    if (const auto* u = std::get_if<std::uint32_t>(&m_value)) return *u;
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
    if (const auto* u = std::get_if<std::uint32_t>(&m_value)) return std::to_string(*u);
    double d = 0;
    if (const auto* f = std::get_if<float>(&m_value)) d = *f;
    else if (const auto* dd = std::get_if<double>(&m_value)) d = *dd;
    else return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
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
