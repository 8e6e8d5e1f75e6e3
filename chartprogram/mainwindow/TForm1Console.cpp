// TForm1's console keyboards and bearing tools: the console key handler's hooks over the window's controls,
// the synthesized keys (posted as key events to the focused widget of this program, never to the system),
// the Bearing button pair and the bearing and EBL/VRM panels.
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/PlanningLinksWiring.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/BearingPanels.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/ColourSchemeControls.h"
#include "chartprogram/mainwindow/ConsoleKeys.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/MonitorControl.h"
#include "chartprogram/mainwindow/NavInputPanels.h"
#include "chartprogram/mainwindow/PanelLayout.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/SettingsTabs.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/TForm1Internals.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/mainwindow/ChartLights.h"
#include "chartprogram/mainwindow/WeatherWiring.h"
#include "platform/os/MessageBox.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "platform/keyboard/OptionalLibraries.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace orveld {

namespace {

// The handlers that are a tool-bar button's: the button is set first, then its click runs.
constexpr std::array<std::pair<const char*, const char*>, 19> kButtonHandlers = {{
    {"StdExecute", "StdBtn"},        {"UserExecute", "UserBtn"},       {"RadarExecute", "RadarBtn"},
    {"QueryExecute", "QueryBtn"},    {"ConningBtnClick", "ConningBtn"}, {"AutoExecute", "AutoBtn"},
    {"AisExecute", "AisBtn"},        {"Arpa1Execute", "Arpa1Btn"},     {"Arpa2Execute", "Arpa2Btn"},
    {"RouteExecute", "RouteBtn"},    {"ToolsExecute", "ToolBtn"},      {"GlobalExecute", "Wbtn"},
    {"WorldExecute", "Abtn"},        {"OverviewExecute", "Bbtn"},      {"CrossingExecute", "Cbtn"},
    {"CoastalExecute", "Dbtn"},      {"ApproachExecute", "Ebtn"},      {"HarbourExecute", "Fbtn"},
    {"PlanExecute", "Gbtn"},
}};

// Scroll buttons by direction (0 N, 1 NE, 2 E, 3 SE, 4 S, 5 SW, 6 W, 7 NW).
constexpr std::array<const char*, 8> kScrollHandlers = {"btnScrollNClick",  "btnScrollNEClick", "btnScrollEClick",
                                                        "btnScrollSEClick", "btnScrollSClick",  "btnScrollSWClick",
                                                        "btnScrollWClick",  "btnScrollNWClick"};

// Gives the text that a synthesized key event carries, so that an edit field can insert it. Digits
// are the same with or without caps lock. A key with no case here gets an empty string and acts
// through its key code alone.
QString keyText(int key) {
    if (key >= '0' && key <= '9') return QString(QChar(key));
    if (key >= 'A' && key <= 'Z') {
        // Caps lock is the console's own flag, held in the main window state, not the state of the
        // system keyboard. With the flag off, key 65 ('A') goes through tolower to 97 and gives
        // "a"; with it on, the text stays "A".
        const bool caps = mainWindowState().timers.ConsoleCapsLock;
        return QString(QChar(caps ? key : std::tolower(key)));
    }
    switch (key) {
    case consolekey::kSpace: return QStringLiteral(" ");
    case consolekey::kTab: return QStringLiteral("\t");
    case consolekey::kEnter: return QStringLiteral("\r");
    case consolekey::kBackspace: return QStringLiteral("\b");
    case consolekey::kEscape: return QString(QChar(0x1B));
    default: return {};
    }
}

// The chart-click steps' side of this window: the route-engine dialog through the planning links, the
// weather window through its wiring, the data tab's area selection; the navigation tools' windows answer
// through the wrapper the navigation tools' wiring puts around this one.
class MainWindowToolClickHost final : public ToolClickHost {
public:
    // The form is held by reference and not owned. buildConsoleKeys makes this host with *this and
    // keeps it in the form, so the reference stays good for the host's life.
    explicit MainWindowToolClickHost(TForm1& form) : m_form(form) {}
    // Without planning links the dialog counts as not shown. The other route-engine calls follow
    // the same pattern: questions answer false and commands do nothing.
    bool RouteEngineDialogShown() const override { return links() && links()->dialogShown(); }
    void RouteEngineSetPosition(GeoPoint p) override {
        if (links()) links()->setPosition(p);
    }
    bool RouteEngineAddRestrictionDown() const override { return links() && links()->addRestrictionDown(); }
    void RouteEngineAddRestriction(GeoPoint from, GeoPoint to) override {
        if (links()) links()->addRestriction(from, to);
    }
    void RouteEngineUpdateButtons() override {
        if (links()) links()->updateButtons();
    }
    // The point passed in is not used: the planning links are asked to delete without being given
    // a position.
    bool RouteEngineDeleteRestrictionAt(GeoPoint) override { return links() && links()->deleteRestrictionAtCursor(); }
    void RouteEngineReleaseRestrictionButtons() override {
        if (links()) links()->releaseRestrictionButtons();
    }
    // The first two numbers are flags, where nonzero means true; the third goes on unchanged. The
    // orveld:: qualifier is needed: without it the name would find this method itself, and the
    // call would recurse without end.
    bool AcknowledgeAlerts(int a, int b, int c) override { return orveld::AcknowledgeAlerts(a != 0, b != 0, c); }
    // Tests a square around own ship's screen point, 10 pixels to each side with the edges
    // included. With own ship at (400, 300), the point (410, 290) is near and (411, 300) is not.
    bool NearOwnShip(QPoint p) const override {
        const PixelPoint own = mainWindowState().own.OwnShipScreenPoint;
        return std::abs(p.x() - own.x) <= 10 && std::abs(p.y() - own.y) <= 10;
    }
    double OwnSog() const override { return ownShipState().speedInUse; }
    GeoPoint OwnShipPos() const override { return mainWindowState().own.OwnShipPos; }
    bool PositionReceived() const override { return requestFlags().PositionReceived; }
    void SetBearingButtons(bool down, bool enabled) override {
        for (const char* name : {"BearingBtn", "BearingBtn2"})
            if (QToolButton* b = m_form.toolButton(name)) {
                // Both buttons of the pair are set to the same state with their signals blocked,
                // so the setting is not taken for a click and does not run the bearing tool again.
                const QSignalBlocker quiet(b);
                b->setChecked(down);
                b->setEnabled(enabled);
            }
    }
    // With no sender, BearingExecute reads the checked state of BearingBtn. A caller that wants a
    // given state must therefore set the buttons first, with SetBearingButtons.
    void RunBearingExecute() override { m_form.BearingExecute(nullptr); }
    void WeatherSetPickedDownloadArea(std::int32_t w, std::int32_t s, std::int32_t e, std::int32_t n) override {
        if (WeatherWiring* weather = m_form.weatherWiring()) weather->PickedDownloadArea(w, s, e, n);
    }
    void WeatherSetMapAreaPicking(bool picked) override {
        if (WeatherWiring* weather = m_form.weatherWiring()) weather->MapAreaPicked(picked);
    }
    // The data tab's area: its limits become the backup routine's area, then the tab's Execute goes on.
    void RunDataTransfer() override {
        // The four limits must be in the shared area before DataAreaSelected is called, because
        // that call is given no area of its own.
        const ToolClickState& s = toolClickState();
        LimitedArea& area = userDataState().area;
        area.north = s.AreaNorth;
        area.south = s.AreaSouth;
        area.east = s.AreaEast;
        area.west = s.AreaWest;
        m_form.DataAreaSelected();
    }
    int DataTransferFunction() const override { return dataTabState().DataTransferFunction; }
    void SetDataTransferFunction(int function) override { m_form.SetDataTransferFunction(function); }
    void HideToolHint() override {
        dataTabState().hintPanelShown = false;
        m_form.statusBar()->clearMessage();
    }
    void PlaceCrossPanel(QPoint origin) override { m_form.PlaceCrossPanel(origin, bearingToolState().FromPoint); }
    void LayoutPanels() override {
        // The bearing panels are shown or hidden first, so that the layout which follows works
        // with their present visibility.
        m_form.RefreshBearingPanels();
        m_form.LayoutPanels();
    }
    void RefreshDisplay() override { m_form.RefreshDisplay(false); }
    // This only raises a request flag; nothing is drawn during the call.
    void RequestOverlayRedraw() override { requestFlags().OverlayRedrawRequest = true; }
    void PointerBesideWindowCentre() override { m_form.MovePointerForMessage(); }
    bool AskTemporaryRoute() override {
        os::MessageBoxRequest r;
        // Yes replaces the route in the buffer: the question says so.
        r.text = UserText("AuxText", "4", "Make a route from own ship over the bearing origin to this position?");
        r.caption = "???";
        r.icon = os::MessageIcon::Question;
        r.buttons = os::MessageButtons::YesNo;
        return os::showMessageBox(r) == os::MessageResult::Yes;
    }
    bool DeselectMonitoredRoute() override { return DeselectMonitoredRouteFromProgram(); }
    // Overwrites the route in the edit buffer with one from own ship over the given origin to the
    // end point. Each of the three places is passed twice, as a position and as a screen point.
    // The buffer is filled before the route check starts and the reload is requested, so both find
    // the new route.
    void BuildTemporaryRoute(GeoPoint from, QPoint fromScreen, GeoPoint end, QPoint endScreen, int count) override {
        const MainWindowState& w = mainWindowState();
        const PixelPoint own = w.own.OwnShipScreenPoint;
        FillTemporaryRoute(*EditedRoute(), w.own.OwnShipPos, QPoint(own.x, own.y), from, fromScreen, end, endScreen,
                           count, settingsImage().get(SettingsFields::wp_index_std));
        SetRouteInStoredOrder(true);
        // The check hook is optional. An empty hook is skipped, and the route is still requested
        // for reloading.
        if (const auto& check = m_form.supervision().hooks().StartRouteCheck) check();
        requestFlags().RouteReloadRequest = true;
        for (const char* name : {"RouteBtn", "RouteBtn2"})
            if (QToolButton* b = m_form.toolButton(name)) {
                // The route buttons are only shown as pressed. With their signals blocked, the
                // handlers tied to them do not run on the route just built.
                const QSignalBlocker quiet(b);
                b->setChecked(true);
            }
    }
    void SetBearingUpDownTenths(int tenths) override {
        // The value is changed before the panel is refreshed, so that the panel shows the new
        // bearing and not the one before it.
        udEBLChangingEx(tenths);
        if (m_form.BrgPanel != nullptr) m_form.BrgPanel->refresh();
    }
    // The count is held between 0 and the size limit of the table, so that a loop over it stays
    // inside the light records even if the stored count is out of range.
    int LightCount() const override { return std::clamp<int>(chartLightTables().LightCount, 0, kMaxLightEntries); }
    // The index is not checked here: callers must keep it from 0 up to, but not including,
    // LightCount(). The same index in LightPosition gives the position of the same light.
    QPoint LightScreenPoint(int i) const override {
        const auto& l = chartLightTables().LightRecords[static_cast<std::size_t>(i)];
        return {l.screenX, l.screenY};
    }
    GeoPoint LightPosition(int i) const override {
        const auto& l = chartLightTables().LightRecords[static_cast<std::size_t>(i)];
        return {l.x, l.y};
    }
    // Both the library flag and the function pointer are tested before the call. If either is
    // missing the answer is 0, the same as for a link that is not active.
    int StationLinkActive() const override {
        const auto& libs = keyboard::optionalLibraries();
        return libs.stationLink && libs.TGetActive ? libs.TGetActive() : 0;
    }
    void StationLinkPutCursor(std::int32_t lon, std::int32_t lat) override {
        const auto& libs = keyboard::optionalLibraries();
        if (libs.TPut_Cursor) libs.TPut_Cursor(lon, lat);
    }

private:
    // The wiring is asked for at each use instead of being stored, so it may be null at one call
    // and present at a later one. Every use must test it.
    [[nodiscard]] PlanningLinksWiring* links() const { return m_form.planningWiring(); }
    TForm1& m_form;
};

}  // namespace

