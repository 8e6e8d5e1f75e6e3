// The manager's start-up and its record of installed base media (S63SYS/bases.dat): loading, saving,
// registering a medium, and the base media an UPDATE medium still needs.
#include "chartprogram/S63Loader/S63Manager.h"

#include "ImportTestSupport.h"
#include "chartprogram/S63Loader/S63Utils.h"
#include "chartprogram/S63Loader/VerifierTools.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// The date is dereferenced unchecked, so callers must pass a real calendar day.
S63_BaseEntry base(const char* issue, int year, int month, int day, const char* kind = "B", int volume = 1, const char* title = "") {
    S63_BaseEntry e;
    e.DataServer = "GB";
    e.Issue = issue;
    e.Date = *EncodeS63Date(year, month, day);
    e.Kind = kind;
    e.Volume = volume;
    e.Title = title;
    return e;
}

class InstalledBasesTest : public ::testing::Test {
protected:
    importtest::EngineHome engine;
    S63Manager manager;
    std::string bases() const { return engine.home.readFile("S63SYS/bases.dat"); }
};

// Each call reports -11, and none of them creates the folder as a side effect.
TEST_F(InstalledBasesTest, WithoutTheSystemFolderNothingIsReadOrWritten) {
    EXPECT_EQ(manager.LoadBaseMedia(), -11);
    EXPECT_EQ(manager.SaveBaseMedia(), -11);
    EXPECT_EQ(manager.RegisterBaseMedia(base("WK09-10", 2009, 3, 2)), -11);
    EXPECT_EQ(manager.Initialize(), -11);
    EXPECT_FALSE(engine.home.exists("S63SYS"));
}

