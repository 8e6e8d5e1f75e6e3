/*
 * Writes small multi-volume discs into a temporary program folder and checks how a media listing
 * reads them: which volumes are opened, how much each offers, which start selected and which error
 * numbers come back. The fixture's listing is a member of its manager, so calls on the manager
 * work on what the listing holds. The last two tests do without the disc writer: they put a
 * PRODUCTS.TXT under disc/INFO, set the listing's folder and data server by hand, and compare the
 * product lines with installed cells or collect the cancelled ones.
 */
#include "chartprogram/S63Loader/MediaListing.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "testing/S63Media.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using orveld::testing::ExchangeSetSpec;
using orveld::testing::ListingSpec;
using orveld::testing::MediumCell;

// The scheme is generated on the first call and then reused, so media written by different tests
// of this program, and the extra exchange sets added to a disc, share one scheme.
const orveld::testing::S63Scheme& scheme() {
    static const orveld::testing::S63Scheme s = orveld::testing::S63Scheme::generate();
    return s;
}

// The first eight characters name the data set folder, so updates are found beside their base:
// AA500006.001 is looked up in AA500006/ENC_ROOT.
fs::path s58Cell(const std::string& name) {
    return orveld::testing::testDataFolder() / "enc/s58/datasets" / name.substr(0, 8) / "ENC_ROOT" / name;
}

ExchangeSetSpec setOf(std::initializer_list<const char*> cells) {
    ExchangeSetSpec spec;
    for (const char* c : cells) spec.cells.push_back(MediumCell::from(s58Cell(c)));
    return spec;
}

// Each field brings its own leading comma, so the string goes directly behind the fifth field, and
// whatever follows must start with a comma to become field 35.
std::string fields() {
    std::string s;
    for (int i = 6; i <= 34; ++i) s += ",F" + std::to_string(i);
    return s;
}

class MediaVolumesTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    S63Manager manager;
    // A reference into manager, which must therefore be declared before it: members are
    // initialised in the order of their declaration.
    S63_MediaListing& listing = manager.listing;

    // Read answers kUnspecified for a listing without an owner, as ReadFailures shows with orphan,
    // so the link has to be set before a test reads anything.
    void SetUp() override { listing.Owner = &manager; }
    // Only builds the path. The folder exists once a test creates it or calls writeDisc, and
    // ReadFailures relies on it being absent at first.
    std::string root() const { return (home.path() / "disc").string(); }

    // M1 carries B1 (AA500006 and its updates) and B2 (AA500001); B3 lies on M2; B4 offers nothing.
    void writeDisc() {
        ListingSpec spec;
        spec.volumes = {{"M1", "B1", "Volume 1", setOf({"AA500006.000", "AA500006.001", "AA500006.002"})},
                        {"M1", "B2", "Volume 2", setOf({"AA500001.000"})},
                        {"M2", "B3", "Volume 3", setOf({"AA500002.000"})},
                        {"M1", "B4", "Volume 4", ExchangeSetSpec{}}};
        orveld::testing::writeMultiVolumeMedium(scheme(), home.path() / "disc", spec);
    }
    // Searches Volumes only, not OtherVolumes. A missing id throws, which fails the running test
    // instead of handing out an entry that does not exist. The reference points into the list, so
    // fetch it again after a Read.
    const S63_MediaListingEntry& volume(const std::string& id) const {
        for (const auto& v : listing.Volumes)
            if (v.VolumeId == id) return v;
        throw std::runtime_error("no volume " + id);
    }
    S63_MediaListingEntry& volume(const std::string& id) {
        // The cast only takes off the const added to share the search; the entry belongs to a
        // listing that is not const.
        return const_cast<S63_MediaListingEntry&>(static_cast<const MediaVolumesTest*>(this)->volume(id));
    }
};

