/*
 * Turns a chart display time into a station's date and decimal hours, and turns tide and stream
 * calculator results into panel texts. Times reach the calculators through FromOle, which splits
 * an OLE date into day and clock time. SetDateTime has to succeed before a value is read; if it
 * fails, the panels return with ok false and empty texts. A value that can't be had later shows
 * "---" while ok stays true.
 */
#include "chartprogram/tools/TideValues.h"

#include "platform/geodesy/CoordText.h"
#include "platform/os/Clock.h"

#include <cmath>
#include <cstdio>

namespace orveld {

using chartengine::TideEvent;

namespace {

ChosenTideTime FromOle(double t)
{
    ChosenTideTime c;
    // A time that is not finite or far out of range gives all zeros, for which date() falls back
    // to 0.
    if (!std::isfinite(t) || std::fabs(t) > 3.0e6) return c;
    const double whole = std::floor(t);
    const os::SystemTime day = os::fromDateValue(whole);
    c.year = day.year;
    c.month = day.month;
    c.day = day.day;
    const long seconds = std::lround((t - whole) * 86400.0);
    // Integer division drops the seconds: 14:55:42 is 53742 s, giving 14 + 55 / 60.
    c.hours = static_cast<double>(seconds / 3600) + static_cast<double>((seconds / 60) % 60) / 60.0;
    return c;
}

// Both arguments are doubles, so a format may hold at most two floating-point conversions; one
// with a single conversion ignores b.
std::string Format(const char* format, double a, double b)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

double ChosenTideTime::date() const { return chartengine::TideDate(year, month, day).value_or(0); }

ChosenTideTime ChooseTideTime(double displayTime, double difference, bool gmt)
{
    // Whole seconds first, then the local shift.
    double t = std::floor(displayTime * 86400.0 + 1e-6) / 86400.0;
    // With a difference of -2, 23:00 GMT becomes 01:00 on the next day.
    if (!gmt) t -= difference / 24.0;
    return FromOle(t);
}

ChosenTideTime ConvertTideDate(const ChosenTideTime& chosen, double difference, bool toGmt)
{
    // Only the date comes from the shifted time. With difference -2, 01:00 switched to GMT falls
    // on the day before, yet hours stays 1.0.
    const double shifted = chosen.date() + (chosen.hours + (toGmt ? difference : -difference)) / 24.0;
    ChosenTideTime c = FromOle(std::floor(shifted));
    c.hours = chosen.hours;
    return c;
}

std::string TideCaption(const std::string& title, bool gmt, const std::string& localLabel)
{
    return " " + title + "  " + (gmt ? std::string("(GMT)") : localLabel);
}

std::string TideNoHeightsText(const std::string& name, std::optional<GeoPoint> at)
{
    std::string where;
    if (at) where = _crd2str(at->y, false) + " " + _crd2str(at->x, true);
    std::string station;
    if (!name.empty()) station = "The tide station '" + name + "'" + (where.empty() ? "" : " (" + where + ")");
    else if (!where.empty()) station = "The unnamed tide station at " + where;
    else station = "The unnamed tide station";
    return station + " gives no tide heights for this date.";
}

std::string TideTimeText(double hours)
{
    // The small addend keeps 14 + 55 / 60 from landing just under 895 minutes and showing 14:54.
    const long minutes = std::lround(std::floor(hours * 60.0 + 1e-6));
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld", (minutes / 60) % 100, minutes % 60);
    return text;
}

std::string TideHeightText(std::optional<double> metres)
{
    if (!metres) return "---";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f m.", *metres);
    return text;
}

std::string TideWaterText(const std::optional<TideEvent>& event)
{
    if (!event) return "---";
    return TideTimeText((event->time - std::floor(event->time)) * 24.0) + " " + TideHeightText(event->height);
}

std::string StreamSpeedText(double knots) { return Format("%.2f kn", knots, 0); }
std::string StreamDirectionText(double degrees) { return Format("%.0f \xC2\xB0", degrees, 0); }
std::string StreamStateText(int state)
{
    if (state == chartengine::kStreamEbb) return "Ebb";
    if (state == chartengine::kStreamFlood) return "Flood";
    return "---";
}

NextWaters FindNextWaters(const std::vector<TideEvent>& events, double t0)
{
    NextWaters next;
    double bestHigh = 99999, bestLow = 99999;
    // Events within a second of t0 count as at t0 (the chosen time drops seconds).
    constexpr double kSecond = 1.0 / 86400.0;
    for (const TideEvent& e : events) {
        // An event up to a second early passes here and is clamped to distance 0 below, so
        // rounding can't lose a water that falls on t0.
        if (e.time < t0 - kSecond) continue;
        const double distance = std::max(0.0, e.time - t0);
        // The list need not be sorted, since the smallest distance wins; the strict comparison
        // keeps the first of equals.
        if (e.high && distance < bestHigh) {
            bestHigh = distance;
            next.high = e;
        } else if (!e.high && distance < bestLow) {
            bestLow = distance;
            next.low = e;
        }
    }
    return next;
}

TidePanels ComputeTidePanels(chartengine::TidalHlw& hlw, const ChosenTideTime& chosen)
{
    TidePanels p;
    if (hlw.SetDateTime(chosen.year, chosen.month, chosen.day, chosen.hours) < 0) return p;
    double height = 0;
    // Read the height before the calculator is moved to the next day below.
    const com::HRESULT hr = hlw.GetHeight(height);
    p.curTime = TideTimeText(chosen.hours);
    p.curTide = TideHeightText(hr == com::S_OK ? std::optional<double>(height) : std::nullopt);
    p.ok = true;
    std::vector<TideEvent> events, nextDay;
    if (hlw.GetHighLowWaters(events) < 0) {
        p.maxTide = p.minTide = "---";
        return p;
    }
    // After a late chosen time the next water may fall past midnight, so the next day's events are
    // added. If that day fails, the chosen day's events still serve. The calculator is then set
    // back to the chosen time for its later users.
    const ChosenTideTime tomorrow = FromOle(chosen.date() + 1.0 + chosen.hours / 24.0);
    if (hlw.SetDateTime(tomorrow.year, tomorrow.month, tomorrow.day, chosen.hours) >= 0 && hlw.GetHighLowWaters(nextDay) >= 0)
        events.insert(events.end(), nextDay.begin(), nextDay.end());
    (void)hlw.SetDateTime(chosen.year, chosen.month, chosen.day, chosen.hours);
    const NextWaters next = FindNextWaters(events, chosen.date() + chosen.hours / 24.0);
    p.maxTide = TideWaterText(next.high);
    p.minTide = TideWaterText(next.low);
    return p;
}

StreamPanels ComputeStreamPanels(chartengine::StreamCalculator& calc, const ChosenTideTime& chosen)
{
    StreamPanels p;
    if (calc.SetDateTime(chosen.year, chosen.month, chosen.day, chosen.hours) < 0) return p;
    p.ok = true;
    p.curTime = TideTimeText(chosen.hours);
    double speed = 0, direction = 0;
    int state = chartengine::kStreamNone;
    // Any result other than S_OK, even a success code, counts as no values and hides the state.
    if (calc.GetValues(speed, direction, state) == com::S_OK) {
        p.speed = StreamSpeedText(speed);
        p.direction = StreamDirectionText(direction);
        p.state = StreamStateText(state);
        p.stateCode = state;
    } else {
        p.speed = p.direction = p.state = "---";
        p.stateCode = chartengine::kStreamNone;
    }
    p.stateShown = p.stateCode != chartengine::kStreamNone;
    return p;
}

}  // namespace orveld
