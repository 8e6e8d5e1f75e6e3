/*
 * Shows the supplementary data sets of the checked chart databases as a list of check marks and
 * passes each change on to the chart. Opening the dialog fills the combo box, then loads the sets
 * of the first database; a changed mark goes through switchSet, and the state that comes back is
 * written into the list again. The row handlers work from the set number kept in the item, not
 * from DataSets. Data comes in through replaceable function members whose defaults look up the
 * main window, map manager and view at the time of the call.
 */
#include "chartprogram/catalogue/TSupplementaryDlg.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

#include "chartprogram/catalogue/WindowPlacement.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/AioNoticesWindow.h"
#include "chartprogram/common/PresentationInterfaces.h"

namespace orveld {

namespace {

constexpr int kNumberRole = Qt::UserRole + 1;
constexpr std::int32_t kPiracySet = 229;
constexpr std::int32_t kAioSet = 80;

}  // namespace

TSupplementaryDlg::TSupplementaryDlg(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SupplementaryDlg"));
    setWindowTitle(QStringLiteral("Supplementary Data"));
    auto* layout = new QVBoxLayout(this);
    cmbDatabase = new QComboBox(this);
    cmbDatabase->setObjectName(QStringLiteral("cmbDatabase"));
    cklSuppData = new QListWidget(this);
    cklSuppData->setObjectName(QStringLiteral("cklSuppData"));
    layout->addWidget(cmbDatabase);
    layout->addWidget(cklSuppData, 1);
    resize(320, 300);
    connect(cmbDatabase, &QComboBox::currentIndexChanged, this, [this] { cmbDatabaseChange(); });
    // itemChanged also fires for changes made by code, so every place here that fills or corrects
    // the list blocks the list's signals first.
    connect(cklSuppData, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { cklSuppDataClickCheck(cklSuppData->row(item)); });
    connect(cklSuppData, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { cklSuppDataDblClick(cklSuppData->row(item)); });

    checkedChartSets = [] {
        std::vector<std::string> entries;
        QWidget* main = catalogue::ProgramMainWindow();
        auto* list = main ? main->findChild<QListWidget*>(QStringLiteral("cklDataSet")) : nullptr;
        for (int i = 0; list && i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked) entries.push_back(list->item(i)->text().toLocal8Bit().toStdString());
        return entries;
    };
    readSets = [](const std::string& database) {
        std::vector<TMapSupplementaryData> sets;
        if (MapManager* m = presentationHost().ChartManager()) m->GetSupplementaryData(database, &sets);
        return sets;
    };
    // The result is taken as the set's new visibility, so without a map manager the mark goes back
    // to unchecked.
    switchSet = [](const std::string& database, std::int32_t number, bool visible) {
        MapManager* m = presentationHost().ChartManager();
        return m != nullptr && m->SetSupplementaryDataVisible(database, number, visible, true);
    };
    aioLoaded = [] {
        const MapView* view = MainChartView();
        return view != nullptr && view->aioLoaded.load();
    };
}

TSupplementaryDlg::~TSupplementaryDlg() = default;

std::string TSupplementaryDlg::DatabaseNameOf(const std::string& entry)
{
    // "  GB [5]" is cut to "  GB " and then trimmed to "GB"; without a bracket the whole entry is
    // used.
    std::string name = entry.substr(0, entry.find('['));
    const auto first = name.find_first_not_of(' ');
    // A blank or empty name ends here, since substr would throw on npos.
    if (first == std::string::npos) return {};
    name = name.substr(first);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

bool TSupplementaryDlg::SetEnabled(std::int32_t number, bool s52Mode, bool aio)
{
    if (s52Mode && (number == 185 || number == 193 || number == 198 || number == kPiracySet)) return false;
    // Set 80 depends on the overlay alone; the S-52 mode does not hold it back.
    if (number == kAioSet) return aio;
    return true;
}

void TSupplementaryDlg::FillDatabases()
{
    // The first addItem makes that entry current and would run cmbDatabaseChange in the middle of
    // the filling, so the caller has to load the list itself afterwards.
    const QSignalBlocker block(cmbDatabase);
    cmbDatabase->clear();
    for (const std::string& entry : checkedChartSets ? checkedChartSets() : std::vector<std::string>{})
        if (readSets && !readSets(DatabaseNameOf(entry)).empty()) cmbDatabase->addItem(QString::fromLocal8Bit(entry.c_str()));
}

void TSupplementaryDlg::cmbDatabaseChange()
{
    const QSignalBlocker block(cklSuppData);
    cklSuppData->clear();
    DataSets = readSets ? readSets(DatabaseNameOf(cmbDatabase->currentText().toLocal8Bit().toStdString())) : std::vector<TMapSupplementaryData>{};
    const bool aio = aioLoaded && aioLoaded();
    for (const TMapSupplementaryData& set : DataSets) {
        // The first non-empty text wins: title, then description, then a made-up name such as "Set
        // 229".
        const std::string name = !set.title.empty() ? set.title : !set.description.empty() ? set.description : "Set " + std::to_string(set.number);
        auto* item = new QListWidgetItem(QString::fromLocal8Bit(name.c_str()), cklSuppData);
        item->setData(kNumberRole, set.number);
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
        // Without this flag the row still shows its mark, but the user can't change it.
        if (SetEnabled(set.number, S52Mode, aio)) flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        item->setCheckState(set.visible ? Qt::Checked : Qt::Unchecked);
    }
}

void TSupplementaryDlg::cklSuppDataClickCheck(int row)
{
    QListWidgetItem* item = cklSuppData->item(row);
    if (item == nullptr || !switchSet) return;
    const std::string database = DatabaseNameOf(cmbDatabase->currentText().toLocal8Bit().toStdString());
    const std::int32_t number = item->data(kNumberRole).toInt();
    const bool shown = switchSet(database, number, item->checkState() == Qt::Checked);
    {
        // Unblocked, correcting the mark would emit itemChanged and enter this method again.
        const QSignalBlocker block(cklSuppData);
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    if (number == kPiracySet && piracyWindow) piracyWindow(shown);
    presentationHost().RequestChartRedraw();
}

void TSupplementaryDlg::cklSuppDataDblClick(int row)
{
    const QListWidgetItem* item = cklSuppData->item(row);
    AioNoticesWindow* window = aioNoticesWindow();
    MapView* view = MainChartView();
    if (item == nullptr || window == nullptr || view == nullptr || !item->text().contains(QStringLiteral("AIO"))) return;
    // The notices under the view's centre.
    AioFeatures notices;
    AioFeatureId hit;
    // Any other result leaves the dialog open and the notices window untouched.
    if (view->GetAioFeaturesAt(QPoint(0, 0), &notices, &hit) != 1) return;
    if (notices.empty()) window->ClearDetails();
    else window->ShowFeatures(GeoPoint{view->centreLon, view->centreLat}, notices, hit);
    window->SetDetailsDown(false);
    window->SetOptionsDown(true);
    window->Show();
    window->ButtonDetailsClick();
    window->ButtonOptionsClick();
    close();
    // The button is clicked only while it is up, because a click on a pressed one would release
    // it.
    if (QWidget* main = catalogue::ProgramMainWindow())
        if (auto* query = main->findChild<QAbstractButton*>(QStringLiteral("QueryBtn")); query && !query->isChecked()) query->click();
}

void TSupplementaryDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    catalogue::PlaceAtChartPanelRight(*this);
    FillDatabases();
    cmbDatabase->setCurrentIndex(cmbDatabase->count() > 0 ? 0 : -1);
    // Needed even after setCurrentIndex: the blocked filling has already made entry 0 current, so
    // no change signal comes.
    cmbDatabaseChange();
}

void TSupplementaryDlg::closeEvent(QCloseEvent* event)
{
    // The main window's "Layers" button comes up again.
    if (QWidget* main = catalogue::ProgramMainWindow())
        if (auto* button = main->findChild<QAbstractButton*>(QStringLiteral("btnSupData"))) button->setChecked(false);
    // Only the data is dropped here; the rows stay in the widget until the next show reads
    // everything again.
    DataSets.clear();
    QDialog::closeEvent(event);
}

}  // namespace orveld
