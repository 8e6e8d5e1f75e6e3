/*
 * These tests drive the colour calibrator bottom up: reading monitor and table files, converting
 * colours, writing the report, and finally GetCalibratedTable, which joins those steps. Input
 * files are written into a temporary program folder, and the returned values, the report text and
 * the captured log lines are compared with exact expectations. In a computed run, data goes from
 * monitor file and colour input file through a matrix and its inverse to device levels, then to a
 * packed colour list and a .CAL report. The reference white luminance is shared state outside the
 * calls: reading a colour input file sets it and the colour difference uses it, so tests that
 * depend on it set it first.
 */
#include "chartprogram/presentation/ColorCalibrator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ColourFiles.h"
#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"

namespace orveld {
namespace {

using testsupport::ColEntry;
using testsupport::colText;
using testsupport::LogCapture;
using testsupport::palText;

// The single readers and the report writer take a full file name, which this builds.
// GetCalibratedTable gets only a palette type and finds its files under Color/ in the program
// folder by itself, so tests of it pass no path.
std::string path(const testing::TempProgramFolder& home, const char* relative) { return (home.path() / relative).string(); }

// ---- Monitor characterisation files ---------------------------------------------------------------------

TEST(ColorCalibrator, ConfigValuesMatchSectionAndKeyExactly)
{
    testing::TempProgramFolder home;
    // The CRLF line ends matter: "count" must come back as "1" without a trailing carriage return.
    // Blanks around "=" are kept on both sides, so the key is "xr " and its value " 0.64".
    home.writeFile("m.MON",
                   "[general]\r\ncount=1\r\ncoord=UV\r\n[gamma]\r\nxr = 0.64\r\nyr=0.33\r\n[general]\r\nthreshold=2\r\n"
                   "[general luminance]\r\nx=1\r\n[long]\r\nvalue=0123456789\r\nnoequals\r\n");
    const std::string file = path(home, "m.MON");
    struct Case {
        const char* section;
        const char* key;
        int size;
        int found;
        const char* value;
    } cases[] = {
        {"general", "count", 100, 1, "1"},
        {"general", "threshold", 100, 0, ""},   // only the first [general] is searched
        {"gamma", "xr", 50, 0, ""},             // the line defines "xr " (blank before "=")
        {"gamma", "xr ", 50, 1, " 0.64"},
        {"gamma", "yr", 50, 1, "0.33"},
        {"GAMMA", "yr", 50, 0, ""},             // section names match case-sensitively
        {"general", "COUNT", 50, 0, ""},
        {"general lum", "x", 50, 0, ""},        // the character after the name must be "]"
        {"long", "value", 5, 1, "0123"},        // size - 1 characters kept
        {"long", "noequals", 50, 1, ""},        // a line without "=" is a key of its own
        {"missing", "x", 50, 0, ""},
    };
    for (const auto& c : cases) {
        char buffer[100];
        // Filling the buffer beforehand shows that a failed lookup overwrites it with an empty
        // string, so a caller that ignores the return value doesn't read an old value.
        std::strcpy(buffer, "junk");
        EXPECT_EQ(ReadConfigValue(c.section, c.key, buffer, c.size, file), c.found) << c.section << "/" << c.key;
        EXPECT_STREQ(buffer, c.value) << c.section << "/" << c.key;
    }
    // A file that cannot be opened behaves like a missing key: 0 is returned and the buffer is
    // emptied.
    char buffer[10] = "junk";
    EXPECT_EQ(ReadConfigValue("general", "count", buffer, 10, path(home, "none.MON")), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(ColorCalibrator, PhosphorChromaticities)
{
    testing::TempProgramFolder home;
    // "xr " with blanks around "=" is not xr: no chromaticities.
    home.writeFile("blank.MON", "[general]\ncoord=xy\n[gamma]\nxr = 0.64\nyr=0.33\n");
    // yr could be read here, yet the missing xr makes the whole result null. A missing yb, as in
    // upper.MON below, is accepted and becomes 0, so absent values are not all treated alike.
    EXPECT_EQ(ReadPhosphorChromaticities(path(home, "blank.MON")), nullptr);
    home.writeFile("nocoord.MON", "[general]\ncount=1\n[gamma]\nxr=0.64\n");
    EXPECT_EQ(ReadPhosphorChromaticities(path(home, "nocoord.MON")), nullptr);

    // "UV" is not "uv": the values stay x, y; missing ones read as 0.
    home.writeFile("upper.MON", "[general]\ncoord=UV\n[gamma]\nxr=0.64\nyr=0.33\nxg=0.30\nyg=0.60\nxb=0.15\n");
    // The result holds red, green and blue in that order: index 0 comes from xr and yr, index 2
    // from xb and yb.
    const auto upper = ReadPhosphorChromaticities(path(home, "upper.MON"));
    ASSERT_NE(upper, nullptr);
    EXPECT_DOUBLE_EQ(upper[0].x, 0.64);
    EXPECT_DOUBLE_EQ(upper[0].y, 0.33);
    EXPECT_DOUBLE_EQ(upper[2].x, 0.15);
    EXPECT_DOUBLE_EQ(upper[2].y, 0.0);

    // "uv": CIE 1976 u', v' turned into x, y (sRGB red u' 0.4507, v' 0.5229 is x 0.64, y 0.33).
    home.writeFile("uv.MON", "[general]\ncoord=uv\n[gamma]\nxr=0.4507\nyr=0.5229\nxg=0.125\nyg=0.5625\nxb=0.1754\nyb=0.1579\n");
    // The conversion is x = 9u' / (6u' - 16v' + 12) and y = 4v' / (6u' - 16v' + 12). For green, u'
    // 0.125 and v' 0.5625 give the divisor 0.75 - 9 + 12 = 3.75, so x = 1.125 / 3.75 = 0.30 and y
    // = 2.25 / 3.75 = 0.60. The tolerance covers inputs rounded to four digits.
    const auto uv = ReadPhosphorChromaticities(path(home, "uv.MON"));
    ASSERT_NE(uv, nullptr);
    EXPECT_NEAR(uv[0].x, 0.64, 1e-3);
    EXPECT_NEAR(uv[0].y, 0.33, 1e-3);
    EXPECT_NEAR(uv[1].x, 0.30, 1e-3);
    EXPECT_NEAR(uv[1].y, 0.60, 1e-3);
    EXPECT_NEAR(uv[2].x, 0.15, 1e-3);
    EXPECT_NEAR(uv[2].y, 0.06, 1e-3);
}

TEST(ColorCalibrator, LuminanceTable)
{
    testing::TempProgramFolder home;
    // Red and green are shared by the files below, and each file appends its own blue section.
    // That way gap.MON differs from a good table only in the blue level it lacks.
    const std::string levels = "[red luminance]\n0=0\n128=4\n255=10\n[green luminance]\n0=0\n128=8\n255=20\n";
    home.writeFile("fl.MON", "[general]\nluminance=fl\n" + levels + "[blue luminance]\n0=0\n128=1\n255=2\n");
    const auto fl = ReadLuminanceTable(3, path(home, "fl.MON"));
    // Records follow the file's level order and carry one luminance per channel, red 0, green 1
    // and blue 2. Foot-lamberts are multiplied by 3.42 on reading: 20 for green at level 255
    // becomes 68.4, and 1 for blue at level 128 becomes 3.42.
    ASSERT_NE(fl, nullptr);
    EXPECT_EQ(fl[1].level, 128);
    EXPECT_EQ(fl[2].level, 255);
    EXPECT_NEAR(fl[2].luminance[0], 34.2, 1e-12);   // 10 fL
    EXPECT_NEAR(fl[2].luminance[1], 68.4, 1e-12);
    EXPECT_NEAR(fl[1].luminance[2], 3.42, 1e-12);

    // cd/m2 otherwise ("FL" is not "fl").
    home.writeFile("cd.MON", "[general]\nluminance=FL\n" + levels + "[blue luminance]\n0=0\n128=1\n255=2\n");
    const auto cd = ReadLuminanceTable(3, path(home, "cd.MON"));
    ASSERT_NE(cd, nullptr);
    EXPECT_DOUBLE_EQ(cd[2].luminance[0], 10.0);

    // A red level missing in blue fails the whole table, as does a level count other than announced.
    home.writeFile("gap.MON", "[general]\n" + levels + "[blue luminance]\n0=0\n255=2\n");
    EXPECT_EQ(ReadLuminanceTable(3, path(home, "gap.MON")), nullptr);
    // cd.MON was read successfully with 3 above, so in this and the next two calls the announced
    // count alone causes the failure. Too few, too many and zero are all refused; no partial table
    // is returned.
    EXPECT_EQ(ReadLuminanceTable(2, path(home, "cd.MON")), nullptr);
    EXPECT_EQ(ReadLuminanceTable(4, path(home, "cd.MON")), nullptr);
    EXPECT_EQ(ReadLuminanceTable(0, path(home, "cd.MON")), nullptr);
    EXPECT_EQ(ReadLuminanceTable(3, path(home, "none.MON")), nullptr);
}

// ---- Table files ---------------------------------------------------------------------------------------

TEST(ColorCalibrator, PresentationLibraryInputFile)
{
    testing::TempProgramFolder home;
    home.writeFile("S52-DAY.COL", colText({{"DAY_BRIGHT", {{"NODTA", 0.28, 0.31, 40, "grey"}, {"CHWHT", 0.28, 0.31, 80, "white"}}},
                                           {"DUSK", {{"NODTA", 0.28, 0.31, 7, "grey"}}}}));
    // The 5 is a marker value: it makes visible that a successful read replaces the reference
    // white and that a failed one sets it to 0.
    SetReferenceWhiteLuminance(5);
    const auto day = read_color_table(path(home, "S52-DAY.COL"), "DAY");   // the name is a prefix: DAY_BRIGHT
    ASSERT_NE(day, nullptr);
    ASSERT_EQ(day->size(), 2u);
    EXPECT_STREQ((*day)[0].token, "NODTA");
    EXPECT_STREQ((*day)[0].description, "grey");
    EXPECT_DOUBLE_EQ((*day)[0].x, 0.28);
    EXPECT_DOUBLE_EQ((*day)[0].y, 0.31);
    EXPECT_DOUBLE_EQ((*day)[1].L, 80.0);
    EXPECT_DOUBLE_EQ(ReferenceWhiteLuminance(), 80.0);
    const auto dusk = read_color_table(path(home, "S52-DAY.COL"), "DUSK");
    ASSERT_NE(dusk, nullptr);
    // DUSK has no CHWHT entry and still sets the reference white to 7, so the value does not hang
    // on that token. It fits the largest luminance in the table, as the worked example further
    // down does, where NODTA at 80 is brighter than CHWHT at 40.
    EXPECT_DOUBLE_EQ(ReferenceWhiteLuminance(), 7.0);

    // The literal is split after \x1f because a hexadecimal escape takes in all hex digits that
    // follow: joined, \x1f0 would be one escape. Before "grey" no split is needed, since g is not
    // a hex digit. The file stops after one entry without closing the table, which leads to the
    // premature end message.
    home.writeFile("cut.COL", "COLS   32CTUS  1.0 DAY\nCCIE   42NODTA0.28\x1f" "0.31\x1f" "40\x1fgrey\x1f\n");
    struct Case {
        const char* file;
        const char* table;
        const char* line;
    } cases[] = {
        {"none.COL", "DAY", "<ColorCalibrator read_color_table> failed to open file"},
        {"S52-DAY.COL", "NIGHT", "<ColorCalibrator read_color_table> can't find table"},
        {"cut.COL", "DAY", "<ColorCalibrator read_color_table> premature end of file."},
    };
    for (const auto& c : cases) {
        LogCapture log;
        SetReferenceWhiteLuminance(5);
        EXPECT_EQ(read_color_table(path(home, c.file), c.table), nullptr) << c.file;
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line}) << c.file;
        // After a failed read no stale white from an earlier table remains. ColorDifference
        // returns 0 for a reference white of 0, so nothing divides by it.
        EXPECT_DOUBLE_EQ(ReferenceWhiteLuminance(), 0.0);
    }
}

TEST(ColorCalibrator, ColourTableTextFile)
{
    testing::TempProgramFolder home;
    // The line after "Table:" is skipped even when it is an entry; an empty line is an entry of its own.
    home.writeFile("t.PAL", "Table: NIGHT\nNODTA;na;0;0;0;1;2;3\nCHBLK;black;0.28;0.31;2.5;10;20;30\n\nRES05;na;0;0;0;4;5;6\n");
    // Reading stops at the token RES05. Reaching the end of the file is not enough, as noend.PAL
    // shows below: its table ends with CHRED and is rejected as a whole.
    const auto table = ReadPalFile(path(home, "t.PAL"), "NIGHT");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->size(), 3u);
    EXPECT_STREQ((*table)[0].token, "CHBLK");
    EXPECT_STREQ((*table)[0].description, "black");
    EXPECT_DOUBLE_EQ((*table)[0].L, 2.5);
    EXPECT_EQ((*table)[0].r, 10);
    EXPECT_EQ((*table)[0].b, 30);
    EXPECT_STREQ((*table)[1].token, "");   // the empty line: an entry of unknown token that does not end the table
    std::vector<tagCALCOLOR> pairs;
    TableToCalColors(table.get(), &pairs);
    // Levels are packed with red in the low byte and blue in the third: 10, 20, 30 are 0x0A, 0x14,
    // 0x1E and give 0x1E140A. The entry with the empty token stays in the list with index -1, so
    // the list keeps the table's length and order.
    EXPECT_EQ(pairs, (std::vector<tagCALCOLOR>{{2, 0x1E140Au}, {-1, 0}, {62, 0x060504u}}));

