// The database administration on media made from real S-57 test cells: identification, installation
// (copy, registration with the edition, the first as default), update with the swap of editions,
// removal inside and outside the chart area, progress events and the failure codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ChartTestSupport.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"

using namespace orveld;
using namespace orveld::chartengine;
namespace fs = std::filesystem;
namespace ts = orveld::chartengine::testsupport;

namespace {

// A medium: a folder whose chart database holds the given cells and stores its name and edition.
void makeMedium(const fs::path& folder, const std::string& name, std::int32_t edition,
                const std::vector<std::string>& cells = {"s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000"})
{
    {
        auto db = com::makeComObject<ChartDatabase>();
        ASSERT_EQ(db->Open(folder, name), com::S_OK);
        for (const auto& c : cells) ASSERT_EQ(db->ImportCell(ts::cellPath(c)).result, com::S_OK) << c;
    }
    ASSERT_EQ(WriteMediumIdentity(folder, name, edition), com::S_OK);
}

struct Recorder : DatabaseAdminEvents {
    std::vector<std::int32_t> percents;
    com::HRESULT Invoke(std::int32_t dispId, const std::vector<com::Variant>& args) override
    {
        if (dispId == kAdminProgressDispId && args.size() == 1 && args[0].vt() == com::VT_I4) percents.push_back(*args[0].toInt32());
        return com::S_OK;
    }
};

class DatabaseAdminTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    fs::path media = home.path() / "media";
    DatabaseAdmin admin{os::Registry::machine(), home.path() / "Charts"};
    void TearDown() override { DatabaseAdmin::setFreeSpaceProbeForTesting(nullptr); }

    std::vector<std::pair<std::string, std::int32_t>> installed()
    {
        std::vector<std::pair<std::string, std::int32_t>> out;
        std::int32_t n = 0;
        EXPECT_EQ(admin.GetCount(n), com::S_OK);
        for (std::int32_t i = 0; i < n; ++i) {
            std::string name;
            std::int32_t edition = -1;
            EXPECT_EQ(admin.GetName(i, name), com::S_OK);
            EXPECT_EQ(admin.GetEdition(i, edition), com::S_OK);
            out.emplace_back(name, edition);
        }
        return out;
    }
};

using Installed = std::vector<std::pair<std::string, std::int32_t>>;

TEST_F(DatabaseAdminTest, IdentifiesOnlyFoldersHoldingAMediumDatabase)
{
    makeMedium(media / "ENC", "ENC", 7);
    std::string name;
    std::int32_t edition = 0;
    ASSERT_EQ(admin.Identify(media / "ENC", name, edition), com::S_OK);
    EXPECT_EQ(name, "ENC");
    EXPECT_EQ(edition, 7);
    EXPECT_EQ(admin.Identify(media, name, edition), kAdminPathError);                  // the drive root
    EXPECT_EQ(admin.Identify(media / "none", name, edition), kAdminPathError);         // no such folder
    EXPECT_EQ(admin.Identify("", name, edition), kAdminPathError);
    home.writeFile("media/Broken/charts.sqlite", "not a database at all, just text");
    EXPECT_EQ(admin.Identify(media / "Broken", name, edition), kAdminDatabaseError);
    // Identifying never writes on the medium.
    EXPECT_FALSE(fs::exists(media / "charts.sqlite"));
}

TEST_F(DatabaseAdminTest, FirstInstallCopiesRegistersWithEditionAndBecomesDefaultForTheChartProgram)
{
    makeMedium(media, "TestENC", 3, {"s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000", "s58/datasets/AA500012/ENC_ROOT/AA500012.000"});
    Recorder events;
    admin.Advise(&events);
    ASSERT_EQ(admin.Install(media), com::S_OK);
    EXPECT_EQ(installed(), (Installed{{"TestENC", 3}}));
    std::int32_t def = -1;
    ASSERT_EQ(admin.GetDefault(def), com::S_OK);
    EXPECT_EQ(def, 0);
    // Progress from 0 to 100, never backwards.
    ASSERT_FALSE(events.percents.empty());
    EXPECT_EQ(events.percents.front(), 0);
    EXPECT_EQ(events.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(events.percents.begin(), events.percents.end()));

    // What the chart program's database manager finds: the copy inside the chart area, relative to the
    // program folder, with both cells.
    DatabaseManager manager;
    ASSERT_EQ(manager.GetCount(), 1);
    std::string folder;
    ASSERT_EQ(manager.GetFolder(0, folder), com::S_OK);
    EXPECT_EQ(folder, "Charts\\TestENC\\");
    ChartDatabasePtr db;
    ASSERT_EQ(manager.OpenDatabase("", db), com::S_OK);
    EXPECT_EQ(db->Cells().size(), 2U);
    EXPECT_EQ(os::Registry::machine().readDword(std::string(kDatabaseListKey) + "\\0", "Edition"), 3U);
    // No temporary folder is left in the chart area.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(home.path() / "Charts")) entries += e.path().filename().string()[0] == '.' ? 100 : 1;
    EXPECT_EQ(entries, 1);

    // The same medium again: refused, nothing changes.
    EXPECT_EQ(admin.Install(media), kAdminRegistryError);
    EXPECT_EQ(installed(), (Installed{{"TestENC", 3}}));
}

