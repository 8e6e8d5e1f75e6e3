// Palette-file reader: any bytes, read as a palette file, must give colour lists without a crash; a list
// never yields more colours than items it can hold.
#include "platform/chartengine/PaletteFile.h"
#include "platform/os/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (orveld::chartengine::parseColourList(text).size() > orveld::chartengine::kMaxColourListLength) std::abort();
    auto profile = orveld::os::IniFile::fromText(text);
    for (const auto& section : profile->readSections())
        for (std::int32_t type = -1; type <= 5; ++type) {
            std::vector<orveld::chartengine::tagCMColorEntry> entries;
            std::int32_t start = 0;
            const auto n = orveld::chartengine::readPaletteSection(type, section, entries, start, *profile);
            if (n < 0 || static_cast<std::size_t>(n) != (n == 0 ? n : entries.size())) std::abort();
        }
    return 0;
}
