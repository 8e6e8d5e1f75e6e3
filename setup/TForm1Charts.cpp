// The "Chart Installation / Misc" page of TForm1: the chart databases (main page and database page), the
// monitor calibration group and the chart engine's tool; and the restore of a settings backup.
#include "setup/TForm1.h"

#include "chartprogram/chartloader/SetupManager.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"
#include "setup/CalibrationStatus.h"
#include "setup/OutsidePrograms.h"
#include "setup/SetupWidgets.h"

#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace orveld::setup {

namespace {

QString q(const std::string& s) { return os::toQString(s); }

// The read marks of the database page: a green tick and a red cross, drawn in code.
QPixmap markPixmap(bool valid) {
    QPixmap pm(24, 24);
    // A new QPixmap holds undefined pixels, so it is cleared before the painter starts; without
    // this the strokes would stand on random noise instead of letting the page show through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(valid ? QColor(0, 150, 0) : QColor(200, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
    if (valid) {
        p.drawLine(4, 13, 10, 19);
        p.drawLine(10, 19, 20, 5);
    } else {
        p.drawLine(5, 5, 19, 19);
        p.drawLine(19, 5, 5, 19);
    }
    return pm;
}

// Red and Yellow have their own background, and whatever other panel value arrives falls to lime.
// yellowText decides the text colour alone: Red with it gives yellow on red, Red without it black
// on red.
void setPanel(QLabel* l, PanelColour panel, bool yellowText) {
    const QColor back = panel == PanelColour::Red ? kRed : (panel == PanelColour::Yellow ? QColor(0xFF, 0xFF, 0x00) : kLime);
    const QColor fore = yellowText ? QColor(0xFF, 0xFF, 0x00) : QColor(Qt::black);
    // QColor::name() gives the #rrggbb form that style sheets read, #ffff00 for the yellow. The
    // call replaces the label's whole style sheet, so the padding has to be given along with the
    // colours.
    l->setStyleSheet(QString("background-color: %1; color: %2; padding: 4px;").arg(back.name(), fore.name()));
}

}  // namespace

