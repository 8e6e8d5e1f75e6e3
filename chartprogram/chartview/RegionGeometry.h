// Geometry of the chart pictures' outlines: the outline points of a region (through CRastrTool), a polygon
// region rebuilt from a region's rectangles, the segment-against-rectangle test of the data-limit and
// scale-boundary lines, and the position text of the drawing log lines.
//
// Regions are values (QRegion): nothing is freed by hand. A region's rectangles reach the tracer in bands of
// equal top, left to right, as the tracer's contract asks; they are sorted so before they are fed.
//
// Thread safety: pure functions.
//
// Example:
//   std::vector<QPoint> points;
//   if (RegionOutline(QRegion(0, 0, 10, 5), points)) draw(points);   // (0,5) (10,5) (10,0) (0,0) (0,5)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QtCore/QPoint>
#include <QtGui/QColor>
#include <QtGui/QRegion>

#include "chartprogram/chartview/MapRecords.h"

class QPainter;

namespace orveld {

// All outline points of the region (one polygon after another, each closed); false when the region is empty
// or the tracer refuses its rectangles.
bool RegionOutline(const QRegion& region, std::vector<QPoint>& points);
// A region made of the tracer's polygons (odd-even filled); empty when the tracer gives none.
[[nodiscard]] QRegion RegionFromRectangles(const QRegion& region);
// Whether the segment p-q meets the rectangle (left <= right, top <= bottom as numbers).
[[nodiscard]] bool SegmentTouchesRect(const WinRect& rect, QPoint p, QPoint q);
void ReversePoints(QPoint* points, std::int32_t count);
// Fills the rectangle with the colour; nothing without a painter.
void FillRectColour(QPainter* dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, QColor colour);
// "059°05.708'N 010°38.821'E"; "" outside [-90, 90] x [-360, 360]. Latitude 0 is 'S', longitude 0 'W'.
[[nodiscard]] std::string FormatLogPosition(double latitude, double longitude);
// A window point of a position in pixels, saturated into the range a painter takes (a tiny scale can put a
// position billions of pixels away).
[[nodiscard]] QPoint SaturatedPoint(double x, double y);
// Splits outline points into closed rings: a ring ends at the next point equal to its start (not the very
// last point of the list); the remaining points form the last ring.
[[nodiscard]] std::vector<std::vector<QPoint>> SplitRings(const std::vector<QPoint>& points);

}  // namespace orveld
