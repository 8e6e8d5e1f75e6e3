#include "platform/chartengine/ColourTable.h"

#include <gtest/gtest.h>

#include <string>

namespace orveld::chartengine {
namespace {

int luma(ColorRef c) { return redOf(c) * 3 + greenOf(c) * 6 + blueOf(c); }

TEST(ColourTable, TokenNamesFollowTheS52TableOrder)
{
    struct Case {
        const char* name;
        int index;
    } cases[] = {{"NODTA", 0}, {"CHBLK", 2}, {"LANDA", 21}, {"SNDG2", 25}, {"DEPDW", 28}, {"BKAJ2", 62}, {"RES04", 61}, {"RES05", 62}};
    for (const auto& c : cases) {
        const auto t = colourTokenFromName(c.name);
        ASSERT_TRUE(t.has_value()) << c.name;
        EXPECT_EQ(static_cast<int>(*t), c.index) << c.name;
    }
    EXPECT_FALSE(colourTokenFromName("nodta").has_value());   // case-sensitive
    EXPECT_FALSE(colourTokenFromName("LAND2").has_value());
    EXPECT_EQ(colourTokenName(ColourToken::DEPMS), "DEPMS");
}

TEST(ColourTable, StandardColoursComeFromTheCieValues)
{
    const auto day = standardColours(PaletteType::DayBright);
    // Deep water by day is a bright bluish white; land is a yellowish buff; chart black is black.
    const ColorRef depdw = day[static_cast<int>(ColourToken::DEPDW)];
    EXPECT_GT(blueOf(depdw), 240);
    EXPECT_GT(blueOf(depdw), redOf(depdw));
    const ColorRef landa = day[static_cast<int>(ColourToken::LANDA)];
    EXPECT_GT(redOf(landa), blueOf(landa) + 20);
    EXPECT_EQ(day[static_cast<int>(ColourToken::CHBLK)], makeColorRef(0, 0, 0));
    // Shallow water is darker and bluer than deep water by day (DEPVS < DEPMS < DEPMD < DEPDW in luminance).
    EXPECT_LT(luma(day[static_cast<int>(ColourToken::DEPVS)]), luma(day[static_cast<int>(ColourToken::DEPMS)]));
    EXPECT_LT(luma(day[static_cast<int>(ColourToken::DEPMS)]), luma(day[static_cast<int>(ColourToken::DEPMD)]));
    EXPECT_LT(luma(day[static_cast<int>(ColourToken::DEPMD)]), luma(depdw));
}

TEST(ColourTable, NightIsDarkerThanDuskAndDayAndInvertsDeepWater)
{
    const auto day = standardColours(PaletteType::DayBright);
    const auto dusk = standardColours(PaletteType::Dusk);
    const auto night = standardColours(PaletteType::Night);
    for (ColourToken t : {ColourToken::LANDA, ColourToken::CHWHT, ColourToken::CHRED, ColourToken::NODTA}) {
        EXPECT_LT(luma(night[static_cast<int>(t)]), luma(dusk[static_cast<int>(t)])) << colourTokenName(t);
        EXPECT_LE(luma(dusk[static_cast<int>(t)]), luma(day[static_cast<int>(t)])) << colourTokenName(t);
    }
    // Deep water is black at dusk and night, and black chart ink turns light so that it stays readable.
    EXPECT_EQ(dusk[static_cast<int>(ColourToken::DEPDW)], makeColorRef(0, 0, 0));
    EXPECT_GT(luma(dusk[static_cast<int>(ColourToken::CHBLK)]), luma(dusk[static_cast<int>(ColourToken::DEPDW)]));
    // The three day types share the day table; the dusk chromaticity of CHMGD differs from the day one.
    EXPECT_EQ(standardColours(PaletteType::DayBlackback), day);
    EXPECT_NE(standardCie(ColourToken::CHMGD, PaletteType::Dusk).y, standardCie(ColourToken::CHMGD, PaletteType::DayBright).y);
}

std::string tableText(const char* name, int lines, bool endWithBkaj2 = true)
{
    std::string s = "\r\n\r\n\r\nTable: ";
    s += name;
    s += "\r\n\r\n";
    for (int i = 0; i < lines; ++i) {
        const auto t = static_cast<ColourToken>(i);
        std::string token(colourTokenName(t));
        if (i == lines - 1 && !endWithBkaj2) token = "XXXXX";
        s += token + ";na;0.2800;0.3100;40.;" + std::to_string(i) + ";" + std::to_string(i + 1) + ";" + std::to_string(i + 2) + "\r\n";
    }
    return s;
}

TEST(ColourTable, ReadsAWrittenTableAndItsDriveLevels)
{
    const std::string text = tableText("NIGHT", 63);
    const auto table = parseColourTableText(text, "NIGHT");
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->size(), 63u);
    EXPECT_EQ(table->front().token, "NODTA");
    EXPECT_EQ(table->front().description, "na");
    EXPECT_DOUBLE_EQ(table->front().x, 0.28);
    EXPECT_DOUBLE_EQ(table->front().luminance, 40.0);
    EXPECT_EQ((*table)[10].r, 10);
    EXPECT_EQ((*table)[10].b, 12);
    const auto colours = coloursFromTable(*table, PaletteType::Night);
    EXPECT_EQ(colours[10], makeColorRef(10, 11, 12));
}

TEST(ColourTable, RefusesOrRepairsMalformedTables)
{
    // No such table, a table that ends before its last token, and an empty name are refused.
    EXPECT_FALSE(parseColourTableText(tableText("DAY", 63), "DUSK").has_value());
    EXPECT_FALSE(parseColourTableText(tableText("DAY", 40), "DAY").has_value());
    EXPECT_FALSE(parseColourTableText(tableText("DAY", 63, false), "DAY").has_value());
    EXPECT_FALSE(parseColourTableText(tableText("DAY", 63), "").has_value());
    EXPECT_FALSE(parseColourTableText("", "DAY").has_value());
    // Bad numbers read as 0, levels beyond 255 are clamped, a blank line is an entry of unknown token.
    const std::string text = "Table: DAY\n\n\nCHRED;red;abc;0.3;x;999;-5;12 blue\nBKAJ2;x;0;0;0;1;2;3";
    const auto table = parseColourTableText(text, "DAY");
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ((*table)[0].token, "");
    EXPECT_DOUBLE_EQ((*table)[1].x, 0.0);
    EXPECT_EQ((*table)[1].r, 255);
    EXPECT_EQ((*table)[1].g, 0);
    EXPECT_EQ((*table)[1].b, 12);
    // A token longer than 31 characters is cut.
    const auto longToken = parseColourTableText("Table: DAY\n\n" + std::string(300, 'A') + "\nBKAJ2;;;;;;;", "DAY");
    ASSERT_TRUE(longToken.has_value());
    EXPECT_EQ(longToken->front().token.size(), 31u);
}

}  // namespace
}  // namespace orveld::chartengine
