// TWeatherDlg2's data page: the forecast list of the download manager, loading a listed or an imported
// file and deleting forecasts. The rules live in WeatherFileList.
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/presentation/LegendFormat.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherFileList.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weatherdownload/WeatherDLManager.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orveld {

namespace {
// Item data role that carries a row's age from FillWeatherFileList to FileRowDelegate::paint. It
// lies above Qt::UserRole, so it cannot collide with the roles Qt itself uses.
constexpr int kAgeRole = Qt::UserRole + 17;

QColor colourOf(UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
std::string shortDate(double t) { return ShortDateText(t).toStdString(); }

// Rows coloured by the forecast's age, odd rows a shade darker.
class FileRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole cell itself and does not call the base class, so anything else a cell should
    // show has to be added here. Selection or focus wins over the age colours.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const UiColourSet& set = UiColourScheme();
        QColor back, fore;
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            const UiColourPair selection = SelectionColours(set);
            back = colourOf(selection.Background);
            fore = colourOf(selection.Text);
        } else {
            // The role is set on each cell by FillWeatherFileList. A cell without it would read as
            // 0, the first age class. The age must not be negative, because it indexes StatePairs
            // below.
            const int age = index.data(kAgeRole).toInt();
            // Ages 0 and 1 pick their own colour pair; from 2 upwards a row has the plain window
            // colours. The test comes before the indexing, so StatePairs is read at 0 or 1 for an
            // age that is not negative.
            const UiColourPair pair = age >= 2 ? UiColourPair{set.sys(SysColour::WindowText), set.sys(SysColour::Window)} : set.StatePairs[std::size_t(age)];
            back = colourOf(pair.Background);
            fore = colourOf(pair.Text);
            // Each channel loses 13 but stops at 0, since QColor treats a negative channel as an
            // invalid colour. A back colour of 255, 200, 5 becomes 242, 187, 0.
            if (index.row() % 2 == 1) back = QColor(std::max(back.red() - 13, 0), std::max(back.green() - 13, 0), std::max(back.blue() - 13, 0));
        }
        painter->fillRect(option.rect, back);
        painter->setPen(fore);
        painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
    }
};
}  // namespace

