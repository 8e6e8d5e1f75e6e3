// TForm1: the check-waypoint panel and its calls from the chart clicks, the route editor, the ETA list,
// the speed field and the supervision's minute step; the help panel; the reset to the standard display; the
// "Camera control" box, the camera controller's supervision step and the camera layers' inputs.
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/InfoWindowsWiring.h"

#include "chartprogram/mainwindow/CameraControl.h"
#include "chartprogram/mainwindow/ColourSchemeControls.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/CheckWpPanel.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/WpPanel.h"
#include "chartprogram/common/LanguageTexts.h"
#include "platform/os/TextCodec.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/userobjects/TSymbDlg.h"
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/SettingsTabs.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/userobjects/EtaListModel.h"
#include "platform/os/Clock.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orveld {

namespace {

// A port other than 0 on this sensor slot makes the camera box usable even without a camera
// controller.
constexpr int kCameraSensorSlot = 27;
constexpr int kDeadReckoningSlot = 0;      // dead reckoning by key starts with the default (first) sensor
constexpr int kNavtexCautionAlert = 1032;  // new NAVTEX message
constexpr int kNavtexCautionSource = 2032;
constexpr int kHelpPanelWidth = 260;

// The camera's values from where they live: the box's flag, the controller's report, the overlay's aim point
// and texts, the chart input's followed target and pan reset.
CameraValues gatherCamera(const ChartInput* input) {
    // A working copy: ckCameraClick and CameraControllerTick gather it, let the camera logic
    // change it, then hand it to scatterCamera. A direct write to the same state between the two
    // calls would be overwritten.
    CameraValues c;
    const SupervisionState& sv = mainWindowState().supervision;
    const OverlayState& st = overlayContext().state;
    c.CameraOn = bearingToolState().CameraOn;
    c.Status = sv.CameraState;
    c.FieldOfView = sv.CameraFieldOfView;
    c.Pan = sv.CameraPan;
    c.Tilt = sv.CameraTilt;
    c.AimPos = st.CameraAimPos;
    c.AimScreen = st.CameraTargetScreen;
    c.ObjectText1 = st.CameraObjectText1;
    c.ObjectText2 = st.CameraObjectText2;
    // Without a chart input the target and the pending pan reset keep the defaults of
    // CameraValues.
    if (input != nullptr) {
        c.Target = input->state().CameraTarget;
        c.PanResetPending = input->state().CameraPanResetPending;
    }
    return c;
}

// Puts the working copy back where gatherCamera read it. The two object texts are not written
// back, so a change made to them in the copy is lost here.
void scatterCamera(const CameraValues& c, ChartInput* input) {
    SupervisionState& sv = mainWindowState().supervision;
    OverlayState& st = overlayContext().state;
    bearingToolState().CameraOn = c.CameraOn;
    sv.CameraState = c.Status;
    sv.CameraFieldOfView = c.FieldOfView;
    sv.CameraPan = c.Pan;
    sv.CameraTilt = c.Tilt;
    st.CameraAimPos = c.AimPos;
    st.CameraTargetScreen = c.AimScreen;
    if (input != nullptr) {
        ChartInput::State& is = input->mutableState();
        is.CameraTarget = c.Target;
        is.CameraPanResetPending = c.PanResetPending;
        // The chart input keeps its own copy of the aim point and its screen position. Both are
        // set here together with the overlay's, so that the two cannot differ after a camera step.
        is.CameraAimPos = c.AimPos;
        is.CameraTargetScreenX = c.AimScreen.x();
        is.CameraTargetScreenY = c.AimScreen.y();
    }
}

}  // namespace