    home.writeFile("noend.PAL", palText("DAY", 0, {"NODTA", "CHBLK", "CHRED"}));
    // The heading matches here, but no line follows it. That is reported as a table not found, not
    // as a premature end.
    home.writeFile("justhead.PAL", "Table: DAY\r\n");
    struct Case {
        const char* file;
        const char* table;
        const char* line;
    } cases[] = {
        {"none.PAL", "DAY", "<ColorCalibrator ReadPalFile> failed to open file"},
        {"t.PAL", "DAY", "<ColorCalibrator ReadPalFile> can't find table"},
        {"justhead.PAL", "DAY", "<ColorCalibrator ReadPalFile> can't find table"},
        {"noend.PAL", "DAY", "<ColorCalibrator ReadPalFile> premature end of file."},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(ReadPalFile(path(home, c.file), c.table), nullptr) << c.file;
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line}) << c.file;
    }
}

TEST(ColorCalibrator, TokenIndexesAndPairs)
{
    // Tokens are compared exactly, including case and trailing blanks, and an unknown one gives
    // -1. Two pairs share an index: BKAJ1 with RES04 at 61 and BKAJ2 with RES05 at 62. An index
    // therefore cannot be turned back into one certain token.
    struct Case {
        const char* token;
        int index;
    } cases[] = {{"NODTA", 0}, {"CHBLK", 2}, {"DEPDW", 28}, {"RES03", 60}, {"BKAJ1", 61}, {"RES04", 61}, {"BKAJ2", 62},
                 {"RES05", 62}, {"LAND2", 63}, {"nodta", -1}, {"NODTA ", -1}, {"", -1}, {"LANDA", 21}};
    for (const auto& c : cases) EXPECT_EQ(ColorTokenIndex(c.token), c.index) << c.token;

    ColourTable table(3);
    std::strcpy(table[0].token, "LAND2");
    table[0].r = 10, table[0].g = 20, table[0].b = 30;
    std::strcpy(table[1].token, "odd");
    table[1].r = 300, table[1].g = -4, table[1].b = 255;   // levels beyond 0..255 are held to it
    std::strcpy(table[2].token, "NODTA");
    // The old element must vanish: the list is replaced, not appended to. Without the limits on
    // the levels, 300 would spill from the red byte into green; held to 255, 0 and 255 the second
    // entry packs to 0x00FF00FF.
    std::vector<tagCALCOLOR> pairs = {{7, 7}};
    TableToCalColors(&table, &pairs);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], (tagCALCOLOR{63, 0x001E140Au}));
    EXPECT_EQ(pairs[1], (tagCALCOLOR{-1, 0x00FF00FFu}));
    EXPECT_EQ(pairs[2], (tagCALCOLOR{0, 0}));
    TableToCalColors(nullptr, &pairs);   // nothing happens
    EXPECT_EQ(pairs.size(), 3u);
    // The index is compared before the colour: -1 sorts ahead of 0 although its colour value is
    // the larger one. Entries with an unknown token thus come first in a sorted list.
    EXPECT_TRUE(CalColorIndexLess({-1, 5}, {0, 1}));
    EXPECT_FALSE(CalColorIndexLess({3, 1}, {3, 0}));
}

