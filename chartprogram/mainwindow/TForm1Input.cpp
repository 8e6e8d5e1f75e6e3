// The main window's side of the chart input: the chart box's mouse, the key table, the wheel, the cursor
// read-out and the pointer shape, bound to ChartInput's hooks.
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/InfoWindowsWiring.h"
#include "chartprogram/mainwindow/ManualUpdateWiring.h"
#include "chartprogram/userobjects/ObjectSelection.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/AioNoticesWiring.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/ChartCursors.h"
#include "chartprogram/mainwindow/ChartLights.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/TForm1Internals.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/overlays/RoutePanels.h"
#include "platform/geodesy/Geodesy.h"
#include "chartprogram/sensors/DisplayFilter.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/mainwindow/NavInputPanels.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/WeatherWiring.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/OwnTrackRing.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/WpDlgModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTime>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>

#include <climits>
#include <cmath>
#include <ctime>

namespace orveld {

namespace {
// Pixels around the cursor within which the chart pick takes objects for the chart object inspector.
constexpr std::int32_t kChartPickRadius = 8;
}  // namespace


namespace {

// Gives the object name under which toolButton finds a tool's button. A tool without an entry
// gives nullptr, which ButtonDown reads as "not pressed". Auto, RtIndex and Camera have no entry
// because ButtonDown answers them from other state before it comes here.
const char* buttonName(ChartToolButton b)
{
    switch (b) {
    case ChartToolButton::Query: return "QueryBtn";
    case ChartToolButton::Symbol: return "SymbolBtn";
    case ChartToolButton::Track: return "TrackBtn";
    case ChartToolButton::Ais: return "AisBtn";
    case ChartToolButton::Arpa1: return "Arpa1Btn";
    case ChartToolButton::Arpa2: return "Arpa2Btn";
    case ChartToolButton::Bearing: return "BearingBtn";
    case ChartToolButton::Calc: return "CalcBtn";
    case ChartToolButton::Navtex: return "NavtexBtn";
    case ChartToolButton::Route: return "RouteBtn";
    default: return nullptr;
    }
}

// Qt's key to the virtual-key code of the key table (0: a key the table does not know).
int virtualKey(const QKeyEvent* e)
{
    // Qt's key value does not depend on Shift, so "c" and "C" both end as 'C'; shiftState carries
    // the modifier separately. A result of 0 makes FormKeyDown look at the typed text instead,
    // which is how "<" and ">" get through.
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // The four operators have codes for their keypad versions only: a "+" from the main block
    // falls through to 0. Other keypad keys leave this switch and get the same code as their
    // twins, so a keypad 5 with the digits on gives '5'.
    if (keypad) {
        switch (k) {
        case Qt::Key_Asterisk: return vk::Multiply;
        case Qt::Key_Plus: return vk::Add;
        case Qt::Key_Minus: return vk::Subtract;
        case Qt::Key_Slash: return vk::Divide;
        default: break;
        }
    }
    // The three ranges rely on both sides counting upwards without gaps: Qt::Key_F3 is Key_F1 + 2
    // and so becomes vk::F1 + 2.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return vk::F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Backspace: return vk::Back;
    default: return 0;
    }
}

unsigned shiftState(Qt::KeyboardModifiers m)
{
    // Folds the three modifiers into one flag word. The keypad modifier is left out here;
    // virtualKey and FormKeyDown test it on the event itself.
    return (m & Qt::ShiftModifier ? kShiftKey : 0u) | (m & Qt::AltModifier ? kAltKey : 0u) | (m & Qt::ControlModifier ? kCtrlKey : 0u);
}

ChartButton chartButton(Qt::MouseButton b)
{
    // Anything that is neither right nor middle counts as left, so the side buttons of a mouse act
    // as a left click.
    return b == Qt::RightButton ? ChartButton::Right : b == Qt::MiddleButton ? ChartButton::Middle : ChartButton::Left;
}

// Platforms without a pointer of their own (offscreen, minimal) or that refuse programs moving it (Wayland).
bool pointerCanMove()
{
    const QString p = QGuiApplication::platformName();
    // The Wayland test is on the prefix because Qt has several plugins of that family, such as
    // wayland-egl.
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal") && !p.startsWith(QLatin1String("wayland"));
}

}  // namespace

