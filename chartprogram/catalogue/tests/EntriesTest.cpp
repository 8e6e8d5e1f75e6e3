// The manual-update entries: geometry records, rectangles, orientation, attributes, checks and dumps, and the
// objects of GB5X01NW read through them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "CatalogueTestSupport.h"
#include "chartprogram/catalogue/CFeatureEntry.h"
#include "platform/chartengine/ChartObject.h"
#include "platform/chartengine/MetricsBlob.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/geodesy/Geodesy.h"

using namespace orveld;
using namespace orveld::catalogue;

namespace {

// E_NOTIMPL, which the geometry interfaces return for a question that does not fit the type of the
// record.
constexpr com::HRESULT kNotImpl = static_cast<com::HRESULT>(0x80004001u);

// Collects what Dump writes so that the text can be compared byte for byte. With fail set it
// refuses each write and stores nothing, which lets a test follow the error path. The count
// pointer may be null.
struct CapturedStream : SequentialStream {
    std::string bytes;
    bool fail = false;
    com::HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* written) override
    {
        if (fail) return com::E_FAIL;
        bytes.append(static_cast<const char*>(data), size);
        if (written) *written = size;
        return com::S_OK;
    }
};

// Writes a record in the two steps the format asks for: a call with null returns only the size,
// and the second call fills a buffer of exactly that size. Both calls must report the same number,
// or the buffer would be too small or end in unused bytes.
std::vector<std::uint8_t> written(const CMetricsEntry& m)
{
    std::vector<std::uint8_t> out(m.Write(nullptr));
    EXPECT_EQ(m.Write(out.data()), out.size());
    return out;
}

// Copies four bytes instead of casting the pointer, since the offset need not be aligned. The
// value is read in the byte order of the machine, and the caller must keep at + 4 within the
// buffer.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

}  // namespace

// The 72 bytes add up as 12 for format, type and edge count, 16 ahead of the flags, 4 for the
// flags, 16 for the rectangle, 4 for the point count, 2 * 8 for the points and 4 for the attribute
// count. A change of any offset here breaks the reading of stored records.
TEST(CMetricsEntry, OneEdgeLineIsSeventyTwoBytesAndReadsBack)
{
    const GeoPoint points[] = {{10, 20}, {30, 40}};
    CMetricsEntry line(2);
    line.Edges()->Append(new CEdgeEntry(kEdgeFlag8, 2, points, nullptr, nullptr));
    const auto bytes = written(line);
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(u32(bytes, 0), 0u);
    EXPECT_EQ(u32(bytes, 4), 2u);
    EXPECT_EQ(u32(bytes, 8), 1u);
    EXPECT_EQ(u32(bytes, 12 + 16), 8u);   // flags
    EXPECT_EQ(u32(bytes, 32), 10u);       // rectangle {10, 20, 30, 40}
    EXPECT_EQ(u32(bytes, 36), 20u);
    EXPECT_EQ(u32(bytes, 40), 30u);
    EXPECT_EQ(u32(bytes, 44), 40u);
    EXPECT_EQ(u32(bytes, 48), 2u);
    EXPECT_EQ(u32(bytes, 68), 0u);        // no attributes

    CMetricsEntry back;
    EXPECT_EQ(back.Read(bytes.data(), bytes.size()), 72u);
    ASSERT_EQ(back.Type(), 2);
    const CEdgeEntry* e = back.Edges()->First();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->points, std::vector<GeoPoint>(points, points + 2));
    EXPECT_EQ(e->flags, kEdgeFlag8);
    EXPECT_EQ(e->rect, (GeoRect{10, 20, 30, 40}));
    // Writing the entry that was read must give the same bytes again, which also covers fields
    // that the checks above do not look at.
    EXPECT_EQ(written(back), bytes);

    auto other = bytes;
    other[0] = 1;   // another format
    // An unknown format is no error: Read returns 0 bytes used and leaves the entry as it was. A
    // damaged record of the known format throws instead, as the next test shows.
    EXPECT_EQ(back.Read(other.data(), other.size()), 0u);
    EXPECT_EQ(back.Type(), 2);   // unchanged
    // An entry without a type writes just the header of format and type, 8 bytes.
    CMetricsEntry none;
    EXPECT_EQ(written(none).size(), 8u);
}

