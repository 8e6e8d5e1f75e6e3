// The chart box's composition in a Release build, at 1920 x 1080 over a real chart picture (the ENC cell
// GB5X01NW) with 2,000 live AIS targets spread over the whole box, each activated and named, with course,
// speed (4 to 18 kn), heading, a rate of turn and ten recorded track points (6-minute vectors, labels, track
// lines of the INT 1 presentation), own ship with heading line, vector and track. The argument is the chart
// scale: at 1:100 000 the box shows some 17 x 10 NM (a busy strait: vectors of about 120 pixels); at
// 1:25 000 some 4 x 2.5 NM, where the same 2,000 targets carry vectors of about 480 pixels each and cover
// the box several times over (the worst case).
//   RefreshDisplayFull: OverlayComposer::RefreshDisplay(true) - the chart picture copied into the overlay
//   bitmap and the 39 layers drawn. Goal: at most 5 ms.
//   RefreshDisplayFullSerial: the same with the band workers off (every pixel written by the calling thread).
//   RefreshDisplayInteractive: RefreshDisplay(false), as a mouse move asks for it.
//   DisplayCycle: DisplayCycle::RefreshChartView - the main view's Paint into ChartBitmap and the chart layer
//   (own track from the ring, the 2,000 targets' tracks), reported beside the goal.
// A full route buffer is laid over the box as well: 500 waypoints in rows and 50 critical points, being
// edited (its waypoint 250 moved), drawn through the route drawing's hooks with turns and lanes.
//   RefreshDisplayMonitoredRoute, DisplayCycleMonitoredRoute: the same with the route monitored instead
//   (selected, activated, 500 waypoints over the whole box with corridor, corners, course and speed labels
//   and the wheel-over line): the composition (goal at most 5 ms) and the display cycle that draws it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "bench/OverlayBenchWorld.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/overlays/BandWorkers.h"
#include "chartprogram/overlays/RouteDrawing.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/overlays/tests/BufferTurnHost.h"

using namespace orveld;
using namespace orveld::overlaybench;

