// The search pattern, position entry and ETA list models driven as their windows drive them.
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/EditorText.h"
#include "chartprogram/userobjects/OnScreenKeyboard.h"
#include "chartprogram/userobjects/UserObjectsService.h"
#include "chartprogram/userobjects/tests/RouteEditingTestSupport.h"
#include "chartprogram/userobjects/tests/UserObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orveld {
namespace {

using testsupport::FakeRouteEditingHost;

// The window models are reached through global accessors and outlive a test, so they are reset
// both before and after each one. Otherwise a pattern type or a typed position would leak into the
// next test. The fake host records what the models insert, click and centre.
class RouteEditingDialogs : public testsupport::UserObjectsFixture {
protected:
    // The base fixture comes up before the models are reset and goes down after them.
    void SetUp() override {
        UserObjectsFixture::SetUp();
        testsupport::resetRouteEditingModels();
    }
    void TearDown() override {
        testsupport::resetRouteEditingModels();
        UserObjectsFixture::TearDown();
    }
    FakeRouteEditingHost host;
};

// Distance (NM) and course (degrees 0..360) of the great circle from a to b.
std::pair<double, double> legOf(GeoPoint a, GeoPoint b) {
    // The course comes back in radians and may be negative, so it is converted and turned into a
    // positive angle.
    double d = 0, c = 0;
    InvPosComputation(a, b, &d, &c, 0);
    double deg = rad2deg(c);
    if (deg < 0) deg += 360;
    // Courses just below north are folded to small negative values, so a computed 359.9 becomes
    // -0.1 and passes as 0 within the half-degree tolerance. The result therefore lies between
    // -0.5 and 359.5.
    if (deg >= 359.5) deg -= 360;
    return {d, deg};
}

// Compares a chain of points with its expected distances and courses. The size check stops the
// function first, because the loop reads points[i + 1].
void expectLegs(const std::vector<GeoPoint>& points, const std::vector<std::pair<double, double>>& legs) {
    ASSERT_EQ(points.size(), legs.size() + 1);
    for (std::size_t i = 0; i < legs.size(); ++i) {
        const auto [d, c] = legOf(points[i], points[i + 1]);
        EXPECT_NEAR(d, legs[i].first, 0.005) << "leg " << i;
        EXPECT_NEAR(c, legs[i].second, 0.5) << "leg " << i;
    }
}

// ---- typed numbers -------------------------------------------------------------------------------------

TEST(EditorText, TypedNumbersAreReadWithPointOrCommaWhateverTheLocale) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Either separator is accepted, but not both in one number, and trailing letters refuse the
    // whole text. "inf" is listed because the standard conversion functions would accept it as a
    // number.
    for (const Case& c : {Case{" 12,5 ", 12.5}, Case{"12.5", 12.5}, Case{"-0.25", -0.25}, Case{"", std::nullopt},
                          Case{"1,2.3", std::nullopt}, Case{"12a", std::nullopt}, Case{"inf", std::nullopt}}) {
        EXPECT_EQ(ParseTypedNumber(c.text), c.value) << c.text;
    }
    // Unlike ParseTypedNumber, this reads the number at the front and ignores what follows. Text
    // without a number gives 0, so it can't be told from a typed zero.
    EXPECT_DOUBLE_EQ(LeadingNumber("12.1 kn"), 12.1);
    EXPECT_DOUBLE_EQ(LeadingNumber(" 3,5NM"), 3.5);
    EXPECT_EQ(LeadingNumber("kn"), 0);
    EXPECT_EQ(FloorTyped(2.3 * 10), 23);
    EXPECT_EQ(LeadingDigits("  12x"), 12);
    // Here missing digits give an empty result instead of 0.
    EXPECT_FALSE(LeadingDigits("x12"));
}

TEST(EditorText, UpDownStepsStopAtTheLimitsOrWrap) {
    // The values are minimum, maximum, position, step and wrap. A step down from 0 wraps to 350,
    // while the speed below stands at its maximum without wrap, so Click reports false. Set also
    // holds 900 at 500.
    UpDownValue course{0, 350, 0, 10, true};
    int p = 0;
    ASSERT_TRUE(course.Click(false, p));
    EXPECT_EQ(p, 350);
    UpDownValue speed{1, 500, 500, 1, false};
    EXPECT_FALSE(speed.Click(true, p));
    speed.Set(900);
    EXPECT_EQ(speed.position, 500);
}

