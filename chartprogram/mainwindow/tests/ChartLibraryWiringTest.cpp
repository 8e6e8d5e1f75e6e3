// The chart library, the supplementary-data window and the manual-update window in the whole program: "Load
// Charts" closes the chart information windows before the loader shows, "Remove Dataset" asks the program's
// loader window, the S-52 and INT 1 presentations lock and free the private supplementary sets, and the
// manual-update trees take the window colours. "Remove Dataset" end to end: the cell leaves the database, the
// library's list and the chart.
#include "chartprogram/catalogue/ChartCatalog.h"
#include "chartprogram/catalogue/TCm93Update.h"
#include "chartprogram/catalogue/TFormCC.h"
#include "chartprogram/catalogue/TFormMU.h"
#include "chartprogram/catalogue/TSupplementaryDlg.h"
#include "chartprogram/chartloader/TCIMainWin.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/LoaderProgress.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/UiColourApply.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "platform/geodesy/Geodesy.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "platform/chartengine/CatalogueManager.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/EngineFactory.h"
#include "chartprogram/userobjects/TDlgCopy.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <QtGui/QStandardItemModel>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace orveld {
namespace {

class ChartLibraryWiringTest : public mainwindowtest::ProgramWindowsTest {};

TEST_F(ChartLibraryWiringTest, LoadChartsClosesTheInfoWindowsAndRemovalAsksTheProgramsLoader)
{
    auto* library = qobject_cast<TFormCC*>(windows["TFormCC"].get());
    auto* loader = qobject_cast<TCIMainWin*>(windows["TCIMainWin"].get());
    ASSERT_NE(library, nullptr);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(planningLinks().chartLoader, static_cast<ChartLoaderWindow*>(loader)) << "\"Remove Dataset\" deletes through this window";
    ASSERT_TRUE(library->hideChartInfoWindows);

    form->show();
    const char* const infoWindows[] = {"TCM93Inspector", "TSupplementaryDlg", "TLegend"};
    for (const char* name : infoWindows) windows[name]->show();
    library->show();
    library->BtnCCLoadChartsClick();
    for (const char* name : infoWindows) EXPECT_FALSE(windows[name]->isVisible()) << name;
    EXPECT_FALSE(library->isVisible());
    EXPECT_TRUE(loader->isVisible());
    loader->hide();
}

TEST_F(ChartLibraryWiringTest, PresentationSetsTheSupplementaryWindowsS52ModeAndTreesTakeTheColours)
{
    auto* supplementary = qobject_cast<TSupplementaryDlg*>(windows["TSupplementaryDlg"].get());
    ASSERT_NE(supplementary, nullptr);
    form->presentationControls().S52Click(true);
    EXPECT_TRUE(supplementary->S52Mode);
    form->presentationControls().Int1Click(true);
    EXPECT_FALSE(supplementary->S52Mode);
    form->presentationControls().S52Click(true);
    EXPECT_TRUE(supplementary->S52Mode);

    const catalogue::TFormMU* mu = catalogue::ManualUpdateForm();
    ASSERT_NE(mu, nullptr);
    ASSERT_TRUE(uiColourHooks().ColourManualUpdateTrees);
    uiColourHooks().ColourManualUpdateTrees(0x00102030u, 0x00A0B0C0u);   // 0x00BBGGRR
    for (const QTreeWidget* tree : {mu->TreeUpdateHistory, mu->TreeComplexAttributes, mu->TreeObjectTypes}) {
        EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(0x30, 0x20, 0x10)) << tree->objectName().toStdString();
        EXPECT_EQ(tree->palette().color(QPalette::Text), QColor(0xC0, 0xB0, 0xA0));
    }
}

// The chart database update's question on an update's findings comes in the program's update message window
// ("Continue", "Skip", "Stop"), and its answer goes back to the import.
TEST_F(ChartLibraryWiringTest, AnUpdatesFindingsAreAskedInTheUpdateMessageWindow)
{
    auto* library = qobject_cast<TFormCC*>(windows["TFormCC"].get());
    ASSERT_NE(library, nullptr);
    auto* update = library->findChild<TCm93Update*>();
    auto* dialog = qobject_cast<TUpdateMsgDlg*>(windows["TUpdateMsgDlg"].get());
    ASSERT_NE(update, nullptr);
    ASSERT_NE(dialog, nullptr);
    bool shown = false;
    QString text;
    QTimer::singleShot(0, dialog, [&] {
        shown = dialog->isVisible();
        text = dialog->Label->text();
        if (shown) dialog->btnSkip->click();
        else if (QWidget* other = QApplication::activeModalWidget()) other->close();   // asked elsewhere: no hang
    });
    std::int32_t answer = -1;
    update->UpdatesPanelAX1S57UpdatesProgress(2, &answer, "3 warnings in GB5X01NW.001", "GB5X01NW");
    EXPECT_TRUE(shown);
    EXPECT_EQ(text.toStdString(), "3 warnings in GB5X01NW.001");
    EXPECT_EQ(answer, chartengine::kAnswerSkip);
    EXPECT_FALSE(dialog->isVisible());
}

