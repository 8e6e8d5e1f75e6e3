// The overlay in a running main chart view: the fixture store over the chart database "(S63-GB)" holding
// GB500003, drawn by the view's own drawing thread into an 800 x 600 picture.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include <QImage>

#include <gtest/gtest.h>

#include "chartprogram/aio/AioRenderMath.h"
#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/AioScene.h"
#include "testing/WaitUntil.h"

namespace orveld::davodo {
namespace {

using sdk::gdb::ObjectID;

QRgb rgbOf(chartengine::ColorRef c) { return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

class AioSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<testing::AioScene>(ORVELD_PORTRAYAL_DATA);
        ASSERT_TRUE(scene->ready()) << scene->error();
    }
    void TearDown() override
    {
        scene.reset();
        EXPECT_EQ(DavodoAIOManager::LiveInstanceForTesting(), nullptr) << "a test kept a manager";
    }
    void startView(const std::string& databaseName)
    {
        ASSERT_TRUE(scene->start(databaseName)) << scene->error();
        view = &scene->view();
    }
    bool show() { return scene->show(testing::aioSceneCentre(), 45000); }
    bool redraw() { return scene->redraw(); }
    QImage picture() { return scene->picture(); }
    DavodoAIOLayerRenderer* notices() { return dynamic_cast<DavodoAIOLayerRenderer*>(view->aioAreaRenderer.get()); }
    std::vector<std::string> drawnNames()
    {
        std::vector<std::string> names;
        RenderedFeatureMap map;
        EXPECT_EQ(notices()->CopyRenderedFeatureMap(map), sdk::kSdkOk);
        for (const auto& [id, f] : map) {
            sdk::SDKAny v;
            names.push_back(f.feature->GetAttribute(kAttributeObjectName, v) == sdk::kSdkOk ? sdk::GetAnyValue<std::string>(v) : "N.I.");
        }
        return names;
    }
    // Pixels near a colour among those the overlay changed (before: the same view with AIO off); the
    // strokes are anti-aliased and the fill is a hatch, so a few steps per channel are allowed.
    static int changedIn(const QImage& before, const QImage& after, QRgb colour)
    {
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 && std::abs(qBlue(a) - qBlue(b)) <= 12;
        };
        int n = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (near(after.pixel(x, y), colour) && before.pixel(x, y) != after.pixel(x, y)) ++n;
        return n;
    }
    std::unique_ptr<testing::AioScene> scene;
    MapView* view = nullptr;
};

