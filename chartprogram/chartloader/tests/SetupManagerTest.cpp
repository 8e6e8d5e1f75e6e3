// The set-up manager over media made from real S-57 test cells: the engine's installation read from the
// registry store, media identified against the installed list (new, same, newer, older edition),
// install, update, removal and default change with their result codes, User.ini, progress events, and
// what the chart program's database manager sees after each step.
#include "chartprogram/chartloader/SetupManager.h"

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using chartengine::ChartDatabase;

// Two different cells, so the cell count of an installed database tells which medium it came from:
// cd1 gives 1 cell, cd-newer gives 2.
const char* kCellA = "enc/s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000";
const char* kCellB = "enc/s58/datasets/AA500012/ENC_ROOT/AA500012.000";

// Makes a folder into an installation medium: a chart database built from the cells, then the name
// and edition that identification compares. ASSERT_EQ returns only from the function it stands in,
// and needs that function to return void, so a failure here ends the helper and not the calling
// test.
void makeMedium(const fs::path& folder, const std::string& name, std::int32_t edition, std::vector<const char*> cells)
{
    {
        // The inner block lets go of the database pointer before the identity is written to the
        // same folder.
        auto db = com::makeComObject<ChartDatabase>();
        ASSERT_EQ(db->Open(folder, name), com::S_OK);
        for (const char* c : cells) ASSERT_EQ(db->ImportCell(orveld::testing::testDataFolder() / c).result, com::S_OK);
    }
    ASSERT_EQ(chartengine::WriteMediumIdentity(folder, name, edition), com::S_OK);
}

// GoogleTest builds a new fixture for each test, so each one starts with its own program folder
// and a freshly registered engine, even after a test that has changed or deleted the SystemID
// value.
class SetupManagerTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    void SetUp() override { ASSERT_EQ(chartengine::RegisterChartEngine(os::Registry::machine()), com::S_OK); }

    // Joins the section's lines in the order they are read, each closed by a semicolon, so one
    // string comparison checks entries, values and order together. No lines give an empty string.
    std::string cmapDb() const
    {
        os::IniFile ini(home.path() / "User.ini");
        std::string out;
        for (const auto& line : ini.readSectionValues("Cmap DB")) out += line + ";";
        return out;
    }
};

using Db = SetupManager::InstalledDatabase;

TEST_F(SetupManagerTest, ReadsTheEngineInstallationFromTheRegistry)
{
    SetupManager mgr;
    EXPECT_EQ(mgr.keyPath, "SOFTWARE\\C-Map\\CM93v3");
    EXPECT_EQ(mgr.systemId, chartengine::kEngineSystemId);
    // The V stays in the result, so the digits are not simply filtered out of the identifier. In
    // the second case below, SN-0012345 loses its prefix but keeps its leading zeros.
    EXPECT_EQ(mgr.systemIdDigits, "93V3");
    EXPECT_TRUE(mgr.engine);
    EXPECT_TRUE(mgr.engineReady());
    EXPECT_FALSE(mgr.installedFlag);
    EXPECT_TRUE(mgr.installed.empty());

    os::Registry::machine().writeString(chartengine::kEngineEnumKey, "SystemID", "SN-0012345");
    // A new manager is needed here because the registry values are taken in during construction.
    EXPECT_EQ(SetupManager().systemIdDigits, "0012345");
}

TEST_F(SetupManagerTest, WithoutTheEngineNothingIsCreatedAndEveryOperationFails)
{
    // Must come before the manager is constructed, since that is when it looks for the engine.
    os::Registry::machine().deleteValue(chartengine::kEngineEnumKey, "SystemID");
    SetupManager mgr;
    EXPECT_FALSE(mgr.engine);
    EXPECT_EQ(mgr.admin, nullptr);
    EXPECT_FALSE(mgr.engineReady());
    mgr.ConnectEvents();
    EXPECT_EQ(mgr.sink, nullptr);
    mgr.mediaPath = (home.path() / "cd").string();
    mgr.IdentifyMedia();
    EXPECT_EQ(mgr.current.status, -1);
    EXPECT_EQ(mgr.InstallDatabase(), 1);
    EXPECT_EQ(mgr.UpdateDatabase(), 1);
    EXPECT_EQ(mgr.RemoveDatabase(), 1);
    EXPECT_EQ(mgr.SetDefaultDatabase(), 1);
}

