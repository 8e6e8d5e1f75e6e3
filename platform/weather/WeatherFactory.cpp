// The default makers of the weather components.
#include "platform/weather/ConditionsInterpreter.h"
#include "platform/weather/RouteAnalyzer.h"
#include "platform/weather/WeatherComponent.h"
#include "platform/weather/WeatherInterfaces.h"

namespace orveld::weather {

namespace {
WeatherFactory defaults()
{
    WeatherFactory f;
    f.createDrawObject = [] { return std::static_pointer_cast<WeatherDrawLayer>(std::make_shared<WeatherComponent>()); };
    f.createInterpreter = [] { return std::static_pointer_cast<IWeatherConditionsInterpreter>(std::make_shared<ConditionsInterpreter>()); };
    f.createRouteAnalyzer = [] { return std::static_pointer_cast<IWeatherRouteAnalyzer>(std::make_shared<RouteAnalyzer>()); };
    return f;
}
}  // namespace

WeatherFactory& weatherFactory()
{
    static WeatherFactory factory = defaults();
    return factory;
}

void resetWeatherFactoryForTesting() { weatherFactory() = defaults(); }

}  // namespace orveld::weather
