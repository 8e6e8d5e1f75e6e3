/*
 * Supplies the colour of each chart token, either computed from built-in CIE values or taken from
 * a text colour table. On the built-in path standardCie picks a token's values for the palette and
 * cieToColorRef converts them to sRGB. On the file path the text is cut into lines, the named
 * table is found and its lines become entries, and coloursFromTable lays their RGB over the
 * built-in set, so tokens the table lacks keep a colour. Both paths rely on a ColourToken's number
 * being its row in kTokens.
 */
#include "platform/chartengine/ColourTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace orveld::chartengine {

namespace {

// A row's position is its token's number, so rows can't be reordered without changing the
// ColourToken enumeration. The three columns serve five palette types, as the three day types
// share one.
struct TokenRow {
    const char* name;
    CieColour day;
    CieColour dusk;
    CieColour night;
};

// S-52 colour tables (IHO S-52 Annex A, day, dusk and night): chromaticity x, y and luminance in cd/m2.
constexpr TokenRow kTokens[kColourTokenCount] = {
    {"NODTA", {0.28, 0.31, 40.}, {0.28, 0.31, 7.0}, {0.28, 0.31, 1.2}},
    {"CURSR", {0.50, 0.40, 32.}, {0.50, 0.40, 10.}, {0.50, 0.40, 1.2}},
    {"CHBLK", {0.28, 0.31, 0.0}, {0.28, 0.31, 20.}, {0.28, 0.31, 2.5}},
    {"CHGRD", {0.28, 0.31, 10.}, {0.28, 0.31, 20.}, {0.28, 0.31, 2.5}},
    {"CHGRF", {0.28, 0.31, 25.}, {0.28, 0.31, 10.}, {0.28, 0.31, 1.2}},
    {"CHRED", {0.48, 0.30, 25.}, {0.48, 0.30, 10.}, {0.48, 0.30, 1.2}},
    {"CHGRN", {0.31, 0.56, 60.}, {0.31, 0.56, 20.}, {0.31, 0.56, 2.5}},
    {"CHYLW", {0.41, 0.49, 70.}, {0.41, 0.49, 24.}, {0.41, 0.49, 3.0}},
    {"CHMGD", {0.30, 0.17, 20.}, {0.28, 0.24, 18.}, {0.30, 0.17, 2.0}},
    {"CHMGF", {0.28, 0.24, 48.}, {0.30, 0.17, 7.0}, {0.30, 0.17, 2.0}},
    {"CHBRN", {0.39, 0.43, 30.}, {0.39, 0.43, 8.0}, {0.39, 0.43, 1.3}},
    {"CHWHT", {0.28, 0.31, 80.}, {0.28, 0.31, 36.}, {0.28, 0.31, 5.0}},
    {"SCLBR", {0.50, 0.40, 32.}, {0.50, 0.40, 10.}, {0.50, 0.40, 1.2}},
    {"CHCOR", {0.50, 0.40, 32.}, {0.50, 0.40, 10.}, {0.50, 0.40, 1.2}},
    {"LITRD", {0.48, 0.30, 25.}, {0.48, 0.30, 10.}, {0.48, 0.30, 1.2}},
    {"LITGN", {0.31, 0.56, 60.}, {0.31, 0.56, 20.}, {0.31, 0.56, 2.5}},
    {"LITYW", {0.41, 0.49, 70.}, {0.41, 0.49, 24.}, {0.41, 0.49, 3.0}},
    {"ISDNG", {0.30, 0.17, 20.}, {0.28, 0.24, 18.}, {0.30, 0.17, 2.0}},
    {"DNGHL", {0.48, 0.30, 25.}, {0.48, 0.30, 10.}, {0.48, 0.30, 1.2}},
    {"TRFCD", {0.30, 0.17, 20.}, {0.28, 0.24, 18.}, {0.30, 0.17, 2.0}},
    {"TRFCF", {0.28, 0.24, 48.}, {0.30, 0.17, 7.0}, {0.30, 0.17, 2.0}},
    {"LANDA", {0.35, 0.39, 50.}, {0.35, 0.39, 5.0}, {0.35, 0.39, 0.8}},
    {"LANDF", {0.45, 0.42, 15.}, {0.45, 0.42, 12.}, {0.45, 0.42, 1.6}},
    {"CSTLN", {0.28, 0.31, 10.}, {0.28, 0.31, 20.}, {0.28, 0.31, 2.5}},
    {"SNDG1", {0.28, 0.31, 25.}, {0.28, 0.31, 10.}, {0.28, 0.31, 1.2}},
    {"SNDG2", {0.28, 0.31, 0.0}, {0.28, 0.31, 36.}, {0.28, 0.31, 5.0}},
    {"DEPSC", {0.28, 0.31, 10.}, {0.28, 0.31, 20.}, {0.28, 0.31, 2.5}},
    {"DEPCN", {0.28, 0.31, 25.}, {0.28, 0.31, 10.}, {0.28, 0.31, 1.2}},
    {"DEPDW", {0.28, 0.31, 80.}, {0.28, 0.31, 0.0}, {0.28, 0.31, 0.0}},
    {"DEPMD", {0.26, 0.29, 65.}, {0.25, 0.29, 1.0}, {0.25, 0.29, 0.2}},
    {"DEPMS", {0.23, 0.25, 55.}, {0.23, 0.25, 3.0}, {0.23, 0.25, 0.4}},
    {"DEPVS", {0.21, 0.22, 45.}, {0.21, 0.22, 5.0}, {0.21, 0.22, 0.8}},
    {"DEPIT", {0.26, 0.36, 35.}, {0.26, 0.36, 6.0}, {0.26, 0.36, 1.2}},
    {"RADHI", {0.31, 0.56, 60.}, {0.31, 0.56, 20.}, {0.31, 0.56, 2.5}},
    {"RADLO", {0.31, 0.56, 20.}, {0.31, 0.56, 7.0}, {0.31, 0.56, 0.8}},
    {"ARPAT", {0.26, 0.42, 30.}, {0.26, 0.42, 17.}, {0.26, 0.42, 1.7}},
    {"NINFO", {0.50, 0.40, 32.}, {0.50, 0.40, 10.}, {0.50, 0.40, 1.2}},
    {"RESBL", {0.18, 0.15, 22.}, {0.18, 0.15, 10.}, {0.18, 0.15, 1.2}},
    {"ADINF", {0.41, 0.49, 35.}, {0.41, 0.49, 12.}, {0.41, 0.49, 1.5}},
    {"RESGR", {0.28, 0.31, 25.}, {0.28, 0.31, 20.}, {0.28, 0.31, 1.2}},
    {"SHIPS", {0.28, 0.31, 0.0}, {0.28, 0.31, 36.}, {0.28, 0.31, 5.0}},
    {"PSTRK", {0.28, 0.31, 0.0}, {0.28, 0.31, 36.}, {0.28, 0.31, 5.0}},
    {"SYTRK", {0.28, 0.31, 25.}, {0.28, 0.31, 10.}, {0.28, 0.31, 1.2}},
    {"PLRTE", {0.58, 0.35, 18.}, {0.58, 0.35, 8.0}, {0.58, 0.35, 0.9}},
    {"APLRT", {0.50, 0.40, 32.}, {0.50, 0.40, 10.}, {0.50, 0.40, 1.2}},
    {"UINFD", {0.28, 0.31, 0.0}, {0.28, 0.31, 36.}, {0.28, 0.31, 5.0}},
    {"UINFF", {0.28, 0.31, 10.}, {0.28, 0.31, 20.}, {0.28, 0.31, 2.5}},
    {"UIBCK", {0.28, 0.31, 80.}, {0.28, 0.31, 0.0}, {0.28, 0.31, 0.0}},
    {"UIAFD", {0.21, 0.22, 45.}, {0.21, 0.22, 5.0}, {0.21, 0.22, 0.8}},
    {"UINFR", {0.48, 0.30, 25.}, {0.48, 0.30, 10.}, {0.48, 0.30, 1.2}},
    {"UINFG", {0.31, 0.56, 60.}, {0.31, 0.56, 20.}, {0.31, 0.56, 2.5}},
    {"UINFO", {0.50, 0.40, 32.}, {0.50, 0.40, 10.}, {0.50, 0.40, 1.2}},
    {"UINFB", {0.18, 0.15, 22.}, {0.18, 0.15, 10.}, {0.18, 0.15, 1.2}},
    {"UINFM", {0.30, 0.17, 20.}, {0.28, 0.24, 18.}, {0.30, 0.17, 2.0}},
    {"UIBDR", {0.28, 0.31, 10.}, {0.28, 0.31, 20.}, {0.28, 0.31, 2.5}},
    {"UIAFF", {0.35, 0.39, 50.}, {0.45, 0.42, 12.}, {0.45, 0.42, 3.2}},
    {"OUTLW", {0.28, 0.31, 0.0}, {0.28, 0.31, 0.0}, {0.28, 0.31, 0.0}},
    {"OUTLL", {0.45, 0.42, 15.}, {0.35, 0.39, 5.0}, {0.35, 0.39, 0.8}},
    {"RES01", {0.28, 0.31, 25.}, {0.28, 0.31, 10.}, {0.28, 0.31, 1.2}},
    {"RES02", {0.28, 0.31, 25.}, {0.28, 0.31, 10.}, {0.28, 0.31, 1.2}},
    {"RES03", {0.28, 0.31, 25.}, {0.28, 0.31, 10.}, {0.28, 0.31, 1.2}},
    {"BKAJ1", {0.28, 0.31, 0.6}, {0.28, 0.31, 0.0}, {0.28, 0.31, 0.0}},
    {"BKAJ2", {0.28, 0.31, 1.6}, {0.28, 0.31, 0.7}, {0.28, 0.31, 0.1}},
};

double srgbEncode(double linear)
{
    // Clamping comes first: colours outside the sRGB gamut give negative or too large components,
    // and pow of a negative base with this exponent would be NaN. A linear 0.5 encodes to about
    // 0.735, which is level 188 of 255.
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

}  // namespace

std::string_view paletteTypeName(PaletteType type)
{
    switch (type) {
    case PaletteType::DayBright: return "Day Bright";
    case PaletteType::DayBlackback: return "Day Blackback";
    case PaletteType::DayWhiteback: return "Day Whiteback";
    case PaletteType::Dusk: return "Dusk";
    case PaletteType::Night: return "Night";
    }
    // Reached only by a number outside the enumeration, which a cast can produce.
    return "Day Bright";
}

std::optional<PaletteType> paletteTypeFromInt(std::int32_t type)
{
    // Checked before the cast, so callers get nullopt rather than an enumerator that doesn't
    // exist.
    if (type < 0 || type >= kPaletteTypeCount) return std::nullopt;
    return static_cast<PaletteType>(type);
}

std::string_view colourTokenName(ColourToken token)
{
    const auto i = static_cast<std::size_t>(token);
    // A token beyond the table gives an empty name instead of reading past the end.
    return i < std::size(kTokens) ? kTokens[i].name : "";
}

std::optional<ColourToken> colourTokenFromName(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(kTokens); ++i)
        if (name == kTokens[i].name) return static_cast<ColourToken>(i);
    // These two names have no row of their own and share the slots of BKAJ1 and BKAJ2. The way
    // back isn't symmetric: colourTokenName returns the BKAJ names for them.
    if (name == "RES04") return ColourToken::BKAJ1;
    if (name == "RES05") return ColourToken::BKAJ2;
    return std::nullopt;
}

