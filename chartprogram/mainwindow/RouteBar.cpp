/*
 * Handles the presses of the route tool bar and, while the bar is shown, its periodic supervision.
 * A press works on the buffer EditedRoute() gives, marks the running tool in the shared chart
 * input state and in the route's state value (2 while drawing, 3 while editing), and leaves
 * reloading and redrawing to the request flags. RtOkExecute is the common end of picking, drawing
 * and editing: it reads what the starting handler left in the buttons, EditBusy, SelectKind and
 * EditPointCount, so these must be set before it runs. Effects on windows go through the host,
 * effects on stored routes through userObjects().
 */
#include "chartprogram/mainwindow/RouteBar.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/overlays/RouteStore.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace orveld {
namespace {

constexpr int kIdleSeconds = 60;

// One shared host whose methods are the base class defaults: questions are answered yes, window
// queries say false and the other calls mostly do nothing. With it the handlers run without a main
// window.
RouteBarHost& standIn() {
    static RouteBarHost h;
    return h;
}

// The name is a fixed array that may be filled to its last byte without a terminator, so the
// length search is bounded by the array size.
std::string nameOf(const R_typ& r) { return std::string(r.name, strnlen(r.name, sizeof r.name)); }

// Resets the whole array, not just the first count entries, so no slot keeps data from a longer
// earlier route. The header fields (id, count, state) are left to the caller.
void clearWaypoints(R_typ& r) {
    for (WP_typ& w : r.wp) w = WP_typ{};
}

void armIdle() { mainWindowState().supervision.RouteBarIdleCountdown.Arm(kIdleSeconds); }

// Any route other than Route2 counts as buffer 1. The comparison is by address, so it must be
// given one of the two buffers themselves and not a copy.
int bufferNumber(const R_typ* r) { return r == &Route2() ? 2 : 1; }

}  // namespace

// Exchanges contents, not addresses: a pointer to Route1 still points to Route1 afterwards but
// sees the other route's data. RtSwapExecute builds on this.
void SwapRouteBuffers(R_typ& a, R_typ& b) {
    if (&a == &b) return;
    std::swap(a, b);
}

void CopyRouteBuffer(const R_typ& from, R_typ& to) {
    if (&from == &to) return;
    to = from;
}

bool HasInvalidTurn(const R_typ& route) {
    // The count is limited to the array before it is used as a loop bound: -1 gives no pass, and a
    // count above kMaxRouteWaypoints stops at the last slot. An empty route has therefore no
    // invalid turn.
    const int count = std::clamp(route.count, 0, kMaxRouteWaypoints);
    for (int i = 0; i < count; ++i) {
        const WP_typ& w = route.wp[std::size_t(i)];
        if (w.turn_warn != 0 && w.delay == 0) return true;
    }
    return false;
}

void RouteBar::setHost(RouteBarHost* host) { m_host = host; }

RouteBarHost& RouteBar::host() { return m_host != nullptr ? *m_host : standIn(); }

void RouteBar::setEditBusy(bool busy) {
    // The one flag the click dispatch and the supervision's query-button rule read.
    chartInputState().EditBusy = busy;
}

// m_shown goes false first; from then on SupervisionTick and IdleTick return at once, and the next
// RouteExecute takes its opening branch.
void RouteBar::hideBar() {
    m_shown = false;
    host().SetBarVisible(false);
    host().LayoutPanels();
}

// Ends a pick without loading anything: the list leaves picking mode and the three buttons that
// can start a pick go up. The route buffer itself is not changed.
void RouteBar::endPick() {
    chartInputState().SelectKind = 0;
    chartInputState().SelectKind = 0;
    host().ObjectListPicking(false, false);
    m_buttons.btnDelRt.down = m_buttons.btnPickRt.down = m_buttons.btnAddRt.down = false;
}

void RouteBar::reloadFromStore(R_typ& route) {
    // The buffer is refilled from the object database (the no-draw route load of the drawing walk).
    route.count = 0;
    // The counts are 0 before the load starts, so a caller that needs the number of points must
    // read route.count after this method returns, as RtEditExecute and RtDrawPlusExecute do for
    // EditPointCount.
    route.cp_count = 0;
    route.reload = 1;
    EditedRouteSwitch use(route);
    userObjects().DrawUserObject(nullptr, 502, true, route.id);
}

// Has to run before the operation changes the route. Empty buffers, the temporary route and routes
// with fewer than two points are passed over. Undo is offered only when the snapshot read back
// carries this route's id, so a snapshot that was not written does not switch it on.
void RouteBar::snapshot(const char* operation) {
    const R_typ& r = *EditedRoute();
    if (r.id == 0 || r.id == kTemporaryRouteId || r.count <= 1) return;
    userObjects().SaveRouteSnapshot(3, operation);
    if (userObjects().ReadRouteSnapshot().id == r.id) mainWindowState().RouteUndoAvailable = true;
}

// ---- opening and closing ------------------------------------------------------------------------------------

