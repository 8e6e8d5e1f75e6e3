/*
 * Tests a chart store built from small source cells, read back through the SDK interfaces and
 * compared with known values or with GDAL's own reading of the same cells. The suite setup writes
 * the cells and builds the store once; SetUp then opens a fresh factory and workspace on it for
 * the test at hand. Tests that need a changed, empty or damaged store make one in a folder of
 * their own under the shared temporary home, so the counts the other tests rely on stay true. The
 * value readings at the end need no store and run outside the fixture.
 */
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <sqlite3.h>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/detail/S57Reader.h"
#include "platform/chartengine/tests/GdalTestCell.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencFeatures.h"
#include "platform/davodo/SencStore.h"
#include "platform/davodo/SupportFiles.h"
#include "testing/AioFixtures.h"
#include "testing/TempProgramFolder.h"

namespace orveld::sdk {
namespace {

namespace fs = std::filesystem;
using namespace gdb;

// Numeric attribute codes as GetAttribute takes them. The comparison with GDAL pairs them with the
// fields OBJNAM and ENCAFF, so a wrong code here shows up as a mismatch there.
constexpr std::int32_t kObjnam = 116;
constexpr std::int32_t kEncaff = 22284;

// The fixture's store is built once for the whole suite (a GDAL write and an import).
class AioStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The temporary home has to exist before sdk.ini can be written into it and before any
        // path below is derived from it.
        home = std::make_unique<testing::TempProgramFolder>();
        resetSdkConfigForTesting();
        home->writeFile("Davodo/sdk.ini", "[config]\r\ngeodatabase/root_path=Charts/geodatabase\r\n");
        // Must name the same folder as root_path in the sdk.ini above, here as a path below the
        // temporary home.
        geo = home->path() / "Charts/geodatabase";
        std::string error;
        // The store is built only if the source cells were written, as && stops at the first
        // failure. Both steps write to the same error text, so it describes whichever one failed.
        built = testing::writeAioSource(home->path() / "medium", source, &error) && testing::buildAioStore(source.folder, geo, &error);
        // The outcome is kept rather than asserted here; SetUp reports it with the message for the
        // test being run.
        buildError = error;
    }
    static void TearDownTestSuite()
    {
        // The configuration is reset while the folder it was read from still exists. The folder
        // object is then destroyed here, not during static destruction after main.
        resetSdkConfigForTesting();
        home.reset();
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // factory and workspace without checking them.
        ASSERT_TRUE(built) << buildError;
        ASSERT_EQ(CreateSdkComponent("SencGdbWorkspaceFactoryCID", "IWorkspaceFactory", factory), kSdkOk);
        // The build puts the store in the subfolder AIO of the geodatabase root; that subfolder is
        // what gets opened, not the root.
        ASSERT_EQ(factory->OpenFolder((geo / "AIO").string(), 0, workspace.put()), kSdkOk);
    }

    // Collects the notices of the three AIO classes, in the order the workspace lists them. A null
    // area sets no spatial limit. Any result but kSdkOk gives an empty vector, so callers check
    // the count or look for known names.
    static std::vector<SDKRefPtr<IFeature>> features(IWorkspace* ws, const Envelope* area = nullptr)
    {
        std::vector<SDKRefPtr<IFeature>> out;
        SDKRefPtr<IEnumFeature> list;
        if (ws->QueryFeatures(area, {kAioNoInformationClass, kAioTemporaryClass, kAioPreliminaryClass}, list.put()) != kSdkOk) return out;
        // The pointer is copied into the vector before put() reuses f for the next feature. The
        // loop ends at the first result that is not kSdkOk.
        for (SDKRefPtr<IFeature> f; list->Next(f.put()) == kSdkOk;) out.push_back(f);
        return out;
    }
    static std::string text(IFeature* f, std::int32_t code)
    {
        SDKAny v;
        return f->GetAttribute(code, v) == kSdkOk ? GetAnyValue<std::string>(v) : std::string("<none>");
    }

    static constexpr std::int32_t kAioNoInformationClass = testing::kAioNoInformation;
    static constexpr std::int32_t kAioTemporaryClass = testing::kAioTemporary;
    static constexpr std::int32_t kAioPreliminaryClass = testing::kAioPreliminary;

    // Shared by the whole suite, filled in SetUpTestSuite and only read by the tests. The factory
    // and workspace further down are ordinary members, so a test gets its own.
    static inline std::unique_ptr<testing::TempProgramFolder> home;
    static inline fs::path geo;
    static inline testing::AioSource source;
    static inline bool built = false;
    static inline std::string buildError;
    SDKRefPtr<IWorkspaceFactory> factory;
    SDKRefPtr<IWorkspace> workspace;
};

