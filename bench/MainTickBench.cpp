// One 100 ms main tick under a full load: twelve serial ports at 38,400 baud (384 bytes each, what
// one tick receives), six network links with the same amount, 2,000 live targets and the own-ship step
// due. Goal: at most 10 ms a tick.
//   MainTick: the tick without a chart (the targets' screen points from a stand-in conversion).
//   MainTickWithComposition: the same tick over a real main chart view at 1920 x 1080 with the 2,000 targets
//   in the box: the own-ship step asks for the chart box's composition (OverlayComposer::RefreshDisplay(true):
//   own ship, the targets' symbols, vectors, tracks and labels), as it does every second on board.
#include "bench/OverlayBenchWorld.h"
#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/serial/SerialPort.h"
#include "testing/PtyPair.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orveld {
namespace {

constexpr int kPorts = 12;
constexpr int kLinks = 6;
constexpr std::size_t kBytesPerTick = 384;   // 38,400 baud for 100 ms

std::string withChecksum(std::string body) {
    AppendNmeaChecksum(body);
    return body;
}

// Own-ship sentences (position, course and speed, heading, depth) filling one tick's bytes.
std::string tickText() {
    const std::string sentences[] = {
        withChecksum("$GPGGA,120000.00,3230.900,S,06105.000,E,2,09,1.2,5.0,M,20.0,M,,"),
        withChecksum("$GPVTG,095.0,T,,M,10.0,N,18.5,K,D"),
        withChecksum("$HEHDT,094.5,T"),
        withChecksum("$SDDBT,0328.1,f,0100.0,M,0054.7,F"),
    };
    std::string text;
    for (std::size_t i = 0; text.size() < kBytesPerTick; ++i) text += sentences[i % 4];
    text.resize(kBytesPerTick);
    // Cut at the last whole sentence so that every tick starts on a sentence.
    text.resize(text.rfind('\n') + 1);
    return text;
}

void fillTargets() {
    TargetTable& table = targetTable();
    table.InitSlots();
    for (int i = 0; i < kTargetSlotCount; ++i) {
        Arpa_typ& t = table[i];
        t.id = 200000000 + i;
        t.ais_mmsi = t.id;
        t.pos = GeoPoint{deg2nrm(61.0 + (i % 50) * 0.004), deg2nrm(-32.6 + (i / 50) * 0.004)};
        t.ais_pos = t.pos;
        t.speed = static_cast<float>(i % 20);
        t.course = static_cast<float>((i * 7) % 360);
    }
}

// Settings, twelve open pseudo-terminal ports and the start-up flags; false (and the benchmark skipped) when a
// port does not open.
bool openPorts(benchmark::State& state, std::vector<std::unique_ptr<testing::PtyPair>>& ptys) {
    resetSettingsImageForTesting();
    resetRequestFlagsForTesting();
    resetMainWindowStateForTesting();
    resetOwnShipStateForTesting();
    SettingsImage& s = settingsImage();
    for (int i = 0; i < kPorts; ++i) {
        ptys.push_back(std::make_unique<testing::PtyPair>());
        serial::setDevicePath(i + 1, ptys.back()->slavePath());
        s.set(SettingsFields::port_active, i + 1, true);
        s.set(SettingsFields::port_baud, i + 1, std::uint8_t{3});
    }
    s.setSensorSlot(1, SensorSlot{1, 1, "GPS"});
    s.setSensorSlot(3, SensorSlot{1, 10, "VTG"});
    s.setSensorSlot(5, SensorSlot{1, 20, "Gyro"});
    s.setSensorSlot(13, SensorSlot{1, 31, "Sounder"});
    PortTable& ports = portTable();
    for (int i = 0; i < kPorts; ++i) {
        if (!ports.OpenComPort(i)) {
            state.SkipWithError("a pseudo-terminal port did not open");
            return false;
        }
        ports.SetOpenFlag(i, true);
    }
    FormsCreated = true;
    mainWindowState().SystemReady = true;
    return true;
}

// One timed tick after the ports and links received a tick's bytes; the own-ship step is due and every view
// moved (the targets' screen points are recomputed). True when the own-ship step ran.
bool timedTick(benchmark::State& state, MainTick& tick, std::vector<std::unique_ptr<testing::PtyPair>>& ptys,
               const std::string& text) {
    state.PauseTiming();
    for (auto& p : ptys) p->write(text);
    for (int l = 0; l < kLinks; ++l) portTable().AppendLinkText(l, text);
    RequestFlags& f = requestFlags();
    f.NewPositionData = true;
    f.OwnShipStepCountdown = 0;
    f.ViewAreaChanged = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state.ResumeTiming();
    tick.Tick();
    state.PauseTiming();
    const bool stepped = !requestFlags().NewPositionData;
    state.ResumeTiming();
    return stepped;
}

void BM_MainTickWithComposition(benchmark::State& state) {
    overlaybench::Setup& world = overlaybench::setup();
    if (!world.useScale(100000)) {
        state.SkipWithError("no chart view");
        return;
    }
    std::vector<std::unique_ptr<testing::PtyPair>> ptys;
    if (!openPorts(state, ptys)) return;
    // The targets keep their places in the box (the sentences move own ship only).
    MapView* view = world.view.get();
    OwnShipHooks own;
    own.GeoToScreenPoint = [view](GeoPoint g, PixelPoint* out) {
        QPoint p;
        if (!view->GeoToScreenPoint(g, &p)) return false;
        *out = PixelPoint{p.x(), p.y()};
        return true;
    };
    OverlayComposer& composer = *world.composer;
    int compositions = 0;
    own.RefreshDisplay = [&](bool full) {
        composer.RefreshDisplay(full);
        ++compositions;
    };
    OwnShipStep ownShip(std::move(own));
    MainTickHooks hooks;
    hooks.PollSerialPorts = [] { portTable().PollSerialPorts(); };
    hooks.PollNetworkLinks = [] { portTable().PollLinks(); };
    hooks.GeoToScreenPoint = ownShip.hooks().GeoToScreenPoint;
    hooks.RefreshDisplay = [&](bool full) {
        composer.RefreshDisplay(full);
        ++compositions;
    };
    MainTick tick(std::move(hooks), ownShip);
    const std::string text = tickText();
    long steps = 0;
    for (auto _ : state)
        if (timedTick(state, tick, ptys, text)) ++steps;
    state.counters["own_ship_steps"] = static_cast<double>(steps);
    state.counters["compositions"] = static_cast<double>(compositions);
    portTable().CloseComPorts();
    FormsCreated = false;
}
BENCHMARK(BM_MainTickWithComposition)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_MainTick(benchmark::State& state) {
    resetSettingsImageForTesting();
    resetRequestFlagsForTesting();
    resetMainWindowStateForTesting();
    resetOwnShipStateForTesting();
    SettingsImage& s = settingsImage();
    std::vector<std::unique_ptr<testing::PtyPair>> ptys;
    for (int i = 0; i < kPorts; ++i) {
        ptys.push_back(std::make_unique<testing::PtyPair>());
        serial::setDevicePath(i + 1, ptys.back()->slavePath());
        s.set(SettingsFields::port_active, i + 1, true);
        s.set(SettingsFields::port_baud, i + 1, std::uint8_t{3});
    }
    // Position, course, heading and depth from the first port.
    s.setSensorSlot(1, SensorSlot{1, 1, "GPS"});
    s.setSensorSlot(3, SensorSlot{1, 10, "VTG"});
    s.setSensorSlot(5, SensorSlot{1, 20, "Gyro"});
    s.setSensorSlot(13, SensorSlot{1, 31, "Sounder"});
    PortTable& ports = portTable();
    for (int i = 0; i < kPorts; ++i) {
        if (!ports.OpenComPort(i)) {
            state.SkipWithError("a pseudo-terminal port did not open");
            return;
        }
        ports.SetOpenFlag(i, true);
    }
    FormsCreated = true;
    MainWindowState& w = mainWindowState();
    w.SystemReady = true;
    fillTargets();

    OwnShipHooks own;
    own.GeoToScreenPoint = [](GeoPoint g, PixelPoint* out) {
        *out = PixelPoint{g.x % 1920, g.y % 1080};
        return true;
    };
    OwnShipStep ownShip(std::move(own));
    MainTickHooks hooks;
    hooks.PollSerialPorts = [] { portTable().PollSerialPorts(); };
    hooks.PollNetworkLinks = [] { portTable().PollLinks(); };
    hooks.GeoToScreenPoint = ownShip.hooks().GeoToScreenPoint;
    MainTick tick(std::move(hooks), ownShip);

    const std::string text = tickText();
    long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& p : ptys) p->write(text);
        for (int l = 0; l < kLinks; ++l) ports.AppendLinkText(l, text);
        // The own-ship step is due and every view moved (the targets' screen points are recomputed).
        RequestFlags& f = requestFlags();
        f.NewPositionData = true;
        f.OwnShipStepCountdown = 0;
        f.ViewAreaChanged = true;
        // The bytes reach the slave ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
        tick.Tick();
        state.PauseTiming();
        if (!requestFlags().NewPositionData) ++steps;
        state.ResumeTiming();
    }
    // What the ticks did: sentences parsed a tick (12 ports and 6 links) and own-ship steps run.
    std::uint64_t sentences = 0;
    for (int i = 0; i < kPorts + kLinks; ++i) sentences += inputParser().stats(i).sentences;
    state.counters["sentences_per_tick"] = static_cast<double>(sentences) / static_cast<double>(state.iterations());
    state.counters["own_ship_steps"] = static_cast<double>(steps);
    ports.CloseComPorts();
    FormsCreated = false;
}
BENCHMARK(BM_MainTick)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace orveld

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
