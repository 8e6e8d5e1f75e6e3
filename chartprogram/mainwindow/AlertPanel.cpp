/*
 * Turns the alarm manager's counts and display state into the main window's alert panel, alarm
 * list, alarm relay and danger layers, and passes the operator's acknowledgement back to the
 * manager. UpdateAlertIndicators stores each refresh in the shared AlertPanelState;
 * AcknowledgeAlerts decides from those stored counts, so it sees the last refresh rather than the
 * manager's present state. The window side is reached through alertPanelHooks(), where a hook may
 * be unset. The view event handlers at the end mostly raise flags in requestFlags() and
 * chartViewSignals(), which the main tick serves later.
 */
#include "chartprogram/mainwindow/AlertPanel.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/ChartLog.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/mainwindow/ChartViewSignals.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/startup/SystemInit.h"

#include <algorithm>

namespace orveld {

namespace {

// An unset hook is skipped, so the steps below run in full with only some of the hooks installed.
template <class F, class... A>
void call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}

// An unset hook answers false: a missing alarm list counts as hidden and a missing standby query
// as not in standby.
template <class F>
bool ask(const F& f) {
    return f && f();
}

void acknowledgePulse() { call(alertPanelHooks().AcknowledgePulse); }

void clearLostTargets() {
    const auto& hook = alertPanelHooks().ClearLostTarget;
    if (!hook) return;
    for (int slot = 0; slot < kTargetSlots; ++slot) hook(slot);
}

bool remoteSilence() { return settingsImage().get(SettingsFields::remote_silence); }

// The chart object list's entries 2 and 3 (the danger layers) as auto_safe_haz switches them.
void switchDangerLayers(bool dangerActive) {
    AlertPanelHooks& h = alertPanelHooks();
    // Mode 1 only switches the layers on when danger begins; mode 2 also switches them off when it
    // ends. Entry 2 stands for both: if it is already ticked at the start of danger, entry 3 is
    // left as it is.
    const int mode = settingsImage().get(SettingsFields::auto_safe_haz);
    const bool entryTwo = h.ChartObjectChecked && h.ChartObjectChecked(2);
    bool changed = false;
    if (dangerActive && (mode == 1 || mode == 2) && !entryTwo) {
        call(h.SetChartObjectChecked, 2, true);
        call(h.SetChartObjectChecked, 3, true);
        changed = true;
    } else if (!dangerActive && mode == 2 && entryTwo) {
        call(h.SetChartObjectChecked, 2, false);
        call(h.SetChartObjectChecked, 3, false);
        changed = true;
    }
    if (!changed) return;
    call(h.RepaintChartObjectList);
    call(h.ChartObjectListChanged);
}

}  // namespace

AlertPanelState& alertPanelState() {
    static AlertPanelState state;
    return state;
}

AlertPanelHooks& alertPanelHooks() {
    static AlertPanelHooks hooks;
    return hooks;
}

// Assigns in place, so references already taken to the state or the hooks stay valid; afterwards
// every hook is unset.
void resetAlertPanelForTesting() {
    alertPanelState() = AlertPanelState{};
    alertPanelHooks() = AlertPanelHooks{};
}

// Gives the notice pair for a blink phase, or -1 when nothing blinks. State 3 alternates between 0
// and 1, any other positive state between 2 and 3: state 3 with phase 1 gives 1, state 1 with
// phase 0 gives 2.
int NoticeBlinkPair(int blinkState, int phase) {
    if (blinkState <= 0) return -1;
    const bool second = phase != 0;
    if (blinkState == 3) return second ? 1 : 0;
    return second ? 3 : 2;
}

