/*
 * Paints the weather layers of one chart picture with a QPainter. drawWeather turns the property
 * block into (class, type) entries, builds a Pass for the displayed time and runs the drawing
 * functions from the bottom layer to the top. Fills, isolines, pressure marks and alarm zones read
 * values sampled on a coarse pixel lattice, which the Pass computes at first use and shares; point
 * symbols query the data set at their own positions. The Pass also records the label boxes placed
 * so far, so the order of the layers decides which labels find room. Colours come from value ramps
 * dimmed for the palette.
 */
#include "platform/weather/WeatherRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>
#include <set>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "platform/chartengine/Player.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/weather/ConditionsInterpreter.h"

namespace orveld::weather {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;
constexpr int kFillStep = 6;       // pixels between lattice points of fills, isolines and the alarm zone
constexpr int kSymbolStep = 48;    // pixels between point symbols

QColor shade(QColor c, std::int32_t paletteType)
{
    const double f = paletteBrightness(paletteType);
    return QColor(static_cast<int>(c.red() * f), static_cast<int>(c.green() * f), static_cast<int>(c.blue() * f), c.alpha());
}

QColor ink(std::int32_t paletteType)
{
    // Symbols and labels: dark on the day chart, a dim grey on the dark ones.
    return paletteType >= 3 ? QColor(150, 150, 140) : QColor(20, 20, 30);
}
// The translucent box behind a label. textColour measures contrast against the same 20, 20, 20 as
// the dark variant here, so the two values have to change together.
QColor halo(std::int32_t paletteType) { return paletteType >= 3 ? QColor(20, 20, 20, 170) : QColor(255, 255, 255, 190); }

// Relative luminance of an sRGB colour, 0 for black to 1 for white: each channel is made linear
// first, then weighted by how bright the eye sees it. textColour builds its contrast ratio from
// this; the alpha is ignored.
double luminance(QColor c)
{
    const auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// A text of the layer (isobar values, H and L marks, names) on the dark charts: the line or mark colour is
// dimmed with the chart and would vanish into it, so the text keeps its hue but is lightened (then towards
// white) just until it reads at 3:1 on the chart's dark background and on the label halo. By day it stands as
// it is.
QColor textColour(QColor c, std::int32_t paletteType)
{
    if (paletteType < 3) return c;
    const double backdrop = luminance(QColor(20, 20, 20));   // the halo; the chart's own background is darker
    // The contrast ratio of two luminances, each raised by 0.05, with the lighter one on top. The
    // threshold sits a little above the 3:1 aimed at.
    const auto reads = [&](QColor t) { return (luminance(t) + 0.05) / (backdrop + 0.05) >= 3.05; };
    if (reads(c)) return c;
    // The 1 in the list keeps the division by top below defined for pure black. Black cannot be
    // scaled up, so it stays black until t passes 1 and then turns grey by the mix with white.
    const int top = std::max({c.red(), c.green(), c.blue(), 1});
    // t in 0..1 scales the colour up to its brightest of the same hue, 1..2 mixes that with white.
    const auto at = [&](double t) {
        // For a colour whose brightest channel is 100, t = 1 gives k = 2.55 and lifts that channel
        // to 255 with the hue kept. From there w grows from 0 to 1 and t = 2 is plain white.
        const double k = 1.0 + std::min(t, 1.0) * (255.0 / top - 1.0), w = std::max(t - 1.0, 0.0);
        const auto ch = [&](int v) { return static_cast<int>(std::lround(std::min(255.0, v * k) * (1 - w) + 255.0 * w)); };
        return QColor(ch(c.red()), ch(c.green()), ch(c.blue()), c.alpha());
    };
    double lo = 0, hi = 2;
    // Bisection with lo as a shade that does not read and hi as one that does. It starts from the
    // colour itself, which failed the test above, and white, which passes; 24 halvings shrink the
    // interval from 2 to about 0.0000001.
    for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) / 2;
        (reads(at(mid)) ? hi : lo) = mid;
    }
    // hi is the end that has passed the test, so the result reads; lo might fall just short.
    return at(hi);
}

// An integer view property; the fallback stands in both for a property that is not set and for a
// value that does not convert to an integer.
std::int32_t viewInt(const WeatherDrawSettings& s, std::int32_t property, std::int32_t fallback)
{
    const auto it = s.viewProperties.find(property);
    if (it == s.viewProperties.end()) return fallback;
    return it->second.toInt32().value_or(fallback);
}

// The default unit property values: those of the presentation records' default units.
std::int32_t defaultUnit(std::int32_t type)
{
    switch (type) {
    case kTypeWind: return 2;          // m/s
    case kTypeCurrent: return 1;       // m/s
    case kTypeCycloneTrack:
    case kTypeCyclone: return 2;       // m/s
    default: return 0;
    }
}

std::int32_t viewUnit(std::int32_t type, const WeatherDrawSettings& s) { return viewInt(s, unitViewProperty(type), defaultUnit(type)); }

// A value in base units in a unit of the type (the unit property's value).
double convertToUnit(std::int32_t type, std::int32_t unit, double v)
{
    switch (type) {
    // Pressure is kept in pascals: 101325 becomes 1013.25 hPa, or about 760 mmHg for unit 1.
    case kTypePressure: case kTypePressureHL: return unit == 1 ? v * 0.00750062 : v * 0.01;
    // Temperatures are kept in kelvin: 273.15 gives 0 in Celsius, and 273.15 * 1.8 - 459.67 = 32
    // in Fahrenheit. An unknown unit number falls through to Celsius here, as unknown numbers do
    // to a default in the other cases.
    case kTypeTemperature: case kTypeDewPoint: case kTypeSeaTemperature: return unit == 1 ? v * 1.8 - 459.67 : unit == 2 ? v : v - 273.15;
    // The unit numbers differ between types: 2 is m/s for wind but cm/s for current. A new unit
    // has to be added here, in viewUnitName and, where it changes the spacing of isolines, in
    // lineStep.
    case kTypeWind: return unit == 0 ? v * 1.94254 : unit == 1 ? v * 2.23694 : unit == 3 ? beaufortForce(v) : v;
    case kTypeCurrent: return unit == 0 ? v * 1.94254 : unit == 2 ? v * 100.0 : v;
    case kTypeRain: return unit == 1 ? v * 0.03937007874015748 : v;
    case kTypeSwell: case kTypeWindWaves: case kTypeTotalWaves: case kTypeWaterLevel: return unit == 1 ? v * 3.280839895013123 : v;
    case kTypeCycloneTrack: case kTypeCyclone: return unit == 0 ? v * 1.94254 : unit == 1 ? v * 2.23694 : v;
    default: return v;
    }
}

// True when the type's point symbols are numbers.
bool numbersFor(std::int32_t type, const WeatherDrawSettings& s)
{
    switch (type) {
    case kTypeWind: case kTypeCurrent: case kTypeSwell: case kTypeWindWaves: case kTypeTotalWaves:
        // A property of 0 asks for numbers. Without the property the fallback of 1 selects arrows
        // or barbs.
        return viewInt(s, pointSymbolViewProperty(type), 1) == 0;
    default:
        return true;
    }
}

