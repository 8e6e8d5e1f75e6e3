// The chart pick of the AIO notices: a click of the object-pick tool on the main chart asks the main view
// for the notices its AIO layer drew and the first one under the click, and opens the notices window on
// it. Runs only while the chart SDK is present, the main view's AIO layer is switched on and the window
// exists; when nothing is hit the window hides and the caller goes on with its chart-object query.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   if (ShowAioNoticesAtPick(x - w / 2, h / 2 - y, clickPosition, hideInfoWindows)) return;
#pragma once

#include <functional>

#include "platform/geodesy/GeoPoint.h"

namespace orveld {

// dx, dy: the click as offsets from the chart box's centre, y upwards. hideInfoWindows runs before the
// window shows a hit (the query dialog and the chart object inspector make way). True when the window
// shows the hit notice.
bool ShowAioNoticesAtPick(int dx, int dy, GeoPoint pickPosition, const std::function<void()>& hideInfoWindows);

}  // namespace orveld
