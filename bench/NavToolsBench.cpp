// The bearing list in a Release build:
//   BearingFileWrite / BearingFileRead: a list of 10,000 records written to Log\bearings.csv (temporary
//   file and rename) and read back from it. Goal: at most 20 ms each.
//   DrawBearings: 1,000 records drawn on a 1920 x 1080 overlay bitmap of a main chart view (line, arrow or
//   circle, time and note label each) as the chart layer draws them. Goal: at most 5 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/tools/BearingList.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

#include <filesystem>
#include <unistd.h>

using namespace orveld;

namespace {

// Stands in for a real window: the fixed size equals the overlay image in DrawBearings, so the
// view works at the bitmap's scale and no widget has to be shown.
struct BenchWindow : ChartWindow {
    QSize ClientSize() const override { return {1920, 1080}; }
    QSize ScreenSize() const override { return {1920, 1080}; }
    bool IsVisibleAt(QPoint) const override { return true; }
};

// Builds the same positions on each run without a random generator: x is longitude, y latitude,
// and spreadDeg is the full width of the area, with 0.55 of it as the height.
std::vector<TBearings> records(int n, GeoPoint centre, double spreadDeg) {
    std::vector<TBearings> out;
    for (int i = 0; i < n; ++i) {
        TBearings r;
        // The fractional parts of these multiples scatter evenly instead of forming rows. For i =
        // 1 they are 0.618 and 0.382, so with a spread of 1.0 the start lies about 0.118 degrees
        // east and 0.065 south of the centre.
        const double a = i * 0.6180339887, b = i * 0.3819660113;
        r.fromPos = GeoPoint{centre.x + deg2nrm(spreadDeg * (a - std::floor(a) - 0.5)), centre.y + deg2nrm(spreadDeg * 0.55 * (b - std::floor(b) - 0.5))};
        (void)DirPosComputation(r.fromPos, &r.toPos, deg2rad(i * 7 % 360), 0.3 + (i % 10) * 0.05);
        // Date values count days, so i / 1440.0 sets each record one minute further back; record
        // 60 is an hour old.
        r.time = os::toDateValue(os::clock().nowUtc()) - i / 1440.0;
        r.lop = i % 3 == 0;
        r.type = i % 5 == 0 ? 4 : 1;
        r.selected = i % 7 == 0;
        // Needs toPos from the step above, and fills the distance that the range note below is
        // made from.
        RhumbLineDistanceBearing(r.distance, r.bearing, r.fromPos, r.toPos);
        r.note = r.type == 4 ? RangeNote(r.distance) : "Light " + std::to_string(i);
        out.push_back(r);
    }
    return out;
}

void BearingFileWrite(benchmark::State& state) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("navtools-bench-" + std::to_string(getpid()));
    os::setProgramFolder(home);
    const std::vector<TBearings> list = records(10000, GeoPoint{deg2nrm(10.0), deg2nrm(59.0)}, 1.0);
    const auto file = os::mapPath("Log\\bearings.csv");
    for (auto _ : state) {
        // Formatting the list and saving it are both timed; building the records is not.
        if (!SaveBearingFile(file, WriteBearingFile(list, false))) state.SkipWithError("not written");
    }
    std::filesystem::remove_all(home);
}
BENCHMARK(BearingFileWrite)->Unit(benchmark::kMillisecond);

void BearingFileRead(benchmark::State& state) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("navtools-bench-r-" + std::to_string(getpid()));
    os::setProgramFolder(home);
    const auto file = os::mapPath("Log\\bearings.csv");
    (void)SaveBearingFile(file, WriteBearingFile(records(10000, GeoPoint{deg2nrm(10.0), deg2nrm(59.0)}, 1.0), false));
    for (auto _ : state) {
        // Declared inside the loop so that each pass starts empty and pays for its own
        // allocations.
        std::string bytes;
        std::vector<TBearings> read;
        if (!os::readWholeFile(file, bytes) || ReadBearingFile(bytes, true, read) != BearingReadResult::Ok || read.size() != 10000)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(read);
    }
    std::filesystem::remove_all(home);
}
BENCHMARK(BearingFileRead)->Unit(benchmark::kMillisecond);

void DrawBearings(benchmark::State& state) {
    BenchWindow window;
    MapView view;
    (void)view.Init(&window, 27);
    view.centreLon = deg2nrm(10.0);
    view.centreLat = deg2nrm(59.0);
    view.scale = 50000;
    view.ApplyViewLimits(true);
    // The registered pointer refers to a local, so it is cleared below before the view goes away.
    SetMainChartView(&view);
    chartDisplayValues().TextSizeFactor = 1.0;
    BearingList list;
    for (TBearings& r : records(1000, GeoPoint{view.centreLon, view.centreLat}, 0.3)) list.Append(r);
    QImage overlay(1920, 1080, QImage::Format_RGB32);
    CanvasState canvasState;
    for (auto _ : state) {
        // Clearing is kept out of the timing, yet needed so that each pass draws on a blank
        // bitmap.
        state.PauseTiming();
        overlay.fill(Qt::white);
        state.ResumeTiming();
        Canvas canvas(&overlay, canvasState);
        list.DrawBearings(canvas, 0.0f);
    }
    SetMainChartView(nullptr);
    view.UnInit();
}
BENCHMARK(DrawBearings)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede the application object, whose constructor picks the platform plugin; no display
    // is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
