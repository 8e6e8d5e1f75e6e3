// One mouse move over the chart box in a Release build (ChartInput::MapBoxMouseMove): the pointer's
// position, the cursor read-outs (position text, bearing and distance from own ship, CPA and TCPA, time to
// go) and the hover tests over 2,000 live targets, a monitored route of 500 waypoints with 50 critical
// points (550 slots) and 750 charted lights, spread over a 1920 x 1080 box. The overlay composition the move
// may ask for is left out (its own benchmark is bench_overlay). Goal: at most 0.5 ms a move.
#include <benchmark/benchmark.h>

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/RoutePanels.h"
#include "chartprogram/sensors/TargetTable.h"
#include "platform/geodesy/Geodesy.h"

#include <array>
#include <cmath>
#include <string>

using namespace orveld;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
const GeoPoint kOrigin{static_cast<std::int32_t>(1.0 * kNrmPerDegree), static_cast<std::int32_t>(51.0 * kNrmPerDegree)};
constexpr std::int32_t kUnitsPerPixel = 2000;

GeoPoint toGeo(int x, int y) { return {kOrigin.x + x * kUnitsPerPixel, kOrigin.y - y * kUnitsPerPixel}; }

struct World {
    std::array<TChartLightEntry, kMaxLightEntries> lights{};
    std::string readout;
    GeoPoint own = toGeo(kWidth / 2, kHeight / 2);

    World()
    {
        TargetTable& t = targetTable();
        t.InitSlots();
        for (int i = 0; i < kTargetSlotCount; ++i) {
            Arpa_typ& a = t[i];
            a.id = 200000000 + i;
            a.kind = kTargetAisVessel;
            a.screen_pos = {(i * 37) % kWidth, (i * 53) % kHeight};
        }
        R_typ& route = Route1();
        route.id = 9;
        route.count = kMaxRouteWaypoints;
        route.cp_count = kMaxCriticalPoints;
        for (int i = 0; i < kRouteSlots; ++i) {
            route.wp[static_cast<std::size_t>(i)].screen_x = (i * 41) % kWidth;
            route.wp[static_cast<std::size_t>(i)].screen_y = (i * 29) % kHeight;
        }
        for (int i = 0; i < kMaxLightEntries; ++i) {
            lights[static_cast<std::size_t>(i)].screenX = (i * 67) % kWidth;
            lights[static_cast<std::size_t>(i)].screenY = (i * 31) % kHeight;
        }
        chartDisplayValues().ScaleIndex = 8;
    }

    ChartInputHooks hooks()
    {
        ChartInputHooks h;
        h.SystemReady = [] { return true; };
        h.ChartAreaWidth = [] { return kWidth; };
        h.ScreenToGeoPoint = [](int x, int y, GeoPoint* out) {
            *out = toGeo(x, y);
            return true;
        };
        h.Lights = [this] { return std::span<const TChartLightEntry>(lights); };
        h.LightHoverEnabled = [] { return true; };
        h.MonitoredRoute = [] { return &Route1(); };
        // The read-outs as the main window shows them.
        h.UpdateReadouts = [this](GeoPoint c) {
            char lat[kLatLonTextSize], lon[kLatLonTextSize];
            FormatLatLon(static_cast<std::int32_t>(c.y / kNrmPerDegree * 600000.0), lat, false);
            FormatLatLon(static_cast<std::int32_t>(c.x / kNrmPerDegree * 600000.0), lon, true);
            readout.assign(lat).append(lon);
            const DistanceBearingText db = ShowDistanceBearing(own, c, false, 45.0, false);
            const CursorCpaText cpa = CursorCpa(own, 45.0, 12.0, c);
            double distance = 0, bearing = 0;
            (void)InvPosComputation(own, c, &distance, &bearing);
            readout.append(db.bearing).append(db.distance).append(cpa.cpa).append(cpa.tcpa).append(CursorTimeText(distance, 12.0, false, 0, 0));
        };
        return h;
    }
};

void MouseMove(benchmark::State& state)
{
    World world;
    ChartInput input(world.hooks());
    int i = 0;
    for (auto _ : state) {
        // A new point each time (a repeated point returns at once).
        const int x = 100 + (i * 7) % 1700, y = 100 + (i * 11) % 880;
        ++i;
        input.MapBoxMouseMove(x, y);
        benchmark::DoNotOptimize(world.readout.data());
        benchmark::DoNotOptimize(input.state().HoveredLight);
    }
    resetChartInputStateForTesting();
}
BENCHMARK(MouseMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
