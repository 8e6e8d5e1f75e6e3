/*
 * Checks how the routing settings travel between the ini file, the texts shown on the pages and
 * the manager. Loading fills a settings structure for the pages, while the wind and wave limits
 * and the direction mode go into the manager. Saving takes from both, which is why the tests pass
 * the manager to both calls. Missing or unreadable values fall back to defaults. Each case writes
 * its own file in a fresh temporary folder.
 */
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/SWRoutingSettings.h"
#include "platform/os/IniFile.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(SWRoutingSettings, MissingFileGivesDefaultsAndIsNeverCreated)
{
    testing::TempProgramFolder home;
    SWRoutingManager manager;
    const SWRoutingSettings s = LoadSettings(&manager);
    EXPECT_FALSE(s.Enabled);
    EXPECT_EQ(s.VoduduDir, "");
    EXPECT_EQ(s.edtReqDraught, "9.29");
    EXPECT_EQ(s.edtReqDispl, "40594");
    EXPECT_EQ(s.edtReqLCG, "-5.91");
    EXPECT_EQ(s.edtReqMaxWaves, "8.0 m");
    EXPECT_EQ(s.edtReqSpeedMin, "16.0 kn");
    EXPECT_EQ(s.edtReqContainers, "");
    EXPECT_FALSE(s.containersEnabled);
    EXPECT_EQ(s.cmbReqAccuracy, 2);
    EXPECT_DOUBLE_EQ(manager.GetWindLimit(), 40);
    // Without a file there is nothing to update: saving reports failure and must not create one.
    EXPECT_FALSE(SaveSettings(s, &manager));
    EXPECT_FALSE(home.exists(kRoutingSettingsFile));
}

TEST(SWRoutingSettings, ReadsShowsAndWritesBack)
{
    testing::TempProgramFolder home;
    // Several keys hold scaled whole numbers: MaxWaves counts half metres, so 16 is 8.0 m, and
    // SpeedMin counts tenths of a knot, so 155 is 15.5 kn. Some values are out of range or
    // unreadable on purpose.
    home.writeFile(kRoutingSettingsFile,
                   "[Settings]\r\nEnabled=1\r\nVoduduDir=/srv/vodudu\r\nRelativeDirectionMode=7\r\n"
                   "[LoadingConditions]\r\nMeanDraught=10.5\r\nUseContainers=0\r\nNumContainers=30\r\n"
                   "[OptSettings]\r\nOptimizeFor=4\r\nMaxWaves=16\r\nSpeedMin=155\r\nAccuracy=x\r\n"
                   "[Costs]\r\nFuelCosts=450.25\r\n[Limits]\r\nWindLimitKn=37.6\r\nWaveLimitM=4.3\r\n");
    SWRoutingManager manager;
    SWRoutingSettings s = LoadSettings(&manager);
    EXPECT_TRUE(s.Enabled);
    EXPECT_EQ(s.VoduduDir, "/srv/vodudu");
    EXPECT_EQ(s.edtReqDraught, "10.5");
    EXPECT_EQ(s.edtReqContainers, "");   // containers not in use: not read
    EXPECT_EQ(s.cmbReqPriority, 4);
    EXPECT_EQ(s.edtReqMaxWaves, "8.0 m");
    EXPECT_EQ(s.edtReqSpeedMin, "15.5 kn");
    EXPECT_EQ(s.cmbReqAccuracy, 2);      // unreadable: the default
    EXPECT_EQ(s.edtReqFuelCosts, "450.25");
    // The file says 7, which is out of range and ends up as 2.
    EXPECT_EQ(manager.GetRelativeDirectionMode(), 2);
    const LimitControls c = LimitControlsOf(manager);
    // The position is cut and the text is rounded: 37.6 gives position 37 but 38 kn. Waves move in
    // half metres, so 4.3 * 2 = 8.6 gives position 8.
    EXPECT_EQ(c.windPosition, 37);
    EXPECT_EQ(c.windText, "38 kn");
    EXPECT_EQ(c.wavePosition, 8);
    EXPECT_EQ(c.waveText, "4.3 m");

    s.edtReqTrim = "9,5";            // a comma does not convert: written as 0
    s.edtReqTPI = "9.5";
    s.edtReqContainers = "12.7";     // cut towards zero
    s.VoduduDir = "/elsewhere";      // never written
    manager.SetWindLimit(35);
    ASSERT_TRUE(SaveSettings(s, &manager));
    // Opened after the save, so it sees what is really on disk. The question mark would show up if
    // a key were missing.
    const os::IniFile ini(home.path() / kRoutingSettingsFile);
    EXPECT_EQ(ini.readString("LoadingConditions", "Trim", "?"), "0");
    EXPECT_EQ(ini.readString("LoadingConditions", "TPI", "?"), "9.5");
    EXPECT_EQ(ini.readString("LoadingConditions", "NumContainers", "?"), "12");
    // The number of containers is written although their use is off, so the two keys are
    // independent when saving.
    EXPECT_EQ(ini.readString("LoadingConditions", "UseContainers", "?"), "0");
    EXPECT_EQ(ini.readString("Settings", "VoduduDir", "?"), "/srv/vodudu");
    EXPECT_EQ(ini.readString("Limits", "WindLimitKn", "?"), "35");
    // The exact limit is saved, not the slider position, which would have turned 4.3 into 4.0.
    EXPECT_EQ(ini.readString("Limits", "WaveLimitM", "?"), "4.3");
    EXPECT_EQ(ini.readString("Settings", "RelativeDirectionMode", "?"), "2");
}

