// The world of the overlay benchmarks: a main chart view at 1920 x 1080 over the ENC cell GB5X01NW (its
// picture drawn), 2,000 live AIS targets spread over the box (activated, named, with vectors, headings, rates of
// turn and ten track points each), own ship with heading line, vector and a 300-point track, and the overlay
// context on a chart and an overlay bitmap with one composer. setup() builds it once; useScale() moves the view.
#pragma once

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>

#include <QImage>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/DisplayCycle.h"
#include "chartprogram/overlays/OverlayComposer.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/OwnTrackRing.h"
#include "chartprogram/overlays/StandardPaletteColours.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetTable.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld::overlaybench {

// Builds one chart view for the whole process and fills the shared display, own ship, target and
// track state that the overlay benchmarks draw from. The constructor imports the cell into a
// temporary database, opens the view on it and blocks until the first picture is notified; only
// then is the world filled and ready set. A change of scale takes the same path: ask for the
// picture, wait for it, lay everything out again from the new projection. The window, both images
// and the view's resolution all use 1920 x 1080 and must be changed together.
struct BenchWindow : ChartWindow {
    QSize ClientSize() const override { return {1920, 1080}; }
    QSize ScreenSize() const override { return {1920, 1080}; }
    bool IsVisibleAt(QPoint) const override { return true; }
};

struct Setup {
    // The process id in the name keeps two runs at the same time from sharing a database folder,
    // which the destructor deletes.
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("overlay-bench-" + std::to_string(getpid()));
    BenchWindow window;
    std::unique_ptr<MapManager> manager;
    std::unique_ptr<MapView> view;
    QImage chart{1920, 1080, QImage::Format_RGB32};
    QImage overlay{1920, 1080, QImage::Format_RGB32};
    std::unique_ptr<OverlayComposer> composer;
    std::mutex mutex;
    std::condition_variable changed;
    int pictures = 0;   // guarded by mutex
    // Stays false when a constructor step fails and returns early; useScale() then returns false
    // and the benchmarks skip themselves.
    bool ready = false;

    // The view's callback is a plain function without a user pointer, so notify() finds the object
    // here. Returned by reference so that the constructor can set it and the destructor clear it.
    static Setup*& instance()
    {
        static Setup* s = nullptr;
        return s;
    }
    static std::int32_t notify(std::int32_t code, std::int32_t value, MapView*, std::int32_t, const char*)
    {
        // Only a new-picture notification with value 1 is counted, so other events cannot end a
        // wait early.
        if (code != kNotifyNewPicture || value != 1 || !instance()) return 0;
        {
            std::lock_guard lock(instance()->mutex);
            ++instance()->pictures;
        }
        // Called after the lock is released, so the woken thread does not run straight into a held
        // mutex.
        instance()->changed.notify_all();
        return 0;
    }

    Setup()
    {
        // Must come before the view exists: notify() drops a picture while the pointer is null,
        // and the wait below would then run out.
        instance() = this;
        os::setProgramFolder(home);
        std::error_code ec;
        std::filesystem::create_directories(home, ec);
        const std::filesystem::path cell = ORVELD_TESTDATA_DIR "/enc/s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000";
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        if (db->Open(home / "Bench", "Bench") != com::S_OK || db->ImportCell(cell).result != com::S_OK) return;
        // Closed before the manager opens the same database through its registered name "Bench".
        db->Close();
        auto& registry = os::Registry::machine();
        (void)chartengine::RegisterChartEngine(registry);
        (void)chartengine::RegisterChartDatabase(registry, "Bench", (home / "Bench").string(), "GB5X01NW");
        manager = std::make_unique<MapManager>();
        view = std::make_unique<MapView>(&Setup::notify);
        if (!manager->Init("") || !manager->AddBase("Bench") || !view->Init(&window, 27)) return;
        TMapViewInitialValues values;
        MapView::GetDefaultInitialValues(values.settings);
        // The diagonal of a 16:9 screen 20 units wide: 20 / 16 * sqrt(337) = 1.25 * 18.36 = about
        // 22.9.
        values.screenDiagonal = 20.0 / 16.0 * std::sqrt(16.0 * 16.0 + 9.0 * 9.0);
        values.aspectWidth = 16;
        values.aspectHeight = 9;
        values.resolutionX = 1920;
        values.resolutionY = 1080;
        values.symbolResolution = 3780;
        values.centreLon = deg2nrm(60.92);
        values.centreLat = deg2nrm(-32.475);
        values.scale = 25000;
        (void)manager->AddView(view.get(), &values);
        manager->SetScreenResolution(values.symbolResolution, values.symbolResolution);
        {
            std::unique_lock lock(mutex);
            // The predicate looks at the count, so a picture that arrived before the wait began is
            // not missed. After 60 seconds the setup gives up with ready still false.
            if (!changed.wait_for(lock, std::chrono::seconds(60), [&] { return pictures >= 1; })) return;
        }
        SetMainChartView(view.get());
        // Set before fillWorld(), which derives the display scale and the scale index from it.
        currentScale = 25000;
        fillWorld();
        ready = true;
    }

