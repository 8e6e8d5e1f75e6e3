// The chart box's composition in a Release build, at 1920 x 1080 over a real chart picture (the ENC cell
// GB5X01NW) with 2,000 live AIS targets spread over the whole box, each activated and named, with course,
// speed (4 to 18 kn), heading, a rate of turn and ten recorded track points (6-minute vectors, labels, track
// lines of the INT 1 presentation), own ship with heading line, vector and track. The argument is the chart
// scale: at 1:100 000 the box shows some 17 x 10 NM (a busy strait: vectors of about 120 pixels); at
// 1:25 000 some 4 x 2.5 NM, where the same 2,000 targets carry vectors of about 480 pixels each and cover
// the box several times over (the worst case).
//   RefreshDisplayFull: OverlayComposer::RefreshDisplay(true) - the chart picture copied into the overlay
//   bitmap and the 39 layers drawn. Goal: at most 5 ms.
//   RefreshDisplayInteractive: RefreshDisplay(false), as a mouse move asks for it.
//   DisplayCycle: DisplayCycle::RefreshChartView - the main view's Paint into ChartBitmap and the chart layer
//   (own track from the ring, the 2,000 targets' tracks), reported beside the goal.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "bench/OverlayBenchWorld.h"

using namespace orveld;
using namespace orveld::overlaybench;

namespace {

void BM_RefreshDisplayFull(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.useScale(static_cast<double>(state.range(0)))) {
        state.SkipWithError("no chart view");
        return;
    }
    for (auto _ : state) {
        s.composer->RefreshDisplay(true);
        benchmark::DoNotOptimize(s.overlay.constBits());
    }
    state.counters["px_per_NM"] = chartDisplayValues().PixelsPerNm;
}
BENCHMARK(BM_RefreshDisplayFull)->Arg(100000)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshDisplayInteractive(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.useScale(static_cast<double>(state.range(0)))) {
        state.SkipWithError("no chart view");
        return;
    }
    for (auto _ : state) {
        s.composer->RefreshDisplay(false);
        benchmark::DoNotOptimize(s.overlay.constBits());
    }
}
BENCHMARK(BM_RefreshDisplayInteractive)->Arg(100000)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DisplayCycle(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.useScale(static_cast<double>(state.range(0)))) {
        state.SkipWithError("no chart view");
        return;
    }
    for (auto _ : state) {
        DisplayCycle(overlayContext()).RefreshChartView();
        benchmark::DoNotOptimize(s.chart.constBits());
    }
}
BENCHMARK(BM_DisplayCycle)->Arg(100000)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
