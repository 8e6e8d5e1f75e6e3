// Media imports end to end: the test plays the chart load thread (begin, prepare the queue, prepare each
// cell and import it through the engine, finalize, save the installed cells, register a BASE medium)
// against a program folder with the chart engine installed.
#include "chartprogram/S63Loader/MediaImport.h"

#include "chartprogram/S63Loader/MediaReader.h"
#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/VerifierTools.h"
#include "chartprogram/S63Loader/tests/ImportTestSupport.h"
#include "platform/os/Clock.h"
#include "testing/FakeClock.h"
#include "testing/S63Media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using importtest::FakeLoadThread;
using orveld::testing::ExchangeSetSpec;
using orveld::testing::MediumCell;

// These are references to functions, so scheme() and s58(file) call the shared helpers.
const auto& scheme = importtest::fixtureScheme;
const auto& s58 = importtest::s58File;

// The record of one loadQueue() pass. A file that was prepared but that the engine did not take
// appears neither in files nor in refused; it still leaves an entry in checkCodes, which can
// therefore be longer than files.
struct LoadRun {
    int prepared = 0;                   // ImportS63Media's result
    std::vector<std::string> files;     // prepared and handed to the engine, in order
    std::vector<std::pair<std::string, int>> refused;   // cell file and ProcessMediaCells's code
    std::vector<int> checkCodes;        // the thread's check code per imported file
};

class MediaImportTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the importer and the manager and destroyed after
    // them.
    importtest::EngineHome engine;
    FakeLoadThread thread;
    S57Importer importer;
    S63Manager manager;

    void SetUp() override {
        // The list of installed bases starts empty and is in place before Initialize(), so a test
        // sees only the bases it registers itself.
        engine.home.writeFile("S63SYS/bases.dat", "");
        ASSERT_EQ(manager.Initialize(), 0);
        // The medium and the listing reach the manager through these back pointers, which the
        // fixture sets by hand before anything is read.
        manager.loadedMedium.Manager = &manager;
        manager.listing.Owner = &manager;
        importer.ignoreErrors = false;
        importer.BindLoadThread(&thread);
        manager.BindLoadThread(&thread);
        // Error reports are answered with Continue, so a faulty cell does not end the load.
        thread.answer = [](const std::string&) { return kErrorReportContinue; };
        setS63Manager(&manager);
    }
    void TearDown() override {
        // The manager is a member of the fixture and dies with it. The global pointer must be
        // cleared first, or it would point to a destroyed object when the next test starts.
        manager.BindLoadThread(nullptr);
        setS63Manager(nullptr);
    }

    // Makes the fixture's scheme certificate a trusted one. Tests that expect properly signed
    // media call it before reading a medium; the test on self-signed media leaves it out.
    void installScheme() { importtest::trustFixtureScheme(manager, engine.home); }
    // Returns the folder to hand to ReadMediaContents(). A second call with the same name writes
    // into the same folder, which one test uses to change a medium after it was read.
    std::string writeSet(const std::string& name, const ExchangeSetSpec& spec) {
        orveld::testing::writeExchangeSet(scheme(), engine.home.path() / "media" / name, spec);
        return (engine.home.path() / "media" / name).string();
    }

    // One medium or volume: its queue prepared, then every queued file prepared and imported.
    LoadRun loadQueue(S63_CD* medium, int volume, bool continuation) {
        LoadRun run;
        // A null medium stands for manager.loadedMedium. With continuation set, the volume joins a
        // load already under way: the progress total and the installed state are kept instead of
        // being set up anew.
        run.prepared = ImportS63Media(manager, &thread, medium, volume, continuation);
        if (run.prepared < 0) return run;
        // The limit only stops a test from hanging if neither end code is ever returned.
        for (int guard = 0; guard < 10000; ++guard) {
            // One call handles one queued file: 0 means it lies prepared in the temporary folder,
            // kFinished and kCritical end the pass, and another code refuses this file while the
            // queue goes on.
            const int r = ProcessMediaCells(manager, medium);
            if (r == s63::kFinished || r == s63::kCritical) break;
            const std::string file = manager.currentCell.FileName;
            if (r != 0) {
                run.refused.emplace_back(file, r);
                continue;
            }
            // The code belongs to the file just prepared, so it is taken before the next call. It
            // does not stop the import here; the engine gets it as an argument and decides.
            run.checkCodes.push_back(thread.CellCheckCode());
            // The first eight characters are the cell name, so AA500006.001 is imported as an
            // update of AA500006.
            if (importer.ImportExchangeSet(manager.tempFolder, manager.databaseName, file.substr(0, 8), manager.databaseFolder,
                                           thread.CellCheckCode()))
                run.files.push_back(file);
        }
        return run;
    }
    void finish() {
        // Made even if no file was imported, so that finalizing and reading the state back have a
        // folder to work on.
        fs::create_directories(manager.databaseFolder);
        (void)importer.FinalizeDatabase(manager.databaseName, manager.databaseFolder, false);
        // The state is read back from the finished database and only then saved, so the contents
        // file reflects what was really installed.
        ASSERT_EQ(manager.RefreshDatabaseState(manager.databaseName, manager.databaseState, &thread), 0);
        // Only secure databases have their contents saved: "(S63-GB)" passes this test, "(S57
        // Test)" does not.
        if (manager.databaseName.rfind("(S63", 0) == 0) ASSERT_EQ(manager.SaveDatabaseContents(manager.databaseName, manager.databaseState), 0);
    }
    // Runs a complete load of manager.loadedMedium, which must have been read before. If preparing
    // fails, nothing is finalized and no base is registered.
    LoadRun load() {
        EXPECT_EQ(importer.BeginLoading(), com::S_OK);
        LoadRun run = loadQueue(nullptr, 0, false);
        if (run.prepared >= 0) finish();
        // Registration comes after finish(), so a base is entered once its cells are in the
        // database.
        if (run.prepared >= 0 && manager.loadedMedium.ExchangeSetType == "BASE")
            EXPECT_EQ(manager.RegisterBaseMedia(manager.loadedMedium.MakeBaseEntry()), 0);
        return run;
    }
    // An UPDATE of issue WK51_26 whose cells lie on base medium B1 ('GB Base Disc', not installed here).
    static ExchangeSetSpec updateOnB1(std::initializer_list<const char*> files) {
        ExchangeSetSpec update;
        update.type = "UPDATE";
        update.issue = "WK51_26";
        // The second line names the base disc this update needs, with number, server, issue, title
        // and date. The question about absent bases takes the title in quotes from here.
        update.statusList = "GBWK51_26   UPDATE    base media\r\nB1,GB,WK50_26,'GB Base Disc',20261215\r\n";
        for (const char* f : files) {
            MediumCell cell = MediumCell::from(s58(f));
            // Ties the product to disc B1, the one named in the status list.
            cell.mediaVolume = "B1";
            update.cells.push_back(cell);
        }
        return update;
    }
    // The queue holds pointers to cells, so the names are copied while those cells still exist.
    std::vector<std::string> queued() const {
        std::vector<std::string> files;
        for (const S63_Cell* q : manager.loadingQueue) files.push_back(q->FileName);
        return files;
    }
    // -1 tells a cell that is not installed from one installed as a bare base cell, whose update
    // is 0.
    int installedUpdate(const std::string& cell) const {
        const auto it = manager.databaseState.find(cell);
        return it == manager.databaseState.end() ? -1 : it->second.Update;
    }
};

