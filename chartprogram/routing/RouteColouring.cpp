// Route points marked within (1) or beyond (2) the wind and wave limits, with a point where a leg crosses.
#include "chartprogram/routing/SWRoutingManager.h"

#include "chartprogram/routing/detail/RoutingInternals.h"
#include "chartprogram/routingdocs/RoutingDocuments.h"
#include "chartprogram/weather/WeatherTime.h"

#include <algorithm>

namespace orveld {

namespace {

// The time where the value runs across the limit between the two ends, 0 when it does not within [tA, tB).
double crossing(double vA, double vB, double limit, double tA, double tB, bool& up)
{
    // Set before the first return, so the caller's flag is defined even when there is no crossing.
    up = false;
    // Both comparisons are strict: an end lying exactly on the limit is no crossing.
    if (!((vA > limit && vB < limit) || (vA < limit && vB > limit))) return 0.0;
    up = vA < limit && vB > limit;
    // Linear interpolation. From 10 at time 100 to 20 at time 101, a limit of 15 is met at 100 + 5
    // * 1 / 10 = 100.5. The test above rules out vA == vB, so the divisor is not zero.
    const double t = tA + (limit - vA) * (tB - tA) / (vB - vA);
    return (tA <= t && t < tB) ? t : 0.0;
}

}  // namespace

// Finds when the state of a leg changes between within and beyond the limits, taking both limits
// together. A slot other than 1 or 2 is read as 0. The result 0 means no such time, and *entering
// is then left as it was.
double SWRoutingManager::GetLimitCrossingTime(int leg, bool* entering, bool convert, int slot) const
{
    const SWRouting::EvaluatedRoute* route = routeOf(slot == 1 || slot == 2 ? slot : 0);
    const int n = route ? route->PerformanceWaypointCount() : 0;
    if (n == 0 || leg < 0 || leg >= n - 1) return 0.0;
    const auto* a = route->GetPerformanceWaypoint(leg);
    const auto* b = route->GetPerformanceWaypoint(leg + 1);
    if (!a || !b || !a->LegWeather || !b->LegWeather) return 0.0;
    double tA = 0, tB = 0;
    try {
        tA = routingdetail::timeOf(*a);
        tB = routingdetail::timeOf(*b);
        // Both ends are converted before interpolating, so the result is on the same scale as the
        // ends.
        if (convert) {
            tA = DateTimeToVariantTime(tA);
            tB = DateTimeToVariantTime(tB);
        }
    } catch (const std::exception&) {
        return 0.0;   // a time no calendar holds: no crossing can be placed
    }
    const SWRouting::Weather& wa = *a->LegWeather;
    const SWRouting::Weather& wb = *b->LegWeather;
    bool windUp = false, waveUp = false;
    double windT = 0, waveT = 0;
    if (wa.HasWindSpeed && wb.HasWindSpeed) windT = crossing(wa.WindSpeed, wb.WindSpeed, m_windLimit, tA, tB, windUp);
    if (wa.HasTotalSignWaveHeight && wb.HasTotalSignWaveHeight)
        waveT = crossing(wa.TotalSignWaveHeight, wb.TotalSignWaveHeight, m_waveLimit, tA, tB, waveUp);
    // A leg wholly beyond one limit stays beyond whatever the other does.
    if (wa.TotalSignWaveHeight > m_waveLimit && wb.TotalSignWaveHeight > m_waveLimit) return 0.0;
    if (wa.WindSpeed > m_windLimit && wb.WindSpeed > m_windLimit) return 0.0;
    if (windT != 0 && waveT != 0) {
        // With one value rising and the other falling, both ends are beyond a limit, one for wind
        // and one for waves, so no change is reported.
        if (windUp != waveUp) return 0.0;
        if (entering) *entering = windUp;
        // One exceeded limit is enough to be beyond. With crossings at 10.2 and 10.6 a leg is
        // entered at the earlier, 10.2, but left at the later, 10.6, when both values are back
        // within.
        return windUp ? std::min(windT, waveT) : std::max(windT, waveT);
    }
    if (windT != 0) {
        if (entering) *entering = windUp;
        return windT;
    }
    if (waveT != 0) {
        if (entering) *entering = waveUp;
        return waveT;
    }
    return 0.0;
}

bool SWRoutingManager::ColourRoute(int slot)
{
    const int number = slot == 1 || slot == 2 ? slot : 0;
    if (!HasRouteData(number)) return false;
    std::vector<TWRoutePoint>* points = pointsOf(number);
    const SWRouting::EvaluatedRoute* route = routeOf(number);
    const int n = route ? route->PerformanceWaypointCount() : 0;
    if (!points || n == 0) return false;
    // The list is rebuilt from nothing. If a time throws further down, the points added so far
    // stay in it and the result is false.
    points->clear();
    try {
        bool beyond = false;
        for (int i = 0; i + 1 < n; ++i) {
            const auto* a = route->GetPerformanceWaypoint(i);
            const auto* b = route->GetPerformanceWaypoint(i + 1);
            if (!a || !b || !a->LegWeather || !a->LegPerformance) continue;
            double distance = 0, course = 0;
            RL_InvPosComputation(routingdetail::positionOf(*a), routingdetail::positionOf(*b), &distance, &course);
            const double tA = routingdetail::timeOf(*a);
            TWRoutePoint start;
            start.time = tA;
            start.pos = routingdetail::positionOf(*a);
            start.mark = (a->LegWeather->WindSpeed > m_windLimit || a->LegWeather->TotalSignWaveHeight > m_waveLimit)
                             ? 2
                             : 1;
            points->push_back(start);
            beyond = start.mark == 2;
            // The first and the last leg get their start point but no crossing point.
            if (i == 0 || i == n - 2) continue;
            bool entering = false;
            // Asked for without conversion, because x is subtracted from tA below and must be on
            // the same scale.
            const double x = GetLimitCrossingTime(i, &entering, false, number);
            if (x == 0 || (beyond && entering)) continue;
            TWRoutePoint cross;
            cross.time = x;
            cross.pos = start.pos;
            // Times are in days, so the factor 24 gives hours: speed 12 for 0.25 day places the
            // point 72 along the leg's course.
            RL_DirPosComputation(start.pos, &cross.pos, course, a->LegPerformance->Speed * (x - tA) * 24.0);
            cross.mark = beyond ? 1 : 2;
            points->push_back(cross);
            beyond = entering;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace orveld
