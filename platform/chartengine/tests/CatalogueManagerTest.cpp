// The import engine on real S-57 exchange sets: one file per call in sequence, the registered files, the
// verifier's findings and the answers to them, updates that do not follow, cancellation, abort,
// finalization, the catalogue, and the database's installed-cell record.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <sqlite3.h>

#include "ChartTestSupport.h"
#include "platform/chartengine/CatalogueManager.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"

using namespace orveld;
using namespace orveld::chartengine;
namespace fs = std::filesystem;
namespace ts = orveld::chartengine::testsupport;

namespace {

// One event as the sink received it, cut down to what the tests compare. Arguments that are not
// strings leave no gap in texts, so its indexes are not argument positions: in a message event
// texts[0] is the first string and texts[1] the second, whatever numbers stand between them.
struct Event {
    std::int32_t id = 0;
    std::vector<std::string> texts;   // the string arguments
    std::int32_t number = 0;          // event 2's result, event 5's kind
    std::int32_t proposed = -1;       // event 5's incoming answer
};

// Records the events and answers error listings as told.
struct Recorder : CatalogueManagerEvents {
    std::vector<Event> events;
    // The default hands back the engine's own proposal, so a test that sets nothing sees what
    // happens when the user just agrees. Tests that need one outcome whatever is proposed replace
    // it.
    std::function<std::int32_t(std::int32_t proposed)> answer = [](std::int32_t proposed) { return proposed; };
    // Called during the event, while the engine is still inside its import; the abort test uses
    // this to act in the middle of a compilation. It may be empty.
    std::function<void(const Event&)> onEvent;
    com::HRESULT Invoke(std::int32_t dispId, std::vector<com::Variant>& args) override
    {
        Event e;
        e.id = dispId;
        for (const auto& a : args)
            if (a.vt() == com::VT_BSTR) e.texts.push_back(a.toString());
        // The import result is the third argument. A missing argument makes at() throw, while a
        // value that does not convert is recorded as -1.
        if (dispId == kCatalogueEventFileImported) e.number = args.at(2).toInt32().value_or(-1);
        if (dispId == kCatalogueEventMessage) {
            e.number = args.at(0).toInt32().value_or(-1);
            std::int32_t* ref = args.at(3).int32Ref();
            // The proposal is saved before the answer overwrites the referenced integer. -2 marks
            // a message that came without a reference, so it can be told from -1, which means the
            // event was no message at all.
            e.proposed = ref ? *ref : -2;
            // Only the two kinds of listing are answered. Other messages, such as progress, keep
            // the value they came with, so an answer of stop set by a test does not touch them.
            if (ref && (e.number == kMessageVerifyFindings || e.number == kMessageCompileFindings)) *ref = answer(*ref);
        }
        events.push_back(e);
        // The event is stored before the hook runs, so the hook already finds it in the list. The
        // reference points into the vector: a hook that causes further events must not use it
        // afterwards, as push_back may move the elements.
        if (onEvent) onEvent(events.back());
        return com::S_OK;
    }
    // Selects recorded events by id and, unless number is negative, by their number too. A
    // negative number means no filter, so events recorded with -1 cannot be picked out this way.
    std::vector<Event> of(std::int32_t id, std::int32_t number = -1) const
    {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.id == id && (number < 0 || e.number == number)) out.push_back(e);
        return out;
    }
};

// Gives the tests a temporary program folder, a registered engine and a connected sink. The order
// of the members matters: they are destroyed in reverse, so the engine goes before the sink whose
// address it was given, and the program folder goes last.
class CatalogueManagerTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    os::Registry& registry = os::Registry::machine();
    Recorder sink;
    CatalogueManagerPtr engine;
    std::uint32_t cookie = 0;

    void SetUp() override
    {
        // Registration comes before the engine is made, since the engine reads its paths and tools
        // from this registry. A fatal failure here keeps the test body from running on a null
        // engine.
        ASSERT_EQ(RegisterChartEngine(registry), com::S_OK);
        engine = com::makeComObject<CatalogueManager>(registry);
        ASSERT_EQ(engine->Advise(&sink, cookie), com::S_OK);
    }
    // The hook is shared by the whole process. Clearing it here also covers a test that leaves
    // early on a failed ASSERT, which would otherwise pass its refusals on to the tests after it.
    void TearDown() override { setEngineCreateHookForTesting(nullptr); }

    // The quick verifier in place: a verifier file under 80000 bytes.
    void useQuickVerifier() { home.writeFile("s57verify", "quick"); }

    // An exchange set folder holding copies of the given files (paths below testdata/enc).
    std::string exchangeSet(const std::string& tag, const std::vector<std::string>& files)
    {
        // The folder is named by the tag and is not emptied first: a second call with the same tag
        // adds to the files already there. Tests that need a different set must use a different
        // tag.
        const fs::path folder = home.path() / "media" / tag;
        fs::create_directories(folder);
        for (const auto& f : files) {
            const fs::path from = ts::cellPath(f);
            fs::copy_file(from, folder / from.filename(), fs::copy_options::overwrite_existing);
            // copy_file takes over the permissions of its source. With read-only test data the
            // copy would be read-only as well, and the next call for the same file could not
            // overwrite it.
            fs::permissions(folder / from.filename(), fs::perms::owner_read | fs::perms::owner_write);
        }
        return folder.string();
    }
    // The tag is the full file name with its extension, so each file lies alone in its folder:
    // AA500006.001 goes to media/AA500006.001/AA500006.001. Importing that folder therefore brings
    // in this one file and not its base or its other updates.
    std::string one(const std::string& file) { return exchangeSet(fs::path(file).filename().string(), {file}); }

    // Fixed to the database "(S57 Test)". Tests that open a database of another name cannot use
    // this or registered() to look at it.
    fs::path databaseFolder() const { return home.path() / "Charts" / "(S57 Test)"; }
    // Lists the kept files by name. A folder that does not exist sets the error code and gives an
    // empty list, so an empty result does not tell a missing folder from an empty one.
    std::vector<std::string> registered() const
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto it = fs::directory_iterator(databaseFolder() / "Updates" / "Registered", ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            out.push_back(it->path().filename().string());
        // The order of a directory iteration is unspecified; sorting lets the tests compare with a
        // fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Looks in the database the engine has open, so OpenDatabase must have succeeded before.
    std::optional<CellRecord> cell(const std::string& name) const { return engine->Database()->CellByName(name); }
};

