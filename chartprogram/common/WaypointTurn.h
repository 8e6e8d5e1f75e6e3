// Turn geometry of route waypoints: the wheel-over point (turn start), turn end and turn centre of the arc
// by which a waypoint is passed, whether the turn can be sailed, the straight and arc lengths of each leg,
// and the look-up of a waypoint by its number.
//
// ComputeWaypointTurn and UpdateLegTurnLength work on the edited route that the installed
// WaypointTurnHost designates, and report through it (turn warning, waypoint error panel, wheel-over
// distance). Without a host they do nothing.
//
// Thread safety: main thread only (route records are not locked).
//
// Example:
//   orveld::setWaypointTurnHost(&mainWindowTurnHost);
//   for (int i = 0; i < route.count; ++i) orveld::ComputeWaypointTurn(i);
//   for (int i = 0; i < route.count; ++i) orveld::UpdateLegTurnLength(i);
#pragma once

#include "chartprogram/common/RouteTypes.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>

namespace orveld {

// What the turn geometry needs from the main window, the route store and route monitoring.
class WaypointTurnHost {
public:
    virtual ~WaypointTurnHost() = default;
    virtual R_typ* editedRoute() = 0;                       // the route buffer being worked on
    virtual const R_typ* monitoredRoute() = 0;              // null when none
    virtual std::int32_t activeWaypointIndex() = 0;         // waypoint being steered to in the monitored route
    virtual void setWheelOverDistance(std::int32_t metres) = 0;
    virtual GeoPoint chartCursorPosition() = 0;             // main window's chart cursor
    virtual void setTurnWarning() = 0;                      // main window's turn-warning flag := 1
    virtual bool isWpErrPanelVisible() = 0;
    virtual void hideWpErrPanel() = 0;
    virtual void LayoutPanels() = 0;                        // main window lays out its panels again
    virtual bool trackControlEnabled() = 0;
    virtual std::uint8_t tcRadiusMin() = 0;                 // setting tc_radius_min, 0.01 NM
};

// Installs the host (null removes it). The host must outlive its installation.
void setWaypointTurnHost(WaypointTurnHost* host);

void ComputeWaypointTurn(std::int32_t index);
void UpdateLegTurnLength(std::int32_t index);

// Index (0..count-1) of the waypoint carrying `number`, or -1.
[[nodiscard]] int FindWaypointIndex(const std::int32_t& number, const R_typ& route);

}  // namespace orveld