TEST_F(MediaImportTest, PlainExchangeSetLoadsInOrderAndSkipsWhatIsInstalled) {
    manager.plainTargetDatabase = "(S57 Test)";
    // The path is the data set's folder, two levels above the cell file. The first flag is set for
    // plain S-57 sets; the secure media further down are read with false.
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, s58("AA500006.000").parent_path().parent_path().string(), true, false, false), 0);
    const LoadRun first = load();
    ASSERT_EQ(first.prepared, 0);
    // A base cell must come before its updates, and these must follow in sequence, since each
    // builds on the one before.
    EXPECT_EQ(first.files, (std::vector<std::string>{"AA500006.000", "AA500006.001", "AA500006.002"}));
    EXPECT_TRUE(first.refused.empty());
    EXPECT_EQ(installedUpdate("AA500006"), 2);
    EXPECT_TRUE(thread.logged("Starting import of S57 cells from " + manager.loadedMedium.MediaPath + " to database (S57 Test)"));

    // The same set again: the database holds update 2, and the files carry updates 0, 1 and 2,
    // none of them higher, so all three are skipped. The message counts files, not distinct cells.
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, s58("AA500006.000").parent_path().parent_path().string(), true, false, false), 0);
    // Cleared so that a line from the first load cannot satisfy the check below.
    thread.log.clear();
    const LoadRun second = load();
    EXPECT_TRUE(second.files.empty());
    EXPECT_TRUE(thread.logged("(3 cells have already been installed and have been skipped)"));
}

TEST_F(MediaImportTest, APlainSetSkipsDeselectedAndInstalledCellsAndSaysWhy) {
    manager.plainTargetDatabase = "(S57 Test)";
    // Gives the path of a base cell inside its own data set, from which engine.exchangeSet() puts
    // together a new set.
    const auto cell = [](const std::string& name) { return "s58/datasets/" + name + "/ENC_ROOT/" + name + ".000"; };
    // Nothing installed and nothing deselected: no skip line.
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, engine.exchangeSet("two", {cell("AA500001"), cell("AA500002")}), true, false, false), 0);
    const LoadRun first = load();
    ASSERT_EQ(first.prepared, 0);
    EXPECT_EQ(first.files, (std::vector<std::string>{"AA500001.000", "AA500002.000"}));
    EXPECT_FALSE(thread.loggedContaining("have been skipped"));

    // Four files: two installed in the same edition and update, one deselected, one new.
    const std::string four = engine.exchangeSet("four", {cell("AA500001"), cell("AA500002"), cell("AA500003"), cell("AA500005")});
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, four, true, false, false), 0);
    // Cells are keyed by file name including the extension. The flag is set after reading, since
    // reading the medium again fills this map anew.
    manager.loadedMedium.Cells.at("AA500003.000").Deselected = true;
    thread.log.clear();
    thread.lines.clear();
    // Only the preparation is run, not load(), so that the queue is still untouched when it is
    // inspected.
    ASSERT_EQ(ImportS63Media(manager, &thread, nullptr, 0, false), 0);
    EXPECT_EQ(queued(), std::vector<std::string>{"AA500005.000"});
    for (const char* line : {"(2 cells have already been installed and have been skipped)",
                             "(1 cells were deselected by the user and have been skipped)"}) {
        // The message must reach two places, the log and the thread's lines.
        EXPECT_TRUE(thread.logged(line)) << line;
        EXPECT_NE(std::find(thread.lines.begin(), thread.lines.end(), line), thread.lines.end()) << line;
    }
    // The four files add up as two installed, one deselected and one queued. This line counts what
    // is on the medium, while CellsToLoad counts only what is left in the queue.
    EXPECT_TRUE(thread.logged("Media contains 4 cells and 0 updates"));
    EXPECT_EQ(manager.loadedMedium.CellsToLoad, 1);
}

