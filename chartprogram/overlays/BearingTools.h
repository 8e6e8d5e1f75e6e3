// BearingTools: the navigator's measuring tools of the chart window as one program-wide record, and the
// logic of their controls, free of Qt Widgets:
//   - the bearing tool (Bearing button pair): the typed bearing EblBearing (degrees, 0 .. 359.9) and range
//     VrmRange (NM) of the bearing panel's up-downs and edit fields, the origin and end flags
//     (BearingFromPoint, BearingEndFixed) with FromPoint/ToPoint kept by the chart clicks;
//   - EBL 1 and 2 and VRM 1 and 2 (panels pnEBL1.. pnVRM2 with their LEDs): bearing or range, offset
//     flag and origin; SelectedEblVrm tells which one the keypad acts on (0 none, 1 EBL 1, 2 EBL 2,
//     3 VRM 1, 4 VRM 2);
//   - the unit switches of the read-outs, the panel variants, the ETA/CPA switch;
//   - the inputs of the tool layers that are not part of the overlay context (external bearing, camera,
//     route-engine restriction, index line, the other station's mark).
// The Qt panels of the main window only turn their events into these calls and show the results.
//
// Typed values accept "." or "," as the decimal separator; a value that is not a number is refused (the
// previous value stays); EBL values are clamped to 0 .. 359.9.
//
// Thread safety: main thread only. Ownership: one record, bearingToolState();
// resetBearingToolStateForTesting() puts it back to its start.
//
// Example:
//   orveld::BearingToolState& b = orveld::bearingToolState();
//   b.EblVrmMetres = true;  b.VrmRange = 2.0;
//   orveld::udVRMChangingEx(true);              // 2.05399 NM
//   orveld::edVRMChange("1852");                // 1.0 NM
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>

#include <array>
#include <cstdint>
#include <ctime>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

namespace orveld {

// One EBL or VRM of the keypad panels.
struct EblVrmMarker {
    bool panelVisible = false;     // pnEBLn / pnVRMn shown
    bool ledLit = false;           // iLedEBLn / iLedVRMn: the keypad adjusts this one
    double value = 0;              // EBL: true bearing in degrees; VRM: range in NM
    bool offset = false;           // drawn from the offset origin instead of own ship
    GeoPoint origin;               // offset origin
    QPoint originScreen;           // its chart-bitmap point (refreshed after each chart picture)
    bool metric = false;           // VRM: the unit button reads "m"
    std::string readout;           // txEBLn / txVRMn
    std::string unitCaption = "NM";
};

struct BearingToolState {
    // --- the bearing tool ----------------------------------------------------------------------------
    bool BearingBtn = false;       // the Bearing button pair is down
    double EblBearing = 0;         // degrees, 0 .. 359.9
    double VrmRange = 1.0;         // NM
    int EblInputSource = 2;        // 1 knob, 2 up-down, 3 edit field
    bool BearingFromPoint = false; // the bearing line starts at FromPoint
    bool BearingEndFixed = false;  // the end no longer follows the cursor
    GeoPoint FromPoint;
    QPoint FromPointScreen;
    GeoPoint ToPoint;
    QPoint ToPointScreen;
    int BrgPanelVariant = 0;       // 0 BrgPanel, 1 BrgPanelX, 2 BrgPanelY (typed bearing and range)
    int CursPanelVariant = 0;      // 0 CursPanel, 1 CursPanelB, 2 CursPanelX, 3 CursPanelY
    bool GpsPanelXVisible = false;
    bool WpPanelEnlarged = false;  // pnWpCtsX instead of pnWpCts
    bool show_bearing_cpa = false; // with the bearing tool on, the CPA panel instead of the ETA panel
    bool EtaPanelVisible = false;
    bool CpaPanelVisible = false;
    std::string edCross;           // typed cross bearing (up to 3 characters)
    bool CrossPanelVisible = false;
    // Two bearing-display flags: a click switches the bearing (1) or range-ring (2) read-out to true.
    bool BearingClickSetsTrue = false;
    bool RangeClickSetsTrue = false;

    // --- unit flags of the read-outs ----------------------------------------------------------------
    bool CursorDistanceMetres = false;
    bool CursorBearingRelative = false;
    bool EblVrmMetres = false;
    bool EblRelative = false;
    bool RouteDistanceMetres = false;
    bool WindSpeedMs = false;      // the wind button reads "m/s" (speed shown in knots) when clear

    // --- EBL and VRM panels of the keypad -----------------------------------------------------------
    std::array<EblVrmMarker, 2> ebl;
    std::array<EblVrmMarker, 2> vrm;
    int SelectedEblVrm = 0;

