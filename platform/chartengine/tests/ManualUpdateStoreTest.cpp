// The manual-update store on a database of GB5X01NW: staged calls and one-transaction commits applied to the
// object tables, rejects that put the before-images back (one object, a whole data set), the scale-independent
// data set of local adds, new ids, reopening, re-import, the schema 3 migration, and the decoders of the
// stored blobs.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "ChartTestSupport.h"
#include "FeatureLookup.h"
#include "platform/chartengine/ChartObject.h"
#include "platform/chartengine/DataSetRecords.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/ManualUpdateStore.h"
#include "platform/chartengine/MetricsBlob.h"
#include "platform/chartengine/Symbology.h"
#include "platform/geodesy/Geodesy.h"

using namespace orveld;
using namespace orveld::chartengine;

namespace {

// This path is relative to the test data, and cellPath resolves it. The tests look objects and
// records up under the name GB5X01NW, so another cell would also need other feature numbers,
// positions and data set names.
constexpr const char* kCell = "s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000";
constexpr std::int32_t kBoylat = 17;
constexpr std::int32_t kCatlam = 36;

// Latitude comes first here, as a position is spoken, but GeoPoint takes x (longitude) first, so
// the two are swapped. degrees(-32.49, 60.92) puts 60.92 into x and -32.49 into y, both converted
// to the stored unit.
GeoPoint degrees(double lat, double lon) { return {deg2nrm(lon), deg2nrm(lat)}; }

// Update takes geometry only as an encoded blob. This makes the smallest one, a point primitive
// with one part that holds one position.
com::ByteArray pointBlob(GeoPoint p)
{
    ObjectGeometry g;
    g.primitive = Primitive::Point;
    g.parts = {{p}};
    return encodeMetricsBlob(g);
}

// Every object of the database as its stored values, for pixel-equal comparisons of the object tables.
struct Row {
    // Geometry and attributes are kept in encoded form, so the defaulted comparison is byte for
    // byte and a changed value type shows up as well as a changed value.
    std::int32_t classCode;
    std::vector<std::uint8_t> geometry, attributes;
    std::uint32_t flags;
    bool operator==(const Row&) const = default;
};
// The map is keyed by the object identifier and not by the database's own id, so snapshots taken
// before and after a re-import can be compared.
std::map<ObjectIdentifier, Row> snapshot(const ChartDatabase& db)
{
    std::map<ObjectIdentifier, Row> out;
    db.ForEachObject({}, [&](GeoObject&& o) {
        const auto id = db.GetObjectIdentifier(o.id);
        // Objects without an identifier would all share the zero key, and the last one walked
        // would replace the others.
        out[id.value_or(ObjectIdentifier{})] = {o.classCode, encodeGeometry(o.geometry), encodeAttributes(o.attributes), o.updateFlags};
        return true;
    });
    return out;
}

// Each test gets its own folder, a fresh import of the cell and an attached update store, so
// committed updates can't leak from one test into the next. The buoy and its topmark serve as main
// object and component.
class ManualUpdateStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::tempFolder("manual-updates");
        db = com::makeComObject<ChartDatabase>();
        ASSERT_EQ(db->Open(folder, "Test"), com::S_OK);
        ASSERT_EQ(db->ImportCell(testsupport::cellPath(kCell)).result, com::S_OK);
        mu = com::makeComObject<ManualUpdate>();
        ASSERT_EQ(mu->Attach(db, 0), com::S_OK);
        buoy = *testsupport::objectByFeatureNumber(*db, "GB5X01NW", 29175301);
        topmark = *testsupport::objectByFeatureNumber(*db, "GB5X01NW", 29175300);
        // This has to follow the import and come before the first update: it is the state that
        // rejects and failed commits are measured against.
        untouched = snapshot(*db);
    }
    // A hook set by a test would otherwise stay installed for the next one. One of them captures a
    // local counter by reference, which is gone once the test has returned, even if an ASSERT
    // ended it early.
    void TearDown() override { setEngineCreateHookForTesting(nullptr); }

    std::optional<GeoObject> object(const ObjectIdentifier& id) const { return db->GetObjectByIdentifier(id); }
    // Returning false from the callback ends the walk at the first hit. The result stays empty
    // when the cell has no object of the class, so callers check it or rely on the cell having
    // one.
    std::optional<ObjectIdentifier> firstOfClass(std::int32_t classCode) const
    {
        std::optional<ObjectIdentifier> found;
        ObjectSelection sel;
        sel.classes = std::set<std::int32_t>{classCode};
        db->ForEachObject(sel, [&](GeoObject&& o) {
            found = db->GetObjectIdentifier(o.id);
            return false;
        });
        return found;
    }
    // Stages and commits a local add. The target is empty because the object doesn't exist yet,
    // and the value returned is the id of the update record, not that of the new buoy. The checks
    // are EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    ObjectIdentifier addLocalBuoy()
    {
        ObjectIdentifier record{};
        const std::vector<ObjectAttribute> attributes{{kCatlam, com::Variant::fromInteger(com::VT_UI1, 1)},
                                                      {kAttrUpdateInformation, com::Variant::fromString("Lateral buoy, port")},
                                                      {kAttrUpdateUser, com::Variant::fromString("J. Smith")}};
        // Degrees and minutes are written out: 28.5 / 60 is 0.475, so the latitude is -32.475, and
        // 54.5 / 60 gives a longitude of about 60.90833.
        const auto blob = pointBlob(degrees(-(32 + 28.5 / 60), 60 + 54.5 / 60));
        EXPECT_EQ(mu->Update(nullptr, {}, kManualAdd, kBoylat, attributes, 1, &blob, record), com::S_OK);
        EXPECT_EQ(mu->Commit(nullptr), com::S_OK);
        return record;
    }

    std::filesystem::path folder;
    ChartDatabasePtr db;
    com::ComPtr<ManualUpdate> mu;
    ObjectIdentifier buoy{}, topmark{};
    std::map<ObjectIdentifier, Row> untouched;
};

}  // namespace

