// The main window's side of route monitoring: the alert manager and the window as route monitoring sees
// them, the copy of the main window's state into the monitor before each call and back after it, the
// waypoint panel, the route drawing on the chart box, the received-route sink of the sentence parser, the
// route activation of the tick's route reload, the supervision's received-route build and route check, and
// the route fields of the output snapshot.
//
// Thread safety: main thread only.
//
// Example:
//   InstallRouteMonitoring(form);   // once, after the main loop's objects exist
#pragma once

#include "chartprogram/overlays/RouteMonitor.h"

#include <memory>

namespace orveld {

class TForm1;

// RouteAlerts over the program's alert manager (nothing while it does not exist).
class AlarmManagerRouteAlerts final : public RouteAlerts {
public:
    void RaiseAlert(int sourceId, int alertId, const std::string& text) override;
    void ClearAlert(int sourceId, int alertId) override;
    void EscalateAlert(int sourceId, int alertId, int level, int newAlertId, int newSourceId,
                       const std::string& text) override;
    [[nodiscard]] bool IsAlertActive(int alertId) const override;
};

// The settings route monitoring reads, from the settings record and the main settings file.
[[nodiscard]] RouteMonitorSettings RouteMonitorSettingsFromProgram();

// The main window's values into the monitor (before a call) and its outputs back (after it).
void CopyIntoRouteMonitor(RouteMonitor& m);
void CopyOutOfRouteMonitor(const RouteMonitor& m);

// One monitoring call as the own-ship step makes it (copy in, MonitorRoute, copy out).
void MonitorRouteStep(RouteMonitor& m);
// Releases the monitored route from the main window's tools (asks first while it is monitored; a refusal
// lifts the route drawing buttons); false when refused.
bool DeselectMonitoredRouteFromProgram();

void InstallRouteMonitoring(TForm1& form);

class WpPanel;
// The main window's waypoint panel; nullptr before InstallRouteMonitoring.
[[nodiscard]] WpPanel* MainWindowWpPanel();

// The route drawing in the overlays' hooks, after the mariner's objects' hooks are in (their stored-route
// drawing stays; its legs and the temporary route are drawn by the route drawing).
struct OverlayHooks;
void InstallRouteMonitoringOverlayHooks(OverlayHooks& hooks);

}  // namespace orveld