// Only creates and lays out the widgets; no signal is connected here and the texts that come from
// the models stay empty. PageControl1 must exist already, and connectHandlers has to run
// afterwards because it uses the pointers set here, DriveSelect among them.
void TForm1::buildChartPage() {
    TabDB = new QWidget;
    TabDB->setObjectName("TabDB");
    PageControl1->addTab(TabDB, "Chart Installation / Misc");
    // The stack shows the first page added to it, so TabDBMain, added before TabDBDB, is the one
    // seen at the start. The handlers switch pages by widget pointer, not by index.
    dbPages = new QStackedWidget(TabDB);

    // Main page.
    TabDBMain = new QWidget;
    TabDBMain->setObjectName("TabDBMain");
    imgMapsInstalled = new QLabel(TabDBMain);
    imgMapsInstalled->setObjectName("imgMapsInstalled");
    imgMapsInstalled->setPixmap(markPixmap(true));
    lbInstallStatus = new QLabel(TabDBMain);
    lbInstallStatus->setObjectName("lbInstallStatus");
    lbInstallStatus->setWordWrap(true);
    btnInstallMaps = new QPushButton("Copy", TabDBMain);
    btnInstallMaps->setObjectName("btnInstallMaps");
    auto* main = new QVBoxLayout(TabDBMain);
    auto* status = new QHBoxLayout;
    status->addWidget(imgMapsInstalled);
    status->addWidget(lbInstallStatus, 1);
    // A label made without a parent is no leak: the layout is installed on TabDBMain, so adding
    // the label makes that page its parent and owner.
    main->addWidget(new QLabel("<b>Chart Databases</b>"));
    main->addLayout(status);
    main->addWidget(btnInstallMaps, 0, Qt::AlignLeft);
    main->addStretch();
    dbPages->addWidget(TabDBMain);

    // Database page.
    TabDBDB = new QWidget;
    TabDBDB->setObjectName("TabDBDB");
    lbDbTitle = new QLabel(TabDBDB);
    lbDbTitle->setObjectName("lbDbTitle");
    // This is a copy of the label's font, made bold once and used again for lbFoundHeader below.
    QFont bold = lbDbTitle->font();
    bold.setBold(true);
    lbDbTitle->setFont(bold);
    lbDbSubtitle = new QLabel(TabDBDB);
    lbDbSubtitle->setObjectName("lbDbSubtitle");
    DriveSelect = new DriveComboBox(TabDBDB);
    DriveSelect->setObjectName("DriveSelect");
    DriveSelect->setMinimumWidth(180);
    ListInstalledDBs = new QListWidget(TabDBDB);
    ListInstalledDBs->setObjectName("ListInstalledDBs");
    ListInstalledDBs->setFixedHeight(120);
    lbInstalled = new QLabel(TabDBDB);
    lbInstalled->setObjectName("lbInstalled");
    lbInstalled->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    imgReadValid = new QLabel(TabDBDB);
    // Both marks keep a place in the same row; ShowDatabaseOptions shows or hides each by its own
    // flag, so the pictures themselves are set once here.
    imgReadValid->setPixmap(markPixmap(true));
    imgReadError = new QLabel(TabDBDB);
    imgReadError->setPixmap(markPixmap(false));
    lbFoundHeader = new QLabel(TabDBDB);
    lbFoundHeader->setObjectName("lbFoundHeader");
    lbFoundHeader->setFont(bold);
    lbFoundText = new QLabel(TabDBDB);
    lbFoundText->setObjectName("lbFoundText");
    divider = new QFrame(TabDBDB);
    divider->setFrameShape(QFrame::HLine);
    lbAlternatives = new QLabel("Alternatives:", TabDBDB);
    auto* ops = new QGridLayout;
    ops->setColumnStretch(0, 0);
    ops->setColumnStretch(1, 1);
    ops->setHorizontalSpacing(16);
    const std::pair<DbOperation, const char*> names[] = {{DbOperation::Install, "Install"},
                                                         {DbOperation::Update, "Update"},
                                                         {DbOperation::Remove, "Remove"},
                                                         {DbOperation::SetDefault, "Set as Default"}};
    for (const auto& [op, caption] : names) {
        // The radio buttons share TabDBDB as parent, and Qt treats radio buttons with one parent
        // as an exclusive group. Another radio button placed directly on this page would join that
        // group and clear the chosen operation.
        auto* rb = new QRadioButton(caption, TabDBDB);
        // The object name is the caption without its spaces, so "Set as Default" becomes
        // rbSetasDefault. Changing a caption therefore changes the name by which the button can be
        // found.
        rb->setObjectName(QString("rb") + QString(caption).remove(' '));
        auto* label = new QLabel(TabDBDB);
        // ShowDatabaseOptions looks up these maps by operation and uses the pointers unchecked. A
        // further DbOperation that the model may list needs a row in the table above, or the
        // lookup yields a null button and label.
        dbOperations[op] = rb;
        dbOperationLabels[op] = label;
    }
    btnDBExecute = new QPushButton("Start", TabDBDB);
    btnDBExecute->setObjectName("btnDBExecute");
    btnDBOverride = new QPushButton("Select an installed DB", TabDBDB);
    btnDBOverride->setObjectName("btnDBOverride");
    btnReturn = new QPushButton("Back", TabDBDB);
    btnReturn->setObjectName("btnReturn");
    auto* db = new QVBoxLayout(TabDBDB);
    db->addWidget(lbDbTitle);
    db->addWidget(lbDbSubtitle);
    auto* source = new QHBoxLayout;
    source->addWidget(DriveSelect, 0, Qt::AlignTop);
    auto* list = new QVBoxLayout;
    list->setSpacing(2);
    list->addWidget(lbInstalled);
    list->addWidget(ListInstalledDBs);
    list->addStretch(1);
    source->addLayout(list, 1);
    db->addSpacing(8);
    db->addLayout(source);
    auto* found = new QHBoxLayout;
    found->addWidget(imgReadValid);
    found->addWidget(imgReadError);
    auto* foundTexts = new QVBoxLayout;
    foundTexts->addWidget(lbFoundHeader);
    foundTexts->addWidget(lbFoundText);
    found->addLayout(foundTexts, 1);
    db->addLayout(found);
    db->addWidget(divider);
    db->addWidget(lbAlternatives);
    db->addLayout(ops);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDBExecute);
    buttons->addWidget(btnDBOverride);
    buttons->addStretch();
    buttons->addWidget(btnReturn);
    db->addLayout(buttons);
    db->addStretch();
    dbPages->addWidget(TabDBDB);
    m_opsLayout = ops;   // rows are filled by ShowDatabaseOptions

    // Monitor calibration and the chart engine's tool.
    gbMonitor = new QGroupBox(" Monitor Calibration and Test ", TabDB);
    gbMonitor->setObjectName("gbMonitor");
    lbCalName = new QLabel(gbMonitor);
    lbCalName->setObjectName("lbCalName");
    lbMonType = new QLabel(gbMonitor);
    lbMonType->setObjectName("lbMonType");
    pnCalStatus = new QLabel(gbMonitor);
    pnCalStatus->setObjectName("pnCalStatus");
    btnMonitorTest = new QPushButton("Monitor Connection Tests...", gbMonitor);
    btnMonitorTest->setObjectName("btnMonitorTest");
    btnIdentifyMonitor = new QPushButton("Identify Monitor and Load Automatic Calibration", gbMonitor);
    btnIdentifyMonitor->setObjectName("btnIdentifyMonitor");
    btnLoadCalibration = new QPushButton("Manual Calibration: Load Calibration File...", gbMonitor);
    btnLoadCalibration->setObjectName("btnLoadCalibration");
    auto* cal = new QGridLayout(gbMonitor);
    cal->addWidget(new QLabel("Calibration Name:"), 0, 0);
    cal->addWidget(lbCalName, 0, 1);
    cal->addWidget(new QLabel("Monitor Type:"), 1, 0);
    cal->addWidget(lbMonType, 1, 1);
    cal->addWidget(pnCalStatus, 2, 0, 1, 2);
    cal->addWidget(btnMonitorTest, 3, 0, 1, 2);
    cal->addWidget(btnIdentifyMonitor, 4, 0, 1, 2);
    cal->addWidget(btnLoadCalibration, 5, 0, 1, 2);
    btnChartTool = new QPushButton("Start C-Map GeoDatabase Administrator", TabDB);
    btnChartTool->setObjectName("btnChartTool");

    auto* layout = new QHBoxLayout(TabDB);
    // The stretch factors share the spare width 3 to 2 between the database pages and the right
    // column.
    layout->addWidget(dbPages, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(gbMonitor);
    right->addWidget(btnChartTool);
    right->addStretch();
    layout->addLayout(right, 2);
}

