#include "chartprogram/mainwindow/StandIns.h"

#include "chartprogram/mainwindow/MessagePanel.h"

namespace orveld {

void HideChartObjectInspectorStandIn() {}
void ClickChartObjectInspectorStandIn() {}
void StartDatabaseExportStandIn() {}

void CalculatorAvailabilityStandIn() {}
void UpdateDockingWindowStandIn() {}
void AutopilotWindowOrderStandIn() {}
void HideAutopilotWindowStandIn() {}

}  // namespace orveld
