// The one-click update monitor on media built from real S-57 cells: what it offers for S-63, AIO and
// CM93v3 media against what is installed, and that it publishes only under the offer lock and never when
// terminated.
#include "chartprogram/chartloader/ChartUpdateMonitorThread.h"

#include "chartprogram/S63Loader/S63Utils.h"
#include "chartprogram/S63Loader/VerifierTools.h"
#include "chartprogram/S63Loader/tests/ImportTestSupport.h"
#include "chartprogram/chartloader/tests/FakeLoaderWindow.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "testing/S63Media.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using loadertest::FakeLoaderWindow;
using orveld::testing::ExchangeSetSpec;
using orveld::testing::MediumCell;

// Writes exchange sets under the fixture's program folder, runs the update monitor on them and
// compares what it published to the recording window with an expected offer. A test first sets the
// installed state, through the registered chart database and its contents list or through the
// window's AIO map, then writes a medium and calls check(). Each check() runs a new monitor, but
// the window lives for the whole test, so offers left by an earlier run must be cleared before the
// next is judged. The loader's manager is program-wide state: SetUp publishes the fixture's own
// one and TearDown withdraws it.
const auto& scheme = importtest::fixtureScheme;
const auto& s58 = importtest::s58File;

// Base and current values are set alike, so the cell counts as installed from a base cell with no
// later updates: (5, 3) means a base cell of edition 5 issued at update 3. The dates keep their
// defaults.
S57_VerifyData installedCell(const std::string& name, int edition, int update) {
    S57_VerifyData d;
    d.Name = name;
    d.Extension = "000";
    d.Edition = edition;
    d.Update = update;
    d.BaseEdition = edition;
    d.BaseUpdate = update;
    return d;
}

// The engine folder is declared first and so destroyed last, after the manager and the window.
class MonitorTest : public ::testing::Test {
protected:
    importtest::EngineHome engine;
    S63Manager shared;   // the loader's manager: only its certificates are read
    FakeLoaderWindow window;

    // The bases file and the trusted certificates are in place before the manager is published, so
    // a monitor finds it ready to use.
    void SetUp() override {
        engine.home.writeFile("S63SYS/bases.dat", "");
        importtest::trustFixtureScheme(shared, engine.home);
        setS63Manager(&shared);
    }
    // The program-wide pointer refers to a fixture member and would dangle once the fixture is
    // destroyed.
    void TearDown() override { setS63Manager(nullptr); }

    // Returns the folder as text because offers are compared by their exact strings: pass this
    // value to check() and expect the same one back.
    std::string writeSet(const std::string& name, const ExchangeSetSpec& spec) {
        orveld::testing::writeExchangeSet(scheme(), engine.home.path() / "media" / name, spec);
        return (engine.home.path() / "media" / name).string();
    }
    // Renaming leaves the content untouched, so nothing but the serial file's name tells this
    // medium from a chart set made by writeSet().
    std::string writeAio(const std::string& name, const std::vector<std::string>& files) {
        ExchangeSetSpec spec;
        for (const auto& f : files) spec.cells.push_back(MediumCell::from(s58(f)));
        const std::string folder = writeSet(name, spec);
        fs::rename(fs::path(folder) / "SERIAL.ENC", fs::path(folder) / "SERIAL.AIO");
        return folder;
    }
    // The chart database "(S63-GB)" with its contents list.
    void install(const DatabaseStateMap& cells) {
        // A failed ASSERT returns from this helper only; the calling test goes on with the failure
        // recorded. Tests with several cases come here repeatedly, so registering the same
        // database again has to succeed too.
        ASSERT_EQ(chartengine::RegisterChartDatabase(os::Registry::machine(), "(S63-GB)", "Charts\\(S63-GB)", "GB"), com::S_OK);
        // An empty map still stands for a list: against it each cell on the medium is new, whereas
        // with no list at all nothing is offered.
        ASSERT_EQ(shared.SaveDatabaseContents("(S63-GB)", cells), 0);
    }
    // Returns what the monitor found, which can name a database even when no offer was published.
    // A SetupManager passed in belongs to the monitor and ends with it; only the CM93v3 test needs
    // one.
    ChartUpdateOffer check(const std::string& first, const std::string& second, std::unique_ptr<SetupManager> setup = nullptr) {
        ChartUpdateMonitorThread t(first, second, window, std::move(setup));
        t.RunHere();   // the lowest-priority thread may wait long on a loaded machine
        // Read while the monitor still exists, so the run itself must have left the lock, not the
        // destructor.
        EXPECT_EQ(window.offerLockDepth, 0) << "the offer lock is left";
        return t.Found();
    }
};

