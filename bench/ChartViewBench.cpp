// Chart-view transforms: GeoToScreen and ScreenToGeo on a 1920x1080 view at 1:50 000, rotated and not.
// Goal: at most 1 microsecond per call in a Release build (the 100 ms overlay tick converts every overlay
// point of the chart window).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapView.h"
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

}  // namespace

BENCHMARK_MAIN();