// The spacing of isolines in the unit shown, not in base units, because drawIsolines converts the
// samples before it looks for levels. A result of 0 means the type has no isolines.
double lineStep(std::int32_t type, const WeatherDrawSettings& s)
{
    switch (type) {
    case kTypePressure: return viewInt(s, kViewPressureUnit, 0) == 1 ? 3.0 : 4.0;
    case kTypeTemperature: case kTypeDewPoint: case kTypeSeaTemperature: return 2.0;
    // The step follows the unit, so that the levels are whole numbers in both: every 3 ft or every
    // metre.
    case kTypeSwell: case kTypeWindWaves: case kTypeTotalWaves: return viewInt(s, kViewWaveUnit, 0) == 1 ? 3.0 : 1.0;
    case kTypeIce: case kTypeCloud: return 20.0;
    case kTypeWaterLevel: return viewInt(s, kViewWaterLevelUnit, 0) == 1 ? 1.0 : 0.25;
    default: return 0.0;
    }
}

QColor lineColour(std::int32_t type)
{
    switch (type) {
    case kTypePressure: return QColor(40, 40, 60);
    case kTypeTemperature: case kTypeDewPoint: return QColor(150, 30, 30);
    case kTypeSeaTemperature: return QColor(0, 110, 120);
    case kTypeIce: return QColor(60, 110, 170);
    default: return QColor(20, 60, 140);
    }
}

// A point of the pixel lattice and where it lies on the earth.
struct Lattice {
    // Pixels between neighbouring points; point (c, r) lies at pixel (c * step, r * step).
    int step = 1;
    int cols = 0;
    int rows = 0;
    bool separable = false;          // no rotation: latitude by row, longitude by column
    // Filled only when separable, one entry per row and per column. Read positions through latAt
    // and lonAt, or check separable first, since the unused pair of vectors stays empty.
    std::vector<double> rowLat, colLon;
    std::vector<double> lat, lon;    // per point when not separable (NaN off the projection)

    [[nodiscard]] std::size_t size() const { return static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows); }
    [[nodiscard]] double latAt(int c, int r) const
    {
        return separable ? rowLat[static_cast<std::size_t>(r)] : lat[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
    }
    [[nodiscard]] double lonAt(int c, int r) const
    {
        return separable ? colLon[static_cast<std::size_t>(c)] : lon[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
    }
};

// Works out the geographic position of each lattice point by inverting the projection at its
// pixel.
Lattice makeLattice(const chartengine::DrawContext& ctx, int step)
{
    Lattice l;
    l.step = step;
    const int w = ctx.size.width(), h = ctx.size.height();
    // Two more than the whole steps, so that the last point lies at or past the edge and the cells
    // cover the whole picture. A width of 100 with step 6 gives 16 + 2 = 18 columns, the last at
    // pixel 102.
    l.cols = w / step + 2;
    l.rows = h / step + 2;
    const auto degrees = [&](double x, double y, double& la, double& lo) {
        const auto g = ctx.fromPixel(QPointF(x, y));
        if (!g) {
            // NaN marks a pixel that has no place on the earth.
            la = lo = std::numeric_limits<double>::quiet_NaN();
            return;
        }
        la = nrm2deg(g->y);
        lo = nrm2deg(g->x);
    };
    // In an unrotated view a row shares one latitude and a column one longitude, so the projection
    // is inverted once per row and once per column. A picture of 1080 by 720 at step 6 has 182
    // columns and 122 rows: 304 inversions instead of 22204.
    l.separable = ctx.viewport.GetRotation() == 0.0;
    if (l.separable) {
        l.rowLat.resize(static_cast<std::size_t>(l.rows));
        l.colLon.resize(static_cast<std::size_t>(l.cols));
        double dummy = 0;
        // Rows are probed along the vertical middle of the picture and columns along the
        // horizontal middle; dummy takes the coordinate that is not wanted.
        for (int r = 0; r < l.rows; ++r) degrees(w / 2.0, r * step, l.rowLat[static_cast<std::size_t>(r)], dummy);
        for (int c = 0; c < l.cols; ++c) degrees(c * step, h / 2.0, dummy, l.colLon[static_cast<std::size_t>(c)]);
    } else {
        l.lat.resize(l.size());
        l.lon.resize(l.size());
        for (int r = 0; r < l.rows; ++r)
            for (int c = 0; c < l.cols; ++c) {
                const std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(l.cols) + static_cast<std::size_t>(c);
                degrees(c * step, r * step, l.lat[k], l.lon[k]);
            }
    }
    return l;
}

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// One attribute of one type sampled on the lattice (base units, NaN where there is no value).
std::vector<float> sampleLattice(const WeatherDataSet& data, std::int32_t type, std::int32_t attribute, double utc, const Lattice& l)
{
    // Starts with no value anywhere; points that no field covers keep NaN, and the drawing
    // functions leave them blank.
    std::vector<float> out(l.size(), kNone);
    for (const auto& f : data.fields()) {
        if (f->type != type || !f->grid) continue;
        // A field that yields no weight for this time is passed over, and a later field of the
        // same type may still supply the values.
        const auto tw = fieldTimeWeight(*f, utc);
        if (!tw) continue;
        const GridGeometry& g = *f->grid;
        // For such an attribute the other components need not be sampled, which saves work at each
        // lattice point.
        const bool scalar = attributeIsFirstComponent(type, attribute);
        const auto fill = [&](std::size_t k, const GridCell& cell) {
            // The first field in the data set's order that gives a value at a point wins; later
            // ones fill the gaps it left. Reordering the fields would therefore change the picture
            // where they overlap.
            if (!std::isnan(out[k])) return;
            if (scalar) {
                // The value is the first component: sample it alone.
                double v = 0;
                if (componentAt(*f, *tw, 0, cell, v)) out[k] = static_cast<float>(v);
                return;
            }
            const auto comp = sampleAt(*f, *tw, cell);
            if (!comp) return;
            if (const auto v = fieldAttribute(type, attribute, *comp)) out[k] = static_cast<float>(*v);
        };
        // Grid cells are found once per column and once per row and then combined, in place of a
        // full search for each point.
        if (l.separable) {
            std::vector<GridCell> cols(static_cast<std::size_t>(l.cols)), rows(static_cast<std::size_t>(l.rows));
            std::vector<char> colOk(cols.size()), rowOk(rows.size());
            for (std::size_t c = 0; c < cols.size(); ++c) colOk[c] = locateLongitude(g, l.colLon[c], cols[c]);
            for (std::size_t r = 0; r < rows.size(); ++r) rowOk[r] = locateLatitude(g, l.rowLat[r], rows[r]);
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (!rowOk[r]) continue;
                for (std::size_t c = 0; c < cols.size(); ++c) {
                    if (!colOk[c]) continue;
                    // The column's cell carries the place and weight in longitude; the row
                    // supplies the latitude indices j0 and j1 and the weight wy. Both halves are
                    // needed before the cell is sampled.
                    GridCell cell = cols[c];
                    cell.j0 = rows[r].j0;
                    cell.j1 = rows[r].j1;
                    cell.wy = rows[r].wy;
                    fill(r * cols.size() + c, cell);
                }
            }
        } else {
            for (std::size_t k = 0; k < l.size(); ++k) {
                GridCell cell;
                if (locateOnGrid(g, l.lat[k], l.lon[k], cell)) fill(k, cell);
            }
        }
    }
    return out;
}

// The painter's state while a block is drawn.
struct Pass {
    QPainter* p = nullptr;
    const chartengine::DrawContext* ctx = nullptr;
    const WeatherDataSet* data = nullptr;
    const WeatherDrawSettings* settings = nullptr;
    // The time to draw, in the data's own frame: the displayed time less the offset.
    double utc = 0;
    // The displayed time's distance from utc, in days; drawSymbols hands it on with its value
    // queries.
    double offset = 0;
    std::int32_t palette = 0;
    std::optional<Lattice> lattice;
    // Samples by (type, attribute), kept for this pass only, because they depend on its time and
    // view.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<float>> sampled;
    // Forced labels are entered here too, so a later label that is not forced keeps clear of them.
    std::vector<QRectF> labels;   // occupied by labels already drawn