// The cell catalogue and the feature datasets carry the cells' editions, updates and dates.
TEST_F(AioStoreTest, CatalogueAndDatasetsDescribeTheCells)
{
    SDKRefPtr<ICatalog> catalog;
    ASSERT_EQ(workspace->GetCatalog(kCatalogDatasets, catalog.put()), kSdkOk);
    EXPECT_EQ(workspace->GetCatalog(7, catalog.put()), kSdkNotFound);
    // The refused call above was given the same pointer, so the catalogue is fetched again before
    // it is used.
    ASSERT_EQ(workspace->GetCatalog(kCatalogDatasets, catalog.put()), kSdkOk);
    SDKRefPtr<IEnumCatalogEntry> entries;
    ASSERT_EQ(catalog->GetEntries(1, entries.put()), kSdkOk);
    // Keyed by cell name, so the comparison does not depend on the order in which the catalogue
    // lists its entries. The pair is edition, then update.
    std::map<std::string, std::pair<int, int>> rows;
    for (SDKRefPtr<ICatalogEntry> e; entries->Next(e.put()) == kSdkOk;) {
        SDKAny name, edition, update, other;
        ASSERT_EQ(e->GetValue(kEntryName, name), kSdkOk);
        ASSERT_EQ(e->GetValue(kEntryEdition, edition), kSdkOk);
        ASSERT_EQ(e->GetValue(kEntryUpdate, update), kSdkOk);
        EXPECT_EQ(e->GetValue(1, other), kSdkNotFound);
        rows[GetAnyValue<std::string>(name)] = {GetAnyValue<std::int32_t>(edition), GetAnyValue<std::int32_t>(update)};
    }
    EXPECT_EQ(rows, (std::map<std::string, std::pair<int, int>>{{"GB810001", {3, 7}}, {"GB810002", {1, 0}}}));

    SDKRefPtr<IEnumFeatureDataset> datasets;
    ASSERT_EQ(workspace->QueryDatasets(nullptr, datasets.put()), kSdkOk);
    // A vector, unlike the map above: the final comparison also fixes the order of the datasets
    // and would show a duplicate.
    std::vector<std::string> names;
    for (SDKRefPtr<IFeatureDataset> d; datasets->Next(d.put()) == kSdkOk;) {
        std::string name;
        ASSERT_EQ(d->GetName(name), kSdkOk);
        names.push_back(name);
        Geometry coverage;
        ASSERT_EQ(d->GetGeometry(coverage), kSdkOk);
        EXPECT_EQ(coverage.type, kGeometryArea);
        EXPECT_FALSE(coverage.parts.empty());
        Envelope env;
        ASSERT_EQ(d->GetEnvelope(env), kSdkOk);
        // Strictly less, because a cell's coverage is an area and must have some height. The
        // features are tested with "less or equal", since a point has none.
        EXPECT_LT(env.south, env.north);
        SDKAny product, unknown;
        ASSERT_EQ(d->GetProperty(kDatasetProduct, product), kSdkOk);
        EXPECT_EQ(GetAnyValue<std::int32_t>(product), 1);
        EXPECT_EQ(d->GetProperty(42, unknown), kSdkNotFound);
        // The checks above hold for both cells; the edition, update and dates that follow are
        // known values of GB810001 alone.
        if (name != "GB810001") continue;
        SDKAny edition, update, issued, updated;
        ASSERT_EQ(d->GetProperty(kDatasetEdition, edition), kSdkOk);
        ASSERT_EQ(d->GetProperty(kDatasetUpdate, update), kSdkOk);
        // The property is stored as an unsigned 16-bit value, yet the next line reads it as a
        // 32-bit integer: GetAnyValue converts from the stored kind, so callers need not match it
        // exactly.
        EXPECT_EQ(edition.type, kAnyUInt16);
        EXPECT_EQ(GetAnyValue<std::int32_t>(edition), 3);
        EXPECT_EQ(GetAnyValue<std::int32_t>(update), 7);
        ASSERT_EQ(d->GetProperty(kDatasetIssueDate, issued), kSdkOk);
        ASSERT_EQ(d->GetProperty(kDatasetUpdateDate, updated), kSdkOk);
        SDKTimeStruct t;
        // The type is asserted first because number64 is taken as a time only for a value of this
        // kind.
        ASSERT_EQ(issued.type, kAnyTime);
        ASSERT_EQ(SDKTimeToSDKTimeStruct(issued.number64, &t), kSdkOk);
        EXPECT_EQ(std::make_tuple(t.year, t.month, t.day), std::make_tuple(2020, 2, 1));
        ASSERT_EQ(SDKTimeToSDKTimeStruct(updated.number64, &t), kSdkOk);
        EXPECT_EQ(std::make_tuple(t.year, t.month, t.day), std::make_tuple(2021, 11, 15));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"GB810001", "GB810002"}));
}

