// Target drawing: one slot of the target table (radar targets, AIS vessels, AIS aids to navigation,
// simulated targets, seismic streamers) into the overlay bitmap - symbol by kind and state, speed vector,
// past track, true-scale outline, lost and selection marks, CPA points, label - and the camera target's
// aim position and texts. The overlay composition calls DrawTargets once per slot, under the overlay lock.
//
// Target record fields as the target table names them: screen_pos (T.Screen, main-view point without the
// pan offset), track_screen/track_count, state (T.Status 'T' 'Q' 'L' 'X'), heading10/cog10 (0.1 degree,
// 3600 and more not available, 4095 never received), rot (-128 not available), radar_flags, assoc_flags
// (associated with other targets), static_data (ship type, dimensions, call sign); for an aid to
// navigation (kind 7) the flag byte the AIS decoder keeps in `channel` (1 virtual, 2 off position, 4
// unlit, 8 racon error) and its type in static_data.ship_type. Float values of 1023 or more mean "not
// available". Names and call signs are drawn as text, cut to their field.
//
// Thread safety: main thread only.
//
// Example:
//   for (int i = 0; i < kTargetSlotCount; ++i)
//       if (targetTable()[i].id != -1) DrawTargets(overlay, i, false, pan.x(), pan.y());
#pragma once

#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/LabelPlacement.h"

#include <QtCore/QPoint>

namespace orveld {

// labels: the picture's placement list; the target's name gives way to what is already in it (own ship, the
// target symbols, earlier labels), moving round its symbol or being left out, and is added to it (none: the
// name stands below right of the symbol whatever lies there).
// symbols: own ship and the target symbols (TakeSymbolSpace), which names must not cover, this target's own
// symbol aside.
void DrawTargets(Canvas& canvas, int index, bool dangerous, int panX, int panY, LabelPlacement* labels = nullptr,
                 const LabelPlacement* symbols = nullptr);
// True when the target layer draws the slot's target with the present buttons and filters.
[[nodiscard]] bool TargetShown(int index);
// Takes own ship's symbol and the symbol of every target shown (TargetShown) into labels, at their
// chart-picture points plus pan: labels must not cover them.
void TakeSymbolSpace(LabelPlacement& labels, QPoint pan);
// The box TakeSymbolSpace takes for a target symbol centred on (x, y).
[[nodiscard]] QRect TargetSymbolBox(int x, int y);
// The spot of a target's symbol: symbols centred in it stand where the target stands (the same vessel by
// AIS and radar) and do not push its name away.
[[nodiscard]] QRect TargetSymbolSpot(int x, int y);
// (x, y) with the pan offset already added; flags: 1 virtual, 2 off position, 4 unlit, 8 racon error;
// type the AIS aid-to-navigation type 0..31.
void DrawAtonSymbol(Canvas& canvas, int x, int y, bool highlighted, int atonFlags, int atonType);
// A search-and-rescue vessel: circle with diagonals and a triangle turned by heading (radians), size in
// pixels; drawn in the canvas's pen colour.
void DrawSarVesselSymbol(QPoint centre, double size, double heading, Canvas& canvas);

// True for an AIS-SART (active or in test): an AIS vessel with navigational status 14 or 15 and an MMSI
// of 970000000 to 974999999.
[[nodiscard]] bool IsSartTarget(int kind, int navStatus, int mmsi);

}  // namespace orveld
