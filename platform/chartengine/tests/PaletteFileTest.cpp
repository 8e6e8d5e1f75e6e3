#include "platform/chartengine/PaletteFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ChartTestSupport.h"
#include "platform/os/IniFile.h"

namespace orveld::chartengine {
namespace {

TEST(PaletteFile, ParsesColourItems)
{
    struct Case {
        const char* list;
        std::vector<ColorRef> expected;
    } cases[] = {
        {"RGB(255,0,0)", {0x0000FF}},
        {"rgb(1,2,3);", {0x030201}},
        {"RGB(255,0)", {0}},                 // a missing number gives black
        {"RGB(a,2,3)", {0}},                 // as does one that is no number
        {"RGB(256,257,-1)", {0xFF0100}},     // each number's low 8 bits
        {"FF0000", {0xFF0000}},              // hexadecimal COLORREF: blue
        {"RGB(1,2,3);RGB(4,5,6);E0E0E0", {0x030201, 0x060504, 0xE0E0E0}},
        {";;", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseColourList(c.list), c.expected) << c.list;
    // Only the first 4095 characters of a list count.
    std::string longList;
    while (longList.size() < 5000) longList += "RGB(1,1,1);";
    // 372 whole items fit; the cut remainder "RGB" is read as a (black) item of its own.
    const auto colours = parseColourList(longList);
    ASSERT_EQ(colours.size(), 373u);
    EXPECT_EQ(colours.back(), 0u);
}

TEST(PaletteFile, ReadsTheSectionOfAPaletteType)
{
    const auto folder = testsupport::tempFolder("palette");
    const auto file = folder / "Orveld.pal";
    std::ofstream(file) << "[S52]\r\nColors=3\r\nStartIndex=7\r\nDay Bright=RGB(1,2,3);RGB(4,5,6);RGB(7,8,9);\r\n"
                           "Dusk=RGB(9,9,9)\r\n[Empty]\r\nColors=0\r\nNight=RGB(1,1,1)\r\n";
    std::vector<tagCMColorEntry> entries{{0x123456, 5}};
    std::int32_t start = 0;
    EXPECT_EQ(ReadPaletteFile(0, "s52", entries, start, file), 4);   // appended; section names ignore case
    EXPECT_EQ(start, 7);
    EXPECT_EQ(entries[1], (tagCMColorEntry{0x030201, 0}));
    entries.clear();
    EXPECT_EQ(ReadPaletteFile(3, "S52", entries, start, file), 1);
    EXPECT_EQ(ReadPaletteFile(4, "Empty", entries, start, file), 0);   // "Colors" 0: a section without colours
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(ReadPaletteFile(5, "S52", entries, start, file), 0);     // no palette type 5
    EXPECT_EQ(ReadPaletteFile(0, "S52", entries, start, ""), 0);
    EXPECT_EQ(ReadPaletteFile(0, "S52", entries, start, folder / "missing.pal"), 0);
    EXPECT_EQ(ReadPaletteFile(0, "Nothing", entries, start, file), 0);
}

}  // namespace
}  // namespace orveld::chartengine
