// The three S-52 colour tables that Pirnel writes from a display profile (Color\Auto_S52-DAY.PAL,
// Auto_S52-DUSK.PAL, Auto_S52-NIGHT.PAL): three empty lines, "Table: DAY" (DUSK, NIGHT), an empty line,
// then one line per S-52 colour token in colour-table order (NODTA ... BKAJ2): the token, "na", the fixed
// S-52 chromaticity x, y and luminance of the mode as the presentation library writes them, and the
// profile's measured colour line "red;green;blue", all joined by ";".
//
// Thread safety: pure function.
//
// Example:
//   std::vector<std::string> table;
//   if (WriteS52Palettes(0, &dayColours, &table)) save(table);   // one line per entry, CR LF
#pragma once

#include <string>
#include <vector>

namespace orveld::colourconverter {

inline constexpr int kS52TokenCount = 63;

// Mode 0 day, 1 dusk, 2 night; colours holds the profile's colour lines of that mode (the first 63 are
// used). Empties table and fills it; false (table untouched) for a missing list, fewer than 63 colours or
// another mode.
bool WriteS52Palettes(int mode, const std::vector<std::string>* colours, std::vector<std::string>* table);

}  // namespace orveld::colourconverter
