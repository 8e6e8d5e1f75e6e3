// The chart load, finalize and delete-cell workers on real import managers and the chart engine, with the
// loader window recorded: what the operator reads in the processing list, the progress texts, the day log
// and what is left in the program folder.
#include "chartprogram/chartloader/ChartLoadThread.h"

#include "chartprogram/S63Loader/MediaReader.h"
#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/UpdateSequence.h"
#include "chartprogram/S63Loader/VerifierTools.h"
#include "chartprogram/S63Loader/tests/ImportTestSupport.h"
#include "chartprogram/chartloader/tests/FakeLoaderWindow.h"
#include "chartprogram/common/LoaderProgress.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/DatabaseManager.h"
#include "testing/S63Media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using loadertest::FakeLoaderWindow;
using orveld::testing::ExchangeSetSpec;
using orveld::testing::MediumCell;

// Short names for the shared helpers; these are references to functions, so nothing is built until
// a test calls them.
const auto& scheme = importtest::fixtureScheme;
const auto& s58 = importtest::s58File;

// A load that notes each progress status the moment the next line is shown, and can abort after a number
// of loaded cells as the abort button would.
class ObservedLoad : public ChartLoadThread {
public:
    using ChartLoadThread::ChartLoadThread;
    // The progress texts in the order they were seen, with direct repeats dropped.
    std::vector<std::string> statuses;
    // The default of -1 can't equal a number of loaded cells, so a run aborts only if the test
    // sets this.
    int abortAfterLoaded = -1;

    // The note comes before the base call, so it takes the status that was set ahead of the line
    // about to be shown.
    void ShowProgressLine(const std::string& text, bool stamped, bool keep) override {
        note();
        ChartLoadThread::ShowProgressLine(text, stamped, keep);
    }
    void AppendProgressLine(const std::string& text) override {
        note();
        ChartLoadThread::AppendProgressLine(text);
    }
    // The base call comes first so that LoadedCount already includes this cell. With
    // abortAfterLoaded at 1 the flag is raised right after the first file, and the worker finds it
    // at its next check.
    void AddLoadedCell() override {
        ChartLoadThread::AddLoadedCell();
        if (LoadedCount() == abortAfterLoaded) LoaderAbort = true;
    }

private:
    // Taking the progress empties the block, so a line shown without a new report adds nothing. A
    // status is compared only with the one before it, so the same text may return later in the
    // list.
    void note() {
        std::int32_t p = 0, m = 0;
        std::string status, detail;
        if (S63_ProgressData* b = loaderProgress(); b && b->TakeProgress(p, m, status, detail))
            if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
    }
};

// The error report form, answering as scripted.
class FakeErrorReport : public ImportErrorReport {
public:
    // The scripted button: what the form returns each time it is shown, until the test changes it.
    int answer = kErrorReportSkip;
    // The state in which the form leaves its ignore box, as if the operator had ticked it.
    bool ignoreAfter = false;
    std::vector<std::string> shown;
    std::vector<bool> ignoreBefore;
    LoaderWindowArea placed;
    void EnableButtons(bool, bool) override {}
    // Notes the ignore flag before overwriting it, so a test can see what the worker had passed in
    // as well as what the form hands back.
    int ShowErrorReport(const std::string& text) override {
        shown.push_back(text);
        ignoreBefore.push_back(IgnoreErrors());
        SetIgnoreErrors(ignoreAfter);
        return answer;
    }
    void PlaceForm(int left, int top, int width, int height) override { placed = {left, top, width, height}; }
};

// Runs the workers against a real importer and manager in a temporary program folder. The workers
// find these through process-wide pointers, which SetUp sets and TearDown clears while the members
// still exist.
class LoadThreadTest : public ::testing::Test {
protected:
    importtest::EngineHome engine;
    S57Importer importer;
    S63Manager manager;
    S63_ProgressData block;
    FakeLoaderWindow window;
    FakeErrorReport form;
    std::string logFile;

