#include <gtest/gtest.h>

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

TEST(S57Dates, ConvertToFileTime)
{
    EXPECT_EQ(s57DateToFileTime("16010101"), 0);
    EXPECT_EQ(s57DateToFileTime("19700101"), 11644473600LL * 10000000LL);
    EXPECT_EQ(s57DateToFileTime("19700102") - s57DateToFileTime("19700101"), 86400LL * 10000000LL);
    for (const char* bad : {"", "2018032", "2018-3-2", "20181301", "--0320"}) EXPECT_EQ(s57DateToFileTime(bad), 0) << bad;
}
