// Point marks, user objects given by two positions, the time marks of tracks, and the overview box's
// picture:
//   DrawMarkSymbol      one point mark by symbol code and colour number: the drawn position marks (50
//                       man overboard, 51 fix, 52 danger, 53 information, 54 EP, 55 DR; 60 shows 50's
//                       picture) or a 16 x 16 picture of SymbolBitmap (cells on a 17-pixel pitch: code s
//                       at x = 17 s, masks in row 0, colour k in row 17 k, colour 0 as colour 1);
//   DrawUserObject      circle (6), rectangle (7), bearing line (8), dashed line (9), route index line
//                       (10), anchor circle (66), other kinds above 7 a plain line; handles and labels;
//                       the weather download area while it is dragged (LimitRectangleArea);
//   DrawTrackTimeLabel  the "hhmm" time mark of a track point (at most one per clock minute);
//   DrawOverviewFrame   the overview box: the overview picture, own ship with its vector and danger
//                       sector, and the frame of the main view's area.
// Colour numbers index TargetMarkColours (0..7; 100 added for the second set). A code or colour outside
// SymbolBitmap, or a colour number outside the table, draws nothing.
//
// Thread safety: main thread only.
//
// Example:
//   DrawMarkSymbol(canvas, 51, 1, p.x(), p.y());            // a fix in red with its time label
//   DrawUserObject(canvas, &centre, &rim, 6, 1, pan.x(), pan.y());
#pragma once

#include "chartprogram/overlays/Canvas.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>

#include <ctime>

namespace orveld {

void DrawMarkSymbol(Canvas& canvas, int code, int colour, int x, int y);
void DrawUserObject(Canvas& canvas, const GeoPoint* p1, const GeoPoint* p2, int kind, int colour, int dx, int dy,
                    const QPoint* screens = nullptr);
// The second corner limited so that the rectangle p1-p2 covers at most maxArea square degrees with p2's
// aspect ratio; p2 itself when it is small enough or degenerate.
void LimitRectangleArea(GeoPoint p1, GeoPoint p2, double maxArea, GeoPoint* out);
// kind: 1 own track, 2 second track, 3 own track forced mark, 4 label only (no tick).
void DrawTrackTimeLabel(Canvas& canvas, int courseTenths, int kind, std::time_t time, QPoint point);
void DrawOverviewFrame();

}  // namespace orveld
