// Speed of the chart loader's workers.
//  - BM_QueueAndDrain100000: 100,000 lines queued in the progress block and drained as the window does.
//    Goal: <= 100 ms.
//  - BM_CheckS63Cells10000: the update monitor's counting of a 10,000-cell medium against 10,000 installed
//    cells (half of them newer). Goal: <= 5 ms.
//  - BM_S58SetsThroughLoadThread: every enc/s58 exchange set read as plain S-57 data and loaded by
//    ChartLoadThread (window steps done at once, day log written) into its own database; BM_S58SetsDirect:
//    the same import calls made directly (their reports going nowhere), in the same run. A first, untimed
//    round warms the engine for both. Goal: within 1.1x of the direct calls (CPU time: the wall time of
//    file-heavy rounds follows the machine's load).
// Run the Release build: bench_loaderworkers [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "bench/ChartEngineHome.h"

#include "chartprogram/S63Loader/MediaImport.h"
#include "chartprogram/S63Loader/MediaReader.h"
#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/VerifierTools.h"
#include "chartprogram/chartloader/ChartLoadThread.h"
#include "chartprogram/chartloader/ChartUpdateMonitorThread.h"
#include "chartprogram/common/LoaderProgress.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orveld;
namespace fs = std::filesystem;

namespace {

using orveld::bench::home;
using orveld::bench::testData;

// A loader window that does what the steps ask of it and nothing more.
class QuietWindow : public LoaderWindowSteps {
public:
    LoaderWindowFields fields;
    bool RunOnMainThread(const std::function<void()>& step) override {
        step();
        return true;
    }
    void ClearProcessingList() override {}
    void SetProcessingText(const std::string&) override {}
    void SetEtaText(const std::string&) override {}
    void SetProgressPosition(int) override {}
    void SetProgressToMaximum() override {}
    void SetStopButtonCaption(const std::string&) override {}
    void SetStopButtonEnabled(bool) override {}
    void ShowProcessingPage() override {}
    void SetBusyIndicatorVisible(bool) override {}
    void SetProgressTimer(bool) override {}
    void Repaint() override {}
    bool IgnoreErrorsChecked() const override { return true; }
    void SetIgnoreErrorsChecked(bool) override {}
    void DrainLogQueue() override {
        S63_LogMessage m;
        if (S63_ProgressData* p = loaderProgress())
            while (p->PopLogMessage(m)) {
            }
    }
    void RestoreDatabase() override {}
    void HideLoader() override {}
    void ShowChartLibrary() override {}
    LoaderWindowFields& Fields() override { return fields; }
    LoaderWindowArea ErrorReportArea() const override { return {}; }
    void EnterOfferLock() override {}
    void LeaveOfferLock() override {}
    void SetOffer(const ChartUpdateOffer&) override {}
    std::optional<DatabaseStateMap> AioVerifyMap() const override { return std::nullopt; }
    bool DavodoReady() const override { return false; }
};

void BM_QueueAndDrain100000(benchmark::State& state) {
    S63_ProgressData block;
    S63_LogMessage m;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) block.AddLogMessage("Loading chart cell AA500006.001 ...", false, false, false);
        int n = 0;
        while (block.PopLogMessage(m)) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_QueueAndDrain100000)->Unit(benchmark::kMillisecond);

void BM_CheckS63Cells10000(benchmark::State& state) {
    std::map<std::string, S63_Cell> cells;
    DatabaseStateMap installed;
    for (int i = 0; i < 10000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "GB%06d", i);
        S63_Cell c;
        c.FileName = std::string(name) + ".001";
        c.Edition = 2;
        c.Update = 1 + i % 2;
        cells[c.FileName] = c;
        S57_VerifyData d;
        d.Name = name;
        d.Edition = 2;
        d.Update = 1;
        d.BaseEdition = 2;
        d.BaseUpdate = 0;
        installed[name] = d;
    }
    int added = 0, updated = 0;
    for (auto _ : state) {
        ChartUpdateMonitorThread::CountS63Cells(cells, installed, added, updated);
        benchmark::DoNotOptimize(updated);
    }
    state.counters["updated"] = updated;
}
BENCHMARK(BM_CheckS63Cells10000)->Unit(benchmark::kMillisecond);

std::vector<std::string> s58Sets() {
    std::vector<std::string> sets;
    for (const auto& e : fs::directory_iterator(testData() / "enc" / "s58" / "datasets"))
        if (fs::is_directory(e.path() / "ENC_ROOT")) sets.push_back(e.path().string());
    std::sort(sets.begin(), sets.end());
    return sets;
}

