// MainWindowState: the program-wide state of the main window's lifetime, start-up, timers and own-ship
// step that other parts of the program read and write by name: the start-up flags, the screen and tool-bar
// facts, the display choices the ticks need (colour scheme, display mode, look-ahead), the
// supervision's delays and counters, the secondary timers' counters and the own-ship step's positions.
// The request flags of the 100 ms tick are RequestFlags.h; the own-ship sensor values are the sensor
// input's OwnShipState.
//
// Thread safety: main thread only (every timer handler runs there); no lock.
//
// Ownership: one program-wide instance, mainWindowState(); tests reset it with
// resetMainWindowStateForTesting().
//
// Example:
//   orveld::MainWindowState& w = orveld::mainWindowState();
//   if (w.PositionValid) ...;
//   w.supervision.SettingsApplyDelay.Arm(2);   // the chart presentation is applied again in 2 s
#pragma once

#include "chartprogram/common/ReferencePointOffsets.h"
#include "chartprogram/mainwindow/Delay.h"
#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

namespace orveld {

struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// The supervision's delays, requests and counters (the once-a-second tick).
struct SupervisionState {
    std::int64_t ShipClock = 0;      // C time of this tick
    std::tm ClockFields{};           // local time of ShipClock; the year holds its last two digits from 2000
    int LastClockMinute = -1;        // -1: the next tick runs the whole minute step; -999: without display time
    int TrackHoldSeconds = 0;
    Delay RouteBarIdleCountdown;
    Delay ViewReleaseCountdown;
    Delay SettingsApplyDelay;
    Delay SettingsSaveCountdown;
    Delay OverlayRedrawDelay;
    Delay WaypointGridRefreshDelay;
    bool PresentationApplyRequest = false;
    int RouteIndexRefreshCountdown = 0;
    int ChartChangeSeconds = -1;     // counts up while 0 or more; -1 stopped
    Delay FtpQuitCountdown;
    Delay LinkCloseCountdown;
    int AlertedCritPoint = 0;
    int MessageCountdown = -1;      // seconds before the message panel answers itself; -1 none
    Delay EditRestoreCountdown;
    Delay EventMarkWindow;
    bool TargetDialogCloseRequest = false;
    bool ZoomKeepsBand = false;
    float WindDisplaySum = -1.0f;    // -1 forces the wind read-outs to be written
    float DriftDisplaySum = -1.0f;
    // Sensors, targets and alerts.
    int LostTargetRangeNm = 0;       // 0 (off), 1, 2, 3, 5 or 10
    int MissingSensorMinutes = 0;
    int HeadingDiffCount = 0;
    int PositionDiffCount = 0;
    int HeadingPressGrace = -1;
    int TrackStopCountdown = -1;
    int HeartbeatCounter = 0;
    // The recorder's cycle counter is the operator-activity counter (operatorActivity().counter).
    bool VdrBreakIdle = true;
    int RadarMessageCode = -1;
    // The camera controller's last status and what it reported (the aim point and the texts describing
    // the object aimed at are the overlay's, the pan reset the chart input's).
    int CameraState = 0;
    float CameraFieldOfView = 0, CameraPan = 0, CameraTilt = 0;
    int RouteChangeCountdown = 0;
    int TrackCommandHold = 0;
    int HeadingCommandHold = 0;
    int TrackModeRequest = 0;
    char AutopilotMode = '-';
    int ReplayStepCounter = 0;
    bool SimulationActive = false;
    int OverviewRotation = 0;        // degrees the overview is turned (course up)
};

// The secondary timers' counters (200 ms, 10 s, 5 s, 20 ms, 200 ms).
struct SecondaryTimerState {
    int LedMask = 0;
    double DepthSum = 0;
    int DepthSamples = 0;
    std::array<double, 73> DepthHistory{};   // oldest first, newest last
    std::array<std::int8_t, 9> BlinkPhase{};
    int NoticeBlinkStep = -1;
    int StandbyBlinkStep = 0;
    double TripDistance = 0;         // NM since start-up
    int HourlyStepCount = 0;
    std::int16_t TrackDay = -1;      // day of the year of the running past track
    int KeyRepeatGuard = 0;
    int KeyRepeatWindow = 0;
    int KeyRepeatCount = 0;
    int LastConsoleKey = 0;          // the last code the console key handler accepted
    bool ConsoleCapsLock = false;    // the case of typed letters (code 29 toggles it in the text fields)
};

// The own-ship step's positions and state (engine units for positions).
struct OwnShipStepState {
    double SecondLat = 0, SecondLon = 0;   // degrees, the secondary position source
    double SecondCog = 0, SecondSog = 0;
    double OwnCourse = 0;                  // steering reference: heading when present, else COG
    char CourseSourceLetter = ' ';
    char SpeedSourceLetter = ' ';
    GeoPoint ShipRefPos, SecondShipRefPos;
    GeoPoint OwnShipPos, SecondShipPos;
    GeoPoint TransducerPos, Radar1Pos, Radar2Pos;
    PixelPoint OwnShipScreenPoint, SecondShipScreen;
    int PrimaryPosSource = -1;
    int SecondaryPosSource = -1;
    std::array<int, 2> LastPosSources{-2, -2};
    bool TargetBlinkPhase = false;
    int GnssPanelKey = -1;
    bool Position1Good = false;
    std::uint32_t PositionStatusBits = 0;  // 0x400 from the second source, 0x800 missing
    bool LonTextShifted = false;
    bool DangerObjectsShown = true;
    std::array<double, 15> DriftHistory{};
    float LastShownDepth = -1.0e9f;
    // Dead reckoning.
    bool DrStartUnchanged = false;
    double DrCourse = 0, DrSpeed = 0;
    char DrCourseLetter = 'X', DrSpeedLetter = 'X';
    int DrSlot = -1;
    // Following.
    int FollowMargin = 1;
    bool Recentring = false;               // a re-centre waits for the view's new picture
    int RecentreCountdown = 0;
    double PendingRotation = 0;            // degrees; the chart rotation takes it with the next picture
    double CourseUpReference = 0;          // degrees, for the orientation letter 'C'
    // Antenna, transducer and radar offsets from the last ComputeAntennaOffsets.
    AntennaOffsets Offsets{};
};

struct MainWindowState {
    // --- lifetime and start-up ---------------------------------------------------------------------------
    bool SystemReady = false;
    bool ShutdownInProgress = false;
    bool ServiceMode = false;
    bool HeartbeatStopped = false;
    bool HotKeyRegistered = false;
    bool VerticalToolBar = false;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int VisibleToolButtons = 29;             // N of the tool-bar fitting
    std::array<int, 2> TrackControlWarningTimes{60, 30};
    bool ConsoleKeyboardPresent = false;
    bool KeypadKind3Present = false;
    bool KeypadLedsHeld = false;
    bool RouteUndoAvailable = false;
    bool IntegratedNavigation = true;        // track control available (tc_ap_type not 3)
    std::string PathsFile;                   // "\temp\paths.txt" under the program folder

