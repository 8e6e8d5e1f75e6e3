/*
 * Steps along the monitored route as the own ship moves and works out what the conning panel, the
 * steering data and the alerts need. MonitorRoute is the hub: it decides whether the wheel-over or
 * the end of a turn is reached, then derives cross-track distance, courses, distances and times,
 * calls panelTexts and ends with alertsStep. What must last between calls (active waypoint, turn
 * flags, alert flags, countdowns) lives in state, while shared carries ship data in and requests
 * out. The order matters, since later steps read values set earlier: alertsStep, for example,
 * relies on the time to the wheel-over and the cross-track distance. A call that moves on to a new
 * waypoint returns early and leaves the remaining outputs to a later call.
 */
#include "chartprogram/overlays/RouteMonitor.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/OutputInterfaces.h"
#include "chartprogram/common/RouteBuffers.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace orveld {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Highest waypoint index that is followed; MonitorRoute therefore looks at no more than 500
// waypoints, whatever the buffer's count says.
constexpr int kLastMonitoredIndex = 499;

// Brings an angle into the range from 0 up to 360. fmod keeps the sign of its argument, so -30
// stays -30 and needs the added 360 to become 330. Infinity and NaN become 0 and so don't spread
// into later angles.
double norm360(double a) {
    if (!std::isfinite(a)) return 0;
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

double rad(double deg) { return deg * kPi / 180.0; }

// The reference bearing b lies abaft the beam of a ship on course c (strictly between c + 90 and c + 270).
// Taken on the difference, so that it also holds for courses above 270 (a comparison of c + 90 and
// c + 270 - 360 with b counted the sector ahead of the starboard beam as abaft there).
bool abaft(double b, double c) {
    // Example: on course 280 a mark bearing 20 gives 20 - 280 = -260, normalised to 100, which is
    // abaft; a mark bearing 10 gives exactly 90 and is not.
    const double d = norm360(b - c);
    return d > 90.0 && d < 270.0;
}

// b lies strictly between a and a + 180.
bool between(double a, double b) { return a < b && b < a + 180.0; }

// Takes the points first and returns distance and bearing through the references, both
// overwritten. Callers that need just one of them pass a throwaway variable for the other.
void rl(GeoPoint from, GeoPoint to, double& d, double& b) { RhumbLineDistanceBearing(d, b, from, to); }

// Formats through a fixed buffer, so a result longer than 127 characters is cut.
std::string fmt(const char* pattern, ...) {
    char text[128];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// Fewer decimals as the distance grows. The limits are strict: 100 is shown as 100.0 and 10 as
// 10.00.
std::string distanceText(double nm) {
    if (nm > 100) return fmt("%0.f", nm);
    if (nm > 10) return fmt("%0.1f", nm);
    return fmt("%0.2f", nm);
}

int clampCount(const R_typ& r) { return std::clamp(r.count, 0, kMaxRouteWaypoints); }

// The index is clamped, so at(r, -1) yields slot 0 instead of reading outside the array. That
// protects memory but not meaning: a caller must still check that the waypoint it asks for exists.
const WP_typ& at(const R_typ& r, int i) {
    return r.wp[static_cast<std::size_t>(std::clamp(i, 0, kRouteSlots - 1))];
}

RouteMonitorHost g_nullHost;

class DefaultLocalTime {
public:
    // Uses the time zone of the process. localtime_r fills a local structure instead of the C
    // library's shared one; a time it can't convert gives nullopt, which callers show as dashes or
    // as no time.
    static std::optional<std::tm> of(std::int64_t t) {
        const std::time_t tt = static_cast<std::time_t>(t);
        std::tm tm{};
        if (localtime_r(&tt, &tm) == nullptr) return std::nullopt;
        return tm;
    }
};

}  // namespace

std::optional<std::tm> RouteMonitorHost::LocalTime(std::int64_t t) const { return DefaultLocalTime::of(t); }

// Picks a pair of times from one of two tables, by whether tc_ap_type is below 2. A tc_warning
// outside 1 to 4 uses row 0. Example: tc_warning 2 gives 180 and 40 seconds for type 1, but 300
// and 30 for type 3. Both pointers are written unconditionally and must not be null.
void WheelOverWarningTimes(int tc_warning, int tc_ap_type, int* firstSecs, int* lastSecs) {
    static constexpr int kBelow2[5][2] = {{60, 30}, {120, 30}, {180, 40}, {240, 50}, {300, 60}};
    static constexpr int kFrom2[5][2] = {{180, 30}, {240, 30}, {300, 30}, {360, 30}, {180, 30}};
    const int row = tc_warning >= 1 && tc_warning <= 4 ? tc_warning : 0;
    const auto& t = tc_ap_type >= 2 ? kFrom2[row] : kBelow2[row];
    *firstSecs = t[0];
    *lastSecs = t[1];
}

// Multiplier for a cross-track distance in miles before it is compared with a limit in hundredths
// of a mile. 100 compares with the limit itself, 50 with twice the limit, 20 with five times; a
// setting outside 0 to 5 counts as 100.
int CrossTrackFactor(int tc_lane_delta) {
    static constexpr int kFactor[6] = {100, 66, 50, 33, 25, 20};
    return tc_lane_delta >= 0 && tc_lane_delta <= 5 ? kFactor[tc_lane_delta] : 100;
}

// Accepts 1 to 200 characters out of ASCII letters, digits, hyphen and underscore. The explicit
// ranges don't depend on the locale, and the unsigned cast places bytes above 127 outside them.
bool PlainRoutingTicket(const std::string& ticket) {
    if (ticket.empty() || ticket.size() > 200) return false;
    return std::all_of(ticket.begin(), ticket.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-' || c == '_';
    });
}

