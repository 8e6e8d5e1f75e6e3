// The measuring and window tools on the real main window: the "S" key's dead reckoning, the "Camera
// control" box with the camera line on the chart, the NAVTEX button pair, the index-line button and the
// key help panel.
#include "chartprogram/common/UiColours.h"
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "platform/geodesy/Geodesy.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/sensors/OwnShipState.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace orveld::mainwindowtest {
namespace {

class ToolWiringTest : public ChartWindowTest {
protected:
    // The bars' and the chart editing's program-wide state goes with each test.
    void SetUp() override {
        ChartWindowTest::SetUp();
        resetEditing();
    }
    void TearDown() override {
        resetEditing();
        ChartWindowTest::TearDown();
    }
    static void resetEditing() {
        resetRouteBarForTesting();
        resetSymbolLineBarsForTesting();
        resetObjectEditStateForTesting();
    }
    bool ready(TForm1& form) {
        if (!start(form)) return false;
        mainWindowState().SystemReady = true;
        for (int i = 0; i < 50 && AcknowledgeAlerts(true, false, 0); ++i) {
        }
        return settled(*form.g_map());
    }
};

TEST_F(ToolWiringTest, SKeyStartsDeadReckoningAtTheViewCentreAndEndsIt) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    DataPanels& p = dataPanels();
    requestFlags().PositionReceived = false;
    p.setVisible(p.pnDR, false);
    const std::optional<GeoPoint> centre = MainChartCentre();
    ASSERT_TRUE(centre.has_value());
    QTest::keyClick(form.MapPanel, Qt::Key_S);
    EXPECT_TRUE(p.pnDR.visible);
    EXPECT_EQ(mainWindowState().own.DrSlot, 0);
    EXPECT_EQ(ownShipState().positionSlot[2].position, *centre);
    // Pressed again: the dead reckoning it started ends.
    QTest::keyClick(form.MapPanel, Qt::Key_S);
    EXPECT_FALSE(p.pnDR.visible);
    EXPECT_EQ(mainWindowState().own.DrSlot, -1);
    // With a position sensor delivering the key starts nothing.
    requestFlags().PositionReceived = true;
    QTest::keyClick(form.MapPanel, Qt::Key_S);
    EXPECT_FALSE(p.pnDR.visible);
    requestFlags().PositionReceived = false;
    form.ExitExecute();
}

