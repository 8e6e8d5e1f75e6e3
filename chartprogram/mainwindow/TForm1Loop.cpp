// TForm1's main loop: the own-ship step, the 100 ms tick, the supervision, the secondary timers and the exit,
// each a Qt-free class whose hooks are filled here from the window's objects. Hooks of windows and
// services that later parts of the program build stay empty (skipped) until they exist.
#include "chartprogram/mainwindow/RoutingWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/ChartLoaderWiring.h"

#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/common/ChartDisplayValues.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/InfoWindowsWiring.h"
#include "chartprogram/mainwindow/ExitSequence.h"
#include "chartprogram/mainwindow/KeyboardWiring.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/mainwindow/MainWindowLinks.h"
#include "chartprogram/mainwindow/MainWindowServices.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/NetworkWiring.h"
#include "chartprogram/mainwindow/OutputWiring.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/RouteDrawRecentre.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/PanelLayout.h"
#include "chartprogram/mainwindow/RadarWiring.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/WeatherWiring.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/mainwindow/UserDataWiring.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/mainwindow/StartupRules.h"
#include "chartprogram/mainwindow/TForm1Internals.h"
#include "chartprogram/mainwindow/TForm1Parts.h"
#include "chartprogram/mainwindow/ToolbarGlyphs.h"
#include "chartprogram/mainwindow/UserObjectsWiring.h"
#include "chartprogram/sensors/AlarmOutputs.h"
#include "chartprogram/sensors/ComOutThreads.h"
#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/RadarOwnShipData.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/SetupPort.h"
#include "chartprogram/sensors/TargetAgeing.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/SaveSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/startup/SystemInit.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/sensors/DisplayFilter.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/ProprietarySentences.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/startup/SystemTexts.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/RouteLoader.h"
#include "chartprogram/userobjects/TWpDlg.h"
#include "chartprogram/userobjects/TrackRecorder.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "platform/keyboard/OptionalLibraries.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Power.h"
#include "platform/os/WindowDirectory.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <chrono>
#include <thread>

