// The background drawing of chart views on real cells: update brackets and the drawing thread, the rendered
// picture against the engine drawing the same state directly, the north arrow, the data limit, the scale
// boundaries, stopping and restarting the thread, painting, and the draw-event sink with the Player's events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "ChartViewTestSupport.h"
#include "chartprogram/chartview/ChartLog.h"
#include "chartprogram/chartview/GeoDrawSink.h"
#include "chartprogram/chartview/MapBGDrawThread.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/WaitUntil.h"
#include "platform/weather/FakeWeatherComponent.h"

namespace orveld {
namespace {

using namespace chartviewtest;

GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

// The middle of AA500003 (1:22000).
const GeoPoint kAA500003Middle = deg(60.9166, -32.5166);

class MapViewDrawingTest : public ::testing::Test {
protected:
    void SetUp() override { resetChartState(); }
    void TearDown() override { resetChartState(); }

    // Pixels of two pictures that agree, sampled every `step` pixels, as a share.
    static double agreement(const QImage& a, const QImage& b, int step = 7)
    {
        if (a.size() != b.size()) return 0;
        long same = 0, total = 0;
        for (int y = 0; y < a.height(); y += step)
            for (int x = 0; x < a.width(); x += step, ++total)
                if ((a.pixel(x, y) & 0xFFFFFF) == (b.pixel(x, y) & 0xFFFFFF)) ++same;
        return total ? static_cast<double>(same) / total : 0;
    }
    static QImage frontPicture(MapView& v)
    {
        const auto lock = v.LockPicture();
        return v.front.image.copy();
    }
    // Sets the view's drawing switches without a bracket of their own.
    static void switches(MapView& v, int dataLimit, int boundaries, int arrow)
    {
        v.showDataLimit = dataLimit;
        v.showScaleBoundaries = boundaries;
        v.showNorthArrow = arrow;
    }
    // Redraws the view and waits for the picture of the redraw: a new one that is current. A pass begun before
    // the redraw (under load, one woken earlier may still be drawing) shows its picture first, stale at once.
    static bool redraw(ViewRig& rig)
    {
        const int before = NotifyCapture::pictures(rig.view->viewId);
        rig.view->Redraw();
        return testing::waitUntil(
            [&] { return NotifyCapture::pictures(rig.view->viewId) > before && rig.view->ShowsCurrentState(); },
            testing::kPictureWaitMs, "the picture of the redraw");
    }
};

TEST_F(MapViewDrawingTest, ABracketPresentsOnePictureThatMatchesTheEngineDrawingTheSameState)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    switches(v, 0, 0, 0);
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    // One bracket, one picture, one notification (1, 1); a little later still one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(NotifyCapture::pictures(27), 1);
    const QImage picture = frontPicture(v);
    ASSERT_EQ(picture.size(), QSize(1920, 1080));

    // The engine alone, drawing the same state: backdrop, the display-level query of the manager's category,
    // the view's presentation and properties, its Player.
    QImage expected(1920, 1080, QImage::Format_RGB32);
    expected.fill(v.BackgroundColour());
    QPainter p(&expected);
    const QPoint backdrop[] = {{0, 0}, {1920, 0}, {1920, 1080}, {0, 1080}, {0, 0}};
    (void)v.baseSymbolisation->DrawWithStyle(chartengine::kStyleBackdrop, &p, backdrop, 5);
    (void)v.baseSymbolisation->DrawWithStyle(chartengine::kStyleBackdropPattern, &p, backdrop, 5);
    chartengine::DrawContext ctx;
    ctx.painter = &p;
    ctx.size = expected.size();
    ASSERT_EQ(ctx.projection.SetInit({v.scale, v.centreLon, v.centreLat, 2000, 2000, v.ppmX, v.ppmY}), com::S_OK);
    ctx.category = v.drawCatalogue;
    ctx.info = chartengine::EngineFactory::CreateGeoInfo();
    const auto& record = rig.manager.databases.front();
    chartengine::GeoQuery q(record.drawDatabase);
    q.SetDisplayLevelQuery(record.levelQueries[static_cast<std::size_t>(rig.manager.displayCategory)], 0);
    const auto area = ctx.projection.PlaneRectToGeo({-970, -550, 970, 550});
    ASSERT_TRUE(area);
    q.SetDisplayArea(*area, 18333, 22000, -1);
    chartengine::DrawProperties props = v.properties.ToDrawProperties();
    props[27] = com::Variant::fromInt32(0);
    props[12] = com::Variant::fromInt32(0);
    props[15] = com::Variant::fromInt32(0);
    props[31] = com::Variant::fromFloat(0.0f);
    ASSERT_TRUE(com::succeeded(v.symbolisation->QueryDrawExt({&q}, ctx, props)));
    auto player = chartengine::EngineFactory::CreatePlayer();
    ASSERT_EQ(player->Play(ctx, props), com::S_OK);
    (void)player->EndPlay(ctx);
    p.end();
    // The chart pixels: those the engine's drawing changed over the backdrop alone.
    QImage backdropOnly(1920, 1080, QImage::Format_RGB32);
    backdropOnly.fill(v.BackgroundColour());
    {
        QPainter b(&backdropOnly);
        (void)v.baseSymbolisation->DrawWithStyle(chartengine::kStyleBackdrop, &b, backdrop, 5);
        (void)v.baseSymbolisation->DrawWithStyle(chartengine::kStyleBackdropPattern, &b, backdrop, 5);
    }
    long chartPixels = 0, same = 0;
    for (int y = 0; y < 1080; y += 3)
        for (int x = 0; x < 1920; x += 3) {
            if (expected.pixel(x, y) == backdropOnly.pixel(x, y)) continue;
            ++chartPixels;
            same += picture.pixel(x, y) == expected.pixel(x, y);
        }
    ASSERT_GT(chartPixels, 50000);
    EXPECT_GE(static_cast<double>(same) / chartPixels, 0.999) << same << " of " << chartPixels;
    if (std::getenv("ORVELD_KEEP_PICTURES")) {
        picture.save("/tmp/i16/view.png");
        expected.save("/tmp/i16/engine.png");
    }
}

TEST_F(MapViewDrawingTest, TheNorthArrowStandsInTheTopLeftCorner)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    switches(*rig.view, 0, 0, 1);
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    const QImage picture = frontPicture(*rig.view);
    const QRgb arrow = rig.view->TokenColour(13).rgb() & 0xFFFFFF;
    // The shaft from (50, 81) up to (50, 19), 3 pixels wide.
    int onShaft = 0;
    for (int y = 25; y <= 75; ++y) onShaft += (picture.pixel(50, y) & 0xFFFFFF) == arrow ? 1 : 0;
    EXPECT_GE(onShaft, 45);
    EXPECT_NE(picture.pixel(200, 50) & 0xFFFFFF, arrow);
}

