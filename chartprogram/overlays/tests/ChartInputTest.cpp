/*
 * Drives the chart's mouse, wheel and keyboard handling without a real window and checks what it
 * asks the window to do. FakeWindow supplies hooks that answer from its plain fields and record
 * calls in counters and lists, so a test sets fields, sends an event and compares the records.
 * Some results also land in shared state outside the fake: chartInputState(), chartDisplayValues()
 * and targetTable(), which the fixture puts back to a known start around each test. The caption
 * and the choice of cursor shape are tested without the fixture, because they depend on their
 * arguments alone.
 */
#include "chartprogram/overlays/ChartInput.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/NavtexStore.h"
#include "testing/WholeMinutePositions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace orveld {
namespace {

// The window around the click dispatch: records what it was asked to do.
struct FakeWindow {
    bool ready = true;
    std::set<ChartToolButton> down;
    // Selects the variant of the Auto button. With 16 a plain left or right click releases Auto;
    // with 34 and Auto down a right click goes to ZoomOut and Auto stays on.
    int autoImage = 16;
    bool ackConsumes = false;
    int activity = 0;
    int scaleApplied = 0;
    int released = 0;
    int zoomOut = 0, zoomIn = 0;
    int refreshes = 0;
    int readouts = 0;
    int layouts = 0;
    // Filled even when centring is false, so an entry here proves that the centre was requested,
    // not that the view took it.
    std::vector<std::pair<int, int>> centred;
    bool centring = true;   // the view takes a new centre
    bool noPosition = false;   // the view has no position under the pointer
    std::vector<GeoPoint> weatherClicks, weatherPans;
    std::vector<int> shownTargets;
    std::vector<std::uint32_t> shownObjects;
    // Shared by Execute and ShowChartObjects: command names and inspector captions arrive in the
    // same list, in call order.
    std::vector<std::string> commands;
    int marks = 0;
    std::vector<int> markKeys;
    std::int64_t shipTime = 1000;
    double sog = 5.0;
    bool crossPanel = false;
    std::map<ChartPanelId, bool> panels{{ChartPanelId::MainPanel, true}, {ChartPanelId::SlavePanel, false}};
    bool hideX = false;
    int overviewIndex = 6;
    std::vector<TChartLightEntry> lights;
    R_typ route;
    int installs = 0;
    int lastInstalled = 0;
    ChartCursorInputs cursorInputs;
    std::vector<std::string> clickRows;

    // Objects under the pointer by pick code: id, kind.
    std::map<int, std::pair<std::uint32_t, int>> objects;
    // Written by PickUserObjects on a hit and read back by PickedObject and ShowQueryDialog. A
    // miss leaves the previous object here, so it means something only after a pick that returned
    // true.
    ChartInputHooks::PickedObjectInfo picked;

