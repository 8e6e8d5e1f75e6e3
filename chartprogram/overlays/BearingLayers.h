// BearingLayers: the overlay layers of the navigator's measuring tools, drawn into the overlay bitmap by
// the composition (OverlayComposer's tool rows 3, 6 to 11, 16, 17, 24 and 25, reached through
// OverlayHooks::toolLayer):
//    3 bearing-tool end point (origin, end and ring radius; repaint box)
//    6 bearing tool: dot at a fixed origin, dash-dot line, range ring (scale index below 17)
//    7 external bearing (a received bearing, while its time to live lasts)
//    8 camera line and "CAM" label; 9 camera field of view
//   10 EBL 1 (dotted) and EBL 2 (dashed); 11 VRM 1 (dotted) and VRM 2 (dashed), below scale index 17
//   16 route-engine restriction being drawn; 17 the typed cross bearing moves the cursor while a line is
//      drawn; 24 index-line tool (a new line following the cursor with its offset label, or a stored
//      line being moved); 25 the other station's mark.
// Each layer applies its own gate. The values come from bearingToolState() and the overlay context.
//
// Thread safety: main thread only (inside the composition, under OverlayLock).
//
// Example:
//   ctx.hooks.toolLayer = [](int layer, Canvas& c, bool full) {
//       DrawBearingLayer(overlayContext(), layer, c, full);
//   };
#pragma once

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/overlays/Canvas.h"
#include "platform/geodesy/GeoPoint.h"

#include <string>

namespace orveld {

struct OverlayContext;
struct BearingToolState;

// Scale index from which the range rings and VRMs are hidden.
inline constexpr int kRingHiddenFromScaleIndex = 17;
// Scale index from which the camera line is hidden.
inline constexpr int kCameraHiddenFromScaleIndex = 13;
// Length of the EBL, external-bearing and field-of-view lines (pixels).
inline constexpr int kToolLineLengthPx = 1600;

// Draws layer `layer` when its gate is open; other layer numbers do nothing.
void DrawBearingLayer(OverlayContext& ctx, int layer, Canvas& overlay, bool fullCycle);

// The layers one by one (the gates included).
void BearingToolEndLayer(OverlayContext& ctx, BearingToolState& b);
void BearingToolLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay);
void ExternalBearingLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay);
void CameraLayers(OverlayContext& ctx, BearingToolState& b, Canvas& overlay);
void EblLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay);
void VrmLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay);
void RestrictionLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay);
void CrossBearingLayer(OverlayContext& ctx, BearingToolState& b);
void IndexLineLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay);
void StationMarkLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay);

// Index-line tool. The slot of Route1 whose leg the line belongs to: the index itself inside the route,
// else the waypoint carrying that number; -1 when there is none.
[[nodiscard]] int IndexLineLegSlot(const R_typ& r, int waypoint);
// The two ends of the index line for the tool's state: 1 a line of 300 pixels centred on the cursor along
// the picked leg's direction; 2 the stored line moved (keeping its length, along the leg's course) so that
// the end chosen by the sub-state lies on the cursor. False when nothing can be drawn.
bool IndexLineEnds(const BearingToolState& b, int state, const R_typ& r, GeoPoint cursor, double pixelsPerNm, GeoPoint* start,
                   GeoPoint* end);
// State 1's label: the cursor's offset from the leg ("%.2f NM") and, unless the lane information is
// shown (info_lane), the leg's direction ("%03dT") in *directionText.
[[nodiscard]] std::string IndexLineOffsetText(const BearingToolState& b, const R_typ& r, GeoPoint cursor, bool infoLane,
                                              std::string* directionText);

// After a new chart picture: the chart-bitmap points of the bearing tool's origin and end and of the EBL
// and VRM offset origins, from their positions (a point that cannot be converted keeps its value).
void RefreshBearingToolPoints();

// The typed cross bearing of edCross: nothing when empty, not a number or 0; a value above 360 clears
// the field and counts as 0. Otherwise the reciprocal (value + 180, less 360 above 360).
[[nodiscard]] double CrossBearingReciprocal(std::string& edCross);

}  // namespace orveld
