// Radar overlay: the composition of the radar picture into a 1920x1080 chart picture (saturation filter,
// blend through the three tables, chart-on-top test, copy into the chart picture) with the echoes of one
// simulated turn over the harbour of the test cell GB5X01NW; goal at most 5 ms in a Release build. Beside it
// the whole render of that turn (snapshot, placement of every sweep, composition) and the simulator's
// polar picture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/targets/RadarManager3.h"
#include "chartprogram/targets/RadarSceneBuilder.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/radar/SimulatedRadar.h"

using namespace orveld;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct BenchWindow : ChartWindow {
    QSize ClientSize() const override { return {kWidth, kHeight}; }
    QSize ScreenSize() const override { return {kWidth, kHeight}; }
    bool IsVisibleAt(QPoint) const override { return true; }
};

std::filesystem::path testData()
{
    if (const char* env = std::getenv("ORVELD_TESTDATA")) return env;
    return ORVELD_TESTDATA_DIR;
}

// The harbour at 1:10 000 with the ship in its middle, a 1.5 NM radar and one turn stored.
struct Harbour {
    std::filesystem::path folder;
    chartengine::ChartDatabasePtr db;
    BenchWindow window;
    MapView view;
    targets::RadarManager3 manager{nullptr};
    radar::SimulatedRadar sim{settings()};
    QImage chart;
    QImage finished;

    static radar::SimulatedRadar::Settings settings()
    {
        radar::SimulatedRadar::Settings s;
        s.ownThread = false;
        s.rangeCode = 5;
        return s;
    }

