// What the route editing windows read of the running program through the main window: the ETA list and the
// route editor over route monitoring (monitoring on, the next waypoint, the distance to it, the ETA target
// and the remembered next stop), the position entry's simulated chart click, the timers' requests, the
// tools, pointer and colours.
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/EtaListModel.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/userobjects/ImportedObjects.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/PositionDlgModel.h"
#include "chartprogram/userobjects/QueryDlgModel.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/SarDlgModel.h"
#include "chartprogram/userobjects/TEtaList.h"
#include "chartprogram/userobjects/UserDataBackup.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace mainwindowtest;

GeoPoint at(double lonDeg, double latDeg) { return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)}; }

class RouteEditingMonitorTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        resetReplayForTesting();
        resetImportedObjectsForTesting();
        resetUserDataBackupForTesting();
        resetWpDlgModelForTesting();
        resetQueryDlgModelForTesting();
        resetPositionDlgModelForTesting();
        resetSarDlgModelForTesting();
        resetEtaListModelForTesting();
        resetRouteMonitorForTesting();
        resetRouteBuffersForTesting();
        resetObjectEditStateForTesting();
        resetChartInputStateForTesting();
        resetSymbolLineBarsForTesting();
        resetUiColoursForTesting();
    }
    RouteEditingWiring& wiring() { return *form->routeEditing(); }
};

// Route1 monitored north along 10.5 E: waypoint 1 (index 0) the start, 2 at 59.2 N, then 3 and the end 4
// 6 NM apart. The leg to waypoint 2 is planned at 8 kn, the two after it at 6 kn.
void monitoredRoute() {
    R_typ& r = Route1();
    r.id = 9;
    r.state = 1;
    r.count = 4;
    r.def_speed = 100;
    r.wp[0].pos = at(10.5, 59.0);
    r.wp[1].pos = at(10.5, 59.2);
    r.wp[2].pos = at(10.5, 59.3);
    r.wp[3].pos = at(10.5, 59.4);
    r.wp[0].speed = 80;
    r.wp[0].turn_arc = 0;
    r.wp[0].leg_straight = 12;
    r.wp[1].speed = 60;
    r.wp[1].turn_arc = 1;
    r.wp[1].leg_straight = 5;
    r.wp[2].speed = 60;
    r.wp[2].turn_arc = 1;
    r.wp[2].leg_straight = 5;
    mainWindowState().RouteActivated = true;
    RouteMonitorState& st = routeMonitor().state;
    st.ActiveWp = 1;
    st.SelectedWaypoint = 1;
    st.DistToSelectedWp = 4;   // own ship 4 NM before waypoint 2
}

TEST_F(RouteEditingMonitorTest, EtaListShowsTheMonitoredRouteLive) {
    form->show();
    startUp(*form);
    settingsImage().set(SettingsFields::wp_eta_curr, false);
    settingsImage().set(SettingsFields::time_zone, std::int16_t{0});

    // Not monitored: the one row of dashes.
    wiring().btnEta->trigger();
    ASSERT_TRUE(etaListModel().visible);
    ASSERT_EQ(etaListModel().rows.size(), 1u);
    EXPECT_EQ(etaListModel().rows[0].col1, "---");

    monitoredRoute();
    etaListModel().Update();
    const auto& rows = etaListModel().rows;
    ASSERT_EQ(rows.size(), 3u) << "the passed waypoint is not listed";
    EXPECT_EQ(rows[0].col0, "2");
    EXPECT_EQ(rows[2].col0, "4(end)");
    // 4 NM at 8 kn, then 6 NM legs at 6 kn.
    const double now = ShipZoneTime();
    EXPECT_EQ(rows[0].col1, EtaListTimeText(now + 30.0 / 1440));
    EXPECT_EQ(rows[1].col1, EtaListTimeText(now + 90.0 / 1440));
    EXPECT_EQ(rows[2].col1, EtaListTimeText(now + 150.0 / 1440));

    etaListModel().displayMode = 1;
    etaListModel().Update();
    EXPECT_EQ(rows[0].col1, "30 min");
    EXPECT_EQ(rows[2].col1, "2 hr 30 min");
    etaListModel().displayMode = 2;
    etaListModel().Update();
    EXPECT_EQ(rows[0].col1, "4.00 NM");
    EXPECT_EQ(rows[2].col1, "16.00 NM");

    // The distance to the active waypoint is the monitor's distance to the selected one less the legs
    // between: the same 4 NM with the end selected.
    routeMonitor().state.SelectedWaypoint = 3;
    routeMonitor().state.DistToSelectedWp = 4 + 6 + 6;
    EXPECT_DOUBLE_EQ(wiring().DistanceToNextWaypointNm(), 4.0);
    etaListModel().Update();
    EXPECT_EQ(rows[0].col1, "4.00 NM");
}

