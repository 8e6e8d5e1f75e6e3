// The main window and the presentation settings: ChartSettings.ini read at start-up and written by the
// settings save, the display selection handing its stored override set to the main chart view, the "More"
// button and the viewing groups dialog, and the object-class texts of the alert host.
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/AlertInterfaces.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/presentation/ChartSettingsFile.h"
#include "chartprogram/presentation/ClassOverrideSets.h"
#include "chartprogram/presentation/TInt1Dic.h"
#include "chartprogram/presentation/TLegend.h"
#include "chartprogram/presentation/TViewGroupsDlg.h"
#include "chartprogram/presentation/TZocDlg.h"
#include "chartprogram/catalogue/CXChartCatalogue.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/S57Dictionary.h"
#include "testing/TestData.h"
#include "chartprogram/startup/Splash.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Power.h"
#include "testing/TempProgramFolder.h"
#include "testing/WaitUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <thread>

namespace orveld {
namespace {

using namespace mainwindowtest;

class PresentationWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        resetEngineEnvironmentForTesting();
        resetClassOverrideSetsForTesting();
        resetChartSettingsForTesting();
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
        os::setShutdownRunnerForTesting([](const std::string&, const std::vector<std::string>&) { return true; });
        installTestCharts();
    }
    void TearDown() override {
        os::setShutdownRunnerForTesting(nullptr);
        os::setMessageBoxHandler(nullptr);
        DestroySplash();
        resetProgramState();
        resetEngineEnvironmentForTesting();
        resetClassOverrideSetsForTesting();
        resetChartSettingsForTesting();
        resetChartInterfacesForTesting();
        std::filesystem::current_path(m_cwd);
    }
    void start(TForm1& form) {
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[SelectedChartDBs]\r\nTestENC=1\r\n");
        startUp(form);
    }
    static void tick(TForm1& form, int n) {
        for (int i = 0; i < n; ++i) form.iTimers1Timer3();
    }
    const ClassOverrideTable& set(int i) const { return ClassOverrideSets()[static_cast<std::size_t>(i)]; }

    testing::TempProgramFolder home;

private:
    std::filesystem::path m_cwd;
};

TEST_F(PresentationWiringTest, StoredSetsAreReadAtStartUpAndReachTheMainView) {
    ChartEngineVersion = 502;
    home.writeFile("ChartSettings.ini", "[2]\r\nLIGHTS=-1\r\n[1]\r\nDEPARE=1\r\n");
    TForm1 form;
    start(form);
    EXPECT_EQ(GetClassOverride(set(2), 75), -1);
    EXPECT_EQ(GetClassOverride(set(1), 42), 1);
    ASSERT_NE(form.g_map(), nullptr);
    tick(form, 3);   // the first chart settings are applied within two supervision ticks
    EXPECT_EQ(form.g_map()->classOverrides, set(2));
    EXPECT_EQ(form.ChartSettingsDelay, 0);
    EXPECT_FALSE(form.ClassOverridesPending);
}

TEST_F(PresentationWiringTest, TheMainViewMakesItsChartCatalogueThroughTheInstalledFactory) {
    TForm1 form;
    start(form);
    ASSERT_NE(form.g_map(), nullptr);
    EngineObject object;
    ASSERT_EQ(form.g_map()->GetEngineObject(engineobject::kChartCatalogue, &object), com::S_OK);
    const auto* catalogue = dynamic_cast<catalogue::CXChartCatalogue*>(std::get<std::shared_ptr<ChartCatalogueObject>>(object).get());
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->Snapshot()->Count(), 0);   // empty until the chart library fills it
}

TEST_F(PresentationWiringTest, AnEngineBefore502NeitherReadsNorWritesTheFile) {
    home.writeFile("ChartSettings.ini", "[2]\r\nLIGHTS=-1\r\n");
    TForm1 form;
    start(form);
    EXPECT_FALSE(AnyClassOverrideSet(set(2)));
    ChartSettingsChanged = true;
    ClassOverrideEntry(ClassOverrideSets()[2], 42) = -1;
    (void)SaveSettings(false);
    EXPECT_EQ(home.readFile("ChartSettings.ini"), "[2]\r\nLIGHTS=-1\r\n");
    tick(form, 3);
    EXPECT_FALSE(AnyClassOverrideSet(form.g_map()->classOverrides));   // the view gets no overrides
}

