/*
 * Checks how a product list is parsed: four header lines, then comma-separated product lines,
 * stored under a key made of data server and cell name. The fixture tests write a text to a
 * temporary PRODUCTS.TXT and read it back through a listing, while the last test calls the line
 * parser of a single entry. Bad lines make the result negative without discarding the good ones,
 * so result and contents are checked separately.
 */
#include "chartprogram/S63Loader/ProductListing.h"

#include "chartprogram/S63Loader/S63Utils.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// Fields 6 to 34 of a product line: 29 fields.
std::string middle() {
    std::string s;
    for (int i = 6; i <= 34; ++i) s += ",F" + std::to_string(i);
    return s;
}

const std::string kHeader = ":DATE 20120512 14:30\r\n:VERSION 2\r\n:CONTENT FULL\r\n:ENC\r\n";
// The replacements are split over two fields, GB100002;GB100003 in field 36 and GB100004 in field
// 37, so the reader has to accept both separators.
const std::string kLine = "GB100001.000,20120101,3,20120301,5" + middle() + ",M1;B2,GB100002;GB100003,GB100004";

class ProductListingTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    // Writes over the same file each time, so a returned path stands for the latest text only.
    std::string write(const std::string& text) {
        home.writeFile("INFO/PRODUCTS.TXT", text);
        return (home.path() / "INFO/PRODUCTS.TXT").string();
    }
};

TEST_F(ProductListingTest, ReadsProducts) {
    S63_ProductListing p;
    // The second product lies in the ECS section and its line ends without a carriage return; both
    // sections end up in one list.
    ASSERT_EQ(p.Read(write(kHeader + kLine + "\r\n:ECS\r\n" + "GB100009.000,20120101,0,,0" + middle() + ",M1;B1,GB100010\n"), "GB"), 0);
    EXPECT_TRUE(p.FullContent);
    // The time is a fraction of a day: 14:30 is 870 minutes, and 870 / 1440 is about 0.604.
    EXPECT_DOUBLE_EQ(p.Date, *EncodeS63Date(2012, 5, 12) + (14 * 60 + 30) / 1440.0);
    ASSERT_EQ(p.Products.size(), 2U);
    // The doubled GB is intended: the key is data server GB followed by cell name GB100001.
    const S63_ProductEntry e = p.Get("GBGB100001");
    EXPECT_EQ(e.Key(), "GBGB100001");
    EXPECT_EQ(e.CellName, "GB100001");
    EXPECT_EQ(e.Edition, 3);
    EXPECT_EQ(e.UpdateNumber, 5);
    EXPECT_EQ(e.IssueDate, "20120101");
    EXPECT_EQ(e.UpdateDate, "20120301");
    EXPECT_EQ(e.MediaVolume, "M1;B2");
    EXPECT_EQ(e.ReplacedBy, (std::vector<std::string>{"GB100002", "GB100003", "GB100004"}));
    EXPECT_TRUE(e.IsValid());
    EXPECT_FALSE(e.IsCancelledAndReplaced());
    EXPECT_TRUE(p.Get("GBGB100009").IsCancelledAndReplaced());
    EXPECT_FALSE(p.Get("GBGB999999").IsValid());
    // An unknown key gives an empty entry instead of an error, so callers have to ask IsValid.
    EXPECT_EQ(p.Get("GBGB999999").CellName, "");
}

