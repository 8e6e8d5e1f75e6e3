// The verifier in place, the clean-up after a load, the interrupted-load marker, the list of plain S-57
// databases, the removal of cells, the directory-list control, and the manager's hooks and life.
#include "chartprogram/S63Loader/VerifierTools.h"

#include "ImportTestSupport.h"
#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "platform/chartengine/CatalogueManager.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// Each test gets its own engine home, and the three paths name the files the switch works with:
// the verifier in place, the saved standard one and simple.dat, the quick one. None of them exists
// until a test writes it.
class VerifierToolsTest : public ::testing::Test {
protected:
    // Declared first because the paths below are built from engine.home, and members are
    // initialised in the order of declaration.
    importtest::EngineHome engine;
    fs::path verifier = engine.home.path() / "s57verify";
    fs::path saved = engine.home.path() / "S573Ver.exe.standard";
    fs::path simple = engine.home.path() / "S63SYS" / "simple.dat";

    // The hook is set through a free function and so outlives the test that set it; left in place,
    // it would make engine creation fail in later tests. TearDown also runs after a failed ASSERT.
    void TearDown() override { chartengine::setEngineCreateHookForTesting(nullptr); }
    // Replaces any earlier file and closes it at the end of the statement, so the full size is on
    // disk before the next call looks at it.
    void write(const fs::path& p, std::size_t bytes, char fill) const {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(bytes, fill);
    }
    // What a file holds, as written by write(): its fill character and size ("s90000").
    std::string read(const fs::path& p) const {
        // A missing, unreadable or empty file reads as "none".
        std::string s;
        if (!os::readWholeFile(p, s) || s.empty()) return "none";
        return s.substr(0, 1) + std::to_string(s.size());
    }
};

TEST_F(VerifierToolsTest, TheQuickVerifierIsAFileUnder80000Bytes) {
    struct Case {
        std::size_t bytes;
        bool quick;
    };
    // Size alone decides, since the fill is the same in each case: 79999 bytes is the last quick
    // size and 80000 the first that is not.
    for (const Case& c : {Case{79999, true}, Case{80000, false}, Case{1, true}}) {
        write(verifier, c.bytes, 'v');
        EXPECT_EQ(IsQuickVerifierActive(), c.quick) << c.bytes;
    }
    // With no verifier in place the answer is not quick, and since neither simple.dat nor a saved
    // copy was written here, nothing is available to switch to.
    fs::remove(verifier);
    EXPECT_FALSE(IsQuickVerifierActive());
    EXPECT_FALSE(QuickVerifierAvailable());
    EXPECT_FALSE(StandardVerifierSaved());
}

TEST_F(VerifierToolsTest, SwitchingBetweenTheStandardAndTheQuickVerifier) {
    // The letters tell the copies apart after each switch: 's' is the standard verifier in place,
    // 'o' an older saved copy and 'q' the quick one.
    write(verifier, 90000, 's');
    // Quick without simple.dat: refused; standard while in place: nothing to copy.
    EXPECT_FALSE(SetQuickVerifier(true));
    // The saved copy differs from the one in place, so a needless copy in either direction would
    // show in the two reads below.
    write(saved, 90000, 'o');
    EXPECT_TRUE(SetQuickVerifier(false));
    EXPECT_EQ(read(saved), "o90000");
    EXPECT_EQ(read(verifier), "s90000");

    // At 100 bytes this counts as quick once it is in place. The switch must first save the
    // verifier it replaces, overwriting the older copy: saved goes from "o90000" to "s90000".
    write(simple, 100, 'q');
    EXPECT_TRUE(SetQuickVerifier(true));
    EXPECT_TRUE(IsQuickVerifierActive());
    EXPECT_EQ(read(verifier), "q100");
    EXPECT_EQ(read(saved), "s90000");
    EXPECT_TRUE(StandardVerifierSaved());

    // Back to the standard one after simple.dat was removed: the quick one is kept as simple.dat.
    fs::remove(simple);
    // The only quick copy is now the one in place, so it has to reach simple.dat before the
    // standard one overwrites it. The saved file stays, which means it is copied and not moved.
    EXPECT_TRUE(SetQuickVerifier(false));
    EXPECT_FALSE(IsQuickVerifierActive());
    EXPECT_EQ(read(verifier), "s90000");
    EXPECT_EQ(read(simple), "q100");
    EXPECT_TRUE(fs::exists(saved));
}