// Fills one ChartInputHooks with lambdas and hands it to a new ChartInput. The lambdas read the
// global states and the form's members when they are called, not now, so many of them test a
// pointer that may still be null. The helpers panel, entryFocused, tool and edit are captured or
// stored by value, since their hooks outlive this method; capture by reference would leave them
// dangling.
void TForm1::buildChartInput()
{
    ChartInputHooks h;
    h.ReportOperatorActivity = [] { ReportOperatorActivity(0); };
    h.AcknowledgeAlerts = [](bool general, bool byNumber, int number) { return AcknowledgeAlerts(general, byNumber, number); };
    h.SystemReady = [] { return mainWindowState().SystemReady; };
    h.ScreenWidth = [] {
        const int w = mainWindowState().ScreenWidth;
        // While no width is known the answer is INT_MAX rather than 0, so a test for a point
        // beyond the right edge does not succeed for every x.
        return w > 0 ? w : INT_MAX;
    };
    h.ButtonDown = [this](ChartToolButton b) {
        // These tools are settled first because their state is not read through a named tool
        // button: Auto comes from the window state, RtIndex from the route bar's own state and
        // Camera from a check box. A button that does not exist counts as not pressed.
        if (b == ChartToolButton::Auto) return mainWindowState().AutoBtnDown;
        if (b == ChartToolButton::RtIndex) return routeBar().buttons().btnRtIndex.down;
        if (b == ChartToolButton::Camera) return ckCamera != nullptr && ckCamera->isChecked();
        if (b == ChartToolButton::PickRt || b == ChartToolButton::AddRt) return false;   // their buttons are not built here
        const char* name = buttonName(b);
        QToolButton* button = name ? toolButton(name) : nullptr;
        return button != nullptr && button->isChecked();
    };
    // Without a usable map the answer is false and the map is not called, so a caller can treat
    // "no map" like a point that could not be centred.
    h.CenterOnScreenPoint = [this](int x, int y) { return m_map && m_map->Usable() && m_map->CenterOnScreenPoint(QPoint(x, y)); };
    h.ScreenToGeoPoint = [this](int x, int y, GeoPoint* out) { return m_map && m_map->ScreenToGeoPoint(QPoint(x, y), out); };
    h.BeginUpdate = [this] {
        if (m_map) (void)m_map->BeginUpdate();
    };
    h.EndUpdate = [this] {
        if (m_map) (void)m_map->EndUpdate(false);
    };
    h.SetChartScale = [this] { SetChartScale(false); };
    h.ResetChartChangeSeconds = [] { mainWindowState().supervision.ChartChangeSeconds = 0; };
    h.ResortObjectList = [] { objectSelection().RequestResort(); };
    h.ReleaseAuto = [this] { SetAutoButtons(false); };
    h.PressAuto = [this] { SetAutoButtons(true); };
    h.AutoButtonImage = [] { return scaleControlState().AutoButtonImage; };
    h.ZoomIn = [this] { m_scale->ZoomIn(0); };
    h.ZoomOut = [this] { m_scale->ZoomOut(0); };
    h.SetCursorToChartCentre = [] { requestFlags().CursorToChartCentre = true; };
    h.FocusZoomPanel = [this] {
        // The two tool bars each have a zoom panel. The one beside a visible ToolBar1 is taken,
        // else ZoomPanel2, and a panel that is not on screen is not given the focus.
        QToolButton* panel = (ToolBar1 && ToolBar1->isVisible()) ? ZoomPanel : ZoomPanel2;
        if (panel && panel->isVisible()) panel->setFocus();
    };
    h.RefreshDisplay = [this](bool full) { RefreshDisplay(full); };
    h.SetOverlayRedrawRequest = [] { requestFlags().OverlayRedrawRequest = true; };
    h.PickLight = [this](int button, int x, int y) { return m_lights && m_lights->PickLight(button, QPoint(x, y)); };
    h.CurrentRouteEditState = [] { return EditedRoute() ? EditedRoute()->state : 0; };
    // Route1 is offered as the monitored route only while it is activated. A loaded but inactive
    // route gives nullptr, so callers must test the result.
    h.MonitoredRoute = [] { return mainWindowState().RouteActivated ? &Route1() : nullptr; };
    h.IsTargetVisible = [this](int index, bool skip) {
        // The filter is built afresh for each question from the current target table and
        // environment, so no answer is kept from an earlier state of either. ExcludedByHideB uses
        // the same way.
        return DisplayFilter(targetTable(), m_targets->env, m_targets->connector).IsTargetVisible(index, skip);
    };
    h.ShowTarget = [this](int index) {
        // The selection must be written before the window is called, because ShowTarget is given
        // no index. The selection and the redraw request also stand when there is no target
        // window.
        targetTable().SelectedTarget = index;
        requestFlags().OverlayRedrawRequest = true;
        if (m_targetWindows && m_targetWindows->targetWindow()) m_targetWindows->targetWindow()->ShowTarget();
    };
    h.OwnShipScreen = [] {
        const PixelPoint p = mainWindowState().own.OwnShipScreenPoint;
        return std::array<int, 2>{p.x, p.y};
    };
    h.PickUserObjects = [](int code) {
        ResetPickResults(chartInputState().ChartMouseX, chartInputState().ChartMouseY);
        // Both results of an earlier pick have to go first: the answer below is read from flags
        // that the pass may set, so an old hit left standing would be reported for an empty spot.
        chartInputState().PickFound = false;
        // The pick is the drawing pass run with a null first argument: the objects are walked as
        // for drawing, and a hit near the mouse position is left in PickFound or hitFlag. The code
        // chooses what the pass looks for and is handed on unchanged.
        userObjects().DrawUserObjectList(nullptr, code);
        return chartInputState().PickFound || objectPickState().hitFlag;
    };
    h.PickedObject = [] { return ChartInputHooks::PickedObjectInfo{objectPickState().bestObject, 0, 0}; };
    // The -1 stands for "no own-track slot". ShowOwnTrackPoint below calls the same method with
    // the slot of a track point.
    h.ShowQueryDialog = [] { userObjects().ShowObjectProperties(-1); };
    h.HideQueryDialog = [] { userObjects().HideObjectProperties(); };
    h.ShowOwnTrackPoint = [](int slot) { userObjects().ShowObjectProperties(slot); };
    // The chart pick fills the chart object inspector; with nothing under the cursor the caption goes to the
    // status line.
    h.ShowChartObjects = [this](GeoPoint at, const std::string& caption) {
        com::Variant picked;
        if (g_map() && g_map()->PickObjectsAsVariant(at, kChartPickRadius, &picked)) {
            catalogueWindows().ShowChartInspector(picked);
            // The inspector can still be hidden after it was given the pick. The caption then goes
            // to the status line as if nothing had been hit, and stays for 10000 ms, that is 10
            // seconds.
            if (catalogueWindows().ChartInspectorVisible()) return;
        }
        statusBar()->showMessage(QString::fromLatin1(caption.c_str()), 10000);
    };
    h.EndQueryTool = [this] {
        // setChecked raises no clicked signal, so whatever hangs on a click of these buttons does
        // not run. That is why the mirrored QueryBtnDown, the redraw request and the properties
        // window are dealt with by hand below. Both buttons are released so that the two tool bars
        // agree.
        for (const char* name : {"QueryBtn", "QueryBtn2"})
            if (QToolButton* b = toolButton(name)) b->setChecked(false);
        mainWindowState().QueryBtnDown = false;
        requestFlags().OverlayRedrawRequest = true;
        userObjects().HideObjectProperties();
    };
    h.ShowNavtex = [] { return settingsImage().get(SettingsFields::show_navtex); };
    h.ChartAreaWidth = [] { return mainWindowState().ChartWidth; };
    // Reading the hover flag also clears it, so one hover is reported once. A second call answers
    // false until the flag is set again.
    h.TakeZoomPanelHover = [] { return std::exchange(scaleControlState().ZoomPanelHover, false); };
    h.UpdateScalePanel = [this] { m_scale->UpdateScalePanel(false); };
    h.ShowCursorPosition = [this](GeoPoint) { ShowCursorReadout(); };
    h.UpdateReadouts = [this](GeoPoint) {
        UpdateBearingReadout();
        UpdateRouteReadout();
        SyncCrossPanel();
    };
    // A missing rbBase counts as not checked, so the answer then rests on the presentation check
    // alone.
    h.LightHoverEnabled = [this] { return !(rbBase && rbBase->isChecked()) && presentationState().Checks[11]; };
    h.Lights = [] {
        const ChartLightTables& t = chartLightTables();
        // The count is held within 0 to kMaxLightEntries, so a count of -1 gives an empty span
        // instead of a huge one after the cast to an unsigned type. The span is a view of the
        // table and not a copy: it shows later changes to the records, but not a later change of
        // the count.
        return std::span<const TChartLightEntry>(t.LightRecords.data(), static_cast<std::size_t>(std::clamp(t.LightCount, 0, kMaxLightEntries)));
    };
    h.HideChecked = [this](int which) {
        // 0 and 1 name the first two boxes, and every other number means ckHideX. A box that was
        // not built counts as not checked.
        QCheckBox* box = which == 0 ? ckHide : which == 1 ? ckHide2 : ckHideX;
        return box && box->isChecked();
    };
    const auto panel = [this](ChartPanelId id) -> QWidget* {
        switch (id) {
        case ChartPanelId::ToolBar1: return ToolBar1;
        case ChartPanelId::ToolBar2: return ToolBar2;
        case ChartPanelId::Logo: return pnLogo;
        case ChartPanelId::MainPanel: return MainPanel;
        case ChartPanelId::SlavePanel: return SlavePanel;
        }
        return nullptr;
    };
    // This asks isHidden and not isVisible: the panel's own setting counts, even while a parent is
    // off screen. With isVisible a panel that is switched on would be reported as off whenever the
    // window around it is hidden.
    h.PanelVisible = [panel](ChartPanelId id) { return panel(id) && !panel(id)->isHidden(); };
    h.SetPanelVisible = [panel](ChartPanelId id, bool on) {
        if (QWidget* w = panel(id)) w->setVisible(on);
    };
    h.PanelWidth = [panel](ChartPanelId id) { return panel(id) ? panel(id)->width() : 0; };
    h.PanelHeight = [panel](ChartPanelId id) { return panel(id) ? panel(id)->height() : 0; };
    h.VerticalToolBar = [] { return mainWindowState().VerticalToolBar; };
    h.ScreenHeight = [] { return mainWindowState().ScreenHeight; };
    h.LayoutPanels = [this] { LayoutPanels(); };
    h.OverviewExists = [this] { return m_mini != nullptr; };
    h.MiniPanelHeight = [this] { return MiniPanel ? MiniPanel->height() : 0; };
    h.OverviewScaleIndex = [] { return scaleControlState().OverviewScaleIndex; };
    h.SetOverviewScale = [this](int index) {
        // The index is stored first because SetOverviewScale is given no argument; it has to find
        // the new value in the shared state.
        scaleControlState().OverviewScaleIndex = index;
        m_scale->SetOverviewScale();
    };
    h.CentreOverviewOnOwnShip = [this] {
        const GeoPoint own = mainWindowState().own.OwnShipPos;
        if (m_mini) (void)m_mini->SetCenter(&own);
    };
    h.OverviewFollowsMain = [] { return mainWindowState().OverviewFollowsMain; };
    h.OverviewWidth = [this] { return MiniPanel ? MiniPanel->width() : 0; };
    h.DrawOverviewFrame = [this](int dx, int dy) {
        // The frame is drawn shifted by the offset kept in the overlay state, so the offset is
        // stored before the call. MoveMainByOverviewOffset sets it back to zero when the drag is
        // over.
        overlayContext().state.OverviewDragOffset = QPoint(dx, dy);
        DrawOverviewFrame();
    };
    h.MoveMainByOverviewOffset = [this](int dx, int dy) {
        // The offset is cleared before any return below, so a move that fails does not leave the
        // frame drawn at the dragged place.
        overlayContext().state.OverviewDragOffset = QPoint(0, 0);
        if (!m_map || !m_mini) return;
        const MainWindowState& w = mainWindowState();
        GeoPoint centre;
        QPoint mini;
        // The drag is turned into a position by way of the overview's pixels. On an 800 by 600
        // chart the middle is (400, 300); if that position lies at (60, 40) in the overview and
        // the drag is (10, -5), the new centre is the position under (70, 35). The variable centre
        // is both input and output here, and if one conversion fails the main chart stays where it
        // is.
        if (!m_map->ScreenToGeoPoint(QPoint(w.ChartWidth / 2, w.ChartHeight / 2), &centre) || !m_mini->GeoToScreenPoint(centre, &mini) ||
            !m_mini->ScreenToGeoPoint(mini + QPoint(dx, dy), &centre))
            return;
        // The count of seconds since the chart changed restarts only when the map took the new
        // centre.
        if (m_map->SetCenter(&centre)) mainWindowState().supervision.ChartChangeSeconds = 0;
    };
    h.SetCenter = [this](GeoPoint p) { return m_map && m_map->SetCenter(&p); };
    // A numeric entry field keeps its keys (digits, arrows) and the wheel.
    const auto entryFocused = [] {
        QWidget* focus = QApplication::focusWidget();
        // Both types are tested because a spin box holds the focus itself on behalf of the line
        // edit inside it, so a test for QLineEdit alone would miss it.
        return qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QAbstractSpinBox*>(focus) != nullptr;
    };
    h.EntryFieldFocused = entryFocused;
    h.EntryFieldFocusedForPress = entryFocused;
    h.VideoSwitched = [this] { return MonitorVideoSwitched; };
    h.RestoreMonitorVideoInput = [this] { RestoreMonitorVideoInput(); };
    h.CrossPanelShown = [this] { return CrossPanelShown(); };
    h.ChartWidth = [] { return mainWindowState().ChartWidth; };
    h.ChartHeight = [] { return mainWindowState().ChartHeight; };
    h.AnyListDropped = [this] {
        // The view of a combo box is on screen only while its list is dropped. The boxes of both
        // tool bars are asked, as either bar may be in use.
        for (QComboBox* c : {Daylight, Daylight2, DispMode, DispMode2, cbSafety})
            if (c && c->view() && c->view()->isVisible()) return true;
        return false;
    };
    h.Execute = [this](std::string_view command) { executeInputCommand(command); };
    // A combo box with nothing selected reports -1; that is raised to 0 so the caller gets a
    // usable scheme index.
    h.Daylight = [this] { return Daylight ? std::max(0, Daylight->currentIndex()) : 0; };
    h.SetDaylight = [this](int scheme) { ViewColourScheme(scheme); };
    // This is the computer's own clock, without any time zone added.
    h.ShipTime = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    h.OwnSog = [] { return overlayContext().in.own.OwnSog; };
    h.MarkTrackPoint = [] { overlayContext().state.TrackMarkPending = true; };
    h.SetHeartbeatStopped = [this](bool stopped) {
        mainWindowState().HeartbeatStopped = stopped;
        // The flag is stored for both directions, but only stopping raises the message. The box is
        // opened with open(), which returns at once, so the key handling that led here is not held
        // up; it deletes itself when closed.
        if (!stopped) return;
        auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Heartbeat"), QStringLiteral("STOPPED !"), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->open();
    };
    h.KeyTail = [this](int, bool sender) {
        for (QComboBox* c : {Daylight, DispMode, cbSafety})
            if (c && c->view() && c->view()->isVisible()) c->hidePopup();
        // The chart gets the keyboard back after a key, but not while the object properties are
        // shown, since that would pull the focus out of their window.
        if (sender && ToolBar1 && ToolBar1->isVisible() && !userObjects().ObjectPropertiesVisible()) MapPanel->setFocus();
    };
    h.WheelZoom = [] { return settingsImage().get(SettingsFields::wheel_zoom); };
    h.ArmZoomFrame = [] { scaleControlState().ZoomFrameArmed = true; };
    h.StartPlaceNameLookup = [] {
        // Only beside the station link; the program is started with a fixed argument list, never through a
        // shell, and nothing happens when it is not installed.
        if (!mainWindowState().StationLinkLoaded) return;
        // The path hangs on the program's own directory and not on the current one, so it does not
        // matter from where the chart program was started. The same directory becomes the working
        // directory of the started program, which runs on by itself.
        const QString dir = QCoreApplication::applicationDirPath();
        const QString program = QDir(dir).filePath(QStringLiteral("PlaceNames/placenames"));
        const QFileInfo info(program);
        if (!info.exists() || !info.isExecutable()) return;
        (void)QProcess::startDetached(program, {QDir(dir).filePath(QStringLiteral("PlaceNames/names.dat"))}, dir);
    };
    h.CursorInputs = [this] {
        // Collects what the choice of the pointer shape depends on into one value, so that choice
        // needs neither widgets nor global state. A button that does not exist counts as not
        // pressed, and without an edited route the edit state is 0.
        const ChartInputState& s = chartInputState();
        ChartCursorInputs in;
        in.x = s.ChartMouseX;
        in.y = s.ChartMouseY;
        in.width = MapPanel->width();
        in.height = MapPanel->height();
        QToolButton* route = toolButton("RouteBtn");
        in.routeBtn = route && route->isChecked();
        in.verticalToolBar = mainWindowState().VerticalToolBar;
        in.queryBtn = toolButton("QueryBtn") && toolButton("QueryBtn")->isChecked();
        in.deleteMode = s.DeleteMode;
        in.trackCutPick = s.TrackCutPick;
        in.trackColourPick = s.TrackColourPick;
        in.symbolPlacing = s.SymbolPlacing;
        in.symbolMoving = s.SymbolMoving;
        in.selectKind = s.SelectKind;
        in.routeEditState = EditedRoute() ? EditedRoute()->state : 0;
        in.lineOperation = s.LineOperation;
        in.editPointCount = s.EditPointCount;
        // A running area pick (the weather download area or the data tab's area) shows the drag pointer, so
        // the pointer's moves redraw the rectangle that follows it.
        const DataTabState& data = dataTabState();
        in.areaSelectActive = toolClickState().AreaSelectActive || data.AreaSelectActive;
        // While the weather window's area is being picked, the data tab's function is passed as 0.
        // A function still set there would otherwise take part in choosing the pointer for a pick
        // it has nothing to do with.
        in.dataTransferFunction = toolClickState().WeatherAreaSelect ? 0 : data.DataTransferFunction;
        return in;
    };
    h.InstallCursor = [this](int cursor) {
        MapPanel->setCursor(ChartCursorShape(cursor));
        // Writing the position back shows the new shape at once where the platform lets a program move it.
        if (pointerCanMove() && MapPanel->underMouse()) QCursor::setPos(QCursor::pos());
    };
    // The rows of the click chains: the navigation tools' steps and the editing steps of the symbol, line
    // and route tools. Each answers whether it took the click; after one that did, the bars show the new state.
    const auto tool = [this](bool (ToolClicks::*step)(const ChartClick&)) -> ChartInputHooks::Row {
        // The step is a pointer to a member function and is applied to the object m_toolClicks
        // holds at the time of the click. As long as there is none the row answers false, and the
        // click counts as not taken.
        return [this, step](const ChartClick& c) { return m_toolClicks && (m_toolClicks.get()->*step)(c); };
    };
    const auto edit = [this](bool (*step)(const ChartClick&)) -> ChartInputHooks::Row {
        return [this, step](const ChartClick& c) {
            // A step that declines the click leaves early, so the bars are not brought up to date
            // for a click that changed nothing here. The bars are looked up at each click and may
            // be missing.
            if (!step(c)) return false;
            if (m_symbolBars) m_symbolBars->sync();
            if (m_routeBar) m_routeBar->refresh();
            return true;
        };
    };
    h.RouteEngineClick = tool(&ToolClicks::RouteEnginePositionStep);
    h.DockingAnchorClick = tool(&ToolClicks::AnchorPositionStep);
    h.AreaSelectClick = tool(&ToolClicks::AreaSelectionStep);
    h.RestrictionLineClick = tool(&ToolClicks::RestrictionLineStep);
    h.CalculatorLopClick = tool(&ToolClicks::LopPickStep);
    // One step serves the re-anchor of both windows: left re-anchors, right releases the button.
    h.BearingListReanchorClick = tool(&ToolClicks::ReAnchorStep);
    h.CalculatorReanchorClick = h.BearingListReanchorClick;
    h.ReleaseReanchorClick = h.BearingListReanchorClick;
    // The restriction step: left deletes under the cursor (DeleteMode 7), right ends the drawing or deleting.
    h.RestrictionDeleteClick = h.RestrictionLineClick;
    h.RestrictionEndClick = h.RestrictionLineClick;
    // A right click cancels the delete function of the area selection (the chain goes on).
    h.AreaSelectCancelClick = h.AreaSelectClick;
    // Escape ends either area pick: the weather window's or the data tab's.
    h.CancelAreaPick = [this] { return (m_toolClicks && m_toolClicks->CancelWeatherAreaPick()) || CancelDataAreaSelection(); };
    // This row goes straight to its function without the edit wrapper, so the symbol and route
    // bars are not refreshed after it.
    h.TidePiracyClick = [](const ChartClick& c) { return TideStationClick(c); };
    h.BearingToolClick = tool(&ToolClicks::BearingToolStep);
    h.StationLinkClick = tool(&ToolClicks::StationLinkStep);
    h.DeletePick = edit(&DeletePickClick);
    h.TrackCutClick = edit(&TrackCutClick);
    h.TrackColourPickClick = edit(&TrackColourClick);
    h.PlaceSymbolClick = edit(&PlacePointMarkClick);
    h.MoveSymbolClick = edit(&MoveSymbolClick);
    h.SelectForEditingClick = edit(&PickForEditingClick);
    // The right-button route pick is the left chain again without a sender: the pick loads the route reversed.
    h.ReverseRoutePickClick = [this](const ChartClick& c) {
        // The click is copied so that position and modifiers stay as they were; only the button is
        // changed, and synthetic marks the click as one that no mouse button sent.
        ChartClick left = c;
        left.button = ChartButton::Left;
        left.synthetic = true;
        // The whole click chain runs once more inside the one that called this row. The answer is
        // true whatever the inner run did, so the right click counts as taken.
        if (m_input) m_input->HandleChartClick(left);
        return true;
    };
    h.TwoClickShapeClick = edit(&TwoClickShapeClick);
    h.AppendPointClick = edit(&DrawPointByPointClick);
    h.MovePointClick = edit(&EditRouteOrLineClick);
    h.RemoveWaypointClick = edit(&RemovePointsClick);
    h.RemoveLinePointClick = edit(&RemovePointsClick);
    // The stored-object picks must know that the index-line tool is on: a leg hit then only reports the
    // leg instead of marking the loaded route for a join.
    h.IndexLineClick = [indexLine = edit(&IndexLineClick)](const ChartClick& c) {
        // The flag is copied at every click and before the step, because the picks inside the step
        // read it. Set afterwards, they would work with the tool's state at the previous click.
        objectDrawingState().btnRtIndex = routeBar().buttons().btnRtIndex.down;
        return indexLine(c);
    };
    h.IndexLineDeleteClick = h.IndexLineClick;
    h.MonitoredRouteClick = edit(&MonitoredRouteWaypointClick);
    h.CheckWaypointRangeClick = edit(&CheckWaypointRangeClick);
    // The monitored route's rows (waypoint selection, check-waypoint range) need it loaded.
    h.MonitoredRouteEditState = [] { return Route1().state; };
    h.RouteOkClick = [this](const ChartClick&) {
        // This row and the two OK rows below accept each click they are given. The bar's state is
        // changed first and its widgets are refreshed from it afterwards; in the other order they
        // would show the state before the OK.
        routeBar().RtOkExecute(false);
        if (m_routeBar) m_routeBar->refresh();
        return true;
    };
    h.SymbolOkClick = [this](const ChartClick&) {
        symbolLineBars().SyOkExecute(false);
        if (m_symbolBars) m_symbolBars->sync();
        return true;
    };
    h.LineOkClick = [this](const ChartClick&) {
        symbolLineBars().LiOkExecute(false);
        if (m_symbolBars) m_symbolBars->sync();
        return true;
    };
    h.LineBarShown = [] { return objectEditingHost().LineBarShown(); };
    h.GrabbedPoint = [] { return objectEditState().GrabbedPoint; };
    h.HandleMarkKey = [this](int key) {
        // The key changes the bars' state, and the widgets follow from it in the sync below. That
        // sync runs for every key passed on, whether or not it changed something.
        symbolLineBars().HandleMarkKey(key);
        if (m_symbolBars) m_symbolBars->sync();
    };
    // The query tool's route pick of a route buffer (0 monitored, 1 alternative) that holds a route: a point of
    // a route being appended to is hit directly; else the route pick walks the routes from this one on.
    h.PickRouteBuffer = [](int buffer, bool* aux) {
        R_typ& route = buffer == 0 ? Route1() : Route2();
        // The caller's flag is given a value before the first return, so it is defined also when
        // the buffer is empty or nothing is hit.
        if (aux) *aux = false;
        if (route.id == 0) return false;
        // The switch lasts as long as this object, that is to the end of the lambda, so both ways
        // of picking below run on the chosen buffer. It has to keep a name: an unnamed temporary
        // would end on this very line.
        EditedRouteSwitch use(route);
        const ChartInputState& in = chartInputState();
        ResetPickResults(in.ChartMouseX, in.ChartMouseY);
        chartInputState().PickFound = false;
        // The waypoint test is tried only for a route being appended to. If it finds nothing,
        // control goes on to the general pick below, so such a route can still be hit elsewhere.
        if (route.append != 0 && userObjects().HitTestRouteWaypoint(in.ChartMouseX, in.ChartMouseY)) {
            // Slots from 501 on are the route's auxiliary (critical) points.
            if (aux) *aux = objectPickState().SelectedPointIndex > 500;
            // A waypoint hit counts only if the route's record can be read. bestObject is set
            // after a successful read, so PickedObject does not name a route whose record is
            // missing; on failure the answer is false and the general pick is not tried.
            const bool read = userObjects().ReadObjectRecord(kObjectRoute, route.id, objectDatabase().records().selectedObject);
            if (read) objectPickState().bestObject = route.id;
            return read;
        }
        userObjects().DrawUserObjectList(nullptr, 402);
        return chartInputState().PickFound || objectPickState().hitFlag;
    };
    // The recent own track's points (the ring slots holding a position) against their last drawn points.
    h.OwnTrackPointAt = [](int x, int y) {
        // The slots are searched in index order and the first match wins, not the nearest. Where
        // track points lie close together, the lowest slot is therefore the one answered.
        for (int i = 0; i < kOwnTrackEntries; ++i) {
            const OwnTrackEntry e = OwnTrackRingEntry(i);
            QPoint p;
            // A y of exactly 0 marks an empty slot. Points that cannot be placed in the main view
            // are passed over too, since there is no pixel to compare with.
            if (e.y == 0 || !MainViewPoint(GeoPoint{e.x, e.y}, &p)) continue;
            // The match is a square of 10 pixels to each side, edges included: a point drawn at
            // (100, 100) is hit from (110, 90) but not from (111, 100).
            if (std::abs(p.x() - x) <= 10 && std::abs(p.y() - y) <= 10) return i;
        }
        return -1;
    };
    h.SetMetricsPoint = OfferChartPositionToManualUpdate;
    // The AIO notices under the click: the query dialog and the chart object inspector make way for them.
    h.ShowOverlayFeatures = [](int dx, int dy) {
        return ShowAioNoticesAtPick(dx, dy, chartInputState().CursorPos, [] {
            userObjects().HideObjectProperties();
            if (catalogueWindows().ChartInspectorVisible()) catalogueWindows().HideChartInspector();
        });
    };
    // "ais_hideB": a class B record is left out of the picks unless it is shown anyway.
    h.ExcludedByHideB = [this](int index) {
        // With the setting off no target is excluded and the filter is not run. The class of the
        // record is not tested here, so the caller must ask for class B records only.
        return settingsImage().get(SettingsFields::ais_hideB) &&
               !DisplayFilter(targetTable(), m_targets->env, m_targets->connector).IsTargetVisible(index, true);
    };
    h.NavtexWindowShown = [] { return NavtexWindowShown(); };
    h.ToggleNavtexStations = [](int x, int y) { return ToggleNavtexStationAt(x, y); };
    h.NavtexMessages = [] { return NavtexWindowMessages(); };
    h.NavtexMessageFlags = [](int message) { return NavtexWindowMessageFlags(message); };
    h.ShowNavtexMessage = [](int message) { return ShowNavtexWindowMessage(message); };
    h.WeatherFollowClick = [this](GeoPoint p) {
        // The weather wiring is looked up at each call, here and in the two hooks below; while
        // there is none, the call does nothing.
        if (WeatherWiring* w = weatherWiring()) w->FollowClick(p);
    };
    h.WeatherFollowPan = [this](GeoPoint p) {
        if (WeatherWiring* w = weatherWiring()) w->FollowPan(p);
    };
    h.WeatherReadout = [this](GeoPoint p) {
        if (WeatherWiring* w = weatherWiring()) w->Readout(p);
    };
    h.UpdateTideValues = [] { UpdateTideWindowValues(); };
    // The route editor's grid loses the mark of the waypoint under the pointer.
    h.ClearWaypointGridMark = [] { wpDlgModel().invalidRow = wpDlgModel().invalidCol = -1; };
    // The route being drawn: its next waypoint slot follows the pointer and the legs on both sides of it are
    // recomputed; a line being drawn and a grabbed point are drawn to the pointer by the editing layer.
    h.RubberBand = [this](int x, int y, GeoPoint at) {
        R_typ& route = *EditedRoute();
        const int slot = chartInputState().EditPointCount;
        // The slot after the placed points belongs to the pointer. With points 0, 1 and 2 set,
        // EditPointCount is 3: slot 3 takes the pointer's position and legs 2 and 3 are
        // recomputed. At slot 0 there is no leg before it, and when the route is full the slot
        // reaches kMaxRouteWaypoints and nothing is written past the array.
        if (route.state == 2 && slot >= 0 && slot < kMaxRouteWaypoints) {
            WP_typ& w = route.wp[static_cast<std::size_t>(slot)];
            w.screen_x = x;
            w.screen_y = y;
            w.pos = at;
            if (slot > 0) userObjects().UpdateLeg(slot - 1);
            userObjects().UpdateLeg(slot);
        }
        // The redraw is outside the test because a line being drawn also has to follow the
        // pointer, although no route slot changes for it.
        RefreshDisplay(false);
    };
    // Nothing is stored here and the arguments are not used: the redraw alone lets the editing
    // layer show the grabbed point at the pointer.
    h.MoveGrabbedPoint = [this](int, int, GeoPoint) { RefreshDisplay(false); };
    // The information labels of the mariner's objects under the pointer (-1 none).
    h.InfoLabelAt = [](int x, int y) {
        const std::vector<infolabeltyp>& labels = overlayContext().state.InfoLabelList;
        // The first label within 10 pixels in both directions is answered, also when a later one
        // is nearer. The result is an index into the current list and means nothing once that list
        // has been rebuilt.
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (std::abs(labels[i].x - x) <= 10 && std::abs(labels[i].y - y) <= 10) return static_cast<int>(i);
        return -1;
    };
    // The pointer's followers: the bearing tool's free end and the index line follow it; the bearing list's
    // and calculator's re-anchor and the anchor being placed are the navigation tools'.
    h.CursorFollowers = [] {
        const BearingToolState& b = bearingToolState();
        return (b.BearingBtn && !b.BearingEndFixed) || routeBar().buttons().btnRtIndex.down;
    };
    h.TrackControlArmedActive = [] {
        const MainWindowState& w = mainWindowState();
        return w.IntegratedNavigation && w.supervision.AutopilotMode == 'T';
    };
    h.LogDateDropped = [this] {
        const SettingsTabWidgets* tabs = m_settingsTabs.get();
        // calendarWidget() gives null for a date field without a calendar popup, so it is tested
        // before its visibility is asked.
        return tabs && tabs->dtLogDate && tabs->dtLogDate->calendarWidget() && tabs->dtLogDate->calendarWidget()->isVisible();
    };
    h.HorizontalKeysTaken = [this] {
        // The left and right keys belong to a focused slider, which moves by them, and to the
        // offset panel for as long as it is on screen.
        return qobject_cast<QSlider*>(QApplication::focusWidget()) != nullptr || (OffsetPanel && OffsetPanel->isVisible());
    };
    // The wheel steps a focused numeric field: 1 draught, 2 time zone, 3 wheel-over distance, 4 text scale.
    h.WheelFieldFocused = [this](int) {
        const QWidget* focus = QApplication::focusWidget();
        const SettingsTabWidgets* tabs = m_settingsTabs.get();
        // 0 means that no field takes the wheel. It is answered first without a focus or settings
        // tab, so the comparisons below cannot match a null focus with a field that was not built.
        if (focus == nullptr || tabs == nullptr) return 0;
        if (focus == tabs->edDraught) return 1;
        if (focus == tabs->edTimeZone) return 2;
        // With tc_ap_type at 2 the wheel-over field is passed over even when it has the focus, and
        // the answer is 0.
        if (focus == tabs->edWheelover && settingsImage().get(SettingsFields::tc_ap_type) != 2) return 3;
        return 0;
    };
    h.StepWheelField = [this](int field, int step) {
        SettingsTabWidgets* tabs = m_settingsTabs.get();
        // The numbers are those WheelFieldFocused answers. Any other number, or a control that was
        // not built, ends as nullptr and nothing is stepped.
        UpDown* upDown = tabs == nullptr ? nullptr : field == 1 ? tabs->udDraught : field == 2 ? tabs->udTimeZone : field == 3 ? tabs->udWheelover : nullptr;
        if (upDown) upDown->setPosition(upDown->position() + step);
    };
    h.OpenRouteBar = [this] {
        QToolButton* route = toolButton("RouteBtn");
        // The button is clicked and not merely checked, so what is connected to its click runs as
        // for the mouse. One that is already down is left alone, because a click would release it
        // and close the bar again.
        if (route && !route->isChecked()) route->click();
    };
    // This comes last because the hooks are moved into ChartInput: a hook set on the local object
    // after this line would not reach it.
    m_input = std::make_unique<ChartInput>(std::move(h));
}

