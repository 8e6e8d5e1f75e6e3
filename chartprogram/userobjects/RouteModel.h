// The route model over the route buffers (RouteBuffers.h): effective values of a waypoint, the leg
// computation of the route editor (UpdateLeg), the turn geometry of every waypoint, the totals and rates
// of turn the grid shows, the clearing of a buffer, and a route's stored form in the object database
// (one point record per waypoint and critical point, both ways).
//
// Effective values: a waypoint's speed, lane and turn radius are its own, or the route's default when
// its own is 0; the slot keeps its 0.
//
// Stored form: waypoints are points 1..500 in stored order; in a buffer loaded reversed, waypoint index
// k is point count - k, and the values of the leg that starts at a point in stored order (lane, speed,
// check flags, leg kind) sit in the buffer slot before it. Point 1 also carries the route's defaults and
// the safety stamp of its last store or check; critical points are points 501..549.
//
// Thread safety: main thread only (the route buffers).
//
// Example:
//   orveld::R_typ& route = *orveld::EditedRoute();
//   for (int i = 0; i < route.count; ++i) orveld::UpdateLeg(i);
//   orveld::RecomputeRouteGeometry();
//   orveld::RouteTotals t = orveld::ComputeRouteTotals(route);
#pragma once

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/common/WaypointTurn.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace orveld {

[[nodiscard]] double EffectiveSpeedKnots(const R_typ& route, int slot);
[[nodiscard]] double EffectiveLaneNm(const R_typ& route, int slot);
[[nodiscard]] double EffectiveTurnRadiusNm(const R_typ& route, int slot);
// The speed of the leg arriving at a waypoint: that of the waypoint before it; the route default for the
// first.
[[nodiscard]] double ArrivingSpeedKnots(const R_typ& route, int slot);

// The leg from EditedRoute's slot to the next slot: while a route is drawn the next slot first takes the
// moving point (the chart's rubber-band point); below `count` the leg's distance and course are computed
// (great circle for leg kind 1, else rhumb line; course 0 to below 360) into `leg_dist` and
// `leg_course`. False when the slot is outside 0..count or has no next slot.
bool UpdateLeg(std::int32_t slot);
// The turn geometry of EditedRoute: ComputeWaypointTurn for every waypoint, then UpdateLegTurnLength.
void RecomputeRouteGeometry();

struct RouteTotals {
    double lengthNm = 0;       // sum of turn arc and straight part over the legs
    double passageHours = 0;   // each leg at its start waypoint's effective speed, plus every delay
};
// A leg whose effective speed is 0 adds its length but no time.
[[nodiscard]] RouteTotals ComputeRouteTotals(const R_typ& route);
// Rate of turn at a waypoint (0.1 degree per minute, truncated) from the arriving speed and the effective
// turn radius; nullopt when the radius is 0.
[[nodiscard]] std::optional<std::int32_t> RateOfTurn(const R_typ& route, int slot);
// Fills `rot` of every waypoint that has a rate of turn.
void ComputeRatesOfTurn(R_typ& route);

// Clears a buffer for a route pick or a new drawing: every slot empty, id, count and critical points 0,
// reload set, append clear; a new drawing also empties both names.
void ClearRouteBuffer(R_typ& route, bool newDrawing);

// ---- stored form -----------------------------------------------------------------------------------

struct RouteStoreSettings {
    int safety = 0;                 // `safety`
    bool agWorld = false;           // `ag_world`
    std::int16_t wp_spd_std = 0;    // defaults for a stored route that has none
    std::int16_t wp_index_std = 0;
    std::int16_t wp_turn_std = 0;
};
// From the settings block.
[[nodiscard]] RouteStoreSettings routeStoreSettings();

// The stamp of point 1: the safety setting, plus 100 when `ag_world` is off.
[[nodiscard]] int SafetyStamp(int safety, bool agWorld);
// A route loaded now must be checked again: stamped with `ag_world` off while it is on now, or stamped
// under another safety value.
[[nodiscard]] bool StampNeedsRecheck(int stamp, int safety, bool agWorld);

// Point number (1..count) of waypoint slot in the buffer's order.
[[nodiscard]] int StoredPointNumber(const R_typ& route, int slot, bool storedOrder);
// The slot holding the leg that starts at that waypoint in stored order; -1 when none (the last point).
[[nodiscard]] int StoredLegSlot(const R_typ& route, int slot, bool storedOrder);

[[nodiscard]] UserPointRecord WaypointPointRecord(const R_typ& route, int slot, bool storedOrder, std::uint32_t time,
                                                  const RouteStoreSettings& settings);
// Critical point slot 501..550: its own point number (its `turn_radius`), distance back (`lane`), the
// reference waypoint's place in stored order (the `wp_number` of the slot its `wp_number` names).
[[nodiscard]] UserPointRecord CriticalPointRecord(const R_typ& route, int slot, std::uint32_t time);
// The reverse: a waypoint's values into `slot`, the leg values into its stored-order leg slot; point 1
// also sets the route's defaults (0: the settings' defaults), keeps the stored default radius as its own
// radius and sets `recheck` by the stamp. `wp_number` is the point number less 1.
void LoadWaypointFromRecord(const UserPointRecord& point, R_typ& route, int slot, bool storedOrder,
                            const RouteStoreSettings& settings);
// A critical point into slot 501..550 (its position is recomputed from the reference waypoint later:
// `cp_pending` set); its `wp_number` is the slot of the waypoint at the stored place, 0 when none.
void LoadCriticalPointFromRecord(const UserPointRecord& point, R_typ& route, int slot);

// ---- the turn geometry's host -----------------------------------------------------------------------

// Answers the turn geometry from the route buffers and the settings; the main window's parts are hooks.
class RouteTurnHost final : public WaypointTurnHost {
public:
    R_typ* editedRoute() override;
    const R_typ* monitoredRoute() override;
    std::int32_t activeWaypointIndex() override { return activeWaypoint ? activeWaypoint() : 0; }
    void setWheelOverDistance(std::int32_t metres) override {
        if (wheelOverDistance) wheelOverDistance(metres);
    }
    GeoPoint chartCursorPosition() override { return movingPoint ? movingPoint() : GeoPoint{}; }
    void setTurnWarning() override {
        if (turnWarning) turnWarning();
    }
    bool isWpErrPanelVisible() override { return wpErrPanelVisible ? wpErrPanelVisible() : false; }
    void hideWpErrPanel() override {
        if (hideWpErrorPanel) hideWpErrorPanel();
    }
    void LayoutPanels() override {
        if (layoutPanels) layoutPanels();
    }
    bool trackControlEnabled() override;
    std::uint8_t tcRadiusMin() override;

    std::function<bool()> routeMonitored;         // Route1 is activated for monitoring
    std::function<std::int32_t()> activeWaypoint;
    std::function<void(std::int32_t)> wheelOverDistance;
    std::function<GeoPoint()> movingPoint;        // the chart's rubber-band point
    std::function<void()> turnWarning;
    std::function<bool()> wpErrPanelVisible;
    std::function<void()> hideWpErrorPanel;
    std::function<void()> layoutPanels;
};

[[nodiscard]] RouteTurnHost& routeTurnHost();
void resetRouteTurnHostForTesting();

}  // namespace orveld
