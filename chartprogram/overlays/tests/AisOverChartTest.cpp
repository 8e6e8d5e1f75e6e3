// The target overlay over a real chart picture: the AIS sample log of the shared test data decoded by the
// program's own AIS decoder, every target then moved into the extent of the ENC cell GB5X01NW (60.87 to
// 60.97 E, 32.45 to 32.50 S) with its other fields kept, radar targets from TTM sentences, an AIS-SART in
// test and two aids to navigation off position (messages encoded here), composed by the display cycle and
// the overlay composition over the main view's picture of the cell.
//
// ORVELD_OVERLAY_PICTURE=<file.png> keeps the composed picture for a look.
#include "OverlayTestSupport.h"
#include "RouteTestSupport.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/RouteDrawing.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/BandWorkers.h"
#include "chartprogram/overlays/DisplayCycle.h"
#include "chartprogram/overlays/OverlayComposer.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/sensors/AisAssembler.h"
#include "chartprogram/sensors/AisDecoder.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/DisplayFilter.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/RadarOwnShipData.h"
#include "chartprogram/sensors/RadarTargetSentences.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <cstdio>
#include <set>

namespace orveld {
namespace {

using namespace overlaytest;

// ---- a chart view of GB5X01NW -------------------------------------------------------------------------

std::mutex g_pictureMutex;
std::condition_variable g_pictureDone;
int g_pictures = 0;

std::int32_t notifyPicture(std::int32_t code, std::int32_t value, MapView*, std::int32_t, const char*)
{
    if (code == kNotifyNewPicture && value == 1) {
        std::lock_guard lock(g_pictureMutex);
        ++g_pictures;
        g_pictureDone.notify_all();
    }
    return 0;
}

struct ChartRig {
    testing::TempProgramFolder home;
    TestWindow window{QSize(1200, 800)};
    MapManager manager;
    std::unique_ptr<MapView> view = std::make_unique<MapView>(&notifyPicture);
    bool ready = false;

    ChartRig()
    {
        const auto cell = orveld::testing::testDataFolder() / "enc/s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000";
        const auto folder = home.path() / "Charts" / "Overlay";
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        if (db->Open(folder, "Overlay") != com::S_OK) return;
        const auto imported = db->ImportCell(cell.string(), chartengine::ImportOptions{});
        db->Close();
        if (imported.result != com::S_OK) return;
        auto& reg = os::Registry::machine();
        if (chartengine::RegisterChartEngine(reg) != com::S_OK) return;
        if (chartengine::RegisterChartDatabase(reg, "Overlay", folder.string(), "GB5X01NW") != com::S_OK) return;
        if (manager.Init("") == 0 || manager.AddBase("Overlay") == 0) return;
        if (view->Init(&window, 27) == 0) return;
        view->BeginUpdate();
        if (manager.AddView(view.get(), &DefaultInitialValues()) == 0) return;
        int before = 0;
        {
            std::lock_guard lock(g_pictureMutex);
            before = g_pictures;
        }
        view->BeginUpdate();
        (void)view->SetViewState(25000, deg2nrm(60.92), deg2nrm(-32.475), 0.0, 0);
        while (view->updateCount > 0) view->EndUpdate(false);
        std::unique_lock lock(g_pictureMutex);
        ready = g_pictureDone.wait_for(lock, std::chrono::milliseconds(orveld::testing::scaledMs(60000)), [&] { return g_pictures > before; });
        SetMainChartView(view.get());
    }
    ~ChartRig()
    {
        SetMainChartView(nullptr);
        (void)manager.RemoveView(view->viewId);
        view->UnInit();
        manager.UnInit();
    }
};

// ---- AIS sentences encoded here ----------------------------------------------------------------------------

class Bits {
public:
    Bits& u(std::uint64_t value, int width)
    {
        for (int i = width - 1; i >= 0; --i) m_bits.push_back(static_cast<char>((value >> i) & 1));
        return *this;
    }
    Bits& s(std::int64_t value, int width) { return u(static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << width) - 1), width); }
    Bits& text(const std::string& t, int chars)
    {
        for (int i = 0; i < chars; ++i) {
            const char c = i < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(i)] : '@';
            u(static_cast<std::uint64_t>(c >= 64 ? c - 64 : c), 6);
        }
        return *this;
    }
    [[nodiscard]] std::string armour(int* fill) const
    {
        std::vector<char> b = m_bits;
        *fill = static_cast<int>((6 - b.size() % 6) % 6);
        b.resize(b.size() + static_cast<std::size_t>(*fill), 0);
        std::string out;
        for (std::size_t i = 0; i < b.size(); i += 6) {
            int v = 0;
            for (int k = 0; k < 6; ++k) v = (v << 1) | b[i + static_cast<std::size_t>(k)];
            out.push_back(static_cast<char>(v < 40 ? v + 48 : v + 56));
        }
        return out;
    }

