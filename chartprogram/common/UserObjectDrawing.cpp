#include "chartprogram/common/UserObjectDrawing.h"

namespace orveld {
namespace {

ChartOverlayRoutines g_standIn;
ChartOverlayRoutines* g_routines = nullptr;
ObjectDrawingState g_state;

}  // namespace

// Reads the pointer at each call; a reference kept across an installation still names the earlier
// routines.
ChartOverlayRoutines& chartOverlayRoutines() { return g_routines ? *g_routines : g_standIn; }

void setChartOverlayRoutines(ChartOverlayRoutines* routines) { g_routines = routines; }

ObjectDrawingState& objectDrawingState() { return g_state; }

void resetObjectDrawingStateForTesting() { g_state = ObjectDrawingState{}; }

}  // namespace orveld
