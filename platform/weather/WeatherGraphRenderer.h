// WeatherGraphRenderer: draws a WeatherGraphModel with any QPainter (the graph widget, an image for the
// saved picture, a benchmark). One lane per weather class with visible series, stacked top to bottom:
// values as a line with their range on the left axis, directions as arrows along the lane, wave periods
// as a dashed line with their range on the right, alarm states as a coloured band. Time runs left to right
// over the model's time window with ticks every label step, day labels at midnight and the cursor as a
// vertical line with its time.
//
// Draw is stateless and lays the graph out afresh. A renderer object (the widget's) keeps what only
// changes with the model's data and properties, its time window or the rectangle: the frame, grid, labels
// and axis texts as a picture and the series' lines and arrows as ready geometry, so a repaint (the cursor
// following the mouse) draws the picture, the series and the cursor only. Within the rectangle both give
// the same pixels (Draw lets a label run on past the right edge).
//
// Thread safety: Draw is stateless (one painter per call); a renderer object belongs to one thread.
//
// Example:
//   QImage img(1080, 308, QImage::Format_ARGB32_Premultiplied);
//   QPainter p(&img);
//   WeatherGraphRenderer::Draw(p, img.rect(), model);
//   renderer.Paint(p, img.rect(), model);   // the same picture, the layout kept for the next call
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/weather/WeatherGraphModel.h"

class QPainter;

namespace orveld::weather {

class WeatherGraphRenderer {
public:
    WeatherGraphRenderer();
    ~WeatherGraphRenderer();
    WeatherGraphRenderer(const WeatherGraphRenderer&) = delete;
    WeatherGraphRenderer& operator=(const WeatherGraphRenderer&) = delete;

    // The area the series are drawn in (the rectangle less the axes).
    [[nodiscard]] static QRect PlotArea(const QRect& rect);
    static void Draw(QPainter& painter, const QRect& rect, const WeatherGraphModel& model);
    // As Draw, the layout and the frame's picture kept until the model, its time window or the rectangle
    // change. Painters it cannot copy a picture to unchanged (scaled, clipped, translucent) are drawn as Draw.
    void Paint(QPainter& painter, const QRect& rect, const WeatherGraphModel& model);
    // One series' key into a rectangle (a grid cell).
    static void DrawLegend(QPainter& painter, const QRect& rect, const WeatherGraphModel& model, WeatherGraphModel::Key key);
    // The value axis of a series over a time window: its values' range padded a little, at least one unit or
    // 2 % of the values wide around a series that hardly changes; nullopt without values.
    [[nodiscard]] static std::optional<std::pair<double, double>> ValueAxis(const std::vector<TimeSeriesPoint>& series, double t0, double t1);
    // The time between two ticks of the time axis, in days: the label step, finer for a short window.
    [[nodiscard]] static double TickStep(double t0, double t1, int labelStepHours);
    // The time at a horizontal position of the plot area (nullopt outside it).
    [[nodiscard]] static std::optional<double> TimeAtX(const QRect& rect, const WeatherGraphModel& model, int x);
    // A colour given as 0xAABBGGRR (an alpha of 0 counts as opaque).
    [[nodiscard]] static QColor ColourOf(std::uint32_t abgr);
    // The colour of an alarm state (0 unknown, 1 none, 2 alarm, 3 cyclone).
    [[nodiscard]] static QColor AlarmStateColour(double state);

    struct Scene;

private:
    std::unique_ptr<Scene> m_scene;
    QImage m_frame;
    std::uint64_t m_revision = 0;
    QRect m_rect;
    std::pair<double, double> m_window;
};

}  // namespace orveld::weather
