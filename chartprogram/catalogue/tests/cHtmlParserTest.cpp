// The reader of the object catalogue and its queries.
#include <gtest/gtest.h>

#include <fstream>

#include "CatalogueTestSupport.h"
#include "chartprogram/catalogue/CFeatureEntry.h"
#include "chartprogram/catalogue/TMUTreeItem.h"
#include "chartprogram/catalogue/cHtmlParser.h"
#include "platform/chartengine/ChartObject.h"
#include "platform/chartengine/S57Dictionary.h"
#include "testing/TempProgramFolder.h"

using namespace orveld;
using namespace orveld::catalogue;

namespace {

// The four fixed columns that every table of the parser starts with, in the order MarkupEdgeCases
// reads back. The cells of an HTML row after its first go into Value1, Value2 and so on from index
// 4. Those names can repeat, so the tests look them up by name and not by a constant.
constexpr std::int32_t kName = 0, kLayer = 1, kChild = 2, kTable = 3;
const chartengine::S57Dictionary* dictionary() { return &chartengine::S57Dictionary::instance(); }

// Stands in for a real list control and records what FillValueList puts into it, so the texts,
// item data and selection can be read back as plain fields.
struct FakeBox : ValueListBox {
    struct Item {
        std::string text;
        std::int64_t data = 0;
    };
    std::vector<Item> items;
    // -1 means nothing is selected; ResetContent goes back to it, so a selection from an earlier
    // filling cannot pass for a new one.
    std::int32_t selected = -1;
    int resets = 0;
    void ResetContent() override
    {
        items.clear();
        selected = -1;
        ++resets;
    }
    std::int32_t AddString(const std::string& text) override
    {
        items.push_back({text, 0});
        // Returns the index of the item just added, 0 for the first, which is the index
        // SetItemData expects.
        return static_cast<std::int32_t>(items.size()) - 1;
    }
    // at() throws on an index outside the list. An index of -1 from a failed add turns into a huge
    // unsigned number and is caught the same way.
    void SetItemData(std::int32_t index, std::int64_t data) override { items.at(static_cast<std::size_t>(index)).data = data; }
    void SetCurSel(std::int32_t index) override { selected = index; }
};

// The names of a list table's items.
std::vector<std::string> names(cTable* t)
{
    std::vector<std::string> out;
    cRow r(t);
    // First() fails on a table without rows, so an empty table gives an empty list.
    for (bool ok = r.First(); ok; ok = r.Next()) out.push_back(r.GetText(kName).str());
    return out;
}

// Null has two causes here: the row does not exist, or its cell holds no table. Loops that descend
// through the lists use that null as their end.
cTable* childOf(cTable* t, std::int32_t row, std::int32_t column = kChild)
{
    cRow r(t);
    return r.GoTo(row) ? r.GetTable(column) : nullptr;
}

// A feature of a class with attributes.
void featureOf(CFeatureEntry& f, const char* acronym, std::initializer_list<std::pair<const char*, com::Variant>> attributes)
{
    // The dictionary turns the acronyms into the numeric codes a feature is stored under. An empty
    // attribute list leaves a feature with a class alone, as the BOYSAW case needs.
    f.classCode = dictionary()->classCode(acronym);
    for (const auto& [a, v] : attributes) f.attributes.SetAttribute(dictionary()->attributeCode(a), v);
}

com::Variant byte(int v) { return com::Variant::fromInteger(com::VT_UI1, v); }

}  // namespace