    // The lambdas capture this, so the fake must stay at its address for as long as a ChartInput
    // uses the hooks. Fields are read at the moment of the call, which is why a test may change
    // them after the ChartInput is built.
    ChartInputHooks hooks()
    {
        ChartInputHooks h;
        h.ReportOperatorActivity = [this] { ++activity; };
        h.AcknowledgeAlerts = [this](bool, bool, int) { return ackConsumes; };
        h.SystemReady = [this] { return ready; };
        // The right-hand limit for clicks: the gate test sends x = 1921 to fall just outside it.
        h.ScreenWidth = [] { return 1920; };
        h.ButtonDown = [this](ChartToolButton b) { return down.count(b) != 0; };
        h.CenterOnScreenPoint = [this](int x, int y) {
            centred.emplace_back(x, y);
            return centring;
        };
        h.WeatherFollowClick = [this](GeoPoint p) { weatherClicks.push_back(p); };
        h.WeatherFollowPan = [this](GeoPoint p) { weatherPans.push_back(p); };
        // A simple reversible mapping: pixel (300, 300) becomes (300000, -300000). The sign of y
        // turns because screen rows grow downwards while latitude grows upwards.
        h.ScreenToGeoPoint = [this](int x, int y, GeoPoint* out) {
            // Leaves *out untouched, so a caller has to look at the result before using the point.
            if (noPosition) return false;
            *out = GeoPoint{x * 1000, -y * 1000};
            return true;
        };
        h.SetChartScale = [this] { ++scaleApplied; };
        h.ReleaseAuto = [this] { ++released; };
        h.AutoButtonImage = [this] { return autoImage; };
        h.ZoomOut = [this] { ++zoomOut; };
        h.ZoomIn = [this] { ++zoomIn; };
        h.RefreshDisplay = [this](bool) { ++refreshes; };
        h.ShowTarget = [this](int i) { shownTargets.push_back(i); };
        // Far away from the points clicked in these tests, so own ship is not hit by accident.
        // Tests about own ship replace this hook.
        h.OwnShipScreen = [] { return std::array<int, 2>{-500, -500}; };
        h.PickUserObjects = [this](int code) {
            auto it = objects.find(code);
            if (it == objects.end()) return false;
            picked = {it->second.first, it->second.second, 0};
            return true;
        };
        h.PickedObject = [this] { return picked; };
        h.ShowQueryDialog = [this] { shownObjects.push_back(picked.id); };
        h.ShowChartObjects = [this](GeoPoint, const std::string& caption) { commands.push_back(caption); };
        h.UpdateReadouts = [this](GeoPoint) { ++readouts; };
        // The span views the vector directly, so a test that assigns lights is seen at the next
        // call without building the hooks again.
        h.Lights = [this] { return std::span<const TChartLightEntry>(lights); };
        h.MonitoredRoute = [this] { return &route; };
        h.HideChecked = [this](int which) { return which == 2 && hideX; };
        h.PanelVisible = [this](ChartPanelId p) { return panels[p]; };
        h.SetPanelVisible = [this](ChartPanelId p, bool on) { panels[p] = on; };
        // The side panel's swap limit follows from this width: 1600 - 30 = 1570.
        h.ChartAreaWidth = [] { return 1600; };
        h.LayoutPanels = [this] { ++layouts; };
        h.OverviewExists = [] { return true; };
        h.MiniPanelHeight = [] { return 200; };
        h.OverviewScaleIndex = [this] { return overviewIndex; };
        h.SetOverviewScale = [this](int i) { overviewIndex = i; };
        h.Execute = [this](std::string_view c) { commands.emplace_back(c); };
        h.ShipTime = [this] { return shipTime; };
        h.OwnSog = [this] { return sog; };
        h.MarkTrackPoint = [this] { ++marks; };
        h.HandleMarkKey = [this](int key) { markKeys.push_back(key); };
        h.CrossPanelShown = [this] { return crossPanel; };
        // With the height of 900 this puts the chart's centre at (800, 450), from which the key
        // pans are counted.
        h.ChartWidth = [] { return 1600; };
        h.ChartHeight = [] { return 900; };
        h.WheelZoom = [] { return true; };
        h.CursorInputs = [this] { return cursorInputs; };
        h.InstallCursor = [this](int c) {
            ++installs;
            lastInstalled = c;
        };
        // Returning true tells the dispatch that the click is used up, so it must not go on to
        // zoom. TrackCutClick answers the same way.
        h.DeletePick = [this](const ChartClick&) {
            clickRows.emplace_back("DeletePick");
            return true;
        };
        h.TrackCutClick = [this](const ChartClick&) {
            clickRows.emplace_back("TrackCut");
            return true;
        };
        return h;
    }
};

// Every test gets its own FakeWindow but shares the program-wide tables with the others, hence the
// resets on both sides of a test.
class ChartInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetChartInputStateForTesting();
        targetTable().InitSlots();
        targetTable()[kOwnAisSlot] = Arpa_typ{};   // InitSlots leaves own ship's slot alone
        // -1 stands for no selected target. A leftover selection would change which of several
        // stacked targets a click shows first.
        targetTable().SelectedTarget = -1;
        // Well inside the ladder, so a zoom in either direction shows: 9 after a left click, 11
        // after a right click, and 10 when the click was taken by something else.
        chartDisplayValues().ScaleIndex = 10;
    }
    // Cleans up as well as SetUp does, because other tests in the same program read the same
    // target table and input state.
    void TearDown() override
    {
        resetChartInputStateForTesting();
        targetTable().InitSlots();
        targetTable()[kOwnAisSlot] = Arpa_typ{};
        targetTable().SelectedTarget = -1;
    }
    // The ChartInput gets its own set of hooks bound to fake. A test that needs another answer
    // replaces a single hook through in.hooks() afterwards.
    ChartInput make() { return ChartInput(fake.hooks()); }
    void pointer(ChartInput& in, int x, int y) { in.MapBoxMouseMove(x, y); }

    FakeWindow fake;
};

TEST_F(ChartInputTest, PlainClicksZoomRoundThePointWithinTheLadder)
{
    struct Case {
        ChartButton button;
        int index;
        bool synthetic;
        int expected;
    };
    // The ladder runs from 0 to 19. Left steps down and right steps up, and both stop at the ends:
    // 0 stays 0 and 19 stays 19. A synthetic left click does not zoom (10 stays 10), while a
    // synthetic right click still does (18 to 19).
    const Case cases[] = {
        {ChartButton::Left, 10, false, 9},  {ChartButton::Left, 0, false, 0},    {ChartButton::Left, 10, true, 10},
        {ChartButton::Right, 10, false, 11}, {ChartButton::Right, 19, false, 19}, {ChartButton::Right, 18, true, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button) * 100 + c.index);
        // Clears the counters for this case. Assigning keeps the object's address, so the hooks
        // made next still point at the right fake.
        fake = FakeWindow();
        ChartInput in = make();
        chartDisplayValues().ScaleIndex = c.index;
        in.HandleChartClick({c.button, 400, 300, c.synthetic});
        EXPECT_EQ(chartDisplayValues().ScaleIndex, c.expected);
        const bool zoomed = c.expected != c.index;
        // A click at the end of the ladder changes nothing, so the scale must not be applied again
        // for it.
        EXPECT_EQ(fake.scaleApplied, zoomed ? 1 : 0);
        if (zoomed) EXPECT_EQ(fake.centred.back(), std::make_pair(400, 300));
        // Auto in its first variant is released by every default click.
        EXPECT_EQ(fake.released, 1);
        EXPECT_EQ(fake.activity, 1);
    }
}

// Three separate gates are tried one after another: the system not ready, a point beyond the
// screen width, and a click that acknowledged an alert. Each click would otherwise have zoomed or
// centred.
TEST_F(ChartInputTest, GatesLeaveTheClickWithoutEffect)
{
    ChartInput in = make();
    fake.ready = false;
    in.HandleChartClick({ChartButton::Left, 400, 300});
    fake.ready = true;
    in.HandleChartClick({ChartButton::Left, 1921, 300});
    fake.ackConsumes = true;
    // A middle click normally centres, so the empty centred list below also proves that the
    // acknowledgement stopped this one.
    in.HandleChartClick({ChartButton::Middle, 400, 300});
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
    EXPECT_TRUE(fake.centred.empty());
    // Activity is reported ahead of the gates: all three refused clicks still count as a sign of
    // the operator.
    EXPECT_EQ(fake.activity, 3);
    // An acknowledging left click does not zoom either.
    in.HandleChartClick({ChartButton::Left, 400, 300});
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
}

