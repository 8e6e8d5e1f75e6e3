// Cost of the SDK drawing layer under the information overlay, beside plain QPainter doing the same work
// in the same run: a coverage region made into a path, a notice clipped by it, and 500 notices symbolised
// (hatched area and line) on a 1920 x 1080 texture.
#include "bench/WidgetBenchMain.h"
#include "platform/davodo/SdkGraphics.h"
#include "platform/davodo/SdlSymbols.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {

using namespace orveld::sdk;

// The SDK benchmarks and their Qt peers share these values, so changing one changes the work on
// both sides alike.
constexpr int kWidth = 1920, kHeight = 1080, kNotices = 500, kVertices = 20;

// A ragged coverage: one band per 2 pixel rows, two rectangles each, as a cell's outline in pixels.
std::vector<std::uint8_t> coverage()
{
    // Four numbers per rectangle: left, top, right, bottom, with y pointing up, so top is the
    // larger. The loop makes 500 bands, hence 1,000 rectangles.
    std::vector<std::int32_t> rects;
    for (int y = 498; y >= -500; y -= 2) {   // the picture's bands top down, in the logical frame
        // The half width stays between 100 and 500, so the rectangles on either side of the
        // 40-wide gap are never empty. At y = 0 it is 300, giving -300 to -20 and 20 to 300.
        const int w = 300 + static_cast<int>(200 * std::sin(y / 60.0));
        rects.insert(rects.end(), {-w, y + 2, -20, y, 20, y + 2, w, y});
    }
    // The first value is the header's size, which is also where the rectangles start; the third is
    // their count, 1,000 here. Only 16 of the 32 bytes are copied, the others staying zero from
    // the vector's construction.
    const std::int32_t header[4] = {32, 1, static_cast<std::int32_t>(rects.size() / 4), 0};
    std::vector<std::uint8_t> d(32 + rects.size() * 4);
    std::memcpy(d.data(), header, sizeof header);
    std::memcpy(d.data() + 32, rects.data(), rects.size() * 4);
    return d;
}

// The rectangles united by QRegion one by one, in the order given.
QRegion plainRegion(const std::vector<std::uint8_t>& data)
{
        QRegion region;
        // Starts past the 32-byte header and takes 16 bytes at a time; the bound leaves out an
        // incomplete last rectangle.
        for (std::size_t at = 32; at + 16 <= data.size(); at += 16) {
            std::int32_t r[4];
            std::memcpy(r, data.data() + at, 16);
            // Top and bottom are sorted because the data has y pointing up and QRect wants the
            // smaller first. QRect's corner points are both inside it, hence the -1: 20, 2, 300, 0
            // becomes (20, 0) to (299, 1), 280 by 2 pixels.
            region += QRect(QPoint(r[0], std::min(r[1], r[3])), QPoint(r[2] - 1, std::max(r[1], r[3]) - 1));
        }
    return region;
}

// 20-vertex notices spread over the picture, logical frame.
std::vector<std::vector<PointF2D>> notices()
{
    std::vector<std::vector<PointF2D>> out;
    for (int i = 0; i < kNotices; ++i) {
        // The remainders scatter the centres without random numbers, so every run and both sides
        // get the same notices. For i = 20 the centre is (40, -80).
        const float cx = -900.0f + static_cast<float>((i * 137) % 1800), cy = -500.0f + static_cast<float>((i * 71) % 1000);
        std::vector<PointF2D> ring;
        for (int k = 0; k < kVertices; ++k) {
            // The radius steps through 30, 40 and 50 from vertex to vertex, giving a jagged
            // outline, and i shifts where the cycle starts. The first vertex is not repeated at
            // the end; whoever builds the path closes it.
            const double a = 2 * M_PI * k / kVertices, r = 30 + 10 * ((k + i) % 3);
            ring.push_back({cx + static_cast<float>(r * std::cos(a)), cy + static_cast<float>(r * std::sin(a))});
        }
        out.push_back(std::move(ring));
    }
    return out;
}

// Holds the SDK objects the benchmarks share, so that loading symbol sets and creating factories
// is paid for once and outside the timed loops.
struct World {
    vis::scene::IGraphicContextSP context;
    geometry::GeometryPathFactorySP paths;
    vis::sdl::ISymbolSetCatalogSP catalog;
    vis::sdl::ISymbolizerSP symbolizer;

