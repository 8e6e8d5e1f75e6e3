/*
 * Checks the helpers the S63 loader builds on: conversion between hex text and bytes, cell names
 * with a digit or a letter in third place, date encoding, and the emptying of folders. The
 * conversions are pure functions tested on literals. ClearFolder is tested on real folders, with a
 * second folder beside the temporary program folder standing for data that must survive. It either
 * leaves an empty folder and returns 0, or returns -40.
 */
#include "chartprogram/S63Loader/S63Utils.h"

#include "platform/os/Clock.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace orveld {
namespace {

namespace fs = std::filesystem;

TEST(HexTextToBytes, ConvertsAndRefusesAsTabled) {
    ByteString out;
    // The length of 8 is even, so the text is accepted; the blank and the full stop then drop out
    // and 0A1B2C gives three bytes.
    EXPECT_EQ(HexTextToBytes("0A1B 2C.", &out), 0);
    EXPECT_EQ(out, (ByteString{0x0A, 0x1B, 0x2C}));
    EXPECT_EQ(HexTextToBytes("0aff", &out), 0);
    EXPECT_EQ(out, (ByteString{0x0A, 0xFF}));
    // Odd length counts before blanks are removed.
    EXPECT_EQ(HexTextToBytes("0a ff", &out), -2);
    EXPECT_EQ(HexTextToBytes("zz00", &out), -3);
    // Both digits of a pair must be hexadecimal: "0z" is no byte.
    EXPECT_EQ(HexTextToBytes("0z", &out), -3);
    EXPECT_EQ(HexTextToBytes("", &out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(HexTextToBytes("00", nullptr), -2);
}

// A blank follows every second byte even at the end of the text, so two bytes give a trailing
// blank while three end without one.
TEST(BytesToHexText, GroupsEverySecondByte) {
    std::string text;
    EXPECT_EQ(BytesToHexText({0xAB, 0xCD, 0xEF}, &text, true), 0);
    EXPECT_EQ(text, "ABCD EF");
    EXPECT_EQ(BytesToHexText({0xAB, 0xCD}, &text, true), 0);
    EXPECT_EQ(text, "ABCD ");
    EXPECT_EQ(BytesToHexText({0x0a, 0xcd}, &text, false), 0);
    EXPECT_EQ(text, "0ACD");
    EXPECT_EQ(BytesToHexText({}, &text, true), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(BytesToHexText({1}, nullptr, true), -2);
}

TEST(CellNames, LetterFormsAndFileKinds) {
    // The third of eight characters is converted: 5 becomes M, and Q turns back into 9. A 7 has no
    // letter form and stays as it is, and names of seven or nine characters give an empty text.
    EXPECT_EQ(CellNameDigitToLetter("GB500001"), "GBM00001");
    EXPECT_EQ(CellNameDigitToLetter("GB700001"), "GB700001");
    EXPECT_EQ(CellNameLetterToDigit("GBQ00001"), "GB900001");
    EXPECT_EQ(CellNameLetterToDigit("GB900001"), "GB900001");
    EXPECT_EQ(CellNameDigitToLetter("GB50001"), "");
    EXPECT_EQ(CellNameLetterToDigit("GBQ000011"), "");
    // Two digits sharing a letter could not both come back. The 7 is left out, having no letter to
    // go through.
    for (const char* d = "12345689"; *d; ++d) {
        const std::string name = std::string("GB") + *d + "00001";
        EXPECT_EQ(CellNameLetterToDigit(CellNameDigitToLetter(name)), name);
    }

    // For names with a digit the third character alone does not decide: GB800001 counts, GB810001
    // does not.
    EXPECT_TRUE(IsAioCellFile("GB800001.000"));
    EXPECT_TRUE(IsAioCellFile("GBQ10001.000"));
    EXPECT_TRUE(IsAioCellFile("GBP10001.003"));
    EXPECT_FALSE(IsAioCellFile("GB810001.000"));
    EXPECT_TRUE(IsLetterBandCellFile("GBM00001.000"));
    EXPECT_FALSE(IsLetterBandCellFile("GBM00001.TXT"));
    EXPECT_FALSE(IsLetterBandCellFile("GB500001.000"));
    EXPECT_FALSE(IsLetterBandCellFile("GBM0001.000"));     // 11 characters
    EXPECT_FALSE(IsLetterBandCellFile("GBM000010000"));    // no full stop
}

TEST(S63Dates, EncodeRefusesDaysThatDoNotExist) {
    // The day goes in fourth place in SystemTime; the 0 before it is not part of the date.
    EXPECT_EQ(EncodeS63Date(2008, 3, 5), os::toDateValue(os::SystemTime{2008, 3, 0, 5, 0, 0, 0, 0}));
    EXPECT_FALSE(EncodeS63Date(2008, 4, 31));
    EXPECT_FALSE(EncodeS63Date(2007, 2, 29));
    EXPECT_TRUE(EncodeS63Date(2008, 2, 29));
    EXPECT_FALSE(EncodeS63Date(2008, 0, 1));
    EXPECT_FALSE(EncodeS63Date(2008, 1, 0));
    EXPECT_FALSE(EncodeS63Date(0, 1, 1));
    // The optional may be dereferenced here because 1 March exists; for the refused days above it
    // is empty.
    EXPECT_EQ(FormatS63Date(*EncodeS63Date(2008, 3, 1)), "20080301");
    EXPECT_EQ(FormatS63Date(kUnsetDate), "18991231");
}

class ClearFolderTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    // Built from home, so it must stay declared after it: members are initialised in order of
    // declaration.
    fs::path outside = home.path().parent_path() / (home.path().filename().string() + "-outside");
    void TearDown() override {
        // Some tests never create the outside folder; with an error code the calls below do not
        // throw when it is missing.
        std::error_code ec;
        fs::permissions(outside, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(outside, ec);
    }
};

TEST_F(ClearFolderTest, EmptiesFilesReadOnlyFilesAndSubFoldersButKeepsTheFolder) {
    home.writeFile("work/a.txt", "a");
    home.writeFile("work/sub/deeper/b.txt", "b");
    home.writeFile("work/.hidden", "h");
    const fs::path ro = home.path() / "work/ro.txt";
    home.writeFile("work/ro.txt", "r");
    // On POSIX systems deleting a file takes write permission on its folder, not on the file.
    fs::permissions(ro, fs::perms::owner_read, fs::perm_options::replace);
    const fs::path work = home.path() / "work";
    EXPECT_EQ(ClearFolder(work.string()), 0);
    EXPECT_TRUE(fs::is_directory(work));
    EXPECT_TRUE(fs::is_empty(work));
}

// A missing folder is no error, so one call gets a work folder ready whether or not it exists.
TEST_F(ClearFolderTest, CreatesAMissingFolderWithItsParents) {
    const fs::path deep = home.path() / "tmp/a/b/c";
    EXPECT_EQ(ClearFolder(deep.string()), 0);
    EXPECT_TRUE(fs::is_directory(deep));
}

TEST_F(ClearFolderTest, RemovesLinksWithoutFollowingThem) {
    fs::create_directories(outside / "keep");
    std::ofstream(outside / "keep/file.txt") << "precious";
    std::ofstream(outside / "single.txt") << "precious";
    const fs::path work = home.path() / "work";
    fs::create_directories(work);
    fs::create_directory_symlink(outside / "keep", work / "dirlink");
    fs::create_symlink(outside / "single.txt", work / "filelink");
    // The target does not exist. A check that follows links would report nothing there, and the
    // link would be left behind in the folder.
    fs::create_symlink(outside / "missing", work / "dangling");
    EXPECT_EQ(ClearFolder(work.string()), 0);
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_TRUE(fs::exists(outside / "keep/file.txt"));
    EXPECT_TRUE(fs::exists(outside / "single.txt"));
}

TEST_F(ClearFolderTest, RefusesDangerousPaths) {
    home.writeFile("settings.ini", "x");
    EXPECT_EQ(ClearFolder(""), -40);
    EXPECT_EQ(ClearFolder("/"), -40);
    EXPECT_EQ(ClearFolder(home.path().string()), -40);
    // Another spelling of the program folder, which a plain comparison of the two texts would
    // miss.
    EXPECT_EQ(ClearFolder((home.path() / "sub/..").string()), -40);
    EXPECT_EQ(ClearFolder(home.path().parent_path().string()), -40);   // holds the program folder
    EXPECT_TRUE(home.exists("settings.ini"));

    // The path itself a link to a folder elsewhere: refused, the target untouched.
    fs::create_directories(outside);
    std::ofstream(outside / "file.txt") << "precious";
    fs::create_directory_symlink(outside, home.path() / "link");
    EXPECT_EQ(ClearFolder((home.path() / "link").string()), -40);
    EXPECT_TRUE(fs::exists(outside / "file.txt"));

    // A plain file is no folder to empty.
    EXPECT_EQ(ClearFolder((home.path() / "settings.ini").string()), -40);
}

TEST_F(ClearFolderTest, ReportsAFolderItCannotEmpty) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may delete in a read-only folder";
    fs::create_directories(outside / "locked");
    std::ofstream(outside / "locked/file.txt") << "x";
    // Without write permission the folder can still be listed and entered, but file.txt cannot be
    // removed from it.
    fs::permissions(outside / "locked", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    EXPECT_EQ(ClearFolder((outside / "locked").string()), -40);
}

}  // namespace
}  // namespace orveld
