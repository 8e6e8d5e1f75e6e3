/*
 * Tests ZipReader against archives built on the spot with minizip's own writer, so that names and
 * checksums ZipWriter would not produce can be stored too. Each fixture test packs its entries
 * with makeZip() into a fresh program folder, opens the archive and unpacks into the "out" folder
 * below it. The checks cover the result code, the bytes on disk and what else is left in the
 * folder. The last test goes through the name rule by itself, without an archive.
 */
#include "platform/zip/ZipReader.h"

#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

namespace orveld::zip {
namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string name;
    std::string data;
    bool wrongCrc = false;
};

// An archive made with minizip's writer; a wrong CRC is stored through the raw interface.
void makeZip(const fs::path& path, const std::vector<Entry>& entries) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // A failed ASSERT leaves only makeZip(), not the test that called it; the test then stops at
    // its own check of open().
    ASSERT_NE(zf, nullptr);
    for (const auto& e : entries) {
        zip_fileinfo info{};
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        if (e.wrongCrc) {
            // The final 1 selects raw mode: minizip writes the bytes as they are and computes
            // neither size nor CRC, so both are handed over at the close. Method 0 marks the entry
            // as stored, which is why uncompressed bytes are valid here.
            ASSERT_EQ(zipOpenNewFileInZip2(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1), ZIP_OK);
            ASSERT_EQ(zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
            // XOR with a constant that is not zero changes the value whatever the data, so the
            // stored CRC is certain to be wrong.
            ASSERT_EQ(zipCloseFileInZipRaw(zf, e.data.size(), crc ^ 0x5A5A5A5AUL), ZIP_OK);
        } else {
            ASSERT_EQ(zipOpenNewFileInZip(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION),
                      ZIP_OK);
            ASSERT_EQ(zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
            ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
        }
    }
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ZipReaderTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    // Built from home, so home has to be declared before it: members are initialized in the order
    // of their declaration.
    fs::path out = home.path() / "out";
    void SetUp() override { fs::create_directories(out); }
};

TEST_F(ZipReaderTest, ListsAndUnpacksEntries) {
    // A run of one repeated byte deflates to a small fraction of its size, which the
    // compressedSize check below relies on.
    const std::string big(100000, 'x');
    makeZip(home.path() / "a.zip", {{"GB100001.000", "cell data"}, {"GB100001.TXT", big}});
    ZipReader zip;
    ASSERT_EQ(zip.open((home.path() / "a.zip").string()), ZipResult::kOk);
    ASSERT_EQ(zip.entries().size(), 2U);
    EXPECT_EQ(zip.entries()[0].name, "GB100001.000");
    EXPECT_EQ(zip.entries()[0].crc32, crc32(0L, reinterpret_cast<const Bytef*>("cell data"), 9));
    EXPECT_EQ(zip.entries()[1].uncompressedSize, big.size());
    EXPECT_LT(zip.entries()[1].compressedSize, big.size());
    std::string written;
    // Entry 1 is unpacked before entry 0 to show that entries can be taken in another order than
    // the archive's.
    ASSERT_EQ(zip.extractToFolder(1, out.string(), &written), ZipResult::kOk);
    EXPECT_EQ(written, (out / "GB100001.TXT").string());
    EXPECT_EQ(read(written), big);
    ASSERT_EQ(zip.extractToFolder(0, out.string(), &written), ZipResult::kOk);
    EXPECT_EQ(read(written), "cell data");
    // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(zip.extractToFolder(2, out.string(), &written), ZipResult::kNoSuchEntry);
    // Nothing else in the folder: no temporary file left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
}

TEST_F(ZipReaderTest, AWrongStoredCrcStillUnpacks) {
    makeZip(home.path() / "a.zip", {{"A.000", "first"}, {"B.000", "second", true}});
    ZipReader zip;
    ASSERT_EQ(zip.open((home.path() / "a.zip").string()), ZipResult::kOk);
    std::string written;
    ASSERT_EQ(zip.extractToFolder(1, out.string(), &written), ZipResult::kOk);
    EXPECT_EQ(read(written), "second");
    // entries() gives the CRC as stored, not one computed from the data; this is what lets a
    // caller notice the mismatch.
    EXPECT_NE(zip.entries()[1].crc32, crc32(0L, reinterpret_cast<const Bytef*>("second"), 6));
}

TEST_F(ZipReaderTest, RefusesNamesThatLeaveTheFolder) {
    // Where "../x" would land if it were joined to the out folder: home/out/../x is home/x.
    const fs::path victim = home.path() / "x";
    const std::vector<Entry> entries = {{"../x", "evil"}, {"/tmp/orveld-zip-test-x", "evil"}, {"C:\\x", "evil"},
                                        {"a/../../x", "evil"}, {"sub/x", "evil"}, {"..", "evil"}, {"a\\x", "evil"},
                                        {"dir/", ""}};
    makeZip(home.path() / "evil.zip", entries);
    ZipReader zip;
    ASSERT_EQ(zip.open((home.path() / "evil.zip").string()), ZipResult::kOk);
    // Listing does not filter: the refused names appear among the entries, and the refusal comes
    // at unpacking.
    ASSERT_EQ(zip.entries().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The marker shows that a refused entry leaves the caller's path variable as it was.
        std::string written = "untouched";
        EXPECT_EQ(zip.extractToFolder(i, out.string(), &written), ZipResult::kBadName) << entries[i].name;
        EXPECT_EQ(written, "untouched");
    }
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_FALSE(fs::exists("/tmp/orveld-zip-test-x"));
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(ZipReaderTest, ALinkInTheFolderIsReplacedNotFollowed) {
    const fs::path outside = home.path() / "outside.txt";
    // The unnamed stream is destroyed at the end of the statement, so the text is in the file
    // before the link is made.
    std::ofstream(outside) << "precious";
    fs::create_symlink(outside, out / "A.000");
    makeZip(home.path() / "a.zip", {{"A.000", "new"}});
    ZipReader zip;
    ASSERT_EQ(zip.open((home.path() / "a.zip").string()), ZipResult::kOk);
    std::string written;
    ASSERT_EQ(zip.extractToFolder(0, out.string(), &written), ZipResult::kOk);
    // Writing through the link would have changed this file, so its old text proves the link was
    // not followed.
    EXPECT_EQ(read(outside), "precious");
    EXPECT_FALSE(fs::is_symlink(out / "A.000"));
    EXPECT_EQ(read(out / "A.000"), "new");
}

TEST_F(ZipReaderTest, RefusesTooLargeEntriesAndLeavesNoFile) {
    makeZip(home.path() / "a.zip", {{"A.000", std::string(1000, 'a')}});
    ZipReader zip;
    ASSERT_EQ(zip.open((home.path() / "a.zip").string()), ZipResult::kOk);
    std::string written;
    // The limit is inclusive: an entry of 1000 bytes is refused at 999 and unpacked at 1000.
    EXPECT_EQ(zip.extractToFolder(0, out.string(), &written, 999), ZipResult::kTooLarge);
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(zip.extractToFolder(0, out.string(), &written, 1000), ZipResult::kOk);
}

TEST_F(ZipReaderTest, FailuresAreReported) {
    ZipReader zip;
    EXPECT_EQ(zip.open((home.path() / "missing.zip").string()), ZipResult::kOpenFailed);
    home.writeFile("junk.zip", "this is not a zip archive at all");
    EXPECT_EQ(zip.open((home.path() / "junk.zip").string()), ZipResult::kOpenFailed);
    std::string written;
    // After a failed open there are no entries, so even index 0 is out of range.
    EXPECT_EQ(zip.extractToFolder(0, out.string(), &written), ZipResult::kNoSuchEntry);
    makeZip(home.path() / "a.zip", {{"A.000", "a"}});
    // The same reader opens a good archive after two failures, so a failed open does not spoil it.
    ASSERT_EQ(zip.open((home.path() / "a.zip").string()), ZipResult::kOk);
    EXPECT_EQ(zip.extractToFolder(0, (home.path() / "no-such-folder").string(), &written), ZipResult::kWriteFailed);

    // A cut archive has lost its central directory.
    const std::string bytes = read(home.path() / "a.zip");
    // The central directory stands at the end of a zip file, so the first half alone cannot be
    // listed.
    std::ofstream(home.path() / "cut.zip", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_EQ(zip.open((home.path() / "cut.zip").string()), ZipResult::kOpenFailed);
}

TEST(IsPlainEntryName, Table) {
    EXPECT_TRUE(IsPlainEntryName("GB100001.000"));
    // Only the exact names "." and ".." are refused; leading dots in a longer name are fine.
    EXPECT_TRUE(IsPlainEntryName("..a"));
    EXPECT_FALSE(IsPlainEntryName(""));
    EXPECT_FALSE(IsPlainEntryName("."));
    EXPECT_FALSE(IsPlainEntryName(".."));
    EXPECT_FALSE(IsPlainEntryName("a/b"));
    EXPECT_FALSE(IsPlainEntryName("a\\b"));
    EXPECT_FALSE(IsPlainEntryName("C:x"));
    // The length 3 is given because a string built from the bare literal would end at the zero
    // byte and test just "a".
    EXPECT_FALSE(IsPlainEntryName(std::string("a\0b", 3)));
    EXPECT_FALSE(IsPlainEntryName("a\nb"));
}

}  // namespace
}  // namespace orveld::zip
