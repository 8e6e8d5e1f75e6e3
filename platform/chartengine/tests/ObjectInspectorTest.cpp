// The object inspector on real S-57 cells: a cell's details (edition and update after its update files), a
// buoy's class and attributes by their dictionary names, list values, the manual-update attributes the
// dictionary lacks, the agency table with its unquoted names, and the refusals of bad ids.
#include <gtest/gtest.h>

#include <fstream>

#include "ChartTestSupport.h"
#include "platform/chartengine/ObjectInspector.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/com/Guid.h"

using namespace orveld;
using namespace orveld::chartengine;
namespace fs = std::filesystem;
namespace ts = orveld::chartengine::testsupport;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Returns the first value under a label, so a repeated label needs a comparison of the whole list
// instead. A missing label gives a text that names it, which makes the failed check readable.
std::string valueOf(const Pairs& pairs, const std::string& label)
{
    for (const auto& [l, v] : pairs)
        if (l == label) return v;
    return "<missing " + label + ">";
}

// The tests only read the database, so the two cells are imported once for the whole suite, while
// each test has its own inspector.
class ObjectInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = com::makeComObject<ChartDatabase>();
        ASSERT_EQ(db->Open(ts::tempFolder("inspector"), "(S57 Test)"), com::S_OK);
        for (const char* cell : {"s58/datasets/AA500006/ENC_ROOT/AA500006.000", "s58/datasets/AA500007/ENC_ROOT/AA500007.000"})
            ASSERT_EQ(db->ImportCell(ts::cellPath(cell)).result, com::S_OK) << cell;
    }
    // Releases the database when the suite ends and doesn't leave that to the destruction of
    // static objects at program exit.
    static void TearDownTestSuite() { db = nullptr; }
    static inline ChartDatabasePtr db;
    ObjectInspector inspector;
};

TEST_F(ObjectInspectorTest, DescribesACellWithItsEditionUpdateAndAgency)
{
    std::string text;
    ASSERT_EQ(inspector.GetDescription(*db, MakeDataSetKeyText("AA500006"), text), com::S_OK);
    const Pairs pairs = ObjectInspector::SplitDescription(text);
    EXPECT_EQ(valueOf(pairs, "Data set name"), "AA500006");
    EXPECT_EQ(valueOf(pairs, "Edition number"), "1");
    EXPECT_EQ(valueOf(pairs, "Update number"), "2");   // both update files applied
    // This line joins two columns of the agency table, the name and the abbreviation in brackets.
    EXPECT_EQ(valueOf(pairs, "Producing agency"), "International Hydrographic Organization (AA)");
    EXPECT_EQ(valueOf(pairs, "File name"), "AA500006.000");
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs.front().first, "Data set name");
}

TEST_F(ObjectInspectorTest, DescribesABuoyByDictionaryNames)
{
    std::optional<std::int64_t> buoy;
    // The callback keeps the id of the first lateral buoy and stops the walk by returning false.
    db->ForEachObject({.classes = std::set<std::int32_t>{17}}, [&](GeoObject&& o) {
        buoy = o.id;
        return false;
    });
    ASSERT_TRUE(buoy);
    const auto id = db->GetObjectIdentifier(*buoy);
    ASSERT_TRUE(id);
    std::string text;
    // GetDescription takes ids as GUID text, so the database id is first turned into the object
    // identifier and then into that form.
    ASSERT_EQ(inspector.GetDescription(*db, com::Guid::fromBytes(id->data()).toString(), text), com::S_OK);
    const Pairs pairs = ObjectInspector::SplitDescription(text);
    EXPECT_EQ(valueOf(pairs, "Object class"), "Buoy, lateral (BOYLAT)");
    EXPECT_EQ(valueOf(pairs, "Category of lateral mark"), "port-hand lateral mark");
    EXPECT_EQ(valueOf(pairs, "Colour"), "red") << text;
}

// The object is built by hand and needs no database. Attributes keep their order, and a repeated
// code gives a line each time, so the list is compared as a whole and not through valueOf.
TEST_F(ObjectInspectorTest, ListValuesJoinAndUpdateAttributesGetTheirClassCode)
{
    GeoObject o;
    o.classCode = 17;
    o.attributes = {{75, com::Variant::fromString("3,4")},          // COLOUR, a list
                    {36, com::Variant::fromString("2")},            // CATLAM, enumerated
                    {116, com::Variant::fromString("")},            // OBJNAM without a value: left out
                    {45002, com::Variant::fromString("J. Smith")},  // manual-update attributes
                    {45006, com::Variant::fromInt32(7)},
                    {45007, com::Variant::fromInt32(1)},            // beyond them: the bare code
                    {75, com::Variant::fromString("3,99")},         // an unnamed value keeps its number
                    // a typed list value, as the engine object gives it
                    {75, com::Variant::fromBytes(com::ByteArray(std::vector<std::uint8_t>{1, 2}))}};
    const Pairs pairs = ObjectInspector::SplitDescription(inspector.DescribeObject(o));
    // Seven of the eight attributes follow the class line. The list "3,4" becomes "red|green",
    // each number looked up by itself, which is why "3,99" still gives "red|99". The space at the
    // end of "Class code:45002 " is part of the label.
    const Pairs expected = {{"Object class", "Buoy, lateral (BOYLAT)"},
                            {"Colour", "red|green"},
                            {"Category of lateral mark", "starboard-hand lateral mark"},
                            {"Class code:45002 ", "J. Smith"},
                            {"Class code:45006 ", "7"},
                            {"45007", "1"},
                            {"Colour", "red|99"},
                            {"Colour", "white|black"}};
    EXPECT_EQ(pairs, expected);

    GeoObject unknown;
    unknown.classCode = 45003;
    EXPECT_EQ(ObjectInspector::SplitDescription(inspector.DescribeObject(unknown)), (Pairs{{"Object class", "Class code:45003 "}}));
}