// Creates the panel hidden and connects its speed controls to the panel's texts and to a visible
// ETA list. The settings tabs must exist by now: without them the typed speed and its hook are
// left unconnected.
void TForm1::buildCheckWpPanel() {
    pnChkWp = new CheckWpPanel(m_body);
    pnChkWp->hide();
    connect(pnChkWp, &CheckWpPanel::speedChanged, this, [this](int position) {
        UpdateCheckWpPanel(position);
        if (etaListModel().visible) etaListModel().Update();
    });
    if (m_settingsTabs) {
        connect(pnChkWp, &CheckWpPanel::speedTyped, this,
                [this](const QString& text) { m_settingsTabs->settings().edChkWpKeyUp(text.toStdString()); });
        // The way back for a typed speed: edChkWpKeyUp takes the text, and this hook carries the
        // resulting position to the same refresh as speedChanged above.
        m_settingsTabs->settings().hooks().CheckWaypointSpeedChanged = [this](int position) {
            UpdateCheckWpPanel(position);
            if (etaListModel().visible) etaListModel().Update();
        };
    }
    // Every minute the shown panel's arrival times follow the clock and the ship.
    supervision().hooks().MinuteRouteEditor = [this] {
        // No speed control was moved here, so -1 is passed in place of a speed position. isHidden
        // tells the panel's own state, whereas isVisible would also be false while a parent window
        // is hidden.
        if (pnChkWp != nullptr && !pnChkWp->isHidden()) UpdateCheckWpPanel(-1);
    };
}

// With withSender true this is a real click, which steps the time base and refreshes a shown
// check-waypoint panel. With false the label is just brought in line with the current base.
// Without the ETA list window neither happens.
void TForm1::txWpEtaClick(bool withSender) {
    if (!m_routeEditing || m_routeEditing->window("TEtaList") == nullptr) return;
    EtaListModel& eta = etaListModel();
    if (withSender) {
        eta.StepTimeBase();
        if (pnChkWp != nullptr && !pnChkWp->isHidden()) UpdateCheckWpPanel(-1);
    }
    WpPanel* panel = MainWindowWpPanel();
    if (panel == nullptr || panel->txWpEta == nullptr) return;
    // The caption for a time base other than 1 or 2.
    QString text = QStringLiteral("ETA:");
    if (eta.timeBase == 1) {
        text = QStringLiteral("ETA (UTC):");
    } else if (eta.timeBase == 2) {
        // The zone is stored as a signed byte.
        const int zone = static_cast<std::int8_t>(settingsImage().get(SettingsFields::wp_t_eta));
        // The number brings its own minus but no plus, so the plus is written out: a zone of 2
        // gives "ETA (+2):", 0 gives "ETA (+0):", and a stored byte of 253 reads as -3 and gives
        // "ETA (-3):".
        text = zone >= 0 ? QStringLiteral("ETA (+%1):").arg(zone) : QStringLiteral("ETA (%1):").arg(zone);
    }
    if (panel->txWpEta->text() != text) panel->txWpEta->setText(text);
}

void TForm1::btnWpEtaClick() {
    if (!m_routeEditing) return;
    QWidget* list = m_routeEditing->window("TEtaList");
    if (list == nullptr) return;
    // The argument is the wanted state, the opposite of the present one, so repeated clicks open
    // and close the list.
    m_routeEditing->btnEtaClick(!list->isVisible());
}

// A click (withSender true) flips the stored wp_eta_curr setting and updates a visible ETA list.
// The rest makes the button show the setting, so a call with false can restore its text and
// colours without changing the choice.
void TForm1::btnWpSpdClick(bool withSender) {
    namespace F = SettingsFields;
    if (withSender) {
        // The setting changes before the panel is looked up, so the click counts even when there
        // is no button to repaint.
        settingsImage().set(F::wp_eta_curr, !settingsImage().get(F::wp_eta_curr));
        if (etaListModel().visible) etaListModel().Update();
    }
    WpPanel* panel = MainWindowWpPanel();
    if (panel == nullptr || panel->btnWpSpd == nullptr) return;
    QPushButton* b = panel->btnWpSpd;
    if (settingsImage().get(F::wp_eta_curr)) {
        b->setText(os::toQString(LanguageText("AuxText", "32")));
        const UiColourPair c = UiColourScheme().AlertPairs[16];
        const auto colour = [](UiColour u) { return QColor(RedOf(u), GreenOf(u), BlueOf(u)); };
        QPalette p = b->palette();
        p.setColor(QPalette::Button, colour(c.Background));
        p.setColor(QPalette::ButtonText, colour(c.Text));
        b->setPalette(p);
        b->setAutoFillBackground(true);
    } else {
        b->setText(os::toQString(LanguageText("AuxText", "31")));
        // An empty palette drops the colours set in the other branch, and the button inherits its
        // parent's again.
        b->setPalette(QPalette());
        b->setAutoFillBackground(false);
    }
}

