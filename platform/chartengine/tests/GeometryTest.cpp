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
    area.parts = {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{2, 2}, {3, 2}, {3, 3}}};
    area.ringIsOuter = {true, false};
    ObjectGeometry soundings;
    soundings.primitive = Primitive::PointSet;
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
    std::vector<std::vector<std::uint8_t>> bad = {
        {},                                              // empty
        {std::vector<std::uint8_t>(good.begin(), good.end() - 1)},   // truncated
        {2, 2, 0, 0, 0, 0, 0, 0, 0, 0},                  // unknown version
        {1, 9, 0, 0, 0, 0, 0, 0, 0, 0},                  // unknown primitive
        {1, 2, 0xFF, 0xFF, 0xFF, 0xFF},                  // huge part count
    };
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
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(decodeAttributes(bytes.data(), cut)) << cut;
    const std::uint8_t badType[] = {1, 0, 0, 0, 87, 0, 0, 0, 99};
    EXPECT_FALSE(decodeAttributes(badType, sizeof badType));
}

TEST(PointInRing, InsideOutsideBorderAndHoles)
{
    const std::vector<GeoPoint> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    struct Case {
        GeoPoint p;
        bool inside;
    };
    for (const Case& c : {Case{{50, 50}, true}, Case{{150, 50}, false}, Case{{0, 50}, true}, Case{{100, 100}, true},
                          Case{{-1, -1}, false}, Case{{50, 100}, true}, Case{{50, 101}, false}})
        EXPECT_EQ(pointInRing(square, c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(pointInRing({}, {0, 0}));
    // Edges jumping across two quadrants as seen from the point.
    const std::vector<GeoPoint> triangle = {{-10, -10}, {10, 10}, {-10, 10}};
    EXPECT_TRUE(pointInRing(triangle, {-2, 2}));
    EXPECT_FALSE(pointInRing(triangle, {2, -2}));
    const std::vector<GeoPoint> reversed(triangle.rbegin(), triangle.rend());
    EXPECT_TRUE(pointInRing(reversed, {-2, 2}));
    EXPECT_FALSE(pointInRing(reversed, {2, -2}));

    ObjectGeometry area;
    area.primitive = Primitive::Area;
    area.parts = {square, {{40, 40}, {60, 40}, {60, 60}, {40, 60}}};
    area.ringIsOuter = {true, false};
    EXPECT_TRUE(pointInArea(area, {20, 20}));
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
    com::ByteArray huge;
    huge.appendInt32(0);
    huge.appendInt32(0x7FFFFFFF);
    com::ByteArray negative;
    negative.appendInt32(0);
    negative.appendInt32(1);
    negative.appendInt32(0);
    negative.appendInt32(-4);
    for (const auto& b : {com::ByteArray(), com::ByteArray(3), huge, negative}) {
        EXPECT_FALSE(decodeCoverage(b));
        EXPECT_FALSE(coverageContains(b, {0, 0}));
    }
}

TEST(GeometryRelations, PolygonTouchAndNearness)
{
    const std::vector<GeoPoint> sector = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    ObjectGeometry crossing;
    crossing.primitive = Primitive::Line;
    crossing.parts = {{{-50, 50}, {150, 50}}};   // no vertex inside
    ObjectGeometry away = crossing;
    away.parts = {{{-50, 150}, {150, 150}}};
    ObjectGeometry around;   // a big area holding the sector
    around.primitive = Primitive::Area;
    around.parts = {{{-500, -500}, {500, -500}, {500, 500}, {-500, 500}}};
    around.ringIsOuter = {true};
    EXPECT_TRUE(geometryTouchesPolygon(crossing, sector));
    EXPECT_FALSE(geometryTouchesPolygon(away, sector));
    EXPECT_TRUE(geometryTouchesPolygon(around, sector));
    EXPECT_TRUE(geometryNear(crossing, {0, 53}, 3));
    EXPECT_FALSE(geometryNear(crossing, {0, 60}, 3));
}

namespace {
GeoPoint at(double lon, double lat)
{
    return {static_cast<std::int32_t>(std::lround(lon * kNrmPerDegree)), static_cast<std::int32_t>(std::lround(lat * kNrmPerDegree))};
}
}  // namespace

// Shapes across the 180th meridian: consecutive points are joined the short way round.
TEST(Antimeridian, ExtentsUnionsAndRingsUnderstandTheMeridian)
{
    const std::vector<GeoPoint> span = {at(177, -1), at(177, 1), at(-177, 1), at(-177, -1)};
    ObjectGeometry g;
    g.primitive = Primitive::Area;
    g.parts = {span};
    g.ringIsOuter = {true};
    const GeoRect e = g.extent();
    EXPECT_EQ(e.lon1, at(177, 0).x);
    EXPECT_EQ(e.lon2, at(-177, 0).x);
    EXPECT_EQ(e.lat1, at(0, -1).y);
    EXPECT_EQ(e.lat2, at(0, 1).y);

    struct Case {
        const char* name;
        GeoPoint p;
        bool inside;
    };
    for (const Case& c : {Case{"178.5E", at(178.5, -0.5), true}, Case{"178.5W", at(-178.5, -0.5), true},
                          Case{"180", at(180, 0), true}, Case{"0/0", at(0, 0), false}, Case{"0/-0.5", at(0, -0.5), false},
                          Case{"border at 177E", at(177, 0), true}, Case{"90W", at(-90, 0), false}}) {
        EXPECT_EQ(pointInRing(span, c.p), c.inside) << c.name;
        EXPECT_EQ(pointInArea(g, c.p), c.inside) << c.name;
        EXPECT_EQ(coverageContains(encodeCoverage({{span, {}}}), c.p), c.inside) << c.name;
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
    for (const UnionCase& c : {UnionCase{"both sides of 180", {e177, 0, e177 + 100, 0}, {w177, 0, w177 + 100, 0}, e177, w177 + 100},
                               UnionCase{"plain", {at(1, 0).x, 0, at(2, 0).x, 0}, {at(5, 0).x, 0, at(6, 0).x, 0}, at(1, 0).x, at(6, 0).x},
                               UnionCase{"crossing with inner", {e170, 0, w170, 0}, {e177, 0, w177, 0}, e170, w170},
                               UnionCase{"crossing grows west", {e177, 0, w177, 0}, {e170, 0, at(171, 0).x, 0}, e170, w177}}) {
        const GeoRect u = unionOf(c.a, c.b);
        EXPECT_EQ(u.lon1, c.lon1) << c.name;
        EXPECT_EQ(u.lon2, c.lon2) << c.name;
        EXPECT_EQ(unionOf(c.b, c.a), u) << c.name;
    }

    // Nearness and touching across the meridian.
    EXPECT_NEAR(std::sqrt(distanceSquaredToSegment(at(179.9, 0), at(-179.9, -1), at(-179.9, 1))), at(0.2, 0).x, 2.0);
    ObjectGeometry line;
    line.primitive = Primitive::Line;
    line.parts = {{at(-179.5, -1), at(-179.5, 1)}};
    const std::vector<GeoPoint> sector = {at(179.5, 0), at(-179, -0.5), at(-179, 0.5), at(179.5, 0)};
    EXPECT_TRUE(geometryTouchesPolygon(line, sector));
    EXPECT_TRUE(geometryTouchesPolygon(g, sector));
    EXPECT_FALSE(geometryTouchesPolygon(g, {at(0, 0), at(0.5, -0.5), at(0.5, 0.5), at(0, 0)}));
    EXPECT_TRUE(geometryNear(line, at(179.99, 0), at(0.6, 0).x));

    // A rectangle across the meridian as a ring of short edges.
    const auto ring = rectangleRing(e);
    EXPECT_TRUE(pointInRing(ring, at(179, 0)));
    EXPECT_FALSE(pointInRing(ring, at(0, 0)));
}

TEST(S57Dates, ConvertToFileTime)
{
    EXPECT_EQ(s57DateToFileTime("16010101"), 0);
    EXPECT_EQ(s57DateToFileTime("19700101"), 11644473600LL * 10000000LL);
    EXPECT_EQ(s57DateToFileTime("19700102") - s57DateToFileTime("19700101"), 86400LL * 10000000LL);
    for (const char* bad : {"", "2018032", "2018-3-2", "20181301", "--0320"}) EXPECT_EQ(s57DateToFileTime(bad), 0) << bad;
}
