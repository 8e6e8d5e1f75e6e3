/*
 * Holds the settings and samples of a weather graph and works out from them its values, colours,
 * formats, units and time axis. Properties are looked up in maps, and defaults and limits are
 * applied at each reading. Refresh copies the enabled series from the provider into m_series,
 * sorted and in display units. ValueAt and TimeWindow take their samples from that copy, so
 * enabling a series has no effect on them until the next Refresh. Times are OLE dates, which
 * FormatGraphTime turns into UTC text.
 */
#include "platform/weather/WeatherGraphModel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace orveld::weather {

namespace {
constexpr double kOleUnixEpoch = 25569.0;   // 1970-01-01 as an OLE date

std::uint32_t colourOf(const std::map<std::int32_t, com::Variant>& props, std::int32_t property, std::uint32_t fallback)
{
    const auto it = props.find(property);
    if (it == props.end()) return fallback;
    // A value that does not read as an integer counts as not given. The cast keeps the low 32
    // bits, so a colour stored as a negative number comes out right: -1 gives 0xFFFFFFFF.
    const auto v = it->second.integer();
    return v ? static_cast<std::uint32_t>(*v) : fallback;
}

// Colours of the series keys where the window gives none (0xAABBGGRR).
std::uint32_t defaultColour(std::int32_t classCode, std::int32_t attrCode)
{
    // Where a class has two colours, the direction or period key differs from the class's other
    // attributes: class 4 gives 0xFF804000 for direction and 0xFFC06000 otherwise.
    switch (classCode) {
    case 1: return 0xFF303030u;
    case 3: return 0xFF2020D0u;
    case 4: return attrCode == kAttrDirection ? 0xFF804000u : 0xFFC06000u;
    case 5: return 0xFF808000u;
    case 6: return 0xFFC08040u;
    case 8: return attrCode == kAttrWavePeriod ? 0xFF409040u : 0xFF207020u;
    case 10: return attrCode == kAttrWavePeriod ? 0xFF9050A0u : 0xFF702080u;
    case 11: return 0xFF4080C0u;
    case 12: return 0xFF909090u;
    case 14: return 0xFF606000u;
    case kAlarmSeriesClass: return 0xFF0000E0u;
    default: return 0xFF000000u;
    }
}
}  // namespace

WeatherGraphModel::WeatherGraphModel() : m_convertor(CreateUnitConvertor()) { touch(); }

void WeatherGraphModel::touch()
{
    // The counter is shared by all models, so two models do not get the same revision and one
    // remembered from one model cannot match another's.
    static std::atomic<std::uint64_t> revisions{0};
    m_revision = ++revisions;
}

void WeatherGraphModel::SetFont(const std::string& family, int pointSize, int weight)
{
    // Each argument is taken on its own: an empty family or a number of 0 or less keeps the
    // present setting. The revision changes even then.
    if (!family.empty()) m_fontFamily = family;
    if (pointSize > 0) m_fontPointSize = std::min(pointSize, 72);
    if (weight > 0) m_fontWeight = std::min(weight, 1000);
    touch();
}

void WeatherGraphModel::SetEnabled(std::int32_t classCode, std::int32_t attrCode, bool enabled)
{
    // Only the switch is set here. The samples of a newly enabled series arrive with the next
    // Refresh, and those of a disabled one stay in m_series until then.
    m_enabled[{classCode, attrCode}] = enabled;
    touch();
}

bool WeatherGraphModel::Enabled(std::int32_t classCode, std::int32_t attrCode) const
{
    const auto it = m_enabled.find({classCode, attrCode});
    return it != m_enabled.end() && it->second;
}

bool WeatherGraphModel::Visible(Key key) const
{
    // Disabled wins over the visible property. An enabled series is shown unless that property
    // reads as integer 0; a missing or non-integer value leaves it visible, and a VT_BOOL of -1 is
    // true.
    if (!Enabled(key.first, key.second)) return false;
    const auto s = m_seriesProps.find(key);
    if (s == m_seriesProps.end()) return true;
    const auto p = s->second.find(kSeriesVisible);
    if (p == s->second.end()) return true;
    const auto v = p->second.integer();
    return !v || *v != 0;
}

