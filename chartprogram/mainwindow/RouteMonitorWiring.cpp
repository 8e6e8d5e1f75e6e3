/*
 * Connects route monitoring, track control, turn geometry and the route check to the main window.
 * The monitor works on a copy of the program's state: its settings are read, the shared values are
 * copied in, one of its methods runs and a few results are copied back. The installation builds
 * one wiring object and gives lambdas that refer to it to the own-ship step, the main tick, the
 * supervision, the 10 s timer and the sentence parser. The form's panels and those tick objects
 * must exist by then; the alert output may come later, as it is looked up at each command.
 */
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/overlays/RouteStore.h"
#include "chartprogram/mainwindow/RoutingWiring.h"
#include "chartprogram/routing/SWRoutingManager.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/DangerRecords.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/OutputWiring.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/TForm1Internals.h"
#include "chartprogram/mainwindow/WpPanel.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/ReceivedRoute.h"
#include "chartprogram/overlays/RouteCheck.h"
#include "chartprogram/overlays/RouteDrawing.h"
#include "chartprogram/overlays/RoutePanels.h"
#include "chartprogram/overlays/StoredObjectRoutines.h"
#include "chartprogram/overlays/StandardPaletteColours.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "platform/geodesy/Geodesy.h"

#include <cmath>
#include "chartprogram/sensors/ComOutThreads.h"
#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/TrackControl.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/RouteTiming.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "chartprogram/mainwindow/CheckWpPanel.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/common/UserObjects.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "chartprogram/common/UserDataState.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orveld {

