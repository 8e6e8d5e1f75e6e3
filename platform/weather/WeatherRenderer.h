// WeatherRenderer: draws a weather data set into a chart picture for one drawing-property block.
//
// Per block entry (a type given twice draws once): 102 a translucent fill from the type's colour ramp;
// 101 isolines by marching squares with their values as labels (pressure every 4 hPa or 3 mmHg,
// temperatures every 2 degrees, wave heights every metre or 3 feet, ice every 20 %), or the track of each
// cyclone (past solid, ahead dashed); 100 point symbols on a lattice of about 48 pixels - arrows for
// current and waves and for wind in other units than knots, wind barbs in knots (view property 1020 = 0),
// numbers where the type's point-symbol property is 0 or the type has no arrows, "H" and "L" at the
// pressure's highs and lows, the cyclone's symbol and name where it is at the display time. With entry 6
// (the alarm expression) the entries of type 15 draw the alarm zone: a red fill where the expression holds
// (102) and warning marks (100). Colours are darker at dusk (palette 3) and darker still at night (4).
// Values are shown in the view's units (properties 1020..1027).
//
// Fields are sampled on a pixel lattice: fills and isolines follow the projection and the view's rotation
// exactly, whatever the grid.
//
// Thread safety: reads only its arguments; any thread (the chart view's drawing thread).
//
// Example:
//   QImage img(1920, 1080, QImage::Format_RGB32);  QPainter p(&img);
//   drawWeather(&p, ctx, *component.Snapshot(), component.TimeOffset(), block, settings);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QtGui/QColor>

#include "platform/com/HResult.h"
#include "platform/weather/WeatherData.h"
#include "platform/weather/WeatherInterfaces.h"

namespace orveld::weather {

struct RampStop {
    double value = 0;   // base units (Pa, K, m/s, mm/h, %, m)
    QColor colour;
};
// How bright the layer's colours are drawn on a palette type: 1 by day, 0.6 at dusk (3), 0.35 at night (4).
[[nodiscard]] double paletteBrightness(std::int32_t paletteType);
// The fill ramp of a type for a palette type (empty for types without a fill).
[[nodiscard]] std::vector<RampStop> fillRamp(std::int32_t type, std::int32_t paletteType);
// The colour of a value on a ramp (linear between stops, the end colours beyond them).
[[nodiscard]] QColor rampColour(const std::vector<RampStop>& ramp, double value);
// A ramp made ready for colouring many values (a fill's every lattice point): rgba(v) is
// rampColour(ramp, v).rgba() without a QColor per value.
class RampColours {
public:
    explicit RampColours(const std::vector<RampStop>& ramp);
    [[nodiscard]] bool empty() const { return m_stops.empty(); }
    [[nodiscard]] QRgb rgba(double value) const
    {
        std::size_t segment = 1;
        return rgba(value, segment);
    }
    // The same, trying first the stops between which the last value lay (segment; neighbouring points of a
    // field mostly lie between the same two).
    [[nodiscard]] QRgb rgba(double value, std::size_t& segment) const;

private:
    struct Stop {
        double value;
        double channels[4];   // red, green, blue, alpha
        QRgb rgba;
    };
    std::vector<Stop> m_stops;
    bool m_ascending = true;   // the segment hint needs ascending stops (every ramp here has them)
};
// A ramp as a table of colours at evenly spaced values from its first stop to its last, for a fill's every
// lattice point: one look-up a point. The table is fine enough that no channel is more than half a unit
// from the exact mix at any value, so rgba(v) differs from rampColour(ramp, v).rgba() by one unit of a
// channel at most (a rounding, which no eye sees), and not at all at or beyond the end stops. A ramp
// whose stops do not ascend, or too steep for a table of 65,536 colours, is coloured exactly.
class RampTable {
public:
    explicit RampTable(const std::vector<RampStop>& ramp);
    [[nodiscard]] bool empty() const { return m_exact.empty(); }
    [[nodiscard]] QRgb rgba(double value) const
    {
        if (m_table.empty()) return m_exact.rgba(value);
        const double k = (value - m_first) * m_scale;
        if (!(k > 0)) return m_table.front();
        if (k >= static_cast<double>(m_table.size() - 1)) return m_table.back();
        return m_table[static_cast<std::size_t>(k + 0.5)];
    }

private:
    RampColours m_exact;
    std::vector<QRgb> m_table;   // empty: colour by m_exact
    double m_first = 0, m_scale = 0;
};
// The attribute a type's fill, isolines and numbers show (0: none).
[[nodiscard]] std::int32_t displayAttribute(std::int32_t type);
// A value in base units in the unit the view's properties choose for the type, and that unit's name.
[[nodiscard]] double toViewUnit(std::int32_t type, double base, const WeatherDrawSettings& settings);
[[nodiscard]] std::string viewUnitName(std::int32_t type, const WeatherDrawSettings& settings);

com::HRESULT drawWeather(QPainter* painter, const chartengine::DrawContext& ctx, const WeatherDataSet& data, double timeOffset,
                         const DrawPropertyBlock& block, const WeatherDrawSettings& settings);

}  // namespace orveld::weather
