// The importer: its events by table, the error listings and the answers, the finalization estimate on a
// fake clock, and real exchange sets (enc/s58, enc/s164) imported one file per call into a database of a
// program folder with the chart engine installed.
#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/common/LoaderProgress.h"

#include "ImportTestSupport.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "platform/chartengine/CatalogueManager.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/os/Paths.h"
#include "testing/FakeClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// GDAL's leak in its update reader (S57Reader::FindAndApplyUpdates, one string per refused update):
// GDAL has no frame pointers, so LSan's fast unwinder stops at CPLMalloc and the shared suppression
// cannot match the frame below it.
extern "C" const char* __lsan_default_suppressions() {
    // The pattern covers leaks allocated through CPLMalloc in general, so another GDAL leak of
    // that kind in this test program would go unreported too.
    return "leak:CPLMalloc\n";
}

namespace orveld {
namespace {

namespace fs = std::filesystem;
using importtest::FakeLoadThread;
using importtest::Logged;

// The result of the read is dropped, so a missing file is not told apart from an empty one. Tests
// that care about the difference ask fs::exists.
std::string readFile(const fs::path& p) {
    std::string s;
    (void)os::readWholeFile(p, s);
    return s;
}

// An importer bound to a fake thread, its notes in a folder of the program folder.
class ImporterTest : public ::testing::Test {
protected:
    // The order of the members matters: folder is computed from engine, and the importer is
    // destroyed before the thread it is bound to.
    importtest::EngineHome engine;
    FakeLoadThread thread;
    S57Importer importer;
    S63Manager manager;
    // Ends in a separator, because the tests append file names to it directly, as in folder +
    // "AA500006".
    std::string folder = engine.databaseFolder("(S57 Test)");