// Sends one half of a key stroke; KeyDown and KeyUp in the hooks each call it once. The event must
// come from new, since postEvent takes it over and deletes it after delivery. No modifier is set,
// so a capital letter shows only in the text, not as a Shift key.
void TForm1::postConsoleKey(int key, bool down) {
    // The target is fixed when the key is sent, not when it is delivered: a focus change in
    // between does not redirect it. With no focused widget the main window gets the key.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = this;
    // Queued like a key from the keyboard: handled after the present tick, in the order sent.
    QCoreApplication::postEvent(target, new QKeyEvent(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, keyText(key)));
}

// The scroll panel is found among this window's children, other names through the language
// targets. The result can be null, and the hooks that use it test for that.
QWidget* TForm1::consoleWindow(std::string_view name) const {
    if (name == "pnScroll") return findChild<QWidget*>(QStringLiteral("pnScroll"));
    return QtLanguageTargets::window(name);
}

// Runs a handler by its name. The names are tried in turn: the Std pair, the tool-bar buttons, the
// scroll directions, then the single handlers below. A name that matches none of them does
// nothing.
void TForm1::runConsoleHandler(std::string_view name) {
    // The keypad has pressed the Std pair already: the handler runs without a sender.
    if (name == "StdExecute") {
        m_presentationControls->StdExecute(false);
        return;
    }
    for (const auto& [handler, button] : kButtonHandlers) {
        if (name != handler) continue;
        // The click is run by a direct call, because the button was set with its signals blocked
        // and so started nothing itself. A missing button still ends the search, as the name has
        // been matched.
        if (QToolButton* b = toolButton(button)) twinClicked(b);
        return;
    }
    // The place in the table is the direction given to Scroll: "btnScrollEClick" is at index 2, so
    // Scroll(2) moves east. The order of the table must not change.
    for (int d = 0; d < 8; ++d)
        if (name == kScrollHandlers[static_cast<std::size_t>(d)]) {
            if (m_scale) m_scale->Scroll(d);
            return;
        }
    if (name == "BearingExecute") BearingExecute(toolButton("BearingBtn"));
    else if (name == "LayoutPanels") {
        RefreshBearingPanels();
        LayoutPanels();
    } else if (name == "btnScrollOffClick") {
        if (m_scale) m_scale->ScrollOff();
    } else if (name == "btnNmeaDataClick") btnNmeaDataClick();
    else if (name == "RestoreMonitorVideoInput") {
        if (m_monitor) m_monitor->RestoreMonitorVideoInput();
    } else if (name == "SwitchMonitorVideoInput") {
        if (m_monitor) m_monitor->SwitchMonitorVideoInput(0);
    } else if (name == "btnLegendClick") btnLegendClick();
    else if (name == "rbBase" && rbBase) rbBase->trigger();
    else if (name == "rbFull1" && rbFull1) rbFull1->trigger();
    else if (name == "rbFull2" && rbFull2) rbFull2->trigger();
    else if (name == "rbFull3" && rbFull3) rbFull3->trigger();
    else if (name == "ReportOperatorActivity") ReportOperatorActivity(0);
    else if (name == "btnPositionClick") btnPositionClick();
    else if (name == "RtOkExecute" || name == "RtCalcExecute" || name == "RtSelectExecute" || name == "RtSwapExecute") {
        RouteBar& bar = routeBar();
        if (name == "RtOkExecute") bar.RtOkExecute(false);
        else if (name == "RtCalcExecute") bar.RtCalcExecute();
        else if (name == "RtSelectExecute") bar.RtSelectExecute(false);
        else bar.RtSwapExecute(false);
        // The handlers work on the route bar's model; the widget is refreshed afterwards to show
        // the result, and may be absent.
        if (m_routeBar) m_routeBar->refresh();
    }
}

