// The chart manager against temporary program folders holding the real test cells: installation check,
// version probe, Init/UnInit, databases, presentations, palettes, display categories, display-level queries
// and suspending the databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>

#include "ChartViewTestSupport.h"
#include "chartprogram/chartview/DisplayLevels.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/chartview/SdkConfiguration.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/InstallerProducts.h"
#include "platform/os/Registry.h"

namespace orveld {
namespace {

using namespace chartviewtest;
using chartengine::EngineClass;

// Engine, registry and SDK state here is global to the process, so each test starts and ends with
// a reset. A test that counts engine questions first calls refuse(), which installs the hook that
// fills asked; without it askedFor() stays 0 whatever the manager does.
class MapManagerTest : public ::testing::Test {
protected:
    void SetUp() override { resetChartState(); }
    // gtest runs TearDown even when an ASSERT left the body early, so a failed test does not hand
    // its hooks and globals to the next one.
    void TearDown() override { resetChartState(); }

    // Refuses the classes listed; counts every question.
    void refuse(std::vector<EngineClass> refused)
    {
        // The list is captured by value, but this is the fixture's address, so the hook is good
        // only while the fixture lives. A later call puts a new list in place of the old one:
        // refuse({}) permits everything and goes on counting. It does not clear asked; a test that
        // wants a count from zero does that itself.
        chartengine::setEngineCreateHookForTesting([this, refused](EngineClass c, std::string_view) {
            asked.push_back(c);
            return std::find(refused.begin(), refused.end(), c) == refused.end();
        });
    }
    [[nodiscard]] int askedFor(EngineClass c) const { return static_cast<int>(std::count(asked.begin(), asked.end(), c)); }

    // In order of asking, refused classes included, and added up over several refuse() calls.
    std::vector<EngineClass> asked;
};

// --- installation check and version probe ------------------------------------------------------------------

TEST_F(MapManagerTest, InstallationStatusesZeroToFour)
{
    // stage brings an empty program folder into the wanted state, and status is what the check
    // must then return.
    struct Case {
        const char* what;
        std::function<void(ChartHome&)> stage;
        int status;
    };
    // The states go from nothing to complete, and the statuses tell how far the check got: 1
    // without a usable engine entry, 2 without a database, 3 when the current index names none, 4
    // when its folder is missing, 0 when all is there.
    const Case cases[] = {
        {"nothing installed", [](ChartHome&) {}, 1},
        {"KeyPath without SystemID",
         [](ChartHome& h) { h.registry().writeString(kEnumKey, "KeyPath", "SOFTWARE\\C-Map\\CM93v3"); }, 1},
        {"KeyPath of the wrong type",
         [](ChartHome& h) {
             (void)chartengine::RegisterChartEngine(h.registry());
             // The whole engine is registered first, so the type of this one value is all that
             // differs from the case "engine without databases"; it takes the status from 2 down
             // to 1.
             h.registry().writeDword(kEnumKey, "KeyPath", 7);
         },
         1},
        {"engine without databases", [](ChartHome& h) { (void)chartengine::RegisterChartEngine(h.registry()); }, 2},
        {"current database index out of range",
         [](ChartHome& h) {
             (void)chartengine::RegisterChartEngine(h.registry());
             (void)chartengine::RegisterChartDatabase(h.registry(), "TestBase", testDatabaseFolders().at("TestBase").string(), "");
             // One database is registered, so index 9 names none. The entry itself is sound, which
             // separates status 3 from status 4.
             h.registry().writeDword(chartengine::kDatabaseListKey, "Current", 9);
         },
         3},
        {"current database folder gone",
         [](ChartHome& h) {
             (void)chartengine::RegisterChartEngine(h.registry());
             (void)chartengine::RegisterChartDatabase(h.registry(), "Gone", (h.path() / "Charts" / "Gone").string(), "");
             // Removed after registering, so the registry still names the folder. remove_all also
             // accepts a path that does not exist, so it does not matter whether registering
             // created it.
             std::filesystem::remove_all(h.path() / "Charts" / "Gone");
         },
         4},
        {"installed",
         [](ChartHome& h) {
             (void)chartengine::RegisterChartEngine(h.registry());
             (void)chartengine::RegisterChartDatabase(h.registry(), "TestBase", testDatabaseFolders().at("TestBase").string(), "");
         },
         0},
    };
    for (const Case& c : cases) {
        // A new home for each case keeps the registry values of one from reaching the next. With
        // false nothing is registered beforehand, as the first case shows by staging nothing and
        // getting 1.
        ChartHome home({}, false);
        c.stage(home);
        // Cleared after staging, because the hook of the previous round may still be recording
        // while the stage registers things.
        asked.clear();
        refuse({});
        MapManager manager;
        EXPECT_EQ(CheckChartEngineInstall(&manager), c.status) << c.what;
        // The missing SystemID must be noticed from the registry alone, before any engine object
        // is asked for. The std::string makes this a comparison of the text and not of two
        // pointers.
        if (c.status == 1 && std::string(c.what) == "KeyPath without SystemID") {
            EXPECT_EQ(askedFor(EngineClass::DatabaseManager), 0);
        }
    }
}

TEST_F(MapManagerTest, InstallationCheckWithTheEngineRefusedAndDatabaseCount)
{
    ChartHome home({"TestBase", "World"});
    MapManager manager;
    // Counted before the refusal, so the 0 further down comes from the refused engine and not from
    // an empty registry.
    EXPECT_EQ(GetDatabaseCount(&manager), 2);
    refuse({EngineClass::DatabaseManager});
    // Everything is registered here, yet an engine that cannot make its database manager gives the
    // same status 1 as no engine at all. The count then falls to 0 without an error of its own.
    EXPECT_EQ(CheckChartEngineInstall(&manager), 1);
    EXPECT_EQ(GetDatabaseCount(&manager), 0);
}

TEST_F(MapManagerTest, EngineVersionProbe)
{
    ChartHome home;
    // A log left over from an earlier run; the probe has to delete it, as checked below.
    home.writeFile("base_library_error.log", "old");
    ProbeEngineVersion();
    // The code is major times 100 plus minor: 5 and 2 give 502.
    EXPECT_EQ(ChartEngineVersion, 502);
    EXPECT_EQ(ChartEngineVersionText, "5.2.0");
    EXPECT_EQ(DavodoSdkVersion, 0);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "base_library_error.log"));

    struct Case {
        const char* what;
        chartengine::InstallerLoader loader;
        int version;
        const char* text;
    };
    // A complete library with just the entry point taken out, so the case differs from "installer
    // absent" in having been loaded.
    chartengine::InstallerLibrary noEntry = chartengine::makeInstallerLibrary("5", "2", "5.2");
    noEntry.MsiGetProductInfoA = nullptr;
    // Each part has its own default, major 4 and minor 2. Nothing readable gives 402, "6" without
    // a minor gives 602, and "five" with "3" gives 403. The version text is independent of both:
    // without it the placeholder "Not yet retrieved" stays, even when a number was found.
    const Case cases[] = {
        {"installer absent", [] { return std::nullopt; }, 402, "Not yet retrieved"},
        {"entry point missing", [noEntry] { return noEntry; }, 402, "Not yet retrieved"},
        {"minor missing", [] { return chartengine::makeInstallerLibrary("6", std::nullopt, "6.x"); }, 602, "6.x"},
        {"major not a number", [] { return chartengine::makeInstallerLibrary("five", "3", std::nullopt); }, 403, "Not yet retrieved"},
        {"version 5.3", [] { return chartengine::makeInstallerLibrary("5", "3", "5.3.1"); }, 503, "5.3.1"},
    };
    for (const Case& c : cases) {
        // The results are globals. Without the reset the second case, which expects the same 402
        // as the first, could pass on values left by the round before.
        resetEngineEnvironmentForTesting();
        chartengine::setInstallerLoaderForTesting(c.loader);
        ProbeEngineVersion();
        EXPECT_EQ(ChartEngineVersion, c.version) << c.what;
        EXPECT_EQ(ChartEngineVersionText, c.text) << c.what;
    }
}

// A configuration of the SDK stand-in: key -> value.
struct FakeSdkConfig : sdk::ISDKConfiguration {
    std::map<std::string, sdk::SDKAny> values;
    com::HRESULT failure = com::S_OK;
    com::HRESULT GetValue(std::string_view key, sdk::SDKAny& out) override
    {
        if (failure != com::S_OK) return failure;
        const auto it = values.find(std::string(key));
        // The top bit is set, so this is a failure code, and out is left as it was.
        // SdkConfigurationReads relies on both: the code must come through GetConfigString as it
        // is, and the caller's string must stay untouched.
        if (it == values.end()) return static_cast<com::HRESULT>(0x80000002u);
        out = it->second;
        return com::S_OK;
    }
};

// The fields are the type tag, an optional string and a number; the number means nothing for a
// string value.
sdk::SDKAny text(std::string s) { return {sdk::kAnyString, std::move(s), 0}; }