// Follows one small catalogue through the reader: a list item becomes a row, a list inside the
// item becomes a table in the row's child column, and an HTML table under the item becomes one in
// its table column.
TEST(cHtmlParser, TheBuoysExampleGivesItsThreeTables)
{
    cHtmlParser p;
    // The items have no closing tags: the text of an item stops at the line end, and the next tag
    // decides where things go. The first row of the inner table names the class, the second
    // describes one attribute.
    ASSERT_TRUE(p.LoadText("<html><body>\n<ul>\n<li>Buoys\n<ul>\n<li>Lateral buoy\n<table>\n"
                           "<tr><td>acronim</td><td>BOYLAT</td></tr>\n"
                           "<tr><td>Category</td><td>CATLAM</td><td>+</td><td>1,2</td></tr>\n</table>\n</ul>\n</ul>\n</body></html>\n"));
    cTable* root = p.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(names(root), std::vector<std::string>{"Buoys"});
    cRow r(root);
    // The layer is the depth of the list, counted from 1 for the outermost; the child list below
    // answers 2.
    EXPECT_EQ(r.GetByte(kLayer), 1);
    cTable* child = r.GetTable(kChild);
    ASSERT_NE(child, nullptr);
    // A group has a child list but no attribute table, and that difference is what separates
    // groups from classes.
    EXPECT_EQ(r.GetTable(kTable), nullptr);
    EXPECT_EQ(names(child), std::vector<std::string>{"Lateral buoy"});
    cRow c(child);
    EXPECT_EQ(c.GetByte(kLayer), 2);
    cTable* attributes = c.GetTable(kTable);
    ASSERT_NE(attributes, nullptr);
    cRow a(attributes);
    EXPECT_STREQ(a.GetText(kName).c_str(), "acronim");
    // Rows that come from an HTML table carry 255 in place of a list depth.
    EXPECT_EQ(a.GetByte(kLayer), 255);
    // The first cell of a row went into the name column, so the second cell is Value1, the third
    // Value2 and the fourth Value3.
    EXPECT_STREQ(a.GetText(a.ColumnIndex("Value1")).c_str(), "BOYLAT");
    ASSERT_TRUE(a.Next());
    EXPECT_STREQ(a.GetText(kName).c_str(), "Category");
    EXPECT_STREQ(a.GetText(a.ColumnIndex("Value1")).c_str(), "CATLAM");
    EXPECT_STREQ(a.GetText(a.ColumnIndex("Value2")).c_str(), "+");
    EXPECT_STREQ(a.GetText(a.ColumnIndex("Value3")).c_str(), "1,2");
    EXPECT_FALSE(a.Next());

    std::int32_t row = -1;
    // The search ignores case and goes below the root. It returns the list table that holds the
    // entry, and the row argument tells where in that table it stands.
    EXPECT_EQ(p.FindEntry("lateral BUOY", &row, nullptr), child);
    EXPECT_EQ(row, 0);
    // This too returns the list table with the class's item, not the attribute table in which the
    // acronym was found.
    EXPECT_EQ(p.FindClassTable("boylat", &row, nullptr), child);
    EXPECT_EQ(p.FindClassTable("BOYCAR", &row, nullptr), nullptr);
    // A failed search overwrites the row with -1, so a row from an earlier hit does not survive
    // it.
    EXPECT_EQ(row, -1);
}