TEST_F(MediaImportTest, NavStickAndNautiskMediaAreReadAgainBeforeTheirQueueIsBuilt) {
    installScheme();
    struct Case {
        const char* what;
        std::vector<std::string> markers;   // files that make the medium that kind
        std::string opening;
    };
    const std::vector<Case> cases{
        {"stick", {"INFO/DAVODO/OpArea.GML", "INFO/DAVODO/InternalDB/ENCSync.db3"}, "Davodo ENC NavStick ("},
        {"nautisk", {"INFO/NAUTISK/D1/delivery.xml"}, "Nautisk Exchange Set ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An UPDATE resting on a base medium that is not installed: these media are not asked about it.
        const std::string folder = writeSet(c.what, updateOnB1({"AA500001.000"}));
        // The files hold a single "x": that they exist at these paths is enough to make the medium
        // a NavStick or a Nautisk one.
        for (const std::string& marker : c.markers) engine.home.writeFile("media/" + std::string(c.what) + "/" + marker, "x");
        ASSERT_EQ(ReadMediaContents(manager.loadedMedium, folder, false, false, false), 0);
        ASSERT_TRUE(manager.loadedMedium.NavStick || manager.loadedMedium.Nautisk);

        // The medium gains a cell after the loader window read it: the import reads it again.
        (void)writeSet(c.what, updateOnB1({"AA500001.000", "AA500002.000"}));
        // Boxes are cleared too, because the check further down is that no question was asked
        // although disc B1 is not installed.
        thread.log.clear();
        thread.boxes.clear();
        ASSERT_EQ(ImportS63Media(manager, &thread, nullptr, 0, false), 0);
        const std::string description = c.opening + DataServerName(DataServerIndex("GB")) + " UPDATE CD, Issue: WK51_26)";
        EXPECT_EQ(manager.importDescription, description);
        EXPECT_TRUE(thread.logged("Starting import of " + description));
        EXPECT_TRUE(thread.logged("Updating loading queue..."));
        // AA500002.000 was not there at the first reading, so its presence shows that the medium
        // was read again before the queue was built.
        EXPECT_EQ(queued(), (std::vector<std::string>{"AA500001.000", "AA500002.000"}));
        EXPECT_TRUE(thread.boxes.empty());

        // A re-reading that fails is told; the import goes on with what was read before.
        fs::rename(folder, folder + "-gone");
        // The folder has been renamed, so the path kept from the first reading leads nowhere. The
        // error is logged, yet the result is 0 and both cells are still queued.
        thread.log.clear();
        ASSERT_EQ(ImportS63Media(manager, &thread, nullptr, 0, false), 0);
        EXPECT_TRUE(thread.logged("Error updating loading queue: " + S63ResultText(s63::kInvalidArgument)));
        EXPECT_EQ(queued(), (std::vector<std::string>{"AA500001.000", "AA500002.000"}));
    }
}

TEST_F(MediaImportTest, TheBaseMediaQuestionSaysNotCompatibleWhenOtherBasesOfTheServerAreInstalled) {
    installScheme();
    // Update disc U1: its volume M1;U1 rests on base disc M1; the products of M2;U2 rest on M2.
    orveld::testing::ListingSpec spec;
    spec.type = "UPDATE";
    spec.mediumId = "U1";
    spec.mediumName = "Update Disc 1";
    ExchangeSetSpec u1, u2;
    u1.type = u2.type = "UPDATE";
    u1.cells.push_back(MediumCell::from(s58("AA500006.002")));
    u2.cells.push_back(MediumCell::from(s58("AA500001.000")));
    spec.volumes = {{"M1", "U1", "Weekly updates", u1}, {"M2", "U2", "Other updates", u2}};
    const fs::path root = engine.home.path() / "media" / "disc";
    orveld::testing::writeMultiVolumeMedium(scheme(), root, spec);
    orveld::testing::writeExchangeSet(scheme(), root / "U1", u1);

    // Lines for the status list, in the form updateOnB1() uses: disc, server, issue, title, date.
    const std::string m1 = "M1,GB,WK50_26,'GB Base Disc 1',20261215\r\n";
    const std::string m2 = "M2,GB,WK50_26,'GB Base Disc 2',20261215\r\n";
    const std::string notInstalled =
        "The required BASE media have not been installed yet. Please install \n'GB Base Disc 1'\nand then install this UPDATE media.";
    // installed is what the manager holds, required is what the medium asks for; question is the
    // expected text without the closing "Continue anyway?".
    struct Case {
        const char* what;
        std::vector<std::string> installed;   // bases.dat lines
        std::string required;                 // STATUS.LST lines
        std::string question;
    };
    // The wording depends on the data server. A base of FR leaves the plain "not installed yet"
    // text for a GB update, while disc 7 of GB switches it to "not compatible". With M1 and M2
    // both absent, the titles are listed one to a line. Spaces and line breaks are compared
    // exactly.
    const std::vector<Case> cases{
        {"nothing installed", {}, m1, notInstalled},
        {"a base of another server installed", {"FR,WK50_26,20261215,B,1"}, m1, notInstalled},
        {"another base of this server installed", {"GB,WK40_26,20261001,B,7"}, m1,
         "This update is not compatible with currently installed ENCs. Please install \n'GB Base Disc 1'\nand then continue with the "
         "update process."},
        {"two bases missing", {"GB,WK40_26,20261001,B,7"}, m1 + m2,
         "This update is not compatible with currently installed ENCs.Please install\n the following exchange sets and then continue "
         "with the update process:\n'GB Base Disc 1'\n'GB Base Disc 2'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be written before listing.Read(), which is where the medium's requirements are
        // taken in. The installed bases are changed in memory only.
        engine.home.writeFile("media/disc/INFO/STATUS.LST", "GBWK51_26   UPDATE    base media\r\n" + c.required);
        manager.installedBases.Entries.clear();
        for (const std::string& line : c.installed) {
            S63_BaseEntry entry;
            ASSERT_EQ(entry.FromLine(line), 0) << line;
            ASSERT_TRUE(manager.installedBases.Add(entry));
        }
        ASSERT_EQ(manager.listing.Read(root.string(), false, true), 0);
        // Reading the listing again rebuilds its volumes, so this reference is fetched anew for
        // each case and not kept across them.
        S63_MediaListingEntry& volume = manager.listing.Volumes.at(0);

        // The answer No ends the import with kAbortedByUser after exactly one box.
        thread.boxAnswer = os::MessageResult::No;
        thread.boxes.clear();
        thread.log.clear();
        EXPECT_EQ(ImportS63Media(manager, &thread, &volume.Medium, 0, false), s63::kAbortedByUser);
        ASSERT_EQ(thread.boxes.size(), 1U);
        EXPECT_EQ(thread.boxes[0].text, c.question + "\nContinue anyway?");
        EXPECT_EQ(thread.boxes[0].buttons, os::MessageButtons::YesNo);
        EXPECT_FALSE(thread.loggedContaining("Please install")) << "nothing is logged on No";

        // Yes goes on; the question is logged line by line.
        thread.boxAnswer = os::MessageResult::Yes;
        thread.log.clear();
        ASSERT_EQ(ImportS63Media(manager, &thread, &volume.Medium, 0, false), 0);
        // Cuts the question at its line breaks: the first case gives three pieces, "...Please
        // install ", "'GB Base Disc 1'" and "and then install this UPDATE media.". The last piece
        // has no line break after it, so min() turns npos into the length of the text.
        for (std::size_t start = 0; start < c.question.size();) {
            const std::size_t end = std::min(c.question.find('\n', start), c.question.size());
            EXPECT_TRUE(thread.logged(c.question.substr(start, end - start))) << c.question.substr(start, end - start);
            start = end + 1;
        }
        // Only the chosen volume is queued; AA500001.000 belongs to the volume of M2 and stays
        // out.
        EXPECT_EQ(queued(), std::vector<std::string>{"AA500006.002"});
    }
}

TEST_F(MediaImportTest, APlainTargetThatIsNoDatabaseNameIsRefused) {
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, s58("AA500006.000").parent_path().string(), true, false, false), 0);
    // Each of these names has a path separator within it, and the backslash counts as one too. The
    // refusal comes before a queue is built, so nothing is left to be loaded under such a name.
    for (const char* name : {"(S57 ../x)", "(S57 a/b)", "(S57 a\\b)"}) {
        manager.plainTargetDatabase = name;
        EXPECT_EQ(ImportS63Media(manager, &thread, nullptr, 0, false), s63::kInvalidArgument) << name;
        EXPECT_TRUE(manager.loadingQueue.empty()) << name;
    }
}