TEST_F(ManualUpdateStoreTest, LocalAddGoesToTheScaleIndependentDataSetAndIsDrawnAtEveryScale)
{
    const ObjectIdentifier record = addLocalBuoy();
    EXPECT_EQ(ObjectIdentifierCell(record), kScaleIndependentDataSet);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_NE(record[i], 0) << "byte " << i;

    std::vector<ObjectIdentifier> sets;
    ASSERT_EQ(mu->EnumDataSets(sets), com::S_OK);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_TRUE(IsDataSetKey(sets[0]));
    EXPECT_EQ(ObjectIdentifierCell(sets[0]), "Extrascl");

    std::vector<ChartObjectPtr> records;
    ASSERT_EQ(mu->EnumUpdateRecords(sets[0], records), com::S_OK);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Identifier(), record);
    com::Variant flags, changed, date, info;
    ASSERT_EQ(records[0]->GetProperty(kObjectPropertyUpdateFlags, flags), com::S_OK);
    EXPECT_EQ(flags.vt(), com::VT_UI4);
    EXPECT_EQ(static_cast<std::uint32_t>(flags.integer().value_or(0)), kUpdateAdded | kUpdateManualObject);
    // The record and the object it changes have different ids. This property gives the object's id
    // as GUID text, which is parsed and copied back into identifier bytes below to look the object
    // up.
    ASSERT_EQ(records[0]->GetProperty(kObjectPropertyChangedObject, changed), com::S_OK);
    const auto target = com::Guid::parse(changed.toString());
    ASSERT_TRUE(target);
    // addLocalBuoy passes no date, so the one found here was filled in by the store.
    ASSERT_EQ(records[0]->GetAttribute(kAttrUpdateDate, date), com::S_OK);
    EXPECT_EQ(date.vt(), com::VT_DATE);
    ASSERT_EQ(records[0]->GetAttribute(kAttrUpdateInformation, info), com::S_OK);
    EXPECT_EQ(info.toString(), "Lateral buoy, port");

    // The new object is in the object tables: the views' area walk finds it, marked as added.
    ObjectIdentifier targetId{};
    const auto bytes = target->bytes();
    std::copy(bytes.begin(), bytes.end(), targetId.begin());
    const auto added = object(targetId);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->classCode, kBoylat);
    EXPECT_EQ(added->updateFlags, kUpdateAdded | kUpdateManualObject);
    EXPECT_EQ(added->attributeText(kCatlam), "1");
    EXPECT_FALSE(added->attribute(kAttrUpdateUser)) << "update attributes stay on the record";
    const GeoPoint p = *added->pointGeometry();
    EXPECT_NEAR(nrm2deg(p.y), -(32 + 28.5 / 60), 1e-6);
    bool seen = false;
    ObjectSelection around;
    // The box reaches 10 stored units to each side of the buoy. The flags are enough to recognise
    // it inside, since this test commits no other update.
    around.area = GeoRect{p.x - 10, p.y - 10, p.x + 10, p.y + 10};
    db->ForEachObject(around, [&](GeoObject&& o) {
        seen = seen || o.updateFlags == (kUpdateAdded | kUpdateManualObject);
        return true;
    });
    EXPECT_TRUE(seen);
    // Every scale range finds the scale-independent data set where it has objects.
    for (const auto& [minScale, maxScale] : std::vector<std::pair<int, int>>{{0, 0}, {1, 5000}, {90000, 0}}) {
        const auto cells = db->CellsCovering(around.area.value(), minScale, maxScale);
        EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [](const CellRecord& c) { return c.name == "Extrascl"; }))
            << minScale << ".." << maxScale;
    }
}

