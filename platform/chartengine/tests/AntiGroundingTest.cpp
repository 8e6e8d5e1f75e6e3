#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ChartTestSupport.h"
#include "GdalTestCell.h"
#include "platform/chartengine/AntiGrounding.h"

using namespace orveld;
using namespace orveld::chartengine;
namespace ts = orveld::chartengine::testsupport;

namespace {

GeoPoint deg(double lon, double lat)
{
    return {static_cast<std::int32_t>(std::lround(lon * kNrmPerDegree)), static_cast<std::int32_t>(std::lround(lat * kNrmPerDegree))};
}

GeoObject object(std::int32_t cls, Primitive prim, std::vector<ObjectAttribute> attrs, std::vector<float> depths = {})
{
    GeoObject o;
    o.classCode = cls;
    o.primitive = prim;
    o.geometry.primitive = prim;
    o.geometry.parts = {{{0, 0}}};
    o.geometry.depths = std::move(depths);
    o.attributes = std::move(attrs);
    return o;
}

com::Variant r(double v) { return com::Variant::fromDouble(v); }

}  // namespace

TEST(AntiGroundingFilter, TakesDangersForTheSettingsAndSkipsTheRest)
{
    AntiGroundingFilter f;
    f.SetSafetyContour(10);
    f.SetShipHeight(30);
    ASSERT_EQ(f.SetSetting(2, com::Variant::fromFloat(5.0f)), com::S_OK);
    struct Case {
        const char* what;
        GeoObject o;
        bool danger;
    };
    const Case cases[] = {
        {"depth area shallower than the safety contour", object(42, Primitive::Area, {{87, r(5)}}), true},
        {"depth area deeper", object(42, Primitive::Area, {{87, r(15)}}), false},
        {"dredged area shallower", object(46, Primitive::Area, {{87, r(3)}}), true},
        // Found 2026-12: without DRVAL1 the area was skipped; an unknown depth counts as 0 m.
        {"depth area without DRVAL1", object(42, Primitive::Area, {{88, r(5)}}), true},
        {"dredged area without DRVAL1", object(46, Primitive::Area, {}), true},
        {"the safety contour itself", object(43, Primitive::Line, {{174, r(10)}}), true},
        {"a deeper contour", object(43, Primitive::Line, {{174, r(20)}}), false},
        {"a sounding below the safety depth", object(129, Primitive::PointSet, {}, {12.0f, 4.0f}), true},
        {"soundings all deeper", object(129, Primitive::PointSet, {}, {12.0f, 6.0f}), false},
        {"wreck below the safety depth", object(159, Primitive::Point, {{179, r(3)}}), true},
        {"wreck deep enough", object(159, Primitive::Point, {{179, r(8)}}), false},
        {"rock of unknown depth", object(153, Primitive::Point, {}), true},
        {"obstruction of unknown depth", object(86, Primitive::Area, {}), true},
        {"land", object(71, Primitive::Area, {}), true},
        {"low bridge", object(11, Primitive::Line, {{181, r(20)}}), true},
        // Found 2026-12: a bridge high enough was skipped, so the danger search never listed it among the
        // danger objects; the callers leave it out of the dangers by its clearance.
        {"high bridge (classified by the caller)", object(11, Primitive::Line, {{181, r(40)}}), true},
        {"bridge of unknown clearance", object(11, Primitive::Line, {}), false},
        {"overhead cable, lowest clearance counts", object(21, Primitive::Line, {{181, r(40)}, {183, r(25)}}), true},
        {"a light", object(75, Primitive::Point, {}), false},
        {"caution area", object(53355, Primitive::Area, {}), true},
        {"restricted area (special conditions)", object(112, Primitive::Area, {}), true},
        {"traffic separation line (special conditions)", object(145, Primitive::Line, {}), true},
        {"ferry route (only the route check takes it)", object(53, Primitive::Line, {}), false},
        // Found 2026-12-16: a NaN read from a chart database compared false, so the area and the rock were never
        // dangers. A NaN is an unknown value (as the symbology draws it): unknown depths count as shallow.
        {"depth area whose DRVAL1 is NaN", object(42, Primitive::Area, {{87, r(std::nan(""))}}), true},
        {"rock whose VALSOU is NaN", object(153, Primitive::Point, {{179, r(std::nan(""))}}), true},
        {"cable with a NaN clearance and a low one", object(21, Primitive::Line, {{181, r(std::nan(""))}, {183, r(25)}}), true},
        {"a NaN sounding (not drawn, no danger)", object(129, Primitive::PointSet, {}, {std::nanf(""), 12.0f}), false},
    };
    for (const auto& c : cases) {
        FilterDecision d = FilterDecision::Stop;
        EXPECT_EQ(f.Filter(nullptr, c.o, d), com::S_OK);
        EXPECT_EQ(d, c.danger ? FilterDecision::Draw : FilterDecision::Skip) << c.what;
    }
    // Passed is not a danger: the high bridge's clearance keeps it out of the dangers.
    EXPECT_FALSE(f.IsDanger(object(11, Primitive::Line, {{181, r(40)}})));
}

