#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include <sqlite3.h>

#include "ChartTestSupport.h"
#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/S57Dictionary.h"

using namespace orveld;
using namespace orveld::chartengine;
namespace ts = orveld::chartengine::testsupport;

// GDAL's leak in its update reader (S57Reader::FindAndApplyUpdates, one string per refused update):
// GDAL has no frame pointers, so LSan's fast unwinder stops at CPLMalloc and the shared suppression
// cannot match the frame below it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:CPLMalloc\n";
}

namespace {

GeoPoint deg(double lon, double lat)
{
    return {static_cast<std::int32_t>(std::lround(lon * kNrmPerDegree)), static_cast<std::int32_t>(std::lround(lat * kNrmPerDegree))};
}

// An underwater rock of AA500003 (RCID 28) and the cell's coverage.
const GeoPoint kRock = deg(60.9033695, -32.5169952);
constexpr std::int32_t kRockClass = 153;   // UWTROC

struct Fixture : ::testing::Test {
    const ts::SharedDatabase& shared = ts::sharedDatabase();
    CellRecord cell() const { return *shared.db->CellByName("AA500003"); }
};

class ScriptedFilter : public IGeoDatabaseQueryFilter {
public:
    std::function<FilterDecision(const GeoObject&)> decide;
    int calls = 0;
    void* lastCtx = nullptr;
    com::HRESULT Filter(void* ctx, const GeoObject& o, FilterDecision& d) override
    {
        ++calls;
        lastCtx = ctx;
        d = decide(o);
        return com::S_OK;
    }
};

std::set<std::int64_t> ids(const std::vector<GeoObject>& objs)
{
    std::set<std::int64_t> out;
    for (const auto& o : objs) out.insert(o.id);
    return out;
}

}  // namespace

TEST_F(Fixture, RectangleQueryReturnsExactlyTheObjectsWhoseExtentMeetsIt)
{
    const auto c = cell();
    // The south-west quarter of the cell.
    const GeoRect quarter{c.extent.lon1, c.extent.lat1, c.extent.lon1 + (c.extent.lon2 - c.extent.lon1) / 2,
                          c.extent.lat1 + (c.extent.lat2 - c.extent.lat1) / 2};
    GeoQuery q(shared.db);
    q.SetDataSetRestriction({"AA500003"});
    q.SetArea(quarter);
    const auto got = q.Objects();

    std::set<std::int64_t> expected;
    ObjectSelection all;
    all.cells = std::set<std::int64_t>{c.id};
    shared.db->ForEachObject(all, [&](GeoObject&& o) {
        if (!o.geometry.empty() && o.geometry.extent().intersects(quarter)) expected.insert(o.id);
        return true;
    });
    EXPECT_FALSE(expected.empty());
    EXPECT_LT(expected.size(), static_cast<std::size_t>(c.objectCount));
    EXPECT_EQ(ids(got), expected);
    for (const auto& o : got) EXPECT_EQ(o.cellId, c.id);
}

TEST_F(Fixture, ClassConditionsSelectClassesAndPrimitivesAndOrderByPriority)
{
    const auto c = cell();
    GeoQuery q(shared.db, {{42, kMaskArea, 5, 0}, {kRockClass, kMaskPoint, 1, 0}, {129, kMask3DPoints, 3, 0}});
    q.SetDataSetRestriction({c.guid().toString()});   // by braced data-set id
    const auto got = q.Objects();
    ASSERT_FALSE(got.empty());
    std::map<int, int> counts;
    for (const auto& o : got) ++counts[o.classCode];
    const auto gdal = ts::gdalClassCounts(ts::cellPath("s58/datasets/AA500003/ENC_ROOT/AA500003.000"), true);
    EXPECT_EQ(counts[kRockClass], gdal.at(kRockClass));
    EXPECT_EQ(counts[129], gdal.at(129));
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.priority < b.priority; }));
    EXPECT_EQ(got.front().classCode, kRockClass);
    for (const auto& o : got) {
        if (o.classCode == 42) {
            EXPECT_EQ(o.primitive, Primitive::Area);
        }
        if (o.classCode == 129) {
            EXPECT_EQ(o.primitive, Primitive::PointSet);
        }
    }
    // A line-only condition on an area class gives nothing of that class.
    GeoQuery lines(shared.db, {{302, kMaskLine, 1, 0}});
    lines.SetDataSetRestriction({"AA500003"});
    EXPECT_TRUE(lines.Objects().empty());
}