TEST_F(MapManagerTest, SdkVersionFromItsConfiguration)
{
    ChartHome home;
    // The tool must exist on disk, since the configuration gives only its path and the probe
    // reports no SDK when nothing is there.
    home.writeFile("sdk/s57_senc_converter", "tool");
    const std::string tool = (home.path() / "sdk" / "s57_senc_converter").string();
    struct Case {
        const char* version;
        bool toolPresent;
        int code;
    };
    // Versions 1.5.x map to 150 and up by the digit after the second dot, with text around the
    // number tolerated: "V1.5.3 build 7" gives 153. "1.5.10" gives 151 and not 160, and 2.0.1
    // gives 199. An empty version or a missing converter gives 0, the value for no SDK.
    const Case cases[] = {{"1.5.10", true, 151}, {"1.5.4", true, 154}, {"V1.5.3 build 7", true, 153}, {"1.5.2", true, 152},
                          {"1.5.0", true, 150},  {"2.0.1", true, 199}, {"", true, 0},                {"1.5.4", false, 0}};
    for (const Case& c : cases) {
        auto config = std::make_shared<FakeSdkConfig>();
        config->values["tools/s57_senc_converter"] = text(c.toolPresent ? tool : (home.path() / "none").string());
        config->values["global/version/sdk_version"] = text(c.version);
        // Only the default configuration, asked for with a null path, is served; a request with a
        // path gets null. The lambda holds its own shared pointer, so the configuration lives as
        // long as the opener does.
        sdk::setSdkConfigOpenerForTesting([config](const char* path) -> std::shared_ptr<sdk::ISDKConfiguration> {
            return path == nullptr ? config : nullptr;
        });
        ProbeEngineVersion();
        EXPECT_EQ(DavodoSdkVersion, c.code) << c.version;
    }
}

// The SDK layer's own configuration file below the program folder: present, the probe finds 1.5.4 and the
// SENC components can be made; absent, the SDK is absent.
TEST_F(MapManagerTest, SdkVersionFromTheProgramFoldersSdkIni)
{
    ChartHome home;
    // The tool lies in the program folder, not beside sdk.ini, and the file names it without a
    // folder. Code 154 below shows that it was found, since a missing tool would give 0.
    home.writeFile("import_charts", "tool");
    home.writeFile("Davodo/sdk.ini", "[config]\r\nglobal/version/sdk_version=1.5.4\r\ntools/s57_senc_converter=import_charts\r\n");
    // The reset follows each change of sdk.ini, its writing here and its removal below, so that
    // the next probe goes by the file as it now is.
    sdk::resetSdkConfigForTesting();
    ProbeEngineVersion();
    EXPECT_EQ(DavodoSdkVersion, 154);
    for (const char* cid : {"SENCBuilderCID", "SencGdbWorkspaceFactoryCID"}) {
        sdk::SDKRefPtr<sdk::ISDKComponent> component;
        EXPECT_EQ(sdk::CreateSdkComponent(cid, "ISDKComponent", component), sdk::kSdkOk) << cid;
    }

    std::filesystem::remove(home.path() / "Davodo" / "sdk.ini");
    sdk::resetSdkConfigForTesting();
    ProbeEngineVersion();
    EXPECT_EQ(DavodoSdkVersion, 0);
    sdk::SDKRefPtr<sdk::ISDKComponent> component;
    // The refusal must say that the SDK is not there at all; the same component was made a moment
    // ago while the file existed.
    EXPECT_EQ(sdk::CreateSdkComponent("SENCBuilderCID", "ISDKComponent", component), sdk::kSdkNotInitialized);
}

TEST_F(MapManagerTest, SdkConfigurationReads)
{
    // One value for each way a read can go: a string, empty, null, a string type without a string,
    // and a type that is no string. The key "missing" is left out on purpose.
    FakeSdkConfig config;
    config.values["a"] = text("value");
    config.values["empty"] = {sdk::kAnyEmpty, std::nullopt, 0};
    config.values["null"] = {sdk::kAnyNull, std::nullopt, 0};
    config.values["nullstring"] = {sdk::kAnyString, std::nullopt, 0};
    config.values["number"] = {sdk::kAnyInt32, std::nullopt, 5};
    struct Case {
        const char* key;
        com::HRESULT result;
        const char* out;
    };
    // The empty and null kinds count as successful reads of "". A number is refused with the
    // conversion error, and an unknown key passes on the code of GetValue; in both failures the
    // caller's string is not written.
    const Case cases[] = {{"a", com::S_OK, "value"},         {"empty", com::S_OK, ""},
                          {"null", com::S_OK, ""},           {"nullstring", com::S_OK, ""},
                          {"number", kSdkConversionFailed, "unchanged"}, {"missing", static_cast<com::HRESULT>(0x80000002u), "unchanged"}};
    for (const Case& c : cases) {
        // A starting text that no case stores, so a written "" can be told from an output that was
        // never touched.
        std::string out = "unchanged";
        EXPECT_EQ(GetConfigString(&config, c.key, out), c.result) << c.key;
        EXPECT_EQ(out, c.out) << c.key;
    }
    std::string out;
    EXPECT_EQ(GetConfigString(nullptr, "a", out), kSdkNullConfiguration);
    // EXPECT_THROW does not hand out the exception, so the call is repeated below for its message.
    // This line is also what fails if nothing is thrown, because the try block would then pass in
    // silence.
    EXPECT_THROW((void)GetAnyValue<std::string>(config.values["number"]), std::runtime_error);
    try {
        (void)GetAnyValue<std::string>(config.values["number"]);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unsupported any type in GetAnyValue<std::string>()");
    }
    // Without the SDK every read gives the default.
    EXPECT_EQ(ReadConfigString(nullptr, "a", "default"), "default");
}