// Carries out a command that ChartInput names as text. Where a button exists for it, the button is
// clicked, so key and mouse take the same path and the button shows the right state. A name that
// matches nothing is ignored.
void TForm1::executeInputCommand(std::string_view command)
{
    const auto click = [this](const char* name) {
        // Qt ignores click() on a disabled button, so a command cannot start a function whose
        // button is greyed out.
        if (QToolButton* b = toolButton(name)) b->click();
    };
    const auto press = [this, &click](const char* name) {
        // For buttons that a key may switch on but not off: a second press of the same key finds
        // the button down and leaves it so, where a plain click would release it.
        if (QToolButton* b = toolButton(name); b && !b->isChecked()) click(name);
    };
    static const std::pair<std::string_view, const char*> kToggles[] = {
        {"AisExecute", "AisBtn"},         {"ConningToggle", "ConningBtn"}, {"WeatherExecute", "WeatherBtn"},
        {"RadarExecute", "RadarBtn"},     {"BearingExecute", "BearingBtn"}, {"Arpa1Execute", "Arpa1Btn"},
        {"QueryExecute", "QueryBtn"},     {"ToolsExecute", "ToolBtn"},      {"RouteKey", "RouteBtn"},
        {"WorldExecute", "Abtn"},         {"OverviewExecute", "Bbtn"},      {"CrossingExecute", "Cbtn"},
        {"CoastalExecute", "Dbtn"},       {"ApproachExecute", "Ebtn"},      {"HarbourExecute", "Fbtn"},
        {"PlanExecute", "Gbtn"},          {"GlobalExecute", "Wbtn"},
    };
    // The first match ends the method, so a name listed in the table does not reach the branches
    // below.
    for (const auto& [name, button] : kToggles)
        if (command == name) {
            click(button);
            // The copy is taken after the click; before it, isChecked would still give the old
            // state. EndQueryTool clears the same flag when the tool is ended from the chart.
            if (command == "QueryExecute") mainWindowState().QueryBtnDown = toolButton("QueryBtn")->isChecked();
            return;
        }
    if (command == "StdExecute") {
        // The standard set does not go through a button click, as the user set does with press;
        // StdFromCode sets the buttons and applies the set itself.
        StdFromCode();
    } else if (command == "UserExecute") press("UserBtn");
    else if (command == "StdAuto") {
        m_input->hooks().PressAuto();
        StdFromCode();
    } else if (command == "DropDaylight" || command == "DropDispMode") {
        QComboBox* box = command == "DropDaylight" ? (mainWindowState().VerticalToolBar ? Daylight2 : Daylight)
                                                   : (mainWindowState().VerticalToolBar ? DispMode2 : DispMode);
        // A box that is not on screen is left alone, since its list would open without the box it
        // belongs to.
        if (box && box->isVisible()) {
            box->setFocus();
            box->showPopup();
        }
    } else if (command == "LegendClick") {
        btnLegendClick();
    } else if (command == "SymbolKey" || command == "LineKey") {
        // One method serves both keys; its argument is true for the line key and false for the
        // symbol key.
        SymbolKey(command == "LineKey");
    } else if (command == "DeadReckoningKey") {
        DeadReckoningKey();
    } else if (command == "EndToolBars") {
        // Esc ends an open route, symbol or line bar as its OK button does.
        if (m_routeBar && m_routeBar->bar() && m_routeBar->bar()->isVisible())
            if (QToolButton* ok = m_routeBar->button("btnRtOk")) ok->click();
        SymbolLineBars& bars = symbolLineBars();
        if (bars.state.symbolBarShown) {
            // The OK flag is set before the call, as if the button had been pressed, and the call
            // is made with true. The right-click OK rows pass false and leave the flag as it is.
            bars.state.btnSyOkDown = true;
            bars.SyOkExecute(true);
        }
        // This is a separate test and not an else, so a single Esc ends the symbol bar and the
        // line bar if both are shown. The widgets are synchronised once, after both.
        if (bars.state.lineBarShown) {
            bars.state.btnLiOkDown = true;
            bars.LiOkExecute(true);
        }
        if (m_symbolBars) m_symbolBars->sync();
    } else if (command == "HelpToggle") {
        HelpToggle();
    } else if (command == "HideHelp") {
        // The panel is hidden only if it is shown, so a key that always sends this command does
        // not touch a closed panel.
        if (HelpPanelShown()) ShowHelpPanel(false);
    } else if (command == "PositionToggle") {
        if (m_routeEditing && m_routeEditing->btnPosition) m_routeEditing->btnPosition->trigger();
    }
}

