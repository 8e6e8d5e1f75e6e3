// The radar overlay composed into a real chart view: the chart manager with the harbour cell GB5X01NW, a
// main view drawing on its background thread, and the simulated radar in the harbour delivering turns from
// its own thread. The composed picture carries echoes on the chart's coastline and at a placed target, and
// the chart's text and symbols drawn above the radar layer stay on top. Start, turns, chart redraws, stop
// and destruction run in a loop in the program's order (the radar threads end before the view is taken
// apart, the manager goes after it), under the sanitizers.
#include "chartprogram/targets/RadarManager3.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <set>

#include "RadarTestSupport.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/targets/RadarDrawThread.h"
#include "chartprogram/targets/RadarSceneBuilder.h"
#include "chartprogram/targets/RadarThread.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Registry.h"
#include "platform/radar/SimulatedRadar.h"
#include "testing/TempProgramFolder.h"

namespace orveld::targets {
namespace {

// The ship in Micklefirth Sound; a boat 0.2 NM to the west-south-west, in the deep channel.
const GeoPoint kShip{deg2nrm(60.9068), deg2nrm(-32.4855)};
GeoPoint boatPosition()
{
    GeoPoint p = kShip;
    (void)DirPosComputation(kShip, &p, deg2rad(250.0), 0.2);
    return p;
}

// New pictures the main view announced: (value 1) with a new chart, all of them.
std::atomic<int> g_pictures{0};
std::int32_t notify(std::int32_t code, std::int32_t, MapView*, std::int32_t, const char*)
{
    if (code == kNotifyNewPicture) ++g_pictures;
    return 0;
}

struct Rig {
    testing::TempProgramFolder home;
    test::FakeWindow window{QSize(640, 480)};
    MapManager charts;
    std::unique_ptr<MapView> view = std::make_unique<MapView>(&notify);
    bool ready = false;
    Rig()
    {
        auto& registry = os::Registry::machine();
        (void)chartengine::RegisterChartEngine(registry);
        (void)chartengine::RegisterChartDatabase(registry, "Harbour", test::harbourDatabase()->Folder().string(), "GB5X01NW");
        if (charts.Init("") == 0 || charts.AddBase("Harbour") == 0 || view->Init(&window, 27) == 0) return;
        view->BeginUpdate();
        if (charts.AddView(view.get(), &DefaultInitialValues()) == 0) return;
        SetMainChartView(view.get());
        // About 400 pixels to the mile around the ship.
        const double scale = 1852.0 * view->ppmX / 400.0;
        (void)view->SetViewState(scale, kShip.x, kShip.y, 0.0, 0);
        while (view->updateCount > 0) view->EndUpdate(false);
        ready = true;
    }
    ~Rig()
    {
        SetMainChartView(nullptr);
        (void)charts.RemoveView(27);
        view->UnInit();
        charts.UnInit();
    }
};

radar::SimulatedRadar::Settings harbourRadar()
{
    radar::SimulatedRadar::Settings s;
    s.turnsPerMinute = 120;   // a turn every half second
    s.sweepsPerTurn = 2048;
    s.rangeCode = 2;          // 0.5 NM
    s.clutterLevel = 0;       // the echoes under test are the chart's and the boat's
    return s;
}

// The window pixel of a position (top-left origin).
QPoint pixelOf(const MapView& view, GeoPoint p)
{
    QPoint out;
    (void)view.GeoToScreenPoint(p, &out);
    return out;
}

int intensityNear(const std::vector<std::uint8_t>& img, QSize size, QPoint at, int reach)
{
    int best = -1;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int x = at.x() + dx, y = at.y() + dy;
            if (x < 0 || y < 0 || x >= size.width() || y >= size.height()) continue;
            best = std::max<int>(best, img[static_cast<std::size_t>(y * size.width() + x)]);
        }
    return best;
}

class RadarCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetRadarState();
        RadarThread::SetPauseForTesting([](int) {});
    }
    void TearDown() override { test::resetRadarState(); }
};

