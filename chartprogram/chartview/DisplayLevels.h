// Display levels of the object classes: which classes, with which geometry, the S-52 display categories
// base (level 0), standard (1) and other (2) draw, and with which priority. They come from the topic's page
// file (an INI file "*.pri": section "DESCRIPTION" key "TopicID", then one section per class code with the keys
// "Point", "Line", "Area", "3DPoints" holding "level priority", separated by a blank, comma, semicolon or
// vertical bar) or from the table built into the system. The three condition lists are cumulative: list 0
// holds the level-0 entries, list 1 the level-0 and level-1 entries, list 2 all of them.
//
// Page files come from the installation: a value that is not two integers or whose level is outside 0..2 is
// ignored for that kind; a class with no usable key gets all four kinds at level 0 with default priorities.
//
// Thread safety: pure functions; the built-in table is built once on first use.
//
// Example:
//   DisplayLevelLists lists = BuiltInLevelLists();           // without the aggregation classes 400/401
//   auto parsed = ParsePageValue("1 24");                     // level 1, priority 24
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/chartengine/GeoQuery.h"

namespace orveld::os {
class IniFile;
}

namespace orveld {

// Geometry kinds in the order they are examined: key, mask, default priority.
struct GeometryKind {
    const char* key;
    std::int32_t mask;
    std::int32_t defaultPriority;
};
inline constexpr std::array<GeometryKind, 4> kGeometryKinds = {{
    {"Point", 2, 28}, {"Line", 4, 18}, {"Area", 8, 9}, {"3DPoints", 64, 20}}};

using DisplayLevelLists = std::array<std::vector<chartengine::QueryCondition>, 3>;

// One class of the built-in table: level and priority per geometry kind (nullopt: not drawn that way).
struct LevelTableRow {
    std::int32_t classCode = 0;
    std::array<std::optional<std::pair<std::int32_t, std::int32_t>>, 4> kinds;
};
// The built-in table, class 53355 first, then ascending class codes.
[[nodiscard]] const std::vector<LevelTableRow>& BuiltInLevelTable();
// The lists made from the built-in table (the aggregation and association classes not yet added).
[[nodiscard]] DisplayLevelLists BuiltInLevelLists();
// Adds (class, mask, priority, 0) to the lists of the level (0, 1 or 2).
void AddLevelCondition(DisplayLevelLists& lists, std::int32_t level, std::int32_t classCode, std::int32_t mask,
                       std::int32_t priority);

// "level priority" of a page-file value (read up to 31 characters); nullopt unless two integers with a
// level 0..2.
[[nodiscard]] std::optional<std::pair<std::int32_t, std::int32_t>> ParsePageValue(std::string_view value);
// [DESCRIPTION] TopicID of a page file (up to 255 characters).
[[nodiscard]] std::string PageFileTopic(const os::IniFile& file);
// The lists a page file gives for the dictionary's class codes, in the codes' order.
[[nodiscard]] DisplayLevelLists ReadPageFileLevels(const os::IniFile& file, const std::vector<std::int32_t>& classCodes);

}  // namespace orveld
