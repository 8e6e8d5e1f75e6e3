/*
 * Empty functions that return at once, so calling one changes no program state.
 */
#include "chartprogram/mainwindow/StandIns.h"

#include "chartprogram/mainwindow/MessagePanel.h"

namespace orveld {

void CalculatorAvailabilityStandIn() {}
void UpdateDockingWindowStandIn() {}
void AutopilotWindowOrderStandIn() {}
void HideAutopilotWindowStandIn() {}

}  // namespace orveld
