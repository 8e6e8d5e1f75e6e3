/*
 * Builds and runs a fixed-size status dialog whose grid is filled from the settings image and
 * whose position controls write back to it. Showing the dialog leads through showEvent to
 * FormShow, which writes the titles and sensor cells and syncs the controls; Update afterwards
 * rewrites just the status column and the enabling of the list. Cell texts and the enabling rule
 * come from the SetupPortModel functions, and requests to the main window go through host().
 * Escape, the OK button and the window frame all end in hideEvent, so FormHide is the one place
 * that tells the host.
 */
#include "chartprogram/sensors/SetupPort.h"

#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/SetupPortModel.h"
#include "chartprogram/startup/SettingsImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QWidget>

#include <algorithm>

namespace orveld {

namespace {

// Frames every cell with the system's grey-text colour, one pixel larger than the cell.
class FramedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class paints first so that the frame lies on top of the cell. The save and restore
    // pair keeps this pen and brush from leaking into cells painted later.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Disabled, QPalette::WindowText));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(-1, -1, 0, 0));
        painter->restore();
    }
};

// Reads the link on every call, so a host set or removed later takes effect at once. While none is
// set, callers get a shared default object and need no null checks.
SensorStatusWindowHost& host() {
    static SensorStatusWindowHost none;
    SensorStatusWindowHost* h = sensorLinks().statusWindow;
    return h ? *h : none;
}

}  // namespace

TSetupPort::TSetupPort(QWidget* parent) : QDialog(parent) {
    setObjectName("SetupPort");
    setWindowTitle("Nmea data inputs");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    SensorGrid = new QTableWidget(16, 5, this);
    SensorGrid->setObjectName("SensorGrid");
    SensorGrid->horizontalHeader()->hide();
    SensorGrid->verticalHeader()->hide();
    SensorGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SensorGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SensorGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SensorGrid->setSelectionMode(QAbstractItemView::NoSelection);
    SensorGrid->setShowGrid(false);
    SensorGrid->setItemDelegate(new FramedCellDelegate(SensorGrid));
    // The status column holds its longest text ("port 12: device gone" was cut to "port 1:..."); the window
    // grows by what it takes.
    const int status = std::max(61, SensorGrid->fontMetrics().horizontalAdvance(QString::fromStdString(SetupPortStatusCell(0, 12, true))) + 12);
    // With the smallest status column (61) the widths add up to 417, which makes the grid 428 and
    // the window 444 pixels wide.
    const int widths[5] = {102, 61, 45, 148, status};
    int gridWidth = 11;
    for (int c = 0; c < 5; ++c) {
        SensorGrid->setColumnWidth(c, widths[c]);
        gridWidth += widths[c];
    }
    for (int r = 0; r < 16; ++r) SensorGrid->setRowHeight(r, 24);
    SensorGrid->setGeometry(8, 8, gridWidth, 16 * 24 + 4);
    // Has to come before Button1 is placed, since its x is taken from width(): in a 444 pixel
    // window it starts at 356 and leaves 8 pixels on the right.
    setFixedSize(gridWidth + 16, 484);

    auto* use = new QLabel("Use", this);
    use->setObjectName("tx1");
    use->setGeometry(8, 400, 30, 24);
    cbPos = new QComboBox(this);
    cbPos->setObjectName("cbPos");
    cbPos->addItems({"Position 1", "Position 2", "Dead recon"});
    cbPos->setGeometry(40, 400, 110, 24);
    auto* asPrimary = new QLabel("as primary position", this);
    asPrimary->setObjectName("tx2");
    asPrimary->setGeometry(156, 400, 140, 24);
    ckBoth = new QCheckBox("Display both primary and secondary position", this);
    ckBoth->setObjectName("ckBoth");
    ckBoth->setGeometry(8, 428, 330, 24);
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(width() - 88, 448, 80, 28);

    // Qt emits activated for the user's picks only, not for setCurrentIndex, so code that moves
    // the list does not come back into cbPosChange through this connection.
    connect(cbPos, &QComboBox::activated, this, &TSetupPort::cbPosChange);
    connect(ckBoth, &QCheckBox::clicked, this, &TSetupPort::ckBothClick);
    connect(Button1, &QPushButton::clicked, this, &TSetupPort::Button1Click);
}

// Creates the item on first use and hands it to the table, which owns it; later calls just replace
// the text, so the once-a-second refresh allocates no new items.
void TSetupPort::setCell(int row, int column, const QString& text) {
    QTableWidgetItem* item = SensorGrid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        SensorGrid->setItem(row, column, item);
    }
    item->setText(text);
}

void TSetupPort::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TSetupPort::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    FormHide();
}

void TSetupPort::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyDown(event->key(), event->modifiers())) QDialog::keyPressEvent(event);
}

