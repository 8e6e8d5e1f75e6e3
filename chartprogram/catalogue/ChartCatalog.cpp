/*
 * Fills the chart library window's tree with the data sets of one chart database and answers
 * requests for details, search, centring and outlines. StartLoad picks the database on the
 * window's thread and starts LoadList on a second thread, where BuildDatasetTree reads, sorts and
 * groups the cells. The result returns through post as a queued change, and InstallTree replaces
 * the model rows, node indexes and lists together. m_busy is set before the thread starts and
 * cleared by a queued change at its end; until then selection, centring and search do nothing. An
 * index into m_tree.entries ties a row, its key and its node together.
 */
#include "chartprogram/catalogue/ChartCatalog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QMetaObject>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>

#include "chartprogram/catalogue/CXChartCatalogue.h"
#include "chartprogram/catalogue/TFormCC.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/chartengine/ObjectInspector.h"

namespace orveld::catalogue {

namespace fs = std::filesystem;

namespace {

constexpr int kEntryRole = Qt::UserRole + 1;   // index into the sorted list; -1 in a group node

// Compares byte by byte. The casts to unsigned char are needed because std::tolower is undefined
// for negative values, which a plain char can hold for bytes above 127.
bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
    return true;
}

// Counterpart of the toLocal8Bit calls below: a database name shown in the combo box through this
// function is read back with toLocal8Bit to look the database up.
QString local(const std::string& text)
{
    return QString::fromLocal8Bit(text.c_str());
}

}  // namespace

// The source must not be null, since the methods use it untested, and the form must outlive this
// object, because the destructor still takes the form's tree lock.
ChartCatalog::ChartCatalog(TFormCC& form, std::unique_ptr<ChartCatalogSource> source)
    : m_form(form), m_source(std::move(source)), m_inspector(std::make_unique<chartengine::ObjectInspector>())
{
}

ChartCatalog::~ChartCatalog()
{
    // The loading thread only signals cancel on its way; the lists go once it has stopped.
    m_cancel = true;
    // Joining from the window's thread cannot deadlock: the loading thread only queues its changes
    // and never waits for them to be handled.
    if (m_thread.joinable()) m_thread.join();
    const std::lock_guard lock(m_form.treeLock());
    m_tree = {};
    m_nodes.clear();
}

void ChartCatalog::post(std::function<void()> change)
{
    // Counted before the change is queued and counted down after it has run, so WaitForLoad cannot
    // see zero while a change is still waiting or half done.
    ++m_pendingPosts;
    QMetaObject::invokeMethod(
        &m_form,
        [this, change = std::move(change)] {
            change();
            --m_pendingPosts;
        },
        Qt::QueuedConnection);
}

void ChartCatalog::StartLoad()
{
    if (m_busy) return;
    if (m_thread.joinable()) m_thread.join();   // the last load has ended (busy is clear)
    if (!m_source->Ready()) return;
    // Set here and not in the thread, so that a second StartLoad arriving before the thread gets
    // going already returns at the test above.
    m_busy = true;
    // The chart manager belongs to the main thread: its databases are taken here; the thread reads them.
    std::vector<std::string> names = m_source->DatabaseNames();
    std::sort(names.begin(), names.end());
    // The present choice is read before LoadList empties the combo box, so a reload stays on the
    // same database. If that name is no longer open, the first sorted name is taken: with "ENC"
    // and "World" open and nothing chosen, "ENC" is loaded. With no names at all the database
    // stays null.
    std::string selected = m_form.ComboCCDatabase->currentText().toLocal8Bit().toStdString();
    if (std::find(names.begin(), names.end(), selected) == names.end()) selected = names.empty() ? std::string() : names.front();
    chartengine::ChartDatabasePtr database = selected.empty() ? nullptr : m_source->Database(selected);
    m_thread = std::thread([this, names = std::move(names), selected = std::move(selected), database = std::move(database)]() mutable {
        LoadList(std::move(names), std::move(selected), std::move(database));
    });
}

