/*
 * Maps between date values, whole-hour track positions and label text for one time window.
 * WholeHours is the base of the track arithmetic: it gives the maximum, and the positions are
 * clamped to that. WeatherTimeStateOf gathers labels, pickers, track and button states from a
 * window, while stepping and clamping are separate calls, so a stepped time must still pass
 * through ClampWeatherTime to stay inside the window.
 */
#include "chartprogram/weather/WeatherTimeControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orveld {

int WholeHours(double days)
{
    // The negated test also sends NaN to 0.
    if (!(days > 0)) return 0;
    const double hours = std::floor(days * 24.0 + 1e-7);
    // Converting a double beyond int's range is undefined, so large and infinite values stop at
    // the maximum first.
    return hours >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(hours);
}

int TrackMaximum(const WeatherTimeWindow& w) { return WholeHours(w.end - w.start); }

int TrackPosition(const WeatherTimeWindow& w, double t) { return std::clamp(WholeHours(t - w.start), 0, TrackMaximum(w)); }

double TimeOfTrackPosition(const WeatherTimeWindow& w, int position)
{
    const int max = TrackMaximum(w);
    position = std::clamp(position, 0, max);
    // The ends return the window's own values, because the window need not be a whole number of
    // hours: with 10.5 hours the maximum is 10, and position 10 gives the end, not start + 10
    // hours.
    if (position == 0) return w.start;
    if (position == max) return w.end;
    return w.start + position / 24.0;
}

double SteppedWeatherTime(double display, WeatherTimeStep step)
{
    switch (step) {
    case WeatherTimeStep::BackDay: return display - 1.0;
    case WeatherTimeStep::Back: return display - 0.125;
    case WeatherTimeStep::Forward: return display + 0.125;
    case WeatherTimeStep::ForwardDay: return display + 1.0;
    }
    return display;
}

WeatherTimeMove ClampWeatherTime(double t, const WeatherTimeWindow& w)
{
    WeatherTimeMove m{t, true, true};
    // Both tests run, so a window with equal start and end disables both directions.
    if (t <= w.start) m.time = w.start, m.backEnabled = false;
    if (t >= w.end) m.time = w.end, m.forwardEnabled = false;
    return m;
}

double DatePickerDay(double t)
{
    const double day = std::trunc(t);
    return day == 0 ? 1.0 : day;
}

double TimeOfDay(double t) { return std::fabs(t - std::trunc(t)); }

std::string WeatherTimeLabel(double t)
{
    if (!std::isfinite(t) || t < -657434 || t > 2958465) return {};
    // Whole minutes, then the civil date of the day count (days since 1899-12-30 = 25569 days before 1970).
    const long long minutes = std::llround(t * 1440.0);
    // Rounds down for negative counts too: minute -1 becomes day -1, minute 1439.
    long long days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    const long long minuteOfDay = minutes - days * 1440;
    days -= 25569;
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    // The year is counted from March, so January and February belong to the next one. For 39484.5,
    // y is 2007 and m is 2 here, and the label reads 2008-02-06 12:00.
    if (m <= 2) ++y;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", static_cast<int>(y), static_cast<int>(m), static_cast<int>(d),
                  static_cast<int>(minuteOfDay / 60), static_cast<int>(minuteOfDay % 60));
    return text;
}

WeatherTimeState WeatherTimeStateOf(const std::optional<WeatherTimeWindow>& w, double now)
{
    WeatherTimeState s;
    if (!w) return s;
    s.startLabel = WeatherTimeLabel(w->start);
    s.endLabel = WeatherTimeLabel(w->end);
    s.datePicker = DatePickerDay(w->display);
    s.timePicker = TimeOfDay(w->display);
    s.maximum = TrackMaximum(*w);
    s.position = TrackPosition(*w, w->display);
    s.labels = true;
    if (w->start != w->end) {
        s.pickers = s.track = true;
        s.now = !(now < w->start || now > w->end);
        // Exact comparison works at the limits because ClampWeatherTime assigns the bounds
        // themselves.
        s.stepBack = w->display != w->start;
        s.stepForward = w->display != w->end;
    }
    return s;
}

}  // namespace orveld
