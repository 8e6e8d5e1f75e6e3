// Tables, rows, columns and the registry access of the container library.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chartprogram/catalogue/cRegistry.h"
#include "chartprogram/catalogue/cRow.h"
#include "chartprogram/catalogue/cTable.h"
#include "platform/com/ComPtr.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"

using namespace orveld;
using namespace orveld::catalogue;

// A schema is a list of columns separated by semicolons. Each column has a type, a name, a caption
// and a number separated by commas, and what is left out is filled in: a missing caption takes the
// name, and a missing number is 0.
TEST(cTableSchema, ColumnSpecsAsTheParserReadsThem)
{
    struct Column {
        std::int32_t type;
        const char* name;
        const char* caption;
        std::int32_t number;
    };
    struct Case {
        const char* schema;
        std::vector<Column> columns;
    };
    // Type letters work in either case, and a second letter picks a variant: T is 0 but Tb is 4, U
    // is 3 but Un is 10. An unknown second letter is ignored, so Te is plain T, while an unknown
    // first letter such as x drops the column. An empty name takes the caption, as in "T,,Size",
    // and the number -1 is stored as 0.
    const Case cases[] = {
        {"T,name;B,layer;Tb,child;Tb,table", {{0, "name", "name", 0}, {1, "layer", "layer", 0}, {4, "child", "child", 0}, {4, "table", "table", 0}}},
        {"t,a;x,b;Un,c;Wt,d;w,e", {{0, "a", "a", 0}, {10, "c", "c", 0}, {7, "d", "d", 0}, {2, "e", "e", 0}}},
        {"T", {}},
        {"D,depth,Depth (m),-1", {{9, "depth", "Depth (m)", 0}}},
        {"Te,x;;T,,Size;U,n,N,12;M,m;P,p;G,g;A,a", {{0, "x", "x", 0}, {0, "Size", "Size", 0}, {3, "n", "N", 12}, {5, "m", "m", 0},
                                                    {6, "p", "p", 0}, {8, "g", "g", 0}, {11, "a", "a", 0}}},
    };
    for (const Case& c : cases) {
        cTable t;
        // The result is 1 even for "T", which makes no column, so callers must look at ColumnCount
        // to learn what they got. A null schema gives 0.
        EXPECT_EQ(t.ParseSchema(c.schema), 1);
        ASSERT_EQ(t.ColumnCount(), static_cast<std::int32_t>(c.columns.size())) << c.schema;
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            const auto col = static_cast<std::int32_t>(i);
            EXPECT_EQ(t.ColumnType(col), c.columns[i].type) << c.schema << " " << i;
            EXPECT_STREQ(t.ColumnName(col).c_str(), c.columns[i].name);
            EXPECT_STREQ(t.ColumnCaption(col).c_str(), c.columns[i].caption);
            EXPECT_EQ(t.Column(col)->Number(), c.columns[i].number);
        }
    }
    // A column captioned by its name, then renamed: the caption follows the new name or caption.
    cTable renamed;
    // AddColumn returns the new column's index. The null caption is not stored as an empty text
    // but falls back to the name.
    ASSERT_EQ(renamed.AddColumn(0, "a", nullptr, 0), 0);
    EXPECT_STREQ(renamed.ColumnCaption(0).c_str(), "a");
    renamed.Column(0)->SetName("b", nullptr);
    EXPECT_STREQ(renamed.ColumnCaption(0).c_str(), "b");
    renamed.Column(0)->SetName("c", "C");
    EXPECT_STREQ(renamed.ColumnName(0).c_str(), "c");
    EXPECT_STREQ(renamed.ColumnCaption(0).c_str(), "C");
    EXPECT_STREQ(renamed.Column(0)->Caption().c_str(), "C");

    cTable t;
    EXPECT_EQ(t.ParseSchema(nullptr), 0);
    // A column that does not exist answers type 3, which is also the code of a U column. The type
    // alone therefore does not show that a column is there.
    EXPECT_EQ(t.ColumnType(5), 3);
    EXPECT_STREQ(t.ColumnName(0).c_str(), "");
}