void ChartCatalog::LoadList(std::vector<std::string> names, std::string selected, chartengine::ChartDatabasePtr database)
{
    // Queued changes run in the order they are posted: the controls are locked first, then the
    // combo box is refilled, then progress follows, and the finished tree comes last.
    post([this] {
        m_form.EnableListPanel(false);
        m_form.BtnCCBMarkAll->setEnabled(false);
        m_form.BtnCCBClearAll->setEnabled(false);
        for (QCheckBox* box : m_form.bandBoxes) box->setEnabled(false);
        m_form.VirtualTreeDatasets->hide();
        m_form.LblCCInit->show();
        m_form.ProgressCCInit->show();
        m_form.ProgressCCInit->setValue(0);
    });
    post([this, names, selected] {
        // Clearing and refilling the box changes its current item several times; with its signals
        // blocked, none of this looks like a new choice by the operator.
        const QSignalBlocker block(m_form.ComboCCDatabase);
        m_form.ComboCCDatabase->clear();
        for (const std::string& n : names) m_form.ComboCCDatabase->addItem(local(n));
        m_form.ComboCCDatabase->setCurrentIndex(m_form.ComboCCDatabase->findText(local(selected)));
        m_form.MemoCCDatasetInfo->clear();
        ClearBoundaries();
    });

    DatasetTree tree;
    if (database) {
        const int maximum = ProgressMaximum(selected);
        post([this, maximum] { m_form.ProgressCCInit->setRange(0, maximum); });
        int lastPosted = 0;
        tree = BuildDatasetTree(*database, *m_inspector, m_cancel, [&](int done, int max) {
            // Lets a step through when 50 more are done or when the count meets the maximum. A
            // first pass over 120 cells with a maximum of 1000 passes on 50 and 100.
            if (done - lastPosted < 50 && done != max) return;
            lastPosted = done;
            m_progressDone = done;
            m_progressMaximum = max;
            // One progress change in flight at a time, showing the latest count when it is handled: the bar
            // repaints at once on each change, and a change posted per step kept the window's thread painting
            // far longer than the reading took.
            if (m_progressPending.exchange(true)) return;
            post([this] {
                // Cleared before the counts are read. A step that stores its count after this read
                // then finds the flag clear and posts again, so the latest count is not lost.
                m_progressPending = false;
                // At least 1, because a QProgressBar with both ends at 0 shows a busy indicator
                // instead of a share. The two counts are loaded separately and may stem from
                // different steps, so the value is also held to the maximum; QProgressBar ignores
                // a value outside its range.
                const int maximum = std::max(m_progressMaximum.load(), 1);
                m_form.ProgressCCInit->setMaximum(maximum);
                m_form.ProgressCCInit->setValue(std::min(m_progressDone.load(), maximum));
            });
        });
    }
    // A cancelled build may have returned an empty tree, which must not replace the list on show.
    // Only the busy flag is released.
    if (m_cancel) {
        post([this] { m_busy = false; });
        return;
    }
    // Also runs when no database was found: the empty tree then clears the rows of the previous
    // load.
    post([this, tree = std::move(tree)]() mutable {
        InstallTree(std::move(tree));
        m_form.ProgressCCInit->setValue(0);
        m_form.ProgressCCInit->hide();
        m_form.LblCCInit->hide();
        m_form.VirtualTreeDatasets->show();
        // The new tree has no selected data set yet, so the removal state of the old selection is
        // dropped with it.
        m_removable = false;
        m_removalRefusal.clear();
        m_form.ClearRemovalRefusal();
        m_busy = false;
        m_form.EnableListPanel(true);
        m_form.BtnCCBMarkAll->setEnabled(true);
        m_form.BtnCCBClearAll->setEnabled(true);
        for (QCheckBox* box : m_form.bandBoxes) box->setEnabled(true);
        m_form.ComboCCDatabase->setFocus();
    });
}

