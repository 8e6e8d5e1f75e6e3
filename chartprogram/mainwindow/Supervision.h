// The steps of the main window's once-a-second supervision that work on shared state alone, kept apart
// from the window so they can be checked without one.
//
// Thread safety: main thread only (the supervision timer).
//
// Example:
//   orveld::CountDownFreshCounters(orveld::ownShipState());   // once a second
#pragma once

namespace orveld {

struct OwnShipState;

// Counts every fresh counter of the own-ship state (seconds) that is above 0 down by one; 0 stays 0
// (the value just went stale) and -1 ("no value seen yet") stays -1.
void CountDownFreshCounters(OwnShipState& state);

}  // namespace orveld
