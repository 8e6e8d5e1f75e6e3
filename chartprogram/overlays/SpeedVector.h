// Speed vectors of own ship and targets: a thick dashed line from the position to the point reached after
// the vector time, or for own ship in a turn (curved_vector) a dashed arc along the predicted turning
// track, written pixel by pixel into the overlay bitmap's scan lines by DrawScanlineArc (a midpoint-circle
// walk with the dash pattern measured in degrees of arc).
//
// Vector styles: below 0 own ship (SHIPS, pen 3); 0..19 a target of that kind (ARPAT, UINFM for 8; pen 3);
// 20 and above a dangerous target (DNGHL, pen style - 18).
//
// The curved vector works on its own copy of own ship's rate of turn (the shared value is never changed)
// and turns with the chart like every other direction on the chart box.
//
// Thread safety: main thread only.
//
// Example:
//   DrawSpeedVector(overlay, -1, pan.x(), pan.y(), own.OwnSog, own.OwnCog, own.OwnShipPos);
#pragma once

#include "chartprogram/overlays/Canvas.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>
#include <QtGui/QImage>

#include <cstdint>

namespace orveld {

inline constexpr int kOwnShipVectorStyle = -1;

// The vector colour of a style.
[[nodiscard]] ColourValue VectorColour(int style);
// Draws into canvas (the overlay bitmap's canvas). Speed knots, course degrees true.
void DrawSpeedVector(Canvas& canvas, int style, int panX, int panY, double speed, double course, GeoPoint position);
// The arc of radius r from start, between the angles F (end) and E (start) in degrees, dashed, in the
// colour, thickness 1..3, clockwise unless counterClockwise. Nothing without a bitmap or with r 0; pixels
// outside the bitmap are skipped one by one. Only 24- and 32-bit bitmaps are written.
void DrawScanlineArc(QImage* bitmap, QPoint start, std::int64_t r, double endAngle, double startAngle, ColourValue colour,
                     int thickness, bool counterClockwise);
// One pixel into a scan line: 24-bit blue, green, red at 3 x column; 32-bit blue, green, red at 4 x column
// with the fourth byte kept; other formats and a missing scan line are left alone.
void PutScanlinePixel(QImage::Format format, std::uint8_t* scanLine, int column, ColourValue colour);

}  // namespace orveld
