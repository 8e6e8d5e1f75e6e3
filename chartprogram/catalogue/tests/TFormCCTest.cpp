// The "Chart Library" window and its loader on the library database of the S-58 test cells and GB5X01NW:
// groups by producing agency, a cell's details with its import log, Find, band outlines, the removal rules,
// the double-click and the close, a load that is cancelled by the window's destruction, and the two
// companion dialogs.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

#include <fstream>

#include "CatalogueTestSupport.h"
#include "chartprogram/catalogue/CXChartCatalogue.h"
#include "chartprogram/catalogue/ChartCatalog.h"
#include "chartprogram/catalogue/TFormCC.h"
#include "chartprogram/catalogue/TFormCCErrorReport.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "testing/FakeClock.h"
#include "chartprogram/catalogue/TFormCCNewDBName.h"
#include "chartprogram/common/PlanningLinks.h"
#include "platform/chartengine/ObjectInspector.h"

using namespace orveld;
using namespace orveld::catalogue;
namespace fs = std::filesystem;

namespace {

// The name opens with "(S57" and closes with a bracket, which the removal rules ask for, so Remove
// can be enabled on this database. It also names the folder that holds the cells' import logs.
constexpr const char* kLibrary = "(S57 Library)";

// Answers the window from plain fields that a test may alter between loads, and records what the
// window asks of the main view. The form owns the object; the fixture keeps a bare pointer to it.
struct FakeSource final : ChartCatalogSource {
    std::map<std::string, chartengine::ChartDatabasePtr> databases;
    std::shared_ptr<CXChartCatalogue> catalogue = std::make_shared<CXChartCatalogue>();
    int redraws = 0;
    std::vector<std::pair<std::string, com::Guid>> centred;
    bool importer = true;
    // While this is true, showing the window starts no load and closing it is refused.
    bool importerBusy = false;
    // Parent of one folder per database; a cell's import log is looked up beneath it as
    // database/cell.LLL.
    fs::path folder;

