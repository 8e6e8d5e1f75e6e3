// What the route editing windows (route editor with its waypoint grid, object properties, position
// entry, search patterns, ETA list) ask of the windows around them:
//   RouteEditingHost   the main window: redraw and countdown requests, layout and placement, the main
//                      chart view, the chart tools and positions, route monitoring's state, the
//                      check-waypoint panel, colours;
//   WeatherRouteWindow the weather window's route side (departure times, graph, chosen moment);
//   CatalogueWindows   the chart object inspector, the object picture window and the notices
//                      inspector of the information overlay.
// Each has a stand-in whose operations do nothing (no main window, no chart, windows never shown);
// the main window installs implementations, tests install fakes.
//
// Positions are chart units (GeoPoint); screen points are pixels of the chart box unless named
// global. Speeds are 0.1 kn where the name ends in 10.
//
// Thread safety: main thread only. Ownership: the installer keeps the object alive while installed.
//
// Example:
//   orveld::routeEditingHost().RequestOverlayRedraw();
//   if (orveld::weatherRouteWindow().Shown()) orveld::weatherRouteWindow().ResetGraphTimeRange();
#pragma once

#include "platform/com/Variant.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

// Where the main window and its parts stand (pixels).
struct MainFrameGeometry {
    int left = 0;               // global position of the main window
    int top = 0;
    int width = 1280;
    int height = 800;
    int chartPanelWidth = 1280; // the chart panel (MapPanel)
    int mainPanelLeft = 1280;   // left edge of the main panel (right-hand column), window coordinates
    int toolBarHeight = 0;      // 0 while the tool bar is hidden
    int autopilotPanelWidth = 0;// the autopilot panel window's width while it is shown, else 0
    int screenWidth = 1280;     // the screen the window is on
};

// Colours of the route windows (0xRRGGBB).
struct RouteEditingColours {
    std::uint32_t highlight = 0xFFFF80;      // highlighted grid row (next waypoint, moving slot)
    std::uint32_t highlightRowText = 0x000000;
    std::uint32_t anchor = 0xFF8080;         // pinned ETA cell, turn warnings, a refused typed value
    std::uint32_t anchorText = 0x000000;
    std::uint32_t defaultText = 0x808080;    // grid values that are the route default
    std::uint32_t greyText = 0x808080;       // the system's grey text (the search pattern's preview)
    std::uint32_t highlightPanel = 0xFFFF80; // UI colour set: highlight panel and its text
    std::uint32_t highlightText = 0x000000;
    std::uint32_t buttonFace = 0xF0F0F0;
    std::uint32_t buttonText = 0x000000;
    std::uint32_t window = 0xFFFFFF;
    std::uint32_t windowText = 0x000000;
    std::uint32_t selection = 0x3399FF;      // selected cells
    std::uint32_t selectionText = 0xFFFFFF;
};

// The chart tools that decide what the position entry's OK does and where a new point goes.
struct ChartToolState {
    bool symbolPlacing = false;
    bool symbolEditingWithPick = false;   // symbol editing with an object picked
    bool lineBarVisible = false;
    bool symbolBarVisible = false;
    bool routeBarVisible = false;
    bool objectToolActive = false;
    int selectedLineType = 0;
    int lineToolState = 0;                // 2 drawing a line, 3 editing a line
    int editedPointIndex = -1;            // route or line point being edited, -1 none
    bool routeEditButtonDown = false;     // draw-route, continue-drawing or edit-route is down
};

class RouteEditingHost {
public:
    virtual ~RouteEditingHost() = default;
    // False for the stand-in (no main window).
    [[nodiscard]] virtual bool MainWindowExists() const { return false; }

    // ---- requests to the main window's timers --------------------------------------------------------
    virtual void RequestOverlayRedraw() {}
    // One-second ticks until the main chart view is redrawn (search grids).
    virtual void SetRefreshCountdown(int ticks) {}
    virtual void RequestCursorToCentre() {}
    virtual void StartChartMovedCounter() {}
    // Two supervision ticks later the numeric edits of the visible dialogs are rewritten.
    virtual void SetEditPause(int ticks) {}
    // The route-file countdown: EditedRoute is written to its route file a minute later.
    virtual void RequestRouteFileWrite() {}
    virtual void SetEtaPanelState(int state) {}
    // The main window's ETA label follows the ETA list's time base (txWpEtaClick without a sender).
    virtual void RefreshEtaLabel() {}
    // The route panel refreshes its waypoint text (route-information marker -1).
    virtual void MarkRouteInformationChanged() {}
    [[nodiscard]] virtual int RouteReplicationHoldOff() const { return 0; }
    virtual void SetRouteReplicationHoldOff(int tenSecondTicks) {}

