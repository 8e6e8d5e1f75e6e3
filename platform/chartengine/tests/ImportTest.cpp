/*
 * Runs real S-57 cells through ChartDatabase::ImportCell and checks what is stored, what is
 * refused and in which words, taking GDAL's own reading of the same files as the yardstick. Some
 * tests query one shared database into which the support code has already loaded the test cells,
 * and those only read it. The tests that import, remove or damage something work in a temporary
 * folder of their own. The last group leaves imports behind and looks at the file itself: a killed
 * process, a foreign file, a damaged page and a full disk must each end in a usable database or a
 * refusal that names the cause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <sqlite3.h>

#include "ChartTestSupport.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/chartengine/detail/S57Reader.h"
#include "testing/FullDiskVfs.h"

using namespace orveld;
using namespace orveld::chartengine;
namespace ts = orveld::chartengine::testsupport;

namespace {

// Tallies by walking the objects with a selection narrowed to one cell id. A class without objects
// gets no entry, so comparing the map with GDAL's catches missing and surplus classes as well as
// wrong counts.
std::map<int, int> storedClassCounts(const ChartDatabase& db, std::int64_t cellId)
{
    std::map<int, int> counts;
    ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{cellId};
    db.ForEachObject(sel, [&](GeoObject&& o) {
        // Returning true keeps the walk going; a stop here would leave the counts short of GDAL's.
        ++counts[o.classCode];
        return true;
    });
    return counts;
}

// Uses EXPECT because the ASSERT macros return void and cannot stand in a function that returns a
// value. A failed open is therefore reported, but the calling test still receives the object and
// carries on.
ChartDatabasePtr freshDatabase(const std::string& tag)
{
    auto db = com::makeComObject<ChartDatabase>();
    EXPECT_EQ(db->Open(ts::tempFolder(tag), tag), com::S_OK) << db->LastError();
    return db;
}

}  // namespace

TEST(S57Dictionary, HoldsGdalClassesAttributesAndEngineClasses)
{
    const auto& d = S57Dictionary::instance();
    ASSERT_TRUE(d.ok()) << d.error();
    struct Case {
        const char* acronym;
        int code;
        std::uint32_t flags;
    };
    // Flags are compared for equality, not tested bit by bit: DEPARE must allow lines and areas
    // and nothing else, so an extra point flag would fail as surely as a missing one.
    for (const Case& c : {Case{"DEPARE", 42, kGeomLine | kGeomArea}, Case{"SOUNDG", 129, kGeomPoint},
                          Case{"LIGHTS", 75, kGeomPoint}, Case{"M_COVR", 302, kGeomArea}}) {
        EXPECT_EQ(d.classCode(c.acronym), c.code) << c.acronym;
        EXPECT_EQ(d.GetGeometryFlags(c.code), c.flags) << c.acronym;
    }
    EXPECT_EQ(d.attributeCode("DRVAL1"), 87);
    EXPECT_EQ(d.attributeCode("VALSOU"), 179);
    EXPECT_EQ(d.attributeAcronym(131), "RESTRN");
    EXPECT_EQ(d.GetAcronym(53355), "CAUTAR");
    // The limit is inclusive: 99 characters pass, 100 fail.
    EXPECT_LE(d.GetDescription(1).size(), 99u);
    EXPECT_EQ(d.classCode("NOPE"), -1);

    // A separate dictionary, so the shared instance keeps its contents. A folder that does not
    // exist is reported through ok() and error(), and the constructor still has to return
    // normally.
    const S57Dictionary missing("/nonexistent");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("not found"), std::string::npos);
}

TEST(ChartImport, AllTestCellsImportAndFaultyOnesAreRefusedWithAReason)
{
    const auto& shared = ts::sharedDatabase();
    ASSERT_TRUE(shared.db && shared.db->IsOpen());
    std::set<std::string> refusedNames;
    for (const auto& [path, message] : shared.refused) {
        // Only file names are collected, and in a set, so neither the order of the imports nor the
        // folder of a cell affects the comparison below.
        refusedNames.insert(std::filesystem::path(path).filename().string());
        // rfind with position 0 can match only at the very start, which makes this a prefix test;
        // find would also accept the words further along.
        EXPECT_EQ(message.rfind("Cell ", 0), 0u) << message;
        EXPECT_NE(message.find("refused: "), std::string::npos) << message;
    }
    // A record with an undefined field, an update that cannot be applied, and S-101 data sets.
    EXPECT_EQ(refusedNames, (std::set<std::string>{"AA500004.000", "AA500010.000", "10100AA_X0000.000", "10100AA_X01NE.000"}));
    EXPECT_NE(shared.refused.begin()->second.size(), 0u);
    const auto cells = shared.db->Cells();
    EXPECT_GE(cells.size(), 30u);
    for (const auto& c : cells) {
        EXPECT_GT(c.objectCount, 0) << c.name;
        // The count kept with the cell and the count asked for by cell id are two separate
        // answers, and they must agree for each stored cell.
        EXPECT_EQ(shared.db->ObjectCount(c.id), c.objectCount) << c.name;
    }
    std::string problems;
    EXPECT_TRUE(shared.db->CheckIntegrity(&problems)) << problems;
}

TEST(ChartImport, BrokenRecordIsRefusedWithGdalsMessageAndLeavesTheDatabaseAlone)
{
    auto db = freshDatabase("broken");
    const auto r = db->ImportCell(ts::cellPath("s58/datasets/AA500004/ENC_ROOT/AA500004.000"));
    EXPECT_EQ(r.result, com::E_FAIL);
    // The reader's own words are turned into what is wrong and what the operator can do.
    EXPECT_EQ(r.message, "Cell AA500004.000 refused: its records use the field ARCC, which the file's own record descriptions "
                         "do not define: the file is damaged or does not follow S-57 edition 3.1. Ask the chart supplier for a "
                         "correct copy of the cell");
    // A refused import must leave neither a cell entry nor objects behind, so both are checked
    // before the next import is tried.
    EXPECT_TRUE(db->Cells().empty());
    EXPECT_EQ(db->ObjectCount(), 0);

    // The message carries the file name alone, without the folder.
    const auto missing = db->ImportCell("/nonexistent/XX000000.000");
    EXPECT_EQ(missing.message, "Cell XX000000.000 refused: file not found");
    // S-101 data sets are ISO 8211 files too, so recognising the container is not enough to accept
    // a cell; the message has to say that the content is not S-57.
    const auto s101 = db->ImportCell(ts::cellPath("s164/ExchangeSets/DualFuel/DualFuelSimple/S100_ROOT/S-101/DATASET_FILES/10100AA_X0000.000"));
    EXPECT_EQ(s101.result, com::E_FAIL);
    EXPECT_NE(s101.message.find("not an S-57"), std::string::npos) << s101.message;
}

// A cell that the reader opens without a word of its own is still refused with the reason and a way out.
TEST(ChartImport, UnreadableCellsAreRefusedWithTheReasonAndWhatToDo)
{
    const auto folder = ts::tempFolder("unreadable");
    // The temporary stream is flushed and closed at the end of its statement, so the bytes are on
    // disk before the path is handed back. Binary mode keeps them exactly as given.
    const auto write = [&folder](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    };
    // An update whose sequence does not fit its base: the base alone reads.
    const auto base = folder / "AA500010.000";
    // ImportCell is given the base file's path only, so the update has to lie beside it under the
    // same stem to be found.
    std::filesystem::copy_file(ts::cellPath("s58/datasets/AA500010/ENC_ROOT/AA500010.000"), base);
    std::filesystem::copy_file(ts::cellPath("s58/datasets/AA500010/ENC_ROOT/AA500010.001"), folder / "AA500010.001");
    // Initialising the table also writes the two made-up files, so they exist before the loop
    // imports them. The reason is only a fragment of the expected message, which leaves the advice
    // that follows it free to change.
    struct Case {
        std::filesystem::path file;
        const char* reason;
    } const cases[] = {
        {base, "the cell reads, but its updates (AA500010.001) cannot be applied to it"},
        {write("EMPTY000.000", ""), "the file is empty: copy the cell again"},
        {write("CIPHER00.000", std::string(3000, '\x5a')), "not an ISO 8211 exchange file"},
    };
    auto db = freshDatabase("unreadable-db");
    for (const auto& c : cases) {
        const auto r = db->ImportCell(c.file);
        EXPECT_EQ(r.result, com::E_FAIL) << c.file;
        // The expected start is built from each file's name, for instance "Cell EMPTY000.000
        // refused: ".
        EXPECT_EQ(r.message.rfind("Cell " + c.file.filename().string() + " refused: ", 0), 0u) << r.message;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
    }
    // The three cases share one database, so a leftover from any of them would show up here.
    EXPECT_TRUE(db->Cells().empty());
}

TEST(ChartImport, ObjectCountsPerClassMatchGdal)
{
    const auto& shared = ts::sharedDatabase();
    for (const char* rel : {"s58/datasets/AA500003/ENC_ROOT/AA500003.000", "s58/datasets/AA400001/ENC_ROOT/AA400001.000",
                            "s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000"}) {
        const auto path = ts::cellPath(rel);
        // Cells are looked up by name without extension: the stem of AA500003.000 is AA500003.
        const auto cell = shared.db->CellByName(path.stem().string());
        ASSERT_TRUE(cell) << rel;
        // The second argument asks GDAL to apply the updates, as the import does. Without them
        // AA500003 gives other counts, which the update test below relies on.
        const auto expected = ts::gdalClassCounts(path, true);
        // An empty map would equal the tally of a cell stored without objects, so GDAL must have
        // found something before the comparison means anything.
        ASSERT_FALSE(expected.empty()) << rel;
        EXPECT_EQ(storedClassCounts(*shared.db, cell->id), expected) << rel;
    }
}

namespace {

// The DSPM values GDAL reports in the cell's DSID layer; 0 where the subfield is empty.
DataSetParameters gdalDataSetParameters(const std::filesystem::path& cell)
{
    // Handed back with no values set when the file does not open, has no DSID layer or the layer
    // has no feature. A caller sees such a failure only as a mismatch with the stored values.
    DataSetParameters p;
    const char* drivers[] = {"S57", nullptr};
    GDALDatasetUniquePtr ds(GDALDataset::Open(cell.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    OGRLayer* dsid = ds ? ds->GetLayerByName("DSID") : nullptr;
    if (!dsid) return p;
    dsid->ResetReading();
    OGRFeatureUniquePtr f(dsid->GetNextFeature());
    if (!f) return p;
    // Gives no value both when the layer lacks the field and when the field is unset or null, so
    // GetFieldAsInteger is reached only with a valid index and a real value.
    auto field = [&](const char* name) -> std::optional<std::int32_t> {
        const int i = f->GetFieldIndex(name);
        if (i < 0 || !f->IsFieldSetAndNotNull(i)) return std::nullopt;
        return f->GetFieldAsInteger(i);
    };
    // The values are matched by position, so the order has to stay sounding datum, vertical datum,
    // depth units, height units. Swapping two of them would still compile, since all four have the
    // same type.
    return {field("DSPM_SDAT"), field("DSPM_VDAT"), field("DSPM_DUNI"), field("DSPM_HUNI")};
}

}  // namespace

TEST(ChartImport, DataSetParametersAreKeptAsGdalReadsThem)
{
    const auto& shared = ts::sharedDatabase();
    // The test opens cells with GDAL itself further down, not only through the database, so GDAL
    // has to be set up first.
    ASSERT_TRUE(detail::setUpGdal(nullptr));
    const std::optional<std::int32_t> none;
    struct Case {
        const char* cell;
        DataSetParameters expected;
    } cases[] = {
        {"s58/datasets/AA500003/ENC_ROOT/AA500003.000", {12, 16, 1, 1}},
        {"s58/datasets/AA400002/ENC_ROOT/AA400002.000", {10, 17, 1, 1}},
        // Empty sounding and vertical datums; depths in feet, heights in feet.
        {"s58/datasets/AA400003/ENC_ROOT/AA400003.000", {none, none, 3, 2}},
    };
    // Turns the four optionals into one comparable value. An optional without a value is equal
    // only to another without one, so an unset datum and a stored 0 do not count as the same.
    auto asTuple = [](const DataSetParameters& p) { return std::tuple(p.soundingDatum, p.verticalDatum, p.depthUnits, p.heightUnits); };
    for (const auto& c : cases) {
        const auto path = ts::cellPath(c.cell);
        const auto cell = shared.db->CellByName(path.stem().string());
        ASSERT_TRUE(cell) << c.cell;
        // The result is an optional around a struct of optionals: the outer one says whether the
        // cell is known, the inner ones whether each parameter was given.
        const auto stored = shared.db->GetDataSetParameters(cell->id);
        ASSERT_TRUE(stored) << c.cell;
        EXPECT_EQ(asTuple(*stored), asTuple(c.expected)) << c.cell;
        // GDAL reads an empty coded subfield as 0, which the database keeps as no value.
        auto gdal = gdalDataSetParameters(path);
        // Both "no value" and 0 end up as no value. For AA400003 that turns 0, 0, 3, 2 into none,
        // none, 3, 2, which is what the database must hold.
        for (auto* v : {&gdal.soundingDatum, &gdal.verticalDatum, &gdal.depthUnits, &gdal.heightUnits})
            if (v->value_or(0) == 0) v->reset();
        EXPECT_EQ(asTuple(*stored), asTuple(gdal)) << c.cell;
    }
    // An id that belongs to no cell gives no struct at all, unlike a known cell whose four values
    // are all empty.
    EXPECT_FALSE(shared.db->GetDataSetParameters(-1));
}

TEST(ChartImport, DatabaseWithoutDataSetParametersOpensAndKeepsThemFromNowOn)
{
    const auto folder = ts::tempFolder("oldparams");
    const auto path = ts::cellPath("s58/datasets/AA500003/ENC_ROOT/AA500003.000");
    std::int64_t oldId = 0;
    {
        // The pointer lives only inside this block, so the test holds no ChartDatabase on the file
        // when the raw connection drops the table.
        auto db = com::makeComObject<ChartDatabase>();
        ASSERT_EQ(db->Open(folder, "Old"), com::S_OK) << db->LastError();
        const auto r = db->ImportCell(path);
        ASSERT_EQ(r.result, com::S_OK) << r.message;
        oldId = r.cellId;
    }
    {
        // A database written before the parameters were kept has no such table.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((folder / ChartDatabase::kFileName).c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "DROP TABLE cell_parameters", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(folder, "Old"), com::S_OK) << db->LastError();
    // A cell stored without parameters is still a known cell, so a struct has to come back, with
    // all four values empty. Only importing the cell again can fill them.
    const auto before = db->GetDataSetParameters(oldId);
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->soundingDatum || before->verticalDatum || before->depthUnits || before->heightUnits);
    const auto again = db->ImportCell(path);
    ASSERT_EQ(again.result, com::S_OK) << again.message;
    // The id comes from the second import, because importing a cell again gives it a new id and
    // the old one stops working.
    const auto after = db->GetDataSetParameters(again.cellId);
    ASSERT_TRUE(after);
    // The cell's parameters are 12, 16, 1, 1, so checking the first and the last shows that the
    // values reached their own places.
    EXPECT_EQ(after->soundingDatum, 12);
    EXPECT_EQ(after->heightUnits, 1);
    std::string problems;
    EXPECT_TRUE(db->CheckIntegrity(&problems)) << problems;
}

TEST(ChartImport, UpdatesAreAppliedAsTheUpdateRecordsSay)
{
    const auto path = ts::cellPath("s58/datasets/AA500003/ENC_ROOT/AA500003.000");
    auto db = freshDatabase("updates");
    const auto r = db->ImportCell(path);
    ASSERT_EQ(r.result, com::S_OK) << r.message;
    const auto cell = db->Cell(r.cellId);
    ASSERT_TRUE(cell);
    // Only the .000 file was named in the import, so an update number of 1 shows that the .001
    // beside it was found and applied.
    EXPECT_EQ(cell->updateNumber, 1);
    EXPECT_EQ(cell->edition, 1);
    EXPECT_EQ(cell->compilationScale, 22000);

    // Compare every object's attributes with GDAL's own update application, keyed by record id.
    ASSERT_TRUE(detail::setUpGdal(nullptr));
    const char* drivers[] = {"S57", nullptr};
    const char* options[] = {"UPDATES=APPLY", nullptr};
    GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr));
    ASSERT_TRUE(ds);
    // Record id first, then attribute acronym and text. The same shape is built from the database
    // below, so one comparison covers every object.
    std::map<int, std::map<std::string, std::string>> expected;
    const auto& dict = S57Dictionary::instance();
    for (OGRLayer* layer : ds->GetLayers()) {
        // The DSID layer describes the data set and holds no chart objects. Wrapping the name in a
        // string_view compares the text; two plain char pointers would compare addresses.
        if (std::string_view(layer->GetName()) == "DSID") continue;
        for (auto& f : *layer) {
            // The index operator creates the entry even if no attribute follows, so an object
            // without text attributes still has to be present on both sides.
            auto& attrs = expected[f->GetFieldAsInteger("RCID")];
            for (int i = 0; i < f->GetFieldCount(); ++i) {
                const char* name = f->GetFieldDefnRef(i)->GetNameRef();
                // Keeps set text fields that the dictionary knows as attributes, which leaves out
                // GDAL's own bookkeeping fields such as RCID. This filter and the one on the
                // stored side must let the same attributes through, or the maps differ although
                // the import is right.
                if (f->IsFieldSetAndNotNull(i) && dict.attribute(name) && f->GetFieldDefnRef(i)->GetType() == OFTString)
                    attrs[name] = f->GetFieldAsString(i);
            }
        }
    }
    std::map<int, std::map<std::string, std::string>> stored;
    db->ForEachObject({}, [&](GeoObject&& o) {
        auto& attrs = stored[o.recordId];
        for (const auto& a : o.attributes)
            if (a.value.vt() == com::VT_BSTR) {
                const auto* info = dict.attribute(a.code);
                // List attributes are skipped to match the GDAL side, which takes plain text
                // fields only. The numeric code is turned back into its acronym because GDAL names
                // its fields that way.
                if (info && info->type != AttributeType::List) attrs[info->acronym] = a.value.toString();
            }
        return true;
    });
    EXPECT_EQ(stored, expected);
    // The update changes the cell: without it GDAL gives other counts.
    EXPECT_NE(ts::gdalClassCounts(path, false), ts::gdalClassCounts(path, true));
}

TEST(ChartImport, ReaderWarningsComeWithAStoredCell)
{
    auto db = freshDatabase("warnings");
    const auto warned = db->ImportCell(ts::cellPath("s58/datasets/AA500006/ENC_ROOT/AA500006.000"));
    ASSERT_EQ(warned.result, com::S_OK) << warned.message;
    // Warnings do not stop an import: the result is still S_OK and the cell is stored, with the
    // reader's remarks handed back beside it.
    ASSERT_FALSE(warned.warnings.empty());
    // Looks for the fragment in each warning, so further warnings and text around it are allowed.
    const bool pointGeometry = std::any_of(warned.warnings.begin(), warned.warnings.end(), [](const std::string& w) {
        return w.find("Failed to fetch 110/30 point geometry") != std::string::npos;
    });
    EXPECT_TRUE(pointGeometry);
    // Imported into the same database right after a cell with warnings, which shows that the list
    // belongs to one import and is not carried over to the next.
    const auto clean = db->ImportCell(ts::cellPath("s58/datasets/AA500003/ENC_ROOT/AA500003.000"));
    ASSERT_EQ(clean.result, com::S_OK);
    EXPECT_TRUE(clean.warnings.empty());
}

TEST(ChartImport, ReimportReplacesTheCellAndRemovalDeletesIt)
{
    auto db = freshDatabase("reimport");
    const auto path = ts::cellPath("s58/datasets/AA500003/ENC_ROOT/AA500003.000");
    const auto first = db->ImportCell(path);
    ASSERT_EQ(first.result, com::S_OK);
    EXPECT_FALSE(first.replaced);
    const auto second = db->ImportCell(path);
    ASSERT_EQ(second.result, com::S_OK);
    EXPECT_TRUE(second.replaced);
    EXPECT_EQ(db->Cells().size(), 1u);
    // The total must equal what the second import wrote. Objects left over from the first would
    // raise it to about double.
    EXPECT_EQ(db->ObjectCount(), second.objectCount);
    // The replacement has an id of its own and the first id finds nothing any more, so code that
    // holds on to a cell id has to take the new one after a re-import.
    EXPECT_FALSE(db->Cell(first.cellId));
    std::string problems;
    EXPECT_TRUE(db->CheckIntegrity(&problems)) << problems;

    EXPECT_EQ(db->RemoveCell("AA500003"), com::S_OK);
    // Removing a cell that is already gone is no error, but S_FALSE tells the caller that nothing
    // was deleted.
    EXPECT_EQ(db->RemoveCell("AA500003"), com::S_FALSE);
    EXPECT_TRUE(db->Cells().empty());
    EXPECT_EQ(db->ObjectCount(), 0);
    EXPECT_TRUE(db->CheckIntegrity(&problems)) << problems;
}

TEST(ChartImport, DatabaseSurvivesTheProcessBeingKilledDuringAnImport)
{
    const auto folder = ts::tempFolder("killed");
    {
        // The database is released before the fork below, because an SQLite connection must not be
        // carried into a child process. Parent and child each open their own.
        auto db = com::makeComObject<ChartDatabase>();
        ASSERT_EQ(db->Open(folder, "Killed"), com::S_OK);
        ASSERT_EQ(db->ImportCell(ts::cellPath("s58/datasets/AA500003/ENC_ROOT/AA500003.000")).result, com::S_OK);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it does not run the exit handlers or flush the stream
    // buffers it inherited from the test program. Code 3 means the open failed, code 2 that the
    // import ended without the kill; the parent prints either one.
    if (child == 0) {
        auto db = com::makeComObject<ChartDatabase>();
        if (db->Open(folder, "Killed") != com::S_OK) _exit(3);
        ImportOptions opts;
        // SIGKILL cannot be caught, so no destructor, rollback or close runs in the child. At the
        // 50th object the file is left just as a crash in mid-import would leave it.
        opts.onObjectWrittenForTesting = [](std::int64_t n) {
            if (n == 50) raise(SIGKILL);
        };
        (void)db->ImportCell(ts::cellPath("s58/datasets/AA500002/ENC_ROOT/AA500002.000"), opts);
        _exit(2);   // not reached when the cell has 50 objects
    }
    int status = 0;
    // Waiting comes first: the file may be opened again only when the child is certainly gone and
    // its locks with it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(folder, "Killed"), com::S_OK) << db->LastError();
    std::string problems;
    EXPECT_TRUE(db->CheckIntegrity(&problems)) << problems;
    const auto cells = db->Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].name, "AA500003");
    EXPECT_FALSE(db->CellByName("AA500002"));
    // Objects of the half-written cell would make the total larger than the count of the one cell
    // that remains.
    EXPECT_EQ(db->ObjectCount(), cells[0].objectCount);
    // The database still takes the cell afterwards.
    EXPECT_EQ(db->ImportCell(ts::cellPath("s58/datasets/AA500002/ENC_ROOT/AA500002.000")).result, com::S_OK);
}

TEST(ChartDatabaseFile, ForeignFileIsRefusedNotOverwritten)
{
    const auto folder = ts::tempFolder("foreign");
    {
        // The text is put under the very name the database uses, so Open meets an existing file
        // that is not SQLite.
        std::FILE* f = std::fopen((folder / ChartDatabase::kFileName).c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("this is not a database, just text that must stay as it is", f);
        std::fclose(f);
    }
    auto db = com::makeComObject<ChartDatabase>();
    EXPECT_EQ(db->Open(folder, "Foreign"), com::E_FAIL);
    EXPECT_FALSE(db->LastError().empty());
    EXPECT_FALSE(db->IsOpen());
    // A refused open leaves the object usable: an import on it must answer with E_FAIL.
    EXPECT_EQ(db->ImportCell(ts::cellPath("s58/datasets/AA500003/ENC_ROOT/AA500003.000")).result, com::E_FAIL);
}

// Found 2026-12: garbage over part of a page in the middle of a chart database (a bad sector) opened without a
// word; the charts on that page were missing or wrong only where a draw happened to read it. Both ways of
// opening now read every page once and refuse a damaged file with its name, leaving it exactly as it is.
TEST(ChartDatabaseFile, BadPageInTheMiddleIsRefusedNamedAndLeftAsItIs)
{
    const auto folder = ts::tempFolder("badpage");
    const auto file = folder / ChartDatabase::kFileName;
    {
        auto db = com::makeComObject<ChartDatabase>();
        ASSERT_EQ(db->Open(folder, "Damaged"), com::S_OK);
        ASSERT_EQ(db->ImportCell(ts::cellPath("s58/datasets/AA500002/ENC_ROOT/AA500002.000")).result, com::S_OK);
        // Closed before the file is read as plain bytes. SQLite folds its write-ahead log into the
        // main file when the last connection closes, so the bytes then hold the whole database.
        db->Close();
    }
    const auto readAll = [&file] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A sound file's check is kept for the file as it stands; the damaged file below stands otherwise (another
    // time, though long past too) and is checked again.
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(file, past);
    {
        auto db = com::makeComObject<ChartDatabase>();
        // This successful open is what gives the sound file a kept answer. The damaged file must
        // not profit from it.
        ASSERT_EQ(db->OpenReadOnly(folder, "Damaged"), com::S_OK) << db->LastError();
        db->Close();
    }
    std::string bytes = readAll();
    constexpr std::size_t kPage = 4096;
    // With three pages, 12288 / 2 / 4096 gives page index 1, so the damage cannot fall on the
    // first page, which holds the file header.
    ASSERT_GE(bytes.size(), 3 * kPage);
    // The integer division rounds down to the start of a page: for 11 pages, 45056 / 2 / 4096 is
    // 5, and the page starts at byte 20480.
    const std::size_t page = bytes.size() / 2 / kPage * kPage;
    // These are b-tree cells, not chart cells: SQLite keeps their number big-endian in bytes 3 and
    // 4 of the page header. The casts to unsigned char stop bytes from 0x80 up from turning
    // negative.
    const auto cells = (static_cast<unsigned char>(bytes[page + 3]) << 8) | static_cast<unsigned char>(bytes[page + 4]);
    ASSERT_GT(cells, 30) << "the middle page holds records, so the garbage falls on them";
    // Overwrites bytes 12 to 311 of the page and leaves its header alone, so the page still looks
    // like a b-tree page. The formula gives 13, 151 and so on, the same garbage on each run.
    for (std::size_t i = 0; i < 300; ++i) bytes[page + 12 + i] = static_cast<char>((i * 7919 + 13) % 251);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    // Half an hour ago instead of a full hour: still long past, yet different from the time under
    // which the sound file was checked.
    std::filesystem::last_write_time(file, past + std::chrono::minutes(30));

    const struct {
        const char* how;
        bool readOnly;
    } cases[] = {{"to read and write", false}, {"to read only", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto db = com::makeComObject<ChartDatabase>();
        EXPECT_EQ(c.readOnly ? db->OpenReadOnly(folder, "Damaged") : db->Open(folder, "Damaged"), com::E_FAIL);
        EXPECT_FALSE(db->IsOpen());
        EXPECT_NE(db->LastError().find(file.string()), std::string::npos) << db->LastError();
        EXPECT_NE(db->LastError().find("a page of the file is damaged"), std::string::npos) << db->LastError();
        // Compared after each way of opening, so a read-write open that tried a repair or wrote a
        // header would be noticed too.
        EXPECT_EQ(readAll(), bytes) << "left as it is";
    }
}

// Found 2026-12: a sound chart database on a full disk was refused as "disk I/O error" with the advice to load
// the charts again (the write-ahead log's shared-memory file could not grow), and the failed page check was
// kept as the file's answer, so the file stayed refused after space was freed. The disk is named as the cause,
// and the file opens as soon as there is room.
TEST(ChartDatabaseFile, AFullDiskIsToldAsTheCauseAndTheFileOpensOnceThereIsRoom)
{
    const auto folder = ts::tempFolder("fulldisk");
    const auto file = folder / ChartDatabase::kFileName;
    {
        auto db = com::makeComObject<ChartDatabase>();
        ASSERT_EQ(db->Open(folder, "Harbour"), com::S_OK);
        ASSERT_EQ(db->ImportCell(ts::cellPath("s58/datasets/AA500002/ENC_ROOT/AA500002.000")).result, com::S_OK);
        db->Close();
    }
    // Settled long ago: the page check's answer is kept for the file as it stands.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const struct {
        const char* how;
        bool readOnly;
    } cases[] = {{"to read and write", false}, {"to read only", true}};
    // Created only after the chart has been imported and the database closed, so the preparation
    // above does not depend on it.
    orveld::testing::FullDiskVfs disk;
    // First with the page check to run, then with its answer for the sound file kept from the opens in between.
    for (const char* pass : {"page check to run", "page check kept"}) {
        SCOPED_TRACE(pass);
        disk.fillAfter(0);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.how);
            // A new object for each open, so neither the error text nor the disk-full flag can
            // come from an earlier attempt.
            auto db = com::makeComObject<ChartDatabase>();
            EXPECT_EQ(c.readOnly ? db->OpenReadOnly(folder, "Harbour") : db->Open(folder, "Harbour"), com::E_FAIL);
            EXPECT_TRUE(db->LastOpenFoundDiskFull()) << db->LastError();
            EXPECT_NE(db->LastError().find(file.string()), std::string::npos) << db->LastError();
            EXPECT_NE(db->LastError().find("the disk holding it is full"), std::string::npos) << db->LastError();
        }
        // Nothing but the space changes between the refused opens and the next ones; the file is
        // neither touched nor loaded again.
        disk.free();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.how);
            auto db = com::makeComObject<ChartDatabase>();
            EXPECT_EQ(c.readOnly ? db->OpenReadOnly(folder, "Harbour") : db->Open(folder, "Harbour"), com::S_OK) << db->LastError();
            EXPECT_FALSE(db->LastOpenFoundDiskFull());
            // Reading the cells shows that the refused opens did the stored charts no harm.
            EXPECT_FALSE(db->Cells().empty());
        }
    }
}