TEST_F(Fixture, FilterDecidesDrawSkipAndStopForEveryObject)
{
    int context = 0;
    ScriptedFilter filter;
    GeoQuery q(shared.db);
    q.SetDataSetRestriction({"AA500003"});
    q.SetFilter(&filter, &context);

    filter.decide = [](const GeoObject& o) { return o.classCode == kRockClass ? FilterDecision::Skip : FilterDecision::Draw; };
    const auto skipped = q.Objects();
    EXPECT_EQ(filter.calls, cell().objectCount);
    EXPECT_EQ(filter.lastCtx, &context);
    EXPECT_TRUE(std::none_of(skipped.begin(), skipped.end(), [](const auto& o) { return o.classCode == kRockClass; }));

    filter.calls = 0;
    filter.decide = [&](const GeoObject&) { return filter.calls == 5 ? FilterDecision::Stop : FilterDecision::Draw; };
    EXPECT_EQ(q.Objects().size(), 4u);
    EXPECT_EQ(filter.calls, 5);

    // A filter may look at the object's data set while the walk runs.
    filter.decide = [&](const GeoObject& o) {
        return shared.db->GetDataSetInfo(o.cellId).int32At(16) == 22000 ? FilterDecision::Draw : FilterDecision::Skip;
    };
    EXPECT_EQ(q.Objects().size(), static_cast<std::size_t>(cell().objectCount));

    filter.decide = [](const GeoObject&) { return FilterDecision::Skip; };
    EXPECT_EQ(q.Open(), com::S_FALSE);
    GeoObject o;
    EXPECT_FALSE(q.Next(o));
}

TEST_F(Fixture, PickAtAPointFindsTheRockAndTheAreasAroundIt)
{
    GeoQuery q(shared.db);
    q.SetDataSetRestriction({"AA500003"});
    const auto tolerance = static_cast<std::int32_t>(0.0002 * kNrmPerDegree);   // about 20 m
    const auto got = PickObjects(q, kRock, tolerance);
    const bool rock = std::any_of(got.begin(), got.end(), [](const auto& o) { return o.classCode == kRockClass && o.recordId == 28; });
    EXPECT_TRUE(rock);
    const bool area = std::any_of(got.begin(), got.end(), [](const auto& o) { return o.classCode == 42; });
    EXPECT_TRUE(area) << "the depth area around the rock";
    for (const auto& o : got) EXPECT_TRUE(geometryNear(o.geometry, kRock, tolerance)) << o.classCode;

    // Far outside every cell: nothing.
    EXPECT_TRUE(PickObjects(q, deg(-150.0, 10.0), tolerance).empty());
}

TEST_F(Fixture, ObjectsCarryAttributesAsVariantsAndAreFoundById)
{
    GeoQuery q(shared.db, {{42, kMaskArea, 1, 0}});
    q.SetDataSetRestriction({"AA500003"});
    const auto areas = q.Objects();
    ASSERT_FALSE(areas.empty());
    const auto drval1 = areas.front().attribute(87);
    ASSERT_TRUE(drval1);
    EXPECT_EQ(drval1->vt(), com::VT_R8);
    const auto byId = shared.db->GetObject(areas.front().id);
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->classCode, 42);
    EXPECT_EQ(byId->attributes.size(), areas.front().attributes.size());
    EXPECT_FALSE(shared.db->GetObject(-1));
    EXPECT_EQ(areas.front().attributeText(9999), "");
}

