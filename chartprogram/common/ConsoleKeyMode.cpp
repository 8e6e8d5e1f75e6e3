/*
 * Defines the one shared key mode, starting with chart commands.
 */
#include "chartprogram/common/ConsoleKeyMode.h"

namespace orveld {

std::int32_t ConsoleKeyMode = kConsoleKeysChart;

}  // namespace orveld