// Columns have lengths of their own, and the row count is that of the longest. These checks cover
// reading and writing where one column is shorter than the others.
TEST(cRow, AddSetAndGettersOnShortColumns)
{
    cTable t;
    t.ParseSchema("T,name;U,value;T,note");
    cRow row(&t);
    EXPECT_STREQ(row.GetText(0).c_str(), "");   // a new cursor over an empty table
    EXPECT_EQ(row.Add(0, "x"), 0);
    EXPECT_EQ(row.RowCount(), 1);
    EXPECT_EQ(row.CurrentRow(), 0);
    // Add appends at the end of its own column and returns that index. Column 1 has no values yet,
    // so 7 goes into row 0 beside "x" and no new row appears.
    EXPECT_EQ(row.Add(1, std::uint32_t(7)), 0);   // column 1 was empty
    EXPECT_EQ(row.Add(0, "y"), 1);
    EXPECT_EQ(row.RowCount(), 2);

    // Writing past the end fills the gap: the table had two rows, so rows 2 to 4 come into being
    // with empty texts and zeros, and row 5 gets the value.
    EXPECT_TRUE(row.Set(2, 5, "abc"));
    EXPECT_EQ(row.RowCount(), 6);
    for (int r = 2; r < 5; ++r) {
        ASSERT_TRUE(row.GoTo(r));
        EXPECT_STREQ(row.GetText(2).c_str(), "");
        EXPECT_EQ(row.GetUint(1), 0u);
    }
    ASSERT_TRUE(row.GoTo(5));
    EXPECT_STREQ(row.GetText(2).c_str(), "abc");
    EXPECT_FALSE(row.GoTo(6));
    EXPECT_EQ(row.CurrentRow(), 5);   // stays
    EXPECT_FALSE(row.GoTo(-1));

    // Reading outside the columns gives the type's zero value and does not fail, so a wrong index
    // goes unnoticed by the caller.
    EXPECT_EQ(row.GetUint(-1), 0u);
    EXPECT_EQ(row.GetUint(row.ColumnCount()), 0u);
    // As text, a column outside the table reads "0" and not "". The catalogue rules give the same
    // "0" when a table has no Value3 column.
    EXPECT_STREQ(row.GetAsText(-1).c_str(), "0");
    EXPECT_STREQ(row.GetAsText(9).c_str(), "0");
    // Column names are compared with regard to case, unlike the text values that Seek and
    // FindNextRow compare.
    EXPECT_EQ(row.ColumnIndex("Name"), -1);
    EXPECT_EQ(row.ColumnIndex("name"), 0);
    EXPECT_EQ(row.ColumnIndexByCaption("note"), 2);
    EXPECT_TRUE(row.Set(1, 0, static_cast<const char*>(nullptr)));   // a null text writes "0"
    ASSERT_TRUE(row.GoTo(0));
    // The 7 written above is gone: a null text overwrites the cell and does not leave it as it
    // was.
    EXPECT_EQ(row.GetUint(1), 0u);
    row.DeleteCurrentRow();
    // After a deletion the cursor stands on no row. It has to be placed again, by GoTo or First,
    // before the next read.
    EXPECT_EQ(row.CurrentRow(), -1);
    EXPECT_EQ(row.RowCount(), 5);
}

