// The chart loader's wiring in the main window: the removable volumes the NavStick updates look at, the
// Setup page's window menu, and the one-click chart update from a newly mounted volume through the 10 s
// tick's offer and the message panel's "Load Charts" to the loader closing itself. A database the loader's
// import engine creates is offered in the chart-set list without a restart.
#include "chartprogram/mainwindow/ChartLoaderWiring.h"

#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/tests/ImportTestSupport.h"
#include "chartprogram/catalogue/ChartCatalog.h"
#include "chartprogram/catalogue/TFormCC.h"
#include "chartprogram/catalogue/TFormMU.h"
#include "chartprogram/chartloader/TCIMainWin.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/LoaderProgress.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/RadarWiring.h"
#include "chartprogram/mainwindow/WindowMessages.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/mainwindow/tests/TickUntil.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/targets/TRadarDlg.h"
#include "platform/chartengine/CatalogueManager.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/os/MountedVolumes.h"
#include "platform/os/Registry.h"
#include "testing/S63Media.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace orveld {
namespace {

TEST(ChartLoaderWiring, OnlyRemovableVolumesAreListed) {
    os::setVolumeSourceForTesting([] {
        return std::vector<os::MountedVolume>{
            {"/", "ext4", "/dev/vda1"},
            {"/media/pilot/STICK", "vfat", "/dev/sdb1"},
            {"/media/pilot/DVD", "iso9660", "/dev/sr0"},
            {"/run/media/pilot/NAV", "exfat", "/dev/sdc1"},
            {"/mnt/share", "cifs", "//host/share"},
        };
    });
    EXPECT_EQ(ListRemovableVolumes(), (std::vector<std::string>{"/media/pilot/STICK", "/run/media/pilot/NAV"}));
    os::setVolumeSourceForTesting({});
}

namespace fs = std::filesystem;

class ChartLoaderProgramTest : public mainwindowtest::ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        ResetLoaderFlags();
        ChartLoadFolders() = {};
    }
    QWidget* window(const char* name) { return windows[name].get(); }
    // The store trusts the fixture scheme's IHO and data-server certificates.
    void trustFixtureScheme() {
        const fs::path store = home.path() / "S63SYS" / "CERT";
        home.writeFile("S63SYS/bases.dat", "");
        orveld::testing::S63Scheme::installCertificate(store, "IHO", importtest::fixtureScheme().saCertificate(), true);
        orveld::testing::S63Scheme::installCertificate(store, "PRIMAR", importtest::fixtureScheme().dataServerCertificate(), true);
    }
};

TEST_F(ChartLoaderProgramTest, TheSetupMenuOpensItsWindowsAndReturnsToItsTitle) {
    form->show();
    mainwindowtest::startUp(*form);
    TCIMainWin* loader = chartLoaderWindow();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(planningLinks().chartLoader, static_cast<ChartLoaderWindow*>(loader));
    QComboBox* menu = form->cmbSetup;
    ASSERT_EQ(menu->count(), 8);
    EXPECT_EQ(menu->itemText(2).toStdString(), "Load Charts");
    const auto choose = [&](int item) {
        menu->setCurrentIndex(item);
        form->cmbSetupChange();
        EXPECT_EQ(menu->currentIndex(), 0) << "back to the title after item " << item;
    };
    QWidget* library = window("TFormCC");
    ASSERT_NE(library, nullptr);
    choose(2);
    EXPECT_TRUE(loader->isVisible());
    boxes.clear();
    choose(1);
    EXPECT_FALSE(library->isVisible()) << "the chart catalogue waits while the loader shows";
    ASSERT_EQ(boxes.size(), 1U) << "the operator is told why nothing opens";
    EXPECT_EQ(boxes[0].text, "The Chart Library opens when the chart loader is closed. Close the chart loader first.");
    EXPECT_EQ(boxes[0].caption, "Note !");
    loader->hide();
    choose(1);
    EXPECT_TRUE(library->isVisible());
    library->hide();
    // Item 3: the manual-updates window, a form of the catalogue's own namespace found by its class name. This
    // program folder has no object catalogue: the window says so in its message panel (answered here) and shows.
    auto* manualUpdates = qobject_cast<catalogue::TFormMU*>(QtLanguageTargets::window("TFormMU"));
    ASSERT_NE(manualUpdates, nullptr);
    ASSERT_FALSE(manualUpdates->isVisible());
    std::vector<std::string> messages;
    manualUpdates->MessageHookForTesting = [&](const QString& text, int) {
        messages.push_back(text.toStdString());
        return 1;
    };
    choose(3);
    EXPECT_TRUE(manualUpdates->isVisible());
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].rfind("Error: Couldn't read ", 0), 0U) << messages[0];
    manualUpdates->hide();
    manualUpdates->MessageHookForTesting = nullptr;
    choose(4);
    QWidget* update = QtLanguageTargets::window("TCm93Update");
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->isVisible());
    update->hide();

    choose(6);
    ASSERT_NE(window("TInt1Dic"), nullptr);
    EXPECT_TRUE(window("TInt1Dic")->isVisible());

    // The radar correction dialog in service mode only; a second choice hides it.
    boxes.clear();
    choose(7);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text, "Option only allowed in Servicemode!");
    EXPECT_EQ(boxes[0].caption, "Note !");
    ASSERT_NE(form->radarWiring(), nullptr);
    ASSERT_NE(form->radarWiring()->Dialog(), nullptr);
    EXPECT_FALSE(form->radarWiring()->Dialog()->isVisible());
    mainWindowState().ServiceMode = true;
    choose(7);
    EXPECT_TRUE(form->radarWiring()->Dialog()->isVisible());
    choose(7);
    EXPECT_FALSE(form->radarWiring()->Dialog()->isVisible());
    EXPECT_EQ(boxes.size(), 1U);
}

// A renderer that draws nothing: the loader only asks whether the main view holds both.
class IdleAioRenderer : public AioLayerRenderer {
public:
    com::HRESULT Render(const AioDrawContext*, QPainter*) override { return com::S_OK; }
    int SetDisplaySwitches(const std::array<std::uint8_t, 7>&) override { return 0; }
    int SelectFeature(std::int32_t, std::int32_t) override { return 0; }
    int ClearSelection() override { return 0; }
};

TEST_F(ChartLoaderProgramTest, TheLoaderSeesTheMainViewsOverlayLayerAndItsCells) {
    form->show();
    mainwindowtest::startUp(*form);
    TCIMainWin* loader = chartLoaderWindow();
    ASSERT_NE(loader, nullptr);
    MapView* view = MainChartView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(loader->hooks().AioLayerShown && loader->hooks().AioVerifyMap);

    // No overlay store in this program folder: no layer, no cell list.
    view->aioLoaded = false;
    view->aioShown = false;
    view->aioAreaRenderer.reset();
    view->aioTextRenderer.reset();
    EXPECT_FALSE(loader->hooks().AioLayerShown());
    EXPECT_FALSE(loader->hooks().AioVerifyMap().has_value());

    auto cell = std::make_shared<S57_VerifyData>();
    cell->Name = "GB810001";
    cell->Edition = 3;
    cell->Update = 7;
    view->verifyData = {{"GB810001", cell}};
    view->aioLoaded = true;
    const std::optional<DatabaseStateMap> cells = loader->hooks().AioVerifyMap();
    ASSERT_TRUE(cells.has_value());
    ASSERT_EQ(cells->size(), 1U);
    EXPECT_EQ(cells->at("GB810001").Edition, 3);
    EXPECT_EQ(cells->at("GB810001").Update, 7);

    // Shown needs both renderers and the layer switched on.
    view->aioAreaRenderer = std::make_shared<IdleAioRenderer>();
    view->aioShown = true;
    EXPECT_FALSE(loader->hooks().AioLayerShown()) << "the text renderer is missing";
    view->aioTextRenderer = std::make_shared<IdleAioRenderer>();
    EXPECT_TRUE(loader->hooks().AioLayerShown());
    view->aioShown = false;
    EXPECT_FALSE(loader->hooks().AioLayerShown());

    view->aioAreaRenderer.reset();
    view->aioTextRenderer.reset();
    view->verifyData.clear();
    view->aioLoaded = false;
}

TEST_F(ChartLoaderProgramTest, ANewVolumeWithNewCellsIsOfferedAndLoadedInOneStep) {
    trustFixtureScheme();
    ASSERT_EQ(chartengine::RegisterChartDatabase(os::Registry::machine(), "(S63-GB)", "Charts\\(S63-GB)", "GB"), com::S_OK);
    form->show();
    mainwindowtest::startUp(*form);
    TCIMainWin* loader = chartLoaderWindow();
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(s63Manager(), nullptr);
    ASSERT_EQ(s63Manager()->SaveDatabaseContents("(S63-GB)", {}), 0);
    loader->hide();

    // The stick was last read under one name and comes back under another.
    const fs::path oldRoot = home.path() / "media" / "STICK";
    const fs::path newRoot = home.path() / "media" / "STICK1";
    orveld::testing::ExchangeSetSpec spec;
    for (const char* cell : {"AA500001.000", "AA500002.000"}) spec.cells.push_back(orveld::testing::MediumCell::from(importtest::s58File(cell)));
    orveld::testing::writeExchangeSet(importtest::fixtureScheme(), newRoot / "ENC", spec);
    mainSettings().latest_chart_load_path = (oldRoot / "ENC").string();
    mainSettings().latest_aio_load_path.clear();
    std::vector<std::string> volumes = {"/", oldRoot.string()};
    DriveWatcher drives([&] { return volumes; });
    EXPECT_TRUE(drives.Poll().empty());
    volumes = {"/", newRoot.string()};
    const std::vector<std::string> added = drives.Poll();
    ASSERT_EQ(added, std::vector<std::string>{newRoot.string()});
    ASSERT_TRUE(WMDeviceArrival(added.front(), drives.Known()).monitorStarted);
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(loader->HasUpdateOffer()));

    // The 10 s tick words the offer in the message panel; "Load Charts" loads it.
    mainWindowState().SystemReady = true;
    form->iTimers1Timer4();
    const MessagePanelState& panel = messagePanelState();
    ASSERT_TRUE(panel.Visible);
    EXPECT_EQ(panel.Kind, 3);
    EXPECT_EQ(panel.Line1, "2 new cells found for (S63-GB).");
    EXPECT_EQ(panel.Line2, "Load charts to (S63-GB) now?");
    EXPECT_EQ(panel.Button1Text, "Load Charts");
    EXPECT_EQ(ChartLoadFolders().first, (newRoot / "ENC").string());
    EXPECT_FALSE(loader->HasUpdateOffer()) << "the offer is taken once";
    form->messagePanel().Button1Click();
    EXPECT_TRUE(loader->isVisible());
    EXPECT_TRUE(loader->Fields().OneClick);
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(loader->ButtonProcessingStop->text() == QStringLiteral("Close") && !LoaderBusy.load()));
    EXPECT_EQ(mainSettings().latest_chart_load_path, (newRoot / "ENC").string());
    DatabaseStateMap installed;
    ASSERT_EQ(s63Manager()->ReadDatabaseContents("(S63-GB)", installed), 0);
    EXPECT_EQ(installed.size(), 2U);
    loader->ButtonProcessingStopClick();
    EXPECT_FALSE(loader->isVisible());
}

