// The route check's queue: the check areas of every leg and turn of the edited route (EditedRoute), built
// from the legs' cross-track limits and turn radii and handed to the main chart view's route-check worker.
// A leg's straight part becomes corridor pieces of at most 20 NM (closed outlines of five points: port and
// starboard at the start, starboard and port at the end, port again); the turn at a leg's first waypoint
// becomes one area (an arc outline in steps of 18 degrees, or a corner outline for small turns). Also the
// points of a great-circle leg for its drawing.
//
// Which buffer is route 1 and route 2: Route1 (the monitored route) and Route2; each buffer's
// check_countdown tells whether its check runs (seconds left), waits (-1) or is idle (0).
//
// Thread safety: main thread only; the sink takes the worker's queue lock per call.
//
// Example:
//   RouteCheckQueue q(&viewSink, &panelHost);
//   q.StartRouteCheck(removeDuplicates);      // checks EditedRoute
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <string>
#include <vector>

namespace orveld {

// The main chart view's route-check worker (MapView::ClearRouteCheckLegs, AddRouteCheckLeg,
// StartRouteCheck and its remove-duplicates flag).
class RouteCheckSink {
public:
    virtual ~RouteCheckSink() = default;
    virtual void ClearRouteCheckLegs() = 0;
    // One area: the leg index, a turn area (true) or a corridor piece, the outline in order.
    virtual void AddRouteCheckLeg(int legIndex, bool isTurn, const std::vector<GeoPoint>& outline) = 0;
    virtual void StartRouteCheck() = 0;
    virtual void SetRemoveDuplicates(bool on) {}
};

// The progress panel and the alert dialog of the main window.
class RouteCheckPanelHost {
public:
    virtual ~RouteCheckPanelHost() = default;
    virtual void HideAlarmDialog() {}
    // CheckPanel in the user-interface colours of entry 10, shown in front with its caption.
    virtual void ShowCheckPanel(const std::string& caption) {}
};

// The direction (RouteInStoredOrder) of the route when its last check started.
[[nodiscard]] bool RouteCheckForward();
void SetRouteCheckForward(bool forward);

class RouteCheckQueue {
public:
    RouteCheckQueue(RouteCheckSink* sink, RouteCheckPanelHost* panel) : m_sink(sink), m_panel(panel) {}

    // Starts the check of EditedRoute (or marks it waiting while the other buffer's check runs).
    void StartRouteCheck(bool removeDuplicates);
    // Queues the areas of the leg from waypoint a to a + 1 of EditedRoute (the turn at a first).
    void QueueRouteCheckLeg(int a);

private:
    void add(int leg, bool turn, const std::vector<GeoPoint>& outline);

    RouteCheckSink* m_sink;
    RouteCheckPanelHost* m_panel;
};

// The points of the great-circle leg from waypoint a to a + 1 of EditedRoute, both ends included, in
// pieces of equal length of at most 300 NM; empty when the leg does not exist.
[[nodiscard]] std::vector<GeoPoint> GreatCircleLegPoints(int a);

}  // namespace orveld
