// DrawGraticule: the vertical distance scale bar at the left edge of the chart area and, with the grid switched
// on, the latitude and longitude grid with its labels and a double frame, drawn onto the main window's chart
// bitmap through the main chart view's position-to-screen transform (MainChartView). The main window fills a
// GraticuleInputs from its controls and calls it after copying the chart picture, before the overlays.
//
// Grid values are in units of one fifth of an arc-second (18000 per degree). Labels carry no sign and no
// hemisphere letter; labels of 82 degrees or more are left empty.
//
// Thread safety: main thread (it converts through the main chart view).
//
// Example:
//   GraticuleInputs in;  in.visibleArea = {w, s, e, n};  in.chartArea = {0, 0, 1920, 1080};
//   in.scaleIndex = 8;  in.gridItemChecked = true;
//   DrawGraticule(in, painter);
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <QtGui/QColor>

#include "chartprogram/chartview/MapRecords.h"

class QPainter;

namespace orveld {

struct GraticuleInputs {
    // The visible chart area: west longitude, south latitude, east longitude, north latitude (engine units).
    std::array<std::int32_t, 4> visibleArea{};
    WinRect chartArea;                 // left, top, right, bottom pixels of the chart bitmap
    std::int32_t scaleIndex = 0;       // 0..19 of the scale ladder
    float rotation = 0;                // degrees; 0 when the chart is not rotated
    bool gridItemChecked = false;      // item 9 (graticule) of the chart option list
    bool baseCategory = false;         // the base display-category button is checked
    std::int32_t orientationIndex = 0; // the chart-orientation box's entry
    QColor yellow = Qt::yellow;
    QColor red = Qt::red;
    QColor black = Qt::black;
    QColor blue = Qt::blue;
    QColor graticule = Qt::darkGray;
    QColor window = Qt::white;         // the system window colour
};

// The interval table of the grid (grid units): the latitude search uses indexes 0..24, the longitude search
// 0..25.
inline constexpr std::array<float, 28> kGraticuleIntervals = {3,     6,     9,      15,     30,     60,     90,     150,    300,     600,
                                                               900,   1500,  3000,   4500,   6000,   9000,   18000,  36000,  72000,   90000,
                                                               180000, 270000, 360000, 540000, 810000, 1080000, 1620000, 2160000};

// Label format of an interval index: 2 below 8 (minutes with a decimal), 1 from 8 to 15 (whole minutes),
// 0 from 16 (whole degrees).
[[nodiscard]] std::int32_t GraticuleLabelFormat(std::int32_t intervalIndex);
// The interval index whose value first reaches the target, at most maxIndex.
[[nodiscard]] std::int32_t GraticuleIntervalIndex(double target, std::int32_t maxIndex);
// Writes the label of a grid value: "%d" (format 0), "%d %02.0f'" (1), "%d %04.1f'" (2) with the degrees and
// minutes of |value|; empty beyond 81 degrees or for another format. Returns 0.
std::int32_t FormatGraticuleLabel(std::int32_t value, std::string* buffer, std::int32_t format);
// Draws the scale bar, and with the grid switch the grid, labels and frame; nothing without a main chart view
// or when the visible latitude span is not between 0 and 180 degrees.
void DrawGraticule(const GraticuleInputs& inputs, QPainter& canvas);

}  // namespace orveld
