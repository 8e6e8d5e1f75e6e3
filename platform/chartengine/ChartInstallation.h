// The chart engine's installation in the registry store, as the chart display finds it: the key
// "SOFTWARE\C-Map\CM93v3" with the folder of the chart databases ("IHOGeoDatabasesPath") and the engine's
// two tools ("Verifier", the S-57 verifier, and "Converter", the compiler), each relative to the program
// folder unless absolute; its sub-key "Enum" with the values "KeyPath" and "SystemID", the presentations of the engine's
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

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/HResult.h"

namespace orveld::os {
class Registry;
}

namespace orveld::chartengine {

inline constexpr const char* kEngineKey = "SOFTWARE\\C-Map\\CM93v3";
inline constexpr const char* kEngineEnumKey = "SOFTWARE\\C-Map\\CM93v3\\Enum";
// The values of kEngineKey and what RegisterChartEngine writes into them.
inline constexpr const char* kDatabasesPathValue = "IHOGeoDatabasesPath";
inline constexpr const char* kVerifierValue = "Verifier";
inline constexpr const char* kConverterValue = "Converter";
inline constexpr const char* kDefaultDatabasesPath = "Charts\\";
inline constexpr const char* kDefaultVerifier = "s57verify";
inline constexpr const char* kDefaultConverter = "import_charts";
inline constexpr const char* kEngineSystemId = "ORVELD-CM93V3";

// Writes the Enum values, the databases folder and tools of kEngineKey, and the presentation keys of the
// default topic ("S52", "C-Map").
[[nodiscard]] com::HRESULT RegisterChartEngine(os::Registry& registry);

// A string value of kEngineKey; "" when absent or not a string.
[[nodiscard]] std::string EngineRegistryString(const os::Registry& registry, std::string_view value);
// Whether the Enum key holds both its values (the engine is installed).
[[nodiscard]] bool EngineEnumPresent(const os::Registry& registry);
// The folder of the chart databases as text ending with "\": "IHOGeoDatabasesPath", or the program
// folder's "Charts\" when that is empty.
[[nodiscard]] std::string ChartDatabasesFolderText(const os::Registry& registry);
// The file a tool value ("Verifier", "Converter") names, resolved against the program folder; empty when
// the value is empty.
[[nodiscard]] std::filesystem::path EngineToolPath(const os::Registry& registry, std::string_view value);
// Registers the database folder under its name (creating the database file when absent) and makes it the
// current database when there was none.
[[nodiscard]] com::HRESULT RegisterChartDatabase(os::Registry& registry, std::string_view name, std::string_view folder,
                                                 std::string_view description, std::int32_t number = 1);

}  // namespace orveld::chartengine
