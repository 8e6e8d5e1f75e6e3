// The program-wide table of localised texts: its 65 entries, which take line breaks, and the lookup by name.
#include "chartprogram/common/LanguageTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orveld {
namespace {

// The table is shared by the whole program, so it is reset after each test; otherwise the text set
// for AuxText 9 would still be there when a repeated run expects it empty.
class LanguageTextsTest : public ::testing::Test {
protected:
    void TearDown() override { resetLanguageTextsForTesting(); }
};

TEST_F(LanguageTextsTest, SixtyFiveEntriesOfWhichTwoAreNeverNamed) {
    std::set<std::pair<std::string, std::string>> names;
    int unnamed = 0;
    for (const LanguageTextName& n : LanguageTextNames()) {
        // An empty section alone marks an entry as unnamed. The set refuses a repeated pair of
        // section and key, so 63 names and 2 unnamed entries make up the 65.
        if (n.section.empty()) ++unnamed;
        else EXPECT_TRUE(names.insert({std::string(n.section), std::string(n.key)}).second) << n.section << " " << n.key;
    }
    EXPECT_EQ(unnamed, 2);
    EXPECT_EQ(names.size(), 63u);
    EXPECT_EQ(LanguageTextIndex("AuxText", "30"), -1);   // there is no such key
    // The unnamed entries have an empty section too, yet an empty name must not find them.
    EXPECT_EQ(LanguageTextIndex("", ""), -1);
}

TEST_F(LanguageTextsTest, TheLineBreakEntriesAreTheFirstFiftyTwo) {
    // Notice, ArpaDlg, AuxText 1..39, BtnHint 23/23b and PraduSync 1 take line breaks; the rest keep "|".
    for (const auto& [section, key] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Notice", "6"}, {"ArpaDlg", "1c"}, {"AuxText", "5"}, {"AuxText", "39"}, {"BtnHint", "23b"}, {"PraduSync", "1"}})
        EXPECT_LT(LanguageTextIndex(section, key), kLanguageTextLineBreakEntries) << section << key;
    // Position decides, not the section: PraduSync 1 lies before the boundary and PraduSync 2
    // behind it, and AuxText is split likewise between 39 and 40.
    for (const auto& [section, key] : std::initializer_list<std::pair<const char*, const char*>>{
             {"PraduSync", "2"}, {"PraduSync", "9"}, {"AuxText", "40"}, {"AuxText", "42"}, {"ListDlg", "10a"}, {"ListDlg", "10b"}})
        EXPECT_GE(LanguageTextIndex(section, key), kLanguageTextLineBreakEntries) << section << key;
}

TEST_F(LanguageTextsTest, SetAndReadByName) {
    EXPECT_EQ(LanguageText("AuxText", "9"), "");
    EXPECT_TRUE(SetLanguageText("AuxText", "9", "Delete the selected route?"));
    EXPECT_EQ(LanguageText("AuxText", "9"), "Delete the selected route?");
    EXPECT_FALSE(SetLanguageText("AuxText", "30", "x"));
    // An unknown name reads as empty, just like an entry not yet set, so the text alone cannot
    // tell the two apart.
    EXPECT_EQ(LanguageText("Nowhere", "1"), "");
}

TEST_F(LanguageTextsTest, EveryBarBecomesALineBreakAndABlank) {
    EXPECT_EQ(WithLineBreaks("A data file has arrived.|Load it now?"), "A data file has arrived.\r\n Load it now?");
    // Neighbouring bars are not merged: two of them give six characters.
    EXPECT_EQ(WithLineBreaks("||"), "\r\n \r\n ");
    EXPECT_EQ(WithLineBreaks("plain"), "plain");
}

}  // namespace
}  // namespace orveld