    bool Ready() const override { return true; }
    std::vector<std::string> DatabaseNames() const override
    {
        std::vector<std::string> names;
        for (const auto& [name, db] : databases) names.push_back(name);
        // With the two databases of the fixture this gives "World" before "(S57 Library)", so a
        // window that merely copied the list would fail the check on the combo box.
        std::reverse(names.begin(), names.end());   // the manager's order is not sorted
        return names;
    }
    chartengine::ChartDatabasePtr Database(const std::string& name) const override
    {
        // An unknown name gives a null pointer. The lookup goes through find because operator[]
        // would add an entry, and cannot be called in a const method.
        const auto it = databases.find(name);
        return it == databases.end() ? nullptr : it->second;
    }
    std::shared_ptr<CXChartCatalogue> MainCatalogue() const override { return catalogue; }
    void RedrawMainView() override { ++redraws; }
    void CentreOnCell(const std::string& db, const com::Guid& dataSet) override { centred.emplace_back(db, dataSet); }
    bool ImporterExists() const override { return importer; }
    bool ImporterBusy() const override { return importerBusy; }
    fs::path DatabasesFolder() const override { return folder; }
};

// Records the cells it is asked to delete but removes nothing from the database. A test that wants
// the window to learn of a removal must call the form's CellRemoved itself.
struct FakeLoader final : ChartLoaderWindow {
    std::vector<std::pair<std::string, std::string>> deleted;
    int shown = 0;
    bool Visible() const override { return false; }
    void Hide() override {}
    void StartUpdateMonitor(const std::string&, const std::string&) override {}
    void DeleteDatabaseCell(const std::string& database, const std::string& cell) override { deleted.emplace_back(database, cell); }
    void Show() override { ++shown; }
};

// Grants every request for chart work and counts how often the work is ended, which the close of
// the window must do once.
struct FakeSync final : ChartSyncLink {
    int ended = 0;
    bool HandleCopyData(std::uint32_t, std::string_view, const os::CopyDataSender&) override { return false; }
    bool RequestChartWork(int) override { return true; }
    void EndChartWork() override { ++ended; }
};

fs::path tempFolder()
{
    // Made at the first call and shared by the whole process, so a log written by one test can
    // still be found by the tests after it. The process id in the name keeps runs at the same time
    // apart.
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("orveld-tformcc-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

// The library's cells do not hold 00400013 (its folder bears another name), whose producing agency 65535
// has no name: a small database of its own.
const chartengine::ChartDatabasePtr& agencyDatabase()
{
    // Built at the first use and shared by the tests that need it, so the two cells are imported
    // once. The checks inside are EXPECT, since ASSERT returns without a value and this lambda has
    // to return the database.
    static const chartengine::ChartDatabasePtr db = [] {
        auto d = com::makeComObject<chartengine::ChartDatabase>();
        EXPECT_EQ(d->Open(tempFolder() / "agency-db", "Agency"), com::S_OK);
        // The second cell belongs to an agency with a name, so a test sees a numbered group and a
        // named one side by side, with one cell in each.
        for (const char* cell : {"s58/datasets/AA400013/ENC_ROOT/00400013.000", "s58/datasets/AA500001/ENC_ROOT/AA500001.000"})
            EXPECT_EQ(d->ImportCell(testsupport::testCell(cell)).result, com::S_OK) << cell;
        return d;
    }();
    return db;
}

class TFormCCTest : public ::testing::Test {
protected:
    // Both names lead to the same database object. Whatever differs in the window between "(S57
    // Library)" and "World" therefore comes from the name and not from the cells.
    void SetUp() override
    {
        auto s = std::make_unique<FakeSource>();
        // Taken before the move below, which empties the unique_ptr. The pointer holds as long as
        // the form lives.
        source = s.get();
        source->databases[kLibrary] = testsupport::libraryDatabase();
        source->databases["World"] = testsupport::libraryDatabase();
        source->folder = tempFolder();
        form = std::make_unique<TFormCC>(std::move(s));
        planningLinks().chartLoader = &loader;
        planningLinks().sync = &sync;
    }
    void TearDown() override
    {
        // The form goes first, while the links still lead to a living loader and sync. The links
        // are then cleared before those members die with the fixture, or the next test would start
        // with dangling pointers.
        form.reset();
        resetPlanningLinksForTesting();
    }
    // Shows the window, waits for the load and lets it paint once.
    void showLoaded()
    {
        // Showing starts the load and WaitForLoad blocks until it is done. The paint matters too:
        // until the first one after a show the form counts as just shown and a click on a band box
        // draws nothing.
        form->show();
        form->catalog().WaitForLoad();
        form->repaint();
        QCoreApplication::processEvents();
    }
    // Walks groups and then their cells, and gives the first cell whose text starts with the
    // prefix, case included, or an invalid index. A load can replace the rows, so look a node up
    // again after one.
    QModelIndex node(const std::string& textPrefix) const
    {
        QStandardItemModel* m = form->treeModel;
        for (int g = 0; g < m->rowCount(); ++g)
            for (int r = 0; r < m->item(g)->rowCount(); ++r)
                if (m->item(g)->child(r)->text().startsWith(QString::fromStdString(textPrefix))) return m->item(g)->child(r)->index();
        return {};
    }
    // Makes the row current and selected in one step, without the mouse. A real click does this in
    // two steps, which is why click() exists beside it.
    void select(const QModelIndex& index) { form->VirtualTreeDatasets->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect); }
    // A left click on the row's text, as the mouse gives it to the view.
    void click(const QModelIndex& index)
    {
        QTreeView* tree = form->VirtualTreeDatasets;
        // A row in a collapsed group has no rectangle on the screen. The group is opened, the row
        // scrolled into view and the pending layout work done before the rectangle is asked for.
        if (index.parent().isValid()) tree->expand(index.parent());
        tree->scrollTo(index);
        QCoreApplication::processEvents();
        // visualRect answers in coordinates of the viewport, so the events below must go to the
        // viewport and not to the tree itself.
        const QPointF at = tree->visualRect(index).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The held buttons follow Qt's convention: the left button is down during the press
            // and already up in the release, while the button that caused the event is the left
            // one in both.
            QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tree->viewport(), &event);
        }
        QCoreApplication::processEvents();
    }
    // The texts come in the order of the model, so a comparison checks the order of the groups as
    // well as their names.
    std::vector<std::string> groups() const
    {
        std::vector<std::string> out;
        for (int g = 0; g < form->treeModel->rowCount(); ++g) out.push_back(form->treeModel->item(g)->text().toStdString());
        return out;
    }

    // Owned by the form; not to be used once a test has reset the form.
    FakeSource* source = nullptr;
    FakeLoader loader;
    FakeSync sync;
    // Declared after the loader and the sync link, hence destroyed before them.
    std::unique_ptr<TFormCC> form;
};