TEST_F(ChartInputTest, SecondAutoVariantZoomsOutThroughTheButtonAndKeepsAuto)
{
    ChartInput in = make();
    fake.autoImage = 34;
    fake.down.insert(ChartToolButton::Auto);
    in.HandleChartClick({ChartButton::Right, 400, 300});
    EXPECT_EQ(fake.zoomOut, 1);
    // The step out is left to the ZoomOut hook. The fake only counts it, so a changed index here
    // would mean that the click had zoomed a second time by itself.
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
    EXPECT_EQ(fake.released, 0);
    // The middle button is not covered by the exception for the second variant and releases Auto
    // as usual.
    in.HandleChartClick({ChartButton::Middle, 400, 300});
    EXPECT_EQ(fake.released, 1);
}

// The click looks at the cursor chosen last: while that is one of the edge arrows, the click pans
// before the tool buttons are asked. Query is down here to prove that order.
TEST_F(ChartInputTest, EdgeClickPansAndReleasesAutoWhateverToolIsActive)
{
    ChartInput in = make();
    fake.down.insert(ChartToolButton::Query);
    fake.cursorInputs = ChartCursorInputs{.x = 10, .y = 300, .width = 1600, .height = 900};
    in.UpdateChartCursor();
    EXPECT_EQ(in.state().ChartCursor, kCursorEcdis);   // no pointer over the chart yet
    chartInputState().ChartMouseX = 10;
    in.UpdateChartCursor();
    // The rest of the test is meaningless without the edge cursor, so it stops here if the cursor
    // is wrong.
    ASSERT_EQ(in.state().ChartCursor, kCursorMoveW);
    in.HandleChartClick({ChartButton::Left, 10, 300});
    EXPECT_EQ(fake.centred, (std::vector<std::pair<int, int>>{{10, 300}}));
    EXPECT_EQ(fake.released, 1);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
    EXPECT_TRUE(fake.shownObjects.empty());
    // The weather graph hears of the click at the chart's new centre, the point clicked.
    EXPECT_EQ(fake.weatherClicks, (std::vector<GeoPoint>{{10000, -300000}}));
    EXPECT_TRUE(fake.weatherPans.empty());
}

TEST_F(ChartInputTest, QueryClicksStepThroughStackedObjects)
{
    ChartInput in = make();
    fake.down = {ChartToolButton::Query, ChartToolButton::Symbol};
    // Two objects lie under the same pointer position, stored under different pick codes. The
    // clicks show 11 (code 405) first, then 22 (code 403), and then start again with 11.
    fake.objects[405] = {11, 5};
    fake.objects[403] = {22, 3};
    for (int i = 0; i < 3; ++i) in.HandleChartClick({ChartButton::Left, 400, 300});
    EXPECT_EQ(fake.shownObjects, (std::vector<std::uint32_t>{11, 22, 11}));
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
    EXPECT_FALSE(chartInputState().PickFound);
}

// The search for a further object finds none here. It has to come round to the same symbol instead
// of ending with nothing shown or falling through to the zoom.
TEST_F(ChartInputTest, QueryOnALoneSymbolShowsItAgain)
{
    ChartInput in = make();
    fake.down = {ChartToolButton::Query, ChartToolButton::Symbol};
    fake.objects[405] = {11, 5};
    in.HandleChartClick({ChartButton::Left, 400, 300});
    in.HandleChartClick({ChartButton::Left, 400, 300});
    EXPECT_EQ(fake.shownObjects, (std::vector<std::uint32_t>{11, 11}));
}

TEST_F(ChartInputTest, QueryOnEmptyChartOpensTheInspectorTitledWithThePosition)
{
    ChartInput in = make();
    fake.down = {ChartToolButton::Query};
    // GeoPoint holds longitude in x and latitude in y, so this is 10.5 degrees east and 59.5
    // degrees north. The caption is expected to carry the 59 of this cursor position.
    chartInputState().CursorPos = GeoPoint{static_cast<std::int32_t>(10.5 * kNrmPerDegree), static_cast<std::int32_t>(59.5 * kNrmPerDegree)};
    in.HandleChartClick({ChartButton::Left, 400, 300});
    ASSERT_EQ(fake.commands.size(), 1u);
    // rfind with start 0 can match only at the beginning of the text, so this is a test for the
    // prefix.
    EXPECT_EQ(fake.commands[0].rfind("Chart Object Inspector at  ", 0), 0u);
    EXPECT_NE(fake.commands[0].find("59"), std::string::npos);
    // Three spaces part latitude from longitude. The prefix itself ends in two, so it cannot
    // satisfy this check alone.
    EXPECT_NE(fake.commands[0].find("   "), std::string::npos);
}

TEST(ChartInspectorCaption, APositionOnAWholeMinuteIsTitledWithThatMinute)
{
    for (const test::WholeMinutePosition& c : test::kWholeMinutePositions) {
        // Each case as a longitude, and as a latitude where it is one (else on the equator).
        char lat[kLatLonTextSize];
        char lon[kLatLonTextSize];
        // Two units meet here: FormatLatLon takes record units, while the caption function takes a
        // GeoPoint in engine units. The test holds if both ways lead to the same text, without a
        // minute lost in the conversion.
        FormatLatLon(c.latitude ? c.recordUnits() : 0, lat, false);
        FormatLatLon(c.recordUnits(), lon, true);
        const GeoPoint p{c.engineUnits(), c.latitude ? c.engineUnits() : 0};
        // Latitude comes first in the caption although the longitude is the first member of the
        // point.
        EXPECT_EQ(ChartInput::ChartObjectInspectorCaption(p), std::string("Chart Object Inspector at  ") + lat + "   " + lon) << c.name;
    }
}

