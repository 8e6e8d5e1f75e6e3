#include "chartprogram/common/ReplayControl.h"

namespace orveld {

namespace {
ReplayControl* g_control = nullptr;
std::int32_t g_followMmsi = -1;
}  // namespace

ReplayControl* replayControl() { return g_control; }

void setReplayControl(ReplayControl* control) { g_control = control; }

std::int32_t& ReplayFollowMmsi() { return g_followMmsi; }

}  // namespace orveld
