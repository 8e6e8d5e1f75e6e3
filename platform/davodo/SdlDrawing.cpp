// The symbols a visual object draws (the list in SdlSymbols.h). S-52 symbols and complex lines come from
// the chart engine's presentation library and painter, so the overlay's question marks are the chart's.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <thread>
#include <utility>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "platform/chartengine/ColourTable.h"
#include "platform/chartengine/S52Library.h"
#include "platform/chartengine/SymbolPainter.h"
#include "platform/davodo/detail/NameImageCache.h"
#include "platform/davodo/detail/QtDrawing.h"
#include "platform/davodo/SdlSymbols.h"

namespace orveld::sdk::detail {
namespace {

namespace ce = chartengine;

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;
constexpr double kLineUnitMm = 0.32;          // S-52 line widths are in units of 0.32 mm
constexpr double kHatchSpacingMm = 2.5;       // notice hatch: 45° lines this far apart
constexpr double kHaloPx = 2.0;

ce::PaletteType paletteType(const std::string& palette)
{
    if (palette == "DUSK") return ce::PaletteType::Dusk;
    if (palette == "NIGHT") return ce::PaletteType::Night;
    return ce::PaletteType::DayBright;
}

QColor fromArgb(std::uint32_t argb) { return QColor::fromRgba(argb); }

double luminance(const QColor& c)
{
    const auto lin = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor scaled(const QColor& c, double f)
{
    return QColor(static_cast<int>(c.red() * f), static_cast<int>(c.green() * f), static_cast<int>(c.blue() * f), c.alpha());
}

QColor towardsWhite(const QColor& c, double t)
{
    const auto ch = [t](int v) { return static_cast<int>(std::lround(v + (255 - v) * t)); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()), c.alpha());
}

}  // namespace

// A name reads on its halo (3:1). The palette's ink and halo are black on white by day; after dark the two
// are greys of nearly one brightness (dark text in a grey halo): then the lighter one writes, the darker one
// is the halo, darkened and, where black is not enough, the ink lightened, each only as far as needed.
void LegibleNameColours(QColor& ink, QColor& halo)
{
    constexpr double kWanted = 3.0;
    if (contrast(ink, halo) >= kWanted) return;
    if (luminance(ink) < luminance(halo)) std::swap(ink, halo);
    const QColor lightInk = ink, darkHalo = halo;
    if (contrast(ink, scaled(darkHalo, 0)) >= kWanted) {
        double lo = 0, hi = 1;   // the largest scale of the halo that reads
        for (int i = 0; i < 30; ++i) {
            const double mid = (lo + hi) / 2;
            (contrast(ink, scaled(darkHalo, mid)) >= kWanted ? lo : hi) = mid;
        }
        halo = scaled(darkHalo, lo);
        return;
    }
    halo = scaled(darkHalo, 0);
    double lo = 0, hi = 1;   // the least step towards white that reads
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        (contrast(towardsWhite(lightInk, mid), halo) >= kWanted ? hi : lo) = mid;
    }
    ink = towardsWhite(lightInk, hi);
}

namespace {

// The engine's standard colours of a palette, converted once: each conversion runs the whole table
// through its colour-space formulas, which cost more than the drawing of a name.
const ce::ColourSet& standardSet(ce::PaletteType type)
{
    static const std::array<ce::ColourSet, ce::kPaletteTypeCount> sets = [] {
        std::array<ce::ColourSet, ce::kPaletteTypeCount> all{};
        for (int i = 0; i < ce::kPaletteTypeCount; ++i) all[static_cast<std::size_t>(i)] = ce::standardColours(static_cast<ce::PaletteType>(i));
        return all;
    }();
    return sets[static_cast<std::size_t>(type)];
}

// The engine's colours of the palette with the symbol sets' tokens over them.
ce::ColourSet colourSet(const std::string& palette, const ColourLookup& colour)
{
    ce::ColourSet set = standardSet(paletteType(palette));
    for (int i = 0; i < ce::kColourTokenCount; ++i) {
        std::uint32_t argb = 0;
        if (colour(std::string(ce::colourTokenName(static_cast<ce::ColourToken>(i))), argb))
            set[static_cast<std::size_t>(i)] = ce::makeColorRef(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF));
    }
    return set;
}

// A token's colour: the symbol sets' first, else the engine's standard one of the palette.
bool tokenColour(const std::string& token, const std::string& palette, const ColourLookup& colour, QColor& out)
{
    std::uint32_t argb = 0;
    if (colour(token, argb)) {
        out = fromArgb(argb);
        return true;
    }
    const std::string bare = token.substr(token.find('.') == std::string::npos ? 0 : token.find('.') + 1);
    const auto t = ce::colourTokenFromName(bare);
    if (!t) return false;
    const ce::ColorRef c = standardSet(paletteType(palette))[static_cast<std::size_t>(*t)];
    out = QColor(ce::redOf(c), ce::greenOf(c), ce::blueOf(c));
    return true;
}

