#include "chartprogram/overlays/ReceivedRoute.h"

#include "RouteTestSupport.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/RouteMonitor.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace routetest;

class ReceivedRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRouteWorld();
        resetReceivedRouteForTesting();
        sink.armCountdown = [this] { ++armed; };
        sink.requestReload = [this] { ++reloads; };
        for (int n = 1; n <= 4; ++n) sink.StoreReceivedWaypoint(n, Along(Deg(60.85, -32.60), 0.0, 2.0 * n));
    }
    void TearDown() override { ResetRouteWorld(); }
    ReceivedRouteSink& sink = receivedRouteSink();
    int armed = 0, reloads = 0;
};

TEST_F(ReceivedRouteTest, RouteListBuildsTheTemporaryRouteThatActivationMonitors) {
    BuildRoute(Route1(), {Deg(61.0, -32.0), Deg(61.1, -32.0)}, 10, 50);   // a stored route, only selected
    Route1().wp[0].remark = "stored";
    EXPECT_FALSE(sink.RouteMonitored());
    // A turn at waypoint 3.
    sink.StoreReceivedWaypoint(4, Along(Along(Deg(60.85, -32.60), 0.0, 6.0), 60.0, 2.0));
    sink.ReceivedRoute({2, 3, 4});
    EXPECT_EQ(armed, 1);
    EXPECT_EQ(Route1().id, 1u);   // nothing changes before the countdown runs out
    ASSERT_TRUE(sink.BuildReceivedRoute(100, 10, 50));
    const R_typ& r = Route1();
    EXPECT_EQ(r.id, kTemporaryRouteId);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.wp[0].pos, Along(Deg(60.85, -32.60), 0.0, 4.0));
    EXPECT_TRUE(r.wp[0].remark.empty());
    EXPECT_NEAR(r.wp[0].leg_dist, 2.0, 0.001);
    EXPECT_FALSE(r.wp[1].turn_start == r.wp[1].pos);   // turns computed with the defaults
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(r.reload, 0);   // the tick's reload does not wait for a database read
    // The reload activates it.
    RouteMonitor& m = routeMonitor();
    m.shared.ActivationRequested = true;
    m.shared.OwnShipPos = Deg(60.85, -32.60);
    m.shared.OwnCourse = 0;
    SetEditedRoute(&Route1());
    m.ActivateRoute();
    EXPECT_TRUE(m.shared.RouteActivated);
    EXPECT_EQ(m.state.ActiveWp, 1);
    // A received route being monitored may be replaced; a stored one being monitored may not.
    EXPECT_FALSE(sink.RouteMonitored());
    Route1().id = 7;
    EXPECT_TRUE(sink.RouteMonitored());
}

TEST_F(ReceivedRouteTest, ListsEndAtTheFirstUnusableNumber) {
    sink.ReceivedRoute({1, 2, 0, 3});
    ASSERT_TRUE(sink.BuildReceivedRoute(100, 10, 50));
    EXPECT_EQ(Route1().count, 2);
    sink.ReceivedRoute({1, 9});   // waypoint 9 never received
    EXPECT_FALSE(sink.BuildReceivedRoute(100, 10, 50));
    sink.StoreReceivedWaypoint(0, Deg(1, 1));
    sink.StoreReceivedWaypoint(500, Deg(1, 1));
    sink.StoreReceivedWaypoint(-3, Deg(1, 1));
    sink.ReceivedRoute({500, 1});
    EXPECT_FALSE(sink.BuildReceivedRoute(100, 10, 50));
    std::vector<int> many;
    for (int n = 0; n < 30; ++n) many.push_back(1 + n % 4);
    sink.ReceivedRoute(many);
    EXPECT_EQ(sink.numbers().size(), 10u);
}

}  // namespace
}  // namespace orveld