// Builds the list page inside a tab that must already exist under PageControlData. The table and
// the "no files" label share one stack, and FillWeatherFileList chooses between them. The Details,
// Current Details and Download New buttons are created here but connected in buildDetailsPage and
// buildDownloadPages, so this method has to run before those two.
void TWeatherDlg2::buildFileListPage()
{
    TabDataLoad = PageControlData->findChild<QWidget*>(QStringLiteral("TabDataLoad"));
    auto* layout = new QHBoxLayout(TabDataLoad);
    auto* listArea = new QStackedWidget(TabDataLoad);
    WDLsgrFiles = new QTableWidget(listArea);
    WDLsgrFiles->setObjectName(QStringLiteral("WDLsgrFiles"));
    WDLsgrFiles->setColumnCount(3);
    WDLsgrFiles->setHorizontalHeaderLabels({QStringLiteral("Start Date"), QStringLiteral("Days"), QStringLiteral("Forecast Model")});
    WDLsgrFiles->verticalHeader()->hide();
    WDLsgrFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    WDLsgrFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    WDLsgrFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    WDLsgrFiles->setColumnWidth(0, 92);
    WDLsgrFiles->setColumnWidth(1, 65);
    WDLsgrFiles->horizontalHeader()->setStretchLastSection(true);
    // setItemDelegate does not take ownership; the table as parent is what deletes the delegate.
    WDLsgrFiles->setItemDelegate(new FileRowDelegate(WDLsgrFiles));
    WDLlblNoFiles = new QLabel(QStringLiteral("No Weather Forecast Files have been downloaded"), listArea);
    WDLlblNoFiles->setObjectName(QStringLiteral("WDLlblNoFiles"));
    WDLlblNoFiles->setAlignment(Qt::AlignCenter);
    listArea->addWidget(WDLsgrFiles);
    listArea->addWidget(WDLlblNoFiles);
    layout->addWidget(listArea, 1);

    auto* buttons = new QVBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("Selected"), TabDataLoad);
    WDLgbSelected = group;
    group->setObjectName(QStringLiteral("WDLgbSelected"));
    auto* groupLayout = new QVBoxLayout(group);
    auto button = [](QWidget* parent, const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    WDLbtnLoad = button(group, "WDLbtnLoad", "Load");
    WDLbtnDelete = button(group, "WDLbtnDelete", "Delete");
    WDLbtnSelInfo = button(group, "WDLbtnSelInfo", "Details");
    for (QPushButton* b : {WDLbtnLoad, WDLbtnDelete, WDLbtnSelInfo}) groupLayout->addWidget(b);
    buttons->addWidget(group);
    WDLbtnImport = button(TabDataLoad, "WDLbtnImport", "Import");
    WDLbtnDelOld = button(TabDataLoad, "WDLbtnDelOld", "Delete Old Files");
    WDLbtnCurInfo = button(TabDataLoad, "WDLbtnCurInfo", "Current Details");
    WDLbtnDownload = button(TabDataLoad, "WDLbtnDownload", "Download New");
    for (QPushButton* b : {WDLbtnImport, WDLbtnDelOld, WDLbtnCurInfo, WDLbtnDownload}) buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    // The signal also carries the column and the previous cell, which the lambda drops. The row is
    // -1 when no cell is current, and WDLsgrFilesSelectCell ignores that.
    connect(WDLsgrFiles, &QTableWidget::currentCellChanged, this, [this](int row) { WDLsgrFilesSelectCell(row); });
    connect(WDLbtnLoad, &QPushButton::clicked, this, [this] { WDLbtnLoadClick(); });
    connect(WDLbtnImport, &QPushButton::clicked, this, [this] { WDLbtnImportClick(); });
    connect(WDLbtnDelete, &QPushButton::clicked, this, [this] { WDLbtnDeleteClick(); });
    connect(WDLbtnDelOld, &QPushButton::clicked, this, [this] { WDLbtnDelOldClick(); });
}

// Opens the page on whichever sub-page fits the manager's state: the request page while a request
// is active, otherwise the freshly filled list. Without an initialised download manager or a
// weather manager nothing opens.
void TWeatherDlg2::ShowDataPage()
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (dl == nullptr || !dl->Initialized || manager() == nullptr) return;
    openPage(WeatherPage::Data, sbtData);
    if (m_host->MainWindowExists()) m_host->HideChartFrames();
    if (dl->RequestActive) {
        PageControlData->setCurrentWidget(TabDataReqActive);
        // False means the request is not new, so the progress bar takes the percentage reached so
        // far instead of starting at 0.
        ShowRequestState(false);
        return;
    }
    PageControlData->setCurrentWidget(TabDataLoad);
    FillWeatherFileList();
}

// Closes the page without cancelling a request: the timer stops, but RequestActive stays as it is,
// so ShowDataPage comes back to the request page.
void TWeatherDlg2::HideDataPage()
{
    DLTimer->stop();
    // Has to come before the frames are hidden, because ending a pick through
    // SetMapAreaPicking(false) switches the download area frame on again.
    endMapPicking();
    if (m_host->MainWindowExists()) {
        m_host->HideChartFrames();
        m_host->RequestOverlayRedraw();
    }
    closePage();
}

