/*
 * Builds the chart library window and turns its events into calls on a ChartCatalog, which does
 * the loading, searching, boundary drawing and centring. The form owns the catalogue and the
 * catalogue works on the form's widgets, so the widgets are built first and the catalogue is
 * destroyed before them. Tree reads here are made under m_treeLock, held just long enough to copy
 * a node's data, and several handlers hold back while the catalogue or the importer is busy.
 * Removing a cell takes two steps: the request goes to the chart loader, and CellRemoved later
 * reports the result. A second page holds the S57 import folder and the log displays.
 */
#include "chartprogram/catalogue/TFormCC.h"

#include <QtCore/QDir>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <fstream>

#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/catalogue/CXChartCatalogue.h"
#include "chartprogram/catalogue/ChartCatalog.h"
#include "chartprogram/catalogue/WindowPlacement.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DataSetRecords.h"
#include "platform/os/Registry.h"

namespace orveld {

using catalogue::ChartCatalog;
using catalogue::kBandNames;
using catalogue::kBandScales;
using catalogue::MakeProgramCatalogSource;
using catalogue::PlaceOverChartPanel;

namespace {

// Holds the dataset's entry number, negative for a group node. A node without this data would read
// as 0, which is a valid entry, so groups have to be marked explicitly.
constexpr int kEntryRole = Qt::UserRole + 1;
// Shares its index with bandBoxes, kBandNames and kBandScales; a change of order has to be made in
// all of them.
constexpr std::array<const char*, 8> kBandBoxNames = {"CheckCCBOverview", "CheckCCBWorld",     "CheckCCBGeneral",
                                                      "CheckCCBCoastal",  "CheckCCBCoastAppr", "CheckCCBApproach",
                                                      "CheckCCBHarbor",   "CheckCCBPlan"};

std::string folderOf(const std::string& path)
{
    // Keeps the separator, so a file name can be appended directly: "C:/tools/x.exe" gives
    // "C:/tools/". A bare name gives an empty folder, and the file is then looked for in the
    // current directory.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

TFormCC::TFormCC() : TFormCC(MakeProgramCatalogSource()) {}

TFormCC::TFormCC(std::unique_ptr<catalogue::ChartCatalogSource> source, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormCC"));
    setWindowTitle(QStringLiteral("Chart Library"));
    setMinimumHeight(290);
    // Comes before the catalogue is made, because that receives the form and expects its widgets.
    // m_catalog is therefore still null throughout build().
    build();
    m_catalog = std::make_unique<ChartCatalog>(*this, std::move(source));
}

TFormCC::~TFormCC()
{
    {
        // The block ends before the catalogue is destroyed: joining a load while holding this lock
        // could wait forever if the load needed the lock to finish.
        const std::lock_guard lock(m_treeLock);
        treeModel->clear();
    }
    m_catalog.reset();   // joins a running load
}

// Creates the widgets and connects them. The lambdas use m_catalog without a test, so nothing in
// here may trigger them; EnableListPanel is the one function prepared for a missing catalogue.
void TFormCC::build()
{
    auto* outer = new QHBoxLayout(this);
    PanelCCLeft = new QWidget(this);
    PanelCCLeft->setObjectName(QStringLiteral("PanelCCLeft"));
    auto* left = new QVBoxLayout(PanelCCLeft);
    left->setContentsMargins(0, 0, 0, 0);
    ComboCCDatabase = new QComboBox(PanelCCLeft);
    ComboCCDatabase->setObjectName(QStringLiteral("ComboCCDatabase"));
    ComboCCDatabase->setEnabled(false);
    left->addWidget(ComboCCDatabase);

    VirtualTreeDatasets = new QTreeView(PanelCCLeft);
    VirtualTreeDatasets->setObjectName(QStringLiteral("VirtualTreeDatasets"));
    treeModel = new QStandardItemModel(VirtualTreeDatasets);
    VirtualTreeDatasets->setModel(treeModel);
    VirtualTreeDatasets->setHeaderHidden(true);
    VirtualTreeDatasets->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VirtualTreeDatasets->setSelectionBehavior(QAbstractItemView::SelectRows);
    VirtualTreeDatasets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VirtualTreeDatasets->setMouseTracking(true);   // hot tracking
    VirtualTreeDatasets->setExpandsOnDoubleClick(true);
    // Mouse events of an item view arrive at its viewport, so the filter belongs there and not on
    // the view.
    VirtualTreeDatasets->viewport()->installEventFilter(this);
    left->addWidget(VirtualTreeDatasets, 1);
    LblCCInit = new QLabel(QStringLiteral("Loading list of charts"), PanelCCLeft);
    LblCCInit->setObjectName(QStringLiteral("LblCCInit"));
    LblCCInit->setAlignment(Qt::AlignCenter);
    LblCCInit->hide();
    left->addWidget(LblCCInit);
    ProgressCCInit = new QProgressBar(PanelCCLeft);
    ProgressCCInit->setObjectName(QStringLiteral("ProgressCCInit"));
    ProgressCCInit->setRange(0, 100);
    ProgressCCInit->hide();
    left->addWidget(ProgressCCInit);

    auto* findRow = new QHBoxLayout;
    LblCCFind = new QLabel(QStringLiteral("Find"), PanelCCLeft);
    EditCCFind = new QLineEdit(PanelCCLeft);
    EditCCFind->setObjectName(QStringLiteral("EditCCFind"));
    EditCCFind->installEventFilter(this);
    findRow->addWidget(LblCCFind);
    findRow->addWidget(EditCCFind, 1);
    left->addLayout(findRow);
    auto* buttonRow = new QHBoxLayout;
    BtnCCLoadCharts = new QPushButton(QStringLiteral("Load Charts"), PanelCCLeft);
    BtnCCLoadCharts->setObjectName(QStringLiteral("BtnCCLoadCharts"));
    BtnCCRemoveDataset = new QPushButton(QStringLiteral("Remove Dataset"), PanelCCLeft);
    BtnCCRemoveDataset->setObjectName(QStringLiteral("BtnCCRemoveDataset"));
    // Stays disabled until EnableListPanel finds a catalogue whose database allows removal.
    BtnCCRemoveDataset->setEnabled(false);
    buttonRow->addWidget(BtnCCLoadCharts);
    buttonRow->addWidget(BtnCCRemoveDataset);
    left->addLayout(buttonRow);
    LblCCRemoveStatus = new QLabel(PanelCCLeft);
    LblCCRemoveStatus->setObjectName(QStringLiteral("LblCCRemoveStatus"));
    LblCCRemoveStatus->setWordWrap(true);
    LblCCRemoveStatus->hide();
    left->addWidget(LblCCRemoveStatus);
    outer->addWidget(PanelCCLeft, 2);

    // The right pages: the catalogue, and the import page (no tabs shown).
    PagesCCRight = new QStackedWidget(this);
    PagesCCRight->setObjectName(QStringLiteral("PagesCCRight"));
    TabCCCat = new QWidget(PagesCCRight);
    TabCCCat->setObjectName(QStringLiteral("TabCCCat"));
    auto* cat = new QHBoxLayout(TabCCCat);
    MemoCCDatasetInfo = new QPlainTextEdit(TabCCCat);
    MemoCCDatasetInfo->setObjectName(QStringLiteral("MemoCCDatasetInfo"));
    MemoCCDatasetInfo->setReadOnly(true);
    cat->addWidget(MemoCCDatasetInfo, 3);
    auto* bands = new QGroupBox(QStringLiteral("Chart Boundaries"), TabCCCat);
    auto* grid = new QGridLayout(bands);
    // The boxes take grid rows 0 to 7, which is why the two buttons below sit in row 8.
    for (std::size_t i = 0; i < bandBoxes.size(); ++i) {
        bandBoxes[i] = new QCheckBox(QString::fromLatin1(kBandNames[i]), bands);
        bandBoxes[i]->setObjectName(QString::fromLatin1(kBandBoxNames[i]));
        grid->addWidget(bandBoxes[i], static_cast<int>(i), 0);
        grid->addWidget(new QLabel(QString::fromLatin1(kBandScales[i]), bands), static_cast<int>(i), 1);
        connect(bandBoxes[i], &QCheckBox::clicked, this, [this] { CheckCCBClick(); });
    }
    BtnCCBMarkAll = new QPushButton(QStringLiteral("Mark All"), bands);
    BtnCCBMarkAll->setObjectName(QStringLiteral("BtnCCBMarkAll"));
    BtnCCBClearAll = new QPushButton(QStringLiteral("Clear All"), bands);
    BtnCCBClearAll->setObjectName(QStringLiteral("BtnCCBClearAll"));
    grid->addWidget(BtnCCBMarkAll, 8, 0);
    grid->addWidget(BtnCCBClearAll, 8, 1);
    cat->addWidget(bands, 2);
    PagesCCRight->addWidget(TabCCCat);

    TabCCS57 = new QWidget(PagesCCRight);
    TabCCS57->setObjectName(QStringLiteral("TabCCS57"));
    auto* s57 = new QGridLayout(TabCCS57);
    s57->addWidget(new QLabel(QStringLiteral("Import S57 Data From..."), TabCCS57), 0, 0);
    DirAx1 = new QLineEdit(TabCCS57);
    DirAx1->setObjectName(QStringLiteral("DirAx1"));
    s57->addWidget(DirAx1, 1, 0);
    BtnCCS57Execute = new QPushButton(QStringLiteral("Start"), TabCCS57);
    BtnCCS57Execute->setObjectName(QStringLiteral("BtnCCS57Execute"));
    BtnCCS57Execute->setEnabled(false);
    BtnCCS57CreateDB = new QPushButton(QStringLiteral("Create new Database"), TabCCS57);
    BtnCCS57Close = new QPushButton(QStringLiteral("Close"), TabCCS57);
    BtnCCS57Close->setObjectName(QStringLiteral("BtnCCS57Close"));
    auto* s57Buttons = new QHBoxLayout;
    s57Buttons->addWidget(BtnCCS57Execute);
    s57Buttons->addWidget(BtnCCS57CreateDB);
    s57Buttons->addWidget(BtnCCS57Close);
    s57->addLayout(s57Buttons, 1, 1);
    LblCCS57Progress = new QLabel(QStringLiteral("Progress messages:"), TabCCS57);
    LblCCS57Progress->setObjectName(QStringLiteral("LblCCS57Progress"));
    s57->addWidget(LblCCS57Progress, 2, 1);
    CheckCCS57NoErrorReport = new QCheckBox(QStringLiteral("Disable error report"), TabCCS57);
    s57->addWidget(CheckCCS57NoErrorReport, 3, 1);
    MemoCCS57Progress = new QPlainTextEdit(TabCCS57);
    MemoCCS57Progress->setObjectName(QStringLiteral("MemoCCS57Progress"));
    MemoCCS57Progress->setReadOnly(true);
    MemoCCS57Progress->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each log has its own handler, held as a member pointer and copied into the lambda, because
    // the loop variable is gone when the action is triggered.
    for (auto [caption, handler] : {std::pair{"Show S57 Import Log", &TFormCC::ShowImportLogClick},
                                    std::pair{"Show S57 Verifier Log", &TFormCC::ShowVerifierLogClick},
                                    std::pair{"Show S57 Compiler Log", &TFormCC::ShowCompilerLogClick}}) {
        auto* action = new QAction(QString::fromLatin1(caption), MemoCCS57Progress);
        connect(action, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
        MemoCCS57Progress->addAction(action);
    }
    s57->addWidget(MemoCCS57Progress, 4, 1);
    PagesCCRight->addWidget(TabCCS57);
    outer->addWidget(PagesCCRight, 3);

    // activated comes from the operator's choice and not from filling the box, so a load that
    // fills it does not start another.
    connect(ComboCCDatabase, &QComboBox::activated, this, [this] {
        ShowRemovalStatus({});   // another database: a done removal was in the one left
        m_catalog->StartLoad();
    });
    connect(BtnCCBMarkAll, &QPushButton::clicked, this, [this] { BtnCCBMarkAllClick(); });
    connect(BtnCCBClearAll, &QPushButton::clicked, this, [this] { BtnCCBClearAllClick(); });
    connect(BtnCCRemoveDataset, &QPushButton::clicked, this, [this] { BtnCCRemoveDatasetClick(); });
    connect(BtnCCLoadCharts, &QPushButton::clicked, this, [this] { BtnCCLoadChartsClick(); });
    connect(BtnCCS57Close, &QPushButton::clicked, this, [this] { ShowPage(0); });
    connect(DirAx1, &QLineEdit::textChanged, this, [this](const QString& f) { DirAx1Change(f); });
    // A mouse click makes the row current before it selects it: the details follow the selection as well as
    // the focus, or a clicked cell would keep showing the previous one's.
    connect(VirtualTreeDatasets->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // While a load is changing the tree, the current row moves without the operator's doing,
        // and such changes are not followed.
        if (!m_catalog->busy()) m_catalog->SelectionChanged();
    });
    connect(VirtualTreeDatasets->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_catalog->busy()) m_catalog->SelectionChanged();
    });
    connect(VirtualTreeDatasets, &QTreeView::doubleClicked, this, [this] { VirtualTreeDatasetsDblClick(); });
    // The tree never scrolls sideways.
    connect(VirtualTreeDatasets->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v != 0) VirtualTreeDatasets->horizontalScrollBar()->setValue(0);
    });
    PagesCCRight->setCurrentWidget(TabCCCat);
}