void TForm1::StdFromCode()
{
    for (const char* name : {"StdBtn", "StdBtn2"})
        if (QToolButton* b = toolButton(name)) {
            // The buttons of both bars are set without signals. Otherwise anything connected to
            // their toggling would run for each button, in addition to the one StdExecute below.
            // The block ends with each turn of the loop.
            const QSignalBlocker quiet(b);
            b->setChecked(true);
        }
    // Without a sender the standard set is applied and the display reset, the stored set kept.
    m_presentationControls->StdExecute(false);
}

// Shows the pointer's position in the cursor panels and as one line of text in pnCursor. It reads
// CursorPos from the shared state, as the hook drops the position it is handed, so the state has
// to be up to date before the call. The line grows by parts: the position stands alone without an
// own-ship position, and closest approach and time are added only where they can be worked out.
void TForm1::ShowCursorReadout()
{
    showCursorPanels();
    if (!pnCursor) return;
    if (!chartInputState().CursorPosValid) {
        pnCursor->clear();
        return;
    }
    const GeoPoint c = chartInputState().CursorPos;
    // The formatter writes into these buffers, whose size must be kLatLonTextSize. Its last
    // argument tells longitude from latitude: y is the latitude and x the longitude.
    char lat[kLatLonTextSize];
    char lon[kLatLonTextSize];
    FormatLatLon(engineToRecordUnits(c.y), lat, false);
    FormatLatLon(engineToRecordUnits(c.x), lon, true);
    QString text = QString::fromLatin1(lat).trimmed() + QStringLiteral("  ") + QString::fromLatin1(lon).trimmed();
    const MainWindowState& w = mainWindowState();
    const OwnShipInputs& own = overlayContext().in.own;
    if (w.PositionValid) {
        // Both switches are passed as false, so this line keeps its bearing reference and unit
        // whatever the cursor panels are set to; showCursorPanels passes the switched values to
        // the same function.
        const DistanceBearingText db = ShowDistanceBearing(w.own.OwnShipPos, c, false, own.OwnHdt, false);
        text += QStringLiteral("   BRG ") + QString::fromStdString(db.bearing) + QStringLiteral("  RNG ") +
                QString::fromStdString(db.distance) + QLatin1Char(' ') + QString::fromStdString(db.unit);
        const CursorCpaText cpa = CursorCpa(w.own.OwnShipPos, own.OwnCog, own.OwnSog, c);
        // An empty CPA text means there is nothing to show, and the TCPA is then left out with it,
        // so the two appear together or not at all.
        if (!cpa.cpa.empty()) text += QStringLiteral("   CPA ") + QString::fromStdString(cpa.cpa) + QStringLiteral("  TCPA ") + QString::fromStdString(cpa.tcpa);
        double distance = 0, bearing = 0;
        // The result 0 means success. On failure the distance is of no use, so no time is added
        // and the rest of the line still appears.
        if (InvPosComputation(w.own.OwnShipPos, c, &distance, &bearing) == 0) {
            // The arrival at the cursor at the present speed, in the computer's local time.
            const QTime eta = QTime::currentTime().addSecs(own.OwnSog > 0 ? static_cast<int>(distance / own.OwnSog * 3600.0) : 0);
            // A distance of 12 at a speed of 8 gives 12 / 8 * 3600 = 5400 seconds, so at 23:00 the
            // arrival is 00:30: QTime wraps at midnight and carries no date. Without speed nothing
            // is added, which avoids a division by zero, and eta is simply the present time; the
            // speed is passed along as well.
            const std::string t = CursorTimeText(distance, own.OwnSog, false, eta.hour(), eta.minute());
            if (!t.empty()) text += QStringLiteral("   ") + QString::fromStdString(t);
        }
    }
    pnCursor->setText(text);
}

