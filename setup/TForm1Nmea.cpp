// The "Nmea Data" page of TForm1: the input grid and its controls, the output tab, the live monitor's
// lamps and received lines, the test socket and the log window.
#include "setup/TForm1.h"

#include "platform/os/MessageBox.h"
#include "platform/os/TextCodec.h"
#include "setup/SetupWidgets.h"
#include "setup/StoreOnLeave.h"
#include "setup/TestSocket.h"
#include "setup/TNmeaLog.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orveld::setup {

namespace F = SettingsFields;

namespace {
// The tint of a selected input row that has no colour of its own.
const QColor kSelectedRowTint(0x9C, 0xC8, 0xF0);

QString q(const std::string& s) { return os::toQString(s); }

// The palette is copied, changed and set back, which keeps the widget's other colours. A plain
// child widget does not paint its own palette background, so without autoFillBackground the new
// colour would not show.
void setPanelColour(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The port lists of the output tab: "----", "COM 1" .. "COM 12".
void fillSerialPortList(QComboBox* box) {
    // Clearing first lets a list be filled again without doubling. Entry 0 is "----", so an
    // entry's index equals its COM number and showOutputControls can use a stored port as the
    // index.
    box->clear();
    for (int p = 0; p <= 12; ++p) box->addItem(q(PortListText(p)));
}

}  // namespace

// Builds both tabs and sets the pointers that the show methods below use without a null check, so
// it has to run before them; PageControl1 must exist already. Widgets and layouts are handed to Qt
// parents, which delete them. No stored values are loaded here: fillInputControls,
// showOutputControls and ShowOutputTab do that.
void TForm1::buildNmeaPage() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    PageControl1->addTab(TabSheet1, "Nmea Data");
    tcNmea = new QTabWidget(TabSheet1);
    tcNmea->setObjectName("tcNmea");
    auto* pageLayout = new QVBoxLayout(TabSheet1);
    pageLayout->addWidget(tcNmea);

    // ---- Input
    auto* input = new QWidget;
    tcNmea->addTab(input, "Input");
    sgInput = new QTableWidget(kInputRowCount, 6, input);
    sgInput->setObjectName("sgInput");
    sgInput->setHorizontalHeaderLabels({"Data", "Nmea", "Input", "baud/TPA", "port", "Info"});
    sgInput->verticalHeader()->setVisible(false);
    sgInput->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgInput->setSelectionMode(QAbstractItemView::SingleSelection);
    sgInput->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgInput->verticalHeader()->setDefaultSectionSize(19);
    // The input names must fit their column: a cut "Route     RTE" ran into the next column's "WPL".
    int nameWidth = 120;
    for (int r = 1; r <= kInputRowCount; ++r)
        nameWidth = std::max(nameWidth, sgInput->fontMetrics().horizontalAdvance(QString::fromLatin1(InputRow(r).name)) + 16);
    sgInput->setColumnWidth(0, nameWidth);
    sgInput->setColumnWidth(1, 60);
    sgInput->setColumnWidth(2, 60);
    sgInput->setColumnWidth(3, 100);
    sgInput->setColumnWidth(4, 55);
    sgInput->horizontalHeader()->setStretchLastSection(true);
    sgInput->setMinimumWidth(560);
    // The rows' own colours show the selection (bright green for the selected active row), not the
    // style's highlight; a row without a colour of its own is tinted a blue that stands out from the white and
    // grey rows (1.5:1) under black text.
    QPalette gridPalette = sgInput->palette();
    gridPalette.setColor(QPalette::Highlight, kSelectedRowTint);
    gridPalette.setColor(QPalette::HighlightedText, Qt::black);
    sgInput->setPalette(gridPalette);
    // QTableWidget::item returns null for a cell that was never given an item. ShowGrid uses the
    // result directly, so every cell gets an empty item here.
    for (int r = 0; r < kInputRowCount; ++r)
        for (int c = 0; c < 6; ++c) sgInput->setItem(r, c, new QTableWidgetItem);

    auto* lamps = new QHBoxLayout;
    lamps->addWidget(new QLabel("Ports:"));
    for (int i = 0; i < 12; ++i) {
        pn[i] = new Lamp(QString::number(i + 1), input);
        pn[i]->setObjectName(QString("pn%1").arg(i + 1));
        lamps->addWidget(pn[i]);
    }
    pnIp = new Lamp("IP", input);
    pnIp->setObjectName("pnIp");
    lamps->addSpacing(10);
    lamps->addWidget(pnIp);
    lamps->addStretch();

