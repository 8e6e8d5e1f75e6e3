// Readings of an SDK value as a 32-bit integer, a narrow text or a wide text, by the value's kind:
//   integer: 1 -> 0; 2 and 3 unsigned (8 and 16 bits); 4, 5, 8, 9, 13, 19 the 32-bit value; 6 and 12 signed
//            8-bit; 7 signed 16-bit; 10 and 11 the float with its fraction dropped (NaN or out of the 32-bit
//            range fails);
//   text:    1 -> ""; 14 the string ("" for a null string; narrow keeps each character's low byte).
// Every other kind, the empty value (0) included, throws std::runtime_error with the reading's own text.
//
// Thread safety: pure functions.
//
// Example:
//   std::int32_t edition = sdk::GetAnyValue<std::int32_t>(value);
#pragma once

#include <cstdint>
#include <string>

#include "platform/davodo/SdkBase.h"

namespace orveld::sdk {

template <class T>
T GetAnyValue(const SDKAny& value);
template <>
std::int32_t GetAnyValue<std::int32_t>(const SDKAny& value);
template <>
std::string GetAnyValue<std::string>(const SDKAny& value);
template <>
std::wstring GetAnyValue<std::wstring>(const SDKAny& value);

}  // namespace orveld::sdk