TEST_F(AioSceneTest, TheNoticesOfTheShownCellInTheirColoursPickedAndSelected)
{
    startView("(S63-GB)");
    ASSERT_TRUE(view->aioLoaded);
    ASSERT_TRUE(notices());
    view->aioShown = false;
    ASSERT_TRUE(show());
    const QImage plain = picture();
    view->aioShown = true;
    ASSERT_TRUE(redraw());
    const QImage day = picture();
    ASSERT_EQ(day.size(), QSize(800, 600));
    const std::multiset<std::string> all{"N.I.", "T 123/24 Wreck", "T 9/24 Buoy", "P 45/24 (P) Survey", "EP 7/24 (EP) Cable", "T 1/25 Light"};
    EXPECT_TRUE(testing::waitUntil([&] { const auto n = drawnNames(); return std::multiset<std::string>(n.begin(), n.end()) == all; },
                                   testing::kWaitMs, "every notice drawn"));
    // Each kind in its colour of the day palette (without the names, which cover the short EP line here).
    ASSERT_EQ(view->SetAioDisplaySwitches({1, 1, 1, 1, 1, 1, 0}), 1);
    ASSERT_TRUE(redraw());
    const QImage unnamed = picture();
    for (const auto& [token, what] : std::vector<std::pair<int, const char*>>{{5, "T in CHRED"}, {6, "P in CHGRN"}, {37, "EP in RESBL"}, {4, "N.I. in CHGRF"}})
        EXPECT_GT(changedIn(plain, unnamed, rgbOf(view->GetS52Colour(token, 0))), 0) << what;
    ASSERT_EQ(view->SetAioDisplaySwitches({1, 1, 1, 1, 1, 1, 1}), 1);

    // GB810001's areas lie inside GB500003's coverage (a clipped line keeps the bounds of its whole figure).
    QRegion coverage;
    {
        const auto lock = view->LockPicture();
        for (const auto& cell : view->front.info->Cells()) coverage += view->front.info->CoverageRegion(cell.cell.guid());
    }
    ASSERT_FALSE(coverage.isEmpty());
    RenderedFeatureMap map;
    ASSERT_EQ(notices()->CopyRenderedFeatureMap(map), sdk::kSdkOk);
    for (const auto& [id, f] : map) {
        sdk::SDKAny v;
        const std::string name = f.feature->GetAttribute(kAttributeObjectName, v) == sdk::kSdkOk ? sdk::GetAnyValue<std::string>(v) : "N.I.";
        if (name != "N.I." && name != "T 123/24 Wreck" && name != "P 45/24 (P) Survey") continue;
        sdk::geometry::GeometryPathUtilsSP utils;
        ASSERT_EQ(f.path->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out()), sdk::kSdkOk);
        sdk::RectF b;
        ASSERT_EQ(utils->GetBounds(sdk::kIdentityMatrix, b), sdk::kSdkOk);
        const QRect pixels(static_cast<int>(400 + b.x), static_cast<int>(300 - b.y - b.height), static_cast<int>(b.width), static_cast<int>(b.height));
        EXPECT_TRUE(coverage.boundingRect().adjusted(-2, -2, 2, 2).contains(pixels)) << name;
    }

    // Picking: the T and N.I. areas share an outline; both come back in ascending id order, the first as id.
    ObjectID wreck{}, noInformation{};
    for (const auto& [id, f] : map) {
        if (f.classCode == kClassNoInformation) noInformation = id;
        sdk::SDKAny v;
        if (f.feature->GetAttribute(kAttributeObjectName, v) == sdk::kSdkOk && sdk::GetAnyValue<std::string>(v) == "T 123/24 Wreck") wreck = id;
    }
    sdk::geometry::GeometryPathUtilsSP utils;
    ASSERT_EQ(map.at(wreck).path->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out()), sdk::kSdkOk);
    sdk::RectF b;
    ASSERT_EQ(utils->GetBounds(sdk::kIdentityMatrix, b), sdk::kSdkOk);
    std::optional<QPoint> inside;
    for (int y = static_cast<int>(b.y); !inside && y < b.y + b.height; y += 2)
        for (int x = static_cast<int>(b.x); !inside && x < b.x + b.width; x += 2) {
            bool in = false;
            (void)utils->IsPointInside({static_cast<float>(x), static_cast<float>(y)}, sdk::kIdentityMatrix, in);
            if (in) inside = QPoint(x, y);
        }
    ASSERT_TRUE(inside);
    AioFeatures features;
    AioFeatureId first;
    ASSERT_EQ(view->GetAioFeaturesAt(*inside, &features, &first), 1);
    EXPECT_EQ(features.size(), map.size());
    // The wreck and the unnamed no-information area share one outline: the pick is the wreck, the area after it.
    const AioFeatureId wreckId{static_cast<std::int32_t>(wreck.id1), static_cast<std::int32_t>(wreck.id2)};
    const AioFeatureId areaId{static_cast<std::int32_t>(noInformation.id1), static_cast<std::int32_t>(noInformation.id2)};
    EXPECT_EQ(first, wreckId);
    AioFeatures hits;
    ASSERT_EQ(view->aioAreaRenderer->HitTest(inside->x(), inside->y(), hits), com::S_OK);
    EXPECT_EQ(hits, (AioFeatures{wreckId, areaId}));

    // Selected: hatched in CHMGD (the 1-pixel diamonds are anti-aliased: pixels turned towards magenta).
    const QRgb magenta = rgbOf(view->GetS52Colour(8, 0));
    const auto towardsMagenta = [&](const QImage& from, const QImage& to) {
        int n = 0;
        const auto distance = [&](QRgb c) { return std::abs(qRed(c) - qRed(magenta)) + std::abs(qGreen(c) - qGreen(magenta)) + std::abs(qBlue(c) - qBlue(magenta)); };
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x)
                if (distance(to.pixel(x, y)) + 60 < distance(from.pixel(x, y))) ++n;
        return n;
    };
    const int before = scene->pictures();
    view->SelectAioFeature({static_cast<std::int32_t>(wreck.id1), static_cast<std::int32_t>(wreck.id2)});
    ASSERT_TRUE(scene->waitForPicture(before));
    EXPECT_GT(towardsMagenta(day, picture()), 0);

    // Dusk and night take their palettes: every notice colour of the palette among the pixels the overlay
    // changed over the plain chart of that palette (names off, nothing selected, as for the day above).
    view->ClearAioSelection();
    ASSERT_EQ(view->SetAioDisplaySwitches({1, 1, 1, 1, 1, 1, 0}), 1);
    for (const auto& [scheme, type] : std::vector<std::pair<int, int>>{{1, 3}, {2, 4}}) {
        const int n = scene->pictures();
        ASSERT_TRUE(view->SetColourScheme(scheme));
        ASSERT_TRUE(scene->waitForPicture(n));
        view->aioShown = false;
        ASSERT_TRUE(redraw());
        const QImage chartOnly = picture();
        view->aioShown = true;
        ASSERT_TRUE(redraw());
        const QImage withNotices = picture();
        for (const auto& [token, what] : std::vector<std::pair<int, const char*>>{{5, "T in CHRED"}, {6, "P in CHGRN"}, {37, "EP in RESBL"}, {4, "N.I. in CHGRF"}})
            EXPECT_GT(changedIn(chartOnly, withNotices, rgbOf(view->GetS52Colour(token, type))), 0) << what << " of palette " << type;
    }
    ASSERT_EQ(view->SetAioDisplaySwitches({1, 1, 1, 1, 1, 1, 1}), 1);

    // A pass failed by a test hook: nothing to pick afterwards.
    struct Failing : DavodoAIOLayerRenderer {
        using DavodoAIOLayerRenderer::DavodoAIOLayerRenderer;
        sdk::SDKResult RenderFeature(const sdk::SDKRefPtr<sdk::gdb::IFeature>&, const AioDrawContext*, const sdk::gfx::RenderTargetSP&,
                                     const sdk::gfx::RenderTargetFactorySP&, const sdk::geometry::GeometryPathFactorySP&, RenderedFeatureMap&,
                                     const ObjectID&) override
        {
            return sdk::kSdkInternalError;
        }
    };
    {
        const auto lock = view->LockPicture();
        view->aioAreaRenderer = IAIOLayerRenderer::Share(new Failing(DavodoAIOManager::GetInstance()));
    }
    ASSERT_TRUE(redraw());
    ASSERT_EQ(view->GetAioFeaturesAt(*inside, &features, &first), 1);
    EXPECT_TRUE(features.empty());
    EXPECT_EQ(first, AioFeatureId{});
}

// The text pass of the running view: names at 0.75 of the symbol set's size, the selected one at 1.0 (drawn
// even with the names off), each centred on its notice.
TEST_F(AioSceneTest, NamesAtThreeQuartersTheSelectedOneWhole)
{
    startView("(S63-GB)");
    ASSERT_TRUE(show());
    ASSERT_TRUE(testing::waitUntil([&] { return drawnNames().size() == 6; }, testing::kWaitMs, "every notice drawn"));
    ASSERT_TRUE(redraw());
    const QImage named = picture();
    ASSERT_EQ(view->SetAioDisplaySwitches({1, 1, 1, 1, 1, 1, 0}), 1);
    ASSERT_TRUE(redraw());
    const QImage unnamed = picture();

    // Measured on the buoy's name, which lies clear of the cell's edge (the chart's boundary lines are
    // drawn over the names and would hide part of the wreck's). The light's notice, in the other notice
    // cell, lies well apart from it.
    RenderedFeatureMap map;
    ASSERT_EQ(notices()->CopyRenderedFeatureMap(map), sdk::kSdkOk);
    std::optional<ObjectID> buoy;
    QPointF centre;
    for (const auto& [id, f] : map) {
        sdk::SDKAny v;
        if (f.feature->GetAttribute(kAttributeObjectName, v) != sdk::kSdkOk || sdk::GetAnyValue<std::string>(v) != "T 9/24 Buoy") continue;
        buoy = id;
        sdk::geometry::GeometryPathUtilsSP utils;
        ASSERT_EQ(f.path->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out()), sdk::kSdkOk);
        sdk::RectF b;
        ASSERT_EQ(utils->GetBounds(sdk::kIdentityMatrix, b), sdk::kSdkOk);
        centre = QPointF(400 + b.x + b.width / 2, 300 - (b.y + b.height / 2));
    }
    ASSERT_TRUE(buoy);
    const int before = scene->pictures();
    view->SelectAioFeature({static_cast<std::int32_t>(buoy->id1), static_cast<std::int32_t>(buoy->id2)});
    ASSERT_TRUE(scene->waitForPicture(before));
    const QImage selected = picture();

    // The ink of a name: changed pixels in CHBLK (the halo, the hatch and the border are other colours).
    const QRgb ink = rgbOf(view->GetS52Colour(2, 0));
    const auto inked = [&](const QImage& from, const QImage& to, const QRect& within) {
        QRect box;
        for (int y = std::max(0, within.top()); y <= std::min(to.height() - 1, within.bottom()); ++y)
            for (int x = std::max(0, within.left()); x <= std::min(to.width() - 1, within.right()); ++x) {
                const QRgb c = to.pixel(x, y);
                if (from.pixel(x, y) != c && std::abs(qRed(c) - qRed(ink)) <= 40 && std::abs(qGreen(c) - qGreen(ink)) <= 40 &&
                    std::abs(qBlue(c) - qBlue(ink)) <= 40)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    };
    // Names off: the selected name is the only one drawn, at 1.0.
    const QRect whole = inked(unnamed, selected, selected.rect());
    ASSERT_FALSE(whole.isNull());
    EXPECT_NEAR(whole.center().x(), centre.x(), 3);
    EXPECT_NEAR(whole.center().y(), centre.y(), 3);
    // Names on, nothing selected: the same name at 0.75 on the same centre.
    const QRect small = inked(unnamed, named, whole.adjusted(-4, -4, 4, 4));
    ASSERT_FALSE(small.isNull());
    EXPECT_NEAR(small.center().x(), whole.center().x(), 3);
    EXPECT_NEAR(small.center().y(), whole.center().y(), 3);
    EXPECT_NEAR(small.width(), whole.width() * 0.75, 4) << whole.width();
    EXPECT_NEAR(small.height(), whole.height() * 0.75, 3) << whole.height();
}

// Re-attaching swaps the renderers while the drawing thread draws with the ones it copied; run under the
// sanitizers this is the check that no pass uses a renderer freed under it.
TEST_F(AioSceneTest, AttachPassesReattachAndDestructionWhileTheDrawingThreadRuns)
{
    startView("(S63-GB)");
    ASSERT_TRUE(show());
    for (int round = 0; round < 12; ++round) {
        view->Redraw();
        view->AttachAIOLayers();
        view->aioShown = true;
        if (round % 3 == 0) view->SelectAioFeature({1, 1});
        AioFeatures features;
        AioFeatureId id;
        (void)view->GetAioFeaturesAt({0, 0}, &features, &id);
    }
    ASSERT_TRUE(view->aioLoaded);
    ASSERT_TRUE(redraw());
    EXPECT_FALSE(drawnNames().empty());
    // Destruction while a pass may be running: the view stops its thread before the renderers go.
    view->Redraw();
    scene->stop();
}

// Found 2026-12-17: the notices' symbolizer took its palette from the chart manager's palette type, which the
// main thread switches, while the drawing thread drew (a data race: ThreadSanitizer reported it). A pass now
// hands the overlay the palette type it took at its start, and the view's colours are read under its picture lock
// (the selection mark's colour was read beside the switch too). A scheme switched while a pass with a selected
// notice is held between two notices (the hold let go through relaxed flags, which order nothing): that pass
// ends, and the pictures that follow show the notices in the new palette.
TEST_F(AioSceneTest, ASchemeSwitchedWhileTheNoticesAreDrawnReachesThePicturesThatFollow)
{
    startView("(S63-GB)");
    ASSERT_TRUE(show());
    RenderedFeatureMap drawn;
    ASSERT_EQ(notices()->CopyRenderedFeatureMap(drawn), sdk::kSdkOk);
    struct Hold {
        std::atomic<bool> armed{true};
        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        std::atomic<bool> rendered{false};   // the held pass has drawn its notices
    };
    struct Holding : DavodoAIOLayerRenderer {
        Holding(DavodoAIOManagerSP manager, std::shared_ptr<Hold> hold) : DavodoAIOLayerRenderer(std::move(manager)), hold(std::move(hold)) {}
        sdk::SDKResult RenderFeature(const sdk::SDKRefPtr<sdk::gdb::IFeature>& feature, const AioDrawContext* canvas,
                                     const sdk::gfx::RenderTargetSP& target, const sdk::gfx::RenderTargetFactorySP& targetFactory,
                                     const sdk::geometry::GeometryPathFactorySP& pathFactory, RenderedFeatureMap& map,
                                     const ObjectID& selected) override
        {
            const sdk::SDKResult r = DavodoAIOLayerRenderer::RenderFeature(feature, canvas, target, targetFactory, pathFactory, map, selected);
            if (hold->armed.exchange(false, std::memory_order_relaxed)) {
                hold->held.store(true, std::memory_order_relaxed);
                while (!hold->release.load(std::memory_order_relaxed)) std::this_thread::yield();
            }
            return r;
        }
        com::HRESULT Render(const AioDrawContext* canvas, QPainter* dc) override
        {
            const com::HRESULT r = DavodoAIOLayerRenderer::Render(canvas, dc);
            if (hold->held.load(std::memory_order_relaxed)) hold->rendered.store(true, std::memory_order_relaxed);
            return r;
        }
        std::shared_ptr<Hold> hold;
    };
    const auto hold = std::make_shared<Hold>();
    {
        const auto lock = view->LockPicture();
        view->aioAreaRenderer = IAIOLayerRenderer::Share(new Holding(DavodoAIOManager::GetInstance(), hold));
    }
    ASSERT_EQ(view->SetAioDisplaySwitches({1, 1, 1, 1, 1, 1, 0}), 1);
    const std::unique_ptr<void, std::function<void(void*)>> letGo(hold.get(), [hold](void*) { hold->release.store(true, std::memory_order_relaxed); });
    ASSERT_FALSE(drawn.empty());
    const ObjectID selected = drawn.begin()->first;
    // Selecting redraws: the pass held.
    view->SelectAioFeature({static_cast<std::int32_t>(selected.id1), static_cast<std::int32_t>(selected.id2)});
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(hold->held.load(std::memory_order_relaxed)));
    ASSERT_TRUE(view->SetColourScheme(2));
    hold->release.store(true, std::memory_order_relaxed);
    // Nothing here takes a lock the pass takes until it has drawn the notices: nothing orders its reads after the switch.
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(hold->rendered.load(std::memory_order_relaxed)));
    ASSERT_TRUE(testing::waitUntil([&] { return view->ShowsCurrentState(); }, testing::kPictureWaitMs, "the night picture"));
    view->aioShown = false;
    ASSERT_TRUE(redraw());
    const QImage chartOnly = picture();
    view->aioShown = true;
    ASSERT_TRUE(redraw());
    EXPECT_GT(changedIn(chartOnly, picture(), rgbOf(view->GetS52Colour(5, 4))), 0) << "the T notices in the night's CHRED";
}