    auto* controls = new QGroupBox("Input", input);
    auto* form = new QFormLayout(controls);
    m_inputForm = form;
    cbInputType = new QComboBox(controls);
    cbInputType->setObjectName("cbInputType");
    for (int r = 1; r <= kInputRowCount; ++r) cbInputType->addItem(InputRow(r).name);
    edText = new QLineEdit(controls);
    edText->setObjectName("edText");
    edText->setMaxLength(20);
    cbSentence = new QComboBox(controls);
    cbSentence->setObjectName("cbSentence");
    cbPort = new QComboBox(controls);
    cbPort->setObjectName("cbPort");
    // The index equals the port number: 0 is no port, 1 to 12 are COM ports, 13 to 16 are IP 1 to
    // IP 4. Port 14 is thus the entry for IP 2.
    for (int p = 0; p <= 16; ++p) cbPort->addItem(q(PortListText(p)));
    cbBaud = new QComboBox(controls);
    cbBaud->setObjectName("cbBaud");
    for (const char* b : {"4800", "9600", "19200", "38400"}) cbBaud->addItem(b);
    rbTcp = new QRadioButton("TCP", controls);
    rbTcp->setObjectName("rbTcp");
    rbUdp = new QRadioButton("UDP", controls);
    rbUdp->setObjectName("rbUdp");
    edTcpIp = new QLineEdit(controls);
    edTcpIp->setObjectName("edTcpIp");
    edTcpPort = new QLineEdit(controls);
    edTcpPort->setObjectName("edTcpPort");
    btnTestIp = new QPushButton("Test", controls);
    btnTestIp->setObjectName("btnTestIp");
    btnLog = new QPushButton("Log", controls);
    btnLog->setObjectName("btnLog");
    btnClear = new QPushButton("Clear", controls);
    btnClear->setObjectName("btnClear");
    // ShowPortKind addresses the baud and protocol rows by number, 4 and 5, counted from 0 in the
    // order of these addRow calls. A row inserted above them shifts those numbers, and the wrong
    // rows would be hidden.
    form->addRow("Input type", cbInputType);
    form->addRow("Text", edText);
    form->addRow("Sentence", cbSentence);
    form->addRow("Port", cbPort);
    form->addRow("Baud", cbBaud);
    auto* ipRow = new QHBoxLayout;
    ipRow->addWidget(rbTcp);
    ipRow->addWidget(rbUdp);
    ipRow->addWidget(btnTestIp);
    form->addRow("Protocol", ipRow);
    form->addRow("Address", edTcpIp);
    form->addRow("IP port", edTcpPort);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLog);
    buttons->addWidget(btnClear);
    form->addRow(buttons);

    auto* stations = new QGroupBox("Other stations", input);
    auto* st = new QFormLayout(stations);
    edExportId = new QLineEdit(stations);
    edExportId->setObjectName("edExportId");
    edExportAdr1 = new QLineEdit(stations);
    edExportAdr1->setObjectName("edExportAdr1");
    edExportId2 = new QLineEdit(stations);
    edExportId2->setObjectName("edExportId2");
    edExportAdr2 = new QLineEdit(stations);
    edExportAdr2->setObjectName("edExportAdr2");
    st->addRow("Station", edExportId);
    st->addRow("Export address", edExportAdr1);
    st->addRow("Station 2", edExportId2);
    st->addRow("Export address 2", edExportAdr2);

    pnTest = new QFrame(input);
    pnTest->setObjectName("pnTest");
    pnTest->setFrameShape(QFrame::StyledPanel);
    setPanelColour(pnTest, kButtonFace);
    auto* lines = new QVBoxLayout(pnTest);
    lines->setSpacing(0);
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(8);
    for (int i = 0; i < 15; ++i) {
        Tx[i] = new QLabel(pnTest);
        Tx[i]->setObjectName(QString("Tx%1").arg(i + 1));
        Tx[i]->setFont(mono);
        // A QLabel left to guess the format could take a line with angle brackets for rich text.
        // Plain text shows the characters as they are.
        Tx[i]->setTextFormat(Qt::PlainText);
        Tx[i]->setMinimumHeight(13);
        lines->addWidget(Tx[i]);
    }

    auto* right = new QVBoxLayout;
    right->addWidget(controls);
    right->addWidget(stations);
    right->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(sgInput, 1);
    left->addLayout(lamps);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(right, 1);
    auto* inputLayout = new QVBoxLayout(input);
    inputLayout->addLayout(top, 3);
    inputLayout->addWidget(pnTest, 2);

    // ---- Output
    auto* output = new QWidget;
    tcNmea->addTab(output, "Output");
    auto* outLayout = new QGridLayout(output);
    // This is the bit order of settings.xmit and the order of checked in ShowOutputTab: bit 0 is
    // APB, bit 1 RMB, bit 2 RMC, bit 3 WPL. Changing it here alone would put the ticks in the
    // wrong lists.
    const char* names[4] = {"APB", "RMB", "RMC", "WPL"};
    for (int k = 0; k < 4; ++k) {
        auto* box = new QGroupBox(names[k], output);
        auto* l = new QVBoxLayout(box);
        clOutput[k] = new QListWidget(box);
        clOutput[k]->setObjectName(QString("cl") + names[k]);
        for (int p = 1; p <= 12; ++p) {
            auto* item = new QListWidgetItem(QString("COM %1").arg(p), clOutput[k]);
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(Qt::Unchecked);
        }
        l->addWidget(clOutput[k]);
        outLayout->addWidget(box, 0, k);
    }
    auto* special = new QGroupBox("Ports with a fixed use", output);
    auto* sf = new QFormLayout(special);
    cbVdrPort = new QComboBox(special);
    cbVdrPort->setObjectName("cbVdrPort");
    fillSerialPortList(cbVdrPort);
    cbBnwasPort = new QComboBox(special);
    cbBnwasPort->setObjectName("cbBnwasPort");
    fillSerialPortList(cbBnwasPort);
    cbBnwasMode = new QComboBox(special);
    cbBnwasMode->setObjectName("cbBnwasMode");
    cbBnwasMode->addItems({"digi", "EVE"});
    ckConningIp = new QCheckBox("Activate IP server port 2000", special);
    ckConningIp->setObjectName("ckConningIp");
    ckVideoToggle = new QCheckBox("Video toggle", special);
    ckVideoToggle->setObjectName("ckVideoToggle");
    cbVideoSource = new QComboBox(special);
    cbVideoSource->setObjectName("cbVideoSource");
    for (int v = 0; v <= 8; ++v) cbVideoSource->addItem(QString("Video source %1").arg(v));
    ckAltDisplayComm = new QCheckBox("Alternative display comm.", special);
    ckAltDisplayComm->setObjectName("ckAltDisplayComm");
    sf->addRow("VDR port", cbVdrPort);
    sf->addRow("BNWAS port", cbBnwasPort);
    sf->addRow("BNWAS mode", cbBnwasMode);
    sf->addRow(ckConningIp);
    sf->addRow(ckVideoToggle, cbVideoSource);
    sf->addRow(ckAltDisplayComm);
    outLayout->addWidget(special, 1, 0, 1, 4);
}

