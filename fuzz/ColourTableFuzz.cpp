// Colour-table text reader: any bytes must read without a crash; a table that is read holds tokens of at
// most 31 characters, and its colours are drive levels within 0..255.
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
            if (e.token.size() > 31 || e.description.size() > 31) std::abort();
        }
        for (auto c : orveld::chartengine::coloursFromTable(*table, orveld::chartengine::PaletteType::Night))
            if (c > 0xFFFFFFu) std::abort();
    }
    return 0;
}
