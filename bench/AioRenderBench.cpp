// Speed goals of the information overlay's drawing, each beside its peer in the same run:
// - one notice pass of 500 notices (20-vertex areas, ten in each of 50 visible cells) at 1920 × 1080, the
//   texture copies included, against plain QPainter filling and stroking the same paths clipped to the
//   same cells: at most twice as long;
// - the text pass over those notices: at most 5 ms (warm; the process's first pass, with its fonts to
//   load, stands apart as first_ms; the first pass after a change of colour scheme as night_first_ms).
#include "bench/FirstApart.h"
#include "bench/WidgetBenchMain.h"
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "chartprogram/aio/AioRenderMath.h"
#include "chartprogram/aio/DavodoAIOLayerRenderer.h"
#include "chartprogram/aio/DavodoAIOTextLayerRenderer.h"
#include "chartprogram/chartview/MapManager.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SdlSymbols.h"
#include "platform/davodo/SencStore.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

namespace {

using namespace orveld;
namespace fs = std::filesystem;

// Ten by five cells with ten notices each give the 500 notices of the speed goal. Feature numbers
// run cell by cell, so a feature's index divided by kPerCell is the index of its cell; both World
// and the plain peer rely on that.
constexpr int kCellsX = 10, kCellsY = 5, kPerCell = 10, kVertices = 20;

// A notice held in memory. World fills the public fields once, and the getters hand out copies of
// them.
class Feature : public sdk::SdkSingleInterfaceComponent<sdk::gdb::IFeature> {
public:
    Feature() : SdkSingleInterfaceComponent("IFeature") {}
    sdk::SDKResult GetClass(std::int32_t& c) override { c = davodo::kClassTemporary; return sdk::kSdkOk; }
    sdk::SDKResult GetObjectID(sdk::gdb::ObjectID& out) override { out = id; return sdk::kSdkOk; }
    sdk::SDKResult GetAttributeCodes(std::vector<std::int32_t>& codes) override { codes = {116, 22284}; return sdk::kSdkOk; }
    sdk::SDKResult GetAttribute(std::int32_t code, sdk::SDKAny& out) override
    {
        // The two strings are the only attributes with a value. Any other code gives kSdkNotFound
        // and leaves out untouched.
        if (code == davodo::kAttributeObjectName) out = sdk::SDKAny::fromString(name);
        else if (code == davodo::kAttributeEncAffected) out = sdk::SDKAny::fromString(cell);
        else return sdk::kSdkNotFound;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetGeometry(sdk::gdb::Geometry& out) override { out = geometry; return sdk::kSdkOk; }
    // Reports success with a default envelope, not the bounds of the ring, so code that selects
    // features by this envelope would need real values here.
    sdk::SDKResult GetEnvelope(std::int32_t, sdk::gdb::Envelope& out) override { out = {}; return sdk::kSdkOk; }
    sdk::gdb::ObjectID id;
    std::string name, cell;
    sdk::gdb::Geometry geometry;
};

// One notice cell covering the world, so the notices are trimmed to nothing of it.
class Dataset : public sdk::SdkSingleInterfaceComponent<sdk::gdb::IFeatureDataset> {
public:
    Dataset() : SdkSingleInterfaceComponent("IFeatureDataset") {}
    sdk::SDKResult GetID(std::int64_t& id) override { id = 1; return sdk::kSdkOk; }
    sdk::SDKResult GetName(std::string& n) override { n = "GB800001"; return sdk::kSdkOk; }
    sdk::SDKResult GetEnvelope(sdk::gdb::Envelope& e) override
    {
        // The order is west, south, east, north. The full 32-bit range is the whole circle of
        // longitude, so 1 << 30, a quarter of it, is 90 degrees of latitude.
        e = {INT32_MIN, -(1 << 30), INT32_MAX, (1 << 30) - 1};
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetGeometry(sdk::gdb::Geometry&) override { return sdk::kSdkNotFound; }
    sdk::SDKResult GetProperty(std::int32_t, sdk::SDKAny&) override { return sdk::kSdkNotFound; }
};

// A forward-only enumerator over its own list of references. It cannot be rewound, so the
// workspace makes a new one for each query.
template <class I, class T>
class ListEnum : public sdk::SdkSingleInterfaceComponent<I> {
public:
    ListEnum(const char* id, std::vector<sdk::SDKRefPtr<T>> items) : sdk::SdkSingleInterfaceComponent<I>(id), m_items(std::move(items)) {}
    // The caller gets a reference of its own, added before the return, and has to release it. At
    // the end of the list *out is not written, and kSdkNotFound is what stops the caller's loop.
    sdk::SDKResult Next(T** out) override
    {
        if (m_next >= m_items.size()) return sdk::kSdkNotFound;
        *out = m_items[m_next++].get();
        (*out)->AddRef();
        return sdk::kSdkOk;
    }

private:
    std::vector<sdk::SDKRefPtr<T>> m_items;
    std::size_t m_next = 0;
};

// Stands in for the store: it answers the dataset and feature queries from memory and everything
// else with kSdkNotFound, so no database reading enters the measured pass.
class Workspace : public sdk::SdkSingleInterfaceComponent<sdk::gdb::IWorkspace> {
public:
    Workspace() : SdkSingleInterfaceComponent("IWorkspace") {}
    sdk::SDKResult GetProperty(std::int32_t, sdk::SDKAny&) override { return sdk::kSdkNotFound; }
    std::filesystem::path Folder() const override { return {}; }
    // The query parameters are ignored; each call gives a fresh list holding one new Dataset.
    sdk::SDKResult QueryDatasets(sdk::gdb::IQueryParameters*, sdk::gdb::IEnumFeatureDataset** out) override
    {
        return sdk::HandOutComponent<sdk::gdb::IEnumFeatureDataset>(
            new ListEnum<sdk::gdb::IEnumFeatureDataset, sdk::gdb::IFeatureDataset>("IEnumFeatureDataset", {sdk::SDKRefPtr<sdk::gdb::IFeatureDataset>(new Dataset)}), out);
    }
    // Neither the area nor the class list filters anything: each query returns all the features in
    // the order they were added. The vector of references is copied for the enumerator, the
    // features themselves are not.
    sdk::SDKResult QueryFeatures(const sdk::gdb::Envelope*, const std::vector<std::int32_t>&, sdk::gdb::IEnumFeature** out) override
    {
        return sdk::HandOutComponent<sdk::gdb::IEnumFeature>(new ListEnum<sdk::gdb::IEnumFeature, sdk::gdb::IFeature>("IEnumFeature", features), out);
    }
    sdk::SDKResult GetFeature(const sdk::gdb::ObjectID&, sdk::gdb::IFeature**) override { return sdk::kSdkNotFound; }
    sdk::SDKResult GetDatasetByName(std::string_view, std::vector<std::uint8_t>&) override { return sdk::kSdkNotFound; }
    sdk::SDKResult GetCatalog(std::int32_t, sdk::gdb::ICatalog**) override { return sdk::kSdkNotFound; }
    sdk::SDKResult GetClassCatalog(sdk::gdb::IClassCatalog**) override { return sdk::kSdkNotFound; }
    std::vector<sdk::SDKRefPtr<sdk::gdb::IFeature>> features;
};

// The scene both sides draw: the same rings, cells, projection and background. It is built once
// and shared by the benchmarks, which copy the picture before painting on it.
struct World {
    fs::path dir;
    sdk::SDKRefPtr<Workspace> workspace{new Workspace};
    chartengine::GeoProjection projection;
    chartengine::GeoViewport viewport;
    chartengine::ChartDatabasePtr avcs;
    com::ComPtr<chartengine::GeoInfo> info;
    // Cell rectangles in picture pixels, origin at the top left, indexed by the same n that
    // numbers the cells below.
    std::vector<QRect> cellPixels;
    QImage picture{1920, 1080, QImage::Format_RGB32};   // the format of the view's pictures
    davodo::DavodoAIOManagerSP manager;