// Returns what follows the first occurrence of the tag, up to the next CR LF or the end of the
// text. With the remark "A=1\r\nB=2" the tag "A=" gives "1". A missing tag and a tag without a
// value both give an empty string.
std::string RemarkTagValue(const std::string& remark, const std::string& tag) {
    const std::size_t p = remark.find(tag);
    if (p == std::string::npos) return {};
    const std::size_t start = p + tag.size();
    const std::size_t end = remark.find("\r\n", start);
    return remark.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

RouteMonitorHost& RouteMonitor::hostRef() { return host != nullptr ? *host : g_nullHost; }

// Does nothing without an alert output. The callers set their raised flags regardless, so such a
// flag records the decision and not that an alert was delivered.
void RouteMonitor::raise(int source, int id, const std::string& text) {
    if (alerts != nullptr) alerts->RaiseAlert(source, id, text);
}

void RouteMonitor::clear(int source, int id) {
    if (alerts != nullptr) alerts->ClearAlert(source, id);
}

// A leg's data are stored at the waypoint where it starts, so the limit for the leg to the active
// waypoint is read one index before it. A lane of 0 means the route's default. The early return is
// needed because clamping to 1 .. count - 1 requires at least two waypoints.
int RouteMonitor::CurrentXtdLimit() const {
    const R_typ& r = Route1();
    const int count = clampCount(r);
    if (count < 2) return r.def_lane;
    const int a = std::clamp(state.ActiveWp, 1, count - 1);
    const int lane = at(r, a - 1).lane;
    return lane != 0 ? lane : r.def_lane;
}

// Finds the first waypoint with a stop, beginning with the active one itself, and falls back on
// the last waypoint. It also writes: ActiveWp is brought into 0 to 499, and a full route buffer
// has its count cut to 499. An empty route gives -1, which callers must be able to take.
int RouteMonitor::FindNextMonitoredWaypoint() {
    R_typ& r = Route1();
    state.ActiveWp = std::clamp(state.ActiveWp, 0, kLastMonitoredIndex);
    if (r.count >= kMaxRouteWaypoints) r.count = kLastMonitoredIndex;
    const int count = std::max(r.count, 0);
    for (int i = state.ActiveWp; i < count; ++i)
        if (at(r, i).delay > 0) return i;
    return count - 1;
}

// One monitoring cycle. It changes the route buffer too, since zero defaults are filled in there,
// so Route1 can't be treated as read-only here.
void RouteMonitor::MonitorRoute() {
    RouteMonitorState& st = state;
    RouteMonitorShared& sh = shared;
    const RouteMonitorSettings& set = settings;
    RouteMonitorHost& h = hostRef();
    R_typ& r = Route1();

    // 1.
    if (!sh.SystemReady) return;
    // This method itself sets OverlayRedrawRequest, after a waypoint change for instance, so
    // monitoring then pauses until the request has been cleared elsewhere.
    if (sh.RouteReloadRequest || sh.OverlayRedrawRequest) return;
    const int count = std::min(clampCount(r), kLastMonitoredIndex + 1);
    if (count < 2) return;   // no leg to follow

    // 2.
    st.DistToSelectedWp = 0;
    // In hours: the pieces of route add miles divided by knots.
    double timeSum = 0;
    // Zero means not set. Speeds are in tenths of a knot and lanes in hundredths of a mile, so the
    // defaults are 8.0 knots and 0.10 NM.
    if (r.def_speed == 0) r.def_speed = 80;
    if (r.def_lane == 0) r.def_lane = 10;
    if (r.def_turn == 0) r.def_turn = 10;
    // The setting is in hundredths of a mile: 10 gives a W of 0.10 NM.
    const double W = set.wol_dist / 100.0;
    const GeoPoint own = sh.OwnShipPos;

    int a = 0;
    double legCourse = 0, nextCourse = 0, prevCourse = 0;
    // Reloads the values that depend on the active waypoint, and must run again after ActiveWp
    // changes. Leg i runs from waypoint i to i + 1, so the ship is on leg a - 1. On the first leg
    // there is no earlier course, and taking the leg's own makes the turn angle zero.
    const auto refresh = [&] {
        st.ActiveWp = std::clamp(st.ActiveWp, 1, count - 1);
        a = st.ActiveWp;
        legCourse = at(r, a - 1).leg_course;
        nextCourse = at(r, a).leg_course;
        prevCourse = a >= 2 ? at(r, a - 2).leg_course : legCourse;
    };

    double d = 0, b = 0;
    // 3 .. 9; a finished turn evaluates once more as an approach.
    for (int pass = 0; pass < 3; ++pass) {
        // At most two passes do any work: repeating requires TurnCommanded, which that branch
        // clears, and an approach pass ends in a break or return.
        refresh();
        {
            // OnTurnArc is latched by passing a point: it goes on when the turn's start falls
            // abaft the beam on the previous course, and off when, with no turn commanded, its end
            // falls abaft on the leg's course. In between it keeps its value.
            const bool turning = st.TurnCommanded;
            const GeoPoint p = turning ? at(r, a - 1).turn_start : at(r, a - 1).turn_end;
            double dp = 0, bp = 0;
            rl(own, p, dp, bp);
            if (abaft(bp, turning ? prevCourse : legCourse)) st.OnTurnArc = turning;
        }
        st.WithinWolDist = false;
        st.WolCrossed = false;
        double reference = 0, deduction = 0;
        if (st.TurnCommanded) {
            // In a turn the target is the turn's end, and no wheel-over distance is taken off.
            rl(own, at(r, a - 1).turn_end, d, b);
            reference = b;
        } else if (st.WolPerpendicular) {
            // With a line square to the track, the passing test uses the line's own point, while
            // the distance still runs to the turn start less W.
            rl(own, at(r, a).turn_start, d, b);
            double dw = 0;
            rl(own, st.WolPoint, dw, reference);
            deduction = W;
        } else {
            rl(own, at(r, a).turn_start, d, b);
            // x is the ship's distance from the line through the turn start along the next course,
            // y that of a point on the leg W before the turn start. Example: leg 0, next course
            // 90, W 0.1 and the turn start 0.08 NM ahead give x = 0.08 and y = 0.1, so the ship is
            // within the wheel-over distance.
            const double x = std::fabs(d * std::sin(rad(nextCourse - b)));
            const double y = std::fabs(W * std::sin(rad(nextCourse - legCourse)));
            st.WithinWolDist = x <= y;
            // A line has no direction, so its course is folded to 180 or less before testing
            // sides. With leg 20 and next course 90, a turn start bearing 20 lies on the leg's own
            // side; once passed it bears 200, on the other side, and the line counts as crossed.
            const double an = nextCourse > 180 ? nextCourse - 180 : nextCourse;
            st.WolCrossed = between(an, b) != between(an, legCourse);
            double dp = 0;
            rl(own, at(r, a).pos, dp, reference);
            deduction = W;
        }
        // Catches a ship that passes wide of the point without meeting either line test.
        st.ToWpAbeam = abaft(reference, legCourse);
        // A negative setting switches the two line tests off and leaves the abeam test alone to
        // trigger.
        if (set.wol_dist < 0) {
            st.WithinWolDist = false;
            st.WolCrossed = false;
        }
        st.DistToWol = static_cast<float>(a < count - 1 ? d - deduction : d);
        // The distance condition keeps a ship farther off than the leg is long from stepping on:
        // at 8 NM from the wheel-over of a 5 NM leg nothing happens. It is waived during the
        // cycles after activation, so a ship that starts beyond a waypoint can catch up.
        const bool due = (st.WithinWolDist || st.WolCrossed || st.ToWpAbeam) &&
                         (st.DistToWol < at(r, a - 1).leg_dist || st.ActivationCycles > 0);
        if (!due) break;
        if (st.TurnCommanded) {
            // A turn can't end before the ship has entered its arc; otherwise a turn end already
            // abaft the beam would finish it at once.
            if (!st.OnTurnArc) break;
            st.TurnCommanded = false;
            sh.OverlayRedrawRequest = true;
            if (set.tc_ap_type == 2 && sh.TrackModeRequest == 0) sh.TrackModeRequest = 1;
            // Tests the same active waypoint again as an approach, because on a short leg its
            // wheel-over may already be due.
            continue;
        }
        // Waypoint changes made while the activation cycles run stay silent, as does a route whose
        // state is not 1.
        bool alertsWanted = false;
        if (r.state == 1 && st.ActivationCycles == 0)
            alertsWanted = sh.IntegratedNavigation ? (sh.AutopilotMode == 'T' || set.alarm_wp) : set.alarm_wp;
        if (a < count - 1) {
            if (at(r, a).chart_scale > 0) h.SetMainViewScale(at(r, a).chart_scale);
            // The local a still names the waypoint just reached, and from here on ActiveWp - 1 is
            // the same one.
            ++st.ActiveWp;
            st.TurnCommanded = true;
            // Makes panelTexts rebuild the name line, which it otherwise leaves alone while the
            // selected waypoint stays the same.
            st.ShownNameWp = -1;
            st.WptSendCountdown = 0;
            st.WptSendRequested = true;
            if (alertsWanted && alerts != nullptr && set.tc_ap_type != 2) {
                if (sh.IntegratedNavigation) {
                    // The source is the waypoint just reached, not the new one; for types below 2
                    // that is the index under which alertsStep raised 541.
                    if (set.tc_ap_type != 3 && alerts->IsAlertActive(541))
                        alerts->EscalateAlert(st.ActiveWp - 1, 540, 3, 262, st.ActiveWp - 1, "Waypoint alarm");
                } else {
                    alerts->RaiseAlert(st.ActiveWp, 262, "New WP, Change course");
                }
            }
            // Arms the warnings for the next wheel-over; without this they would stay silent after
            // the first waypoint.
            st.FirstWarningRaised = false;
            st.LastWarningRaised = false;
            st.TrackEndRaised = false;
            if (sh.IntegratedNavigation) h.ComposeTrackControlSentences(5, 0, 0);
            sh.OverlayRedrawRequest = true;
            // Keeps the waypoint used for distance and arrival time from falling behind the active
            // one.
            if (st.SelectedWaypoint < st.ActiveWp) st.SelectedWaypoint = FindNextMonitoredWaypoint();
            // The local courses and distances still belong to the old leg, so nothing more is
            // derived from them. The countdowns at the end of the method are skipped as well.
            return;
        }
        if (!st.FinalWpPassed) {
            double dl = 0, bl = 0;
            rl(own, at(r, count - 1).pos, dl, bl);
            // Being due is not enough at the last waypoint: the ship must also be within 0.1 NM of
            // it. If the first waypoint lies within 0.1 NM of the last, the route is a circuit and
            // starts again at waypoint 1; otherwise FinalWpPassed makes sure the end is reported
            // once.
            if (dl < 0.1) {
                double dc = 0, bc = 0;
                rl(at(r, 0).pos, at(r, count - 1).pos, dc, bc);
                if (dc < 0.1) {
                    st.ActiveWp = 1;
                    st.SelectedWaypoint = FindNextMonitoredWaypoint();
                } else {
                    st.FinalWpPassed = true;
                    sh.RouteChangeCountdown = 3;
                    if (alertsWanted && alerts != nullptr) {
                        if (set.tc_ap_type >= 2 && sh.AutopilotMode == 'T') {
                            alerts->ClearAlert(1562, 562);
                            alerts->RaiseAlert(1560, 560, "");
                        } else {
                            alerts->RaiseAlert(st.ActiveWp, 271, "Final WP passed");
                        }
                    }
                }
            }
        }
        break;
    }
    // Needed because a circuit may just have set ActiveWp back to 1.
    refresh();

    // 10. (The hold-off is counted at the end of the call, so that the five calls after activation all
    // pass without an off-track or course alert.)
    double T = prevCourse - legCourse;
    // T now tells the side of the turn: below 180 is to port, above it to starboard. From 90 to 60
    // gives 30, from 60 to 90 gives 330.
    if (T < 0) T += 360;

    // 11.
    double K = b;
    if (st.OnTurnArc) {
        double rr = 0, br = 0, dc = 0, bc = 0;
        rl(at(r, a - 1).turn_start, at(r, a - 1).turn_centre, rr, br);
        rl(own, at(r, a - 1).turn_centre, dc, bc);
        // Radius less the distance to the centre is positive inside the arc; changing the sign for
        // starboard turns makes positive mean port of the track in both cases. With a radius of
        // 0.50 and 0.47 NM to the centre, a port turn gives +0.03 and a starboard turn -0.03.
        st.CrossTrack = rr - dc;
        if (T > 180) st.CrossTrack = -st.CrossTrack;
        // The tangent of the arc at the ship: with the centre to port, bearing 270, the course
        // along the arc is 0.
        K = norm360(T < 180 ? bc + 90 : bc - 90);
    } else {
        // A commanded turn whose arc is not yet reached is still measured against the previous
        // leg. If there is none, the cross-track distance is 0.
        const int i = st.TurnCommanded ? a - 2 : a - 1;
        if (i >= 0) {
            GeoPoint q1, q2;
            FindClosestPointOnLeg(at(r, i).turn_end, at(r, i + 1).turn_start, q1, q2, own, &st.legCache);
            double dq = 0, bq = 0, dl = 0, bl = 0;
            rl(own, q2, dq, bq);
            rl(q2, q1, dl, bl);
            // The part of the offset square to the leg, with its sign giving the side.
            st.CrossTrack = std::sin(rad(bq - bl)) * dq;
        } else {
            st.CrossTrack = 0;
        }
    }

    // 12.
    st.ArcCourse = static_cast<float>(K);
    double dw = 0, bw = 0;
    rl(own, at(r, a).turn_start, dw, bw);
    // Keeps the one-decimal text from showing 360.0, which 359.96 would round to.
    st.BearingToWop = static_cast<float>(bw > 359.9 ? 0 : bw);

    // 13, 14.
    const int xtdLimit = at(r, a - 1).lane != 0 ? at(r, a - 1).lane : r.def_lane;
    double course = st.BearingToWop;
    if (st.TurnCommanded) {
        // 1.5 times the limit, in miles: a lane of 10 gives 0.15 NM. Within it the ship is steered
        // along the arc, farther off straight to the turn's end.
        if (std::fabs(st.CrossTrack) < xtdLimit * 0.015) {
            // Shifting the turn centre by W opposite to the ship's course has the same effect as
            // moving the ship W ahead, so the resulting tangent leads the turn by that distance.
            GeoPoint f;
            (void)DirPosComputation_f(at(r, a - 1).turn_centre, &f, static_cast<float>(deg2rad(sh.OwnCourse + 180)),
                                      static_cast<float>(W));
            double df = 0, bf = 0;
            rl(own, f, df, bf);
            course = norm360(T < 180 ? bf + 90 : bf - 90);
        } else {
            double de = 0;
            rl(own, at(r, a - 1).turn_end, de, course);
        }
        if (W / 100 > st.DistToWol) course = legCourse;
    }
    st.CourseToSteer = static_cast<float>(course);
    const double smooth = set.emri_cts_smooth_distance;
    if (!st.TurnCommanded && set.tc_ap_type == 1 && smooth > 0 && a > 0 && dw < smooth) {
        // The course swings from the bearing to the wheel-over point (there) to the next course (at the
        // smoothing distance), on the side of the smaller angle whichever way the turn goes. (Adding k
        // for a turn to port steered the ship away from the next course.)
        const double g = AngleDifference(nextCourse, course);
        const double k = g - (std::fabs(dw) / smooth) * g;
        st.CourseToSteer = static_cast<float>(norm360(nextCourse - k));
    }

    // 15 .. 25: texts; 17 also the distances and times.
    panelTexts(r, legCourse, nextCourse, prevCourse, T);

    // 17: distances and the time sum.
    const auto legSpeedKn = [&](int i) { return at(r, i).speed * 0.1; };
    // Takes the leg's planned speed, or the present speed over ground where none is set, and adds
    // nothing if both are missing. 6 NM at a stored speed of 120 (12.0 knots) adds 0.5 hours.
    const auto addTime = [&](double nm, int i) {
        if (legSpeedKn(i) > 0) timeSum += nm / legSpeedKn(i);
        else if (sh.OwnSog > 0) timeSum += nm / sh.OwnSog;
    };
    const int selected = std::clamp(st.SelectedWaypoint, -1, kLastMonitoredIndex);
    // Whole legs beyond the active waypoint, each with the arc at its start. The remainder up to
    // the active waypoint is added below.
    for (int i = a; i < std::min(selected, count); ++i) {
        const double len = at(r, i).turn_arc + at(r, i).leg_straight;
        st.DistToSelectedWp += static_cast<float>(len);
        addTime(len, i);
    }
    if (st.TurnCommanded) {
        st.DistToSelectedWp += at(r, a - 1).leg_straight;
        addTime(at(r, a - 1).leg_straight, a - 1);
        // The size of the turn whichever way it goes: 330 becomes 30.
        const double absT = T > 180 ? 360 - T : T;
        if (st.OnTurnArc) {
            double dc = 0, bc = 0;
            rl(own, at(r, a - 1).turn_centre, dc, bc);
            const auto fold = [](double x) {
                x = std::fabs(x);
                x = std::fmod(x, 360.0);
                return x > 180 ? 360 - x : x;
            };
            const double a1 = fold(legCourse - bc);
            const double a2 = fold(bc - prevCourse);
            // Turns the bearing of the centre into degrees still to turn. Coming from 120 to a leg
            // of 0 with the centre bearing 20, a1 is 20 and a2 is 100, which lies between 90 and
            // the turn of 120, so 90 + 20 = 110 degrees remain and TurnRemaining is 110/120 of the
            // arc.
            double remaining = ((a2 < 90 && 180 - absT < a2) || (a2 > 90 && a2 < absT)) ? 90 + a1 : 90 - a1;
            remaining = fold(remaining);
            // Without a change of course the division by absT would fail, so nothing remains.
            st.TurnRemaining = (remaining == 0 || absT == 0)
                                   ? 0.0f
                                   : static_cast<float>(at(r, a - 1).turn_arc * (remaining / absT));
        } else {
            double dt = 0, bt = 0;
            rl(own, at(r, a - 1).turn_start, dt, bt);
            st.TurnRemaining = static_cast<float>(at(r, a - 1).turn_arc + dt);
        }
        st.DistToSelectedWp += st.TurnRemaining;
        addTime(st.TurnRemaining, a - 1);
        st.DistToWol = static_cast<float>(at(r, a - 1).leg_straight + st.TurnRemaining - W / 100);
    } else {
        st.DistToSelectedWp += static_cast<float>(dw);
        addTime(dw, a - 1);
    }
    WpPanelTexts& p = st.panel;
    p.txDTGend = distanceText(st.DistToSelectedWp);

    // 19.
    const bool trackCourse = sh.IntegratedNavigation || set.track_course_as_cts || st.TurnCommanded;
    st.SteeringData.trackCourse = trackCourse ? legCourse : st.BearingToWop;
    p.ctsCaption = fmt(trackCourse ? "To WOL %d " : "To WOP %d ", a + 1);
    p.txCTS = fmt("%05.1f\xC2\xB0", trackCourse ? legCourse : static_cast<double>(st.BearingToWop));
    const bool lastLeg = a >= count - 1;
    // -1 marks that no leg follows.
    st.SteeringData.nextCourse = lastLeg ? -1 : nextCourse;
    p.txCTS2 = lastLeg ? "---" : fmt("%05.1f \xC2\xB0", nextCourse);
    p.txCTS2X = lastLeg ? "---" : fmt("%03.0f\xC2\xB0", nextCourse);
    // Stored in tenths and rounded to a whole number: 127 is shown as 13.
    p.txROT = fmt("%d", static_cast<int>(at(r, a).rot * 0.1 + 0.5));

    // 20.
    st.SteeringData.distToWol = st.DistToWol;
    if (sh.OwnSog > 0) {
        st.SteeringData.timeToWol = st.DistToWol / sh.OwnSog;
    } else {
        // In alertsStep -1 hour becomes -3600 seconds, which fails the tests for t >= 0, so a ship
        // without way gets no wheel-over warning. The cleared sum likewise stops an arrival time
        // from being built on timeSum.
        st.SteeringData.timeToWol = -1;
        timeSum = 0;
    }
    p.txDTGwp = distanceText(st.DistToWol);
    p.etaRtaColour = false;
    if (sh.OwnSog <= 0 && set.wp_eta_curr) {
        p.txTTG = ".............. ";
        p.txETA = ".............. ";
    } else {
        if (st.ActiveWp - 1 < 0) st.ActiveWp = 1;
        if (st.SelectedWaypoint > kLastMonitoredIndex) st.SelectedWaypoint = kLastMonitoredIndex;
        char buffer[32];
        p.txTTG = FormatDuration(st.DistToWol, static_cast<float>(sh.OwnSog), buffer, false);
        const std::optional<std::int64_t> rta =
            set.wp_eta_curr && st.SelectedWaypoint >= 0 ? h.RequiredArrivalTime(st.SelectedWaypoint) : std::nullopt;
        if (rta) {
            p.etaRtaColour = true;
            const std::optional<std::tm> tm = h.LocalTime(*rta);
            // Shows the speed needed to be on time: 24 NM with 2 hours left gives 12.0 Kt. A
            // required time already past gives dashes.
            const double hours = static_cast<double>(*rta - sh.ShipClock) / 3600.0;
            if (tm && hours > 0)
                p.txETA = fmt("%02d:%02d   %.1f Kt", tm->tm_hour, tm->tm_min, st.DistToSelectedWp / hours);
            else
                p.txETA = "---";
        } else {
            double sum = timeSum;
            const int sel = std::min(st.SelectedWaypoint, count - 1);
            if (!set.wp_eta_curr) {
                sum = 0;
                for (int i = a; i <= sel; ++i) {
                    const int from = i - 1;
                    // Planned arrival, independent of the present speed: the leg's speed or the
                    // route's default, with at least 0.1 knot so that the division stays finite.
                    double speed = at(r, from).speed != 0 ? at(r, from).speed * 0.1 : r.def_speed * 0.1;
                    speed = std::max(speed, 0.1);
                    const double len = i == a ? W / 100 + st.DistToWol
                                              : at(r, from).turn_arc + at(r, from).leg_straight;
                    sum += len / speed;
                }
            }
            // Stops are in minutes. The loop ends before the selected waypoint, because its own
            // stop begins after arrival there.
            for (int i = set.wp_eta_curr ? a : a + 1; i < sel; ++i)
                if (at(r, i).delay > 0) sum += at(r, i).delay / 60.0;
            if (sum > 0) {
                std::int64_t eta = sh.ShipClock + static_cast<std::int64_t>(sum * 3600.0);
                const int base = h.EtaTimeBase();
                // time_zone counts steps of ten minutes, so 6 adds one hour; wp_t_eta is in whole
                // hours and is taken off for base 2 alone.
                if (base == 1 || base == 2) eta += static_cast<std::int64_t>(set.time_zone) * 600;
                if (base == 2) eta -= static_cast<std::int64_t>(set.wp_t_eta) * 3600;
                const std::optional<std::tm> tm = h.LocalTime(eta);
                p.txETA = tm ? fmt("%02d.  %02d:%02d", tm->tm_mday, tm->tm_hour, tm->tm_min) : "---";
            } else {
                p.txETA = "---";
            }
        }
    }

    // 21.
    int wheelOver = -1;
    if (sh.OwnSog != 0) {
        const std::optional<std::tm> tm =
            h.LocalTime(sh.ShipClock + static_cast<std::int64_t>(st.DistToWol / sh.OwnSog * 3600.0));
        // Packed as hhmm, so 14:05 becomes 1405; -1 stands for no time.
        if (tm) wheelOver = tm->tm_hour * 100 + tm->tm_min;
    }
    // Redraws when the shown minute changes, not on each call.
    if (wheelOver != st.WheelOverTime) sh.OverlayRedrawRequest = true;
    st.WheelOverTime = wheelOver;

    // 22.
    const double axt = std::fabs(st.CrossTrack);
    if (axt < 0.5) {
        // Below half a mile the figure is in whole metres: 0.1 NM gives 185.
        p.txXTE = fmt("%.f", axt * 1851.85);
        p.txXTEXnm = "m";
    } else {
        p.txXTE = axt < 1 ? fmt("%.3f", axt) : axt < 10 ? fmt("%.2f", axt) : fmt("%.1f", axt);
        p.txXTEXnm = "NM";
    }
    st.SteeringData.crossTrack = st.CrossTrack;
    p.crossTrack = st.CrossTrack;

    // 23.
    double reference = legCourse;
    // A turning ship is compared with the arc's tangent, and before the arc with the course it is
    // still leaving, so a normal turn doesn't show up as a large deviation.
    if (st.TurnCommanded) reference = st.OnTurnArc ? st.ArcCourse : prevCourse;
    const double deviation = AngleDifference(sh.OwnCog, reference);
    p.txDev = std::fabs(deviation) < 10 ? fmt("%.1f \xC2\xB0", deviation) : fmt("%.f \xC2\xB0", deviation);
    st.SteeringData.deviation = deviation;
    st.SteeringData.xtdLimit = xtdLimit * 0.01;
    p.deviation = deviation;
    p.xtdLimitHundredths = xtdLimit;

    // 26. The question box runs a nested message loop: the main tick's own guard keeps it from re-entering.
    if (xtdLimit > 0 && st.ActivationCycles == 1 && sh.PositionValid) {
        // With a factor of 33 and a limit of 10, the ship counts as far off beyond about 0.30 NM,
        // three times the limit.
        const int f = sh.IntegratedNavigation ? CrossTrackFactor(set.tc_lane_delta) : 33;
        if (std::fabs(f * st.CrossTrack) > xtdLimit) {
            sh.RouteChangeCountdown = 3;
            if (set.select_wp_access) {
                // Cleared before the box opens, so the question comes once per activation whatever
                // the answer.
                st.ActivationCycles = 0;
                if (h.AskFarOffTrack()) st.ReactivationRequested = true;
            }
        } else {
            st.ActivationCycles = 0;
        }
    }
    // Stops at 1. The check above takes it to 0, and waits at 1 while the position is not valid.
    if (st.ActivationCycles > 1) --st.ActivationCycles;

    // 27 .. 29.
    alertsStep(r, legCourse, xtdLimit);
    if (st.AlertHoldOff > 0) --st.AlertHoldOff;
}

// Writes the target caption and the name line; the four courses passed in are not used. The name
// line is rebuilt when the selected waypoint differs from the one last shown, and stays as it is
// for waypoint 0 or none.
void RouteMonitor::panelTexts(const R_typ& r, double, double, double, double) {
    RouteMonitorState& st = state;
    WpPanelTexts& p = st.panel;
    const int count = std::min(clampCount(r), kLastMonitoredIndex + 1);
    // 15.
    p.btnWpEta = st.SelectedWaypoint == count - 1 ? settings.endOfRouteText : fmt("wp %d", st.SelectedWaypoint + 1);
    // 16.
    if (st.SelectedWaypoint != st.ShownNameWp && st.SelectedWaypoint > 0) {
        st.ShownNameWp = st.SelectedWaypoint;
        const WP_typ& active = at(r, st.ActiveWp);
        // The active waypoint's remark comes first, then that of the selected one, then the
        // route's name.
        std::string text = !active.remark.empty() ? active.remark
                                                  : at(r, std::min(st.SelectedWaypoint, count - 1)).remark;
        if (!text.empty() && active.chart_scale > 0) {
            const std::string scale = fmt("Scale 1:%d", active.chart_scale);
            // Takes the scale note out of the remark and trims the rest: with chart_scale 50000,
            // "Scale 1:50000 Narrow channel" becomes "Narrow channel". A remark holding nothing
            // else ends up empty and gives way to the route's name.
            for (std::size_t k; (k = text.find(scale)) != std::string::npos;) text.erase(k, scale.size());
            const auto first = text.find_first_not_of(" \t\r\n");
            const auto last = text.find_last_not_of(" \t\r\n");
            text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        }
        if (!text.empty()) {
            p.routeName = text;
            p.routeNameHighlighted = true;
        } else {
            // The length is bounded because the name may fill its array without a terminating
            // zero.
            p.routeName = r.id == kTemporaryRouteId ? std::string("Temporary route")
                                                    : std::string(r.name, strnlen(r.name, sizeof r.name));
            p.routeNameHighlighted = false;
        }
    }
}

// Runs last in a cycle, on values MonitorRoute has just stored. The raised flags in state turn
// lasting conditions into single alerts.
void RouteMonitor::alertsStep(const R_typ& r, double legCourse, int xtdLimit) {
    RouteMonitorState& st = state;
    RouteMonitorShared& sh = shared;
    const RouteMonitorSettings& set = settings;
    const int count = std::min(clampCount(r), kLastMonitoredIndex + 1);

    // 27. Wheel-over warnings.
    if (sh.IntegratedNavigation && ((sh.AutopilotMode == 'T' && set.tc_ap_type != 2) || set.alarm_wp)) {
        const int t = static_cast<int>(st.SteeringData.timeToWol * 3600.0);
        // With these types the last leg has one end-of-track alert in place of the two wheel-over
        // warnings.
        if (st.ActiveWp == count - 1 && set.tc_ap_type >= 3) {
            if (!st.TrackEndRaised && t >= 0 && t <= st.FirstWarningSecs) {
                st.TrackEndRaised = true;
                raise(1567, 567, "");
            }
        } else if (!st.FirstWarningRaised) {
            // The two warnings are successive stages of one else-if chain, so they can't come in
            // the same call: if the time is already below both limits, the last one waits for the
            // next call.
            if (t >= 0 && t <= st.FirstWarningSecs) {
                st.FirstWarningRaised = true;
                raise(set.tc_ap_type < 2 ? st.ActiveWp : 1540, 540, "");
            }
        } else if (!st.LastWarningRaised) {
            if (t >= 0 && t <= st.LastWarningSecs) {
                st.LastWarningRaised = true;
                // A first warning still active is escalated; if it is no longer active, or for
                // type 3, 541 is raised instead.
                if (set.tc_ap_type != 3 && alerts != nullptr && alerts->IsAlertActive(540))
                    alerts->EscalateAlert(st.ActiveWp, 540, 3, 262, st.ActiveWp, "");
                else
                    raise(set.tc_ap_type < 2 ? st.ActiveWp : 1541, 541, "");
            }
        }
    }

    // 28. Off track, with a hysteresis of 2 % either side of the limit; nothing while the hold-off after
    // activation runs.
    const double limitNm = xtdLimit * 0.01;
    if (st.AlertHoldOff == 0) {
        if (xtdLimit > 0 && sh.PositionValid && r.state == 1 && !sh.NoAlarmChecked) {
            const double axt = std::fabs(st.CrossTrack);
            // For a limit of 0.10 NM the alert comes above about 0.102 and goes below about 0.098,
            // so a ship right on the limit doesn't make it flicker.
            if (!st.OffTrackRaised && 0.98 * axt > limitNm) {
                raise(1261, 261, "Vessel OFF TRACK");
                st.OffTrackRaised = true;
            } else if (st.OffTrackRaised && 1.02 * axt < limitNm) {
                clear(1261, 261);
                st.OffTrackRaised = false;
            }
        } else if (st.OffTrackRaised) {
            // Also withdraws the alert when its conditions lapse, for instance when the position
            // is lost or the route leaves state 1.
            clear(1261, 261);
            st.OffTrackRaised = false;
        }
    }

    // 29. Course difference.
    if (alerts != nullptr && sh.IntegratedNavigation && set.tc_ap_type >= 2 && set.off_course_alarm_enabled &&
        st.AlertHoldOff == 0) {
        double diff = std::fabs(AngleDifference(sh.OwnCourse, legCourse));
        // Turns are left out, since the heading then differs from the leg's course by intent.
        const bool steered = !st.TurnCommanded && sh.PositionValid && r.state == 1 && st.ActiveWp > 0 &&
                             sh.AutopilotMode == 'T';
        if (st.CourseDiffRaised) {
            // Cleared when the ship is no longer steered along a leg, or with the same 2 % margin:
            // a limit of 10 degrees raises above about 10.2 and clears below about 9.8.
            if (!steered || 1.02 * diff < set.off_course_alarm_limit) {
                alerts->ClearAlert(1563, 563);
                st.CourseDiffRaised = false;
            }
        } else if (steered && 0.98 * diff > set.off_course_alarm_limit) {
            alerts->RaiseAlert(1563, 563, "");
            st.CourseDiffRaised = true;
        }
    }
}

}  // namespace orveld