TEST_F(MapManagerTest, QuadrantOfTable)
{
    // All nine sign pairs, as first argument, second argument, result. The four true quadrants are
    // 0 for (-,-), 1 for (-,+), 2 for (+,+) and 3 for (+,-). On an axis the point goes to 0 or 2:
    // (0,1) and (1,0) give 2, (0,-1) and (-1,0) give 0. The origin has no quadrant and gives -1.
    const std::array<std::array<int, 3>, 9> cases = {{{-1, 1, 1}, {-1, 0, 0}, {-1, -1, 0}, {1, -1, 3}, {1, 0, 2}, {1, 1, 2},
                                                      {0, 1, 2}, {0, -1, 0}, {0, 0, -1}}};
    for (const auto& c : cases) EXPECT_EQ(QuadrantOf(c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

// --- Init and UnInit -------------------------------------------------------------------------------------------

TEST_F(MapManagerTest, InitWithAnEmptyNameOpensNoDatabaseAndLogs)
{
    ChartHome home;
    // Set by hand, as no probe runs in this test; Init decides by it whether to ask for the engine
    // extension.
    ChartEngineVersion = 502;
    refuse({});
    {
        // The inner block ends this manager before the version is changed, so the second manager
        // starts on its own.
        MapManager manager;
        // Set before Init, or the "Starting" line would be lost.
        manager.SetOwnerCallback(&OwnerCapture::callback);
        ASSERT_EQ(manager.Init(""), 1);
        EXPECT_EQ(manager.initialised, 1);
        // An empty name means no database to Init, whereas AddBase("") opens the engine's current
        // one.
        EXPECT_TRUE(manager.databases.empty());
        EXPECT_NE(manager.displayCategoryLibrary, nullptr);
        EXPECT_NE(manager.tidalHLW, nullptr);
        EXPECT_TRUE(manager.streamCalculator);
        EXPECT_NE(manager.chartLegend, nullptr);
        ASSERT_EQ(manager.presentations.size(), 2u);
        EXPECT_EQ(manager.presentations[0].name, "C-Map");
        EXPECT_EQ(manager.presentations[1].name, "S52");
        EXPECT_NE(manager.presentations[1].palette, nullptr);
        EXPECT_EQ(askedFor(EngineClass::EngineExtension), 0);   // only from engine 5.03 on
        EXPECT_EQ(OwnerCapture::lines,
                  (std::vector<std::string>{"<MapManager::Init> Starting", "<MapManager::Init> Completed successfully"}));
        // Dropped here so that the comparison below sees the lines of UnInit alone.
        OwnerCapture::clear();
        manager.UnInit();
        EXPECT_EQ(manager.initialised, 0);
        EXPECT_TRUE(manager.presentations.empty());
        EXPECT_EQ(manager.presentationLibrary, nullptr);
        EXPECT_EQ(OwnerCapture::lines,
                  (std::vector<std::string>{"<MapManager::UnInit> Starting", "<MapManager::UnInit> Completed"}));
    }
    ChartEngineVersion = 503;
    MapManager later;
    ASSERT_EQ(later.Init(""), 1);
    // The count runs on from the first manager, which left it at 0, so this one question belongs
    // to the second Init.
    EXPECT_EQ(askedFor(EngineClass::EngineExtension), 1);
}

TEST_F(MapManagerTest, InitFailsAtEachRequiredObjectAndReleasesEverything)
{
    ChartHome home;
    // The engine objects without which Init must fail. They are refused one at a time, so each
    // round breaks off at a different point with a different set of objects already made.
    const std::vector<EngineClass> required = {EngineClass::DisplayCategoryLibrary, EngineClass::TidalHlw,
                                               EngineClass::StreamCalculator, EngineClass::ChartDatabase};
    for (const EngineClass c : required) {
        refuse({c});
        OwnerCapture::clear();
        MapManager manager;
        manager.SetOwnerCallback(&OwnerCapture::callback);
        // A database object is needed only when Init has a database to open, so that round alone
        // passes a name.
        EXPECT_EQ(manager.Init(c == EngineClass::ChartDatabase ? "TestBase" : ""), 0) << static_cast<int>(c);
        EXPECT_EQ(manager.initialised, 0);
        EXPECT_EQ(manager.displayCategoryLibrary, nullptr);
        EXPECT_EQ(manager.tidalHLW, nullptr);   // also when the stream calculator failed after it
        EXPECT_FALSE(manager.streamCalculator);
        EXPECT_TRUE(manager.presentations.empty());
        EXPECT_TRUE(manager.databases.empty());
        const auto& l = OwnerCapture::lines;
        // The lines are read from the end, because how many come before the failure depends on
        // where it happened. Four is the least possible: the start of Init and the three checked
        // below.
        ASSERT_GE(l.size(), 4u);
        EXPECT_EQ(l[l.size() - 3], "<MapManager::Init> Exception, starting Uninit.");
        EXPECT_EQ(l[l.size() - 2], "<MapManager::UnInit> Starting");
        EXPECT_EQ(l.back(), "<MapManager::UnInit> Completed");
    }
    // The legend is optional.
    refuse({EngineClass::ChartLegend});
    MapManager manager;
    EXPECT_EQ(manager.Init(""), 1);
    // A refused legend leaves a null pointer in a manager that is otherwise initialised, so code
    // that uses it has to test for null.
    EXPECT_EQ(manager.chartLegend, nullptr);
}

TEST_F(MapManagerTest, InitWithADatabaseNameOpensIt)
{
    ChartHome home({"TestBase"});
    MapManager manager;
    ASSERT_EQ(manager.Init("TestBase"), 1);
    ASSERT_EQ(manager.databases.size(), 1u);
    EXPECT_TRUE(manager.HasBase("TestBase"));
}

// --- databases ---------------------------------------------------------------------------------------------------

TEST_F(MapManagerTest, AddAndRemoveLogTheirStepsByteForByte)
{
    ChartHome home({"TestBase", "World"});
    MapManager manager;
    manager.SetOwnerCallback(&OwnerCapture::callback);
    ASSERT_EQ(manager.Init(""), 1);

    struct Case {
        const char* what;
        std::vector<EngineClass> refused;
        std::string name;
        int result;
        std::vector<std::string> lines;
    };
    // All cases run on one manager, so their order matters. "already open" needs the TestBase of
    // the first case. The two failed attempts on World must leave no record behind, or the last
    // case would find World open and return 0 in place of 1.
    const std::vector<Case> cases = {
        {"added", {}, "TestBase", 1,
         {"<MapManager::AddBase> Adding database (TestBase)", "<MapManager::AddBase> Database (TestBase) successfully added"}},
        {"already open", {}, "TestBase", 0, {}},
        {"unknown", {}, "Nope", 0,
         {"<MapManager::AddBase> Adding database (Nope)", "<MapManager::AddBase> Error adding database (Nope)"}},
        {"no update object", {EngineClass::UpdateObject}, "World", 0,
         {"<MapManager::AddBase> Adding database (World)", "<MapManager::AddBase> Error adding database (World)"}},
        {"no secondary interface", {EngineClass::DatabaseSecondary}, "World", 0,
         {"<MapManager::AddBase> Adding database (World)", "<MapManager::AddBase> Error adding database (World)"}},
        {"no manual-update object", {EngineClass::ManualUpdate}, "World", 1,
         {"<MapManager::AddBase> Adding database (World)",
          "<MapManager::AddBase> Failed to create ManualUpdates interface for (World).",
          "<MapManager::AddBase> Database (World) successfully added"}},
    };
    for (const Case& c : cases) {
        refuse(c.refused);
        // Needed in each round, since the lines are compared as a whole list and Init has already
        // logged its own.
        OwnerCapture::clear();
        EXPECT_EQ(manager.AddBase(c.name), c.result) << c.what;
        EXPECT_EQ(OwnerCapture::lines, c.lines) << c.what;
    }
    refuse({});
    // Without the manual-update object the plain database is drawn.
    const auto* world = std::find_if(manager.databases.begin(), manager.databases.end(), [](auto& r) { return r.name == "World"; }).base();
    // world points into the manager's list and must not be used after the removal below.
    EXPECT_EQ(world->drawDatabase, world->database);
    EXPECT_FALSE(world->drawManualUpdate);

    OwnerCapture::clear();
    EXPECT_EQ(manager.RemoveBase("World"), 1);
    // A second removal is no error but returns 0, and still logs its attempt together with the
    // reason.
    EXPECT_EQ(manager.RemoveBase("World"), 0);
    EXPECT_EQ(OwnerCapture::lines, (std::vector<std::string>{"<MapManager::RemoveBase> Removing database (World)",
                                                              "<MapManager::RemoveBase> Database (World) successfully removed",
                                                              "<MapManager::RemoveBase> Removing database (World)",
                                                              "<MapManager::RemoveBase> Database (World) not found. No bases removed."}));

    refuse({EngineClass::ManualUpdateDatabase});
    OwnerCapture::clear();
    // Here the manual-update object exists but its database interface is refused. That too is only
    // logged, between the "Adding" line and the success line, and the database is opened all the
    // same.
    EXPECT_EQ(manager.AddBase("World"), 1);
    EXPECT_EQ(OwnerCapture::lines[1], "<MapManager::AddBase> IManualUpdate->QueryInterface(IID_IGeoDatabase...  failed for (World).");

    // The current database by an empty name: logged as "default", kept under the engine's name.
    refuse({});
    // TestBase has to be closed first, since AddBase refuses a database that is already open.
    ASSERT_EQ(manager.RemoveBase("TestBase"), 1);
    OwnerCapture::clear();
    EXPECT_EQ(manager.AddBase(""), 1);
    // The real name is known only once the engine has opened the database, so the first line says
    // "default" and the second TestBase.
    EXPECT_EQ(OwnerCapture::lines, (std::vector<std::string>{"<MapManager::AddBase> Adding database (default)",
                                                              "<MapManager::AddBase> Database (TestBase) successfully added"}));
    EXPECT_TRUE(manager.HasBase("TestBase"));
    OwnerCapture::clear();
    // World is open as well at this point; the empty name takes TestBase, the database that
    // AddBase("") has just opened.
    EXPECT_EQ(manager.RemoveBase(""), 1);
    EXPECT_EQ(OwnerCapture::lines, (std::vector<std::string>{"<MapManager::RemoveBase> Removing database (default)",
                                                              "<MapManager::RemoveBase> Database (TestBase) successfully removed"}));
}

// Gives the names in list order, so one comparison checks order and content, and a failure prints
// the whole list.
std::vector<std::string> namesOf(const MapManager& m)
{
    std::vector<std::string> out;
    for (const auto& r : m.databases) out.push_back(r.name);
    return out;
}

TEST_F(MapManagerTest, DatabaseOrderLookupsAndNames)
{
    ChartHome home({"TestBase", "World", "Professional+", "(S63-GB)"});
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    EXPECT_EQ(manager.GetBaseNames(), "");
    // Placing a database into an empty list is a case of its own; World is taken out again so that
    // the order checks below start from nothing.
    ASSERT_EQ(manager.AddBase("World"), 1);   // into an empty list: appended
    ASSERT_EQ(manager.RemoveBase("World"), 1);
    ASSERT_EQ(manager.AddBase("(S63-GB)"), 1);
    ASSERT_EQ(manager.AddBase("Professional+"), 1);
    // Professional+ was added second but stands first: the position follows from the name and not
    // from the order of adding.
    EXPECT_EQ(namesOf(manager), (std::vector<std::string>{"Professional+", "(S63-GB)"}));
    ASSERT_EQ(manager.AddBase("TestBase"), 1);
    ASSERT_EQ(manager.AddBase("World"), 1);
    // World goes to the front although it was added last, and TestBase to the end.
    EXPECT_EQ(namesOf(manager), (std::vector<std::string>{"World", "Professional+", "(S63-GB)", "TestBase"}));
    // This text is sorted and does not follow the list order: "(" comes before the letters, so
    // "(S63-GB)" leads. Each name, the last one too, is followed by a semicolon.
    EXPECT_EQ(manager.GetBaseNames(), "(S63-GB);Professional+;TestBase;World;");

    chartengine::ChartDatabasePtr db;
    com::ComPtr<chartengine::UpdateObject> update;
    EXPECT_EQ(manager.GetBaseByName("", &db, nullptr), com::S_OK);   // the first open database
    EXPECT_EQ(db->Name(), "World");
    EXPECT_EQ(manager.GetBaseByName("TestBase", nullptr, &update), com::S_OK);
    EXPECT_EQ(update->GetDatabase()->Name(), "TestBase");
    // db still holds World from the lookup above, so the check below shows that a failed lookup
    // clears the output.
    EXPECT_EQ(manager.GetBaseByName("x", &db, nullptr), com::E_INVALIDARG);
    EXPECT_FALSE(db);
    // With both outputs null there is nothing to return, so even an open name gives E_POINTER;
    // either output alone may be null.
    EXPECT_EQ(manager.GetBaseByName("World", nullptr, nullptr), com::E_POINTER);
    EXPECT_EQ(manager.GetBaseByIndex(1, &db), com::S_OK);
    EXPECT_EQ(db->Name(), "Professional+");
    // Four databases are open, so 3 is the last valid index. S_FALSE is a success code in COM
    // terms, so a caller must compare with S_OK or test the pointer, which is cleared.
    EXPECT_EQ(manager.GetBaseByIndex(4, &db), com::S_FALSE);
    EXPECT_FALSE(db);
    EXPECT_EQ(manager.GetBaseByIndex(0, nullptr), com::E_POINTER);
    EXPECT_EQ(manager.ReloadBase("TestBase"), com::S_OK);
    EXPECT_EQ(manager.ReloadBase("x"), com::E_INVALIDARG);
    // The last record is TestBase, the one just reloaded; its cells must be there again.
    EXPECT_GT(manager.databases.back().drawDatabase->Cells().size(), 0u);
}

TEST_F(MapManagerTest, DatabaseNamesFromTheEngine)
{
    ChartHome home({"TestBase"});
    auto& reg = os::Registry::machine();
    (void)chartengine::RegisterChartDatabase(reg, "World", testDatabaseFolders().at("World").string(), "", 3);
    MapManager manager;
    std::string name = "unchanged", display = "unchanged";
    // Index -1 stands for the current database, here the first one registered.
    manager.GetDatabaseName(-1, &name, &display);
    EXPECT_EQ(name, "TestBase");
    EXPECT_EQ(display, "TestBase");
    manager.GetDatabaseName(1, &name, &display);
    EXPECT_EQ(name, "World");
    // The trailing 3 given at registration appears in the display name only; the plain name stays
    // usable for AddBase.
    EXPECT_EQ(display, "World [3]");
    // Set back first, so the next call shows that an index out of range writes neither output.
    name = display = "unchanged";
    manager.GetDatabaseName(7, &name, &display);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(display, "unchanged");
    refuse({EngineClass::DatabaseManager});
    // A null display pointer is allowed. Index 0 is valid, so it is the refused engine that leaves
    // the name unwritten.
    manager.GetDatabaseName(0, &name, nullptr);
    EXPECT_EQ(name, "unchanged");
}

TEST_F(MapManagerTest, SuspendAndResumeTheDatabases)
{
    ChartHome home({"TestBase", "World"});
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    ASSERT_EQ(manager.AddBase("TestBase"), 1);
    ASSERT_EQ(manager.AddBase("World"), 1);
    // 0 is what suspendReason holds while nothing is suspended, so it cannot be a reason; 4 lies
    // above the accepted range. Neither call may change the state.
    EXPECT_EQ(manager.SuspendDatabases(0), com::E_INVALIDARG);
    EXPECT_EQ(manager.SuspendDatabases(4), com::E_INVALIDARG);
    EXPECT_EQ(manager.suspendReason, 0);

    EXPECT_EQ(manager.SuspendDatabases(2), com::S_OK);
    EXPECT_EQ(manager.suspendReason, 2);
    EXPECT_TRUE(manager.databases.empty());
    // The names are kept in list order, so that resuming can bring the same order back.
    EXPECT_EQ(manager.suspendedDatabases, (std::vector<std::string>{"World", "TestBase"}));
    // A second suspension for the same reason succeeds and keeps the names, although the list of
    // open databases is already empty.
    EXPECT_EQ(manager.SuspendDatabases(2), com::S_OK);
    // While suspended, AddBase answers 1 without opening anything, so a 1 does not prove that the
    // database is in the list. A name already remembered is not entered twice.
    EXPECT_EQ(manager.AddBase("World"), 1);   // only remembered
    EXPECT_EQ(manager.AddBase("World"), 1);
    EXPECT_EQ(manager.suspendedDatabases, (std::vector<std::string>{"World", "TestBase"}));
    EXPECT_TRUE(manager.databases.empty());

    EXPECT_EQ(manager.ResumeDatabases(), com::S_OK);
    EXPECT_EQ(manager.suspendReason, 0);
    EXPECT_TRUE(manager.suspendedDatabases.empty());
    EXPECT_EQ(namesOf(manager), (std::vector<std::string>{"World", "TestBase"}));

    // A name that cannot be opened again makes the result 1.
    manager.suspendReason = 1;
    // Set directly, because a name the engine does not know can never be open and so never gets
    // here by suspending open databases.
    manager.suspendedDatabases = {"Nope"};
    EXPECT_EQ(manager.ResumeDatabases(), com::S_FALSE);
}

// Stands in for the route engine and writes down the calls that matter. The manager owns and
// deletes it, so the record is kept outside.
struct FakeRouteEngine : RouteEngineClient {
    std::string setting;
    // Points to the test's own list, which outlives the engine. There is no default: the factory
    // must set it before handing the object out.
    std::vector<std::string>* calls;
    std::string ReadDatabaseSetting() const override { return setting; }
    com::HRESULT Initialize(chartengine::ChartDatabase* db) override {
        calls->push_back("Initialize " + db->Name());
        return com::S_OK;
    }
    void Shutdown() override { calls->push_back("Shutdown"); }
};

TEST_F(MapManagerTest, TheRouteEngineFollowsItsDatabaseAndTidePortsStayWithoutViews)
{
    ChartHome home({"TestBase", "Professional+", "World"});
    std::vector<std::string> calls;
    // Installed before the manager is made, because the constructor already asks for the route
    // engine; the instance is there before Init. calls is captured by reference and is declared
    // first, so it outlives both managers.
    SetCRoutesManagerFactory([&calls] {
        auto e = std::make_unique<FakeRouteEngine>();
        e->calls = &calls;
        return e;
    });
    {
        MapManager manager;
        ASSERT_NE(CRoutesManagerInstance(), nullptr);
        manager.SetOwnerCallback(&OwnerCapture::callback);
        ASSERT_EQ(manager.Init(""), 1);
        // An empty setting leaves the choice to the manager, which then starts the engine with
        // Professional+.
        EXPECT_EQ(manager.routeEngineDatabase, "");
        ASSERT_EQ(manager.AddBase("World"), 1);
        ASSERT_EQ(manager.AddBase("Professional+"), 1);
        // World was opened first and started nothing; a single entry shows that only Professional+
        // did.
        EXPECT_EQ(calls, (std::vector<std::string>{"Initialize Professional+"}));
        EXPECT_EQ(OwnerCapture::progress, (std::vector<std::string>{"C-Routes Info"}));

        // Without a registered view the removal leaves the route engine and the tide ports as they are.
        manager.tidePorts = {TMapTidePort{{7, 7}, {}, 0}};
        // Ties the made-up port to the database that is removed next. The checks show that the
        // name alone does not clear the ports; a registered view is needed too.
        manager.tideDatabase = "Professional+";
        manager.tideDataAvailable = true;
        ASSERT_EQ(manager.RemoveBase("Professional+"), 1);
        // Still just the Initialize from before, so no Shutdown was called.
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(manager.tidePorts.size(), 1u);

        // With a view: the route engine is shut down, the tide ports of the database go, piracy is hidden.
        ASSERT_EQ(manager.AddBase("Professional+"), 1);
        FakeWindow window;
        MapView view;
        ASSERT_EQ(view.Init(&window, 27), 1);
        ASSERT_EQ(manager.AddView(&view, nullptr), 1);
        view.piracyShown = true;
        ASSERT_EQ(manager.RemoveBase("Professional+"), 1);
        // Only the last call is looked at, so it does not matter here whether adding the database
        // again initialised the engine a second time.
        EXPECT_EQ(calls.back(), "Shutdown");
        EXPECT_TRUE(manager.tidePorts.empty());
        EXPECT_FALSE(manager.tideDataAvailable);
        EXPECT_EQ(manager.tideDatabase, "");
        EXPECT_FALSE(view.piracyShown);
        // The information overlay's database hides the overlay of the main view.
        SetMainChartView(&view);
        view.aioShown = true;
        // World is not the overlay's database, so the overlay stays. The next test removes
        // "(S63-GB)", the name that does hide it.
        ASSERT_EQ(manager.RemoveBase("World"), 1);
        EXPECT_TRUE(view.aioShown);
        // The view was declared after the manager and is destroyed before it, so it is detached
        // first, and the global pointer to it is cleared as well.
        manager.RemoveView(27);
        view.UnInit();
        SetMainChartView(nullptr);
    }
    EXPECT_EQ(CRoutesManagerInstance(), nullptr);   // deleted with the manager

    // A configured route-engine database drives it instead.
    calls.clear();
    SetCRoutesManagerFactory([&calls] {
        auto e = std::make_unique<FakeRouteEngine>();
        e->calls = &calls;
        e->setting = "World";
        return e;
    });
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    // The setting is read during Init, before any database is opened.
    EXPECT_EQ(manager.routeEngineDatabase, "World");
    ASSERT_EQ(manager.AddBase("Professional+"), 1);
    ASSERT_EQ(manager.AddBase("World"), 1);
    // Professional+ was opened first but no longer starts the engine: a configured name replaces
    // the built-in choice and does not add to it.
    EXPECT_EQ(calls, (std::vector<std::string>{"Initialize World"}));
}

TEST_F(MapManagerTest, TheInformationOverlayDatabaseHidesTheOverlay)
{
    ChartHome home({"(S63-GB)"});
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    ASSERT_EQ(manager.AddBase("(S63-GB)"), 1);
    // Neither initialised nor added to the manager: being set as the main chart view is enough for
    // the overlay to be hidden, unlike the tide ports of the previous test.
    MapView main;
    main.aioShown = true;
    SetMainChartView(&main);
    ASSERT_EQ(manager.RemoveBase("(S63-GB)"), 1);
    EXPECT_FALSE(main.aioShown);
    SetMainChartView(nullptr);
}

// --- presentations and palettes ----------------------------------------------------------------------------------

TEST_F(MapManagerTest, PresentationsOfTopics)
{
    ChartHome home;
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    ASSERT_EQ(manager.presentations.size(), 2u);
    // Loading the same topic again adds nothing; an unknown name is skipped.
    os::Registry::machine().writeString(std::string(kTopicsKey) + kDefaultTopic.toString() + "\\Pres\\Unknown", "Name", "Unknown");
    // Both known names are loaded already and "Unknown" cannot be made, so nothing is added and
    // the result is an error, not S_OK.
    EXPECT_EQ(manager.LoadPresentations(kDefaultTopic, false), com::E_INVALIDARG);
    EXPECT_EQ(manager.presentations.size(), 2u);

    // Another topic with a presentation of the same name: two records, the first found by name.
    const com::Guid other = *com::Guid::parse("{11111111-2222-3333-4444-555555555555}");
    os::Registry::machine().writeString(std::string(kTopicsKey) + other.toString() + "\\Pres\\C-Map", "Name", "C-Map");
    EXPECT_EQ(manager.LoadPresentations(other, false), com::S_OK);
    ASSERT_EQ(manager.presentations.size(), 3u);
    com::ComPtr<chartengine::Presentation> found;
    ASSERT_EQ(manager.GetPresentationByName("C-Map", &found), com::S_OK);
    // Lookup by name goes through the records in order, so the presentation that Init loaded hides
    // the later one of the other topic.
    EXPECT_EQ(found, manager.presentations[0].presentation);
    // An empty name and a null output are wrong arguments; a proper name that is not loaded gives
    // E_NOINTERFACE, so a caller can tell the two apart.
    EXPECT_EQ(manager.GetPresentationByName("", &found), com::E_INVALIDARG);
    EXPECT_EQ(manager.GetPresentationByName("C-Map", nullptr), com::E_INVALIDARG);
    EXPECT_EQ(manager.GetPresentationByName("X", &found), com::E_NOINTERFACE);

    ChartPalette palette;
    EXPECT_EQ(manager.GetPresentationPalette(found.get(), nullptr), com::E_POINTER);
    EXPECT_EQ(manager.GetPresentationPalette(nullptr, &palette), com::E_INVALIDARG);
    EXPECT_EQ(manager.GetPresentationPalette(found.get(), &palette), com::S_OK);
    // Pointers are compared: the caller gets the record's own palette, not a copy of it.
    EXPECT_EQ(palette, manager.presentations[0].palette);
}

TEST_F(MapManagerTest, S52IsEnsuredAfterAnotherTopic)
{
    ChartHome home({}, false);
    MapManager manager;
    const com::Guid other = *com::Guid::parse("{11111111-2222-3333-4444-555555555555}");
    os::Registry::machine().writeString(std::string(kTopicsKey) + other.toString() + "\\Pres\\CSI", "Name", "CSI");
    // Only "C-Map" can be made: it stands under the name "S52".
    chartengine::setEngineCreateHookForTesting([](EngineClass c, std::string_view detail) {
        // refuse() goes by class alone. Here one presentation must fail and the others succeed, so
        // the hook looks at the detail, which carries the presentation's name.
        return !(c == EngineClass::Presentation && detail == "S52");
    });
    EXPECT_EQ(manager.LoadPresentations(other, false), com::S_OK);
    // One record for the "CSI" of the requested topic and one for S52, which is added although
    // that topic does not list it.
    ASSERT_EQ(manager.presentations.size(), 2u);
    EXPECT_EQ(manager.presentations[1].name, "S52");
    // The record name is what lookups go by, while the engine object behind it is C-Map. The topic
    // is the default one and not the topic that was asked for.
    EXPECT_EQ(manager.presentations[1].presentation->GetName(), "C-Map");
    EXPECT_EQ(manager.presentations[1].topicId, kDefaultTopic);

    // Without any presentation key the reload loads nothing.
    MapManager empty;
    EXPECT_EQ(empty.ReloadPresentations(), com::OLE_E_BLANK);
    EXPECT_TRUE(empty.presentations.empty());
    refuse({EngineClass::PresentationLibrary});
    MapManager noLibrary;
    EXPECT_EQ(noLibrary.ReloadPresentations(), com::S_FALSE);
    EXPECT_EQ(noLibrary.EnsureS52Presentation(), com::E_NOINTERFACE);
}

TEST_F(MapManagerTest, PaletteTypesAndProductPalette)
{
    ChartHome home;
    MapManager none;
    EXPECT_EQ(none.SetPaletteType(7, true), com::S_FALSE);   // nothing loaded: 1 whatever the type

    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    // Once presentations are loaded the type is checked: 4 is accepted below, 5 is refused, and
    // the stored type stays 0.
    EXPECT_EQ(manager.SetPaletteType(5, true), com::E_INVALIDARG);
    EXPECT_EQ(manager.paletteType, 0);
    // A shared pointer to the present palette, so its colours can still be compared after the
    // change.
    const ChartPalette before = manager.presentations[0].palette;
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->size(), kChartPaletteEntries);
    // Every presentation has its own copy of the one palette.
    EXPECT_NE(manager.presentations[0].palette, manager.presentations[1].palette);
    EXPECT_EQ(*manager.presentations[0].palette, *manager.presentations[1].palette);

    ASSERT_EQ(manager.SetPaletteType(4, true), com::S_OK);
    EXPECT_EQ(manager.paletteType, 4);
    // The contents differ, which also proves that a new palette object was made: had the old one
    // been refilled, before would show the new colours too.
    EXPECT_NE(*manager.presentations[0].palette, *before);
    // The type must reach the engine's presentation as well as the manager; 4 is Night.
    EXPECT_EQ(manager.presentations[1].presentation->GetPaletteType(), chartengine::PaletteType::Night);

    const ChartPalette night = manager.presentations[0].palette;
    manager.UseProductPalette(false);   // already so: nothing happens
    EXPECT_EQ(manager.presentations[0].palette, night);
    manager.UseProductPalette(true);
    // A pointer comparison: it shows that the palette was rebuilt, whether or not the colours
    // differ.
    EXPECT_NE(manager.presentations[0].palette, night);
    EXPECT_EQ(manager.PaletteFilePath().filename(), "Orveld.pal");
    manager.paletteFile = "Color\\Mine.pal";
    // The name is stored with a backslash. On a POSIX host that is an ordinary character of a file
    // name, so getting just "Mine.pal" requires the manager to turn it into a path separator.
    EXPECT_EQ(manager.PaletteFilePath().filename(), "Mine.pal");
}

TEST_F(MapManagerTest, PaletteFromAPaletteFileWithoutTheLibraryLoader)
{
    ChartHome home;
    home.writeFile("Color/Standard.pal",
                   "[S52]\r\nColors=4\r\nStartIndex=0\r\nDay Bright=RGB(255,0,0);FF0000;RGB(255,0);FFFFFF\r\n"
                   "[C-Map]\r\nColors=2\r\nDay Bright=RGB(255,0,0);00FF00\r\n");
    // Without the loader the manager has to read the palette file itself, which is the path under
    // test.
    refuse({EngineClass::PaletteLoader});
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);   // C-Map first, then S52
    // Colour values hold red in the low byte. RGB(255,0,0) becomes 0x0000FF, while the plain hex
    // item FF0000 is taken as the value 0xFF0000, which is blue.
    const ChartPalette& p = manager.presentations[0].palette;
    ASSERT_NE(p, nullptr);
    // C-Map: red, green. S52: red (shared), blue, black for the incomplete item (kept off 0), white kept off FFFFFF.
    EXPECT_EQ((std::vector<chartengine::ColorRef>(p->begin(), p->begin() + 5)),
              (std::vector<chartengine::ColorRef>{0x0000FF, 0x00FF00, 0xFF0000, 0x010101, 0xE0E0E0}));
    EXPECT_EQ((*p)[5], 0u);   // unfilled entries are black
    // Maps each presentation's own colour number to an entry of the common palette. C-Map fills
    // entries 0 and 1. The first S52 colour, red, is found again at 0; its other three are new and
    // go to 2, 3 and 4.
    EXPECT_EQ(manager.presentations[1].presentation->colourMap(), (std::vector<std::uint16_t>{0, 2, 3, 4}));
    EXPECT_EQ(manager.presentations[0].presentation->colourMap(), (std::vector<std::uint16_t>{0, 1}));
}

TEST_F(MapManagerTest, PresentationColoursFromItsOwnPaletteFileAndTable)
{
    ChartHome home;
    home.writeFile("Pres/S52.pal", "[S52]\r\nColors=1\r\nDusk=123456\r\n");
    // The presentation made below has a null topic, yet its Path is found under this topic's key.
    const std::string key = std::string(kTopicsKey) + "{4c0d7c80-be95-11d2-8d71-008048c219d3}\\Pres\\S52";
    os::Registry::machine().writeString(key, "Path", (home.path() / "Pres").string());
    auto s52 = com::makeComObject<chartengine::Presentation>(com::Guid{}, "S52", 3779.5, 3779.5);   // null topic
    symb_palette_t record;
    // Type 3 is Dusk, matching the line written to S52.pal. The common palette file named next
    // does not exist, so the colours can come only from the presentation's own file or table.
    record.type = 3;
    record.paletteFile = home.path() / "Color" / "none.pal";
    std::vector<chartengine::tagCMColorEntry> entries;
    ASSERT_EQ(LoadPresentationColours(record, s52.get(), entries), com::S_OK);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].colour, 0x123456u);

    // Without a palette file of its own: the presentation's own 63 colours of the type.
    auto cmap = com::makeComObject<chartengine::Presentation>(kDefaultTopic, "C-Map", 3779.5, 3779.5);
    // Emptied so that the 63 counts what this call delivers and nothing from the call before.
    entries.clear();
    ASSERT_EQ(LoadPresentationColours(record, cmap.get(), entries), com::S_OK);
    ASSERT_EQ(entries.size(), 63u);
    EXPECT_EQ(entries[21].colour, chartengine::standardColours(chartengine::PaletteType::Dusk)[21]);
    EXPECT_EQ(LoadPresentationColours(record, nullptr, entries), com::OLE_E_BLANK);
    // The two functions answer a null presentation differently: OLE_E_BLANK from loading the
    // colours, E_INVALIDARG from building the palette.
    EXPECT_EQ(BuildPresentationPalette(record, nullptr), com::E_INVALIDARG);
    // Some presentations have no colours in some palette types.
    auto csi = com::makeComObject<chartengine::Presentation>(kDefaultTopic, "CSI", 3779.5, 3779.5);
    EXPECT_EQ(BuildPresentationPalette(record, csi.get()), com::E_FAIL);
    record.type = 4;
    auto test = com::makeComObject<chartengine::Presentation>(kDefaultTopic, "TestS52", 3779.5, 3779.5);
    EXPECT_EQ(BuildPresentationPalette(record, test.get()), com::E_FAIL);
}

