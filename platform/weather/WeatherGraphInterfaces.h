// The weather graph as the weather window and the weather-routing window call it: the graph itself
// (IWeatherGraph), its time-series providers (a fixed point sampled from the weather data, or series
// handed over as arrays) and its unit convertor. TCMapWeatherGraph is the graph widget; FakeWeatherGraph
// records the calls for tests.
//
// Series are named by (class, attribute): the weather parameter type and the attribute id of the value
// queries (WeatherTypes.h). Providers deliver values in the components' base units; the graph converts
// them into the unit its convertor names for the attribute.
//
// Graph properties the graph gives meaning to: 0 days shown, 10 time-label step (hours between time ticks),
// 16 grid colour and 19 background colour (0xAABBGGRR, red lowest), 21 day-label format and 28
// cursor-label format (strftime, e.g. "%a %d/%m"), 29 program-set cursor (while true, SetCursorTime does
// not raise the mouse action). Series properties: 0 visible (VT_BOOL), 1 value format ("%.1f"), 3 colour.
// Every other property is stored and returned as given.
//
// Thread safety: main (GUI) thread.
//
// Example:
//   auto point = orveld::weather::CreateFixedPointProvider();
//   point->SetPointSource(manager.GetDataInterface(), 59.0, 10.5);
//   graph->set_DataProvider(point);
//   graph->set_TimeSeriesProperty(4, 15, 0, orveld::com::Variant::fromInteger(orveld::com::VT_BOOL, -1));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/com/Variant.h"
#include "platform/weather/WeatherTypes.h"

class QPainter;
class QRect;

namespace orveld::weather {

class IWeatherData;

// Where the graph reads its series from.
class ITimeSeriesProvider {
public:
    virtual ~ITimeSeriesProvider() = default;
    // The samples of one series in base units, ascending time; S_FALSE (and no samples) for a series the
    // provider does not have.
    virtual com::HRESULT GetSeries(std::int32_t classCode, std::int32_t attrCode, std::vector<TimeSeriesPoint>* out) const = 0;
};

// The series at one position: every attribute sampled at each time step of the data, and the "Alarm Zone"
// series (15, 38) computed from the alarm expression.
class ITimeSeriesProvider_FixedPoint : public ITimeSeriesProvider {
public:
    // E_INVALIDARG without data.
    virtual com::HRESULT SetPointSource(std::shared_ptr<IWeatherData> data, double latitude, double longitude) = 0;
    virtual com::HRESULT SetAlarmExpression(const std::string& expression) = 0;
};

// Series handed over whole (the route graphs).
class ITimeSeriesProvider_Array : public ITimeSeriesProvider {
public:
    virtual com::HRESULT SetSeries(std::int32_t classCode, std::int32_t attrCode, std::vector<TimeSeriesPoint> samples) = 0;
    virtual com::HRESULT ClearSeries() = 0;
    // The time span of all series: the first sample's time and the days from it to the last sample;
    // E_FAIL while the provider holds no sample.
    virtual com::HRESULT GetExtent(double* start, double* days) const = 0;
};

// The display unit of each attribute, by name: "hPa", "mmHg", "celsius", "fahrenheit", "kelvin", "kt",
// "mph", "m_s", "beaufort", "mm", "inch", "m", "ft".
class IUnitConvertor {
public:
    virtual ~IUnitConvertor() = default;
    // E_INVALIDARG for a unit name it does not know.
    virtual com::HRESULT SetAttributeUnit(const com::Variant& attribute, const std::string& unit) = 0;
    // The unit name of an attribute; empty for base units.
    [[nodiscard]] virtual std::string AttributeUnit(std::int32_t attrCode) const = 0;
    // A base-unit value in the attribute's unit (no values stay no values).
    [[nodiscard]] virtual double Convert(std::int32_t attrCode, double value) const = 0;
};

class IWeatherGraph {
public:
    virtual ~IWeatherGraph() = default;
    virtual com::HRESULT SetFont(const std::string& family, int pointSize, int weight) = 0;
    virtual com::HRESULT set_DataProvider(std::shared_ptr<ITimeSeriesProvider> provider) = 0;
    virtual com::HRESULT get_DataProvider(std::shared_ptr<ITimeSeriesProvider>* provider) const = 0;
    virtual com::HRESULT set_UnitConvertor(std::shared_ptr<IUnitConvertor> convertor) = 0;
    virtual com::HRESULT get_UnitConvertor(std::shared_ptr<IUnitConvertor>* convertor) const = 0;
    virtual com::HRESULT SetCursorTime(double oleDate) = 0;
    virtual com::HRESULT set_TimeSeriesEnabled(std::int32_t classCode, std::int32_t attrCode, bool enabled) = 0;
    virtual com::HRESULT get_TimeSeriesEnabled(std::int32_t classCode, std::int32_t attrCode, bool* enabled) const = 0;
    virtual com::HRESULT set_GraphProperty(std::int32_t property, const com::Variant& value) = 0;
    virtual com::HRESULT get_GraphProperty(std::int32_t property, com::Variant* value) const = 0;
    virtual com::HRESULT set_TimeSeriesProperty(std::int32_t classCode, std::int32_t attrCode, std::int32_t property, const com::Variant& value) = 0;
    virtual com::HRESULT get_TimeSeriesProperty(std::int32_t classCode, std::int32_t attrCode, std::int32_t property, com::Variant* value) const = 0;
    // The value (display unit) of a series at the cursor; E_FAIL without a cursor or a series there.
    virtual com::HRESULT get_ValueUnderCursor(std::int32_t classCode, std::int32_t attrCode, double* value) const = 0;
    // Reads the series again from the provider and repaints.
    virtual com::HRESULT InvalidateGraph() = 0;
    // Paints one series' key into a rectangle (a grid cell of the parameter list).
    virtual com::HRESULT DrawLegend(std::int32_t classCode, std::int32_t attrCode, const QRect& rect, QPainter* painter) = 0;
    // The mouse action: the time under the mouse, or kWeatherNoValue when the mouse left the graph.
    std::function<void(double)> OnMouseAction;
};

// The providers and the convertor ("created by class id"); tests replace them through weatherFactory()
// (createFixedPointProvider, createArrayProvider) to make creation fail.
[[nodiscard]] std::shared_ptr<ITimeSeriesProvider_FixedPoint> CreateFixedPointProvider();
[[nodiscard]] std::shared_ptr<ITimeSeriesProvider_Array> CreateArrayProvider();
[[nodiscard]] std::shared_ptr<IUnitConvertor> CreateUnitConvertor();

// Graph property numbers with a meaning in the graph.
inline constexpr std::int32_t kGraphDays = 0;
inline constexpr std::int32_t kGraphLabelStep = 10;
inline constexpr std::int32_t kGraphGridColour = 16;
inline constexpr std::int32_t kGraphBackColour = 19;
inline constexpr std::int32_t kGraphDayFormat = 21;
inline constexpr std::int32_t kGraphCursorFormat = 28;
inline constexpr std::int32_t kGraphProgramCursor = 29;
// Series property numbers with a meaning in the graph.
inline constexpr std::int32_t kSeriesVisible = 0;
inline constexpr std::int32_t kSeriesFormat = 1;
inline constexpr std::int32_t kSeriesColour = 3;

// The alarm series of the graph.
inline constexpr std::int32_t kAlarmSeriesClass = 15;
inline constexpr std::int32_t kAlarmSeriesAttr = 38;

}  // namespace orveld::weather
