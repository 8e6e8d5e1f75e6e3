// The manual-update geometry: clipping buffers, thinning, lines and areas against the window, and the
// projection's wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "chartprogram/catalogue/CGeoClipper.h"
#include "chartprogram/catalogue/CMetricsEntry.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/geodesy/Geodesy.h"

using namespace orveld;
using namespace orveld::catalogue;
using chartengine::TMapMetrics;

namespace {

// Longitude comes before latitude, in degrees; swapped arguments would still compile.
GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }
GeoRect box(double w, double s, double e, double n) { return {deg2nrm(w), deg2nrm(s), deg2nrm(e), deg2nrm(n)}; }

// About 100 pixels a degree at the equator.
chartengine::GeoProjection projection(double centreLon = 0)
{
    chartengine::GeoProjection p;
    // EXPECT and not ASSERT, since an ASSERT macro can't be used in a function that returns a
    // value. A failed SetInit is reported, but the projection is still returned and the test runs
    // on.
    EXPECT_EQ(p.SetInit({1113195, deg2nrm(centreLon), 0, 2000, 2000, 1000.0, 1000.0}), com::S_OK);
    return p;
}

GeoCover cover(const GeoRect& r)
{
    GeoCover c;
    c.asn(r);
    return c;
}

// A line geometry of one edge.
void lineOf(CMetricsEntry& m, std::vector<GeoPoint> points, std::uint32_t flags = 0)
{
    // Callers pass a default-constructed entry, so this is what makes it a line. The points vector
    // ends with this function, so the tests rely on the edge not referring to it afterwards.
    m.SetType(2);
    m.Edges()->Append(new CEdgeEntry(flags, static_cast<std::uint32_t>(points.size()), points.data(), nullptr, nullptr));
}

// Closed and in a fixed order that the index checks below rely on: 0 south-west, 1 north-west, 2
// north-east, 3 south-east, 4 south-west again.
std::vector<GeoPoint> outline(const GeoRect& b) { return {{b.lon1, b.lat1}, {b.lon1, b.lat2}, {b.lon2, b.lat2}, {b.lon2, b.lat1}, {b.lon1, b.lat1}}; }

ScreenPoint screen(const chartengine::GeoProjection& p, GeoPoint g)
{
    const auto q = p.GeoToPlane(g);
    return {static_cast<std::int32_t>(std::lround(q.x)), static_cast<std::int32_t>(std::lround(q.y))};
}

// The index runs over the points of all parts, one part after the other. The cast cuts the
// fraction off while screen() rounds, so comparing the two expects coordinates that the clipper
// has already rounded.
ScreenPoint at(const TMapMetrics& m, std::size_t i) { return {static_cast<std::int32_t>(m.points[i].x), static_cast<std::int32_t>(m.points[i].y)}; }

// Grow hands the old buffer to realloc, so a clipper using this allocator must start with a buffer
// from malloc.
struct GrowingAllocator : ClipAllocator {
    int grown = 0;
    void* Grow(void* old, std::size_t bytes) override
    {
        ++grown;
        return std::realloc(old, bytes);
    }
    void Free(void* buffer) override { std::free(buffer); }
};

}  // namespace

