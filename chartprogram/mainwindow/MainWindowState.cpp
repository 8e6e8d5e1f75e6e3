#include "chartprogram/mainwindow/MainWindowState.h"

namespace orveld {

namespace {
MainWindowState g_state;
}  // namespace

MainWindowState& mainWindowState() { return g_state; }

void resetMainWindowStateForTesting() { g_state = MainWindowState{}; }

}  // namespace orveld
