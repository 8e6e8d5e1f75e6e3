// The colour calibration's files as a disk or a careless installation may leave them: the input is read as
// a colour-table text file (.PAL), a Presentation Library input file (.COL) and a monitor characterisation
// file (.MON), and the calibration runs over it in each role beside a sound partner file (which writes the
// report with the input's output_format). A table that is read holds only known fields; levels of a computed
// table stay within 0..255.
#include "chartprogram/presentation/ColorCalibrator.h"
#include "platform/os/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* kMonitor =
    "[general]\ncount=2\ncoord=xy\nluminance=cd\nthreshold=1\nerror_marker=*\n"
    "output_format=%s;%s;%.4f;%.4f;%.1f;%d;%d;%d;%.2f%s\n[gamma]\nxr=0.64\nyr=0.33\nxg=0.30\nyg=0.60\nxb=0.15\nyb=0.06\n"
    "[red luminance]\n0=0\n128=6\n255=25\n[green luminance]\n0=0\n128=18\n255=75\n[blue luminance]\n0=0\n128=2\n255=10\n";
const char* kCol =
    "COLS   32CTUS  1.0 NIGHT\x1f\nCCIE   42NODTA0.28\x1f" "0.31\x1f" "1.2\x1fgrey\x1f\nCCIE   42CHRED0.48\x1f" "0.30\x1f"
    "1.2\x1fred\x1f\n****\n";

fs::path g_folder;

void write(const fs::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string templ = (fs::temp_directory_path() / "orveld-fuzz-colour-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    g_folder = templ;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_folder, ec);
    });
    fs::create_directories(g_folder / "Color");
    orveld::os::setProgramFolder(g_folder);
    orveld::setColorCalibratorLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path color = g_folder / "Color";
    const std::string input = (color / "input").string();
    write(input, bytes);

    for (const char* table : {"DAY", "DUSK", "NIGHT"}) {
        if (const auto t = orveld::ReadPalFile(input, table)) {
            std::vector<orveld::tagCALCOLOR> pairs;
            orveld::TableToCalColors(t.get(), &pairs);
            for (const auto& p : pairs)
                if (p.color > 0xFFFFFFu || p.index < -1 || p.index > 63) std::abort();
        }
        (void)orveld::read_color_table(input, table);
    }
    (void)orveld::ReadPhosphorChromaticities(input);
    char count[100];
    if (orveld::ReadConfigValue("general", "count", count, sizeof count, input))
        (void)orveld::ReadLuminanceTable(std::atoi(count) + 1, input);

    // Day: the input is both files; dusk: the input as monitor file; night: the input as Presentation
    // Library input file.
    write(color / "DAY.MON", bytes);
    write(color / "S52-DAY.COL", bytes);
    write(color / "DUSK.MON", bytes);
    write(color / "S52-DUSK.COL", kCol);
    write(color / "NIGHT.MON", kMonitor);
    write(color / "S52-NIGHT.COL", bytes);
    for (int type = 0; type < 3; ++type) {
        for (const char* report : {"S52-DAY.CAL", "S52-DUSK.CAL", "S52-NIGHT.CAL"}) fs::remove(color / report);
        std::vector<orveld::tagCALCOLOR> colours;
        if (orveld::GetCalibratedTable(type, &colours, false) != 0 && !colours.empty()) std::abort();
        for (const auto& c : colours)
            if (c.color > 0xFFFFFFu) std::abort();
    }
    return 0;
}
