// EpFinder: the estimated position from the calculator's lines of position, on their screen points in the
// main chart view. Slots 1 to 3 are bearing lines (segments from anchor to second point), 4 to 6 distance
// circles (centre at the anchor, through the second point).
//   three bearing lines shown      the mean of the crossings of 1-2, 2-3 and 3-1 inside both segments
//   two bearing lines shown        their crossing inside both segments; else the circles as below
//   one bearing line shown         its crossings with the first shown circle (the later circles are
//                                  unchecked), 10 pixels of tolerance
//   no bearing line (or no cross)  the crossings of two shown circles: 4 and 5 (6 not shown), else 4 and 6
//                                  (5 not shown), else 5 and 6 (4 not shown), 20 pixels of tolerance
// Of several points the one nearest own ship (sum of the horizontal and vertical distances; the first on a
// tie) is the EP. A fix from bearing crossings unchecks the circles; one from circles unchecks them when
// the first point found lies less than 4 pixels from own ship.
//
// Thread safety: pure.
//
// Example:
//   std::array<EpLine, 6> lines{};  lines[0] = {true, {10, 10}, {200, 200}};  ...
//   EpResult r = FindEstimatedPosition(lines, ownShipScreen);
#pragma once

#include "chartprogram/common/NavGeometry.h"

#include <array>

namespace orveld {

struct EpLine {
    bool shown = false;
    TPoint anchor;
    TPoint second;
};

struct EpResult {
    bool found = false;
    TPoint ep;
    std::array<bool, 6> uncheck{};   // Show boxes to uncheck (applied whether or not an EP was found)
};

[[nodiscard]] EpResult FindEstimatedPosition(const std::array<EpLine, 6>& lines, TPoint ownShip);

}  // namespace orveld