// True for a COM port that the monitor reports as failed and that at least one input row reads
// from. The range test comes first because the monitor counts from 0 and is asked for port - 1:
// port 0 and the IP ports from 13 up return false before that call.
bool TForm1::inputPortFailed(int port) const {
    if (port < 1 || port > 12 || !monitor->portFailed(port - 1)) return false;
    for (int r = 1; r <= kInputRowCount; ++r)
        if (settings.slotPort(InputRow(r).slot) == port) return true;
    return false;
}

QColor TForm1::portLampColour(int index) const {
    // A port an input row reads from that could not be opened, or whose device vanished, is not an
    // unused port.
    if (inputPortFailed(index + 1)) return kRed;
    // Failed input ports have already returned red. An open port whose device is present is lime
    // while its lamp is lit and button-coloured otherwise; a port that is closed or gone is grey.
    if (monitor->portOpenFlag(index) && !monitor->portGone(index)) return monitor->lampLit(index) ? kLime : kButtonFace;
    return kGrey;
}

// Returns empty text for a port that has not failed, which removes an old tooltip in showPortLamps
// and ShowGrid.
QString TForm1::portFailureText(int port) const {
    if (!inputPortFailed(port)) return {};
    if (monitor->portGone(port - 1))
        return QString("COM %1 failed: its device vanished. It is opened again when the device is back.").arg(port);
    return QString("COM %1 could not be opened: its device is missing or not accessible. It is opened as soon as it "
                   "can be.").arg(port);
}

void TForm1::showPortLamps() {
    for (int i = 0; i < 12; ++i) {
        pn[i]->setColour(portLampColour(i));
        const QString tip = portFailureText(i + 1);
        if (pn[i]->toolTip() != tip) pn[i]->setToolTip(tip);
    }
}

