/*
 * Connects the route editing and catalogue code to the main window: the object registers itself as
 * host for both, and their calls then arrive here as plain methods. Most methods read or set
 * shared state records, or pass the call on to the form, the chart view or the bars, and many of
 * them accept that a panel, view or dialog does not exist yet. Dialogs are handed in by name
 * through setWindow; the menu actions show and hide them, and the buttons are set to match.
 * Several requests only set a flag or a countdown, so their effect comes later than the call.
 */
#include "chartprogram/mainwindow/RouteEditingWiring.h"

#include "chartprogram/catalogue/TCM93Inspector.h"
#include "chartprogram/catalogue/TObjPic.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include <QtWidgets/QTreeWidget>

#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/AioNoticesWindow.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/CheckWpPanel.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/SettingsTabs.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/WpPanel.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/MarkSymbols.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/PastTrackOptions.h"
#include "chartprogram/userobjects/QueryDlgModel.h"
#include "chartprogram/userobjects/RoutePointNumbers.h"
#include "chartprogram/userobjects/SarDlgModel.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace orveld {

namespace {
constexpr int kRouteFileDelayTicks = 6;   // ten-second ticks: the route file is written a minute later
}

// One object serves both registrations, so it must outlive the calls made through either of them.
RouteEditingWiring::RouteEditingWiring(TForm1& form) : m_form(form) {
    setRouteEditingHost(this);
    setCatalogueWindows(this);
}

RouteEditingWiring::~RouteEditingWiring() {
    // The registration is cleared only while it still points here; a host that was registered
    // later stays in place.
    if (&routeEditingHost() == this) setRouteEditingHost(nullptr);
    if (&catalogueWindows() == this) setCatalogueWindows(nullptr);
    // The form is the parent of this window, but the button's handler holds this object, so the
    // window must not outlive it.
    delete m_picture;
}

// Builds the fallback picture window on first need and returns at once when it exists, so
// ShowPicture and SetPictureRemoveCaption can both call it without checking.
void RouteEditingWiring::buildPictureWindow() {
    if (m_picture) return;
    m_picture = new QDialog(&m_form, Qt::Tool | Qt::WindowStaysOnTopHint);
    m_picture->setObjectName("ObjPic");
    auto* layout = new QVBoxLayout(m_picture);
    m_pictureImage = new QLabel(m_picture);
    m_pictureImage->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pictureImage, 1);
    m_pictureRemove = new QPushButton(QStringLiteral("Remove picture"), m_picture);
    m_pictureRemove->setObjectName("btnRemove");
    layout->addWidget(m_pictureRemove, 0, Qt::AlignRight);
    // With the window as context object, the connection ends when the window is deleted.
    QObject::connect(m_pictureRemove, &QPushButton::clicked, m_picture, [this] {
        const os::MessageResult answer = os::showMessageBox("Remove the link to this picture?", "Picture",
                                                            os::MessageIcon::Question, os::MessageButtons::YesNo);
        if (answer != os::MessageResult::Yes) return;
        m_picture->hide();
        queryDlgModel().RemovePictureLink();
    });
}

// Decodes the picture first and then picks the window: TObjPic when it is registered, else the
// window built here. The result is false only when decoding fails, and no window has been touched
// by then, so a picture already on view stays.
bool RouteEditingWiring::ShowPicture(const std::string& link) {
    // Only a picture that decodes is shown; the caller reports and unlinks anything else.
    QImageReader reader(QString::fromStdString(os::mapPath(link).string()));
    // Must come before read(), which then applies the orientation stored in the picture's
    // metadata.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return false;
    // The program's picture window, when it exists.
    if (auto* pic = qobject_cast<TObjPic*>(QtLanguageTargets::window("TObjPic"))) {
        pic->setWindowTitle(QString::fromStdString(link));
        pic->setPicture(QPixmap::fromImage(image));
        // The lambda reads the tool bar setting when it is called, so a later change counts.
        // Neither callback captures this object, so the window may keep them after it is gone.
        pic->wideScreen = [] { return mainWindowState().VerticalToolBar; };
        pic->removeLink = [] { queryDlgModel().RemovePictureLink(); };
        pic->ButtonRemovePic->show();   // the screenshots window's "Show" hides it
        pic->show();
        pic->raise();
        return true;
    }
    buildPictureWindow();
    // The picture may take up three quarters of the main window: at 1200 by 900 the room is 900 by
    // 675, and a picture of 1800 by 900 is scaled to 900 by 450. Smaller pictures keep their size.
    const QSize room = m_form.size() * 3 / 4;
    QPixmap picture = QPixmap::fromImage(image);
    if (picture.width() > room.width() || picture.height() > room.height())
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_pictureImage->setPixmap(picture);
    m_picture->setWindowTitle(QString::fromStdString(link));
    // The window is reused, so it is fitted anew to each picture's size.
    m_picture->adjustSize();
    m_picture->show();
    m_picture->raise();
    return true;
}