// Both prefixes end in the dot, so a test adds just the extension: k6 + "001" is the first update
// file of AA500006.
const std::string k6 = "s58/datasets/AA500006/ENC_ROOT/AA500006.";
const std::string k10 = "s58/datasets/AA500010/ENC_ROOT/AA500010.";

TEST_F(CatalogueManagerTest, ImportsAnExchangeSetOneFilePerCallWithTheEventsInOrder)
{
    ASSERT_EQ(engine->OpenDatabase("(S57 Test)"), com::S_OK);
    // A new database lies in the chart area and is in the database list.
    EXPECT_TRUE(fs::exists(databaseFolder() / ChartDatabase::kFileName));
    EXPECT_TRUE(fs::exists(databaseFolder() / kCatalogueFileName));
    ChartDatabasePtr listed;
    EXPECT_EQ(DatabaseManager(registry).OpenDatabase("(S57 Test)", listed), com::S_OK);

    for (const char* ext : {"000", "001", "002"}) {
        // The sink collects over the whole test. Without clearing, the second file's events would
        // follow the first's and the exact comparison below would fail.
        sink.events.clear();
        ASSERT_EQ(engine->ImportFolder(one(k6 + ext)), com::S_OK) << ext;
        const std::string file = std::string("AA500006.") + ext;
        std::vector<std::pair<std::int32_t, std::string>> seen;
        for (const auto& e : sink.events) seen.emplace_back(e.id, e.texts.empty() ? "" : e.texts.front());
        // The texts of the first and last event are taken from what was seen, so for these two
        // only the event and its place are checked. The single message in the list is the start of
        // the file: a listing of findings would add a second one and fail the comparison.
        const std::vector<std::pair<std::int32_t, std::string>> expected = {
            {kCatalogueEventImportBegins, seen.front().second}, {kCatalogueEventMessage, file}, {kCatalogueEventStage, "Verifying " + file},
            {kCatalogueEventStage, "Compiling " + file}, {kCatalogueEventFileImported, file}, {kCatalogueEventImportEnds, seen.back().second}};
        EXPECT_EQ(seen, expected) << file;
        const auto imported = sink.of(kCatalogueEventFileImported);
        ASSERT_EQ(imported.size(), 1u);
        EXPECT_EQ(imported[0].texts.at(1), (databaseFolder() / "AA500006").string());
        // 0 is the result of a file loaded without findings. The loaded flag appears together with
        // the error or warning flag, as the tests of the standard checks show.
        EXPECT_EQ(imported[0].number, 0) << file;
        EXPECT_EQ(sink.of(kCatalogueEventMessage, kMessageFileStarts).size(), 1u);
    }
    const auto c = cell("AA500006");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->edition, 1);
    EXPECT_EQ(c->updateNumber, 2);
    EXPECT_EQ(c->baseUpdateNumber, 0);
    EXPECT_EQ(c->issueDate, "20180423");   // the updates' blank dates keep the base's
    EXPECT_EQ(c->updateDate, "20180423");
    EXPECT_EQ(c->fileName, "AA500006.000");
    EXPECT_EQ(registered(), (std::vector<std::string>{"AA500006.000", "AA500006.001", "AA500006.002"}));
    // The objects are those GDAL gives with both updates applied.
    std::map<int, int> stored;
    ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{c->id};
    engine->Database()->ForEachObject(sel, [&](GeoObject&& o) {
        ++stored[o.classCode];
        return true;
    });
    // Compares the number of objects per class code, so a lost, doubled or wrongly classed object
    // shows up here; differences in attributes or geometry do not.
    EXPECT_EQ(stored, ts::gdalClassCounts(ts::cellPath(k6 + "000"), true));

    // The installed-cell record: the base file's update number at 26, the current one as property 2.
    const com::ByteArray info = engine->Database()->GetCellInformation(c->id);
    // The offsets read below are a fixed binary layout: edition at 24, update number at 26, issue
    // date as a file time at 36 and the file name in 256 bytes from 60. Moving a field breaks
    // whoever reads the block by offset.
    ASSERT_EQ(info.size(), kInfoBlockSize);
    EXPECT_EQ(info.uint16At(24), 1);
    EXPECT_EQ(info.uint16At(26), 0);
    EXPECT_EQ(info.textAt(60, 256), "AA500006.000");
    EXPECT_EQ(info.int64At(36), s57DateToFileTime("20180423"));
    com::Variant update;
    ASSERT_EQ(engine->Database()->GetCellProperty(c->id, kCellPropertyUpdate, update), com::S_OK);
    EXPECT_EQ(update.vt(), com::VT_UI4);
    EXPECT_EQ(update.toInt32(), 2);
    // Two different refusals: an unknown property of a known cell is a missing member, while an
    // unknown cell is an invalid argument. The information block has no result code and comes back
    // empty instead.
    EXPECT_EQ(engine->Database()->GetCellProperty(c->id, 3, update), com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(engine->Database()->GetCellProperty(9999, kCellPropertyUpdate, update), com::E_INVALIDARG);
    EXPECT_TRUE(engine->Database()->GetCellInformation(9999).empty());
}