TEST_F(MapManagerTest, ColoursBeyondAFullPaletteTakeTheNearestEntry)
{
    symb_palette_t record;
    record.type = 0;
    for (std::size_t i = 0; i < kChartPaletteEntries; ++i) {
        // Greys spread over the range, none equal to a standard colour.
        const auto v = static_cast<std::uint8_t>(i / 4);
        // Every fourth entry, where i % 4 is 1, gets full green, so the search for the nearest
        // colour meets more than greys.
        record.logical[i] = {v, static_cast<std::uint8_t>(i % 4 == 1 ? 255 : v), v, 1};
    }
    // A count equal to the size leaves no room to append, so each of the 63 colours has to be
    // mapped to an entry that already exists.
    record.count = static_cast<std::int32_t>(kChartPaletteEntries);
    auto s52 = com::makeComObject<chartengine::Presentation>(kDefaultTopic, "S52", 3779.5, 3779.5);
    ASSERT_EQ(BuildPresentationPalette(record, s52.get()), com::S_OK);
    const auto& map = s52->colourMap();
    ASSERT_EQ(map.size(), 63u);
    const auto standard = chartengine::standardColours(chartengine::PaletteType::DayBright);
    for (std::size_t t = 0; t < 63; ++t) {
        // White and black are replaced before the search, as they are when a palette is filled:
        // 0xFFFFFF becomes 0xE0E0E0 and 0 becomes 0x010101. Searching for the raw colours could
        // name a different entry.
        const chartengine::ColorRef want = standard[t] == 0xFFFFFF ? 0xE0E0E0 : standard[t] == 0 ? 0x010101 : standard[t];
        EXPECT_EQ(map[t], NearestPaletteIndex(*record.palette, want)) << t;
        EXPECT_NE(map[t], 0) << t;   // never the silent index 0 of a colour that found no entry
    }
}