com::HRESULT WeatherGraphModel::GraphProperty(std::int32_t property, com::Variant* value) const
{
    if (value == nullptr) return com::E_INVALIDARG;
    const auto it = m_graphProps.find(property);
    // An unset property is an error here and leaves the output untouched; defaults come from the
    // typed getters such as Days.
    if (it == m_graphProps.end()) return com::E_INVALIDARG;
    *value = it->second;
    return com::S_OK;
}

com::HRESULT WeatherGraphModel::SeriesProperty(Key key, std::int32_t property, com::Variant* value) const
{
    if (value == nullptr) return com::E_INVALIDARG;
    const auto s = m_seriesProps.find(key);
    if (s != m_seriesProps.end()) {
        const auto p = s->second.find(property);
        if (p != s->second.end()) {
            *value = p->second;
            return com::S_OK;
        }
    }
    // The value format the keys read with when the window gave none.
    if (property == kSeriesFormat) {
        // Pressure and directions read as whole numbers, other attributes with one decimal. The
        // format is the only series property with a fallback here; the default colour comes from
        // SeriesColour.
        const bool whole = key.second == kAttrPressure || IsDirectionAttribute(key.second);
        *value = com::Variant::fromString(whole ? "%.0f" : "%.1f");
        return com::S_OK;
    }
    return com::E_INVALIDARG;
}

int WeatherGraphModel::Days() const
{
    const auto it = m_graphProps.find(kGraphDays);
    const auto v = it == m_graphProps.end() ? std::optional<std::int64_t>{} : it->second.integer();
    // Clamped while still 64 bits wide, so a huge value cannot wrap in the cast to int: 0 gives 1
    // day, 50 gives 10, and no usable value gives 3.
    return v ? static_cast<int>(std::clamp<std::int64_t>(*v, 1, 10)) : 3;
}

int WeatherGraphModel::LabelStepHours() const
{
    const auto it = m_graphProps.find(kGraphLabelStep);
    const auto v = it == m_graphProps.end() ? std::optional<std::int64_t>{} : it->second.integer();
    return v ? static_cast<int>(std::clamp<std::int64_t>(*v, 1, 24)) : 2;
}

std::uint32_t WeatherGraphModel::GridColour() const { return colourOf(m_graphProps, kGraphGridColour, 0xFF808080u); }
std::uint32_t WeatherGraphModel::BackColour() const { return colourOf(m_graphProps, kGraphBackColour, 0xFFF0F0F0u); }

std::string WeatherGraphModel::DayFormat() const
{
    const auto it = m_graphProps.find(kGraphDayFormat);
    const std::string* t = it == m_graphProps.end() ? nullptr : it->second.text();
    return t ? *t : "%a %d/%m";
}

std::string WeatherGraphModel::CursorFormat() const
{
    const auto it = m_graphProps.find(kGraphCursorFormat);
    const std::string* t = it == m_graphProps.end() ? nullptr : it->second.text();
    return t ? *t : "%d/%m %H:%M";
}

bool WeatherGraphModel::ProgramCursor() const
{
    const auto it = m_graphProps.find(kGraphProgramCursor);
    const auto v = it == m_graphProps.end() ? std::optional<std::int64_t>{} : it->second.integer();
    // Off unless the property reads as a non-zero integer.
    return v && *v != 0;
}

std::uint32_t WeatherGraphModel::SeriesColour(Key key) const
{
    const auto s = m_seriesProps.find(key);
    // The default colour serves both when the series has no properties and when it has some but no
    // usable colour.
    return s == m_seriesProps.end() ? defaultColour(key.first, key.second) : colourOf(s->second, kSeriesColour, defaultColour(key.first, key.second));
}