TEST_F(MediaVolumesTest, ReadsOnlyThisDiscsVolumesAndCountsTheirProducts) {
    writeDisc();
    ASSERT_EQ(listing.Read(root(), true, false), 0);
    EXPECT_TRUE(listing.ListingRead);
    ASSERT_EQ(listing.Volumes.size(), 4U);
    EXPECT_TRUE(volume("B1").Medium.Authenticated);
    EXPECT_TRUE(volume("B1").Medium.SerialRead);
    EXPECT_TRUE(volume("B1").Medium.Cells.empty()) << "counting reads the volumes header-only";
    EXPECT_FALSE(volume("B3").Medium.SerialRead) << "B3 lies on the other disc";
    // B1 holds three files but offers 1, because the header-only reading counts products. After a
    // full reading the same field counts files and becomes 3, as the next test checks.
    EXPECT_EQ(volume("B1").OfferedCells, 1);
    EXPECT_EQ(volume("B2").OfferedCells, 1);
    EXPECT_EQ(volume("B4").OfferedCells, 0);
    EXPECT_TRUE(volume("B1").Selected);
    EXPECT_TRUE(volume("B2").Selected);
    EXPECT_FALSE(volume("B4").Selected) << "a volume offering nothing starts unchecked";

    std::vector<std::string> lines;
    manager.DescribeMedia(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Starting import of Base Media Disc 1", "(Test Service)"}));
}

TEST_F(MediaVolumesTest, AnUncheckedVolumeStaysUncheckedWhenTheSameDiscIsReadAgain) {
    writeDisc();
    ASSERT_EQ(listing.Read(root(), true, true), 0);
    // The default would check B2 again, since it offers a cell, so an unchecked B2 after the next
    // Read can only come from the earlier choice being carried over.
    volume("B2").Selected = false;
    ASSERT_EQ(listing.Read(root(), true, true), 0);
    EXPECT_TRUE(volume("B1").Selected);
    EXPECT_FALSE(volume("B2").Selected);

    // The load reads the checked volumes in full and the others header-only.
    ASSERT_EQ(listing.Read(root(), false, true), 0);
    EXPECT_EQ(volume("B1").Medium.Cells.size(), 3U);
    EXPECT_EQ(volume("B1").OfferedCells, 3);
    EXPECT_TRUE(volume("B2").Medium.Cells.empty());
    EXPECT_FALSE(volume("B2").Selected);

    // Another disc falls back to the default selection.
    listing.MediumId = "M9";
    // Changing the remembered medium id makes the disc in the folder look like a different one to
    // this Read, without a second disc being written.
    ASSERT_EQ(listing.Read(root(), true, true), 0);
    EXPECT_TRUE(volume("B2").Selected);
}

TEST_F(MediaVolumesTest, VolumeFoldersLeavingTheDiscAreNotRead) {
    writeDisc();
    // A volume whose folder is a link out of the disc, and names the listing reader lets through.
    orveld::testing::writeExchangeSet(scheme(), home.path() / "elsewhere", setOf({"AA500003.000"}));
    fs::create_directory_symlink(home.path() / "elsewhere", home.path() / "disc/B5");
    std::string media = orveld::testing::readBinaryFile(home.path() / "disc/MEDIA.TXT");
    // The rows name M1, the medium of this disc, so the medium gives no reason to pass them over;
    // only the volume id is odd. The title starts with Odd so that the loop below can find the
    // rows again.
    for (const char* id : {"B5", "B..", "B6\\..\\..", "B7/x", "C:B8"})
        media += std::string("M1;") + id + ",20261215,'Odd " + id + "','x',N,1\r\n";
    orveld::testing::writeBinaryFile(home.path() / "disc/MEDIA.TXT", media);

    // The result is still 0: an odd volume id does not fail the reading of the whole disc, and B1
    // is read as usual.
    ASSERT_EQ(listing.Read(root(), true, false), 0);
    int odd = 0;
    for (const auto& v : listing.Volumes) {
        if (v.Title.rfind("Odd", 0) != 0) continue;
        ++odd;
        EXPECT_FALSE(v.Selected) << v.VolumeId;
        EXPECT_FALSE(v.Medium.Authenticated) << v.VolumeId;
        EXPECT_FALSE(v.Medium.SerialRead) << v.VolumeId;
    }
    // Without this check the test would pass even if none of the odd rows were listed. The exact
    // number is left open because the listing reader may drop some of the names itself.
    EXPECT_GE(odd, 1);
    EXPECT_TRUE(volume("B1").Medium.Authenticated);
}

TEST_F(MediaVolumesTest, AVolumeNamedAfterAnUpdateDiscIsReadFromThatDisc) {
    // Disc U1 lists M1;U1 (a volume named after this disc) and U1;B2. An UPDATE disc works on the volumes
    // named after it; a BASE disc on the volumes whose medium is itself.
    struct Case {
        const char* type;
        bool u1Read, b2Read;
        bool statusListRead;
    };
    const Case cases[] = {{"UPDATE", true, false, true}, {"BASE", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Both cases use the same folder, so files left from the UPDATE pass must not reach the
        // BASE pass.
        fs::remove_all(home.path() / "disc");
        ListingSpec spec;
        spec.type = c.type;
        spec.mediumId = "U1";
        spec.mediumName = "Update Disc 1";
        ExchangeSetSpec update = setOf({"AA500006.001", "AA500006.002"});
        update.type = "UPDATE";
        spec.volumes = {{"M1", "U1", "Weekly updates", update}, {"U1", "B2", "Volume 2", setOf({"AA500001.000"})}};
        orveld::testing::writeMultiVolumeMedium(scheme(), home.path() / "disc", spec);
        // The writer leaves out volumes it takes for another disc's.
        orveld::testing::writeExchangeSet(scheme(), home.path() / "disc/U1", update);
        // The file is written for both types, so StatusList staying unloaded for BASE shows that
        // it was ignored and not merely absent.
        home.writeFile("disc/INFO/STATUS.LST", "GBWK51_26   UPDATE    base media\r\nM1,GB,WK50_26,'GB Base Disc 1',20261215\r\n");

        ASSERT_EQ(listing.Read(root(), true, false), 0);
        EXPECT_TRUE(listing.ListingRead);
        const S63_MediaListingEntry* u1 = nullptr;
        const S63_MediaListingEntry* b2 = nullptr;
        // Which of the two lists an entry lands in can depend on the disc type, so both are
        // searched. An id other than U1 is taken for B2, which holds because the medium lists just
        // these two.
        for (const auto* list : {&listing.Volumes, &listing.OtherVolumes})
            for (const auto& v : *list) (v.VolumeId == "U1" ? u1 : b2) = &v;
        ASSERT_TRUE(u1 != nullptr && b2 != nullptr);
        EXPECT_EQ(u1->Medium.SerialRead, c.u1Read);
        EXPECT_EQ(u1->Medium.Authenticated, c.u1Read);
        EXPECT_EQ(b2->Medium.SerialRead, c.b2Read);
        EXPECT_EQ(listing.StatusList.Loaded, c.statusListRead) << "only an UPDATE disc reads its STATUS.LST";
        if (c.u1Read) {
            EXPECT_EQ(u1->OfferedCells, 1) << "its product comes from the disc's PRODUCTS.TXT by the key M1;U1";
            EXPECT_TRUE(u1->Selected);
            ASSERT_EQ(listing.Read(root(), false, true), 0) << "the load's full reading";
            // Goes through the list anew because u1 points to an entry of the reading before.
            EXPECT_EQ(listing.Volumes.at(0).Medium.Cells.size(), 2U);
        }
    }
}

// The failures run from the outside in: no owner, no path, no folder, no MEDIA.TXT, and last a
// disc whose volumes lack SERIAL.ENC. Each step creates just what the one before was missing.
TEST_F(MediaVolumesTest, ReadFailures) {
    S63_MediaListing orphan;
    EXPECT_EQ(orphan.Read(root(), true, false), s63::kUnspecified);
    EXPECT_EQ(listing.Read("", true, false), s63::kInvalidArgument);
    EXPECT_EQ(listing.Read(root(), true, false), s63::kInvalidArgument) << "no such folder";
    fs::create_directories(home.path() / "disc");
    EXPECT_EQ(listing.Read(root(), true, false), s63::kNoChartData) << "no MEDIA.TXT";
    writeDisc();
    fs::remove(home.path() / "disc/B1/SERIAL.ENC");
    fs::remove(home.path() / "disc/B2/SERIAL.ENC");
    fs::remove(home.path() / "disc/B4/SERIAL.ENC");
    EXPECT_EQ(listing.Read(root(), true, false), 0) << "volumes without SERIAL.ENC read header-only without error";
    // A result of 0 does not mean that a volume was read: here no volume of this disc could be,
    // and only ListingRead tells.
    EXPECT_FALSE(listing.ListingRead);
    EXPECT_FALSE(volume("B1").Selected);
}

// One product line set against at most one installed cell. The three counts are those
// CountProductUpdates must hand back, and their sum being above 0 is also its expected return
// value.
struct ProductCase {
    const char* what;
    std::string line;
    S57_VerifyData installed;   // Name empty: not installed
    int newCells, updatedCells, cancelledCells;
};

// The name is fixed to GB100001, the cell in the product lines below, because the installed cells
// are looked up by cell name.
S57_VerifyData held(int edition, int update, double issue, double applied) {
    S57_VerifyData d;
    d.Name = "GB100001";
    d.Edition = edition;
    d.Update = update;
    d.IssueDate = issue;
    d.UpdateDate = applied;
    return d;
}

TEST_F(MediaVolumesTest, ProductUpdatesAgainstAnInstalledDatabase) {
    // The dates are day numbers, so jan1 - 1 means 31 December 2011.
    const double jan1 = *EncodeS63Date(2012, 1, 1), mar1 = *EncodeS63Date(2012, 3, 1);
    // The edition outranks the update number: installed edition 2 update 9 is older than listed
    // edition 3 update 0 and counts as one update. A cancelled cell is counted whether it is
    // installed or not.
    const std::vector<ProductCase> cases{
        {"not installed", "GB100001.000,20120101,3,20120301,5" + fields() + ",M1;B1", {}, 1, 0, 0},
        {"current", "GB100001.000,20120101,3,20120301,5" + fields() + ",M1;B1", held(3, 5, jan1, mar1), 0, 0, 0},
        {"older issue date, same edition and update", "GB100001.000,20120101,3,20120301,5" + fields() + ",M1;B1",
         held(3, 5, jan1 - 1, mar1), 0, 1, 0},
        {"older update", "GB100001.000,20120101,3,20120301,5" + fields() + ",M1;B1", held(3, 4, jan1, mar1), 0, 1, 0},
        {"older edition", "GB100001.000,20120101,3,20120301,0" + fields() + ",M1;B1", held(2, 9, jan1, mar1), 0, 1, 0},
        {"no update date compares with day 0", "GB100001.000,20120101,3,,5" + fields() + ",M1;B1", held(3, 5, jan1, 1.0), 0, 0, 0},
        {"cancelled and replaced, installed", "GB100001.000,20120101,0,,0" + fields() + ",M1;B1,GB100002", held(3, 5, jan1, mar1), 0,
         0, 1},
        {"cancelled and replaced, not installed", "GB100001.000,20120101,0,,0" + fields() + ",M1;B1,GB100002", {}, 0, 0, 1},
    };
    fs::create_directories(home.path() / "disc");
    // No Read comes first: the count needs only the folder and the data server set here.
    listing.Folder = root();
    listing.DataServer = "GB";
    for (const ProductCase& c : cases) {
        SCOPED_TRACE(c.what);
        home.writeFile("disc/INFO/PRODUCTS.TXT", ":DATE 20120512 14:30\r\n:VERSION 2\r\n:CONTENT FULL\r\n:ENC\r\n" + c.line + "\r\n");
        std::map<std::string, S57_VerifyData> installed;
        if (!c.installed.Name.empty()) installed[c.installed.Name] = c.installed;
        // Starting at -1 shows that the call writes all three counts, zeros included.
        int n = -1, u = -1, x = -1;
        EXPECT_EQ(listing.CountProductUpdates(n, u, x, installed), c.newCells + c.updatedCells + c.cancelledCells > 0);
        EXPECT_EQ(n, c.newCells);
        EXPECT_EQ(u, c.updatedCells);
        EXPECT_EQ(x, c.cancelledCells);
    }
    home.writeFile("disc/INFO/PRODUCTS.TXT", ":DATE 20120512 14:30\r\n:VERSION 2\r\n:CONTENT FULL\r\n:ENC\r\nGB100001.000,20120231,3,20120301,5" +
                                                 fields() + ",M1;B1\r\n");
    // Edition and update equal the installed ones and the installed dates lie far back, so a date
    // wrongly accepted would show up as an update.
    int n = 0, u = 0, x = 0;
    EXPECT_FALSE(listing.CountProductUpdates(n, u, x, {{"GB100001", held(3, 5, 1.0, 1.0)}})) << "31 February";
}

TEST_F(MediaVolumesTest, CancelledCellsWithTheirReplacementsAndBaseMedia) {
    // The stale entries show that the outputs are emptied even when the call returns early.
    std::vector<std::string> cancelled{"stale"}, replacements{"stale"};
    std::set<std::string> bases{"stale"};
    EXPECT_EQ(manager.ReadCancelledCells(cancelled, replacements, bases), s63::kSkipped) << "no medium read";
    EXPECT_TRUE(cancelled.empty() && replacements.empty() && bases.empty());

    home.writeFile("disc/INFO/PRODUCTS.TXT", ":DATE 20120512 14:30\r\n:VERSION 2\r\n:CONTENT FULL\r\n:ENC\r\n"
                                             "GB100001.000,20120101,0,,0" + fields() + ",M1;B1,GB100002;GB100003\r\n"
                                             "GB100004.000,20120101,2,20120301,1" + fields() + ",M1;B2\r\n"
                                             "GB100005.000,20120101,2,20120301,1" + fields() + ",M2;B3\r\n");
    // Stands in for a successful Read; with the flag unset the call stops at kSkipped, as above.
    listing.ListingRead = true;
    listing.Folder = root();
    listing.DataServer = "GB";
    ASSERT_EQ(manager.ReadCancelledCells(cancelled, replacements, bases), 0);
    EXPECT_EQ(cancelled, std::vector<std::string>{"GB100001"});
    // The replacements of one cell become a single text, so entry n of this list belongs to entry
    // n of cancelled.
    EXPECT_EQ(replacements, std::vector<std::string>{"GB100002, GB100003"});
    // Only the part before the semicolon is kept, and once for each medium: M1;B1, M1;B2 and M2;B3
    // give M1 and M2.
    EXPECT_EQ(bases, (std::set<std::string>{"M1", "M2"}));

    home.writeFile("disc/INFO/PRODUCTS.TXT", ":DATE 20120512 14:30\r\n:VERSION 2\r\n:CONTENT FULL\r\n:ENC\r\n"
                                             "GB100004.000,20120101,2,20120301,1" + fields() + ",M1;B2\r\n");
    EXPECT_EQ(manager.ReadCancelledCells(cancelled, replacements, bases), s63::kSkipped);
    // kSkipped here means that nothing is cancelled; the base media are filled in all the same.
    EXPECT_EQ(bases, std::set<std::string>{"M1"});
    fs::remove(home.path() / "disc/INFO/PRODUCTS.TXT");
    EXPECT_EQ(manager.ReadCancelledCells(cancelled, replacements, bases), s63::kProductsInvalid);
}

}  // namespace
}  // namespace orveld
