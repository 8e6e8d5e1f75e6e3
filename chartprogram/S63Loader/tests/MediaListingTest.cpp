/*
 * Writes MEDIA.TXT texts to a temporary folder and checks what the listing reader makes of them. A
 * listing is a fixed-width header, a medium line and then volume lines, and reading returns 0 or a
 * negative code. The tests use the listing that belongs to an S63Manager, so they also see the
 * links back to that manager. Bad volume lines are skipped, and a listing left without a volume of
 * its own fails with -35.
 */
#include "chartprogram/S63Loader/MediaListing.h"

#include "chartprogram/S63Loader/S63Manager.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// Dereferences the result without a check, so pass real calendar dates only.
double day(int y, int m, int d) { return *EncodeS63Date(y, m, d); }

// GB, WK19_12 padded to ten, 20120512, BASE padded to ten, M01X02.
const std::string kHeader = "GBWK19_12   20120512BASE      M01X02";
const std::string kMedium = "M1,'Base Media Disc 1','Global Service'";

class MediaListingTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    S63Manager manager;
    // Must stay below manager, because members are initialised in declaration order and this
    // reference binds to a part of it.
    S63_MediaListing& listing = manager.listing;
    std::string write(const std::string& text) {
        home.writeFile("MEDIA.TXT", text);
        return (home.path() / "MEDIA.TXT").string();
    }
    // Clears first because all reads in a test share one listing; otherwise volumes of the
    // previous text could be taken for results of this one.
    int read(const std::string& text) {
        listing.Clear();
        return listing.ReadListingFile(write(text));
    }
};

TEST_F(MediaListingTest, ReadsHeaderMediumAndVolumes) {
    // The field widths add up to 2 + 10 + 8 + 10 + 6 = 36, the length the reader needs; one
    // character less is refused in HeaderAndLineRules.
    ASSERT_EQ(kHeader.size(), 36U);
    ASSERT_EQ(read(kHeader + "\r\n" + kMedium + "\r\nM1;B2,20120510,'Volume 2','Area 2',N,7\r\nM2;B3,20120511,'Volume 3','Area 3',X,Y\r\n"), 0);
    EXPECT_EQ(listing.DataServer, "GB");
    // The underscore in the header's WK19_12 comes out as a hyphen.
    EXPECT_EQ(listing.Issue, "WK19-12");
    EXPECT_EQ(listing.Date, day(2012, 5, 12));
    EXPECT_EQ(listing.Type, "BASE");
    // M01X02 splits around the X into medium 1 of 2.
    EXPECT_EQ(listing.MediumNumber, 1);
    EXPECT_EQ(listing.MediumCount, 2);
    EXPECT_EQ(listing.MediumId, "M1");
    EXPECT_EQ(listing.MediumName, "Base Media Disc 1");
    EXPECT_EQ(listing.Contents, "Global Service");
    // The second volume belongs to medium M2 while the listing is for M1, and it is kept all the
    // same.
    ASSERT_EQ(listing.Volumes.size(), 2U) << "a BASE listing keeps every volume";
    const auto& v = listing.Volumes[0];
    EXPECT_TRUE(v.Selected);
    EXPECT_EQ(v.MediumId, "M1");
    EXPECT_EQ(v.VolumeId, "B2");
    EXPECT_EQ(v.Key, "M1;B2");
    EXPECT_EQ(v.Date, day(2012, 5, 10));
    EXPECT_EQ(v.Title, "Volume 2");
    EXPECT_EQ(v.Description, "Area 2");
    EXPECT_EQ(v.Extra1, "'");
    EXPECT_EQ(v.Extra2, "N");
    EXPECT_EQ(v.Medium.Manager, &manager);
    EXPECT_EQ(listing.Volumes[1].Title, "Volume 3");
    EXPECT_EQ(listing.Volumes[1].Extra2, "X");

    const S63_BaseEntry base = listing.MakeBaseEntry();
    EXPECT_EQ(base.Kind, "M");
    EXPECT_EQ(base.Volume, 1);
    EXPECT_EQ(base.DataServer, "GB");
    EXPECT_EQ(base.Issue, "WK19-12");
    EXPECT_EQ(base.Date, day(2012, 5, 12));
    EXPECT_EQ(base.Title, "");
}