    World()
    {
        SDKRefPtr<ISDKComponent> made(vis::scene::NewGraphicContextFactory());
        vis::scene::IGraphicContextFactorySP factory;
        made->QueryInterface(MakeSdkId("IGraphicContextFactory"), factory.out());
        factory->CreateGraphicContext(0, nullptr, context.put());
        context->GetGeometryPathFactory(paths.put());
        SDKRefPtr<ISDKComponent> sets(vis::sdl::NewSymbolSetCatalogFactory());
        SDKRefPtr<vis::sdl::ISymbolSetCatalogFactory> catalogs;
        sets->QueryInterface(MakeSdkId("ISymbolSetCatalogFactory"), catalogs.out());
        catalogs->CreateCatalog(catalog.put());
        // Both sets are needed: the notice command takes its symbol from aio and its colour from
        // s52. They are registered before the symbolizer is created from the catalog.
        for (const char* psc : {"/s52/s52.psc", "/aio/aio.psc"}) {
            SDKRefPtr<base::ISDKResource> resource;
            SDKGetResource(L"file-system", L"entity", WidenString(std::string(ORVELD_PORTRAYAL_DATA) + psc), 0, 0, resource.put());
            base::ISDKStreamSP stream;
            resource->OpenStream(1, 0, stream.put());
            std::wstring name;
            catalog->RegisterSymbolSet(L"/", stream.get(), name);
        }
        catalog->CreateSymbolizer(symbolizer.put());
        symbolizer->SetCurrentPalette("DAY");
    }
    // The ring must have at least one vertex, since front() is read and the size is reduced by
    // one. With 20 vertices, 19 lines are added and closing the figure supplies the twentieth
    // edge.
    geometry::GeometryPathSP path(const std::vector<PointF2D>& ring)
    {
        geometry::GeometryPathSP p;
        paths->CreatePath(p.put());
        geometry::GeometryPathEditorSP e;
        p->BeginEdit(e.put());
        e->BeginFigure(ring.front());
        const std::uint32_t n = static_cast<std::uint32_t>(ring.size() - 1);
        e->AddLines(ring.data() + 1, n);
        e->EndFigure(geometry::kFigureClosed);
        p->FinishEdit();
        return p;
    }
};

World& world()
{
    // Built on the first call, which each benchmark makes before its timed loop.
    static World w;
    return w;
}

void BM_RegionToPath(benchmark::State& state)
{
    const auto data = coverage();
    geometry::GeometryPathFactoryWinSP win;
    world().paths->QueryInterface(MakeSdkId("I2DGeometryPathFactoryWin"), win.out());
    for (auto _ : state) {
        // The path is a local of the pass, so letting go of it is timed along with making it.
        geometry::GeometryPathSP p;
        benchmark::DoNotOptimize(win->CreatePathFromRegionData(data.data(), data.size(), p.put()));
    }
}
BENCHMARK(BM_RegionToPath)->Unit(benchmark::kMillisecond);

// Peer: the same rectangles united by QRegion one by one and turned into an outline.
void BM_RegionToPathPlainQt(benchmark::State& state)
{
    const auto data = coverage();
    for (auto _ : state) {
        // Reading the rectangles from the bytes and uniting them is timed too, as the SDK call
        // also starts from the raw bytes. addRegion adds separate rectangles; simplified() merges
        // them into an outline.
        QPainterPath p;
        p.addRegion(plainRegion(data));
        benchmark::DoNotOptimize(p.simplified());
    }
}
BENCHMARK(BM_RegionToPathPlainQt)->Unit(benchmark::kMillisecond);

