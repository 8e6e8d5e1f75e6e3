// TideValues: what the tide and stream window shows, without widgets: the chosen date and time from the
// chart's display time (GMT or the station's local time), the panels' texts, and the next high and low
// water after the chosen time over the chosen date and the next one.
//
// Times are OLE dates (days since 30 December 1899); a station's time difference is in hours, local time =
// GMT - difference.
//
// Thread safety: no state.
//
// Example:
//   const ChosenTideTime t = ChooseTideTime(displayTime, difference, gmt);
//   const TidePanels p = ComputeTidePanels(hlw, t);   // p.maxTide "14:55 4.80 m."
#pragma once

#include "platform/chartengine/GeoLegend.h"
#include "platform/chartengine/TideSeries.h"
#include "platform/geodesy/GeoPoint.h"

#include <optional>
#include <string>
#include <vector>

namespace orveld {

struct ChosenTideTime {
    int year = 0;
    int month = 0;
    int day = 0;
    double hours = 0;   // hour + minute / 60 (seconds dropped)
    [[nodiscard]] double date() const;   // OLE date of the day (0 for an impossible date)
};

// The display time taken to whole seconds, in local time minus difference / 24.
[[nodiscard]] ChosenTideTime ChooseTideTime(double displayTime, double difference, bool gmt);
// The date after moving the chosen date by the time difference when switching to GMT (toGmt) or to local.
[[nodiscard]] ChosenTideTime ConvertTideDate(const ChosenTideTime& chosen, double difference, bool toGmt);
// " %s  " and "(GMT)" or the local-time label.
[[nodiscard]] std::string TideCaption(const std::string& title, bool gmt, const std::string& localLabel);

// What the tide page says over an empty diagram: which station was taken (its name, else where it lies) and
// that it gives no heights for the date; without a station, that none was found.
[[nodiscard]] std::string TideNoHeightsText(const std::string& name, std::optional<GeoPoint> at);
inline constexpr const char* kNoTideStationText = "No tide station was found for the chart centre: there are no tide heights to show.";

// "%02d:%02d" of decimal hours.
[[nodiscard]] std::string TideTimeText(double hours);
// "%.2f m." or "---".
[[nodiscard]] std::string TideHeightText(std::optional<double> metres);
// "%02d:%02d %.2f m." of an event's time of day and height, or "---".
[[nodiscard]] std::string TideWaterText(const std::optional<chartengine::TideEvent>& event);
// "%.2f kn", "%.0f °" (degree sign in UTF-8), "Ebb"/"Flood"/"---".
[[nodiscard]] std::string StreamSpeedText(double knots);
[[nodiscard]] std::string StreamDirectionText(double degrees);
[[nodiscard]] std::string StreamStateText(int state);

struct NextWaters {
    std::optional<chartengine::TideEvent> high;
    std::optional<chartengine::TideEvent> low;
};
// The nearest high and the nearest low water at or after t0 (distance 0 counts; of equal distances the
// earlier listed stays). None of a kind: nullopt.
[[nodiscard]] NextWaters FindNextWaters(const std::vector<chartengine::TideEvent>& events, double t0);

struct TidePanels {
    bool ok = false;          // false: a calculator call failed, the panels keep what they showed
    std::string curTime;
    std::string curTide;
    std::string maxTide;
    std::string minTide;
};
// The tide page's values for a chosen time from a station's calculator (its port already set).
[[nodiscard]] TidePanels ComputeTidePanels(chartengine::TidalHlw& hlw, const ChosenTideTime& chosen);

struct StreamPanels {
    bool ok = false;
    bool stateShown = false;  // the type label and flood/ebb button: hidden for state 255
    std::string curTime;
    std::string direction;
    std::string speed;
    std::string state;
    int stateCode = chartengine::kStreamNone;
};
[[nodiscard]] StreamPanels ComputeStreamPanels(chartengine::StreamCalculator& calc, const ChosenTideTime& chosen);

}  // namespace orveld
