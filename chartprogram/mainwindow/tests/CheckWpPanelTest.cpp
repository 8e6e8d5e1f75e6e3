// The check-waypoint panel: its inputs from the monitored route and the route monitoring, and on the real
// window the right clicks on the route's waypoints that set its range, the supervision's minute refill, the
// speed up-down and the typed speed.
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/CheckWpPanel.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/SettingsTabs.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/userobjects/EtaListModel.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace orveld::mainwindowtest {
namespace {

// A monitored route of four waypoints with legs of 1, 2 and 3.02 NM (turn arc and straight part).
void fourWaypointRoute() {
    R_typ& r = Route1();
    r.id = 9;
    r.state = 1;
    r.count = 4;
    const float arc[] = {0.25f, 0.5f, 1.0f}, straight[] = {0.75f, 1.5f, 2.02f};
    for (int i = 0; i < 3; ++i) {
        r.wp[std::size_t(i)].turn_arc = arc[i];
        r.wp[std::size_t(i)].leg_straight = straight[i];
    }
}

class CheckWpPanelTest : public ChartWindowTest {
protected:
    void SetUp() override {
        ChartWindowTest::SetUp();
        resetRouteBuffersForTesting();
        resetRouteMonitorForTesting();
        resetSettingsTabStateForTesting();
    }
    void TearDown() override {
        resetRouteBuffersForTesting();
        resetRouteMonitorForTesting();
        resetSettingsTabStateForTesting();
        ChartWindowTest::TearDown();
    }
};

TEST_F(CheckWpPanelTest, InputsComeFromTheRouteAndTheMonitorWithoutCountingTheTurnTwice) {
    fourWaypointRoute();
    mainWindowState().RouteActivated = true;
    RouteMonitorState& st = routeMonitor().state;
    st.ActiveWp = 2;
    st.SelectedWaypoint = 3;
    st.TurnCommanded = true;          // turning at waypoint 1 towards 2
    st.DistToSelectedWp = 0.4f + 3.02f;   // 0.4 NM to the active waypoint, then the leg to 3
    settingsTabState().udChkWp = 100;
    etaListModel().timeBase = 1;
    const CheckWpInputs in = GatherCheckWpInputs(-1, 1, 3);
    EXPECT_EQ(in.upDownPosition, 100);
    ASSERT_EQ(in.legLengthNm.size(), 3u);
    EXPECT_NEAR(in.legLengthNm[2], 3.02, 1e-6);
    EXPECT_TRUE(in.routeActivated);
    EXPECT_EQ(in.activeWp, 2);
    EXPECT_NEAR(in.distanceToActiveNm, 0.4, 1e-5);
    EXPECT_EQ(in.etaBase, 1);
    // The arrival at the active waypoint is 0.4 NM away at 10 kn: 2.4 minutes, not the leg before it again.
    CheckWpInputs fixed = in;
    fixed.now = 36000;   // 10:00 UTC
    fixed.timeZoneTenMinutes = 0;
    fixed.first = 2;
    const CheckWpTexts t = UpdateCheckWpPanel(fixed);
    EXPECT_EQ(t.txChkWp5, "10:02");
    EXPECT_EQ(t.txChkWp8, "3.1 NM");   // 0.05 + 3.02
    // Not monitored: no arrival times.
    mainWindowState().RouteActivated = false;
    const CheckWpTexts off = UpdateCheckWpPanel(GatherCheckWpInputs(-1, 1, 3));
    EXPECT_EQ(off.txChkWp5, "---");
    EXPECT_EQ(off.txChkWp6, "---");
    EXPECT_EQ(off.txChkWp8, "5.1 NM");
    etaListModel().timeBase = 0;
}

TEST_F(CheckWpPanelTest, RightClicksOnTheMonitoredRouteSetTheRangeAndThePanelFollows) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    mainWindowState().SystemReady = true;
    mainWindowState().AutoBtnDown = false;
    for (int i = 0; i < 50 && AcknowledgeAlerts(true, false, 0); ++i) {
    }
    MapView& map = *form.g_map();
    ASSERT_TRUE(settled(map));
    fourWaypointRoute();
    R_typ& r = Route1();
    for (int i = 0; i < 4; ++i) {
        const QPoint p(150 + 100 * i, 320);
        ASSERT_TRUE(map.ScreenToGeoPoint(p, &r.wp[std::size_t(i)].pos));
        r.wp[std::size_t(i)].screen_x = p.x();
        r.wp[std::size_t(i)].screen_y = p.y();
    }
    // The turns as the route drawing computes them from these positions (a composition during the clicks
    // computes them again, to the same values); the panel's distance is that of the range's legs.
    {
        EditedRouteSwitch use(r);
        for (int i = 0; i < 4; ++i) ComputeWaypointTurn(i);
        for (int i = 0; i < 4; ++i) UpdateLegTurnLength(i);
    }
    const std::string legs = UpdateCheckWpPanel(GatherCheckWpInputs(-1, 1, 3)).txChkWp8;
    routeMonitor().state.SelectedWaypoint = 3;
    settingsTabState().udChkWp = 100;
    ASSERT_NE(form.pnChkWp, nullptr);
    EXPECT_TRUE(form.pnChkWp->isHidden());

    // The right button on waypoint 2 (index 1): the range runs to the selected waypoint.
    QTest::mouseMove(form.MapPanel, QPoint(252, 318));
    QTest::mouseClick(form.MapPanel, Qt::RightButton, {}, QPoint(252, 318));
    ASSERT_FALSE(form.pnChkWp->isHidden());
    EXPECT_EQ(form.pnChkWp->From(), 1);
    EXPECT_EQ(form.pnChkWp->To(), 3);
    EXPECT_EQ(form.pnChkWp->txChkWp3->text(), "WP2");
    EXPECT_EQ(form.pnChkWp->txChkWp4->text(), "WP4");
    EXPECT_EQ(form.pnChkWp->txChkWp8->text().toStdString(), legs);
    EXPECT_EQ(form.pnChkWp->edChkWp->text(), "10.0 kn");
    EXPECT_EQ(form.pnChkWp->txChkWp5->text(), "---");
    EXPECT_FALSE(form.pnChkWp->txChkWp7->text().isEmpty());
    EXPECT_EQ(form.pnChkWp->edChkWp->height(), 25);
    // Placed at the right of the chart area, clear of the data column.
    EXPECT_LE(form.pnChkWp->geometry().right(), form.MainPanel->geometry().left());

    // The route becomes monitored: the supervision's minute step refills the times.
    mainWindowState().RouteActivated = true;
    routeMonitor().state.ActiveWp = 2;
    routeMonitor().state.DistToSelectedWp = 0.5f + 3.02f;
    ASSERT_TRUE(form.supervision().hooks().MinuteRouteEditor);
    form.supervision().hooks().MinuteRouteEditor();
    EXPECT_EQ(form.pnChkWp->txChkWp5->text(), "---");   // waypoint 2 is passed
    EXPECT_NE(form.pnChkWp->txChkWp6->text(), "---");
    EXPECT_EQ(form.pnChkWp->txChkWp6->text().size(), 5);   // hh:mm

    // The up-down steps the speed by 0.1 kn.
    const QString ttg = form.pnChkWp->txChkWp7->text();
    form.pnChkWp->udChkWpUp->click();
    EXPECT_EQ(settingsTabState().udChkWp, 101);
    EXPECT_EQ(form.pnChkWp->edChkWp->text(), "10.1 kn");
    // A typed speed is taken on key-up; the field keeps what is being typed.
    form.pnChkWp->edChkWp->setFocus();
    form.pnChkWp->edChkWp->setText("5,0 k");
    QTest::keyClick(form.pnChkWp->edChkWp, Qt::Key_N);
    EXPECT_EQ(settingsTabState().udChkWp, 50);
    EXPECT_EQ(form.pnChkWp->edChkWp->text(), "5,0 kn");
    EXPECT_NE(form.pnChkWp->txChkWp7->text(), ttg);
    // Text typed and not taken goes when the edit-box countdown runs out (found 2026-12-16: a typed "x" stayed).
    settingsTabState().udChkWp = 125;
    form.pnChkWp->edChkWp->setText("x");
    mainWindowState().supervision.EditRestoreCountdown.Arm(1);
    form.supervision().Tick();
    EXPECT_EQ(form.pnChkWp->edChkWp->text(), "12.5 kn");

    // The right button on the range's start again clears the range and hides the panel.
    QTest::mouseMove(form.MapPanel, QPoint(250, 321));
    QTest::mouseClick(form.MapPanel, Qt::RightButton, {}, QPoint(250, 321));
    EXPECT_TRUE(form.pnChkWp->isHidden());
    EXPECT_EQ(form.pnChkWp->From(), -1);

    // Releasing the monitored route takes the panel and its range away.
    QTest::mouseClick(form.MapPanel, Qt::RightButton, {}, QPoint(350, 320));
    ASSERT_FALSE(form.pnChkWp->isHidden());
    routeMonitor().shared.RouteActivated = false;
    ASSERT_TRUE(routeMonitor().DeselectMonitoredRoute());
    EXPECT_TRUE(form.pnChkWp->isHidden());
    EXPECT_EQ(form.pnChkWp->From(), -1);
    EXPECT_EQ(form.pnChkWp->To(), -1);
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld::mainwindowtest