void TSetupPort::FormShow() {
    const SettingsImage& s = settingsImage();
    for (int c = 0; c < 5; ++c) setCell(0, c, SetupPortColumnTitle(c));
    // The wind row's text depends on the sentence id of the depth input, so that id is read before
    // the loop reaches either row.
    const int depthId = s.sensorSlot(13).sentenceId;
    for (int row = 1; row <= kSetupPortRows; ++row) {
        const SensorSlot slot = s.sensorSlot(row);
        setCell(row, 0, SetupPortRowTitle(row));
        setCell(row, 1, QString::fromStdString(SetupPortPortText(slot.port)));
        setCell(row, 2, QString::fromStdString(SetupPortSentenceText(row, slot.sentenceId, depthId)));
        setCell(row, 3, QString::fromLatin1(slot.description.data(), static_cast<int>(slot.description.size())));
    }
    Update();
    ckBoth->setChecked(s.get(SettingsFields::ship_pos2_show));

    // While this is set, cbPosChange returns at once, so filling the list cannot be taken for an
    // operator's choice and sent to the host.
    m_settingChoice = true;
    const int choice = host().PositionSourceChoice();
    // A host choice of 0 to 2 is shown as it is and leaves ship_pos_swap alone. For other values
    // the position in use decides, and the setting is written to agree with the list.
    if (choice >= 0 && choice <= 2) {
        cbPos->setCurrentIndex(choice);
    } else if (host().PositionOneInUse()) {
        cbPos->setCurrentIndex(0);
        settingsImage().set(SettingsFields::ship_pos_swap, false);
    } else {
        cbPos->setCurrentIndex(1);
        settingsImage().set(SettingsFields::ship_pos_swap, true);
    }
    m_settingChoice = false;
    enableChoice();
    const int mainHeight = host().MainWindowHeight();
    // Puts the bottom edge at the main window's height: 1000 gives y = 1000 - 484 = 516. A height
    // of 0 or less leaves the window where it is.
    if (mainHeight > 0) move(x(), mainHeight - height());
}

void TSetupPort::enableChoice() {
    const SensorTimeouts& t = sensorTimeouts();
    cbPos->setEnabled(SetupPortChoiceEnabled(host().PositionSourceChoice(), t.value(0), t.value(1)));
}

void TSetupPort::Update() {
    const SensorTimeouts& t = sensorTimeouts();
    for (int row = 1; row <= kSetupPortRows; ++row) {
        // Grid rows and settings slots count from 1 but the countdowns from 0, so the Depth row 13
        // reads countdown 12. The port is shifted in the same way for DeviceGone;
        // SetupPortStatusCell ignores that answer for ports outside 1 to 12.
        const int portByte = settingsImage().get(SettingsFields::sensor_port, row);
        setCell(row, 4, QString::fromStdString(
                             SetupPortStatusCell(t.value(row - 1), portByte, portTable().DeviceGone(portByte - 1))));
    }
    enableChoice();
}

void TSetupPort::cbPosChange(int index) {
    if (m_settingChoice) return;
    if (index == 2) {
        // Dead reckoning is chosen elsewhere; the list returns to the current choice.
        const int choice = host().PositionSourceChoice();
        // The same fallback as in FormShow: without a valid host choice, the position in use
        // selects the entry.
        cbPos->setCurrentIndex(choice >= 0 && choice <= 2 ? choice : (host().PositionOneInUse() ? 0 : 1));
    } else if (index == 0 || index == 1) {
        host().SetPositionSourceChoice(index);
    }
    // Uses the list's index after a possible return from entry 2, not the argument, so the setting
    // follows what is displayed. It is true for "Position 2" alone.
    settingsImage().set(SettingsFields::ship_pos_swap, cbPos->currentIndex() == 1);
}

void TSetupPort::ckBothClick() {
    settingsImage().set(SettingsFields::ship_pos2_show, ckBoth->isChecked());
    // The drawn track is cleared whether the box was just ticked or unticked; the new setting is
    // stored first.
    if (host().SecondaryTrackVisible()) host().ClearSecondaryTrack();
}

void TSetupPort::Button1Click() { close(); }

// Every path returns true, so keyPressEvent never passes a key on to QDialog, and its own handling
// of Enter and Escape does not run.
bool TSetupPort::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    ReportOperatorActivity(0);
    // Tested before Escape: while the monitor shows another input, the first key only brings the
    // picture back and neither hides the window nor reaches the host.
    if (host().MonitorVideoSwitchedAway()) {
        host().RestoreMonitorVideoInput();
        return true;
    }
    if (key == Qt::Key_Escape) {
        hide();
        return true;
    }
    host().ForwardKey(key, static_cast<int>(modifiers));
    return true;
}

void TSetupPort::FormHide() { host().ReleaseNmeaDataButton(); }

}  // namespace orveld
