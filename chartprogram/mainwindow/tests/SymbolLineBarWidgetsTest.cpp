// The symbol and line bars in the main window: opened from the symbol dialog, their buttons arm the
// tools, a press in the chart box stores the object in the object database, and the EventMark pair sets
// and withdraws the man-overboard mark.
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/BearingPanels.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/TSymbDlg.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/userobjects/PositionList.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/PastTrackOptions.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace mainwindowtest;

class SymbolLineBarWidgetsTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        resetSymbolLineBarsForTesting();
        resetRouteMonitorForTesting();
        resetRouteBarForTesting();
        resetRouteBuffersForTesting();
        resetPositionListForTesting();
        resetBearingToolStateForTesting();
        resetWpDlgModelForTesting();
        resetUserDataStateForTesting();
        resetMainSettingsForTesting();
    }
    void press(QWidget* w, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, button, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    [[nodiscard]] static int symbols() {
        int n = 0;
        for (const UserObjectRecord& r : userObjects().ObjectsOfKind(kObjectSymbol)) n += r.kind() == kObjectSymbol ? 1 : 0;
        return n;
    }
};

TEST_F(SymbolLineBarWidgetsTest, TheSymbolDialogOpensTheBarAndAClickPlacesTheSymbol) {
    form->show();
    startUp(*form);
    SymbolLineBarWidgets& bars = *form->symbolBars();
    auto* dialog = static_cast<TSymbDlg*>(windows["TSymbDlg"].get());
    dialog->show();
    dialog->btnEditSymb->click();
    EXPECT_TRUE(bars.SymbBar->isVisible());
    EXPECT_FALSE(bars.LineBar->isVisible());
    bars.action("SyBtn2")->trigger();
    bars.action("btnSyDraw")->trigger();
    EXPECT_TRUE(chartInputState().SymbolPlacing);
    const int before = symbols();
    // A press that acknowledges the start-up alerts does nothing else.
    for (int i = 0; i < 5 && AcknowledgeAlerts(true, false, 0); ++i) {}
    press(form->MapPanel, 300, 200);
    EXPECT_EQ(symbols(), before + 1);
    bars.action("btnSyOk")->trigger();   // ends placing, the bar stays
    EXPECT_FALSE(chartInputState().SymbolPlacing);
    EXPECT_TRUE(bars.SymbBar->isVisible());
    bars.action("btnSyOk")->trigger();
    EXPECT_FALSE(bars.SymbBar->isVisible());

    dialog->show();
    dialog->btnEditLine->click();
    EXPECT_TRUE(bars.LineBar->isVisible());
}