    // Built at the first call, so a block with nothing but arrows or cyclones never pays for it.
    // It is not replaced during the pass, so references to it stay valid.
    const Lattice& grid()
    {
        if (!lattice) lattice = makeLattice(*ctx, kFillStep);
        return *lattice;
    }
    // The samples of one attribute, taken at the first request. A std::map does not move its
    // elements when others are added, so a reference returned here holds while further attributes
    // are sampled.
    const std::vector<float>& values(std::int32_t type, std::int32_t attribute)
    {
        auto it = sampled.find({type, attribute});
        if (it == sampled.end()) it = sampled.emplace(std::pair{type, attribute}, sampleLattice(*data, type, attribute, utc, grid())).first;
        return it->second;
    }
    [[nodiscard]] int width() const { return ctx->size.width(); }
    [[nodiscard]] int height() const { return ctx->size.height(); }
};

void drawImageOverLattice(Pass& pass, const QImage& image)
{
    const Lattice& l = pass.grid();
    pass.p->save();
    pass.p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double half = l.step / 2.0;
    // The image has one pixel per lattice point. Moving it by half a step puts each pixel's centre
    // on its point: with step 6 the first pixel spans -3 to 3 and is centred on 0. Without this
    // the fill would sit half a cell off the isolines.
    pass.p->drawImage(QRectF(-half, -half, l.cols * static_cast<double>(l.step), l.rows * static_cast<double>(l.step)), image);
    pass.p->restore();
}

// Colours the samples into an image of one pixel per lattice point and lets Qt's smooth scaling
// blend between them. Types without a display attribute or a ramp draw nothing.
void drawFill(Pass& pass, std::int32_t type)
{
    const std::int32_t attribute = displayAttribute(type);
    const RampTable ramp(fillRamp(type, pass.palette));
    if (attribute == 0 || ramp.empty()) return;
    const auto& v = pass.values(type, attribute);
    const Lattice& l = pass.grid();
    QImage image(l.cols, l.rows, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bool any = false;
    for (int r = 0; r < l.rows; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int c = 0; c < l.cols; ++c) {
            const float x = v[static_cast<std::size_t>(r) * static_cast<std::size_t>(l.cols) + static_cast<std::size_t>(c)];
            if (std::isnan(x)) continue;
            // The image format holds premultiplied colours, so the ramp's plain colour has to be
            // converted. Points without a value stay transparent.
            line[c] = qPremultiply(ramp.rgba(x));
            any = true;
        }
    }
    if (any) drawImageOverLattice(pass, image);
}

// The font of a kind of label with its metrics. The painter is given the font once per kind
// (useLabelFont), not per label: each setFont makes the painter look the font up again.
struct LabelFont {
    explicit LabelFont(const QFont& f) : font(f), metrics(f) {}
    QFont font;
    QFontMetricsF metrics;
    [[nodiscard]] qreal advance(const QString& text) const { return metrics.horizontalAdvance(text); }
};
void useLabelFont(Pass& pass, const LabelFont& f) { pass.p->setFont(f.font); }

// A label with a halo box, in the painter's font (useLabelFont: the font measured as advance); false when
// it would overlap a label already drawn.
bool drawLabel(Pass& pass, QPointF centre, const QString& text, qreal advance, const LabelFont& font, QColor colour, bool force = false)
{
    // The text's width plus two pixels on either side. The painter's current font must be the one
    // measured, or the text will not fit its box.
    QRectF box(0, 0, advance + 4, font.metrics.height());
    box.moveCenter(centre);
    // A forced label skips both tests below: it may overlap others or run past the edge. Symbol
    // values, pressure marks and cyclone names use this, as they belong to a fixed place.
    if (!force) {
        if (box.left() < 2 || box.top() < 2 || box.right() > pass.width() - 2 || box.bottom() > pass.height() - 2) return false;
        // The box is widened by 30 pixels left and right and 12 above and below, so labels keep a
        // distance and do not merely avoid touching.
        const QRectF room = box.adjusted(-30, -12, 30, 12);
        for (const QRectF& r : pass.labels)
            if (r.intersects(room)) return false;
    }
    pass.labels.push_back(box);
    // The pen and brush are not put back: afterwards the pen has the label's colour and the brush
    // the halo's. A caller that goes on drawing shapes has to set its own again, as drawSymbols
    // does.
    pass.p->setPen(Qt::NoPen);
    pass.p->setBrush(halo(pass.palette));
    pass.p->drawRoundedRect(box, 2, 2);
    pass.p->setPen(colour);
    pass.p->drawText(box, Qt::AlignCenter, text);
    return true;
}
// Measures the text on each call; where one text is placed many times, the form above takes a
// width measured once.
bool drawLabel(Pass& pass, QPointF centre, const QString& text, const LabelFont& font, QColor colour, bool force = false)
{
    return drawLabel(pass, centre, text, font.advance(text), font, colour, force);
}

QString number(double v, int decimals) { return QString::number(v, 'f', decimals); }

// std::ceil for a finite quotient, without its library call (one per lattice cell).
long ceilToLong(double q)
{
    // The cast cuts towards zero, which already is the ceiling for negative fractions: -2.3 gives
    // -2. Only positive fractions need one more: 2.3 gives 2, then 3. A whole number stays as it
    // is.
    const auto n = static_cast<long>(q);
    return q > static_cast<double>(n) ? n + 1 : n;
}