TEST_F(CatalogueManagerTest, AFolderOfFilesGoesInNameOrderAndAReissueStartsTheRegisteredFilesAnew)
{
    ASSERT_EQ(engine->OpenDatabase("(S57 Test)"), com::S_OK);
    // The files are named out of order on purpose. Were 002 taken before the base and 001, it
    // would not follow, and the update number would not reach 2.
    ASSERT_EQ(engine->ImportFolder(exchangeSet("set", {k6 + "002", k6 + "000", k6 + "001"})), com::S_OK);
    std::vector<std::string> order;
    for (const auto& e : sink.of(kCatalogueEventFileImported)) order.push_back(e.texts.at(0));
    EXPECT_EQ(order, (std::vector<std::string>{"AA500006.000", "AA500006.001", "AA500006.002"}));
    EXPECT_EQ(cell("AA500006")->updateNumber, 2);
    // The base cell again (a re-issue of the same edition) replaces the cell and its files.
    ASSERT_EQ(engine->ImportFolder(one(k6 + "000")), com::S_OK);
    // The number falls from 2 back to 0 and the two update files leave the registered folder:
    // updates made for the replaced base must not stay behind beside the new one.
    EXPECT_EQ(cell("AA500006")->updateNumber, 0);
    EXPECT_EQ(registered(), (std::vector<std::string>{"AA500006.000"}));
}