TEST_F(InstalledBasesTest, RegisteringBaseMediaKeepsTheLatestIssueOfEachVolume) {
    fs::create_directories(engine.home.path() / "S63SYS");
    // A missing bases.dat is made empty at the first load.
    ASSERT_EQ(manager.LoadBaseMedia(), 0);
    EXPECT_TRUE(engine.home.exists("S63SYS/bases.dat"));
    EXPECT_TRUE(manager.installedBases.Entries.empty());

    const std::string march = "GB,WK09-10,20090302,B,1\r\n";
    struct Case {
        const char* what;
        S63_BaseEntry entry;
        int result;
        std::string file;   // bases.dat afterwards
    };
    // The cases build on each other: one manager runs them in order, and each expects the file the
    // one before left. An entry's key is data server, kind and two-digit volume, so "M" volume 2
    // (GBM02) stands beside "B" volume 1 (GBB01). Within a key the date decides: 20090105 is older
    // than 20090302 and gives 4, while an equal date replaces the entry.
    const Case cases[] = {
        {"first base", base("WK09-10", 2009, 3, 2), 0, march},
        {"an older issue of the same volume", base("WK02-09", 2009, 1, 5), 4, march},
        {"an equal date replaces", base("WK09-11", 2009, 3, 2), 0, "GB,WK09-11,20090302,B,1\r\n"},
        {"an update medium", base("WK09-12", 2009, 3, 9, "U"), -1, "GB,WK09-11,20090302,B,1\r\n"},
        {"a volume of a multi-volume base", base("WK09-12", 2009, 3, 9, "M", 2), 0,
         "GB,WK09-11,20090302,B,1\r\nGB,WK09-12,20090309,M,2\r\n"},
        {"no data server", [] { auto e = base("WK09-12", 2009, 3, 9); e.DataServer.clear(); return e; }(), -1,
         "GB,WK09-11,20090302,B,1\r\nGB,WK09-12,20090309,M,2\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager.RegisterBaseMedia(c.entry), c.result) << c.what;
        // The file is compared after refused entries too, as these must leave it unchanged.
        EXPECT_EQ(bases(), c.file) << c.what;
    }

    // A later start reads the record back; a damaged line keeps the entries before it.
    S63Manager next;
    ASSERT_EQ(next.LoadBaseMedia(), 0);
    EXPECT_EQ(next.installedBases.Find("GBM02").Issue, "WK09-12");
    // The date 20091332 is no calendar day. The list held two entries before this load and holds
    // one after it, so loading starts afresh and keeps what precedes the bad line.
    engine.home.writeFile("S63SYS/bases.dat", "GB,WK09-11,20090302,B,1\r\nGB,WK09-12,20091332,M,2\r\n");
    EXPECT_LT(next.LoadBaseMedia(), 0);
    EXPECT_EQ(next.installedBases.Entries.size(), 1u);
    EXPECT_EQ(next.installedBases.Entries.count("GBB01"), 1u);
}

TEST_F(InstalledBasesTest, TheBaseMediaAnUpdateStillNeeds) {
    fs::create_directories(engine.home.path() / "S63SYS");
    // Only disc 1 is installed, which leaves disc 2 as the one that can be missing.
    ASSERT_EQ(manager.RegisterBaseMedia(base("WK09-10", 2009, 3, 2)), 0);
    S63_BaseListing required;
    required.Loaded = true;
    // The title matters here: it is the text by which a missing medium is reported.
    required.Add(base("WK09-10", 2009, 3, 2, "B", 1, "Base Media Disc 1"));
    required.Add(base("WK09-10", 2009, 3, 2, "B", 2, "Base Media Disc 2"));
    struct Case {
        const char* what;
        bool loaded;
        std::set<std::string> volumes;
        bool none;
        std::vector<std::string> missing;
    };
    // Volumes are asked for by kind and plain number, "B2", unlike the keys of the installed list.
    // True means that nothing is reported missing; an incompletely read list also gives true,
    // although B2 is not installed.
    const Case cases[] = {
        {"B2 missing and asked for", true, {"B1", "B2"}, false, {"Base Media Disc 2"}},
        {"B2 missing but not asked for", true, {"B1"}, true, {}},
        {"a list not read completely", false, {"B1", "B2"}, true, {}},
    };
    for (const auto& c : cases) {
        required.Loaded = c.loaded;
        S63_CD medium;
        medium.StatusList = required;
        S63_MediaListing listing;
        listing.StatusList = required;
        // The old entry shows that the output list is cleared even when nothing is missing.
        std::vector<std::string> missing{"stale"};
        EXPECT_EQ(manager.MissingBaseMediaForMedium(medium, missing, c.volumes), c.none) << c.what;
        EXPECT_EQ(missing, c.missing) << c.what;
        missing = {"stale"};
        // A medium and a media listing with the same status list must give the same answer.
        EXPECT_EQ(manager.MissingBaseMediaForListing(listing, missing, c.volumes), c.none) << c.what;
        EXPECT_EQ(missing, c.missing) << c.what;
    }
}

TEST_F(InstalledBasesTest, StartUpPutsTheQuickVerifierInPlaceAndClosingPutsTheStandardOneBack) {
    const fs::path verifier = engine.home.path() / "s57verify";
    // The two verifier files differ in size, 90000 bytes against 100, so the size check at the end
    // tells which one is in place.
    std::ofstream(verifier, std::ios::binary) << std::string(90000, 's');
    engine.home.writeFile("S63SYS/simple.dat", std::string(100, 'q'));
    {
        // The inner block matters: the manager's destructor does the closing, and the checks after
        // the block see its effect.
        S63Manager started;
        ASSERT_EQ(started.Initialize(), 0);
        EXPECT_TRUE(IsQuickVerifierActive());
        EXPECT_TRUE(StandardVerifierSaved());
        EXPECT_EQ(started.directoryListFonts[0], (DirectoryListFont{"Arial Narrow", 12, 400}));
        EXPECT_EQ(started.directoryListFonts[2], (DirectoryListFont{"Haettenschweiler", 18, 700}));
        EXPECT_TRUE(engine.home.exists("S63SYS/bases.dat"));
    }
    EXPECT_FALSE(IsQuickVerifierActive());
    EXPECT_EQ(fs::file_size(verifier), 90000u);
}

}  // namespace
}  // namespace orveld
