// The overlay layers of what the operator edits or points at: the route leg or line being drawn to the
// cursor (18), the waypoint being moved (19), the waypoint error panel (20), the area outline (21) and the
// line or area object being drawn (22), the point mark being placed (23), the weather-routing positions
// (26), the flashing light sectors (28), all targets with their CPA (29), the light, waypoint and info
// labels (30 to 32), the pick highlight of user objects (38) and the weather read-out at the cursor (39).
// The tool state comes from overlayContext().in.edit (set by the route, line and mark tools and the click
// handling); the route legs, wheel-over lines and great-circle legs are drawn through OverlayHooks.
//
// Thread safety: main thread only, inside the composition.
//
// Example:
//   EditingLayers edit(overlayContext());
//   edit.Targets(overlay);
#pragma once

#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/OverlayContext.h"

#include <string>
#include <vector>

namespace orveld {

// The text of the weather read-out at the cursor: a lone cyclone's description; otherwise, unless the mode
// is 1 ("Cyclone") or the read-out is suppressed or no data is loaded, one line per entry ("name: value",
// mode 4 the detailed text; mode 2 only the shown entries). Empty when there is nothing to draw.
[[nodiscard]] std::string WeatherReadoutText(const std::vector<WeatherReadoutEntry>& entries, int mode, bool suppressed,
                                             bool dataLoaded);

class EditingLayers {
public:
    explicit EditingLayers(OverlayContext& ctx) : m_ctx(ctx) {}

    void PointBeingAdded(Canvas& overlay);            // layer 18
    void WaypointBeingMoved(Canvas& overlay);         // layer 19
    void WaypointErrorPanel();                        // layer 20
    void AreaOutline(Canvas& overlay);                // layer 21
    void ObjectBeingDrawn(Canvas& overlay);           // layer 22
    void MarkBeingPlaced(Canvas& overlay);            // layer 23
    void RoutingMarks(Canvas& overlay);               // layer 26
    void FlashingLights(Canvas& overlay, bool fullCycle);   // layer 28
    void Targets(Canvas& overlay);                    // layer 29
    void LightLabel(Canvas& overlay);                 // layer 30
    void WaypointLabel(Canvas& overlay);              // layer 31
    void InfoLabel(Canvas& overlay);                  // layer 32
    void PickHighlight(Canvas& overlay, bool fullCycle);    // layer 38
    void WeatherReadout(Canvas& overlay);             // layer 39

    // Gates of the table (the layer runs only when its gate holds).
    [[nodiscard]] bool PointBeingAddedGate() const;
    [[nodiscard]] bool LightsGate() const;

private:
    void drawLeg(Canvas& overlay, int from);
    OverlayContext& m_ctx;
};

}  // namespace orveld