void TFormCC::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    PlaceOverChartPanel(*this);
    m_importSource.clear();
    // Holds back the drawing of boundaries until the first paint, which clears the mark.
    m_justShown = true;
    ShowPage(0);
    // A running import is left alone, and the list then keeps what it showed before.
    if (!m_catalog->source().ImporterBusy()) m_catalog->StartLoad();
}

void TFormCC::paintEvent(QPaintEvent* event)
{
    m_justShown = false;
    QDialog::paintEvent(event);
}

void TFormCC::closeEvent(QCloseEvent* event)
{
    // The window cannot be closed during an import.
    if (m_catalog->source().ImporterBusy()) {
        event->ignore();
    } else {
        // Unticks the bands and so takes their boundaries off the chart. This is left out when the
        // application is ending.
        if (!QCoreApplication::closingDown()) BtnCCBClearAllClick();
        event->accept();
    }
    if (ChartSyncLink* sync = planningLinks().sync) sync->EndChartWork();
}

bool TFormCC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == VirtualTreeDatasets->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Taken in viewport coordinates, the same ones indexAt expects in
        // VirtualTreeDatasetsDblClick.
        setLastMouseUp(mouse->position().toPoint());
    } else if (watched == EditCCFind && event->type() == QEvent::KeyRelease) {
        // Waits for the key's release, as the edit field already contains the new character by
        // then.
        EditCCFindKeyUp(static_cast<QKeyEvent*>(event)->key());
    }
    // Nothing is swallowed here, so the tree and the edit field still handle their events as
    // usual.
    return QDialog::eventFilter(watched, event);
}