    void SetUp() override {
        // An empty list of installed media gives the tests a known start: text found in it later
        // was written by the run.
        engine.home.writeFile("S63SYS/bases.dat", "");
        fs::create_directories(engine.home.path() / "Log");
        logFile = (engine.home.path() / "Log" / "S63Import 260104.log").string();
        ASSERT_EQ(manager.Initialize(), 0);
        // The medium and the listing are members of the manager that point back to it; the links
        // are made here by hand, before a medium is read.
        manager.loadedMedium.Manager = &manager;
        manager.listing.Owner = &manager;
        setS63Manager(&manager);
        setS57Importer(&importer);
        setLoaderProgress(&block);
        // A finished run leaves LoaderAbort set, so the flags are put back to keep one test's end
        // out of the next one's start.
        ResetLoaderFlags();
    }
    void TearDown() override {
        setImportErrorReport(nullptr);
        setLoaderProgress(nullptr);
        setS57Importer(nullptr);
        setS63Manager(nullptr);
        ResetLoaderFlags();
        // The handler of a test holds references to that test's local variables, which are gone by
        // now, so it must not stay installed.
        os::setMessageBoxHandler(nullptr);
    }
    // The tests with an S-63 exchange set call this before they read the medium, since its cells
    // are signed under the fixture's own scheme.
    void installScheme() { importtest::trustFixtureScheme(manager, engine.home); }
    // Writes the set below "media" in the temporary folder and returns its path in the form
    // ReadMediaContents takes.
    std::string writeSet(const std::string& name, const ExchangeSetSpec& spec) {
        orveld::testing::writeExchangeSet(scheme(), engine.home.path() / "media" / name, spec);
        return (engine.home.path() / "media" / name).string();
    }
    void readPlain(const std::string& cell) {
        // A plain S-57 medium names no database of its own, so the target is chosen before the
        // medium is read.
        manager.plainTargetDatabase = "(S57 Test)";
        // Two steps up from the cell file lead to the folder above the one that holds it, so the
        // whole exchange set is read and not just this file. For AA500006 that gives three files
        // to load.
        ASSERT_EQ(ReadMediaContents(manager.loadedMedium, s58(cell + ".000").parent_path().parent_path().string(), true, false, false), 0);
    }
    // Runs the worker on the test's thread: the lowest-priority worker thread may wait long on a loaded
    // machine. The first load test runs it on its own thread.
    void run(ChartLoadThread& t) {
        t.RunHere();
        ASSERT_TRUE(t.Finished());
    }
    void runOnItsThread(ChartLoadThread& t) {
        // Start is asserted first, so Join is not called for a thread that did not start.
        ASSERT_TRUE(t.Start());
        t.Join();
        ASSERT_TRUE(t.Finished());
    }
    std::string logText() const {
        // Read in binary so that the "\r\n" searched for by the tests stays as written; a missing
        // file gives an empty string.
        std::ifstream in(logFile, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // "(S57 Test)" with AA500006 loaded and finalized; the list emptied.
    void loadPlainDatabase() {
        readPlain("AA500006");
        ChartLoadThread load(logFile, window);
        run(load);
        // Only the list is emptied. Other records of the window stay, which is why a finalization
        // after this load counts two restores.
        window.list.clear();
    }
    // The processing list from the first summary line on.
    std::vector<std::string> summary(const std::string& first) const {
        // The first exact match counts, so a test that loads twice must empty the list in between.
        // If the line is missing the result is empty, and the comparison fails with a readable
        // difference.
        const auto at = std::find(window.list.begin(), window.list.end(), first);
        return at == window.list.end() ? std::vector<std::string>{} : std::vector<std::string>(at, window.list.end());
    }
};

// A count below zero or beyond its total must leave the block untouched, while 0 of 0 passes as a
// valid report for a database without cells to go through.
TEST_F(LoadThreadTest, StateProgressIgnoresImpossibleCounts) {
    ChartLoadThread t(logFile, window);
    struct Case {
        int done, total;
        bool changes;
    };
    for (const Case c : {Case{5, 3, false}, Case{-1, 10, false}, Case{3, -1, false}, Case{0, 0, true}, Case{4, 9, true}}) {
        // Fills the block and drains it at once. After that, TakeProgress can return true only if
        // ReportStateProgress put something in.
        block.Set(77, 88, "before", "x");
        std::int32_t p = 0, m = 0;
        std::string s, d;
        (void)block.TakeProgress(p, m, s, d);
        t.ReportStateProgress(c.done, c.total);
        EXPECT_EQ(block.TakeProgress(p, m, s, d), c.changes) << c.done << " of " << c.total;
        if (c.changes) {
            EXPECT_EQ(p, c.done);
            EXPECT_EQ(m, c.total);
            EXPECT_EQ(s, "Updating chart database state...");
            EXPECT_EQ(d, "");
        }
    }
}

// The same medium is loaded twice into one database: the first run loads its three files, the
// second finds them present and counts them as skipped.
TEST_F(LoadThreadTest, APlainExchangeSetLoadsCellByCellAndAgainSkipsAll) {
    readPlain("AA500006");
    ObservedLoad first(logFile, window);
    runOnItsThread(first);
    EXPECT_EQ(first.statuses, (std::vector<std::string>{"Loading chart cell 1 of 3", "Loading chart cell 2 of 3", "Loading chart cell 3 of 3",
                                                        "Finalizing...", "Finalizing import..."}));
    EXPECT_EQ(summary("Import completed"),
              (std::vector<std::string>{"Import completed", "", "", "Cells successfully loaded from this exchange set:     3",
                                        "Cells not loaded from this exchange set:     0",
                                        "Cells skipped (Equivalent or newer present in SENC):  0"}));
    EXPECT_TRUE(window.listed("Finalizing import..."));
    EXPECT_EQ(window.processing.front(), "Initiating...");
    EXPECT_EQ(window.processing.back(), "Finished");
    EXPECT_EQ(window.caption, "Return");
    // Calling rfind with position 0 tests for a prefix; the rest of the text is the time of day,
    // which differs from run to run.
    EXPECT_EQ(window.eta.rfind("Loading finished at ", 0), 0U);
    EXPECT_FALSE(window.timer);
    EXPECT_EQ(window.restores, 1);
    EXPECT_FALSE(LoaderBusy.load());
    EXPECT_TRUE(LoaderAbort.load()) << "set again when the run ends";
    // The worker hooks itself into the manager and the importer for the run. Left in place, the
    // pointers would outlast the worker, which is a local object here.
    EXPECT_EQ(manager.loadThread, nullptr) << "hooks cleared";
    EXPECT_EQ(importer.thread, nullptr);
    EXPECT_NE(logText().find(" Import completed\r\n\r\n"), std::string::npos);
    EXPECT_NE(logText().find("Cells skipped (Equivalent or newer present in SENC):  0\r\n\r\n\r\n"), std::string::npos);
    // This file marks a database whose update has not been finalized, so its absence shows that
    // the finalization went through.
    EXPECT_FALSE(fs::exists(engine.databaseFolder("(S57 Test)") + "pradu-updating.dat")) << "finalized";

    readPlain("AA500006");
    // Without this the search for "Import completed" would find the summary of the first run.
    window.list.clear();
    ObservedLoad again(logFile, window);
    run(again);
    EXPECT_EQ(summary("Import completed"),
              (std::vector<std::string>{"Import completed", "", "", "Cells successfully loaded from this exchange set:     0",
                                        "Cells not loaded from this exchange set:     0",
                                        "Cells skipped (Equivalent or newer present in SENC):  3"}));
    EXPECT_FALSE(window.listed("Finalizing import...")) << "nothing loaded, nothing to finalize";
}

// Adds the quick verifier, a medium whose update AA500010.001 is out of sequence, and the scripted
// report form. The tests differ in whether errors are ignored and in what the form answers.
class QuickVerifierTest : public LoadThreadTest {
protected:
    void SetUp() override {
        LoadThreadTest::SetUp();
        // The presence of this file in the program folder is what switches the quick verifier on,
        // as the next line confirms.
        engine.home.writeFile("s57verify", std::string(100, 'q'));
        ASSERT_TRUE(IsQuickVerifierActive());
        readPlain("AA500010");
        setImportErrorReport(&form);
    }
};

TEST_F(QuickVerifierTest, IgnoringErrorsSkipsTheBrokenUpdateWithoutAsking) {
    window.ignoreErrors = true;
    ObservedLoad t(logFile, window);
    run(t);
    // The form is registered, so an empty list shows that the worker chose not to ask.
    EXPECT_TRUE(form.shown.empty());
    const std::string reason = S57VerificationText(-1001);
    EXPECT_EQ(reason.rfind("[S58-1001] Update number is out of sequence", 0), 0U) << reason;
    EXPECT_TRUE(window.listedContaining(reason + "...skipped"));
    EXPECT_NE(logText().find("(Import automatically skipped)"), std::string::npos);
    // The update is counted as not loaded, not as skipped: the "skipped" count is kept for cells
    // whose data the database already has. The base loads, hence 1, 1 and 0.
    EXPECT_EQ(summary(kNotLoadedRule),
              (std::vector<std::string>{kNotLoadedRule, "WARNING! The cells listed below were NOT LOADED. Review logs for details.",
                                        "AA500010.001", "WARNING! The cells listed above were NOT LOADED. Review logs for details.",
                                        kNotLoadedRule, "", "Cells successfully loaded from this exchange set:     1",
                                        "Cells not loaded from this exchange set:     1",
                                        "Cells skipped (Equivalent or newer present in SENC):  0"}));
    EXPECT_TRUE(window.ignoreErrors) << "the box takes the importer's flag back";
}

// Runs the same broken update once for each answer of the form. Skip and continue let the import
// reach its end, while stop ends it as "Import stopped by user" with the base cell already loaded.
TEST_F(QuickVerifierTest, NotIgnoringTheFormIsAsked) {
    struct Case {
        int answer;
        const char* appended;
        const char* logged;
        const char* result;
        int loaded;
    };
    const Case cases[] = {
        {kErrorReportSkip, "...skipped", "(Import skipped by user)", "Import completed", 1},
        {kErrorReportContinue, "errors (see Log)...", "(Import continued by user)", "Import completed", -1},   // the engine judges
        {kErrorReportStop, " (Loading process aborted by user)", "(Loading process aborted by user)", "Import stopped by user", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        // Each answer needs a new database and log. With the old database the base would already
        // be present and count as skipped, and the old log could satisfy the search for the wrong
        // answer.
        fs::remove_all(engine.databaseFolder("(S57 Test)"));
        fs::remove(logFile);
        readPlain("AA500010");
        window.list.clear();
        // Set in each pass because the worker writes the importer's flag back into the window's
        // box at the end of a run.
        window.ignoreErrors = false;
        form.shown.clear();
        form.answer = c.answer;
        ObservedLoad t(logFile, window);
        run(t);
        ASSERT_FALSE(form.shown.empty());   // a continued cell may bring the engine's own listing after
        // Only the first report is compared: the cell's name on one line, then the verifier's
        // reason for it.
        EXPECT_EQ(form.shown[0], "Chart: AA500010.001\r\nAA500010.001 VERIFICATION ERROR: " + S57VerificationText(-1001));
        EXPECT_FALSE(form.ignoreBefore[0]);
        // The form is placed over the area of the loader window, so the worker has to hand that
        // area on before asking.
        EXPECT_EQ(form.placed, window.area);
        EXPECT_TRUE(window.listedContaining(std::string(c.appended)));
        EXPECT_NE(logText().find(c.logged), std::string::npos);
        EXPECT_TRUE(window.listed(c.result));
        if (c.loaded >= 0) {
            EXPECT_TRUE(window.listed("Cells successfully loaded from this exchange set:     " + std::to_string(c.loaded)));
        }
    }
}

// Found 2026-12: the first cell's "verifying..." of an S-63 load was appended to the medium's "... Issue:
// WK50_26" line, no line named the cell, and with errors ignored the day log held only "(Import
// automatically skipped)" while the summary sent the user to the logs.
TEST_F(LoadThreadTest, AnS63CellHasALineOfItsOwnAndASkippedCellsReasonIsInTheDayLog) {
    // Loads an S-63 set that holds a single update without its base. The update fails the sequence
    // check, and with errors ignored its reason has to reach the log without a question to the
    // operator.
    installScheme();
    engine.home.writeFile("s57verify", std::string(100, 'q'));   // the loader checks the sequence itself
    ASSERT_TRUE(IsQuickVerifierActive());
    ExchangeSetSpec spec;
    spec.cells.push_back(MediumCell::from(s58("AA500006.001")));   // an update whose base is not loaded
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, writeSet("gb", spec), false, false, false), 0);
    window.ignoreErrors = true;
    ObservedLoad t(logFile, window);
    run(t);
    EXPECT_FALSE(window.listedContaining("WK50_26verifying")) << ::testing::PrintToString(window.list);
    // Finds the cell's own line by its start. The later steps are appended to that same line, so
    // "verifying..." and "...skipped" are both looked for in it.
    const auto cellLine = std::find_if(window.list.begin(), window.list.end(),
                                       [](const std::string& l) { return l.rfind("AA500006.001 Preparing...", 0) == 0; });
    ASSERT_NE(cellLine, window.list.end()) << ::testing::PrintToString(window.list);
    EXPECT_NE(cellLine->find("verifying..."), std::string::npos) << *cellLine;
    EXPECT_NE(cellLine->find("...skipped"), std::string::npos) << *cellLine;
    const std::string log = logText();
    const std::size_t reason = log.find("AA500006.001 VERIFICATION ERROR: ");
    const std::size_t skipped = log.find("(Import automatically skipped)");
    ASSERT_NE(reason, std::string::npos) << log;
    ASSERT_NE(skipped, std::string::npos) << log;
    // The reason has to stand above the note of the skip, so that someone reading the log
    // downwards learns why before what.
    EXPECT_LT(reason, skipped);
    EXPECT_NE(log.find("AA500006.001 Preparation"), std::string::npos) << log;
}

// A plain S-57 medium without CATALOG.031 has no CRCs to check its cells against: the log says so; one with
// the catalogue has nothing to say.
TEST_F(LoadThreadTest, APlainMediumWithoutACatalogueSaysItsCrcsWereNotChecked) {
    const std::string note = "No CATALOG.031 on the medium: the CRCs of its cells could not be checked.";
    // A folder with one bare cell file and no catalogue. It is read directly because readPlain
    // would take the complete exchange set.
    const fs::path loose = engine.home.path() / "media" / "loose";
    fs::create_directories(loose);
    fs::copy_file(s58("AA500006.000"), loose / "AA500006.000");
    manager.plainTargetDatabase = "(S57 Test)";
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, loose.string(), true, false, false), 0);
    {
        ChartLoadThread load(logFile, window);
        run(load);
    }
    EXPECT_NE(logText().find(note), std::string::npos) << logText();
    EXPECT_TRUE(window.listed(note));
    EXPECT_TRUE(window.listed("Cells successfully loaded from this exchange set:     1"));
    // Log and database are removed so that the second load starts afresh and the log holds only
    // its lines; otherwise the note of the first load would still be found.
    fs::remove(logFile);
    fs::remove_all(engine.databaseFolder("(S57 Test)"));
    loadPlainDatabase();
    EXPECT_EQ(logText().find(note), std::string::npos);
}

