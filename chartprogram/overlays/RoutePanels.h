// The small panels beside the chart that feed values into the navigation and the route read-outs:
//   - dead reckoning (pnDR): course and speed up-downs and typed fields (DrCourse, DrSpeed);
//   - position offsets (OffsetPanel): minutes of arc north/south and east/west (PosOffsetLat/Lon);
//   - autopilot (ApPanel): the Track button's checks and the Heading button, through TrackControl;
//   - read-outs: bearing and distance between two positions, the cursor's ETA and CPA texts.
// Every handler works on plain state and returns texts; the main window shows them.
//
// Typed numbers take "." or "," as decimal mark; NaN, infinity and text that is not a number are refused.
//
// Thread safety: main thread only.
//
// Example:
//   DrPanel& dr = drPanel();
//   dr.edDRcrsKeyUp("12,5", nowMs);     // course 13 (rounded half up)
//   PositionOffsets& o = positionOffsets();
//   o.mePosOffsNChange("1.500' S");     // PosOffsetLat = -0.025
#pragma once

#include "chartprogram/common/ConsoleKeyMode.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

class TrackControl;
struct OutputSnapshot;

// A typed number with "." or "," as decimal mark ("+" signs dropped, blanks trimmed); nothing for an
// empty text, one that begins with "." or "," or ends with ",", and anything not a finite number.
[[nodiscard]] std::optional<double> ParseDrFieldNumber(std::string_view text);

struct DrPanel {
    char DrCourseLetter = 'X';   // 'X' set by hand, 'D' a correction to the heading / water speed
    char DrSpeedLetter = 'X';
    double DrCourse = 0;         // degrees
    double DrSpeed = 0;          // knots
    int udDRcrs = 0;             // up-down positions (course degrees, speed 0.1 kn)
    int udDRspd = 0;
    std::string edDRcrs;
    std::string edDRspd;
    std::int64_t LastFieldKeyUp = -1000000;   // ms; the main window arms its edit-restore delay on a key-up
    double OwnHdt = 0, OwnStw = 0;           // read when the letter is 'D'

    // The up-down handlers (value = new position); nowMs decides whether the field is rewritten.
    void udDRcrsChangingEx(int value, std::int64_t nowMs);
    void udDRspdChangingEx(int value, std::int64_t nowMs);
    // The typed fields' key-up.
    void edDRcrsKeyUp(std::string_view text, std::int64_t nowMs);
    void edDRspdKeyUp(std::string_view text, std::int64_t nowMs);
};

struct PositionOffsets {
    double PosOffsetLat = 0;     // degrees, north positive
    double PosOffsetLon = 0;     // degrees, east positive
    std::string mePosOffsN = "0.000' N";
    std::string mePosOffsE = "0.000' E";

    // Either field's change: minutes from the first five characters, hemisphere from the eighth.
    void mePosOffsNChange(std::string_view text);
    void mePosOffsNClick() { ConsoleKeyMode = kConsoleKeysNumeric; }
    void mePosOffsEClick() { ConsoleKeyMode = kConsoleKeysNumeric; }
    // One step of 0.001 minute up (direction 1) or down (anything else).
    void udLatOffsChangingEx(int direction);
    void udLonOffsChangingEx(int direction);
};

// What the Track button checks.
struct TrackButtonInputs {
    int sensorTimeouts[24] = {};   // SensorTimeouts: below 0 lost
    bool tc_class_AW = true;
    double tc_speed_min = 0;       // knots
    double tc_crs_delta = 0;       // degrees
    int tc_lane_delta = 0;
    int tc_ap_type = 0;
    double ownSog = 0;
    GeoPoint ownShipPos;
};

struct TrackButtonResult {
    bool accepted = false;
    std::vector<int> warnings;     // AuxText numbers of the boxes shown, in order
};

// The Track button (btnApTrackClick): the sensor, speed, course, lane and turn checks on the monitored
// route; on acceptance TrackControl sends the commands of the autopilot kind (`snapshot` carries the
// route fields).
TrackButtonResult btnApTrackClick(const TrackButtonInputs& in, TrackControl& control, const OutputSnapshot& snapshot);
// The Heading button (btnApHdgClick). withSender: the operator pressed it (the leaving of track mode is then
// taken as requested for HeadingRequestSeconds); without, the program asks for heading mode itself.
void btnApHdgClick(TrackControl& control, const OutputSnapshot& snapshot, bool withSender);

// Holds of the two buttons (seconds) and the heading request, counted by the supervision.
struct AutopilotHolds {
    int TrackCommandHold = 0;
    int HeadingCommandHold = 0;
    int HeadingRequestSeconds = -1;
};

// ---- read-outs ---------------------------------------------------------------------------------------

struct DistanceBearingText {
    std::string bearing;        // "%05.1f°"
    std::string distance;       // NM, km or m
    std::string unit;           // "NM", "km" or "m"
};
// Kinds 1 cursor, 2 bearing tool (relative to ownHdt when `relative`), 3 route panel.
[[nodiscard]] DistanceBearingText ShowDistanceBearing(GeoPoint from, GeoPoint to, bool relative, double ownHdt,
                                                      bool metric);
// The cursor's CPA and TCPA texts of own ship against the cursor as a fixed point (own ship above 1 kn).
struct CursorCpaText {
    std::string cpa;
    std::string tcpa;
};
[[nodiscard]] CursorCpaText CursorCpa(GeoPoint own, double cogDeg, double sogKnots, GeoPoint cursor);
// The cursor's time to go ("%.1f  h." / "%d min.") or ETA ("ETA: %02d:%02d", local hour and minute
// given by the caller) at the present speed; empty below 1 kn.
[[nodiscard]] std::string CursorTimeText(double distanceNm, double sogKnots, bool fixedOrigin, int etaHour, int etaMinute);

[[nodiscard]] DrPanel& drPanel();
[[nodiscard]] PositionOffsets& positionOffsets();
[[nodiscard]] AutopilotHolds& autopilotHolds();
void resetRoutePanelsForTesting();

}  // namespace orveld
