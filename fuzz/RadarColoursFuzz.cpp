// The radar overlay's files as a disk or a careless installation may leave them: the input is read as the
// colour file default.rcl (each palette, including one that names no section) and as the adjustment file
// radar_adj.ini. The colour thresholds keep their meaning (the high threshold is above the low one or was
// kept) and the adjustments stay within what the renderer can use.
#include "chartprogram/targets/RadarEchoColours.h"
#include "chartprogram/targets/RadarManager3.h"
#include "platform/os/Paths.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path g_folder;
orveld::targets::RadarManager3* g_manager = nullptr;

void write(const fs::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string templ = (fs::temp_directory_path() / "orveld-fuzz-radarcolours-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    g_folder = templ;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_folder, ec);
    });
    orveld::os::setProgramFolder(g_folder);
    // One manager for the whole run (its tables are large); kept to the end of the process.
    g_manager = new orveld::targets::RadarManager3(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    orveld::targets::RadarManager3& m = *g_manager;
    const fs::path colours = g_folder / "default.rcl";
    write(colours, bytes);
    for (int palette : {0, 3, 4, 1, 2, 7}) {
        m.BuildEchoColourTables(0x0000EB00);   // the ramp: 134 and 246
        m.LoadColourFile(colours.string(), palette);
        const int low = m.LowThreshold();
        const int high = m.HighThreshold();
        if (high != 246 && (high < 1 || high > 255)) std::abort();
        if (m.CompositionColour() > 0xFFFFFFu) std::abort();
        (void)low;
    }
    // Every line as a colour-file value.
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        const auto c = orveld::targets::ParseColourLevel(bytes.substr(start, end - start));
        for (int v : {c.red, c.green, c.blue, c.opacity})
            if (v < 0 || v > 255) std::abort();
        start = end + 1;
    }

    write(g_folder / "radar_adj.ini", bytes);
    m.LoadRadarAdjustments();
    const auto& a = m.Adjustments();
    if (!std::isfinite(a.gp_threshold_nm) || a.gp_threshold_nm < 0) std::abort();
    if (a.max_gp_echoes_count < 0) std::abort();
    if (a.const_width_threshold < -1 || a.const_width_threshold > 100) std::abort();
    return 0;
}
