#include "chartprogram/mainwindow/KeyboardWiring.h"

#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/targets/RadarManager3.h"
#include "chartprogram/mainwindow/RadarWiring.h"
#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/startup/SystemInit.h"
#include "platform/keyboard/OptionalLibraries.h"
#include "platform/os/MessageBox.h"
#include "platform/os/OptionalLibrary.h"
#include "platform/os/Power.h"
#include "testing/TempProgramFolder.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "testing/WaitUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orveld {
namespace {

constexpr std::intptr_t kWindow = 4711;

constexpr std::int32_t command(int code, int value) { return (code << 16) | value; }

// Records what reaches the keyboard; present like a bound library.
class RecordingKeyboard final : public KeyboardOutput {
public:
    [[nodiscard]] bool Present() const override { return true; }
    void PutString(const char* text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
};

// The console keyboard library stand-in, installed as "ravk" in a temporary program folder.
class FakeKeyboardLibrary {
public:
    explicit FakeKeyboardLibrary(const testing::TempProgramFolder& home) : m_file(home.path() / "libravk.so") {
        std::filesystem::copy_file(ORVELD_FAKE_KEYBOARD_LIBRARY, m_file);
    }
    ~FakeKeyboardLibrary() {
        std::filesystem::remove(m_file);
        keyboard::BindOptionalLibraries(kWindow);   // unbinds it again
    }
    void bind() {
        keyboard::BindOptionalLibraries(kWindow);
        attach();
    }
    // Reaches the bound library's queue and log, and empties both.
    void attach() {
        m_lib = std::make_unique<os::OptionalLibrary>("ravk");   // the same loaded object as the binding's
        m_lib->symbol<void (*)()>("fake_reset")();
    }
    void push(std::int32_t word) { m_lib->symbol<void (*)(int)>("fake_push")(word); }
    [[nodiscard]] std::string log() const { return m_lib->symbol<const char*>("fake_log"); }

private:
    std::filesystem::path m_file;
    std::unique_ptr<os::OptionalLibrary> m_lib;
};

TEST(KeyboardWiring, WithoutTheLibraryNothingReachesTheKeyboard) {
    testing::TempProgramFolder home;
    keyboard::BindOptionalLibraries(kWindow);
    RecordingKeyboard out;
    KeyboardWiring keys(&out);
    int keysHandled = 0;
    keys.handleConsoleKey = [&](int, int) { ++keysHandled; };
    EXPECT_FALSE(keys.KeypadPresent());
    keys.Start();
    EXPECT_FALSE(keys.TickRunning());
    keys.TenSecondTick();
    keys.ExitBacklightText();
    keys.ExitModeText();
    keys.KeypadTick();
    EXPECT_TRUE(out.texts.empty());
    EXPECT_EQ(keysHandled, 0);
}

TEST(KeyboardWiring, TenSecondAndExitTextsGoToTheLibrary) {
    testing::TempProgramFolder home;
    FakeKeyboardLibrary fake(home);
    fake.bind();
    KeyboardWiring keys;   // the process-wide library keyboard
    ASSERT_TRUE(keys.KeypadPresent());
    keys.TenSecondTick();
    EXPECT_EQ(fake.log(), "A07,0;");
    keys.ExitBacklightText();
    EXPECT_EQ(fake.log(), "A07,0;A01,010;");
    keys.ExitModeText();
    EXPECT_EQ(fake.log(), "A07,0;A01,010;A02,6,1;");
}

TEST(KeyboardWiring, OneTickTakesEveryQueuedCommandAndActsOnIt) {
    testing::TempProgramFolder home;
    FakeKeyboardLibrary fake(home);
    fake.bind();
    resetSensorTimeoutsForTesting();
    KeyboardWiring keys;
    std::vector<std::pair<int, int>> handled;
    std::vector<int> monitorCommands;
    int refreshes = 0;
    keys.handleConsoleKey = [&](int code, int value) { handled.emplace_back(code, value); };
    keys.sendMonitorCommand = [&](int c) { monitorCommands.push_back(c); };
    keys.refreshDisplay = [&] { ++refreshes; };
    resetBearingToolStateForTesting();
    bearingToolState().ebl[0] = {.panelVisible = true, .ledLit = true, .value = 359.9};

    for (int i = 0; i < 7; ++i) fake.push(command(39, 0x1234 + i));   // ordinary keys, with their 16-bit value
    fake.push(command(40, 0x0003));   // EBL +0.9 degrees: 359.9 wraps to 0.8
    fake.push(command(41, 0x0005));   // brilliance: opens the panel, 0 -> 1, monitor brightness
    fake.push(command(43, 0x00FE));   // backlight -20: 200 -> 180
    keys.KeypadTick();

    ASSERT_EQ(handled.size(), 7u);
    EXPECT_EQ(handled.front(), std::make_pair(39, 0x1234));
    EXPECT_EQ(handled.back(), std::make_pair(39, 0x123A));
    EXPECT_EQ(bearingToolState().ebl[0].readout, "0.8");
    EXPECT_NEAR(bearingToolState().ebl[0].value, 0.8, 1e-4);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(keys.BrillPanelVisible());
    EXPECT_EQ(keys.BrillPosition(), 1);
    EXPECT_EQ(monitorCommands, std::vector<int>{5});
    EXPECT_EQ(keys.BacklightLevel(), 180);
    EXPECT_EQ(fake.log(), "A01,180;");
    EXPECT_EQ(operatorActivity().counter, 0);   // a key counts as operator activity
    EXPECT_EQ(keys.NextCommand(), 0);           // the queue is empty
}

TEST(KeyboardWiring, RadarTransparencyReachesTheSetting) {
    testing::TempProgramFolder home;
    resetSettingsImageForTesting();
    FakeKeyboardLibrary fake(home);
    fake.bind();
    KeyboardWiring keys;
    keys.setRadarPanelVisible(true);
    keys.setRadarHiLiPosition(1);   // "Lo"
    fake.push(command(44, 0x0001));
    keys.KeypadTick();
    EXPECT_EQ(keys.RadarTransPosition(), 1);
    EXPECT_EQ(keys.radarTransp(), 7);
    EXPECT_EQ(settingsImage().get(SettingsFields::radar_transp), 7);
    resetSettingsImageForTesting();
}

// The main window: "A07,0" on its 10 s timer, the keypad drained by its 20 ms tick, the exit texts and
// the camera command at exit.
class KeyboardMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        mainwindowtest::resetProgramState();
        mainwindowtest::installTestCharts();
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
        os::setShutdownRunnerForTesting([](const std::string&, const std::vector<std::string>&) { return true; });
    }
    void TearDown() override {
        os::setShutdownRunnerForTesting(nullptr);
        os::setMessageBoxHandler(nullptr);
        portTable().CloseComPorts();
        DestroySplash();
        mainwindowtest::resetProgramState();
        std::filesystem::current_path(m_cwd);
    }

