/*
 * Tests the records of base media and the listings that hold them. Single lines are parsed first,
 * in the comma-separated form of bases.dat and in the status list form, then whole files are read
 * and saved in a temporary folder. The last test compares an installed listing with a required one
 * to find which bases are missing. Many checks pin exact return codes, and several reuse one
 * listing on purpose to show what a later read replaces or keeps.
 */
#include "chartprogram/S63Loader/BaseMedia.h"

#include "chartprogram/S63Loader/S63Utils.h"
#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// The result is dereferenced unchecked, so pass only dates that exist in the calendar.
double day(int y, int m, int d) { return *EncodeS63Date(y, m, d); }

// The default issue is well formed and the default date is 0, so a test names only the values it
// is about.
S63_BaseEntry entry(const char* ds, const char* kind, int volume, const char* issue = "WK12-05", double date = 0) {
    S63_BaseEntry e;
    e.DataServer = ds;
    e.Kind = kind;
    e.Volume = volume;
    e.Issue = issue;
    e.Date = date;
    return e;
}

TEST(BaseEntry, KeysAndValidity) {
    EXPECT_EQ(entry("GB", "B", 1).Key(), "GBB01");
    EXPECT_EQ(entry("GB", "M", 3).Key(), "GBM03");
    EXPECT_EQ(entry("GB", "M", 100).Key(), "??B00");
    EXPECT_EQ(entry("GB", "MM", 1).Key(), "??B00");
    EXPECT_EQ(entry("GBR", "B", 2).Key(), "GBB02");
    EXPECT_EQ(entry("G", "B", 2).Key(), "??B00");
    EXPECT_EQ(entry("GB", "B", -1).Key(), "??B00");
    EXPECT_EQ(S63_BaseEntry{}.Kind, "B");
    EXPECT_EQ(S63_BaseEntry{}.Volume, 0);

    EXPECT_TRUE(entry("GB", "B", 1).IsValid());
    EXPECT_FALSE(entry("GB", "U", 1).IsValid());
    EXPECT_FALSE(entry("GB", "B", 0).IsValid());
    EXPECT_FALSE(entry("GB", "B", 1, "WK1205").IsValid());
    EXPECT_TRUE(entry(" GB ", "M", 1, " WK12-05 ").IsValid());
}

TEST(BaseEntry, BasesDatLines) {
    S63_BaseEntry e;
    ASSERT_EQ(e.FromLine("GB,WK12-05,20050321,B,1"), 0);
    EXPECT_EQ(e.DataServer, "GB");
    EXPECT_EQ(e.Issue, "WK12-05");
    EXPECT_EQ(e.Date, day(2005, 3, 21));
    EXPECT_EQ(e.Kind, "B");
    EXPECT_EQ(e.Volume, 1);
    EXPECT_EQ(e.ToLine(), "GB,WK12-05,20050321,B,1");
    // The two lines expected to give -2 are 21 and 19 characters long, while the others have at
    // least 23, so a short line is told apart from a malformed one. Month 13 gives -57, but 31
    // April, whose parts are each in range, gives -3. Volume 0 parses here although IsValid()
    // refuses it.
    const struct {
        const char* line;
        int expected;
    } cases[] = {
        {"GB,WK12-05,20050321,U,1", -57},
        {"GB,WK12-05,20050321,B,0", 0},
        {"GB,WK12-05,20050321,B,x", -57},
        {"GB,WK12-05,20050321,B,-1", -57},
        {"GB,WK12-05,20050321,B", -2},
        {"GB,WK12-05-X,20050321,B", -57},
        {"GB,WK12-05,2005032,B,1xx", -57},
        {"GBR,WK12-05,20050321,B,1", -57},
        {"GB,,20050321,B,1234567890", -57},
        {"GB,WK12-05-2005,20050321,B,1", -57},
        {"GB,WK12-05,20051321,B,1", -57},
        {"GB,WK12-05,20050431,B,1", -3},
        {"GB,WK1,20050321,B,1", -2},
    };
    for (const auto& c : cases) {
        S63_BaseEntry x;
        EXPECT_EQ(x.FromLine(c.line), c.expected) << c.line;
    }
    // A text with a comma cannot be written as a line: nothing is written, and Add refuses it.
    S63_BaseEntry comma = entry("G,", "B", 1, "WK12-05", day(2005, 3, 21));
    EXPECT_EQ(comma.ToLine(), "");
    S63_BaseListing l;
    EXPECT_FALSE(l.Add(comma));
    EXPECT_FALSE(l.Add(entry("GB", "B", 1, "WK12-05\r\nGB")));
}

