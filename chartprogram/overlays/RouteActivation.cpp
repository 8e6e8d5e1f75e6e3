// Activation and release of the monitored route, the weather-routing data of both route buffers, the
// critical-point alerts and the route fields of the output snapshot (RouteMonitor's other half).
#include "chartprogram/overlays/RouteMonitor.h"

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/OutputInterfaces.h"
#include "chartprogram/common/RouteBuffers.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orveld {
namespace {

constexpr std::size_t kRemarkLimit = 4800;
constexpr double kDefaultTurnRadiusNm = 0.10;

// Bounds the count before it limits a loop over wp: -3 gives 0, an oversized count gives
// kMaxRouteWaypoints.
int clampCount(const R_typ& r) { return std::clamp(r.count, 0, kMaxRouteWaypoints); }

RouteMonitor& monitorInstance() {
    static RouteMonitor monitor;
    return monitor;
}

}  // namespace

RouteMonitor& routeMonitor() { return monitorInstance(); }

void resetRouteMonitorForTesting() { monitorInstance() = RouteMonitor{}; }

// Runs in stages with two early exits: a route in the other buffer is only synchronised or
// deleted, and a first activation that is neither configured nor requested stops in step 5. Only
// past those exits are the active waypoint chosen and the warning flags reset.
void RouteMonitor::ActivateRoute() {
    RouteMonitorState& st = state;
    RouteMonitorShared& sh = shared;
    RouteMonitorHost& h = hostRef();
    // 1.
    sh.OverlayRedrawRequest = true;
    st.ShownNameWp = -1;
    WheelOverWarningTimes(settings.tc_warning, settings.tc_ap_type, &st.FirstWarningSecs, &st.LastWarningSecs);
    // 2. The alternative buffer was loaded.
    if (EditedRoute() != &Route1()) {
        if (!settings.unit_3) h.WriteRouteSentences(2);
        if (sh.DeleteMode == 2) {
            h.DeleteRoute();
        } else {
            // Makes SyncRoutingData treat slot 2 as empty once, so data still held for the
            // buffer's previous route does not block the new load.
            st.RoutingRefresh2 = true;
            SyncRoutingData();
            h.RefillWaypointGrid();
        }
        return;
    }
    // 3.
    R_typ& r = Route1();
    if (!settings.unit_3) h.WriteRouteSentences(1);
    st.RouteTurnsOk = true;
    st.ActiveWp = 0;
    st.DistToWol = 0;
    const int count = clampCount(r);
    // 4. Planned rates of turn. (Only the waypoints in use; a radius of 0 takes the 0.10 NM default, as
    // the turn geometry does, instead of dividing by zero.)
    bool turnError = false;
    for (int i = 0; i < count; ++i) {
        WP_typ& w = r.wp[static_cast<std::size_t>(i)];
        const double speedKn = (w.speed != 0 ? w.speed : r.def_speed) * 0.1;
        double radiusNm = (w.turn_radius != 0 ? w.turn_radius : r.def_turn) * 0.01;
        if (!(radiusNm > 0)) radiusNm = kDefaultTurnRadiusNm;
        // Speed over radius is radians per hour; 57.2957795 makes it degrees and 60 makes it per
        // minute. 12.0 kn on a radius of 0.50 NM gives 22.9 degrees per minute, stored as 229.
        const double rot = speedKn * 57.2957795 / radiusNm / 60.0;
        // Clamped before rounding because the result goes into 32 bits: 2.0e9 still lies below the
        // int32 limit of 2,147,483,647.
        w.rot = static_cast<std::int32_t>(std::lround(std::clamp(rot * 10.0, -2.0e9, 2.0e9)));
        if (w.turn_warn != 0 && w.delay == 0) {
            st.RouteTurnsOk = false;
            turnError = true;
        }
    }
    // 5.
    if (!sh.RouteActivated && sh.DeleteMode != 2 && !st.ReactivationRequested) {
        r.state = 1;
        SyncRoutingData();
        if (turnError || !st.RouteTurnsOk) h.ShowTurnWarning();
        // With rt_activate off and no request pending, the route keeps state 1 and its routing
        // data but RouteActivated stays false. A request is used up by the activation it permits.
        if (!settings.rt_activate && !sh.ActivationRequested) {
            sh.ActivationRequested = false;
            return;
        }
        sh.ActivationRequested = false;
        sh.RouteActivated = true;
        h.ShowWaypointPanel();
        h.RedrawOverview();
    }
    // 6.
    if (st.ReactivationRequested) {
        // A pending reactivation skipped step 5, so neither the turn warning nor the request test
        // applies to it.
        st.ReactivationRequested = false;
        sh.RouteActivated = true;
        h.ShowWaypointPanel();
        h.RedrawOverview();
    }
    // 7. The nearest waypoint whose incoming leg runs within 90 degrees of own ship's course.
    double best = 99999.9;
    for (int i = 0; i < count; ++i) {
        // The leg into waypoint i is stored with waypoint i - 1. The first waypoint has no
        // incoming leg and counts as 0 degrees off, so it is always a candidate.
        const double relative = i == 0 ? 0.0 : AngleDifference(r.wp[static_cast<std::size_t>(i - 1)].leg_course, sh.OwnCourse);
        if (std::fabs(relative) >= 90) continue;
        double d = 0, b = 0;
        RhumbLineDistanceBearing(d, b, sh.OwnShipPos, r.wp[static_cast<std::size_t>(i)].pos);
        if (d < best) {
            st.ActiveWp = i;
            best = d;
        }
    }
    // 8, 9.
    st.TurnCommanded = false;
    st.OnTurnArc = false;
    st.FinalWpPassed = false;
    if (!sh.PositionValid) {
        sh.OwnCog = 0;
        sh.OwnSog = 0;
        h.ShowMainPanelForNoPosition();
    }
    // 10.
    if (sh.DeleteMode == 2) {
        h.DeleteRoute();
    } else {
        r.state = 1;
        SyncRoutingData();
        st.AlertHoldOff = 5;
        if (st.SelectedWaypoint == -1) {
            st.SelectedWaypoint = FindNextMonitoredWaypoint();
            sh.OverlayRedrawRequest = true;
        }
        st.WptSendCountdown = 0;
        // FillOutputRouteFields picks this up, sets the snapshot's send countdown to 0 and clears
        // the flag.
        st.WptSendRequested = true;
    }
    // 11.
    if (st.ActiveWp == 0) st.ActiveWp = 1;
    // CheckAllCriticalPoints does nothing while this is nonzero, which keeps critical-point alerts
    // back just after activation.
    st.ActivationCycles = 3;
    st.FirstWarningRaised = false;
    st.LastWarningRaised = false;
    st.TrackEndRaised = false;
    r.wp[0].turn_start = r.wp[0].pos;
    // 12.
    if (sh.IntegratedNavigation) h.ComposeTrackControlSentences(5, 0, 0);
}

