/*
 * Checks how a folder of screenshots becomes a list and how rows of it are copied out. A file name
 * of twelve digits is read as year, month, day and time, and becomes the row text. Fill builds
 * entries and rows side by side, so a row number from the window finds its file. Export takes
 * those same row numbers, which is why Fill has to run first. The tests use real files in a
 * temporary folder.
 */
#include "chartprogram/tools/ScreenshotList.h"

#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace orveld {
namespace {

// Creates the parent folders first, because an output stream makes a file but no folder. The
// stream is a temporary, so the file is closed when the statement ends.
void write(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A file that can't be opened reads as an empty text, so a comparison with the expected content
// fails.
std::string read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ScreenshotList, AcceptedNamesAndRowTexts)
{
    struct Case {
        const char* name;
        const char* row;   // nullptr: left out
    };
    // The names cover length, digits, calendar, clock and extension one at a time. The plus sign
    // is there because common number parsers accept a sign, while the name must have a digit in
    // that place.
    const Case cases[] = {
        {"160303140509.jpg", "03.Mar 16\t14:05:09"},
        {"991231235959.jpg", "31.Dec 99\t23:59:59"},
        {"1603031405.jpg", nullptr},          // 14 characters
        {"16030314050a.jpg", nullptr},        // not digits
        {"+60303140509.jpg", nullptr},
        {"160231140509.jpg", nullptr},        // 31 February
        {"160303250509.jpg", nullptr},        // hour 25
        {"160303146009.jpg", nullptr},        // minute 60
        {"160303140509.png", nullptr},
    };
    for (const Case& c : cases) {
        const auto row = ScreenshotRowText(c.name);
        ASSERT_EQ(row.has_value(), c.row != nullptr) << c.name;
        if (row) EXPECT_EQ(*row, c.row) << c.name;
    }
}

TEST(ScreenshotList, TheHundredNewestAndRowsMatchEntries)
{
    testing::TempProgramFolder home;
    const std::filesystem::path screens = home.path() / "Screens";
    for (int i = 0; i < 101; ++i) {
        // Files are one hour apart: i = 0 is 1 January 00:00, and i = 100 is day 1 + 100 / 24 = 5
        // at hour 100 % 24 = 4.
        char name[32];
        std::snprintf(name, sizeof name, "2401%02d%02d0000.jpg", 1 + i / 24, i % 24);
        write(screens / name, "x");
    }
    // This name would sort after all the January files, so if it were let in it would show up as
    // the last entry.
    write(screens / "240230120000.jpg", "invalid date");
    write(screens / "notes.txt", "other");
    ScreenshotList list;
    list.Fill(screens);
    ASSERT_EQ(list.Entries().size(), 100u);
    ASSERT_EQ(list.Rows().size(), list.Entries().size()) << "row n is entry n";
    EXPECT_EQ(list.Entries().front(), "240101010000.jpg") << "the oldest of 101 is left out";
    EXPECT_EQ(list.Entries().back(), "240105040000.jpg");
    EXPECT_EQ(list.Rows().back(), "05.Jan 24\t04:00:00");
    EXPECT_EQ(list.FileOfRow(99), screens / "240105040000.jpg");
    EXPECT_TRUE(list.FileOfRow(100).empty());

    list.Fill(home.path() / "missing");
    EXPECT_TRUE(list.Entries().empty());
}

TEST(ScreenshotList, ExportOneOrManyAndOverwrite)
{
    testing::TempProgramFolder home;
    const std::filesystem::path screens = home.path() / "Screens";
    // Each file contains its own name, so reading a copy tells which source it came from.
    for (const char* n : {"240101000001.jpg", "240101000002.jpg", "240101000003.jpg"}) write(screens / n, n);
    const std::filesystem::path out = home.path() / "out";
    std::filesystem::create_directories(out);
    write(out / "240101000002.jpg", "old");
    ScreenshotList list;
    list.Fill(screens);

    // With several rows only the folder of the target path counts; with one row the whole path is
    // the new file's name.
    ScreenshotExport r = list.Export({0, 1, 2}, out / "a.jpg");
    EXPECT_EQ(r.copied, 3);
    EXPECT_EQ(r.successMessage(), "3 screenshots successfully exported.");
    EXPECT_TRUE(r.errorMessage().empty());
    EXPECT_FALSE(std::filesystem::exists(out / "a.jpg")) << "several rows keep their names";
    EXPECT_EQ(read(out / "240101000002.jpg"), "240101000002.jpg") << "overwritten";

    r = list.Export({1}, out / "a.jpg");
    EXPECT_EQ(r.copied, 1);
    EXPECT_EQ(r.successMessage(), "Screenshot successfully exported.");
    EXPECT_EQ(read(out / "a.jpg"), "240101000002.jpg");

    r = list.Export({7}, out / "b.jpg");
    EXPECT_EQ(r.copied, 0) << "a row outside the listing copies nothing";
    EXPECT_FALSE(std::filesystem::exists(out / "b.jpg"));

    r = list.Export({0, 1}, home.path() / "no-such-folder" / "a.jpg");
    EXPECT_EQ(r.copied, 0);
    // A result of 0 from rfind with start 0 means the message begins with this text; the reason
    // after it comes from the system.
    EXPECT_EQ(r.errorMessage().rfind("Could not export screenshots\n Reason: ", 0), 0u) << r.errorMessage();
    EXPECT_NE(r.error.find("No such file"), std::string::npos) << "the system's text: " << r.error;
}

}  // namespace
}  // namespace orveld