TEST(cHtmlParser, MarkupEdgeCases)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> rootNames;
    };
    // Lines are read in pieces of 1023 characters. The opening tags take 8, which leaves 1015 of
    // the 1100 letters for the item's text. The other 85 begin the next piece without a tag before
    // them and are dropped, while the item after them is read as usual.
    const std::string longLine = "<ul><li>" + std::string(1100, 'x') + "<li>after</ul>";
    // Each case lists the names expected in the root table. Text that follows no item tag on its
    // line is lost: in the second case "and beacons" stands on a line of its own and does not join
    // "Lights". In the zero byte case b is lost with the rest of its line, and reading goes on
    // with c on the next.
    const Case cases[] = {
        {"one line", "<UL><LI>Group</LI></UL>", {"Group"}},
        {"text up to the line end", "<ul>\n<li>Lights\nand beacons\n</ul>", {"Lights"}},
        {"blanks kept", "<ul><li>  Buoy  </ul>", {"  Buoy  "}},
        {"link counts as an item, ol and tbody do not", "<ul><link rel=x>L<ol><tbody><li>M</ul>", {"L", "M"}},
        {"item outside a list dropped", "<li>lost<ul><li>kept</ul>", {"kept"}},
        {"closing list without an opening one", "</ul><ul><li>a</ul>", {"a"}},
        {"CR LF line ends", "<ul>\r\n<li>Wrecks\r\n</ul>\r\n", {"Wrecks"}},
        {"a line longer than a piece", longLine, {std::string(1015, 'x'), "after"}},
        {"a zero byte ends what is read of its line", std::string("<ul><li>a") + '\0' + "<li>b\n<li>c</ul>", {"a", "c"}},
        {"a CR without LF stays in the text", "<ul><li>a\rb<li>c\r\n</ul>", {"a\rb", "c"}},
    };
    for (const Case& c : cases) {
        // A new parser for each case, so that no open list or table of one case can affect the
        // next.
        cHtmlParser p;
        EXPECT_TRUE(p.LoadText(c.text)) << c.what;
        ASSERT_NE(p.Root(), nullptr) << c.what;
        EXPECT_EQ(names(p.Root()), c.rootNames) << c.what;
    }

    // A list that follows no item drops its items.
    cHtmlParser nested;
    nested.LoadText("<ul><ul><li>x</ul></ul>");
    // The outer list still makes the root table, but it has no row in whose child column the inner
    // list could be stored.
    ASSERT_NE(nested.Root(), nullptr);
    EXPECT_TRUE(names(nested.Root()).empty());

    // A later outermost list nests under the last item of the first.
    cHtmlParser later;
    later.LoadText("<ul><li>a<li>b</ul><ul><li>c</ul>");
    EXPECT_EQ(names(later.Root()), (std::vector<std::string>{"a", "b"}));
    // Row 1 is b, the last item of the first list. The root keeps its two rows, and c is reached
    // through the child column.
    EXPECT_EQ(names(childOf(later.Root(), 1)), std::vector<std::string>{"c"});

    // Two rows of two value cells: four value columns; the values stand in the first of each name.
    cHtmlParser cells;
    cells.LoadText("<ul><li>E<table><tr><td>r1<td>a<td>b<tr><td>r2<td>c<td>d</table></ul>");
    cTable* t = childOf(cells.Root(), 0, kTable);
    ASSERT_NE(t, nullptr);
    // Four fixed columns and two for each row: r1 adds Value1 and Value2, and r2 adds both names a
    // second time.
    EXPECT_EQ(t->ColumnCount(), 8);
    std::vector<std::string> columns;
    for (std::int32_t i = 0; i < t->ColumnCount(); ++i) columns.push_back(t->ColumnName(i).str() + "/" + t->ColumnCaption(i).str());
    EXPECT_EQ(columns, (std::vector<std::string>{"name/name", "layer/layer", "child/child", "table/table", "Value1/Value1", "Value2/Value2",
                                                 "Value1/Value1", "Value2/Value2"}));
    cRow r(t);
    ASSERT_TRUE(r.GoTo(1));
    // A lookup by name returns the first column of that name, here index 4, so the second row's
    // values must stand there too. The repeated columns at 6 and 7 cannot be reached by name.
    EXPECT_STREQ(r.GetText(r.ColumnIndex("Value1")).c_str(), "c");
    EXPECT_STREQ(r.GetText(r.ColumnIndex("Value2")).c_str(), "d");

    // Tags in capitals are the same tags.
    cHtmlParser capitals;
    capitals.LoadText("<UL><LI>E<TABLE><TR><TD>r1<TD>a</TD></TR></TABLE></UL>");
    cTable* u = childOf(capitals.Root(), 0, kTable);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->ColumnCount(), 5);
    cRow ur(u);
    EXPECT_STREQ(ur.GetText(ur.ColumnIndex("Value1")).c_str(), "a");

    // A line handed over whole: an item's text ends at an LF inside it as at a tag; tags run on after the LF.
    cHtmlParser whole;
    const std::string line = "<ul><li>a\nb<li>c<li>d</ul>";
    // LoadText cuts the text into lines first; ParseLine takes its buffer as one line, so the LF
    // is met inside it. The b after it belongs to no item and is dropped.
    whole.ParseLine(line.data(), line.size());
    EXPECT_EQ(names(whole.Root()), (std::vector<std::string>{"a", "c", "d"}));
    // Offset 8 is the a, just behind the two opening tags of four characters each.
    const char* cursor = line.data() + 8;
    EXPECT_STREQ(whole.ReadText(cursor, line.data() + line.size()).c_str(), "a");
    // ReadText moves the caller's cursor to the character that ended the text and leaves it
    // unread: it stands on the LF at offset 9.
    EXPECT_EQ(cursor, line.data() + 9);

    // A second table under the same item replaces the first.
    cHtmlParser twice;
    twice.LoadText("<ul><li>E<table><tr><td>one</table><table><tr><td>two</table></ul>");
    cRow second(childOf(twice.Root(), 0, kTable));
    EXPECT_STREQ(second.GetText(kName).c_str(), "two");
    // One row shows that the second table was started afresh and not appended to the first.
    EXPECT_EQ(second.RowCount(), 1);

    // Cells and rows outside a table, and FindClassTable skips tables that do not start with "acronim".
    cHtmlParser loose;
    // The cell and the row before the list are passed over without harm to what follows. BOYLAT
    // does stand in Value1 of the inner table, but that row is named "other", so it does not count
    // as a class.
    loose.LoadText("<td>x<tr><ul><li>E<table><tr><td>other<td>BOYLAT</table></ul>");
    std::int32_t row = 0;
    EXPECT_EQ(loose.FindClassTable("BOYLAT", &row, nullptr), nullptr);
}