void TForm1::WpPanelClick() {
    // The qualified name is needed: plain WpPanelClick would mean this method and call itself
    // without end. The enlarged flag is read after the call, so the panel is shown in the state
    // that the call leaves.
    orveld::WpPanelClick();
    if (WpPanel* panel = MainWindowWpPanel()) panel->ShowEnlarged(bearingToolState().WpPanelEnlarged);
}

void TForm1::btnPositionClick() {
    if (m_routeEditing) m_routeEditing->TogglePositionDialog();
}

// Gathers the inputs for the waypoint range held by the panel, has the function of the same name
// in the namespace work out the texts, and fills the panel with them. speed10 is a speed position,
// or -1 from callers that have none.
void TForm1::UpdateCheckWpPanel(int speed10) {
    if (pnChkWp == nullptr) return;
    const CheckWpTexts texts = orveld::UpdateCheckWpPanel(GatherCheckWpInputs(speed10, pnChkWp->From(), pnChkWp->To()));
    // A value being typed is not overwritten until the field has been left alone for a moment.
    const std::int64_t now = static_cast<std::int64_t>(os::clock().tickCountMs());
    // Counted from the last key released in the field. At exactly kCheckWpFieldGuardMs after it
    // the field counts as free again.
    const bool fieldFree = now - settingsTabState().LastFieldKeyUp >= kCheckWpFieldGuardMs;
    pnChkWp->Fill(texts, fieldFree);
}

void TForm1::ShowCheckWpPanel(bool shown) {
    if (pnChkWp == nullptr) return;
    // Returns when the panel is already as wanted. For shown = true and a hidden panel, isHidden()
    // is true, the two are equal and the work goes on; for a panel already shown they differ and
    // nothing is laid out again.
    if (pnChkWp->isHidden() != shown) return;
    if (shown) {
        // The field gets its height before adjustSize, which measures the panel with it.
        pnChkWp->edChkWp->setFixedHeight(25);
        pnChkWp->adjustSize();
    }
    pnChkWp->setVisible(shown);
    if (shown) pnChkWp->raise();
    LayoutPanels();
}

void TForm1::HideCheckWpPanel() {
    if (pnChkWp == nullptr) return;
    // The range is cleared even when the panel is already hidden, in which case ShowCheckWpPanel
    // returns without a new layout.
    pnChkWp->SetRange(-1, -1);
    ShowCheckWpPanel(false);
}

// Builds the key help as a frame on m_body, hidden until ShowHelpPanel. The starting height is 44
// * 16 - 7 = 697 pixels. The frame lies in no layout of its own parent here; LayoutPanels is run
// when it is shown or hidden.
void TForm1::buildHelpPanel() {
    F1Panel = new QFrame(m_body);
    F1Panel->setObjectName("F1Panel");
    F1Panel->setFrameShape(QFrame::Panel);
    F1Panel->setFrameShadow(QFrame::Raised);
    F1Panel->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(F1Panel);
    column->setContentsMargins(3, 3, 3, 3);
    gbF1 = new QGroupBox(QStringLiteral("Keys"), F1Panel);
    gbF1->setObjectName("gbF1");
    auto* inner = new QVBoxLayout(gbF1);
    inner->setContentsMargins(4, 4, 4, 4);
    F1Text = new QListWidget(gbF1);
    F1Text->setObjectName("F1Text");
    // Read only: the list is a page of help, not a choice.
    F1Text->setSelectionMode(QAbstractItemView::NoSelection);
    // Without the focus the list cannot take the keyboard from the chart while the help is open.
    F1Text->setFocusPolicy(Qt::NoFocus);
    inner->addWidget(F1Text);
    column->addWidget(gbF1);
    // The language switch sets the height for its 42 lines; until then the panel has room for them.
    F1Panel->setFixedSize(kHelpPanelWidth, 44 * 16 - 7);
    F1Panel->hide();
}

// Asks for the panel's own hidden flag, so the answer does not depend on whether the main window
// itself is on the screen.
bool TForm1::HelpPanelShown() const { return F1Panel != nullptr && !F1Panel->isHidden(); }

void TForm1::ShowHelpPanel(bool shown) {
    if (F1Panel == nullptr) return;
    if (shown) {
        F1Panel->show();
        F1Panel->raise();
    } else {
        F1Panel->hide();
    }
    LayoutPanels();
}

