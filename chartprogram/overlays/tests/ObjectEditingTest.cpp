// The editing steps of chart clicks and the object services over an in-memory object database.
#include "chartprogram/overlays/ObjectEditing.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/overlays/tests/FakeUserObjectStore.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace orveld {
namespace {

using test::FakeUserObjectStore;

// Stands in for the program around the editing code. Queries answer from public fields that a test
// sets beforehand, and requests are counted or collected so that the test can check them
// afterwards.
class FakeEditingHost : public ObjectEditingHost {
public:
    // The host installs itself globally for its own lifetime. The destructor clears the pointer,
    // so no later test can reach a destroyed host.
    FakeEditingHost() { setObjectEditingHost(this); }
    ~FakeEditingHost() override { setObjectEditingHost(nullptr); }

    std::int64_t ShipClock() const override { return clock; }
    bool PositionValid() const override { return positionValid; }
    GeoPoint OwnShipPosition() const override { return own; }
    bool IntegratedNavigation() const override { return integrated; }
    int TcApType() const override { return apType; }
    int ActiveWp() const override { return activeWp; }
    int SelectedWaypoint() const override { return selected; }
    void SetSelectedWaypoint(int i) override { selected = i; }
    bool LineBarShown() const override { return lineBar; }
    void RequestOverlayRedraw() override { ++redraws; }
    void RequestRouteReload() override { ++reloads; }
    void ShowObjectProperties(const UserObjectRecord& r) override { shownProperties.push_back(r); }
    void ShowWarning(const std::string& text, const std::string& caption) override {
        // Caption and text are joined with a bar, so one string comparison checks both.
        warnings.push_back(caption + "|" + text);
    }
    void ReleaseRoutePickButtons() override { ++pickButtonsReleased; }
    void RtOkExecute() override { ++rtOk; }
    void LiOkExecute() override { ++liOk; }

    std::int64_t clock = 1'700'000'000;
    bool positionValid = true;
    GeoPoint own{deg2nrm(10.0), deg2nrm(59.0)};
    bool integrated = false;
    int apType = 0;
    int activeWp = 0;
    int selected = -1;
    // Shown by default, so a test that needs the tools idle has to switch it off itself.
    bool lineBar = true;
    int redraws = 0, reloads = 0, pickButtonsReleased = 0, rtOk = 0, liOk = 0;
    std::vector<UserObjectRecord> shownProperties;
    std::vector<std::string> warnings;
};

class ObjectEditingTest : public ::testing::Test {
protected:
    // Input state, edit state and route buffers are global, so they are cleared both before and
    // after each test. The settings image is replaced only here, which is enough for tests that
    // start through this fixture.
    void SetUp() override {
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        resetRouteBuffersForTesting();
        settingsImage() = SettingsImage{};
    }
    void TearDown() override {
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        resetRouteBuffersForTesting();
    }

    static ChartClick left(int x, int y, bool synthetic = false) { return ChartClick{ChartButton::Left, x, y, synthetic}; }
    static ChartClick right(int x, int y) { return ChartClick{ChartButton::Right, x, y}; }
    // Moves the pointer: a screen point and a chart position derived from it.
    static void pointer(int x, int y) {
        ChartInputState& in = chartInputState();
        in.ChartMouseX = x;
        in.ChartMouseY = y;
        // One pixel is 0.001 degree, and y grows downward while latitude grows upward: (40, 50)
        // becomes 10.04 E, 58.95 N. The rows take the new position from CursorPos and not from the
        // click, so the pointer has to be moved before a click that places something.
        in.CursorPos = GeoPoint{deg2nrm(10.0 + x / 1000.0), deg2nrm(59.0 - y / 1000.0)};
    }
    // A stored route of `n` waypoints in EditedRoute, on screen 100 px apart along a row.
    void storedRoute(std::uint32_t id, int n, int state) {
        // Fills the edit buffer and the database with the same route, because the editing steps
        // change both. Slot i in the buffer is stored point i + 1. On screen it lies at x = 100 +
        // 100 * i, so slot 2 is found at (300, 300).
        R_typ& r = *EditedRoute();
        r.id = id;
        r.state = state;
        r.count = n;
        UserObjectRecord rec;
        rec.setKind(kObjectRoute);
        rec.setId(id);
        rec.setPointCount(std::uint16_t(n));
        rec.setFirstLatitude(std::int32_t(id));
        store.objects[std::make_pair(kObjectRoute, id)] = rec;
        for (int i = 0; i < n; ++i) {
            r.wp[std::size_t(i)].pos = GeoPoint{deg2nrm(10.0 + i * 0.1), deg2nrm(59.0)};
            r.wp[std::size_t(i)].screen_x = 100 + 100 * i;
            r.wp[std::size_t(i)].screen_y = 300;
            r.wp[std::size_t(i)].owner_id = id;
            r.wp[std::size_t(i)].wp_number = std::uint16_t(i);
            // Stored positions count 1/600000 degree, so the step of 60000 equals the 0.1 degree
            // used for the buffer above.
            store.addPoint(id, i + 1, 59 * 600000, (10 * 600000) + i * 60000);
        }
    }
    // Legs count from 0: leg 0 joins waypoints 1 and 2. The id doubles as the first latitude, so
    // two lines never share that value.
    void indexLine(std::uint32_t id, std::uint32_t route, int leg) {
        UserObjectRecord o;
        o.setKind(kObjectIndexLine);
        o.setId(id);
        o.setOwningRouteId(route);
        o.setWaypointNumber(std::uint16_t(leg));
        o.setFirstLatitude(std::int32_t(id));
        store.objects[std::make_pair(kObjectIndexLine, id)] = o;
    }
    [[nodiscard]] std::vector<std::uint32_t> indexLines() const {
        std::vector<std::uint32_t> out;
        // Tests compare this list element by element, so they count on the ids coming out in
        // ascending order.
        for (const auto& [key, r] : store.objects)
            if (key.first == kObjectIndexLine) out.push_back(key.second);
        return out;
    }

