// Shared helpers of the catalogue tests: one chart database of the S-58 test cells and GB5X01NW, made once per
// test program, the feature identification numbers of GB5X01NW's objects, and the catalogue of the program
// folder's default data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/chartengine/ChartDatabase.h"

namespace orveld::catalogue::testsupport {

// The database (name "Library") with every S-58 cell that imports and GB5X01NW; its folder.
const chartengine::ChartDatabasePtr& libraryDatabase();
const std::filesystem::path& libraryFolder();
// The identifier of the GB5X01NW object of a feature identification number.
std::optional<chartengine::ObjectIdentifier> gbObject(std::uint32_t fidn);
// data/default/ManUpdate.htm.
std::filesystem::path defaultCatalogue();
std::filesystem::path testCell(const char* relativeToEnc);

}  // namespace orveld::catalogue::testsupport