    // --- inputs of the tool layers ------------------------------------------------------------------
    double ExternalBearing = 0;    // true bearing, degrees
    int ExternalBearingTtl = 0;    // seconds left; > 0 draws it
    bool CameraOn = false;
    int CameraState = 0;           // 3 or 7 show the field of view
    bool CameraOnlyInState7 = false;
    QPoint CameraPoint;            // the camera target's chart-bitmap point
    bool CameraAimPlaced = false;  // the aim has a position (before that the camera point means nothing)
    double CameraFovWidth = 0;     // degrees
    double CameraFovCentre = 0;    // true direction, degrees
    int RestrictionState = -1;     // route-engine restriction drawing: -1 off, 1 first end, 2 second end
    // Index-line tool. Its state (1 a new line from a route leg follows the cursor, 2 a stored line is
    // moved) is the chart editing's objectEditState().IndexLineState; these are what the layer needs.
    int IndexLineSubState = 1;     // state 2: 1 the end nearer the cursor goes to it, 2 the other end
    double IndexLineDirection = 0; // degrees, the direction recorded for the picked leg
    int IndexLineWaypoint = -1;    // the leg (its first waypoint's index in Route1) the line belongs to
    bool IndexLineForward = true;  // the route is followed forward (else the leg course is reversed)
    // The moved line's stored ends, 1/600000 degree: first latitude, first longitude, last latitude,
    // last longitude.
    std::array<std::int32_t, 4> IndexLineStored{};
    std::string IndexLineLabel;    // the offset text of state 1 as last drawn ("0.42 NM")
    bool NavtexMarksShown = false; // the NAVTEX button is down: the chart shows the NAVTEX positions
    bool StationMarkBlink = false; // the other station's mark shows (its point: OverlayState::RemoteMarkScreen)
    bool btnR2Down = false;        // the index line is drawn 2 pixels wide, else 3
    // What the bearing-tool layer computed last (overlay-bitmap points), for the drawing layer.
    QPoint ToolOrigin;
    QPoint ToolEnd;
    int ToolRadius = 0;
};

[[nodiscard]] BearingToolState& bearingToolState();
void resetBearingToolStateForTesting();

// The number at the start of a typed text ("12,5 NM" -> 12.5); "." and "," both separate decimals.
// Nothing when the text does not start with a finite number.
[[nodiscard]] std::optional<double> LeadingTypedNumber(std::string_view text);

// EBL values outside 0 .. 359.9 are clamped: above 359.95 gives 359.9, below 0 gives 0; NaN gives 0.
[[nodiscard]] double ClampEblBearing(double degrees);

// The up-down step of the VRM for a range (NM) in metres or NM mode.
[[nodiscard]] double VrmStep(double rangeNm, bool metres);

// udEBL: the up-down's new position in tenths of a degree.
void udEBLChangingEx(double tenths);
// The knob moved (only while the knob is the input source): the up-down value it gives, or nothing.
[[nodiscard]] std::optional<int> iKnobEBLPositionChange(double knobDegrees);
// edEBL: only while the edit field is the input source; false when the text was refused.
bool edEBLChange(std::string_view text);
// udVRM: one step up or down.
void udVRMChangingEx(bool up);
// edVRM: only while the edit field or up-down has the focus; the text is metres in metres mode.
bool edVRMChange(std::string_view text, bool focused = true);

// Unit switches: each toggles its flag and gives the new caption of its buttons.
std::string btnBrgNmXClick();
std::string btnEblNmXClick();
std::string btnRouteNmClick();
// True/relative switches: relative only while a heading is available; the caption "R" or "T".
std::string btnBearTRClick(bool headingAvailable);
std::string btnEblTrueXClick(bool headingAvailable);
std::string btnWindKnotClick();
// VRM n (0, 1) unit button: toggles the marker's unit; the caption is what the formatted range used.
std::string btnVRMClick(int n);

// Panel cycling.
void GpsPanelClick();
void CursPanelXClick();
void BrgPanelXClick();
void WpPanelClick();
// The ETA/CPA switch (txEtaEtaClick is ignored while BearingFromPoint).
void txEtaEtaClick();
void txCpaCpaClick();

// The state part of the Bearing button pair: down or up; ownSogKnots decides whether the ETA or CPA
// panel shows. Returns nothing; the panels follow EtaPanelVisible, CpaPanelVisible, CrossPanelVisible.
void BearingExecute(bool down, double ownSogKnots);

// The keypad's EBL and VRM panels: close the selected one (codes 10 and 30) and open or switch
// (codes 11 and 31); vrm chooses the pair.
void CloseEblVrm(bool vrm);
void OpenOrSwitchEblVrm(bool vrm);

// The check-waypoint panel: the texts for a check range of the monitored route.
struct CheckWpInputs {
    int speedTenths = -1;              // the argument (0.1 kn); -1 takes the up-down's position
    int upDownPosition = 0;            // udChkWp, 0 .. 1000
    int first = -1, last = -1;         // waypoint indexes of the check range
    std::vector<double> legLengthNm;   // leg i: from waypoint i to i + 1 (both length parts added)
    bool routeActivated = false;
    int activeWp = 0;
    bool inTurn = false;               // the ship is in the turn at ActiveWp
    double distanceToActiveNm = 0;     // the distance to go to the active waypoint
    std::time_t now = 0;               // ship's time (C time)
    int etaBase = 0;                   // 0 ship's time, 1 UTC, 2 the "wp_t_eta" zone
    int timeZoneTenMinutes = 0;        // "time_zone"
    int wpTEtaHours = 0;
};
struct CheckWpTexts {
    std::string txChkWp3, txChkWp4;    // "WP%d" of the two ends
    std::string txChkWp8;              // "%.1f NM"
    std::string edChkWp;               // "%.1f kn"
    std::string txChkWp7;              // time to go
    std::string txChkWp5, txChkWp6;    // ETAs "hh:mm" or "---"
};
[[nodiscard]] CheckWpTexts UpdateCheckWpPanel(const CheckWpInputs& in);

// The ETA label of the time base (0 ship's time, 1 UTC, 2 zone "wp_t_eta" hours).
[[nodiscard]] std::string EtaBaseLabel(int base, int wpTEtaHours);

}  // namespace orveld
