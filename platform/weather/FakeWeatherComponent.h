// FakeWeatherComponent: a weather drawing object whose answers a test scripts - its parameters, the
// result of each property, the values of the queries - and which records what it was asked. It stands
// behind the same three faces as WeatherComponent (IWeatherProperties, IWeatherData, WeatherDrawLayer).
//
// Thread safety: every member function takes the object's lock; scripts may be changed between calls.
//
// Example:
//   auto fake = std::make_shared<FakeWeatherComponent>();
//   fake->afterLoad = {{kTypeWind, 40827.0, 40828.0}};
//   fake->answer = [](WeatherValueQuery& q) { if (q.attribute == kAttrSpeed) q.value = com::Variant::fromDouble(10); };
//   weatherFactory().createDrawObject = [fake] { return fake; };
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/weather/WeatherInterfaces.h"

namespace orveld::weather {

class FakeWeatherComponent : public WeatherDrawLayer, public IWeatherProperties, public IWeatherData {
public:
    struct Parameter {
        std::int32_t type = 0;
        double first = 0;   // OLE dates as the component reports them (the offset is not added)
        double last = 0;
    };

    // --- script ---
    std::vector<Parameter> parameters;                       // what 1001, 1101, 1104, 1105 answer
    std::optional<std::vector<Parameter>> afterLoad;          // becomes parameters on a load whose result is not negative
    std::map<std::int32_t, com::HRESULT> results;            // SetProperty result per property (default S_OK)
    com::HRESULT resetResult = com::S_OK;
    com::HRESULT countResult = com::S_OK;                    // GetProperty(1001)
    com::HRESULT queryResult = com::S_OK;
    bool throwOnLoad = false;                                 // a load raises std::runtime_error
    std::function<void(WeatherValueQuery&)> answer;           // fills one query (default: none)
    std::function<void(std::int32_t, const com::Variant&)> onSetForTesting;   // inside SetProperty, before the result
    std::vector<double> timeSteps;                            // what TimeSteps answers

    // --- record ---
    std::vector<std::pair<std::int32_t, com::Variant>> setCalls;
    int resets = 0;
    int draws = 0;
    int queries = 0;
    DrawPropertyBlock lastBlock;

    [[nodiscard]] com::Guid Topic() const override;
    com::HRESULT Reset(const std::string& text) override;
    com::HRESULT Draw(QPainter* painter, const chartengine::DrawContext& ctx, const DrawPropertyBlock& block,
                      const WeatherDrawSettings& settings) override;
    com::HRESULT SetProperty(std::int32_t property, const com::Variant& value) override;
    com::HRESULT GetProperty(std::int32_t property, com::Variant* value) const override;
    com::HRESULT GetParamProperty(std::int32_t index, std::int32_t property, com::Variant* value) const override;
    com::HRESULT QueryValues(std::vector<WeatherValueQuery>& queries) const override;
    [[nodiscard]] std::vector<double> TimeSteps() const override
    {
        const std::lock_guard guard(lock);
        return timeSteps;
    }

    // The properties set so far, in order.
    [[nodiscard]] std::vector<std::int32_t> PropertiesSet() const;

    mutable std::recursive_mutex lock;
};

}  // namespace orveld::weather