void ChartCatalog::InstallTree(DatasetTree tree)
{
    // m_busy is still set while this runs, so if clearing the model leads to SelectionChanged,
    // that call returns before it reaches this lock or the old entries.
    const std::lock_guard lock(m_form.treeLock());
    QStandardItemModel* model = m_form.treeModel;
    model->clear();
    // Each group is filled before it goes into the model: a row put into a shown model tells the view each
    // time, and the cells one by one took longer than the rest of the loading of a large library.
    QList<QStandardItem*> groups;
    groups.reserve(static_cast<qsizetype>(tree.groups.size()));
    for (const DatasetGroup& g : tree.groups) {
        auto* groupItem = new QStandardItem(local(g.name));
        groupItem->setEditable(false);
        groupItem->setData(-1, kEntryRole);
        QList<QStandardItem*> rows;
        rows.reserve(static_cast<qsizetype>(g.entries.size()));
        for (std::int32_t i : g.entries) {
            auto* item = new QStandardItem(local(tree.entries[static_cast<std::size_t>(i)].text));
            item->setEditable(false);
            item->setData(i, kEntryRole);
            rows.append(item);
        }
        groupItem->appendRows(rows);
        groups.append(groupItem);
        // One group at a time: a list of rows put in at once does not hand the model to their children.
        model->appendRow(groupItem);
    }
    // Done after the rows are in the model, because an item outside a model has no valid index.
    // Entries of one group are not neighbours in the sorted list: if the second group holds
    // entries 1, 3 and 4, then m_nodes[3] is row 1 of that group.
    m_nodes.assign(tree.entries.size(), QPersistentModelIndex());
    for (std::size_t gr = 0; gr < tree.groups.size(); ++gr) {
        const QStandardItem* groupItem = groups[static_cast<qsizetype>(gr)];
        const std::vector<std::int32_t>& entries = tree.groups[gr].entries;
        for (std::size_t r = 0; r < entries.size(); ++r)
            m_nodes[static_cast<std::size_t>(entries[r])] = QPersistentModelIndex(groupItem->child(static_cast<int>(r))->index());
    }
    m_datasetCount = static_cast<std::int32_t>(tree.entries.size());
    m_tree = std::move(tree);
}