// Rewrites the table from the ports model, the settings and the monitor. Colours are settled in
// layers, the later one winning: white or light grey by row parity, red for a warning or a failed
// port, green for an active row. A row that is both red and active therefore ends up green, but
// keeps its text and tooltip.
void TForm1::ShowGrid() {
    auto red = ports.RowWarnings();
    const QColor green(0x00, 0xFF, 0x00), darkGreen(0x00, 0x80, 0x00);
    for (int r = 1; r <= kInputRowCount; ++r) {
        auto cells = ports.GridRowCells(r);
        const int port = settings.slotPort(InputRow(r).slot);
        QString tip;
        if (inputPortFailed(port)) {
            cells[4] = "failed";
            red[r] = true;
            tip = portFailureText(port);
        } else if (PortOutOfRange(port)) {
            tip = QString("Port number %1 names no port (COM 1 to COM 12, IP 1 to IP 4); it is kept as it is until another port is chosen.").arg(port);
        }
        QColor back = r % 2 ? QColor(Qt::white) : QColor(0xF7, 0xF7, 0xF7);
        QColor fore = Qt::black;
        if (red[r]) {
            back = QColor(0xFF, 0x40, 0x40);
            fore = Qt::white;
        }
        if (monitor->rowActive(r)) {
            back = r == ports.currentRow() ? green : darkGreen;
            fore = r == ports.currentRow() ? Qt::black : Qt::white;
        }
        // The selected row shows its own colour through the selection (the highlight only tints a row that
        // has no colour of its own).
        QPalette pal = sgInput->palette();
        // The highlight belongs to the grid's palette, not to a row, so it is taken from the
        // selected row alone. If that row is active it becomes bright green; once the row is
        // neither active nor red it returns to kSelectedRowTint.
        const QColor highlight = (red[r] || monitor->rowActive(r)) && r == ports.currentRow() ? back : kSelectedRowTint;
        if (r == ports.currentRow() && pal.color(QPalette::Highlight) != highlight) {
            pal.setColor(QPalette::Highlight, highlight);
            pal.setColor(QPalette::HighlightedText, fore);
            sgInput->setPalette(pal);
        }
        for (int c = 0; c < 6; ++c) {
            QTableWidgetItem* item = sgInput->item(r - 1, c);
            const QString text = q(cells[c]);
            if (item->text() != text) item->setText(text);
            if (item->toolTip() != tip) item->setToolTip(tip);
            if (item->background().color() != back) item->setBackground(back);
            if (item->foreground().color() != fore) item->setForeground(fore);
        }
    }
}

// Loads the controls beside the grid from the row selected in ports. The setters emit the same Qt
// signals as an operator's change, and m_filling is raised so that handlers can tell the two
// apart. The previous value is put back rather than false because fills nest: ShowPortKind, called
// below, does the same and must not lower the flag while this method is still at work.
void TForm1::fillInputControls() {
    const bool was = m_filling;
    m_filling = true;
    const int row = ports.currentRow();
    const InputRowInfo& info = InputRow(row);
    cbInputType->setCurrentIndex(row - 1);
    edText->setText(q(settings.slotText(info.slot)));
    cbSentence->clear();
    const std::string current = ports.GridRowCells(row)[1];
    int selected = -1;
    for (int id : info.choices) {
        cbSentence->addItem(q(SentenceName(id)), id);
        if (SentenceName(id) == current && selected < 0) selected = cbSentence->count() - 1;
    }
    // Qt selects the first entry by itself when an empty combo box is filled. Setting -1 where
    // nothing matched keeps that entry from looking like the stored choice.
    cbSentence->setCurrentIndex(selected);
    // A port number out of range shows as no choice rather than as "----", which it is not.
    cbPort->setCurrentIndex(PortOutOfRange(settings.slotPort(info.slot)) ? -1 : settings.slotPort(info.slot));
    ShowPortKind(row);
    if (sgInput->currentRow() != row - 1) sgInput->selectRow(row - 1);
    m_filling = was;
}