TEST_F(ChartInputTest, ClickOnTheSelectedTargetShowsAnotherOneUnderIt)
{
    ChartInput in = make();
    fake.down = {ChartToolButton::Ais};
    // Both targets lie on one spot, 2 pixels from the click on each axis. The first click takes
    // slot 3; later clicks pass over the selected target and come round again, giving 3, 7, 3.
    for (int i : {3, 7}) {
        Arpa_typ& t = targetTable()[i];
        t.id = 200000000 + i;
        t.kind = kTargetAisVessel;
        t.screen_pos = {402, 298};
    }
    in.HandleChartClick({ChartButton::Left, 400, 300});
    in.HandleChartClick({ChartButton::Left, 400, 300});
    in.HandleChartClick({ChartButton::Left, 400, 300});
    EXPECT_EQ(fake.shownTargets, (std::vector<int>{3, 7, 3}));
    // A radar target of the first radar needs its own button.
    Arpa_typ& radar = targetTable()[9];
    radar.id = 1009;
    radar.kind = kTargetRadar;
    radar.screen_pos = {700, 700};
    in.HandleChartClick({ChartButton::Left, 700, 700});
    EXPECT_EQ(fake.shownTargets.size(), 3u);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 9);   // no target there: the click zoomed
}

TEST_F(ChartInputTest, AisClickNearOwnShipShowsOwnShipAndTheMiddleClickCentres)
{
    ChartInput in = make();
    fake.down = {ChartToolButton::Ais};
    in.hooks().OwnShipScreen = [] { return std::array<int, 2>{800, 450}; };
    // Own ship can be picked only once its slot carries an MMSI; the next test covers the empty
    // slot.
    targetTable()[kOwnAisSlot].ais_mmsi = 257123456;   // the transponder's VDO has come
    // 9 pixels off on both axes still counts as near, although the straight distance is about
    // 12.7. The click below, 12 pixels off on one axis, does not, so nearness is measured on each
    // axis separately.
    in.HandleChartClick({ChartButton::Left, 809, 441});
    EXPECT_EQ(fake.shownTargets, (std::vector<int>{kOwnAisSlot}));
    EXPECT_EQ(targetTable().SelectedTarget, kOwnAisSlot);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
    // 12 pixels away is no longer near: the click zooms.
    in.HandleChartClick({ChartButton::Left, 812, 450});
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 9);
    // The middle click only centres and always releases Auto.
    fake.autoImage = 34;
    // The earlier zooming click may already have released Auto, so the middle click is judged by
    // the increase and not by the total.
    const int released = fake.released;
    in.HandleChartClick({ChartButton::Middle, 100, 200});
    EXPECT_EQ(fake.centred.back(), std::make_pair(100, 200));
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 9);
    EXPECT_EQ(fake.released, released + 1);
}

// Found 2026-12: at 1:10 000 000 a click on the pile of target labels around own ship opened the target
// dialog for MMSI 000000000 at 0 N 0 E: own ship's slot, empty while no VDO has come.
TEST_F(ChartInputTest, AisClickNearOwnShipWithoutItsAisDataOpensOnlyARealTarget)
{
    ChartInput in = make();
    fake.down = {ChartToolButton::Ais};
    in.hooks().OwnShipScreen = [] { return std::array<int, 2>{800, 450}; };
    // Guards the premise: SetUp must have emptied own ship's slot, or the click below would
    // rightly open it.
    ASSERT_EQ(targetTable()[kOwnAisSlot].ais_mmsi, 0);
    in.HandleChartClick({ChartButton::Left, 805, 445});
    EXPECT_TRUE(fake.shownTargets.empty()) << "no target under the click: nothing opens";
    EXPECT_EQ(targetTable().SelectedTarget, -1);
    // A target whose label lies on own ship is the one picked.
    Arpa_typ& t = targetTable()[12];
    t.id = 244000012;
    t.kind = kTargetAisVessel;
    // Within 2 pixels of the click and 3 of own ship, so both compete for it and the slot with
    // real data has to win.
    t.screen_pos = {803, 447};
    in.HandleChartClick({ChartButton::Left, 805, 445});
    EXPECT_EQ(fake.shownTargets, (std::vector<int>{12}));
}

// The return value tells whether the key acted: '0' is refused, '3' runs its command and Home
// presses Auto.
TEST_F(ChartInputTest, WithTheMonitorSwitchedAwayAKeyRestoresItAndOnlyThreeKeysAct)
{
    ChartInput in = make();
    int restored = 0, autoPressed = 0;
    in.hooks().VideoSwitched = [] { return true; };
    in.hooks().RestoreMonitorVideoInput = [&] { ++restored; };
    in.hooks().PressAuto = [&] { ++autoPressed; };
    EXPECT_FALSE(in.FormKeyDown('0', 0));
    EXPECT_TRUE(fake.commands.empty());
    EXPECT_TRUE(in.FormKeyDown('3', 0));
    EXPECT_TRUE(in.FormKeyDown(vk::Home, 0));
    EXPECT_EQ(fake.commands, (std::vector<std::string>{"StdExecute"}));
    EXPECT_EQ(autoPressed, 1);
    // Three keys, three restores: the refused '0' switches the picture back as well, since the
    // operator must see the chart again whatever key was hit.
    EXPECT_EQ(restored, 3);
}

