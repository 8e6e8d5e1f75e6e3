#include "chartprogram/mainwindow/StandIns.h"

#include "chartprogram/mainwindow/MessagePanel.h"

namespace orveld {

bool ShowOverlayFeaturesStandIn(int, int) { return false; }
void HideOverlayInspectorStandIn() {}

void CalculatorAvailabilityStandIn() {}
void UpdateDockingWindowStandIn() {}
void AutopilotWindowOrderStandIn() {}
void HideAutopilotWindowStandIn() {}

}  // namespace orveld