// Moves the selection and what hangs on it. Typed text is committed while ports still stands on
// the old row. The controls are filled after the model has moved, and the grid is drawn last, as
// its colours depend on ports.currentRow(). A row outside 1 to kInputRowCount changes nothing.
void TForm1::SelectGridRow(int row) {
    if (row < 1 || row > kInputRowCount) return;
    // What was typed for the row that was selected goes to that row's input.
    typedBoxes->commit(edTcpIp);
    typedBoxes->commit(edTcpPort);
    ports.SelectRow(row);
    const int port = settings.slotPort(InputRow(row).slot);
    // The monitor counts ports from 0 and is given -1 for none: port 3 becomes 2, IP 1 (port 13)
    // becomes 12, and port 0 or a number out of range becomes -1.
    monitor->setSelectedPort(port == 0 || PortOutOfRange(port) ? -1 : port - 1);
    fillInputControls();
    if (WSocket1->connected()) WSocket1->Close();
    setPanelColour(pnTest, kButtonFace);
    if (NmeaLog->isVisible()) clearLog();
    ShowGrid();
}

// Shows the controls that fit the row's port and empties the received lines, so that none from the
// previous port stays on view. SelectGridRow reaches it through fillInputControls.
void TForm1::ShowPortKind(int row) {
    const PortKindView v = ports.ShowPortKind(row);
    const bool was = m_filling;
    m_filling = true;
    // Serial ports show the baud list, network inputs their protocol, address and port.
    m_inputForm->setRowVisible(cbBaud, !v.network);
    m_inputForm->setRowVisible(edTcpIp, v.network);
    m_inputForm->setRowVisible(edTcpPort, v.network);
    m_inputForm->setRowVisible(4, !v.network);
    m_inputForm->setRowVisible(5, v.network);
    if (v.network) {
        typedBoxes->show(edTcpIp, q(v.address));
        typedBoxes->show(edTcpPort, q(v.portText));
        edTcpIp->setEnabled(v.addressEnabled);
        // Qt ignores a request to uncheck the checked button of an exclusive pair. For UDP the
        // first call can thus do nothing, and checking rbUdp is what clears rbTcp, so both calls
        // are needed.
        rbTcp->setChecked(v.tcp);
        rbUdp->setChecked(!v.tcp);
        setPanelColour(pnTest, kButtonFace);
    } else {
        const int index = cbBaud->findText(q(v.baud));
        cbBaud->setCurrentIndex(index);
        setPanelColour(pnTest, kCream);
    }
    // The model and the labels are cleared together. ShowSentenceLine copies the model's lines to
    // the labels, so lines left in the model would come back with the next sentence.
    ports.ClearSentenceLines();
    for (auto* t : Tx) t->clear();
    m_filling = was;
}

void TForm1::ShowSentenceLine(const std::string& sentence) {
    ports.ShowSentenceLine(sentence);
    const auto& lines = ports.sentenceLines();
    for (int i = 0; i < 15; ++i) {
        const QString text = q(lines[static_cast<std::size_t>(i)]);
        if (Tx[i]->text() != text) Tx[i]->setText(text);
    }
}

// Writes one label, numbered from 1, without telling the ports model, so the next ShowSentenceLine
// replaces it where the model's line differs. Numbers outside 1 to 15 are ignored, which keeps the
// index within Tx.
void TForm1::ShowDisplayLine(int line, const std::string& text) {
    if (line >= 1 && line <= 15) Tx[line - 1]->setText(q(text));
}

// The two buttons need an open COM port in the monitor control slot; the range test guards the
// lookup by port - 1. The test socket is closed and its lamp turned grey on each call, whatever
// the port.
void TForm1::UpdateMonitorButtons() {
    const int port = settings.slotPort(kSlotMonitorControl);
    const bool enabled = port >= 1 && port <= 12 && monitor->portOpenFlag(port - 1);
    btnMonitorTest->setEnabled(enabled);
    btnIdentifyMonitor->setEnabled(enabled);
    WSocket1->Close();
    pnIp->setColour(kGrey);
}

// Needs the pages built: it uses switches from buildSpecificationPage and the tab from
// buildTrackPage. track_course_as_cts becomes true whatever was stored. showShipControls copies
// that setting into the box, so the setting and the locked tick have to agree.
void TForm1::FirstTick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showPortLamps();
    PageControl1->setTabVisible(PageControl1->indexOf(TabTrack), true);
    switches["ckHDTalarm"]->setEnabled(false);
    settings.track_course_as_cts = true;
    switches["ckCTSTrackCourse"]->setChecked(true);
    switches["ckCTSTrackCourse"]->setEnabled(false);
    QApplication::restoreOverrideCursor();
    ShowSettings();
    SelectGridRow(2);
    SelectGridRow(1);
    // Comes after the selections because SelectGridRow leaves the panel in button colour.
    setPanelColour(pnTest, kCream);
    sgInput->setStyleSheet("QTableWidget { background-color: #fffbf0; }");
}

