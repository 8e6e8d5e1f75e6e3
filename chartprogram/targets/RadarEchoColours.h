// Reading of the radar colour file default.rcl: an INI file with the sections "DAY Radar Colors",
// "DUSK Radar Colors" and "NIGHT Radar Colors"; in each, the keys "0" .. "255" (echo levels) hold a text read
// by character position, counting from 1: characters 3..5 red, 7..9 green, 11..13 blue, 15..17 opacity
// (0 transparent .. 255 opaque). Each field is trimmed of blanks and read as a decimal number; a field that
// is not a number gives 0, a negative one 0 and one above 255 gives 255. A missing key reads as
// "0,0,0,0,255" (red 0, green 0, blue 5, opacity 0). The program never writes the file.
// RadarManager3::LoadColourFile builds the echo colour tables from it.
//
// Thread safety: no state.
//
// Example:
//   RadarColourLevel c = ParseColourLevel("  0,235,  0,255");   // (0, 235, 0), opaque
#pragma once

#include <cstddef>
#include <string_view>

namespace orveld::targets {

struct RadarColourLevel {
    int red = 0;
    int green = 0;
    int blue = 0;
    int opacity = 0;
    friend bool operator==(const RadarColourLevel&, const RadarColourLevel&) = default;
};

inline constexpr const char* kMissingColourLevel = "0,0,0,0,255";

// The three characters from position (counted from 1) as a number 0..255.
[[nodiscard]] int ParseColourField(std::string_view value, std::size_t position);
[[nodiscard]] RadarColourLevel ParseColourLevel(std::string_view value);
// The section of a palette: 0 day, 1 and 3 dusk, 2 and 4 night; null for any other palette (every level then
// reads as a missing key).
[[nodiscard]] const char* ColourFileSection(int palette);

}  // namespace orveld::targets
