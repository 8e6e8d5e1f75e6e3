/*
 * Feeds the weather graph with time series and converts its values for display. The fixed-point
 * provider turns a data source and a position into series on the first request, keeps them, and
 * samples again once the source or the alarm expression is set anew; the array provider hands back
 * what its caller stored. Both copy a series out and answer S_FALSE for one they do not hold. The
 * convertor maps an attribute code to a unit name and scales base-unit values by a table.
 */
#include "platform/weather/TimeSeriesProviders.h"

#include "platform/weather/WeatherInterfaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orveld::weather {

const std::vector<std::pair<std::int32_t, std::int32_t>>& WeatherGraphSeriesPairs()
{
    static const std::vector<std::pair<std::int32_t, std::int32_t>> pairs = {
        {1, 5},   {3, 11},  {4, 15},  {4, 14},  {5, 15},  {5, 14},  {6, 18},  {10, 25}, {10, 24},
        {10, 28}, {8, 25},  {8, 24},  {8, 28},  {11, 11}, {12, 32}, {14, 35}, {kAlarmSeriesClass, kAlarmSeriesAttr}};
    return pairs;
}

// ---- fixed point ------------------------------------------------------------------------------------------------

com::HRESULT TimeSeriesProvider_FixedPoint::SetPointSource(std::shared_ptr<IWeatherData> data, double latitude, double longitude)
{
    // A refused call leaves the earlier source, position and series as they were.
    if (!data || !std::isfinite(latitude) || !std::isfinite(longitude)) return com::E_INVALIDARG;
    m_data = std::move(data);
    m_latitude = latitude;
    m_longitude = longitude;
    m_sampled = false;
    return com::S_OK;
}

// The expression is not checked here; one the interpreter refuses shows later as a missing alarm
// series.
com::HRESULT TimeSeriesProvider_FixedPoint::SetAlarmExpression(const std::string& expression)
{
    m_expression = expression;
    m_sampled = false;
    return com::S_OK;
}

void TimeSeriesProvider_FixedPoint::sample() const
{
    m_series.clear();
    // Set before the work, so a sampling that ends early is not repeated by every GetSeries call;
    // a new source or expression asks for it again.
    m_sampled = true;
    if (!m_data) return;
    const std::vector<double> times = m_data->TimeSteps();
    if (times.empty()) return;
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (const auto& p : WeatherGraphSeriesPairs())
        if (p.first != kAlarmSeriesClass) pairs.push_back(p);
    std::vector<WeatherValueQuery> queries;
    queries.reserve(pairs.size() * times.size());
    for (const auto& [type, attribute] : pairs)
        for (double t : times) {
            // Queries run pair by pair with all times of one pair together, so pair i at time k
            // sits at i * times.size() + k: with 8 times, pair 2 at time 3 is query 19.
            WeatherValueQuery q;
            q.type = type;
            q.attribute = attribute;
            q.time = t;
            q.latitude = m_latitude;
            q.longitude = m_longitude;
            queries.push_back(q);
        }
    // The size is checked because QueryValues can alter the vector and the loop below indexes it
    // by position.
    if (com::failed(m_data->QueryValues(queries)) || queries.size() != pairs.size() * times.size()) return;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::vector<TimeSeriesPoint> samples;
        bool any = false;
        for (std::size_t k = 0; k < times.size(); ++k) {
            const auto v = queries[i * times.size() + k].value.toDouble();
            // A gap keeps its time with kWeatherNoValue, so a stored series has one point for each
            // time step; a pair without a single value is left out and GetSeries answers S_FALSE
            // for it.
            const bool has = !queries[i * times.size() + k].value.isEmpty() && v && std::isfinite(*v);
            any = any || has;
            samples.push_back({times[k], has ? *v : kWeatherNoValue});
        }
        if (any) m_series[pairs[i]] = std::move(samples);
    }

    // From here on an early return loses only the alarm series; the weather series are already
    // stored.
    if (m_expression.empty()) return;
    auto interpreter = weatherFactory().createInterpreter ? weatherFactory().createInterpreter() : nullptr;
    auto analyzer = weatherFactory().createRouteAnalyzer ? weatherFactory().createRouteAnalyzer() : nullptr;
    if (!interpreter || !analyzer || com::failed(interpreter->SetExpression(m_expression))) return;
    if (com::failed(analyzer->SetInterface(kRoleInterpreter, interpreter)) || com::failed(analyzer->SetInterface(kRoleWeatherData, m_data)))
        return;
    std::vector<RouteAnalysisPoint> points;
    for (double t : times) points.push_back({t, m_latitude, m_longitude, 0, 0, kAlarmUnknown});
    // Results are matched to times by index, so a point list of another length is refused.
    if (com::failed(analyzer->Analyze(points)) || points.size() != times.size()) return;
    std::vector<TimeSeriesPoint> alarms;
    for (std::size_t k = 0; k < times.size(); ++k) alarms.push_back({times[k], static_cast<double>(points[k].result)});
    m_series[{kAlarmSeriesClass, kAlarmSeriesAttr}] = std::move(alarms);
}