TEST_F(ToolWiringTest, CameraBoxWithoutControllerDrawsTheCameraLineAheadOfOwnShip) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    ASSERT_NE(form.ckCamera, nullptr);
    EXPECT_EQ(form.ckCamera->text(), "Camera control");
    MainWindowState& w = mainWindowState();
    w.own.OwnShipScreenPoint = {400, 300};
    ASSERT_TRUE(form.g_map()->ScreenToGeoPoint(QPoint(400, 300), &w.own.OwnShipPos));
    chartDisplayValues().ScaleIndex = 8;
    ownShipState().courseInUse = 0;   // north
    // The aim's distance is read through the scale's pixels per mile: take them from the view as it stands
    // (the view-change step may not have run since the last chart picture).
    GeoPoint south;
    ASSERT_TRUE(form.g_map()->ScreenToGeoPoint(QPoint(400, 400), &south));
    double nm = 0, brg = 0;
    RhumbLineDistanceBearing(nm, brg, south, w.own.OwnShipPos);
    ASSERT_GT(nm, 0);
    chartDisplayValues().PixelsPerNm = 100 / nm;
    form.ckCamera->setEnabled(true);
    form.ckCamera->click();
    ASSERT_TRUE(bearingToolState().CameraOn);
    // The camera layers hide from scale index 13, and nothing is composed before the view-change step has
    // given the display scale: take both from the test, not from how far the start-up's steps have come.
    chartDisplayValues().ScaleIndex = 8;
    if (chartDisplayValues().DisplayScale == 0) chartDisplayValues().DisplayScale = static_cast<int>(form.g_map()->GetScale());
    ASSERT_GT(chartDisplayValues().DisplayScale, 0);
    form.RefreshDisplay(true);
    const BearingToolState& b = bearingToolState();
    ASSERT_TRUE(b.CameraAimPlaced);
    // Straight ahead (north) of own ship as the view stands now (a late chart picture may have moved the
    // view since the test placed the ship), and the chart input tests its clicks against the same point.
    QPoint ship;
    ASSERT_TRUE(form.g_map()->GeoToScreenPoint(w.own.OwnShipPos, &ship));
    EXPECT_NEAR(b.CameraPoint.x(), ship.x(), 2);
    EXPECT_LT(b.CameraPoint.y(), ship.y() - 10);
    EXPECT_EQ(form.chartInput().state().CameraTargetScreenX, b.CameraPoint.x());
    const ColourValue c = paletteColours().NINFO;
    const QRgb want = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)) | 0xFF000000;
    // Along the drawn line, from own ship's point as the composition used it to the camera point.
    const QPoint from(w.own.OwnShipScreenPoint.x, w.own.OwnShipScreenPoint.y);
    const QPoint to = b.CameraPoint;
    int pixels = 0;
    for (int i = 2; i < 9; ++i) {
        const int x = from.x() + (to.x() - from.x()) * i / 10, y = from.y() + (to.y() - from.y()) * i / 10;
        bool hit = false;
        for (int dy = -2; dy <= 2 && !hit; ++dy)
            for (int dx = -2; dx <= 2 && !hit; ++dx)
                hit = form.OverlayBitmap.rect().contains(x + dx, y + dy) &&
                      (form.OverlayBitmap.pixel(x + dx, y + dy) | 0xFF000000) == want;
        pixels += hit ? 1 : 0;
    }
    EXPECT_GT(pixels, 5) << "camera line " << from.x() << "," << from.y() << " -> " << to.x() << "," << to.y();
    // Off: the line goes.
    form.ckCamera->click();
    EXPECT_FALSE(bearingToolState().CameraOn);
    form.ExitExecute();
}

TEST_F(ToolWiringTest, ToolsPairShowsTheToolPagesOnlyWhileDownAndDropsAChosenDelete) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    QToolButton* tools = form.toolButton("ToolBtn");
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(form.settingsTabs(), nullptr);
    EXPECT_TRUE(form.PageControl->isHidden());
    // The delete function chosen on the data page is not kept for the next opening.
    DataTabState& d = dataTabState();
    const int deleteItem = static_cast<int>(d.functionItems.size()) - 1;
    ASSERT_EQ(d.functionItems.at(static_cast<std::size_t>(deleteItem)), "Delete");
    form.settingsTabs()->data().rgDataDataClick(deleteItem);
    requestFlags().OverviewFitPending = false;
    tools->click();
    EXPECT_FALSE(form.PageControl->isHidden());
    EXPECT_EQ(d.functionItem, 1);
    EXPECT_TRUE(requestFlags().OverviewFitPending);
    for (QLineEdit* e : form.PageControl->findChildren<QLineEdit*>()) EXPECT_EQ(e->height(), 25);
    if (QToolButton* twin = form.toolButton("ToolBtn2")) EXPECT_TRUE(twin->isChecked());
    tools->click();
    EXPECT_TRUE(form.PageControl->isHidden());
    form.ExitExecute();
}

TEST_F(ToolWiringTest, FollowingOwnShipRecentresWhenItReachesTheLookAheadLine) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    MainWindowState& w = mainWindowState();
    w.ChartWidth = 1000;
    w.ChartHeight = 800;
    w.ChartRotation = 0;
    w.BoatSens = 5;
    w.BoatOff = 5;   // margin 5 * 800 * 5 * 0.004 = 80 px
    w.AutoBtnDown = true;
    chartDisplayValues().ScaleIndex = 10;
    ownShipState().speedInUse = 12;
    ownShipState().courseInUse = 0;   // north: the line lies across the centre square, 80 px below the centre
    struct Case {
        PixelPoint ship;
        bool recentred;
    } const cases[] = {{{500, 330}, true}, {{500, 470}, true}, {{500, 490}, false}, {{500, 700}, false}};
    for (const Case& c : cases) {
        w.own.Recentring = false;
        w.own.OwnShipScreenPoint = c.ship;
        EXPECT_EQ(form.ownShipStep().FollowOwnShip(false), c.recentred) << c.ship.y;
    }
    form.ExitExecute();
}