namespace {

// What route monitoring asks of the window.
class WindowRouteHost final : public RouteMonitorHost {
public:
    explicit WindowRouteHost(TForm1& f) : m_f(f) {}
    void SetMainViewScale(int scale) override {
        if (MapView* map = m_f.g_map()) (void)map->SetScale(static_cast<double>(scale), 0);
    }
    // Dropped silently until the installation has set composeTrackControl, and also later while
    // there is no alert output.
    void ComposeTrackControlSentences(int kind, char letter, double value) override {
        if (composeTrackControl) composeTrackControl(kind, letter, value);
    }
    bool AskFarOffTrack() override {
        return os::showMessageBox(UserText("AuxText", "21", "Own ship is far off the route: start monitoring anyway?"),
                                  UserText("AuxText", "20", "Route monitoring"), os::MessageIcon::Question,
                                  os::MessageButtons::OkCancel) == os::MessageResult::Ok;
    }
    void ShowTurnWarning() override {
        (void)os::showMessageBox(UserText("AuxText", "16", "The route has legs that lack data or turns that cannot be sailed"), "Warning !",
                                 os::MessageIcon::Warning);
    }
    // The box blocks until it is answered, so the monitor waits in the middle of its run and goes
    // on with the shared values copied in before the question. Any answer but Yes keeps the route.
    bool AskReleaseRoute(const std::string& name) override {
        return os::showMessageBox(UserText("AuxText", "17", "Deselect the monitored route?"), name, os::MessageIcon::Question,
                                  os::MessageButtons::YesNo) == os::MessageResult::Yes;
    }
    void ShowWaypointPanel() override { dataPanels().setVisible(dataPanels().WpPanel, true); }
    void RedrawOverview() override {
        if (MapView* mini = m_f.g_mini()) mini->Redraw();
    }
    void HideCheckWaypointPanel() override { m_f.HideCheckWpPanel(); }
    void ReleaseRouteDrawingButtons() override {
        RouteBarButtons& b = routeBar().buttons();
        b.btnDrawRt.down = b.btnPickRt.down = b.btnAddRt.down = false;
    }
    // Overwrites whatever path stood in the shared path buffer with the program folder, on each
    // call and before the sentences are written.
    void WriteRouteSentences(int kind) override {
        userDataState().paths.pathBuffer = os::programFolder().string();
        (void)userObjects().WriteRouteSentences(kind);
    }
    void DeleteRoute() override { routeBar().RtDelExecute(false); }
    void RefillWaypointGrid() override { (void)userObjects().FillWaypointGrid(true); }
    // The click handler is called by hand because setChecked does not emit the check box's clicked
    // signal, so a handler tied to that signal would not run.
    void ShowMainPanelForNoPosition() override {
        if (m_f.MainPanel == nullptr || m_f.ckHideX == nullptr) return;
        m_f.MainPanel->show();
        m_f.ckHideX->setChecked(false);
        m_f.ckHideXClick(nullptr);
    }
    // Goes through the button's own handler instead of hiding the window directly, and only when
    // the list is showing, so a list that is already hidden causes no button action.
    void HideEtaList() override {
        RouteEditingWiring* editing = m_f.routeEditing();
        if (editing == nullptr) return;
        if (QWidget* list = editing->window("TEtaList"); list != nullptr && list->isVisible()) editing->btnEtaClick(false);
    }
    // The time typed in the route editor's ETA column for that waypoint of the monitored route.
    std::optional<std::int64_t> RequiredArrivalTime(int waypoint) const override {
        const RouteTiming& t = routeTiming();
        // Anchor rows count from 1 and waypoints from 0: waypoint 3 matches etaAnchorRow 4. A row
        // below 1 means that no time was typed, and the timing counts for the monitored route only
        // while that route is the edited one.
        if (EditedRoute() != &Route1() || t.etaAnchorRow < 1 || t.etaAnchorRow != waypoint + 1) return std::nullopt;
        return t.EtaAnchorTime;
    }
    int EtaTimeBase() const override { return userObjects().EtaListTimeBase(); }
    // The route's information text, where the route-file import keeps its "{SW}" ticket.
    std::string ReadRouteRemark(std::uint32_t routeId) override {
        std::string text;
        // A failed read looks the same to the caller as an empty remark.
        return userObjects().ReadInfoText(routeId, 1, text) ? text : std::string();
    }
    // The weather-routing manager's slots (loaded from the replies archived below the program folder).
    void HideRoutingWindow() override {
        if (RoutingWiring* r = routingWiring()) r->HideWindow();
    }
    bool RoutingManagerExists() const override { return routingManager() != nullptr; }
    // Without a routing manager this and the two methods below answer false or an empty text, so
    // the monitor can ask without testing for the manager first.
    bool RoutingHasRouteData(int slot) const override {
        const SWRoutingManager* m = routingManager();
        return m != nullptr && m->HasRouteData(slot);
    }
    bool RoutingLoadResponse(int slot, const std::string& name) override {
        SWRoutingManager* m = routingManager();
        if (m == nullptr) return false;
        // An empty name reaches the manager as an empty path. A name that gives no exchange file
        // is refused below instead, so the two cases are not confused.
        if (name.empty()) return m->LoadResponseFile({}, slot);
        const std::filesystem::path file = RoutingExchangeFile(name, ".rsp");
        return !file.empty() && m->LoadResponseFile(file, slot);
    }
    std::string RoutingLastError() const override {
        const SWRoutingManager* m = routingManager();
        return m != nullptr ? m->GetLastError() : std::string();
    }
    // The route at the critical point or waypoint, shown in the object properties dialog.
    void ShowCriticalPointInfo(int slot) override {
        R_typ& route = Route1();
        // The slot is used below as an index into the waypoint array, so it must lie between 0 and
        // kRouteSlots - 1.
        if (route.id == 0 || slot < 0 || slot >= kRouteSlots) return;
        // The alerted point blinks on the chart until its alert is acknowledged.
        mainWindowState().supervision.AlertedCritPoint = slot;
        // The alerted point is set before this read, so it is marked on the chart even when the
        // record cannot be read and no dialog appears.
        if (!userObjects().ReadObjectRecord(kObjectRoute, route.id, objectDatabase().records().selectedObject)) return;
        ObjectPickState& pick = objectPickState();
        pick.SelectedPointIndex = slot;
        // The number handed to the dialog is one above the stored one: wp_number 4 is picked as 5.
        pick.SelectedWaypointNumber = route.wp[static_cast<std::size_t>(slot)].wp_number + 1;
        pick.WaypointPicked = true;
        // Makes the monitored route the edited one for the call below; the object has to stay
        // alive until that call returns, so it must not become an unnamed temporary.
        EditedRouteSwitch use(route);
        userObjects().ShowObjectProperties(-1);
    }
    std::function<void(int, char, double)> composeTrackControl;

private:
    TForm1& m_f;
};

// Track control's requests back to the main window.
class WindowTrackHost final : public TrackControlHost {
public:
    void ShowTrackMessage(const std::string& text, const std::string& caption) override {
        (void)os::showMessageBox(text, caption, os::MessageIcon::Warning);
    }
    // These requests write straight into the supervision state. While the monitor is running,
    // CopyOutOfRouteMonitor later replaces TrackModeRequest with the monitor's own copy.
    void SetTrackRequestCountdown(int value) override { mainWindowState().supervision.TrackCommandHold = value; }
    void SetHeadingRequestCountdown(int value) override { mainWindowState().supervision.HeadingCommandHold = value; }
    void ClearNextWaypointRequest() override { mainWindowState().supervision.TrackModeRequest = 0; }
};

// The autopilot controls as the sentence parser sees them.
class WindowAutopilotUi final : public SensorAutopilotUi {
public:
    // Set by the installation to the program's own switch to heading mode, the one without a
    // sender; until then btnApHdgClick does nothing.
    std::function<void()> headingClick;
    void btnApHdgClick() override {
        if (headingClick) headingClick();
    }
    int TrackRequestCountdown() const override { return mainWindowState().supervision.TrackCommandHold; }
    void SetTrackRequestCountdown(int seconds) override { mainWindowState().supervision.TrackCommandHold = seconds; }
    // Reads the grace period that the operator's press of the Heading button starts, not
    // HeadingCommandHold, which is what keeps the button disabled.
    int HeadingRequestCountdown() const override { return mainWindowState().supervision.HeadingPressGrace; }
    // Both tests are needed: the activation flag alone says nothing about whether the buffer holds
    // a route, and id 0 marks an empty one.
    bool RouteActivatedForTrackControl() const override { return mainWindowState().RouteActivated && Route1().id != 0; }
    int RouteState() const override { return mainWindowState().RouteActivated ? 1 : 0; }
    bool RouteTurning() const override { return routeMonitor().state.TurnCommanded; }
    int WheelOverDistanceMetres() const override { return mainWindowState().WheelOverDistanceMetres; }
    void RequestRouteRedraw() override { requestFlags().OverlayRedrawRequest = true; }
    std::string_view EstablishmentCode() const override { return kEstablishmentCode; }
    // The mode text and the button states are stored in the data panel records; the own-ship step
    // hook copies them to the Qt label and buttons, so a change made here shows at that step.
    void ShowApMode(std::string_view text, int) override { dataPanels().set(dataPanels().pnApMode, text); }
    void SetApButtons(bool track, bool heading) override {
        dataPanels().setEnabled(dataPanels().btnApTrack, track);
        dataPanels().setEnabled(dataPanels().btnApHdg, heading);
    }
    void SetApTrackEnabled(bool enabled) override { dataPanels().setEnabled(dataPanels().btnApTrack, enabled); }
    void SetApHeadingEnabled(bool enabled) override { dataPanels().setEnabled(dataPanels().btnApHdg, enabled); }
};

// The main chart view's route-check worker and the check panel.
class ViewRouteCheck final : public RouteCheckSink, public RouteCheckPanelHost {
public:
    explicit ViewRouteCheck(TForm1& f) : m_f(f) {}
    void ClearRouteCheckLegs() override {
        if (MapView* map = m_f.g_map()) map->ClearRouteCheckLegs();
    }
    void AddRouteCheckLeg(int legIndex, bool isTurn, const std::vector<GeoPoint>& outline) override {
        MapView* map = m_f.g_map();
        if (!map) return;
        TRouteCheckLeg leg;
        // A negative index becomes 0 before the cast; -1 would otherwise turn into 4294967295.
        leg.LegIndex = static_cast<std::uint32_t>(std::max(legIndex, 0));
        leg.TurnArea = isTurn ? 1 : 0;
        leg.Points = outline;
        leg.PointCount = static_cast<std::int32_t>(outline.size());
        (void)map->AddRouteCheckLeg(&leg);
    }
    void StartRouteCheck() override {
        if (MapView* map = m_f.g_map()) (void)map->StartRouteCheck();
    }
    void SetRemoveDuplicates(bool on) override {
        if (MapView* map = m_f.g_map()) map->routeCheckRemoveDuplicates = on ? 1 : 0;
    }
    void HideAlarmDialog() override {
        if (AntigroundingWiring* dlg = m_f.antigrounding()) dlg->HideAlarmDialog();
    }
    void ShowCheckPanel(const std::string& caption) override {
        DataPanels& p = dataPanels();
        p.set(p.CheckPanel, caption);
        p.setVisible(p.CheckPanel, true);
    }

private:
    TForm1& m_f;
};

// Holds what the monitor, the parser and the hooks point to, so it must live as long as they do.
// The view is handed to the check twice because it is both the sink for the legs and the host of
// the check panel. The member order matters: view is built before check, and track, which keeps a
// pointer to trackHost, is destroyed before it.
struct RouteWiring {
    explicit RouteWiring(TForm1& f) : host(f), view(f), check(&view, &view) {}
    AlarmManagerRouteAlerts alerts;
    WindowRouteHost host;
    WindowTrackHost trackHost;
    ViewRouteCheck view;
    RouteCheckQueue check;
    std::unique_ptr<TrackControl> track;
    WindowAutopilotUi autopilot;
    // The widgets from here on belong to their Qt parents and are not deleted by this struct. They
    // stay null when the main panel has no vertical box layout.
    WpPanel* panel = nullptr;
    QFrame* apPanel = nullptr;
    QLabel* apMode = nullptr;
    QPushButton* btnApTrack = nullptr;
    QPushButton* btnApHdg = nullptr;
};

// Points at the object owned by the static pointer in the installation; null until that has run,
// which is why the free functions test it.
RouteWiring* g_wiring = nullptr;

}  // namespace

