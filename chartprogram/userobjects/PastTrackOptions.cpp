/*
 * Turns the past-track settings into time limits and applies them to stored tracks.
 * ComputeDisplayFilterValues reads settings and clock, has TrackPeriod and ObjectPeriod work out
 * the bounds, and copies them into the filter values; ExportTrackSoundings passes such bounds to
 * InPeriod to choose its tracks. PeriodEntryIndex returns positions in the list that PeriodEntries
 * builds, so a change of entries must be made in both. The remaining functions convert deviations,
 * totals and soundings to or from text.
 */
#include "chartprogram/userobjects/PastTrackOptions.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/os/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orveld {
namespace {

namespace st = isam::status;

PastTrackWindowState g_window;

// Fits a date into an unsigned 32-bit time: one before 1970 becomes 0, and one past 0xFFFFFFFF
// becomes that maximum instead of wrapping round to a small value.
std::uint32_t periodTime(double date) {
    const std::int64_t t = DateToTimeT(date);
    // Before 1970: every object is after it.
    if (t < 0) return 0;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(t, 0xFFFFFFFF));
}

std::string trimmed(std::string_view text) {
    std::size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    return std::string(text.substr(a, b - a));
}

}  // namespace

PastTrackWindowState& pastTrackWindow() { return g_window; }

std::string TrackTotalText(int tracks, double lengthNm) {
    char text[64];
    std::snprintf(text, sizeof text, "%d tracks %.1f NM", tracks, lengthNm);
    return text;
}

std::vector<PeriodEntry> PeriodEntries(double hoursOption, std::string_view hourText, std::string_view hoursText,
                                       int extraEntries, const std::vector<std::string>& extraTexts) {
    std::vector<PeriodEntry> out;
    // A negative or non-finite option falls back to one hour; 6 gives "6 hours" with 6 / 24 = 0.25
    // days.
    if (!std::isfinite(hoursOption) || hoursOption < 0) hoursOption = 1.0;
    char first[64];
    const std::string unit(hoursOption > 1 ? hoursText : hourText);
    std::snprintf(first, sizeof first, "%.1g %s", hoursOption, unit.c_str());
    out.push_back({first, hoursOption / 24.0});
    static constexpr struct {
        const char* text;
        double days;
    } kFixed[] = {{" today", 0},   {" 1 day", 1},    {" 2 days", 2},    {" 3 days", 3},
                  {" 1 week", 7},  {" 2 weeks", 14}, {" 1 month", 30},  {" 3 months", 90}};
    for (const auto& e : kFixed) out.push_back({e.text, e.days});
    static constexpr double kExtraDays[] = {1000, 2000, 3000};
    for (int i = 0; i < std::clamp(extraEntries, 0, 3); ++i)
        out.push_back({i < int(extraTexts.size()) ? extraTexts[std::size_t(i)] : std::string(), kExtraDays[i]});
    return out;
}

int PeriodEntryIndex(double days, int entryCount) {
    // Zero is " today" and must be tested before the next line, which sends fractions of a day to
    // the hours entry. From one day on the value is rounded down to an entry: 20 days gives 6, " 2
    // weeks".
    if (days == 0) return 1;
    if (days < 1) return 0;
    if (days < 2) return 2;
    if (days < 3) return 3;
    if (days < 7) return 4;
    if (days < 14) return 5;
    if (days < 30) return 6;
    if (days < 90) return 7;
    if (days < 1000) return 8;
    // An extra entry is returned only when the list holds it: 1500 days gives 9 with ten entries,
    // but -1 with nine.
    if (days < 2000 && entryCount >= 10) return 9;
    if (days >= 3000) return -1;
    if (entryCount >= 11) return 10;
    return -1;
}