// Answers with a prepared table and records what it is asked, so the test sees both the colours
// and the flags the manager passes on.
struct FakeCalibrator : ColourCalibrator {
    std::vector<tagCALCOLOR> table;
    int result = 0;
    std::vector<int> int1Flags;
    std::vector<std::string> written;
    int GetCalibratedTable(int, std::vector<tagCALCOLOR>& out, int int1) override
    {
        int1Flags.push_back(int1);
        out = table;
        return result;
    }
    void WriteCalibratedPalettes(const std::string& file, const std::string&, const std::vector<const chartengine::Presentation*>& p,
                                 int flag) override
    {
        // Recorded as file name, flag and number of presentations. The folder is cut off, because
        // the program folder is a temporary one.
        written.push_back(std::filesystem::path(file).filename().string() + ":" + std::to_string(flag) + ":" +
                          std::to_string(p.size()));
    }
};

TEST_F(MapManagerTest, CalibratedColoursAndPaletteFiles)
{
    ChartHome home;
    MapManager manager;
    // Filled beforehand with more entries than a result has, so an emptied list and the later size
    // of 20 both show that the old content is gone.
    std::vector<chartengine::ColorRef> colours(25, 7);
    EXPECT_FALSE(manager.GetCalibratedColours(1, &colours, 0));   // no calibrator
    EXPECT_TRUE(colours.empty());

    FakeCalibrator calibrator;
    SetChartColourCalibrator(&calibrator);
    colours.assign(25, 7);
    // The calibrator reports no error here; an empty table alone makes the call fail and empties
    // the list.
    EXPECT_FALSE(manager.GetCalibratedColours(1, &colours, 0));   // empty table
    EXPECT_TRUE(colours.empty());
    calibrator.table = {{5, 0x123456}};
    // One table entry is enough for success, and the result has its full 20 colours whatever the
    // table's length.
    ASSERT_TRUE(manager.GetCalibratedColours(1, &colours, 1));
    EXPECT_EQ(colours.size(), 20u);
    // The manager passes the opposite of its own argument: the call with 0 arrived as 1, the call
    // with 1 as 0. The very first call left no entry, as no calibrator was set.
    EXPECT_EQ(calibrator.int1Flags, (std::vector<int>{1, 0}));
    // Entries 18 and 19 repeat entries 7 and 15.
    EXPECT_EQ(colours[7], colours[18]);
    EXPECT_EQ(colours[15], colours[19]);

    // The calibrated palette files are rewritten on every reload: standard first, then the product one.
    ASSERT_EQ(manager.Init(""), 1);
    // Flag 0 goes with the standard file and 1 with the product's; the 2 is the number of
    // presentations Init loaded, C-Map and S52.
    EXPECT_EQ(calibrator.written, (std::vector<std::string>{"Standard.pal:0:2", "Orveld.pal:1:2"}));
}

