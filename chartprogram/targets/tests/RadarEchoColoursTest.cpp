/*
 * Checks how echo levels 0 to 255 become a colour and an opacity over the chart, either from a
 * ramp of one colour or from a text file with sections for day, dusk and night. level and
 * colourFile write such a file's text, the fixture's temporary program folder holds it, and
 * Blend(channel, chart value, level) on a RadarManager3 shows the outcome. Channels 0, 1 and 2 are
 * red, green and blue, and a packed colour keeps red in its lowest byte. The switches take effect
 * only after Start has attached a view, while the tables can be built without one.
 */
#include "chartprogram/targets/RadarEchoColours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "RadarTestSupport.h"
#include "chartprogram/targets/RadarManager3.h"
#include "testing/TempProgramFolder.h"

namespace orveld::targets {
namespace {

using test::PictureView;

// A colour-file value with the fields at their character positions: "C:rrr,ggg,bbb,ooo".
std::string level(int r, int g, int b, int o)
{
    // Values of 0 to 255 give 17 characters, so the buffer has room. %03d pads but does not cut: a
    // longer number would push the fields behind it out of their positions.
    char buf[32];
    std::snprintf(buf, sizeof buf, "C:%03d,%03d,%03d,%03d", r, g, b, o);
    return buf;
}

// Day: levels 0..20 transparent, a ramp of green up to 199, 200..255 all the same; dusk and night: one colour
// for every level that tells them apart.
std::string colourFile()
{
    std::string text = "[DAY Radar Colors]\r\n";
    for (int v = 0; v < 256; ++v) {
        std::string value;
        // Level 20 is the last transparent one and 200 the first of the constant run, which is why
        // a load of the day section has to report 20 and 200 as its thresholds.
        if (v <= 20) value = level(0, 0, 0, 0);
        else if (v < 200) value = level(0, v, 0, v);
        else value = level(10, 250, 20, 255);
        text += std::to_string(v) + "=" + value + "\r\n";
    }
    text += "[DUSK Radar Colors]\r\n";
    for (int v = 0; v < 256; ++v) text += std::to_string(v) + "=" + level(1, 2, 3, 200) + "\r\n";
    text += "[NIGHT Radar Colors]\r\n";
    for (int v = 0; v < 256; ++v) text += std::to_string(v) + "=" + level(4, 5, 6, 100) + "\r\n";
    return text;
}

class RadarEchoColoursTest : public ::testing::Test {
protected:
    // Runs on both sides of a test, so state shared between managers cannot carry over into the
    // next one.
    void SetUp() override { test::resetRadarState(); }
    void TearDown() override { test::resetRadarState(); }
    testing::TempProgramFolder home;
};

TEST(RadarColourFile, FieldsByCharacterPosition)
{
    struct Case {
        const char* value;
        RadarColourLevel expected;
    };
    // The fields are the three characters at positions 2, 6, 10 and 14, whatever the commas say,
    // so 2550000 is read as 255. Numbers are held to 0..255: -12 gives 0 and 999 gives 255. A
    // field that is not a whole number, such as 1.5 or 0x1, gives 0.
    const Case cases[] = {
        {"0,0,0,0,255", {0, 0, 5, 0}},   // the missing-key value: "0,0", "0,2", "5" and ""
        {"C:000,235,000,255", {0, 235, 0, 255}},
        {"C:  7, 12,  3,  9", {7, 12, 3, 9}},
        {"C:-12,999,+40,abc", {0, 255, 40, 0}},
        {"C:1.5,0x1,   ,2550000", {0, 0, 0, 255}},
        {"", {0, 0, 0, 0}},
        {"C:", {0, 0, 0, 0}},
        {"C:12", {12, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseColourLevel(c.value), c.expected) << c.value;
    EXPECT_STREQ(ColourFileSection(0), "DAY Radar Colors");
    EXPECT_STREQ(ColourFileSection(1), "DUSK Radar Colors");
    EXPECT_STREQ(ColourFileSection(3), "DUSK Radar Colors");
    EXPECT_STREQ(ColourFileSection(2), "NIGHT Radar Colors");
    EXPECT_STREQ(ColourFileSection(4), "NIGHT Radar Colors");
    EXPECT_EQ(ColourFileSection(5), nullptr);
    EXPECT_EQ(ColourFileSection(-1), nullptr);
}

TEST_F(RadarEchoColoursTest, RampOfOneColourAtFullOpacity)
{
    RadarManager3 m;
    m.BuildEchoColourTables(0x0000EB00);   // (0, 235, 0)
    for (int b : {0, 77, 200, 255}) {
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(m.Blend(ch, b, 134), b) << "level 134 leaves the chart, b " << b;
        EXPECT_EQ(m.Blend(0, b, 246), 0);
        EXPECT_EQ(m.Blend(1, b, 255), 235) << "the pure colour from 246 on";
        EXPECT_EQ(m.Blend(2, b, 250), 0);
    }
    // Level 190 lies half way up the ramp: (190 - 134) / (246 - 134) = 0.5. Green is 0.5 * 235 +
    // 0.5 * 200 = 217.5, cut to 217.
    EXPECT_EQ(m.Blend(0, 200, 190), 100);
    EXPECT_EQ(m.Blend(1, 200, 190), 217);
    EXPECT_EQ(m.Blend(2, 200, 190), 100);
    EXPECT_EQ(m.LowThreshold(), 134);
    EXPECT_EQ(m.HighThreshold(), 246);
}

TEST_F(RadarEchoColoursTest, SwitchesNeedAViewAndAnOpacityBetweenZeroAndOne)
{
    RadarManager3 m;
    m.SetTransparency(0.5f);
    m.SetHighlight(true);
    m.SetUseColourFile(true);
    EXPECT_EQ(m.OpacityFactor(), 1.0f) << "nothing changes before a view is attached";
    EXPECT_FALSE(m.Highlight());
    EXPECT_FALSE(m.UseColourFile());

    PictureView pv;
    m.Start(&pv.view, "");
    m.SetTransparency(0.5f);
    EXPECT_EQ(m.OpacityFactor(), 0.5f);
    // Level 255 on white: red 127, green 245, blue 127.
    EXPECT_EQ(m.Blend(0, 255, 255), 127);
    EXPECT_EQ(m.Blend(1, 255, 255), 245);
    EXPECT_EQ(m.Blend(2, 255, 255), 127);
    // NaN compares false with everything, so it needs a case of its own beside the values on
    // either side of the range. A refused value leaves the earlier 0.5.
    for (float bad : {1.5f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
        m.SetTransparency(bad);
        EXPECT_EQ(m.OpacityFactor(), 0.5f) << bad;
    }
    // The view has no colour table here: the echo colour stays and the switches still apply.
    m.SetHighlight(true);
    EXPECT_TRUE(m.Highlight());
    EXPECT_EQ(m.EchoColour(), 0x0000EB00u);
}

TEST_F(RadarEchoColoursTest, ColourFileThresholdsAndPalettes)
{
    home.writeFile("default.rcl", colourFile());
    RadarManager3 m;
    const std::string path = (home.path() / "default.rcl").string();
    m.LoadColourFile(path, 0);
    EXPECT_EQ(m.LowThreshold(), 20);
    EXPECT_EQ(m.HighThreshold(), 200);
    EXPECT_EQ(m.CompositionColour(), 10u | (250u << 8) | (20u << 16));
    EXPECT_EQ(m.Blend(1, 0, 255), 250);
    EXPECT_EQ(m.Blend(1, 100, 10), 100) << "a transparent level leaves the chart";
    // Level 100: green 100 at opacity 100/255 over a chart value of 50.
    EXPECT_EQ(m.Blend(1, 50, 100), static_cast<int>(std::floor(100 * (100 / 255.0) + 50 * (1 - 100 / 255.0))));

    struct Case {
        int palette;
        std::uint32_t colour;
    };
    const Case palettes[] = {{3, 1u | (2u << 8) | (3u << 16)}, {1, 1u | (2u << 8) | (3u << 16)},
                             {4, 4u | (5u << 8) | (6u << 16)}, {2, 4u | (5u << 8) | (6u << 16)}};
    for (const Case& c : palettes) {
        m.LoadColourFile(path, c.palette);
        EXPECT_EQ(m.CompositionColour(), c.colour) << "palette " << c.palette;
    }
    // Any other palette reads no section: every level is the missing-key value, transparent blue 5.
    m.LoadColourFile(path, 9);
    // The missing-key text parses to blue 5 with opacity 0. As no level is visible, the low
    // threshold ends at 255 and even level 255 leaves the chart value.
    EXPECT_EQ(m.CompositionColour(), 5u << 16);
    EXPECT_EQ(m.LowThreshold(), 255);
    EXPECT_EQ(m.Blend(2, 99, 255), 99);
}

TEST_F(RadarEchoColoursTest, IncompleteColourFileKeepsTheTables)
{
    std::string text = colourFile();
    // Only the night section is spoilt while the day palette is in use: one missing section is
    // enough to refuse the whole file. Both names have 20 characters, so the rest of the text
    // stays in place.
    text.replace(text.find("[NIGHT Radar Colors]"), 20, "[Night Radar Colors]");   // the name is compared exactly
    home.writeFile("default.rcl", text);
    PictureView pv;
    RadarManager3 m;
    m.Start(&pv.view, "");
    m.SetUseColourFile(true);
    EXPECT_EQ(m.LowThreshold(), 134) << "the ramp stays in force";
    EXPECT_EQ(m.HighThreshold(), 246);
    EXPECT_EQ(m.Blend(1, 200, 190), 217);
    EXPECT_EQ(m.CompositionColour(), m.EchoColour());

    home.writeFile("default.rcl", colourFile());
    // Switching on again reads the file anew, so the completed file is taken by the same manager.
    m.SetUseColourFile(true);
    EXPECT_EQ(m.LowThreshold(), 20) << "default.rcl of the program folder, palette of the main view (none: day)";
    m.SetUseColourFile(false);
    EXPECT_EQ(m.LowThreshold(), 134);
}

}  // namespace
}  // namespace orveld::targets
