// The sentence output as the main window drives it: a position sensor on one pseudo-terminal, the
// output port on another; what the output thread writes there is read back byte for byte. Also the
// rule that no position goes out unless the fix in use is valid and current.
#include "chartprogram/mainwindow/OutputWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"

#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/MonitorLink.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/startup/SystemInit.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Power.h"
#include "platform/serial/SerialPort.h"
#include "testing/FakeClock.h"
#include "testing/PtyPair.h"
#include "chartprogram/common/NavToolValues.h"
#include "testing/TempProgramFolder.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/TickUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace orveld {
namespace {

using namespace std::chrono_literals;
using namespace mainwindowtest;

constexpr const char* kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

class OutputWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        mainwindowtest::installTestCharts();
        serial::clearDevicePaths();
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
        os::setShutdownRunnerForTesting([](const std::string&, const std::vector<std::string>&) { return true; });
    }
    void TearDown() override {
        os::setShutdownRunnerForTesting(nullptr);
        os::setMessageBoxHandler(nullptr);
        portTable().CloseComPorts();
        serial::clearDevicePaths();
        DestroySplash();
        resetProgramState();
        std::filesystem::current_path(m_cwd);
    }
    // Runs 100 ms ticks and collects what arrives at the pty until `want` is seen or the ticks run out.
    // Ticks the 100 ms handler and reads the port: `ticks` times when nothing is wanted (what goes out
    // meanwhile), else until `want` arrived (the output thread writes when a loaded machine lets it).
    static std::string tickAndRead(TForm1& form, const testing::PtyPair& pty, const std::string& want, int ticks) {
        std::string got;
        QDeadlineTimer deadline(testing::kWaitMs);
        for (int i = 0; want.empty() ? i < ticks : !deadline.hasExpired(); ++i) {
            form.iTimers1Timer1();
            got += pty.read(4096, 10ms);
            if (!want.empty() && got.find(want) != std::string::npos) break;
        }
        return got;
    }

    testing::TempProgramFolder home;

private:
    std::filesystem::path m_cwd;
};

TEST_F(OutputWiringTest, RmcGoesOutOnTheRoutedPortOnlyWhileThePositionIsValidAndCurrent) {
    testing::PtyPair sensor, output;
    serial::setDevicePath(1, sensor.slavePath());
    serial::setDevicePath(2, output.slavePath());
    // Position sensor 1 = GGA on COM1; COM2 sends RMC (routing bit 4) and nothing else.
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) +
                                     "[NmeaPort]\r\nport_alarm=255\r\nsensor_port_1=1\r\nsensor_id_1=1\r\n"
                                     "port_active_1=1\r\nport_active_2=1\r\nport_xmit_2=4\r\n");
    TForm1 form;
    form.show();
    startUp(form);
    ASSERT_TRUE(portTable().IsOpen(1));
    ASSERT_NE(form.outputWiring(), nullptr);

    // No fix yet: the output thread runs, but no position sentence is composed.
    EXPECT_EQ(tickAndRead(form, output, "", 10), "");

    sensor.write(kGga);
    ASSERT_TRUE(tickUntil(form, [] { return requestFlags().PositionReceived; }));
    const ShipTimeRecord& date = ShipTime();   // no time sensor: RMC carries the ship's date
    char dmy[16];
    std::snprintf(dmy, sizeof dmy, "%02d%02d%02d", date.dayOfMonth, date.month + 1, date.year);
    const std::string rmc = sentence("$EIRMC,123519,A,4807.038,N,01131.000,E,0.0,0.0," + std::string(dmy) + ",,,A");
    std::string got = tickAndRead(form, output, rmc, 50);
    ASSERT_GE(got.size(), rmc.size());
    // Whole sentences only, each one the expected RMC.
    std::string rest = got;
    while (!rest.empty() && rest.size() >= rmc.size()) {
        EXPECT_EQ(rest.substr(0, rmc.size()), rmc);
        rest.erase(0, rmc.size());
    }
    EXPECT_TRUE(rest.empty()) << got;

    // The fix's data age ran out: the stale position never goes out again.
    sensorTimeouts().store(0, 0);
    (void)output.readAll(50ms);
    form.iTimers1Timer1();   // publishes the stale state; a cycle already under way may still finish
    (void)output.readAll(50ms);
    EXPECT_EQ(tickAndRead(form, output, "", 10), "");
    form.ExitExecute();
}