TEST_F(SetupManagerTest, InstallUpdateAndRemoveAsTheChartProgramSeesThem)
{
    // Three media share one name and differ in edition, so they are compared with each other once
    // one is installed. With edition 5 installed, 5 gives status 2, 6 gives 3 and 4 gives 4; a
    // name not in the list gives 1.
    makeMedium(home.path() / "cd1", "TestENC", 5, {kCellA});
    makeMedium(home.path() / "cd-newer", "TestENC", 6, {kCellA, kCellB});
    makeMedium(home.path() / "cd-older", "TestENC", 4, {kCellB});
    makeMedium(home.path() / "cd-world", "World", 1, {kCellB});

    SetupManager mgr;
    // The User.ini checks below depend on this switch.
    mgr.writeUserIniAfterChanges = true;
    std::vector<int> progress;
    mgr.onProgress = [&](int p) { progress.push_back(p); };
    mgr.ConnectEvents();
    ASSERT_NE(mgr.sink, nullptr);

    // Not a medium: nothing found.
    mgr.mediaPath = home.path().string();
    // The program folder holds the media as subfolders but is not one itself, and identification
    // does not search downwards.
    mgr.IdentifyMedia();
    EXPECT_EQ(mgr.current.status, -1);
    EXPECT_FALSE(mgr.current.found);
    EXPECT_EQ(mgr.current.index, -1);

    // First install: not installed yet, then installed, the default, recorded in User.ini.
    mgr.mediaPath = (home.path() / "cd1").string();
    mgr.IdentifyMedia();
    EXPECT_EQ(mgr.current.status, 1);
    EXPECT_EQ(mgr.current.name, "TestENC");
    EXPECT_EQ(mgr.current.edition, 5);
    ASSERT_EQ(mgr.InstallDatabase(), 0);
    // The first database installed becomes the default without a call to SetDefaultDatabase.
    EXPECT_EQ(mgr.installed, (std::vector<Db>{{"TestENC", 5, true}}));
    EXPECT_TRUE(mgr.installedFlag);
    EXPECT_EQ(mgr.defaultIndex, 0);
    // Each database is written as name=edition, and the DEFAULT line follows directly after the
    // entry it refers to.
    EXPECT_EQ(cmapDb(), "TestENC=5;DEFAULT=TestENC(5);");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    {
        // A separate manager reads what was really stored, independent of the lists held in mgr.
        // The block closes it before the installation is changed again.
        chartengine::DatabaseManager quarn3;
        ASSERT_EQ(quarn3.GetCount(), 1);
        chartengine::ChartDatabasePtr db;
        ASSERT_EQ(quarn3.OpenDatabase("", db), com::S_OK);
        EXPECT_EQ(db->Cells().size(), 1U);
    }

    // The same medium again, a newer and an older edition.
    mgr.IdentifyMedia();
    EXPECT_EQ(mgr.current.status, 2);
    EXPECT_EQ(mgr.current.index, 0);
    EXPECT_TRUE(mgr.current.isDefault);
    mgr.mediaPath = (home.path() / "cd-older").string();
    mgr.IdentifyMedia();
    EXPECT_EQ(mgr.current.status, 4);
    mgr.mediaPath = (home.path() / "cd-newer").string();
    mgr.IdentifyMedia();
    EXPECT_EQ(mgr.current.status, 3);
    EXPECT_EQ(mgr.current.edition, 6);
    // Cleared so that the final 100 can only come from the update.
    progress.clear();
    ASSERT_EQ(mgr.UpdateDatabase(), 0);
    // An update replaces the entry in place and keeps its default mark; it does not add a second
    // TestENC.
    EXPECT_EQ(mgr.installed, (std::vector<Db>{{"TestENC", 6, true}}));
    EXPECT_EQ(cmapDb(), "TestENC=6;DEFAULT=TestENC(6);");
    EXPECT_EQ(progress.back(), 100);
    {
        chartengine::DatabaseManager quarn3;
        chartengine::ChartDatabasePtr db;
        ASSERT_EQ(quarn3.OpenDatabase("TestENC", db), com::S_OK);
        EXPECT_EQ(db->Cells().size(), 2U);
    }

    // A second database; the default changes to it and back.
    mgr.mediaPath = (home.path() / "cd-world").string();
    mgr.IdentifyMedia();
    ASSERT_EQ(mgr.InstallDatabase(), 0);
    EXPECT_TRUE(mgr.worldFlag);
    EXPECT_EQ(mgr.installed, (std::vector<Db>{{"TestENC", 6, true}, {"World", 1, false}}));
    EXPECT_EQ(cmapDb(), "TestENC=6;DEFAULT=TestENC(6);World=1;");
    // Makes an installed database the current one by name, with no medium involved. The default
    // change and the removals below act on this selection.
    mgr.SelectInstalledDatabase("World");
    EXPECT_EQ(mgr.current.status, 2);
    EXPECT_EQ(mgr.current.index, 1);
    ASSERT_EQ(mgr.SetDefaultDatabase(), 0);
    // The entries keep their order; only the DEFAULT line moves, now standing after World.
    EXPECT_EQ(cmapDb(), "TestENC=6;World=1;DEFAULT=World(1);");
    {
        chartengine::DatabaseManager quarn3;
        std::int32_t cur = -1;
        ASSERT_EQ(quarn3.GetCurrentIndex(cur), com::S_OK);
        std::string name;
        ASSERT_EQ(quarn3.GetName(cur, name), com::S_OK);
        EXPECT_EQ(name, "World");
    }

    // Remove both; the list and User.ini follow, the installed flag goes back to false.
    ASSERT_EQ(mgr.RemoveDatabase(), 0);
    EXPECT_FALSE(mgr.worldFlag);
    // World was the default when it was removed, so the mark passes to the remaining database.
    EXPECT_EQ(mgr.installed, (std::vector<Db>{{"TestENC", 6, true}}));
    mgr.SelectInstalledDatabase("TestENC");
    ASSERT_EQ(mgr.RemoveDatabase(), 0);
    EXPECT_TRUE(mgr.installed.empty());
    EXPECT_FALSE(mgr.installedFlag);
    EXPECT_EQ(cmapDb(), "");
    EXPECT_EQ(chartengine::DatabaseManager().GetCount(), 0);
    // No current installed database any more.
    EXPECT_EQ(mgr.RemoveDatabase(), 1);
    EXPECT_EQ(mgr.SetDefaultDatabase(), 1);
}