void WeatherGraphModel::Refresh()
{
    touch();
    // Cleared before the provider is checked, so removing the provider or failing to read a series
    // leaves no old samples behind.
    m_series.clear();
    if (!m_provider) return;
    for (const auto& [key, on] : m_enabled) {
        if (!on) continue;
        std::vector<TimeSeriesPoint> samples;
        if (m_provider->GetSeries(key.first, key.second, &samples) != com::S_OK || samples.empty()) continue;
        // ValueAt searches by halving and needs ascending times, so the order does not depend on
        // the provider.
        std::sort(samples.begin(), samples.end(), [](const TimeSeriesPoint& a, const TimeSeriesPoint& b) { return a.time < b.time; });
        // Converted once, here, so readers of m_series must not convert again. Alarm values stay
        // as delivered.
        if (m_convertor && key.first != kAlarmSeriesClass)
            for (TimeSeriesPoint& p : samples) p.value = m_convertor->Convert(key.second, p.value);
        m_series[key] = std::move(samples);
    }
}

std::string WeatherGraphModel::UnitText(std::int32_t attrCode) const
{
    // The degree sign is the single Latin-1 byte B0, not UTF-8, so the text must be decoded as
    // Latin-1.
    if (IsDirectionAttribute(attrCode)) return "\xB0";
    switch (attrCode) {
    case kAttrCloud: return "%";
    case kAttrWavePeriod: return "s";
    case kAlarmSeriesAttr: return {};
    default: break;
    }
    const std::string unit = m_convertor ? m_convertor->AttributeUnit(attrCode) : std::string();
    // The literal is split because a hex escape takes all hex digits that follow: joined, the C
    // would become part of the number.
    if (unit == "celsius") return "\xB0" "C";
    if (unit == "fahrenheit") return "\xB0" "F";
    if (unit == "kelvin") return "K";
    if (unit == "m_s") return "m/s";
    if (unit == "beaufort") return "Bft";
    if (unit == "inch") return "in";
    if (!unit.empty()) return unit;
    // Reached when the convertor names no unit: the values are then in base units, and these are
    // their names.
    switch (attrCode) {
    case kAttrPressure: return "Pa";
    case kAttrTemperature: return "K";
    case kAttrSpeed: return "m/s";
    case kAttrPrecipitation: return "mm";
    default: return "m";
    }
}

bool WeatherGraphModel::SetCursor(double oleDate)
{
    // A time that is not finite or lies above the no-value bound removes the cursor. The result is
    // false while the program sets the cursor, telling the caller not to raise the mouse action.
    if (!std::isfinite(oleDate) || oleDate > kWeatherNoValueBound) {
        m_cursor.reset();
        return !ProgramCursor();
    }
    m_cursor = oleDate;
    return !ProgramCursor();
}

std::optional<double> WeatherGraphModel::ValueAt(Key key, double oleDate) const
{
    const auto it = m_series.find(key);
    if (it == m_series.end() || it->second.empty()) return std::nullopt;
    const auto& s = it->second;
    // Nothing is extrapolated. This check also keeps lower_bound from returning the end.
    if (oleDate < s.front().time || oleDate > s.back().time) return std::nullopt;
    const auto hi = std::lower_bound(s.begin(), s.end(), oleDate, [](const TimeSeriesPoint& p, double t) { return p.time < t; });
    if (hi->time == oleDate) return hi->value > kWeatherNoValueBound ? std::nullopt : std::optional<double>(hi->value);
    // A sample before hi exists, because a time equal to the first sample's has already returned.
    // For the same reason the two times differ and the division below is not by zero.
    const auto lo = hi - 1;
    if (lo->value > kWeatherNoValueBound || hi->value > kWeatherNoValueBound) return std::nullopt;
    // An alarm state has no in-between values, so the earlier sample holds until the next one.
    if (key.first == kAlarmSeriesClass) return lo->value;
    const double w = (oleDate - lo->time) / (hi->time - lo->time);
    if (IsDirectionAttribute(key.second)) {
        // Takes the shorter way round the circle. From 350 to 10, 10 - 350 + 540 = 200, less 180
        // is a turn of +20; halfway gives 350 + 10 = 360, which wraps to 0.
        double d = std::fmod(hi->value - lo->value + 540.0, 360.0) - 180.0;
        double v = std::fmod(lo->value + w * d + 360.0, 360.0);
        return v;
    }
    return lo->value + w * (hi->value - lo->value);
}

