// RouteBar: the rules of the route tool bar beside the chart, free of widgets. Every route the operator
// picks, draws or edits passes through one of the two route buffers (RouteBuffers.h: Route1 the monitored
// route, Route2 the alternative route, EditedRoute the one the tools work on). This class owns the bar's
// buttons (down and enabled), the bar's opening and 60 s idle closing, choosing, swapping, picking,
// joining, drawing, continuing and editing a route (the monitored route under track control through a
// working copy in Route2), finishing with RtOkExecute, and the bar's store operations: delete (with the
// weather-routing exchange files), copy, reverse, listing, route dangers and the one-step undo through the
// snapshot files "Data\RouteSnapshot.lst" / ".id".
//
// The tool state is the chart input's (EditBusy, SelectKind, DeleteMode, EditPointCount); the route
// change hand-over (RouteChangeCountdown), RouteActivated, the idle countdown and RouteUndoAvailable are
// the main window's state; RouteReloadRequest and OverlayRedrawRequest are the tick's request flags. The
// stored routes are reached through userObjects(); everything else the bar does to windows goes through
// RouteBarHost (a stand-in does nothing; the main window's wiring installs the real one; tests record).
//
// A handler's `fromButton` is false when the program itself calls it (a null sender).
//
// Thread safety: main thread only.
//
// Example:
//   RouteBar& bar = routeBar();
//   bar.RouteExecute(true);          // the Route button: the bar opens
//   bar.buttons().btnDrawRt.down = true;
//   bar.RtDrawExecute(true);         // draw a new route; chart clicks add points
//   bar.RtOkExecute(true);           // finish it
#pragma once

#include "chartprogram/common/RouteTypes.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace orveld {

// What the route bar asks of the main window and its other windows.
class RouteBarHost {
public:
    virtual ~RouteBarHost() = default;

    // ---- boxes (topmost, task-modal, the pointer moved beside the window centre first) -------------------
    virtual bool AskYesNo(const std::string& text, const std::string& caption) { return true; }
    virtual bool AskOkCancel(const std::string& text, const std::string& caption) { return true; }
    virtual void ShowMessage(const std::string& text, const std::string& caption) {}
    // Entry n of the language file's section AuxText (empty when missing).
    [[nodiscard]] virtual std::string AuxText(int n) const { return {}; }
    // Entry of the section BtnHint ("23", "23b").
    [[nodiscard]] virtual std::string ButtonHint(const std::string& key) const { return {}; }

    // ---- route monitoring ---------------------------------------------------------------------------------
    // Releases the monitored route (asks first while it is activated); false when refused.
    virtual bool DeselectMonitoredRoute() { return true; }
    virtual void ActivateRoute() {}
    virtual void SyncRoutingData() {}
    virtual void HideWaypointPanel() {}
    virtual void HideCheckWaypointPanel() {}
    virtual void DisableTrackButton() {}
    // A finished route check waits to be taken over by the supervision.
    [[nodiscard]] virtual bool RouteCheckWaiting() const { return false; }
    virtual void StartRouteCheck() {}
    // The route and waypoint sentences go to other equipment at the next output cycle.
    virtual void SendRouteSentencesNow() {}

    // ---- the bar and the other bars ---------------------------------------------------------------------
    virtual void SetBarVisible(bool visible) {}
    virtual void LayoutPanels() {}
    virtual void ArrangeDataPanels() {}
    virtual void ShowRoutePanel(bool visible) {}
    virtual void PlacePointerOnPickButton() {}
    virtual void PlacePointerAt(int x, int y) {}
    virtual void FinishSymbolAndLineBars() {}
    virtual void RecolourBarGlyphs() {}
    virtual void ReleaseQueryTool() {}
    virtual void ReleaseAutoButtons() {}
    virtual void ReleaseBearingButtons() {}
    virtual void HideIndexLinePanels() {}
    virtual void ApplyChartDisplaySettings() {}
    // The main view centred on a position at the scale-ladder entry.
    virtual void CentreChartOn(GeoPoint position, int scaleIndex) {}
    virtual void SetRubberBandAnchor(GeoPoint position) {}
    virtual void ResetIndexLineDrawing() {}
    virtual void SetDraggedWaypoint(int index) {}

