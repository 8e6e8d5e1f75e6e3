// The supervision's steps in the whole program (the windows as the entry makes them, started as the entry
// starts them): the autopilot switched to heading mode on its port after ten minutes of lost sensors under
// track control, the track command's wheel-over warning minutes, the recorder port's break over an operator
// activity cycle, the ageing of a radar target and the freed slot, the typed dead-reckoning field written
// again from its up-down.
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/NavInputPanels.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/overlays/RoutePanels.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/userobjects/ImportedObjects.h"
#include "chartprogram/userobjects/UserDataBackup.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "testing/PtyPair.h"
#include "testing/WaitUntil.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace orveld {
namespace {

using namespace std::chrono_literals;
using namespace mainwindowtest;

class SupervisionProgramTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        resetImportedObjectsForTesting();
        resetUserDataBackupForTesting();
        resetWpDlgModelForTesting();
        resetRouteMonitorForTesting();
        resetRoutePanelsForTesting();
    }
    // One supervision tick a minute of the fake clock.
    void minute() {
        clock.advanceMs(60000);
        form->iTimers1Timer3();
    }
    // The supervision's one-second tick.
    void second(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) {
            clock.advanceMs(1000);
            form->iTimers1Timer3();
        }
    }
};

// Found 2026-12: the supervision showed the box but never switched the autopilot to heading mode, so the ship
// kept steering on a track that the system no longer checked.
TEST_F(SupervisionProgramTest, TenMinutesOfLostSensorsUnderTrackControlSendTheHeadingModeRequest) {
    testing::PtyPair autopilot;
    serial::setDevicePath(4, autopilot.slavePath());
    // A track-control autopilot of kind 0 on COM4 (sensor slot 29).
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog +
                                     "[NmeaPort]\r\nport_alarm=255\r\nsensor_port_29=4\r\nport_active_4=1\r\n"
                                     "[Setup]\r\ntc_ap_type=0\r\n");
    startUp(*form);
    ASSERT_TRUE(portTable().IsOpen(3));
    MainWindowState& w = mainWindowState();
    ASSERT_TRUE(w.IntegratedNavigation);
    form->iTimers1Timer1();   // the output state with the autopilot's port
    // Track mode, every sensor lost since the start (position 1 first).
    w.supervision.AutopilotMode = 'T';
    w.supervision.HeadingCommandHold = 0;
    ASSERT_LT(sensorTimeouts().value(0), 0);

    for (int m = 1; m < 10; ++m) minute();
    EXPECT_EQ(autopilot.readAll(200ms), "") << "nothing before the tenth minute";
    minute();
    const std::string heading = sentence("$PANZCRQ,C,,,");
    EXPECT_EQ(autopilot.read(heading.size(), std::chrono::milliseconds(orveld::testing::scaledMs(5000))), heading);
    const auto box = std::find_if(boxes.begin(), boxes.end(), [](const os::MessageBoxRequest& r) {
        return r.caption == "Track Control not allowed";
    });
    ASSERT_NE(box, boxes.end());
    EXPECT_EQ(box->text, "Position1 error");
    // The program asked for heading mode itself: the autopilot leaving track mode is not taken as the
    // operator's request.
    EXPECT_EQ(w.supervision.HeadingPressGrace, -1);
    EXPECT_EQ(w.supervision.HeadingCommandHold, 20);
    // The episode's box and request come once.
    boxes.clear();
    minute();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(autopilot.readAll(200ms), "");
}

// Found 2026-12: the track command sent the early warning of 180 s (300) whatever the wheel-over warning.
TEST_F(SupervisionProgramTest, TheTrackCommandCarriesTheWholeMinutesOfTheFirstWheelOverWarning) {
    testing::PtyPair autopilot;
    serial::setDevicePath(4, autopilot.slavePath());
    // Autopilot kind 2 on COM4; wheel-over warning choice 3: first warning 360 s.
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog +
                                     "[NmeaPort]\r\nport_alarm=255\r\nsensor_port_29=4\r\nport_active_4=1\r\n"
                                     "[Setup]\r\ntc_ap_type=2\r\ntc_warning=3\r\ntc_speed_min=0\r\n");
    startUp(*form);
    ASSERT_TRUE(portTable().IsOpen(3));
    ASSERT_EQ(mainWindowState().TrackControlWarningTimes[0], 360);
    ASSERT_EQ(importRoute({"5930.000,N,01030.000,E", "5940.000,N,01030.000,E", "5950.000,N,01030.000,E"}), &Route1());
    // Own ship on the first leg, every sensor of the track check fresh.
    MainWindowState& w = mainWindowState();
    w.own.OwnShipPos = Route1().wp[0].pos;
    routeMonitor().state.ActiveWp = 1;
    for (int slot : {0, 1, 4, 5, 6}) sensorTimeouts().store(slot, 10);
    form->iTimers1Timer1();   // the output state and the route fields
    (void)autopilot.readAll(100ms);

    auto* track = form->findChild<QPushButton*>(QStringLiteral("btnApTrack"));
    ASSERT_NE(track, nullptr);
    track->setEnabled(true);
    boxes.clear();
    track->click();
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    const std::string warning = sentence("$PANZSAE,000600.00,,N");
    std::string sent;
    for (int i = 0; i < 50 && sent.find(warning) == std::string::npos; ++i) sent += autopilot.readAll(100ms);
    EXPECT_NE(sent.find(warning), std::string::npos) << sent;
    EXPECT_NE(sent.find(sentence("$PANZCRQ,T,,,")), std::string::npos) << sent;
    EXPECT_EQ(w.supervision.TrackCommandHold, 30);
}