// Checks how the engine's listing is turned into lines for the processing list: one heading with
// the chart's name, the lines that matter, then a count of what was left out.
TEST_F(LoadThreadTest, ErrorReportLinesDropChartLinesAndInsignificantWarnings) {
    // Holds an empty line, a chart line, two warnings and one real error. One warning is in mixed
    // case and the other mostly in capitals with a lower-case code, so the match can't depend on
    // case.
    const std::string q = "\r\nLoading chart NO3A1234.000\r\nError: [LG0101]  meaningless value of 'watlev' in <Underwater/awash rock>\r\n"
                          "ERROR: [lg0063] (T1553) VALUE OF 'SCAMIN' IS ABOVE COMPILATION SCALE (OBJECT IS INVISIBLE)\r\nreal error";
    // For this NO cell both warnings go and are counted as 2, the chart line gives way to the
    // heading, and "real error" stays.
    EXPECT_EQ(ErrorReportLines(q, "NO3A1234", "NO3A1234.000"),
              (std::vector<std::string>{"Chart: NO3A1234.000", "real error", "(2 insignificant warnings were supressed)"}));
    // Other producers keep them; without a current cell the first line names itself.
    EXPECT_EQ(ErrorReportLines("Chart: /m/ENC_ROOT/GB1.000\n\nError: [LG0101]  meaningless value of 'watlev' in <Underwater/awash rock>",
                               "GB1", ""),
              (std::vector<std::string>{"Chart: GB1.000", "Error: [LG0101]  meaningless value of 'watlev' in <Underwater/awash rock>"}));
    // Empty text still yields the heading, so the list is not empty.
    EXPECT_EQ(ErrorReportLines("", "GB1", "GB1.000"), (std::vector<std::string>{"Chart: GB1.000"}));
}