TEST(cRow, TextFormsConvertByTheColumnType)
{
    cTable t;
    t.ParseSchema("Tb,table;B,byte;W,word;U,uint;D,double;G,guid;Wt,wide;P,point");
    cRow row(&t);
    // -1 is the refusal from Add; Set reports the same with false. A cell that holds a pointer or
    // a point cannot be made from text.
    EXPECT_EQ(row.Add(0, "12"), -1);   // a table column takes no text
    EXPECT_EQ(row.Add(1, "12"), 0);
    // Add also put the cursor on the new row, so the value can be read without GoTo.
    EXPECT_EQ(row.GetByte(1), 12);
    EXPECT_TRUE(row.Set(2, 0, "300"));
    EXPECT_TRUE(row.Set(3, 0, "70000"));
    EXPECT_TRUE(row.Set(4, 0, "2.5"));
    EXPECT_TRUE(row.Set(5, 0, "{4C0D7C80-BE95-11D2-8D71-008048C219D3}"));
    EXPECT_FALSE(row.Set(7, 0, "1"));
    // A wide column refuses a narrow string through Add but accepts a UTF-16 one through Set in
    // the next line.
    EXPECT_EQ(row.Add(6, "x"), -1);
    EXPECT_TRUE(row.Set(6, 0, u"\u00E9t\u00E9"));
    ASSERT_TRUE(row.GoTo(0));
    EXPECT_EQ(row.GetWord(2), 300);
    EXPECT_EQ(row.GetUint(3), 70000u);
    EXPECT_EQ(row.GetDouble(4), 2.5);
    EXPECT_EQ(row.GetGUID(5).toString(), "{4C0D7C80-BE95-11D2-8D71-008048C219D3}");
    EXPECT_STREQ(row.GetAsText(1).c_str(), "12");
    EXPECT_STREQ(row.GetAsText(2).c_str(), "300");
    EXPECT_STREQ(row.GetAsText(4).c_str(), "2.5");
    EXPECT_STREQ(row.GetAsText(5).c_str(), "{4C0D7C80-BE95-11D2-8D71-008048C219D3}");
    // GetAsText brings wide text down to one byte for each character: U+00E9 becomes the byte E9.
    EXPECT_STREQ(row.GetAsText(6).c_str(), "\xE9t\xE9");
    EXPECT_STREQ(row.GetAsText(7).c_str(), "");
    EXPECT_EQ(row.GetWText(6), u"\u00E9t\u00E9");
    // True here means that the cell was written, not that the text was understood: a text that is
    // no GUID is stored as the null GUID.
    EXPECT_TRUE(row.Set(5, 0, "not a guid"));
    EXPECT_TRUE(row.GetGUID(5).isNull());
    EXPECT_EQ(row.GetTable(0), nullptr);
}

TEST(cRow, SortByThenDeleteKeepsTheOrder)
{
    cTable t;
    t.ParseSchema("T,name;U,n");
    cRow row(&t);
    for (const char* s : {"b", "A", "c"}) row.Add(0, s);
    // Sorting leaves the rows where they are and builds an order beside them, which First and Next
    // follow. Case is ignored, otherwise "A" and "a" would not compare equal in the Seek below.
    row.SortBy(0);
    std::vector<std::string> seen;
    for (bool ok = row.First(); ok; ok = row.Next()) seen.push_back(row.GetText(0).str());
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "b", "c"}));
    ASSERT_TRUE(row.Seek(0, "a"));
    EXPECT_STREQ(row.GetText(0).c_str(), "A");
    // Removes table row 1, "A". The order was 1, 0, 2; without that row it is 0, 2 and has to be
    // renumbered to 0, 1, since "c" has moved up to row 1.
    row.DeleteCurrentRow();
    seen.clear();
    for (bool ok = row.First(); ok; ok = row.Next()) seen.push_back(row.GetText(0).str());
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "c"}));
    // An entry left at its old number would point past the end of the table, here to row 2 of two.
    for (int p = 0; p < row.RowCount(); ++p) {
        EXPECT_GE(row.Order()->Map(p), 0);
        EXPECT_LT(row.Order()->Map(p), row.RowCount());
    }

    // Rows without a text sort first; uint columns sort by value.
    cTable u;
    u.ParseSchema("U,n;T,s");
    cRow r(&u);
    for (std::uint32_t v : {30u, 10u, 20u}) r.Add(0, v);
    // Column 1 now reaches to row 1 only: row 0 was filled with an empty text and row 2 lies
    // beyond the column's end. Both count as rows without a text.
    r.Set(1, 1, "only row 1");
    r.SortBy(0);
    std::vector<std::uint32_t> values;
    for (bool ok = r.First(); ok; ok = r.Next()) values.push_back(r.GetUint(0));
    EXPECT_EQ(values, (std::vector<std::uint32_t>{10, 20, 30}));
    EXPECT_TRUE(r.SeekUint(0, 30));
    // The cursor reports the row in the table, not the place in the sorted order: 30 was added
    // first and is row 0, though it sorts last.
    EXPECT_EQ(r.CurrentRow(), 0);
    r.SortBy(1);
    ASSERT_TRUE(r.Last());
    EXPECT_STREQ(r.GetText(1).c_str(), "only row 1");
    r.SortBy(5);
    // Sorting by a column that does not exist removes the order in force, and the rows are again
    // taken as they stand.
    EXPECT_EQ(r.Order(), nullptr);
}