namespace orveld {

// The parts of TForm1 that the loop's hooks reach (private members through the window).
struct TForm1LoopAccess {
    // Fills the hook structs one after another. The own-ship step has to come first, because the
    // tick and the supervision are each built on a reference to it.
    static void build(TForm1& f);
    static void controlAvailability(TForm1& f);
    static void drawPastTrackDots(TForm1& f);
    static void keepWindowsInChartArea(TForm1& f);
};

// Runs the hook building first, then lets the route monitoring and the network endpoints install
// themselves on a window whose loop objects already exist.
void TForm1::buildLoop() {
    TForm1LoopAccess::build(*this);
    InstallRouteMonitoring(*this);
    InstallNetworkEndpoints(*this);
}

// The wait state lives in a function-local static, so it is constructed at the first call and
// every caller shares the same instance.
ChartPlacementWait& chartPlacementWait() {
    static ChartPlacementWait wait;
    return wait;
}

// Centres both views on the position and, where a chart is found, picks the scale from it. The
// result tells whether a chart was found, not whether the views moved: without a chart they are
// still centred and the function returns false. It also returns false, with nothing changed, when
// either view does not exist yet.
bool PlaceChartAt(TForm1& form, GeoPoint position) {
    MapView* map = form.g_map();
    MapView* mini = form.g_mini();
    if (!map || !mini) return false;
    MainWindowState& w = mainWindowState();
    // Two searches: the first passes true, and only if it yields 0 is the search repeated with
    // false. A result of 0 from both means no chart at this position.
    std::uint32_t best = map->FindBestScaleAt(&position, true);
    if (best == 0) best = map->FindBestScaleAt(&position, false);
    // Without a chart at own ship the scale stays where it is (1:1500 would show nothing).
    if (best != 0) {
        // The ladder index is set before SetChartScale below. The seconds counter is reset with
        // it, so both describe the same scale change.
        w.supervision.ChartChangeSeconds = 0;
        chartDisplayValues().ScaleIndex = BestScaleIndex(best);
    }
    // Both views are bracketed so that scale and centre change within one update. No path between
    // here and the matching EndUpdate calls may return early, or a view would be left with its
    // bracket open.
    map->BeginUpdate();
    mini->BeginUpdate();
    form.SetChartScale(false);
    // The overview gets its own scale only when it does not follow the main view. The stored item
    // picks one of 13 look-ahead entries; anything outside 0 to 12 falls back to entry 12. Item 3
    // uses entry 3, while -1 and 13 both use entry 12.
    if (!w.OverviewFollowsMain) {
        const int item = settingsImage().get(SettingsFields::safe_fwd);
        const int overview = LookAheadOverviewIndex[static_cast<std::size_t>(item >= 0 && item < 13 ? item : 12)];
        // A refused overview scale only raises a warning. The centring of both views below still
        // takes place.
        if (!mini->SetScale(ScaleLadder[static_cast<std::size_t>(overview)], 0))
            ShowLanguageMessage(ChartEngineMessageSection, 110, kMessageWarning);
    }
    (void)map->SetCenter(&position);
    (void)mini->SetCenter(&position);
    // The brackets close in the reverse order of their opening, the overview first and then the
    // main view.
    mini->EndUpdate(false);
    map->EndUpdate(false);
    return best != 0;
}

// Repeats the placement once a real fix is known, but only if the scale is still the one chosen at
// the first placement and the fix calls for another. Returns true only when PlaceChartAt ran and
// found a chart; false means the caller's view was left alone or no chart was found.
bool PlaceChartAgainAtFirstFix(TForm1& form, GeoPoint fix, int placedScaleIndex) {
    MapView* map = form.g_map();
    if (!map) return false;
    // The operator's scale stays.
    if (chartDisplayValues().ScaleIndex != placedScaleIndex) return false;
    // The same two-stage search as in PlaceChartAt, so the index compared here is the one that
    // function would choose. With a placed index of 5, a best chart that also gives 5 ends here
    // with false; one that gives 8 leads to a new placement.
    std::uint32_t best = map->FindBestScaleAt(&fix, true);
    if (best == 0) best = map->FindBestScaleAt(&fix, false);
    // No chart at the fix, or the same scale as placed: the chart follows own ship as it is.
    if (best == 0 || BestScaleIndex(best) == placedScaleIndex) return false;
    return PlaceChartAt(form, fix);
}

// Puts the two route numbers kept in the settings back into their slots. Nothing is loaded here:
// each slot is only marked for reloading and the shared request flag is raised for whoever serves
// it. A stored number of 0 or below leaves its slot untouched.
void RestoreStoredRoutes() {
    const SettingsImage& s = settingsImage();
    const std::int32_t monitored = s.get(SettingsFields::route_slot1);
    if (monitored > 0) {
        R_typ& r = Route1();
        r.id = static_cast<std::uint32_t>(monitored);
        r.state = 1;
        r.reload = 1;
        // Only the monitored route has a stored direction; any nonzero value means the stored
        // order of the waypoints. The alternative route below has no such setting.
        SetRouteInStoredOrder(s.get(SettingsFields::route_slot1_state) != 0);
        requestFlags().RouteReloadRequest = true;
    }
    // Independent of the first slot: an alternative route is restored even when no monitored route
    // was stored. Raising the request flag twice does no harm, as it is a plain boolean.
    const std::int32_t alternative = s.get(SettingsFields::route_slot2);
    if (alternative > 0) {
        R_typ& r = Route2();
        r.id = static_cast<std::uint32_t>(alternative);
        r.state = 1;
        r.reload = 1;
        requestFlags().RouteReloadRequest = true;
    }
}

// Supervision steps 7 to 14 and 16: what the editing state allows. The route bar (8) and the symbol and line
// bars (9, 10) apply their own rules on the same tick (RouteBarWiring, SymbolLineBarWidgets).
void TForm1LoopAccess::controlAvailability(TForm1& f) {
    // The edit state, the picks and the route editor's model are shared with other parts of the
    // window, so this step recomputes them from the current state on every call rather than
    // reacting to events.
    ChartInputState& in = chartInputState();
    // 7. A pick of the track dialog ends when an edit begins.
    if (in.EditBusy) in.TrackCutPick = in.TrackColourPick = false;
    R_typ& current = *EditedRoute();
    // 11. The route editor: its waypoints cannot be edited while the route is appended to, edited under
    // track control, or monitored with great-circle legs.
    WpDlgModel& editor = wpDlgModel();
    // The lock is worked out only while the editor shows. A hidden editor keeps its last flags
    // until the first call after it becomes visible.
    if (editor.visible) {
        // The last condition compares addresses, so it applies only when the edited route is the
        // monitored slot itself. The same route held in another slot is not locked by its
        // great-circle legs.
        const bool locked = current.append != 0 || routeBar().EditUnderTrackControl ||
                            (&current == &Route1() && current.state == 1 && RouteHasGreatCircleLegs());
        // The old values are kept so that the window is refreshed only on a real change. This runs
        // repeatedly, and without the comparison the editor would be refreshed on every call.
        const bool wasEnabled = editor.ckEditWpEnabled;
        const bool wasChecked = editor.ckEditWp;
        if (locked) {
            // Locking also drops the edit tick and moves the selection out of the columns that are
            // closed to it. Columns 0 to 5 and column 12 go to column 6: a selection at 3 becomes
            // 6, one at 8 stays at 8.
            editor.ckEditWp = false;
            if (editor.selCol < 6 || editor.selCol == 12) editor.selCol = 6;
        }
        // Unlocking gives back only the ability to tick the box. The tick itself, cleared while
        // locked, is not restored here.
        editor.ckEditWpEnabled = !locked;
        // The window is looked up by name and may be null, before the route editing wiring exists
        // for instance. The cast below then yields null as well and the refresh is skipped.
        QWidget* window = f.m_routeEditing ? f.m_routeEditing->window("TWpDlg") : nullptr;
        if (auto* wp = qobject_cast<TWpDlg*>(window); wp && (wasEnabled != editor.ckEditWpEnabled || wasChecked != editor.ckEditWp))
            wp->Refresh();
        // An empty slot is one with both number and state at 0. A route without a number but with
        // a nonzero state keeps its editor open.
        if (current.id == 0 && current.state == 0 && window) window->hide();
    }
    // 12. The anti-grounding alerts dialog goes with the route, unless the alert list shows.
    if (AntigroundingWiring* ag = f.antigrounding(); ag && ag->dialog() && ag->dialog()->isVisible() && current.id == 0 &&
        current.state == 0 && !(f.m_alarmList && f.m_alarmList->isVisible()))
        ag->HideAlarmDialog();
    // 13. Replay only at a standstill (below 1 kn).
    if (SettingsTabWidgets* tabs = f.settingsTabs(); tabs && tabs->btnReplay && tabs->TabLog && tabs->TabLog->isVisible())
        tabs->btnReplay->setEnabled(ownShipState().speedInUse < 1.0);
    // 14, 16: the calculator and the docking window follow on this hook (the navigation tools' wiring).
}

// Supervision minute step 2.4: a dot at each target's newest past-track point sampled this minute.
void TForm1LoopAccess::drawPastTrackDots(TForm1& f) {
    // Needs both a chart bitmap to paint into and the target objects that the filter is built on.
    if (f.ChartBitmap.isNull() || !f.m_targets) return;
    // The minute of the supervision's clock is compared with the minute stored with each track. A
    // target whose newest point has another minute gets no dot this time.
    const int minute = mainWindowState().supervision.ClockFields.tm_min;
    DisplayFilter filter(targetTable(), f.m_targets->env, f.m_targets->connector);
    CanvasState state;
    // The canvas paints straight into the chart bitmap. Nothing here asks for a repaint of the
    // window, so the dots show with the next one.
    Canvas canvas(&f.ChartBitmap, state);
    canvas.Pen().colour = paletteColours().ARPAT;
    canvas.Pen().width = 1;
    canvas.Brush().colour = paletteColours().ARPAT;
    canvas.Brush().style = BrushStyle::Solid;
    TargetTable& table = targetTable();
    for (int i = 0; i < kTargetSlotCount; ++i) {
        const Arpa_typ& t = table[i];
        // An id of -1 marks an unused slot. The count test must come before the point is read,
        // since a count of 0 would give the index -1. The filter keeps dots away from targets that
        // are not displayed.
        if (t.id == -1 || t.track_count < 1 || t.track_minute != minute || !filter.IsTargetVisible(i, false)) continue;
        const ScreenPoint p = t.track_screen[static_cast<std::size_t>(t.track_count - 1)];
        // The dot is a filled ellipse in a box reaching 3 pixels to each side of the point: a
        // point at 100, 50 gives the box from 97, 47 to 103, 53.
        canvas.Ellipse(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
    }
    canvas.Brush().style = BrushStyle::Clear;
}

// The 5 s tick: the windows of the chart area are pulled back into it, in this order.
void TForm1LoopAccess::keepWindowsInChartArea(TForm1& f) {
    // Windows are found by these names, so a window that should be held inside the chart area has
    // to be listed here under exactly the name the panel layout knows.
    static constexpr const char* kWindows[] = {
        "ArpaDlg",    "PositionDlg",     "DockingForm", "APForm",      "TideWin",      "Int1Dic",          "MarCalc",
        "TrackDlg",   "SymbDlg",         "ReplayDlg",   "AisDbDlg",    "DlgFileEdit",  "SetupPort",        "Legend",
        "AlarmDlg",   "AlarmList",       "AisListDlg",  "BrgList",     "WpDlg",        "QueryDlg",         "CM93Inspector",
        "SupplementaryDlg", "CRoutesDlg", "ObjPic",     "WeatherDlg2", "PiracyInfo",   "SWRoutingDlg",     "DavodoAIOInspector",
        "ZocDlg",     "ScreenDlg",       "EtaList",     "CIMainWin",   "AboutWin",     "FormReadme",       "ViewGroupsDlg",
        "FormMU"};
    // Without a panel layout the named windows are skipped, but the presentation windows below are
    // still handled.
    if (f.m_panelLayout)
        for (const char* name : kWindows) f.m_panelLayout->KeepFormInChartArea(name);
    f.keepPresentationWindowsInside();
}

void TForm1LoopAccess::build(TForm1& f) {
    // --- own ship ----------------------------------------------------------------------------------------------
    OwnShipHooks own;
    // The hooks capture the window by reference and look up its views at each call. They can
    // therefore be installed before the views exist, and they must not outlive the window. On
    // failure the output point is left unchanged.
    own.GeoToScreenPoint = [&f](GeoPoint g, PixelPoint* out) {
        QPoint p;
        if (!f.g_map() || !f.g_map()->GeoToScreenPoint(g, &p)) return false;
        *out = PixelPoint{p.x(), p.y()};
        return true;
    };
    own.SetOwnShip = [&f](GeoPoint p, double course, double sog, bool following, double turn) {
        SetOwnShipOnViews(f, p, course, sog, following, turn);
    };
    own.ShowDangerObjects = [&f](int mode, int flag) { ShowDangerObjectsOnMainView(f, mode, flag); };
    own.DrawOverviewFrame = [&f] { f.DrawOverviewFrame(); };
    // The alert output is tested when the hook runs, not when it is installed, so a hook built
    // before that object exists starts to work as soon as it does.
    own.WakeComOutThread = [&f] {
        if (f.m_alertOutput) f.m_alertOutput->threads.WakeComOutThread();
    };
    own.RefreshDisplay = [&f](bool full) { f.RefreshDisplay(full); };
    own.LayoutPanels = [&f] { f.layoutBody(); };
    // This hook and EndUpdate below form a pair. Each tests for the view by itself, so a step that
    // uses them has to keep its own calls balanced.
    own.BeginUpdate = [&f] {
        if (f.g_map()) f.g_map()->BeginUpdate();
    };
    own.EndUpdate = [&f] {
        if (f.g_map()) f.g_map()->EndUpdate(false);
    };
    own.SetRotation = [&f](double degrees) {
        if (f.g_map()) (void)f.g_map()->SetRotation(degrees);
    };
    // Answers false without a main view, which the caller cannot tell from a view that refused the
    // point.
    own.CenterOnScreenPoint = [&f](PixelPoint p) {
        return f.g_map() && f.g_map()->CenterOnScreenPoint(QPoint(p.x, p.y));
    };
    // The look-ahead line runs through the chart area's centre square, across the course.
    own.PointPastLookAheadLine = [](PixelPoint p, double course, int margin) {
        // The area is rebuilt from the window state at each call, so a resize or a new rotation
        // takes effect at once. The centre uses integer division: a width of 1001 gives 500.
        const MainWindowState& w = mainWindowState();
        RecentreView area;
        area.width = w.ChartWidth;
        area.height = w.ChartHeight;
        area.centreX = w.ChartWidth / 2;
        area.centreY = w.ChartHeight / 2;
        area.rotation = w.ChartRotation;
        return PointPastLookAheadLine(area, QPoint(p.x, p.y), course, margin);
    };
    own.WeatherGraphFollowsOwnShip = [&f] { return f.weatherWiring() != nullptr && f.weatherWiring()->GraphFollowsOwnShip(); };
    own.ShowWeatherGraphAt = [&f](GeoPoint p) {
        if (WeatherWiring* w = f.weatherWiring()) w->ShowGraphAt(p);
    };
    own.SetRadarAntenna = [&f](GeoPoint antenna) {
        if (f.m_radar) f.m_radar->SetAntennaPosition(antenna);
    };
    // This object must exist before the tick and the supervision are built below. Both take a
    // reference to it, and the tick also copies one of its hooks.
    f.m_ownShip = std::make_unique<OwnShipStep>(std::move(own));

    // --- the 100 ms tick ---------------------------------------------------------------------------------------
    MainTickHooks t;
    // The optional result leaves room for a platform without a pointer position; this version
    // always supplies one, in global screen coordinates.
    t.PointerPosition = []() -> std::optional<PixelPoint> {
        const QPoint p = QCursor::pos();
        return PixelPoint{p.x(), p.y()};
    };
    t.MovePointer = [](PixelPoint p) { QCursor::setPos(p.x, p.y); };
    // The toolbar is chosen at each call from the current orientation setting. Only that one is
    // shown or hidden; the other keeps its state.
    t.SetToolbarVisible = [&f](bool on) {
        (mainWindowState().VerticalToolBar ? f.ToolBar2 : f.ToolBar1)->setVisible(on);
    };
    t.SetChartScale = [&f](bool keepBand) { f.SetChartScale(keepBand); };
    // The order matters: resolution and scale are read from the view first, then the picture is
    // composed, and the ladder index, the legend data and the recorder output follow from the
    // finished view.
    t.ViewChangeStep = [&f] {
        ChartDisplayValues& v = chartDisplayValues();
        if (MapView* map = f.g_map()) {
            const MainWindowState& w = mainWindowState();
            // The previous value goes in as the last argument and the result replaces it. Without
            // a main view both numbers keep what they had.
            v.PixelsPerNm = MainViewPixelsPerNm(*map, w.ChartWidth, w.ChartHeight, v.PixelsPerNm);
            v.DisplayScale = static_cast<std::int32_t>(map->GetScale());
        }
        // The display cycle and the composition of the new picture.
        f.RefreshChartView();
        f.RefreshDisplay(true);
        f.MapPanel->update();
        // The index is derived from the scale read above, so the ladder position follows what the
        // view really shows rather than what was requested.
        if (f.g_map()) v.ScaleIndex = LadderIndexOfDisplayScale(v.DisplayScale);
        // A fresh chart list for the legend and the recorder after every drawing.
        f.RefreshLegendData();
        if (f.g_map()) SendVdrChartInfo();
    };
    t.RefreshChartView = [&f] { f.RefreshChartView(); };
    t.RefreshDisplay = [&f](bool full) { f.RefreshDisplay(full); };
    t.RepaintMapBox = [&f] { f.MapPanel->update(); };
    t.PaintOverview = [&f] { f.PaintOverview(); };
    t.DrawOverviewFrame = [&f] { f.DrawOverviewFrame(); };
    t.ThirdViewExists = [&f] { return f.g_serv() != nullptr; };
    // Sets only the shared flag. The action belonging to the automatic mode is the separate
    // AutoExecute hook.
    t.PressAutoButtons = [] { mainWindowState().AutoBtnDown = true; };
    t.AutoExecute = [&f] { f.AutoExecute(); };
    t.PollSerialPorts = [] { portTable().PollSerialPorts(); };
    t.PollNetworkLinks = [] { portTable().PollLinks(); };
    // The outline is own ship, port edge, ahead, starboard edge; the legs take the leg ahead first.
    t.CrossesUserLinesOrAreas = [](const std::array<GeoPoint, 4>& outline) {
        // Only a result of exactly 1 counts as a crossing; any other value is reported as none.
        return userObjects().CrossesUserLinesOrAreas(ShipLegs{outline[0], outline[2], outline[1], outline[3]}, true) == 1;
    };
    t.DtrPulseTick = [&f] {
        if (f.m_alertOutput) f.m_alertOutput->outputs.TickDtrPulse();
    };
    // 24. The pointer shape follows the pointer and the tools once per tick.
    t.ChartCursor = [&f] {
        if (f.m_input) f.m_input->UpdateChartCursor();
    };
    // Both the library and the function have to be present. If either is missing the answer is 0,
    // the same as for an inactive link.
    t.StationLinkActive = [] {
        const auto& libs = keyboard::optionalLibraries();
        return libs.stationLink && libs.TGetActive ? libs.TGetActive() : 0;
    };
    t.StationLinkMark = [](std::int32_t* lon, std::int32_t* lat) {
        const auto& libs = keyboard::optionalLibraries();
        if (!libs.stationLink || !libs.TGetMark) return false;
        (void)libs.TGetMark(lon, lat);
        return true;
    };
    // A copy of the function given to the own-ship step, so both loops convert positions in the
    // same way. It is read back from that step because the local struct has already been moved
    // from.
    t.GeoToScreenPoint = f.m_ownShip->hooks().GeoToScreenPoint;
    // 3, 4, 5, 28: the alert panel's side (AlertPanel) and the glyph recolouring (ToolbarGlyphs).
    t.ApplyDangerSearchResults = [] { ApplyDangerSearchResults(); };
    t.UpdateAlertIndicators = [] { UpdateAlertIndicators(); };
    t.ImageListShown = [&f](int list) { return f.imageListShown(list); };
    t.RecolourToolbarGlyphs = [](int list) { RecolourToolbarGlyphs(list); };
    t.AlarmRelayOn = [] { return alertPanelState().RelayOn; };
    t.RestoreAlarmRelay = [&f] { f.setAlarmRelay(true); };
    // Both buttons are cleared so that the two stay in step. In Qt, setChecked does not emit
    // clicked, so handlers tied to a click do not run from here.
    t.RadarOff = [&f] {
        for (const char* name : {"RadarBtn", "RadarBtn2"})
            if (QToolButton* b = f.toolButton(name)) b->setChecked(false);
    };
    // 12. The overview box takes the room the data column leaves (its layout); the pictures follow its size.
    t.FitOverviewBox = [&f] {
        // The layout is activated first so that pending size changes are applied at once. Resizing
        // the bitmaps before that would use the old size of the box.
        if (f.MainPanel && f.MainPanel->layout()) f.MainPanel->layout()->activate();
        f.ResizeChartBitmaps();
    };
    t.ClickInspector = [&f] {
        if (RouteEditingWiring* editing = f.routeEditing()) editing->FocusChartInspector();
    };
    // Focus moves only to a dialog that is already visible; this hook never opens one.
    t.FocusAlarmDialog = [&f] {
        AntigroundingWiring* ag = f.antigrounding();
        if (QWidget* dialog = ag ? ag->dialog() : nullptr; dialog && dialog->isVisible()) dialog->setFocus();
    };
    t.FillWaypointGrid = [] { (void)userObjects().FillWaypointGrid(true); };
    // The hooks are moved into the tick, so the local struct must not be used after this line.
    f.m_mainTick = std::make_unique<MainTick>(std::move(t), *f.m_ownShip);

    // --- the supervision ---------------------------------------------------------------------------------------
    SupervisionHooks s;
    s.RefreshShipTime = [] { RefreshShipTime(); };
    s.DrawOverviewFrame = [&f] { f.DrawOverviewFrame(); };
    // The centre is a pixel of the overview as it stands, so it is applied before the rotation.
    // Rotating first would make the same pixel stand for another place.
    s.RecentreOverview = [&f](PixelPoint centre, int rotation) {
        MapView* mini = f.g_mini();
        if (!mini) return;
        mini->BeginUpdate();
        (void)mini->CenterOnScreenPoint(QPoint(centre.x, centre.y));
        (void)mini->SetRotation(rotation);
        mini->EndUpdate(true);
    };
    s.OverviewGeoToScreen = [&f](GeoPoint g, PixelPoint* out) {
        QPoint p;
        if (!f.g_mini() || !f.g_mini()->GeoToScreenPoint(g, &p)) return false;
        *out = PixelPoint{p.x(), p.y()};
        return true;
    };
    // Ends updates on both views without having begun them here, so it serves brackets opened
    // elsewhere. Each view is tested separately, since one may exist without the other.
    s.ReleaseViewBrackets = [&f] {
        if (f.g_map()) f.g_map()->EndUpdate(false);
        if (f.g_mini()) f.g_mini()->EndUpdate(false);
    };
    s.SaveSettings = [] { (void)SaveSettings(false); };
    // The range limit and the alarm switch are copied into the targets' environment just before
    // the ageing step, so a change in the window counts from the next call on. The target objects
    // must exist by then; they are not tested here.
    s.AgeTargets = [&f] {
        f.m_targets->env.view.lostTargetRangeNm = mainWindowState().supervision.LostTargetRangeNm;
        f.m_targets->env.view.alarmsOff = mainWindowState().NoAlarmChecked;
        f.m_targets->ageing.Tick();
    };
    // Goes straight to the search with false, the second stage used in PlaceChartAt, because only
    // the presence of a chart matters here and not its scale.
    s.ChartInfoAt = [&f](GeoPoint p) { return f.g_map() && f.g_map()->FindBestScaleAt(&p, false) != 0; };
    s.UpdateOverviewDangerSearch = [&f] { UpdateOverviewDangerSearchParams(f); };
    // Relies on the antigrounding wiring being in place when results are taken.
    s.TakeRouteCheckResults = [&f](int slot) { f.antigrounding()->ShowRouteCheckResults(slot); };
    // Both views receive the same pair of times, then the tide window gets its own step. That last
    // call is made even when neither view exists.
    s.SetDisplayTime = [&f](double t, double u) {
        for (MapView* v : {f.g_map(), f.g_mini()})
            if (v) v->SetDisplayTime(t, u);
        TideWindowSecond();
    };
    s.WatchdogWindowFound = [] {
        return os::WindowDirectory::find("", "Orveldstart") || os::WindowDirectory::find("", "Orveldstart7");
    };
    s.CountDownRadarOwnShipData = [] { CountDownRadarOwnShipData(radarOwnShipData()); };
    // The cast gives null both for a missing window and for one of another type, so the refresh
    // reaches only a visible setup window.
    s.SetupPortRefresh = [&f] {
        if (auto* port = qobject_cast<TSetupPort*>(f.m_setupPort); port && port->isVisible()) port->Update();
    };
    s.MonitorTypeQuery = [&f] {
        if (f.m_alertOutput) f.m_alertOutput->wiring.StartupMonitorQuery();
    };
    s.RecordOwnTrack = [&f] { f.m_userObjects->supervisionTick(); };
    // This flag belongs to the window and is cleared in the exit's HeartbeatStop, after which this
    // hook answers false.
    s.HeartbeatPublished = [&f] { return f.m_heartbeatPublished; };
    s.PublishHeartbeat = [](int counter) {
        const auto& libs = keyboard::optionalLibraries();
        if (libs.keyMailbox && libs.S4UB) libs.S4UB(counter);
    };
    // Without an alarm manager the answer is false, the same as when no remote alert was activated
    // lately.
    s.AlertSentenceWithinFiveSeconds = [] {
        const AlarmManager* a = GetAlarmManager();
        return a && a->RemoteAlertActivatedRecently();
    };
    // 5, 20. The chart synchronizer and the planning station: their links' wiring sets them.
    // 6. Query needs no edit in progress: the pair goes up, the inspectors hide.
    s.HideInspectors = [&f] {
        // Only the buttons' checked state is cleared here, in both toolbars' versions; the two
        // inspectors are hidden by their own calls below.
        for (const char* name : {"QueryBtn", "QueryBtn2"})
            if (QToolButton* b = f.toolButton(name)) b->setChecked(false);
        catalogueWindows().HideChartInspector();
        catalogueWindows().HideAioInspector();
    };
    s.ControlAvailability = [&f] { controlAvailability(f); };
    // 15.
    s.HideTargetDialog = [&f] {
        if (TArpaDlg* dialog = f.targetWindows() ? f.targetWindows()->targetWindow() : nullptr) dialog->Hide();
    };
    // 24. The route sentences go out with the next output cycle and the editor's grid is refilled.
    s.RefreshWaypointGrid = [] {
        // With the route editor hidden nothing happens at all: neither the sending of the
        // waypoints is requested nor the grid filled.
        if (!userObjects().RouteEditorVisible()) return;
        routeMonitor().state.WptSendRequested = true;
        (void)userObjects().FillWaypointGrid(true);
    };
    // 39.
    s.ReleaseEventMark = [&f] {
        // The state is changed first because sync brings the bars in line with it. Without the
        // bars the state is still released.
        symbolLineBars().state.eventMarkDown = false;
        if (f.m_symbolBars) f.m_symbolBars->sync();
    };
    // 40.
    s.DrawPastTrackDots = [&f] { drawPastTrackDots(f); };
    // True as soon as one of the three is checked. A button that cannot be found counts as not
    // pressed.
    s.TargetButtonsDown = [&f] {
        for (const char* name : {"AisBtn", "Arpa1Btn", "Arpa2Btn"})
            if (const QToolButton* b = f.toolButton(name); b && b->isChecked()) return true;
        return false;
    };
    s.UpdateEncUsageLog = [] { userObjects().UpdateEncUsageLog(); };
    // 41: the autopilot window (the navigation tools' wiring sets it), the sensor grid, the replay, the
    // bearings, the brilliance panel.
    // Slots 17 and 19: the external plot's received points ("$PRTNS", "$DN") are emptied.
    s.ClearSensorGrid = [] {
        ProprietaryState& plot = proprietaryState();
        plot.plotA.fill(0.0);
        plot.plotB.fill(0.0);
        plot.plotValid.fill(false);
    };
    s.ReplayWindowShown = [&f] { return f.m_replayDlg && f.m_replayDlg->isVisible(); };
    // Both bearing switches are set through their click handlers with the same argument, and the
    // panels are refreshed once afterwards so that they show the new reference.
    s.SetBearingsTrue = [&f] {
        (void)btnBearTRClick(false);
        (void)btnEblTrueXClick(false);
        f.RefreshBearingPanels();
    };
    s.HideBrillPanel = [&f] {
        // The panels are laid out again only if the brilliance panel was really showing, which
        // keeps repeated calls from causing needless layouts.
        if (f.pnBrill && f.pnBrill->isVisible()) {
            f.pnBrill->hide();
            f.LayoutPanels();
        }
    };
    s.ReplayStep = [] { ReplayTick(); };
    s.AppendReplayRecord = [] { userObjects().AppendReplayRecord(); };
    // 27. The route sentences' repeat countdown of the output composer.
    s.CountDownRouteOutput = [&f] {
        if (f.m_alertOutput)
            f.m_alertOutput->wiring.store().Update([](OutputSnapshot& o) {
                if (o.routeSendCountdown > 0) --o.routeSendCountdown;
            });
    };
    s.RadarLastError = [] { return RadarOverlayMessageState().errorText; };
    // 28. The recorder port (vdr_port, COM1..12) held in break while the operator-activity cycle runs.
    s.SetVdrBreak = [&f](bool on) {
        // The setting counts ports from 1 and the outputs count from 0, so vdr_port 3 reaches
        // index 2. A value of 0 or below means no port, and the hook also does nothing unless
        // fitness_alarm_mode is 0.
        const MainSettings& m = mainSettings();
        if (m.vdr_port > 0 && m.fitness_alarm_mode == 0 && f.m_alertOutput) f.m_alertOutput->outputs.SetPortBreak(m.vdr_port - 1, on);
    };
    s.SendChartInfo = [] { SendVdrChartInfo(); };
    // Like the tick, the supervision works on the same own-ship object, which therefore has to
    // stay alive as long as both of them.
    f.m_supervision = std::make_unique<Supervision>(std::move(s), *f.m_ownShip);

    // --- the secondary timers ----------------------------------------------------------------------------------
    SecondaryTimerHooks x;
    x.PutLedCommand = [](int mask) {
        const auto& libs = keyboard::optionalLibraries();
        if (libs.lampInterface && libs.RAVBPutLedCmd) libs.RAVBPutLedCmd(mask);
    };
    // Builds the lamp mask from the buttons' current state. The three target buttons share one
    // bit: StdBtn and Arpa1Btn pressed together give 0x108, and adding AisBtn leaves it at 0x108.
    x.WindowLedBits = [&f] {
        int bits = 0;
        const auto down = [&f](const char* name) {
            const QToolButton* b = f.toolButton(name);
            return b && b->isChecked();
        };
        if (down("StdBtn")) bits |= 0x8;
        if (down("AisBtn") || down("Arpa1Btn") || down("Arpa2Btn")) bits |= 0x100;
        if (down("BearingBtn")) bits |= 0x400;
        return bits;
    };
    // The alert panel's state as the last UpdateAlertIndicators left it.
    x.ActiveAlarmCount = [] { return alertPanelState().AlarmCount; };
    x.NoticeShowsAlarmColours = [] { return alertPanelState().NoticeBlinkState == 3; };
    x.SendMonitorCommand19 = [&f] {
        if (f.m_alertOutput) f.m_alertOutput->wiring.TenSecondTick();
    };
    x.KeyboardPing = [&f] {
        if (f.m_alertOutput) f.m_alertOutput->keyboard.TenSecondTick();
    };
    // An empty result says that the status function is not available, which keeps it apart from
    // any real status including 0.
    x.KeypadStatus = []() -> std::optional<int> {
        const auto& libs = keyboard::optionalLibraries();
        if (!libs.RAVBGetStat) return std::nullopt;
        return libs.RAVBGetStat();
    };
    x.HostAddresses = [&f] { return f.m_services->hostAddresses(); };
    x.SaveSettings = [] { (void)SaveSettings(false); };
    x.SaveNavtexMessages = [] { (void)SaveNavtexMessages(); };
    x.SaveTrackPosition = [] { userObjects().SaveTrackPosition(); };
    x.StartTrack = [] { userObjects().StartTrack(); };
    // Always answers false, since the call leaves no further command for the caller to fetch.
    x.ProcessKeypadInput = [&f] {
        // The keyboard wiring takes every waiting command in one go.
        if (f.m_alertOutput) f.m_alertOutput->keyboard.KeypadTick();
        return false;
    };
    x.PollConsoleKeyboard = [&f] { return f.PollConsoleKeyboard(); };
    x.AlertsWaiting = [] { return alertPanelState().UnacknowledgedCount > 0; };
    x.SetNoticePair = [&f](int phase) { f.SetNoticePair(phase); };
    x.SetStandbyColours = [&f](int entry) { f.SetStandbyColours(entry); };
    // 10 s: the composer's alert-status output, the AIS list, replication, route files, received-data errors,
    // the weather routing and chart-loading offers, the ETA list, the hourly presentation.
    x.RequestAlertStatusOutput = [] { operatorActivity().flag.store(true); };
    x.RefreshAisList = [&f] {
        if (f.m_targetWindows) f.m_targetWindows->tenSecondTick();
    };
    // This hook and the next two use the user data wiring without a test, so it has to exist
    // before the secondary timers start.
    x.ReplicationTick = [&f] { f.m_userData->replicationTick(); };
    x.RouteOutputTick = [&f] { f.m_userData->routeOutputTick(); };
    x.ShowReceivedDataError = [&f] { f.m_userData->showReceivedDataError(); };
    x.PollRoutingFolder = [] {
        if (RoutingWiring* w = routingWiring()) w->PollRoutingFolder();
    };
    x.TakeChartLoadOffer = TakeChartLoadOffer;
    // Without a map manager every name is reported as not open.
    x.DatabaseOpen = [&f](const std::string& name) { return f.m_mapManager && f.m_mapManager->HasBase(name); };
    x.ShowChartLoadOffer = [&f](const ChartLoadOffer& offer) {
        // The chart information windows are closed before the offer appears in the message panel.
        // Its two button texts are the choices given to the user.
        std::int32_t hideLoader = -1;
        f.HideChartInfoWindows(hideLoader);
        f.messagePanel().ShowMessagePanel(offer.line1, offer.line2, 3, -1, false, offer.style, "Later", "Load Charts");
    };
    x.UpdateEtaList = [] { userObjects().UpdateEtaList(); };
    // Both views are bracketed while the presentation is applied, so its changes fall within one
    // update of each. The same view pointers are used for begin and end, which keeps the brackets
    // balanced, and they close in reverse order.
    x.HourlyPresentation = [&f] {
        MapView* map = f.g_map();
        MapView* mini = f.g_mini();
        if (map) map->BeginUpdate();
        if (mini) mini->BeginUpdate();
        f.presentationControls().ApplyChartPresentation();
        if (mini) mini->EndUpdate(false);
        if (map) map->EndUpdate(false);
    };
    x.StartChartUpdateMonitor = StartChartUpdateMonitor;
    // 5 s.
    x.KeepWindowsInChartArea = [&f] { keepWindowsInChartArea(f); };
    // The history has a fixed length of 73 values. It is dropped when the data panel or its depth
    // chart does not exist.
    x.ShowDepthHistory = [&f](const std::array<double, 73>& depths) {
        if (f.dataPanelWidget && f.dataPanelWidget->DepthChart) f.dataPanelWidget->DepthChart->setHistory(depths);
    };
    // 200 ms: the alert list's blink state.
    x.SetAlertListBlink = [&f](int phase) {
        // The list is held as a general widget, so the cast both finds the right type and covers
        // the time before the list exists.
        if (auto* list = qobject_cast<TAlarmList*>(f.m_alarmList)) list->SetBlinkPhase(phase);
    };
    f.m_secondary = std::make_unique<SecondaryTimers>(std::move(x));

    // --- the exit ----------------------------------------------------------------------------------------------
    ExitHooks e;
    e.StationLinkActive = [] {
        const auto& libs = keyboard::optionalLibraries();
        return libs.stationLink && libs.TGetActive ? libs.TGetActive() : 0;
    };
    // Reads the hint from the button itself, so the text is whatever the button shows at that
    // moment. Without the button it is empty.
    e.ExitButtonHint = [&f] {
        const QToolButton* b = f.toolButton("ExitBtn");
        return b ? b->toolTip().toStdString() : std::string();
    };
    // Only an explicit Yes returns true; any other outcome of the box counts as a refusal. The
    // icon is the only thing the second argument changes.
    e.AskYes = [](const std::string& text, bool stopIcon) {
        os::MessageBoxRequest r;
        r.text = text;
        r.caption = "Orveld";
        r.icon = stopIcon ? os::MessageIcon::Error : os::MessageIcon::Question;
        r.buttons = os::MessageButtons::YesNo;
        return os::showMessageBox(r) == os::MessageResult::Yes;
    };
    // Runs the exit step of the window's user objects, unlike the secondary timers' hook of the
    // same name, which calls SaveTrackPosition directly.
    e.SaveTrackPosition = [&f] { f.m_userObjects->exit(); };
    // The caller decides about the colours here, while the periodic saves of the supervision and
    // the secondary timers pass false.
    e.SaveSettings = [](bool restoreColours) { (void)SaveSettings(restoreColours); };
    e.MonitorExit = [&f] {
        if (f.m_alertOutput) f.m_alertOutput->wiring.Exit(f.m_alertOutput->threads);
    };
    // The running keyboard handling is stopped before the exit text for the backlight is sent. The
    // text goes out even when there is no alert output.
    e.KeyboardBacklight = [&f] {
        if (f.m_alertOutput) f.m_alertOutput->keyboard.Stop();
        KeyboardWiring().ExitBacklightText();
    };
    e.KeyboardExitText = [] { KeyboardWiring().ExitModeText(); };
    e.WeatherDownloadShutdown = [&f] {
        if (f.m_weatherDownload) f.m_weatherDownload->Shutdown();
    };
    e.MovePointerForMessage = [&f] { f.MovePointerForMessage(); };
    e.CameraOff = [] {
        const auto& libs = keyboard::optionalLibraries();
        if (libs.camera && libs.RAVNPutCmd) libs.RAVNPutCmd(2);
    };
    // This only wakes the output thread and does not wait for it to finish.
    e.EndRouteOutput = [&f] {
        if (f.m_alertOutput) f.m_alertOutput->threads.WakeComOutThread();
    };
    // Blocks the calling thread for the whole time; if that is the window's thread, no Qt events
    // are handled meanwhile.
    e.Wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    e.HeartbeatStop = [&f] {
        // The value 0 is sent only if a heartbeat had been published. The flag is cleared in any
        // case, so a second call sends nothing.
        const auto& libs = keyboard::optionalLibraries();
        if (f.m_heartbeatPublished && libs.S4UB) libs.S4UB(0);
        f.m_heartbeatPublished = false;
    };
    e.StopTimers = [&f] { f.StopAllTimers(); };
    e.SaveNavtexMessages = [] {
        // Saves only while the NAVTEX setting is on; the secondary timers' hook of the same name
        // has no such condition.
        if (settingsImage().get(SettingsFields::show_navtex)) (void)SaveNavtexMessages();
    };
    e.CloseStartPrograms = [] {
        (void)os::WindowDirectory::requestClose("", "Orveldstart");
        (void)os::WindowDirectory::requestClose("", "Orveldstart7");
    };
    e.ShutdownSystem = [&f] {
        // The flag is set before the call, so the system is shut down once even if the exit is
        // entered again or another path using the flag follows.
        if (!f.m_systemShutDown) {
            f.m_systemShutDown = true;
            ShutdownSystem();
        }
    };
    // The request is made only if shutting down is enabled. The result is true only when the
    // request itself succeeded as well.
    e.PowerOff = [] { return os::shutdownEnabled() && os::requestShutdown(); };
    // quit tells the event loop to return; the process does not end inside this call, so code
    // after it still runs.
    e.Quit = [] {
        if (QCoreApplication::instance()) QCoreApplication::quit();
    };
    f.m_exit = std::make_unique<ExitSequence>(std::move(e));
}

}  // namespace orveld
