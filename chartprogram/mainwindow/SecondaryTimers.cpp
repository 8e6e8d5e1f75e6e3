/*
 * Runs the main window's slower periodic work: keyboard lights, depth averaging, housekeeping,
 * key-repeat timing and blinking. The handlers keep their counters in the shared timer state of
 * the main window and reach other parts through hooks. They depend on each other in places:
 * Timer200ms sums depth samples that Timer5s averages and clears, and the keypad flag set by
 * Timer10s decides whether the lights are updated and the console keyboard is polled.
 */
#include "chartprogram/mainwindow/SecondaryTimers.h"

#include "chartprogram/common/HookSetReflection.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/UserDataState.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"

#include <algorithm>
#include <cstdio>

namespace orveld {

namespace {

constexpr int kHourlyTicks = 360;                  // 10 s ticks in an hour
constexpr int kMaxPollsPerTick = 256;              // a library that never reports empty must not hold the thread
constexpr std::array<int, 9> kRhythmPeriods = {10, 15, 20, 25, 30, 40, 50, 60, 75};   // ticks of 200 ms
constexpr const char* kLoopback = "127.0.0.1";

// Fits hooks whose result does not matter. Where a result is needed, the caller tests the hook
// itself and picks the value that stands for an empty one.
template <class F, class... A>
void call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

}  // namespace

std::optional<int> OwnAddressCount(std::string_view exportAddress, const std::vector<std::string>& addresses) {
    const auto first = exportAddress.find('.');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = exportAddress.find('.', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    // The second dot stays in the prefix, so a.b.c.d gives "a.b." and does not match a.bc.d.
    const std::string_view prefix = exportAddress.substr(0, second + 1);
    int count = 0;
    for (const std::string& a : addresses) {
        if (a.find(prefix) != std::string::npos) ++count;
        // Both tests can hit the same address, which then counts +1 - 1 = 0.
        if (a.find(kLoopback) != std::string::npos) --count;
    }
    return count;
}

ChartLoadOffer ChartLoadOfferText(const std::string& countText, const std::string& targetName, bool targetOpen) {
    ChartLoadOffer o;
    // snprintf cuts a line at 511 characters, so a long name shortens the text and cannot overrun
    // the buffer.
    char line[512];
    if (countText.size() > 40) std::snprintf(line, sizeof line, "%s found.", countText.c_str());
    else std::snprintf(line, sizeof line, "%s found for %s.", countText.c_str(), targetName.c_str());
    o.line1 = line;
    if (targetOpen) {
        std::snprintf(line, sizeof line, "WARNING: %s will be unavailable while loading!", targetName.c_str());
        o.style = 1;
    } else {
        std::snprintf(line, sizeof line, "Load charts to %s now?", targetName.c_str());
    }
    o.line2 = line;
    return o;
}

int LedMaskOf(const LedInputs& in) {
    // Only these five bits pass, so the window hook cannot set a light that is decided below.
    // Example: window bits 0x18, day scheme and two active alarms without notice colours give 0x18
    // + 0x2 + 0x200000 = 0x20001A.
    int m = in.windowBits & (0x8 | 0x10 | 0x80 | 0x100 | 0x400);
    if (in.mobActive) m |= 0x1;
    if (in.dayScheme) m |= 0x2;
    if (in.queryDown) m |= 0x40;
    if (in.noticeAlarmColours) m |= 0x40000;
    else if (in.activeAlarms > 0) m |= 0x200000;
    return m;
}

SecondaryTimers::SecondaryTimers(SecondaryTimerHooks hooks) : m_hooks(std::move(hooks)) {}

void SecondaryTimers::Timer200ms() {
    if (!FormsCreated) return;
    MainWindowState& w = mainWindowState();
    SecondaryTimerState& t = w.timers;
    if (w.KeypadKind3Present && !w.KeypadLedsHeld) {
        LedInputs in;
        in.mobActive = chartInputState().MobActive;
        in.dayScheme = paletteColours().ColourScheme == 0;
        in.windowBits = m_hooks.WindowLedBits ? m_hooks.WindowLedBits() : 0;
        in.queryDown = w.QueryBtnDown;
        in.noticeAlarmColours = m_hooks.NoticeShowsAlarmColours && m_hooks.NoticeShowsAlarmColours();
        in.activeAlarms = m_hooks.ActiveAlarmCount ? m_hooks.ActiveAlarmCount() : 0;
        const int m = LedMaskOf(in);
        // Only on change: a lost keyboard is not flooded.
        if (m != t.LedMask) {
            // Stored before the command goes out, so the same mask is not sent again on the next
            // tick, whatever became of the command.
            t.LedMask = m;
            call(m_hooks.PutLedCommand, m);
        }
    }
    // Timer5s divides this sum by the count and resets both, so the two must change together.
    t.DepthSum += ownShipState().depthBelowSurface;
    ++t.DepthSamples;
}

void SecondaryTimers::OwnAddressCheck() {
    MainWindowState& w = mainWindowState();
    AlarmManager* alarms = GetAlarmManager();
    if (alarms == nullptr || !m_hooks.HostAddresses) return;
    const std::vector<std::string> addresses = m_hooks.HostAddresses();
    if (addresses.empty()) return;   // the lookup failed: nothing changes
    const auto count = OwnAddressCount(mainSettings().export_id, addresses);
    // An export address without two dots gives no count, and the alert and the network flag stay
    // as they were.
    if (!count) return;
    w.StationNetworkPresent = *count >= 1;
    if (w.StationNetworkPresent) alarms->ClearAlert(1547, 547);
    else alarms->RaiseAlert(1547, 547, std::string());
}

void SecondaryTimers::Timer10s() {
    // If a hook runs an event loop of its own, this timer can fire again inside it; the flag turns
    // that nested call away.
    if (!FormsCreated || m_running10s) return;
    m_running10s = true;
    // The destructor clears the flag on an exception too. Otherwise one failing hook would block
    // this handler for good.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_running10s};

    MainWindowState& w = mainWindowState();
    SecondaryTimerState& t = w.timers;
    // 1 to 9.
    call(m_hooks.RequestAlertStatusOutput);
    if (w.PositionValid && w.AutoBtnDown) call(m_hooks.UpdateScaleBands);
    w.ZoomInShown = true;
    call(m_hooks.SendMonitorCommand19);
    if (w.ConsoleKeyboardPresent) call(m_hooks.KeyboardPing);
    if (m_hooks.KeypadStatus) {
        // Just the low byte is compared. Without a status the flag keeps its last value.
        if (const auto status = m_hooks.KeypadStatus()) w.KeypadKind3Present = (*status & 0xFF) == 4;
    }
    call(m_hooks.RefreshAisList);
    call(m_hooks.ReplicationTick);
    call(m_hooks.RouteOutputTick);
    // 10. Shown once: the type is cleared before the box opens (the hook's business).
    call(m_hooks.ShowReceivedDataError);
    // 11.
    OwnAddressCheck();
    // 12, 13: once the system is initialised and the splash has gone.
    if (w.SystemReady) {
        call(m_hooks.PollRoutingFolder);
        if (m_hooks.TakeChartLoadOffer) {
            if (const auto offer = m_hooks.TakeChartLoadOffer()) {
                // Without the hook the target counts as closed, so the offer asks a question and
                // gives no warning.
                const bool open = m_hooks.DatabaseOpen && m_hooks.DatabaseOpen(offer->second);
                call(m_hooks.ShowChartLoadOffer, ChartLoadOfferText(offer->first, offer->second, open));
            }
        }
    }
    // 14.
    call(m_hooks.UpdateEtaList);
    // 15. Hourly; it waits while a manual chart change is counting.
    if (++t.HourlyStepCount > kHourlyTicks && w.supervision.ChartChangeSeconds == -1) {
        // The counter goes on rising while a chart change is counting. The step then runs on the
        // first tick after ChartChangeSeconds is back at -1, and not a full period later.
        t.HourlyStepCount = 0;
        call(m_hooks.HourlyPresentation);
        if (w.supervision.ClockFields.tm_hour == 12) userDataState().routes.replicationCountdown = 6;
        call(m_hooks.SaveSettings);
        if (settingsImage().get(SettingsFields::show_navtex)) call(m_hooks.SaveNavtexMessages);
        call(m_hooks.StartChartUpdateMonitor);
    }
    // 16. A new past track every day.
    const OwnShipState& s = ownShipState();
    const auto today = static_cast<std::int16_t>(w.supervision.ClockFields.tm_yday);
    if (today != t.TrackDay && s.ownLongitude != 0 && s.ownLatitude != 0) {
        // The day is noted only together with a position that is not zero. Until one arrives the
        // condition stays open, so the track starts as soon as there is a place to start from.
        t.TrackDay = today;
        call(m_hooks.SaveTrackPosition);
        call(m_hooks.StartTrack);
    }
    // 17, 18.
    if (w.RouteActivated) call(m_hooks.CheckCriticalPoints);
    call(m_hooks.ArrangeDataPanels);
}

void SecondaryTimers::Timer5s() {
    if (!FormsCreated) return;
    SecondaryTimerState& t = mainWindowState().timers;
    call(m_hooks.KeepWindowsInChartArea);
    // Without a sample there is no average: this avoids dividing by zero and leaves the history
    // unshifted.
    if (t.DepthSamples < 1) return;
    // Brings the oldest value to the back, where the new average overwrites it. The 73 values span
    // 72 steps of 5 s, which is 6 minutes.
    std::rotate(t.DepthHistory.begin(), t.DepthHistory.begin() + 1, t.DepthHistory.end());
    t.DepthHistory.back() = t.DepthSum / t.DepthSamples;
    call(m_hooks.ShowDepthHistory, t.DepthHistory);
    t.DepthSum = 0;
    t.DepthSamples = 0;
}

// Unlike the other timer handlers, this one does not wait for FormsCreated.
void SecondaryTimers::ThreadTimer20ms() {
    MainWindowState& w = mainWindowState();
    SecondaryTimerState& t = w.timers;
    if (w.ConsoleKeyboardPresent && m_hooks.ProcessKeypadInput)
        for (int i = 0; i < kMaxPollsPerTick && m_hooks.ProcessKeypadInput(); ++i) {}
    if (t.KeyRepeatGuard > 0) {
        --t.KeyRepeatGuard;
        // Held at 25 while the guard runs. On the tick that ends the guard, the decrement below
        // already makes it 24, so the repeat count is cleared 24 ticks, or 480 ms, later unless
        // the guard is set again.
        t.KeyRepeatWindow = 25;
        if (t.KeyRepeatGuard == 0) {
            if (ConsoleKeyMode == 2) ++t.KeyRepeatCount;
            else if (ConsoleKeyMode == 3) t.KeyRepeatCount = 2;
        }
    }
    if (t.KeyRepeatWindow > 0 && --t.KeyRepeatWindow == 0) t.KeyRepeatCount = 0;
    if (w.KeypadKind3Present && m_hooks.PollConsoleKeyboard)
        for (int i = 0; i < kMaxPollsPerTick && m_hooks.PollConsoleKeyboard(); ++i) {}
}

void SecondaryTimers::ThreadTimer200ms() {
    if (!FormsCreated) return;
    MainWindowState& w = mainWindowState();
    SecondaryTimerState& t = w.timers;
    // 1. Light rhythms.
    for (std::size_t j = 0; j < t.BlinkPhase.size(); ++j) {
        // A period of 10 gives phases 0 to 9 and repeats every 2 s. The index also reads
        // kRhythmPeriods, so BlinkPhase must not have more entries than that table.
        if (t.BlinkPhase[j] >= kRhythmPeriods[j] - 1) t.BlinkPhase[j] = 0;
        else ++t.BlinkPhase[j];
    }
    // 2. Alert notice: pair A for 1 s and pair B for 1.4 s while alerts wait.
    const bool waiting = m_hooks.AlertsWaiting && m_hooks.AlertsWaiting();
    // Step -1 means idle. Pair A is set at step 0 and pair B at step 5; step 11 goes back to -1,
    // and the next tick can start again at 0. So A lasts 5 ticks and B lasts 7.
    if (waiting && t.NoticeBlinkStep == -1) t.NoticeBlinkStep = 0;
    if (t.NoticeBlinkStep == 0) {
        // Restarts the standby cycle with the notice, which keeps the two blinks in step.
        t.StandbyBlinkStep = 0;
        call(m_hooks.SetNoticePair, 0);
        call(m_hooks.SetAlertListBlink, 0);
    } else if (t.NoticeBlinkStep == 5 && waiting) {
        call(m_hooks.SetNoticePair, 1);
        call(m_hooks.SetAlertListBlink, 1);
    } else if (t.NoticeBlinkStep > 10) {
        t.NoticeBlinkStep = -1;
    }
    if (t.NoticeBlinkStep >= 0) ++t.NoticeBlinkStep;
    // 3. Standby panel.
    if (++t.StandbyBlinkStep > 9) {
        t.StandbyBlinkStep = 0;
        if (w.NoAlarmChecked) call(m_hooks.SetStandbyColours, 10);
    }
    // An hour has 18000 ticks of 200 ms, so a speed of 18 adds 0.001 to the trip on each tick.
    // Speeds of 0.5 or less add nothing.
    const double sog = ownShipState().speedInUse;
    if (t.StandbyBlinkStep == 5 && sog > 5 && w.NoAlarmChecked) call(m_hooks.SetStandbyColours, 11);
    // 4. Trip: the distance run in 200 ms.
    if (sog > 0.5) t.TripDistance += sog / 18000.0;
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::SecondaryTimerHooks)