// Runs each unloadable file through the three possible answers and checks that none of them gets
// it into the database. The two cells imported first give the sequence case an installed cell to
// compare with and the log check a compiled file to find.
TEST_F(CatalogueManagerTest, FilesTheEngineCannotLoadComeWithAnswerOneAndTheReadersReason)
{
    ASSERT_EQ(engine->OpenDatabase("(S57 Test)"), com::S_OK);
    ASSERT_EQ(engine->ImportFolder(one(k10 + "000")), com::S_OK);
    ASSERT_EQ(engine->ImportFolder(one(k6 + "000")), com::S_OK);
    struct Case {
        const char* what;
        std::string file;
        bool quick;
        std::string finding;   // a line of the listing
    };
    const Case cases[] = {
        {"update out of sequence", k10 + "001", false,
         "Error: [S58-1001] Update number is out of sequence: AA500010.001 carries update 2, the installed cell is at update 0"},
        {"update out of sequence, quick", k10 + "001", true, "Error: [S58-1001] Update number is out of sequence"},
        {"unreadable record", "s58/datasets/AA500004/ENC_ROOT/AA500004.000", false,
         "Error: Cell AA500004.000 refused: its records use the field ARCC, which the file's own record descriptions do "
         "not define: the file is damaged or does not follow S-57 edition 3.1. Ask the chart supplier for a correct copy "
         "of the cell"},
        {"S-101", "s164/ExchangeSets/DualFuel/DualFuelSimple/S100_ROOT/S-101/DATASET_FILES/10100AA_X0000.000", true,
         "Error: Cell 10100AA_X0000.000 refused: an S-101 data set of S-100, not an S-57 cell"},
        {"no base", "s58/datasets/AA500007/ENC_ROOT/AA500007.001", false, "Error: No base cell of AA500007 is installed"},
    };
    for (const auto& c : cases) {
        // The verifier file stays in the program folder from one case to the next, so each case
        // sets the mode it needs instead of relying on the one before.
        if (c.quick) useQuickVerifier();
        else std::filesystem::remove(home.path() / "s57verify");
        for (const std::int32_t answer : {kAnswerContinue, kAnswerSkip, kAnswerStop}) {
            sink.events.clear();
            sink.answer = [answer](std::int32_t) { return answer; };
            const com::HRESULT hr = engine->ImportFolder(one(c.file));
            const auto listings = sink.of(kCatalogueEventMessage, kMessageVerifyFindings);
            ASSERT_EQ(listings.size(), 1u) << c.what;
            // The recorder notes the proposal before it answers, so this is skip in all three
            // rounds, whatever the test then replies.
            EXPECT_EQ(listings[0].proposed, kAnswerSkip) << c.what;
            const std::string& text = listings[0].texts.at(1);
            EXPECT_EQ(text.rfind("Loading chart " + fs::path(c.file).filename().string() + "\r\n", 0), 0u) << text;
            EXPECT_NE(text.find(c.finding), std::string::npos) << c.what << ": " << text;
            // Nothing is compiled; going on or skipping passes the file as skipped, stopping ends the import.
            EXPECT_TRUE(sink.of(kCatalogueEventStage).size() == 1) << c.what;
            // A single stage event means verification ran and compilation never began. The file is
            // still reported as imported, with the skipped result, after continue and after skip;
            // after stop that event is left out.
            const auto imported = sink.of(kCatalogueEventFileImported);
            if (answer == kAnswerStop) {
                EXPECT_TRUE(imported.empty()) << c.what;
            } else {
                ASSERT_EQ(imported.size(), 1u) << c.what;
                EXPECT_EQ(static_cast<std::uint32_t>(imported[0].number), kImportedSkipped) << c.what;
            }
            // Continue and skip report the same file result but differ here: a folder whose file
            // was passed over with continue ends in S_OK, while skip and stop both give
            // E_INVALIDARG. A caller must not take E_INVALIDARG as proof that the import was
            // stopped.
            EXPECT_EQ(hr, answer == kAnswerContinue ? com::S_OK : com::E_INVALIDARG) << c.what << " answer " << answer;
        }
    }
    // After the refused update was offered six times, in two modes with three answers each, the
    // installed cell is unchanged.
    EXPECT_EQ(cell("AA500010")->updateNumber, 0);
    EXPECT_FALSE(cell("AA500004"));
    EXPECT_FALSE(cell("10100AA_X0000"));
    // Findings are logged beside the verifier (the program folder here).
    std::string log;
    ASSERT_TRUE(os::readWholeFile(home.path() / "s573ver.log", log));
    EXPECT_NE(log.find("Loading chart AA500004.000"), std::string::npos);
    ASSERT_TRUE(os::readWholeFile(home.path() / "cm933cmp.log", log));
    EXPECT_NE(log.find("AA500006.000: compiled, "), std::string::npos);
}