// Gives the console key handler its access to this window, as a set of small functions. They
// capture this and look up buttons and windows at each call, so a control made later is still
// found and a missing one is tolerated. Until this has run, HandleConsoleKey handles no key and
// PollConsoleKeyboard returns false.
void TForm1::buildConsoleKeys() {
    ConsoleKeyHooks h;
    h.KeyDown = [this](int key) { postConsoleKey(key, true); };
    h.KeyUp = [this](int key) { postConsoleKey(key, false); };
    h.Run = [this](std::string_view name) { runConsoleHandler(name); };
    h.ButtonDown = [this](std::string_view name) {
        if (name == "btnNmeaData") return btnNmeaData != nullptr && btnNmeaData->isChecked();
        const QToolButton* b = toolButton(name);
        return b != nullptr && b->isChecked();
    };
    h.ButtonEnabled = [this](std::string_view name) {
        const QToolButton* b = toolButton(name);
        return b != nullptr && b->isEnabled();
    };
    h.SetButton = [this](std::string_view name, bool down) {
        if (name == "btnNmeaData" || name == "btnNmeaData2") return;   // its click toggles it
        if (QToolButton* b = toolButton(name)) {
            // Setting a button must not run its handler as well: the key handler starts that
            // separately through Run.
            const QSignalBlocker quiet(b);
            b->setChecked(down);
        }
        // The Auto state is also kept in the main window state. It is updated here because the
        // blocked signals cannot carry it there, and it is set even if the button was not found.
        if (name == "AutoBtn") mainWindowState().AutoBtnDown = down;
    };
    h.Shown = [this](std::string_view name) {
        if (name == "OffsetPanel") return OffsetPanel != nullptr && OffsetPanel->isVisible();
        if (name == "pnDR") return pnDR != nullptr && pnDR->isVisible();
        if (name == "SymbBar") return imageListShown(2);
        if (name == "LineBar") return imageListShown(3);
        if (name == "RouteBar") return routeBar().shown();
        if (name == "TCRoutesDlg") return m_planningLinks && m_planningLinks->dialogShown();
        const QWidget* w = consoleWindow(name);
        return w != nullptr && w->isVisible();
    };
    // Panels are laid out again after showing as well as hiding, since either changes the room
    // they take. An unknown window returns before that.
    h.Show = [this](std::string_view name, bool show) {
        QWidget* w = consoleWindow(name);
        if (w == nullptr) return;
        w->setVisible(show);
        if (show) w->raise();
        LayoutPanels();
    };
    // "TPositionDlg.edLon": the field of that window has the keyboard focus.
    h.Focused = [](std::string_view field) {
        // The name is split at the first dot. "TPositionDlg.edLon" has 18 characters and its dot
        // at index 12, so the window is the first 12 characters and the field the last 18 - 12 - 1
        // = 5, "edLon". A name without a dot is never focused.
        const std::size_t dot = field.find('.');
        if (dot == std::string_view::npos) return false;
        const QWidget* w = QtLanguageTargets::window(field.substr(0, dot));
        const QString child = QString::fromLatin1(field.data() + dot + 1, static_cast<int>(field.size() - dot - 1));
        const QWidget* f = w != nullptr ? w->findChild<QWidget*>(child) : nullptr;
        return f != nullptr && f->hasFocus();
    };
    h.WpGridColumn = [] { return wpDlgModel().selCol; };
    // The scroll panel's off button, in the window's pixels (the window centre while there is no such button).
    h.ScrollOffButtonPoint = [this] {
        QPoint p = m_panelLayout ? m_panelLayout->state().WindowCentre : rect().center();
        // A button that exists but is hidden also leaves the window centre in use. The point taken
        // is the button's top left corner, not its middle.
        if (const QWidget* off = findChild<QWidget*>(QStringLiteral("btnScrollOff")); off && off->isVisible())
            p = off->mapTo(this, QPoint(0, 0));
        return std::pair{p.x(), p.y()};
    };
    h.HandleChartClick = [this](const ChartClick& click) {
        if (m_input) m_input->HandleChartClick(click);
    };
    // Function 16: the tool pages (the page control on the data panel).
    h.ToolPage = [this] { return PageControl ? PageControl->currentIndex() : 0; };
    h.SetToolPage = [this](int page) {
        if (PageControl && page < PageControl->count()) PageControl->setCurrentIndex(page);
    };
    h.CurrentRouteId = [] { return static_cast<int>(EditedRoute()->id); };
    h.CurrentRouteEditState = [] { return EditedRoute()->state; };
    h.HandleMarkKey = [this](int key) {
        symbolLineBars().HandleMarkKey(key);
        if (m_symbolBars) m_symbolBars->sync();
    };
    h.StoredFunction = [](int fkey) { return StoredConsoleFunction(fkey); };
    h.VideoSwitched = [] { return monitorControlState().VideoSwitched; };
    h.PositionReceived = [] { return requestFlags().PositionReceived; };
    h.OwnSog = [] { return ownShipState().speedInUse; };
    h.AcknowledgeAlerts = [](int a, int b, int c) { return AcknowledgeAlerts(a != 0, b != 0, c); };
    // True for an arrow or a cross. Without a map panel the shape is taken as an arrow, so the
    // answer is then true.
    h.PlainChartCursor = [this] {
        const Qt::CursorShape shape = MapPanel != nullptr ? MapPanel->cursor().shape() : Qt::ArrowCursor;
        return shape == Qt::ArrowCursor || shape == Qt::CrossCursor;
    };
    // The coordinates are in this window's pixels and are turned into screen coordinates, which
    // QCursor::setPos expects. ScrollOffButtonPoint and WindowCentre give points in the same
    // window pixels.
    h.MoveMouse = [this](int x, int y) { QCursor::setPos(mapToGlobal(QPoint(x, y))); };
    h.WindowCentre = [this] {
        const QPoint c = m_panelLayout ? m_panelLayout->state().WindowCentre : rect().center();
        return std::pair{c.x(), c.y()};
    };
    h.LastKeyShift = [] { return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0; };
    h.ScaleIndex = [] { return chartDisplayValues().ScaleIndex; };
    h.ApplyScaleIndex = [this](int index) {
        // The index is stored first, because SetChartScale is not given it as an argument.
        chartDisplayValues().ScaleIndex = index;
        SetChartScale(false);
    };
    h.BeginUpdate = [this] {
        if (m_map) m_map->BeginUpdate();
    };
    h.EndUpdate = [this] {
        if (m_map) m_map->EndUpdate(false);
    };
    h.CentreOnChartCentre = [this] { return m_map && m_map->CenterOnScreenPoint(scaleControlState().ChartCentre); };
    h.CentreOnScreenPoint = [this](int x, int y) { return m_map && m_map->CenterOnScreenPoint(QPoint(x, y)); };
    h.CursorScreenPoint = [](int* x, int* y) {
        QPoint p;
        // On failure x and y are left untouched, so the caller must test the result before using
        // them.
        if (!MainViewPoint(chartInputState().CursorPos, &p)) return false;
        *x = p.x();
        *y = p.y();
        return true;
    };
    h.DaylightIndex = [this] { return Daylight ? Daylight->currentIndex() : 0; };
    h.SetDaylightIndex = [this](int index) {
        // A combo box reports a change only if the index differs, so setting the index already
        // shown does not run the switch again.
        if (Daylight) Daylight->setCurrentIndex(index);   // the box's change runs the scheme switch
    };
    h.DispModeIndex = [this] { return DispMode ? DispMode->currentIndex() : 0; };
    h.SetDispModeIndex = [this](int index) {
        if (DispMode) DispMode->setCurrentIndex(index);
    };
    h.SendMonitorCommand = [this](int command) { sendMonitorCommand(command); };
    h.PutKeyboardString = [this](std::string_view text) {
        if (m_alertOutput) m_alertOutput->keyboard.PutKeyboardString(std::string(text));
    };
    h.KeypadStatus = [] {
        const auto& libs = keyboard::optionalLibraries();
        return libs.RAVBGetStat ? libs.RAVBGetStat() : 0;
    };
    h.KeypadKey = [] {
        const auto& libs = keyboard::optionalLibraries();
        return libs.RAVBGetKB ? libs.RAVBGetKB() : 0;
    };
    m_consoleKeys = std::make_unique<ConsoleKeys>(std::move(h));
    // The host is made before the tool clicks, which are built on a reference to it.
    m_toolClickHost = std::make_unique<MainWindowToolClickHost>(*this);
    m_toolClicks = std::make_unique<ToolClicks>(*m_toolClickHost);
}