TEST(cHtmlParser, ListsNestedTooDeepDropTheirItems)
{
    std::string text;
    // Each level opens a list inside the last item and leaves it open; the lists are closed
    // together by the next loop, after level 100.
    for (int i = 0; i < 100; ++i) text += "<ul><li>level" + std::to_string(i + 1) + "\n";
    for (int i = 0; i < 100; ++i) text += "</ul>\n";
    cHtmlParser p;
    ASSERT_TRUE(p.LoadText(text));
    int depth = 0;
    // Goes down through the first row of each table until a row has no child list, which happens
    // at the depth limit.
    for (cTable* t = p.Root(); t; t = childOf(t, 0)) {
        ++depth;
        std::int32_t row = 0;
        // The search must reach each level and return the very table the walk stands on. The
        // temporary string lives until the whole expression ends, so the pointer from c_str() is
        // valid during the call.
        EXPECT_EQ(p.FindEntry(("level" + std::to_string(depth)).c_str(), &row, nullptr), t);
    }
    EXPECT_EQ(depth, kMaxListDepth);
    std::int32_t row = 0;
    // The text goes on to level 100, but level65 is already missing, so the limit is at most 64.
    EXPECT_EQ(p.FindEntry("level65", &row, nullptr), nullptr);
    std::vector<std::unique_ptr<TMUTreeItem>> items;
    p.BuildTree(&items, nullptr, nullptr);
    // One top item holds the whole chain; the tree is built down to the deepest list that was
    // kept.
    ASSERT_EQ(items.size(), 1u);
}

TEST(cHtmlParser, LoadReadsAFileAndRefusesAMissingOne)
{
    orveld::testing::TempProgramFolder home;
    home.writeFile("ManUpdate.htm", "<ul><li>From a file</ul>\n");
    cHtmlParser p;
    EXPECT_TRUE(p.Load((home.path() / "ManUpdate.htm").c_str()));
    EXPECT_EQ(names(p.Root()), std::vector<std::string>{"From a file"});
    EXPECT_FALSE(p.Load((home.path() / "absent.htm").c_str()));
    // A failed load does not leave the earlier catalogue in place: the root is null although the
    // load before it succeeded. Callers must check the result before they walk the tables.
    EXPECT_EQ(p.Root(), nullptr);
    EXPECT_FALSE(p.Load(nullptr));
}

TEST(cHtmlParserQueries, ValueRulesAsATable)
{
    // One rule text and what each query should answer for it. min and max count only when range is
    // true, defaultValue only when hasDefault is, and an empty list means GetValueList fails.
    struct Case {
        const char* rule;
        bool range;
        std::int32_t min, max;
        std::vector<std::uint32_t> list;
        bool hasDefault;
        std::int32_t defaultValue;
        bool emptyMark;
        std::vector<std::pair<com::Variant, bool>> matches;
    };
    // In "1,2,5#2" the part before # lists the values and the part after it is the default. A
    // single number such as "5" is both a list of one and its own default. "#0" and "-3" give
    // neither range nor list, so they restrict nothing and every value tried against them matches;
    // a default of 0 is also the empty mark.
    const Case cases[] = {
        {"1-5", true, 1, 5, {}, false, 0, false, {{byte(0), false}, {byte(6), false}, {byte(5), true}, {byte(1), true}}},
        {"1,2,5#2", false, 0, 0, {1, 2, 5}, true, 2, false, {{byte(3), false}, {byte(5), true}, {byte(2), true}}},
        {"#0", false, 0, 0, {}, true, 0, true, {{com::Variant(), true}, {byte(0), true}, {byte(4), true}}},
        {"5", false, 0, 0, {5}, true, 5, false, {{byte(5), true}, {byte(4), false}}},
        {"-3", false, 0, 0, {}, false, 0, false, {{byte(3), true}, {byte(200), true}}},
    };
    for (const Case& c : cases) {
        cHtmlParser p;
        // The rule is the fourth cell of its row and so lands in Value3, while the + before it
        // lands in Value2.
        p.LoadText(std::string("<ul><li>E<table><tr><td>acronim<td>BOYLAT\n<tr><td>x<td>CATLAM<td>+<td>") + c.rule + "</table></ul>");
        cRow row;
        ASSERT_TRUE(p.SelectAttributeTable(row, "E", nullptr)) << c.rule;
        // Row 0 of an attribute table names the class; the attributes begin at row 1.
        ASSERT_TRUE(row.GoTo(1));
        std::int32_t min = 0, max = 0, d = -1;
        EXPECT_EQ(p.GetValueRange(row, min, max), c.range) << c.rule;
        if (c.range) {
            EXPECT_EQ(min, c.min);
            EXPECT_EQ(max, c.max);
        }
        cUintArray list;
        // The return value and the contents of the list have to agree: true exactly when the rule
        // lists values.
        EXPECT_EQ(p.GetValueList(row, list), !c.list.empty()) << c.rule;
        std::vector<std::uint32_t> got;
        for (std::uint32_t i = 0; i < list.Count(); ++i) got.push_back(list.GetValue(static_cast<std::int32_t>(i)));
        EXPECT_EQ(got, c.list) << c.rule;
        EXPECT_EQ(p.GetDefaultValue(row, d), c.hasDefault) << c.rule;
        if (c.hasDefault) {
            EXPECT_EQ(d, c.defaultValue) << c.rule;
        }
        EXPECT_EQ(p.HasEmptyMark(row), c.emptyMark) << c.rule;
        // The + in Value2 makes the attribute a key, whatever its rule says.
        EXPECT_TRUE(p.IsKeyAttribute(row));
        for (const auto& [value, expected] : c.matches) EXPECT_EQ(p.ValueMatches(value, row), expected) << c.rule << " " << value.toString();
    }
}

