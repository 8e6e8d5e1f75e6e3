// Whether the chart must move while a route is drawn: the newest waypoint's screen point against the chart
// area, with look-ahead along the new leg at the smaller scales (the own-ship following's two sliders set
// how soon and how far ahead). Screen y grows downward; courses and the chart rotation are degrees.
//
// Thread safety: plain functions.
//
// Example:
//   RecentreView view{.width = 1000, .height = 800, .centreX = 500, .centreY = 400};
//   QPoint centre;
//   if (RouteDrawRecentreTest(view, {930, 400}, 90.0, centre)) mapView.CenterOnScreenPoint(centre);
#pragma once

#include <QtCore/QPoint>

namespace orveld {

struct RecentreView {
    int width = 0;             // the chart area
    int height = 0;
    int centreX = 0;           // the window centre
    int centreY = 0;
    double rotation = 0;       // the chart rotation R
    int boatSens = 5;          // tbBoatSens position
    int boatOff = 5;           // tbBoatOff position
    bool dispModeFirst = true; // DispMode shows its first entry
    int scaleIndex = 0;
};

// The point has come, in its direction of travel `courseDeg`, to within `margin` pixels of the line through
// the centre square to that direction (within 10 degrees of an axis only that axis is compared).
[[nodiscard]] bool PointPastLookAheadLine(const RecentreView& view, QPoint p, double courseDeg, int margin);

// True when the view should be re-centred for the waypoint at `p` whose leg runs `courseDeg`; the new
// centre in `centre`.
[[nodiscard]] bool RouteDrawRecentreTest(const RecentreView& view, QPoint p, double courseDeg, QPoint& centre);

}  // namespace orveld