QPoint TFormCC::lastMouseUp() const
{
    return {m_mouseX, m_mouseY};
}

void TFormCC::setLastMouseUp(const QPoint& p)
{
    m_mouseX = p.x();
    m_mouseY = p.y();
}

void TFormCC::ShowPage(int page)
{
    // Page 0 is the catalogue and any other number the import page, where the list is locked and
    // the messages start empty.
    if (page == 0) {
        EnableListPanel(true);
        PagesCCRight->setCurrentWidget(TabCCCat);
    } else {
        EnableListPanel(false);
        LblCCS57Progress->setText(QStringLiteral("Progress Messages:"));
        MemoCCS57Progress->clear();
        PagesCCRight->setCurrentWidget(TabCCS57);
    }
    m_page = page;
}

void TFormCC::EnableListPanel(bool enabled)
{
    LblCCFind->setEnabled(enabled);
    EditCCFind->setEnabled(enabled);
    PanelCCLeft->setEnabled(enabled);
    VirtualTreeDatasets->setEnabled(enabled);
    ComboCCDatabase->setEnabled(enabled);
    // The catalogue can still be missing while the form is being constructed; both buttons stay
    // off in that case.
    const bool withCatalog = enabled && m_catalog;
    BtnCCLoadCharts->setEnabled(withCatalog);
    BtnCCRemoveDataset->setEnabled(withCatalog && m_catalog->removable());
}