// Rebuilds the table from the manager's list and selects the first row. It is called after a
// deletion and whenever the list page is entered with possibly changed files.
void TWeatherDlg2::FillWeatherFileList()
{
    WeatherManager2* m = manager();
    WeatherDLManager* dl = m_host->DownloadManager();
    if (m == nullptr || !m->IsInitialized() || dl == nullptr || !dl->Initialized) return;
    // Holds because buildFileListPage adds the table to the stack, which makes the stack its
    // parent. Wrapping the table in another widget would break this cast.
    auto* area = static_cast<QStackedWidget*>(WDLsgrFiles->parentWidget());
    const auto& files = dl->WeatherFiles;
    const bool any = !files.empty();
    area->setCurrentWidget(any ? static_cast<QWidget*>(WDLsgrFiles) : WDLlblNoFiles);
    // Follows the forecast on display, not the selected row, so it is set apart from the buttons
    // below, which need a non-empty list.
    WDLbtnCurInfo->setEnabled(CurrentForecastListed(files, m->IsDataLoaded(), m->LoadedWeatherFile(), m->LoadedCycloneFile()));
    for (QWidget* w : std::initializer_list<QWidget*>{WDLgbSelected, WDLbtnLoad, WDLbtnDelete, WDLbtnSelInfo, WDLbtnDelOld}) w->setEnabled(any);
    // Emptying the table and setting the current cell would otherwise fire currentCellChanged. The
    // first row is handled once, by the explicit call at the end.
    const QSignalBlocker block(WDLsgrFiles);
    WDLsgrFiles->setRowCount(0);
    // Row numbers are used directly as indexes into dl->WeatherFiles by selection, loading,
    // deletion and details. The rows must therefore stay one per file and in the same order;
    // sorting the table would make those methods act on the wrong file.
    const auto rows = WeatherFileRows(files, m_host->Now(), shortDate);
    WDLsgrFiles->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const WeatherFileRow& row = rows[std::size_t(r)];
        const QString texts[3] = {QString::fromStdString(row.date), QString::fromStdString(row.days), QString::fromStdString(row.model)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setData(kAgeRole, row.age);
            WDLsgrFiles->setItem(r, c, item);
        }
    }
    if (any) {
        WDLsgrFiles->setCurrentCell(0, 0);
        WDLsgrFilesSelectCell(0);
    }
}

// Frames the area of the forecast in this row on the chart. A row outside the list leaves the
// present frame alone.
void TWeatherDlg2::WDLsgrFilesSelectCell(int row)
{
    WeatherDLManager* dl = m_host->DownloadManager();
    if (dl == nullptr || row < 0 || static_cast<std::size_t>(row) >= dl->WeatherFiles.size()) return;
    const WeatherFileInfo& f = dl->WeatherFiles[std::size_t(row)];
    m_host->ShowDownloadAreaFrame(f.West, f.South, f.East, f.North);
    m_host->RequestOverlayRedraw();
}

// Common end of the list, import and "Load and Return" paths. The data page is closed first, then
// a cyclone file is read within the call, while any other kind is started with StartWeatherLoad
// and finishes through the callback.
void TWeatherDlg2::loadWeatherFile(const std::string& fileName, int kind)
{
    WeatherManager2* m = manager();
    if (m == nullptr) return;
    HideDataPage();
    sbtData->setChecked(false);
    if (kind == static_cast<int>(WeatherLoadKind::Cyclone)) {
        (void)m->LoadCycloneFile(fileName);
        RefreshWindow();
        return;
    }
    ShowStatusPage(kLoadingText);
    // The callback can arrive after the dialog has been destroyed. The QPointer is null by then
    // and the refresh is skipped, where a captured this would dangle.
    QPointer<TWeatherDlg2> self(this);
    const com::HRESULT hr = m->StartWeatherLoad(fileName, [self] {
        if (self) self->RefreshGraphAfterLoad();
    });
    // A load refused (one already runs) is said so; the busy page does not stay.
    if (com::failed(hr)) {
        std::string text;
        ShowMessagePage(ResultCodeText(hr, text));
    }
}

// Loads the selected row. ListedFileLoad compares the file with the one already loaded, and in
// that case a message is shown instead of loading it again.
void TWeatherDlg2::WDLbtnLoadClick()
{
    WeatherManager2* m = manager();
    WeatherDLManager* dl = m_host->DownloadManager();
    if (m == nullptr || !m->IsInitialized() || dl == nullptr || !dl->Initialized) return;
    const int row = WDLsgrFiles->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= dl->WeatherFiles.size()) return;
    // A copy, so the name does not depend on the manager's list while the load is being started.
    const std::string file = dl->WeatherFiles[std::size_t(row)].FileName;
    switch (ListedFileLoad(file, ChartEngineVersion, m->LoadedWeatherFile())) {
    case WeatherLoadKind::AlreadyLoaded: ShowMessagePage(kAlreadyLoadedText); break;
    case WeatherLoadKind::Thread: loadWeatherFile(file, static_cast<int>(WeatherLoadKind::Thread)); break;
    case WeatherLoadKind::Cyclone: loadWeatherFile(file, static_cast<int>(WeatherLoadKind::Cyclone)); break;
    default: break;
    }
}

