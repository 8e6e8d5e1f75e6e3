// Command line of render_charts (developer tool): where the cells are, where the pictures go, their
// size and symbols, and which cells. Header-only so that the tests read the same rules.
//
// Example:
//   std::string error;
//   auto options = parseRenderChartsOptions({"--out", "/tmp/charts", "AA3MSPAN"}, "/data/enc", error);
//   if (!options) { std::fprintf(stderr, "%s\n", error.c_str()); return 2; }
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orveld::chartengine {

struct RenderChartsOptions {
    std::filesystem::path enc;                 // folder searched for S-57 base cells (*.000)
    std::filesystem::path out = "charts";      // below the current folder unless given
    int width = 1024;
    int height = 768;
    bool simplified = false;
    bool help = false;
    std::vector<std::string> cells;            // cell names; empty = every cell found
};

inline constexpr const char* kRenderChartsUsage =
    "Usage: render_charts [OPTION]... [CELL]...\n"
    "Imports the S-57 cells found below the cell folder into a temporary chart database and draws each\n"
    "cell at three scales (whole cell, compilation scale, four times closer) in day, dusk and night into\n"
    "PNG files <cell>_<scale>_<day|dusk|night>.png.\n"
    "\n"
    "  --enc FOLDER    where the cells are (default: enc of the public test data)\n"
    "  --out FOLDER    where the pictures go (default: ./charts, created when missing)\n"
    "  --size WxH      picture size in pixels (default 1024x768)\n"
    "  --simplified    simplified symbols\n"
    "  --help          this text\n"
    "  CELL            draw only these cells (e.g. AA3MSPAN); default every cell\n";

// The options of args (without the program name); nullopt with a message for a command line that
// cannot be followed.
[[nodiscard]] inline std::optional<RenderChartsOptions> parseRenderChartsOptions(const std::vector<std::string>& args,
                                                                                const std::filesystem::path& defaultEnc,
                                                                                std::string& error)
{
    RenderChartsOptions o;
    o.enc = defaultEnc;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "render_charts: " + a + " needs a value (see --help)";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--enc") {
            if (!value(v)) return std::nullopt;
            o.enc = v;
        } else if (a == "--out") {
            if (!value(v)) return std::nullopt;
            o.out = v;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            int w = 0, h = 0;
            char end = 0;
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &end) != 2 || w < 16 || h < 16 || w > 16384 || h > 16384) {
                error = "render_charts: --size takes WIDTHxHEIGHT in pixels (16..16384), not \"" + v + "\"";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--simplified") {
            o.simplified = true;
        } else if (!a.empty() && a[0] == '-') {
            error = "render_charts: unknown option " + a + " (see --help)";
            return std::nullopt;
        } else {
            o.cells.push_back(a);
        }
    }
    return o;
}

}  // namespace orveld::chartengine
