// Pirnel's display profile as the display's service tool or a damaged disk may leave it: any bytes give
// one of the results and leave either all four Auto_ files or none.
#include "colourconverter/DisplayProfileConverter.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
fs::path g_folder;

bool someCard(std::vector<std::string>& names)
{
    names = {"Matrox Parhelia LX"};
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string templ = (fs::temp_directory_path() / "orveld-fuzz-profile-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    g_folder = templ;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_folder, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path profile = g_folder / "HattelandDisplayProfile.ini";
    {
        std::ofstream out(profile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (bool any : {true, false}) {
        const int result = orveld::colourconverter::ConvertDisplayProfile(profile.string(), any, someCard);
        if (result != 1 && (result < -4 || result > 0)) std::abort();
        int files = 0;
        for (const char* f : {"Auto_Monitor.cfg", "Auto_S52-DAY.PAL", "Auto_S52-DUSK.PAL", "Auto_S52-NIGHT.PAL"})
            files += fs::exists(g_folder / f) ? 1 : 0;
        if (files != (result == 1 ? 4 : 0)) std::abort();
    }
    return 0;
}
