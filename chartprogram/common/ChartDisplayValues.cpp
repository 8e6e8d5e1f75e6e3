/*
 * Keeps the single display-value record; a reset assigns defaults in place, so references stay
 * valid.
 */
#include "chartprogram/common/ChartDisplayValues.h"

namespace orveld {

namespace {
ChartDisplayValues g_values;
}  // namespace

ChartDisplayValues& chartDisplayValues() { return g_values; }

void resetChartDisplayValuesForTesting() { g_values = ChartDisplayValues{}; }

}  // namespace orveld
