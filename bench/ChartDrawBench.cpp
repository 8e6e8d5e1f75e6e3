// Chart drawing speed: a full 1920x1080 redraw of GB5X01NW (the densest test cell; else the cell with the
// most objects) at its compilation scale in the day palette: backdrop, draw query, symbolisation and painting with the
// draw events. Goal: 5 ms or less per redraw in a Release build on a quiet machine. The player paints a plain
// picture in bands side by side (as many as the machine has processors, at most 4; FullRedraw/0); FullRedraw/1
// is the same redraw on the picture's one painter. PlayOnly paints objects already collected and QueryOnly
// collects them without painting, to show how the time divides between the database and the painting.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/Player.h"
#include "platform/chartengine/Presentation.h"

using namespace orveld;
using namespace orveld::chartengine;

namespace {

constexpr double kPpm = 96.0 / 0.0254;

struct Setup {
    ChartDatabasePtr db = com::makeComObject<ChartDatabase>();
    CellRecord densest;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("chartdraw-bench-" + std::to_string(getpid()));
    Setup()
    {
        if (db->Open(folder, "Bench") != com::S_OK) return;
        std::error_code ec;
        const std::filesystem::path enc = ORVELD_TESTDATA_DIR "/enc";
        for (auto it = std::filesystem::recursive_directory_iterator(enc, ec); it != std::filesystem::recursive_directory_iterator(); ++it)
            if (it->is_regular_file() && it->path().extension() == ".000") (void)db->ImportCell(it->path());
        for (const auto& c : db->Cells())
            if (c.objectCount > densest.objectCount) densest = c;
        if (auto gb = db->CellByName("GB5X01NW")) densest = *gb;
    }
    ~Setup()
    {
        db->Close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void prepare(DrawContext& ctx, const CellRecord& cell)
{
    const auto cx = static_cast<std::int32_t>((static_cast<std::int64_t>(cell.extent.lon1) + cell.extent.lon2) / 2);
    const auto cy = static_cast<std::int32_t>((static_cast<std::int64_t>(cell.extent.lat1) + cell.extent.lat2) / 2);
    (void)ctx.projection.SetInit({static_cast<std::uint32_t>(cell.compilationScale > 0 ? cell.compilationScale : 20000), cx, cy, 2000, 2000, kPpm, kPpm});
}

void FullRedraw(benchmark::State& state)
{
    auto& s = setup();
    PresentationLibrary lib;
    com::ComPtr<Presentation> s52;
    (void)lib.Create(defaultTopicId(), "S52", kPpm, kPpm, s52);
    auto player = com::makeComObject<Player>();
    if (state.range(0) > 0) player->SetPictureBands(static_cast<int>(state.range(0)));
    QImage image(1920, 1080, QImage::Format_RGB32);
    const QPoint backdrop[] = {{0, 0}, {1920, 0}, {1920, 1080}, {0, 1080}, {0, 0}};
    const DrawProperties props{{drawprop::kDisplayCategory, com::Variant::fromInt32(2)}};
    std::size_t objects = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        DrawContext ctx;
        ctx.painter = &painter;
        ctx.size = image.size();
        prepare(ctx, s.densest);
        (void)s52->DrawWithStyle(kStyleBackdrop, &painter, backdrop, 5);
        GeoQuery query(s.db);
        query.SetDataSetRestriction({s.densest.name});
        query.SetArea(*ctx.visibleArea());
        (void)s52->QueryDrawExt({&query}, ctx, props);
        objects = ctx.pending.size();
        (void)player->Play(ctx, props);
        (void)player->EndPlay(ctx);
    }
    state.SetLabel(s.densest.name + ", " + std::to_string(objects) + " objects");
    state.counters["bands"] = player->PictureBandCount();
}
// Arg 0: the machine's bands; 1: one painter.
BENCHMARK(FullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void QueryOnly(benchmark::State& state)
{
    auto& s = setup();
    PresentationLibrary lib;
    com::ComPtr<Presentation> s52;
    (void)lib.Create(defaultTopicId(), "S52", kPpm, kPpm, s52);
    auto player = com::makeComObject<Player>();
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    const DrawProperties props{{drawprop::kDisplayCategory, com::Variant::fromInt32(2)}};
    for (auto _ : state) {
        DrawContext ctx;
        ctx.painter = &painter;
        ctx.size = image.size();
        prepare(ctx, s.densest);
        GeoQuery query(s.db);
        query.SetDataSetRestriction({s.densest.name});
        query.SetArea(*ctx.visibleArea());
        (void)s52->QueryDrawExt({&query}, ctx, props);
        (void)player->EndPlay(ctx);
    }
}
BENCHMARK(QueryOnly)->Unit(benchmark::kMillisecond);

void PlayOnly(benchmark::State& state)
{
    auto& s = setup();
    PresentationLibrary lib;
    com::ComPtr<Presentation> s52;
    (void)lib.Create(defaultTopicId(), "S52", kPpm, kPpm, s52);
    auto player = com::makeComObject<Player>();
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawContext ctx;
    ctx.painter = &painter;
    ctx.size = image.size();
    prepare(ctx, s.densest);
    GeoQuery query(s.db);
    query.SetDataSetRestriction({s.densest.name});
    query.SetArea(*ctx.visibleArea());
    const DrawProperties props{{drawprop::kDisplayCategory, com::Variant::fromInt32(2)}};
    (void)s52->QueryDrawExt({&query}, ctx, props);
    for (auto _ : state) (void)player->Play(ctx, props);
    for (int i = 0; i < 10; ++i) state.counters["layer" + std::to_string(i) + "_ms"] = player->LastLayerMilliseconds()[i];
    state.SetLabel(s.densest.name + ", " + std::to_string(ctx.pending.size()) + " objects");
}
BENCHMARK(PlayOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);   // text drawing needs a QGuiApplication
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