// An abort must not leave the database half done: the one file loaded is finalized, but the medium
// is not entered as installed.
TEST_F(LoadThreadTest, AbortAfterTheFirstFileFinalizesItAndRegistersNothing) {
    installScheme();
    ExchangeSetSpec spec;
    for (const char* f : {"AA500006.000", "AA500006.001", "AA500006.002"}) spec.cells.push_back(MediumCell::from(s58(f)));
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, writeSet("gb", spec), false, false, false), 0);
    ObservedLoad t(logFile, window);
    // Raises the abort flag after the base .000, so the two updates behind it are not loaded.
    t.abortAfterLoaded = 1;
    run(t);
    EXPECT_TRUE(window.listed("Import stopped by user"));
    EXPECT_TRUE(window.listed("Cells successfully loaded from this exchange set:     1"));
    EXPECT_TRUE(window.listed("Finalizing import..."));
    EXPECT_EQ(window.caption, "Return");
    EXPECT_FALSE(fs::exists(engine.databaseFolder("(S63-GB)") + "pradu-updating.dat"));
    EXPECT_EQ(engine.home.readFile("S63SYS/bases.dat"), "") << "an aborted medium is not installed";
}

// A base medium writes both the state file and an entry in bases.dat; the update medium that
// follows changes the state file only.
TEST_F(LoadThreadTest, ABaseMediumUpdatesItsStateFileAndRegistersAnUpdateNever) {
    installScheme();
    ExchangeSetSpec spec;
    for (const char* f : {"AA500006.000", "AA500006.001"}) spec.cells.push_back(MediumCell::from(s58(f)));
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, writeSet("gb", spec), false, false, false), 0);
    ObservedLoad base(logFile, window);
    run(base);
    EXPECT_TRUE(window.listed("Import completed"));
    EXPECT_TRUE(window.listed("Updating chart database state file..."));
    // The columns are cell name, edition and update number. The base .000 and update .001 together
    // give edition 1, update 1.
    EXPECT_NE(engine.home.readFile("S63SYS/S63-GB contents.csv").find("AA500006;1;1;"), std::string::npos);
    EXPECT_EQ(engine.home.readFile("S63SYS/bases.dat").rfind("GB,WK50_26,20261215,B,1", 0), 0U);

    ExchangeSetSpec update;
    update.type = "UPDATE";
    update.issue = "WK51_26";
    // The status list names the base medium that this update builds on: WK50_26, the issue loaded
    // and registered just above.
    update.statusList = "GBWK51_26   UPDATE    base media\r\nB1,GB,WK50_26,'GB Base Disc',20261215\r\n";
    update.cells.push_back(MediumCell::from(s58("AA500006.002")));
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, writeSet("gbu", update), false, false, false), 0);
    // Taken after the base load and before the update, so the comparison below shows any entry the
    // update would add.
    const std::string basesBefore = engine.home.readFile("S63SYS/bases.dat");
    ObservedLoad upd(logFile, window);
    run(upd);
    EXPECT_TRUE(window.listed("Cells successfully loaded from this exchange set:     1"));
    EXPECT_EQ(engine.home.readFile("S63SYS/bases.dat"), basesBefore);
    // Only .002 is on this medium; the edition stays 1 and the update number moves from 1 to 2.
    EXPECT_NE(engine.home.readFile("S63SYS/S63-GB contents.csv").find("AA500006;1;2;"), std::string::npos);
}

