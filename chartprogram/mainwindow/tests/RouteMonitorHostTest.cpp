// What route monitoring asks of the main window, answered by the program's own windows: the waypoint
// panel's ETA in the ETA list's time base, the release of a monitored route (its question, the drawing
// buttons, the ETA list), a critical point shown in the object properties and the route file written on
// activation.
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/userobjects/RouteTiming.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/CheckWpPanel.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/WpPanel.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/userobjects/EtaListModel.h"
#include "chartprogram/userobjects/ImportedObjects.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/QueryDlgModel.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/UserDataBackup.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "platform/os/MessageBox.h"

#include <QtWidgets/QDialog>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orveld {
namespace {

using namespace mainwindowtest;

class RouteMonitorHostTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        resetReplayForTesting();
        resetImportedObjectsForTesting();
        resetUserDataBackupForTesting();
        resetWpDlgModelForTesting();
        resetQueryDlgModelForTesting();
        resetEtaListModelForTesting();
        resetRouteMonitorForTesting();
        resetRouteTimingForTesting();
    }
    // A stored route of three waypoints, loaded into the monitored route's buffer.
    void storedRoute() {
        ASSERT_EQ(importRoute({"5930.000,N,01030.000,E", "5940.000,N,01030.000,E", "5950.000,N,01030.000,E"}), &Route1());
    }
    RouteMonitorHost& host() {
        RouteMonitor& m = routeMonitor();
        EXPECT_NE(m.host, nullptr);
        return *m.host;
    }
};

TEST_F(RouteMonitorHostTest, WaypointPanelEtaIsWrittenInTheEtaListsTimeBase) {
    form->show();
    startUp(*form);
    storedRoute();
    RouteMonitor& m = routeMonitor();
    m.settings = RouteMonitorSettingsFromProgram();
    m.settings.time_zone = 12;    // UTC = ship's time + two hours
    m.settings.wp_t_eta = 3;
    m.settings.wp_eta_curr = false;
    m.shared.SystemReady = true;
    m.shared.PositionValid = true;
    m.shared.RouteActivated = true;
    m.shared.ShipClock = 1'800'000'000;
    m.shared.OwnShipPos = Route1().wp[0].pos;
    m.shared.OwnCog = m.shared.OwnCourse = 0;
    m.shared.OwnSog = 10;
    m.state.ActiveWp = 1;
    m.state.ActivationCycles = 0;
    m.state.SelectedWaypoint = 2;

    // Base 0 ship's time, 1 UTC (+2 h here), 2 UTC less wp_t_eta (-1 h here).
    int hours[3] = {};
    for (int base = 0; base < 3; ++base) {
        etaListModel().timeBase = base;
        m.shared.OverlayRedrawRequest = m.shared.RouteReloadRequest = false;
        m.state.panel.txETA.clear();
        m.MonitorRoute();
        int day = 0, hour = 0, minute = 0;
        ASSERT_EQ(std::sscanf(m.state.panel.txETA.c_str(), "%d. %d:%d", &day, &hour, &minute), 3) << m.state.panel.txETA;
        hours[base] = day * 24 + hour;
    }
    EXPECT_EQ(hours[1] - hours[0], 2);
    EXPECT_EQ(hours[2] - hours[0], -1);
}

TEST_F(RouteMonitorHostTest, DeclinedReleaseLiftsTheDrawingButtonsAndARouteReleaseHidesTheEtaList) {
    form->show();
    startUp(*form);
    storedRoute();
    RouteEditingWiring& editing = *form->routeEditing();
    editing.btnEtaClick(true);
    ASSERT_TRUE(windows["TEtaList"]->isVisible());

    // Monitoring: the question is asked; any answer but Yes keeps the route and lifts the drawing buttons.
    RouteMonitor& m = routeMonitor();
    m.shared.RouteActivated = true;
    RouteBarButtons& b = routeBar().buttons();
    b.btnDrawRt.down = b.btnPickRt.down = b.btnAddRt.down = true;
    boxes.clear();
    EXPECT_FALSE(m.DeselectMonitoredRoute());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(b.btnDrawRt.down || b.btnPickRt.down || b.btnAddRt.down);
    EXPECT_NE(Route1().id, 0u);
    EXPECT_TRUE(windows["TEtaList"]->isVisible());

    // Not monitoring: released without a question, and the ETA list goes with the route.
    m.shared.RouteActivated = false;
    boxes.clear();
    EXPECT_TRUE(m.DeselectMonitoredRoute());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Route1().id, 0u);
    EXPECT_FALSE(windows["TEtaList"]->isVisible());
    EXPECT_FALSE(editing.btnEta->isChecked());
}

TEST_F(RouteMonitorHostTest, ActivationWritesTheRouteFileAndACriticalPointShowsTheRouteAtThatWaypoint) {
    form->show();
    startUp(*form);
    storedRoute();
    const std::filesystem::path file = home.path() / "Data" / "PrimaryRoute.lst";
    std::filesystem::remove(file);
    RouteMonitor& m = routeMonitor();
    m.settings = RouteMonitorSettingsFromProgram();
    m.settings.unit_3 = false;
    m.shared.RouteActivated = true;
    m.shared.OwnShipPos = Route1().wp[0].pos;
    m.ActivateRoute();
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("5940.000,N"), std::string::npos) << text.str();

    host().ShowCriticalPointInfo(1);
    QueryDlgModel& q = queryDlgModel();
    EXPECT_TRUE(q.visible);
    EXPECT_EQ(q.Kind(), kObjectRoute);
    EXPECT_EQ(objectPickState().SelectedPointIndex, 1);
    EXPECT_TRUE(objectPickState().WaypointPicked);
    EXPECT_NE(q.caption.find("WP"), std::string::npos) << q.caption;
}


TEST_F(RouteMonitorHostTest, RouteEditorEtasCountFromTheMonitoredNextWaypoint) {
    form->show();
    startUp(*form);
    storedRoute();
    R_typ& r = Route1();
    r.def_speed = 100;   // 10 kn
    MainWindowState& w = mainWindowState();
    w.RouteActivated = true;
    RouteMonitor& m = routeMonitor();
    // As route monitoring left it: 4 NM to go to the active waypoint, which is the selected one.
    m.state.ActiveWp = 2;
    m.state.SelectedWaypoint = 2;
    m.state.DistToSelectedWp = 4.0f;
    const double toActive = DistanceToActiveWaypointNm(m.state, r);
    ASSERT_DOUBLE_EQ(toActive, 4.0);
    std::vector<std::string> etas;
    ASSERT_TRUE(routeTiming().ComputeEtas(true, &etas));
    ASSERT_EQ(etas.size(), 3u);
    EXPECT_EQ(etas[0], "---") << "a waypoint passed has no ETA";
    EXPECT_EQ(etas[1], "---");
    EXPECT_NEAR(r.wp[2].eta_offset, toActive / 10.0 * 3600.0, 1.0);

    // Not monitored: from the first waypoint, the route's start being now.
    w.RouteActivated = false;
    ASSERT_TRUE(routeTiming().ComputeEtas(true, &etas));
    EXPECT_EQ(r.wp[0].eta_offset, 0);
    EXPECT_NE(etas[0], "---");
}

}  // namespace
}  // namespace orveld