// An alert raised while there is no alarm manager is dropped, not kept for later. The same holds
// for clearing and escalating, and without a manager no alert counts as active.
void AlarmManagerRouteAlerts::RaiseAlert(int sourceId, int alertId, const std::string& text) {
    if (AlarmManager* a = GetAlarmManager()) a->RaiseAlert(sourceId, alertId, text);
}

void AlarmManagerRouteAlerts::ClearAlert(int sourceId, int alertId) {
    if (AlarmManager* a = GetAlarmManager()) (void)a->ClearAlert(sourceId, alertId);
}

void AlarmManagerRouteAlerts::EscalateAlert(int sourceId, int alertId, int level, int newAlertId, int newSourceId,
                                            const std::string& text) {
    if (AlarmManager* a = GetAlarmManager()) a->EscalateAlert(sourceId, alertId, level, newAlertId, newSourceId, text);
}

bool AlarmManagerRouteAlerts::IsAlertActive(int alertId) const {
    const AlarmManager* a = GetAlarmManager();
    return a != nullptr && a->IsAlertActive(alertId);
}

// Built anew before the monitor runs, so a changed setting takes effect at the next step without a
// notification. The scaled integers become real units here, which means the monitor must not
// divide them again.
RouteMonitorSettings RouteMonitorSettingsFromProgram() {
    const SettingsImage& s = settingsImage();
    const MainSettings& main = mainSettings();
    namespace F = SettingsFields;
    RouteMonitorSettings r;
    r.wol_dist = s.get(F::wol_dist);
    r.alarm_wp = s.get(F::alarm_wp);
    r.tc_ap_type = NormaliseAutopilotKind(s.get(F::tc_ap_type));
    r.tc_lane_delta = s.get(F::tc_lane_delta);
    r.tc_warning = s.get(F::tc_warning);
    r.track_course_as_cts = main.track_course_as_cts;
    // Stored in hundredths: 250 gives 2.5. The divisor is a double because integer division would
    // drop the fraction.
    r.emri_cts_smooth_distance = main.emri_cts_smooth_distance / 100.0;
    r.off_course_alarm_enabled = main.off_course_alarm_enabled;
    // Stored in tenths: 15 gives a limit of 1.5.
    r.off_course_alarm_limit = main.off_course_alarm_limit / 10.0;
    r.wp_eta_curr = s.get(F::wp_eta_curr);
    // A value of 254 read here becomes -2.
    r.wp_t_eta = static_cast<std::int8_t>(s.get(F::wp_t_eta));   // a signed byte: western zones are negative
    r.time_zone = s.get(F::time_zone);
    r.select_wp_access = s.get(F::select_wp_access);
    r.rt_activate = s.get(F::rt_activate);
    r.unit_3 = main.unit_3;
    r.endOfRouteText = UserText("AuxText", "33", "Last waypoint");
    return r;
}