// The issue is stored with a hyphen although the status list writes an underscore, so it can be
// compared with one from bases.dat. Quotes around the title are optional and are not stored;
// inside them a comma belongs to the title.
TEST(BaseEntry, StatusListLines) {
    S63_BaseEntry quoted, plain;
    ASSERT_EQ(quoted.FromStatusLine("B1,GB,WK12_05,'Base Media Disc 1',20050321"), 0);
    ASSERT_EQ(plain.FromStatusLine("B1,GB,WK12_05,Base Media Disc 1,20050321"), 0);
    for (const auto* e : {&quoted, &plain}) {
        EXPECT_EQ(e->Kind, "B");
        EXPECT_EQ(e->Volume, 1);
        EXPECT_EQ(e->DataServer, "GB");
        EXPECT_EQ(e->Issue, "WK12-05");
        EXPECT_EQ(e->Title, "Base Media Disc 1");
        EXPECT_EQ(e->Date, day(2005, 3, 21));
    }
    S63_BaseEntry commaTitle;
    ASSERT_EQ(commaTitle.FromStatusLine("M2,PM,WK12_05,'Disc 2, North',20050321"), 0);
    EXPECT_EQ(commaTitle.Title, "Disc 2, North");
    // Malformed lines give -58 here, not the -57 of bases.dat. Volume 0 and a lower-case kind are
    // refused too, and 29 February 2005 gives -3 because 2005 is not a leap year.
    const struct {
        const char* line;
        int expected;
    } cases[] = {
        {"B1,GB,WK12_05,'D',2005", -2},
        {"U1,GB,WK12_05,'Base Media Disc 1',20050321", -58},
        {"b1,GB,WK12_05,'Base Media Disc 1',20050321", -58},
        {"B0,GB,WK12_05,'Base Media Disc 1',20050321", -58},
        {"B1,GBR,WK12_05,'Base Media Disc 1',20050321", -58},
        {"B1,GB,WK12_05,'Base Media Disc 1',2005032X", -58},
        {"B1,GB,WK12_05,'Base Media Disc 1',20050229", -3},
        {"B1,GB,WK12_05_2005_X,'Base Media Disc 1',20050321", -58},
    };
    for (const auto& c : cases) {
        S63_BaseEntry x;
        EXPECT_EQ(x.FromStatusLine(c.line), c.expected) << c.line;
    }
}

class BaseListingTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    // Builds the name only, so it also serves for files that must not exist.
    std::string path(const char* name) const { return (home.path() / name).string(); }
};

