// The main window's chart-system step against a temporary program folder: installation check, the chart
// databases chosen in Mirrow.ini, the three views on their panels with the start-up's initial values, the
// splash texts, the fatal message without a database, and the views' notification flags.
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/Splash.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Power.h"
#include "platform/os/Registry.h"
#include "platform/chartengine/ChartDatabase.h"
#include "testing/FullDiskVfs.h"
#include "testing/TempProgramFolder.h"

#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace orveld {
namespace {

using namespace mainwindowtest;

class ChartSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        resetEngineEnvironmentForTesting();
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
        os::setShutdownRunnerForTesting([](const std::string&, const std::vector<std::string>&) { return true; });
    }
    void TearDown() override {
        os::setShutdownRunnerForTesting(nullptr);
        os::setMessageBoxHandler(nullptr);
        DestroySplash();
        resetProgramState();
        resetEngineEnvironmentForTesting();
        std::filesystem::current_path(m_cwd);
    }
    // The first start-up tick (system initialisation and the chart system) with the splash texts captured.
    void firstTick(TForm1& form) {
        form.startupHooks().showInfo = [this](std::string_view t) { splash.emplace_back(t); };
        FormsCreated = true;
        form.iTimers1Timer3();
    }
    // The chart-engine messages of the language file.
    static void writeLanguageFile(const testing::TempProgramFolder& folder) {
        folder.writeFile("english.lng", "[C-Map]\r\n101=The chart engine is not installed.\r\n102=No chart database was found.\r\n"
                                        "113=A selected chart database could not be selected or released.\r\n");
    }
    [[nodiscard]] bool boxWith(const std::string& text) const {
        return std::any_of(boxes.begin(), boxes.end(), [&](const os::MessageBoxRequest& b) { return b.text == text; });
    }

    testing::TempProgramFolder home;
    std::vector<os::MessageBoxRequest> boxes;
    std::vector<std::string> splash;

private:
    std::filesystem::path m_cwd;
};

TEST_F(ChartSystemTest, TheChosenDatabaseOpensAndTheThreeViewsAreRegistered) {
    installTestCharts();
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[SelectedChartDBs]\r\nTestENC=1\r\n");
    TForm1 form;
    firstTick(form);
    ASSERT_FALSE(FatalStop());
    MapManager* manager = form.mapManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->initialised, 1);
    ASSERT_EQ(manager->databases.size(), 1u);
    EXPECT_EQ(manager->databases[0].name, "TestENC");
    EXPECT_TRUE(manager->useProductPalette);
    ASSERT_EQ(manager->views.size(), 3u);
    const std::pair<MapView*, QWidget*> views[] = {{form.g_map(), form.MapPanel}, {form.g_mini(), form.MiniPanel}, {form.g_serv(), form.ServPanel}};
    const int ids[] = {27, 28, 29};
    for (int i = 0; i < 3; ++i) {
        MapView* v = views[i].first;
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->viewId, ids[i]);
        EXPECT_EQ(v->initialised, 1);
        EXPECT_EQ(v->ready, 1);
        EXPECT_EQ(dynamic_cast<QWidget*>(v->window), views[i].second);
        EXPECT_EQ(v->databases.size(), 1u);
        // The start-up's initial values.
        EXPECT_EQ(v->centreLon, deg2nrm(10.6617167));
        EXPECT_EQ(v->presentationName, "S52");
        EXPECT_EQ(v->showNorthArrow, 1);
        EXPECT_EQ(v->showScaleBoundaries, 1);
        EXPECT_EQ(v->shipHeight, 0);
    }
    // The session step of the same tick: scale index 16 (no own-ship position to place the chart at).
    EXPECT_EQ(form.g_map()->scaleValue, 10000000.0);
    EXPECT_EQ(MainChartView(), form.g_map());
    EXPECT_TRUE(form.MiniPanel->parentWidget() == form.MainPanel);
    EXPECT_FALSE(form.ServPanel->isVisible());
    // The views wait in their start-up brackets until the window is maximised.
    EXPECT_GT(form.g_map()->updateCount, 0);
    EXPECT_EQ(form.g_serv()->updateCount, 0);
    const std::vector<std::string> expected = {"C-Map manager init", "TestENC",          "C-Map init g_map", "C-Map add g_map",
                                               "C-Map init g_mini",  "C-Map add g_mini", "C-Map init g_serv", "C-Map add g_serv"};
    std::vector<std::string> chart;
    for (const auto& s : splash)
        if (s.rfind("C-Map", 0) == 0 || s == "TestENC") chart.push_back(s);
    EXPECT_EQ(chart, expected);
    EXPECT_EQ(form.chartDatabaseEntries(), (std::vector<std::pair<std::string, bool>>{{"TestENC", true}}));

    // The remaining start-up ticks close the brackets.
    for (int i = 0; i < 4; ++i) form.iTimers1Timer3();
    EXPECT_EQ(form.g_map()->updateCount, 0);
    EXPECT_EQ(form.g_mini()->updateCount, 0);
}

