// The alert-link supervision (data-age slot 23) in the program: only ALF and ALC sentences the alert
// manager accepts keep it alive. A stranger that keeps sending them must not hide the loss of the
// autopilot's alert link (alert 566). The once-a-second timer runs against a fake clock.
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orveld {
namespace {

using namespace mainwindowtest;

constexpr int kAlarmPort = 1;      // COM2, the alarm port of the settings below
constexpr int kStrangerPort = 9;   // COM10: no setting names it
constexpr int kAlertLinkSlot = 23;
constexpr int kAlertLinkLost = 566;

class AlertLinkSupervisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        installTestCharts();
        serial::clearDevicePaths();
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
        // Autopilot kind 2 with track control, alert sentences in ALF/ALC mode on COM2.
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) +
                                         "alarm_com_type=2\r\n[NmeaPort]\r\nport_alarm=1\r\n[Setup]\r\ntc_ap_type=2\r\n");
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        portTable().CloseComPorts();
        serial::clearDevicePaths();
        resetProgramState();
        std::filesystem::current_path(m_cwd);   // the start-up made the program folder the current one
    }

    static void send(int port, const std::string& body) {
        const std::string bytes = sentence(body);
        (void)inputParser().Parse(port, bytes.data(), bytes.size());
    }

    // One second of the program: the stranger talks, then the once-a-second timer runs.
    void secondWithStranger(TForm1& form) {
        send(kStrangerPort, "$APALF,1,1,0,124304.50,B,W,V,ANZ,18001,1,1,0,OFF HEADING");
        send(kStrangerPort, "$APALC,01,01,00,01,ANZ,18001,1,1");
        clock.advanceMs(1000);
        form.iTimers1Timer3();
    }

    testing::FakeClock clock;
    testing::TempProgramFolder home;

private:
    std::filesystem::path m_cwd;
};

// The condition of alert 566 is present (listed and active, acknowledged or not).
bool linkLossActive(const AlarmManager& alarms) {
    for (const TAlarm& a : alarms.GetAlerts())
        if (a.AlertId == kAlertLinkLost && a.Active) return true;
    return false;
}

TEST_F(AlertLinkSupervisionTest, RefusedSendersDoNotKeepTheAlertLinkAlive) {
    TForm1 form;
    form.show();
    startUp(form);
    AlarmManager* alarms = form.alarmManager();
    ASSERT_NE(alarms, nullptr);
    ASSERT_EQ(alarms->GetAlertMode(), 2);

    // The autopilot's alert link talks on the alarm port: the supervision starts.
    send(kAlarmPort, "$APALF,1,1,0,124304.50,B,W,V,ANZ,18001,1,1,0,OFF HEADING");
    EXPECT_EQ(sensorTimeouts().value(kAlertLinkSlot), 35);
    EXPECT_EQ(alarms->GetSensorState(kAlertLinkSlot), 1);

    // The link falls silent while a stranger keeps sending alert sentences: they are refused and the
    // supervision runs out after its 35 s.
    for (int second = 1; second <= 34; ++second) {
        secondWithStranger(form);
        ASSERT_FALSE(linkLossActive(*alarms)) << second;
    }
    for (int second = 35; second <= 40; ++second) secondWithStranger(form);
    EXPECT_LT(sensorTimeouts().value(kAlertLinkSlot), 1);
    EXPECT_EQ(alarms->GetSensorState(kAlertLinkSlot), 0);
    EXPECT_TRUE(linkLossActive(*alarms));
    EXPECT_GE(alarms->RejectedCommandCount(), 80);

    // The real link talks again: the supervision restarts and the alert clears.
    send(kAlarmPort, "$APALC,01,01,00,01,ANZ,18001,1,1");
    EXPECT_EQ(sensorTimeouts().value(kAlertLinkSlot), 35);
    EXPECT_EQ(alarms->GetSensorState(kAlertLinkSlot), 1);
    EXPECT_FALSE(linkLossActive(*alarms));
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld
