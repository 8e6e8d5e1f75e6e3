// The overlay in a running main chart view: the fixture store over the chart database "(S63-GB)" holding
// GB500003, drawn by the view's own drawing thread into an 800 x 600 picture.
#include <optional>
#include <set>
#include <thread>

#include <QImage>

#include <gtest/gtest.h>

#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "platform/davodo/SdkAnyValue.h"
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
    const auto lower = OIDLessCompare{}(wreck, noInformation) ? wreck : noInformation;
    EXPECT_EQ(first, (AioFeatureId{static_cast<std::int32_t>(lower.id1), static_cast<std::int32_t>(lower.id2)}));
    AioFeatures hits;
    ASSERT_EQ(view->aioAreaRenderer->HitTest(inside->x(), inside->y(), hits), com::S_OK);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_TRUE(OIDLessCompare{}({static_cast<std::uint32_t>(hits[0].id1), static_cast<std::uint32_t>(hits[0].id2)},
                                {static_cast<std::uint32_t>(hits[1].id1), static_cast<std::uint32_t>(hits[1].id2)}));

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

    // Dusk and night take their palettes.
    for (const auto& [scheme, type] : std::vector<std::pair<int, int>>{{1, 3}, {2, 4}}) {
        const int n = scene->pictures();
        ASSERT_TRUE(view->SetColourScheme(scheme));
        ASSERT_TRUE(scene->waitForPicture(n));
        (void)redraw();
        const QImage night = picture();
        EXPECT_GT(changedIn(plain, night, rgbOf(view->GetS52Colour(5, type))), 0) << "CHRED of palette " << type;
    }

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

TEST_F(AioSceneTest, ADatabaseNamedOtherwiseShowsOnlyTheNoticesWithoutCells)
{
    startView("(s63-gb)");
    ASSERT_TRUE(view->aioLoaded);
    ASSERT_TRUE(show());
    EXPECT_TRUE(testing::waitUntil([&] { return drawnNames() == std::vector<std::string>{"T 1/25 Light"}; }, testing::kWaitMs,
                                   "only GB810002's notice drawn"));
}

}  // namespace
}  // namespace orveld::davodo