// The chart library's cell names keep off the north arrow: every drawing tells the catalogue the area the
// arrow takes (every pixel of the arrow lies in it), and an empty area while the view draws no arrow.
TEST_F(MapViewDrawingTest, TheChartCatalogueKeepsItsNamesOffTheNorthArrow)
{
    struct Catalogue : ChartCatalogueObject {
        com::HRESULT Draw(QPainter*, const chartengine::GeoProjection*, const chartengine::GeoViewport*, int, int, int, int,
                          std::uint32_t, std::uint32_t, std::uint32_t) override
        {
            return com::S_OK;
        }
        void KeepNamesOff(const QRect& area) override
        {
            const std::lock_guard lock(mutex);
            told = area;
        }
        QRect last()
        {
            const std::lock_guard lock(mutex);
            return told;
        }
        std::mutex mutex;
        QRect told{0, 0, 1, 1};
    };
    auto catalogue = std::make_shared<Catalogue>();
    SetChartCatalogueFactory([catalogue] { return catalogue; });
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    EngineObject object;
    ASSERT_EQ(rig.view->GetEngineObject(engineobject::kChartCatalogue, &object), com::S_OK);
    switches(*rig.view, 0, 0, 1);
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    ASSERT_TRUE(redraw(rig));
    const QRect area = catalogue->last();
    EXPECT_FALSE(area.isEmpty());
    const QImage picture = frontPicture(*rig.view);
    const QRgb arrow = rig.view->TokenColour(13).rgb() & 0xFFFFFF;
    int outside = 0, inside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == arrow) ++(area.contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);

    switches(*rig.view, 0, 0, 0);
    ASSERT_TRUE(redraw(rig));
    EXPECT_TRUE(catalogue->last().isEmpty()) << "no arrow, nothing kept clear";
}

// A redraw asked for while a pass draws (here the north arrow switched on after the pass drew without it)
// reaches the picture: the pass's own picture predates the request, and the pass the request woke must be
// shown too, not taken for one that is already current.
TEST_F(MapViewDrawingTest, ARedrawAskedForDuringAPassReachesThePicture)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    switches(v, 0, 0, 0);
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    const QRgb arrow = v.TokenColour(13).rgb() & 0xFFFFFF;
    const auto onShaft = [&](const QImage& picture) {
        int n = 0;
        for (int y = 25; y <= 75; ++y) n += (picture.pixel(50, y) & 0xFFFFFF) == arrow ? 1 : 0;
        return n;
    };
    ASSERT_LT(onShaft(frontPicture(v)), 45);
    std::atomic<bool> drawn{false};
    std::atomic<bool> release{false};
    // Let go and unhooked whatever the checks say, before the locals go.
    const std::unique_ptr<void, std::function<void(void*)>> unhook(&v, [&](void*) {
        release = true;
        (void)ORVELD_WAIT_UNTIL(!v.bkDrawing.load());
        v.drawnHookForTesting = nullptr;
    });
    v.drawnHookForTesting = [&] {
        if (drawn.exchange(true)) return;
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    v.Redraw();
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(drawn.load()));   // drawn without the arrow, not yet shown
    switches(v, 0, 0, 1);
    v.Redraw();
    release = true;
    EXPECT_TRUE(ORVELD_WAIT_UNTIL(onShaft(frontPicture(v)) >= 45));
}