TEST(cRow, FindsByKeysPairsWordsAndPrefixes)
{
    cTable t;
    t.ParseSchema("T,name;T,key;U,n");
    cRow row(&t);
    const std::pair<const char*, const char*> rows[] = {{"n", "1"}, {"N", "2"}, {"lateral buoy", "3"}, {"Light", "4"}};
    for (const auto& [a, b] : rows) {
        // Add gives the row index that the other two columns are then written at, so the three
        // values stay in one row. Column 2 gets 0, 10, 20 and 30.
        const std::int32_t r = row.Add(0, a);
        row.Set(1, r, b);
        row.Set(2, r, static_cast<std::uint32_t>(r * 10));
    }
    // The keys are separated by semicolons and compared with the columns from the left. The result
    // is the row index, and the cursor moves there as well.
    EXPECT_EQ(row.FindByKey("N;2"), 1);
    EXPECT_EQ(row.CurrentRow(), 1);
    EXPECT_EQ(row.FindByKey("n"), 0);
    EXPECT_EQ(row.FindByKey(""), -1);
    EXPECT_EQ(row.FindByKey(nullptr), -1);
    EXPECT_EQ(row.FindByKey("n;9"), -1);
    EXPECT_EQ(row.FindByKey("n;1;0;x"), -1);   // more keys than columns
    EXPECT_EQ(row.FindPair(0, "N", 1, "2"), 1);
    // A second column of -1 switches the second comparison off, but an index past the last column,
    // as in the next line, makes the search fail.
    EXPECT_EQ(row.FindPair(0, "n", -1, nullptr), 0);
    EXPECT_EQ(row.FindPair(0, "n", 7, "2"), -1);
    // The search goes on behind the current row, and the pair search above left the cursor on row
    // 0.
    EXPECT_EQ(row.FindNextRow(0, "n"), 1);   // "N": equal without regard to case
    // The word need not be the whole text: "lateral" is found in "lateral buoy".
    EXPECT_EQ(row.FindWordRow(0, "lateral", ','), 2);
    EXPECT_TRUE(row.SeekWord(0, "LATERAL", ','));
    EXPECT_EQ(row.CurrentRow(), 2);
    EXPECT_EQ(row.FindUintRow(2, 30), 3);
    EXPECT_EQ(row.FindPrefixRow(0, "l"), 2);
    // Prefixes ignore case, so "Light" follows "lateral buoy". The next call starts behind row 3,
    // finds nothing more and begins again at the top.
    EXPECT_EQ(row.FindNextPrefixRow(0, "l"), 3);
    EXPECT_EQ(row.FindNextPrefixRow(0, "l"), 2);   // wraps round
    EXPECT_EQ(row.FindPrefixRow(2, "20"), 2);      // a number column: the digits' value
    EXPECT_EQ(row.FindPrefixRow(2, "x"), -1);
    EXPECT_EQ(row.FindPrefixRow(0, ""), -1);
    EXPECT_EQ(row.FindRow(9, "n"), -1);
}