TEST_F(ToolWiringTest, NavtexButtonsShowTheMarksAndTheReleaseClearsTheNewMessageCaution) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    AlarmManager* alarms = form.alarmManager();
    ASSERT_NE(alarms, nullptr);
    alarms->SetSuspended(false);
    alarms->RaiseAlert(2032, 1032, "");
    const auto active = [alarms] {
        for (const TAlarm& a : alarms->GetAlerts())
            if (a.SourceId == 2032 && a.AlertId == 1032) return a.Active != 0;
        return false;
    };
    ASSERT_TRUE(active());
    QToolButton* navtex = form.toolButton("NavtexBtn2");
    ASSERT_NE(navtex, nullptr);
    navtex->click();
    EXPECT_TRUE(bearingToolState().NavtexMarksShown);
    EXPECT_TRUE(form.toolButton("NavtexBtn")->isChecked());
    EXPECT_TRUE(active());
    navtex->click();
    EXPECT_FALSE(bearingToolState().NavtexMarksShown);
    EXPECT_FALSE(active());
    form.ExitExecute();
}

TEST_F(ToolWiringTest, IndexLineButtonOfTheRouteBarOpensTheClickRowAndItsReleaseEndsTheTool) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    const auto& hooks = form.chartInput().hooks();
    routeBar().buttons().btnRtIndex.down = false;
    EXPECT_FALSE(hooks.ButtonDown(ChartToolButton::RtIndex));
    routeBar().buttons().btnRtIndex.down = true;
    EXPECT_TRUE(hooks.ButtonDown(ChartToolButton::RtIndex));
    // A line being placed while the button is down stays; released, the tool ends at the next composition.
    objectEditState().IndexLineState = 1;
    form.RefreshDisplay(false);
    EXPECT_EQ(objectEditState().IndexLineState, 1);
    routeBar().buttons().btnRtIndex.down = false;
    form.RefreshDisplay(false);
    EXPECT_EQ(objectEditState().IndexLineState, 0);
    form.ExitExecute();
}

TEST_F(ToolWiringTest, F7AndF8OpenTheirBarToDrawAndCloseItAgain) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    SymbolLineBarsState& bars = symbolLineBars().state;
    ASSERT_FALSE(bars.symbolBarShown);
    QTest::keyClick(form.MapPanel, Qt::Key_F7);
    EXPECT_TRUE(bars.symbolBarShown);
    EXPECT_TRUE(chartInputState().SymbolPlacing);   // the next chart click places a symbol
    QTest::keyClick(form.MapPanel, Qt::Key_F7);
    EXPECT_FALSE(chartInputState().EditBusy);
    EXPECT_FALSE(bars.symbolBarShown);

    QTest::keyClick(form.MapPanel, Qt::Key_F8);
    EXPECT_TRUE(bars.lineBarShown);
    EXPECT_EQ(chartInputState().LineOperation, 2);
    QTest::keyClick(form.MapPanel, Qt::Key_F8);
    EXPECT_FALSE(bars.lineBarShown);
    EXPECT_FALSE(chartInputState().EditBusy);
    form.ExitExecute();
}