// Switched on through the chart manager (the supplementary-data dialog's tick), the notices come with a new
// picture at once, not with the next pan or zoom.
TEST_F(AioSceneTest, SwitchingTheOverlayOnDrawsANewPicture)
{
    startView("(S63-GB)");
    ASSERT_TRUE(view->manager->SetSupplementaryDataVisible("(S63-GB)", 80, false, false) == false);
    ASSERT_TRUE(show());
    ASSERT_TRUE(redraw());
    const QImage plain = picture();
    const int before = scene->pictures();
    EXPECT_TRUE(view->manager->SetSupplementaryDataVisible("(S63-GB)", 80, true, false));
    ASSERT_TRUE(scene->waitForPicture(before)) << "no new picture after the switch";
    EXPECT_GT(changedIn(plain, picture(), rgbOf(view->GetS52Colour(5, 0))), 0) << "the T notices in CHRED";
}

TEST_F(AioSceneTest, ADatabaseNamedOtherwiseShowsOnlyTheNoticesWithoutCells)
{
    startView("(s63-gb)");
    ASSERT_TRUE(view->aioLoaded);
    ASSERT_TRUE(show());
    EXPECT_TRUE(testing::waitUntil([&] { return drawnNames() == std::vector<std::string>{"T 1/25 Light"}; }, testing::kWaitMs,
                                   "only GB810002's notice drawn"));
}


