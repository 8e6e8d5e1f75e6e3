/*
 * Runs the main window's life cycle: it builds the pages and their models, fills the controls from
 * the settings, writes changes back and shuts everything down in order. The first show reads the
 * settings and starts the monitor timer. From then on edits gather in the shared settings object,
 * and a page change writes them when its modified flag is set; closing writes them regardless. A
 * second shared flag, m_filling, is raised while controls are filled, so that showing a value does
 * not count as an edit. An application-wide event filter also decides which control a mouse wheel
 * may change.
 */
#include "setup/TForm1.h"

#include "chartprogram/chartloader/SetupManager.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"
#include "setup/CalibrationStatus.h"
#include "setup/SetupWidgets.h"
#include "setup/StoreOnLeave.h"
#include "setup/TestSocket.h"
#include "setup/TNmeaLog.h"
#include "setup/TWaitWin.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QWheelEvent>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

namespace orveld::setup {

namespace F = SettingsFields;

TForm1::TForm1(QWidget* parent) : TForm1(Options{}, parent) {}

TForm1::TForm1(Options options, QWidget* parent) : QMainWindow(parent), m_options(options) {
    setObjectName("Form1");
    setWindowTitle(os::toQString(settings.caption));
    // Ports passed in the options stay the caller's; without them the window makes and owns serial
    // ones.
    MonitorPorts* portsIo = m_options.ports;
    if (!portsIo) {
        m_serialPorts = std::make_unique<SerialMonitorPorts>();
        portsIo = m_serialPorts.get();
    }
    // The monitor must exist before the test socket and the log window, which are both built from
    // it.
    monitor = std::make_unique<NmeaMonitor>(settings, *portsIo, m_monitorCalls, &keyboardLibrary);
    WSocket1 = new TestSocket(*monitor, this);
    WaitWin = new TWaitWin(this);
    SetWaitWindow(WaitWin);
    NmeaLog = new TNmeaLog(monitor->log, this);
    NmeaLog->mainWindow = this;
    NmeaLog->headerSource = [this] { return logHeader(); };
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    typedBoxes = new StoreOnLeave(this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    setCentralWidget(PageControl1);
    buildNmeaPage();
    buildSpecificationPage();
    buildTrackPage();
    buildChartPage();

    // The chart-database set-up manager of the program folder; its progress moves the wait window.
    manager = std::make_unique<SetupManager>();
    manager->onProgress = [](int percent) { UpdateWaitProgress(percent); };
    manager->writeUserIniAfterChanges = true;
    manager->ConnectEvents();
    dbPage = std::make_unique<ChartDatabasePage>(manager.get(), [] { return DriveMap::FromSettings(os::programFolder()); });

    // The track-control page shows from the monitor's first tick on.
    PageControl1->setTabVisible(PageControl1->indexOf(TabTrack), false);
    connectHandlers();
    // Installed on the application, the filter sees the events of every widget in the program, so
    // eventFilter checks the window itself and the destructor must take the filter out again.
    qApp->installEventFilter(this);
    resize(1180, 760);
}

// Writes nothing: saving belongs to FormClose. The wait window and the timer are children, which
// the base class deletes only after this class's members are gone, so both are disconnected from
// use here first.
TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    SetWaitWindow(nullptr);
    if (Timer1) Timer1->stop();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window is shown again after each wait (HideWaitWindow). Without m_shown that would read
    // the settings anew and drop changes not yet written.
    if (!m_shown) {
        m_shown = true;
        FormShow(true);
    }
}

void TForm1::showIpCaption() {
    std::string caption = "Orveld / Mirrow ECS Setup,     local Ip:";
    bool network = false;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback()) continue;
        caption += " [" + a.toString().toStdString() + "]";
        network = true;
    }
    if (!network) {
        caption += " [No network connection!]";
        // Must be set before the box is marked, because showExportAddressPlain reads it to choose
        // the colour.
        m_noNetwork = true;
        typedBoxes->mark(edExportAdr1);
    }
    settings.caption = caption;
    setWindowTitle(os::toQString(caption));
}