    // Moves the main view to the scale, waits for its picture and lays the targets out again.
    bool useScale(double scale)
    {
        if (!ready) return false;
        // The world is not filled again here, so changes a benchmark made to the shared state
        // since the last layout remain.
        if (scale == currentScale) return true;
        int before = 0;
        {
            std::lock_guard lock(mutex);
            // Read before the view is moved. Read afterwards, the count could already include the
            // new picture, and the wait for a higher one would time out.
            before = pictures;
        }
        view->BeginUpdate();
        (void)view->SetViewState(scale, deg2nrm(60.92), deg2nrm(-32.475), 0.0, 0);
        view->EndUpdate(false);
        {
            std::unique_lock lock(mutex);
            // On a timeout currentScale keeps its old value, so a later call with the new scale
            // asks for the picture again.
            if (!changed.wait_for(lock, std::chrono::seconds(60), [&] { return pictures > before; })) return false;
        }
        currentScale = scale;
        fillWorld();
        return true;
    }
    double currentScale = 0;

    // Runs again after each change of scale, because the pixels per mile, the target grid and all
    // stored screen points depend on the view's projection.
    void fillWorld()
    {
        LoadStandardPaletteColours(0);
        ChartDisplayValues& dv = chartDisplayValues();
        dv.DisplayScale = static_cast<std::int32_t>(currentScale);
        dv.ScaleIndex = currentScale > 50000 ? 10 : 7;
        dv.PixelsPerMm = 3.78;
        {
            // Measures the pixels per nautical mile instead of computing them: the centre and a
            // point 1 NM due east (bearing pi / 2) are both projected, and their screen distance
            // is taken.
            const GeoPoint c{view->centreLon, view->centreLat};
            GeoPoint east = c;
            (void)DirPosComputation(c, &east, M_PI / 2, 1.0);
            QPoint a, b;
            (void)view->GeoToScreenPoint(c, &a);
            (void)view->GeoToScreenPoint(east, &b);
            dv.PixelsPerNm = static_cast<float>(std::hypot(b.x() - a.x(), b.y() - a.y()));
        }
        SetRepaintScreenSize(1920, 1080);
        OverlayContext& ctx = overlayContext();
        // The context gets plain pointers to images this object owns.
        ctx.ChartBitmap = &chart;
        ctx.OverlayBitmap = &overlay;
        ctx.in.ui.SystemReady = true;
        ctx.in.ui.ChartBoxRect = QRect(0, 0, 1920, 1080);
        // A fixed clock, from which the own track's times are counted back, so the picture does
        // not depend on when the benchmark runs.
        ctx.in.ui.now = 1700000000;
        ctx.in.settings.targets_show_name = true;

        ctx.in.settings.pres_mode = 0;   // the S-52 presentation: labels without boxes, track dots in the chart layer
        ctx.in.settings.shipsign = true;
        OwnShipInputs& own = ctx.in.own;
        own.OwnShipPos = own.ShipRefPos = GeoPoint{view->centreLon, view->centreLat};
        (void)view->GeoToScreenPoint(own.OwnShipPos, &own.OwnShipScreenPoint);
        own.OwnSog = 9;
        own.OwnCog = 40;
        own.OwnCourse = 41;
        own.OwnHdt = 41;
        own.headingValidCountdown = 5;
        own.OwnSourceType = 1;
        own.PositionValid = true;
        own.PositionReceived = true;
        own.latitudeDeg = -32.475;
        own.longitudeDeg = 60.92;
        sensorTimeouts().store(0, 5);
        sensorTimeouts().store(2, 5);
        // The track lies on bearing 220, astern of the course of 40, oldest entry first: entry 0
        // is 3.00 NM away and 300 minutes old, entry 299 is 0.01 NM away and one minute old.
        for (int i = 0; i < 300; ++i) {
            GeoPoint p = own.OwnShipPos;
            (void)DirPosComputation(own.OwnShipPos, &p, deg2rad(220), 0.01 * (300 - i));
            SetOwnTrackEntry(i, {p.x, p.y, 400, 90, static_cast<std::int32_t>(1700000000 - 60 * (300 - i))});
        }
        SetOwnTrackIndex(300);

        TargetTable& table = targetTable();
        table.InitSlots();
        GeoPoint topLeft, bottomRight;
        (void)view->ScreenToGeoPoint(QPoint(40, 40), &topLeft);
        (void)view->ScreenToGeoPoint(QPoint(1880, 1040), &bottomRight);
        // Every slot is filled, 50 targets to a row, inside a margin of 40 pixels.
        for (int i = 0; i < kTargetSlotCount; ++i) {
            Arpa_typ& t = table[i];
            t.id = 211000000 + i;
            t.ais_mmsi = t.id;
            t.kind = kTargetAisVessel;
            t.state = 'T';
            t.activated = 1;
            t.mark_colour = static_cast<std::uint8_t>(1 + i % 7);
            std::snprintf(t.name, sizeof t.name, "VESSEL %04d", i);
            // Column and row as fractions of the box; i / 50 is meant as an integer division.
            // Target 1234 is in column 34 and row 24, so fx = 34 / 49 = 0.69 and fy = 24 / 39 =
            // 0.62. The divisor 39 fits 40 rows, that is 2,000 slots.
            const double fx = (i % 50) / 49.0, fy = (i / 50) / 39.0;
            t.pos = GeoPoint{static_cast<std::int32_t>(topLeft.x + fx * (bottomRight.x - topLeft.x)),
                             static_cast<std::int32_t>(topLeft.y + fy * (bottomRight.y - topLeft.y))};
            t.speed = static_cast<float>(4 + i % 15);
            // 37 and 360 have no common factor, so a course repeats only after 360 targets and
            // neighbours point different ways.
            t.course = static_cast<float>((i * 37) % 360);
            // Tenths of a degree: target 1 has course 37, stored as 370, and a heading of 40,
            // stored as 400.
            t.cog10 = static_cast<std::uint16_t>(t.course * 10);
            t.heading10 = static_cast<std::uint16_t>(((i * 37 + 3) % 360) * 10);
            t.rot = static_cast<std::int8_t>(i % 2 == 0 ? 20 : -20);
            t.tcpa = t.cpa = kNotAvailable;
            QPoint s;
            (void)view->GeoToScreenPoint(t.pos, &s);
            t.screen_pos = ScreenPoint{s.x(), s.y()};
            t.track_count = 10;
            // Ten points astern of the target, oldest first, from 0.10 NM down to 0.01 NM. Each is
            // stored as a position and as a screen point.
            for (int k = 0; k < 10; ++k) {
                GeoPoint back = t.pos;
                (void)DirPosComputation(t.pos, &back, deg2rad(t.course + 180), 0.01 * (10 - k));
                t.track_pos[static_cast<std::size_t>(k)] = back;
                QPoint b;
                (void)view->GeoToScreenPoint(back, &b);
                t.track_screen[static_cast<std::size_t>(k)] = ScreenPoint{b.x(), b.y()};
            }
        }
        composer = std::make_unique<OverlayComposer>(ctx);
        // Draws the chart layer once, so that a composition timed next copies a chart picture that
        // matches this world.
        DisplayCycle(ctx).RefreshChartView();
    }

    // Also has to cope with a constructor that returned early, hence the null checks. The instance
    // pointer is cleared only after view and manager are gone, since notify() reads it.
    ~Setup()
    {
        SetMainChartView(nullptr);
        // 27 is the id the view was given in Init().
        if (manager && view) (void)manager->RemoveView(27);
        if (view) view->UnInit();
        if (manager) manager->UnInit();
        view.reset();
        manager.reset();
        instance() = nullptr;
        std::error_code ec;
        // The overload with an error code is used so that a failed delete does not throw out of
        // the destructor.
        std::filesystem::remove_all(home, ec);
    }
};

// Built on the first call and destroyed at program exit. A failed build is not tried again;
// callers learn of it from useScale().
inline Setup& setup()
{
    static Setup s;
    return s;
}

}  // namespace orveld::overlaybench
