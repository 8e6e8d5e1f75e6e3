/*
 * Holds the current weather data as an immutable snapshot behind a shared pointer and serves
 * loading, properties, value queries and drawing from it. A load decodes its file first, joins the
 * result with the other half of the current set, and then swaps the pointer. Readers take the
 * pointer and work on it without the lock. Data times are kept in UTC; the time offset is added on
 * the way out and taken off query times on the way in.
 */
#include "platform/weather/WeatherComponent.h"

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "platform/weather/CycloneReader.h"
#include "platform/weather/GribReadApart.h"
#include "platform/weather/GribReader.h"
#include "platform/weather/WeatherRenderer.h"

namespace orveld::weather {

// Starts with an empty set, so Snapshot has something to return before the first load.
WeatherComponent::WeatherComponent() : m_data(WeatherDataSet::make({}, {})) {}

com::HRESULT WeatherComponent::Reset(const std::string&)
{
    // The drawing keeps nothing between pictures.
    return com::S_OK;
}

com::HRESULT WeatherComponent::Draw(QPainter* painter, const chartengine::DrawContext& ctx, const DrawPropertyBlock& block,
                                    const WeatherDrawSettings& settings)
{
    if (!painter) return com::E_POINTER;
    // The temporary pointer lives until drawWeather returns, so a load on another thread cannot
    // free the set during the picture.
    return drawWeather(painter, ctx, *Snapshot(), TimeOffset(), block, settings);
}

std::shared_ptr<const WeatherDataSet> WeatherComponent::Snapshot() const
{
    const std::lock_guard lock(m_mutex);
    return m_data;
}

void WeatherComponent::replace(std::shared_ptr<const WeatherDataSet> next)
{
    const std::lock_guard lock(m_mutex);
    m_data = std::move(next);
}

// Runs with m_loadMutex held, as the other loaders do: a second load finishing between Snapshot
// and replace would have its half overwritten by the older one.
com::HRESULT WeatherComponent::loadGrib(const std::string& path)
{
    std::vector<std::shared_ptr<const WeatherField>> fields;
    const com::HRESULT hr = readGribApart(path, false, fields);
    // Anything but S_OK, even another success code, keeps the current data; loadCyclones refuses
    // only failures and passes other success codes on.
    if (hr != com::S_OK) return hr;
    const auto current = Snapshot();
    replace(WeatherDataSet::make(std::move(fields), current->cyclones()));
    return com::S_OK;
}

com::HRESULT WeatherComponent::loadGribFolder(const std::string& folder)
{
    std::vector<std::shared_ptr<const WeatherField>> fields;
    const com::HRESULT hr = readGribApart(folder, true, fields);
    if (hr != com::S_OK) return hr;
    const auto current = Snapshot();
    replace(WeatherDataSet::make(std::move(fields), current->cyclones()));
    return com::S_OK;
}

com::HRESULT WeatherComponent::loadCyclones(const std::string& path)
{
    std::vector<Cyclone> cyclones;
    const com::HRESULT hr = readCycloneFile(path, cyclones);
    if (com::failed(hr)) return hr;
    const auto current = Snapshot();
    replace(WeatherDataSet::make(current->fields(), std::move(cyclones)));
    return hr;
}

com::HRESULT WeatherComponent::SetProperty(std::int32_t property, const com::Variant& value)
{
    switch (property) {
    case kPropTimeOffset: {
        const auto days = value.toDouble();
        // Text is refused even where it would convert to a number.
        if (!days || value.vt() == com::VT_BSTR) return com::E_INVALIDARG;
        m_offset = *days;
        return com::S_OK;
    }
    case kPropLoadWeather:
    case kPropLoadCyclones:
    case kPropLoadAny: {
        const std::string* path = value.text();
        if (value.vt() != com::VT_BSTR || !path) return com::E_INVALIDARG;
        if (path->empty()) return kFileNotFound;
        // Held over the whole load, file reading included; readers take only m_mutex and do not
        // wait for the decoding.
        const std::lock_guard load(m_loadMutex);
        if (property == kPropLoadWeather) return loadGrib(*path);
        if (property == kPropLoadCyclones) return loadCyclones(*path);
        std::error_code folderCheck;
        // The error_code form returns false instead of throwing, so a path that cannot be examined
        // goes on to the open below.
        if (std::filesystem::is_directory(*path, folderCheck)) return loadGribFolder(*path);
        std::ifstream in(*path, std::ios::binary);
        if (!in) {
            std::error_code ec;
            return std::filesystem::exists(*path, ec) ? kFileNotAccessible : kFileNotFound;
        }
        char head[64] = {};
        in.read(head, sizeof head);
        // gcount limits the view to the bytes actually read, as the file may be shorter than the
        // buffer.
        return looksLikeXml(std::string_view(head, static_cast<std::size_t>(in.gcount()))) ? loadCyclones(*path) : loadGrib(*path);
    }
    default:
        return com::E_INVALIDARG;
    }
}

com::HRESULT WeatherComponent::GetProperty(std::int32_t property, com::Variant* value) const
{
    if (!value) return com::E_POINTER;
    switch (property) {
    case kPropParamCount: *value = com::Variant::fromInt32(static_cast<std::int32_t>(Snapshot()->parameters().size())); return com::S_OK;
    case kPropTimeOffset: *value = com::Variant::fromDouble(TimeOffset()); return com::S_OK;
    default: return com::E_INVALIDARG;
    }
}

// The index counts within the snapshot taken by this call, so after a load the same index may name
// another parameter.
com::HRESULT WeatherComponent::GetParamProperty(std::int32_t index, std::int32_t property, com::Variant* value) const
{
    if (!value) return com::E_POINTER;
    const auto set = Snapshot();
    if (index < 0 || static_cast<std::size_t>(index) >= set->parameters().size()) return com::E_INVALIDARG;
    const WeatherParameter& p = set->parameters()[static_cast<std::size_t>(index)];
    switch (property) {
    case kParamType: *value = com::Variant::fromInt32(p.type); return com::S_OK;
    case kParamFirstTime: *value = com::Variant::fromDate(p.firstTime + TimeOffset()); return com::S_OK;
    case kParamLastTime: *value = com::Variant::fromDate(p.lastTime + TimeOffset()); return com::S_OK;
    default: return com::E_INVALIDARG;
    }
}

// Merges the times of all fields into one ascending list; two times collapse only when exactly
// equal, and cyclone times are not included.
std::vector<double> WeatherComponent::TimeSteps() const
{
    const auto data = Snapshot();
    std::vector<double> times;
    for (const auto& field : data->fields()) times.insert(times.end(), field->times.begin(), field->times.end());
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    const double offset = TimeOffset();
    for (double& t : times) t += offset;
    return times;
}

com::HRESULT WeatherComponent::QueryValues(std::vector<WeatherValueQuery>& queries) const
{
    const auto set = Snapshot();
    // Read once so that the whole batch uses one offset: with 0.25, a query for 40827.25 looks up
    // 40827.0 in the data. The offset is also passed on, because a cyclone's own time is reported
    // with it added.
    const double offset = TimeOffset();
    for (WeatherValueQuery& q : queries)
        q.value = set->value(q.type, q.attribute, q.time - offset, q.latitude, q.longitude, q.extent, offset);
    return com::S_OK;
}

}  // namespace orveld::weather
