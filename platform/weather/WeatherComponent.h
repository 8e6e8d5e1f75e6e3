// WeatherComponent: the weather drawing object over our own decoders - GRIB files through ecCodes
// (GribReader) and cyclone files through libxml2 (CycloneReader). It answers the overlay manager's
// properties and value queries and draws the layer for the main chart view (WeatherRenderer).
//
// Properties: 1021 time offset (VT_R8 days; every time the component reports or is asked for is UTC plus
// the offset); 1051 loads a GRIB file, 1052 a cyclone file, 1054 either (the format is read from the
// file's first bytes) or, given a folder, the folder's GRIB files as one data set (a data-centre reply);
// 1001 the number of parameters (VT_I4). Parameter properties: 1101 type (VT_I4),
// 1104 first and 1105 last time (VT_DATE). A GRIB load replaces the GRIB data and keeps the cyclones; a
// cyclone load replaces the cyclones and keeps the GRIB data; a refused file keeps everything. GRIB files are
// read by the reading program once the program has named one (GribReadApart.h).
//
// Thread safety: loads are serialised; each load decodes into a new immutable snapshot that replaces the
// old one at once, so queries and draws on other threads always see one whole file.
//
// Example:
//   auto c = std::make_shared<WeatherComponent>();
//   c->SetProperty(kPropLoadWeather, com::Variant::fromString("/data/gfs.grb"));
//   std::vector<WeatherValueQuery> q(1);  q[0].type = kTypeWind;  q[0].attribute = kAttrSpeed;
//   c->QueryValues(q);
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/weather/WeatherData.h"
#include "platform/weather/WeatherInterfaces.h"

namespace orveld::weather {

// The chart topic of the weather layer.
inline const com::Guid kWeatherTopic = *com::Guid::parse("{6E2B1F4A-9C35-4D8E-A1B7-3F0C52D4E981}");

class WeatherComponent : public WeatherDrawLayer, public IWeatherProperties, public IWeatherData {
public:
    WeatherComponent();

    [[nodiscard]] com::Guid Topic() const override { return kWeatherTopic; }
    com::HRESULT Reset(const std::string& text) override;
    com::HRESULT Draw(QPainter* painter, const chartengine::DrawContext& ctx, const DrawPropertyBlock& block,
                      const WeatherDrawSettings& settings) override;

    com::HRESULT SetProperty(std::int32_t property, const com::Variant& value) override;
    com::HRESULT GetProperty(std::int32_t property, com::Variant* value) const override;
    com::HRESULT GetParamProperty(std::int32_t index, std::int32_t property, com::Variant* value) const override;
    com::HRESULT QueryValues(std::vector<WeatherValueQuery>& queries) const override;
    [[nodiscard]] std::vector<double> TimeSteps() const override;

    // The data as it stands (never null).
    [[nodiscard]] std::shared_ptr<const WeatherDataSet> Snapshot() const;
    [[nodiscard]] double TimeOffset() const { return m_offset.load(); }

private:
    com::HRESULT loadGrib(const std::string& path);
    com::HRESULT loadGribFolder(const std::string& folder);
    com::HRESULT loadCyclones(const std::string& path);
    void replace(std::shared_ptr<const WeatherDataSet> next);

    mutable std::mutex m_mutex;
    std::shared_ptr<const WeatherDataSet> m_data;   // guarded by m_mutex
    std::mutex m_loadMutex;                          // one load at a time
    std::atomic<double> m_offset{0.0};
};

}  // namespace orveld::weather
