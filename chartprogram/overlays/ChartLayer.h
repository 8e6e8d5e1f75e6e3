// The chart layer: what belongs to the chart picture rather than to the moving overlays, drawn into
// ChartBitmap right after the main view painted its picture (and into the drag preview): charted light
// marks, stored user objects and routes, weather-routing legs, the own-ship track from OwnTrackRing,
// target tracks, the route engine's areas, search-and-rescue plotting aids, the anchor circle, bearings and
// lines of position, symbols, maritime safety information (MSI) marks, reference crosses, the north arrow of
// the INT 1 presentation, area selections, the graticule and the two texts of the chart box. Because the
// composition copies ChartBitmap under the overlays every time, what is drawn here stays until the next
// chart picture. It also refreshes the waypoints' chart-bitmap points, the targets' track points and the
// info-label list.
//
// The NAVTEX messages are drawn from the NAVTEX ring: a kept message counts as "first" (blue), a read one
// as cancelled (grey, underneath), the label is the message's identifier.
//
// Thread safety: main thread only.
//
// Example:
//   Canvas chart(ctx.ChartBitmap, ctx.chartCanvas);
//   DrawChartLayer(&chart, false);
#pragma once

#include "chartprogram/overlays/Canvas.h"
#include "platform/geodesy/GeoPoint.h"

#include <ctime>

namespace orveld {

// canvas: ChartBitmap's canvas (or the drag preview's); nothing when null. preview leaves out the north
// arrow, the graticule and the two texts.
void DrawChartLayer(Canvas* canvas, bool preview);

// Fastest speed a track leg may show (knots, above any high-speed craft): a faster leg is a position jump
// (a new voyage, a sensor fault, a replay) and the past track is broken there rather than joined.
inline constexpr double kTrackJumpSpeedKnots = 70.0;
// Below this distance (NM) a leg is never a jump, whatever its time: position noise between close samples.
inline constexpr double kTrackJitterNm = 0.2;
// Whether own ship can have sailed from one track point to the next in the time between them.
[[nodiscard]] bool TrackLegCanBeSailed(GeoPoint from, std::time_t fromTime, GeoPoint to, std::time_t toTime);
void DrawMsiMarks(Canvas& canvas);
void DrawMsiMark(Canvas& canvas, int message, bool highlight, int labelDx, int labelDy);
void DrawMsiBox(Canvas& canvas, int x, bool highlight, ColourValue colour, int y);

}  // namespace orveld