// --- a notice made from one of the chart's depth areas ----------------------------------------------------------

// The chart cell holds one depth area alone and the store one T notice with exactly its outline.
class AioSceneDepthAreaTest : public AioSceneTest {
protected:
    static constexpr int kDepthArea = 5;   // a 2-5 m area of AA500003, about 1.2 x 2 km, with a winding edge
    void SetUp() override
    {
        scene = std::make_unique<testing::AioScene>(ORVELD_PORTRAYAL_DATA, [](const std::filesystem::path& folder, testing::AioSource& out, std::string* error) {
            return testing::writeDepthAreaSource(folder, kDepthArea, out, error);
        });
        ASSERT_TRUE(scene->ready()) << scene->error();
    }
    // The pixels that differ between two pictures of the same view.
    static std::vector<std::vector<bool>> changed(const QImage& before, const QImage& after)
    {
        std::vector<std::vector<bool>> m(static_cast<std::size_t>(after.height()), std::vector<bool>(static_cast<std::size_t>(after.width())));
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) m[y][x] = before.pixel(x, y) != after.pixel(x, y);
        return m;
    }
    static int count(const std::vector<std::vector<bool>>& m)
    {
        int n = 0;
        for (const auto& row : m)
            for (bool b : row) n += b ? 1 : 0;
        return n;
    }
    // The pixels of a that have no pixel of b within r (Chebyshev distance); the first one in *first.
    static int outside(const std::vector<std::vector<bool>>& a, const std::vector<std::vector<bool>>& b, int r, QPoint* first)
    {
        const int h = static_cast<int>(a.size()), w = h ? static_cast<int>(a[0].size()) : 0;
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!a[y][x]) continue;
                bool near = false;
                for (int dy = -r; dy <= r && !near; ++dy)
                    for (int dx = -r; dx <= r && !near; ++dx) {
                        const int yy = y + dy, xx = x + dx;
                        near = yy >= 0 && yy < h && xx >= 0 && xx < w && b[yy][xx];
                    }
                if (!near && n++ == 0 && first) *first = QPoint(x, y);
            }
        return n;
    }
};

// Fills each drawn notice's path solid through the pass's own render target (its frame, its write-back)
// instead of the hatch, so the pixels the notice's area covers can be told exactly.
struct SolidNotices : DavodoAIOLayerRenderer {
    using DavodoAIOLayerRenderer::DavodoAIOLayerRenderer;
    sdk::SDKResult RenderFeature(const sdk::SDKRefPtr<sdk::gdb::IFeature>& feature, const AioDrawContext* canvas, const sdk::gfx::RenderTargetSP& target,
                                 const sdk::gfx::RenderTargetFactorySP& targets, const sdk::geometry::GeometryPathFactorySP& paths, RenderedFeatureMap& map,
                                 const ObjectID& selected) override
    {
        // Areas and fill are switched off: the pass only builds and records the clipped path.
        const sdk::SDKResult r = DavodoAIOLayerRenderer::RenderFeature(feature, canvas, target, targets, paths, map, selected);
        ObjectID id;
        if (r != sdk::kSdkOk || feature->GetObjectID(id) != sdk::kSdkOk || !map.count(id)) return r;
        sdk::gfx::GraphicsPathSP graphics;
        sdk::gfx::RenderTargetBrushSP brush;
        if (targets->CreateGraphicsPathFromGeometryPath(map.at(id).path.get(), graphics.put()) != sdk::kSdkOk ||
            target->CreateSolidColorBrush({1.0f, 0.0f, 1.0f, 1.0f}, brush.put()) != sdk::kSdkOk)
            return sdk::kSdkInternalError;
        return target->FillPath(graphics.get(), brush.get());
    }
};