TEST_F(SetupManagerTest, FailuresMapToTheirCodesAndChangeNothing)
{
    makeMedium(home.path() / "cd", "TestENC", 1, {kCellA});
    SetupManager mgr;
    mgr.writeUserIniAfterChanges = true;
    // The Old entry shows both outcomes: it must survive every failed install, and the first
    // successful one rewrites its section while leaving [Other] alone.
    home.writeFile("User.ini", "[Other]\r\nkeep=1\r\n[Cmap DB]\r\nOld=1\r\n");
    mgr.mediaPath = (home.path() / "cd").string();
    // The probe is static and affects every later install, so it has to be reset before the next
    // step.
    chartengine::DatabaseAdmin::setFreeSpaceProbeForTesting([](const fs::path&) { return std::uint64_t{0}; });
    EXPECT_EQ(mgr.InstallDatabase(), 2);   // not enough disk space
    chartengine::DatabaseAdmin::setFreeSpaceProbeForTesting(nullptr);
    EXPECT_TRUE(mgr.installed.empty());
    EXPECT_EQ(home.readFile("User.ini"), "[Other]\r\nkeep=1\r\n[Cmap DB]\r\nOld=1\r\n");   // untouched
    mgr.mediaPath = (home.path() / "nowhere").string();
    EXPECT_EQ(mgr.InstallDatabase(), 3);   // path error
    home.writeFile("broken/charts.sqlite", "garbage");
    mgr.mediaPath = (home.path() / "broken").string();
    EXPECT_EQ(mgr.InstallDatabase(), 5);   // database file corrupted

    mgr.mediaPath = (home.path() / "cd").string();
    // InstallDatabase works from mediaPath alone; IdentifyMedia is not called in this test.
    ASSERT_EQ(mgr.InstallDatabase(), 0);
    EXPECT_EQ(home.readFile("User.ini"), "[Other]\r\nkeep=1\r\n[Cmap DB]\r\nTestENC=1\r\nDEFAULT=TestENC(1)\r\n");
    EXPECT_EQ(mgr.InstallDatabase(), 4);   // registered already: registry error
}

TEST(SetupManagerCodes, EngineFailuresMapToTheOperationsCodes)
{
    using namespace chartengine;
    const auto all = {kAdminPathError, kAdminRegistryError, kAdminDatabaseError, kAdminFileSystemError, kAdminSystemError,
                      kAdminDiskSpaceError};
    // Each operation passes the engine codes it knows, and any other failure becomes the general
    // code 1. A file system error, for example, is 6 for install and remove but 1 for a default
    // change.
    const struct {
        com::HRESULT hr;
        int install;   // all codes known
        int remove;    // registry, file system, system known
        int setDefault;   // registry, system known
    } cases[] = {
        {com::S_OK, 0, 0, 0},
        {kAdminPathError, 3, 1, 1},
        {kAdminRegistryError, 4, 4, 4},
        {kAdminDatabaseError, 5, 1, 1},
        {kAdminFileSystemError, 6, 6, 1},
        {kAdminSystemError, 7, 7, 7},
        {kAdminDiskSpaceError, 2, 1, 1},
        {com::E_FAIL, 1, 1, 1},
        {static_cast<com::HRESULT>(0xE0000004u), 1, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapAdminResult(c.hr, all), c.install) << std::hex << c.hr;
        EXPECT_EQ(MapAdminResult(c.hr, {kAdminRegistryError, kAdminFileSystemError, kAdminSystemError}), c.remove) << std::hex << c.hr;
        EXPECT_EQ(MapAdminResult(c.hr, {kAdminRegistryError, kAdminSystemError}), c.setDefault) << std::hex << c.hr;
    }
}

// Event 1 with exactly one 32-bit integer is accepted. A double is refused even when its value is
// whole, and refused calls never reach the callback, so only a single 42 is collected.
TEST(SetupManagerSink, AnswersOnlyProgressWithOneInteger)
{
    std::vector<int> got;
    SetupManager::CDAdminEventsSink sink([&](int p) { got.push_back(p); });
    EXPECT_EQ(sink.Invoke(1, {com::Variant::fromInt32(42)}), com::S_OK);
    EXPECT_EQ(sink.Invoke(2, {com::Variant::fromInt32(42)}), com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(sink.Invoke(1, {}), com::DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(sink.Invoke(1, {com::Variant::fromInt32(1), com::Variant::fromInt32(2)}), com::DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(sink.Invoke(1, {com::Variant::fromDouble(42.0)}), com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(got, std::vector<int>{42});
}

}  // namespace
}  // namespace orveld
