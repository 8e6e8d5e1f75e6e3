// Colour-table text reader: any bytes must read without a crash; a table that is read holds only drive
// levels within 0..255 and tokens of at most 31 characters.
#include "platform/chartengine/ColourTable.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"DAY", "DUSK", "NIGHT"}) {
        const auto table = orveld::chartengine::parseColourTableText(text, name);
        if (!table) continue;
        for (const auto& e : *table) {
            if (e.r < 0 || e.r > 255 || e.g < 0 || e.g > 255 || e.b < 0 || e.b > 255) std::abort();
            if (e.token.size() > 31 || e.description.size() > 31) std::abort();
        }
        (void)orveld::chartengine::coloursFromTable(*table, orveld::chartengine::PaletteType::Night);
    }
    return 0;
}