TEST(ColorCalibrator, DelimitedFieldAndUv)
{
    // Eight bytes hold the longest request below, seven characters, plus the terminator.
    char field[8];
    const char* line = "NODTA0.28\x1f" "0.31\x1f";
    // The token has a fixed width and no delimiter after it, so the read stops after five
    // characters and the returned pointer stands on the "0" of 0.28. The next fields are shorter
    // than their limit, end at the delimiter, and the pointer moves past it.
    const char* p = ReadDelimitedField(line, field, 5, '\x1f');
    EXPECT_STREQ(field, "NODTA");
    p = ReadDelimitedField(p, field, 7, '\x1f');
    EXPECT_STREQ(field, "0.28");
    p = ReadDelimitedField(p, field, 7, '\x1f');
    EXPECT_STREQ(field, "0.31");
    EXPECT_EQ(*p, '\0');
    p = ReadDelimitedField("ab;c", field, 2, ';');   // full field: the delimiter is the next (empty) field
    EXPECT_STREQ(field, "ab");
    p = ReadDelimitedField(p, field, 2, ';');
    EXPECT_STREQ(field, "");
    EXPECT_STREQ(p, "c");

    const Chromaticity xy = UvToXy({0.1978, 0.4683});   // the D65 white point
    EXPECT_NEAR(xy.x, 0.3127, 1e-3);
    EXPECT_NEAR(xy.y, 0.3290, 1e-3);
}