TEST_F(RouteEditingMonitorTest, EtaTargetFollowsTheListAndTheMainWindowShowsIt) {
    form->show();
    startUp(*form);
    settingsImage().set(SettingsFields::wp_eta_curr, false);
    monitoredRoute();
    wiring().btnEta->trigger();
    auto* list = qobject_cast<TEtaList*>(windows["TEtaList"].get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(etaListModel().rows.size(), 3u);
    EXPECT_EQ(etaListModel().selectedRow, 1) << "the selected waypoint's row";
    EXPECT_EQ(wiring().EtaTargetWaypoint(), 1);

    // A left click on waypoint 3's row makes it the ETA target of route monitoring.
    requestFlags().OverlayRedrawRequest = false;
    int row = -1, col = -1;
    const QPoint thirdRow(10, 2 * EtaGridView::kRowHeight + EtaGridView::kRowHeight / 2);
    ASSERT_TRUE(list->EtaGrid->cellAt(thirdRow, row, col));
    ASSERT_EQ(row, 2);
    QTest::mouseClick(list->EtaGrid->viewport(), Qt::LeftButton, {}, thirdRow);
    EXPECT_EQ(routeMonitor().state.SelectedWaypoint, 2);
    EXPECT_EQ(etaListModel().selectedRow, 2);
    EXPECT_TRUE(requestFlags().OverlayRedrawRequest);

    // The main window's ETA button names it after the next monitoring cycle; the monitor keeps the choice.
    mainWindowState().SystemReady = true;
    mainWindowState().PositionValid = true;
    mainWindowState().own.OwnShipPos = at(10.5, 59.2 - 4.0 / 60);
    ownShipState().positionSlot[0].position = mainWindowState().own.OwnShipPos;
    requestFlags().OverlayRedrawRequest = false;   // served by the tick before the monitoring step
    MonitorRouteStep(routeMonitor());
    EXPECT_EQ(routeMonitor().state.SelectedWaypoint, 2);
    EXPECT_EQ(routeMonitor().state.panel.btnWpEta, "wp 3");
}

TEST_F(RouteEditingMonitorTest, RouteEditorDelayAndDeleteMoveTheRememberedStop) {
    form->show();
    startUp(*form);
    R_typ* imported = importRoute({"5930.000,N,01030.000,E", "5940.000,N,01040.000,E", "5950.000,N,01050.000,E",
                                   "5960.000,N,01060.000,E"});
    ASSERT_EQ(imported, &Route1());
    R_typ& route = *imported;
    // Monitored towards waypoint 2, the ETAs to the end (no stop yet).
    mainWindowState().RouteActivated = true;
    RouteMonitorState& st = routeMonitor().state;
    st.ActiveWp = 1;
    st.SelectedWaypoint = 3;

    wiring().btnRouteCalc->trigger();
    ASSERT_TRUE(wpDlgModel().visible);
    WpDlgModel& ed = wpDlgModel();
    // A delay of 10 minutes at waypoint 3 makes it the next stop.
    requestFlags().OverlayRedrawRequest = false;
    ASSERT_TRUE(ed.GridSelectCell(11, 3));
    (void)ed.GridGetEditText(11, 3);
    ed.GridSetEditText(11, 3, "10");
    (void)ed.GridKeyPress('0');
    ed.GridKeyPress('\r');
    EXPECT_EQ(route.wp[2].delay, 10);
    EXPECT_EQ(st.SelectedWaypoint, 2);
    EXPECT_EQ(wiring().RememberedStopWaypoint(), 2);
    EXPECT_TRUE(requestFlags().OverlayRedrawRequest);

    // Deleting waypoint 2 (before the stop) moves the stop and its follower down with it.
    objectEditState().SecondSelectedWaypoint = 2;
    ed.ckEditWpClick(true);
    ed.editCol = 2;
    ed.editRow = 2;
    EXPECT_TRUE(ed.GridKeyDown(46));
    EXPECT_EQ(route.count, 3);
    EXPECT_EQ(st.SelectedWaypoint, 1);
    EXPECT_EQ(objectEditState().SecondSelectedWaypoint, 1);
    EXPECT_EQ(route.wp[1].delay, 10) << "the stop's waypoint moved into slot 1";
}

TEST_F(RouteEditingMonitorTest, PositionEntryClickActsAtTheTypedPosition) {
    form->show();
    startUp(*form);
    ASSERT_TRUE(wiring().ChartAvailable());
    // The line tool draws: a click stores the line's next point at the pointer's chart position.
    SymbolLineBars& bars = symbolLineBars();
    bars.OpenLineBar();
    bars.LiDrawExecute();
    ASSERT_EQ(wiring().Tools().lineToolState, 2);
    // The pointer stands somewhere else on the chart.
    chartInputState().CursorPos = at(3.0, 51.0);

    wiring().btnPosition->trigger();
    PositionDlgModel& dlg = positionDlgModel();
    ASSERT_TRUE(dlg.visible);
    const std::int32_t lat = 59 * 600000 + 152500, lon = 10 * 600000 + 455000;   // 59°15.25' N, 10°45.50' E
    dlg.EditChanged(true, PositionEntryText(lat, false, false));
    dlg.EditChanged(false, PositionEntryText(lon, true, false));
    requestFlags().CursorToChartCentre = false;
    mainWindowState().supervision.ChartChangeSeconds = -1;
    dlg.OKBtnClick();   // the chart goes to the position
    ASSERT_EQ(dlg.Step, 2) << "a drawing tool is active";
    EXPECT_TRUE(requestFlags().CursorToChartCentre);
    EXPECT_EQ(mainWindowState().supervision.ChartChangeSeconds, 0) << "the chart-moved counter runs";
    const GeoPoint typed = wiring().MarkedPosition();
    int x = 0, y = 0;
    ASSERT_TRUE(wiring().GeoToScreenPoint(typed, x, y));

    const int scaleBefore = chartDisplayValues().ScaleIndex;
    dlg.OKBtnClick();   // the simulated click
    EXPECT_EQ(dlg.Step, 3);
    EXPECT_EQ(chartInputState().ChartMouseX, x);
    EXPECT_EQ(chartInputState().ChartMouseY, y);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, scaleBefore) << "a simulated click never zooms";
    const std::uint32_t id = objectEditState().EditedObjectId;
    ASSERT_NE(id, 0u);
    EXPECT_EQ(wiring().PointCounter(), 1);
    UserPointRecord first;
    ASSERT_TRUE(userObjects().ReadPointRecord(id, 1, first));
    EXPECT_NEAR(first.latitude(), lat, 1);
    EXPECT_NEAR(first.longitude(), lon, 1);
}

