#include "platform/zip/ZipWriter.h"

#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

namespace orveld::zip {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ZipWriter, EntriesFromBytesAndFilesReadBackWithTheirCrc) {
    testing::TempProgramFolder home;
    const std::string binary("\x00\x01\xFF\x92quarnv", 10);
    home.writeFile("set.dat", binary);
    const std::string archive = (home.path() / "out.zip").string();
    ZipWriter w;
    ASSERT_EQ(w.open(archive), ZipResult::kOk);
    ASSERT_EQ(w.addFile("quarnv.dat", (home.path() / "set.dat").string()), ZipResult::kOk);
    ASSERT_EQ(w.addBytes("notes.txt", "hello\r\n"), ZipResult::kOk);
    EXPECT_FALSE(fs::exists(archive)) << "nothing stands under the name before the commit";
    ASSERT_EQ(w.commit(), ZipResult::kOk);

    ZipReader r;
    ASSERT_EQ(r.open(archive), ZipResult::kOk);
    ASSERT_EQ(r.entries().size(), 2u);
    EXPECT_EQ(r.entries()[0].name, "quarnv.dat");
    EXPECT_EQ(r.entries()[0].crc32, crc32(0L, reinterpret_cast<const Bytef*>(binary.data()), 10));
    const fs::path out = home.path() / "x";
    fs::create_directories(out);
    std::string written;
    ASSERT_EQ(r.extractToFolder(0, out.string(), &written), ZipResult::kOk);
    EXPECT_EQ(readFile(written), binary);
    ASSERT_EQ(r.extractToFolder(1, out.string(), &written), ZipResult::kOk);
    EXPECT_EQ(readFile(written), "hello\r\n");
}

TEST(ZipWriter, RefusesNamesThatAReaderCouldNotUnpackSafely) {
    testing::TempProgramFolder home;
    ZipWriter w;
    ASSERT_EQ(w.open((home.path() / "a.zip").string()), ZipResult::kOk);
    for (const char* name : {"../x", "a/b", "C:x", "a\\b", "", ".."})
        EXPECT_EQ(w.addBytes(name, "x"), ZipResult::kBadName) << name;
    EXPECT_EQ(w.addFile("missing.dat", (home.path() / "none").string()), ZipResult::kReadFailed);
    ASSERT_EQ(w.addBytes("good.dat", "x"), ZipResult::kOk);
    EXPECT_EQ(w.commit(), ZipResult::kOk);
    ZipReader r;
    ASSERT_EQ(r.open((home.path() / "a.zip").string()), ZipResult::kOk);
    ASSERT_EQ(r.entries().size(), 1u);
    EXPECT_EQ(r.entries()[0].name, "good.dat");
}

TEST(ZipWriter, AnAbandonedArchiveLeavesTheOldFileAndNoTemporary) {
    testing::TempProgramFolder home;
    home.writeFile("old.zip", "previous");
    {
        ZipWriter w;
        ASSERT_EQ(w.open((home.path() / "old.zip").string()), ZipResult::kOk);
        ASSERT_EQ(w.addBytes("a", "b"), ZipResult::kOk);
    }   // destroyed without commit
    EXPECT_EQ(readFile(home.path() / "old.zip"), "previous");
    int files = 0;
    for (const auto& e : fs::directory_iterator(home.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(ZipWriter, OpenFailsInAFolderThatDoesNotExist) {
    testing::TempProgramFolder home;
    ZipWriter w;
    EXPECT_EQ(w.open((home.path() / "no" / "such" / "a.zip").string()), ZipResult::kOpenFailed);
    EXPECT_EQ(w.commit(), ZipResult::kOpenFailed);
}

}  // namespace
}  // namespace orveld::zip