bool parseWidth(const std::map<std::string, std::string>& parameters, int& out)
{
    out = 0;
    auto it = parameters.find("WIDTH");
    if (it == parameters.end()) return true;
    const std::string& v = it->second;
    if (v.empty() || v.size() > 3 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    out = std::stoi(v);
    return true;
}

// The notice hatch: one tile of a 45° line, repeating seamlessly. Kept per drawing thread by colour and size.
const QBrush& hatchBrush(const QColor& colour, double pxPerMm)
{
    const int side = static_cast<int>(std::lround(std::clamp(kHatchSpacingMm * pxPerMm, 3.0, 256.0)));
    thread_local std::map<std::pair<QRgb, int>, QBrush> brushes;
    const auto key = std::make_pair(colour.rgba(), side);
    if (auto it = brushes.find(key); it != brushes.end()) return it->second;
    if (brushes.size() > 64) brushes.clear();
    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setPen(QPen(colour, 1));
    p.drawLine(0, side - 1, side - 1, 0);
    p.end();
    return brushes.emplace(key, QBrush(tile)).first->second;
}

std::vector<QPolygonF> figures(const PathShape& shape)
{
    std::vector<QPolygonF> out;
    for (const QPolygonF& f : shape.area.toSubpathPolygons()) out.push_back(f);
    return out;
}

struct EngineEnv {
    ce::ColourSet colours;
    ce::detail::PaintEnv env;
};

const ce::S52Library* library()
{
    static const ce::S52Library* lib = ce::S52Library::builtIn();
    return lib;
}

// One cache per drawing thread: the painter's caches are not shared.
ce::detail::SymbolCache& cache()
{
    thread_local ce::detail::SymbolCache c;
    return c;
}

void initEnv(EngineEnv& e, QPainter& painter, double pxPerMm, const std::string& palette, const ColourLookup& colour)
{
    e.colours = colourSet(palette, colour);
    e.env.painter = &painter;
    e.env.colours = &e.colours;
    e.env.pixelsPerMm = pxPerMm;
    e.env.library = library();
    e.env.cache = &cache();
}

}  // namespace

NameImageCache& nameImages()
{
    thread_local NameImageCache names;
    return names;
}

}  // namespace orveld::sdk::detail

namespace orveld::sdk::vis::sdl {

namespace {

// The threads a pass makes its names on.
int nameThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

}  // namespace

void PrepareNameDrawing()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;   // no fonts without one
    // As many names as give each thread several, in the sizes and colours of notice names, at every
    // quarter-pixel phase.
    constexpr int kNames = 96;
    std::vector<detail::NameRequest> names;
    for (int i = 0; i < kNames; ++i) {
        detail::NameLook look;
        look.family = QStringLiteral("Sans");
        look.pixelSize = 10 + i % 5;
        look.ink = qRgb(0, 0, 0);
        look.halo = qRgb(255, 255, 255);
        look.haloPx = detail::kHaloPx;
        names.push_back({QStringLiteral("Notice %1 AREA").arg(i), look, QPointF(100.0 + i * 7.25, 100.0 + i * 3.5)});
    }
    detail::NameImageCache cache;
    cache.prepare(names, nameThreads());
}

bool PrepareNamesOfPass(const std::string& palette, float dpi, const std::function<void()>& sweep)
{
    // A pass after one that made this many images itself sweeps first (new notices, a view that placed the
    // names anew); fewer are made in the pass as they come.
    constexpr std::size_t kImagesMadeToSweep = 8;
    detail::NameImageCache& names = detail::nameImages();
    if (!sweep) return false;
    // The pass itself would let the names of another palette or DPI go at its first name and make all of
    // them one by one; let go here, the pass is swept instead.
    names.usePaletteAndDpi(palette, dpi);
    if (names.names() > 0 && names.takeImagesMade() < kImagesMadeToSweep) return false;
    names.startCollecting();
    try {
        sweep();
    } catch (...) {
        (void)names.stopCollecting();
        throw;
    }
    const std::vector<detail::NameRequest> wanted = names.stopCollecting();
    names.prepare(wanted, wanted.size() < 16 ? 1 : nameThreads());
    (void)names.takeImagesMade();
    return true;
}

}  // namespace orveld::sdk::vis::sdl