void ChartCatalog::WaitForLoad()
{
    // The join comes first because the thread does not need the event loop to finish. After it no
    // new changes come from the thread, and those already queued run in processEvents, which is
    // why this must be called on the window's thread. The wait for them ends after 60 seconds at
    // the latest.
    if (m_thread.joinable()) m_thread.join();
    const QDeadlineTimer deadline(60000);
    while ((m_busy || m_pendingPosts > 0) && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

std::string ChartCatalog::DisplayText(const std::string& recordText, const std::string& cellName)
{
    // "Harbour" with "GB5X01.000" gives "Harbour    GB5X01". Without a dot, find returns npos and
    // substr keeps the whole name.
    return recordText + "    " + cellName.substr(0, cellName.find('.'));
}

// A fixed figure chosen by the exact name, not a limit: BuildDatasetTree raises the maximum it
// reports once more entries than this have been read.
int ChartCatalog::ProgressMaximum(const std::string& databaseName)
{
    if (databaseName == "World" || databaseName == "Professional+" || databaseName == "JeppesenPRIMAR") return 18000;
    if (databaseName == "ENC") return 5000;
    return 1000;
}

DatasetTree ChartCatalog::BuildDatasetTree(const chartengine::ChartDatabase& database, const chartengine::ObjectInspector& inspector,
                                           const std::atomic<bool>& cancel, const std::function<void(int, int)>& progress)
{
    DatasetTree tree;
    // The cells are read in one query (the order of DataSetKeys): asking for each key's record on its own costs
    // a query per cell, most of the fill's time on a large database. A name the key cannot carry whole (empty, or
    // longer than 8 characters) is still looked up by its key, as the record of that key.
    const std::vector<chartengine::CellRecord> cells = database.Cells();
    const int maximum = ProgressMaximum(database.Name());
    for (const chartengine::CellRecord& cell : cells) {
        if (cancel) return {};
        const chartengine::DataSetKey key = chartengine::MakeDataSetKey(cell.name);
        com::ByteArray record;
        if (!cell.name.empty() && chartengine::DataSetKeyName(key) == cell.name)
            record = chartengine::makeDataSetRecord(cell);
        else if (database.GetDataSetRecord(key, record) != com::S_OK)
            continue;   // skipped
        // The text and the group are read at fixed offsets below, so a shorter record would be
        // read past its end.
        if (record.size() < chartengine::kDataSetRecordSize) continue;
        const char* text = reinterpret_cast<const char*>(record.data() + chartengine::dataset::kText);
        // The text field may be filled to its last byte with no terminating zero, so the length is
        // bounded by the field size.
        const std::string recordText(text, strnlen(text, chartengine::dataset::kTextSize));
        tree.entries.push_back({DisplayText(recordText, chartengine::DataSetKeyName(key)), key, record.int32At(chartengine::dataset::kGroup)});
        // Skipped cells are not counted. The 1200th entry of a database with a maximum of 1000
        // reports 1200 of 1200, so done never exceeds the maximum.
        if (progress) progress(static_cast<int>(tree.entries.size()), std::max(maximum, static_cast<int>(tree.entries.size())));
    }
    // Must come before the grouping, which stores positions in the sorted list. Entries with equal
    // texts keep the order in which the database gave them.
    std::stable_sort(tree.entries.begin(), tree.entries.end(), [](const DatasetEntry& a, const DatasetEntry& b) { return a.text < b.text; });
    for (std::size_t i = 0; i < tree.entries.size(); ++i) {
        if (cancel) return {};
        const std::int32_t group = tree.entries[i].group;
        // Groups arise in the order of their first entry, and their index lists ascend, so the
        // rows of a group are in text order too. Sorted entries of groups 7, 3, 7 give group 7
        // with entries 0 and 2, then group 3 with entry 1.
        auto it = std::find_if(tree.groups.begin(), tree.groups.end(), [&](const DatasetGroup& g) { return g.group == group; });
        if (it == tree.groups.end()) {
            DatasetGroup g;
            g.group = group;
            if (inspector.GetGroupName(group, g.name) != com::S_OK || g.name.empty()) g.name = std::to_string(group);
            tree.groups.push_back(std::move(g));
            // push_back may have moved the vector's storage, so the iterator is taken anew.
            it = tree.groups.end() - 1;
        }
        it->entries.push_back(static_cast<std::int32_t>(i));
        if (progress) progress(static_cast<int>(i + 1), static_cast<int>(tree.entries.size()));
    }
    return tree;
}

bool ChartCatalog::IsRemovable(const std::string& databaseName, std::int32_t datasetCount, bool importerExists)
{
    // Derived from the refusal text, so the yes or no answer and the reason shown to the operator
    // cannot disagree.
    return RemovalRefusal(databaseName, datasetCount, importerExists).empty();
}

std::string ChartCatalog::RemovalRefusal(const std::string& databaseName, std::int32_t datasetCount, bool importerExists)
{
    // Only the loader's own imports can lose a cell: other databases are installed whole by their producer.
    const bool imported = databaseName.size() > 3 && (databaseName.rfind("(S57", 0) == 0 || databaseName.rfind("(S63", 0) == 0) &&
                          databaseName.back() == ')';
    // The tests run in a fixed order and the first that fails gives the reason. The prefix must
    // stand at the very start, in capitals, and the last character must be ")": "(S57 Coast)"
    // passes, "(S57 Coast" and "Coast (S57)" do not.
    if (!imported) return "Only cells of an imported S-57 or S-63 database, named \"(S57 ...)\" or \"(S63 ...)\", can be removed.";
    // A database keeps at least one cell.
    if (datasetCount <= 1) return "The last cell of a database cannot be removed.";
    if (!importerExists) return "Cells cannot be removed while the chart import is not available.";
    return {};
}

fs::path ChartCatalog::ImportNotePath(const fs::path& databasesFolder, const std::string& databaseName, const std::string& cellName)
{
    // The names come from the database and the tree; anything that could leave the databases folder reads nothing.
    static const std::regex kCell("[A-Z0-9_]{1,8}");
    // regex_match needs the whole name to fit, so a dot, a slash, a lower-case letter or a ninth
    // character gives an empty path, which DatasetInfoLines takes as no note.
    if (!chartengine::IsValidDatabaseName(databaseName) || !std::regex_match(cellName, kCell)) return {};
    return databasesFolder / databaseName / (cellName + ".LLL");
}

std::vector<std::string> ChartCatalog::DatasetInfoLines(const chartengine::ChartDatabase& database, const std::string& databaseName,
                                                        const std::string& nodeText, const chartengine::ObjectInspector& inspector,
                                                        const fs::path& databasesFolder)
{
    std::vector<std::string> lines;
    // The second word of the node's text is the cell name.
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < nodeText.size()) {
        // Skips a whole run of blanks, so the four blanks put in by DisplayText count as one
        // separator: "Harbour    GB5X01" gives two words.
        const std::size_t start = nodeText.find_first_not_of(' ', pos);
        if (start == std::string::npos) break;
        const std::size_t end = nodeText.find(' ', start);
        words.push_back(nodeText.substr(start, end == std::string::npos ? std::string::npos : end - start));
        pos = end == std::string::npos ? nodeText.size() : end;
    }
    if (words.size() < 2) return lines;
    // Eight characters is also the longest cell name that ImportNotePath accepts.
    const std::string cell = words[1].substr(0, 8);

    std::string description;
    // A failed description only leaves out its own lines; the import log is still looked for.
    if (inspector.GetDescription(database, chartengine::MakeDataSetKeyText(cell), description) == com::S_OK)
        for (const auto& [label, value] : chartengine::ObjectInspector::SplitDescription(description)) lines.push_back(label + " : " + value);

    const fs::path note = ImportNotePath(databasesFolder, databaseName, cell);
    // With an error code, is_regular_file answers false for a missing or unreachable file instead
    // of throwing.
    std::error_code ec;
    if (!note.empty() && fs::is_regular_file(note, ec)) {
        std::ifstream in(note, std::ios::binary);
        if (in) {
            lines.emplace_back();
            lines.emplace_back("S57 Import log:");
            std::string line;
            while (std::getline(in, line)) {
                // The file is opened in binary mode, so the carriage return of a CR LF line end is
                // still there and is taken off here.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(line);
            }
        }
    }
    return lines;
}

void ChartCatalog::ClearBoundaries()
{
    // When the chart system or the main view is absent, the method ends here and the boxes keep
    // their marks.
    if (!m_source->Ready()) return;
    const std::shared_ptr<CXChartCatalogue> catalogue = m_source->MainCatalogue();
    if (!catalogue) return;
    (void)catalogue->FillByBands(nullptr, 0, -1);
    for (QCheckBox* box : m_form.bandBoxes) {
        // Keeps the unchecking from setting off whatever is connected to the box; the view is
        // redrawn once, after the loop.
        const QSignalBlocker block(box);
        box->setChecked(false);
    }
    m_source->RedrawMainView();
}

bool ChartCatalog::ShowBoundaries()
{
    if (!m_source->Ready()) return false;
    const std::shared_ptr<CXChartCatalogue> catalogue = m_source->MainCatalogue();
    if (!catalogue) return false;
    const chartengine::ChartDatabasePtr database = m_source->Database(m_form.ComboCCDatabase->currentText().toLocal8Bit().toStdString());
    // One bit per band box, by its position: boxes 0 and 2 checked give 1 + 4 = 5. With no box
    // checked the mask is 0, as in ClearBoundaries.
    std::uint32_t mask = 0;
    for (std::size_t band = 0; band < m_form.bandBoxes.size(); ++band)
        if (m_form.bandBoxes[band]->isChecked()) mask |= 1u << band;
    (void)catalogue->FillByBands(database, mask, -1);
    m_source->RedrawMainView();
    return true;
}

void ChartCatalog::SelectionChanged()
{
    if (m_busy) return;
    const std::lock_guard lock(m_form.treeLock());
    QTreeView* tree = m_form.VirtualTreeDatasets;
    const QModelIndex focused = tree->currentIndex();
    // The current index can stay valid after its row has been deselected, as FindDataset does on
    // its way to a new row. In that case the details and the button are left as they are.
    if (!focused.isValid() || !tree->selectionModel()->isSelected(focused)) return;
    m_form.MemoCCDatasetInfo->clear();
    const int entry = focused.data(kEntryRole).toInt();
    // A group node carries -1 and ends here: nothing can be removed, and there is no reason to
    // show.
    if (entry < 0 || entry >= static_cast<int>(m_tree.entries.size())) {
        m_removable = false;
        m_removalRefusal.clear();
    } else {
        const std::string dbName = m_form.ComboCCDatabase->currentText().toLocal8Bit().toStdString();
        // If the database is no longer open the memo stays empty, but the removal state is still
        // worked out below.
        if (const chartengine::ChartDatabasePtr db = m_source->Database(dbName)) {
            QStringList lines;
            for (const std::string& l : DatasetInfoLines(*db, dbName, m_tree.entries[static_cast<std::size_t>(entry)].text, *m_inspector,
                                                         m_source->DatabasesFolder()))
                lines << local(l);
            m_form.MemoCCDatasetInfo->setPlainText(lines.join('\n'));
        }
        // Uses the count stored by InstallTree, so it reflects the list on show and not a fresh
        // query.
        m_removalRefusal = RemovalRefusal(dbName, m_datasetCount, m_source->ImporterExists());
        m_removable = m_removalRefusal.empty();
    }
    // Reached for group nodes too: the button is then disabled while the refusal text is empty.
    m_form.BtnCCRemoveDataset->setEnabled(m_removable);
    m_form.ShowRemovalStatus(m_removalRefusal);
}

void ChartCatalog::CentreOnDataset(std::int32_t index)
{
    if (m_busy) return;
    const std::lock_guard lock(m_form.treeLock());
    // Turns away the -1 of a group node as well as an index left over from a longer, earlier list.
    if (index < 0 || index >= static_cast<std::int32_t>(m_tree.entries.size())) return;
    const chartengine::DataSetKey& key = m_tree.entries[static_cast<std::size_t>(index)].key;
    m_source->CentreOnCell(m_form.ComboCCDatabase->currentText().toLocal8Bit().toStdString(), com::Guid::fromBytes(key.data()));
}

bool ChartCatalog::FindDataset(const std::string& text)
{
    // Empty text would be a prefix of the first entry and select it, so it finds nothing instead.
    if (m_busy || text.empty()) return false;
    const std::lock_guard lock(m_form.treeLock());
    for (std::size_t i = 0; i < m_tree.entries.size(); ++i) {
        // Takes the first match in byte order, where capitals sort before small letters: "har"
        // finds "HARWICH" before "Harbour".
        if (!startsWithNoCase(m_tree.entries[i].text, text)) continue;
        // A persistent index turns invalid when its row leaves the model. The search then ends
        // without trying later matches.
        if (i >= m_nodes.size() || !m_nodes[i].isValid()) return false;
        QTreeView* tree = m_form.VirtualTreeDatasets;
        const QModelIndex current = tree->currentIndex();
        if (current.isValid()) {
            // Closes the group the operator is leaving. The current index may be a data set, whose
            // parent is the group, or the group node itself, which has no valid parent.
            tree->collapse(current.parent().isValid() ? current.parent() : current);
            tree->selectionModel()->select(current, QItemSelectionModel::Deselect);
        }
        const QModelIndex found = m_nodes[i];
        tree->expand(found.parent());
        tree->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect);
        tree->scrollTo(found);
        return true;
    }
    return false;
}

}  // namespace orveld::catalogue
