/*
 * Reads the colours of one palette type from a section of an INI file. The file reader checks its
 * arguments and hands the loaded profile to the section reader, which fetches the list text, has
 * it split at the semicolons and appends one entry for each colour. A malformed item still yields
 * a colour, so the items after it keep their index.
 */
#include "platform/chartengine/PaletteFile.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/os/IniFile.h"

namespace orveld::chartengine {

namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A whole decimal integer (blanks around allowed); false otherwise.
bool decimal(std::string_view s, long long& out)
{
    s = trim(s);
    // The longest 64-bit number, -9223372036854775808, has 20 characters.
    if (s.empty() || s.size() > 20) return false;
    std::string text(s);
    char* end = nullptr;
    // strtoll reports overflow through errno but never resets it, so an older error would reject a
    // good number.
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size();
}

ColorRef parseItem(std::string_view item)
{
    if (item.size() >= 4 && std::toupper(static_cast<unsigned char>(item[0])) == 'R' &&
        std::toupper(static_cast<unsigned char>(item[1])) == 'G' && std::toupper(static_cast<unsigned char>(item[2])) == 'B' &&
        item[3] == '(') {
        // The text between "RGB(" and the item's last character.
        std::string_view inner = item.size() > 4 ? item.substr(4, item.size() - 5) : std::string_view{};
        long long v[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            const auto comma = inner.find(',');
            const auto part = inner.substr(0, comma);
            if (!decimal(part, v[i])) return 0;
            if (comma == std::string_view::npos) {
                // Fewer than three numbers make the item black, as in RGB(10,20); a fourth number
                // is not looked at.
                if (i < 2) return 0;
                inner = {};
            } else {
                inner = inner.substr(comma + 1);
            }
        }
        // Only the low byte counts: 300 becomes 44 and -1 becomes 255.
        return makeColorRef(static_cast<int>(v[0] & 0xFF), static_cast<int>(v[1] & 0xFF), static_cast<int>(v[2] & 0xFF));
    }
    std::string text(item);
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 16);
    return static_cast<ColorRef>(v & 0xFFFFFFFFu);
}

}  // namespace

std::vector<ColorRef> parseColourList(std::string_view list)
{
    list = list.substr(0, kMaxColourListLength);
    std::vector<ColorRef> out;
    std::size_t pos = 0;
    // A separator at the very end leaves pos equal to the size, where substr is still valid and
    // gives an empty item.
    while (pos <= list.size()) {
        const auto sep = list.find(';', pos);
        const auto item = trim(list.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos));
        if (!item.empty()) out.push_back(parseItem(item));
        if (sep == std::string_view::npos) break;
        pos = sep + 1;
    }
    return out;
}

std::int32_t readPaletteSection(std::int32_t type, std::string_view section, std::vector<tagCMColorEntry>& entries,
                                std::int32_t& startIndex, const os::IniFile& profile)
{
    const auto pt = paletteTypeFromInt(type);
    if (!pt) return 0;
    // The number only tells whether there are colours; how many are read depends on the list
    // itself.
    if (profile.readInteger(section, "Colors", 0) == 0) return 0;
    startIndex = profile.readInteger(section, "StartIndex", 0);
    for (ColorRef c : parseColourList(profile.readString(section, paletteTypeName(*pt), "")))
        entries.push_back({c, 0});
    // Entries the caller already had are counted too.
    return static_cast<std::int32_t>(entries.size());
}

std::int32_t ReadPaletteFile(std::int32_t type, std::string_view section, std::vector<tagCMColorEntry>& entries,
                             std::int32_t& startIndex, const std::filesystem::path& file)
{
    if (file.empty() || !paletteTypeFromInt(type)) return 0;
    std::error_code ec;
    // With an error code the check does not throw; a path that cannot be examined counts as
    // missing.
    if (!std::filesystem::is_regular_file(file, ec)) return 0;
    const os::IniFile profile(file);
    return readPaletteSection(type, section, entries, startIndex, profile);
}

}  // namespace orveld::chartengine