void RouteEditingWiring::ShowChartInspector(const com::Variant& objects) {
    auto* inspector = qobject_cast<TCM93Inspector*>(QtLanguageTargets::window("TCM93Inspector"));
    // When SetInfo refuses the objects, the inspector is neither shown nor raised.
    if (inspector == nullptr || !inspector->SetInfo(objects)) return;
    inspector->show();
    inspector->raise();
}

bool RouteEditingWiring::ChartInspectorVisible() const {
    const QWidget* inspector = QtLanguageTargets::window("TCM93Inspector");
    return inspector != nullptr && inspector->isVisible();
}

void RouteEditingWiring::HideChartInspector() {
    if (QWidget* inspector = QtLanguageTargets::window("TCM93Inspector")) inspector->hide();
}

void RouteEditingWiring::HideAioInspector() {
    if (AioNoticesWindow* notices = aioNoticesWindow()) notices->Hide();
}

// Gives the keyboard to an inspector that is already open; it does not open one. The window is
// activated before its object list takes the focus, since key input goes to the active window.
void RouteEditingWiring::FocusChartInspector() {
    auto* inspector = qobject_cast<TCM93Inspector*>(QtLanguageTargets::window("TCM93Inspector"));
    if (inspector == nullptr || !inspector->isVisible()) return;
    inspector->raise();
    inspector->activateWindow();
    inspector->XObjectInspector1->setFocus(Qt::OtherFocusReason);
}

// Both windows are hidden because either may hold a picture: TObjPic can have been registered
// after the fallback window was first used.
void RouteEditingWiring::HidePicture() {
    if (QWidget* pic = QtLanguageTargets::window("TObjPic")) pic->hide();
    if (m_picture) m_picture->hide();
}

bool RouteEditingWiring::PictureVisible() const {
    const QWidget* pic = QtLanguageTargets::window("TObjPic");
    return (pic && pic->isVisible()) || (m_picture && m_picture->isVisible());
}

// Prefers TObjPic in the same order as ShowPicture, so the caller gets the window that the next
// picture would use. The result is null when neither window exists.
QDialog* RouteEditingWiring::pictureWindow() const {
    if (auto* pic = qobject_cast<TObjPic*>(QtLanguageTargets::window("TObjPic"))) return pic;
    return m_picture;
}

QPushButton* RouteEditingWiring::pictureRemoveButton() const {
    if (auto* pic = qobject_cast<TObjPic*>(QtLanguageTargets::window("TObjPic"))) return pic->ButtonRemovePic;
    return m_pictureRemove;
}

