/*
 * Holds the logic behind several panels: dead-reckoning course and speed entry, manual position
 * offsets, the autopilot track and heading buttons, and the distance, CPA and time texts for the
 * cursor. The first three keep their state in file-wide objects reached through accessor
 * functions; the cursor functions compute texts from their arguments. Typed text is parsed into an
 * up-down position and passed to the same handler the up-down uses, so both inputs share one path
 * of limits. The track button also reads the route monitor's state and the monitored route, and
 * commands track control only when no check has refused.
 */
#include "chartprogram/overlays/RoutePanels.h"

#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/Cpa.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/OutputInterfaces.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/sensors/TrackControl.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cctype>
#include <cstdlib>

namespace orveld {
namespace {

// Time after a key press during which the up-down handlers leave the edit text alone, so that
// typing is not overwritten.
constexpr std::int64_t kFieldGuardMs = 800;
constexpr double kOffsetStepDeg = 1.66666e-05;   // 0.001 minute of arc

// The buffer limits a result to 95 characters; longer text is cut off.
std::string fmt(const char* pattern, ...) {
    char text[96];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// A finite decimal number at the start of the text (point as decimal mark); nothing when there is none.
std::optional<double> leadingNumber(std::string_view text) {
    // The copy gives strtod the terminating zero that a string_view does not guarantee.
    std::string s(text);
    for (char& c : s)
        if (c == ',') c = '.';
    const char* begin = s.c_str();
    // Only digits, a sign and a point start a number here (strtod would also take "nan", "inf", hex).
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '.')) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(v)) return std::nullopt;
    return v;
}

DrPanel g_dr;
PositionOffsets g_offsets;
AutopilotHolds g_holds;

}  // namespace

DrPanel& drPanel() { return g_dr; }
PositionOffsets& positionOffsets() { return g_offsets; }
AutopilotHolds& autopilotHolds() { return g_holds; }

// Assigning fresh values keeps the objects in place, so references handed out earlier stay valid.
void resetRoutePanelsForTesting() {
    g_dr = DrPanel{};
    g_offsets = PositionOffsets{};
    g_holds = AutopilotHolds{};
}

// Stricter than leadingNumber: the whole text must be a number. "+5" gives 5 and "12,5" gives
// 12.5, while a half-typed "12," or a text such as "1-2" gives nothing, and the key handlers then
// keep the previous value.
std::optional<double> ParseDrFieldNumber(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.front() == ',' || text.back() == ',') return std::nullopt;
    std::string s;
    for (char c : text)
        if (c != '+') s += c;
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
    for (char& c : s)
        if (c == ',') c = '.';
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// With letter X the position is the course itself; with D it is an offset of at most 30 degrees
// from OwnHdt, shown with its sign, as in "+5". Any other letter returns before anything is
// stored.
void DrPanel::udDRcrsChangingEx(int value, std::int64_t nowMs) {
    int used = value;
    if (DrCourseLetter == 'X') {
        // Setting the position runs this handler again: 360 wraps to 0, -1 to 359.
        if (value >= 360) return udDRcrsChangingEx(0, nowMs);
        if (value < 0) return udDRcrsChangingEx(359, nowMs);
        DrCourse = value;
    } else if (DrCourseLetter == 'D') {
        used = std::clamp(value, -30, 30);
        DrCourse = OwnHdt + used;
    } else {
        return;
    }
    udDRcrs = value;
    if (nowMs - LastFieldKeyUp > kFieldGuardMs) edDRcrs = fmt(DrCourseLetter == 'D' && used >= 0 ? "+%d" : "%d", used);
}

// Positions count tenths of a knot: with X, 123 means 12.3 knots; with D, -15 means 1.5 knots
// below OwnStw.
void DrPanel::udDRspdChangingEx(int value, std::int64_t nowMs) {
    int used = value;
    if (DrSpeedLetter == 'X') {
        used = std::clamp(value, 0, 999);
        DrSpeed = used * 0.1;
    } else if (DrSpeedLetter == 'D') {
        used = std::clamp(value, -100, 100);
        DrSpeed = OwnStw + used * 0.1;
    } else {
        return;
    }
    udDRspd = value;
    if (nowMs - LastFieldKeyUp > kFieldGuardMs)
        edDRspd = fmt(DrSpeedLetter == 'D' && used >= 0 ? "+%.1f" : "%.1f", used * 0.1);
}

