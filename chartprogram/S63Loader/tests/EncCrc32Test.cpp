/*
 * Checks the CRC-32 of files and buffers against the standard check value and against zlib. The
 * functions hand back the running register without the final complement, so comparisons with zlib
 * use ~crc, while FormatCrc32 complements it before writing eight hexadecimal digits.
 * ComputeFileCrc32 gives 0 for a file with content, -1 for an empty one and -2 when there is no
 * file to read.
 */
#include "chartprogram/S63Loader/EncCrc32.h"

#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// The inner call with Z_NULL yields zlib's start value. The result is already complemented.
std::uint32_t zlibCrc(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TEST(EncCrc32, CheckValueOfAFile) {
    orveld::testing::TempProgramFolder home;
    home.writeFile("check.txt", "123456789");
    std::uint32_t crc = 0;
    ASSERT_EQ(ComputeFileCrc32(crc, (home.path() / "check.txt").string()), 0);
    // The register is 0x340BC6D9 here.
    EXPECT_EQ(crc, ~0xCBF43926U) << "the register stays uncomplemented";
    EXPECT_EQ(FormatCrc32(crc), "CBF43926");
}

TEST(EncCrc32, EmptyAndMissingFiles) {
    orveld::testing::TempProgramFolder home;
    home.writeFile("empty.000", "");
    std::uint32_t crc = 0x12345678U;
    EXPECT_EQ(ComputeFileCrc32(crc, (home.path() / "empty.000").string()), -1);
    // Set again because the test leaves open what an empty file does to the value.
    crc = 0x12345678U;
    EXPECT_EQ(ComputeFileCrc32(crc, (home.path() / "missing.000").string()), -2);
    EXPECT_EQ(crc, 0x12345678U);
    EXPECT_EQ(ComputeFileCrc32(crc, ""), -2);
    EXPECT_EQ(crc, 0x12345678U);
    EXPECT_EQ(ComputeFileCrc32(crc, home.path().string()), -2) << "a folder is no file";
}

TEST(EncCrc32, BlockBoundariesGiveTheOnePassValue) {
    orveld::testing::TempProgramFolder home;
    // Lengths just below, at and above 512 and 1024 catch bytes lost or counted twice at a block's
    // end; 70000 is 136 times 512 and 368 more.
    for (std::size_t size : {511U, 512U, 513U, 1024U, 1025U, 70000U}) {
        std::string bytes(size, '\0');
        // The bytes run 7, 138, 13 and so on.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131U + 7U) & 0xFFU);
        home.writeFile("f.bin", bytes);
        std::uint32_t crc = 0;
        ASSERT_EQ(ComputeFileCrc32(crc, (home.path() / "f.bin").string()), 0) << size;
        EXPECT_EQ(~crc, zlibCrc(bytes)) << size;
    }
}

TEST(EncCrc32, UpdateBufferAndFormatting) {
    const std::uint8_t data[] = {'x', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    std::uint32_t crc = 0xFFFFFFFFU;
    // Offset 1 skips the 'x', leaving "123456789". The caller supplies the all-ones start value.
    EXPECT_EQ(Crc32UpdateBuffer(crc, data, 1, 9), 0);
    EXPECT_EQ(FormatCrc32(crc), "CBF43926");
    EXPECT_EQ(Crc32UpdateBuffer(crc, nullptr, 0, 4), -2);
    // Leading zeros stay: a complement below 0x10000000 still has eight digits.
    EXPECT_EQ(FormatCrc32(~0x0000ABCDU), "0000ABCD");
    EXPECT_EQ(FormatCrc32(0U), "FFFFFFFF");
}

TEST(EncCrc32, EveryFileOfTheEncTestDataMatchesZlib) {
    const fs::path enc = orveld::testing::testDataFolder() / "enc";
    ASSERT_TRUE(fs::is_directory(enc)) << enc;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(enc)) {
        if (!e.is_regular_file()) continue;
        std::string bytes;
        {
            std::FILE* f = std::fopen(e.path().c_str(), "rb");
            ASSERT_NE(f, nullptr);
            char buf[65536];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
            std::fclose(f);
        }
        std::uint32_t crc = 0;
        const int r = ComputeFileCrc32(crc, e.path().string());
        if (bytes.empty()) {
            EXPECT_EQ(r, -1) << e.path();
        } else {
            ASSERT_EQ(r, 0) << e.path();
            EXPECT_EQ(~crc, zlibCrc(bytes)) << e.path();
        }
        ++files;
    }
    // Guards against passing because the walk found hardly any files.
    EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace orveld