// Found 2026-12: a ferry route across a leg never reached the route check's cautions.
TEST(AntiGroundingFilter, TheRouteCheckAlsoTakesFerryRoutes)
{
    AntiGroundingFilter f;
    const GeoObject ferry = object(53, Primitive::Line, {});
    FilterDecision d = FilterDecision::Stop;
    f.SetRouteCheck(true);
    ASSERT_EQ(f.Filter(nullptr, ferry, d), com::S_OK);
    EXPECT_EQ(d, FilterDecision::Draw);
    f.SetRouteCheck(false);
    ASSERT_EQ(f.Filter(nullptr, ferry, d), com::S_OK);
    EXPECT_EQ(d, FilterDecision::Skip);
}

// Found 2026-12: the route check sets no safety depth, and a built-in 30 m decided for its soundings, rocks,
// wrecks and obstructions: at a safety contour of 10 m a sounding of 21.4 m was listed as a danger. Without a
// safety depth the safety contour decides; a safety depth that is set decides whatever the contour.
TEST(AntiGroundingFilter, TheSafetyContourDecidesForPointDangersUntilASafetyDepthIsSet)
{
    struct Case {
        const char* what;
        GeoObject o;
        bool at10, at30, withDepth5;   // danger at contour 10, at contour 30, at contour 30 with safety depth 5
    };
    const Case cases[] = {
        {"sounding of 21.4 m", object(129, Primitive::PointSet, {}, {21.4f, 40.0f}), false, true, false},
        {"sounding of 7 m", object(129, Primitive::PointSet, {}, {7.0f}), true, true, false},
        {"sounding of 3 m", object(129, Primitive::PointSet, {}, {3.0f}), true, true, true},
        {"wreck of 24 m", object(159, Primitive::Point, {{179, r(24)}}), false, true, false},
        {"rock of 8 m", object(153, Primitive::Point, {{179, r(8)}}), true, true, false},
        {"obstruction of 12 m", object(86, Primitive::Area, {{179, r(12)}}), false, true, false},
        {"rock of unknown depth", object(153, Primitive::Point, {}), true, true, true},
        {"sounding of 40 m", object(129, Primitive::PointSet, {}, {40.0f}), false, false, false},
    };
    const auto taken = [](AntiGroundingFilter& f, const GeoObject& o) {
        FilterDecision d = FilterDecision::Stop;
        EXPECT_EQ(f.Filter(nullptr, o, d), com::S_OK);
        return d == FilterDecision::Draw;
    };
    for (const auto& c : cases) {
        AntiGroundingFilter f;
        f.SetRouteCheck(true);
        f.SetSafetyContour(10);
        EXPECT_EQ(taken(f, c.o), c.at10) << c.what << " at a safety contour of 10 m";
        f.SetSafetyContour(30);
        EXPECT_EQ(taken(f, c.o), c.at30) << c.what << " at a safety contour of 30 m";
        ASSERT_EQ(f.SetSetting(2, com::Variant::fromFloat(5.0f)), com::S_OK);
        EXPECT_EQ(taken(f, c.o), c.withDepth5) << c.what << " at a safety depth of 5 m";
    }
    // The setting reads the depth in force.
    AntiGroundingFilter f;
    f.SetSafetyContour(10);
    com::Variant v;
    ASSERT_EQ(f.GetSetting(2, v), com::S_OK);
    EXPECT_EQ(v.toDouble(), 10.0);
}

