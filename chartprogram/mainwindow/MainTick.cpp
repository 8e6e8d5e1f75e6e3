/*
 * Drives the main window's periodic work: one call to Tick walks through a fixed list of steps,
 * most of them gated by a flag or countdown in the shared RequestFlags. Code elsewhere sets a flag
 * and returns, and the matching step here does the work through a hook, the own-ship step object
 * or the alarm manager. State is shared through accessor functions such as mainWindowState() and
 * requestFlags(), so steps pass results on by writing there. Order matters, because a later step
 * sees what an earlier one has changed in the same tick. Two longer steps, the look-ahead check
 * and the other station's mark, have methods of their own.
 */
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/MainTick.h"

#include "chartprogram/common/HookSetReflection.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

namespace {

// Source and alert number together identify the alert, so raising and clearing must use the same
// pair.
constexpr int kMarinersDangerSource = 1267;
constexpr int kMarinersDangerAlert = 267;
constexpr const char* kMarinersDangerText = "Mariners danger object";
constexpr int kRouteSaveDelayS = 10;

// Runs a hook when it is set.
template <class F, class... A>
void call(const F& f, A&&... a) {
    // The hook's return value is dropped, so hooks whose answer matters are tested and called
    // directly instead.
    if (f) f(std::forward<A>(a)...);
}

// A flag set by a drawing thread, taken by the main thread.
bool take(std::atomic<bool>& flag) { return flag.exchange(false); }

}  // namespace

// Only a reference to the own-ship step is kept, so that object must outlive this one.
MainTick::MainTick(MainTickHooks hooks, OwnShipStep& ownShip) : m_hooks(std::move(hooks)), m_own(ownShip) {}

// Builds a four-point outline from own ship and three points ahead, then raises or clears the
// alert according to the crossing hook. Without an alarm manager nothing is computed.
void MainTick::LookAheadDangerCheck() {
    MainWindowState& w = mainWindowState();
    const OwnShipState& s = ownShipState();
    AlarmManager* alarms = GetAlarmManager();
    if (alarms == nullptr) return;
    // Distance run in the look-ahead time at the speed in use: 360 s at speed 10 gives 1.0.
    const double d = w.LookAheadSeconds * s.speedInUse / 3600.0;
    const double h = w.DangerSectorHalfAngle;
    std::array<GeoPoint, 4> outline{};
    outline[0] = w.own.OwnShipPos;
    // Not wrapped to 0..360: course 10 with half angle 20 gives -10, 10 and 30 degrees.
    const double bearings[3] = {s.courseInUse - h, s.courseInUse, s.courseInUse + h};
    for (int i = 0; i < 3; ++i) {
        GeoPoint p = w.own.OwnShipPos;
        // A non-zero result means failure; that corner then falls back to own ship's position, so
        // the outline still has four usable points.
        if (DirPosComputation(w.own.OwnShipPos, &p, deg2rad(bearings[i]), d) != 0) p = w.own.OwnShipPos;
        outline[std::size_t(i + 1)] = p;
    }
    // A missing hook counts as no crossing, which clears the alert.
    const bool hit = m_hooks.CrossesUserLinesOrAreas && m_hooks.CrossesUserLinesOrAreas(outline);
    if (hit) alarms->RaiseAlert(kMarinersDangerSource, kMarinersDangerAlert, kMarinersDangerText);
    else alarms->ClearAlert(kMarinersDangerSource, kMarinersDangerAlert);
}

void MainTick::stationMark() {
    MainWindowState& w = mainWindowState();
    RequestFlags& f = requestFlags();
    // 25.1 Blink: shows for 7 ticks and hides for 4 while the other station is active.
    if (w.StationLinkLoaded && m_hooks.StationLinkActive && m_hooks.StationLinkActive() != 0) {
        // c is the count before the increment. From 0 the seventh tick makes the counter 7 and
        // hides the mark; the eleventh sees c = 10, restarts at 0 and shows it again.
        const int c = f.StationBlinkCounter++;
        if (c > 9) {
            f.StationBlinkCounter = 0;
            f.StationMarkBlink = true;
            call(m_hooks.RefreshDisplay, false);
        }
        if (f.StationBlinkCounter == 7) {
            f.StationMarkBlink = false;
            call(m_hooks.RefreshDisplay, false);
        }
    } else {
        // The counter keeps its value, so the blink cycle resumes from there when the station
        // becomes active again.
        f.StationMarkBlink = false;
    }
    // 25.2 Position.
    if (!w.StationLinkLoaded || !m_hooks.StationLinkMark) return;
    std::int32_t lon = 0, lat = 0;
    if (!m_hooks.StationLinkMark(&lon, &lat)) return;
    // An unchanged raw position ends the step here, so conversion and the counter change below
    // happen only when the mark moves.
    if (lon == f.RemoteMarkRaw[0] && lat == f.RemoteMarkRaw[1]) return;
    f.RemoteMarkRaw = {lon, lat};
    // The raw values are in 1/600000 degree, so 6000000 becomes 10 degrees before deg2nrm.
    f.RemoteMarkPos = GeoPoint{deg2nrm(lon / 600000.0), deg2nrm(lat / 600000.0)};
    // Starts from the last screen position, which stays in force if the projection fails.
    PixelPoint screen{f.RemoteMarkScreenX, f.RemoteMarkScreenY};
    if (m_hooks.GeoToScreenPoint && m_hooks.GeoToScreenPoint(f.RemoteMarkPos, &screen)) {
        f.RemoteMarkScreenX = screen.x;
        f.RemoteMarkScreenY = screen.y;
    }
    // Jumps past the hiding step at 7: while the station is active, the next tick counts to 10 and
    // the one after shows the mark and refreshes the display.
    f.StationBlinkCounter = 9;
}

