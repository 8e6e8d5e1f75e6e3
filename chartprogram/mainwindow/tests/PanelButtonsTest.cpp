/*
 * Checks the small click and mouse handlers of the panels, mostly through their return values. The
 * odometer handler is given its yes-or-no question as a function, so no dialog opens. Handlers
 * that change program-wide state get a reset before and after, as there is no fixture to do it.
 */
#include "chartprogram/mainwindow/PanelButtons.h"

#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(PanelButtons, OdometerZeroedOnlyOnYes) {
    resetMainWindowStateForTesting();
    resetDataPanelsForTesting();
    mainWindowState().timers.TripDistance = 12.5;
    dataPanels().iOdometer1 = 12.5;
    EXPECT_FALSE(iOdometer1Click([] { return false; }));
    EXPECT_EQ(mainWindowState().timers.TripDistance, 12.5);
    EXPECT_TRUE(iOdometer1Click([] { return true; }));
    EXPECT_EQ(mainWindowState().timers.TripDistance, 0);
    EXPECT_EQ(dataPanels().iOdometer1, 0);
    resetMainWindowStateForTesting();
    resetDataPanelsForTesting();
}

TEST(PanelButtons, RouteBarFromTheToolBarsEdge) {
    struct Case {
        int x, y;
        // (4, 389) is the last point inside the corner that opens the bar; x = 5 and y = 390 are
        // each one past it. The remaining rows change one flag at a time.
        bool route, bar, others, opens;
    } const cases[] = {{4, 389, true, true, false, true},  {5, 100, true, true, false, false},
                       {2, 390, true, true, false, false}, {2, 100, false, true, false, false},
                       {2, 100, true, false, false, false}, {2, 100, true, true, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ToolBar2MouseMoveOpensRouteBar(c.x, c.y, c.route, c.bar, c.others), c.opens) << c.x << "," << c.y;
}

TEST(PanelButtons, LayersToggleUnlessTheLoaderShows) {
    // The first argument is the present state, returned inverted unless the second is true; then
    // it comes back unchanged.
    EXPECT_TRUE(btnSupDataClick(false, false));
    EXPECT_FALSE(btnSupDataClick(false, true));
    EXPECT_FALSE(btnSupDataClick(true, false));
    EXPECT_TRUE(btnSupDataClick(true, true));
}

TEST(PanelButtons, DiagnosticPanel) {
    testing::TempProgramFolder home;
    resetDiagnosticPanelForTesting();
    DiagnosticPanel& d = diagnosticPanel();
    d.memo = {"first", "second"};
    d.Panel1Click();
    EXPECT_EQ(d.labels[0], "");
    EXPECT_FALSE(d.memoShown);
    // Panel1Click hid the memo but kept its lines, so both are still written, each ended by CR LF.
    ASSERT_TRUE(d.Button1Click(home.path()));
    EXPECT_EQ(home.readFile("alog.txt"), "first\r\nsecond\r\n");
    d.Memo1Click();
    EXPECT_TRUE(d.memo.empty());
    resetDiagnosticPanelForTesting();
}

}  // namespace
}  // namespace orveld