// Asks first if a route is activated; a refusal returns false with the route, selection and alarms
// unchanged. A route that is not activated is released without a question.
bool RouteMonitor::DeselectMonitoredRoute() {
    RouteMonitorState& st = state;
    RouteMonitorShared& sh = shared;
    RouteMonitorHost& h = hostRef();
    R_typ& r = Route1();
    if (sh.RouteActivated) {
        const R_typ& current = *EditedRoute();
        if (!h.AskReleaseRoute(std::string(current.name, strnlen(current.name, sizeof current.name)))) {
            h.ReleaseRouteDrawingButtons();
            return false;
        }
    }
    // Has to come before the id is cleared below, since the id tells whether there was a route at
    // all.
    if (r.id != 0) {
        st.WptSendCountdown = 0;
        st.WptSendRequested = true;
    }
    // Id 0 means an empty buffer: CheckAllCriticalPoints stops at it and FillOutputRouteFields
    // reports an inactive route without waypoints, whatever RouteActivated says.
    r.id = 0;
    r.state = 0;
    st.ReactivationRequested = false;
    st.SelectedWaypoint = -1;
    sh.RouteChangeCountdown = 3;
    h.HideCheckWaypointPanel();
    clear(1261, 261);
    st.OffTrackRaised = false;
    if (settings.off_course_alarm_enabled) clear(1563, 563);
    st.CourseDiffRaised = false;
    h.HideEtaList();
    return true;
}