TEST_F(LoadThreadTest, AMultiVolumeMediumLoadsItsSelectedVolumes) {
    installScheme();
    orveld::testing::ListingSpec spec;
    ExchangeSetSpec b1, b2, b3;
    for (const char* f : {"AA500006.000", "AA500006.001"}) b1.cells.push_back(MediumCell::from(s58(f)));
    b2.cells.push_back(MediumCell::from(s58("AA500001.000")));
    b3.cells.push_back(MediumCell::from(s58("AA500002.000")));
    // Volumes B1 and B2 lie on disc M1 and B3 on disc M2, so one disc in the drive offers only
    // part of the listing.
    spec.volumes = {{"M1", "B1", "Volume 1", b1}, {"M1", "B2", "Volume 2", b2}, {"M2", "B3", "Volume 3", b3}};
    const fs::path root = engine.home.path() / "media" / "disc";
    orveld::testing::writeMultiVolumeMedium(scheme(), root, spec);
    ASSERT_EQ(manager.listing.Read(root.string(), false, false), 0);
    ASSERT_EQ(manager.listing.Volumes.size(), 3U);

    EXPECT_FALSE(manager.listing.Volumes[2].Selected) << "the volume of the other disc is not offered";

    // The two volumes of this disc load, finalize, and the medium is registered as a base medium ("M").
    ObservedLoad two(logFile, window);
    run(two);
    EXPECT_TRUE(window.listed("Importing from Volume 2"));
    EXPECT_TRUE(window.listed("Import completed")) << ::testing::PrintToString(window.list);
    // The count runs across volumes: two files from B1 and one from B2.
    EXPECT_TRUE(window.listed("Cells successfully loaded from this exchange set:     3"));
    EXPECT_FALSE(fs::exists(engine.databaseFolder("(S63-GB)") + "pradu-updating.dat"));
    // The whole file is compared, so two loaded volumes have to end in one entry, not in one for
    // each volume.
    EXPECT_EQ(engine.home.readFile("S63SYS/bases.dat"), "GB,WK50-26,20261215,M,1\r\n");

    // Selected anyway, the other disc's volume fails as the last exchange set: the run ends without the
    // finalization, the summary and a registration.
    engine.home.writeFile("S63SYS/bases.dat", "");
    ASSERT_EQ(manager.listing.Read(root.string(), false, false), 0);
    // Overrides the selection made by Read, to force the load of a volume whose disc is not
    // present.
    manager.listing.Volumes[2].Selected = true;
    window.list.clear();
    ObservedLoad all(logFile, window);
    run(all);
    EXPECT_TRUE(window.listedContaining("Exchange set loading aborted. Reason: ")) << ::testing::PrintToString(window.list);
    // The summary is missing altogether, although the first two volumes were gone through before
    // the third failed.
    EXPECT_FALSE(window.listed("Import completed"));
    EXPECT_EQ(engine.home.readFile("S63SYS/bases.dat"), "");
}