// The refresh follows every key, since a key may have changed the bearing tools' state and the
// panels do not follow that by themselves.
void TForm1::HandleConsoleKey(int code, int value) {
    if (m_consoleKeys) m_consoleKeys->HandleConsoleKey(code, value);
    RefreshBearingPanels();
}

bool TForm1::PollConsoleKeyboard() {
    const bool taken = m_consoleKeys && m_consoleKeys->PollConsoleKeyboard();
    // An idle poll skips the refresh: only a poll that took a key can have changed anything
    // through it.
    if (taken) RefreshBearingPanels();
    return taken;
}

void TForm1::ExecuteConsoleFunction(int number) {
    if (m_consoleKeys) m_consoleKeys->ExecuteConsoleFunction(number);
}

// Switches the bearing tool to the state the clicked button already has. A sender that is null or
// not a tool button stands for BearingBtn. The twin button, the tool state and the panels are then
// brought into line, in that order.
void TForm1::BearingExecute(QObject* sender) {
    QToolButton* clicked = qobject_cast<QToolButton*>(sender);
    if (clicked == nullptr) clicked = toolButton("BearingBtn");
    const bool down = clicked != nullptr && clicked->isChecked();
    // The clicked button is left out, as it already holds the new state. The other one copies it
    // silently, so it does not start a second run.
    for (const char* name : {"BearingBtn", "BearingBtn2"})
        if (QToolButton* b = toolButton(name); b && b != clicked) {
            const QSignalBlocker quiet(b);
            b->setChecked(down);
        }
    MainWindowState& w = mainWindowState();
    ChartInputState& in = chartInputState();
    if (in.MobActive) {
        in.MobActive = false;
        // The flag is cleared before the button is released. Signals are not blocked here, so a
        // slot tied to the button's toggling finds the mark already inactive.
        if (QToolButton* b = toolButton("EventMarkBtn")) b->setChecked(false);
        w.supervision.EventMarkWindow.Arm(-1);
    }
    // The last chart mouse point is own ship's point.
    chartInputState().ChartMouseX = w.own.OwnShipScreenPoint.x;
    chartInputState().ChartMouseY = w.own.OwnShipScreenPoint.y;
    // The chart mouse point above must be set before this call. The qualifier reaches the free
    // function, which this method's own name would otherwise hide.
    orveld::BearingExecute(down, ownShipState().speedInUse);
    if (!down) {
        HideCrossPanel();
        RefreshDisplay(false);
    }
    RefreshBearingPanels();
    ArrangeDataPanels(0);
    LayoutPanels();
}

