// render_charts: imports the S-57 cells below a folder into a temporary chart database and renders each
// cell at three scales (whole cell, compilation scale, four times closer) in day, dusk and night to PNG
// files "<cell>_<scale>_<day|dusk|night>.png". Options: RenderChartsOptions.h (render_charts --help).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>
#include <cctype>
#include <set>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/Player.h"
#include "platform/chartengine/Presentation.h"
#include "platform/chartengine/tools/RenderChartsOptions.h"
#include "platform/os/NumericLocale.h"

using namespace orveld;
using namespace orveld::chartengine;

namespace {

// Pixels per metre of a 96 dpi screen.
constexpr double kScreenPpm = 96.0 / 0.0254;

// Returns the scale denominator at which the extent e fits a picture of width by height pixels at
// kScreenPpm. Extent coordinates are integers in which 1 << 30 stands for 90 degrees, so 1 << 29
// is 45 degrees.
std::uint32_t fitScale(const GeoRect& e, int width, int height)
{
    // Mercator metres of the extent over the picture's metres, with a margin.
    const double lat1 = e.lat1 * 90.0 / (1 << 30) * M_PI / 180.0;
    const double lat2 = e.lat2 * 90.0 / (1 << 30) * M_PI / 180.0;
    const double dLon = static_cast<double>(e.lonSpan()) * 90.0 / (1 << 30) * M_PI / 180.0;
    // Difference of the Mercator northings on a unit sphere. The formula runs to infinity at the
    // poles, so both latitudes must lie between them.
    const double mercY = std::log(std::tan(M_PI / 4 + lat2 / 2)) - std::log(std::tan(M_PI / 4 + lat1 / 2));
    const double cosMid = std::cos((lat1 + lat2) / 2);
    // cosMid takes the Mercator stretch at the middle latitude back out, which turns both spans
    // into approximate true metres on the ground.
    const double groundW = dLon * 6378137.0 * cosMid;
    const double groundH = mercY * 6378137.0 * cosMid;
    // The side that needs the larger denominator decides. At width 1024 the picture is about 0.271
    // m wide, so 10 km of ground gives about 36,900, and the margin raises it to about 40,600.
    const double s = std::max(groundW / (width / kScreenPpm), groundH / (height / kScreenPpm)) * 1.1;
    // The floor of 1000 also covers an extent with no width or height, whose s would be 0.
    return static_cast<std::uint32_t>(std::max(1000.0, s));
}

}  // namespace