TEST_F(PresentationWiringTest, TheDisplaySelectionPicksTheSet) {
    ChartEngineVersion = 502;
    ClassOverrideEntry(ClassOverrideSets()[1], 1) = -1;
    ClassOverrideEntry(ClassOverrideSets()[3], 3) = -1;
    ClassOverrideEntry(ClassOverrideSets()[4], 4) = -1;
    TForm1 form;
    start(form);
    tick(form, 3);
    form.rbFull2->trigger();   // a user display set applies at once
    EXPECT_EQ(form.g_map()->classOverrides, set(3));
    EXPECT_EQ(form.ChartDisplayCategory, 2);
    form.rbFull3->trigger();
    EXPECT_EQ(form.g_map()->classOverrides, set(4));
    form.rbStd->trigger();     // the categories after the next supervision tick
    EXPECT_EQ(form.ChartSettingsDelay, 1);
    tick(form, 1);
    EXPECT_EQ(form.g_map()->classOverrides, set(1));
    EXPECT_EQ(form.ChartDisplayCategory, 1);
    EXPECT_EQ(form.g_map()->displayCategory, 1);
    form.rbBase->trigger();
    tick(form, 1);
    EXPECT_EQ(form.g_map()->classOverrides, set(0));
    EXPECT_EQ(form.g_map()->displayCategory, 0);
}

// "Std" (either of the pair) from a user set: the main view shows the standard display, and stays on it
// through the next supervision ticks; the display menu and the User pair say so.
TEST_F(PresentationWiringTest, StdSwitchesTheDisplayBackFromAUserSet) {
    for (const char* std : {"StdBtn", "StdBtn2"}) {
        SCOPED_TRACE(std);
        resetProgramState();
        ChartEngineVersion = 502;
        ClassOverrideEntry(ClassOverrideSets()[2], 3) = -1;   // something User 1 hides
        TForm1 form;
        start(form);
        tick(form, 3);
        form.rbFull1->trigger();
        ASSERT_EQ(form.g_map()->displayCategory, 2);
        ASSERT_EQ(form.g_map()->classOverrides, set(2));
        QToolButton* button = form.toolButton(std);
        ASSERT_NE(button, nullptr);
        ASSERT_FALSE(button->isChecked());
        button->click();
        tick(form, 3);
        EXPECT_EQ(form.g_map()->displayCategory, 1);
        EXPECT_EQ(form.ChartDisplayCategory, 1);
        EXPECT_FALSE(AnyClassOverrideSet(form.g_map()->classOverrides)) << "the standard display hides nothing of its own";
        EXPECT_TRUE(form.rbStd->isChecked()) << "the display menu still named a user set";
        for (const char* name : {"StdBtn", "StdBtn2"}) EXPECT_TRUE(form.toolButton(name)->isChecked()) << name;
        for (const char* name : {"UserBtn", "UserBtn2"}) EXPECT_FALSE(form.toolButton(name)->isChecked()) << name;
    }
}

TEST_F(PresentationWiringTest, TheViewingGroupsDialogEditsTheSetTheMainViewGetsAndTheSaveWrites) {
    ChartEngineVersion = 502;
    TForm1 form;
    TViewGroupsDlg dlg;
    start(form);
    tick(form, 3);
    form.btnChartMore->trigger();
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_TRUE(form.btnChartMore->isChecked());
    EXPECT_EQ(dlg.LoadedSet, 2);
    dlg.Groups.SwitchOff(27070);
    dlg.ApplyToOverrideSet();
    EXPECT_TRUE(form.ClassOverridesPending);
    EXPECT_EQ(form.ChartSettingsDelay, 2);
    EXPECT_TRUE(ChartSettingsChanged);
    tick(form, 2);
    EXPECT_EQ(GetClassOverride(form.g_map()->classOverrides, 75), -1);

    (void)SaveSettings(false);
    EXPECT_FALSE(ChartSettingsChanged);
    const auto ini = os::IniFile::fromText(home.readFile("ChartSettings.ini"));
    EXPECT_EQ(ini->readInteger("2", "LIGHTS", 0), -1);
    EXPECT_EQ(ini->readSection("2").size(), 208u);

    // Another user set while the dialog shows: its tree follows.
    form.rbFull3->trigger();
    EXPECT_EQ(dlg.LoadedSet, 4);
    // The base category hides the dialog, which releases the button.
    form.rbBase->trigger();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(form.btnChartMore->isChecked());
}

TEST_F(PresentationWiringTest, TheMoreButtonNeedsEngine502) {
    TForm1 form;
    TViewGroupsDlg dlg;
    start(form);
    form.btnChartMore->trigger();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(form.btnChartMore->isChecked());
    ChartEngineVersion = 502;
    form.btnChartMore->trigger();
    EXPECT_TRUE(dlg.isVisible());
    form.btnChartMore->trigger();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(form.btnChartMore->isChecked());
}

