// Speed goals of the AIO store and the overlay's symbol sets, each beside its peer in the same run:
// - the notices of a view rectangle with their OBJNAM, read through the store's workspace from a store of
//   2,000 notices (50 cells of 40), against the same R*Tree query in plain SQLite reading the rows: at
//   most three times as long. One iteration walks nine rectangles of different sizes and places, the same
//   sequence on both sides, more than the store's selection cache keeps, so neither side can answer from
//   a remembered selection; before timing, both sides must give the same features for every rectangle and
//   the plain query must run its outer loop over the R*Tree. The repeated single view shows what the
//   store's cache gives a view that is drawn again unchanged, for comparison only;
// - the first GetSymbolSetCatalog of a fresh AIO manager (configuration, two catalogues, two symbol sets,
//   24 colour writes): at most 20 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <sqlite3.h>

#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/tests/GdalTestCell.h"
#include "testing/AioFixtures.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencFeatures.h"
#include "platform/davodo/SencStore.h"
#include "platform/os/Paths.h"
#include "testing/TestData.h"

namespace {

using namespace orveld;
namespace fs = std::filesystem;

constexpr int kCells = 50;
const std::vector<std::int32_t> kNoticeClasses = {21384, 21385, 21386};

// The plain peer: the R*Tree forced as the outer loop (CROSS JOIN keeps SQLite's join order), each hit
// joined to its object row by id.
const char* const kPlainQuery =
    "SELECT o.id, o.class, o.geometry, o.attributes FROM object_index r CROSS JOIN objects o ON o.id = r.id "
    "WHERE r.lon2 >= ?1 AND r.lon1 <= ?3 AND r.lat2 >= ?2 AND r.lat1 <= ?4 AND o.class IN (21384, 21385, 21386)";

struct Home {
    fs::path dir, store;
    GeoRect extent;
    std::vector<GeoRect> views;          // walked in this order by both sides
    std::vector<std::size_t> expected;   // notices in each view, agreed by both sides
    std::string error;                   // why the comparison cannot run
    bool ok = false;
    Home()
    {
        dir = fs::temp_directory_path() / ("orveld-bench-aiostore-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Davodo");
        std::ofstream(dir / "Davodo" / "sdk.ini") << "[config]\r\ngeodatabase/root_path=Charts/geodatabase\r\n"
                                                     "global/program_files/root_path=Davodo\r\nportrayal/root_path=portrayal\r\n"
                                                     "portrayal/s52/path=s52/s52.pct\r\nportrayal/aio/path=aio/aio.pct\r\n";
        fs::copy(ORVELD_PORTRAYAL_DATA, dir / "Davodo/portrayal", fs::copy_options::recursive);
        os::setProgramFolder(dir);
        sdk::resetSdkConfigForTesting();
        store = dir / "Charts/geodatabase/AIO";
        ok = testing::writeNoticeStore(
            store, dir / "cells", kCells,
            [](OGRFeature& f, int, const char* kind, int i) { f.SetField("OBJNAM", (std::string(kind) + " " + std::to_string(i) + "/24").c_str()); },
            &extent, &error);
        if (!ok) return;
        // Parts of the cells' extent given in sixteenths (west, south, east, north): the whole, the middle
        // quarter, two corners, a small and a tiny middle, two strips and one reaching past the edge.
        const std::int32_t w = (extent.lon2 - extent.lon1) / 16, h = (extent.lat2 - extent.lat1) / 16;
        const int parts[][4] = {{0, 0, 16, 16}, {4, 4, 12, 12}, {0, 8, 8, 16}, {8, 0, 16, 8}, {6, 6, 10, 10},
                                {0, 6, 16, 8}, {10, 0, 12, 16}, {12, 12, 20, 20}, {8, 8, 9, 9}};
        for (const auto& p : parts)
            views.push_back({extent.lon1 + p[0] * w, extent.lat1 + p[1] * h, extent.lon1 + p[2] * w, extent.lat1 + p[3] * h});
    }
    ~Home() { fs::remove_all(dir); }
};

Home& home()
{
    static Home h;
    return h;
}

sdk::SDKRefPtr<sdk::gdb::IWorkspace> openWorkspace(const Home& h)
{
    sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactory> factory;
    sdk::SDKRefPtr<sdk::gdb::IWorkspace> ws;
    if (sdk::CreateSdkComponent("SencGdbWorkspaceFactoryCID", "IWorkspaceFactory", factory) != sdk::kSdkOk ||
        factory->OpenFolder(h.store.string(), 0, ws.put()) != sdk::kSdkOk)
        return {};
    return ws;
}

// The notices of one view with a non-empty OBJNAM through the workspace; their object ids when asked.
std::size_t workspaceNotices(sdk::gdb::IWorkspace& ws, const GeoRect& view, std::set<std::int64_t>* ids = nullptr)
{
    const sdk::gdb::Envelope area{view.lon1, view.lat1, view.lon2, view.lat2};
    std::size_t n = 0;
    sdk::SDKRefPtr<sdk::gdb::IEnumFeature> list;
    if (ws.QueryFeatures(&area, kNoticeClasses, list.put()) != sdk::kSdkOk) return 0;
    for (sdk::SDKRefPtr<sdk::gdb::IFeature> f; list->Next(f.put()) == sdk::kSdkOk;) {
        sdk::SDKAny name;
        if (f->GetAttribute(116, name) != sdk::kSdkOk || sdk::GetAnyValue<std::string>(name).empty()) continue;
        ++n;
        sdk::gdb::ObjectID id;
        if (ids && f->GetObjectID(id) == sdk::kSdkOk) ids->insert(id.id1);
    }
    return n;
}

struct PlainStore {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    std::string error;
    explicit PlainStore(const Home& h)
    {
        if (sqlite3_open_v2((h.store / "charts.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, kPlainQuery, -1, &st, nullptr) != SQLITE_OK)
            error = "plain query: " + std::string(db ? sqlite3_errmsg(db) : "no database");
    }
    ~PlainStore()
    {
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // The rows of one view with geometry and attributes; their ids when asked.
    std::size_t notices(const GeoRect& view, std::set<std::int64_t>* ids = nullptr)
    {
        std::size_t n = 0;
        sqlite3_bind_int(st, 1, view.lon1);
        sqlite3_bind_int(st, 2, view.lat1);
        sqlite3_bind_int(st, 3, view.lon2);
        sqlite3_bind_int(st, 4, view.lat2);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_bytes(st, 2) <= 0 || sqlite3_column_bytes(st, 3) <= 0) continue;
            ++n;
            if (ids) ids->insert(sqlite3_column_int64(st, 0));
        }
        sqlite3_reset(st);
        return n;
    }
    // The query plan, one line per step; empty when it cannot be read.
    std::vector<std::string> plan()
    {
        std::vector<std::string> lines;
        sqlite3_stmt* explain = nullptr;
        if (sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + kPlainQuery).c_str(), -1, &explain, nullptr) == SQLITE_OK)
            while (sqlite3_step(explain) == SQLITE_ROW) lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(explain, 3)));
        sqlite3_finalize(explain);
        return lines;
    }
};