// The first load settles on the first name of the sorted list; later loads keep the name that is
// chosen, even when a new database joins the list.
TEST_F(TFormCCTest, ListsTheDatabasesAndGroupsTheCellsByAgency)
{
    showLoaded();
    EXPECT_FALSE(form->catalog().busy());
    ASSERT_EQ(form->ComboCCDatabase->count(), 2);
    EXPECT_EQ(form->ComboCCDatabase->itemText(0).toStdString(), kLibrary);   // sorted
    EXPECT_EQ(form->ComboCCDatabase->currentText().toStdString(), kLibrary);
    EXPECT_TRUE(form->ComboCCDatabase->isEnabled());
    EXPECT_TRUE(form->VirtualTreeDatasets->isVisible());
    // Groups in the order of their first cell by text.
    EXPECT_EQ(groups(), (std::vector<std::string>{"International Hydrographic Organization", "Hydrographic Office, UK"}));
    EXPECT_TRUE(node("AA500006_E1U2    AA500006").isValid());
    // A lower bound, so that the test does not depend on the exact number of cells in the library.
    EXPECT_GT(form->catalog().datasetCount(), 10);
    // Cells are sorted by text within their group.
    QStandardItem* iho = form->treeModel->findItems(QStringLiteral("International Hydrographic Organization")).value(0);
    // value(0) gives null when nothing was found, so the test has to stop here before the rows are
    // read.
    ASSERT_NE(iho, nullptr);
    // The strict comparison also means that no two neighbouring rows of the group share a text.
    for (int r = 1; r < iho->rowCount(); ++r) EXPECT_LT(iho->child(r - 1)->text(), iho->child(r)->text());

    // An agency without a name: its number.
    source->databases["(S57 Agency)"] = agencyDatabase();
    // Adding the database to the map changes nothing in the window; its lists follow with the next
    // load.
    form->catalog().StartLoad();
    form->catalog().WaitForLoad();
    EXPECT_EQ(form->ComboCCDatabase->currentText().toStdString(), kLibrary);   // the choice stays
    // Qt emits activated for a choice by the user and not for setCurrentText, so the load for the
    // new choice is started by hand.
    form->ComboCCDatabase->setCurrentText(QStringLiteral("(S57 Agency)"));
    form->catalog().StartLoad();
    form->catalog().WaitForLoad();
    EXPECT_EQ(form->ComboCCDatabase->count(), 3);
    EXPECT_EQ(form->ComboCCDatabase->currentText().toStdString(), "(S57 Agency)");
    // The group 65535 comes first because groups follow their first cell, and the text of its cell
    // sorts before that of AA500001.
    EXPECT_EQ(groups(), (std::vector<std::string>{"65535", "International Hydrographic Organization"}));
    EXPECT_EQ(form->catalog().datasetCount(), 2);
}

TEST_F(TFormCCTest, ShowsACellsDetailsAndItsImportLog)
{
    fs::create_directories(tempFolder() / kLibrary);
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // window reads it. The log has CRLF line ends and a blank line; the details must show plain
    // line feeds and keep the blank line.
    std::ofstream(tempFolder() / kLibrary / "AA500006.LLL") << "AA500006.000 loaded successfully\r\n\r\nAA500006.001 loaded successfully\r\n";
    showLoaded();
    select(node("AA500006_E1U2"));
    const std::string memo = form->MemoCCDatasetInfo->toPlainText().toStdString();
    // The line feed belongs to the text looked for: without it "1" would also be found in an
    // edition number of 10.
    EXPECT_NE(memo.find("Edition number : 1\n"), std::string::npos) << memo;
    EXPECT_NE(memo.find("Update number : 2\n"), std::string::npos) << memo;
    EXPECT_NE(memo.find("\n\nS57 Import log:\nAA500006.000 loaded successfully\n\nAA500006.001 loaded successfully"), std::string::npos) << memo;
    // A group node clears the details.
    select(node("AA500006_E1U2").parent());
    EXPECT_TRUE(form->MemoCCDatasetInfo->toPlainText().isEmpty());
    EXPECT_FALSE(form->BtnCCRemoveDataset->isEnabled());
}

