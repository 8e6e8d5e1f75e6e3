#include "chartprogram/userobjects/ObjectPickState.h"

namespace orveld {
namespace {
ObjectPickState g_state;
}

ObjectPickState& objectPickState() { return g_state; }

void resetObjectPickStateForTesting() { g_state = ObjectPickState{}; }

}  // namespace orveld
