// The interfaces of the weather components as the overlay manager calls them: the properties and value
// queries of the data component (IWeatherProperties), the data access handed to the route analyser and the
// graph providers (IWeatherData), the conditions interpreter, the route weather analyser, and the drawing
// layer the main chart view draws at its draw event (WeatherDrawLayer). WeatherFactory makes the real
// components (WeatherComponent, ConditionsInterpreter, RouteAnalyzer); tests install their own makers.
//
// Thread safety: a component serialises its loads and answers queries and draws from an immutable snapshot
// of its data, so loads, queries and draws may run on different threads at once. The interpreter and the
// analyser are single-thread objects (one per caller).
//
// Ownership: shared_ptr; the drawing object is one object behind IWeatherProperties, IWeatherData and
// WeatherDrawLayer (std::dynamic_pointer_cast stands for QueryInterface).
//
// Example:
//   auto drawObject = orveld::weather::weatherFactory().createDrawObject();
//   auto props = std::dynamic_pointer_cast<orveld::weather::IWeatherProperties>(drawObject);
//   props->SetProperty(orveld::weather::kPropLoadWeather, orveld::com::Variant::fromString(path));
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"
#include "platform/weather/WeatherTypes.h"

class QPainter;

namespace orveld::chartengine {
class DrawContext;
}

namespace orveld::weather {

// What a drawing needs of the view besides the block: its palette and its weather view properties.
struct WeatherDrawSettings {
    std::int32_t paletteType = 0;   // 0 day bright, 1 day black back, 2 day white back, 3 dusk, 4 night
    std::map<std::int32_t, com::Variant> viewProperties;   // 1000..1014 point symbols, 1020..1027 units
};

// The drawing object as the chart view sees it (the chart-database face of the component).
class WeatherDrawLayer {
public:
    virtual ~WeatherDrawLayer() = default;
    // The chart topic of the weather presentations.
    [[nodiscard]] virtual com::Guid Topic() const = 0;
    // Called at the start of every load; drops what the drawing keeps between pictures. A negative result
    // ends the load.
    virtual com::HRESULT Reset(const std::string& text) = 0;
    // Draws the classes the block asks for into the painter (picture pixels, the context's projection).
    virtual com::HRESULT Draw(QPainter* painter, const chartengine::DrawContext& ctx, const DrawPropertyBlock& block,
                              const WeatherDrawSettings& settings) = 0;
};

class IWeatherData {
public:
    virtual ~IWeatherData() = default;
    // Fills each query's value; the records keep their order and number.
    virtual com::HRESULT QueryValues(std::vector<WeatherValueQuery>& queries) const = 0;
    // The forecast times of the data (OLE dates in the component's time frame), ascending and distinct;
    // the graph's point series are sampled at these. Empty for data without times.
    [[nodiscard]] virtual std::vector<double> TimeSteps() const { return {}; }
};

class IWeatherProperties {
public:
    virtual ~IWeatherProperties() = default;
    // Sets a property (time offset, loads); the result of a load is S_OK, S_FALSE (a cyclone file with no
    // cyclone in effect) or a load error.
    virtual com::HRESULT SetProperty(std::int32_t property, const com::Variant& value) = 0;
    virtual com::HRESULT GetProperty(std::int32_t property, com::Variant* value) const = 0;
    // A property of the index-th parameter (0-based).
    virtual com::HRESULT GetParamProperty(std::int32_t index, std::int32_t property, com::Variant* value) const = 0;
    virtual com::HRESULT QueryValues(std::vector<WeatherValueQuery>& queries) const = 0;
};

class IWeatherConditionsInterpreter {
public:
    virtual ~IWeatherConditionsInterpreter() = default;
    // Takes the alarm expression; E_INVALIDARG for a text that is not an expression.
    virtual com::HRESULT SetExpression(const std::string& expression) = 0;
    // Starts a new evaluation: forgets the values given so far.
    virtual com::HRESULT BeginEvaluation() = 0;
    // Takes one value and answers the state of the expression with the values given so far.
    virtual com::HRESULT AddValue(std::int32_t type, std::int32_t attribute, double value, std::int32_t* state) = 0;
    // The (type, attribute) pairs the expression reads, each once (what an analyser has to ask for).
    [[nodiscard]] virtual std::vector<std::pair<std::int32_t, std::int32_t>> Inputs() const = 0;
};

// Roles of IWeatherRouteAnalyzer::SetInterface.
inline constexpr std::int32_t kRoleWeatherData = 2;
inline constexpr std::int32_t kRoleInterpreter = 3;

class IWeatherRouteAnalyzer {
public:
    virtual ~IWeatherRouteAnalyzer() = default;
    // E_INVALIDARG for a role that does not take the interface given.
    virtual com::HRESULT SetInterface(std::int32_t role, std::shared_ptr<IWeatherConditionsInterpreter> interpreter) = 0;
    virtual com::HRESULT SetInterface(std::int32_t role, std::shared_ptr<IWeatherData> data) = 0;
    // Writes each point's result. The caller checks that the list keeps its size.
    virtual com::HRESULT Analyze(std::vector<RouteAnalysisPoint>& points) = 0;
};

class ITimeSeriesProvider_FixedPoint;
class ITimeSeriesProvider_Array;

// The makers of the components ("created by class id"). Tests replace them and restore the defaults with
// resetWeatherFactoryForTesting().
struct WeatherFactory {
    std::function<std::shared_ptr<WeatherDrawLayer>()> createDrawObject;
    std::function<std::shared_ptr<IWeatherConditionsInterpreter>()> createInterpreter;
    std::function<std::shared_ptr<IWeatherRouteAnalyzer>()> createRouteAnalyzer;
    // The weather graph's providers (WeatherGraphInterfaces.h); a maker returning null stands for one
    // that cannot be created.
    std::function<std::shared_ptr<ITimeSeriesProvider_FixedPoint>()> createFixedPointProvider;
    std::function<std::shared_ptr<ITimeSeriesProvider_Array>()> createArrayProvider;
};
[[nodiscard]] WeatherFactory& weatherFactory();
void resetWeatherFactoryForTesting();

}  // namespace orveld::weather