// The user's way: a mouse click on a row (the view makes the row current first and selects it after).
TEST_F(TFormCCTest, AClickedRowShowsItsOwnDetails)
{
    showLoaded();
    struct Case {
        const char* row;      // cell text prefix; empty: the group of the previous cell
        const char* memo;     // expected in the details; empty: no details
        bool removable;
    };
    // Each case moves to another row, so details left from the row before would fail it. The group
    // in the middle checks that they are cleared and that the next cell fills them again.
    const Case cases[] = {
        {"AA500006_E1U2", "Data set name : AA500006\nEdition number : 1\nUpdate number : 2\n", true},
        {"GB5X01NW", "Data set name : GB5X01NW\n", true},
        {"", "", false},
        {"AA500001", "Data set name : AA500001\n", true},
    };
    QModelIndex previous;
    for (const Case& c : cases) {
        // An empty prefix starts with the terminating zero and so selects the parent of the
        // previous index: in the third case the group that holds GB5X01NW.
        const QModelIndex index = *c.row ? node(c.row) : previous.parent();
        ASSERT_TRUE(index.isValid()) << c.row;
        click(index);
        // Checked before the details, so that a click that missed its row is not taken for a row
        // with wrong details.
        EXPECT_EQ(form->VirtualTreeDatasets->currentIndex(), index) << c.row;
        const std::string memo = form->MemoCCDatasetInfo->toPlainText().toStdString();
        if (*c.memo) EXPECT_NE(memo.find(c.memo), std::string::npos) << c.row << ": " << memo;
        else EXPECT_TRUE(memo.empty()) << memo;
        EXPECT_EQ(form->BtnCCRemoveDataset->isEnabled(), c.removable) << c.row;
        previous = index;
    }
}

TEST_F(TFormCCTest, FindFocusesTheFirstCellOfThePrefix)
{
    showLoaded();
    // Setting the text sends no key event, so the handler is called by hand with the last key
    // typed. The lower-case prefix also shows that the search ignores case.
    form->EditCCFind->setText(QStringLiteral("aa5000"));
    form->EditCCFindKeyUp(Qt::Key_0);
    const QModelIndex current = form->VirtualTreeDatasets->currentIndex();
    ASSERT_TRUE(current.isValid());
    // Several cells can start with AA5000; as the rows are sorted by text, the first of them is
    // AA500001.
    EXPECT_TRUE(current.data().toString().startsWith(QStringLiteral("AA500001"))) << current.data().toString().toStdString();
    EXPECT_TRUE(form->VirtualTreeDatasets->selectionModel()->isSelected(current));
    // Enter centres the main view on the focused cell.
    form->EditCCFindKeyUp(Qt::Key_Return);
    ASSERT_EQ(source->centred.size(), 1u);
    EXPECT_EQ(source->centred[0].first, kLibrary);
    // The expected key is computed from the cell's name, independently of the tree, and must equal
    // the one the window passed on.
    EXPECT_EQ(source->centred[0].second, com::Guid::fromBytes(chartengine::MakeDataSetKey("AA500001").data()));
    // A prefix that no cell starts with is answered with false.
    EXPECT_FALSE(form->catalog().FindDataset("ZZ"));
}

TEST_F(TFormCCTest, BandBoxesDrawTheOutlinesOfTheirBands)
{
    // Not showLoaded(), because that would paint the window and end the state this test begins
    // with.
    form->show();
    // Before the first paint after the show a click draws nothing.
    ASSERT_TRUE(form->justShown());
    // setChecked ticks the box without a click, so the handler is called directly. The mask read
    // after the load is still 0: this tick drew nothing.
    form->bandBoxes[6]->setChecked(true);
    form->CheckCCBClick();
    // Any start value but 0 will do; the check for 0 below then fails if the call leaves the
    // variable untouched.
    std::uint32_t mask = 99;
    form->catalog().WaitForLoad();
    form->repaint();
    QCoreApplication::processEvents();
    // The load may redraw the main view itself, so the redraws of the clicks are counted from
    // here.
    const int redrawsAfterLoad = source->redraws;
    ASSERT_EQ(source->catalogue->GetBandMask(&mask), com::S_OK);
    EXPECT_EQ(mask, 0u);

    // click() toggles the box. That bit 6 is set afterwards shows that the tick made before the
    // first paint did not last until now.
    form->bandBoxes[6]->click();   // "Harbor"
    ASSERT_EQ(source->catalogue->GetBandMask(&mask), com::S_OK);
    // Box n stands for bit n of the mask, here 64.
    EXPECT_EQ(mask, 1u << 6);
    std::int32_t count = 0;
    ASSERT_EQ(source->catalogue->GetCount(&count), com::S_OK);
    EXPECT_GT(count, 0);
    EXPECT_EQ(source->redraws, redrawsAfterLoad + 1);

    form->BtnCCBMarkAll->click();   // one drawing, not eight
    EXPECT_EQ(source->redraws, redrawsAfterLoad + 2);
    ASSERT_EQ(source->catalogue->GetBandMask(&mask), com::S_OK);
    // Eight boxes, eight bits: all of 0 to 7 are set.
    EXPECT_EQ(mask, 0xFFu);

    form->BtnCCBClearAll->click();
    ASSERT_EQ(source->catalogue->GetCount(&count), com::S_OK);
    EXPECT_EQ(count, 0);

    // Closing clears every box and the outlines, and ends the chart work.
    form->BtnCCBMarkAll->click();
    // All bands were marked again just before, so there are outlines for the close to clear; the
    // check for none would prove nothing otherwise.
    form->close();
    for (QCheckBox* box : form->bandBoxes) EXPECT_FALSE(box->isChecked());
    ASSERT_EQ(source->catalogue->GetCount(&count), com::S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sync.ended, 1);
}