// Our walk over the store gives the classes, names and ENCAFF values GDAL's own reader gives of the cells.
TEST_F(AioStoreTest, FeaturesMatchGdalsReadingOfTheCells)
{
    // A multiset, because two notices may share class, name and ENCAFF. A plain set would merge
    // them and hide a feature that one of the readers lost or doubled.
    std::multiset<std::tuple<int, std::string, std::string>> gdal;
    std::string error;
    // GDAL has to be set up before the first Open below.
    ASSERT_TRUE(chartengine::detail::setUpGdal(&error)) << error;
    for (const fs::path& cell : {source.gb810001, source.gb810002}) {
        // A null-terminated list that lets only the S57 driver open the cell, so no other driver
        // can claim the file.
        const char* drivers[] = {"S57", nullptr};
        GDALDatasetUniquePtr ds(GDALDataset::Open(cell.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
        ASSERT_TRUE(ds) << cell;
        for (const auto& [layer, code] : std::vector<std::pair<const char*, int>>{
                 {"AIONIN", kAioNoInformationClass}, {"AIOTMP", kAioTemporaryClass}, {"AIOPRE", kAioPreliminaryClass}}) {
            OGRLayer* l = ds->GetLayerByName(layer);
            // GDAL gives null for a layer the cell does not have. That is no error here, as a cell
            // need not hold notices of all three classes.
            if (!l) continue;
            for (auto& f : *l) {
                auto field = [&](const char* n) {
                    const int i = f->GetFieldIndex(n);
                    return i >= 0 && f->IsFieldSetAndNotNull(i) ? std::string(f->GetFieldAsString(i)) : std::string("<none>");
                };
                gdal.insert({code, field("OBJNAM"), field("ENCAFF")});
            }
        }
    }
    std::multiset<std::tuple<int, std::string, std::string>> ours;
    const auto all = features(workspace.get());
    for (const auto& f : all) {
        std::int32_t code = 0;
        ASSERT_EQ(f->GetClass(code), kSdkOk);
        ours.insert({code, text(f.get(), kObjnam), text(f.get(), kEncaff)});
    }
    // The fixed count keeps two empty readings from passing as equal.
    EXPECT_EQ(ours.size(), 6u);
    EXPECT_EQ(ours, gdal);
    // Three known rows, checked apart from GDAL: one with both name and ENCAFF, one without a name
    // and one without ENCAFF. They would catch a mistake that both readings had in common.
    EXPECT_EQ(ours.count({kAioTemporaryClass, "T 123/24 Wreck", "GB500003"}), 1u);
    EXPECT_EQ(ours.count({kAioNoInformationClass, "<none>", "GB500003"}), 1u);
    EXPECT_EQ(ours.count({kAioTemporaryClass, "T 1/25 Light", "<none>"}), 1u);
}

// Geometry kinds, envelopes and fetching a feature again by its object id.
TEST_F(AioStoreTest, FeatureGeometryEnvelopeAndObjectId)
{
    std::map<std::string, std::int32_t> kinds;
    for (const auto& f : features(workspace.get())) {
        Geometry g;
        ASSERT_EQ(f->GetGeometry(g), kSdkOk);
        kinds[text(f.get(), kObjnam)] = g.type;
        Envelope env, unused;
        ASSERT_EQ(f->GetEnvelope(kEnvelopeEngineUnits, env), kSdkOk);
        // Equality is allowed because the envelope of a point has the same south and north.
        EXPECT_LE(env.south, env.north);
        EXPECT_EQ(f->GetEnvelope(3, unused), kSdkWrongArgument);

        ObjectID id;
        ASSERT_EQ(f->GetObjectID(id), kSdkOk);
        SDKRefPtr<IFeature> again;
        ASSERT_EQ(workspace->GetFeature(id, again.put()), kSdkOk);
        EXPECT_EQ(text(again.get(), kObjnam), text(f.get(), kObjnam));
        // The same object id under another cell id is no object.
        EXPECT_EQ(workspace->GetFeature({id.id1, id.id2 + 100}, again.put()), kSdkNotFound);
        // The pointer still held the feature from the successful fetch, so this shows that a
        // failed fetch clears what the caller passed in.
        EXPECT_FALSE(again);
    }
    EXPECT_EQ(kinds["T 123/24 Wreck"], kGeometryArea);
    EXPECT_EQ(kinds["EP 7/24 (EP) Cable"], kGeometryLine);
    EXPECT_EQ(kinds["T 9/24 Buoy"], kGeometryPoint);

    // A rectangle far away holds no notice.
    SDKRefPtr<IWorkspaceFactoryUtil> util;
    ASSERT_EQ(factory->QueryInterface(MakeSdkId("IWorkspaceFactoryUtil"), util.out()), kSdkOk);
    Envelope far;
    // The arguments are degrees in the order south, west, north, east, as the call for the whole
    // world shows: its first and third are -90 and 90, its second and fourth -180 and 180.
    ASSERT_EQ(util->CreateRectangleFilter(-10, -100, -9, -99, far), kSdkOk);
    EXPECT_TRUE(features(workspace.get(), &far).empty());
    Envelope world;
    ASSERT_EQ(util->CreateRectangleFilter(-90, -180, 90, 180, world), kSdkOk);
    // The world rectangle must find the same six notices as the query without an area, so
    // filtering by area loses none of them.
    EXPECT_EQ(features(workspace.get(), &world).size(), 6u);
}

// The texts and pictures the notices name are kept in the store and found in any letter case.
TEST_F(AioStoreTest, SupportFilesAreKeptByName)
{
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(workspace->GetDatasetByName("GB810001.TXT", bytes), kSdkOk);
    // Compared byte for byte, with the line ending: the store must keep a text file as it was and
    // not convert it.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Wreck reported in position.\r\n");
    ASSERT_EQ(workspace->GetDatasetByName("gb810001.tif", bytes), kSdkOk);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), testing::aioPictureBytes());
    EXPECT_EQ(workspace->GetDatasetByName("GB810002.TXT", bytes), kSdkNotFound);
    // The buffer still held the picture from the call before, so a name that is not found must
    // also empty it.
    EXPECT_TRUE(bytes.empty());
}

