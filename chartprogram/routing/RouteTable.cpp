// The per-waypoint table of the current result: performance and weather columns chosen by waypoint 0.
#include "chartprogram/routing/SWRoutingManager.h"

#include "chartprogram/routing/RoutingFormat.h"
#include "chartprogram/routing/RoutingGrid.h"
#include "chartprogram/routing/detail/RoutingInternals.h"
#include "chartprogram/routingdocs/RoutingDocuments.h"

#include <cmath>

namespace orveld {

namespace {

// NaN compares unequal to 0, so it needs its own test or it would pass as a value worth a column.
bool notZero(double v) { return !std::isnan(v) && v != 0; }

enum class Dir { None, Plain, Reversed };

// The member pointer lets one loop read whichever rate a row names; amount alone tells two rows of
// the same rate apart.
struct PerformanceColumn {
    const char* title;
    double SWRouting::Performance::*value;
    bool amount;   // rate times the leg's days
};

// Row order is column order. A DORate of 24 on a leg of half a day shows as 12.0 under "MDO (t)"
// and as 24.0 under "MDO (t/24hr)".
const PerformanceColumn kPerformance[] = {
    {"Speed (kn)", &SWRouting::Performance::Speed, false},
    {"Prop. (rpm)", &SWRouting::Performance::PropellerRPM, false},
    {"MDO (t)", &SWRouting::Performance::DORate, true},
    {"MDO (t/24hr)", &SWRouting::Performance::DORate, false},
    {"HFO (t)", &SWRouting::Performance::FORate, true},
    {"HFO (t/24hr)", &SWRouting::Performance::FORate, false},
    {"Gas (t)", &SWRouting::Performance::GasRate, true},
    {"Gas (t/24hr)", &SWRouting::Performance::GasRate, false},
    {"Boil-off (t)", &SWRouting::Performance::NBogRate, true},
    {"Boil-off (t/24hr)", &SWRouting::Performance::NBogRate, false},
    {"Energy (MWh)", &SWRouting::Performance::EnergyConsumption, false},
};

struct WeatherColumn {
    const char* title;
    double SWRouting::Weather::*value;
    int SWRouting::Weather::*present;
    // Null marks an angle, which goes through relativeText with the row's direction; with a format
    // given, direction is not read.
    const char* format;
    Dir direction;
};

// Fills value and present from one field name, so a value cannot be paired with another field's
// Has flag.
#define W(field) &SWRouting::Weather::field, &SWRouting::Weather::Has##field
const WeatherColumn kWeather[] = {
    {"Wind speed (kn)", W(WindSpeed), "%.1f", Dir::None},
    {"Wind dir (R)", W(WindDir), nullptr, Dir::Plain},
    {"Total waves (m)", W(TotalSignWaveHeight), "%.1f", Dir::None},
    {"Pressure (hPa)", W(AirPressure), "%.0f", Dir::None},
    {"Swell waves (m)", W(SwellHeight), "%.1f", Dir::None},
    {"Swell dir (R)", W(SwellDir), nullptr, Dir::Reversed},
    {"Swell per (s)", W(SwellMeanPeriod), "%.1f", Dir::None},
    {"Current (kn)", W(OceanCurrentSpeed), "%.1f", Dir::None},
    {"Current dir (R)", W(OceanCurrentDir), nullptr, Dir::Plain},
    {"Rain/snow (mm/h)", W(Precipitation), "%.1f", Dir::None},
    {"Sea temp (\xB0" "C)", W(SeaSurfaceTemperature), "%.1f", Dir::None},
    {"Wind waves (m)", W(WindWaveHeight), "%.1f", Dir::None},
    {"Wind wave dir (R)", W(WindWaveDir), nullptr, Dir::Reversed},
    {"Wind wave per (s)", W(WindWaveMeanPeriod), "%.1f", Dir::None},
};
#undef W

// Turns a direction into an angle off the course. A Reversed 90 on course 0 becomes 270, shown as
// 270° in mode 0, -90° in mode 1 and 90° P in mode 2. One added turn is enough only while both
// angles lie within 0 to 360.
std::string relativeText(double d, Dir kind, double course, int mode)
{
    if (kind == Dir::Reversed) d = d + 180.0 <= 360.0 ? d + 180.0 : d - 180.0;
    double rel = d - course;
    // A direction of 10 on course 350 gives -340, which becomes 20, to starboard.
    if (rel < 0) rel += 360.0;
    switch (mode) {
    case 1:
        if (rel > 180.0) rel -= 360.0;
        return RoutingFormat("%.0f\xB0", {rel});
    case 2:
        return rel > 180.0 ? RoutingFormat("%3.0f\xB0 P", {360.0 - rel}) : RoutingFormat("%3.0f\xB0 S", {rel});
    default:
        return RoutingFormat("%.0f\xB0", {rel});
    }
}

// The ETA text of a waypoint, empty for a time no calendar holds.
std::string etaOf(const SWRouting::PerformanceWaypoint& w, double& time, bool& valid)
{
    // Turns false only for a Time that is there but does not parse; a waypoint without Time keeps
    // time 0 and stays valid.
    valid = true;
    time = 0;
    if (w.Time) {
        const std::optional<double> t = ParseXmlDateTime(*w.Time);
        if (!t) {
            valid = false;
            return {};
        }
        time = *t;
    }
    return RouteEtaText(time);
}

}  // namespace

// Rebuilds the grid in three steps: the fixed columns, the columns waypoint 0 has values for, then
// one row per waypoint. Without route data the grid is left as it was.
void SWRoutingManager::FillRouteTable(RoutingGrid* grid) const
{
    if (!grid || !HasRouteData(0)) return;
    const SWRouting::EvaluatedRoute* route = routeOf(0);
    const int n = route ? route->PerformanceWaypointCount() : 0;
    if (n == 0) return;
    const SWRouting::PerformanceWaypoint& w0 = *route->GetPerformanceWaypoint(0);

    // Clears the header marks of the old columns while they still exist; addColumn clears those of
    // the new ones.
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetMark(c, 0, 0);
    grid->SetRowCount(n + 1);
    // Shrinking to the two fixed columns drops those of the previous result, as addColumn can only
    // append.
    grid->SetColCount(2);
    grid->SetCell(0, 0, "WP");
    grid->SetColWidth(0, grid->TextWidth("456") + 8);
    grid->SetCell(1, 0, "ETA");
    {
        double t = 0;
        bool valid = true;
        // Only the text is wanted here; the time and validity of each waypoint are gathered
        // further down.
        grid->SetColWidth(1, grid->TextWidth(etaOf(w0, t, valid)) + 18);
    }
    auto addColumn = [&](const char* title) {
        const int c = grid->ColCount();
        grid->SetColCount(c + 1);
        grid->SetCell(c, 0, title);
        grid->SetMark(c, 0, 0);
        grid->SetColWidth(c, grid->TextWidth(title) + 8);
        return c;
    };

    // Each entry keeps the grid column beside its description, so the row loop writes to the right
    // place whichever columns were left out.
    std::vector<std::pair<int, const PerformanceColumn*>> performance;
    // A rate of 0 or NaN at waypoint 0 drops its column for the whole table, even if a later
    // waypoint has a value.
    if (w0.LegPerformance)
        for (const PerformanceColumn& p : kPerformance)
            if (notZero(w0.LegPerformance.get()->*p.value)) performance.emplace_back(addColumn(p.title), &p);
    std::vector<std::pair<int, const WeatherColumn*>> weather;
    int windColumn = -1, waveColumn = -1;
    if (w0.LegWeather)
        for (const WeatherColumn& w : kWeather) {
            // Presence decides here, not the value, so a wind speed of 0 still gets its column.
            if (!(w0.LegWeather.get()->*w.present)) continue;
            const int c = addColumn(w.title);
            weather.emplace_back(c, &w);
            if (w.value == &SWRouting::Weather::WindSpeed) windColumn = c;
            if (w.value == &SWRouting::Weather::TotalSignWaveHeight) waveColumn = c;
        }

    bool windMarked = false, waveMarked = false;
    // Declared outside the row loop because the last waypoint starts no leg and reuses the course
    // and days of the one before. With a single waypoint both stay 0.
    double course = 0, days = 0;
    // The times are read in a pass of their own, since row k needs the time of waypoint k + 1 for
    // its duration.
    std::vector<double> times(static_cast<std::size_t>(n), 0.0);
    std::vector<bool> valid(static_cast<std::size_t>(n), true);
    std::vector<std::string> etas(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        bool ok = true;
        etas[static_cast<std::size_t>(k)] = etaOf(*route->GetPerformanceWaypoint(k), times[static_cast<std::size_t>(k)], ok);
        valid[static_cast<std::size_t>(k)] = ok;
    }
    for (int k = 0; k < n; ++k) {
        const int r = k + 1;
        const SWRouting::PerformanceWaypoint& w = *route->GetPerformanceWaypoint(k);
        for (int c = 0; c < grid->ColCount(); ++c) grid->SetMark(c, r, 0);
        grid->SetCell(0, r, std::to_string(k + 1));
        // A time no calendar holds leaves its ETA empty; the legs beside it count no duration.
        grid->SetCell(1, r, etas[static_cast<std::size_t>(k)]);
        if (k < n - 1) {
            const SWRouting::PerformanceWaypoint& next = *route->GetPerformanceWaypoint(k + 1);
            course = routingdetail::rhumbCourseDegrees(w, next);
            const auto i = static_cast<std::size_t>(k);
            // Times count in days: 45000.25 to 45001.0 is 0.75, so a rate of 20 gives an amount of
            // 15.0.
            days = valid[i] && valid[i + 1] ? times[i + 1] - times[i] : 0.0;
        }
        for (const auto& [c, p] : performance) {
            // The cell is emptied explicitly, because this waypoint may lack data that waypoint 0
            // had.
            if (!w.LegPerformance) {
                grid->SetCell(c, r, "");
                continue;
            }
            const double v = w.LegPerformance.get()->*p->value;
            grid->SetCell(c, r, RoutingFormat("%.1f", {p->amount ? v * days : v}));
        }
        for (const auto& [c, col] : weather) {
            if (!w.LegWeather || !(w.LegWeather.get()->*col->present)) {
                grid->SetCell(c, r, "");
                continue;
            }
            const double v = w.LegWeather.get()->*col->value;
            grid->SetCell(c, r, col->format ? RoutingFormat(col->format, {v})
                                            : relativeText(v, col->direction, course, m_relativeMode));
            // The stored limit lies 0.01 below the one set, so with 40 set a wind of exactly 40.0
            // exceeds 39.99 and is marked. An absent column is -1 and matches no c.
            if (c == windColumn && v > m_windLimit) {
                grid->SetMark(c, r, 1);
                windMarked = true;
            }
            if (c == waveColumn && v > m_waveLimit) {
                grid->SetMark(c, r, 1);
                waveMarked = true;
            }
        }
    }
    // The header is marked once a cell below it was, which also proves that the column index is
    // not -1.
    if (windMarked) grid->SetMark(windColumn, 0, 1);
    if (waveMarked) grid->SetMark(waveColumn, 0, 1);
}

}  // namespace orveld