    // --- display choices the ticks read ------------------------------------------------------------------
    int DispModeIndex = 0;                   // entry of DispMode: 0 north up, 1 course up, 2 head up ...
    char ChartOrientationLetter = 'N';
    bool HeadingUpOption = false;
    bool AutoBtnDown = false;
    bool AutoBtnEnabled = false;
    bool AutoRangeEnabled = false;           // display modes 3 and 4 (DispModeChange)
    int LookAheadSeconds = 360;              // cbFwd
    double DangerSectorHalfAngle = 10.0;     // cbSector, degrees
    int BoatSens = 5;                        // tbBoatSens position
    int BoatOff = 5;                         // tbBoatOff position
    bool OverviewFollowsMain = false;
    bool OwnShipInChartCoverage = false;
    bool CurvedVectorActive = false;
    bool ReplayActive = false;
    bool RouteActivated = false;
    // Metres from the monitored route's active waypoint to its wheel-over point, written by the turn
    // geometry; the autopilot's status sentence compares its distance with it.
    std::int32_t WheelOverDistanceMetres = 0;
    bool PositionValid = false;
    int PosSourceMode = 0;                   // 0 position 1 first, 1 position 2 first, 2 dead reckoning
    bool NoAlarmChecked = false;             // ckNoAlarm ("Standby Mode")
    int MiniPanelHeight = 0;                 // MiniPanel's height in pixels
    PixelPoint OverviewShipPoint;            // own ship in the overview box
    int ChartWidth = 0;                      // chart box client size
    int ChartHeight = 0;
    double ChartRotation = 0;                // degrees
    bool StationLinkLoaded = false;
    bool QueryBtnDown = false;
    bool WindKnots = false;                  // the wind speed read-out in knots
    int DrCourseUpDown = 0;                  // udDRcrs position
    int DrSpeedUpDown = 0;                   // udDRspd position (0.1 kn)
    Delay BrillPanelCountdown;               // the brilliance panel hides when it runs out
    // Scale bands of the scale control (kept by the display controls).
    std::array<std::uint32_t, 8> BandCompilationScale{};
    int SelectedBand = 9;
    int LastAvailableBand = -1;
    bool StationNetworkPresent = false;      // this computer has an address in the station network
    bool ZoomInShown = true;
    bool ChartPlacementPending = false;
    int SafetyIndex = 0;                     // cbSafety item      // no position at start-up: the first fix places the chart

    SupervisionState supervision;
    SecondaryTimerState timers;
    OwnShipStepState own;
};

[[nodiscard]] MainWindowState& mainWindowState();
void resetMainWindowStateForTesting();

}  // namespace orveld