    World()
    {
        // The process id keeps runs at the same time apart; the folder is emptied first in case an
        // earlier process with that id left one behind.
        dir = fs::temp_directory_path() / ("orveld-bench-aiorender-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Davodo");
        std::ofstream(dir / "Davodo" / "sdk.ini") << "[config]\r\ngeodatabase/root_path=Charts/geodatabase\r\n"
                                                     "global/program_files/root_path=Davodo\r\nportrayal/root_path=portrayal\r\n"
                                                     "portrayal/s52/path=s52/s52.pct\r\nportrayal/aio/path=aio/aio.pct\r\n";
        fs::copy(ORVELD_PORTRAYAL_DATA, dir / "Davodo/portrayal", fs::copy_options::recursive);
        // The ini file and the portrayal data must be in place before this. The program folder is
        // set first and the configuration reset after it, so that settings read from then on come
        // from this folder, and only then is the manager fetched.
        os::setProgramFolder(dir);
        sdk::resetSdkConfigForTesting();
        DavodoSdkVersion = 154;
        manager = davodo::DavodoAIOManager::GetInstance();
        // Ten degrees across 1920 pixels, centred on (0, 0).
        (void)projection.SetInit({2200000, 0, 0, 2000, 2000, 3779.5, 3779.5});
        picture.fill(QColor(200, 220, 240));
        avcs = com::makeComObject<chartengine::ChartDatabase>();
        (void)avcs->Open(dir / "avcs", "(S63-GB)");
        info = com::makeComObject<chartengine::GeoInfo>();
        // A fixed seed gives the same rings in each run, so timings of different runs compare the
        // same drawing.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> unit(0.2, 0.8);
        // 1920 / 10 = 192 and 1080 / 5 = 216 are whole numbers, so the casts to int below lose
        // nothing and the cells tile the picture without gaps. Other cell counts could leave
        // strips uncovered.
        const double cellW = 1920.0 / kCellsX, cellH = 1080.0 / kCellsY;
        for (int cy = 0; cy < kCellsY; ++cy)
            for (int cx = 0; cx < kCellsX; ++cx) {
                // Cells are numbered row by row: cy = 1, cx = 2 gives n = 12, named GB500012 with
                // the id 13.
                const int n = cy * kCellsX + cx;
                char name[16];
                std::snprintf(name, sizeof name, "GB5%05d", n);
                chartengine::GeoInfo::DrawnCell cell;
                cell.database = avcs;
                cell.cell.id = n + 1;
                cell.cell.name = name;
                const QRect px(static_cast<int>(cx * cellW), static_cast<int>(cy * cellH), static_cast<int>(cellW), static_cast<int>(cellH));
                cellPixels.push_back(px);
                // The coverage is the very rectangle kept in cellPixels, so the renderer and the
                // peer get the same cell limits.
                cell.coveragePixels = {QPolygonF(QRectF(px))};
                info->AddCell(cell);
                for (int k = 0; k < kPerCell; ++k) {
                    sdk::SDKRefPtr<Feature> f(new Feature);
                    // Ids start at 1 and are unique over all cells: cell 12, k = 3 gives id 124
                    // and the name "T 123/24".
                    f->id = {static_cast<std::uint32_t>(n * kPerCell + k + 1), 1};
                    f->name = "T " + std::to_string(n * kPerCell + k) + "/24";
                    // The same name as the drawn cell's, which ties the notice to the cell it
                    // affects.
                    f->cell = name;
                    f->geometry.type = 4;
                    // A ring around a point of the cell, reaching over its edge now and then.
                    const double x = px.left() + unit(random) * cellW - 960, y = 540 - (px.top() + unit(random) * cellH);
                    // The centre x, y is in plane coordinates, with the origin in the middle of
                    // the picture and y upwards, hence the 960 and 540 above.
                    std::vector<sdk::gdb::GeoIntPoint> ring;
                    for (int v = 0; v < kVertices; ++v) {
                        // The radius swings three times round the ring between 15 and 35, which
                        // makes a three-lobed outline rather than a circle: v = 5 is 90 degrees,
                        // 3a is 270, so r = 15; v = 15 gives r = 35.
                        const double a = 2 * M_PI * v / kVertices, r = 25 + 10 * std::sin(3 * a);
                        const auto g = projection.PlaneToGeo({x + r * std::cos(a), y + r * std::sin(a)});
                        ring.push_back({g->x, g->y});
                    }
                    // One ring of 20 points, the first not repeated at the end. ringIsOuter runs
                    // parallel to parts and needs one entry for each ring.
                    f->geometry.parts = {ring};
                    f->geometry.ringIsOuter = {true};
                    // The vector takes its own reference from the raw pointer, so the feature
                    // lives on when f goes out of scope.
                    workspace->features.emplace_back(f.get());
                }
            }
    }
    ~World()
    {
        // Released by hand because members are destroyed only after this body, when the folder
        // would already be gone.
        manager.reset();
        sdk::resetSdkConfigForTesting();
        fs::remove_all(dir);
    }
    // A drawing record for one painter. The edges span 1920 by 1080 around a centred origin with y
    // upwards, so top is greater than bottom. The record only points at the world's projection,
    // viewport and cells and at the painter, which must all outlive it.
    AioDrawContext canvas(QPainter* p)
    {
        AioDrawContext c;
        c.dc = p;
        c.left = -960;
        c.top = 540;
        c.right = 960;
        c.bottom = -540;
        c.projection = &projection;
        c.viewport = &viewport;
        c.info = info.get();
        return c;
    }
};

World& world()
{
    // Built at the first call, inside a benchmark and before its timed loop, so neither static
    // initialisation nor the timing carries the set-up.
    static World w;
    return w;
}

// The renderer's pass with the workspace given directly (no store behind the manager).
class Renderer : public davodo::DavodoAIOLayerRenderer {
public:
    using DavodoAIOLayerRenderer::DavodoAIOLayerRenderer;
    // Draws one layer into a texture target made from the painter's picture, then copies the
    // texture back through the painter. The rendered feature map is cleared first, so afterwards
    // it describes this pass alone.
    sdk::SDKResult pass(QPainter* p, const AioDrawContext& canvas, sdk::gdb::IWorkspace* workspace)
    {
        QImage* picture = davodo::PictureOfPainter(p);
        const sdk::SizeU size{static_cast<std::uint32_t>(picture->width()), static_cast<std::uint32_t>(picture->height())};
        sdk::gfx::RenderTargetSP target;
        sdk::vis::scene::ITextureSP texture;
        sdk::vis::scene::IGraphicContextSP context;
        sdk::geometry::GeometryPathFactorySP paths;
        sdk::gfx::RenderTargetFactorySP targets;
        (void)ClearRenderedFeatureMap();
        // Size, bytes per line and pixels must all come from the same picture. The calls are
        // chained, so the first failure ends the pass before anything is drawn.
        if (CreateTextureRenderTarget(size, static_cast<std::uint32_t>(picture->bytesPerLine()), picture->constBits(), target, texture) != 0 ||
            GetGraphicContext(context) != 0 || GetGeometryPathFactory(paths) != 0 || GetRenderTargetFactory(targets) != 0)
            return sdk::kSdkInternalError;
        const sdk::SDKResult r = RenderLayer(workspace, context, target, targets, paths, &canvas);
        // Copied back only after a successful layer; this copy is part of the measured time.
        if (r == 0) (void)davodo::WriteTextureBack(p, texture.get(), size);
        return r;
    }
};

void BM_NoticePass(benchmark::State& state)
{
    World& w = world();
    sdk::SDKRefPtr<Renderer> r(new Renderer(w.manager));
    // QImage shares its pixels until one side is written to, so painting here leaves the world's
    // picture plain for the other benchmarks.
    QImage picture = w.picture;
    QPainter p(&picture);
    const AioDrawContext canvas = w.canvas(&p);
    for (auto _ : state)
        if (r->pass(&p, canvas, w.workspace.get()) != 0) state.SkipWithError("the pass failed");
    davodo::RenderedFeatureMap map;
    (void)r->CopyRenderedFeatureMap(map);
    // Taken from the last pass, as each pass clears the map; it shows how many notices the time
    // stands for.
    state.counters["notices"] = static_cast<double>(map.size());
}
BENCHMARK(BM_NoticePass)->Unit(benchmark::kMillisecond);

// The peer: the same rings projected, clipped to their cell and the canvas, filled and stroked with QPainter.
void BM_PlainQPainterPeer(benchmark::State& state)
{
    World& w = world();
    QImage picture = w.picture;
    // The width is worked out in millimetres and turned into pixels: 5 * 0.32 = 1.6 mm, divided by
    // 25.4 is about 0.063 inch, times the dots per inch. At 96 dpi that would be about 6 pixels.
    const QPen pen(QColor(255, 0, 0), 5 * 0.32 / 25.4 * davodo::DpiOfResolution(4900));
    const QBrush brush(QColor(255, 0, 0), Qt::BDiagPattern);
    for (auto _ : state) {
        // The painter is made inside the loop, so its set-up and its end count towards the peer's
        // time.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        for (std::size_t i = 0; i < w.workspace->features.size(); ++i) {
            // The cast holds because World adds nothing but Feature objects to this workspace.
            auto* f = static_cast<Feature*>(w.workspace->features[i].get());
            QPolygonF ring;
            for (const auto& g : f->geometry.parts[0]) {
                // Projecting from geographic coordinates is done anew for each vertex and
                // iteration, so that the peer pays for this step too.
                const auto d = w.viewport.PlaneToDevice(w.projection.GeoToPlane({g.x, g.y}));
                // From the centred origin with y upwards to picture pixels: (-960, 540) becomes
                // (0, 0).
                ring << QPointF(960 + d.x, 540 - d.y);
            }
            QPainterPath path;
            path.addPolygon(ring);
            // Adds the twentieth edge, from the last vertex back to the first, which the ring does
            // not hold itself.
            path.closeSubpath();
            QPainterPath clip;
            // Feature 123 belongs to cell 12. The cells lie inside the picture, so clipping to the
            // cell clips to the canvas as well.
            clip.addRect(QRectF(w.cellPixels[i / kPerCell]));
            const QPainterPath drawn = path.intersected(clip);
            p.fillPath(drawn, brush);
            p.strokePath(drawn, pen);
        }
    }
}
BENCHMARK(BM_PlainQPainterPeer)->Unit(benchmark::kMillisecond);

// /0: the process's first pass cold; /1: after the start-up's preparation (PrepareNameDrawing, which the
// program runs on a worker thread while it starts; untimed here). first_ms is the process's first only when
// the case runs alone (--benchmark_filter='BM_TextPass/0$', then '/1$').
void BM_TextPass(benchmark::State& state)
{
    World& w = world();
    if (state.range(0) == 1) sdk::vis::sdl::PrepareNameDrawing();
    sdk::SDKRefPtr<Renderer> r(new Renderer(w.manager));
    QImage picture = w.picture;
    QPainter p(&picture);
    const AioDrawContext canvas = w.canvas(&p);
    // The text renderer below is built on r, so r draws its notices once beforehand, outside the
    // timing.
    if (r->pass(&p, canvas, w.workspace.get()) != 0) state.SkipWithError("the notice pass failed");
    davodo::DavodoAIOTextLayerRendererSP texts(new davodo::DavodoAIOTextLayerRenderer(w.manager, davodo::DavodoAIOLayerRendererSP(r.get())));
    // Day colours, then the first pass after the colour scheme changes to night (every name made anew), apart
    // as night_first_ms. A pass draws in the palette its drawing record gives, as the view's passes do.
    bool failed = false;
    // Once a pass has failed, the short circuit skips the later ones, and the error is reported at
    // the end, outside the timed calls. The key carries the argument, so the first times of the
    // two cases are kept apart.
    bench::firstApartThenWarm(state, "text" + std::to_string(state.range(0)), [&] { failed = failed || texts->Render(&canvas, &p) != 0; });
    // A copy of the day record with only the palette changed, so the extra time of the night pass
    // comes from the colours and not from another view.
    AioDrawContext night = canvas;
    night.paletteType = 4;
    state.counters["night_first_ms"] = bench::keepFirst("text-night" + std::to_string(state.range(0)), bench::wallMs([&] { failed = failed || texts->Render(&night, &p) != 0; }));
    // Day again for the next run.
    failed = failed || texts->Render(&canvas, &p) != 0;
    if (failed) state.SkipWithError("the text pass failed");
}
// Case 0 is registered before case 1, so the cold case is not preceded by the preparation that
// case 1 runs.
BENCHMARK(BM_TextPass)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

// Fonts for the names need a GUI application (offscreen unless told otherwise).
int main(int argc, char** argv)
{
    return orveld::bench::RunWidgetBenchmarks<QGuiApplication>(argc, argv);
}
