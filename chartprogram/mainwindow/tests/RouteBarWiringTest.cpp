// The route tool bar in the main window: the Route button opens the bar beside the chart with the buttons the
// rules allow, a stored route picked into the monitored buffer enables the store operations, and the Route
// button closes the bar again.
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/ObjectSelection.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"

#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace mainwindowtest;

class RouteBarWiringTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        resetRouteBarForTesting();
        resetChartInputStateForTesting();
        resetObjectPickStateForTesting();
        resetObjectSelectionForTesting();
    }
};

TEST_F(RouteBarWiringTest, TheRouteButtonOpensAndClosesTheBarWithTheButtonsTheRulesAllow) {
    form->show();
    startUp(*form);
    RouteBarWiring* wiring = form->routeBarWiring();
    ASSERT_NE(wiring, nullptr);
    QToolButton* route = form->toolButton("RouteBtn2");
    ASSERT_NE(route, nullptr);
    EXPECT_FALSE(wiring->bar()->isVisible());
    route->click();
    EXPECT_TRUE(wiring->bar()->isVisible());
    EXPECT_TRUE(form->toolButton("RouteBtn")->isChecked()) << "the twin follows";
    wiring->supervisionTick();   // the once-a-second rules
    // An empty monitored buffer: drawing and picking, no store operation.
    EXPECT_TRUE(wiring->button("btnDrawRt")->isEnabled());
    EXPECT_TRUE(wiring->button("btnPickRt")->isEnabled());
    EXPECT_FALSE(wiring->button("btnCopyRt")->isEnabled());
    EXPECT_FALSE(wiring->button("btnRtBack")->isEnabled());
    EXPECT_TRUE(wiring->button("btnR1")->isChecked());

    // Draw pressed: the monitored buffer is being drawn; OK with no point ends it.
    wiring->button("btnDrawRt")->click();
    EXPECT_EQ(Route1().state, 2);
    EXPECT_TRUE(chartInputState().EditBusy);
    EXPECT_TRUE(wiring->button("btnDrawRt")->isChecked());
    wiring->button("btnRtOk")->click();
    EXPECT_FALSE(chartInputState().EditBusy);
    EXPECT_FALSE(wiring->button("btnDrawRt")->isChecked());
    EXPECT_EQ(Route1().state, 0);

    // The empty monitored buffer: the Route button closes the bar without asking.
    route->click();
    EXPECT_FALSE(wiring->bar()->isVisible());
    EXPECT_FALSE(form->toolButton("RouteBtn")->isChecked());
}

// Activate checks the route against the charted dangers first, then asks the tick to reload and monitor it.
TEST_F(RouteBarWiringTest, ActivateStartsTheRouteCheckThenAsksForTheReloadAndTheActivation) {
    form->show();
    startUp(*form);
    RouteBarWiring* wiring = form->routeBarWiring();
    ASSERT_NE(wiring, nullptr);
    int checks = 0;
    form->supervision().hooks().StartRouteCheck = [&] { ++checks; };
    requestFlags().RouteReloadRequest = false;
    routeMonitor().shared.ActivationRequested = false;
    QToolButton* activate = wiring->button("btnActivate");
    ASSERT_NE(activate, nullptr);
    activate->setEnabled(true);
    activate->click();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(requestFlags().RouteReloadRequest);
    EXPECT_TRUE(routeMonitor().shared.ActivationRequested);
    resetRouteMonitorForTesting();
}

// Found 2026-12: after a route check that found only cautions, "Dangers" started the check again instead of
// closing the list, and the finished check opened the list again; and opening the list from "Dangers" took the
// check's results a second time, which left it empty. The button opens and closes the list the check left,
// and only while the buffer holds the route that was checked.
TEST_F(RouteBarWiringTest, DangersClosesAndReopensTheListTheRouteCheckLeftWithoutCheckingAgain) {
    struct Case {
        const char* what;
        int dangers;
        int cautions;
    };
    const Case cases[] = {{"only cautions", 0, 2}, {"only dangers", 1, 0}, {"dangers and cautions", 1, 1}};
    form->show();
    startUp(*form);
    R_typ* route = importRoute({"5930.000,N,01030.000,E", "5931.000,N,01032.000,E", "5932.000,N,01034.000,E"});
    ASSERT_NE(route, nullptr);
    RouteBarWiring* wiring = form->routeBarWiring();
    ASSERT_NE(wiring, nullptr);
    TAlarmDlg* list = form->antigrounding() ? form->antigrounding()->dialog() : nullptr;
    ASSERT_NE(list, nullptr);
    int checks = 0;
    form->supervision().hooks().StartRouteCheck = [&] { ++checks; };
    form->toolButton("RouteBtn2")->click();
    QToolButton* dangersButton = wiring->button("btnRtDng");
    ASSERT_NE(dangersButton, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        checks = 0;
        AlarmDlgModel& m = list->Model();
        TDangerObject found;
        found.ObjectClass = 153;   // UWTROC
        found.LegIndex = 0;
        found.DatabaseName = "TestENC";
        // As a finished check leaves it: the results loaded, the list open.
        form->antigrounding()->ShowRouteCheckResults(1);
        m.route1Dangers.assign(static_cast<std::size_t>(c.dangers), found);
        m.route1Cautions.assign(static_cast<std::size_t>(c.cautions), found);
        m.FormLoad(false);
        ASSERT_TRUE(list->isVisible());
        const int rows = c.dangers + c.cautions;

        wiring->supervisionTick();
        ASSERT_TRUE(dangersButton->isEnabled());
        dangersButton->click();
        EXPECT_FALSE(list->isVisible()) << "the first press closes the open list";
        wiring->supervisionTick();
        dangersButton->click();
        EXPECT_TRUE(list->isVisible()) << "the next press opens it again";
        EXPECT_EQ(list->Model().RowCount() - 1, rows) << "with the rows the check found";
        wiring->supervisionTick();
        dangersButton->click();
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(checks, 0) << "the route is not checked again while it has results";
    }
    // Found 2026-12: after a check that found nothing the open (empty) list stayed: "Dangers" checked the route
    // again and the check opened the list once more. The press closes the list; the next one checks again.
    {
        SCOPED_TRACE("nothing found");
        checks = 0;
        AlarmDlgModel& m = list->Model();
        form->antigrounding()->ShowRouteCheckResults(1);
        m.route1Dangers.clear();
        m.route1Cautions.clear();
        m.FormLoad(false);
        ASSERT_TRUE(list->isVisible());
        wiring->supervisionTick();
        dangersButton->click();
        EXPECT_FALSE(list->isVisible()) << "the press closes the open list";
        EXPECT_EQ(checks, 0);
        wiring->supervisionTick();
        dangersButton->click();
        EXPECT_EQ(checks, 1) << "with nothing found, the next press checks the route again";
    }
    // Another route in the buffer: the findings of the last one are not its own; Dangers checks it instead.
    checks = 0;
    route->id += 1;
    wiring->supervisionTick();
    dangersButton->click();
    EXPECT_FALSE(list->isVisible()) << "no list of the route that was checked before";
    EXPECT_EQ(checks, 1);
}

}  // namespace
}  // namespace orveld