// Attribute kinds, the class catalogue over the S-57 dictionary and the agencies of the factory utility.
TEST_F(AioStoreTest, AttributeKindsAndCatalogues)
{
    const auto all = features(workspace.get());
    ASSERT_FALSE(all.empty());
    SDKAny name;
    ASSERT_EQ(all.front()->GetAttribute(kEncaff, name), kSdkOk);
    EXPECT_EQ(name.type, kAnyString);
    EXPECT_EQ(all.front()->GetAttribute(87, name), kSdkNotFound);

    SDKRefPtr<IClassCatalog> classes;
    ASSERT_EQ(workspace->GetClassCatalog(classes.put()), kSdkOk);
    SDKAny description;
    ASSERT_EQ(classes->GetClassProperty(kAioTemporaryClass, kClassDescription, description), kSdkOk);
    EXPECT_EQ(GetAnyValue<std::string>(description), "AIO temporary notice");
    // The class itself is known, but it has no property 2; the next line is the opposite case, a
    // known property of an unknown class. Both answer "not found".
    EXPECT_EQ(classes->GetClassProperty(kAioTemporaryClass, 2, description), kSdkNotFound);
    EXPECT_EQ(classes->GetClassProperty(999999, kClassDescription, description), kSdkNotFound);
    struct Kind {
        std::int32_t attribute;
        SDKResult result;
        std::int32_t kind;
    };
    for (const Kind& k : {Kind{kEncaff, kSdkOk, kValueKindFree}, Kind{18 /*CATCOV, enumerated*/, kSdkOk, kValueKindListed},
                          Kind{75 /*COLOUR, list*/, kSdkOk, kValueKindListed}, Kind{999999, kSdkNotFound, -1}}) {
        // Set to -1 before the call because the unknown attribute 999999 expects -1 back: a
        // refused call must leave the output as it was.
        std::int32_t kind = -1;
        EXPECT_EQ(classes->GetValueKind(k.attribute, kind), k.result) << k.attribute;
        EXPECT_EQ(kind, k.kind) << k.attribute;
    }
    std::vector<std::pair<std::int32_t, std::string>> values;
    ASSERT_EQ(classes->GetListedValues(75, values), kSdkOk);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front().first, 1);
    EXPECT_FALSE(values.front().second.empty());
    // ENCAFF is of the free kind, so it has no list of values. The answer is "not found", not an
    // empty list with success.
    EXPECT_EQ(classes->GetListedValues(kEncaff, values), kSdkNotFound);

    SDKRefPtr<IWorkspaceFactoryUtil> util;
    ASSERT_EQ(factory->QueryInterface(MakeSdkId("IWorkspaceFactoryUtil"), util.out()), kSdkOk);
    SDKRefPtr<ICatalog> agencies;
    EXPECT_EQ(util->GetCatalog(14, agencies.put()), kSdkNotFound);
    ASSERT_EQ(util->GetCatalog(kCatalogAgencies, agencies.put()), kSdkOk);
    SDKRefPtr<IEnumCatalogEntry> list;
    ASSERT_EQ(agencies->GetEntries(1, list.put()), kSdkOk);
    bool found = false;
    for (SDKRefPtr<ICatalogEntry> e; list->Next(e.put()) == kSdkOk;) {
        SDKAny code, token;
        ASSERT_EQ(e->GetValue(0, code), kSdkOk);
        ASSERT_EQ(e->GetValue(1, token), kSdkOk);
        // Key 0 of an entry gives the agency's number and key 1 its short text. The flag is set
        // only at number 540 and stays false if that number is missing or its text is not "GB".
        if (GetAnyValue<std::int32_t>(code) == 540) found = GetAnyValue<std::string>(token) == "GB";
    }
    EXPECT_TRUE(found);
    SDKRefPtr<IQueryParameters> parameters;
    ASSERT_EQ(util->CreateQueryParameters(parameters.put()), kSdkOk);
    EXPECT_EQ(parameters->SetParameter(0, SDKAny::fromNumber(kAnyInt32Value, 80)), kSdkOk);
}

