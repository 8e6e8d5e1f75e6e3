// The route editor's waypoint grid driven with the key, mouse and wheel events of its window, over a
// route stored in a real object database.
#include "UserDataTestSupport.h"

#include "chartprogram/userobjects/OnScreenKeyboard.h"
#include "chartprogram/userobjects/RoutePointNumbers.h"
#include "chartprogram/userobjects/UserObjectsService.h"
#include "chartprogram/userobjects/tests/RouteEditingTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace testsupport;

constexpr std::uint32_t kRoute = 601;

// Grid row n shows buffer slot r.wp[n-1], which in stored order is point n in the database, so the
// tests check both places after an edit. The columns used here are 1 leg kind, 2 latitude, 3
// longitude, 4 leg length, 6 speed, 7 lane, 8 turn radius, 9 rate of turn, 11 delay and 12 remark.
// Speeds are held in tenths of a knot, lanes and radii in hundredths of a nautical mile, delays in
// minutes.
class RouteEditor : public UserDataFixture {
protected:
    void SetUp() override {
        // The base fixture goes first here and last in TearDown, so the models are reset while it
        // is still set up.
        UserDataFixture::SetUp();
        resetRouteEditingModels();
        setUserObjects(&service);
    }
    void TearDown() override {
        // The service is a member of the fixture and dies with it, so the global pointer has to be
        // cleared before that.
        setUserObjects(nullptr);
        resetRouteEditingModels();
        UserDataFixture::TearDown();
    }
    static WpDlgModel& ed() { return wpDlgModel(); }

    // Four waypoints along 10 E, default speed 10 kn; the editor shown with position editing on.
    R_typ& showRoute(bool editPositions = true) {
        // The numbers after the name are the safety stamp, then the default lane 0.20 NM, radius
        // 0.30 NM and speed 10.0 kn. The points carry no leg values of their own, so the cells
        // fall back on these.
        storeRoute(kRoute, {{10.0, 59.0}, {10.0, 59.5}, {10.0, 60.0}, {10.0, 60.5}}, "Fjord", 0, 20, 30, 100);
        R_typ& r = load(kRoute);
        // This plays the route edit button of the main window. Tests that change only leg values
        // or remarks can pass false.
        fake.tools.routeEditButtonDown = editPositions;
        ed().FormShow();
        return r;
    }
    // Types `text` into cell (col, row) and presses Enter, as the in-place editor does.
    void type(int col, int row, const std::string& text) {
        // A refused cell ends this helper only: the assertion returns from type(), and the calling
        // test runs on with the failure recorded.
        ASSERT_TRUE(ed().GridSelectCell(col, row)) << col << "," << row;
        (void)ed().GridGetEditText(col, row);
        // The whole text is handed over at once, and a single key press with its last character
        // stands for the typing. For "12,5" the keys are '5' and then Enter. An empty text has no
        // last character, so '0' is sent instead.
        ed().GridSetEditText(col, row, text);
        (void)ed().GridKeyPress(text.empty() ? '0' : text.back());
        ed().GridKeyPress('\r');
    }
    // Reads the record afresh from the database, so it shows what was really stored and not what
    // the buffer holds. Sequence numbers start at 1, one above the buffer slot.
    UserPointRecord point(std::uint16_t sequence) {
        UserPointRecord p;
        EXPECT_TRUE(userObjects().ReadPointRecord(kRoute, sequence, p)) << sequence;
        return p;
    }

    UserObjectsService service;
    FakeRouteEditingHost fake;
};

TEST_F(RouteEditor, GridShowsTheRouteWithDefaultsInGrey) {
    const R_typ& r = showRoute();
    // One heading row and four waypoints.
    ASSERT_EQ(ed().RowCount(), 5);
    EXPECT_EQ(ed().Cell(0, 1), "1");
    EXPECT_EQ(ed().Cell(2, 2), GridLatitudeText(degreesToRecordUnits(59.5)));
    // The point's own speed is 0, which means the route default: 100 tenths, shown as 10.0 kn and
    // drawn grey further down.
    EXPECT_EQ(ed().Cell(6, 2), "10.0 kn");
    // The route makes no turn at its first waypoint, so the radius cell shows dashes.
    EXPECT_EQ(ed().Cell(8, 1), "---");
    EXPECT_EQ(ed().Cell(4, 4), "---");   // no leg after the last waypoint
    EXPECT_EQ(ed().Cell(4, 1), "30.1 NM");   // half a degree of latitude at 59 N on the ellipsoid
    EXPECT_TRUE(ed().GridDrawCell(6, 2).greyText);
    EXPECT_TRUE(ed().GridDrawCell(1, 4).dashes);
    EXPECT_GE(ed().GridDrawCell(1, 1).icon, 0);
    EXPECT_EQ(ed().udSpd.position, r.def_speed);
    EXPECT_NE(ed().caption.find("Fjord"), std::string::npos) << ed().caption;
}

TEST_F(RouteEditor, HemisphereLetterAppliesAtOnceAndStoresTheExactPosition) {
    R_typ& r = showRoute();
    ASSERT_TRUE(ed().GridSelectCell(2, 2));
    (void)ed().GridGetEditText(2, 2);
    // \xB0 is the degree sign as a single Latin-1 byte. The space after it also ends the hex
    // escape, which would otherwise take in the digits that follow.
    ed().GridSetEditText(2, 2, " 45\xB0 30.500' S");
    // The hemisphere letter completes the coordinate, so the answer asks for the key to go through
    // and for an Enter to follow. The test then plays that Enter itself.
    EXPECT_EQ(ed().GridKeyPress('s'), WpDlgModel::KeyAction::PassThenEnter);
    EXPECT_EQ(ed().GridKeyPress('\r'), WpDlgModel::KeyAction::Swallow);
    // The last three digits are thousandths of a minute, hence the division by 60000. The small
    // constant is added to the magnitude before the sign: 45 + 0.5 + 0.008333 + 0.000008 gives
    // about -45.508341.
    const double expected = -(45 + 30.0 / 60 + 500.0 / 60000 + 0.000008);
    EXPECT_EQ(r.wp[1].pos.y, deg2nrm(expected));
    // The expected value takes the same trip through normalised units as the edited one, so both
    // round alike and can be compared exactly.
    EXPECT_EQ(point(2).latitude(), degreesToRecordUnits(nrm2deg(deg2nrm(expected))));
    EXPECT_LT(point(2).latitude(), 0);
    EXPECT_EQ(ed().selCol, 3);   // Enter on the latitude goes on to the longitude
    double degrees = 0;
    ASSERT_TRUE(ReadGridCoordinate(" 45\xB0 30.500' N", false, degrees));
    EXPECT_DOUBLE_EQ(degrees, 45 + 30.0 / 60 + 500.0 / 60000 + 0.000008);
}

TEST_F(RouteEditor, PositionsBeyondTheEarthAreRefusedAndMarked) {
    R_typ& r = showRoute();
    const GeoPoint before = r.wp[1].pos;
    // Each text is well formed but wrong in one way: a latitude above 90, a longitude above 180,
    // minutes above 59, and a latitude letter in the longitude column.
    for (auto [col, text] : {std::pair{2, " 95\xB0 00.000' N"}, std::pair{3, "181\xB0 00.000' E"},
                             std::pair{2, " 45\xB0 61.000' N"}, std::pair{3, "010\xB0 00.000' N"}}) {
        type(col, 2, text);
        EXPECT_EQ(r.wp[1].pos, before) << text;
        EXPECT_TRUE(ed().GridDrawCell(col, 2).marked) << text;
    }
    // Typing again clears the mark.
    ed().GridSetEditText(3, 2, "010\xB0 00.000' E");
    // The new text alone removes the mark. No Enter was pressed, so nothing has been applied yet.
    EXPECT_FALSE(ed().GridDrawCell(3, 2).marked);
    EXPECT_EQ(point(2).latitude(), degreesToRecordUnits(59.5));
}

TEST_F(RouteEditor, SpeedLaneRadiusAndDelayAreStoredWithThePoint) {
    R_typ& r = showRoute(false);
    // A comma is taken as the decimal separator just like a point, so this becomes 125 tenths of a
    // knot.
    type(6, 2, "12,5");
    type(7, 2, "0.35");
    type(11, 2, "15");
    EXPECT_EQ(r.wp[1].speed, 125);
    EXPECT_EQ(r.wp[1].lane, 35);
    EXPECT_EQ(r.wp[1].delay, 15);
    const UserPointRecord p = point(2);
    EXPECT_EQ(p.legSpeed(), 125);
    EXPECT_EQ(p.lane(), 35);
    EXPECT_EQ(p.delay(), 15);
    // At least one write request for each of the three edits; further ones do no harm.
    EXPECT_GE(fake.routeFileWrites, 3);
    EXPECT_EQ(ed().Cell(11, 2), "15 min");
    EXPECT_FALSE(ed().GridDrawCell(6, 2).greyText);
}