TEST(cTable, RowsColumnsAndCopies)
{
    cTable t;
    t.ParseSchema("T,name;U,n;Tb,child");
    cRow row(&t);
    for (int i = 0; i < 3; ++i) {
        row.Add(0, ("r" + std::to_string(i)).c_str());
        row.Set(1, i, static_cast<std::uint32_t>(i));
    }
    // DeleteRow returns the number of rows left, so an index out of range is seen by the count
    // staying at 3.
    EXPECT_EQ(t.DeleteRow(-1), 3);
    EXPECT_EQ(t.DeleteRow(3), 3);
    EXPECT_EQ(t.DeleteRow(1), 2);
    EXPECT_STREQ(static_cast<const char*>(t.ValueAt(0, 1)), "r2");
    EXPECT_EQ(t.ValueAt(0, 2), nullptr);
    EXPECT_EQ(t.ValueAt(0, -1), nullptr);
    EXPECT_EQ(t.AppendValue(7, "x", nullptr), -1);
    EXPECT_FALSE(t.SetValue(0, -1, "x", nullptr));
    // The insertion moves only this column's values down. Column 0 then holds first, r0 and r2
    // while column 1 still holds 0 and 2, so values that shared a row no longer do.
    EXPECT_TRUE(t.InsertValue(0, 0, "first", nullptr));
    EXPECT_STREQ(static_cast<const char*>(t.ValueAt(0, 0)), "first");
    EXPECT_EQ(t.RowCount(), 3);
    const std::uint32_t two = 2;
    // The search relies on the column's values being in ascending order; 0 and 2 are, and 2 is at
    // index 1.
    EXPECT_EQ(t.FindSorted(1, &two), 1);
    EXPECT_EQ(t.FindSorted(1, &t), -1);

    cTable copy;
    // The child column holds no tables yet, so the copy is allowed; once it holds one, the same
    // call fails below.
    EXPECT_TRUE(copy.CopyFrom(&t));
    EXPECT_EQ(copy.RowCount(), 3);
    EXPECT_STREQ(static_cast<const char*>(copy.ValueAt(0, 2)), "r2");
    EXPECT_FALSE(copy.CopyFrom(nullptr));
    // A refused copy still empties the target: the columns of the earlier copy are gone.
    EXPECT_EQ(copy.ColumnCount(), 0);

    // A table column holding tables is not copied (its objects would be deleted twice).
    cRow r(&t);
    r.Set(2, 0, new cTable);
    EXPECT_FALSE(copy.CopyFrom(&t));
    EXPECT_EQ(copy.ColumnCount(), 0);

    t.SetName("n", nullptr);
    EXPECT_STREQ(t.Caption().c_str(), "n");
    t.ClearRows();
    EXPECT_EQ(t.RowCount(), 0);
    // -1 means every column. The table's own name, "n" until here, is cleared with them.
    t.DeleteColumn(-1);
    EXPECT_EQ(t.ColumnCount(), 0);
    EXPECT_STREQ(t.Name().c_str(), "");
    // A cursor without a table takes every call: clearing does nothing, the column type is the 3
    // of a missing column, and adding returns -1.
    cRow detached;
    detached.ClearRows();
    EXPECT_EQ(detached.ColumnType(0), 3);
    EXPECT_EQ(detached.Add(0, "x"), -1);
}

namespace {

// What a table answers through its accessors, one line each. deep also asks for every column's object (which
// makes a light column) and searches it.
std::vector<std::string> answers(cTable& t, bool deep)
{
    std::vector<std::string> out;
    out.push_back("columns " + std::to_string(t.ColumnCount()) + " rows " + std::to_string(t.RowCount()));
    // Runs from one before the first column to one past the last, and the rows below do the same,
    // so the answers for wrong indexes are compared too.
    for (std::int32_t i = -1; i <= t.ColumnCount(); ++i) {
        std::string line = std::to_string(i) + ": " + t.ColumnName(i).str() + " / " + t.ColumnCaption(i).str() + " type " +
                           std::to_string(t.ColumnType(i)) + " values";
        for (std::int32_t row = -1; row <= t.RowCount(); ++row) {
            const void* v = t.ValueAt(i, row);
            line += " ";
            if (!v) line += "-";
            else if (t.ColumnType(i) == 0) line += std::string("'") + static_cast<const char*>(v) + "'";
            else line += std::to_string(*static_cast<const std::uint32_t*>(v));
        }
        out.push_back(line);
    }
    cRow row(&t);
    for (const char* name : {"Value1", "Value2", "", "name", "none"})
        out.push_back(std::string("index of '") + name + "' " + std::to_string(t.ColumnIndexOf(name)) + " by caption " +
                      std::to_string(row.ColumnIndexByCaption(name)));
    // Must come before any call to Column(): that call would turn the light columns into made
    // ones, and the later steps would no longer test light columns.
    if (!deep) return out;
    for (std::int32_t i = 0; i < t.ColumnCount(); ++i) {
        const cTableColumn* c = t.Column(i);
        if (!c) {
            out.push_back("no column " + std::to_string(i));
            continue;
        }
        const cArray* v = c->Values();
        const std::uint64_t zero = 0;   // as wide as any number column's element
        // The last part asks for the column a second time and compares the pointers: the object is
        // made once and then kept.
        out.push_back("column " + std::to_string(i) + " " + c->OwnName().str() + " / " + c->OwnCaption().str() + " / " + c->Caption().str() +
                      " type " + std::to_string(c->TypeCode()) + " number " + std::to_string(row.ColumnNumber(i)) + " array " +
                      (v ? std::to_string(v->Type()) + " count " + std::to_string(v->Count()) + " capacity " + std::to_string(v->Capacity())
                         : std::string("none")) +
                      " sorted " + std::to_string(t.FindSorted(i, t.ColumnType(i) == 0 ? static_cast<const void*>("v") : &zero)) +
                      " same object again " + std::to_string(t.Column(i) == c));
    }
    return out;
}

}  // namespace

