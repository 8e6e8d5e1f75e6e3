/*
 * Carries out the two directions of the route exchange with the planning application. Both
 * directions start at readyLink, settle an open edit through finishEdit and reach the main window
 * through optional hooks, so a hook that was not set skips its step. The import rests on order:
 * the monitored route must be released before the shared route buffers are emptied, and the reload
 * is requested only after the wanted ids have been marked in them.
 */
#include "chartprogram/mainwindow/RouteHandOver.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/common/RouteBuffers.h"

#include <cstdio>
#include <exception>

namespace orveld {

namespace {

// Gives null both for a missing link and for one that is not initialised, so callers need a single
// test.
PlanningStationLink* readyLink() {
    PlanningStationLink* link = planningLinks().planning;
    return link != nullptr && link->Initialised() ? link : nullptr;
}

void emptyRoute(R_typ& r) {
    r.id = 0;
    r.count = 0;
    r.cp_count = 0;
    r.state = 0;
    r.reload = r.recheck = r.append = 0;
    r.wp.fill(WP_typ{});
}

// Only the id and the flags are set here; the waypoints stay empty until the reload that
// CloseRouteEditing requests.
void markForReload(R_typ& r, std::uint32_t id) {
    r.id = id;
    r.reload = 1;
    r.recheck = 1;
}

}  // namespace

void RouteHandOver::finishEdit() {
    const ChartInputState& in = chartInputState();
    const R_typ& route = *EditedRoute();
    const bool indexDown = m_hooks.RouteIndexButtonDown && m_hooks.RouteIndexButtonDown();
    const int grabbed = m_hooks.GrabbedPoint ? m_hooks.GrabbedPoint() : -1;
    // A point still held in state 3 does not by itself end the edit: with state 3 and grabbed 4
    // the last test fails, with grabbed -1 it finishes.
    if ((in.EditBusy && (indexDown || route.state == 2 || in.DeleteMode == 2)) || in.SelectKind == 2 ||
        (route.state == 3 && grabbed < 0))
        if (m_hooks.RtOkExecute) m_hooks.RtOkExecute();
}

void RouteHandOver::sbRidEzevuzuClick() {
    PlanningStationLink* link = readyLink();
    if (link == nullptr) return;
    const int grabbed = m_hooks.GrabbedPoint ? m_hooks.GrabbedPoint() : -1;
    if (EditedRoute()->state == 3 && grabbed >= 0 && m_hooks.ShowMessage)
        m_hooks.ShowMessage("Place the waypoint being edited before switching to RidEzevuzu.", "Error");
    finishEdit();
    if (m_hooks.HideQueryAndRouteEditor) m_hooks.HideQueryAndRouteEditor();
    if (!link->ExportRoutesToRidEzevuzu() && m_hooks.ShowMessage) m_hooks.ShowMessage(link->TakeLastError(), "Error");
    if (!link->SwitchToRidEzevuzu() && m_hooks.ShowMessage) m_hooks.ShowMessage(link->TakeLastError(), "Error");
}

void RouteHandOver::CloseRouteEditing(const std::string& primaryCaption, const std::string& secondaryCaption,
                                      GeoPoint legFrom, GeoPoint legTo) {
    PlanningStationLink* link = readyLink();
    if (link == nullptr) return;
    // The import arrives from another program: nothing of it may end the chart program.
    try {
        finishEdit();
        if (m_hooks.HideQueryAndRouteEditor) m_hooks.HideQueryAndRouteEditor();
        // A refusal, or a hook that is not set, returns before either buffer is touched, though
        // the edit is already finished and the editor hidden.
        if (!m_hooks.DeselectMonitoredRoute || !m_hooks.DeselectMonitoredRoute()) return;
        if (m_hooks.ClearRouteToolState) m_hooks.ClearRouteToolState();
        R_typ& monitored = Route1();
        R_typ& alternative = Route2();
        emptyRoute(monitored);
        emptyRoute(alternative);
        bool reload = false;
        if (m_hooks.StoredRouteIds) {
            // The scan runs to the end, so of two stored routes with the same caption the later
            // one is kept: ids 5 and 9 leave 9.
            for (const std::uint32_t id : m_hooks.StoredRouteIds()) {
                std::string caption;
                if (!link->GetRouteCaption(id, caption)) continue;
                // An empty name means that no route was given; without the test it would match a
                // stored route whose caption is empty.
                if (!primaryCaption.empty() && caption == primaryCaption) {
                    markForReload(monitored, id);
                    reload = true;
                } else if (!secondaryCaption.empty() && caption == secondaryCaption) {
                    markForReload(alternative, id);
                    reload = true;
                }
            }
        }
        // One request serves both buffers, since each carries its own reload flag.
        if (reload && m_hooks.RequestRouteReload) m_hooks.RequestRouteReload();
        if (monitored.id != 0 && monitored.id != kTemporaryRouteId) {
            SetEditedRoute(&monitored);
            if (m_hooks.ShowRouteBar) m_hooks.ShowRouteBar(monitored.id);
            if (m_hooks.AlarmDialogExists && m_hooks.AlarmDialogExists() && legFrom.x != legTo.x && legFrom.y != legTo.y &&
                m_hooks.ZoomToLeg)
                m_hooks.ZoomToLeg(legTo, legFrom);
        } else if (m_hooks.CloseRouteBar) {
            m_hooks.CloseRouteBar();
        }
        if (m_hooks.FillRouteEditorGrid) m_hooks.FillRouteEditorGrid();
        if (m_hooks.SyncRoutingData) m_hooks.SyncRoutingData();
        if (m_hooks.RequestOverlayRedraw) m_hooks.RequestOverlayRedraw();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quarn3: route import from the planning station stopped: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "quarn3: route import from the planning station stopped\n");
    }
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::RouteHandOverHooks)