TEST_F(PresentationWiringTest, TheMainWindowAnswersThePresentationWindows) {
    TForm1 form;
    start(form);
    PresentationHost& host = presentationHost();
    EXPECT_TRUE(host.MainWindowExists());
    EXPECT_EQ(host.ChartManager(), form.mapManager());
    EXPECT_EQ(host.ChartDisplayCategory(), 2);
    EXPECT_TRUE(host.UserSet1Selected());
    EXPECT_FALSE(host.UserSet2Selected());
    EXPECT_EQ(host.MainWindowHeight(), form.frameGeometry().height());
    host.SetChartSettingsDelay(2);
    EXPECT_EQ(form.ChartSettingsDelay, 2);
    host.RequestChartRedraw();
    EXPECT_TRUE(chartViewSignals().chartRedrawRequested);
    // The next main tick serves the repaint.
    EXPECT_TRUE(requestFlags().ChartRepaintRequest);
    form.iTimers1Timer1();
    EXPECT_FALSE(requestFlags().ChartRepaintRequest);
    // The alert host and the chart views name object classes in English.
    auto* alarms = dynamic_cast<AlarmDlgHost*>(form.antigrounding());
    ASSERT_NE(alarms, nullptr);
    EXPECT_EQ(alarms->ObjectClassDescription(153), "Underwater/awash rock");
    EXPECT_EQ(ObjectClassDescription(27270), "Antigrounding failure");
}

TEST_F(PresentationWiringTest, TheChartKeepsTheContoursItsBoxesShowWhenTheSettingsAreAppliedAgain) {
    // A route's arrival applies the display settings again. With a settings record that held no safety contour
    // the depth shading then vanished (safety contour 0 m) while the box still read 10 m.
    const struct {
        const char* keys;
        float shallow, safety, deep;
        const char* box;
    } cases[] = {
        {"", 2, 5, 10, "5 m"},
        {"safety=10\r\nshallow_cont=1\r\ndeep_cont=1\r\n", 5, 10, 20, "10 m"},
        {"safety=11\r\nshallow_cont=3\r\ndeep_cont=4\r\n", 20, 12, 50, "12 m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        resetProgramState();
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[MenuSetup]\r\n" + c.keys + "[SelectedChartDBs]\r\nTestENC=1\r\n");
        TForm1 form;
        startUp(form);
        ASSERT_NE(form.g_map(), nullptr);
        tick(form, 3);
        // Shallow, safety and deep contour and safety depth as the main view draws them.
        const auto contours = [&form] {
            std::array<float, 4> out{};
            std::size_t i = 0;
            for (const std::int32_t code : {0, 1, 2, 7}) {
                com::Variant v;
                out[i++] = form.g_map()->GetViewProperty(code, &v) == com::S_OK ? static_cast<float>(v.toDouble().value_or(-1)) : -1.0f;
            }
            return out;
        };
        const std::array<float, 4> expected{c.shallow, c.safety, c.deep, c.safety};
        EXPECT_EQ(form.cbSafety->currentText().toStdString(), c.box);
        EXPECT_EQ(contours(), expected) << "the first picture";
        form.presentationControls().ApplyChartPresentation();
        EXPECT_EQ(contours(), expected) << "applied again";
        EXPECT_EQ(form.cbSafety->currentText().toStdString(), c.box);
    }
}

TEST_F(PresentationWiringTest, NoHostIsLeftBehind) {
    {
        TForm1 form;
        EXPECT_TRUE(presentationHost().MainWindowExists());
    }
    EXPECT_FALSE(presentationHost().MainWindowExists());
}

// The legend and the INT-1 dictionary over a real chart database holding AA500003 and GB5X01NW.
class PresentationChartTest : public PresentationWiringTest {
protected:
    void SetUp() override {
        PresentationWiringTest::SetUp();
        QLocale::setDefault(QLocale::c());
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(home.path() / "Charts" / "TestENC", "TestENC"), com::S_OK);
        const auto enc = orveld::testing::testDataFolder() / "enc";
        ASSERT_EQ(db->ImportCell(enc / "s58/datasets/AA500003/ENC_ROOT/AA500003.000").result, com::S_OK);
        ASSERT_EQ(db->ImportCell(enc / "s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000").result, com::S_OK);
        db->Close();
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::system());
        PresentationWiringTest::TearDown();
    }
    // The start-up, then until the main view showed its first picture (on AA500003, the first cell).
    static bool startDrawing(TForm1& form) {
        form.resize(1200, 800);
        form.show();
        FormsCreated = true;
        for (int i = 0; i < 6; ++i) form.iTimers1Timer3();
        return testing::waitUntil([] { return chartViewSignals().mainViewFirstPicture.load(); }, testing::kPictureWaitMs);
    }
};

