/*
 * Checks how ColourSchemeControls turns a chart colour table into the program-wide palette and how
 * it passes scheme and display mode changes on. The fixture fills one small table and supplies it
 * through hooks, which stand in for the chart view, monitor, console keyboard and radar. Each test
 * sets its hooks before constructing the controls, calls them, then reads the results from the
 * shared palette, request flags and main window state or from values the hooks captured. Since
 * that state is global, the fixture resets it before each test.
 */
#include "chartprogram/mainwindow/ColourSchemeControls.h"
#include "chartprogram/common/PaletteColours.h"

#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/overlays/SymbolBitmap.h"
#include "platform/chartengine/ColourTable.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orveld {
namespace {

using chartengine::ColourToken;

// Stores a token's colour as three consecutive bytes in red, green, blue order. The 189 bytes hold
// 63 tokens, so a token's value must be below 63 to stay inside the array.
void put(std::array<std::uint8_t, 189>& table, ColourToken t, int r, int g, int b)
{
    const auto i = static_cast<std::size_t>(t) * 3;
    table[i] = static_cast<std::uint8_t>(r);
    table[i + 1] = static_cast<std::uint8_t>(g);
    table[i + 2] = static_cast<std::uint8_t>(b);
}

class ColourSchemeControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without these resets a flag or colour left by an earlier test could satisfy an
        // expectation here.
        resetMainWindowStateForTesting();
        resetRequestFlagsForTesting();
        resetPaletteColoursForTesting();
        put(table, ColourToken::ARPAT, 100, 240, 50);
        put(table, ColourToken::DNGHL, 255, 0, 0);
        put(table, ColourToken::UINFB, 0, 0, 255);
        put(table, ColourToken::UINFM, 200, 0, 200);
        put(table, ColourToken::UINFO, 255, 128, 0);
        put(table, ColourToken::SNDG2, 1, 2, 3);
        put(table, ColourToken::LANDA, 10, 20, 30);
        put(table, ColourToken::LANDF, 40, 50, 60);
        put(table, ColourToken::CHWHT, 250, 250, 250);
        put(table, ColourToken::CHYLW, 240, 230, 20);
        hooks.SystemReady = [] { return true; };
        // The scheme argument is ignored and the same table returned, so any difference between
        // schemes comes from ReadPaletteColours itself.
        hooks.GetColourTable = [this](int, std::array<std::uint8_t, 189>* t) {
            *t = table;
            return true;
        };
        // Reads the member at call time, so a test selects the presentation just by setting int1.
        hooks.Int1Presentation = [this] { return int1; };
    }
    std::array<std::uint8_t, 189> table{};
    bool int1 = false;
    ColourSchemeHooks hooks;
};

TEST_F(ColourSchemeControlsTest, ArpatIsAdjustedBySchemeInTheS52Presentation)
{
    struct Case {
        int scheme;
        ColourValue arpat;
    };
    // green 240: night 264 capped at 255, dusk 240, day 216; red and blue x 0.8 by day.
    const Case cases[] = {{2, 0x32FF64}, {1, 0x32F064}, {0, 0x28D850}};
    ColourSchemeControls colours(hooks);
    for (const Case& c : cases) {
        colours.ReadPaletteColours(c.scheme);
        EXPECT_EQ(paletteColours().ARPAT, c.arpat) << c.scheme;
        EXPECT_EQ(paletteColours().TargetMarkColours[3], 0x32F064u);   // unadjusted
        // Land comes from LANDF by day and from LANDA at dusk and night.
        EXPECT_EQ(paletteColours().Land, c.scheme == 0 ? 0x3C3228u : 0x1E140Au);
    }
    const PaletteColours& p = paletteColours();
    // The table gives each token used here a different colour, so a mark entry filled from the
    // wrong token fails.
    EXPECT_EQ(p.TargetMarkColours[1], 0x0000FFu);
    EXPECT_EQ(p.TargetMarkColours[2], 0xFF0000u);
    EXPECT_EQ(p.TargetMarkColours[4], 0x14E6F0u);   // the chart's yellow, not black like entry 6
    EXPECT_EQ(p.TargetMarkColours[5], 0xC800C8u);
    EXPECT_EQ(p.TargetMarkColours[6], 0x030201u);
    EXPECT_EQ(p.TargetMarkColours[7], 0x0080FFu);
}