void TFormCC::CheckCCBClick()
{
    // Boundaries are drawn for the operator's own changes, not before the first paint, during a
    // load or while Mark All and Clear All set the boxes.
    if (m_justShown || m_catalog->busy() || m_suppressBandEvents) return;
    m_catalog->ShowBoundaries();
}

void TFormCC::BtnCCBMarkAllClick()
{
    m_suppressBandEvents = true;
    for (QCheckBox* box : bandBoxes) box->setChecked(true);
    // Has to be lowered before CheckCCBClick, which would otherwise return at once. The boundaries
    // are thus drawn once for all the boxes.
    m_suppressBandEvents = false;
    CheckCCBClick();
}

void TFormCC::BtnCCBClearAllClick()
{
    m_suppressBandEvents = true;
    for (QCheckBox* box : bandBoxes) box->setChecked(false);
    m_suppressBandEvents = false;
    CheckCCBClick();
}

void TFormCC::VirtualTreeDatasetsDblClick()
{
    // Negative coordinates name no place in the tree. The position is that of the last release,
    // and for a double-click this is the release of its first click.
    if (m_mouseX < 0 || m_mouseY < 0 || m_catalog->busy()) return;
    int entry = -1;
    {
        // Covers just the lookup; the entry number is copied out so that the catalogue is called
        // without the lock.
        const std::lock_guard lock(m_treeLock);
        const QModelIndex node = VirtualTreeDatasets->indexAt(QPoint(m_mouseX, m_mouseY));
        if (node.isValid()) entry = node.data(kEntryRole).toInt();
    }
    // A group node only opens or closes: the chart stays where it is.
    if (entry >= 0 && releaseAutoFollow) releaseAutoFollow();
    m_catalog->CentreOnDataset(entry);
}