TEST(EstimateClipBuffer, SizesByPointsAndEdges)
{
    struct Case {
        std::size_t points;
        std::size_t bytes;
    };
    // All four sizes fit points + 2 entries, at 16 bytes each below 512 entries and 12 bytes from
    // there on: 100 points give 16 * 102 = 1632, 600 give 12 * 602 = 7224. The counts 509 and 510
    // lie on either side of the switch, where the estimate falls from 8176 to 6144.
    const Case cases[] = {{600, 7224}, {100, 1632}, {509, 16 * 511}, {510, 12 * 512}};
    for (const Case& c : cases) {
        CMetricsEntry line;
        // The points all coincide, because only their number may enter the estimate.
        lineOf(line, std::vector<GeoPoint>(c.points, GeoPoint{1, 1}));
        EXPECT_EQ(EstimateClipBuffer(line), c.bytes) << c.points;
    }
    CMetricsEntry point(1);
    EXPECT_EQ(EstimateClipBuffer(point), 8u);
    CMetricsEntry none;
    EXPECT_EQ(EstimateClipBuffer(none), 0u);
    CMetricsEntry area(3);
    auto* face = new CFaceEntry;
    auto* ring = new CRingEntry;
    const GeoPoint p[] = {{0, 0}, {1, 0}, {1, 1}};
    ring->edges.Append(new CEdgeEntry(0, 3, p, nullptr, nullptr));
    ring->edges.Append(new CEdgeEntry(0, 3, p, nullptr, nullptr));
    face->rings.Append(ring);
    area.Faces()->Append(face);
    // The 10 is 3 points plus 2 for each of the two edges, (3 + 2) + (3 + 2), at 16 bytes.
    EXPECT_EQ(EstimateClipBuffer(area), 16u * 10);

    // A line without edges has nothing to size a buffer by.
    CMetricsEntry empty(2);
    TMapMetrics out;
    EXPECT_EQ(GetClippedMetrics(&empty, projection(), cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::E_UNEXPECTED);
    // An entry without a type is no error, unlike the line without edges above: the call succeeds
    // and the result has kind 0.
    EXPECT_EQ(GetClippedMetrics(&none, projection(), cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::S_OK);
    EXPECT_EQ(out.kind, 0);
    EXPECT_EQ(GetClippedMetrics(nullptr, projection(), cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::E_POINTER);
}

TEST(ThinPoints, DropsPointsWithinTheTolerance)
{
    struct Case {
        const char* what;
        std::vector<ScreenPoint> in;
        bool backward;
        std::uint32_t tolerance;
        std::vector<ScreenPoint> out;
    };
    // The backward case, traced: the walk starts at (6,6) and keeps it, drops (5,5) as too near,
    // keeps (1,1), and keeps (0,0) because it is the walk's final point, though it is as near to
    // (1,1) as (5,5) was to (6,6). Forward, the same input would keep (5,5) and drop (1,1).
    const Case cases[] = {
        {"repeats at tolerance 0", {{0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 2}}, false, 0, {{0, 0}, {1, 1}, {2, 2}}},
        {"1 right 1 down dropped at 3", {{0, 0}, {1, -1}, {5, 5}}, false, 3, {{0, 0}, {5, 5}}},
        {"2 right 2 down kept at 3", {{0, 0}, {2, -2}, {5, 5}}, false, 3, {{0, 0}, {2, -2}, {5, 5}}},
        {"the final point stays", {{0, 0}, {9, 9}, {10, 9}}, false, 3, {{0, 0}, {9, 9}, {10, 9}}},
        {"two points stay", {{0, 0}, {0, 0}}, false, 3, {{0, 0}, {0, 0}}},
        {"backward keeps the last and moves the block", {{0, 0}, {1, 1}, {5, 5}, {6, 6}}, true, 3, {{0, 0}, {1, 1}, {6, 6}}},
    };
    for (const Case& c : cases) {
        // A copy, as ThinPoints works in place and the cases are const.
        auto points = c.in;
        chartengine::PlaneRect extent;
        const std::int32_t n = ThinPoints(points.data(), static_cast<std::int32_t>(points.size()), c.backward, &extent, c.tolerance);
        // Only the first n points are looked at, so a backward run must also leave its result at
        // the start of the array.
        points.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(points, c.out) << c.what;
        // This holds as a check of the left edge because every case begins at x 0, its lowest x.
        EXPECT_EQ(extent.x1, c.out.front().x) << c.what;
    }
}

TEST(CGeoClipper, ClipSegmentMovesEndsOntoTheWindow)
{
    // No buffer is needed: ClipSegment only moves the four coordinates it is given, against the
    // window that SetRect must have set before.
    CGeoClipper c(0, nullptr, 0, 0);
    c.SetRect(0, 0, 100, 100, -1);
    struct Case {
        ScreenPoint a, b;
        bool visible;
        ScreenPoint ca, cb;
    };
    // Two ends outside do not decide visibility. The segment from (-20,40) to (40,-20) runs along
    // x + y = 20 and so cuts the corner, from (0,20) on the left border to (20,0) on the lower
    // one. The two rejected segments lie wholly to one side of the window.
    const Case cases[] = {
        {{10, 10}, {90, 90}, true, {10, 10}, {90, 90}},
        {{-50, 50}, {150, 50}, true, {0, 50}, {100, 50}},
        {{-10, -10}, {-1, 200}, false, {}, {}},
        {{50, -50}, {50, 50}, true, {50, 0}, {50, 50}},
        {{-20, 40}, {40, -20}, true, {0, 20}, {20, 0}},
        {{120, 0}, {200, 100}, false, {}, {}},
    };
    for (const Case& k : cases) {
        std::int32_t x0 = k.a.x, y0 = k.a.y, x1 = k.b.x, y1 = k.b.y;
        ASSERT_EQ(c.ClipSegment(x0, y0, x1, y1), k.visible) << k.a.x << "," << k.a.y;
        // The coordinates of a rejected segment are not checked, so nothing may be concluded from
        // them.
        if (!k.visible) continue;
        EXPECT_EQ((ScreenPoint{x0, y0}), k.ca);
        EXPECT_EQ((ScreenPoint{x1, y1}), k.cb);
    }
}

TEST(GetClippedMetrics, OutlineInsideTheWindowIsOnePolylineOfFive)
{
    const auto p = projection();
    CMetricsEntry m;
    lineOf(m, outline(box(-0.5, -0.5, 0.5, 0.5)));
    TMapMetrics out;
    ASSERT_EQ(GetClippedMetrics(&m, p, cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::S_OK);
    EXPECT_EQ(out.kind, 2);
    ASSERT_EQ(out.partCount, 1);
    // counts holds the points of each part and chainCounts its chains; the points and chains
    // themselves lie in flat arrays across the parts.
    EXPECT_EQ(out.counts, std::vector<std::int32_t>{5});
    EXPECT_EQ(out.chainCounts, std::vector<std::int32_t>{1});
    ASSERT_EQ(out.chains.size(), 1u);
    EXPECT_EQ(out.chains[0].count, 5u);
    EXPECT_EQ(out.chains[0].flags, 0u);
    EXPECT_EQ(at(out, 0), screen(p, deg(-0.5, -0.5)));
    EXPECT_EQ(at(out, 2), screen(p, deg(0.5, 0.5)));
    // The latitude of 0 is arbitrary: the check relies on x depending on the longitude alone.
    EXPECT_EQ(out.cover.x1, screen(p, deg(-0.5, 0)).x);

    // Backward and flagged edges carry their flags.
    CMetricsEntry flagged;
    lineOf(flagged, outline(box(-0.5, -0.5, 0.5, 0.5)), kEdgeBackward | kEdgeFlag8 | kEdgeFlag4);
    ASSERT_EQ(GetClippedMetrics(&flagged, p, cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::S_OK);
    EXPECT_EQ(out.chains[0].flags, 1u | 8u | 4u);
    // Read from its end the outline goes from the south-west to the south-east corner, so that one
    // is now second, where the forward walk has the north-west corner.
    EXPECT_EQ(at(out, 1), screen(p, deg(0.5, -0.5)));   // walked backward
}

TEST(GetClippedMetrics, OutlinePartlyOutsideFallsIntoPieces)
{
    const auto p = projection();
    const GeoId id{{7}};
    CMetricsEntry m(2);
    const auto points = outline(box(0.5, -0.5, 1.5, 0.5));
    m.Edges()->Append(new CEdgeEntry(0, 5, points.data(), &id, nullptr));
    TMapMetrics out;
    ASSERT_EQ(GetClippedMetrics(&m, p, cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::S_OK);
    ASSERT_EQ(out.partCount, 2);
    // The outline goes north inside the window, then east and out at longitude 1: south-west
    // corner, north-west corner, border point, 3 in all. The east side is outside and gives
    // nothing. The last side comes back in at longitude 1 and ends at the south-west corner: 2
    // points, at indexes 3 and 4.
    EXPECT_EQ(out.counts, (std::vector<std::int32_t>{3, 2}));
    ASSERT_EQ(out.chains.size(), 2u);
    EXPECT_EQ(out.chains[0].id, id);
    const std::int32_t border = screen(p, deg(1, 0)).x;
    EXPECT_EQ(at(out, 2).x, border);   // the first piece ends on the window border
    EXPECT_EQ(at(out, 3).x, border);   // the second begins there
    EXPECT_EQ(at(out, 4), screen(p, deg(0.5, -0.5)));

    // A segment that enters and leaves the window.
    CMetricsEntry across;
    lineOf(across, {deg(-2, 0.25), deg(2, 0.25)});
    ASSERT_EQ(GetClippedMetrics(&across, p, cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::S_OK);
    // Both ends lie outside, yet the part between the west and east borders remains as one piece
    // of two border points.
    EXPECT_EQ(out.counts, std::vector<std::int32_t>{2});
    EXPECT_EQ(at(out, 0).x, screen(p, deg(-1, 0)).x);
    EXPECT_EQ(at(out, 1).x, border);

    // Wholly outside: nothing drawn, the result cleared.
    CMetricsEntry away;
    lineOf(away, outline(box(3, 3, 4, 4)));
    EXPECT_EQ(GetClippedMetrics(&away, p, cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::S_FALSE);
    // out still held the previous line's result before this call, so the 0 shows that a call with
    // nothing visible clears it.
    EXPECT_EQ(out.kind, 0);
}

TEST(GetClippedMetrics, AreaAroundTheWindowFollowsItsBorder)
{
    const auto p = projection();
    CMetricsEntry m(3);
    auto* face = new CFaceEntry;
    auto* ring = new CRingEntry;
    const auto corners = outline(box(-3, -3, 3, 3));
    // Each edge takes two neighbouring corners, i and i + 1. The loop stops at 4 because outline()
    // repeats the first corner as its fifth point, which closes the ring.
    for (int i = 0; i < 4; ++i) ring->edges.Append(new CEdgeEntry(kEdgeFlag8 | kEdgeAreaFlag, 2, &corners[static_cast<std::size_t>(i)], nullptr, nullptr));
    // Called once the last edge is in, so that the ring's rectangle covers all of them.
    ring->CalcRect();
    face->rings.Append(ring);
    m.Faces()->Append(face);
    TMapMetrics out;
    ASSERT_EQ(GetClippedMetrics(&m, p, cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::S_OK);
    ASSERT_EQ(out.partCount, 1);
    // Four window corners and the closing point are the least that can go round the window;
    // further points along the border are allowed.
    ASSERT_GE(out.counts[0], 5);
    // The ring itself runs wholly outside the window, so each chain here is a run along the window
    // border, and such runs carry bit 4.
    for (const auto& c : out.chains) EXPECT_TRUE(c.flags & 4) << c.flags;
    const ScreenPoint lo = screen(p, deg(-1, -1)), hi = screen(p, deg(1, 1));
    for (std::size_t i = 0; i < out.points.size(); ++i) {
        const ScreenPoint q = at(out, i);
        EXPECT_TRUE(q.x == lo.x || q.x == hi.x || q.y == lo.y || q.y == hi.y) << q.x << "," << q.y;
    }
    EXPECT_EQ(at(out, 0), at(out, out.points.size() - 1));
    EXPECT_EQ(out.cover.x1, lo.x);
    EXPECT_EQ(out.cover.y2, hi.y);
}

TEST(GetClippedMetrics, AFaceWithoutRingIsTheWholeWindow)
{
    const auto p = projection();
    CMetricsEntry m(3);
    m.Faces()->Append(new CFaceEntry);
    auto* face = new CFaceEntry;
    auto* ring = new CRingEntry;
    const auto inner = outline(box(-0.5, -0.5, 0.5, 0.5));
    ring->edges.Append(new CEdgeEntry(0, 5, inner.data(), nullptr, nullptr));
    ring->CalcRect();
    face->rings.Append(ring);
    m.Faces()->Append(face);
    TMapMetrics out;
    ASSERT_EQ(GetClippedMetrics(&m, p, cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::S_OK);
    ASSERT_EQ(out.partCount, 2);
    EXPECT_EQ(out.counts[0], 5);
    // 0x1C is 16 + 8 + 4. The face has no edge to take flags from, so all three bits are set by
    // the clipping.
    EXPECT_EQ(out.chains[0].flags, 0x1Cu);
    const ScreenPoint lo = screen(p, deg(-1, -1)), hi = screen(p, deg(1, 1));
    // The window is walked in the same order as outline(): south-west, north-west, north-east,
    // south-east and back.
    EXPECT_EQ(at(out, 0), lo);
    EXPECT_EQ(at(out, 1), (ScreenPoint{lo.x, hi.y}));
    EXPECT_EQ(at(out, 2), hi);
    EXPECT_EQ(at(out, 4), lo);
    EXPECT_EQ(at(out, 5), screen(p, deg(-0.5, -0.5)));   // the next face's ring starts after the five corners
    EXPECT_EQ(out.counts[1], 5);
    // The ring's edge was given flags 0, so bit 16 was added while clipping the area.
    EXPECT_EQ(out.chains[1].flags & 16u, 16u);
}

TEST(GetClippedMetrics, PointsAndSeveralCoverRectangles)
{
    const auto p = projection();
    CMetricsEntry node(1);
    node.Node()->longitude = deg2nrm(0.25);
    node.Node()->latitude = deg2nrm(0.25);
    TMapMetrics out;
    ASSERT_EQ(GetClippedMetrics(&node, p, cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::S_OK);
    EXPECT_EQ(out.kind, 1);
    EXPECT_EQ(out.point.x, screen(p, deg(0.25, 0.25)).x);
    // A point outside the window answers S_FALSE, as an invisible line does, and not an error.
    EXPECT_EQ(GetClippedMetrics(&node, p, cover(box(2, 2, 3, 3)), out, 0, nullptr), com::S_FALSE);

    // Two cover rectangles: each clips the line on its own.
    GeoCover two;
    two.add(box(-1, -1, -0.5, 1));
    two.add(box(0.5, -1, 1, 1));
    CMetricsEntry line;
    lineOf(line, {deg(-0.75, 0), deg(0.75, 0)});
    ASSERT_EQ(GetClippedMetrics(&line, p, two, out, 0, nullptr), com::S_OK);
    // The line from -0.75 to 0.75 gives -0.75 to -0.5 in the first rectangle and 0.5 to 0.75 in
    // the second. The gap between them stays undrawn, and the parts follow the order in which the
    // rectangles were added.
    EXPECT_EQ(out.partCount, 2);
    EXPECT_EQ(at(out, 1).x, screen(p, deg(-0.5, 0)).x);
    EXPECT_EQ(at(out, 2).x, screen(p, deg(0.5, 0)).x);
}

TEST(GetClippedMetrics, AnEdgeOverTheProjectionsWrapIsClippedAsItsNearCopy)
{
    const auto p = projection(0);
    CMetricsEntry line;
    // The short way from 175 to -175 is 10 degrees east over the wrap. Projected as they stand,
    // the two ends would lie on opposite sides of the map and the line would run west from 175,
    // leaving the window at 170 instead of 179.9.
    lineOf(line, {deg(175, 0), deg(-175, 0)});
    TMapMetrics out;
    ASSERT_EQ(GetClippedMetrics(&line, p, cover(box(170, -1, 179.9, 1)), out, 0, nullptr), com::S_OK);
    ASSERT_EQ(out.partCount, 1);
    EXPECT_EQ(at(out, 0), screen(p, deg(175, 0)));
    EXPECT_EQ(at(out, 1).x, screen(p, deg(179.9, 0)).x);   // runs on to the window's east border
}

TEST(CGeoClipper, AFullBufferAnswersOutOfMemoryUnlessItMayGrow)
{
    const auto p = projection();
    CMetricsEntry m;
    lineOf(m, outline(box(-0.5, -0.5, 0.5, 0.5)));
    TMapMetrics out;
    // 16 bytes, where the estimate for the outline's five points is 16 * (5 + 2) = 112. The
    // element type gives the buffer 8-byte alignment.
    std::uint64_t small[2];
    CGeoClipper tight(0, small, sizeof small, 0);
    // Without an allocator the clipper cannot enlarge the buffer it was given, so the call fails
    // and leaves no partial result.
    EXPECT_EQ(GetClippedMetrics(&m, p, cover(box(-1, -1, 1, 1)), out, 0, &tight), com::E_OUTOFMEMORY);
    EXPECT_EQ(out.kind, 0);

    GrowingAllocator allocator;
    // From malloc because GrowingAllocator passes it to realloc. Once the buffer has grown, this
    // pointer must not be used or freed any more.
    void* start = std::malloc(16);
    {
        CGeoClipper growing(0, start, 16, 0, &allocator);
        EXPECT_EQ(GetClippedMetrics(&m, p, cover(box(-1, -1, 1, 1)), out, 0, &growing), com::S_OK);
        EXPECT_EQ(out.counts, std::vector<std::int32_t>{5});
        EXPECT_GE(growing.Capacity(), 256);
    }
    // A single growth has to be enough for the whole outline, so the buffer must grow by a large
    // step and not point by point.
    EXPECT_EQ(allocator.grown, 1);

    // A long outline's buffer comes from the heap (more than the stack's 64 KiB).
    std::vector<GeoPoint> many;
    // The latitude jumps between -0.5 and 0.5, about 100 pixels, from point to point. The
    // longitude moves by only about 0.02 pixels, so without the zigzag thinning would drop nearly
    // all the points and the count of 10000 below could not hold.
    for (int i = 0; i < 10000; ++i) many.push_back(deg(-0.9 + 1.8 * i / 9999.0, 0.5 * ((i % 2) ? 1 : -1)));
    CMetricsEntry longLine;
    lineOf(longLine, many);
    // By the sizes tested above this is 12 * 10002 = 120024 bytes. The assertion keeps the test
    // meaningful: with a smaller estimate the heap path would not be taken.
    ASSERT_GT(EstimateClipBuffer(longLine), kStackClipBuffer);
    ASSERT_EQ(GetClippedMetrics(&longLine, p, cover(box(-1, -1, 1, 1)), out, 0, nullptr), com::S_OK);
    EXPECT_EQ(out.counts, std::vector<std::int32_t>{10000});
}

// A drawing thread clips outline after outline while its view moves: what one call works out (the window's
// projection, projected corners) must never carry over into a call of another projection or window, whether
// through GetClippedMetrics or one clipper used again.
TEST(GetClippedMetrics, AnswersAsAFreshClipperWhileTheViewChanges)
{
    const auto sameAs = [](const TMapMetrics& got, const TMapMetrics& want, const std::string& what) {
        EXPECT_EQ(got.partCount, want.partCount) << what;
        EXPECT_EQ(got.counts, want.counts) << what;
        // ASSERT leaves only this lambda, which is enough to keep the loop below from indexing
        // past the shorter list.
        ASSERT_EQ(got.points.size(), want.points.size()) << what;
        for (std::size_t i = 0; i < got.points.size(); ++i) EXPECT_EQ(at(got, i), at(want, i)) << what << ", point " << i;
        ASSERT_EQ(got.chains.size(), want.chains.size()) << what;
        for (std::size_t i = 0; i < got.chains.size(); ++i) {
            EXPECT_EQ(got.chains[i].count, want.chains[i].count) << what << ", chain " << i;
            EXPECT_EQ(got.chains[i].flags, want.chains[i].flags) << what << ", chain " << i;
        }
    };
    CMetricsEntry line;
    // Both outlines cross the border of every window below, so each call has to clip and the
    // results depend on the view.
    lineOf(line, outline(box(-1, -1, 3, 2)));
    CMetricsEntry area(3);
    auto* face = new CFaceEntry;
    auto* ring = new CRingEntry;
    const auto corners = outline(box(-0.5, -2, 1.5, 0.5));
    ring->edges.Append(new CEdgeEntry(kEdgeAreaFlag, static_cast<std::uint32_t>(corners.size()), corners.data(), nullptr, nullptr));
    ring->CalcRect();
    face->rings.Append(ring);
    area.Faces()->Append(face);

    struct View {
        const char* what;
        double centreLon;
        std::uint32_t scale;
        GeoRect window;
    };
    // The order matters. After the repeated first view each step changes one thing, the window,
    // then the centre, then the scale, and the last returns to the start, so a value wrongly kept
    // from the view before shows up in the step that changed it. The scale 556597 is half of
    // 1113195, about 200 pixels a degree.
    const View views[] = {
        {"the first view", 0, 1113195, box(-2, -1.5, 2, 1.5)},
        {"the same view again", 0, 1113195, box(-2, -1.5, 2, 1.5)},
        {"another window, same projection", 0, 1113195, box(0, -0.5, 2.5, 2.5)},
        {"the same window, moved projection", 1, 1113195, box(0, -0.5, 2.5, 2.5)},
        {"the same window, other scale", 1, 556597, box(0, -0.5, 2.5, 2.5)},
        {"the first view once more", 0, 1113195, box(-2, -1.5, 2, 1.5)},
    };
    alignas(8) static std::uint8_t reusedBuffer[4096];
    // Made outside the loops, so that whatever it keeps lives on through all twelve calls.
    CGeoClipper reused(0, reusedBuffer, sizeof reusedBuffer, 0);
    for (const View& v : views) {
        chartengine::GeoProjection p;
        ASSERT_EQ(p.SetInit({v.scale, deg2nrm(v.centreLon), 0, 2000, 2000, 1000.0, 1000.0}), com::S_OK);
        // Line and area alternate, so the reused clipper also changes the kind of geometry between
        // calls.
        for (CMetricsEntry* geometry : {&line, &area}) {
            const std::string what = std::string(v.what) + (geometry == &line ? ", line" : ", area");
            alignas(8) std::uint8_t buffer[4096];
            // The reference: a new clipper for each geometry and view, which has no earlier call
            // to remember.
            CGeoClipper fresh(0, buffer, sizeof buffer, 0);
            TMapMetrics want, got, again;
            ASSERT_EQ(fresh.Clip(p, cover(v.window), *geometry, want), com::S_OK) << what;   // something visible
            ASSERT_EQ(GetClippedMetrics(geometry, p, cover(v.window), got, 0, nullptr), com::S_OK) << what;
            sameAs(got, want, what + " (GetClippedMetrics)");
            ASSERT_EQ(reused.Clip(p, cover(v.window), *geometry, again), com::S_OK) << what;
            sameAs(again, want, what + " (one clipper used again)");
        }
    }
}
