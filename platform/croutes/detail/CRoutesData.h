// The engine's own small tables, built into the program: the ports (data/ports.csv) and the named
// passages (data/passages.json).
#pragma once

#include <string_view>

namespace orveld::croutes::detail {

[[nodiscard]] std::string_view BuiltInPorts();
[[nodiscard]] std::string_view BuiltInPassages();

}  // namespace orveld::croutes::detail
