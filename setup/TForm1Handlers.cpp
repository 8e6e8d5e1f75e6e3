// The handlers of TForm1's controls: each turns a control's event into a call on the models and shows the
// result. While the window fills its controls from the settings, the handlers do nothing.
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

// These four controls take their text from the model's EditText; the others are written as plain
// whole numbers.
bool isDepthControl(ShipControl c) {
    return c == ShipControl::DepthMin || c == ShipControl::DepthMax || c == ShipControl::DptDpt || c == ShipControl::SafeDepth;
}

}  // namespace

// The typed boxes and the arrows both get their text here, so a value reads the same whichever way
// it was entered. A control outside the depth group with the value 12 gives "12".
QString TForm1::shipEditText(ShipControl control) const {
    return isDepthControl(control) ? os::toQString(ship.EditText(control)) : QString::number(ship.Value(control));
}

// Registers the boxes whose text is checked as a whole and not at each key stroke. In each set of
// rules the first function returns a refusal message, or an empty string to accept; the second
// stores the text and returns what the box is to show; the third may be left empty. The storing
// functions use the parsed result unchecked, so they rely on the first having accepted the same
// text.
void TForm1::addTypedBoxes() {
    using Rules = StoreOnLeave::Rules;
    // The other stations' export addresses: an address or nothing. A stored text that is neither (a
    // hand-edited file) is marked too.
    for (auto [edit, stored] : {std::pair{edExportAdr1, &settings.exportAddress1}, std::pair{edExportAdr2, &settings.exportAddress2}}) {
        // The plain pointer is there for the lambdas, since before C++20 a structured binding
        // cannot be captured. It points into settings, so storing writes straight to the setting,
        // and settings must outlive the boxes.
        std::string* address = stored;
        typedBoxes->add(edit, Rules{
            [address](const QString& text) {
                if (StationAddress(os::fromQString(text))) return QString();
                return QString("An export address is four numbers 0 to 255 joined by dots, or nothing; %1 stays stored.")
                    .arg(address->empty() ? QString("no address") : os::toQString(*address));
            },
            [this, address](const QString& text) {
                *address = *StationAddress(os::fromQString(text));
                settings.modified = true;
                return os::toQString(*address);
            },
            [this](QLineEdit* box) { showExportAddressPlain(box); }});
    }

    // The selected network input's address and port number, each stored with the other's stored value.
    auto storedIp = [this] { return ports.ShowPortKind(ports.currentRow()); };
    typedBoxes->add(edTcpIp, Rules{
        [storedIp](const QString& text) {
            const PortKindView stored = storedIp();
            // The text already stored is accepted even if InputAddress would turn it down, so
            // leaving the box unchanged raises no complaint about an old entry. That is also why
            // the storing function falls back to the typed text when InputAddress gives nothing.
            if (os::fromQString(text) == stored.address || InputAddress(os::fromQString(text))) return QString();
            return QString("An address is four numbers 0 to 255 joined by dots, or a computer's name, of at most 15 "
                           "characters; %1 stays stored.")
                .arg(stored.address.empty() ? QString("no address") : os::toQString(stored.address));
        },
        [this, storedIp](const QString& text) {
            const std::string typed = os::fromQString(text);
            const std::string address = InputAddress(typed).value_or(typed);
            // Address and number are stored as a pair: the number passed along is the stored one,
            // not what stands in the port box. The call returns the text the port box should now
            // show.
            const std::string box = ports.StoreIpInput(storedIp().portText, address);
            // Stored beside an input with the same address and port, the number became 0.
            if (!typedBoxes->edited(edTcpPort)) typedBoxes->show(edTcpPort, os::toQString(box));
            ShowGrid();
            return os::toQString(storedIp().address);
        },
        {}});
    typedBoxes->add(edTcpPort, Rules{
        [storedIp](const QString& text) {
            if (InputPortNumber(os::fromQString(text))) return QString();
            return QString("A port is a number from 0 (none) to 65535; %1 stays stored.").arg(os::toQString(storedIp().portText));
        },
        [this, storedIp](const QString& text) {
            // The text passes through the number, so its plain decimal form is what gets stored.
            // The box then shows the returned text, which can differ from the typed one when the
            // pair is already taken by another input.
            const std::string box = ports.StoreIpInput(std::to_string(*InputPortNumber(os::fromQString(text))), storedIp().address);
            ShowGrid();
            return os::toQString(box);
        },
        {}});

    // The ship's numbers: the value within the box's range and rules, or the stored one stays.
    for (auto& [control, edit] : edits) {
        // Each lambda needs its own copy of the control: the binding refers to the map entry of
        // this pass and could not be captured before C++20.
        const ShipControl c = control;
        typedBoxes->add(edit, Rules{
            [this, c](const QString& text) { return os::toQString(ship.TypedRefusal(c, os::fromQString(text))); },
            [this, c](const QString& text) {
                (void)ship.TypeText(c, os::fromQString(text));
                // The box's text is read back from the model after the redraw, so it shows the
                // value the model kept and not the characters typed.
                showShipControls();
                return shipEditText(c);
            },
            {}});
    }
    typedBoxes->add(edMmsi, Rules{
        [this](const QString& text) {
            if (ShipDataModel::MmsiOfText(os::fromQString(text))) return QString();
            return QString("An MMSI has nine digits; %1 stays stored.").arg(os::toQString(ship.MmsiText()));
        },
        [this](const QString& text) {
            (void)ship.SetMmsiText(os::fromQString(text));
            // The model's own text goes back into the box, so the box and the stored number cannot
            // drift apart.
            return os::toQString(ship.MmsiText());
        },
        {}});
}

