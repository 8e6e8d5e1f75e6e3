// render_radar: the radar overlay on the harbour of the test cell GB5X01NW, as pictures. The cell is imported
// into a temporary chart database and drawn by the chart engine; at the radar layer of the drawing (the draw
// event of priority 5100) the overlay takes the chart drawn so far, after the drawing the finished chart,
// exactly as a chart view's drawing thread hands them over. A simulated radar in the middle of the harbour,
// fed from the chart and two moving targets, sends a turn into the overlay manager, which renders the echoes
// into the picture. Three ranges (0.5, 1 and 2 NM; the chart scale follows the range), day, dusk and night,
// the ramp of the chart's radar colour and the colour file: 18 pictures
// "GB5X01NW_<range>_<day|dusk|night>_<ramp|rcl>.png".
//
// Usage: render_radar [--out DIR] [--size WxH] [--enc DIR] [--rcl FILE]
//   --out   folder of the pictures (./radar)
//   --size  picture size in pixels (1280x800)
//   --enc   folder of the test cells (the test data's enc folder)
//   --rcl   the colour file (the program's default data/default/default.rcl)
#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/targets/RadarManager3.h"
#include "chartprogram/targets/RadarSceneBuilder.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/Player.h"
#include "platform/chartengine/Presentation.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"
#include "platform/radar/SimulatedRadar.h"
#include "platform/os/NumericLocale.h"

using namespace orveld;
using namespace orveld::chartengine;