// Connects the chart box and the overview to ChartInput. The input object must be built first,
// because handlers below use m_input without testing it.
void TForm1::wireChartInput(ChartPanel* mapPanel)
{
    buildChartInput();
    // Without mouse tracking Qt reports moves only while a button is held, and the cursor read-out
    // would stand still under a free pointer.
    mapPanel->setMouseTracking(true);
    mapPanel->onWheel = [this](QWheelEvent* e) {
        // A purely sideways wheel movement has a y of 0 and is dropped here, so it does not count
        // as a wheel step.
        if (e->angleDelta().y() != 0) m_input->FormMouseWheel(e->angleDelta().y());
    };
    // A key that was not used is ignored rather than accepted, so Qt offers it to the parent
    // widget.
    mapPanel->onKey = [this](QKeyEvent* e) { FormKeyDown(e) ? e->accept() : e->ignore(); };
    mapPanel->onMousePress = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        // The point is relative to the chart box. FormMouseMove brings the form's coordinates to
        // the same origin before it calls MapBoxMouseMove. The false marks a real click, unlike
        // the one ReverseRoutePickClick makes.
        m_input->HandleChartClick({chartButton(e->button()), p.x(), p.y(), false, bool(e->modifiers() & Qt::ShiftModifier),
                                   bool(e->modifiers() & Qt::ControlModifier)});
        return true;
    };
    mapPanel->onMouseMove = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        m_input->MapBoxMouseMove(p.x(), p.y());
    };
    // The chart acts on the press, so the release is reported as operator activity and does
    // nothing else.
    mapPanel->onMouseRelease = [](QMouseEvent*) { ReportOperatorActivity(0); };
    MiniPanel->setMouseTracking(true);
    // Press, move and release of the overview all go to ChartInput, which needs the three together
    // to follow a drag from start to end.
    MiniPanel->onMousePress = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        m_input->MiniBoxMouseDown(chartButton(e->button()), p.x(), p.y());
        return true;
    };
    MiniPanel->onMouseMove = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        m_input->MiniBoxMouseMove(p.x(), p.y());
    };
    MiniPanel->onMouseRelease = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        m_input->MiniBoxMouseUp(chartButton(e->button()), p.x(), p.y());
    };
}