TEST_F(ToolWiringTest, ScreenTestFillsTheWindowPaintsItsRectanglesAndLeavesWithEscape) {
    TForm1 form;
    form.resize(1000, 760);
    ASSERT_TRUE(ready(form));
    form.toolButton("AutoBtn")->setChecked(true);
    mainWindowState().AutoBtnDown = true;
    const auto keys = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(form.MapPanel, k, m); };
    keys(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_TRUE(form.chartInput().state().ScreenTestMode);
    EXPECT_FALSE(form.pnScrTst->isHidden());
    EXPECT_EQ(form.pnScrTst->geometry(), form.rect());
    ASSERT_GE(form.pbScrTst->height(), 720);
    ASSERT_GE(form.pbScrTst->width(), 720);
    EXPECT_FALSE(mainWindowState().AutoBtnDown);
    EXPECT_FALSE(form.toolButton("AutoBtn")->isChecked());
    // The test view.
    EXPECT_EQ(chartInputState().CursorPos, (GeoPoint{-60248650, 179440151}));
    EXPECT_DOUBLE_EQ(form.g_map()->scale, 9000);
    EXPECT_TRUE(form.ckHideX->isChecked());

    // "A" to "E": the box black, the rectangle (500, 300)-(899, 1099) black or in a scheme colour.
    const auto pixel = [&](int x, int y) {
        const QImage image = form.pbScrTst->pixmap().toImage();
        EXPECT_TRUE(image.valid(x, y)) << image.width() << "x" << image.height() << " at " << x << "," << y;
        return image.valid(x, y) ? image.pixel(x, y) | 0xFF000000 : 0u;
    };
    keys(Qt::Key_A);
    EXPECT_EQ(pixel(700, 700), qRgb(0, 0, 0));
    // "B" to "E": the alert background, the window, the button face and the hint background of the interface's
    // scheme of the moment (what the scheme holds depends on the palette the tests before this one left).
    const UiColourSet& ui = UiColourScheme();
    const UiColour schemeColours[] = {ui.AlertPairs[0].Background, ui.SystemColours[static_cast<int>(SysColour::Window)],
                                      ui.SystemColours[static_cast<int>(SysColour::BtnFace)],
                                      ui.SystemColours[static_cast<int>(SysColour::InfoBk)]};
    int n = 0;
    for (Qt::Key k : {Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E}) {
        keys(k);
        EXPECT_FALSE(form.pnScrTst->isHidden());
        EXPECT_EQ(pixel(100, 100), qRgb(0, 0, 0));
        EXPECT_EQ(pixel(499, 700), qRgb(0, 0, 0));
        const UiColour c = schemeColours[n++];
        EXPECT_EQ(pixel(700, 700), qRgb(RedOf(c), GreenOf(c), BlueOf(c))) << char(k);
        EXPECT_EQ(pixel(500, 300), pixel(700, 700));   // the rectangle's corner (the window is 800 wide here)
        EXPECT_EQ(pixel(500, 299), qRgb(0, 0, 0));
    }
    // A digit hides the panel and centres one of the test positions.
    keys(Qt::Key_5);
    EXPECT_TRUE(form.pnScrTst->isHidden());
    EXPECT_EQ(form.g_map()->centreLon, ScreenTestPosition(5).x);
    EXPECT_EQ(form.g_map()->centreLat, ScreenTestPosition(5).y);

    // Esc: back to the chart with the tool bar and the data column.
    requestFlags().AutoFollowRequest = false;
    keys(Qt::Key_Escape);
    EXPECT_FALSE(form.chartInput().state().ScreenTestMode);
    EXPECT_TRUE(form.pnScrTst->isHidden());
    EXPECT_FALSE(form.ckHideX->isChecked());
    EXPECT_FALSE(form.ckHide->isChecked());
    EXPECT_TRUE(requestFlags().AutoFollowRequest);
    form.ExitExecute();
}

