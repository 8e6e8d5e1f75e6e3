/*
 * Builds the routes and positions the route tests work with and records what monitoring asks of
 * its alert manager. ResetRouteWorld has to run before BuildRoute, because it installs the host
 * that the turn computation uses.
 */
#include "RouteTestSupport.h"
#include "chartprogram/overlays/tests/BufferTurnHost.h"

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/WaypointTurn.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>

namespace orveld::routetest {
namespace {


// Has static lifetime because setWaypointTurnHost is given its address.
BufferTurnHost g_turnHost;

}  // namespace

GeoPoint Deg(double lonDeg, double latDeg) { return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)}; }

GeoPoint Along(GeoPoint from, double courseDeg, double nm) {
    // Returns the start unchanged, free of any rounding from the geodesy.
    if (nm == 0) return from;
    GeoPoint out;
    (void)RL_DirPosComputation(from, &out, deg2rad(courseDeg), nm);
    return out;
}

void ResetRouteWorld() {
    resetRouteBuffersForTesting();
    resetRouteMonitorForTesting();
    setWaypointTurnHost(&g_turnHost);
}

void BuildRoute(R_typ& route, const std::vector<GeoPoint>& points, int laneHundredths, int turnHundredths) {
    route.id = 1;
    route.state = 1;
    route.count = static_cast<std::int32_t>(points.size());
    route.def_speed = 100;
    route.def_lane = static_cast<std::int16_t>(laneHundredths);
    route.def_turn = static_cast<std::int16_t>(turnHundredths);
    for (std::size_t i = 0; i < points.size(); ++i) route.wp[i].pos = points[i];
    // The last waypoint starts no leg. Writing i + 1 < size also avoids the unsigned wrap of size
    // - 1 for an empty list.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        double d = 0, b = 0;
        RhumbLineDistanceBearing(d, b, points[i], points[i + 1]);
        route.wp[i].leg_dist = static_cast<float>(d);
        route.wp[i].leg_course = static_cast<float>(b);
    }
    // The turn functions take just an index, so this route must be the edited one while they run,
    // with its legs already filled in.
    EditedRouteSwitch use(route);
    for (int i = 0; i < route.count; ++i) ComputeWaypointTurn(i);
    // A separate pass, so all turns are computed before the first leg is updated.
    for (int i = 0; i < route.count; ++i) UpdateLegTurnLength(i);
}

void FakeRouteAlerts::RaiseAlert(int sourceId, int alertId, const std::string& text) {
    raised.push_back({sourceId, alertId, text});
    // The raise is recorded either way; an id in acknowledgeAtOnce merely never becomes active
    // here.
    if (acknowledgeAtOnce.count(alertId) == 0) active.insert(alertId);
}

void FakeRouteAlerts::ClearAlert(int sourceId, int alertId) {
    cleared.push_back({sourceId, alertId, {}});
    const auto it = active.find(alertId);
    // Erasing by iterator removes one entry; erasing by id would drop them all, so an alert raised
    // twice stays active after one clear.
    if (it != active.end()) active.erase(it);
}

void FakeRouteAlerts::EscalateAlert(int sourceId, int alertId, int level, int newAlertId, int newSourceId,
                                    const std::string& text) {
    escalations.push_back({sourceId, alertId, level, newAlertId, newSourceId, text});
    const auto it = active.find(alertId);
    if (it != active.end()) active.erase(it);
    // The new alert becomes active even if the old one was not, and CountRaised does not include
    // it.
    active.insert(newAlertId);
}

int FakeRouteAlerts::CountRaised(int id) const {
    return static_cast<int>(std::count_if(raised.begin(), raised.end(), [id](const RaisedAlert& a) { return a.id == id; }));
}

int FakeRouteAlerts::CountCleared(int id) const {
    return static_cast<int>(std::count_if(cleared.begin(), cleared.end(), [id](const RaisedAlert& a) { return a.id == id; }));
}

std::optional<std::tm> FakeMonitorHost::LocalTime(std::int64_t t) const {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    // UTC stands in for local time, so results do not depend on the machine's time zone.
    if (gmtime_r(&tt, &tm) == nullptr) return std::nullopt;
    return tm;
}

}  // namespace orveld::routetest