// Found 2026-12-17: a colour scheme switched on the main thread rewrote the presentation's colour table in
// place while the drawing thread read it (a data race: ThreadSanitizer reported it in this test). A pass now
// draws with the colours it took at its start, and after a run of switches, each made while the pass of the one
// before draws, the picture is pixel for pixel the one of the last scheme.
TEST_F(MapViewDrawingTest, ColourSchemesSwitchedWhilePassesDrawEndInThePictureOfTheLastScheme)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    switches(v, 1, 1, 1);
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    const QImage day = frontPicture(v);
    ASSERT_TRUE(v.SetColourScheme(2));
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(v.ShowsCurrentState()));
    const QImage night = frontPicture(v);
    ASSERT_NE(day, night);

    // A switch made while a pass is held at its first draw event, between its chart layers: the layers after
    // it are drawn after the switch. The hold is let go through a relaxed flag, which orders nothing, so what
    // the pass reads afterwards is as unordered with the switch as when a switch merely happens to come then.
    struct HoldAtFirstEvent : chartengine::IGeoDrawEvents {
        std::atomic<bool> armed{true};
        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        com::HRESULT Invoke(std::int32_t, const std::vector<com::Variant>&) override
        {
            if (!armed.exchange(false)) return com::S_OK;
            held = true;
            while (!release.load(std::memory_order_relaxed)) std::this_thread::yield();
            return com::S_OK;
        }
    } hold;
    ASSERT_TRUE(v.bkPlayer);
    const std::uint32_t cookie = v.bkPlayer->Advise(&hold);
    const std::unique_ptr<void, std::function<void(void*)>> unadvise(&v, [&](void*) {
        hold.release.store(true, std::memory_order_relaxed);
        (void)ORVELD_WAIT_UNTIL(!v.bkDrawing.load());
        if (v.bkPlayer) (void)v.bkPlayer->Unadvise(cookie);
    });
    v.Redraw();
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(hold.held.load()));
    ASSERT_TRUE(v.SetColourScheme(0));
    hold.release.store(true, std::memory_order_relaxed);
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(v.ShowsCurrentState()));
    EXPECT_EQ(frontPicture(v), day);

    for (int i = 0; i < 24; ++i) {
        const int before = NotifyCapture::pictures(v.viewId);
        v.Redraw();
        // The next switch comes once the drawing thread has taken up the pass (or already shown it).
        ASSERT_TRUE(ORVELD_WAIT_UNTIL(v.bkDrawing.load() || NotifyCapture::pictures(v.viewId) > before));
        ASSERT_TRUE(v.SetColourScheme(i % 3));
    }
    ASSERT_TRUE(v.SetColourScheme(0));
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(v.ShowsCurrentState()));
    EXPECT_EQ(frontPicture(v), day);
    ASSERT_TRUE(v.SetColourScheme(2));
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(v.ShowsCurrentState()));
    EXPECT_EQ(frontPicture(v), night);
}

// Found 2026-12-17 (a scale-boundary test failed under load): the picture of a pass begun before a redraw was
// asked for was shown clean and marked stale only afterwards, so for that moment the view said it showed the
// current state with a picture older than the redraw, and a wait for the redraw's picture took it.
TEST_F(MapViewDrawingTest, APictureOlderThanARedrawIsNeverShownAsCurrent)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    switches(v, 0, 0, 0);
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    std::atomic<bool> drawn{false};
    std::atomic<bool> release{false};
    std::atomic<int> currentWhenShown{-1};
    const std::unique_ptr<void, std::function<void(void*)>> unhook(&v, [&](void*) {
        release = true;
        (void)ORVELD_WAIT_UNTIL(!v.bkDrawing.load());
        v.drawnHookForTesting = nullptr;
        NotifyCapture::onNewPicture(nullptr);
    });
    v.drawnHookForTesting = [&] {
        if (drawn.exchange(true)) return;
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    v.Redraw();
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(drawn.load()));   // drawn, not yet shown
    v.Redraw();                                      // asked for while that pass is past its state
    NotifyCapture::onNewPicture([&](MapView& view) {
        int unset = -1;
        (void)currentWhenShown.compare_exchange_strong(unset, view.ShowsCurrentState() ? 1 : 0);
    });
    release = true;
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(currentWhenShown.load() != -1));
    EXPECT_EQ(currentWhenShown.load(), 0) << "the older pass's picture was shown as the current one";
    EXPECT_TRUE(testing::waitUntil([&] { return v.ShowsCurrentState(); }, testing::kPictureWaitMs));
}