TEST_F(ChartSystemTest, AnUnchosenDatabaseStaysClosedAndIsListed) {
    installTestCharts();
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[SelectedChartDBs]\r\nTestENC=0\r\n");
    TForm1 form;
    firstTick(form);
    ASSERT_NE(form.mapManager(), nullptr);
    EXPECT_TRUE(form.mapManager()->databases.empty());
    EXPECT_EQ(form.chartDatabaseEntries(), (std::vector<std::pair<std::string, bool>>{{"TestENC", false}}));
    EXPECT_EQ(form.mapManager()->views.size(), 3u);
}

TEST_F(ChartSystemTest, WithoutAnInstalledDatabaseTheStartUpEndsWithTheChartEngineMessage) {
    struct Case {
        const char* what;
        bool engine;
        const char* text;
    };
    for (const Case& c : {Case{"engine registered, no database", true, "No chart database was found."},
                          Case{"nothing installed", false, "The chart engine is not installed."}}) {
        resetProgramState();
        boxes.clear();
        testing::TempProgramFolder folder;
        writeLanguageFile(folder);
        if (c.engine) (void)chartengine::RegisterChartEngine(os::Registry::machine());
        TForm1 form;
        firstTick(form);
        EXPECT_TRUE(FatalStop()) << c.what;
        EXPECT_TRUE(boxWith(c.text)) << c.what;
        EXPECT_EQ(form.g_map(), nullptr) << c.what;
        EXPECT_EQ(form.startup().phase(), StartupPhase::Stopped) << c.what;
        for (int n = 1; n <= 5; ++n) EXPECT_FALSE(form.iTimers1->enabled(n)) << c.what;
    }
}

TEST_F(ChartSystemTest, OldChartSetChoiceIsConvertedAndWorldGivesWayToProfessional) {
    auto& registry = os::Registry::machine();
    (void)chartengine::RegisterChartEngine(registry);
    for (const char* name : {"TestBase", "World", "Professional+", "Harbour"})
        (void)chartengine::RegisterChartDatabase(registry, name, std::string("Charts\\") + name, "");
    // chartset_k counts the databases that are listed ("TestBase" is not): World 1, Professional+ 2, Harbour 3.
    home.writeFile("Mirrow.ini", "[MenuSetup]\r\nchartset_1=1\r\nchartset_2=1\r\nchartset_3=0\r\n");
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    std::vector<std::string> progress;
    std::vector<ChartDatabaseEntry> list;
    {
        os::IniFile mirrow(home.path() / "Mirrow.ini");
        list = OpenSelectedChartDatabases(manager, mirrow, [&](std::string_view t) { progress.emplace_back(t); });
    }
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "World");
    EXPECT_FALSE(list[0].selected);   // closed again: Professional+ is chosen too
    EXPECT_TRUE(list[1].selected);
    EXPECT_FALSE(list[2].selected);
    EXPECT_FALSE(manager.HasBase("World"));
    EXPECT_TRUE(manager.HasBase("Professional+"));
    EXPECT_EQ(progress, (std::vector<std::string>{"World", "Professional+", "Harbour"}));
    // Written back once: the next start reads the new section.
    const os::IniFile back(home.path() / "Mirrow.ini");
    EXPECT_TRUE(back.readBool("SelectedChartDBs", "World", false));
    EXPECT_TRUE(back.readBool("SelectedChartDBs", "Professional+", false));
    EXPECT_FALSE(back.valueExists("SelectedChartDBs", "Harbour"));
    EXPECT_TRUE(boxes.empty());

    // A chosen database that cannot be opened is left out with a warning.
    writeLanguageFile(home);
    home.writeFile("Mirrow.ini", "[SelectedChartDBs]\r\nHarbour=1\r\n");
    std::filesystem::remove_all(home.path() / "Charts" / "Harbour");
    std::filesystem::create_directories(home.path() / "Charts" / "Harbour" / "charts.sqlite");   // not a file
    MapManager second;
    ASSERT_EQ(second.Init(""), 1);
    os::IniFile mirrow(home.path() / "Mirrow.ini");
    list = OpenSelectedChartDatabases(second, mirrow, nullptr);
    EXPECT_EQ(list.size(), 2u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("A selected chart database could not be selected or released.\n", 0), 0u) << boxes[0].text;
}