// To be called once, after the widgets, the models, the monitor, the socket and the log window
// exist; a second call would make every handler run twice. activated, clicked and textEdited are
// not raised when the program sets a box, but currentCellChanged, itemChanged and valueChanged
// are, so the handlers of those three have to test m_filling.
void TForm1::connectHandlers() {
    connect(Timer1, &QTimer::timeout, this, [this] {
        // Until the first tick is done, and if the window is visible, the mouse pointer is put at
        // a fixed offset inside it: with the window's corner at (100, 50) it lands on (580, 470).
        // The test comes before Timer1Timer so that it sees the state from before this tick; later
        // ticks leave the pointer alone.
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
        // Table rows count from 0 and SelectGridRow from 1, so the first row passes 1; the type
        // box below uses the same shift. Row -1 means there is no current cell, as after the table
        // is emptied.
        if (!m_filling && row >= 0) SelectGridRow(row + 1);
    });
    connect(cbInputType, qOverload<int>(&QComboBox::activated), this, [this](int index) { SelectGridRow(index + 1); });
    connect(edText, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_filling) return;
        // This box is stored at each key stroke, unlike the address boxes, so the grid follows the
        // typing.
        ports.SetSlotText(os::fromQString(text));
        ShowGrid();
    });
    connect(cbSentence, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (m_filling || index < 0) return;
        // The sentence is identified by the number kept as the item's data, not by its place in
        // the box, so the list can be reordered without changing what is stored.
        const auto r = ports.SelectSentence(cbSentence->itemData(index).toInt());
        // The test at the top has shown that m_filling is false, so it can simply be set back to
        // false after the boxes are filled.
        m_filling = true;
        edText->setText(os::toQString(r.slotText));
        // The sentence may bring its own baud rate, and then the rate box follows. A rate that is
        // not in the list gives index -1 and a blank box.
        if (r.baud) cbBaud->setCurrentIndex(cbBaud->findText(os::toQString(*r.baud)));
        m_filling = false;
        // The port is opened again only after the model holds the new sentence and rate, so it
        // opens with the new settings.
        if (r.reopenPort) reopenPort(*r.reopenPort);
        showTrackControls();
        ShowGrid();
    });
    connect(cbPort, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (m_filling) return;
        const auto r = ports.SelectPort(index);
        // A refused port changes nothing further: the box goes back to the stored port and the
        // handler ends before the monitor, the socket or the log is touched. The box's index is
        // the port number itself, with 0 for no port.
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
        // The monitor counts ports from 0 and takes -1 for none, so entry 3 of the box becomes 2
        // and entry 0 becomes -1.
        monitor->setSelectedPort(index == 0 ? -1 : index - 1);
        if (WSocket1->connected()) WSocket1->Close();
        // loaded() has to be tested first: the chain stops there, and no function of a library
        // that is not loaded gets called.
        if (r.handOverToKeyboard && keyboardLibrary.loaded() && keyboardLibrary.GetStat() != 0) keyboardLibrary.PutSPort(index);
        // The log on screen is emptied so that lines of the earlier port do not mix with those of
        // the new one.
        if (NmeaLog->isVisible()) clearLog();
    });
    connect(cbBaud, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (m_filling || index < 0) return;
        const auto r = ports.SelectBaud(os::fromQString(cbBaud->itemText(index)));
        m_filling = true;
        // The model answers with the rate to show, which need not be the one picked, so the box is
        // set from the answer.
        const int shown = cbBaud->findText(os::toQString(r.shown));
        cbBaud->setCurrentIndex(shown);
        m_filling = false;
        if (r.reopenPort) reopenPort(*r.reopenPort);
        for (auto* t : Tx) t->clear();
        ShowGrid();
    });
    // Choosing TCP just opens the address box; the stored address stays as it is until another one
    // is entered there.
    connect(rbTcp, &QRadioButton::clicked, this, [this] {
        edTcpIp->setEnabled(true);
        settings.modified = true;
    });
    connect(rbUdp, &QRadioButton::released, this, [this] {
        if (m_filling) return;
        edTcpIp->setEnabled(false);
        // A port number typed beside it is taken with the choice; one that is no number leaves the stored one.
        typedBoxes->commit(edTcpPort);
        // The number is read after the commit above, so a number just typed is the one stored
        // beside 0.0.0.0. Reading it earlier would store the old number again.
        const std::string box = ports.StoreIpInput(ports.ShowPortKind(ports.currentRow()).portText, "0.0.0.0");
        typedBoxes->show(edTcpIp, "0.0.0.0");
        // If the typed number was refused, the box still counts as edited and keeps its text for
        // the operator to correct; otherwise it shows what was stored, which may have become 0.
        if (!typedBoxes->edited(edTcpPort)) typedBoxes->show(edTcpPort, os::toQString(box));
        ShowGrid();
    });
    // Typing closes the test socket (it tests what the boxes hold); the input is stored on leaving the box.
    for (QLineEdit* box : {edTcpIp, edTcpPort})
        connect(box, &QLineEdit::textEdited, this, [this] { WSocket1->Close(); });
    connect(btnTestIp, &QPushButton::clicked, this, &TForm1::btnTestIpClick);
    connect(btnLog, &QPushButton::clicked, this, [this] { NmeaLog->FormShow(); });
    connect(btnClear, &QPushButton::clicked, this, [this] {
        ports.ClearSentenceLines();
        for (auto* t : Tx) t->clear();
        settings.modified = true;
    });
    for (auto* edit : {edExportId, edExportId2})
        connect(edit, &QLineEdit::textEdited, this, [this] { settings.modified = true; });
    addTypedBoxes();
    WSocket1->onStateText = [this](const std::string& s) { Tx[14]->setText(os::toQString(s)); };
    WSocket1->onErrorText = [this](const std::string& s) { Tx[13]->setText(os::toQString(s)); };
    WSocket1->onLamp = [this](int state) {
        static const QColor colours[] = {kButtonFace, kLime, kGrey, kRed};
        // The clamp keeps the index inside the four colours: a state below 0 shows the button face
        // and one above 3 shows red, so 7 is drawn like 3.
        pnIp->setColour(colours[std::clamp(state, 0, 3)]);
    };
    WSocket1->onTestPanel = [this](bool open) {
        // The panel turns cream while the test is open and goes back to the button face when it
        // closes. The palette is a copy, so it has to be set on the panel again to take effect.
        QPalette pal = pnTest->palette();
        pal.setColor(QPalette::Window, open ? kCream : kButtonFace);
        pnTest->setPalette(pal);
    };

    // ---- Nmea Data: output
    for (int k = 0; k < 4; ++k)
        connect(clOutput[k], &QListWidget::itemChanged, this, [this, k](QListWidgetItem* item) {
            // itemChanged is raised for changes made by the program too; without this test,
            // filling the lists would write their ticks back into the settings.
            if (m_filling) return;
            ports.SetOutputBit(clOutput[k]->row(item) + 1, k, item->checkState() == Qt::Checked);
        });
    connect(cbVdrPort, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // The answer goes to refuse whether or not the choice was refused. The controls are then
        // drawn from the model again, so a refused choice jumps back to the stored one. The BNWAS
        // port, the BNWAS mode and the GGA output port work the same way.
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
        // Switching off clears the box and the setting together, both to -1 for no source.
        // Switching on merely enables the controls; the source remains -1 until the operator picks
        // one.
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
        // The arrows exist for controls that need not have an edit box, so the handler looks the
        // box up with find. Indexing the map instead would add an empty entry, and other loops go
        // through that map.
        const ShipControl c = control;
        connect(ud, &UpDown::changed, this, [this, c](int value) {
            (void)ship.SetValue(c, value);
            // A step of the arrows is the operator's latest word on the value: its box shows the result.
            if (const auto edit = edits.find(c); edit != edits.end()) typedBoxes->show(edit->second, shipEditText(c));
            showShipControls();
            showTrackControls();
        });
    }
    // A key stroke in a number box holds back the safe depth's arrows (see ShipDataModel::mayRewriteEdit).
    for (auto& [control, edit] : edits) connect(edit, &QLineEdit::textEdited, this, [this] { ship.NoteKeyStroke(); });
    connect(edName, &QLineEdit::textEdited, this, [this](const QString& text) {
        ship.SetName(os::fromQString(text));
        // The model may alter the name, so its text is put back at each key stroke. setText moves
        // the cursor to the end, hence the saved position: a letter typed in the middle of the
        // name leaves the cursor right behind it. setText does not raise textEdited, so the
        // handler does not call itself.
        const int cursor = edName->cursorPosition();
        edName->setText(os::toQString(ship.Name()));
        edName->setCursorPosition(cursor);
    });
    connect(cmbMenu, qOverload<int>(&QComboBox::activated), this, [this](int index) { ship.SetMenuLayout(index); });
    // This table alone decides which setting a check box writes, and the names do not always
    // match: ckShiphandle writes alarm_lane and ckAW writes tc_class_AW. A name missing from
    // switches yields a null pointer, and Qt then just prints a warning and connects nothing.
    const std::pair<const char*, Field<bool>> fieldSwitches[] = {
        {"ckBackward", F::backward},         {"ckTrueRadar", F::true_radar},     {"ckRadarAtConning", F::conning_radar},
        {"ckShiphandle", F::alarm_lane},     {"ckHDTalarm", F::HDTalarm},        {"ckRemoteSilence", F::remote_silence},
        {"ckSelectWpAccess", F::select_wp_access}, {"ckAW", F::tc_class_AW},
    };
    for (const auto& [name, field] : fieldSwitches) {
        const Field<bool> f = field;
        connect(switches[name], &QCheckBox::clicked, this, [this, f](bool on) { ship.SetSwitch(f, on); });
    }
    // These two boxes go through setters of their own instead of a plain field, so they stay out
    // of the table.
    connect(switches["ckCTSTrackCourse"], &QCheckBox::clicked, this, [this](bool on) { ship.SetTrackCourseAsCts(on); });
    connect(switches["ckUnit3"], &QCheckBox::clicked, this, [this](bool on) { ship.SetUnit3(on); });
    connect(btnTrackErase, &QPushButton::clicked, this, [this] {
        settings.EraseSecondaryPastTrack();
        // The erasing is followed by the modified mark so that the settings count as changed.
        settings.modified = true;
    });
    connect(btnReadDefaults, &QPushButton::clicked, this, &TForm1::btnReadDefaultsClick);

    // ---- Track Control
    for (auto& [control, spin] : spins) {
        const ShipControl c = control;
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this, c](int value) {
            // valueChanged also comes when the program sets the spin box, so without this test a
            // fill would write values back into the ship model.
            if (m_filling) return;
            (void)ship.SetValue(c, value);
            showTrackControls();
        });
    }
    for (auto [box, control] : {std::pair{cbLaneDelta, ShipControl::LaneDelta}, std::pair{cbWpWarning, ShipControl::WpWarning}}) {
        const ShipControl c = control;
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, c](int index) {
            // The index itself is the stored value, 0 for the first entry. A negative index means
            // no entry and must not reach the model.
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
        // The page is drawn afresh at each switch, here and on the way back, so neither shows the
        // state in which it was last left.
        TabDBDBShow();
    });
    connect(btnReturn, &QPushButton::clicked, this, [this] {
        dbPages->setCurrentWidget(TabDBMain);
        TabDBMainShow();
    });
    // Reads the drives anew as the list drops down, so a drive added or removed since the last
    // fill is taken into account.
    DriveSelect->onDropDown = [this] {
        dbPage->DriveSelectDropDown();
        m_filling = true;
        DriveSelect->clear();
        for (const auto& item : dbPage->driveItems()) DriveSelect->addItem(os::toQString(item));
        // The first item added would become the current one, so the choice is cleared after the
        // filling; the box then suggests no drive until the operator picks one.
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
        // A click is reported even while the list allows no selection, so the mode is tested here
        // and clicks in the read-only list are ignored.
        if (!dbPage->selectionMode() || !item) return;
        // The item's text goes to the model before the redraw, because ShowDatabaseOptions clears
        // the list and deletes the item. The pointer must not be used after that call.
        dbPage->ListInstalledDBsClick(os::fromQString(item->text()));
        ShowDatabaseOptions();
    });
    connect(btnDBExecute, &QPushButton::clicked, this, &TForm1::btnDBExecuteClick);
    connect(btnMonitorTest, &QPushButton::clicked, this, [this] { btnMonitorTestClick(false); });
    connect(btnIdentifyMonitor, &QPushButton::clicked, this, [this] { btnMonitorTestClick(true); });
    connect(btnLoadCalibration, &QPushButton::clicked, this, &TForm1::btnLoadCalibrationClick);
    connect(btnChartTool, &QPushButton::clicked, this, [this] {
        // The manager is looked at when the button is clicked, not when it is connected. Without
        // one, the search gets an empty key path and the start is told so by its second argument.
        StartChartEngineTool(FindChartEngineTool(manager ? manager->keyPath : std::string()), manager != nullptr);
    });
}

}  // namespace orveld::setup