// Changes the main thread makes to a view while its drawing thread holds a pass, either at its start (before it
// reads the view's state) or once it has drawn (before it is shown). The hold is signalled both ways through
// relaxed flags, which order nothing: the pass's reads are as unordered with the change as when the change merely
// happens to come while a pass draws, so ThreadSanitizer reports every access of the change that the view's own
// locks leave unordered with the pass (found 2026-12-17: the chart catalogue made on request, a zoom to a
// rectangle and the limits pushed to the canvas wrote the state outside the picture lock, and the visible area
// was worked out in one projection object that the pass also set, to see whether the own ship is in view). Each
// change must then reach the pictures that follow.
TEST_F(MapViewDrawingTest, ChangesMadeWhileAPassDrawsReachTheFollowingPictures)
{
    std::atomic<int> catalogueDrawings{0};
    struct Catalogue : ChartCatalogueObject {
        explicit Catalogue(std::atomic<int>& drawings) : drawings(drawings) {}
        com::HRESULT Draw(QPainter*, const chartengine::GeoProjection*, const chartengine::GeoViewport*, int, int, int, int,
                          std::uint32_t, std::uint32_t, std::uint32_t) override
        {
            ++drawings;
            return com::S_OK;
        }
        std::atomic<int>& drawings;
    };
    struct Case {
        const char* change;
        bool atStart;   // held at the pass's start, else once it has drawn
        std::function<void(MapView&)> make;
        std::function<bool(MapView&)> reached;
    };
    const auto current = [](MapView& v) {
        const auto lock = v.LockPicture();
        return v.front.centreLon == v.centreLon && v.front.centreLat == v.centreLat && v.front.scale == v.scale;
    };
    const Case cases[] = {
        {"the chart catalogue made on request", false,
         [&](MapView& v) {
             SetChartCatalogueFactory([&] { return std::make_shared<Catalogue>(catalogueDrawings); });
             EngineObject catalogue;
             ASSERT_EQ(v.GetEngineObject(engineobject::kChartCatalogue, &catalogue), com::S_OK);
             v.Redraw();
         },
         [&](MapView&) { return catalogueDrawings.load() > 0; }},
        {"the chart catalogue made on request, at the pass's start", true,
         [&](MapView& v) {
             SetChartCatalogueFactory([&] { return std::make_shared<Catalogue>(catalogueDrawings); });
             EngineObject catalogue;
             ASSERT_EQ(v.GetEngineObject(engineobject::kChartCatalogue, &catalogue), com::S_OK);
         },
         [&](MapView&) { return catalogueDrawings.load() > 0; }},
        {"a zoom to a rectangle", false,
         [](MapView& v) { ASSERT_EQ(v.ZoomToGeoRect(-32.53, 60.90, -32.50, 60.93, true), com::S_OK); },
         [&](MapView& v) {
             // Fitted to the rectangle (1:22920 for this window) and centred on it.
             return current(v) && v.scale != 22000 && std::abs(v.centreLon - deg2nrm(60.915)) < deg2nrm(0.001) &&
                    std::abs(v.centreLat - deg2nrm(-32.515)) < deg2nrm(0.001);
         }},
        {"the visible area asked for with the own ship in view", true,
         [&](MapView& v) {
             ASSERT_EQ(v.SetOwnShip(kAA500003Middle.x, kAA500003Middle.y, 45.0, 10.0, 1, 0.0), 0);
             chartengine::GeoRect visible;
             ASSERT_TRUE(v.GetVisibleGeoRect(&visible));
             EXPECT_TRUE(visible.contains(kAA500003Middle));
         },
         [&](MapView& v) {
             chartengine::GeoRect visible;
             return current(v) && v.GetVisibleGeoRect(&visible) && visible.contains(kAA500003Middle);
         }},
        {"the limits pushed to the canvas", true,
         [](MapView& v) {
             v.maxLatitude = deg2nrm(32.51);
             v.ApplyViewLimits(true);
         },
         [&](MapView& v) { return current(v) && v.centreLat == -deg2nrm(32.51); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        catalogueDrawings = 0;
        ViewRig rig({"TestBase"});
        ASSERT_TRUE(rig.ready);
        MapView& v = *rig.view;
        switches(v, 0, 0, 0);
        ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
        // Shared with the hook, which stays (disarmed) until the view stops its thread.
        struct Hold {
            std::atomic<bool> armed{true};
            std::atomic<bool> held{false};
            std::atomic<bool> release{false};
            std::atomic<bool> drawn{false};   // the held pass has drawn
            void here()
            {
                if (!armed.exchange(false, std::memory_order_relaxed)) return;
                held.store(true, std::memory_order_relaxed);
                while (!release.load(std::memory_order_relaxed)) std::this_thread::yield();
            }
        };
        const auto hold = std::make_shared<Hold>();
        const bool atStart = c.atStart;
        v.passHookForTesting = [hold, atStart] {
            if (atStart) hold->here();
        };
        v.drawnHookForTesting = [hold, atStart] {
            if (!atStart) hold->here();
            if (hold->held.load(std::memory_order_relaxed)) hold->drawn.store(true, std::memory_order_relaxed);
        };
        const std::unique_ptr<void, std::function<void(void*)>> letGo(&v, [hold](void*) { hold->release.store(true, std::memory_order_relaxed); });
        v.Redraw();
        ASSERT_TRUE(ORVELD_WAIT_UNTIL(hold->held.load(std::memory_order_relaxed)));
        c.make(v);
        hold->release.store(true, std::memory_order_relaxed);
        // Nothing here takes a lock the pass takes until it has drawn, so nothing orders its reads after the change.
        ASSERT_TRUE(ORVELD_WAIT_UNTIL(hold->drawn.load(std::memory_order_relaxed)));
        EXPECT_TRUE(testing::waitUntil([&] { return v.ShowsCurrentState() && c.reached(v); }, testing::kPictureWaitMs, c.change));
    }
}

// Found 2026-12-17: the settings wrote the view's code-15 setting on the main thread while the drawing thread read
// it for its pass, and read the front picture's size while the drawing thread exchanged the pictures (data races:
// ThreadSanitizer reported them in a run of this suite). Those accesses are a few instructions long, so the
// settings are applied over and over while 30 passes draw (each application asks for a pass); the run ends with
// passes drawn with the last settings.
TEST_F(MapViewDrawingTest, SettingsAppliedWhilePassesDrawReachThePassesThatFollow)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    switches(v, 0, 0, 0);
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    // The value a pass drew with (the view's settings as the pass took them).
    const auto drawn = [&](std::int32_t code) {
        const auto lock = v.LockPicture();
        com::Variant value;
        return v.drawProperties.Get(code, &value) == com::S_OK ? value.toInt32().value_or(-1) : -1;
    };
    TMapViewSettings settings;
    MapView::GetDefaultInitialValues(settings);
    ASSERT_EQ(settings.value16, 0);
    ASSERT_EQ(drawn(16), 0);
    const std::uint64_t first = v.drawingPasses.load();
    for (int i = 0; i < 20000 && v.drawingPasses.load() < first + 30; ++i) {
        settings.value15 = i % 2;
        settings.value16 = i % 2;
        (void)v.ApplyInitialValues(settings);
    }
    settings.value15 = 1;
    settings.value16 = 1;
    (void)v.ApplyInitialValues(settings);
    EXPECT_TRUE(testing::waitUntil([&] { return v.ShowsCurrentState() && drawn(16) == 1; }, testing::kPictureWaitMs,
                                   "a pass drawn with the last settings"));
}

TEST_F(MapViewDrawingTest, TheDataLimitIsDrawnWhereTheCellsEnd)
{
    ViewRig rig({"(S63-GB)"});   // AA500001 alone: 60.9..60.933 E, 32.5..32.467 S
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    switches(v, 0, 0, 0);
    // The cell's north-east corner in the middle of the window; its other edges lie outside.
    ASSERT_TRUE(rig.showAndWait(deg(60.933333, -32.466667), 10000));
    const QImage without = frontPicture(v);
    switches(v, 1, 0, 0);
    ASSERT_TRUE(redraw(rig));
    const QImage with = frontPicture(v);
    // The limit runs along the cell's edges through the corner at the centre: changed pixels lie on the
    // vertical line x = 960 (below the centre) and on the horizontal line y = 540 (left of it).
    int onEdges = 0, elsewhere = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            if (with.pixel(x, y) == without.pixel(x, y)) continue;
            const bool edge = (std::abs(x - 960) <= 4 && y >= 530) || (std::abs(y - 540) <= 4 && x <= 970);
            (edge ? onEdges : elsewhere)++;
        }
    EXPECT_GT(onEdges, 300);
    EXPECT_LT(elsewhere, onEdges / 20);
}

