// The main window's object layer: the "Objects" menu opening the object windows and the route pick, and
// the own ship's look-ahead test against the mariner's danger lines (alert 267).
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/ObjectSelection.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"

#include <QtGui/QAction>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace orveld {
namespace {

using namespace mainwindowtest;

TEST(LookAheadLegs, AheadAndToEitherSideAtTheSpeed) {
    EXPECT_EQ(LookAheadSeconds(0), 10);
    EXPECT_EQ(LookAheadSeconds(9), 600);
    EXPECT_EQ(LookAheadSeconds(12), 1800);
    EXPECT_EQ(LookAheadSeconds(40), 1800) << "held at the last item";
    EXPECT_EQ(DangerSectorHalfAngle(3), 10);
    const GeoPoint own{deg2nrm(10.0), deg2nrm(59.0)};
    // 600 s at 12 knots: 2 NM.
    const ShipLegs legs = OwnShipLookAheadLegs(own, 90.0, 12.0, 600.0, 10.0);
    EXPECT_EQ(legs.start, own);
    for (const auto& [end, bearing] : {std::pair{legs.end0, 90.0}, std::pair{legs.end1, 80.0}, std::pair{legs.end2, 100.0}}) {
        double d = 0, b = 0;
        ASSERT_EQ(InvPosComputation(own, end, &d, &b), 0);
        EXPECT_NEAR(d, 2.0, 0.001);
        EXPECT_NEAR(rad2deg(b), bearing, 0.01);
    }
    const ShipLegs stopped = OwnShipLookAheadLegs(own, 90.0, 0.0, 600.0, 10.0);
    EXPECT_EQ(stopped.end0, own) << "a stationary ship has no legs";
}

class ObjectLayerWiringTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        resetObjectPickStateForTesting();
        resetObjectSelectionForTesting();
        resetObjectDrawingStateForTesting();
    }
};

TEST_F(ObjectLayerWiringTest, TheObjectsMenuOpensTheWindowsAndTheRoutePick) {
    form->show();
    startUp(*form);
    ObjectLayerWiring& layer = *form->objectLayer();
    layer.actTrackDlg->trigger();
    EXPECT_TRUE(windows["TTrackDlg"]->isVisible());
    layer.actSymbDlg->trigger();
    EXPECT_TRUE(windows["TSymbDlg"]->isVisible());
    layer.btnLiList->trigger();
    EXPECT_TRUE(windows["TListDlg"]->isVisible());
    layer.TrackBtn->trigger();
    EXPECT_TRUE(objectDrawingState().TrackBtn);

    layer.btnPickRt->trigger();
    EXPECT_TRUE(windows["TDbObj"]->isVisible());
    EXPECT_EQ(objectPickState().ObjectPickKind, 2);
    EXPECT_EQ(objectPickState().ObjectSelectMode, 2) << "the chart layer lists the routes";
    EXPECT_EQ(EditedRoute()->reload, 1);
}

// A danger line 1 NM ahead of the ship raises alert 267; turned away from it, the alert clears.
TEST_F(ObjectLayerWiringTest, ADangerLineAheadRaisesTheAlertAndClearsIt) {
    form->show();
    startUp(*form);
    ASSERT_NE(form->alarmManager(), nullptr);
    ObjectDatabase& db = objectDatabase();
    ASSERT_TRUE(db.IsOpen());
    UserObjectRecord line;
    line.setKind(kObjectLineOrArea);
    line.setId(db.AllocateObjectId(kObjectLineOrArea));
    line.setType(1);
    line.setFirstLatitude(degreesToRecordUnits(59.0 + 1.0 / 60));
    line.setFirstLongitude(degreesToRecordUnits(9.95));
    ASSERT_EQ(db.AddObjectRecordStepping(line), 0);
    for (const auto& [seq, lon] : {std::pair{1, 9.95}, std::pair{2, 10.05}}) {
        UserPointRecord& p = db.records().point;
        p.clear();
        p.setOwner(line.id());
        p.setSequence(static_cast<std::uint16_t>(seq));
        p.setLatitude(degreesToRecordUnits(59.0 + 1.0 / 60));
        p.setLongitude(degreesToRecordUnits(lon));
        ASSERT_TRUE(db.SavePointRecord());
    }
    settingsImage().set(SettingsFields::safe_fwd, std::int16_t{9});      // 600 s
    settingsImage().set(SettingsFields::safe_sector, std::int16_t{3});   // 10 degrees
    OwnShipState& own = ownShipState();
    own.ownLatitude = 59.0;
    own.ownLongitude = 10.0;
    own.courseInUse = 0.0;
    own.speedInUse = 12.0;   // 2 NM in 600 s
    form->objectLayer()->supervisionTick(form->alarmManager());
    EXPECT_TRUE(form->objectLayer()->dangerAlertRaised());
    EXPECT_TRUE(form->alarmManager()->IsAlertActive(267));
    own.courseInUse = 180.0;
    form->objectLayer()->supervisionTick(form->alarmManager());
    EXPECT_FALSE(form->objectLayer()->dangerAlertRaised());
}

}  // namespace
}  // namespace orveld