TEST_F(CatalogueManagerTest, TheStandardChecksFindWhatTheQuickOnesLeaveAndContinueLoadsWithErrors)
{
    struct Case {
        bool quick;
        std::uint32_t result;
        std::size_t listings;
    };
    // AA500006.001 received as AA500006.002: in sequence by its UPDN, out of sequence by its extension.
    for (const Case& c : {Case{false, kImportedErrors | kImportedLoaded, 1}, Case{true, 0, 0}}) {
        // The standard case has to come first: this loop puts the quick verifier in place and does
        // not take it away again.
        if (c.quick) useQuickVerifier();
        // Each mode gets its own database, so the base is new in both and the second round does
        // not start from the first one's update.
        ASSERT_EQ(engine->OpenDatabase(c.quick ? "(S57 Quick)" : "(S57 Standard)"), com::S_OK);
        ASSERT_EQ(engine->ImportFolder(one(k6 + "000")), com::S_OK);
        // The content is update 1 but the name says 2. Both modes load it and the cell ends at
        // update 1, which shows that the number inside the file decides and the extension only
        // raises a finding in the standard checks.
        const fs::path renamed = home.path() / "media" / "renamed" / "AA500006.002";
        fs::create_directories(renamed.parent_path());
        fs::copy_file(ts::cellPath(k6 + "001"), renamed, fs::copy_options::overwrite_existing);
        sink.events.clear();
        ASSERT_EQ(engine->ImportFolder(renamed.parent_path().string()), com::S_OK);
        const auto listings = sink.of(kCatalogueEventMessage, kMessageVerifyFindings);
        ASSERT_EQ(listings.size(), c.listings);
        if (!listings.empty()) {
            EXPECT_EQ(listings[0].proposed, kAnswerContinue);
            EXPECT_NE(listings[0].texts.at(1).find("Error: [S58-1000] File extension is out of sequence"), std::string::npos);
        }
        ASSERT_EQ(sink.of(kCatalogueEventFileImported).size(), 1u);
        // The event carries the result as a signed integer while the flags are unsigned, hence the
        // cast before comparing.
        EXPECT_EQ(static_cast<std::uint32_t>(sink.of(kCatalogueEventFileImported)[0].number), c.result);
        EXPECT_EQ(engine->Database()->CellByName("AA500006")->updateNumber, 1);
    }
    // Base cells: S-58 errors in the DSID, and the reader's warnings on the geometry and attributes.
    struct BaseCase {
        const char* file;
        bool quick;
        std::uint32_t result;
        const char* finding;
    };
    // The same two files in both modes: the standard checks list a finding and set its flags, the
    // quick ones give 0 and no listing. A null finding means that no listing may come.
    const BaseCase bases[] = {
        {"s58/datasets/AA500002/ENC_ROOT/AA500002.000", false, kImportedErrors | kImportedLoaded,
         "Error: [S58-1002] Improper usage of ISDT: issue date 20171218 is earlier than the update application date 20171228"},
        {"s58/datasets/AA400004/ENC_ROOT/AA400004.000", false, kImportedWarnings | kImportedLoaded,
         "Warning: Attributes SCAMIN ignored, not in expected schema."},
        {"s58/datasets/AA500002/ENC_ROOT/AA500002.000", true, 0, nullptr},
        {"s58/datasets/AA400004/ENC_ROOT/AA400004.000", true, 0, nullptr},
    };
    // Continue is given whatever the engine proposes, so the results depend on the findings alone.
    // It also replaces the default that the first loop relied on.
    sink.answer = [](std::int32_t) { return kAnswerContinue; };
    for (const auto& b : bases) {
        if (b.quick) useQuickVerifier();
        else std::filesystem::remove(home.path() / "s57verify");
        ASSERT_EQ(engine->OpenDatabase(b.quick ? "(S57 Quick bases)" : "(S57 Standard bases)"), com::S_OK);
        sink.events.clear();
        ASSERT_EQ(engine->ImportFolder(one(b.file)), com::S_OK) << b.file;
        const auto listings = sink.of(kCatalogueEventMessage, kMessageVerifyFindings);
        ASSERT_EQ(listings.size(), b.finding ? 1u : 0u) << b.file;
        if (b.finding) {
            EXPECT_NE(listings[0].texts.at(1).find(b.finding), std::string::npos) << listings[0].texts.at(1);
        }
        ASSERT_EQ(sink.of(kCatalogueEventFileImported).size(), 1u);
        EXPECT_EQ(static_cast<std::uint32_t>(sink.of(kCatalogueEventFileImported)[0].number), b.result) << b.file;
    }

    // An update carrying an update application date is an S-58 error, not a reason to refuse it.
    std::filesystem::remove(home.path() / "s57verify");
    ASSERT_EQ(engine->OpenDatabase("(S57 Dated)"), com::S_OK);
    ASSERT_EQ(engine->ImportFolder(one("s58/datasets/AA500003/ENC_ROOT/AA500003.000")), com::S_OK);
    // Dropping the events of the base leaves just those of the update, so the count of one listing
    // below cannot include a finding on the base.
    sink.events.clear();
    sink.answer = [](std::int32_t) { return kAnswerContinue; };
    ASSERT_EQ(engine->ImportFolder(one("s58/datasets/AA500003/ENC_ROOT/AA500003.001")), com::S_OK);
    const auto listings = sink.of(kCatalogueEventMessage, kMessageVerifyFindings);
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_NE(listings[0].texts.at(1).find("Error: [S58-1002] Improper usage of UADT"), std::string::npos) << listings[0].texts.at(1);
    EXPECT_EQ(engine->Database()->CellByName("AA500003")->updateNumber, 1);
}

// The cancelling update passes as an ordinary clean file, with result 0 and no listing, although
// it deletes the cell. As this was the only cell in the database, the whole registered folder must
// be empty afterwards, the cancelling file itself included.
TEST_F(CatalogueManagerTest, ACancellationUpdateRemovesTheCellAndItsRegisteredFiles)
{
    ASSERT_EQ(engine->OpenDatabase("(S57 Test)"), com::S_OK);
    ASSERT_EQ(engine->ImportFolder(one("s58/datasets/AA500009/ENC_ROOT/AA500009.000")), com::S_OK);
    ASSERT_TRUE(cell("AA500009"));
    sink.events.clear();
    ASSERT_EQ(engine->ImportFolder(one("s58/datasets/AA500009/ENC_ROOT/AA500009.001")), com::S_OK);
    EXPECT_TRUE(sink.of(kCatalogueEventMessage, kMessageVerifyFindings).empty());
    ASSERT_EQ(sink.of(kCatalogueEventFileImported).size(), 1u);
    EXPECT_EQ(sink.of(kCatalogueEventFileImported)[0].number, 0);
    EXPECT_FALSE(cell("AA500009"));
    EXPECT_TRUE(registered().empty());
}