// --- display-level queries -------------------------------------------------------------------------------------

bool hasCondition(const std::vector<chartengine::QueryCondition>& list, int code, int mask, int priority)
{
    return std::any_of(list.begin(), list.end(), [&](const chartengine::QueryCondition& c) {
        return c.classCode == code && c.mask == mask && c.priority == priority && c.reserved == 0;
    });
}
// Counts every condition of a class whatever its mask, which catches extra entries that
// hasCondition would not notice.
int countClass(const std::vector<chartengine::QueryCondition>& list, int code)
{
    return static_cast<int>(std::count_if(list.begin(), list.end(), [code](auto& c) { return c.classCode == code; }));
}

TEST_F(MapManagerTest, DisplayQueriesFromTheBuiltInTable)
{
    EXPECT_EQ(BuiltInLevelTable().size(), 182u);
    EXPECT_EQ(BuiltInLevelTable().front().classCode, 53355);
    ChartHome home({"TestBase"});
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    ASSERT_EQ(manager.AddBase("TestBase"), 1);
    // A reference into the manager's list, usable because nothing is added or removed in the rest
    // of this test.
    TMapGeoDatabase& record = manager.databases.front();
    for (int level = 0; level < 3; ++level) {
        ASSERT_NE(record.levelQueries[level], nullptr);
        const auto& list = record.levelQueries[level]->Conditions();
        EXPECT_TRUE(hasCondition(list, 129, 64, 20)) << level;   // soundings only as 3-D points
        EXPECT_EQ(countClass(list, 129), 1) << level;
        EXPECT_EQ(countClass(list, 402), 0) << level;
        EXPECT_TRUE(hasCondition(list, 400, 1, 28)) << level;
        EXPECT_TRUE(hasCondition(list, 401, 1, 28)) << level;
        // The conditions keep the order of the table, whose first entry has this class.
        EXPECT_EQ(list.front().classCode, 53355) << level;
    }
    // Level 1 entries are in lists 1 and 2 only; level 2 in list 2 only.
    EXPECT_FALSE(hasCondition(record.levelQueries[0]->Conditions(), 75, 2, 28));
    EXPECT_TRUE(hasCondition(record.levelQueries[1]->Conditions(), 75, 2, 28));
    EXPECT_FALSE(hasCondition(record.levelQueries[1]->Conditions(), 10, 4, 15));
    EXPECT_TRUE(hasCondition(record.levelQueries[2]->Conditions(), 10, 4, 15));
    EXPECT_EQ(record.lightsQuery->Conditions().size(), 2u);
    ASSERT_EQ(record.dangerQuery->Conditions().size(), 9u);
    EXPECT_TRUE(hasCondition(record.dangerQuery->Conditions(), 159, 2, 1));
    // The place in the list is checked too, so the order of the nine conditions is fixed.
    EXPECT_EQ(record.dangerQuery->Conditions()[3].mask, 64);

    // AddBase has already built the queries of this record; a second build is refused and does not
    // replace them.
    EXPECT_EQ(manager.BuildDisplayQueries(record), com::E_ALREADY_INITIALIZED);
    TMapGeoDatabase empty;
    // A record without a draw database has nothing to make queries from.
    EXPECT_EQ(manager.BuildDisplayQueries(empty), com::OLE_E_BLANK);
    // A query the engine refuses is left null; the others are still made.
    TMapGeoDatabase refused;
    // Has the draw database but no queries yet, so it gets past both refusals above and reaches
    // the engine.
    refused.drawDatabase = record.drawDatabase;
    refuse({EngineClass::Query});
    // The result is S_OK although not one query was made, so users of these pointers must test
    // each for null.
    EXPECT_EQ(manager.BuildDisplayQueries(refused), com::S_OK);
    EXPECT_EQ(refused.levelQueries[0], nullptr);
    EXPECT_EQ(refused.dangerQuery, nullptr);
}

