// Speed goals of the weather window:
//   - showing the window with gfs.grb loaded, to its first paint, within 100 ms (repeated shows; the
//     window's first opening apart as first_ms);
//   - opening the alarms page over 50 alarm sets within 100 ms;
//   - an easy-view click to the manager's SetParams within 5 ms.
#include "bench/FirstApart.h"
#include "bench/ScratchFolder.h"
#include "bench/WidgetBenchMain.h"
#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include <filesystem>
#include <string>

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "platform/os/Paths.h"

namespace {

using namespace orveld;

struct Host : WeatherWindowHost {
    WeatherManager2* manager = nullptr;
    WeatherManager2* Manager() const override { return manager; }
};

// A manager with gfs.grb loaded; Weather.ini goes to a scratch folder.
struct Loaded {
    Loaded()
    {
        os::setProgramFolder(scratch.path());
        (void)manager.Init(&view);
        ok = manager.LoadWeatherFile(std::string(ORVELD_TESTDATA_DIR) + "/grib/gfs.grb") == com::S_OK;
        host.manager = &manager;
    }
    ~Loaded()
    {
        manager.GetAlarmConditions().sets.clear();
    }
    bench::ScratchFolder scratch{"orveld-bench-weatherwindow"};   // first: it goes after the manager has saved its settings
    MapView view;
    WeatherManager2 manager;
    Host host;
    bool ok = false;
};

void BM_ShowToFirstPaint(benchmark::State& state)
{
    Loaded l;
    if (!l.ok) return state.SkipWithError("gfs.grb did not load");
    bench::mainWindowShownOnce();
    TWeatherDlg2 dlg(&l.host);
    state.counters["first_ms"] = bench::keepFirst("weather", bench::wallMs([&] {
        dlg.show();
        dlg.repaint();
    }));
    dlg.hide();
    for (auto _ : state) {
        dlg.show();
        dlg.repaint();
        state.PauseTiming();
        dlg.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_AlarmsPageWithFiftySets(benchmark::State& state)
{
    Loaded l;
    if (!l.ok) return state.SkipWithError("gfs.grb did not load");
    TWAlarmCondition& c = l.manager.GetAlarmConditions();
    for (int i = 0; i < 50; ++i) {
        TWAlarmSet set(&c);
        (void)set.Parse(i % 2 ? "1;4,15,1,25.000000,32;1,5,2,990.000000,1;" : "0;4,15,1,40.000000,32;");
        c.sets.push_back(set);
    }
    (void)c.CheckAvailable();
    TWeatherDlg2 dlg(&l.host);
    dlg.show();
    for (auto _ : state) {
        dlg.sbtAlarms->setChecked(true);
        dlg.OpenAlarmsPage();
        dlg.repaint();
        state.PauseTiming();
        dlg.sbtAlarms->setChecked(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AlarmsPageWithFiftySets)->Unit(benchmark::kMillisecond);

void BM_EasyClickToSetParams(benchmark::State& state)
{
    Loaded l;
    if (!l.ok) return state.SkipWithError("gfs.grb did not load");
    TWeatherDlg2 dlg(&l.host);
    dlg.show();
    for (auto _ : state) dlg.easyButtons[kEasyPres]->click();
}
BENCHMARK(BM_EasyClickToSetParams)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return orveld::bench::RunWidgetBenchmarks(argc, argv);
}
