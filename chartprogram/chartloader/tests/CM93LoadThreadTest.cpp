// The CM93v3 install and update thread on the chart engine's database administration, with the loader
// window recorded; and the set-up manager's progress reports into the loader's progress block.
#include "chartprogram/chartloader/CM93LoadThread.h"

#include "chartprogram/chartloader/SetupManager.h"
#include "chartprogram/chartloader/tests/FakeLoaderWindow.h"
#include "chartprogram/common/LoaderProgress.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/os/Registry.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using loadertest::FakeLoaderWindow;

// Builds a folder that stands in for a CM93 medium: a real chart database with one imported cell,
// then the identity (name and edition) that IdentifyMedia looks for. A failing ASSERT leaves only
// this helper, so the calling test records the failure and still goes on.
void makeMedium(const fs::path& folder, const std::string& name, std::int32_t edition) {
    {
        // The inner block ends the life of this pointer before WriteMediumIdentity works on the
        // same folder and name.
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(folder, name), com::S_OK);
        ASSERT_EQ(db->ImportCell(orveld::testing::testDataFolder() / "enc/s58/datasets/AA500012/ENC_ROOT/AA500012.000").result, com::S_OK);
    }
    ASSERT_EQ(chartengine::WriteMediumIdentity(folder, name, edition), com::S_OK);
}

// The second argument of ResultSentence picks the wording: 0 for an install, 1 for an update. Each
// row therefore checks one result code twice.
TEST(CM93Sentences, OnlyZeroIsSuccess) {
    struct Case {
        int code;
        const char* install;
        const char* update;
    };
    const Case cases[] = {
        {0, "The chart database has been successfully installed.", "The chart database has been successfully updated."},
        {1, "An unknown error occurred during the installation of the chart database.", "An unknown error occurred while updating the chart database."},
        {2, "There is not enough free disk space on the harddisk to install this chart Database.",
         "There is not enough free disk space on the harddisk to update this chart database."},
        {3, "The directory name the chart database was to be installed from is invalid (Path error).",
         "The directory name the chart database was to be updated from is invalid (Path error)."},
        {4, "An error in the registry information for the chart database prevented the database from being installed (Registry error).",
         "An error in the registry information for the chart database prevented the database from being updated (Registry error)."},
        {5, "An error in the chart database on cd-rom prevented the database from being installed (DB file missing or corrupted).",
         "An error in the chart database on cd-rom prevented the database from being updated (DB file missing or corrupted)."},
        {6, "A windows file system error occurred during the chart database installation process (Filesystem error).",
         "A windows file system error occurred during the chart database update process (Filesystem error)."},
        {7, "An unknown Windows error occurred during the chart database installation process (Windows error).",
         "An unknown Windows error occurred during the chart database update process (Windows error)."},
        // Codes nobody knows are failures, not successes.
        {9, "An unknown error occurred during the installation of the chart database.", "An unknown error occurred while updating the chart database."},
        {-1, "An unknown error occurred during the installation of the chart database.", "An unknown error occurred while updating the chart database."},
    };
    for (const auto& c : cases) {
        // The code is streamed into the message because the sentences for 1, 9 and -1 are the same
        // and would not tell which row failed.
        EXPECT_EQ(CM93LoadThread::ResultSentence(c.code, 0), c.install) << c.code;
        EXPECT_EQ(CM93LoadThread::ResultSentence(c.code, 1), c.update) << c.code;
    }
}