void RouteBar::RouteExecute(bool fromButton) {
    // The first press opens the bar. Later presses take away one thing at a time: with both
    // buffers filled, one press drops the alternative route and leaves the bar open, and the next
    // asks for the monitored route's release and closes the bar if that is granted.
    RouteBarHost& h = host();
    MainWindowState& w = mainWindowState();
    ChartInputState& in = chartInputState();
    RequestFlags& f = requestFlags();
    h.ShowObjectList(false);
    h.ResetDataTransferDelete();
    h.UpdateDataCopyOptions();
    if (!m_shown) {
        m_buttons.RouteBtn.down = true;
        h.FinishSymbolAndLineBars();
        armIdle();
        m_shown = true;
        h.SetBarVisible(true);
        h.LayoutPanels();
        h.PlacePointerOnPickButton();
        setEditBusy(false);
        h.ResetDataTransferDelete();
        // A route still held in Route1 but not activated is loaded again when the bar opens.
        if (!w.RouteActivated && Route1().id != 0) f.RouteReloadRequest = true;
        h.ReleaseQueryTool();
        h.RecolourBarGlyphs();
        in.DeleteMode = 0;
        userObjects().SetKeptTrackNoticePending(false);
        return;
    }
    setEditBusy(false);
    // This clears the pending reload of the buffer being edited at the press; it must come before
    // Rt1Execute, which makes Route1 the edited one.
    EditedRoute()->reload = 0;
    if (m_buttons.btnR2.down) Rt1Execute(false);
    R_typ& alternative = Route2();
    if (alternative.id != 0) {
        // Only the alternative route goes; the bar stays open.
        alternative.id = 0;
        alternative.state = 0;
        alternative.reload = 0;
        m_buttons.RouteBtn.down = true;
    } else if (Route1().id == 0) {
        m_buttons.RouteBtn.down = false;
        hideBar();
    } else if (h.DeselectMonitoredRoute()) {
        EditedRoute()->reload = 0;
        m_buttons.RouteBtn.down = false;
        hideBar();
    } else if (fromButton) {
        m_buttons.RouteBtn.down = true;
    }
    f.OverlayRedrawRequest = true;
    in.EditPointCount = 0;
    // A pick may still be running when the bar closes or a route is dropped. Without this the
    // chart input would stay in picking mode with SelectKind set.
    if (in.SelectKind != 0) endPick();
    h.UpdateDataCopyOptions();
    h.ShowAlarmDialog(false, 0);
}

// ---- buffers -------------------------------------------------------------------------------------------------

void RouteBar::Rt1Execute(bool) {
    // The route editor is closed before the edited buffer changes. btnR1 and btnR2 are set
    // together with the edited route because other handlers read btnR2.down to learn the buffer;
    // changing one without the other would make them act on the wrong number.
    RouteBarHost& h = host();
    if (h.RouteEditorShows()) h.ShowRouteEditor(false);
    SetEditedRoute(&Route1());
    m_buttons.btnR1.down = true;
    m_buttons.btnR2.down = false;
    h.ShowAlarmDialog(false, 0);
    armIdle();
    if (h.WeatherRoutingReady()) h.ShowRoutingResult(1);
}

void RouteBar::Rt2Execute(bool) {
    // The counterpart of Rt1Execute for buffer 2. RtEditExecute also calls it to move the work to
    // the copy made under track control.
    RouteBarHost& h = host();
    if (h.RouteEditorShows()) h.ShowRouteEditor(false);
    SetEditedRoute(&Route2());
    m_buttons.btnR1.down = false;
    m_buttons.btnR2.down = true;
    h.ShowAlarmDialog(false, 0);
    armIdle();
    if (h.WeatherRoutingReady()) h.ShowRoutingResult(2);
}

void RouteBar::RtSwapExecute(bool) {
    RouteBarHost& h = host();
    MainWindowState& w = mainWindowState();
    if (h.RouteEditorShows()) h.ShowRouteEditor(false);
    // The question is put only while a route is activated. A refusal leaves both buffers, the
    // countdown and the activation as they were.
    if (w.RouteActivated && !h.AskYesNo(h.AuxText(17), "???")) return;
    w.supervision.RouteChangeCountdown = 3;
    // Route1 becomes the edited buffer before the contents change places, so after the swap the
    // tools work on the route that was the alternative until now.
    if (m_buttons.btnR2.down) Rt1Execute(false);
    SwapRouteBuffers(Route1(), Route2());
    h.HideWaypointPanel();
    // The activation belonged to the route that has just moved to Route2. It is cleared before
    // ActivateRoute is called for the new content of Route1, and the routing results are exchanged
    // so that they stay with their routes.
    w.RouteActivated = false;
    h.SwapRoutingResults();
    h.SyncRoutingData();
    h.ActivateRoute();
    requestFlags().OverlayRedrawRequest = true;
    armIdle();
}

// ---- picking and joining -----------------------------------------------------------------------------------