// Found 2026-12: a chart database whose file was overwritten at its head was left out with "A selected chart
// database could not be selected or released." and no word of which one or why. The warning now names the
// database and its file with the engine's reason, and the file is left as it is.
TEST_F(ChartSystemTest, AChartDatabaseThatCannotBeOpenedIsNamedWithItsFileAndLeftAsItIs) {
    auto& registry = os::Registry::machine();
    (void)chartengine::RegisterChartEngine(registry);
    (void)chartengine::RegisterChartDatabase(registry, "Harbour", "Charts\\Harbour", "Harbour charts");
    writeLanguageFile(home);
    const struct {
        const char* what;
        bool folder;   // a folder where the file belongs, else garbage over the file's head
        const char* reason;
    } cases[] = {{"not a file", true, "cannot open chart database"}, {"garbage over the head", false, "file is not a database"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const std::filesystem::path file = home.path() / "Charts" / "Harbour" / "charts.sqlite";
        std::filesystem::remove_all(file.parent_path());
        std::string garbage(8192, '\0');
        for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) & 0xFF);
        if (c.folder) std::filesystem::create_directories(file);
        else home.writeFile("Charts/Harbour/charts.sqlite", garbage);
        home.writeFile("Mirrow.ini", "[SelectedChartDBs]\r\nHarbour=1\r\n");
        MapManager manager;
        ASSERT_EQ(manager.Init(""), 1);
        os::IniFile mirrow(home.path() / "Mirrow.ini");
        const std::vector<ChartDatabaseEntry> list = OpenSelectedChartDatabases(manager, mirrow, nullptr);
        EXPECT_TRUE(list.empty());
        // The database's own warning, then the one that no chart database is left.
        ASSERT_EQ(boxes.size(), 2u);
        const std::string& text = boxes[0].text;
        for (const std::string& part : {std::string("A selected chart database could not be selected or released.\n"),
                                        std::string("The chart database 'Harbour' cannot be opened"), file.string(),
                                        std::string(c.reason)})
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        if (!c.folder) {
            EXPECT_EQ(home.readFile("Charts/Harbour/charts.sqlite"), garbage) << "left as it was";
        }
    }
}

