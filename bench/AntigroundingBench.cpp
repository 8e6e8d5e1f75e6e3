// The own-ship danger search in a Release build: one search pass of the search view's worker over the sector
// ahead of a ship at the underwater rock of AA500003 (10 kn, 300 s look-ahead, half-angle 90°) in a chart
// database holding every test cell the engine takes. The time runs from the wake-up of the worker to its
// notification (the filter settings, the sector, the area query with the engine's filter, the description and
// sorting of every object found, the hand-over of the lists); the processor time of the process is reported
// beside it (cpu_ms). Goal: at most 5 ms per pass (the search runs every 2 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>

#include <QGuiApplication>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

using namespace orveld;

namespace {

struct BenchWindow : ChartWindow {
    QSize ClientSize() const override { return {800, 600}; }
    QSize ScreenSize() const override { return {1920, 1080}; }
    bool IsVisibleAt(QPoint) const override { return true; }
};

// A program folder with one chart database of all test cells, a manager and a search view searching on demand.
struct SearchSetup {
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("antigrounding-bench-" + std::to_string(getpid()));
    BenchWindow window;
    std::unique_ptr<MapManager> manager;
    std::unique_ptr<MapView> view;
    std::int64_t cells = 0;
    std::mutex mutex;
    std::condition_variable changed;
    int passes = 0;               // guarded by mutex
    std::int32_t lastDangers = 0;
    std::int32_t lastCautions = 0;

    static SearchSetup*& instance()
    {
        static SearchSetup* s = nullptr;
        return s;
    }
    static std::int32_t notify(std::int32_t code, std::int32_t dangers, MapView*, std::int32_t cautions, const char*)
    {
        if (code != kNotifyDangerResults || !instance()) return 0;
        {
            std::lock_guard lock(instance()->mutex);
            ++instance()->passes;
            instance()->lastDangers = dangers;
            instance()->lastCautions = cautions;
        }
        instance()->changed.notify_all();
        return 0;
    }
    SearchSetup()
    {
        instance() = this;
        os::setProgramFolder(home);
        std::error_code ec;
        std::filesystem::create_directories(home, ec);
        {
            auto all = com::makeComObject<chartengine::ChartDatabase>();
            if (all->Open(home / "All", "All") != com::S_OK) return;
            const std::filesystem::path enc = ORVELD_TESTDATA_DIR "/enc";
            for (auto it = std::filesystem::recursive_directory_iterator(enc, ec); it != std::filesystem::recursive_directory_iterator(); ++it)
                if (it->is_regular_file() && it->path().extension() == ".000" && all->ImportCell(it->path()).result == com::S_OK) ++cells;
            all->Close();
        }
        auto& registry = os::Registry::machine();
        (void)chartengine::RegisterChartEngine(registry);
        (void)chartengine::RegisterChartDatabase(registry, "All", (home / "All").string(), "Every test cell");
        manager = std::make_unique<MapManager>();
        view = std::make_unique<MapView>(&SearchSetup::notify);
        if (!manager->Init("") || !manager->AddBase("All") || !view->Init(&window, 28)) return;
        (void)manager->AddView(view.get(), &DefaultInitialValues());
        while (view->updateCount > 0) view->EndUpdate(false);
        // Passes only when woken.
        (void)view->StartDangerSearch(60000);
        (void)view->SetDangerSearchParams(10, 300, 90.0, 0, 1.0, 0);
    }
    ~SearchSetup()
    {
        if (manager && view) (void)manager->RemoveView(28);
        if (view) view->UnInit();
        if (manager) manager->UnInit();
        view.reset();
        manager.reset();
        instance() = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    bool waitForPasses(int n)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return passes >= n; });
    }
};

// Held until main ends it: the view's drawing thread paints with Qt, which must still be there when the view
// stops (a static destroyed after main returned stopped it after the application had gone, and crashed).
std::unique_ptr<SearchSetup>& searchSetupHolder()
{
    static std::unique_ptr<SearchSetup> s;
    return s;
}
SearchSetup& searchSetup()
{
    auto& s = searchSetupHolder();
    if (!s) s = std::make_unique<SearchSetup>();
    return *s;
}

void BM_DangerSearchPass(benchmark::State& state)
{
    auto& s = searchSetup();
    if (!s.view || !s.view->Usable()) {
        state.SkipWithError("no search view");
        return;
    }
    const auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
    };
    // 32°31.200'S 60°54.180'E, heading north at the rock; every pass a unit further (the ship has moved).
    const GeoPoint ship{deg2nrm(60.0 + 54.180 / 60.0), deg2nrm(-(32.0 + 31.2 / 60.0))};
    // Kept across the runs of the benchmark: every pass must see a new position.
    static int step = 0;
    double cpu = 0;
    std::int64_t passes = 0;
    for (auto _ : state) {
        int target = 0;
        {
            std::lock_guard lock(s.mutex);
            target = s.passes + 1;
        }
        const int r = s.view->SetOwnShip(ship.x, ship.y + (++step % 100), 0.0, 10.0, 0, 0.0);
        if (r != 0) {
            state.SkipWithError(("own ship refused: " + std::to_string(r)).c_str());
            return;
        }
        const double cpu0 = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        s.view->dangerSearch.wakeEvent->set();
        if (!s.waitForPasses(target)) {
            state.SkipWithError("no pass");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += (cpuSeconds() - cpu0) * 1000.0;
        ++passes;
        std::vector<TDangerObject> dangers, cautions;
        s.view->TakeDangerLists(&dangers, &cautions);
    }
    state.counters["cpu_ms"] = passes ? cpu / passes : 0;
    state.counters["dangers"] = s.lastDangers;
    state.counters["cautions"] = s.lastCautions;
    state.SetLabel(std::to_string(s.cells) + " cells");
}
BENCHMARK(BM_DangerSearchPass)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    searchSetupHolder().reset();
    return 0;
}