// F1 shows the key help of the language file in front at the left column under the tool bar; F1 again or
// Esc hides it, and so does the reset to the standard display.
TEST_F(ToolWiringTest, F1ShowsTheKeyHelpInFrontAndF1AgainOrEscapeHidesIt) {
    {
        std::ifstream in(std::filesystem::path(ORVELD_DEFAULT_DATA) / "english.lng", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        home.writeFile("english.lng", text.str());
    }
    TForm1 form;
    ASSERT_TRUE(ready(form));
    form.FillLanguageList();
    ASSERT_NE(form.F1Panel, nullptr);
    EXPECT_FALSE(form.F1Panel->isVisible());
    EXPECT_EQ(form.gbF1->title(), QStringLiteral("Keyboard help"));
    ASSERT_EQ(form.F1Text->count(), 42);
    EXPECT_EQ(form.F1Text->item(0)->text(), QStringLiteral("F1  Help"));
    EXPECT_EQ(form.F1Text->item(11)->text(), QStringLiteral("F12 Event mark"));
    EXPECT_EQ(form.F1Panel->height(), 697);

    QWidget* body = form.centralWidget();
    const auto expectShownInFront = [&](int left) {
        ASSERT_TRUE(form.F1Panel->isVisible());
        const int top = form.ToolBar1->isVisible() && !mainWindowState().VerticalToolBar ? form.ToolBar1->height() : 0;
        EXPECT_EQ(form.F1Panel->geometry().topLeft(), QPoint(left, top));
        // Nothing lies over it: the body's widget at its list is the list (or a part of it).
        const QPoint inList = form.F1Text->mapTo(body, form.F1Text->rect().center());
        QWidget* at = body->childAt(inList);
        ASSERT_NE(at, nullptr);
        EXPECT_TRUE(at == form.F1Text || form.F1Text->isAncestorOf(at)) << at->objectName().toStdString();
    };
    const auto key = [&](Qt::Key k) { QTest::keyClick(form.MapPanel, k); };
    key(Qt::Key_F1);
    expectShownInFront(0);
    key(Qt::Key_F1);
    EXPECT_FALSE(form.F1Panel->isVisible());
    key(Qt::Key_F1);
    ASSERT_TRUE(form.F1Panel->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(form.F1Panel->isVisible());
    // Esc without the panel leaves it hidden.
    key(Qt::Key_Escape);
    EXPECT_FALSE(form.F1Panel->isVisible());

    // With the route bar open the panel stands beside it.
    form.toolButton("RouteBtn")->click();
    QWidget* bar = form.routeBarWiring()->bar();
    ASSERT_TRUE(bar->isVisible());
    key(Qt::Key_F1);
    expectShownInFront(bar->geometry().right() + 1);
    form.routeBarWiring()->button("btnRtOk")->click();
    ASSERT_FALSE(bar->isVisible());

    // The reset to the standard display (a right press on Std) hides it, with the data panel's hiding, the
    // AIS button and a head-up display undone and the open route bar ended.
    ASSERT_TRUE(form.F1Panel->isVisible());
    form.ckHideX->click();
    ASSERT_TRUE(form.ckHideX->isChecked());
    QToolButton* ais = form.toolButton("AisBtn");
    if (!ais->isChecked()) ais->click();
    ASSERT_TRUE(ais->isChecked());
    form.DispMode->setCurrentIndex(2);
    emit form.DispMode->activated(2);
    ASSERT_EQ(mainWindowState().DispModeIndex, 2);
    form.toolButton("RouteBtn")->click();
    ASSERT_TRUE(bar->isVisible());
    QTest::mousePress(form.toolButton("StdBtn"), Qt::RightButton);
    EXPECT_FALSE(form.F1Panel->isVisible());
    EXPECT_FALSE(form.ckHideX->isChecked());
    EXPECT_TRUE(form.MainPanel->isVisible());
    EXPECT_FALSE(ais->isChecked());
    EXPECT_FALSE(form.toolButton("AisBtn2")->isChecked());
    EXPECT_EQ(form.DispMode->currentIndex(), 0);
    EXPECT_EQ(mainWindowState().DispModeIndex, 0);
    EXPECT_FALSE(bar->isVisible());

    // The key "3" presses both Std buttons and applies the standard display without a sender: it resets too.
    key(Qt::Key_F1);
    ASSERT_TRUE(form.F1Panel->isVisible());
    for (const char* name : {"StdBtn", "StdBtn2"}) form.toolButton(name)->setChecked(false);
    key(Qt::Key_3);
    EXPECT_FALSE(form.F1Panel->isVisible());
    EXPECT_TRUE(form.toolButton("StdBtn")->isChecked());
    EXPECT_TRUE(form.toolButton("StdBtn2")->isChecked());
    form.ExitExecute();
}

// With the route bar's Index button down, a click on the end of a stored index line of the edited route picks
// it (it follows the pointer); the next click stores it there, parallel to its leg, with its owner and leg.
TEST_F(ToolWiringTest, AClickOnAStoredIndexLinePicksItAndTheNextClickMovesIt) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    ASSERT_TRUE(waitFor([&] {
        form.iTimers1Timer1();
        return chartDisplayValues().DisplayScale != 0;
    }));
    // 1:50000.
    MapView& map = *form.g_map();
    map.BeginUpdate();
    chartDisplayValues().ScaleIndex = 8;
    form.SetChartScale(false);
    map.EndUpdate(false);
    ASSERT_TRUE(settled(map));
    requestFlags().ViewAreaChanged = true;
    form.iTimers1Timer1();
    ASSERT_EQ(chartDisplayValues().DisplayScale, 50000);
    const auto press = [&](QPoint p) {
        form.chartInput().MapBoxMouseMove(p.x(), p.y());
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), form.MapPanel->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.MapPanel, &e);
    };
    const auto geo = [&](QPoint p) {
        GeoPoint g;
        EXPECT_TRUE(map.ScreenToGeoPoint(p, &g));
        return g;
    };
    const auto screen = [&](std::int32_t lat, std::int32_t lon) {
        QPoint p;
        EXPECT_TRUE(map.GeoToScreenPoint(GeoPoint{deg2nrm(recordUnitsToDegrees(lon)), deg2nrm(recordUnitsToDegrees(lat))}, &p));
        return p;
    };
    // A stored route of three points drawn with the route bar, kept in the buffer for editing.
    form.toolButton("RouteBtn")->click();
    RouteBarWiring& wiring = *form.routeBarWiring();
    wiring.button("btnDrawRt")->click();
    // (Inside the chart box, which the data column and the bar narrow.)
    ASSERT_GE(mainWindowState().ChartWidth, 480);
    for (QPoint p : {QPoint(150, 320), QPoint(450, 320), QPoint(450, 470)}) press(p);
    wiring.button("btnRtOk")->click();
    R_typ& r = *EditedRoute();
    ASSERT_EQ(r.state, 1);
    ASSERT_EQ(r.count, 3);
    ASSERT_NE(r.id, 0u);
    ASSERT_TRUE(wiring.bar()->isVisible());
    // The chart layer reloads it with its legs.
    requestFlags().OverlayRedrawRequest = true;
    ASSERT_TRUE(waitFor([&] {
        form.iTimers1Timer1();
        return r.reload == 0 && r.wp[0].leg_course != 0;
    }));
    ASSERT_NEAR(r.wp[0].leg_course, 90.0, 1.0);

    // Its index line on the first leg, 40 pixels north of it (the pick takes the line's second end).
    ObjectDatabase& db = objectDatabase();
    UserObjectRecord line;
    line.setKind(kObjectIndexLine);
    line.setId(db.AllocateObjectId(kObjectSymbol));
    const GeoPoint first = geo({230, 280}), last = geo({370, 280});
    line.setFirstLatitude(degreesToRecordUnits(nrm2deg(first.y)));
    line.setFirstLongitude(degreesToRecordUnits(nrm2deg(first.x)));
    line.setLastLatitude(degreesToRecordUnits(nrm2deg(last.y)));
    line.setLastLongitude(degreesToRecordUnits(nrm2deg(last.x)));
    line.setOwningRouteId(r.id);
    line.setWaypointNumber(0);
    line.setLength(90);
    line.setPointCount(7);
    ASSERT_EQ(db.AddObjectRecordStepping(line), 0);
    const std::uint32_t oldId = line.id();
    form.RefreshDisplay(true);

    const QPoint secondEnd = screen(line.lastLatitude(), line.lastLongitude());
    wiring.button("btnRtIndex")->click();
    ASSERT_TRUE(routeBar().buttons().btnRtIndex.down);
    // A click a few pixels off the line's second end picks it; the pick takes it out of the store.
    press(secondEnd + QPoint(3, -2));
    ASSERT_EQ(objectEditState().IndexLineState, 2);
    EXPECT_TRUE(userObjects().ObjectsOfKind(kObjectIndexLine).empty());
    // Dropped (the Index button released) it is stored again as it was.
    wiring.button("btnRtIndex")->click();
    form.RefreshDisplay(false);
    EXPECT_EQ(objectEditState().IndexLineState, 0);
    {
        const std::vector<UserObjectRecord> kept = userObjects().ObjectsOfKind(kObjectIndexLine);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].id(), oldId);
        EXPECT_EQ(kept[0].bytes, line.bytes);
    }
    // Picked again.
    wiring.button("btnRtIndex")->click();
    ASSERT_TRUE(routeBar().buttons().btnRtIndex.down);
    form.RefreshDisplay(false);
    press(secondEnd + QPoint(-2, 3));
    ASSERT_EQ(objectEditState().IndexLineState, 2);
    const BearingToolState& b = bearingToolState();
    EXPECT_EQ(b.IndexLineWaypoint, 0);
    EXPECT_EQ(b.IndexLineStored, (std::array<std::int32_t, 4>{line.firstLatitude(), line.firstLongitude(), line.lastLatitude(),
                                                                line.lastLongitude()}));

    // The pointer 50 pixels further north: the line follows it, and the click stores it there.
    const QPoint to(370, 230);
    form.chartInput().MapBoxMouseMove(to.x(), to.y());
    form.RefreshDisplay(false);
    press(to);
    EXPECT_EQ(objectEditState().IndexLineState, 0);
    const std::vector<UserObjectRecord> lines = userObjects().ObjectsOfKind(kObjectIndexLine);
    ASSERT_EQ(lines.size(), 1u);
    const UserObjectRecord& moved = lines[0];
    EXPECT_EQ(moved.owningRouteId(), r.id);
    EXPECT_EQ(moved.waypointNumber(), 0);
    EXPECT_EQ(moved.length(), 90);
    // Still as long and still along the east-running leg, its second end at the pointer.
    const QPoint s1 = screen(moved.firstLatitude(), moved.firstLongitude());
    const QPoint s2 = screen(moved.lastLatitude(), moved.lastLongitude());
    EXPECT_LE((s2 - to).manhattanLength(), 2);
    EXPECT_NEAR(s2.x() - s1.x(), 140, 2);
    EXPECT_NEAR(s1.y(), 230, 2);
    // Its stored offset from the leg is the new one, 90 pixels north of the leg (not the one it had).
    const double offsetNm = 90.0 / chartDisplayValues().PixelsPerNm;
    EXPECT_NEAR(moved.pointCount() * 0.01, offsetNm, 0.02 * offsetNm + 0.01);
    form.ExitExecute();
}

