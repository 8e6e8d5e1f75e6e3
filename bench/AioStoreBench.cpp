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
        const fs::path aa500003 = testing::testDataFolder() / "enc/s58/datasets/AA500003/ENC_ROOT/AA500003.000";
        std::vector<chartengine::testsupport::FeatureConversion> notices;
        for (int i = 0; i < 28; ++i)
            notices.push_back({"DEPARE", i, "AIOTMP", [i](OGRFeature& f) { f.SetField("OBJNAM", ("T " + std::to_string(i) + "/24").c_str()); }, 3});
        for (int i = 0; i < 12; ++i)
            notices.push_back({"DEPCNT", i, "AIOPRE", [i](OGRFeature& f) { f.SetField("OBJNAM", ("P " + std::to_string(i) + "/24").c_str()); }, 2});
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        if (db->Open(store, "AIO") != com::S_OK) return;
        std::string error;
        for (int c = 0; c < kCells; ++c) {
            char name[16];
            std::snprintf(name, sizeof name, "GB8%05d.000", c);
            const fs::path cell = dir / "cells" / name;
            fs::create_directories(cell.parent_path());
            if (!chartengine::testsupport::writeConvertedCell(aa500003, cell, notices,
                                                              {"S57_EXPP=1", "S57_INTU=5", "S57_EDTN=1", "S57_UPDN=0", "S57_UADT=20240101",
                                                               "S57_ISDT=20240101", "S57_AGEN=540", "S57_CSCL=22000", "S57_COMF=10000000"},
                                                              &error) ||
                db->ImportCell(cell).result != com::S_OK)
                return;
        }
        // The view: the middle quarter of the cells' extent.
        const auto e = db->Cells().front().extent;
        const std::int32_t w = (e.lon2 - e.lon1) / 4, h = (e.lat2 - e.lat1) / 4;
        view = {e.lon1 + w, e.lat1 + h, e.lon2 - w, e.lat2 - h};
        db->Close();
        sdk::RootCatalogue cat;
        cat.name = "AIO";
        ok = sdk::WriteRootCatalogue(store, cat);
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
