/*
 * Fits an arc of the turn radius between the incoming and outgoing leg of a waypoint of the edited
 * route, then measures what remains of each leg. Leg courses must be set beforehand.
 * ComputeWaypointTurn checks its start point against the previous waypoint's turn end, so it is
 * run in ascending order. UpdateLegTurnLength reads the next waypoint's turn start and therefore
 * needs that whole pass finished first.
 */
#include "chartprogram/common/WaypointTurn.h"

#include "chartprogram/common/NavGeometry.h"
#include "platform/geodesy/Geodesy.h"

#include <cmath>
#include <numbers>

namespace orveld {
namespace {

WaypointTurnHost* g_host = nullptr;

constexpr double kRadiusUnitNm = 0.01;
constexpr double kSmallestHalfAngleDeg = 0.1;
constexpr double kOverlapToleranceDeg = 10.0;   // differences of 350 or more count as agreement
constexpr float kMetresPerNm = 1851.8518f;
constexpr double kArcNmPerDegreePerRadiusUnit = 0.000174533;

// The upper bound handles the wrap at north: bearing 359 against course 2 differs by 357, which
// counts as agreement.
bool bearingsDisagree(double bearingDeg, double courseDeg)
{
    const double diff = std::fabs(bearingDeg - courseDeg);
    return diff > kOverlapToleranceDeg && diff < 360.0 - kOverlapToleranceDeg;
}

GeoPoint pointAlong(GeoPoint from, double bearingRad, double distanceNm)
{
    // Turn points lie close to their waypoint: the short direct computation (exact beyond 5 NM).
    GeoPoint to = from;
    // On a nonzero result the point falls back to the starting position, so a half-written result
    // is not used.
    if (DirPosComputationShort(from, &to, bearingRad, distanceNm) != 0) to = from;
    return to;
}

}  // namespace

void setWaypointTurnHost(WaypointTurnHost* host)
{
    g_host = host;
}

void ComputeWaypointTurn(std::int32_t a)
{
    if (!g_host || a < 0 || a >= kMaxRouteWaypoints) return;
    R_typ* route = g_host->editedRoute();
    if (!route) return;
    WP_typ& wp = route->wp[a];

    // No leg arrives here, so only the turn end is set; the next waypoint's overlap check starts
    // from it.
    if (a == 0) {
        wp.turn_end = wp.pos;
        return;
    }
    if (a == route->count) {   // the rubber-band point while a route is drawn
        wp.turn_start = g_host->chartCursorPosition();
        wp.turn_start_set = 1;
        return;
    }

    const double coursePrev = route->wp[a - 1].leg_course;
    const double course = wp.leg_course;
    // Half the angle between the reversed incoming leg and the outgoing leg; the centre lies on
    // its bisector. Courses 0 then 90 give 135, folded to 45, with the centre on bearing 135.
    // Courses 90 then 0 give 45 and bearing -45.
    double h = (course + 180.0 - coursePrev) / 2.0;   // half angle, degrees
    double centreBearing = 0;
    if (h > 90.0) {
        h = 180.0 - h;
        centreBearing = course + h;
    } else {
        centreBearing = course - h;
    }
    h = std::fabs(h);
    // Zero would make the division by the sine below fail.
    if (h == 0) h = kSmallestHalfAngleDeg;   // a full reversal

    const double radiusNm = (wp.turn_radius != 0 ? wp.turn_radius : route->def_turn) * kRadiusUnitNm;

    if (wp.delay > 0) {
        wp.turn_warn = 1;
    } else {
        wp.turn_warn = 0;
        const double hRad = deg2rad(h);
        const double toCentreNm = radiusNm / std::sin(hRad);
        const double toTurnNm = std::sin(deg2rad(90.0 - h)) * toCentreNm;

        // The last waypoint has no outgoing leg to turn onto, so unless the state is 2 its three
        // points collapse onto the position.
        if (route->state == 2 || a != route->count - 1) {
            wp.turn_start = pointAlong(wp.pos, deg2rad(coursePrev) + std::numbers::pi, toTurnNm);
            wp.turn_end = pointAlong(wp.pos, deg2rad(course), toTurnNm);
            wp.turn_centre = pointAlong(wp.pos, deg2rad(centreBearing), toCentreNm);
        } else {
            wp.turn_start = wp.turn_end = wp.turn_centre = wp.pos;
        }
        wp.turn_start_set = 1;

        if (route->id != kTemporaryRouteId && route->wp[a - 1].leg_kind == 0) {
            double distanceNm = 0, bearingDeg = 0;
            RhumbLineDistanceBearingFast(distanceNm, bearingDeg, route->wp[a - 1].turn_end, wp.turn_start);
            // If the previous turn ends beyond the start of this one, the line between them points
            // backwards, about 180 degrees off the course: the arcs overlap.
            if (bearingsDisagree(bearingDeg, coursePrev)) {
                wp.turn_warn = 1;
                g_host->setTurnWarning();
            }
            const WP_typ& next = route->wp[a + 1];
            // In an ascending pass the next waypoint may not have a turn start yet; its own call
            // then makes this comparison.
            if (next.turn_start_set && a < route->count - 1) {
                RhumbLineDistanceBearingFast(distanceNm, bearingDeg, wp.turn_end, next.turn_start);
                if (bearingsDisagree(bearingDeg, course)) {
                    wp.turn_warn = 1;
                    g_host->setTurnWarning();
                }
            }
        }
    }

    // A delay or an overlap drops the arc, so neighbours measure to the waypoint itself.
    if (wp.turn_warn) {
        wp.turn_start = wp.turn_end = wp.turn_centre = wp.pos;
        wp.turn_start_set = 1;
    } else if (g_host->isWpErrPanelVisible()) {
        g_host->hideWpErrPanel();
        g_host->LayoutPanels();
    }

    if (g_host->trackControlEnabled()) {
        // Marks a turn tighter than the autopilot can steer; the points computed above stay.
        const std::uint8_t minimum = g_host->tcRadiusMin();
        if ((wp.turn_radius != 0 && wp.turn_radius < minimum) ||
            (wp.turn_radius == 0 && route->def_turn < minimum))
            wp.turn_warn = 1;
    }

    // Uses the monitored buffer's stored points, whichever buffer was edited. The metres are
    // truncated: 0.5 NM gives 925.
    const R_typ* monitored = g_host->monitoredRoute();
    if (monitored && a == g_host->activeWaypointIndex()) {
        double distanceNm = 0, bearingDeg = 0;
        RhumbLineDistanceBearing(distanceNm, bearingDeg, monitored->wp[a].pos, monitored->wp[a].turn_start);
        g_host->setWheelOverDistance(truncateToInt32(distanceNm * kMetresPerNm));
    }
}

void UpdateLegTurnLength(std::int32_t a)
{
    if (!g_host || a < 0 || a >= kMaxRouteWaypoints) return;
    R_typ* route = g_host->editedRoute();
    if (!route) return;
    WP_typ& wp = route->wp[a];
    if (a == route->count - 1) {
        wp.leg_straight = 0;
        wp.turn_arc = 0;
        return;
    }
    double distanceNm = 0;
    RL_InvPosComputationFast(wp.turn_end, route->wp[a + 1].turn_start, &distanceNm, nullptr);
    wp.leg_straight = static_cast<float>(distanceNm);

    const double k =
        (wp.turn_radius != 0 ? double(wp.turn_radius) : double(route->def_turn)) * kArcNmPerDegreePerRadiusUnit;
    if (a == 0) {
        wp.turn_arc = 0;
        return;
    }
    double turnDeg = std::fabs(double(wp.leg_course) - double(route->wp[a - 1].leg_course));
    // Takes the shorter way round: courses 350 and 10 differ by 340, so the turn is 20 degrees.
    if (turnDeg > 180.0) turnDeg = 360.0 - turnDeg;
    // Radius 50 (0.5 NM) through 90 degrees gives an arc of about 0.785 NM.
    wp.turn_arc = static_cast<float>(turnDeg * k);
}

int FindWaypointIndex(const std::int32_t& number, const R_typ& route)
{
    const std::int32_t n = number;
    if (n < 0 || n >= route.count || n >= kRouteSlots) return -1;
    // Tries the slot equal to the number first, and searches only when numbering and order differ.
    if (route.wp[n].wp_number == n) return n;
    const int count = route.count < kRouteSlots ? route.count : kRouteSlots;
    for (int i = 0; i < count; ++i) {
        if (route.wp[i].wp_number == n) return i;
    }
    return -1;
}

}  // namespace orveld