// The steps build on each other and can't be reordered: move the buoy with its topmark, edit the
// buoy, delete a light, reopen, reject the buoy alone, then reject whole data sets until the
// tables equal the first snapshot.
TEST_F(ManualUpdateStoreTest, SaveOfObjectWithComponentIsOneCommitAndRejectRestoresIt)
{
    const auto before = *object(buoy);
    const GeoPoint moved = degrees(-32.49, 60.92);
    const auto blob = pointBlob(moved);
    // Update fills these with the ids of the staged records. AddRelation needs both, so the
    // relation can only be staged after the two updates and before their commit.
    ObjectIdentifier main{}, component{};
    ASSERT_EQ(mu->Update(nullptr, buoy, kManualModifyMetrics, kBoylat, before.attributes, 1, &blob, main), com::S_OK);
    ASSERT_EQ(mu->Update(nullptr, topmark, kManualModifyMetrics, object(topmark)->classCode, object(topmark)->attributes, 1, &blob, component),
              com::S_OK);
    // This link is what later lets a reject of the buoy take the topmark's record along, although
    // that reject names only the buoy.
    ASSERT_EQ(mu->AddRelation(nullptr, main, component, 0, 0), com::S_OK);
    EXPECT_EQ(ManualUpdateDataSets(*db).size(), 0u) << "nothing is written before the commit";
    ASSERT_EQ(mu->Commit(nullptr), com::S_OK);
    EXPECT_EQ(mu->StagedCount(), 0u);
    // The comparison is exact, without a tolerance, so the position must pass through blob and
    // object table without any rounding.
    EXPECT_EQ(*object(buoy)->pointGeometry(), moved);
    EXPECT_EQ(object(buoy)->updateFlags, kUpdateMoved | kUpdateManualObject);

    // CATLAM 1 -> 2 as the attribute editor leaves it (VT_UI1).
    std::vector<ObjectAttribute> attributes = object(buoy)->attributes;
    for (auto& a : attributes)
        if (a.code == kCatlam) a.value = com::Variant::fromInteger(com::VT_UI1, 2);
    ObjectIdentifier modified{};
    // No geometry is passed, and the earlier move must survive. The flags add up over commits, so
    // the buoy then counts as both moved and modified.
    ASSERT_EQ(mu->Update(nullptr, buoy, kManualModifyAttributes, kBoylat, attributes, 1, nullptr, modified), com::S_OK);
    ASSERT_EQ(mu->Commit(nullptr), com::S_OK);
    EXPECT_EQ(object(buoy)->attributeText(kCatlam), "2");
    EXPECT_EQ(object(buoy)->updateFlags, kUpdateMoved | kUpdateModified | kUpdateManualObject);

    // A deleted light stays, marked.
    const auto light = firstOfClass(75);
    ASSERT_TRUE(light);
    ObjectIdentifier deleted{};
    ASSERT_EQ(mu->Update(nullptr, *light, kManualDelete, 75, {}, 0, nullptr, deleted), com::S_OK);
    ASSERT_EQ(mu->Commit(nullptr), com::S_OK);
    EXPECT_EQ(object(*light)->updateFlags, kUpdateDeleted | kUpdateManualObject);

    // The history after reopening the database is the same.
    const auto records = ManualUpdateRecords(*db, "GB5X01NW");
    // The four records are the buoy's move, the topmark's move, the buoy's attribute edit and the
    // light's deletion, in the order they were staged. The second is the topmark's, and its master
    // is the buoy's object id, not the id of the buoy's record.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].master, buoy);
    // The same database object is closed and opened again, so the update store attached in SetUp
    // stays in use for the rejects below.
    db->Close();
    ASSERT_EQ(db->Open(folder, "Test"), com::S_OK);
    const auto again = ManualUpdateRecords(*db, "GB5X01NW");
    ASSERT_EQ(again.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(again[i].id, records[i].id);
        EXPECT_EQ(again[i].flags, records[i].flags);
        EXPECT_EQ(again[i].target, records[i].target);
    }

    // Rejecting the buoy (mode 8) rejects its component's record too and puts both back.
    const auto dataSet = DataSetKeyOf(buoy);
    // One call undoes the buoy's whole history and not just the last edit: its move, its attribute
    // edit and the topmark's move go, which leaves one of the four records.
    ASSERT_EQ(mu->Reject(kRejectObject, dataSet, &buoy), com::S_OK);
    const auto restored = *object(buoy);
    EXPECT_NEAR(nrm2deg(restored.pointGeometry()->y), -32.4790739, 1e-6);
    EXPECT_NEAR(nrm2deg(restored.pointGeometry()->x), 60.9130003, 1e-6);
    // The original value 1 and cleared flags show that the reject went back to the state before
    // the first update, past the state between the two commits.
    EXPECT_EQ(restored.attributeText(kCatlam), "1");
    EXPECT_EQ(restored.updateFlags, 0u);
    EXPECT_EQ(ManualUpdateRecords(*db, "GB5X01NW").size(), 1u) << "only the light's deletion is left";
    // With no record of the buoy left, a repeated reject answers S_FALSE and is not an error.
    EXPECT_EQ(mu->Reject(kRejectObject, dataSet, &buoy), com::S_FALSE);

    // A local add belongs to another data set than the cell's updates, so two rejects are needed:
    // the first takes the light's deletion, the second this buoy.
    addLocalBuoy();
    ASSERT_EQ(mu->Reject(kRejectDataSet, dataSet, nullptr), com::S_OK);
    ASSERT_EQ(mu->Reject(kRejectDataSet, MakeObjectIdentifier("Extrascl", 0, 0, 0), nullptr), com::S_OK);
    EXPECT_EQ(snapshot(*db), untouched);
    EXPECT_FALSE(db->CellByName("Extrascl")) << "the empty scale-independent data set goes";
    EXPECT_TRUE(ManualUpdateDataSets(*db).empty());
}