private:
    std::vector<char> m_bits;
};

std::int64_t tenThousandthMinutes(double deg) { return static_cast<std::int64_t>(std::llround(deg * 600000.0)); }

std::string sartInTest(double lon, double lat, int* fill)
{
    Bits b;
    b.u(1, 6).u(0, 2).u(972000000, 30).u(15, 4).s(-128, 8).u(10, 10).u(1, 1).s(tenThousandthMinutes(lon), 28)
        .s(tenThousandthMinutes(lat), 27).u(900, 12).u(511, 9).u(20, 6).u(0, 2).u(0, 3).u(0, 1).u(0, 19);
    return b.armour(fill);
}

std::string aidToNavigation(int mmsi, const std::string& name, double lon, double lat, bool offPosition, bool virtualAid, int* fill)
{
    Bits b;
    b.u(21, 6).u(0, 2).u(static_cast<std::uint64_t>(mmsi), 30).u(22, 5).text(name, 20).u(1, 1)
        .s(tenThousandthMinutes(lon), 28).s(tenThousandthMinutes(lat), 27).u(0, 30).u(1, 4).u(10, 6)
        .u(offPosition ? 1 : 0, 1).u(0, 8).u(0, 1).u(virtualAid ? 1 : 0, 1).u(0, 1).u(0, 1);
    return b.armour(fill);
}

std::string staticVoyage(int mmsi, const std::string& name, int* fill)
{
    Bits b;
    b.u(5, 6).u(0, 2).u(static_cast<std::uint64_t>(mmsi), 30).u(0, 2).u(9123456, 30).text("LXTST", 7).text(name, 20).u(70, 8)
        .u(100, 9).u(20, 9).u(8, 6).u(8, 6).u(1, 4).u(6, 4).u(1, 5).u(12, 5).u(0, 6).u(80, 8).text("PORT", 20).u(0, 1).u(0, 1);
    return b.armour(fill);
}

// ---- the test ------------------------------------------------------------------------------------------------

class AisOverChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOverlayWorld({1200, 800});
        resetOwnShipStateForTesting();
        env.ownShip = &ownShipState();
        env.settings.mmsi = 257999999;
        env.settings.ais_active = 7;   // no activation limit: every vessel activated
        env.settings.ais_range = 7;
        env.view.ownPositionSeen = true;
        env.view.ownPosition = Deg(60.92, -32.475);
        env.view.radarAntenna[0] = env.view.radarAntenna[1] = env.view.ownPosition;
        env.view.aisRangeNm = 1.0e6;   // the sample is from around the world: decode it all
        env.now = [] { return std::int64_t{1700000000}; };
        env.connector = &connector;
        connector.SetView(&env.view);
    }

    TargetEnvironment env;
    RadarOwnShipPair radars{};
    target_connector connector{targetTable()};
    AisTargetStore store{targetTable(), env, radars};
    AisDecoder decoder{targetTable(), env, store};
    RadarTargetSentences radar{targetTable(), env, store, radars, connector};
    DisplayFilter filter{targetTable(), env, connector};
};