// Asks the model for the current state and copies it to the three widgets. The Back button calls
// this after switching to the page, so what was done on the database page shows at once.
void TForm1::TabDBMainShow() {
    const auto v = dbPage->TabDBMainShow();
    imgMapsInstalled->setVisible(v.installedMark);
    lbInstallStatus->setText(q(v.status));
    btnInstallMaps->setVisible(v.copyVisible);
}

// Opens the database page: the model is prepared first, then the list gets its read-only look, and
// ShowDatabaseOptions draws the rest. The order matters, because ShowDatabaseOptions turns the
// list selectable again when the model is in selection mode, while its other branch resets just
// the height and the label. The read-only look therefore depends on this method.
void TForm1::TabDBDBShow() {
    dbPage->TabDBDBShow();
    ListInstalledDBs->setSelectionMode(QAbstractItemView::NoSelection);
    ListInstalledDBs->setFocusPolicy(Qt::NoFocus);
    ListInstalledDBs->setStyleSheet("QListWidget { background-color: #f0f0f0; }");
    ShowDatabaseOptions();
}

// Redraws the whole database page from dbPage: the list, the drive box, the texts and marks, and
// the rows of operations. The handlers change the model and then call this, so no widget of the
// page needs to be updated piece by piece.
void TForm1::ShowDatabaseOptions() {
    // The earlier value is kept and put back at the end, so a call from inside another fill does
    // not lift that fill's guard too soon.
    const bool was = m_filling;
    m_filling = true;
    // The list: read-only in CD mode, selectable in selection mode.
    const QString selected = ListInstalledDBs->currentItem() ? ListInstalledDBs->currentItem()->text() : QString();
    ListInstalledDBs->clear();
    for (const auto& item : dbPage->InstalledItems()) ListInstalledDBs->addItem(q(item));
    ListInstalledDBs->setVisible(dbPage->InstalledListVisible());
    lbInstalled->setText(q(dbPage->InstalledLabel()));
    if (dbPage->selectionMode()) {
        ListInstalledDBs->setSelectionMode(QAbstractItemView::SingleSelection);
        ListInstalledDBs->setFocusPolicy(Qt::StrongFocus);
        ListInstalledDBs->setStyleSheet("QListWidget { background-color: white; }");
        ListInstalledDBs->setFixedHeight(200);
        const auto items = ListInstalledDBs->findItems(selected, Qt::MatchExactly);
        // A database that has gone from the list finds no match, and then nothing is selected.
        if (!items.isEmpty()) ListInstalledDBs->setCurrentItem(items.front());
        lbInstalled->hide();
    } else {
        ListInstalledDBs->setFixedHeight(120);
        lbInstalled->setVisible(true);
    }
    DriveSelect->clear();
    for (const auto& item : dbPage->driveItems()) DriveSelect->addItem(q(item));
    // Adding the first item to an empty combo box makes it the current one, so the model's index
    // has to be set after the filling. An index of -1 leaves the box blank.
    DriveSelect->setCurrentIndex(dbPage->driveIndex());

    const DatabaseOptionsView v = dbPage->ShowDatabaseOptions();
    lbDbTitle->setText(q(v.title));
    lbDbSubtitle->setText(q(v.subtitle));
    DriveSelect->setVisible(v.driveBoxVisible);
    imgReadValid->setVisible(v.readValidMark);
    imgReadError->setVisible(v.readErrorMark);
    lbFoundHeader->setVisible(v.foundVisible);
    // The text can stand without its header: a message with foundVisible off still shows, while an
    // empty one takes no room.
    lbFoundText->setVisible(v.foundVisible || !v.foundText.empty());
    lbFoundHeader->setText(q(v.foundHeader));
    lbFoundText->setText(q(v.foundText));
    divider->setVisible(v.dividerVisible);
    lbAlternatives->setVisible(v.dividerVisible);
    btnDBExecute->setVisible(v.dividerVisible);
    btnDBOverride->setVisible(v.selectInstalledVisible);
    QGridLayout* ops = m_opsLayout;
    // The radio buttons and labels are first hidden and taken out of the grid, so no row of an
    // earlier call stays behind. Removing a widget from a layout does not delete it; it remains a
    // child of TabDBDB, ready to be placed again.
    for (auto& [op, rb] : dbOperations) {
        rb->hide();
        dbOperationLabels[op]->hide();
        ops->removeWidget(rb);
        ops->removeWidget(dbOperationLabels[op]);
    }
    int row = 0;
    // Rows follow the order of the model's list. With Update and Remove listed, Update goes to row
    // 0 and Remove to row 1, row ends at 2, and the other two operations stay hidden.
    for (const auto& [op, label] : v.operations) {
        QRadioButton* rb = dbOperations[op];
        QLabel* text = dbOperationLabels[op];
        text->setText(q(label));
        ops->addWidget(rb, row, 0);
        ops->addWidget(text, row, 1);
        rb->show();
        text->show();
        // Qt ignores setChecked(false) on the ticked button of an exclusive group; the old tick
        // goes away when the preselected button is ticked. A button that is hidden now may thus
        // still be checked, which is why btnDBExecuteClick also asks for visibility.
        rb->setChecked(op == v.preselected);
        ++row;
    }
    // The default-change label also carries the protection text.
    QLabel* defaultLabel = dbOperationLabels[DbOperation::SetDefault];
    // The row counter stands one past the last operation, so the long text goes beneath them and
    // spans both columns; after two operations that is row 2. It is shown here even when Set as
    // Default is not among the operations and the loop above left its label hidden.
    if (v.defaultLabelTall) {
        defaultLabel->setText(q(v.defaultLabel));
        defaultLabel->setWordWrap(true);
        ops->addWidget(defaultLabel, row, 0, 1, 2);
        defaultLabel->show();
    } else {
        // Wrapping is switched off again, since the same label serves as a one-line caption beside
        // its button in the next call.
        defaultLabel->setWordWrap(false);
    }
    m_filling = was;
}

