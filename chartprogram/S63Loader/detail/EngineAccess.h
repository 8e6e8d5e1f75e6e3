// The chart engine's objects as the import manager and the importer reach them: the chart database object
// opened by a database name, and the cell names the engine's files may carry.
//
// Thread safety: any thread.
#pragma once

#include "platform/chartengine/ChartDatabase.h"

#include <string>
#include <string_view>

namespace orveld::detail {

// The engine's database object; null when it cannot be created.
[[nodiscard]] chartengine::ChartDatabasePtr createDatabaseObject();
// The installed database of that name opened through the object; null when it cannot be opened.
[[nodiscard]] chartengine::ChartDatabasePtr openDatabaseByName(const std::string& name);
// A cell name a database file may be named after: 1 to 8 of A-Z, 0-9 and "_".
[[nodiscard]] bool isCellName(std::string_view name);

}  // namespace orveld::detail
