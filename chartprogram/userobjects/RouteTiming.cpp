/*
 * Computes arrival times along a route and uses them to place markers, find the time span of both
 * routes and list timed points. ComputeEtas is the core: it works on EditedRoute() and leaves its
 * results in the waypoints' eta_offset, so the other queries first switch the edited route, then
 * call it, then read the offsets. Those offsets count from the clock reading of that computation,
 * while routeStart supplies the moment they are added to, either the set departure or now. The
 * pinned row and the departures are shared state that steers later computations.
 */
#include "chartprogram/userobjects/RouteTiming.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "platform/geodesy/Geodesy.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace orveld {
namespace {

// The date value of 1970-01-01, counted in days from 1899-12-30.
constexpr double kUnixEpochDateValue = 25569.0;
constexpr std::int64_t kPointStepSeconds = 900;
// Bounds the memory a far end date can claim; at 900 s a step this is about 1041 days.
constexpr std::size_t kMostTimedPoints = 100000;
constexpr double kLatestDate = 73415.0;    // 2099-12-31
constexpr double kEarliestDate = 2.0;      // 1900-01-01
// Keeps computed times inside what the calendar conversion takes (about the year 5000).
constexpr double kLongestSeconds = 1e11;

std::string etaText(std::int64_t utcSeconds, int zoneHours) {
    // The shifted time is formatted as if it were UTC: with zone hours -2, 10:00 UTC shows as
    // 12:00.
    const std::time_t shown = static_cast<std::time_t>(utcSeconds - std::int64_t(zoneHours) * 3600);
    std::tm tm{};
    if (gmtime_r(&shown, &tm) == nullptr) return "---";
    char text[32];
    std::snprintf(text, sizeof text, "%02d.  %02d:%02d", tm.tm_mday, tm.tm_hour, tm.tm_min);
    return text;
}

// Two decimal digits at text[at], at[+1]; a leading blank reads as 0.
bool twoDigits(std::string_view text, std::size_t at, int& value) {
    if (text.size() < at + 2) return false;
    int v = 0;
    for (std::size_t i = at; i < at + 2; ++i) {
        const char c = text[i];
        // Accepts " 7" as 7, but "7 " and two blanks fail on the second character. The output is
        // written on success alone.
        if (c == ' ' && i == at) continue;
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

RouteTiming& instance() {
    static RouteTiming t;
    return t;
}

}  // namespace

double UnixSecondsToDateValue(std::int64_t seconds) { return double(seconds) / 86400.0 + kUnixEpochDateValue; }

std::int64_t DateValueToUnixSeconds(double date) {
    const double s = (date - kUnixEpochDateValue) * 86400.0;
    // NaN or infinity gives 0, which is 1970. The clamp must come before llround, whose result is
    // unspecified for values that do not fit.
    if (!std::isfinite(s)) return 0;
    return std::llround(std::clamp(s, -kLongestSeconds, kLongestSeconds));
}

RouteTiming::RouteTiming() {
    now = [] { return CurrentTimeSeconds(); };
    nextWaypointIndex = [] { return 0; };
    remainingDistanceNm = [] { return 0.0; };
    ownShipPosition = [] {
        const OwnShipState& s = ownShipState();
        return GeoPoint{deg2nrm(s.ownLongitude), deg2nrm(s.ownLatitude)};
    };
    gridHasUnappliedText = [] { return false; };
    // The setting is read as a signed byte, so a stored 254 means -2 hours.
    zoneHours = [] { return int(static_cast<std::int8_t>(settingsImage().get(SettingsFields::wp_t_eta))); };
    shipTimeZone = [] { return int(settingsImage().get(SettingsFields::time_zone)); };
    shipMonthAndYear = [](int& month, int& year) {
        const ShipTimeRecord& t = ShipTime();
        // The ship's time record counts months from 0 and years from 2000; the callback promises
        // 1..12 and the full year.
        month = t.month + 1;
        year = 2000 + t.year;
    };
}

bool RouteTiming::ComputeEtas(bool display, std::vector<std::string>* texts) {
    R_typ& r = *EditedRoute();
    const int n = std::min(r.count, kMaxRouteWaypoints);
    // Filled before the refusals below, so a caller that gets false still has "---" in each row.
    if (texts) texts->assign(std::size_t(std::max(n, 0)), "---");
    if (r.state == 0 || r.id == 0 || gridHasUnappliedText()) return false;
    const std::int64_t timeBase = now();
    // A pinned row counts for the grid's display, and for other computations only while no
    // departure is set. A row outside 1..n is ignored here, because PinEtaTime does not check it.
    const bool anchored = !(!display && departureSet) && etaAnchorRow >= 1 && etaAnchorRow <= n;
    // Without a pin the count starts at the next waypoint, reached over the remaining distance.
    // With a pin it starts at the pinned row with 0 hours, so that row gets exactly the pinned
    // time.
    const int s = anchored ? etaAnchorRow - 1 : nextWaypointIndex();
    const int zone = zoneHours();
    double hours = 0;
    bool ended = false;   // a leg at speed 0: no ETAs from there on
    std::vector<std::int64_t> times(std::size_t(std::max(n, 0)), 0);
    for (int i = 0; i < n; ++i) {
        const double v = ArrivingSpeedKnots(r, i);
        if (!anchored && i == s) {
            const double distance = remainingDistanceNm();
            if (v > 0)
                hours = distance / v;
            else if (distance > 0)
                ended = true;
        } else if (i > s && i > 0) {
            const WP_typ& before = r.wp[std::size_t(i - 1)];
            // A leg's length is stored with the waypoint it leaves: the turn arc plus the straight
            // part.
            const double legNm = double(before.turn_arc) + double(before.leg_straight);
            if (v > 0)
                hours += legNm / v;
            else if (legNm > 0)
                ended = true;
        }
        // Waypoints before the start keep their old eta_offset. In state 2 nothing is written, yet
        // the result is still true.
        if (i < s || r.state == 2 || ended) continue;
        const double seconds = std::trunc(hours * 3600.0);
        if (!std::isfinite(seconds) || std::fabs(seconds) > kLongestSeconds) {
            ended = true;
            continue;
        }
        const std::int64_t t = std::int64_t(seconds) + (anchored ? EtaAnchorTime : timeBase);
        times[std::size_t(i)] = t;
        // Offsets refer to the time base even when pinned: a pin two hours from now gives 7200 at
        // its row. The clamp fits the value to 32 bits.
        r.wp[std::size_t(i)].eta_offset =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(t - timeBase, INT32_MIN, INT32_MAX));
        if (texts) (*texts)[std::size_t(i)] = etaText(t, zone);
        // The delay is added after the waypoint's own ETA, so an ETA is the arrival. 12 NM at 8
        // knots gives 5400 s, and a delay of 30 minutes starts the next leg at 2.0 hours.
        hours += r.wp[std::size_t(i)].delay / 60.0;
    }
    if (display && anchored && texts && r.state != 2) {
        // Rows before the pinned one count back from it with their own leg speeds and delays.
        double t = double(EtaAnchorTime);
        // Works on the texts alone; eta_offset of these rows is not changed.
        for (int k = s - 1; k >= 0; --k) {
            const WP_typ& w = r.wp[std::size_t(k)];
            const double v = EffectiveSpeedKnots(r, k);
            const double legNm = double(w.turn_arc) + double(w.leg_straight);
            // A leg at speed 0 with length has no duration, so this row and those before it stay
            // "---".
            if (v <= 0 && legNm > 0) break;
            // Steps from the arrival at the next waypoint to the arrival at this one: 10 NM at 10
            // knots with a 30 minute delay takes off 5400 s.
            t -= (v > 0 ? legNm / v * 3600.0 : 0.0) + w.delay * 60.0;
            if (!std::isfinite(t) || std::fabs(t) > kLongestSeconds) break;
            (*texts)[std::size_t(k)] = etaText(std::int64_t(std::trunc(t)), zone);
        }
    }
    return true;
}

bool RouteTiming::PinEtaTime(int row, std::string_view text) {
    int day = 0, hour = 0, minute = 0;
    // Fixed columns: in "12.  08:30" the day is at 0, the hour at 5 and the minute at 8. The
    // characters between are not checked.
    if (!twoDigits(text, 0, day) || day == 0 || !twoDigits(text, 5, hour) || !twoDigits(text, 8, minute) ||
        hour > 23 || minute > 59 || day > 31) {
        etaAnchorRow = -1;
        return false;
    }
    int month = 1, year = 2000;
    shipMonthAndYear(month, year);
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = 1;
    tm.tm_isdst = 0;
    // timegm rewrites an impossible day as a real date (31 February becomes 2 or 3 March), so the
    // changed fields reveal it.
    const std::time_t seconds = timegm(&tm);
    if (seconds == std::time_t(-1) || tm.tm_mday != day || tm.tm_mon != month - 1) {   // 31 February
        etaAnchorRow = -1;
        return false;
    }
    // Typed as shown: in the grid's zone, which is UTC minus the zone hours.
    EtaAnchorTime = std::int64_t(seconds) + std::int64_t(zoneHours()) * 3600;
    etaAnchorRow = row;
    return true;
}

std::int64_t RouteTiming::routeStart(int route) const {
    if (!departureSet) return now();
    // Ship's time to UTC: time_zone is in 10-minute units, so -12 takes off 7200 s.
    return DateValueToUnixSeconds(route == 1 ? departure1 : departure2) + std::int64_t(shipTimeZone()) * 600;
}

// Result 1, 2 or 3 and the marker for x seconds after the route's start.
int RouteTiming::locate(const R_typ& r, std::int64_t x, GeoPoint& marker) const {
    // The route must have at least one waypoint, since the last one is read at n - 1; the callers
    // skip empty routes.
    const int n = std::min(r.count, kMaxRouteWaypoints);
    const WP_typ& first = r.wp[0];
    const WP_typ& last = r.wp[std::size_t(n - 1)];
    if (x < first.eta_offset) {
        marker = first.pos;
        return 1;
    }
    if (x > last.eta_offset) {
        marker = last.pos;
        return 3;
    }
    // Picks the highest waypoint whose ETA is not after x, so of several with equal ETAs the last
    // one wins.
    int i = 0;
    for (int k = 0; k < n; ++k)
        if (r.wp[std::size_t(k)].eta_offset <= x) i = k;
    const WP_typ& w = r.wp[std::size_t(i)];
    const double speed10 = w.speed != 0 ? w.speed : r.def_speed;
    // Speeds are in tenths of a knot, hence 36000: 120 for 600 s is 2 NM. The delay is taken off
    // first because the ship waits before leaving.
    double run = double(x - w.eta_offset - std::int64_t(w.delay) * 60) * speed10 / 36000.0;
    // During the delay the run is negative and the marker stays on the waypoint. The negated test
    // also catches NaN.
    if (!(run > 0)) run = 0;
    // The stored course serves the last waypoint, which has no next one to compute a course to.
    double course = deg2rad(w.leg_course);
    if (i + 1 < n) RL_InvPosComputation(w.pos, r.wp[std::size_t(i) + 1].pos, nullptr, &course);
    marker = w.pos;
    if (run > 0 && RL_DirPosComputation(w.pos, &marker, course, run) != 0) marker = w.pos;
    return 2;
}

int RouteTiming::PositionAtTime(int routes, double moment) {
    // Mask 0 hides both markers and then still returns -1 through the range test below.
    if (routes == 0) {
        RouteMarker1Shown = false;
        RouteMarker2Shown = false;
    }
    if (routes < 1 || routes > 3) return -1;
    int result = 2;
    bool anyShown = false;
    for (int which : {1, 2}) {
        if (!(routes & which)) continue;
        R_typ& route = which == 1 ? Route1() : Route2();
        if (route.count <= 0) continue;
        GeoPoint& marker = which == 1 ? RouteMarker1 : RouteMarker2;
        bool& shown = which == 1 ? RouteMarker1Shown : RouteMarker2Shown;
        // Own ship's position stands in until locate sets the marker; it remains there, hidden,
        // when the ETAs cannot be computed.
        marker = ownShipPosition();
        // ComputeEtas takes its route from EditedRoute(), so this switch has to be in force before
        // the call.
        EditedRouteSwitch use(route);
        if (!ComputeEtas(false)) {
            result = 0;
            shown = false;
            continue;
        }
        const std::int64_t x = DateValueToUnixSeconds(moment) - routeStart(which);
        result = locate(route, x, marker);
        shown = true;
        anyShown = true;
    }
    // One redraw serves both markers. The callback has no default, hence the test.
    if (anyShown && recomposeOverlay) recomposeOverlay();
    return result;
}

bool RouteTiming::GetEtaWindow(double& first, double& last) {
    bool found = false;
    // The limits start the wrong way round so that the first route's ETAs replace them. The
    // outputs are assigned only after a route was found.
    double f = kLatestDate, l = kEarliestDate;
    for (int which : {1, 2}) {
        R_typ& route = which == 1 ? Route1() : Route2();
        if (route.count <= 0) continue;
        EditedRouteSwitch use(route);
        if (!ComputeEtas(false)) continue;
        const std::int64_t t0 = routeStart(which);
        const int n = std::min(route.count, kMaxRouteWaypoints);
        f = std::min(f, UnixSecondsToDateValue(t0 + route.wp[0].eta_offset));
        l = std::max(l, UnixSecondsToDateValue(t0 + route.wp[std::size_t(n - 1)].eta_offset));
        found = true;
    }
    if (!found) return false;
    first = f;
    last = l;
    return true;
}

int RouteTiming::BuildTimedRoutePoints(std::vector<TWRoutePoint>* points, int which, double start, double end) {
    (void)start;   // the points run from the route's own start, see below
    if (!points) return 0;
    points->clear();
    if (which != 1 && which != 2) return 0;
    R_typ& route = which == 1 ? Route1() : Route2();
    if (route.count <= 0) return 0;
    EditedRouteSwitch use(route);
    if (!ComputeEtas(false)) return 0;
    const std::int64_t t0 = routeStart(which);
    // The start here is the departure as given (without the ship's-time shift), else now.
    const std::int64_t from = departureSet ? DateValueToUnixSeconds(which == 1 ? departure1 : departure2) : now();
    const std::int64_t xEnd = DateValueToUnixSeconds(end) - t0;
    const int n = std::min(route.count, kMaxRouteWaypoints);
    const std::int64_t firstEta = route.wp[0].eta_offset;
    const std::int64_t lastEta = route.wp[std::size_t(n - 1)].eta_offset;
    // With a departure set this is minus the ship's-time shift in seconds, otherwise the
    // difference of two clock readings.
    std::int64_t x = from - t0;
    // Moves up to the first ETA in whole steps, keeping the points on the 15-minute grid: a gap of
    // 1000 s adds 1800.
    if (x < firstEta) x += (firstEta - x + kPointStepSeconds - 1) / kPointStepSeconds * kPointStepSeconds;
    for (; x <= xEnd && x <= lastEta && points->size() < kMostTimedPoints; x += kPointStepSeconds) {
        // The same search as in locate, repeated because the waypoint's speed, delay and course
        // are needed here.
        int i = 0;
        for (int k = 0; k < n; ++k)
            if (route.wp[std::size_t(k)].eta_offset <= x) i = k;
        GeoPoint at;
        locate(route, x, at);
        const WP_typ& w = route.wp[std::size_t(i)];
        const double speed10 = w.speed != 0 ? w.speed : route.def_speed;
        const bool moving = double(x - w.eta_offset - std::int64_t(w.delay) * 60) * speed10 > 0;
        TWRoutePoint p;
        p.time = UnixSecondsToDateValue(t0 + x);
        p.pos = at;
        p.speed = moving ? speed10 * 0.1 : 0.0;
        // This is the stored leg course, while locate places the point along the course computed
        // to the next waypoint.
        p.course = w.leg_course;
        p.mark = 0;
        points->push_back(p);
    }
    // Success means that the ETAs computed; the list may still be empty, for instance when `end`
    // is before the first point.
    return 1;
}

RouteTiming& routeTiming() { return instance(); }

// Assigns into the existing object, so references from routeTiming() stay valid.
void resetRouteTimingForTesting() { instance() = RouteTiming{}; }

}  // namespace orveld