// Several steps can run in one tick. A flag that a hook raises for a later step is served in the
// same tick, one for an earlier step in the next.
void MainTick::Tick() {
    // 1.
    if (!FormsCreated || m_running) return;
    m_running = true;
    // Clears the flag on every way out, including an exception from a hook. It is created after
    // the gate, so a nested tick that returns there leaves the outer tick's flag set.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_running};

    MainWindowState& w = mainWindowState();
    RequestFlags& f = requestFlags();

    // 2. The pointer stays off the right edge (where the hidden panels open).
    if (m_hooks.PointerPosition && !w.ServiceMode) {
        // On a 1920 pixel wide screen an x above 1910 is moved back to 1910, with y kept.
        if (const auto p = m_hooks.PointerPosition(); p && p->x > w.ScreenWidth - 10)
            call(m_hooks.MovePointer, PixelPoint{w.ScreenWidth - 10, p->y});
    }
    // 3.
    if (take(f.DangerSearchDone)) call(m_hooks.ApplyDangerSearchResults);
    // 4.
    if (f.AlertPanelDirty) {
        // Cleared before the hook runs, so a request raised during the update is kept for the next
        // tick.
        f.AlertPanelDirty = false;
        call(m_hooks.UpdateAlertIndicators);
    }
    // 5. Hiding the bar first makes it redraw once with the new glyphs.
    if (f.ToolbarRecolourPending) {
        call(m_hooks.SetToolbarVisible, false);
        f.ToolbarRecolourPending = false;
        // Lists 1 and 4 are recoloured every time, the others only when the hook reports them in
        // use.
        for (int list = 1; list <= 6; ++list) {
            const bool always = list == 1 || list == 4;
            if (always || (m_hooks.ImageListShown && m_hooks.ImageListShown(list))) call(m_hooks.RecolourToolbarGlyphs, list);
        }
        call(m_hooks.SetToolbarVisible, true);
    }
    // 6.
    if (f.AutoRangeRequest && w.AutoRangeEnabled && w.AutoBtnDown) call(m_hooks.SetChartScale, false);
    // 7. While a remote image in another colour scheme is pending, a view change is dropped.
    if (f.RemoteImageCountdown > 0 && paletteColours().ColourScheme != f.RemoteColourScheme) f.ViewAreaChanged = false;
    // 8. The chart rotation takes the pending rotation and own-ship following may re-centre again.
    if (w.SystemReady && take(f.ViewAreaChanged)) {
        // The main view has drawn: a chart change is no longer waiting for its picture.
        w.supervision.ChartChangeSeconds = -1;
        w.ChartRotation = w.own.PendingRotation;
        w.own.Recentring = false;
        if (w.PositionValid && m_hooks.GeoToScreenPoint) {
            (void)m_hooks.GeoToScreenPoint(w.own.OwnShipPos, &w.own.OwnShipScreenPoint);
            (void)m_hooks.GeoToScreenPoint(w.own.SecondShipPos, &w.own.SecondShipScreen);
        }
        // Targets are reprojected even while own ship's position is not valid.
        if (m_hooks.GeoToScreenPoint) {
            TargetTable& table = targetTable();
            for (int i = 0; i < kTargetSlotCount; ++i) {
                Arpa_typ& t = table[i];
                // An id of -1 marks an empty slot.
                if (t.id == -1) continue;
                PixelPoint pt{t.screen_pos.x, t.screen_pos.y};
                // A target that cannot be projected keeps its previous screen position.
                if (m_hooks.GeoToScreenPoint(t.pos, &pt)) t.screen_pos = ScreenPoint{pt.x, pt.y};
            }
        }
        call(m_hooks.ViewChangeStep);
    }
    // 9.
    if (w.SystemReady && take(f.ChartRepaintRequest)) {
        // SystemReady is tested before the flag is taken, so a request made too early stays
        // pending.
        w.supervision.ChartChangeSeconds = -1;
        call(m_hooks.RefreshChartView);
        call(m_hooks.RefreshDisplay, true);
        call(m_hooks.RepaintMapBox);
    }
    // 10.
    if (w.SystemReady && f.OverviewRedrawRequest.load()) {
        call(m_hooks.PaintOverview);
        call(m_hooks.DrawOverviewFrame);
        f.OverviewRedrawRequest = false;
    }
    // 11.
    if (w.SystemReady && f.RemoteViewDrawn.load() && m_hooks.ThirdViewExists && m_hooks.ThirdViewExists()) {
        // Without a third view the flag is left set and the image is served once the view exists.
        call(m_hooks.ServeRemoteImage);
        f.RemoteViewDrawn = false;
    }
    // 12.
    if (f.OverviewFitPending) {
        f.OverviewFitPending = false;
        call(m_hooks.FitOverviewBox);
    }
    // 13. The flag stays until the chart-layer drawing of the display cycle clears it.
    if (f.OverlayRedrawRequest) {
        call(m_hooks.RefreshChartView);
        call(m_hooks.RefreshDisplay, true);
        call(m_hooks.RepaintMapBox);
        if (f.InspectorClickRequest) {
            call(m_hooks.ClickInspector);
            f.InspectorClickRequest = false;
        }
        call(m_hooks.FocusAlarmDialog);
    }
    // 14.
    if (f.AutoFollowRequest) {
        f.AutoFollowRequest = false;
        call(m_hooks.PressAutoButtons);
        call(m_hooks.AutoExecute);
    }
    // 15. A reload waits while the route buffer still has its own reload pending.
    if (f.RouteReloadRequest && EditedRoute()->reload == 0) {
        call(m_hooks.FillWaypointGrid);
        call(m_hooks.ApplyChartPresentation);
        // Cleared before activation, so a reload requested by ActivateRoute itself is served on
        // the next tick.
        f.RouteReloadRequest = false;
        call(m_hooks.ActivateRoute);
        // Route2 is touched only when Route1 is the edited buffer and Route2 holds a route with no
        // reload of its own pending.
        if (EditedRoute() == &Route1() && Route2().id > 0 && Route2().reload == 0) {
            Route2().state = 1;
            call(m_hooks.SyncRoutingData);
        }
        w.supervision.SettingsSaveCountdown.Arm(kRouteSaveDelayS);
    }
    // 16.
    if (f.OverlayQuickRedrawRequest) {
        f.OverlayQuickRedrawRequest = false;
        call(m_hooks.RefreshDisplay, false);
    }
    // 17.
    m_own.GnssPanel();
    // 18, 19.
    call(m_hooks.PollSerialPorts);
    // Input is polled before the look-ahead check and the own-ship step, so both can use what
    // arrived in this tick.
    call(m_hooks.PollNetworkLinks);
    // 20.
    if (f.DangerCheckPending) {
        f.DangerCheckPending = false;
        LookAheadDangerCheck();
    }
    // 21, 22.
    (void)m_own.Tick();
    m_own.DepthPanel();
    // 23. DTR stays raised for 25 ticks (2.5 s).
    call(m_hooks.DtrPulseTick);
    // 24.
    call(m_hooks.ChartCursor);
    // 25.
    stationMark();
    // 26.
    f.TickAlive = true;
    // 27.
    if (chartDisplayValues().ScaleIndex < 13 && m_hooks.LightsShown && m_hooks.LightsShown()) call(m_hooks.FlashLights);
    // 28. The relay is off for 2.5 s when a new alert arrives while it is on.
    if (f.RelayBreakCountdown > 0) {
        // Counts ticks of 100 ms, so 25 lasts 2.5 s. The relay is closed again only if it is still
        // meant to be on when the count reaches 0.
        --f.RelayBreakCountdown;
        if (f.RelayBreakCountdown == 0 && m_hooks.AlarmRelayOn && m_hooks.AlarmRelayOn()) call(m_hooks.RestoreAlarmRelay);
    }
    // 29.
    if (chartInputState().ChartMouseX < 200 && chartInputState().ChartMouseY < 10 && m_hooks.ColourSchemeItemCount &&
        m_hooks.ColourSchemeItemCount() != 3)
        call(m_hooks.RefillColourSchemeLists, paletteColours().ColourScheme);
    // 30.
    if (f.RadarOffRequest) {
        f.RadarOffRequest = false;
        call(m_hooks.RadarOff);
    }
    // 31.
    if (f.AckKeyGuard > 0) --f.AckKeyGuard;
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::MainTickHooks)