CieColour standardCie(ColourToken token, PaletteType type)
{
    // The modulo keeps the index inside the table; a token number equal to the row count would
    // pick row 0.
    const auto& row = kTokens[static_cast<std::size_t>(token) % std::size(kTokens)];
    switch (type) {
    case PaletteType::Dusk: return row.dusk;
    case PaletteType::Night: return row.night;
    default: return row.day;
    }
}

ColorRef cieToColorRef(const CieColour& c)
{
    // y is a divisor below, so zero must leave here. Zero luminance is black whatever the
    // chromaticity, as with CHBLK by day.
    if (c.y <= 0 || c.luminance <= 0) return makeColorRef(0, 0, 0);
    // Luminance is scaled so that the reference white has Y = 1; X and Z follow from the
    // chromaticity. For x 0.28, y 0.31 and Y 1, X is about 0.903 and Z about 1.323.
    const double Y = c.luminance / kReferenceWhiteCdM2;
    const double X = c.x * Y / c.y;
    const double Z = (1.0 - c.x - c.y) * Y / c.y;
    // CIE XYZ to linear sRGB (IEC 61966-2-1, D65).
    const double r = 3.2406 * X - 1.5372 * Y - 0.4986 * Z;
    const double g = -0.9689 * X + 1.8758 * Y + 0.0415 * Z;
    const double b = 0.0557 * X - 0.2040 * Y + 1.0570 * Z;
    // The clamp in srgbEncode keeps each level within 0..255. The example above gives linear r, g,
    // b of about 0.73, 1.06 and 1.24, so the levels are 222, 255 and 255.
    auto level = [](double v) { return static_cast<int>(std::lround(srgbEncode(v) * 255.0)); };
    return makeColorRef(level(r), level(g), level(b));
}