TEST_F(RadarCompositionTest, EchoesOnTheCoastAndTheTargetUnderTheChartsText)
{
    Rig rig;
    ASSERT_TRUE(rig.ready);
    MapView& view = *rig.view;
    radar::SimulatedRadar sim(harbourRadar());
    SimulatedRadarFeeder feeder(sim);
    TargetTable table;
    Arpa_typ& boat = table[0];
    boat.id = 1000;
    boat.kind = kTargetRadar;
    boat.pos = boatPosition();
    boat.speed = 0;
    boat.course = 0;
    feeder.Update(&view, {kShip, 0.0, 0.0, 0.0}, &table);

    RadarManager3 m(&sim);
    SetRadarManager3(&m);
    m.SetRadarPosition(kShip);
    m.Start(&view, "");
    m.ConnectionThread()->pollIntervalMs = 20;
    ASSERT_TRUE(test::waitUntil([&] { return view.radarOverlay == 1; }));
    // The colours follow the chart's palette: the radar colour of the day table.
    std::array<std::uint8_t, 189> colours{};
    ASSERT_TRUE(view.GetColourTable(view.paletteType, &colours));
    EXPECT_EQ(m.EchoColour(), static_cast<std::uint32_t>(colours[102]) | (static_cast<std::uint32_t>(colours[103]) << 8) |
                                  (static_cast<std::uint32_t>(colours[104]) << 16));
    // The view draws again with the radar layer (a drawing already under way when the radar came up had none);
    // then the drawing thread renders the next turn.
    ASSERT_TRUE(test::waitUntil([&] { return m.layerCaptures > 0; }, orveld::testing::kPictureWaitMs));
    const auto passes = m.DrawThread()->Passes();
    ASSERT_TRUE(test::waitUntil([&] { return m.DrawThread()->Passes() > passes + 1 && m.lastRenderMs > 0; }, orveld::testing::kPictureWaitMs));
    QImage composed;
    std::vector<std::uint8_t> intensity;
    QImage finished;
    const auto snapshot = [&] {
        std::lock_guard radarLock(*view.radarLock);
        std::lock_guard image(m.imageLock);
        composed = view.front.image.copy();
        intensity = m.IntensityImage();
        finished = m.FinishedChartPicture();
    };
    // Under load a new chart picture can be presented between a render and the composition into it: take the
    // snapshot once a composed picture is shown (the assertions below then check what it holds).
    const auto composedShown = [&] {
        // The chart picture of this view's state (its size, centre, scale and palette) first.
        if (!view.ShowsCurrentState()) return false;
        snapshot();
        if (composed.size() != finished.size() || composed.isNull()) return false;
        for (int y = 0; y < composed.height(); ++y)
            for (int x = 0; x < composed.width(); ++x) {
                const QRgb f = reinterpret_cast<const QRgb*>(finished.constScanLine(y))[x];
                const QRgb c = reinterpret_cast<const QRgb*>(composed.constScanLine(y))[x];
                if (qAlpha(f) != 0 && (c & 0xFFFFFFu) != (f & 0xFFFFFFu)) return true;
            }
        return false;
    };
    ASSERT_TRUE(test::waitUntil(composedShown, orveld::testing::kPictureWaitMs)) << "no composed picture shown";
    const QSize size = composed.size();
    ASSERT_EQ(size, QSize(640, 480));
    ASSERT_EQ(intensity.size(), static_cast<std::size_t>(640 * 480));

    // Echoes on the coastline: the chart's coastline points within the radar's reach.
    int within = 0, echoed = 0;
    chartengine::ObjectSelection sel;
    sel.classes = std::set<std::int32_t>{30};   // COALNE
    test::harbourDatabase()->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
        for (const auto& part : o.geometry.parts)
            for (const GeoPoint& p : part) {
                double d = 0;
                (void)InvPosComputation(kShip, p, &d, nullptr);
                if (d > 0.45) continue;
                const QPoint px = pixelOf(view, p);
                if (px.x() < 3 || px.y() < 3 || px.x() >= 637 || px.y() >= 477) continue;
                ++within;
                if (intensityNear(intensity, size, px, 2) > m.LowThreshold()) ++echoed;
            }
        return true;
    });
    ASSERT_GT(within, 10) << "coastline within the radar's reach";
    EXPECT_GE(echoed * 10, within * 8) << echoed << " of " << within << " coastline points carry echoes";

    // An echo at the boat.
    EXPECT_GE(intensityNear(intensity, size, pixelOf(view, boatPosition()), 3), 230);

    // The chart drawn above the radar layer (text, symbols) stays on top, also where the echoes lie.
    long marked = 0, markedOverEchoes = 0, changed = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Raw pixels: the mark lies in the fourth byte, which pixel() of a 32-bit RGB picture hides.
            const QRgb f = reinterpret_cast<const QRgb*>(finished.constScanLine(y))[x];
            const QRgb c = reinterpret_cast<const QRgb*>(composed.constScanLine(y))[x];
            if (qAlpha(f) == 0) {
                ++marked;
                EXPECT_EQ(c & 0xFFFFFFu, f & 0xFFFFFFu) << "at " << x << "," << y;
                if (intensity[static_cast<std::size_t>(y * 640 + x)] > m.LowThreshold()) ++markedOverEchoes;
            } else if ((c & 0xFFFFFFu) != (f & 0xFFFFFFu)) {
                ++changed;
            }
        }
    EXPECT_GT(marked, 200) << "the chart has text and symbols above the radar layer";
    EXPECT_GT(markedOverEchoes, 10) << "some of them over echoes";
    EXPECT_GT(changed, 2000) << "the echoes changed the chart elsewhere";

    // A chart pass that changes nothing (a redraw asked for while the previous pass was drawing) leaves the shown
    // picture with its echoes in place: the chart the radar keeps is still the bare chart, not one with the
    // echoes of an old turn frozen into it as if drawn above the radar.
    const auto captures = m.chartCaptures.load();
    view.wakeEvent->set();
    ASSERT_TRUE(test::waitUntil([&] { return m.chartCaptures.load() > captures; }, orveld::testing::kPictureWaitMs));
    const QImage again = m.FinishedChartPicture();
    ASSERT_EQ(again.size(), finished.size());
    long differing = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = reinterpret_cast<const QRgb*>(again.constScanLine(y))[x];
            const QRgb f = reinterpret_cast<const QRgb*>(finished.constScanLine(y))[x];
            if (a != f) ++differing;
        }
    EXPECT_EQ(differing, 0) << "the chart captured from a pass without change differs from the one before";
    ASSERT_TRUE(test::waitUntil(composedShown, orveld::testing::kPictureWaitMs)) << "no composed picture shown after the pass";

    m.Stop();
    m.EndThreads();
}