TEST_F(MediaListingTest, UpdateListingsSplitTheVolumes) {
    const std::string header = "GBWK19_12   20120512Update    M01X02";
    EXPECT_EQ(read(header + "\n" + kMedium + "\nM1;M1,20120510,'T','D',A,B\nM1;B2,20120510,'T2','D2',A,B\n"), -35)
        << "M1;M1: the volume must begin with B or U";
    EXPECT_EQ(read(header + "\nU1,'Update','Weekly'\nU1;U1,20120510,'T','D',A,B\nU1;U2,20120510,'T2','D2',A,B\n"), 0);
    EXPECT_EQ(listing.Type, "Update");
    // In an update listing the volume whose ID equals the medium's, here U1, goes to Volumes, and
    // U2 goes to OtherVolumes.
    ASSERT_EQ(listing.Volumes.size(), 1U);
    EXPECT_EQ(listing.Volumes[0].VolumeId, "U1");
    ASSERT_EQ(listing.OtherVolumes.size(), 1U);
    EXPECT_EQ(listing.MakeBaseEntry().Kind, "U") << "only the exact text BASE gives M";
    // With U2 alone nothing reaches Volumes, so the result is -35 although OtherVolumes is filled.
    EXPECT_EQ(read(header + "\nU1,'Update','Weekly'\nU1;U2,20120510,'T2','D2',A,B\n"), -35);
    EXPECT_EQ(listing.OtherVolumes.size(), 1U);
    EXPECT_TRUE(listing.Volumes.empty());
}

TEST_F(MediaListingTest, HeaderAndLineRules) {
    // Starts and ends with a line break so that it can be joined straight onto the medium line.
    const std::string volume = "\nM1;B2,20120510,'Volume 2','Area 2',N,7\n";
    // Most rows change one thing in a listing that would otherwise read well. Dates fail in two
    // ways: 20120001, with month 00, ends the reading with -3, while month 13 in a volume line
    // merely skips that line. A skipped line was the only volume in its text, so those rows end in
    // -35 just like the row without volumes.
    const struct {
        const char* what;
        std::string text;
        int expected;
    } cases[] = {
        {"header of 35 characters", kHeader.substr(0, 35) + "\n" + kMedium + volume, -35},
        {"letters for the medium number", "GBWK19_12   20120512BASE      MABX02\n" + kMedium + volume, -35},
        {"no M in column 31", "GBWK19_12   20120512BASE      N01X02\n" + kMedium + volume, -35},
        {"type neither BASE nor UPDATE", "GBWK19_12   20120512OTHER     M01X02\n" + kMedium + volume, -35},
        {"header date 20120001", "GBWK19_12   20120001BASE      M01X02\n" + kMedium + volume, -3},
        {"header date not a number", "GBWK19_12   2012XX01BASE      M01X02\n" + kMedium + volume, -35},
        {"medium X1", kHeader + "\nX1,'a','b'" + volume, -35},
        {"header and medium only", kHeader + "\n" + kMedium + "\n", -35},
        {"volume date month 13 skipped", kHeader + "\n" + kMedium + "\nM1;B2,20121301,'V','A',N,7\n", -35},
        {"volume date 20120001", kHeader + "\n" + kMedium + "\nM1;B2,20120001,'V','A',N,7\n", -3},
        {"unquoted title: skipped", kHeader + "\n" + kMedium + "\nM1;B2,20120510,Volume 2,Area 2,N,7\n", -35},
        {"description last: skipped", kHeader + "\n" + kMedium + "\nM1;B2,20120510,'V','A'\n", -35},
        {"other media in a BASE listing", kHeader + "\n" + kMedium + "\nM2;B3,20120510,'V','A',N,7\n", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.what;
    listing.Clear();
    // An empty path has its own code, -2, while a path to a file that does not exist gives the
    // general -35.
    EXPECT_EQ(listing.ReadListingFile(""), -2);
    EXPECT_EQ(listing.ReadListingFile((home.path() / "none.txt").string()), -35);
    // A header that fails late leaves its earlier fields set.
    EXPECT_EQ(read("GBWK19_12   20120512OTHER     M01X02\n"), -35);
    EXPECT_EQ(listing.DataServer, "GB");
    EXPECT_EQ(listing.Date, day(2012, 5, 12));
}

TEST_F(MediaListingTest, ClearKeepsTheOwner) {
    ASSERT_EQ(read(kHeader + "\n" + kMedium + "\nM1;B2,20120510,'Volume 2','Area 2',N,7\n"), 0);
    // Both flags are set by hand so that Clear has something to reset whatever the reading did
    // with them.
    listing.ListingRead = true;
    listing.StatusList.Loaded = true;
    listing.Clear();
    EXPECT_EQ(listing.Owner, &manager);
    EXPECT_TRUE(listing.Volumes.empty() && listing.OtherVolumes.empty());
    // A cleared date is 1.0, not 0, so code that tests for an unset date must compare with that
    // value.
    EXPECT_EQ(listing.Date, 1.0);
    EXPECT_FALSE(listing.ListingRead || listing.StatusList.Loaded);
    EXPECT_EQ(listing.DataServer, "");
}

}  // namespace
}  // namespace orveld