static std::string upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // become, hence the unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int main(int argc, char** argv)
{
    std::filesystem::path defaultEnc = ORVELD_TESTDATA_DIR "/enc";
    // The environment variable overrides the built-in folder, and --enc overrides both because the
    // parser starts from this default.
    if (const char* data = std::getenv("ORVELD_TESTDATA")) defaultEnc = std::filesystem::path(data) / "enc";
    std::string error;
    const auto options = parseRenderChartsOptions(std::vector<std::string>(argv + 1, argv + argc), defaultEnc, error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(kRenderChartsUsage, stdout);
        return 0;
    }
    const int width = options->width, height = options->height;
    std::set<std::string> only;
    // The set folds duplicates, so AA3MSPAN and aa3mspan count once. Left empty, it means no
    // restriction.
    for (const auto& c : options->cells) only.insert(upper(c));

    // Must precede the QGuiApplication, which picks its platform plugin when constructed. A value
    // already in the environment is kept; otherwise no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);   // text drawing needs a QGuiApplication
    orveld::os::useClassicNumericLocale();   // sentences and files always use a decimal point

    std::error_code ec;
    if (!std::filesystem::is_directory(options->enc, ec)) {
        std::fprintf(stderr, "render_charts: no cell folder %s\n", options->enc.c_str());
        return 1;
    }
    const std::filesystem::path out = options->out;
    std::filesystem::create_directories(out, ec);
    if (!std::filesystem::is_directory(out, ec)) {
        std::fprintf(stderr, "render_charts: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    // The process id keeps runs going on at the same time out of each other's database.
    const auto dbFolder = std::filesystem::temp_directory_path() / ("render-charts-" + std::to_string(getpid()));
    auto db = com::makeComObject<ChartDatabase>();
    if (db->Open(dbFolder, "Render") != com::S_OK) {
        std::fprintf(stderr, "cannot open database: %s\n", db->LastError().c_str());
        return 1;
    }
    for (auto it = std::filesystem::recursive_directory_iterator(options->enc, ec); it != std::filesystem::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file() || it->path().extension() != ".000") continue;
        if (!only.empty() && !only.count(upper(it->path().stem().string()))) continue;   // import only what is drawn
        const auto r = db->ImportCell(it->path());
        if (r.result != com::S_OK) std::fprintf(stderr, "%s\n", r.message.c_str());
    }
    for (const auto& name : only)
        if (!db->CellByName(name)) std::fprintf(stderr, "render_charts: no cell %s below %s\n", name.c_str(), options->enc.c_str());

    PresentationLibrary lib;
    com::ComPtr<Presentation> s52;
    (void)lib.Create(defaultTopicId(), "S52", kScreenPpm, kScreenPpm, s52);
    if (options->simplified) (void)s52->SetSymbolSet("Simpsym");
    auto player = com::makeComObject<Player>();
    const std::pair<PaletteType, const char*> palettes[] = {{PaletteType::DayBright, "day"}, {PaletteType::Dusk, "dusk"}, {PaletteType::Night, "night"}};

    int written = 0;
    for (const CellRecord& cell : db->Cells()) {
        if (!only.empty() && !only.count(upper(cell.name))) continue;
        const GeoRect e = cell.extent;
        const std::uint32_t whole = fitScale(e, width, height);
        // Without a compilation scale, half the whole-cell denominator stands in: whole 40,600
        // gives 20,300 here and 5,075 for the closest view, which is held at 500 or more.
        const std::uint32_t comp = cell.compilationScale > 0 ? static_cast<std::uint32_t>(cell.compilationScale) : whole / 2;
        const std::uint32_t scales[] = {whole, comp, std::max<std::uint32_t>(500, comp / 4)};
        for (std::uint32_t scale : scales) {
            for (const auto& [type, typeName] : palettes) {
                s52->SetPaletteType(type);
                QImage image(width, height, QImage::Format_RGB32);
                QPainter painter(&image);
                DrawContext ctx;
                ctx.painter = &painter;
                ctx.size = image.size();
                const std::int32_t lon = e.centreLon();
                // Added in 64 bits because two latitudes of 1 << 30 sum to 1 << 31, one more than
                // an int32 holds.
                const std::int32_t lat = static_cast<std::int32_t>((static_cast<std::int64_t>(e.lat1) + e.lat2) / 2);
                if (ctx.projection.SetInit({scale, lon, lat, 2000, 2000, kScreenPpm, kScreenPpm}) != com::S_OK) continue;
                // A closed ring round the whole picture, with the first corner repeated. A new
                // QImage has undefined pixels, so the backdrop has to be drawn before the chart.
                const QPoint backdrop[] = {{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}};
                (void)s52->DrawWithStyle(kStyleBackdrop, &painter, backdrop, 5);
                GeoQuery query(db);
                // Keeps neighbouring or overlapping cells of the same database out of this cell's
                // picture.
                query.SetDataSetRestriction({cell.name});
                if (auto area = ctx.visibleArea()) query.SetArea(*area);
                DrawProperties props;
                props[drawprop::kDisplayCategory] = com::Variant::fromInt32(2);
                (void)s52->QueryDrawExt({&query}, ctx, props);
                (void)player->Play(ctx, props);
                (void)player->EndPlay(ctx);
                painter.end();
                const auto file = out / (cell.name + "_" + std::to_string(scale) + "_" + typeName + ".png");
                if (image.save(QString::fromStdString(file.string()))) ++written;
                else std::fprintf(stderr, "cannot write %s\n", file.c_str());
            }
        }
    }
    std::filesystem::remove_all(dbFolder, ec);
    std::printf("%d pictures written to %s\n", written, out.c_str());
    // One written picture is enough for success; a run that found no cells ends with 1.
    return written > 0 ? 0 : 1;
}