// Compares each buffer's route id with whether the routing side holds data for that slot, and acts
// only where the two disagree. A route without data is loaded through the ticket named in its
// remark.
void RouteMonitor::SyncRoutingData() {
    RouteMonitorHost& h = hostRef();
    if (!h.RoutingManagerExists()) return;
    for (int slot = 1; slot <= 2; ++slot) {
        const R_typ& r = slot == 1 ? Route1() : Route2();
        bool hasData = h.RoutingHasRouteData(slot);
        if (slot == 2 && state.RoutingRefresh2) {
            state.RoutingRefresh2 = false;
            hasData = false;
        }
        if (r.id != 0 && !hasData) {
            std::string remark = h.ReadRouteRemark(r.id);
            // Cut before the tag search, so a {SW} tag beyond the first 4800 bytes is not found
            // and nothing is loaded for the slot.
            if (remark.size() > kRemarkLimit) remark.resize(kRemarkLimit);
            state.CritPointText = remark;
            const std::string ticket = RemarkTagValue(remark, "{SW}");
            // The ticket becomes a file name in the routing folder: a name with a separator or ".." could
            // load a file from anywhere, so only a plain name is taken.
            if (ticket.empty() || !PlainRoutingTicket(ticket)) continue;
            if (!h.RoutingLoadResponse(slot, ticket))
                h.ShowMessagePanel("Failed to load routing data. Reason:", h.RoutingLastError());
        } else if (r.id == 0 && hasData) {
            (void)h.RoutingLoadResponse(slot, "");
            h.HideRoutingWindow();
        }
    }
}

// Raises at most one alert per call. Waypoints and separate critical points share the wp table;
// isWaypoint selects the valid index range and the wording, where slot 501 reads as CP 1.
void RouteMonitor::CheckCriticalPoints(int index, bool isWaypoint) {
    R_typ& r = Route1();
    const int count = std::min(clampCount(r), 499 + 1);
    const auto valid = [&](int i, bool waypoint) {
        if (waypoint) return i >= 0 && i < count;
        return i >= kFirstCriticalPointSlot && i <= kLastCriticalPointSlot &&
               i < kFirstCriticalPointSlot + std::clamp<int>(r.cp_count, 0, kMaxCriticalPoints);
    };
    if (!valid(index, isWaypoint)) return;
    const auto alert = [&](int i) {
        WP_typ& w = r.wp[static_cast<std::size_t>(i)];
        char text[64];
        if (isWaypoint) std::snprintf(text, sizeof text, "Critical point at WP %d", i + 1);
        else std::snprintf(text, sizeof text, "Critical point CP %d", i - 500);
        state.CritPointText = text;
        raise(i, 260, text);
        hostRef().ShowCriticalPointInfo(i);
        state.LastCritPoint = i;
        // CheckAllCriticalPoints skips marked points, so an alert is not repeated on every pass.
        w.cp_alerted = 1;
        shared.OverlayRedrawRequest = true;
    };
    const WP_typ& w = r.wp[static_cast<std::size_t>(index)];
    // Once this waypoint is active, the one before it lies behind; a critical point there that was
    // never alerted is raised now instead of being lost. This waypoint's own distance test then
    // waits for a later call.
    if (isWaypoint && index == state.ActiveWp && index >= 1) {
        const WP_typ& before = r.wp[static_cast<std::size_t>(index - 1)];
        if (before.cp_type > 0 && before.cp_alerted == 0) {
            alert(index - 1);
            return;
        }
    }
    double threshold = w.cp_value;
    // Type 1 gives the value in minutes: 10 at 12 kn becomes 10 * 12 / 60 = 2 NM. Types other than
    // 0 and 1 use the value directly as a distance.
    if (w.cp_type == 1) threshold = threshold * shared.OwnSog / 60.0;
    else if (w.cp_type == 0) threshold = 0;
    double d = 0, b = 0;
    RhumbLineDistanceBearing(d, b, shared.OwnShipPos, w.pos);
    if (d > threshold) return;
    alert(index);
}

