// Speed of the chart import layer.
//  - BM_ImportS58Sets: every file of every enc/s58 exchange set, one file per call, through
//    S57Importer::ImportExchangeSet into a fresh chart database with the standard verifier (checks, staged
//    re-reads of the updates, the transactions, the events and notes).
//  - BM_Ogr2ogrS58Sets: GDAL's own ogr2ogr writing each base cell of the same sets (its updates applied)
//    into an SQLite file, in the same run. Goal: the import within 2x of it.
//    Both are timed on the wall clock: ogr2ogr runs in child processes, whose time the benchmark's own
//    CPU clock never sees (it then ran for minutes to gather its minimum time from the parent's waiting).
//  - BM_RefreshAndSave10000: the installed-cell state of a database of 10,000 cells read from the engine
//    and saved as its state file. Goal: <= 50 ms.
// Run the Release build: bench_s57importer [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "bench/ChartEngineHome.h"

#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orveld;
namespace fs = std::filesystem;

namespace {

using orveld::bench::home;
using orveld::bench::testData;

// The files of each ENC_ROOT below enc/s58, in name order, each copied into a one-file exchange set.
std::vector<std::pair<std::string, std::string>> oneFileSets() {
    static std::vector<std::pair<std::string, std::string>> sets;
    if (!sets.empty()) return sets;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(testData() / "enc" / "s58" / "datasets")) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && e.path().parent_path().filename() == "ENC_ROOT" && ext.size() == 4 &&
            std::all_of(ext.begin() + 1, ext.end(), ::isdigit) && e.path().stem() != "CATALOG")
            files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    int n = 0;
    for (const auto& f : files) {
        const fs::path folder = home().dir / "media" / std::to_string(n++);
        fs::create_directories(folder);
        fs::copy_file(f, folder / f.filename(), fs::copy_options::overwrite_existing);
        fs::permissions(folder / f.filename(), fs::perms::owner_read | fs::perms::owner_write);
        sets.emplace_back(folder.string() + "/", f.stem().string());
    }
    return sets;
}

void BM_ImportS58Sets(benchmark::State& state) {
    const auto sets = oneFileSets();
    int round = 0;
    std::size_t loaded = 0;
    for (auto _ : state) {
        const std::string name = "(S57 Bench " + std::to_string(round++) + ")";
        const std::string folder = (home().dir / "Charts" / name).string() + "/";
        S57Importer importer;
        importer.ignoreErrors = true;
        importer.BeginLoading();
        loaded = 0;
        for (const auto& [set, cell] : sets)
            if (importer.ImportExchangeSet(set, name, cell, folder, 0)) ++loaded;
        state.PauseTiming();
        (void)chartengine::DatabaseManager().Unregister(name);
        std::error_code ec;
        fs::remove_all(folder, ec);
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(sets.size());
    state.counters["imported"] = static_cast<double>(loaded);
}
BENCHMARK(BM_ImportS58Sets)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Ogr2ogrS58Sets(benchmark::State& state) {
    std::vector<fs::path> bases;
    for (const auto& e : fs::recursive_directory_iterator(testData() / "enc" / "s58" / "datasets"))
        if (e.is_regular_file() && e.path().extension() == ".000" && e.path().parent_path().filename() == "ENC_ROOT")
            bases.push_back(e.path());
    std::sort(bases.begin(), bases.end());
    const fs::path out = home().dir / "ogr";
    fs::create_directories(out);
    for (auto _ : state) {
        for (const auto& b : bases) {
            const fs::path target = out / (b.stem().string() + ".sqlite");
            std::error_code ec;
            fs::remove(target, ec);
            const std::string command = "ogr2ogr -f SQLite '" + target.string() + "' '" + b.string() + "' >/dev/null 2>&1";
            benchmark::DoNotOptimize(std::system(command.c_str()));
        }
    }
    state.counters["cells"] = static_cast<double>(bases.size());
}
BENCHMARK(BM_Ogr2ogrS58Sets)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// A registered database of 10,000 cells (records only: the state needs no objects).
const std::string& bigDatabase() {
    static const std::string name = [] {
        (void)home();
        const std::string n = "(S63-BENCH)";
        if (chartengine::RegisterChartDatabase(os::Registry::machine(), n, "Charts\\" + n, "bench") != com::S_OK) std::abort();
        chartengine::ChartDatabasePtr db;
        if (chartengine::DatabaseManager().OpenDatabase(n, db) != com::S_OK) std::abort();
        const fs::path file = db->Folder() / chartengine::ChartDatabase::kFileName;
        db.reset();
        sqlite3* raw = nullptr;
        if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) std::abort();
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO cells(name, file_name, edition, update_number, issue_date, update_date, scale, intended_usage, "
                           "agency, kind, lon1, lat1, lon2, lat2, coverage, object_count, base_update_number) "
                           "VALUES(?, ?, 3, 7, '20240105', '20231201', 22000, 5, 550, 0, 0, 0, 1, 1, x'', 0, 0)",
                           -1, &st, nullptr);
        char cell[16];
        for (int i = 0; i < 10000; ++i) {
            std::snprintf(cell, sizeof cell, "GB%06d", i);
            const std::string file = std::string(cell) + ".000";
            sqlite3_bind_text(st, 1, cell, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, file.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE) std::abort();
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        return n;
    }();
    return name;
}

void BM_RefreshAndSave10000(benchmark::State& state) {
    const std::string& name = bigDatabase();
    S63Manager manager;
    std::size_t cells = 0;
    for (auto _ : state) {
        DatabaseStateMap map;
        if (manager.RefreshDatabaseState(name, map, nullptr) != 0 || manager.SaveDatabaseContents(name, map) != 0) std::abort();
        cells = map.size();
    }
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_RefreshAndSave10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