TEST_F(ManualUpdateStoreTest, FailedCallsStoreNothing)
{
    ObjectIdentifier id{};
    const auto blob = pointBlob(degrees(-32.5, 60.9));
    // Cutting three bytes off the end leaves a blob that starts correctly but is too short to
    // decode.
    const com::ByteArray damaged(std::vector<std::uint8_t>(blob.bytes().begin(), blob.bytes().end() - 3));
    struct Case {
        const char* what;
        ObjectIdentifier target;
        std::int32_t operation;
        const com::ByteArray* geometry;
    };
    // The calls differ in what is wrong with them. An empty target, which a manual add accepts, is
    // refused for a deletion, and a move needs a geometry that can be decoded. The attribute
    // change needs no geometry, so there only the unknown target can be the reason.
    const Case cases[] = {
        {"unknown object", MakeObjectIdentifier("GB5X01NW", 1, 1, 1), kManualModifyAttributes, nullptr},
        {"no object", ObjectIdentifier{}, kManualDelete, nullptr},
        {"unknown operation", buoy, 5, nullptr},
        {"move without geometry", buoy, kManualModifyMetrics, nullptr},
        {"damaged geometry", buoy, kManualModifyMetrics, &damaged},
    };
    for (const Case& c : cases) EXPECT_EQ(mu->Update(nullptr, c.target, c.operation, kBoylat, {}, 1, c.geometry, id), com::E_INVALIDARG) << c.what;
    EXPECT_EQ(mu->Commit(nullptr), com::S_FALSE) << "nothing staged";

    // A component's update refused by the engine: the caller abandons, nothing is stored.
    int updates = 0;
    // Returning false makes the engine refuse the call. The counter stands last in the condition,
    // so short-circuiting lets it count Update calls only: the first passes, the second fails.
    setEngineCreateHookForTesting([&](EngineClass kind, std::string_view detail) {
        return !(kind == EngineClass::ManualUpdateCall && detail == "Update" && ++updates == 2);
    });
    ASSERT_EQ(mu->Update(nullptr, buoy, kManualModifyMetrics, kBoylat, {}, 1, &blob, id), com::S_OK);
    EXPECT_EQ(mu->Update(nullptr, topmark, kManualModifyMetrics, 0, {}, 1, &blob, id), com::E_FAIL);
    // The refused second call doesn't remove the first one, which is still staged. Without Abandon
    // the next commit would move the buoy and leave its topmark behind.
    mu->Abandon();
    EXPECT_EQ(mu->Commit(nullptr), com::S_FALSE);
    // A commit that fails leaves the tables as they were and drops the calls.
    setEngineCreateHookForTesting([](EngineClass kind, std::string_view detail) { return !(kind == EngineClass::ManualUpdateCall && detail == "Commit"); });
    // The second hook lets Update through and refuses only Commit, so here a properly staged call
    // is lost with the failed commit and the caller has to stage it again.
    ASSERT_EQ(mu->Update(nullptr, buoy, kManualModifyMetrics, kBoylat, {}, 1, &blob, id), com::S_OK);
    EXPECT_EQ(mu->Commit(nullptr), com::E_FAIL);
    EXPECT_EQ(mu->StagedCount(), 0u);
    EXPECT_EQ(snapshot(*db), untouched);
    EXPECT_TRUE(ManualUpdateDataSets(*db).empty());
}