// Loads the program's state into the monitor, overwriting what an earlier run left in these
// fields. ActivationRequested is not among them: requestReload sets it directly in the monitor,
// and it has to survive this copy until the route is activated.
void CopyIntoRouteMonitor(RouteMonitor& m) {
    const MainWindowState& w = mainWindowState();
    const RequestFlags& f = requestFlags();
    const OwnShipState& own = ownShipState();
    RouteMonitorShared& s = m.shared;
    s.SystemReady = w.SystemReady;
    // Copied in but not back, so a change the monitor makes to its own copy does not reach the
    // request flags.
    s.RouteReloadRequest = f.RouteReloadRequest;
    s.OverlayRedrawRequest = f.OverlayRedrawRequest;
    s.RouteChangeCountdown = w.supervision.RouteChangeCountdown;
    s.RouteActivated = w.RouteActivated;
    s.OwnShipPos = w.own.OwnShipPos;
    s.OwnCog = own.courseInUse;
    s.OwnSog = own.speedInUse;
    s.OwnCourse = w.own.OwnCourse;
    s.PositionValid = w.PositionValid;
    s.IntegratedNavigation = w.IntegratedNavigation;
    s.AutopilotMode = w.supervision.AutopilotMode;
    s.TrackModeRequest = w.supervision.TrackModeRequest;
    s.NoAlarmChecked = w.NoAlarmChecked;
    s.ShipClock = w.supervision.ShipClock;
    // The two warning times go into the monitor's state, not into its shared block, so they are
    // renewed along with the rest on each copy.
    m.state.FirstWarningSecs = w.TrackControlWarningTimes[0];
    m.state.LastWarningSecs = w.TrackControlWarningTimes[1];
}