TEST_F(LoadThreadTest, AFailedRegistrationIsToldInABox) {
    installScheme();
    ExchangeSetSpec spec;
    spec.cells.push_back(MediumCell::from(s58("AA500001.000")));
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, writeSet("gb", spec), false, false, false), 0);
    // bases.dat cannot be written: a folder stands in its place.
    fs::remove(engine.home.path() / "S63SYS/bases.dat");
    fs::create_directories(engine.home.path() / "S63SYS/bases.dat");
    std::vector<os::MessageBoxRequest> boxes;
    // Answers each box with OK and keeps the request, so the test goes on without an operator and
    // can look at the text afterwards.
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        boxes.push_back(r);
        return os::MessageResult::Ok;
    });
    ObservedLoad t(logFile, window);
    run(t);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text.rfind("Error registering media as installed: ", 0), 0U) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Orveld Chart Loading");
    EXPECT_TRUE(boxes[0].systemModal);
    // The failed registration does not turn the import into a failure: the cells are loaded and
    // the summary says so.
    EXPECT_TRUE(window.listed("Import completed"));
}

TEST_F(LoadThreadTest, WithoutManagersOnlyTheFinishedStepRuns) {
    // Only the importer is withdrawn and the S-63 manager stays, so one missing partner is enough
    // to leave out the load.
    setS57Importer(nullptr);
    window.fields.PendingLocation = "/media/aio";
    ChartLoadThread t(logFile, window);
    run(t);
    EXPECT_EQ(window.processing, std::vector<std::string>{"Finished"});
    EXPECT_EQ(window.caption, "Load AIO");
    EXPECT_FALSE(LoaderBusy.load());
}