// Esc ends an open bar as its OK button does: a drawing first, then the bar itself.
TEST_F(ToolWiringTest, EscapeEndsTheOpenRouteAndSymbolBars) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    const auto key = [&](Qt::Key k) { QTest::keyClick(form.MapPanel, k); };
    form.toolButton("RouteBtn")->click();
    QWidget* bar = form.routeBarWiring()->bar();
    ASSERT_TRUE(bar->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());

    SymbolLineBarsState& bars = symbolLineBars().state;
    key(Qt::Key_F7);
    ASSERT_TRUE(bars.symbolBarShown);
    ASSERT_TRUE(chartInputState().SymbolPlacing);
    for (int i = 0; i < 2 && bars.symbolBarShown; ++i) key(Qt::Key_Escape);
    EXPECT_FALSE(bars.symbolBarShown);
    EXPECT_FALSE(chartInputState().EditBusy);
    form.ExitExecute();
}

// The reset switches every supplementary data set of the chart databases off and stores that.
TEST_F(ToolWiringTest, TheDisplayResetSwitchesTheSupplementaryDataOff) {
    {
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(home.path() / "Charts" / "TestENC", "TestENC"), com::S_OK);
        chartengine::ImportOptions options;
        options.supplementaryNumber = 183;
        const auto cell = orveld::testing::testDataFolder() / "enc/s58/datasets/AA400003/ENC_ROOT/AA400003.000";
        ASSERT_EQ(db->ImportCell(cell, options).result, com::S_OK);
        db->Close();
    }
    TForm1 form;
    ASSERT_TRUE(ready(form));
    MapManager& charts = *form.mapManager();
    const auto setVisible = [&] {
        std::vector<TMapSupplementaryData> sets;
        charts.GetSupplementaryData("TestENC", &sets);
        EXPECT_EQ(sets.size(), 1u);
        return !sets.empty() && sets[0].number == 183 && sets[0].visible != 0;
    };
    (void)charts.SetSupplementaryDataVisible("TestENC", 183, true, true);
    ASSERT_TRUE(setVisible());
    QTest::mousePress(form.toolButton("StdBtn"), Qt::RightButton);
    EXPECT_FALSE(setVisible());
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld::mainwindowtest
