// The charted lights' work of every 100 ms tick in a Release build over a full table of 750 lights spread over
// a 1920 x 1080 chart box: a third all-round, the others sector lights of every width (a fifth narrow white
// sectors), all nine rhythm rows.
//   SectorTest: ChartLights::UpdateLightSectorVisibility - the in-sector test of every light.
//   FlashStep: ChartLights::FlashLights - one flash step with markers drawn and erased on the chart box's
//   bitmap (the phase counters advance as the 200 ms tick moves them).
//   SectorTestAndFlash: both, as one tick runs them. Goal: at most 0.5 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/mainwindow/ChartLights.h"
#include "chartprogram/overlays/Canvas.h"

namespace {

using namespace orveld;

struct LightRig {
    LightRig()
    {
        resetChartLightTablesForTesting();
        paletteColours().LITRD = 0x0000FF;
        paletteColours().LITGN = 0x00FF00;
        paletteColours().LITYW = 0x00FFFF;
        auto& t = chartLightTables();
        for (int i = 0; i < kMaxLightEntries; ++i) {
            TChartLightEntry& l = t.LightRecords[static_cast<std::size_t>(i)];
            l.screenX = (i * 197) % 1920;
            l.screenY = (i * 113) % 1080;
            l.x = l.screenX * 1000;
            l.y = l.screenY * 1000;
            if (i % 3 == 0) {
                l.sectorLimit1 = l.sectorLimit2 = kAllRoundSector;
            } else {
                l.sectorLimit1 = (i * 370) % 3600;
                l.sectorLimit2 = (l.sectorLimit1 + (i % 5 == 0 ? 150 : 400 + (i * 53) % 2000)) % 3600;
            }
            l.colourClass = static_cast<std::uint8_t>(i % 5 == 0 ? 4 : (i % 2 ? 1 : 3));
            l.rhythmClass = static_cast<std::uint8_t>(i % 9);
            l.flashPattern = static_cast<std::uint8_t>(1u << (i % 8));
        }
        t.LightCount = kMaxLightEntries;
        hooks.ItemChecked = [](int item) { return item == 12 || item == 13; };
        hooks.ChartRotation = [] { return 0.0; };
        hooks.ChartBoxRect = [] { return QRect(0, 0, 1920, 1080); };
        hooks.ScreenReferencePoint = [] { return QPoint(960, 540); };
        hooks.TestPosition = [] { return GeoPoint{960000, 540000}; };
        hooks.GeoToScreen = [](GeoPoint p, QPoint* out) {
            *out = QPoint(p.x / 1000, p.y / 1000);
            return true;
        };
        hooks.ChartBitmap = [this] { return &chart; };
        chart.fill(Qt::white);
        box.fill(Qt::white);
    }
    void advance()
    {
        auto& t = chartLightTables();
        for (int r = 0; r < kLightRhythmRows; ++r) t.PhaseCounters[static_cast<std::size_t>(r)] = (t.PhaseCounters[static_cast<std::size_t>(r)] + 1) % LightRhythmLength(r);
    }
    QImage chart{1920, 1080, QImage::Format_RGB32};
    QImage box{1920, 1080, QImage::Format_RGB32};
    ChartLightsHooks hooks;
};

void SectorTest(benchmark::State& state)
{
    LightRig rig;
    ChartLights lights(rig.hooks);
    for (auto _ : state) {
        lights.UpdateLightSectorVisibility();
        benchmark::DoNotOptimize(chartLightTables().LightRecords[0].mark1);
    }
}

void FlashStep(benchmark::State& state)
{
    LightRig rig;
    ChartLights lights(rig.hooks);
    lights.UpdateLightSectorVisibility();
    CanvasState canvasState;
    for (auto _ : state) {
        Canvas canvas(&rig.box, canvasState);
        lights.FlashLights(canvas, QPoint());
        rig.advance();
    }
}

void SectorTestAndFlash(benchmark::State& state)
{
    LightRig rig;
    ChartLights lights(rig.hooks);
    CanvasState canvasState;
    for (auto _ : state) {
        lights.UpdateLightSectorVisibility();
        Canvas canvas(&rig.box, canvasState);
        lights.FlashLights(canvas, QPoint());
        rig.advance();
    }
}

}  // namespace

BENCHMARK(SectorTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(FlashStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(SectorTestAndFlash)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