namespace {

// 500 waypoints in rows of `columns` across the box as the view shows it now, and 50 critical points.
void layRoute(Setup& s, int columns)
{
    static BufferTurnHost host;
    setWaypointTurnHost(&host);
    routeMonitor().state.ActiveWp = 1;   // the turns are computed as seen from waypoint 1
    GeoPoint topLeft, bottomRight;
    (void)s.view->ScreenToGeoPoint(QPoint(40, 40), &topLeft);
    (void)s.view->ScreenToGeoPoint(QPoint(1880, 1040), &bottomRight);
    R_typ& r = Route1();
    r = R_typ{};
    r.id = 1;
    r.count = 500;
    r.def_speed = 100;
    r.def_lane = 5;
    r.def_turn = 5;
    const int rows = (500 + columns - 1) / columns;
    for (int i = 0; i < 500; ++i) {
        const int row = i / columns, col = row % 2 == 0 ? i % columns : columns - 1 - i % columns;
        const double fx = 0.05 + 0.9 * col / (columns - 1.0), fy = 0.05 + 0.9 * row / (rows - 1.0) + (col % 2) * 0.01;
        r.wp[static_cast<std::size_t>(i)].pos = GeoPoint{static_cast<std::int32_t>(topLeft.x + fx * (bottomRight.x - topLeft.x)),
                                                         static_cast<std::int32_t>(topLeft.y + fy * (bottomRight.y - topLeft.y))};
    }
    for (int i = 0; i + 1 < 500; ++i) {
        double d = 0, b = 0;
        RhumbLineDistanceBearing(d, b, r.wp[static_cast<std::size_t>(i)].pos, r.wp[static_cast<std::size_t>(i + 1)].pos);
        r.wp[static_cast<std::size_t>(i)].leg_dist = static_cast<float>(d);
        r.wp[static_cast<std::size_t>(i)].leg_course = static_cast<float>(b);
    }
    r.cp_count = 50;
    for (int k = 0; k < 50; ++k) {
        WP_typ& cp = r.wp[static_cast<std::size_t>(kFirstCriticalPointSlot + k)];
        cp.pos = r.wp[static_cast<std::size_t>(k * 10)].pos;
        cp.cp_type = 2;
        cp.cp_value = 1;
    }
    SetEditedRoute(&r);
    r.state = 1;
    for (int i = 0; i < 500; ++i) ComputeWaypointTurn(i);
    for (int i = 0; i < 500; ++i) UpdateLegTurnLength(i);
    InstallRouteDrawingHooks(overlayContext().hooks);
}

// The route being edited (its waypoint 250 moved): laid once over the box at 1:25 000.
void editRoute(Setup& s)
{
    (void)s.useScale(25000);
    layRoute(s, 25);
    Route1().state = 3;
    routeMonitor().shared.RouteActivated = false;
    overlayContext().in.settings.info_lane = false;
    overlayContext().in.edit.SelectedWaypoint = 250;
}

Setup& withRoute()
{
    Setup& s = setup();
    static bool laid = false;
    if (laid || !s.view) return s;
    laid = true;
    editRoute(s);
    return s;
}

// The monitored route: 500 waypoints in rows of 16 over the whole box at the scale (legs of about 110
// pixels: the course and speed labels are drawn), selected and activated at waypoint 1 (its wheel-over
// line), with the corridor and its corners; the chart layer draws it, the composition copies it.
bool useMonitoredRoute(Setup& s, double scale)
{
    if (!s.useScale(scale)) return false;
    layRoute(s, 16);
    Route1().state = 1;
    RouteMonitor& m = routeMonitor();
    m.shared.RouteActivated = true;
    m.state.ActiveWp = 1;
    m.state.WheelOverTime = 1234;
    m.settings.wol_dist = 10;
    overlayContext().in.settings.info_lane = true;
    overlayContext().in.edit.SelectedWaypoint = -1;
    DisplayCycle(overlayContext()).RefreshChartView();
    return true;
}

void BM_RefreshDisplayFull(benchmark::State& state)
{
    Setup& s = withRoute();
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

// The same drawn in the calling thread alone (no band workers), for comparison.
void BM_RefreshDisplayFullSerial(benchmark::State& state)
{
    Setup& s = withRoute();
    if (!s.useScale(static_cast<double>(state.range(0)))) {
        state.SkipWithError("no chart view");
        return;
    }
    SetBandCount(1);
    for (auto _ : state) {
        s.composer->RefreshDisplay(true);
        benchmark::DoNotOptimize(s.overlay.constBits());
    }
    SetBandCount(0);
}
BENCHMARK(BM_RefreshDisplayFullSerial)->Arg(100000)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshDisplayInteractive(benchmark::State& state)
{
    Setup& s = withRoute();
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
    Setup& s = withRoute();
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

// The composition over a chart layer that holds the monitored route. Goal: at most 5 ms, as without it.
void BM_RefreshDisplayMonitoredRoute(benchmark::State& state)
{
    Setup& s = withRoute();
    if (!useMonitoredRoute(s, static_cast<double>(state.range(0)))) {
        state.SkipWithError("no chart view");
        return;
    }
    for (auto _ : state) {
        s.composer->RefreshDisplay(true);
        benchmark::DoNotOptimize(s.overlay.constBits());
    }
    editRoute(s);
}
BENCHMARK(BM_RefreshDisplayMonitoredRoute)->Arg(100000)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The display cycle that draws the monitored route into the chart layer (reported beside the goal).
void BM_DisplayCycleMonitoredRoute(benchmark::State& state)
{
    Setup& s = withRoute();
    if (!useMonitoredRoute(s, static_cast<double>(state.range(0)))) {
        state.SkipWithError("no chart view");
        return;
    }
    for (auto _ : state) {
        DisplayCycle(overlayContext()).RefreshChartView();
        benchmark::DoNotOptimize(s.chart.constBits());
    }
    editRoute(s);
}
BENCHMARK(BM_DisplayCycleMonitoredRoute)->Arg(100000)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