TEST_F(AisOverChart, SampleTargetsDrawnOverGB5X01NW)
{
    ChartRig rig;
    ASSERT_TRUE(rig.ready) << "the chart picture of GB5X01NW";
    MapView& view = *rig.view;

    // Decode the shared sample log with the program's decoder.
    std::ifstream in(orveld::testing::testDataFolder() / "ais" / "sample.aivdm");
    ASSERT_TRUE(in.good());
    AisAssembler assembler;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '!') continue;
        AisFragment f;
        if (!ParseAisFragment(line.substr(0, line.find('*')), f)) continue;
        if (auto done = assembler.Add(0, f))
            (void)decoder.DecodeAisMessage(AisSentenceKind::Vdm, done->channel, done->payload, done->fillBits);
    }
    TargetTable& table = targetTable();
    // Move every target into the cell's extent on a grid, keeping its other fields.
    std::vector<int> usedSlots;
    for (int i = 0; i < kTargetSlotCount; ++i)
        if (table[i].id != -1) usedSlots.push_back(i);
    ASSERT_GT(usedSlots.size(), 12u);
    const int columns = 12;
    for (std::size_t k = 0; k < usedSlots.size(); ++k) {
        Arpa_typ& t = table[usedSlots[k]];
        const double lon = 60.875 + 0.0075 * static_cast<double>(k % columns);
        const double lat = -32.455 - 0.0045 * static_cast<double>(k / columns);
        t.pos = t.prev_pos = Deg(lon, lat);
    }
    // Radar targets from TTM: tracking, acquiring and one the radar flags as dangerous.
    ASSERT_NE(radar.ParseTTM(0, 1000, "$RATTM,01,0.60,045.0,T,08.0,180.0,T,0.5,3.0,N,TRACKED,T,,,A"), 0);
    ASSERT_NE(radar.ParseTTM(0, 1000, "$RATTM,02,0.80,135.0,T,05.0,300.0,T,0.6,4.0,N,NEW,Q,,,A"), 0);
    ASSERT_NE(radar.ParseTTM(0, 1000, "$RATTM,03,0.70,225.0,T,12.0,045.0,T,0.1,2.0,N,DANGER,T,,,A"), 0);
    // An AIS-SART in test and two aids to navigation off position (one virtual).
    int fill = 0;
    std::string payload = sartInTest(60.955, -32.492, &fill);
    ASSERT_NE(decoder.DecodeAisMessage(AisSentenceKind::Vdm, 'A', payload, fill), 0);
    payload = aidToNavigation(992000001, "REAL BUOY", 60.885, -32.495, true, false, &fill);
    ASSERT_NE(decoder.DecodeAisMessage(AisSentenceKind::Vdm, 'A', payload, fill), 0);
    payload = aidToNavigation(992000002, "VIRTUAL MARK", 60.905, -32.495, true, true, &fill);
    ASSERT_NE(decoder.DecodeAisMessage(AisSentenceKind::Vdm, 'A', payload, fill), 0);

    // A name for one of the sample's vessels, from its static and voyage data.
    int namedVessel = -1;
    for (int i = 0; i < kTargetSlotCount && namedVessel < 0; ++i)
        if (table[i].id != -1 && table[i].kind == kTargetAisVessel && table[i].name[0] == '\0' &&
            table[i].pos.y < Deg(0, -32.459).y)
            namedVessel = i;
    ASSERT_GE(namedVessel, 0);
    payload = staticVoyage(table[namedVessel].id, "A LONG SHIP NAME", &fill);
    ASSERT_EQ(decoder.DecodeAisMessage(AisSentenceKind::Vdm, 'A', payload, fill), 0);

    int sart = -1, realAton = -1, virtualAton = -1, tracked = -1, acquiring = -1, dangerous = -1;
    for (int i = 0; i < kTargetSlotCount; ++i) {
        const Arpa_typ& t = table[i];
        if (t.id == 972000000) sart = i;
        if (t.id == 992000001) realAton = i;
        if (t.id == 992000002) virtualAton = i;
        if (t.id == 1001) tracked = i;
        if (t.id == 1002) acquiring = i;
        if (t.id == 1003) dangerous = i;
    }
    ASSERT_GE(sart, 0);
    ASSERT_GE(realAton, 0);
    ASSERT_GE(virtualAton, 0);
    ASSERT_GE(tracked, 0);
    ASSERT_GE(acquiring, 0);
    ASSERT_GE(dangerous, 0);
    EXPECT_EQ(table[acquiring].state, 'Q');
    table[dangerous].radar_flags |= 0x30;   // the radar's CPA alarm from its TTD data
    // Every screen point where the main view says.
    for (int i = 0; i < kTargetSlotCount; ++i) {
        Arpa_typ& t = table[i];
        if (t.id == -1) continue;
        QPoint p;
        ASSERT_TRUE(view.GeoToScreenPoint(t.pos, &p));
        t.screen_pos = ScreenPoint{p.x(), p.y()};
    }

    // The composition's world: own ship in the cell, no own-motion sensor delivering yet.
    QImage chartBitmap(1200, 800, QImage::Format_RGB32), overlayBitmap(1200, 800, QImage::Format_RGB32);
    OverlayContext& ctx = overlayContext();
    ctx.ChartBitmap = &chartBitmap;
    ctx.OverlayBitmap = &overlayBitmap;
    ctx.in.ui.now = 1700000000;
    ctx.in.settings.targets_show_name = true;
    ctx.in.own.OwnShipPos = ctx.in.own.ShipRefPos = env.view.ownPosition;
    QPoint ownPoint;
    ASSERT_TRUE(view.GeoToScreenPoint(env.view.ownPosition, &ownPoint));
    ctx.in.own.OwnShipScreenPoint = ownPoint;
    ctx.in.own.OwnSog = 6;
    ctx.in.own.OwnCog = 30;
    ctx.in.own.OwnCourse = 30;
    ctx.in.own.headingValidCountdown = 5;
    ctx.in.own.OwnHdt = 32;
    ctx.in.own.OwnSourceType = 1;
    ctx.in.own.PositionValid = true;
    ctx.in.own.latitudeDeg = -32.475;
    ctx.in.own.longitudeDeg = 60.92;
    ctx.hooks.IsTargetVisible = [this](int index, bool skip) { return filter.IsTargetVisible(index, skip); };
    chartDisplayValues().PixelsPerNm = static_cast<float>(PixelsPerNmOf(view));
    chartDisplayValues().DisplayScale = 25000;
    QImage box;
    ctx.hooks.CopyToChartBox = [&](const QRect&) { box = overlayBitmap; };

    DisplayCycle(ctx).RefreshChartView();
    const QImage chartPicture = chartBitmap;
    ASSERT_GT(CountDifferent(chartPicture, WhiteImage({1200, 800})), 100000) << "a chart was painted";
    OverlayComposer composer(ctx);
    composer.RefreshDisplay(true);
    ASSERT_FALSE(box.isNull());
    if (const char* keep = std::getenv("ORVELD_OVERLAY_PICTURE")) box.save(keep);

    // NoOwnMotionData: every target with a known course and speed has CPA and TCPA 1023.
    int withMotion = 0;
    for (int i = 0; i < kTargetSlotCount; ++i) {
        const Arpa_typ& t = table[i];
        if (t.id == -1 || t.kind == kTargetRadar || t.kind == kTargetAisStation || t.course >= 1023 || t.speed >= 1023) continue;
        ++withMotion;
        EXPECT_EQ(t.cpa, 1023.0f) << t.id;
        EXPECT_EQ(t.tcpa, 1023.0f) << t.id;
    }
    EXPECT_GT(withMotion, 4);

    // Symbols where GeoToScreenPoint puts them; names (or the MMSI of a target without one) as labels.
    const ColourValue arpat = paletteColours().ARPAT;
    int vessels = 0;
    for (int i = 0; i < kTargetSlotCount; ++i) {
        const Arpa_typ& t = table[i];
        if (t.id == -1 || t.kind != kTargetAisVessel || i == sart || !filter.IsTargetVisible(i, false)) continue;
        const QPoint p(t.screen_pos.x, t.screen_pos.y);
        ++vessels;
        EXPECT_GT(CountColour(box, arpat, QRect(p.x() - 12, p.y() - 12, 25, 25)), 8) << "symbol of " << t.id;
        EXPECT_EQ(t.activated, 1);
        EXPECT_GT(CountNear(box, arpat, QRect(p.x() + 8, p.y() + 6, 60, 13)), 5) << "label of " << t.id;
    }
    EXPECT_GT(vessels, 4);
    // A named vessel shows its name, which runs beyond where a nine-digit MMSI would end.
    const QPoint np(table[namedVessel].screen_pos.x, table[namedVessel].screen_pos.y);
    EXPECT_STREQ(table[namedVessel].name, "A LONG SHIP NAME");
    EXPECT_GT(CountNear(box, arpat, QRect(np.x() + 70, np.y() + 6, 40, 13)), 5);

    // Radar targets: tracking r 7, acquiring dotted r 12, dangerous solid r 12 in the danger colour.
    const auto ringInk = [&](int slot, int r, ColourValue c) {
        const QPoint p(table[slot].screen_pos.x, table[slot].screen_pos.y);
        int ink = 0;
        for (int deg = 0; deg < 360; deg += 4) {
            const int x = p.x() + static_cast<int>(std::lround((r - 0.5) * std::cos(deg * M_PI / 180)));
            const int y = p.y() + static_cast<int>(std::lround((r - 0.5) * std::sin(deg * M_PI / 180)));
            ink += CountColour(box, c, QRect(x - 1, y - 1, 3, 3)) > 0;
        }
        return ink;   // of 90 samples
    };
    EXPECT_GE(ringInk(tracked, 7, arpat), 80);
    EXPECT_LE(ringInk(tracked, 12, arpat), 20);
    const int dotted = ringInk(acquiring, 12, arpat);
    EXPECT_GT(dotted, 20);
    EXPECT_LT(dotted, 85);
    EXPECT_GE(ringInk(dangerous, 12, paletteColours().DNGHL), 88);
    EXPECT_EQ(table[dangerous].alert_state, 5);

    // The SART in test: circle and cross, no vector (it reports 1 kn on 090).
    const QPoint s(table[sart].screen_pos.x, table[sart].screen_pos.y);
    EXPECT_GE(ringInk(sart, 10, arpat), 80);
    EXPECT_GT(CountColour(box, arpat, QRect(s.x() + 2, s.y() + 2, 3, 3)), 0);
    EXPECT_EQ(CountDifferent(box, chartPicture, QRect(s.x() + 14, s.y() - 2, 40, 5)), 0) << "no vector";

    // Aids to navigation off position: "Off Posn" and "Missing" above the diamond, in LITYW.
    const ColourValue lityw = paletteColours().LITYW;
    const int d = static_cast<int>(4.28 * chartDisplayValues().PixelsPerMm);
    for (int slot : {realAton, virtualAton}) {
        const QPoint p(table[slot].screen_pos.x, table[slot].screen_pos.y);
        EXPECT_GT(CountNear(box, lityw, QRect(p.x() - 30, static_cast<int>(p.y() - 2.2 * d) - 2, 60, 18)), 5) << table[slot].name;
    }
    const auto textArea = [&](int slot) {
        const QPoint p(table[slot].screen_pos.x, table[slot].screen_pos.y);
        return box.copy(QRect(p.x() - 30, static_cast<int>(p.y() - 2.2 * d) - 2, 60, 18));
    };
    EXPECT_NE(textArea(realAton), textArea(virtualAton)) << "\"Off Posn\" and \"Missing\"";

    // With course and speed arriving, the CPA is computed.
    sensorTimeouts().store(2, 5);
    composer.RefreshDisplay(true);
    int computed = 0;
    for (int i = 0; i < kTargetSlotCount; ++i)
        if (table[i].id != -1 && table[i].kind == kTargetAisVessel && table[i].cpa < 1023) ++computed;
    EXPECT_GT(computed, 4);

    // The band workers write the composition exactly as one thread does.
    SetBandCount(1);
    composer.RefreshDisplay(true);
    const QImage serial = box;
    composer.RefreshDisplay(true);
    ASSERT_EQ(CountDifferent(serial, box), 0) << "the same composition twice";
    SetBandCount(4);
    composer.RefreshDisplay(true);
    SetBandCount(0);
    EXPECT_EQ(CountDifferent(serial, box), 0);
    EXPECT_GT(CountDifferent(serial, chartPicture), 2000);
}

