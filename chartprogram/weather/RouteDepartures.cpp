/*
 * Computes what the departure pickers show for two routes and turns picked values back into stored
 * ones. ShowRouteDepartures fills an unset departure with a default and subtracts the zone shift
 * from a set one. StoredDeparture adds that shift back, so both must use the same 144 steps a day.
 */
#include "chartprogram/weather/RouteDepartures.h"

#include <cmath>

namespace orveld {

bool DepartureSet(double departure) { return departure != 0 && departure != 1.0; }

double NextFullHour(double now)
{
    const double day = std::floor(now);
    // The small addition keeps a full hour that floating point left just short, such as
    // 12.9999999999, from counting as hour 12.
    const int hour = static_cast<int>(std::floor((now - day) * 24.0 + 1e-9));
    return hour >= 23 ? day + 1.0 : day + (hour + 1) / 24.0;
}

namespace {

void split(double t, double& date, double& time)
{
    date = std::floor(t);
    // Whole seconds, so that 13:00 does not read as 12:59:59.999.
    time = std::round((t - date) * 86400.0) / 86400.0;
    if (time >= 1.0) date += 1.0, time = 0;
}

}  // namespace

RouteDepartureView ShowRouteDepartures(const RouteDepartureInput& in)
{
    RouteDepartureView v;
    const double shift = in.zoneSteps / 144.0;
    double date = 0, time = 0;
    split(NextFullHour(in.now), date, time);
    v.departure1 = in.departure1;
    v.departure2 = in.departure2;
    if (in.route1Present) {
        if (!DepartureSet(in.departure1)) {
            v.departure1 = date + time + shift;
            v.wrote1 = true;
        } else {
            split(in.departure1 - shift, date, time);
        }
        v.date1 = date, v.time1 = time, v.show1 = true;
    } else if (in.route2HasPoints) {
        v.label2 = "Depart Rt.2";
    }
    if (in.route2Present) {
        if (!DepartureSet(in.departure2)) {
            // With route 1 present, date and time hold what it shows, so an unset route 2 gets
            // route 1's departure.
            v.departure2 = date + time + shift;
            v.wrote2 = true;
        } else {
            split(in.departure2 - shift, date, time);
        }
        v.date2 = date, v.time2 = time, v.show2 = true;
    }
    return v;
}

double StoredDeparture(double date, double timeOfDay, int zoneSteps) { return std::floor(date) + timeOfDay + zoneSteps / 144.0; }

int PickerDayShift(int b, int p)
{
    // A difference of 19 is a five-hour step over midnight: 22 to 3 gives 1.
    if ((b == 23 && p == 0) || (b >= 19 && p <= 4 && b - p == 19)) return 1;
    if ((b == 0 && p == 23) || (b <= 4 && p >= 19 && p - b == 19)) return -1;
    return 0;
}

int HourOf(double timeOfDay)
{
    const double f = timeOfDay - std::floor(timeOfDay);
    return static_cast<int>(std::floor(f * 24.0 + 1e-9)) % 24;
}

double RoutePointsEnd(double start, double end) { return end - start > 10.0 ? start + 10.0 : end; }

}  // namespace orveld
