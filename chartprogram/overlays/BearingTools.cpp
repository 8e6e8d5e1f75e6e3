/*
 * Keeps the bearing, EBL, VRM and panel state of the measuring tools in a single file-level record
 * and changes it in response to control events. Click and change handlers read the current flags
 * from that record, write the new ones back, and mostly return a caption or whether the input was
 * accepted. Typed text passes through one number reader, and EBL input from the knob, up-down and
 * edit field meets in one clamp. The check-waypoint panel stands apart: its texts are worked out
 * from the inputs passed in, without touching the record.
 */
#include "chartprogram/overlays/BearingTools.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/overlays/ObjectEditing.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orveld {

namespace {
BearingToolState g_state;
constexpr double kMetresPerNm = 1852.0;
}  // namespace

BearingToolState& bearingToolState() { return g_state; }
// Assigns into the existing object, so references obtained earlier from bearingToolState() stay
// valid and see the start values.
void resetBearingToolStateForTesting() { g_state = BearingToolState{}; }

// Copies the leading number into a buffer with a normalised decimal point, then converts it. A
// second separator ends the number, so "1.234,5" gives 1.234; "-.5" gives -0.5, while a lone sign
// or point gives nothing.
std::optional<double> LeadingTypedNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
    bool digits = false, separator = false;
    for (; i < text.size() && number.size() < 32; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if ((c == '.' || c == ',') && !separator) {
            number += '.';
            separator = true;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    // The text holds only digits, one point and a sign: strtod in the "C" manner cannot go wrong on it.
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

double ClampEblBearing(double degrees) {
    if (!(degrees >= 0)) return 0;   // below 0 or not a number
    // Positive infinity also ends up here as 359.9.
    if (degrees > 359.95) return 359.9;
    return degrees;
}

// Steps are in NM even in metres mode: 0.0005399 NM is about 1 m, so the three steps are roughly
// 100 m, 10 m and 1 m. The thresholds compare NM in both modes, and the sign of the range does not
// matter.
double VrmStep(double rangeNm, bool metres) {
    const double r = std::fabs(rangeNm);
    if (metres) {
        if (r >= 1.0) return 0.05399;
        if (r >= 0.1) return 0.005399;
        return 0.0005399;
    }
    if (r >= 240.0) return 1.0;
    if (r >= 24.0) return 0.1;
    return 0.01;
}

void udEBLChangingEx(double tenths) {
    // Does not look at EblInputSource; the knob handler relies on this to store its value while
    // the source is 1.
    g_state.EblBearing = ClampEblBearing(tenths * 0.1);
}

std::optional<int> iKnobEBLPositionChange(double knobDegrees) {
    // A knob value that is not finite is refused here, because the clamp would turn it into a
    // valid-looking bearing.
    if (g_state.EblInputSource != 1 || !std::isfinite(knobDegrees)) return std::nullopt;
    const double clamped = ClampEblBearing(knobDegrees);
    // Adding half a tenth before truncating rounds to the nearest tenth: 45.67 gives 457, and the
    // stored bearing becomes 45.7, matching the returned position.
    const int tenths = static_cast<int>((clamped + 0.05) * 10);
    udEBLChangingEx(tenths);
    return tenths;
}

bool edEBLChange(std::string_view text) {
    if (g_state.EblInputSource != 3) return false;
    const auto value = LeadingTypedNumber(text);
    if (!value) return false;
    g_state.EblBearing = ClampEblBearing(*value);
    return true;
}

void udVRMChangingEx(bool up) {
    // The step is chosen from the range before the move: in NM mode 24.0 goes down by 0.1 to 23.9,
    // and the next step down is 0.01.
    const double step = VrmStep(g_state.VrmRange, g_state.EblVrmMetres);
    g_state.VrmRange += up ? step : -step;
}

bool edVRMChange(std::string_view text, bool focused) {
    if (!focused) return false;
    const auto value = LeadingTypedNumber(text);
    if (!value) return false;
    // The record holds NM in both modes, so typed metres are converted: "926" is stored as 0.5.
    g_state.VrmRange = g_state.EblVrmMetres ? *value / kMetresPerNm : *value;
    return true;
}

namespace {
std::string metresCaption(bool metres) { return metres ? "m" : "NM"; }
std::string relativeCaption(bool relative) { return relative ? "R" : "T"; }
}  // namespace

std::string btnBrgNmXClick() {
    g_state.CursorDistanceMetres = !g_state.CursorDistanceMetres;
    return metresCaption(g_state.CursorDistanceMetres);
}

std::string btnEblNmXClick() {
    g_state.EblVrmMetres = !g_state.EblVrmMetres;
    return metresCaption(g_state.EblVrmMetres);
}

std::string btnRouteNmClick() {
    g_state.RouteDistanceMetres = !g_state.RouteDistanceMetres;
    return metresCaption(g_state.RouteDistanceMetres);
}

std::string btnBearTRClick(bool headingAvailable) {
    // Without a heading the result is true bearing whatever the flag was, so losing the heading
    // while relative cannot leave the switch stuck on "R".
    g_state.CursorBearingRelative = !g_state.CursorBearingRelative && headingAvailable;
    return relativeCaption(g_state.CursorBearingRelative);
}

std::string btnEblTrueXClick(bool headingAvailable) {
    g_state.EblRelative = !g_state.EblRelative && headingAvailable;
    return relativeCaption(g_state.EblRelative);
}

std::string btnWindKnotClick() {
    g_state.WindSpeedMs = !g_state.WindSpeedMs;
    // This caption names the unit opposite to the flag, unlike the distance buttons, which name
    // the unit now set.
    return g_state.WindSpeedMs ? "kn" : "m/s";
}

std::string btnVRMClick(int n) {
    // An index outside the pair changes nothing and gives an empty caption.
    if (n < 0 || n > 1) return {};
    EblVrmMarker& m = g_state.vrm[static_cast<std::size_t>(n)];
    m.metric = !m.metric;
    bool kilometres = false;
    // The caption follows the unit the formatter reports, not the flag just toggled. The text is
    // picked up from ScratchText straight after the call, before another formatting can replace
    // it.
    const bool metric = FormatDepthOrDistance(m.metric, kilometres, m.value);
    m.readout = ScratchText;
    m.unitCaption = metric ? "m" : "NM";
    return m.unitCaption;
}

void GpsPanelClick() { g_state.GpsPanelXVisible = !g_state.GpsPanelXVisible; }

void CursPanelXClick() { g_state.CursPanelVariant = (g_state.CursPanelVariant + 1) % 4; }

void BrgPanelXClick() {
    g_state.BrgPanelVariant = (g_state.BrgPanelVariant + 1) % 3;
    // Entering the typed-input variant starts from bearing 0 and 1 NM with the up-down as source,
    // discarding the earlier values.
    if (g_state.BrgPanelVariant == 2) {
        g_state.EblBearing = 0;
        g_state.VrmRange = 1.0;
        g_state.EblInputSource = 2;
    }
}

void WpPanelClick() { g_state.WpPanelEnlarged = !g_state.WpPanelEnlarged; }

namespace {
void switchEtaCpa() {
    const bool before = g_state.show_bearing_cpa;
    g_state.show_bearing_cpa = !before;
    // The flag flips even while the line starts at a point, but then the ETA panel stays shown;
    // otherwise exactly one of the two panels follows the new flag.
    const bool eta = before || g_state.BearingFromPoint;
    g_state.EtaPanelVisible = eta;
    g_state.CpaPanelVisible = !eta;
}
}  // namespace

void txEtaEtaClick() {
    if (g_state.BearingFromPoint) return;
    switchEtaCpa();
}

void txCpaCpaClick() { switchEtaCpa(); }

void BearingExecute(bool down, double ownSogKnots) {
    g_state.BearingBtn = down;
    g_state.BearingFromPoint = false;
    g_state.BearingEndFixed = false;
    EndIndexLineTool();
    if (down) {
        // At 1 knot or less the two panels keep the visibility they had.
        if (ownSogKnots > 1.0) {
            g_state.EtaPanelVisible = !g_state.show_bearing_cpa;
            g_state.CpaPanelVisible = g_state.show_bearing_cpa;
        }
    } else {
        g_state.edCross.clear();
        g_state.CrossPanelVisible = false;
        g_state.EtaPanelVisible = false;
        g_state.CpaPanelVisible = false;
    }
    g_state.BrgPanelVariant = 0;
}

// Closes the lit marker of the chosen pair and hands the LED to its partner if that is open.
// Otherwise selection falls to the lit marker of the other pair, or to 0. With EBL 1 lit and EBL 2
// open, closing selects 2; with EBL 2 closed and VRM 1 lit, it selects 3.
void CloseEblVrm(bool vrm) {
    auto& pair = vrm ? g_state.vrm : g_state.ebl;
    const int base = vrm ? 3 : 1;
    const auto selectOther = [vrm] {
        const auto& other = vrm ? g_state.ebl : g_state.vrm;
        const int otherBase = vrm ? 1 : 3;
        g_state.SelectedEblVrm = other[0].ledLit ? otherBase : other[1].ledLit ? otherBase + 1 : 0;
    };
    if (pair[0].ledLit) {
        pair[0].panelVisible = false;
        pair[0].ledLit = false;
        if (pair[1].panelVisible) {
            pair[1].ledLit = true;
            g_state.SelectedEblVrm = base + 1;
        } else {
            selectOther();   // the closed marker is no longer selected
        }
    } else if (pair[1].ledLit) {
        pair[1].panelVisible = false;
        pair[1].ledLit = false;
        if (pair[0].panelVisible) {
            pair[0].ledLit = true;
            g_state.SelectedEblVrm = base;
        } else {
            selectOther();
        }
    } else {
        selectOther();
    }
}

// Repeated calls open the first marker, then the second, then alternate between them: for VRM the
// selection runs 3, 4, 3, 4. The other pair's LEDs are left alone, so CloseEblVrm can fall back to
// them.
void OpenOrSwitchEblVrm(bool vrm) {
    auto& pair = vrm ? g_state.vrm : g_state.ebl;
    const int base = vrm ? 3 : 1;
    const auto open = [vrm](EblVrmMarker& m) {
        m.panelVisible = true;
        m.value = 0;
        m.readout = vrm ? "0.00" : "0.0";
        m.offset = false;
    };
    if (!pair[0].panelVisible) {
        open(pair[0]);
        pair[0].ledLit = true;
    } else if (!pair[1].panelVisible) {
        open(pair[1]);
        pair[0].ledLit = false;
    } else {
        pair[0].ledLit = !pair[0].ledLit;
    }
    // Keeps exactly one LED of the pair lit after each call.
    pair[1].ledLit = !pair[0].ledLit;
    g_state.SelectedEblVrm = pair[0].ledLit ? base : base + 1;
}

CheckWpTexts UpdateCheckWpPanel(const CheckWpInputs& in) {
    CheckWpTexts t;
    double speed = (in.speedTenths >= 0 ? in.speedTenths : in.upDownPosition) * 0.1;
    // The floor of 0.1 kn keeps the divisions by speed below finite when the chosen setting is
    // zero or negative.
    if (!(speed > 0)) speed = 0.1;
    char text[64];
    std::snprintf(text, sizeof text, "WP%d", in.first + 1);
    t.txChkWp3 = text;
    std::snprintf(text, sizeof text, "WP%d", in.last + 1);
    t.txChkWp4 = text;
    const int legs = static_cast<int>(in.legLengthNm.size());
    // The legs from a waypoint up to another (indexes outside the route count nothing).
    const auto legsBetween = [&](int from, int to) {
        double sum = 0;
        for (int i = std::max(from, 0); i < to && i < legs; ++i) sum += in.legLengthNm[static_cast<std::size_t>(i)];
        return sum;
    };
    const double distance = 0.05 + legsBetween(in.first, in.last);
    std::snprintf(text, sizeof text, "%.1f NM", distance);
    t.txChkWp8 = text;
    std::snprintf(text, sizeof text, "%.1f kn", speed);
    t.edChkWp = text;
    char duration[kDurationTextSize];
    FormatDuration(static_cast<float>(distance), static_cast<float>(speed), duration, false);
    std::string ttg = duration;
    while (!ttg.empty() && ttg.back() == ' ') ttg.pop_back();
    while (!ttg.empty() && ttg.front() == ' ') ttg.erase(ttg.begin());
    t.txChkWp7 = ttg;
    // Set before the early return, so an inactive route shows dashes for both ETAs.
    t.txChkWp5 = t.txChkWp6 = "---";
    if (!in.routeActivated) return t;
    const int currentLeg = in.inTurn ? in.activeWp - 1 : in.activeWp;
    const auto eta = [&](int wp) -> std::string {
        // Waypoints before the active one are already behind the ship and get no ETA.
        if (wp < in.activeWp) return "---";
        const double togo = in.distanceToActiveNm + legsBetween(currentLeg, wp);
        std::time_t at = in.now + static_cast<std::time_t>(togo / speed * 3600.0);
        if (in.etaBase == 1) at += static_cast<std::time_t>(in.timeZoneTenMinutes) * 600;
        // The zone value is what must be added to local time to reach UTC, so the target zone's
        // hours are subtracted. Ship's time 12:00 with -12 ten-minute units is 10:00 UTC, and with
        // wpTEtaHours -3 it becomes 13:00.
        if (in.etaBase == 2) at += static_cast<std::time_t>(in.timeZoneTenMinutes) * 600 - static_cast<std::time_t>(in.wpTEtaHours) * 3600;
        std::tm tm{};
        // The shift is already in the time value, so it is split as UTC to avoid adding the
        // computer's own zone.
        if (gmtime_r(&at, &tm) == nullptr) return "---";
        char hhmm[16];
        std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", tm.tm_hour, tm.tm_min);
        return hhmm;
    };
    t.txChkWp5 = eta(in.first);
    t.txChkWp6 = eta(in.last);
    return t;
}

std::string EtaBaseLabel(int base, int wpTEtaHours) {
    if (base == 1) return "ETA (UTC):";
    if (base == 2) {
        char text[32];
        // "%d" prints a minus but no plus, hence the separate format: 2 gives "ETA (+2):" and -3
        // gives "ETA (-3):".
        if (wpTEtaHours >= 0) std::snprintf(text, sizeof text, "ETA (+%d):", wpTEtaHours);
        else std::snprintf(text, sizeof text, "ETA (%d):", wpTEtaHours);
        return text;
    }
    return "ETA:";
}

}  // namespace orveld