    testing::TempProgramFolder home;

private:
    std::filesystem::path m_cwd;
};

TEST_F(KeyboardMainWindowTest, TimersAndExitReachTheConsoleKeyboard) {
    // The console keyboard is sensor 28 (its port is the keyboard bridge's, never opened here).
    home.writeFile("Mirrow.ini", std::string(mainwindowtest::kConfiguredShip) + "[NmeaPort]\r\nport_alarm=255\r\nsensor_port_28=3\r\n");
    FakeKeyboardLibrary fake(home);
    TForm1 form;
    form.show();
    mainwindowtest::startUp(form);
    ASSERT_TRUE(keyboard::optionalLibraries().consoleKeyboardPresent());   // bound by the start-up
    fake.attach();

    form.iTimers1Timer4();
    EXPECT_EQ(fake.log(), "A07,0;");

    // The 20 ms tick takes the backlight key: 200 - 10.
    fake.push(command(43, 0x00FF));
    EXPECT_TRUE(ORVELD_WAIT_UNTIL(fake.log().find("A01,190;") != std::string::npos));
    EXPECT_EQ(fake.log(), "A07,0;A01,190;");

    form.ExitExecute();
    // The backlight text before the camera stops, the mode text after it; the exit also puts the lamp
    // keyboard's LEDs out (the stand-in has the lamp interface's entries).
    EXPECT_EQ(fake.log(), "A07,0;A01,190;A01,010;RAVNPutCmd(2);A02,6,1;LED(0);");
}


// The keypad's opacity step reaches the radar overlay of the main window, not only the setting.
TEST_F(KeyboardMainWindowTest, KeypadRadarOpacityStepReachesTheOverlay) {
    home.writeFile("Mirrow.ini", std::string(mainwindowtest::kConfiguredShip) + "[NmeaPort]\r\nport_alarm=255\r\nsensor_port_28=3\r\n");
    FakeKeyboardLibrary fake(home);
    TForm1 form;
    form.show();
    mainwindowtest::startUp(form);
    ASSERT_TRUE(keyboard::optionalLibraries().consoleKeyboardPresent());
    fake.attach();
    ASSERT_NE(form.radarWiring(), nullptr);
    targets::RadarManager3* radar = form.radarWiring()->Manager();
    ASSERT_NE(radar, nullptr);
    ASSERT_TRUE(form.RadarExecute(true));   // the overlay runs on the main view
    overlayButtonsState().RadarPanelVisible = true;
    form.overlayButtons().RadarHiLiChanged(2);   // highlight: opacity in tenths
    form.overlayButtons().RadarTransChanged(1);
    EXPECT_TRUE(radar->Highlight());
    EXPECT_FLOAT_EQ(radar->OpacityFactor(), 0.5f);

    fake.push(command(44, 0x0001));
    EXPECT_TRUE(ORVELD_WAIT_UNTIL(overlayButtonsState().RadarTransPosition == 2));
    EXPECT_FLOAT_EQ(radar->OpacityFactor(), 0.6f);
    // The window closes with the overlay still running (it let go of the chart view before the view went).
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld
