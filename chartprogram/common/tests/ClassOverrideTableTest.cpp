// The class override table: positions of the class list, the spare slot for other codes, the queries.
#include "chartprogram/common/ClassOverrideTable.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(ClassOverrideTableTest, PositionsOfTheClassList)
{
    const std::pair<std::int32_t, int> cases[] = {
        {1, 1},       {163, 163},   {164, 0},     {299, 0},     {300, 164},   {312, 176},   {313, 0},     {400, 177},
        {402, 179},   {403, 0},     {500, 180},   {504, 184},   {505, 0},     {17000, 185}, {17018, 203}, {17019, 0},
        {17050, 204}, {17065, 219}, {17066, 0},   {53351, 220}, {53355, 224}, {53356, 0},   {53357, 225}, {53358, 226},
        {53359, 0},   {54000, 227}, {54001, 0},   {0, 0},       {-1, 0},
    };
    for (const auto& [code, position] : cases) EXPECT_EQ(ClassOverridePosition(code), position) << code;
}

TEST(ClassOverrideTableTest, EntriesSpareAndQueries)
{
    ClassOverrideTable t;
    EXPECT_FALSE(AnyClassOverrideSet(t));
    ClassOverrideEntry(t, 999) = -1;   // outside the list: the spare slot
    EXPECT_EQ(t.Spare, -1);
    EXPECT_EQ(GetClassOverride(t, 999), 0);
    EXPECT_FALSE(AnyClassOverrideSet(t));
    ClassOverrideEntry(t, 54000) = 1;
    EXPECT_EQ(GetClassOverride(t, 54000), 1);
    EXPECT_EQ(t.entries[226], 1);
    EXPECT_TRUE(AnyClassOverrideSet(t));
    const ClassOverrideTable copy = t;   // copied whole, the spare slot too
    EXPECT_EQ(copy.Spare, -1);
    ClearClassOverrides(t);
    EXPECT_FALSE(AnyClassOverrideSet(t));
    EXPECT_EQ(t.Spare, -1);
}

}  // namespace
}  // namespace orveld