// Marching squares: each lattice cell is tested against the levels between its lowest and highest
// corner and adds one or two short segments per level. The segments are collected by level, drawn
// together and then labelled.
void drawIsolines(Pass& pass, std::int32_t type)
{
    const std::int32_t attribute = displayAttribute(type);
    const double step = lineStep(type, *pass.settings);
    if (attribute == 0 || step <= 0) return;
    const auto& base = pass.values(type, attribute);
    const Lattice& l = pass.grid();
    std::vector<double> v(base.size());
    const std::int32_t unit = viewUnit(type, *pass.settings);
    // Converted before the levels are chosen, so lines fall on multiples of the step in the unit
    // shown. Converting afterwards would label them with odd numbers.
    for (std::size_t k = 0; k < base.size(); ++k) v[k] = std::isnan(base[k]) ? std::nan("") : convertToUnit(type, unit, base[k]);
    // Keyed by the multiple n and not by the level, so that all cells file a level under exactly
    // the same key.
    std::map<long, std::vector<QLineF>> levels;
    const auto at = [&](int c, int r) { return v[static_cast<std::size_t>(r) * static_cast<std::size_t>(l.cols) + static_cast<std::size_t>(c)]; };
    const double s = l.step;
    for (int r = 0; r + 1 < l.rows; ++r) {
        for (int c = 0; c + 1 < l.cols; ++c) {
            const double a = at(c, r), b = at(c + 1, r), d = at(c + 1, r + 1), e = at(c, r + 1);   // corners clockwise from top left
            // A cell with a missing corner is left out, so lines end at the border of the data
            // instead of running into guessed values.
            if (std::isnan(a) || std::isnan(b) || std::isnan(d) || std::isnan(e)) continue;
            const double lo = std::min({a, b, d, e}), hi = std::max({a, b, d, e});
            // With corners from 1010.5 to 1013 and a step of 4, lo / step is 252.6, so n starts at
            // 253 for the level 1012; the next, 1016, lies above hi and ends the loop.
            for (long n = ceilToLong(lo / step); n * step <= hi; ++n) {
                const double level = n * step;
                // One bit per corner at or above the level: top left 8, top right 4, bottom right
                // 2, bottom left 1. A corner exactly on the level counts as high in each cell that
                // shares it, so the segments of neighbouring cells meet.
                const int code = (a >= level ? 8 : 0) | (b >= level ? 4 : 0) | (d >= level ? 2 : 0) | (e >= level ? 1 : 0);
                if (code == 0 || code == 15) continue;
                const double x0 = c * s, y0 = r * s;
                // Where the level crosses an edge, as a fraction from p to q: level 1012 between
                // 1010 and 1014 gives 0.5. All four edges are computed though not all are crossed,
                // so equal ends must not divide by zero and results outside 0..1 are clamped.
                const auto cut = [level](double p, double q) { return q == p ? 0.5 : std::clamp((level - p) / (q - p), 0.0, 1.0); };
                const QPointF top(x0 + cut(a, b) * s, y0), right(x0 + s, y0 + cut(b, d) * s);
                const QPointF bottom(x0 + cut(e, d) * s, y0 + s), left(x0, y0 + cut(a, e) * s);
                auto& out = levels[n];
                switch (code) {
                // A code and its complement (they add up to 15) have the same boundary with high
                // and low swapped, so they share a segment.
                case 1: case 14: out.emplace_back(left, bottom); break;
                case 2: case 13: out.emplace_back(bottom, right); break;
                case 3: case 12: out.emplace_back(left, right); break;
                case 4: case 11: out.emplace_back(top, right); break;
                case 6: case 9: out.emplace_back(top, bottom); break;
                case 7: case 8: out.emplace_back(left, top); break;
                case 5: case 10: {
                    // A saddle: the cell's mean decides how the two crossings pair.
                    const bool centreHigh = (a + b + d + e) / 4.0 >= level;
                    // Code 5 has its high corners at top right and bottom left. A high centre
                    // joins them, so the segments cut off the low corners at top left and bottom
                    // right. Code 10 with a low centre cuts off the same two corners, there as the
                    // high ones.
                    if ((code == 5) == centreHigh) {
                        out.emplace_back(left, top);
                        out.emplace_back(bottom, right);
                    } else {
                        out.emplace_back(left, bottom);
                        out.emplace_back(top, right);
                    }
                    break;
                }
                default: break;
                }
            }
        }
    }
    const QColor colour = shade(lineColour(type), pass.palette);
    pass.p->save();
    pass.p->setRenderHint(QPainter::Antialiasing, true);
    pass.p->setPen(QPen(colour, type == kTypePressure ? 1.4 : 1.1));
    // All lines go down before the first label, so that no line is drawn across a label's box.
    for (const auto& [n, lines] : levels) pass.p->drawLines(lines.data(), static_cast<int>(lines.size()));
    QFont f("DejaVu Sans");
    f.setPixelSize(10);
    const LabelFont font(f);
    useLabelFont(pass, font);
    const int decimals = step < 1 ? 2 : 0;
    const QColor labelColour = textColour(colour, pass.palette);
    for (const auto& [n, lines] : levels) {
        const QString text = number(n * step, decimals);
        const qreal advance = font.advance(text);
        int placed = 0;
        // Segments are stored in the order the cells were scanned. Trying every seventh from a
        // third of the way in spreads the labels: of 90 segments it tries 30, 37, 44 and so on,
        // until six have found room. A line with no room stays unlabelled.
        for (std::size_t i = lines.size() / 3; i < lines.size() && placed < 6; i += 7)
            if (drawLabel(pass, lines[i].center(), text, advance, font, labelColour)) ++placed;
    }
    pass.p->restore();
}

// The screen direction of a bearing at a pixel (unit vector, y down).
QPointF screenBearing(const chartengine::DrawContext& ctx, double lat, double lon, double bearing)
{
    // GeoPoint takes the longitude first, and both coordinates in the projection's own units,
    // hence deg2nrm.
    const QPointF a = ctx.toPixel(GeoPoint{deg2nrm(lon), deg2nrm(lat)});
    // North on the screen is found by projecting a second point slightly further north, so the
    // result follows the rotation of the view and the local shape of the projection.
    const QPointF b = ctx.toPixel(GeoPoint{deg2nrm(lon), deg2nrm(std::min(lat + 0.05, 89.9))});
    QPointF north = b - a;
    const double len = std::hypot(north.x(), north.y());
    // If both points fall on the same pixel position there is no direction to take; up serves as
    // north then.
    north = len > 0 ? north / len : QPointF(0, -1);
    // A quarter turn clockwise on a screen whose y runs down: north (0, -1) gives east (1, 0).
    const QPointF east(-north.y(), north.x());
    return std::sin(bearing * kRad) * east + std::cos(bearing * kRad) * north;
}

// The arrow is centred on its point and dir must have length 1. The tip, 7 pixels long and 7 wide,
// is filled with the painter's current brush, which the caller has to set.
void drawArrow(QPainter* p, QPointF centre, QPointF dir, double length)
{
    const QPointF tail = centre - dir * (length / 2), head = centre + dir * (length / 2);
    p->drawLine(tail, head);
    const QPointF side(-dir.y(), dir.x());
    QPolygonF tip;
    tip << head << head - dir * 7 + side * 3.5 << head - dir * 7 - side * 3.5;
    p->drawPolygon(tip);
}

// A wind barb in knots at the point, the staff towards where the wind comes from.
void drawBarb(QPainter* p, QPointF at, QPointF towardsSource, double knots, bool southern)
{
    // Barbs count in fives: 67 knots is drawn as 65. Below 2.5 knots the result is 0, and a small
    // circle stands for calm.
    const double rounded = std::round(knots / 5.0) * 5.0;
    if (rounded < 5) {
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(at, 4, 4);
        return;
    }
    const double staff = 30;
    const QPointF end = at + towardsSource * staff;
    p->drawLine(at, end);
    // Feathers on the clockwise side in the northern hemisphere.
    QPointF side(-towardsSource.y(), towardsSource.x());
    if (!southern) side = -side;
    const QPointF feather = side * 12 + towardsSource * 5;
    // The rounded speed is split into pennants of 50, feathers of 10 and a half feather of 5, from
    // the outer end of the staff inwards. 65 knots gives one of each.
    int remaining = static_cast<int>(rounded);
    double along = staff;
    while (remaining >= 50) {
        const QPointF base = at + towardsSource * along;
        QPolygonF pennant;
        pennant << base << base + feather << base - towardsSource * 6;
        // Changes the painter's brush, as the calm circle above does; the caller sets its own
        // again.
        p->setBrush(p->pen().color());
        p->drawPolygon(pennant);
        // A pennant takes 6 pixels of the staff, so a step of 7 leaves a gap of one.
        along -= 7;
        remaining -= 50;
    }
    while (remaining >= 10) {
        const QPointF base = at + towardsSource * along;
        p->drawLine(base, base + feather);
        along -= 4.5;
        remaining -= 10;
    }
    if (remaining >= 5) {
        // along still equals the full staff only if nothing has been drawn yet, that is at 5
        // knots. The lone half feather is moved in from the end of the staff, so it is not taken
        // for a full one.
        if (along == staff) along -= 4.5;
        const QPointF base = at + towardsSource * along;
        p->drawLine(base, base + feather / 2);
    }
}