TEST(cHtmlParserQueries, ValueTypesReadAsRuleIntegers)
{
    cHtmlParser p;
    // The rule allows 1 to 3, and #0 lets an empty value through as well. Its + cell is empty, so
    // the attribute is not a key, which ValueMatches does not need.
    p.LoadText("<ul><li>E<table><tr><td>acronim<td>X\n<tr><td>x<td>A<td><td>1-3#0</table></ul>");
    cRow row;
    // An empty component name selects the entry itself, just as a null one does in the test above.
    ASSERT_TRUE(p.SelectAttributeTable(row, "E", ""));
    ASSERT_TRUE(row.GoTo(1));
    // The first element decides for an array: {2, 9} matches although 9 lies outside 1-3.
    const std::uint8_t zero[] = {0, 2}, two[] = {2, 9};
    // One 16-bit element with the low byte first, so the two bytes read as the number 2.
    const std::uint8_t wideTwo[] = {2, 0};
    struct Case {
        com::Variant value;
        bool matches;
    };
    // Fractions are cut off, not rounded: 3.9 reads as 3 and matches, where rounding would give 4
    // and fail.
    const Case cases[] = {
        {com::Variant::fromInteger(com::VT_I2, 2), true},    {com::Variant::fromInteger(com::VT_I2, 9), false},
        {com::Variant::fromInt32(3), true},                  {com::Variant::fromDouble(3.9), true},
        {com::Variant::fromFloat(4.0f), false},              {com::Variant::fromInteger(com::VT_I1, -1), false},   // 255
        {com::Variant::fromBytes(com::ByteArray(std::vector<std::uint8_t>(zero, zero + 2))), true},   // empty: the mark
        {com::Variant::fromBytes(com::ByteArray(std::vector<std::uint8_t>(two, two + 2))), true},
        {com::Variant::fromArray(com::VT_UI2, com::ByteArray(std::vector<std::uint8_t>(wideTwo, wideTwo + 2))), true},
        {com::Variant::fromString("nine"), true},            // a type outside the rules matches
    };
    for (const Case& c : cases) EXPECT_EQ(p.ValueMatches(c.value, row), c.matches) << c.value.vt() << " " << c.value.toString();
}

TEST(cHtmlParserQueries, FillValueListOfALateralMarkCategory)
{
    cHtmlParser p;
    p.LoadText("<ul><li>Buoys<ul><li>Lateral<table><tr><td>acronim<td>BOYLAT\n<tr><td>Category<td>CATLAM<td><td>1-3#0\n"
               "<tr><td>Colour<td>COLOUR<td><td>3,4#4</table></ul></ul>");
    FakeBox box;
    // The second name is looked up below the first. The rule 1-3#0 gives "not defined" for the
    // mark and one item for each of 1, 2 and 3. No current value is passed (-1), so the default 0
    // selects the first item.
    ASSERT_TRUE(p.FillValueList("Buoys", "Lateral", "CATLAM", &box, true, -1, dictionary()));
    ASSERT_EQ(box.items.size(), 4u);
    EXPECT_EQ(box.items[0].text, "not defined");
    EXPECT_EQ(box.items[0].data, -1);
    EXPECT_EQ(box.items[1].text, "port-hand lateral mark");
    EXPECT_EQ(box.items[2].text, "starboard-hand lateral mark");
    EXPECT_EQ(box.items[3].text, "preferred channel to starboard lateral mark");
    // The item data carries the attribute's value, so a choice can be read back without its text.
    EXPECT_EQ(box.items[3].data, 3);
    EXPECT_EQ(box.selected, 0);

    ASSERT_TRUE(p.FillValueList("Buoys", "Lateral", "CATLAM", &box, false, 2, dictionary()));
    EXPECT_EQ(box.items[0].data, 0);   // a list box's "not defined"
    // The current value 2 goes before the default 0. It stands at index 2 because "not defined"
    // takes index 0.
    EXPECT_EQ(box.selected, 2);
    ASSERT_TRUE(p.FillValueList("Lateral", nullptr, "COLOUR", &box, true, -1, dictionary()));
    // Two items and not six: the box was emptied before it was filled again. Without #0 in the
    // rule there is no "not defined" item.
    ASSERT_EQ(box.items.size(), 2u);
    EXPECT_EQ(box.items[0].text, "red");
    EXPECT_EQ(box.selected, 1);   // the default 4, green

    // Each of these calls breaks one condition: an acronym the dictionary lacks, an attribute the
    // entry lacks, an unknown entry, no box, and an empty entry name.
    EXPECT_FALSE(p.FillValueList("Lateral", nullptr, "NOSUCH", &box, true, -1, dictionary()));
    EXPECT_FALSE(p.FillValueList("Lateral", nullptr, "CATCAM", &box, true, -1, dictionary()));   // known, not in the table
    EXPECT_FALSE(p.FillValueList("Absent", nullptr, "CATLAM", &box, true, -1, dictionary()));
    EXPECT_FALSE(p.FillValueList("Lateral", nullptr, "CATLAM", nullptr, true, -1, dictionary()));
    EXPECT_FALSE(p.FillValueList("", nullptr, "CATLAM", &box, true, -1, dictionary()));

    // A huge range only walks the values that can add an item.
    cHtmlParser wide;
    wide.LoadText("<ul><li>E<table><tr><td>acronim<td>BOYLAT\n<tr><td>c<td>CATLAM<td><td>0-2000000000</table></ul>");
    ASSERT_TRUE(wide.FillValueList("E", nullptr, "CATLAM", &box, true, -1, dictionary()));
    EXPECT_EQ(box.items.size(), 5u);   // "not defined" for 0, then 1 to 4
}

