// What the chart views ask of the engine beyond drawing: the engine's own tide and piracy classes in cells
// written by GDAL's S-57 writer, stable 16-byte object identifiers, the database's setting 3, the cell
// descriptions of a query, the display and level forms of the area call, the display-level query, and object
// metrics within a rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <sqlite3.h>

#include <QImage>
#include <QPainter>

#include "ChartTestSupport.h"
#include "GdalTestCell.h"
#include "platform/chartengine/GeoLegend.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/MapMetrics.h"
#include "platform/chartengine/Player.h"
#include "platform/chartengine/ObjectIdentifier.h"

using namespace orveld;
using namespace orveld::chartengine;
namespace ts = orveld::chartengine::testsupport;

namespace {

// Longitude comes first, then latitude. Degrees become whole chart units by rounding to the
// nearest, because a plain cast would cut towards zero and shift points by up to one unit.
GeoPoint deg(double lon, double lat)
{
    return {static_cast<std::int32_t>(std::lround(lon * kNrmPerDegree)), static_cast<std::int32_t>(std::lround(lat * kNrmPerDegree))};
}
// A rectangle reaching halfDeg degrees to each side of p, so its full width is twice that. The
// sides are equal in degrees, not in distance on the ground.
GeoRect box(GeoPoint p, double halfDeg)
{
    const auto h = static_cast<std::int32_t>(halfDeg * kNrmPerDegree);
    return {p.x - h, p.y - h, p.x + h, p.y + h};
}

// The ordinary chart cell from which the tide and piracy cells are written.
const char* const kAA500003 = "s58/datasets/AA500003/ENC_ROOT/AA500003.000";

// A database holding the tide cell as set 183 and the piracy cell as set 229.
struct TideDatabase {
    ChartDatabasePtr db = com::makeComObject<ChartDatabase>();
    ts::TideAndPiracyCells cells;
    ImportResult tide, piracy;
    // Problems are reported with ADD_FAILURE because the fatal ASSERT macros cannot be used in a
    // constructor. Construction therefore runs to its end even after a failure, and a test has to
    // check tide.result or piracy.result before it relies on the contents.
    TideDatabase()
    {
        std::string error;
        const auto folder = ts::tempFolder("tide");
        // This call fills in cells, whose paths the two imports below need, so it has to come
        // first.
        if (!ts::writeTideAndPiracyCells(ts::cellPath(kAA500003), folder / "cells", cells, &error)) ADD_FAILURE() << error;
        if (db->Open(folder / "db", "Tides") != com::S_OK) ADD_FAILURE() << db->LastError();
        ImportOptions t;
        t.supplementaryNumber = 183;
        tide = db->ImportCell(cells.tide, t);
        ImportOptions p;
        p.supplementaryNumber = 229;
        piracy = db->ImportCell(cells.piracy, p);
    }
    // Copies out the database's objects of one class, from whichever cell they come. The tests
    // make no assumption about their order beyond taking the first one.
    std::vector<GeoObject> ofClass(std::int32_t code) const
    {
        std::vector<GeoObject> out;
        ObjectSelection sel;
        sel.classes = std::set<std::int32_t>{code};
        db->ForEachObject(sel, [&](GeoObject&& o) {
            out.push_back(std::move(o));
            return true;
        });
        return out;
    }
};

TEST(EngineClasses, TideAndPiracyCellsImportWithTheirAttributes)
{
    TideDatabase t;
    ASSERT_EQ(t.tide.result, com::S_OK) << t.tide.message;
    ASSERT_EQ(t.piracy.result, com::S_OK) << t.piracy.message;
    std::vector<std::int32_t> sets;
    ASSERT_EQ(t.db->GetSupplementaryList(sets), com::S_OK);
    EXPECT_EQ(sets, (std::vector<std::int32_t>{183, 229}));
    EXPECT_EQ(t.db->GetSupplementaryCells(183), std::vector<std::int64_t>{t.tide.cellId});
    EXPECT_EQ(t.db->GetSupplementaryCells(229), std::vector<std::int64_t>{t.piracy.cellId});
    // A set number that was never imported gives an empty list.
    EXPECT_TRUE(t.db->GetSupplementaryCells(190).empty());

    const auto ports = t.ofClass(53362);
    ASSERT_EQ(ports.size(), 2u);
    std::set<std::string> names;
    for (const auto& p : ports) {
        EXPECT_EQ(p.primitive, Primitive::Point);
        names.insert(p.attributeText(116));
        TidalHlw hlw;
        // Being accepted as a port shows that the high and low water series survived the writing
        // and the import in readable form.
        EXPECT_EQ(hlw.SetPort(p), com::S_OK) << p.attributeText(116);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Port Alfa", "Port Bravo"}));

    const auto reports = t.ofClass(58600);
    ASSERT_EQ(reports.size(), 2u);
    // The report is looked up by its text, as the order of the rows is not part of the test. The
    // number 58600 serves both as the class code of the reports and as the code of this attribute.
    const auto first = std::find_if(reports.begin(), reports.end(), [](const GeoObject& o) { return o.attributeText(58600) == "Nordkapp"; });
    ASSERT_NE(first, reports.end());
    EXPECT_EQ(first->attributeText(58601), "Bulk carrier");
    EXPECT_EQ(first->attributeText(58602), "IMB 2024-001");
    // A missing attribute falls back to an empty variant, so the comparison fails instead of an
    // empty optional being dereferenced.
    EXPECT_EQ(first->attribute(58603).value_or(com::Variant()).toInt32(), 3);
    EXPECT_EQ(first->attributeText(86), "20240105");
    EXPECT_EQ(first->attributeText(169), "20240107");
    EXPECT_EQ(first->attributeText(111), "NO");
    const auto notes = t.ofClass(58601);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].attributeText(102), ts::kPiracyNoteText);
}