void drawCycloneMark(QPainter* p, QPointF at, QColor colour, bool southern)
{
    p->setPen(QPen(colour, 2));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(at, 5, 5);
    QPainterPath arms;
    // The sign mirrors both arms left to right, so the symbol turns the other way south of the
    // equator.
    const double s = southern ? -1 : 1;
    arms.moveTo(at + QPointF(0, -5));
    arms.quadTo(at + QPointF(-8 * s, -12), at + QPointF(-12 * s, -4));
    arms.moveTo(at + QPointF(0, 5));
    arms.quadTo(at + QPointF(8 * s, 12), at + QPointF(12 * s, 4));
    p->drawPath(arms);
}

void drawSymbols(Pass& pass, std::int32_t type)
{
    const WeatherDrawSettings& s = *pass.settings;
    const QColor colour = ink(pass.palette);
    QFont f("DejaVu Sans");
    f.setPixelSize(10);
    const LabelFont font(f);
    QPainter* p = pass.p;
    p->save();
    useLabelFont(pass, font);
    p->setRenderHint(QPainter::Antialiasing, true);
    // A pen of one pixel: Qt draws it by its fast line path, several times faster than any wider pen. The
    // thousands of barb strokes of a full screen cost a third of the time, for lines a fifth of a pixel thinner.
    const QPen pen(colour, 1.0);
    p->setPen(pen);
    p->setBrush(colour);
    const bool numbers = numbersFor(type, s);
    const std::int32_t attribute = displayAttribute(type);
    const int w = pass.width(), h = pass.height();
    // Symbols sit on a fixed screen raster at 24, 72, 120 and so on, so their spacing does not
    // depend on the zoom.
    for (int y = kSymbolStep / 2; y < h; y += kSymbolStep) {
        for (int x = kSymbolStep / 2; x < w; x += kSymbolStep) {
            const auto g = pass.ctx->fromPixel(QPointF(x, y));
            if (!g) continue;
            const double lat = nrm2deg(g->y), lon = nrm2deg(g->x);
            // Asks the data set at the symbol's exact position, without the lattice, so symbols do
            // not depend on its spacing. The result is empty where there is no value.
            const auto value = [&](std::int32_t attr) { return pass.data->value(type, attr, pass.utc, lat, lon, 0.0, pass.offset).toDouble(); };
            const QPointF at(x, y);
            if (numbers || attribute == 0) {
                if (attribute == 0) continue;
                const auto v = value(attribute);
                if (!v) continue;
                const double shown = toViewUnit(type, *v, s);
                // One decimal below 10, none from there on: 4.26 is shown as 4.3 and 12.6 as 13.
                // Pressure, ice and cloud never get a decimal.
                const int decimals = std::fabs(shown) < 10 && type != kTypePressure && type != kTypeIce && type != kTypeCloud ? 1 : 0;
                (void)drawLabel(pass, at, number(shown, decimals), font, colour, true);
                // drawLabel has left its own pen and brush on the painter; the next symbol needs
                // these.
                p->setPen(pen);
                p->setBrush(colour);
                continue;
            }
            const bool waves = type == kTypeSwell || type == kTypeWindWaves || type == kTypeTotalWaves;
            const auto direction = value(waves ? kAttrWaveDirection : kAttrDirection);
            const auto size = value(waves ? kAttrWaveHeight : kAttrSpeed);
            // A direction without a size, or the reverse, draws nothing.
            if (!direction || !size) continue;
            // Barbs stand for knots and are drawn only when knots are the chosen unit. With no
            // unit set the default is m/s, and wind appears as arrows.
            if (type == kTypeWind && viewInt(s, kViewWindUnit, defaultUnit(type)) == 0) {
                // The wind's direction is where it comes from, which is the way the staff points,
                // so it is used without the half turn the arrows need. The speed is passed in
                // knots.
                drawBarb(p, at, screenBearing(*pass.ctx, lat, lon, *direction), *size * 1.94254, lat < 0);
                p->setBrush(colour);
                continue;
            }
            // Arrows point where the flow goes: wind and waves away from where they come from.
            const double towards = type == kTypeCurrent ? *direction : *direction + 180.0;
            // Lengths use the base units whatever unit is shown, so changing the unit does not
            // resize the arrows. Wind of 10 m/s gives 12 + 15 = 27 pixels, waves of 2 m give 22
            // and a current of 1 m/s gives 26; all stay within 14 to 40.
            const double length = type == kTypeWind ? std::clamp(12.0 + *size * 1.5, 14.0, 40.0)
                                  : waves          ? std::clamp(14.0 + *size * 4.0, 14.0, 40.0)
                                                   : std::clamp(14.0 + *size * 12.0, 14.0, 40.0);
            drawArrow(p, at, screenBearing(*pass.ctx, lat, lon, towards), length);
        }
    }
    p->restore();
}

// Marks a point of a coarser lattice as a high or low when no point within six steps in each
// direction beats it.
void drawHighsAndLows(Pass& pass)
{
    const auto& base = pass.values(kTypePressure, kAttrPressure);
    const Lattice& l = pass.grid();
    constexpr int kSub = 3;       // every third lattice point: 18 px
    constexpr int kRadius = 6;    // ~108 px around a high or a low
    // Rounded up, so the last partial step counts: 182 lattice columns give 61, and the last index
    // 60 * 3 = 180 still lies inside.
    const int cols = (l.cols + kSub - 1) / kSub, rows = (l.rows + kSub - 1) / kSub;
    const auto at = [&](int c, int r) { return base[static_cast<std::size_t>(r * kSub) * static_cast<std::size_t>(l.cols) + static_cast<std::size_t>(c * kSub)]; };
    QFont big("DejaVu Sans");
    big.setPixelSize(20);
    big.setBold(true);
    QFont smallFont("DejaVu Sans");
    smallFont.setPixelSize(10);
    const LabelFont small(smallFont);
    QPainter* p = pass.p;
    p->save();
    // The margin of kRadius keeps the neighbourhood reads below inside the samples. No mark can
    // therefore appear close to the picture's edge, and a very small picture gets none.
    for (int r = kRadius; r < rows - kRadius; ++r) {
        for (int c = kRadius; c < cols - kRadius; ++c) {
            const float v = at(c, r);
            if (std::isnan(v)) continue;
            // On a slope a point has a higher and a lower one right beside it: most points are settled by
            // their eight neighbours (by the same rules as below) before the whole neighbourhood is read.
            bool nearHigh = true, nearLow = true;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    const float u = at(c + dc, r + dr);
                    const bool earlier = dr < 0 || (dr == 0 && dc < 0);
                    // Comparisons with NaN are false, so a missing neighbour rules nothing out
                    // here; the full search below deals with it.
                    if (u > v || (earlier && u == v)) nearHigh = false;
                    if (u < v || (earlier && u == v)) nearLow = false;
                }
            if (!nearHigh && !nearLow) continue;
            bool high = true, low = true;
            for (int dr = -kRadius; dr <= kRadius && (high || low); ++dr) {
                for (int dc = -kRadius; dc <= kRadius; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    const float u = at(c + dc, r + dr);
                    if (std::isnan(u)) {
                        // One missing value in the neighbourhood rejects the point, because the
                        // true extreme might lie in the gap. This keeps false marks off the border
                        // of the data.
                        high = low = false;
                        break;
                    }
                    // Ties go to the earlier point, so a flat top gives one mark.
                    const bool earlier = dr < 0 || (dr == 0 && dc < 0);
                    if (u > v || (earlier && u == v)) high = false;
                    if (u < v || (earlier && u == v)) low = false;
                    if (!high && !low) break;   // decided: neither (a missing point further on changes nothing)
                }
            }
            if (!high && !low) continue;
            const QPointF centre(c * kSub * l.step, r * kSub * l.step);
            // high and low cannot both be true here: the tie rule would need the earlier
            // neighbours to be strictly lower and strictly higher at once.
            const QColor colour = textColour(shade(high ? QColor(20, 60, 190) : QColor(200, 30, 30), pass.palette), pass.palette);
            p->setPen(colour);
            p->setFont(big);
            p->drawText(QRectF(centre.x() - 15, centre.y() - 16, 30, 24), Qt::AlignCenter, high ? "H" : "L");
            // The big font was set for the letter, and drawLabel writes in the painter's font
            // while measuring with the one passed in, so the small font must be set again first.
            useLabelFont(pass, small);
            (void)drawLabel(pass, centre + QPointF(0, 14), number(toViewUnit(kTypePressure, v, *pass.settings), 0), small, colour, true);
        }
    }
    p->restore();
}