TEST(cHtmlParserQueries, BestCatalogueEntryForAFeature)
{
    const char* text =
        "<ul><li>Marks<ul>"
        "<li>One key<table><tr><td>acronim<td>BOYCAR\n<tr><td>k<td>CATCAM<td>+<td>1-4</table>"
        "<li>Two keys<table><tr><td>acronim<td>BOYCAR\n<tr><td>k<td>CATCAM<td>+<td>1-4\n<tr><td>k<td>COLOUR<td>+<td>2,6</table>"
        "<li>Other class<table><tr><td>acronim<td>BOYLAT\n<tr><td>k<td>CATLAM<td>+<td>1</table>"
        "</ul></ul>";
    cHtmlParser p;
    p.LoadText(text);
    cText entry;
    CFeatureEntry both;
    // CATCAM 1 fits both entries of the class, and COLOUR fits the list 2,6 that only the second
    // asks for. Two fitting keys beat one.
    featureOf(both, "BOYCAR", {{"CATCAM", byte(1)}, {"COLOUR", com::Variant::fromBytes(com::ByteArray(std::vector<std::uint8_t>{2, 6}))}});
    EXPECT_NE(p.FindClassEntryAll(entry, &both, dictionary()), nullptr);
    EXPECT_STREQ(entry.c_str(), "Two keys");
    EXPECT_EQ(p.bestCount, 2);

    CFeatureEntry oneKey;
    featureOf(oneKey, "BOYCAR", {{"CATCAM", byte(1)}});
    p.FindClassEntryAll(entry, &oneKey, dictionary());
    // Without a COLOUR the entry that asks for it is not chosen, although its CATCAM rule is the
    // same.
    EXPECT_STREQ(entry.c_str(), "One key");

    CFeatureEntry none;
    featureOf(none, "BOYCAR", {{"CATCAM", byte(9)}});
    EXPECT_NE(p.FindClassEntry(entry, "Marks", &none, dictionary()), nullptr);
    EXPECT_STREQ(entry.c_str(), "One key");   // nothing fits: the first of the class
    // The entry returned for a feature that fits nothing looks like any other result. bestCount
    // tells them apart: -1 here, the number of fitting keys otherwise.
    EXPECT_EQ(p.bestCount, -1);

    CFeatureEntry absent;
    featureOf(absent, "BOYSAW", {});
    EXPECT_EQ(p.FindClassEntryAll(entry, &absent, dictionary()), nullptr);
    // With no entry of the class the name is cleared as well, so the name from the search before
    // does not remain.
    EXPECT_STREQ(entry.c_str(), "");
    EXPECT_EQ(p.FindClassEntry(entry, "No such group", &both, dictionary()), nullptr);
}

