// The hit test of the route buffer and the crossing test of ships' legs against the mariner's danger
// lines, circles and rectangles (see UserObjectDrawing.h).
#include "chartprogram/userobjects/UserObjectDrawing.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjectSegments.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/detail/ObjectDrawingDetail.h"

#include <algorithm>
#include <cstdlib>

namespace orveld {
namespace {

constexpr int kWaypointHit = 10;   // a slot whose screen point lies closer than this on both axes is hit

// The test is a square, not a distance: a slot 9 pixels off on both axes is still hit, one 10 off
// on either axis is not.
bool near(const WP_typ& w, int x, int y) {
    return std::abs(w.screen_x - x) < kWaypointHit && std::abs(w.screen_y - y) < kWaypointHit;
}

// Types from 100 up are folded onto the base types, so 101, 111 and 121 are tested like 1, 11 and
// 21.
int dangerLineType(int type) { return type >= 100 ? type - 100 : type; }

}  // namespace

// Critical points are tried before waypoints, so one lying over a waypoint wins; within each group
// the first slot in order wins, not the nearest. A waypoint hit leaves WaypointPicked as it was,
// so a caller that reads the flag must clear it beforehand. Without a hit the pick state is not
// touched.
bool HitTestRouteWaypoint(int x, int y) {
    const R_typ& route = *EditedRoute();
    ObjectPickState& p = objectPickState();
    const int critical = std::clamp<int>(route.cp_count, 0, kMaxCriticalPoints);
    for (int q = 0; q < critical; ++q) {
        const int slot = kFirstCriticalPointSlot + q;
        if (near(route.wp[std::size_t(slot)], x, y)) {
            p.WaypointPicked = true;
            p.SelectedPointIndex = slot;
            return true;
        }
    }
    // The clamp keeps the loop inside the waypoint slots whatever count holds.
    const int count = std::clamp(route.count, 0, kMaxRouteWaypoints);
    for (int i = 0; i < count; ++i) {
        if (near(route.wp[std::size_t(i)], x, y)) {
            p.SelectedPointIndex = i;
            return true;
        }
    }
    return false;
}

int CrossesUserLinesOrAreas(const ShipLegs& legs, bool allLegs) {
    // A first leg without length ends the test with 0, even when allLegs asks for the other two
    // ends.
    if (legs.start == legs.end0) return 0;
    ObjectDatabase& db = objectDatabase();
    if (!db.IsOpen()) return 0;
    const GeoPoint ends[3] = {legs.end0, legs.end1, legs.end2};
    const int legCount = allLegs ? 3 : 1;
    // Every leg runs from the same start to one of the ends; the legs are alternatives and not a
    // chain. The first crossing ends the search.
    const auto anyLeg = [&](auto&& crosses) {
        for (int i = 0; i < legCount; ++i)
            if (crosses(legs.start, ends[i])) return true;
        return false;
    };
    for (const UserObjectRecord& line : detail::objectsOfKind(kObjectLineOrArea)) {
        const int t = dangerLineType(line.type());
        if (t != 1 && t != 11 && t != 21) continue;
        const std::vector<UserPointRecord> points = detail::pointsOf(line.id());
        // Each point is paired with the one before it, so four points give three segments and a
        // line with a single point gives none.
        for (std::size_t j = 1; j < points.size(); ++j) {
            const GeoPoint a = detail::engineOf(points[j - 1].latitude(), points[j - 1].longitude());
            const GeoPoint b = detail::engineOf(points[j].latitude(), points[j].longitude());
            if (anyLeg([&](GeoPoint s, GeoPoint e) { return LegCrossesSegment(s, e, a, b); })) return 1;
        }
    }
    for (const std::uint16_t kind : {kObjectCircle, kObjectRectangle}) {
        for (const UserObjectRecord& shape : detail::objectsOfKind(kind)) {
            if (shape.type() != 1 && shape.type() != 31) continue;
            const GeoPoint first = detail::engineOf(shape.firstLatitude(), shape.firstLongitude());
            const GeoPoint second = detail::engineOf(shape.lastLatitude(), shape.lastLongitude());
            const bool hit = anyLeg([&](GeoPoint s, GeoPoint e) {
                return kind == kObjectCircle ? LegCrossesCircle(s, e, first, second) : LegCrossesRectangle(s, e, first, second);
            });
            if (hit) return 1;
        }
    }
    return 0;
}

}  // namespace orveld
