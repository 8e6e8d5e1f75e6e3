/*
 * Shares one value set by reference; a reset overwrites it in place, so held references stay
 * valid.
 */
#include "chartprogram/common/NavToolValues.h"

namespace orveld {

namespace {
NavToolValues g_values;
}

NavToolValues& navToolValues() { return g_values; }
void resetNavToolValuesForTesting() { g_values = NavToolValues{}; }

}  // namespace orveld