TEST(cTable, LightColumnsAnswerAsMadeOnes)
{
    // The same columns added as light and as made ones: every step on both tables gives the same answers.
    struct Added {
        std::int32_t type;
        const char* name;
    };
    // Repeated names, one name under two types and a column without a name: the cases in which a
    // lookup by name could go wrong. They become columns 2 to 8, behind the two from the schema.
    const Added added[] = {{0, "Value1"}, {0, "Value2"}, {0, "Value1"}, {3, "Value1"}, {0, nullptr}, {0, "Value2"}, {9, "Value2"}};
    cTable made, light;
    for (cTable* t : {&made, &light}) t->ParseSchema("T,name;U,n");
    for (const Added& a : added) {
        // Both ways of adding must also give out the same index.
        EXPECT_EQ(made.AddColumn(a.type, a.name, a.name, 0), light.AddLightColumn(a.type, a.name));
    }
    // The flag tells a step which table it has, for the steps that add a column and must choose
    // the matching method. deep stays false for the early steps so that the light columns remain
    // light.
    struct Step {
        const char* what;
        std::function<void(cTable&, bool light)> apply;
        bool deep = false;
    };
    const std::uint32_t five = 5;
    // The steps build on each other, so their order matters. After column 2 and its value are
    // deleted, the column behind it moves to index 2, and the next step deletes that one, which
    // has no values and was not asked for. From "every column asked for" on, the light columns
    // have been made.
    const Step steps[] = {
        {"as added", [](cTable&, bool) {}},
        {"a row", [&](cTable& t, bool) {
             cRow r(&t);
             r.Add(0, "a");
             r.Set(1, 0, five);
         }},
        {"a value set in a light column", [](cTable& t, bool) { t.SetValue(2, 1, "v", nullptr); }},
        {"a value appended to a later column of the same name", [](cTable& t, bool) { t.AppendValue(4, "w", nullptr); }},
        {"a value inserted into a light column of another type", [&](cTable& t, bool) { t.InsertValue(5, 0, &five, nullptr); }},
        {"a row deleted", [](cTable& t, bool) { t.DeleteRow(0); }},
        {"a column with values deleted", [](cTable& t, bool) { t.DeleteColumn(2); }},
        {"a column never asked for deleted", [](cTable& t, bool) { t.DeleteColumn(2); }},
        {"a column out of range deleted", [](cTable& t, bool) { t.DeleteColumn(40); }},
        {"the copy", [](cTable& t, bool) {
             cTable copy;
             // A failed ASSERT leaves only this lambda. The comparison after the step still runs
             // and names the step.
             ASSERT_TRUE(copy.CopyFrom(&t));
             t.CopyFrom(&copy);
         }},
        {"rows cleared", [](cTable& t, bool) { t.ClearRows(); }},
        {"another column", [](cTable& t, bool light) { light ? t.AddLightColumn(0, "x") : t.AddColumn(0, "x", "x", 0); }},
        {"every column asked for", [](cTable&, bool) {}, true},
        {"a column added after", [](cTable& t, bool light) { light ? t.AddLightColumn(0, "Value2") : t.AddColumn(0, "Value2", "Value2", 0); }, true},
        {"every column deleted", [](cTable& t, bool) { t.DeleteColumn(-1); }},
    };
    for (const Step& s : steps) {
        // The same step runs on both tables before they are compared, so a difference belongs to
        // the step named in the message.
        s.apply(made, false);
        s.apply(light, true);
        EXPECT_EQ(answers(light, s.deep), answers(made, s.deep)) << s.what;
    }
}

