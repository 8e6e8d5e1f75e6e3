// Tide and stream values from the S-57 tide objects of a chart, in place of a tide prediction engine:
//   - a tide station's T_HWLW series "yyyymmddThhmm[ss],height,yyyymmddThhmm[ss],height,..." (times UTC,
//     heights in metres) gives the high and low waters; an event is a high water when it lies above its
//     neighbours in the series. Between two events the height follows the cosine rule of tide curves;
//     outside the series there is no height.
//   - the older "high,low" pair (two heights, no times) still reads as a pair of heights without events.
//   - TS_TSV (stream time series "direction,speed,direction,speed,...") with TIMSTA/TIMEND and T_TINT is
//     checked field by field: a bad field makes the text give nothing. A station's time difference is its
//     own numeric attribute (kAttrStationTimeDifference), not the T_THDF text.
//
// Thread safety: no state.
//
// Example:
//   if (auto series = ParseTideSeries("19950428T1020,1.2,19950428T1455,4.8")) { ... series->events ... }
#pragma once

#include "platform/chartengine/ChartTypes.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orveld::chartengine {

// Time as days since 30 December 1899 (UTC), as OLE dates count.
struct TideEvent {
    double time = 0;
    double height = 0;   // metres
    bool high = false;
};

struct TideSeries {
    std::vector<TideEvent> events;           // in time order
    std::optional<std::pair<double, double>> pair;   // the "high,low" form
};

// nullopt for a text with any bad field (the station then gives no values), two different heights at one
// time among them; an event repeated whole is kept once. The events come sorted by time, no two at one time.
[[nodiscard]] std::optional<TideSeries> ParseTideSeries(std::string_view text);
// "yyyymmddThhmm" or "yyyymmddThhmmss" as an OLE date; nullopt for anything else or an impossible date.
[[nodiscard]] std::optional<double> ParseTideTime(std::string_view text);
// The OLE date of a calendar date and decimal hours; nullopt for an impossible date.
[[nodiscard]] std::optional<double> TideDate(int year, int month, int day, double hours = 0);
// The height at a time by the cosine rule between the two events around it; nullopt outside the series.
[[nodiscard]] std::optional<double> TideHeightAt(const std::vector<TideEvent>& events, double time);
// The events of one calendar date (all of them, in time order).
[[nodiscard]] std::vector<TideEvent> TideEventsOn(const std::vector<TideEvent>& events, double dayStart);

// A stream panel: samples of (direction degrees, speed knots) evenly spaced from start over the interval.
struct StreamSeries {
    double start = 0;         // OLE date
    double intervalDays = 0;  // between samples
    std::vector<std::pair<double, double>> samples;
};
// TS_TSV text with TIMSTA, TIMEND (both "yyyymmddThhmm[ss]"); the interval spreads the samples evenly over
// start..end. nullopt for a bad field, end before start or fewer than one sample.
[[nodiscard]] std::optional<StreamSeries> ParseStreamSeries(std::string_view values, std::string_view timeStart,
                                                            std::string_view timeEnd);

// S-57 stream classes and the attributes the tide and stream stations are read by.
inline constexpr std::int32_t kClassStreamHarmonic = 136;     // TS_PRH
inline constexpr std::int32_t kClassStreamNonHarmonic = 137;  // TS_PNH
inline constexpr std::int32_t kClassStreamPanel = 138;        // TS_PAD
inline constexpr std::int32_t kClassStreamTimeSeries = 139;   // TS_TIS
inline constexpr std::int32_t kClassStreamFloodEbb = 160;     // TS_FEB
inline constexpr std::int32_t kAttrObjectName = 116;          // OBJNAM
inline constexpr std::int32_t kAttrOrientation = 117;         // ORIENT
inline constexpr std::int32_t kAttrCurrentVelocity = 84;      // CURVEL
inline constexpr std::int32_t kAttrStreamValues = 160;        // TS_TSV
inline constexpr std::int32_t kAttrTimeEnd = 168;             // TIMEND
inline constexpr std::int32_t kAttrTimeStart = 169;           // TIMSTA
// The tide window's station classes and its time-difference attribute (hours, local = GMT - difference).
inline constexpr std::int32_t kTideWindowTide = 53362;
inline constexpr std::int32_t kTideWindowFloodEbb = 53360;
inline constexpr std::int32_t kTideWindowStream = 53361;
inline constexpr std::int32_t kTideWindowStreamSeries = 53363;
inline constexpr std::int32_t kAttrStationTimeDifference = 54017;
// The window class of a chart object's class: 53362 for the tide stations, 53360/53361/53363 for the
// streams, 0 for anything else.
[[nodiscard]] std::int32_t TideWindowClass(std::int32_t classCode);

// Stream state: 0 ebb, 1 flood, 255 none.
inline constexpr int kStreamEbb = 0;
inline constexpr int kStreamFlood = 1;
inline constexpr int kStreamNone = 255;

// ICMCLStreamCalculator in its place: the stream at a stream station.
//   TS_FEB: ORIENT and CURVEL; flood while the reference tide (the nearest tide station) rises, ebb (the
//           opposite direction) while it falls, state 255 without a reference tide.
//   TS_TIS: TS_TSV samples over TIMSTA..TIMEND, the sample nearest the set time; state 255.
//   TS_PAD, TS_PNH, TS_PRH: the station is taken, it gives no values.
class StreamCalculator : public com::RefCounted {
public:
    // E_INVALIDARG for an object that is no stream station or whose values do not read.
    com::HRESULT SetStation(const GeoObject& station);
    void SetReferenceTide(std::vector<TideEvent> events) { m_reference = std::move(events); }
    com::HRESULT SetDateTime(std::int32_t year, std::int32_t month, std::int32_t day, double hours);
    // S_FALSE when the station has no values at the set time; E_UNEXPECTED before a station was set.
    com::HRESULT GetValues(double& speedKnots, double& directionDegrees, int& state) const;

private:
    bool m_set = false;
    std::int32_t m_class = 0;
    double m_orientation = 0, m_velocity = 0;
    std::optional<StreamSeries> m_series;
    std::vector<TideEvent> m_reference;
    double m_time = 0;
};

}  // namespace orveld::chartengine