// Makes the bearing panel with its bevel and the four EBL/VRM panels. The data panel must exist
// already, because it is used here without a test. RefreshBearingPanels later decides what is
// shown.
void TForm1::buildBearingPanels() {
    BrgPanel = new BearingPanelWidget;
    BrgPanel->headingAvailable = [] { return ownShipState().heading > 0; };
    EblBevel = new QFrame;
    EblBevel->setObjectName("EblBevel");
    EblBevel->setFrameShape(QFrame::HLine);
    EblBevel->setFrameShadow(QFrame::Sunken);
    EblBevel->setFixedHeight(4);
    // In the data column below the cursor panel; the column's arrangement shows the bevel with the panel.
    dataPanelWidget->PlaceInColumn(DataColumnPlace::BearingPanel, BrgPanel);
    dataPanelWidget->PlaceInColumn(DataColumnPlace::EblBevel, EblBevel);
    connect(BrgPanel, &BearingPanelWidget::changed, this, [this] {
        // The quick redraw is requested before the display is refreshed, so that the request is
        // already standing when the refresh runs.
        requestFlags().OverlayQuickRedrawRequest = true;
        RefreshDisplay(false);
        // A variant of another size (the typed bearing and range) takes its room in the column.
        ArrangeDataPanels(0);
    });
    // Two of each kind are made: n = 0 gives pnEBL[0] and pnVRM[0], n = 1 gives pnEBL[1] and
    // pnVRM[1]. They are children of the window body, outside the data column, and start hidden.
    for (int n = 0; n < 2; ++n) {
        for (bool vrm : {false, true}) {
            auto* p = new EblVrmPanel(vrm, n, m_body);
            p->hide();
            connect(p, &EblVrmPanel::changed, this, [this] { RefreshDisplay(false); });
            (vrm ? pnVRM : pnEBL)[static_cast<std::size_t>(n)] = p;
        }
    }
}

