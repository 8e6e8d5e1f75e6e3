/*
 * Builds small zip archives and checks what UnzipCellArchive returns and leaves on disk, then
 * checks two text helpers, FormatRemainingTime and PadWithZeros. Each archive test calls makeZip
 * first, unpacks into a temporary folder, then compares the result code with the files found
 * there. The code alone is not enough, because some failures still leave unpacked files behind.
 */
#include "chartprogram/S63Loader/CellArchive.h"

#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// One file to put into a test archive. The CRC flag defaults to false, so most entries need just a
// name and bytes.
struct Entry {
    std::string name;
    std::string data;
    bool wrongCrc = false;
};

// An archive made with minizip's writer; a wrong CRC goes in through the raw interface.
void makeZip(const fs::path& path, const std::vector<Entry>& entries) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // ASSERT leaves just this helper, not the calling test, so a failed write also shows up as a
    // failed unpack afterwards.
    ASSERT_NE(zf, nullptr);
    for (const auto& e : entries) {
        zip_fileinfo info{};
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        // The last argument selects raw mode with method 0 (stored). The writer then takes the
        // bytes as they are and leaves size and CRC to the raw close call below, which is what
        // lets a test supply a false CRC.
        ASSERT_EQ(zipOpenNewFileInZip2(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
        // Flipping the lowest bit gives a value that can't equal the real CRC.
        ASSERT_EQ(zipCloseFileInZipRaw(zf, e.data.size(), e.wrongCrc ? crc ^ 1UL : crc), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

class UnzipCellArchiveTest : public ::testing::Test {
protected:
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in order of declaration.
    orveld::testing::TempProgramFolder home;
    fs::path out = home.path() / "temp";
    std::string archive = (home.path() / "cell.zip").string();
    void SetUp() override { fs::create_directories(out); }
};

TEST_F(UnzipCellArchiveTest, UnpacksAndProvesEveryFile) {
    makeZip(archive, {{"GB100001.000", "cell bytes"}, {"GB100001.TXT", "notes"}});
    std::string first;
    EXPECT_EQ(UnzipCellArchive(archive, out.string(), &first), 0);
    EXPECT_EQ(first, (out / "GB100001.000").string());
    EXPECT_EQ(home.readFile("temp/GB100001.TXT"), "notes");
    EXPECT_EQ(UnzipCellArchive(archive, out.string() + "/", nullptr), 0) << "a trailing separator; no out parameter";
}

TEST_F(UnzipCellArchiveTest, AWrongCrcStillUnpacksEveryFile) {
    makeZip(archive, {{"A.000", "first"}, {"B.000", "second", true}});
    std::string first;
    // The CRC error is reported, yet both files are on disk afterwards, the damaged one with its
    // bytes as stored.
    EXPECT_EQ(UnzipCellArchive(archive, out.string(), &first), -6);
    EXPECT_EQ(first, (out / "A.000").string());
    EXPECT_EQ(home.readFile("temp/A.000"), "first");
    EXPECT_EQ(home.readFile("temp/B.000"), "second");
}

TEST_F(UnzipCellArchiveTest, EntryNamesNeverLeaveTheFolder) {
    // The last name would stay inside the folder and is refused all the same: an entry may not
    // name a subfolder.
    for (const char* name : {"../x", "/tmp/orveld-unzip-x", "C:\\x", "a/../../x", "sub/x"}) {
        // Emptying the folder in each round lets the count below cover this round's files alone.
        fs::remove_all(out);
        fs::create_directories(out);
        fs::remove(archive);
        makeZip(archive, {{"GOOD.000", "good"}, {name, "evil"}});
        std::string first;
        EXPECT_EQ(UnzipCellArchive(archive, out.string(), &first), -1) << name;
        EXPECT_TRUE(fs::exists(out / "GOOD.000")) << "files unpacked before stay";
        // Counts folders too, so even an empty "sub" or "a" left behind would fail here.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1) << name;
    }
    // Both climbing names would end here: temp/../x and temp/a/../../x each resolve to x beside
    // temp.
    EXPECT_FALSE(fs::exists(home.path() / "x"));
    EXPECT_FALSE(fs::exists("/tmp/orveld-unzip-x"));
}

TEST_F(UnzipCellArchiveTest, Arguments) {
    makeZip(archive, {{"A.000", "a"}});
    std::string first;
    EXPECT_EQ(UnzipCellArchive("", out.string(), &first), -2);
    EXPECT_EQ(UnzipCellArchive((home.path() / "none.zip").string(), out.string(), &first), -2);
    EXPECT_EQ(UnzipCellArchive(archive, "", &first), -2);
    EXPECT_EQ(UnzipCellArchive(archive, (home.path() / "nofolder").string(), &first), -2);
    EXPECT_EQ(UnzipCellArchive(archive, archive, &first), -2) << "a file is no folder";
    home.writeFile("junk.zip", "not an archive");
    // A file that exists but is no zip gives -1, while unusable arguments above give -2.
    EXPECT_EQ(UnzipCellArchive((home.path() / "junk.zip").string(), out.string(), &first), -1);
}

TEST(FormatRemainingTime, Texts) {
    // Days are split into days, hours and minutes, and zero parts are left out. For example, 2 +
    // 184/1440 days is 2 days and 184 minutes, so 3 hours and 4 minutes. The value a tenth of a
    // millisecond short of one day must read "1 days", not 23 hours and 59 minutes. Negative and
    // NaN give "Unknown".
    const struct {
        double days;
        const char* text;
    } cases[] = {
        {0, "Estimated time remaining: Less than 1 minute"},
        {1.5, "Estimated time remaining: 1 days, 12 hours"},
        {-0.1, "Unknown"},
        {1.0 / 24.0, "Estimated time remaining: 1 hours"},
        {2.0 + (3 * 60 + 4) / 1440.0, "Estimated time remaining: 2 days, 3 hours, 4 minutes"},
        {30.0 / 86400.0, "Estimated time remaining: Less than 1 minute"},
        {5.0 / 1440.0, "Estimated time remaining: 5 minutes"},
        {1.0 - 0.1 / 86400000.0, "Estimated time remaining: 1 days"},
        {std::nan(""), "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatRemainingTime(c.days), c.text) << c.days;
}

TEST(PadWithZeros, Texts) {
    // Zeros go in front up to the width. Longer text is not cut, and empty text stays empty
    // instead of becoming eight zeros.
    EXPECT_EQ(PadWithZeros("1A2B", 8), "00001A2B");
    EXPECT_EQ(PadWithZeros("123456789", 8), "123456789");
    EXPECT_EQ(PadWithZeros("12345678", 8), "12345678");
    EXPECT_EQ(PadWithZeros("", 8), "");
}

}  // namespace
}  // namespace orveld
