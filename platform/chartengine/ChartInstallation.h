// The chart engine's installation in the registry store, as the chart display finds it: the key
// "SOFTWARE\C-Map\CM93v3\Enum" with the values "KeyPath" and "SystemID", the presentations of the engine's
// default topic under "SOFTWARE\C-Map\Topics\<topic>\Pres\<name>" (values "Name" and "Path"), and the list of
// installed databases (DatabaseManager). The import tool writes it for a program folder; tests use it to
// stage installations.
//
// Thread safety: main thread (the registry store guards itself).
//
// Example:
//   os::Registry& reg = os::Registry::machine();
//   RegisterChartEngine(reg);
//   RegisterChartDatabase(reg, "TestENC", "Charts\\TestENC", "Test cells");
#pragma once

#include <string_view>

#include "platform/com/HResult.h"

namespace orveld::os {
class Registry;
}

namespace orveld::chartengine {

inline constexpr const char* kEngineEnumKey = "SOFTWARE\\C-Map\\CM93v3\\Enum";
inline constexpr const char* kEngineSystemId = "ORVELD-CM93V3";

// Writes the Enum values and the presentation keys of the default topic ("S52", "C-Map").
[[nodiscard]] com::HRESULT RegisterChartEngine(os::Registry& registry);
// Registers the database folder under its name (creating the database file when absent) and makes it the
// current database when there was none.
[[nodiscard]] com::HRESULT RegisterChartDatabase(os::Registry& registry, std::string_view name, std::string_view folder,
                                                 std::string_view description, std::int32_t number = 1);

}  // namespace orveld::chartengine
