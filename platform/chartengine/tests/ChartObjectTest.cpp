// The engine side of the manual updates and the chart catalogue: the S-57 dictionary's names and value types,
// the metrics byte array and attribute records, chart objects read from GB5X01NW, and the data-set keys and
// records of the imported cells.
#include <gtest/gtest.h>

#include <cstring>

#include "ChartTestSupport.h"
#include "FeatureLookup.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartObject.h"
#include "platform/chartengine/DataSetRecords.h"
#include "platform/chartengine/MetricsBlob.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/geodesy/GeoCover.h"
#include "platform/geodesy/Geodesy.h"

using namespace orveld;
using namespace orveld::chartengine;

namespace {

// Every test reads the one shared dictionary instance, so expected class and attribute codes can
// be looked up by acronym instead of repeated as numbers.
const S57Dictionary& dict() { return S57Dictionary::instance(); }

// Looks a feature number up in cell GB5X01NW of the shared test database. The result is optional,
// so callers must check it before dereferencing.
std::optional<ObjectIdentifier> gbObject(std::uint32_t fidn)
{
    return testsupport::objectByFeatureNumber(*testsupport::sharedDatabase().db, "GB5X01NW", fidn);
}

}  // namespace

// The out parameters code and text are reused from call to call, so each value has to be checked
// before the next lookup overwrites it.
TEST(S57DictionaryInterface, NamesCodesAndValueTypes)
{
    std::int32_t code = 0;
    // The lower-case spelling is deliberate: acronym lookup ignores case, while the acronym handed
    // back for code 17 is in capitals.
    EXPECT_EQ(dict().GetClassCode("boylat", code), com::S_OK);
    EXPECT_EQ(code, 17);
    std::string text;
    EXPECT_EQ(dict().GetClassAcronym(17, text), com::S_OK);
    EXPECT_EQ(text, "BOYLAT");
    EXPECT_EQ(dict().GetClassName(17, text), com::S_OK);
    EXPECT_EQ(text, "Buoy, lateral");
    EXPECT_EQ(dict().GetAttributeCode("CATLAM", code), com::S_OK);
    EXPECT_EQ(code, 36);
    EXPECT_EQ(dict().GetAttributeName(36, text), com::S_OK);
    EXPECT_EQ(text, "Category of lateral mark");
    EXPECT_EQ(dict().GetClassCode("NOSUCH", code), com::E_INVALIDARG);
    EXPECT_EQ(dict().GetAttributeAcronym(999999, text), com::E_INVALIDARG);

    struct Case {
        const char* acronym;
        com::VARTYPE type;
    };
    // One row for each S-57 attribute type, whose letter stands at the end of the row. An
    // enumeration fits one byte, a list becomes a byte array, and both text types, S and A, come
    // back as strings.
    const Case types[] = {
        {"CATLAM", com::VT_UI1},                 // E
        {"COLOUR", com::VT_ARRAY | com::VT_UI1},  // L
        {"SCAMIN", com::VT_I4},                   // I
        {"VALSOU", com::VT_R8},                   // F
        {"OBJNAM", com::VT_BSTR},                 // S
        {"SORDAT", com::VT_BSTR},                 // A
    };
    for (const Case& c : types) {
        // This must stop the test on failure, because the type check below uses the code just
        // looked up; otherwise it could test the previous row's attribute.
        ASSERT_EQ(dict().GetAttributeCode(c.acronym, code), com::S_OK) << c.acronym;
        com::VARTYPE vt = 0;
        EXPECT_EQ(dict().GetValueType(code, vt), com::S_OK) << c.acronym;
        EXPECT_EQ(vt, c.type) << c.acronym;
    }

    const char* const lateral[] = {"port-hand lateral mark", "starboard-hand lateral mark", "preferred channel to starboard lateral mark",
                                   "preferred channel to port lateral mark"};
    // Enumeration values start at 1 and the array at 0, hence v - 1: value 3 is compared with
    // lateral[2], "preferred channel to starboard lateral mark". Value 0 has no name and is
    // refused below.
    for (int v = 1; v <= 4; ++v) {
        EXPECT_EQ(dict().GetValueName(36, v, text), com::S_OK);
        EXPECT_EQ(text, lateral[v - 1]);
    }
    EXPECT_EQ(dict().GetValueName(36, 0, text), com::E_INVALIDARG);
    EXPECT_EQ(dict().ValueCodes(36), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

// A record is a 4-byte attribute code, a 2-byte type and the payload, so 6 bytes is the minimum.
// Strings and byte lists put a 4-byte count before their data: "ab" takes 6 + 4 + 4 = 14 bytes,
// the two-byte list 6 + 4 + 2 = 12.
TEST(MetricsBlob, AttributeRecordsHaveTheirSizesAndRoundTrip)
{
    struct Case {
        const char* what;
        com::Variant value;
        std::size_t size;
        // Differs from the type of the value where the writer falls back to an empty record: empty
        // strings, empty lists and error codes all lose their type and read back as VT_EMPTY.
        com::VARTYPE readBack;
    };
    const std::uint8_t bytes[] = {3, 4};
    const Case cases[] = {
        {"empty", com::Variant(), 6, com::VT_EMPTY},
        {"byte", com::Variant::fromInteger(com::VT_UI1, 5), 7, com::VT_UI1},
        {"short", com::Variant::fromInteger(com::VT_I2, -2), 8, com::VT_I2},
        {"long", com::Variant::fromInt32(-7), 10, com::VT_I4},
        {"double", com::Variant::fromDouble(2.5), 14, com::VT_R8},
        {"two characters", com::Variant::fromString("ab"), 14, com::VT_BSTR},
        {"empty string", com::Variant::fromString(""), 6, com::VT_EMPTY},
        {"byte list", com::Variant::fromBytes(com::ByteArray(std::vector<std::uint8_t>(bytes, bytes + 2))), 12, com::VT_ARRAY | com::VT_UI1},
        {"empty list", com::Variant::fromBytes(com::ByteArray()), 6, com::VT_EMPTY},
        {"error code (not carried)", com::Variant::fromError(5), 6, com::VT_EMPTY},
    };
    for (const Case& c : cases) {
        // A writer without a buffer only measures. The same function then runs again over a real
        // buffer, so the measured size and the written bytes come from one piece of code.
        BlobWriter sizer;
        EXPECT_EQ(writeAttributeRecord(sizer, 45004, c.value), c.size) << c.what;
        std::vector<std::uint8_t> out(c.size);
        BlobWriter w(out.data());
        writeAttributeRecord(w, 45004, c.value);
        BlobReader r(out.data(), out.size());
        std::int32_t code = 0;
        com::Variant back;
        readAttributeRecord(r, code, back);
        EXPECT_EQ(code, 45004) << c.what;
        // The reader has to stop exactly at the end of the record, since in a sequence of records
        // the next one starts there.
        EXPECT_EQ(r.consumed(), c.size) << c.what;
        EXPECT_EQ(back.vt(), c.readBack) << c.what;
        // Values that were reduced to an empty record cannot equal their source, so for them the
        // type check above is the whole test.
        if (c.readBack == c.value.vt()) {
            EXPECT_EQ(back, c.value) << c.what;
        }
    }
    // The text is UTF-16: "ab" is a count of 2 and 4 bytes.
    std::uint8_t text[14];
    BlobWriter w(text);
    writeAttributeRecord(w, 1, com::Variant::fromString("ab"));
    // Offset 4 is the low byte of the type, 8 for VT_BSTR. The character count follows at 6 and
    // the first character at 10, low byte first, so the high byte of 'a' at 11 is zero.
    EXPECT_EQ(text[4], 8);
    EXPECT_EQ(text[6], 2);
    EXPECT_EQ(text[10], 'a');
    EXPECT_EQ(text[11], 0);
}

TEST(MetricsBlob, ReaderRefusesWhatRunsPastTheEnd)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Each row breaks off or lies at a different step: half a type field, 10 characters announced
    // with one present, a length of -1, 5 array bytes announced with 2 present, and 3 of a
    // double's 8 bytes.
    const Case cases[] = {
        {"no type", {1, 0, 0, 0, 8}},
        {"text longer than the bytes", {1, 0, 0, 0, 8, 0, 10, 0, 0, 0, 'a', 0}},
        {"negative text length", {1, 0, 0, 0, 8, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"array past the end", {1, 0, 0, 0, 0x11, 0x20, 5, 0, 0, 0, 1, 2}},
        {"short double", {1, 0, 0, 0, 5, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        BlobReader r(c.bytes.data(), c.bytes.size());
        std::int32_t code = 0;
        com::Variant v;
        try {
            readAttributeRecord(r, code, v);
            // Reached only when the read did not throw, so a reader that silently accepts a
            // damaged record fails the test.
            ADD_FAILURE() << c.what << " was read";
        } catch (const com::HResultError& e) {
            EXPECT_EQ(e.code(), com::E_FAIL) << c.what;
        }
    }
    // With no bytes at all even the count itself cannot be read, and a null pointer is acceptable
    // only because the size is 0.
    BlobReader r(nullptr, 0);
    EXPECT_THROW(r.count(4), com::HResultError);
    // The count is 0x7FFFFFFF, the largest positive 32-bit value, with one byte left after it. A
    // check for negative counts would let it through; it has to be weighed against the bytes that
    // remain.
    const std::uint8_t hugeCount[] = {0xFF, 0xFF, 0xFF, 0x7F, 0};
    BlobReader counted(hugeCount, sizeof hugeCount);
    EXPECT_THROW(counted.count(6), com::HResultError);
}

TEST(MetricsBlob, GeometriesBecomeNodesEdgesAndFaces)
{
    ObjectGeometry point;
    point.primitive = Primitive::Point;
    point.parts = {{{10, 20}}};
    const auto p = encodeMetricsBlob(point);
    // The size is asserted first because the reads below use fixed offsets. The coordinates start
    // after the first 8 + 16 bytes, at 24, with the second one at 28.
    ASSERT_EQ(p.size(), 8u + 16 + 8 + 4);
    EXPECT_EQ(p.uint32At(4), 1u);
    EXPECT_EQ(p.int32At(24), 10);
    EXPECT_EQ(p.int32At(28), 20);

    ObjectGeometry line;
    line.primitive = Primitive::Line;
    line.parts = {{{10, 20}, {30, 40}}, {{0, 0}, {1, 1}, {2, 0}}};
    const auto l = encodeMetricsBlob(line);
    // After 8 header bytes and a 4-byte edge count, each edge takes 40 bytes, 8 per point and 4
    // more: 60 for the two-point edge, 68 for the three-point one, 140 in all. The first edge
    // therefore starts at offset 12, the base of the reads below.
    ASSERT_EQ(l.size(), 8u + 4 + (40 + 16 + 4) + (40 + 24 + 4));
    EXPECT_EQ(l.uint32At(8), 2u);            // two edges
    EXPECT_EQ(l.uint32At(12 + 16), 0u);      // flags 0
    EXPECT_EQ(l.int32At(12 + 20), 10);       // rectangle west
    EXPECT_EQ(l.int32At(12 + 32), 40);       // rectangle north
    EXPECT_EQ(l.uint32At(12 + 36), 2u);      // points

    ObjectGeometry area;
    area.primitive = Primitive::Area;
    // Both rings are closed by repeating their first point. ringIsOuter runs parallel to parts and
    // marks the second ring as a hole, so the two rings make one face and not two.
    area.parts = {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{2, 2}, {3, 2}, {3, 3}, {2, 2}}};
    area.ringIsOuter = {true, false};
    const auto a = encodeMetricsBlob(area);
    EXPECT_EQ(a.uint32At(4), 3u);
    EXPECT_EQ(a.uint32At(8), 1u);            // one face
    EXPECT_EQ(a.uint32At(8 + 4 + 16), 2u);   // two rings

    ObjectGeometry soundings;
    soundings.primitive = Primitive::PointSet;
    soundings.parts = {{{1, 2}, {3, 4}}};
    soundings.depths = {1.f, 2.f};
    const auto s = encodeMetricsBlob(soundings);
    // A point set yields only the 8-byte header with kind 0; neither its positions nor its depths
    // go into the array.
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s.uint32At(4), 0u);
}

TEST(ChartObject, LateralBuoyOfGB5X01NWHasTypedAttributesAndItsTopmark)
{
    const auto& db = testsupport::sharedDatabase().db;
    const auto buoyId = gbObject(29175301);
    const auto topmarkId = gbObject(29175300);
    ASSERT_TRUE(buoyId && topmarkId);
    const auto buoy = db->GetChartObject(*buoyId);
    ASSERT_TRUE(buoy);
    EXPECT_EQ(buoy->Identifier(), *buoyId);
    EXPECT_EQ(buoy->ClassCode(), dict().classCode("BOYLAT"));
    EXPECT_EQ(buoy->PrimitiveCode(), 1);

    // Fetches one attribute by acronym and names it in the failure message, so the comparisons
    // below test the variant's type along with its value.
    const auto typed = [&](const char* acronym) {
        com::Variant v;
        EXPECT_EQ(buoy->GetAttribute(dict().attributeCode(acronym), v), com::S_OK) << acronym;
        return v;
    };
    EXPECT_EQ(typed("BOYSHP"), com::Variant::fromInteger(com::VT_UI1, 5));
    EXPECT_EQ(typed("CATLAM"), com::Variant::fromInteger(com::VT_UI1, 1));
    // COLOUR is a list attribute, so even a single colour arrives as a one-byte array, unlike the
    // plain byte of CATLAM.
    EXPECT_EQ(typed("COLOUR"), com::Variant::fromBytes(com::ByteArray(std::vector<std::uint8_t>{3})));
    std::vector<ObjectAttribute> all;
    EXPECT_EQ(buoy->GetAttributes(all), com::S_OK);
    EXPECT_FALSE(all.empty());

    com::Variant flags;
    EXPECT_EQ(buoy->GetProperty(kObjectPropertyUpdateFlags, flags), com::S_OK);
    EXPECT_EQ(flags, com::Variant::fromInteger(com::VT_UI4, 0));
    com::Variant changed;
    // A known property without a value succeeds and returns an empty variant; only an unknown
    // property number, such as 7 below, is an error.
    EXPECT_EQ(buoy->GetProperty(kObjectPropertyChangedObject, changed), com::S_OK);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(buoy->GetProperty(7, changed), com::DISP_E_MEMBERNOTFOUND);

    const auto& related = buoy->Relations();
    // The link is checked from both ends: the buoy lists the topmark among its relations, and the
    // topmark names the buoy as its master.
    EXPECT_NE(std::find(related.begin(), related.end(), *topmarkId), related.end());
    const auto topmark = db->GetChartObject(*topmarkId);
    ASSERT_TRUE(topmark);
    EXPECT_EQ(topmark->ClassCode(), dict().classCode("TOPMAR"));
    ObjectIdentifier master{};
    EXPECT_EQ(topmark->GetMaster(master), com::S_OK);
    EXPECT_EQ(master, *buoyId);

    com::ByteArray blob;
    EXPECT_EQ(buoy->GetMetricsBlob(blob), com::S_OK);
    EXPECT_EQ(blob.uint32At(4), 1u);
    // An identifier that matches no object gives a null pointer, so callers have to test the
    // result before use.
    EXPECT_EQ(db->GetChartObject(ObjectIdentifier{}), nullptr);
}

TEST(DataSetRecords, KeysBandsAndRecordFields)
{
    const auto key = MakeDataSetKey("AA500006");
    EXPECT_TRUE(IsDataSetKey(key));
    EXPECT_EQ(DataSetKeyName(key), "AA500006");
    // An object identifier is accepted by the same functions as a data-set key, so the key has to
    // be recognisable by its content, even when both name the same cell.
    EXPECT_FALSE(IsDataSetKey(MakeObjectIdentifier("AA500006", 1, 2, 3)));
    EXPECT_FALSE(IsDataSetKey(DataSetKey{}));

    struct Band {
        std::int32_t usage;
        const char* name;
        std::int32_t bit;
    };
    // A usage from 1 to 6 decides the bit, and the bits are not consecutive: 3 gives 3 but 4 gives
    // 5. With usage 0 the third character of the name stands in, so AA500006 counts as 5 and gives
    // 6. Anything outside the range gives 0.
    const Band bands[] = {{1, "XX100000", 0}, {2, "", 2}, {3, "", 3}, {4, "", 5}, {5, "", 6}, {6, "", 7},
                          {0, "AA500006", 6}, {0, "AA400001", 5}, {0, "AA3MSPAN", 3}, {0, "AA9", 0}, {7, "", 0}};
    for (const Band& b : bands) EXPECT_EQ(dataSetBand(b.usage, b.name), b.bit) << b.usage << " " << b.name;

    const auto& db = testsupport::sharedDatabase().db;
    com::ByteArray record;
    ASSERT_EQ(db->GetDataSetRecord(key, record), com::S_OK);
    ASSERT_EQ(record.size(), kDataSetRecordSize);
    const auto cell = db->CellByName("AA500006");
    ASSERT_TRUE(cell);
    // The bounds are four 32-bit integers; checking the first, lon1, and the last, lat2 at offset
    // 12, pins both ends of the rectangle.
    EXPECT_EQ(record.int32At(dataset::kBounds), cell->extent.lon1);
    EXPECT_EQ(record.int32At(dataset::kBounds + 12), cell->extent.lat2);
    EXPECT_EQ(record.int32At(dataset::kScale), cell->compilationScale);
    EXPECT_EQ(record.int32At(dataset::kBand), 6);
    EXPECT_EQ(record.uint16At(dataset::kEdition), 1);
    EXPECT_EQ(record.uint16At(dataset::kUpdate), 2);
    EXPECT_EQ(record.int32At(dataset::kAgency), cell->agency);
    EXPECT_EQ(record.int32At(dataset::kGroup), cell->agency);
    // The text joins the cell name with the edition and update checked above: edition 1 and update
    // 2 give E1U2.
    EXPECT_EQ(record.textAt(dataset::kText, 256), "AA500006_E1U2");
    EXPECT_EQ(record.textAt(dataset::kFileName, 256), cell->fileName);
    // Two different refusals with the same code: a well-formed key whose cell is not in the
    // database, and an object identifier whose cell exists but which is not a data-set key.
    EXPECT_EQ(db->GetDataSetRecord(MakeDataSetKey("NOSUCH01"), record), com::E_INVALIDARG);
    EXPECT_EQ(db->GetDataSetRecord(MakeObjectIdentifier("AA500006", 1, 1, 0), record), com::E_INVALIDARG);

    // The key finds the cell through CellByGuid as its GUID does.
    const auto byKey = db->CellByGuid(com::Guid::fromBytes(key.data()));
    ASSERT_TRUE(byKey);
    EXPECT_EQ(byKey->name, "AA500006");
    EXPECT_EQ(db->CellByGuid(cell->guid())->id, cell->id);
}

// The cells come in the order of their names (as bytes), whatever order they were imported in.
TEST(DataSetRecords, CellsComeInNameOrder)
{
    const auto cells = testsupport::sharedDatabase().db->Cells();
    ASSERT_GT(cells.size(), 2u);
    // The comparison is strict, so two cells with the same name would fail as well as two in the
    // wrong order.
    for (std::size_t i = 1; i < cells.size(); ++i) EXPECT_LT(cells[i - 1].name, cells[i].name) << i;
}

TEST(DataSetRecords, KeysFollowTheCellsAndTheCover)
{
    const auto& db = testsupport::sharedDatabase().db;
    const auto all = db->DataSetKeys();
    EXPECT_EQ(all.size(), db->Cells().size());
    const auto gb = db->CellByName("GB5X01NW");
    ASSERT_TRUE(gb);
    GeoCover cover;
    // The cover is exactly the cell's own extent, so that cell must be among the keys found.
    cover.asn(gb->extent);
    const auto near = db->DataSetKeys(&cover);
    EXPECT_NE(std::find(near.begin(), near.end(), MakeDataSetKey("GB5X01NW")), near.end());
    // Strictly fewer keys shows that the cover really filters; this relies on the test database
    // holding at least one cell away from GB5X01NW.
    EXPECT_LT(near.size(), all.size());
    // An empty cover is not the same as no cover: without one every cell's key is returned, with
    // an empty one none.
    GeoCover empty;
    EXPECT_TRUE(db->DataSetKeys(&empty).empty());
}
