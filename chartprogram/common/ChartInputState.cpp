/*
 * Holds the program-wide click state; a reset restores defaults without invalidating held
 * references.
 */
#include "chartprogram/common/ChartInputState.h"

namespace orveld {
namespace {

ChartInputState g_state;

}  // namespace

ChartInputState& chartInputState() { return g_state; }

void resetChartInputStateForTesting() { g_state = ChartInputState{}; }

}  // namespace orveld