// Only these four values come back; the others are input, and changes to them are lost at the next
// copy in. The monitor's value wins: what a host call wrote to one of these four program fields
// during the run is replaced here. Code that runs inside the monitor must therefore change them in
// m.shared.
void CopyOutOfRouteMonitor(const RouteMonitor& m) {
    MainWindowState& w = mainWindowState();
    RequestFlags& f = requestFlags();
    f.OverlayRedrawRequest = m.shared.OverlayRedrawRequest;
    w.supervision.RouteChangeCountdown = m.shared.RouteChangeCountdown;
    w.RouteActivated = m.shared.RouteActivated;
    w.supervision.TrackModeRequest = m.shared.TrackModeRequest;
}

// Does not renew the settings; the caller has to assign them first, as the own-ship step does.
void MonitorRouteStep(RouteMonitor& m) {
    CopyIntoRouteMonitor(m);
    m.MonitorRoute();
    CopyOutOfRouteMonitor(m);
}

bool DeselectMonitoredRouteFromProgram() {
    RouteMonitor& m = routeMonitor();
    m.settings = RouteMonitorSettingsFromProgram();
    CopyIntoRouteMonitor(m);
    // The question to the operator is asked inside this call through AskReleaseRoute. The results
    // are copied back whether or not the route was released.
    const bool agreed = m.DeselectMonitoredRoute();
    CopyOutOfRouteMonitor(m);
    return agreed;
}

void InstallRouteMonitoringOverlayHooks(OverlayHooks& hooks) {
    // Taken before the route drawing installs its own hooks, so that it keeps the drawing routine
    // that was set until now; fetched afterwards it could be the route drawing's own.
    const auto stored = hooks.DrawRoute;
    InstallRouteDrawingHooks(hooks);
    // Stored routes go through the mariner's objects' drawing (its legs come back to the route drawing);
    // a temporary route (received, not stored) is drawn here.
    hooks.DrawRoute = [stored](Canvas& canvas, std::uint32_t id) {
        // The stored route's legs come back to the route drawing on this canvas.
        StoredObjectCanvas onCanvas(canvas);
        // Without a stored-object routine, ordinary ids are looked up in the two buffers as well.
        // An id found in neither draws nothing, and when both hold the same id only the first is
        // drawn.
        if (id == kTemporaryRouteId || !stored) {
            for (R_typ* r : {&Route1(), &Route2()}) {
                if (r->id != id) continue;
                // The edited route is switched for the drawing call, so that an alternative route
                // is drawn from its own buffer whichever route is being edited.
                EditedRouteSwitch use(*r);
                DrawRoute(canvas, id);
                break;
            }
        } else {
            stored(canvas, id);
        }
    };
    // Set only once a wiring exists, so the installation assigns g_wiring before it calls this.
    // The lambda reads the pointer at each call and so follows a wiring that has been replaced.
    if (g_wiring != nullptr) hooks.StartRouteCheck = [] { g_wiring->check.StartRouteCheck(mainSettings().route_check_remove_duplicates); };
    setChartOverlayRoutines(&storedObjectRoutines());
}

struct RouteMonitorWiringAccess {
    static void install(TForm1& f);
};

void InstallRouteMonitoring(TForm1& form) { RouteMonitorWiringAccess::install(form); }