// Found 2026-12: the recorder's cycle never started, so its port was never held in break.
TEST_F(SupervisionProgramTest, AnOperatorActivityHoldsTheRecorderPortInBreakForItsCycle) {
    testing::PtyPair recorder;
    serial::setDevicePath(5, recorder.slavePath());
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog +
                                     "[NmeaPort]\r\nport_alarm=255\r\n[Setup]\r\nvdr_port=5\r\nfitness_alarm_mode=0\r\n");
    startUp(*form);
    ASSERT_TRUE(portTable().HasHandle(4));
    // The installed break hook, watched: it still reaches the recorder port.
    std::vector<bool> breaks;
    SupervisionHooks& hooks = form->supervision().hooks();
    const auto installed = hooks.SetVdrBreak;
    ASSERT_TRUE(installed);
    hooks.SetVdrBreak = [&breaks, installed](bool on) {
        breaks.push_back(on);
        installed(on);
    };
    second(3);
    EXPECT_TRUE(breaks.empty()) << "no activity: no cycle";
    // A key on the chart window is operator activity (the shift key alone: nothing else happens).
    (void)form->chartInput().FormKeyDown(16, kShiftKey, true);
    ASSERT_EQ(operatorActivity().counter, 0);
    second();
    EXPECT_EQ(breaks, std::vector<bool>{true});
    second(28);
    EXPECT_EQ(breaks, std::vector<bool>{true});
    second();
    EXPECT_EQ(breaks, (std::vector<bool>{true, false}));
    EXPECT_EQ(operatorActivity().counter, -1);
    second(3);
    EXPECT_EQ(breaks.size(), 2u);
}

// Found 2026-12: radar targets of kind 1 (and kinds 2, 5, 6) had no loss limits; a freed simulated target's slot
// kept its MMSI.
TEST_F(SupervisionProgramTest, ARadarTargetIsLostAfterAMinuteAndAFreedSimulatedSlotReadsMmsi0) {
    startUp(*form);
    mainWindowState().supervision.LostTargetRangeNm = 5;
    TargetTable& table = targetTable();
    const auto target = [&table](int slot, bool activated) -> Arpa_typ& {
        Arpa_typ& t = table[slot];
        t.id = 1001 + slot;
        t.kind = 1;
        t.state = 'T';
        t.age = 0;
        t.activated = activated ? 1 : 0;
        t.distance = 1.0f;
        t.ais_mmsi = 257000000 + slot;
        return t;
    };
    Arpa_typ& kept = target(10, true);
    Arpa_typ& sleeping = target(11, false);
    second(60);
    EXPECT_EQ(kept.state, 'T');
    EXPECT_EQ(sleeping.id, 1012);
    second();
    EXPECT_EQ(kept.state, 'L');
    EXPECT_EQ(kept.id, 1011);
    // A sleeping target goes when lost.
    EXPECT_EQ(sleeping.id, -1);
    // A simulated target whose report is more than 48 hours old is freed, and its slot reads MMSI 0.
    Arpa_typ& simulated = target(12, true);
    simulated.kind = kTargetSimulated;
    simulated.speed = 5.0f;
    simulated.course = 90.0f;
    simulated.track_time[kTrackPoints] = 0;
    second();
    EXPECT_EQ(simulated.id, -1);
    EXPECT_EQ(simulated.ais_mmsi, 0);
}

// Found 2026-12: text typed into the dead-reckoning fields stayed as typed; the panel's countdown never ran.
TEST_F(SupervisionProgramTest, TheTypedDeadReckoningCourseIsWrittenAgainFromItsUpDown) {
    startUp(*form);
    dataPanels().setVisible(dataPanels().pnDR, true);
    form->iTimers1Timer1();
    auto* course = form->findChild<QLineEdit*>(QStringLiteral("edDRcrs"));
    ASSERT_NE(course, nullptr);
    course->clear();
    QTest::keyClicks(course, QStringLiteral("45,7"));
    EXPECT_EQ(mainWindowState().DrCourseUpDown, 46);   // rounded half up
    EXPECT_EQ(course->text(), QStringLiteral("45,7"));
    second();
    form->iTimers1Timer1();
    EXPECT_EQ(course->text(), QStringLiteral("45,7")) << "kept for 2 s after the last key";
    second();
    form->iTimers1Timer1();
    EXPECT_EQ(course->text(), QStringLiteral("46"));
}

}  // namespace
}  // namespace orveld
