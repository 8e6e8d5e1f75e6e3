// The information windows in the whole program: the "Tide" button over the tide stations of the charts (the
// test cell AA400002), the five-second tick keeping the tide window in the chart area, and the NAVTEX
// window's new-message caution.
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/mainwindow/InfoWindowsWiring.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/tools/TNavtexDlg.h"
#include "chartprogram/tools/TTideWin.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Registry.h"
#include "testing/TestData.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace orveld::mainwindowtest {
namespace {

class InfoWindowsWiringTest : public ProgramWindowsTest {};

TEST_F(InfoWindowsWiringTest, TheTideButtonOpensTheNearestStationOfTheChartsAndTheTickKeepsItInside) {
    (void)chartengine::RegisterChartDatabase(os::Registry::machine(), "Tides", "Charts\\Tides", "Tide stations");
    auto db = com::makeComObject<chartengine::ChartDatabase>();
    ASSERT_EQ(db->Open(home.path() / "Charts" / "Tides", "Tides"), com::S_OK);
    ASSERT_EQ(db->ImportCell(orveld::testing::testDataFolder() / "enc/s58/datasets/AA400002/ENC_ROOT/AA400002.000").result, com::S_OK);
    db->Close();
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[SelectedChartDBs]\r\nTides=1\r\n");
    form->resize(1400, 900);
    form->show();
    startUp(*form);
    auto* button = form->findChild<QToolButton*>(QStringLiteral("btnTide"));
    ASSERT_NE(button, nullptr);
    TTideWin* tide = InfoTideWindow();
    ASSERT_NE(tide, nullptr);
    MapManager* manager = form->mapManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_FALSE(manager->tidePorts.empty()) << "the stations of the charts are the tide ports";
    form->iTimers1Timer3();
    EXPECT_TRUE(button->isEnabled());

    const GeoPoint station = manager->tidePorts.back().position;
    ASSERT_EQ(form->g_map()->SetCenter(&station), 1);
    for (const char* name : {"StdBtn", "StdBtn2"}) {
        ASSERT_NE(form->toolButton(name), nullptr) << name;
        form->toolButton(name)->setChecked(true);
    }
    button->click();
    ASSERT_TRUE(tide->isVisible());
    EXPECT_TRUE(button->isChecked());
    for (const char* name : {"StdBtn", "StdBtn2"})
        EXPECT_FALSE(form->toolButton(name)->isChecked()) << name << ": opening the tide window releases both Std buttons";
    EXPECT_EQ(tide->windowTitle(), " Tide Info  (GMT)") << "the test cell's stations are unnamed";
    // The station taken is named by where it lies when it gives no heights, not left as an empty diagram.
    const auto samples = tide->m_axTide->Samples();
    if (std::none_of(samples.begin(), samples.end(), [](const auto& v) { return v.has_value(); }))
        EXPECT_EQ(tide->m_axTide->Notice().rfind("The unnamed tide station at ", 0), 0u) << tide->m_axTide->Notice();
    else
        EXPECT_EQ(tide->m_axTide->Notice(), "");

    // A window pushed out of the chart area comes back with the five-second tick.
    tide->move(form->frameGeometry().right() + 500, tide->y());
    form->secondaryTimers().hooks().KeepWindowsInChartArea();
    EXPECT_LE(tide->frameGeometry().right(), form->MapPanel->mapToGlobal(QPoint(form->MapPanel->width(), 0)).x() + 1);

    button->click();
    EXPECT_FALSE(tide->isVisible());
    EXPECT_FALSE(button->isChecked());
    tide->show();
    tide->hide();
    EXPECT_FALSE(button->isChecked()) << "hiding the window raises the button";
}

// A "Tide" press whose search finds no tide station (the only port is one no chart database holds)
// opens the window saying so; it does not stay shut without a word.
TEST_F(InfoWindowsWiringTest, TheTideButtonWithoutATideStationSaysSo) {
    form->show();
    startUp(*form);
    MapManager* manager = form->mapManager();
    ASSERT_NE(manager, nullptr);
    manager->tidePorts.clear();
    TMapTidePort stream{};
    stream.position = GeoPoint{0, 0};
    manager->tidePorts.push_back(stream);   // a port the chart databases do not hold
    TideWindowSecond();   // the one-second tick enables the button while there are ports
    auto* button = form->findChild<QToolButton*>(QStringLiteral("btnTide"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    TTideWin* tide = InfoTideWindow();
    ASSERT_NE(tide, nullptr);
    button->click();
    ASSERT_TRUE(tide->isVisible());
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(tide->m_axTide->Notice(), kNoTideStationText);
    EXPECT_EQ(tide->m_pnlCurTide->text(), "---");
    button->click();
    EXPECT_FALSE(tide->isVisible());
    manager->tidePorts.clear();
}

TEST_F(InfoWindowsWiringTest, TheNavtexWindowClearsTheCautionAndRaisesItAgainWhenClosedWithTheButtonDown) {
    form->show();
    startUp(*form);
    AlarmManager* alarms = form->alarmManager();
    ASSERT_NE(alarms, nullptr);
    alarms->SetSuspended(false);
    const auto active = [alarms] {
        for (const TAlarm& a : alarms->GetAlerts())
            if (a.SourceId == 2032 && a.AlertId == 1032) return a.Active != 0;
        return false;
    };
    TNavtexDlg* navtex = InfoNavtexWindow();
    ASSERT_NE(navtex, nullptr);
    alarms->RaiseAlert(2032, 1032, "");
    ASSERT_TRUE(active());
    form->toolButton("NavtexBtn")->click();
    ASSERT_TRUE(navtex->isVisible());
    EXPECT_FALSE(active()) << "showing the window clears the caution";
    navtex->hide();
    EXPECT_TRUE(active()) << "closed while the tool button is down: raised again";
    form->toolButton("NavtexBtn")->click();   // up
    EXPECT_FALSE(active());
}

}  // namespace
}  // namespace orveld::mainwindowtest
