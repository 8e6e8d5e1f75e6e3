// The main window's object layer: the "Objects" menu opening the object windows and the route pick, and
// the own ship's look-ahead test against the mariner's danger lines (alert 267).
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/overlays/ChartLayer.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/PositionList.h"
#include "chartprogram/common/UserObjects.h"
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

#include <QtGui/QImage>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace orveld {
namespace {

using namespace mainwindowtest;

class ObjectLayerWiringTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        resetObjectPickStateForTesting();
        resetObjectSelectionForTesting();
        resetObjectDrawingStateForTesting();
    }
};

// The chart window's chart layer draws the stored objects through the object drawing, each walk once and in the
// layer's order, a buffered route by its id (loaded on the way while its buffer waits for it) and the picked
// line; the chart panel has no second path.
TEST(ObjectLayerOverlayHooks, TheChartLayerDrawsTheStoredObjectsOnceThroughTheObjectDrawing) {
    struct Recording : UserObjects {
        std::vector<std::string> calls;
        void DrawUserObjectList(QPainter* canvas, int code) override {
            calls.push_back("list " + std::to_string(code) + (canvas ? "" : " without canvas"));
        }
        void DrawUserObject(QPainter* canvas, int code, bool noDraw, std::uint32_t id) override {
            calls.push_back("object " + std::to_string(code) + (noDraw ? " load " : " ") + std::to_string(id));
        }
    } objects;
    resetOverlayContextForTesting();
    resetRouteBuffersForTesting();
    setUserObjects(&objects);
    QImage chart(320, 200, QImage::Format_RGB32);
    OverlayContext& ctx = overlayContext();
    ctx.ChartBitmap = &chart;
    ObjectLayerWiring::installOverlayHooks(ctx.hooks);
    Route1().id = 42;
    Route1().reload = 1;
    Route2().id = 43;
    ctx.in.edit.SelectKind = 3;
    ctx.in.edit.pickedRouteId = 77;
    Canvas canvas(&chart, ctx.chartCanvas);
    DrawChartLayer(&canvas, false);
    const std::vector<std::string> expected = {"list 106",     "list 107",      "list 108",   "list 110",
                                               "list 3",       "object 502 load 42", "object 2 42", "object 2 43",
                                               "list 101",     "object 3 77",   "list 105"};
    EXPECT_EQ(objects.calls, expected);
    setUserObjects(nullptr);
    resetRouteBuffersForTesting();
    resetOverlayContextForTesting();
}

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
    EXPECT_EQ(chartInputState().SelectKind, 2);
    EXPECT_EQ(objectPickState().ObjectSelectMode, 2) << "the chart layer lists the routes";
    EXPECT_EQ(EditedRoute()->reload, 1);
}

// An overlay request makes the tick run the display cycle; drawing its chart layer serves the request, so the
// next tick does not repaint the chart box again.
TEST_F(ObjectLayerWiringTest, DrawingTheChartLayerServesTheOverlayRequest) {
    form->show();
    startUp(*form);
    requestFlags().OverlayRedrawRequest = true;
    form->mainTick().Tick();
    EXPECT_FALSE(requestFlags().OverlayRedrawRequest);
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
    // The main tick's look-ahead check (due after each danger-search result) tests the stored line.
    MainWindowState& w = mainWindowState();
    w.LookAheadSeconds = LookAheadSecondsOf(9);            // 600 s
    w.DangerSectorHalfAngle = DangerSectorHalfAngleOf(3);  // 10 degrees
    w.own.OwnShipPos = GeoPoint{deg2nrm(10.0), deg2nrm(59.0)};
    OwnShipState& own = ownShipState();
    own.courseInUse = 0.0;
    own.speedInUse = 12.0;   // 2 NM in 600 s
    requestFlags().DangerCheckPending = true;
    form->mainTick().Tick();
    EXPECT_FALSE(requestFlags().DangerCheckPending);
    EXPECT_TRUE(form->alarmManager()->IsAlertActive(267));
    own.courseInUse = 180.0;
    requestFlags().DangerCheckPending = true;
    form->mainTick().Tick();
    const auto& alerts = form->alarmManager()->GetAlerts();
    EXPECT_FALSE(std::any_of(alerts.begin(), alerts.end(), [](const TAlarm& a) { return a.AlertId == 267 && a.Active; }))
        << "turned away, the condition ends";
}


// The position list's insert and delete reach the stored points of the route being edited.
TEST_F(ObjectLayerWiringTest, PositionListInsertAndDeleteRenumberTheStoredRoute) {
    form->show();
    startUp(*form);
    R_typ* imported = importRoute({"5930.000,N,01030.000,E", "5940.000,N,01030.000,E", "5950.000,N,01030.000,E"});
    ASSERT_NE(imported, nullptr);
    R_typ& route = *imported;
    route.state = 3;   // being edited
    const auto latitudeOf = [&](int sequence) {
        UserPointRecord p;
        return userObjects().ReadPointRecord(route.id, std::uint16_t(sequence), p) ? recordUnitsToDegrees(p.latitude()) : -1.0;
    };

    PositionListModel& list = positionList();
    list.ListCurrent();
    ASSERT_TRUE(list.DeleteRow(2));   // the second point (row 2 is point 2)
    EXPECT_NEAR(latitudeOf(1), 59.5, 1e-4);
    EXPECT_NEAR(latitudeOf(2), 59 + 50 / 60.0, 1e-4);
    EXPECT_LT(latitudeOf(3), 0) << "the last point moved down";

    // Insert between the two points left: the new point lies half-way.
    route.count = 2;
    list.ListCurrent();
    ASSERT_TRUE(list.InsertRow(2));
    EXPECT_NEAR(latitudeOf(2), (59.5 + 59 + 50 / 60.0) / 2, 1e-3);
    EXPECT_NEAR(latitudeOf(3), 59 + 50 / 60.0, 1e-4);
}

}  // namespace
}  // namespace orveld