// ---- Report ----------------------------------------------------------------------------------------------

TEST(ColorCalibrator, CalibrationReport)
{
    testing::TempProgramFolder home;
    // Everything after "=" belongs to the value, so the marker keeps its leading blank and
    // separates itself from the number. The format takes ten values in a fixed order: token,
    // description, x, y, luminance, red, green, blue, difference and marker.
    home.writeFile("DAY.MON", "[general]\nthreshold=0.5\nerror_marker= <<\noutput_format=%s|%s|%.2f|%.2f|%.1f|%d|%d|%d|%.2f%s\n");
    // Both differences print as 0.50, so only the marker tells them apart. The comparison uses the
    // unrounded value and is strict: 0.5 with a threshold of 0.5 is not marked, 0.5001 is.
    ColourTable table = {
        {"NODTA", "grey", 0.28, 0.31, 40, 87, 97, 74, 0.5},     // at the threshold: no marker
        {"CHRED", "red", 0.48, 0.3, 25, 178, 22, 30, 0.5001},   // just above
    };
    EXPECT_EQ(WriteCalibrationReport(path(home, "S52-DAY.CAL"), &table, "DAY", path(home, "DAY.MON")), 0);
    EXPECT_EQ(home.readFile("S52-DAY.CAL"),
              "\n\n\nTable: DAY\n\nNODTA|grey|0.28|0.31|40.0|87|97|74|0.50\nCHRED|red|0.48|0.30|25.0|178|22|30|0.50 <<\n\n\n\n");

    // An existing report is left as it is, even for another table.
    table[0].r = 1;
    // The return value is 0 although nothing is written, so success means that a report exists,
    // not that it describes this table. A fresh report needs the old file to be gone first.
    EXPECT_EQ(WriteCalibrationReport(path(home, "S52-DAY.CAL"), &table, "DUSK", path(home, "DAY.MON")), 0);
    EXPECT_NE(home.readFile("S52-DAY.CAL").find("Table: DAY"), std::string::npos);

    // A format that does not take the ten values in order is never applied: lines stay empty, and it is reported.
    struct Case {
        const char* format;
        bool usable;
    } formats[] = {
        {"%s %s %f %f %f %d %d %d %f %s", true},   {"%-6s%10.20s%e%G%a%i%u%x%8.3E%.0s", true},
        {"%s %s %f %f %f %d %d %d %f", false},      {"%s %s %f %f %f %d %d %d %f %s %s", false},
        {"%d %s %f %f %f %d %d %d %f %s", false},   {"%s %s %f %f %f %s %d %d %f %s", false},
        {"%s %s %f %f %f %d %d %d %f %n", false},   {"%s %s %*f %f %f %d %d %d %f %s", false},
        {"%s %s %f %f %f %ld %d %d %f %s", false},  {"%s %s %9999f %f %f %d %d %d %f %s", false},
        {"100%% %s %s %lf %f %f %d %d %d %f %s", true},
    };
    for (const auto& f : formats) {
        testing::TempProgramFolder other;
        other.writeFile("DAY.MON", std::string("[general]\noutput_format=") + f.format + "\n");
        LogCapture log;
        EXPECT_EQ(WriteCalibrationReport(path(other, "r.CAL"), &table, "DAY", path(other, "DAY.MON")), 0) << f.format;
        const std::string report = other.readFile("r.CAL");
        // An empty report has two line breaks after the heading, one for each entry and three at
        // the end. The two entries here make seven; the null table further down has none and makes
        // five.
        EXPECT_EQ(report == "\n\n\nTable: DAY\n\n\n\n\n\n\n", !f.usable) << f.format;
        // A refused format is logged once for the report, not once for each of the two entries.
        EXPECT_EQ(log.lines.size(), f.usable ? 0u : 1u) << f.format;
    }

    // Without output_format the report holds only the line breaks; a report that cannot be written is -1.
    EXPECT_EQ(WriteCalibrationReport(path(home, "plain.CAL"), &table, "NIGHT", path(home, "none.MON")), 0);
    EXPECT_EQ(home.readFile("plain.CAL"), "\n\n\nTable: NIGHT\n\n\n\n\n\n\n");
    EXPECT_EQ(WriteCalibrationReport(path(home, "null.CAL"), nullptr, "DAY", path(home, "none.MON")), 0);
    EXPECT_EQ(home.readFile("null.CAL"), "\n\n\nTable: DAY\n\n\n\n\n");
    EXPECT_EQ(WriteCalibrationReport(path(home, "no/such/folder.CAL"), &table, "DAY", path(home, "DAY.MON")), -1);
}

