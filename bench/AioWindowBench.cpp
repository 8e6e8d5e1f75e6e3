// Speed goals of the AIO notices window's panel over a store of 2,000 notices (50 cells of 40), each beside
// its peer in the same run:
// - listing 200 picked notices (FillFeatureList: read by id, attributes, sort, grid): at most 50 ms; peer:
//   reading the same 200 notices by id with their OBJNAM alone;
// - finding the last notice of the store by name (FindNotice): at most 100 ms; peer: one pass over every
//   notice of the store reading its OBJNAM;
// - showing the window (TDavodoAIOInspector) holding the 200 picked notices with one's details, from show()
//   to its first paint (offscreen): at most 100 ms (repeated shows; the window's first opening apart as
//   first_ms).
#include "bench/FirstApart.h"
#include "bench/WidgetBenchMain.h"
#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QTableWidget>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "chartprogram/aio/AioInspectorPanel.h"
#include "chartprogram/aio/AioNoticesWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "platform/chartengine/tests/GdalTestCell.h"
#include "testing/AioFixtures.h"
#include "testing/AioMemoryGrid.h"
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
        const auto fill = [](OGRFeature& f, int c, const char* kind, int i) {
            f.SetField("OBJNAM", (std::string(kind) + " " + std::to_string(i) + "/24 C " + std::to_string(c) + ";").c_str());
            f.SetField("INFORM", "Notice information text of a usual length for the grid's description column");
            f.SetField("ENCAFF", "GB500003");
        };
        if (!testing::writeNoticeStore(dir / "Charts/geodatabase/AIO", dir / "cells", kCells, fill)) return;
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
struct Window final : davodo::AioInspectorView {
    testing::AioMemoryGrid grid;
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
    window.grid.visible = 8;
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

// The main window's side of the notices window, doing nothing.
struct QuietHost final : AioNoticesHost {
    void LayoutPanels() override {}
    int MainWindowHeight() const override { return 1080; }
    void SetPickPosition(GeoPoint) override {}
    void SetDisplaySettingsCountdown(int) override {}
    void ShowChartInspector(const com::Variant&) override {}
};

// Counts the paint events of the widgets it watches.
struct PaintCount final : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void BM_ShowTheWindowToFirstPaint(benchmark::State& state)
{
    Home& h = home();
    if (!h.ok) return state.SkipWithError("no store");
    const AioFeatures picks = picked200(h);
    bench::mainWindowShownOnce();
    TDavodoAIOInspector window(std::make_unique<QuietHost>());
    // The grid's rows are painted in its viewport: a shown window whose grid painted nothing is no figure.
    PaintCount painted;
    window.FeatureGrid->viewport()->installEventFilter(&painted);
    int rows = 0;
    // The window system paints a newly shown window from the event loop, once it is exposed.
    const auto showOnce = [&] {
        const int before = painted.paints;
        window.show();
        for (int spins = 0; painted.paints == before && spins < 100000; ++spins) QApplication::processEvents();
    };
    // The window's first opening, apart from the repeated shows; the first iteration's show is no longer
    // the window's first, so the paint count check below allows for this one.
    window.ShowFeatures(GeoPoint{}, picks, picks[100]);
    state.counters["first_ms"] = bench::keepFirst("notices", bench::wallMs(showOnce));
    window.hide();
    QApplication::processEvents();
    for (auto _ : state) {
        // As a pick does: the notices listed and one's details, then the window shown.
        state.PauseTiming();
        window.ShowFeatures(GeoPoint{}, picks, picks[100]);
        state.ResumeTiming();
        showOnce();
        state.PauseTiming();
        rows = window.Grid()->RowCount() - 1;
        window.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    if (painted.paints < static_cast<int>(state.iterations()) + 1) state.SkipWithError("the grid was not painted on every show");
}
BENCHMARK(BM_ShowTheWindowToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return orveld::bench::RunWidgetBenchmarks(argc, argv);
}
