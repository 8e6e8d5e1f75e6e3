// Stand-ins for the main window's hooks whose windows and services later subsystems build. Each does what the
// running program does without that window or service: nothing, or the answer "not there" (false, no offer,
// no ring). The main window's wiring sets a hook to its stand-in in the one place where the later issue puts
// the real thing; the issue that replaces it is named above each group.
//
// Thread safety: main thread only, as the hooks they stand in for.
//
// Example:
//   hooks.UpdateDockingWindow = UpdateDockingWindowStandIn;   // until the docking panel is built
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace orveld {

struct GeoRect;

// ---- navigation tools: calculator, docking panel with anchor watch, autopilot panel (issue 69) -------------------
void CalculatorAvailabilityStandIn();
void UpdateDockingWindowStandIn();
void AutopilotWindowOrderStandIn();
void HideAutopilotWindowStandIn();

}  // namespace orveld