TEST_F(RouteEditingMonitorTest, EditPauseRewritesTheVisibleDialogsTwoTicksLater) {
    form->show();
    startUp(*form);
    wiring().btnSar->trigger();
    SarDlgModel& sar = sarDlgModel();
    ASSERT_TRUE(sar.visible);
    sar.udCourse.position = 120;
    sar.EditKeyUp(SarDlgModel::kCourse, " 12x");
    EXPECT_EQ(sar.edCourse, " 12x");
    form->supervision().Tick();
    EXPECT_EQ(sar.edCourse, " 12x") << "one tick: still typing";
    form->supervision().Tick();
    EXPECT_EQ(sar.edCourse, " 120 \xB0");
}

TEST_F(RouteEditingMonitorTest, PointerOverTheEditorHoldsTheRubberBandUntilBackOnTheChart) {
    form->show();
    startUp(*form);
    wiring().SetPointerOverRouteEditor(true);
    EXPECT_TRUE(overlayContext().in.edit.forbidLegPreview);
    // The overlay inputs of the next composition keep it.
    QTest::mouseMove(form->MapPanel, QPoint(200, 200));
    EXPECT_FALSE(overlayContext().in.edit.forbidLegPreview);
}

TEST_F(RouteEditingMonitorTest, ToolButtonsAndStateAnswerFromTheirOwners) {
    form->show();
    startUp(*form);
    RouteEditingWiring& w = wiring();
    // Auto follow: the main window's pair.
    for (const char* name : {"AutoBtn", "AutoBtn2"})
        if (QToolButton* b = form->toolButton(name)) b->setChecked(true);
    mainWindowState().AutoBtnDown = true;
    EXPECT_TRUE(w.AutoFollowDown());
    w.ReleaseAutoFollow();
    EXPECT_FALSE(w.AutoFollowDown());
    if (QToolButton* b = form->toolButton("AutoBtn")) EXPECT_FALSE(b->isChecked());

    // The line colour is the line bar's: setting it pushes the bar's button.
    w.SetLineColour(3);
    EXPECT_EQ(objectEditState().LineColour, 3);
    EXPECT_EQ(symbolLineBars().state.lineColourDown, 3);
    EXPECT_EQ(w.LineColour(), 3);
    // Its display value follows the palette's mark colours once they are read (0x00BBGGRR there).
    EXPECT_EQ(w.LineColourValue(3), DefaultLineColourValue(3));
    paletteColours().TargetMarkColours[3] = 0x102030;
    paletteColours().TargetMarkColours[6] = 0x010101;
    EXPECT_EQ(w.LineColourValue(3), 0x302010u);
    EXPECT_EQ(w.LineColourValue(9), DefaultLineColourValue(9));

    // The symbol pair goes down with the objects shown.
    w.PressSymbolButtons();
    EXPECT_TRUE(symbolLineBars().state.symbolButtonsDown);
    if (QToolButton* b = form->toolButton("SymbolBtn")) EXPECT_TRUE(b->isChecked());

    // A waypoint grabbed on the chart is the grid row being dragged, only while the route is edited.
    R_typ& r = *EditedRoute();
    r.count = 3;
    objectEditState().GrabbedPoint = 2;
    r.state = 1;
    EXPECT_EQ(w.DraggedWaypointRow(), -1);
    r.state = 3;
    EXPECT_EQ(w.DraggedWaypointRow(), 2);
    EXPECT_EQ(w.Tools().editedPointIndex, 1);

    // The route-name panel is told to refresh its waypoint text.
    routeMonitor().state.ShownNameWp = 2;
    w.MarkRouteInformationChanged();
    EXPECT_EQ(routeMonitor().state.ShownNameWp, -1);
}