com::HRESULT TimeSeriesProvider_FixedPoint::GetSeries(std::int32_t classCode, std::int32_t attrCode, std::vector<TimeSeriesPoint>* out) const
{
    if (out == nullptr) return com::E_INVALIDARG;
    out->clear();
    if (!m_sampled) sample();
    const auto it = m_series.find({classCode, attrCode});
    if (it == m_series.end()) return com::S_FALSE;
    *out = it->second;
    return com::S_OK;
}

// ---- arrays -----------------------------------------------------------------------------------------------------

com::HRESULT TimeSeriesProvider_Array::SetSeries(std::int32_t classCode, std::int32_t attrCode, std::vector<TimeSeriesPoint> samples)
{
    // An empty series is refused and leaves the pair as it was; otherwise the samples replace
    // those held for the pair.
    if (samples.empty()) return com::E_INVALIDARG;
    m_series[{classCode, attrCode}] = std::move(samples);
    return com::S_OK;
}

com::HRESULT TimeSeriesProvider_Array::ClearSeries()
{
    m_series.clear();
    return com::S_OK;
}

// Spans the finite times of all stored series: times 40827.0 and 40827.25 give start 40827.0 and
// 0.25 days, a single time gives 0 days.
com::HRESULT TimeSeriesProvider_Array::GetExtent(double* start, double* days) const
{
    if (start == nullptr || days == nullptr) return com::E_INVALIDARG;
    double first = std::numeric_limits<double>::infinity();
    // Starting from +infinity and -infinity leaves first > last when no finite time is found,
    // which is the E_FAIL case below.
    double last = -first;
    for (const auto& [key, samples] : m_series)
        for (const TimeSeriesPoint& p : samples) {
            if (!std::isfinite(p.time)) continue;
            first = std::min(first, p.time);
            last = std::max(last, p.time);
        }
    if (first > last) return com::E_FAIL;
    *start = first;
    *days = last - first;
    return com::S_OK;
}

com::HRESULT TimeSeriesProvider_Array::GetSeries(std::int32_t classCode, std::int32_t attrCode, std::vector<TimeSeriesPoint>* out) const
{
    if (out == nullptr) return com::E_INVALIDARG;
    out->clear();
    const auto it = m_series.find({classCode, attrCode});
    if (it == m_series.end()) return com::S_FALSE;
    *out = it->second;
    return com::S_OK;
}

// ---- units ------------------------------------------------------------------------------------------------------

namespace {
// Converted value = base value * factor + offset: 273.15 K gives 273.15 * 1.8 - 459.67 = 32
// fahrenheit.
struct UnitScale {
    const char* name;
    double factor;
    double offset;
};
// Base units: Pa, K, m/s, mm, m. Beaufort has no scale (forces from the speed).
constexpr UnitScale kUnitScales[] = {{"hPa", 0.01, 0},         {"mmHg", 0.00750062, 0}, {"celsius", 1, -273.15}, {"fahrenheit", 1.8, -459.67},
                                     {"kelvin", 1, 0},          {"kt", 3600.0 / 1852.0, 0}, {"mph", 2.2369362920544, 0}, {"m_s", 1, 0},
                                     {"beaufort", 1, 0},        {"mm", 1, 0},            {"inch", 1 / 25.4, 0},  {"m", 1, 0},
                                     {"ft", 3.2808398950131, 0}};
const UnitScale* scaleOf(const std::string& unit)
{
    for (const UnitScale& s : kUnitScales)
        if (unit == s.name) return &s;
    return nullptr;
}
}  // namespace

// Only unit names in the table are accepted, so a stored unit has a row there; whether the unit
// suits the attribute is not checked.
com::HRESULT UnitConvertor::SetAttributeUnit(const com::Variant& attribute, const std::string& unit)
{
    const auto code = attribute.toInt32();
    if (!code || scaleOf(unit) == nullptr) return com::E_INVALIDARG;
    m_units[*code] = unit;
    return com::S_OK;
}

std::string UnitConvertor::AttributeUnit(std::int32_t attrCode) const
{
    const auto it = m_units.find(attrCode);
    if (it != m_units.end()) return it->second;
    // Pressures and temperatures read best in hPa and Celsius until a unit is given.
    return attrCode == kAttrPressure ? "hPa" : attrCode == kAttrTemperature ? "celsius" : std::string();
}

double UnitConvertor::Convert(std::int32_t attrCode, double value) const
{
    // Values above the bound stand for no value and pass unscaled, so the caller can still
    // recognise them.
    if (value > kWeatherNoValueBound || !std::isfinite(value)) return value;
    const std::string unit = AttributeUnit(attrCode);
    // Must come before the table lookup: beaufort has a row so that SetAttributeUnit accepts it,
    // but its factor of 1 would return the speed itself.
    if (unit == "beaufort") return beaufortForce(value);
    const UnitScale* s = scaleOf(unit);
    return s ? value * s->factor + s->offset : value;
}

}  // namespace orveld::weather