// Each case damages one place of a good 72-byte line record. The reader must throw E_FAIL and must
// not trust a count before comparing it with the bytes that are left.
TEST(CMetricsEntry, ReadersRefuseDamagedRecords)
{
    const GeoPoint points[] = {{10, 20}, {30, 40}};
    CMetricsEntry line(2);
    line.Edges()->Append(new CEdgeEntry(0, 2, points, nullptr, nullptr));
    const auto bytes = written(line);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        com::HRESULT code;
    };
    auto noPoints = bytes;
    // Offset 48 holds the point count, so the edge claims to have no points while their bytes
    // still follow.
    std::memset(noPoints.data() + 48, 0, 4);
    auto hugeEdges = bytes;
    std::memset(hugeEdges.data() + 8, 0xFF, 4);
    auto hugePoints = bytes;
    // Byte 51 is the highest byte of the little-endian point count, so 2 becomes 0x7F000002. At 8
    // bytes a point that would ask for about 17 GB, so the count has to be refused before memory
    // is taken for it.
    hugePoints[51] = 0x7F;
    // Cutting at 60 keeps the first point, bytes 52 to 59, and loses the second. The last case has
    // 7 bytes, one short of the header.
    const Case cases[] = {
        {"short", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 60), com::E_FAIL},
        {"edge without points", noPoints, com::E_FAIL},
        {"edge count beyond the bytes", hugeEdges, com::E_FAIL},
        {"point count beyond the bytes", hugePoints, com::E_FAIL},
        {"type only", {0, 0, 0, 0, 1, 0, 0}, com::E_FAIL},
    };
    for (const Case& c : cases) {
        CMetricsEntry m;
        // The line after Read is reached only when nothing was thrown, so a record that is
        // accepted by mistake is reported under its name.
        try {
            m.Read(c.bytes.data(), c.bytes.size());
            ADD_FAILURE() << c.what;
        } catch (const com::HResultError& e) {
            EXPECT_EQ(e.code(), c.code) << c.what;
        }
    }
}