void RouteBar::RtSelectExecute(bool fromButton) {
    RouteBarHost& h = host();
    ChartInputState& in = chartInputState();
    // Picking replaces the buffer's content, so for Route1 the monitored route must be released
    // first. On refusal the button goes up and nothing else changes. For Route2 the second test is
    // not evaluated and no question appears.
    if (EditedRoute() == &Route1() && !h.DeselectMonitoredRoute()) {
        m_buttons.btnPickRt.down = false;
        return;
    }
    // A press while a pick runs does not start another. From the button with the list open, the
    // selection is cleared and the list confirmed, which ends the pick without a route; otherwise
    // the list is told to select.
    if (in.SelectKind == 2) {
        if (fromButton && h.ObjectListShows()) {
            h.ObjectListClearSelection();
            h.ObjectListOk();
        } else {
            h.ObjectListSelect(false);
        }
        return;
    }
    setEditBusy(true);
    // A plain pick has no earlier route to go back to. With the kept id at 0, RestoreJoinKeptId
    // does nothing if the pick ends empty.
    AddRouteKeptId = 0;
    R_typ& r = *EditedRoute();
    r.id = 0;
    r.count = 0;
    r.cp_count = 0;
    r.state = 0;
    SetRouteInStoredOrder(true);
    routeMonitor().state.SelectedWaypoint = SecondSelectedWaypoint = -1;
    h.SyncRoutingData();
    r.reload = 1;
    r.append = 0;
    in.SelectKind = 2;
    chartInputState().SelectKind = 2;
    h.ObjectListPicking(true, fromButton);
    h.ShowObjectList(true);
    requestFlags().OverlayRedrawRequest = true;
    clearWaypoints(r);
    h.UpdateDataCopyOptions();
    h.ResetWeatherGraph();
}

void RouteBar::RtAddExecute(bool fromButton) {
    RouteBarHost& h = host();
    ChartInputState& in = chartInputState();
    // The second press on the button finishes the join. The test of SelectKind is needed because
    // btnAddRt may already be down when the first press arrives here.
    if (fromButton && m_buttons.btnAddRt.down && in.SelectKind == 2) {
        RtOkExecute(fromButton);
        return;
    }
    setEditBusy(true);
    R_typ& r = *EditedRoute();
    // The id is set aside and the buffer's id becomes 0, so that a picked route can be told from
    // the one already there. Unlike RtSelectExecute, the count and the waypoints stay, since the
    // new route is joined to them.
    AddRouteKeptId = r.id;
    r.id = 0;
    r.state = 0;
    h.SyncRoutingData();
    r.reload = 1;
    in.SelectKind = 2;
    chartInputState().SelectKind = 2;
    h.ObjectListPicking(true, true);
    routeMonitor().state.SelectedWaypoint = -1;
    h.ShowObjectList(true);
    requestFlags().OverlayRedrawRequest = true;
}

void RouteBar::ReleaseRouteBarButtons(bool withDelete) {
    m_buttons.btnPickRt.down = m_buttons.btnAddRt.down = false;
    if (withDelete) m_buttons.btnDelRt.down = false;
}

void RouteBar::RestoreJoinKeptId() {
    R_typ& r = *EditedRoute();
    // An id other than 0 means that the pick delivered a route, and a kept id of 0 that no join
    // was started; both leave the buffer alone. After a restore the kept id is cleared, so a
    // second call has no effect.
    if (r.id != 0 || AddRouteKeptId == 0) return;
    r.id = AddRouteKeptId;
    r.state = 1;
    AddRouteKeptId = 0;
}

// ---- drawing, continuing, editing -------------------------------------------------------------------------

void RouteBar::RtDrawExecute(bool fromButton) {
    RouteBarHost& h = host();
    ChartInputState& in = chartInputState();
    R_typ& r = *EditedRoute();
    // The button being down does not prove that drawing runs, since it may be set before the
    // handler is called. State 2 does: on the first press the state is still another value and
    // drawing starts, on the second RtOkExecute finishes it.
    if (fromButton && m_buttons.btnDrawRt.down && r.state == 2) {
        RtOkExecute(fromButton);
        return;
    }
    // Drawing empties the buffer, so a monitored route in Route1 has to be released first; the
    // alternative buffer needs no question.
    if (EditedRoute() != &Route2() && !h.DeselectMonitoredRoute()) {
        m_buttons.btnDrawRt.down = false;
        return;
    }
    m_buttons.btnDrawRt.down = true;
    setEditBusy(true);
    h.ReleaseAutoButtons();
    in.DeleteMode = 0;
    userObjects().SetKeptTrackNoticePending(false);
    in.EditPointCount = 0;
    r.state = 2;
    requestFlags().OverlayRedrawRequest = true;
    // With id 0 the drawing starts as a new route and cannot overwrite the stored one that was in
    // the buffer. Names and waypoints are wiped below for the same reason.
    r.id = 0;
    r.count = 0;
    r.cp_count = 0;
    if (&r == &Route1()) routeMonitor().state.ActiveWp = 0;
    routeMonitor().state.SelectedWaypoint = SecondSelectedWaypoint = -1;
    SetRouteInStoredOrder(true);
    r.reload = 1;
    r.append = 0;
    std::memset(r.name, 0, sizeof r.name);
    std::memset(r.name2, 0, sizeof r.name2);
    clearWaypoints(r);
    h.RefillRouteEditor();
    h.ResetWeatherGraph();
    h.ReleaseBearingButtons();
    h.ApplyChartDisplaySettings();
}