TEST_F(MapManagerTest, DisplayQueriesFromAPageFile)
{
    ChartHome home({"TestBase"});
    const std::string topic = kDefaultTopic.toString();
    std::string lower = topic;
    // The cast to unsigned char is needed, since std::tolower is undefined for negative values.
    // The changed text must still differ from the topic for a.pri to be passed over.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    home.writeFile("Pages/a.pri", "[DESCRIPTION]\r\nTopicID=" + lower + "\r\n[42]\r\nArea=0 1\r\n");   // wrong case: unused
    // The keys stand for the masks 2 for Point, 4 for Line, 8 for Area and 64 for 3DPoints. Each
    // value is a level and a priority; this file uses space, comma, bar and semicolon between
    // them.
    home.writeFile("Pages/b.pri", "[DESCRIPTION]\r\nTopicID=" + topic +
                                      "\r\n[42]\r\nLine=2 14\r\n[43]\r\nLine=x y\r\nArea=5 3\r\nPoint=1\r\n"
                                      "[129]\r\n3DPoints=0,20\r\nPoint=1|4\r\n[75]\r\nPoint=1;27\r\n");
    // Has to be in the registry before AddBase, which builds the queries from these pages.
    os::Registry::machine().writeString(std::string(kTopicsKey) + topic + "\\Pages", "Path", (home.path() / "Pages").string());
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    ASSERT_EQ(manager.AddBase("TestBase"), 1);
    const auto& r = manager.databases.front();
    const auto& l0 = r.levelQueries[0]->Conditions();
    const auto& l1 = r.levelQueries[1]->Conditions();
    const auto& l2 = r.levelQueries[2]->Conditions();
    // 42: only the line entry, in list 2.
    EXPECT_EQ(countClass(l0, 42), 0);
    EXPECT_EQ(countClass(l1, 42), 0);
    // The single entry of b.pri. Had a.pri been read as well, its Area=0 1 would put class 42 into
    // all three lists.
    EXPECT_EQ(countClass(l2, 42), 1);
    EXPECT_TRUE(hasCondition(l2, 42, 4, 14));
    // 43: no usable key: all four kinds at level 0 with the default priorities.
    for (const auto& list : {l0, l1, l2}) {
        // Each key of class 43 fails in its own way: "x y" are no numbers, level 5 is above 2, and
        // "1" has no priority. The defaults are then 28 for points, 18 for lines, 9 for areas and
        // 20 for 3-D points.
        EXPECT_TRUE(hasCondition(list, 43, 2, 28));
        EXPECT_TRUE(hasCondition(list, 43, 4, 18));
        EXPECT_TRUE(hasCondition(list, 43, 8, 9));
        EXPECT_TRUE(hasCondition(list, 43, 64, 20));
    }
    EXPECT_TRUE(hasCondition(l0, 129, 64, 20));
    // Level 1 means from list 1 on: the plain point of class 129 is in list 1 but not in list 0,
    // while its 3-D points at level 0 are in list 0 as well.
    EXPECT_TRUE(hasCondition(l1, 129, 2, 4));
    EXPECT_FALSE(hasCondition(l0, 129, 2, 4));
    EXPECT_TRUE(hasCondition(l1, 75, 2, 27));
    EXPECT_EQ(countClass(l2, 400), 4);   // a class the file does not name: all kinds at level 0, no built-in entry

    // LoadDisplayPages is called directly on a new record, so its own error codes can be seen.
    TMapGeoDatabase again;
    again.drawDatabase = r.drawDatabase;
    refuse({EngineClass::Dictionary});
    EXPECT_EQ(manager.LoadDisplayPages(again), com::E_NOINTERFACE);
    refuse({});
    os::Registry::machine().writeString(std::string(kTopicsKey) + topic + "\\Pages", "Path", (home.path() / "None").string());
    EXPECT_EQ(manager.LoadDisplayPages(again), com::E_FAIL);
}

TEST_F(MapManagerTest, PageValuesTable)
{
    struct Case {
        const char* value;
        std::optional<std::pair<int, int>> parsed;
    };
    // Valid is a level from 0 to 2, one separator and a priority, with nothing after it. "3 1" and
    // "-1 5" fail on the level and "1 2x" on the trailing letter, but "2 -3" passes: the priority
    // has no lower bound at 0.
    const Case cases[] = {{"1 24", std::pair{1, 24}}, {"2,14", std::pair{2, 14}}, {"0;9", std::pair{0, 9}},
                          {"0|20", std::pair{0, 20}}, {"3 1", std::nullopt},       {"-1 5", std::nullopt},
                          {"1", std::nullopt},        {"1 ", std::nullopt},        {"a b", std::nullopt},
                          {"1 2x", std::nullopt},     {"", std::nullopt},          {"2 -3", std::pair{2, -3}}};
    for (const Case& c : cases) EXPECT_EQ(ParsePageValue(c.value), c.parsed) << c.value;
}

// --- display categories ------------------------------------------------------------------------------------------

class CategoryTest : public MapManagerTest {
protected:
    // The base reset comes first, as it would otherwise undo what is set up here. A failed ASSERT
    // in SetUp makes gtest skip the test body, so the tests can rely on an open database and an
    // attached view.
    void SetUp() override
    {
        MapManagerTest::SetUp();
        // Made here and not as a plain member, because members are built before SetUp and so
        // before the reset.
        home = std::make_unique<ChartHome>(std::vector<std::string>{"TestBase"});
        ASSERT_EQ(manager.Init(""), 1);
        ASSERT_EQ(manager.AddBase("TestBase"), 1);
        ASSERT_EQ(view.Init(&window, 27), 1);
        ASSERT_EQ(manager.AddView(&view, nullptr), 1);
    }
    void TearDown() override
    {
        // Undone in reverse: the manager lets go of the view before the view is closed, and the
        // global reset comes last.
        manager.RemoveView(27);
        view.UnInit();
        MapManagerTest::TearDown();
    }
    [[nodiscard]] int property10() const
    {
        com::Variant v;
        (void)view.GetViewProperty(10, &v);
        // -99 is no value a test expects, so a property that is missing or not a number cannot
        // pass for a category.
        return v.toInt32().value_or(-99);
    }
    // Members are destroyed in reverse order, so the program folder goes last, after the manager
    // with its open databases, and the view goes before its window.
    std::unique_ptr<ChartHome> home;
    MapManager manager;
    FakeWindow window;
    MapView view;
};

TEST_F(CategoryTest, StandardAndNamedCategories)
{
    ChartEngineVersion = 502;
    struct Case {
        int category;
        const char* name;
        com::HRESULT result;
        int stored;
        int property;
    };
    // Naming a standard category under 3 counts as that category: "S52 Base" is stored as 0 and
    // reported as 0. An own name is stored as 2 but reported as 3. Category 4 is refused, so its
    // last two values are not looked at.
    const Case cases[] = {{0, "", com::S_OK, 0, 0},        {1, "", com::S_OK, 1, 1},        {2, "", com::S_OK, 2, 2},
                          {3, "S52 Base", com::S_OK, 0, 0}, {3, "My Own", com::S_OK, 2, 3}, {4, "", com::E_INVALIDARG, -1, -1}};
    for (const Case& c : cases) {
        // Set to a value no case stores, so a category left from the round before cannot pass for
        // a new one.
        manager.displayCategory = -1;
        EXPECT_EQ(manager.PutDisplay(&view, c.category, c.name), c.result) << c.category << c.name;
        if (c.result != com::S_OK) continue;
        EXPECT_EQ(manager.displayCategory, c.stored) << c.name;
        EXPECT_EQ(property10(), c.property) << c.name;
        ASSERT_TRUE(view.drawCatalogue);
        EXPECT_EQ(view.drawCatalogue->Name(), c.category == 3 ? c.name : manager.displayCategoryNames[c.category]);
        // From version 5.02 on the category object does the selecting, and the filter inside the
        // view must stay off.
        EXPECT_FALSE(view.overrideFilterOn);
    }
    EXPECT_EQ(manager.ApplyDisplayCategory(nullptr, "S52 Base"), com::E_INVALIDARG);
    MapManager closed;
    EXPECT_EQ(closed.ApplyDisplayCategory(&view, "S52 Base"), com::OLE_E_BLANK);
}

TEST_F(CategoryTest, OldEnginesApplyTheOverridesInTheViewsFilter)
{
    // Below 502, so category 2 takes the older way: the view's filter is switched on and no
    // catalogue is attached, while property 10 still reports 2.
    ChartEngineVersion = 402;
    manager.displayCategoryLibrary.reset();   // never asked for "S52 Other" below version 5.02
    EXPECT_EQ(manager.PutDisplay(&view, 2, ""), com::S_OK);
    EXPECT_TRUE(view.overrideFilterOn);
    EXPECT_FALSE(view.drawCatalogue);
    EXPECT_EQ(property10(), 2);
    EXPECT_EQ(manager.PutDisplay(&view, 0, ""), com::E_INVALIDARG);   // base still needs the library
}