// Answers true when the key was used, which the chart box turns into accepting the event. The
// order matters: acknowledging comes first, then the keypad's position is stored, and only then
// does ChartInput see the key.
bool TForm1::FormKeyDown(QKeyEvent* e)
{
    // An ordinary key first acknowledges; a key used up for that does nothing else.
    if (IsOrdinaryKey(e) && AcknowledgeAlerts(true, false, 0)) return true;
    // The position is copied for every keypad key and before FormKeyDown is called, so a key that
    // acts as a click finds the pointer's present place and not that of an earlier key.
    if (e->modifiers() & Qt::KeypadModifier) {
        // The numeric-keypad click keys act at the pointer.
        m_input->mutableState().KeyboardX = chartInputState().ChartMouseX;
        m_input->mutableState().KeyboardY = chartInputState().ChartMouseY;
    }
    const int key = virtualKey(e);
    if (key == 0) {
        // These two characters have no code in the key table and lie on different keys depending
        // on the keyboard layout, so they are recognised by the typed text and passed on as
        // characters. Any other key without a code is reported as unused.
        if (e->text() == QLatin1String("<") || e->text() == QLatin1String(">")) {
            m_input->FormKeyPress(e->text().at(0).toLatin1());
            return true;
        }
        return false;
    }
    return m_input->FormKeyDown(key, shiftState(e->modifiers()), true);
}

}  // namespace orveld