TEST_F(VerifierToolsTest, TheSwapNeverGoesThroughALink) {
    write(engine.home.path() / "elsewhere", 90000, 'x');
    fs::create_symlink(engine.home.path() / "elsewhere", verifier);
    // simple.dat is present, so the refusal below comes from the link and not from a missing quick
    // verifier. The link's target must keep its content, and no saved copy may appear.
    write(simple, 100, 'q');
    EXPECT_FALSE(IsQuickVerifierActive());
    EXPECT_FALSE(SetQuickVerifier(true));
    EXPECT_EQ(read(engine.home.path() / "elsewhere"), "x90000");
    EXPECT_FALSE(fs::exists(saved));
}

// The braces end each manager's life before the check, so the test holds whether the verifier is
// put back at construction or at destruction.
TEST_F(VerifierToolsTest, TheManagerPutsTheStandardVerifierBackOnlyWhenItWasSaved) {
    write(verifier, 100, 'q');
    fs::create_directories(simple.parent_path());
    { S63Manager manager; }
    EXPECT_EQ(read(verifier), "q100");   // never saved: left alone
    write(saved, 90000, 's');
    { S63Manager manager; }
    EXPECT_EQ(read(verifier), "s90000");
}

TEST_F(VerifierToolsTest, CleanupRemovesOnlyTheManagersOwnFolderAndTheToolsLogs) {
    S63Manager manager;
    // Sets tempFolder, which the clean-up later takes as the folder to delete.
    ASSERT_EQ(manager.MakeTempFolder(), 0);
    const fs::path own = manager.tempFolder;
    // The mask drops the set-id and sticky bits, leaving a comparison of the nine access bits:
    // full rights for the owner and none for others.
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    write(own / "AA500006.000", 10, 'c');
    write(engine.home.path() / "cm933cmp.log", 10, 'l');
    write(engine.home.path() / "s573ver.log", 10, 'l');
    manager.databaseState["AA500006"] = S57_VerifyData{};
    S63_Cell queued;
    // The queue holds the address of a local object, so the clean-up may drop the pointer but must
    // not delete the cell.
    manager.loadingQueue.push_back(&queued);
    EXPECT_EQ(CleanupAfterImport(manager), 0);
    EXPECT_FALSE(fs::exists(own));
    EXPECT_FALSE(fs::exists(engine.home.path() / "cm933cmp.log"));
    EXPECT_FALSE(fs::exists(engine.home.path() / "s573ver.log"));
    EXPECT_TRUE(manager.databaseState.empty());
    EXPECT_TRUE(manager.loadingQueue.empty());

    // A folder the manager did not make is left as it is.
    const fs::path foreign = engine.home.path() / "Temp";
    write(foreign / "keep.txt", 1, 'k');
    // Setting the path by hand shows that a folder is not deleted just because tempFolder names
    // it. The call still returns 0.
    manager.tempFolder = foreign.string() + "/";
    EXPECT_EQ(CleanupAfterImport(manager), 0);
    EXPECT_TRUE(fs::exists(foreign / "keep.txt"));
}