    // ---- the object list (TDbObj) -------------------------------------------------------------------------
    [[nodiscard]] virtual bool ObjectListShows() const { return false; }
    [[nodiscard]] virtual bool ObjectListHasSelection() const { return false; }
    virtual void ObjectListClearSelection() {}
    virtual void ObjectListOk() {}
    virtual void ObjectListSelect(bool fromButton) {}
    // Picking mode: routes only when `routes`; leaving it with `on` false.
    virtual void ObjectListPicking(bool on, bool routes) {}
    virtual void ShowObjectList(bool visible) {}

    // ---- the route editor (TWpDlg), the route engine, weather and alerts -------------------------------
    [[nodiscard]] virtual bool RouteEditorShows() const { return false; }
    virtual void ShowRouteEditor(bool visible) {}
    virtual void RefillRouteEditor() {}
    virtual void SetEditWaypointsBox(bool checked) {}
    [[nodiscard]] virtual bool RouteEngineDialogShows() const { return false; }
    virtual void ShowRouteEngineDialog(bool visible) {}
    [[nodiscard]] virtual bool RouteEngineReady() const { return false; }
    [[nodiscard]] virtual bool WeatherRoutingReady() const { return false; }
    [[nodiscard]] virtual bool WeatherRoutingHasResult(int slot) const { return false; }
    [[nodiscard]] virtual bool WeatherRoutingShows() const { return false; }
    virtual void ShowWeatherRouting(bool visible, bool tablePage) {}
    virtual void ShowRoutingResult(int slot) {}
    virtual void SwapRoutingResults() {}
    virtual void ResetWeatherGraph() {}
    virtual void ShowSarDialog() {}
    [[nodiscard]] virtual bool AlarmDialogShows() const { return false; }
    // The alert dialog is shown with the route-check lists of the buffer (1 or 2).
    [[nodiscard]] virtual bool AlarmDialogListsRoute(int buffer) const { return false; }
    virtual void ShowAlarmDialog(bool visible, int buffer) {}
    [[nodiscard]] virtual bool RouteDangersFound(int buffer) const { return false; }
    virtual void ClearRouteDangers(int buffer) {}
    virtual void UpdateDataCopyOptions() {}
    // The data-transfer function "Delete" goes back to "Copy IN from file".
    virtual void ResetDataTransferDelete() {}
    // The file view window with the route listing (755 x 400, editable, mode 5), or hidden.
    virtual void ShowRouteListing(bool visible) {}
    // The object properties dialog of a stored route (to name a copy, or the monitored route's panel).
    virtual void ShowRouteProperties(std::uint32_t id, int pointIndex, int pointNumber) {}

    // ---- clock --------------------------------------------------------------------------------------------
    [[nodiscard]] virtual std::uint32_t NowSeconds() const { return static_cast<std::uint32_t>(std::time(nullptr)); }
};

struct RouteBarButton {
    bool down = false;
    bool enabled = true;
};

// The bar's buttons (RouteBtn is the tool-bar button with its twin RouteBtn2).
struct RouteBarButtons {
    RouteBarButton RouteBtn;
    RouteBarButton btnR1{true, true};
    RouteBarButton btnR2, btnRx, btnPrintRt, btnRtDng, btnDelRt, btnCopyRt, btnAddRt, btnDrawPlusRt, btnPickRt,
        btnRtUndo, btnRtBack, btnCalcRt, btnRtIndex, btnChangeRt, btnDrawRt, btnActivate, btnSar, btnCRoutes,
        btnSWRouting, btnRtOk;
    int btnRtDngImage = 15;           // 4 dangers found, 15 none
    std::string btnRtDngHint;
    bool btnSWRoutingVisible = false;
    int btnSWRoutingImage = 20;       // 19 a routing result is loaded for the current slot
};