// Reading never creates a store; an empty store has no dataset; a damaged one cannot be read.
TEST_F(AioStoreTest, MissingEmptyOrDamagedStore)
{
    const fs::path bare = home->path() / "bare";
    fs::create_directories(bare);
    RootCatalogue cat;
    cat.name = "BARE";
    ASSERT_TRUE(WriteRootCatalogue(bare, cat));
    SDKRefPtr<IWorkspace> ws;
    // The folder has a root catalogue but no store file. Opening must fail, and the next line
    // checks that the attempt left no new file behind.
    EXPECT_EQ(factory->OpenFolder(bare.string(), 0, ws.put()), kSdkNotFound);
    EXPECT_FALSE(fs::exists(bare / kStoreFile));

    {
        // Opening the folder through ChartDatabase is what creates the empty store. It is closed
        // again before the workspace opens the same file.
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(bare, "BARE"), com::S_OK);
        db->Close();
    }
    ASSERT_EQ(factory->OpenFolder(bare.string(), 0, ws.put()), kSdkOk);
    SDKRefPtr<IEnumFeatureDataset> datasets;
    // A query with nothing to give answers kSdkNotFound rather than kSdkOk with an empty list;
    // callers must treat that as "none", not as a failure.
    EXPECT_EQ(ws->QueryDatasets(nullptr, datasets.put()), kSdkNotFound);
    SDKRefPtr<IEnumFeature> none;
    EXPECT_EQ(ws->QueryFeatures(nullptr, {}, none.put()), kSdkNotFound);
    // A store without the support-file table answers "not found", not a failure.
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(ws->GetDatasetByName("X.TXT", bytes), kSdkNotFound);

    const fs::path damaged = home->path() / "damaged";
    fs::create_directories(damaged);
    ASSERT_TRUE(WriteRootCatalogue(damaged, cat));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the folder is opened.
    std::ofstream(damaged / kStoreFile) << "this is no database";
    // Opening succeeds although the file is no database; the damage shows only when something is
    // read. The calls below then answer kSdkCannotPerform, which sets them apart from the "not
    // found" of an empty store.
    ASSERT_EQ(factory->OpenFolder(damaged.string(), 0, ws.put()), kSdkOk);
    EXPECT_EQ(ws->QueryDatasets(nullptr, datasets.put()), kSdkCannotPerform);
    EXPECT_EQ(ws->GetDatasetByName("X.TXT", bytes), kSdkCannotPerform);
    SDKRefPtr<ICatalog> catalog;
    EXPECT_EQ(ws->GetCatalog(kCatalogDatasets, catalog.put()), kSdkCannotPerform);
}

namespace {

// Every answer of two features for the same object: one from a query (read when asked), one fetched by id.
void expectSameFeature(IFeature* got, IFeature* expected, const std::string& what)
{
    // Compares the result codes as well as the values, so both features refusing a call in the
    // same way counts as equal. A fatal assertion leaves only this function; the caller's loop
    // goes on with the next feature.
    std::int32_t c1 = 0, c2 = 0;
    ASSERT_EQ(got->GetClass(c1), expected->GetClass(c2)) << what;
    EXPECT_EQ(c1, c2) << what;
    ObjectID id1, id2;
    ASSERT_EQ(got->GetObjectID(id1), expected->GetObjectID(id2)) << what;
    EXPECT_EQ(id1, id2) << what;
    std::vector<std::int32_t> codes1, codes2;
    ASSERT_EQ(got->GetAttributeCodes(codes1), expected->GetAttributeCodes(codes2)) << what;
    EXPECT_EQ(codes1, codes2) << what;
    // Added after the two code lists were compared, so that the loop also checks how both features
    // answer for an attribute they lack.
    codes1.push_back(9999);   // a code no object carries
    for (const std::int32_t code : codes1) {
        SDKAny v1, v2;
        ASSERT_EQ(got->GetAttribute(code, v1), expected->GetAttribute(code, v2)) << what << ", attribute " << code;
        EXPECT_EQ(v1.type, v2.type) << what << ", attribute " << code;
        EXPECT_EQ(v1.text, v2.text) << what << ", attribute " << code;
        EXPECT_EQ(v1.number, v2.number) << what << ", attribute " << code;
        EXPECT_EQ(v1.real, v2.real) << what << ", attribute " << code;
        EXPECT_EQ(v1.list, v2.list) << what << ", attribute " << code;
    }
    Geometry g1, g2;
    ASSERT_EQ(got->GetGeometry(g1), expected->GetGeometry(g2)) << what;
    EXPECT_EQ(g1.type, g2.type) << what;
    EXPECT_EQ(g1.parts, g2.parts) << what;
    EXPECT_EQ(g1.ringIsOuter, g2.ringIsOuter) << what;
    EXPECT_EQ(g1.depths, g2.depths) << what;
    // Form 3 is one that GetEnvelope refuses: both features must refuse it alike, and their output
    // envelopes must still be equal afterwards.
    for (const std::int32_t form : {kEnvelopeEngineUnits, 3}) {
        Envelope e1, e2;
        ASSERT_EQ(got->GetEnvelope(form, e1), expected->GetEnvelope(form, e2)) << what << ", form " << form;
        EXPECT_EQ(e1, e2) << what << ", form " << form;
    }
}

}  // namespace