TEST(AntiGroundingFilter, DateRangeAndSettingTypes)
{
    AntiGroundingFilter f;
    const auto wreck = object(159, Primitive::Point, {{85, com::Variant::fromString("20000101")}});   // DATEND
    FilterDecision d;
    f.Filter(nullptr, wreck, d);
    EXPECT_EQ(d, FilterDecision::Draw);
    // From 2020 on, the wreck (removed in 2000) no longer counts.
    ASSERT_EQ(f.SetSetting(4, com::Variant::fromDouble(com::unixSecondsToOleDate(1577836800))), com::S_OK);
    f.Filter(nullptr, wreck, d);
    EXPECT_EQ(d, FilterDecision::Skip);
    ASSERT_EQ(f.SetSetting(4, com::Variant::fromDouble(0.0)), com::S_OK);   // open again
    f.Filter(nullptr, wreck, d);
    EXPECT_EQ(d, FilterDecision::Draw);

    EXPECT_EQ(f.SetSetting(2, com::Variant::fromInt32(5)), com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(f.SetSetting(3, com::Variant::fromInt32(50)), com::S_OK);
    EXPECT_EQ(f.SetSetting(6, com::Variant::fromInt32(0)), com::S_OK);
    EXPECT_EQ(f.SetSetting(9, com::Variant::fromInt32(0)), com::DISP_E_MEMBERNOTFOUND);
    com::Variant v;
    ASSERT_EQ(f.GetSetting(3, v), com::S_OK);
    EXPECT_EQ(v.toInt32(), 50);
}

TEST(AreaQuery, FindsTheChartedRockAheadOfTheShip)
{
    const auto& shared = ts::sharedDatabase();
    AntiGroundingFilter filter;
    filter.SetSafetyContour(10);
    filter.SetShipHeight(30);
    ASSERT_EQ(filter.SetSetting(2, com::Variant::fromFloat(10.0f)), com::S_OK);

    // Ship in AA500003 heading north towards the underwater rock RCID 28 at 60.90337E 32.51700S.
    const GeoPoint ship = deg(60.9030, -32.5200);
    const std::vector<GeoPoint> sector = {ship, deg(60.9025, -32.5150), deg(60.9030, -32.5145), deg(60.9040, -32.5150), ship};
    AreaQuery q;
    q.SetFilter(&filter);
    EXPECT_EQ(q.Execute(), com::E_UNEXPECTED);
    ASSERT_EQ(q.SetDatabase(shared.db), com::S_OK);
    ASSERT_EQ(q.SetSearchArea(sector), com::S_OK);
    q.SetReferencePoint(ship);
    ASSERT_EQ(q.Execute(), com::S_OK);
    const auto& items = q.Items();
    const bool rock = std::any_of(items.begin(), items.end(),
                                  [](const auto& i) { return i.object.classCode == 153 && i.object.recordId == 28; });
    EXPECT_TRUE(rock);
    for (const auto& i : items) {
        const bool overhead = i.object.classCode == 11 || i.object.classCode == 21 || i.object.classCode == 93 ||
                              i.object.classCode == 34;
        EXPECT_TRUE(filter.IsDanger(i.object) || AntiGroundingFilter::IsSpecialConditionArea(i.object) || overhead)
            << i.object.classCode;
    }
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; }));

    // A sector that stops short of the rock does not report it.
    ASSERT_EQ(q.SetSearchArea({ship, deg(60.9025, -32.5190), deg(60.9040, -32.5190), ship}), com::S_OK);
    q.Execute();
    EXPECT_TRUE(std::none_of(q.Items().begin(), q.Items().end(),
                             [](const auto& i) { return i.object.classCode == 153 && i.object.recordId == 28; }));
    EXPECT_EQ(q.SetSearchArea({ship, ship}), com::E_INVALIDARG);
    q.Reset();
    EXPECT_TRUE(q.Items().empty());
    EXPECT_EQ(q.Execute(), com::E_UNEXPECTED);
}

// A depth area without DRVAL1 in a cell written by GDAL's own S-57 writer (AA3MSPAN moved to 0°/0°, its
// depth area's DRVAL1 left out): the sector ahead of a ship inside it lists the area.
TEST(AreaQuery, DepthAreaWithoutDrval1InAWrittenCellIsADanger)
{
    const auto folder = ts::tempFolder("nodrval1");
    const auto cell = folder / "AA9NODRV.000";
    ts::CellEdit edit;
    edit.lonShiftDeg = 180;   // 177E..177W becomes 3W..3E
    edit.feature = [](const std::string& layer, OGRFeature& f) {
        if (layer == "DEPARE") f.UnsetField(f.GetFieldIndex("DRVAL1"));
    };
    std::string error;
    ASSERT_TRUE(ts::writeEditedCell(ts::cellPath("s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000"), cell, edit, &error)) << error;
    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(folder / "db", "Written"), com::S_OK) << db->LastError();
    const auto imported = db->ImportCell(cell);
    ASSERT_EQ(imported.result, com::S_OK) << imported.message;

    AntiGroundingFilter filter;
    filter.SetSafetyContour(10);
    AreaQuery q;
    q.SetFilter(&filter);
    ASSERT_EQ(q.SetDatabase(db), com::S_OK);
    const GeoPoint ship = deg(0.0, -0.5);
    ASSERT_EQ(q.SetSearchArea({ship, deg(0.1, -0.55), deg(0.1, -0.45), ship}), com::S_OK);
    q.SetReferencePoint(ship);
    ASSERT_EQ(q.Execute(), com::S_OK);
    ASSERT_EQ(q.Items().size(), 1u);
    const GeoObject& area = q.Items()[0].object;
    EXPECT_EQ(area.classCode, 42);
    EXPECT_FALSE(area.attribute(87).has_value());   // no DRVAL1
    EXPECT_EQ(area.attribute(88).value_or(com::Variant()).toDouble(), 20.0);
    // With a safety contour of 0 m nothing is shallower than it.
    filter.SetSafetyContour(0);
    EXPECT_EQ(q.Execute(), com::S_FALSE);
}
