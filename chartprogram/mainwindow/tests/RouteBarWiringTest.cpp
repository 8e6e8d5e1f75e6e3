// The route tool bar in the main window: the Route button opens the bar beside the chart with the buttons the
// rules allow, a stored route picked into the monitored buffer enables the store operations, and the Route
// button closes the bar again.
#include "chartprogram/mainwindow/Supervision.h"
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

}  // namespace
}  // namespace orveld