// An import brings back the cell's own objects, and the stored records are then applied to them
// once more. A record whose target no longer exists must be kept and flagged, not dropped, and
// must not make the import fail.
TEST_F(ManualUpdateStoreTest, ReimportAppliesTheUpdatesAgainAndListsObjectsGone)
{
    const GeoPoint moved = degrees(-32.49, 60.92);
    const auto blob = pointBlob(moved);
    ObjectIdentifier id{};
    ASSERT_EQ(mu->Update(nullptr, buoy, kManualModifyMetrics, kBoylat, object(buoy)->attributes, 1, &blob, id), com::S_OK);
    ASSERT_EQ(mu->Commit(nullptr), com::S_OK);
    const auto light = *firstOfClass(75);
    ASSERT_EQ(mu->Update(nullptr, light, kManualDelete, 75, {}, 0, nullptr, id), com::S_OK);
    ASSERT_EQ(mu->Commit(nullptr), com::S_OK);
    // The light's record is made to point at an object the cell does not have.
    const ObjectIdentifier gone = MakeObjectIdentifier("GB5X01NW", 540, 1, 1);
    {
        // A second connection edits the file behind the open database. The statement is finalized
        // before the close, because SQLite refuses to close a connection that still has one, and
        // the file has to be free again for the import.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((folder / ChartDatabase::kFileName).c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "UPDATE manual_updates SET target = ? WHERE action = 2", -1, &st, nullptr);
        sqlite3_bind_blob(st, 1, gone.data(), 16, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(raw);
    }
    const auto result = db->ImportCell(testsupport::cellPath(kCell));
    ASSERT_EQ(result.result, com::S_OK);
    EXPECT_EQ(*object(buoy)->pointGeometry(), moved);
    EXPECT_EQ(object(buoy)->updateFlags, kUpdateMoved | kUpdateManualObject);
    // The light is back as the cell has it, because the record that deleted it now points
    // elsewhere.
    EXPECT_EQ(object(light)->updateFlags, 0u);
    ASSERT_FALSE(result.warnings.empty());
    EXPECT_NE(result.warnings.back().find("is no longer in the cell"), std::string::npos) << result.warnings.back();
    const auto records = ManualUpdateRecords(*db, "GB5X01NW");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].orphan);
    EXPECT_TRUE(records[1].orphan) << "listed, not drawn";
    // Rejecting the data set still restores the buoy.
    ASSERT_EQ(mu->Reject(kRejectDataSet, DataSetKeyOf(buoy), nullptr), com::S_OK);
    EXPECT_EQ(snapshot(*db), untouched);
}