void drawCyclones(Pass& pass, bool tracks, bool marks)
{
    QPainter* p = pass.p;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    const QColor colour = shade(QColor(200, 0, 120), pass.palette);
    QFont f("DejaVu Sans");
    f.setPixelSize(11);
    f.setBold(true);
    const LabelFont font(f);
    useLabelFont(pass, font);
    const double width = pass.width();
    for (const Cyclone& c : pass.data->cyclones()) {
        if (tracks) {
            for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
                const CyclonePoint& a = c.points[i];
                const CyclonePoint& b = c.points[i + 1];
                const QPointF pa = pass.ctx->toPixel(GeoPoint{deg2nrm(a.longitude), deg2nrm(a.latitude)});
                const QPointF pb = pass.ctx->toPixel(GeoPoint{deg2nrm(b.longitude), deg2nrm(b.latitude)});
                // Two neighbouring fixes further apart than the picture is wide mean that the
                // track wraps round the earth; joining them would draw a line right across the
                // chart.
                if (std::fabs(pa.x() - pb.x()) > width) continue;   // across the far side of the earth
                QPen pen(colour, 2);
                // A leg is dashed when its end lies after the displayed time, so the leg the
                // cyclone is on at that moment is dashed as a whole. The tolerance keeps a fix at
                // exactly the displayed time solid.
                if (b.time > pass.utc + kSameTimeDays) pen.setStyle(Qt::DashLine);
                p->setPen(pen);
                p->drawLine(pa, pb);
            }
            p->setPen(Qt::NoPen);
            p->setBrush(colour);
            for (const CyclonePoint& q : c.points) p->drawEllipse(pass.ctx->toPixel(GeoPoint{deg2nrm(q.longitude), deg2nrm(q.latitude)}), 2.5, 2.5);
        }
        if (marks) {
            const auto fix = cycloneAt(c, pass.utc);
            // A cyclone without a position at this time gets no mark, though its track has been
            // drawn above if asked for.
            if (!fix) continue;
            const QPointF at = pass.ctx->toPixel(GeoPoint{deg2nrm(fix->point.longitude), deg2nrm(fix->point.latitude)});
            drawCycloneMark(p, at, colour, fix->point.latitude < 0);
            if (!c.name.empty()) (void)drawLabel(pass, at + QPointF(0, 22), QString::fromLatin1(c.name.c_str()), font, textColour(colour, pass.palette), true);
        }
    }
    p->restore();
}

// Finds the lattice points where the expression holds, then paints them as a zone, as warning
// triangles or both. Calling it twice in one pass samples nothing again, because the Pass keeps
// the samples.
void drawAlarmZone(Pass& pass, const std::string& expression, bool fill, bool marks)
{
    const auto sets = parseAlarmExpression(expression);
    if (!sets || sets->empty()) return;
    const Lattice& l = pass.grid();
    std::vector<char> alarm(l.size(), 0);
    bool any = false;
    for (std::size_t k = 0; k < l.size(); ++k) {
        // The sets are alternatives and the terms within a set must all hold, so the first set
        // that holds settles the point.
        for (const AlarmSetExpression& set : *sets) {
            // Without this start value a set with no terms would hold everywhere and put the whole
            // picture in alarm.
            bool holds = !set.empty();
            for (const AlarmTermExpression& term : set) {
                const float v = pass.values(term.type, term.attribute)[k];
                // Where a value is missing the term counts as not met, so an area without data
                // shows no alarm.
                if (std::isnan(v) || !termHolds(term, v)) {
                    holds = false;
                    break;
                }
            }
            if (holds) {
                alarm[k] = 1;
                any = true;
                break;
            }
        }
    }
    if (!any) return;
    const QColor zone = shade(QColor(230, 0, 60, 130), pass.palette);
    if (fill) {
        QImage image(l.cols, l.rows, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QRgb rgba = qPremultiply(zone.rgba());
        for (int r = 0; r < l.rows; ++r) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
            for (int c = 0; c < l.cols; ++c)
                if (alarm[static_cast<std::size_t>(r) * static_cast<std::size_t>(l.cols) + static_cast<std::size_t>(c)]) line[c] = rgba;
        }
        drawImageOverLattice(pass, image);
    }
    if (marks) {
        QPainter* p = pass.p;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        const QColor mark = shade(QColor(210, 0, 40), pass.palette);
        for (int y = kSymbolStep / 2; y < pass.height(); y += kSymbolStep)
            for (int x = kSymbolStep / 2; x < pass.width(); x += kSymbolStep) {
                // The nearest lattice point: with step 6, pixel 24 gives (24 + 3) / 6 = 4, which
                // lies at pixel 24. The triangles use the raster of drawSymbols and so stand on
                // the same places as the symbols.
                const int c = std::clamp((x + l.step / 2) / l.step, 0, l.cols - 1), r = std::clamp((y + l.step / 2) / l.step, 0, l.rows - 1);
                if (!alarm[static_cast<std::size_t>(r) * static_cast<std::size_t>(l.cols) + static_cast<std::size_t>(c)]) continue;
                QPolygonF triangle;
                triangle << QPointF(x, y - 8) << QPointF(x + 8, y + 6) << QPointF(x - 8, y + 6);
                p->setPen(QPen(mark, 1.5));
                p->setBrush(QColor(255, 220, 0, 200));
                p->drawPolygon(triangle);
                // The stroke and the dot form an exclamation mark inside the triangle.
                p->drawLine(QPointF(x, y - 3), QPointF(x, y + 1));
                p->drawPoint(QPointF(x, y + 3.5));
            }
        p->restore();
    }
}

QColor rgba(int r, int g, int b, int a = 255) { return QColor(r, g, b, a); }

}  // namespace

// The attribute that fills, isolines and numbers show for a type. 0 means there is none, and the
// drawing functions skip the type.
std::int32_t displayAttribute(std::int32_t type)
{
    switch (type) {
    case kTypePressure: case kTypePressureHL: return kAttrPressure;
    case kTypeTemperature: case kTypeDewPoint: case kTypeSeaTemperature: return kAttrTemperature;
    case kTypeWind: case kTypeCurrent: return kAttrSpeed;
    case kTypeRain: return kAttrPrecipitation;
    case kTypeIce: return kAttrIce;
    case kTypeSwell: case kTypeWindWaves: case kTypeTotalWaves: return kAttrWaveHeight;
    case kTypeCloud: return kAttrCloud;
    case kTypeWaterLevel: return kAttrWaterLevel;
    default: return 0;
    }
}

double paletteBrightness(std::int32_t paletteType) { return paletteType == 4 ? 0.35 : paletteType == 3 ? 0.6 : 1.0; }