TEST_F(Fixture, FeatureRelationsGiveParentAndChildren)
{
    // In AA400002 the cardinal beacon RCID 288 refers to one other object of the cell.
    const auto cell = shared.db->CellByName("AA400002");
    ASSERT_TRUE(cell);
    GeoQuery q(shared.db, {{5, kMaskPoint, 1, 0}});   // BCNCAR
    q.SetDataSetRestriction({"AA400002"});
    const auto beacons = q.Objects();
    const auto beacon = std::find_if(beacons.begin(), beacons.end(), [](const auto& o) { return o.recordId == 288; });
    ASSERT_NE(beacon, beacons.end());
    const auto children = shared.db->GetChildren(beacon->id);
    ASSERT_EQ(children.size(), 1u);
    const auto child = shared.db->GetObject(children[0]);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->cellId, cell->id);
    EXPECT_EQ(shared.db->GetParent(children[0]), beacon->id);
    EXPECT_FALSE(shared.db->GetParent(beacon->id));
    EXPECT_TRUE(shared.db->GetChildren(-1).empty());
}

TEST_F(Fixture, CellEnumerationGivesInfoBlocksAtTheirOffsets)
{
    GeoQuery q(shared.db);
    q.SetArea({kRock.x, kRock.y, kRock.x, kRock.y}, 0, 100000000);
    const auto cells = q.Cells();
    const auto it = std::find_if(cells.begin(), cells.end(), [](const auto& c) { return c.name == "AA500003"; });
    ASSERT_NE(it, cells.end());
    const auto info = shared.db->GetDataSetInfo(it->id);
    ASSERT_EQ(info.size(), kInfoBlockSize);
    EXPECT_EQ(info.int32At(16), 22000);
    EXPECT_EQ(info.int32At(20), 5);           // harbour, from the cell name
    EXPECT_EQ(info.uint16At(24), 1);          // edition
    EXPECT_EQ(info.uint16At(26), 1);          // update
    EXPECT_EQ(info.int32At(44), 0);           // official
    EXPECT_EQ(info.uint32At(52), 1u);
    EXPECT_EQ(info.int32At(56), 0);           // ENC cell
    EXPECT_EQ(info.textAt(60, 256), "AA500003");
    EXPECT_EQ(info.textAt(316, 256), "AA500003.000");
    EXPECT_EQ(info.int32At(572), 65);   // DSID_INTU as the cell gives it
    EXPECT_EQ(info.int64At(36), s57DateToFileTime("20180320"));
    const auto guid = com::Guid::fromBytes(info.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(guid.data4.data()), 8), "AA500003");
    EXPECT_EQ(shared.db->CellByGuid(guid)->id, it->id);

    // Scale window excluding the cell's 1:22000.
    q.SetArea({kRock.x, kRock.y, kRock.x, kRock.y}, 30000, 100000000);
    const auto coarse = q.Cells();
    EXPECT_TRUE(std::none_of(coarse.begin(), coarse.end(), [](const auto& c) { return c.name == "AA500003"; }));
    EXPECT_TRUE(shared.db->GetDataSetInfo(-5).empty());
}