// The same listing is used for every read, so the entry counts also show that a new read drops the
// old entries: two after the first file, one after the second.
TEST_F(BaseListingTest, StatusLists) {
    const std::string header = "GBWK12_05   UPDATE    volumes of the set";
    home.writeFile("STATUS.LST", header + "\r\nB1,GB,WK12_05,'Base Media Disc 1',20050321\r\nB2,GB,WK12_05,'Disc 2',20050321\r\n");
    S63_BaseListing l;
    ASSERT_EQ(l.ReadStatusList(path("STATUS.LST")), 0);
    EXPECT_TRUE(l.Loaded);
    ASSERT_EQ(l.Entries.size(), 2U);
    EXPECT_EQ(l.Find("GBB02").Title, "Disc 2");
    EXPECT_EQ(l.Find("GBB09").Volume, 0) << "a fresh entry";

    home.writeFile("TRAIL.LST", header + "\r\nB1,GB,WK12_05,'Base Media Disc 1',20050321\r\n\r\n");
    EXPECT_EQ(l.ReadStatusList(path("TRAIL.LST")), -58) << "a blank line after the last entry";
    EXPECT_EQ(l.Entries.size(), 1U);
    // Loaded was true after the first read, so a file that fails halfway clears it, even though
    // the entry before the fault is kept.
    EXPECT_FALSE(l.Loaded);
    home.writeFile("HEAD.LST", header + "\r\n");
    EXPECT_EQ(l.ReadStatusList(path("HEAD.LST")), -58);
    home.writeFile("BASE.LST", "GBWK12_05   BASE      volumes of the set\r\nB1,GB,WK12_05,'Base Media Disc 1',20050321\r\n");
    EXPECT_EQ(l.ReadStatusList(path("BASE.LST")), -58) << "the header names an update";
    home.writeFile("LOW.LST", "GBWK12_05   update    volumes of the set\r\nB1,GB,WK12_05,'Base Media Disc 1',20050321");
    EXPECT_EQ(l.ReadStatusList(path("LOW.LST")), 0) << "case ignored; last line without its end";

    // Set by hand, so the check after the missing file does not depend on what the read before it
    // left.
    l.Loaded = true;
    EXPECT_EQ(l.ReadStatusList(path("NONE.LST")), 4);
    EXPECT_TRUE(l.Loaded) << "a missing file leaves the listing as it was";
    EXPECT_EQ(l.ReadStatusList(""), -2);
}

// A missing bases.dat gives -2, while an empty one is a listing without entries and gives 0.
TEST_F(BaseListingTest, BasesDatLoadAndSave) {
    S63_BaseListing l;
    EXPECT_EQ(l.Load(path("bases.dat")), -2);
    home.writeFile("bases.dat", "");
    EXPECT_EQ(l.Load(path("bases.dat")), 0);
    EXPECT_TRUE(l.Entries.empty());

    home.writeFile("bases.dat", "GB,WK12-05,20050321,B,1\r\nGB,WK12-05,20050321,U,1\r\nPM,WK13-05,20050328,B,1\r\n");
    EXPECT_EQ(l.Load(path("bases.dat")), -57);
    EXPECT_EQ(l.Entries.size(), 1U) << "the lines before the bad one stay";
    // The three lines end in a line feed, in a carriage return and in nothing. Two of them share
    // the key GBB01 and the third is GBB00, which makes two entries.
    home.writeFile("bases.dat", "GB,WK12-05,20050321,B,1\nGB,WK14-05,20050404,B,1\rGB,WK12-05,20050321,B,0");
    EXPECT_EQ(l.Load(path("bases.dat")), 0);
    ASSERT_EQ(l.Entries.size(), 2U);
    EXPECT_EQ(l.Find("GBB01").Issue, "WK14-05") << "the later line for a key wins";
    EXPECT_FALSE(l.Find("GBB00").IsValid()) << "volume 0 loads, but is not valid";

    S63_BaseListing saved;
    // Volume M2 is added before B1, but the saved file has B1 first: the order follows the keys,
    // GBB01 before GBM02, not the calls.
    EXPECT_TRUE(saved.Add(entry("GB", "M", 2, "WK12-05", day(2005, 3, 21))));
    EXPECT_TRUE(saved.Add(entry("GB", "B", 1, "WK12-05", day(2005, 3, 21))));
    EXPECT_FALSE(saved.Add(entry("GB", "U", 1)));
    ASSERT_EQ(saved.Save(path("out.dat")), 0);
    EXPECT_EQ(home.readFile("out.dat"), "GB,WK12-05,20050321,B,1\r\nGB,WK12-05,20050321,M,2\r\n");
    S63_BaseListing empty;
    ASSERT_EQ(empty.Save(path("empty.dat")), 0);
    EXPECT_EQ(home.readFile("empty.dat"), "");
}