TEST_F(MediaImportTest, BaseMediumScoresHighFillsItsDatabaseAndIsRegistered) {
    installScheme();
    ExchangeSetSpec spec;
    for (const char* f : {"AA500006.000", "AA500006.001", "AA500001.000", "AA500002.000", "AA500003.000", "AA500007.000", "AA500005.000"})
        spec.cells.push_back(MediumCell::from(s58(f)));
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, writeSet("gb", spec), false, false, false), 0);
    EXPECT_EQ(manager.loadedMedium.Confidence, 10);

    const LoadRun run = load();
    ASSERT_EQ(run.prepared, 0);
    EXPECT_TRUE(run.refused.empty());
    EXPECT_EQ(run.files.size(), 7U);
    EXPECT_EQ(manager.databaseName, "(S63-GB)");
    // The score of 10 from reading the medium is told in words during the load; the block between
    // two rules of 44 dashes lists what it is made of, here with 7 points for the trusted
    // signature.
    EXPECT_TRUE(thread.logged("Confidence is High (10)"));
    const std::string rule(44, '-');
    // Logged is compared as a whole, text and both flags. The closing rule at +5 leaves four lines
    // for the reasons.
    const auto at = std::find(thread.log.begin(), thread.log.end(), importtest::Logged{rule, false, true});
    ASSERT_NE(at, thread.log.end());
    EXPECT_EQ((at + 1)->text, "ENCs are signed by IHO, confirmed with trusted certificate. (+7)");
    EXPECT_EQ((at + 5)->text, rule);

    const std::string contents = engine.home.readFile("S63SYS/S63-GB contents.csv");
    // rfind with start 0 can match only at the beginning, so this is a test for a prefix.
    EXPECT_EQ(contents.rfind("Cellname;EDTN;UPDN;ISDT;UADT;Base cell EDTN;Base cell UPDN;\r\n", 0), 0U);
    // One header line and six cells: seven files were loaded, but AA500006.000 and AA500006.001
    // belong to the same cell and share a row.
    EXPECT_EQ(std::count(contents.begin(), contents.end(), '\n'), 7) << contents;
    const std::string bases = engine.home.readFile("S63SYS/bases.dat");
    // MakeBaseEntry() has turned the medium into a line with server, issue, date, type and disc
    // number.
    EXPECT_EQ(bases.rfind("GB,WK50_26,20261215,B,1", 0), 0U) << bases;
    EXPECT_FALSE(manager.tempFolder.empty());
    EXPECT_TRUE(manager.OwnsTempFolder());
    // Unpacked cells pass through this folder, so nobody but its owner may have access to it.
    EXPECT_EQ(fs::status(manager.tempFolder).permissions() & fs::perms::all, fs::perms::owner_all);

    // An UPDATE carrying AA500006.002 alone.
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, writeSet("gbupdate", updateOnB1({"AA500006.002"})), false, false, false), 0);
    // The base needed by this update was registered by the first load, so no question comes up;
    // the thread's default answer is not Yes, so a question would have stopped the load. Update 2
    // then follows the installed update 1.
    const LoadRun next = load();
    ASSERT_EQ(next.prepared, 0);
    EXPECT_EQ(next.files, std::vector<std::string>{"AA500006.002"});
    EXPECT_EQ(installedUpdate("AA500006"), 2);
}