void TFormCC::EditCCFindKeyUp(int key)
{
    PresentationHost& host = presentationHost();
    // While the monitor shows another video input, the key brings the chart picture back and
    // neither searches nor centres.
    if (host.MonitorVideoSwitched()) {
        host.RestoreMonitorVideoInput();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        int entry = -1;
        {
            const std::lock_guard lock(m_treeLock);
            // Enter goes to the row that is current in the tree, whatever text the field holds.
            // With no current row the entry stays -1.
            const QModelIndex focused = VirtualTreeDatasets->currentIndex();
            if (focused.isValid()) entry = focused.data(kEntryRole).toInt();
        }
        if (entry >= 0 && releaseAutoFollow) releaseAutoFollow();
        m_catalog->CentreOnDataset(entry);
    } else if (!EditCCFind->text().isEmpty()) {
        (void)m_catalog->FindDataset(EditCCFind->text().toLocal8Bit().toStdString());
    }
}

void TFormCC::BtnCCRemoveDatasetClick()
{
    std::string cell;
    {
        const std::lock_guard lock(m_treeLock);
        const QModelIndex focused = VirtualTreeDatasets->currentIndex();
        // The current row must also be selected: a row can keep the focus after its selection is
        // gone, and the operator would not see which cell is meant.
        if (!focused.isValid() || !VirtualTreeDatasets->selectionModel()->isSelected(focused)) return;
        // Group nodes stand for no single cell.
        if (focused.data(kEntryRole).toInt() < 0) return;
        // The cell name: the second word of the node's text, at most 8 characters.
        const QStringList words = focused.data(Qt::DisplayRole).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A text "A B1234567.000" splits into two words, and the first eight characters of the
        // second give the cell B1234567. A text of one word names no cell.
        if (words.size() < 2) return;
        cell = words[1].left(8).toLocal8Bit().toStdString();
    }
    // Asked again here, since the button may have been enabled before the state changed.
    if (!m_catalog->removable()) return;
    const std::string question = "WARNING: This will remove the cell " + cell + " and all associated updates! Do you want to do this?";
    // The dialog runs its own event loop and the tree may change meanwhile; the cell name was
    // copied beforehand and the lock is already free.
    const bool yes = confirmRemovalForTesting ? confirmRemovalForTesting(question)
                                    : QMessageBox::question(this, QStringLiteral("Orveld"), QString::fromLocal8Bit(question.c_str()),
                                                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
    if (ChartLoaderWindow* loader = planningLinks().chartLoader) {
        // Both names are stored before the request, so that CellRemoved finds them even if the
        // loader reports back within the call.
        m_removingCell = cell;
        m_removingDatabase = ComboCCDatabase->currentText().toLocal8Bit().toStdString();
        loader->DeleteDatabaseCell(m_removingDatabase, cell);
    }
}

void TFormCC::ShowRemovalStatus(const std::string& refusal)
{
    const QString text = QString::fromLocal8Bit(refusal.c_str());
    // The reason appears as the button's tooltip and in the label. An empty text clears the
    // tooltip and hides the label.
    BtnCCRemoveDataset->setToolTip(text);
    LblCCRemoveStatus->setText(text);
    LblCCRemoveStatus->setVisible(!text.isEmpty());
    // Whatever is set here replaces a message about a finished removal, so that message no longer
    // needs protection.
    m_removalDoneShown = false;
}

void TFormCC::ClearRemovalRefusal()
{
    // The label serves refusals and finished removals alike; a finished one stays until another
    // status replaces it.
    if (!m_removalDoneShown) ShowRemovalStatus({});
}

void TFormCC::CellRemoved()
{
    // Without a removal requested from this window there is no cell to name, and the notice is
    // ignored.
    if (m_removingCell.empty()) return;
    // Has to come first: it clears an old refusal from the tooltip, but it also hides the label
    // and resets m_removalDoneShown, which are both set again below.
    ShowRemovalStatus({});
    LblCCRemoveStatus->setText(QString::fromLocal8Bit(("Cell " + m_removingCell + " removed from the database " + m_removingDatabase + ".").c_str()));
    LblCCRemoveStatus->show();
    m_removalDoneShown = true;
    // Emptied so that a second notice for the same removal does nothing.
    m_removingCell.clear();
    m_removingDatabase.clear();
}

void TFormCC::BtnCCLoadChartsClick()
{
    if (hideChartInfoWindows) hideChartInfoWindows();
    // closeEvent runs inside this call, so the boundaries are cleared and the chart work is ended
    // before the loader window appears.
    close();
    if (ChartLoaderWindow* loader = planningLinks().chartLoader) loader->Show();
}

void TFormCC::DirAx1Change(const QString& folder)
{
    // Keeps the folder as typed, without the separator that is added to the probe.
    m_importSource = folder.toLocal8Bit().toStdString();
    if (S57Importer* importer = s57Importer()) {
        std::string probe = m_importSource;
        // FindCatalogue is given a folder ending in a separator: "D:/ENC" becomes "D:/ENC/". An
        // empty text stays empty, as a lone "/" would name the root folder.
        if (!probe.empty() && probe.back() != '/' && probe.back() != '\\') probe += '/';
        // Start is offered when the importer finds a catalogue in the folder, and this is tested
        // again at each change of the text.
        BtnCCS57Execute->setEnabled(importer->FindCatalogue(probe));
    }
}

void TFormCC::showLog(const std::string& path, const char* placeholder, const char* label)
{
    // During an import the memo belongs to the progress messages, and a log would wipe them.
    if (m_catalog->source().ImporterBusy()) return;
    MemoCCS57Progress->clear();
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The text is taken up to its first zero byte, because it is passed as a C string.
        MemoCCS57Progress->setPlainText(QString::fromLocal8Bit(text.c_str()));
    } else {
        // Stands for a log that cannot be opened, as when no import has run yet. An existing but
        // empty log shows as an empty memo.
        MemoCCS57Progress->setPlainText(QString::fromLatin1(placeholder));
    }
    LblCCS57Progress->setText(QString::fromLatin1(label));
}

void TFormCC::ShowImportLogClick()
{
    // This log is looked for in the current directory, unlike the two below, which lie beside the
    // tool that writes them.
    showLog((QDir::currentPath() + QStringLiteral("/S57Import.log")).toLocal8Bit().toStdString(), "<No data in import log>", "S57 Import Log");
}

void TFormCC::ShowVerifierLogClick()
{
    const std::string tool = chartengine::EngineToolPath(os::Registry::machine(), chartengine::kVerifierValue).string();
    // With the verifier at "C:/tools/v.exe" the log read is "C:/tools/s573ver.log".
    showLog(folderOf(tool) + "s573ver.log", "<No data in verifier log>", "S57 Verifier Log");
}

void TFormCC::ShowCompilerLogClick()
{
    // The registry names the converter's place, so the log is found wherever the engine was
    // installed.
    const std::string tool = chartengine::EngineToolPath(os::Registry::machine(), chartengine::kConverterValue).string();
    showLog(folderOf(tool) + "cm933cmp.log", "<No data in compiler log>", "CM93v3 Compiler Log");
}

}  // namespace orveld