// The old file is made from a new one by dropping the columns that schema 3 lacks and setting the
// version back. Opening it must add them again, which the import and the committed deletion then
// prove by using them.
TEST(ManualUpdateSchema, Version3FilesAreMigrated)
{
    const auto folder = testsupport::tempFolder("manual-updates-v3");
    {
        // The inner scope releases the database before the raw connection alters its tables.
        auto db = com::makeComObject<ChartDatabase>();
        ASSERT_EQ(db->Open(folder, "Old"), com::S_OK);
    }
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((folder / ChartDatabase::kFileName).c_str(), &raw), SQLITE_OK);
        for (const char* sql : {"ALTER TABLE objects DROP COLUMN update_flags", "ALTER TABLE manual_updates DROP COLUMN orphan",
                                "ALTER TABLE manual_updates DROP COLUMN record_id", "ALTER TABLE manual_updates DROP COLUMN before_image",
                                "UPDATE meta SET value = '3' WHERE key = 'schema'"})
            ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(folder, "Old"), com::S_OK) << db->LastError();
    ASSERT_EQ(db->ImportCell(testsupport::cellPath(kCell)).result, com::S_OK);
    auto mu = com::makeComObject<ManualUpdate>();
    ASSERT_EQ(mu->Attach(db, 0), com::S_OK);
    const auto buoy = *testsupport::objectByFeatureNumber(*db, "GB5X01NW", 29175301);
    ObjectIdentifier id{};
    ASSERT_EQ(mu->Update(nullptr, buoy, kManualDelete, kBoylat, {}, 0, nullptr, id), com::S_OK);
    ASSERT_EQ(mu->Commit(nullptr), com::S_OK);
    EXPECT_EQ(ManualUpdateRecords(*db, "GB5X01NW").size(), 1u);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((folder / ChartDatabase::kFileName).c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT value FROM meta WHERE key = 'schema'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The text belongs to the statement, so it is compared before sqlite3_finalize makes the
    // pointer invalid.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "4");
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST(ManualUpdateBlobs, MetricsBlobDecodesToStoredGeometry)
{
    ObjectGeometry line;
    line.primitive = Primitive::Line;
    line.parts = {{{10, 20}, {30, 40}}};
    ObjectGeometry area;
    area.primitive = Primitive::Area;
    // The ring is closed by repeating its first point, and ringIsOuter holds one entry for each
    // part.
    area.parts = {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}};
    area.ringIsOuter = {true};
    for (const ObjectGeometry& g : {line, area}) {
        const auto blob = encodeMetricsBlob(g);
        const auto back = decodeMetricsBlob(blob.data(), blob.size());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->primitive, g.primitive);
        EXPECT_EQ(back->parts, g.parts);
    }
    const auto blob = encodeMetricsBlob(line);
    std::vector<std::uint8_t> format1(blob.bytes());
    // The first byte is the format number, and a blob with another number is refused even when the
    // rest is intact.
    format1[0] = 1;
    std::vector<std::uint8_t> trailing(blob.bytes());
    trailing.push_back(0);
    // The length must fit exactly: one byte less, one byte more and no bytes at all are each
    // refused.
    for (const auto& bad : {format1, std::vector<std::uint8_t>(blob.bytes().begin(), blob.bytes().end() - 1), trailing,
                            std::vector<std::uint8_t>{}})
        EXPECT_FALSE(decodeMetricsBlob(bad.data(), bad.size()));
}