ColourSet standardColours(PaletteType type)
{
    ColourSet out{};
    // The same i serves as token and as index, so the set can be indexed by token number.
    for (int i = 0; i < kColourTokenCount; ++i) out[i] = cieToColorRef(standardCie(static_cast<ColourToken>(i), type));
    return out;
}

std::string_view colourTableName(PaletteType type)
{
    // All three day palettes read the one "DAY" table.
    switch (type) {
    case PaletteType::Dusk: return "DUSK";
    case PaletteType::Night: return "NIGHT";
    default: return "DAY";
    }
}

namespace {

// Looks at no more than 128 characters. A plus sign is dropped only when something other than a
// sign follows, so "+5" reads as 5 while "+-5" keeps its plus and fails to parse. The cast to
// unsigned char is needed because isspace is undefined for negative values.
std::string_view skipLeadingBlanksAndPlus(std::string_view field)
{
    field = field.substr(0, 128);
    while (!field.empty() && std::isspace(static_cast<unsigned char>(field.front()))) field.remove_prefix(1);
    // from_chars takes no plus sign; strtod-style readers do.
    if (field.size() > 1 && field.front() == '+' && field[1] != '-' && field[1] != '+') field.remove_prefix(1);
    return field;
}

}  // namespace

double leadingNumber(std::string_view field)
{
    field = skipLeadingBlanksAndPlus(field);
    double v = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v, std::chars_format::general);
    // Text after the number is ignored, so "0.28abc" gives 0.28. No number, an out-of-range one,
    // infinity and NaN all give 0.
    return (ec != std::errc() || !std::isfinite(v)) ? 0.0 : v;
}