TEST_F(Fixture, CoveragePropertyHoldsTheCellOutline)
{
    const auto c = cell();
    com::Variant kind, coverage, other;
    ASSERT_EQ(shared.db->GetDataSetProperty(c.id, kPropertyKind, kind), com::S_OK);
    EXPECT_EQ(kind.toInt32(), 0);
    ASSERT_EQ(shared.db->GetDataSetProperty(c.id, kPropertyCoverage, coverage), com::S_OK);
    ASSERT_EQ(coverage.vt(), com::VT_ARRAY | com::VT_UI1);
    EXPECT_TRUE(coverageContains(*coverage.array(), kRock));
    EXPECT_FALSE(coverageContains(*coverage.array(), deg(61.5, -32.5)));
    EXPECT_EQ(shared.db->GetDataSetProperty(c.id, 77, other), com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(shared.db->GetDataSetProperty(-1, kPropertyKind, other), com::E_INVALIDARG);
}

TEST_F(Fixture, VisibleObjectsOfSeveralQueriesComeInPriorityOrder)
{
    GeoQuery rocks(shared.db, {{kRockClass, kMaskPoint, 9, 0}});
    GeoQuery areas(shared.db, {{42, kMaskArea, 2, 0}});
    const auto c = cell();
    const auto got = GetVisibleObjects({&rocks, &areas, nullptr}, c.extent);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().classCode, 42);
    EXPECT_EQ(got.back().classCode, kRockClass);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.priority < b.priority; }));
}

TEST_F(Fixture, RectanglesAcrossTheAntimeridianAreSearchedOnBothSides)
{
    auto hasRock = [](const std::vector<GeoObject>& objs) {
        return std::any_of(objs.begin(), objs.end(), [](const auto& o) { return o.classCode == kRockClass && o.recordId == 28; });
    };
    GeoQuery q(shared.db, {{kRockClass, kMaskPoint, 1, 0}});
    q.SetDataSetRestriction({"AA500003"});
    // From 170E eastwards across 180 to 61E: holds the rock at 60.9E.
    q.SetArea({deg(170.0, 0).x, deg(0, -33.0).y, deg(61.0, 0).x, deg(0, -32.0).y});
    EXPECT_TRUE(hasRock(q.Objects()));
    EXPECT_EQ(q.Cells().size(), 1u);
    // From 170E to 170W: a narrow band in the Pacific.
    q.SetArea({deg(170.0, 0).x, deg(0, -33.0).y, deg(-170.0, 0).x, deg(0, -32.0).y});
    EXPECT_FALSE(hasRock(q.Objects()));
    EXPECT_TRUE(q.Cells().empty());
}

TEST(GeoQueryWithoutDatabase, ReportsUnexpected)
{
    GeoQuery q(nullptr);
    EXPECT_EQ(q.Open(), com::E_UNEXPECTED);
    EXPECT_TRUE(q.Cells().empty());
}

// A view redrawing the same area gets its objects from memory; every change of the database file, by this
// connection or another one, must show in the next query.
TEST(GeoQueryRepeated, SeesImportsAndRemovalsOfEveryConnection)
{
    const auto folder = ts::tempFolder("query-repeat");
    auto db = com::makeComObject<ChartDatabase>();
    auto other = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(folder, "Repeat"), com::S_OK);
    ASSERT_EQ(other->Open(folder, "Repeat"), com::S_OK);
    const auto first = db->ImportCell(ts::cellPath("s58/datasets/AA500001/ENC_ROOT/AA500001.000"));
    ASSERT_EQ(first.result, com::S_OK);
    const auto cell = db->Cell(first.cellId);
    ASSERT_TRUE(cell);
    GeoQuery query(db);
    query.SetArea(cell->extent);
    const auto count = [&] { return static_cast<std::int64_t>(query.Objects().size()); };
    const std::int64_t before = count();
    ASSERT_GT(before, 0);
    EXPECT_EQ(count(), before);   // the repeated query gives the same objects

    // The same cell again, written through the other connection: the objects have new ids.
    ASSERT_EQ(other->ImportCell(ts::cellPath("s58/datasets/AA500001/ENC_ROOT/AA500001.000")).result, com::S_OK);
    const auto objects = query.Objects();
    ASSERT_FALSE(objects.empty());
    EXPECT_FALSE(db->GetObject(objects.front().id) == std::nullopt);

    ASSERT_EQ(db->RemoveCell("AA500001"), com::S_OK);
    EXPECT_EQ(count(), 0);
}

