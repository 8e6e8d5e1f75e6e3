#include "chartprogram/overlays/ReceivedRoute.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/sensors/TrackControl.h"

#include <algorithm>
#include <cstdio>

namespace orveld {
namespace {

ReceivedRouteSink& instance() {
    static ReceivedRouteSink sink;
    return sink;
}

}  // namespace

ReceivedRouteSink& receivedRouteSink() { return instance(); }

void resetReceivedRouteForTesting() {
    ReceivedRouteSink& s = instance();
    s = ReceivedRouteSink{};
}

bool ReceivedRouteSink::RouteMonitored() const {
    const R_typ& r = Route1();
    return routeMonitor().shared.RouteActivated && r.id != 0 && r.id != kTemporaryRouteId;
}

void ReceivedRouteSink::StoreReceivedWaypoint(int number, GeoPoint position) {
    if (number < 1 || number >= kMaxRouteWaypoints) return;
    m_waypoints[static_cast<std::size_t>(number)] = position;
    m_known[static_cast<std::size_t>(number)] = true;
}

void ReceivedRouteSink::ReceivedRoute(const std::vector<int>& waypointNumbers) {
    m_numbers.assign(waypointNumbers.begin(), waypointNumbers.begin() + std::min<std::size_t>(waypointNumbers.size(), 10));
    if (armCountdown) armCountdown();
}

bool ReceivedRouteSink::BuildReceivedRoute(std::int16_t defaultSpeed, std::int16_t defaultLane,
                                           std::int16_t defaultTurnRadius) {
    // The list up to its first number outside 1..499 or without a received position.
    std::vector<int> usable;
    for (int n : m_numbers) {
        if (n < 1 || n >= kMaxRouteWaypoints || !m_known[static_cast<std::size_t>(n)]) break;
        usable.push_back(n);
    }
    if (usable.size() < 2) return false;
    // Nothing of the route that was in the buffer survives.
    R_typ& r = Route1();
    r = R_typ{};
    // The defaults first: the turn geometry of the rebuild reads them (a radius of 0 gives no turns and
    // a turn warning at every waypoint).
    r.def_speed = defaultSpeed > 0 ? defaultSpeed : 80;
    r.def_lane = defaultLane > 0 ? defaultLane : 10;
    r.def_turn = defaultTurnRadius > 0 ? defaultTurnRadius : 10;
    for (int n : usable) r.wp[static_cast<std::size_t>(n)].pos = m_waypoints[static_cast<std::size_t>(n)];
    EditedRouteSwitch use(r);
    RefreshActiveRouteLegs(r, usable, r.def_speed, r.def_lane, r.def_turn);
    // Nothing is read from the object database for a temporary route: its reload mark is served here,
    // or the tick's route reload would wait for it for ever.
    r.reload = 0;
    r.state = 1;
    std::snprintf(r.name, sizeof r.name, "%s", "Temporary route");
    if (requestReload) requestReload();
    return true;
}

}  // namespace orveld