TEST_F(ColourSchemeControlsTest, Int1TakesArpatUnchangedAndTheFixedMarkColours)
{
    int1 = true;
    ColourSchemeControls colours(hooks);
    for (int scheme : {0, 1, 2}) {
        colours.ReadPaletteColours(scheme);
        EXPECT_EQ(paletteColours().ARPAT, 0x32F064u) << scheme;
        // Applying the fixed colours to the result must change nothing, which holds only if they
        // are already in it.
        EXPECT_EQ(paletteColours().TargetMarkColours, FixedMarkColours(paletteColours().TargetMarkColours));
    }
    // The loop ends with scheme 2, so these are the night values.
    EXPECT_EQ(paletteColours().SHIPS, kFixedOwnShipDuskNight);
    EXPECT_EQ(paletteColours().PSTRK, kFixedOwnShipDuskNight);
}

TEST_F(ColourSchemeControlsTest, SymbolBitmapTakesTheMarkColours)
{
    QImage symbols;
    // An assertion, because the colour reads below need a loaded image.
    ASSERT_TRUE(LoadSymbolBitmapFromBytes(MakeSymbolBitmap(), &symbols));
    hooks.SymbolBitmap = [&] { return &symbols; };
    ColourSchemeControls colours(hooks);
    colours.ReadPaletteColours(2);
    // Palette entries are QRgb, with red in the high byte, unlike ColourValue.
    EXPECT_EQ(symbols.color(249), qRgb(255, 0, 0));
    EXPECT_EQ(symbols.color(252), qRgb(0, 0, 255));
    EXPECT_EQ(symbols.color(248), qRgb(250, 250, 250));
    EXPECT_EQ(symbols.color(254), qRgb(1, 2, 3));
}

TEST_F(ColourSchemeControlsTest, DaylightChangeSendsMonitorAndKeyboardLighting)
{
    std::vector<int> commands;
    std::vector<std::string> texts;
    int viewScheme = -1;
    hooks.SetViewColourScheme = [&](int s) {
        viewScheme = s;
        return true;
    };
    hooks.SendMonitorCommand = [&](int c) { commands.push_back(c); };
    hooks.ConsoleKeyboardPresent = [] { return true; };
    hooks.PutKeyboardString = [&](const std::string& t) { texts.push_back(t); };
    ColourSchemeControls colours(hooks);
    colours.DaylightChange(2);
    colours.DaylightChange(0);
    colours.DaylightChange(1);
    EXPECT_EQ(texts, (std::vector<std::string>{"A01,100", "A01,200", "A01,200"}));
    // The monitor command is the scheme plus 2, so schemes 2, 0, 1 send 4, 2, 3. The keyboard text
    // differs only for night.
    EXPECT_EQ(commands, (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(viewScheme, 1);
    EXPECT_EQ(paletteColours().ColourScheme, 1);
    EXPECT_EQ(paletteColours().ColourScheme, 1);
    EXPECT_TRUE(requestFlags().PaletteChangePending);
    EXPECT_EQ(mainWindowState().supervision.ChartChangeSeconds, 0);
    // Before the system is ready nothing happens.
    hooks.SystemReady = [] { return false; };
    ColourSchemeControls early(hooks);
    early.DaylightChange(2);
    // Still the three commands from before, so the early call sent none.
    EXPECT_EQ(commands.size(), 3u);
}

TEST_F(ColourSchemeControlsTest, DisplayModesFollowTheRadarLetter)
{
    char letter = 'N';
    // Starts at a value no mode sets, so the first expected 0.0 proves that the hook was called.
    double rotation = -1;
    int cursor = 0;
    hooks.OwnCourse = [] { return 123.0; };
    hooks.RadarOrientation = [&] { return letter; };
    hooks.CourseUpReference = [] { return 45.0; };
    hooks.SetRotation = [&](double r) { rotation = r; };
    hooks.SelectRadarCursor = [&](int r) { cursor = r; };
    ColourSchemeControls colours(hooks);
    // Mode 3 takes its rotation from the radar letter: N gives 0, and H further down gives the own
    // course of 123.
    colours.DispModeChange(3);
    EXPECT_EQ(rotation, 0.0);
    EXPECT_EQ(cursor, 1);
    EXPECT_TRUE(mainWindowState().AutoRangeEnabled);
    EXPECT_TRUE(requestFlags().AutoRangeRequest);
    letter = 'C';
    // With letter C the rotation is the course-up reference of 45, not the own course.
    colours.DispModeChange(4);
    EXPECT_EQ(rotation, 45.0);
    EXPECT_EQ(cursor, 2);
    letter = 'H';
    colours.DispModeChange(3);
    EXPECT_EQ(rotation, 123.0);
    // The letter is still H here, yet mode 0 turns the chart back to 0 and switches auto range
    // off.
    colours.DispModeChange(0);
    EXPECT_EQ(rotation, 0.0);
    EXPECT_FALSE(mainWindowState().AutoRangeEnabled);
    colours.DispModeChange(2);
    EXPECT_EQ(rotation, 123.0);
    EXPECT_TRUE(mainWindowState().own.Recentring);
}

}  // namespace
}  // namespace orveld
