/*
 * Stores routes in a real object database, loads them into the route buffer and compares the
 * buffer with what was stored. Waypoints fill the slots from 0 and critical points those from 501,
 * where wp_number names the waypoint slot a critical point is measured from. Most tests go through
 * load(), whose result refers to the buffer itself, so a comparison of two loads has to copy the
 * first before the second. The test of appended routes drives RouteLoader by hand: points first,
 * then Finish(), which must come before the join is examined.
 */
#include "UserDataTestSupport.h"

#include <cmath>

namespace orveld {
namespace {

using namespace testsupport;

class RouteLoaderTest : public UserDataFixture {};

TEST_F(RouteLoaderTest, LoadsWaypointsDefaultsAndHeader) {
    // A point lists longitude, latitude, lane, turn radius, speed, delay and leg kind; what is
    // left out is 0. The second waypoint sets its own leg values, so they can be told from the
    // route's defaults of 20, 30 and 100.
    storeRoute(501, {{10.0, 59.0}, {10.5, 59.2, 50, 40, 140, 15}, {11.0, 59.0}}, "Oslo approach", 0, 20, 30, 100);
    const R_typ& r = load(501);
    ASSERT_EQ(r.count, 3);
    // A finished load clears the request, so the route is not read again.
    EXPECT_EQ(r.reload, 0);
    EXPECT_STREQ(r.name, "Oslo approach");
    EXPECT_STREQ(r.name2, "");
    EXPECT_EQ(r.def_speed, 100);
    EXPECT_EQ(r.def_lane, 20);
    EXPECT_EQ(r.def_turn, 30);
    EXPECT_EQ(host.checkWpSpeed, 100);
    EXPECT_EQ(r.wp[0].turn_radius, 30) << "point 1 keeps the route's default radius as its own";
    EXPECT_EQ(r.wp[1].lane, 50);
    EXPECT_EQ(r.wp[1].turn_radius, 40);
    EXPECT_EQ(r.wp[1].speed, 140);
    EXPECT_EQ(r.wp[1].delay, 15);
    for (int i = 0; i < 3; ++i) {
        // wp_number is the place in stored order, counted from 0.
        EXPECT_EQ(r.wp[std::size_t(i)].wp_number, i);
        EXPECT_EQ(r.wp[std::size_t(i)].owner_id, 501u);
        EXPECT_EQ(r.wp[std::size_t(i)].ix_side, 1);
    }
    EXPECT_NEAR(nrm2deg(r.wp[1].pos.x), 10.5, 1e-6);
    EXPECT_GT(r.wp[0].leg_dist, 0.0f);
    EXPECT_NEAR(r.rec_length, 0.0, 1e-9);
}

TEST_F(RouteLoaderTest, ZeroDefaultsTakeTheSettingsAndAnUnnamedRouteItsId) {
    // The zeros for lane, radius and speed mean "not set", so the settings have to supply all
    // three.
    storeRoute(502, {{10.0, 59.0}, {10.5, 59.2}}, "", 0, 0, 0, 0);
    const R_typ& r = load(502);
    EXPECT_EQ(r.def_speed, 120);
    EXPECT_EQ(r.def_lane, 15);
    EXPECT_EQ(r.def_turn, 25);
    EXPECT_STREQ(r.name, "id: 502");
}

// The stamp holds the safety value at the time of storing, plus 100 if ag_world was off. With
// safety 20 and ag_world off it is 120, which matches the second case; with ag_world on it would
// be 20, so the first case needs a recheck.
TEST_F(RouteLoaderTest, SafetyStampDecidesTheRecheck) {
    struct Case {
        int stamp, safety;
        bool agWorld, recheck;
    } cases[] = {
        {120, 20, true, true},    // stored with ag_world off, loaded with it on
        {120, 20, false, false},  // the same setting as when stored
        {20, 20, true, false},
        {20, 30, true, true},     // safety changed
        {120, 30, false, true},
    };
    for (const Case& c : cases) {
        // The database is opened anew and route 503 removed for each case, so that no case can
        // meet the route of the one before.
        resetObjectDatabaseForTesting();
        db().OpenUserDatabase(userDatabaseNames(home.path()));
        db().DeleteUserObject(kObjectRoute, 503);
        settingsImage().set(SettingsFields::safety, std::int16_t(c.safety));
        settingsImage().set(SettingsFields::ag_world, c.agWorld);
        storeRoute(503, {{10.0, 59.0}, {10.5, 59.2}}, "R", std::uint16_t(c.stamp));
        const R_typ& r = load(503);
        EXPECT_EQ(r.recheck != 0, c.recheck) << c.stamp << " " << c.safety << " " << c.agWorld;
        db().DeleteUserObject(kObjectRoute, 503);
    }
}

TEST_F(RouteLoaderTest, GreatCircleLegIsExpandedOnlyAfterARouteCommand) {
    const GeoPoint a = at(-20.0, 45.0);
    GeoPoint b{};
    // Finds the point 650 NM away on the great circle with an initial course of 250 degrees.
    ASSERT_EQ(DirPosComputation(a, &b, deg2rad(250.0), 650.0), 0);
    storeRoute(504, {{-20.0, 45.0, 0, 0, 0, 0, 1}, {nrm2deg(b.x), nrm2deg(b.y)}});
    {
        // The third argument says that a route command came first. The 650 NM are then cut into
        // three equal legs of about 216.7 NM, which takes two extra waypoints.
        const R_typ& r = load(504, true, true);
        ASSERT_EQ(r.count, 4) << "three legs";
        EXPECT_TRUE(RouteHasGreatCircleLegs());
        EXPECT_EQ(r.recheck, 1);
        // Kind 2 marks the waypoints put in by the expansion, while the stored great circle leg
        // has kind 1.
        EXPECT_EQ(r.wp[1].leg_kind, 2);
        EXPECT_EQ(r.wp[2].leg_kind, 2);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(distanceNm(r.wp[std::size_t(i)].pos, r.wp[std::size_t(i) + 1].pos), 650.0 / 3, 0.1) << i;
        // An inserted waypoint has no stored record behind it, so it names no owner and carries no
        // remark.
        EXPECT_EQ(r.wp[1].owner_id, 0u);
        EXPECT_TRUE(r.wp[1].remark.empty());
    }
    {
        // The same route is loaded again without a command. Two waypoints come back, so the
        // expansion lived in the buffer only and was not stored.
        const R_typ& r = load(504, true, false);
        ASSERT_EQ(r.count, 2) << "one leg";
        EXPECT_EQ(r.wp[0].leg_kind, 1);
        EXPECT_FALSE(RouteHasGreatCircleLegs());
    }
}

TEST_F(RouteLoaderTest, CriticalPointKeepsItsReferenceWhenGreatCircleWaypointsAreInserted) {
    const GeoPoint a = at(-20.0, 45.0);
    GeoPoint b{}, c{};
    ASSERT_EQ(DirPosComputation(a, &b, deg2rad(250.0), 650.0), 0);
    ASSERT_EQ(RL_DirPosComputation(b, &c, deg2rad(180.0), 20.0), 0);
    storeRoute(508, {{-20.0, 45.0, 0, 0, 0, 0, 1}, {nrm2deg(b.x), nrm2deg(b.y)}, {nrm2deg(c.x), nrm2deg(c.y)}});
    storeCriticalPoint(508, 501, 2, 500);   // 5 NM back from the third stored waypoint
    const R_typ& r = load(508, true, true);
    ASSERT_EQ(r.count, 5);
    // The stored place is 2, and the two insertions ahead of it move the waypoint to slot 4. Left
    // at 2, the reference would name an inserted waypoint.
    EXPECT_EQ(r.wp[501].wp_number, 4) << "the third stored waypoint sits in slot 4 after two insertions";
    EXPECT_NEAR(distanceNm(r.wp[501].pos, r.wp[4].pos), 5.0, 0.01);
    // The last leg is 20 NM long, so 5 NM from its end has to be 15 NM from its start. Together
    // the two distances put the point on that leg.
    EXPECT_NEAR(distanceNm(r.wp[501].pos, r.wp[3].pos), 15.0, 0.01);
}

// The second argument says whether the text belongs to the first waypoint, where the route's own
// tag lines are dropped as well.
TEST_F(RouteLoaderTest, RemarkLineEnds) {
    EXPECT_EQ(RemarkFromInfoText("{FR}A\r\nrest", true), "rest");
    EXPECT_EQ(RemarkFromInfoText("{FR}A\nrest", true), "rest") << "a lone line feed costs no character";
    EXPECT_EQ(RemarkFromInfoText("{TO}B", true), "") << "a tag line without an end";
    EXPECT_EQ(RemarkFromInfoText("{FR}A\r\nkept", false), "{FR}A\r\nkept") << "other waypoints drop only {IM}";
}

TEST_F(RouteLoaderTest, RemarksLoseTheirTagLinesAndNameAChartScale) {
    storeRoute(505, {{10.0, 59.0}, {10.5, 59.2}, {11.0, 59.0}, {11.5, 59.0}});
    db().WriteInfo(505, 1, "{FR}Oslo\r\n{TO}Kiel\r\n{SW}77\r\nLeave at dawn");
    db().WriteInfo(505, 2, "scale 1:25000 x");
    db().WriteInfo(505, 3, "Scale 1:800 abc");
    // The tag stands in the middle of its line, yet the whole line goes, "Note " included.
    db().WriteInfo(505, 4, "Note {IM}pic.jpg\r\nsee Scale 1:25000");
    const R_typ& r = load(505);
    EXPECT_EQ(r.wp[0].remark, "Leave at dawn");
    EXPECT_EQ(r.wp[1].remark, "scale 1:25000 x");
    // The scale is read out of the remark, but its words stay in the text.
    EXPECT_EQ(r.wp[1].chart_scale, 25000);
    EXPECT_EQ(r.wp[2].chart_scale, 0) << "800 is too small";
    EXPECT_EQ(r.wp[3].remark, "see Scale 1:25000");
    EXPECT_EQ(r.wp[3].chart_scale, 0) << "\"Scale 1:\" must open the remark";
}

// The limits are 1000 and 500000, both included: 999 and 500001 give 0. Upper and lower case count
// alike, and the text may end right after the number.
TEST_F(RouteLoaderTest, ChartScaleTable) {
    struct Case {
        const char* remark;
        std::int32_t scale;
    } cases[] = {{"scale 1:25000 x", 25000}, {"SCALE 1:500000 chart", 500000}, {"Scale 1:500001 x", 0},
                 {"Scale 1:999 abcd", 0},   {"Scale 1:1000", 1000},           {"Scale 1:1000 a", 1000},
                 {"Scale 2:25000 x", 0},    {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(ChartScaleFromRemark(c.remark), c.scale) << c.remark;
}

TEST_F(RouteLoaderTest, ReversedLoadTurnsTheRouteRoundAndKeepsCriticalPointsInPlace) {
    // The lanes 11, 22 and 33 differ, so each leg can be recognised after the turn. The last
    // waypoint starts no leg and has none.
    storeRoute(506, {{10.0, 59.0, 11}, {10.5, 59.2, 22, 40, 130}, {11.0, 59.0, 33}, {11.2, 58.8}}, "North");
    storeCriticalPoint(506, 501, 2, 300);   // 3 NM back from stored waypoint 3 (place 2)
    std::array<GeoPoint, 4> forward{};
    GeoPoint criticalForward;
    {
        const R_typ& r = load(506, true);
        for (int i = 0; i < 4; ++i) forward[std::size_t(i)] = r.wp[std::size_t(i)].pos;
        ASSERT_EQ(r.cp_count, 1);
        // The second load overwrites this slot, so the position is copied while it is still there.
        criticalForward = r.wp[501].pos;
        EXPECT_EQ(r.wp[501].wp_number, 2);
        EXPECT_EQ(r.wp[501].ix_side, 1);
        EXPECT_NEAR(distanceNm(criticalForward, forward[2]), 3.0, 0.01);
    }
    const R_typ& r = load(506, false);
    ASSERT_EQ(r.count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.wp[std::size_t(i)].pos, forward[std::size_t(3 - i)]) << i;
    EXPECT_STREQ(r.name, "North (Retour)");
    // The slots are turned round, but wp_number still gives the stored place, so an edit can find
    // its record.
    EXPECT_EQ(r.wp[0].wp_number, 3);
    EXPECT_EQ(r.wp[3].wp_number, 0);
    // Leg values sit at the start of each leg in the buffer's order: stored leg 2->3 (lane 22) now runs 1->2.
    EXPECT_EQ(r.wp[1].lane, 22);
    EXPECT_EQ(r.wp[1].speed, 130);
    // Stored leg 3->4 now runs from slot 0 to slot 1. The last slot starts no leg, so its lane is
    // 0.
    EXPECT_EQ(r.wp[0].lane, 33);
    EXPECT_EQ(r.wp[2].lane, 11);
    EXPECT_EQ(r.wp[3].lane, 0);
    ASSERT_EQ(r.cp_count, 1);
    EXPECT_EQ(r.wp[501].wp_number, 1) << "stored waypoint 3 is buffer slot 1";
    // In stored order the point lies before its waypoint, in the turned route after it, so the
    // side changes from 1 to 0 while the place on the chart stays.
    EXPECT_EQ(r.wp[501].ix_side, 0);
    EXPECT_LT(distanceNm(r.wp[501].pos, criticalForward), 0.01) << "the same place on the chart";
}

TEST_F(RouteLoaderTest, FullRouteKeepsEveryCriticalPointAndTheFiftyFirstReplacesTheLast) {
    std::vector<StoredPoint> points;
    // 500 waypoints fill the slots 0 to 499. The latitude alternates by 0.01 degree, so the route
    // zigzags instead of following one parallel.
    for (int i = 0; i < 500; ++i) points.push_back({5.0 + i * 0.01, 55.0 + (i % 2) * 0.01});
    storeRoute(507, points);
    // Points 501 to 551 are one more than the 50 slots from 501 to 550. The last argument numbers
    // them from 0, so a slot's content can be traced to its point.
    for (int k = 0; k < 51; ++k) storeCriticalPoint(507, std::uint16_t(501 + k), std::uint16_t(1 + k), 10, 2, std::int16_t(k));
    const R_typ& r = load(507);
    EXPECT_EQ(r.count, 500);
    EXPECT_EQ(r.cp_count, 50);
    // For a critical point this field holds its stored sequence number.
    EXPECT_EQ(r.wp[501].turn_radius, 501);
    EXPECT_EQ(r.wp[550].turn_radius, 551) << "the 51st critical point lands in slot 550";
    // Slot 549 keeps the 49th point, whose value is 48. Only the last slot was overwritten.
    EXPECT_EQ(r.wp[549].cp_value, 48);
    for (int k = 501; k <= 550; ++k) EXPECT_NE(r.wp[std::size_t(k)].pos.y, 0) << k;
}

TEST_F(RouteLoaderTest, AppendedRouteJoinsTheBufferedOne) {
    // Buffered route: 5 waypoints along 10 E from 59.0 N northward, 0.1 degree apart.
    std::vector<StoredPoint> base;
    for (int i = 0; i < 5; ++i) base.push_back({10.0, 59.0 + 0.1 * i});
    storeRoute(600, base, "Base");
    // In the first case the appended ends meet 59.1 and 59.3 of the base route. The 59.2 between
    // them gives way to 59.15, and the tail at 59.4 stays. In the second only the start meets a
    // waypoint, 59.2, so the base's 59.3 and 59.4 are dropped; the final 59.3 lies at 10.3 E and
    // meets nothing.
    struct Case {
        const char* what;
        std::vector<StoredPoint> appended;
        RouteLoader::Join join;
        std::vector<double> latitudes;   // of the joined route, along 10 E unless the appended leaves it
    } cases[] = {
        {"A and B: replaces the stretch between them",
         {{10.0, 59.1}, {10.05, 59.15}, {10.0, 59.3}}, RouteLoader::Join::ReplaceBetweenAB,
         {59.0, 59.1, 59.15, 59.3, 59.4}},
        {"only A: cut at A and continued", {{10.0, 59.2}, {10.2, 59.25}, {10.3, 59.3}}, RouteLoader::Join::CutAtA,
         {59.0, 59.1, 59.2, 59.25, 59.3}},
        {"F: the appended waypoints up to the buffered end are dropped",
         {{10.3, 59.5}, {10.0, 59.4}, {10.0, 59.6}}, RouteLoader::Join::DropUpToF, {59.0, 59.1, 59.2, 59.3, 59.4, 59.6}},
        {"C: joins at the first met waypoint", {{10.4, 58.5}, {10.0, 59.2}, {10.0, 59.25}}, RouteLoader::Join::JoinAtC,
         {59.0, 59.1, 59.2, 59.25}},
        {"nothing met: plain append", {{11.0, 60.0}, {11.5, 60.1}}, RouteLoader::Join::Plain,
         {59.0, 59.1, 59.2, 59.3, 59.4, 60.0, 60.1}},
    };
    std::uint32_t id = 700;
    for (const Case& c : cases) {
        storeRoute(++id, c.appended, "App");
        // Fills the buffer with the base route anew, since the join of the previous case has
        // changed it.
        R_typ& r = load(600);
        ASSERT_EQ(r.count, 5);
        // The buffer keeps the base waypoints while its id already names the route to be appended.
        // Clearing it here would leave nothing to join to.
        r.append = 1;
        r.reload = 1;
        r.id = id;
        RouteLoadContext ctx;
        ASSERT_TRUE(db().ReadObject(kObjectRoute, id, ctx.object));
        RouteLoader loader(r, ctx);
        std::vector<UserPointRecord> points;
        UserPointRecord p;
        // Reads the points in key order from the start of this route. The owner has to be checked
        // too, because the index runs straight on into the next route.
        for (auto s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(id, 0), p.bytes); s == 0 && p.owner() == id;
             s = isam::IsamNextRecord(kPointIndex, p.bytes))
            points.push_back(p);
        loader.LoadChunk(points);
        loader.Finish();
        EXPECT_EQ(loader.joinKind(), c.join) << c.what;
        ASSERT_EQ(r.count, int(c.latitudes.size())) << c.what;
        for (std::size_t i = 0; i < c.latitudes.size(); ++i)
            EXPECT_NEAR(nrm2deg(r.wp[i].pos.y), c.latitudes[i], 1e-6) << c.what << " waypoint " << i;
        // A waypoint that both routes share must appear once. Left in twice, it would give a leg
        // of about 0 NM.
        for (int i = 1; i < r.count; ++i)
            EXPECT_GT(distanceNm(r.wp[std::size_t(i - 1)].pos, r.wp[std::size_t(i)].pos), 0.2) << c.what << " no doubled point";
    }
}

TEST_F(RouteLoaderTest, FindRouteWaypointNearTakesTheNearestWithinTwoTenths) {
    R_typ& r = Route2();
    r.id = 9;
    r.count = 3;
    r.wp[0].pos = at(10.0, 59.0);
    r.wp[1].pos = at(10.0, 59.003);
    r.wp[2].pos = at(10.0, 59.1);
    // Both of the first two waypoints are within 0.2 NM, at 0.15 and 0.03 NM, so taking the first
    // match would wrongly give 0.
    EXPECT_EQ(FindRouteWaypointNear(r, 3, at(10.0, 59.0025)), 1);
    EXPECT_EQ(FindRouteWaypointNear(r, 3, at(10.0, 59.105)), -1) << "0.3 NM from every waypoint";
    EXPECT_EQ(FindRouteWaypointNear(r, 2, at(10.0, 59.1)), -1) << "only the first c0 waypoints";
    r.id = 0;
    // The position matches slot 0 exactly, but an id of 0 means that no route is loaded, so the
    // leftover waypoints do not count.
    EXPECT_EQ(FindRouteWaypointNear(r, 3, at(10.0, 59.0)), -1);
}

TEST_F(RouteLoaderTest, MissingRouteLeavesTheBufferForLater) {
    R_typ& r = Route1();
    ClearRouteBuffer(r, true);
    r.id = 4242;
    EXPECT_EQ(LoadStoredRoute(r), 0);
    // The request stays set after the failed load, so a later attempt can still find the route
    // once it exists.
    EXPECT_EQ(r.reload, 1);
    EXPECT_EQ(r.count, 0);
}

}  // namespace
}  // namespace orveld