TEST_F(MediaImportTest, AnUpdateNeedingAMissingBaseAsksAndStopsOnNo) {
    installScheme();
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, writeSet("update", updateOnB1({"AA500006.002"})), false, false, false), 0);
    // This file says that AA500006 is installed with update 1. If it were read, databaseState
    // would not be empty, so the check below shows that the question comes first.
    engine.home.writeFile("S63SYS/S63-GB contents.csv", "Cellname;EDTN;UPDN;ISDT;UADT;Base cell EDTN;Base cell UPDN;\r\nAA500006;1;1;20180423;20180423;1;0;\r\n");

    // boxAnswer is left at its default here. Whatever is not Yes counts as a refusal.
    EXPECT_EQ(ImportS63Media(manager, &thread, nullptr, 0, false), s63::kAbortedByUser);
    ASSERT_FALSE(thread.boxes.empty());
    EXPECT_EQ(thread.boxes.back().text, "The required BASE media have not been installed yet. Please install \n'GB Base Disc'\n"
                                        "and then install this UPDATE media.\nContinue anyway?");
    EXPECT_EQ(thread.boxes.back().buttons, os::MessageButtons::YesNo);
    EXPECT_TRUE(manager.databaseState.empty()) << "the state file is not read";
    EXPECT_TRUE(manager.loadingQueue.empty());
}

TEST_F(MediaImportTest, FaultyCellsAreRefusedWithTheirCodes) {
    installScheme();
    ExchangeSetSpec spec;
    // Each fault sits on a cell of its own, next to one without a fault, so every code can be
    // traced to one cause and the good cell shows that the others do not hold it up.
    const std::vector<std::pair<const char*, MediumCell::Fault>> cells{{"AA500001.000", MediumCell::Fault::kNone},
                                                                        {"AA500002.000", MediumCell::Fault::kWrongCrc},
                                                                        {"AA500003.000", MediumCell::Fault::kNotZipped},
                                                                        {"AA500004.000", MediumCell::Fault::kForeignSignature}};
    for (const auto& [file, fault] : cells) {
        MediumCell cell = MediumCell::from(s58(file));
        cell.fault = fault;
        spec.cells.push_back(cell);
    }
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, writeSet("faulty", spec), false, false, false), 0);
    const LoadRun run = load();
    ASSERT_EQ(run.prepared, 0);
    EXPECT_EQ(run.files, std::vector<std::string>{"AA500001.000"});
    // The codes come in queue order. A refused cell does not end the pass: AA500003 and AA500004
    // are still tried after AA500002 has failed.
    EXPECT_EQ(run.refused, (std::vector<std::pair<std::string, int>>{
                               {"AA500002.000", s63::kCrcIncorrect}, {"AA500003.000", s63::kUnzipFailed}, {"AA500004.000", -29}}));
    // The load thread is told about the same files by name.
    EXPECT_EQ(thread.notLoaded, (std::vector<std::string>{"AA500002.000", "AA500003.000", "AA500004.000"}));
    EXPECT_EQ(S63ResultText(s63::kCrcIncorrect).rfind("SSE 16 - ENC CRC value is incorrect.", 0), 0U);
}

TEST_F(MediaImportTest, MediaSignedOnlyByTheirOwnCertificateAskOnceAndStopOnNo) {
    ExchangeSetSpec spec;
    for (const char* f : {"AA500001.000", "AA500002.000"}) {
        MediumCell cell = MediumCell::from(s58(f));
        // The scheme is not installed in this test, so the certificate on the medium is all there
        // is to check the signature against.
        cell.fault = MediumCell::Fault::kSelfSigned;
        spec.cells.push_back(cell);
    }
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, writeSet("self", spec), false, false, false), 0);
    ASSERT_TRUE(manager.loadedMedium.SignedByIncludedCertificate);
    // Called directly rather than through load(), so that the test can step through
    // ProcessMediaCells() one call at a time.
    ASSERT_EQ(ImportS63Media(manager, &thread, nullptr, 0, false), 0);
    EXPECT_TRUE(thread.logged("SSE 26-This ENC is not authenticated by the IHO acting as the Scheme Administrator"));
    // FakeLoadThread answers Ok, which is no Yes.
    EXPECT_EQ(ProcessMediaCells(manager, nullptr), s63::kFinished);
    // The call above returned kFinished with cells still waiting, the same code as at the end of
    // the queue, so a loop such as loadQueue() stops there without a special case.
    ASSERT_EQ(thread.boxes.size(), 1U);
    EXPECT_EQ(thread.boxes[0].text.rfind("WARNING: One or more of the charts on this media have been signed with\n", 0), 0U);
    EXPECT_TRUE(fs::is_empty(manager.tempFolder)) << "nothing was unpacked";
    // Asked once per reading: the next cell verifies with the medium's key without a question.
    EXPECT_EQ(ProcessMediaCells(manager, nullptr), 0);
    EXPECT_EQ(thread.boxes.size(), 1U);
}

