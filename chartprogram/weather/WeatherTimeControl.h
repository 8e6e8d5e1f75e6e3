// WeatherTimeControl: the arithmetic of the weather window's time control. Times are date values (days since
// 1899-12-30, the time of day as the fraction) in the weather manager's frame (ship's time). The track bar has
// one step per whole hour of the data's time window.
//
// Thread safety: plain values.
//
// Example:
//   WeatherTimeState s = WeatherTimeStateOf(window, ShipZoneTime());
//   WeatherTimeMove m = ClampWeatherTime(SteppedWeatherTime(window.display, WeatherTimeStep::BackDay), window);
#pragma once

#include <optional>
#include <string>

namespace orveld {

struct WeatherTimeWindow {
    double start = 0;
    double end = 0;
    double display = 0;
};

enum class WeatherTimeStep { BackDay, Back, Forward, ForwardDay };

// floor(days x 24), never below 0 (a small tolerance keeps 5 h from reading as 4.999...).
[[nodiscard]] int WholeHours(double days);
// The track bar's maximum and the position of a time, clamped to 0..maximum.
[[nodiscard]] int TrackMaximum(const WeatherTimeWindow& w);
[[nodiscard]] int TrackPosition(const WeatherTimeWindow& w, double t);
// The time a track bar position stands for: 0 the start, the maximum the end, else start + position hours.
// Positions outside 0..maximum are clamped first.
[[nodiscard]] double TimeOfTrackPosition(const WeatherTimeWindow& w, int position);
[[nodiscard]] double SteppedWeatherTime(double display, WeatherTimeStep step);

struct WeatherTimeMove {
    double time = 0;
    bool backEnabled = true;
    bool forwardEnabled = true;
};
[[nodiscard]] WeatherTimeMove ClampWeatherTime(double t, const WeatherTimeWindow& w);

// The date picker's day (whole days; day 1 when that is 0) and the time picker's time of day.
[[nodiscard]] double DatePickerDay(double t);
[[nodiscard]] double TimeOfDay(double t);

// "yyyy-mm-dd hh:mm" of a date value (the labels under the track bar).
[[nodiscard]] std::string WeatherTimeLabel(double t);

// What a refresh shows. Without a window (no data) everything is disabled.
struct WeatherTimeState {
    bool stepBack = false, stepForward = false, pickers = false, now = false, track = false, labels = false;
    int maximum = 0, position = 0;
    double datePicker = 1, timePicker = 0;
    std::string startLabel, endLabel;
};
[[nodiscard]] WeatherTimeState WeatherTimeStateOf(const std::optional<WeatherTimeWindow>& w, double now);

}  // namespace orveld
