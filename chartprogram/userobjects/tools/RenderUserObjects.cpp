// render_userobjects: the mariner's stored objects over the test cell GB5X01NW, as a picture. The cell is
// imported into a temporary chart database and drawn by the chart engine; a temporary object database holds
// a past track, a danger line with an info text, a hatched area, symbols, a circle, a rectangle, a measured
// line, a plain line, a stored route and a second route that the chart layer loads into the primary route
// buffer as it draws. The chart layer's walk (DrawStoredObjects) then draws them over the chart through the
// main chart view's projection.
//
// The marks, shapes, label boxes and route legs are drawn by the overlay's own routines on a canvas over the
// picture, with the program's symbol pictures and the standard day colours, as the program draws them.
//
// Usage: render_userobjects [--out FILE] [--size WxH] [--enc DIR]
//   --out   the picture (./GB5X01NW_userobjects.png)
//   --size  picture size in pixels (1280x800)
//   --enc   folder of the test cells (the test data's enc folder)
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/overlays/SymbolBitmap.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/StandardPaletteColours.h"
#include "chartprogram/overlays/StoredObjectRoutines.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/UserObjectDrawing.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/Player.h"
#include "platform/chartengine/Presentation.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

using namespace orveld;
using namespace orveld::chartengine;

namespace {

constexpr const char* kUsage =
    "Usage: render_userobjects [--out FILE] [--size WxH] [--enc DIR]\n"
    "  Draws stored objects of every kind and a loaded route over the test cell GB5X01NW: one PNG file.\n"
    "  --out   the picture (./GB5X01NW_userobjects.png)\n"
    "  --size  picture size in pixels (1280x800)\n"
    "  --enc   folder of the test cells (the test data's enc folder)\n";

constexpr int kPixelsPerMetre = 3780;
constexpr std::uint32_t kScale = 22000;
constexpr const char* kCellPath = "s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000";
constexpr double kLat = -32.4855;
constexpr double kLon = 60.9068;

class Window : public ChartWindow {
public:
    explicit Window(QSize s) : size(s) {}
    QSize ClientSize() const override { return size; }
    QSize ScreenSize() const override { return size; }
    bool IsVisibleAt(QPoint) const override { return true; }
    QSize size;
};

std::int32_t units(double degrees) { return degreesToRecordUnits(degrees); }

std::uint32_t addObject(std::uint16_t kind, std::uint32_t id, std::uint16_t type, const char* name, double lat1, double lon1,
                        double lat2 = 0, double lon2 = 0, std::uint16_t symbol = 0) {
    UserObjectRecord r;
    r.setKind(kind);
    r.setId(id);
    r.setType(type);
    r.setName(name);
    r.setFirstLatitude(units(lat1));
    r.setFirstLongitude(units(lon1));
    r.setLastLatitude(units(lat2));
    r.setLastLongitude(units(lon2));
    r.setSymbolCode(symbol);
    r.setCreationTime(static_cast<std::uint32_t>(std::time(nullptr)));
    (void)objectDatabase().AddObjectRecordStepping(r);
    return id;
}

void addPoints(std::uint32_t owner, const std::vector<std::pair<double, double>>& points, bool closedArea = false) {
    std::uint16_t seq = 1;
    for (const auto& [lat, lon] : points) {
        UserPointRecord& p = objectDatabase().records().point;
        p.clear();
        p.setOwner(owner);
        p.setSequence(seq);
        p.setLatitude(units(lat));
        p.setLongitude(units(lon));
        p.setTime(static_cast<std::uint32_t>(std::time(nullptr)) - 60u * (200u - seq));
        if (closedArea && seq == 1) p.setAreaMark(9999);
        ++seq;
        (void)objectDatabase().SavePointRecord();
    }
}

void storeObjects() {
    // A past track running north-east through the sound.
    std::vector<std::pair<double, double>> track;
    for (int i = 0; i < 60; ++i) track.emplace_back(kLat - 0.016 + 0.0005 * i, kLon - 0.6 * 0.055 + 0.6 * (0.0012 * i + 0.002 * std::sin(i / 6.0)));
    addPoints(addObject(kObjectTrack, 101, 1, "Morning run", kLat - 0.016, kLon - 0.6 * 0.055), track);
    // A danger line with an info text, a hatched area, a plain line.
    addPoints(addObject(kObjectLineOrArea, 201, 1, "Shoal edge", kLat + 0.010, kLon - 0.6 * 0.040),
              {{kLat + 0.010, kLon - 0.6 * 0.040}, {kLat + 0.012, kLon - 0.6 * 0.025}, {kLat + 0.009, kLon - 0.6 * 0.012}});
    (void)objectDatabase().WriteInfo(201, 0, "Breaking in swell");
    addPoints(addObject(kObjectLineOrArea, 202, 13, "Anchorage", kLat - 0.010, kLon + 0.6 * 0.030),
              {{kLat - 0.010, kLon + 0.6 * 0.030}, {kLat - 0.004, kLon + 0.6 * 0.040}, {kLat - 0.010, kLon + 0.6 * 0.050}, {kLat - 0.014, kLon + 0.6 * 0.040}},
              true);
    addPoints(addObject(kObjectLineOrArea, 203, 2, "", kLat + 0.002, kLon + 0.6 * 0.010),
              {{kLat + 0.002, kLon + 0.6 * 0.010}, {kLat + 0.006, kLon + 0.6 * 0.020}});
    // Symbols, a circle, a rectangle, a measured line, a line.
    addObject(kObjectSymbol, 301, 2, "Buoy lost", kLat + 0.004, kLon - 0.6 * 0.045, 0, 0, 3);
    addObject(kObjectSymbol, 302, 1, "", kLat - 0.006, kLon - 0.6 * 0.010, 0, 0, 50);
    addObject(kObjectSymbol, 303, 5, "Diver", kLat + 0.014, kLon + 0.6 * 0.005, 0, 0, 12);
    addObject(kObjectCircle, 401, 1, "Wreck", kLat + 0.008, kLon + 0.6 * 0.045, kLat + 0.008, kLon + 0.6 * 0.050);
    addObject(kObjectRectangle, 402, 31, "Works", kLat - 0.017, kLon - 0.6 * 0.035, kLat - 0.013, kLon - 0.6 * 0.025);
    addObject(kObjectMeasuredLine, 403, 3, "", kLat - 0.002, kLon - 0.6 * 0.060, kLat + 0.004, kLon - 0.6 * 0.050);
    addObject(kObjectLine, 404, 6, "", kLat + 0.016, kLon - 0.6 * 0.060, kLat + 0.016, kLon - 0.6 * 0.045);
    // A stored route, and the route the primary buffer loads.
    addPoints(addObject(kObjectRoute, 501, 2, "Harbour approach", kLat - 0.018, kLon + 0.6 * 0.000),
              {{kLat - 0.018, kLon + 0.6 * 0.000}, {kLat - 0.012, kLon + 0.6 * 0.012}, {kLat - 0.004, kLon + 0.6 * 0.016}, {kLat + 0.002, kLon + 0.6 * 0.028}});
    addPoints(addObject(kObjectRoute, 502, 2, "Sound passage", kLat + 0.015, kLon - 0.6 * 0.020),
              {{kLat + 0.015, kLon - 0.6 * 0.020}, {kLat + 0.005, kLon - 0.6 * 0.004}, {kLat - 0.003, kLon + 0.6 * 0.002}, {kLat - 0.008, kLon + 0.6 * 0.020}});
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = "GB5X01NW_userobjects.png";
    std::filesystem::path enc = ORVELD_TESTDATA_DIR "/enc";
    if (const char* data = std::getenv("ORVELD_TESTDATA")) enc = std::filesystem::path(data) / "enc";
    int width = 1280, height = 800;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--out" && hasValue) out = argv[++i];
        else if (a == "--enc" && hasValue) enc = argv[++i];
        else if (a == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 64 || height < 64 || width > 8192 || height > 8192) {
                std::fprintf(stderr, "render_userobjects: bad size %s (WxH, 64..8192)\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "render_userobjects: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);   // text drawing needs a QGuiApplication

    std::error_code ec;
    const auto home = std::filesystem::temp_directory_path() / ("render-userobjects-" + std::to_string(getpid()));
    std::filesystem::create_directories(home, ec);
    os::setProgramFolder(home);
    auto db = com::makeComObject<ChartDatabase>();
    if (db->Open(home / "charts", "Render") != com::S_OK || db->ImportCell(enc / kCellPath).result != com::S_OK) {
        std::fprintf(stderr, "render_userobjects: cannot import %s\n", (enc / kCellPath).c_str());
        return 1;
    }
    ObjectDatabase& objects = objectDatabase();
    objects.OpenUserDatabase(userDatabaseNames(home));
    if (!objects.IsOpen()) {
        std::fprintf(stderr, "render_userobjects: cannot open the object database in %s\n", home.c_str());
        return 1;
    }
    storeObjects();

    // The chart, drawn by the engine.
    QImage image(width, height, QImage::Format_RGB32);
    const GeoPoint centre{deg2nrm(kLon), deg2nrm(kLat)};
    {
        PresentationLibrary lib;
        com::ComPtr<Presentation> s52;
        (void)lib.Create(defaultTopicId(), "S52", kPixelsPerMetre, kPixelsPerMetre, s52);
        auto player = com::makeComObject<Player>();
        QPainter painter(&image);
        DrawContext ctx;
        ctx.painter = &painter;
        ctx.size = image.size();
        (void)ctx.projection.SetInit({kScale, centre.x, centre.y, 2000, 2000, kPixelsPerMetre, kPixelsPerMetre});
        const QPoint backdrop[] = {{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}};
        (void)s52->DrawWithStyle(kStyleBackdrop, &painter, backdrop, 5);
        GeoQuery query(db);
        if (auto area = ctx.visibleArea()) query.SetArea(*area);
        DrawProperties props;
        props[drawprop::kDisplayCategory] = com::Variant::fromInt32(2);
        (void)s52->QueryDrawExt({&query}, ctx, props);
        (void)player->Play(ctx, props);
        (void)player->EndPlay(ctx);
    }

    // The main chart view in the chart's projection.
    Window window({width, height});
    MapManager manager;
    MapView view;
    if (manager.Init("") == 0 || view.Init(&window, 27) == 0) return 1;
    view.BeginUpdate();
    if (manager.AddView(&view, &DefaultInitialValues()) == 0) return 1;
    view.ppmX = kPixelsPerMetre;
    view.ppmY = kPixelsPerMetre;
    (void)view.SetViewState(kScale, centre.x, centre.y, 0.0, 0);
    while (view.updateCount > 0) view.EndUpdate(true);
    view.ApplyViewLimits(true);
    SetMainChartView(&view);
    SetDrawingGeometry(view, 6);
    ObjectDrawingState& state = objectDrawingState();
    state.TrackBtn = true;
    state.SymbolBtn = true;
    objects.AddShownTrack(101);
    settingsImage().set(SettingsFields::obj_sel_fixed, false);   // every object, no selection
    QImage symbols;
    if (!LoadSymbolBitmapFromBytes(MakeSymbolBitmap(), &symbols)) return 1;
    symbols = symbols.convertToFormat(QImage::Format_RGB32);
    OverlayContext& overlay = overlayContext();
    overlay.SymbolBitmap = &symbols;
    overlay.in.ui.ChartBoxRect = QRect(0, 0, width, height);
    chartDisplayValues().ScaleIndex = 6;
    LoadStandardPaletteColours(0);
    storedObjectRoutines().setRecordSource([]() -> const UserObjectRecord* { return &objectDatabase().records().object; });
    setChartOverlayRoutines(&storedObjectRoutines());

    // The primary route buffer waits for route 502: the chart layer loads it as it draws, then shows it.
    R_typ& route = Route1();
    route.id = 502;
    route.reload = 1;
    route.state = 1;
    {
        EditedRouteSwitch use(route);
        DrawUserObject(nullptr, 502, true, route.id);
    }
    {
        CanvasState canvasState;
        Canvas canvas(&image, canvasState);
        StoredObjectCanvas onCanvas(canvas);
        DrawStoredObjects(canvas.painter());
    }
    const int loaded = route.count;
    setChartOverlayRoutines(nullptr);
    SetMainChartView(nullptr);
    (void)manager.RemoveView(view.viewId);
    view.UnInit();
    manager.UnInit();
    objects.CloseUserDatabase();
    db->Close();
    std::filesystem::remove_all(home, ec);
    if (!image.save(QString::fromStdString(out.string()))) {
        std::fprintf(stderr, "render_userobjects: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s written, the loaded route has %d waypoints\n", out.c_str(), loaded);
    return loaded == 4 ? 0 : 1;
}
