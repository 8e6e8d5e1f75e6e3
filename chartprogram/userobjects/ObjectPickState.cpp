/*
 * Holds the one program-wide pick state and puts its result fields back to their start values
 * before a pick; the modes, the selected line and the selected point index survive that reset.
 */
#include "chartprogram/userobjects/ObjectPickState.h"

#include "chartprogram/common/ChartInputState.h"

namespace orveld {
namespace {
ObjectPickState g_state;
}

ObjectPickState& objectPickState() { return g_state; }

void ResetPickResults(int x, int y) {
    ObjectPickState& s = g_state;
    s.mouseX = x;
    s.mouseY = y;
    s.bestDistance = 1024;
    s.bestObject = 0;
    s.bestPoint = -1;
    s.legPicked = false;
    s.legIndex = -1;
    s.legBearing = 0;
    s.hitFlag = false;
    s.trackDeletion = false;
    s.lineDeletion = false;
    s.WaypointPicked = false;
    chartInputState().PickFound = false;
}

void resetObjectPickStateForTesting() { g_state = ObjectPickState{}; }

}  // namespace orveld