void TForm1::LogChanged() {
    if (NmeaLog->isVisible()) NmeaLog->Refresh();
}

// Port, baud rate and address are those of the selected row and its controls. A port above 12 is a
// network input, and an IP port text that is no number is passed on as 0.
std::string TForm1::logHeader() const {
    const int port = settings.slotPort(InputRow(ports.currentRow()).slot);
    const QDateTime now = QDateTime::currentDateTime();
    const std::string date = QLocale().toString(now.date(), QLocale::LongFormat).toStdString();
    const std::string time = now.toString("hh:mm:ss").toStdString();
    return NmeaLogBuffer::Header(PortListText(port), port > 12, os::fromQString(cbBaud->currentText()),
                                 os::fromQString(edTcpIp->text()), edTcpPort->text().toInt(), date, time);
}

void TForm1::clearLog() { NmeaLog->btnClearClick(); }

void TForm1::reopenPort(int index) { monitor->ReopenMonitorPort(index); }

void TForm1::TabSheet1Show() { monitor->TabSheet1Show(); }

// The old lines go even if no test starts. toInt gives 0 for empty or non-numeric text, and the
// method ends there. With neither button checked the protocol passed on is None.
void TForm1::btnTestIpClick() {
    for (int i = 0; i < 15; ++i) Tx[i]->clear();
    const int port = edTcpPort->text().toInt();
    if (port == 0) return;
    const TestSocket::Protocol protocol =
        rbTcp->isChecked() ? TestSocket::Protocol::Tcp : (rbUdp->isChecked() ? TestSocket::Protocol::Udp : TestSocket::Protocol::None);
    WSocket1->btnTestIpClick(protocol, os::fromQString(edTcpIp->text()), port, settings.furuno_net_own_ip);
}

// Fills the output tab from the settings. cbGgaOutputPort stands on the Track Control page, so
// buildTrackPage must have run as well. The clamps keep the indexes within the 13 entries of the
// port lists.
void TForm1::showOutputControls() {
    const bool was = m_filling;
    m_filling = true;
    cbVdrPort->setCurrentIndex(std::clamp(settings.vdr_port, 0, 12));
    cbBnwasPort->setCurrentIndex(std::clamp(settings.image.get(F::fitness_alarm_port), 0, 12));
    cbBnwasMode->setCurrentIndex(settings.fitness_alarm_mode);
    ckConningIp->setChecked(settings.image.get(F::conning_ip));
    // A negative source number means that no video source is set. The list then shows no choice,
    // and both it and the alternative display switch are disabled.
    const bool video = settings.other_video_source >= 0;
    ckVideoToggle->setChecked(video);
    cbVideoSource->setEnabled(video);
    ckAltDisplayComm->setEnabled(video);
    cbVideoSource->setCurrentIndex(video ? settings.other_video_source : -1);
    ckAltDisplayComm->setChecked(settings.video_source_alt_protocol);
    cbGgaOutputPort->setCurrentIndex(std::clamp(static_cast<int>(settings.slotPort(kSlotGgaOutput)), 0, 12));
    // Bit k of xmit(p) ticks COM p in list k. A value of 5, binary 0101, ticks APB and RMC and
    // clears RMB and WPL.
    for (int p = 1; p <= 12; ++p)
        for (int k = 0; k < 4; ++k) clOutput[k]->item(p - 1)->setCheckState((settings.xmit(p) >> k) & 1 ? Qt::Checked : Qt::Unchecked);
    m_filling = was;
}

void TForm1::ShowOutputTab() {
    const auto state = ports.ShowOutputTab();
    const bool was = m_filling;
    m_filling = true;
    for (int p = 1; p <= 12; ++p)
        for (int k = 0; k < 4; ++k) {
            QListWidgetItem* item = clOutput[k]->item(p - 1);
            // Without ItemIsEnabled the entry is greyed and cannot be toggled, yet its tick stays
            // visible. setFlags replaces the whole set, so ItemIsUserCheckable is repeated in both
            // cases.
            item->setFlags(state[p].enabled ? (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled) : Qt::ItemIsUserCheckable);
            item->setCheckState(state[p].checked[k] ? Qt::Checked : Qt::Unchecked);
        }
    m_filling = was;
    ShowGrid();
}

}  // namespace orveld::setup