void TForm1::FormShow(bool withSender) {
    m_filling = true;
    settings.ReadSettings(os::programFolder());
    m_filling = false;
    ShowCalibrationStatus();
    PageControl1->setCurrentWidget(TabSheet1);
    tcNmea->setCurrentIndex(0);
    ShowSettings();
    // Without a sender the stored values are only read and shown again; the caption, the modified
    // flag and the timer stay as they are.
    if (!withSender) return;
    showIpCaption();
    const ChartEngineTool tool = FindChartEngineTool(manager ? manager->keyPath : std::string());
    btnChartTool->setText(os::toQString(tool.ButtonCaption()));
    // Cleared after the controls are filled, so that the first page change does not write settings
    // nobody has edited.
    settings.modified = false;
    if (m_options.startTimer) Timer1->start();
}

void TForm1::showExportAddressPlain(QLineEdit* box) {
    // Without a network the first station's box stays red, as the caption says.
    box->setStyleSheet(m_noNetwork && box == edExportAdr1 ? QString("background-color: #ff0000;") : QString());
    box->setToolTip(QString());
}

// A text its rules refuse is not stored: it stays in its box and the settings keep the earlier
// value.
void TForm1::StoreTypedValues() {
    typedBoxes->commitAll();
    // The spin edits take a typed number on Enter and on leaving; one still being typed is taken here.
    for (const auto& [control, spin] : spins) spin->interpretText();
}

void TForm1::WriteSettings() {
    StoreTypedValues();
    // The export names are not among the boxes shown through typedBoxes, so their text is taken
    // straight from the controls at each write.
    settings.export_id = os::fromQString(edExportId->text());
    settings.export_id2 = os::fromQString(edExportId2->text());
    settings.WriteSettings(os::programFolder());
}

void TForm1::ShowSettings() {
    // The earlier state is put back at the end, so a caller that is itself filling controls stays
    // guarded.
    const bool was = m_filling;
    m_filling = true;
    // Shown afresh (read, restored): what was typed and not stored is dropped with the rest.
    typedBoxes->dropEdits();
    ShowGrid();
    fillInputControls();
    showShipControls();
    showTrackControls();
    showOutputControls();
    edExportId->setText(os::toQString(settings.export_id));
    edExportId2->setText(os::toQString(settings.export_id2));
    typedBoxes->show(edExportAdr1, os::toQString(settings.exportAddress1));
    typedBoxes->show(edExportAdr2, os::toQString(settings.exportAddress2));
    gbMonitor->setVisible(!settings.inhibitMCaT);
    m_filling = was;
}

// A result that is not a refusal shows nothing, so callers can pass on any result unchecked.
void TForm1::refuse(const Refusal& r) {
    if (r.refused()) os::showMessageBox(r.text, r.caption, os::MessageIcon::Warning);
}

void TForm1::PageControl1Change(int index) {
    // Leaving a page accepts what was typed on it.
    StoreTypedValues();
    QWidget* page = PageControl1->widget(index);
    monitor->nmeaPageActive = page == TabSheet1;
    if (page == TabTrack) {
        m_filling = true;
        cbWpWarning->clear();
        for (const auto& item : ShipDataModel::WaypointWarningItems(settings.autopilotType())) cbWpWarning->addItem(os::toQString(item));
        // The entries follow the autopilot: the drop-down is made as wide as the longest of them, which
        // the page's layout would otherwise squeeze.
        cbWpWarning->setMinimumWidth(cbWpWarning->sizeHint().width());
        showWaypointWarning();
        m_filling = false;
    }
    if (page == TabSheet1) TabSheet1Show();
    if (page == TabDB) {
        dbPages->setCurrentWidget(TabDBMain);
        TabDBMainShow();
        ShowCalibrationStatus();
        UpdateMonitorButtons();
    }
    if (settings.modified) {
        // Cleared before writing, not after, so that a change made while WriteSettings commits the
        // boxes leaves the flag set for the next page change.
        settings.modified = false;
        WriteSettings();
    }
}

