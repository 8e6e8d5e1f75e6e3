/*
 * Feeds monitor settings to ReadMonitorConfig and checks what arrives in a SettingsImage and in
 * MainSettings. The first two tests parse ini text held in memory; the last writes real files into
 * a temporary program folder. The pixel size passed along is the screen's, and its orientation
 * decides which way round the aspect is stored. ApplyMonitorLimits is a separate step that has to
 * run after the reading.
 */
#include "chartprogram/startup/MonitorConfig.h"

#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/os/IniFile.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

namespace F = SettingsFields;

TEST(MonitorConfig, DefaultsAndDisplayTypeTable) {
    SettingsImage s;
    MainSettings m;
    // With no ScreenSize key in the text, the older whole-number field screen_size supplies the
    // default, so 24 comes back as 24.0.
    s.set(F::screen_size, std::int16_t{24});
    auto cfg = os::IniFile::fromText("[Monitor]\nType=JH 19T14 display\n");
    ReadMonitorConfig(*cfg, s, m, 1920, 1080);
    EXPECT_EQ(m.backMin, 27);
    EXPECT_EQ(s.get(F::Screentype), 0);
    EXPECT_EQ(s.get(F::BackDay), 255);
    EXPECT_EQ(s.get(F::BackDusk), 240);
    EXPECT_EQ(s.get(F::BackNight), 85);
    EXPECT_EQ(s.get(F::Brightness), 128);
    EXPECT_EQ(s.get(F::Contrast), 82);
    EXPECT_EQ(s.get(F::Coltemp), 1);
    EXPECT_EQ(s.get(F::ResFact), 100);
    EXPECT_EQ(s.get(F::ResFactMap), 100);
    EXPECT_EQ(s.get(F::RedLevel), 128);
    EXPECT_EQ(s.get(F::BlueLevel), 128);
    EXPECT_EQ(s.get(F::MinValue), 10000);
    EXPECT_EQ(s.get(F::MaxValue), 50000);
    EXPECT_FLOAT_EQ(s.get(F::ScreenSize), 24.0f);
    EXPECT_FLOAT_EQ(s.get(F::aspect_across), 4.0f);
    EXPECT_FLOAT_EQ(s.get(F::aspect_height), 3.0f);

    // The type code is looked for anywhere in the text and with exact case: "x24T21" gives 15, but
    // "19t14" gives 0. Where two codes occur, as in "26T21 19T14", the result is 10 and not 27.
    struct Case {
        const char* type;
        int backMin;
    } const cases[] = {{"26T21", 10}, {"x24T21", 15}, {"19T21", 16}, {"23T14", 17}, {"19T14", 27},
                       {"20T17", 52}, {"19t14", 0},   {"", 0},       {"26T21 19T14", 10}};
    for (const auto& c : cases) EXPECT_EQ(backMinOfDisplayType(c.type), c.backMin) << c.type;

    // An explicit BackMin beats the display type, which alone would give 27.
    auto given = os::IniFile::fromText("[Monitor]\nBackMin=5\nType=19T14\n");
    ReadMonitorConfig(*given, s, m, 1920, 1080);
    EXPECT_EQ(m.backMin, 5);
}

TEST(MonitorConfig, ScreenSizeAspectAndByteFields) {
    SettingsImage s;
    MainSettings m;
    auto cfg = os::IniFile::fromText(
        "[Monitor]\nScreenSize=26.6\nAspectX=16\nAspectY=9\nResFact=80\nBrightness=300\n[Sound]\nMinValue=50\nMaxValue=20000\n");
    ReadMonitorConfig(*cfg, s, m, 1080, 1920);   // portrait
    EXPECT_FLOAT_EQ(s.get(F::aspect_across), 9.0f);
    EXPECT_FLOAT_EQ(s.get(F::aspect_height), 16.0f);
    EXPECT_FLOAT_EQ(s.get(F::ScreenSize), 26.6f);
    // The size is also written back to the whole-number field, where 26.6 becomes 27 and not a
    // truncated 26.
    EXPECT_EQ(s.get(F::screen_size), 27);
    EXPECT_EQ(s.get(F::ResFactMap), 80) << "defaults to the ResFact just read";
    // 300 does not fit the byte field and is not clamped to 255: 300 - 256 leaves 44.
    EXPECT_EQ(s.get(F::Brightness), 300 & 0xFF) << "low byte";
    // The limits replace the 50 and 20000 just read with 10000 and 50000, and turn the ResFact of
    // 80 percent into the factor 0.8.
    ApplyMonitorLimits(s, m);
    EXPECT_EQ(s.get(F::MinValue), 10000);
    EXPECT_EQ(s.get(F::MaxValue), 50000);
    EXPECT_DOUBLE_EQ(m.resolutionFactor, 0.8);
}

TEST(MonitorConfig, TheAutomaticFileWins) {
    testing::TempProgramFolder home;
    home.writeFile("Color/Monitor.cfg", "[Monitor]\r\nBackDay=200\r\n");
    SettingsImage s;
    MainSettings m;
    ReadMonitorConfig(s, m, 1280, 1024);
    EXPECT_EQ(s.get(F::BackDay), 200);
    home.writeFile("Color/Auto_Monitor.cfg", "[Monitor]\r\nBackDay=190\r\n");
    ReadMonitorConfig(s, m, 1280, 1024);
    EXPECT_EQ(s.get(F::BackDay), 190);
    home.writeFile("Color/Monitor.cfg", "[Monitor]\r\nBackDay=10\r\nBackDusk=11\r\n");
    ReadMonitorConfig(s, m, 1280, 1024);
    EXPECT_EQ(s.get(F::BackDay), 190);
    // Monitor.cfg holds BackDusk=11 by now, yet the default 240 stands: the two files are not
    // merged key by key.
    EXPECT_EQ(s.get(F::BackDusk), 240);
}

}  // namespace
}  // namespace orveld