// ---- search patterns ------------------------------------------------------------------------------------

TEST_F(RouteEditingDialogs, SectorOfOneIterationHasEightPointsEndingAtTheStart) {
    SarDlgModel& sar = sarDlgModel();
    sar.rgTypeClick(SarDlgModel::kSector);
    // Distances are in tenths of a mile, so 10 is 1 NM.
    sar.udDistanse.Set(10);
    sar.udIterations.Set(1);
    EXPECT_EQ(sar.BuildPattern(false, false, 0, 0), 8);
    ASSERT_EQ(host.inserted.size(), 8u);
    EXPECT_EQ(host.insertedKind, 12);
    EXPECT_EQ(host.inserted.front(), host.ownShip);
    // The closing point is computed leg by leg, so it is compared by distance and not for equality
    // with the start.
    EXPECT_LT(legOf(host.inserted.back(), host.ownShip).first, 0.005);   // within a few metres
    EXPECT_EQ(host.pointCounter, 8);
    EXPECT_EQ(host.routeBarOks, 1);

    for (int iterations : {2, 3}) {
        // The host keeps adding to this list, so it has to be emptied before another pattern is
        // built.
        host.inserted.clear();
        sar.udIterations.Set(iterations);
        // The second round adds 7 points to the first 8, and asking for a third adds none.
        EXPECT_EQ(sar.BuildPattern(false, true, 0, 0), 15) << iterations;
        EXPECT_EQ(host.insertedKind, 13);
    }
}

TEST_F(RouteEditingDialogs, ExpandingSquareAndParallelTracksFromTheStart) {
    SarDlgModel& sar = sarDlgModel();
    sar.udDistanse.Set(10);
    sar.udIterations.Set(1);
    sar.rgTypeClick(SarDlgModel::kExtendedSquare);
    sar.rgStartClick(1);   // the chart centre
    ASSERT_EQ(sar.BuildPattern(false, false, 0, 0), 5);
    EXPECT_EQ(host.inserted.front(), host.centre);
    // The leg length grows after every second leg: 1, 1, 2, 2 NM. One iteration is four legs and
    // five points; two iterations would give nine.
    expectLegs(host.inserted, {{1, 0}, {1, 90}, {2, 180}, {2, 270}});

    host.inserted.clear();
    sar.rgTypeClick(SarDlgModel::kParallel);
    sar.udWidth.Set(20);
    ASSERT_EQ(sar.BuildPattern(false, false, 0, 0), 4);
    // The start lies in the middle of the first track: half the 2 NM width to the west, 1 NM north
    // to the next track, then the full width east.
    expectLegs(host.inserted, {{1, 270}, {1, 0}, {2, 90}});
}

TEST_F(RouteEditingDialogs, PreviewIsScreenPointsShiftedForTheOverlay) {
    SarDlgModel& sar = sarDlgModel();
    sar.FormShow();
    sar.rgTypeClick(SarDlgModel::kExtendedSquare);
    sar.udIterations.Set(1);
    // With the first argument true the points go to sar.preview in screen pixels and the host gets
    // nothing. The last two arguments are added to x and y, so (5, -3) moves the pattern right and
    // up.
    EXPECT_EQ(sar.BuildPattern(true, false, 5, -3), 5);
    EXPECT_TRUE(host.inserted.empty());
    ASSERT_EQ(sar.preview.size(), 5u);
    int x = 0, y = 0;
    host.GeoToScreenPoint(host.ownShip, x, y);
    EXPECT_EQ(sar.preview[0].x, x + 5);
    EXPECT_EQ(sar.preview[0].y, y - 3);
    sar.FormHide();
    EXPECT_TRUE(sar.preview.empty());
}

TEST_F(RouteEditingDialogs, QrsKeepsTwoMileCellsAndHoldsTheWidthAtItsLimit) {
    SarDlgModel& sar = sarDlgModel();
    // Set before the type is chosen, to show that the change keeps a distance of 20, which is 2
    // NM, while width and iterations get values of their own.
    sar.udDistanse.Set(20);
    sar.rgTypeClick(SarDlgModel::kQrs);
    EXPECT_EQ(sar.udDistanse.position, 20);
    EXPECT_EQ(sar.udWidth.position, 110);
    EXPECT_EQ(sar.udIterations.position, 16);
    EXPECT_EQ(sar.btnCancelCaption, "OK");
    EXPECT_TRUE(sar.ckQrs[0]);
    EXPECT_EQ(sar.Grids[0].start, host.centre);
    EXPECT_EQ(sar.Grids[0].cellSize, 20);
    EXPECT_EQ(sar.Grids[0].course, 180);
    EXPECT_EQ(sar.BuildPattern(false, false, 0, 0), 0);   // a grid is drawn, never stored

    // The step of 10 degrees has to reach the stored grid as well as the up-down value.
    sar.UpDownClick(SarDlgModel::kCourse, true);
    EXPECT_EQ(sar.Grids[0].course, 190);
    sar.ckQrsClick(1, false);
    EXPECT_EQ(sar.CurrentGrid, 0);
}

TEST_F(RouteEditingDialogs, TypedSearchValuesAreCutToTenthsAndHeldInsideTheLimits) {
    SarDlgModel& sar = sarDlgModel();
    struct Case {
        const char* text;
        int position;
    };
    // The maximum is 100 tenths, so 12.5 NM is held at 10 NM. Further digits are cut, not rounded:
    // 0.15 NM is 1.5 tenths and gives 1, and 0,25 gives 2.
    for (const Case& c : {Case{"12,5", 100}, Case{"12.5 NM", 100}, Case{"0.15", 1}, Case{"0,25", 2}}) {
        sar.EditKeyUp(SarDlgModel::kDistance, c.text);
        EXPECT_EQ(sar.udDistanse.position, c.position) << c.text;
    }
    // A text ending in a separator waits for the next digit; letters change nothing.
    sar.EditKeyUp(SarDlgModel::kDistance, "3.");
    // Still the 2 from "0,25"; reading "3." at once would have given 30.
    EXPECT_EQ(sar.udDistanse.position, 2);
    sar.EditKeyUp(SarDlgModel::kDistance, "abc");
    EXPECT_EQ(sar.udDistanse.position, 2);
    // The value being typed is not overwritten by an up-down step within the typing pause.
    sar.UpDownClick(SarDlgModel::kDistance, true);
    // The step did count, from 2 to 3; only the text is left alone. After the pause the next step
    // reaches 4 and is written as 0.4 NM.
    EXPECT_EQ(sar.edDistance, "abc");
    clock.advanceMs(1000);
    sar.UpDownClick(SarDlgModel::kDistance, true);
    EXPECT_EQ(sar.edDistance, " 0.4 NM");

    // The wheel acts on the focused field. A turn of 120 is one notch and moves the course by one
    // degree.
    sar.focused = SarDlgModel::kCourse;
    sar.udCourse.Set(100);
    sar.FormMouseWheel(120);
    EXPECT_EQ(sar.udCourse.position, 101);
    sar.FormMouseWheel(-120);
    sar.FormMouseWheel(-120);
    EXPECT_EQ(sar.udCourse.position, 99);
}

// ---- position entry --------------------------------------------------------------------------------------

TEST_F(RouteEditingDialogs, SecondsModeRoundsThousandthsOfAMinute) {
    // Positions are whole numbers of 1/10000 minute, 600000 to a degree. Rounding keeps a product
    // that lands just below a whole number from losing a unit.
    const auto units = [](int deg, double minutes) { return std::int32_t(deg * 600000 + std::lround(minutes * 10000)); };
    // Latitude degrees are padded with a space and longitude degrees with zeros to three places.
    // In seconds mode 0.345 minute is 20.7 seconds and shows as 21.
    EXPECT_EQ(PositionEntryText(units(59, 12.345), false, false), " 59\xB0" "12.345' N");
    EXPECT_EQ(PositionEntryText(units(59, 12.345), false, true), " 59\xB0" "12'21\" N");
    EXPECT_EQ(PositionEntryText(units(59, 12.995), false, true), " 59\xB0" "12'60\" N");
    EXPECT_EQ(PositionEntryText(-units(10, 30), true, false), "010\xB0" "30.000' W");
}