TEST_F(ProductListingTest, HeaderRules) {
    // Two kinds of date failure are kept apart: month 13 and hour 24 break the expected form and
    // give -59, while 31 February has the right form but is no real day and gives -3.
    const struct {
        const char* what;
        std::string text;
        int expected;
    } cases[] = {
        {"only the header", kHeader, 0},
        {"partial content", ":DATE 20120512 14:30\n:VERSION 1\n:CONTENT PARTIAL\n:ECS\n", 0},
        {"month 13", ":DATE 20121301 10:00\n:VERSION 2\n:CONTENT FULL\n:ENC\n", -59},
        {"31 February", ":DATE 20120231 10:00\n:VERSION 2\n:CONTENT FULL\n:ENC\n", -3},
        {"hour 24", ":DATE 20120512 24:00\n:VERSION 2\n:CONTENT FULL\n:ENC\n", -59},
        {"version 3", ":DATE 20120512 14:30\n:VERSION 3\n:CONTENT FULL\n:ENC\n", -59},
        {"content with a trailing blank", ":DATE 20120512 14:30\n:VERSION 2\n:CONTENT FULL \n:ENC\n", -59},
        {"no section", ":DATE 20120512 14:30\n:VERSION 2\n:CONTENT FULL\nGB100001\n", -59},
        {"three lines", ":DATE 20120512 14:30\n:VERSION 2\n:CONTENT FULL\n", -59},
        {"lower-case date tag", ":date 20120512 14:30\n:VERSION 2\n:CONTENT FULL\n:ENC\n", -59},
    };
    for (const auto& c : cases) {
        S63_ProductListing p;
        EXPECT_EQ(p.Read(write(c.text), "GB"), c.expected) << c.what;
    }
    S63_ProductListing p;
    EXPECT_EQ(p.Read("", "GB"), -2);
    EXPECT_EQ(p.Read((home.path() / "none.txt").string(), "GB"), -59);
    // The date is set before a later header line fails.
    EXPECT_EQ(p.Read(write(":DATE 20120512 14:30\n:VERSION 9\n:CONTENT FULL\n:ENC\n"), "GB"), -59);
    // After a failed read, members such as Date may already hold values from the new file.
    EXPECT_DOUBLE_EQ(p.Date, *EncodeS63Date(2012, 5, 12) + (14 * 60 + 30) / 1440.0);
}

TEST_F(ProductListingTest, BadProductLinesFailTheReadButKeepTheOthers) {
    const std::string shortLine = std::string(64, 'X');
    const std::string noField35 = "GB100002.000,20120101,3,20120301,5" + middle();
    const std::string badEdition = "GB100003.000,20120101,-1,20120301,5" + middle() + ",M1;B2";
    const std::string minusTwo = "GB100004.000,20120101,-2,20120301,5" + middle() + ",M1;B2";
    S63_ProductListing p;
    EXPECT_EQ(p.Read(write(kHeader + kLine + "\n\n" + shortLine + "\n" + noField35 + "\n" + badEdition + "\n" + minusTwo + "\n"), "GB"),
              -59);
    // Of five product lines two are stored, GB100001 and GB100004. Edition -1 is refused by the
    // parser, -2 is not.
    EXPECT_EQ(p.Products.size(), 2U);
    EXPECT_EQ(p.Get("GBGB100001").Edition, 3);
    EXPECT_FALSE(p.Get("GBGB100004").IsValid()) << "edition -2 passes the parse, not the validity";

    // The later line for a cell wins.
    const std::string later = "GB100001.000,20120101,4,20120301,0" + middle() + ",M1;B3";
    S63_ProductListing q;
    EXPECT_EQ(q.Read(write(kHeader + kLine + "\n" + later + "\n"), "GB"), 0);
    EXPECT_EQ(q.Get("GBGB100001").Edition, 4);
    EXPECT_EQ(q.Get("GBGB100001").MediaVolume, "M1;B3");
    // The later line replaces the whole entry, so the three replacements of the first line are
    // gone and not merged.
    EXPECT_TRUE(q.Get("GBGB100001").ReplacedBy.empty());
}

TEST(ProductEntry, ParseFieldByField) {
    S63_ProductEntry e;
    EXPECT_EQ(e.Parse("GB1.000,2012" + std::string(60, ','), "GB"), -59);
    // The cell name is stored before a later field fails, so an entry can be partly filled after
    // an error.
    EXPECT_EQ(e.CellName, "GB1");
    EXPECT_EQ(e.Parse("ABCD" + std::string(70, ','), "GB"), -59) << "a cell name of four characters";
    S63_ProductEntry x;
    EXPECT_EQ(x.Parse("GB100001.000,20120101,x,20120301,5" + middle() + ",M1;B2", "PM"), -59) << "an edition that is no number";
    EXPECT_EQ(x.Parse("GB100001.000,20120101,3,20120301,y" + middle() + ",M1;B2", "PM"), 0);
    // The two numbers are treated differently: an unreadable edition fails the line, an unreadable
    // update number does not.
    EXPECT_EQ(x.UpdateNumber, 0) << "an update number that is no number reads 0";
    EXPECT_EQ(x.DataServer, "PM");
    EXPECT_EQ(x.Key(), "PMGB100001");
}

}  // namespace
}  // namespace orveld
