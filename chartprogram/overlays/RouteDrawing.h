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

#include <cstdint>

namespace orveld {

class RouteCheckQueue;

// The wheel-over line of waypoint i of the monitored route: its two ends; sets WolPerpendicular and
// WolPoint of route monitoring. False when no line belongs to i now.
bool ComputeWheelOverLine(int i, GeoPoint* end1, GeoPoint* end2);

// Draws the leg from waypoint i to i + 1 of EditedRoute; queueCheck also queues it on the route check.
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

// The route editor's "show lanes" box (ckShowLanes): the corridor is drawn while it is checked.
struct RouteDrawingOptions {
    bool ShowLanes = true;
};
[[nodiscard]] RouteDrawingOptions& routeDrawingOptions();

// The route colours: the monitored route's when EditedRoute is Route1, else the alternative route's.
[[nodiscard]] ColourValue RouteColour();

}  // namespace orveld
