// The AIS target list: membership, order, texts, the in-place refresh of a scrolled list and clicks.
#include "TargetWindowTestSupport.h"

#include "chartprogram/targets/AisTargetList.h"

#include <cmath>
#include <limits>
#include <random>

namespace orveld {
namespace {

using namespace testsupport;

// Checks the target list on two levels. CompareListEntries and AisListCells are called directly on
// records built by entry(), which need neither a table nor a window. The model is driven through
// the AisTargetListTest fixture: a test puts targets into w.table, calls RebuildList or
// RefreshList, and reads the outcome from Entries, Rows and Caption. Changes to the table, the
// host switches or the clock are therefore followed by one of those calls before anything is
// checked. Grid rows passed to GridMouseDown count the title as row 0, so grid row 1 is Rows[0].
AisListEntry entry(const char* name, float distance = 1.0f, float tcpa = 1023.0f, float cpa = 1023.0f) {
    AisListEntry e;
    CopyText(e.record.name, name);
    e.record.distance = distance;
    e.record.tcpa = tcpa;
    e.record.cpa = cpa;
    return e;
}

// Column 3 puts times still ahead first, soonest at the top, so 5 comes before 12. The 1023 entry
// follows them, then past times with the most recent first (-1 before -8), and exactly 0 goes
// last. A plain numeric sort would start with -8.
TEST(AisListOrder, CpaTimeOrder) {
    std::vector<AisListEntry> v;
    for (float t : {0.0f, -8.0f, 1023.0f, -1.0f, 12.0f, 5.0f}) v.push_back(entry("X", 1, t, 0.5f));
    std::sort(v.begin(), v.end(), [](const AisListEntry& a, const AisListEntry& b) { return CompareListEntries(a, b, 3); });
    std::vector<float> order;
    for (const auto& e : v) order.push_back(e.record.tcpa);
    EXPECT_EQ(order, (std::vector<float>{5, 12, 1023, -1, -8, 0}));
}

// Column 2 orders by CPA distance, but the sign of the time goes first. E (0.5) and C (2.0) lie
// ahead and lead, then D with 1023. A has passed (time -3) and follows them despite its 0.1, and B
// with time 0 ends the list although its distance is the smallest.
TEST(AisListOrder, CpaDistanceOrderAndNames) {
    std::vector<AisListEntry> v = {entry("A", 1, -3, 0.1f), entry("B", 1, 0, 0.0f), entry("C", 1, 4, 2.0f),
                                   entry("D", 1, 1023, 1023), entry("E", 1, 9, 0.5f)};
    std::sort(v.begin(), v.end(), [](const AisListEntry& a, const AisListEntry& b) { return CompareListEntries(a, b, 2); });
    std::string names;
    for (const auto& e : v) names += e.record.name[0];
    EXPECT_EQ(names, "ECDAB");

    // Case is ignored: by character code "alpha" would come after "BRAVO". An opening bracket
    // would also sort before the letters, yet the placeholder has to follow ZULU.
    EXPECT_TRUE(CompareListEntries(entry("alpha"), entry("BRAVO"), 0));
    EXPECT_FALSE(CompareListEntries(entry("(MMSI: 1)"), entry("ZULU"), 0));
    EXPECT_TRUE(CompareListEntries(entry("ZULU"), entry("(MMSI: 1)"), 0));
    EXPECT_FALSE(CompareListEntries(entry("(MMSI: 1)"), entry("(MMSI: 2)"), 0));
    // Both directions are false, so names differing only in case are equivalent and neither may be
    // relied on to come first.
    EXPECT_FALSE(CompareListEntries(entry("Same"), entry("SAME"), 0));
    EXPECT_FALSE(CompareListEntries(entry("SAME"), entry("Same"), 0));
}

// A strict weak order for every column, NaN and infinities included: irreflexive, and equivalence is
// transitive (checked over all triples of a mixed set).
TEST(AisListOrder, StrictWeakOrderWithNaN) {
    // With a bare < on floats, NaN would be equivalent to both -5 and 5 while -5 is less than 5.
    // That breaks the transitivity of equivalence, and std::sort has undefined behaviour with such
    // a comparison.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {nan, 0.0f, -0.0f, -5.0f, 5.0f, 1023.0f, inf, -inf};
    std::vector<AisListEntry> set;
    // Eight values times three CPA distances, plus the NAMED record, make 25 entries, or 15625
    // triples for each column. The shared name "(P)" gives column 0 many ties.
    for (float a : values)
        for (float b : {nan, 1.0f, 1023.0f}) set.push_back(entry("(P)", a, a, b));
    set.push_back(entry("NAMED", nan, nan, nan));
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        const auto less = [column](const AisListEntry& a, const AisListEntry& b) { return CompareListEntries(a, b, column); };
        for (const auto& a : set) {
            EXPECT_FALSE(less(a, a));
            for (const auto& b : set) {
                if (less(a, b)) {
                    EXPECT_FALSE(less(b, a));
                }
                for (const auto& c : set) {
                    if (less(a, b) && less(b, c)) {
                        EXPECT_TRUE(less(a, c));
                    }
                    const bool ab = !less(a, b) && !less(b, a);
                    const bool bc = !less(b, c) && !less(c, b);
                    const bool ac = !less(a, c) && !less(c, a);
                    if (ab && bc) {
                        EXPECT_TRUE(ac);
                    }
                }
            }
        }
        std::vector<AisListEntry> shuffled = set;
        // The fixed seed keeps the generator's sequence the same from run to run, so a failure can
        // be repeated.
        std::mt19937 rng(7);
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        std::sort(shuffled.begin(), shuffled.end(), less);
        EXPECT_TRUE(std::is_sorted(shuffled.begin(), shuffled.end(), less));
    }
}

TEST(AisListCells, Texts) {
    struct Case {
        float tcpa;
        const char* time;
    };
    // The unit follows from the unrounded time: 99.97 stays in minutes though it prints as 100.0,
    // while 150 / 60 gives 2.5 hr. The value -3.25 is an exact binary tie and has to print as
    // -3.2, not -3.3.
    const Case cases[] = {{150, "2.5 hr"}, {-120, "-2.0 hr"}, {99.97f, "100.0 min"}, {0, "0.0 min"}, {-3.25f, "-3.2 min"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const auto cells = AisListCells(entry("NAME", 2.345f, c.tcpa, 0.126f));
        EXPECT_EQ(cells[0], "NAME");
        EXPECT_EQ(cells[1], "2.35 Nm");
        EXPECT_EQ(cells[2], "0.13 Nm");
        EXPECT_EQ(cells[3], c.time);
    }
    // A distance of -1 reads as lost. The CPA cell is blank here although the record still holds
    // 0.1.
    auto cells = AisListCells(entry("N", -1.0f, 1023.0f, 0.1f));
    EXPECT_EQ(cells[1], "(lost)");
    EXPECT_EQ(cells[2], "");
    EXPECT_EQ(cells[3], "");
    // A CPA distance of 1023 blanks its own cell even when a time of 5 minutes is present.
    cells = AisListCells(entry("N", 1.0f, 5.0f, 1023.0f));
    EXPECT_EQ(cells[2], "");
}

class AisTargetListTest : public TargetWindowFixture {
protected:
    void SetUp() override {
        TargetWindowFixture::SetUp();
        AisTargetListContext c;
        c.table = &w.table;
        c.env = &w.env;
        c.host = &host;
        // The clock is read through the fixture at each call, so a test ages the list just by
        // adding to nowDays.
        c.now = [this] { return nowDays; };
        list = std::make_unique<AisTargetListModel>(c);
        w.env.dialog = &dialog;
    }
    std::unique_ptr<AisTargetListModel> list;
    FakeDialog dialog;
    // The fraction .5 is noon, which is where the 12:00 in the scrolled list's caption comes from.
    double nowDays = 46000.5;
};

TEST_F(AisTargetListTest, MembershipPlaceholdersAndCaption) {
    list->RebuildList();
    EXPECT_TRUE(list->Entries.empty());
    EXPECT_EQ(list->Caption, "AIS Target List");

    Arpa_typ& a = put(0, kTargetAisVessel, 257000001);
    a.distance = 3.0f;
    Arpa_typ& b = put(1, kTargetAisVessel, 257000002);
    CopyText(b.name, "BRAVO");
    b.distance = 2.0f;
    Arpa_typ& ttm = put(2, kTargetRadar, 1002);             // from TTM: no heading, never listed
    ttm.distance = 1.0f;
    Arpa_typ& radar = put(3, kTargetRadar, 1003);           // carries a heading: listed
    radar.heading10 = 1800;
    radar.distance = 4.0f;
    Arpa_typ& radar2 = put(4, kTargetRadar, 3004);
    radar2.heading10 = 1800;
    radar2.static_data.sd_mmsi = 244000004;
    radar2.distance = 5.0f;
    put(5, kTargetAisStation, 992000005);
    put(6, kTargetSimulated, 6);
    put(7, kTargetProprietary, 9007);
    list->SortColumn = 0;
    list->RebuildList();
    // Eight targets were put and four are listed: both vessels and the two radar targets with a
    // heading. The station, the simulated and the proprietary target stay out.
    ASSERT_EQ(list->Rows.size(), 3u + 1u);
    // A radar target without name and MMSI is named by its id, which sorts among the names; the
    // "(MMSI: ...)" placeholders come after every name.
    EXPECT_EQ(list->Rows[0][0], "1003");
    EXPECT_EQ(list->Rows[1][0], "BRAVO");
    // The order of the two placeholders is left open, so they are sorted here before comparing.
    std::vector<std::string> rest = {list->Rows[2][0], list->Rows[3][0]};
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"(MMSI: 244000004)", "(MMSI: 257000001)"}));

    // Without both ARPA switches the rows of 1003 and 3004 go and the two vessels remain;
    // switching AIS off then empties the list.
    host.arpa1 = false;
    host.arpa2 = false;
    list->RebuildList();
    EXPECT_EQ(list->Entries.size(), 2u);
    host.ais = false;
    list->RebuildList();
    EXPECT_TRUE(list->Entries.empty());
}

