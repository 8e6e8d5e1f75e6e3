// libOvkey9x.so: the chart program's window handle and heartbeat in the user's keyboard mailbox.
#include "platform/keyboard/mailbox/Ravk.h"

#include "platform/keyboard/mailbox/KeyboardMailbox.h"

#define ORVELD_EXPORT __attribute__((visibility("default")))

using orveld::keyboard::processMailbox;

extern "C" {

ORVELD_EXPORT std::intptr_t GHnd1(void) { return processMailbox()->windowHandle(); }
ORVELD_EXPORT std::int32_t SHnd1Decorated(std::intptr_t windowHandle) {
    return processMailbox()->putWindowHandle(windowHandle) ? 0 : -1;
}
ORVELD_EXPORT std::int32_t S4UBDecorated(std::int32_t heartbeat) {
    return processMailbox()->putHeartbeat(heartbeat) ? 0 : -1;
}

}  // extern "C"