void TForm1::HelpToggle() { ShowHelpPanel(!HelpPanelShown()); }

void TForm1::ResetToStandardDisplay() {
    // Holds the chart's redraws until EndUpdate below, so that the many changes are drawn
    // together. The two calls must stay paired, which is why the steps between them run inside a
    // try block that lets no exception out.
    if (m_map) m_map->BeginUpdate();
    try {
        // 1. The scroll panel and the tool windows; the windows of parts not in this program are simply absent.
        if (QWidget* scroll = findChild<QWidget*>(QStringLiteral("pnScroll")); scroll && !scroll->isHidden()) scroll->hide();
        if (m_routeEditing) {
            if (QWidget* position = QtLanguageTargets::window("TPositionDlg"); position && position->isVisible())
                m_routeEditing->TogglePositionDialog();   // its buttons follow
        }
        if (QWidget* legend = QtLanguageTargets::window("TLegend"); legend && legend->isVisible()) btnLegendClick();
        if (m_alarmList && m_alarmList->isVisible()) {
            m_alarmList->hide();
            // The list is hidden directly, without btnAlertClick, so the button has to be released
            // here. setChecked emits no clicked signal, so the handler does not run and open the
            // list again.
            if (btnAlert) btnAlert->setChecked(false);
        }
        for (const char* form : {"TAisDbDlg", "TAlarmDlg", "TAPForm", "TArpaDlg", "TCM93Inspector", "TDavodoAIOInspector",
                                 "TDockingForm", "TMarCalc", "TQueryDlg", "TRadarDlg", "TReplayDlg", "TSarDlg", "TSetupPort",
                                 "TSymbDlg", "TTideWin", "TTrackDlg", "TWpDlg", "TAisListDlg", "TBrgList", "TZocDlg",
                                 "TPiracyInfo", "TNavtexDlg", "TWeatherDlg2", "TViewGroupsDlg"})
            if (QWidget* w = QtLanguageTargets::window(form); w && w->isVisible()) w->hide();
        if (pnChkWp != nullptr && !pnChkWp->isHidden()) HideCheckWpPanel();
        if (HelpPanelShown()) ShowHelpPanel(false);
        // 2. A hidden data panel or tool bar comes back.
        if (ckHideX != nullptr && ckHideX->isChecked()) {
            // setChecked does not emit clicked, so the handler is called by hand with the box as
            // its sender. The box must be cleared first, since it is the state the handler is to
            // apply. The tool bar's box below follows the same order.
            ckHideX->setChecked(false);
            ckHideXClick(ckHideX);
        }
        if (ckHide != nullptr && ckHide->isChecked()) {
            ckHide->setChecked(false);
            ckHideClick(ckHide);
        }
        // 3. The radar overlay and the target and NAVTEX button pairs go up (their handlers run).
        for (const char* name : {"RadarBtn", "AisBtn", "Arpa1Btn", "Arpa2Btn", "NavtexBtn"})
            if (QToolButton* b = toolButton(name); b && b->isChecked()) b->click();
        // 4. The open bars end as their OK buttons do: twice while an editing operation is busy.
        for (int pass = 0; pass < 2; ++pass) {
            // Read again on each pass. The first command is always sent; the second follows only
            // if an edit is still busy after it.
            const bool busy = chartInputState().EditBusy;
            if (pass == 1 && !busy) break;
            executeInputCommand("EndToolBars");
        }
        // 5. Every supplementary data set of every chart database off (the change stored); a shown
        // supplementary-data window closes through its button.
        if (m_mapManager) {
            for (const ChartDatabaseEntry& e : m_chartDatabases) {
                std::vector<TMapSupplementaryData> sets;
                m_mapManager->GetSupplementaryData(e.name, &sets);
                // Sets that are already off are passed over, so their stored state is not written
                // again.
                for (const TMapSupplementaryData& set : sets)
                    if (set.visible) (void)m_mapManager->SetSupplementaryDataVisible(e.name, set.number, false, true);
            }
        }
        if (QWidget* sup = QtLanguageTargets::window("TSupplementaryDlg"); sup && sup->isVisible() && btnSupData) btnSupData->click();
        // 6. North up.
        if (DispMode != nullptr && (DispMode->currentIndex() != 0 || mainWindowState().DispModeIndex != 0)) {
            // Both mode boxes are set with their signals blocked, so the change runs once, through
            // DispModeChange below. QSignalBlocker accepts a null pointer and can therefore stand
            // before the test of c.
            for (QComboBox* c : {DispMode, DispMode2}) {
                const QSignalBlocker quiet(c);
                if (c) c->setCurrentIndex(0);
            }
            if (m_colours) m_colours->DispModeChange(0);
        }
    } catch (...) {
        // The update bracket below still closes, so that the view redraws.
    }
    // Reached after an exception too. Leaving it out on any path would leave the chart in its
    // update state.
    if (m_map) m_map->EndUpdate(false);
    LayoutPanels();
}