// The stops are in base units (pascals, kelvin, m/s, metres) and must ascend, since rampColour and
// RampTable search them in order. A change of the view unit does not touch them.
std::vector<RampStop> fillRamp(std::int32_t type, std::int32_t paletteType)
{
    std::vector<RampStop> r;
    switch (type) {
    case kTypePressure:
        r = {{96000, rgba(94, 60, 153, 120)}, {98000, rgba(59, 120, 194, 120)}, {100000, rgba(95, 182, 214, 115)},
             {101300, rgba(166, 217, 106, 110)}, {102500, rgba(254, 224, 139, 115)}, {104000, rgba(244, 109, 67, 120)},
             {105000, rgba(215, 48, 39, 125)}};
        break;
    case kTypeTemperature: case kTypeDewPoint: case kTypeSeaTemperature:
        r = {{233.15, rgba(49, 54, 149, 120)}, {253.15, rgba(69, 117, 180, 120)}, {263.15, rgba(116, 173, 209, 115)},
             {273.15, rgba(224, 243, 248, 110)}, {283.15, rgba(254, 224, 144, 115)}, {293.15, rgba(253, 174, 97, 120)},
             {303.15, rgba(244, 109, 67, 120)}, {313.15, rgba(165, 0, 38, 125)}};
        break;
    case kTypeWind:
        r = {{0, rgba(255, 255, 255, 40)}, {3.35, rgba(200, 235, 255, 90)}, {5.45, rgba(160, 224, 160, 110)},
             {7.95, rgba(240, 240, 128, 120)}, {10.75, rgba(255, 192, 64, 130)}, {13.85, rgba(255, 112, 48, 135)},
             {17.15, rgba(224, 48, 48, 140)}, {24.45, rgba(160, 32, 128, 145)}, {32.65, rgba(96, 0, 96, 150)}};
        break;
    case kTypeCurrent:
        r = {{0, rgba(198, 219, 239, 0)}, {0.25, rgba(198, 219, 239, 90)}, {0.5, rgba(107, 174, 214, 110)},
             {1.0, rgba(33, 113, 181, 125)}, {2.0, rgba(8, 48, 107, 140)}};
        break;
    case kTypeRain:
        // A first stop with alpha 0 lets the colour fade in, so areas without rain leave the chart
        // visible. Current, ice and cloud start the same way.
        r = {{0, rgba(198, 219, 239, 0)}, {0.1, rgba(198, 219, 239, 70)}, {1, rgba(107, 174, 214, 110)},
             {4, rgba(33, 113, 181, 130)}, {10, rgba(106, 81, 163, 150)}};
        break;
    case kTypeIce:
        r = {{0, rgba(224, 240, 255, 0)}, {15, rgba(224, 240, 255, 80)}, {50, rgba(192, 216, 240, 140)}, {100, rgba(255, 255, 255, 210)}};
        break;
    case kTypeSwell: case kTypeWindWaves: case kTypeTotalWaves:
        r = {{0, rgba(224, 243, 248, 40)}, {1, rgba(171, 217, 233, 90)}, {2, rgba(116, 173, 209, 110)}, {3, rgba(254, 224, 144, 120)},
             {4, rgba(253, 174, 97, 125)}, {6, rgba(244, 109, 67, 130)}, {9, rgba(215, 48, 39, 140)}, {14, rgba(127, 0, 0, 150)}};
        break;
    case kTypeCloud:
        r = {{0, rgba(128, 128, 128, 0)}, {100, rgba(110, 110, 110, 160)}};
        break;
    case kTypeWaterLevel:
        // Transparent at 0, turning blue below and red above, so only departures from the zero
        // level are coloured.
        r = {{-1, rgba(33, 102, 172, 130)}, {0, rgba(247, 247, 247, 0)}, {1, rgba(178, 24, 43, 130)}};
        break;
    case kTypeAlarmZone:
        r = {{0, rgba(230, 0, 60, 130)}};
        break;
    default:
        break;
    }
    for (RampStop& s : r) s.colour = shade(s.colour, paletteType);
    return r;
}

// Values beyond the ends take the end colours; between two stops all four channels are mixed
// linearly. Wind of 4.4 lies halfway between 3.35 and 5.45, so red goes from 200 to 180 and alpha
// from 90 to 100.
QColor rampColour(const std::vector<RampStop>& ramp, double v)
{
    if (ramp.empty()) return Qt::transparent;
    if (v <= ramp.front().value) return ramp.front().colour;
    if (v >= ramp.back().value) return ramp.back().colour;
    for (std::size_t i = 1; i < ramp.size(); ++i) {
        if (v > ramp[i].value) continue;
        const RampStop& a = ramp[i - 1];
        const RampStop& b = ramp[i];
        const double t = (v - a.value) / (b.value - a.value);
        const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
        return QColor(mix(a.colour.red(), b.colour.red()), mix(a.colour.green(), b.colour.green()), mix(a.colour.blue(), b.colour.blue()),
                      mix(a.colour.alpha(), b.colour.alpha()));
    }
    return ramp.back().colour;
}

namespace {
// std::lround's rounding (halves away from zero) without its library call.
int roundHalfAway(double x)
{
    const double m = std::fabs(x);
    const auto whole = static_cast<long long>(m);
    const int r = static_cast<int>(m - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole);
    return x < 0 ? -r : r;
}
}  // namespace

RampColours::RampColours(const std::vector<RampStop>& ramp)
{
    m_stops.reserve(ramp.size());
    for (const RampStop& s : ramp) {
        // Written as a negated comparison so that a NaN stop also counts as out of order. Equal
        // neighbours are accepted.
        if (!m_stops.empty() && !(m_stops.back().value <= s.value)) m_ascending = false;
        const QColor& c = s.colour;
        m_stops.push_back({s.value,
                           {static_cast<double>(c.red()), static_cast<double>(c.green()), static_cast<double>(c.blue()), static_cast<double>(c.alpha())},
                           c.rgba()});
    }
}

// segment is a hint that the caller keeps between calls: the index of the upper stop used last.
// Values that come in rising order mostly stay in one segment and need no search. 0 means no hint.
QRgb RampColours::rgba(double v, std::size_t& segment) const
{
    // The same steps as rampColour, on the stops' channels taken out once.
    if (m_stops.empty()) return QColor(Qt::transparent).rgba();
    if (v <= m_stops.front().value) return m_stops.front().rgba;
    if (v >= m_stops.back().value) return m_stops.back().rgba;
    // rampColour takes the first stop at or above the value: the one whose predecessor is below it.
    std::size_t i = segment;
    // The hint counts only if the value lies above the lower stop and at or below the upper one,
    // the segment a search from the start would find. In a ramp out of order an earlier segment
    // might match too, so the search is run there each time.
    if (!m_ascending || i == 0 || i >= m_stops.size() || !(m_stops[i - 1].value < v && v <= m_stops[i].value)) {
        i = 1;
        while (i + 1 < m_stops.size() && v > m_stops[i].value) ++i;
        segment = i;
    }
    const Stop& a = m_stops[i - 1];
    const Stop& b = m_stops[i];
    const double t = (v - a.value) / (b.value - a.value);
    // The channels are whole numbers: their difference as doubles is rampColour's integer difference.
    const auto mix = [&](std::size_t k) { return roundHalfAway(a.channels[k] + (b.channels[k] - a.channels[k]) * t); };
    return qRgba(mix(0), mix(1), mix(2), mix(3));
}

