// Route drawing: the legs of a route buffer on a chart canvas - the leg line in pieces (the monitored
// route dashed and twice as wide, the alternative route dotted), the turn arc with its wheel-over and
// turn-end marks, the course and speed label, the direction arrow, the cross-track corridor, the
// wheel-over line of the active waypoint with its "WO hhmm" time, and great-circle legs as polylines.
// The wheel-over line's position (square to the track, or along the next course) is handed to route
// monitoring (WolPerpendicular, WolPoint).
//
// Drawing is done in chart-bitmap points of the main chart view (MainViewPoint) plus the pan offset;
// the route is EditedRoute.
//
// Thread safety: main thread only (under the overlay lock during a composition).
//
// Example:
//   Canvas chart(ctx.ChartBitmap, ctx.chartCanvas);
//   DrawRoute(chart, Route1().id);                 // the chart layer's route hook
#pragma once

#include "chartprogram/overlays/Canvas.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>

#include <array>
#include <cstdint>
#include <vector>

namespace orveld {

class RouteCheckQueue;

// The wheel-over line of waypoint i of the monitored route: its two ends; sets WolPerpendicular and
// WolPoint of route monitoring. False when no line belongs to i now.
bool ComputeWheelOverLine(int i, GeoPoint* end1, GeoPoint* end2);

// Draws the leg from waypoint i to i + 1 of EditedRoute; queueCheck also queues it on the route check.
// While the route is drawn (state 2) i + 1 may be the moving point after the last waypoint: the leg to it
// gets its corner at i, and the moving point takes the leg's course; otherwise a leg needs two waypoints.
void DrawRouteLeg(Canvas& canvas, int i, QPoint pan, bool drawLanes, bool queueCheck, RouteCheckQueue* check = nullptr);
// Draws the great-circle leg from waypoint i; false when nothing was drawn (the caller draws the leg).
bool DrawGreatCircleLeg(Canvas& canvas, int i, QPoint pan, int width);
// The wheel-over line of the leg from waypoint i of a route being edited (dash-dotted to the point one
// wheel-over distance before the next wheel-over point, with two 1 NM strokes and the line square to the
// leg there); true when drawn.
bool DrawWheelOverLine(Canvas& canvas, int i, QPoint pan);
// Installs the route drawing as the overlay hooks (route buffers, legs, great-circle legs, the edited
// leg's wheel-over line).
struct OverlayHooks;
void InstallRouteDrawingHooks(OverlayHooks& hooks);
// Every leg of EditedRoute (the chart layer's hook for a stored route buffer).
void DrawRoute(Canvas& canvas, std::uint32_t routeId);

// The corner of the corridor at waypoint i (1 <= i <= count - 2) on one side (+1 starboard, -1 port):
// where the incoming side line (leg i - 1) ends and the outgoing one (leg i) starts, and what joins them -
// nothing where they cross (inside a tight turn), a four-point Bezier curve (the two ends and the points
// halfway from each to the lines' crossing) or an arc about the turn centre where they part (outside the
// turn; inside a wide one), a straight line otherwise (a 180-degree turn, a straight-through waypoint).
enum class CorridorCornerKind { None, Crossing, Bezier, Arc, Straight };
struct CorridorCorner {
    CorridorCornerKind kind = CorridorCornerKind::None;
    int code = 0;                     // the crossing code of the two side lines (IntersectGeoSegments)
    GeoPoint inEnd, outStart;         // where the side lines end and start (the crossing when they cross)
    GeoPoint crossing;                // the two lines' crossing
    QPoint from, to;                  // on the screen (with the pan offset): inEnd and outStart
    std::array<QPoint, 4> bezier{};   // Bezier: its four points
    QPoint centre;                    // Arc: about the turn centre, radius in pixels, from the wheel-over
    int radiusPx = 0;                 // point's direction (degrees counter-clockwise from east on the
    double startDeg = 0, spanDeg = 0; // screen) through spanDeg to the turn end's
};
// Whether the corner is a curve: equal XTD limits and a turn below 25 degrees with a radius of 0.5 NM or
// more, below 40 from 0.2 NM, below 85 under 0.2 NM; different limits and a turn below 110 degrees.
[[nodiscard]] bool CorridorCornerIsCurve(double radiusNm, double turnDeg, bool limitsEqual);
[[nodiscard]] CorridorCorner ComputeCorridorCorner(int i, int side, QPoint pan);
// The screen points the corner is drawn through (none for Crossing and None).
[[nodiscard]] std::vector<QPoint> CorridorCornerPoints(const CorridorCorner& corner);
void DrawCorridorCorner(Canvas& canvas, const CorridorCorner& corner, ColourValue colour);

// The route editor's "show lanes" box (ckShowLanes): the corridor is drawn while it is checked.
struct RouteDrawingOptions {
    bool ShowLanes = true;
};
[[nodiscard]] RouteDrawingOptions& routeDrawingOptions();

// The route colours: the monitored route's when EditedRoute is Route1, else the alternative route's.
[[nodiscard]] ColourValue RouteColour();

}  // namespace orveld