    // ---- operator, keys ----------------------------------------------------------------------------------
    virtual void ReportOperatorActivity() {}
    [[nodiscard]] virtual bool VideoSwitched() const { return false; }
    virtual void RestoreMonitorVideoInput() {}
    [[nodiscard]] virtual int ConsoleKeyMode() const { return 0; }
    virtual void SetConsoleKeyMode(int mode) {}
    // The pointer is over the route editor (the chart stops the rubber-band leg) or not.
    virtual void SetPointerOverRouteEditor(bool over) {}

    // ---- layout, placement, pointer ------------------------------------------------------------------------
    virtual void LayoutPanels() {}
    [[nodiscard]] virtual MainFrameGeometry Frame() const { return {}; }
    // The anti-grounding alerts window: its top at the main window's height less its own height and
    // less `above` (the route editor's height; 0 back at the bottom).
    virtual void PlaceAlertWindowAbove(int above) {}
    // Global pointer position.
    virtual bool CursorPosition(int& x, int& y) const { return false; }
    virtual void MoveCursor(int x, int y) {}
    // Onto a point of the chart box.
    virtual void MoveCursorToChartPoint(int x, int y) {}
    // 25 px left of and 60 px below the main window's centre (before a warning box).
    virtual void MoveCursorForMessage() {}

    // ---- main chart view ------------------------------------------------------------------------------------
    [[nodiscard]] virtual bool ChartAvailable() const { return false; }
    [[nodiscard]] virtual GeoPoint ChartCentre() const { return {}; }
    // True when the centre moved.
    virtual bool SetChartCentre(GeoPoint centre) { return false; }
    [[nodiscard]] virtual bool IsGeoPointVisible(GeoPoint point) const { return true; }
    virtual bool GeoToScreenPoint(GeoPoint point, int& x, int& y) const { return false; }
    // The chart objects at a position, for the chart object inspector.
    virtual bool PickObjectsAsVariant(GeoPoint at, int tolerance, com::Variant& out) { return false; }
    // The track time mark "hhmm" at a chart-box point on the overlay picture.
    virtual void DrawTrackTimeLabel(double courseDeg, std::uint32_t time, int x, int y) {}

    // ---- chart tools and positions ------------------------------------------------------------------------------
    [[nodiscard]] virtual ChartToolState Tools() const { return {}; }
    [[nodiscard]] virtual bool AutoFollowDown() const { return false; }
    virtual void ReleaseAutoFollow() {}
    [[nodiscard]] virtual GeoPoint MovingPoint() const { return {}; }
    virtual void SetMovingPoint(GeoPoint point) {}
    [[nodiscard]] virtual GeoPoint PickPosition() const { return {}; }
    virtual void SetPickPosition(GeoPoint point) {}
    [[nodiscard]] virtual GeoPoint MarkedPosition() const { return {}; }
    virtual void SetMarkedPosition(GeoPoint point) {}
    virtual void SetClickedScreenPoint(int x, int y) {}
    [[nodiscard]] virtual int PointCounter() const { return 0; }
    virtual void SetPointCounter(int counter) {}
    // The main window's object creation; false when nothing was stored.
    virtual bool InsertUserObject(GeoPoint at, int kindCode, bool singleAttempt) { return false; }
    // Inserts a free point number before `pointIndex` (true) or removes that point (false) in the stored
    // points of the route being edited, shifting the route buffer's waypoints; false when nothing was
    // renumbered (the caller then leaves the buffer as it is).
    virtual bool RenumberRoutePoints(int pointIndex, bool insert) { return false; }
    // A left click at a chart-box point, as the position entry dialog simulates it.
    virtual void HandleChartClick(int x, int y) {}
    virtual void RtOkExecute() {}
    virtual void RtEditExecute() {}
    virtual void PressRouteEditButton() {}
    virtual void LiOkExecute() {}
    virtual void SyOkExecute() {}
    virtual void UpdateDataCopyOptions() {}
    // The two symbol buttons go down (user objects shown).
    virtual void PressSymbolButtons() {}
    virtual void SetObjectToolActive(bool active) {}
    // Buttons that show the windows: released when a window hides.
    virtual void ReleaseRouteCalcButton() {}
    virtual void ReleasePositionButtons() {}
    // btnPositionClick: shows or hides the position entry dialog.
    virtual void TogglePositionDialog() {}
    virtual void ReleaseSarButton() {}
    virtual void SetEtaButtonLowered(bool lowered) {}
    // The line colour (1 red ... 6 black) shared with the line bar; setting it pushes the bar's button.
    [[nodiscard]] virtual int LineColour() const { return 1; }
    virtual void SetLineColour(int colour) {}
    [[nodiscard]] virtual std::uint32_t LineColourValue(int colour) const;