TEST(SWRoutingSettings, DamagedLimitsKeepTheDefaults)
{
    testing::TempProgramFolder home;
    home.writeFile(kRoutingSettingsFile, "[Limits]\r\nWindLimitKn=-3\r\nWaveLimitM=nan\r\n");
    SWRoutingManager manager;
    (void)LoadSettings(&manager);
    // Each limit is judged by itself: a negative number and one that is not a number both leave
    // the manager's own value in place.
    EXPECT_DOUBLE_EQ(manager.GetWindLimit(), 40);
    EXPECT_DOUBLE_EQ(manager.GetWaveLimit(), 8);
}

TEST(SWRoutingSettings, TheAnswerWaitIsReadInItsRange)
{
    struct Case {
        const char* text;   // [Settings] AnswerWaitMinutes, null: no key
        int minutes;
    };
    // Numbers are held between 1 and 1440 minutes, which is one day: 0 and -5 become 1, 100000
    // becomes 1440. A missing key or a word gives 15 instead of a bound.
    for (const Case c : {Case{nullptr, 15}, Case{"40", 40}, Case{"0", 1}, Case{"-5", 1}, Case{"100000", 1440}, Case{"soon", 15}}) {
        testing::TempProgramFolder home;
        home.writeFile(kRoutingSettingsFile, std::string("[Settings]\r\nEnabled=1\r\n") +
                                                 (c.text ? std::string("AnswerWaitMinutes=") + c.text + "\r\n" : std::string()));
        // Loading also works without a manager, for callers that need only the structure.
        EXPECT_EQ(LoadSettings(nullptr).AnswerWaitMinutes, c.minutes) << (c.text ? c.text : "(none)");
    }
}

TEST(PageNumber, PointOnly)
{
    // A comma spoils the whole text, so 9,5 gives 0 and not 9. Spaces around the number and a plus
    // sign are accepted, and a number too large for a double gives 0 rather than infinity.
    const std::pair<const char*, double> cases[] = {{"9.5", 9.5}, {"9,5", 0}, {" -5.91 ", -5.91}, {"", 0},
                                                    {"abc", 0},   {"1e999", 0}, {"+3", 3}};
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(PageNumber(text), value) << text;
}

}  // namespace
}  // namespace orveld