namespace orveld::sdk::detail {

SDKResult drawSymbol(QPainter& painter, float dpi, const SymbolDrawing& d, const std::string& palette, const ColourLookup& colour,
                     const PathShape* shape, const QTransform& matrix, chartengine::TextSpace* texts)
{
    const double pxPerMm = dpi / kMmPerInch;
    const std::string id = d.set + "." + d.symbol;
    const bool pathSymbol = id != "aio.AOI_NAME";
    if (pathSymbol && !shape) return kSdkWrongArgument;
    if (shape && shape->infinite) return kSdkWrongArgument;

    // Symbols are drawn in pixels on the transformed geometry, so that texts and symbols stay upright and
    // widths stay pixels and millimetres whatever the frame (the logical frame turns y up).
    const QTransform toDevice = matrix * painter.transform();
    const PathShape device = shape ? shape->transformed(toDevice) : PathShape{};
    const QPointF origin = toDevice.map(QPointF(0, 0));
    shape = &device;
    painter.save();
    painter.resetTransform();
    SDKResult result = kSdkOk;
    if (id == "aio.AP_AOI_NOTICE" || id == "s52.LS") {
        int width = 0;
        QColor c;
        auto col = d.parameters.find("COLOR");
        if (!parseWidth(d.parameters, width) || col == d.parameters.end()) {
            result = kSdkWrongArgument;
        } else if (!tokenColour(col->second, palette, colour, c)) {
            result = kSdkNotFound;
        } else if (id == "aio.AP_AOI_NOTICE") {
            // Areas only: the open figures of a notice are drawn by its line command.
            painter.fillPath(shape->area, hatchBrush(c, pxPerMm));
            if (width > 0) {
                painter.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(shape->area);
            }
        } else {
            painter.setPen(QPen(c, std::clamp(width * kLineUnitMm * pxPerMm, 1.0, 1000.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(shape->area);
            shape->strokeLines(painter);
        }
    } else if (id == "s52.QUESMRK1" || id == "s52.LC_QUESMRK1") {
        EngineEnv e;
        initEnv(e, painter, pxPerMm, palette, colour);
        if (!e.env.library) {
            result = kSdkNotImplemented;
        } else if (id == "s52.QUESMRK1") {
            ce::Symbol s;
            s.symbol = e.env.library->questionMarkSymbol();
            // A point notice's shape has bounds without size: shown is what counts, not the box's area.
            if (!shape->isEmpty() && s.symbol != ce::S52Library::kNone) ce::detail::paintSymbol(e.env, shape->bounds().center(), s);
        } else {
            ce::ComplexLine style;
            style.style = e.env.library->questionMarkLineStyle();
            if (style.style != ce::S52Library::kNone) {
                ce::detail::paintComplexLines(e.env, figures(*shape), style);
                for (const auto& f : shape->lines) {
                    painter.save();
                    if (f.clip) painter.setClipPath(*f.clip, Qt::IntersectClip);
                    ce::detail::paintComplexLines(e.env, {f.points}, style);
                    painter.restore();
                }
            }
        }
    } else if (id == "aio.AOI_NAME") {
        auto text = d.parameters.find("STRING");
        QColor ink, halo;
        if (text == d.parameters.end()) {
            result = kSdkWrongArgument;
        } else if (!tokenColour("CHBLK", palette, colour, ink) || !tokenColour("CHWHT", palette, colour, halo)) {
            result = kSdkNotFound;
        } else if (!text->second.empty()) {
            NameLook look;
            look.family = QString::fromStdString(d.font.family.empty() ? std::string("Sans") : d.font.family);
            look.pixelSize = static_cast<int>(std::lround(std::clamp(d.font.points * d.sizeFactor * dpi / kPointsPerInch, 1.0, 1000.0)));
            LegibleNameColours(ink, halo);
            look.ink = ink.rgba();
            look.halo = halo.rgba();
            look.haloPx = kHaloPx;
            NameImageCache& names = nameImages();
            names.usePaletteAndDpi(palette, dpi);
            const QString name = QString::fromStdString(text->second);
            // A name gives way to the names written before it in this drawing, halo and all: where its
            // place at the notice's centre is taken (two notices at one point, a buoy and its light) it
            // moves down by its own height, else up, right or left by its own size; with all of them taken
            // it is left out rather than overprinted. The shifts are whole pixels, so a name keeps the image
            // prepared for it. A pass that only collects the names to prepare takes no room: the drawing
            // pass after it places them.
            const QRectF box = names.collecting() || texts == nullptr ? QRectF() : names.boxOf(name, look, origin);
            if (box.isEmpty()) {
                names.draw(painter, name, look, origin);
            } else {
                const double down = std::ceil(box.height()), across = std::ceil(box.width());
                const QPointF at = box.topLeft();
                if (const auto placed = texts->Place(box.size(), {at, at + QPointF(0, down), at - QPointF(0, down), at + QPointF(across, 0),
                                                                  at - QPointF(across, 0)}))
                    names.draw(painter, name, look, origin + (*placed - at));
            }
        }
    } else {
        result = kSdkNotImplemented;
    }
    painter.restore();
    return result;
}

}  // namespace orveld::sdk::detail