TEST_F(MapViewDrawingTest, ScaleBoundariesLieBetweenCellsOfTwoScalesAndNotWithinOneScale)
{
    struct Case {
        const char* database;
        GeoPoint centre;
        bool boundaries;
    };
    // TestBase: AA500003 (1:22000) beside GB5X01NW (1:25000); Professional+: AA500002 alone.
    for (const Case& c : {Case{"TestBase", deg(60.92, -32.5), true}, Case{"Professional+", deg(60.95, -32.483), false}}) {
        NotifyCapture::clear();
        ViewRig rig({c.database});
        ASSERT_TRUE(rig.ready) << c.database;
        switches(*rig.view, 0, 0, 0);
        ASSERT_TRUE(rig.showAndWait(c.centre, 30000)) << c.database;
        const QImage without = frontPicture(*rig.view);
        switches(*rig.view, 0, 1, 0);
        ASSERT_TRUE(redraw(rig));
        const QImage with = frontPicture(*rig.view);
        long changed = 0;
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x) changed += with.pixel(x, y) != without.pixel(x, y);
        if (c.boundaries) EXPECT_GT(changed, 200) << c.database;
        else EXPECT_EQ(changed, 0) << c.database;
    }
}

TEST_F(MapViewDrawingTest, BracketsNestTheSuspendReasonGatesAndANoRedrawEndMarksNothing)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    const int pictures = NotifyCapture::pictures(27);

    // Three nested brackets: every end marks the picture stale, only the outermost wakes the thread.
    for (int i = 0; i < 3; ++i) v.BeginUpdate();
    v.centreLon += 1000;
    for (int i = 0; i < 2; ++i) {
        v.EndUpdate(false);
        EXPECT_NE(v.front.state & Scene::kDirty, 0u);
        EXPECT_FALSE(v.wakeEvent->isSet());
    }
    v.EndUpdate(false);
    ASSERT_TRUE(NotifyCapture::waitForPictures(27, pictures + 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(NotifyCapture::pictures(27), pictures + 1);

    EXPECT_EQ(v.EndUpdate(false), 1);   // no bracket open
    v.BeginUpdate();
    EXPECT_EQ(v.EndUpdate(true), 0);
    EXPECT_EQ(v.front.state & Scene::kDirty, 0u);
    EXPECT_FALSE(v.wakeEvent->isSet());

    rig.manager.suspendReason = 3;
    v.BeginUpdate();
    v.EndUpdate(false);
    EXPECT_EQ(v.front.state & Scene::kDirty, 0u);
    EXPECT_FALSE(v.wakeEvent->isSet());
    rig.manager.suspendReason = 0;
}

TEST_F(MapViewDrawingTest, StoppingDuringAPassJoinsTheThreadAndStoppingTwiceIsRefused)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    std::atomic<bool> inPass{false};
    v.passHookForTesting = [&] {
        inPass = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    v.Redraw();
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(inPass.load()));
    EXPECT_TRUE(v.StopBackgroundDraw());
    EXPECT_FALSE(v.bkThread);
    EXPECT_FALSE(v.bkDrawing.load());
    EXPECT_FALSE(v.wakeEvent);
    EXPECT_EQ(NotifyCapture::logTexts().back(), "<MapView::BK_Execute> Terminated");
    EXPECT_FALSE(v.StopBackgroundDraw());
    v.passHookForTesting = nullptr;
    // A stopped view starts again (option 11).
    EXPECT_EQ(v.SetOption(viewoption::kBackgroundDraw, 1), com::S_OK);
    EXPECT_TRUE(v.bkThread);
    v.stateEvent->set();
    EXPECT_TRUE(redraw(rig));
}

