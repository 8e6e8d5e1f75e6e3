// Track to route: a recorded past track becomes a route. SimplifyPolyline reduces a polyline of plane
// points by recursive farthest-point splitting (Douglas-Peucker) within a tolerance and moves each new
// corner point sideways when the two legs beside it then still keep within the tolerance of every point
// they replace. A closed line (last point = first) is split at its lowest and highest points. The
// reduction parameters are process-wide (tolerance 2.0 before the first run, relocation on, 10
// relocation tries, nesting depth limit 32000) and set by each run except the depth limit.
//
// SimplifyObjectPoints converts the picked track (the selected object record) with the maximum deviation
// TrackToRouteMaxDev: plane x is the longitude divided by cos of the first point's latitude in whole
// degrees (so 100 units at 60 degrees count 200), y the latitude, both in 1/600000 degree; at most 500
// kept points are stored as the waypoints of a new route, whose id becomes EditedRoute's.
//
// Thread safety: main thread only.
//
// Example:
//   int kept = 0;
//   std::vector<orveld::PlanePoint> route = orveld::SimplifyPolyline(points, kept, 100.0);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orveld {

struct UserObjectRecord;

struct PlanePoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PlanePoint&, const PlanePoint&) = default;
};

// The kept points in index order (a closed line ends with its first kept point again). Fewer than two
// points come back as they are.
[[nodiscard]] std::vector<PlanePoint> SimplifyPolyline(std::span<const PlanePoint> points, int& keptCount,
                                                       double tolerance);

// The reduction parameters of the last run.
struct PolylineReduction {
    double tolerance = 2.0;
    bool relocation = true;
    int relocationIterations = 10;
    int depthLimit = 32000;
};
[[nodiscard]] PolylineReduction& polylineReduction();

// Converts the track in the selected object record into a new route (see above). False, and nothing
// stored, when the track yields fewer than two points.
bool SimplifyObjectPoints();

void resetTrackToRouteForTesting();

}  // namespace orveld