TEST_F(LoadThreadTest, AClosedWindowAnswersStopAndTheRunStillEnds) {
    window.closed = true;
    setImportErrorReport(&form);
    ChartLoadThread t(logFile, window);
    // With the window closed the answer is stop, and the form is not shown even though one is
    // registered.
    EXPECT_EQ(t.AskUser("\r\nx", "AA500010"), kErrorReportStop);
    EXPECT_TRUE(form.shown.empty());
    readPlain("AA500006");
    run(t);
    EXPECT_FALSE(LoaderBusy.load());
    EXPECT_NE(logText().find("Import stopped by user"), std::string::npos) << "a closed window cannot be asked: stopped";
}

// --- Finalize and delete ----------------------------------------------------------------------------------

TEST_F(LoadThreadTest, FinalizeClearsTheUnfinalizedDatabase) {
    // The database is already finalized by the load; the worker still runs a full finalization
    // when it is asked for one.
    loadPlainDatabase();
    const std::string folder = engine.databaseFolder("(S57 Test)");
    // Set by hand to stand for a window that remembers an unfinalized database; a successful run
    // has to empty both fields.
    window.fields.UnfinalizedDatabase = "(S57 Test)";
    window.fields.UnfinalizedPath = folder;
    FinalizeDBThread t(logFile, folder, "(S57 Test)", window);
    run(t);
    EXPECT_TRUE(window.listed("Starting full finalization of database (S57 Test)")) << ::testing::PrintToString(window.list);
    EXPECT_TRUE(window.listed("Finalization completed"));
    EXPECT_EQ(window.fields.UnfinalizedDatabase, "");
    EXPECT_EQ(window.fields.UnfinalizedPath, "");
    EXPECT_EQ(window.eta.rfind("Finalizing finished at ", 0), 0U);
    EXPECT_EQ(window.caption, "Return");
    EXPECT_EQ(window.restores, 2) << "the load's and the finalization's";
}

TEST_F(LoadThreadTest, ARefusedFinalizationKeepsTheDatabaseUnfinalized) {
    loadPlainDatabase();
    const std::string folder = engine.databaseFolder("(S57 Test)");
    window.fields.UnfinalizedDatabase = "(S57 Test)";
    // The engine refuses the finalization.
    struct Refusing : chartengine::CatalogueManagerLoading {
        com::HRESULT PrepareLoading() override { return com::S_OK; }
        com::HRESULT ImportFolder(const std::string&) override { return com::S_OK; }
        com::HRESULT Finalize(bool, bool) override { return com::E_FAIL; }
    } refusing;
    // The load above has left an engine in the importer; the next line replaces only its loading
    // interface.
    ASSERT_TRUE(importer.engine);
    importer.engineLoading = &refusing;
    FinalizeDBThread t(logFile, folder, "(S57 Test)", window);
    run(t);
    importer.engineLoading = nullptr;
    // 0x80004005 is the value of E_FAIL, shown to the operator in hexadecimal.
    EXPECT_TRUE(window.listed("Finalize Error: 0x80004005")) << ::testing::PrintToString(window.list);
    EXPECT_TRUE(window.listed("Finalization failed"));
    EXPECT_FALSE(window.listed("Finalization completed"));
    // The name stays so that the window still knows which database has to be finalized.
    EXPECT_EQ(window.fields.UnfinalizedDatabase, "(S57 Test)");
}

