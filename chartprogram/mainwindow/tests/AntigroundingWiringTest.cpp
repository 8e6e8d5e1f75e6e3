// The anti-grounding road in the program: RMC and VTG sentences on COM1 (a pseudo-terminal) steer the own
// ship at the underwater rock of AA500003; the search view's danger search, ApplyDangerSearchResults, the real
// alert manager, the alert list and the anti-grounding alerts dialog; a failing chart database; the ship
// slowing down; and the object-class descriptions.
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/catalogue/TCM93Inspector.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/presentation/ObjectClassDescriptions.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/sensors/PortTable.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/PtyPair.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace orveld {
namespace {

using namespace std::chrono_literals;
using namespace mainwindowtest;

// 32°31.200'S 60°54.180'E as NMEA fields, a little further north at each step (0.001' per step).
std::string rmc(int step, double speed, double course = 0.0)
{
    char body[160];
    std::snprintf(body, sizeof body, "$GPRMC,1200%02d.00,A,3231.%03d,S,06054.180,E,%.1f,%.1f,141226,,,A", step % 60, 200 - step, speed, course);
    return sentence(body);
}
std::string vtg(double speed, double course = 0.0)
{
    char body[160];
    std::snprintf(body, sizeof body, "$GPVTG,%.1f,T,,M,%.1f,N,%.1f,K,A", course, speed, speed * 1.852);
    return sentence(body);
}

// The alert's condition holds (an alert whose condition ended stays listed until acknowledged).
bool conditionActive(const AlarmManager& m, int alertId)
{
    const auto& alerts = m.GetAlerts();
    return std::any_of(alerts.begin(), alerts.end(), [&](const TAlarm& a) { return a.AlertId == alertId && a.Active; });
}

class AntigroundingWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        installTestCharts();
        // The chosen database holds the real cell around the rock.
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(home.path() / "Charts" / "TestENC", "TestENC"), com::S_OK);
        ASSERT_EQ(db->ImportCell(testing::testDataFolder() / "enc/s58/datasets/AA500003/ENC_ROOT/AA500003.000").result, com::S_OK);
        db->Close();
        serial::clearDevicePaths();
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        serial::setDevicePath(1, pty.slavePath());
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
        home.writeFile("english.lng", "[AuxText]\r\n14=Anti-grounding alert\r\n");
        // Position 1 = RMC and course and speed 1 = VTG on COM1; the ship 12 m high.
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "boat_height=12\r\n[SelectedChartDBs]\r\nTestENC=1\r\n"
                                                                    "[NmeaPort]\r\nport_alarm=255\r\nsensor_port_1=1\r\nsensor_id_1=3\r\n"
                                                                    "port_active_1=1\r\nsensor_port_3=1\r\nsensor_id_3=10\r\n");
    }
    void TearDown() override
    {
        os::setMessageBoxHandler(nullptr);
        portTable().CloseComPorts();
        serial::clearDevicePaths();
        resetProgramState();
        std::filesystem::current_path(m_cwd);
    }
    // Runs the 100 ms and 1 s handlers until the condition holds (false after the time limit).
    static bool runUntil(TForm1& form, const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(orveld::testing::scaledMs(30000)))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int ticks = 0;
        while (std::chrono::steady_clock::now() < end) {
            form.iTimers1Timer1();
            if (++ticks % 10 == 0) form.iTimers1Timer3();
            QCoreApplication::processEvents();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // The ship's fix on COM1, handled by the next ticks.
    void steer(TForm1& form, int step, double speed)
    {
        pty.write(rmc(step, speed) + vtg(speed));
        const auto position = ownShipState().positionSlot[0].position;
        (void)runUntil(form, [&] { return ownShipState().positionSlot[0].position != position; }, std::chrono::milliseconds(orveld::testing::scaledMs(5000)));
    }

    testing::TempProgramFolder home;
    testing::PtyPair pty;

private:
    std::filesystem::path m_cwd;
};

