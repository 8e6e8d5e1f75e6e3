/*
 * Reads one SDKAny as a plain C++ value, choosing by its type field which member to take: number,
 * number64, real, or wide before text. Integer readings narrow with casts that wrap silently,
 * while floats go through a range check that throws. Both text readings convert between narrow and
 * wide when the other form is the one stored.
 */
#include "platform/davodo/SdkAnyValue.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace orveld::sdk {

namespace {

std::int32_t fromFloat(double v)
{
    // A NaN or a value beyond the 32-bit range has no integer reading (the cast would be undefined).
    const double t = std::trunc(v);
    // Truncation comes first, so 2147483647.9 passes as 2147483647, while 2147483648.0 throws.
    if (!std::isfinite(t) || t < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        throw std::runtime_error("Unsupported type is used to get SDKAny value in GetAnyValue<T>()");
    return static_cast<std::int32_t>(t);
}

}  // namespace

template <>
std::int32_t GetAnyValue<std::int32_t>(const SDKAny& value)
{
    switch (value.type) {
    case kAnyNull:
        return 0;
    case 2:
        // The cast keeps the low 8 bits: a stored -1 reads as 255.
        return static_cast<std::uint8_t>(value.number);
    case 3:
        return static_cast<std::uint16_t>(value.number);
    case 4:
    case 5:
    case 8:
    case 13:
    case 19:
        // Of the kinds sharing this line only kAnyTime keeps its value in number64; its upper 32
        // bits are dropped, so 4294967301 reads as 5.
        return value.type == kAnyTime ? static_cast<std::int32_t>(value.number64) : value.number;
    case 9:
        return static_cast<std::int32_t>(value.number64);
    case 6:
    case 12:
        return static_cast<std::int8_t>(value.number);
    case 7:
        return static_cast<std::int16_t>(value.number);
    case 10:
        // Narrowing to float first rounds the stored double: 16777217.0 reads as 16777216.
        return fromFloat(static_cast<float>(value.real));
    case 11:
        return fromFloat(value.real);
    default:
        throw std::runtime_error("Unsupported type is used to get SDKAny value in GetAnyValue<T>()");
    }
}

template <>
std::string GetAnyValue<std::string>(const SDKAny& value)
{
    switch (value.type) {
    case kAnyEmpty:   // empty and null both read as no text
    case kAnyNull:
        return {};
    case kAnyString:
        return value.wide ? NarrowString(*value.wide) : value.text.value_or(std::string());
    default:
        throw std::runtime_error("Unsupported any type in GetAnyValue<std::string>()");
    }
}

template <>
std::wstring GetAnyValue<std::wstring>(const SDKAny& value)
{
    switch (value.type) {
    case kAnyEmpty:   // empty and null both read as no text
    case kAnyNull:
        return {};
    case kAnyString:
        if (value.wide) return *value.wide;
        return value.text ? WidenString(*value.text) : std::wstring();
    default:
        throw std::runtime_error("Unsupported any type in GetAnyValue<std::wstring>()");
    }
}

}  // namespace orveld::sdk
