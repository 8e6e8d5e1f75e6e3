// Route monitoring: follows own ship along the monitored route (Route1) - waypoint switching at the
// wheel-over line, cross-track distance, course to steer, distance and time to the wheel-over line and to
// the selected waypoint, ETA and wheel-over time, the texts of the waypoint panel, and the route alerts
// (262 new waypoint, 540/541 wheel-over warnings, 271/560 final waypoint, 567 track end, 261 off track,
// 563 course difference). Also the activation and release of the monitored route, the weather-routing
// data of both route buffers and the critical-point alerts.
//
// The field names of the route record differ from the words used here: wheel-over point = turn_start,
// turn end = turn_end, leg XTD limit = lane, turn radius = turn_radius, leg speed = speed, planned rate
// of turn = rot, scale at the waypoint = chart_scale, route edit state = state, route defaults def_speed,
// def_lane and def_turn, critical point kind/value/alerted = cp_type/cp_value/cp_alerted.
//
// RouteMonitorShared holds the values other parts of the main window own (flags, own ship, countdowns):
// the caller copies them in before a call and takes the outputs back after it. Everything else is the
// monitor's own state (RouteMonitorState). Distances and bearings are rhumb-line values (NM, degrees
// true). Every waypoint index is held inside the route (0 .. count - 1, at most 499) before it is read.
//
// Thread safety: main thread only. The output thread never reads this state: FillOutputRouteFields copies
// it into the output snapshot under the snapshot store's lock.
//
// Ownership: one program-wide monitor, routeMonitor(); resetRouteMonitorForTesting() puts it back to
// its start. The host and alert pointers are not owned.
//
// Example:
//   RouteMonitor& m = routeMonitor();
//   m.shared.OwnShipPos = fix;  m.shared.OwnSog = 12;  ...
//   m.MonitorRoute();                 // every 100 ms tick while RouteActivated
//   panel.Show(m.state.panel);
#pragma once

#include "chartprogram/common/LegSections.h"
#include "chartprogram/common/RouteTypes.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace orveld {

struct OutputSnapshot;

// The alert manager as route monitoring uses it; absent (null) means no alert manager.
class RouteAlerts {
public:
    virtual ~RouteAlerts() = default;
    virtual void RaiseAlert(int sourceId, int alertId, const std::string& text) = 0;
    virtual void ClearAlert(int sourceId, int alertId) = 0;
    virtual void EscalateAlert(int sourceId, int alertId, int level, int newAlertId, int newSourceId,
                               const std::string& text) = 0;
    [[nodiscard]] virtual bool IsAlertActive(int alertId) const = 0;
};

// What route monitoring asks of the main window and the services around it; every default does nothing.
class RouteMonitorHost {
public:
    virtual ~RouteMonitorHost() = default;
    // MapView::SetScale on the main view (scale denominator).
    virtual void SetMainViewScale(int scale) {}
    // The sensor output's track-control command (kind, letter, value).
    virtual void ComposeTrackControlSentences(int kind, char letter, double value) {}
    // The far-off-track question (route editor and anti-grounding window hidden, pointer placed, OK/Cancel
    // box); true on OK.
    virtual bool AskFarOffTrack() { return false; }
    // The turn warning box of activation ("Warning !").
    virtual void ShowTurnWarning() {}
    // The release question; true on Yes. No: the caller's route drawing buttons go up.
    virtual bool AskReleaseRoute(const std::string& routeName) { return true; }
    virtual void ReleaseRouteDrawingButtons() {}
    // The route file of a route buffer (kind 1 primary, 2 secondary), and the deletion of the picked route.
    virtual void WriteRouteSentences(int kind) {}
    virtual void DeleteRoute() {}
    virtual void RefillWaypointGrid() {}
    // Activation shows the waypoint panel; release hides the check-waypoint panel and the ETA list.
    virtual void ShowWaypointPanel() {}
    virtual void ShowMainPanelForNoPosition() {}
    virtual void RedrawOverview() {}
    virtual void HideCheckWaypointPanel() {}
    virtual void HideEtaList() {}
    virtual void HideRoutingWindow() {}
    // The required time of arrival at waypoint index (C time), when one was entered in the route editor.
    [[nodiscard]] virtual std::optional<std::int64_t> RequiredArrivalTime(int waypoint) const { return std::nullopt; }
    // The ETA list's time base: 0 ship's time, 1 plus the zone, 2 zone and planned offset.
    [[nodiscard]] virtual int EtaTimeBase() const { return 0; }
    // Local time of a C time; nothing when it cannot be converted.
    [[nodiscard]] virtual std::optional<std::tm> LocalTime(std::int64_t t) const;
    // The route's remark (its information record after the fixed part), at most 4800 bytes; empty when
    // there is none.
    [[nodiscard]] virtual std::string ReadRouteRemark(std::uint32_t routeId) { return {}; }
    // The weather-routing manager: absent, or its slot 1/2 data.
    [[nodiscard]] virtual bool RoutingManagerExists() const { return false; }
    [[nodiscard]] virtual bool RoutingHasRouteData(int slot) const { return false; }
    // Loads "<program folder>/Routing/<name>.rsp" into the slot (an empty name empties it); false on failure.
    virtual bool RoutingLoadResponse(int slot, const std::string& name) { return true; }
    [[nodiscard]] virtual std::string RoutingLastError() const { return {}; }
    virtual void ShowMessagePanel(const std::string& title, const std::string& text) {}
    // The critical point's information record shown in the query dialog.
    virtual void ShowCriticalPointInfo(int slot) {}
};

