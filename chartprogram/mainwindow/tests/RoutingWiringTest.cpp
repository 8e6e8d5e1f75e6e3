// The weather-routing part of the main window, wired: a reply in the exchange folder of SWRouting.ini is
// taken by the poll, stored as a route and offered on the message panel; "Yes" puts it into the monitored
// route buffer, and the route's reply is then loaded into slot 1 by the routing-data synchronisation.
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RoutingWiring.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "chartprogram/userobjects/ImportedObjects.h"
#include "chartprogram/userobjects/UserDataBackup.h"
#include "chartprogram/userobjects/WpDlgModel.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace mainwindowtest;

class RoutingWiringTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override
    {
        resetMessagePanelStateForTesting();
        resetImportedObjectsForTesting();
        resetUserDataBackupForTesting();
        resetWpDlgModelForTesting();
        resetRouteMonitorForTesting();
        home.writeFile("SWRouting.ini", "[Settings]\r\nEnabled=1\r\nVoduduDir=vodudu\r\n");
    }
};

TEST_F(RoutingWiringTest, AReplyIsOfferedAndYesMakesItTheMonitoredRoute)
{
    // Started, so the user database that stores the reply's route is open.
    startUp(*form);
    // Only what the poll shows counts below.
    boxes.clear();
    RoutingWiring* wiring = routingWiring();
    ASSERT_NE(wiring, nullptr);
    ASSERT_NE(routingManager(), nullptr);
    EXPECT_TRUE(wiring->settings().Enabled);
    EXPECT_EQ(wiring->VoduduFolder(), home.path() / "vodudu");

    routingtest::writePair(home.path() / "vodudu", *routingtest::response(routingtest::fourWaypoints()),
                           routingtest::request().get());
    wiring->PollRoutingFolder();
    const MessagePanelState& panel = messagePanelState();
    ASSERT_TRUE(panel.Visible);
    EXPECT_EQ(panel.Kind, 2);
    EXPECT_EQ(panel.Line1, "Route 'Test route'");
    EXPECT_EQ(panel.Line2, "received from SeaWare. Select this route as primary now?");
    EXPECT_EQ(panel.Button1Caption, "Yes");
    EXPECT_EQ(panel.Button2Caption, "No");
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    const std::uint32_t id = wiring->receiver().ImportedRouteId();
    ASSERT_NE(id, 0u);

    form->messagePanel().Button1Click();   // "Yes"
    EXPECT_EQ(Route1().id, id);
    EXPECT_STREQ(Route1().name, "Test route");
    EXPECT_EQ(Route1().reload, 1);
    EXPECT_EQ(EditedRoute(), &Route1());
    EXPECT_TRUE(routeBar().buttons().btnR1.down);

    routeMonitor().SyncRoutingData();
    EXPECT_TRUE(routingManager()->HasRouteData(1)) << routingManager()->GetLastError();
}

}  // namespace
}  // namespace orveld