// Adds the camera box to the safety page, which buildServiceControls must have made before, and
// lets the supervision call CameraControllerTick through its CameraStep hook.
void TForm1::buildCameraControl() {
    ckCamera = new QCheckBox(QStringLiteral("Camera control"), TabSafety);
    ckCamera->setObjectName(QStringLiteral("ckCamera"));
    // Goes in before the page's last item, the stretch. With just the standby box and the stretch,
    // count() is 2 and the camera box is inserted at 1, between them.
    if (auto* safety = qobject_cast<QVBoxLayout*>(TabSafety->layout())) safety->insertWidget(std::max(0, safety->count() - 1), ckCamera);
    // clicked, not toggled: the setChecked calls in ckCameraClick and CameraControllerTick must
    // not start this handler again.
    connect(ckCamera, &QCheckBox::clicked, this, &TForm1::ckCameraClick);
    supervision().hooks().CameraStep = [this] { CameraControllerTick(); };
}

namespace {

CameraInputs cameraInputs(MapView* map, int width, int height) {
    CameraInputs in;
    const MainWindowState& w = mainWindowState();
    in.OwnShipPos = w.own.OwnShipPos;
    in.OwnCourse = ownShipState().courseInUse;
    in.PixelsPerNm = chartDisplayValues().PixelsPerNm;
    in.BoxWidth = width;
    in.BoxHeight = height;
    // The function keeps the bare map pointer, so the inputs must not outlive the map. Without a
    // map the conversion reports failure and leaves the point as it was.
    in.toScreen = [map](GeoPoint g, QPoint* p) { return map != nullptr && map->GeoToScreenPoint(g, p); };
    return in;
}

}  // namespace

// Switches the camera on or off: the state is gathered, changed by the function of the same name
// in the namespace, and scattered again before the overlay is redrawn.
void TForm1::ckCameraClick(bool on) {
    CameraValues c = gatherCamera(m_input.get());
    // A quarter of the chart box's smaller side ahead.
    const QSize box = MapPanel != nullptr ? MapPanel->size() : QSize();
    // The click works with the size of the chart panel, while the regular step uses the stored
    // screen size. Without a panel the QSize above is invalid and gives -1 by -1.
    orveld::ckCameraClick(on, CameraControllerFromLibraries(), c, cameraInputs(m_map.get(), box.width(), box.height()));
    // Brings the box in line when the call did not come from a click on it.
    if (ckCamera != nullptr && ckCamera->isChecked() != on) ckCamera->setChecked(on);
    scatterCamera(c, m_input.get());
    requestFlags().OverlayRedrawRequest = true;
}

// The supervision's camera step. It keeps the box's enabled state up to date even while the camera
// is off, then runs the controller only if one is present and the camera is on.
void TForm1::CameraControllerTick() {
    const CameraControllerApi api = CameraControllerFromLibraries();
    if (ckCamera != nullptr) {
        // The box can be used with a camera on its sensor port or with the camera controller.
        const bool usable = settingsImage().sensorSlot(kCameraSensorSlot).port != 0 || api.present();
        if (ckCamera->isEnabled() != usable) ckCamera->setEnabled(usable);
    }
    if (!api.present() || !bearingToolState().CameraOn) return;
    CameraValues c = gatherCamera(m_input.get());
    const MainWindowState& sw = mainWindowState();
    const CameraStepResult r = CameraControllerStep(api, c, cameraInputs(m_map.get(), sw.ScreenWidth, sw.ScreenHeight));
    // Written back before the result is looked at, so the new state is kept also when the step
    // reports an error or asks for the box to be cleared.
    scatterCamera(c, m_input.get());
    // This clears the mark alone. ckCameraClick does not run, so the camera state stays as the
    // step left it.
    if (r.uncheck && ckCamera != nullptr) ckCamera->setChecked(false);
    // A negative code means no error; 0 is reported like the positive ones.
    if (r.errorCode >= 0) {
        // Not modal: the supervision must go on while the box is open.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Camera control error!"),
                                    QStringLiteral("Errorcode: %1").arg(r.errorCode), QMessageBox::Ok, this);
        // open() returns at once, so the box cannot be a local variable; it deletes itself when
        // closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        box->open();
    }
}