TEST_F(RouteEditingDialogs, TypedPositionIsReadOrRefused) {
    struct Case {
        const char* text;
        bool longitude, seconds;
        std::optional<double> degrees;
    };
    // S and W give negative degrees, and the hemisphere letter may be lower case. The limit
    // applies to the whole value, so 90 degrees with 0.001 minute is refused although 90 alone is
    // within range. A letter of the other axis counts as no hemisphere.
    const Case cases[] = {
        {" 59\xB0" "12.345' N", false, false, 59 + 12.345 / 60},
        {" 59\xB0" "12.345' S", false, false, -(59 + 12.345 / 60)},
        {"010\xB0" "30.000' W", true, false, -10.5},
        {" 59\xB0" "12'21\" n", false, true, 59 + 12 / 60.0 + 21 / 3600.0},
        {" 91\xB0" "00.000' N", false, false, std::nullopt},   // above 90
        {" 90\xB0" "00.001' N", false, false, std::nullopt},
        {"181\xB0" "00.000' E", true, false, std::nullopt},
        {" 59\xB0" "60.000' N", false, false, std::nullopt},   // minutes above 59
        {" 59\xB0" "12.345' X", false, false, std::nullopt},   // no hemisphere
        {" 59\xB0" "12.345' E", false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = ReadPositionEntry(c.text, c.longitude, c.seconds);
        // Has to stop the test on a mismatch, because the next line reads the expected value
        // whenever a position was returned.
        ASSERT_EQ(v.has_value(), c.degrees.has_value()) << c.text;
        if (v) EXPECT_NEAR(*v, *c.degrees, 1e-9) << c.text;
    }
}

// One button works through stages kept in Step: 1 centres the chart, 2 clicks at the centre with
// the active tool, 3 confirms that tool's bar and returns to 0. Editing a field sets Step to 1.
TEST_F(RouteEditingDialogs, OkCentresPlacesAndFinishesWithAPointTool) {
    PositionDlgModel& p = positionDlgModel();
    p.FormShow();
    EXPECT_EQ(ReadPositionEntry(p.edLat, false, false).value_or(0), nrm2deg(host.centre.y) == 0 ? 0 : 59.5);
    host.tools.symbolPlacing = true;
    host.tools.symbolBarVisible = true;
    // True edits the latitude and false the longitude.
    p.EditChanged(true, " 59\xB0" "12.345' N");
    p.EditChanged(false, "010\xB0" "30.000' E");
    ASSERT_EQ(p.Step, 1);
    p.OKBtnClick();
    EXPECT_EQ(host.centre, (GeoPoint{deg2nrm(10.5), deg2nrm(59 + 12.345 / 60)}));
    EXPECT_EQ(p.Step, 2);
    p.OKBtnClick();
    ASSERT_EQ(host.clicks.size(), 1u);
    EXPECT_EQ(host.pick, host.centre);
    EXPECT_EQ(p.Step, 3);
    p.OKBtnClick();
    EXPECT_EQ(host.symbolBarOks, 1);
    EXPECT_EQ(p.Step, 0);

    // Without a tool only the centring happens.
    host.tools = {};
    // Only the latitude is typed, so the longitude keeps its value. Without a tool there is no
    // next stage, and Step stays at 1.
    p.EditChanged(true, " 10\xB0" "00.000' S");
    p.OKBtnClick();
    EXPECT_EQ(host.centre.y, deg2nrm(-10.0));
    EXPECT_EQ(p.Step, 1);
    EXPECT_EQ(host.clicks.size(), 1u);
}

TEST_F(RouteEditingDialogs, RefusedPositionIsMarkedAndMovesNothing) {
    PositionDlgModel& p = positionDlgModel();
    p.FormShow();
    // A copy, since the host's centre is what a wrongly accepted position would change.
    const GeoPoint before = host.centre;
    p.EditChanged(true, " 95\xB0" "00.000' N");
    p.OKBtnClick();
    EXPECT_TRUE(p.latInvalid);
    EXPECT_FALSE(p.lonInvalid);
    EXPECT_EQ(host.centre, before);
    EXPECT_EQ(host.centreCalls, 0);
    // The mark goes away with the next valid edit, without another press of OK.
    p.EditChanged(true, " 45\xB0" "00.000' N");
    EXPECT_FALSE(p.latInvalid);
}

TEST_F(RouteEditingDialogs, NsewKeyFormatSwitchAndKeypad) {
    PositionDlgModel& p = positionDlgModel();
    p.FormShow();
    // The focus decides which field the key changes: latitude flips between N and S, and longitude
    // between E and W. Code 38 is what the keypad's NSEW key sends.
    p.latFocused = true;
    ASSERT_EQ(p.edLat.back(), 'N');
    EXPECT_TRUE(p.FormKeyDown(38));
    EXPECT_EQ(p.edLat.back(), 'S');
    p.latFocused = false;
    EXPECT_TRUE(p.FormKeyDown(38));
    EXPECT_EQ(p.edLon.back(), 'W');

    p.SecBtnClick();   // typed text is dropped, the chart centre shown in seconds
    EXPECT_TRUE(p.SecondsMode);
    EXPECT_EQ(p.Step, 0);
    // The chart centre at 59.5 degrees, with N again although the key had turned the field to S.
    EXPECT_EQ(p.edLat, " 59\xB0" "30'00\" N");

    EXPECT_EQ(p.height, 92);
    p.btnKbdClick();
    EXPECT_EQ(p.height, 300);
    p.btnKbdClick();
    EXPECT_EQ(p.height, 92);
}

// ---- ETA list -----------------------------------------------------------------------------------------------

class EtaList : public RouteEditingDialogs {
protected:
    // Sets up a round case: eight waypoints, legs of 10 NM and a speed of 80 tenths, which is 8
    // knots. The ship is 4 NM from waypoint index 1, shown as number 2, so it gets there in 30
    // minutes.
    void SetUp() override {
        RouteEditingDialogs::SetUp();
        R_typ& r = Route1();
        r.state = 1;
        r.count = 8;
        r.def_speed = 80;
        for (int i = 0; i < r.count; ++i) {
            WP_typ& w = r.wp[std::size_t(i)];
            w.leg_straight = 10;
            w.speed = 80;
        }
        host.monitoring = true;
        host.nextWaypoint = 1;
        host.distanceToNext = 4;
    }
    static EtaListModel& eta() { return etaListModel(); }
};

TEST_F(EtaList, EtaTimeToGoAndDistanceToGoCountTheStops) {
    // A stop delays the waypoints after it and not its own arrival. Waypoint 2 is reached after 30
    // minutes; waypoint 3 after 30 + 15 + 75 = 120 minutes.
    Route1().wp[1].delay = 15;
    eta().timeBase = 1;   // UTC
    eta().Update();
    const double now = ShipUtcTime();
    ASSERT_GE(eta().rows.size(), 2u);
    EXPECT_EQ(eta().rows[0].col0, "2");
    EXPECT_EQ(eta().rows[0].col1, EtaListTimeText(now + 30 / 1440.0));
    EXPECT_EQ(eta().rows[1].col1, EtaListTimeText(now + 2 / 24.0));
    EXPECT_EQ(eta().rows.back().col0, "8(end)");
    EXPECT_EQ(eta().header[1], "ETA (UTC)");

    eta().displayMode = 1;
    eta().Update();
    EXPECT_EQ(eta().caption, "WP TTGs");
    EXPECT_EQ(eta().rows[0].col1, "30 min");
    EXPECT_EQ(eta().rows[1].col1, "2 hr 00 min");
    eta().displayMode = 2;
    eta().Update();
    // The remaining 4 NM plus one leg of 10 NM; a stop adds no distance.
    EXPECT_EQ(eta().rows[1].col1, "14.00 NM");
}

TEST_F(EtaList, ActiveWaypointZeroSailsTheFirstLegAtTheRouteDefault) {
    host.nextWaypoint = 0;
    host.distanceToNext = 4;
    // 4 NM at 16 knots is 15 minutes. The leg speed of 8 knots set up by the fixture would have
    // given 30.
    Route1().def_speed = 160;
    eta().displayMode = 1;
    eta().Update();
    EXPECT_EQ(eta().rows[0].col1, "15 min");
    // A leg at speed 0 with no default is counted at 0.01 kn, never divided by zero.
    Route1().def_speed = 0;
    eta().displayMode = 2;
    eta().Update();
    EXPECT_EQ(eta().rows[0].col1, "4.00 NM");
}

TEST_F(EtaList, FiltersKeepTheEndsAndCountHiddenStops) {
    R_typ& r = Route1();
    // The stop is at waypoint 3, which the text filter hides, yet it must still count: 34 NM at 8
    // knots is 4 hr 15 min, and the hour makes 5 hr 15 min.
    r.wp[2].delay = 60;
    // The scale line matches chart_scale and is left out of the label, so the row reads "5:Pilot".
    r.wp[4].remark = "Pilot\r\nScale 1:50000";
    r.wp[4].chart_scale = 50000;
    eta().displayMode = 1;
    eta().filter = 1;
    eta().Update();
    EXPECT_EQ(eta().header[0], "Texts");
    ASSERT_EQ(eta().rows.size(), 2u);
    EXPECT_EQ(eta().rows[0].col0, "5:Pilot");
    // Waypoint 5: 4 NM, then 3 legs of 10 NM at 8 kn, and the hidden hour at waypoint 3.
    EXPECT_EQ(eta().rows[0].col1, "5 hr 15 min");
    EXPECT_EQ(eta().rows[1].col0, "8(end)");

    eta().filter = 2;
    // Waypoint fields count from 0, so the rows are the stop at 2, this target and the last
    // waypoint at 7. The selected row counts the header as row 0, which makes the target row 2.
    host.etaTarget = 6;
    eta().Update();
    ASSERT_EQ(eta().rows.size(), 3u);
    EXPECT_EQ(eta().rows[0].waypoint, 2);
    EXPECT_EQ(eta().rows[1].waypoint, 6);
    EXPECT_EQ(eta().selectedRow, 2);
    EXPECT_EQ(eta().rows[2].waypoint, 7);
}

TEST_F(EtaList, RightClicksSetTheCheckRange) {
    host.etaTarget = 4;   // waypoint 5
    eta().Update();
    // Finds the grid row of a waypoint, one more than its index in rows because row 0 is the
    // header.
    const auto rowOf = [&](int waypoint) {
        for (std::size_t i = 0; i < eta().rows.size(); ++i)
            if (eta().rows[i].waypoint == waypoint) return int(i) + 1;
        return -1;
    };
    // The first right click takes the clicked waypoint as the start and the ETA target as the end.
    eta().EtaGridMouseDown(rowOf(2), 0, true);   // waypoint 3
    EXPECT_EQ(host.checkFrom, 2);
    EXPECT_EQ(host.checkTo, 4);
    EXPECT_TRUE(host.checkPanel);
    // With a range set, a click beyond its start moves the end.
    eta().EtaGridMouseDown(rowOf(6), 0, true);   // waypoint 7
    EXPECT_EQ(host.checkFrom, 2);
    EXPECT_EQ(host.checkTo, 6);
    // A click on the start of the range clears both ends and closes the panel.
    eta().EtaGridMouseDown(rowOf(2), 0, true);
    EXPECT_EQ(host.checkFrom, -1);
    EXPECT_EQ(host.checkTo, -1);
    EXPECT_FALSE(host.checkPanel);
}

TEST_F(EtaList, ZoneTimeHeaderAndHeaderClicks) {
    for (auto [zone, label] : {std::pair{-2, "ETA (-2)"}, std::pair{3, "ETA (+3)"}}) {
        // The offset is a signed byte kept in an unsigned field: -2 is stored as 254 and has to be
        // read back as signed.
        settingsImage().set(SettingsFields::wp_t_eta, std::uint8_t(std::int8_t(zone)));
        eta().timeBase = 2;
        eta().Update();
        EXPECT_EQ(eta().header[1], label);
    }
    eta().timeBase = 0;
    eta().EtaGridMouseDown(0, 1, false);   // left click on the time column steps the time base
    EXPECT_EQ(eta().timeBase, 1);
    eta().EtaGridMouseDown(0, 1, true);    // right click steps the display mode
    EXPECT_EQ(eta().displayMode, 1);
    // The first column steps the filter instead.
    eta().EtaGridMouseDown(0, 0, false);
    EXPECT_EQ(eta().filter, 1);
}

TEST_F(EtaList, NotMonitoredShowsDashesAndRemarksAreCut) {
    host.monitoring = false;
    eta().Update();
    ASSERT_EQ(eta().rows.size(), 1u);
    EXPECT_EQ(eta().rows[0].col0, "---");
    EXPECT_EQ(EtaListText("Pilot\r\nScale 1:50000", 50000), "Pilot");
    // The scale text is cut out wherever it stands and the spaces around it are trimmed, so the
    // words after it survive.
    EXPECT_EQ(EtaListText("  Scale 1:50000 Anchor", 50000), "Anchor");
    // Times are in days: 0.5 / 1440 is half a minute, and 1.5 is a day and 12 hours.
    EXPECT_EQ(EtaListTimeToGo(0.5 / 1440), "< 1 min");
    EXPECT_EQ(EtaListTimeToGo(1.5), "1 d 12 hr");
}

// ---- the user-object interface of these windows ------------------------------------------------------------

TEST_F(RouteEditingDialogs, UserObjectOperationsReachTheModels) {
    // The service lives on this test's stack, so the global pointer set next has to be cleared
    // before the test ends.
    UserObjectsService service;
    setUserObjects(&service);
    UserObjects& objects = userObjects();
    EXPECT_FALSE(objects.FillWaypointGrid(true));   // no route in the buffer
    EXPECT_FALSE(objects.RouteEditorVisible());
    objects.SetEditWaypoints(true);
    EXPECT_TRUE(wpDlgModel().ckEditWp);

    EXPECT_EQ(objects.EtaListTimeBase(), 0);
    objects.StepEtaListTimeBase();
    objects.StepEtaListTimeBase();
    objects.StepEtaListTimeBase();
    EXPECT_EQ(objects.EtaListTimeBase(), 0);   // 0, 1, 2 and round again

    // Filled beforehand to show that a refused call empties the caller's list and leaves no old
    // points in it.
    std::vector<TPoint> points{{1, 1}};
    EXPECT_FALSE(objects.SearchPatternPreview(points, 0, 0));
    EXPECT_TRUE(points.empty());
    sarDlgModel().FormShow();
    sarDlgModel().rgTypeClick(SarDlgModel::kExtendedSquare);
    EXPECT_TRUE(objects.SearchPatternPreview(points, 0, 0));
    // Two rounds of four legs plus the start point.
    EXPECT_EQ(points.size(), 9u);   // two iterations
    GeoPoint start;
    int cell = 0;
    double course = 0;
    // Refused while another pattern type is chosen. Grid numbers start at 1 here, so 1 is
    // Grids[0].
    EXPECT_FALSE(objects.SearchGrid(1, start, cell, course));
    sarDlgModel().rgTypeClick(SarDlgModel::kQrs);
    ASSERT_TRUE(objects.SearchGrid(1, start, cell, course));
    EXPECT_EQ(start, host.centre);
    EXPECT_EQ(cell, 10);
    EXPECT_EQ(course, 180);
    EXPECT_FALSE(objects.SearchGrid(5, start, cell, course));

    addObject(kObjectSymbol, 77, 36000000, 6000000, 1, 0, 12);
    // Loads the record into selectedObject before the properties window is shown.
    ASSERT_TRUE(objects.ReadObjectRecord(kObjectSymbol, 77, db().records().selectedObject));
    objects.ShowObjectProperties(-1);
    EXPECT_TRUE(objects.ObjectPropertiesVisible());
    EXPECT_NE(queryDlgModel().caption.find("SYMBOL"), std::string::npos);
    objects.HideObjectProperties();
    EXPECT_FALSE(objects.ObjectPropertiesVisible());
    setUserObjects(nullptr);
}

TEST(OnScreenKeyboardLayouts, PositionKeypadHasTheHemisphereKey) {
    const auto keys = OnScreenKeyboard::KeysOf(OnScreenKeyboard::Layout::Position);
    // Compares the code of the first key with that label, so a missing key and a wrong code both
    // give false.
    const auto has = [&](const char* label, int vk) {
        for (const auto& k : keys)
            if (k.label == QLatin1String(label)) return k.vk == vk;
        return false;
    };
    EXPECT_TRUE(has("NSEW", 38));
    EXPECT_TRUE(has("Tab", 9));
    EXPECT_TRUE(has(".", 190));
    const auto norwegian = OnScreenKeyboard::KeysOf(OnScreenKeyboard::Layout::Full61Norwegian);
    bool aring = false;
    for (const auto& k : norwegian) aring = aring || k.text == QStringLiteral("\u00e5");
    EXPECT_TRUE(aring);
}

}  // namespace
}  // namespace orveld
