// RouteAnalyzer: the state of the weather alarm expression at each timed point of a route. At each point
// it reads, through the weather data, every attribute the interpreter's expression needs (extent 0) and
// whether a cyclone lies within kCycloneRadiusDegrees, hands the values to the interpreter and keeps its
// answer as the point's result (kAlarmUnknown where the data has no values).
//
// Thread safety: one object per caller.
//
// Example:
//   auto a = std::make_shared<RouteAnalyzer>();
//   a->SetInterface(kRoleInterpreter, interpreter);
//   a->SetInterface(kRoleWeatherData, data);
//   a->Analyze(points);   // points[i].result
#pragma once

#include <memory>
#include <vector>

#include "platform/weather/WeatherInterfaces.h"

namespace orveld::weather {

// The search radius of the cyclone test along a route, as the cursor read-out's.
inline constexpr double kCycloneRadiusDegrees = 0.7;

class RouteAnalyzer : public IWeatherRouteAnalyzer {
public:
    com::HRESULT SetInterface(std::int32_t role, std::shared_ptr<IWeatherConditionsInterpreter> interpreter) override;
    com::HRESULT SetInterface(std::int32_t role, std::shared_ptr<IWeatherData> data) override;
    // E_FAIL without an interpreter or data.
    com::HRESULT Analyze(std::vector<RouteAnalysisPoint>& points) override;

private:
    std::shared_ptr<IWeatherConditionsInterpreter> m_interpreter;
    std::shared_ptr<IWeatherData> m_data;
};

}  // namespace orveld::weather