// The save is made to fail at its "rename" step, when the new content would take the old file's
// place. The old line must still be there afterwards.
TEST_F(BaseListingTest, AFailedSaveKeepsTheOldFile) {
    home.writeFile("bases.dat", "GB,WK12-05,20050321,B,1\r\n");
    S63_BaseListing l;
    ASSERT_TRUE(l.Add(entry("PM", "B", 1, "WK13-05", day(2005, 3, 28))));
    os::setWriteHookForTesting([](const char* step, const std::filesystem::path&) { return std::string(step) != "rename"; });
    EXPECT_EQ(l.Save(path("bases.dat")), -57);
    // The hook must be removed before the second save, which would fail the same way. The check
    // above is an EXPECT, so this line is reached even when that check fails.
    os::setWriteHookForTesting(nullptr);
    EXPECT_EQ(home.readFile("bases.dat"), "GB,WK12-05,20050321,B,1\r\n");
    EXPECT_EQ(l.Save(path("bases.dat")), 0);
    EXPECT_EQ(home.readFile("bases.dat"), "PM,WK13-05,20050328,B,1\r\n");
}

// An installed base counts as missing only when its issue differs and its date is earlier than the
// required one. With the same issue, 1 May against 8 May is enough; with another issue it is not,
// until the required date moves back to 1 April.
TEST(BaseListing, MissingBasesAndCounts) {
    S63_BaseListing installed, required;
    installed.Add(entry("GB", "B", 1, "WK18-12", day(2012, 5, 1)));
    S63_BaseEntry need = entry("GB", "B", 1, "WK18-12", day(2012, 5, 8));
    need.Title = "Base 1";
    // Put into the map directly, so the test itself must use Key() as the index for the two
    // listings to match.
    required.Entries[need.Key()] = need;
    S63_BaseEntry need2 = entry("GB", "B", 2, "WK18-12", day(2012, 5, 8));
    need2.Title = "Base 2";
    required.Entries[need2.Key()] = need2;
    // The old element shows that the list is emptied on a call that reports nothing.
    std::vector<std::string> missing{"stale"};
    EXPECT_TRUE(installed.MissingBases(required, missing, {"B1", "B2"})) << "not loaded: nothing reported";
    EXPECT_TRUE(missing.empty());
    required.Loaded = true;
    EXPECT_FALSE(installed.MissingBases(required, missing, {"B1", "B2"}));
    EXPECT_EQ(missing, std::vector<std::string>{"Base 2"}) << "same issue, earlier date: not missing";
    EXPECT_TRUE(installed.MissingBases(required, missing, {"B1"})) << "B2 is not asked for";
    required.Entries["GBB01"].Issue = "WK19-12";
    EXPECT_FALSE(installed.MissingBases(required, missing, {"B1"}));
    EXPECT_EQ(missing, std::vector<std::string>{"Base 1"}) << "other issue, earlier date: missing";
    required.Entries["GBB01"].Date = day(2012, 4, 1);
    EXPECT_TRUE(installed.MissingBases(required, missing, {"B1"})) << "installed one is later";

    S63_BaseListing counted;
    counted.Add(entry("GB", "B", 1));
    counted.Add(entry("GB", "M", 2));
    counted.Add(entry("PR", "B", 1));
    // Counts the entries of one data server whatever their kind; the match depends on letter case.
    EXPECT_EQ(CountMapValuesEqual(counted, "GB"), 2);
    EXPECT_EQ(CountMapValuesEqual(counted, "gb"), 0);
    EXPECT_EQ(CountMapValuesEqual(S63_BaseListing{}, "GB"), 0);
}

}  // namespace
}  // namespace orveld