void RouteBar::RtDrawPlusExecute(bool fromButton) {
    RouteBarHost& h = host();
    ChartInputState& in = chartInputState();
    R_typ& r = *EditedRoute();
    if (fromButton && m_buttons.btnDrawPlusRt.down && r.state == 2) {
        RtOkExecute(fromButton);
        return;
    }
    // Taken before the reload and before the first new point, so that undo brings back the route
    // as it was.
    snapshot("continue draw");
    m_buttons.btnDrawPlusRt.down = true;
    setEditBusy(true);
    h.ReleaseAutoButtons();
    // The last waypoint is at count - 1. The count is limited to the array size first, so a larger
    // value still gives the last slot.
    if (r.count > 0) h.CentreChartOn(r.wp[std::size_t(std::min(r.count, kMaxRouteWaypoints) - 1)].pos, r.scale_index);
    h.HideCheckWaypointPanel();
    r.state = 2;
    routeMonitor().state.SelectedWaypoint = -1;
    if (r.id != kTemporaryRouteId) reloadFromStore(r);
    // Set from the refilled buffer, after the reload. RtOkExecute deletes a stored route when this
    // count is 1 or less, so leaving it at 0 would lose the route if the operator finished without
    // adding a point.
    in.EditPointCount = r.count;
    if (r.count > 0) h.SetRubberBandAnchor(r.wp[std::size_t(std::min(r.count, kMaxRouteWaypoints) - 1)].pos);
    if (h.RouteEditorShows()) {
        h.RefillRouteEditor();
        h.SetEditWaypointsBox(true);
    }
    requestFlags().OverlayRedrawRequest = true;
    h.ResetWeatherGraph();
    h.ApplyChartDisplaySettings();
    h.ShowRoutePanel(true);
    h.ArrangeDataPanels();
}

void RouteBar::RtEditExecute(bool fromButton) {
    RouteBarHost& h = host();
    MainWindowState& w = mainWindowState();
    ChartInputState& in = chartInputState();
    if (fromButton && m_buttons.btnChangeRt.down && EditedRoute()->state == 3) {
        RtOkExecute(fromButton);
        return;
    }
    // Taken while the original buffer is still the edited one, before a possible switch to Route2
    // below.
    snapshot("edit");
    if (w.IntegratedNavigation) {
        if (EditedRoute() == &Route1() && w.RouteActivated && w.supervision.AutopilotMode == 'T') {
            // The autopilot follows the monitored route: it is edited on a copy in the alternative buffer.
            EditUnderTrackControl = true;
            CopyRouteBuffer(Route1(), Route2());
            Rt2Execute(false);
        }
        h.DisableTrackButton();
    }
    m_buttons.btnChangeRt.down = true;
    // Fetched only now, because Rt2Execute above may have changed the edited route; an earlier
    // reference would still mean Route1.
    R_typ& r = *EditedRoute();
    setEditBusy(true);
    r.state = 3;
    routeMonitor().state.SelectedWaypoint = SecondSelectedWaypoint = -1;
    in.EditPointCount = r.count;
    if (r.id != kTemporaryRouteId && r.id != 0) {
        reloadFromStore(r);
        // The reload has filled the buffer anew, so the count is taken again. For the temporary
        // route and for id 0 there is no reload and the value set above stands.
        in.EditPointCount = r.count;
    }
    if (h.RouteEditorShows()) {
        h.RefillRouteEditor();
        h.SetEditWaypointsBox(true);
    }
    requestFlags().OverlayRedrawRequest = true;
}

void RouteBar::btnRtIndexExecute(bool) {
    RouteBarHost& h = host();
    // The caller has already switched the button, so its position is the new one: up means that
    // the operator ends the index line work, down that it begins.
    if (!m_buttons.btnRtIndex.down) {
        RtOkExecute(false);
        return;
    }
    snapshot("parallel index line edit");
    setEditBusy(true);
    h.ReleaseBearingButtons();
    h.HideIndexLinePanels();
    requestFlags().OverlayRedrawRequest = true;
}

// ---- finishing ---------------------------------------------------------------------------------------------