// Settings of the main settings file that monitoring reads.
struct RouteMonitorSettings {
    int wol_dist = 0;                      // 0.01 NM; negative switches the wheel-over-line tests off
    bool alarm_wp = false;
    int tc_ap_type = 0;
    int tc_lane_delta = 0;
    int tc_warning = 0;
    bool track_course_as_cts = false;
    double emri_cts_smooth_distance = 0;   // NM
    bool off_course_alarm_enabled = false;
    double off_course_alarm_limit = 5.0;   // degrees
    bool wp_eta_curr = false;
    int wp_t_eta = 0;                      // hours
    int time_zone = 0;                     // units of 10 minutes
    bool select_wp_access = false;
    bool rt_activate = false;
    bool unit_3 = false;
    std::string endOfRouteText = "Last waypoint";   // the waypoint button on the last waypoint
};

// Values owned elsewhere in the main window, copied in before a call and back after it.
struct RouteMonitorShared {
    bool SystemReady = false;
    bool RouteReloadRequest = false;
    bool OverlayRedrawRequest = false;       // in and out
    int RouteChangeCountdown = 0;            // out (3 ends monitoring)
    bool RouteActivated = false;             // in and out (activation)
    bool ActivationRequested = false;
    int DeleteMode = 0;
    GeoPoint OwnShipPos;
    double OwnCog = 0, OwnSog = 0;           // degrees, knots
    double OwnCourse = 0;                    // heading when a heading sensor gives it, else COG
    bool PositionValid = false;
    bool IntegratedNavigation = true;
    char AutopilotMode = '-';
    int TrackModeRequest = 0;                // in and out
    bool NoAlarmChecked = false;             // ckNoAlarm
    std::int64_t ShipClock = 0;              // C time
};

// Values for the output sentences.
struct SteeringValues {
    double trackCourse = 0;
    double nextCourse = -1;     // -1 on the last leg
    double distToWol = 0;       // NM
    double timeToWol = -1;      // hours; -1 at speed 0
    double crossTrack = 0;      // NM, positive right of track
    double xtdLimit = 0;        // NM
    double deviation = 0;       // degrees, -180 .. 180
};

// The texts and values of the waypoint panel (WpPanel) after the last call.
struct WpPanelTexts {
    std::string btnWpEta;           // "wp %d" or the end-of-route text
    std::string routeName;          // pnRouteName
    bool routeNameHighlighted = false;
    std::string txDTGend;           // distance to the selected waypoint
    std::string ctsCaption;         // "To WOL %d " / "To WOP %d "
    std::string txCTS;              // "%05.1f°"
    std::string txCTS2;             // next course "%05.1f °" or "---"
    std::string txCTS2X;            // next course "%03.0f°" or "---"
    std::string txROT;
    std::string txDTGwp;            // distance to the wheel-over line
    std::string txTTG;
    std::string txETA;
    bool etaRtaColour = false;      // the ETA shows the speed for a required time of arrival
    std::string txXTE;
    std::string txXTEXnm;           // "m" or "NM"
    std::string txDev;
    double deviation = 0;           // the arrow's angle (degrees)
    double crossTrack = 0;          // the bar
    double xtdLimitHundredths = 0;  // XTD limit, 0.01 NM
};

