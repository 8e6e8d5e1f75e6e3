#include "platform/chartengine/ColourTable.h"

#include <gtest/gtest.h>

#include <clocale>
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

TEST(ColourTable, RefusesMissingOrCutTablesWithTheirReason)
{
    struct Case {
        std::string text;
        const char* name;
        ColourTableError why;
    } cases[] = {
        {tableText("DAY", 63), "DUSK", ColourTableError::NoTable},
        {tableText("DAY", 63), "", ColourTableError::NoTable},
        {"", "DAY", ColourTableError::NoTable},
        {"Table: DAY\r\n", "DAY", ColourTableError::NoTable},          // the text ends right after the heading
        {"Table: DAY\r\n\r\n", "DAY", ColourTableError::PrematureEnd},  // only the skipped line follows
        {tableText("DAY", 40), "DAY", ColourTableError::PrematureEnd},
        {tableText("DAY", 63, false), "DAY", ColourTableError::PrematureEnd},
    };
    for (const auto& c : cases) {
        ColourTableError why = ColourTableError::None;
        EXPECT_FALSE(parseColourTableText(c.text, c.name, &why).has_value()) << c.text.substr(0, 40);
        EXPECT_EQ(why, c.why) << c.text.substr(0, 40);
    }
    ColourTableError why = ColourTableError::PrematureEnd;
    EXPECT_TRUE(parseColourTableText(tableText("DUSK", 63), "DUSK", &why).has_value());
    EXPECT_EQ(why, ColourTableError::None);
}

TEST(ColourTable, ReadsOddEntriesAsTheyStand)
{
    // The line after the heading is skipped even when it is an entry; a blank line is an entry of unknown
    // token; bad numbers read as 0; levels are kept as written (the colours clamp them).
    const std::string text = "Table: DAY\nNODTA;lost;0.28;0.31;40;1;2;3\n\nCHRED;red;abc;0.3;x;999;-5;12 blue\nBKAJ2;x;0;0;0;1;2;3";
    const auto table = parseColourTableText(text, "DAY");
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ((*table)[0].token, "");
    EXPECT_EQ((*table)[0].r, 0);
    EXPECT_DOUBLE_EQ((*table)[1].x, 0.0);
    EXPECT_DOUBLE_EQ((*table)[1].y, 0.3);
    EXPECT_EQ((*table)[1].r, 999);
    EXPECT_EQ((*table)[1].g, -5);
    EXPECT_EQ((*table)[1].b, 12);
    EXPECT_EQ(coloursFromTable(*table, PaletteType::DayBright)[static_cast<int>(ColourToken::CHRED)], makeColorRef(255, 0, 12));
    // A token longer than its 32 read characters is cut to 31; the rest of the line reads as the next fields.
    const auto longToken = parseColourTableText("Table: DAY\n\n" + std::string(300, 'A') + "\nBKAJ2;;;;;;;", "DAY");
    ASSERT_TRUE(longToken.has_value());
    EXPECT_EQ(longToken->front().token.size(), 31u);
    EXPECT_EQ(longToken->front().description.size(), 31u);
}

TEST(ColourTable, NumbersReadTheirLeadingTextWhateverTheLocale)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");   // a comma locale where installed
    struct Case {
        const char* text;
        double number;
        int integer;
    } cases[] = {
        {" 12.5abc", 12.5, 12}, {"+3", 3, 3}, {"-0.25", -0.25, 0}, {"40.", 40, 40}, {"1e3", 1000, 1},
        {"abc", 0, 0}, {"", 0, 0}, {"inf", 0, 0}, {"nan", 0, 0}, {"99999999999", 99999999999.0, 2147483647},
        {"-99999999999", -99999999999.0, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.number) << c.text;
        EXPECT_EQ(leadingInteger(c.text), c.integer) << c.text;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ColourTable, DelimitedFieldsStopAtDelimiterEndOrCount)
{
    std::string_view rest = "ab;cdef;;g";
    EXPECT_EQ(readDelimitedField(rest, 8, ';'), "ab");
    EXPECT_EQ(readDelimitedField(rest, 2, ';'), "cd");   // full: the next character stays
    EXPECT_EQ(readDelimitedField(rest, 8, ';'), "ef");
    EXPECT_EQ(readDelimitedField(rest, 8, ';'), "");
    EXPECT_EQ(readDelimitedField(rest, 8, ';'), "g");
    EXPECT_TRUE(rest.empty());
    EXPECT_EQ(readDelimitedField(rest, 8, ';'), "");
    rest = "abc;x";
    EXPECT_EQ(readDelimitedField(rest, 3, ';'), "abc");
    EXPECT_EQ(readDelimitedField(rest, 3, ';'), "");     // the delimiter right after a full field
    EXPECT_EQ(rest, "x");
}

}  // namespace
}  // namespace orveld::chartengine