TEST_F(ChartLoaderProgramTest, ADatabaseTheLoadersEngineCreatesIsListedAndDrawnWithoutARestart) {
    form->resize(1200, 800);
    form->show();
    mainwindowtest::startUp(*form);
    MapView* view = MainChartView();
    ASSERT_NE(view, nullptr);
    QListWidget* list = form->cklDataSet;
    const auto row = [&](const char* text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == QString::fromLatin1(text)) return i;
        return -1;
    };
    const auto drawn = [&](const char* cell) {
        for (const auto& d : view->databases)
            if (d.drawDatabase && d.drawDatabase->Name() == "(S57)" && d.drawDatabase->CellByName(cell).has_value()) return true;
        return false;
    };
    ASSERT_GE(row("TestENC"), 0);
    ASSERT_EQ(row("(S57)"), -1);

    // The loader's worker: its import engine makes the target database and imports a cell into it.
    std::thread worker([] {
        const auto engine = chartengine::EngineFactory::CreateCatalogueManager();
        ASSERT_TRUE(engine);
        ASSERT_EQ(engine->OpenDatabase("(S57)"), com::S_OK);
        ASSERT_EQ(engine->Database()->ImportCell(orveld::testing::testDataFolder() / "enc/s58/datasets/AA500003/ENC_ROOT/AA500003.000").result,
                  com::S_OK);
        ASSERT_EQ(engine->SaveCatalogue(), com::S_OK);
    });
    worker.join();

    // The main tick lists it, checked as a new database comes, and the chart draws it.
    ASSERT_TRUE(mainwindowtest::tickUntil(*form, [&] { return row("(S57)") >= 0; })) << "the new database listed";
    EXPECT_GE(row("TestENC"), 0);
    EXPECT_EQ(list->item(row("(S57)"))->checkState(), Qt::Checked);
    EXPECT_TRUE(drawn("AA500003")) << "a checked set is one in use";
    // The chart library offers it too.
    auto* library = qobject_cast<TFormCC*>(window("TFormCC"));
    ASSERT_NE(library, nullptr);
    library->show();
    library->catalog().WaitForLoad();
    EXPECT_GE(library->ComboCCDatabase->findText(QStringLiteral("(S57)")), 0);
    library->hide();

    // Unticked and ticked again as any other set.
    list->item(row("(S57)"))->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(drawn("AA500003"));
    list->item(row("(S57)"))->setCheckState(Qt::Checked);
    EXPECT_TRUE(drawn("AA500003"));

    // A new database whose loading is not finished (its updating marker) is listed unchecked and stays closed.
    std::thread([] {
        const auto engine = chartengine::EngineFactory::CreateCatalogueManager();
        ASSERT_TRUE(engine);
        ASSERT_EQ(engine->OpenDatabase("(S63-XY)"), com::S_OK);
        std::ofstream(engine->Database()->Folder() / "pradu-updating.dat", std::ios::binary) << "(S63-XY)\r\n";
    }).join();
    ASSERT_TRUE(mainwindowtest::tickUntil(*form, [&] { return row("(S63-XY)") >= 0; })) << "the held database listed";
    EXPECT_EQ(list->item(row("(S63-XY)"))->checkState(), Qt::Unchecked);
    EXPECT_FALSE(form->mapManager()->HasBase("(S63-XY)"));
    EXPECT_EQ(list->item(row("(S57)"))->checkState(), Qt::Checked) << "the others keep their ticks";
}

}  // namespace
}  // namespace orveld