// "Remove Dataset" through the running program: the library's button, the program's loader window and its
// worker, the main view giving the database up and taking it back.
class ChartLibraryRemovalTest : public mainwindowtest::ProgramWindowsTest {
protected:
    static constexpr const char* kDatabase = "(S57 Harbour)";
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        // An imported S-57 database of two cells (with its catalogue file), chosen for the chart.
        const auto engine = chartengine::EngineFactory::CreateCatalogueManager();
        ASSERT_TRUE(engine);
        ASSERT_EQ(engine->OpenDatabase(kDatabase), com::S_OK);
        const auto enc = orveld::testing::testDataFolder() / "enc";
        for (const char* cell : {"s58/datasets/AA500003/ENC_ROOT/AA500003.000", "s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000"})
            ASSERT_EQ(engine->Database()->ImportCell(enc / cell).result, com::S_OK) << cell;
        ASSERT_EQ(engine->SaveCatalogue(), com::S_OK);
        folder = engine->Database()->Folder();
        engine->Database()->Close();
        home.writeFile("Mirrow.ini", std::string(mainwindowtest::kConfiguredShip) + "[SelectedChartDBs]\r\n" + kDatabase + "=1\r\n");
    }
    // The library's node whose cell (the text's last word) is the given one.
    static QModelIndex cellNode(const TFormCC& library, const QString& cell) {
        const QStandardItemModel* m = library.treeModel;
        for (int g = 0; g < m->rowCount(); ++g)
            for (int r = 0; r < m->item(g)->rowCount(); ++r)
                if (m->item(g)->child(r)->text().split(QLatin1Char(' '), Qt::SkipEmptyParts).value(1) == cell)
                    return m->item(g)->child(r)->index();
        return {};
    }
    // The main view draws the cell from the database.
    static bool drawn(const MapView& view, const char* cell) {
        for (const auto& d : view.databases)
            if (d.drawDatabase && d.drawDatabase->Name() == kDatabase && d.drawDatabase->CellByName(cell).has_value()) return true;
        return false;
    }
    std::filesystem::path folder;
};