void TForm1::FormClose() {
    // Closing can be asked for more than once; the sequence runs a single time.
    if (m_closed) return;
    m_closed = true;
    Timer1->stop();
    WSocket1->Close();                                         // close query
    WriteSettings();                                           // 1
    if (manager) {                                             // 2
        // User.ini and the settings are written before the backup, which works on the program
        // folder. The manager must still exist here, as the backup takes its system id digits.
        manager->WriteUserIni();
        std::string failure;
        const auto result = BackupRestore(os::programFolder(), DriveMap::FromSettings(os::programFolder()), manager->systemIdDigits)
                                .Backup(nullptr, &failure);
        if (result == BackupRestore::BackupResult::Failed || result == BackupRestore::BackupResult::DriveMissing)
            os::showMessageBox(failure, "Backup not written !", os::MessageIcon::Warning);
    }
    monitor->CloseAllPorts();                                  // 3
    // The page holds a plain pointer to the manager, so it has to go first.
    dbPage.reset();                                            // 4
    manager.reset();
    const int keyboardPort = settings.slotPort(kSlotControlUnit);   // 5
    // The port is handed over only after CloseAllPorts has released it, and only when the library
    // is loaded, a port is set and GetStat is not 0.
    if (keyboardLibrary.loaded() && keyboardPort != 0 && keyboardLibrary.GetStat() != 0) keyboardLibrary.PutSPort(keyboardPort);
    NmeaLog->hide();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

// Returns true when the focused control took the step, which tells eventFilter to swallow the
// wheel event.
bool TForm1::WheelStep(int step) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    if (focus == sgInput) {
        // Rows run from 1 to kInputRowCount: a step of -1 on row 1 gives 0 and is brought back to
        // 1.
        SelectGridRow(std::clamp(ports.currentRow() + step, 1, kInputRowCount));
        return true;
    }
    for (QComboBox* box : {cbInputType, cbSentence, cbPort, cbBaud, cbWpWarning, cbLaneDelta}) {
        if (focus != box) continue;
        // With five entries, a step of +1 from index 4 gives 5 and stays at 4. With nothing
        // selected (index -1), a step either way selects entry 0.
        const int index = std::clamp(std::max(0, box->currentIndex() + step), 0, box->count() - 1);
        box->setCurrentIndex(index);
        // Qt sends activated only for a choice by the user, not for setCurrentIndex, so it is sent
        // by hand for the handlers that listen to it. It goes out even when the index did not
        // move.
        emit box->activated(index);
        return true;
    }
    for (const auto& [control, spin] : spins) {
        // The focus may be on the spin edit or on the text box inside it; setValue keeps the
        // result within the spin edit's range.
        if (focus != spin && focus->parentWidget() != spin) continue;
        spin->setValue(spin->value() + step);
        return true;
    }
    return false;
}

namespace {

// A list or spin edit, or a part of one (a spin edit's text box).
bool insideValueControl(QWidget* w) {
    // The pointer is often over an inner part, such as a spin edit's text box, so the parents are
    // searched too, up to but not including the window.
    for (; w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return true;
    return false;
}

}  // namespace

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Other windows, such as the log or an opened drop-down list, keep their normal wheel
        // behaviour.
        if (w && w->window() == this) {
            // The wheel steps the focused control only under the pointer: a list left focused after a
            // choice must not lose that choice to a wheel meant for the table beside it. A list or spin
            // edit without the focus ignores the wheel, so that no setting changes by passing over it;
            // anything else (the table) scrolls as usual.
            QWidget* focus = QApplication::focusWidget();
            const bool overFocus = focus != nullptr && (w == focus || focus->isAncestorOf(w));
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            // Only the direction counts: a delta of 120 and one of 360 both make one step. If the
            // focused control cannot be stepped, the event goes on as usual.
            if (overFocus && delta != 0 && WheelStep(delta > 0 ? 1 : -1)) return true;
            if (!overFocus && insideValueControl(w)) return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Needs a matching HideWaitWindow, or the main window stays hidden.
void TForm1::ShowWaitWindow(const std::string& header, const std::string& text) {
    hide();
    WaitWin->ShowWait(header, text);
}

void TForm1::HideWaitWindow() {
    WaitWin->hide();
    show();
}

}  // namespace orveld::setup