void UpdateAlertIndicators() {
    AlertPanelState& st = alertPanelState();
    AlertPanelHooks& h = alertPanelHooks();
    AlarmManager* manager = GetAlarmManager();

    // 1.
    call(h.RefillAlarmListCopy);

    // 2.
    int alarms = 0, warnings = 0, cautions = 0, unacknowledged = 0;
    bool active = false, cautionShown = false, alarmPresent = false, warningPresent = false, acknowledged = true,
         danger = false;
    std::string text;
    // Starts from the stored size, so a refresh without a manager keeps the panel's last font
    // size.
    int fontSize = st.FontSize;
    bool shown = false;
    if (manager) {
        manager->CountAlerts(&alarms, &warnings, &cautions, &unacknowledged);
        shown = manager->GetDisplayState(&active, &cautionShown, &alarmPresent, &warningPresent, &acknowledged, &danger,
                                         &text, &fontSize);
    }
    // With nothing to display the notice is cleared, but the counts stay as the manager gave them:
    // alarms above zero still hold the relay in step 6 and keep the list open.
    if (!shown) {
        alarmPresent = false;
        active = false;
        text.clear();
        acknowledged = true;
        if (ask(h.AlarmListVisible) && alarms == 0 && warnings == 0 && cautions == 0) call(h.HideAlarmList);
    }

    // 3.
    if (active && alarmPresent) {
        st.NoticePair = 0;
        st.NoticeBlinkState = 3;
    } else if (active) {
        st.NoticePair = 4;
        st.NoticeBlinkState = 2;
    } else if (!acknowledged) {
        st.NoticePair = 2;
        st.NoticeBlinkState = 1;
    } else if (!text.empty()) {
        st.NoticePair = cautionShown ? 6 : 5;
        st.NoticeBlinkState = 1;
    } else {
        st.NoticePair = -1;
        st.NoticeBlinkState = 0;
    }

    // 4. A new alarm while the relay is on: the relay drops now and closes again after the hold-off, so the
    // outside alarm unit sees a fresh edge.
    if (st.AlarmCount < alarms && st.RelayOn) {
        // RelayOn stays true here on purpose of the step order: with the count going from 1 to 2,
        // step 6 finds the relay both wanted and on, makes no call, and leaves the closing to the
        // hold-off. The comparison needs the previous AlarmCount, so it must come before step 5
        // overwrites it.
        call(h.SetAlarmRelay, false);
        call(h.SetRelayHoldOff, kRelayHoldOffTicks);
    }

    // 5.
    st.AlarmCount = alarms;
    st.WarningCount = warnings;
    st.CautionCount = cautions;
    st.UnacknowledgedCount = unacknowledged;
    st.ShownActive = active;
    st.Acknowledged = acknowledged;
    st.AlarmPresent = alarmPresent;
    st.WarningPresent = warningPresent;
    st.CautionShown = cautionShown;
    st.DangerActive = danger;
    st.PanelText = text;
    st.FontSize = fontSize;
    // The panel gets the counts and flags of this refresh, while RelayOn still holds the value
    // from before step 6.
    call(h.ShowPanel, st);
    if (ask(h.AlarmListVisible)) call(h.UpdateAlarmListGrid);
    if (active && ask(h.HideBoxChecked)) call(h.ShowMainPanel);

    // 6.
    const bool standby = ask(h.StandbyMode);
    // Standby keeps the relay off whatever the counts say.
    const bool relayWanted = !standby && (alarms > 0 || alarmPresent);
    if (relayWanted != st.RelayOn) {
        call(h.SetAlarmRelay, relayWanted);
        st.RelayOn = relayWanted;
    }

    // 7.
    if (!remoteSilence() && !alarmPresent && st.PrevAlarmPresent) acknowledgePulse();
    // Stored after the test above, so the pulse goes out once, on the refresh where the alarm
    // disappears, and not on each later one.
    st.PrevAlarmPresent = alarmPresent;

    // 8.
    if (danger != st.PrevDangerActive) {
        // The layers are switched only when danger begins or ends, so a change the user makes by
        // hand in between is not overridden at the next refresh.
        st.PrevDangerActive = danger;
        switchDangerLayers(danger);
    }
}

// An open list takes a request without a number: it is hidden, or everything is acknowledged.
// Otherwise outstanding alerts are handled by list, by number or from the top. The result is true
// when the list was opened or hidden or an acknowledgement was passed on; acknowledging a critical
// point alone leaves it false.
bool AcknowledgeAlerts(bool general, bool byNumber, std::int32_t number) {
    AlertPanelState& st = alertPanelState();
    AlertPanelHooks& h = alertPanelHooks();
    AlarmManager* manager = GetAlarmManager();
    bool result = false;

    // 1.
    if (st.AlarmCount == 0 && st.WarningCount == 0) st.Acknowledged = true;

    if (ask(h.AlarmListVisible) && !byNumber) {
        // 2.
        if (!ask(h.AlertButtonDown) && st.Acknowledged) {
            call(h.HideAlarmList);
            result = true;
        }
        if (!st.Acknowledged) {
            if (manager) manager->AcknowledgeAll();
            result = true;
            if (remoteSilence()) acknowledgePulse();
        }
        int& pending = mainWindowState().supervision.AlertedCritPoint;
        if (pending != 0) {
            call(h.AcknowledgeCriticalPoint, pending);
            // pending refers to the supervision's own field, so zeroing it keeps the same point
            // from being acknowledged again at the next press.
            pending = 0;
            call(h.RequestOverlayRedraw, 33);
        }
    } else if (st.UnacknowledgedCount > 0 && manager) {
        // 3.
        if (general && byNumber) {
            manager->AcknowledgeAll();
            clearLostTargets();
        }
        if (remoteSilence()) acknowledgePulse();
        // With two or more outstanding, a general request opens the list so that the operator
        // chooses; with exactly one it goes on to that number or to the top alert.
        if (general && st.UnacknowledgedCount >= 2) {
            call(h.ShowAlarmList);
            return true;
        }
        if (byNumber) {
            // Under remote silence the alert is silenced instead of acknowledged. The manager's
            // answer is dropped, so the caller gets true even for a number it does not accept.
            if (remoteSilence()) (void)manager->SilenceByNumber(number);
            else (void)manager->AcknowledgeByNumber(number);
            return true;
        }
        if (remoteSilence() && st.RelayOn) acknowledgePulse();
        manager->AcknowledgeTopAlert();
        return true;
    }

    // 4.
    clearLostTargets();
    return result;
}