TEST_F(ChartInputTest, CameraHoldTakesTheNextClickedTargetAndReleasesIt)
{
    ChartInput in = make();
    fake.down = {ChartToolButton::Ais};
    Arpa_typ& t = targetTable()[4];
    t.id = 211000000;
    t.kind = kTargetAisVessel;
    t.screen_pos = {500, 500};
    // CameraHold means that the camera waits for a target. The click on slot 4 fills CameraTarget
    // and ends the waiting; a second click on the same target sets -1 and waits again.
    in.mutableState().CameraHold = true;
    in.HandleChartClick({ChartButton::Left, 500, 500});
    EXPECT_EQ(in.state().CameraTarget, 4);
    EXPECT_FALSE(in.state().CameraHold);
    EXPECT_TRUE(in.state().CameraPanResetPending);
    in.HandleChartClick({ChartButton::Left, 500, 500});
    EXPECT_EQ(in.state().CameraTarget, -1);
    EXPECT_TRUE(in.state().CameraHold);
    // With the camera option the mark itself toggles the pick mode.
    fake.down.insert(ChartToolButton::Camera);
    // The mark is at (300, 300) and the click 5 pixels away on each axis. CameraHold is true from
    // the step before, so one toggle turns it false.
    in.mutableState().CameraTargetScreenX = 300;
    in.mutableState().CameraTargetScreenY = 300;
    chartInputState().ChartMouseX = 305;
    chartInputState().ChartMouseY = 295;
    in.HandleChartClick({ChartButton::Left, 305, 295});
    EXPECT_FALSE(in.state().CameraHold);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
}

// An active tool consumes the left click, and the right click switches that tool off. In both
// cases the scale has to stay at 10, which shows that the default zoom was not reached.
TEST_F(ChartInputTest, ToolRowsTakeTheClickBeforeTheDefault)
{
    ChartInput in = make();
    chartInputState().DeleteMode = 1;
    in.HandleChartClick({ChartButton::Left, 400, 300});
    EXPECT_EQ(fake.clickRows, (std::vector<std::string>{"DeletePick"}));
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
    // The right click ends the track delete and leaves the scale.
    in.HandleChartClick({ChartButton::Right, 400, 300});
    EXPECT_EQ(chartInputState().DeleteMode, 0);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
    // The armed track cut takes the left click; the right button disarms it.
    chartInputState().TrackCutPick = true;
    in.HandleChartClick({ChartButton::Left, 400, 300});
    EXPECT_EQ(fake.clickRows, (std::vector<std::string>{"DeletePick", "TrackCut"}));
    in.HandleChartClick({ChartButton::Right, 400, 300});
    EXPECT_FALSE(chartInputState().TrackCutPick);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
}

TEST_F(ChartInputTest, NavtexPickStaysInsideTheRing)
{
    NavtexRing ring;
    ring.records[5].text = "x";
    ring.records[5].screenPoint = {400, 300};
    ring.records[150].text = "y";
    // A message may have several positions. The first is far off and the second 1 pixel from the
    // pointer, so a hit on any one of them has to be enough.
    ring.records[150].screenPoints = {{900, 900}, {401, 301}};
    fake.down = {ChartToolButton::Navtex};
    std::vector<int> shown;
    ChartInputHooks h = fake.hooks();
    h.ShowNavtex = [] { return true; };
    h.NavtexMessages = [&] { return &ring; };
    // Entries without text report 0 and are passed over; just 5 and 150 can be found in the ring.
    h.NavtexMessageFlags = [&](int i) { return ring.records[static_cast<std::size_t>(i)].text.empty() ? 0 : 1; };
    h.ShowNavtexMessage = [&](int i) {
        shown.push_back(i);
        return true;
    };
    ChartInput in(h);
    chartInputState().ChartMouseX = 400;
    chartInputState().ChartMouseY = 300;
    in.mutableState().NavtexLastHit = 12345;   // a stale index out of the ring starts at 0
    for (int i = 0; i < 3; ++i) in.HandleChartClick({ChartButton::Left, 400, 300});
    // The search resumes behind the last hit and wraps at the end of the ring, so the third click
    // is back at 5.
    EXPECT_EQ(shown, (std::vector<int>{5, 150, 5}));
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
}

TEST_F(ChartInputTest, RepeatedMousePointDoesNothing)
{
    ChartInput in = make();
    pointer(in, 300, 300);
    // Taken after the first move, so that only the effect of the repeated point is measured.
    const int activity = fake.activity, readouts = fake.readouts;
    pointer(in, 300, 300);
    EXPECT_EQ(fake.activity, activity);
    EXPECT_EQ(fake.readouts, readouts);
    EXPECT_EQ(chartInputState().CursorPos, (GeoPoint{300000, -300000}));
    // A one-pixel move is no operator activity, but it is the new point.
    pointer(in, 301, 300);
    EXPECT_EQ(fake.activity, activity);
    EXPECT_EQ(chartInputState().ChartMouseX, 301);
}

// A move where the view has no position under the pointer leaves no position to show: the read-out is
// asked for and finds none (the last position stays for the tools that read it).
TEST_F(ChartInputTest, APointWithoutAPositionLeavesNoCursorPosition)
{
    ChartInput in = make();
    EXPECT_FALSE(chartInputState().CursorPosValid);   // before the first move
    // The steps are 20 pixels wide so that each counts as a new point; a repeated one would be
    // ignored. The last move shows that the position becomes valid again.
    const struct {
        int x;
        bool noPosition;
    } moves[] = {{300, false}, {320, true}, {340, false}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.x);
        fake.noPosition = m.noPosition;
        const int readouts = fake.readouts;
        pointer(in, m.x, 300);
        EXPECT_EQ(chartInputState().CursorPosValid, !m.noPosition);
        EXPECT_GT(fake.readouts, readouts);
    }
    EXPECT_EQ(chartInputState().CursorPos, (GeoPoint{340000, -300000}));
}