// First the rule as a pure function over a table of names, counts and importer states, then the
// same rule as the window applies it to its button, label and hint.
TEST_F(TFormCCTest, RemovalOnlyInAnS57OrS63DatabaseWithMoreThanOneCell)
{
    // Why not, as the window tells it beneath the button.
    const std::string notImported = "Only cells of an imported S-57 or S-63 database, named \"(S57 ...)\" or \"(S63 ...)\", can be removed.";
    const std::string lastCell = "The last cell of a database cannot be removed.";
    const std::string noImport = "Cells cannot be removed while the chart import is not available.";
    struct Case {
        const char* database;
        std::int32_t count;
        bool importer;
        std::string refusal;   // empty: removable
    } cases[] = {
        {"(S57 Library)", 2, true, ""},        {"(S63-GB)", 5, true, ""},          {"(S57 Library)", 1, true, lastCell},
        {"(S57 Library)", 2, false, noImport}, {"World", 5, true, notImported},    {"(S57", 5, true, notImported},
        {"(S57 x", 5, true, notImported},      {"S57 x)", 5, true, notImported},   {"(S5)", 5, true, notImported},
        {"TestENC", 1, true, notImported},     {"(S57 One)", 1, false, lastCell},
    };
    // The reasons have an order: the name comes first, then the number of cells, then the
    // importer. "TestENC" with one cell is refused for its name, and "(S57 One)" with one cell and
    // no importer for being the last cell. "(S63-GB)" passes without a space after the number,
    // while "(S57 x" lacks the closing bracket and "S57 x)" the opening one.
    for (const auto& c : cases) {
        // The two functions must agree: a cell is removable exactly when there is no reason to
        // refuse.
        EXPECT_EQ(ChartCatalog::IsRemovable(c.database, c.count, c.importer), c.refusal.empty()) << c.database << " " << c.count;
        EXPECT_EQ(ChartCatalog::RemovalRefusal(c.database, c.count, c.importer), c.refusal) << c.database << " " << c.count;
    }

    showLoaded();
    std::vector<std::string> questions;
    // Answers in place of the question to the user. The question is stored before the count is
    // looked at, so the first call sees 1 and says No, and the second sees 2 and says Yes.
    form->confirmRemovalForTesting = [&](const std::string& q) {
        questions.push_back(q);
        return questions.size() > 1;   // No the first time, Yes the second
    };
    select(node("AA500006_E1U2"));
    ASSERT_TRUE(form->BtnCCRemoveDataset->isEnabled());
    // isVisibleTo asks whether the label itself is hidden within the form, whatever the state of
    // the window around it.
    EXPECT_FALSE(form->LblCCRemoveStatus->isVisibleTo(form.get()));
    EXPECT_TRUE(form->BtnCCRemoveDataset->toolTip().isEmpty());
    form->BtnCCRemoveDataset->click();
    EXPECT_TRUE(loader.deleted.empty());
    form->BtnCCRemoveDataset->click();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], "WARNING: This will remove the cell AA500006 and all associated updates! Do you want to do this?");
    // One entry for two clicks: the refused question did not reach the loader. The cell goes by
    // its data set name, without the edition part shown in the row.
    EXPECT_EQ(loader.deleted, (std::vector<std::pair<std::string, std::string>>{{kLibrary, "AA500006"}}));
    // The loader reports the cell removed: the window says so, through the next load of its lists.
    form->CellRemoved();
    EXPECT_EQ(form->LblCCRemoveStatus->text().toStdString(), "Cell AA500006 removed from the database (S57 Library).");
    EXPECT_TRUE(form->LblCCRemoveStatus->isVisibleTo(form.get()));
    // A load fills the lists anew, and the report of the removal must outlive it, or the user
    // would hardly see it.
    form->catalog().StartLoad();
    form->catalog().WaitForLoad();
    EXPECT_EQ(form->LblCCRemoveStatus->text().toStdString(), "Cell AA500006 removed from the database (S57 Library).");
    form->CellRemoved();   // no second report of the same removal
    EXPECT_EQ(form->LblCCRemoveStatus->text().toStdString(), "Cell AA500006 removed from the database (S57 Library).");

    // In "World" no cell can be removed: the greyed button tells why, beneath it and as its hint.
    form->ComboCCDatabase->setCurrentText(QStringLiteral("World"));
    // setCurrentText does not emit activated, so the signal is sent by hand to make the window
    // react as to a choice by the user.
    emit form->ComboCCDatabase->activated(form->ComboCCDatabase->currentIndex());
    form->catalog().WaitForLoad();
    EXPECT_FALSE(form->LblCCRemoveStatus->isVisibleTo(form.get())) << "another database, nothing selected: nothing to tell";
    // The same cell of the same database object as above, where it could be removed; the refusal
    // rests on the name "World" alone.
    select(node("AA500006_E1U2"));
    EXPECT_FALSE(form->BtnCCRemoveDataset->isEnabled());
    EXPECT_EQ(form->LblCCRemoveStatus->text().toStdString(), notImported);
    EXPECT_TRUE(form->LblCCRemoveStatus->isVisibleTo(form.get()));
    EXPECT_EQ(form->BtnCCRemoveDataset->toolTip().toStdString(), notImported);
    // Qt ignores click() on a disabled button, so no third question is asked.
    form->BtnCCRemoveDataset->click();
    EXPECT_EQ(questions.size(), 2u);
    // A group node has nothing to remove and nothing to tell.
    select(node("AA500006_E1U2").parent());
    EXPECT_FALSE(form->LblCCRemoveStatus->isVisibleTo(form.get()));
}