TEST_F(LoadThreadTest, WithoutAnImporterFinalizeOnlyFinishes) {
    setS57Importer(nullptr);
    // The folder does not exist, which does not matter here: without an importer the worker goes
    // straight to its finish.
    FinalizeDBThread t(logFile, "/nowhere/", "(S57 Test)", window);
    run(t);
    EXPECT_TRUE(window.list.empty());
    EXPECT_EQ(window.processing, std::vector<std::string>{"Finished"});
    EXPECT_FALSE(LoaderBusy.load());
}

// Removes one of two loaded cells and checks that the other keeps its row in the state file. After
// a success the loader window hides and the chart library is shown in its place.
TEST_F(LoadThreadTest, DeletingACellHandsBackToTheChartLibrary) {
    installScheme();
    ExchangeSetSpec spec;
    for (const char* f : {"AA500006.000", "AA500001.000"}) spec.cells.push_back(MediumCell::from(s58(f)));
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, writeSet("gb", spec), false, false, false), 0);
    ChartLoadThread load(logFile, window);
    run(load);
    // Shows that the row exists before the delete; without this, its absence afterwards would
    // prove nothing.
    ASSERT_NE(engine.home.readFile("S63SYS/S63-GB contents.csv").find("AA500006;"), std::string::npos);
    window.list.clear();
    DeleteDBCellThread t(logFile, "AA500006", "(S63-GB)", window);
    run(t);
    EXPECT_TRUE(window.listed("Deleting chart cell AA500006 from database (S63-GB)"));
    EXPECT_TRUE(window.listed("Cell deleted successfully")) << ::testing::PrintToString(window.list);
    EXPECT_EQ(engine.home.readFile("S63SYS/S63-GB contents.csv").find("AA500006;"), std::string::npos);
    EXPECT_NE(engine.home.readFile("S63SYS/S63-GB contents.csv").find("AA500001;"), std::string::npos);
    EXPECT_EQ(window.eta, "Cell deleted");
    EXPECT_EQ(window.hides, 1);
    EXPECT_EQ(window.libraryShows, 1);
    // The success line is followed by three empty lines, which close the log of this worker as
    // they do for a load.
    EXPECT_NE(logText().find("Cell deleted successfully\r\n\r\n\r\n\r\n"), std::string::npos);
}

TEST_F(LoadThreadTest, DeletingACellOfAnS57DatabaseReportsItDeletedWithoutAStateFile) {
    loadPlainDatabase();
    // Opens the database anew on each call, so the answer comes from what is stored and not from
    // an object held since the load. A failed open is recorded as a test failure and answers
    // false.
    const auto cellIn = [](const char* cell) {
        chartengine::ChartDatabasePtr db;
        EXPECT_EQ(chartengine::DatabaseManager().OpenDatabase("(S57 Test)", db), com::S_OK);
        return db && db->CellByName(cell).has_value();
    };
    // Confirms the cell is there first, so that the false after the run comes from the delete.
    ASSERT_TRUE(cellIn("AA500006"));
    DeleteDBCellThread t(logFile, "AA500006", "(S57 Test)", window);
    run(t);
    EXPECT_FALSE(cellIn("AA500006"));
    // Only S-63 databases keep a state file: an S-57 removal has no state to save and is reported done.
    EXPECT_TRUE(window.listed("Cell deleted successfully")) << ::testing::PrintToString(window.list);
    EXPECT_FALSE(window.listedContaining("Database state save error")) << ::testing::PrintToString(window.list);
    EXPECT_EQ(window.eta, "Cell deleted");
    EXPECT_EQ(window.libraryShows, 1);
}

TEST_F(LoadThreadTest, AFailedDeleteKeepsTheLoaderOpenAndTheContents) {
    // A state file with its heading only; it gives the comparison at the end something to protect.
    engine.home.writeFile("S63SYS/S63-GB contents.csv", "Cellname;EDTN;UPDN;ISDT;UADT;Base cell EDTN;Base cell UPDN;\r\n");
    const std::string before = engine.home.readFile("S63SYS/S63-GB contents.csv");
    DeleteDBCellThread t(logFile, "AA500006", "", window);   // no database: the files cannot be removed
    run(t);
    // The empty database name makes the removal end with result -2, whose text the worker puts
    // behind "Cell delete error: ".
    EXPECT_TRUE(window.listed("Cell delete error: " + S63ResultText(-2)));
    EXPECT_EQ(window.eta, "Cell not deleted");
    // The loader stays in front and the library is not shown, so the operator can still read the
    // error.
    EXPECT_EQ(window.hides, 0);
    EXPECT_EQ(window.libraryShows, 0);
    EXPECT_EQ(engine.home.readFile("S63SYS/S63-GB contents.csv"), before);
}

}  // namespace
}  // namespace orveld
