// Speed goals of the AIO store and the overlay's symbol sets, each beside its peer in the same run:
// - the notices of a view rectangle with their OBJNAM, read through the store's workspace from a store of
//   2,000 notices (50 cells of 40), against the same R*Tree query in plain SQLite reading the rows: at
//   most three times as long;
// - the first GetSymbolSetCatalog of a fresh AIO manager (configuration, two catalogues, two symbol sets,
//   24 colour writes): at most 20 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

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

struct Home {
    fs::path dir, store;
    GeoRect view;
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
        GeoRect e;
        ok = testing::writeNoticeStore(
            store, dir / "cells", kCells,
            [](OGRFeature& f, int, const char* kind, int i) { f.SetField("OBJNAM", (std::string(kind) + " " + std::to_string(i) + "/24").c_str()); }, &e);
        // The view: the middle quarter of the cells' extent.
        const std::int32_t w = (e.lon2 - e.lon1) / 4, h = (e.lat2 - e.lat1) / 4;
        view = {e.lon1 + w, e.lat1 + h, e.lon2 - w, e.lat2 - h};
    }
    ~Home() { fs::remove_all(dir); }
};

Home& home()
{
    static Home h;
    return h;
}

void BM_ViewNoticesThroughTheWorkspace(benchmark::State& state)
{
    Home& h = home();
    if (!h.ok) return state.SkipWithError("no store");
    sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactory> factory;
    sdk::SDKRefPtr<sdk::gdb::IWorkspace> ws;
    if (sdk::CreateSdkComponent("SencGdbWorkspaceFactoryCID", "IWorkspaceFactory", factory) != sdk::kSdkOk ||
        factory->OpenFolder(h.store.string(), 0, ws.put()) != sdk::kSdkOk)
        return state.SkipWithError("no workspace");
    const sdk::gdb::Envelope area{h.view.lon1, h.view.lat1, h.view.lon2, h.view.lat2};
    std::size_t n = 0;
    for (auto _ : state) {
        n = 0;
        sdk::SDKRefPtr<sdk::gdb::IEnumFeature> list;
        if (ws->QueryFeatures(&area, {21384, 21385, 21386}, list.put()) != sdk::kSdkOk) continue;
        for (sdk::SDKRefPtr<sdk::gdb::IFeature> f; list->Next(f.put()) == sdk::kSdkOk;) {
            sdk::SDKAny name;
            if (f->GetAttribute(116, name) == sdk::kSdkOk) n += sdk::GetAnyValue<std::string>(name).size() > 0;
        }
        benchmark::DoNotOptimize(n);
    }
    state.counters["notices"] = static_cast<double>(n);
}
BENCHMARK(BM_ViewNoticesThroughTheWorkspace)->Unit(benchmark::kMillisecond);

void BM_ViewNoticesPlainSqliteRTree(benchmark::State& state)
{
    Home& h = home();
    if (!h.ok) return state.SkipWithError("no store");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((h.store / "charts.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return state.SkipWithError("open");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT o.id, o.class, o.geometry, o.attributes FROM object_index r JOIN objects o ON o.id = r.id "
                       "WHERE r.lon1 <= ?3 AND r.lon2 >= ?1 AND r.lat1 <= ?4 AND r.lat2 >= ?2 AND o.class IN (21384, 21385, 21386)",
                       -1, &st, nullptr);
    std::size_t n = 0;
    for (auto _ : state) {
        n = 0;
        sqlite3_bind_int(st, 1, h.view.lon1);
        sqlite3_bind_int(st, 2, h.view.lat1);
        sqlite3_bind_int(st, 3, h.view.lon2);
        sqlite3_bind_int(st, 4, h.view.lat2);
        while (sqlite3_step(st) == SQLITE_ROW) {
            n += static_cast<std::size_t>(sqlite3_column_bytes(st, 2) > 0 && sqlite3_column_bytes(st, 3) > 0);
        }
        sqlite3_reset(st);
        benchmark::DoNotOptimize(n);
    }
    state.counters["notices"] = static_cast<double>(n);
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_ViewNoticesPlainSqliteRTree)->Unit(benchmark::kMillisecond);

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
