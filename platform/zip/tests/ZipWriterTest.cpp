/*
 * Tests ZipWriter by reading its archives back with ZipReader and by looking at what stands in the
 * folder around them. The cases follow a writer through its possible ends: committed, destroyed
 * without a commit, and never opened. Counting the regular files beside the package is how a
 * leftover temporary file would show up.
 */
#include "platform/zip/ZipWriter.h"

#include "platform/zip/ZipReader.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orveld::zip {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ZipWriterTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    fs::path out = home.path() / "out";
    void SetUp() override { fs::create_directories(out); }
};

TEST_F(ZipWriterTest, WrittenEntriesUnpackByNameWithTheirBytes) {
    home.writeFile("Mirrow.ini", "[Setup]\r\nunit_3=1\r\n");
    std::string binary(70000, '\0');
    // 7 and 256 have no common factor, so the pattern runs through all 256 byte values, zero and
    // line ends included, before it repeats. A text conversion or a stop at a zero byte would
    // change the result.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
    ZipWriter zip;
    const std::string package = (home.path() / "T-setup-1.tsz").string();
    ASSERT_EQ(zip.open(package), ZipResult::kOk);
    EXPECT_FALSE(fs::exists(package));   // only after commit
    ASSERT_EQ(zip.addFile("Mirrow.ini", (home.path() / "Mirrow.ini").string()), ZipResult::kOk);
    ASSERT_EQ(zip.addBytes("Dta4.res", binary), ZipResult::kOk);
    ASSERT_EQ(zip.addBytes("empty.cfg", ""), ZipResult::kOk);
    EXPECT_EQ(zip.entryCount(), 3U);
    ASSERT_EQ(zip.commit(), ZipResult::kOk);

    ZipReader reader;
    ASSERT_EQ(reader.open(package), ZipResult::kOk);
    ASSERT_EQ(reader.entries().size(), 3U);
    EXPECT_EQ(reader.entries()[0].name, "Mirrow.ini");
    EXPECT_EQ(reader.entries()[1].name, "Dta4.res");
    // The path output is optional: extractToFolder() takes a null pointer for it.
    for (std::size_t i = 0; i < reader.entries().size(); ++i) ASSERT_EQ(reader.extractToFolder(i, out.string(), nullptr), ZipResult::kOk);
    EXPECT_EQ(read(out / "Mirrow.ini"), "[Setup]\r\nunit_3=1\r\n");
    EXPECT_EQ(read(out / "Dta4.res"), binary);
    EXPECT_EQ(read(out / "empty.cfg"), "");
    // Nothing but the package is left beside it (no temporary file).
    int files = 0;
    // The out folder is a directory and is not counted, so the unpacked copies inside it do not
    // matter.
    for (const auto& e : fs::directory_iterator(home.path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);   // Mirrow.ini and the package
}

TEST_F(ZipWriterTest, RefusesNamesThatWouldNotUnpackAsBareFiles) {
    ZipWriter zip;
    ASSERT_EQ(zip.open((home.path() / "p.zip").string()), ZipResult::kOk);
    for (const char* bad : {"../x", "/tmp/x", "Color\\Monitor.cfg", "Color/Monitor.cfg", "C:x", "..", ".", ""})
        EXPECT_EQ(zip.addBytes(bad, "x"), ZipResult::kBadName) << bad;
    // The name is checked before the source is opened, so the result is kBadName whether or not
    // this file exists.
    EXPECT_EQ(zip.addFile("a/b", "/etc/hostname"), ZipResult::kBadName);
    EXPECT_EQ(zip.addFile("missing.ini", (home.path() / "missing.ini").string()), ZipResult::kReadFailed);
    // The refused names and the unreadable file have not marked the archive as failed: this entry
    // is still taken, and the commit stores it alone.
    ASSERT_EQ(zip.addBytes("ok.ini", "x"), ZipResult::kOk);
    ASSERT_EQ(zip.commit(), ZipResult::kOk);
    ZipReader reader;
    ASSERT_EQ(reader.open((home.path() / "p.zip").string()), ZipResult::kOk);
    ASSERT_EQ(reader.entries().size(), 1U);
    EXPECT_EQ(reader.entries()[0].name, "ok.ini");
}

TEST_F(ZipWriterTest, OldPackageStaysUntilTheNewOneIsCommitted) {
    const fs::path package = home.path() / "old.tsz";
    // The old content is no zip archive, so the reader can open the package at the end only if the
    // commit really replaced it.
    home.writeFile("old.tsz", "previous package");
    {
        // The inner block ends this writer's life without a commit, so the destructor does the
        // clean-up.
        ZipWriter zip;
        ASSERT_EQ(zip.open(package.string()), ZipResult::kOk);
        ASSERT_EQ(zip.addBytes("a.ini", "new"), ZipResult::kOk);
        // Abandoned (for example packing failed half way): the old package is untouched, no temp left.
    }
    EXPECT_EQ(read(package), "previous package");
    int files = 0;
    for (const auto& e : fs::directory_iterator(home.path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);

    ZipWriter zip;
    ASSERT_EQ(zip.open(package.string()), ZipResult::kOk);
    ASSERT_EQ(zip.addBytes("a.ini", "new"), ZipResult::kOk);
    ASSERT_EQ(zip.commit(), ZipResult::kOk);
    ZipReader reader;
    ASSERT_EQ(reader.open(package.string()), ZipResult::kOk);
    EXPECT_EQ(reader.entries().size(), 1U);
}

TEST_F(ZipWriterTest, UnwritableFolderFailsToOpen) {
    ZipWriter zip;
    EXPECT_EQ(zip.open((home.path() / "no-such-folder" / "p.zip").string()), ZipResult::kOpenFailed);
    // The failed open left no handle, and each later call reports that instead of writing
    // anywhere.
    EXPECT_EQ(zip.addBytes("a.ini", "x"), ZipResult::kOpenFailed);
    EXPECT_EQ(zip.commit(), ZipResult::kOpenFailed);
}

}  // namespace
}  // namespace orveld::zip