    FakeUserObjectStore store;
    FakeEditingHost host;
};

// ---- services ---------------------------------------------------------------------------------------------

TEST_F(ObjectEditingTest, PointMarksNameTheManOverboardMarkAndAskForNoDialog) {
    struct Case {
        int symbol, colour;
        const char* name;
        bool dialog;
    };
    // Symbol 50 alone does not make the man overboard mark: colour 1 gets the name and skips the
    // dialog, while colour 4 is treated like any other mark.
    const Case cases[] = {{50, 1, "MOB", false}, {50, 4, "", true}, {12, 1, "", true}};
    for (const Case& c : cases) {
        host.shownProperties.clear();
        const std::uint32_t id = AddPointMark(host.own, c.symbol, c.colour);
        ASSERT_NE(id, 0u);
        UserObjectRecord r;
        ASSERT_TRUE(store.ReadObjectRecord(kObjectSymbol, id, r));
        EXPECT_EQ(r.symbolCode(), c.symbol);
        EXPECT_EQ(r.type(), c.colour);
        EXPECT_EQ(r.name(), c.name);
        // The creation time comes from the host's ship clock, which keeps the result independent
        // of the computer's time.
        EXPECT_EQ(r.creationTime(), std::uint32_t(host.clock));
        EXPECT_EQ(host.shownProperties.size(), c.dialog ? 1u : 0u) << c.symbol << "/" << c.colour;
    }
}

TEST_F(ObjectEditingTest, APointMarkInAHiddenColourMakesTheColourShown) {
    SettingsImage& s = settingsImage();
    s.set(SettingsFields::obj_sel_fixed, true);
    // Each bit stands for one colour, with colour 1 in the lowest. Placing a mark in colour 3 adds
    // bit 2, so 000001 becomes 000101 and the colour shown before stays shown.
    s.set(SettingsFields::obj_sel_color, std::int32_t(0b000001));
    s.set(SettingsFields::symb_show, false);
    ASSERT_NE(AddPointMark(host.own, 12, 3), 0u);
    EXPECT_EQ(s.get(SettingsFields::obj_sel_color), 0b000101);
    EXPECT_TRUE(s.get(SettingsFields::symb_show));
    EXPECT_GE(host.redraws, 1);
    EXPECT_TRUE(host.shownProperties.empty());   // a pending redraw shows no dialog
}

TEST_F(ObjectEditingTest, ANonStrictAddStepsEastAStrictOneFails) {
    chartInputState().EditPointCount = 1;
    chartInputState().LineOperation = 2;
    ASSERT_TRUE(InsertUserObject(host.own, kObjectLineOrArea, false));
    const std::uint32_t first = objectEditState().EditedObjectId;
    ASSERT_TRUE(InsertUserObject(host.own, kObjectLineOrArea, false));
    const std::uint32_t second = objectEditState().EditedObjectId;
    UserObjectRecord a, b;
    ASSERT_TRUE(store.ReadObjectRecord(kObjectLineOrArea, first, a));
    ASSERT_TRUE(store.ReadObjectRecord(kObjectLineOrArea, second, b));
    // The second object asked for the same position and was moved by one record unit, 1/600000
    // degree. Both places are then taken, so the strict call, which may not step aside, has to
    // fail.
    EXPECT_EQ(b.firstLongitude(), a.firstLongitude() + 1);
    EXPECT_FALSE(InsertUserObject(host.own, kObjectLineOrArea, true));
}

TEST_F(ObjectEditingTest, TheDuplicateWalkGivesUpWithAMessage) {
    // With each position reported as taken, the eastward search can never succeed. It has to end
    // by itself, warn once and leave neither an object nor a stray point behind.
    store.alwaysDuplicate = true;
    chartInputState().EditPointCount = 1;
    EXPECT_FALSE(InsertUserObject(host.own, kObjectLineOrArea, false));
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(store.countOfKind(kObjectLineOrArea), 0);
    EXPECT_TRUE(store.points.empty());
}

TEST_F(ObjectEditingTest, TheFirstRoutePointTakesTheTrackControlDefaults) {
    SettingsImage& s = settingsImage();
    s.set(SettingsFields::tc_spd_std, std::uint8_t(12));
    s.set(SettingsFields::tc_index_std, std::uint8_t(20));
    s.set(SettingsFields::tc_turn_std, std::uint8_t(5));
    s.set(SettingsFields::safety, std::int16_t(10));
    s.set(SettingsFields::ag_world, false);
    host.integrated = true;
    chartInputState().EditPointCount = 1;
    pointer(40, 50);
    ASSERT_TRUE(InsertUserObject(chartInputState().CursorPos, kObjectRoute, false));
    const R_typ& r = *EditedRoute();
    EXPECT_NE(r.id, 0u);
    EXPECT_EQ(r.count, 1);
    // Speed and turn are kept in tenths, so the settings 12 and 5 become 120 and 50, while the
    // lane value 20 is taken as it is.
    EXPECT_EQ(r.def_speed, 120);
    EXPECT_EQ(r.def_lane, 20);
    EXPECT_EQ(r.def_turn, 50);
    EXPECT_EQ(r.wp[0].screen_x, 40);
    UserPointRecord p;
    ASSERT_TRUE(store.ReadPointRecord(r.id, 1, p));
    // The stamp is not the plain safety setting: with 10 set and ag_world off, the stored value is
    // 110.
    EXPECT_EQ(p.safetyStamp(), 110);
    EXPECT_EQ(p.defaultSpeed(), 120);
    EXPECT_EQ(p.turnRadius(), 50);
}

TEST_F(ObjectEditingTest, InsertingPointOneRenumbersCriticalPointsAndIndexLines) {
    storedRoute(7, 3, 3);
    R_typ& r = *EditedRoute();
    // Critical points sit in slots from 501 upward, apart from the waypoints. Their wp_number is
    // the zero-based waypoint they refer to, so it has to move when a waypoint is inserted ahead
    // of it.
    r.cp_count = 2;
    r.wp[501].wp_number = 0;   // measured from point 1
    r.wp[502].wp_number = 2;
    UserPointRecord cp;
    cp.setOwner(7);
    cp.setSequence(501);
    cp.setReferencePlace(0);
    store.points[std::make_pair(7, 501)] = cp;
    cp.setSequence(502);
    cp.setReferencePlace(2);
    store.points[std::make_pair(7, 502)] = cp;
    indexLine(70, 7, 0);   // on leg 1-2: stays on the leg, now 2-3
    indexLine(71, 7, 1);
    pointer(50, 300);
    // For an insertion the argument is the number of points in front of the new one, so 0 makes it
    // the first. Waypoints 1 to 3 become 2 to 4, while the critical points keep the numbers 501
    // and 502.
    ASSERT_TRUE(RenumberRoutePoints(0, true));
    EXPECT_EQ(store.sequencesOf(7), (std::vector<int>{1, 2, 3, 4, 501, 502}));
    EXPECT_EQ(r.wp[501].wp_number, 1);
    EXPECT_EQ(r.wp[502].wp_number, 3);
    EXPECT_EQ(store.points[std::make_pair(7, 501)].referencePlace(), 1);
    EXPECT_EQ(store.points[std::make_pair(7, 502)].referencePlace(), 3);
    EXPECT_EQ(store.objects[std::make_pair(kObjectIndexLine, 70)].waypointNumber(), 1);
    EXPECT_EQ(store.objects[std::make_pair(kObjectIndexLine, 71)].waypointNumber(), 2);
    // The new first waypoint takes the cursor position, which is why the pointer was moved before
    // the call.
    EXPECT_EQ(r.wp[0].pos, chartInputState().CursorPos);
    EXPECT_EQ(store.objects[std::make_pair(kObjectRoute, 7)].pointCount(), 4);
}

TEST_F(ObjectEditingTest, RemovingAPointDropsTheIndexLinesOfItsLegsAndItsCriticalPoint) {
    storedRoute(7, 4, 3);
    R_typ& r = *EditedRoute();
    r.cp_count = 1;
    r.wp[501].wp_number = 1;
    r.wp[501].cp_type = 2;
    UserPointRecord cp;
    cp.setOwner(7);
    cp.setSequence(501);
    cp.setReferencePlace(1);
    store.points[std::make_pair(7, 501)] = cp;
    store.infos[{7, 3}] = "third";
    indexLine(70, 7, 0);
    indexLine(71, 7, 1);
    indexLine(72, 7, 2);
    // For a removal the argument is the stored number of the point. Point 2 goes, so legs 0 and 1,
    // which touched it, lose their index lines. Leg 2 becomes leg 1 and keeps its line.
    ASSERT_TRUE(RenumberRoutePoints(2, false));
    EXPECT_EQ(store.sequencesOf(7), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(store.infos.count({7, 2}), 1u);   // the text moved with its point
    EXPECT_EQ(indexLines(), (std::vector<std::uint32_t>{72}));
    EXPECT_EQ(store.objects[std::make_pair(kObjectIndexLine, 72)].waypointNumber(), 1);
    // The critical point referred to slot 1, the removed waypoint, so it is cleared in the buffer
    // as well as deleted from the store.
    EXPECT_EQ(r.wp[501].cp_type, 0);
}

TEST_F(ObjectEditingTest, TheTemporaryRouteIsNeverRenumberedInTheStore) {
    storedRoute(kTemporaryRouteId, 3, 3);
    const auto before = store.points;
    // The call has to report failure, so a caller cannot take the stored numbers as changed.
    EXPECT_FALSE(RenumberRoutePoints(1, false));
    EXPECT_EQ(store.points.size(), before.size());
}

TEST_F(ObjectEditingTest, SequenceRepairRenumbersTheGapAndNamesTheFirstRepairedNumber) {
    for (int s : {1, 2, 4, 5, 503}) store.addPoint(9, s);
    // Point 4 is the first one out of order. It becomes 3, point 5 becomes 4 and critical point
    // 503 closes up to 501. The return value is the first number given anew, and 0 on the second
    // call means that nothing was left to repair.
    EXPECT_EQ(RepairRoutePointSequence(9), 3);
    EXPECT_EQ(store.sequencesOf(9), (std::vector<int>{1, 2, 3, 4, 501}));
    EXPECT_EQ(RouteRepairMessage(3), "WP 3 is repaired. Check route onward from this wp!");
    EXPECT_EQ(RepairRoutePointSequence(9), 0);
}

// ---- click rows -------------------------------------------------------------------------------------------

TEST_F(ObjectEditingTest, EveryRowLeavesAClickAloneWhileItsToolIsOff) {
    using Row = bool (*)(const ChartClick&);
    // All click rows share one signature, so a single loop can try them. A row returns false when
    // the click is not its own, which leaves the click for other handling.
    const Row rows[] = {DeletePickClick,  TrackCutClick, TrackColourClick,      PlacePointMarkClick, MoveSymbolClick,
                        PickForEditingClick, TwoClickShapeClick, DrawPointByPointClick, EditRouteOrLineClick,
                        RemovePointsClick, IndexLineClick,       MonitoredRouteWaypointClick, CheckWaypointRangeClick};
    host.lineBar = false;
    for (Row row : rows) {
        EXPECT_FALSE(row(left(10, 10)));
        EXPECT_FALSE(row(right(10, 10)));
    }
    EXPECT_TRUE(store.objects.empty());
}

TEST_F(ObjectEditingTest, DrawingIgnoresAClickWithinFourPixelsOfThePreviousOne) {
    struct Case {
        int dx, dy;
        bool taken;
    };
    // The distance is judged on each axis separately: (4, 4) is almost 6 pixels away and still
    // ignored, while (5, 0) is taken.
    const Case cases[] = {{4, 4, false}, {-4, 0, false}, {0, 0, false}, {5, 0, true}, {0, -5, true}, {5, 5, true}};
    for (const Case& c : cases) {
        resetRouteBuffersForTesting();
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        EditedRoute()->state = 2;
        pointer(200, 200);
        ASSERT_TRUE(DrawPointByPointClick(left(200, 200)));
        pointer(200 + c.dx, 200 + c.dy);
        // An ignored click still returns true. The row has handled it, and only the unchanged
        // point count shows that nothing was added.
        ASSERT_TRUE(DrawPointByPointClick(left(200 + c.dx, 200 + c.dy)));
        EXPECT_EQ(EditedRoute()->count, c.taken ? 2 : 1) << c.dx << "," << c.dy;
        EXPECT_EQ(chartInputState().EditPointCount, c.taken ? 2 : 1);
    }
}

TEST_F(ObjectEditingTest, TheFiveHundredthClickEndsTheDrawingThroughItsOwnBar) {
    for (bool route : {true, false}) {
        resetRouteBuffersForTesting();
        resetChartInputStateForTesting();
        host.rtOk = host.liOk = 0;
        if (route) EditedRoute()->state = 2;
        else chartInputState().LineOperation = 2;
        chartInputState().EditPointCount = 499;
        // The edit state is not reset within this loop, so a previous click far from (300, 300) is
        // set here. Otherwise the click could be dropped as a repeat before the limit is reached.
        objectEditState().PreviousClickX = 0;
        pointer(300, 300);
        ASSERT_TRUE(DrawPointByPointClick(left(300, 300)));
        EXPECT_EQ(host.rtOk, route ? 1 : 0);
        EXPECT_EQ(host.liOk, route ? 0 : 1);
        // The click that meets the limit presses OK for the active bar and stores no point, so the
        // count stays at 499.
        EXPECT_EQ(chartInputState().EditPointCount, 499);
        EXPECT_EQ(EditedRoute()->count, 0);
    }
}

TEST_F(ObjectEditingTest, ARightButtonRoutePickLoadsTheRouteReversed) {
    for (bool synthetic : {false, true}) {
        resetRouteBuffersForTesting();
        std::strcpy(EditedRoute()->name, "Harbour");
        host.reloads = 0;
        chartInputState().SelectKind = 2;
        chartInputState().EditBusy = true;
        // The fake store answers by pick code. A pick with SelectKind 2 asks under 202, and codes
        // without an entry find nothing.
        FakeUserObjectStore::PickAnswer a;
        a.routeId = 12;
        store.picks[202] = a;
        for (int s = 1; s <= 3; ++s) store.addPoint(12, s);
        ASSERT_TRUE(PickForEditingClick(left(50, 50, synthetic)));
        // A synthetic left click stands for the right button. It loads the route in reverse and
        // adds " (Retour)" to the name, while an ordinary click keeps both order and name.
        EXPECT_EQ(RouteInStoredOrder(), !synthetic);
        EXPECT_EQ(host.reloads, 1);
        EXPECT_EQ(EditedRoute()->reload, 1);
        EXPECT_FALSE(chartInputState().EditBusy);
        EXPECT_EQ(chartInputState().SelectKind, 0);
        EXPECT_EQ(std::string(EditedRoute()->name), synthetic ? "Harbour (Retour)" : "Harbour");
    }
}

TEST_F(ObjectEditingTest, ARoutePickRepairsTheStoredNumbersWithAWarning) {
    chartInputState().SelectKind = 2;
    FakeUserObjectStore::PickAnswer a;
    a.routeId = 12;
    store.picks[202] = a;
    // Number 3 is left out, so the pick has to close the gap in the store and warn with the first
    // changed number.
    for (int s : {1, 2, 4, 5}) store.addPoint(12, s);
    ASSERT_TRUE(PickForEditingClick(left(50, 50)));
    EXPECT_EQ(store.sequencesOf(12), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], "Warning !|WP 3 is repaired. Check route onward from this wp!");
}

TEST_F(ObjectEditingTest, MovingAWaypointDeletesTheIndexLinesOfBothLegs) {
    storedRoute(7, 4, 3);
    indexLine(70, 7, 0);
    indexLine(71, 7, 1);   // leg 2-3: into the moved waypoint 3
    indexLine(72, 7, 2);   // leg 3-4: out of it
    indexLine(73, 8, 1);   // another route's
    // The click lies 2 pixels right of and 1 below the waypoint, so the grab works with a
    // tolerance. GrabbedPoint counts from 1, which makes slot 2 point 3.
    ASSERT_TRUE(EditRouteOrLineClick(left(302, 301)));   // grabs waypoint 3 (slot 2)
    EXPECT_EQ(objectEditState().GrabbedPoint, 3);
    pointer(320, 340);
    // The first click grabs and the second one drops at the cursor position. After that
    // GrabbedPoint is back at -1, ready for another grab.
    ASSERT_TRUE(EditRouteOrLineClick(left(320, 340)));
    EXPECT_EQ(objectEditState().GrabbedPoint, -1);
    EXPECT_EQ(indexLines(), (std::vector<std::uint32_t>{70, 73}));
    const R_typ& r = *EditedRoute();
    EXPECT_EQ(r.wp[2].pos, chartInputState().CursorPos);
    EXPECT_EQ(r.wp[2].screen_x, 320);
    UserPointRecord p;
    ASSERT_TRUE(store.ReadPointRecord(7, 3, p));
    EXPECT_EQ(p.latitude(), degreesToRecordUnits(nrm2deg(chartInputState().CursorPos.y)));
}

TEST_F(ObjectEditingTest, UnderTrackControlTheWaypointsAroundTheActiveLegCannotBeGrabbed) {
    storedRoute(7, 8, 3);
    objectEditState().EditUnderTrackControl = true;
    host.activeWp = 3;
    host.integrated = true;
    struct Case {
        int waypoint, apType;
        bool grabbed;
    };
    // With slot 3 active, slots 2 to 4 are locked. Autopilot type 2 locks one more ahead, so slot
    // 5 is free with type 0 and locked with type 2, while slot 6 is free even then.
    const Case cases[] = {{1, 0, true}, {2, 0, false}, {3, 0, false}, {4, 0, false},
                          {5, 0, true}, {5, 2, false}, {6, 2, true}};
    for (const Case& c : cases) {
        // Each case starts without a grabbed point, since a second click after a grab would drop
        // the point instead of testing the lock.
        objectEditState().GrabbedPoint = -1;
        host.apType = c.apType;
        ASSERT_TRUE(EditRouteOrLineClick(left(100 + 100 * c.waypoint, 300)));
        EXPECT_EQ(objectEditState().GrabbedPoint, c.grabbed ? c.waypoint + 1 : -1) << c.waypoint << " ap " << c.apType;
    }
    objectEditState().EditUnderTrackControl = false;
    objectEditState().GrabbedPoint = -1;
    // The same slot 3 that was locked above can be grabbed once editing is no longer under track
    // control.
    ASSERT_TRUE(EditRouteOrLineClick(left(400, 300)));
    EXPECT_EQ(objectEditState().GrabbedPoint, 4);
}

TEST_F(ObjectEditingTest, UnderTrackControlNoPointIsInsertedBeforeTheActiveWaypoint) {
    storedRoute(7, 6, 3);
    objectEditState().EditUnderTrackControl = true;
    host.activeWp = 3;
    FakeUserObjectStore::PickAnswer a;
    // Legs count from 0, so leg 2 runs from slot 2 to slot 3. The click at x = 350 is 50 pixels
    // from both waypoints, so the row goes by the leg and not by a waypoint.
    a.leg = 2;   // the leg into the active waypoint
    a.onLeg = true;
    store.picks[202] = a;
    ASSERT_TRUE(EditRouteOrLineClick(left(350, 320)));
    EXPECT_EQ(objectEditState().GrabbedPoint, -1);
    EXPECT_EQ(EditedRoute()->count, 6);
    store.picks[202].leg = 4;
    pointer(550, 320);
    ASSERT_TRUE(EditRouteOrLineClick(left(550, 320)));
    // Leg 4 joins slots 4 and 5. The new waypoint takes slot 5 and is grabbed at once, shown as 6
    // because GrabbedPoint counts from 1.
    EXPECT_EQ(objectEditState().GrabbedPoint, 6);
    EXPECT_EQ(EditedRoute()->count, 7);
    EXPECT_EQ(store.sequencesOf(7).size(), 7u);
}

TEST_F(ObjectEditingTest, ARightClickRemovesTheWaypointUnderThePointer) {
    storedRoute(7, 4, 3);
    host.selected = 3;
    ASSERT_TRUE(RemovePointsClick(right(203, 298)));
    EXPECT_EQ(EditedRoute()->count, 3);
    // The selection stood on slot 3, behind the removed slot 1, so it moves down to 2 and keeps
    // pointing at the same waypoint.
    EXPECT_EQ(host.selected, 2);
    EXPECT_EQ(store.sequencesOf(7), (std::vector<int>{1, 2, 3}));
    // The former slot 2 has moved into slot 1 together with its screen position, so a later click
    // at x = 300 still finds it.
    EXPECT_EQ(EditedRoute()->wp[1].screen_x, 300);
}

TEST_F(ObjectEditingTest, TwoClickShapesIgnoreASecondClickOnTheFirst) {
    ChartInputState& in = chartInputState();
    in.EditBusy = true;
    in.LineOperation = 2;
    in.LineKind = 2;   // circle
    objectEditState().LineColour = 5;
    pointer(100, 100);
    ASSERT_TRUE(TwoClickShapeClick(left(100, 100)));
    // Three pixels across and four down is too close to the first click. It is swallowed without
    // ending the shape, so the next click at x = 160 can still complete the circle.
    pointer(103, 104);
    ASSERT_TRUE(TwoClickShapeClick(left(103, 104)));
    EXPECT_EQ(store.countOfKind(kObjectCircle), 0);
    pointer(160, 100);
    ASSERT_TRUE(TwoClickShapeClick(left(160, 100)));
    ASSERT_EQ(store.countOfKind(kObjectCircle), 1);
    const UserObjectRecord& c = store.objects.begin()->second;
    EXPECT_EQ(c.type(), 5);
    EXPECT_GT(c.length(), 0);
    // The point count returns to 0 after the second accepted click, so the next click begins a new
    // circle.
    EXPECT_EQ(in.EditPointCount, 0);
    EXPECT_EQ(host.shownProperties.size(), 1u);
}

TEST_F(ObjectEditingTest, ADeletePickDeletesOneObject) {
    chartInputState().DeleteMode = 3;
    FakeUserObjectStore::PickAnswer a;
    a.record.setKind(kObjectCircle);
    a.record.setId(55);
    store.objects[std::make_pair(kObjectCircle, 55)] = a.record;
    store.picks[306] = a;
    ASSERT_TRUE(DeletePickClick(left(10, 10)));
    // The kinds are tried one after another. Code 303 finds nothing, 306 finds the circle and the
    // search stops there, so one click removes at most one object.
    EXPECT_EQ(store.pickCodes, (std::vector<int>{303, 306}));
    EXPECT_EQ(store.countOfKind(kObjectCircle), 0);
    EXPECT_FALSE(chartInputState().PickFound);
}

TEST_F(ObjectEditingTest, PlacingAndMovingASymbol) {
    ChartInputState& in = chartInputState();
    in.SymbolPlacing = true;
    objectEditState().SymbolCode = 12;
    objectEditState().SymbolColour = 3;
    pointer(70, 80);
    ASSERT_TRUE(PlacePointMarkClick(left(70, 80)));
    ASSERT_EQ(store.countOfKind(kObjectSymbol), 1);
    // The mark just placed is the only object in the store, so the first entry supplies its id.
    const std::uint32_t id = store.objects.begin()->first.second;

    in.SymbolPlacing = false;
    in.SymbolMoving = true;
    FakeUserObjectStore::PickAnswer a;
    a.record = store.objects.begin()->second;
    store.picks[405] = a;
    ASSERT_TRUE(MoveSymbolClick(left(70, 80)));
    // The first click only picks the symbol up and remembers its id. The second click drops it and
    // sets the id back to 0, which means that no symbol is being moved.
    EXPECT_EQ(objectEditState().MovingSymbolId, id);
    store.picks.clear();   // nothing under the drop point
    objectEditState().SymbolColour = 6;
    pointer(200, 90);
    ASSERT_TRUE(MoveSymbolClick(left(200, 90)));
    EXPECT_EQ(objectEditState().MovingSymbolId, 0u);
    const UserObjectRecord& moved = store.objects[std::make_pair(kObjectSymbol, id)];
    // The colour selected at the moment of the drop is applied too, so moving a symbol can also
    // recolour it.
    EXPECT_EQ(moved.type(), 6);
    EXPECT_EQ(moved.firstLatitude(), degreesToRecordUnits(nrm2deg(in.CursorPos.y)));
}

TEST_F(ObjectEditingTest, CheckWaypointRangeClicks) {
    class Host : public RouteEditingHost {
    public:
        Host() { setRouteEditingHost(this); }
        ~Host() override { setRouteEditingHost(nullptr); }
        int CheckWpFrom() const override { return from; }
        int CheckWpTo() const override { return to; }
        void SetCheckWpRange(int f, int t) override { from = f, to = t; }
        void ShowCheckWpPanel(bool s) override { shown = s; }
        int from = -1, to = -1;
        bool shown = false;
    } re;
    storedRoute(7, 8, 1);
    host.selected = 2;
    struct Step {
        int waypoint, from, to;
        bool shown;
    };
    // The range starts at the selected waypoint 2. A click on 5 makes it 2 to 5 and 7 stretches
    // it. Clicking 0, before the start, moves the start, and 6 then pulls the end back. A second
    // click on the end clears the range and hides the panel.
    const Step steps[] = {{5, 2, 5, true}, {7, 2, 7, true}, {0, 0, 7, true}, {6, 0, 6, true}, {6, -1, -1, false}};
    for (const Step& s : steps) {
        ASSERT_TRUE(CheckWaypointRangeClick(right(100 + 100 * s.waypoint, 300)));
        EXPECT_EQ(re.from, s.from) << s.waypoint;
        EXPECT_EQ(re.to, s.to) << s.waypoint;
        EXPECT_EQ(re.shown, s.shown);
    }
}

TEST_F(ObjectEditingTest, AClickOnTheMonitoredRouteSelectsAWaypointAheadOnly) {
    storedRoute(7, 6, 1);
    host.activeWp = 3;
    ASSERT_TRUE(MonitoredRouteWaypointClick(left(200, 300)));   // waypoint 1: behind
    EXPECT_EQ(host.selected, -1);
    ASSERT_TRUE(MonitoredRouteWaypointClick(left(500, 300)));
    // Slot 4 lies ahead of the active slot 3 and is accepted. Slot 1 has been passed already and
    // left the selection at -1.
    EXPECT_EQ(host.selected, 4);
    EXPECT_EQ(objectEditState().SecondSelectedWaypoint, 4);
}

TEST_F(ObjectEditingTest, TheTrackColourPickRecoloursThePickedTrack) {
    UserObjectRecord track;
    track.setKind(kObjectTrack);
    track.setId(31);
    track.setType(1);
    store.objects[std::make_pair(kObjectTrack, 31)] = track;
    chartInputState().TrackColourPick = true;
    objectEditState().TrackColour = 5;
    // With no answer stored for code 401, the click is consumed but no track changes colour.
    ASSERT_TRUE(TrackColourClick(left(10, 10)));   // nothing under the pointer
    EXPECT_EQ(store.objects[std::make_pair(kObjectTrack, 31)].type(), 1);
    FakeUserObjectStore::PickAnswer a;
    a.record = track;
    store.picks[401] = a;
    ASSERT_TRUE(TrackColourClick(left(10, 10)));
    EXPECT_EQ(store.objects[std::make_pair(kObjectTrack, 31)].type(), 5);
    EXPECT_FALSE(chartInputState().PickFound);
}

// ---- the track cut ------------------------------------------------------------------------------------------

// A stored track of six points 0.01 degree apart eastward on 59 N (about 0.31 NM per leg), with a name, a
// colour, the object's info text and an info text on point 4.
class TrackCutTest : public ObjectEditingTest {
protected:
    static constexpr std::uint32_t kTrack = 31;
    static constexpr std::int32_t kLat = 59 * 600000;
    // One leg is 6000 units of 1/600000 degree, which is 0.01 degree. Point 6 therefore lies 30000
    // units east of point 1.
    static std::int32_t lonOf(int point) { return 10 * 600000 + (point - 1) * 6000; }
    // The chart position of point `point` moved by `eastUnits` (1/600000 degree).
    static GeoPoint near(int point, int eastUnits = 0) {
        return GeoPoint{deg2nrm((lonOf(point) + eastUnits) / 600000.0), deg2nrm(kLat / 600000.0)};
    }
    void SetUp() override {
        ObjectEditingTest::SetUp();
        UserObjectRecord track;
        track.setKind(kObjectTrack);
        track.setId(kTrack);
        track.setFirstLatitude(kLat);
        track.setFirstLongitude(lonOf(1));
        track.setLastLatitude(kLat);
        track.setLastLongitude(lonOf(6));
        track.setCreationTime(1000);
        track.setType(3);
        track.setPointCount(6);
        // Lengths count tenths of a nautical mile: five legs of about 0.309 NM make 1.545 NM,
        // stored as 15.
        track.setLength(15);
        track.setName("Passage");
        store.objects[std::make_pair(kObjectTrack, kTrack)] = track;
        for (int i = 1; i <= 6; ++i) {
            store.addPoint(kTrack, i, kLat, lonOf(i));
            store.points[{kTrack, i}].setTime(std::uint32_t(1000 + 60 * i));
        }
        // Sequence 0 holds the text of the object itself, and higher numbers hold the texts of
        // single points.
        store.infos[{kTrack, 0}] = "trip";
        store.infos[{kTrack, 4}] = "pilot";
    }
    [[nodiscard]] UserObjectRecord record(std::uint32_t id) { return store.objects[std::make_pair(kObjectTrack, id)]; }
    [[nodiscard]] std::vector<std::int32_t> longitudes(std::uint32_t id) const {
        std::vector<std::int32_t> out;
        for (const auto& [key, p] : store.points)
            if (key.first == id) out.push_back(p.longitude());
        return out;
    }
};

TEST_F(TrackCutTest, TheTrackIsCutAtTheNearestPointAndBothPartsMeetThere) {
    std::uint32_t id = 0;
    // 1500 of the 6000 units in a leg leave point 3 as the nearest. The cut falls on that stored
    // point and no new position is worked out between two points.
    ASSERT_EQ(CutTrack(kTrack, near(3, 1500), &id), TrackCutResult::Cut);   // a quarter leg past point 3
    ASSERT_NE(id, 0u);
    ASSERT_NE(id, kTrack);
    EXPECT_EQ(store.sequencesOf(kTrack), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(longitudes(kTrack), (std::vector<std::int32_t>{lonOf(1), lonOf(2), lonOf(3)}));
    EXPECT_EQ(store.sequencesOf(id), (std::vector<int>{1, 2, 3, 4}));
    // Point 3 closes the old track and also opens the new one, so six points become 3 + 4 and no
    // gap shows between the parts.
    EXPECT_EQ(longitudes(id), (std::vector<std::int32_t>{lonOf(3), lonOf(4), lonOf(5), lonOf(6)}));
    EXPECT_EQ((store.points[{id, 1}].time()), 1180u) << "the points keep their own values";

    const UserObjectRecord head = record(kTrack), tail = record(id);
    EXPECT_EQ(head.pointCount(), 3);
    EXPECT_EQ(head.lastLongitude(), lonOf(3));
    EXPECT_EQ(head.length(), 6);   // two legs of 0.309 NM, in 0.1 NM
    EXPECT_EQ(tail.pointCount(), 4);
    EXPECT_EQ(tail.length(), 9);
    EXPECT_EQ(tail.firstLongitude(), lonOf(3));
    EXPECT_EQ(tail.lastLongitude(), lonOf(6));
    // The new track dates from its own first point, 1000 + 60 * 3 = 1180, and not from the start
    // of the original.
    EXPECT_EQ(tail.creationTime(), 1180u);
    EXPECT_EQ(tail.name(), "Passage");
    EXPECT_EQ(tail.type(), 3);

    EXPECT_EQ((store.infos[{id, 0}]), "trip");
    // Point numbers restart at the cut: 4 - 3 + 1 = 2, and the text follows its point into the new
    // track.
    EXPECT_EQ((store.infos[{id, 2}]), "pilot") << "point 4 is the new track's second point";
    EXPECT_EQ((store.infos.count({kTrack, 4})), 0u);
    EXPECT_EQ((store.infos[{kTrack, 0}]), "trip");
}

TEST_F(TrackCutTest, ACutThatCannotBeMadeOrStoredLeavesTheTrackAsItWas) {
    struct Case {
        const char* what;
        GeoPoint at;
        bool refuseObject;
        int pointAdds;
        bool refuseRewrite;
        TrackCutResult result;
    };
    const Case cases[] = {
        {"at the first point", near(1, -3000), false, -1, false, TrackCutResult::AtEnd},
        {"at the last point", near(6, 100), false, -1, false, TrackCutResult::AtEnd},
        {"the new track refused", near(3), true, -1, false, TrackCutResult::Refused},
        {"the third new point refused", near(3), false, 2, false, TrackCutResult::Refused},
        {"the shortened track refused", near(3), false, -1, true, TrackCutResult::Refused},
    };
    // Whole copies of the three tables are compared after each case, so a half-finished cut that
    // leaves one extra point or loses one text is noticed.
    const auto objects = store.objects;
    const auto points = store.points;
    const auto infos = store.infos;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three controls are set in each pass, so the refusal of one case cannot linger into
        // the next. When pointAdds is 2, two new points have been stored before the third is
        // refused, and both must be taken back.
        store.refuseAll = c.refuseObject;
        store.pointAddsLeft = c.pointAdds;
        store.refuseRewrite = c.refuseRewrite;
        EXPECT_EQ(CutTrack(kTrack, c.at), c.result);
        EXPECT_TRUE(store.objects == objects);
        EXPECT_TRUE(store.points == points);
        EXPECT_TRUE(store.infos == infos);
        EXPECT_FALSE(TrackCutMessage(c.result).empty());
    }
    EXPECT_EQ(CutTrack(77, near(3)), TrackCutResult::NoTrack);
}

TEST_F(TrackCutTest, CuttingTheTrackBeingRecordedLetsTheRecordingGoOnInTheNewPart) {
    store.runningTrack = kTrack;
    // A point count of 0 marks a track that is still being recorded. The cut therefore has to work
    // from the stored points and not from this number.
    store.objects[std::make_pair(kObjectTrack, kTrack)].setPointCount(0);   // the recording keeps it open
    std::uint32_t id = 0;
    ASSERT_EQ(CutTrack(kTrack, near(4), &id), TrackCutResult::Cut);
    EXPECT_EQ(store.runningTrack, id);
    // Points 4 to 6 become 1 to 3 of the new track, so the recording goes on after number 3, with
    // two legs of 0.309 NM already run.
    EXPECT_EQ(store.runningLastSequence, 3);
    EXPECT_NEAR(store.runningLengthNm, 0.618, 0.01);
    EXPECT_EQ(record(id).pointCount(), 0);
    EXPECT_EQ(record(kTrack).pointCount(), 4) << "the finished part is closed";
}

TEST_F(TrackCutTest, TheCutClickCutsThePickedTrackOrSaysWhyNot) {
    chartInputState().TrackCutPick = true;
    pointer(10, 10);
    ASSERT_TRUE(TrackCutClick(left(10, 10)));   // no track under the pointer
    EXPECT_EQ(store.countOfKind(kObjectTrack), 1);
    EXPECT_TRUE(host.warnings.empty());

    FakeUserObjectStore::PickAnswer a;
    a.record = record(kTrack);
    store.picks[401] = a;
    // The cursor is placed on the last point, where a cut would leave nothing to split off. The
    // track is found but the cut is turned down with a message.
    chartInputState().CursorPos = near(6);
    ASSERT_TRUE(TrackCutClick(left(10, 10)));
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], std::string("Track cut|") + TrackCutMessage(TrackCutResult::AtEnd));
    EXPECT_EQ(store.countOfKind(kObjectTrack), 1);

    const int redraws = host.redraws;
    chartInputState().CursorPos = near(2);
    ASSERT_TRUE(TrackCutClick(left(10, 10)));
    EXPECT_EQ(store.countOfKind(kObjectTrack), 2);
    // The cut at point 2 leaves two points in the old track, which is the shortest head a cut can
    // produce.
    EXPECT_EQ(store.sequencesOf(kTrack), (std::vector<int>{1, 2}));
    EXPECT_GT(host.redraws, redraws);
    EXPECT_EQ(host.warnings.size(), 1u);
    EXPECT_FALSE(chartInputState().PickFound);
    EXPECT_TRUE(chartInputState().TrackCutPick) << "the cut stays armed until the right button or the Track button";
    EXPECT_FALSE(TrackCutClick(right(10, 10)));
}

TEST_F(ObjectEditingTest, PickingALineForEditingTakesItsColour) {
    UserObjectRecord line;
    line.setKind(kObjectLineOrArea);
    line.setId(44);
    // The tens digit names the set and the last digit the colour, so type 13 gives line colour 3.
    line.setType(13);   // an area of the alternative set in green
    store.objects[std::make_pair(kObjectLineOrArea, 44)] = line;
    chartInputState().SelectKind = 3;
    chartInputState().LineOperation = 3;
    FakeUserObjectStore::PickAnswer a;
    a.lineId = 44;
    // SelectKind 3 asks for a line under code 203, where a route pick with SelectKind 2 uses 202.
    store.picks[203] = a;
    ASSERT_TRUE(PickForEditingClick(left(10, 10)));
    EXPECT_EQ(objectEditState().LineColour, 3);
    EXPECT_EQ(objectEditState().EditedObjectId, 44u);
    EXPECT_EQ(chartInputState().SelectKind, 0);
}

}  // namespace
}  // namespace orveld