TEST_F(ChartLibraryRemovalTest, RemoveDatasetTakesTheCellOutOfTheDatabaseTheListAndTheChart)
{
    form->resize(1200, 800);
    form->show();
    mainwindowtest::startUp(*form);
    MapView* view = MainChartView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(drawn(*view, "GB5X01NW"));
    auto* library = qobject_cast<TFormCC*>(windows["TFormCC"].get());
    TCIMainWin* loader = chartLoaderWindow();
    ASSERT_NE(library, nullptr);
    ASSERT_NE(loader, nullptr);
    std::vector<std::string> questions;
    library->confirmRemovalForTesting = [&](const std::string& q) {
        questions.push_back(q);
        return true;
    };

    library->show();
    library->catalog().WaitForLoad();
    ASSERT_EQ(library->ComboCCDatabase->currentText().toStdString(), kDatabase);
    const QModelIndex gb = cellNode(*library, QStringLiteral("GB5X01NW"));
    ASSERT_TRUE(gb.isValid());
    library->VirtualTreeDatasets->selectionModel()->setCurrentIndex(gb, QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(library->BtnCCRemoveDataset->isEnabled());
    library->BtnCCRemoveDataset->click();
    EXPECT_EQ(questions, std::vector<std::string>{"WARNING: This will remove the cell GB5X01NW and all associated updates! Do you want to do this?"});
    // The loader takes over while its worker removes the cell; then the library comes back.
    EXPECT_FALSE(library->isVisible());
    EXPECT_TRUE(loader->isVisible());
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(!LoaderBusy.load() && !loader->isVisible() && library->isVisible()));
    const std::vector<std::string> lines = loader->ProcessingLines();
    const auto listed = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(listed("Deleting chart cell GB5X01NW from database (S57 Harbour)")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(listed("Cell deleted successfully"));
    EXPECT_FALSE(listed("error")) << ::testing::PrintToString(lines);

    // Gone from the database and its catalogue file, the other cell kept.
    {
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(folder, kDatabase), com::S_OK);
        EXPECT_FALSE(db->CellByName("GB5X01NW").has_value());
        EXPECT_TRUE(db->CellByName("AA500003").has_value());
    }
    std::ifstream catalogueFile(folder / chartengine::kCatalogueFileName, std::ios::binary);
    const std::string catalogueText((std::istreambuf_iterator<char>(catalogueFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(catalogueText.find("GB5X01NW"), std::string::npos);
    EXPECT_NE(catalogueText.find("AA500003"), std::string::npos);
    // Gone from the library's list once it has read the database again; the library says it was removed.
    library->catalog().WaitForLoad();
    EXPECT_FALSE(cellNode(*library, QStringLiteral("GB5X01NW")).isValid());
    EXPECT_TRUE(cellNode(*library, QStringLiteral("AA500003")).isValid());
    EXPECT_EQ(library->LblCCRemoveStatus->text().toStdString(), "Cell GB5X01NW removed from the database (S57 Harbour).");
    EXPECT_TRUE(library->LblCCRemoveStatus->isVisible());
    // The database's last cell stays: the greyed button says why.
    library->VirtualTreeDatasets->selectionModel()->setCurrentIndex(cellNode(*library, QStringLiteral("AA500003")),
                                                                    QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(library->BtnCCRemoveDataset->isEnabled());
    EXPECT_EQ(library->LblCCRemoveStatus->text().toStdString(), "The last cell of a database cannot be removed.");
    EXPECT_TRUE(library->LblCCRemoveStatus->isVisible());
    // Gone from the chart: the main view has the database back without it.
    EXPECT_FALSE(drawn(*view, "GB5X01NW"));
    EXPECT_TRUE(drawn(*view, "AA500003"));
    library->hide();
}

// A double click on a cell far from own ship in the library brings the cell onto the chart and keeps it there
// while fixes come in, as the operator's pan does: following own ship lets go of the chart (Auto up).
TEST_F(ChartLibraryRemovalTest, ADoubleClickedCellFarFromOwnShipComesOnTheChartAndStays)
{
    form->resize(1200, 800);
    form->show();
    mainwindowtest::startUp(*form);
    MapView* view = MainChartView();
    ASSERT_NE(view, nullptr);
    // Own ship in the Oslofjord with a fresh fix, the chart following it.
    PositionSourceSlot& gps = ownShipState().positionSlot[0];
    const auto fix = [&](double lat) {
        gps.position = GeoPoint{deg2nrm(10.5), deg2nrm(lat)};
        gps.fixQuality = 1;
        gps.sog = 11.0;
        RestartSensorTimeout(0, 10);
        RestartSensorTimeout(2, 10);
        requestFlags().PositionReceived = true;
        requestFlags().NewPositionData = true;
    };
    fix(59.5);
    for (int i = 0; i < 30 && !mainWindowState().PositionValid; ++i) form->iTimers1Timer1();
    ASSERT_TRUE(mainWindowState().PositionValid);
    QToolButton* autoButton = form->toolButton("AutoBtn");
    ASSERT_TRUE(autoButton->isEnabled());
    if (!autoButton->isChecked()) autoButton->click();
    ASSERT_TRUE(mainWindowState().AutoBtnDown);
    const auto nearOwnShip = [&] { return std::abs(nrm2deg(view->centreLat) - 59.5) < 1.0 && std::abs(nrm2deg(view->centreLon) - 10.5) < 1.0; };
    for (int i = 0; i < 10 && !nearOwnShip(); ++i) {
        fix(59.5);
        form->iTimers1Timer1();
    }
    ASSERT_TRUE(nearOwnShip()) << "the chart does not follow own ship: " << nrm2deg(view->centreLat) << " " << nrm2deg(view->centreLon);

    auto* library = qobject_cast<TFormCC*>(windows["TFormCC"].get());
    ASSERT_NE(library, nullptr);
    library->show();
    library->catalog().WaitForLoad();
    const QModelIndex node = cellNode(*library, QStringLiteral("AA500003"));
    ASSERT_TRUE(node.isValid());
    std::optional<chartengine::CellRecord> cell;
    for (const auto& d : view->databases)
        if (d.drawDatabase && d.drawDatabase->Name() == kDatabase) cell = d.drawDatabase->CellByName("AA500003");
    ASSERT_TRUE(cell.has_value());
    ASSERT_FALSE(cell->extent.contains(GeoPoint{view->centreLon, view->centreLat}));
    // The operator's double click on the cell's row.
    QTreeView* tree = library->VirtualTreeDatasets;
    tree->expand(node.parent());
    tree->scrollTo(node);
    QCoreApplication::processEvents();
    const QPoint at = tree->visualRect(node).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(cell->extent.contains(GeoPoint{view->centreLon, view->centreLat})) << "the chart centres on the cell";
    EXPECT_FALSE(mainWindowState().AutoBtnDown);
    EXPECT_FALSE(form->toolButton("AutoBtn")->isChecked());
    EXPECT_FALSE(form->toolButton("AutoBtn2")->isChecked());
    // Fixes keep coming while the operator looks at the cell: the chart stays on it.
    for (int step = 1; step <= 5; ++step) {
        fix(59.5 + step * 0.001);
        for (int i = 0; i < 5; ++i) form->iTimers1Timer1();
        form->iTimers1Timer3();
    }
    EXPECT_TRUE(cell->extent.contains(GeoPoint{view->centreLon, view->centreLat}))
        << "the chart went back to " << nrm2deg(view->centreLat) << " " << nrm2deg(view->centreLon);
    library->hide();
}

}  // namespace
}  // namespace orveld
