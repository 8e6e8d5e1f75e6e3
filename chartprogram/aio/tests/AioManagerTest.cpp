/*
 * Exercises the AIO manager, its workspace provider, the catalogue entries and the symbol set
 * catalogue against files written under a program folder. The manager is one shared instance that
 * lives while somebody holds it, so a test that needs a fresh build first lets the earlier holders
 * go. Symbolization names and the symbolizer depend on a built catalogue, and a workspace is
 * looked for only on request. The tests steer the code through process-wide state: the SDK
 * version, the main chart view, the configuration opener and the component factory. That state has
 * to be set before the call that reads it.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "chartprogram/S63Loader/S63Records.h"
#include "chartprogram/aio/AioCatalogEntries.h"
#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/aio/tests/AioTestSupport.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencBuilder.h"
#include "testing/AioFixtures.h"
#include "testing/TempProgramFolder.h"

namespace orveld::davodo {
namespace {

namespace fs = std::filesystem;

class AioManagerTest : public AioSdkTest {};

TEST_F(AioManagerTest, OneManagerWhileTheSdkIsThere)
{
    // With version 0 no manager is handed out and none is left alive behind the empty pointer. The
    // version must be non-zero again before the next request, which is made afresh and not
    // answered from the refusal.
    DavodoSdkVersion = 0;
    EXPECT_FALSE(DavodoAIOManager::GetInstance());
    EXPECT_EQ(DavodoAIOManager::LiveInstanceForTesting(), nullptr);
    DavodoSdkVersion = 150;
    {
        auto a = DavodoAIOManager::GetInstance();
        auto b = DavodoAIOManager::GetInstance();
        ASSERT_TRUE(a);
        EXPECT_EQ(a.get(), b.get());
        // AddRef and Release return the count after the change: a and b make 2, this call makes 3,
        // and the Release brings it back to 2 so that the scope's end frees the manager.
        EXPECT_EQ(a->AddRef(), 3);   // two holders and this one
        EXPECT_EQ(a->Release(), 2);
        int unused = 0;
        // The pointer starts at a known address, so a refused QueryInterface that wrote to it,
        // even a null, would show.
        void* out = &unused;
        EXPECT_EQ(a->QueryInterface(sdk::MakeSdkId("ISDKComponent"), &out), sdk::kSdkNotImplemented);
        EXPECT_EQ(out, &unused);
        // Pre-filled so the check below proves that a failed lookup clears the name instead of
        // leaving the caller's old text.
        std::wstring name = L"x";
        EXPECT_EQ(a->GetSymbolizationName(DavodoAIOManager::SDL_AIO, name), sdk::kSdkNotFound);
        EXPECT_TRUE(name.empty());
        SDKColor colour;
        // This test sets no main chart view. The call still succeeds and gives opaque black, so
        // success alone does not mean the colour came from a chart.
        EXPECT_EQ(a->GetS52Colour(8, colour), sdk::kSdkOk);
        EXPECT_EQ(std::make_tuple(colour.r, colour.g, colour.b, colour.a), std::make_tuple(0.0f, 0.0f, 0.0f, 1.0f));
        // The database name is compared exactly: other case, absent brackets or a trailing space
        // each make it a different name.
        for (const auto& [text, aio] : std::vector<std::pair<std::string, bool>>{
                 {"(S63-GB)", true}, {"(s63-gb)", false}, {"S63-GB", false}, {"(S63-GB) ", false}, {"", false}})
            EXPECT_EQ(a->IsAIODatabaseName(text), aio) << text;
        // Both handles lead to the one manager, which hands out the same provider each time, so a
        // workspace opened through one is cached for the other.
        DavodoAIOWorkspaceProviderSP p1, p2;
        EXPECT_EQ(a->GetWorkspaceProvider(p1), sdk::kSdkOk);
        EXPECT_EQ(b->GetWorkspaceProvider(p2), sdk::kSdkOk);
        EXPECT_EQ(p1.get(), p2.get());
        EXPECT_EQ(p1->QueryInterface(sdk::MakeSdkId("ISDKComponent"), &out), sdk::kSdkNotImplemented);
    }
    // After the last release a fresh manager is made.
    EXPECT_EQ(DavodoAIOManager::LiveInstanceForTesting(), nullptr);
    // The handles from the block above are gone, so this request has to create a manager. The
    // catalogue build afterwards shows that it works in full.
    auto again = DavodoAIOManager::GetInstance();
    ASSERT_TRUE(again);
    sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> catalog;
    EXPECT_EQ(again->GetSymbolSetCatalog(catalog), sdk::kSdkOk);
}

// The workspace is opened once and cached; without root.cat no workspace, found once it is written.
TEST_F(AioManagerTest, WorkspaceProviderOpensOnceAndCaches)
{
    DavodoAIOWorkspaceProviderSP provider(new DavodoAIOWorkspaceProvider);
    sdk::gdb::IWorkspaceSP ws;
    bool available = true;
    // A missing store is not an error: the result is ok and the pointer is empty. Callers
    // therefore have to test the pointer as well as the result.
    EXPECT_EQ(provider->GetWorkspace(ws), sdk::kSdkOk);
    EXPECT_FALSE(ws);
    EXPECT_EQ(provider->IsWorkspaceAvailable(&available), sdk::kSdkOk);
    EXPECT_FALSE(available);
    EXPECT_EQ(provider->GetGeodatabasePath(L"AIO/"), (home.path() / "Charts/geodatabase").wstring() + L"/AIO/");

    // The store arrives after this provider has already answered without one, so the next request
    // shows that an empty answer is not cached.
    installStore();
    ASSERT_EQ(provider->GetWorkspace(ws), sdk::kSdkOk);
    ASSERT_TRUE(ws);
    // Read after the first successful open, so an unchanged number below proves that the second
    // request did not go to the factory.
    const auto uses = DavodoAIOWorkspaceProvider::FactoryUsesForTesting();
    // With the catalogue file gone, only the cached workspace can satisfy the next request. The
    // file stays away for the reset check at the end of the test.
    fs::remove(geo / "AIO" / "root.cat");
    sdk::gdb::IWorkspaceSP second;
    ASSERT_EQ(provider->GetWorkspace(second), sdk::kSdkOk);
    EXPECT_EQ(second.get(), ws.get());
    EXPECT_EQ(DavodoAIOWorkspaceProvider::FactoryUsesForTesting(), uses);

    // Status off: 2 and no workspace, while the availability still opens it.
    EXPECT_EQ(provider->SetDatabaseStatus(false), sdk::kSdkOk);
    // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails the
    // check.
    bool status = true;
    EXPECT_EQ(provider->GetDatabaseStatus(&status), sdk::kSdkOk);
    EXPECT_FALSE(status);
    // The variable still holds the workspace from the earlier request, so the empty check also
    // proves that the refusal clears the output.
    EXPECT_EQ(provider->GetWorkspace(second), 2);
    EXPECT_FALSE(second);
    EXPECT_EQ(provider->IsWorkspaceAvailable(&available), sdk::kSdkOk);
    EXPECT_TRUE(available);
    EXPECT_EQ(provider->SetDatabaseStatus(true), sdk::kSdkOk);
    // Released, the next request opens again: the catalogue is gone now, so no workspace.
    EXPECT_EQ(provider->Reset(), sdk::kSdkOk);
    EXPECT_EQ(provider->GetWorkspace(second), sdk::kSdkOk);
    EXPECT_FALSE(second);
}

// Damaged catalogues, a store name that is a path and an empty root give no workspace, tried again later.
TEST_F(AioManagerTest, WorkspaceProviderRefusesWhatIsNoStore)
{
    installStore();
    const fs::path cat = geo / "AIO" / "root.cat";
    // Read and later written in binary mode, so the catalogue is put back byte for byte with its
    // line ends unchanged.
    std::string good;
    {
        std::ifstream in(cat, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::string catalogue;
    };
    // Each case has one fault. The path in the second leads back into the AIO folder itself, so it
    // has to be refused for being a path and not because its file is absent.
    const Case cases[] = {
        {"no name", "format=1\r\nstore=charts.sqlite\r\n"},
        {"store is a path", "format=1\r\nname=AIO\r\nstore=../AIO/charts.sqlite\r\n"},
        {"store missing", "format=1\r\nname=AIO\r\nstore=other.sqlite\r\n"},
    };
    for (const Case& c : cases) {
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the provider reads it.
        std::ofstream(cat, std::ios::binary | std::ios::trunc) << c.catalogue;
        // A new provider for each case: the previous one has cached the workspace of the mended
        // catalogue and would answer without reading the file.
        DavodoAIOWorkspaceProviderSP provider(new DavodoAIOWorkspaceProvider);
        sdk::gdb::IWorkspaceSP ws;
        EXPECT_EQ(provider->GetWorkspace(ws), sdk::kSdkOk) << c.what;
        EXPECT_FALSE(ws) << c.what;
        // Mended, the same provider finds the store on the next request.
        std::ofstream(cat, std::ios::binary | std::ios::trunc) << good;
        EXPECT_EQ(provider->GetWorkspace(ws), sdk::kSdkOk) << c.what;
        EXPECT_TRUE(ws) << c.what;
    }

    // A configuration without the root path: no workspace (never "/AIO/"), for the rest of the run.
    struct EmptyRoot final : sdk::ISDKConfiguration {
        // Every key gets the same answer with a success code, so the path request has to judge the
        // value it receives and cannot rely on a failed lookup.
        sdk::SDKResult GetValue(std::string_view, sdk::SDKAny& out) override
        {
            out = sdk::SDKAny::fromString("");
            return sdk::kSdkOk;
        }
    };
    // The opener is replaced first and the kept path dropped second. The path outlives the single
    // provider, so without the reset the one read earlier in this test would still be used.
    sdk::setSdkConfigOpenerForTesting([](const char*) { return std::make_shared<EmptyRoot>(); });
    DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
    DavodoAIOWorkspaceProviderSP provider(new DavodoAIOWorkspaceProvider);
    EXPECT_EQ(provider->GetGeodatabasePath(L"AIO/"), L"");
    sdk::gdb::IWorkspaceSP ws;
    EXPECT_EQ(provider->GetWorkspace(ws), sdk::kSdkOk);
    EXPECT_FALSE(ws);
    // An empty function takes the test's opener away again, so later configuration requests no
    // longer receive EmptyRoot.
    sdk::setSdkConfigOpenerForTesting({});
}

// The main view's map lists the store's cells; without a store the map is emptied.
TEST_F(AioManagerTest, CatalogueEntriesFillTheViewsMap)
{
    auto manager = DavodoAIOManager::GetInstance();
    ASSERT_TRUE(manager);
    AioVerifyData map;
    // An entry that no store contains, so the empty map below proves that old entries are removed
    // even when there is nothing to list.
    map["OLD"] = std::make_shared<S57_VerifyData>();
    EXPECT_EQ(GetDatasetCatalogEntries(manager.get(), map), sdk::kSdkOk);
    EXPECT_TRUE(map.empty());
    // Without a manager the call reports an error, unlike a missing store, which is ok with an
    // empty map.
    EXPECT_EQ(GetDatasetCatalogEntries(nullptr, map), sdk::kSdkNotInitialized);

    installStore();
    ASSERT_EQ(GetDatasetCatalogEntries(manager.get(), map), sdk::kSdkOk);
    ASSERT_EQ(map.size(), 2u);
    const S57_VerifyData& r = *map.at("GB810001");
    // The extension is the update number as three digits, here 7 as "007". The base edition and
    // base update stay at -1 and both dates at 0.0 in an entry that comes from the store.
    EXPECT_EQ(std::make_tuple(r.Name, r.Extension, r.Edition, r.Update, r.BaseEdition, r.BaseUpdate, r.IssueDate, r.UpdateDate, r.HeaderOnly),
              std::make_tuple(std::string("GB810001"), std::string("007"), 3, 7, -1, -1, 0.0, 0.0, false));
    // Three digits are a minimum width and not a limit: 0 is padded to "000", while 1234 keeps all
    // four digits.
    for (const auto& [n, text] : std::vector<std::pair<int, const char*>>{{0, "000"}, {7, "007"}, {1234, "1234"}})
        EXPECT_EQ(UpdateText(n), text);

    // Through the layer manager the chart views hold.
    AioLayerManagerAdapter layers;
    std::shared_ptr<AioLayerRenderer> area, text;
    ASSERT_EQ(layers.CreateRenderers(area, text), sdk::kSdkOk);
    AioVerifyData viaRenderer;
    EXPECT_EQ(area->GetDatasetCatalogEntries(viaRenderer), com::S_OK);
    EXPECT_EQ(viaRenderer.size(), 2u);
    // Of the seven values only the last is 0, and the texts are expected off afterwards.
    EXPECT_EQ(area->SetDisplaySwitches({1, 1, 1, 1, 1, 1, 0}), 0);
    // The cast is to a reference, so a renderer of another type throws here and ends the test
    // instead of giving a null pointer.
    auto& notices = dynamic_cast<DavodoAIOLayerRenderer&>(*area);
    EXPECT_FALSE(notices.GetTextsEnabled());
    EXPECT_EQ(area->SelectFeature(4, 2), 0);
    sdk::gdb::ObjectID id;
    EXPECT_EQ(notices.GetSelectedFeature(id), sdk::kSdkOk);
    // The two numbers given to SelectFeature arrive in the same order: 4 first, then 2.
    EXPECT_EQ(id, (sdk::gdb::ObjectID{4, 2}));
    // Starts with one feature although this test draws nothing, so the output has to be replaced,
    // not appended to.
    AioFeatures drawn{{1, 1}};
    EXPECT_EQ(area->GetRenderedFeatures(drawn), com::S_OK);
    EXPECT_TRUE(drawn.empty());
}

// The catalogue build: both sets registered, the 24 S-52 colour writes in key order, then reused.
TEST_F(AioManagerTest, SymbolSetCatalogueBuildAndColours)
{
    auto manager = DavodoAIOManager::GetInstance();
    ASSERT_TRUE(manager);
    std::vector<std::string> writes;
    // Installed before the first catalogue request because the colours are written during that
    // build; a later hook would miss them.
    manager->onColourWrittenForTesting = [&](const std::string& palette, const std::wstring& set, const std::string& token, std::uint32_t argb) {
        writes.push_back(palette + " " + sdk::NarrowString(set) + " " + token + " " + std::to_string(argb));
    };
    sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> catalog, again;
    ASSERT_EQ(manager->GetSymbolSetCatalog(catalog), sdk::kSdkOk);
    ASSERT_TRUE(catalog);
    std::vector<std::string> expected;
    // Three palettes with eight tokens each give the 24 writes. No main chart view is set, so each
    // colour is opaque black and the first line reads "DAY s52 CHBLK 4278190080", which is
    // 0xFF000000 in decimal. Comparing whole vectors checks the order too.
    for (const char* palette : {"DAY", "DUSK", "NIGHT"})
        for (const char* token : {"CHBLK", "CHGRD", "CHGRF", "CHRED", "CHGRN", "CHMGD", "DEPDW", "RESBL"})
            expected.push_back(std::string(palette) + " s52 " + token + " " + std::to_string(0xFF000000u));
    EXPECT_EQ(writes, expected);
    EXPECT_TRUE(manager->BuiltForS52Presentation());
    std::wstring name;
    EXPECT_EQ(manager->GetSymbolizationName(DavodoAIOManager::SDL_AIO, name), sdk::kSdkOk);
    EXPECT_EQ(name, L"aio");
    // The second request returns the same object, and the count of writes stays at 24, so nothing
    // was built again.
    ASSERT_EQ(manager->GetSymbolSetCatalog(again), sdk::kSdkOk);
    EXPECT_EQ(again.get(), catalog.get());
    EXPECT_EQ(writes.size(), 24u);

    // The symbols the overlay draws with resolve, with their parameters.
    sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer> symbolizer;
    ASSERT_EQ(manager->GetSDLSymbolizer(symbolizer), sdk::kSdkOk);
    sdk::vis::sdl::SdlCommand command;
    // The part before the dot selects the symbol set. The quoted value reaches the command without
    // its quotes and with its spaces and slash intact.
    EXPECT_EQ(symbolizer->Symbolize("aio.AOI_NAME(STRING='T 123/24 Wreck')", command), sdk::kSdkOk);
    EXPECT_EQ(command.parameters.at("STRING"), "T 123/24 Wreck");
    for (const char* sdl : {"aio.AP_AOI_NOTICE", "s52.LS(SOLD,2,CHMGD)", "s52.QUESMRK1", "s52.LC_QUESMRK1"})
        EXPECT_EQ(symbolizer->Symbolize(sdl, command), sdk::kSdkOk) << sdl;
    std::uint32_t argb = 0;
    // Token colours are read from the current palette, so the palette is selected before the
    // colour is asked for.
    ASSERT_EQ(symbolizer->SetCurrentPalette("NIGHT"), sdk::kSdkOk);
    EXPECT_EQ(symbolizer->GetTokenColour("CHMGD", argb), sdk::kSdkOk);
    EXPECT_EQ(argb, 0xFF000000u);
    EXPECT_EQ(symbolizer->SetCurrentPalette("NOON"), sdk::kSdkNotFound);
}

// The element path of the catalogue file follows the SDK version; bad catalogues fail the whole build.
TEST_F(AioManagerTest, CatalogueFilesByVersionAndTheirFaults)
{
    const fs::path pct = home.path() / "Davodo/portrayal/aio/aio.pct";
    struct Case {
        std::int32_t version;
        std::string pct;
        bool builds;
    };
    // The same reference to aio.psc in the two element layouts. Versions 152 and 153 are each
    // tried with both, which fixes the change of layout exactly between them.
    const std::string oldOnly = "<portrayal><symbol_sets_path>aio.psc</symbol_sets_path></portrayal>";
    const std::string newOnly = "<portrayal><symbol_set><path>aio.psc</path></symbol_set></portrayal>";
    // A usable path names a file beside the catalogue: empty, upward and absolute paths fail the
    // build, as does one supplied through an external entity. The last case puts 1,048,576 spaces
    // before a document that is accepted at version 153, so only its length can make it fail.
    const Case cases[] = {
        {152, oldOnly, true},
        {152, newOnly, false},
        {153, newOnly, true},
        {153, oldOnly, false},
        {199, newOnly, true},
        {154, "<portrayal><symbol_set><path></path></symbol_set></portrayal>", false},
        {154, "<portrayal><symbol_set><path>../s52/s52.psc</path></symbol_set></portrayal>", false},
        {154, "<portrayal><symbol_set><path>/etc/passwd</path></symbol_set></portrayal>", false},
        {154, "<portrayal><symbol_set><path>aio.psc</path>", false},   // not well-formed
        {154, "<!DOCTYPE p [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><portrayal><symbol_set><path>&e;</path></symbol_set></portrayal>",
         false},
        {154, std::string(1u << 20, ' ') + newOnly, false},   // over the size limit
    };
    for (const Case& c : cases) {
        // Version and file are both in place before the manager is asked to build. The manager is
        // released at the end of each pass, so no catalogue from one case can answer for the next.
        DavodoSdkVersion = c.version;
        std::ofstream(pct, std::ios::binary | std::ios::trunc) << c.pct;
        auto manager = DavodoAIOManager::GetInstance();
        sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> catalog;
        // The comparison works both ways: a bad file that builds fails the check just as a good
        // one that does not. The text is cut to 80 characters to keep the oversized case readable
        // in the output.
        EXPECT_EQ(manager->GetSymbolSetCatalog(catalog) == sdk::kSdkOk, c.builds) << c.version << " " << c.pct.substr(0, 80);
        EXPECT_EQ(static_cast<bool>(catalog), c.builds);
    }
}

// A failed "aio" registration leaves no catalogue and the earlier names; the next call starts again.
TEST_F(AioManagerTest, FailedRegistrationIsTriedAgain)
{
    const fs::path psc = home.path() / "Davodo/portrayal/aio/aio.psc";
    std::string good;
    {
        std::ifstream in(psc, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The set's name is right but its symbol line has no value, so the fault lies in the set's
    // content and not in finding the file.
    std::ofstream(psc, std::ios::binary | std::ios::trunc) << "name=aio\nsymbol=\n";
    auto manager = DavodoAIOManager::GetInstance();
    sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> catalog;
    EXPECT_EQ(manager->GetSymbolSetCatalog(catalog), sdk::kSdkInternalError);
    EXPECT_FALSE(catalog);
    std::wstring name;
    // Not even the "s52" name is given out after the failure, so names become visible only once
    // the build as a whole has succeeded.
    EXPECT_EQ(manager->GetSymbolizationName(DavodoAIOManager::SDL_S52, name), sdk::kSdkNotFound);
    sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer> symbolizer;
    // The symbolizer needs the catalogue, so its request meets the same failed build and passes on
    // that error with an empty pointer.
    EXPECT_EQ(manager->GetSDLSymbolizer(symbolizer), sdk::kSdkInternalError);
    EXPECT_FALSE(symbolizer);
    // The same manager is kept while the file is restored, so the success below shows that a
    // failure is not remembered.
    std::ofstream(psc, std::ios::binary | std::ios::trunc) << good;
    EXPECT_EQ(manager->GetSymbolSetCatalog(catalog), sdk::kSdkOk);
    EXPECT_EQ(manager->GetSymbolizationName(DavodoAIOManager::SDL_S52, name), sdk::kSdkOk);
    EXPECT_EQ(name, L"s52");
}

// Moving the main view's presentation to or from "S52" builds the catalogue again; the symbolizer stays
// until then.
TEST_F(AioManagerTest, PresentationSwitchRebuildsTheCatalogue)
{
    MapView view;
    view.presentationName = "S52";
    // The main view is kept as a plain pointer to this local object, so it has to be set to null
    // before the view goes out of scope.
    SetMainChartView(&view);
    auto manager = DavodoAIOManager::GetInstance();
    // All three catalogues stay held until the end. A freed one could have its address reused, and
    // the pointer comparisons would then prove nothing.
    sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> first, second, third;
    sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer> s1, s2;
    ASSERT_EQ(manager->GetSymbolSetCatalog(first), sdk::kSdkOk);
    ASSERT_EQ(manager->GetSDLSymbolizer(s1), sdk::kSdkOk);
    EXPECT_TRUE(manager->BuiltForS52Presentation());
    view.presentationName = "C-Map";
    // Asking for the symbolizer alone does not notice the changed presentation. Only the catalogue
    // request below rebuilds, and after it a new symbolizer is handed out.
    ASSERT_EQ(manager->GetSDLSymbolizer(s2), sdk::kSdkOk);
    EXPECT_EQ(s1.get(), s2.get());
    ASSERT_EQ(manager->GetSymbolSetCatalog(second), sdk::kSdkOk);
    EXPECT_NE(second.get(), first.get());
    EXPECT_FALSE(manager->BuiltForS52Presentation());
    ASSERT_EQ(manager->GetSDLSymbolizer(s2), sdk::kSdkOk);
    EXPECT_NE(s1.get(), s2.get());
    view.presentationName = "S52";
    ASSERT_EQ(manager->GetSymbolSetCatalog(third), sdk::kSdkOk);
    EXPECT_NE(third.get(), second.get());
    SetMainChartView(nullptr);

    struct Case {
        std::int32_t type;
        const char* palette;
    };
    // Type 0 is day, 1 to 3 are dusk and 4 is night; values outside that range, such as 7 and -1,
    // fall back to day.
    for (const Case& c : {Case{0, "DAY"}, Case{1, "DUSK"}, Case{2, "DUSK"}, Case{3, "DUSK"}, Case{4, "NIGHT"}, Case{7, "DAY"}, Case{-1, "DAY"}})
        EXPECT_STREQ(PaletteNameOfType(c.type), c.palette) << c.type;
}

// A builder stand-in answering the find and the data-server code.
class FakeBuilder final : public sdk::SdkComponentBase, public sdk::gdb::senc::ISENCBuilder {
public:
    // The test changes these two answers between calls: found goes out through IsENCDatabase and
    // code through GetDataServerCode.
    bool found = true;
    std::array<char, 2> code{'G', 'B'};
    // Both bases declare the reference and interface methods. Forwarding them to SdkComponentBase
    // keeps one count, whichever base a caller's pointer goes through.
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    sdk::SDKResult QueryInterface(const sdk::SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }
    // "Not found" travels in the output flag while the result stays ok, so a caller that looks
    // only at the result would miss it.
    sdk::SDKResult IsENCDatabase(const std::string&, bool* out) override
    {
        *out = found;
        return sdk::kSdkOk;
    }
    // The calls that the test does not expect answer "not implemented", so code that came to
    // depend on one would get an error instead of a made-up success.
    sdk::SDKResult IsNavStick(const std::string&, bool*, std::int32_t*) override { return sdk::kSdkNotImplemented; }
    sdk::SDKResult GetDataServerCode(const std::string&, std::array<char, 2>* c) override
    {
        *c = code;
        return sdk::kSdkOk;
    }
    sdk::SDKResult BuildFromNavStick(const std::string&, const std::string&) override { return sdk::kSdkNotImplemented; }
    sdk::SDKResult BuildFromENC(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return sdk::kSdkNotImplemented;
    }
    sdk::SDKResult Import(const std::string&, const std::string&) override { return sdk::kSdkNotImplemented; }
    sdk::SDKResult Update(const std::string&, const std::string&, const std::string&) override { return sdk::kSdkNotImplemented; }
    sdk::SDKResult RemoveDatabase(const std::string&, const std::string&) override { return sdk::kSdkNotImplemented; }
    sdk::SDKResult CopySENC(const std::string&, const std::string&) override { return sdk::kSdkNotImplemented; }

protected:
    ISDKComponent* interfaceFor(const sdk::SdkId& id) override
    {
        return id == sdk::MakeSdkId("ISENCBuilder") ? static_cast<sdk::gdb::senc::ISENCBuilder*>(this) : nullptr;
    }
};

TEST_F(AioManagerTest, InstalledAvcsByTheBuildersAnswer)
{
    sdk::SDKRefPtr<FakeBuilder> builder(new FakeBuilder);
    // The lambda holds its own reference, so the builder lives as long as the factory is
    // installed, while the test keeps another through which it changes the answers.
    sdk::setSdkComponentFactoryForTesting([builder](const sdk::SdkId& id) -> sdk::ISDKComponent* {
        return id == sdk::MakeSdkId("SENCBuilderCID") ? static_cast<sdk::SdkComponentBase*>(builder.get()) : nullptr;
    });
    auto manager = DavodoAIOManager::GetInstance();
    EXPECT_EQ(manager->UpdateInstalledAVCS("S63-GB", "/enc/a"), sdk::kSdkOk);
    EXPECT_EQ(manager->InstalledAVCS(), (std::set<std::string>{"S63-GB"}));
    EXPECT_EQ(manager->installedChangesForTesting, 1);
    EXPECT_EQ(manager->UpdateInstalledAVCS("S63-GB", "/enc/a"), sdk::kSdkOk);
    // The count goes up although the set already held the name, so it does not measure differences
    // in the set's content.
    EXPECT_EQ(manager->installedChangesForTesting, 2);
    // A database that is found but has no "GB" code is accepted with ok and left out of the set.
    builder->code = {0, 0};
    EXPECT_EQ(manager->UpdateInstalledAVCS("OTHER", "/enc/b"), sdk::kSdkOk);
    EXPECT_EQ(manager->InstalledAVCS(), (std::set<std::string>{"S63-GB"}));
    builder->found = false;
    // A database that is not found gives an error and leaves its earlier entry in place.
    EXPECT_EQ(manager->UpdateInstalledAVCS("S63-GB", "/enc/a"), sdk::kSdkNotExist);
    EXPECT_EQ(manager->InstalledAVCS(), (std::set<std::string>{"S63-GB"}));
    // Two calls were made since the count was 2, yet it is only 3, so one of them did not count as
    // a change.
    EXPECT_EQ(manager->installedChangesForTesting, 3);
    builder->found = true;
    // Found with another code, the name is taken out of the set, in contrast to the not-found case
    // above, which kept it.
    builder->code = {'N', 'O'};
    EXPECT_EQ(manager->UpdateInstalledAVCS("S63-GB", "/enc/a"), sdk::kSdkOk);
    EXPECT_TRUE(manager->InstalledAVCS().empty());
    builder->code = {'G', 'B'};
    EXPECT_EQ(manager->UpdateInstalledAVCS("S63-GB", "/enc/a"), sdk::kSdkOk);
    // An empty name is accepted and removes nothing; it does not mean "all".
    EXPECT_EQ(manager->RemoveInstalledAVCS(""), sdk::kSdkOk);
    EXPECT_EQ(manager->InstalledAVCS().size(), 1u);
    // The entry was stored as "S63-GB", yet the bracketed form of the name removes it.
    EXPECT_EQ(manager->RemoveInstalledAVCS("(S63-GB)"), sdk::kSdkOk);
    EXPECT_TRUE(manager->InstalledAVCS().empty());

    // Without the SDK no builder can be made.
    sdk::setSdkConfigOpenerForTesting([](const char*) { return std::shared_ptr<sdk::ISDKConfiguration>(); });
    EXPECT_EQ(manager->UpdateInstalledAVCS("S63-GB", "/enc/a"), sdk::kSdkNotExist);
    sdk::setSdkConfigOpenerForTesting({});
}

}  // namespace
}  // namespace orveld::davodo