void DrPanel::edDRcrsKeyUp(std::string_view text, std::int64_t nowMs) {
    // Stamped before the handler runs with the same time, so the elapsed time is 0 there and the
    // typed text stays as it is.
    LastFieldKeyUp = nowMs;
    const std::optional<double> v = ParseDrFieldNumber(text);
    if (!v) return;
    // Rounds to the nearest whole degree, 12.5 becoming 13. The clamp spans the ranges of both
    // modes and keeps the cast to int within range.
    const int position = static_cast<int>(std::floor(std::clamp(*v, -30.0, 360.0) + 0.5));
    udDRcrsChangingEx(position, nowMs);
}

void DrPanel::edDRspdKeyUp(std::string_view text, std::int64_t nowMs) {
    LastFieldKeyUp = nowMs;
    const std::optional<double> v = ParseDrFieldNumber(text);
    if (!v) return;
    // Tenths are floored, not rounded: 12.37 becomes position 123, which is 12.3 knots.
    const int position = static_cast<int>(std::floor(std::clamp(*v * 10.0, -100.0, 999.0)));
    udDRspdChangingEx(position, nowMs);
}

void PositionOffsets::mePosOffsNChange(std::string_view text) {
    if (text.size() >= 8) {
        // In a text like "1.250' N" the letter sits at index 7 and the minutes fill the first five
        // characters. North and east are stored as positive degrees, south and west as negative.
        const char hemisphere = text[7];
        double minutes = 0;
        const std::optional<double> v = leadingNumber(text.substr(0, 5));
        if (v) minutes = *v;
        const double degrees = minutes / 60.0;
        switch (hemisphere) {
        case 'N': PosOffsetLat = degrees; mePosOffsN = std::string(text); break;
        case 'S': PosOffsetLat = -degrees; mePosOffsN = std::string(text); break;
        case 'E': PosOffsetLon = degrees; mePosOffsE = std::string(text); break;
        case 'W': PosOffsetLon = -degrees; mePosOffsE = std::string(text); break;
        default: break;
        }
    }
    // Runs for every text, including one too short to be parsed.
    ConsoleKeyMode = kConsoleKeysChart;
}

// Direction 1 steps up, any other value down. The new offset is formatted and read back through
// mePosOffsNChange, which stores the value rounded to 0.001 minute, so the slightly short step
// constant does not add up over many steps.
void PositionOffsets::udLatOffsChangingEx(int direction) {
    PosOffsetLat += direction == 1 ? kOffsetStepDeg : -kOffsetStepDeg;
    const std::string text = PosOffsetLat > 0 ? fmt("%5.3f' N", PosOffsetLat * 60) : fmt("%5.3f' S", std::fabs(PosOffsetLat) * 60);
    mePosOffsNChange(text);
}

void PositionOffsets::udLonOffsChangingEx(int direction) {
    PosOffsetLon += direction == 1 ? kOffsetStepDeg : -kOffsetStepDeg;
    const std::string text = PosOffsetLon > 0 ? fmt("%5.3f' E", PosOffsetLon * 60) : fmt("%5.3f' W", std::fabs(PosOffsetLon) * 60);
    mePosOffsNChange(text);
}

