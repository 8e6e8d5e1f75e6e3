/*
 * Holds one non-owning pointer; a later install replaces it, and null uninstalls it.
 */
#include "chartprogram/common/ReplayControl.h"

namespace orveld {

namespace {
ReplayControl* g_control = nullptr;
}  // namespace

ReplayControl* replayControl() { return g_control; }

void setReplayControl(ReplayControl* control) { g_control = control; }

}  // namespace orveld
