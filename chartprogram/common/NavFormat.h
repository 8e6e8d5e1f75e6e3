// The fixed text shapes in which the chart program shows positions, distances and durations: latitude
// and longitude in degrees and minutes, the NMEA position field group, the time to cover a distance, a
// distance in NM, km or m, the seconds-since-1970 value of a calendar date, and chart-set names without
// their " [n]" suffix. Texts are 8-bit Windows-1252 (the degree sign is the byte 0xB0).
//
// The formatters write into caller arrays whose minimum size is checked when compiling;
// FormatDepthOrDistance writes into the program-wide ScratchText, which the caller copies at once.
//
// Thread safety: no state, except ScratchText (main thread only).
//
// Example:
//   char lat[orveld::kLatLonTextSize];
//   orveld::FormatLatLon(35943210, lat, false);          // " 59\xB0 54.321' N"
//   char eta[orveld::kDurationTextSize];
//   orveld::FormatDuration(10.0f, 10.0f, eta, false);    // "1 hr 00 min"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orveld {

inline constexpr std::size_t kLatLonTextSize = 15;        // 14 characters and the terminator
inline constexpr std::size_t kNmeaLatLonTextSize = 32;
inline constexpr std::size_t kDurationTextSize = 32;      // also "89478485 d 24 hr 59 mi"
inline constexpr std::size_t kScratchTextSize = 1024;

// The program's shared text buffer (main thread only).
extern char ScratchText[kScratchTextSize];

namespace detail {
char* formatLatLon(std::int32_t coordinate, char* buffer, std::size_t size, bool longitude);
char* formatNmeaLatLon(std::int32_t longitude, std::int32_t latitude, char* buffer, std::size_t size);
char* formatDuration(float distanceNm, float speedKnots, char* buffer, std::size_t size, bool daysWithoutMinutes);
}  // namespace detail

// `coordinate` in 1/10000 minute of arc (600000 per degree); negative south or west.
// Latitude " %02d\xB0 %02d.%03d' %c", longitude "%03d\xB0 %02d.%03d' %c" (14 characters below 100 and
// 1000 degrees); the last digit of the 1/10000 minute is dropped, not rounded.
template <std::size_t N>
char* FormatLatLon(std::int32_t coordinate, char (&buffer)[N], bool longitude)
{
    static_assert(N >= kLatLonTextSize, "FormatLatLon needs 15 bytes");
    return detail::formatLatLon(coordinate, buffer, N, longitude);
}

// A chart position (engine units) as "ddmm.mmm,N,dddmm.mmm,E"; minutes never read 60.000.
template <std::size_t N>
char* FormatNmeaLatLon(std::int32_t longitude, std::int32_t latitude, char (&buffer)[N])
{
    static_assert(N >= kNmeaLatLonTextSize, "FormatNmeaLatLon needs 32 bytes");
    return detail::formatNmeaLatLon(longitude, latitude, buffer, N);
}

// Time to cover `distanceNm` at `speedKnots`: "%d min %02d s" below one hour, "%d hr %02d min" up to
// 24 hours, then "%d d %d hr %02d mi" (or "%d d %d hr" with `daysWithoutMinutes`); fourteen dots and a
// blank when the speed is not above 0 or the time is beyond counting.
template <std::size_t N>
char* FormatDuration(float distanceNm, float speedKnots, char (&buffer)[N], bool daysWithoutMinutes)
{
    static_assert(N >= kDurationTextSize, "FormatDuration needs 32 bytes");
    return detail::formatDuration(distanceNm, speedKnots, buffer, N, daysWithoutMinutes);
}

// Seconds since 1970-01-01 00:00 UTC of 00:00:01 local time (standard time) on the calendar day of
// `date` (days since 1899-12-30); -1 when that moment lies before 1970. A date below 0, above 100000 or
// not a number is first set to 0 in the caller's variable.
[[nodiscard]] std::int64_t DateToTimeT(double& date);

// Writes `distanceNm` into ScratchText in NM ("%0.f" above 240, "%0.1f" above 24, else "%0.2f"; returns
// false, `kilometres` unchanged) or, when `metric` is set or the distance is below 0.1 NM, in km ("%.f",
// "%.1f", "%.2f" above 240000, 24000, 2400 m; `kilometres` true) or metres ("%.f"; `kilometres` false),
// returning true.
bool FormatDepthOrDistance(bool metric, bool& kilometres, double distanceNm);

// "Base [2]" -> "Base": the text before the blank ahead of the first "[", when that "[" is at the third
// character or later; otherwise the text unchanged.
[[nodiscard]] std::string StripBracketSuffix(const std::string& text);

// value as printf's "%0<width>.<precision>f" writes it (the same characters), without the format machinery:
// the chart layer writes thousands of bearings a picture. Returns the text's length (truncated to fit size).
std::size_t FormatZeroPadded(double value, int width, int precision, char* buffer, std::size_t size);

}  // namespace orveld
