// The stored side of inserting or deleting a waypoint in the route editor: the route's point records
// (and their information texts) are renumbered so that the numbers stay 1..n in route order, the
// critical points keep the waypoint they are measured from, and the route buffer's waypoints are moved
// to match. Only a buffer in stored order and without inserted great-circle waypoints is renumbered
// (elsewhere buffer slots and point numbers do not correspond one to one).
//
// Thread safety: main thread only (the object database).
//
// Example:
//   if (orveld::RenumberRoutePoints(*orveld::EditedRoute(), 3, true, mid)) ...   // point 4 is new
#pragma once

#include "platform/geodesy/GeoPoint.h"

namespace orveld {

struct R_typ;

// Insert: a new point record at `position` before the waypoint in slot `index` (1..count-1), the
// waypoints from `index` on moved one slot on, slot `index` emptied for the new waypoint (the caller sets
// its position and the count). Delete: the point record of slot `index` (1..count-1) removed with its
// text, the later waypoints moved one slot back (the caller lowers the count). False when nothing
// changed: not allowed here, or the database refused.
bool RenumberRoutePoints(R_typ& route, int index, bool insert, GeoPoint position);

}  // namespace orveld
