/*
 * Turns a whole route into one flat batch of weather queries, has the data source fill in their
 * values, then replays each point's share through the interpreter to get that point's alarm state.
 * Both interfaces must be set before the analysis runs; a null one is accepted here but makes it
 * fail later.
 */
#include "platform/weather/RouteAnalyzer.h"

namespace orveld::weather {

com::HRESULT RouteAnalyzer::SetInterface(std::int32_t role, std::shared_ptr<IWeatherConditionsInterpreter> interpreter)
{
    if (role != kRoleInterpreter) return com::E_INVALIDARG;
    m_interpreter = std::move(interpreter);
    return com::S_OK;
}

com::HRESULT RouteAnalyzer::SetInterface(std::int32_t role, std::shared_ptr<IWeatherData> data)
{
    if (role != kRoleWeatherData) return com::E_INVALIDARG;
    m_data = std::move(data);
    return com::S_OK;
}

com::HRESULT RouteAnalyzer::Analyze(std::vector<RouteAnalysisPoint>& points)
{
    if (!m_interpreter || !m_data) return com::E_FAIL;
    const auto inputs = m_interpreter->Inputs();
    // Stride of the batch: with 3 inputs each point owns 4 consecutive slots, so point 2 has slots
    // 8 to 11, the cyclone test last.
    const std::size_t perPoint = inputs.size() + 1;
    // One query for the whole route: the inputs of every point, then its cyclone test.
    std::vector<WeatherValueQuery> queries;
    queries.reserve(points.size() * perPoint);
    for (const RouteAnalysisPoint& p : points) {
        // A fresh query per point keeps the cyclone radius, set last, from reaching the next
        // point's inputs.
        WeatherValueQuery q;
        q.time = p.time;
        q.latitude = p.latitude;
        q.longitude = p.longitude;
        for (const auto& [type, attribute] : inputs) {
            q.type = type;
            q.attribute = attribute;
            queries.push_back(q);
        }
        q.type = kTypeCyclone;
        q.attribute = kAttrMaxWind;
        q.extent = kCycloneRadiusDegrees;
        queries.push_back(q);
    }
    const com::HRESULT hr = m_data->QueryValues(queries);
    if (com::failed(hr)) return hr;
    // The slot arithmetic below holds only while the batch keeps its size.
    if (queries.size() != points.size() * perPoint) return com::E_UNEXPECTED;
    for (std::size_t i = 0; i < points.size(); ++i) {
        (void)m_interpreter->BeginEvaluation();
        std::int32_t state = kAlarmUnknown;
        bool any = false;
        for (std::size_t k = 0; k < perPoint; ++k) {
            const WeatherValueQuery& q = queries[i * perPoint + k];
            if (q.value.isEmpty()) continue;
            const auto v = q.value.toDouble();
            if (!v) continue;
            std::int32_t s = kAlarmUnknown;
            if (com::failed(m_interpreter->AddValue(q.type, q.attribute, *v, &s))) continue;
            // Each accepted value replaces the state, so the last one accepted decides the result.
            state = s;
            any = true;
        }
        // Where the data has no value the state stays unknown.
        points[i].result = any ? state : kAlarmUnknown;
    }
    return com::S_OK;
}

}  // namespace orveld::weather
