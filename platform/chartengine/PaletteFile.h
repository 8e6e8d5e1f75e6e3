// Palette files: INI files with one section per presentation (named by the presentation name) holding
// "Colors" (number of colours, 0 or missing = none), "StartIndex" (kept for the caller) and one colour list
// per palette type under "Day Bright", "Day Blackback", "Day Whiteback", "Dusk" and "Night". A colour list is
// up to 4095 characters of items separated by ";": "RGB(r,g,b)" (any letter case; each number's low 8 bits;
// black when a number is missing or not a number) or a hexadecimal COLORREF. The position of an item is the
// colour's index in the presentation's colour table.
//
// The files come from outside the program (the colour calibration and the chart installation): the reader
// never fails hard; a malformed item reads as black and a missing file or section as no colours.
//
// Thread safety: pure functions.
//
// Example:
//   std::vector<tagCMColorEntry> colours;
//   std::int32_t start = 0;
//   if (ReadPaletteFile(3, "S52", colours, start, "/opt/orveld/Color/Orveld.pal") > 0) use(colours);
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/chartengine/ColourTable.h"

namespace orveld::os {
class IniFile;
}

namespace orveld::chartengine {

// A colour of a presentation's colour table: the colour and a second value (0 for palette-file colours).
struct tagCMColorEntry {
    ColorRef colour = 0;
    std::int32_t flags = 0;
    friend bool operator==(const tagCMColorEntry&, const tagCMColorEntry&) = default;
};

inline constexpr std::size_t kMaxColourListLength = 4095;

// The colours of one list, in order (empty items are skipped).
[[nodiscard]] std::vector<ColorRef> parseColourList(std::string_view list);

// Appends the colours of the palette type found in the section to entries and returns the list's new size;
// 0 for a type above 4, an empty file name, a missing file or a section without colours ("Colors" 0).
std::int32_t ReadPaletteFile(std::int32_t type, std::string_view section, std::vector<tagCMColorEntry>& entries,
                             std::int32_t& startIndex, const std::filesystem::path& file);
// The same over a loaded profile.
std::int32_t readPaletteSection(std::int32_t type, std::string_view section, std::vector<tagCMColorEntry>& entries,
                                std::int32_t& startIndex, const os::IniFile& profile);

}  // namespace orveld::chartengine
