#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/WpPanel.h"
#include <QtWidgets/QPushButton>

#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/CheckWpPanel.h"
#include "chartprogram/mainwindow/SettingsTabs.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/userobjects/QueryDlgModel.h"
#include "chartprogram/userobjects/RoutePointNumbers.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orveld {

namespace {
constexpr int kRouteFileDelayTicks = 6;   // ten-second ticks: the route file is written a minute later
}

RouteEditingWiring::RouteEditingWiring(TForm1& form) : m_form(form) {
    setRouteEditingHost(this);
    setCatalogueWindows(this);
}

RouteEditingWiring::~RouteEditingWiring() {
    if (&routeEditingHost() == this) setRouteEditingHost(nullptr);
    if (&catalogueWindows() == this) setCatalogueWindows(nullptr);
    delete m_picture;
}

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
    QObject::connect(m_pictureRemove, &QPushButton::clicked, m_picture, [this] {
        const os::MessageResult answer = os::showMessageBox("Remove the link to this picture?", "Picture",
                                                            os::MessageIcon::Question, os::MessageButtons::YesNo);
        if (answer != os::MessageResult::Yes) return;
        m_picture->hide();
        queryDlgModel().RemovePictureLink();
    });
}

bool RouteEditingWiring::ShowPicture(const std::string& link) {
    // Only a picture that decodes is shown; the caller reports and unlinks anything else.
    QImageReader reader(QString::fromStdString(os::mapPath(link).string()));
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return false;
    buildPictureWindow();
    const QSize room = m_form.size() * 3 / 4;
    QPixmap picture = QPixmap::fromImage(image);
    if (picture.width() > room.width() || picture.height() > room.height())
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_pictureImage->setPixmap(picture);
    m_picture->setWindowTitle(QString::fromStdString(link));
    m_picture->adjustSize();
    m_picture->show();
    m_picture->raise();
    return true;
}

void RouteEditingWiring::HidePicture() {
    if (m_picture) m_picture->hide();
}

bool RouteEditingWiring::PictureVisible() const { return m_picture && m_picture->isVisible(); }

void RouteEditingWiring::SetPictureRemoveCaption(std::string_view caption) {
    buildPictureWindow();
    m_pictureRemove->setText(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
}

void RouteEditingWiring::buildMenu(QMenu* route) {
    route->addSeparator();
    const auto button = [this, route](const char* caption, const char* name, void (RouteEditingWiring::*click)(bool)) {
        QAction* a = route->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        QObject::connect(a, &QAction::triggered, &m_form, [this, click](bool down) { (this->*click)(down); });
        return a;
    };
    btnRouteCalc = button("Route editor", "btnRouteCalc", &RouteEditingWiring::btnRouteCalcClick);
    btnPosition = button("Position", "btnPosition", &RouteEditingWiring::btnPositionClick);
    btnSar = button("S.A.R.", "btnSar", &RouteEditingWiring::btnSarClick);
    btnEta = button("WP ETAs", "btnEta", &RouteEditingWiring::btnEtaClick);
}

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
    if (down && (r.state == 0 || r.id == 0)) down = false;
    if (btnRouteCalc) btnRouteCalc->setChecked(down);
    showWindow(m_wpDlg, down);
}

void RouteEditingWiring::btnPositionClick(bool down) {
    showWindow(m_positionDlg, down);
    // The buttons follow the dialog (without one there is nothing to show).
    syncPositionButtons(m_positionDlg && m_positionDlg->isVisible());
}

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
    if (m_form.MapPanel) m_form.MapPanel->update();
}

void RouteEditingWiring::RequestRouteFileWrite() { userDataState().replay.routeSavedCountdown = kRouteFileDelayTicks; }

int RouteEditingWiring::RouteReplicationHoldOff() const { return userDataState().routes.replicationCountdown; }

void RouteEditingWiring::SetRouteReplicationHoldOff(int ticks) { userDataState().routes.replicationCountdown = ticks; }

bool RouteEditingWiring::VideoSwitched() const { return m_form.MonitorVideoSwitched; }

void RouteEditingWiring::RestoreMonitorVideoInput() { m_form.RestoreMonitorVideoInput(); }

MainFrameGeometry RouteEditingWiring::Frame() const {
    MainFrameGeometry g;
    const QRect frame = m_form.geometry();
    g.left = frame.left();
    g.top = frame.top();
    g.width = frame.width();
    g.height = frame.height();
    if (m_form.MapPanel) {
        g.chartPanelWidth = m_form.MapPanel->width();
        g.mainPanelLeft = m_form.MapPanel->mapTo(&m_form, QPoint(m_form.MapPanel->width(), 0)).x();
    }
    if (const QScreen* screen = m_form.screen()) g.screenWidth = screen->geometry().width();
    return g;
}