// A toggle. The first press starts dead reckoning at the centre of the main chart; the next one
// ends it, removes the ship from both charts and hides the panel.
void TForm1::DeadReckoningKey() {
    MainWindowState& w = mainWindowState();
    DataPanels& p = dataPanels();
    // Ending is tested first, so a run started by this key can still be stopped after a position
    // has been received, which would block a new start below.
    if (m_drKeyStarted) {
        m_drKeyStarted = false;
        w.own.DrSlot = -1;
        w.own.DrCourseLetter = 'X';
        w.own.DrSpeedLetter = 'X';
        p.setVisible(p.pnDR, false);
        for (MapView* view : {m_map.get(), m_mini.get()})
            if (view != nullptr) view->ClearOwnShip();
        requestFlags().OverlayRedrawRequest = true;
        LayoutPanels();
        return;
    }
    if (requestFlags().PositionReceived || m_ownShip == nullptr) return;
    const std::optional<GeoPoint> centre = MainChartCentre();
    // Without a chart centre there is no starting position. m_drKeyStarted stays false, so the
    // next press tries again.
    if (!centre) return;
    m_ownShip->StartDeadReckoning(*centre, kDeadReckoningSlot);
    m_drKeyStarted = true;
    m_ownShip->ShowDeadReckoningPanel();
    requestFlags().OverlayRedrawRequest = true;
    LayoutPanels();
}

void TForm1::NavtexBtnClick(bool down) {
    bearingToolState().NavtexMarksShown = down;
    // The NAVTEX window shows while the button is down; releasing it also acknowledges the new-message caution.
    ShowNavtexWindow(down);
    if (!down && m_alarms) m_alarms->ClearAlert(kNavtexCautionSource, kNavtexCautionAlert);
    requestFlags().OverlayRedrawRequest = true;
}

// Opens or closes the pages of the main panel and sets the Tools buttons of both bars to the same
// state.
void TForm1::ToolsExecute(bool down) {
    for (const char* name : {"ToolBtn", "ToolBtn2"})
        if (QToolButton* b = toolButton(name); b && b->isChecked() != down) {
            // The signals are blocked so that setting the other button does not run the command a
            // second time.
            const QSignalBlocker quiet(b);
            b->setChecked(down);
        }
    // A pending delete is not left chosen for the next time the pages open.
    DataTabState& d = dataTabState();
    // The index is checked against both ends of the list before it is used, as it may be negative
    // when nothing is chosen.
    if (m_settingsTabs && d.functionItem >= 0 && d.functionItem < static_cast<int>(d.functionItems.size()) &&
        d.functionItems[static_cast<std::size_t>(d.functionItem)] == "Delete") {
        m_settingsTabs->data().rgDataDataClick(1);
        m_settingsTabs->Refresh();
    }
    if (!PageControl) return;
    if (down) {
        // The fields get their height before the pages' minimum size is measured below.
        for (QLineEdit* e : PageControl->findChildren<QLineEdit*>()) e->setFixedHeight(25);
        // setFixedHeight also sets the minimum height, so the pages grow but do not shrink again.
        // From a height of 110, a hint of 160 gives 160, and a later hint of 140 leaves it at 160.
        PageControl->setFixedHeight(std::max(PageControl->minimumHeight(), PageControl->minimumSizeHint().height()));
    }
    PageControl->setVisible(down);
    if (down) {
        PageControl->raise();
        // Puts the mouse pointer on the opened pages, 60 pixels from the main panel's left edge
        // and 10 below the pages' top.
        QCursor::setPos(MainPanel->mapToGlobal(QPoint(60, PageControl->mapTo(MainPanel, QPoint(0, 0)).y() + 10)));
    }
    requestFlags().OverviewFitPending = true;
}