TEST_F(CatalogueManagerTest, AbortRollsTheCellBackAndAnswersCancelled)
{
    ASSERT_EQ(engine->OpenDatabase("(S57 Test)"), com::S_OK);
    ASSERT_EQ(engine->ImportFolder(one(k6 + "000")), com::S_OK);
    // The count is taken with one cell installed, so that the later comparison notices both
    // objects left over from the aborted cell and objects lost from the older one.
    const auto before = engine->Database()->ObjectCount();
    // The abort arrives while the cell is being compiled.
    sink.onEvent = [&](const Event& e) {
        if (e.id == kCatalogueEventStage && e.texts.at(0).rfind("Compiling", 0) == 0) (void)engine->Abort();
    };
    // The hook calls Abort from inside the event that announces compilation, so verification has
    // already passed and the import is still on the call stack. The import itself then returns the
    // cancelled code.
    EXPECT_EQ(engine->ImportFolder(one("s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000")), com::E_CANCELLED);
    EXPECT_FALSE(cell("GB5X01NW"));
    EXPECT_EQ(engine->Database()->ObjectCount(), before);
    EXPECT_EQ(registered(), (std::vector<std::string>{"AA500006.000"}));
    // The next import starts afresh.
    sink.onEvent = nullptr;
    // The hook had to be removed first, as it would abort this compilation too. Update 1 needs its
    // base at 0, so success also shows that the abort neither stuck to the engine nor harmed the
    // installed cell.
    EXPECT_EQ(engine->ImportFolder(one(k6 + "001")), com::S_OK);
}

TEST_F(CatalogueManagerTest, RefusalsOfTheInstallationAndTheDatabase)
{
    // The installation names the databases folder and the two tools relative to the program folder.
    EXPECT_EQ(EngineRegistryString(registry, kDatabasesPathValue), "Charts\\");
    EXPECT_EQ(EngineToolPath(registry, kVerifierValue), home.path() / "s57verify");
    EXPECT_EQ(EngineToolPath(registry, kConverterValue), home.path() / "import_charts");

    EXPECT_EQ(engine->ImportFolder(one(k6 + "000")), com::E_UNEXPECTED);   // no database open
    EXPECT_EQ(engine->OpenDatabase("../outside"), com::E_INVALIDARG);
    // Without a databases folder in the registry a new database goes to the program folder's "Charts".
    ASSERT_TRUE(registry.writeString(kEngineKey, kDatabasesPathValue, ""));
    ASSERT_EQ(engine->OpenDatabase("(S57 Default)"), com::S_OK);
    // The folder is stated once in the registry's backslash form and once as a local path; both
    // must lead to the same place.
    EXPECT_EQ(engine->Database()->Folder(), os::mapPath("Charts\\(S57 Default)"));
    EXPECT_TRUE(fs::exists(home.path() / "Charts" / "(S57 Default)" / ChartDatabase::kFileName));
    EXPECT_EQ(engine->OpenDatabase(""), com::E_INVALIDARG);
    ASSERT_EQ(engine->OpenDatabase("(S57 Test)"), com::S_OK);
    // The value is taken away while a database is open, so the import itself must look for the
    // registration and not rely on the check made at opening.
    ASSERT_TRUE(registry.deleteValue(kEngineEnumKey, "SystemID"));
    EXPECT_EQ(engine->ImportFolder(one(k6 + "000")), com::E_REGISTRY_CANTREAD);
    // Registering again brings the value back; otherwise the next import would stop at the
    // registry error and never reach the storage failure it is meant to show.
    ASSERT_EQ(RegisterChartEngine(registry), com::S_OK);

    // A database whose files cannot be kept: the engine proposes to stop.
    fs::remove_all(databaseFolder() / "Updates");
    // A plain file of that name makes it impossible to create the folder below it, which fails the
    // keeping of files without depending on permissions.
    home.writeFile("Charts/(S57 Test)/Updates", "a file where the folder belongs");
    sink.answer = [](std::int32_t proposed) { return proposed; };
    EXPECT_EQ(engine->ImportFolder(one(k6 + "000")), com::E_INVALIDARG);
    // The recorder accepts the proposed stop, which gives E_INVALIDARG as in the test of
    // unloadable files. The last listing is the one examined, as verification may list findings of
    // its own before it.
    const auto listings = sink.of(kCatalogueEventMessage, kMessageVerifyFindings);
    ASSERT_FALSE(listings.empty());
    EXPECT_EQ(listings.back().proposed, kAnswerStop);
    EXPECT_FALSE(cell("AA500006"));

    // What is only stored.
    EXPECT_EQ(engine->SetDate(45000.5), com::S_OK);
    EXPECT_EQ(engine->SetText("ID"), com::S_OK);
    EXPECT_EQ(engine->SetProperty(4, com::Variant::fromInt32(1)), com::S_OK);
    // 45000.5 has an exact binary form, so comparing the doubles for equality is sound here.
    EXPECT_EQ(engine->Date(), 45000.5);
    EXPECT_EQ(engine->Text(), "ID");
    EXPECT_EQ(engine->Properties().at(4), com::Variant::fromInt32(1));
}

