/*
 * Exercises RouteHandOver in both directions: sbRidEzevuzuClick exports the routes and switches to
 * the planning station, and CloseRouteEditing takes back the captions of the routes to load. A
 * fake link logs the calls made to it, while the hooks write to fixture fields or return values
 * the test has chosen. The route buffers, the input state and the link pointer are program-wide,
 * so they are reset around each test.
 */
#include "chartprogram/mainwindow/RouteHandOver.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/common/RouteBuffers.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace orveld {
namespace {

// The flags set the result of each call. A call is logged before its result is looked at, so a
// failed one still appears in calls.
struct FakePlanning final : PlanningStationLink {
    bool Present() const override { return true; }
    std::string RouteLibrary() const override { return {}; }
    void SetRouteLibrary(const std::string&) override {}
    bool Initialised() const override { return initialised; }
    bool HandleCopyData(std::uint32_t, std::string_view, const os::CopyDataSender&) override { return false; }
    bool ExportRoutesToRidEzevuzu() override {
        calls.push_back("export");
        if (!exportOk) error = "export failed";
        return exportOk;
    }
    bool SwitchToRidEzevuzu() override {
        calls.push_back("switch");
        if (!switchOk) error = "no RidEzevuzu";
        return switchOk;
    }
    // Reading the error also empties it, so one failure can't be reported a second time after a
    // later call.
    std::string TakeLastError() override { return std::exchange(error, {}); }
    bool GetRouteCaption(std::uint32_t id, std::string& caption) override {
        const auto it = names.find(id);
        if (it == names.end()) return false;
        caption = it->second;
        return true;
    }
    bool initialised = true, exportOk = true, switchOk = true;
    std::string error;
    std::vector<std::string> calls;
    // The number in brackets is the route id; route 7 has no name, so its caption is the bracket
    // alone. The ids match those StoredRouteIds returns in SetUp.
    std::map<std::uint32_t, std::string> names{{3, "Harbour [3]"}, {7, "[7]"}, {9, "Outer [9]"}};
};

class RouteHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRouteBuffersForTesting();
        resetChartInputStateForTesting();
        // The links are reset before the fake is installed; the other way round the reset would
        // take it out again.
        resetPlanningLinksForTesting();
        planningLinks().planning = &link;
        h.GrabbedPoint = [this] { return grabbed; };
        h.RtOkExecute = [this] { ++oks; };
        h.ShowMessage = [this](const std::string& text, const std::string& caption) { messages.push_back(caption + ": " + text); };
        h.DeselectMonitoredRoute = [this] { return release; };
        h.StoredRouteIds = [] { return std::vector<std::uint32_t>{3, 7, 9}; };
        h.RequestRouteReload = [this] { ++reloads; };
        h.ShowRouteBar = [this](std::uint32_t id) { routeBar = static_cast<int>(id); };
        h.CloseRouteBar = [this] { routeBar = 0; };
        h.AlarmDialogExists = [] { return true; };
        h.ZoomToLeg = [this](GeoPoint, GeoPoint) { ++zooms; };
        h.RequestOverlayRedraw = [this] { ++redraws; };
        // A route in both buffers, the first being edited.
        Route1().id = 5;
        Route1().count = 4;
        Route1().wp[0].pos = GeoPoint{100, 200};
        Route2().id = 6;
        Route2().count = 2;
    }
    void TearDown() override {
        // planningLinks() holds a plain pointer to the fixture's own link, so it must be cleared
        // before the fixture is destroyed.
        resetPlanningLinksForTesting();
        resetRouteBuffersForTesting();
        resetChartInputStateForTesting();
    }
    FakePlanning link;
    RouteHandOverHooks h;
    // In routeBar, -1 means neither bar hook ran, 0 that the bar was closed, and any other value
    // is the id shown.
    int grabbed = -1, oks = 0, reloads = 0, routeBar = -1, zooms = 0, redraws = 0;
    bool release = true;
    std::vector<std::string> messages;
};

TEST_F(RouteHandOverTest, SwitchWhileAWaypointIsGrabbedWarnsAndStillSwitches) {
    Route1().state = 3;
    grabbed = 2;
    RouteHandOver handOver(h);
    handOver.sbRidEzevuzuClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error: Place the waypoint being edited before switching to RidEzevuzu.");
    EXPECT_EQ(oks, 0) << "the edit stays open";
    EXPECT_EQ(link.calls, (std::vector<std::string>{"export", "switch"}));
}