int leadingInteger(std::string_view field)
{
    field = skipLeadingBlanksAndPlus(field);
    long long v = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v, 10);
    // from_chars leaves v unchanged on overflow, so the direction to saturate comes from the
    // text's sign, which is in front once blanks are gone.
    if (ec == std::errc::result_out_of_range)
        return (!field.empty() && field.front() == '-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (ec != std::errc()) return 0;
    // Catches values that fit long long but not int: 3000000000 becomes 2147483647. Parsing stops
    // at the first non-digit, so "12.7" gives 12.
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Cuts the next field off the front of rest, which moves forward so that repeated calls walk along
// a line. Once rest is used up, further calls return empty fields, which the number readers turn
// into 0; short lines therefore parse without a special case.
std::string_view readDelimitedField(std::string_view& rest, std::size_t n, char delimiter)
{
    std::size_t i = 0;
    while (i < n && i < rest.size() && rest[i] != delimiter) ++i;
    const std::string_view field = rest.substr(0, i);
    // The delimiter is swallowed only when it was met within n characters. With n = 3, "abcd;e"
    // gives "abc" and leaves "d;e" for the next call.
    const bool atDelimiter = i < n && i < rest.size();
    rest.remove_prefix(atDelimiter ? i + 1 : i);
    return field;
}

std::optional<std::vector<ColourTableEntry>> parseColourTableText(std::string_view text, std::string_view tableName,
                                                                  ColourTableError* error)
{
    // Callers may pass a null error pointer, so each failure goes through this one test.
    auto fail = [error](ColourTableError why) -> std::optional<std::vector<ColourTableEntry>> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (error) *error = ColourTableError::None;
    // Lines as the table files hold them: LF or CR LF; a line longer than 255 characters reads as several.
    std::vector<std::string_view> lines;
    // The lines are views into text and live only as long as this call; the entries below copy
    // what they keep.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // do-while, so that an empty line is still stored once; the skip after the heading counts
        // lines and depends on it. A line of 600 characters becomes pieces of 255, 255 and 90.
        do {
            lines.push_back(line.substr(0, 255));
            line = line.size() > 255 ? line.substr(255) : std::string_view{};
        } while (!line.empty());
    }
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        const auto l = lines[i];
        // The character at index 6 is skipped whatever it is, so "Table: NIGHT" is compared from
        // the N. The size test keeps substr(7) from throwing. Only the start of the name is
        // compared, so the first heading that begins with tableName is taken.
        if (l.size() >= 7 && l.substr(0, 6) == "Table:" && l.substr(7).substr(0, tableName.size()) == tableName && !tableName.empty())
            break;
    }
    // No heading, or nothing after it: the table is not there.
    if (i + 1 >= lines.size()) return fail(ColourTableError::NoTable);
    i += 2;   // the heading and the line after it
    std::vector<ColourTableEntry> out;
    // A heading with just one line after it runs no pass here and ends as PrematureEnd, not
    // NoTable.
    for (; i < lines.size(); ++i) {
        std::string_view rest = lines[i];
        ColourTableEntry e;
        // Fields are read in fixed order: token, description, x, y, luminance, r, g, b. Texts are
        // cut to 31 characters. A blank line gives an entry with an empty token, which
        // coloursFromTable passes over because it matches no name.
        e.token = std::string(readDelimitedField(rest, 32, ';').substr(0, 31));
        e.description = std::string(readDelimitedField(rest, 32, ';').substr(0, 31));
        e.x = leadingNumber(readDelimitedField(rest, 128, ';'));
        e.y = leadingNumber(readDelimitedField(rest, 128, ';'));
        e.luminance = leadingNumber(readDelimitedField(rest, 128, ';'));
        e.r = leadingInteger(readDelimitedField(rest, 128, ';'));
        e.g = leadingInteger(readDelimitedField(rest, 128, ';'));
        e.b = leadingInteger(readDelimitedField(rest, 128, ';'));
        out.push_back(std::move(e));
        // The only successful way out: the last token, under either of its names, closes the table
        // after its entry is stored, so later tables in the text aren't read.
        if (lines[i].substr(0, 5) == "RES05" || lines[i].substr(0, 5) == "BKAJ2") return out;
    }
    return fail(ColourTableError::PrematureEnd);   // the table ended before its last token
}

std::optional<std::vector<ColourTableEntry>> readColourTableFile(const std::filesystem::path& file, std::string_view tableName,
                                                                 ColourTableError* error)
{
    // Binary mode hands over line ends as stored; the parser removes the CR itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // A file that can't be opened reports the same error as a missing heading.
        if (error) *error = ColourTableError::NoTable;
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseColourTableText(text, tableName, error);
}

ColourSet coloursFromTable(const std::vector<ColourTableEntry>& table, PaletteType type)
{
    ColourSet out = standardColours(type);
    // Entries with unknown tokens are skipped, and a later entry for the same token replaces an
    // earlier one. Only r, g and b are used here, not the CIE values, and they are clamped first,
    // so 300 becomes 255.
    for (const auto& e : table)
        if (auto t = colourTokenFromName(e.token))
            out[static_cast<std::size_t>(*t)] = makeColorRef(std::clamp(e.r, 0, 255), std::clamp(e.g, 0, 255), std::clamp(e.b, 0, 255));
    return out;
}

}  // namespace orveld::chartengine
