// Supervision: the main window's once-a-second work after start-up (the supervision branch of
// TForm1::iTimers1Timer3), one fixed sequence of 41 steps:
//    1 to 5    clock, track hold, second blink, zoom band test, synchronizer tick
//    6 to 16   control availability (query, tool bars, route editor, alert dialog, replay, calculator, docking)
//   17 to 18   radar heading, overview following
//   19 to 32   delays and requests (Delay: the action runs on the tick on which the value passes 1 -> 0)
//   33         wind and drift read-outs
//   34         targets: ageing, lost and removed targets (the sensor input's TargetAgeing)
//   35 to 36   autopilot panel orders, wheel-over control
//   37 to 39   message panel, edit boxes, event mark
//   40         the minute step: targets' past tracks, clock labels, display time, chart coverage,
//              track-control check and watchdog check
//   41         sensors and alerts: sensor time-outs and their actions, the alert manager's tick, heading and
//              position differences, dead-reckoning inputs, camera, replay, heartbeat, voyage data
//              recorder, radar messages, odometer
// Windows and services of later issues (route bar, route editor, docking, camera, weather, FTP, the
// synchronizer ...) are hooks; an empty hook is skipped. Alert calls go to the program's alert manager
// when it exists.
//
// A modal box inside a step runs a nested message loop; a second tick arriving meanwhile does nothing.
//
// Thread safety: main thread only.
//
// Example:
//   Supervision supervision(hooks, ownShipStep);
//   supervision.Tick();   // once a second after start-up
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/mainwindow/MainWindowState.h"

#include <functional>
#include <string>

