// The class override table as the presentation settings use it: positions of the class list, the spare
// slot for codes outside it, the queries, the file keys of each position and the five stored sets.
#include "chartprogram/presentation/ClassOverrideSets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orveld {
namespace {

// Writes a distinct value into one position only, through the code of that position.
ClassOverrideTable onlyAt(std::int32_t code, std::int32_t value) {
    ClassOverrideTable t;
    ClassOverrideEntry(t, code) = value;
    return t;
}

TEST(ClassOverrideSets, EachCodeOfTheListReadsItsOwnPosition) {
    const std::pair<std::int32_t, int> cases[] = {
        {1, 1},       {163, 163},   {300, 164},   {312, 176},   {400, 177},   {402, 179},
        {500, 180},   {504, 184},   {17000, 185}, {17018, 203}, {17050, 204}, {17065, 219},
        {53351, 220}, {53355, 224}, {53357, 225}, {53358, 226}, {54000, 227},
    };
    for (const auto& [code, position] : cases) {
        EXPECT_EQ(ClassOverridePosition(code), position) << code;
        const ClassOverrideTable t = onlyAt(code, position);   // the value names the position
        EXPECT_EQ(t.entries[static_cast<std::size_t>(position - 1)], position) << code;
        EXPECT_EQ(GetClassOverride(t, code), position) << code;
        EXPECT_EQ(ClassOverrideCode(position), code);
    }
}

TEST(ClassOverrideSets, CodesOutsideTheListReadZeroAndWriteOnlyTheSpareSlot) {
    for (std::int32_t code : {0, -1, 164, 299, 313, 17019, 17049, 17066, 53356, 54001}) {
        ClassOverrideTable t;
        ClassOverrideEntry(t, 3) = 1;   // something set beforehand must stay
        ClassOverrideEntry(t, code) = -1;
        EXPECT_EQ(GetClassOverride(t, code), 0) << code;
        EXPECT_EQ(t.Spare, -1) << code;
        int nonZero = 0;
        for (std::int32_t v : t.entries) nonZero += v != 0;
        EXPECT_EQ(nonZero, 1) << code;
        EXPECT_EQ(GetClassOverride(t, 3), 1) << code;
    }
    // 53356 lies between two classes of the engine's own and belongs to neither.
    ClassOverrideTable t;
    ClassOverrideEntry(t, 53356) = -1;
    EXPECT_FALSE(AnyClassOverrideSet(t));
    EXPECT_EQ(GetClassOverride(t, 53355), 0);
    EXPECT_EQ(GetClassOverride(t, 53357), 0);
}

TEST(ClassOverrideSets, NewClearedAndFirstOrLastPositionSet) {
    ClassOverrideTable fresh;
    for (int p = 1; p <= kClassOverrideCount; ++p) EXPECT_EQ(GetClassOverride(fresh, ClassOverrideCode(p)), 0);
    EXPECT_FALSE(AnyClassOverrideSet(fresh));
    EXPECT_TRUE(AnyClassOverrideSet(onlyAt(54000, -1)));
    EXPECT_TRUE(AnyClassOverrideSet(onlyAt(1, -1)));
    ClassOverrideTable t = onlyAt(75, 1);
    ClearClassOverrides(t);
    EXPECT_FALSE(AnyClassOverrideSet(t));
}

TEST(ClassOverrideSets, ValuesAreStoredUnclampedAndCopiesAreIndependent) {
    ClassOverrideTable t = onlyAt(42, 5);
    EXPECT_EQ(GetClassOverride(t, 42), 5);
    const ClassOverrideTable copy = t;
    ClearClassOverrides(t);
    EXPECT_EQ(GetClassOverride(copy, 42), 5);
    EXPECT_EQ(GetClassOverride(t, 42), 0);
}

TEST(ClassOverrideSets, KeysAreSpelledAsTheFileHoldsThem) {
    const std::pair<int, const char*> cases[] = {
        {1, "ADMARE"},   {136, "TS_PRH"}, {140, "T_HMON"}, {163, "NEWOBJ"}, {164, "M_ACCY"}, {176, "M_VDAT"},
        {177, "C_AGGR"}, {180, "_AREAS"}, {184, "_TEXTS"}, {185, "achbrt"}, {203, "m_nsys"}, {204, "notmrk"},
        {219, "trnbsn"}, {220, "region"}, {221, "_water"}, {224, "sl_cov"}, {226, "rivadm"}, {227, "unkobj"},
    };
    for (const auto& [position, key] : cases) EXPECT_EQ(ClassOverrideKey(position), key) << position;
    EXPECT_EQ(ClassOverrideKey(0), "");
    EXPECT_EQ(ClassOverrideKey(228), "");
    EXPECT_EQ(ClassOverrideCode(0), 0);

    // 227 keys; told apart without regard to case they are 208: the 19 Inland ENC repeats fall together with
    // the S-57 class they repeat.
    std::set<std::string> exact;
    std::set<std::string> caseBlind;
    for (int p = 1; p <= kClassOverrideCount; ++p) {
        std::string key(ClassOverrideKey(p));
        exact.insert(key);
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        caseBlind.insert(key);
    }
    EXPECT_EQ(exact.size(), 227u);
    EXPECT_EQ(caseBlind.size(), 208u);
}

TEST(ClassOverrideSets, FiveStoredSetsStartClearedAndReset) {
    resetClassOverrideSetsForTesting();
    auto& sets = ClassOverrideSets();
    ASSERT_EQ(sets.size(), 5u);
    for (const auto& s : sets) EXPECT_FALSE(AnyClassOverrideSet(s));
    ClassOverrideEntry(sets[4], 75) = -1;
    EXPECT_EQ(GetClassOverride(ClassOverrideSets()[4], 75), -1);   // one instance
    resetClassOverrideSetsForTesting();
    EXPECT_FALSE(AnyClassOverrideSet(sets[4]));
}

}  // namespace
}  // namespace orveld