bool RouteEditingWiring::CursorPosition(int& x, int& y) const {
    const QPoint p = QCursor::pos();
    x = p.x();
    y = p.y();
    return true;
}

void RouteEditingWiring::MoveCursor(int x, int y) { QCursor::setPos(x, y); }

bool RouteEditingWiring::ChartAvailable() const { return MainChartView() != nullptr; }

GeoPoint RouteEditingWiring::ChartCentre() const { return MainChartCentre().value_or(GeoPoint{}); }

bool RouteEditingWiring::SetChartCentre(GeoPoint centre) {
    MapView* view = MainChartView();
    if (view == nullptr) return false;
    const bool moved = !(ChartCentre() == centre);
    view->SetCenter(&centre);
    RequestOverlayRedraw();
    return moved;
}

bool RouteEditingWiring::IsGeoPointVisible(GeoPoint point) const {
    const MapView* view = MainChartView();
    return view == nullptr || view->IsGeoPointVisible(point);
}

bool RouteEditingWiring::GeoToScreenPoint(GeoPoint point, int& x, int& y) const {
    const MapView* view = MainChartView();
    QPoint p;
    if (view == nullptr || !view->GeoToScreenPoint(point, &p)) return false;
    x = p.x();
    y = p.y();
    return true;
}

bool RouteEditingWiring::RenumberRoutePoints(int pointIndex, bool insert) {
    return orveld::RenumberRoutePoints(*EditedRoute(), pointIndex, insert, m_moving);
}

void RouteEditingWiring::ReleaseRouteCalcButton() {
    if (btnRouteCalc) btnRouteCalc->setChecked(false);
}

void RouteEditingWiring::ReleasePositionButtons() { syncPositionButtons(false); }

void RouteEditingWiring::RefreshEtaLabel() { m_form.txWpEtaClick(false); }

void RouteEditingWiring::TogglePositionDialog() {
    btnPositionClick(!(m_positionDlg && m_positionDlg->isVisible()));
}

void RouteEditingWiring::ReleaseSarButton() {
    if (btnSar) btnSar->setChecked(false);
}

void RouteEditingWiring::SetEtaButtonLowered(bool lowered) {
    if (btnEta) btnEta->setChecked(lowered);
}

GeoPoint RouteEditingWiring::OwnShipPosition() const { return ownShipState().positionSlot[0].position; }

double RouteEditingWiring::SpeedOverGroundKnots() const { return ownShipState().positionSlot[0].sog; }

}  // namespace orveld

namespace orveld {

void RouteEditingWiring::RtOkExecute() {
    routeBar().RtOkExecute(false);
    if (RouteBarWiring* bar = m_form.routeBarWiring()) bar->refresh();
}

void RouteEditingWiring::RtEditExecute() {
    routeBar().RtEditExecute(false);
    if (RouteBarWiring* bar = m_form.routeBarWiring()) bar->refresh();
}

void RouteEditingWiring::PressRouteEditButton() {
    routeBar().buttons().btnChangeRt.down = true;
    if (RouteBarWiring* bar = m_form.routeBarWiring()) bar->refresh();
}

ChartToolState RouteEditingWiring::Tools() const {
    ChartToolState t;
    const RouteBar& bar = routeBar();
    t.routeBarVisible = bar.shown();
    const RouteBarButtons& b = bar.buttons();
    t.routeEditButtonDown = b.btnDrawRt.down || b.btnDrawPlusRt.down || b.btnChangeRt.down;
    return t;
}

int RouteEditingWiring::CheckWpFrom() const { return m_form.pnChkWp ? m_form.pnChkWp->From() : -1; }

int RouteEditingWiring::CheckWpTo() const { return m_form.pnChkWp ? m_form.pnChkWp->To() : -1; }

void RouteEditingWiring::SetCheckWpRange(int from, int to) {
    if (m_form.pnChkWp) m_form.pnChkWp->SetRange(from, to);
}

bool RouteEditingWiring::CheckWpPanelShown() const { return m_form.pnChkWp && !m_form.pnChkWp->isHidden(); }

void RouteEditingWiring::ShowCheckWpPanel(bool shown) { m_form.ShowCheckWpPanel(shown); }

int RouteEditingWiring::CheckWpSpeed10() const { return settingsTabState().udChkWp; }

void RouteEditingWiring::UpdateCheckWpPanel(int speed10) { m_form.UpdateCheckWpPanel(speed10); }

}  // namespace orveld
