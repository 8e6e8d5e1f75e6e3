// Chart views in a Release build:
//   GeoToScreen and ScreenToGeo on a 1920x1080 view at 1:50 000, rotated and not. Goal: at most 1 microsecond
//   per call (the 100 ms overlay tick converts every overlay point of the chart window).
//   DrawingPass: one background drawing pass of a 1920x1080 view showing the densest test cell at its
//   compilation scale (draw queries, Play, data limit, scale boundaries, north arrow, the swap): the processor
//   time from the redraw request to the new-picture notification (wall_ms: the elapsed time, longer on a busy
//   machine as the drawing thread runs at the lowest priority). Goal: at most 10 ms (the engine alone takes
//   about 9 ms).
//   PanWithPicture: a pan that reuses the current picture: SetCenter and Paint of the front picture with its
//   overlays into a 1920x1080 target on the main thread (the drawing thread stopped). Goal: at most 2 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/geodesy/Geodesy.h"

using namespace orveld;

namespace {

struct BenchWindow : ChartWindow {
    QSize ClientSize() const override { return {1920, 1080}; }
    QSize ScreenSize() const override { return {1920, 1080}; }
    bool IsVisibleAt(QPoint) const override { return true; }
};

struct Setup {
    BenchWindow window;
    MapView view;
    explicit Setup(double rotation)
    {
        (void)view.Init(&window, 27);
        view.centreLon = deg2nrm(-1.2);
        view.centreLat = deg2nrm(50.8);
        view.scale = 50000;
        view.rotation = rotation;
        view.ApplyViewLimits(true);
    }
};

void BM_GeoToScreen(benchmark::State& state)
{
    Setup s(static_cast<double>(state.range(0)));
    std::int32_t lat = s.view.centreLat, lon = s.view.centreLon;
    std::int32_t x = 0, y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.view.GeoToScreen(lat, lon, &x, &y));
        benchmark::DoNotOptimize(x);
        lat += 97;   // a different point every call
        lon += 131;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeoToScreen)->Arg(0)->Arg(37);

void BM_ScreenToGeo(benchmark::State& state)
{
    Setup s(static_cast<double>(state.range(0)));
    std::int32_t lat = 0, lon = 0;
    std::int32_t x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.view.ScreenToGeo(x, 540, &lat, &lon));
        benchmark::DoNotOptimize(lat);
        x = (x + 7) % 1920;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenToGeo)->Arg(0)->Arg(37);

// A program folder with one chart database holding the densest test cell, a manager and a ready main view.
struct DrawSetup {
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("chartview-bench-" + std::to_string(getpid()));
    BenchWindow window;
    std::unique_ptr<MapManager> manager;
    std::unique_ptr<MapView> view;
    chartengine::CellRecord densest;
    std::mutex mutex;
    std::condition_variable changed;
    int pictures = 0;   // guarded by mutex