// Finds the operation that is both ticked and on show, or None if there is none, and leaves the
// work to the model. The page is redrawn afterwards because the run may have changed the databases
// or the mode; in selection mode the list gets the focus so the keyboard can move in it.
void TForm1::btnDBExecuteClick() {
    DbOperation checked = DbOperation::None;
    for (const auto& [op, rb] : dbOperations)
        if (rb->isVisible() && rb->isChecked()) checked = op;
    dbPage->btnDBExecuteClick(checked, *this);
    ShowDatabaseOptions();
    if (dbPage->selectionMode()) ListInstalledDBs->setFocus();
}

void TForm1::ShowCalibrationStatus() {
    // The setup:: prefix reaches the free function; the bare name would find this method instead.
    // The second argument tells whether the monitor control slot has a port, 0 meaning none.
    // Without a result the labels keep their earlier text and colour.
    const auto v = setup::ShowCalibrationStatus(os::mapPath("Color"), settings.slotPort(kSlotMonitorControl) != 0);
    if (!v) return;
    lbCalName->setText(q(v->name));
    lbMonType->setText(q(v->type));
    pnCalStatus->setText(q(v->text));
    setPanel(pnCalStatus, v->panel, v->yellowText);
}

// Runs the monitor program on the port of the monitor control slot and waits for it to end. A port
// outside 1 to 12, including 0 for no port, makes the click do nothing.
void TForm1::btnMonitorTestClick(bool identify) {
    const int port = settings.slotPort(kSlotMonitorControl);
    if (port < 1 || port > 12) return;
    // The port has to be let go before the other program starts, as that program is given the same
    // port to work on.
    monitor->ReleaseMonitorPortForTest();
    const ProgramCall call = MonitorTestCommand(identify, port, settings.baudCode(port));
    (void)RunAndWait(call.program, call.arguments);
    // The plain connection test leaves the calibration labels alone; the identify run may have
    // loaded another calibration, so they are read again.
    if (identify) ShowCalibrationStatus();
}

