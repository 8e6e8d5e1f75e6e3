// Speed of the chart engine's data side over the public S-57 test cells:
//  - import: seconds per MB of S-57 (base cells and their updates) into a fresh chart database;
//  - area query: objects returned per second by a rectangle query over all imported cells.
// Run the Release build: bench_chartengine [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoQuery.h"

using namespace orveld;
using namespace orveld::chartengine;

namespace {

std::filesystem::path testData()
{
    // A variable that is set but empty counts as unset, so the folder compiled into the program is
    // used then.
    if (const char* env = std::getenv("ORVELD_TESTDATA"); env && *env) return env;
    return ORVELD_TESTDATA_DIR;
}

struct CellSet {
    std::vector<std::filesystem::path> cells;
    std::uint64_t bytes = 0;   // base files and their updates
};

const CellSet& cellSet()
{
    // The folder is walked once, on the first call, and later calls share the result. If the walk
    // cannot start, the iterator equals the end iterator and the set stays empty with zero bytes.
    static const CellSet set = [] {
        CellSet s;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(testData() / "enc", ec);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            if (!it->is_regular_file()) continue;
            const auto ext = it->path().extension().string();
            // Accepts a dot and exactly three digits: ".000" and ".001" pass, ".TXT" and ".0001"
            // do not. The casts are needed because isdigit is undefined for negative char values.
            if (ext.size() == 4 && ext[0] == '.' && std::isdigit(static_cast<unsigned char>(ext[1])) &&
                std::isdigit(static_cast<unsigned char>(ext[2])) && std::isdigit(static_cast<unsigned char>(ext[3]))) {
                // Only base files are listed for import; an update such as ".001" adds its size to
                // the byte total alone.
                if (ext == ".000") s.cells.push_back(it->path());
                s.bytes += it->file_size();
            }
        }
        return s;
    }();
    return set;
}

std::filesystem::path tempDir()
{
    // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/orveld-bench-XXXXXX";
    return mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path() / "orveld-bench";
}

void BM_ImportAllTestCells(benchmark::State& state)
{
    const auto& set = cellSet();
    std::int64_t objects = 0;
    for (auto _ : state) {
        // Making the folder, opening the database and cleaning up stay outside the measured time;
        // only the imports count.
        state.PauseTiming();
        const auto dir = tempDir();
        auto db = com::makeComObject<ChartDatabase>();
        if (db->Open(dir, "Bench") != com::S_OK) state.SkipWithError("cannot open database");
        state.ResumeTiming();
        for (const auto& cell : set.cells) objects += db->ImportCell(cell).objectCount;
        state.PauseTiming();
        // Lets go of the database before its folder is deleted beneath it.
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
    state.counters["MB"] = static_cast<double>(set.bytes) / 1e6;
    // The rate is megabytes per second, and kInvert turns it over: 20 MB in 4 s is 5 MB/s, shown
    // as 0.2 s per MB.
    state.counters["s_per_MB"] = benchmark::Counter(static_cast<double>(set.bytes) / 1e6 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["objects"] = static_cast<double>(objects) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_ImportAllTestCells)->Unit(benchmark::kMillisecond)->UseRealTime();

const ChartDatabasePtr& importedDatabase()
{
    // Filled once, outside the timed loop, and shared by both area queries and by repeated runs. A
    // failed open is kept as a null pointer, which callers must test.
    static const ChartDatabasePtr db = [] {
        auto d = com::makeComObject<ChartDatabase>();
        if (d->Open(tempDir(), "BenchQuery") != com::S_OK) return ChartDatabasePtr();
        for (const auto& cell : cellSet().cells) (void)d->ImportCell(cell);
        return ChartDatabasePtr(d);
    }();
    return db;
}

// Whole world (every object with geometry) and the extent of the largest cell.
void BM_AreaQuery(benchmark::State& state)
{
    const auto& db = importedDatabase();
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    GeoRect area = GeoRect::whole();
    if (state.range(0) == 1) {
        // The extent of the cell with the most objects: about one chart view.
        std::int64_t most = -1;
        // Starting from -1 lets even a cell without objects be chosen; on a tie the first one
        // stays. With no cells the area remains the whole world.
        for (const auto& c : db->Cells())
            if (c.objectCount > most) {
                most = c.objectCount;
                area = c.extent;
            }
    }
    GeoQuery q(db);
    q.SetArea(area);
    std::int64_t returned = 0;
    for (auto _ : state) {
        const auto objs = q.Objects();
        returned += static_cast<std::int64_t>(objs.size());
        benchmark::DoNotOptimize(objs.data());
    }
    // The total over all iterations, which the library divides by elapsed time to give objects per
    // second.
    state.SetItemsProcessed(returned);
    state.counters["objects_per_query"] = static_cast<double>(returned) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_AreaQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