TEST_F(MonitorTest, NewAndUpdatedCellsWithAioUpdatesAreOffered) {
    install({{"AA500006", installedCell("AA500006", 1, 0)}, {"AA500012", installedCell("AA500012", 1, 0)}});
    ExchangeSetSpec spec;
    // Seven files make five cells, since a base cell and its update count once. AA500001 to
    // AA500003 are not installed, giving 3 new; AA500006 and AA500012 bring update 1 against the
    // installed 0, giving 2 updated.
    for (const char* f : {"AA500001.000", "AA500002.000", "AA500003.000", "AA500006.000", "AA500006.001", "AA500012.000", "AA500012.001"})
        spec.cells.push_back(MediumCell::from(s58(f)));
    const std::string charts = writeSet("gb", spec);
    const std::string aio = writeAio("aio", {"AA500005.000"});
    (void)check(charts, aio);
    ASSERT_EQ(window.offers.size(), 1U);
    EXPECT_EQ(window.offers[0], (ChartUpdateOffer{charts, aio, "3 new, 2 updated cells, AIO updates", "(S63-GB)"}));
    // One entry covers both media: the lock is not taken again for the AIO check.
    EXPECT_EQ(window.offerLockEntries, 1);
}

TEST_F(MonitorTest, AnAioMediumFirstIsOfferedAsUpdates) {
    const std::string aio = writeAio("aio", {"AA500005.000"});
    (void)check(aio, "");
    ASSERT_EQ(window.offers.size(), 1U);
    // The AIO folder moves to the second location although it was passed first; the first stays
    // empty.
    EXPECT_EQ(window.offers[0], (ChartUpdateOffer{"", aio, "Updates", "AIO"}));

    // Installed in the view already at that edition: nothing.
    window.offers.clear();
    // The first run had no map at all, and there the same cell counted as an update.
    window.aioCells = DatabaseStateMap{{"AA500005", installedCell("AA500005", 1, 0)}};
    (void)check(aio, "");
    EXPECT_TRUE(window.offers.empty());

    // Without the SENC components there is no AIO check.
    window.aioCells.reset();
    // The map is withdrawn above so that this run differs from the first one, which did make an
    // offer, in this flag alone.
    window.davodoReady = false;
    (void)check(aio, "");
    EXPECT_TRUE(window.offers.empty());
}