void RouteBar::RtOkExecute(bool fromButton) {
    RouteBarHost& h = host();
    ChartInputState& in = chartInputState();
    RequestFlags& f = requestFlags();
    UserObjects& store = userObjects();

    // 1. The monitored route edited under track control goes back unless a turn is invalid.
    if (EditUnderTrackControl) {
        // Cleared in both cases. With a valid result the copy, including its state 3, moves to
        // Route1 and the later steps finish it there. With an invalid turn Route1 keeps its old
        // content, and the steps below finish Route2, which remains the edited buffer.
        EditUnderTrackControl = false;
        if (!HasInvalidTurn(Route2())) {
            CopyRouteBuffer(Route2(), Route1());
            Route2().id = 0;
            Route2().count = 0;
            Route2().cp_count = 0;
            Route2().state = 0;
            Rt1Execute(false);
        }
    }
    // 2.
    h.ShowRoutePanel(false);
    h.ArrangeDataPanels();
    // 3. A running route pick with a chosen row: the list loads it (its OK comes back here once the list
    // has ended its pick).
    if (in.SelectKind == 2 && chartInputState().SelectKind == 2 && h.ObjectListHasSelection() && m_okDepth < 2) {
        // The counter bounds the recursion: the list's OK calls this method again, and from depth
        // 2 on the branch is skipped so that the pick is finished even if the list has not ended
        // it. The remaining steps run in the nested call, which is why the outer one returns.
        ++m_okDepth;
        if (h.ObjectListShows()) {
            h.ObjectListSelect(fromButton);
            h.ObjectListOk();
        }
        --m_okDepth;
        return;
    }
    // 4.
    int& replication = userDataState().routes.replicationCountdown;
    // A countdown of 45 becomes 6, while 30, the value RtCopyExecute sets, stays as it is.
    if (replication > 30) replication = 6;
    f.OverlayRedrawRequest = true;
    R_typ& r = *EditedRoute();
    // 5.
    const bool picking = in.SelectKind == 2;
    // The pick was noted just above because this block sets SelectKind to 0 and still needs to
    // know at its end whether a pick was running.
    if (in.EditBusy) {
        setEditBusy(false);
        m_buttons.btnDelRt.down = false;
        // These buttons are read before they are released below, since they tell which tool was
        // open. Continued drawing also sets the record's length and point count to 0; index line
        // work renews just the creation time.
        if ((m_buttons.btnDrawPlusRt.down || m_buttons.btnRtIndex.down) && r.id != 0 && r.id != kTemporaryRouteId) {
            UserObjectRecord o;
            if (store.ReadObjectRecord(kObjectRoute, r.id, o)) {
                o.setCreationTime(h.NowSeconds());
                if (m_buttons.btnDrawPlusRt.down) {
                    o.setLength(0);
                    o.setPointCount(0);
                }
                (void)store.RewriteObjectRecord(o);
            }
        }
        m_buttons.btnDrawPlusRt.down = m_buttons.btnDrawRt.down = m_buttons.btnChangeRt.down = false;
        m_buttons.btnRtIndex.down = false;
        h.ResetIndexLineDrawing();
        h.SetEditWaypointsBox(false);
        in.DeleteMode = 0;
        in.SelectKind = 0;
        chartInputState().SelectKind = 0;
        h.ObjectListPicking(false, false);
        store.SetKeptTrackNoticePending(false);
        r.reload = 0;
        if (h.ObjectListShows()) {
            h.ObjectListSelect(fromButton);
            if (!h.ObjectListHasSelection()) h.ShowObjectList(false);
        }
        // A route the pick loaded is activated by the next tick's reload (its editState becomes 1).
        if (picking && r.id != 0) f.RouteReloadRequest = true;
    } else {
        // 6. Nothing open: the bar closes.
        hideBar();
        if (fromButton) h.PlacePointerAt(45, 420);
        if (r.id == 0) m_buttons.RouteBtn.down = false;
    }
    // 7. A drawn route: the stored points take the waypoints' flag bits.
    if (r.state == 2 && r.id != 0 && r.id != kTemporaryRouteId) {
        const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
        // Stored points are numbered from 1 and waypoints from 0, so point 1 takes its bits from
        // wp[0]. The loop ends at the first point that cannot be read and rewrites only those that
        // differ. It must come before step 9, which clears the waypoints.
        for (int k = 1; k <= count; ++k) {
            UserPointRecord p;
            if (!store.ReadPointRecord(r.id, static_cast<std::uint16_t>(k), p)) break;
            const std::uint16_t flags = r.wp[std::size_t(k - 1)].check_flags;
            if (p.checkFlags() != flags) {
                p.setCheckFlags(flags);
                (void)store.RewritePointRecord(p);
            }
        }
    }
    // 8. An edited route.
    if (r.state == 3) {
        // The temporary route has no stored record to update, so it is finished here: state 1 and
        // a reload request, without steps 9 and 10.
        if (r.id == kTemporaryRouteId) {
            r.state = 1;
            h.SyncRoutingData();
            f.RouteReloadRequest = true;
            f.OverlayRedrawRequest = true;
            return;
        }
        UserObjectRecord o;
        if (r.id != 0 && store.ReadObjectRecord(kObjectRoute, r.id, o)) {
            // Limited before the conversion to 16 bits: a count of 70000 is stored as 65535, where
            // a bare cast would give 4464.
            o.setPointCount(static_cast<std::uint16_t>(std::clamp(r.count, 0, 65535)));
            o.setLength(0);
            o.setCreationTime(h.NowSeconds());
            (void)store.RewriteObjectRecord(o);
        }
        f.RouteReloadRequest = true;
    }
    // 9. Kept with two points or more, else the stored object goes.
    if (r.state == 2 || r.state == 3) {
        // Two points are the least that make a route. With EditPointCount 2 the route is kept,
        // goes to state 1 and is checked; with 1 or 0 its stored object is deleted and the buffer
        // becomes free.
        if (in.EditPointCount > 1) {
            f.RouteReloadRequest = true;
            r.state = 1;
            h.SyncRoutingData();
            // All slots are emptied before the reload, so points beyond the new count do not
            // remain from the time of editing.
            clearWaypoints(r);
            if (r.id != 0 && r.id != kTemporaryRouteId) reloadFromStore(r);
            h.RefillRouteEditor();
            userDataState().routes.replicationCountdown = 1;
            h.StartRouteCheck();
        } else {
            if (r.id != 0 && r.id != kTemporaryRouteId) store.DeleteUserObject(kObjectRoute, r.id);
            r.id = 0;
            r.state = 0;
        }
    }
    // 10.
    in.EditPointCount = 0;
    h.SetDraggedWaypoint(-1);
    if (h.RouteEngineDialogShows()) {
        // Withdraws a reload that the steps above may have requested, before the route engine's
        // dialog is closed.
        f.RouteReloadRequest = false;
        h.ShowRouteEngineDialog(false);
    }
    h.ApplyChartDisplaySettings();
    h.ShowObjectList(false);
}

