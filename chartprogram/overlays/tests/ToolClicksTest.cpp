/*
 * Runs steps of ToolClicks one at a time with made-up chart clicks and checks the tool state and
 * the requests that reach the host. A step returns true when it takes the click and false when the
 * click goes on along the chain, so the tests check that result beside the state. Pixels and chart
 * position reach the step through the shared chart input state, which the click helper fills
 * first. The bearing, tool-click, line and input states outlive a test, so the fixture resets them
 * before and after it. FakeHost answers from fields the test sets beforehand and keeps what it was
 * asked.
 */
#include "chartprogram/overlays/ToolClicks.h"

#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/LopSlots.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/WholeMinutePositions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace orveld {
namespace {

// Longitude comes first, then latitude: deg(1, 50) is 1 degree east, 50 degrees north. Positions
// can be compared exactly because both sides go through the same conversion.
GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

// Records what the steps ask of the windows.
class FakeHost final : public ToolClickHost {
public:
    bool RouteEngineDialogShown() const override { return routeEngineShown; }
    void RouteEngineSetPosition(GeoPoint p) override { calls.push_back("SetPosition"), lastPosition = p; }
    bool RouteEngineAddRestrictionDown() const override { return addDown; }
    void RouteEngineAddRestriction(GeoPoint, GeoPoint) override { calls.push_back("AddRestriction"); }
    // The comma expression logs the call first and then returns deleteFinds, so the request is
    // recorded whether or not it finds a restriction.
    bool RouteEngineDeleteRestrictionAt(GeoPoint) override { return calls.push_back("DeleteRestriction"), deleteFinds; }
    void RouteEngineReleaseRestrictionButtons() override { calls.push_back("ReleaseRestrictionButtons"); }
    bool AnchorPlacing() const override { return anchorPlacing; }
    // Reads as (*p = anchor), true: the point is written and the answer is true even while
    // anchorPlacing is false.
    bool AnchorScreenPoint(QPoint* p) const override { return *p = anchor, true; }
    void DockingClearBowPlot() override { calls.push_back("ClearBowPlot"); }
    void WeatherSetPickedDownloadArea(std::int32_t w, std::int32_t s, std::int32_t e, std::int32_t n) override {
        calls.push_back("PickedArea");
        weatherArea = {w, s, e, n};
    }
    // One request with two log names, so that a test can tell a finished pick from one that was
    // broken off.
    void WeatherSetMapAreaPicking(bool picked) override { calls.push_back(picked ? "Picked" : "PickEnded"); }
    void RunDataTransfer() override { calls.push_back("DataTransfer"); }
    void RefreshDisplay() override { calls.push_back("Refresh"); }
    bool AcknowledgeAlerts(int, int, int) override { return acknowledges; }
    // Own ship sits at pixel (400, 300) with a square of 10 pixels to each side, edges included. A
    // click at (405, 295) is near it, one at (100, 100) is not.
    bool NearOwnShip(QPoint p) const override { return std::abs(p.x() - 400) <= 10 && std::abs(p.y() - 300) <= 10; }
    double OwnSog() const override { return 5; }
    int LightCount() const override { return static_cast<int>(lights.size()); }
    QPoint LightScreenPoint(int i) const override { return lights[static_cast<std::size_t>(i)]; }
    // Light 0 lies at 1 E 50 N, light 1 at 1 E 51 N. A test that puts one light in lights
    // therefore expects deg(1, 50) after a snap, whatever position it clicked.
    GeoPoint LightPosition(int i) const override { return deg(1, 50 + i); }
    bool AskTemporaryRoute() override { return calls.push_back("Ask"), answerYes; }
    bool DeselectMonitoredRoute() override { return true; }
    // Keeps the waypoint count alone and leaves no entry in calls. A count still at 0 means that
    // no route was built.
    void BuildTemporaryRoute(GeoPoint, QPoint, GeoPoint, QPoint, int waypoints) override { routeWaypoints = waypoints; }
    void SaveBearing(int kind) override { saved.push_back(kind); }
    int StationLinkActive() const override { return stationLink; }
    void StationLinkPutCursor(std::int32_t a, std::int32_t b) override { stationCursor = {a, b}; }

