// The time series of the weather graph along the current result, and the alarm-zone steps.
#include "chartprogram/routing/SWRoutingManager.h"

#include "chartprogram/routing/detail/RoutingInternals.h"
#include "chartprogram/routingdocs/RoutingDocuments.h"
#include "chartprogram/weather/WeatherTime.h"

namespace orveld {

namespace {

// Turns the weather stored with the waypoints of the current route into time series for a weather
// graph. BuildWeatherSeries first expands the parameter rows into attributes, then walks the legs
// and writes one sample per leg start for each ordinary attribute, with attributeValue doing the
// lookup and conversion. Attributes of type 15 take another path: their series is a step curve
// that grows by points at the first leg, the last leg and the limit crossings between. The
// attributes and series vectors run in parallel, so an index into one is valid for the other.
constexpr double kKnotsToMetresPerSecond = 0.5144;
// In day units 0.001 is 86.4 seconds, so a step is drawn as a steep edge about three minutes wide.
constexpr double kStep = 0.001;   // days either side of a crossing

// Reverses a "from" direction into the one it heads to, for input of 0 up to 360: 90 gives 270,
// and 180 gives 0 because 360 wraps.
double towards(double from)
{
    const double d = from + 180.0;
    return d >= 360.0 ? d - 360.0 : d;
}

// The value an attribute carries at a leg start; false when the weather lacks it.
bool attributeValue(int type, int code, const SWRouting::Weather& w, double& value)
{
    // Type and code are packed into one key, so type 4 with code 15 becomes 415. The value is
    // written before its flag is tested; a caller must ignore it when the result is false.
    switch (type * 100 + code) {
    case 105: value = w.AirPressure * 100.0; return w.HasAirPressure != 0;
    case 414: value = towards(w.WindDir); return w.HasWindDir != 0;
    case 415: value = w.WindSpeed * kKnotsToMetresPerSecond; return w.HasWindSpeed != 0;
    case 514: value = w.OceanCurrentDir; return w.HasOceanCurrentDir != 0;
    case 515: value = w.OceanCurrentSpeed * kKnotsToMetresPerSecond; return w.HasOceanCurrentSpeed != 0;
    case 618: value = w.Precipitation; return w.HasPrecipitation != 0;
    case 824: value = towards(w.SwellDir); return w.HasSwellDir != 0;
    case 825: value = w.SwellHeight; return w.HasSwellHeight != 0;
    case 828: value = w.SwellMeanPeriod; return w.HasSwellMeanPeriod != 0;
    // The weather record has only the total height: direction from the wind, period from the wind waves.
    case 1024: value = towards(w.WindDir); return w.HasWindDir != 0;
    case 1025: value = w.TotalSignWaveHeight; return w.HasTotalSignWaveHeight != 0;
    case 1028: value = w.WindWaveMeanPeriod; return w.HasWindWaveMeanPeriod != 0;
    case 1311: value = w.SeaSurfaceTemperature; return w.HasSeaSurfaceTemperature != 0;
    default: return false;
    }
}

void appendAttributes(int type, std::vector<TWAttribute>& out)
{
    auto add = [&](std::initializer_list<int> codes) {
        for (int code : codes) out.push_back(TWAttribute{type, code, {}});
    };
    switch (type) {
    case 1: add({5}); break;
    case 4: case 5: add({14, 15}); break;
    case 6: add({18}); break;
    case 8: case 10: add({24, 25, 28}); break;
    case 13: add({11}); break;
    case 15: add({38}); break;
    default: break;
    }
}

}  // namespace

// Without route data the caller's vectors stay as they were; any later failure leaves them emptied
// or partly filled. An impossible waypoint time throws from timeOf and ends here as false.
bool SWRoutingManager::BuildWeatherSeries(std::vector<TWAttribute>& attributes,
                                          std::vector<std::vector<TimeSeriesPoint>>& series, bool relative) const
{
    if (!HasRouteData(0)) return false;
    attributes.clear();
    series.clear();
    for (const TWParam& row : *m_view.parameters) appendAttributes(row.type, attributes);
    if (attributes.empty()) return false;
    series.assign(attributes.size(), {});
    const SWRouting::EvaluatedRoute* route = routeOf(0);
    const int n = route ? route->PerformanceWaypointCount() : 0;
    if (n == 0) return false;
    try {
        // The last waypoint starts no leg, hence n - 1 samples. Filling them beforehand keeps the
        // indexes aligned with the legs even where a missing waypoint makes the loop skip one.
        for (std::size_t k = 0; k < attributes.size(); ++k)
            if (attributes[k].type != 15)
                series[k].assign(static_cast<std::size_t>(n - 1), TimeSeriesPoint{0, kWeatherNoValue});
        bool zone = false;
        for (int i = 0; i + 1 < n; ++i) {
            const auto* a = route->GetPerformanceWaypoint(i);
            const auto* b = route->GetPerformanceWaypoint(i + 1);
            if (!a || !b) continue;
            const double tA = DateTimeToVariantTime(routingdetail::timeOf(*a));
            if (!a->LegWeather) {
                // A leg start without weather: no value, at the leg's own time.
                for (std::size_t k = 0; k < attributes.size(); ++k)
                    if (attributes[k].type != 15) series[k][static_cast<std::size_t>(i)] = {tA, kWeatherNoValue};
                continue;
            }
            const double course = routingdetail::rhumbCourseDegrees(*a, *b);
            const SWRouting::Weather& w = *a->LegWeather;
            for (std::size_t k = 0; k < attributes.size(); ++k) {
                const TWAttribute& at = attributes[k];
                if (at.type == 15) {
                    auto& steps = series[k];
                    // The first and last legs set the level from their own weather, which gives
                    // the curve its two ends; in between only crossings change it.
                    if (i == 0 || i == n - 2) {
                        zone = w.WindSpeed > m_windLimit || w.TotalSignWaveHeight > m_waveLimit;
                        steps.push_back({tA, zone ? 2.1 : 1.1});
                    }
                    bool entering = false;
                    const double x = GetLimitCrossingTime(i, &entering, true, 0);
                    // Zero counts as no crossing, and a crossing into the state already held would
                    // repeat the level. Entering from outside adds 1.1 just before the crossing
                    // and 2.1 just after it.
                    if (x == 0 || entering == zone) continue;
                    steps.push_back({x - kStep, entering ? 1.1 : 2.1});
                    steps.push_back({x + kStep, entering ? 2.1 : 1.1});
                    zone = entering;
                    continue;
                }
                TimeSeriesPoint& sample = series[k][static_cast<std::size_t>(i)];
                sample = {tA, kWeatherNoValue};
                double value = 0;
                if (!attributeValue(at.type, at.attribute, w, value)) continue;
                // Only codes 14 and 24 are directions. Heading 210 on a course of 270 gives -60,
                // which becomes 300.
                if (relative && (at.attribute == 14 || at.attribute == 24)) {
                    value -= course;
                    if (value < 0) value += 360.0;
                }
                sample.value = value;
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace orveld