com::HRESULT WeatherGraphModel::ValueUnderCursor(std::int32_t classCode, std::int32_t attrCode, double* value) const
{
    if (value == nullptr) return com::E_INVALIDARG;
    if (!m_cursor) return com::E_FAIL;
    const auto v = ValueAt({classCode, attrCode}, *m_cursor);
    if (!v) return com::E_FAIL;
    *value = *v;
    return com::S_OK;
}

std::pair<double, double> WeatherGraphModel::TimeWindow() const
{
    // Start above end marks that no sample was found, which the tests below rely on.
    double start = kWeatherNoValue, end = -kWeatherNoValue;
    // All series read, shown or not: hiding a series does not move the time axis.
    for (const auto& [key, s] : m_series)
        for (const TimeSeriesPoint& p : s) {
            start = std::min(start, p.time);
            end = std::max(end, p.time);
        }
    // Without samples the axis begins at midnight UTC of the cursor's day, as the whole part of an
    // OLE date is the day.
    if (start == kWeatherNoValue) start = m_cursor ? std::floor(*m_cursor) : 0.0;
    const double days = Days();
    // Samples that span less than the days chosen (a route of a few hours) fill the axis; shorter than an hour
    // (a forecast of one time) they stand in the middle of an hour. A cursor outside is simply not shown.
    if (end >= start && end - start < days) {
        if (end - start >= kShortestTimeWindow) return {start, end};
        const double mid = (start + end) / 2;
        return {mid - kShortestTimeWindow / 2, mid + kShortestTimeWindow / 2};
    }
    // Moves on by whole pages until the cursor is inside. With start 100, 3 days and the cursor at
    // 107.5, floor(7.5 / 3) = 2 pages give 106 to 109. A cursor before the start moves nothing.
    if (m_cursor && *m_cursor >= start + days) start += std::floor((*m_cursor - start) / days) * days;
    return {start, start + days};
}

std::string FormatGraphTime(const std::string& format, double oleDate)
{
    // Checked before the conversion, since llround has no defined result for a number too large
    // for its type.
    if (!std::isfinite(oleDate) || oleDate < -657434.0 || oleDate > 2958465.0) return "?";
    // Rounded to the nearest second, so a fraction stored slightly low does not show the minute
    // before. 45000.25 is 19431.25 days after the epoch, or 1678860000 seconds: 15 March 2023,
    // 06:00 UTC.
    const auto seconds = static_cast<std::time_t>(std::llround((oleDate - kOleUnixEpoch) * 86400.0));
    std::tm tm{};
    if (gmtime_r(&seconds, &tm) == nullptr) return "?";
    // Fixed names keep the text independent of the process locale.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no letter after it and is copied as it is.
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        const char c = format[++i];
        switch (c) {
        case 'a': out += kDays[tm.tm_wday]; break;
        case 'd': std::snprintf(buf, sizeof buf, "%02d", tm.tm_mday), out += buf; break;
        case 'm': std::snprintf(buf, sizeof buf, "%02d", tm.tm_mon + 1), out += buf; break;
        case 'y': std::snprintf(buf, sizeof buf, "%02d", tm.tm_year % 100), out += buf; break;
        case 'Y': out += std::to_string(tm.tm_year + 1900); break;
        case 'H': std::snprintf(buf, sizeof buf, "%02d", tm.tm_hour), out += buf; break;
        case 'M': std::snprintf(buf, sizeof buf, "%02d", tm.tm_min), out += buf; break;
        case '%': out += '%'; break;
        // An unknown letter is kept with its percent sign, so %Q stays %Q.
        default: out += '%', out += c; break;
        }
    }
    return out;
}

}  // namespace orveld::weather