TEST_F(AioSceneDepthAreaTest, ANoticeMadeFromADepthAreaCoversTheEnginesPixelsOfThatArea)
{
    startView("(S63-GB)");
    ASSERT_TRUE(view->aioLoaded);
    const std::shared_ptr<AioLayerRenderer> shipped = view->aioAreaRenderer;
    sdk::SDKRefPtr<SolidNotices> solid(new SolidNotices(DavodoAIOManager::GetInstance()));
    ASSERT_EQ(solid->SetDisplayOptions(true, true, true, true, false, false, false), sdk::kSdkOk);
    const GeoPoint middle{deg2nrm(60.9269), deg2nrm(-32.5102)};

    // The engine's picture of the depth area alone.
    view->aioShown = false;
    ASSERT_TRUE(scene->show(middle, 22000));
    ASSERT_TRUE(redraw());   // a picture begun before the switch may still have had the overlay
    const QImage chart = picture();
    {
        const auto lock = view->LockPicture();
        view->aioAreaRenderer = IAIOLayerRenderer::Share(solid.get());
    }
    view->aioShown = true;
    ASSERT_TRUE(redraw());
    const QImage filled = picture();
    RenderedFeatureMap map;
    ASSERT_EQ(solid->CopyRenderedFeatureMap(map), sdk::kSdkOk);
    ASSERT_EQ(map.size(), 1u) << "the one notice drawn";

    // The notice's area: the pixels the solid fill covers at least half (its edges are anti-aliased). The
    // engine's area: the pixels of the depth area's own colour (the engine fills areas without
    // anti-aliasing; the commonest colour of the chart under the notice, nothing else being charted).
    const auto distance = [](QRgb a, QRgb b) { return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)); };
    auto area = changed(chart, filled);
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x)
            area[y][x] = area[y][x] && distance(filled.pixel(x, y), qRgb(255, 0, 255)) <= distance(filled.pixel(x, y), chart.pixel(x, y));
    std::map<QRgb, int> colours;
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x)
            if (area[y][x]) ++colours[chart.pixel(x, y)];
    ASSERT_FALSE(colours.empty());
    const QRgb depth = std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    std::vector<std::vector<bool>> engine(area.size(), std::vector<bool>(area[0].size()));
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) engine[y][x] = chart.pixel(x, y) == depth;
    // A real area of the picture, not a sliver: the check below would hold for nothing at all.
    ASSERT_GT(count(area), 10000);
    ASSERT_GT(count(engine), 10000);
    QPoint first;
    EXPECT_EQ(outside(area, engine, 1, &first), 0) << "a notice pixel away from the depth area, first at " << first.x() << ", " << first.y();
    EXPECT_EQ(outside(engine, area, 1, &first), 0) << "a depth-area pixel the notice misses, first at " << first.x() << ", " << first.y();

    // The shipped symbols (the hatch and the 1.6 mm border on the outline) stay within half the border of
    // that area, its anti-aliased fringe and the pixel the area itself may be off by (compared with the
    // notice's area: the engine's cell boundary is drawn over the depth area's edge at the bottom).
    {
        const auto lock = view->LockPicture();
        view->aioAreaRenderer = shipped;
    }
    ASSERT_TRUE(redraw());
    const QImage hatched = picture();
    const auto drawn = changed(chart, hatched);
    const int halfBorder = static_cast<int>(std::ceil(5 * 0.32 / 25.4 * DpiOfResolution(view->manager->resolutionX) / 2));
    EXPECT_GT(count(drawn), 0);
    EXPECT_EQ(outside(drawn, area, halfBorder + 2, &first), 0) << "a drawn pixel away from the notice's area, first at " << first.x() << ", " << first.y();
}

}  // namespace
}  // namespace orveld::davodo