TEST_F(AisTargetListTest, ScrolledListKeepsItsRowsForThreeMinutes) {
    for (int i = 0; i < 4; ++i) {
        Arpa_typ& r = put(i, kTargetAisVessel, 257000100 + i);
        r.distance = 1.0f + i;
    }
    list->RebuildList();
    ASSERT_EQ(list->Entries.size(), 4u);
    // The mariner scrolls; a target goes and one comes; the first moves away.
    list->GridTopLeftChanged(3);
    w.table.Release(1);
    put(9, kTargetAisVessel, 257000999).distance = 0.5f;
    w.table[0].distance = 9.0f;
    nowDays += 10.0 / 86400;
    // While scrolled, the refresh updates rows in place: slot 0 shows its new 9.00 but stays
    // first, the released slot 1 keeps its row as lost, and the new slot 9 is not added.
    list->RefreshList();
    EXPECT_FALSE(list->ListSorted);
    ASSERT_EQ(list->Entries.size(), 4u);
    EXPECT_EQ(list->Rows[0][1], "9.00 Nm");
    EXPECT_EQ(list->Rows[1][1], "(lost)");
    EXPECT_EQ(list->Caption, "AIS Target List (targets tracked at 12:00)");
    nowDays += 169.0 / 86400;   // 179 s since the last action
    list->RefreshList();
    EXPECT_EQ(list->Entries.size(), 4u);
    nowDays += 1.0 / 86400;     // 180 s
    list->RefreshList();
    EXPECT_TRUE(list->ListSorted);
    EXPECT_EQ(list->TopRow, 1);
    // Still four entries, but different ones: slot 1 is gone and slot 9 has come in, first with
    // its 0.5.
    ASSERT_EQ(list->Entries.size(), 4u);
    EXPECT_EQ(list->Rows[0][1], "0.50 Nm");
    EXPECT_EQ(list->Caption, "AIS Target List");
}

