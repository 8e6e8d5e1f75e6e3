// SecondaryTimers: the main window's five periodic handlers beside the 100 ms main tick and the 1 s
// supervision:
//   Timer200ms         (iTimers1 timer 2)        console-keyboard LED state on change; depth sampling
//   Timer10s           (iTimers1 timer 4)        output, monitor and keyboard pings, own-address check
//                                                (alert 547), routing and chart-loading offers, hourly
//                                                presentation and save, daily track, critical points
//   Timer5s            (iTimers1 timer 5)        windows kept in the chart area; depth history (6 minutes)
//   ThreadTimer20ms    (iThreadTimers1 timer 1)  console keypad input and key-repeat windows
//   ThreadTimer200ms   (iThreadTimers1 timer 2)  light rhythm phases, alert notice blink, standby blink, trip
// All run on the main thread. Windows and services of later issues are hooks; an empty hook is skipped.
//
// Thread safety: main thread only.
//
// Example:
//   SecondaryTimers timers(hooks);
//   timers.Timer200ms();
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/mainwindow/MainWindowState.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// The own-address check: +1 for each address containing the export address's prefix (up to and with its
// second dot), -1 for each containing "127.0.0.1". No value when the export address has fewer than two dots.
[[nodiscard]] std::optional<int> OwnAddressCount(std::string_view exportAddress, const std::vector<std::string>& addresses);

// The chart-loading offer of the message panel: its two lines and style (1 warning, -1 unchanged).
struct ChartLoadOffer {
    std::string line1;
    std::string line2;
    int style = -1;
};
[[nodiscard]] ChartLoadOffer ChartLoadOfferText(const std::string& countText, const std::string& targetName, bool targetOpen);

// The keyboard LED mask of the third console-keyboard kind.
struct LedInputs {
    bool mobActive = false;
    bool dayScheme = false;
    int windowBits = 0;               // 0x8 Std, 0x10 object dialog, 0x80 text focus, 0x100 targets, 0x400 bearing
    bool queryDown = false;
    bool noticeAlarmColours = false;  // notice state 3
    int activeAlarms = 0;
};
[[nodiscard]] int LedMaskOf(const LedInputs& in);

struct SecondaryTimerHooks : HookSet<SecondaryTimerHooks> {
    // 200 ms.
    std::function<int()> WindowLedBits;
    std::function<bool()> NoticeShowsAlarmColours;
    std::function<int()> ActiveAlarmCount;
    std::function<void(int)> PutLedCommand;            // _RAVBPutLedCmd
    // 10 s.
    std::function<void()> RequestAlertStatusOutput;
    std::function<void()> UpdateScaleBands;
    std::function<void()> SendMonitorCommand19;
    std::function<void()> KeyboardPing;                 // "A07,0" with a console keyboard
    std::function<std::optional<int>()> KeypadStatus;   // _RAVBGetStat when bound
    std::function<void()> RefreshAisList;
    std::function<void()> ReplicationTick;
    std::function<void()> RouteOutputTick;
    std::function<void()> ShowReceivedDataError;
    std::function<std::vector<std::string>()> HostAddresses;   // this computer's addresses (empty: lookup failed)
    std::function<void()> PollRoutingFolder;
    // The chart loader's offer: (count text, target name) when one waits.
    std::function<std::optional<std::pair<std::string, std::string>>()> TakeChartLoadOffer;
    std::function<bool(const std::string&)> DatabaseOpen;     // MapManager::HasBase
    std::function<void(const ChartLoadOffer&)> ShowChartLoadOffer;
    std::function<void()> UpdateEtaList;
    std::function<void()> HourlyPresentation;           // brackets + ApplyChartPresentation
    std::function<void()> SaveSettings;
    std::function<void()> SaveNavtexMessages;
    std::function<void()> StartChartUpdateMonitor;
    std::function<void()> SaveTrackPosition;
    std::function<void()> StartTrack;
    std::function<void()> CheckCriticalPoints;
    std::function<void()> ArrangeDataPanels;
    // 5 s.
    std::function<void()> KeepWindowsInChartArea;
    std::function<void(const std::array<double, 73>&)> ShowDepthHistory;
    // 20 ms.
    std::function<bool()> ProcessKeypadInput;           // true while a command was taken
    std::function<bool()> PollConsoleKeyboard;
    // 200 ms thread tick.
    std::function<bool()> AlertsWaiting;                // not all acknowledged
    std::function<void(int)> SetNoticePair;             // 0 pair A, 1 pair B
    std::function<void(int)> SetAlertListBlink;
    std::function<void(int)> SetStandbyColours;         // UI colour set entry 10 or 11
};

class SecondaryTimers {
public:
    explicit SecondaryTimers(SecondaryTimerHooks hooks = {});

    SecondaryTimerHooks& hooks() { return m_hooks; }

    void Timer200ms();
    void Timer10s();
    void Timer5s();
    void ThreadTimer20ms();
    void ThreadTimer200ms();

    // The own-address check alone (alert 547).
    void OwnAddressCheck();

private:
    SecondaryTimerHooks m_hooks;
    bool m_running10s = false;
};

}  // namespace orveld