PeriodBounds TrackPeriod(bool spanMode, double fromDate, double toDate, double afterDate, double lastDays,
                         double nowDate, std::int64_t nowSeconds) {
    PeriodBounds p;
    if (spanMode) {
        p.from = periodTime(fromDate);
        p.to = periodTime(toDate);
        p.after = p.newest = periodTime(afterDate);
        return p;
    }
    const double d = std::isfinite(lastDays) && lastDays > 0 ? lastDays : 0.0;
    // A period in this range keeps the default bounds, which stand for no limit, so the 1000-day
    // entry takes tracks of whatever age.
    if (d >= 1000 && d < 2000) return p;
    if (d > 0 && d < 1) {
        p.after = periodTime(nowDate);
        // For part of a day only the newest limit goes back by the period, 0.25 days being 21600
        // seconds, while `after` is taken from nowDate itself.
        const std::int64_t newest = nowSeconds - static_cast<std::int64_t>(std::floor(d * 86400.0));
        p.newest = static_cast<std::uint32_t>(std::clamp<std::int64_t>(newest, 0, 0xFFFFFFFF));
        return p;
    }
    p.after = p.newest = periodTime(nowDate - d);
    return p;
}

PeriodBounds ObjectPeriod(bool selectionOn, double fromDate, double toDate, double afterDate) {
    PeriodBounds p;
    if (!selectionOn) return p;
    p.from = periodTime(fromDate);
    p.to = periodTime(toDate);
    p.after = periodTime(afterDate);
    return p;
}

bool InPeriod(std::uint32_t time, std::uint32_t from, std::uint32_t to, std::uint32_t after) {
    // No bound at all takes every object, also one stored without a time.
    if (from == kNoPeriodLimit && to == kNoPeriodLimit && after == kNoPeriodLimit) return true;
    // Either part is enough: with from 100, to 200 and after 500, the times 150 and 600 are in and
    // 300 is out.
    return (time >= from && time <= to) || time >= after;
}

void ComputeDisplayFilterValues(DisplayFilterValues& out) {
    const SettingsImage& s = settingsImage();
    namespace F = SettingsFields;
    const PeriodBounds track =
        TrackPeriod(s.get(PastTrackFields::TrackSpanMode) == 1, s.get(F::trk_sel_from), s.get(F::trk_sel_to),
                    s.get(F::trk_sel_after), mainSettings().track_select_last_num_days, ShipNow(),
                    objectDatabase().now ? objectDatabase().now() : CurrentTimeSeconds());
    out.trackFrom = track.from;
    out.trackTo = track.to;
    out.trackAfter = track.after;
    out.trackNewest = track.newest;
    const bool selection = s.get(F::obj_sel_fixed);
    const PeriodBounds objects = ObjectPeriod(selection, s.get(F::obj_sel_from), s.get(F::obj_sel_to), s.get(F::obj_sel_after));
    out.objectFrom = objects.from;
    out.objectTo = objects.to;
    out.objectAfter = objects.after;
    out.colourMask = static_cast<std::uint32_t>(s.get(F::obj_sel_color));
    out.showAll = !selection;
    out.symbolsShown = s.get(F::symb_show);
    out.linesShown = s.get(F::line_show);
}

bool ParseDeviationText(std::string_view text, int& hundredths, bool* inProgress) {
    if (inProgress) *inProgress = false;
    std::string t(text);
    // The unit goes before the trimming, so that the blank in front of it is then at the end and
    // goes too: "0.25 NM" becomes "0.25".
    for (std::size_t at; (at = t.find("NM")) != std::string::npos;) t.erase(at, 2);
    t = trimmed(t);
    if (t.empty() || t.front() == '.' || t.front() == ',' || t.back() == '.' || t.back() == ',') {
        if (inProgress) *inProgress = true;
        return false;
    }
    // A decimal number read digit by digit: no locale, no rounding of a binary fraction (0.29 is 29).
    std::size_t i = 0;
    bool negative = false;
    if (t[i] == '-' || t[i] == '+') negative = t[i++] == '-';
    long whole = 0;
    int digits = 0;
    // Digits past the cap are still consumed and counted but no longer added. whole therefore
    // stays below 10000000, and whole * 100 + fraction fits a 32-bit int.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits)
        if (whole < 1000000) whole = whole * 10 + (t[i] - '0');
    long fraction = 0;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        ++i;
        int place = 0;
        // The first decimal counts ten hundredths, the second one, later ones nothing: "1,5" gives
        // 150 and "0.299" gives 29.
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits, ++place)
            if (place < 2) fraction += (t[i] - '0') * (place == 0 ? 10 : 1);
    }
    // Left-over text, as in "1.2.3", or a lone sign fails here without setting inProgress, and
    // hundredths keeps its old value.
    if (i != t.size() || digits == 0) return false;
    const long value = whole * 100 + fraction;
    hundredths = static_cast<int>(negative ? -value : value);
    return true;
}

