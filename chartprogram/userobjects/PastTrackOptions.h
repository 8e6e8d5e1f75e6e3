// The past-track window's logic (TTrackDlg is its window): its options in the settings record, the
// period list "last ..." with the day value of each entry, the display periods of past tracks and of
// the mariner's symbols and lines that the chart layer computes before every drawing, the typed maximum
// deviation of the track-to-route conversion, the sounding export of the shown tracks, and the state
// the drawing walk reads (window shown, the last pass's track count and length).
//
// Display period: three times (seconds since 1970) from, to and after, and for tracks the newest-part
// limit; kNoPeriodLimit where a bound does not limit. An object is in the period when its creation time
// lies from `from` to `to` inclusive or is not before `after`.
//
// Thread safety: main thread only (settings record, object database).
//
// Example:
//   orveld::ComputeDisplayFilterValues(orveld::userDataState().filter);
//   int index = orveld::PeriodEntryIndex(5.0, 9);   // 4, " 3 days"
#pragma once

#include "chartprogram/startup/SettingsImage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

struct DisplayFilterValues;
struct UserPointRecord;

// The past-track window's options in the settings record (12 bytes after the track period index).
namespace PastTrackFields {
inline constexpr Field<std::uint8_t> TrackSpanMode{12870};           // 1 date span, 0 last days
inline constexpr Field<bool> TrackShowName{12871};                   // "Name / date"
inline constexpr Field<bool> TrackShowMarks{12872};                  // "Timemark"
inline constexpr Field<std::uint8_t> TrackMarkInterval{12873};       // index of cbMark1, 0..6
inline constexpr Field<bool> SecondTrackVisible{12874};
inline constexpr Field<std::uint8_t> SecondTrack12h{12875};          // 0 = 1 hr, 1 = 12 hr
inline constexpr Field<bool> SecondTrackMarks{12876};
inline constexpr Field<std::uint8_t> SecondTrackMarkInterval{12877};
inline constexpr Field<std::uint8_t> TrackColourChoice{12878};       // 6 red, 2 blue, 3 green, 4 yellow, 5 magenta, 1 black
inline constexpr Field<std::uint8_t> TrackToRouteAllowed{12879};
inline constexpr Field<std::uint16_t> TrackToRouteMaxDev{12880};     // 0.01 NM, 0..100
}  // namespace PastTrackFields

// What the walk and the chart layer share with the window.
struct PastTrackWindowState {
    bool shown = false;
    int trackCount = 0;            // tracks drawn by the last pass (code 101)
    double totalLengthNm = 0;      // their summed length
    // The chart layer's "%d tracks %.1f NM" for the window's total panel while it is shown.
    std::function<void(const std::string&)> onTotals;
};
[[nodiscard]] PastTrackWindowState& pastTrackWindow();
// "%d tracks %.1f NM"
[[nodiscard]] std::string TrackTotalText(int tracks, double lengthNm);

// ---- the period list -----------------------------------------------------------------------------------
struct PeriodEntry {
    std::string text;
    double days = 0;
};
// The entries of `cbTimeLast`: the first from `tracks_hours_option_value` ("%.1g %s" with "hour" up to
// 1, else "hours"), then " today", " 1 day" ... " 3 months", then the extra entries of the language file
// (1000, 2000 and 3000 days), `extraEntries` of them (0 to 3).
[[nodiscard]] std::vector<PeriodEntry> PeriodEntries(double hoursOption, std::string_view hourText = "hour",
                                                     std::string_view hoursText = "hours", int extraEntries = 0,
                                                     const std::vector<std::string>& extraTexts = {});
// The entry shown for a stored period in days (-1 none) with `entryCount` entries in the list.
[[nodiscard]] int PeriodEntryIndex(double days, int entryCount);

// ---- display periods ---------------------------------------------------------------------------------------
struct PeriodBounds {
    std::uint32_t from = 315529201;
    std::uint32_t to = 315529201;
    std::uint32_t after = 315529201;
    std::uint32_t newest = 315529201;
};
// The track period: span mode from the three dates (days since 1899-12-30), last mode from the days and
// the current ship's date-time `nowDate`.
[[nodiscard]] PeriodBounds TrackPeriod(bool spanMode, double fromDate, double toDate, double afterDate, double lastDays,
                                       double nowDate, std::int64_t nowSeconds);
// The symbol and line period: the three dates with the selection on, no limit with "Show all".
[[nodiscard]] PeriodBounds ObjectPeriod(bool selectionOn, double fromDate, double toDate, double afterDate);
// Every display filter value from the settings and the program clock (the chart layer's step).
void ComputeDisplayFilterValues(DisplayFilterValues& out);
// Whether a creation time lies in a period.
[[nodiscard]] bool InPeriod(std::uint32_t time, std::uint32_t from, std::uint32_t to, std::uint32_t after);

// ---- maximum deviation entry -------------------------------------------------------------------------------
// A typed deviation: "NM" removed, blanks trimmed, "." or "," as the decimal mark; true with the value in
// whole hundredths (rounded down) when the text is a number. An empty text, or one that begins or ends
// with "." or ",", is typing in progress (false, `inProgress` set).
[[nodiscard]] bool ParseDeviationText(std::string_view text, int& hundredths, bool* inProgress = nullptr);
// "%.2f NM" of a value in 0.01 NM.
[[nodiscard]] std::string DeviationText(int hundredths);

// ---- sounding export ---------------------------------------------------------------------------------------
// One line of the sounding export: "%4d.%02d.%02d% 02d:%02d;" of the ship's local time, the latitude
// and longitude texts without their 5th and 12th characters, ";" between, and ";%.1f\n" of the depth
// with a decimal comma.
[[nodiscard]] std::string SoundingLine(const UserPointRecord& point);
// Writes the soundings of every past track whose creation time is in the track period to `file` (by
// temporary file and rename). False when the file could not be written.
bool ExportTrackSoundings(const std::filesystem::path& file, const DisplayFilterValues& period);

void resetPastTrackOptionsForTesting();

}  // namespace orveld
