/*
 * Checks how WriteS52Palettes turns a mode number and a list of colour strings into the lines of a
 * palette table. The first test reads chosen lines for modes 0, 1 and 2, the second makes calls
 * that must be refused, and the third compares the fixed columns of all 63 rows with the chart
 * engine's own values. The lists come from one helper whose entries differ by index, so a row
 * paired with the wrong colour shows up.
 */
#include "colourconverter/S52Palettes.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/chartengine/ColourTable.h"

namespace orveld::colourconverter {
namespace {

// Entry i reads "i;i+1;255-i", so entry 62 is "62;63;193", the ending expected of the last row.
std::vector<std::string> colours(int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(std::to_string(i) + ";" + std::to_string(i + 1) + ";" + std::to_string(255 - i));
    return out;
}

TEST(S52Palettes, WritesTheTableOfAMode)
{
    const auto day = colours(64);
    // The old line must vanish: the exact size of 68 below fails if the writer appends.
    std::vector<std::string> table = {"old"};
    ASSERT_TRUE(WriteS52Palettes(0, &day, &table));
    ASSERT_EQ(table.size(), 5u + 63u);   // the 64th colour is not used
    EXPECT_EQ(table[0], "");
    EXPECT_EQ(table[2], "");
    EXPECT_EQ(table[3], "Table: DAY");
    EXPECT_EQ(table[4], "");
    EXPECT_EQ(table[5], "NODTA;na;0.2800;0.3100;40.;0;1;255");
    EXPECT_EQ(table.back(), "BKAJ2;na;0.2800;0.3100;1.6;62;63;193");

    const auto night = colours(63);
    ASSERT_TRUE(WriteS52Palettes(2, &night, &table));
    EXPECT_EQ(table[3], "Table: NIGHT");
    EXPECT_EQ(table.back(), "BKAJ2;na;0.2800;0.3100;0.1;62;63;193");
    ASSERT_TRUE(WriteS52Palettes(1, &night, &table));
    EXPECT_EQ(table[3], "Table: DUSK");
    EXPECT_EQ(table[5 + 8], "CHMGD;na;0.2800;0.2400;18.;8;9;247");   // dusk has its own chromaticities
    EXPECT_EQ(table[5 + 29], "DEPMD;na;0.2500;0.2900;1.0;29;30;226");
}

TEST(S52Palettes, RefusesShortListsAndOtherModes)
{
    const auto short62 = colours(62);
    const auto full = colours(63);
    // One table goes through all five calls, so a refusal that clears or partly fills it fails the
    // last check.
    std::vector<std::string> table = {"kept"};
    EXPECT_FALSE(WriteS52Palettes(0, &short62, &table));
    EXPECT_FALSE(WriteS52Palettes(3, &full, &table));
    EXPECT_FALSE(WriteS52Palettes(-1, &full, &table));
    EXPECT_FALSE(WriteS52Palettes(0, nullptr, &table));
    EXPECT_FALSE(WriteS52Palettes(0, &full, nullptr));
    EXPECT_EQ(table, std::vector<std::string>{"kept"});
}

// The fixed columns agree with the S-52 colour tables the chart engine draws with, token by token.
TEST(S52Palettes, FixedColumnsAreTheS52Values)
{
    const auto list = colours(63);
    const chartengine::PaletteType types[3] = {chartengine::PaletteType::DayBright, chartengine::PaletteType::Dusk,
                                               chartengine::PaletteType::Night};
    for (int mode = 0; mode < 3; ++mode) {
        std::vector<std::string> table;
        ASSERT_TRUE(WriteS52Palettes(mode, &list, &table));
        for (int i = 0; i < 63; ++i) {
            const std::string& line = table[5 + static_cast<std::size_t>(i)];
            const auto token = static_cast<chartengine::ColourToken>(i);
            // The offsets rest on five-letter token names: name and ";na;" fill 0 to 8, x 9 to 14,
            // y 16 to 21, L 23 to 25, and the colour starts at 27.
            EXPECT_EQ(line.substr(0, 9), std::string(chartengine::colourTokenName(token)) + ";na;") << line;
            // x and y with four decimals, L as three characters.
            ASSERT_GE(line.size(), 27u);
            EXPECT_EQ(line[15], ';');
            EXPECT_EQ(line[22], ';');
            EXPECT_EQ(line[26], ';');
            const auto cie = chartengine::standardCie(token, types[mode]);
            EXPECT_DOUBLE_EQ(chartengine::leadingNumber(line.substr(9, 6)), cie.x) << line;
            EXPECT_DOUBLE_EQ(chartengine::leadingNumber(line.substr(16, 6)), cie.y) << line;
            EXPECT_DOUBLE_EQ(chartengine::leadingNumber(line.substr(23, 3)), cie.luminance) << line;
            EXPECT_EQ(line.substr(27), list[static_cast<std::size_t>(i)]);
        }
    }
}

}  // namespace
}  // namespace orveld::colourconverter
