/*
 * Checks the geometry code of the chart engine on small shapes built in memory. One group encodes
 * geometries, attributes and coverages to bytes, decodes them again and feeds in damaged bytes,
 * which must be refused. Another asks whether points, lines and areas contain, touch or come near
 * each other, first on plain integer coordinates and then across the 180th meridian. The rest
 * covers the list that stores rows as undecoded bytes and the conversion of S-57 dates. Wherever
 * two functions answer the same question, their answers are compared with each other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/Geometry.h"

using namespace orveld;
using namespace orveld::chartengine;

TEST(GeometryBlob, RoundTripsEveryPrimitive)
{
    ObjectGeometry area;
    area.primitive = Primitive::Area;
    // The second ring is left open on purpose: points must come back exactly as given, without a
    // closing point being added.
    area.parts = {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{2, 2}, {3, 2}, {3, 3}}};
    area.ringIsOuter = {true, false};
    ObjectGeometry soundings;
    soundings.primitive = Primitive::PointSet;
    // The smallest 32-bit value shows that negative coordinates survive down to the end of their
    // range. A point set carries one depth for each point.
    soundings.parts = {{{1, 2}, {-3, INT32_MIN}}};
    soundings.depths = {4.5f, 12.0f};
    for (const auto& g : {area, soundings, ObjectGeometry{}}) {
        const auto bytes = encodeGeometry(g);
        const auto back = decodeGeometry(bytes.data(), bytes.size());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->primitive, g.primitive);
        EXPECT_EQ(back->parts, g.parts);
        EXPECT_EQ(back->depths, g.depths);
    }
}

TEST(GeometryBlob, MalformedBytesAreRejected)
{
    ObjectGeometry g;
    g.primitive = Primitive::Line;
    g.parts = {{{1, 1}, {2, 2}}};
    const auto good = encodeGeometry(g);
    // Each entry fails at a different stage of decoding. The huge part count has no parts behind
    // it, so it must be refused by comparing it with the bytes left, not by trying to reserve room
    // for it.
    std::vector<std::vector<std::uint8_t>> bad = {
        {},                                              // empty
        {std::vector<std::uint8_t>(good.begin(), good.end() - 1)},   // truncated
        {2, 2, 0, 0, 0, 0, 0, 0, 0, 0},                  // unknown version
        {1, 9, 0, 0, 0, 0, 0, 0, 0, 0},                  // unknown primitive
        {1, 2, 0xFF, 0xFF, 0xFF, 0xFF},                  // huge part count
    };
    // A complete geometry followed by one extra byte is malformed too: decoding must use up the
    // buffer exactly.
    auto trailing = good;
    trailing.push_back(0);
    bad.push_back(trailing);
    for (const auto& b : bad) EXPECT_FALSE(decodeGeometry(b.data(), b.size())) << b.size();
}

TEST(AttributeBlob, RoundTripsAndRejectsMalformedBytes)
{
    const std::vector<ObjectAttribute> attrs = {
        {87, com::Variant::fromDouble(2.5)}, {75, com::Variant::fromString("1,3")}, {131, com::Variant::fromInt32(7)}};
    const auto bytes = encodeAttributes(attrs);
    const auto back = decodeAttributes(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    for (std::size_t i = 0; i < attrs.size(); ++i) {
        EXPECT_EQ((*back)[i].code, attrs[i].code);
        EXPECT_EQ((*back)[i].value, attrs[i].value);
    }
    // Every proper prefix must fail, including the one of length 0: an empty list still has
    // encoded bytes, so no bytes at all is not an empty list.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(decodeAttributes(bytes.data(), cut)) << cut;
    const std::uint8_t badType[] = {1, 0, 0, 0, 87, 0, 0, 0, 99};
    EXPECT_FALSE(decodeAttributes(badType, sizeof badType));
}

// The checks a walk makes before keeping a row's bytes undecoded accept exactly what decoding accepts: every
// shortened form and every changed byte of each geometry kind and of an attribute list.
TEST(StoredBytes, ChecksAcceptWhatDecodingAccepts)
{
    ObjectGeometry point;
    point.primitive = Primitive::Point;
    point.parts = {{{5, -7}}};
    point.ringIsOuter = {false};
    ObjectGeometry soundings;
    soundings.primitive = Primitive::PointSet;
    soundings.parts = {{{1, 2}, {3, 4}, {5, 6}}};
    soundings.depths = {1.5f, 2.0f, 30.25f};
    ObjectGeometry lines;
    lines.primitive = Primitive::Line;
    lines.parts = {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}, {4, 4}}};
    ObjectGeometry areas;   // two outer rings, the first with a hole
    areas.primitive = Primitive::Area;
    areas.parts = {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{2, 2}, {3, 2}, {3, 3}, {2, 2}}, {{20, 20}, {30, 20}, {30, 30}, {20, 20}}};
    areas.ringIsOuter = {true, false, true};
    ObjectGeometry none;
    // Hands check every damaged form of good: all prefixes including the whole, five replacement
    // values at each byte, and one added zero. For 10 bytes that makes 11 + 50 + 1 = 62 calls. The
    // value good[at] + 1 wraps from 0xFF to 0, and some replacements equal the old byte, so
    // undamaged input also reaches check.
    const auto changes = [](const std::vector<std::uint8_t>& good, auto&& check) {
        for (std::size_t cut = 0; cut <= good.size(); ++cut) check(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)), "cut", cut);
        for (std::size_t at = 0; at < good.size(); ++at)
            for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{0xFF}, static_cast<std::uint8_t>(good[at] + 1)}) {
                // Copying good again for each value means no more than one byte differs at a time.
                auto changed = good;
                changed[at] = value;
                check(changed, "changed byte", at);
            }
        auto longer = good;
        longer.push_back(0);
        check(longer, "trailing byte", good.size());
    };
    for (const auto* g : {&point, &soundings, &lines, &areas, &none}) {
        const auto good = encodeGeometry(*g);
        // Without this, two functions that refused everything would agree on every case below and
        // the test would pass.
        ASSERT_TRUE(geometryBytesValid(good.data(), good.size()));
        changes(good, [&](const std::vector<std::uint8_t>& b, const char* how, std::size_t at) {
            // The two verdicts are compared instead of expecting a refusal, because many changed
            // bytes, such as those of a coordinate, still give a valid geometry.
            EXPECT_EQ(geometryBytesValid(b.data(), b.size()), decodeGeometry(b.data(), b.size()).has_value())
                << "primitive " << static_cast<int>(g->primitive) << ", " << how << " at " << at;
        });
    }
    // Holds code 116 twice and an empty string, so repeated codes and values of length zero are
    // covered by the damaged forms as well.
    const std::vector<ObjectAttribute> attrs = {{116, com::Variant::fromString("T 1/24")}, {87, com::Variant::fromDouble(2.5)},
                                                {75, com::Variant::fromString("1,3")}, {131, com::Variant::fromInt32(7)},
                                                {116, com::Variant::fromString("second")}, {117, com::Variant::fromString("")}};
    for (const auto& list : {attrs, std::vector<ObjectAttribute>{}}) {
        const auto good = encodeAttributes(list);
        ASSERT_TRUE(attributeBytesValid(good.data(), good.size()));
        changes(good, [&](const std::vector<std::uint8_t>& b, const char* how, std::size_t at) {
            EXPECT_EQ(attributeBytesValid(b.data(), b.size()), decodeAttributes(b.data(), b.size()).has_value())
                << list.size() << " attributes, " << how << " at " << at;
        });
    }
}

// One attribute found in the bytes is the first of that code in the decoded list; none for a code the object
// lacks or for malformed bytes.
TEST(StoredBytes, FindsOneAttributeAsTheDecodedListHasIt)
{
    const std::vector<ObjectAttribute> attrs = {{116, com::Variant::fromString("T 1/24")}, {87, com::Variant::fromDouble(2.5)},
                                                {75, com::Variant::fromString("1,3")}, {131, com::Variant::fromInt32(-7)},
                                                {116, com::Variant::fromString("second")}, {117, com::Variant::fromString("")}};
    const auto bytes = encodeAttributes(attrs);
    // A code and the value expected for it. An empty optional means the code is absent, which
    // differs from code 117, present with an empty string. Code 116 occurs twice and must give "T
    // 1/24", the earlier one.
    struct Case {
        std::int32_t code;
        std::optional<com::Variant> value;
    };
    for (const Case& c : {Case{116, com::Variant::fromString("T 1/24")}, Case{87, com::Variant::fromDouble(2.5)},
                          Case{75, com::Variant::fromString("1,3")}, Case{131, com::Variant::fromInt32(-7)},
                          Case{117, com::Variant::fromString("")}, Case{999, std::nullopt}}) {
        const auto found = findAttribute(bytes.data(), bytes.size(), c.code);
        // This has to be an ASSERT: once both sides agree, a found value guarantees that c.value
        // can be dereferenced below.
        ASSERT_EQ(found.has_value(), c.value.has_value()) << c.code;
        if (found) {
            // The stored type must survive as well as the value, so that an integer is not handed
            // back as a double.
            EXPECT_EQ(found->vt(), c.value->vt()) << c.code;
            EXPECT_EQ(*found, *c.value) << c.code;
        }
    }
    // The first attribute is whole, the list's end is not.
    EXPECT_FALSE(findAttribute(bytes.data(), bytes.size() - 1, 116));
    EXPECT_FALSE(findAttribute(nullptr, 0, 116));
}

// Rows keep their own bytes across many blocks, a row larger than a block, a removed row, sorting and a move.
TEST(StoredObjectList, KeepsEachRowsBytes)
{
    StoredObjects list;
    std::vector<std::vector<std::uint8_t>> geometries, attributes;
    // Sizes and fill bytes follow from the row number, so bytes mixed up between rows show. Row
    // 300 has 9 geometry bytes of 44 (300 - 256) and one attribute byte of 211 (255 - 44). Row 0
    // has no bytes of either kind.
    for (int i = 0; i < 3000; ++i) {
        const std::size_t size = i == 1500 ? 200'000 : static_cast<std::size_t>(i % 97);   // one larger than a block
        geometries.emplace_back(size, static_cast<std::uint8_t>(i));
        attributes.emplace_back(static_cast<std::size_t>(i % 13), static_cast<std::uint8_t>(255 - i % 256));
    }
    // Appended in falling id order; the row of id 7 is appended and taken back.
    for (int i = 2999; i >= 0; --i) {
        list.append(i, 100 + i, i % 5, geometries[i].data(), geometries[i].size(), attributes[i].data(), attributes[i].size());
        // Taking row 7 back right after its append means rows 6 to 0 are stored after a removal,
        // and their bytes must still be their own.
        if (i == 7) list.removeLast();
    }
    // Row 7 now stands last, behind id 0, so the list is neither rising nor falling until it is
    // sorted.
    list.append(7, 107, 2, geometries[7].data(), geometries[7].size(), attributes[7].data(), attributes[7].size());
    list.sortById(0);
    // Rows point at their bytes, so the move must keep those bytes alive and the pointers valid;
    // everything below is read from the moved list.
    const StoredObjects moved = std::move(list);
    ASSERT_EQ(moved.rows().size(), 3000u);
    for (std::size_t i = 0; i < moved.rows().size(); ++i) {
        const auto& r = moved.rows()[i];
        // After sorting, the position equals the id, which is what lets geometries[i] and
        // attributes[i] serve as the expected bytes. A missing or doubled id would show here.
        ASSERT_EQ(r.id, static_cast<std::int64_t>(i));
        EXPECT_EQ(r.cellId, r.id + 100);
        EXPECT_EQ(std::vector<std::uint8_t>(r.geometry, r.geometry + r.geometrySize), geometries[i]) << i;
        EXPECT_EQ(std::vector<std::uint8_t>(r.attributes, r.attributes + r.attributesSize), attributes[i]) << i;
    }
}

TEST(PointInRing, InsideOutsideBorderAndHoles)
{
    // The first point is not repeated at the end: the ring closes itself from the last point to
    // the first.
    const std::vector<GeoPoint> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    struct Case {
        GeoPoint p;
        bool inside;
    };
    // Points on an edge or a corner count as inside, so (50, 100) is in and (50, 101) is out.
    for (const Case& c : {Case{{50, 50}, true}, Case{{150, 50}, false}, Case{{0, 50}, true}, Case{{100, 100}, true},
                          Case{{-1, -1}, false}, Case{{50, 100}, true}, Case{{50, 101}, false}})
        EXPECT_EQ(pointInRing(square, c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(pointInRing({}, {0, 0}));
    // Edges jumping across two quadrants as seen from the point.
    const std::vector<GeoPoint> triangle = {{-10, -10}, {10, 10}, {-10, 10}};
    // Seen from (-2, 2), the edge from (-10, -10) to (10, 10) runs from (-8, -12) to (12, 8),
    // between opposite quadrants. Quadrants alone cannot tell on which side it passes the point,
    // so the side must be computed. The triangle lies above that diagonal, which leaves (2, -2)
    // outside.
    EXPECT_TRUE(pointInRing(triangle, {-2, 2}));
    EXPECT_FALSE(pointInRing(triangle, {2, -2}));
    // The same answers are needed with the points in reverse order, as the direction of a ring
    // must not matter.
    const std::vector<GeoPoint> reversed(triangle.rbegin(), triangle.rend());
    EXPECT_TRUE(pointInRing(reversed, {-2, 2}));
    EXPECT_FALSE(pointInRing(reversed, {2, -2}));

    ObjectGeometry area;
    area.primitive = Primitive::Area;
    area.parts = {square, {{40, 40}, {60, 40}, {60, 60}, {40, 60}}};
    area.ringIsOuter = {true, false};
    EXPECT_TRUE(pointInArea(area, {20, 20}));
    // The point is inside the outer ring but also inside the hole from 40 to 60, which takes it
    // out of the area.
    EXPECT_FALSE(pointInArea(area, {50, 50}));

    const auto cov = encodeCoverage({{square, {{{40, 40}, {60, 40}, {60, 60}, {40, 60}}}}});
    EXPECT_TRUE(coverageContains(cov, {20, 20}));
    EXPECT_FALSE(coverageContains(cov, {50, 50}));
    EXPECT_FALSE(coverageContains(cov, {200, 20}));
    EXPECT_EQ(cov.int32At(4), 1);    // polygons
    EXPECT_EQ(cov.int32At(8), 1);    // holes of the first
    EXPECT_EQ(cov.int32At(12), 4);   // outer points
}

TEST(CoverageBytes, MalformedInputIsRejected)
{
    // A polygon count of 0x7FFFFFFF with nothing behind it; decoding must not trust the count when
    // it reserves memory or loops.
    com::ByteArray huge;
    huge.appendInt32(0);
    huge.appendInt32(0x7FFFFFFF);
    // One polygon with no holes whose outer ring claims -4 points; converted to an unsigned size,
    // that would become enormous.
    com::ByteArray negative;
    negative.appendInt32(0);
    negative.appendInt32(1);
    negative.appendInt32(0);
    negative.appendInt32(-4);
    for (const auto& b : {com::ByteArray(), com::ByteArray(3), huge, negative}) {
        EXPECT_FALSE(decodeCoverage(b));
        // Malformed bytes make the containment test answer false, so a caller cannot tell them
        // from a point outside.
        EXPECT_FALSE(coverageContains(b, {0, 0}));
    }
}

TEST(GeometryRelations, PolygonTouchAndNearness)
{
    const std::vector<GeoPoint> sector = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    ObjectGeometry crossing;
    crossing.primitive = Primitive::Line;
    // The line passes through the sector with both ends outside, so testing its points alone would
    // miss it; the edges must be compared.
    crossing.parts = {{{-50, 50}, {150, 50}}};   // no vertex inside
    ObjectGeometry away = crossing;
    away.parts = {{{-50, 150}, {150, 150}}};
    // No edge of this area meets the sector and none of its points lies in it, so touching must
    // also be found from the sector lying inside the area.
    ObjectGeometry around;   // a big area holding the sector
    around.primitive = Primitive::Area;
    around.parts = {{{-500, -500}, {500, -500}, {500, 500}, {-500, 500}}};
    around.ringIsOuter = {true};
    EXPECT_TRUE(geometryTouchesPolygon(crossing, sector));
    EXPECT_FALSE(geometryTouchesPolygon(away, sector));
    EXPECT_TRUE(geometryTouchesPolygon(around, sector));
    // The line runs along y = 50, so this point is exactly 3 away: the limit itself still counts
    // as near. The next point is 10 away.
    EXPECT_TRUE(geometryNear(crossing, {0, 53}, 3));
    EXPECT_FALSE(geometryNear(crossing, {0, 60}, 3));
}

namespace {
// Turns degrees into the integer units of GeoPoint, longitude in x and latitude in y, rounded to
// the nearest unit. Tests compare results with at() itself, so both sides are rounded alike.
GeoPoint at(double lon, double lat)
{
    return {static_cast<std::int32_t>(std::lround(lon * kNrmPerDegree)), static_cast<std::int32_t>(std::lround(lat * kNrmPerDegree))};
}
}  // namespace

// Shapes across the 180th meridian: consecutive points are joined the short way round.
TEST(Antimeridian, ExtentsUnionsAndRingsUnderstandTheMeridian)
{
    // Six degrees wide across the meridian. Joined the long way round, the same points would span
    // 354 degrees and hold longitude 0 instead of 180.
    const std::vector<GeoPoint> span = {at(177, -1), at(177, 1), at(-177, 1), at(-177, -1)};
    ObjectGeometry g;
    g.primitive = Primitive::Area;
    g.parts = {span};
    g.ringIsOuter = {true};
    const GeoRect e = g.extent();
    // A crossing extent keeps its western edge in lon1 and its eastern edge in lon2, so lon1 is
    // greater than lon2; sorting the two would turn it into the long way round.
    EXPECT_EQ(e.lon1, at(177, 0).x);
    EXPECT_EQ(e.lon2, at(-177, 0).x);
    EXPECT_EQ(e.lat1, at(0, -1).y);
    EXPECT_EQ(e.lat2, at(0, 1).y);

    struct Case {
        const char* name;
        GeoPoint p;
        bool inside;
    };
    // The points at longitude 0 are those that a plain comparison of numbers would wrongly place
    // inside.
    for (const Case& c : {Case{"178.5E", at(178.5, -0.5), true}, Case{"178.5W", at(-178.5, -0.5), true},
                          Case{"180", at(180, 0), true}, Case{"0/0", at(0, 0), false}, Case{"0/-0.5", at(0, -0.5), false},
                          Case{"border at 177E", at(177, 0), true}, Case{"90W", at(-90, 0), false}}) {
        EXPECT_EQ(pointInRing(span, c.p), c.inside) << c.name;
        EXPECT_EQ(pointInArea(g, c.p), c.inside) << c.name;
        EXPECT_EQ(coverageContains(encodeCoverage({{span, {}}}), c.p), c.inside) << c.name;
        // The extent can be held to the same answers because the shape is itself a rectangle; for
        // other shapes it may contain more.
        EXPECT_EQ(e.contains(c.p), c.inside) << c.name;
    }
    // Ordinary shapes keep their plain extent; an interval ending on 180 stays east of it.
    ObjectGeometry plain;
    plain.primitive = Primitive::Line;
    plain.parts = {{at(10, 50), at(12, 51)}};
    EXPECT_EQ(plain.extent(), (GeoRect{at(10, 0).x, at(0, 50).y, at(12, 0).x, at(0, 51).y}));
    plain.parts = {{at(170, 0), at(180, 0)}};
    EXPECT_FALSE(plain.extent().crossesAntimeridian());

    struct UnionCase {
        const char* name;
        GeoRect a, b;
        std::int32_t lon1, lon2;
    };
    const std::int32_t e177 = at(177, 0).x, w177 = at(-177, 0).x, e170 = at(170, 0).x, w170 = at(-170, 0).x;
    // The union takes the short way: boxes at 177E and 177W join across 180 instead of through
    // longitude 0. Growing a crossing extent by 170E to 171E moves its western edge alone.
    for (const UnionCase& c : {UnionCase{"both sides of 180", {e177, 0, e177 + 100, 0}, {w177, 0, w177 + 100, 0}, e177, w177 + 100},
                               UnionCase{"plain", {at(1, 0).x, 0, at(2, 0).x, 0}, {at(5, 0).x, 0, at(6, 0).x, 0}, at(1, 0).x, at(6, 0).x},
                               UnionCase{"crossing with inner", {e170, 0, w170, 0}, {e177, 0, w177, 0}, e170, w170},
                               UnionCase{"crossing grows west", {e177, 0, w177, 0}, {e170, 0, at(171, 0).x, 0}, e170, w177}}) {
        const GeoRect u = unionOf(c.a, c.b);
        EXPECT_EQ(u.lon1, c.lon1) << c.name;
        EXPECT_EQ(u.lon2, c.lon2) << c.name;
        // The order of the arguments must not change the result, whichever of the two crosses the
        // meridian.
        EXPECT_EQ(unionOf(c.b, c.a), u) << c.name;
    }

    // Nearness and touching across the meridian.
    EXPECT_NEAR(std::sqrt(distanceSquaredToSegment(at(179.9, 0), at(-179.9, -1), at(-179.9, 1))), at(0.2, 0).x, 2.0);
    ObjectGeometry line;
    line.primitive = Primitive::Line;
    line.parts = {{at(-179.5, -1), at(-179.5, 1)}};
    // The sector starts at 179.5E and widens to 179W. At 179.5W it reaches about a third of a
    // degree north and south, so the line crosses it with both ends outside.
    const std::vector<GeoPoint> sector = {at(179.5, 0), at(-179, -0.5), at(-179, 0.5), at(179.5, 0)};
    EXPECT_TRUE(geometryTouchesPolygon(line, sector));
    EXPECT_TRUE(geometryTouchesPolygon(g, sector));
    EXPECT_FALSE(geometryTouchesPolygon(g, {at(0, 0), at(0.5, -0.5), at(0.5, 0.5), at(0, 0)}));
    // 179.99E and the line at 179.5W are 0.51 degrees apart, within the limit of 0.6.
    EXPECT_TRUE(geometryNear(line, at(179.99, 0), at(0.6, 0).x));

    // A rectangle across the meridian as a ring of short edges.
    const auto ring = rectangleRing(e);
    // Points are joined the short way round, so an edge longer than half a turn would be read as
    // running the other way; short edges keep the ring's meaning clear.
    EXPECT_TRUE(pointInRing(ring, at(179, 0)));
    EXPECT_FALSE(pointInRing(ring, at(0, 0)));
}

// File time counts steps of 100 nanoseconds from 1 January 1601, so that day gives 0 and a second
// is 10,000,000 steps.
TEST(S57Dates, ConvertToFileTime)
{
    EXPECT_EQ(s57DateToFileTime("16010101"), 0);
    EXPECT_EQ(s57DateToFileTime("19700101"), 11644473600LL * 10000000LL);
    EXPECT_EQ(s57DateToFileTime("19700102") - s57DateToFileTime("19700101"), 86400LL * 10000000LL);
    // "2018-3-2" has the right length of eight, so the characters must be checked too. Failure
    // gives 0, the same answer as the valid date 16010101.
    for (const char* bad : {"", "2018032", "2018-3-2", "20181301", "--0320"}) EXPECT_EQ(s57DateToFileTime(bad), 0) << bad;
}