TEST(ObjectIdentifiers, AreTheCellNameAndFeatureIdentityAndSurviveAReimport)
{
    TideDatabase t;
    ASSERT_EQ(t.tide.result, com::S_OK);
    const auto ports = t.ofClass(53362);
    ASSERT_FALSE(ports.empty());
    const GeoObject& port = ports.front();
    // Two kinds of identifier meet here: port.id is the database row and lasts only until the cell
    // is imported again, while the object identifier is built from the cell name and feature
    // identity and so can be stored outside the database.
    const auto id = t.db->GetObjectIdentifier(port.id);
    ASSERT_TRUE(id);
    EXPECT_EQ(ObjectIdentifierCell(*id), "TIDE0001");
    // The writer kept the building's feature identity (AA500003 is produced by agency 1810).
    const ObjectIdentity identity = ObjectIdentifierIdentity(*id);
    EXPECT_EQ(identity.agency, 1810);
    EXPECT_GT(identity.number, 0u);
    const auto again = t.db->GetObjectByIdentifier(*id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, port.id);

    ImportOptions o;
    o.supplementaryNumber = 183;
    // Importing the same cell again replaces its objects. The old row number stops working, and
    // the identifier taken before has to lead to the new row.
    ASSERT_EQ(t.db->ImportCell(t.cells.tide, o).result, com::S_OK);
    EXPECT_FALSE(t.db->GetObject(port.id));   // new rows
    const auto after = t.db->GetObjectByIdentifier(*id);
    ASSERT_TRUE(after);
    EXPECT_NE(after->id, port.id);
    EXPECT_EQ(after->classCode, 53362);
    EXPECT_EQ(after->attributeText(116), port.attributeText(116));
    EXPECT_EQ(t.db->GetObjectIdentifier(after->id), id);
    EXPECT_TRUE(t.db->HasObjectIdentifier(*id));

    // The second one names a cell that exists, so a match on the cell name alone must not be
    // enough.
    for (const ObjectIdentifier& unknown : {ObjectIdentifier{}, MakeObjectIdentifier("TIDE0001", 1810, 1, 77)}) {
        EXPECT_FALSE(t.db->GetObjectByIdentifier(unknown));
        EXPECT_FALSE(t.db->HasObjectIdentifier(unknown));
    }
    EXPECT_FALSE(t.db->GetObjectIdentifier(-1));
}

