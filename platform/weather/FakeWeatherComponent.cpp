#include "platform/weather/FakeWeatherComponent.h"

#include <stdexcept>

namespace orveld::weather {

com::Guid FakeWeatherComponent::Topic() const { return *com::Guid::parse("{0F0F0F0F-1111-2222-3333-444444444444}"); }

com::HRESULT FakeWeatherComponent::Reset(const std::string&)
{
    const std::lock_guard g(lock);
    ++resets;
    return resetResult;
}

com::HRESULT FakeWeatherComponent::Draw(QPainter*, const chartengine::DrawContext&, const DrawPropertyBlock& block, const WeatherDrawSettings&)
{
    const std::lock_guard g(lock);
    ++draws;
    lastBlock = block;
    return com::S_OK;
}

com::HRESULT FakeWeatherComponent::SetProperty(std::int32_t property, const com::Variant& value)
{
    // The hook is copied under the lock but called without it, so it may block or wait for another
    // thread that uses this object.
    std::function<void(std::int32_t, const com::Variant&)> hook;
    {
        const std::lock_guard g(lock);
        setCalls.emplace_back(property, value);
        hook = onSetForTesting;
    }
    if (hook) hook(property, value);
    // The script is read only after the hook has run, so the hook can still change the outcome of
    // this very call. The call stays recorded even if the load throws.
    const std::lock_guard g(lock);
    const bool load = property == kPropLoadWeather || property == kPropLoadCyclones || property == kPropLoadAny;
    if (load && throwOnLoad) throw std::runtime_error("scripted load failure");
    const auto it = results.find(property);
    const com::HRESULT hr = it == results.end() ? com::S_OK : it->second;
    // afterLoad is copied, not used up, so each later successful load sets the same parameters
    // again.
    if (load && com::succeeded(hr) && afterLoad) parameters = *afterLoad;
    return hr;
}

com::HRESULT FakeWeatherComponent::GetProperty(std::int32_t property, com::Variant* value) const
{
    const std::lock_guard g(lock);
    if (!value) return com::E_POINTER;
    if (property != kPropParamCount) return com::E_INVALIDARG;
    // Any result other than S_OK, even a success code such as S_FALSE, returns without writing
    // value.
    if (countResult != com::S_OK) return countResult;
    *value = com::Variant::fromInt32(static_cast<std::int32_t>(parameters.size()));
    return com::S_OK;
}

com::HRESULT FakeWeatherComponent::GetParamProperty(std::int32_t index, std::int32_t property, com::Variant* value) const
{
    const std::lock_guard g(lock);
    if (!value) return com::E_POINTER;
    if (index < 0 || static_cast<std::size_t>(index) >= parameters.size()) return com::E_INVALIDARG;
    const Parameter& p = parameters[static_cast<std::size_t>(index)];
    switch (property) {
    case kParamType: *value = com::Variant::fromInt32(p.type); return com::S_OK;
    case kParamFirstTime: *value = com::Variant::fromDate(p.first); return com::S_OK;
    case kParamLastTime: *value = com::Variant::fromDate(p.last); return com::S_OK;
    default: return com::E_INVALIDARG;
    }
}

com::HRESULT FakeWeatherComponent::QueryValues(std::vector<WeatherValueQuery>& q) const
{
    const std::lock_guard g(lock);
    // Counted before the result is looked at, so failed queries count too. The cast is needed
    // because the method is const and the counter is not mutable.
    ++const_cast<FakeWeatherComponent*>(this)->queries;
    if (com::failed(queryResult)) return queryResult;
    // Runs with the lock held. Without an answer function the queries go back unchanged.
    if (answer)
        for (WeatherValueQuery& one : q) answer(one);
    return queryResult;
}

std::vector<std::int32_t> FakeWeatherComponent::PropertiesSet() const
{
    const std::lock_guard g(lock);
    std::vector<std::int32_t> out;
    // Repeated properties stay in the list, so a test can check both order and number of calls.
    for (const auto& [p, v] : setCalls) out.push_back(p);
    return out;
}

}  // namespace orveld::weather