TEST_F(RouteEditor, RadiusBelowTheMinimumWarnsAndKeepsTheOldValue) {
    settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{1});
    // The minimum is 0.20 NM in the radius's own unit, so 0.10 (10) falls below it and 0.25 (25)
    // passes.
    settingsImage().set(SettingsFields::tc_radius_min, std::uint8_t{20});
    R_typ& r = showRoute(false);
    // 40 differs from the route default of 30 and from both typed values, so a kept value cannot
    // be mistaken for a fallback.
    r.wp[1].turn_radius = 40;
    type(8, 2, "0.10");
    EXPECT_EQ(r.wp[1].turn_radius, 40);
    EXPECT_FALSE(boxes.empty());
    type(8, 2, "0.25");
    EXPECT_EQ(r.wp[1].turn_radius, 25);
}

TEST_F(RouteEditor, RateOfTurnGivesTheRadiusAtTheLegSpeed) {
    R_typ& r = showRoute(false);
    type(9, 2, "30.0");
    // The leg has no speed of its own, so the default counts. 10 kn is 0.1667 NM a minute and 30
    // degrees is 0.5236 radians; the quotient is 0.318 NM, rounded to 32 hundredths.
    EXPECT_EQ(r.wp[1].turn_radius, 32);   // 10 kn at 30 degrees a minute
    type(9, 2, "0");
    // A rate of 0 would mean an endless radius, so the old one has to stay.
    EXPECT_EQ(r.wp[1].turn_radius, 32);   // no rate, no new radius
}

TEST_F(RouteEditor, RightClickTogglesDefaultAndExplicit) {
    R_typ& r = showRoute(false);
    ASSERT_EQ(r.wp[1].speed, 0);
    // Button 1 is the right one here and 0 the left. The first click writes the default into the
    // point as its own value, the second puts back 0, which means the default again.
    ed().GridMouseDown(1, 6, 2);
    EXPECT_EQ(r.wp[1].speed, r.def_speed);
    EXPECT_EQ(point(2).legSpeed(), r.def_speed);
    ed().GridMouseDown(1, 6, 2);
    EXPECT_EQ(r.wp[1].speed, 0);
    EXPECT_EQ(point(2).legSpeed(), 0);
    ed().GridMouseDown(1, 8, 3);
    EXPECT_EQ(r.wp[2].turn_radius, r.def_turn);
}

TEST_F(RouteEditor, LegIconMakesOnlyLongLegsGreatCircles) {
    // A minute of latitude is about one nautical mile, so along the meridian the legs come to
    // roughly 250 and 350 NM, one on each side of the length limit.
    storeRoute(kRoute, {{10.0, 10.0}, {10.0, 10 + 250 / 60.0}, {10.0, 10 + 600 / 60.0}}, "Ocean", 0, 20, 30, 100);
    R_typ& r = load(kRoute);
    r.state = 3;
    ed().FormShow();
    // A click is a press and a release on the same cell, so both events are sent.
    const auto click = [](int row) {
        ed().GridMouseDown(0, 1, row);
        ed().GridMouseUp(0, 1, row);
    };
    click(1);   // 250 NM
    EXPECT_EQ(r.wp[0].leg_kind, 0);
    click(2);   // 350 NM
    EXPECT_EQ(r.wp[1].leg_kind, 1);
    EXPECT_EQ(point(2).legKind(), 1);
    click(2);
    EXPECT_EQ(r.wp[1].leg_kind, 0);
    EXPECT_EQ(point(2).legKind(), 0);
}

TEST_F(RouteEditor, InsertAndDeleteGoThroughTheRenumberingAndNeverOnRowOne) {
    R_typ& r = showRoute();
    ed().editCol = 2;
    ed().editRow = 1;
    // 45 and 46 are the virtual key codes of Insert and Delete. The row is taken from editRow, and
    // on row 1 the keys are turned down before the host is asked, so its list stays empty.
    EXPECT_FALSE(ed().GridKeyDown(45));
    EXPECT_FALSE(ed().GridKeyDown(46));
    EXPECT_TRUE(fake.renumbered.empty());
    EXPECT_EQ(r.count, 4);

    ed().editRow = 3;
    fake.renumberAnswer = false;   // nothing renumbered: the buffer stays
    // The key counts as handled even though the host refused. The count must not change then, or
    // the buffer would hold a waypoint the database lacks.
    EXPECT_TRUE(ed().GridKeyDown(45));
    EXPECT_EQ(r.count, 4);
    fake.renumberAnswer = true;
    const GeoPoint a = r.wp[1].pos, b = r.wp[2].pos;
    EXPECT_TRUE(ed().GridKeyDown(45));
    EXPECT_EQ(r.count, 5);
    // The new waypoint takes slot 2, the place of row 3, and lies halfway between the old rows 2
    // and 3. The mean is taken in normalised units, not in degrees.
    EXPECT_EQ(r.wp[2].pos.y, (a.y + b.y) / 2);
    // The refused insertion was recorded too, so the accepted one is the second entry.
    ASSERT_EQ(fake.renumbered.size(), 2u);
    EXPECT_EQ(fake.renumbered.back(), (std::pair{2, true}));
    // Row 3 is still the edited row, so this removes the waypoint just inserted.
    EXPECT_TRUE(ed().GridKeyDown(46));
    EXPECT_EQ(r.count, 4);
    EXPECT_EQ(fake.renumbered.back(), (std::pair{2, false}));
}

TEST_F(RouteEditor, WheelStepsTheSelectedValue) {
    R_typ& r = showRoute(false);
    ASSERT_TRUE(ed().GridSelectCell(6, 2));
    // 120 is one notch of the wheel. The point has no speed of its own, so the step starts from
    // the default: 100 becomes 101, and two notches back give 99.
    ed().GridMouseWheel(120);
    EXPECT_EQ(r.wp[1].speed, 101);
    EXPECT_EQ(ed().Cell(6, 2), "10.1 kn");
    ed().GridMouseWheel(-120);
    ed().GridMouseWheel(-120);
    EXPECT_EQ(r.wp[1].speed, 99);
    // Wheel steps change the buffer at once but reach the database only when the cell is left.
    ASSERT_TRUE(ed().GridSelectCell(11, 3));   // applies the pending speed
    EXPECT_EQ(point(2).legSpeed(), 99);
    ed().GridMouseWheel(-120);
    EXPECT_EQ(r.wp[2].delay, 0);   // never below 0
}

TEST_F(RouteEditor, TabWalksTheEditableColumns) {
    showRoute();
    ASSERT_TRUE(ed().GridSelectCell(2, 2));
    ed().DialogKeyTab();
    // With position editing on, the walk takes in columns 2 and 3, then skips 4 and 5, which are
    // not edited.
    EXPECT_EQ(ed().selCol, 3);
    ed().DialogKeyTab();
    EXPECT_EQ(ed().selCol, 6);
    ASSERT_TRUE(ed().GridSelectCell(11, 2));
    ed().DialogKeyTab();
    // Column 11 ends the walk, and the next Tab starts at column 2 of the row below. With Shift
    // held the same step is made backwards.
    EXPECT_EQ(ed().selCol, 2);
    EXPECT_EQ(ed().selRow, 3);
    ed().shiftDown = true;
    ed().DialogKeyTab();
    EXPECT_EQ(ed().selCol, 11);
    EXPECT_EQ(ed().selRow, 2);
}

TEST_F(RouteEditor, DefaultEditsWaitForTheDigitAfterASeparator) {
    R_typ& r = showRoute();
    ed().DefaultEditKeyUp(WpDlgModel::kSpeed, "12.");
    // Applied at once, "12." would already set 120 and disturb a user who is on the way to 12.5.
    EXPECT_EQ(r.def_speed, 100);
    ed().DefaultEditKeyUp(WpDlgModel::kSpeed, "12,5");
    EXPECT_EQ(r.def_speed, 125);
    EXPECT_EQ(settingsImage().get(SettingsFields::wp_spd_std), 125);
    EXPECT_TRUE(ed().defaultsChanged);
    ed().FillGrid(true);   // the defaults go to point 1
    EXPECT_EQ(point(1).defaultSpeed(), 125);
    // The edit's text is left alone while typing; the pause rewrites it from the up-down.
    EXPECT_EQ(ed().edSpd, "12,5");
    clock.advanceMs(1000);
    ed().RewriteEdits();
    // The text is rebuilt from the value 125 and so comes back with a point, whichever separator
    // was typed.
    EXPECT_EQ(ed().edSpd, "12.5");
}