TEST_F(TFormCCTest, DoubleClickCentresOnlyAfterAMouseUpOnACell)
{
    showLoaded();
    form->VirtualTreeDatasets->expandAll();
    // The handler takes no position; it works from the last mouse-up, and none has been noted yet.
    // So nothing may be centred, although the tree is filled and open.
    form->VirtualTreeDatasetsDblClick();
    EXPECT_TRUE(source->centred.empty());
    const QModelIndex target = node("AA500006_E1U2");
    form->VirtualTreeDatasets->scrollTo(target);
    int released = 0;
    // Counts how often the window asks for own-ship following to be let go, which must happen once
    // for each centring and not otherwise.
    form->releaseAutoFollow = [&] { ++released; };
    // The middle of the row in viewport coordinates, as a mouse-up there would leave it.
    form->setLastMouseUp(form->VirtualTreeDatasets->visualRect(target).center());
    form->VirtualTreeDatasetsDblClick();
    ASSERT_EQ(source->centred.size(), 1u);
    EXPECT_EQ(released, 1) << "own-ship following lets go of the chart, or it would take it straight back";
    EXPECT_EQ(source->centred[0].second, com::Guid::fromBytes(chartengine::MakeDataSetKey("AA500006").data()));
    // A group node centres nothing.
    form->setLastMouseUp(form->VirtualTreeDatasets->visualRect(target.parent()).center());
    // The mouse-up now lies on the group's row, so both counts must stay at 1.
    form->VirtualTreeDatasetsDblClick();
    EXPECT_EQ(source->centred.size(), 1u);
    EXPECT_EQ(released, 1) << "a group node leaves the following as it is";
    // Enter in the find box centres on the focused cell the same way.
    select(target);
    form->EditCCFindKeyUp(Qt::Key_Return);
    EXPECT_EQ(source->centred.size(), 2u);
    EXPECT_EQ(released, 2);
}

TEST_F(TFormCCTest, ABusyImporterKeepsTheListsAndTheWindowOpen)
{
    showLoaded();
    const int count = form->catalog().datasetCount();
    // Hidden so that the show below is a new one, which would start a load if the importer were
    // free.
    form->hide();
    // Makes a load visible: had one run, the combo box would be down to one name instead of still
    // holding two.
    source->databases.erase("World");
    source->importerBusy = true;
    form->show();
    EXPECT_FALSE(form->catalog().busy());   // no load started
    EXPECT_EQ(form->ComboCCDatabase->count(), 2);
    EXPECT_EQ(form->catalog().datasetCount(), count);
    form->close();
    // The close was refused. With the importer free again, the same call closes the window further
    // down.
    EXPECT_TRUE(form->isVisible());
    form->ShowImportLogClick();   // the logs wait for the importer too
    EXPECT_TRUE(form->MemoCCS57Progress->toPlainText().isEmpty());
    source->importerBusy = false;
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TFormCCTest, ASecondStartWhileLoadingStartsNothingAndDestructionCancels)
{
    // The test does not wait for the load: the form has to be destroyed while its loader is still
    // at work.
    form->show();
    EXPECT_TRUE(form->catalog().busy());
    form->catalog().StartLoad();   // ignored
    form.reset();                  // cancels and joins the running load
    // Getting here is the result: a load that was not stopped would hang the test or touch a
    // destroyed form. TearDown then resets a pointer that is already empty.
    SUCCEED();
}