TEST_F(MonitorTest, CountingRulesOfS63Media) {
    struct Case {
        const char* name;
        DatabaseStateMap installed;
        std::vector<MediumCell> cells;
        const char* offer;   // "" none
    };
    MediumCell cancelled = MediumCell::from(s58("AA500006.001"));
    // The data come from another cell's update; the new file name makes it update 1 of AA500001,
    // and edition 0 marks a cancellation.
    cancelled.fileName = "AA500001.001";
    cancelled.edition = 0;
    MediumCell reissue = MediumCell::from(s58("AA500006.000"), 5);
    // A base cell file that already includes updates up to 3. Against an installed 5/3 it brings
    // nothing; the copy with update 4 is newer and counts as one updated cell.
    reissue.update = 3;
    MediumCell reissue4 = reissue;
    reissue4.update = 4;
    // In the first case AA500001.000 adds one new cell and its cancellation takes it back, so both
    // counts end at 0 and there is no offer. The text leaves out a count of zero and says "cells"
    // even for one.
    const Case cases[] = {
        {"a cancellation of a cell not installed takes back its new entry", {}, {MediumCell::from(s58("AA500001.000")), cancelled}, ""},
        {"a re-issue equal to the installed base cell", {{"AA500006", installedCell("AA500006", 5, 3)}}, {reissue}, ""},
        {"a re-issue newer than the installed base cell", {{"AA500006", installedCell("AA500006", 5, 3)}}, {reissue4}, "1 updated cells"},
        {"new cells only", {}, {MediumCell::from(s58("AA500001.000")), MediumCell::from(s58("AA500002.000"))}, "2 new cells"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install(c.installed);
        ExchangeSetSpec spec;
        spec.cells = c.cells;
        // Each case gets its own folder, so files of an earlier case cannot be read as part of
        // this medium.
        const std::string folder = writeSet("case" + std::to_string(n++), spec);
        window.offers.clear();
        const ChartUpdateOffer found = check(folder, "");
        if (*c.offer) {
            ASSERT_EQ(window.offers.size(), 1U);
            EXPECT_EQ(window.offers[0], (ChartUpdateOffer{folder, "", c.offer, "(S63-GB)"}));
        } else {
            EXPECT_TRUE(window.offers.empty());
            EXPECT_EQ(found.location, "") << "no offer: the location is cleared";
        }
    }
}

TEST_F(MonitorTest, AMultiVolumeMediumIsComparedByItsProductList) {
    // Disc M1 carries B1 (AA500006 up to update 2) and B2 (AA500001); B3 (AA500002) lies on disc M2. The
    // disc's PRODUCTS.TXT lists the products of all three.
    orveld::testing::ListingSpec spec;
    ExchangeSetSpec b1, b2, b3;
    for (const char* f : {"AA500006.000", "AA500006.001", "AA500006.002"}) b1.cells.push_back(MediumCell::from(s58(f)));
    b2.cells.push_back(MediumCell::from(s58("AA500001.000")));
    b3.cells.push_back(MediumCell::from(s58("AA500002.000")));
    spec.volumes = {{"M1", "B1", "Volume 1", b1}, {"M1", "B2", "Volume 2", b2}, {"M2", "B3", "Volume 3", b3}};
    const fs::path root = engine.home.path() / "media" / "disc";
    orveld::testing::writeMultiVolumeMedium(scheme(), root, spec);
    // Kept in memory because the cases below delete the file and write it again, with or without
    // the extra row.
    const std::string products = orveld::testing::readBinaryFile(root / "INFO/PRODUCTS.TXT");
    // AA500009 cancelled and replaced by AA500008.
    const std::string cancellation = "AA500009.000,20180423,0,,0" + std::string(29, ',') + ",M1;B2,AA500008\r\n";

    const double issued = *EncodeS63Date(2018, 4, 23);
    // Adds the issue and update dates that installedCell() leaves out, set to the same day as the
    // cancellation row.
    const auto current = [&](const std::string& name, int edition, int update) {
        S57_VerifyData d = installedCell(name, edition, update);
        d.IssueDate = d.UpdateDate = issued;
        return d;
    };
    const DatabaseStateMap allCurrent{{"AA500006", current("AA500006", 1, 2)},
                                      {"AA500001", current("AA500001", 1, 0)},
                                      {"AA500002", current("AA500002", 1, 0)}};
    struct Case {
        const char* what;
        std::string products;   // INFO/PRODUCTS.TXT; none when empty
        // No value and an empty map are different states here: the first removes the list, the
        // second would save one without cells.
        std::optional<DatabaseStateMap> installed;   // none: "(S63-GB)" has no contents list
        const char* offer;      // "" none
        const char* database;   // the target named, offer or not
    };
    // In the first case AA500006 is installed at update 0 and listed at 2, so 1 updated; AA500001
    // and AA500002 are missing, so 2 new, though the second lies on the other disc. The cancelled
    // AA500009 counts as updated even though it is not installed.
    const Case cases[] = {
        {"new and updated cells, on both discs", products, DatabaseStateMap{{"AA500006", current("AA500006", 1, 0)}},
         "2 new, 1 updated cells", "(S63-GB)"},
        {"a cancelled product counts as updated", products + cancellation, allCurrent, "1 updated cells", "(S63-GB)"},
        {"everything installed", products, allCurrent, "", "(S63-GB)"},
        {"no contents list", products, std::nullopt, "", "(S63-GB)"},
        {"no product list: the listing is not read", "", allCurrent, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(root / "INFO/PRODUCTS.TXT");
        if (!c.products.empty()) orveld::testing::writeBinaryFile(root / "INFO/PRODUCTS.TXT", c.products);
        // The list stays on disk between cases, so a case without one must delete what the case
        // before it saved. The database stays registered and is therefore still named.
        if (c.installed) install(*c.installed);
        else fs::remove(engine.home.path() / "S63SYS/S63-GB contents.csv");
        window.offers.clear();
        const ChartUpdateOffer found = check(root.string(), "");
        EXPECT_EQ(found.database, c.database);
        if (*c.offer) {
            ASSERT_EQ(window.offers.size(), 1U);
            EXPECT_EQ(window.offers[0], (ChartUpdateOffer{root.string(), "", c.offer, "(S63-GB)"}));
        } else {
            EXPECT_TRUE(window.offers.empty());
            EXPECT_EQ(found.location, "") << "no offer: the location is cleared";
        }
    }
}

TEST_F(MonitorTest, TheMonitorsEndLeavesTheLoadersVerifierInPlace) {
    engine.home.writeFile("s57verify", std::string(100, 'q'));
    ASSERT_EQ(shared.Initialize(), 0);
    // Without this the last check would prove nothing: the quick verifier has to be active before
    // a monitor comes and goes.
    ASSERT_TRUE(IsQuickVerifierActive());
    (void)check(engine.home.path().string(), "");
    EXPECT_TRUE(IsQuickVerifierActive()) << "only the loader's own manager puts the standard verifier back";
}

// install() is not called, so the cell, which would be new against an empty list, has nothing to
// be compared with.
TEST_F(MonitorTest, WithoutAContentsListNothingIsOffered) {
    ExchangeSetSpec spec;
    spec.cells.push_back(MediumCell::from(s58("AA500001.000")));
    (void)check(writeSet("gb", spec), "");
    EXPECT_TRUE(window.offers.empty());
}

TEST_F(MonitorTest, ACm93DatabaseAmongTheFirstFiveEntriesIsFound) {
    auto medium = [&](const fs::path& folder, std::int32_t edition) {
        {
            // The inner scope drops the reference to the database before the identity is written
            // into the same folder.
            auto db = com::makeComObject<chartengine::ChartDatabase>();
            ASSERT_EQ(db->Open(folder, "World"), com::S_OK);
            ASSERT_EQ(db->ImportCell(s58("AA500012.000")).result, com::S_OK);
        }
        ASSERT_EQ(chartengine::WriteMediumIdentity(folder, "World", edition), com::S_OK);
    };
    // The database is in "e", fifth both by name and by creation; the other medium has one more
    // empty folder before it, which makes it sixth.
    const fs::path five = engine.home.path() / "cd5";
    for (const char* e : {"a", "b", "c", "d"}) fs::create_directories(five / e);
    medium(five / "e", 17);
    const fs::path six = engine.home.path() / "cd6";
    for (const char* e : {"a", "b", "c", "d", "e"}) fs::create_directories(six / e);
    medium(six / "f", 17);

    (void)check(five.string(), "", std::make_unique<SetupManager>());
    ASSERT_EQ(window.offers.size(), 1U);
    // The offer names the medium's root, not the subfolder holding the database, and takes the 17
    // from the identity written there.
    EXPECT_EQ(window.offers[0], (ChartUpdateOffer{five.string(), "", "New issue [17]", "World"}));

    window.offers.clear();
    (void)check(six.string(), "", std::make_unique<SetupManager>());
    EXPECT_TRUE(window.offers.empty()) << "the sixth entry is not looked at";

    // Installed at the same issue: named, not offered.
    auto setup = std::make_unique<SetupManager>();
    // The installation reads the database's own folder, while the monitor below is given the root
    // and has to find that folder itself.
    setup->mediaPath = (five / "e").string() + "/";
    setup->IdentifyMedia();
    ASSERT_EQ(setup->InstallDatabase(), 0);
    window.offers.clear();
    const ChartUpdateOffer found = check(five.string(), "", std::move(setup));
    EXPECT_TRUE(window.offers.empty());
    EXPECT_EQ(found.database, "World");
}

TEST_F(MonitorTest, TerminatedEarlyPublishesNothingAndReleasesTheLock) {
    const std::string aio = writeAio("aio", {"AA500005.000"});
    // Terminated before it starts: the lock is never taken.
    {
        ChartUpdateMonitorThread t(aio, "", window, nullptr);
        // Start and Join are used here instead of check(), so that a real thread starts with the
        // request already set.
        t.Terminate();
        ASSERT_TRUE(t.Start());
        t.Join();
    }
    EXPECT_EQ(window.offerLockEntries, 0);
    // Terminated while checking (the lock taken): nothing published, the lock left.
    {
        ChartUpdateMonitorThread t(aio, "", window, nullptr);
        // The steps of a run are called by hand, so that Terminate() falls exactly between a find
        // and its publication. CheckAioUpdates() must return true, or there would be nothing to
        // hold back.
        t.BeginCheck();
        EXPECT_EQ(window.offerLockDepth, 1);
        EXPECT_TRUE(t.CheckAioUpdates(aio));
        t.Terminate();
        t.PublishOffer();
    }
    EXPECT_TRUE(window.offers.empty());
    EXPECT_EQ(window.offerLockDepth, 0);
    // Without the loader's manager nothing is checked, and the lock is still left.
    setS63Manager(nullptr);
    (void)check(aio, "");
    // The same medium was found to have updates just above, so the missing manager is what
    // prevents the offer.
    EXPECT_TRUE(window.offers.empty());
}

}  // namespace
}  // namespace orveld
