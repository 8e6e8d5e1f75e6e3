// WeatherGraphModel: the state of the weather graph without Qt - which series are enabled and visible,
// the graph's and the series' properties, the provider and unit convertor, the series read from the
// provider (in display units), the time window shown and the time cursor. TCMapWeatherGraph forwards the
// IWeatherGraph operations here and WeatherGraphRenderer draws what it holds.
//
// The time window: `days` days (graph property 0, 1 to 10) from the first sample of the series read;
// when the cursor lies beyond that, the window moves on in whole days so that the cursor is shown. Series
// that span less than those days (a route of a few hours) fill the window instead; under an hour (a
// forecast of one time) they stand in the middle of an hour.
//
// Thread safety: one thread (the GUI thread).
//
// Example:
//   WeatherGraphModel m;
//   m.SetProvider(provider);  m.SetEnabled(4, 15, true);  m.Refresh();
//   double v = 0;  m.ValueUnderCursor(4, 15, &v);
#pragma once

#include <map>
#include <optional>
#include <utility>

#include "platform/weather/WeatherGraphInterfaces.h"

namespace orveld::weather {

inline constexpr double kShortestTimeWindow = 1.0 / 24;   // days

class WeatherGraphModel {
public:
    using Key = std::pair<std::int32_t, std::int32_t>;

    WeatherGraphModel();

    void SetFont(const std::string& family, int pointSize, int weight);
    [[nodiscard]] const std::string& FontFamily() const { return m_fontFamily; }
    [[nodiscard]] int FontPointSize() const { return m_fontPointSize; }
    [[nodiscard]] int FontWeight() const { return m_fontWeight; }

    void SetProvider(std::shared_ptr<ITimeSeriesProvider> provider)
    {
        m_provider = std::move(provider);
        touch();
    }
    [[nodiscard]] const std::shared_ptr<ITimeSeriesProvider>& Provider() const { return m_provider; }
    void SetConvertor(std::shared_ptr<IUnitConvertor> convertor)
    {
        m_convertor = std::move(convertor);
        touch();
    }
    [[nodiscard]] const std::shared_ptr<IUnitConvertor>& Convertor() const { return m_convertor; }

    void SetEnabled(std::int32_t classCode, std::int32_t attrCode, bool enabled);
    [[nodiscard]] bool Enabled(std::int32_t classCode, std::int32_t attrCode) const;
    // Enabled and series property 0 not false.
    [[nodiscard]] bool Visible(Key key) const;

    void SetGraphProperty(std::int32_t property, const com::Variant& value)
    {
        m_graphProps[property] = value;
        touch();
    }
    [[nodiscard]] com::HRESULT GraphProperty(std::int32_t property, com::Variant* value) const;
    void SetSeriesProperty(Key key, std::int32_t property, const com::Variant& value)
    {
        m_seriesProps[key][property] = value;
        touch();
    }
    [[nodiscard]] com::HRESULT SeriesProperty(Key key, std::int32_t property, com::Variant* value) const;

    // Typed views of the properties with a meaning (defaults where unset or of a wrong type).
    [[nodiscard]] int Days() const;                 // 1..10
    [[nodiscard]] int LabelStepHours() const;       // >= 1
    [[nodiscard]] std::uint32_t GridColour() const; // 0xAABBGGRR
    [[nodiscard]] std::uint32_t BackColour() const;
    [[nodiscard]] std::string DayFormat() const;
    [[nodiscard]] std::string CursorFormat() const;
    [[nodiscard]] bool ProgramCursor() const;
    [[nodiscard]] std::uint32_t SeriesColour(Key key) const;

    // Reads the enabled series from the provider again, converted to their display units.
    void Refresh();
    [[nodiscard]] const std::map<Key, std::vector<TimeSeriesPoint>>& Series() const { return m_series; }
    // The display unit's short text of an attribute ("hPa", "kt", "\xB0" for directions, "%" for cover).
    [[nodiscard]] std::string UnitText(std::int32_t attrCode) const;

    // The cursor; SetCursor answers whether the mouse action is to be raised (not while property 29 is set).
    bool SetCursor(double oleDate);
    void ClearCursor() { m_cursor.reset(); }
    [[nodiscard]] std::optional<double> Cursor() const { return m_cursor; }
    // The value of a series at a time: linear between samples (directions the short way round, alarm
    // states stepwise); nullopt outside the samples or where a sample has no value.
    [[nodiscard]] std::optional<double> ValueAt(Key key, double oleDate) const;
    [[nodiscard]] com::HRESULT ValueUnderCursor(std::int32_t classCode, std::int32_t attrCode, double* value) const;

    // The time window shown: [start, start + days).
    [[nodiscard]] std::pair<double, double> TimeWindow() const;

    // Changes with everything drawn but the cursor (series, properties, font, provider, units); unique in the
    // program, so a drawing kept for one revision is never taken for another model's.
    [[nodiscard]] std::uint64_t Revision() const { return m_revision; }

private:
    void touch();

    std::string m_fontFamily = "Sans Serif";
    int m_fontPointSize = 9;
    int m_fontWeight = 400;
    std::shared_ptr<ITimeSeriesProvider> m_provider;
    std::shared_ptr<IUnitConvertor> m_convertor;
    std::map<Key, bool> m_enabled;
    std::map<std::int32_t, com::Variant> m_graphProps;
    std::map<Key, std::map<std::int32_t, com::Variant>> m_seriesProps;
    std::map<Key, std::vector<TimeSeriesPoint>> m_series;
    std::optional<double> m_cursor;
    std::uint64_t m_revision = 0;
};

// Time text of an OLE date by a strftime format (%a %d %m %y %Y %H %M); "?" for a date out of range.
[[nodiscard]] std::string FormatGraphTime(const std::string& format, double oleDate);
// A direction attribute (degrees).
[[nodiscard]] constexpr bool IsDirectionAttribute(std::int32_t attrCode) { return attrCode == kAttrDirection || attrCode == kAttrWaveDirection; }

}  // namespace orveld::weather