TEST_F(SymbolLineBarWidgetsTest, TheEventMarkButtonSetsAndWithdrawsTheManOverboardMark) {
    form->show();
    startUp(*form);
    MainWindowState& w = mainWindowState();
    w.PositionValid = true;
    w.own.OwnShipPos = GeoPoint{deg2nrm(10.0), deg2nrm(59.0)};
    QToolButton* button = form->toolButton("EventMarkBtn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip().toStdString(), "Event mark or MOB");
    button->click();
    const std::uint32_t id = objectEditState().MobMarkId;
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(form->toolButton("EventMarkBtn2")->isChecked());
    // The man-overboard mark takes the bearing pair: the bearing tool is on from own ship.
    EXPECT_TRUE(form->toolButton("BearingBtn")->isChecked());
    EXPECT_TRUE(form->toolButton("BearingBtn2")->isChecked());
    EXPECT_TRUE(chartInputState().MobActive);
    UserObjectRecord mob;
    EXPECT_TRUE(userObjects().ReadObjectRecord(kObjectSymbol, id, mob));
    button->click();
    EXPECT_FALSE(userObjects().ReadObjectRecord(kObjectSymbol, id, mob));
    EXPECT_FALSE(button->isChecked());
}

// The clicks' editing steps reach the program's windows: a placed mark opens the object properties
// window with its record, drawing a route fills the route editor's grid, drawing a line lists it in the
// list window, and the man-overboard mark holds the bearing tool's origin at own ship.
TEST_F(SymbolLineBarWidgetsTest, APlacedMarkOpensTheObjectPropertiesWindowWithItsRecord) {
    form->show();
    startUp(*form);
    SymbolLineBarWidgets& bars = *form->symbolBars();
    bars.OpenSymbolBar();
    bars.action("SyBtn2")->trigger();   // symbol 51 in yellow: an unnamed mark, its properties are asked for
    bars.action("btnSyDraw")->trigger();
    for (int i = 0; i < 5 && AcknowledgeAlerts(true, false, 0); ++i) {}
    QWidget* properties = windows["TQueryDlg"].get();
    ASSERT_NE(properties, nullptr);
    EXPECT_FALSE(properties->isVisible());
    press(form->MapPanel, 320, 220);
    EXPECT_TRUE(properties->isVisible());
    const UserObjectRecord& shown = objectDatabase().records().selectedObject;
    UserObjectRecord stored;
    ASSERT_TRUE(userObjects().ReadObjectRecord(kObjectSymbol, shown.id(), stored));
    EXPECT_EQ(stored.symbolCode(), 51);
    EXPECT_TRUE(objectEditingHost().ObjectPropertiesVisible());
    objectEditingHost().HideObjectProperties();
    EXPECT_FALSE(properties->isVisible());
}

TEST_F(SymbolLineBarWidgetsTest, DrawingARouteFillsTheRouteEditorsGridPointByPoint) {
    form->show();
    startUp(*form);
    for (int i = 0; i < 5 && AcknowledgeAlerts(true, false, 0); ++i) {}
    form->toolButton("RouteBtn")->click();
    RouteBarWiring* wiring = form->routeBarWiring();
    wiring->button("btnDrawRt")->click();
    ASSERT_EQ(EditedRoute()->state, 2);
    press(form->MapPanel, 300, 200);
    ASSERT_NE(EditedRoute()->id, 0u);
    form->routeEditing()->btnRouteCalcClick(true);
    WpDlgModel& editor = wpDlgModel();
    ASSERT_TRUE(editor.visible);
    ASSERT_TRUE(objectEditingHost().RouteEditorVisible());
    press(form->MapPanel, 380, 240);
    press(form->MapPanel, 460, 200);
    ASSERT_EQ(EditedRoute()->count, 3);
    EXPECT_GE(editor.RowCount(), 4);
    // Each drawn waypoint's row shows its position as stored in the buffer.
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(editor.Cell(2, row), GridLatitudeText(degreesToRecordUnits(nrm2deg(EditedRoute()->wp[std::size_t(row - 1)].pos.y))));
    }
    EXPECT_EQ(editor.selRow, 4) << "the row of the next waypoint is selected";
    wiring->button("btnRtOk")->click();
}

TEST_F(SymbolLineBarWidgetsTest, DrawingALineListsItsPointsInTheListWindow) {
    form->show();
    startUp(*form);
    for (int i = 0; i < 5 && AcknowledgeAlerts(true, false, 0); ++i) {}
    form->objectLayer()->btnLiList->trigger();
    ASSERT_TRUE(positionList().shown);
    SymbolLineBarWidgets& bars = *form->symbolBars();
    bars.OpenLineBar();
    bars.action("btnLine")->trigger();
    bars.action("btnLiDraw")->trigger();
    press(form->MapPanel, 300, 200);
    press(form->MapPanel, 360, 260);
    ASSERT_NE(objectEditState().EditedObjectId, 0u);
    EXPECT_EQ(positionList().rows.size(), 2u);
    press(form->MapPanel, 420, 200);
    EXPECT_EQ(positionList().rows.size(), 3u);
    EXPECT_TRUE(positionList().lineMode);
}

