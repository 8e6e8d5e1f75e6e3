/*
 * Lays the model's series out as recorded painter calls and plays them on a QPainter. layOut fills
 * a Scene with two lists, the frame and the series, so that the frame can be kept as a picture
 * while the series and cursor are drawn over it. Draw lays out afresh at each call; Paint keeps
 * the Scene and the frame's picture, and remakes them when the model's revision, the time window,
 * the rectangle or the device's format or resolution differs. Paint goes through Draw when the
 * painter could not show the picture pixel for pixel.
 */
#include "platform/weather/WeatherGraphRenderer.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>
#include <vector>

#include "platform/weather/TimeSeriesProviders.h"

namespace orveld::weather {

namespace {
// Margins around the plot and the height of the alarm band, in pixels. The axis texts are laid out
// in these margins, so a wider text needs a wider margin here.
constexpr int kLeftAxis = 58;
constexpr int kRightAxis = 40;
constexpr int kTopMargin = 16;
constexpr int kBottomAxis = 20;
constexpr int kAlarmLane = 12;

// The texts are Latin-1: the model's degree sign is the single byte 0xB0, which would not decode
// as UTF-8.
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// The painter calls of a layout, kept to be played again: exactly the calls Draw makes, in its order.
struct SetPen {
    QPen pen;
};
struct ClipTo {
    QRect rect;
};
struct NoClip {};
struct Lines {
    std::vector<QLineF> lines;
};
struct Polyline {
    QPolygonF points;
};
struct Dot {
    QPointF at;
};
// The point is the left end of the text's baseline, not its top corner; TextIn aligns within a box
// instead.
struct TextAt {
    QPointF at;
    QString text;
};
struct TextIn {
    QRectF box;
    int flags = 0;
    QString text;
};
struct Outline {
    QRect rect;
};
struct FillF {
    QRectF rect;
    QColor colour;
};
struct FillI {
    QRect rect;
    QColor colour;
};
using Op = std::variant<SetPen, ClipTo, NoClip, Lines, Polyline, Dot, TextAt, TextIn, Outline, FillF, FillI>;

// Joins one lambda per Op type into a single visitor. An Op type added without its lambda in play
// does not compile, so none can be left out silently.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Pen and clip carry over from one op to the next, so a list has to be played whole and in order.
// The font is not an op: the caller sets the Scene's font on the painter first, since the text
// boxes were measured with it.
void play(QPainter& p, const std::vector<Op>& ops)
{
    for (const Op& op : ops)
        std::visit(Overloaded{
                       [&](const SetPen& o) { p.setPen(o.pen); },
                       [&](const ClipTo& o) { p.setClipRect(o.rect); },
                       [&](const NoClip&) { p.setClipping(false); },
                       [&](const Lines& o) { p.drawLines(o.lines.data(), static_cast<int>(o.lines.size())); },
                       [&](const Polyline& o) { p.drawPolyline(o.points); },
                       [&](const Dot& o) { p.drawPoint(o.at); },
                       [&](const TextAt& o) { p.drawText(o.at, o.text); },
                       [&](const TextIn& o) { p.drawText(o.box, o.flags, o.text); },
                       [&](const Outline& o) { p.drawRect(o.rect); },
                       [&](const FillF& o) { p.fillRect(o.rect, o.colour); },
                       [&](const FillI& o) { p.fillRect(o.rect, o.colour); },
                   },
                   op);
}

// One horizontal strip of the plot, shared by the series of one class. They are sorted by how they
// are drawn: values as lines on the left axis, periods as dashed lines on the right axis,
// directions as arrows.
struct Lane {
    std::int32_t classCode = 0;
    std::vector<WeatherGraphModel::Key> values, directions, periods;
};

std::vector<Lane> lanesOf(const WeatherGraphModel& model)
{
    std::vector<Lane> lanes;
    for (const auto& key : WeatherGraphSeriesPairs()) {
        // A series can be visible but not yet read. layOut looks series up with at(), which throws
        // for an absent key, so such keys are dropped here.
        if (!model.Visible(key) || !model.Series().count(key)) continue;
        auto it = std::find_if(lanes.begin(), lanes.end(), [&](const Lane& l) { return l.classCode == key.first; });
        // The insert may move the vector's storage, so the iterator it returns replaces the old
        // one.
        if (it == lanes.end()) it = lanes.insert(lanes.end(), Lane{key.first, {}, {}, {}});
        if (IsDirectionAttribute(key.second)) it->directions.push_back(key);
        else if (key.second == kAttrWavePeriod) it->periods.push_back(key);
        else it->values.push_back(key);
    }
    // The alarm band goes last, under the other lanes.
    std::stable_partition(lanes.begin(), lanes.end(), [](const Lane& l) { return l.classCode != kAlarmSeriesClass; });
    return lanes;
}

}  // namespace

std::optional<std::pair<double, double>> WeatherGraphRenderer::ValueAxis(const std::vector<TimeSeriesPoint>& s, double t0, double t1)
{
    // The limits start crossed over, so if no sample is taken they stay crossed and the result is
    // nullopt.
    double lo = kWeatherNoValue, hi = -kWeatherNoValue;
    for (const TimeSeriesPoint& p : s) {
        // Samples up to a day outside the window count too, because lines run on past the plot's
        // edges to them.
        if (p.time < t0 - 1 || p.time > t1 + 1 || p.value > kWeatherNoValueBound) continue;
        lo = std::min(lo, p.value), hi = std::max(hi, p.value);
    }
    if (lo > hi) return std::nullopt;
    // A series that hardly changes (a steady wind, its values apart only by the unit conversion's rounding)
    // is drawn flat on an axis of at least one unit or 2 % of its size, not stretched over the lane.
    const double least = std::max(1.0, 0.02 * std::max(std::abs(lo), std::abs(hi)));
    // For 1000 to 1010 the least span is 2 % of 1010, 20.2; the series spans only 10, so the axis
    // becomes 994.9 to 1015.1 around the middle, 1005.
    if (hi - lo < least) {
        const double mid = (lo + hi) / 2;
        return std::make_pair(mid - least / 2, mid + least / 2);
    }
    // Leaves 8 % free above and below: 0 to 50 gets the axis -4 to 54.
    const double pad = (hi - lo) * 0.08;
    return std::make_pair(lo - pad, hi + pad);
}

namespace {

// An arrow's three strokes, added to the lines a series draws in one call.
void arrowLines(std::vector<QLineF>& lines, QPointF at, double directionDeg, double length)
{
    // Directions are where the wind or waves come from: the arrow points the way they go.
    const double a = (directionDeg + 180.0) * M_PI / 180.0;
    // Screen y grows downwards, hence the minus before the cosine. A direction of 0 (from the
    // north) gives an angle of 180 degrees, so with length 18 the tip lies 9 pixels below the
    // centre and the arrow points down.
    const QPointF d(std::sin(a) * length / 2, -std::cos(a) * length / 2);
    const QPointF tip = at + d, tail = at - d;
    lines.emplace_back(tail, tip);
    const double h = length * 0.35;
    for (double side : {-0.45, 0.45}) {
        // Each barb runs back from the tip, 0.45 radians (about 26 degrees) to either side of the
        // shaft.
        const double b = a + M_PI + side;
        lines.emplace_back(tip, tip + QPointF(std::sin(b) * h, -std::cos(b) * h));
    }
}

void drawArrow(QPainter& p, QPointF at, double directionDeg, double length)
{
    std::vector<QLineF> lines;
    arrowLines(lines, at, directionDeg, length);
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

// Maps times from t0 to t1 over the width of r and values from lo to hi over its height, the
// larger values higher up. Both spans must be above zero; ValueAxis ensures it for the values by
// its least span and padding.
void polylineOps(std::vector<Op>& ops, const std::vector<TimeSeriesPoint>& s, double t0, double t1, const QRectF& r, double lo, double hi)
{
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(s.size()));
    const double sx = r.width() / (t1 - t0), sy = r.height() / (hi - lo);
    // Ends the current run at a gap or at the series' end. A run of one sample becomes a dot, as a
    // polyline of one point would show nothing.
    auto flush = [&] {
        if (line.size() > 1) ops.emplace_back(Polyline{line});
        else if (line.size() == 1) ops.emplace_back(Dot{line.front()});
        line.clear();
    };
    for (const TimeSeriesPoint& pt : s) {
        if (pt.value > kWeatherNoValueBound) {
            flush();
            continue;
        }
        line.append(QPointF(r.left() + (pt.time - t0) * sx, r.bottom() - (pt.value - lo) * sy));
    }
    flush();
}

// A series in a solid pen as its segments: the painter rasterises separate segments of a wide pen
// directly, where a polyline goes through the stroker's joins (most of the graph's drawing time). A dash
// pattern runs along the whole line, so dashed series stay polylines.
void lineOps(std::vector<Op>& ops, const QPen& pen, const std::vector<TimeSeriesPoint>& s, double t0, double t1, const QRectF& r, double lo,
             double hi)
{
    if (pen.style() != Qt::SolidLine) {
        polylineOps(ops, s, t0, t1, r, lo, hi);
        return;
    }
    std::vector<QLineF> segments;
    segments.reserve(s.size());
    const double sx = r.width() / (t1 - t0), sy = r.height() / (hi - lo);
    std::optional<QPointF> last;
    // Values 5, none, 6, 7 give a dot for the 5, then one segment from 6 to 7: the 6 starts alone,
    // and the 7 clears the flag.
    bool alone = false;   // the last point has no segment yet
    for (const TimeSeriesPoint& pt : s) {
        if (pt.value > kWeatherNoValueBound) {
            if (last && alone) ops.emplace_back(Dot{*last});
            last.reset();
            continue;
        }
        const QPointF at(r.left() + (pt.time - t0) * sx, r.bottom() - (pt.value - lo) * sy);
        if (last) segments.emplace_back(*last, at);
        alone = !last;
        last = at;
    }
    if (last && alone) ops.emplace_back(Dot{*last});
    if (!segments.empty()) ops.emplace_back(Lines{std::move(segments)});
}
}  // namespace

// The graph laid out: the frame (background, time ticks and labels, the plot's outline, the lanes' axis
// texts, all outside the lanes) and the series (lane separators, lines, arrows, alarm band) as the painter
// calls that draw them; the cursor is drawn from the time scale at each paint.
struct WeatherGraphRenderer::Scene {
    QRect rect, plot;
    QFont font;
    bool tooSmall = false;
    double t0 = 0, t1 = 1, sx = 0;
    std::string cursorFormat;
    std::vector<Op> frame, series;
};

namespace {

// Relative luminance of an sRGB colour, from 0 for black to 1 for white. The channels are made
// linear first, as the contrast ratio in seenOn is defined on linear light.
double luminance(const QColor& c)
{
    const auto lin = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}

// A series' colour as drawn on the graph's background: one too close to it (the black pressure curve on
// the night face) is moved, its hue kept, just far enough away to be seen (3:1).
QColor seenOn(QColor c, const QColor& back)
{
    const double lb = luminance(back);
    const auto ratio = [&](const QColor& x) {
        const double lx = luminance(x);
        return (std::max(lx, lb) + 0.05) / (std::min(lx, lb) + 0.05);
    };
    if (ratio(c) >= 3.0) return c;
    // At a luminance of 0.18 white and black stand out about equally: 1.05 / 0.23 and 0.23 / 0.05
    // are both near 4.6. So the side chosen here has room for the 3:1 wanted.
    const bool lighter = lb < 0.18;
    QColor out = c;
    for (int step = 1; step <= 255 && ratio(out) < 3.0; ++step) {
        const int l = lighter ? std::min(255, c.lightness() + step) : std::max(0, c.lightness() - step);
        // Greys have the hue -1, which is replaced by 0; their saturation of 0 keeps them grey.
        out = QColor::fromHsl(c.hslHue() < 0 ? 0 : c.hslHue(), c.hslSaturation(), l);
    }
    return out;
}

// Rebuilds the Scene from the model without touching a painter. Both lists are emptied first, so a
// kept Scene can be laid out again. The background fill must stay the first op of the frame: Paint
// plays the frame on a picture whose pixels are not initialised.
void layOut(WeatherGraphRenderer::Scene& sc, const QRect& rect, const WeatherGraphModel& model)
{
    sc.rect = rect;
    sc.frame.clear();
    sc.series.clear();
    sc.frame.emplace_back(FillI{rect, WeatherGraphRenderer::ColourOf(model.BackColour())});
    sc.font = QFont(QString::fromStdString(model.FontFamily()));
    // Two thirds of the model's size in whole points, but at least 6: 12 gives 8, and the default
    // 9 gives 6.
    sc.font.setPointSize(std::max(6, model.FontPointSize() * 2 / 3));
    const QRect plot = WeatherGraphRenderer::PlotArea(rect);
    sc.plot = plot;
    sc.tooSmall = plot.width() < 10 || plot.height() < 10;
    // Only the background is laid out then. The time scale is left unset or stale, so
    // drawOverFrame has to test tooSmall before using it.
    if (sc.tooSmall) return;
    const auto [t0, t1] = model.TimeWindow();
    const double sx = plot.width() / (t1 - t0);
    sc.t0 = t0, sc.t1 = t1, sc.sx = sx;
    sc.cursorFormat = model.CursorFormat();
    const QColor grid = WeatherGraphRenderer::ColourOf(model.GridColour());
    const QColor text = WeatherGraphRenderer::ColourOf(model.BackColour()).lightness() < 110 ? QColor(220, 220, 220) : QColor(20, 20, 20);
    std::vector<Op>& f = sc.frame;
    std::vector<Op>& s = sc.series;

    // Time ticks and day labels; a window without a midnight names its day at the left.
    const double step = WeatherGraphRenderer::TickStep(t0, t1, model.LabelStepHours());
    const bool minutes = step < 1.0 / 24 - 1e-9;
    const QPen tickPen(grid, 1, Qt::DotLine);
    const QPen dayPen(grid, 1, Qt::SolidLine);
    const std::string dayFormat = model.DayFormat();
    // Whole OLE dates are midnights, so ticks counted from here fall on round clock times wherever
    // the window starts. With t0 = 45000.30, t1 = 45001.30 and a step of 0.25 (6 hours), first is
    // 2 (noon) and last is 5 (06:00 the next day). The 1e-9 keeps ticks that lie on the window's
    // ends despite rounding.
    const double base = std::floor(t0);
    bool dayNamed = false;
    const int first = static_cast<int>(std::ceil((t0 - base) / step - 1e-9)), last = static_cast<int>(std::floor((t1 - base) / step + 1e-9));
    for (int i = first; i <= last; ++i) {
        const double t = base + i * step;
        const double x = plot.left() + (t - t0) * sx;
        // Steps such as 1/24 are not exact in binary, so a tick within 1e-6 day (under 0.1 s) of a
        // whole date counts as midnight.
        const bool midnight = std::abs(t - std::round(t)) < 1e-6;
        f.emplace_back(SetPen{midnight ? dayPen : tickPen});
        f.emplace_back(Lines{{QLineF(QPointF(x, plot.top()), QPointF(x, plot.bottom()))}});
        f.emplace_back(SetPen{QPen(text)});
        if (midnight) {
            f.emplace_back(TextAt{QPointF(x + 3, rect.bottom() - 4), latin1(FormatGraphTime(dayFormat, t))});
            dayNamed = true;
        } else if (step * sx >= (minutes ? 34 : 26)) {
            // Hours are written only where ticks are at least 26 pixels apart, hours with minutes
            // from 34 pixels, so that neighbouring labels do not run together.
            f.emplace_back(TextAt{QPointF(x - (minutes ? 14 : 8), plot.bottom() + 12), latin1(FormatGraphTime(minutes ? "%H:%M" : "%H", t))});
        }
    }
    if (!dayNamed) {
        f.emplace_back(SetPen{QPen(text)});
        f.emplace_back(TextAt{QPointF(plot.left() + 3, rect.bottom() - 4), latin1(FormatGraphTime(dayFormat, t0))});
    }
    f.emplace_back(SetPen{QPen(grid)});
    // drawRect with a pen one pixel wide covers one pixel more to the right and below, so the
    // rectangle is shrunk to keep the outline within the plot.
    f.emplace_back(Outline{plot.adjusted(0, 0, -1, -1)});

    // Lanes: the axis texts with the frame; the separators and series after it.
    const std::vector<Lane> lanes = lanesOf(model);
    // Relies on lanesOf putting the alarm lane last. The band has a fixed height and the other
    // lanes share the rest: a plot 200 high with two value lanes and an alarm band gives (200 -
    // 12) / 2 = 94 each.
    const bool hasAlarm = !lanes.empty() && lanes.back().classCode == kAlarmSeriesClass;
    const int valueLanes = static_cast<int>(lanes.size()) - (hasAlarm ? 1 : 0);
    const double alarmHeight = hasAlarm ? kAlarmLane : 0;
    const double laneHeight = valueLanes > 0 ? (plot.height() - alarmHeight) / valueLanes : 0;
    double y = plot.top();
    const QFontMetrics fm(sc.font);
    for (const Lane& lane : lanes) {
        if (lane.classCode == kAlarmSeriesClass) {
            const auto& a = model.Series().at(lane.values.front());
            for (std::size_t i = 0; i < a.size(); ++i) {
                // A state holds until the next sample, and the last one for one tick step, both
                // cut to the window. States at 06:00 and 12:00 with a 3-hour step fill 06:00 to
                // 12:00 and 12:00 to 15:00.
                const double from = std::max(t0, a[i].time), to = std::min(t1, i + 1 < a.size() ? a[i + 1].time : a[i].time + step);
                if (to <= from || a[i].value > kWeatherNoValueBound) continue;
                s.emplace_back(FillF{QRectF(plot.left() + (from - t0) * sx, plot.bottom() - alarmHeight + 1, (to - from) * sx, alarmHeight - 1),
                                     WeatherGraphRenderer::AlarmStateColour(a[i].value)});
            }
            continue;
        }
        const QRectF r(plot.left(), y + 3, plot.width(), laneHeight - 6);
        // The separator goes over the lane above (where a line touches it, as before the series were kept).
        if (y > plot.top()) {
            s.emplace_back(SetPen{QPen(grid, 1)});
            s.emplace_back(Lines{{QLineF(QPointF(plot.left(), y), QPointF(plot.right(), y))}});
        }
        // Each series of the lane is scaled to its own range. The left axis texts, in the series'
        // colour, belong to the first one alone, so the others cannot be read off them.
        for (std::size_t i = 0; i < lane.values.size(); ++i) {
            const auto& series = model.Series().at(lane.values[i]);
            const auto range = WeatherGraphRenderer::ValueAxis(series, t0, t1);
            if (!range) continue;
            const QColor c = seenOn(WeatherGraphRenderer::ColourOf(model.SeriesColour(lane.values[i])), WeatherGraphRenderer::ColourOf(model.BackColour()));
            const QPen pen(c, 2);
            s.emplace_back(SetPen{pen});
            // lineOps maps every sample, also those outside the window, so the clip keeps the line
            // out of the axis margins. NoClip must follow before other ops.
            s.emplace_back(ClipTo{plot});
            lineOps(s, pen, series, t0, t1, r, range->first, range->second);
            s.emplace_back(NoClip{});
            if (i == 0) {
                // The frame and the series are played as separate lists, so the pen set in one
                // does not reach the other.
                f.emplace_back(SetPen{QPen(c)});
                const int decimals = range->second - range->first > 20 ? 0 : 1;
                f.emplace_back(TextIn{QRectF(rect.left(), r.top() - 4, kLeftAxis - 4, fm.height()), Qt::AlignRight | Qt::AlignTop,
                                      QString::number(range->second, 'f', decimals)});
                f.emplace_back(TextIn{QRectF(rect.left(), r.bottom() - fm.height() + 4, kLeftAxis - 4, fm.height()), Qt::AlignRight | Qt::AlignBottom,
                                      QString::number(range->first, 'f', decimals)});
                if (laneHeight > 2.5 * fm.height())
                    f.emplace_back(TextIn{QRectF(rect.left(), r.center().y() - fm.height() / 2.0, kLeftAxis - 4, fm.height()),
                                          Qt::AlignRight | Qt::AlignVCenter, latin1(model.UnitText(lane.values[i].second))});
            }
        }
        for (const auto& key : lane.periods) {
            const auto& series = model.Series().at(key);
            const auto range = WeatherGraphRenderer::ValueAxis(series, t0, t1);
            if (!range) continue;
            const QColor c = seenOn(WeatherGraphRenderer::ColourOf(model.SeriesColour(key)), WeatherGraphRenderer::ColourOf(model.BackColour()));
            const QPen pen(c, 1, Qt::DashLine);
            s.emplace_back(SetPen{pen});
            s.emplace_back(ClipTo{plot});
            lineOps(s, pen, series, t0, t1, r, range->first, range->second);
            s.emplace_back(NoClip{});
            f.emplace_back(SetPen{QPen(c)});
            const int decimals = range->second - range->first > 5 ? 0 : 1;
            f.emplace_back(TextIn{QRectF(plot.right() + 3, r.top() - 4, kRightAxis - 3, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                                  QString::number(range->second, 'f', decimals) + QStringLiteral(" s")});
            f.emplace_back(TextIn{QRectF(plot.right() + 3, r.bottom() - fm.height() + 4, kRightAxis - 3, fm.height()), Qt::AlignLeft | Qt::AlignBottom,
                                  QString::number(range->first, 'f', decimals) + QStringLiteral(" s")});
        }
        for (std::size_t i = 0; i < lane.directions.size(); ++i) {
            const auto& series = model.Series().at(lane.directions[i]);
            const double size = std::clamp(laneHeight * 0.45, 8.0, 18.0);
            // Arrows stand at the top of a lane that also has lines, and in the middle of one
            // without.
            const double ay = lane.values.empty() ? r.center().y() : r.top() + size / 2 + 2;
            s.emplace_back(SetPen{QPen(WeatherGraphRenderer::ColourOf(model.SeriesColour(lane.directions[i])), 1.5)});
            double lastX = -1e9;
            std::vector<QLineF> arrows;
            for (const TimeSeriesPoint& pt : series) {
                if (pt.value > kWeatherNoValueBound || pt.time < t0 || pt.time > t1) continue;
                const double x = plot.left() + (pt.time - t0) * sx;
                // Thins dense series: arrows of size 18 stand at least 21 pixels apart. lastX
                // moves only when an arrow is added, so the distance is taken from the last one
                // drawn.
                if (x - lastX < size + 3) continue;
                lastX = x;
                arrowLines(arrows, QPointF(x, ay), pt.value, size);
            }
            if (!arrows.empty()) s.emplace_back(Lines{std::move(arrows)});
        }
        y += laneHeight;
    }
    if (lanes.empty()) {
        f.emplace_back(SetPen{QPen(text)});
        f.emplace_back(TextIn{QRectF(plot), Qt::AlignCenter, QStringLiteral("No Data")});
    }
}

// Takes the cursor from the model at each call and places it by the Scene's time scale, so moving
// it within the same window needs no new layout. Outside the window nothing is drawn.
void drawCursor(QPainter& p, const WeatherGraphRenderer::Scene& sc, const WeatherGraphModel& model)
{
    const auto c = model.Cursor();
    if (!c || *c < sc.t0 || *c > sc.t1) return;
    const QRect& rect = sc.rect;
    const double x = sc.plot.left() + (*c - sc.t0) * sc.sx;
    p.setPen(QPen(QColor(0, 0, 200), 1));
    p.drawLine(QPointF(x, rect.top() + 2), QPointF(x, sc.plot.bottom()));
    const QString label = latin1(FormatGraphTime(sc.cursorFormat, *c));
    const QFontMetrics fm(sc.font);
    const double w = fm.horizontalAdvance(label) + 6;
    // Keeps the label within the rectangle; near its ends the label is no longer centred on the
    // line.
    const double lx = std::clamp(x - w / 2, double(rect.left()), rect.right() - w);
    p.fillRect(QRectF(lx, rect.top(), w, kTopMargin - 1), QColor(0, 0, 200));
    p.setPen(Qt::white);
    p.drawText(QRectF(lx, rect.top(), w, kTopMargin - 1), Qt::AlignCenter, label);
}

// The layout's series and the cursor over its frame (already drawn).
void drawOverFrame(QPainter& p, const WeatherGraphRenderer::Scene& sc, const WeatherGraphModel& model)
{
    if (sc.tooSmall) return;
    play(p, sc.series);
    drawCursor(p, sc, model);
}

// A painter whose device takes a picture of the frame pixel for pixel: no scaling or rotation, a whole-pixel
// offset, nothing of the caller's clip, opacity or composition, and an opaque background.
bool copiesPictures(const QPainter& p, const WeatherGraphModel& model)
{
    const QPaintDevice* d = p.device();
    if (d == nullptr || d->devicePixelRatioF() != 1.0 || p.hasClipping() || p.opacity() != 1.0 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy())) return false;
    // ColourOf reads an alpha byte of 0 as opaque, so 0x00FFFFFF passes here while 0x80FFFFFF does
    // not.
    return WeatherGraphRenderer::ColourOf(model.BackColour()).alpha() == 255;
}
}  // namespace

// Defined below Scene, where the type that m_scene owns is complete.
WeatherGraphRenderer::WeatherGraphRenderer() = default;
WeatherGraphRenderer::~WeatherGraphRenderer() = default;

// Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255, and its alpha of 0
// becomes 255.
QColor WeatherGraphRenderer::ColourOf(std::uint32_t abgr)
{
    const int a = static_cast<int>(abgr >> 24);
    return QColor(static_cast<int>(abgr & 0xFF), static_cast<int>((abgr >> 8) & 0xFF), static_cast<int>((abgr >> 16) & 0xFF), a == 0 ? 255 : a);
}

// Takes the highest threshold reached, so 2.5 is drawn as 2 and anything below 1 is grey. layOut
// leaves out samples without a value before asking.
QColor WeatherGraphRenderer::AlarmStateColour(double state)
{
    if (state >= 3) return QColor(200, 0, 200);
    if (state >= 2) return QColor(220, 30, 30);
    if (state >= 1) return QColor(120, 200, 120);
    return QColor(170, 170, 170);
}

// The distance between ticks in days: the step asked for if the window holds at least four of
// them, otherwise a finer one. Three hours with a 6-hour step gives 30 minutes, as 60 would make
// only three. An empty window keeps the step asked for.
double WeatherGraphRenderer::TickStep(double t0, double t1, int labelStepHours)
{
    const double step = std::max(1, labelStepHours) / 24.0;
    const double span = t1 - t0;
    if (!(span > 0) || span / step >= 4) return step;
    // A window of a few hours (a short route): the coarsest of these steps that still gives four ticks.
    static constexpr double kMinutes[] = {360, 180, 120, 60, 30, 15, 10, 5};
    for (double m : kMinutes)
        if (m / 1440.0 < step + 1e-9 && span / (m / 1440.0) >= 4 - 1e-9) return m / 1440.0;
    // Reached by windows under 20 minutes, where even 5-minute steps do not make four.
    return 5 / 1440.0;
}

// Used by both the layout and TimeAtX, so that a mouse position is taken against the plot as
// drawn. A 400 by 200 rectangle leaves 302 by 164. A small one can give a negative size, which
// callers must check.
QRect WeatherGraphRenderer::PlotArea(const QRect& rect)
{
    return rect.adjusted(kLeftAxis, kTopMargin, -kRightAxis, -kBottomAxis);
}

// The plot's first pixel column gives the window's start and its last column the end, hence the
// width less one. Positions over the axis margins give nullopt.
std::optional<double> WeatherGraphRenderer::TimeAtX(const QRect& rect, const WeatherGraphModel& model, int x)
{
    const QRect plot = PlotArea(rect);
    if (plot.width() <= 0 || x < plot.left() || x > plot.right()) return std::nullopt;
    const auto [t0, t1] = model.TimeWindow();
    return t0 + (t1 - t0) * (x - plot.left()) / std::max(1, plot.width() - 1);
}

void WeatherGraphRenderer::Draw(QPainter& p, const QRect& rect, const WeatherGraphModel& model)
{
    Scene sc;
    layOut(sc, rect, model);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(sc.font);
    play(p, sc.frame);
    drawOverFrame(p, sc, model);
    p.restore();
}

void WeatherGraphRenderer::Paint(QPainter& p, const QRect& rect, const WeatherGraphModel& model)
{
    if (!copiesPictures(p, model)) {
        Draw(p, rect, model);
        return;
    }
    // The frame's picture in the device's own pixel format and resolution, so its texts come out as they
    // would on the device.
    const QPaintDevice* d = p.device();
    const QImage::Format format = d->devType() == QInternal::Image ? static_cast<const QImage*>(d)->format() : QImage::Format_RGB32;
    const std::pair<double, double> window = model.TimeWindow();
    // The window is compared besides the revision because it can follow the cursor, and moving the
    // cursor does not change the revision.
    if (!m_scene || m_revision != model.Revision() || m_rect != rect || m_window != window || m_frame.format() != format ||
        m_frame.logicalDpiX() != d->logicalDpiX() || m_frame.logicalDpiY() != d->logicalDpiY()) {
        if (!m_scene) m_scene = std::make_unique<Scene>();
        layOut(*m_scene, rect, model);
        m_frame = QImage(rect.size(), format);
        // Gives the picture the device's resolution so that fonts sized in points come out equally
        // large: 96 dpi becomes 3780 dots per metre. That reads back as 96, so the comparison
        // above holds at the next paint.
        m_frame.setDotsPerMeterX(static_cast<int>(std::lround(d->logicalDpiX() / 0.0254)));
        m_frame.setDotsPerMeterY(static_cast<int>(std::lround(d->logicalDpiY() / 0.0254)));
        QPainter f(&m_frame);
        // The ops are in the coordinates of rect, while the picture starts at 0, 0.
        f.translate(-rect.topLeft());
        f.setRenderHint(QPainter::Antialiasing, false);
        f.setFont(m_scene->font);
        play(f, m_scene->frame);
        m_revision = model.Revision();
        m_rect = rect;
        m_window = window;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawImage(rect.topLeft(), m_frame);
    p.setFont(m_scene->font);
    // The series are played from the kept ops onto the device itself; they are not part of the
    // picture, so the cursor leaves nothing to erase in it.
    drawOverFrame(p, *m_scene, model);
    p.restore();
}

// Draws a sample of a series' style in a small box, with the pen widths and dash pattern of the
// graph. The alarm class is tested first, as it shows the colours of states 1 to 3 side by side
// instead of a series colour.
void WeatherGraphRenderer::DrawLegend(QPainter& p, const QRect& rect, const WeatherGraphModel& model, WeatherGraphModel::Key key)
{
    if (rect.width() <= 0 || rect.height() <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor c = ColourOf(model.SeriesColour(key));
    const QPointF mid = QRectF(rect).center();
    if (key.first == kAlarmSeriesClass) {
        const double w = rect.width() / 3.0;
        for (int i = 0; i < 3; ++i) p.fillRect(QRectF(rect.left() + i * w, rect.top(), w, rect.height()), AlarmStateColour(i + 1));
    } else if (IsDirectionAttribute(key.second)) {
        p.setPen(QPen(c, 1.5));
        drawArrow(p, mid, 0, std::min(rect.width(), rect.height()));
    } else if (key.second == kAttrWavePeriod) {
        p.setPen(QPen(c, 1, Qt::DashLine));
        p.drawLine(QPointF(rect.left(), mid.y()), QPointF(rect.right(), mid.y()));
    } else if (key.first == kTypeRain || key.first == kTypeCloud) {
        p.fillRect(rect, c);
    } else {
        p.setPen(QPen(c, 2));
        p.drawLine(QPointF(rect.left(), mid.y()), QPointF(rect.right(), mid.y()));
    }
    p.restore();
}

}  // namespace orveld::weather
