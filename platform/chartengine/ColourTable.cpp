#include "platform/chartengine/ColourTable.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace orveld::chartengine {

namespace {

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
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// Number at the start of a field: leading blanks skipped, trailing text ignored, 0 when none.
double leadingNumber(std::string_view field)
{
    std::string s(field.substr(0, 128));
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    return (end == p || !std::isfinite(v)) ? 0.0 : v;
}

int leadingLevel(std::string_view field)
{
    const double v = leadingNumber(field);
    return static_cast<int>(std::clamp(std::trunc(v), 0.0, 255.0));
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
    return "Day Bright";
}

std::optional<PaletteType> paletteTypeFromInt(std::int32_t type)
{
    if (type < 0 || type >= kPaletteTypeCount) return std::nullopt;
    return static_cast<PaletteType>(type);
}

std::string_view colourTokenName(ColourToken token)
{
    const auto i = static_cast<std::size_t>(token);
    return i < std::size(kTokens) ? kTokens[i].name : "";
}

std::optional<ColourToken> colourTokenFromName(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(kTokens); ++i)
        if (name == kTokens[i].name) return static_cast<ColourToken>(i);
    if (name == "RES04") return ColourToken::BKAJ1;
    if (name == "RES05") return ColourToken::BKAJ2;
    return std::nullopt;
}

CieColour standardCie(ColourToken token, PaletteType type)
{
    const auto& row = kTokens[static_cast<std::size_t>(token) % std::size(kTokens)];
    switch (type) {
    case PaletteType::Dusk: return row.dusk;
    case PaletteType::Night: return row.night;
    default: return row.day;
    }
}

ColorRef cieToColorRef(const CieColour& c)
{
    if (c.y <= 0 || c.luminance <= 0) return makeColorRef(0, 0, 0);
    const double Y = c.luminance / kReferenceWhiteCdM2;
    const double X = c.x * Y / c.y;
    const double Z = (1.0 - c.x - c.y) * Y / c.y;
    // CIE XYZ to linear sRGB (IEC 61966-2-1, D65).
    const double r = 3.2406 * X - 1.5372 * Y - 0.4986 * Z;
    const double g = -0.9689 * X + 1.8758 * Y + 0.0415 * Z;
    const double b = 0.0557 * X - 0.2040 * Y + 1.0570 * Z;
    auto level = [](double v) { return static_cast<int>(std::lround(srgbEncode(v) * 255.0)); };
    return makeColorRef(level(r), level(g), level(b));
}

ColourSet standardColours(PaletteType type)
{
    ColourSet out{};
    for (int i = 0; i < kColourTokenCount; ++i) out[i] = cieToColorRef(standardCie(static_cast<ColourToken>(i), type));
    return out;
}

std::string_view colourTableName(PaletteType type)
{
    switch (type) {
    case PaletteType::Dusk: return "DUSK";
    case PaletteType::Night: return "NIGHT";
    default: return "DAY";
    }
}

std::optional<std::vector<ColourTableEntry>> parseColourTableText(std::string_view text, std::string_view tableName)
{
    // Lines as the table files hold them: LF or CR LF; a line longer than 255 characters reads as several.
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        do {
            lines.push_back(line.substr(0, 255));
            line = line.size() > 255 ? line.substr(255) : std::string_view{};
        } while (!line.empty());
    }
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        const auto l = lines[i];
        if (l.size() >= 7 && l.substr(0, 6) == "Table:" && l.substr(7).substr(0, tableName.size()) == tableName && !tableName.empty())
            break;
    }
    if (i >= lines.size()) return std::nullopt;
    i += 2;   // the heading and the line after it
    std::vector<ColourTableEntry> out;
    for (; i < lines.size(); ++i) {
        const auto l = lines[i];
        std::vector<std::string_view> fields;
        std::size_t p = 0;
        while (fields.size() < 9) {
            const std::size_t sep = l.find(';', p);
            fields.push_back(l.substr(std::min(p, l.size()), sep == std::string_view::npos ? std::string_view::npos : sep - p));
            if (sep == std::string_view::npos) break;
            p = sep + 1;
        }
        fields.resize(8);
        ColourTableEntry e;
        e.token = std::string(fields[0].substr(0, 31));
        e.description = std::string(fields[1].substr(0, 31));
        e.x = leadingNumber(fields[2]);
        e.y = leadingNumber(fields[3]);
        e.luminance = leadingNumber(fields[4]);
        e.r = leadingLevel(fields[5]);
        e.g = leadingLevel(fields[6]);
        e.b = leadingLevel(fields[7]);
        out.push_back(std::move(e));
        if (l.substr(0, 5) == "RES05" || l.substr(0, 5) == "BKAJ2") return out;
    }
    return std::nullopt;   // the table ended before its last token
}

std::optional<std::vector<ColourTableEntry>> readColourTableFile(const std::filesystem::path& file, std::string_view tableName)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseColourTableText(text, tableName);
}

ColourSet coloursFromTable(const std::vector<ColourTableEntry>& table, PaletteType type)
{
    ColourSet out = standardColours(type);
    for (const auto& e : table)
        if (auto t = colourTokenFromName(e.token)) out[static_cast<std::size_t>(*t)] = makeColorRef(e.r, e.g, e.b);
    return out;
}

}  // namespace orveld::chartengine
