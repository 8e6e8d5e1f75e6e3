/*
 * Links the route bar's widgets to the shared route bar model, in both directions. A click writes
 * the button's state into the model and runs the matching model handler, and refresh() then copies
 * the model's down, enabled and visible states back to the widgets. The same object registers
 * itself as the model's host, so those handlers reach dialogs, panels, the chart and the object
 * list through the host methods in the second half. Optional parts of the form are looked up on
 * each call, and when one is absent the request does nothing or the query answers false.
 */
#include "chartprogram/mainwindow/RouteBarWiring.h"

#include "chartprogram/mainwindow/RoutingWiring.h"
#include "chartprogram/mainwindow/UiColourApply.h"
#include "chartprogram/mainwindow/PlanningLinksWiring.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ObjectWindowsHost.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/ChartViewSignals.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/mainwindow/PanelLayout.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/WeatherWiring.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/ObjectSelection.h"
#include "chartprogram/userobjects/ReportEditor.h"
#include "chartprogram/userobjects/TDbObj.h"
#include "chartprogram/userobjects/TDlgFileEdit.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace orveld {
namespace {

// The name is both the Qt object name and the key for modelButton(), so an entry here needs a
// matching one in that table; without it a click sets no model state and refresh() skips the
// button. A button that is not checkable reports false on each click.
struct BarButton {
    const char* name;
    const char* caption;
    bool checkable;
};

// Top to bottom, as the bar shows them.
constexpr BarButton kBarButtons[] = {
    {"btnR1", "R1", true},          {"btnR2", "R2", true},         {"btnRx", "R1<>R2", false},
    {"btnPickRt", "Pick", true},    {"btnAddRt", "Join", true},    {"btnDrawRt", "Draw", true},
    {"btnDrawPlusRt", "Cont.", true}, {"btnChangeRt", "Edit", true}, {"btnRtIndex", "Index", true},
    {"btnCalcRt", "Editor", false}, {"btnRtBack", "Reverse", false}, {"btnCopyRt", "Copy", true},
    {"btnDelRt", "Delete", true},   {"btnRtUndo", "Undo", false},  {"btnPrintRt", "List", true},
    {"btnRtDng", "Dangers", true},  {"btnActivate", "Activate", false}, {"btnSar", "S.A.R.", false},
    {"btnCRoutes", "C-Routes", true}, {"btnSWRouting", "Routing", false}, {"btnRtOk", "OK", false},
};

// Maps a widget name to the model button of the same name through a table of member pointers. The
// comparison is by text, not by address. Names outside the table, such as RouteBtn, give nullptr,
// and callers have to test for it.
RouteBarButton* modelButton(RouteBarButtons& b, std::string_view name) {
    static const std::pair<const char*, RouteBarButton RouteBarButtons::*> kMembers[] = {
        {"btnR1", &RouteBarButtons::btnR1},
        {"btnR2", &RouteBarButtons::btnR2},
        {"btnRx", &RouteBarButtons::btnRx},
        {"btnPickRt", &RouteBarButtons::btnPickRt},
        {"btnAddRt", &RouteBarButtons::btnAddRt},
        {"btnDrawRt", &RouteBarButtons::btnDrawRt},
        {"btnDrawPlusRt", &RouteBarButtons::btnDrawPlusRt},
        {"btnChangeRt", &RouteBarButtons::btnChangeRt},
        {"btnRtIndex", &RouteBarButtons::btnRtIndex},
        {"btnCalcRt", &RouteBarButtons::btnCalcRt},
        {"btnRtBack", &RouteBarButtons::btnRtBack},
        {"btnCopyRt", &RouteBarButtons::btnCopyRt},
        {"btnDelRt", &RouteBarButtons::btnDelRt},
        {"btnRtUndo", &RouteBarButtons::btnRtUndo},
        {"btnPrintRt", &RouteBarButtons::btnPrintRt},
        {"btnRtDng", &RouteBarButtons::btnRtDng},
        {"btnActivate", &RouteBarButtons::btnActivate},
        {"btnSar", &RouteBarButtons::btnSar},
        {"btnCRoutes", &RouteBarButtons::btnCRoutes},
        {"btnSWRouting", &RouteBarButtons::btnSWRouting},
        {"btnRtOk", &RouteBarButtons::btnRtOk},
    };
    // Member pointers hold no object address, so the static table works with whichever
    // RouteBarButtons is passed in.
    for (const auto& [n, member] : kMembers)
        if (name == n) return &(b.*member);
    return nullptr;
}

// The right mouse button on a drawing or picking button toggles its show-all flag.
class RightButtonFilter final : public QObject {
public:
    RightButtonFilter(QObject* parent, RouteBarWiring& wiring) : QObject(parent), m_wiring(wiring) {}
    // Returning false lets the event go on to the button as usual, so left clicks still reach
    // clicked(). Returning true consumes the right press once a flag has been toggled.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
            return false;
        const std::string name = watched->objectName().toStdString();
        RouteBar& bar = routeBar();
        RouteBarButton* b = modelButton(bar.buttons(), name);
        if (b == nullptr) return false;
        // Two groups of buttons have separate flags: Draw, Cont. and Edit belong to editing, Pick
        // and Join to selecting. A right press on another button, for example Delete, leaves both
        // flags alone.
        const bool edit = name == "btnDrawRt" || name == "btnDrawPlusRt" || name == "btnChangeRt";
        const bool select = name == "btnPickRt" || name == "btnAddRt";
        if (!edit && !select) return false;
        bar.RightButtonToggle(*b, edit);
        MainSettings& settings = mainSettings();
        // Both flags are copied to the settings whichever one changed, because
        // RouteButtonClicked() reloads them from there when the bar is next opened. Without this
        // copy the toggle would be lost at that point.
        settings.show_all_routes_edit = bar.show_all_routes_edit;
        settings.show_all_routes_select = bar.show_all_routes_select;
        m_wiring.refresh();
        return true;
    }

private:
    RouteBarWiring& m_wiring;
};

}  // namespace

