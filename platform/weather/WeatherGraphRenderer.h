// WeatherGraphRenderer: draws a WeatherGraphModel with any QPainter (the graph widget, an image for the
// saved picture, a benchmark). One lane per weather class with visible series, stacked top to bottom:
// values as a line with their range on the left axis, directions as arrows along the lane, wave periods
// as a dashed line with their range on the right, alarm states as a coloured band. Time runs left to right
// over the model's time window with ticks every label step, day labels at midnight and the cursor as a
// vertical line with its time.
//
// Thread safety: stateless; one painter per call.
//
// Example:
//   QImage img(1080, 308, QImage::Format_ARGB32_Premultiplied);
//   QPainter p(&img);
//   WeatherGraphRenderer::Draw(p, img.rect(), model);
#pragma once

#include <QColor>
#include <QRect>

#include "platform/weather/WeatherGraphModel.h"

class QPainter;

namespace orveld::weather {

class WeatherGraphRenderer {
public:
    // The area the series are drawn in (the rectangle less the axes).
    [[nodiscard]] static QRect PlotArea(const QRect& rect);
    static void Draw(QPainter& painter, const QRect& rect, const WeatherGraphModel& model);
    // One series' key into a rectangle (a grid cell).
    static void DrawLegend(QPainter& painter, const QRect& rect, const WeatherGraphModel& model, WeatherGraphModel::Key key);
    // The time at a horizontal position of the plot area (nullopt outside it).
    [[nodiscard]] static std::optional<double> TimeAtX(const QRect& rect, const WeatherGraphModel& model, int x);
    // A colour given as 0xAABBGGRR (an alpha of 0 counts as opaque).
    [[nodiscard]] static QColor ColourOf(std::uint32_t abgr);
    // The colour of an alarm state (0 unknown, 1 none, 2 alarm, 3 cyclone).
    [[nodiscard]] static QColor AlarmStateColour(double state);
};

}  // namespace orveld::weather
