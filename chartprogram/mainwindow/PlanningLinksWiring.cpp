/*
 * Connects the main window to the planning application, the chart synchronizer and the C-Routes
 * engine through adapter objects that answer each link from the state of the window, the routes
 * and the settings. install() builds the adapters, publishes the planning link and the chart
 * layer's display and fills the hooks; InitChartSystem() adds the synchronizer later and needs
 * those adapters. After that, calls run both ways: hooks step the links, and the links call back
 * through their hosts into the form. The C-Routes client is looked up at each use instead of being
 * kept, and its dialog is held by a pointer that clears itself. The published pointers are raw, so
 * the destructor withdraws them.
 */
#include "chartprogram/mainwindow/PlanningLinksWiring.h"
#include "chartprogram/mainwindow/ChartLoaderWiring.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/links/CRoutesManager.h"
#include "chartprogram/links/NydraManager.h"
#include "chartprogram/links/PraduSyncManager.h"
#include "chartprogram/links/TCRoutesDlg.h"
#include "chartprogram/mainwindow/ChartSetList.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/PanelLayout.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/SettingsTabs.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "platform/os/MessageBox.h"

#include <QtCore/QProcess>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include <cstdio>
#include <filesystem>

namespace orveld {

namespace {

// The window of a chart-work kind, by its form's class name.
struct ChartWorkWindow {
    int kind;
    const char* form;
};
// openChartWindow searches this table by kind. Kind 5 has no entry because it starts an automatic
// load instead of showing a window.
constexpr ChartWorkWindow kChartWorkWindows[] = {{1, "TCm93Update"}, {2, "TFormMU"}, {3, "TFormCC"}, {4, "TCIMainWin"}};

}  // namespace

// ---- the planning application's host ---------------------------------------------------------------------------

class PlanningLinksWiring::NydraHostImpl final : public NydraHost {
public:
    // Keeps a reference to the form, so the form must outlive this host.
    explicit NydraHostImpl(TForm1& form) : m_form(form) {}
    bool DatabaseReady() const override { return objectDatabase().IsOpen(); }
    bool MainWindowExists() const override { return true; }
    os::WindowName MainWindowName() const override {
        return {std::string(kApplicationWindowClass), std::string(kApplicationTitle)};
    }
    std::uint32_t MonitoredRouteId() const override { return Route1().id; }
    std::uint32_t AlternativeRouteId() const override { return Route2().id; }
    void CloseRouteEditing(const std::string& first, const std::string& second, GeoPoint maxCorner, GeoPoint minCorner) override {
        m_form.CloseRouteEditing(first, second, maxCorner, minCorner);
    }
    // The box carries the error icon whatever the text, and the button the user presses is not
    // passed back to the link.
    void ShowMessage(const std::string& text, const std::string& caption, bool systemModal) override {
        os::MessageBoxRequest r;
        r.text = text;
        r.caption = caption;
        r.icon = os::MessageIcon::Error;
        r.systemModal = systemModal;
        (void)os::showMessageBox(r);
    }
    // The path is read in the local 8-bit encoding and passed as the program with an empty
    // argument list, so spaces in it do not split it. The result tells whether the program
    // started, not how it ended, and the program keeps running after this one closes.
    bool StartProgram(const std::string& path) override { return QProcess::startDetached(QString::fromLocal8Bit(path.c_str()), {}); }

private:
    TForm1& m_form;
};

// ---- the synchronizer's host --------------------------------------------------------------------------------------

class PlanningLinksWiring::SyncHostImpl final : public PraduSyncHost {
public:
    SyncHostImpl(TForm1& form, PlanningLinksWiring& wiring) : m_form(form), m_wiring(wiring) {}
    bool ChartManagerExists() const override { return m_form.mapManager() != nullptr; }
    // Without a chart manager the mode reads as 0, while the two calls below report E_FAIL, so a
    // caller can tell a refused change from a done one.
    int RedrawMode() const override { return m_form.mapManager() ? m_form.mapManager()->suspendReason : 0; }
    com::HRESULT SetRedrawMode(int mode) override {
        return m_form.mapManager() ? m_form.mapManager()->SuspendDatabases(mode) : com::E_FAIL;
    }
    com::HRESULT RedrawAllViews() override { return m_form.mapManager() ? m_form.mapManager()->ResumeDatabases() : com::E_FAIL; }
    void RaiseAlert(int source, int alert) override {
        // An alert raised while no alarm manager exists is dropped, not kept for later.
        if (AlarmManager* a = GetAlarmManager()) a->RaiseAlert(source, alert, "");
    }
    void ClearAlert(int source, int alert) override {
        if (AlarmManager* a = GetAlarmManager()) (void)a->ClearAlert(source, alert);
    }
    void ShowMessagePanel(const std::string& line1, const std::string& line2, int kind, int countdown, bool centred, int style,
                          const std::string& button2, const std::string& button1) override {
        m_form.messagePanel().ShowMessagePanel(line1, line2, kind, countdown, centred, style, button2, button1);
    }
    void HideMessagePanel() override { m_form.messagePanel().HideMessagePanel(); }
    bool IsMessagePanelVisible() const override { return m_form.messagePanel().IsMessagePanelVisible(); }
    // The qualified name is needed: inside this class the plain name would find this method, which
    // takes no argument, and not the free function.
    void RefreshChartSetList() override { orveld::RefreshChartSetList(false); }
    void OpenChartWindow(int kind) override { m_wiring.openChartWindow(kind); }

private:
    TForm1& m_form;
    PlanningLinksWiring& m_wiring;
};

// ---- the C-Routes dialog's host -----------------------------------------------------------------------------------

class PlanningLinksWiring::DialogHostImpl final : public CRoutesDialogHost {
public:
    explicit DialogHostImpl(TForm1& form) : m_form(form) {}
    void LayoutPanels() override { m_form.LayoutPanels(); }
    void SetToolButtonDown(bool down) override {
        // The flag is set even when the route bar wiring does not exist; only the refresh depends
        // on it.
        routeBar().buttons().btnCRoutes.down = down;
        if (m_form.routeBarWiring()) m_form.routeBarWiring()->refresh();
    }
    bool MainViewExists() const override { return m_form.g_map() != nullptr; }
    // Returns false and leaves the caller's point untouched when there is no main view.
    // GetViewState fills all five values at once, longitude before latitude; scale, rotation and
    // data scale are read and dropped.
    bool MainViewCentre(GeoPoint* centre) const override {
        MapView* map = m_form.g_map();
        if (map == nullptr) return false;
        double scale = 0, rotation = 0;
        std::int32_t lon = 0, lat = 0;
        std::uint32_t dataScale = 0;
        map->GetViewState(&scale, &lon, &lat, &rotation, &dataScale);
        *centre = GeoPoint{lon, lat};
        return true;
    }
    bool GeoToScreen(GeoPoint position, QPoint* point) const override {
        // Without a main view the test stops at the first operand and the result is false, with
        // the point not written.
        return m_form.g_map() && m_form.g_map()->GeoToScreenPoint(position, point);
    }
    bool SetCentre(GeoPoint position) override { return m_form.g_map() && m_form.g_map()->SetCenter(&position); }
    void ReleaseFollowButtons() override { m_form.SetAutoButtons(false); }
    void StartMovedChartCounter() override {
        if (m_form.routeEditing()) m_form.routeEditing()->StartChartMovedCounter();
    }
    GeoPoint OwnShip() const override { return mainWindowState().own.OwnShipPos; }
    void ReportOperatorActivity() override { orveld::ReportOperatorActivity(0); }
    int DraughtSetting() const override { return settingsImage().get(SettingsFields::draught); }
    // The console keys follow the dialog itself: while it shows, its keypad mode applies.
    void SetConsoleKeypadMode(int) override {}
    // Nothing is drawn here: the call leaves a request flag set, so several requests in a row cost
    // no more than one.
    void RequestOverlayRedraw() override { requestFlags().OverlayRedrawRequest = true; }
    // The language is the lower-cased text of the language box, so an entry "English" is returned
    // as "english". Without the box the string is empty.
    std::string ProgramLanguage() const override {
        return m_form.cmbLanguage ? m_form.cmbLanguage->currentText().toLower().toStdString() : std::string();
    }
    void HideRouteEditorAndAlarmDialog() override {
        for (const char* name : {"TWpDlg", "TAlarmDlg"})
            if (QWidget* w = QtLanguageTargets::window(name); w && w->isVisible()) w->hide();
    }
    void RtDrawExecute() override { routeBar().RtDrawExecute(false); }
    // Inserts the point first, then gives it the lane width. The result tells whether the point
    // was inserted; a lane that could not be stored does not turn it into false.
    bool InsertRouteWaypoint(GeoPoint position, int lane) override {
        if (!InsertUserObject(position, 9, false)) return false;
        // The waypoint takes the engine's lane width (the selected-point value of the drawing).
        R_typ& r = *EditedRoute();
        // Read after the insertion, the count serves as the one-based number of the new point.
        // With n = 4 the database record is number 4 and the route's array entry is wp[3]. The
        // range test keeps n - 1 inside the drawn points, and a lane of 0 or less leaves the
        // point's width as the insertion set it.
        const int n = chartInputState().EditPointCount;
        if (lane > 0 && r.id != 0 && n >= 1 && n <= kMaxDrawnPoints) {
            UserPointRecord p;
            // The lane is kept twice, in the point's database record and in the route in memory. A
            // record that cannot be read is skipped, but the memory copy below is still written.
            if (userObjects().ReadPointRecord(r.id, static_cast<std::uint16_t>(n), p)) {
                p.setLane(static_cast<std::uint16_t>(lane));
                (void)userObjects().RewritePointRecord(p);
            }
            r.wp[static_cast<std::size_t>(n - 1)].lane = static_cast<std::uint16_t>(lane);
        }
        return true;
    }
    void RefreshRouteEditor(int) override { (void)userObjects().FillWaypointGrid(true); }
    void RtOkExecute() override { routeBar().RtOkExecute(false); }

private:
    TForm1& m_form;
};

// ---- the chart layer's view of the engine ----------------------------------------------------------------------------

class PlanningLinksWiring::EngineDisplay final : public RouteEngineDisplay {
public:
    explicit EngineDisplay(PlanningLinksWiring& wiring) : m_wiring(wiring) {}
    // The chart layer asks this object again each time, so drawing follows the engine client when
    // it becomes ready later or goes away.
    bool Enabled() const override { return m_wiring.readyRoutes() != nullptr; }
    // The passage outline last picked in the dialog, while it is shown.
    std::vector<GeoPoint> AreaPolygon() const override {
        // The outline is returned as a copy, so the caller's points stay valid when another
        // outline is picked. An engine that is not ready and a hidden outline both give an empty
        // list.
        const CRoutesManager* m = m_wiring.readyRoutes();
        return m && m->PassageShapeShown ? m->PassageShape : std::vector<GeoPoint>{};
    }
    bool DialogVisible() const override { return m_wiring.dialogShown(); }
    // The restriction lines (From to To), drawn solid in red.
    std::vector<std::pair<GeoPoint, GeoPoint>> Passages() const override {
        // Mind the crossed names: the client's Restrictions go out through Passages, while its
        // Legs go out through Restrictions below.
        std::vector<std::pair<GeoPoint, GeoPoint>> lines;
        if (const CRoutesManager* m = m_wiring.readyRoutes())
            for (const TCRoutesRestriction& r : m->Restrictions) lines.emplace_back(r.From, r.To);
        return lines;
    }
    // The preview legs: generated ones solid in orange, straight ones dashed in red.
    std::vector<RouteEngineRestriction> Restrictions() const override {
        std::vector<RouteEngineRestriction> legs;
        if (const CRoutesManager* m = m_wiring.readyRoutes())
            for (const TCRoutesLeg& l : m->Legs) {
                RouteEngineRestriction leg;
                // This flag carries the choice of line style: true for a generated leg, false for
                // a straight one.
                leg.active = l.Generated;
                for (const TCRoutesWaypoint& w : l.Points) leg.points.push_back(w.Position);
                legs.push_back(std::move(leg));
            }
        return legs;
    }

private:
    PlanningLinksWiring& m_wiring;
};

// The RidEzevuzu panel of the data column as the column's layout sees it.
class PlanningLinksWiring::ColumnPanel final : public IToolWindow {
public:
    explicit ColumnPanel(QWidget* w) : m_widget(w) {}
    // isHidden looks at the panel's own state. isVisible would also be false while the column
    // around it is not shown, and the layout would then take the panel as switched off.
    bool Visible() const override { return m_widget && !m_widget->isHidden(); }
    QRect Geometry() const override { return m_widget ? m_widget->geometry() : QRect(); }
    // Empty because the panel gets its place from PlaceInColumn; a rectangle set by the layout is
    // ignored.
    void SetGeometry(const QRect&) override {}
    void SetVisible(bool on) override {
        // The comparison is true just when the state must change: hidden (true) with on = true
        // shows the panel, shown (false) with on = false hides it. Equal states cause no call to
        // the widget.
        if (m_widget && m_widget->isHidden() == on) m_widget->setVisible(on);
    }

private:
    // The column owns the widget and may delete it first. The pointer then becomes null, and the
    // methods answer as for a hidden panel with an empty rectangle.
    QPointer<QWidget> m_widget;
};

// ---- the wiring -----------------------------------------------------------------------------------------------------

PlanningLinksWiring::PlanningLinksWiring(TForm1& form) : m_form(form) {}

// Each shared pointer is withdrawn before its object is freed, so no other part can reach a dead
// link in between.
PlanningLinksWiring::~PlanningLinksWiring() {
    PlanningLinks& links = planningLinks();
    // Empty when the chart start-up never ran. Unregister needs the live object, so it comes
    // before the reset.
    if (m_sync) {
        (void)m_sync->Unregister();
        // Cleared only if it still points to this object; a link that something else has installed
        // meanwhile stays.
        if (links.sync == m_sync.get()) links.sync = nullptr;
        m_sync.reset();
    }
    if (links.planning == m_nydra.get()) links.planning = nullptr;
    m_nydra.reset();
    OverlayContext& ctx = overlayContext();
    if (ctx.routeEngine == m_display.get()) ctx.routeEngine = nullptr;
    // The column was given a raw pointer to m_columnPanel, which is freed with this wiring, so the
    // entry must go first.
    if (m_form.m_dataColumn) m_form.m_dataColumn->Unregister("RidEzevuzuPanel");
    SetCRoutesManagerFactory({});
}

// The order matters: the hosts come first because the planning link is built on one of them and
// InitChartSystem uses two. The form's data column and settings tabs must already exist, or their
// button and draught hook are left out.
void PlanningLinksWiring::install() {
    m_nydraHost = std::make_unique<NydraHostImpl>(m_form);
    m_syncHost = std::make_unique<SyncHostImpl>(m_form, *this);
    m_dialogHost = std::make_unique<DialogHostImpl>(m_form);
    m_display = std::make_unique<EngineDisplay>(*this);
    m_nydra = std::make_unique<NydraManager>(*m_nydraHost);
    planningLinks().planning = m_nydra.get();
    // The chart manager creates the single engine client when it is constructed.
    SetCRoutesManagerFactory([] { return std::unique_ptr<RouteEngineClient>(std::make_unique<CRoutesManager>()); });
    overlayContext().routeEngine = m_display.get();
    wireHooks();
    buildPlanningButton();
}

// Needs install() to have run, since it dereferences two hosts made there. A second call returns
// at once, so the synchronizer is created and registered a single time. It gets the same window
// name as the planning link's host reports.
void PlanningLinksWiring::InitChartSystem() {
    if (m_sync) return;
    m_sync = std::make_unique<PraduSyncManager>(*m_syncHost, m_nydraHost->MainWindowName());
    planningLinks().sync = m_sync.get();
    (void)m_sync->Register();
}

// The hooks test m_sync and m_nydra when they run, not now: the synchronizer does not exist yet at
// this point, and its hooks do nothing until InitChartSystem has made it.
void PlanningLinksWiring::wireHooks() {
    SupervisionHooks& s = m_form.supervision().hooks();
    s.SynchronizerTick = [this] {
        if (m_sync) m_sync->Tick();
    };
    s.PlanningStationTick = [this] {
        if (m_nydra) m_nydra->Tick();
    };
    MessagePanelHooks& p = m_form.messagePanel().hooks();
    p.SyncLinkExists = [this] { return m_sync != nullptr; };
    p.AnswerUpdateRequest = [this](int answer) {
        if (m_sync) m_sync->AnswerUpdateRequest(answer != 0);
    };
    p.RequestChartWork = [this](int kind) {
        if (m_sync) (void)m_sync->RequestChartWork(kind);
    };
    // Reads the shared pointer at each call, so a chart loader installed after this wiring is
    // still found.
    p.LoaderExists = [] { return planningLinks().chartLoader != nullptr; };
    p.ChartLoadFoldersExist = ChartLoadFoldersExist;
    p.AutoLoadCharts = AutoLoadCharts;
    p.SyncUpdateButtonText = [] { return PraduSyncManager::text(3); };
    if (SettingsTabWidgets* tabs = m_form.settingsTabs())
        tabs->settings().hooks().RouteEngineDraught = [this](double metres) {
            // A draught change reaches the engine here only while it is ready and the dialog
            // shows. The new value and the options go to the engine first, because the grid,
            // buttons and preview are then rebuilt from its state.
            CRoutesManager* m = readyRoutes();
            if (m == nullptr || !dialogShown()) return;
            (void)m->SetDraught(metres);
            (void)m->ApplyOptions();
            m_dialog->FillStopsGrid();
            m_dialog->UpdateButtons();
            m_dialog->UpdatePreview();
        };
}

// Without a data column no button and no layout entry are made. The panel belongs to the column
// and the button to the panel through their Qt parents, so nothing here deletes them.
void PlanningLinksWiring::buildPlanningButton() {
    DataPanelWidget* column = m_form.dataPanelWidget;
    if (column == nullptr) return;
    auto* panel = new QFrame(column);
    panel->setObjectName(QStringLiteral("RidEzevuzuPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    auto* button = new QToolButton(panel);
    button->setObjectName(QStringLiteral("sbRidEzevuzu"));
    button->setText(QStringLiteral("RidEzevuzu"));
    button->setToolTip(QStringLiteral("Switch to RidEzevuzu"));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(button);
    // The form is the connection's context object, so Qt drops the connection when the form is
    // destroyed.
    QObject::connect(button, &QToolButton::clicked, &m_form, [this] { m_form.sbRidEzevuzuClick(); });
    column->PlaceInColumn(DataColumnPlace::RidEzevuzuPanel, panel);
    m_planningPanel = panel;
    m_columnPanel = std::make_unique<ColumnPanel>(panel);
    // The name must match the one the destructor unregisters. Registration comes before the
    // arranging call below so that this arrangement already includes the panel; type 0 arranges
    // without first showing a large panel.
    if (m_form.m_dataColumn) m_form.m_dataColumn->Register("RidEzevuzuPanel", m_columnPanel.get());
    m_form.ArrangeDataPanels(0);
}

// Kinds in the table show their window, for example 3 shows TFormCC; kind 5 loads charts, and
// other numbers do nothing.
void PlanningLinksWiring::openChartWindow(int kind) {
    // The chart-work windows (chart engine update, manual updates, chart library, chart loader) are found by
    // their form's class name among the windows created at start-up.
    for (const ChartWorkWindow& w : kChartWorkWindows) {
        if (w.kind != kind) continue;
        if (QWidget* window = QtLanguageTargets::window(w.form)) {
            window->show();
            // Brings a window that was already open, but covered, to the front.
            window->raise();
        } else {
            std::fprintf(stderr, "quarn3: the chart-work window %s was not found\n", w.form);
        }
        return;
    }
    if (kind == 5) AutoLoadCharts();
}

// The dialog stays owned by the caller. Call this after install(), because the host it hands over
// is null before that.
void PlanningLinksWiring::setDialog(TCRoutesDlg* dialog) {
    m_dialog = dialog;
    if (dialog) dialog->setHost(m_dialogHost.get());
}

TCRoutesDlg* PlanningLinksWiring::dialog() const { return m_dialog.data(); }

bool PlanningLinksWiring::dialogShown() const { return m_dialog && m_dialog->isVisible(); }

void PlanningLinksWiring::showDialog(bool visible) {
    if (!m_dialog) return;
    if (visible) {
        m_dialog->show();
        m_dialog->raise();
    } else {
        m_dialog->hide();
    }
}

// The instance is held as a more general client type, so the cast yields null both for no client
// and for one of another class. Callers must test the result at each use and not store it.
CRoutesManager* PlanningLinksWiring::readyRoutes() const {
    auto* m = dynamic_cast<CRoutesManager*>(CRoutesManagerInstance());
    return m && m->Initialised ? m : nullptr;
}

// A chart click is dropped while the dialog is hidden.
void PlanningLinksWiring::setPosition(GeoPoint position) {
    if (dialogShown()) m_dialog->SetPosition(position);
}

bool PlanningLinksWiring::addRestrictionDown() const { return dialogShown() && m_dialog->AddRestrictionDown(); }

void PlanningLinksWiring::addRestriction(GeoPoint from, GeoPoint to) {
    if (dialogShown()) m_dialog->AddRestriction(from, to);
}

void PlanningLinksWiring::updateButtons() {
    // Unlike the chart clicks, this also reaches a hidden dialog, so its buttons are right when it
    // is shown again.
    if (m_dialog) m_dialog->UpdateButtons();
}

bool PlanningLinksWiring::deleteRestrictionAtCursor() { return dialogShown() && m_dialog->DeleteRestrictionAtCursor(); }

void PlanningLinksWiring::releaseRestrictionButtons() {
    if (m_dialog) m_dialog->ReleaseRestrictionButtons();
}

// The main form is read through the shared slot when the dialog is made, not at registration, so
// the slot may be filled in between.
void RegisterPlanningForms(FormRegistry& forms, const std::shared_ptr<QPointer<TForm1>>& mainForm) {
    forms.add("TCRoutesDlg", [mainForm] {
        auto dialog = std::make_unique<TCRoutesDlg>();
        // Without a form or its wiring the dialog is still returned, but with no host set here.
        if (TForm1* f = *mainForm; f && f->planningWiring()) f->planningWiring()->setDialog(dialog.get());
        return dialog;
    });
}

}  // namespace orveld