TEST_F(AisTargetListTest, ClicksSelectShowAndCentre) {
    Arpa_typ& near = put(0, kTargetAisVessel, 257000001);
    near.distance = 1.0f;
    near.pos = GeoPoint{deg2nrm(10.0), deg2nrm(59.0)};
    Arpa_typ& far = put(1, kTargetAisVessel, 257000002);
    far.distance = 2.0f;
    far.pos = GeoPoint{deg2nrm(11.0), deg2nrm(60.0)};
    // Only the target at 59 degrees counts as visible, so a click on the one at 60 has to centre
    // the chart.
    host.visible = [](GeoPoint p) { return p.y < deg2nrm(59.5); };
    list->RebuildList();

    EXPECT_EQ(list->GridMouseDown(1, 0, ListMouseButton::Left), -1);
    // SelectedTarget holds the table slot, not the grid row: row 1 selects slot 0.
    EXPECT_EQ(w.table.SelectedTarget, 0);
    EXPECT_EQ(dialog.showCalls, 1);
    EXPECT_TRUE(host.centredOn.empty());
    EXPECT_EQ(list->GridMouseDown(2, 0, ListMouseButton::Left), -1);
    EXPECT_EQ(w.table.SelectedTarget, 1);
    ASSERT_EQ(host.centredOn.size(), 1u);
    EXPECT_EQ(host.centredOn[0], far.pos);
    EXPECT_EQ(host.autoReleased, 1);
    // A right click selects the target too, but returns 1 where the left click gave -1.
    EXPECT_EQ(list->GridMouseDown(1, 2, ListMouseButton::Right), 1);
    EXPECT_EQ(w.table.SelectedTarget, 0);
    EXPECT_EQ(host.centredOn.size(), 1u);
    EXPECT_EQ(list->GridMouseDown(2, 0, ListMouseButton::Middle), -1);

    // A row whose target left the table, and rows without an entry, do nothing.
    w.table.Release(0);
    w.table.SelectedTarget = -1;
    EXPECT_EQ(list->GridMouseDown(1, 0, ListMouseButton::Right), -1);
    EXPECT_EQ(list->GridMouseDown(3, 0, ListMouseButton::Left), -1);
    EXPECT_EQ(w.table.SelectedTarget, -1);
    // A title click sorts by that column and rebuilds.
    list->GridMouseDown(0, 3, ListMouseButton::Left);
    EXPECT_EQ(list->SortColumn, 3);
    EXPECT_EQ(list->Entries.size(), 1u);
    EXPECT_GE(host.activity, 6);
}

TEST_F(AisTargetListTest, CompareUsesTheProgramListsColumn) {
    list->MakeProgramList();
    list->SortColumn = 1;
    // The two-argument form takes its column from the program's list. The same pair compares true
    // by distance (1 before 2) and false by name (B before A).
    EXPECT_TRUE(CompareListEntries(entry("B", 1), entry("A", 2)));
    list->SortColumn = 0;
    EXPECT_FALSE(CompareListEntries(entry("B", 1), entry("A", 2)));
}

}  // namespace
}  // namespace orveld