TEST_F(ChartInputTest, LeavingAHoveredLightRecomposesOnce)
{
    ChartInput in = make();
    TChartLightEntry light;
    light.screenX = 500;
    light.screenY = 500;
    fake.lights = {light};
    pointer(in, 100, 100);
    const int before = fake.refreshes;
    pointer(in, 505, 505);
    // Hover state holds an index into the lights, so 0 is the first light and -1 means none. The
    // pointer is 5 pixels off on both axes.
    EXPECT_EQ(in.state().HoveredLight, 0);
    pointer(in, 100, 120);
    pointer(in, 100, 140);
    pointer(in, 100, 160);
    // The second and third moves away add nothing: a redraw is needed only as long as a highlight
    // has to be drawn or wiped.
    EXPECT_EQ(fake.refreshes - before, 2);   // one while hovering, one for its end
    EXPECT_EQ(in.state().HoveredLight, -1);
    // Lights are hover-detected below index 13 only.
    chartDisplayValues().ScaleIndex = 13;
    pointer(in, 505, 500);
    EXPECT_EQ(in.state().HoveredLight, -1);
}

TEST_F(ChartInputTest, RouteWaypointsAreHoveredBelowIndexTwelveOnly)
{
    ChartInput in = make();
    fake.route.id = 7;
    fake.route.count = 2;
    fake.route.wp[1].screen_x = 600;
    fake.route.wp[1].screen_y = 400;
    // Put on the same spot as waypoint 1, so the test shows which of the two wins: the light at
    // index 12, the waypoint at 11.
    TChartLightEntry light;
    light.screenX = 600;
    light.screenY = 400;
    fake.lights = {light};
    chartDisplayValues().ScaleIndex = 12;
    pointer(in, 601, 401);
    EXPECT_EQ(in.state().HoveredWaypoint, -1);
    EXPECT_EQ(in.state().HoveredLight, 0);
    chartDisplayValues().ScaleIndex = 11;
    // One pixel further than before, because a repeated point is ignored and the new scale index
    // would not be looked at.
    pointer(in, 602, 401);
    EXPECT_EQ(in.state().HoveredWaypoint, 1);
}

TEST_F(ChartInputTest, SidePanelSwapsAtTheLimitAndBackTenPixelsFurther)
{
    ChartInput in = make();
    fake.hideX = true;
    // 1569 swaps to the slave panel, 1580 changes nothing and 1581 swaps back. The gap of ten
    // pixels keeps the panels from flickering when the pointer rests near the limit.
    const int limit = 1600 - 30;
    pointer(in, limit - 1, 300);
    EXPECT_FALSE(fake.panels[ChartPanelId::MainPanel]);
    EXPECT_TRUE(fake.panels[ChartPanelId::SlavePanel]);
    pointer(in, limit + 10, 300);
    EXPECT_FALSE(fake.panels[ChartPanelId::MainPanel]);
    pointer(in, limit + 11, 300);
    EXPECT_TRUE(fake.panels[ChartPanelId::MainPanel]);
    EXPECT_FALSE(fake.panels[ChartPanelId::SlavePanel]);
    // The panels are laid out once per swap, not once per move.
    EXPECT_EQ(fake.layouts, 2);
}

// Each direction is clicked twice so that the second click meets the stop: 3, 2, 2 on the way in
// and 11, 12, 12 on the way out.
TEST_F(ChartInputTest, OverviewClicksKeepTheIndexBetweenTwoAndTwelve)
{
    ChartInput in = make();
    fake.overviewIndex = 3;
    in.HandleOverviewClick(ChartButton::Left);
    in.HandleOverviewClick(ChartButton::Left);
    EXPECT_EQ(fake.overviewIndex, 2);
    fake.overviewIndex = 11;
    in.HandleOverviewClick(ChartButton::Right);
    in.HandleOverviewClick(ChartButton::Right);
    EXPECT_EQ(fake.overviewIndex, 12);
}

TEST_F(ChartInputTest, OverviewPressFollowingTheMainViewIsAClickOrADrag)
{
    ChartInput in = make();
    std::vector<std::pair<int, int>> frames, moves;
    in.hooks().OverviewFollowsMain = [] { return true; };
    in.hooks().DrawOverviewFrame = [&](int dx, int dy) { frames.emplace_back(dx, dy); };
    in.hooks().MoveMainByOverviewOffset = [&](int dx, int dy) { moves.emplace_back(dx, dy); };
    fake.overviewIndex = 6;
    // A press and release in place: a click on release.
    in.MiniBoxMouseDown(ChartButton::Left, 50, 50);
    EXPECT_EQ(fake.overviewIndex, 6);
    // 5 and 8 pixels from the press: both within the limit of 10, so the release still counts as a
    // click and steps the index from 6 to 5.
    in.MiniBoxMouseMove(55, 58);
    in.MiniBoxMouseUp(ChartButton::Left, 55, 58);
    EXPECT_EQ(fake.overviewIndex, 5);
    EXPECT_TRUE(frames.empty());
    // Beyond 10 pixels the frame follows and the release moves the main view.
    in.MiniBoxMouseDown(ChartButton::Left, 50, 50);
    in.MiniBoxMouseMove(62, 50);
    in.MiniBoxMouseMove(70, 45);
    in.MiniBoxMouseUp(ChartButton::Left, 72, 44);
    // Offsets are counted from the point of the press, not from the previous move: 62 - 50 = 12,
    // then 70 - 50 = 20. The release uses its own point, 72 - 50 = 22.
    EXPECT_EQ(frames, (std::vector<std::pair<int, int>>{{12, 0}, {20, -5}}));
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{22, -6}}));
    EXPECT_EQ(fake.overviewIndex, 5);
    // One release for both presses together: dragging the main view away ends Auto, stepping the
    // overview's scale does not.
    EXPECT_EQ(fake.released, 1);
}