TEST_F(MapViewDrawingTest, AThrowingPassIsLoggedAndTheThreadStartsAgain)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    std::atomic<int> throws{1};
    v.passHookForTesting = [&] {
        if (throws.fetch_sub(1) > 0) throw std::runtime_error("pass");
    };
    NotifyCapture::clear();
    v.BeginUpdate();
    v.centreLon += 2000;
    v.EndUpdate(false);
    // The failed pass restarts the body; the restarted body draws the state (it is woken again).
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(v.bkThread->RestartCount() > 0));
    ASSERT_EQ(v.bkThread->RestartCount(), 1);
    v.Redraw();
    ASSERT_TRUE(NotifyCapture::waitForPictures(27, 1));
    const auto logs = NotifyCapture::logTexts();
    const std::vector<std::string> expected = {"<MapView::BK_Execute> CRASHED!!",
                                               "<MapView::BK_Execute> Exited main loop",
                                               "<MapView::BK_Execute> Terminated",
                                               "<MapView::BK_Execute> Restarting in 25 ms",
                                               "<MapView::BK_Execute> BK_Execute started",
                                               "<MapView::BK_Execute> Entering main loop"};
    std::vector<std::string> got;
    for (const auto& l : logs)
        if (l.rfind("<MapView::BK_Execute>", 0) == 0) got.push_back(l);
    EXPECT_EQ(got, expected);
    v.passHookForTesting = nullptr;
}

TEST_F(MapViewDrawingTest, RestartsAfterRepeatedFailuresWaitLongerUntilAPassSucceeds)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    std::atomic<bool> failing{true};
    v.passHookForTesting = [&] {
        if (failing) throw std::runtime_error("pass");
    };
    const auto restartAfterFailure = [&](int n) {
        v.Redraw();
        (void)testing::waitUntil([&] { return v.bkThread->RestartCount() >= n; });
        return v.bkThread->RestartCount() == n;
    };
    NotifyCapture::clear();
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(restartAfterFailure(n)) << n;
    // A drawn pass starts the waiting over. Waited for by the count the restarts read: a picture notice may
    // also come from a pass that ended before the failures began.
    const std::uint64_t drawn = v.drawingPasses.load();
    failing = false;
    {
        const auto lock = v.LockPicture();
        v.centreLon += 500;
    }
    v.Redraw();
    ASSERT_TRUE(testing::waitUntil([&] { return v.drawingPasses.load() > drawn; }));
    failing = true;
    ASSERT_TRUE(restartAfterFailure(4));
    std::vector<std::string> waits;
    for (const auto& l : NotifyCapture::logTexts())
        if (l.rfind("<MapView::BK_Execute> Restarting in", 0) == 0) waits.push_back(l.substr(36));
    EXPECT_EQ(waits, (std::vector<std::string>{"25 ms", "50 ms", "100 ms", "25 ms"}));
    v.passHookForTesting = nullptr;
}