TEST_F(AntigroundingWiringTest, TheShipSteeredAtTheRockRaisesTheAlarmAndTheListOpensTheDialog)
{
    TForm1 form;
    AntigroundingWiring& wiring = *form.antigrounding();
    TAlarmDlg dialog(&wiring);
    wiring.setDialog(&dialog);
    TAlarmList list(nullptr, form.alertWindowHost(), 0);
    form.setAlarmListWindow(&list);
    TCM93Inspector inspector;   // the program's chart object inspector, found by its class
    form.show();
    startUp(form);
    ASSERT_FALSE(FatalStop());
    MapView* main = form.g_map();
    MapView* search = form.g_mini();
    ASSERT_TRUE(main && search && main->Usable() && search->Usable());
    // The session step started the search on the overview with the ship's height and the initial values.
    EXPECT_TRUE(search->dangerSearch.HasThread());
    EXPECT_EQ(search->dangerSearch.interval, 2000);
    EXPECT_EQ(search->shipHeight, 12);
    EXPECT_EQ(search->sectorHalfAngle, 90.0);
    EXPECT_EQ(search->dangerShowAlways, 0);
    EXPECT_EQ(main->dangerShowAlways, 1);
    EXPECT_EQ(main->skipNonEncDatabases, 1);   // "Non - ENC dangers" off
    ASSERT_TRUE(runUntil(form, [] { return chartViewSignals().mainViewFirstPicture.load(); }));
    (void)search->SetOption(viewoption::kSearchInterval, 100);   // passes every 100 ms for the test

    // Ten knots due north, 0.18 NM south of the rock.
    steer(form, 0, 10.0);
    ASSERT_TRUE(runUntil(form, [&] { return conditionActive(*form.alarmManager(), 257); }));
    // The main view takes its copy of the objects when the tick serves the results (the same or the next).
    (void)runUntil(form, [&] {
        std::lock_guard lock(*main->dangerObjectsLock);
        return !main->dangerObjects.empty();
    });
    EXPECT_EQ(search->OwnShip().speedKnots, 10.0);
    EXPECT_EQ(main->OwnShip().position, search->OwnShip().position);
    // The dialog holds the look-ahead lists; the main view paints the copied objects in the copied sector.
    const auto& dangers = dialog.Model().lookAheadDangers;
    EXPECT_TRUE(std::any_of(dangers.begin(), dangers.end(), [](const TDangerObject& d) { return d.ObjectClass == 153; }));
    EXPECT_TRUE(std::any_of(dangers.begin(), dangers.end(), [](const TDangerObject& d) { return d.ObjectClass == 42; }));
    {
        std::lock_guard lock(*main->dangerObjectsLock);
        ASSERT_EQ(main->dangerObjects.size(), 1u);
        EXPECT_FALSE(main->dangerObjects[0].ObjectIds.empty());
    }
    EXPECT_EQ(main->GetSearchArea().size(), 5u);
    // The alert panel keeps the sector's five corners, the ones the main view shows.
    const auto sector = main->GetSearchArea();
    const auto& corners = alertPanelState().SearchSectorCorners;
    for (std::size_t i = 0; i < corners.size(); ++i) EXPECT_EQ(corners[i], sector[i]) << i;
    // The dredged area ahead is an area alert with its class's text.
    const auto& alerts = form.alarmManager()->GetAlerts();
    const auto area = std::find_if(alerts.begin(), alerts.end(), [](const TAlarm& a) { return a.AlertId == 524 || a.AlertId == 1033; });
    ASSERT_NE(area, alerts.end());
    EXPECT_EQ(area->Text, "Dredged area");
    EXPECT_EQ(area->ExtraText, "TestENC");

    // The alert list shows "Antigrounding Alarm"; its row opens the dialog on the look-ahead results.
    form.ShowAlarmList();
    ASSERT_TRUE(list.isVisible());
    QTableWidget* grid = list.Grid();
    int alarmRow = -1, areaRow = -1;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->item(r, 1)->text() == "Antigrounding Alarm") alarmRow = r;
        if (grid->item(r, 1)->text() == "Dredged area") areaRow = r;
    }
    ASSERT_GE(alarmRow, 0);
    ASSERT_GE(areaRow, 0);
    list.GridMouseDown(grid->visualRect(grid->model()->index(alarmRow, 1)).center());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(list.isVisible());   // the dialog hides the list
    EXPECT_EQ(dialog.Model().Mode, 0);
    EXPECT_EQ(dialog.windowTitle(), "Anti-grounding alert");
    EXPECT_GT(dialog.Model().RowCount(), 2);
    EXPECT_EQ(main->dangerShow, 0);   // the dialog shows its own highlight instead of the marks
    EXPECT_FALSE(IsNullObjectId(&main->highlightedObject));
    EXPECT_EQ(dialog.Grid()->item(0, 0)->text().toStdString(), dialog.Model().Rows[1].cells[0]);
    // A row of its second list (the special areas) shows the object in the chart object inspector, standing on
    // the dialog's bottom edge.
    const int specialAreaRow = dialog.Model().FirstSecondListRow;
    ASSERT_LT(specialAreaRow, dialog.Model().RowCount());
    dialog.GridMouseDown(specialAreaRow, Qt::LeftButton);
    EXPECT_TRUE(inspector.isVisible());
    EXPECT_EQ(inspector.pos().y() + inspector.height(), dialog.Model().DialogTop + dialog.Model().DialogHeight);
    EXPECT_GE(inspector.XObjectInspector1->topLevelItemCount(), 1);
    // The area alert's row fills the inspector request with the object's reference.
    dialog.hide();
    EXPECT_FALSE(inspector.isVisible()) << "the dialog takes its inspector along";
    EXPECT_EQ(main->dangerShow, 1);
    EXPECT_TRUE(IsNullObjectId(&main->highlightedObject));
    form.ShowAlarmList();
    list.GridMouseDown(grid->visualRect(grid->model()->index(areaRow, 1)).center());
    ASSERT_NE(wiring.inspectorInfo().array(), nullptr);
    EXPECT_EQ(wiring.inspectorInfo().array()->size(), 20u);
    EXPECT_EQ(wiring.inspectorClickRequests(), 2);   // the dialog's row, then the alert's
    // The inspector shows the area at once; the next tick gives it the keyboard (the operator's last click
    // went to another window).
    EXPECT_TRUE(inspector.isVisible());
    ASSERT_GE(inspector.XObjectInspector1->topLevelItemCount(), 1);
    EXPECT_EQ(inspector.XObjectInspector1->topLevelItem(0)->text(0).toStdString(), "Dredged area (DRGARE)");
    EXPECT_EQ(inspector.XObjectInspector1->topLevelItem(0)->text(1).toStdString(), "TestENC");
    EXPECT_TRUE(requestFlags().InspectorClickRequest);
    form.activateWindow();
    QApplication::processEvents();
    ASSERT_NE(QApplication::activeWindow(), &inspector);
    EXPECT_TRUE(runUntil(form, [&] {
        return QApplication::activeWindow() == &inspector && QApplication::focusWidget() == inspector.XObjectInspector1;
    }, 5s)) << "the inspector took the keyboard";
    EXPECT_FALSE(requestFlags().InspectorClickRequest);
    inspector.hide();

    // A chart database that fails keeps the danger alarm and raises warning 554.
    main->databases.front().drawDatabase->Close();
    steer(form, 1, 10.0);
    ASSERT_TRUE(runUntil(form, [&] { return conditionActive(*form.alarmManager(), 554); }));
    EXPECT_TRUE(conditionActive(*form.alarmManager(), 257));
    ASSERT_EQ(main->databases.front().drawDatabase->Open(home.path() / "Charts" / "TestENC", "TestENC"), com::S_OK);
    steer(form, 2, 10.0);
    ASSERT_TRUE(runUntil(form, [&] { return !conditionActive(*form.alarmManager(), 554); }));

    // Moving on below 1 kn clears them.
    steer(form, 3, 0.5);
    ASSERT_TRUE(runUntil(form, [&] { return !conditionActive(*form.alarmManager(), 257); }));
    EXPECT_TRUE(dialog.Model().lookAheadDangers.empty());
    EXPECT_EQ(alertPanelState().PrevFirstSize, 0);   // the dangers went from some to none

    // The search stops before the views go.
    form.ExitExecute();
}

