// What the anti-grounding dialog asks of the main window: a danger in the turn of a reversed route marks the
// waypoint the ship really turns at, looking at a leg ends own-ship following, and hiding the dialog lifts
// the route bar's danger button.
#include "chartprogram/alerts/AlarmDlgModel.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "platform/geodesy/Geodesy.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace mainwindowtest;

// Runs a real main window with a TAlarmDlg built on that window's own antigrounding wiring and
// calls the dialog's model directly, without showing the dialog. Each test shows and starts the
// form, then fills Route1 before it sets the model's mode. The effects are read from state outside
// the dialog: the waypoints' check_flags, AutoBtnDown and the route bar's buttons.
class AntigroundingHostTest : public ProgramWindowsTest {
protected:
    // Four waypoints in a straight line, the second coordinate running 59.5, 59.55, 59.6, 59.65
    // degrees; check_flags are left as they were.
    static void route() {
        R_typ& r = Route1();
        r.id = 9;
        r.state = 1;
        r.count = 4;
        for (int i = 0; i < 4; ++i) r.wp[static_cast<std::size_t>(i)].pos = {deg2nrm(10.5), deg2nrm(59.5 + 0.05 * i)};
    }
};

TEST_F(AntigroundingHostTest, ATurnDangerOfAReversedRouteMarksTheWaypointBefore) {
    form->show();
    startUp(*form);
    AntigroundingWiring& wiring = *form->antigrounding();
    TAlarmDlg dialog(&wiring);
    route();
    TDangerObject turn;
    turn.LegIndex = 2;
    turn.TurnArea = 1;
    turn.ObjectClass = 153;
    const struct {
        bool storedOrder;
        int marked;
    } cases[] = {{true, 2}, {false, 1}};
    // The danger keeps LegIndex 2: stored order marks waypoint 2, reversed order 2 - 1 = 1. Route1
    // is not refilled between the passes, so the second also needs the first pass's mark on
    // waypoint 2 gone.
    for (const auto& c : cases) {
        SetRouteInStoredOrder(c.storedOrder);
        AlarmDlgModel& m = dialog.Model();
        m.Mode = 1;
        m.route1Dangers = {turn};
        m.FormLoad(false);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Route1().wp[static_cast<std::size_t>(i)].check_flags != 0, i == c.marked) << c.storedOrder << " wp " << i;
    }
}

TEST_F(AntigroundingHostTest, ALegLookedAtEndsOwnShipFollowingAndHidingLiftsTheDangerButton) {
    form->show();
    startUp(*form);
    AntigroundingWiring& wiring = *form->antigrounding();
    TAlarmDlg dialog(&wiring);
    route();
    // Both buttons and the flag start on, so the false values below must come from ZoomToLeg.
    for (const char* name : {"AutoBtn", "AutoBtn2"}) form->toolButton(name)->setChecked(true);
    mainWindowState().AutoBtnDown = true;
    AlarmDlgModel& m = dialog.Model();
    m.Mode = 1;
    m.ZoomToLeg(0, 1, true, false);
    EXPECT_FALSE(mainWindowState().AutoBtnDown);
    EXPECT_FALSE(form->toolButton("AutoBtn")->isChecked());
    EXPECT_FALSE(form->toolButton("AutoBtn2")->isChecked());

    // Pressed by hand, so that FormHide has something to lift.
    routeBar().buttons().btnRtDng.down = true;
    m.FormHide();
    EXPECT_FALSE(routeBar().buttons().btnRtDng.down);
}

}  // namespace
}  // namespace orveld
