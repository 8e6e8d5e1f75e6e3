// ConsoleKeyMode: where the console keypad's keys go. 0 the chart and tool commands, 1 numeric entry,
// 2 text entry with letters by repeated presses, 3 entry of positions. A window that takes the keypad's
// input sets it while it does and sets it back when it hides.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::ConsoleKeyMode = orveld::kConsoleKeysText;
#pragma once

#include <cstdint>

namespace orveld {

inline constexpr std::int32_t kConsoleKeysChart = 0;
inline constexpr std::int32_t kConsoleKeysNumeric = 1;
inline constexpr std::int32_t kConsoleKeysText = 2;
inline constexpr std::int32_t kConsoleKeysPosition = 3;

extern std::int32_t ConsoleKeyMode;

}  // namespace orveld