TEST(ChartCatalogPieces, DisplayTextsProgressAndNotePaths)
{
    EXPECT_EQ(ChartCatalog::DisplayText("AA500006_E1U2", "AA500006"), "AA500006_E1U2    AA500006");
    // The extension of a data set file name is dropped, and four spaces part the two names.
    EXPECT_EQ(ChartCatalog::DisplayText("X", "GB5X01NW.000"), "X    GB5X01NW");
    // The maximum follows from the name alone; no database is opened for it.
    EXPECT_EQ(ChartCatalog::ProgressMaximum("World"), 18000);
    EXPECT_EQ(ChartCatalog::ProgressMaximum("ENC"), 5000);
    EXPECT_EQ(ChartCatalog::ProgressMaximum("(S57 x)"), 1000);
    const fs::path base = "/charts";
    struct Case {
        const char* database;
        const char* cell;
        bool read;
    } cases[] = {{"(S57 Library)", "AA500006", true}, {"(S57 Library)", "GB5X01NW", true}, {"(S57 Library)", "A_1", true},
                 {"../etc", "AA500006", false},      {"a/b", "AA500006", false},          {"(S57 Library)", "../x", false},
                 {"(S57 Library)", "aa500006", false}, {"(S57 Library)", "AA5000061", false}, {"(S57 Library)", "", false},
                 {"", "AA500006", false}};
    // A path is given when both names pass. Refused are database names with a slash or that are
    // empty, and cell names that are empty, in lower case, longer than eight characters or hold
    // other signs, so that no name can lead out of the base folder. "A_1" shows that a short name
    // with an underscore is fine.
    for (const auto& c : cases) {
        const fs::path p = ChartCatalog::ImportNotePath(base, c.database, c.cell);
        EXPECT_EQ(!p.empty(), c.read) << c.database << " " << c.cell;
        if (c.read) EXPECT_EQ(p, base / c.database / (std::string(c.cell) + ".LLL"));
    }
}

TEST(ChartCatalogPieces, AGroupWithoutANameShowsItsNumber)
{
    const chartengine::ObjectInspector inspector;
    const std::atomic<bool> cancel{false};
    // Called directly, without window or load thread; the flag stays false, so the tree is
    // complete.
    const DatasetTree tree = ChartCatalog::BuildDatasetTree(*agencyDatabase(), inspector, cancel);
    const auto g = std::find_if(tree.groups.begin(), tree.groups.end(), [](const DatasetGroup& x) { return x.group == 65535; });
    ASSERT_NE(g, tree.groups.end());
    EXPECT_EQ(g->name, "65535");
    ASSERT_FALSE(g->entries.empty());
    // A group holds positions in the tree's common list of entries and not the entries themselves,
    // hence the second lookup.
    EXPECT_NE(tree.entries[static_cast<std::size_t>(g->entries[0])].text.find("00400013"), std::string::npos);
    const std::atomic<bool> cancelled{true};
    // With the flag set from the start the result has no entries, although the same library fills
    // the window with more than ten cells.
    EXPECT_TRUE(ChartCatalog::BuildDatasetTree(*testsupport::libraryDatabase(), inspector, cancelled).entries.empty());
}