TEST(CMetricsEntry, AreasAndPointsRoundTrip)
{
    CMetricsEntry area(3);
    auto* face = new CFaceEntry;
    auto* ring = new CRingEntry;
    const GeoPoint outer[] = {{0, 10}, {5, 0}, {-5, 0}, {0, 10}};
    // The ring is closed by repeating its first point at the end, and the edge carries an
    // attribute so that the round trip also covers attributes nested inside edges.
    ring->edges.Append(new CEdgeEntry(kEdgeFlag8 | kEdgeAreaFlag, 4, outer, nullptr, nullptr));
    ring->edges.First()->attributes.SetAttribute(12, com::Variant::fromString("edge"));
    // A new ring starts with the world rectangle. Its real extent, longitude -5 to 5 and latitude
    // 0 to 10, has to be worked out after the edges are in place and before the record is written.
    ring->CalcRect();
    face->rings.Append(ring);
    area.Faces()->Append(face);
    const auto bytes = written(area);
    CMetricsEntry back;
    EXPECT_EQ(back.Read(bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(written(back), bytes);
    EXPECT_EQ(back.Faces()->First()->rings.First()->rect, (GeoRect{-5, 0, 5, 10}));

    CMetricsEntry point(1);
    point.Node()->longitude = -7;
    point.Node()->latitude = 9;
    point.Node()->attributes.SetAttribute(3, com::Variant::fromInt32(4));
    const auto p = written(point);
    // Header 8, then 16 bytes, position 8, attribute count 4, and one attribute of 10, made up of
    // a fixed part of 6 and the 4-byte integer.
    EXPECT_EQ(p.size(), 8u + 16 + 8 + 4 + 10);
    CMetricsEntry pointBack;
    pointBack.Read(p.data(), p.size());
    GeoPoint at;
    CNode* node = nullptr;
    ASSERT_EQ(pointBack.GetNode(&node), com::S_OK);
    EXPECT_EQ(node->GetPosition(&at), com::S_OK);
    EXPECT_EQ(at, (GeoPoint{-7, 9}));
}

// A record answers only the questions of its own type: nodes for points, edges for lines, faces
// for areas. Others return "not implemented". A walk starts with GetFirst and goes on with GetNext
// until S_FALSE, which for edges also clears the pointer.
TEST(CMetricsEntry, InterfacesAnswerByType)
{
    CMetricsEntry line(2);
    const GeoPoint two[] = {{1, 1}, {2, 2}};
    const GeoPoint four[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // Inner points are those between the two ends. Two points leave none, and the four points of
    // the next edge leave 2, starting at {2, 2}.
    line.Edges()->Append(new CEdgeEntry(kEdgeBackward | kEdgeFlag4, 2, two, nullptr, nullptr));
    line.Edges()->Append(new CEdgeEntry(0, 4, four, nullptr, nullptr));
    CNode* node = nullptr;
    CFace* face = nullptr;
    std::int32_t n = 0;
    EXPECT_EQ(line.GetNode(&node), kNotImpl);
    EXPECT_EQ(line.GetFirstFace(&face), kNotImpl);
    EXPECT_EQ(line.GetPoint3DCount(&n), kNotImpl);
    CEdge* e = nullptr;
    ASSERT_EQ(line.GetFirstEdge(&e), com::S_OK);
    EXPECT_FALSE(e->IsForward());
    EXPECT_FALSE(e->IsFlag4Clear());
    EXPECT_TRUE(e->IsFlag8Clear());
    EXPECT_EQ(e->GetInnerCount(&n), com::S_OK);
    EXPECT_EQ(n, 0);
    // The pointer starts at a valid address so that the check for null proves that the call
    // cleared it.
    const GeoPoint* inner = four;
    EXPECT_EQ(e->GetInnerPoints(&inner), com::S_FALSE);
    EXPECT_EQ(inner, nullptr);
    EXPECT_EQ(e->GetExtension(nullptr), kNotImpl);
    EXPECT_EQ(e->GetUserData(nullptr, 8), kNotImpl);
    // A null target is reported as a bad pointer here, while the two calls above answer "not
    // implemented" without regard to their arguments.
    EXPECT_EQ(e->GetId(nullptr), com::E_POINTER);
    ASSERT_EQ(line.GetNextEdge(&e), com::S_OK);
    EXPECT_EQ(e->GetInnerCount(&n), com::S_OK);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(e->GetInnerPoints(&inner), com::S_OK);
    EXPECT_EQ(inner[0], (GeoPoint{2, 2}));
    EXPECT_EQ(line.GetNextEdge(&e), com::S_FALSE);
    EXPECT_EQ(e, nullptr);

    CEdgeEntry empty;
    GeoPoint p;
    EXPECT_EQ(empty.GetFirstPoint(&p), com::E_FAIL);
    EXPECT_EQ(empty.GetLastPoint(&p), com::E_FAIL);

    CMetricsEntry area(3);
    auto* f = new CFaceEntry;
    area.Faces()->Append(f);
    // The rectangle is filled with known values to show that a face without rings returns S_FALSE
    // and leaves the caller's rectangle untouched.
    GeoRect r{1, 2, 3, 4};
    EXPECT_EQ(f->GetRect(&r), com::S_FALSE);
    EXPECT_EQ(r, (GeoRect{1, 2, 3, 4}));
    auto* ring = new CRingEntry;
    // The ring has no flag of its own to set here: the answer comes from its edges, so it is clear
    // while the ring is empty and changes as soon as an edge with kEdgeRingFlag is added.
    EXPECT_TRUE(ring->IsFlag2Clear());
    ring->edges.Append(new CEdgeEntry(kEdgeRingFlag, 2, two, nullptr, nullptr));
    EXPECT_FALSE(ring->IsFlag2Clear());
    f->rings.Append(ring);
    EXPECT_EQ(area.GetFirstEdge(&e), kNotImpl);
    ASSERT_EQ(area.GetFirstFace(&face), com::S_OK);
    CRing* first = nullptr;
    EXPECT_EQ(face->GetFirstRing(&first), com::S_OK);
    EXPECT_EQ(face->GetNextRing(&first), com::S_FALSE);
    EXPECT_EQ(area.GetNextFace(&face), com::S_FALSE);
    // The full circle is 2^32 units, so 0x40000000 is 90 degrees and bounds the latitude. The
    // western side is 0x80000001, one unit inside the smallest integer, which makes the longitudes
    // symmetrical about zero.
    EXPECT_EQ(kWorldRect, (GeoRect{static_cast<std::int32_t>(0x80000001u), static_cast<std::int32_t>(0xC0000000u), 0x7FFFFFFF, 0x40000000}));
    EXPECT_EQ(CRingEntry().rect, kWorldRect);
}

// A rectangle may have its left side greater than its right: it then runs across the antimeridian.
// From 0x7F000000 to -0x7F000000 the wrapped difference is 0x02000000, about 2.8 degrees to the
// east, and not the long way back. Steps that add up to a full turn have no such extent and give
// S_FALSE.
TEST(CalcPolylineRect, ExtentsTheShortWayRound)
{
    struct Case {
        const char* what;
        std::vector<GeoPoint> points;
        GeoRect rect;
        com::HRESULT result;
    };
    const std::int32_t q = 0x40000000;   // 90 degrees
    const Case cases[] = {
        {"eastward", {{0x10000000, 1}, {0x20000000, 5}}, {0x10000000, 1, 0x20000000, 5}, com::S_OK},
        {"backward", {{0x20000000, 1}, {0x10000000, 5}}, {0x10000000, 1, 0x20000000, 5}, com::S_OK},
        {"one meridian", {{7, 1}, {7, 9}, {7, 3}}, {7, 1, 7, 9}, com::S_OK},
        {"one point", {{7, 1}}, {7, 1, 7, 1}, com::S_OK},
        {"across the antimeridian", {{0x7F000000, 0}, {-0x7F000000, 0}}, {0x7F000000, 0, -0x7F000000, 0}, com::S_OK},
        {"round the pole", {{0, 100}, {q, 100}, {INT32_MIN, 100}, {-q, 100}, {0, 100}}, {INT32_MIN, 100, INT32_MIN, 100}, com::S_FALSE},
    };
    for (const Case& c : cases) {
        GeoRect r;
        EXPECT_EQ(CalcPolylineRect(c.points.data(), static_cast<std::uint32_t>(c.points.size()), &r), c.result) << c.what;
        EXPECT_EQ(r, c.rect) << c.what;
    }
    GeoRect r;
    // A null pointer and a count of zero are both refused as invalid arguments.
    EXPECT_EQ(CalcPolylineRect(nullptr, 3, &r), com::E_INVALIDARG);
    EXPECT_EQ(CalcPolylineRect(cases[0].points.data(), 0, &r), com::E_INVALIDARG);

    // Neither half goes all the way round, but together the edges make the full turn. CalcRect
    // must carry the sum of the steps from edge to edge, and the latitude range must include the
    // 90 of the last point.
    CRingEntry ring;
    const GeoPoint half1[] = {{0, 100}, {q, 100}, {INT32_MIN, 100}};
    const GeoPoint half2[] = {{INT32_MIN, 100}, {-q, 100}, {0, 90}};
    ring.edges.Append(new CEdgeEntry(0, 3, half1, nullptr, nullptr));
    ring.edges.Append(new CEdgeEntry(0, 3, half2, nullptr, nullptr));
    ring.CalcRect();
    EXPECT_EQ(ring.rect, (GeoRect{INT32_MIN, 90, INT32_MIN, 100}));
    // An edge without points gives nothing to measure, so the ring keeps the world rectangle it
    // started with.
    CRingEntry pointless;
    pointless.edges.Append(new CEdgeEntry);
    pointless.CalcRect();
    EXPECT_EQ(pointless.rect, kWorldRect);
}

TEST(GetRingOrientation, TurnsFromTheTopPoint)
{
    struct Case {
        std::vector<GeoPoint> points;
        std::int32_t answer;
    };
    // The first two cases are the same triangle walked in opposite directions and answer 1 and 0.
    // The answer 2 means that no direction can be told, as with three points on one meridian or
    // with only two points.
    const Case cases[] = {
        {{{0, 10}, {5, 0}, {-5, 0}}, 1},
        {{{0, 10}, {-5, 0}, {5, 0}}, 0},
        {{{3, 0}, {3, 5}, {3, 9}}, 2},
        {{{0, 10}, {0, 5}, {4, 0}}, 1},
        {{{0, 0}, {1, 1}}, 2},
        {{{-5, 0}, {0, 10}, {5, 0}}, 1},   // the walk wraps from the last point to the first
    };
    for (const Case& c : cases) EXPECT_EQ(GetRingOrientation(c.points.data(), static_cast<std::uint32_t>(c.points.size())), c.answer);
}

TEST(CAttributeEntry, SetAttributeKeepsTheStoredType)
{
    CAttributeEntry::CList list;
    list.SetAttribute(45004, com::Variant::fromString("J. Smith"));
    list.SetAttribute(45004, com::Variant::fromString("A. Jones"));
    EXPECT_EQ(list.Find(45004)->value, com::Variant::fromString("A. Jones"));
    // A value of another type is dropped without an error. The stored text stays, and no second
    // entry with the same code is added.
    list.SetAttribute(45004, com::Variant::fromInt32(3));
    EXPECT_EQ(list.Find(45004)->value, com::Variant::fromString("A. Jones"));
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Find(1), nullptr);

    CAttributeEntry text(7, com::Variant::fromString("ab"));
    CAttributeEntry empty(7, com::Variant::fromString(""));
    chartengine::BlobWriter sizer;
    // An empty string takes only the fixed 6 bytes of a record, and the text of two characters
    // takes 8 more.
    EXPECT_EQ(text.WriteRecord(sizer), 14u);
    chartengine::BlobWriter emptySizer;
    EXPECT_EQ(empty.WriteRecord(emptySizer), 6u);

    std::vector<std::uint8_t> bytes(list.Write(nullptr));
    list.Write(bytes.data());
    CAttributeEntry::CList back;
    EXPECT_EQ(back.Read(bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(back.Find(45004)->value, com::Variant::fromString("A. Jones"));
}

// The result and the message are separate: a wrong type returns 1, while an empty string is
// reported in the list but still returns 0. An array of VT_UI2 is accepted and one of VT_INT is
// not.
TEST(CAttributeEntry, ValidateReportsBadValues)
{
    const auto& db = testsupport::libraryDatabase();
    const auto id = testsupport::gbObject(29175301);
    ASSERT_TRUE(id);
    const auto object = db->GetChartObject(*id);
    struct Case {
        com::Variant value;
        com::HRESULT result;
        const char* message;
    };
    const Case cases[] = {
        {com::Variant::fromInteger(com::VT_BOOL, 1), 1, "Invalid atrribute type"},
        {com::Variant::fromString(""), 0, "Empty string attribute"},
        {com::Variant::fromString("x"), 0, nullptr},
        {com::Variant::fromArray(com::VT_INT, com::ByteArray(4)), 1, "Invalid safe array value"},
        {com::Variant::fromArray(com::VT_UI2, com::ByteArray(4)), 0, nullptr},
        {com::Variant::fromDate(45000.5), 0, nullptr},
    };
    for (const Case& c : cases) {
        CErrorList errors;
        // An entry is already in the list so that the order can be seen: the new error goes to the
        // front and the earlier one stays last.
        errors.Append(new CErrorListEntry(9, 1, "earlier", "test", {}, {}));
        CAttributeEntry a(3, c.value);
        EXPECT_EQ(a.Validate(object.get(), &errors), c.result);
        if (!c.message) {
            EXPECT_EQ(errors.Count(), 1u);
            continue;
        }
        ASSERT_EQ(errors.Count(), 2u);
        const CErrorListEntry* e = errors.First();
        EXPECT_EQ(e->message, c.message);
        EXPECT_EQ(e->code, 1);
        EXPECT_EQ(e->level, 5);
        EXPECT_EQ(e->source, "IntGeoObject::CAttributeEntry");
        EXPECT_EQ(e->objectId, *id);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e->sourceId.data()) + 8, 8), "Internal");
        EXPECT_EQ(errors.Last()->message, "earlier");
        // Both the object and the list may be null. The check then reports nothing but returns the
        // same result.
        EXPECT_EQ(a.Validate(nullptr, nullptr), c.result);
    }
    // A message of 255 characters is not cut short but left out entirely, so the entry has an
    // empty message.
    CErrorListEntry tooLong(1, 1, std::string(255, 'x').c_str(), "s", {}, {});
    EXPECT_TRUE(tooLong.message.empty());
}

// The type is printed in hexadecimal: VT_UI1 is 17 and shows as 11, VT_BOOL shows as B, and an
// array adds 0x2000. An empty string and a date write nothing and still succeed, and a text of 128
// characters is replaced by "long string".
TEST(CAttributeEntry, DumpLinesByType)
{
    const std::uint8_t letters[] = {'a', 'b'};
    struct Case {
        com::Variant value;
        std::string text;
    };
    const Case cases[] = {
        {com::Variant(), "  Code: 5 Value: unknown\r\n"},
        {com::Variant::fromInteger(com::VT_I2, -2), "  Code: 5  Type: 2  Value: -2\r\n"},
        {com::Variant::fromInt32(12), "  Code: 5  Type: 3 Value: 12\r\n"},
        {com::Variant::fromDouble(2.5), "  Code: 5  Type: 5 Value: 2.500000\r\n"},
        {com::Variant::fromInteger(com::VT_UI1, 'Q'), "  Code: 5  Type: 11  Value: Q\r\n"},
        {com::Variant::fromString("buoy"), "  Code: 5  Type: 8 Value: buoy\r\n"},
        {com::Variant::fromString(std::string(128, 'x')), "  Code: 5  Type: 8 Value: long string\r\n"},
        {com::Variant::fromString(""), ""},
        {com::Variant::fromDate(1.0), ""},
        {com::Variant::fromBytes(com::ByteArray(std::vector<std::uint8_t>(letters, letters + 2))),
         "  Code: 5  Type: 2011 Value: \r\n     0: a\r\n     1: b\r\n"},
        {com::Variant::fromArray(com::VT_INT, com::ByteArray(4)), "  Code: 5  Type: 2016 Value: incorrect array element type\r\n"},
        {com::Variant::fromInteger(com::VT_BOOL, 1), "  Code: 5 Unknown attribute type: B\r\n"},
    };
    for (const Case& c : cases) {
        CapturedStream s;
        // The counter starts at 3 to show that Dump adds the bytes written to it and does not
        // overwrite it. When the stream fails it is set to 0 instead.
        std::uint32_t n = 3;
        CAttributeEntry a(5, c.value);
        EXPECT_EQ(a.Dump(&s, nullptr, &n), com::S_OK);
        EXPECT_EQ(s.bytes, c.text);
        EXPECT_EQ(n, 3 + c.text.size());
    }
    CAttributeEntry a(5, com::Variant::fromInt32(1));
    EXPECT_EQ(a.Dump(nullptr, nullptr, nullptr), com::E_POINTER);
    CapturedStream failing;
    failing.fail = true;
    std::uint32_t n = 3;
    EXPECT_EQ(a.Dump(&failing, nullptr, &n), com::E_FAIL);
    EXPECT_EQ(n, 0u);
}

TEST(CFeatureEntry, AttributeArraysForTheEngine)
{
    CFeatureEntry f;
    TAttributeArrays arrays;
    // A count left over from earlier use must be cleared even when there are no attributes, or a
    // caller would walk arrays that do not exist.
    arrays.count = 9;
    EXPECT_EQ(f.GetAttributeArrays(&arrays), com::S_FALSE);
    EXPECT_EQ(arrays.count, 0u);
    EXPECT_EQ(arrays.values, nullptr);
    f.attributes.SetAttribute(45002, com::Variant::fromString("Lateral buoy, port"));
    f.attributes.SetAttribute(36, com::Variant::fromInteger(com::VT_UI1, 1));
    ASSERT_EQ(f.GetAttributeArrays(&arrays), com::S_OK);
    ASSERT_EQ(arrays.count, 2u);
    // Codes and values are parallel arrays in the order in which the attributes were set, not
    // sorted by code: 45002 comes before 36. The arrays are released with FreeAttributeArrays,
    // which also clears the pointers.
    EXPECT_EQ(arrays.codes[0], 45002);
    EXPECT_EQ(arrays.values[1], com::Variant::fromInteger(com::VT_UI1, 1));
    EXPECT_EQ(arrays.reserved, 0u);
    EXPECT_EQ(FreeAttributeArrays(&arrays), com::S_OK);
    EXPECT_EQ(arrays.codes, nullptr);
    EXPECT_EQ(FreeAttributeArrays(nullptr), com::E_POINTER);
    EXPECT_EQ(f.GetAttributeArrays(nullptr), com::E_POINTER);
    EXPECT_EQ(f.ReadObject(nullptr), com::E_POINTER);
    EXPECT_EQ(f.classCode, -1);
    // Setting a null blob is allowed and answers S_FALSE, whereas asking for the blob without a
    // place to put it is an error.
    EXPECT_EQ(f.SetMetricsBlob(nullptr), com::S_FALSE);
    EXPECT_EQ(f.GetMetricsBlob(nullptr), com::E_POINTER);
}

TEST(CFeatureEntry, EveryObjectOfGB5X01NWKeepsItsPoints)
{
    const auto& db = testsupport::libraryDatabase();
    const auto cell = db->CellByName("GB5X01NW");
    ASSERT_TRUE(cell);
    chartengine::ObjectSelection selection;
    selection.cells = std::set<std::int64_t>{cell->id};
    int objects = 0, points = 0, lines = 0, areas = 0;
    // Failures inside the callback are noted with EXPECT and an early return, because the ASSERT
    // macros return without a value and do not compile in a function that returns bool. Returning
    // true goes on to the next object.
    db->ForEachObject(selection, [&](chartengine::GeoObject&& o) {
        const auto id = db->GetObjectIdentifier(o.id);
        EXPECT_TRUE(id);
        if (!id) return true;
        const auto object = db->GetChartObject(*id);
        EXPECT_TRUE(object);
        if (!object) return true;
        CFeatureEntry f;
        const com::HRESULT hr = f.ReadObject(object.get());
        // S_FALSE is accepted only for an object that has no geometry, so a geometry that failed
        // to read cannot pass unnoticed.
        EXPECT_TRUE(hr == com::S_OK || (hr == com::S_FALSE && o.geometry.empty())) << o.id;
        EXPECT_EQ(f.id, *id);
        EXPECT_EQ(f.classCode, o.classCode);
        com::ByteArray blob;
        EXPECT_EQ(f.GetMetricsBlob(&blob), com::S_OK);
        CMetricsEntry again;
        // The geometry is compared after it has gone through the blob and back, so the check
        // covers the writer and the reader as well as ReadObject.
        EXPECT_EQ(again.Read(blob.data(), blob.size()), blob.size());
        // The parts are rebuilt in the form of the library's own geometry: one part for a point,
        // one for each edge of a line and one for each ring of an area.
        std::vector<std::vector<GeoPoint>> parts;
        switch (again.Type()) {
        case 1:
            parts.push_back({{again.Node()->longitude, again.Node()->latitude}});
            ++points;
            break;
        case 2:
            for (const CEdgeEntry* e = again.Edges()->First(); e; e = e->Next()) parts.push_back(e->points);
            ++lines;
            break;
        case 3:
            EXPECT_EQ(again.Faces()->Count(), 1u);
            for (const CRingEntry* r = again.Faces()->First()->rings.First(); r; r = r->Next()) {
                // Areas read from the library have a single edge in each ring, so the first edge
                // holds all points of the ring.
                EXPECT_EQ(r->edges.Count(), 1u);
                parts.push_back(r->edges.First()->points);
            }
            ++areas;
            break;
        default:
            // A record without a type is expected only for sets of points and for objects without
            // geometry.
            EXPECT_TRUE(o.primitive == chartengine::Primitive::PointSet || o.geometry.empty()) << o.id;
            ++objects;
            return true;
        }
        EXPECT_EQ(parts, o.geometry.parts) << "object " << o.id;
        ++objects;
        return true;
    });
    // The minimum counts keep the test from passing when the selection finds nothing or when one
    // kind of geometry is never reached.
    EXPECT_GT(objects, 100);
    EXPECT_GT(points, 10);
    EXPECT_GT(lines, 10);
    EXPECT_GT(areas, 10);
}

TEST(CFeatureEntry, LateralBuoyReadsItsTypedAttributes)
{
    const auto& db = testsupport::libraryDatabase();
    const auto id = testsupport::gbObject(29175301);
    ASSERT_TRUE(id);
    CFeatureEntry f;
    ASSERT_EQ(f.ReadObject(db->GetChartObject(*id).get()), com::S_OK);
    const auto& dict = chartengine::S57Dictionary::instance();
    EXPECT_EQ(f.classCode, dict.classCode("BOYLAT"));
    EXPECT_EQ(f.attributes.Find(dict.attributeCode("BOYSHP"))->value, com::Variant::fromInteger(com::VT_UI1, 5));
    EXPECT_EQ(f.attributes.Find(dict.attributeCode("CATLAM"))->value, com::Variant::fromInteger(com::VT_UI1, 1));
    // A list attribute is stored as a byte array even when it holds one value, while the
    // single-valued attributes above are plain bytes. Mixing up the two forms would make
    // SetAttribute drop later changes, since it keeps the stored type.
    EXPECT_EQ(f.attributes.Find(dict.attributeCode("COLOUR"))->value, com::Variant::fromBytes(com::ByteArray(std::vector<std::uint8_t>{3})));
    ASSERT_EQ(f.metrics.Type(), 1);
    GeoPoint at;
    CNode* node = nullptr;
    ASSERT_EQ(f.metrics.GetNode(&node), com::S_OK);
    EXPECT_EQ(node->GetPosition(&at), com::S_OK);
    // One unit of the stored angle is 360 / 2^32, about 0.00000008 degrees, so the rounding of the
    // position stays well inside the tolerance.
    EXPECT_NEAR(nrm2deg(at.y), -32.4790739, 1e-6);
    EXPECT_NEAR(nrm2deg(at.x), 60.9130003, 1e-6);
}
