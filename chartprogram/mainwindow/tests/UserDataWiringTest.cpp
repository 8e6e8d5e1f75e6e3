// The main window's side of the user data: the windows in the creation table, the replay button and
// replay mode, the report buttons, the once-a-second replay and chart-usage records, object sentences
// from a sensor port, and the load of a selected route on the 100 ms tick.
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/UserDataWiring.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/userobjects/ImportedObjects.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/TDlgFileEdit.h"
#include "chartprogram/userobjects/TReplayDlg.h"
#include "chartprogram/userobjects/UserDataBackup.h"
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

class UserDataWiringTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        resetReplayForTesting();
        resetImportedObjectsForTesting();
        resetUserDataBackupForTesting();
    }
};

TEST_F(UserDataWiringTest, WindowsAreInTheCreationTable) {
    for (const char* name : {"TReplayDlg", "TDlgFileEdit", "TDlgCopy", "TUpdateMsgDlg"})
        EXPECT_TRUE(windows.count(name)) << name;
    EXPECT_TRUE(qobject_cast<TReplayDlg*>(windows["TReplayDlg"].get()));
}

TEST_F(UserDataWiringTest, RecordsReplayAndChartUsageEachSecondAndReplaysInReplayMode) {
    form->show();
    startUp(*form);
    // Without a position (latitude 91 until the first fix) nothing is recorded.
    EXPECT_FALSE(home.exists("Replay/260102.rpl"));
    // Own ship as the first position source gives it (the supervision's own-ship step copies it).
    PositionSourceSlot& gps = ownShipState().positionSlot[0];
    gps.position = GeoPoint{deg2nrm(10.5), deg2nrm(59.5)};
    gps.lastFix = gps.position;
    gps.sog = 8.0;
    RestartSensorTimeout(0, 30);   // position and course/speed of the first source are fresh
    RestartSensorTimeout(2, 30);
    OwnShipState& s = ownShipState();
    s.ownLatitude = 59.5;
    s.ownLongitude = 10.5;
    s.speedInUse = 8.0;
    mainWindowState().PositionValid = true;   // as the own-ship step finds it with the fresh fix
    form->iTimers1Timer3();
    EXPECT_TRUE(home.exists("Replay/260102.rpl"));
    EXPECT_TRUE(home.exists("Log/ENCused.dat"));
    const std::string recorded = home.readFile("Replay/260102.rpl");
    ASSERT_EQ(recorded.size(), 2 * kReplayRecordSize);
    EXPECT_EQ(DecodeReplayRecord(reinterpret_cast<const std::uint8_t*>(recorded.data())).a, 80);

    form->btnReplay->setChecked(true);
    form->btnReplayClick(true);
    EXPECT_TRUE(userDataState().replay.replayMode);
    EXPECT_TRUE(sensorLinks().mainWindow->ReplayMode()) << "the parser ignores the sensors";
    EXPECT_TRUE(windows["TReplayDlg"]->isVisible());
    clock.advanceMs(60000);
    form->iTimers1Timer3();
    EXPECT_EQ(home.readFile("Replay/260102.rpl").size(), recorded.size()) << "no recording while replaying";
    windows["TReplayDlg"]->hide();
    EXPECT_FALSE(userDataState().replay.replayMode) << "hiding the replay window ends replay mode";
    EXPECT_FALSE(form->btnReplay->isChecked());
}

TEST_F(UserDataWiringTest, ObjectSentencesFromAPortAndTheRouteLoadByTheChartLayer) {
    form->show();
    startUp(*form);
    ASSERT_NE(sensorLinks().objects, nullptr);
    sensorLinks().objects->ReceiveObjectSentence("$PZQNS 15 1 5930.000 N 01030.000 E");
    UserObjectRecord r;
    ASSERT_EQ(isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectSymbol, 0), r.bytes), 0);
    EXPECT_EQ(r.kind(), kObjectSymbol);

    const std::string lst = "$PZQNR,0,0,Fjord\r\n$PZQNP,9,5930.000,N,01030.000,E,0,0,0,0,L,N,0\r\n"
                            "$PZQNP,9,5940.000,N,01040.000,E,0,0,0,0,L,N,0\r\n";
    home.writeFile("Data/fjord.lst", lst);
    userDataState().paths.targetPath = (home.path() / "Data" / "fjord.lst").string();
    ASSERT_TRUE(userObjects().BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true));
    R_typ& route = *EditedRoute();
    ASSERT_NE(route.id, 0u) << "the import put the route into the empty buffer";
    route.reload = 1;
    route.state = 1;
    form->iTimers1Timer1();                  // the no-draw walk of the buffer's route loads it
    EXPECT_EQ(route.count, 2);
    EXPECT_EQ(route.reload, 0);
    EXPECT_STREQ(route.name, "Fjord");

    form->btnRtPrint->setChecked(true);
    form->reportButtonClick(ReportKind::RouteListing, form->btnRtPrint);
    EXPECT_TRUE(windows["TDlgFileEdit"]->isVisible());
    EXPECT_TRUE(home.exists("Log/route.txt")) << "the start-up made the folder \"Log\"";
    form->reportButtonClick(ReportKind::RouteListing, form->btnRtPrint);
    EXPECT_FALSE(windows["TDlgFileEdit"]->isVisible());
    EXPECT_FALSE(form->btnRtPrint->isChecked());
}


TEST_F(UserDataWiringTest, APlottingSystemsLineIsStoredWithoutDisturbingTheOperatorsDrawing) {
    form->show();
    startUp(*form);
    ASSERT_NE(sensorLinks().objects, nullptr);
    // The operator is half-way through a line of their own in blue.
    ChartInputState& in = chartInputState();
    ObjectEditState& st = objectEditState();
    in.EditPointCount = 3;
    in.LineOperation = 2;
    st.LineColour = 2;
    st.EditedObjectId = 4711;

    // As the "$PRTNS,L" handler calls it: the first point starts the object, the second follows it.
    SensorObjects& objects = *sensorLinks().objects;
    const GeoPoint a{deg2nrm(10.5), deg2nrm(59.5)}, b{deg2nrm(10.6), deg2nrm(59.6)};
    ASSERT_TRUE(objects.InsertUserObject(a, kObjectLineOrArea, true, 1, 4));
    ASSERT_TRUE(objects.InsertUserObject(b, kObjectLineOrArea, false, 2, 4));

    const std::vector<UserObjectRecord> lines = userObjects().ObjectsOfKind(kObjectLineOrArea);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type(), 4) << "drawn in the colour the sentence asks for";
    UserPointRecord p;
    ASSERT_TRUE(userObjects().ReadPointRecord(lines[0].id(), 1, p));
    ASSERT_TRUE(userObjects().ReadPointRecord(lines[0].id(), 2, p));
    EXPECT_NEAR(recordUnitsToDegrees(p.latitude()), 59.6, 1e-4);
    EXPECT_EQ(in.EditPointCount, 3);
    EXPECT_EQ(in.LineOperation, 2);
    EXPECT_EQ(st.LineColour, 2);
    EXPECT_EQ(st.EditedObjectId, 4711u);

    // A second point without a stored first one goes nowhere.
    EXPECT_FALSE(objects.InsertUserObject(b, kObjectLineOrArea, false, 2, 4));
    EXPECT_EQ(userObjects().ObjectsOfKind(kObjectLineOrArea).size(), 1u);
}

}  // namespace
}  // namespace orveld