    bool routeEngineShown = false, addDown = false, deleteFinds = false, anchorPlacing = false;
    bool acknowledges = false, answerYes = true;
    QPoint anchor;
    GeoPoint lastPosition;
    std::vector<QPoint> lights;
    // Names of the logged requests in the order they came. Checks on the last entry or on the
    // whole list depend on that order, so a new push_back in the fake can change their outcome.
    std::vector<std::string> calls;
    std::vector<int> saved;
    std::array<std::int32_t, 4> weatherArea{};
    int routeWaypoints = 0;
    int stationLink = 0;
    std::pair<std::int32_t, std::int32_t> stationCursor{};
};

class ToolClicksTest : public ::testing::Test {
protected:
    // The four resets cover all the shared state these tests write. A test that touches another
    // shared state needs its reset added here, and TearDown then follows.
    void SetUp() override {
        resetBearingToolStateForTesting();
        resetToolClickStateForTesting();
        resetLopSlotsForTesting();
        resetChartInputStateForTesting();
    }
    // Resets again afterwards so that tests of other fixtures in the same process don't meet an
    // armed tool or a half-finished area.
    void TearDown() override { SetUp(); }
    // The pointer at a chart-box point and a position, then a click.
    bool click(bool (ToolClicks::*row)(const ChartClick&), ChartButton button, QPoint at, GeoPoint pos) {
        ChartInputState& in = chartInputState();
        in.ChartMouseX = at.x();
        in.ChartMouseY = at.y();
        in.CursorPos = pos;
        // The click itself is given only button and pixels. The chart position goes by way of
        // CursorPos, so calling a step without this helper would leave it with the position of the
        // click before.
        ChartClick c;
        c.button = button;
        c.x = at.x();
        c.y = at.y();
        return (tools.*row)(c);
    }
    // Must stay declared above tools, which is built from it: members are initialised in the order
    // of their declaration.
    FakeHost host;
    ToolClicks tools{host};
    // Bound when the fixture is built, before SetUp runs. The reset therefore has to clear the
    // state in place; a reset that replaced the object would leave this reference dangling.
    BearingToolState& b = bearingToolState();
};

TEST_F(ToolClicksTest, BearingOriginSnapsToALightWithin19Pixels) {
    b.BearingBtn = true;
    // The light is 19 pixels off on both axes, about 27 in a straight line, and still catches the
    // click. The limit holds for each axis by itself, not for the distance.
    host.lights = {QPoint(100 + 19, 100 - 19)};
    EXPECT_TRUE(click(&ToolClicks::BearingToolStep, ChartButton::Left, QPoint(100, 100), deg(2, 2)));
    EXPECT_TRUE(b.BearingFromPoint);
    EXPECT_EQ(b.FromPointScreen, QPoint(119, 81));
    EXPECT_EQ(b.FromPoint, deg(1, 50));
    // 20 pixels off on one axis is out, although in a straight line this light is nearer than the
    // one before. The origin then stays at the clicked pixel and position.
    host.lights = {QPoint(120, 100)};
    click(&ToolClicks::BearingToolStep, ChartButton::Left, QPoint(100, 100), deg(2, 2));
    EXPECT_EQ(b.FromPointScreen, QPoint(100, 100));
    EXPECT_EQ(b.FromPoint, deg(2, 2));
}

TEST_F(ToolClicksTest, BearingClickNearOwnShipStartsThereAndAcknowledgementTakesTheClick) {
    b.BearingBtn = true;
    // Both flags are set beforehand so that the click has something to clear; from their reset
    // values the two checks below could pass without it.
    b.BearingFromPoint = b.BearingEndFixed = true;
    EXPECT_TRUE(click(&ToolClicks::BearingToolStep, ChartButton::Left, QPoint(405, 295), deg(0, 0)));
    EXPECT_FALSE(b.BearingFromPoint);
    EXPECT_FALSE(b.BearingEndFixed);
    // From here the alert acknowledgement uses up the click: the step returns true, yet no origin
    // is set at (100, 100), which is far from own ship.
    host.acknowledges = true;
    EXPECT_TRUE(click(&ToolClicks::BearingToolStep, ChartButton::Left, QPoint(100, 100), deg(0, 0)));
    EXPECT_FALSE(b.BearingFromPoint);   // only acknowledged
    // Not armed: the chain goes on.
    b.BearingBtn = false;
    EXPECT_FALSE(click(&ToolClicks::BearingToolStep, ChartButton::Left, QPoint(100, 100), deg(0, 0)));
}

TEST_F(ToolClicksTest, RightClickOnTheOriginGivesATwoWaypointRoute) {
    b.BearingBtn = true;
    click(&ToolClicks::BearingToolStep, ChartButton::Left, QPoint(100, 100), deg(2, 2));
    // The right click falls on the same pixel as the origin, so the route gets 2 waypoints. The
    // later one at (200, 100) is a point of its own and makes it 3.
    click(&ToolClicks::BearingToolStep, ChartButton::Right, QPoint(100, 100), deg(2, 2));
    EXPECT_EQ(host.routeWaypoints, 2);
    EXPECT_FALSE(b.BearingBtn);
    // The route just built has disarmed the tool, so it has to be armed again for the next round.
    b.BearingBtn = true;
    click(&ToolClicks::BearingToolStep, ChartButton::Left, QPoint(100, 100), deg(2, 2));
    click(&ToolClicks::BearingToolStep, ChartButton::Right, QPoint(200, 100), deg(3, 2));
    EXPECT_EQ(host.routeWaypoints, 3);
    // On No the click ends and the tool stays.
    host.routeWaypoints = 0;
    host.answerYes = false;
    b.BearingBtn = true;
    click(&ToolClicks::BearingToolStep, ChartButton::Left, QPoint(100, 100), deg(2, 2));
    EXPECT_TRUE(click(&ToolClicks::BearingToolStep, ChartButton::Right, QPoint(200, 100), deg(3, 2)));
    EXPECT_EQ(host.routeWaypoints, 0);
    EXPECT_TRUE(b.BearingBtn);
}

TEST_F(ToolClicksTest, RightClickWithTypedPanelMeasuresFromTheOrigin) {
    b.BearingBtn = true;
    b.BrgPanelVariant = 2;
    b.BearingFromPoint = true;
    b.FromPoint = deg(0, 0);
    // One sixtieth of a degree of latitude due north is one nautical mile, hence bearing 0 and
    // range 1.0. The bearing check doesn't wrap: 359.99 would fail it.
    click(&ToolClicks::BearingToolStep, ChartButton::Right, QPoint(10, 10), deg(0, 1.0 / 60));
    EXPECT_NEAR(b.EblBearing, 0, 0.01);
    EXPECT_NEAR(b.VrmRange, 1.0, 0.01);
}

TEST_F(ToolClicksTest, MiddleClickSavesTheBearingOfItsKind) {
    b.BearingBtn = true;
    click(&ToolClicks::BearingToolStep, ChartButton::Middle, QPoint(10, 10), deg(0, 0));
    b.BearingFromPoint = true;
    click(&ToolClicks::BearingToolStep, ChartButton::Middle, QPoint(10, 10), deg(0, 0));
    // Kind 1 is the bearing saved while BearingFromPoint is off, kind 2 the one saved after it is
    // switched on. Neither middle click disarms the tool.
    EXPECT_EQ(host.saved, (std::vector<int>{1, 2}));
}

TEST_F(ToolClicksTest, AreaLimitsDoNotDependOnTheOrderOfTheCorners) {
    ToolClickState& s = toolClickState();
    std::array<std::int32_t, 4> first{};
    // Runs the same two corners in both orders. The first pass keeps its limits and the second
    // must equal them; the absolute values are checked after the loop.
    for (const bool seFirst : {true, false}) {
        s.AreaSelectActive = true;
        const GeoPoint se = deg(5.5, 59.25), nw = deg(4.25, 60.5);
        click(&ToolClicks::AreaSelectionStep, ChartButton::Left, QPoint(1, 1), seFirst ? se : nw);
        EXPECT_EQ(chartInputState().EditPointCount, 1);
        click(&ToolClicks::AreaSelectionStep, ChartButton::Left, QPoint(2, 2), seFirst ? nw : se);
        const std::array<std::int32_t, 4> limits{s.AreaNorth, s.AreaSouth, s.AreaEast, s.AreaWest};
        if (seFirst) first = limits;
        else EXPECT_EQ(limits, first);
        EXPECT_EQ(chartInputState().EditPointCount, 0);
    }
    // 1/600000 degree, as the corners lie.
    EXPECT_EQ(s.AreaNorth, 60 * 600000 + 300000);
    EXPECT_EQ(s.AreaWest, 4 * 600000 + 150000);
    EXPECT_EQ(s.AreaSouth, 59 * 600000 + 150000);
    EXPECT_EQ(s.AreaEast, 5 * 600000 + 300000);
    // One transfer for each finished area, so two after two passes. A transfer started by the
    // first corner would raise the count.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "DataTransfer"), 2);
}

TEST_F(ToolClicksTest, AreaCornersOnWholeMinutesLimitTheAreaAtThoseMinutes) {
    ToolClickState& s = toolClickState();
    for (const test::WholeMinutePosition& c : test::kWholeMinutePositions) {
        // The same number serves as longitude and latitude of the corner, so only the cases marked
        // as latitudes fit both.
        if (!c.latitude) continue;
        // One corner on the case in both coordinates, the other a degree farther from zero.
        const std::int32_t farther = deg2nrm((c.recordUnits() + (c.negative ? -600000 : 600000)) / 600000.0);
        s.AreaSelectActive = true;
        click(&ToolClicks::AreaSelectionStep, ChartButton::Left, QPoint(1, 1), GeoPoint{c.engineUnits(), c.engineUnits()});
        click(&ToolClicks::AreaSelectionStep, ChartButton::Left, QPoint(2, 2), GeoPoint{farther, farther});
        // The other corner lies farther from zero, so a negative case is the upper limit and a
        // positive one the lower. For -10 degrees the other corner is -11, and the case must come
        // back as north and east.
        EXPECT_EQ(c.negative ? s.AreaNorth : s.AreaSouth, c.recordUnits()) << c.name;
        EXPECT_EQ(c.negative ? s.AreaEast : s.AreaWest, c.recordUnits()) << c.name;
    }
}

TEST_F(ToolClicksTest, WeatherAreaStartsOnlyOnTheData) {
    ToolClickState& s = toolClickState();
    s.AreaSelectActive = s.WeatherAreaSelect = true;
    // The order is west, south, east, north: 0 to 10 E and 50 to 60 N. The first click, at 20 E,
    // misses it to the east and is taken without setting a corner.
    s.WeatherCoverage = {deg2nrm(0), deg2nrm(50), deg2nrm(10), deg2nrm(60)};
    EXPECT_TRUE(click(&ToolClicks::AreaSelectionStep, ChartButton::Left, QPoint(1, 1), deg(20, 55)));
    EXPECT_EQ(chartInputState().EditPointCount, 0);   // ignored
    click(&ToolClicks::AreaSelectionStep, ChartButton::Left, QPoint(1, 1), deg(5, 55));
    s.AreaSecondCorner = deg(30, 70);                 // the second may lie anywhere
    click(&ToolClicks::AreaSelectionStep, ChartButton::Left, QPoint(2, 2), deg(30, 70));
    EXPECT_FALSE(s.AreaSelectActive);
    // The weather limits stay in the units of deg2nrm, in the order west, south, east, north. The
    // data area above is given in 1/600000 degree instead.
    EXPECT_EQ(host.weatherArea, (std::array<std::int32_t, 4>{deg2nrm(5), deg2nrm(55), deg2nrm(30), deg2nrm(70)}));
    // The area has been handed over before this last call, so the window already has its limits
    // when it is told that the pick is done.
    EXPECT_EQ(host.calls.back(), "Picked");
    EXPECT_FALSE(tools.CancelWeatherAreaPick());   // no pick left to end

    // A second click before the rectangle was drawn spans nothing, not the earlier pick's corner.
    s.AreaSelectActive = s.WeatherAreaSelect = true;
    click(&ToolClicks::AreaSelectionStep, ChartButton::Left, QPoint(1, 1), deg(6, 56));
    click(&ToolClicks::AreaSelectionStep, ChartButton::Left, QPoint(1, 1), deg(6, 56));
    // A corner left over from the pick before would show here as 30 and 70 in the last two places.
    EXPECT_EQ(host.weatherArea, (std::array<std::int32_t, 4>{deg2nrm(6), deg2nrm(56), deg2nrm(6), deg2nrm(56)}));
}

TEST_F(ToolClicksTest, EscapeEndsAWeatherAreaPickAfterItsFirstCorner) {
    ToolClickState& s = toolClickState();
    s.AreaSelectActive = s.WeatherAreaSelect = true;
    s.WeatherCoverage = {deg2nrm(0), deg2nrm(50), deg2nrm(10), deg2nrm(60)};
    click(&ToolClicks::AreaSelectionStep, ChartButton::Left, QPoint(1, 1), deg(5, 55));
    ASSERT_EQ(chartInputState().EditPointCount, 1);
    EXPECT_TRUE(tools.CancelWeatherAreaPick());
    EXPECT_EQ(chartInputState().EditPointCount, 0);
    EXPECT_FALSE(s.AreaSelectActive);
    EXPECT_FALSE(s.WeatherAreaSelect);
    // The exact list also shows that no "PickedArea" was sent: a cancelled pick hands over no
    // limits.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"PickEnded", "Refresh"}));
    // The data tab's area selection is not the weather pick's: Escape leaves it running.
    s.AreaSelectActive = true;
    EXPECT_FALSE(tools.CancelWeatherAreaPick());
    EXPECT_TRUE(s.AreaSelectActive);
}

TEST_F(ToolClicksTest, RestrictionLinesAlternateUntilARightClick) {
    b.RestrictionState = 1;
    host.routeEngineShown = host.addDown = true;
    EXPECT_TRUE(click(&ToolClicks::RestrictionLineStep, ChartButton::Left, QPoint(10, 10), deg(1, 1)));
    EXPECT_EQ(b.RestrictionState, 2);
    EXPECT_TRUE(click(&ToolClicks::RestrictionLineStep, ChartButton::Left, QPoint(20, 20), deg(2, 2)));
    EXPECT_EQ(b.RestrictionState, 1);
    // Two left clicks make one line: the first only stores the start and moves the state from 1 to
    // 2, the second sends the line and moves it back to 1.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "AddRestriction"), 1);
    EXPECT_TRUE(click(&ToolClicks::RestrictionLineStep, ChartButton::Right, QPoint(20, 20), deg(2, 2)));
    EXPECT_EQ(b.RestrictionState, -1);
    // Deleting with the dialog gone resets the mode and the chain goes on.
    chartInputState().DeleteMode = 7;
    host.routeEngineShown = false;
    EXPECT_FALSE(click(&ToolClicks::RestrictionLineStep, ChartButton::Left, QPoint(20, 20), deg(2, 2)));
    EXPECT_EQ(chartInputState().DeleteMode, 0);
}

TEST_F(ToolClicksTest, StationLinkGetsLongitudeFirst) {
    EXPECT_FALSE(click(&ToolClicks::StationLinkStep, ChartButton::Left, QPoint(1, 1), deg(10.5, 59.25)));
    host.stationLink = 2;
    EXPECT_TRUE(click(&ToolClicks::StationLinkStep, ChartButton::Left, QPoint(1, 1), deg(10.5, 59.25)));
    // 10.5 degrees times 600000 is 6300000, and 59.25 times 600000 is 35550000. The tolerance of 1
    // leaves room for rounding on the way through the engine's units.
    EXPECT_NEAR(host.stationCursor.first, 6300000, 1);
    EXPECT_NEAR(host.stationCursor.second, 35550000, 1);
}

TEST_F(ToolClicksTest, RouteEngineDialogTakesThePositionAndTheChainGoesOn) {
    EXPECT_FALSE(click(&ToolClicks::RouteEnginePositionStep, ChartButton::Middle, QPoint(1, 1), deg(3, 4)));
    EXPECT_TRUE(host.calls.empty());
    host.routeEngineShown = true;
    // The result is false with and without the dialog, so only the recorded position shows that
    // the step did its work.
    EXPECT_FALSE(click(&ToolClicks::RouteEnginePositionStep, ChartButton::Middle, QPoint(1, 1), deg(3, 4)));
    EXPECT_EQ(host.lastPosition, deg(3, 4));
}

TEST_F(ToolClicksTest, AnchorIsGrabbedWithin10PixelsAndReleasedByTheNextClick) {
    host.anchorPlacing = true;
    host.anchor = QPoint(100, 100);
    EXPECT_FALSE(click(&ToolClicks::AnchorPositionStep, ChartButton::Left, QPoint(111, 100), deg(0, 0)));
    // 10 pixels off on both axes still grabs, while 11 on one axis did not: a square with its
    // edges included, as for the lights.
    EXPECT_TRUE(click(&ToolClicks::AnchorPositionStep, ChartButton::Left, QPoint(110, 90), deg(0, 0)));
    EXPECT_TRUE(toolClickState().AnchorGrabbed);
    // This click is far from the anchor and is taken all the same, since once grabbed the anchor
    // is let go wherever the next click falls.
    EXPECT_TRUE(click(&ToolClicks::AnchorPositionStep, ChartButton::Left, QPoint(300, 300), deg(0, 0)));
    EXPECT_FALSE(toolClickState().AnchorGrabbed);
    EXPECT_EQ(host.calls.back(), "ClearBowPlot");
}

TEST_F(ToolClicksTest, LinePickAdvancesFromFirstToSecondPoint) {
    lopSlots().LopEntryState = 2;
    EXPECT_TRUE(click(&ToolClicks::LopPickStep, ChartButton::Left, QPoint(50, 60), deg(1, 1)));
    EXPECT_EQ(lopSlots().LopEntryState, 8);
    EXPECT_TRUE(b.BearingFromPoint);
    // The line pick keeps its first point in the bearing tool's own state, so the two tools can't
    // hold separate origins at the same time.
    EXPECT_EQ(b.FromPointScreen, QPoint(50, 60));
    EXPECT_TRUE(click(&ToolClicks::LopPickStep, ChartButton::Left, QPoint(70, 60), deg(2, 1)));
    EXPECT_FALSE(b.BearingBtn);
}

}  // namespace
}  // namespace orveld