struct RouteMonitorState {
    int ActiveWp = 0;
    int SelectedWaypoint = -1;
    bool TurnCommanded = false;
    bool OnTurnArc = false;
    float DistToWol = 0;
    float DistToSelectedWp = 0;
    float TurnRemaining = 0;
    float BearingToWop = 0;
    float ArcCourse = 0;
    float CourseToSteer = 0;
    double CrossTrack = 0;
    int WheelOverTime = -1;
    int AlertHoldOff = 0;
    int ActivationCycles = 0;
    bool CourseDiffRaised = false;
    bool ReactivationRequested = false;
    GeoPoint WolPoint;
    SteeringValues SteeringData;
    bool ToWpAbeam = false;
    bool WithinWolDist = false;
    bool WolCrossed = false;
    bool WolPerpendicular = false;
    bool FinalWpPassed = false;
    int ShownNameWp = -1;
    bool OffTrackRaised = false;
    bool FirstWarningRaised = false;
    bool LastWarningRaised = false;
    bool TrackEndRaised = false;
    int FirstWarningSecs = 60;
    int LastWarningSecs = 30;
    bool RouteTurnsOk = true;
    int WptSendCountdown = 60;     // 0: the route and waypoint sentences go out on the next output cycle
    bool WptSendRequested = false; // set with WptSendCountdown = 0 until the snapshot takes it
    bool RoutingRefresh2 = false;  // the alternative route's routing data is to be looked at again
    std::string CritPointText;
    int LastCritPoint = 0;
    WpPanelTexts panel;
    LegSectionCache legCache;
};

// The two wheel-over warning times (seconds) of a tc_warning value and autopilot type.
void WheelOverWarningTimes(int tc_warning, int tc_ap_type, int* firstSecs, int* lastSecs);

// The cross-track factor of tc_lane_delta 0..5 (100 for other values).
[[nodiscard]] int CrossTrackFactor(int tc_lane_delta);

// A "{SW}" ticket of a route remark names a file of the routing folder: only letters, digits, '-' and '_'.
[[nodiscard]] bool PlainRoutingTicket(const std::string& ticket);

// The value of a remark tag ("{SW}" ...): the text after the tag up to the next CR LF; empty when absent.
[[nodiscard]] std::string RemarkTagValue(const std::string& remark, const std::string& tag);

class RouteMonitor {
public:
    RouteMonitorSettings settings;
    RouteMonitorShared shared;
    RouteMonitorState state;
    RouteAlerts* alerts = nullptr;          // null: no alert manager
    RouteMonitorHost* host = nullptr;       // null: a do-nothing host

    // One monitoring cycle over Route1 (the 100 ms tick while RouteActivated).
    void MonitorRoute();
    // The next stop from ActiveWp on (a waypoint with a delay), else the last waypoint.
    int FindNextMonitoredWaypoint();

    // Prepares the monitored route after a load, change or swap (EditedRoute tells which buffer was loaded).
    void ActivateRoute();
    // Releases the monitored route; false when the operator declined.
    bool DeselectMonitoredRoute();
    // Loads or drops the weather-routing responses of both route buffers.
    void SyncRoutingData();
    // The alert of one critical point (slot 0..499 a waypoint, 501.. a critical point).
    void CheckCriticalPoints(int index, bool isWaypoint);
    // The 10 s tick's walk: every waypoint from ActiveWp on, then the critical points not yet alerted.
    void CheckAllCriticalPoints();

    // XTD limit of the current leg in 0.01 NM (leg's own or the route default).
    [[nodiscard]] int CurrentXtdLimit() const;

private:
    RouteMonitorHost& hostRef();
    void raise(int source, int id, const std::string& text);
    void clear(int source, int id);
    void panelTexts(const R_typ& route, double legCourse, double nextCourse, double prevCourse, double turn);
    void alertsStep(const R_typ& route, double legCourse, int xtdLimit);
};

[[nodiscard]] RouteMonitor& routeMonitor();
void resetRouteMonitorForTesting();

// The route-monitoring fields of the output snapshot from the monitor and the monitored route.
void FillOutputRouteFields(OutputSnapshot& s, RouteMonitor& monitor, const R_typ& route);

}  // namespace orveld
