// The chart layer's walk over the mariner's stored objects, all in view, into a 1920x1080 picture through
// the main chart view's projection: 9,800 symbols, circles, rectangles and measured lines, 150 lines and
// areas of 20 points and 50 past tracks of 500 points. Goal: at most 5 ms per walk.
//
// BM_ChartLayerWalk draws as the program does: on a canvas over the picture, the marks, shapes and labels
// by the overlay's own routines (the program's symbol pictures and standard colours). BM_ChartLayerWalkOnly
// keeps the stand-in routines that draw nothing: the walk alone (reads, filters, projection, polylines,
// labels), for comparison.
#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/overlays/SymbolBitmap.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/StandardPaletteColours.h"
#include "chartprogram/overlays/StoredObjectRoutines.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/PastTrackOptions.h"
#include "chartprogram/userobjects/UserObjectDrawing.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace orveld;

constexpr double kCentreLat = 60.0;
constexpr double kCentreLon = 5.0;
// About 0.4 degree of longitude and 0.1 degree of latitude across the picture.
constexpr double kScale = 50000;

class Window : public ChartWindow {
public:
    QSize ClientSize() const override { return {1920, 1080}; }
    QSize ScreenSize() const override { return {1920, 1080}; }
    bool IsVisibleAt(QPoint) const override { return true; }
};

std::int32_t units(double degrees) { return degreesToRecordUnits(degrees); }

struct World {
    World() {
        char tmpl[] = "/tmp/orveld-userobjectsbench-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) std::abort();
        folder = tmpl;
        os::setProgramFolder(folder);
        ObjectDatabase& db = objectDatabase();
        db.OpenUserDatabase(userDatabaseNames(folder));
        // Created now: inside the default past-track period.
        const auto now = static_cast<std::uint32_t>(std::time(nullptr));
        std::uint32_t id = 1000;
        std::uint32_t seed = 29;
        const auto random01 = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / double(1 << 24);
        };
        const auto lat = [&] { return kCentreLat - 0.045 + 0.09 * random01(); };
        const auto lon = [&] { return kCentreLon - 0.18 + 0.36 * random01(); };
        isam::IsamBeginTransaction();
        // 9,800 point-like objects: symbols, circles, rectangles and measured lines.
        const std::uint16_t kinds[] = {kObjectSymbol, kObjectCircle, kObjectRectangle, kObjectMeasuredLine};
        for (int i = 0; i < 9800; ++i) {
            UserObjectRecord r;
            r.setKind(kinds[i % 4]);
            r.setId(++id);
            r.setType(static_cast<std::uint16_t>(1 + i % 6));
            const double a = lat(), b = lon();
            r.setFirstLatitude(units(a));
            r.setFirstLongitude(units(b));
            r.setLastLatitude(units(a + 0.002));
            r.setLastLongitude(units(b + 0.004));
            r.setSymbolCode(static_cast<std::uint16_t>(i % 60));
            r.setCreationTime(now);
            if (i % 5 == 0) r.setName("Mark " + std::to_string(i));
            (void)db.AddObjectRecordStepping(r);
        }
        // 150 lines and areas of 20 points, counted and measured already.
        for (int i = 0; i < 150; ++i) addPolyline(kObjectLineOrArea, ++id, static_cast<std::uint16_t>(1 + i % 6), 20, 0.004, now, lat(), lon());
        // 50 past tracks of 500 points.
        for (int i = 0; i < 50; ++i) addPolyline(kObjectTrack, ++id, 1, 500, 0.002, now, lat(), lon() - 0.15);
        isam::IsamCommitTransaction();