// 500 notices clipped to the coverage and drawn as hatched area with a 5-unit line.
void BM_SymbolizeNotices(benchmark::State& state)
{
    World& w = world();
    const auto data = coverage();
    geometry::GeometryPathFactoryWinSP win;
    w.paths->QueryInterface(MakeSdkId("I2DGeometryPathFactoryWin"), win.out());
    geometry::GeometryPathSP clip;
    win->CreatePathFromRegionData(data.data(), data.size(), clip.put());
    std::vector<geometry::GeometryPathSP> drawn;
    // Clipping is done here, ahead of the timed loop, so only the symbolising is measured. A
    // notice that misses the coverage still keeps its place in the list, so each pass goes through
    // 500 paths.
    for (const auto& ring : notices()) {
        geometry::GeometryPathSP p = w.path(ring), out;
        geometry::GeometryPathTransformSP t;
        p->QueryInterface(MakeSdkId("I2DGeometryPathTransform"), t.out());
        t->Combine(clip.get(), kIdentityMatrix, geometry::kCombineIntersect, out.put());
        drawn.push_back(out);
    }
    std::uint16_t area = 0, line = 0;
    // The loop passes only bare pointers to these parameters, so both must stay alive until it
    // ends.
    base::ISDKStreamSP areaParameters, lineParameters;
    w.catalog->ParseSDLCommand(0, LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="3";COLOR:color="s52.CHRED"))", area, areaParameters.put());
    w.catalog->ParseSDLCommand(0, LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHRED"))", line, lineParameters.put());
    vis::scene::ITextureSP texture;
    w.context->CreateTexture(1, {kWidth, kHeight}, texture.put());
    gfx::RenderTargetSP target;
    w.context->CreateRenderTargetOnTexture(texture.get(), target.put());
    target->SetAntiAliasingMode(1);
    target->SetDPI(124.459999f);
    for (auto _ : state) {
        target->BeginDraw();
        for (const auto& p : drawn)
            for (auto [id, parameters] : {std::pair{area, areaParameters.get()}, {line, lineParameters.get()}}) {
                // One object is made for each notice and symbol, 1,000 a pass, so creating and
                // releasing them counts in the result. The area goes first and the line is drawn
                // after it.
                vis::sdl::IVisualObjectSP object;
                w.symbolizer->CreateVisualObject(object.put(), id, target.get(), 1.0f, parameters);
                w.symbolizer->Symbolize(object.get(), target.get(), p.get(), kIdentityMatrix, nullptr);
            }
        target->EndDraw();
    }
}
BENCHMARK(BM_SymbolizeNotices)->Unit(benchmark::kMillisecond);

// Peer: QPainter filling the same clipped outlines with a hatch and stroking them, already in pixels.
void BM_SymbolizeNoticesPlainQt(benchmark::State& state)
{
    QPainterPath clip;
    {
        clip.addRegion(plainRegion(coverage()));
        // Merged into an outline once, so that the 500 intersections below need not work through
        // the separate rectangles.
        clip = clip.simplified();
    }
    std::vector<QPainterPath> drawn;
    // Turns the logical frame, origin in the middle and y up, into pixels: x + 960 and 540 - y, so
    // (40, -80) lands on (1000, 620).
    const QTransform frame(1, 0, 0, -1, kWidth / 2.0, kHeight / 2.0);
    for (const auto& ring : notices()) {
        QPolygonF poly;
        for (const auto& p : ring) poly << QPointF(p.x, p.y);
        QPainterPath p;
        p.addPolygon(poly);
        p.closeSubpath();
        // The clip is in the logical frame, so the intersection has to come before the mapping to
        // pixels.
        drawn.push_back(frame.map(p.intersected(clip)));
    }
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QImage tile(12, 12, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; clearing it leaves only the diagonal to be painted.
    tile.fill(Qt::transparent);
    {
        QPainter t(&tile);
        t.setPen(QColor(0xF1, 0x57, 0x56));
        // The line runs from corner to corner, so repeated tiles join into continuous slanting
        // lines.
        t.drawLine(0, 11, 11, 0);
    }
    const QBrush hatch(tile);
    for (auto _ : state) {
        // Created and ended within each pass, as BeginDraw and EndDraw are on the SDK side.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (const auto& d : drawn) {
            p.fillPath(d, hatch);
            p.strokePath(d, QPen(QColor(0xF1, 0x57, 0x56), 3));
            p.strokePath(d, QPen(QColor(0xF1, 0x57, 0x56), 7.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }
}
BENCHMARK(BM_SymbolizeNoticesPlainQt)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return orveld::bench::RunWidgetBenchmarks<QGuiApplication>(argc, argv);
}
