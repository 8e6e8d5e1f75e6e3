#include "platform/weather/WeatherGraphRenderer.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/weather/TimeSeriesProviders.h"

namespace orveld::weather {

namespace {
constexpr int kLeftAxis = 58;
constexpr int kRightAxis = 40;
constexpr int kTopMargin = 16;
constexpr int kBottomAxis = 20;
constexpr int kAlarmLane = 12;

QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

struct Lane {
    std::int32_t classCode = 0;
    std::vector<WeatherGraphModel::Key> values, directions, periods;
};

std::vector<Lane> lanesOf(const WeatherGraphModel& model)
{
    std::vector<Lane> lanes;
    for (const auto& key : WeatherGraphSeriesPairs()) {
        if (!model.Visible(key) || !model.Series().count(key)) continue;
        auto it = std::find_if(lanes.begin(), lanes.end(), [&](const Lane& l) { return l.classCode == key.first; });
        if (it == lanes.end()) it = lanes.insert(lanes.end(), Lane{key.first, {}, {}, {}});
        if (IsDirectionAttribute(key.second)) it->directions.push_back(key);
        else if (key.second == kAttrWavePeriod) it->periods.push_back(key);
        else it->values.push_back(key);
    }
    // The alarm band goes last, under the other lanes.
    std::stable_partition(lanes.begin(), lanes.end(), [](const Lane& l) { return l.classCode != kAlarmSeriesClass; });
    return lanes;
}

// The range of a series' values inside the window, padded a little; nullopt without values.
std::optional<std::pair<double, double>> rangeOf(const std::vector<TimeSeriesPoint>& s, double t0, double t1)
{
    double lo = kWeatherNoValue, hi = -kWeatherNoValue;
    for (const TimeSeriesPoint& p : s) {
        if (p.time < t0 - 1 || p.time > t1 + 1 || p.value > kWeatherNoValueBound) continue;
        lo = std::min(lo, p.value), hi = std::max(hi, p.value);
    }
    if (lo > hi) return std::nullopt;
    const double pad = hi > lo ? (hi - lo) * 0.08 : std::max(1.0, std::abs(lo) * 0.05);
    return std::make_pair(lo - pad, hi + pad);
}

// An arrow's three strokes, added to the lines a series draws in one call.
void arrowLines(std::vector<QLineF>& lines, QPointF at, double directionDeg, double length)
{
    // Directions are where the wind or waves come from: the arrow points the way they go.
    const double a = (directionDeg + 180.0) * M_PI / 180.0;
    const QPointF d(std::sin(a) * length / 2, -std::cos(a) * length / 2);
    const QPointF tip = at + d, tail = at - d;
    lines.emplace_back(tail, tip);
    const double h = length * 0.35;
    for (double side : {-0.45, 0.45}) {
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

void drawPolyline(QPainter& p, const std::vector<TimeSeriesPoint>& s, double t0, double t1, const QRectF& r, double lo, double hi)
{
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(s.size()));
    const double sx = r.width() / (t1 - t0), sy = r.height() / (hi - lo);
    auto flush = [&] {
        if (line.size() > 1) p.drawPolyline(line);
        else if (line.size() == 1) p.drawPoint(line.front());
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
void drawLine(QPainter& p, const std::vector<TimeSeriesPoint>& s, double t0, double t1, const QRectF& r, double lo, double hi)
{
    if (p.pen().style() != Qt::SolidLine) {
        drawPolyline(p, s, t0, t1, r, lo, hi);
        return;
    }
    std::vector<QLineF> segments;
    segments.reserve(s.size());
    const double sx = r.width() / (t1 - t0), sy = r.height() / (hi - lo);
    std::optional<QPointF> last;
    bool alone = false;   // the last point has no segment yet
    for (const TimeSeriesPoint& pt : s) {
        if (pt.value > kWeatherNoValueBound) {
            if (last && alone) p.drawPoint(*last);
            last.reset();
            continue;
        }
        const QPointF at(r.left() + (pt.time - t0) * sx, r.bottom() - (pt.value - lo) * sy);
        if (last) segments.emplace_back(*last, at);
        alone = !last;
        last = at;
    }
    if (last && alone) p.drawPoint(*last);
    if (!segments.empty()) p.drawLines(segments.data(), static_cast<int>(segments.size()));
}
}  // namespace

QColor WeatherGraphRenderer::ColourOf(std::uint32_t abgr)
{
    const int a = static_cast<int>(abgr >> 24);
    return QColor(static_cast<int>(abgr & 0xFF), static_cast<int>((abgr >> 8) & 0xFF), static_cast<int>((abgr >> 16) & 0xFF), a == 0 ? 255 : a);
}

QColor WeatherGraphRenderer::AlarmStateColour(double state)
{
    if (state >= 3) return QColor(200, 0, 200);
    if (state >= 2) return QColor(220, 30, 30);
    if (state >= 1) return QColor(120, 200, 120);
    return QColor(170, 170, 170);
}

QRect WeatherGraphRenderer::PlotArea(const QRect& rect)
{
    return rect.adjusted(kLeftAxis, kTopMargin, -kRightAxis, -kBottomAxis);
}

std::optional<double> WeatherGraphRenderer::TimeAtX(const QRect& rect, const WeatherGraphModel& model, int x)
{
    const QRect plot = PlotArea(rect);
    if (plot.width() <= 0 || x < plot.left() || x > plot.right()) return std::nullopt;
    const auto [t0, t1] = model.TimeWindow();
    return t0 + (t1 - t0) * (x - plot.left()) / std::max(1, plot.width() - 1);
}

void WeatherGraphRenderer::Draw(QPainter& p, const QRect& rect, const WeatherGraphModel& model)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect, ColourOf(model.BackColour()));
    QFont font(QString::fromStdString(model.FontFamily()));
    font.setPointSize(std::max(6, model.FontPointSize() * 2 / 3));
    p.setFont(font);
    const QRect plot = PlotArea(rect);
    if (plot.width() < 10 || plot.height() < 10) {
        p.restore();
        return;
    }
    const auto [t0, t1] = model.TimeWindow();
    const double sx = plot.width() / (t1 - t0);
    const QColor grid = ColourOf(model.GridColour());
    const QColor text = ColourOf(model.BackColour()).lightness() < 110 ? QColor(220, 220, 220) : QColor(20, 20, 20);

    // Time ticks and day labels.
    const double step = model.LabelStepHours() / 24.0;
    QPen tickPen(grid, 1, Qt::DotLine);
    QPen dayPen(grid, 1, Qt::SolidLine);
    const int ticks = static_cast<int>(std::ceil((t1 - t0) / step));
    for (int i = 0; i <= ticks; ++i) {
        const double t = std::floor(t0) + i * step;
        if (t < t0 || t > t1) continue;
        const double x = plot.left() + (t - t0) * sx;
        const bool midnight = std::abs(t - std::round(t)) < 1e-6;
        p.setPen(midnight ? dayPen : tickPen);
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(text);
        if (midnight) p.drawText(QPointF(x + 3, rect.bottom() - 4), latin1(FormatGraphTime(model.DayFormat(), t)));
        else if (step * sx >= 26) p.drawText(QPointF(x - 8, plot.bottom() + 12), latin1(FormatGraphTime("%H", t)));
    }
    p.setPen(grid);
    p.drawRect(plot.adjusted(0, 0, -1, -1));

    // Lanes.
    const std::vector<Lane> lanes = lanesOf(model);
    const bool hasAlarm = !lanes.empty() && lanes.back().classCode == kAlarmSeriesClass;
    const int valueLanes = static_cast<int>(lanes.size()) - (hasAlarm ? 1 : 0);
    const double alarmHeight = hasAlarm ? kAlarmLane : 0;
    const double laneHeight = valueLanes > 0 ? (plot.height() - alarmHeight) / valueLanes : 0;
    double y = plot.top();
    const QFontMetrics fm(font);
    for (const Lane& lane : lanes) {
        if (lane.classCode == kAlarmSeriesClass) {
            const auto& s = model.Series().at(lane.values.front());
            for (std::size_t i = 0; i < s.size(); ++i) {
                const double a = std::max(t0, s[i].time), b = std::min(t1, i + 1 < s.size() ? s[i + 1].time : s[i].time + step);
                if (b <= a || s[i].value > kWeatherNoValueBound) continue;
                p.fillRect(QRectF(plot.left() + (a - t0) * sx, plot.bottom() - alarmHeight + 1, (b - a) * sx, alarmHeight - 1), AlarmStateColour(s[i].value));
            }
            continue;
        }
        const QRectF r(plot.left(), y + 3, plot.width(), laneHeight - 6);
        if (y > plot.top()) {
            p.setPen(QPen(grid, 1));
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        for (std::size_t i = 0; i < lane.values.size(); ++i) {
            const auto& s = model.Series().at(lane.values[i]);
            const auto range = rangeOf(s, t0, t1);
            if (!range) continue;
            const QColor c = ColourOf(model.SeriesColour(lane.values[i]));
            p.setPen(QPen(c, 2));
            p.setClipRect(plot);
            drawLine(p, s, t0, t1, r, range->first, range->second);
            p.setClipping(false);
            if (i == 0) {
                p.setPen(c);
                const QString unit = latin1(model.UnitText(lane.values[i].second));
                p.drawText(QRectF(rect.left(), r.top() - 4, kLeftAxis - 4, fm.height()), Qt::AlignRight | Qt::AlignTop,
                           QString::number(range->second, 'f', range->second - range->first > 20 ? 0 : 1));
                p.drawText(QRectF(rect.left(), r.bottom() - fm.height() + 4, kLeftAxis - 4, fm.height()), Qt::AlignRight | Qt::AlignBottom,
                           QString::number(range->first, 'f', range->second - range->first > 20 ? 0 : 1));
                if (laneHeight > 2.5 * fm.height())
                    p.drawText(QRectF(rect.left(), r.center().y() - fm.height() / 2.0, kLeftAxis - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter, unit);
            }
        }
        for (const auto& key : lane.periods) {
            const auto& s = model.Series().at(key);
            const auto range = rangeOf(s, t0, t1);
            if (!range) continue;
            const QColor c = ColourOf(model.SeriesColour(key));
            p.setPen(QPen(c, 1, Qt::DashLine));
            p.setClipRect(plot);
            drawLine(p, s, t0, t1, r, range->first, range->second);
            p.setClipping(false);
            p.setPen(c);
            p.drawText(QRectF(plot.right() + 3, r.top() - 4, kRightAxis - 3, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                       QString::number(range->second, 'f', 0) + QStringLiteral(" s"));
            p.drawText(QRectF(plot.right() + 3, r.bottom() - fm.height() + 4, kRightAxis - 3, fm.height()), Qt::AlignLeft | Qt::AlignBottom,
                       QString::number(range->first, 'f', 0) + QStringLiteral(" s"));
        }
        for (std::size_t i = 0; i < lane.directions.size(); ++i) {
            const auto& s = model.Series().at(lane.directions[i]);
            const double size = std::clamp(laneHeight * 0.45, 8.0, 18.0);
            const double ay = lane.values.empty() ? r.center().y() : r.top() + size / 2 + 2;
            p.setPen(QPen(ColourOf(model.SeriesColour(lane.directions[i])), 1.5));
            double lastX = -1e9;
            std::vector<QLineF> arrows;
            for (const TimeSeriesPoint& pt : s) {
                if (pt.value > kWeatherNoValueBound || pt.time < t0 || pt.time > t1) continue;
                const double x = plot.left() + (pt.time - t0) * sx;
                if (x - lastX < size + 3) continue;
                lastX = x;
                arrowLines(arrows, QPointF(x, ay), pt.value, size);
            }
            if (!arrows.empty()) p.drawLines(arrows.data(), static_cast<int>(arrows.size()));
        }
        y += laneHeight;
    }
    if (lanes.empty()) {
        p.setPen(text);
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("No Data"));
    }

    // The cursor.
    if (const auto c = model.Cursor(); c && *c >= t0 && *c <= t1) {
        const double x = plot.left() + (*c - t0) * sx;
        p.setPen(QPen(QColor(0, 0, 200), 1));
        p.drawLine(QPointF(x, rect.top() + 2), QPointF(x, plot.bottom()));
        const QString label = latin1(FormatGraphTime(model.CursorFormat(), *c));
        const double w = fm.horizontalAdvance(label) + 6;
        const double lx = std::clamp(x - w / 2, double(rect.left()), rect.right() - w);
        p.fillRect(QRectF(lx, rect.top(), w, kTopMargin - 1), QColor(0, 0, 200));
        p.setPen(Qt::white);
        p.drawText(QRectF(lx, rect.top(), w, kTopMargin - 1), Qt::AlignCenter, label);
    }
    p.restore();
}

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
