/*
 * Checks the reduction of a line to fewer points within a tolerance, first on plain plane
 * coordinates and then as the step that turns a recorded track into a route. For the route tests,
 * storeTrack puts the track into the selected object and its points into the database.
 * SimplifyObjectPoints reads both, reduces the line with the tolerance from the settings and
 * stores a route, whose id it leaves in EditedRoute(). The tests then read the route back through
 * the point index.
 */
#include "UserObjectsTestSupport.h"

#include "chartprogram/userobjects/PastTrackOptions.h"

#include <cmath>

namespace orveld {
namespace {

using namespace testsupport;

// Projects p onto the line through a and b and clamps the position t to 0..1, so that beyond an
// end the distance to that end counts. A segment of no length has no direction and would divide by
// zero, hence the separate case.
double distanceToSegment(PlanePoint p, PlanePoint a, PlanePoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    if (l2 == 0) return std::hypot(p.x - a.x, p.y - a.y);
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Every input point lies within the tolerance of the reduced line.
void expectWithinTolerance(const std::vector<PlanePoint>& in, const std::vector<PlanePoint>& out, double tolerance) {
    for (const PlanePoint& p : in) {
        double best = 1e300;
        for (std::size_t i = 0; i + 1 < out.size(); ++i) best = std::min(best, distanceToSegment(p, out[i], out[i + 1]));
        EXPECT_LE(best, tolerance + 1e-9) << p.x << "," << p.y;
    }
}

TEST(SimplifyPolyline, StraightLineKeepsItsEnds) {
    std::vector<PlanePoint> line;
    for (int i = 0; i <= 50; ++i) line.push_back({i * 10.0, i * 5.0});
    int kept = 0;
    const auto out = SimplifyPolyline(line, kept, 1.0);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(out, (std::vector<PlanePoint>{{0, 0}, {500, 250}}));
    // The tolerance of the last call can be read back from the shared reduction state.
    EXPECT_EQ(polylineReduction().tolerance, 1.0);
}

TEST(SimplifyPolyline, ZeroToleranceKeepsEveryDeviatingPointWhereItIs) {
    const std::vector<PlanePoint> zigzag{{0, 0}, {10, 1}, {20, -1}, {30, 1}, {40, -1}, {50, 0}};
    int kept = 0;
    EXPECT_EQ(SimplifyPolyline(zigzag, kept, 0.0), zigzag);
    // A point exactly on the line between its neighbours goes; nothing moves.
    const std::vector<PlanePoint> withStraight{{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 0}};
    // Both dropped points have a deviation of exactly 0, so a point must exceed the tolerance to
    // be kept, not merely reach it.
    EXPECT_EQ(SimplifyPolyline(withStraight, kept, 0.0), (std::vector<PlanePoint>{{0, 0}, {30, 3}, {40, 0}}));
}

TEST(SimplifyPolyline, ClosedLineStartsAndEndsAtItsFirstKeptPoint) {
    // First and last point are equal, so the line between the ends has no length and gives no
    // direction to measure deviations from. Each corner lies 50 from the diagonal joining its
    // neighbours, far more than the tolerance of 1.
    const std::vector<PlanePoint> ring{{50, 0}, {100, 50}, {50, 100}, {0, 50}, {50, 0}};
    int kept = 0;
    const auto out = SimplifyPolyline(ring, kept, 1.0);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(kept, int(out.size()));
    EXPECT_EQ(out.front(), (PlanePoint{50, 0}));
    EXPECT_EQ(out.back(), out.front());
    expectWithinTolerance(ring, out, 1.0);
}

TEST(SimplifyPolyline, FewerThanTwoPointsComeBackAsTheyAre) {
    // Starts at -1 so that the 0 expected below proves the count is written for empty input too.
    int kept = -1;
    EXPECT_TRUE(SimplifyPolyline({}, kept, 5).empty());
    EXPECT_EQ(kept, 0);
    const std::vector<PlanePoint> one{{3, 4}};
    EXPECT_EQ(SimplifyPolyline(one, kept, 5), one);
    EXPECT_EQ(kept, 1);
}

TEST(SimplifyPolyline, RepeatedPointsNeverDivideByZero) {
    struct Case {
        const char* what;
        std::vector<PlanePoint> points;
    } cases[] = {
        {"all equal", {{5, 5}, {5, 5}, {5, 5}}},
        {"repeated inside", {{0, 0}, {10, 10}, {10, 10}, {20, 0}}},
        {"back to the start through one point", {{0, 0}, {10, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        int kept = 0;
        const auto out = SimplifyPolyline(c.points, kept, 1.0);
        ASSERT_FALSE(out.empty()) << c.what;
        for (const PlanePoint& p : out) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.what;
    }
}

TEST(SimplifyPolyline, CurvesAreReducedWithinTheTolerance) {
    std::vector<PlanePoint> arc;
    for (int i = 0; i <= 180; ++i) {
        const double a = i * 3.14159265358979 / 180.0;
        // The ripple adds at most 6 * 0.3 = 1.8, which stays below the smallest tolerance of 2.
        arc.push_back({1000.0 * std::cos(a), 1000.0 * std::sin(a) + (i % 7) * 0.3});
    }
    for (double tolerance : {2.0, 10.0, 50.0}) {
        int kept = 0;
        const auto out = SimplifyPolyline(arc, kept, tolerance);
        EXPECT_LT(kept, int(arc.size()));
        expectWithinTolerance(arc, out, tolerance);
    }
    // A long track works without deep recursion.
    std::vector<PlanePoint> spiral;
    for (int i = 0; i < 5000; ++i) spiral.push_back({i * std::cos(i * 0.01), i * std::sin(i * 0.01)});
    int kept = 0;
    const auto out = SimplifyPolyline(spiral, kept, 2.0);
    // The check compares each point with each segment, so just the first 200 of the 5000 points
    // are tested to keep it short.
    expectWithinTolerance(std::vector<PlanePoint>(spiral.begin(), spiral.begin() + 200), out, 2.0);
}

class TrackToRouteTest : public UserObjectsFixture {
protected:
    void SetUp() override {
        UserObjectsFixture::SetUp();
        settingsImage().set(PastTrackFields::TrackToRouteMaxDev, std::uint16_t{10});   // 0.10 NM
    }
    // A stored track with points (latitude, longitude) in 1/600000 degree.
    void storeTrack(std::uint32_t id, const std::vector<std::pair<std::int32_t, std::int32_t>>& points) {
        UserObjectRecord& sel = db().records().selectedObject;
        sel.clear();
        sel.setKind(kObjectTrack);
        sel.setId(id);
        sel.setFirstLatitude(points.empty() ? 0 : points.front().first);
        sel.setPointCount(std::uint16_t(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            addPoint(id, std::uint16_t(i + 1), points[i].first, points[i].second);
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> routePoints(std::uint32_t id) {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        UserPointRecord p;
        // Sequence number 0 sorts before the first point, so the search lands on point 1. The loop
        // ends at the first point of another owner or when the index has no further record.
        for (auto s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(id, 0), p.bytes); s == 0 && p.owner() == id;
             s = isam::IsamNextRecord(kPointIndex, p.bytes))
            out.emplace_back(p.latitude(), p.longitude());
        return out;
    }
};

TEST_F(TrackToRouteTest, StraightTrackBecomesARouteOfItsEnds) {
    std::vector<std::pair<std::int32_t, std::int32_t>> track;
    for (int i = 0; i < 30; ++i) track.emplace_back(35400000 + i * 1000, 6000000);
    storeTrack(1001, track);
    ASSERT_TRUE(SimplifyObjectPoints());
    // Routes have their own number range, which starts at 1 in an empty database.
    const std::uint32_t id = EditedRoute()->id;
    EXPECT_EQ(id, 1u);
    UserObjectRecord r;
    ASSERT_TRUE(db().ReadObject(kObjectRoute, id, r));
    EXPECT_EQ(r.firstLatitude(), 35400000);
    EXPECT_EQ(r.firstLongitude(), 6000000);
    EXPECT_EQ(r.type(), 2);
    EXPECT_EQ(r.creationTime(), std::uint32_t(kNow));
    EXPECT_EQ(routePoints(id), (std::vector<std::pair<std::int32_t, std::int32_t>>{{35400000, 6000000},
                                                                                   {35429000, 6000000}}));
}

TEST_F(TrackToRouteTest, AtSixtyDegreesALongitudeOffsetCountsDouble) {
    // A nautical mile is 10000 units of 1/600000 degree, so 0.01 NM is 100. The offset of 75 stays
    // below that at the equator, and the 150 at 60 degrees exceeds it.
    settingsImage().set(PastTrackFields::TrackToRouteMaxDev, std::uint16_t{1});   // 0.01 NM: 100 plane units
    struct Case {
        std::int32_t latitude;
        bool middleKept;
    } cases[] = {{36000000, true}, {0, false}};   // 60 degrees: 75 units of longitude are 150 in the plane
    std::uint32_t track = 1001;
    for (const Case& c : cases) {
        // A new track id for each case keeps the points of the first case out of the second.
        storeTrack(++track, {{c.latitude, 0}, {c.latitude + 1000, 75}, {c.latitude + 2000, 0}});
        // The previous case leaves its route id here; cleared, both cases start alike.
        EditedRoute()->id = 0;
        ASSERT_TRUE(SimplifyObjectPoints());
        EXPECT_EQ(routePoints(EditedRoute()->id).size(), c.middleKept ? 3u : 2u) << c.latitude;
    }
}

TEST_F(TrackToRouteTest, AtMost500WaypointsAreStored) {
    settingsImage().set(PastTrackFields::TrackToRouteMaxDev, std::uint16_t{0});
    std::vector<std::pair<std::int32_t, std::int32_t>> zigzag;
    // With a tolerance of 0 each sideways step of 50 units counts as a deviation, so the reduction
    // alone would leave more than 500 points.
    for (int i = 0; i < 620; ++i) zigzag.emplace_back(35400000 + i * 100, 6000000 + (i % 2) * 50);
    storeTrack(1001, zigzag);
    ASSERT_TRUE(SimplifyObjectPoints());
    const auto stored = routePoints(EditedRoute()->id);
    ASSERT_EQ(stored.size(), 500u);
    EXPECT_EQ(stored[0], zigzag[0]);
    // The surplus is cut off at the end: waypoint 500 is track point 500, and the rest of the
    // track is not in the route.
    EXPECT_EQ(stored[499], zigzag[499]);
}

TEST_F(TrackToRouteTest, RouteStartingWhereAnotherStartsIsSteppedEast) {
    ASSERT_EQ(addObject(kObjectRoute, 50, 35400000, 6000000), 0);
    storeTrack(1001, {{35400000, 6000000}, {35410000, 6000000}});
    ASSERT_TRUE(SimplifyObjectPoints());
    UserObjectRecord r;
    ASSERT_TRUE(db().ReadObject(kObjectRoute, EditedRoute()->id, r));
    // One unit east of the start of route 50, the same rule as for a new track.
    EXPECT_EQ(r.firstLongitude(), 6000001);
}

TEST_F(TrackToRouteTest, TrackOfOnePointMakesNoRoute) {
    storeTrack(1001, {{35400000, 6000000}});
    EXPECT_FALSE(SimplifyObjectPoints());
    EXPECT_EQ(EditedRoute()->id, 0u);
    // Nothing was written: storeTrack adds no object record, so a count of 0 means that no route
    // was stored either.
    EXPECT_EQ(isam::IsamActiveRecords(kObjectsFile), 0);
}

}  // namespace
}  // namespace orveld
