// RouteHandOver: the main window's side of the planning application (RidEzevuzu) link.
//   sbRidEzevuzuClick   finishes any route edit, hands the routes over and brings the planning
//                       application to the front (each failure shown with the link's own error text);
//   CloseRouteEditing   the link's route import: ends route editing, releases the monitored route (the
//                       operator may refuse), empties both route buffers and loads the routes the
//                       planning application named as primary (monitored) and secondary (alternative).
// The link is planningLinks().planning; both do nothing while it is missing or not initialised. The route
// buffers are Route1 (monitored), Route2 (alternative) and EditedRoute (the current one); the tool state
// is chartInputState().
//
// Thread safety: main thread only (the route import arrives through the window directory's event).
//
// Example:
//   RouteHandOver handOver(hooks);
//   handOver.CloseRouteEditing("Harbour approach [12]", "", legFrom, legTo);   // route 12 reloaded
#pragma once

#include "chartprogram/common/HookSet.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orveld {

struct RouteHandOverHooks : HookSet<RouteHandOverHooks> {
    std::function<bool()> RouteIndexButtonDown;            // btnRtIndex
    std::function<int()> GrabbedPoint;                     // the point held by click editing; -1 none
    std::function<void()> RtOkExecute;                     // finishes the edit (no sender)
    std::function<void()> HideQueryAndRouteEditor;         // QueryDlg and WpDlg hidden when visible
    std::function<void(const std::string& text, const std::string& caption)> ShowMessage;
    std::function<bool()> DeselectMonitoredRoute;          // false: the operator kept the monitored route
    std::function<void()> ClearRouteToolState;             // EditBusy off, kept id 0, route changed, no selection
    std::function<std::vector<std::uint32_t>()> StoredRouteIds;   // the stored routes in key order
    std::function<void()> RequestRouteReload;              // RouteReloadRequest
    std::function<void(std::uint32_t id)> ShowRouteBar;    // route buttons down, RouteBar in front, laid out
    std::function<void()> CloseRouteBar;                   // route buttons up, RouteBar hidden, laid out
    std::function<bool()> AlarmDialogExists;
    std::function<void(GeoPoint legTo, GeoPoint legFrom)> ZoomToLeg;
    std::function<void()> FillRouteEditorGrid;
    std::function<void()> SyncRoutingData;
    std::function<void()> RequestOverlayRedraw;
};

class RouteHandOver {
public:
    explicit RouteHandOver(RouteHandOverHooks hooks) : m_hooks(std::move(hooks)) {}
    RouteHandOverHooks& hooks() { return m_hooks; }

    void sbRidEzevuzuClick();
    void CloseRouteEditing(const std::string& primaryCaption, const std::string& secondaryCaption, GeoPoint legFrom,
                           GeoPoint legTo);

private:
    void finishEdit();
    RouteHandOverHooks m_hooks;
};

}  // namespace orveld