TEST_F(MediaImportTest, UnderTheQuickVerifierOurOwnSequencingCheckRefusesABrokenUpdate) {
    engine.home.writeFile("s57verify", std::string(100, 'q'));
    // Makes sure that the file written above really switches the verifier; otherwise the codes
    // below would come from another check.
    ASSERT_TRUE(IsQuickVerifierActive());
    manager.plainTargetDatabase = "(S57 Test)";
    ASSERT_EQ(ReadMediaContents(manager.loadedMedium, s58("AA500010.000").parent_path().parent_path().string(), true, false, false), 0);
    const LoadRun run = load();
    ASSERT_EQ(run.prepared, 0);
    // Both files were prepared and given to the engine, the second with its error code. The
    // installed update stays 0, so the base cell went in and the update did not.
    ASSERT_EQ(run.checkCodes.size(), 2U);
    EXPECT_EQ(run.checkCodes[0], 0);
    EXPECT_EQ(run.checkCodes[1], -1001);
    EXPECT_TRUE(thread.loggedContaining("AA500010.001 S57 Verification"));
    EXPECT_EQ(installedUpdate("AA500010"), 0);
}

TEST_F(MediaImportTest, SelectedVolumesOfOneDiscLoadUnderOneProgressTotal) {
    installScheme();
    orveld::testing::ListingSpec spec;
    ExchangeSetSpec b1, b2, b3;
    for (const char* f : {"AA500006.000", "AA500006.001"}) b1.cells.push_back(MediumCell::from(s58(f)));
    b2.cells.push_back(MediumCell::from(s58("AA500001.000")));
    b3.cells.push_back(MediumCell::from(s58("AA500002.000")));
    // Two volumes lie on disc M1 and the third on M2, which is not the one being read.
    spec.volumes = {{"M1", "B1", "Volume 1", b1}, {"M1", "B2", "Volume 2", b2}, {"M2", "B3", "Volume 3", b3}};
    const fs::path root = engine.home.path() / "media" / "disc";
    orveld::testing::writeMultiVolumeMedium(scheme(), root, spec);
    ASSERT_EQ(manager.listing.Read(root.string(), true, false), 0);   // the loader window's scan
    ASSERT_EQ(manager.listing.Read(root.string(), false, true), 0);   // the load thread's full reading

    ASSERT_EQ(importer.BeginLoading(), com::S_OK);
    std::vector<std::string> files;
    // Becomes true only after a volume was prepared and loaded. Until then the next volume still
    // has to start the total and the state.
    bool continuation = false;
    for (std::size_t i = 0; i < manager.listing.Volumes.size(); ++i) {
        S63_MediaListingEntry& v = manager.listing.Volumes[i];
        if (!v.Selected) continue;
        const LoadRun run = loadQueue(&v.Medium, static_cast<int>(i), continuation);
        if (v.VolumeId == "B3") {
            // On the other disc: unread, so nothing to import; the thread reports it and goes on.
            EXPECT_EQ(run.prepared, s63::kNoChartData);
            continue;
        }
        ASSERT_EQ(run.prepared, 0) << v.VolumeId;
        // Holds for the first volume as well: its two files and the one of B2 are counted before
        // B2 is prepared.
        EXPECT_EQ(manager.loadedMedium.CellsToLoad, 3) << "one total over both volumes";
        files.insert(files.end(), run.files.begin(), run.files.end());
        continuation = true;
    }
    EXPECT_EQ(files, (std::vector<std::string>{"AA500006.000", "AA500006.001", "AA500001.000"}));
    // The counter starts at 1 and goes up with each ProcessMediaCells() call: three calls for B1,
    // two for B2, so 1 + 3 + 2 = 6. B3 was never prepared and adds none.
    EXPECT_EQ(manager.loadedMedium.CurrentCell, 6) << "three cells and one end of queue per volume read";
    EXPECT_TRUE(thread.logged("Starting import of Base Media Disc 1"));
    EXPECT_TRUE(thread.logged("Importing from Volume 2"));
}