// The inputs of the availability rules that are not program state (windows).
struct RouteBarWindows {
    bool objectListShows = false;
    bool routeEditorShows = false;
    bool routeCheckWaiting = false;
    bool routeEngineDialogShows = false;
    bool routeEngineReady = false;
    bool weatherRoutingReady = false;
    bool weatherRoutingHasResult = false;
};

// The buffers exchanged whole: every waypoint record with its text and the header.
void SwapRouteBuffers(R_typ& a, R_typ& b);
void CopyRouteBuffer(const R_typ& from, R_typ& to);
// A waypoint with an invalid turn: turn_warn set while its delay is 0.
[[nodiscard]] bool HasInvalidTurn(const R_typ& route);

class RouteBar {
public:
    RouteBarButtons& buttons() { return m_buttons; }
    [[nodiscard]] const RouteBarButtons& buttons() const { return m_buttons; }
    [[nodiscard]] bool shown() const { return m_shown; }

    // ---- 5.123: opening, buffers, tools, finishing -----------------------------------------------------------
    void RouteExecute(bool fromButton);
    void Rt1Execute(bool fromButton);
    void Rt2Execute(bool fromButton);
    void RtSwapExecute(bool fromButton);
    void RtSelectExecute(bool fromButton);
    void RtAddExecute(bool fromButton);
    void RtDrawExecute(bool fromButton);
    void RtDrawPlusExecute(bool fromButton);
    void RtEditExecute(bool fromButton);
    void btnRtIndexExecute(bool fromButton);
    void RtOkExecute(bool fromButton);
    void RtCalcExecute();
    void btnCRoutesClick();
    void btnSWRoutingClick();
    void RtSarExecute();
    void pnRouteNameClick(bool nameShown, int activeWp);
    // The right button on btnAddRt/btnPickRt (show_all_routes_select) or btnDrawRt/btnDrawPlusRt/btnChangeRt
    // (show_all_routes_edit): only while that button is down.
    void RightButtonToggle(RouteBarButton& button, bool editFlag);
    // btnPickRt and btnAddRt go up, with `withDelete` also btnDelRt (the object list ended a pick).
    void ReleaseRouteBarButtons(bool withDelete);
    // A join that picked nothing: the kept id goes back (editState 1).
    void RestoreJoinKeptId();

    // ---- 5.128: store operations -----------------------------------------------------------------------------
    void RtDelExecute(bool fromButton);
    void RtCopyExecute(bool fromButton);
    void btnRtBackExecute(bool fromButton);
    void RtPrintExecute(bool down);
    void btnRtDngClick();
    void btnRtUndoClick();

    // ---- the supervision (once a second while the bar shows) ------------------------------------------------
    // The availability rules over the buffers, the tool state and the windows.
    void UpdateButtonAvailability(const RouteBarWindows& windows);
    // The idle countdown: re-armed while something is open, else counted; at 0 RtOkExecute(false).
    void IdleTick(bool busyWindowShows);
    // Both steps with the host's windows.
    void SupervisionTick();

    // ---- state ---------------------------------------------------------------------------------------------
    bool EditUnderTrackControl = false;
    std::uint32_t AddRouteKeptId = 0;
    int SecondSelectedWaypoint = -1;
    bool show_all_routes_edit = true;
    bool show_all_routes_select = true;

    void setHost(RouteBarHost* host);
    [[nodiscard]] RouteBarHost& host();

private:
    void setEditBusy(bool busy);
    void hideBar();
    void endPick();
    void reloadFromStore(R_typ& route);
    void snapshot(const char* operation);
    RouteBarButtons m_buttons;
    bool m_shown = false;
    RouteBarHost* m_host = nullptr;
    int m_okDepth = 0;
};

[[nodiscard]] RouteBar& routeBar();
void resetRouteBarForTesting();

}  // namespace orveld