void RouteMonitorWiringAccess::install(TForm1& f) {
    // Static because the hooks and pointers set below go on using the object after this method has
    // returned.
    static std::unique_ptr<RouteWiring> wiring;
    wiring = std::make_unique<RouteWiring>(f);
    g_wiring = wiring.get();
    RouteWiring& rw = *wiring;
    RouteMonitor& m = routeMonitor();
    // The monitor keeps plain pointers to the wiring's members, as the sensor links do further
    // down.
    m.alerts = &rw.alerts;
    m.host = &rw.host;
    InstallRouteMonitoringOverlayHooks(overlayContext().hooks);
    // The route editor's ETAs count from the monitored route's next waypoint and the ship's distance to it.
    RouteTiming& timing = routeTiming();
    // The editor may hold the alternative route while another is monitored. The ship's progress
    // applies only when the edited buffer is Route1; otherwise the ETAs start from index 0 with no
    // remaining distance.
    const auto monitoredInEditor = [] { return mainWindowState().RouteActivated && EditedRoute() == &Route1(); };
    timing.nextWaypointIndex = [monitoredInEditor] { return monitoredInEditor() ? routeMonitor().state.ActiveWp : 0; };
    timing.remainingDistanceNm = [monitoredInEditor] {
        return monitoredInEditor() ? DistanceToActiveWaypointNm(routeMonitor().state, Route1()) : 0.0;
    };
    timing.gridHasUnappliedText = [] { return wpDlgModel().textChanged; };
    timing.recomposeOverlay = [] { requestFlags().OverlayRedrawRequest = true; };
    // The turn geometry's view of the main window: the monitored route and its active waypoint, the wheel-over
    // distance it measures for the autopilot's status sentence, the point under the pointer for the slot that
    // follows it while a route is drawn, the turn-warning flag that the composition's waypoint-error panel
    // shows, and that panel's hiding after a turn that can be sailed.
    RouteTurnHost& turns = routeTurnHost();
    // The turn host is shared by the whole program and may be called after the window is gone; the
    // guarded pointer is then null, and the lambdas below do nothing or answer false.
    const QPointer<TForm1> form(&f);
    turns.routeMonitored = [] { return mainWindowState().RouteActivated; };
    turns.activeWaypoint = [] { return routeMonitor().state.ActiveWp; };
    turns.wheelOverDistance = [](std::int32_t metres) { mainWindowState().WheelOverDistanceMetres = metres; };
    turns.movingPoint = [] { return chartInputState().CursorPos; };
    turns.turnWarning = [] { overlayContext().in.edit.waypointError = true; };
    turns.wpErrPanelVisible = [form] { return form && form->WpErrPanel && form->WpErrPanel->isVisible(); };
    turns.hideWpErrorPanel = [form] {
        if (form && form->WpErrPanel) form->WpErrPanel->hide();
    };
    turns.layoutPanels = [form] {
        if (form) form->LayoutPanels();
    };
    // The 10 s tick's critical points of the monitored route.
    f.secondaryTimers().hooks().CheckCriticalPoints = [] {
        RouteMonitor& mon = routeMonitor();
        // The settings and the shared values are renewed here too, since this timer does not
        // depend on the own-ship step having run just before.
        mon.settings = RouteMonitorSettingsFromProgram();
        CopyIntoRouteMonitor(mon);
        mon.CheckAllCriticalPoints();
        CopyOutOfRouteMonitor(mon);
    };

    // Track control: the commands go out with the route fields of this moment.
    const auto trackControl = [&f, &rw]() -> TrackControl* {
        // Asked at each command because the alert output may not exist yet at installation. The
        // controller is made at the first command and then kept; it holds pointers to the output's
        // ports and queues, so the output must not be replaced while the controller is in use.
        if (!f.m_alertOutput) return nullptr;
        if (!rw.track)
            rw.track = std::make_unique<TrackControl>(&f.m_alertOutput->ports, &f.m_alertOutput->queues, &rw.trackHost);
        return rw.track.get();
    };
    const auto snapshot = [&f] {
        // Without an alert output the route fields are filled into a default snapshot.
        OutputSnapshot s = f.m_alertOutput ? f.m_alertOutput->wiring.store().TakeOutputSnapshot() : OutputSnapshot{};
        // The route-send request stays for the output snapshot of the next tick.
        const bool sendRequested = routeMonitor().state.WptSendRequested;
        FillOutputRouteFields(s, routeMonitor(), Route1());
        routeMonitor().state.WptSendRequested = sendRequested;
        return s;
    };
    const auto holdsToSupervision = [] {
        // A command leaves its hold times in autopilotHolds, while the button states and the
        // parser's countdown are read from the supervision. This copy must therefore follow each
        // accepted command, or the buttons would not be held back.
        SupervisionState& sv = mainWindowState().supervision;
        sv.TrackCommandHold = autopilotHolds().TrackCommandHold;
        sv.HeadingCommandHold = autopilotHolds().HeadingCommandHold;
    };
    // The Heading button (withSender: the operator pressed it) and the program's own switch to heading mode
    // (the sentence parser, the supervision's lost sensors and the end of track control after a route change).
    const auto headingClick = [trackControl, snapshot, holdsToSupervision](bool withSender) {
        TrackControl* tc = trackControl();
        if (!tc) return;
        btnApHdgClick(*tc, snapshot(), withSender);
        holdsToSupervision();
        // Only the operator's own press starts the grace period that the sentence parser reads;
        // the program's switches leave its value as it was.
        if (withSender) mainWindowState().supervision.HeadingPressGrace = autopilotHolds().HeadingRequestSeconds;
    };
    rw.autopilot.headingClick = [headingClick] { headingClick(false); };
    f.m_supervision->hooks().AutopilotToHeading = [headingClick] { headingClick(false); };
    // Supervision step 35: the autopilot window's heading order, and the fourth waypoint of a track-mode request.
    f.m_supervision->hooks().AutopilotOrders = [trackControl, snapshot] {
        // A request of 0 or 1 sends nothing here; from 2 upwards the fourth waypoint goes out with
        // the route fields of this moment.
        if (mainWindowState().supervision.TrackModeRequest <= 1) return;
        if (TrackControl* tc = trackControl()) tc->SendFourthWaypoint(snapshot());
    };
    sensorLinks().autopilot = &rw.autopilot;
    rw.host.composeTrackControl = [trackControl, snapshot](int kind, char letter, double value) {
        if (TrackControl* tc = trackControl()) tc->ComposeTrackControlSentences(kind, letter, value, snapshot());
    };

    // The waypoint panel in the data column, shown while a route is monitored.
    if (auto* column = qobject_cast<QVBoxLayout*>(f.MainPanel->layout())) {
        // If the main panel's layout is not a vertical box, the pointer stays null; the hooks
        // below test it and carry on without a panel.
        rw.panel = new WpPanel(f.MainPanel);
        rw.panel->hide();
        // Position 2 here and position 3 for the autopilot panel belong together: the waypoint
        // panel goes in first, so the autopilot panel lands directly below it.
        column->insertWidget(2, rw.panel);
        TForm1* form = &f;
        rw.panel->onEtaLabelClick = [form] { form->txWpEtaClick(true); };
        QObject::connect(rw.panel->etaButton(), &QPushButton::clicked, &f, [form] { form->btnWpEtaClick(); });
        QObject::connect(rw.panel->btnWpSpd, &QPushButton::clicked, &f, [form] { form->btnWpSpdClick(true); });
        for (QPushButton* position : {rw.panel->btnPosition2, rw.panel->btnPositionX})
            QObject::connect(position, &QPushButton::clicked, &f, [form] { form->btnPositionClick(); });
        rw.panel->onPanelClick = [form] { form->WpPanelClick(); };
        rw.panel->ShowEnlarged(bearingToolState().WpPanelEnlarged);
        // By now the panel can be reached through MainWindowWpPanel, so these two calls come after
        // it has been created and inserted. They pass false, where an operator's click passes
        // true.
        f.btnWpSpdClick(false);
        f.txWpEtaClick(false);
    }

    // The autopilot panel (AP mode, Track, Heading), shown while track control is available.
    if (auto* column = qobject_cast<QVBoxLayout*>(f.MainPanel->layout())) {
        rw.apPanel = new QFrame(f.MainPanel);
        rw.apPanel->setObjectName("ApPanel");
        auto* row = new QHBoxLayout(rw.apPanel);
        row->setContentsMargins(2, 2, 2, 2);
        row->addWidget(new QLabel(QStringLiteral("AP mode:"), rw.apPanel));
        rw.apMode = new QLabel(QStringLiteral("Offline"), rw.apPanel);
        rw.apMode->setObjectName("pnApMode");
        row->addWidget(rw.apMode, 1);
        rw.btnApTrack = new QPushButton(QStringLiteral("Track"), rw.apPanel);
        rw.btnApTrack->setObjectName("btnApTrack");
        rw.btnApTrack->setToolTip(QStringLiteral("Activate Trackcontrol"));
        rw.btnApHdg = new QPushButton(QStringLiteral("Heading"), rw.apPanel);
        rw.btnApHdg->setObjectName("btnApHdg");
        rw.btnApHdg->setToolTip(QStringLiteral("Set Heading mode"));
        row->addWidget(rw.btnApTrack);
        row->addWidget(rw.btnApHdg);
        // Both buttons start disabled and the label reads Offline until the own-ship step sets
        // them from the data panel records.
        rw.btnApTrack->setEnabled(false);
        rw.btnApHdg->setEnabled(false);
        column->insertWidget(3, rw.apPanel);
        QObject::connect(rw.btnApTrack, &QPushButton::clicked, rw.apPanel, [trackControl, snapshot, holdsToSupervision] {
            TrackControl* tc = trackControl();
            if (!tc) return;
            const SettingsImage& set = settingsImage();
            // The inputs are collected at the moment of the press, so the decision rests on the
            // current timeouts, limits, speed and position, not on values from installation.
            TrackButtonInputs in;
            for (int k = 0; k < 24; ++k) in.sensorTimeouts[k] = sensorTimeouts().value(k);
            in.tc_class_AW = set.get(SettingsFields::tc_class_AW);
            in.tc_speed_min = set.get(SettingsFields::tc_speed_min);
            in.tc_crs_delta = set.get(SettingsFields::tc_crs_delta);
            in.tc_lane_delta = set.get(SettingsFields::tc_lane_delta);
            in.tc_ap_type = NormaliseAutopilotKind(set.get(SettingsFields::tc_ap_type));
            in.ownSog = ownShipState().speedInUse;
            in.ownShipPos = mainWindowState().own.OwnShipPos;
            const TrackButtonResult r = btnApTrackClick(in, *tc, snapshot());
            // Each number is the key of a text in the AuxText section, with a common text as its
            // fallback; several reasons give several boxes, one after the other.
            for (int n : r.warnings)
                (void)os::showMessageBox(UserText("AuxText", std::to_string(n), "Track Control not possible"), "Track Control", os::MessageIcon::Warning);
            // A refused press leaves the supervision's hold times as they were.
            if (r.accepted) holdsToSupervision();
        });
        QObject::connect(rw.btnApHdg, &QPushButton::clicked, rw.apPanel, [headingClick] { headingClick(true); });
    }

    // The own-ship step: monitoring, then the panel.
    f.m_ownShip->hooks().MonitorRoute = [&rw] {
        RouteMonitor& mon = routeMonitor();
        // The settings come first because MonitorRouteStep copies only the shared state. The
        // panels follow afterwards, so they show the results of this same step.
        mon.settings = RouteMonitorSettingsFromProgram();
        MonitorRouteStep(mon);
        if (rw.panel) {
            // The panel needs both an activated route and the record that ShowWaypointPanel
            // switches on; either one alone keeps it hidden.
            rw.panel->setVisible(mainWindowState().RouteActivated && dataPanels().WpPanel.visible);
            rw.panel->Show(mon.state.panel);
        }
        if (rw.apPanel) {
            const DataPanels& p = dataPanels();
            rw.apPanel->setVisible(mainWindowState().IntegratedNavigation);
            // An empty mode text, as before the parser has reported one, reads Offline.
            rw.apMode->setText(QString::fromLatin1(p.pnApMode.text.empty() ? "Offline" : p.pnApMode.text.c_str()));
            rw.btnApTrack->setEnabled(p.btnApTrack.enabled && mainWindowState().RouteActivated);
            // After a heading command the button stays disabled until the hold has run down to 0,
            // even if the parser's record enables it. The Track button above needs an activated
            // route as well.
            rw.btnApHdg->setEnabled(p.btnApHdg.enabled && mainWindowState().supervision.HeadingCommandHold <= 0);
        }
    };

    // The tick's route reload: activation and routing data.
    MainTickHooks& t = f.m_mainTick->hooks();
    t.ActivateRoute = [] {
        RouteMonitor& mon = routeMonitor();
        mon.settings = RouteMonitorSettingsFromProgram();
        CopyIntoRouteMonitor(mon);
        mon.ActivateRoute();
        CopyOutOfRouteMonitor(mon);
        mainWindowState().supervision.RouteChangeCountdown = mon.shared.RouteChangeCountdown;
    };
    t.SyncRoutingData = [] { routeMonitor().SyncRoutingData(); };

    // The supervision: the received route and the route check.
    SupervisionHooks& s = f.m_supervision->hooks();
    // The received route is built with the standard speed, index and turn values from the
    // settings, read at each call so that a change applies to the next build.
    s.RefreshActiveRouteLegs = [] {
        const SettingsImage& set = settingsImage();
        (void)receivedRouteSink().BuildReceivedRoute(set.get(SettingsFields::wp_spd_std),
                                                     set.get(SettingsFields::wp_index_std),
                                                     set.get(SettingsFields::wp_turn_std));
    };
    s.StartRouteCheck = [&rw] { rw.check.StartRouteCheck(mainSettings().route_check_remove_duplicates); };
    s.RouteCheckForward = [] { return RouteCheckForward(); };
    s.HideCheckPanel = [] { dataPanels().setVisible(dataPanels().CheckPanel, false); };
    // Hides the waypoint panel and sends no autopilot order. The own-ship step decides its
    // visibility again, so it stays hidden only if that step's conditions no longer hold.
    s.ReleaseTrackControl = [&rw] {
        if (rw.panel) rw.panel->hide();
    };

    // The sentence parser's received routes.
    ReceivedRouteSink& sink = receivedRouteSink();
    // Each call puts the countdown back to 5, so one already running starts over.
    sink.armCountdown = [] { mainWindowState().supervision.RouteIndexRefreshCountdown = 5; };
    sink.requestReload = [] {
        requestFlags().RouteReloadRequest = true;
        // Set directly in the monitor because the request flags do not carry it;
        // CopyIntoRouteMonitor leaves it alone until the reload activates the route.
        routeMonitor().shared.ActivationRequested = true;
        // The monitored buffer becomes the edited one at once, before the reload has taken place.
        SetEditedRoute(&Route1());
    };
    // Without target handling the sink is still filled in, but the sentence dispatcher is not
    // connected to it.
    if (f.m_targets) f.m_targets->dispatcher.route = &sink;

}

// Null before the installation and also when no panel could be placed in the main panel, so
// callers must test the result.
WpPanel* MainWindowWpPanel() { return g_wiring != nullptr ? g_wiring->panel : nullptr; }

}  // namespace orveld
