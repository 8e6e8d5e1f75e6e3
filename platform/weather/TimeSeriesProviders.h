// The weather graph's own providers and unit convertor (see WeatherGraphInterfaces.h).
//
// TimeSeriesProvider_FixedPoint samples every attribute a graph series can name at each forecast time of
// the data (IWeatherData::TimeSteps) at one position, at the first request after SetPointSource; the
// "Alarm Zone" series is the route analyser's alarm state at that position for each time, through the
// conditions interpreter of the alarm expression (no expression: no alarm series).
//
// Thread safety: main thread (a provider is used by one graph).
//
// Example:
//   TimeSeriesProvider_Array routes;
//   routes.SetSeries(4, 15, {{40827.0, 7.5}, {40827.25, 9.0}});
#pragma once

#include <map>
#include <utility>

#include "platform/weather/WeatherGraphInterfaces.h"

namespace orveld::weather {

class TimeSeriesProvider_FixedPoint : public ITimeSeriesProvider_FixedPoint {
public:
    com::HRESULT SetPointSource(std::shared_ptr<IWeatherData> data, double latitude, double longitude) override;
    com::HRESULT SetAlarmExpression(const std::string& expression) override;
    com::HRESULT GetSeries(std::int32_t classCode, std::int32_t attrCode, std::vector<TimeSeriesPoint>* out) const override;

private:
    void sample() const;

    std::shared_ptr<IWeatherData> m_data;
    double m_latitude = 0;
    double m_longitude = 0;
    std::string m_expression;
    mutable bool m_sampled = false;
    mutable std::map<std::pair<std::int32_t, std::int32_t>, std::vector<TimeSeriesPoint>> m_series;
};

class TimeSeriesProvider_Array : public ITimeSeriesProvider_Array {
public:
    com::HRESULT SetSeries(std::int32_t classCode, std::int32_t attrCode, std::vector<TimeSeriesPoint> samples) override;
    com::HRESULT ClearSeries() override;
    com::HRESULT GetExtent(double* start, double* days) const override;
    com::HRESULT GetSeries(std::int32_t classCode, std::int32_t attrCode, std::vector<TimeSeriesPoint>* out) const override;

private:
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<TimeSeriesPoint>> m_series;
};

class UnitConvertor : public IUnitConvertor {
public:
    com::HRESULT SetAttributeUnit(const com::Variant& attribute, const std::string& unit) override;
    [[nodiscard]] std::string AttributeUnit(std::int32_t attrCode) const override;
    [[nodiscard]] double Convert(std::int32_t attrCode, double value) const override;

private:
    std::map<std::int32_t, std::string> m_units;
};

// The 17 series of the graph in their fixed order: (class, attribute).
[[nodiscard]] const std::vector<std::pair<std::int32_t, std::int32_t>>& WeatherGraphSeriesPairs();

}  // namespace orveld::weather
