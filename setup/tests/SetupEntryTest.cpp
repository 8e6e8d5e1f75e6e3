// The program entry (one instance, never beside the chart program) and the drive map.
#include "setup/DriveMap.h"
#include "setup/SetupEntry.h"

#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace orveld::setup {
namespace {

namespace fs = std::filesystem;

// Stands in for the desktop: a test fills windows with the open titles, then reads runs and errors
// to see what the entry did. Titles match whole, so "Orveld 2" does not count as "Orveld".
struct FakeEntryHost : SetupEntryHost {
    std::set<std::string> windows;
    std::vector<std::pair<std::string, std::string>> errors;
    int runs = 0;
    bool findWindow(std::string_view title) override { return windows.count(std::string(title)) > 0; }
    void showError(std::string_view text, std::string_view caption) override { errors.emplace_back(text, caption); }
    int runApplication() override {
        ++runs;
        // A value other than 0, so the test can tell the application's own result passed through
        // from the 0 of a start that was refused.
        return 3;
    }
};

TEST(SetupEntry, OneInstanceAndNeverBesideTheChartProgram) {
    struct Case {
        std::set<std::string> windows;
        int runs;
        // "" means no message is expected. A second instance ends silently, even with the chart
        // program open too; with both chart titles open, only "Orveld" is named.
        const char* error;
    } const cases[] = {
        {{}, 1, ""},
        {{"Orveld Setup"}, 0, ""},
        {{"Orveld Setup", "Orveld"}, 0, ""},
        {{"Orveld"}, 0, "Stop Orveld and try again!"},
        {{"Mirrow ECS"}, 0, "Stop Mirrow ECS and try again!"},
        {{"Orveld", "Mirrow ECS"}, 0, "Stop Orveld and try again!"},
        {{"Orveld 2"}, 1, ""},
    };
    for (const auto& c : cases) {
        FakeEntryHost host;
        host.windows = c.windows;
        const int result = RunSetupEntry(host);
        EXPECT_EQ(host.runs, c.runs);
        EXPECT_EQ(result, c.runs ? 3 : 0);
        if (*c.error) {
            // ASSERT ends the test here if the list is empty, since errors[0] below would then be
            // out of range.
            ASSERT_EQ(host.errors.size(), 1U);
            EXPECT_EQ(host.errors[0].first, c.error);
            EXPECT_EQ(host.errors[0].second, "Error !");
        } else {
            EXPECT_TRUE(host.errors.empty());
        }
    }
}

TEST(DriveMap, TableOfTheSettingsThenMountedVolumes) {
    orveld::testing::TempProgramFolder home;
    fs::create_directories(home.path() / "stick");
    // E points to a plain folder, so its removable type can only come from E_type. G names a
    // folder that is missing, yet the entry still holds its letter.
    home.writeFile("Mirrow.ini", "[Drives]\r\nE=" + (home.path() / "stick").string() + "\r\nE_type=2\r\nG=/no/such/folder\r\n");
    os::setVolumeSourceForTesting([] {
        return std::vector<MountedVolume>{{"/", "ext4", "/dev/sda1"},
                                          {"/media/user/DISC", "iso9660", "/dev/sr0"},
                                          {"/boot", "ext4", "/dev/sda2"},
                                          {"/media/user/STICK", "vfat", "/dev/sdb1"},
                                          {"/mnt/share", "cifs", "//server/share"}};
    });
    const DriveMap map = DriveMap::FromSettings(home.path());
    // The replaced source is not tied to this test's objects and would outlast it; the map is
    // already built, so the checks below don't need it.
    os::setVolumeSourceForTesting(nullptr);
    EXPECT_EQ(map.drive('C').root, fs::path("/"));
    EXPECT_EQ(map.drive('C').type, kDriveFixed);
    EXPECT_EQ(map.drive('D').root, fs::path("/media/user/DISC"));
    EXPECT_EQ(map.drive('D').type, kDriveCdRom);
    EXPECT_EQ(map.drive('E').root, home.path() / "stick");
    EXPECT_EQ(map.drive('E').type, kDriveRemovable);
    // Volumes take the free letters in order: E belongs to the table and /boot gets no letter, so
    // the stick lands on F. With G held by the table, the share moves on to H.
    EXPECT_EQ(map.drive('F').root, fs::path("/media/user/STICK"));
    EXPECT_EQ(map.drive('F').type, kDriveRemovable);
    EXPECT_EQ(map.drive('G').type, kDriveNotPresent) << "the table's folder does not exist";
    EXPECT_EQ(map.drive('H').root, fs::path("/mnt/share"));
    EXPECT_EQ(map.drive('H').type, kDriveRemote);
    EXPECT_EQ(map.drive('d').letter, 'D');
    EXPECT_EQ(map.drive('Z').type, kDriveNotPresent);
    EXPECT_EQ(DriveMap::ItemText(map.drive('D')), " D:  CD/DVD");
    EXPECT_EQ(DriveMap::ItemText(map.drive('G')), " G:  not present");
    EXPECT_EQ(DriveMap::TypeText(6), "RAM - disk");
    EXPECT_EQ(DriveMap::TypeText(0), "unknown type");
}

}  // namespace
}  // namespace orveld::setup
