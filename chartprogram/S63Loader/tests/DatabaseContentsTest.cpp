// The installed-cell state of a chart database: the state file read, saved and edited, and the chart
// engine's list of cells turned into state records.
#include "chartprogram/S63Loader/S63Manager.h"

#include "ImportTestSupport.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// Reading compares this line exactly: the same columns with a lower-case "cellname" give -57. The
// CR LF belongs to it, because the saving test compares whole files byte for byte.
const std::string kHeader = "Cellname;EDTN;UPDN;ISDT;UADT;Base cell EDTN;Base cell UPDN;\r\n";

// The engine member stands before the manager, so the program folder and its registry values are
// there before the manager is built and outlast its destruction.
class DatabaseContentsTest : public ::testing::Test {
protected:
    importtest::EngineHome engine;
    S63Manager manager;

    void SetUp() override {
        // "(S63-GB)" is installed (with no cells); its state file lies in S63SYS.
        ASSERT_EQ(chartengine::RegisterChartDatabase(os::Registry::machine(), "(S63-GB)", "Charts\\(S63-GB)", "GB"), com::S_OK);
        // The empty file matters less than its folder: writing it brings S63SYS into being, which
        // SaveDatabaseContents needs and does not make itself.
        engine.home.writeFile("S63SYS/bases.dat", "");
    }
    // The hook is global to the program. Clearing it here keeps a refused engine class from
    // reaching the next test, even when an ASSERT leaves a test early.
    void TearDown() override { chartengine::setEngineCreateHookForTesting(nullptr); }
    // The file name is the database name without its parentheses, followed by " contents.csv".
    void writeState(const std::string& text) const { engine.home.writeFile("S63SYS/S63-GB contents.csv", text); }
    std::string readState() const { return engine.home.readFile("S63SYS/S63-GB contents.csv"); }
};

TEST_F(DatabaseContentsTest, ReadingTheStateFile) {
    struct Case {
        const char* what;
        std::string name;
        std::string file;   // empty: no file
        int result;
        // The names expected in the map afterwards. For a failing case they are compared only when
        // the list is not empty.
        std::vector<std::string> cells;
    };
    // A wrong first line, or none, gives -57; a refused name, a missing file or a bad line gives
    // -64. In the three-line case GB100001 is stored, the date 20081301 stops the reading, and the
    // good line of GB100003 is never reached.
    const Case cases[] = {
        {"header only", "(S63-GB)", kHeader, 0, {}},
        {"two cells", "(S63-GB)", kHeader + "GB100001;4;2;20080301;20070115;4;0;\r\nGB100002;1;0;20080301;20080301;1;0;\r\n", 0,
         {"GB100001", "GB100002"}},
        {"no parentheses", "S63-GB", kHeader, -64, {}},
        {"lower-case header", "(S63-GB)", "cellname;EDTN;UPDN;ISDT;UADT;Base cell EDTN;Base cell UPDN;\r\n", -57, {}},
        {"empty file", "(S63-GB)", "", -57, {}},
        {"month 13 in the second of three", "(S63-GB)",
         kHeader + "GB100001;4;2;20080301;20070115;4;0;\r\nGB100002;4;2;20081301;20070115;4;0;\r\nGB100003;4;2;20080301;20070115;4;0;\r\n", -64,
         {"GB100001"}},
        {"no such file", "(S63-GB)", "", -64, {}},
        {"a path in the name", "(../S63-GB)", kHeader, -64, {}},
        {"a separator", "(S63/GB)", kHeader, -64, {}},
        {"a control character", "(S63-G\x01)", kHeader, -64, {}},
    };
    for (const auto& c : cases) {
        // Without this the file of the case before would still be there for "no such file" to
        // find.
        fs::remove(engine.home.path() / "S63SYS" / "S63-GB contents.csv");
        // The case is told by its text, since "empty file" has an empty string here too and must
        // still write a file.
        if (std::string(c.what) != "no such file") writeState(c.file);
        // The entry put in beforehand shows that reading replaces the map's content instead of
        // adding to it.
        DatabaseStateMap state{{"OLD", S57_VerifyData{}}};
        EXPECT_EQ(manager.ReadDatabaseContents(c.name, state), c.result) << c.what;
        std::vector<std::string> names;
        for (const auto& [n, r] : state) names.push_back(n);
        // Most -64 cases fail before a line is read and leave their names unchecked; the one with
        // cells is the file that breaks off half way.
        if (c.result == 0 || (c.result == -64 && !c.cells.empty())) {
            EXPECT_EQ(names, c.cells) << c.what;
        }
    }
    // The later of two lines of one cell wins; the record reads back whole.
    writeState(kHeader + "GB100001;4;2;20080301;20070115;4;0;\r\nGB100001;5;0;20090301;20090301;5;0;\r\n");
    DatabaseStateMap state;
    ASSERT_EQ(manager.ReadDatabaseContents("(S63-GB)", state), 0);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state["GB100001"].Edition, 5);
    // The file has no column for the extension, so the reader has to fill it in.
    EXPECT_EQ(state["GB100001"].Extension, "000");
    EXPECT_EQ(FormatS63Date(state["GB100001"].IssueDate), "20090301");

    // A database the engine does not know leaves the map alone; no database object: -64.
    state = {{"KEPT", S57_VerifyData{}}};
    // The file is present and valid, and reading it would have emptied the map. That KEPT survives
    // therefore shows that the engine's answer decides, not the file.
    engine.home.writeFile("S63SYS/S63-XX contents.csv", kHeader);
    EXPECT_EQ(manager.ReadDatabaseContents("(S63-XX)", state), 0);
    EXPECT_EQ(state.count("KEPT"), 1u);
    // False refuses the creation. Only the chart database class is refused, so the engine's other
    // objects can still be made.
    chartengine::setEngineCreateHookForTesting([](chartengine::EngineClass c, std::string_view) { return c != chartengine::EngineClass::ChartDatabase; });
    EXPECT_EQ(manager.ReadDatabaseContents("(S63-GB)", state), -64);
}