TEST_F(VerifierToolsTest, FindingTheDatabaseOfAnInterruptedLoad) {
    S63Manager manager;
    // The outputs start with values that cannot pass for a reset, so the checks prove they are
    // cleared even when the call returns -1.
    bool found = true;
    std::string name = "x", folder = "x";
    EXPECT_EQ(manager.FindUnfinalizedDatabase(found, name, folder), -1);   // no databases
    EXPECT_FALSE(found);
    EXPECT_TRUE(name.empty() && folder.empty());
    auto& registry = os::Registry::machine();
    // The registry holds the folder with a backslash, while the test writes its files with a
    // slash; both mean the same folder under the engine home.
    for (const char* n : {"(S57 A)", "(S57 B)"}) ASSERT_EQ(chartengine::RegisterChartDatabase(registry, n, std::string("Charts\\") + n, n), com::S_OK);
    // A's marker names another database; B's is its own.
    engine.home.writeFile("Charts/(S57 A)/pradu-updating.dat", "(S57 B)\r\n");
    // A result of 0 only says that the databases could be searched; found tells whether one was
    // interrupted.
    EXPECT_EQ(manager.FindUnfinalizedDatabase(found, name, folder), 0);
    EXPECT_FALSE(found);
    // The marker's line end must be ignored for the name to match. The folder comes back with a
    // closing backslash that the registered path did not have.
    engine.home.writeFile("Charts/(S57 B)/pradu-updating.dat", "(S57 B)\r\n");
    EXPECT_EQ(manager.FindUnfinalizedDatabase(found, name, folder), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(name, "(S57 B)");
    EXPECT_EQ(folder, "Charts\\(S57 B)\\");
    // Refuses only the DatabaseAdmin class, without which neither call can list databases: both
    // give -15. found was true from the call before and must fall back to false.
    chartengine::setEngineCreateHookForTesting([](chartengine::EngineClass c, std::string_view) { return c != chartengine::EngineClass::DatabaseAdmin; });
    EXPECT_EQ(manager.FindUnfinalizedDatabase(found, name, folder), -15);
    EXPECT_FALSE(found);
    std::vector<std::string> names;
    EXPECT_EQ(manager.ListS57Databases(&names), -15);
}

TEST_F(VerifierToolsTest, ListingThePlainS57Databases) {
    S63Manager manager;
    // The stale entry shows that the list is emptied even when no database exists. A null list
    // gives -2 and not -1, so the argument is checked before the databases.
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(manager.ListS57Databases(nullptr), -2);
    EXPECT_EQ(manager.ListS57Databases(&names), -1);
    EXPECT_TRUE(names.empty());
    auto& registry = os::Registry::machine();
    // Only names with a dash or a space after "(S57" and some text behind it count:
    // "(S57-Harbour)" gives "Harbour", while "(S57)" has no text, "(S57x)" no separator and
    // "(S63-GB)" another prefix. The result keeps the order of registration and is not sorted.
    for (const char* n : {"(S57-Harbour)", "(S57)", "(S57x)", "(S63-GB)", "(S57 Approaches)"})
        ASSERT_EQ(chartengine::RegisterChartDatabase(registry, n, std::string("Charts\\") + n, n), com::S_OK);
    EXPECT_EQ(manager.ListS57Databases(&names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"Harbour", "Approaches"}));
}