// Precomputes colours at even steps so that a lookup needs no search or mixing. Each early return
// leaves the table empty, with m_exact holding the ramp for exact colours.
RampTable::RampTable(const std::vector<RampStop>& ramp) : m_exact(ramp)
{
    constexpr double kMostSteps = 65535;
    if (ramp.size() < 2) return;
    const double first = ramp.front().value, last = ramp.back().value;
    // Negated so that NaN ends are turned away as well as an empty or falling range.
    if (!(last > first)) return;
    // Steps so fine that a value is at most half a channel unit of colour from its entry's: half a step
    // times the steepest segment's change per unit of value is at most one half.
    double steps = 1;
    for (std::size_t i = 1; i < ramp.size(); ++i) {
        const QColor& a = ramp[i - 1].colour;
        const QColor& b = ramp[i].colour;
        const int change = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
        const double gap = ramp[i].value - ramp[i - 1].value;
        if (gap < 0 || (gap == 0 && change > 0)) return;   // not ascending, or a jump: exact
        // Ice runs from 0 to 100 and is steepest at first, where alpha rises by 80 over 15: 80 *
        // 100 / 15 = 533.3, so 534 steps. Half a step is then 0.094, which changes alpha by 0.499,
        // just under half a unit.
        if (change > 0) steps = std::max(steps, std::ceil(change * (last - first) / gap));
        // A very steep segment would need too large a table; such a ramp stays exact.
        if (!(steps <= kMostSteps)) return;
    }
    m_first = first;
    m_scale = steps / (last - first);
    // One more entry than steps, because both ends of the range have their own.
    const auto entries = static_cast<std::size_t>(steps) + 1;
    m_table.resize(entries);
    std::size_t segment = 1;
    // The last entry uses the end value itself, as the division might miss it by a rounding error.
    // The values rise with k, so segment moves forward through the ramp and most entries need no
    // search.
    for (std::size_t k = 0; k < entries; ++k) m_table[k] = m_exact.rgba(k + 1 == entries ? last : first + static_cast<double>(k) / m_scale, segment);
}

double toViewUnit(std::int32_t type, double v, const WeatherDrawSettings& s) { return convertToUnit(type, viewUnit(type, s), v); }

// The unit numbers here must match those of convertToUnit, or a value would carry the wrong unit.
std::string viewUnitName(std::int32_t type, const WeatherDrawSettings& s)
{
    const std::int32_t unit = viewInt(s, unitViewProperty(type), defaultUnit(type));
    switch (type) {
    case kTypePressure: case kTypePressureHL: return unit == 1 ? "mmHg" : "hPa";
    // The literals are split because a hex escape takes in every hex digit that follows, and F and
    // C are such digits. The degree sign is a single Latin-1 byte, so the text has to be decoded
    // as Latin-1 and not as UTF-8.
    case kTypeTemperature: case kTypeDewPoint: case kTypeSeaTemperature: return unit == 1 ? "\xB0" "F" : unit == 2 ? "\xB0" "K" : "\xB0" "C";
    case kTypeWind: return unit == 0 ? "kn" : unit == 1 ? "mph" : unit == 3 ? "bft" : "m/s";
    case kTypeCurrent: return unit == 0 ? "kn" : unit == 2 ? "cm/s" : "m/s";
    case kTypeRain: return unit == 1 ? "in" : "mm";
    case kTypeSwell: case kTypeWindWaves: case kTypeTotalWaves: case kTypeWaterLevel: return unit == 1 ? "ft" : "m";
    case kTypeIce: case kTypeCloud: return "%";
    case kTypeCycloneTrack: case kTypeCyclone: return unit == 0 ? "kn" : unit == 1 ? "mph" : "m/s";
    default: return {};
    }
}

com::HRESULT drawWeather(QPainter* painter, const chartengine::DrawContext& ctx, const WeatherDataSet& data, double timeOffset,
                         const DrawPropertyBlock& block, const WeatherDrawSettings& settings)
{
    if (!painter) return com::E_POINTER;
    if (!ctx.projection.IsValid() || ctx.size.isEmpty()) return com::E_UNEXPECTED;
    // Codes and values are parallel lists, and the loop below reads both with one index.
    if (block.codes.size() != block.values.size()) return com::E_INVALIDARG;
    std::optional<double> displayTime;
    std::string expression;
    std::vector<std::pair<std::int32_t, std::int32_t>> entries;   // (class, type), each once, in block order
    for (std::size_t i = 0; i < block.codes.size(); ++i) {
        const com::Variant& v = block.values[i];
        switch (block.codes[i]) {
        case kDrawDisplayTime:
            // Only a date is accepted; a time given as a plain number leaves the display time
            // unset. If the code occurs more than once, the last date counts.
            if (v.vt() == com::VT_DATE) displayTime = v.toDouble();
            break;
        case kDrawAlarmExpression:
            if (const std::string* t = v.text()) expression = *t;
            break;
        case kDrawSymbols: case kDrawLines: case kDrawFill: {
            const auto type = v.toInt32();
            if (!type) break;
            const std::pair entry{block.codes[i], *type};
            // A repeated entry would paint its translucent fill twice and come out darker.
            if (std::find(entries.begin(), entries.end(), entry) == entries.end()) entries.push_back(entry);
            break;
        }
        default: break;
        }
    }
    // A block without a time or without anything to draw is a success, not an error, and leaves
    // the painter untouched.
    if (!displayTime || entries.empty()) return com::S_OK;

    Pass pass;
    pass.p = painter;
    pass.ctx = &ctx;
    pass.data = &data;
    pass.settings = &settings;
    pass.offset = timeOffset;
    // Both are in days: with an offset of two hours, 12:00 on the display reads the data for
    // 10:00.
    pass.utc = *displayTime - timeOffset;
    pass.palette = settings.paletteType;
    const auto wants = [&](std::int32_t cls, std::int32_t type) {
        return std::find(entries.begin(), entries.end(), std::pair{cls, type}) != entries.end();
    };

    painter->save();
    // Positions come from the context as picture pixels, so a transform left on the painter would
    // move everything. The save above gives the caller its transform and clip back at the end.
    painter->resetTransform();
    painter->setClipRect(QRect(QPoint(0, 0), ctx.size));
    // Fills come first, since they would tint lines and symbols drawn before them. Among
    // themselves they follow the order of the block.
    for (const auto& [cls, type] : entries)
        if (cls == kDrawFill && type != kTypeAlarmZone) drawFill(pass, type);
    if (!expression.empty() && (wants(kDrawFill, kTypeAlarmZone) || wants(kDrawSymbols, kTypeAlarmZone)))
        drawAlarmZone(pass, expression, wants(kDrawFill, kTypeAlarmZone), false);
    // Cyclone tracks share the lines class but come from the cyclone list and not from a grid, so
    // drawCyclones draws them below.
    for (const auto& [cls, type] : entries)
        if (cls == kDrawLines && type != kTypeCycloneTrack) drawIsolines(pass, type);
    for (const auto& [cls, type] : entries) {
        if (cls != kDrawSymbols) continue;
        if (type == kTypePressureHL) drawHighsAndLows(pass);
        else if (type != kTypeAlarmZone && type != kTypeCyclone && type != kTypeCycloneTrack) drawSymbols(pass, type);
    }
    // The triangles get a call of their own after the symbols, so that a warning is not hidden
    // under an arrow or a number.
    if (!expression.empty() && wants(kDrawSymbols, kTypeAlarmZone)) drawAlarmZone(pass, expression, false, true);
    // Tracks and position marks are asked for separately, by different classes and types, but
    // drawn in one call so that each cyclone's mark lies on its own track.
    const bool tracks = wants(kDrawLines, kTypeCycloneTrack), marks = wants(kDrawSymbols, kTypeCyclone);
    if (tracks || marks) drawCyclones(pass, tracks, marks);
    painter->restore();
    return com::S_OK;
}

}  // namespace orveld::weather