// ---- Colour spaces ---------------------------------------------------------------------------------------

TEST(ColorCalibrator, HsvConversions)
{
    // Hue is in degrees and saturation and value run from 0 to 255; 999 stands for a grey, which
    // has no hue. For 10, 20, 30 the value is the maximum 30, the saturation is 255 x 20 / 30 =
    // 170, and the hue is 240 + 60 x (10 - 20) / 20 = 210.
    struct Rgb {
        int r, g, b, h, s, v;
    } toHsv[] = {{0, 0, 0, 999, 0, 0},         {255, 0, 0, 0, 255, 255}, {0, 0, 255, 240, 255, 255}, {255, 0, 255, 300, 255, 255},
                 {128, 128, 128, 999, 0, 128}, {0, 255, 0, 120, 255, 255}, {255, 128, 0, 30, 255, 255}, {10, 20, 30, 210, 170, 30}};
    for (const auto& c : toHsv) {
        std::int16_t h = -1, s = -1, v = -1;
        RgbToHsv(static_cast<std::int16_t>(c.r), static_cast<std::int16_t>(c.g), static_cast<std::int16_t>(c.b), h, s, v);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(v, c.v) << c.r << "," << c.g << "," << c.b;
    }
    // The grey hue 999 is accepted on the way back and gives the value in all three channels. 360
    // counts as 0, but larger hues are not wrapped: the 400 used below lands in sector 6.
    struct Hsv {
        int h, s, v, r, g, b;
    } toRgb[] = {{999, 0, 77, 77, 77, 77}, {360, 255, 255, 255, 0, 0}, {0, 255, 255, 255, 0, 0}, {120, 255, 255, 0, 255, 0},
                 {240, 255, 255, 0, 0, 255}, {300, 255, 255, 255, 0, 255}, {60, 255, 255, 255, 255, 0}};
    for (const auto& c : toRgb) {
        std::int16_t r = -1, g = -1, b = -1;
        HsvToRgb(static_cast<std::int16_t>(c.h), static_cast<std::int16_t>(c.s), static_cast<std::int16_t>(c.v), r, g, b);
        EXPECT_EQ(r, c.r) << c.h;
        EXPECT_EQ(g, c.g) << c.h;
        EXPECT_EQ(b, c.b) << c.h;
    }
    // A sector outside 0..5 leaves the outputs as they were.
    std::int16_t r = 1, g = 2, b = 3;
    HsvToRgb(400, 255, 255, r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(b, 3);
}

// ---- Computation -----------------------------------------------------------------------------------------

// Monitor characterisation of the worked example: sRGB-like primaries, levels 0 and 255 only.
const char* kExampleMonitor =
    "[general]\r\ncount=1\r\ncoord=xy\r\nluminance=cd\r\nthreshold=0.6\r\nerror_marker= !\r\n"
    "output_format=%s;%s;%.4f;%.4f;%.1f;%d;%d;%d;%.2f%s\r\n"
    "[gamma]\r\nxr=0.64\r\nyr=0.33\r\nxg=0.30\r\nyg=0.60\r\nxb=0.15\r\nyb=0.06\r\n"
    "[red luminance]\r\n0=0\r\n255=25\r\n[green luminance]\r\n0=0\r\n255=75\r\n[blue luminance]\r\n0=0\r\n255=10\r\n";

std::string exampleCol(const char* name)
{
    // CHWHT comes first but is not the brightest entry. NODTA at 80 is, and it becomes the
    // reference white for all three differences.
    return colText({{name, {{"CHWHT", 0.3127, 0.3290, 40, "white"}, {"NODTA", 0.28, 0.31, 80, "grey"}, {"CHRED", 0.48, 0.30, 25, "red"}}}});
}

TEST(ColorCalibrator, WorkedExampleComputesLevelsAndDifferences)
{
    testing::TempProgramFolder home;
    home.writeFile("Color/DAY.MON", kExampleMonitor);
    home.writeFile("Color/S52-DAY.COL", exampleCol("DAY"));
    std::vector<tagCALCOLOR> colours = {{1, 1}};
    LogCapture log;
    ASSERT_EQ(GetCalibratedTable(0, &colours, false), 0);
    EXPECT_TRUE(log.lines.empty());
    // CHWHT can be checked by hand. With these primaries and this white, red, green and blue carry
    // about 0.2126, 0.7152 and 0.0722 of the luminance, so 40 splits into 8.50, 28.6 and 2.89.
    // Against the maxima 25, 75 and 10 that is 86.7, 97.3 and 73.6 of 255, rounded to 87, 97 and
    // 74.
    EXPECT_EQ(colours, (std::vector<tagCALCOLOR>{{11, 87u | 97u << 8 | 74u << 16}, {0, 127u | 205u << 8 | 183u << 16},
                                                 {5, 178u | 22u << 8 | 30u << 16}}));
    // The last number is the distance between the wanted colour and the one that the rounded
    // levels produce, so even reachable colours show a small value. Only CHRED, with 0.78, exceeds
    // the threshold of 0.6 and gets the marker.
    const std::string report = home.readFile("Color/S52-DAY.CAL");
    EXPECT_EQ(report,
              "\n\n\nTable: DAY\n\nCHWHT;white;0.3127;0.3290;40.0;87;97;74;0.50\nNODTA;grey;0.2800;0.3100;80.0;127;205;183;0.17\n"
              "CHRED;red;0.4800;0.3000;25.0;178;22;30;0.78 !\n\n\n\n");

    // The same monitor through the single steps.
    const auto primaries = ReadPhosphorChromaticities(path(home, "Color/DAY.MON"));
    const auto m = CreateNormalMatrix(primaries.get());
    const auto mi = CreateInvertedMatrix(*m);
    // The 2 is the number of records in each luminance section, levels 0 and 255, although the
    // monitor's count key is 1. CalibrateEntry needs the same number to know the table's length.
    const auto lum = ReadLuminanceTable(2, path(home, "Color/DAY.MON"));
    // Calling the steps directly bypasses read_color_table, so the white it would take from the
    // input file has to be set here for the difference to match.
    SetReferenceWhiteLuminance(80);
    tagCOLOURTABLE e = {"CHRED", "red", 0.48, 0.30, 25};
    CalibrateEntry(*m, *mi, e, lum.get(), 2);
    EXPECT_EQ(e.r, 178);
    EXPECT_EQ(e.g, 22);
    EXPECT_EQ(e.b, 30);
    EXPECT_NEAR(e.deltaE, 0.78, 0.005);
    // M times its inverse is the identity.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += (*m)[i][k] * (*mi)[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
        }
}

