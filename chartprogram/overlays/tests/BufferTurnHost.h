// Test and benchmark fixture: the waypoint-turn host over the program's route buffers and the route
// monitor's active waypoint, with no panels, no chart cursor and no track control.
#pragma once

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/overlays/RouteMonitor.h"

namespace orveld {

class BufferTurnHost final : public WaypointTurnHost {
public:
    R_typ* editedRoute() override { return EditedRoute(); }
    const R_typ* monitoredRoute() override { return &Route1(); }
    std::int32_t activeWaypointIndex() override { return routeMonitor().state.ActiveWp; }
    void setWheelOverDistance(std::int32_t) override {}
    GeoPoint chartCursorPosition() override { return {}; }
    void setTurnWarning() override {}
    bool isWpErrPanelVisible() override { return false; }
    void hideWpErrPanel() override {}
    void LayoutPanels() override {}
    bool trackControlEnabled() override { return false; }
    std::uint8_t tcRadiusMin() override { return 0; }
};

}  // namespace orveld
