// import_charts: imports the S-57 cells below a folder into a chart database of a program folder and
// installs it there for the chart program: the engine's registry values, the database list entry (made the
// current database when there is none) and the presentation keys.
//
// Usage: import_charts --home PROGRAM_FOLDER --enc CELL_FOLDER [--name DATABASE]
//        import_charts --medium FOLDER --enc CELL_FOLDER [--name DATABASE] [--edition N]
//   The database lies in PROGRAM_FOLDER/Charts/DATABASE (default name "TestENC") and is registered with the
//   relative folder "Charts\DATABASE", so the program folder can be moved. With --medium the database is
//   made in FOLDER as an installation medium for the configuration program (its name and edition stored
//   in it, default edition 1) and registered nowhere.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

using namespace orveld;
using namespace orveld::chartengine;

int main(int argc, char** argv)
{
    std::filesystem::path home;
    std::filesystem::path enc;
    std::filesystem::path medium;
    std::string name = "TestENC";
    long edition = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--home" && i + 1 < argc) home = argv[++i];
        else if (a == "--enc" && i + 1 < argc) enc = argv[++i];
        else if (a == "--name" && i + 1 < argc) name = argv[++i];
        else if (a == "--medium" && i + 1 < argc) medium = argv[++i];
        else if (a == "--edition" && i + 1 < argc) edition = std::strtol(argv[++i], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: import_charts --home PROGRAM_FOLDER --enc CELL_FOLDER [--name DATABASE]\n"
                                 "       import_charts --medium FOLDER --enc CELL_FOLDER [--name DATABASE] [--edition N]\n");
            return 2;
        }
    }
    if (!medium.empty() && !enc.empty() && IsValidDatabaseName(name) && edition >= 0 && edition <= INT32_MAX) {
        std::vector<std::filesystem::path> cells;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(enc, ec); !ec && it != std::filesystem::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".000") cells.push_back(it->path());
        std::sort(cells.begin(), cells.end());
        int imported = 0;
        {
            auto db = com::makeComObject<ChartDatabase>();
            if (db->Open(medium, name) != com::S_OK) {
                std::fprintf(stderr, "cannot open the chart database: %s\n", db->LastError().c_str());
                return 1;
            }
            for (const auto& cell : cells) {
                const auto r = db->ImportCell(cell);
                if (r.result == com::S_OK) ++imported;
                else std::fprintf(stderr, "%s\n", r.message.c_str());
            }
        }
        if (WriteMediumIdentity(medium, name, static_cast<std::int32_t>(edition)) != com::S_OK) {
            std::fprintf(stderr, "cannot mark %s as a medium\n", medium.c_str());
            return 1;
        }
        std::printf("%d of %zu cells imported into the medium %s (database \"%s\", edition %ld)\n", imported, cells.size(),
                    medium.c_str(), name.c_str(), edition);
        return imported > 0 ? 0 : 1;
    }
    if (home.empty() || enc.empty() || name.empty()) {
        std::fprintf(stderr, "usage: import_charts --home PROGRAM_FOLDER --enc CELL_FOLDER [--name DATABASE]\n"
                             "       import_charts --medium FOLDER --enc CELL_FOLDER [--name DATABASE] [--edition N]\n");
        return 2;
    }
    std::error_code ec;
    home = std::filesystem::absolute(home, ec);
    std::filesystem::create_directories(home, ec);
    os::setProgramFolder(home);

    std::vector<std::filesystem::path> cells;
    for (auto it = std::filesystem::recursive_directory_iterator(enc, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".000") cells.push_back(it->path());
    std::sort(cells.begin(), cells.end());
    if (cells.empty()) {
        std::fprintf(stderr, "no S-57 cells (*.000) below %s\n", enc.c_str());
        return 1;
    }

    const std::string relative = "Charts\\" + name;
    auto db = com::makeComObject<ChartDatabase>();
    if (db->Open(os::mapPath(relative), name) != com::S_OK) {
        std::fprintf(stderr, "cannot open the chart database: %s\n", db->LastError().c_str());
        return 1;
    }
    int imported = 0;
    for (const auto& cell : cells) {
        const auto r = db->ImportCell(cell);
        if (r.result == com::S_OK) ++imported;
        else std::fprintf(stderr, "%s\n", r.message.c_str());
    }
    db->Close();

    auto& registry = os::Registry::machine();
    if (RegisterChartEngine(registry) != com::S_OK ||
        RegisterChartDatabase(registry, name, relative, "S-57 cells from " + enc.filename().string()) != com::S_OK) {
        std::fprintf(stderr, "cannot register the chart database in %s\n", (home / "registry.dat").c_str());
        return 1;
    }
    std::printf("%d of %zu cells imported into %s (database \"%s\")\n", imported, cells.size(),
                os::mapPath(relative).c_str(), name.c_str());
    return imported > 0 ? 0 : 1;
}
