// RouteDepartures: the departure pickers of routes 1 and 2 in the weather window and the time span of the
// route weather points. Departures are date values in ship's time as the route timing keeps them (0 or 1.0:
// not set); the pickers show them shifted by the ship's time-zone setting (10-minute steps):
// shown = stored - offset x 10 minutes.
//
// Thread safety: plain values.
//
// Example:
//   RouteDepartureView v = ShowRouteDepartures({r1Present, r2Present, dep1, dep2, !route2Points.empty(), ShipZoneTime(), zone});
//   if (v.wrote1) routeTiming().departure1 = v.departure1;
#pragma once

#include <string>

namespace orveld {

[[nodiscard]] bool DepartureSet(double departure);
// The next full hour after `now` (date value): today (h+1):00, or tomorrow 00:00 at 23:xx.
[[nodiscard]] double NextFullHour(double now);

struct RouteDepartureInput {
    bool route1Present = false;
    bool route2Present = false;
    double departure1 = 0;
    double departure2 = 0;
    bool route2HasPoints = false;
    double now = 0;          // ship's time
    int zoneSteps = 0;       // time_zone
};
struct RouteDepartureView {
    bool show1 = false, show2 = false;
    double date1 = 0, time1 = 0, date2 = 0, time2 = 0;   // whole days; time of day
    std::string label1 = "Depart Rt.1", label2 = "Rt.2";
    bool wrote1 = false, wrote2 = false;                 // a default departure was written
    double departure1 = 0, departure2 = 0;               // the departures after the defaults
};
[[nodiscard]] RouteDepartureView ShowRouteDepartures(const RouteDepartureInput& in);

// The departure stored for what the pickers show.
[[nodiscard]] double StoredDeparture(double date, double timeOfDay, int zoneSteps);
// +1 (a day forward), -1 (back) or 0 when the time picker turned from hour `before` to hour `after`.
[[nodiscard]] int PickerDayShift(int before, int after);
// The hour of a time picker's value.
[[nodiscard]] int HourOf(double timeOfDay);

// The end of the route weather points: the data's end, at most 10 days after its start.
[[nodiscard]] double RoutePointsEnd(double start, double end);

}  // namespace orveld