// Refuses one class at a time and checks that the others still work, so a refusal must not spread.
// For example, with the loading interface refused, the manager is created, QueryLoading gives null
// and Advise still returns S_OK.
TEST_F(CatalogueManagerTest, TheTestHookRefusesTheEngineItsSecondInterfaceAndTheEventConnection)
{
    for (const EngineClass refused : {EngineClass::CatalogueManager, EngineClass::CatalogueManagerLoading,
                                      EngineClass::CatalogueManagerEvents, EngineClass::DatabaseAdmin}) {
        setEngineCreateHookForTesting([refused](EngineClass c, std::string_view) { return c != refused; });
        const auto created = EngineFactory::CreateCatalogueManager();
        EXPECT_EQ(static_cast<bool>(created), refused != EngineClass::CatalogueManager);
        EXPECT_EQ(static_cast<bool>(EngineFactory::CreateDatabaseAdmin()), refused != EngineClass::DatabaseAdmin);
        // With the manager itself refused there is no object to ask for its second interface or to
        // connect a sink to.
        if (!created) continue;
        EXPECT_EQ(created->QueryLoading() != nullptr, refused != EngineClass::CatalogueManagerLoading);
        std::uint32_t c = 0;
        Recorder r;
        EXPECT_EQ(created->Advise(&r, c), refused == EngineClass::CatalogueManagerEvents ? com::E_FAIL : com::S_OK);
    }
    setEngineCreateHookForTesting(nullptr);
    // Works on the fixture's own engine, connected in SetUp before any hook was set. The first
    // call uses up the cookie, so the same cookie is invalid the second time.
    EXPECT_EQ(engine->Unadvise(cookie), com::S_OK);
    EXPECT_EQ(engine->Unadvise(cookie), com::E_INVALIDARG);
}

TEST_F(CatalogueManagerTest, FinalizationReportsEachNewCellAndWritesTheCatalogue)
{
    ASSERT_EQ(engine->OpenDatabase("(S57 Test)"), com::S_OK);
    ASSERT_EQ(engine->ImportFolder(exchangeSet("two", {k6 + "000", "s58/datasets/AA500005/ENC_ROOT/AA500005.000"})), com::S_OK);
    struct Case {
        bool full;
        std::int32_t kind;
        std::vector<std::string> percents;
    };
    // The order matters: the first run leaves no cell new, so the full run after it has nothing to
    // report but the closing 100. In the first run the two cells share 90 percent, 45 after one
    // and 90 after both, before the 100 at the end.
    const Case cases[] = {
        {false, kMessageFinalizeProgress, {"45", "90", "100"}},   // two new cells
        {true, kMessageFullFinalizeProgress, {"100"}},            // none since
    };
    for (const auto& c : cases) {
        sink.events.clear();
        ASSERT_EQ(engine->Finalize(c.full, c.full), com::S_OK) << engine->LastError();
        std::vector<std::string> percents;
        for (const auto& e : sink.of(kCatalogueEventMessage, c.kind)) percents.push_back(e.texts.at(1));
        EXPECT_EQ(percents, c.percents);
    }
    std::string catalogue;
    ASSERT_TRUE(os::readWholeFile(databaseFolder() / kCatalogueFileName, catalogue));
    // Each line holds the compiled file, the edition and the update number, in name order. The
    // whole text is compared, so the heading and the CR LF line ends are part of the format.
    EXPECT_EQ(catalogue, "CM93_3 catalogue\r\nAA500005.C00;1;0\r\nAA500006.C00;1;0\r\n");

    // An update makes the cell new again; FinalizeDatabase names the database.
    ASSERT_EQ(engine->ImportFolder(one(k6 + "001")), com::S_OK);
    sink.events.clear();
    ASSERT_EQ(engine->FinalizeDatabase("(S57 Test)"), com::S_OK);
    // One cell is new, so there are two messages: one for that cell and the closing one. AA500005,
    // finalized before and unchanged since, adds none.
    EXPECT_EQ(sink.of(kCatalogueEventMessage, kMessageFinalizeProgress).size(), 2u);

    // The catalogue of a folder: a compiled cell is taken out of it.
    auto other = com::makeComObject<CatalogueManager>(registry);
    // A second engine opens the database by the path of its catalogue alone; the name is that of
    // the folder the catalogue lies in.
    ASSERT_EQ(other->OpenCatalogue((databaseFolder() / kCatalogueFileName).string()), com::S_OK);
    EXPECT_EQ(other->Database()->Name(), "(S57 Test)");
    EXPECT_EQ(other->RemoveCellFile("AA500005.C00", 5), com::S_OK);
    // Removing an entry that is already gone is no error but answers S_FALSE, so a caller testing
    // for S_OK alone would take it for a failure.
    EXPECT_EQ(other->RemoveCellFile("AA500005.C00", 5), com::S_FALSE);
    EXPECT_EQ(other->SaveCatalogue(), com::S_OK);
    ASSERT_TRUE(os::readWholeFile(databaseFolder() / kCatalogueFileName, catalogue));
    // The removal shows in the file after SaveCatalogue. The remaining line now ends in 1 because
    // update 001 was applied to AA500006 in between.
    EXPECT_EQ(catalogue, "CM93_3 catalogue\r\nAA500006.C00;1;1\r\n");
    EXPECT_EQ(other->OpenCatalogue((home.path() / "nowhere" / kCatalogueFileName).string()), com::E_INVALIDARG);
}