TEST_F(DatabaseAdminTest, SecondInstallKeepsTheDefaultDatabase)
{
    makeMedium(media / "A", "Alpha", 1);
    makeMedium(media / "B", "Bravo", 1);
    makeMedium(media / "C", "Charlie", 1);
    ASSERT_EQ(admin.Install(media / "A"), com::S_OK);
    ASSERT_EQ(admin.Install(media / "B"), com::S_OK);
    ASSERT_EQ(admin.SetDefault(1), com::S_OK);
    ASSERT_EQ(admin.Remove(0), com::S_OK);   // frees list number 0
    ASSERT_EQ(admin.Install(media / "C"), com::S_OK);
    EXPECT_EQ(installed(), (Installed{{"Bravo", 1}, {"Charlie", 1}}));   // in order of installation
    std::int32_t def = -1;
    ASSERT_EQ(admin.GetDefault(def), com::S_OK);
    EXPECT_EQ(def, 0);   // still Bravo
}

TEST_F(DatabaseAdminTest, UpdateSwapsInTheNewEditionOnlyWhenTheCopyIsComplete)
{
    makeMedium(media / "old", "TestENC", 1, {"s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000"});
    makeMedium(media / "new", "TestENC", 2, {"s58/datasets/AA500012/ENC_ROOT/AA500012.000", "s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000"});
    ASSERT_EQ(admin.Install(media / "old"), com::S_OK);

    // A medium of another name cannot update this database.
    makeMedium(media / "other", "Other", 5);
    std::int32_t id = -1;
    EXPECT_EQ(admin.ReadMedia(media / "other", id), kAdminRegistryError);
    EXPECT_EQ(admin.Update(0), kAdminPathError);   // nothing read

    // Not enough space for the copy: the installed edition stays as it was.
    ASSERT_EQ(admin.ReadMedia(media / "new", id), com::S_OK);
    EXPECT_EQ(id, 0);
    DatabaseAdmin::setFreeSpaceProbeForTesting([](const fs::path&) { return std::uint64_t{1000}; });
    EXPECT_EQ(admin.Update(id), kAdminDiskSpaceError);
    DatabaseAdmin::setFreeSpaceProbeForTesting(nullptr);
    EXPECT_EQ(installed(), (Installed{{"TestENC", 1}}));
    ChartDatabasePtr db;
    ASSERT_EQ(DatabaseManager().OpenDatabase("TestENC", db), com::S_OK);
    EXPECT_EQ(db->Cells().size(), 1U);
    db = nullptr;

    Recorder events;
    admin.Advise(&events);
    ASSERT_EQ(admin.Update(id), com::S_OK);
    EXPECT_EQ(events.percents.back(), 100);
    EXPECT_EQ(installed(), (Installed{{"TestENC", 2}}));
    ASSERT_EQ(DatabaseManager().OpenDatabase("TestENC", db), com::S_OK);
    EXPECT_EQ(db->Cells().size(), 2U);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home.path() / "Charts")) ++entries;
    EXPECT_EQ(entries, 1);   // the old edition is gone, no temporary folder left
}

TEST_F(DatabaseAdminTest, InstallFailuresLeaveNothingBehind)
{
    makeMedium(media, "TestENC", 1);
    DatabaseAdmin::setFreeSpaceProbeForTesting([](const fs::path&) { return std::uint64_t{4096}; });
    EXPECT_EQ(admin.Install(media), kAdminDiskSpaceError);
    DatabaseAdmin::setFreeSpaceProbeForTesting(nullptr);
    EXPECT_TRUE(installed().empty());
    EXPECT_EQ(admin.Install(home.path() / "nothing-here"), kAdminPathError);

    // A medium whose name would leave the chart area is refused before anything is copied.
    makeMedium(home.path() / "hostile", "../../escape", 1);
    EXPECT_EQ(admin.Install(home.path() / "hostile"), kAdminDatabaseError);
    EXPECT_FALSE(fs::exists(home.path() / "escape"));
    EXPECT_FALSE(fs::exists(home.path().parent_path() / "escape"));
    EXPECT_TRUE(installed().empty());
    std::error_code ec;
    const bool areaEmpty = !fs::exists(home.path() / "Charts", ec) || fs::is_empty(home.path() / "Charts", ec);
    EXPECT_TRUE(areaEmpty);
}