std::string DeviationText(int hundredths) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f NM", hundredths * 0.01);
    return text;
}

std::string SoundingLine(const UserPointRecord& point) {
    const os::SystemTime t = os::fromDateValue(ShipDateValueOf(point.time()));
    char head[64];
    // The blank in "% 02d" is a printf flag that puts a space before the hour and so parts it from
    // the day: 14 gives " 14", 9 gives " 9".
    std::snprintf(head, sizeof head, "%4d.%02d.%02d% 02d:%02d;", int(t.year), int(t.month), int(t.day), int(t.hour),
                  int(t.minute));
    const auto compact = [](std::int32_t value, bool longitude) {
        char text[kLatLonTextSize];
        std::string s = FormatLatLon(value, text, longitude);
        // The second erase works on the already shortened text, so its index 11 was 12 before: "
        // 59° 12.345' N" becomes " 59°12.345'N". The length checks keep erase from throwing on a
        // short text.
        if (s.size() >= 5) s.erase(4, 1);
        if (s.size() >= 12) s.erase(11, 1);
        return s;
    };
    char depth[32];
    std::snprintf(depth, sizeof depth, ";%.1f\n", point.depth10() * 0.1);
    std::string d = depth;
    std::replace(d.begin(), d.end(), '.', ',');
    return head + compact(point.latitude(), false) + ";" + compact(point.longitude(), true) + d;
}

bool ExportTrackSoundings(const std::filesystem::path& file, const DisplayFilterValues& period) {
    std::string out;
    ObjectDatabase& db = objectDatabase();
    if (db.IsOpen()) {
        std::vector<UserObjectRecord> tracks;
        UserObjectRecord r;
        for (auto s = isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectTrack, 0), r.bytes);
             s == st::kOk && r.kind() == kObjectTrack; s = isam::IsamNextRecord(kObjectKindIdIndex, r.bytes))
            if (InPeriod(r.creationTime(), period.trackFrom, period.trackTo, period.trackAfter)) tracks.push_back(r);
        std::int32_t lastLat = 0, lastLon = 0;
        for (const UserObjectRecord& track : tracks) {
            UserPointRecord p;
            int n = 0;
            // Point numbers start at 1. The walk ends at another owner or after pointCount points,
            // and skipped points count too, since the increment also runs on continue.
            for (auto s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(track.id(), 1), p.bytes);
                 s == st::kOk && p.owner() == track.id() && n < track.pointCount();
                 s = isam::IsamNextRecord(kPointIndex, p.bytes), ++n) {
                if (p.depth10() < 10) continue;
                // A point is left out only when it is near the last written one in both
                // directions: 150 apart in longitude and 100 in latitude is kept. The last
                // position carries over from track to track.
                if (std::llabs(std::int64_t(p.longitude()) - lastLon) < 200 && std::llabs(std::int64_t(p.latitude()) - lastLat) < 100)
                    continue;
                out += SoundingLine(p);
                lastLat = p.latitude();
                lastLon = p.longitude();
            }
        }
    }
    return WriteTextFile(file, out);
}

void resetPastTrackOptionsForTesting() { g_window = PastTrackWindowState{}; }

}  // namespace orveld