TEST(ChartDatabaseSchema, VersionTwoFilesGainTheBaseUpdateNumberAndKeepTheirCells)
{
    const fs::path folder = ts::tempFolder("schema2");
    {
        auto db = com::makeComObject<ChartDatabase>();
        ASSERT_EQ(db->Open(folder, "Old"), com::S_OK);
        ASSERT_EQ(db->ImportCell(ts::cellPath(k6 + "000")).result, com::S_OK);
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((folder / ChartDatabase::kFileName).c_str(), &raw), SQLITE_OK);
    // Turns a current file back into one of schema 2: the column goes and the stored version is
    // lowered, so that the next Open has to add it again. The database object above has already
    // gone out of scope, so this connection has the file to itself.
    ASSERT_EQ(sqlite3_exec(raw, "ALTER TABLE cells DROP COLUMN base_update_number; UPDATE meta SET value = '2' WHERE key = 'schema'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(folder, "Old"), com::S_OK) << db->LastError();
    const auto c = db->CellByName("AA500006");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->updateNumber, 2);   // the updates beside the base were applied
    // The base's own update number was lost with the column and cannot be worked out from the
    // current number 2, so it stays unset instead of becoming 0.
    EXPECT_FALSE(c->baseUpdateNumber);
    // Starts with 7 so that the check for an empty value proves the call cleared it; with a fresh
    // variant, a call that wrote nothing would pass as well.
    com::Variant update = com::Variant::fromInt32(7);
    ASSERT_EQ(db->GetCellProperty(c->id, kCellPropertyUpdate, update), com::S_OK);
    EXPECT_TRUE(update.isEmpty());
    // Without a base number the block carries the current update number, 2, at offset 26. Where
    // the base number is known it stands there instead, as the 0 for the same cell in the first
    // import test.
    EXPECT_EQ(db->GetCellInformation(c->id).uint16At(26), 2);
    // New imports keep it.
    ASSERT_EQ(db->ImportCell(ts::cellPath("s58/datasets/AA500005/ENC_ROOT/AA500005.000")).result, com::S_OK);
    EXPECT_EQ(db->CellByName("AA500005")->baseUpdateNumber, 0);
    db->Close();
    raw = nullptr;
    ASSERT_EQ(sqlite3_open((folder / ChartDatabase::kFileName).c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT value FROM meta WHERE key = 'schema'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "4") << "brought up to the current schema";
    // The statement has to be finalized before the connection is closed: sqlite3_close refuses
    // with SQLITE_BUSY while one is still open.
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST(ManualUpdateRemoval, RemovesOnlyTheNamedCellsRows)
{
    const fs::path folder = ts::tempFolder("manualremoval");
    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(folder, "Updates"), com::S_OK);
    ASSERT_EQ(db->ImportCell(ts::cellPath("s58/datasets/AA500005/ENC_ROOT/AA500005.000")).result, com::S_OK);
    ASSERT_EQ(db->ImportCell(ts::cellPath("s58/datasets/AA500001/ENC_ROOT/AA500001.000")).result, com::S_OK);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((folder / ChartDatabase::kFileName).c_str(), &raw), SQLITE_OK);
    // Gives each of the two cells one row. Outside a transaction the insert is committed at once,
    // so the database object's own connection sees the rows.
    ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO manual_updates(cell_id, action, created_utc) SELECT id, 1, '2024' FROM cells",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    // Counts a cell's rows through this separate connection, so it sees what was really committed.
    // The statement is finalized on each call and holds no read lock that could block the removal.
    auto count = [&](const char* cell) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT count(*) FROM manual_updates m JOIN cells c ON c.id = m.cell_id WHERE c.name = ?", -1, &st, nullptr);
        // SQLITE_STATIC makes no copy, so the name must stay valid until the statement is
        // finalized; the string literals passed below do.
        sqlite3_bind_text(st, 1, cell, -1, SQLITE_STATIC);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    auto manual = EngineFactory::CreateManualUpdate();
    const auto key = MakeObjectIdentifier("AA500005", 0, 0, 0);
    // The refusals come before the successful removal: no database attached, an identifier without
    // a cell, and a cell that is not installed, which gives S_FALSE and no error.
    EXPECT_EQ(manual->RemoveCellUpdates(0, key, 0), com::E_UNEXPECTED);   // nothing attached
    ASSERT_EQ(manual->Attach(db, 0), com::S_OK);
    EXPECT_EQ(manual->RemoveCellUpdates(0, ObjectIdentifier{}, 0), com::E_INVALIDARG);
    EXPECT_EQ(manual->RemoveCellUpdates(0, MakeObjectIdentifier("XX000000", 0, 0, 0), 0), com::S_FALSE);
    EXPECT_EQ(manual->RemoveCellUpdates(0, key, 0), com::S_OK);
    EXPECT_EQ(count("AA500005"), 0);
    EXPECT_EQ(count("AA500001"), 1);
    sqlite3_close(raw);
}

}  // namespace
