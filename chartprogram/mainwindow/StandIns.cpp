#include "chartprogram/mainwindow/StandIns.h"

#include "chartprogram/mainwindow/MessagePanel.h"

namespace orveld {


void HideChartObjectInspectorStandIn() {}
void ClickChartObjectInspectorStandIn() {}
void RefillSupplementaryWindowStandIn() {}
void StartDatabaseExportStandIn() {}
void ColourManualUpdateTreesStandIn(std::uint32_t, std::uint32_t) {}

void ShowRouteResultStandIn(int) {}
void HideWeatherRoutingWindowStandIn() {}

bool ShowOverlayFeaturesStandIn(int, int) { return false; }
void HideOverlayInspectorStandIn() {}


void CalculatorAvailabilityStandIn() {}
void UpdateDockingWindowStandIn() {}
void AutopilotWindowOrderStandIn() {}
void HideAutopilotWindowStandIn() {}


}  // namespace orveld