namespace {

// Every field of two objects, the geometry and the attributes with their value types.
void expectSameObjects(const std::vector<GeoObject>& got, const std::vector<GeoObject>& expected, const std::string& what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const GeoObject& a = got[i];
        const GeoObject& b = expected[i];
        ASSERT_EQ(a.id, b.id) << what << ", object " << i;
        EXPECT_EQ(a.classCode, b.classCode) << what << ", id " << a.id;
        EXPECT_EQ(a.cellId, b.cellId) << what << ", id " << a.id;
        EXPECT_EQ(a.recordId, b.recordId) << what << ", id " << a.id;
        EXPECT_EQ(a.primitive, b.primitive) << what << ", id " << a.id;
        EXPECT_EQ(a.updateFlags, b.updateFlags) << what << ", id " << a.id;
        EXPECT_EQ(a.geometry.parts, b.geometry.parts) << what << ", id " << a.id;
        EXPECT_EQ(a.geometry.ringIsOuter, b.geometry.ringIsOuter) << what << ", id " << a.id;
        EXPECT_EQ(a.geometry.depths, b.geometry.depths) << what << ", id " << a.id;
        ASSERT_EQ(a.attributes.size(), b.attributes.size()) << what << ", id " << a.id;
        for (std::size_t k = 0; k < a.attributes.size(); ++k) {
            EXPECT_EQ(a.attributes[k].code, b.attributes[k].code) << what << ", id " << a.id;
            EXPECT_EQ(a.attributes[k].value.vt(), b.attributes[k].value.vt()) << what << ", id " << a.id;
            EXPECT_EQ(a.attributes[k].value.toString(), b.attributes[k].value.toString()) << what << ", id " << a.id;
        }
    }
}

// Stored rows against decoded objects: the same objects in the same order, whose bytes decode to theirs.
void expectSameStored(const StoredObjects& got, const std::vector<GeoObject>& expected, const std::string& what)
{
    ASSERT_EQ(got.rows().size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const StoredObjects::Row& r = got.rows()[i];
        const GeoObject& o = expected[i];
        ASSERT_EQ(r.id, o.id) << what << ", object " << i;
        EXPECT_EQ(r.classCode, o.classCode) << what << ", id " << o.id;
        EXPECT_EQ(r.cellId, o.cellId) << what << ", id " << o.id;
        const auto g = decodeGeometry(r.geometry, r.geometrySize);
        ASSERT_TRUE(g) << what << ", id " << o.id;
        EXPECT_EQ(g->primitive, o.geometry.primitive) << what << ", id " << o.id;
        EXPECT_EQ(g->parts, o.geometry.parts) << what << ", id " << o.id;
        EXPECT_EQ(g->ringIsOuter, o.geometry.ringIsOuter) << what << ", id " << o.id;
        EXPECT_EQ(g->depths, o.geometry.depths) << what << ", id " << o.id;
        const auto a = decodeAttributes(r.attributes, r.attributesSize);
        ASSERT_TRUE(a) << what << ", id " << o.id;
        ASSERT_EQ(a->size(), o.attributes.size()) << what << ", id " << o.id;
        for (std::size_t k = 0; k < a->size(); ++k) {
            EXPECT_EQ((*a)[k].code, o.attributes[k].code) << what << ", id " << o.id;
            EXPECT_EQ((*a)[k].value, o.attributes[k].value) << what << ", id " << o.id;
        }
    }
}

std::vector<GeoObject> walk(const ChartDatabase& db, const ObjectSelection& sel)
{
    std::vector<GeoObject> out;
    db.ForEachObject(sel, [&](GeoObject&& o) {
        out.push_back(std::move(o));
        return true;
    });
    return out;
}