    // ---- route monitoring -------------------------------------------------------------------------------
    [[nodiscard]] virtual bool MonitoringOn() const { return false; }
    [[nodiscard]] virtual int NextWaypointIndex() const { return 0; }
    [[nodiscard]] virtual double DistanceToNextWaypointNm() const { return 0; }
    // The first waypoint of Route1 from the next waypoint on whose delay is positive, else the last
    // (the next-waypoint index held to 0..499 and the count to at most 499).
    [[nodiscard]] virtual int FindNextMonitoredWaypoint() const;
    // Route monitoring's cached next stop waypoint (-1 none); the decrement also moves the cached index
    // after it (a waypoint before them was deleted).
    [[nodiscard]] virtual int RememberedStopWaypoint() const { return -1; }
    virtual void SetRememberedStopWaypoint(int index) {}
    virtual void DecrementRememberedStopWaypoints() {}
    // The grid row of the waypoint being dragged in the chart, -1 none.
    [[nodiscard]] virtual int DraggedWaypointRow() const { return -1; }
    // The main window's route button (routes shown) is down.
    [[nodiscard]] virtual bool RouteButtonDown() const { return false; }
    [[nodiscard]] virtual int EtaTargetWaypoint() const { return -1; }
    virtual void SetEtaTargetWaypoint(int index) {}
    [[nodiscard]] virtual int CheckWpFrom() const { return -1; }
    [[nodiscard]] virtual int CheckWpTo() const { return -1; }
    virtual void SetCheckWpRange(int from, int to) {}
    [[nodiscard]] virtual bool CheckWpPanelShown() const { return false; }
    virtual void ShowCheckWpPanel(bool shown) {}
    [[nodiscard]] virtual int CheckWpSpeed10() const { return 0; }
    // Refills the check-waypoint panel (speed10 -1: the panel's own up-down).
    virtual void UpdateCheckWpPanel(int speed10) {}

    // ---- own ship, colours, texts ----------------------------------------------------------------------------
    [[nodiscard]] virtual GeoPoint OwnShipPosition() const { return {}; }
    [[nodiscard]] virtual double SpeedOverGroundKnots() const { return 0; }
    [[nodiscard]] virtual RouteEditingColours Colours() const { return {}; }
    // The language list's current entry reads "norsk".
    [[nodiscard]] virtual bool NorwegianLanguage() const { return false; }
    // The past-track window's time marks are on; its secondary past track is enabled and visible.
    [[nodiscard]] virtual bool PastTrackTimeMarksOn() const { return false; }
    [[nodiscard]] virtual bool SecondaryPastTrackShown() const { return false; }
};

// The weather window's side of the route timing.
class WeatherRouteWindow {
public:
    virtual ~WeatherRouteWindow() = default;
    [[nodiscard]] virtual bool Shown() const { return false; }
    [[nodiscard]] virtual int Height() const { return 0; }
    [[nodiscard]] virtual bool RouteMode() const { return false; }
    // Its date picker's date plus its time picker's value (days since 1899-12-30).
    [[nodiscard]] virtual double ChosenMoment() const { return 0; }
    virtual void UpdateRouteDepartureTimes() {}
    virtual void ResetGraphTimeRange() {}
    [[nodiscard]] virtual int GraphType() const { return 0; }
    // Sets the graph type and runs its change (cmbGraphTypeChange).
    virtual void SetGraphType(int type) {}
};

// Windows of the chart catalogue and of the information overlay.
class CatalogueWindows {
public:
    virtual ~CatalogueWindows() = default;
    // TCM93Inspector with the picked chart objects.
    virtual void ShowChartInspector(const com::Variant& objects) {}
    [[nodiscard]] virtual bool ChartInspectorVisible() const { return false; }
    virtual void HideChartInspector() {}
    // TObjPic: loads the picture into its image, captions itself with the link, shows its remove
    // button and shows itself; false when the picture cannot be loaded (nothing shown).
    virtual bool ShowPicture(const std::string& link) { return false; }
    virtual void HidePicture() {}
    [[nodiscard]] virtual bool PictureVisible() const { return false; }
    // The caption of the picture window's remove button.
    virtual void SetPictureRemoveCaption(std::string_view caption) {}
    // TDavodoAIOInspector.
    virtual void HideAioInspector() {}
};

[[nodiscard]] RouteEditingHost& routeEditingHost();
void setRouteEditingHost(RouteEditingHost* host);
[[nodiscard]] WeatherRouteWindow& weatherRouteWindow();
void setWeatherRouteWindow(WeatherRouteWindow* window);
[[nodiscard]] CatalogueWindows& catalogueWindows();
void setCatalogueWindows(CatalogueWindows* windows);

// The line colours' display values (1 red, 2 blue, 3 green, 4 yellow 45311, 5 magenta, 6 black) as
// 0xRRGGBB; black for any other number.
[[nodiscard]] std::uint32_t DefaultLineColourValue(int colour);

}  // namespace orveld
