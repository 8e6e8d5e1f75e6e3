// The alert panel of the main window and the alarm outputs, without widgets. UpdateAlertIndicators shows the
// alert manager's state: the message field Notice (text, font size, colours, blink state), the counters
// txAlarms, txCautions and txMessages, the button btnAlert; it refreshes the alert list window, drives the
// alarm relay (break signal on the alarm port, dropped for 25 ticks of the 100 ms timer on every new alarm)
// and the acknowledge pulse (DTR), and switches chart object layers on (and off) while a danger alert is
// active. AcknowledgeAlerts is the first thing ordinary operator input does: a click on the chart, a key, a
// click on Notice, the console's acknowledge key and the external acknowledge input all pass through it; it
// tells whether it used the input up.
//
// The handlers that the start-up installs on the alert manager (OnAlertsChanged), the chart manager
// (OnChartManagerMessage) and the three chart views (On...ViewEvent) live here too; the views call theirs on
// their own threads, so those only set the atomic flags of ChartViewSignals, which the main window's timer
// serves. ApplyDangerSearchResults hands a finished anti-grounding search of the overview to the alert
// manager and the anti-grounding dialog.
//
// Everything the Part reaches outside the alert manager goes through AlertPanelHooks, which the main window
// installs (tests install fakes); an empty hook is skipped. Settings read: remote_silence, auto_safe_haz.
//
// Thread safety: main thread only, except the On...ViewEvent handlers (any thread).
//
// Example:
//   orveld::alertPanelHooks().SetAlarmRelay = [&](bool on) { outputs.SetPortBreak(port, on); };
//   manager.SetOnChanged(&orveld::OnAlertsChanged);
//   if (!orveld::AcknowledgeAlerts(true, false, 0)) handleChartClick();
#pragma once

#include "chartprogram/common/HookSet.h"
#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

class MapView;

inline constexpr int kRelayHoldOffTicks = 25;   // 100 ms ticks: the relay's gap on a new alarm
inline constexpr int kTargetSlots = 2000;

// The panel state, one instance owned by the main window's module.
struct AlertPanelState {
    int AlarmCount = 0;            // priority 3 and above
    int WarningCount = 0;          // priority 2
    int CautionCount = 0;          // priority 1 and below
    int UnacknowledgedCount = 0;
    bool ShownActive = false;      // the shown alert demands attention
    bool Acknowledged = true;      // the shown alert is acknowledged, or nothing is shown
    bool AlarmPresent = false;     // an unacknowledged, unsilenced alarm exists
    bool WarningPresent = false;
    bool CautionShown = false;     // the acknowledged alert shown has caution priority
    bool DangerActive = false;     // alert 257, 538 or 1034 is active
    std::string PanelText;         // what Notice shows
    int FontSize = 0;
    // 3 alarm colours, 2 active colours without alarm, 1 steady colours, 0 system colours; the 200 ms tick
    // blinks Notice by it.
    int NoticeBlinkState = 0;
    // The AlertPairs entry Notice shows now; -1 the system's button face and window text.
    int NoticePair = -1;
    bool RelayOn = false;
    bool PrevAlarmPresent = false;
    bool PrevDangerActive = false;
    int PrevFirstSize = 0;
    int PrevSecondSize = 0;
    // Own ship, port edge, ahead, starboard edge, own ship (chart engine units).
    std::array<GeoPoint, 5> SearchSectorCorners{};
};
[[nodiscard]] AlertPanelState& alertPanelState();

struct AlertPanelHooks : HookSet<AlertPanelHooks> {
    // The alert list window (TAlarmList).
    std::function<bool()> AlarmListVisible;
    std::function<void()> RefillAlarmListCopy;    // its copy of the alerts from AlarmManager::CopyAlerts
    std::function<void()> UpdateAlarmListGrid;    // TAlarmList::UpdateGrid
    std::function<void()> ShowAlarmList;
    std::function<void()> HideAlarmList;
    // The panel: Notice, the counters and btnAlert show the state.
    std::function<void(const AlertPanelState&)> ShowPanel;
    std::function<bool()> AlertButtonDown;        // btnAlert is down
    std::function<bool()> HideBoxChecked;         // ckHideX
    std::function<void()> ShowMainPanel;
    std::function<bool()> StandbyMode;            // ckNoAlarm "Standby Mode"
    // The alarm port: relay (break signal on port_alarm), acknowledge pulse (DTR), the relay's hold-off.
    std::function<void(bool)> SetAlarmRelay;
    std::function<void()> AcknowledgePulse;
    std::function<void(int)> SetRelayHoldOff;
    // The chart object list cklChart: entries, and the notice that it changed (the supervision re-applies it).
    std::function<bool(int)> ChartObjectChecked;
    std::function<void(int, bool)> SetChartObjectChecked;
    std::function<void()> RepaintChartObjectList;
    std::function<void()> ChartObjectListChanged;
    // Targets, route monitoring and the overlays.
    std::function<void(int)> ClearLostTarget;             // slot 0..1999
    std::function<void(int)> AcknowledgeCriticalPoint;    // waypoint of the monitored route
    std::function<void(int)> RequestOverlayRedraw;        // reason
    // The overview's danger search: its two lists into the anti-grounding dialog and the alert manager
    // (MapView::TakeDangerLists, AlarmManager::UpdateAntigroundingAlerts with ag_world), the danger objects and
    // the search area copied to the main view, the sector's points, and what the main window is told.
    std::function<void()> TakeDangerLists;
    std::function<void()> CopyDangerObjectsToMainView;
    std::function<std::vector<GeoPoint>()> SearchAreaPoints;
    std::function<void()> TargetDangerDisplayChanged;
    std::function<void()> AntigroundingOverlayChanged;
};
[[nodiscard]] AlertPanelHooks& alertPanelHooks();
void resetAlertPanelForTesting();

// The AlertPairs entry of a blink phase (0 first, 1 second) of Notice: the alarm pair while the notice shows
// the alarm colours (blink state 3), else the warning pair; -1 (system colours) for blink state 0.
[[nodiscard]] int NoticeBlinkPair(int blinkState, int phase);

void UpdateAlertIndicators();
bool AcknowledgeAlerts(bool general, bool byNumber, std::int32_t number);
void ApplyDangerSearchResults();

// The alert manager's change handler: code 0 with defer 1 marks the update pending (RequestFlags::AlertPanelDirty,
// served by the main tick), any other defer updates at once. Returns 0.
std::int32_t OnAlertsChanged(std::int32_t code, std::int32_t defer, std::int32_t, std::int32_t, const std::string& text);
// The chart manager's message handler: code 1 shows the text on the splash. Returns 0.
std::int32_t OnChartManagerMessage(std::int32_t code, std::int32_t value, std::int32_t, std::int32_t, const char* text);
// The views' handlers (code, value, view, value2, text). Return 0.
std::int32_t OnMainViewEvent(std::int32_t code, std::int32_t value, MapView* view, std::int32_t value2, const char* text);
std::int32_t OnOverviewViewEvent(std::int32_t code, std::int32_t value, MapView* view, std::int32_t value2, const char* text);
std::int32_t OnThirdViewEvent(std::int32_t code, std::int32_t value, MapView* view, std::int32_t value2, const char* text);

}  // namespace orveld
