// Stand-ins for the main window's hooks whose windows and services later subsystems build. Each does what the
// running program does without that window or service: nothing, or the answer "not there" (false, no offer,
// no ring). The main window's wiring sets a hook to its stand-in in the one place where the later issue puts
// the real thing; the issue that replaces it is named above each group.
//
// Thread safety: main thread only, as the hooks they stand in for.
//
// Example:
//   supervisionHooks.SendChartInfo = SendChartInfoStandIn;   // until the recorder link exists
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace orveld {

struct ChartClick;
struct GeoRect;
struct NavtexRing;

// ---- chart loader window (chart loading, issues 54 and 55) ------------------------------------------------------
// No offer waits: (count text, target name).
[[nodiscard]] std::optional<std::pair<std::string, std::string>> TakeChartLoadOfferStandIn();
void StartChartUpdateMonitorStandIn();

// ---- manual updates, chart object inspector, supplementary data window, status export (issue 58) -----------------
[[nodiscard]] bool SetMetricsPointStandIn(GeoPoint position);
void HideChartObjectInspectorStandIn();
void ClickChartObjectInspectorStandIn();
void RefillSupplementaryWindowStandIn();
void StartDatabaseExportStandIn();
// Colours as UiColour (0x00BBGGRR).
void ColourManualUpdateTreesStandIn(std::uint32_t background, std::uint32_t text);

// ---- weather overlay, weather window and download (issues 59 to 62) -----------------------------------------------
[[nodiscard]] bool WeatherGraphFollowsOwnShipStandIn();
void ShowWeatherGraphAtStandIn(GeoPoint position);
void WeatherFollowClickStandIn(GeoPoint position);
void WeatherReadoutStandIn(GeoPoint position);
void WeatherDownloadAreaStandIn(const GeoRect& area);
void WeatherDownloadShutdownStandIn();
// The weather window's questions to the download manager: not there, no error (issue 62).
[[nodiscard]] bool WeatherDownloadManagerReadyStandIn();
[[nodiscard]] std::string TakeWeatherDownloadErrorStandIn();

// ---- weather routing window (issues 63 and 64) --------------------------------------------------------------------
void PollRoutingFolderStandIn();
[[nodiscard]] bool RoutingWindowExistsStandIn();
void ActivateImportedRouteStandIn();
// The weather window's opening hides a visible weather-routing window: there is none yet.
void HideWeatherRoutingWindowStandIn();

// ---- information overlay and its inspector (issues 65 to 67) -----------------------------------------------------
[[nodiscard]] bool ShowOverlayFeaturesStandIn(int dx, int dy);
void HideOverlayInspectorStandIn();

// ---- navigation tools: calculator, docking panel with anchor watch, autopilot panel (issue 69) -------------------
void CalculatorAvailabilityStandIn();
void UpdateDockingWindowStandIn();
void AutopilotWindowOrderStandIn();
void HideAutopilotWindowStandIn();

// ---- information windows and the voyage data recorder link (issue 70) --------------------------------------------
void SendChartInfoStandIn();
[[nodiscard]] bool NavtexWindowShownStandIn();
[[nodiscard]] bool ToggleNavtexStationsStandIn(int x, int y);
[[nodiscard]] NavtexRing* NavtexMessagesStandIn();
[[nodiscard]] int NavtexMessageFlagsStandIn(int message);
[[nodiscard]] bool ShowNavtexMessageStandIn(int message);
void UpdateTideValuesStandIn();
void ApplyTideColoursStandIn(const std::array<std::uint32_t, 8>& colours);
// The tide-station and piracy-report click on the chart (the tide and piracy windows): not taken.
[[nodiscard]] bool TidePiracyClickStandIn(const ChartClick& click);

}  // namespace orveld