    Harbour()
    {
        char tmpl[] = "/tmp/orveld-bench-radar-XXXXXX";
        folder = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path() / "orveld-bench-radar";
        db = com::makeComObject<chartengine::ChartDatabase>();
        if (db->Open(folder / "harbour", "Harbour") == com::S_OK)
            (void)db->ImportCell(testData() / "enc/s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000");
        const GeoPoint centre{deg2nrm(60.9167), deg2nrm(-32.475)};
        (void)view.Init(&window, 27);
        view.front.image = QImage(kWidth, kHeight, QImage::Format_RGB32);
        view.front.centreLon = centre.x;
        view.front.centreLat = centre.y;
        view.front.scale = 10000;
        view.front.pixelsPerMetre = 3780;
        view.centreLon = centre.x;
        view.centreLat = centre.y;
        view.ownShipPosition = centre;
        view.ownShipValid = true;
        TMapViewDatabase entry;
        entry.name = "Harbour";
        entry.drawDatabase = db;
        view.databases.push_back(entry);
        manager.Start(&view, "");
        SetRadarManager3(&manager);

        // A chart-like picture: light water, darker land blocks, a little text above the radar layer.
        chart = QImage(kWidth, kHeight, QImage::Format_RGB32);
        chart.fill(qRgb(201, 237, 252));
        {
            QPainter p(&chart);
            for (int i = 0; i < 40; ++i) p.fillRect((i * 397) % kWidth, (i * 211) % kHeight, 180, 90, QColor(234, 217, 158));
        }
        finished = chart.copy();
        {
            QPainter p(&finished);
            for (int i = 0; i < 400; ++i) p.fillRect((i * 131) % kWidth, (i * 71) % kHeight, 30, 8, QColor(0, 0, 0));
        }
        QImage drawing = chart.copy();
        {
            QPainter p(&drawing);
            manager.PaintOverlay(&p);
        }
        manager.CaptureBackground(finished);

        targets::SimulatedRadarFeeder feeder(sim);
        feeder.Update(&view, {centre, 30.0, 30.0, 0.0}, nullptr);
        (void)sim.InitialITRON();
        (void)sim.NcInitialNavnetCommon(radar::ToNameBuffer("PRADU020"), radar::ParameterBlock{});
        (void)sim.RmSetEchoCallbackFunc(&targets::RadarEchoCallback);
        radar::NameBuffer zero{};
        (void)sim.RmInitialModule(zero, 0);
        (void)sim.RmSetRadarSource(0, radar::ToNameBuffer("RADAR"), 0);
        (void)sim.DeliverTurn();
        (void)sim.DeliverSweeps(2);   // the start of the next turn: a turn is noted
    }
    ~Harbour()
    {
        SetRadarManager3(nullptr);
        (void)sim.RmEndModule(0);
        db->Close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Keeps the stored turn fresh (a render gives up on a picture older than 15 s): the rest of the turn and
    // the start of the next.
    void touchTurn()
    {
        (void)sim.DeliverTurn();
        (void)sim.DeliverSweeps(2);
    }
};

Harbour& harbour()
{
    static Harbour h;
    return h;
}

void BM_RadarComposition(benchmark::State& state)
{
    Harbour& h = harbour();
    h.touchTurn();
    if (!h.manager.RenderImage(h.view.front.image)) {
        state.SkipWithError("the turn did not render");
        return;
    }
    const std::vector<std::uint8_t> echoes = h.manager.IntensityImage();
    std::vector<std::uint8_t> intensity(echoes.size());
    const QImage finished = h.manager.FinishedChartPicture();   // marked where the chart lies above the radar
    QImage& target = h.view.front.image;
    const auto tables = h.manager.BlendTables();
    for (auto _ : state) {
        // The render's last steps: the filter over a fresh intensity image (the copy is part of the time), then
        // the composition straight into the chart picture.
        std::memcpy(intensity.data(), echoes.data(), echoes.size());
        targets::SaturationFilter(intensity.data(), kWidth, kHeight);
        targets::ComposeRadarPicture(finished, intensity.data(), tables, h.manager.OpacityFactor(), h.manager.HighThreshold(),
                                     h.manager.CompositionColour(), target);
        benchmark::DoNotOptimize(target.constBits());
    }
    std::size_t lit = 0;
    for (std::uint8_t v : echoes) lit += v != 0 ? 1 : 0;
    state.counters["echo_pixels_pct"] = 100.0 * static_cast<double>(lit) / static_cast<double>(echoes.size());
}
BENCHMARK(BM_RadarComposition)->Unit(benchmark::kMillisecond);

// The parts of the composition on their own.
void BM_RadarSaturationFilter(benchmark::State& state)
{
    Harbour& h = harbour();
    h.touchTurn();
    if (!h.manager.RenderImage(h.view.front.image)) {
        state.SkipWithError("the turn did not render");
        return;
    }
    const std::vector<std::uint8_t> echoes = h.manager.IntensityImage();
    std::vector<std::uint8_t> intensity(echoes.size());
    for (auto _ : state) {
        std::memcpy(intensity.data(), echoes.data(), echoes.size());
        targets::SaturationFilter(intensity.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(intensity.data());
    }
}
BENCHMARK(BM_RadarSaturationFilter)->Unit(benchmark::kMillisecond);

void BM_RadarBlend(benchmark::State& state)
{
    Harbour& h = harbour();
    h.touchTurn();
    if (!h.manager.RenderImage(h.view.front.image)) {
        state.SkipWithError("the turn did not render");
        return;
    }
    const std::vector<std::uint8_t> echoes = h.manager.IntensityImage();
    const QImage finished = h.manager.FinishedChartPicture();
    QImage radarPicture(kWidth, kHeight, QImage::Format_RGB32);
    const auto tables = h.manager.BlendTables();
    for (auto _ : state) {
        targets::ComposeRadarPicture(finished, echoes.data(), tables, h.manager.OpacityFactor(), h.manager.HighThreshold(),
                                     h.manager.CompositionColour(), radarPicture);
        benchmark::DoNotOptimize(radarPicture.constBits());
    }
}
BENCHMARK(BM_RadarBlend)->Unit(benchmark::kMillisecond);

void BM_RadarRenderTurn(benchmark::State& state)
{
    Harbour& h = harbour();
    for (auto _ : state) {
        state.PauseTiming();
        h.touchTurn();
        state.ResumeTiming();
        if (!h.manager.RenderImage(h.view.front.image)) {
            state.SkipWithError("the turn did not render");
            return;
        }
    }
    state.counters["last_render_ms"] = h.manager.lastRenderMs.load();
}
BENCHMARK(BM_RadarRenderTurn)->Unit(benchmark::kMillisecond);

void BM_SimulatedPolarPicture(benchmark::State& state)
{
    Harbour& h = harbour();
    radar::SimulatedRadar sim(Harbour::settings());
    targets::SimulatedRadarFeeder feeder(sim);
    const GeoPoint centre{deg2nrm(60.9167), deg2nrm(-32.475)};
    feeder.Update(&h.view, {centre, 30.0, 30.0, 0.0}, nullptr);
    double step = 0;
    for (auto _ : state) {
        // A ship moved by 10 m each time: a new polar picture at the start of the turn.
        GeoPoint moved = centre;
        step += 10.0 / 1852.0;
        (void)DirPosComputation(centre, &moved, 0.5, step);
        sim.SetOwnShip({moved, 30.0, 30.0, 0.0});
        benchmark::DoNotOptimize(sim.PeekSweep(0));
    }
    state.counters["rebuilds"] = static_cast<double>(sim.PolarRebuilds());
}
BENCHMARK(BM_SimulatedPolarPicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
