// The viewing-group tree: the catalogue's shape and invariants, the values taken from a set, and the
// switching, hint and write-back operations the dialog uses.
#include "chartprogram/presentation/ViewingGroups.h"

#include "chartprogram/presentation/ClassOverrideSets.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace orveld {
namespace {

// Every group below the root with its depth (1 = a top group).
void walk(const TMapViewingGroup& group, int depth, const std::function<void(const TMapViewingGroup&, int)>& visit) {
    // Visits a group before its sub-groups and follows the order of the catalogue, so collected
    // results can be compared in sequence. The starting group itself is not visited.
    for (const TMapViewingGroup& sub : group.SubGroups) {
        visit(sub, depth);
        walk(sub, depth + 1, visit);
    }
}

// Direct children only, in their stored order, so a comparison checks the order of the catalogue
// as well as its content.
std::vector<std::int32_t> numbersOf(const std::vector<TMapViewingGroup>& groups) {
    std::vector<std::int32_t> n;
    for (const auto& g : groups) n.push_back(g.Number);
    return n;
}

std::vector<std::int32_t> codesOf(const TMapViewingGroup& g) {
    std::vector<std::int32_t> c;
    for (const auto& e : g.Elements) c.push_back(e.ClassCode);
    return c;
}

TEST(ViewingGroups, TheCatalogueHasItsShape) {
    TMapViewingGroup root;
    // An empty override table hides and forces nothing, so what follows depends on the catalogue
    // alone.
    BuildViewingGroups(ClassOverrideTable{}, root);
    EXPECT_EQ(root.Number, 0);
    EXPECT_EQ(root.Name, "Viewing Groups");
    EXPECT_EQ(root.Acronyms, "");
    EXPECT_TRUE(root.Elements.empty());
    EXPECT_EQ(numbersOf(root.SubGroups), (std::vector<std::int32_t>{20000, 30000}));
    EXPECT_EQ(root.SubGroups[0].Name, "Standard display");
    EXPECT_EQ(root.SubGroups[1].Name, "Other");

    std::map<int, int> perDepth;
    std::set<std::int32_t> numbers;
    // A multiset keeps duplicates: its size counts every membership, and comparing that with the
    // size of a plain set made from it shows whether a class sits in two groups.
    std::multiset<std::int32_t> members;
    int withSubGroups = 0;
    int withMembers = 0;
    int standard = 0;
    walk(root, 1, [&](const TMapViewingGroup& g, int depth) {
        ++perDepth[depth];
        // The insertion fails for a number already seen. Numbers must be unique because Find, IsOn
        // and the switching calls pick a group by number alone.
        EXPECT_TRUE(numbers.insert(g.Number).second) << g.Number;
        // IsOn(-1) has an answer of its own, so no group may carry that number.
        EXPECT_NE(g.Number, -1);
        // Comparing the two empty() results for inequality also rules out a group with neither
        // members nor sub-groups. IsOn relies on the split: it judges a group either by its
        // members or by its sub-groups.
        EXPECT_NE(g.Elements.empty(), g.SubGroups.empty()) << g.Number;   // members or sub-groups, never both
        if (!g.SubGroups.empty()) {
            ++withSubGroups;
            EXPECT_EQ(g.Acronyms, "") << g.Number;
        } else {
            ++withMembers;
            EXPECT_LE(g.Elements.size(), 14u) << g.Number;
        }
        if (g.Number >= 20000 && g.Number < 30000) {
            ++standard;
            EXPECT_LE(g.Number, 28020);
        } else {
            EXPECT_GE(g.Number, 30000);
            EXPECT_LE(g.Number, 38030);
        }
        for (const auto& e : g.Elements) {
            members.insert(e.ClassCode);
            // Positions in the override table start at 1 and 0 means the code is not there. A
            // member without a position would have no entry to read its value from or write it
            // back to.
            EXPECT_NE(ClassOverridePosition(e.ClassCode), 0) << e.ClassCode;
            EXPECT_FALSE(e.Changed);
        }
    });
    // The totals must agree with each other: 2 + 14 + 45 + 9 groups by depth make 70, and so do 16
    // with sub-groups and 54 with members. Adding a group to the catalogue means changing several
    // of these numbers together.
    EXPECT_EQ(numbers.size(), 70u);
    EXPECT_EQ(standard, 39);
    EXPECT_EQ(perDepth, (std::map<int, int>{{1, 2}, {2, 14}, {3, 45}, {4, 9}}));
    EXPECT_EQ(withSubGroups, 16);
    EXPECT_EQ(withMembers, 54);
    EXPECT_EQ(members.size(), 159u);
    EXPECT_EQ(std::set<std::int32_t>(members.begin(), members.end()).size(), 159u);   // no class in two groups

    // The 68 classes of the override table that no group holds.
    std::vector<std::int32_t> none;
    // Walks the table by position, from 1 up to and including the count. The result is compared as
    // a sequence, so the expected codes below must stand in table order: 33 listed singly, 13 from
    // 300 to 312 and 22 more make 68.
    for (int p = 1; p <= kClassOverrideCount; ++p)
        if (!members.count(ClassOverrideCode(p))) none.push_back(ClassOverrideCode(p));
    std::vector<std::int32_t> expected = {11, 20, 21, 22, 23, 30, 34, 36, 42, 43, 45, 46, 57, 65, 66, 71, 79, 84, 86, 87,
                                          89, 90, 92, 93, 94, 95, 98, 122, 128, 129, 153, 154, 159};
    for (std::int32_t c = 300; c <= 312; ++c) expected.push_back(c);
    for (std::int32_t c : {400, 401, 402, 504, 17002, 17003, 17006, 17009, 17011, 17012, 17016, 17017, 17018, 17050, 17056,
                           17058, 17060, 17061, 53351, 53352, 53354, 53355})
        expected.push_back(c);
    EXPECT_EQ(none, expected);
    EXPECT_EQ(none.size(), 68u);
}

TEST(ViewingGroups, CatalogueOrderNamesAndMembers) {
    TMapViewingGroup root;
    BuildViewingGroups(ClassOverrideTable{}, root);
    // The order is the catalogue's own and not ascending: 28020 comes before 28010, and 26260
    // before 26250. Sorting the groups by number would break this.
    EXPECT_EQ(numbersOf(root.Find(28000)->SubGroups), (std::vector<std::int32_t>{28020, 28010}));
    EXPECT_EQ(numbersOf(root.Find(26200)->SubGroups), (std::vector<std::int32_t>{26210, 26220, 26240, 26260, 26250}));
    EXPECT_EQ(numbersOf(root.Find(32400)->SubGroups), (std::vector<std::int32_t>{32410, 32430, 32440, 32460}));
    const TMapViewingGroup* geo = root.Find(21060);
    ASSERT_NE(geo, nullptr);
    EXPECT_EQ(geo->Acronyms, "LNDRGN, SEAARE");
    // Three classes but only two acronyms: the acronym text belongs to the group and need not have
    // an entry for each member.
    EXPECT_EQ(codesOf(*geo), (std::vector<std::int32_t>{73, 119, 53358}));
    EXPECT_EQ(geo->Elements[1].Description, "Sea area/named water area");
    const TMapViewingGroup* unknown = root.Find(21010);
    ASSERT_NE(unknown, nullptr);
    ASSERT_EQ(unknown->Elements.size(), 1u);
    EXPECT_EQ(unknown->Elements[0].ClassCode, 54000);
    EXPECT_EQ(unknown->Elements[0].Description, "Unknwown (54000)");
    // Names repeat; numbers find the right group.
    EXPECT_EQ(root.Find(28000)->Name, "Services");
    EXPECT_EQ(root.Find(38000)->Name, "Services");
    EXPECT_EQ(numbersOf(root.Find(38000)->SubGroups), (std::vector<std::int32_t>{38010, 38030}));
    EXPECT_EQ(root.Find(21000)->Name, "General information");
    EXPECT_EQ(root.Find(31000)->Name, "General information");
    EXPECT_EQ(codesOf(*root.Find(25010)).size(), 13u);
    EXPECT_EQ(codesOf(*root.Find(32050)).size(), 14u);
    EXPECT_EQ(root.Find(33050)->Acronyms, "T_HMON, T_MHMN, T_TIMS");
    EXPECT_EQ(root.Find(12345), nullptr);
}

TEST(ViewingGroups, MembersTakeTheSetsValuesAndABuildReplacesTheTree) {
    ClassOverrideTable set;
    ClassOverrideEntry(set, 161) = -1;
    ClassOverrideEntry(set, 75) = 1;
    ClassOverrideEntry(set, 42) = -1;   // in no group
    // Starts with a number, a name, a member and a sub-group that are not in the catalogue. If the
    // build only appended to the tree, they would survive and the checks below would fail.
    TMapViewingGroup root(99, "old", "OLD");
    root.Elements.push_back({1, "x", 1, true});
    root.SubGroups.emplace_back(5, "sub", "");
    BuildViewingGroups(set, root);
    EXPECT_EQ(root.Number, 0);
    EXPECT_EQ(root.Name, "Viewing Groups");
    EXPECT_EQ(root.Acronyms, "");
    EXPECT_TRUE(root.Elements.empty());
    EXPECT_EQ(numbersOf(root.SubGroups), (std::vector<std::int32_t>{20000, 30000}));
    const TMapViewingGroup* lanes = root.Find(26260);
    EXPECT_EQ(lanes->Elements[0].ClassCode, 161);
    // Values are taken class by class: 161 is hidden while 162 in the same group stays at 0.
    EXPECT_EQ(lanes->Elements[0].Value, -1);
    EXPECT_EQ(lanes->Elements[1].ClassCode, 162);
    EXPECT_EQ(lanes->Elements[1].Value, 0);
    EXPECT_EQ(root.Find(27070)->Elements[0].Value, 1);

    // The same set again gives the same tree.
    TMapViewingGroup again;
    BuildViewingGroups(set, again);
    // Flattens both trees into rows, one for each member, so that one comparison covers group,
    // name, description, value and the changed mark in order. Groups of groups add no rows of
    // their own.
    std::vector<std::tuple<std::int32_t, std::string, std::string, std::int32_t, bool>> a, b;
    walk(root, 1, [&](const TMapViewingGroup& g, int) {
        for (const auto& e : g.Elements) a.emplace_back(g.Number, g.Name, e.Description, e.Value, e.Changed);
    });
    walk(again, 1, [&](const TMapViewingGroup& g, int) {
        for (const auto& e : g.Elements) b.emplace_back(g.Number, g.Name, e.Description, e.Value, e.Changed);
    });
    EXPECT_EQ(a, b);
}

TEST(ViewingGroups, OnAndOffFollowTheMembersAndTheSubGroups) {
    TMapViewingGroup root;
    BuildViewingGroups(ClassOverrideTable{}, root);
    // -1 answers true on a fresh tree although no group has that number, whereas an unknown number
    // such as 12345 answers false.
    EXPECT_TRUE(root.IsOn(-1));
    EXPECT_TRUE(root.IsOn(26000));
    EXPECT_FALSE(root.IsOn(12345));   // found nowhere

    // A group with members is on while any member is not hidden.
    root.SwitchOff(27010);
    EXPECT_FALSE(root.IsOn(27010));
    TMapViewingGroup* buoys = root.Find(27010);
    // A single member at 1 among members at -1 is enough to turn the group on again. The value is
    // set directly, without SwitchOn, which would have changed all the members.
    buoys->Elements[3].Value = 1;
    EXPECT_TRUE(root.IsOn(27010));
    // Puts the group back to fully hidden, which the checks on its parents need.
    buoys->Elements[3].Value = -1;

    // A group of groups is off as soon as one sub-group is off.
    EXPECT_FALSE(root.IsOn(27000));
    EXPECT_FALSE(root.IsOn(20000));
    EXPECT_TRUE(root.IsOn(30000));
    EXPECT_TRUE(root.IsOn(27020));

    // Off for a top group hides every class below it; on gives them 0, also where a class was shown by force.
    root.Find(27070)->Elements[0].Value = 1;
    root.SwitchOff(20000);
    // Counts the members seen, because the checks inside the walk would also pass if it visited
    // nothing.
    int members = 0;
    walk(*root.Find(20000), 2, [&](const TMapViewingGroup& g, int) {
        EXPECT_FALSE(root.IsOn(g.Number)) << g.Number;
        for (const auto& e : g.Elements) {
            EXPECT_EQ(e.Value, -1);
            // The mark is what WriteChanges goes by, so switching a top group must set it on every
            // member below and not just on the group.
            EXPECT_TRUE(e.Changed);
            ++members;
        }
    });
    EXPECT_GT(members, 0);
    root.SwitchOn(20000);
    walk(*root.Find(20000), 2, [&](const TMapViewingGroup& g, int) {
        EXPECT_TRUE(root.IsOn(g.Number)) << g.Number;
        for (const auto& e : g.Elements) EXPECT_EQ(e.Value, 0);
    });
    // "Other" was never touched.
    walk(*root.Find(30000), 2, [&](const TMapViewingGroup& g, int) {
        // A mark here would write classes back that the user never switched.
        for (const auto& e : g.Elements) EXPECT_FALSE(e.Changed);
    });
    root.SwitchOn(12345);   // no such group: nothing
}

TEST(ViewingGroups, HintsAreTheAcronymTexts) {
    TMapViewingGroup root;
    BuildViewingGroups(ClassOverrideTable{}, root);
    EXPECT_EQ(root.GetHint(27070), "LIGHTS");
    // The hint is the acronym text stored with the group: this one has 13 member classes but 8
    // entries, some of them standing for a family, such as TSSxxx.
    EXPECT_EQ(root.GetHint(25010), "DWRTxx, ISTZNE, NAVLNE, PRCARE, TSELNE, TSSxxx, TSEZNE, TWRTPT");
    EXPECT_EQ(root.GetHint(27000), "");   // a group of groups
    // An unknown number gives the same empty text as a group of groups, so a caller can ask for a
    // hint without looking the group up first.
    EXPECT_EQ(root.GetHint(12345), "");
    EXPECT_EQ(root.GetHint(-1), "");
}

TEST(ViewingGroups, OnlyChangedMembersAreWrittenBack) {
    ClassOverrideTable set;
    ClassOverrideEntry(set, 75) = 1;    // "Light", left alone
    ClassOverrideEntry(set, 42) = -1;   // in no group
    ClassOverrideEntry(set, 14) = 1;    // a buoy, shown by force
    TMapViewingGroup root;
    BuildViewingGroups(set, root);
    root.SwitchOff(27010);
    // The target starts as a copy of the source set, so any entry that differs afterwards was
    // written by WriteChanges.
    ClassOverrideTable target = set;
    root.WriteChanges(target);
    // Class 14 goes from the forced 1 to -1 like the rest of its group: switching off makes no
    // exception for a class shown by force.
    for (std::int32_t code : {14, 15, 16, 17, 18, 19, 76, 17004}) EXPECT_EQ(GetClassOverride(target, code), -1) << code;
    // The forced 75 lies in a group that was not switched, and 42 lies in no group at all. Both
    // must come through the write-back as they were, so the tree may not simply overwrite the
    // whole table.
    EXPECT_EQ(GetClassOverride(target, 75), 1);
    EXPECT_EQ(GetClassOverride(target, 42), -1);
    EXPECT_EQ(target.Spare, set.Spare);
    root.SwitchOn(27010);
    // The target now holds -1 for class 14, so the second write must carry the 0 over. A member
    // that is switched on again therefore still counts as changed, and it ends at 0 and not at its
    // first value of 1.
    root.WriteChanges(target);
    EXPECT_EQ(GetClassOverride(target, 14), 0);
}

}  // namespace
}  // namespace orveld