// One key both opens and ends a bar, the line bar when lines is true and the symbol bar otherwise.
// The shown flag of that bar decides which.
void TForm1::SymbolKey(bool lines) {
    SymbolLineBars& bars = symbolLineBars();
    if (lines ? bars.state.lineBarShown : bars.state.symbolBarShown) {
        if (lines) {
            // The OK button is marked as down first, because no real click has set it. The execute
            // call is then made twice without asking whether an edit is busy, unlike the loop in
            // ResetToStandardDisplay.
            bars.state.btnLiOkDown = true;
            bars.LiOkExecute(false);
            bars.LiOkExecute(false);
        } else {
            bars.state.btnSyOkDown = true;
            bars.SyOkExecute(false);
            bars.SyOkExecute(false);
        }
    } else {
        TSymbDlg* dialog = nullptr;
        // The cast assigns dialog on each turn and the loop stops at the first match, so after a
        // search without one dialog is null again.
        for (QWidget* w : QApplication::topLevelWidgets())
            if ((dialog = qobject_cast<TSymbDlg*>(w)) != nullptr) break;
        if (dialog != nullptr) {
            if (lines) dialog->btnEditLineClick();
            else dialog->btnEditSymbClick();
        } else if (m_objectLayer) {
            m_objectLayer->ShowBar(lines ? ToolBarId::LineBar : ToolBarId::SymbBar);
        }
        // Drawing starts whether the bar came from the dialog or from the object layer.
        if (lines) bars.LiDrawExecute();
        else bars.sy_drawExecute();
    }
    // The steps above change the bars' state; the widgets are brought in line with it here.
    if (m_symbolBars) m_symbolBars->sync();
    requestFlags().OverlayRedrawRequest = true;
}