void dropDatabase(const std::string& name) {
    (void)chartengine::DatabaseManager().Unregister(name);
    std::error_code ec;
    fs::remove_all(home().dir / "Charts" / name, ec);
}

// Loads every set, each into "(S57 <prefix> <round> <n>)"; the loaded cell count.
template <typename Load>
void loadAll(benchmark::State& state, const char* prefix, Load load) {
    const auto sets = s58Sets();
    int round = 0;
    int cells = 0;
    auto loadRound = [&] {
        std::vector<std::string> names;
        cells = 0;
        int n = 0;
        for (const auto& set : sets) {
            S63Manager manager;
            S57Importer importer;
            importer.ignoreErrors = true;
            manager.loadedMedium.Manager = &manager;
            manager.listing.Owner = &manager;
            manager.plainTargetDatabase = std::string("(S57 ") + prefix + " " + std::to_string(round) + " " + std::to_string(n++) + ")";
            names.push_back(manager.plainTargetDatabase);
            if (ReadMediaContents(manager.loadedMedium, set, true, false, false) != 0) continue;
            cells += load(manager, importer);
        }
        return names;
    };
    // The first round pays for what later ones find ready (the engine's first use, cold files): untimed.
    for (const auto& name : loadRound()) dropDatabase(name);
    ++round;
    for (auto _ : state) {
        const std::vector<std::string> names = loadRound();
        state.PauseTiming();
        for (const auto& name : names) dropDatabase(name);
        ++round;
        state.ResumeTiming();
    }
    state.counters["sets"] = static_cast<double>(sets.size());
    state.counters["loaded"] = cells;
}

void BM_S58SetsThroughLoadThread(benchmark::State& state) {
    (void)home();
    S63_ProgressData block;
    setLoaderProgress(&block);
    QuietWindow window;
    const std::string log = (home().dir / "Log" / "S63Import bench.log").string();
    loadAll(state, "Thread", [&](S63Manager& manager, S57Importer& importer) {
        setS63Manager(&manager);
        setS57Importer(&importer);
        ChartLoadThread thread(log, window);
        thread.RunHere();
        setS57Importer(nullptr);
        setS63Manager(nullptr);
        return thread.LoadedCount();
    });
    setLoaderProgress(nullptr);
}
BENCHMARK(BM_S58SetsThroughLoadThread)->Unit(benchmark::kMillisecond)->Iterations(3);

// A loader thread's reporting that goes nowhere: the direct calls report as much as the thread's run does.
class SilentHost : public LoadThreadHost {
public:
    int loaded = 0;
    void WriteLogFile(const std::string&, bool, bool) override {}
    void ShowProgressLine(const std::string&, bool, bool) override {}
    void AppendProgressLine(const std::string&) override {}
    void ReportStateProgress(int, int) override {}
    void AddLoadedCell() override { ++loaded; }
    int LoadedCount() const override { return loaded; }
    void AddCellNotLoaded(const std::string&) override {}
    std::vector<std::string> CellsNotLoaded() const override { return {}; }
    void SetCellCheckCode(int) override {}
    int CellCheckCode() const override { return 0; }
    int AskUser(const std::string&, const std::string&) override { return kErrorReportSkip; }
    void EnableErrorReportButtons(bool, bool) override {}
    os::MessageResult ShowMessageBox(const os::MessageBoxRequest&) override { return os::MessageResult::Ok; }
};

void BM_S58SetsDirect(benchmark::State& state) {
    (void)home();
    loadAll(state, "Direct", [](S63Manager& manager, S57Importer& importer) {
        SilentHost host;
        setS63Manager(&manager);
        manager.BindLoadThread(&host);
        importer.BindLoadThread(&host);
        (void)importer.BeginLoading();
        int loaded = 0;
        if (ImportS63Media(manager, &host, nullptr, 0, false) < 0) return 0;
        for (int guard = 0; guard < 10000; ++guard) {
            const int r = ProcessMediaCells(manager, nullptr);
            if (r == 3 || r == -40) break;
            if (r != 0) continue;
            if (!importer.ImportExchangeSet(manager.tempFolder, manager.databaseName, manager.currentCell.FileName.substr(0, 8),
                                            manager.databaseFolder, 0))
                break;
        }
        (void)CleanupAfterImport(manager);
        loaded = host.loaded;
        if (loaded > 0) (void)importer.FinalizeDatabase(manager.databaseName, manager.databaseFolder, false);
        manager.BindLoadThread(nullptr);
        importer.BindLoadThread(nullptr);
        setS63Manager(nullptr);
        return loaded;
    });
}
BENCHMARK(BM_S58SetsDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