TEST(ObjectIdentifiers, ObjectsWithoutAStoredIdentityAreFoundByTheirRecord)
{
    TideDatabase t;
    ASSERT_EQ(t.tide.result, com::S_OK);
    // A database written before identities were kept.
    sqlite3* raw = nullptr;
    // The database made by the fixture is dropped for a fresh one; only the cell files it wrote
    // are used from here on.
    t.db = com::makeComObject<ChartDatabase>();
    const auto folder = ts::tempFolder("legacy");
    ASSERT_EQ(t.db->Open(folder, "Legacy"), com::S_OK);
    ASSERT_EQ(t.db->ImportCell(t.cells.tide).result, com::S_OK);
    // The database is closed before the file is edited through SQLite directly and opened again
    // afterwards, so nothing held from before the deletion can answer.
    t.db->Close();
    ASSERT_EQ(sqlite3_open((folder / ChartDatabase::kFileName).c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "DELETE FROM object_identities", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    ASSERT_EQ(t.db->Open(folder, "Legacy"), com::S_OK);
    const auto legacyPorts = t.ofClass(53362);
    ASSERT_FALSE(legacyPorts.empty());
    const GeoObject& p = legacyPorts.front();
    const auto id = t.db->GetObjectIdentifier(p.id);
    ASSERT_TRUE(id);
    // Without a stored identity the identifier is made from the cell name and the record number,
    // with 0 for the agency and the last part. It has to work in both directions, from object to
    // identifier and back.
    EXPECT_EQ(*id, MakeObjectIdentifier("TIDE0001", 0, static_cast<std::uint32_t>(p.recordId), 0));
    const auto found = t.db->GetObjectByIdentifier(*id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, p.id);
    EXPECT_TRUE(t.db->HasObjectIdentifier(*id));
}

TEST(DatabaseSettings, SettingThreeIsZero)
{
    const auto& shared = ts::sharedDatabase();
    com::Variant v;
    ASSERT_EQ(shared.db->GetSetting(kSettingCellOrder, v), com::S_OK);
    EXPECT_EQ(v.vt(), com::VT_I4);
    EXPECT_EQ(v.toInt32(), 0);
    EXPECT_EQ(shared.db->GetSetting(4, v), com::DISP_E_MEMBERNOTFOUND);
}

// Names of the cells a query selects.
std::set<std::string> cellNames(const GeoQuery& q)
{
    // A set, so that the comparisons do not depend on the order in which the query lists its
    // cells.
    std::set<std::string> out;
    for (const auto& c : q.Cells()) out.insert(c.name);
    return out;
}

// Inside AA400006 (1:45000), AA500001 (1:22000) and GB5X01NW (1:25000).
const GeoPoint kOverlap = deg(60.91, -32.48);

TEST(QueryAreas, DisplayFormLeavesOutCellsFarMoreDetailedThanTheDisplay)
{
    const auto& shared = ts::sharedDatabase();
    GeoQuery q(shared.db);
    struct Case {
        std::int32_t displayScale;
        std::set<std::string> expected;
    };
    // A cell drops out when its scale number is below the minimum scale divided by 16. For 60000
    // that is 50000 / 16 = 3125 and all three cells stay; for 1000000 it is 833333 / 16 = 52083,
    // which rules out even the 1:45000 cell.
    const Case cases[] = {
        {60000, {"AA400006", "AA500001", "GB5X01NW"}},
        // min 416666 / 16 = 26041: the 1:22000 and 1:25000 cells are too detailed.
        {500000, {"AA400006"}},
        {1000000, {}},
    };
    for (const auto& c : cases) {
        const auto minScale = static_cast<std::int32_t>(std::floor(c.displayScale * 0.83333333333333336));
        q.SetDisplayArea(box(kOverlap, 0.001), minScale, c.displayScale, -1);
        EXPECT_EQ(cellNames(q), c.expected) << c.displayScale;
    }
}

TEST(QueryAreas, LevelFormSelectsTheBandsOfItsLevels)
{
    const auto& shared = ts::sharedDatabase();
    GeoQuery q(shared.db);
    // The last two arguments bound the bands. With 5 and 5 only the two band 5 cells match, with 4
    // and 5 AA400006 joins them, and with 1 and 2 nothing at this place is left.
    q.SetLevelArea(box(kOverlap, 0.001), 5, 5, 5);
    EXPECT_EQ(cellNames(q), (std::set<std::string>{"AA500001", "GB5X01NW"}));
    q.SetLevelArea(box(kOverlap, 0.001), 5, 4, 5);
    EXPECT_EQ(cellNames(q), (std::set<std::string>{"AA400006", "AA500001", "GB5X01NW"}));
    q.SetLevelArea(box(kOverlap, 0.001), 2, 1, 2);
    EXPECT_TRUE(cellNames(q).empty());
}

TEST(QueryCells, DescriptionsAreTheCellsInformationBlocks)
{
    const auto& shared = ts::sharedDatabase();
    GeoQuery q(shared.db);
    // The same area and scales as the 60000 case of the display form, which is why three cells are
    // expected.
    q.SetDisplayArea(box(kOverlap, 0.001), 50000, 60000, -1);
    const auto cells = q.CellDescriptions();
    ASSERT_EQ(cells.size(), 3u);
    for (const auto& c : cells) {
        const auto record = shared.db->CellByGuid(c.id);
        ASSERT_TRUE(record);
        EXPECT_EQ(c.description, shared.db->GetDataSetInfo(record->id));
        // The block is read by position: the cell's identifier at the start, the compilation scale
        // at byte 16 and the band at byte 20. Moving a field breaks whoever reads it by offset.
        EXPECT_EQ(c.description.int32At(16), record->compilationScale);
        EXPECT_EQ(c.description.int32At(20), cellBand(*record));
        EXPECT_EQ(com::Guid::fromBytes(c.description.data()), c.id);
        EXPECT_FALSE(c.property2);
    }
}

TEST(DisplayLevelQuery, ItsConditionsSelectTheObjectsOfAQueryWithoutOwnConditions)
{
    const auto& shared = ts::sharedDatabase();
    // One condition: point objects of class 153 with priority 3, as the checks on the result show.
    auto level = std::make_shared<GeoQuery>(shared.db, std::vector<QueryCondition>{{153, kMaskPoint, 3, 0}});
    GeoQuery q(shared.db);
    // This narrows the query to a cell but is not a condition of its own, so the conditions of the
    // display level query still apply.
    q.SetDataSetRestriction({"AA500003"});
    std::set<std::int32_t> all;
    for (const auto& o : q.Objects()) all.insert(o.classCode);
    // Several classes have to be present at first, or the narrowing to class 153 below would prove
    // nothing.
    EXPECT_GT(all.size(), 5u);
    q.SetDisplayLevelQuery(level, 2);
    EXPECT_EQ(q.DisplayLevelFlags(), 2);
    const auto rocks = q.Objects();
    ASSERT_FALSE(rocks.empty());
    for (const auto& o : rocks) {
        EXPECT_EQ(o.classCode, 153);
        EXPECT_EQ(o.priority, 3);
    }
    // Passing null takes the conditions away again, and the query returns the same classes as at
    // the start.
    q.SetDisplayLevelQuery(nullptr, 8);
    std::set<std::int32_t> again;
    for (const auto& o : q.Objects()) again.insert(o.classCode);
    EXPECT_EQ(again, all);
}

TEST(CoverageRegions, StayWithinThePictureAtTinyScales)
{
    const auto& shared = ts::sharedDatabase();
    const auto cell = shared.db->CellByName("AA500003");
    ASSERT_TRUE(cell);
    auto player = com::makeComObject<Player>();
    QImage image(800, 600, QImage::Format_RGB32);
    // The painter is declared after the image, so it is destroyed first; a QPainter must not
    // outlive the device it paints on. The context holds just a pointer to it.
    QPainter painter(&image);
    DrawContext ctx;
    ctx.painter = &painter;
    ctx.size = image.size();
    // 1:25 inside the cell: its outline lies hundreds of thousands of pixels out; the region is the picture
    // with its margin.
    ASSERT_EQ(ctx.projection.SetInit({25, deg(60.9166, -32.5166).x, deg(60.9166, -32.5166).y, 2000, 2000, 3779.5, 3779.5}), com::S_OK);
    QRegion region;
    ASSERT_EQ(player->GetCoverageRegion(shared.db, cell->guid(), ctx, region), com::S_OK);
    EXPECT_TRUE(region.contains(QRect(0, 0, 800, 600)));
    // The outline itself would be far wider than this. The bound allows the 800 pixels of the
    // picture, 512 for the margins and 2 to spare.
    EXPECT_LE(region.boundingRect().width(), 800 + 512 + 2);
    // Half a degree away: nothing of it in the picture.
    ASSERT_EQ(ctx.projection.SetInit({25, deg(61.5, -32.5166).x, deg(61.5, -32.5166).y, 2000, 2000, 3779.5, 3779.5}), com::S_OK);
    ASSERT_EQ(player->GetCoverageRegion(shared.db, cell->guid(), ctx, region), com::S_OK);
    // The same region variable is used again, so this also shows that the earlier result, which
    // covered the picture, is replaced.
    EXPECT_FALSE(region.intersects(QRect(0, 0, 800, 600)));
}

TEST(MapMetrics, KindsAndWhetherTheObjectReachesIntoTheRectangle)
{
    GeoProjection proj;
    ASSERT_EQ(proj.SetInit({50000, deg(10, 50).x, deg(10, 50).y, 2000, 2000, 3779.5, 3779.5}), com::S_OK);
    const PlaneRect screen{-100, -100, 100, 100};
    // Shapes below are laid out in plane coordinates and turned back into geographic ones, so they
    // can be compared with the screen rectangle by eye. Geographic points are whole units, hence
    // the tolerance of 0.01 on the way back.
    auto at = [&](double dx, double dy) {
        // the geographic point of a plane point
        return *proj.PlaneToGeo({dx, dy});
    };
    GeoObject point;
    point.primitive = Primitive::Point;
    point.geometry.primitive = Primitive::Point;
    point.geometry.parts = {{at(10, 20)}};
    TMapMetrics m;
    ASSERT_EQ(GetObjectMetrics(point, proj, screen, m), com::S_OK);
    EXPECT_EQ(m.kind, 1);
    EXPECT_NEAR(m.point.x, 10, 0.01);
    EXPECT_NEAR(m.point.y, 20, 0.01);
    point.geometry.parts = {{at(300, 20)}};
    EXPECT_EQ(GetObjectMetrics(point, proj, screen, m), com::S_FALSE);
    // A miss resets the kind, so the values of the hit before it cannot be taken for a result.
    EXPECT_EQ(m.kind, 0);

    // A line through the rectangle without a vertex in it.
    GeoObject line;
    line.primitive = line.geometry.primitive = Primitive::Line;
    // Both ends lie 200 outside, yet the line passes the middle of the rectangle at about (0,
    // 2.5). Testing the vertices alone would miss it.
    line.geometry.parts = {{at(-300, 0), at(300, 5)}};
    ASSERT_EQ(GetObjectMetrics(line, proj, screen, m), com::S_OK);
    EXPECT_EQ(m.kind, 2);
    EXPECT_EQ(m.partCount, 1);
    EXPECT_EQ(m.counts, std::vector<std::int32_t>{2});
    line.geometry.parts = {{at(-300, 200), at(300, 205)}};
    EXPECT_EQ(GetObjectMetrics(line, proj, screen, m), com::S_FALSE);

    // An area around the whole rectangle, and one beside it.
    GeoObject area;
    area.primitive = area.geometry.primitive = Primitive::Area;
    // The ring is closed by repeating its first point, which makes five points. No edge comes near
    // the rectangle, so the hit can only come from the rectangle lying inside the area.
    area.geometry.parts = {{at(-500, -500), at(500, -500), at(500, 500), at(-500, 500), at(-500, -500)}};
    area.geometry.ringIsOuter = {true};
    ASSERT_EQ(GetObjectMetrics(area, proj, screen, m), com::S_OK);
    EXPECT_EQ(m.kind, 3);
    EXPECT_EQ(m.points.size(), 5u);
    // A one-point rectangle inside it (the legend's "object under the position" test).
    EXPECT_EQ(GetObjectMetrics(area, proj, {3, 3, 3, 3}, m), com::S_OK);
    area.geometry.parts = {{at(200, 200), at(300, 200), at(300, 300), at(200, 300), at(200, 200)}};
    EXPECT_EQ(GetObjectMetrics(area, proj, screen, m), com::S_FALSE);

    GeoObject soundings;
    soundings.primitive = soundings.geometry.primitive = Primitive::PointSet;
    soundings.geometry.parts = {{at(500, 0), at(0, 0), at(-500, 0)}};
    ASSERT_EQ(GetObjectMetrics(soundings, proj, screen, m), com::S_OK);
    EXPECT_EQ(m.kind, 6);
    // One sounding inside is enough for a hit, and the count covers the whole set, not just the
    // sounding that lies inside.
    EXPECT_EQ(m.partCount, 3);

    EXPECT_EQ(GetObjectMetrics(GeoObject{}, proj, screen, m), com::E_INVALIDARG);
    // The point was last moved to (300, 20), outside the rectangle, yet the answer is not S_FALSE:
    // a projection without SetInit is refused first.
    EXPECT_EQ(GetObjectMetrics(point, GeoProjection{}, screen, m), com::E_UNEXPECTED);
}

TEST(MapMetrics, SegmentsMeetTheRectangleWhenAPieceOfThemLiesOnOrInIt)
{
    const PlaneRect r{-10, -5, 10, 5};
    struct Case {
        const char* what;
        PlanePoint a, b;
        bool meets;
    };
    // The border belongs to the rectangle. Two cases are close calls: from (-15, 0) to (0, 10) the
    // line reaches x = -10 at y = 3.33, below the top edge at 5, and meets it; from (-12, 4) to
    // (-8, 8) it is at y = 6 there and passes by. Equal ends make a segment without length, which
    // counts as a point.
    const Case cases[] = {
        {"inside", {-1, -1}, {1, 1}, true},
        {"across, both ends outside", {-20, 0}, {20, 0}, true},
        {"diagonal through a corner region", {-15, 0}, {0, 10}, true},
        {"ending on the border", {-20, 5}, {-10, 5}, true},
        {"touching a corner", {-12, -7}, {-10, -5}, true},
        {"parallel above", {-20, 6}, {20, 6}, false},
        {"beside, pointing at it", {12, 0}, {20, 0}, false},
        {"passing the corner outside", {-12, 4}, {-8, 8}, false},
        {"a point outside", {11, 11}, {11, 11}, false},
        {"a point inside", {0, 0}, {0, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentMeetsRect(r, c.a, c.b), c.meets) << c.what;
        // The answer must not depend on which end is given first.
        EXPECT_EQ(SegmentMeetsRect(r, c.b, c.a), c.meets) << c.what << " (reversed)";
    }
}

}  // namespace
