// The engine's tables: walking, finding, filtering, ordering, adding and deleting records.
#include "platform/croutes/RecordTable.h"

#include <gtest/gtest.h>

namespace orveld::croutes {
namespace {

using com::Variant;

// Builds a fresh store on every call, so one test's changes reach no other. The names go in
// unsorted and "bergen" is in lower case on purpose: an order by character codes would put it
// last, after "Oslo", where an order without regard to case puts it second.
std::shared_ptr<RecordStore> ports() {
    auto store = std::make_shared<RecordStore>(2);
    for (const auto& [name, country] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Oslo", "Norway"}, {"bergen", "Norway"}, {"Aarhus", "Denmark"}, {"Berlin", "Germany"}}) {
        RecordStore::Record r;
        // Records put straight into the store must take their key from nextKey and advance it, or
        // two records would share a key.
        r.key = store->nextKey++;
        r.values = {Variant::fromString(name), Variant::fromString(country)};
        store->records.push_back(r);
    }
    return store;
}

// Walks the table in its present order and filter, starting from the first record wherever the
// position was. The loop ends on the first result that is not 0, so the table is left past the
// end.
std::vector<std::string> names(RouteEngineTable& t) {
    std::vector<std::string> out;
    for (auto hr = t.MoveTo(kMoveFirst); hr == 0; hr = t.MoveTo(kMoveNext)) {
        Variant v;
        EXPECT_EQ(t.GetValue(column(0), &v), 0);
        out.push_back(v.toString());
    }
    return out;
}

TEST(RecordTable, WalksSortsAndFiltersWithoutRegardToLetterCase) {
    RecordTable t(ports());
    std::int32_t count = 0;
    ASSERT_EQ(t.GetCount(&count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(names(t), (std::vector<std::string>{"Oslo", "bergen", "Aarhus", "Berlin"}));
    ASSERT_EQ(t.Sort(column(0), 1), 0);
    EXPECT_EQ(names(t), (std::vector<std::string>{"Aarhus", "bergen", "Berlin", "Oslo"}));
    EXPECT_EQ(t.MoveTo(kMoveNext), 1);   // past the end stays past the end
    ASSERT_EQ(t.SetFilter(column(0), Variant::fromString("BER")), 0);
    EXPECT_EQ(names(t), (std::vector<std::string>{"bergen", "Berlin"}));
    // Filters on different columns add up: of "bergen" and "Berlin" only the first is in Norway.
    // The sort set before them holds as well.
    ASSERT_EQ(t.SetFilter(column(1), Variant::fromString("nor")), 0);
    EXPECT_EQ(names(t), (std::vector<std::string>{"bergen"}));
    ASSERT_EQ(t.SetFilter(column(0), Variant::fromString("")), 0);   // the name filter goes, the country's stays
    EXPECT_EQ(names(t), (std::vector<std::string>{"bergen", "Oslo"}));
    EXPECT_EQ(t.SetFilter(column(7), Variant::fromString("x")), com::E_INVALIDARG);
    EXPECT_EQ(t.Sort(Variant::fromString("0"), 1), com::E_INVALIDARG);   // columns are VT_I4
}

TEST(RecordTable, MoveToAndFindReportPastTheEndAndNotFound) {
    RecordTable t(ports());
    // Starts at a value that is no position, so that a call which wrote nothing would show.
    std::int32_t at = -5;
    ASSERT_EQ(t.GetPosition(&at), 0);
    EXPECT_EQ(at, 0);   // a table with records starts on the first
    EXPECT_EQ(t.MoveTo(3), 0);
    ASSERT_EQ(t.GetPosition(&at), 0);
    EXPECT_EQ(at, 3);
    // The four records have positions 0 to 3, so 4 is just past the end: that gives 1, not an
    // error code.
    EXPECT_EQ(t.MoveTo(4), 1);
    EXPECT_EQ(t.MoveTo(-3), com::E_INVALIDARG);
    Variant v;
    EXPECT_EQ(t.GetValue(column(0), &v), com::E_FAIL);   // no current record past the end
    // Find looks from the record after the given one, so -1 starts at the first. It also works
    // while the table stands past the end, and a hit moves the position.
    EXPECT_EQ(t.Find(-1, column(0), Variant::fromString("BERGEN")), 0);
    ASSERT_EQ(t.GetPosition(&at), 0);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(t.Find(-1, column(0), Variant::fromString("Bergen ")), 1);
    // Norway stands in records 0 and 1; after record 1 only Denmark and Germany are left.
    EXPECT_EQ(t.Find(1, column(1), Variant::fromString("Norway")), 1);   // only after record 1
    EXPECT_EQ(t.Find(-1, column(1), Variant::fromString("Norway")), 0);
    EXPECT_EQ(t.GetValue(column(0), nullptr), com::E_POINTER);
}

TEST(RecordTable, RecordsAddedAndDeletedAreSeenByLaterTablesAndReported) {
    auto store = std::make_shared<RecordStore>(3);
    int changes = 0;
    store->changed = [&] { ++changes; };
    {
        RecordTable t(store);
        for (const char* name : {"1", "2", "3"}) {
            ASSERT_EQ(t.AddNew(), 0);
            ASSERT_EQ(t.PutValue(column(0), Variant::fromString(name)), 0);
            ASSERT_EQ(t.PutValue(column(1), Variant::fromInt32(1)), 0);
            ASSERT_EQ(t.Update(), 0);
        }
    }
    // One report for each record added, not one for each value put.
    EXPECT_EQ(changes, 3);
    // The first table is gone by now; the records live in the store that both tables share.
    RecordTable later(store);
    EXPECT_EQ(names(later), (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_EQ(later.MoveTo(1), 0);
    ASSERT_EQ(later.Delete(), 0);   // the record after it becomes current
    Variant v;
    ASSERT_EQ(later.GetValue(column(0), &v), 0);
    EXPECT_EQ(v.toString(), "3");
    ASSERT_EQ(later.Delete(), 0);   // the last: the new last becomes current
    ASSERT_EQ(later.GetValue(column(0), &v), 0);
    EXPECT_EQ(v.toString(), "1");
    ASSERT_EQ(later.Delete(), 0);
    EXPECT_EQ(later.Delete(), com::E_FAIL);
    // Three records added and three deleted make 6; the refused delete on the empty table reports
    // nothing.
    EXPECT_EQ(changes, 6);
    std::int32_t count = -1;
    EXPECT_EQ(RecordTable(store).GetCount(&count), 0);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace orveld::croutes