// ---- other buttons ---------------------------------------------------------------------------------------------

void RouteBar::RtCalcExecute() { host().ShowRouteEditor(!host().RouteEditorShows()); }

void RouteBar::btnCRoutesClick() { host().ShowRouteEngineDialog(!host().RouteEngineDialogShows()); }

void RouteBar::btnSWRoutingClick() {
    RouteBarHost& h = host();
    // While the dialog shows, a press hides it. Otherwise it opens, with the table page asked for
    // if a result exists for the buffer being edited.
    if (!h.WeatherRoutingReady()) return;
    if (h.WeatherRoutingShows()) {
        h.ShowWeatherRouting(false, false);
        return;
    }
    h.ShowWeatherRouting(true, h.WeatherRoutingHasResult(bufferNumber(EditedRoute())));
}

void RouteBar::RtSarExecute() {
    host().ShowSarDialog();
    setEditBusy(true);
}

void RouteBar::pnRouteNameClick(bool nameShown, int activeWp) {
    if (!nameShown) return;
    UserObjectRecord o;
    const R_typ& r = Route1();
    // This is about the monitored route, whichever buffer is being edited. Nothing opens when the
    // buffer is empty or the route can no longer be read from the store.
    if (r.id == 0 || !userObjects().ReadObjectRecord(kObjectRoute, r.id, o)) return;
    // Keeps the index inside the array: an activeWp of -1 uses waypoint 0. The point number handed
    // over is wp_number + 1, so 4 is passed as 5.
    const int index = std::clamp(activeWp, 0, kMaxRouteWaypoints - 1);
    host().ShowRouteProperties(r.id, index, r.wp[std::size_t(index)].wp_number + 1);
}

void RouteBar::RightButtonToggle(RouteBarButton& button, bool editFlag) {
    if (!button.down) return;
    bool& flag = editFlag ? show_all_routes_edit : show_all_routes_select;
    flag = !flag;
    requestFlags().OverlayRedrawRequest = true;
}

// ---- store operations ---------------------------------------------------------------------------------------

void RouteBar::RtDelExecute(bool) {
    RouteBarHost& h = host();
    ChartInputState& in = chartInputState();
    RequestFlags& f = requestFlags();
    setEditBusy(true);
    R_typ& r = *EditedRoute();
    // With a route in the buffer, a press asks and deletes. With an empty buffer the first press
    // starts a delete pick, and a second press with nothing picked ends it.
    if (r.id != 0) {
        const bool yes = h.AskYesNo(h.AuxText(9), nameOf(r));
        if (yes) {
            snapshot("delete");
            DeleteStoredRoute(r.id);
        }
        // When the list is open the buffer is emptied even after a No, because the route was
        // loaded just to be deleted; the stored route then remains. Without the list, a No leaves
        // the buffer unchanged.
        if (yes || h.ObjectListShows()) {
            r.id = 0;
            in.EditPointCount = 0;
            r.state = 0;
            h.SyncRoutingData();
            f.OverlayRedrawRequest = true;
            h.SendRouteSentencesNow();
            if (&r == &Route1()) mainWindowState().supervision.RouteChangeCountdown = 3;
            h.ResetWeatherGraph();
            h.ApplyChartDisplaySettings();
        }
        m_buttons.btnDelRt.down = false;
        in.DeleteMode = 0;
        if (h.ObjectListShows()) {
            h.ObjectListClearSelection();
            h.ObjectListOk();
        }
        setEditBusy(false);
    } else if (h.ObjectListShows() && in.DeleteMode == 2) {
        h.ObjectListOk();
        in.DeleteMode = 0;
    } else {
        in.DeleteMode = 2;
    }
    if (in.DeleteMode == 2) {
        // A delete pick: the route picked now is deleted by the next press.
        objectPickState().ObjectSelectMode = 2;
        RtSelectExecute(false);
        // RtSelectExecute sets reload to 1, and UpdateButtonAvailability disables btnDelRt while
        // it is set. Back at 0, the button stays usable for the second press that deletes the
        // picked route.
        EditedRoute()->reload = 0;
    }
}

void RouteBar::RtCopyExecute(bool) {
    RouteBarHost& h = host();
    if (!h.AskOkCancel(h.AuxText(13), "???")) {
        m_buttons.btnCopyRt.down = false;
        return;
    }
    UserObjects& store = userObjects();
    const bool replication = store.RouteReplicationActive();
    R_typ& r = *EditedRoute();
    // The order flag is read here for the copy and set back to true only afterwards. Doing that
    // first would lose the information that the route is shown reversed.
    const std::uint32_t id = StoreRouteCopy(r, RouteInStoredOrder(), replication, h.NowSeconds());
    if (replication) userDataState().routes.replicationCountdown = 30;
    // An id of 0 means that no copy was stored; the buffer then stays with the original. Otherwise
    // the buffer now stands for the copy, and its properties are opened.
    if (id != 0) {
        r.id = id;
        h.ShowRouteProperties(id, 0, 1);
    }
    SetRouteInStoredOrder(true);
    m_buttons.btnCopyRt.down = false;
}