TEST_F(DatabaseContentsTest, SavingKeepsTheOldFileWhenTheNewOneCannotBeWritten) {
    S57_VerifyData r;
    r.Name = "GB100001";
    r.Edition = r.BaseEdition = 4;
    r.Update = 2;
    r.BaseUpdate = 0;
    r.IssueDate = *EncodeS63Date(2008, 3, 1);
    r.UpdateDate = *EncodeS63Date(2007, 1, 15);
    // The default record of EMPTY gets no line: the expected file holds GB100001 alone.
    const DatabaseStateMap state{{"GB100001", r}, {"EMPTY", S57_VerifyData{}}};
    ASSERT_EQ(manager.SaveDatabaseContents("(S63-GB)", state), 0);
    const std::string saved = kHeader + "GB100001;4;2;20080301;20070115;4;0;\r\n";
    EXPECT_EQ(readState(), saved);
    EXPECT_EQ(manager.SaveDatabaseContents("S63-GB", state), -64);
    EXPECT_EQ(manager.SaveDatabaseContents("(S63\\GB)", state), -64);
    // Only the step named "rename" is refused. The new text is written elsewhere first and then
    // moved over the old file, so a failure at this step must leave the old content whole.
    os::setWriteHookForTesting([](const char* step, const fs::path&) { return std::string(step) != "rename"; });
    // An empty map would have cut the file down to its header, so an unchanged file cannot be
    // mistaken for a successful save.
    EXPECT_EQ(manager.SaveDatabaseContents("(S63-GB)", {}), -12);
    // TearDown clears the engine hook only, so this one has to be cleared here.
    os::setWriteHookForTesting(nullptr);
    EXPECT_EQ(readState(), saved);
    // The S63SYS folder is not made here.
    fs::remove_all(engine.home.path() / "S63SYS");
    EXPECT_EQ(manager.SaveDatabaseContents("(S63-GB)", state), -12);
}