// Holds what the worker reaches through process-wide pointers: the clock, the set-up manager and
// the progress block. SetUp points the globals at these members and TearDown takes them away
// before the members are destroyed.
class CM93LoadTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    // The third value is the day of the week and the fourth the day, so this is Tuesday 15
    // December 2026, 23:45:10. The tests expect it as "15.12.26 23:45" in the log and "23:45:10"
    // in the window.
    orveld::testing::FakeClock clock{os::SystemTime{2026, 12, 2, 15, 23, 45, 10, 0}};
    S63_ProgressData block;
    FakeLoaderWindow window;
    std::string logFile;
    std::unique_ptr<SetupManager> setup;

    void SetUp() override {
        os::setClockForTesting(&clock);
        // A fatal failure here makes the test framework skip the test body; TearDown still runs.
        ASSERT_EQ(chartengine::RegisterChartEngine(os::Registry::machine()), com::S_OK);
        fs::create_directories(home.path() / "Log");
        logFile = LoaderDayLogPath(home.path(), clock.nowLocal()).string();
        setup = std::make_unique<SetupManager>();
        setSetupManager(setup.get());
        setLoaderProgress(&block);
        // The loader flags and the progress throttle belong to the process, not to an object.
        // Without these resets the percentage and second of an earlier test could swallow a report
        // here.
        ResetLoaderFlags();
        SetupManager::ResetProgressThrottle();
    }
    void TearDown() override {
        setSetupManager(nullptr);
        setLoaderProgress(nullptr);
        // The probe is cleared here rather than in the test that sets it, so it also goes away
        // when that test stops early.
        chartengine::DatabaseAdmin::setFreeSpaceProbeForTesting(nullptr);
        os::setClockForTesting(nullptr);
    }
    // On the test's thread, or on its own for the first install.
    void run(int mode, bool ownThread = false) {
        // A new thread object serves each run. Mode 0 installs, mode 1 updates, and the tests show
        // that mode 2 goes straight to the finish.
        CM93LoadThread t(logFile, mode, window);
        if (ownThread) {
            // If the thread does not start, the ASSERT returns and Join is not reached.
            ASSERT_TRUE(t.Start());
            t.Join();
        } else {
            t.RunHere();
        }
    }
    std::string logText() const {
        // Binary mode keeps the "\r\n" line ends as written, which the tests compare exactly. A
        // missing log reads as an empty string.
        std::ifstream in(logFile, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(CM93LoadTest, AnInstallIsTitledReportedAndLogged) {
    makeMedium(home.path() / "cd", "World", 17);
    setup->mediaPath = (home.path() / "cd").string() + "/";
    setup->IdentifyMedia();
    // Status 1 is what a medium gets whose database is not installed yet; the update test below
    // sees 3 for a newer edition of an installed one.
    ASSERT_EQ(setup->current.status, 1);
    // With this set the button ends as "Close"; the test of mode 2 leaves it alone and gets
    // "Return".
    window.fields.OneClick = true;
    run(0, true);
    EXPECT_EQ(window.list, (std::vector<std::string>{"Installing World(17)",
                                                     "The chart Database is being copied to harddisk and registered. This operation may "
                                                     "take a few minutes, please wait.",
                                                     "The chart database has been successfully installed."}));
    // The log takes the title and the result, each stamped, but not the "please wait" line, which
    // only the window shows. Three empty lines close the run.
    EXPECT_EQ(logText(), "15.12.26 23:45 Installing World(17)\r\n15.12.26 23:45 The chart database has been successfully installed.\r\n"
                         "\r\n\r\n\r\n");
    EXPECT_EQ(window.processing, (std::vector<std::string>{"Initiating...", "Finished"}));
    EXPECT_EQ(window.eta, "Finished at 23:45:10");
    EXPECT_EQ(window.caption, "Close");
    EXPECT_TRUE(window.stopEnabled);
    EXPECT_EQ(window.restores, 1);
    EXPECT_FALSE(LoaderBusy.load());
    EXPECT_EQ(setup->operationText, "Installing World(17)");
    ASSERT_EQ(setup->installed.size(), 1U);
}

TEST_F(CM93LoadTest, AnUpdateShortOfDiskSpaceSaysSo) {
    makeMedium(home.path() / "cd", "World", 17);
    setup->mediaPath = (home.path() / "cd").string() + "/";
    setup->IdentifyMedia();
    // The first install calls the manager directly, without the worker, so the window's list is
    // still empty and its front line below is the title of the update.
    ASSERT_EQ(setup->InstallDatabase(), 0);
    makeMedium(home.path() / "cd2", "World", 18);
    setup->mediaPath = (home.path() / "cd2").string() + "/";
    setup->IdentifyMedia();
    ASSERT_EQ(setup->current.status, 3);
    // The probe reports zero free bytes. It is set only now because the install of edition 17
    // above had to succeed first.
    chartengine::DatabaseAdmin::setFreeSpaceProbeForTesting([](const fs::path&) { return std::uint64_t{0}; });
    // A pending location changes the final caption to "Load AIO".
    window.fields.PendingLocation = "/media/aio";
    run(1);
    EXPECT_EQ(window.list.front(), "Updating World to 18");
    // This is the update wording of result code 2 in the table above.
    EXPECT_EQ(window.list.back(), "There is not enough free disk space on the harddisk to update this chart database.");
    EXPECT_EQ(window.caption, "Load AIO");
}

TEST_F(CM93LoadTest, AnotherModeRunsNoJobButFinishes) {
    run(2);
    EXPECT_TRUE(window.list.empty());
    EXPECT_EQ(window.processing, std::vector<std::string>{"Finished"});
    EXPECT_EQ(window.caption, "Return");
    // The closing empty lines are written even when no job ran, so the log is not empty.
    EXPECT_EQ(logText(), "\r\n\r\n\r\n");
    EXPECT_FALSE(LoaderBusy.load());
}

TEST_F(CM93LoadTest, WithoutASetUpManagerOnlyTheEmptyLinesAndTheFinish) {
    // Takes back the manager that SetUp installed; mode 0 is a valid job, so only the missing
    // manager stops it.
    setSetupManager(nullptr);
    run(0);
    EXPECT_EQ(window.processing, std::vector<std::string>{"Finished"});
    EXPECT_EQ(logText(), "\r\n\r\n\r\n");
}

TEST_F(CM93LoadTest, ProgressIsReportedOncePerPercentageAndSecond) {
    setup->operationText = "Installing World(17)";
    // Takes the pending report out of the block and returns it as one string. An empty string
    // means that nothing new was put there since the last take.
    auto reports = [&] {
        std::int32_t p = 0, m = 0;
        std::string s, d;
        return block.TakeProgress(p, m, s, d) ? std::to_string(p) + "/" + std::to_string(m) + " " + s + " | " + d : std::string();
    };
    // The fake clock stands still, so all fifty calls fall in the same second with the same
    // percentage and leave one report to take.
    for (int i = 0; i < 50; ++i) setup->ReportProgress(12);
    EXPECT_EQ(reports(), "12/100 Installing World(17) | Jeppesen database");
    setup->ReportProgress(12);
    EXPECT_EQ(reports(), "") << "the same percentage in the same second";
    setup->ReportProgress(13);
    EXPECT_EQ(reports(), "13/100 Installing World(17) | Jeppesen database");
    // Moves the clock from 23:45:10 to 23:45:11, which lets the unchanged 13 through again.
    clock.advanceMs(1000);
    setup->ReportProgress(13);
    EXPECT_EQ(reports(), "13/100 Installing World(17) | Jeppesen database") << "a new second";
}

}  // namespace
}  // namespace orveld