void TWeatherDlg2::WDLbtnImportClick()
{
    WeatherManager2* m = manager();
    if (m == nullptr || !m->IsInitialized()) return;
    const std::string folder = (m_host->ProgramFolder() / "Weather").string();
    std::string file;
    if (OpenWeatherFileDialogForTesting) {
        // The hook stands in for the file dialog, which would block an automated test. It gets the
        // same start folder.
        file = OpenWeatherFileDialogForTesting(folder);
    } else {
        file = QFileDialog::getOpenFileName(this, QStringLiteral("Select weather data file"), QString::fromStdString(folder),
                                            QStringLiteral("Weather Data (*.grb *.xml *.GRB *.XML)"))
                   .toStdString();
    }
    // A cancelled dialog gives an empty name, which goes through the same decision as a chosen
    // one. None leaves the data page open and unchanged.
    switch (ImportedFileLoad(file)) {
    case WeatherLoadKind::None: return;
    case WeatherLoadKind::BadExtension:
        HideDataPage();
        sbtData->setChecked(false);
        ShowMessagePage(kBadExtensionText);
        return;
    case WeatherLoadKind::Cyclone: loadWeatherFile(file, static_cast<int>(WeatherLoadKind::Cyclone)); return;
    // Unlike a listed file, an imported one is not compared with the loaded file, so choosing the
    // same file again starts another load.
    default: loadWeatherFile(file, static_cast<int>(WeatherLoadKind::Thread)); return;
    }
}

namespace {
// Asks a yes/no question, through the hook if one is set. Any answer other than Yes counts as a
// refusal. The hook takes the text before the caption, the reverse of QMessageBox.
bool ask(const std::function<bool(const std::string&, const std::string&)>& hook, QWidget* parent, const std::string& text, const std::string& caption)
{
    if (hook) return hook(text, caption);
    return QMessageBox::question(parent, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
}  // namespace

void TWeatherDlg2::WDLbtnDeleteClick()
{
    WeatherManager2* m = manager();
    WeatherDLManager* dl = m_host->DownloadManager();
    if (m == nullptr || !m->IsInitialized() || dl == nullptr || !dl->Initialized) return;
    const int row = WDLsgrFiles->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= dl->WeatherFiles.size()) return;
    if (!ask(ConfirmDialogForTesting, this, "Are you sure you want to delete the selected weather forecast?", "Delete weather file?")) return;
    unsigned index = static_cast<unsigned>(row);
    // The result is kept until the list has been rebuilt, so that the error message is the last
    // thing shown.
    const bool failed = dl->DeleteWeatherFile(index) < 0;
    // A partly failed deletion may still have dropped the entry: the list shows what the manager holds.
    FillWeatherFileList();
    // Takes the text out of LastError and leaves it empty, so the same error cannot be told a
    // second time.
    if (failed) ShowMessagePage(std::exchange(dl->LastError, {}));
}

void TWeatherDlg2::WDLbtnDelOldClick()
{
    WeatherManager2* m = manager();
    WeatherDLManager* dl = m_host->DownloadManager();
    if (m == nullptr || !m->IsInitialized() || dl == nullptr || !dl->Initialized) return;
    if (!ask(ConfirmDialogForTesting, this, "This action will delete all weather forecasts older than 14 days!\nAre you sure you want to do this?", "WARNING")) return;
    // The question above names 14 days in words; the two must be changed together.
    double days = 14.0;
    std::int32_t count = 0;
    if (dl->DeleteOldWeatherFiles(days, count) < 0) {
        ShowMessagePage(std::exchange(dl->LastError, {}));
        return;
    }
    // With nothing deleted the table is left alone, which keeps the user's selected row instead of
    // jumping to the first.
    if (count > 0) FillWeatherFileList();
    ShowMessagePage(DeletedForecastsText(count));
}

}  // namespace orveld
