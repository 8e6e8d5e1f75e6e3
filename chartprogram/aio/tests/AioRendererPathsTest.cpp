#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "chartprogram/aio/AioRenderMath.h"
#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "chartprogram/aio/tests/AioTestSupport.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdlSymbols.h"
#include "platform/davodo/detail/NameImageCache.h"
#include "platform/davodo/detail/QtDrawing.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld::davodo {
namespace {

namespace fs = std::filesystem;
using sdk::gdb::Geometry;
using sdk::gdb::GeoIntPoint;
using sdk::gdb::ObjectID;

constexpr sdk::SDKResult kFailed = sdk::kSdkInternalError;

// A path factory that records the figures built on its paths.
struct Figure {
    std::vector<sdk::PointF2D> points;
    std::uint32_t end = 99;
    friend bool operator==(const Figure&, const Figure&) = default;
};
class RecordingPath : public sdk::SdkSingleInterfaceComponent<sdk::geometry::I2DGeometryPath> {
public:
    class Editor : public sdk::SdkSingleInterfaceComponent<sdk::geometry::I2DGeometryPathEditor> {
    public:
        explicit Editor(RecordingPath* p) : SdkSingleInterfaceComponent("I2DGeometryPathEditor"), path(p) {}
        sdk::SDKResult BeginFigure(const sdk::PointF2D& start) override
        {
            path->figures.push_back({{start}, 99});
            return sdk::kSdkOk;
        }
        sdk::SDKResult AddLines(const sdk::PointF2D* points, const std::uint32_t& count) override
        {
            path->figures.back().points.insert(path->figures.back().points.end(), points, points + count);
            return sdk::kSdkOk;
        }
        sdk::SDKResult EndFigure(std::uint32_t end) override
        {
            path->figures.back().end = end;
            return sdk::kSdkOk;
        }
        RecordingPath* path;
    };
    RecordingPath() : SdkSingleInterfaceComponent("I2DGeometryPath") {}
    sdk::SDKResult BeginEdit(sdk::geometry::I2DGeometryPathEditor** out) override
    {
        if (infinite) return sdk::kSdkCannotPerform;
        return sdk::HandOutComponent<sdk::geometry::I2DGeometryPathEditor>(new Editor(this), out);
    }
    sdk::SDKResult FinishEdit() override
    {
        ++finished;
        return sdk::kSdkOk;
    }
    std::vector<Figure> figures;
    bool infinite = false;
    int finished = 0;
};
class RecordingFactory : public sdk::SdkSingleInterfaceComponent<sdk::geometry::I2DGeometryPathFactory> {
public:
    RecordingFactory() : SdkSingleInterfaceComponent("I2DGeometryPathFactory") {}
    sdk::SDKResult CreatePath(sdk::geometry::I2DGeometryPath** out) override
    {
        auto* p = new RecordingPath;
        last = p;
        return sdk::HandOutComponent<sdk::geometry::I2DGeometryPath>(p, out);
    }
    sdk::SDKResult CreateInfinitePath(sdk::geometry::I2DGeometryPath** out) override
    {
        auto* p = new RecordingPath;
        p->infinite = true;
        ++infinitePaths;
        return sdk::HandOutComponent<sdk::geometry::I2DGeometryPath>(p, out);
    }
    RecordingPath* last = nullptr;
    int infinitePaths = 0;
};

// A notice cell as the query walked it.
class FakeDataset : public sdk::SdkSingleInterfaceComponent<sdk::gdb::IFeatureDataset> {
public:
    FakeDataset() : SdkSingleInterfaceComponent("IFeatureDataset") {}
    sdk::SDKResult GetID(std::int64_t& out) override
    {
        out = id;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetName(std::string& out) override
    {
        out = "GB810009";
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetEnvelope(sdk::gdb::Envelope& out) override
    {
        ++envelopes;
        out = envelope;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetGeometry(Geometry& out) override
    {
        out = coverage;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetProperty(std::int32_t, sdk::SDKAny&) override { return sdk::kSdkNotFound; }
    std::int64_t id = 9;
    sdk::gdb::Envelope envelope;
    Geometry coverage;
    int envelopes = 0;
};

// The renderer with the pass's walked datasets open to the test.
class PassRenderer : public DavodoAIOLayerRenderer {
public:
    using DavodoAIOLayerRenderer::DavodoAIOLayerRenderer;
    void addDataset(FakeDataset* d) { m_passDatasets[static_cast<std::uint32_t>(d->id)] = sdk::SDKRefPtr<sdk::gdb::IFeatureDataset>(d); }
};

class AioRendererPathsTest : public AioSdkTest {
protected:
    void SetUp() override
    {
        AioSdkTest::SetUp();
        manager = DavodoAIOManager::GetInstance();
        ASSERT_TRUE(manager);
        renderer = sdk::SDKRefPtr<PassRenderer>(new PassRenderer(manager));
        (void)projection.SetInit({20000, deg2nrm(10.0), deg2nrm(55.0), 2000, 2000, 3779.5, 3779.5});
    }
    void TearDown() override
    {
        renderer.reset();
        manager.reset();
        AioSdkTest::TearDown();
    }
    DavodoAIOManagerSP manager;
    sdk::SDKRefPtr<PassRenderer> renderer;
    chartengine::GeoProjection projection;
    chartengine::GeoViewport viewport;
};

TEST_F(AioRendererPathsTest, CrackingByGeometryType)
{
    const GeoIntPoint a{1, 2}, b{3, 4}, c{5, 6};
    struct Case {
        const char* what;
        std::uint32_t type;
        std::vector<std::vector<GeoIntPoint>> parts;
        sdk::SDKResult result;
        std::vector<GeoIntPoint> points;
        std::vector<std::uint32_t> lengths;
    };
    const Case cases[] = {
        {"0: no geometry", 0, {{a}}, sdk::kSdkOk, {}, {}},
        {"1: a point", 1, {{a, b}}, sdk::kSdkOk, {a}, {1}},
        {"2: soundings as one figure", 2, {{a, b}, {c}}, sdk::kSdkOk, {a, b, c}, {3}},
        {"3: a figure per part", 3, {{a, b}, {c}}, sdk::kSdkOk, {a, b, c}, {2, 1}},
        {"4: rings", 4, {{a, b, c}, {c, b, a}}, sdk::kSdkOk, {a, b, c, c, b, a}, {3, 3}},
        {"8, 15, 16 alike", 16, {{a}}, sdk::kSdkOk, {a}, {1}},
        {"12: members in order", 12, {{a}, {b}}, sdk::kSdkOk, {a, b}, {1, 1}},
        {"a part without points fails", 4, {{a}, {}}, kFailed, {a}, {1}},
        {"5 is unknown", 5, {{a}}, sdk::kSdkNotImplemented, {}, {}},
    };
    for (const Case& k : cases) {
        Geometry g;
        g.type = static_cast<std::int32_t>(k.type);
        g.parts = k.parts;
        std::vector<GeoIntPoint> points{c};
        std::vector<std::uint32_t> lengths{7};
        EXPECT_EQ(renderer->CrackGeometry(&g, k.type, points, lengths), k.result) << k.what;
        EXPECT_EQ(points, k.points) << k.what;
        EXPECT_EQ(lengths, k.lengths) << k.what;
    }
    std::vector<GeoIntPoint> points;
    std::vector<std::uint32_t> lengths;
    EXPECT_EQ(renderer->CrackGeometry(nullptr, 1, points, lengths), sdk::kSdkNullPointer);
}

TEST_F(AioRendererPathsTest, FiguresAndTheClippingRectangle)
{
    sdk::SDKRefPtr<RecordingFactory> factory(new RecordingFactory);
    const sdk::geometry::GeometryPathFactorySP f(factory.get());
    const sdk::PointF2DVec pts{{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 6}};
    sdk::geometry::GeometryPathSP out;
    // A length of 0 draws nothing and shifts nothing; a one-point figure has no lines.
    ASSERT_EQ(renderer->BuildFigures(f, pts, {3, 0, 1, 1}, true, out), sdk::kSdkOk);
    EXPECT_EQ(factory->last->figures, (std::vector<Figure>{{{{0, 0}, {1, 0}, {1, 1}}, 1}, {{{5, 5}}, 1}, {{{6, 6}}, 1}}));
    EXPECT_EQ(factory->last->finished, 1);
    ASSERT_EQ(renderer->BuildFigures(f, pts, {2}, false, out), sdk::kSdkOk);
    EXPECT_EQ(factory->last->figures, (std::vector<Figure>{{{{0, 0}, {1, 0}}, 0}}));
    EXPECT_EQ(renderer->BuildFigures(f, pts, {9}, false, out), kFailed) << "lengths beyond the points";

    // (10, 20, 110, 220) as left, top, right, bottom; later calls of the pass get the same path.
    AioDrawContext rect;
    rect.left = 10;
    rect.top = 20;
    rect.right = 110;
    rect.bottom = 220;
    ASSERT_EQ(renderer->GetClippingRectanglePath(rect, f, out), sdk::kSdkOk);
    EXPECT_EQ(factory->last->figures, (std::vector<Figure>{{{{10, 220}, {110, 220}, {110, 20}, {10, 20}}, 1}}));
    sdk::geometry::GeometryPathSP again;
    rect.right = 500;
    ASSERT_EQ(renderer->GetClippingRectanglePath(rect, f, again), sdk::kSdkOk);
    EXPECT_EQ(again.get(), out.get());
    EXPECT_EQ(renderer->GetClippingPath({}, nullptr, f, out), sdk::kSdkNullPointer);
}

TEST_F(AioRendererPathsTest, DatasetPathsAreBuiltOncePerPassAndTheWholeWorldIsInfinite)
{
    sdk::SDKRefPtr<RecordingFactory> factory(new RecordingFactory);
    const sdk::geometry::GeometryPathFactorySP f(factory.get());
    auto* world = new FakeDataset;
    world->id = 1;
    world->envelope = {std::numeric_limits<std::int32_t>::min(), -(1 << 30), std::numeric_limits<std::int32_t>::max(), (1 << 30) - 1};
    renderer->addDataset(world);
    auto* cell = new FakeDataset;
    cell->id = 2;
    cell->envelope = {1, -(1 << 30), 0, (1 << 30) - 1};   // 0xFFFFFFFE wide: not the world
    cell->coverage.type = 4;
    cell->coverage.parts = {{{deg2nrm(10.0), deg2nrm(55.0)}, {deg2nrm(10.1), deg2nrm(55.0)}, {deg2nrm(10.1), deg2nrm(55.1)}}};
    renderer->addDataset(cell);

    sdk::SDKRefPtr<FakeFeature> feature(new FakeFeature);
    sdk::geometry::GeometryPathSP out;
    feature->id = {5, 1};
    ASSERT_EQ(renderer->GetDatasetGeometryPath(feature.get(), f, &projection, &viewport, out), sdk::kSdkOk);
    EXPECT_EQ(factory->infinitePaths, 1);
    feature->id = {6, 2};
    ASSERT_EQ(renderer->GetDatasetGeometryPath(feature.get(), f, &projection, &viewport, out), sdk::kSdkOk);
    ASSERT_EQ(factory->last->figures.size(), 1u);
    EXPECT_EQ(factory->last->figures[0].end, 1u);
    EXPECT_EQ(factory->last->figures[0].points[0], (sdk::PointF2D{0, 0})) << "the centre projects to the window's origin";
    // The second notice of the cell: served from the pass's cache.
    feature->id = {7, 2};
    sdk::geometry::GeometryPathSP cached;
    ASSERT_EQ(renderer->GetDatasetGeometryPath(feature.get(), f, &projection, &viewport, cached), sdk::kSdkOk);
    EXPECT_EQ(cached.get(), out.get());
    EXPECT_EQ(cell->envelopes, 1);
    EXPECT_EQ(renderer->DatasetPathCount(), 2u);
    // A notice of a cell the walk did not meet.
    feature->id = {8, 3};
    EXPECT_EQ(renderer->GetDatasetGeometryPath(feature.get(), f, &projection, &viewport, out), kFailed);
    // No geometry: nothing to draw, no dataset asked.
    feature->id = {9, 2};
    ASSERT_EQ(renderer->GetFeatureGeometryPath(feature.get(), f, &projection, &viewport, out), sdk::kSdkOk);
    EXPECT_FALSE(out);
    EXPECT_EQ(renderer->GetFeatureGeometryPath(nullptr, f, &projection, &viewport, out), sdk::kSdkNullPointer);
}

TEST_F(AioRendererPathsTest, FeaturePathsAreTrimmedToTheirCellAndFarPointsClamped)
{
    sdk::geometry::GeometryPathFactorySP f;
    ASSERT_EQ(renderer->GetGeometryPathFactory(f), sdk::kSdkOk);
    auto* cell = new FakeDataset;
    cell->id = 2;
    cell->envelope = {deg2nrm(10.0), deg2nrm(55.0), deg2nrm(10.1), deg2nrm(55.1)};
    cell->coverage.type = 4;
    cell->coverage.parts = {{{deg2nrm(10.0), deg2nrm(55.0)}, {deg2nrm(10.1), deg2nrm(55.0)}, {deg2nrm(10.1), deg2nrm(55.1)}, {deg2nrm(10.0), deg2nrm(55.1)}}};
    renderer->addDataset(cell);
    sdk::SDKRefPtr<FakeFeature> feature(new FakeFeature);
    feature->id = {1, 2};
    feature->geometry.type = 4;
    // Wholly outside its cell: the intersection reports itself empty, the path is dropped.
    feature->geometry.parts = {{{deg2nrm(11.0), deg2nrm(56.0)}, {deg2nrm(11.1), deg2nrm(56.0)}, {deg2nrm(11.1), deg2nrm(56.1)}}};
    sdk::geometry::GeometryPathSP out;
    ASSERT_EQ(renderer->GetFeatureGeometryPath(feature.get(), f, &projection, &viewport, out), sdk::kSdkOk);
    EXPECT_FALSE(out);
    // Inside: a path remains.
    feature->geometry.parts = {{{deg2nrm(10.02), deg2nrm(55.02)}, {deg2nrm(10.05), deg2nrm(55.02)}, {deg2nrm(10.05), deg2nrm(55.05)}}};
    ASSERT_EQ(renderer->GetFeatureGeometryPath(feature.get(), f, &projection, &viewport, out), sdk::kSdkOk);
    EXPECT_TRUE(out);
    // Points half a world away stay within ±2^24 after the viewport.
    sdk::PointF2DVec window;
    ASSERT_EQ(DavodoAIOLayerRenderer::ProjectToWindow({{deg2nrm(-170.0), deg2nrm(84.0)}}, &projection, &viewport, window), sdk::kSdkOk);
    ASSERT_EQ(window.size(), 1u);
    EXPECT_LE(std::abs(window[0].x), 16777216.0f);
    EXPECT_LE(std::abs(window[0].y), 16777216.0f);
}

TEST_F(AioRendererPathsTest, CoverageBytesBecomeALogicalPathOrAClearError)
{
    QImage picture(800, 600, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    AioDrawContext canvas;
    canvas.dc = &painter;
    sdk::geometry::GeometryPathFactorySP f;
    ASSERT_EQ(renderer->GetGeometryPathFactory(f), sdk::kSdkOk);
    sdk::geometry::GeometryPathFactoryWinSP win;
    ASSERT_EQ(f->QueryInterface(sdk::MakeSdkId("I2DGeometryPathFactoryWin"), win.out()), sdk::kSdkOk);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        sdk::SDKResult result;
        bool path;
    };
    std::vector<std::uint8_t> header36(36, 0), short35(35, 0);
    std::vector<std::uint8_t> lying = DatasetBoundsBytes(QRegion(0, 0, 10, 10));
    lying[12] = 5;   // counts five rectangles, holds one
    const Case cases[] = {
        {"35 bytes", short35, kFailed, false},
        {"36 bytes, no rectangle", header36, sdk::kSdkOk, false},
        {"a count beyond the bytes", lying, kFailed, false},
        {"a rectangle", DatasetBoundsBytes(QRegion(10, 20, 100, 200)), sdk::kSdkOk, true},
        {"nothing came", {}, kFailed, false},
    };
    for (Case c : cases) {
        sdk::geometry::GeometryPathSP cache, out;
        EXPECT_EQ(renderer->BoundingPathFromBytes(c.bytes, &canvas, win, cache, out), c.result) << c.what;
        EXPECT_EQ(static_cast<bool>(out), c.path) << c.what;
        EXPECT_EQ(static_cast<bool>(cache), c.path) << c.what << ": cached only when built";
        if (!out) continue;
        // Pixels (10..110, 20..220) are logical x −390..−290, y 280..80.
        sdk::geometry::GeometryPathUtilsSP utils;
        ASSERT_EQ(out->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out()), sdk::kSdkOk);
        sdk::RectF b;
        ASSERT_EQ(utils->GetBounds(sdk::kIdentityMatrix, b), sdk::kSdkOk);
        EXPECT_FLOAT_EQ(b.x, -390);
        EXPECT_FLOAT_EQ(b.y, 80);
        EXPECT_FLOAT_EQ(b.width, 100);
        EXPECT_FLOAT_EQ(b.height, 200);
    }
    // A cell not among the visible ones fails; a visible one asks its coverage once per pass.
    sdk::geometry::GeometryPathSP out;
    EXPECT_EQ(renderer->GetAVCSDatasetBoundingPath(L"GB500003", &canvas, f, out), kFailed);
    EXPECT_EQ(renderer->GetAVCSDatasetBoundingPath(L"", &canvas, f, out), sdk::kSdkWrongArgument);
    auto info = com::makeComObject<chartengine::GeoInfo>();
    chartengine::GeoInfo::DrawnCell drawn;
    drawn.cell.id = 1;
    drawn.cell.name = "GB500003";
    drawn.coveragePixels = {QPolygonF(QRectF(10, 20, 100, 200))};
    info->AddCell(drawn);
    AVCSDatasetInfo& entry = renderer->VisibleDatasetsForTesting()[L"GB500003"];
    entry.geoInfo = info;
    entry.guid = drawn.cell.guid();
    ASSERT_EQ(renderer->GetAVCSDatasetBoundingPath(L"GB500003", &canvas, f, out), sdk::kSdkOk);
    sdk::geometry::GeometryPathSP again;
    ASSERT_EQ(renderer->GetAVCSDatasetBoundingPath(L"GB500003", &canvas, f, again), sdk::kSdkOk);
    EXPECT_EQ(again.get(), out.get());
    EXPECT_EQ(renderer->boundsRequests, 1);
    // The clipping path of that one cell is its coverage cut by the canvas.
    canvas.left = -400;
    canvas.top = 300;
    canvas.right = 400;
    canvas.bottom = -300;
    sdk::geometry::GeometryPathSP clip;
    ASSERT_EQ(renderer->GetClippingPath({L"GB500003"}, &canvas, f, clip), sdk::kSdkOk);
    sdk::geometry::GeometryPathUtilsSP utils;
    ASSERT_EQ(clip->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out()), sdk::kSdkOk);
    bool in = false;
    ASSERT_EQ(utils->IsPointInside({-350, 200}, sdk::kIdentityMatrix, in), sdk::kSdkOk);
    EXPECT_TRUE(in);
    ASSERT_EQ(utils->IsPointInside({0, 0}, sdk::kIdentityMatrix, in), sdk::kSdkOk);
    EXPECT_FALSE(in);
}

// The manager's colour under the test's control.
class ColourManager : public DavodoAIOManager {
public:
    sdk::SDKResult GetS52Colour(const std::int32_t& token, SDKColor& out) override
    {
        asked = token;
        out = colour;
        return sdk::kSdkOk;
    }
    SDKColor colour{0, 0, 0, 1};
    std::int32_t asked = -1;
};

TEST_F(AioRendererPathsTest, ThePatternBrushIsBuiltOncePerColour)
{
    auto* colours = new ColourManager;
    DavodoAIOManagerSP held(colours);
    DavodoAIOLayerRendererSP r(new DavodoAIOLayerRenderer(held));
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    sdk::gfx::RenderTargetSP target;
    sdk::vis::scene::ITextureSP texture;
    ASSERT_EQ(r->CreateTextureRenderTarget({16, 16}, static_cast<std::uint32_t>(picture.bytesPerLine()), picture.constBits(), target, texture),
              sdk::kSdkOk);
    sdk::vis::scene::IGraphicContextSP context;
    ASSERT_EQ(r->GetGraphicContext(context), sdk::kSdkOk);
    sdk::gfx::RenderTargetBrushSP first, brush;
    ASSERT_EQ(r->GetSelectionPatternBrush(context, target, first), sdk::kSdkOk);
    EXPECT_EQ(colours->asked, 8) << "CHMGD";
    struct Step {
        float red;
        int builds;
        bool same;
    };
    for (const Step& s : {Step{0.0f, 1, true}, Step{1.0e-07f, 1, true}, Step{1.0e-06f, 2, false}}) {
        colours->colour.r = s.red;
        ASSERT_EQ(r->GetSelectionPatternBrush(context, target, brush), sdk::kSdkOk);
        EXPECT_EQ(r->patternBuilds, s.builds) << s.red;
        EXPECT_EQ(brush.get() == first.get(), s.same) << s.red;
    }
    EXPECT_EQ(r->GetSelectionPatternBrush(context, sdk::gfx::RenderTargetSP(), brush), sdk::kSdkNullPointer);
    EXPECT_FALSE(brush);
    DavodoAIOLayerRendererSP orphan(new DavodoAIOLayerRenderer(DavodoAIOManagerSP()));
    EXPECT_EQ(orphan->GetSelectionPatternBrush(context, target, brush), sdk::kSdkNotInitialized);
}

// --- the text layer ------------------------------------------------------------------------------------------------

class AioTextLayerTest : public AioRendererPathsTest {
protected:
    // A drawn notice with a rectangle path (logical) and a name.
    RenderedFeature notice(ObjectID id, const char* name, QRectF rect)
    {
        sdk::geometry::GeometryPathFactorySP f;
        EXPECT_EQ(renderer->GetGeometryPathFactory(f), sdk::kSdkOk);
        sdk::geometry::GeometryPathSP path;
        const auto x1 = static_cast<float>(rect.left()), x2 = static_cast<float>(rect.right());
        const auto y1 = static_cast<float>(rect.top()), y2 = static_cast<float>(rect.bottom());
        EXPECT_EQ(renderer->BuildFigures(f, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, {4}, true, path), sdk::kSdkOk);
        sdk::SDKRefPtr<FakeFeature> feature(new FakeFeature);
        feature->id = id;
        if (name) feature->attributes[kAttributeObjectName] = sdk::SDKAny::fromString(name);
        return {kClassTemporary, sdk::SDKRefPtr<sdk::gdb::IFeature>(feature.get()), path};
    }
    // Renders the text layer over a white 800 x 600 picture in the given palette type (as a drawing pass hands
    // it over); the result and the picture.
    std::pair<com::HRESULT, QImage> renderTexts(std::int32_t paletteType = 0)
    {
        QImage picture(800, 600, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        AioDrawContext canvas;
        canvas.projection = &projection;
        canvas.viewport = &viewport;
        canvas.paletteType = paletteType;
        DavodoAIOTextLayerRendererSP texts(new DavodoAIOTextLayerRenderer(manager, DavodoAIOLayerRendererSP(renderer.get())));
        QPainter p(&picture);
        canvas.dc = &p;
        const com::HRESULT r = texts->Render(&canvas, &p);
        p.end();
        return {r, picture};
    }
    // The bounds of the pixels that are not white.
    static QRect inked(const QImage& image)
    {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) r |= QRect(x, y, 1, 1);
        return r;
    }
    // `count` names "N 1" ... in rows of six over the canvas, some off the whole pixel.
    RenderedFeatureMap rowsOfNames(std::uint32_t count)
    {
        RenderedFeatureMap many;
        for (std::uint32_t i = 1; i <= count; ++i) {
            const std::string name = "N " + std::to_string(i);
            many[{i, 1}] = notice({i, 1}, name.c_str(), QRectF(-380 + (i % 6) * 120 + 0.2 * (i % 3), -250 + (i / 6) * 100, 70, 40));
        }
        return many;
    }
    static void onNewThread(const std::function<void()>& f) { std::thread(f).join(); }
};

TEST_F(AioTextLayerTest, NamesAreCentredOnTheirPathsAndSizedBySelection)
{
    ASSERT_EQ(renderer->SetRenderedFeatureMap({{{1, 1}, notice({1, 1}, "WWWW", QRectF(10, 20, 100, 40))}}), sdk::kSdkOk);
    auto [result, picture] = renderTexts();
    ASSERT_EQ(result, sdk::kSdkOk);
    // (10, 20, 100 × 40) is centred at (60, 40): pixel (460, 260).
    const QRect small = inked(picture);
    ASSERT_FALSE(small.isNull());
    EXPECT_NEAR(small.center().x(), 460, 3);
    EXPECT_NEAR(small.center().y(), 260, 3);

    // Selected: drawn at 1.0 instead of 0.75.
    ASSERT_EQ(renderer->SetSelectedFeature({1, 1}), sdk::kSdkOk);
    auto [selectedResult, selectedPicture] = renderTexts();
    ASSERT_EQ(selectedResult, sdk::kSdkOk);
    const QRect large = inked(selectedPicture);
    EXPECT_GT(large.width(), small.width());
    EXPECT_NEAR(large.width() * 0.75, small.width(), 4);

    // Texts off: only the selected name; nothing selected: nothing at all.
    ASSERT_EQ(renderer->SetRenderedFeatureMap({{{1, 1}, notice({1, 1}, "WWWW", QRectF(10, 20, 100, 40))},
                                               {{2, 1}, notice({2, 1}, "MMMM", QRectF(-300, -200, 50, 50))},
                                               {{3, 1}, notice({3, 1}, nullptr, QRectF(-300, 100, 50, 50))}}),
              sdk::kSdkOk);
    ASSERT_EQ(renderer->SetDisplayOptions(true, true, true, true, true, true, false), sdk::kSdkOk);
    auto [offResult, offPicture] = renderTexts();
    ASSERT_EQ(offResult, sdk::kSdkOk);
    EXPECT_EQ(inked(offPicture), large);
    ASSERT_EQ(renderer->ClearSelectedFeature(), sdk::kSdkOk);
    auto [noneResult, nonePicture] = renderTexts();
    EXPECT_EQ(noneResult, sdk::kSdkOk);
    EXPECT_TRUE(inked(nonePicture).isNull());
    // Texts on: both named notices, the unnamed one silently without.
    ASSERT_EQ(renderer->SetDisplayOptions(true, true, true, true, true, true, true), sdk::kSdkOk);
    auto [allResult, allPicture] = renderTexts();
    EXPECT_EQ(allResult, sdk::kSdkOk);
    EXPECT_TRUE(inked(allPicture).contains(QPoint(400 - 275, 300 + 175)));
}

// A point notice (a light) is drawn as a path of one point. Its name stands at the point and moves with it
// when the chart is zoomed; it was drawn at the picture's centre whatever the point (its box had no size and
// was taken for none), so the name stayed put at every scale, far from its notice.
TEST_F(AioTextLayerTest, NamesOfPointNoticesStandAtTheirPoints)
{
    sdk::geometry::GeometryPathFactorySP f;
    ASSERT_EQ(renderer->GetGeometryPathFactory(f), sdk::kSdkOk);
    sdk::geometry::GeometryPathSP drawingRectangle;
    ASSERT_EQ(renderer->BuildFigures(f, {{-400, -300}, {400, -300}, {400, 300}, {-400, 300}}, {4}, true, drawingRectangle), sdk::kSdkOk);
    struct Case {
        const char* what;
        sdk::PointF2DVec points;   // logical, y up; one figure per point
        bool clipped;              // clipped by the drawing rectangle, as a notice that lists no cell is
        QPoint centre;             // of the inked name, in picture pixels
    };
    const std::vector<Case> cases = {
        {"a light", {{-250, 150}}, false, {150, 150}},
        {"the light clipped to the drawing rectangle", {{-250, 150}}, true, {150, 150}},
        {"the light after zooming in", {{-120, 80}}, true, {280, 220}},
        {"two buoys", {{-300, 100}, {-100, -100}}, true, {200, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sdk::geometry::GeometryPathSP path;
        ASSERT_EQ(renderer->BuildFigures(f, c.points, std::vector<std::uint32_t>(c.points.size(), 1), false, path), sdk::kSdkOk);
        if (c.clipped) {
            sdk::geometry::GeometryPathTransformSP t;
            ASSERT_EQ(path->QueryInterface(sdk::MakeSdkId("I2DGeometryPathTransform"), t.out()), sdk::kSdkOk);
            sdk::geometry::GeometryPathSP clipped;
            ASSERT_EQ(t->Combine(drawingRectangle.get(), sdk::kIdentityMatrix, sdk::geometry::kCombineIntersect, clipped.put()), sdk::kSdkOk);
            path = clipped;
        }
        sdk::SDKRefPtr<FakeFeature> feature(new FakeFeature);
        feature->id = {1, 1};
        feature->attributes[kAttributeObjectName] = sdk::SDKAny::fromString("T 1/25 Light");
        ASSERT_EQ(renderer->SetRenderedFeatureMap({{{1, 1}, {kClassTemporary, sdk::SDKRefPtr<sdk::gdb::IFeature>(feature.get()), path}}}), sdk::kSdkOk);
        auto [result, picture] = renderTexts();
        ASSERT_EQ(result, sdk::kSdkOk);
        const QRect name = inked(picture);
        ASSERT_FALSE(name.isNull());
        EXPECT_NEAR(name.center().x(), c.centre.x(), 3);
        EXPECT_NEAR(name.center().y(), c.centre.y(), 3);
    }
}

// Two notices whose names would overprint each other (a light and a wreck a few metres apart, a buoy and
// its light at one point): the later name in the map's order gives way, as the chart's own texts do, by
// standing beside the first instead of being left out; a selected notice's name stands where it is alone
// whatever its place in the map, and the other's name moves.
TEST_F(AioTextLayerTest, NamesGiveWayToEachOtherAndTheSelectedNameStands)
{
    const RenderedFeature light = notice({1, 1}, "T 1/25 Light", QRectF(10, 20, 100, 40));
    const RenderedFeature wreck = notice({2, 1}, "T 123/24 Wreck", QRectF(14, 24, 100, 40));
    const auto only = [&](ObjectID id, const RenderedFeature& f) {
        EXPECT_EQ(renderer->SetRenderedFeatureMap({{id, f}}), sdk::kSdkOk);
        auto [result, picture] = renderTexts();
        EXPECT_EQ(result, sdk::kSdkOk);
        return picture;
    };
    // The picture holds the standing name exactly as drawn alone, and clear of it the whole other name.
    const auto standsWithTheOtherBeside = [](const QImage& picture, const QImage& standing, const QImage& otherAlone) {
        const QRect kept = inked(standing);
        EXPECT_EQ(picture.copy(kept), standing.copy(kept));
        QImage rest = picture;
        rest.fill(Qt::white);
        {
            QPainter p(&rest);
            p.drawImage(0, 0, picture);
            p.fillRect(kept, Qt::white);
        }
        const QRect moved = inked(rest);
        ASSERT_FALSE(moved.isNull()) << "the other name is left out";
        EXPECT_EQ(moved.size(), inked(otherAlone).size()) << "the whole other name";
        EXPECT_FALSE(moved.intersects(kept));
    };
    const QImage lightAlone = only({1, 1}, light), wreckAlone = only({2, 1}, wreck);
    ASSERT_EQ(renderer->SetRenderedFeatureMap({{{1, 1}, light}, {{2, 1}, wreck}}), sdk::kSdkOk);
    auto [result, both] = renderTexts();
    ASSERT_EQ(result, sdk::kSdkOk);
    standsWithTheOtherBeside(both, lightAlone, wreckAlone);

    ASSERT_EQ(renderer->SetSelectedFeature({2, 1}), sdk::kSdkOk);
    const QImage wreckSelectedAlone = only({2, 1}, wreck);
    ASSERT_EQ(renderer->SetRenderedFeatureMap({{{1, 1}, light}, {{2, 1}, wreck}}), sdk::kSdkOk);
    auto [selectedResult, selected] = renderTexts();
    ASSERT_EQ(selectedResult, sdk::kSdkOk);
    standsWithTheOtherBeside(selected, wreckSelectedAlone, lightAlone);
}

TEST_F(AioTextLayerTest, ASymbolSetWithoutTheTextSymbolFailsThePass)
{
    // The AIO set as shipped, without its text symbol.
    const fs::path psc = home.path() / "Davodo/portrayal/aio/aio.psc";
    std::stringstream all;
    all << std::ifstream(psc).rdbuf();
    std::string kept;
    for (std::string line; std::getline(all, line);)
        if (line.find("AOI_NAME") == std::string::npos) kept += line + "\n";
    std::ofstream(psc, std::ios::trunc) << kept;
    ASSERT_EQ(renderer->SetRenderedFeatureMap({{{1, 1}, notice({1, 1}, "WWWW", QRectF(10, 20, 100, 40))}}), sdk::kSdkOk);
    auto [result, picture] = renderTexts();
    EXPECT_EQ(result, kFailed);
    EXPECT_TRUE(inked(picture).isNull()) << "the picture is not written back";
    // Nothing drawn by the notices: nothing to do.
    ASSERT_EQ(renderer->ClearRenderedFeatureMap(), sdk::kSdkOk);
    EXPECT_EQ(renderTexts().first, sdk::kSdkOk);
}

// The first text pass of a drawing thread has its names made on several threads before it draws them; its
// picture is the picture of names made one by one as they are drawn (a thread that already keeps a name and
// made none in its last pass draws the others one by one), and of the pass drawn again from the kept images.
TEST_F(AioTextLayerTest, NamesMadeAheadOnSeveralThreadsDrawTheSamePicture)
{
    RenderedFeatureMap many;
    for (std::uint32_t i = 1; i <= 40; ++i) {
        const double x = -380 + (i % 8) * 95 + 0.3 * (i % 3), y = -280 + (i / 8) * 110 + 0.45 * (i % 4);
        const std::string name = "T " + std::to_string(i) + "/24";
        many[{i, 1}] = notice({i, 1}, name.c_str(), QRectF(x, y, 60 + i % 5, 30 + i % 7));
    }
    QImage prepared, again, oneByOne;
    onNewThread([&] {
        ASSERT_EQ(renderer->SetRenderedFeatureMap(many), sdk::kSdkOk);
        auto [first, picture] = renderTexts();
        ASSERT_EQ(first, sdk::kSdkOk);
        prepared = picture;
        auto [second, secondPicture] = renderTexts();
        ASSERT_EQ(second, sdk::kSdkOk);
        again = secondPicture;
    });
    onNewThread([&] {
        ASSERT_EQ(renderer->SetRenderedFeatureMap({{{99, 1}, notice({99, 1}, "WARM", QRectF(10, 20, 100, 40))}}), sdk::kSdkOk);
        ASSERT_EQ(renderTexts().first, sdk::kSdkOk);
        ASSERT_EQ(renderTexts().first, sdk::kSdkOk);
        ASSERT_EQ(renderer->SetRenderedFeatureMap(many), sdk::kSdkOk);
        auto [result, picture] = renderTexts();
        ASSERT_EQ(result, sdk::kSdkOk);
        oneByOne = picture;
    });
    ASSERT_FALSE(prepared.isNull());
    EXPECT_GT(inked(prepared).width(), 200) << "the names are drawn";
    EXPECT_TRUE(prepared == oneByOne);
    EXPECT_TRUE(prepared == again);
}

// The first text pass in another palette or at another DPI has its names made ahead as well, not one by one
// in the pass: the names kept for the palette or DPI before are no use to it. Its picture is the picture a
// thread that never drew in the palette before draws.
TEST_F(AioTextLayerTest, TheFirstPassAfterAPaletteOrDpiChangeIsMadeAhead)
{
    ASSERT_EQ(renderer->SetRenderedFeatureMap(rowsOfNames(30)), sdk::kSdkOk);
    struct Case {
        const char* what;
        std::int32_t paletteType;   // as the drawing pass hands it over: 4 night, 0 day
        double ppm;
    };
    for (const Case& k : {Case{"night", 4, 3779.5}, Case{"a finer screen", 0, 4900.0}}) {
        SCOPED_TRACE(k.what);
        QImage before, after, fresh;
        std::size_t madeInThePass = 0;
        onNewThread([&] {
            (void)projection.SetInit({20000, deg2nrm(10.0), deg2nrm(55.0), 2000, 2000, 3779.5, 3779.5});
            auto [first, picture] = renderTexts();
            ASSERT_EQ(first, sdk::kSdkOk);
            before = picture;
            (void)projection.SetInit({20000, deg2nrm(10.0), deg2nrm(55.0), 2000, 2000, k.ppm, k.ppm});
            auto [second, changed] = renderTexts(k.paletteType);
            ASSERT_EQ(second, sdk::kSdkOk);
            after = changed;
            madeInThePass = sdk::detail::nameImages().takeImagesMade();
        });
        onNewThread([&] {
            auto [result, picture] = renderTexts(k.paletteType);
            ASSERT_EQ(result, sdk::kSdkOk);
            fresh = picture;
        });
        EXPECT_EQ(madeInThePass, 0u) << "the pass drew every name from images made ahead";
        EXPECT_FALSE(after == before);
        EXPECT_TRUE(after == fresh);
    }
}

// The start-up's preparation of name drawing, on the drawing thread or any other, changes no thread's names:
// a pass draws what it drew before, from the names it kept, and a thread that draws after it the same.
TEST_F(AioTextLayerTest, PreparingNameDrawingLeavesThePassesAsTheyWere)
{
    ASSERT_EQ(renderer->SetRenderedFeatureMap(rowsOfNames(30)), sdk::kSdkOk);
    QImage before, after, fresh;
    std::size_t kept = 0, keptAfter = 0, madeInThePass = 0;
    onNewThread([&] {
        auto [first, picture] = renderTexts();
        ASSERT_EQ(first, sdk::kSdkOk);
        before = picture;
        kept = sdk::detail::nameImages().names();
        (void)sdk::detail::nameImages().takeImagesMade();
        onNewThread([] { sdk::vis::sdl::PrepareNameDrawing(); });
        sdk::vis::sdl::PrepareNameDrawing();
        keptAfter = sdk::detail::nameImages().names();
        auto [second, picture2] = renderTexts();
        ASSERT_EQ(second, sdk::kSdkOk);
        after = picture2;
        madeInThePass = sdk::detail::nameImages().takeImagesMade();
    });
    onNewThread([&] {
        sdk::vis::sdl::PrepareNameDrawing();
        auto [result, picture] = renderTexts();
        ASSERT_EQ(result, sdk::kSdkOk);
        fresh = picture;
    });
    ASSERT_GT(inked(before).width(), 100) << "the names are drawn";
    EXPECT_EQ(keptAfter, kept);
    EXPECT_EQ(madeInThePass, 0u) << "the pass drew its kept names";
    EXPECT_TRUE(after == before);
    EXPECT_TRUE(fresh == before);
}

}  // namespace
}  // namespace orveld::davodo