// A query's features read their objects only when asked, and answer as the features fetched by id, which are
// read whole: for every geometry kind (multi-part areas with holes, soundings, several lines, a point, none)
// and attribute kind. An object whose stored bytes are damaged is left out of queries and not found by id.
TEST_F(AioStoreTest, QueriedFeaturesAnswerAsFeaturesFetchedById)
{
    // Works on a copy, because objects are overwritten below and other tests count on the six
    // notices of the shared store. Only the parent is created first; the recursive copy makes the
    // AIO folder itself.
    const fs::path folder = home->path() / "crafted" / "AIO";
    fs::create_directories(folder.parent_path());
    fs::copy(geo / "AIO", folder, fs::copy_options::recursive);
    const auto cat = ReadRootCatalogue(folder);
    ASSERT_TRUE(cat);

    chartengine::ObjectGeometry areas;   // two outer rings, the first with a hole
    areas.primitive = chartengine::Primitive::Area;
    areas.parts = {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}}, {{200, 200}, {300, 200}, {300, 300}, {200, 200}},
                   {{2000, 2000}, {3000, 2000}, {3000, 3000}, {2000, 2000}}};
    // One flag for each entry in parts, in the same order: ring 0 is outer, ring 1 from (200, 200)
    // to (300, 300) is its hole, ring 2 is a second outer ring. The rings are closed, the last
    // point repeating the first.
    areas.ringIsOuter = {true, false, true};
    chartengine::ObjectGeometry soundings;
    soundings.primitive = chartengine::Primitive::PointSet;
    soundings.parts = {{{10, 20}, {30, 40}, {-50, 60}}};
    // One depth for each position, in the same order: (10, 20) has 1.5, (30, 40) has 22 and (-50,
    // 60) has 0.25.
    soundings.depths = {1.5f, 22.0f, 0.25f};
    chartengine::ObjectGeometry lines;
    lines.primitive = chartengine::Primitive::Line;
    lines.parts = {{{0, 0}, {10, 10}}, {{20, 20}, {30, 30}, {40, 20}}};
    chartengine::ObjectGeometry point;
    point.primitive = chartengine::Primitive::Point;
    point.parts = {{{-123456, 654321}}};
    const chartengine::ObjectGeometry none;
    // Text (twice: the first counts), float, list, enumerated and integer attributes.
    const std::vector<chartengine::ObjectAttribute> attributes = {
        {kObjnam, com::Variant::fromString("T 1/24 Crafted")}, {87, com::Variant::fromDouble(2.5)}, {75, com::Variant::fromString("1,3")},
        {18, com::Variant::fromInt32(2)}, {133, com::Variant::fromInt32(22000)}, {kObjnam, com::Variant::fromString("second")}};
    // A valid encoding without its last byte, so being too short is the only thing wrong with it.
    // The attributes below are treated the same way.
    std::vector<std::uint8_t> geometryCutShort = chartengine::encodeGeometry(lines);
    geometryCutShort.pop_back();
    std::vector<std::uint8_t> attributesCutShort = chartengine::encodeAttributes(attributes);
    attributesCutShort.pop_back();
    // An empty vector leaves that column as it is. The two damaged cases use this to spoil one
    // column while the other stays readable, so each kind of damage is tested on its own.
    struct Change {
        const char* name;
        std::vector<std::uint8_t> geometry, attributes;   // empty: unchanged
        bool damaged;
    };
    const std::vector<Change> changes = {
        {"areas", chartengine::encodeGeometry(areas), chartengine::encodeAttributes(attributes), false},
        {"soundings", chartengine::encodeGeometry(soundings), {}, false},
        {"lines", chartengine::encodeGeometry(lines), chartengine::encodeAttributes({}), false},
        {"a point", chartengine::encodeGeometry(point), {}, false},
        {"no geometry", chartengine::encodeGeometry(none), {}, false},
        {"a geometry cut short", geometryCutShort, {}, true},
        {"attributes cut short", {}, attributesCutShort, true},
    };
    // Both lists run parallel to changes: entry i belongs to changes[i]. The first holds the row
    // id used in the database, the second the id the workspace takes.
    std::vector<std::int64_t> changed;
    std::vector<ObjectID> changedIds;
    {
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(folder, cat->name), com::S_OK);
        const auto objects = db->SelectObjects({});
        // Seven changes need seven objects, one more than the six notices. So the selection here
        // and the query further down name no classes and take in the store's other objects too.
        ASSERT_GE(objects->size(), changes.size());
        ASSERT_EQ(db->RunTransaction([&](sqlite3* c) {
            for (std::size_t i = 0; i < changes.size(); ++i) {
                changed.push_back((*objects)[i].id);
                // The first half of an object id is the object's row id, the second the id of its
                // cell.
                changedIds.push_back({static_cast<std::uint32_t>((*objects)[i].id), static_cast<std::uint32_t>((*objects)[i].cellId)});
                for (const auto& [column, bytes] : {std::pair{"geometry", &changes[i].geometry}, std::pair{"attributes", &changes[i].attributes}}) {
                    if (bytes->empty()) continue;
                    sqlite3_stmt* st = nullptr;
                    // SQLite cannot bind a column name as a parameter, so it is joined into the
                    // text; it comes from the two literals above. The bytes and the id are bound.
                    const std::string sql = std::string("UPDATE objects SET ") + column + " = ?1 WHERE id = ?2";
                    if (sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
                    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the binding
                    // does not depend on how long the vector lives.
                    sqlite3_bind_blob(st, 1, bytes->data(), static_cast<int>(bytes->size()), SQLITE_TRANSIENT);
                    sqlite3_bind_int64(st, 2, changed.back());
                    // The result is kept so that the statement is finalized on failure too, before
                    // the early return.
                    const bool ok = sqlite3_step(st) == SQLITE_DONE;
                    sqlite3_finalize(st);
                    if (!ok) return false;
                }
            }
            return true;
        }), com::S_OK);
        // Closed before the workspace opens the folder, so the features below are read from the
        // stored file.
        db->Close();
    }

    SDKRefPtr<IWorkspace> ws;
    ASSERT_EQ(factory->OpenFolder(folder.string(), 0, ws.put()), kSdkOk);
    const Envelope world = RectangleFromDegrees(-90, -180, 90, 180);
    // The cast gives both list elements the same type; a bare nullptr next to &world would leave
    // the loop's list type undeducible.
    for (const Envelope* area : {static_cast<const Envelope*>(nullptr), &world}) {
        const std::string where = area ? "in the world" : "without an area";
        SDKRefPtr<IEnumFeature> list;
        ASSERT_EQ(ws->QueryFeatures(area, {}, list.put()), kSdkOk) << where;
        std::set<std::int64_t> seen;
        for (SDKRefPtr<IFeature> f; list->Next(f.put()) == kSdkOk;) {
            ObjectID id;
            ASSERT_EQ(f->GetObjectID(id), kSdkOk);
            seen.insert(id.id1);
            SDKRefPtr<IFeature> byId;
            ASSERT_EQ(ws->GetFeature(id, byId.put()), kSdkOk) << where << ", id " << id.id1;
            // Finds which change, if any, was made to this object. The position in changed is also
            // the position in changes, which gives the name for the failure message.
            const auto it = std::find(changed.begin(), changed.end(), static_cast<std::int64_t>(id.id1));
            const std::string what = where + ", " + (it == changed.end() ? "unchanged" : changes[static_cast<std::size_t>(it - changed.begin())].name);
            expectSameFeature(f.get(), byId.get(), what);
        }
        for (std::size_t i = 0; i < changes.size(); ++i) {
            if (!changes[i].damaged) {
                // The crafted objects without an area; with one, those the index still places in it.
                if (!area) EXPECT_TRUE(seen.count(changed[i])) << where << ", " << changes[i].name;
                continue;
            }
            // Checked in both passes: a damaged object must be missing from the list with an area
            // and from the one without.
            EXPECT_FALSE(seen.count(changed[i])) << where << ", " << changes[i].name;
            SDKRefPtr<IFeature> byId;
            EXPECT_EQ(ws->GetFeature(changedIds[i], byId.put()), kSdkNotFound) << changes[i].name;
        }
    }
}

