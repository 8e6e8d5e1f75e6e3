// The default makers of the weather components.
#include "platform/weather/ConditionsInterpreter.h"
#include "platform/weather/RouteAnalyzer.h"
#include "platform/weather/WeatherComponent.h"
#include "platform/weather/WeatherInterfaces.h"
#include "platform/weather/TimeSeriesProviders.h"

namespace orveld::weather {

namespace {
// Each maker builds a new object on every call, so two callers do not share a component. The casts
// give the pointer the interface type.
WeatherFactory defaults()
{
    WeatherFactory f;
    f.createDrawObject = [] { return std::static_pointer_cast<WeatherDrawLayer>(std::make_shared<WeatherComponent>()); };
    f.createInterpreter = [] { return std::static_pointer_cast<IWeatherConditionsInterpreter>(std::make_shared<ConditionsInterpreter>()); };
    f.createRouteAnalyzer = [] { return std::static_pointer_cast<IWeatherRouteAnalyzer>(std::make_shared<RouteAnalyzer>()); };
    f.createFixedPointProvider = [] { return std::static_pointer_cast<ITimeSeriesProvider_FixedPoint>(std::make_shared<TimeSeriesProvider_FixedPoint>()); };
    f.createArrayProvider = [] { return std::static_pointer_cast<ITimeSeriesProvider_Array>(std::make_shared<TimeSeriesProvider_Array>()); };
    return f;
}
}  // namespace

WeatherFactory& weatherFactory()
{
    // Built on the first call and kept as the one factory, so a maker replaced through the
    // returned reference is used by later Create calls.
    static WeatherFactory factory = defaults();
    return factory;
}

// Assigns into the existing factory, so references taken earlier stay valid and see the defaults
// again.
void resetWeatherFactoryForTesting() { weatherFactory() = defaults(); }

std::shared_ptr<ITimeSeriesProvider_FixedPoint> CreateFixedPointProvider()
{
    // An emptied maker gives nullptr instead of a std::bad_function_call, so callers must check
    // the result.
    const auto& make = weatherFactory().createFixedPointProvider;
    return make ? make() : nullptr;
}

std::shared_ptr<ITimeSeriesProvider_Array> CreateArrayProvider()
{
    const auto& make = weatherFactory().createArrayProvider;
    return make ? make() : nullptr;
}

// Made directly, so replacing makers in the factory does not affect it.
std::shared_ptr<IUnitConvertor> CreateUnitConvertor() { return std::make_shared<UnitConvertor>(); }

}  // namespace orveld::weather