TEST_F(SymbolLineBarWidgetsTest, TheManOverboardMarkHoldsTheBearingOriginAtOwnShip) {
    form->show();
    startUp(*form);
    MainWindowState& w = mainWindowState();
    w.PositionValid = true;
    w.own.OwnShipPos = GeoPoint{deg2nrm(10.0), deg2nrm(59.0)};
    w.own.OwnShipScreenPoint = PixelPoint{410, 305};
    bearingToolState().BearingFromPoint = false;
    form->toolButton("EventMarkBtn")->click();
    const BearingToolState& b = bearingToolState();
    EXPECT_TRUE(b.BearingFromPoint);
    EXPECT_EQ(b.FromPoint.x, w.own.OwnShipPos.x);
    EXPECT_EQ(b.FromPoint.y, w.own.OwnShipPos.y);
    EXPECT_EQ(b.FromPointScreen, QPoint(410, 305));
}

// The man-overboard mark leaves the typed-bearing panel for the normal one (the bearing runs to the mark), and
// the Track and Symbol buttons take the Query tool off.
TEST_F(SymbolLineBarWidgetsTest, TheManOverboardMarkLeavesTheTypedBearingPanelAndToolButtonsEndQuery) {
    form->show();
    startUp(*form);
    MainWindowState& w = mainWindowState();
    w.PositionValid = true;
    w.own.OwnShipPos = GeoPoint{deg2nrm(10.0), deg2nrm(59.0)};
    bearingToolState().BrgPanelVariant = 2;
    form->toolButton("EventMarkBtn")->click();
    EXPECT_EQ(bearingToolState().BrgPanelVariant, 0);
    ASSERT_NE(form->BrgPanel, nullptr);
    EXPECT_EQ(form->BrgPanel->objectName(), "BrgPanel");

    for (const char* tool : {"TrackBtn", "SymbolBtn"}) {
        form->toolButton("QueryBtn")->setChecked(true);
        w.QueryBtnDown = true;
        form->toolButton(tool)->click();
        EXPECT_FALSE(w.QueryBtnDown) << tool;
        EXPECT_FALSE(form->toolButton("QueryBtn")->isChecked()) << tool;
        EXPECT_FALSE(form->toolButton("QueryBtn2")->isChecked()) << tool;
        form->toolButton(tool)->click();   // closes its window again
    }
}

// The past-track and mariner-object windows both open at the screen's centre: one closes the other, and a
// second press of a button closes its own window as the window's "Show" does (the objects stay on the chart,
// both buttons of the pair down).
TEST_F(SymbolLineBarWidgetsTest, EachFilterWindowOpensAloneAndASecondPressOfItsButtonClosesIt) {
    form->show();
    startUp(*form);
    QWidget* tracks = windows["TTrackDlg"].get();
    QWidget* symbols = windows["TSymbDlg"].get();
    ASSERT_NE(tracks, nullptr);
    ASSERT_NE(symbols, nullptr);
    struct Case {
        const char* button;   // the button pressed (either of the pair)
        const char* pair;     // its twin
        const char* other;    // the other window's button, pressed first
        QWidget* own;
        QWidget* otherWindow;
    } const cases[] = {
        {"TrackBtn", "TrackBtn2", "SymbolBtn", tracks, symbols},
        {"TrackBtn2", "TrackBtn", "SymbolBtn2", tracks, symbols},
        {"SymbolBtn", "SymbolBtn2", "TrackBtn", symbols, tracks},
        {"SymbolBtn2", "SymbolBtn", "TrackBtn2", symbols, tracks},
    };
    for (const Case& c : cases) {
        form->toolButton(c.other)->click();
        ASSERT_TRUE(c.otherWindow->isVisible()) << c.other;
        form->toolButton(c.button)->click();
        EXPECT_TRUE(c.own->isVisible()) << c.button;
        EXPECT_FALSE(c.otherWindow->isVisible()) << c.button << " left the other window open over it";
        form->toolButton(c.button)->click();
        EXPECT_FALSE(c.own->isVisible()) << c.button << " pressed again";
        EXPECT_TRUE(form->toolButton(c.button)->isChecked()) << c.button;
        EXPECT_TRUE(form->toolButton(c.pair)->isChecked()) << c.button;
        // A third press opens it again.
        form->toolButton(c.button)->click();
        EXPECT_TRUE(c.own->isVisible()) << c.button << " pressed a third time";
        form->toolButton(c.button)->click();
    }
}