TEST_F(MapViewDrawingTest, PaintCopiesTheFrontPictureAndAskForANewOneWhenStale)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    EXPECT_EQ(v.Paint(nullptr), 1);

    QImage target(1920, 1080, QImage::Format_RGB32);
    target.fill(Qt::magenta);
    {
        QPainter p(&target);
        EXPECT_EQ(v.Paint(&p), 0);
    }
    EXPECT_GE(agreement(target, frontPicture(v), 3), 0.999);

    // A picture that no longer matches, with no pass running: Paint wakes the thread. The pass it starts is
    // held until the checks below are done, however slowly a loaded machine runs them.
    std::atomic<bool> holdPass{true};
    v.passHookForTesting = [&] {
        while (holdPass) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    v.centreLon += 3000;   // changed without a bracket: the picture no longer shows the state
    ASSERT_FALSE(v.wakeEvent->isSet());
    {
        QPainter p(&target);
        EXPECT_EQ(v.Paint(&p), 0);
    }
    EXPECT_TRUE(v.wakeEvent->isSet() || v.bkDrawing);
    // While a pass runs, painting a stale picture does not wake the thread again.
    const bool passRunning = ORVELD_WAIT_UNTIL(v.bkDrawing.load());
    if (passRunning) {
        v.centreLon += 3000;
        {
            QPainter p(&target);
            EXPECT_EQ(v.Paint(&p), 0);
        }
        EXPECT_FALSE(v.wakeEvent->isSet());
    }
    holdPass = false;
    ASSERT_TRUE(passRunning);
    // The hook goes once the drawing thread has left it.
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(!v.bkDrawing.load()));
    v.passHookForTesting = nullptr;

    // After a resize the old picture is not painted; the thread draws one of the new size.
    const int before = NotifyCapture::pictures(27);
    rig.window.size = QSize(800, 600);
    QImage small(800, 600, QImage::Format_RGB32);
    small.fill(Qt::magenta);
    {
        QPainter p(&small);
        EXPECT_EQ(v.Paint(&p), 0);
    }
    EXPECT_EQ(small.pixel(400, 300), QColor(Qt::magenta).rgb());
    ASSERT_TRUE(NotifyCapture::waitForPictures(27, before + 1));
    {
        const auto lock = v.LockPicture();
        EXPECT_EQ(v.front.image.size(), QSize(800, 600));
    }
}

// A radar overlay manager that counts what the view asks of it.
struct CountingRadar : RadarOverlayManager {
    std::atomic<int> captures{0};
    std::atomic<int> paints{0};
    std::atomic<int> renders{0};
    void CaptureBackground(const QImage&) override { ++captures; }
    void PaintOverlay(QPainter*) override { ++paints; }
    bool RenderImage(QImage&) override
    {
        ++renders;
        return true;
    }
};
// An information-overlay renderer that records the priorities it was drawn at.
struct RecordingRenderer : AioLayerRenderer {
    std::vector<int>* log;
    int id;
    RecordingRenderer(std::vector<int>* l, int i) : log(l), id(i) {}
    com::HRESULT Render(const AioDrawContext*, QPainter*) override
    {
        log->push_back(id);
        return com::S_OK;
    }
    int SetDisplaySwitches(const std::array<std::uint8_t, 7>&) override { return 0; }
    int SelectFeature(std::int32_t, std::int32_t) override { return 0; }
    int ClearSelection() override { return 0; }
};

