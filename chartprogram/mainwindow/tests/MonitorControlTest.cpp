/*
 * Runs MonitorControl against a real MonitorLink whose port is a pseudo-terminal, so that a test
 * can check both the command numbers and the bytes sent. The control reaches the brightness
 * values, the colour scheme and the link through hooks, and keeps slider and video state in the
 * shared monitorControlState(). The fixture resets that state and attaches the port before a test
 * builds its control.
 */
#include "chartprogram/mainwindow/MonitorControl.h"

#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/sensors/MonitorLink.h"
#include "chartprogram/sensors/tests/OutputTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace orveld {
namespace {

using outputtest::FakeKeyboard;
using outputtest::FakeQueues;
using outputtest::PtyPorts;

// The link needs a sound host; this one reports no alarm output and plays nothing.
class NoSounds final : public MonitorSoundHost {
public:
    bool StandbyMode() const override { return false; }
    bool AlarmSoundPc() const override { return false; }
    bool AlarmSoundMonitor() const override { return false; }
    bool AlarmSoundKeyboard() const override { return false; }
    int ToneLevel() const override { return 0; }
    void PlaySoundFile(const std::string&) override {}
};

class MonitorControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetMonitorControlStateForTesting();
        resetMainWindowStateForTesting();
        resetPaletteColoursForTesting();
        // Two different colours tell the pointer's cases apart: entry 3 when the stored level lies
        // in the slider's band, entry 1 when it lies outside.
        paletteColours().TargetMarkColours[1] = 0x0000FF;
        paletteColours().TargetMarkColours[3] = 0x00FF00;
        values.Screentype = 1;
        values.BackDay = 255;
        values.BackDusk = 240;
        values.BackNight = 85;
        // Returned by reference, so that a level set by the control is the one the link is given
        // below.
        hooks.Values = [this]() -> MonitorValues& { return values; };
        hooks.SendMonitorCommand = [this](int c) {
            commands.push_back(c);
            // The values go to the link before the command, as the brightness frame carries the
            // level just set.
            link.SetValues(values);
            link.SendMonitorCommand(c);
        };
        hooks.ColourScheme = [this] { return scheme; };
        hooks.MonitorPortEnabled = [] { return true; };
        ports.Attach(3);
        link.SetPorts({.monitorPort = 3, .forwardPort = 0});
    }
    MonitorValues values;
    // Scheme 2 works on BackNight (85), scheme 0 on BackDay (255).
    int scheme = 2;
    std::vector<int> commands;
    MonitorControlHooks hooks;
    PtyPorts ports;
    NoSounds sounds;
    FakeKeyboard keyboard;
    FakeQueues queues;
    // Declared last because it is given the addresses of the members above: it is built after them
    // and destroyed before them.
    MonitorLink link{&ports, &sounds, &keyboard, &queues};
};

TEST_F(MonitorControlTest, NightLevelPutsTheSliderAndAMoveSendsTheBandsLevel)
{
    MonitorControl monitor(hooks);
    monitor.PutSliderAtStoredLevel();
    MonitorControlState& s = monitorControlState();
    EXPECT_EQ(s.SliderPosition, 6);   // band 82 .. 115
    EXPECT_EQ(s.BrightnessLevel, 85);
    EXPECT_EQ(s.SliderPointerColour, 0x00FF00u);
    // The move takes the lower edge of the new band, 115, and sends one command; placing the
    // slider before had sent none.
    monitor.SliderMoved(7);           // 85 lies outside 115 .. 149
    EXPECT_EQ(s.SliderPointerColour, 0x0000FFu);
    EXPECT_EQ(s.BrightnessLevel, 115);
    EXPECT_EQ(commands, std::vector<int>{5});
    EXPECT_EQ(ports.Read(3), BuildMonitorFrame("BRT", std::string(1, static_cast<char>(115))));
    EXPECT_EQ(mainWindowState().BrillPanelCountdown.value(), 10);
}

TEST_F(MonitorControlTest, SliderPositionsOfTheBands)
{
    struct Case {
        int level, position;
    };
    // 10 and 11 mark the edge between the first two bands; 300, above a full byte, still gives
    // position 10.
    for (const Case& c : {Case{255, 9}, Case{0, 0}, Case{10, 0}, Case{11, 1}, Case{85, 6}, Case{300, 10}})
        EXPECT_EQ(BrightnessSliderPosition(c.level), c.position) << c.level;
    // Position 10 also takes 255.
    scheme = 0;
    MonitorControl monitor(hooks);
    monitor.SliderPositionChanged(10);
    EXPECT_EQ(monitorControlState().BrightnessLevel, 255);
    EXPECT_EQ(monitorControlState().SliderPointerColour, 0x00FF00u);
}

TEST_F(MonitorControlTest, VideoInputSwitchAndRestore)
{
    MonitorControlState& s = monitorControlState();
    s.OwnVideoSource = 4;
    s.OtherVideoSources = {2, -1, -1, -1};
    bool standby = false;
    // Captured by reference, so that changing standby later changes the hook's answer.
    hooks.StandbyChecked = [&] { return standby; };
    MonitorControl monitor(hooks);
    monitor.SwitchMonitorVideoInput(4);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(s.SelectedVideoSource, 0);
    standby = true;
    monitor.SwitchMonitorVideoInput(1);
    EXPECT_EQ(s.SelectedVideoSource, 1);   // remembered, not switched
    EXPECT_TRUE(commands.empty());
    standby = false;
    monitor.SwitchMonitorVideoInput(0);
    EXPECT_TRUE(s.VideoSwitched);
    EXPECT_EQ(commands, std::vector<int>{31});
    s.NamedInputs = true;
    monitor.RestoreMonitorVideoInput();
    monitor.RestoreMonitorVideoInput();   // sends even when already back
    EXPECT_EQ(commands, (std::vector<int>{31, 32, 32}));
    EXPECT_FALSE(s.VideoSwitched);
    // With -1 as own source there is nothing to go back to, and the count of commands stays at 3.
    s.OwnVideoSource = -1;
    monitor.RestoreMonitorVideoInput();
    EXPECT_EQ(commands.size(), 3u);
}

TEST_F(MonitorControlTest, AuxiliaryListCalibratesTogglesAndReturnsToItemZero)
{
    int reloads = 0, back = 0, word = -1;
    hooks.ReloadMonitorConfig = [&] { ++reloads; };
    hooks.SelectAuxItem0 = [&] { ++back; };
    hooks.StoreStationStateWord = [&](int w) { word = w; };
    MonitorControl monitor(hooks);
    // Screen type 1 is calibrated by a series of seven commands in this order, type 2 by the
    // single command 4.
    monitor.AuxChange(1);
    EXPECT_EQ(commands, (std::vector<int>{12, 13, 14, 15, 16, 17, 18}));
    values.Screentype = 2;
    commands.clear();
    monitor.AuxChange(1);
    EXPECT_EQ(commands, std::vector<int>{4});
    // Items 2 and 3 each toggle one bit of the state word: 0 becomes 1, then 1 + 2 = 3, then 3 - 1
    // = 2.
    monitor.AuxChange(2);
    EXPECT_EQ(word, 1);
    monitor.AuxChange(3);
    EXPECT_EQ(word, 3);
    monitor.AuxChange(2);
    EXPECT_EQ(word, 2);
    EXPECT_EQ(reloads, 2);
    // Five calls of AuxChange, five returns to item 0.
    EXPECT_EQ(back, 5);
}

}  // namespace
}  // namespace orveld