// The smaller answers come from the program's settings and state: the track dialog's track-to-route option,
// route replication and its countdown, the route editor's refill delay, the route-draw re-centre setting,
// and the object list window that a pick hides.
TEST_F(SymbolLineBarWidgetsTest, TheEditingHostsSettingsAndStateAreTheProgramsOwn) {
    form->show();
    startUp(*form);
    ObjectEditingHost& host = objectEditingHost();
    for (bool on : {true, false}) {
        settingsImage().set(PastTrackFields::TrackToRouteAllowed, std::uint8_t(on ? 1 : 0));
        EXPECT_EQ(host.TrackToRouteOption(), on);
        mainSettings().route_draw_recenter_enabled = on;
        EXPECT_EQ(host.RouteDrawRecentreEnabled(), on);
    }
    host.SetReplicationCountdown(3600);
    EXPECT_EQ(userDataState().routes.replicationCountdown, 3600);
    host.SetRouteEditorMode(2);
    EXPECT_EQ(mainWindowState().supervision.WaypointGridRefreshDelay.value(), 2);
    QWidget* objects = windows["TDbObj"].get();
    ASSERT_NE(objects, nullptr);
    objects->show();
    host.HideObjectDialog();
    EXPECT_FALSE(objects->isVisible());
}

TEST_F(SymbolLineBarWidgetsTest, TheGrabMarkerAndAPlacedMarkAreDrawnOnThePicturesAtTheirPoints) {
    form->show();
    startUp(*form);
    ASSERT_FALSE(form->ChartBitmap.isNull());
    const QRect around(180, 130, 41, 41);
    const QImage before = form->ChartBitmap.copy(around);
    requestFlags().OverlayRedrawRequest = false;
    objectEditingHost().DrawGrabMarker(200, 150);
    EXPECT_NE(form->ChartBitmap.copy(around), before);
    EXPECT_TRUE(requestFlags().OverlayRedrawRequest);
    // Nothing outside the picture is touched (and nothing crashes).
    objectEditingHost().DrawGrabMarker(-500, 100000);
    // A placed mark is drawn at once on the overlay and the chart picture, whatever the display filter.
    const QRect spot(380, 280, 41, 41);
    const QImage chartBefore = form->ChartBitmap.copy(spot), overlayBefore = form->OverlayBitmap.copy(spot);
    objectEditingHost().DrawMarkSymbol(400, 300, 51, 1);
    EXPECT_NE(form->ChartBitmap.copy(spot), chartBefore);
    EXPECT_NE(form->OverlayBitmap.copy(spot), overlayBefore);
}

// The click editing asks the window for the monitored route's state and the route bar's buttons: the
// answers are the program's own, not the stand-in's (which kept every waypoint grabbable under track control).
TEST_F(SymbolLineBarWidgetsTest, TheEditingStepsReadTheMonitoredRouteAndTheRouteBar) {
    ObjectEditingHost& host = objectEditingHost();
    routeMonitor().state.ActiveWp = 4;
    routeMonitor().state.SelectedWaypoint = 6;
    EXPECT_EQ(host.ActiveWp(), 4);
    EXPECT_EQ(host.SelectedWaypoint(), 6);
    host.SetSelectedWaypoint(7);
    EXPECT_EQ(routeMonitor().state.SelectedWaypoint, 7);
    routeBar().buttons().btnRtIndex.down = true;
    EXPECT_TRUE(host.IndexLineButtonDown());
    routeBar().buttons().btnRtIndex.down = false;
    EXPECT_FALSE(host.IndexLineButtonDown());
    form->toolButton("SymbolBtn")->setChecked(true);
    EXPECT_TRUE(host.SymbolButtonDown());
    form->toolButton("SymbolBtn")->setChecked(false);
    EXPECT_FALSE(host.SymbolButtonDown());
}

}  // namespace
}  // namespace orveld