TEST_F(OutputWiringTest, AutopilotNavigationPortGetsGgaWithTheFixAndZdaWithoutIt) {
    testing::FakeClock clock(os::SystemTime{2026, 12, 1, 14, 10, 20, 30, 0});
    testing::PtyPair sensor, output;
    serial::setDevicePath(1, sensor.slavePath());
    serial::setDevicePath(2, output.slavePath());
    // Autopilot kind 2: its navigation data port is the port of sensor slot 20 (COM2).
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) +
                                     "[NmeaPort]\r\nport_alarm=255\r\nsensor_port_1=1\r\nsensor_id_1=1\r\n"
                                     "port_active_1=1\r\nport_active_2=1\r\nsensor_port_20=2\r\n"
                                     "[Setup]\r\ntc_ap_type=2\r\n");
    TForm1 form;
    form.show();
    startUp(form);
    ASSERT_TRUE(portTable().IsOpen(1));
    const std::string zda = sentence("$EIZDA,102030.000,14,12,2026,,");

    // No fix: the time goes out, no position.
    std::string got = tickAndRead(form, output, zda, 20);
    EXPECT_EQ(got.substr(0, zda.size()), zda);
    EXPECT_EQ(got.find("GGA"), std::string::npos) << got;

    sensor.write(kGga);
    ASSERT_TRUE(tickUntil(form, [] { return requestFlags().PositionReceived; }));
    (void)output.readAll(50ms);
    const std::string batch = sentence("$EIGGA,102030,4807.038,N,01131.000,E,1,,,,,,,,") + zda;
    got = tickAndRead(form, output, batch, 50);
    ASSERT_NE(got.find(batch), std::string::npos) << got;
    form.ExitExecute();
}

TEST_F(OutputWiringTest, DisplayMonitorGetsItsStartUpQueryKeepAliveAlarmBuzzerAndExitCommand) {
    testing::PtyPair monitor;
    serial::setDevicePath(3, monitor.slavePath());
    // The display monitor on COM3 (sensor slot 30).
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog +
                                     "[NmeaPort]\r\nport_alarm=255\r\nsensor_port_30=3\r\nport_active_3=1\r\n");
    TForm1 form;
    form.show();
    startUp(form);
    ASSERT_TRUE(portTable().IsOpen(2));
    ASSERT_NE(form.outputWiring(), nullptr);
    const auto framesOf = [&form](int command) {
        MonitorValues values = form.outputWiring()->monitor().Values();
        std::string bytes;
        for (const std::string& f : MonitorCommandFrames(command, values, false)) bytes += f;
        return bytes;
    };
    const std::string query = framesOf(36), keepAlive = framesOf(19), exitFrames = framesOf(2);
    ASSERT_FALSE(query.empty());
    ASSERT_FALSE(keepAlive.empty());
    ASSERT_FALSE(exitFrames.empty());

    form.iTimers1Timer3();   // first supervision tick: the type query
    form.iTimers1Timer3();   // not repeated
    // The start-up's day scheme has set the monitor's day backlight before.
    EXPECT_EQ(monitor.read((framesOf(2) + query).size(), testing::kWaitMs * 1ms), framesOf(2) + query);
    form.iTimers1Timer4();   // 10 s timer
    EXPECT_EQ(monitor.read(keepAlive.size(), testing::kWaitMs * 1ms), keepAlive);

    // An unacknowledged alarm: the alert manager's next step starts the monitor's buzzer pattern,
    // three times on (0xFF) and off (0x00).
    sensorLinks().alerts->RaiseAlert(1265, 265, "");   // wrong datum of position sensor 1
    form.iTimers1Timer3();
    std::string buzzer;
    for (int i = 0; i < 3; ++i)
        buzzer += BuildMonitorFrame("BZZ", std::string(1, '\xFF')) + BuildMonitorFrame("BZZ", std::string(1, '\0'));
    EXPECT_EQ(monitor.read(buzzer.size(), testing::kWaitMs * 1ms), buzzer);

    // The exit sends command 2 before the ports close.
    (void)monitor.readAll(50ms);
    form.ExitExecute();
    EXPECT_FALSE(portTable().IsOpen(2));
    EXPECT_EQ(monitor.read(exitFrames.size(), testing::kWaitMs * 1ms), exitFrames);
}

// Position validity in the snapshot: the position text and fix quality go in only with a current fix
// of the source in use; otherwise RMC's routing bit is masked out on every port.
TEST(OutputSnapshotTest, PositionOnlyFromACurrentFixOfTheSourceInUse) {
    struct Case {
        const char* what;
        const char* text;
        int fixQuality;
        int source;
        int age1, age2;
        bool valid;
    };
    const Case cases[] = {
        {"current fix of sensor 1", "4807.038,N,01131.000,E", 1, 0, 10, -1, true},
        {"no fix text", "", 1, 0, 10, -1, false},
        {"fix quality 0", "4807.038,N,01131.000,E", 0, 0, 10, -1, false},
        {"sensor 1 expired", "4807.038,N,01131.000,E", 1, 0, 0, 10, false},
        {"sensor 1 never seen", "4807.038,N,01131.000,E", 1, 0, -1, -1, false},
        {"sensor 2 in use and current", "4807.038,N,01131.000,E", 2, 1, -1, 5, true},
        {"sensor 2 in use but stale", "4807.038,N,01131.000,E", 2, 1, 10, 0, false},
        {"dead reckoning source", "4807.038,N,01131.000,E", 1, 2, 10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnShipState own;
        own.positionText = c.text;
        own.positionSlot[static_cast<std::size_t>(c.source < 2 ? c.source : 0)].fixQuality = c.fixQuality;
        SensorTimeouts timeouts;
        timeouts.store(0, c.age1);
        timeouts.store(1, c.age2);
        SettingsImage settings;
        settings.set(SettingsFields::port_xmit, 1, std::int32_t{4 | 8});
        settings.set(SettingsFields::port_xmit, 12, std::int32_t{4});
        const OutputProgramState state{&own, &timeouts, &settings, nullptr, c.source};
        EXPECT_EQ(OwnPositionValidForOutput(state), c.valid);

        OutputSnapshot s;
        s.positionText = "0000.000,N,00000.000,E";   // an older snapshot's value must not survive
        s.ownFixQuality = 1;
        FillOutputSnapshot(s, state);
        if (c.valid) {
            EXPECT_EQ(s.positionText, c.text);
            EXPECT_EQ(s.ownFixQuality, c.fixQuality);
            EXPECT_EQ(s.port_xmit[0], 4 | 8);
            EXPECT_EQ(s.port_xmit[11], 4);
        } else {
            EXPECT_EQ(s.positionText, "");
            EXPECT_EQ(s.ownFixQuality, 0);
            EXPECT_EQ(s.port_xmit[0], 8);   // other sentences keep their routing
            EXPECT_EQ(s.port_xmit[11], 0);
        }
    }
}

TEST(OutputSnapshotFill, TheNavigationToolsValuesGoIntoTheSnapshot) {
    resetNavToolValuesForTesting();
    NavToolValues& nav = navToolValues();
    nav.ConningStatusBits = 0x214;
    nav.autopilotPanelShown = true;
    nav.CommandedCourse = 5.0f;
    OutputSnapshot s;
    FillOutputSnapshot(s, OutputProgramState{});
    EXPECT_EQ(s.conningStatus, 0x214);
    EXPECT_TRUE(s.autopilotPanelShown);
    EXPECT_EQ(s.panelSetCourse, 5.0);
    resetNavToolValuesForTesting();
}

}  // namespace
}  // namespace orveld