TEST(cHtmlParserQueries, ClassAttributesAndTheirDefaults)
{
    cHtmlParser p;
    p.LoadText("<ul><li>Lights<table><tr><td>acronim<td>LIGHTS\n<tr><td>Colour<td>COLOUR<td><td>1-13#3\n"
               "<tr><td>Category<td>CATLIT<td><td>1-20#0\n<tr><td>Height<td>HEIGHT<td><td>\n<tr><td>Group<td>SIGGRP<td>+<td>\n"
               "<tr><td>Unknown<td>NOSUCH<td><td>#1\n<tr><td>Period<td>SIGPER<td><td>4</table>"
               "<li>Bare<table><tr><td>acronim<td>BOYLAT\n<tr><td>c<td>CATLAM<td>+\n<tr><td>s<td>BOYSHP</table></ul>");
    CFeatureEntry f;
    f.attributes.SetAttribute(999, byte(1));   // cleared by the listing
    ASSERT_TRUE(p.ListClassAttributes("Lights", nullptr, &f, dictionary()));
    EXPECT_EQ(f.classCode, dictionary()->classCode("LIGHTS"));
    // Six attribute rows give five attributes, because the dictionary does not know NOSUCH and the
    // row is skipped.
    EXPECT_EQ(f.attributes.Count(), 5u);
    // The listing names the attributes and leaves their values empty; defaults are the work of
    // AddDefaultAttributes.
    EXPECT_TRUE(f.attributes.Find(dictionary()->attributeCode("HEIGHT"))->value.isEmpty());
    EXPECT_EQ(f.attributes.Find(999), nullptr);
    EXPECT_FALSE(p.ListClassAttributes("", nullptr, &f, dictionary()));
    EXPECT_FALSE(p.ListClassAttributes("None", nullptr, &f, dictionary()));

    CFeatureEntry d;
    d.attributes.SetAttribute(dictionary()->attributeCode("SIGPER"), com::Variant::fromDouble(7.5));   // kept
    ASSERT_TRUE(p.AddDefaultAttributes("Lights", nullptr, &d, dictionary()));
    // Null means that the attribute was not added, which is a different answer from an attribute
    // with an empty value. The tests below rely on that difference.
    const auto value = [&](const char* a) { return d.attributes.Find(dictionary()->attributeCode(a)); };
    ASSERT_NE(value("COLOUR"), nullptr);
    // The default 3 from 1-13#3 is stored as an array of one byte, since COLOUR can hold several
    // values.
    EXPECT_EQ(value("COLOUR")->value, com::Variant::fromBytes(com::ByteArray(std::vector<std::uint8_t>{3})));
    EXPECT_EQ(value("CATLIT")->value, com::Variant::fromBytes(com::ByteArray(std::vector<std::uint8_t>{0})));   // a list attribute
    EXPECT_EQ(value("HEIGHT"), nullptr);          // no default, no mark, no key
    ASSERT_NE(value("SIGGRP"), nullptr);          // a key without a value
    EXPECT_TRUE(value("SIGGRP")->value.isEmpty());
    // The rule 4 would give a default of 4, but a value already in the feature wins.
    EXPECT_EQ(value("SIGPER")->value, com::Variant::fromDouble(7.5));

    // A table without Value3: every rule reads "0".
    CFeatureEntry bare;
    ASSERT_TRUE(p.AddDefaultAttributes("Bare", nullptr, &bare, dictionary()));
    EXPECT_EQ(bare.attributes.Count(), 2u);
    // CATLAM holds a single value, so its default is a plain byte and not an array as for COLOUR.
    EXPECT_EQ(bare.attributes.Find(dictionary()->attributeCode("CATLAM"))->value, byte(0));
    EXPECT_EQ(bare.attributes.Find(dictionary()->attributeCode("BOYSHP"))->value, byte(0));
    cRow row;
    ASSERT_TRUE(p.SelectAttributeTable(row, "Bare", nullptr));
    ASSERT_TRUE(row.GoTo(1));
    // A rule of "0" lists the one value 0 and counts as the empty mark too: 0 and an empty value
    // match, 1 does not.
    EXPECT_TRUE(p.ValueMatches(byte(0), row));
    EXPECT_TRUE(p.ValueMatches(com::Variant(), row));
    EXPECT_FALSE(p.ValueMatches(byte(1), row));
}

TEST(cHtmlParser, BuildTreeMakesLeavesOfClasses)
{
    cHtmlParser p;
    p.LoadText("<ul><li>G<ul><li>Class<table><tr><td>acronim<td>BOYLAT</table><ul><li>Component<table><tr><td>acronim<td>LIGHTS</table></ul>"
               "<li>Sub<ul><li>Deep</ul></ul></ul>");
    std::vector<std::unique_ptr<TMUTreeItem>> items;
    p.BuildTree(&items, nullptr, nullptr);
    ASSERT_EQ(items.size(), 1u);
    const TMUTreeItem& g = *items[0];
    EXPECT_STREQ(g.name.c_str(), "G");
    // An item without an attribute table is a group and gets kind 0. An item with one gets kind 2
    // and keeps a pointer to that table.
    EXPECT_EQ(g.kind, 0);
    ASSERT_EQ(g.children.size(), 2u);
    EXPECT_EQ(g.children[0]->kind, 2);
    EXPECT_NE(g.children[0]->table, nullptr);
    EXPECT_TRUE(g.children[0]->children.empty());   // components are not shown
    ASSERT_EQ(g.children[1]->children.size(), 1u);
    EXPECT_STREQ(g.children[1]->children[0]->name.c_str(), "Deep");
    // The component is found below its class.
    cRow component;
    EXPECT_TRUE(p.SelectAttributeTable(component, "Class", "Component"));
    p.BuildTree(nullptr, nullptr, nullptr);   // nothing without an items list
}