// The objects of a selection with an area as a walk without one finds them: those whose own extent meets
// the area, by id; an area across the antimeridian is searched as its eastern part from lon1 first (with
// every object across the meridian), then its western part.
std::vector<GeoObject> expectedInArea(const ChartDatabase& db, ObjectSelection sel)
{
    const GeoRect area = *sel.area;
    sel.area.reset();
    std::vector<GeoObject> east, west;
    for (auto& o : walk(db, sel)) {
        if (o.geometry.empty() || !o.geometry.extent().intersects(area)) continue;
        const GeoRect e = o.geometry.extent();
        const bool inEast = !area.crossesAntimeridian() || e.crossesAntimeridian() || e.intersects({area.lon1, area.lat1, INT32_MAX, area.lat2});
        (inEast ? east : west).push_back(std::move(o));
    }
    std::move(west.begin(), west.end(), std::back_inserter(east));
    return east;
}

}  // namespace

// Area walks read from the file the first time and from memory the next; a walk's list handed out whole must
// be the same. Each gives the objects of the area in id order, also after the database is opened again and
// while a walk's callback walks another area.
TEST(AreaWalks, GiveTheSameObjectsInIdOrderReadOrRemembered)
{
    const auto folder = ts::tempFolder("area-walks");
    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(folder, "Walks"), com::S_OK);
    const auto cell = db->ImportCell(ts::cellPath("s58/datasets/AA500003/ENC_ROOT/AA500003.000"));
    ASSERT_EQ(cell.result, com::S_OK) << cell.message;
    const auto span = db->ImportCell(ts::cellPath("s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000"));
    ASSERT_EQ(span.result, com::S_OK) << span.message;
    const GeoRect e = db->Cell(cell.cellId)->extent;
    const GeoRect quarter{e.lon1, e.lat1, e.lon1 + (e.lon2 - e.lon1) / 2, e.lat1 + (e.lat2 - e.lat1) / 2};
    const GeoRect acrossTheMeridian{deg(178.0, 0).x, deg(0, -2.0).y, deg(-178.5, 0).x, deg(0, 2.0).y};

    struct Case {
        const char* name;
        ObjectSelection selection;
    };
    const Case cases[] = {
        {"the whole cell", {e, std::nullopt, std::nullopt}},
        {"a quarter", {quarter, std::nullopt, std::nullopt}},
        {"a quarter, depth areas", {quarter, std::set<std::int32_t>{42}, std::nullopt}},
        {"a quarter, three classes", {quarter, std::set<std::int32_t>{42, kRockClass, 129}, std::nullopt}},
        {"the whole cell, by its id", {e, std::nullopt, std::set<std::int64_t>{cell.cellId}}},
        {"both cells, across the meridian", {acrossTheMeridian, std::nullopt, std::set<std::int64_t>{cell.cellId, span.cellId}}},
        {"across the meridian", {acrossTheMeridian, std::nullopt, std::nullopt}},
    };
    const auto check = [&](const char* when) {
        for (const auto& c : cases) {
            const std::string what = std::string(c.name) + ", " + when;
            const auto expected = expectedInArea(*db, c.selection);
            expectSameObjects(walk(*db, c.selection), expected, what + ", first walk");
            expectSameObjects(walk(*db, c.selection), expected, what + ", walked again");
            expectSameObjects(*db->SelectObjects(c.selection), expected, what + ", as one list");
            expectSameStored(*db->SelectStoredObjects(c.selection), expected, what + ", stored");
            expectSameStored(*db->SelectStoredObjects(c.selection), expected, what + ", stored again");
            ObjectSelection everywhere = c.selection;
            everywhere.area.reset();
            expectSameStored(*db->SelectStoredObjects(everywhere), walk(*db, everywhere), what + ", stored without an area");
        }
    };
    const ObjectSelection& meridian = cases[std::size(cases) - 1].selection;
    check("first opening");
    EXPECT_FALSE(expectedInArea(*db, cases[0].selection).empty());
    EXPECT_FALSE(expectedInArea(*db, meridian).empty());

    // A list handed out stays as it is when the database changes; the next walk sees the change.
    const auto held = db->SelectObjects(cases[1].selection);
    const std::vector<GeoObject> before = *held;
    ASSERT_EQ(db->RemoveCell("AA3MSPAN"), com::S_OK);
    expectSameObjects(*held, before, "a held list after a removal");
    EXPECT_TRUE(walk(*db, meridian).empty());

    db->Close();
    ASSERT_EQ(db->Open(folder, "Walks"), com::S_OK);
    check("opened again");

    // A callback walking another area meanwhile.
    const ObjectSelection inner{quarter, std::set<std::int32_t>{kRockClass}, std::nullopt};
    const auto innerExpected = expectedInArea(*db, inner);
    int outerObjects = 0;
    db->ForEachObject(cases[0].selection, [&](GeoObject&&) {
        if (outerObjects++ < 3) expectSameObjects(walk(*db, inner), innerExpected, "a walk inside a walk");
        return true;
    });
    EXPECT_GT(outerObjects, 3);

    db->Close();
    EXPECT_TRUE(db->SelectObjects({e, std::nullopt, std::nullopt})->empty());
    EXPECT_TRUE(db->SelectStoredObjects({e, std::nullopt, std::nullopt})->rows().empty());
}

