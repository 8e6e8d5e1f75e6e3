// The object pick and selection state shared by the chart click handling, the drawing pass, the
// selection bar and the object dialogs: one program-wide instance.
//   (the pick mode itself — none, tracks, routes, lines — is the chart input's SelectKind)
//   ObjectSelectMode    0 none; 1, 2, 3 a list of tracks, routes or lines is requested from the drawing
//                       pass; 101, 102, 103 that list has been filled
//   ObjectAction        what a pick does: 0 open or show, 1 delete a past track, 2 delete a route,
//                       3 delete a line
//   PreviewRouteId      the route highlighted while its row of the selection bar is chosen (0 none)
//   SelectedLineId      the selected line or area (0 none)
//   SelectedPointIndex  point number of the last match (chunk x 500 + index), or the route slot hit
//   WaypointPicked      a point (not a segment) was matched by a selection pick, or a critical point hit
// and the results of a pick (reset by the chart click handling before it picks, ResetPickResults):
// the mouse point, the best point distance with its object and point, the leg-picked flag, the leg
// index and bearing, the hit flag and the two deletion flags. The found flag is ChartInputState's
// PickFound; the picked record is the object database's selected object record.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::objectPickState().SelectedLineId = id;
//   orveld::objectDatabase().WriteLineListing();
#pragma once

#include <cstdint>

namespace orveld {

struct ObjectPickState {
    int ObjectSelectMode = 0;
    int ObjectAction = 0;
    std::uint32_t PreviewRouteId = 0;
    std::uint32_t SelectedLineId = 0;  // the selected line or area, 0 none
    int SelectedPointIndex = -1;
    int SelectedWaypointNumber = -1;
    bool WaypointPicked = false;

    // ---- pick results ------------------------------------------------------------------------------
    int mouseX = 0;                    // screen point of the click
    int mouseY = 0;
    int bestDistance = 1024;           // smallest point distance so far (pixels), per object
    std::uint32_t bestObject = 0;
    int bestPoint = -1;
    bool legPicked = false;            // a route or line segment (not a point) was matched
    int legIndex = -1;                 // the matched point (for a segment its first point)
    double legBearing = 0;             // a picked route segment's reversed rhumb bearing, 0..360
    bool hitFlag = false;              // a pick of the list walk matched
    bool trackDeletion = false;
    bool lineDeletion = false;
};

[[nodiscard]] ObjectPickState& objectPickState();
// The results of a pick back to their start for a click at (x, y); the found flag is cleared too.
void ResetPickResults(int x, int y);
void resetObjectPickStateForTesting();

}  // namespace orveld