TEST(ManualUpdateBlobs, EditedAttributesAreStoredAsTheObjectTablesKeepThem)
{
    const std::vector<ObjectAttribute> edited{
        {36, com::Variant::fromInteger(com::VT_UI1, 2)},
        {75, com::Variant::fromBytes(com::ByteArray(std::vector<std::uint8_t>{1, 3}))},
        {116, com::Variant::fromString("Buoy")},
        {87, com::Variant::fromFloat(2.5f)},
        {133, com::Variant()},
        {kAttrUpdateUser, com::Variant::fromString("J. Smith")},
        {117, com::Variant::fromString("")},
    };
    // Seven attributes go in and four remain, in their order. The value without a type, the update
    // attribute and the empty string are dropped. The others change type: the small integer
    // becomes VT_I4, the bytes 1 and 3 become the text "1,3", and the float becomes a double.
    const auto stored = storedObjectAttributes(edited);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].value.vt(), com::VT_I4);
    EXPECT_EQ(stored[0].value.toInt32(), 2);
    EXPECT_EQ(stored[1].value.toString(), "1,3");
    EXPECT_EQ(stored[2].value.toString(), "Buoy");
    EXPECT_EQ(stored[3].value.vt(), com::VT_R8);

    // The record's own encoding keeps all seven, with the empty and the update attributes, because
    // the history shows what was entered and not what the object tables hold.
    const auto bytes = encodeUpdateAttributes(edited);
    const auto back = decodeUpdateAttributes(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), edited.size());
    EXPECT_FALSE(decodeUpdateAttributes(bytes.data(), bytes.size() - 1));
}

TEST(ManualUpdateMarks, ChangedObjectsCarryTheCorrectionMarks)
{
    GeoObject buoy;
    buoy.classCode = 17;
    buoy.primitive = Primitive::Point;
    buoy.geometry.primitive = Primitive::Point;
    buoy.geometry.parts = {{GeoPoint{100, 200}}};
    const S52Library& lib = *S52Library::builtIn();
    struct Case {
        std::uint32_t flags;
        const char* mark;   // null: none
    };
    // At most one mark is drawn however many flags are set, and deletion wins: deleted and
    // modified together give CHCRDEL1 only.
    const Case cases[] = {
        {0, nullptr},
        {kUpdateManualObject | kUpdateAdded, "CHCRID01"},
        {kUpdateManualObject | kUpdateMoved, "CHCRID01"},
        {kUpdateManualObject | kUpdateModified | kUpdateMoved, "CHCRID01"},
        {kUpdateManualObject | kUpdateDeleted | kUpdateModified, "CHCRDEL1"},
    };
    for (const Case& c : cases) {
        buoy.updateFlags = c.flags;
        const Symbolisation s = symbolise(buoy, SymbolContext{});
        int marks = 0;
        std::uint16_t last = S52Library::kNone;
        // The buoy's normal symbols are in the same list, so only the two correction marks are
        // counted.
        for (const Instruction& i : s.instructions)
            if (const auto* sym = std::get_if<Symbol>(&i); sym && (sym->symbol == lib.symbolIndex("CHCRID01") || sym->symbol == lib.symbolIndex("CHCRDEL1"))) {
                ++marks;
                last = sym->symbol;
            }
        EXPECT_EQ(marks, c.mark ? 1 : 0) << c.flags;
        if (c.mark) EXPECT_EQ(last, lib.symbolIndex(c.mark));
    }
    // Both names must exist in the library. kNone is also the start value of last, so an unknown
    // name could not be told from a missing mark.
    EXPECT_NE(lib.symbolIndex("CHCRID01"), S52Library::kNone);
    EXPECT_NE(lib.symbolIndex("CHCRDEL1"), S52Library::kNone);
}
