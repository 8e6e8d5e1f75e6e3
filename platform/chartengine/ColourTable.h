// S-52 colour tokens and colour tables. The presentation draws every chart colour through one of the 63
// S-52 colour tokens (NODTA, CHBLK, DEPDW ...), in the token order of the S-52 colour tables. A token's
// colour for a palette type comes from a calibrated colour table when one is given, else it is computed
// from the S-52 CIE 1931 chromaticity (x, y) and luminance (cd/m2) of the day, dusk or night table.
//
// Colours are COLORREF values: red in bits 0-7, green 8-15, blue 16-23.
//
// The colour-table text reader takes bytes from files outside the program: it never reads past its input
// and refuses malformed tables (nullopt) instead of guessing.
//
// Thread safety: pure functions and plain values.
//
// Example:
//   auto colours = standardColours(PaletteType::Night);
//   ColorRef land = colours[static_cast<int>(ColourToken::LANDA)];
//   if (auto t = parseColourTableText(fileText, "DUSK")) colours = coloursFromTable(*t, PaletteType::Dusk);
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::chartengine {

using ColorRef = std::uint32_t;

[[nodiscard]] constexpr ColorRef makeColorRef(int r, int g, int b)
{
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
[[nodiscard]] constexpr int redOf(ColorRef c) { return static_cast<int>(c & 0xFF); }
[[nodiscard]] constexpr int greenOf(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
[[nodiscard]] constexpr int blueOf(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

// Palette types of the presentation: the S-52 day (bright, black and white background), dusk and night.
enum class PaletteType : std::int32_t { DayBright = 0, DayBlackback = 1, DayWhiteback = 2, Dusk = 3, Night = 4 };
inline constexpr int kPaletteTypeCount = 5;
// "Day Bright", "Day Blackback", "Day Whiteback", "Dusk", "Night".
[[nodiscard]] std::string_view paletteTypeName(PaletteType type);
[[nodiscard]] std::optional<PaletteType> paletteTypeFromInt(std::int32_t type);

// The colour tokens in S-52 colour-table order; the value is the token's index in a colour table.
enum class ColourToken : std::uint8_t {
    NODTA, CURSR, CHBLK, CHGRD, CHGRF, CHRED, CHGRN, CHYLW, CHMGD, CHMGF, CHBRN, CHWHT, SCLBR, CHCOR,
    LITRD, LITGN, LITYW, ISDNG, DNGHL, TRFCD, TRFCF, LANDA, LANDF, CSTLN, SNDG1, SNDG2, DEPSC, DEPCN,
    DEPDW, DEPMD, DEPMS, DEPVS, DEPIT, RADHI, RADLO, ARPAT, NINFO, RESBL, ADINF, RESGR, SHIPS, PSTRK,
    SYTRK, PLRTE, APLRT, UINFD, UINFF, UIBCK, UIAFD, UINFR, UINFG, UINFO, UINFB, UINFM, UIBDR, UIAFF,
    OUTLW, OUTLL, RES01, RES02, RES03, BKAJ1, BKAJ2
};
inline constexpr int kColourTokenCount = 63;
using ColourSet = std::array<ColorRef, kColourTokenCount>;

[[nodiscard]] std::string_view colourTokenName(ColourToken token);
// Exact, case-sensitive match; RES04 and RES05 are the older names of BKAJ1 and BKAJ2. nullopt otherwise.
[[nodiscard]] std::optional<ColourToken> colourTokenFromName(std::string_view name);

struct CieColour {
    double x = 0;          // CIE 1931 chromaticity
    double y = 0;
    double luminance = 0;  // cd/m2
};
// The S-52 value of a token for a palette type (the three day types share the day table).
[[nodiscard]] CieColour standardCie(ColourToken token, PaletteType type);
// sRGB colour of a CIE colour; luminance is taken relative to kReferenceWhiteCdM2 so that the day
// white (80 cd/m2, bluish) just fits the sRGB gamut; out-of-gamut channels are clipped.
inline constexpr double kReferenceWhiteCdM2 = 100.0;
[[nodiscard]] ColorRef cieToColorRef(const CieColour& c);
// All 63 colours of a palette type computed from the S-52 values.
[[nodiscard]] ColourSet standardColours(PaletteType type);

// One line of a colour-table text file: token;description;x;y;L;red;green;blue.
struct ColourTableEntry {
    std::string token;        // at most 31 characters kept
    std::string description;  // at most 31 characters kept
    double x = 0;
    double y = 0;
    double luminance = 0;
    int r = 0;                // drive levels as the file gives them (normally 0..255)
    int g = 0;
    int b = 0;
};

// Numbers of the colour files: the number at the start of the field (at most 128 characters), leading
// blanks skipped and text after it ignored, with "." as decimal point whatever the locale; 0 when the field
// holds none (a text such as "inf" or "nan" counts as none). Integers are read the same way without a
// fraction and held within int.
[[nodiscard]] double leadingNumber(std::string_view field);
[[nodiscard]] int leadingInteger(std::string_view field);

// Takes one field from the front of rest: the characters up to the delimiter (which is consumed), up to the
// end of the text, or n characters, whichever comes first. After a full field of n characters the next
// character is not consumed, so a delimiter right behind it reads as an empty next field.
[[nodiscard]] std::string_view readDelimitedField(std::string_view& rest, std::size_t n, char delimiter);

// Why a table could not be read.
enum class ColourTableError {
    None,
    NoTable,        // no "Table: <name>" line, or the text ends right after it
    PrematureEnd,   // the text ends before the line of token RES05 or BKAJ2
};

// Reads the table headed "Table: <name>" (name compared as a prefix: DAY, DUSK, NIGHT). Lines are LF or
// CR LF, read 255 characters at a time. The line after the heading is skipped whatever it holds; every
// following line is an entry (an empty one too), fields split at ";": token and description (32 characters
// read, 31 kept), x, y and L (numbers, 0 where a field holds none) and the red, green and blue levels
// (integers, taken as they stand); the table ends after the line that begins with RES05 or BKAJ2.
// nullopt, with the reason in *error when given, when the table is missing or cut short.
[[nodiscard]] std::optional<std::vector<ColourTableEntry>> parseColourTableText(std::string_view text, std::string_view tableName,
                                                                                ColourTableError* error = nullptr);
// The same over a file; a file that cannot be read is NoTable.
[[nodiscard]] std::optional<std::vector<ColourTableEntry>> readColourTableFile(const std::filesystem::path& file, std::string_view tableName,
                                                                               ColourTableError* error = nullptr);
// DAY, DUSK or NIGHT for a palette type.
[[nodiscard]] std::string_view colourTableName(PaletteType type);
// The colours of a calibrated table (drive levels, clamped to 0..255) by token; tokens the table lacks keep
// their standard colour of the type.
[[nodiscard]] ColourSet coloursFromTable(const std::vector<ColourTableEntry>& table, PaletteType type);

}  // namespace orveld::chartengine