TEST(ManUpdateCatalogue, EveryClassAndAttributeIsKnown)
{
    cHtmlParser p;
    ASSERT_TRUE(p.Load(testsupport::defaultCatalogue().c_str()));
    int classes = 0, attributes = 0;
    std::vector<std::string> unknown;
    // A std::function, because the lambda has to call itself by name for the child lists.
    std::function<void(cTable*)> walk = [&](cTable* t) {
        cRow r(t);
        for (bool ok = r.First(); ok; ok = r.Next()) {
            if (cTable* a = r.GetTable(kTable)) {
                cRow row(a);
                const std::int32_t v1 = row.ColumnIndex("Value1");
                EXPECT_STREQ(row.GetText(kName).c_str(), "acronim");
                std::int32_t code = 0;
                // Unknown acronyms are collected and not reported one by one, so the walk goes
                // through the whole catalogue first.
                if (dictionary()->GetClassCode(row.GetText(v1).c_str(), code) != com::S_OK) unknown.push_back(row.GetText(v1).str());
                ++classes;
                // The cursor is on the class row, so Next() leads to the first attribute row. The
                // count goes up after each attribute row.
                for (bool more = row.Next(); more; more = row.Next(), ++attributes)
                    if (dictionary()->GetAttributeCode(row.GetText(v1).c_str(), code) != com::S_OK) unknown.push_back(row.GetText(v1).str());
            }
            // Done for classes as well as groups, so the components below a class are checked too.
            if (cTable* c = r.GetTable(kChild)) walk(c);
        }
    };
    walk(p.Root());
    // gtest evaluates the streamed part only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(unknown.empty()) << unknown.front();
    // Lower bounds leave room for new entries but still catch a catalogue that was read only in
    // part.
    EXPECT_GE(classes, 30);
    EXPECT_GT(attributes, 100);
    std::vector<std::unique_ptr<TMUTreeItem>> items;
    p.BuildTree(&items, nullptr, nullptr);
    std::vector<std::string> groups;
    for (const auto& i : items) groups.push_back(i->name.str());
    EXPECT_EQ(groups, (std::vector<std::string>{"Buoys", "Beacons", "Lights", "Wrecks and obstructions", "Cautionary and restricted areas",
                                                "Mariner's Objects"}));
    // The complex buoy's components.
    cRow light;
    EXPECT_TRUE(p.SelectAttributeTable(light, "Lateral buoy with light and topmark", "Light"));
    cRow topmark;
    EXPECT_TRUE(p.SelectAttributeTable(topmark, "Lateral buoy with light and topmark", "Topmark"));
}

TEST(ManUpdateCatalogue, LateralBuoysOfGB5X01NWFindTheirEntries)
{
    cHtmlParser p;
    ASSERT_TRUE(p.Load(testsupport::defaultCatalogue().c_str()));
    const auto& db = testsupport::libraryDatabase();
    struct Case {
        std::uint32_t fidn;
        const char* entry;
    };
    // Two objects of one class: the class alone cannot tell port from starboard, so the key
    // attribute has to decide.
    const Case cases[] = {{29175301, "Lateral buoy, port"}, {29175553, "Lateral buoy, starboard"}};
    for (const Case& c : cases) {
        const auto id = testsupport::gbObject(c.fidn);
        ASSERT_TRUE(id) << c.fidn;
        const auto object = db->GetChartObject(*id);
        ASSERT_TRUE(object);
        CFeatureEntry feature;
        // Fills the class code and the attributes from the chart object; the search needs both.
        ASSERT_EQ(feature.ReadObject(object.get()), com::S_OK);
        cText entry;
        EXPECT_NE(p.FindClassEntryAll(entry, &feature, dictionary()), nullptr) << c.fidn;
        EXPECT_STREQ(entry.c_str(), c.entry) << c.fidn;
        // One fitting key proves a real match and not the fallback to the first entry of the
        // class, which would leave -1.
        EXPECT_EQ(p.bestCount, 1);
        // The search limited to the Buoys group must agree with the one over the whole catalogue.
        EXPECT_NE(p.FindClassEntry(entry, "Buoys", &feature, dictionary()), nullptr);
        EXPECT_STREQ(entry.c_str(), c.entry);
    }
}