// Which names a notice's list gives, and which files the build keeps.
TEST_F(AioStoreTest, SupportFileNamesAndLimits)
{
    struct Split {
        const char* text;
        std::vector<std::string> names;
    };
    // Spaces, commas and semicolons all separate names, and a run of them gives no empty name: "
    // A.TXT,,B.TIF;C.TXT " gives exactly three.
    for (const Split& s : {Split{"", {}}, Split{"A.TXT", {"A.TXT"}}, Split{"A.TXT B.TXT", {"A.TXT", "B.TXT"}},
                           Split{" A.TXT,,B.TIF;C.TXT ", {"A.TXT", "B.TIF", "C.TXT"}}})
        EXPECT_EQ(SplitSupportFileList(s.text), s.names) << s.text;

    // A store of a cell that names a file outside its folder, one too large and one that is there.
    const fs::path folder = home->path() / "limits";
    const fs::path files = folder / "files";
    fs::create_directories(files);
    std::ofstream(folder / "SECRET.TXT") << "outside";
    std::ofstream(files / "Ok.txt") << "ok";
    std::ofstream(files / "BIG.TXT") << "x";
    // Makes the file one byte larger than the limit without writing that much content.
    fs::resize_file(files / "BIG.TXT", kSupportFileMaxSize + 1);
    // The path comes back as the file is spelled on disk, not as it was asked for.
    EXPECT_EQ(FindFileIgnoringCase(files, "OK.TXT"), files / "Ok.txt");
    EXPECT_TRUE(FindFileIgnoringCase(files, "NONE.TXT").empty());

    std::string error;
    const fs::path cell = folder / "GB819999.000";
    const fs::path aa500003 = source.gb500003;
    ASSERT_TRUE(chartengine::testsupport::writeConvertedCell(
        aa500003, cell,
        {{"BUISGL", 0, "AIOTMP", [](OGRFeature& f) {
              f.SetField("OBJNAM", "T 2/25");
              // The notice names three files over two fields. Only OK.TXT can be kept: the first
              // name leads out of the files folder and BIG.TXT is over the size limit.
              f.SetField("TXTDSC", "../SECRET.TXT OK.TXT");
              f.SetField("NTXTDS", "BIG.TXT");
          }}},
        {"S57_EXPP=1", "S57_INTU=5", "S57_EDTN=1", "S57_UPDN=0", "S57_UADT=20240101", "S57_ISDT=20240101", "S57_AGEN=540",
         "S57_CSCL=22000", "S57_COMF=10000000"},
        &error))
        << error;
    auto db = com::makeComObject<chartengine::ChartDatabase>();
    // The folder "store" does not exist yet; Open creates it, and the root catalogue is written
    // into it later.
    ASSERT_EQ(db->Open(folder / "store", "LIMITS"), com::S_OK);
    const auto r = db->ImportCell(cell);
    ASSERT_EQ(r.result, com::S_OK) << r.message;
    // The count is of files newly stored: one here, although three are named. The second call
    // finds that name already stored and returns 0.
    EXPECT_EQ(StoreSupportFiles(*db, r.cellId, {files}), 1);
    // Stored names are kept when the build meets them again.
    EXPECT_EQ(StoreSupportFiles(*db, r.cellId, {files}), 0);
    db->Close();
    RootCatalogue cat;
    // The same name as the one given to ChartDatabase::Open above.
    cat.name = "LIMITS";
    ASSERT_TRUE(WriteRootCatalogue(folder / "store", cat));
    SDKRefPtr<IWorkspace> ws;
    ASSERT_EQ(factory->OpenFolder((folder / "store").string(), 0, ws.put()), kSdkOk);
    std::vector<std::uint8_t> bytes;
    // The file is found by the name the notice gives, although it is spelled Ok.txt on disk.
    EXPECT_EQ(ws->GetDatasetByName("OK.TXT", bytes), kSdkOk);
    EXPECT_EQ(ws->GetDatasetByName("BIG.TXT", bytes), kSdkNotFound);
    // Asked for both with and without its path, to show that the file outside the folder was not
    // stored under either name.
    EXPECT_EQ(ws->GetDatasetByName("../SECRET.TXT", bytes), kSdkNotFound);
    EXPECT_EQ(ws->GetDatasetByName("SECRET.TXT", bytes), kSdkNotFound);
}