TEST_F(RouteHandOverTest, FailuresShowTheLinksErrorAndTheSwitchIsStillTried) {
    // With both steps failing, each error has to be fetched before the next call. Fetched only at
    // the end, "no RidEzevuzu" would have overwritten "export failed" and a single message would
    // remain.
    link.exportOk = false;
    link.switchOk = false;
    chartInputState().SelectKind = 2;   // a route being picked: finished first
    RouteHandOver handOver(h);
    handOver.sbRidEzevuzuClick();
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(link.calls, (std::vector<std::string>{"export", "switch"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"Error: export failed", "Error: no RidEzevuzu"}));
}

TEST_F(RouteHandOverTest, NoLinkOrUninitialisedDoesNothing) {
    RouteHandOver handOver(h);
    // First the link is there but not initialised, then it is gone altogether. Route1 keeping id 5
    // shows that CloseRouteEditing returned before it touched the buffers.
    link.initialised = false;
    handOver.sbRidEzevuzuClick();
    handOver.CloseRouteEditing("Harbour [3]", "", {}, {});
    resetPlanningLinksForTesting();
    handOver.sbRidEzevuzuClick();
    EXPECT_TRUE(link.calls.empty());
    EXPECT_EQ(Route1().id, 5u);
}

TEST_F(RouteHandOverTest, RoutesNamedByThePlanningStationAreLoaded) {
    RouteHandOver handOver(h);
    handOver.CloseRouteEditing("Harbour [3]", "[7]", GeoPoint{1, 1}, GeoPoint{2, 2});
    EXPECT_EQ(Route1().id, 3u);
    EXPECT_EQ(Route1().reload, 1);
    EXPECT_EQ(Route1().recheck, 1);
    EXPECT_EQ(Route1().count, 0) << "the buffer is emptied; the tick reloads it";
    EXPECT_EQ(Route1().wp[0].pos, GeoPoint{});
    EXPECT_EQ(Route2().id, 7u);
    EXPECT_EQ(EditedRoute(), &Route1());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(routeBar, 3);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(redraws, 1);
}

TEST_F(RouteHandOverTest, EmptyCaptionsEmptyBothBuffersAndCloseTheRouteBar) {
    RouteHandOver handOver(h);
    // The two points differ in both coordinates, as in the loading test, so the missing zoom comes
    // from there being no route and not from the leg.
    handOver.CloseRouteEditing("", "", GeoPoint{1, 1}, GeoPoint{2, 2});
    EXPECT_EQ(Route1().id, 0u);
    EXPECT_EQ(Route2().id, 0u);
    EXPECT_EQ(Route2().count, 0);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(routeBar, 0);
    EXPECT_EQ(zooms, 0);
}

TEST_F(RouteHandOverTest, OperatorKeepsTheMonitoredRoute) {
    // A refused release must stop the import before either buffer changes: ids 5 and 6 stay, and
    // the route bar is neither shown nor closed.
    release = false;
    RouteHandOver handOver(h);
    handOver.CloseRouteEditing("Harbour [3]", "", GeoPoint{1, 1}, GeoPoint{2, 2});
    EXPECT_EQ(Route1().id, 5u);
    EXPECT_EQ(Route1().count, 4);
    EXPECT_EQ(Route2().id, 6u);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(routeBar, -1);
}

TEST_F(RouteHandOverTest, LegWithOneEqualCoordinateIsNotZoomedTo) {
    RouteHandOver handOver(h);
    // The first coordinates differ (1 and 2) but the second are both 5, and one equal pair is
    // enough to skip the zoom. The route itself is still loaded.
    handOver.CloseRouteEditing("Outer [9]", "", GeoPoint{1, 5}, GeoPoint{2, 5});
    EXPECT_EQ(Route1().id, 9u);
    EXPECT_EQ(zooms, 0);
}

TEST_F(RouteHandOverTest, AFailureInsideTheImportDoesNotEscape) {
    // The id goes from 5 to 0 although this hook throws, so the buffer is emptied before the
    // stored ids are read. A failed import therefore leaves no route, not the old one.
    h.StoredRouteIds = []() -> std::vector<std::uint32_t> { throw std::runtime_error("database closed"); };
    RouteHandOver handOver(h);
    EXPECT_NO_THROW(handOver.CloseRouteEditing("Harbour [3]", "", {}, {}));
    EXPECT_EQ(Route1().id, 0u) << "what was done before the failure stays";
}

}  // namespace
}  // namespace orveld