TEST_F(MapViewDrawingTest, TheSinkDrawsTheOverlaysAtTheirPrioritiesOfThePlayersEvents)
{
    CountingRadar radar;
    SetRadarManager3(&radar);
    ChartHome home({"TestBase"});
    FakeWindow window;
    MapView view;
    ASSERT_EQ(view.Init(&window, 28), 1);
    std::vector<int> drawn;   // 0 area layer, 1 text layer, 5 radar
    view.aioAreaRenderer = std::make_shared<RecordingRenderer>(&drawn, 0);
    view.aioTextRenderer = std::make_shared<RecordingRenderer>(&drawn, 1);
    view.aioLoaded = true;
    TMapDrawContext ctx;
    ctx.projection = view.canvasProjection;
    view.bkContext = &ctx;
    view.radarOverlay = 1;
    auto player = chartengine::EngineFactory::CreatePlayer();
    GeoDrawSink sink(&view, player);
    ASSERT_TRUE(sink.Connect());

    // The Player's real events: 100, 1100 ... 9100 after its layers, twice (two passes).
    QImage image(400, 300, QImage::Format_RGB32);
    for (int pass = 0; pass < 2; ++pass) {
        QPainter p(&image);
        chartengine::DrawContext engine;
        engine.painter = &p;
        engine.size = image.size();
        ASSERT_EQ(engine.projection.SetInit({22000, kAA500003Middle.x, kAA500003Middle.y, 2000, 2000, 3779.5, 3779.5}), com::S_OK);
        ASSERT_EQ(player->Play(engine, {}), com::S_OK);
        (void)player->EndPlay(engine);
        // The radar's paint counts as a layer of its own in the log.
        for (int k = 0; k < radar.paints; ++k) drawn.push_back(5);
        radar.paints = 0;
    }
    // Each pass: the area layer at 4100, the radar at 5100, the text layer at 8100 (the radar's entries are
    // appended after the pass).
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 5, 0, 1, 5}));

    // Direct events: 100 nothing, 4100 area, 5100 radar, 8100 text, 9000 nothing, 200 a new pass.
    drawn.clear();
    sink.radarDrawn = false;
    sink.radarPriority = 0;
    view.aioAreaDrawn = false;
    view.aioTextDrawn = false;
    const auto event = [&](int priority) { return sink.Invoke(1, {com::Variant::fromInt32(0), com::Variant::fromInt32(priority)}); };
    for (int priority : {100, 4100, 5100, 8100, 9000}) EXPECT_EQ(event(priority), com::S_OK);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
    EXPECT_EQ(radar.paints, 1);
    EXPECT_TRUE(sink.radarDrawn);
    EXPECT_EQ(sink.radarPriority, 5100);
    EXPECT_EQ(event(200), com::S_OK);
    EXPECT_FALSE(sink.radarDrawn);
    EXPECT_FALSE(view.aioAreaDrawn.load());
    // 8200 with neither layer drawn: the area layer and the radar, not yet the text layer.
    drawn.clear();
    EXPECT_EQ(event(8200), com::S_OK);
    EXPECT_EQ(drawn, std::vector<int>{0});
    EXPECT_EQ(radar.paints, 2);
    EXPECT_EQ(event(8300), com::S_OK);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));

    EXPECT_EQ(sink.Invoke(1, {com::Variant::fromString("dc"), com::Variant::fromInt32(100)}), com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(sink.Invoke(1, {}), com::DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(sink.Invoke(3, {com::Variant::fromInt32(0)}), com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(sink.Invoke(2, {com::Variant::fromInt32(0)}), com::S_OK);
    sink.Disconnect();
    view.bkContext = nullptr;
    view.UnInit();
}

// A visible weather overlay over a scripted drawing layer.
struct ShownWeather : WeatherOverlayManager {
    std::shared_ptr<weather::FakeWeatherComponent> layer = std::make_shared<weather::FakeWeatherComponent>();
    std::atomic<int> built{0};
    bool Initialised() const override { return true; }
    bool IsOverlayVisible() const override { return true; }
    bool IsDrawingSuspended() const override { return false; }
    com::HRESULT GetTopicId(com::Guid* out) const override
    {
        *out = layer->Topic();
        return com::S_OK;
    }
    std::shared_ptr<weather::WeatherDrawLayer> GetDrawInterface() const override { return layer; }
    com::HRESULT BuildDrawProperties() override
    {
        ++built;
        return com::S_OK;
    }
    WeatherDrawProperties GetDrawProperties() const override
    {
        WeatherDrawProperties b;
        b.codes = {weather::kDrawDisplayTime, weather::kDrawFill};
        b.values = {com::Variant::fromDate(40827.0), com::Variant::fromUInt16(1)};
        return b;
    }
    std::string LoadedWeatherFile() const override { return {}; }
};

TEST_F(MapViewDrawingTest, TheMainViewDrawsTheWeatherLayerOncePerPassAtSmallScales)
{
    ViewRig rig({"TestBase"}, {800, 600});
    ASSERT_TRUE(rig.ready);
    // Installed after the views, as the main window does.
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    ShownWeather weather;
    const std::uint64_t passesAtInstall = rig.view->drawingPasses.load();
    SetWeatherOverlayInstance(&weather);
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 1000000));
    const auto draws = [&] {
        const std::lock_guard g(weather.layer->lock);
        return weather.layer->draws;
    };
    const int afterFirst = draws();
    EXPECT_GE(afterFirst, 1);
    EXPECT_LE(afterFirst, static_cast<int>(rig.view->drawingPasses.load()));
    {
        const std::lock_guard g(weather.layer->lock);
        EXPECT_EQ(weather.layer->lastBlock, weather.GetDrawProperties());
    }
    ASSERT_TRUE(redraw(rig));
    // A pass still drawing when the redraw was asked for may show its picture first; the redraw's own pass
    // follows it and draws the layer too. Once per pass: never more draws than passes since the layer came
    // (one more for a pass that was drawing when it came; the count of a pass grows after its layers).
    const auto passesSinceInstall = [&] { return static_cast<int>(rig.view->drawingPasses.load() - passesAtInstall); };
    EXPECT_TRUE(testing::waitUntil([&] { return draws() >= afterFirst + 1; }));
    EXPECT_TRUE(testing::waitUntil([&] { return draws() <= passesSinceInstall() + 1; }));
    // Larger than 1:500 000: no weather.
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 499999));
    const int atLarge = draws();
    ASSERT_TRUE(redraw(rig));
    EXPECT_EQ(draws(), atLarge);
    SetWeatherOverlayInstance(nullptr);
}

TEST_F(MapViewDrawingTest, WithTheRadarOverlayTheNewPictureGoesToTheRadarInsteadOfTheOwner)
{
    CountingRadar radar;
    SetRadarManager3(&radar);
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    const int pictures = NotifyCapture::pictures(27);
    v.SetRadarOverlay(1);
    v.BeginUpdate();
    v.centreLon += 1500;
    v.EndUpdate(false);
    EXPECT_TRUE(ORVELD_WAIT_UNTIL(radar.captures > 0));
    EXPECT_EQ(radar.captures, 1);
    EXPECT_EQ(NotifyCapture::pictures(27), pictures);
    EXPECT_TRUE(radar.reRenderRequested);
    // The radar's own thread renders over the front picture.
    v.RenderRadarOverlay();
    EXPECT_EQ(radar.renders, 1);
    v.SetRadarOverlay(0);
    v.RenderRadarOverlay();
    EXPECT_EQ(radar.renders, 1);
}

}  // namespace
}  // namespace orveld
