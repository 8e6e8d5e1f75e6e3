// What the alert manager asks of the program, answered by the main window: lost sensors mark their targets
// lost and raise the AIS alert once AIS was seen, a lost position sensor loses its fix, acknowledging a
// lost target frees it, and a critical point of the monitored route alerts from the 10 s tick, blinks and
// is marked handled by the acknowledgement.
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/userobjects/QueryDlgModel.h"
#include "platform/geodesy/Geodesy.h"

#include <QtWidgets/QDialog>
#include <gtest/gtest.h>

#include <vector>

namespace orveld {
namespace {

using namespace mainwindowtest;

class AlarmHostLinksTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        resetRouteMonitorForTesting();
        resetQueryDlgModelForTesting();
    }
    // Counts the data age of a slot down until the supervision reports it lost.
    static void loseSensor(int slot) {
        for (int i = 0; i < 5 && sensorTimeouts().value(slot) >= 1; ++i) CountDownSensorTimeouts();
    }
    static void placeTarget(int slot, std::int8_t kind, int id) {
        Arpa_typ& t = targetTable()[slot];
        t.id = id;
        t.kind = kind;
        t.state = 'T';
    }
    AlarmManager& manager() {
        AlarmManager* m = GetAlarmManager();
        EXPECT_NE(m, nullptr);
        return *m;
    }
};

TEST_F(AlarmHostLinksTest, LostSensorsMarkTheirTargetsAndAisIsAlertedOnlyOnceSeen) {
    form->show();
    startUp(*form);
    placeTarget(10, kTargetRadar, 1012);   // radar 1
    placeTarget(11, kTargetRadar, 3004);   // radar 2
    placeTarget(12, kTargetAisVessel, 257000001);
    placeTarget(13, kTargetAisStation, 2570001);

    // Radar 1's targets go lost with its input; the others stay.
    RestartSensorTimeout(7, 2);
    loseSensor(7);
    EXPECT_EQ(targetTable()[10].state, 'L');
    EXPECT_EQ(targetTable()[11].state, 'T');
    EXPECT_EQ(targetTable()[12].state, 'T');

    // An AIS input that never delivered raises nothing when it runs out; one that did raises 534.
    sensorTimeouts().store(11, 1);
    loseSensor(11);
    EXPECT_FALSE(manager().IsAlertActive(534));
    RestartSensorTimeout(11, 2);
    loseSensor(11);
    EXPECT_TRUE(manager().IsAlertActive(534));
    EXPECT_EQ(targetTable()[12].state, 'L');
    EXPECT_EQ(targetTable()[13].state, 'L');
    EXPECT_EQ(targetTable()[11].state, 'T');
    // AIS again rectifies it.
    RestartSensorTimeout(11, 180);
    std::vector<TAlarm> alerts;
    manager().CopyAlerts(&alerts);
    int found = 0;
    for (const TAlarm& a : alerts)
        if (a.AlertId == 534) {
            ++found;
            EXPECT_EQ(a.Active, 0);
        }
    EXPECT_EQ(found, 1);
}

TEST_F(AlarmHostLinksTest, LostPositionSensorLosesItsFixAndAnAcknowledgedLostTargetIsFreed) {
    form->show();
    startUp(*form);
    PositionSourceSlot& gps = ownShipState().positionSlot[1];
    gps.fixQuality = 2;
    gps.navStatus = 'A';
    RestartSensorTimeout(1, 2);
    loseSensor(1);
    EXPECT_EQ(gps.fixQuality, 0);
    EXPECT_EQ(gps.navStatus, ' ');

    // A lost target shown in the target dialog: acknowledging its alert frees the slot and closes the dialog.
    placeTarget(21, kTargetAisVessel, 257000002);
    targetTable()[21].alert_state = 2;
    targetTable().SelectedTarget = 21;
    manager().RaiseAlert(3021, 281, "Lost target");
    manager().AcknowledgeAlert(3021, 281);
    EXPECT_FALSE(targetTable().InUse(21));
    EXPECT_FALSE(manager().IsAlertActive(281));
    EXPECT_TRUE(mainWindowState().supervision.TargetDialogCloseRequest);
}

TEST_F(AlarmHostLinksTest, CriticalPointAlertsFromTheTenSecondTickBlinksAndIsHandledOnAcknowledge) {
    form->show();
    startUp(*form);
    R_typ& r = Route1();
    r.id = 7;
    r.state = 1;
    r.count = 3;
    r.def_speed = 100;
    for (int i = 0; i < 3; ++i) r.wp[static_cast<std::size_t>(i)].pos = {deg2nrm(10.5), deg2nrm(59.5 + 0.1 * i)};
    // A distance critical point of 2 NM at waypoint 2; own ship 1 NM short of it.
    r.wp[1].cp_type = 2;
    r.wp[1].cp_value = 2;
    MainWindowState& w = mainWindowState();
    w.RouteActivated = true;
    w.own.OwnShipPos = {deg2nrm(10.5), deg2nrm(59.6 - 1.0 / 60)};
    RouteMonitor& m = routeMonitor();
    m.state.ActiveWp = 1;
    m.state.ActivationCycles = 0;

    form->secondaryTimers().hooks().CheckCriticalPoints();
    EXPECT_TRUE(manager().IsAlertActive(260));
    EXPECT_EQ(w.supervision.AlertedCritPoint, 1);
    EXPECT_EQ(r.wp[1].cp_alerted, 1);

    // Acknowledged: the blink stops with the point marked handled.
    manager().AcknowledgeAll();
    EXPECT_EQ(w.supervision.AlertedCritPoint, 0);
    EXPECT_EQ(r.wp[1].cp_alerted, 1);
}

}  // namespace
}  // namespace orveld