void RouteBar::btnRtBackExecute(bool) {
    RouteBarHost& h = host();
    R_typ& r = *EditedRoute();
    const std::uint32_t kept = r.id;
    // Reversing changes the route being monitored, so Route1 must be released first. The stored
    // points are not rewritten here: the order flag is flipped and the buffer, emptied but with
    // its id, is requested again.
    if (&r == &Route1() && !h.DeselectMonitoredRoute()) return;
    r.count = 0;
    r.id = kept;
    if (&r == &Route1()) mainWindowState().supervision.RouteChangeCountdown = 2;
    r.state = 0;
    SetRouteInStoredOrder(!RouteInStoredOrder());
    // btnRtDngClick takes image 15 as the sign to start a check. Setting it here makes a press
    // right after the reversal check the new direction without waiting for the next supervision
    // tick.
    m_buttons.btnRtDngImage = 15;
    h.ClearRouteDangers(m_buttons.btnR2.down ? 2 : 1);
    r.reload = 1;
    requestFlags().RouteReloadRequest = true;
    requestFlags().OverlayRedrawRequest = true;
    armIdle();
}

void RouteBar::RtPrintExecute(bool down) {
    RouteBarHost& h = host();
    m_buttons.btnPrintRt.down = down;
    if (!down) {
        h.ShowRouteListing(false);
        return;
    }
    userDataState().paths.targetPath = os::mapPath("log\\route.txt").string();
    // The listing window opens only if the file could be written.
    if (userObjects().WriteRouteListing()) h.ShowRouteListing(true);
}

void RouteBar::btnRtDngClick() {
    RouteBarHost& h = host();
    // The list of this route's check closes, also when that check found nothing: checking again would only
    // open the same list once more.
    if (const int shown = bufferNumber(EditedRoute()); h.AlarmDialogListsRoute(shown)) {
        h.ShowAlarmDialog(false, shown);
        m_buttons.btnRtDng.down = false;
        return;
    }
    // Image 15 means that no dangers are known, so a press starts a check. With image 4 the press
    // shows or hides the list of dangers instead.
    if (m_buttons.btnRtDngImage == 15) {
        h.StartRouteCheck();
        m_buttons.btnRtDng.down = false;
        return;
    }
    const int buffer = bufferNumber(EditedRoute());
    h.ShowAlarmDialog(!h.AlarmDialogShows(), buffer);
}

void RouteBar::btnRtUndoClick() {
    RouteBarHost& h = host();
    MainWindowState& w = mainWindowState();
    UserObjects& store = userObjects();
    const RouteSnapshotInfo info = store.ReadRouteSnapshot();
    if (!info.present) {
        h.ShowMessage("No route snapshots have been made yet, there is nothing to undo.", "Orveld");
        return;
    }
    // A garbled .id names no route: nothing to undo.
    if (info.id == 0) return;
    std::string question = "Undo " + info.operation + " operation on the route ";
    // A route without a name is shown by its number: for the operation edit and id 12 the text
    // reads Undo edit operation on the route with id '12'?
    question += info.name.empty() ? "with id '" + std::to_string(info.id) + "'" : "'" + info.name + "'";
    question += "?\nThe restored route will be selected.";
    if (!h.AskYesNo(question, "Undo route operation?")) return;
    // The restore comes after both the question and the release of the monitored route, so a
    // refusal at either point leaves the store untouched.
    if (!h.DeselectMonitoredRoute()) return;
    if (EditedRoute() == &Route1()) w.supervision.RouteChangeCountdown = 2;
    std::string error;
    const std::uint32_t id = store.RestoreRouteSnapshot(info.id, error);
    if (id == 0) {
        h.ShowMessage(error, "Orveld");
        return;
    }
    R_typ& r = *EditedRoute();
    if (r.id == 0) return;
    r.count = 0;
    r.state = 0;
    SetRouteInStoredOrder(true);
    r.reload = 1;
    requestFlags().RouteReloadRequest = true;
    requestFlags().OverlayRedrawRequest = true;
    armIdle();
    (void)store.MarkRouteSnapshotRestored();
    // There is one step of undo. The offer goes away until snapshot() has saved a new one.
    w.RouteUndoAvailable = false;
}

// ---- supervision ----------------------------------------------------------------------------------------------