// Found 2026-12: with the program folder on a full disk, both sound chart databases were reported as "disk I/O
// error" with the advice to load the charts again or replace the file. The warning now says that the disk is
// full, and gives no advice about the charts.
TEST_F(ChartSystemTest, AChartDatabaseOnAFullDiskIsToldAsAFullDiskWithoutAskingToLoadTheChartsAgain) {
    auto& registry = os::Registry::machine();
    (void)chartengine::RegisterChartEngine(registry);
    (void)chartengine::RegisterChartDatabase(registry, "Harbour", "Charts\\Harbour", "Harbour charts");
    writeLanguageFile(home);
    home.writeFile("Mirrow.ini", "[SelectedChartDBs]\r\nHarbour=1\r\n");
    {
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(home.path() / "Charts" / "Harbour", "Harbour"), com::S_OK) << db->LastError();
    }
    testing::FullDiskVfs disk;
    disk.fillAfter(0);
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    os::IniFile mirrow(home.path() / "Mirrow.ini");
    EXPECT_TRUE(OpenSelectedChartDatabases(manager, mirrow, nullptr).empty());
    // Only the database's own warning: not that no chart database has been installed, which would ask for the
    // charts that are there to be installed again.
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0].text;
    for (const char* part : {"The chart database 'Harbour' cannot be opened", "the disk holding it is full",
                             "The disk holding its folder is full. The charts are not changed"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(text.find("load the charts again"), std::string::npos) << text;
}

TEST_F(ChartSystemTest, InitialValuesFromTheMonitorSettings) {
    SettingsImage s;
    s.set(SettingsFields::screen_size, std::int16_t{24});
    s.set(SettingsFields::aspect_across, 16.0f);
    s.set(SettingsFields::aspect_height, 9.0f);
    const TMapViewInitialValues v = MainWindowInitialValues(s, 1920, 1200);
    EXPECT_DOUBLE_EQ(v.screenDiagonal, 23.8);
    EXPECT_EQ(v.aspectWidth, 16.0);
    EXPECT_EQ(v.resolutionX, 1920);
    EXPECT_EQ(v.resolutionY, 1200);
    EXPECT_EQ(v.centreLat, deg2nrm(58.9001333));
    EXPECT_EQ(v.scale, 20000000.0);
    EXPECT_EQ(v.settings.safetyContour, 10.0f);   // the defaults of the settings
    EXPECT_EQ(v.displayCategory, 2);
    EXPECT_EQ(v.showDataLimit, 1);
    EXPECT_EQ(v.plainBackground, 0);
}

TEST_F(ChartSystemTest, NotificationFlagsAndTheSplashSide) {
    auto& s = chartViewSignals();
    MapView overview;
    // Before the first chart picture the overview's and the third view's events change nothing.
    OnOverviewViewEvent(4, 3, &overview, 2, "");
    OnThirdViewEvent(1, 1, nullptr, 0, "");
    EXPECT_FALSE(requestFlags().DangerSearchDone);
    EXPECT_FALSE(s.newThirdViewPicture);
    EXPECT_EQ(OnMainViewEvent(1, 1, nullptr, 0, ""), 0);
    EXPECT_TRUE(s.mainViewFirstPicture);
    EXPECT_FALSE(s.newMainPicture);   // the first picture only marks itself
    EXPECT_TRUE(s.chartTimerStopped);
    OnMainViewEvent(1, 1, nullptr, 0, "");
    EXPECT_TRUE(s.newMainPicture);
    OnMainViewEvent(1, 0, nullptr, 0, "");
    EXPECT_TRUE(s.chartRedrawRequested);
    OnMainViewEvent(5, 0, nullptr, 0, "");
    EXPECT_TRUE(s.routeCheckResultsReady);
    OnMainViewEvent(6, 0, nullptr, 0, "");
    EXPECT_TRUE(s.chartSetListChanged);
    OnMainViewEvent(3, 0, nullptr, 0, "log");   // ignored
    OnThirdViewEvent(1, 1, nullptr, 0, "");
    EXPECT_TRUE(s.newThirdViewPicture);
    OnOverviewViewEvent(4, 3, &overview, 2, "");
    EXPECT_TRUE(requestFlags().DangerSearchDone);
    EXPECT_EQ(s.dangerCount, 3);
    EXPECT_EQ(s.cautionCount, 2);

    frmSplash = new TfrmSplash;
    frmSplash->show();
    OnChartManagerMessage(1, 0, 0, 0, "Tide Info");
    EXPECT_EQ(frmSplash->txInfo->text(), "Tide Info");
    OnChartManagerMessage(0, 1, 0, 0, "<MapManager::AddBase> Adding database (x)");
    EXPECT_EQ(frmSplash->txInfo->text(), "Tide Info");
    OnChartManagerMessage(1, 0, 0, 0, nullptr);   // an empty text shows as an empty line
    EXPECT_EQ(frmSplash->txInfo->text(), "");

    // The splash's version: the chart engine reports 5.2.
    InstallChartEngineVersionProbe();
    EXPECT_EQ(SplashVersionText(SplashEngineVersion()), "Ver. 4.7.2.31");
    SetEngineVersionProbe(nullptr);
}

}  // namespace
}  // namespace orveld