TEST_F(RouteEditor, ZoneWheelStopsAtTwelve) {
    showRoute();
    // The form passes the wheel to the edit that has the focus, so this picks the zone.
    ed().focusedEdit = WpDlgModel::kZone;
    ed().udEta.Set(11);
    ed().FormMouseWheel(120);
    EXPECT_EQ(ed().udEta.position, 12);
    ed().FormMouseWheel(120);
    EXPECT_EQ(ed().udEta.position, 12);
    // Zones can be negative, so the stored byte is read back as a signed one.
    EXPECT_EQ(std::int8_t(settingsImage().get(SettingsFields::wp_t_eta)), 12);
    clock.advanceMs(1000);
    ed().RewriteEdits();
    EXPECT_EQ(ed().edEta, " +12");
}

TEST_F(RouteEditor, HidingStampsTheRouteOnlyAfterAnEdit) {
    showRoute(false);
    // Reads the record anew at each call, since the stamp is written to the database when the form
    // is hidden.
    const auto created = [] {
        UserObjectRecord rec;
        EXPECT_TRUE(userObjects().ReadObjectRecord(kObjectRoute, kRoute, rec));
        return rec.creationTime();
    };
    // Ten minutes pass, so a stamp written by mistake would differ from the original time.
    now = kNow + 600;
    ed().FormHide();
    EXPECT_EQ(created(), std::uint32_t(kNow));
    ed().FormShow();
    type(6, 2, "9");
    ed().FormHide();
    EXPECT_EQ(created(), std::uint32_t(kNow + 600));
}

TEST_F(RouteEditor, RemarkOnTheFirstWaypointKeepsTheRouteTags) {
    showRoute(false);
    // The lines with {FR} and {TO} belong to the route as a whole, and the one with {IM} to its
    // waypoint. An edit of the remark may replace only the text after them.
    ASSERT_TRUE(userObjects().WriteInfoText(kRoute, 1, "{FR}Bergen\r\n{TO}Oslo\r\nold text"));
    ASSERT_TRUE(userObjects().WriteInfoText(kRoute, 2, "{IM}/tmp/p.jpg\r\nbuoy"));
    // Column 12 opens the properties dialog rather than an editor: type through the model directly.
    for (auto [row, text] : {std::pair{1, "Pilot"}, std::pair{2, "Anchor"}}) {
        (void)ed().GridGetEditText(12, row);
        ed().GridSetEditText(12, row, text);
        (void)ed().GridKeyPress('t');
        ed().GridKeyPress('\r');
    }
    std::string stored;
    ASSERT_TRUE(userObjects().ReadInfoText(kRoute, 1, stored));
    EXPECT_EQ(stored, "{FR}Bergen\r\n{TO}Oslo\r\nPilot");
    ASSERT_TRUE(userObjects().ReadInfoText(kRoute, 2, stored));
    EXPECT_EQ(stored, "{IM}/tmp/p.jpg\r\nAnchor");
    // The grid shows the remark without the tag lines that are still stored in front of it.
    EXPECT_EQ(ed().Cell(12, 1), "Pilot");
}

TEST_F(RouteEditor, ReversedRouteStoresTheLegOnThePointBefore) {
    storeRoute(kRoute, {{10.0, 59.0}, {10.0, 59.5}, {10.0, 60.0}}, "Back", 0, 20, 30, 100);
    R_typ& r = load(kRoute, false);
    ed().FormShow();
    ASSERT_EQ(r.count, 3);
    // Row 1 is stored point 3; its leg runs to point 2, which is the stored leg of point 2.
    EXPECT_NEAR(nrm2deg(r.wp[0].pos.y), 60.0, 1e-6);
    type(6, 1, "7.5");
    EXPECT_EQ(point(2).legSpeed(), 75);
    // Point 3 is the last one in stored order and starts no leg there. A speed written to it, as
    // the row's own point, would belong to no leg.
    EXPECT_EQ(point(3).legSpeed(), 0);
}

