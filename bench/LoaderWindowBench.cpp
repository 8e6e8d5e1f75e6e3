// The chart loader window's speed goals: showing the window on the plain S-57 exchange set AA500006 until
// its page is filled (goal 100 ms), one progress tick draining 1,000 queued lines (16 ms), and the logs
// page over 1,000 day logs (50 ms); the tick is also timed with the window shown on its processing page.
// The show is timed repeated and, apart as first_ms, at the window's first opening.
#include "bench/FirstApart.h"
#include "bench/WidgetBenchMain.h"
#include "bench/ChartEngineHome.h"
#include "chartprogram/chartloader/TCIMainWin.h"
#include "chartprogram/common/LoaderProgress.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Registry.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using orveld::TCIMainWin;

TCIMainWin& window() {
    static TCIMainWin* w = [] {
        orveld::bench::home();
        // A program has a chart database: without one the start-up check for an interrupted load fails.
        (void)orveld::chartengine::RegisterChartDatabase(orveld::os::Registry::machine(), "(S57 Base)", "Charts\\(S57 Base)", "B");
        std::filesystem::create_directories(orveld::bench::home().dir / "Charts" / "(S57 Base)");
        auto* made = new TCIMainWin;
        made->Initialize();
        made->LabelMessage->clear();   // no certificates here: the load tab, not the message page
        // Without certificates the window starts on its certificates tab; a show from there opens the load tab
        // on the folder list's selection instead of scanning SourcePath.
        made->PageControlMainSub->setCurrentWidget(made->TabLoadCharts);
        return made;
    }();
    return *w;
}

void BM_ShowFilledS57Page(benchmark::State& state) {
    orveld::bench::mainWindowShownOnce();
    TCIMainWin& w = window();
    const std::string folder = (orveld::bench::testData() / "enc/s58/datasets/AA500006/ENC_ROOT").string();
    const auto showOnce = [&] {
        w.SourcePath = folder;
        w.show();
        QApplication::processEvents();
        return w.PageControlChartRight->currentWidget() == w.TabChartS57;
    };
    const auto hideAgain = [&] {
        w.hide();
        w.LabelMessage->clear();
    };
    bool shown = true;
    state.counters["first_ms"] = orveld::bench::keepFirst("loader", orveld::bench::wallMs([&] { shown = showOnce(); }));
    hideAgain();
    for (auto _ : state) {
        if (!shown || !showOnce()) {
            state.SkipWithError("the S-57 page did not show");
            break;   // no timing calls after an error
        }
        state.PauseTiming();
        hideAgain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowFilledS57Page)->Unit(benchmark::kMillisecond);

void BM_TickDraining1000Lines(benchmark::State& state) {
    TCIMainWin& w = window();
    orveld::S63_ProgressData* block = orveld::loaderProgress();
    for (auto _ : state) {
        state.PauseTiming();
        w.ClearProcessingList();
        for (int i = 0; i < 1000; ++i) block->AddLogMessage("Loading chart cell " + std::to_string(i), true, false, false);
        block->Set(500, 1000, "Loading chart cell 500 of 1000", "00:10:00");
        state.ResumeTiming();
        w.TimerProgressTimer();
    }
}
BENCHMARK(BM_TickDraining1000Lines)->Unit(benchmark::kMillisecond);

// The same tick as the operator has it: the window shown on its processing page, the memo following its end.
void BM_TickDraining1000LinesShown(benchmark::State& state) {
    TCIMainWin& w = window();
    orveld::S63_ProgressData* block = orveld::loaderProgress();
    w.show();
    w.ShowProcessingPage();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        w.ClearProcessingList();
        for (int i = 0; i < 1000; ++i) block->AddLogMessage("Loading chart cell " + std::to_string(i), true, false, false);
        block->Set(500, 1000, "Loading chart cell 500 of 1000", "00:10:00");
        state.ResumeTiming();
        w.TimerProgressTimer();
        QApplication::processEvents();   // the memo's repaint
    }
    w.hide();
    w.PageControlMain->setCurrentWidget(w.TabMain);
}
BENCHMARK(BM_TickDraining1000LinesShown)->Unit(benchmark::kMillisecond);

void BM_LogsPageOf1000Files(benchmark::State& state) {
    TCIMainWin& w = window();
    const auto folder = orveld::bench::home().dir / "Log";
    for (int i = 0; i < 1000; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "S63Import %02d%02d%02d.log", 10 + i / 336, 1 + (i / 28) % 12, 1 + i % 28);
        std::ofstream(folder / name) << "line\r\n";
    }
    for (auto _ : state) w.TabLogsShow();
}
BENCHMARK(BM_LogsPageOf1000Files)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return orveld::bench::RunWidgetBenchmarks(argc, argv);
}