TEST_F(ChartInputTest, DigitInTheCrossTrackPanelOnlyTypes)
{
    ChartInput in = make();
    fake.crossPanel = true;
    // False leaves the key to the input field. Handled as a shortcut, '7' would start a command in
    // the middle of typing a number.
    EXPECT_FALSE(in.FormKeyDown('7', 0));
    EXPECT_FALSE(in.FormKeyDown(vk::Back, 0));
    EXPECT_TRUE(fake.commands.empty());
    fake.crossPanel = false;
    EXPECT_TRUE(in.FormKeyDown('7', 0));
    EXPECT_EQ(fake.commands, (std::vector<std::string>{"RadarExecute"}));
}

TEST_F(ChartInputTest, TrackMarkKeyOncePerMinuteAndMarkKeysNeedSpeed)
{
    ChartInput in = make();
    in.FormKeyDown(vk::F1 + 8, 0);
    // The ship's time is now 1059 after a mark at 1000, one second short of a minute. The next
    // step to 1060 is exactly 60 seconds and is accepted.
    fake.shipTime += 59;
    in.FormKeyDown(vk::F1 + 8, 0);
    EXPECT_EQ(fake.marks, 1);
    fake.shipTime += 1;
    in.FormKeyDown(vk::F1 + 8, 0);
    EXPECT_EQ(fake.marks, 2);
    // Just under the limit; 0.2 itself is enough, as the second press shows.
    fake.sog = 0.19;
    in.FormKeyDown(vk::F1 + 9, 0);
    EXPECT_TRUE(fake.markKeys.empty());
    fake.sog = 0.2;
    in.FormKeyDown(vk::F1 + 9, 0);
    EXPECT_EQ(fake.markKeys, (std::vector<int>{vk::F1 + 9}));
}

TEST_F(ChartInputTest, KeysPanZoomAndClick)
{
    ChartInput in = make();
    in.FormKeyDown(vk::Left, 0);
    // An arrow key moves the centre by 70 percent of the chart's size: 1120 of 1600 across and 630
    // of 900 down, so part of the old picture stays in view.
    EXPECT_EQ(fake.centred.back(), std::make_pair(800 - 1120, 450));
    in.FormKeyDown(vk::Down, 0);
    EXPECT_EQ(fake.centred.back(), std::make_pair(800, 450 + 630));
    EXPECT_EQ(fake.released, 2);
    // The weather graph follows each pan to the chart's new centre; a pan the view refused moves nothing.
    EXPECT_EQ(fake.weatherPans, (std::vector<GeoPoint>{{-320000, -450000}, {800000, -1080000}}));
    EXPECT_TRUE(fake.weatherClicks.empty());
    // The fake still records the request in centred but answers false, so the weather graph must
    // not be told of a pan that did not happen.
    fake.centring = false;
    in.FormKeyDown(vk::Right, 0);
    EXPECT_EQ(fake.weatherPans.size(), 2u);
    fake.centring = true;
    in.FormKeyDown(vk::Prior, 0);
    EXPECT_EQ(fake.zoomOut, 1);
    // Enter clicks at the pointer without zooming.
    chartInputState().ChartMouseX = 400;
    chartInputState().ChartMouseY = 300;
    in.FormKeyDown(vk::Return, 0);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 10);
    // Heartbeat stop needs all three modifiers.
    bool stopped = false;
    in.hooks().SetHeartbeatStopped = [&](bool s) { stopped = s; };
    in.FormKeyDown('Q', kShiftKey | kCtrlKey | kAltKey);
    EXPECT_TRUE(stopped);
    // Shift alone is not just ignored: stopped was true, so the hook must have been called again
    // with false.
    in.FormKeyDown('Q', kShiftKey);
    EXPECT_FALSE(stopped);
}

TEST_F(ChartInputTest, ScreenTestModeTakesDigitsUntilEscape)
{
    ChartInput in = make();
    std::vector<GeoPoint> centres;
    std::vector<bool> modes;
    in.hooks().SetCenter = [&](GeoPoint p) {
        centres.push_back(p);
        return true;
    };
    in.hooks().ScreenTestEnterLeave = [&](bool e) { modes.push_back(e); };
    // First with too few modifiers, so that an ordinary capital T cannot enter the test mode.
    in.FormKeyDown('T', kShiftKey);
    EXPECT_FALSE(in.state().ScreenTestMode);
    in.FormKeyDown('T', kShiftKey | kCtrlKey | kAltKey);
    EXPECT_TRUE(in.state().ScreenTestMode);
    // Outside this mode a digit runs a command. Here it must set a centre instead, which is why
    // the command list has to stay empty.
    in.FormKeyDown('4', 0);
    EXPECT_EQ(centres, (std::vector<GeoPoint>{{-60642000, 180044000}}));
    EXPECT_TRUE(fake.commands.empty());
    in.FormKeyDown(vk::Escape, 0);
    EXPECT_FALSE(in.state().ScreenTestMode);
    EXPECT_EQ(modes, (std::vector<bool>{true, false}));
}

// The wheel's range is one step shorter than that of the right click, which reaches 19. A delta of
// 120 is one notch; a negative one zooms out.
TEST_F(ChartInputTest, WheelStopsZoomingOutAtEighteen)
{
    ChartInput in = make();
    chartDisplayValues().ScaleIndex = 17;
    in.FormMouseWheel(-120);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 18);
    in.FormMouseWheel(-120);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 18);
    chartDisplayValues().ScaleIndex = 1;
    in.FormMouseWheel(120);
    in.FormMouseWheel(120);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 0);
    // Four notches but only two changes, 17 to 18 and 1 to 0; notches against a stop do not apply
    // the scale.
    EXPECT_EQ(fake.scaleApplied, 2);
    fake.down.insert(ChartToolButton::Auto);
    in.FormMouseWheel(120);
    EXPECT_EQ(fake.zoomIn, 1);
}

