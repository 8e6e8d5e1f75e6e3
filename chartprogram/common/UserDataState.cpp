/*
 * Keeps one shared state; resetting assigns defaults in place, so references stay valid.
 */
#include "chartprogram/common/UserDataState.h"

namespace orveld {
namespace {

UserDataState g_state;

}  // namespace

UserDataState& userDataState() { return g_state; }

void resetUserDataStateForTesting() { g_state = UserDataState{}; }

}  // namespace orveld