TEST(ColorCalibrator, LevelAndLuminanceLookups)
{
    // Between records the level is interpolated linearly and rounded, so 191.5 becomes 192. Below
    // the first record the line runs from zero, and above the last one the top level is used. NaN
    // gives 0, which keeps it out of the conversion to an integer.
    const LuminanceRecord table[3] = {{16, {0.5, 1, 1}}, {128, {10, 20, 0}}, {255, {30, 60, 0}}};
    struct Case {
        double wanted;
        int channel;
        int level;
    } cases[] = {
        {0.25, 0, 8},     // below the first record: 16 x 0.25 / 0.5
        {0.0, 0, 0},      {-3.0, 0, 0},   // outside the gamut: no light
        {10, 0, 128},     {20, 0, 192},   // 128 + 10/20 x 127 = 191.5
        {31, 0, 255},     // above the table
        {std::nan(""), 1, 0},
    };
    for (const auto& c : cases) {
        // The lookup receives all three luminances and picks its channel. The others are left at
        // 0, so taking the wrong channel would show.
        std::array<double, 3> want{};
        want[static_cast<std::size_t>(c.channel)] = c.wanted;
        EXPECT_EQ(LuminanceToLevel(want, table, c.channel, 3), c.level) << c.wanted;
    }
    EXPECT_DOUBLE_EQ(LevelToLuminance(16, table, 0, 3), 0.5);
    EXPECT_DOUBLE_EQ(LevelToLuminance(255, table, 1, 3), 60.0);
    EXPECT_DOUBLE_EQ(LevelToLuminance(8, table, 0, 3), 255.0);   // below the first level: not in the table
    // Two records of the same level leave a span of 0, by which interpolation would divide. The
    // first record's luminance is returned instead.
    const LuminanceRecord sameLevels[2] = {{100, {5, 5, 5}}, {100, {9, 9, 9}}};
    EXPECT_DOUBLE_EQ(LevelToLuminance(100, sameLevels, 0, 2), 5.0);
}

TEST(ColorDifference, WhitePointAndLightness)
{
    SetReferenceWhiteLuminance(80);
    // The white point's chromaticity: no difference whatever the luminances.
    const Chromaticity white = UvToXy({0.1978, 0.4684});
    EXPECT_NEAR(ColorDifference({white.x, white.y, 10}, true, {white.x, white.y, 70}, true), 0.0, 1e-9);
    // Another common chromaticity: 13 x |L*b - L*a| x its u'v' distance from the white point.
    const Chromaticity c = UvToXy({0.30, 0.50});
    const double dist = std::hypot(0.30 - 0.1978, 0.50 - 0.4684);
    const double la = 116 * std::cbrt(20.0 / 80) - 16;
    const double lb = 116 * std::cbrt(60.0 / 80) - 16;
    // With these numbers the lightnesses are about 57.1 and 89.4 and the distance is 0.107, so the
    // result is 13 x 32.3 x 0.107, about 44.9. The lightness difference itself is not added as a
    // term, which is why the white point above gives 0 for 10 against 70.
    EXPECT_NEAR(ColorDifference({c.x, c.y, 20}, true, {c.x, c.y, 60}, true), 13 * (lb - la) * dist, 1e-6);
    // Below t = 0.01 lightness is linear (903.3 t).
    EXPECT_NEAR(ColorDifference({c.x, c.y, 0.4}, true, {c.x, c.y, 0.6}, true), 13 * 903.3 * (0.2 / 80) * dist, 1e-6);
    // No luminance, no chromaticity or no reference white: 0.
    EXPECT_EQ(ColorDifference({0.3, 0.3, 0}, true, {0.4, 0.4, 10}, true), 0.0);
    EXPECT_EQ(ColorDifference({0.3, 0, 5}, true, {0.4, 0.4, 10}, true), 0.0);
    EXPECT_EQ(ColorDifference({0, 0, 0}, false, {1, 1, 1}, false), 0.0);
    // Luminances are divided by the reference white, so 0 has to be caught before the division. It
    // is also the value left behind by a failed table read.
    SetReferenceWhiteLuminance(0);
    EXPECT_EQ(ColorDifference({0.3, 0.3, -5}, true, {0.4, 0.4, 10}, true), 0.0);
}