TEST(TFormCCErrorReportTest, AnswersAndButtons)
{
    TFormCCErrorReport report;
    setImportErrorReport(&report);
    EXPECT_EQ(importErrorReport(), &report);
    struct Case {
        int modal;
        int answer;
    } cases[] = {{kErrorReportContinue, kErrorReportContinue}, {kErrorReportSkip, kErrorReportSkip}, {kErrorReportStop, kErrorReportStop},
                 {0, kErrorReportSkip}};   // closed or Escape: skip the file
    for (const auto& c : cases) {
        // Repeated for every case, because the form enables Continue again after each answer.
        report.EnableButtons(false, false);
        std::string shownText;
        // Starts as true, so that the check below fails if the form never got as far as asking.
        bool continueEnabled = true;
        // Runs in place of the modal loop, which would wait for a user. It looks at the form while
        // the question is open, since the buttons are reset once it is answered.
        report.runModalForTesting = [&](TFormCCErrorReport& f) {
            shownText = f.MemoCCError->toPlainText().toStdString();
            continueEnabled = f.ButtonContinue->isEnabled();
            return c.modal;
        };
        EXPECT_EQ(report.ShowErrorReport("AA500010 VERIFICATION ERROR: out of sequence"), c.answer);
        EXPECT_EQ(shownText, "AA500010 VERIFICATION ERROR: out of sequence");
        EXPECT_FALSE(continueEnabled);   // as the caller left it for this question
        EXPECT_TRUE(report.ButtonContinue->isEnabled());
    }
    {
        TFormCCErrorReport other;
        // Takes the place of the first report. When this form dies at the end of the block the
        // registration becomes null and does not fall back to the first one, which still lives.
        setImportErrorReport(&other);
    }
    EXPECT_EQ(importErrorReport(), nullptr);   // a destroyed form is no longer asked
    setImportErrorReport(nullptr);
}

// The time the report waits for the operator adds to the import manager's waiting-time total, when there is a
// manager; without one nothing is counted.
TEST(TFormCCErrorReportTest, TheTimeShownAddsToTheWaitingTotal)
{
    orveld::testing::FakeClock clock;
    // Installed before the report is made, so that all times the report reads come from this
    // clock.
    os::setClockForTesting(&clock);
    TFormCCErrorReport report;
    report.runModalForTesting = [&](TFormCCErrorReport&) {
        // The clock moves while the form is asking, so each question lasts exactly 90 seconds.
        clock.advanceMs(90'000);
        return kErrorReportSkip;
    };
    (void)report.ShowErrorReport("no manager");
    // Made after the first question, whose 90 seconds therefore count nowhere.
    S63Manager manager;
    setS63Manager(&manager);
    (void)report.ShowErrorReport("first");
    (void)report.ShowErrorReport("second");
    // Unregistered before the manager and the clock leave the scope, so no global pointer outlives
    // them.
    setS63Manager(nullptr);
    os::setClockForTesting(nullptr);
    // The total is kept in days: two questions of 90,000 ms are 180,000 of the 86,400,000 ms of a
    // day, about 0.00208.
    EXPECT_NEAR(manager.waitingTime, 180'000.0 / 86'400'000.0, 1e-12);
}

// The load thread sets the box through the report's interface before the question and reads it back after:
// what the user ticks while the form is shown is what it reads, and the form goes where it is placed.
TEST(TFormCCErrorReportTest, TheIgnoreBoxAndPlacementGoThroughTheInterface)
{
    TFormCCErrorReport report;
    ImportErrorReport& asked = report;
    for (const bool ticked : {false, true}) {
        // Set to the opposite of what the user will choose, so that reading back the old value
        // fails in both rounds. In the first round the box is set, the user clears it, and
        // IgnoreErrors must answer false.
        asked.SetIgnoreErrors(!ticked);
        EXPECT_EQ(report.CheckBoxIgnoreErrors->isChecked(), !ticked);
        report.runModalForTesting = [&](TFormCCErrorReport& f) {
            f.CheckBoxIgnoreErrors->setChecked(ticked);
            return kErrorReportContinue;
        };
        asked.ShowErrorReport("AA500010 VERIFICATION ERROR: out of sequence");
        EXPECT_EQ(asked.IgnoreErrors(), ticked);
    }
    asked.PlaceForm(40, 60, 900, 600);
    // The four numbers are left, top, width and height, as QRect takes them.
    EXPECT_EQ(report.geometry(), QRect(40, 60, 900, 600));
}

TEST(TFormCCNewDBNameTest, OkOnlyWithAName)
{
    TFormCCNewDBName dialog;
    // Set before the show, to prove that every opening starts with an empty name and OK disabled.
    dialog.EditNewDBName->setText(QStringLiteral("old"));
    dialog.show();
    EXPECT_TRUE(dialog.EditNewDBName->text().isEmpty());
    EXPECT_FALSE(dialog.ButtonOk->isEnabled());
    // OK follows each change of the text by itself; clearing the field disables it again.
    dialog.EditNewDBName->setText(QStringLiteral("Harbour"));
    EXPECT_TRUE(dialog.ButtonOk->isEnabled());
    dialog.EditNewDBName->clear();
    EXPECT_FALSE(dialog.ButtonOk->isEnabled());
}

}  // namespace