TEST_F(MediaImportTest, CellTimingUsesTheMeanOfMeasuredIntervals) {
    orveld::testing::FakeClock clock;
    // The clock is replaced for the whole process and the fake one lives in this function, so it
    // has to be taken out again before the test ends.
    os::setClockForTesting(&clock);
    // ProcessMediaCells() stops with kCritical unless the temporary folder is the manager's own,
    // so one is made even though the queue is empty.
    ASSERT_EQ(manager.MakeTempFolder(), 0);
    S63_CD& m = manager.loadedMedium;
    m.CellsToLoad = 10;
    m.CurrentCell = 1;
    EXPECT_EQ(ProcessMediaCells(manager, nullptr), s63::kFinished) << "an empty queue";
    EXPECT_EQ(m.CurrentCell, 2);
    // The first call only marks a starting time. Without a finished interval there is no mean and
    // hence no estimate.
    EXPECT_EQ(m.RemainingTime, 0);
    clock.advanceMs(60'000);
    (void)ProcessMediaCells(manager, nullptr);
    clock.advanceMs(120'000);
    (void)ProcessMediaCells(manager, nullptr);
    // Times are kept as fractions of a day. The intervals of 60 and 120 seconds have a mean of 90
    // seconds, divided by the 86,400,000 milliseconds of a day.
    const double mean = 90'000.0 / 86'400'000.0;
    EXPECT_NEAR(m.AverageCellTime, mean, 1e-12);
    // Ten cells less the two intervals measured so far leave eight.
    EXPECT_NEAR(m.RemainingTime, 8 * mean, 1e-12);
    // Ten minutes at the error report during the next cell are the operator's, not the cell's.
    clock.advanceMs(90'000);
    // The clock moves on by 690 seconds in all, of which 600 are entered as waiting. That leaves
    // 90, so the mean of 60, 120 and 90 is unchanged and the remaining count drops to seven.
    manager.waitingTime += 600'000.0 / 86'400'000.0;
    clock.advanceMs(600'000);
    (void)ProcessMediaCells(manager, nullptr);
    os::setClockForTesting(nullptr);
    EXPECT_NEAR(m.AverageCellTime, mean, 1e-12);
    EXPECT_NEAR(m.RemainingTime, 7 * mean, 1e-12);
}

TEST_F(MediaImportTest, OnlyTheManagersOwnTemporaryFolderIsEverCleared) {
    engine.home.writeFile("precious/keep.txt", "x");
    // Points the manager at a folder that MakeTempFolder() did not create. Since the temporary
    // folder is emptied for each cell, the call must refuse before it deletes anything.
    manager.tempFolder = (engine.home.path() / "precious").string() + "/";
    EXPECT_EQ(ProcessMediaCells(manager, nullptr), s63::kCritical);
    EXPECT_TRUE(fs::exists(engine.home.path() / "precious/keep.txt"));
}

TEST_F(MediaImportTest, ACancellationFileRemovesTheQueuedFilesOfACellNotInstalled) {
    struct Case {
        const char* what;
        bool installed;   // edition 5 update 2 held (a later volume of the load, compared with that state)
        std::vector<std::string> queued;
        int skipped;
    };
    const std::vector<Case> cases{
        {"not installed", false, {}, 4},
        {"installed", true, {"GB100001.003"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S63_CD& m = manager.loadedMedium;
        // The medium is filled by hand and not read from disk, so what the previous case left has
        // to go, and the flags that reading would set are given here.
        m.Clear();
        m.Authenticated = true;
        m.DataServer = "GB";
        for (int update = 0; update <= 3; ++update) {
            S63_Cell& cell = m.Cells["GB100001.00" + std::to_string(update)];
            cell.FileName = "GB100001.00" + std::to_string(update);
            // Edition 0 is how S-57 marks the cancellation of a cell; updates 0 to 2 belong to
            // edition 5.
            cell.Edition = update == 3 ? 0 : 5;
            cell.Update = update;
        }
        manager.databaseState.clear();
        if (c.installed) {
            S57_VerifyData& s = manager.databaseState["GB100001"];
            s.Name = "GB100001";
            s.Edition = 5;
            s.Update = 2;
        }
        // For the installed case this runs as a continuation, so that the state entered above is
        // used and not replaced by what is on disk.
        ASSERT_EQ(ImportS63Media(manager, &thread, nullptr, 0, c.installed), 0);
        std::vector<std::string> queued;
        for (const S63_Cell* q : manager.loadingQueue) queued.push_back(q->FileName);
        // Not installed, there is nothing to cancel, so all four files are dropped. Installed at
        // update 2, files 000 to 002 bring nothing new and only the cancellation in 003 is queued.
        EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(m.SkippedCells, c.skipped);
        if (!c.installed) EXPECT_EQ(m.CellsToLoad, 0);
    }
}

TEST_F(MediaImportTest, CancelledCellsAreToldInOneBoxAndLogged) {
    std::string fields;
    // Adds 29 empty fields, numbers 6 to 34, so that "M1;B1" lands in field 35 and the replacing
    // cells in field 36.
    for (int i = 6; i <= 34; ++i) fields += ",";
    const std::string header = ":DATE 20120512 14:30\r\n:VERSION 2\r\n:CONTENT FULL\r\n:ENC\r\n";
    const std::string one = "GB100001.000,20120101,0,,0" + fields + ",M1;B1,GB100002;GB100003\r\n";
    const std::string two = "GB100004.000,20120101,0,,0" + fields + ",M1;B1,GB100005\r\n";
    struct Case {
        const char* what;
        std::string products;
        std::string box;
        std::vector<std::string> logged;
    };
    // One cancelled cell is told in a single sentence, several as a list with a line for each. The
    // semicolons between replacing cells become commas. The log gets the list line by line, the
    // box as one text.
    const std::vector<Case> cases{
        {"one cell", header + one, "Cell GB100001 has been cancelled and has been replaced by cell(s) GB100002, GB100003.",
         {"Cell GB100001 has been cancelled and has been replaced by cell(s) GB100002, GB100003."}},
        {"two cells", header + one + two,
         "The following cells have been cancelled and replaced by new cell(s):\nGB100001 (Replaced by GB100002, GB100003)\n"
         "GB100004 (Replaced by GB100005)\n",
         {"The following cells have been cancelled and replaced by new cell(s):", "GB100001 (Replaced by GB100002, GB100003)",
          "GB100004 (Replaced by GB100005)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.home.writeFile("cancelling/INFO/PRODUCTS.TXT", c.products);
        S63_CD& m = manager.loadedMedium;
        m.Clear();
        m.Authenticated = true;
        m.DataServer = "GB";
        m.MediaPath = (engine.home.path() / "cancelling").string();
        // The only file on the medium has nothing to do with the cancellations: they are taken
        // from the product list, and no file of GB100001 or GB100004 is needed for them.
        m.Cells["GB100009.000"].FileName = "GB100009.000";
        thread.boxes.clear();
        thread.log.clear();
        ASSERT_EQ(ImportS63Media(manager, &thread, nullptr, 0, false), 0);
        ASSERT_EQ(thread.boxes.size(), 1U);
        EXPECT_EQ(thread.boxes[0].text, c.box);
        EXPECT_EQ(thread.boxes[0].caption, "Orveld Chart Loading");
        for (const std::string& line : c.logged) EXPECT_TRUE(thread.logged(line)) << line;
    }
}

TEST_F(MediaImportTest, PlainCellsAreCopiedWithTheirSupportFiles) {
    ASSERT_EQ(manager.MakeTempFolder(), 0);
    const std::string cellBytes = orveld::testing::readBinaryFile(s58("AA500006.000"));
    engine.home.writeFile("plain/AA500006.000", cellBytes);
    engine.home.writeFile("plain/NOTES.htm", "notes");
    engine.home.writeFile("plain/README.TXT", "read me");
    S63_CD& m = manager.loadedMedium;
    // Both the medium and the cell are marked as plain by hand, since no reading has done it here.
    m.PlainS57 = true;
    m.Authenticated = true;
    S63_Cell& cell = m.Cells["AA500006.000"];
    cell.FileName = "AA500006.000";
    cell.Path = (engine.home.path() / "plain/AA500006.000").string();
    cell.Crc = orveld::testing::crcText(cellBytes);
    cell.PlainS57 = true;
    // This file belongs to the medium, while NOTES.htm is attached to the cell inside the loop. An
    // empty CRC means that there is none to compare.
    m.SupportFiles.push_back({(engine.home.path() / "plain/README.TXT").string(), "ASC", "", false});

    struct Case {
        const char* what;
        std::string notesCrc;
        bool cellPresent;
        int result;
    };
    // The case without the cell file must stay last: it deletes the file from disk, and no later
    // case could find it.
    const std::vector<Case> cases{
        {"support file with its CRC", orveld::testing::crcText("notes"), true, 0},
        {"support file without a CRC", "", true, 0},
        {"support file whose CRC differs", "00000000", true, s63::kCrcIncorrect},
        {"cell file missing", "", false, s63::kEncFileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cell.SupportFiles = {{(engine.home.path() / "plain/NOTES.htm").string(), "ASC", c.notesCrc, false}};
        if (!c.cellPresent) fs::remove(cell.Path);
        // The queue is set up again for each case. With a single entry this cell is also the last
        // one, which is when the medium's own files are added.
        manager.loadingQueue = {&cell};
        manager.queuePosition = 0;
        thread.notLoaded.clear();
        EXPECT_EQ(ProcessMediaCells(manager, nullptr), c.result);
        if (c.result != 0) {
            // Whether the cell file or just a support file fails, the thread is given the name of
            // the cell file.
            EXPECT_EQ(thread.notLoaded, std::vector<std::string>{"AA500006.000"});
            continue;
        }
        EXPECT_TRUE(fs::exists(fs::path(manager.tempFolder) / "NOTES.TXT")) << "an .htm is stored as .TXT";
        EXPECT_TRUE(fs::exists(fs::path(manager.tempFolder) / "README.TXT")) << "the medium's own file goes with the last cell";
        // The source folder has no catalogue, so this one was made while preparing; the engine
        // imports the folder as an exchange set.
        EXPECT_TRUE(fs::exists(fs::path(manager.tempFolder) / "CATALOG.031"));
        EXPECT_EQ(orveld::testing::readBinaryFile(fs::path(manager.tempFolder) / "AA500006.000"), cellBytes);
    }
}

// One row compares a file on a medium with the installed cell. The fields starting with s describe
// the installed state and count only when installed is true. The last two are the expected
// verdicts of the secure and the plain rule.
struct QueueCase {
    const char* what;
    std::string file;
    int edition, update;
    bool installed;
    int sEdition, sUpdate, sBaseEdition, sBaseUpdate;
    bool laterInstalledIssue;
    bool s63Queues, plainQueues;
};

TEST(QueueRules, ByInstalledState) {
    // An update that is not higher than the installed one is left out, and a newer edition is
    // taken, unless the installed issue date is later. The rules part in two places. A base file
    // of edition 5 carrying update 3, over an installed base at update 2, is queued by the secure
    // rule although update 7 is held; the plain rule sees only that 3 is not above 7. With an
    // edition of -1, meaning unknown, the plain rule goes by the update alone, and the secure rule
    // refuses.
    const std::vector<QueueCase> cases{
        {"not installed", "GB100001.001", 5, 1, false, 0, 0, 0, 0, false, true, true},
        {"installed update 1, file update 2", "GB100001.002", 5, 2, true, 5, 1, 5, 0, false, true, true},
        {"installed update 1, file update 1", "GB100001.001", 5, 1, true, 5, 1, 5, 0, false, false, false},
        {"installed edition 4", "GB100001.000", 5, 0, true, 4, 9, 4, 0, false, true, true},
        {"older edition on the medium", "GB100001.000", 3, 0, true, 4, 0, 4, 0, false, false, false},
        {"re-issue over base update 3", "GB100001.000", 5, 3, true, 5, 7, 5, 3, false, false, false},
        {"re-issue over base update 2 (plain has no re-issue rule)", "GB100001.000", 5, 3, true, 5, 7, 5, 2, false, true, false},
        {"later installed issue date", "GB100001.000", 6, 0, true, 5, 0, 5, 0, true, false, false},
        {"unknown edition, higher update", "GB100001.003", -1, 3, true, 5, 2, 5, 0, false, false, true},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.what);
        S63_Cell cell;
        cell.FileName = c.file;
        cell.Edition = c.edition;
        cell.Update = c.update;
        cell.IssueDate = 40000;
        // The date has to be marked as present, or the row about the later issue date would have
        // nothing to compare.
        cell.IssueDateMissing = false;
        S57_VerifyData s;
        s.Name = "GB100001";
        s.Edition = c.sEdition;
        s.Update = c.sUpdate;
        s.BaseEdition = c.sBaseEdition;
        s.BaseUpdate = c.sBaseUpdate;
        // One day after the file's 40000, or the same day; equal dates do not keep a file out.
        s.IssueDate = c.laterInstalledIssue ? 40001 : 40000;
        // A null state stands for a cell that is not installed, and then both rules queue the
        // file, here even an update without its base.
        EXPECT_EQ(S63QueueRuleQueues(cell, c.installed ? &s : nullptr), c.s63Queues);
        EXPECT_EQ(PlainQueueRuleQueues(cell, c.installed ? &s : nullptr), c.plainQueues);
    }
}

}  // namespace
}  // namespace orveld