TEST(RouteEditorKeypad, SeventeenKeysSendTheirVirtualKeyCodes) {
    const auto keys = OnScreenKeyboard::KeysOf(OnScreenKeyboard::Layout::Numeric17);
    ASSERT_EQ(keys.size(), 17u);
    std::vector<int> codes;
    for (const auto& k : keys) codes.push_back(k.vk);
    std::sort(codes.begin(), codes.end());
    // Backspace, Enter, the four arrows, the ten keypad digits and the period make up the 17.
    // Sorting first keeps the check independent of the order of the keys.
    EXPECT_EQ(codes, (std::vector<int>{8, 13, 37, 38, 39, 40, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 190}));

    QLineEdit target;
    OnScreenKeyboard pad(OnScreenKeyboard::Layout::Numeric17);
    pad.setTarget(&target);
    QSignalSpy sent(&pad, &OnScreenKeyboard::keySent);
    // The keys are looked up by label, because press() takes an index and the layout may place
    // them anywhere.
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].label == "1" || keys[i].label == "." || keys[i].label == "5") pad.press(int(i));
    EXPECT_EQ(sent.count(), 3);
    EXPECT_EQ(target.text().size(), 3);
    EXPECT_GE(OnScreenKeyboard::KeysOf(OnScreenKeyboard::Layout::Full61).size(), 61u);
}

}  // namespace
}  // namespace orveld

namespace orveld {
namespace {

// Gives these tests a suite name of their own. They use the same fixture but call
// RenumberRoutePoints itself, not the fake host that merely records the request.
class RoutePointNumbering : public RouteEditor {};

TEST_F(RoutePointNumbering, InsertAndDeleteKeepThePointsInRouteOrder) {
    R_typ& r = showRoute();
    storeCriticalPoint(kRoute, 501, 2, 100);   // measured from the third waypoint
    ASSERT_TRUE(userObjects().WriteInfoText(kRoute, 3, "third"));
    const GeoPoint mid{deg2nrm(10.0), deg2nrm(59.75)};
    // Index 2 counts from 0, so the new point becomes stored point 3 and the old points 3 and 4
    // move to 4 and 5. The call leaves r.count to the caller, who adjusts it right after.
    ASSERT_TRUE(RenumberRoutePoints(r, 2, true, mid));
    ++r.count;
    // Five waypoints and the critical point, which is stored under the same route. The route
    // record's own count, checked below, covers waypoints only and is 5.
    EXPECT_EQ(countPoints(kRoute), 6);
    EXPECT_EQ(point(3).latitude(), degreesToRecordUnits(59.75));
    EXPECT_EQ(point(4).latitude(), degreesToRecordUnits(60.0));
    EXPECT_EQ(point(5).latitude(), degreesToRecordUnits(60.5));
    std::string text;
    EXPECT_TRUE(userObjects().ReadInfoText(kRoute, 4, text));
    // The remark has to travel with its waypoint from 3 to 4, leaving none behind for the new one.
    EXPECT_EQ(text, "third");
    EXPECT_FALSE(userObjects().ReadInfoText(kRoute, 3, text));
    // The reference place counts from 0. It moves from 2 to 3 with the waypoint it names,
    // otherwise the critical point would be measured from the inserted one.
    EXPECT_EQ(point(501).referencePlace(), 3);
    EXPECT_EQ(r.wp[3].wp_number, 3);
    EXPECT_NEAR(nrm2deg(r.wp[3].pos.y), 60.0, 1e-6);
    UserObjectRecord rec;
    ASSERT_TRUE(userObjects().ReadObjectRecord(kObjectRoute, kRoute, rec));
    EXPECT_EQ(rec.pointCount(), 5);

    // The deletion undoes all these shifts. No position is needed, so an empty one is passed.
    ASSERT_TRUE(RenumberRoutePoints(r, 2, false, {}));
    --r.count;
    EXPECT_EQ(countPoints(kRoute), 5);
    EXPECT_EQ(point(3).latitude(), degreesToRecordUnits(60.0));
    EXPECT_TRUE(userObjects().ReadInfoText(kRoute, 3, text));
    EXPECT_EQ(point(501).referencePlace(), 2);
    EXPECT_NEAR(nrm2deg(r.wp[2].pos.y), 60.0, 1e-6);
    EXPECT_EQ(r.wp[2].wp_number, 2);

    // Never the first point, never past the end, never a reversed buffer.
    EXPECT_FALSE(RenumberRoutePoints(r, 0, false, {}));
    // Four waypoints remain, so 3 is the last valid index.
    EXPECT_FALSE(RenumberRoutePoints(r, 4, false, {}));
    SetRouteInStoredOrder(false);
    EXPECT_FALSE(RenumberRoutePoints(r, 2, false, {}));
    // The refused calls must not have moved or removed anything: four waypoints and the critical
    // point are still there.
    EXPECT_EQ(countPoints(kRoute), 5);
}

}  // namespace
}  // namespace orveld