// The Color folder is ensured before the dialog opens, so no file is asked for when there would be
// no place to put it.
void TForm1::btnLoadCalibrationClick() {
    if (!manager) return;
    if (!EnsureColorFolder(os::programFolder())) return;
    const QString file = QFileDialog::getOpenFileName(this, kCalibrationTitle, QString(), "Color Calibration File (*.czp) (*czp)",
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty name and installs nothing; the status is read again in
    // either case.
    if (!file.isEmpty()) ConfirmAndInstallCalibration(file.toStdString(), os::mapPath("Color"));
    ShowCalibrationStatus();
}

// Restores a settings backup chosen by the user. It needs the manager for the system's ID digits,
// which go into the BackupRestore object, and that object must exist before the dialog because it
// supplies the dialog's title and start folder. A cancelled dialog leaves everything as it was.
void TForm1::btnReadDefaultsClick() {
    if (!manager) return;
    BackupRestore backup(os::programFolder(), DriveMap::FromSettings(os::programFolder()), manager->systemIdDigits);
    const QString file = QFileDialog::getOpenFileName(this, q(backup.OpenDialogTitle()),
                                                      QString::fromStdString(backup.OpenDialogFolder().string()),
                                                      "Setup backup Zip-File (*.tsz) (*tsz)", nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (file.isEmpty()) return;
    const auto result = backup.Restore(file.toStdString());
    // Only a restore that put files in place reads the settings again; a failure was told by the restore.
    if (result != BackupRestore::RestoreResult::Restored) return;
    FormShow(false);
}

}  // namespace orveld::setup