void RouteMonitor::CheckAllCriticalPoints() {
    const R_typ& r = Route1();
    if (r.id == 0 || !shared.RouteActivated || state.ActivationCycles != 0) return;
    const int count = std::min(clampCount(r), 499 + 1);
    // Waypoints before the active one are not visited; CheckCriticalPoints looks back one waypoint
    // itself.
    for (int i = std::max(state.ActiveWp, 0); i < count; ++i)
        if (r.wp[static_cast<std::size_t>(i)].cp_alerted == 0) CheckCriticalPoints(i, true);
    const int cps = std::clamp<int>(r.cp_count, 0, kMaxCriticalPoints);
    for (int i = kFirstCriticalPointSlot; i < kFirstCriticalPointSlot + cps; ++i)
        if (r.wp[static_cast<std::size_t>(i)].cp_alerted == 0) CheckCriticalPoints(i, false);
}

void FillOutputRouteFields(OutputSnapshot& s, RouteMonitor& monitor, const R_typ& route) {
    const RouteMonitorState& st = monitor.state;
    OutputRoute& out = s.route;
    out.id = route.id;
    out.state = route.state;
    out.def_speed = route.def_speed;
    out.def_lane = route.def_lane;
    out.def_turn_radius = route.def_turn;
    // Without a route the count is 0, so the resize below removes waypoints left from an earlier
    // fill.
    const int count = route.id != 0 ? clampCount(route) : 0;
    out.wp.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const WP_typ& w = route.wp[static_cast<std::size_t>(i)];
        OutputWaypoint& o = out.wp[static_cast<std::size_t>(i)];
        o.lat = nrm2deg(w.pos.y);
        o.lon = nrm2deg(w.pos.x);
        o.leg_dist = w.leg_dist;
        o.leg_course = w.leg_course;
        o.speed = w.speed;
        o.lane = w.lane;
        o.turn_radius = w.turn_radius;
    }
    s.routeActive = monitor.shared.RouteActivated && route.id != 0;
    // On a route of one waypoint ActivateRoute leaves ActiveWp at 1; the clamp makes that 0,
    // inside the list.
    s.toIndex = count > 0 ? std::clamp(st.ActiveWp, 0, count - 1) : 0;
    s.turning = st.TurnCommanded;
    s.xtd = st.CrossTrack;
    s.bearingTo = st.BearingToWop;
    s.distanceTo = st.DistToWol;
    s.courseToSteer = st.CourseToSteer;
    s.courseDeviation = st.SteeringData.deviation;
    s.timeToGo = st.SteeringData.timeToWol;
    s.distToGoLast = st.DistToSelectedWp;
    s.distToGoTurn = st.TurnRemaining;
    s.arrivalCircle = st.WithinWolDist;
    s.perpendicularPassed = st.ToWpAbeam;
    s.reloadPending = monitor.shared.RouteReloadRequest;
    s.activationCountdown = st.ActivationCycles;
    // The store keeps the composer's countdown; only a request of the main thread replaces it.
    if (monitor.state.WptSendRequested) {
        s.routeSendCountdown = 0;
        // One request resets the countdown in one snapshot only; this is why the monitor is passed
        // as non-const.
        monitor.state.WptSendRequested = false;
    }
}

}  // namespace orveld