    static DrawSetup*& instance()
    {
        static DrawSetup* s = nullptr;
        return s;
    }
    static std::int32_t notify(std::int32_t code, std::int32_t value, MapView*, std::int32_t, const char*)
    {
        if (code != kNotifyNewPicture || value != 1 || !instance()) return 0;
        {
            std::lock_guard lock(instance()->mutex);
            ++instance()->pictures;
        }
        instance()->changed.notify_all();
        return 0;
    }
    DrawSetup()
    {
        instance() = this;
        os::setProgramFolder(home);
        std::error_code ec;
        std::filesystem::create_directories(home, ec);
        // The densest cell of the test data, alone in its database.
        {
            auto all = com::makeComObject<chartengine::ChartDatabase>();
            if (all->Open(home / "All", "All") != com::S_OK) return;
            const std::filesystem::path enc = ORVELD_TESTDATA_DIR "/enc";
            std::filesystem::path densestFile;
            for (auto it = std::filesystem::recursive_directory_iterator(enc, ec); it != std::filesystem::recursive_directory_iterator(); ++it) {
                if (!it->is_regular_file() || it->path().extension() != ".000") continue;
                const auto r = all->ImportCell(it->path());
                if (r.result == com::S_OK && r.objectCount > densest.objectCount) {
                    densest = *all->Cell(r.cellId);
                    densestFile = it->path();
                }
            }
            all->Close();
            auto bench = com::makeComObject<chartengine::ChartDatabase>();
            if (bench->Open(home / "Bench", "Bench") != com::S_OK || bench->ImportCell(densestFile).result != com::S_OK) return;
            bench->Close();
        }
        auto& registry = os::Registry::machine();
        (void)chartengine::RegisterChartEngine(registry);
        (void)chartengine::RegisterChartDatabase(registry, "Bench", (home / "Bench").string(), "Densest test cell");
        manager = std::make_unique<MapManager>();
        view = std::make_unique<MapView>(&DrawSetup::notify);
        if (!manager->Init("") || !manager->AddBase("Bench") || !view->Init(&window, 27)) return;
        // The engine benchmark's screen (1920 pixels across 20 inches, 96 dpi) and mariner settings.
        TMapViewInitialValues values;
        MapView::GetDefaultInitialValues(values.settings);
        values.screenDiagonal = 20.0 / 16.0 * std::sqrt(16.0 * 16.0 + 9.0 * 9.0);
        values.aspectWidth = 16;
        values.aspectHeight = 9;
        values.resolutionX = 1920;
        values.resolutionY = 1080;
        values.symbolResolution = 3780;
        values.centreLon = densest.extent.centreLon();
        values.centreLat = static_cast<std::int32_t>((static_cast<std::int64_t>(densest.extent.lat1) + densest.extent.lat2) / 2);
        values.scale = densest.compilationScale > 0 ? densest.compilationScale : 20000;
        values.showDataLimit = 1;
        values.showScaleBoundaries = 1;
        values.showNorthArrow = 1;
        (void)manager->AddView(view.get(), &values);
        // The presentations' symbol sizes at the same density as the engine benchmark's.
        manager->SetScreenResolution(values.symbolResolution, values.symbolResolution);
        (void)waitForPictures(1);
    }
    ~DrawSetup()
    {
        if (manager && view) (void)manager->RemoveView(27);
        if (view) view->UnInit();
        if (manager) manager->UnInit();
        view.reset();
        manager.reset();
        instance() = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    bool waitForPictures(int n)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return pictures >= n; });
    }
};

DrawSetup& drawSetup()
{
    static DrawSetup s;
    return s;
}

void BM_DrawingPass(benchmark::State& state)
{
    auto& s = drawSetup();
    if (!s.view || !s.view->Usable()) {
        state.SkipWithError("no chart view");
        return;
    }
    (void)s.view->SetOption(viewoption::kBackgroundDraw, 1);
    if (s.view->stateEvent) s.view->stateEvent->set();
    // The drawing thread runs at the lowest priority: on a busy machine it waits for the other processes. The
    // time is the processor time the process spent for the pass (the waiting main thread costs nothing); the
    // wall time from request to notification is reported beside it.
    const auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
    };
    double wall = 0;
    std::int64_t passes = 0;
    for (auto _ : state) {
        int target = 0;
        {
            std::lock_guard lock(s.mutex);
            target = s.pictures + 1;
        }
        const double cpu0 = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        s.view->Redraw();
        if (!s.waitForPictures(target)) {
            state.SkipWithError("no picture");
            return;
        }
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++passes;
        state.SetIterationTime(cpuSeconds() - cpu0);
    }
    state.counters["wall_ms"] = passes ? wall / passes : 0;
    state.SetLabel(s.densest.name + ", " + std::to_string(s.densest.objectCount) + " objects");
}
BENCHMARK(BM_DrawingPass)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PanWithPicture(benchmark::State& state)
{
    auto& s = drawSetup();
    if (!s.view || !s.view->Usable()) {
        state.SkipWithError("no chart view");
        return;
    }
    // Only the main thread's share: the drawing thread would redraw meanwhile on another core.
    (void)s.view->SetOption(viewoption::kBackgroundDraw, 0);
    QImage target(1920, 1080, QImage::Format_RGB32);
    const GeoPoint centre{s.view->centreLon, s.view->centreLat};
    int step = 0;
    for (auto _ : state) {
        const GeoPoint moved{centre.x + ((++step & 1) ? 20000 : -20000), centre.y};
        (void)s.view->SetCenter(&moved);
        QPainter painter(&target);
        benchmark::DoNotOptimize(s.view->Paint(&painter));
    }
    (void)s.view->SetOption(viewoption::kBackgroundDraw, 1);
}
BENCHMARK(BM_PanWithPicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);   // chart texts need a QGuiApplication
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