// Once per run, before any timing: the plain query's outer loop is an R*Tree search (index 2; index 1 would
// be a lookup by id) and both sides give the same notices for every view.
bool comparisonChecked(std::string& error)
{
    static const std::string result = [] {
        Home& h = home();
        if (!h.ok) return "no store: " + h.error;
        PlainStore plain(h);
        if (!plain.error.empty()) return plain.error;
        const auto plan = plain.plan();
        for (const auto& line : plan) std::fprintf(stderr, "plain query plan: %s\n", line.c_str());
        if (plan.empty() || plan.front().rfind("SCAN r VIRTUAL TABLE INDEX 2:", 0) != 0)
            return std::string("the plain query does not search the R*Tree first");
        auto ws = openWorkspace(h);
        if (!ws) return std::string("no workspace");
        for (const GeoRect& v : h.views) {
            std::set<std::int64_t> ours, theirs;
            const std::size_t n = workspaceNotices(*ws, v, &ours);
            (void)plain.notices(v, &theirs);
            if (ours != theirs || n != ours.size())
                return "the two sides differ in a view: " + std::to_string(ours.size()) + " against " + std::to_string(theirs.size());
            h.expected.push_back(n);
        }
        std::fprintf(stderr, "notices per view:");
        for (const std::size_t n : h.expected) std::fprintf(stderr, " %zu", n);
        std::fprintf(stderr, "\n");
        return std::string();
    }();
    error = result;
    return result.empty();
}

void BM_ViewNoticesThroughTheWorkspace(benchmark::State& state)
{
    std::string error;
    if (!comparisonChecked(error)) return state.SkipWithError(error.c_str());
    Home& h = home();
    auto ws = openWorkspace(h);
    if (!ws) return state.SkipWithError("no workspace");
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (std::size_t i = 0; i < h.views.size(); ++i) {
            const std::size_t n = workspaceNotices(*ws, h.views[i]);
            if (n != h.expected[i]) return state.SkipWithError("a view gave other notices than before");
            total += n;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["notices"] = static_cast<double>(total);
}
BENCHMARK(BM_ViewNoticesThroughTheWorkspace)->Unit(benchmark::kMillisecond);

void BM_ViewNoticesPlainSqliteRTree(benchmark::State& state)
{
    std::string error;
    if (!comparisonChecked(error)) return state.SkipWithError(error.c_str());
    Home& h = home();
    PlainStore plain(h);
    if (!plain.error.empty()) return state.SkipWithError(plain.error.c_str());
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (std::size_t i = 0; i < h.views.size(); ++i) {
            const std::size_t n = plain.notices(h.views[i]);
            if (n != h.expected[i]) return state.SkipWithError("a view gave other notices than before");
            total += n;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["notices"] = static_cast<double>(total);
}
BENCHMARK(BM_ViewNoticesPlainSqliteRTree)->Unit(benchmark::kMillisecond);

// For comparison only: one view asked nine times, as a chart drawn again unchanged asks it.
void BM_SameViewRepeatedThroughTheWorkspace(benchmark::State& state)
{
    std::string error;
    if (!comparisonChecked(error)) return state.SkipWithError(error.c_str());
    Home& h = home();
    auto ws = openWorkspace(h);
    if (!ws) return state.SkipWithError("no workspace");
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (std::size_t i = 0; i < h.views.size(); ++i) total += workspaceNotices(*ws, h.views[1]);
        benchmark::DoNotOptimize(total);
    }
    state.counters["notices"] = static_cast<double>(total);
}
BENCHMARK(BM_SameViewRepeatedThroughTheWorkspace)->Unit(benchmark::kMillisecond);

void BM_FirstSymbolSetCatalog(benchmark::State& state)
{
    (void)home();
    DavodoSdkVersion = 154;
    for (auto _ : state) {
        auto manager = davodo::DavodoAIOManager::GetInstance();
        sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> catalog;
        if (manager->GetSymbolSetCatalog(catalog) != sdk::kSdkOk) state.SkipWithError("no catalogue");
        benchmark::DoNotOptimize(catalog.get());
    }
}
BENCHMARK(BM_FirstSymbolSetCatalog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