TEST_F(RouteEditingMonitorTest, AlertWindowStandsAboveTheRouteEditorAndMarksGoOnTheChartPicture) {
    form->resize(1200, 800);
    form->show();
    startUp(*form);
    RouteEditingWiring& w = wiring();
    // The anti-grounding alerts window: its foot on the main window's foot, or the editor's height above.
    QWidget* alerts = windows["TAlarmDlg"].get();
    ASSERT_NE(alerts, nullptr);
    alerts->show();
    const QRect frame = form->geometry();
    w.PlaceAlertWindowAbove(200);
    EXPECT_EQ(alerts->y() + alerts->height(), frame.top() + frame.height() - 200);
    w.PlaceAlertWindowAbove(0);
    EXPECT_EQ(alerts->y() + alerts->height(), frame.top() + frame.height());

    // A track time mark is drawn on the chart picture, which the overlays are composed over.
    ASSERT_FALSE(form->ChartBitmap.isNull());
    overlayContext().in.ui.ChartBoxRect = form->ChartBitmap.rect();
    chartDisplayValues().ScaleIndex = 8;
    form->ChartBitmap.fill(Qt::white);
    const QImage before = form->ChartBitmap.copy();
    w.DrawTrackTimeLabel(90.0, 1767578400u, 100, 100);   // 2026-01-05 02:00 UTC
    QRect changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (form->ChartBitmap.pixel(x, y) != before.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_TRUE(changed.intersects(QRect(90, 90, 20, 20))) << "at the point";
    EXPECT_LT(changed.width(), 80);

    // The interface colours reach the route windows as 0xRRGGBB.
    EXPECT_EQ(w.Colours().window, RouteEditingColours{}.window) << "before a scheme was built";
    UiColourScheme().SystemColours[static_cast<std::size_t>(SysColour::Window)] = RgbColour(0x10, 0x20, 0x30);
    UiColourScheme().AlertPairs[16] = UiColourPair{RgbColour(1, 2, 3), RgbColour(0xA0, 0xB0, 0xC0)};
    EXPECT_EQ(w.Colours().window, 0x102030u);
    EXPECT_EQ(w.Colours().highlightPanel, 0xA0B0C0u);
    EXPECT_EQ(w.Colours().highlightText, 0x010203u);
}

}  // namespace
}  // namespace orveld
