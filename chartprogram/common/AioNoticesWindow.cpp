/*
 * Keeps the one registered notices window in a plain pointer that each set overwrites.
 */
#include "chartprogram/common/AioNoticesWindow.h"

namespace orveld {

namespace {
AioNoticesWindow* g_window = nullptr;
}  // namespace

AioNoticesWindow* aioNoticesWindow() { return g_window; }
void setAioNoticesWindow(AioNoticesWindow* window) { g_window = window; }

}  // namespace orveld