namespace orveld {

class OwnShipStep;
struct OwnShipState;

// Counts every fresh counter of the own-ship state (seconds) that is above 0 down by one; 0 stays 0
// (the value just went stale) and -1 ("no value seen yet") stays -1.
void CountDownFreshCounters(OwnShipState& state);

// "Track Control not allowed" text of the first lost sensor (position 1, position 2, heading 1, heading 2,
// log, monitor); empty when none of them is lost.
[[nodiscard]] std::string MissingSensorText(const int (&timeouts)[24]);

// The radar overlay message of a code 95..99 and the seconds it stays; false for another code.
bool RadarMessageOf(int code, std::string* text, int* seconds, const std::string& lastError);

struct SupervisionHooks : HookSet<SupervisionHooks> {
    // 1. The ship time of the settings (RefreshShipTime).
    std::function<void()> RefreshShipTime;
    // 5. PraduSyncManager::Tick.
    std::function<void()> SynchronizerTick;
    // 6. The chart object inspector and the information-overlay inspector are hidden.
    std::function<void()> HideInspectors;
    // 7 to 14, 16: the route bar, symbol bar, line bar, route editor, alert dialog, replay button,
    // marine calculator and docking window rules (windows of later issues).
    std::function<void()> ControlAvailability;
    // 15. Hides the target dialog.
    std::function<void()> HideTargetDialog;
    // 18. Draws the overview frame; re-centres the overview on a box point and turns it (degrees).
    std::function<void()> DrawOverviewFrame;
    std::function<void(PixelPoint, int)> RecentreOverview;
    // Own ship's point in the overview box (MapView::GeoToScreenPoint on g_mini); false when unknown.
    std::function<bool(GeoPoint, PixelPoint*)> OverviewGeoToScreen;
    // 19. Closes one update bracket of g_map and of g_mini (without a forced redraw).
    std::function<void()> ReleaseViewBrackets;
    // 20. The planning station's route-send countdown (while its window is found).
    std::function<void()> PlanningStationTick;
    // 21, 25. The chart presentation applied again (with the text scale), SaveSettings(0).
    std::function<void()> ApplySettingsAgain;
    std::function<void()> ApplyChartPresentation;
    std::function<void()> SaveSettings;
    // 24. The route editor shows: the route sentences go out now and its grid is refilled.
    std::function<void()> RefreshWaypointGrid;
    // 26. RefreshActiveRouteLegs.
    std::function<void()> RefreshActiveRouteLegs;
    // 27. Route check: the panel, the results taken over and stored, the checks started.
    std::function<void()> HideCheckPanel;
    std::function<void(int)> TakeRouteCheckResults;    // 1 monitored, 2 alternative
    std::function<void()> StartRouteCheck;             // TForm1::StartRouteCheck on EditedRoute
    std::function<bool()> RouteCheckForward;           // the direction the check ran on
    // 29, 30 (31: IpRqPanel is the data panels' flag).
    std::function<void()> FtpQuit;
    std::function<void()> CloseStationLink;
    // 33. The wind rose shows; redraw it.
    std::function<void()> DrawWindRose;
    // 34. Ages the target table (TargetAgeing).
    std::function<void()> AgeTargets;
    // 35. The autopilot window's heading order and track-mode waypoint (IntegratedNavigation).
    std::function<void()> AutopilotOrders;
    // 37. The message panel (Part of the panel messages).
    std::function<void(int)> UpdateMessageCountdown;
    std::function<void()> HideMessagePanel;
    std::function<void()> ExpireMessageCountdown;
    // 38, 39. The numeric edit boxes get their values back; EventMarkBtn goes up.
    std::function<void()> RestoreEditBoxes;
    std::function<void()> ReleaseEventMark;
    // 40. Minute step.
    std::function<void()> DrawPastTrackDots;
    std::function<void()> MinuteRouteEditor;          // route editor grid and check-waypoint panel
    std::function<void(double, double)> SetDisplayTime;   // (local standard time, ship time) in days
    std::function<void()> OpenNetworkInput;
    std::function<bool()> TargetButtonsDown;          // AisBtn, Arpa1Btn or Arpa2Btn
    std::function<void()> UpdateEncUsageLog;
    std::function<bool(GeoPoint)> ChartInfoAt;        // MapView::GetChartInfoAtPosition on g_map
    std::function<void()> UpdateOverviewDangerSearch; // SetDangerSearchParams on g_mini
    std::function<void()> AutopilotToHeading;         // TForm1::btnApHdgClick(null)
    std::function<bool()> WatchdogWindowFound;        // "Orveldstart" or "Orveldstart7"
    // 41.
    std::function<void()> HideAutopilotWindow;
    std::function<void()> ClearSensorGrid;
    std::function<bool()> AlertSentenceWithinFiveSeconds;   // AlarmManager::IsWithinFiveSeconds
    std::function<void()> CameraStep;                 // the camera controller (only while present and on)
    std::function<bool()> ReplayWindowShown;
    std::function<void()> ReleaseTrackControl;        // step 17: btnApTrack off, WpPanel hidden ...
    std::function<void()> SetBearingsTrue;            // btnBearTRClick and btnEblTrueXClick (null)
    std::function<void()> CountDownRadarOwnShipData;
    std::function<void()> HideBrillPanel;
    std::function<void()> SetupPortRefresh;
    std::function<void()> ReplayStep;                 // with ReplayActive
    std::function<void()> AppendReplayRecord;         // without ReplayActive, with a valid position
    std::function<void()> RecordOwnTrack;
    std::function<bool()> HeartbeatPublished;
    std::function<void(int)> PublishHeartbeat;        // _S4UB
    std::function<void()> CountDownRouteOutput;       // RouteOutputCountdown of the composer
    std::function<void()> SendChartInfo;              // VDRDataCollector::SendChartInfo
    std::function<void(bool)> SetVdrBreak;            // break on the recorder port (when configured, open)
    std::function<std::string()> RadarLastError;
    std::function<void()> MonitorTypeQuery;           // the first tick after start-up asks the monitor
};

class Supervision {
public:
    Supervision(SupervisionHooks hooks, OwnShipStep& ownShip);

    SupervisionHooks& hooks() { return m_hooks; }

    // One tick (does nothing while one is running).
    void Tick();

    // Parts of the tick, callable alone.
    void ClockStep();
    void OverviewFollowing();
    void DelaysAndRequests();
    void WindReadouts();
    void MinuteStep();
    void TrackControlCheck();
    void WatchdogCheck();
    void SensorTimeouts();
    void SensorSteps();

private:
    void expired(int slot);
    void headingAndPositionDifference();
    void deadReckoningInputs();

    SupervisionHooks m_hooks;
    OwnShipStep& m_own;
    bool m_running = false;
};

}  // namespace orveld
