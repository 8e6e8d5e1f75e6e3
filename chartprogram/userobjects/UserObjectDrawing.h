// The mariner's stored objects on the chart: the walk over the objects of one kind with the display
// filters (DrawUserObjectList), the drawing of one object from its point records (DrawUserObject),
// labels (DrawObjectLabel), the route in the current route buffer (DrawEditedRoute), the outline of a
// highlighted object (DrawObjectOutline), the picks that run inside the walk and the hit tests and
// crossing test of the picking (HitTestRouteWaypoint, CrossesUserLinesOrAreas; FindRouteWaypointNear is
// the route loader's), and the chart layer's sequence of walks (DrawStoredObjects).
//
// Codes: k (1 track, 2 route, 3 line or area, 5 symbol, 6 circle, 7 rectangle, 8 measured line, 9 line,
// 10 parallel index line) draws the objects of kind k; 100 + k as the chart layer (labels, filters, the
// track count); 200 + k pick for editing, 300 + k pick for deletion, 400 + k pick for selection (results
// in ObjectPickState and ChartInputState); 502 a route in a route buffer (drawn as 2); 0 the position
// list's listing. DrawUserObject reads an object's points in chunks of 500 records with the batch read
// of the point file; a route in the current route buffer whose `reload` is set is loaded into it chunk
// by chunk (RouteLoader) while it is read.
//
// Positions go through the main chart view's MapView::GeoToScreenPoint; the main window's values
// (buttons, scale, chart box, colours) are ObjectDrawingState's, the display filters UserDataState's
// `filter`, the chart window's routines ChartOverlayRoutines. A null canvas draws nothing (picks,
// listings and route loads still run).
//
// The walk never deletes an object by itself: a track or line whose stored point count or length
// disagrees with its point records is recounted from the records read and rewritten; only the deletion
// picks delete.
//
// Thread safety: main thread only (object database, route buffers, shared records).
//
// Example:
//   QImage chart(1920, 1080, QImage::Format_RGB32);
//   QPainter painter(&chart);
//   orveld::DrawStoredObjects(&painter);                 // every kind, as the chart layer draws them
//   orveld::ResetPickResults(x, y);
//   orveld::DrawUserObjectList(nullptr, 401);            // which track is under (x, y)?
#pragma once

#include "chartprogram/common/UserObjects.h"

#include <cstdint>
#include <string>

class QPainter;

namespace orveld {

class MapView;

void DrawUserObjectList(QPainter* canvas, int code);
void DrawUserObject(QPainter* canvas, int code, bool noDraw, std::uint32_t id);
// The label of the object in the current object record (n below 0) or of route waypoint n (n from 0;
// above 999 a highlighted waypoint, above 1999 the ETA box) at a screen point.
void DrawObjectLabel(QPainter* canvas, int x, int n, int y);
// The label text of an object: its name (tracks only with "Name / date"), else its date where the settings
// ask for it, with " (!)" (or "(!)" alone) when it has an info text.
[[nodiscard]] std::string ObjectLabelText(const UserObjectRecord& object);
void DrawEditedRoute(QPainter* canvas);
void DrawObjectOutline(QPainter* canvas, std::uint32_t id);
// The chart layer's walk: the display filters, then lines' shapes, lines and areas, routes, tracks,
// symbols, the selected line and the routes in the route buffers; the track total of the past-track
// window; the selection bar's list after it collected.
void DrawStoredObjects(QPainter* canvas);
// The two ends of a chart layer that makes its own sequence of walks (the chart window's overlays): the
// display filters and the objects' info owners before the first walk; after the last, the info owners
// dropped and the past-track window's totals.
void BeginStoredObjectsWalk();
void EndStoredObjectsWalk();

// The chart geometry of the drawing values from the main chart view: the chart box (the view's client
// size), the scale denominator, the visible rectangle (1/600000 degree) and the main window's scale index.
void SetDrawingGeometry(const MapView& view, int scaleIndex);

bool HitTestRouteWaypoint(int x, int y);
int CrossesUserLinesOrAreas(const ShipLegs& legs, bool allLegs);

// The number of point records the last DrawUserObject read.
[[nodiscard]] int LastPointRecordsRead();

}  // namespace orveld