TEST(cTable, ColumnsReleaseWhatTheyHold)
{
    // Each case: what the table does before it is destroyed; the reference handed over is given back either way.
    struct Case {
        const char* what;
        std::function<void(cTable&)> before;
    };
    const Case cases[] = {
        {"the table destroyed", [](cTable&) {}},
        {"its column deleted", [](cTable& t) { t.DeleteColumn(0); }},
        {"every column deleted", [](cTable& t) { t.DeleteColumn(-1); }},
        {"its rows cleared", [](cTable& t) { t.ClearRows(); }},
    };
    for (const Case& c : cases) {
        // One reference belongs to this pointer for the whole case, so the object outlives the
        // table and its count can be read afterwards.
        com::ComPtr<com::RefCounted> held(new com::RefCounted);
        {
            cTable t;
            t.ParseSchema("Un,object;Tb,table;A,array");
            cRow row(&t);
            held->AddRef();   // handed to the table
            ASSERT_EQ(row.Add(0, static_cast<const com::RefCounted*>(held.get())), 0);
            // Ownership passes to the table, so there is no delete here; the same holds for the
            // array in the next line.
            ASSERT_TRUE(row.Set(1, 0, new cTable));   // owned: freed with the column (the leak check would tell)
            ASSERT_TRUE(row.Set(2, 0, static_cast<cArray*>(new cUintArray)));
            // Two references: the pointer's own and the one handed over. The table took that one
            // as it was and added none.
            EXPECT_EQ(held->refCount(), 2u) << c.what;
            c.before(t);
        }
        // Back to one on every path. When the column or its rows were cleared first, the
        // destructor of the table must not release the object a second time.
        EXPECT_EQ(held->refCount(), 1u) << c.what;
    }
}

TEST(cRegistry, PathsKeysAndStrings)
{
    orveld::testing::TempProgramFolder home;
    os::Registry store(home.path() / "registry.dat");
    ASSERT_TRUE(store.writeString("SOFTWARE\\C-Map\\CM93v3\\Enum", "KeyPath", "/opt/cm93/"));
    ASSERT_TRUE(store.writeDword("SOFTWARE\\C-Map\\CM93v3\\Enum", "SystemID", 7));

    // Without a start path the registry begins at its default key, and the paths given to the
    // calls below are relative to it.
    cRegistry reg(store, nullptr);
    EXPECT_STREQ(reg.Path().c_str(), "SOFTWARE\\C-Map");
    // Backslashes at either end of the part are dropped, so the joined path has no doubled or
    // trailing one.
    EXPECT_STREQ(reg.JoinPath("\\CM93v3\\Enum\\").c_str(), "SOFTWARE\\C-Map\\CM93v3\\Enum");
    EXPECT_STREQ(reg.ReadString("CM93v3\\Enum", "KeyPath", "none").c_str(), "/opt/cm93/");
    EXPECT_STREQ(reg.ReadString("CM93v3\\Enum", "SystemID", "none").c_str(), "none");   // a number read as text
    // A null default is returned as an empty text.
    EXPECT_STREQ(reg.ReadString("CM93v3\\Enum", "Absent", nullptr).c_str(), "");
    EXPECT_EQ(reg.OpenKey("No\\Such", cRegistry::kKeyRead), cRegistry::kErrorFileNotFound);
    EXPECT_FALSE(store.keyExists("SOFTWARE\\C-Map\\No\\Such"));   // reading creates nothing
    cText full;
    // Opening for writing creates the keys that are missing and hands back the full path, whereas
    // opening for reading reported an error above.
    EXPECT_EQ(reg.OpenKey("Orveld\\Updates", cRegistry::kKeyWrite, &full), cRegistry::kErrorSuccess);
    EXPECT_STREQ(full.c_str(), "SOFTWARE\\C-Map\\Orveld\\Updates");
    EXPECT_TRUE(store.keyExists("SOFTWARE\\C-Map\\Orveld\\Updates"));

    // SetKey takes a full path and replaces the current one; it is not joined to it.
    EXPECT_TRUE(reg.SetKey("SOFTWARE\\Other"));
    EXPECT_STREQ(reg.Path().c_str(), "SOFTWARE\\Other");
    EXPECT_TRUE(reg.Up(1));
    EXPECT_STREQ(reg.Path().c_str(), "SOFTWARE");
    // Two levels up from a path of one part is refused.
    EXPECT_FALSE(reg.Up(2));
    EXPECT_FALSE(reg.Up(1));
    EXPECT_FALSE(reg.SetKey(""));
    cRegistry named(store, "SOFTWARE\\C-Map\\CM93v3");
    EXPECT_STREQ(named.ReadString("Enum", "KeyPath", "").c_str(), "/opt/cm93/");
    // -1 goes up all the way and leaves an empty path, although a step count larger than the path
    // is refused.
    EXPECT_TRUE(named.Up(-1));
    EXPECT_STREQ(named.Path().c_str(), "");
}
