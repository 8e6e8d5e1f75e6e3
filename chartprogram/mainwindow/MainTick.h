// MainTick: the chart program's main loop, the 100 ms tick of the main window (TForm1::iTimers1Timer1).
// It serves the request flags (RequestFlags) in a fixed order, hands the serial ports' and network links'
// input to the sentence parser, runs the own-ship step with its gate, keeps the GNSS and depth panels and
// the chart cursor current, blinks the other station's mark and counts down a few short timers - the 31
// steps, in this order:
//    1 gate (FormsCreated)            12 overview fit                 23 DTR pulse
//    2 pointer clamp                  13 overlay redraw, inspector    24 chart cursor
//    3 danger search results          14 automatic following          25 other station's mark
//    4 alert indicators               15 route reload                 26 TickAlive
//    5 tool-bar recolouring           16 quick overlay redraw         27 light flashing
//    6 automatic scale                17 GNSS panel                   28 alarm relay
//    7 remote colour hold             18 serial input                 29 colour-scheme lists
//    8 view change                    19 network input                30 radar off
//    9 chart repaint                  20 look-ahead danger check      31 acknowledge-key guard
//   10 overview repaint               21 own-ship step
//   11 remote view                    22 depth panel
// Steps that reach windows or services of other parts (view change, display cycle, route activation, the
// chart cursor, the remote image ...) are hooks; an empty hook is skipped.
//
// A modal box inside a step runs a nested message loop in which the timers go on firing; a tick that
// arrives while this one runs does nothing (no step re-enters itself).
//
// Thread safety: main thread only.
//
// Example:
//   MainTick tick(hooks, ownShipStep);
//   tick.Tick();          // from the 100 ms timer
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/mainwindow/MainWindowState.h"

#include <array>
#include <functional>
#include <optional>

namespace orveld {

class OwnShipStep;

struct MainTickHooks : HookSet<MainTickHooks> {
    // 2. The pointer's screen position (none: not known) and moving it.
    std::function<std::optional<PixelPoint>()> PointerPosition;
    std::function<void(PixelPoint)> MovePointer;
    // 3, 4.
    std::function<void()> ApplyDangerSearchResults;
    std::function<void()> UpdateAlertIndicators;
    // 5. The visible tool bar, the image lists in use (2 symbol bar, 3 line bar, 5 route editor, 6 logo)
    // and their recolouring (RecolourToolbarGlyphs 1..6).
    std::function<void(bool)> SetToolbarVisible;
    std::function<bool(int)> ImageListShown;
    std::function<void(int)> RecolourToolbarGlyphs;
    // 6. TForm1::SetChartScale (keepBand); it clears AutoRangeRequest.
    std::function<void(bool)> SetChartScale;
    // 8. The rest of the view-change step (after the rotation and re-centring flag are taken).
    std::function<void()> ViewChangeStep;
    // 9, 13. The display cycle and the chart box repaint.
    std::function<void()> RefreshChartView;
    std::function<void(bool)> RefreshDisplay;
    std::function<void()> RepaintMapBox;
    // 10.
    std::function<void()> PaintOverview;
    std::function<void()> DrawOverviewFrame;
    // 11. The third view exists; serving the remote screen image (step 11.1).
    std::function<bool()> ThirdViewExists;
    std::function<void()> ServeRemoteImage;
    // 12.
    std::function<void()> FitOverviewBox;
    // 13. The chart object inspector's click; the alert dialog takes the focus when it shows.
    std::function<void()> ClickInspector;
    std::function<void()> FocusAlarmDialog;
    // 14. Presses AutoBtn and AutoBtn2, then TForm1::AutoExecute.
    std::function<void()> PressAutoButtons;
    std::function<void()> AutoExecute;
    // 15. The route editor's grid, the chart presentation, route activation and routing data.
    std::function<void()> FillWaypointGrid;
    std::function<void()> ApplyChartPresentation;
    std::function<void()> ActivateRoute;
    std::function<void()> SyncRoutingData;
    // 18, 19. The serial ports (each enabled port once, 1024 bytes) and the network links (budgeted).
    std::function<void()> PollSerialPorts;
    std::function<void()> PollNetworkLinks;
    // 20. The mariner's lines and areas crossed by the look-ahead outline (user-object interface).
    std::function<bool(const std::array<GeoPoint, 4>&)> CrossesUserLinesOrAreas;
    // 23. The DTR pulse of the alarm port: raised for 25 ticks by SetAlarmPortDtr, dropped by this count.
    std::function<void()> DtrPulseTick;
    // 24. The chart cursor step.
    std::function<void()> ChartCursor;
    // 25. The station link: its active state (_TGetActive) and mark (_TGetMark); only while loaded.
    std::function<int()> StationLinkActive;
    std::function<bool(std::int32_t*, std::int32_t*)> StationLinkMark;
    std::function<bool(GeoPoint, PixelPoint*)> GeoToScreenPoint;
    // 27. Items 12 or 13 of cklChart checked and rbBase unchecked; one flash step (TForm1::FlashLights).
    std::function<bool()> LightsShown;
    std::function<void()> FlashLights;
    // 28. The alarm relay is on (as the alert indicators keep it); closes it again (SetPortBreak 1).
    std::function<bool()> AlarmRelayOn;
    std::function<void()> RestoreAlarmRelay;
    // 29. The day/dusk/night combos: item count of Daylight and refilling both with the scheme selected.
    std::function<int()> ColourSchemeItemCount;
    std::function<void(int)> RefillColourSchemeLists;
    // 30. Releases RadarBtn and RadarBtn2 and runs TForm1::RadarExecute.
    std::function<void()> RadarOff;
};

class MainTick {
public:
    MainTick(MainTickHooks hooks, OwnShipStep& ownShip);

    MainTickHooks& hooks() { return m_hooks; }

    // One tick. Does nothing while FormsCreated is clear or while a tick is already running.
    void Tick();
    // Step 20 alone: the look-ahead outline against the mariner's lines and areas (alert 267).
    void LookAheadDangerCheck();

private:
    void stationMark();

    MainTickHooks m_hooks;
    OwnShipStep& m_own;
    bool m_running = false;
};

}  // namespace orveld