// A row whose geometry or attributes do not decode (a damaged file) is left out of the stored rows as the
// decoded walks leave it out; a held list of rows stays as it is when the database changes.
TEST(StoredWalks, LeaveOutDamagedRowsAsTheDecodedWalksDo)
{
    const auto folder = ts::tempFolder("stored-walks");
    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(folder, "Stored"), com::S_OK);
    const auto cell = db->ImportCell(ts::cellPath("s58/datasets/AA500003/ENC_ROOT/AA500003.000"));
    ASSERT_EQ(cell.result, com::S_OK) << cell.message;
    const GeoRect e = db->Cell(cell.cellId)->extent;
    const ObjectSelection whole{e, std::nullopt, std::nullopt};
    const ObjectSelection everywhere{std::nullopt, std::nullopt, std::nullopt};
    const auto before = db->SelectStoredObjects(whole);
    const std::vector<GeoObject> heldObjects = *db->SelectObjects(whole);
    const auto all = walk(*db, everywhere);
    ASSERT_GT(all.size(), 10u);

    struct Damage {
        const char* name;
        const char* sql;
    };
    const std::int64_t first = all[2].id, second = all[5].id, third = all[8].id;
    const Damage damages[] = {
        {"a geometry cut short", "UPDATE objects SET geometry = substr(geometry, 1, length(geometry) - 1) WHERE id = ?1"},
        {"attributes cut short", "UPDATE objects SET attributes = substr(attributes, 1, length(attributes) - 1) WHERE id = ?2"},
        {"an empty geometry blob", "UPDATE objects SET geometry = x'' WHERE id = ?3"},
    };
    ASSERT_EQ(db->RunTransaction([&](sqlite3* c) {
        for (const auto& d : damages) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(c, d.sql, -1, &st, nullptr) != SQLITE_OK) return false;
            sqlite3_bind_int64(st, 1, first);
            sqlite3_bind_int64(st, 2, second);
            sqlite3_bind_int64(st, 3, third);
            const bool ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(c) == 1;
            sqlite3_finalize(st);
            if (!ok) return false;
        }
        return true;
    }), com::S_OK);

    for (const auto& sel : {whole, everywhere}) {
        const std::string what = sel.area ? "with an area" : "without an area";
        const auto decoded = sel.area ? expectedInArea(*db, sel) : walk(*db, sel);
        for (const std::int64_t id : {first, second, third})
            EXPECT_TRUE(std::none_of(decoded.begin(), decoded.end(), [&](const GeoObject& o) { return o.id == id; })) << what << ", id " << id;
        expectSameStored(*db->SelectStoredObjects(sel), decoded, what);
    }
    // The held list is the one read before the change.
    expectSameStored(*before, heldObjects, "the held list");
}