// '<' at 2 changes nothing, and three times '>' goes 2, 1, 0, 0: the step is held within the range
// at both ends.
TEST_F(ChartInputTest, KeyPressStepsDaylightWithinItsRange)
{
    ChartInput in = make();
    int daylight = 2;
    in.hooks().Daylight = [&] { return daylight; };
    in.hooks().SetDaylight = [&](int d) { daylight = d; };
    in.FormKeyPress('<');
    EXPECT_EQ(daylight, 2);
    in.FormKeyPress('>');
    in.FormKeyPress('>');
    in.FormKeyPress('>');
    EXPECT_EQ(daylight, 0);
    in.FormKeyPress('x');
    EXPECT_EQ(daylight, 0);
}

TEST(ChartCursorTest, ShapeRules)
{
    // The upper edge of a window at the bottom of the chart. The pan zone moves up with it, so y =
    // 570 already gives MOVES although the chart reaches down to 800.
    const int bottomTops[] = {600};
    struct Case {
        ChartCursorInputs in;
        std::string_view expected;
    };
    // At the left edge the height picks the arrow: 150 is the upper corner, 300 the side and 700
    // the lower corner. x = 30 counts as the edge only with a bar open; without one it is plain
    // ECDIS. The later rows sit in the middle of the chart, where tool and mode decide.
    const Case cases[] = {
        {{.x = 19, .y = 300, .width = 1000, .height = 800}, "MOVEW"},
        {{.x = 19, .y = 150, .width = 1000, .height = 800}, "MOVENW"},
        {{.x = 19, .y = 700, .width = 1000, .height = 800}, "MOVESW"},
        {{.x = 30, .y = 400, .width = 1000, .height = 800, .routeBar = true}, "MOVEW"},
        {{.x = 30, .y = 700, .width = 1000, .height = 800, .symbolBar = true}, "MOVESW"},
        {{.x = 30, .y = 400, .width = 1000, .height = 800}, "ECDIS"},
        {{.x = 10, .y = 390, .width = 1000, .height = 800, .routeBtn = true}, "MOVEW"},
        {{.x = 985, .y = 100, .width = 1000, .height = 800}, "MOVENE"},
        {{.x = 500, .y = 10, .width = 1000, .height = 800}, "MOVEN"},
        {{.x = 500, .y = 570, .width = 1000, .height = 800, .bottomWindowTops = bottomTops}, "MOVES"},
        {{.x = 500, .y = 400, .width = 1000, .height = 800, .queryBtn = true}, "help"},
        {{.x = 500, .y = 400, .width = 1000, .height = 800, .deleteMode = 2}, "HOOK"},
        {{.x = 500, .y = 400, .width = 1000, .height = 800, .deleteMode = 7}, "DELETE"},
        {{.x = 500, .y = 400, .width = 1000, .height = 800, .trackCutPick = true}, "CUT"},
        {{.x = 500, .y = 400, .width = 1000, .height = 800, .areaSelectActive = true, .dataTransferFunction = 3}, "DELAREA"},
        {{.x = 500, .y = 400, .width = 1000, .height = 800, .routeEditState = 2, .editPointCount = 2}, "drag"},
        {{.x = 500, .y = 400, .width = 1000, .height = 800, .routeEditState = 3, .editPointCount = 2, .grabbedPoint = -1}, "arrow"},
        {{.x = 500, .y = 400, .width = 1000, .height = 800, .mouseMoved = true}, "ECS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected));
        const ChartCursorChoice choice = ChooseChartCursor(c.in);
        EXPECT_FALSE(choice.openRouteBar);
        EXPECT_EQ(ChartCursorName(choice.cursor), c.expected);
    }
    // One pixel above the table's row with y = 390: with the route button shown, 389 opens the bar
    // while 390 is an ordinary edge.
    const ChartCursorChoice open = ChooseChartCursor({.x = 10, .y = 389, .width = 1000, .height = 800, .routeBtn = true});
    EXPECT_TRUE(open.openRouteBar);
}

TEST_F(ChartInputTest, CursorIsInstalledOncePerChange)
{
    ChartInput in = make();
    int opened = 0;
    in.hooks().OpenRouteBar = [&] { ++opened; };
    // Without a pointer position over the chart the update would choose ECDIS and not the edge
    // arrow.
    chartInputState().ChartMouseX = 19;
    fake.cursorInputs = ChartCursorInputs{.x = 19, .y = 300, .width = 1000, .height = 800};
    in.UpdateChartCursor();
    in.UpdateChartCursor();
    EXPECT_EQ(fake.installs, 1);
    EXPECT_EQ(ChartCursorName(fake.lastInstalled), "MOVEW");
    fake.cursorInputs.y = 150;
    in.UpdateChartCursor();
    in.UpdateChartCursor();
    EXPECT_EQ(fake.installs, 2);
    EXPECT_EQ(ChartCursorName(fake.lastInstalled), "MOVENW");
    // The route bar opening leaves the pointer as it is.
    fake.cursorInputs = ChartCursorInputs{.x = 10, .y = 389, .width = 1000, .height = 800, .routeBtn = true};
    in.UpdateChartCursor();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(fake.installs, 2);
    // A moving pointer shows ECS for one tick, then ECDIS again.
    fake.cursorInputs = ChartCursorInputs{.x = 500, .y = 400, .width = 1000, .height = 800};
    // The update uses the flag up, so the second call without a new move falls back to ECDIS.
    in.mutableState().MouseMoved = true;
    in.UpdateChartCursor();
    EXPECT_EQ(ChartCursorName(fake.lastInstalled), "ECS");
    in.UpdateChartCursor();
    EXPECT_EQ(ChartCursorName(fake.lastInstalled), "ECDIS");
}

}  // namespace
}  // namespace orveld