void RouteBar::UpdateButtonAvailability(const RouteBarWindows& win) {
    const MainWindowState& w = mainWindowState();
    const ChartInputState& in = chartInputState();
    const R_typ& r = *EditedRoute();
    RouteBarButtons& b = m_buttons;
    RouteBarHost& h = host();
    // The order of the rules matters, as later ones use earlier results: btnPrintRt feeds copy,
    // add and continue, btnPickRt feeds undo, and btnDrawRt feeds btnSar. While the object list is
    // open, a button that can start a pick stays enabled only if it is down itself.
    const bool list = win.objectListShows;
    const int mode = r.state;
    const bool trackMode = w.IntegratedNavigation && w.supervision.AutopilotMode == 'T';
    const bool pickRuns = in.SelectKind == 2;

    b.btnR1.enabled = b.btnR2.enabled = mode <= 1 && !win.routeEditorShows && !win.routeCheckWaiting;
    b.btnRx.enabled = b.btnR1.enabled && !trackMode;
    b.btnPrintRt.enabled = !list && r.id != 0 && mode <= 1;
    b.btnRtDng.enabled = b.btnPrintRt.enabled;
    const int buffer = b.btnR2.down ? 2 : 1;
    if (r.id == 0) h.ClearRouteDangers(buffer);
    if (r.id != 0 && h.RouteDangersFound(buffer)) {
        b.btnRtDngImage = 4;
        b.btnRtDngHint = h.ButtonHint("23");
    } else {
        b.btnRtDngImage = 15;
        b.btnRtDngHint = h.ButtonHint("23b");
    }
    b.btnDelRt.enabled = !(list && !b.btnDelRt.down) && r.append == 0 && r.reload == 0 && mode <= 1 &&
                         r.id != kTemporaryRouteId && !win.routeEngineDialogShows;
    b.btnCopyRt.enabled = !list && b.btnPrintRt.enabled && r.id != kTemporaryRouteId;
    // A join sets the buffer's id to 0, which disables btnPrintRt. The second part keeps btnAddRt
    // enabled while it is down and its pick runs, so that it can be pressed again to finish.
    b.btnAddRt.enabled = !(list && !b.btnAddRt.down) && !(!b.btnPrintRt.enabled && (!b.btnAddRt.down || !pickRuns)) &&
                         !trackMode;
    b.btnDrawPlusRt.enabled = !list && (b.btnPrintRt.enabled || (b.btnDrawPlusRt.down && mode == 2)) &&
                              RouteInStoredOrder() && r.append == 0 && r.id != kTemporaryRouteId;
    b.btnPickRt.enabled = !(list && !b.btnPickRt.down) && mode <= 1 && in.DeleteMode != 2 && !win.routeCheckWaiting &&
                          !win.routeEngineDialogShows && !b.btnAddRt.down;
    b.btnRtUndo.enabled = !list && b.btnPickRt.enabled && !b.btnPickRt.down && w.RouteUndoAvailable;
    b.btnRtBack.enabled = !list && r.id != 0 && mode == 1;
    b.btnCalcRt.enabled = !list && (r.id != 0 || mode == 2);
    b.btnRtIndex.enabled = !list && mode == 1 && r.append == 0;
    // When the rule above takes the index tool away while it is in use, the button goes up and the
    // half-drawn line is dropped.
    if (b.btnRtIndex.down && !b.btnRtIndex.enabled) {
        b.btnRtIndex.down = false;
        h.ResetIndexLineDrawing();
    }
    b.btnChangeRt.enabled = (!list && mode == 1 && r.append == 0) || mode == 3;
    // A route that has received its id during drawing does not disable the button: with btnDrawRt
    // down and state 2 it stays enabled, so the second press can finish the drawing.
    b.btnDrawRt.enabled = !list && !(r.id != 0 && in.EditBusy && (!b.btnDrawRt.down || mode != 2)) &&
                          in.DeleteMode != 2 && !(r.reload != 0 && !b.btnDrawRt.down) && !win.routeEngineDialogShows;
    b.btnActivate.enabled = !list && Route1().state == 1 && !w.RouteActivated && b.btnR1.down;
    b.btnSar.enabled = !list && b.btnDrawRt.enabled && !b.btnDrawRt.down;
    b.btnCRoutes.enabled = !list && !(r.id != 0 && in.EditBusy) && in.DeleteMode != 2 && r.reload == 0 &&
                           win.routeEngineReady;
    b.btnSWRoutingVisible = win.weatherRoutingReady;
    b.btnSWRouting.enabled = win.weatherRoutingReady && !list && mode == 1 && r.append == 0 &&
                             !win.routeEngineDialogShows;
    b.btnSWRoutingImage = b.btnSWRouting.enabled && win.weatherRoutingHasResult ? 19 : 20;
}

void RouteBar::IdleTick(bool busyWindowShows) {
    if (!m_shown) return;
    Delay& idle = mainWindowState().supervision.RouteBarIdleCountdown;
    // An open tool or window starts the full 60 seconds again, so the time counts from the end of
    // the work. The countdown therefore runs out when EditBusy is false, and RtOkExecute then
    // takes its branch that closes the bar.
    if (chartInputState().EditBusy || m_buttons.btnRtIndex.down || busyWindowShows) {
        idle.Arm(kIdleSeconds);
        return;
    }
    if (idle.Tick()) RtOkExecute(false);
}

void RouteBar::SupervisionTick() {
    if (!m_shown) return;
    RouteBarHost& h = host();
    RouteBarWindows win;
    win.objectListShows = h.ObjectListShows();
    win.routeEditorShows = h.RouteEditorShows();
    win.routeCheckWaiting = h.RouteCheckWaiting();
    win.routeEngineDialogShows = h.RouteEngineDialogShows();
    win.routeEngineReady = h.RouteEngineReady();
    win.weatherRoutingReady = h.WeatherRoutingReady();
    win.weatherRoutingHasResult = h.WeatherRoutingHasResult(bufferNumber(EditedRoute()));
    // Runs before the idle step, since it may release btnRtIndex, which IdleTick counts as a sign
    // of work.
    UpdateButtonAvailability(win);
    IdleTick(win.routeEditorShows || h.AlarmDialogShows() || win.routeEngineDialogShows);
}

// The bar is created at the first call and lives until the program ends; callers share this one
// object.
RouteBar& routeBar() {
    static const std::unique_ptr<RouteBar> bar = std::make_unique<RouteBar>();
    return *bar;
}

void resetRouteBarForTesting() {
    routeBar() = RouteBar{};
}

}  // namespace orveld