    // Tests that call the event handlers directly rely on the folder, cell name and thread set
    // here.
    void SetUp() override {
        fs::create_directories(folder);
        importer.databaseFolder = folder;
        importer.cellName = "AA500006";
        importer.BindLoadThread(&thread);
        setS63Manager(&manager);
    }
    // All three are settings of the whole process. Left in place, they would lead the next test to
    // objects of this fixture, or to a hook made for this test alone.
    void TearDown() override {
        setS63Manager(nullptr);
        setImportErrorReport(nullptr);
        chartengine::setEngineCreateHookForTesting(nullptr);
    }
    // The note of a cell is named after the cell without the file's extension, so the base and its
    // updates share one note.
    std::string note(const std::string& name = "AA500006") const { return readFile(fs::path(folder) / (name + ".LLL")); }
};

TEST_F(ImporterTest, EventsAreCheckedAndDispatchedByNumber) {
    S57Importer::Cm93v3CatManagerSink sink(&importer);
    const com::Variant text = com::Variant::fromString("x");
    const com::Variant number = com::Variant::fromInt32(0);
    std::int32_t answer = 0;
    struct Case {
        const char* what;
        std::int32_t event;
        std::vector<com::Variant> args;
        com::HRESULT expected;
    };
    // The argument check comes before the event number: event 9 without arguments gives
    // DISP_E_PARAMNOTFOUND, while unknown event 6 with one argument gives DISP_E_MEMBERNOTFOUND.
    // Event 2 needs two texts and a number. Event 5 is accepted even with a single text.
    const Case cases[] = {
        {"1 text", 1, {text}, com::S_OK},
        {"3 text", 3, {text}, com::S_OK},
        {"4 text", 4, {text}, com::S_OK},
        {"2 file", 2, {text, text, number}, com::S_OK},
        {"5 listing", 5, {com::Variant::fromInt32(99), text, text, com::Variant::fromInt32Ref(&answer)}, com::S_OK},
        {"5 unchecked", 5, {text}, com::S_OK},
        {"no arguments", 1, {}, com::DISP_E_PARAMNOTFOUND},
        {"no arguments, unknown", 9, {}, com::DISP_E_PARAMNOTFOUND},
        {"1 number", 1, {number}, com::DISP_E_TYPEMISMATCH},
        {"4 number", 4, {number}, com::DISP_E_TYPEMISMATCH},
        {"2 result as text", 2, {text, text, text}, com::DISP_E_TYPEMISMATCH},
        {"2 short", 2, {text, text}, com::DISP_E_TYPEMISMATCH},
        {"unknown", 6, {text}, com::DISP_E_MEMBERNOTFOUND},
    };
    // Each case is copied because the table is const and the copy gives the call an argument list
    // it may change.
    for (auto c : cases) EXPECT_EQ(sink.DispatchEvent(c.event, c.args), c.expected) << c.what;

    // Without an importer (after Disconnect) everything is accepted and nothing happens.
    thread.appended.clear();
    sink.Detach();
    std::vector<com::Variant> none;
    EXPECT_EQ(sink.DispatchEvent(9, none), com::S_OK);
    std::vector<com::Variant> stage{com::Variant::fromString("Compiling AA500006.000")};
    EXPECT_EQ(sink.DispatchEvent(4, stage), com::S_OK);
    EXPECT_TRUE(thread.appended.empty());
}

TEST_F(ImporterTest, AFilesResultFlagsGiveItsTexts) {
    thread.loaded = 0;
    struct Case {
        std::uint32_t result;
        const char* progress;
        const char* note;
        const char* log;
        bool loaded;
    };
    // The top bits are ranked. 0x70000000 contains the warning value 0x60000000 as well as
    // 0x10000000, and the file still counts as not loaded. 0x20000000 alone is a plain success.
    // The last case has none of these bits and is not 0: it yields no progress or note text, only
    // the cell name in the log, yet counts as loaded.
    const Case cases[] = {
        {0x10000000u, "skipped (See Log)", "NOT loaded", "AA500006 NOT loaded", false},
        {0x70000000u, "skipped (See Log)", "NOT loaded", "AA500006 NOT loaded", false},
        {0u, "loaded successfully", "Loaded successfully", "AA500006 loaded successfully", true},
        {0xA0000000u, "loaded with ERRORS (See Log)", "Loaded with Errors", "AA500006 loaded with Errors", true},
        {0x60000000u, "loaded with WARNINGS (See Log)", "Loaded with Warnings", "AA500006 loaded with Warnings", true},
        {0x20000000u, "loaded successfully", "Loaded successfully", "AA500006 loaded successfully", true},
        {0x00000001u, "", "", "AA500006", true},
    };
    manager.ownSequenceCheck = true;
    manager.currentCellHeader.Name = "AA500006";
    // The current header has to carry a recognisable update number for the check after the loop,
    // where it must have become the last loaded header.
    manager.currentCellHeader.Update = 1;
    const std::string base = folder + "AA500006";
    for (const auto& c : cases) {
        // Notes are appended to an existing file, so the one of the previous case has to go before
        // the text can be compared as a whole.
        fs::remove(base + ".LLL");
        // Dummy files, so that their absence afterwards shows that the handler deleted them.
        for (const char* ext : {".L00", ".err"}) std::ofstream(base + ext) << "x";
        thread.appended.clear();
        thread.log.clear();
        const int before = thread.loaded;
        const std::size_t notLoaded = thread.notLoaded.size();
        S57Importer::Cm93v3CatManagerSink sink(&importer);
        // The result travels as a signed 32-bit number, so 0xA0000000 arrives as a negative value
        // with the same bits and the handler has to test bits, not the sign or size.
        std::vector<com::Variant> args{com::Variant::fromString("AA500006.000"), com::Variant::fromString(base),
                                       com::Variant::fromInt32(static_cast<std::int32_t>(c.result))};
        ASSERT_EQ(sink.DispatchEvent(2, args), com::S_OK);
        // An empty text in the table means that no progress line is appended at all. The note
        // differs: there the line end and the blank line are written even without a text.
        EXPECT_EQ(thread.appended, *c.progress ? std::vector<std::string>{c.progress} : std::vector<std::string>{}) << c.result;
        EXPECT_EQ(note(), std::string(c.note) + "\r\n\r\n") << c.result;
        EXPECT_EQ(thread.log, (std::vector<Logged>{{c.log, true, false}}));
        EXPECT_EQ(thread.loaded - before, c.loaded ? 1 : 0);
        EXPECT_EQ(thread.notLoaded.size() - notLoaded, c.loaded ? 0u : 1u);
        EXPECT_FALSE(fs::exists(base + ".L00"));
        EXPECT_FALSE(fs::exists(base + ".err"));
    }
    EXPECT_EQ(manager.lastLoadedCellHeader.Update, 1);

    // A cell cancellation is noted before the result.
    fs::remove(base + ".LLL");
    importer.cellStatus = 2;
    importer.OnFileImported(base, 0);
    EXPECT_EQ(note(), "INFO: This is a cell cancellation update.\r\nLoaded successfully\r\n\r\n");
}

TEST_F(ImporterTest, StageTextsDependOnTheOwnSequenceCheck) {
    manager.ownSequenceCheck = false;
    importer.OnImportStage("Verifying AA500006.000");
    importer.OnImportStage("COMPILING AA500006.000");
    importer.OnImportStage("Something else");
    manager.ownSequenceCheck = true;
    importer.OnImportStage("Verifying AA500006.000");
    // Four calls leave two lines. The stage word is matched without regard to case, text of
    // another kind is ignored, and the second Verifying is silent because the own sequence check
    // is on by then.
    EXPECT_EQ(thread.appended, (std::vector<std::string>{"verifying...", "compiling..."}));
    EXPECT_EQ(thread.log, (std::vector<Logged>{{"AA500006 S57 Verification", true, false}, {"AA500006 CM93/3 Compilation", true, false}}));
}

TEST_F(ImporterTest, ErrorListingsAreLoggedNotedAndPutToTheUser) {
    const std::string lg0101 = "Error: [LG0101]  meaningless value of 'watlev' in <Underwater/awash rock>";
    // The listing mixes what the filter has to tell apart: the Loading chart and Chart: lines,
    // which are dropped, three LG0101 lines of which one is in other letter case, and a warning
    // with a control character, which is taken out of the text.
    const std::string listing = "Loading chart X.000\r\n" + lg0101 + "\r\n" + lg0101 + "\r\nChart: X\r\nError: [LG0101]  MEANINGLESS value of 'WATLEV' in <Underwater/awash rock>\r\nWarning: other\x01 line\r\n";
    struct Case {
        const char* cell;
        std::vector<std::string> kept;
    };
    // Only the cell name differs between the two cases. For NO4F1234 the three LG0101 lines are
    // replaced by one line with their number, placed at the end; for GB4F1234 they stay in their
    // order.
    for (const Case& c : {Case{"NO4F1234", {"Warning: other line", "(3 insignificant warnings were supressed)"}},
                          Case{"GB4F1234", {lg0101, lg0101, "Error: [LG0101]  MEANINGLESS value of 'WATLEV' in <Underwater/awash rock>", "Warning: other line"}}}) {
        importer.cellName = c.cell;
        thread.log.clear();
        std::int32_t answer = 0;
        importer.OnImportMessage(2, std::string(c.cell) + ".000", listing, answer);
        std::vector<std::string> logged;
        for (const auto& l : thread.log) logged.push_back(l.text);
        std::vector<std::string> expected = {std::string(c.cell) + " Errors/Warnings:", std::string(44, '-')};
        expected.insert(expected.end(), c.kept.begin(), c.kept.end());
        expected.insert(expected.end(), {"(Import of file continued)", std::string(44, '-')});
        EXPECT_EQ(logged, expected) << c.cell;
        std::string noteText = "Import Errors/Warnings:\r\n" + std::string(44, '-') + "\r\n";
        for (const auto& k : c.kept) noteText += k + "\r\n";
        noteText += "(Import of file continued)\r\n" + std::string(44, '-') + "\r\n";
        EXPECT_EQ(note(c.cell), noteText) << c.cell;
        ASSERT_FALSE(thread.questions.empty());
        // The user is shown the listing as the engine sent it. Filtering and clean-up affect only
        // the log and the note.
        EXPECT_EQ(thread.questions.back(), (std::pair<std::string, std::string>{listing, c.cell}));
    }
}

TEST_F(ImporterTest, AnswersByTheUserOrByIgnoringErrors) {
    // The engine proposes an answer in incoming and the handler overwrites it: 0 continues, 1
    // skips the file, 2 stops the import.
    struct Case {
        bool ignore;
        std::int32_t incoming;
        int user;            // the form's answer
        std::int32_t answer;
        bool skipped;
        const char* outcome;
        std::pair<bool, bool> buttons;
    };
    // A proposed 2 reaches the user with both buttons disabled. An answer the form does not
    // define, 7 here, is taken as Stop. When errors are ignored nobody is asked: a proposed 1
    // still skips the file, but a proposed 2 is turned into 0 and the import goes on.
    const Case cases[] = {
        {false, 0, kErrorReportContinue, 0, false, "(Import of file continued)", {true, true}},
        {false, 1, kErrorReportSkip, 1, true, "(Import of file was skipped)", {true, true}},
        {false, 0, kErrorReportStop, 2, false, "(Import was stopped)", {true, true}},
        {false, 2, kErrorReportStop, 2, false, "(Import was stopped)", {false, false}},
        {false, 0, 7, 2, false, "(Import was stopped)", {true, true}},
        {true, 0, 0, 0, false, "(Import of file continued)", {}},
        {true, 1, 0, 1, true, "(Import of file was skipped)", {}},
        {true, 2, 0, 0, false, "(Import of file continued)", {}},
    };
    for (const auto& c : cases) {
        importer.ignoreErrors = c.ignore;
        // The flag is only expected to be set after a skip, so it has to be cleared for the next
        // case to show its own result.
        importer.fileSkipped = false;
        thread.questions.clear();
        thread.buttons.clear();
        thread.log.clear();
        thread.answer = [&](const std::string&) { return c.user; };
        std::int32_t answer = c.incoming;
        importer.OnImportMessage(8, "AA500006.001", "Loading chart AA500006.001\r\nError: x", answer);
        EXPECT_EQ(answer, c.answer) << c.ignore << " " << c.incoming << " " << c.user;
        EXPECT_EQ(importer.fileSkipped, c.skipped);
        EXPECT_TRUE(thread.logged(c.outcome)) << c.outcome;
        EXPECT_EQ(thread.questions.size(), c.ignore ? 0u : 1u);
        if (!c.ignore) {
            EXPECT_EQ(thread.buttons, (std::vector<std::pair<bool, bool>>{c.buttons}));
        }
    }
    // A listing without text, and a note that cannot be written, ask nothing.
    importer.ignoreErrors = false;
    thread.questions.clear();
    // Starts at 1 so that an untouched answer can be recognised at the end; a 0 could not be told
    // from Continue.
    std::int32_t answer = 1;
    importer.OnImportMessage(2, "AA500006.001", "", answer);
    // The folder does not exist, so the note for the next message cannot be written.
    importer.databaseFolder = (engine.home.path() / "no such folder").string() + "/";
    importer.OnImportMessage(2, "AA500006.001", "Loading chart AA500006.001\r\nError: x", answer);
    EXPECT_TRUE(thread.questions.empty());
    EXPECT_EQ(answer, 1);
}

TEST_F(ImporterTest, WithoutAThreadTheErrorReportFormAsksAndWithoutItContinueIsTheAnswer) {
    importer.BindLoadThread(nullptr);
    // Neither a thread nor a form is set at this point, so there is nobody to ask.
    EXPECT_EQ(importer.AskUser("text", "AA500006"), kErrorReportContinue);
    // A minimal form that records what it is given and always answers Skip.
    struct Form : ImportErrorReport {
        std::string shown;
        std::pair<bool, bool> buttons{true, true};
        void EnableButtons(bool c, bool s) override { buttons = {c, s}; }
        int ShowErrorReport(const std::string& text) override {
            shown = text;
            return kErrorReportSkip;
        }
    } form;
    setImportErrorReport(&form);
    std::int32_t answer = 2;
    importer.OnImportMessage(2, "AA500006.001", "Loading chart AA500006.001\r\nError: x", answer);
    EXPECT_EQ(form.shown, "Loading chart AA500006.001\r\nError: x");
    EXPECT_EQ(form.buttons, (std::pair<bool, bool>{false, false}));
    // The engine proposed 2 and both buttons were disabled, yet the form's Skip is what counts and
    // becomes 1.
    EXPECT_EQ(answer, 1);
    // Unbound hooks write nothing.
    importer.WriteLogFile("x", true, false);
    importer.ShowProgressLine("x", false, false);
    importer.AppendProgressLine("x");
    EXPECT_TRUE(thread.log.empty() && thread.lines.empty());
}

TEST_F(ImporterTest, TheFinalizationEstimateFollowsTheFakeClock) {
    // The estimate divides by elapsed time, so real time would make the expected texts change from
    // run to run.
    testing::FakeClock clock;
    os::setClockForTesting(&clock);
    struct Step {
        std::uint32_t advanceMs;
        const char* text;
        std::int32_t percent;
        const char* detail;
    };
    // From 10 to 20 percent took 60 seconds, so the remaining 80 percent need 8 times 60 seconds,
    // which gives 8 minutes. The first value has nothing to compare with and only announces an
    // estimate. A value below the previous one leaves the detail empty. Text that is no number, or
    // a number outside the range, is shown as 100 percent.
    const Step steps[] = {
        {0, "10", 10, "Estimating remaining time..."},
        {60000, "20", 20, "Estimated time remaining: 8 minutes"},
        {1000, "5", 5, ""},
        {0, "abc", 100, "Please wait..."},
        {0, "150", 100, "Please wait..."},
        {0, "-5", 100, "Please wait..."},
    };
    S63_ProgressData block;
    // From here on the importer's reports also reach this block, which the test reads in place of
    // the window that would normally show it.
    setLoaderProgress(&block);
    for (const auto& s : steps) {
        clock.advanceMs(s.advanceMs);
        std::int32_t answer = 0;
        importer.OnImportMessage(32, "AA500006.000", s.text, answer);
        EXPECT_EQ(importer.finalizePercent, s.percent) << s.text;
        EXPECT_EQ(importer.finalizeDetail, s.detail) << s.text;
        // The loader's progress block shows the same report.
        std::int32_t position = -1, maximum = -1;
        std::string status, detail;
        EXPECT_TRUE(block.TakeProgress(position, maximum, status, detail)) << s.text;
        EXPECT_EQ(position, s.percent);
        EXPECT_EQ(maximum, 100);
        EXPECT_EQ(status, "Finalizing import...");
        EXPECT_EQ(detail, s.detail);
    }
    // Both the block and the clock are local to this test, so the global pointers to them have to
    // be cleared before it returns.
    setLoaderProgress(nullptr);
    os::setClockForTesting(nullptr);
}

TEST_F(ImporterTest, AFileStartIsNotedWithTheTime) {
    // The day is the fourth value, 5, which the note writes as 05.03.2024; the 0 before it does
    // not appear in the text.
    testing::FakeClock clock(os::SystemTime{2024, 3, 0, 5, 14, 7, 9, 0});
    os::setClockForTesting(&clock);
    std::int32_t answer = 0;
    importer.OnImportMessage(1, "AA500006.001", "", answer);
    // A name with folders in it keeps its note in the database folder.
    importer.OnImportMessage(1, "../../AA500006.002", "", answer);
    os::setClockForTesting(nullptr);
    // The line names the importer's current cell and not the file, so both starts read the same
    // although the second file is AA500006.002. They are appended to one note.
    EXPECT_EQ(note(), "05.03.2024 14:07:09 Starting Import for AA500006\r\n05.03.2024 14:07:09 Starting Import for AA500006\r\n");
    EXPECT_FALSE(fs::exists(engine.home.path() / "AA500006.LLL"));
}

TEST_F(ImporterTest, FindCatalogueLooksInTheFolderAndItsEncRoot) {
    // The trailing slash is needed because the search appends file and folder names to this text.
    const std::string media = (engine.home.path() / "E").string() + "/";
    fs::create_directories(media);
    // The folder is passed in and out: a failed search leaves it as it was, a successful one
    // changes it to the folder that holds the catalogue.
    std::string f = media;
    EXPECT_FALSE(importer.FindCatalogue(f));
    EXPECT_EQ(f, media);
    engine.home.writeFile("E/ENC_ROOT/CATALOG.031", "x");
    EXPECT_TRUE(importer.FindCatalogue(f));
    // The added part ends in a backslash even though the path before it uses slashes; callers must
    // expect the mixture.
    EXPECT_EQ(f, media + "ENC_ROOT\\");
    EXPECT_EQ(importer.exchangeSetRoot, f);
    engine.home.writeFile("E/catalog.030", "x");
    // The previous search changed f to the ENC_ROOT folder, so it has to start from the medium
    // again. Now both places hold a catalogue, and the one in the folder itself wins, whatever its
    // letter case.
    f = media;
    EXPECT_TRUE(importer.FindCatalogue(f));
    EXPECT_EQ(f, media);
}

// Real exchange sets through the engine.
class ImportExchangeSetTest : public ImporterTest {
protected:
    // The base set-up comes first because it binds the thread that is then given its answer. Skip
    // is the default, so a test that wants a file with warnings loaded has to change it.
    void SetUp() override {
        ImporterTest::SetUp();
        importer.ignoreErrors = false;
        thread.answer = [](const std::string&) { return kErrorReportSkip; };
    }
    // Clears only the appended progress lines, so these always belong to the latest call. The log,
    // the counters and the list of cells not loaded add up over a test unless it resets them.
    bool import(const std::string& tag, const std::vector<std::string>& files, const std::string& cell,
                const std::string& database = "(S57 Test)") {
        thread.appended.clear();
        return importer.ImportExchangeSet(engine.exchangeSet(tag, files), database, cell, engine.databaseFolder(database), 0);
    }
    // Asks the engine's database directly instead of trusting the importer's messages. Nothing is
    // returned both when the database cannot be opened and when the cell is not in it.
    std::optional<chartengine::CellRecord> cell(const std::string& name, const std::string& database = "(S57 Test)") {
        chartengine::ChartDatabasePtr db;
        if (chartengine::DatabaseManager().OpenDatabase(database, db) != com::S_OK) return std::nullopt;
        return db->CellByName(name);
    }
};

// Ends in the dot, so a test adds just the extension.
const std::string k6 = "s58/datasets/AA500006/ENC_ROOT/AA500006.";

TEST_F(ImportExchangeSetTest, AA500006LoadsFileByFileAndIsSavedAsItsContentsLine) {
    ASSERT_EQ(importer.BeginLoading(), com::S_OK);
    const std::string marker = folder + "pradu-updating.dat";
    for (const char* ext : {"000", "001", "002"}) {
        ASSERT_TRUE(import(ext, {k6 + ext}, "AA500006")) << ext;
        // The files have to come in this order: each update builds on the one before, and one out
        // of sequence is put to the user.
        EXPECT_EQ(thread.appended, (std::vector<std::string>{"verifying...", "compiling...", "loaded successfully"})) << ext;
        // The marker is written once per load, after the first import.
        if (std::string(ext) == "000") {
            EXPECT_EQ(readFile(marker), "(S57 Test)\r\n");
            // Deleting the marker by hand makes a second writing visible: if the imports of 001 or
            // 002 wrote it again, the check below would find it.
            fs::remove(marker);
        }
        EXPECT_FALSE(fs::exists(marker)) << ext;
    }
    EXPECT_EQ(thread.loaded, 3);
    EXPECT_TRUE(thread.logged("AA500006 loaded successfully"));
    const std::string notes = note();
    EXPECT_NE(notes.find(" Starting Import for AA500006\r\n"), std::string::npos);
    EXPECT_NE(notes.find("Loaded successfully\r\n\r\n"), std::string::npos);

    // The database's state as the engine lists it, saved as the contents file.
    engine.home.writeFile("S63SYS/bases.dat", "");
    DatabaseStateMap state;
    ASSERT_EQ(manager.RefreshDatabaseState("(S57 Test)", state, &thread), 0);
    ASSERT_EQ(manager.SaveDatabaseContents("(S57 Test)", state), 0);
    // The row gives edition 1 and update 2 as now installed, then the base as edition 1 update 0.
    // The file name is the database name without its brackets.
    EXPECT_EQ(engine.home.readFile("S63SYS/S57 Test contents.csv"),
              "Cellname;EDTN;UPDN;ISDT;UADT;Base cell EDTN;Base cell UPDN;\r\nAA500006;1;2;20180423;20180423;1;0;\r\n");

    // The database properties set before each import are stored by the engine.
    const auto properties = importer.engine->Properties();
    EXPECT_EQ(properties.size(), 5u);
    EXPECT_EQ(properties.at(5), com::Variant::fromInt32(3));
    EXPECT_EQ(importer.engine->Text(), "ID");

    // A finalization removes the marker. The base again is a re-issue over the installed update 2: a
    // warning the user lets pass.
    importer.BeginLoading();
    // With the fixture's Skip the file would be left out and the warning result below would never
    // come.
    thread.answer = [](const std::string&) { return kErrorReportContinue; };
    ASSERT_TRUE(import("again", {k6 + "000"}, "AA500006"));
    EXPECT_EQ(thread.appended.back(), "loaded with WARNINGS (See Log)");
    EXPECT_TRUE(thread.logged("Warning: AA500006.000 re-issues update 0 of edition 1 over the installed update 2"));
    // The marker is back because a new load was begun; within the first load it was written only
    // once.
    ASSERT_TRUE(fs::exists(marker));
    bool found = false;
    std::string name, where;
    ASSERT_EQ(manager.FindUnfinalizedDatabase(found, name, where), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(name, "(S57 Test)");
    // Finalizing is what ends the unfinished state: until then FindUnfinalizedDatabase goes by the
    // marker and reports this database.
    EXPECT_EQ(importer.FinalizeDatabase("(S57 Test)", folder, false), com::S_OK);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(importer.finalizeDetail, "Please wait...");
}

TEST_F(ImportExchangeSetTest, FilesTheEngineCannotLoadAreSkippedWithTheirReasons) {
    ASSERT_TRUE(import("10-0", {"s58/datasets/AA500010/ENC_ROOT/AA500010.000"}, "AA500010"));
    // An update out of sequence comes with answer 1; Skip leaves the cell at update 0.
    ASSERT_TRUE(import("10-1", {"s58/datasets/AA500010/ENC_ROOT/AA500010.001"}, "AA500010"));
    EXPECT_TRUE(thread.logged("AA500010 NOT loaded"));
    EXPECT_EQ(thread.appended.back(), "skipped (See Log)");
    EXPECT_EQ(thread.notLoaded, (std::vector<std::string>{"AA500010"}));
    EXPECT_TRUE(thread.loggedContaining("[S58-1001] Update number is out of sequence"));
    EXPECT_EQ(cell("AA500010")->updateNumber, 0);
    // The skip is remembered only while the file is being imported; afterwards the flag is clear
    // again for the next one.
    EXPECT_FALSE(importer.fileSkipped);

    struct Case {
        const char* file;
        const char* cell;
        const char* reason;
    };
    const Case cases[] = {
        {"s58/datasets/AA500004/ENC_ROOT/AA500004.000", "AA500004",
         "Error: Cell AA500004.000 refused: its records use the field ARCC, which the file's own record descriptions do "
         "not define: the file is damaged or does not follow S-57 edition 3.1. Ask the chart supplier for a correct copy "
         "of the cell"},
        {"s164/ExchangeSets/DualFuel/DualFuelSimple/S100_ROOT/S-101/DATASET_FILES/10100AA_X0000.000", "10100AA_X0000",
         "Error: Cell 10100AA_X0000.000 refused: an S-101 data set of S-100, not an S-57 cell"},
    };
    for (const auto& c : cases) {
        thread.log.clear();
        importer.cellName = c.cell;
        // The call returns true although the cell is refused: a file that is not loaded does not
        // end the import. Callers learn about it from the log and the list of cells not loaded.
        ASSERT_TRUE(import(c.cell, {c.file}, c.cell));
        EXPECT_TRUE(thread.logged(std::string(c.cell) + " NOT loaded")) << c.cell;
        EXPECT_TRUE(thread.logged(c.reason)) << c.cell;
        EXPECT_FALSE(cell(c.cell)) << c.cell;
    }
    // Stop ends the import with the engine's reason.
    thread.answer = [](const std::string&) { return kErrorReportStop; };
    // The same file as above, now answered with Stop. Only this answer makes the call return
    // false.
    EXPECT_FALSE(import("10-1", {"s58/datasets/AA500010/ENC_ROOT/AA500010.001"}, "AA500010"));
    EXPECT_TRUE(thread.logged(
        "Import aborted, error message: Import cancelled due to critical errors in the S57 system components or import data."));
}

TEST_F(ImportExchangeSetTest, AbortingMidCellCancelsAndLeavesTheDatabaseUnchanged) {
    ASSERT_TRUE(import("6", {k6 + "000"}, "AA500006"));
    // The callback runs inside the import when the compile stage is reported, so the abort falls
    // in the middle of the cell on every run and needs no second thread or waiting.
    thread.onAppend = [&](const std::string& text) {
        if (text == "compiling...") importer.Abort();
    };
    EXPECT_FALSE(import("gb", {"s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000"}, "GB5X01NW"));
    EXPECT_TRUE(thread.logged("Import aborted, error message: The operation was cancelled by the user."));
    EXPECT_TRUE(thread.logged("(Loading process aborted by user)"));
    EXPECT_NE(std::find(thread.lines.begin(), thread.lines.end(), "(Loading process aborted by user)..."), thread.lines.end());
    EXPECT_FALSE(cell("GB5X01NW"));
    // The cell imported before must survive: cancelling takes back only the cell in progress.
    EXPECT_TRUE(cell("AA500006"));
    // A flag left set would make the importer look busy after the abort.
    EXPECT_FALSE(importer.importing.load());
}

TEST_F(ImportExchangeSetTest, ComponentsAndInstallationFailures) {
    // A new database that cannot be opened after the import leaves the list.
    chartengine::setEngineCreateHookForTesting([](chartengine::EngineClass c, std::string_view detail) {
        // The hook answers false to refuse a component. For a chart database the detail is its
        // name, so only opening (S57 New) fails and the rest of the import runs as usual.
        return !(c == chartengine::EngineClass::ChartDatabase && detail == "(S57 New)");
    });
    EXPECT_TRUE(import("new", {k6 + "000"}, "AA500006", "(S57 New)"));
    chartengine::DatabaseManager list;
    // The import itself reports success, so the engine's list of databases has to be searched to
    // see that the new entry was taken out again.
    for (int i = 0; i < list.GetCount(); ++i) {
        std::string n;
        ASSERT_EQ(list.GetName(i, n), com::S_OK);
        EXPECT_NE(n, "(S57 New)");
    }

    struct Case {
        chartengine::EngineClass refused;
        const char* line;
        const char* box;
    };
    // The failures reach the user by different ways: a missing database admin gives a progress
    // line with the error code, a missing catalogue manager or event source gives a message box.
    const Case cases[] = {
        {chartengine::EngineClass::DatabaseAdmin, "Critical Error: Failed to create CD Admin. hr=0x80004005", nullptr},
        {chartengine::EngineClass::CatalogueManager, nullptr, "ERROR: S63 Import components are not correctly installed."},
        {chartengine::EngineClass::CatalogueManagerEvents, nullptr, "ERROR: S63 Import components are not correctly installed."},
    };
    for (const auto& c : cases) {
        // Components already created would be kept, and the hook would not be asked about them
        // again.
        importer.Disconnect();
        chartengine::setEngineCreateHookForTesting([&c](chartengine::EngineClass k, std::string_view) { return k != c.refused; });
        thread.lines.clear();
        thread.boxes.clear();
        EXPECT_FALSE(import("fail", {k6 + "000"}, "AA500006"));
        if (c.line) {
            EXPECT_EQ(thread.lines, (std::vector<std::string>{c.line}));
        }
        if (c.box) {
            ASSERT_EQ(thread.boxes.size(), 1u);
            EXPECT_EQ(thread.boxes[0].text, c.box);
            EXPECT_EQ(thread.boxes[0].caption, "Orveld Chart Loading");
            EXPECT_TRUE(thread.boxes[0].systemModal);
        }
    }
    // Lifts the refusal, which also refers to a loop variable that is now gone. The checks below
    // need a working engine.
    chartengine::setEngineCreateHookForTesting(nullptr);

    // A marker that cannot be written is logged; the import stands.
    importer.BeginLoading();
    thread.log.clear();
    EXPECT_TRUE(importer.ImportExchangeSet(engine.exchangeSet("m", {k6 + "000"}), "(S57 Test)", "AA500006",
                                           (engine.home.path() / "no such folder").string() + "/", 0));
    EXPECT_TRUE(thread.loggedContaining("Warning: the unfinished-load marker of (S57 Test) could not be written"));

    // Without the engine's installation values.
    ASSERT_TRUE(os::Registry::machine().deleteValue(chartengine::kEngineEnumKey, "KeyPath"));
    // The deleted value is not put back, so the rest of this test runs without it; an import that
    // should succeed has to stand further up.
    EXPECT_FALSE(import("enum", {k6 + "000"}, "AA500006"));
    EXPECT_TRUE(thread.logged("Import aborted, error message: The configuration registry key could not be read."));
    EXPECT_FALSE(importer.ImportExchangeSet("", "(S57 Test)", "AA500006", folder, 0));
    EXPECT_FALSE(importer.ImportExchangeSet(engine.home.path().string(), "", "AA500006", folder, 0));
    // An empty name is refused as a bad argument while the importer is connected. After Disconnect
    // a proper name gives E_UNEXPECTED, because there is no engine to do the work.
    EXPECT_EQ(importer.FinalizeDatabase("", folder, false), com::E_INVALIDARG);
    importer.Disconnect();
    EXPECT_EQ(importer.FinalizeDatabase("(S57 Test)", folder, false), com::E_UNEXPECTED);
    EXPECT_EQ(importer.SetDatabaseProperties("(S57 Test)"), com::E_UNEXPECTED);
}

TEST(S57ImporterAccessor, IsSetAndResetByItsOwner) {
    EXPECT_EQ(s57Importer(), nullptr);
    {
        // The inner block ends the importer's life without the accessor being reset by hand. The
        // last check therefore shows that the destructor clears it, so the accessor never hands
        // out a destroyed importer.
        S57Importer importer;
        setS57Importer(&importer);
        EXPECT_EQ(s57Importer(), &importer);
    }
    EXPECT_EQ(s57Importer(), nullptr);
}

}  // namespace
}  // namespace orveld