void ApplyDangerSearchResults() {
    AlertPanelState& st = alertPanelState();
    AlertPanelHooks& h = alertPanelHooks();
    ChartViewSignals& s = chartViewSignals();
    // 1.
    const int first = s.dangerCount.exchange(0);
    // Both counts are taken and zeroed in one step each, before the manager check, so a result is
    // used at most once and is dropped when there is no manager.
    const int second = s.cautionCount.exchange(0);
    if (!GetAlarmManager()) return;
    // 2.
    call(h.TakeDangerLists);
    // 3.
    if (first != 0 || st.PrevFirstSize != 0) call(h.RequestOverlayRedraw, 38);
    // Signals only a change between none and some: going from 0 to 3 redraws and signals, from 3
    // to 5 only redraws, from 0 to 0 does neither.
    if ((first == 0) != (st.PrevFirstSize == 0)) call(h.TargetDangerDisplayChanged);
    st.PrevFirstSize = first;
    st.PrevSecondSize = second;
    // 4.
    call(h.CopyDangerObjectsToMainView);
    // 5. A sector of fewer than five points leaves the stored corners as they are.
    if (h.SearchAreaPoints) {
        const std::vector<GeoPoint> points = h.SearchAreaPoints();
        if (points.size() >= st.SearchSectorCorners.size())
            std::copy_n(points.begin(), st.SearchSectorCorners.size(), st.SearchSectorCorners.begin());
    }
    // 6.
    call(h.AntigroundingOverlayChanged);
}

std::int32_t OnAlertsChanged(std::int32_t code, std::int32_t defer, std::int32_t, std::int32_t, const std::string&) {
    if (code != 0) return 0;
    // Deferred: the main tick's alert-indicator step serves it.
    if (defer == 1) {
        requestFlags().AlertPanelDirty = true;
    } else {
        // Cleared before the update, so a deferred request raised while it runs survives for the
        // main tick.
        requestFlags().AlertPanelDirty = false;
        UpdateAlertIndicators();
    }
    return 0;
}

std::int32_t OnChartManagerMessage(std::int32_t code, std::int32_t, std::int32_t, std::int32_t, const char* text) {
    if (code == 1) SplashShowInfo(text ? std::string_view(text) : std::string_view());
    return 0;
}

std::int32_t OnMainViewEvent(std::int32_t code, std::int32_t value, MapView* view, std::int32_t, const char*) {
    ChartViewSignals& s = chartViewSignals();
    RequestFlags& f = requestFlags();
    // Every new picture is served by the main tick as an area change.
    if (code == kNotifyNewPicture && SystemInitialised()) f.ViewAreaChanged = true;
    switch (code) {
    case kNotifyNewPicture:
        if (value == 1) {
            // exchange returns the earlier value: the first finished picture takes the other
            // branch and only logs the waiting time, and newMainPicture is raised from the second
            // one on.
            if (s.mainViewFirstPicture.exchange(true)) {
                s.newMainPicture = true;
            } else {
                // The start-up's figure: how long the user waited for the chart (debug output).
                char line[160];
                const QSize size = view ? view->PictureSize() : QSize();
                std::snprintf(line, sizeof line, "<Startup> First chart picture shown %.0f ms after the start (%d x %d pixels)",
                              MillisecondsSinceProcessStart(), size.width(), size.height());
                OutputDebugLine(line);
            }
        } else {
            s.chartRedrawRequested = true;
        }
        break;
    case kNotifyRouteResults:
        s.routeCheckResultsReady = true;
        f.RouteCheckFinished = true;
        break;
    case 6: s.chartSetListChanged = true; break;
    default: break;
    }
    // Raised for every code, including those the switch ignores.
    s.chartTimerStopped = true;
    return 0;
}

std::int32_t OnOverviewViewEvent(std::int32_t code, std::int32_t value, MapView*, std::int32_t value2, const char*) {
    ChartViewSignals& s = chartViewSignals();
    RequestFlags& f = requestFlags();
    if (code == kNotifyNewPicture && SystemInitialised()) f.OverviewRedrawRequest = true;
    // Until the main view has shown its first picture, overview pictures and danger results are
    // dropped here; only the redraw request above gets through.
    if (!s.mainViewFirstPicture) return 0;
    if (code == kNotifyNewPicture) s.newOverviewPicture = true;
    if (code == kNotifyDangerResults) {
        // The sizes first: the main tick takes them when it sees the flag.
        s.dangerCount = value;
        s.cautionCount = value2;
        f.DangerSearchDone = true;
    }
    return 0;
}

std::int32_t OnThirdViewEvent(std::int32_t code, std::int32_t, MapView*, std::int32_t, const char*) {
    ChartViewSignals& s = chartViewSignals();
    // Needs only the finished start-up, whereas newThirdViewPicture also waits for the main view's
    // first picture.
    if (code == kNotifyNewPicture && SystemInitialised()) requestFlags().RemoteViewDrawn = true;
    if (s.mainViewFirstPicture && code == kNotifyNewPicture) s.newThirdViewPicture = true;
    return 0;
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::AlertPanelHooks)