namespace {

// The screen test's view: its centre (chart-engine units), its scale and the second user display set's items.
constexpr GeoPoint kScreenTestCentre{-60248650, 179440151};
constexpr double kScreenTestScale = 9000;
constexpr int kScreenTestDisplayItems[] = {0, 2, 4, 7, 14};

QColor qtColour(UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace

void TForm1::buildScreenTest() {
    // A child of the main window itself, not of m_body, so that it can cover the bars and panels
    // as well. It is in no layout, which is why ScreenTestPaint and ScreenTestEnterLeave set its
    // geometry themselves.
    pnScrTst = new QFrame(this);
    pnScrTst->setObjectName(QStringLiteral("pnScrTst"));
    pnScrTst->setAutoFillBackground(true);
    pnScrTst->hide();
    pbScrTst = new QLabel(pnScrTst);
    pbScrTst->setObjectName(QStringLiteral("pbScrTst"));
    pbScrTst->setCursor(Qt::BlankCursor);
    // The chart input must exist before this method runs, or the test's hooks stay unset.
    if (!m_input) return;
    ChartInputHooks& h = m_input->hooks();
    h.ScreenTestPaint = [this](int letter) { ScreenTestPaint(letter); };
    h.HideScreenTestPanel = [this] { pnScrTst->hide(); };
    h.ScreenTestEnterLeave = [this](bool enter) { ScreenTestEnterLeave(enter); };
    h.ScreenTestApply = [this] { ScreenTestApply(); };
}

// Draws one test picture over the whole window: black, with a rectangle in the colour that belongs
// to the letter. Letters outside "A" to "E" are ignored, which also keeps the colour index below
// in range.
void TForm1::ScreenTestPaint(int letter) {
    if (letter < 'A' || letter > 'E') return;
    pnScrTst->setGeometry(rect());
    pbScrTst->setGeometry(pnScrTst->rect());
    pnScrTst->show();
    pnScrTst->raise();
    // At least one pixel each way: an image of size zero is null and cannot be painted on.
    QImage box(pbScrTst->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    box.fill(Qt::black);
    // Four colours of the interface's scheme for "B" to "E".
    const UiColourSet& ui = UiColourScheme();
    // Indexed by letter - 'B': "B" takes entry 0, the alert background, "C" 1, "D" 2 and "E" 3.
    // The order of the entries is therefore fixed by the letters.
    const UiColour colours[] = {ui.AlertPairs[0].Background, ui.SystemColours[static_cast<int>(SysColour::Window)],
                                ui.SystemColours[static_cast<int>(SysColour::BtnFace)],
                                ui.SystemColours[static_cast<int>(SysColour::InfoBk)]};
    QPainter painter(&box);
    // Both corners belong to the rectangle, so it is 400 wide (500 to 899) and 800 high (300 to
    // 1099). "A" is handled apart, since its index would be -1, and leaves the picture all black.
    painter.fillRect(QRect(QPoint(500, 300), QPoint(899, 1099)), letter == 'A' ? QColor(Qt::black) : qtColour(colours[letter - 'B']));
    painter.end();
    pbScrTst->setPixmap(QPixmap::fromImage(box));
}

// Entering covers the window and swaps the "World" base for "ChartletsBase"; leaving brings back
// the bars and panels and swaps the bases again. The chart manager's lock is held during each
// swap.
void TForm1::ScreenTestEnterLeave(bool enter) {
    MainWindowState& w = mainWindowState();
    if (enter) {
        SetAutoButtons(false);
        pnScrTst->setGeometry(rect());
        pbScrTst->setGeometry(pnScrTst->rect());
        pnScrTst->show();
        pnScrTst->raise();
        if (m_mapManager) {
            const std::lock_guard<std::recursive_mutex> lock(*m_managerLock);
            (void)m_mapManager->AddBase("ChartletsBase");
            // Remembers whether "World" was really removed, so that leaving does not add a base
            // that was not open before the test.
            m_worldRemovedForTest = m_mapManager->RemoveBase("World") == 1;
        }
        return;
    }
    // The vertical bar has its own hide box, whose handler is ckHideXClick; the horizontal bar's
    // is ckHideClick. ScreenTestApply chooses in the same way.
    QCheckBox* hide = w.VerticalToolBar ? ckHide2 : ckHide;
    if (hide != nullptr) {
        hide->setChecked(false);
        if (w.VerticalToolBar) ckHideXClick(hide);
        else ckHideClick(hide);
    }
    if (QWidget* bar = w.VerticalToolBar ? ToolBar2 : ToolBar1) bar->show();
    MainPanel->show();
    if (ckHideX != nullptr) {
        ckHideX->setChecked(false);
        ckHideXClick(ckHideX);
    }
    pnScrTst->hide();
    if (m_mapManager) {
        const std::lock_guard<std::recursive_mutex> lock(*m_managerLock);
        if (m_worldRemovedForTest) (void)m_mapManager->AddBase("World");
        (void)m_mapManager->RemoveBase("ChartletsBase");
    }
    // Cleared so that leaving a second time does not add "World" again.
    m_worldRemovedForTest = false;
    requestFlags().AutoFollowRequest = true;
}

// Sets up the view for the test: the tool bar and the data panel are hidden, the chart goes to the
// fixed centre and scale, and the display items and presentation are set. The previous view and
// settings are not stored here.
void TForm1::ScreenTestApply() {
    MainWindowState& w = mainWindowState();
    if (QCheckBox* hide = w.VerticalToolBar ? ckHide2 : ckHide) {
        hide->setChecked(true);
        if (w.VerticalToolBar) ckHideXClick(hide);
        else ckHideClick(hide);
    }
    if (ckHideX != nullptr) {
        ckHideX->setChecked(true);
        ckHideXClick(ckHideX);
    }
    chartInputState().CursorPos = kScreenTestCentre;
    chartInputState().CursorPosValid = true;
    if (m_map) {
        // SetCenter takes a pointer to a point it may write to, so it gets a copy of the constant.
        GeoPoint centre = kScreenTestCentre;
        // The count of seconds since the chart change restarts only if the centre or the scale was
        // accepted.
        if (m_map->SetCenter(&centre)) w.supervision.ChartChangeSeconds = 0;
        if (m_map->SetScale(kScreenTestScale, 0)) w.supervision.ChartChangeSeconds = 0;
    }
    for (const int item : kScreenTestDisplayItems) settingsImage().set(SettingsFields::show_2, item, true);
    if (rbFull1 != nullptr) rbFull1->setChecked(true);
    // Setting the radio button from code emits no clicked signal, so its handler is called
    // directly, after the button shows the new choice.
    rbFull1Click();
    if (btnS52 != nullptr) btnS52->setChecked(true);
    if (m_presentationControls) {
        m_presentationControls->S52Click(true);
        showPresentation();
    }
}

}  // namespace orveld
