// The object pick and selection state shared by the chart click handling, the drawing pass, the
// selection bar and the object dialogs: one program-wide instance.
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
    int ObjectPickKind = 0;            // 2: the route pick is on
    int ObjectSelectMode = 0;
    int ObjectAction = 0;
    std::uint32_t PreviewRouteId = 0;
    std::uint32_t SelectedLineId = 0;  // the selected line or area, 0 none
    int SelectedPointIndex = -1;
    int SelectedWaypointNumber = -1;
    bool WaypointPicked = false;
};

[[nodiscard]] ObjectPickState& objectPickState();
void resetObjectPickStateForTesting();

}  // namespace orveld