TEST(ColorCalibrator, DegenerateMonitorsFailCleanly)
{
    // The red primary has y = 0. Turning a luminance into X and Z divides by y, so no matrix can
    // be built and null is returned.
    const Chromaticity flat[3] = {{0.64, 0.0}, {0.3, 0.6}, {0.15, 0.06}};
    EXPECT_EQ(CreateNormalMatrix(flat), nullptr);
    const Chromaticity same[3] = {{0.3, 0.3}, {0.3, 0.3}, {0.15, 0.06}};
    const auto m = CreateNormalMatrix(same);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CreateInvertedMatrix(*m), nullptr);   // two equal primaries: singular

    struct Case {
        const char* gamma;
        const char* line;
    } cases[] = {
        {"xr=0.64\nyr=0\nxg=0.3\nyg=0.6\nxb=0.15\nyb=0.06\n", "<ColorCalibrator GetCalibratedTable> Error: cannot create normal matrix"},
        {"xr=0.3\nyr=0.3\nxg=0.3\nyg=0.3\nxb=0.15\nyb=0.06\n", "<ColorCalibrator GetCalibratedTable> Error: cannot create inverted matrix"},
    };
    for (const auto& c : cases) {
        testing::TempProgramFolder home;
        home.writeFile("Color/NIGHT.MON", std::string("[general]\ncount=1\ncoord=xy\n[gamma]\n") + c.gamma +
                                              "[red luminance]\n0=0\n255=25\n[green luminance]\n0=0\n255=75\n[blue luminance]\n0=0\n255=10\n");
        home.writeFile("Color/S52-NIGHT.COL", exampleCol("NIGHT"));
        LogCapture log;
        std::vector<tagCALCOLOR> colours;
        // Type 4 reads the NIGHT files. The failure is returned as 1 with one log line naming the
        // step that stopped; the matrix and its inverse have separate messages.
        EXPECT_EQ(GetCalibratedTable(4, &colours, false), 1);
        EXPECT_TRUE(colours.empty());
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
    }

    // An entry without chromaticity gets levels 0 and no difference; all-zero luminances give level 0.
    testing::TempProgramFolder home;
    home.writeFile("Color/DAY.MON", kExampleMonitor);
    home.writeFile("Color/S52-DAY.COL", colText({{"DAY", {{"CHBLK", 0.3, 0.0, 20, "odd"}, {"CHWHT", 0.28, 0.31, 0, "black"}}}}));
    std::vector<tagCALCOLOR> colours;
    ASSERT_EQ(GetCalibratedTable(0, &colours, false), 0);
    // An unusable entry does not fail the table as unusable primaries do. It stays in the list as
    // black and in the report with difference 0.00 and no marker, so the list still matches the
    // input file entry for entry.
    EXPECT_EQ(colours, (std::vector<tagCALCOLOR>{{2, 0}, {11, 0}}));
    EXPECT_NE(home.readFile("Color/S52-DAY.CAL").find("CHBLK;odd;0.3000;0.0000;20.0;0;0;0;0.00\n"), std::string::npos);
}

TEST(ColorCalibrator, SourcesAreTakenInOrder)
{
    testing::TempProgramFolder home;
    home.writeFile("Color/DAY.MON", kExampleMonitor);
    home.writeFile("Color/S52-DAY.COL", exampleCol("DAY"));
    std::vector<tagCALCOLOR> colours;

    // The automatic table first, then the manual one.
    home.writeFile("Color/Auto_S52-DAY.PAL", palText("DAY", 100));
    home.writeFile("Color/S52-DAY.PAL", palText("DAY", 10));
    ASSERT_EQ(GetCalibratedTable(0, &colours, false), 0);
    // The number of entries tells the sources apart: a .PAL table from palText has 63, a table
    // computed from the .COL file has 3. Among .PAL tables the base value, 100 or 10, shows which
    // file was read.
    ASSERT_EQ(colours.size(), 63u);
    EXPECT_EQ(colours[0], (tagCALCOLOR{0, 100u | 101u << 8 | 102u << 16}));
    // Day Blackback (1) and Dusk (3) both read the dusk set; it has no table here, so it is computed.
    home.writeFile("Color/DUSK.MON", kExampleMonitor);
    home.writeFile("Color/S52-DUSK.COL", exampleCol("DUSK"));
    ASSERT_EQ(GetCalibratedTable(1, &colours, false), 0);
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_TRUE(home.exists("Color/S52-DUSK.CAL"));

    // An automatic table without its last token: the manual table, and the reader's line.
    home.writeFile("Color/Auto_S52-DAY.PAL", palText("DAY", 100, {"NODTA", "CHBLK"}));
    {
        LogCapture log;
        // The cut automatic table is dropped as a whole; its two entries are not mixed with the
        // manual ones. The call still succeeds, and only the log shows that a file was passed
        // over.
        ASSERT_EQ(GetCalibratedTable(2 - 2, &colours, false), 0);
        EXPECT_EQ(colours[0], (tagCALCOLOR{0, 10u | 11u << 8 | 12u << 16}));
        EXPECT_EQ(log.lines, std::vector<std::string>{"<ColorCalibrator ReadPalFile> premature end of file."});
    }

    // INT-1: an automatic table is never read; the INT-1 manual table, else the computation into INT1-*.CAL.
    home.writeFile("Color/Auto_S52-DAY.PAL", palText("DAY", 100));
    // Both S52-DAY.PAL and the complete automatic table are present, yet neither is used for
    // INT-1. The three colours come from the same DAY.MON and S52-DAY.COL as usual; only the
    // manual table and the report have INT1 names.
    ASSERT_EQ(GetCalibratedTable(0, &colours, true), 0);
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_TRUE(home.exists("Color/INT1-DAY.CAL"));
    EXPECT_FALSE(home.exists("Color/S52-DAY.CAL"));
    home.writeFile("Color/INT1-DUSK.PAL", palText("DUSK", 50));
    ASSERT_EQ(GetCalibratedTable(3, &colours, true), 0);   // palette type 3 with INT-1: the INT-1 dusk set
    EXPECT_EQ(colours[0], (tagCALCOLOR{0, 50u | 51u << 8 | 52u << 16}));
    EXPECT_FALSE(home.exists("Color/INT1-DUSK.CAL"));
    // File names are found whatever their letter case.
    home.writeFile("Color/s52-night.pal", palText("NIGHT", 20));
    ASSERT_EQ(GetCalibratedTable(4, &colours, false), 0);
    EXPECT_EQ(colours[0], (tagCALCOLOR{0, 20u | 21u << 8 | 22u << 16}));
}