        ObjectDrawingState& s = objectDrawingState();
        s.TrackBtn = true;
        s.SymbolBtn = true;
        if (manager.Init("") == 0 || view.Init(&window, 27) == 0) std::abort();
        view.BeginUpdate();
        if (manager.AddView(&view, &DefaultInitialValues()) == 0) std::abort();
        (void)view.SetViewState(kScale, deg2nrm(kCentreLon), deg2nrm(kCentreLat), 0.0, 0);
        while (view.updateCount > 0) view.EndUpdate(true);
        view.ApplyViewLimits(true);
        SetMainChartView(&view);
        SetDrawingGeometry(view, 8);
    }
    void addPolyline(std::uint16_t kind, std::uint32_t id, std::uint16_t type, int points, double step, std::uint32_t now,
                     double lat0, double lon0) {
        ObjectDatabase& db = objectDatabase();
        UserObjectRecord r;
        r.setKind(kind);
        r.setId(id);
        r.setType(type);
        r.setFirstLatitude(units(lat0));
        r.setFirstLongitude(units(lon0));
        r.setCreationTime(now);
        r.setPointCount(static_cast<std::uint16_t>(points));
        double length = 0;
        GeoPoint previous{deg2nrm(lon0), deg2nrm(lat0)};
        for (int j = 0; j < points; ++j) {
            const double la = lat0 + step * 2 * std::sin(j / 20.0), lo = lon0 + step * j * 0.3;
            UserPointRecord& p = db.records().point;
            p.clear();
            p.setOwner(id);
            p.setSequence(static_cast<std::uint16_t>(j + 1));
            p.setLatitude(units(la));
            p.setLongitude(units(lo));
            p.setTime(now + static_cast<std::uint32_t>(j * 10));
            (void)db.SavePointRecord();
            const GeoPoint here{deg2nrm(lo), deg2nrm(la)};
            double d = 0, b = 0;
            RhumbLineDistanceBearing(d, b, previous, here);
            length += d;
            previous = here;
        }
        r.setLength(static_cast<std::uint16_t>(length * 10));
        (void)db.AddObjectRecordStepping(r);
    }
    ~World() {
        SetMainChartView(nullptr);
        (void)manager.RemoveView(view.viewId);
        view.UnInit();
        manager.UnInit();
        objectDatabase().CloseUserDatabase();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    MapManager manager;
    Window window;
    MapView view;
};

World& world() {
    static World w;
    return w;
}

// The program's symbol pictures (in 32 bits, as the overlays combine them), standard day colours and
// chart box, and the overlay's routines with the object database's record.
void useOverlayRoutines() {
    static QImage symbols;
    if (symbols.isNull()) {
        QImage indexed;
        if (!LoadSymbolBitmapFromBytes(MakeSymbolBitmap(), &indexed)) std::abort();
        symbols = indexed.convertToFormat(QImage::Format_RGB32);
    }
    OverlayContext& ctx = overlayContext();
    ctx.SymbolBitmap = &symbols;
    ctx.in.ui.ChartBoxRect = QRect(0, 0, 1920, 1080);
    chartDisplayValues().ScaleIndex = 8;
    LoadStandardPaletteColours(0);
    storedObjectRoutines().setRecordSource([]() -> const UserObjectRecord* { return &objectDatabase().records().object; });
    setChartOverlayRoutines(&storedObjectRoutines());
}

void BM_ChartLayerWalk(benchmark::State& state) {
    (void)world();
    useOverlayRoutines();
    QImage image(1920, 1080, QImage::Format_RGB32);
    // The chart layer's picture: measured lines get their distance and bearing labels there.
    overlayContext().ChartBitmap = &image;
    CanvasState canvasState;
    for (auto _ : state) {
        image.fill(Qt::white);
        Canvas canvas(&image, canvasState);
        // As the chart layer's hook: the routines' raster drawing replayed on the band workers.
        canvas.BeginBands();
        {
            StoredObjectCanvas onCanvas(canvas);
            DrawStoredObjects(canvas.painter());
        }
        canvas.EndBands();
        benchmark::DoNotOptimize(image.constBits());
    }
    overlayContext().ChartBitmap = nullptr;
    setChartOverlayRoutines(nullptr);
}
BENCHMARK(BM_ChartLayerWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChartLayerWalkOnly(benchmark::State& state) {
    (void)world();
    setChartOverlayRoutines(nullptr);
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawStoredObjects(&painter);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartLayerWalkOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// One kind's walk alone (the chart layer's codes: 101 tracks, 103 lines and areas, 105 symbols, 106 to 108
// circles, rectangles and measured lines).
void BM_KindWalk(benchmark::State& state) {
    (void)world();
    ComputeDisplayFilterValues(userDataState().filter);
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        DrawUserObjectList(&painter, static_cast<int>(state.range(0)));
    }
}
BENCHMARK(BM_KindWalk)->Arg(101)->Arg(103)->Arg(105)->Arg(106)->Arg(107)->Arg(108)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);   // labels need a QGuiApplication
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