TEST_F(PresentationChartTest, TheLegendShowsTheCellUnderTheChartCentre) {
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[SelectedChartDBs]\r\nTestENC=1\r\n");
    TForm1 form;
    TLegend legend;
    TZocDlg zoc;
    // Own ship's stored position inside AA500003 places the chart there at the best scale.
    form.applyStoredSettingsForTesting = [] { storeOwnPosition({deg2nrm(60.915), deg2nrm(-32.515)}); };
    ASSERT_TRUE(startDrawing(form));
    // The first picture can still be the one drawn before the view moved to own ship (a slow machine): the
    // cell under the centre is the one of the picture shown, so wait for the picture at own ship. Each tick
    // refills the legend's list from the finished drawing, shown or not.
    const auto topCellIsAA500003 = [&] {
        form.iTimers1Timer1();
        for (const TMapLegendData& d : legend.LegendData)
            if (d.isTopCell != 0) return d.dataSet == "AA500003";
        return false;
    };
    ASSERT_TRUE(testing::waitUntil(topCellIsAA500003, testing::kPictureWaitMs)) << "no picture at own ship with AA500003 as its top cell";
    ASSERT_FALSE(legend.LegendData.empty());
    EXPECT_EQ(legend.LegendData.front().dataSet, "AA500003");
    EXPECT_FALSE(legend.isVisible());

    form.btnLegend->trigger();
    ASSERT_TRUE(legend.isVisible());
    EXPECT_TRUE(form.btnLegend->isChecked());
    EXPECT_EQ(legend.windowTitle().left(22), "Chart legend, preslib ");
    ASSERT_EQ(legend.tcDataSet->count(), static_cast<int>(legend.LegendData.size()));
    EXPECT_EQ(legend.tcDataSet->tabText(legend.tcDataSet->currentIndex()), "AA500003");
    EXPECT_EQ(legend.CellText(1, 0), "Ver. 4.7.1.31");
    EXPECT_EQ(legend.CellText(1, 1), "AA500003");
    EXPECT_EQ(legend.CellText(1, 2), "1810");
    EXPECT_EQ(legend.CellText(1, 3), "Map centered in zone of confidence U (data not assessed)");
    EXPECT_EQ(legend.CellText(1, 4), "Official");
    EXPECT_EQ(legend.CellText(1, 5), "1:22000");
    EXPECT_EQ(legend.CellText(1, 8), "Mean lower low water");
    EXPECT_EQ(legend.CellText(1, 13), QLocale().toString(QDate(2018, 3, 20), QLocale::ShortFormat));
    EXPECT_EQ(legend.CellText(1, 15), "1");
    EXPECT_EQ(legend.CellText(1, 19), "TestENC");

    // The "Quality" row opens the zone-of-confidence table beside the legend.
    const QRect quality = legend.Grid->visualItemRect(legend.Grid->item(3, 1));
    legend.GridMouseDown(Qt::LeftButton, {}, quality.center().x(), quality.center().y());
    EXPECT_TRUE(zoc.isVisible());
    EXPECT_EQ(zoc.OuterWidth(), form.frameGeometry().width() - legend.frameGeometry().width());

    // Hidden again by the legend button, which it sets up.
    form.btnLegend->trigger();
    EXPECT_FALSE(legend.isVisible());
    EXPECT_FALSE(form.btnLegend->isChecked());
}

TEST_F(PresentationChartTest, TheInt1DictionaryListsTheObjectClassesOfTheDatabase) {
    TInt1Dic dictionary;
    dictionary.show();   // before the start-up: no chart manager
    EXPECT_EQ(dictionary.Cells(0, 0), "INT-1");
    EXPECT_EQ(dictionary.Cells(1, 0), "Description");
    EXPECT_EQ(dictionary.RowCount(), 18);
    EXPECT_EQ(dictionary.Cells(0, 1), "");
    dictionary.hide();

    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[SelectedChartDBs]\r\nTestENC=1\r\n");
    TForm1 form;
    start(form);
    ASSERT_NE(form.mapManager(), nullptr);
    form.actInt1Dic->trigger();
    ASSERT_TRUE(dictionary.isVisible());
    const auto& dictionaryClasses = chartengine::S57Dictionary::instance();
    const std::vector<std::int32_t> codes = dictionaryClasses.GetCodes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(dictionary.RowCount(), static_cast<int>(codes.size()) + 1);
    EXPECT_EQ(dictionary.Cells(0, 1).toStdString(), dictionaryClasses.GetAcronym(codes.front()));
    EXPECT_EQ(dictionary.Cells(1, 1).toStdString(), dictionaryClasses.GetDescription(codes.front()));
    EXPECT_EQ(dictionary.Cells(0, static_cast<int>(codes.size())).toStdString(), dictionaryClasses.GetAcronym(codes.back()));
}

}  // namespace
}  // namespace orveld