// The value readings by kind: integers, floats (truncated; NaN and out of range refused) and texts.
TEST(SdkAnyValue, ReadingsByKind)
{
    struct IntCase {
        SDKAny value;
        // No value means that the reading is expected to throw.
        std::optional<std::int32_t> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Narrow kinds keep only their own bits: 0x1FF as kind 2 reads 0xFF and -1 as kind 3 reads
    // 0xFFFF, while 0xFF as kind 6 and 0xFFFF as kind 7 are signed and read -1. Floats are cut
    // toward zero, so -2.9 gives -2. 1e10 and -3e9 do not fit in 32 bits and are refused, and the
    // text "12" is not parsed.
    const IntCase ints[] = {
        {SDKAny{}, std::nullopt},
        {SDKAny::fromNumber(kAnyNull, 5), 0},
        {SDKAny::fromNumber(2, 0x1FF), 0xFF},
        {SDKAny::fromNumber(3, -1), 0xFFFF},
        {SDKAny::fromNumber(4, -7), -7},
        {SDKAny::fromNumber(6, 0xFF), -1},
        {SDKAny::fromNumber(7, 0xFFFF), -1},
        {SDKAny::fromInt64(42), 42},
        {SDKAny::fromReal(kAnyFloat, 2.9), 2},
        {SDKAny::fromReal(kAnyDouble, -2.9), -2},
        {SDKAny::fromReal(kAnyDouble, nan), std::nullopt},
        {SDKAny::fromReal(kAnyDouble, 1e10), std::nullopt},
        {SDKAny::fromReal(kAnyDouble, -3e9), std::nullopt},
        {SDKAny::fromString("12"), std::nullopt},
        {SDKAny::fromList({1, 2}), std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(ints); ++i) {
        if (ints[i].expected) {
            EXPECT_EQ(GetAnyValue<std::int32_t>(ints[i].value), *ints[i].expected) << i;
        } else {
            // Written as try and catch rather than EXPECT_THROW because the exact message is
            // checked too. ADD_FAILURE does not stop the test, so the remaining cases still run.
            try {
                (void)GetAnyValue<std::int32_t>(ints[i].value);
                ADD_FAILURE() << "case " << i << " read as an integer";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Unsupported type is used to get SDKAny value in GetAnyValue<T>()");
            }
        }
    }
    // The narrow reading keeps the low byte of the character: 0x0141 becomes 0x41, which is "A".
    // The wide reading on the next line gives the character back unchanged.
    EXPECT_EQ(GetAnyValue<std::string>(SDKAny::fromWideString(L"\u0141")), "A");
    EXPECT_EQ(GetAnyValue<std::wstring>(SDKAny::fromWideString(L"\u0141")), L"\u0141");
    // Empty (type 0) and null (type 1) values are empty texts (found 2026-12-16: type 0 threw).
    for (const SDKAny& none : {SDKAny{}, SDKAny::fromNumber(kAnyNull, 0)}) {
        EXPECT_EQ(GetAnyValue<std::string>(none), "") << none.type;
        EXPECT_EQ(GetAnyValue<std::wstring>(none), L"") << none.type;
    }
    // A value marked as a string that was given no text reads as an empty text, wide or narrow.
    SDKAny nullString;
    nullString.type = kAnyString;
    EXPECT_EQ(GetAnyValue<std::wstring>(nullString), L"");
    EXPECT_EQ(GetAnyValue<std::string>(nullString), "");
    // An integer is not turned into text: asking for one throws, unlike the empty and null values
    // above.
    EXPECT_THROW((void)GetAnyValue<std::string>(SDKAny::fromNumber(4, 1)), std::runtime_error);
    EXPECT_THROW((void)GetAnyValue<std::wstring>(SDKAny::fromNumber(4, 1)), std::runtime_error);

    SDKAny copy;
    EXPECT_EQ(SDKAnyDuplicate(SDKAny::fromList({3, 4}), &copy), kSdkOk);
    EXPECT_EQ(copy.list, (std::vector<std::uint16_t>{3, 4}));
    // A null target is refused with a result code and does not throw.
    EXPECT_EQ(SDKAnyDuplicate(copy, nullptr), kSdkWrongArgument);
    SDKAnyClear(copy);
    // Clearing resets the kind as well as the content, so the value can no longer be taken for an
    // empty list.
    EXPECT_EQ(copy.type, kAnyEmpty);
    EXPECT_TRUE(copy.list.empty());
}

}  // namespace
}  // namespace orveld::sdk