TEST_F(RadarCompositionTest, StartTurnsRedrawsStopAndDestructionInALoop)
{
    for (int round = 0; round < 3; ++round) {
        auto rig = std::make_unique<Rig>();
        ASSERT_TRUE(rig->ready);
        MapView& view = *rig->view;
        radar::SimulatedRadar sim(harbourRadar());
        SimulatedRadarFeeder feeder(sim);
        feeder.Update(&view, {kShip, 10.0 * round, 0.0, 0.0}, nullptr);
        auto m = std::make_unique<RadarManager3>(&sim);
        SetRadarManager3(m.get());
        m->Start(&view, "");
        m->ConnectionThread()->pollIntervalMs = 20;
        ASSERT_TRUE(test::waitUntil([&] { return view.radarOverlay == 1; }));
        ASSERT_TRUE(test::waitUntil([&] { return m->lastRenderMs > 0; }, orveld::testing::kPictureWaitMs)) << "round " << round;
        // Chart redraws while turns arrive: each ends in a new capture and a new render.
        for (int redraw = 0; redraw < 3; ++redraw) {
            const auto passes = m->DrawThread()->Passes();
            view.Redraw();
            ASSERT_TRUE(test::waitUntil([&] { return m->DrawThread()->Passes() > passes + 1; }, orveld::testing::kPictureWaitMs));
        }
        if (round == 1) {
            m->Stop();
            ASSERT_TRUE(test::waitUntil([&] { return view.radarOverlay == 0; }));
            m->Start(&view, "");
            ASSERT_TRUE(test::waitUntil([&] { return view.radarOverlay == 1; }));
        }
        // The program's order: the radar threads end, the view is taken apart, the manager goes.
        m->Stop();
        m->EndThreads();
        EXPECT_FALSE(sim.Sending());
        rig.reset();
        m.reset();
        EXPECT_EQ(orveld::RadarManager3(), nullptr);
    }
}

}  // namespace
}  // namespace orveld::targets
