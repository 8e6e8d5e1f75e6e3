// The information windows in the whole program: the "Tide" button over the tide stations of the charts (the
// test cell AA400002), the five-second tick keeping the tide window in the chart area, and the NAVTEX
// window's new-message caution.
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/InfoWindowsWiring.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/tools/TNavtexDlg.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/tools/TScreenDlg.h"
#include "chartprogram/tools/TTideWin.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Registry.h"
#include "testing/TestData.h"
#include "testing/demodata/DemoTide.h"
#include "platform/os/Clock.h"
#include "testing/WaitUntil.h"

#include <QtTest/QTest>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStatusBar>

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

// A plain left click on a tide station of a chart opens the tide window for that station instead of zooming
// in; a click away from the stations zooms as any click does. The stations: AA400002's unnamed time series,
// and the demonstration's named station, a cell of its own over the coverage of AA400009. Only a drawn station
// can be picked.
TEST_F(InfoWindowsWiringTest, AClickOnATideStationOfTheChartOpensTheTideWindowForIt) {
    const auto datasets = orveld::testing::testDataFolder() / "enc/s58/datasets";
    struct Case {
        const char* what;
        std::vector<std::filesystem::path> cells;
        bool demonstration;
        const char* title;
    };
    const Case cases[] = {
        {"the demonstration's station", {datasets / "AA400009/ENC_ROOT/AA400009.000"}, true, " Orveld Demo Harbour  (GMT)"},
        {"AA400002's stations", {datasets / "AA400002/ENC_ROOT/AA400002.000"}, false, " Tide Info  (GMT)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The demonstration's charts are in the test database (installTestCharts registers "TestENC").
        const std::string name = c.demonstration ? "TestENC" : "Tides";
        if (!c.demonstration) (void)chartengine::RegisterChartDatabase(os::Registry::machine(), "Tides", "Charts\\Tides", "Tide stations");
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(home.path() / "Charts" / name, name), com::S_OK);
        std::vector<std::filesystem::path> cells = c.cells;
        if (c.demonstration) {
            std::string why;
            const double now = os::toDateValue(os::clock().nowUtc());
            ASSERT_TRUE(demo::WriteDemoTideCell(cells[0], home.path() / "tide" / "AA4TIDE1.000", now, &why)) << why;
            cells.push_back(home.path() / "tide" / "AA4TIDE1.000");
        }
        for (const auto& cell : cells) ASSERT_EQ(db->ImportCell(cell).result, com::S_OK) << cell;
        db->Close();
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[SelectedChartDBs]\r\n" + name + "=1\r\n");
        form->resize(1400, 900);
        form->show();
        startUp(*form);
        mainWindowState().SystemReady = true;
        mainWindowState().AutoBtnDown = false;
        for (int i = 0; i < 50 && AcknowledgeAlerts(true, false, 0); ++i) {
        }
        TTideWin* tide = InfoTideWindow();
        ASSERT_NE(tide, nullptr);
        MapManager* manager = form->mapManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_FALSE(manager->tidePorts.empty()) << "the stations of the charts are the tide ports";
        MapView& map = *form->g_map();
        const auto settled = [&map] {
            return orveld::testing::waitUntil([&] { return !map.bkDrawing && map.ShowsCurrentState(); }, orveld::testing::kPictureWaitMs);
        };
        // The demonstration's station by its name, else the last station of the charts.
        GeoPoint station = manager->tidePorts.back().position;
        for (const TMapTidePort& port : manager->tidePorts) {
            chartengine::GeoObject o;
            if (c.demonstration && manager->GetTidePortObject(port.objectId, &o) == 1 &&
                o.attributeText(chartengine::kAttrObjectName) == demo::kDemoTideStation)
                station = port.position;
        }
        map.BeginUpdate();
        (void)map.SetCenter(&station);
        form->scaleControl().SelectBand(5);
        map.EndUpdate(false);
        chartDisplayValues().ScaleIndex = 7;   // 1:30 000
        form->SetChartScale(false);
        ASSERT_TRUE(settled());
        const int index = chartDisplayValues().ScaleIndex;
        QPoint at;
        ASSERT_TRUE(map.GeoToScreenPoint(station, &at));
        QTest::mouseMove(form->MapPanel, at);
        QTest::mouseClick(form->MapPanel, Qt::LeftButton, {}, at);
        ASSERT_TRUE(tide->isVisible()) << "a click on the station at " << at.x() << "," << at.y() << " opened nothing";
        EXPECT_EQ(tide->windowTitle().toStdString(), c.title);
        EXPECT_EQ(chartDisplayValues().ScaleIndex, index) << "the click on the station does not zoom";
        tide->hide();

        ASSERT_TRUE(settled());
        const QPoint away = at + QPoint(at.x() < 500 ? 250 : -250, 0);
        QTest::mouseMove(form->MapPanel, away);
        QTest::mouseClick(form->MapPanel, Qt::LeftButton, {}, away);
        EXPECT_FALSE(tide->isVisible());
        EXPECT_EQ(chartDisplayValues().ScaleIndex, index - 1);
        if (c.demonstration) continue;
        // The Standard display (S-52 puts the stations in Other) neither draws them nor finds them under a
        // click, until "Tides and currents" is ticked in the chart list.
        const auto clickOnTheStation = [&] {
            map.BeginUpdate();
            (void)map.SetCenter(&station);
            map.EndUpdate(false);
            chartDisplayValues().ScaleIndex = 7;
            form->SetChartScale(false);
            EXPECT_TRUE(settled());
            QPoint p;
            EXPECT_TRUE(map.GeoToScreenPoint(station, &p));
            QTest::mouseMove(form->MapPanel, p);
            QTest::mouseClick(form->MapPanel, Qt::LeftButton, {}, p);
            const bool opened = tide->isVisible();
            tide->hide();
            return opened;
        };
        PresentationControls& presentation = form->presentationControls();
        presentation.StdExecute(true);
        ASSERT_EQ(map.displayCategory, 1);
        EXPECT_FALSE(clickOnTheStation()) << "Standard, tides and currents not ticked";
        form->cklChart->item(10)->setCheckState(Qt::Checked);   // the tick, as the operator gives it
        // ... applied as the supervision does once its delay has run out.
        presentation.ApplyChartPresentation();
        EXPECT_TRUE(clickOnTheStation()) << "Standard, tides and currents ticked";
    }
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

// The screenshots window keeps its place whichever layout placed it last: its own (shown, Show List / Hide
// List) or the main window's, which keeps the status line clear (it moved the window up by the line's height
// each time, and the window's own layout put it back over the line).
TEST_F(InfoWindowsWiringTest, TheScreenshotsWindowKeepsItsPlaceBetweenItsOwnLayoutsAndTheMainWindows) {
    home.writeFile("Screens/261216101010.jpg", "picture");
    form->show();
    startUp(*form);
    // The main window covers the screen, as on the bridge.
    form->setGeometry(QGuiApplication::primaryScreen()->geometry());
    QApplication::processEvents();
    form->LayoutPanels();
    QStatusBar* status = form->statusBar();
    ASSERT_TRUE(status != nullptr && status->isVisible());
    TScreenDlg* screens = InfoScreenWindow();
    ASSERT_NE(screens, nullptr);
    screens->show();
    QApplication::processEvents();
    ASSERT_EQ(screens->List().Entries().size(), 1U);
    const int line = status->mapToGlobal(QPoint(0, 0)).y();
    const auto bottom = [&] { return screens->frameGeometry().bottom(); };
    EXPECT_EQ(bottom(), line - 1) << "on the status line";
    form->LayoutPanels();
    EXPECT_EQ(bottom(), line - 1) << "after the main window's layout";
    for (const char* step : {"Show List", "Hide List"}) {
        screens->ButtonListClick();
        EXPECT_EQ(bottom(), line - 1) << step;
        form->LayoutPanels();
        EXPECT_EQ(bottom(), line - 1) << step << ", then the main window's layout";
    }
    screens->hide();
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

// The NAVTEX messages with a position are marked on the chart, and "Chart" of one moves the chart there: its
// MSI box then stands at the chart's centre, where a click with the NAVTEX button down finds it again.
TEST_F(InfoWindowsWiringTest, NavtexChartCentresTheChartOnTheMessageAndMarksItsPosition) {
    form->show();
    startUp(*form);
    settingsImage().set(SettingsFields::show_navtex, true);
    MapView* map = form->g_map();
    ASSERT_NE(map, nullptr);
    ASSERT_FALSE(form->ChartBitmap.isNull());
    NavtexStation& station = navtexStations()[0];
    station.name = "Test radio";
    station.ident2 = 'N';   // its 490 kHz transmitter
    station.selected = true;
    NavtexRing& ring = navtexRing();
    ring.index = 0;
    navtexmsgtyp& m = ring.records[0];
    m.number = 1;
    m.code = "NA12";
    m.frequency = 1;
    m.text = "ZCZC NA12 WRECK IN POSITION NNNN";
    const QPoint quarter(form->MapPanel->width() / 4, form->MapPanel->height() / 4);
    ASSERT_TRUE(map->ScreenToGeoPoint(quarter, &m.position));
    ASSERT_NE(m.position.x, 0);

    form->toolButton("NavtexBtn")->click();
    TNavtexDlg* navtex = InfoNavtexWindow();
    ASSERT_NE(navtex, nullptr);
    ASSERT_TRUE(navtex->isVisible());
    ASSERT_TRUE(navtex->ShowMessage(0)) << "the message is listed";
    const auto markedAt = [&](QPoint p) {
        form->RefreshChartView();   // the chart layer, as after every chart picture
        return std::abs(m.screenPoint.x - p.x()) <= 2 && std::abs(m.screenPoint.y - p.y()) <= 2;
    };
    EXPECT_TRUE(markedAt(quarter)) << "the message's mark was drawn at " << m.screenPoint.x << "," << m.screenPoint.y;

    ASSERT_TRUE(navtex->btnChart->isEnabled());
    navtex->btnChart->click();
    const std::optional<GeoPoint> centre = MainChartCentre();
    ASSERT_TRUE(centre);
    QPoint middle, message;
    ASSERT_TRUE(map->GeoToScreenPoint(*centre, &middle));
    ASSERT_TRUE(map->GeoToScreenPoint(m.position, &message));
    EXPECT_LE((message - middle).manhattanLength(), 2) << "the chart is centred on the message";
    EXPECT_TRUE(markedAt(middle)) << "after Chart the mark was drawn at " << m.screenPoint.x << "," << m.screenPoint.y << ", the centre is "
                                  << middle.x() << "," << middle.y();
    form->toolButton("NavtexBtn")->click();   // up
}

}  // namespace
}  // namespace orveld::mainwindowtest