TEST_F(VerifierToolsTest, RemovingCellsTakesTheirRowsUpdatesNotesAndRegisteredFilesThenFinalizes) {
    S63Manager manager;
    bool finalize = true;
    // An empty database name, an empty cell list and a name that leads out of the chart folder are
    // each refused with -2.
    EXPECT_EQ(manager.RemoveCellFiles("", {"AA500006"}, finalize), -2);
    EXPECT_EQ(manager.RemoveCellFiles("(S57 Test)", {}, finalize), -2);
    EXPECT_EQ(manager.RemoveCellFiles("../x", {"AA500006"}, finalize), -2);
    // A folder without the engine's catalogue holds no database: nothing is touched.
    engine.home.writeFile("Charts/(S57 Test)/AA500006.LLL", "note");
    EXPECT_EQ(manager.RemoveCellFiles("(S57 Test)", {"AA500006"}, finalize), 0);
    EXPECT_TRUE(engine.home.exists("Charts/(S57 Test)/AA500006.LLL"));

    // AA500006 with its updates and AA500005, imported by the engine.
    {
        // The base cell goes in before its update, because an S-57 update changes a cell that is
        // already there. The scope ends the importer before the database is opened for the checks.
        S57Importer importer;
        for (const auto& [tag, file] : std::vector<std::pair<std::string, std::string>>{
                 {"0", "s58/datasets/AA500006/ENC_ROOT/AA500006.000"}, {"1", "s58/datasets/AA500006/ENC_ROOT/AA500006.001"},
                 {"5", "s58/datasets/AA500005/ENC_ROOT/AA500005.000"}})
            ASSERT_TRUE(importer.ImportExchangeSet(engine.exchangeSet(tag, {file}), "(S57 Test)", "x", engine.databaseFolder("(S57 Test)"), 0));
        ASSERT_EQ(importer.FinalizeDatabase("(S57 Test)", engine.databaseFolder("(S57 Test)"), false), com::S_OK);
    }
    chartengine::ChartDatabasePtr db;
    ASSERT_EQ(chartengine::DatabaseManager().OpenDatabase("(S57 Test)", db), com::S_OK);
    const fs::path file = db->Folder() / chartengine::ChartDatabase::kFileName;
    sqlite3* raw = nullptr;
    // A second connection to the same file lets the test add rows and count them directly, beside
    // the engine's own handle.
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // Adds one manual update for each cell, so the count is 2 before the removal and 1 after it.
    ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO manual_updates(cell_id, action, created_utc) SELECT id, 1, '2024' FROM cells", nullptr, nullptr, nullptr),
              SQLITE_OK);
    engine.home.writeFile("Charts/(S57 Test)/AA500006.C00", "compiled");
    // This name begins with the removed cell's name, so it survives only if files are matched by
    // the whole cell name and not by a prefix.
    engine.home.writeFile("Charts/(S57 Test)/Updates/Registered/AA500006X.000", "another cell");
    // Gives the first column of the first row, which is enough for the count(*) queries used here.
    auto count = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &st, nullptr);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    EXPECT_EQ(count("SELECT count(*) FROM manual_updates"), 2);

    // Set again so that the removal does not depend on what the earlier calls left in it.
    finalize = true;
    // Names that do not fit the pattern do not fail the call. If "aa500005" were turned into
    // capitals, or the path cut from "../AA500005", the second cell would be lost as well.
    EXPECT_EQ(manager.RemoveCellFiles("(S57 Test)", {"AA500006", "aa500005", "../AA500005"}, finalize), 0);
    EXPECT_FALSE(db->CellByName("AA500006"));
    EXPECT_TRUE(db->CellByName("AA500005"));   // names other than [A-Z0-9_]{1,8} are passed over
    EXPECT_EQ(count("SELECT count(*) FROM manual_updates"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM objects o JOIN cells c ON c.id = o.cell_id WHERE c.name = 'AA500006'"), 0);
    EXPECT_FALSE(engine.home.exists("Charts/(S57 Test)/AA500006.LLL"));
    EXPECT_FALSE(engine.home.exists("Charts/(S57 Test)/AA500006.C00"));
    EXPECT_FALSE(engine.home.exists("Charts/(S57 Test)/Updates/Registered/AA500006.000"));
    EXPECT_FALSE(engine.home.exists("Charts/(S57 Test)/Updates/Registered/AA500006.001"));
    EXPECT_TRUE(engine.home.exists("Charts/(S57 Test)/Updates/Registered/AA500006X.000"));
    EXPECT_TRUE(engine.home.exists("Charts/(S57 Test)/Updates/Registered/AA500005.000"));
    // Finalized: the catalogue lists what is left.
    EXPECT_EQ(engine.home.readFile("Charts/(S57 Test)/CM93_3.CAT"), "CM93_3 catalogue\r\nAA500005.C00;1;0\r\n");
    sqlite3_close(raw);
}

TEST(DirectoryListControl, FontsGoInReverseOrderAndTheFirst20ColoursAsBytes) {
    // Stands in for the list control: it records what it is given and can be told to fail
    // SetFonts.
    struct Control : DirectoryListAppearance {
        std::vector<DirectoryListFont> fonts;
        std::vector<com::Variant> palettes;
        com::HRESULT fontResult = com::S_OK;
        com::HRESULT SetPalette(const com::Variant& p) override {
            palettes.push_back(p);
            return com::S_OK;
        }
        com::HRESULT SetFonts(const DirectoryListFont& a, const DirectoryListFont& b, const DirectoryListFont& c) override {
            fonts = {a, b, c};
            return fontResult;
        }
    } control;
    S63Manager manager;
    // The sizes 12, 16 and 18 must arrive as 18, 16 and 12.
    manager.directoryListFonts = {DirectoryListFont{"Arial Narrow", 12, 400}, DirectoryListFont{"Haettenschweiler", 16, 400},
                                  DirectoryListFont{"Haettenschweiler", 18, 700}};
    EXPECT_TRUE(manager.ApplyDirectoryListColours(&control));
    ASSERT_EQ(control.fonts.size(), 3u);
    EXPECT_EQ(control.fonts[0].size, 18);
    EXPECT_EQ(control.fonts[2].name, "Arial Narrow");
    // A failure of the control becomes the manager's own false, as does a null control.
    control.fontResult = com::E_FAIL;
    EXPECT_FALSE(manager.ApplyDirectoryListColours(&control));
    EXPECT_FALSE(manager.ApplyDirectoryListColours(nullptr));

    // One colour short of 20, nothing is handed over, not even a partial palette.
    std::vector<std::uint32_t> colours(19);
    for (std::uint32_t i = 0; i < 19; ++i) colours[i] = 0x00102030u + i;
    manager.PassPaletteToDirectoryList(&control, colours);
    EXPECT_TRUE(control.palettes.empty());
    // This is the 20th colour, at index 19, and the last one the control receives.
    colours.push_back(0x00FFFFFFu);
    colours.push_back(0x00ABCDEFu);   // beyond the 20th: not handed over
    manager.PassPaletteToDirectoryList(&control, colours);
    manager.PassPaletteToDirectoryList(nullptr, colours);
    ASSERT_EQ(control.palettes.size(), 1u);
    const com::Variant& p = control.palettes[0];
    EXPECT_EQ(p.vt(), com::VT_ARRAY | com::VT_UI1);
    // Twenty colours of four bytes make 80 bytes, so the last one starts at byte 19 * 4 = 76.
    ASSERT_EQ(p.array()->size(), 80u);
    EXPECT_EQ(p.array()->uint32At(0), 0x00102030u);
    EXPECT_EQ(p.array()->uint32At(76), 0x00FFFFFFu);
}

TEST(S63ManagerHooks, UnboundHooksAreSkippedAndBoundOnesReachTheThread) {
    S63Manager manager;
    // No thread is bound yet, so these three calls must return without effect; none of their text
    // appears in the lists checked below.
    manager.ShowProgressLine("lost", true, true);
    manager.WriteLogFile("lost", true, false);
    manager.AppendProgressLine("lost");
    importtest::FakeLoadThread thread;
    manager.BindLoadThread(&thread);
    EXPECT_EQ(manager.loadThread, &thread);
    manager.ShowProgressLine("line", false, false);
    manager.WriteLogFile("log", true, false);
    manager.AppendProgressLine("more");
    // Unbinding takes effect at once: the next line must not reach the thread, which is still
    // alive.
    manager.BindLoadThread(nullptr);
    manager.AppendProgressLine("lost");
    EXPECT_EQ(thread.lines, (std::vector<std::string>{"line"}));
    EXPECT_EQ(thread.log, (std::vector<importtest::Logged>{{"log", true, false}}));
    EXPECT_EQ(thread.appended, (std::vector<std::string>{"more"}));
    EXPECT_EQ(manager.loadThread, nullptr);

    EXPECT_EQ(s63Manager(), nullptr);
    {
        // The manager registered as the global one clears that pointer when it is destroyed, so
        // callers get null and not a dangling address.
        S63Manager other;
        setS63Manager(&other);
        EXPECT_EQ(s63Manager(), &other);
    }
    EXPECT_EQ(s63Manager(), nullptr);
}

}  // namespace
}  // namespace orveld