TEST_F(DatabaseContentsTest, DeletingACellFromTheStateFile) {
    const std::string two = kHeader + "GB100001;4;2;20080301;20070115;4;0;\r\nGB100002;1;0;20080301;20080301;1;0;\r\n";
    writeState(two);
    // A cell that is not listed counts as deleted: the result is 0 and the file keeps its bytes.
    EXPECT_EQ(manager.DeleteCellFromDatabase("(S63-GB)", "GB100009"), 0);
    EXPECT_EQ(readState(), two);
    EXPECT_EQ(manager.DeleteCellFromDatabase("(S63-GB)", "GB100001"), 0);
    EXPECT_EQ(readState(), kHeader + "GB100002;1;0;20080301;20080301;1;0;\r\n");
    // Unusable arguments give -1: a database that is not S63, an empty name, an empty cell or a
    // missing closing parenthesis. A well-formed name without a state file gives -64 instead.
    for (const auto& [database, cell] : std::vector<std::pair<std::string, std::string>>{
             {"(S57 Harbour)", "GB100002"}, {"", "GB100002"}, {"(S63-GB)", ""}, {"(S63", "GB100002"}})
        EXPECT_EQ(manager.DeleteCellFromDatabase(database, cell), -1) << database << "/" << cell;
    EXPECT_EQ(manager.DeleteCellFromDatabase("(S63-PM)", "GB100002"), -64);   // no state file
}

TEST_F(DatabaseContentsTest, TheEnginesListOfCellsWithProgressEveryTenCells) {
    // 25 cells of the test data in "(S63-GB)"; one of them stored before base update numbers were kept.
    chartengine::ChartDatabasePtr db;
    {
        // The inner block lets go of the database manager once it has handed out db, which stays
        // open for the imports below.
        const auto list = chartengine::EngineFactory::CreateDatabaseManager();
        ASSERT_EQ(list->OpenDatabase("(S63-GB)", db), com::S_OK);
    }
    std::vector<fs::path> cells;
    for (const auto& e : fs::recursive_directory_iterator(testing::testDataFolder() / "enc" / "s58" / "datasets"))
        if (e.path().extension() == ".000" && e.path().string().find("Test Case") == std::string::npos) cells.push_back(e.path());
    // Directory iteration has no fixed order. Sorting makes the 25 stored cells the same on every
    // file system, and the checks below name two of them.
    std::sort(cells.begin(), cells.end());
    int stored = 0;
    for (const auto& c : cells) {
        if (stored == 25) break;
        // Files that fail to import are passed over and do not count towards the 25.
        if (db->ImportCell(c).result == com::S_OK) ++stored;
    }
    ASSERT_EQ(stored, 25);
    const auto aa500006 = db->CellByName("AA500006");
    ASSERT_TRUE(aa500006);
    EXPECT_EQ(aa500006->updateNumber, 2);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((db->Folder() / chartengine::ChartDatabase::kFileName).c_str(), &raw), SQLITE_OK);
    // The update number goes from 2 to 1 so that the expected line shows its source: with no base
    // number stored, the row's 1 appears both as UPDN and as base UPDN.
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE cells SET base_update_number = NULL, update_number = 1 WHERE name = 'AA500006'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    importtest::FakeLoadThread thread;
    DatabaseStateMap state{{"OLD", S57_VerifyData{}}};
    ASSERT_EQ(manager.RefreshDatabaseState("(S63-GB)", state, &thread), 0);
    // Progress comes after each full ten cells, so 25 cells give two reports and no closing one at
    // 25.
    EXPECT_EQ(thread.states, (std::vector<std::pair<int, int>>{{10, 25}, {20, 25}}));
    EXPECT_EQ(state.size(), 25u);
    EXPECT_EQ(state.count("OLD"), 0u);
    // Property 2 is not an unsigned integer for the old cell: its record's update number stands.
    EXPECT_EQ(FormatContentsLine(state.at("AA500006")), "AA500006;1;1;20180423;20180423;1;1;");
    EXPECT_EQ(state.at("AA500006").Extension, "000");
    // A re-read of a base with updates applied: current update 1, base 0.
    EXPECT_EQ(FormatContentsLine(state.at("AA500003")), "AA500003;1;1;20180320;20180320;1;0;");

    // An unknown database leaves the map; no database object gives -41.
    EXPECT_EQ(manager.RefreshDatabaseState("(S63-XX)", state, nullptr), 0);
    EXPECT_EQ(state.size(), 25u);
    chartengine::setEngineCreateHookForTesting([](chartengine::EngineClass c, std::string_view) { return c != chartengine::EngineClass::ChartDatabase; });
    EXPECT_EQ(manager.RefreshDatabaseState("(S63-GB)", state, nullptr), -41);
}

}  // namespace
}  // namespace orveld
