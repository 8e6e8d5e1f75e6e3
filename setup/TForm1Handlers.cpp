// The handlers of TForm1's controls: each turns a control's event into a call on the models and shows the
// result. While the window fills its controls from the settings, the handlers do nothing.
#include "setup/TForm1.h"

#include "chartprogram/chartloader/SetupManager.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"
#include "setup/CalibrationStatus.h"
#include "setup/SetupWidgets.h"
#include "setup/TestSocket.h"
#include "setup/TNmeaLog.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

namespace orveld::setup {

namespace F = SettingsFields;

namespace {

bool isDepthControl(ShipControl c) {
    return c == ShipControl::DepthMin || c == ShipControl::DepthMax || c == ShipControl::DptDpt || c == ShipControl::SafeDepth;
}

}  // namespace

void TForm1::connectHandlers() {
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (!monitor->firstTickDone() && isVisible()) QCursor::setPos(geometry().left() + 480, geometry().top() + 420);
        monitor->Timer1Timer();
        showPortLamps();
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
    connect(tcNmea, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) ShowOutputTab();
    });

    // ---- Nmea Data: input
    connect(sgInput, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!m_filling && row >= 0) SelectGridRow(row + 1);
    });
    connect(cbInputType, qOverload<int>(&QComboBox::activated), this, [this](int index) { SelectGridRow(index + 1); });
    connect(edText, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_filling) return;
        ports.SetSlotText(os::fromQString(text));
        ShowGrid();
    });
    connect(cbSentence, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (m_filling || index < 0) return;
        const auto r = ports.SelectSentence(cbSentence->itemData(index).toInt());
        m_filling = true;
        edText->setText(os::toQString(r.slotText));
        if (r.baud) cbBaud->setCurrentIndex(cbBaud->findText(os::toQString(*r.baud)));
        m_filling = false;
        if (r.reopenPort) reopenPort(*r.reopenPort);
        showTrackControls();
        ShowGrid();
    });
    connect(cbPort, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (m_filling) return;
        const auto r = ports.SelectPort(index);
        if (r.refusal.refused()) {
            refuse(r.refusal);
            m_filling = true;
            cbPort->setCurrentIndex(settings.slotPort(ports.currentSlot()));
            m_filling = false;
            return;
        }
        ShowGrid();
        if (r.slotText) fillInputControls();   // the row took its first sentence
        ShowPortKind(ports.currentRow());
        if (r.reopenPort) reopenPort(*r.reopenPort);
        if (r.slotText) showTrackControls();
        monitor->setSelectedPort(index == 0 ? -1 : index - 1);
        if (WSocket1->connected()) WSocket1->Close();
        if (r.handOverToKeyboard && keyboardLibrary.loaded() && keyboardLibrary.GetStat() != 0) keyboardLibrary.PutSPort(index);
        if (NmeaLog->isVisible()) clearLog();
    });
    connect(cbBaud, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (m_filling || index < 0) return;
        const auto r = ports.SelectBaud(os::fromQString(cbBaud->itemText(index)));
        m_filling = true;
        const int shown = cbBaud->findText(os::toQString(r.shown));
        cbBaud->setCurrentIndex(shown);
        m_filling = false;
        if (r.reopenPort) reopenPort(*r.reopenPort);
        for (auto* t : Tx) t->clear();
        ShowGrid();
    });
    connect(rbTcp, &QRadioButton::clicked, this, [this] {
        edTcpIp->setEnabled(true);
        settings.modified = true;
    });
    connect(rbUdp, &QRadioButton::released, this, [this] {
        if (m_filling) return;
        edTcpIp->setEnabled(false);
        edTcpIp->setText("0.0.0.0");
        edTcpPort->setText(os::toQString(ports.StoreIpInput(os::fromQString(edTcpPort->text()), "0.0.0.0")));
        ShowGrid();
    });
    auto storeIp = [this] {
        if (m_filling) return;
        WSocket1->Close();
        const std::string box = ports.StoreIpInput(os::fromQString(edTcpPort->text()), os::fromQString(edTcpIp->text()));
        if (box != os::fromQString(edTcpPort->text())) edTcpPort->setText(os::toQString(box));
        ShowGrid();
    };
    connect(edTcpIp, &QLineEdit::textEdited, this, storeIp);
    connect(edTcpPort, &QLineEdit::textEdited, this, storeIp);
    connect(btnTestIp, &QPushButton::clicked, this, &TForm1::btnTestIpClick);
    connect(btnLog, &QPushButton::clicked, this, [this] { NmeaLog->FormShow(); });
    connect(btnClear, &QPushButton::clicked, this, [this] {
        ports.ClearSentenceLines();
        for (auto* t : Tx) t->clear();
        settings.modified = true;
    });
    for (auto* edit : {edExportId, edExportId2})
        connect(edit, &QLineEdit::textEdited, this, [this] { settings.modified = true; });
    for (auto [edit, stored] : {std::pair{edExportAdr1, &settings.exportAddress1}, std::pair{edExportAdr2, &settings.exportAddress2}}) {
        QLineEdit* box = edit;
        std::string* address = stored;
        connect(box, &QLineEdit::textEdited, this, [this, box, address](const QString& text) {
            // Only an address (or nothing) is stored; until the box holds one it says so and the stored
            // address stays.
            const auto typed = StationAddress(os::fromQString(text));
            if (typed) {
                *address = *typed;
                settings.modified = true;
            }
            showExportAddressState(box, typed.has_value());
        });
    }
    WSocket1->onStateText = [this](const std::string& s) { Tx[14]->setText(os::toQString(s)); };
    WSocket1->onErrorText = [this](const std::string& s) { Tx[13]->setText(os::toQString(s)); };
    WSocket1->onLamp = [this](int state) {
        static const QColor colours[] = {kButtonFace, kLime, kGrey, kRed};
        pnIp->setColour(colours[std::clamp(state, 0, 3)]);
    };
    WSocket1->onTestPanel = [this](bool open) {
        QPalette pal = pnTest->palette();
        pal.setColor(QPalette::Window, open ? kCream : kButtonFace);
        pnTest->setPalette(pal);
    };

    // ---- Nmea Data: output
    for (int k = 0; k < 4; ++k)
        connect(clOutput[k], &QListWidget::itemChanged, this, [this, k](QListWidgetItem* item) {
            if (m_filling) return;
            ports.SetOutputBit(clOutput[k]->row(item) + 1, k, item->checkState() == Qt::Checked);
        });
    connect(cbVdrPort, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        refuse(ports.SelectVdrPort(index));
        showOutputControls();
        ShowOutputTab();
    });
    connect(cbBnwasPort, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        refuse(ports.SelectBnwasPort(index));
        showOutputControls();
        ShowOutputTab();
    });
    connect(cbBnwasMode, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        refuse(ports.SelectBnwasMode(index));
        showOutputControls();
        ShowOutputTab();
    });
    connect(ckConningIp, &QCheckBox::clicked, this, [this](bool on) {
        settings.image.set(F::conning_ip, on);
        settings.modified = true;
    });
    connect(ckVideoToggle, &QCheckBox::clicked, this, [this](bool on) {
        cbVideoSource->setEnabled(on);
        ckAltDisplayComm->setEnabled(on);
        if (!on) {
            cbVideoSource->setCurrentIndex(-1);
            settings.other_video_source = -1;
        }
        settings.modified = true;
    });
    connect(cbVideoSource, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        settings.other_video_source = index;
        settings.modified = true;
    });
    connect(ckAltDisplayComm, &QCheckBox::clicked, this, [this](bool on) {
        settings.video_source_alt_protocol = on;
        settings.modified = true;
    });

    // ---- Specification
    for (auto& [control, ud] : upDowns) {
        const ShipControl c = control;
        connect(ud, &UpDown::changed, this, [this, c](int value) {
            (void)ship.SetValue(c, value);
            showShipControls();
            showTrackControls();
        });
    }
    for (auto& [control, edit] : edits) {
        const ShipControl c = control;
        connect(edit, &QLineEdit::textEdited, this, [this, c](const QString& text) {
            if (m_filling) return;
            if (isDepthControl(c)) {
                ship.TypeText(c, os::fromQString(text));
            } else {
                bool ok = false;
                const int v = text.toInt(&ok);
                ship.NoteKeyStroke();
                if (ok) (void)ship.SetValue(c, v);
            }
            const bool was = m_filling;
            m_filling = true;
            for (auto& [other, box] : edits)
                if (other != c) box->setText(isDepthControl(other) ? os::toQString(ship.EditText(other)) : QString::number(ship.Value(other)));
            for (auto& [other, ud] : upDowns) ud->setPosition(ship.Value(other));
            m_filling = was;
            DrawShipSensors();
        });
        // Leaving a box shows what was stored.
        connect(edit, &QLineEdit::editingFinished, this, [this] { showShipControls(); });
    }
    connect(edName, &QLineEdit::textEdited, this, [this](const QString& text) {
        ship.SetName(os::fromQString(text));
        const int cursor = edName->cursorPosition();
        edName->setText(os::toQString(ship.Name()));
        edName->setCursorPosition(cursor);
    });
    connect(edMmsi, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Until the box holds nine digits nothing is stored: the box says so, and the stored MMSI stays.
        const bool stored = ship.SetMmsiText(os::fromQString(text));
        edMmsi->setStyleSheet(stored ? QString() : QString("background-color: #ffb0b0;"));
        edMmsi->setToolTip(stored ? QString() : QString("An MMSI has nine digits; %1 stays stored.").arg(os::toQString(ship.MmsiText())));
    });
    connect(cmbMenu, qOverload<int>(&QComboBox::activated), this, [this](int index) { ship.SetMenuLayout(index); });
    const std::pair<const char*, Field<bool>> fieldSwitches[] = {
        {"ckBackward", F::backward},         {"ckTrueRadar", F::true_radar},     {"ckRadarAtConning", F::conning_radar},
        {"ckShiphandle", F::alarm_lane},     {"ckHDTalarm", F::HDTalarm},        {"ckRemoteSilence", F::remote_silence},
        {"ckSelectWpAccess", F::select_wp_access}, {"ckAW", F::tc_class_AW},
    };
    for (const auto& [name, field] : fieldSwitches) {
        const Field<bool> f = field;
        connect(switches[name], &QCheckBox::clicked, this, [this, f](bool on) { ship.SetSwitch(f, on); });
    }
    connect(switches["ckCTSTrackCourse"], &QCheckBox::clicked, this, [this](bool on) { ship.SetTrackCourseAsCts(on); });
    connect(switches["ckUnit3"], &QCheckBox::clicked, this, [this](bool on) { ship.SetUnit3(on); });
    connect(btnTrackErase, &QPushButton::clicked, this, [this] {
        settings.EraseSecondaryPastTrack();
        settings.modified = true;
    });
    connect(btnReadDefaults, &QPushButton::clicked, this, &TForm1::btnReadDefaultsClick);

    // ---- Track Control
    for (auto& [control, spin] : spins) {
        const ShipControl c = control;
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this, c](int value) {
            if (m_filling) return;
            (void)ship.SetValue(c, value);
            showTrackControls();
        });
    }
    for (auto [box, control] : {std::pair{cbLaneDelta, ShipControl::LaneDelta}, std::pair{cbWpWarning, ShipControl::WpWarning}}) {
        const ShipControl c = control;
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, c](int index) {
            if (index < 0) return;
            (void)ship.SetValue(c, index);
            showRangeNote(c);
        });
    }
    connect(cbGgaOutputPort, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        refuse(ports.SelectGgaOutputPort(index));
        showOutputControls();
    });

    // ---- Chart Installation / Misc
    connect(btnInstallMaps, &QPushButton::clicked, this, [this] {
        dbPages->setCurrentWidget(TabDBDB);
        TabDBDBShow();
    });
    connect(btnReturn, &QPushButton::clicked, this, [this] {
        dbPages->setCurrentWidget(TabDBMain);
        TabDBMainShow();
    });
    DriveSelect->onDropDown = [this] {
        dbPage->DriveSelectDropDown();
        m_filling = true;
        DriveSelect->clear();
        for (const auto& item : dbPage->driveItems()) DriveSelect->addItem(os::toQString(item));
        DriveSelect->setCurrentIndex(-1);
        m_filling = false;
    };
    connect(DriveSelect, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (m_filling) return;
        dbPage->DriveSelectChange(index, true);
        ShowDatabaseOptions();
    });
    connect(btnDBOverride, &QPushButton::clicked, this, [this] {
        dbPage->btnDBOverrideClick();
        ListInstalledDBs->clearSelection();
        ShowDatabaseOptions();
    });
    connect(ListInstalledDBs, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!dbPage->selectionMode() || !item) return;
        dbPage->ListInstalledDBsClick(os::fromQString(item->text()));
        ShowDatabaseOptions();
    });
    connect(btnDBExecute, &QPushButton::clicked, this, &TForm1::btnDBExecuteClick);
    connect(btnMonitorTest, &QPushButton::clicked, this, [this] { btnMonitorTestClick(false); });
    connect(btnIdentifyMonitor, &QPushButton::clicked, this, [this] { btnMonitorTestClick(true); });
    connect(btnLoadCalibration, &QPushButton::clicked, this, &TForm1::btnLoadCalibrationClick);
    connect(btnChartTool, &QPushButton::clicked, this, [this] {
        StartChartEngineTool(FindChartEngineTool(manager ? manager->keyPath : std::string()), manager != nullptr);
    });
}

}  // namespace orveld::setup
