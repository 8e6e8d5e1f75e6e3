// Speed goals of the AIO notices window's panel over a store of 2,000 notices (50 cells of 40), each beside
// its peer in the same run:
// - listing 200 picked notices (FillFeatureList: read by id, attributes, sort, grid): at most 50 ms; peer:
//   reading the same 200 notices by id with their OBJNAM alone;
// - finding the last notice of the store by name (FindNotice): at most 100 ms; peer: one pass over every
//   notice of the store reading its OBJNAM.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "chartprogram/aio/AioInspectorPanel.h"
#include "chartprogram/chartview/MapManager.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/tests/GdalTestCell.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencStore.h"
#include "platform/os/Paths.h"
#include "testing/TestData.h"

namespace {

using namespace orveld;
namespace fs = std::filesystem;

constexpr int kCells = 50;

struct Home {
    fs::path dir;
    AioFeatures all;
    bool ok = false;
    Home()
    {
        dir = fs::temp_directory_path() / ("orveld-bench-aiowindow-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Davodo");
        std::ofstream(dir / "Davodo" / "sdk.ini") << "[config]\r\ngeodatabase/root_path=Charts/geodatabase\r\n";
        os::setProgramFolder(dir);
        sdk::resetSdkConfigForTesting();
        const fs::path store = dir / "Charts/geodatabase/AIO";
        const fs::path aa500003 = testing::testDataFolder() / "enc/s58/datasets/AA500003/ENC_ROOT/AA500003.000";
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        if (db->Open(store, "AIO") != com::S_OK) return;
        std::string error;
        for (int c = 0; c < kCells; ++c) {
            std::vector<chartengine::testsupport::FeatureConversion> notices;
            auto named = [c](std::string kind, int i) {
                return [=](OGRFeature& f) {
                    f.SetField("OBJNAM", (kind + " " + std::to_string(i) + "/24 C " + std::to_string(c) + ";").c_str());
                    f.SetField("INFORM", "Notice information text of a usual length for the grid's description column");
                    f.SetField("ENCAFF", "GB500003");
                };
            };
            for (int i = 0; i < 28; ++i) notices.push_back({"DEPARE", i, "AIOTMP", named("T", i), 3});
            for (int i = 0; i < 12; ++i) notices.push_back({"DEPCNT", i, "AIOPRE", named("P", i), 2});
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
        db->Close();
        sdk::RootCatalogue cat;
        cat.name = "AIO";
        if (!sdk::WriteRootCatalogue(store, cat)) return;
        DavodoSdkVersion = 154;
        auto ws = workspace();
        sdk::SDKRefPtr<sdk::gdb::IEnumFeature> list;
        if (!ws || ws->QueryFeatures(nullptr, {21385, 21386}, list.put()) != sdk::kSdkOk) return;
        for (sdk::SDKRefPtr<sdk::gdb::IFeature> f; list->Next(f.put()) == sdk::kSdkOk;) {
            sdk::gdb::ObjectID id;
            f->GetObjectID(id);
            all.push_back(AioFeatureId{static_cast<std::int32_t>(id.id1), static_cast<std::int32_t>(id.id2)});
        }
        ok = all.size() == 40u * kCells;
    }
    ~Home() { fs::remove_all(dir); }
    static sdk::gdb::IWorkspaceSP workspace()
    {
        sdk::gdb::IWorkspaceSP ws;
        davodo::DavodoAIOWorkspaceProviderSP provider;
        auto manager = davodo::DavodoAIOManager::GetInstance();
        if (manager && manager->GetWorkspaceProvider(provider) == sdk::kSdkOk && provider) (void)provider->GetWorkspace(ws);
        return ws;
    }
};

Home& home()
{
    static Home h;
    return h;
}

// A window of one grid, the panel's only control for listing.
struct BenchGrid final : davodo::AioGridView {
    std::int32_t rows = 2, selected = 1, top = 1;
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> cells;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> objects;
    std::int32_t ColumnCount() const override { return 5; }
    std::int32_t RowCount() const override { return rows; }
    void SetRowCount(std::int32_t r) override { rows = r; }
    std::string Cell(std::int32_t c, std::int32_t r) const override
    {
        auto it = cells.find({c, r});
        return it == cells.end() ? std::string() : it->second;
    }
    void SetCell(std::int32_t c, std::int32_t r, const std::string& t) override { cells[{c, r}] = t; }
    std::int32_t CellObject(std::int32_t c, std::int32_t r) const override
    {
        auto it = objects.find({c, r});
        return it == objects.end() ? 0 : it->second;
    }
    void SetCellObject(std::int32_t c, std::int32_t r, std::int32_t o) override { objects[{c, r}] = o; }
    void SelectRow(std::int32_t r) override { selected = r; }
    std::int32_t SelectedRow() const override { return selected; }
    std::int32_t VisibleRowCount() const override { return 8; }
    std::int32_t TopRow() const override { return top; }
    void SetTopRow(std::int32_t r) override { top = r; }
    void SetRowHeight(std::int32_t, std::int32_t) override {}
};
struct Window final : davodo::AioInspectorView {
    BenchGrid grid;
    davodo::AioGridView* Grid() override { return &grid; }
    davodo::AioListView* AttributeList() override { return nullptr; }
    davodo::AioMemoView* TextMemo() override { return nullptr; }
    davodo::AioMemoView* StatusMemo() override { return nullptr; }
    davodo::AioTabsView* Tabs() override { return nullptr; }
    davodo::AioPictureView* Picture() override { return nullptr; }
    std::int32_t LastTabIndex() const override { return 1; }
    void SetLastTabIndex(std::int32_t) override {}
    void TabControlChange() override {}
    void ShowFeatures(const GeoPoint&, const AioFeatures&, AioFeatureId) override {}
    void SetDetailsDown(bool) override {}
    void ButtonDetailsClick() override {}
};

AioFeatures picked200(const Home& h)
{
    // Every tenth notice: 200 spread over the store.
    AioFeatures out;
    for (std::size_t i = 0; i < h.all.size(); i += 10) out.push_back(h.all[i]);
    return out;
}

void BM_ListTwoHundredPickedNotices(benchmark::State& state)
{
    Home& h = home();
    if (!h.ok) return state.SkipWithError("no store");
    const AioFeatures picks = picked200(h);
    Window window;
    davodo::cEcsAioInspectorPanel panel(&window);
    for (auto _ : state) {
        panel.FillFeatureList(GeoPoint{}, picks, picks[100]);
        benchmark::DoNotOptimize(window.grid.rows);
    }
    state.counters["notices"] = static_cast<double>(panel.Features().size());
}
BENCHMARK(BM_ListTwoHundredPickedNotices)->Unit(benchmark::kMillisecond);

void BM_PeerReadTwoHundredNoticesById(benchmark::State& state)
{
    Home& h = home();
    if (!h.ok) return state.SkipWithError("no store");
    const AioFeatures picks = picked200(h);
    for (auto _ : state) {
        auto ws = Home::workspace();
        std::size_t n = 0;
        for (const AioFeatureId& id : picks) {
            sdk::SDKRefPtr<sdk::gdb::IFeature> f;
            sdk::SDKAny name;
            if (ws->GetFeature({static_cast<std::uint32_t>(id.id1), static_cast<std::uint32_t>(id.id2)}, f.put()) == sdk::kSdkOk &&
                f->GetAttribute(116, name) == sdk::kSdkOk)
                ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PeerReadTwoHundredNoticesById)->Unit(benchmark::kMillisecond);

void BM_FindTheLastNoticeByName(benchmark::State& state)
{
    Home& h = home();
    if (!h.ok) return state.SkipWithError("no store");
    davodo::cEcsAioInspectorPanel panel(nullptr);
    const std::string wanted = "P 11/24 C " + std::to_string(kCells - 1) + ";";
    bool found = false;
    for (auto _ : state) {
        double lat = 0, lon = 0;
        std::vector<std::string> affected;
        found = panel.FindNotice(wanted, lat, lon, {"GB500003"}, affected, true, true, true);
        benchmark::DoNotOptimize(lat);
    }
    if (!found) state.SkipWithError("not found");
}
BENCHMARK(BM_FindTheLastNoticeByName)->Unit(benchmark::kMillisecond);

void BM_PeerReadEveryNoticeName(benchmark::State& state)
{
    Home& h = home();
    if (!h.ok) return state.SkipWithError("no store");
    for (auto _ : state) {
        auto ws = Home::workspace();
        sdk::SDKRefPtr<sdk::gdb::IEnumFeature> list;
        std::size_t n = 0;
        if (ws->QueryFeatures(nullptr, {21385, 21386}, list.put()) == sdk::kSdkOk)
            for (sdk::SDKRefPtr<sdk::gdb::IFeature> f; list->Next(f.put()) == sdk::kSdkOk;) {
                sdk::SDKAny name;
                n += f->GetAttribute(116, name) == sdk::kSdkOk;
            }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PeerReadEveryNoticeName)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
