// WindRose: the wind dial of the data panel (pbWind) - true or relative wind as an arrow with feathers over a
// 12-tick circle, with a ship outline turned by the own heading for true wind, speed and direction written in
// the corners - and the ship outline it uses.
//
// Thread safety: pure drawing into an image of the caller's thread.
//
// Example:
//   const QImage rose = DrawWindRose({.speed = 12, .direction = 270}, false, true, 0, 0.0, arrowColour);
#pragma once

#include "chartprogram/common/PaletteColours.h"

#include <QtCore/QPoint>
#include <QtGui/QImage>

#include <array>

class QPainter;

namespace orveld {

struct WindReading {
    double speed = 0;       // sensor unit (metres per second)
    double direction = 0;   // degrees
};

// The 17 outline points of a ship of length L and beam B around centre, turned by angle (radians).
[[nodiscard]] std::array<QPoint, 17> ShipOutlinePoints(QPoint centre, int length, double angle, int beam);
void DrawShipOutline(QPainter& painter, QPoint centre, int length, double angle, int beam);

// The speed text: "%.1f" below 20, else "%.0f" (in knots when asked).
[[nodiscard]] std::string WindSpeedText(double speedMs, bool knots);
// The feathers drawn for a speed (m/s): 5, 9.5 and 14.5 thresholds.
[[nodiscard]] int WindFeathers(double speedMs);

// The 164 x 164 dial. scheme 0 day, 1 dusk, 2 night; ownHeading in radians (true wind only); face and text:
// the scheme's button face and window text (0x00BBGGRR).
[[nodiscard]] QImage DrawWindRose(const WindReading& wind, bool relative, bool knots, int scheme, double ownHeading,
                                  ColourValue arrowColour, ColourValue face = 0xF0F0F0, ColourValue text = 0);

}  // namespace orveld
