// Route timing: when a route reaches its waypoints and where it is at a given time, from its planned
// speeds and delays. The ETA part of the waypoint grid's refill (ComputeEtas), optionally pinned to a
// time typed for one waypoint; the route markers for a chosen moment (PositionAtTime); the first and
// last ETA of both routes (GetEtaWindow); and timed points every 15 minutes along a route
// (BuildTimedRoutePoints). The route editor's members these read (the departures of both routes, the
// pinned row and time) are kept here so the grid's refill and the weather window share them.
//
// Times: `eta_offset` is whole seconds after the time base (the program clock, seconds since 1970 UTC,
// taken at the start of each computation). Date values are days since 1899-12-30 in UTC; the departures
// are in ship's time (UTC = ship's time + time_zone x 10 minutes). ETA texts are in the grid's zone:
// UTC minus `wp_t_eta` hours, "%02d.  %02d:%02d" (day, hour, minute), "---" where there is none.
//
// ETAs cannot be computed for a route without state or id, or while the grid holds typed text not yet
// applied. A leg at an effective speed of 0 ends the ETAs at that leg ("---" from there).
//
// Thread safety: main thread only (the route buffers).
//
// Example:
//   std::vector<std::string> texts;
//   orveld::routeTiming().ComputeEtas(true, &texts);       // inside the grid refill
//   double first = 0, last = 0;
//   if (orveld::routeTiming().GetEtaWindow(first, last)) ...
#pragma once

#include "chartprogram/common/RouteTypes.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

class RouteTiming {
public:
    RouteTiming();

    // ETAs of EditedRoute: recomputes `eta_offset`; with `display`, also the text of each waypoint (and
    // the rows before a pinned one, counted back from it). False when the ETAs cannot be computed.
    bool ComputeEtas(bool display, std::vector<std::string>* texts = nullptr);
    // The grid's ETA column for a row (waypoint index + 1): "dd.  hh:mm" pins that time (in the grid's
    // zone, month and year of the ship's time); day 00 or a text that is no time removes the pin. True
    // when a time is pinned.
    bool PinEtaTime(int row, std::string_view text);

    // Places the route markers at `moment` (date value) for the routes in the mask (1 route 1, 2 route 2;
    // 0 hides both markers first). -1 for a mask outside 1..3; else the last handled route's result:
    // 0 no ETAs, 1 before the first waypoint, 2 on the route, 3 after the last; 2 when none was handled.
    int PositionAtTime(int routes, double moment);
    // The earliest first ETA and the latest last ETA (date values) of the routes that have waypoints
    // and ETAs; false (outputs untouched) when none does.
    bool GetEtaWindow(double& first, double& last);
    // Clears `points` and fills it with one point every 900 s wherever route 1 or 2 is under way, from
    // its start (the departure when set, else now) to `end`; 1 when the ETAs computed, else 0.
    int BuildTimedRoutePoints(std::vector<TWRoutePoint>* points, int route, double start, double end);

    // The route editor's pinned time (seconds since 1970) and its grid row (-1 none).
    std::int64_t EtaAnchorTime = 0;
    int etaAnchorRow = -1;
    // Departures of Route1 and Route2 (ship's time date values) from the weather window.
    double departure1 = 0;
    double departure2 = 0;
    bool departureSet = false;
    // Where route 1 and route 2 are at the chosen moment.
    GeoPoint RouteMarker1;
    GeoPoint RouteMarker2;
    bool RouteMarker1Shown = false;
    bool RouteMarker2Shown = false;

    // What it reads from elsewhere (defaults: the program clock, no route monitoring, the settings).
    std::function<std::int64_t()> now;                 // seconds since 1970 UTC
    std::function<int()> nextWaypointIndex;            // monitored route's next waypoint
    std::function<double()> remainingDistanceNm;       // own ship to that waypoint
    std::function<GeoPoint()> ownShipPosition;
    std::function<bool()> gridHasUnappliedText;
    std::function<void()> recomposeOverlay;
    std::function<int()> zoneHours;                    // `wp_t_eta`
    std::function<int()> shipTimeZone;                 // `time_zone`, 10-minute units
    std::function<void(int& month, int& year)> shipMonthAndYear;   // month 1..12, full year

private:
    [[nodiscard]] std::int64_t routeStart(int route) const;
    int locate(const R_typ& route, std::int64_t x, GeoPoint& marker) const;
};

[[nodiscard]] RouteTiming& routeTiming();
void resetRouteTimingForTesting();

// Days since 1899-12-30 and seconds since 1970, both UTC.
[[nodiscard]] double UnixSecondsToDateValue(std::int64_t seconds);
[[nodiscard]] std::int64_t DateValueToUnixSeconds(double date);

}  // namespace orveld