TEST_F(DatabaseAdminTest, RemoveDeletesOnlyInsideTheChartArea)
{
    makeMedium(media, "TestENC", 1);
    ASSERT_EQ(admin.Install(media), com::S_OK);
    // A database registered elsewhere (by hand, outside the chart area) and made the default.
    makeMedium(home.path() / "Elsewhere", "Outside", 1);
    DatabaseManager manager;
    ASSERT_EQ(manager.Register("Outside", "Elsewhere", "kept by hand"), com::S_OK);
    ASSERT_EQ(admin.SetDefault(1), com::S_OK);

    ASSERT_EQ(admin.Remove(1), com::S_OK);
    EXPECT_EQ(installed(), (Installed{{"TestENC", 1}}));
    EXPECT_TRUE(fs::exists(home.path() / "Elsewhere" / "charts.sqlite"));   // unregistered, files kept
    std::int32_t def = -1;
    ASSERT_EQ(admin.GetDefault(def), com::S_OK);
    EXPECT_EQ(def, 0);   // the default went to the remaining database

    ASSERT_EQ(admin.Remove(0), com::S_OK);
    EXPECT_TRUE(installed().empty());
    EXPECT_FALSE(fs::exists(home.path() / "Charts" / "TestENC"));
    EXPECT_EQ(admin.GetDefault(def), com::E_FAIL);
    EXPECT_EQ(admin.Remove(0), kAdminRegistryError);
    EXPECT_EQ(admin.SetDefault(0), kAdminRegistryError);
    EXPECT_TRUE(fs::exists(media / "charts.sqlite"));   // the medium is never touched
}

TEST(DatabaseAdminNames, FolderSafeNamesOnly)
{
    for (const char* good : {"ENC", "World", "ChartletsBase", "Professional+", "TestENC 2"}) EXPECT_TRUE(IsValidDatabaseName(good)) << good;
    for (const char* bad : {"", "..", ".hidden", "a/b", "a\\b", "C:", "tab\tname", " lead", "trail "})
        EXPECT_FALSE(IsValidDatabaseName(bad)) << bad;
    EXPECT_FALSE(IsValidDatabaseName(std::string(65, 'x')));
}

}  // namespace

namespace {

std::vector<std::string> readLines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << "CR LF line ends: " << line;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST_F(DatabaseAdminTest, ExportsALinePerDatabaseAndCell)
{
    makeMedium(media / "ENC", "ENC", 7,
               {"s58/datasets/AA500006/ENC_ROOT/AA500006.000", "s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000"});
    ASSERT_EQ(admin.Install(media / "ENC"), com::S_OK);
    makeMedium(media / "Two", "Two", 2);
    ASSERT_EQ(admin.Install(media / "Two"), com::S_OK);
    // A registered database whose files are gone is listed as such, and nothing is created for it.
    const fs::path gone = home.path() / "Charts" / "Two";
    fs::remove_all(gone);

    const fs::path target = home.path() / "Data" / "DBstatus.dix";
    ASSERT_EQ(admin.ExportStatus(target), com::S_OK);
    const auto lines = readLines(target);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("Database\tENC\tEdition 7\t", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("\t2 cells"), std::string::npos) << lines[0];
    // Cells in the database's order; AA500006 carries two update files.
    std::vector<std::string> cellLines(lines.begin() + 1, lines.begin() + 3);
    std::sort(cellLines.begin(), cellLines.end());
    EXPECT_EQ(cellLines[1].rfind("Cell\tAA500006\tEdition 1\tUpdate 2\tIssued ", 0), 0u) << cellLines[1];
    EXPECT_NE(cellLines[1].find("\tUpdates applied 2"), std::string::npos) << cellLines[1];
    EXPECT_EQ(cellLines[0].rfind("Cell\tAA3MSPAN\t", 0), 0u) << cellLines[0];
    EXPECT_EQ(lines[3].rfind("Database\tTwo\tEdition 2\t", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find("not readable"), std::string::npos) << lines[3];
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));

    // A second export replaces the file whole.
    ASSERT_EQ(admin.Remove(0), com::S_OK);
    ASSERT_EQ(admin.ExportStatus(target), com::S_OK);
    EXPECT_EQ(readLines(target).size(), 1u);
}

TEST_F(DatabaseAdminTest, ExportFailsWhereTheFileCannotBeWritten)
{
    EXPECT_EQ(admin.ExportStatus(""), com::E_FAIL);
    home.writeFile("Data", "a file where the folder should be");
    EXPECT_EQ(admin.ExportStatus(home.path() / "Data" / "DBstatus.dix"), com::E_FAIL);
    // With no database installed the file is written, empty.
    ASSERT_EQ(admin.ExportStatus(home.path() / "status.dix"), com::S_OK);
    EXPECT_TRUE(readLines(home.path() / "status.dix").empty());
}