TEST_F(ObjectInspectorTest, RefusesBadIdsAndAnswersNothingForUnknownOnes)
{
    // The text starts filled to show that a refused call clears it, so a caller can't go on
    // showing the previous object's description.
    std::string text = "old";
    EXPECT_EQ(inspector.GetDescription(*db, "not a guid", text), com::E_INVALIDARG);
    EXPECT_EQ(text, "");
    EXPECT_EQ(inspector.GetDescription(*db, MakeDataSetKeyText("ZZ999999"), text), com::S_FALSE);
    // A well-formed id that matches nothing answers S_FALSE, unlike text that is no GUID at all,
    // which is an invalid argument.
    EXPECT_EQ(inspector.GetDescription(*db, "{00000001-0002-0003-0405-060708090A0B}", text), com::S_FALSE);
    EXPECT_EQ(text, "");
}

TEST(ObjectInspectorSplit, PairsEndAtTheFirstEmptyPiece)
{
    // Pieces are read in pairs. "A\r1\r\r2\rC\r3" gives A with 1, then meets an empty label and
    // stops, so C with 3 is lost. A description must therefore leave out attributes without a
    // value, or the lines after them would vanish.
    struct Case {
        std::string text;
        Pairs pairs;
    } cases[] = {
        {"", {}},
        {"A\r1", {{"A", "1"}}},
        {"A\r1\rB\r2", {{"A", "1"}, {"B", "2"}}},
        {"A\r1\rB", {{"A", "1"}}},             // a label without a value
        {"A\r\rB\r2", {}},                      // an empty value ends the list
        {"A\r1\r\r2\rC\r3", {{"A", "1"}}},      // so does an empty label
    };
    for (const auto& c : cases) EXPECT_EQ(ObjectInspector::SplitDescription(c.text), c.pairs) << c.text;
}

TEST(S57AgenciesTest, NamesFromGdalsTable)
{
    const S57Agencies& agencies = S57Agencies::instance();
    ASSERT_GT(agencies.size(), 100u);
    ObjectInspector inspector;
    struct Case {
        std::int32_t code;
        const char* abbreviation;
        const char* name;
    } cases[] = {{540, "GB", "Hydrographic Office, UK"}, {1810, "AA", "International Hydrographic Organization"}, {550, "US", "Office of Coast Survey, USA"}};
    for (const auto& c : cases) {
        std::string name;
        std::string abbreviation;
        ASSERT_EQ(inspector.GetAgencyName(c.code, name, abbreviation), com::S_OK) << c.code;
        EXPECT_EQ(abbreviation, c.abbreviation);
        EXPECT_EQ(name, c.name);
        std::string group;
        ASSERT_EQ(inspector.GetGroupName(c.code, group), com::S_OK);
        EXPECT_EQ(group, c.name);
    }
    // Neither failed lookup may touch the name, so a caller can put a fallback there beforehand.
    std::string name = "kept";
    std::string abbreviation = "kept";
    EXPECT_EQ(inspector.GetAgencyName(65535, name, abbreviation), com::E_INVALIDARG);
    EXPECT_EQ(inspector.GetGroupName(65535, name), com::S_FALSE);   // the library shows the number
    EXPECT_EQ(name, "kept");
}

TEST(S57AgenciesTest, ToleratesAMissingOrDamagedTable)
{
    // A folder without the table gives an empty list and no error, so the inspector can work
    // without agency names.
    EXPECT_EQ(S57Agencies(ts::tempFolder("no-agencies")).size(), 0u);
    const fs::path folder = ts::tempFolder("bad-agencies");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the table is read. Of its lines only the last counts, and its quoted name keeps the
    // comma inside the quotes.
    std::ofstream(folder / "s57agencies.csv") << "#AgencyID,Token,Code,AgencyName\r\n"
                                                 "1,AE\r\n"                       // too short
                                                 "2,XX,abc,No number\r\n"         // no code
                                                 "3,QQ,77,\"Quoted, Office\"\r\n";
    const S57Agencies agencies(folder);
    EXPECT_EQ(agencies.size(), 1u);
    std::string name;
    std::string abbreviation;
    ASSERT_EQ(agencies.Find(77, name, abbreviation), com::S_OK);
    EXPECT_EQ(name, "Quoted, Office");
    EXPECT_EQ(abbreviation, "QQ");
}

}  // namespace