// The band workers replay the composition while it is being recorded. With every target slot live (vectors,
// rates of turn, ten track points, names) over the whole box and a route being edited (its moved waypoint's
// turn arcs drawn by the painter, which replays what was recorded first), all over the chart picture, the
// composition equals the one drawn in one thread pixel for pixel - also the second time, on the reused
// recording - and at every band count.
TEST_F(AisOverChart, BusyCompositionWithRouteBandedAsInOneThread)
{
    ChartRig rig;
    ASSERT_TRUE(rig.ready) << "the chart picture of GB5X01NW";
    MapView& view = *rig.view;
    routetest::ResetRouteWorld();
    GeoPoint topLeft, bottomRight;
    ASSERT_TRUE(view.ScreenToGeoPoint(QPoint(20, 20), &topLeft));
    ASSERT_TRUE(view.ScreenToGeoPoint(QPoint(1180, 780), &bottomRight));
    const auto at = [&](double fx, double fy) {
        return GeoPoint{static_cast<std::int32_t>(topLeft.x + fx * (bottomRight.x - topLeft.x)),
                        static_cast<std::int32_t>(topLeft.y + fy * (bottomRight.y - topLeft.y))};
    };
    const auto screenOf = [&](GeoPoint g) {
        QPoint p;
        EXPECT_TRUE(view.GeoToScreenPoint(g, &p));
        return ScreenPoint{p.x(), p.y()};
    };
    TargetTable& table = targetTable();
    table.InitSlots();
    for (int i = 0; i < kTargetSlotCount; ++i) {
        Arpa_typ& t = table[i];
        t.id = 211000000 + i;
        t.ais_mmsi = t.id;
        t.kind = kTargetAisVessel;
        t.state = 'T';
        t.activated = 1;
        t.mark_colour = static_cast<std::uint8_t>(1 + i % 7);
        std::snprintf(t.name, sizeof t.name, "VESSEL %04d", i);
        t.pos = at((i % 50) / 49.0, (i / 50) / 39.0);
        t.speed = static_cast<float>(4 + i % 15);
        t.course = static_cast<float>((i * 37) % 360);
        t.cog10 = static_cast<std::uint16_t>(t.course * 10);
        t.heading10 = static_cast<std::uint16_t>(((i * 37 + 3) % 360) * 10);
        t.rot = static_cast<std::int8_t>(i % 2 == 0 ? 20 : -20);
        t.screen_pos = screenOf(t.pos);
        t.track_count = 10;
        for (int k = 0; k < 10; ++k) {
            GeoPoint back = t.pos;
            (void)DirPosComputation(t.pos, &back, deg2rad(t.course + 180), 0.01 * (10 - k));
            t.track_pos[static_cast<std::size_t>(k)] = back;
            t.track_screen[static_cast<std::size_t>(k)] = screenOf(back);
        }
    }
    // A route of 60 waypoints in rows across the box, being edited with its waypoint 30 moved.
    std::vector<GeoPoint> points;
    for (int k = 0; k < 60; ++k) {
        const int row = k / 10, col = row % 2 == 0 ? k % 10 : 9 - k % 10;
        points.push_back(at(0.05 + 0.9 * col / 9.0, 0.08 + 0.84 * row / 5.0 + (col % 2) * 0.01));
    }
    R_typ& route = Route1();
    routetest::BuildRoute(route, points, 5, 5);
    SetEditedRoute(&route);
    route.state = 3;

    QImage chartBitmap(1200, 800, QImage::Format_RGB32), overlayBitmap(1200, 800, QImage::Format_RGB32);
    OverlayContext& ctx = overlayContext();
    ctx.ChartBitmap = &chartBitmap;
    ctx.OverlayBitmap = &overlayBitmap;
    ctx.in.ui.now = 1700000000;
    ctx.in.settings.targets_show_name = true;
    ctx.in.settings.info_lane = false;
    ctx.in.edit.SelectedWaypoint = 30;
    ctx.in.own.OwnShipPos = ctx.in.own.ShipRefPos = env.view.ownPosition;
    QPoint ownPoint;
    ASSERT_TRUE(view.GeoToScreenPoint(env.view.ownPosition, &ownPoint));
    ctx.in.own.OwnShipScreenPoint = ownPoint;
    ctx.in.own.OwnSog = 9;
    ctx.in.own.OwnCog = 40;
    ctx.in.own.OwnCourse = 41;
    ctx.in.own.headingValidCountdown = 5;
    ctx.in.own.OwnHdt = 41;
    ctx.in.own.OwnSourceType = 1;
    ctx.in.own.PositionValid = true;
    ctx.in.own.latitudeDeg = -32.475;
    ctx.in.own.longitudeDeg = 60.92;
    sensorTimeouts().store(0, 5);
    sensorTimeouts().store(2, 5);
    InstallRouteDrawingHooks(ctx.hooks);
    chartDisplayValues().PixelsPerNm = static_cast<float>(PixelsPerNmOf(view));
    chartDisplayValues().DisplayScale = 25000;
    QImage box;
    ctx.hooks.CopyToChartBox = [&](const QRect&) { box = overlayBitmap; };
    DisplayCycle(ctx).RefreshChartView();
    const QImage chartPicture = chartBitmap;
    OverlayComposer composer(ctx);

    SetBandCount(1);
    composer.RefreshDisplay(true);
    const QImage serial = box;
    ASSERT_FALSE(serial.isNull());
    EXPECT_GT(CountDifferent(serial, chartPicture), 1200 * 800 / 10) << "a busy composition";
    for (int bands : {4, 2, 3, 4}) {
        SetBandCount(bands);
        box = QImage();
        composer.RefreshDisplay(true);
        EXPECT_EQ(CountDifferent(serial, box), 0) << bands << " bands";
    }
    SetBandCount(0);
    SetEditedRoute(nullptr);
    routetest::ResetRouteWorld();
}

}  // namespace
}  // namespace orveld