// Brings the panels into line with the bearing tools' state, which decides what is visible. It can
// be called at any time, also before the panels are built, as null panels are skipped.
void TForm1::RefreshBearingPanels() {
    const BearingToolState& b = bearingToolState();
    SyncCrossPanel();
    if (BrgPanel != nullptr) {
        BrgPanel->refresh();
        // Equal values mean a mismatch: hidden while the tool is on, or shown while it is off.
        // isHidden is used because isVisible is also false while a parent is hidden, which would
        // look like a mismatch. The column is arranged again only after a real change.
        if (BrgPanel->isHidden() == b.BearingBtn) {
            BrgPanel->setVisible(b.BearingBtn);
            ArrangeDataPanels(0);
        }
    }
    for (std::size_t n = 0; n < 2; ++n) {
        for (bool vrm : {false, true}) {
            EblVrmPanel* p = (vrm ? pnVRM : pnEBL)[n];
            if (p == nullptr) continue;
            const bool visible = (vrm ? b.vrm : b.ebl)[n].panelVisible;
            p->refresh();
            if (p->isVisible() != visible) p->setVisible(visible);
            // These panels lie over the window body, so a visible one is raised each time to keep
            // it above its neighbours.
            if (visible) p->raise();
        }
    }
}

}  // namespace orveld