TrackButtonResult btnApTrackClick(const TrackButtonInputs& in, TrackControl& control, const OutputSnapshot& snapshot) {
    TrackButtonResult result;
    const int* t = in.sensorTimeouts;
    // 1. Sensors.
    if (t[0] < 0 || t[1] < 0 || t[4] < 0 || t[6] < 0 || (in.tc_class_AW && t[5] < 0)) {
        // Missing sensor data ends the checks here; the later checks collect their warnings so
        // that several can be reported together.
        result.warnings.push_back(26);
        return result;
    }
    bool refused = false;
    const RouteMonitor& m = routeMonitor();
    // 2. Speed.
    if (std::fabs(in.ownSog) < in.tc_speed_min) {
        result.warnings.push_back(23);
        refused = true;
    }
    // 3. Course.
    if (std::fabs(m.state.SteeringData.deviation) > in.tc_crs_delta) {
        result.warnings.push_back(24);
        refused = true;
    }
    // 4. Lane and approach, on the monitored route.
    const R_typ& r = Route1();
    const int count = std::clamp(r.count, 0, 500);
    if (count >= 2) {
        // At least 1, because the leg starts at the waypoint before: ActiveWp 0 is checked on the
        // leg from waypoint 0 to 1.
        const int a = std::clamp(m.state.ActiveWp, 1, count - 1);
        const WP_typ& from = r.wp[static_cast<std::size_t>(a - 1)];
        // A leg without its own limit uses the route default.
        const int limit = from.lane != 0 ? from.lane : r.def_lane;
        double d = 0, b = 0;
        RhumbLineDistanceBearing(d, b, in.ownShipPos, r.wp[static_cast<std::size_t>(a)].turn_start);
        double angle = std::fabs(b - from.leg_course);
        // Takes the shorter way round north: 350 against 10 degrees differs by 340, which becomes
        // 20 and passes the 30 degree test.
        if (angle > 180) angle = 360 - angle;
        // The factor scales the cross-track distance to the limit's unit of 0.01 NM: with factor
        // 100, 0.12 NM gives 12 and exceeds a limit of 10.
        if (std::fabs(CrossTrackFactor(in.tc_lane_delta) * m.state.CrossTrack) > limit || angle > 30) {
            result.warnings.push_back(25);
            refused = true;
        }
        // 5. Turns of the monitored route that cannot be sailed.
        for (int i = 0; i < count; ++i) {
            const WP_typ& w = r.wp[static_cast<std::size_t>(i)];
            // A waypoint with a delay is exempt. Each other flagged turn adds its own 16.
            if (w.turn_warn != 0 && w.delay == 0) {
                result.warnings.push_back(16);
                refused = true;
            }
        }
    } else {
        result.warnings.push_back(25);
        refused = true;
    }
    if (refused) return result;
    // 7 .. 10.
    g_holds.TrackCommandHold = 30;
    // The two holds exclude each other: each button starts its own and zeroes the other's before
    // sending its command.
    g_holds.HeadingCommandHold = 0;
    control.TrackCommand(snapshot);
    result.accepted = true;
    return result;
}

void btnApHdgClick(TrackControl& control, const OutputSnapshot& snapshot, bool withSender) {
    g_holds.HeadingCommandHold = 20;
    g_holds.TrackCommandHold = 0;
    if (withSender) g_holds.HeadingRequestSeconds = 5;
    control.HeadingCommand(snapshot);
}

DistanceBearingText ShowDistanceBearing(GeoPoint from, GeoPoint to, bool relative, double ownHdt, bool metric) {
    double d = 0, b = 0;
    RhumbLineDistanceBearing(d, b, from, to);
    if (relative) {
        b -= ownHdt;
        // Heading 350 and bearing 10 give -340, shown as 20 degrees relative.
        if (b < 0) b += 360;
    }
    DistanceBearingText out;
    out.bearing = fmt("%05.1f\xC2\xB0", b);
    bool km = false;
    const bool notNm = FormatDepthOrDistance(metric, km, d);
    out.distance = ScratchText;
    out.unit = !notNm ? "NM" : (km ? "km" : "m");
    return out;
}

CursorCpaText CursorCpa(GeoPoint own, double cogDeg, double sogKnots, GeoPoint cursor) {
    float tcpa = 0, cpa = 0;
    // The cursor enters as a target with zero speed, so the result is the ship's closest approach
    // to a fixed point.
    ComputeCpaTcpa({own, static_cast<float>(cogDeg), static_cast<float>(sogKnots)}, {cursor, 0.0f, 0.0f}, &tcpa, &cpa);
    CursorCpaText out;
    if (cpa == 0) out.cpa = "-.-- NM";
    else if (cpa >= 1000) out.cpa = ">1000 NM";
    else out.cpa = fmt("%.2f NM", cpa);
    // Minutes up to 120, then hours: 150 shows as "2.5 h.". The 30000 minute bound equals 500
    // hours, and a negative value means the closest point is already behind.
    const double m = tcpa;
    if (m == 0) out.tcpa = "-.- min";
    else if (std::fabs(m) < 120) out.tcpa = fmt("%.1f min", m);
    else if (std::fabs(m) < 30000) out.tcpa = fmt("%.1f h.", m / 60);
    else out.tcpa = m > 0 ? ">500 h." : "<-500 h.";
    return out;
}

std::string CursorTimeText(double distanceNm, double sogKnots, bool fixedOrigin, int etaHour, int etaMinute) {
    // Written as a negated test so that a NaN speed also gives an empty text; it also keeps the
    // division away from zero.
    if (!(sogKnots > 1)) return {};
    const double t = distanceNm / sogKnots;
    // 6 NM at 12 knots is 0.5 hours and shows as "30 min."; otherwise the caller's ready-made ETA
    // is printed and the distance has no effect.
    if (fixedOrigin) return t >= 1 ? fmt("%.1f  h.", t) : fmt("%d min.", static_cast<int>(t * 60));
    return fmt("ETA: %02d:%02d", etaHour, etaMinute);
}

}  // namespace orveld