// Sets the caption on both possible windows, building the fallback if needed, so that the text is
// in place before the first picture is shown.
void RouteEditingWiring::SetPictureRemoveCaption(std::string_view caption) {
    if (auto* pic = qobject_cast<TObjPic*>(QtLanguageTargets::window("TObjPic")))
        pic->ButtonRemovePic->setText(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
    buildPictureWindow();
    // The length is passed along because a string_view need not end in a zero byte.
    m_pictureRemove->setText(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
}

void RouteEditingWiring::buildMenu(QMenu* route) {
    route->addSeparator();
    const auto button = [this, route](const char* caption, const char* name, void (RouteEditingWiring::*click)(bool)) {
        QAction* a = route->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        // triggered comes from the operator's choice and not from setChecked, so the click methods
        // can set the check mark without calling themselves again.
        QObject::connect(a, &QAction::triggered, &m_form, [this, click](bool down) { (this->*click)(down); });
        return a;
    };
    btnRouteCalc = button("Route editor", "btnRouteCalc", &RouteEditingWiring::btnRouteCalcClick);
    btnPosition = button("Position", "btnPosition", &RouteEditingWiring::btnPositionClick);
    btnSar = button("S.A.R.", "btnSar", &RouteEditingWiring::btnSarClick);
    btnEta = button("WP ETAs", "btnEta", &RouteEditingWiring::btnEtaClick);
}

// Stores a dialog under its class name; an unknown name is ignored. The names must match those in
// window(), so a new dialog needs an entry in both.
void RouteEditingWiring::setWindow(std::string_view name, QWidget* window) {
    if (name == "TWpDlg") m_wpDlg = window;
    else if (name == "TQueryDlg") m_queryDlg = window;
    else if (name == "TPositionDlg") m_positionDlg = window;
    else if (name == "TSarDlg") m_sarDlg = window;
    else if (name == "TEtaList") m_etaList = window;
}

QWidget* RouteEditingWiring::window(std::string_view name) const {
    if (name == "TWpDlg") return m_wpDlg;
    if (name == "TQueryDlg") return m_queryDlg;
    if (name == "TPositionDlg") return m_positionDlg;
    if (name == "TSarDlg") return m_sarDlg;
    if (name == "TEtaList") return m_etaList;
    return nullptr;
}

// A dialog that was not handed in is simply skipped, so the callers need no test of their own.
void RouteEditingWiring::showWindow(QWidget* window, bool shown) {
    if (window == nullptr) return;
    if (shown) {
        window->show();
        window->raise();
    } else {
        window->hide();
    }
}

void RouteEditingWiring::btnRouteCalcClick(bool down) {
    // The editor shows the route being edited; with none there is nothing to show.
    const R_typ& r = *EditedRoute();
    // A checkable action has already switched itself on when this runs, so a refused request must
    // also take the check mark off again below.
    if (down && (r.state == 0 || r.id == 0)) down = false;
    if (btnRouteCalc) btnRouteCalc->setChecked(down);
    showWindow(m_wpDlg, down);
}

// Shows or hides first and reads the visibility afterwards, so a request to open a dialog that
// does not exist ends with the buttons released.
void RouteEditingWiring::btnPositionClick(bool down) {
    showWindow(m_positionDlg, down);
    // The buttons follow the dialog (without one there is nothing to show).
    syncPositionButtons(m_positionDlg && m_positionDlg->isVisible());
}

// The same state is shown by the menu action and by two buttons of the waypoint panel; setting
// them together keeps them from disagreeing. The panel may not exist.
void RouteEditingWiring::syncPositionButtons(bool down) {
    if (btnPosition) btnPosition->setChecked(down);
    if (WpPanel* panel = MainWindowWpPanel())
        for (QPushButton* b : {panel->btnPosition2, panel->btnPositionX})
            if (b) b->setChecked(down);
}

void RouteEditingWiring::btnSarClick(bool down) {
    if (btnSar) btnSar->setChecked(down);
    showWindow(m_sarDlg, down);
}

void RouteEditingWiring::btnEtaClick(bool down) {
    if (btnEta) btnEta->setChecked(down);
    showWindow(m_etaList, down);
}

void RouteEditingWiring::RequestOverlayRedraw() {
    // The next main tick recomposes the overlays; the chart box repaints what it has meanwhile.
    requestFlags().OverlayRedrawRequest = true;
    if (m_form.MapPanel) m_form.MapPanel->update();
}

// Each request sets the countdown back to its full length, so a further edit during the wait puts
// the write off again.
void RouteEditingWiring::RequestRouteFileWrite() { userDataState().replay.routeSavedCountdown = kRouteFileDelayTicks; }

int RouteEditingWiring::RouteReplicationHoldOff() const { return userDataState().routes.replicationCountdown; }

void RouteEditingWiring::SetRouteReplicationHoldOff(int ticks) { userDataState().routes.replicationCountdown = ticks; }

bool RouteEditingWiring::VideoSwitched() const { return m_form.MonitorVideoSwitched; }

void RouteEditingWiring::RestoreMonitorVideoInput() { m_form.RestoreMonitorVideoInput(); }

// Takes the frame in screen pixels, but mainPanelLeft in the form's own coordinates. Without a
// chart panel or a screen, the fields concerned keep their defaults.
MainFrameGeometry RouteEditingWiring::Frame() const {
    MainFrameGeometry g;
    const QRect frame = m_form.geometry();
    g.left = frame.left();
    g.top = frame.top();
    g.width = frame.width();
    g.height = frame.height();
    if (m_form.MapPanel) {
        g.chartPanelWidth = m_form.MapPanel->width();
        // Maps the chart panel's right edge into the form: a panel that starts at 40 and is 900
        // wide gives 940.
        g.mainPanelLeft = m_form.MapPanel->mapTo(&m_form, QPoint(m_form.MapPanel->width(), 0)).x();
    }
    if (const QScreen* screen = m_form.screen()) g.screenWidth = screen->geometry().width();
    return g;
}

// Gives the pointer in screen pixels, the same coordinates MoveCursor takes;
// MoveCursorToChartPoint takes chart panel pixels instead. This implementation has no failing
// case.
bool RouteEditingWiring::CursorPosition(int& x, int& y) const {
    const QPoint p = QCursor::pos();
    x = p.x();
    y = p.y();
    return true;
}

void RouteEditingWiring::MoveCursor(int x, int y) { QCursor::setPos(x, y); }

bool RouteEditingWiring::ChartAvailable() const { return MainChartView() != nullptr; }

// Without a known centre this returns a default GeoPoint, which looks like any other position;
// ChartAvailable tells whether there is a chart view at all.
GeoPoint RouteEditingWiring::ChartCentre() const { return MainChartCentre().value_or(GeoPoint{}); }

bool RouteEditingWiring::SetChartCentre(GeoPoint centre) {
    MapView* view = MainChartView();
    if (view == nullptr) return false;
    // The comparison must come before SetCenter, since afterwards the old centre is gone. The
    // result tells whether the chart moved; the redraw is requested either way.
    const bool moved = !(ChartCentre() == centre);
    view->SetCenter(&centre);
    RequestOverlayRedraw();
    return moved;
}

bool RouteEditingWiring::IsGeoPointVisible(GeoPoint point) const {
    const MapView* view = MainChartView();
    // Without a chart view, any point counts as visible.
    return view == nullptr || view->IsGeoPointVisible(point);
}

bool RouteEditingWiring::GeoToScreenPoint(GeoPoint point, int& x, int& y) const {
    const MapView* view = MainChartView();
    QPoint p;
    // x and y are written only on success, so the caller must test the result before using them.
    if (view == nullptr || !view->GeoToScreenPoint(point, &p)) return false;
    x = p.x();
    y = p.y();
    return true;
}

bool RouteEditingWiring::RenumberRoutePoints(int pointIndex, bool insert) {
    // The qualified name reaches the free function; inside the class the plain name would find
    // this member instead.
    return orveld::RenumberRoutePoints(*EditedRoute(), pointIndex, insert, m_moving);
}

// Only the check mark goes; the editor window is left as it is. The same holds for
// ReleasePositionButtons and ReleaseSarButton with their dialogs.
void RouteEditingWiring::ReleaseRouteCalcButton() {
    if (btnRouteCalc) btnRouteCalc->setChecked(false);
}

void RouteEditingWiring::ReleasePositionButtons() { syncPositionButtons(false); }

void RouteEditingWiring::RefreshEtaLabel() { m_form.txWpEtaClick(false); }

void RouteEditingWiring::TogglePositionDialog() {
    // The dialog's visibility decides, not the button's state, so a dialog closed in another way
    // opens at the first press.
    btnPositionClick(!(m_positionDlg && m_positionDlg->isVisible()));
}

void RouteEditingWiring::ReleaseSarButton() {
    if (btnSar) btnSar->setChecked(false);
}

void RouteEditingWiring::SetEtaButtonLowered(bool lowered) {
    if (btnEta) btnEta->setChecked(lowered);
}

// Position and speed are both taken from slot 0, so the two values describe the same source.
GeoPoint RouteEditingWiring::OwnShipPosition() const { return ownShipState().positionSlot[0].position; }

double RouteEditingWiring::SpeedOverGroundKnots() const { return ownShipState().positionSlot[0].sog; }

}  // namespace orveld

namespace orveld {

// The rules act first and change only their own state; refresh then carries it to the buttons on
// screen. Reversing the two would show the state from before the action. The bar itself may not
// exist.
void RouteEditingWiring::RtOkExecute() {
    routeBar().RtOkExecute(false);
    if (RouteBarWiring* bar = m_form.routeBarWiring()) bar->refresh();
}

void RouteEditingWiring::RtEditExecute() {
    routeBar().RtEditExecute(false);
    if (RouteBarWiring* bar = m_form.routeBarWiring()) bar->refresh();
}

void RouteEditingWiring::PressRouteEditButton() {
    // Marks the button as pressed without running the edit command; RtEditExecute is the call that
    // does.
    routeBar().buttons().btnChangeRt.down = true;
    if (RouteBarWiring* bar = m_form.routeBarWiring()) bar->refresh();
}

// Collects a copy of the tool states from the route bar rules, the chart input, the object editing
// and the symbol and line bars. It does not follow later changes, so callers should ask again
// after an action.
ChartToolState RouteEditingWiring::Tools() const {
    ChartToolState t;
    const RouteBar& bar = routeBar();
    t.routeBarVisible = bar.shown();
    const RouteBarButtons& b = bar.buttons();
    t.routeEditButtonDown = b.btnDrawRt.down || b.btnDrawPlusRt.down || b.btnChangeRt.down;
    // The symbol and line tools.
    const ChartInputState& in = chartInputState();
    const ObjectEditState& edit = objectEditState();
    const SymbolLineBarsState& bars = symbolLineBars().state;
    t.symbolPlacing = in.SymbolPlacing;
    // A moving symbol counts only when its id is known too.
    t.symbolEditingWithPick = in.SymbolMoving && edit.MovingSymbolId != 0;
    t.symbolBarVisible = bars.symbolBarShown;
    t.lineBarVisible = bars.lineBarShown;
    t.selectedLineType = in.LineKind;
    t.lineToolState = in.LineOperation;
    // GrabbedPoint counts from 1, with 0 for none, while the result is an index from 0: 1 becomes
    // 0, 5 becomes 4 and 0 becomes -1.
    t.editedPointIndex = edit.GrabbedPoint >= 1 ? edit.GrabbedPoint - 1 : -1;
    return t;
}

// -1 stands for a missing panel here and in CheckWpTo.
int RouteEditingWiring::CheckWpFrom() const { return m_form.pnChkWp ? m_form.pnChkWp->From() : -1; }

int RouteEditingWiring::CheckWpTo() const { return m_form.pnChkWp ? m_form.pnChkWp->To() : -1; }

void RouteEditingWiring::SetCheckWpRange(int from, int to) {
    if (m_form.pnChkWp) m_form.pnChkWp->SetRange(from, to);
}

// isHidden looks at the panel's own setting, so the answer stays true while the main window itself
// is not on screen; isVisible would then say false.
bool RouteEditingWiring::CheckWpPanelShown() const { return m_form.pnChkWp && !m_form.pnChkWp->isHidden(); }

void RouteEditingWiring::ShowCheckWpPanel(bool shown) { m_form.ShowCheckWpPanel(shown); }

int RouteEditingWiring::CheckWpSpeed10() const { return settingsTabState().udChkWp; }

void RouteEditingWiring::UpdateCheckWpPanel(int speed10) { m_form.UpdateCheckWpPanel(speed10); }

}  // namespace orveld

// ---- timers, layout and pointer -----------------------------------------------------------------------

namespace orveld {

namespace {

// 0x00BBGGRR (the palette's and the interface colours' order) as 0xRRGGBB.
std::uint32_t rgbOf(std::uint32_t bgr) { return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF); }

// Shows the rubber-band leg again once the pointer is back on the chart.
class ChartPointerWatch : public QObject {
public:
    using QObject::QObject;
    // Only watches: the base class returns false, so the chart panel still receives the event and
    // handles it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            overlayContext().in.edit.forbidLegPreview = false;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void RouteEditingWiring::SetRefreshCountdown(int ticks) {
    if (ObjectLayerWiring* layer = m_form.objectLayer()) layer->RequestChartRefresh(ticks);
}

// Sets a request only; the pointer does not move during this call.
void RouteEditingWiring::RequestCursorToCentre() { requestFlags().CursorToChartCentre = true; }

void RouteEditingWiring::StartChartMovedCounter() { mainWindowState().supervision.ChartChangeSeconds = 0; }

void RouteEditingWiring::SetEditPause(int ticks) { mainWindowState().supervision.EditRestoreCountdown.Arm(ticks); }

// Rewrites the edits only in dialogs that are on view, as told by the models' own visible flags.
void RouteEditingWiring::RestoreDialogEdits() {
    if (wpDlgModel().visible) wpDlgModel().RewriteEdits();
    if (sarDlgModel().visible) sarDlgModel().RewriteEdits();
}

// The route-name panel puts the waypoint's text up again on the next monitoring cycle.
void RouteEditingWiring::MarkRouteInformationChanged() { routeMonitor().state.ShownNameWp = -1; }

void RouteEditingWiring::ReportOperatorActivity() { orveld::ReportOperatorActivity(0); }

// Entering the editor forbids the leg preview and leaving it allows the preview again. The watch
// on the chart panel clears the same flag, so the leg also returns when no leaving call arrives.
void RouteEditingWiring::SetPointerOverRouteEditor(bool over) {
    overlayContext().in.edit.forbidLegPreview = over;
    if (over && !m_chartPointerWatch && m_form.MapPanel) {
        // Created once, at the first entry, and then kept. The chart panel is its parent and
        // deletes it.
        m_chartPointerWatch = new ChartPointerWatch(m_form.MapPanel);
        m_form.MapPanel->installEventFilter(m_chartPointerWatch);
    }
}

void RouteEditingWiring::LayoutPanels() { m_form.LayoutPanels(); }

void RouteEditingWiring::PlaceAlertWindowAbove(int above) {
    AntigroundingWiring* ag = m_form.antigrounding();
    QWidget* alerts = ag ? ag->dialog() : nullptr;
    if (alerts == nullptr || !alerts->isVisible()) return;
    const QRect frame = m_form.geometry();
    // Only the height changes. With the frame's top at 100, a height of 800, a dialog 200 high and
    // 50 wanted below it, the top goes to 650. A negative distance counts as 0, which keeps the
    // dialog from going below the main window's edge.
    alerts->move(alerts->x(), frame.top() + frame.height() - alerts->height() - std::max(above, 0));
}

void RouteEditingWiring::MoveCursorToChartPoint(int x, int y) {
    // The point is relative to the chart panel, so it must be mapped to screen pixels first.
    if (m_form.MapPanel) QCursor::setPos(m_form.MapPanel->mapToGlobal(QPoint(x, y)));
}

void RouteEditingWiring::MoveCursorForMessage() { m_form.MovePointerForMessage(); }

// ---- main chart view -----------------------------------------------------------------------------------

bool RouteEditingWiring::PickObjectsAsVariant(GeoPoint at, int tolerance, com::Variant& out) {
    MapView* view = MainChartView();
    return view != nullptr && view->PickObjectsAsVariant(at, tolerance, &out);
}

void RouteEditingWiring::DrawTrackTimeLabel(double courseDeg, std::uint32_t time, int x, int y) {
    // Before the first chart picture exists there is nothing to draw on.
    if (m_form.ChartBitmap.isNull()) return;
    // A picked point's mark is drawn whatever the marks' interval (kind 3, with its tick).
    CanvasState state;
    Canvas canvas(&m_form.ChartBitmap, state);
    // The course goes over in whole tenths of a degree: 45.26 becomes 453. The label is drawn
    // straight into the chart bitmap, and no repaint is requested here.
    orveld::DrawTrackTimeLabel(canvas, static_cast<int>(std::lround(courseDeg * 10.0)), 3, static_cast<std::time_t>(time),
                               QPoint(x, y));
}

// ---- chart tools and positions -------------------------------------------------------------------------

bool RouteEditingWiring::AutoFollowDown() const { return mainWindowState().AutoBtnDown; }

void RouteEditingWiring::ReleaseAutoFollow() {
    // With a bar, the release goes through it; without one, only the shared flag is there to
    // clear.
    if (RouteBarWiring* bar = m_form.routeBarWiring()) bar->ReleaseAutoButtons();
    else mainWindowState().AutoBtnDown = false;
}

void RouteEditingWiring::SetClickedScreenPoint(int x, int y) {
    // The click tools act at the pointer's chart position: for the simulated click that is the pick
    // position when it lies on this point (a typed position exactly), else the position under the point.
    ChartInputState& in = chartInputState();
    in.ChartMouseX = x;
    in.ChartMouseY = y;
    int px = 0, py = 0;
    // Turning a pixel back into a position would give the pixel's place, not the exact one that
    // was typed, so the pick position is used whenever it falls on this very pixel.
    if (GeoToScreenPoint(m_pick, px, py) && px == x && py == y) {
        in.CursorPos = m_pick;
        in.CursorPosValid = true;
        return;
    }
    GeoPoint under;
    // The cursor position is replaced only when the conversion succeeds.
    if (const MapView* view = MainChartView(); view != nullptr && view->ScreenToGeoPoint(QPoint(x, y), &under)) {
        in.CursorPos = under;
        in.CursorPosValid = true;
    }
}

int RouteEditingWiring::PointCounter() const { return chartInputState().EditPointCount; }

void RouteEditingWiring::SetPointCounter(int counter) { chartInputState().EditPointCount = counter; }

bool RouteEditingWiring::InsertUserObject(GeoPoint at, int kindCode, bool singleAttempt) {
    // Without the qualifier, this would call itself endlessly, since the member takes the same
    // arguments.
    return orveld::InsertUserObject(at, kindCode, singleAttempt);
}

// Passes a left click to the chart input as if the operator had made it, marked as synthetic. The
// tools act at the cursor position, so SetClickedScreenPoint has to be called for the same point
// beforehand.
void RouteEditingWiring::HandleChartClick(int x, int y) {
    ChartClick click;
    click.button = ChartButton::Left;
    click.x = x;
    click.y = y;
    click.synthetic = true;
    m_form.chartInput().HandleChartClick(click);
}

void RouteEditingWiring::LiOkExecute() {
    if (ObjectLayerWiring* layer = m_form.objectLayer()) layer->LiOkExecute();
}

void RouteEditingWiring::SyOkExecute() {
    if (ObjectLayerWiring* layer = m_form.objectLayer()) layer->SyOkExecute();
}

void RouteEditingWiring::UpdateDataCopyOptions() { m_form.UpdateDataCopyOptions(); }

// The pressed state is kept in two state records and shown by up to three buttons, so all of them
// are set together. setChecked does not emit clicked, so no click handler runs.
void RouteEditingWiring::PressSymbolButtons() {
    symbolLineBars().state.symbolButtonsDown = true;
    objectDrawingState().SymbolBtn = true;
    for (const char* name : {"SymbolBtn", "SymbolBtn2"})
        if (QToolButton* b = m_form.toolButton(name)) b->setChecked(true);
    if (ObjectLayerWiring* layer = m_form.objectLayer(); layer && layer->SymbolBtn) layer->SymbolBtn->setChecked(true);
}

int RouteEditingWiring::LineColour() const { return objectEditState().LineColour; }

void RouteEditingWiring::SetLineColour(int colour) {
    // With the widgets present, the colour goes through their button; otherwise the rule is called
    // directly.
    if (SymbolLineBarWidgets* bars = m_form.symbolBars()) bars->PressLineColourButton(colour);
    else symbolLineBars().LiColourExecute(colour);
}

std::uint32_t RouteEditingWiring::LineColourValue(int colour) const {
    // The palette's mark colours once the chart view's palette was read; the standard colours before.
    const auto& marks = paletteColours().TargetMarkColours;
    // One entry other than zero is enough to show that the palette was read.
    const bool read = std::any_of(marks.begin(), marks.end(), [](ColourValue c) { return c != 0; });
    if (colour < 1 || colour > 6 || !read) return DefaultLineColourValue(colour);
    // The colour number is used as the index without subtracting one, so colour 1 reads entry 1
    // and the array must reach entry 6.
    return rgbOf(marks[static_cast<std::size_t>(colour)]);
}

// ---- route monitoring ----------------------------------------------------------------------------------

bool RouteEditingWiring::MonitoringOn() const { return mainWindowState().RouteActivated; }

int RouteEditingWiring::NextWaypointIndex() const { return routeMonitor().state.ActiveWp; }

double RouteEditingWiring::DistanceToNextWaypointNm() const {
    return DistanceToActiveWaypointNm(routeMonitor().state, Route1());
}

// The remembered next stop is the monitor's selected waypoint: the monitor sets it to the next stop when
// it is unset or passed, and the ETAs run to it.
int RouteEditingWiring::RememberedStopWaypoint() const { return routeMonitor().state.SelectedWaypoint; }

void RouteEditingWiring::SetRememberedStopWaypoint(int index) { routeMonitor().state.SelectedWaypoint = index; }

// Moves both remembered waypoints down by one, for example from 4 to 3. A value of 0 or below
// stays, so neither can become negative here.
void RouteEditingWiring::DecrementRememberedStopWaypoints() {
    int& selected = routeMonitor().state.SelectedWaypoint;
    if (selected > 0) --selected;
    int& second = objectEditState().SecondSelectedWaypoint;
    if (second > 0) --second;
}

int RouteEditingWiring::DraggedWaypointRow() const {
    // The grabbed point is 1-based, as the grid's rows are; only a route being edited drags waypoints.
    const int grabbed = objectEditState().GrabbedPoint;
    // Unlike Tools(), which turns a grabbed point 5 into index 4, this returns 5 itself. Line
    // operation 3 is left out even while a route is being edited.
    if (grabbed < 1 || EditedRoute()->state != 3 || chartInputState().LineOperation == 3) return -1;
    return grabbed;
}

// Reads the rules' state and not the widget, so the answer is right even before refresh has run.
bool RouteEditingWiring::RouteButtonDown() const { return routeBar().buttons().RouteBtn.down; }

// Shares its field with RememberedStopWaypoint, so setting either one changes both.
int RouteEditingWiring::EtaTargetWaypoint() const { return routeMonitor().state.SelectedWaypoint; }

void RouteEditingWiring::SetEtaTargetWaypoint(int index) { routeMonitor().state.SelectedWaypoint = index; }

// ---- colours, language, past track ---------------------------------------------------------------------

RouteEditingColours RouteEditingWiring::Colours() const {
    RouteEditingColours c;
    const UiColourSet& ui = UiColourScheme();
    // Before the first scheme was built the standard colours stand.
    if (std::all_of(ui.SystemColours.begin(), ui.SystemColours.end(), [](UiColour v) { return v == 0; })) return c;
    // rgbOf swaps the outer bytes: 0x0000FFFF becomes 0xFFFF00.
    c.greyText = rgbOf(ui.sys(SysColour::GrayText));
    // The highlighted row and the anchor cells take the scheme's yellow and red (after dark their dim
    // versions, no brighter than the scheme allows, so that the row does not glare at night), each with a
    // text that reads on it; the route defaults' grey is moved just far enough to read on the grid and on
    // both marks (the system grey is as dark as the grid's own colour after dark).
    const int scheme = ui.Scheme;
    // The backgrounds are dimmed first, because each text colour below is chosen against the
    // background as it will be shown. These values stay in the scheme's byte order until rgbOf
    // converts the result.
    const UiColour highlight = DimmedForScheme(ui.StatePairs[2].Background, scheme);
    const UiColour anchor = DimmedForScheme(ui.StatePairs[0].Background, scheme);
    const UiColour window = ui.sys(SysColour::Window);
    c.highlight = rgbOf(highlight);
    c.highlightRowText = rgbOf(LegibleOn(ui.StatePairs[2].Text, {highlight}));
    c.anchor = rgbOf(anchor);
    c.anchorText = rgbOf(LegibleOn(ui.StatePairs[0].Text, {anchor}));
    c.defaultText = rgbOf(LegibleOn(ui.sys(SysColour::GrayText), {window, highlight, anchor}));
    c.highlightPanel = rgbOf(ui.AlertPairs[16].Background);   // as the main window's current-speed button
    c.highlightText = rgbOf(ui.AlertPairs[16].Text);
    c.buttonFace = rgbOf(ui.sys(SysColour::BtnFace));
    c.buttonText = rgbOf(ui.sys(SysColour::BtnText));
    c.window = rgbOf(ui.sys(SysColour::Window));
    c.windowText = rgbOf(ui.sys(SysColour::WindowText));
    c.selection = rgbOf(ui.sys(SysColour::Highlight));
    c.selectionText = rgbOf(ui.sys(SysColour::HighlightText));
    return c;
}

bool RouteEditingWiring::NorwegianLanguage() const {
    // The language is recognised by the text of the selected entry, so a change to that entry's
    // wording has to be made here too. Without the box the answer is false.
    return m_form.cmbLanguage && m_form.cmbLanguage->currentText() == QLatin1String("norsk");
}

// Read from the settings image on each call, so a changed setting counts at the next one.
bool RouteEditingWiring::PastTrackTimeMarksOn() const { return settingsImage().get(PastTrackFields::TrackShowMarks); }

bool RouteEditingWiring::SecondaryPastTrackShown() const {
    return settingsImage().get(PastTrackFields::SecondTrackVisible);
}

}  // namespace orveld