TEST_F(CategoryTest, AnEmptyNameFallsBackOnce)
{
    ChartEngineVersion = 502;
    const int bracketsBefore = view.updateCount;
    EXPECT_EQ(manager.ApplyDisplayCategory(&view, ""), com::S_FALSE);
    // The view's update counter is back where it was, so an update opened during the call was
    // closed again, also on this way out with S_FALSE.
    EXPECT_EQ(view.updateCount, bracketsBefore);
}

TEST_F(CategoryTest, OverridesGoIntoThePrivateCategory)
{
    ChartEngineVersion = 502;
    ClassOverrideTable table;
    // ClassOverrideEntry gives a reference into the table: -1 hides a class and 1 shows it,
    // whatever the category says.
    ClassOverrideEntry(table, 75) = -1;    // LIGHTS hidden
    ClassOverrideEntry(table, 159) = 1;    // WRECKS shown
    view.classOverrides = table;
    ASSERT_EQ(manager.PutDisplay(&view, 1, ""), com::S_OK);
    ASSERT_TRUE(view.drawCatalogue);
    // The name ends in the view's id, 27. Overrides need a category of their own because the
    // standard ones are read-only, as the next test shows.
    EXPECT_EQ(view.drawCatalogue->Name(), "Pradu Current 27");
    EXPECT_FALSE(view.drawCatalogue->IsClassDrawn(75));
    EXPECT_TRUE(view.drawCatalogue->IsClassDrawn(159));
    // Still 1: the view reports the category that was chosen, not the private one that carries it
    // out.
    EXPECT_EQ(property10(), 1);

    // Written into the database and read back by a new library.
    chartengine::ChartDatabasePtr db;
    ASSERT_EQ(manager.GetBaseByName("", &db, nullptr), com::S_OK);
    // A library of its own, so the answer comes from the database and not from what the manager's
    // library may hold in memory.
    chartengine::DisplayCategoryLibrary library;
    com::ComPtr<chartengine::DisplayCategory> back;
    ASSERT_GT(library.Get("Pradu Current 27", db, back), 0);
    std::map<std::uint32_t, std::int32_t> classes;
    std::int32_t mode = -1;
    std::string text;
    ASSERT_EQ(ReadDisplayCategory(back.get(), &classes, &mode, &text), com::S_OK);
    // A hidden class is written with the value 0 and not left out; at() would throw if it were
    // missing.
    EXPECT_EQ(classes.at(75), 0);
    EXPECT_NE(classes.at(159), 0);
    EXPECT_EQ(mode, 1);
    // The text keeps the name of the standard category on which the private one is based.
    EXPECT_EQ(text, "S52 Standard");

    refuse({EngineClass::Dictionary});
    EXPECT_EQ(manager.PutDisplay(&view, 1, ""), com::E_NOINTERFACE);
}

TEST_F(CategoryTest, ReadAndWriteCategoriesRefuseWhatTheyCannotUse)
{
    chartengine::ChartDatabasePtr db;
    ASSERT_EQ(manager.GetBaseByName("", &db, nullptr), com::S_OK);
    com::ComPtr<chartengine::DisplayCategory> standard;
    ASSERT_GT(manager.displayCategoryLibrary->Get("S52 Base", db, standard), 0);
    std::map<std::uint32_t, std::int32_t> classes{{42, 1}};
    // A standard category refuses to be written even with valid arguments.
    EXPECT_EQ(WriteDisplayCategory(standard.get(), &classes, 0, ""), com::kReadOnlyCategory);
    // Null arguments give S_FALSE, which COM counts as success, so a caller must compare with S_OK
    // to notice that nothing was written or read.
    EXPECT_EQ(WriteDisplayCategory(nullptr, &classes, 0, ""), com::S_FALSE);
    EXPECT_EQ(WriteDisplayCategory(standard.get(), nullptr, 0, ""), com::S_FALSE);
    std::int32_t mode = -1;
    std::string text;
    EXPECT_EQ(ReadDisplayCategory(nullptr, &classes, &mode, &text), com::S_FALSE);
    EXPECT_EQ(ReadDisplayCategory(standard.get(), nullptr, &mode, &text), com::S_FALSE);
}

// --- the views hear of installed and removed databases ---------------------------------------------------------

TEST_F(MapManagerTest, EveryViewHearsOnceOfADatabaseInstalledOrRemovedOnAnyThread)
{
    ChartHome home({"TestBase"});
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    ASSERT_EQ(manager.AddBase("TestBase"), 1);
    FakeWindow window;
    const std::int32_t ids[] = {27, 28, 29};   // main view, overview, third view
    std::vector<std::unique_ptr<MapView>> views;
    for (const std::int32_t id : ids) {
        // Held by pointer, so the addresses the manager keeps stay good while the vector grows.
        views.push_back(std::make_unique<MapView>(&NotifyCapture::callback));
        ASSERT_EQ(views.back()->Init(&window, id), 1);
        ASSERT_EQ(manager.AddView(views.back().get(), nullptr), 1);
    }
    const std::string fresh = (home.path() / "Fresh").string();
    // A database manager of the test's own: the change does not go through the map manager, which
    // has to hear of it by itself.
    chartengine::DatabaseManager installed(os::Registry::machine());
    const auto otherRoot = home.path() / "other";
    std::filesystem::create_directories(otherRoot);
    // A second store in another folder. Changes there must not reach views that belong to the
    // machine's registry.
    os::Registry otherStore(otherRoot / "registry.dat");

    // heard is the number of notices each view must get from one change, in each of the two
    // rounds.
    struct Case {
        const char* what;
        std::function<void()> change;
        int heard;
        std::function<void()> undo = [] {};   // back to the state before, between the two rounds
    };
    // ASSERT can stand in a lambda only because it returns nothing, and it leaves just the lambda:
    // the test goes on after a failure here.
    const auto install = [&] { ASSERT_EQ(installed.Register("Fresh", fresh, "Fresh cells"), com::S_OK); };
    const auto remove = [&] { ASSERT_EQ(installed.Unregister("Fresh"), com::S_OK); };
    const char* const cells[] = {"s58/datasets/AA500003/ENC_ROOT/AA500003.000", "s58/datasets/AA500006/ENC_ROOT/AA500006.000"};
    // Counted outside the lambda, so the two rounds import different cells: index 0 on the main
    // thread, index 1 on the worker. There is no undo for an import, so the same cell would
    // otherwise be there already.
    std::size_t imported = 0;
    // The cases build on one another. The first installs, undoes and installs again, so "Fresh" is
    // there for the cases in between; the last removes, restores and removes again, so it is gone
    // at the end.
    const Case cases[] = {
        {"a database installed", install, 1, remove},
        {"its entry written again", [&] { ASSERT_EQ(installed.Register("Fresh", fresh, "Fresh cells, new"), com::S_OK); }, 0},
        {"a cell imported into it",
         [&] {
             chartengine::ChartDatabasePtr db;
             ASSERT_EQ(installed.OpenDatabase("Fresh", db), com::S_OK);
             ASSERT_EQ(db->ImportCell(testCell(cells[imported++ % 2])).result, com::S_OK);
         },
         0},
        {"a database of another registry store",
         [&] { ASSERT_EQ(chartengine::DatabaseManager(otherStore).Register("Elsewhere", (otherRoot / "E").string(), "E"), com::S_OK); },
         0},
        {"the database removed", remove, 1, install},
    };
    for (const Case& c : cases) {
        for (const bool onWorker : {false, true}) {
            // An undo changes the databases too and notifies the views; clearing here keeps those
            // notices out of the next count.
            NotifyCapture::clear();
            if (onWorker) {
                // Joined before counting, so the notices must have arrived by the time the change
                // returns; no message loop runs here that could deliver them later.
                std::thread(c.change).join();
            } else {
                c.change();
            }
            for (const std::int32_t id : ids)
                EXPECT_EQ(NotifyCapture::count(id, kNotifyDatabasesChanged), c.heard)
                    << c.what << (onWorker ? " on a worker" : " on the main thread") << ", view " << id;
            // Only between the rounds: after the second one the changed state is what the next
            // case starts from.
            if (!onWorker) c.undo();
        }
    }

    // A detached view hears nothing more; a manager gone tells nobody.
    ASSERT_EQ(manager.RemoveView(29), 1);
    NotifyCapture::clear();
    ASSERT_EQ(installed.Register("Later", (home.path() / "Later").string(), "Later"), com::S_OK);
    // View 27 still hears the change, so the 0 for view 29 comes from its removal and not from a
    // notice that never went out.
    EXPECT_EQ(NotifyCapture::count(27, kNotifyDatabasesChanged), 1);
    EXPECT_EQ(NotifyCapture::count(29, kNotifyDatabasesChanged), 0);
    manager.UnInit();
    NotifyCapture::clear();
    ASSERT_EQ(installed.Unregister("Later"), com::S_OK);
    // Views 27 and 28 are still alive here and were not removed one by one, so the silence is due
    // to UnInit of the manager.
    EXPECT_TRUE(NotifyCapture::snapshot().empty());
    for (auto& v : views) v->UnInit();
}

}  // namespace
}  // namespace orveld