TEST(ChartPanelCover, OnlyTheProgramsWindowsCoverTheChart)
{
    ChartPanel panel;
    panel.resize(600, 400);
    EXPECT_FALSE(panel.IsVisibleAt({10, 10}));   // not shown
    panel.show();
    ChartPanel overview(&panel);
    overview.setGeometry(400, 250, 180, 130);
    overview.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.IsVisibleAt({100, 100}));
    EXPECT_FALSE(panel.IsVisibleAt({450, 300}));   // under the overview
    EXPECT_TRUE(overview.IsVisibleAt({10, 10}));
    EXPECT_TRUE(panel.IsVisibleAt({100000, 100}));   // beyond every screen: nothing of the program covers it
}

TEST(AntigroundingWiring, ConversionAndClassDescriptions)
{
    TDangerObject d;
    d.ObjectId[0] = 7;
    d.DatabaseName = "TestENC";
    d.ObjectClass = 153;
    const auto out = ToAntigroundingObjects({d});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].ObjectId, d.ObjectId);
    EXPECT_EQ(out[0].DatabaseName, "TestENC");
    EXPECT_EQ(out[0].ObjectClass, 153);
    // The alert texts come from the program's one class-description table.
    InstallObjectClassDescriptionsOnce();
    EXPECT_EQ(ObjectClassDescription(AntigroundingFailureClass), "Antigrounding failure");
    EXPECT_EQ(ObjectClassDescription(46), "Dredged area");
    EXPECT_EQ(ObjectClassDescription(153), "Underwater/awash rock");
}

}  // namespace
}  // namespace orveld
