// The chart click handling's state that the stored-object picks and the object windows share with it:
//   EditPointCount  points entered since the current drawing of a route or line began (0 while nothing
//                   is being drawn); the chart clicks and the position list count it, ending a drawing
//                   resets it;
//   PickFound       the found flag: a pick of a stored object matched (the picked object's record is then
//                   the object database's selected object record); the user of the pick clears it;
//   TrackColourPick the recolour command armed by the past-track window: the next track picked on the
//                   chart takes the chosen track colour.
// One program-wide instance.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::chartInputState().PickFound = false;
//   ... run a pick ...
//   if (orveld::chartInputState().PickFound) ...
#pragma once

namespace orveld {

struct ChartInputState {
    int EditPointCount = 0;
    bool PickFound = false;
    bool TrackColourPick = false;
};

[[nodiscard]] ChartInputState& chartInputState();
void resetChartInputStateForTesting();

}  // namespace orveld