TEST(ColorCalibrator, FailuresEmptyTheListAndSayWhy)
{
    testing::TempProgramFolder home;
    {
        LogCapture log;
        EXPECT_EQ(GetCalibratedTable(0, nullptr, false), 1);
        EXPECT_EQ(log.lines, std::vector<std::string>{"<ColorCalibrator GetCalibratedTable> Error: colTable pointer was NULL"});
    }
    // The case table keeps the pointer from c_str(), so this string must stay alive and unchanged
    // while the loop runs.
    const std::string monitorWithout = "[general]\ncount=1\ncoord=xy\n[gamma]\nxr=0.64\nyr=0.33\nxg=0.3\nyg=0.6\nxb=0.15\nyb=0.06\n";
    // The inputs are checked in order: monitor file, chromaticities, luminances, colour input
    // file. The message names the first one that fails, and a type outside 0 to 4 reads like a
    // missing monitor file. A missing .COL gives two lines, the reader's and then the caller's. An
    // unset second line is null and is skipped below.
    struct Case {
        int type;
        const char* monitor;   // nullptr: none
        bool col;
        const char* lines[2];
    } cases[] = {
        {5, kExampleMonitor, true, {"<ColorCalibrator GetCalibratedTable> Error: cannot read configuration file"}},
        {-1, kExampleMonitor, true, {"<ColorCalibrator GetCalibratedTable> Error: cannot read configuration file"}},
        {0, nullptr, true, {"<ColorCalibrator GetCalibratedTable> Error: cannot read configuration file"}},
        {0, "[general]\ncount=1\ncoord=xy\n", true, {"<ColorCalibrator GetCalibratedTable> Error: cannot read phosphor chromticities"}},
        {0, monitorWithout.c_str(), true,
         {"<ColorCalibrator GetCalibratedTable> Error: cannot read luminance configuration information"}},
        {0, kExampleMonitor, false,
         {"<ColorCalibrator read_color_table> failed to open file",
          "<ColorCalibrator GetCalibratedTable> Error: cannot read Presentation Library input file"}},
    };
    for (const auto& c : cases) {
        testing::TempProgramFolder folder;
        if (c.monitor) folder.writeFile("Color/DAY.MON", c.monitor);
        if (c.col) folder.writeFile("Color/S52-DAY.COL", exampleCol("DAY"));
        LogCapture log;
        // The list starts with an entry so that clearing it on failure can be seen; a caller must
        // not go on with the colours of an earlier palette.
        std::vector<tagCALCOLOR> colours = {{1, 2}};
        EXPECT_EQ(GetCalibratedTable(c.type, &colours, false), 1) << c.type;
        EXPECT_TRUE(colours.empty());
        std::vector<std::string> want;
        for (const char* l : c.lines)
            if (l) want.emplace_back(l);
        EXPECT_EQ(log.lines, want) << c.type;
    }
}

// Returning false makes the write fail, whatever its arguments are.
bool refuseWrites(const char*, const std::filesystem::path&) { return false; }

TEST(ColorCalibrator, ComputedColoursNeedTheirReport)
{
    testing::TempProgramFolder home;
    home.writeFile("Color/DAY.MON", kExampleMonitor);
    home.writeFile("Color/S52-DAY.COL", exampleCol("DAY"));
    os::setWriteHookForTesting(&refuseWrites);
    LogCapture log;
    std::vector<tagCALCOLOR> colours = {{1, 2}};
    // EXPECT is needed here rather than ASSERT: a fatal failure would leave the test before the
    // hook is taken off, and later tests would have their writes refused too.
    EXPECT_EQ(GetCalibratedTable(0, &colours, false), 1);
    os::setWriteHookForTesting(nullptr);
    // All colours could be computed, but without the report the call fails and hands out none of
    // them. Unlike the other failures it adds no log line, so only the return value tells the
    // caller.
    EXPECT_TRUE(colours.empty());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(home.exists("Color/S52-DAY.CAL"));
}

}  // namespace
}  // namespace orveld
