// Limits, relative-direction mode, the weather parameters of a result, units, times and positions.
#include "chartprogram/routing/SWRoutingManager.h"

#include "chartprogram/routing/detail/RoutingInternals.h"
#include "chartprogram/routingdocs/RoutingDocuments.h"
#include "chartprogram/weather/WeatherTime.h"

#include <cmath>

namespace orveld {

namespace {

// A limit as stored: 0.01 below the value set (0 stays 0). A value that is no number or below 0 keeps
// the default, so a damaged setting never silences the marks.
double storedLimit(double value, double fallback)
{
    if (!std::isfinite(value) || value < 0) value = fallback;
    // The offset makes a strict "greater than" include the limit itself: 35 is stored as 34.99, so
    // 35.0 counts as over. A limit of 0 has no offset, and only values above 0 exceed it.
    return value == 0 ? 0.0 : value - 0.01;
}

// Rounded to 1e-9 so the value set reads back as set (35 - 0.01 + 0.01 is not 35 in binary).
double shownLimit(double stored) { return stored == 0 ? 0.0 : std::round((stored + 0.01) * 1e9) / 1e9; }

}  // namespace

// Undoes the stored offset, so 39.99 is reported as 40; the raw member is what the table compares
// with.
double SWRoutingManager::GetWindLimit() const { return shownLimit(m_windLimit); }
double SWRoutingManager::GetWaveLimit() const { return shownLimit(m_waveLimit); }

bool SWRoutingManager::SetWindLimit(double knots)
{
    // The new limit must be in place before the two ColourRoute calls. The result is that of the
    // second call.
    m_windLimit = storedLimit(knots, 40.0);
    ColourRoute(1);
    return ColourRoute(2);
}

bool SWRoutingManager::SetWaveLimit(double metres)
{
    m_waveLimit = storedLimit(metres, 8.0);
    ColourRoute(1);
    return ColourRoute(2);
}

// Clamps to the three modes relativeText tells apart: -1 becomes 0 and 7 becomes 2.
void SWRoutingManager::SetRelativeDirectionMode(int mode) { m_relativeMode = mode < 0 ? 0 : (mode > 2 ? 2 : mode); }

// Rebuilds the slot's parameter list from the weather flags of waypoint 0 alone. A slot other than
// 1 is taken as 2.
bool SWRoutingManager::BuildWeatherParameters(int slot)
{
    RouteSlot& s = slotOf(slot == 1 ? 1 : 2);
    // Emptied before the checks, so a result without weather does not keep the list of the one
    // before.
    s.parameters.clear();
    const SWRouting::EvaluatedRoute* route = s.response ? s.response->evaluatedRoute.get() : nullptr;
    const SWRouting::PerformanceWaypoint* w0 = route ? route->GetPerformanceWaypoint(0) : nullptr;
    if (!w0 || !w0->LegWeather) return false;
    const SWRouting::Weather& w = *w0->LegWeather;
    struct Row {
        int type;
        const char* name;
        bool present;
    };
    // A parameter with a direction needs its size as well, and the two wave kinds with a direction
    // need their period too; the alarm zone is content with either wave height or wind speed. Row
    // order is list order.
    const Row rows[] = {
        {1, "Pressure", w.HasAirPressure != 0},
        {5, "Current", w.HasOceanCurrentDir && w.HasOceanCurrentSpeed},
        {6, "Rain/Snow", w.HasPrecipitation != 0},
        {13, "Sea Temp.", w.HasSeaSurfaceTemperature != 0},
        {8, "Swell Waves", w.HasSwellDir && w.HasSwellHeight && w.HasSwellMeanPeriod},
        {10, "Total Waves", w.HasTotalSignWaveHeight != 0},
        {4, "Wind", w.HasWindDir && w.HasWindSpeed},
        {9, "Wind Waves", w.HasWindWaveDir && w.HasWindWaveHeight && w.HasWindWaveMeanPeriod},
        {15, "Alarm zone", w.HasTotalSignWaveHeight || w.HasWindSpeed},
    };
    for (const Row& r : rows) {
        if (!r.present) continue;
        TWParam p;
        p.type = r.type;
        p.name = r.name;
        p.shown = true;
        p.present = true;
        s.parameters.push_back(std::move(p));
    }
    return !s.parameters.empty();
}

// Gives a code that GetUnitName can name: type 8 gives 1024, which is "m". Types not listed, such
// as 15, give 0, which has no name.
void SWRoutingManager::GetDefaultUnit(int parameterType, std::int32_t* unit)
{
    if (!unit) return;
    switch (parameterType) {
    case 1: *unit = 1; break;
    case 4: case 5: *unit = 32; break;
    case 6: *unit = 4096; break;
    case 8: case 9: case 10: *unit = 1024; break;
    case 13: *unit = 4; break;
    default: *unit = 0; break;
    }
}

std::string SWRoutingManager::GetUnitName(std::int32_t unit, bool shortForm)
{
    struct Name {
        std::int32_t code;
        const char* shortName;
        const char* longName;
    };
    static const Name names[] = {
        {1, "hPa", "HectoPascal"},   {2, "mmHg", "mmHg"},          {4, "\xB0" "C", "Celsius"},
        {8, "\xB0" "F", "Fahrenheit"}, {16, "\xB0" "K", "Kelvin"}, {32, "kn", "Knots"},
        {64, "mph", "Miles/Hour"},   {128, "m/s", "Meters/Second"}, {256, "bft", "Beaufort"},
        {512, "cm/s", "CM/Second"},  {1024, "m", "Meters"},        {2048, "ft", "Feet"},
        {4096, "mm", "Millimeters"}, {8192, "in", "Inches"},       {16384, "%", "percent"},
        {32768, "s", "seconds"},     {65536, "Pa", "Pascal"},      {131072, "\xB0", "degrees"},
    };
    // Codes are compared whole, not bit by bit, so 3 does not match 1 or 2 and returns an empty
    // name.
    for (const Name& n : names)
        if (n.code == unit) return shortForm ? n.shortName : n.longName;
    return {};
}

// Returns -1 for a missing route, an index out of range, and a time that is absent or does not
// parse; test for it before calculating with the result.
double SWRoutingManager::GetWaypointTime(int index) const
{
    const SWRouting::EvaluatedRoute* route = routeOf(0);
    if (!route || index < 0 || index >= route->PerformanceWaypointCount()) return -1;
    const SWRouting::PerformanceWaypoint* w = route->GetPerformanceWaypoint(index);
    if (!w || !w->Time) return -1;
    const std::optional<double> t = ParseXmlDateTime(*w->Time);
    return t ? *t : -1;
}

bool SWRoutingManager::GetStartTime(double* variantTime) const
{
    if (!HasRouteData(0)) return false;
    const SWRouting::EvaluatedRoute* route = routeOf(0);
    const SWRouting::PerformanceWaypoint* w0 = route ? route->GetPerformanceWaypoint(0) : nullptr;
    if (!w0 || !variantTime) return false;
    try {
        const double v = DateTimeToVariantTime(routingdetail::timeOf(*w0));
        *variantTime = v;
        // A time of 0 counts as no start time, although it has been written to the caller's
        // variable by then. After an exception that variable is untouched.
        return v != 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Finds the leg that holds the time and places the ship on it by the share of sailing time
// elapsed. Times outside the route give its first or last position, so false means a bad argument,
// an empty route or a failed calculation.
bool SWRoutingManager::GetPositionAtTime(int slot, GeoPoint* position, double time) const
{
    if ((slot != 1 && slot != 2) || !position) return false;
    const SWRouting::EvaluatedRoute* route = routeOf(slot);
    const int n = route ? route->PerformanceWaypointCount() : 0;
    if (n == 0) return false;
    try {
        using routingdetail::positionOf;
        using routingdetail::timeOf;
        const auto& first = *route->GetPerformanceWaypoint(0);
        const auto& last = *route->GetPerformanceWaypoint(n - 1);
        if (timeOf(first) >= time) {
            *position = positionOf(first);
            return true;
        }
        if (timeOf(last) < time) {
            *position = positionOf(last);
            return true;
        }
        // Here the time lies after the first waypoint and not after the last, so the first
        // waypoint at or past it ends the leg.
        for (int i = 1; i < n; ++i) {
            const auto& b = *route->GetPerformanceWaypoint(i);
            const double tB = timeOf(b);
            // Written as a negation so that a NaN time skips every leg and ends at the last
            // waypoint's position.
            if (!(time <= tB)) continue;
            const auto& a = *route->GetPerformanceWaypoint(i - 1);
            double tA = timeOf(a);
            // The stoppage is in hours and the times are in days, so 12 becomes 0.5.
            const double stoppage = (a.HasStoppageDuration ? a.StoppageDuration : 0.0) / 24.0;
            if (stoppage > 0) {
                if (time <= tA + stoppage) {
                    *position = positionOf(a);
                    return true;
                }
                // Sailing starts after the stoppage; without this shift the ship would jump ahead
                // the moment it ended.
                tA += stoppage;
            }
            double distance = 0, course = 0;
            RL_InvPosComputation(positionOf(a), positionOf(b), &distance, &course);
            // With departure at 10.5 after the stoppage and arrival at 11.5, a time of 11.0 gives
            // 0.5, half the distance. A leg with no sailing time left gives 1, the end of the leg,
            // and avoids a division by zero.
            const double f = tB > tA ? (time - tA) / (tB - tA) : 1.0;
            GeoPoint p = positionOf(a);
            // The result goes to a local first, so a failed calculation leaves the caller's
            // position alone.
            if (RL_DirPosComputation(positionOf(a), &p, course, distance * f) != 0) return false;
            *position = p;
            return true;
        }
        *position = positionOf(last);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace orveld