namespace {

constexpr const char* kUsage =
    "Usage: render_radar [--out DIR] [--size WxH] [--enc DIR] [--rcl FILE]\n"
    "  Renders the simulated radar overlay on the test cell GB5X01NW at three ranges, in day, dusk and night,\n"
    "  with the chart's radar colour and with the colour file: 18 PNG files.\n"
    "  --out   folder of the pictures (./radar)\n"
    "  --size  picture size in pixels (1280x800)\n"
    "  --enc   folder of the test cells (the test data's enc folder)\n"
    "  --rcl   the colour file (data/default/default.rcl of the sources)\n";

constexpr int kPixelsPerMetre = 3780;
constexpr const char* kCellPath = "s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000";

class Window : public ChartWindow {
public:
    explicit Window(QSize s) : size(s) {}
    QSize ClientSize() const override { return size; }
    QSize ScreenSize() const override { return size; }
    bool IsVisibleAt(QPoint) const override { return true; }
    QSize size;
};

// The chart view's draw-event sink, reduced to the radar layer: the first event at 5100 or above hands the
// chart drawn so far to the overlay.
class RadarLayerSink : public IGeoDrawEvents {
public:
    explicit RadarLayerSink(targets::RadarManager3& m) : m_manager(m) {}
    com::HRESULT Invoke(std::int32_t dispid, const std::vector<com::Variant>& args) override
    {
        if (dispid != kDispidDraw || args.size() < 2 || m_done) return com::S_OK;
        const auto handle = args[0].toInt32();
        const auto priority = args[1].toInt32();
        if (!handle || !priority || *priority < 5100) return com::S_OK;
        if (QPainter* painter = painterFromHandle(*handle)) m_manager.PaintOverlay(painter);
        m_done = true;
        return com::S_OK;
    }
    void reset() { m_done = false; }

private:
    targets::RadarManager3& m_manager;
    bool m_done = false;
};

GeoPoint at(GeoPoint from, double bearingDeg, double nm)
{
    GeoPoint p = from;
    (void)DirPosComputation(from, &p, deg2rad(bearingDeg), nm);
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path out = "radar";
    std::filesystem::path enc = ORVELD_TESTDATA_DIR "/enc";
    if (const char* data = std::getenv("ORVELD_TESTDATA")) enc = std::filesystem::path(data) / "enc";
    std::filesystem::path rcl = ORVELD_DEFAULT_DATA_DIR "/default.rcl";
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
        else if (a == "--rcl" && hasValue) rcl = argv[++i];
        else if (a == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 64 || height < 64 || width > 8192 || height > 8192) {
                std::fprintf(stderr, "render_radar: bad size %s (WxH, 64..8192)\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "render_radar: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);   // text drawing needs a QGuiApplication
    orveld::os::useClassicNumericLocale();   // sentences and files always use a decimal point

    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (!std::filesystem::is_directory(out, ec)) {
        std::fprintf(stderr, "render_radar: cannot create %s\n", out.c_str());
        return 1;
    }
    // A program folder of its own: the colour file is read from there.
    const auto home = std::filesystem::temp_directory_path() / ("render-radar-" + std::to_string(getpid()));
    std::filesystem::create_directories(home, ec);
    if (!std::filesystem::copy_file(rcl, home / "default.rcl", std::filesystem::copy_options::overwrite_existing, ec)) {
        std::fprintf(stderr, "render_radar: cannot read the colour file %s\n", rcl.c_str());
        return 1;
    }
    os::setProgramFolder(home);
    auto db = com::makeComObject<ChartDatabase>();
    if (db->Open(home / "charts", "Render") != com::S_OK || db->ImportCell(enc / kCellPath).result != com::S_OK) {
        std::fprintf(stderr, "render_radar: cannot import %s\n", (enc / kCellPath).c_str());
        return 1;
    }

    // The ship in Micklefirth Sound, heading 030; a ferry crossing ahead and a boat astern.
    const GeoPoint ship{deg2nrm(60.9068), deg2nrm(-32.4855)};
    const double heading = 30.0;

    Window window({width, height});
    MapView view;
    (void)view.Init(&window, 27);
    view.centreLon = ship.x;
    view.centreLat = ship.y;
    view.ownShipPosition = ship;
    view.ownShipValid = true;
    TMapViewDatabase entry;
    entry.name = "Render";
    entry.drawDatabase = db;
    view.databases.push_back(entry);
    SetMainChartView(&view);

    targets::RadarManager3 manager(nullptr);
    SetRadarManager3(&manager);
    manager.Start(&view, "");   // no radar library: the turns come from the simulator below
    radar::SimulatedRadar::Settings settings;
    settings.ownThread = false;
    radar::SimulatedRadar sim(settings);
    targets::SimulatedRadarFeeder feeder(sim);
    (void)sim.InitialITRON();
    (void)sim.NcInitialNavnetCommon(radar::ToNameBuffer("PRADU020"), radar::ParameterBlock{});
    (void)sim.RmSetEchoCallbackFunc(&targets::RadarEchoCallback);
    radar::NameBuffer zero{};
    (void)sim.RmInitialModule(zero, 0);
    (void)sim.RmSetRadarSource(0, radar::ToNameBuffer("RADAR"), 0);

    PresentationLibrary lib;
    com::ComPtr<Presentation> s52;
    (void)lib.Create(defaultTopicId(), "S52", kPixelsPerMetre, kPixelsPerMetre, s52);
    auto player = com::makeComObject<Player>();
    RadarLayerSink sink(manager);
    const std::uint32_t cookie = player->Advise(&sink);

    struct Range {
        int code;
        const char* name;
    };
    const Range ranges[] = {{2, "0.5NM"}, {4, "1NM"}, {6, "2NM"}};
    const std::pair<PaletteType, const char*> palettes[] = {{PaletteType::DayBright, "day"}, {PaletteType::Dusk, "dusk"}, {PaletteType::Night, "night"}};
    int written = 0;
    for (const Range& r : ranges) {
        (void)sim.SetRangeCode(r.code);
        const double rangeNm = radar::RangeForCode(r.code, 1024).value_or(1.0);
        // The range reaches 45 % of the picture's height.
        const double metresPerPixel = rangeNm * 1852.0 / (0.45 * height);
        const auto scale = static_cast<std::uint32_t>(std::max(500.0, metresPerPixel * kPixelsPerMetre));
        radar::SimScene targets;
        for (const auto& [base, bearing, distance, course, speed] :
             {std::tuple{ship, 40.0, 0.35, 300.0, 8.0}, std::tuple{ship, 200.0, 0.25, 30.0, 5.0}}) {
            radar::SimTarget t;
            t.position = at(base, bearing, distance * rangeNm);
            t.courseDeg = course;
            t.speedKnots = speed;
            t.lengthMetres = 40.0;
            targets.targets.push_back(t);
        }
        for (const auto& [type, typeName] : palettes) {
            s52->SetPaletteType(type);
            view.paletteType = static_cast<std::int32_t>(type);
            for (const bool colourFile : {false, true}) {
                QImage image(width, height, QImage::Format_RGB32);
                {
                    QPainter painter(&image);
                    DrawContext ctx;
                    ctx.painter = &painter;
                    ctx.size = image.size();
                    (void)ctx.projection.SetInit({scale, ship.x, ship.y, 2000, 2000, kPixelsPerMetre, kPixelsPerMetre});
                    const QPoint backdrop[] = {{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}};
                    (void)s52->DrawWithStyle(kStyleBackdrop, &painter, backdrop, 5);
                    GeoQuery query(db);
                    if (auto area = ctx.visibleArea()) query.SetArea(*area);
                    DrawProperties props;
                    props[drawprop::kDisplayCategory] = com::Variant::fromInt32(2);
                    (void)s52->QueryDrawExt({&query}, ctx, props);
                    sink.reset();
                    (void)player->Play(ctx, props);
                    (void)player->EndPlay(ctx);
                }
                // The picture the view shows, in the projection it was drawn with.
                view.front.image = image;
                view.front.width = width;
                view.front.height = height;
                view.front.centreLon = ship.x;
                view.front.centreLat = ship.y;
                view.front.scale = scale;
                view.front.pixelsPerMetre = kPixelsPerMetre;
                view.front.rotation = 0;
                manager.CaptureBackground(image);
                // The echo colour of the palette (S-52 RADLO), or the colour file's levels.
                manager.SetUseColourFile(colourFile);
                manager.BuildEchoColourTables(static_cast<std::uint32_t>(s52->colour(ColourToken::RADLO)));
                // Two turns of the radar over the scene of this range.
                feeder.Update(&view, {ship, heading, heading, 0.0}, nullptr);
                sim.SetTargets(targets.targets);
                (void)sim.DeliverTurn();
                (void)sim.DeliverTurn();
                (void)sim.DeliverSweeps(2);
                manager.lastRenderMs = 0;
                manager.slowFirstDraw = false;
                if (!manager.RenderImage(view.front.image)) {
                    std::fprintf(stderr, "render_radar: the %s %s picture did not render\n", r.name, typeName);
                    continue;
                }
                const auto file = out / (std::string("GB5X01NW_") + r.name + "_" + typeName + (colourFile ? "_rcl" : "_ramp") + ".png");
                if (view.front.image.save(QString::fromStdString(file.string()))) ++written;
                else std::fprintf(stderr, "render_radar: cannot write %s\n", file.c_str());
            }
        }
    }
    (void)player->Unadvise(cookie);
    (void)sim.RmEndModule(0);
    manager.EndThreads();
    SetRadarManager3(nullptr);
    SetMainChartView(nullptr);
    view.UnInit();
    db->Close();
    std::filesystem::remove_all(home, ec);
    std::printf("%d pictures written to %s\n", written, out.c_str());
    return written == 18 ? 0 : 1;
}