// The host is registered last, so the model can call back only after the widgets exist. The object
// name has to be set before build(), whose style sheet selects by it.
RouteBarWiring::RouteBarWiring(TForm1& form, QWidget* parent) : m_form(form) {
    m_bar = new QWidget(parent);
    m_bar->setObjectName("RouteBar");
    build();
    m_bar->hide();
    routeBar().setHost(this);
}

RouteBarWiring::~RouteBarWiring() {
    // Unregisters only if this object is still the host, so destroying an older wiring does not
    // detach one that registered after it.
    if (&routeBar().host() == this) routeBar().setHost(nullptr);
}

// Creates one button, stores it under its name and connects it. The object name set here is what
// the right button filter later reads to find the model button.
QToolButton* RouteBarWiring::add(const char* name, const char* caption, bool checkable) {
    auto* b = new QToolButton(m_bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(26);
    m_buttons[name] = b;
    const std::string key = name;
    // Qt emits clicked for user action but not for setChecked(), so refresh() can change the
    // checked state without running a handler again. The name is captured as a std::string copy,
    // and b->isChecked() already holds the new state when the signal arrives.
    QObject::connect(b, &QToolButton::clicked, m_bar, [this, key, b] { clicked(key, b->isChecked()); });
    return b;
}

void RouteBarWiring::build() {
    m_bar->setAttribute(Qt::WA_StyledBackground);
    // The selector QWidget#RouteBar limits the background and border to the bar itself. It must
    // agree with the object name given in the constructor.
    SetSchemeStyleSheet(m_bar, QStringLiteral("QWidget#RouteBar { background: {face}; border: 1px solid {shadow}; }"
                                              "QToolButton { font-size: 8pt; }"
                                              "QToolButton:checked { background: {checked}; color: {checkedtext}; }"));
    auto* layout = new QVBoxLayout(m_bar);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    // One filter serves all the buttons, since it finds out which one was pressed from the watched
    // object's name. Being a child of the bar, it is deleted with it.
    auto* filter = new RightButtonFilter(m_bar, *this);
    for (const BarButton& b : kBarButtons) {
        QToolButton* button = add(b.name, b.caption, b.checkable);
        layout->addWidget(button);
        button->installEventFilter(filter);
    }
    // The stretch takes up spare height below the last button, which keeps the buttons together at
    // the top.
    layout->addStretch(1);
    m_bar->setFixedWidth(70);
    // The starting height suits the button table: 21 buttons of 26 pixels make 546, 20 gaps of 2
    // add 40 and the margins add 6, which gives 592 of the 600 pixels.
    m_bar->resize(70, 600);
}

QToolButton* RouteBarWiring::button(std::string_view name) const {
    const auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Handles a click in a fixed order: restart the idle countdown, store the state in the model, run
// the handler, then refresh. A handler may refuse or change the state, and the closing refresh
// makes the widget follow the model rather than the click.
void RouteBarWiring::clicked(const std::string& name, bool down) {
    mainWindowState().supervision.RouteBarIdleCountdown.Arm(60);
    RouteBar& bar = routeBar();
    // The state must be stored before the dispatch below. Only RtPrintExecute() receives it as an
    // argument; the other handlers get a fixed true or nothing.
    if (RouteBarButton* b = modelButton(bar.buttons(), name)) b->down = down;
    if (name == "btnR1") bar.Rt1Execute(true);
    else if (name == "btnR2") bar.Rt2Execute(true);
    else if (name == "btnRx") bar.RtSwapExecute(true);
    else if (name == "btnPickRt") bar.RtSelectExecute(true);
    else if (name == "btnAddRt") bar.RtAddExecute(true);
    else if (name == "btnDrawRt") bar.RtDrawExecute(true);
    else if (name == "btnDrawPlusRt") bar.RtDrawPlusExecute(true);
    else if (name == "btnChangeRt") bar.RtEditExecute(true);
    else if (name == "btnRtIndex") bar.btnRtIndexExecute(true);
    else if (name == "btnCalcRt") bar.RtCalcExecute();
    else if (name == "btnRtBack") bar.btnRtBackExecute(true);
    else if (name == "btnCopyRt") bar.RtCopyExecute(true);
    else if (name == "btnDelRt") bar.RtDelExecute(true);
    else if (name == "btnRtUndo") bar.btnRtUndoClick();
    else if (name == "btnPrintRt") bar.RtPrintExecute(down);
    else if (name == "btnRtDng") bar.btnRtDngClick();
    else if (name == "btnActivate") {
        // The route is checked against the charted dangers before the tick reloads and monitors it.
        StartRouteCheck();
        // Activation is only requested here, by raising two flags; ActivateRoute() is not called
        // from this branch.
        requestFlags().RouteReloadRequest = true;
        routeMonitor().shared.ActivationRequested = true;
    } else if (name == "btnSar") bar.RtSarExecute();
    else if (name == "btnCRoutes") bar.btnCRoutesClick();
    else if (name == "btnSWRouting") bar.btnSWRoutingClick();
    else if (name == "btnRtOk") bar.RtOkExecute(true);
    refresh();
    // update() only schedules a repaint, so the chart is redrawn after control returns to the
    // event loop.
    if (m_form.MapPanel) m_form.MapPanel->update();
}

// Opens or closes the bar from the main window's route button. The down state goes into the model
// first, because RouteExecute() is passed only a fixed true.
void RouteBarWiring::RouteButtonClicked(bool down) {
    RouteBar& bar = routeBar();
    // The show-all flags are loaded only while the bar is hidden. With the bar already open, the
    // values in use stay as they are.
    if (!bar.shown()) {
        const MainSettings& settings = mainSettings();
        bar.show_all_routes_edit = settings.show_all_routes_edit;
        bar.show_all_routes_select = settings.show_all_routes_select;
    }
    bar.buttons().RouteBtn.down = down;
    bar.RouteExecute(true);
    refresh();
}

// Copies the model to the widgets and never the other way. It may be called at any time, and it
// runs after each click and each supervision tick, so changes the model makes by itself also
// appear. Widgets are touched only where they differ.
void RouteBarWiring::refresh() {
    RouteBar& bar = routeBar();
    RouteBarButtons& model = bar.buttons();
    for (const auto& [name, b] : m_buttons) {
        const RouteBarButton* m = modelButton(model, name);
        if (m == nullptr) continue;
        // If a handler has cleared down for a button the user just pressed, the widget is still
        // checked while the model says false, and this line releases it.
        if (b->isCheckable() && b->isChecked() != m->down) b->setChecked(m->down);
        if (b->isEnabled() != m->enabled) b->setEnabled(m->enabled);
    }
    if (QToolButton* sw = button("btnSWRouting")) sw->setVisible(model.btnSWRoutingVisible);
    if (QToolButton* dng = button("btnRtDng")) dng->setToolTip(QString::fromStdString(model.btnRtDngHint));
    // RouteBtn and RouteBtn2 sit on the form, outside m_buttons, and both mirror the single model
    // state RouteBtn. Either may be absent.
    for (const char* name : {"RouteBtn", "RouteBtn2"})
        if (QToolButton* b = m_form.toolButton(name); b && b->isChecked() != model.RouteBtn.down)
            b->setChecked(model.RouteBtn.down);
    // The panels are laid out again only when visibility changes, which keeps the regular ticks
    // from repeating the layout.
    if (m_bar->isVisible() != bar.shown()) {
        m_bar->setVisible(bar.shown());
        m_form.LayoutPanels();
    }
    if (bar.shown()) m_bar->raise();
}

// The model acts first and the refresh follows, so a change made in the tick shows at once.
void RouteBarWiring::supervisionTick() {
    routeBar().SupervisionTick();
    refresh();
}

// ---- RouteBarHost ------------------------------------------------------------------------------------------------

void RouteBarWiring::movePointerBesideCentre() { m_form.MovePointerForMessage(); }

// Moves the pointer before the box opens. Any result other than Yes counts as a refusal.
bool RouteBarWiring::AskYesNo(const std::string& text, const std::string& caption) {
    movePointerBesideCentre();
    return os::showMessageBox(text, caption, os::MessageIcon::Question, os::MessageButtons::YesNo) ==
           os::MessageResult::Yes;
}

bool RouteBarWiring::AskOkCancel(const std::string& text, const std::string& caption) {
    movePointerBesideCentre();
    return os::showMessageBox(text, caption, os::MessageIcon::Question, os::MessageButtons::OkCancel) ==
           os::MessageResult::Ok;
}

void RouteBarWiring::ShowMessage(const std::string& text, const std::string& caption) {
    (void)os::showMessageBox(text, caption, os::MessageIcon::Information);
}

std::string RouteBarWiring::AuxText(int n) const { return UserText("AuxText", std::to_string(n), ""); }

std::string RouteBarWiring::ButtonHint(const std::string& key) const { return UserText("BtnHint", key, ""); }

bool RouteBarWiring::DeselectMonitoredRoute() { return DeselectMonitoredRouteFromProgram(); }

void RouteBarWiring::ActivateRoute() {
    // The hook is a callable that may be unset, in which case activation is silently skipped.
    if (const auto& activate = m_form.mainTick().hooks().ActivateRoute) activate();
}

void RouteBarWiring::SyncRoutingData() { routeMonitor().SyncRoutingData(); }

bool RouteBarWiring::WeatherRoutingReady() const { return routingWiring() != nullptr && routingWiring()->Ready(); }
bool RouteBarWiring::WeatherRoutingHasResult(int slot) const { return routingWiring() != nullptr && routingWiring()->HasResult(slot); }
bool RouteBarWiring::WeatherRoutingShows() const { return routingWiring() != nullptr && routingWiring()->Shows(); }
void RouteBarWiring::ShowWeatherRouting(bool visible, bool tablePage)
{
    if (RoutingWiring* r = routingWiring()) r->ShowWindow(visible, tablePage);
}
void RouteBarWiring::ShowRoutingResult(int slot)
{
    if (RoutingWiring* r = routingWiring()) r->ShowRouteResult(slot);
}
void RouteBarWiring::SwapRoutingResults()
{
    if (RoutingWiring* r = routingWiring()) r->SwapRouteResults();
}
void RouteBarWiring::ResetWeatherGraph()
{
    if (WeatherWiring* w = m_form.weatherWiring()) w->ResetWeatherGraph();
}

void RouteBarWiring::HideWaypointPanel() { dataPanels().setVisible(dataPanels().WpPanel, false); }

void RouteBarWiring::HideCheckWaypointPanel() { m_form.HideCheckWpPanel(); }

// Reads the flag without clearing it, so repeated calls give the same answer until other code
// resets it.
bool RouteBarWiring::RouteCheckWaiting() const { return chartViewSignals().routeCheckResultsReady.load(); }

void RouteBarWiring::StartRouteCheck() {
    if (const auto& start = m_form.supervision().hooks().StartRouteCheck) start();
}

// Sends nothing itself: it ends the running countdown and raises the request, leaving the sending
// to the code that watches this state.
void RouteBarWiring::SendRouteSentencesNow() {
    RouteMonitorState& st = routeMonitor().state;
    st.WptSendCountdown = 0;
    st.WptSendRequested = true;
}

// Changes the widget directly and does not lay out the panels. As refresh() does so only when the
// widget and the model disagree, a caller that needs a new layout after this has to call
// LayoutPanels().
void RouteBarWiring::SetBarVisible(bool visible) {
    m_bar->setVisible(visible);
    if (visible) m_bar->raise();
}

void RouteBarWiring::LayoutPanels() { m_form.LayoutPanels(); }

bool RouteBarWiring::RouteEngineDialogShows() const { return m_form.planningWiring() && m_form.planningWiring()->dialogShown(); }

void RouteBarWiring::ShowRouteEngineDialog(bool visible) {
    if (m_form.planningWiring()) m_form.planningWiring()->showDialog(visible);
}

bool RouteBarWiring::RouteEngineReady() const { return m_form.planningWiring() && m_form.planningWiring()->readyRoutes(); }
void RouteBarWiring::ArrangeDataPanels() { m_form.ArrangeDataPanels(0); }

void RouteBarWiring::PlacePointerOnPickButton() {
    if (QToolButton* pick = button("btnPickRt"); pick && m_bar->isVisible())
        QCursor::setPos(QPoint(m_bar->mapToGlobal(QPoint(12, 0)).x(), pick->mapToGlobal(QPoint(0, 16)).y()));
}

void RouteBarWiring::PlacePointerAt(int x, int y) { QCursor::setPos(x, y); }

// Completes open symbol and line work instead of dropping it: for each bar that shows, OK is
// pressed and executed before the bar is hidden. A bar that is not shown is skipped, so its OK
// action does not run. The symbol bar also has a selection bar and a choice button to put away.
void RouteBarWiring::FinishSymbolAndLineBars() {
    ObjectWindowsHost& h = objectWindowsHost();
    if (h.BarShown(ToolBarId::SymbBar)) {
        h.PressBarOk(ToolBarId::SymbBar);
        h.SyOkExecute();
        h.HideBar(ToolBarId::SymbBar);
        h.HideBar(ToolBarId::SymbSelection);
        h.ReleaseSymbolChoiceButton();
    }
    if (h.BarShown(ToolBarId::LineBar)) {
        h.PressBarOk(ToolBarId::LineBar);
        h.LiOkExecute();
        h.HideBar(ToolBarId::LineBar);
    }
}

void RouteBarWiring::ReleaseQueryTool() {
    MainWindowState& w = mainWindowState();
    // Without this test QueryExecute(false) would run on each call, even when the tool was not in
    // use.
    if (!w.QueryBtnDown) return;
    for (const char* name : {"QueryBtn", "QueryBtn2"})
        if (QToolButton* b = m_form.toolButton(name)) b->setChecked(false);
    // Unchecking the buttons from code emits no clicked signal, so the stored state and the tool
    // itself have to be switched off explicitly here.
    w.QueryBtnDown = false;
    m_form.overlayButtons().QueryExecute(false);
}

void RouteBarWiring::ReleaseAutoButtons() { m_form.SetAutoButtons(false); }

// Only the two widgets are released; the bearing tool's own state is not changed here.
void RouteBarWiring::ReleaseBearingButtons() {
    for (const char* name : {"BearingBtn", "BearingBtn2"})
        if (QToolButton* b = m_form.toolButton(name)) b->setChecked(false);
}

// The visibility flags are cleared first and RefreshBearingPanels() comes last, so that the
// refresh works from the new values. The hint is found by object name and may not exist.
void RouteBarWiring::HideIndexLinePanels() {
    BearingToolState& b = bearingToolState();
    b.EtaPanelVisible = false;
    b.CpaPanelVisible = false;
    m_form.HideCrossPanel();
    if (auto* hint = m_form.findChild<QWidget*>(QStringLiteral("pnBrgHint"))) hint->hide();
    m_form.RefreshBearingPanels();
}

void RouteBarWiring::ShowRoutePanel(bool visible) { m_form.ShowRoutePanel(visible); }

void RouteBarWiring::ApplyChartDisplaySettings() {
    if (const auto& apply = m_form.supervision().hooks().ApplyChartPresentation) apply();
}

// Moves the chart and, if asked, changes its scale within one update. An index outside the ladder,
// such as -1, keeps the current scale and only moves the centre.
void RouteBarWiring::CentreChartOn(GeoPoint position, int scaleIndex) {
    MapView* view = m_form.g_map();
    if (view == nullptr) return;
    // BeginUpdate() and EndUpdate() must stay paired. The null test comes before the first, and no
    // return lies between them.
    view->BeginUpdate();
    (void)view->SetCenter(&position);
    if (scaleIndex >= 0 && scaleIndex < kScaleLadderSize) (void)view->SetScale(ScaleLadder[std::size_t(scaleIndex)], 0);
    view->EndUpdate(false);
}

TDbObj* RouteBarWiring::objectList() const {
    return m_form.objectLayer() ? m_form.objectLayer()->selectionWindow() : nullptr;
}

bool RouteBarWiring::ObjectListShows() const {
    const TDbObj* list = objectList();
    return list != nullptr && list->isVisible();
}

bool RouteBarWiring::ObjectListHasSelection() const {
    const TDbObj* list = objectList();
    // Qt reports -1 when nothing is selected, so index 0, the first entry, is a valid selection.
    // ObjectListClearSelection() sets the same -1.
    return list != nullptr && list->lbListObj->currentIndex() >= 0;
}

void RouteBarWiring::ObjectListClearSelection() {
    if (TDbObj* list = objectList()) list->lbListObj->setCurrentIndex(-1);
}

void RouteBarWiring::ObjectListOk() {
    if (TDbObj* list = objectList()) list->btnOKClick();
}

void RouteBarWiring::ObjectListSelect(bool fromButton) {
    if (TDbObj* list = objectList()) list->btnSelectClick(fromButton);
}

// Switches picking objects from the chart on or off. Switching on also asks for the list to be
// refilled. The routes argument matters only then: true sets the select mode to 2, false leaves
// the mode as it was.
void RouteBarWiring::ObjectListPicking(bool on, bool routes) {
    ObjectPickState& pick = objectPickState();
    if (!on) {
        // Switching off resets the select kind alone; ObjectSelectMode keeps its last value.
        chartInputState().SelectKind = 0;
        return;
    }
    chartInputState().SelectKind = 2;
    objectSelection().refill = true;
    if (routes) pick.ObjectSelectMode = 2;
}

void RouteBarWiring::ShowObjectList(bool visible) {
    TDbObj* list = objectList();
    if (list == nullptr) return;
    if (!visible) {
        list->hide();
        return;
    }
    // Qt sends no new show event to a widget that is already visible, so the list is hidden first
    // to make show() take full effect again.
    if (list->isVisible()) list->hide();
    list->show();
}

bool RouteBarWiring::RouteEditorShows() const {
    // The editor is looked up by name on each call, and a missing wiring or window counts as not
    // shown.
    const QWidget* editor = m_form.routeEditing() ? m_form.routeEditing()->window("TWpDlg") : nullptr;
    return editor != nullptr && editor->isVisible();
}

void RouteBarWiring::ShowRouteEditor(bool visible) {
    if (m_form.routeEditing()) m_form.routeEditing()->btnRouteCalcClick(visible);
}

void RouteBarWiring::RefillRouteEditor() {
    // The grid is filled only while the editor is visible, which spares the work when nobody can
    // see it.
    if (RouteEditorShows()) (void)userObjects().FillWaypointGrid(true);
}

void RouteBarWiring::SetEditWaypointsBox(bool checked) { userObjects().SetEditWaypoints(checked); }

void RouteBarWiring::ShowSarDialog() {
    if (m_form.routeEditing()) m_form.routeEditing()->btnSarClick(true);
}

bool RouteBarWiring::AlarmDialogShows() const {
    const TAlarmDlg* dialog = m_form.antigrounding() ? m_form.antigrounding()->dialog() : nullptr;
    return dialog != nullptr && dialog->isVisible();
}

// True only if the dialog is visible and its Mode equals the buffer number, so a dialog open for
// route 1 gives false for buffer 2.
bool RouteBarWiring::AlarmDialogListsRoute(int buffer) const {
    const TAlarmDlg* dialog = m_form.antigrounding() ? m_form.antigrounding()->dialog() : nullptr;
    return dialog != nullptr && dialog->isVisible() && dialog->Model().Mode == buffer;
}

// The buffer matters only when showing; hiding closes the dialog whichever route it lists.
void RouteBarWiring::ShowAlarmDialog(bool visible, int buffer) {
    AntigroundingWiring* ag = m_form.antigrounding();
    if (ag == nullptr) return;
    if (visible) ag->ShowRouteDangers(buffer);
    else ag->HideAlarmDialog();
}

bool RouteBarWiring::RouteDangersFound(int buffer) const {
    const TAlarmDlg* dialog = m_form.antigrounding() ? m_form.antigrounding()->dialog() : nullptr;
    if (dialog == nullptr) return false;
    // Findings of a route the buffer no longer holds are none: "Dangers" checks the new route.
    if (!m_form.antigrounding()->RouteResultsCurrent(buffer)) return false;
    // Cautions count as findings too: with only cautions listed, "Dangers" must open the list, not check again.
    const AlarmDlgModel& m = dialog->Model();
    // Buffer 2 selects the second route's count and any other value the first. With a count of 3
    // for route 1 and 0 for route 2, buffer 1 gives true and buffer 2 false.
    return (buffer == 2 ? m.Route2ResultCount : m.Route1ResultCount) > 0;
}

// Empties one route's findings and leaves the other's. The lists and the count have to be cleared
// together, because RouteDangersFound() looks at the count and not at the lists. The dialog is not
// redrawn here.
void RouteBarWiring::ClearRouteDangers(int buffer) {
    TAlarmDlg* dialog = m_form.antigrounding() ? m_form.antigrounding()->dialog() : nullptr;
    if (dialog == nullptr) return;
    AlarmDlgModel& m = dialog->Model();
    if (buffer == 2) {
        m.route2Dangers.clear();
        m.route2Cautions.clear();
        m.Route2ResultCount = 0;
    } else {
        m.route1Dangers.clear();
        m.route1Cautions.clear();
        m.Route1ResultCount = 0;
    }
}

void RouteBarWiring::UpdateDataCopyOptions() { objectWindowsHost().UpdateDataCopyOptions(); }

void RouteBarWiring::ShowRouteListing(bool visible) {
    // The cast gives nullptr both when there is no window and when it is of another type, and the
    // request is then ignored.
    auto* edit = qobject_cast<TDlgFileEdit*>(m_form.fileEditWindow());
    if (edit == nullptr) return;
    if (!visible) {
        edit->hide();
        return;
    }
    edit->ShowFile(LayoutOf(ReportKind::RouteListing));
}

// Opens the properties of a stored route with a given point selected. The dialog call receives
// neither the id nor the point, so the record and the pick state must be set before it.
void RouteBarWiring::ShowRouteProperties(std::uint32_t id, int pointIndex, int pointNumber) {
    UserObjectRecord record;
    // Reading into a local record first means that a failed read leaves the current selection and
    // pick state untouched.
    if (!userObjects().ReadObjectRecord(kObjectRoute, id, record)) return;
    objectDatabase().records().selectedObject = record;
    ObjectPickState& pick = objectPickState();
    pick.SelectedPointIndex = pointIndex;
    pick.SelectedWaypointNumber = pointNumber;
    pick.WaypointPicked = false;
    userObjects().ShowObjectProperties(-1);
}

}  // namespace orveld
