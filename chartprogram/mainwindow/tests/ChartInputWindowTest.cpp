// The chart's mouse, keys, wheel and pointer on the main window over GB5X01NW: Qt events on the chart and
// overview panels reach the click dispatch, the mouse move and the key table.
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/ChartCursors.h"
#include "chartprogram/mainwindow/ChartLights.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectPickState.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <map>
#include <vector>

namespace orveld::mainwindowtest {
namespace {

// Stored objects under the pointer, by pick code: the pick reports the id, the query dialog records it.
class FakeObjects : public UserObjects {
public:
    std::map<int, std::uint32_t> under;
    std::vector<std::uint32_t> shown;
    void DrawUserObjectList(QPainter*, int code) override
    {
        if (auto it = under.find(code); it != under.end()) {
            objectPickState().bestObject = it->second;
            chartInputState().PickFound = true;
        }
    }
    void ShowObjectProperties(int) override { shown.push_back(objectPickState().bestObject); }
};

class ChartInputWindowTest : public ChartWindowTest {
protected:
    static void move(TForm1& form, QPoint p) { QTest::mouseMove(form.MapPanel, p); }
    static void click(QWidget* w, Qt::MouseButton b, QPoint p)
    {
        QTest::mouseMove(w, p);
        QTest::mouseClick(w, b, {}, p);
    }
    static void key(TForm1& form, Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(form.MapPanel, k, m); }
};

TEST_F(ChartInputWindowTest, ClicksZoomRoundThePointWithinTheLadder)
{
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    MapView& map = *form.g_map();
    ASSERT_EQ(chartDisplayValues().ScaleIndex, 7);
    GeoPoint target;
    ASSERT_TRUE(map.ScreenToGeoPoint(QPoint(300, 200), &target));
    click(form.MapPanel, Qt::LeftButton, QPoint(300, 200));
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 6);
    EXPECT_EQ(map.scale, ScaleLadder[6]);
    EXPECT_EQ(map.centreLon, target.x);
    EXPECT_EQ(map.centreLat, target.y);
    ASSERT_TRUE(settled(map));
    click(form.MapPanel, Qt::RightButton, QPoint(400, 300));
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 7);
    EXPECT_EQ(map.scale, ScaleLadder[7]);
    // Enter is a click at the pointer without a sender: it never zooms.
    key(form, Qt::Key_Return);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 7);
    // Nothing beyond the ends of the ladder.
    // (The view is set to each end, so that a view change during the click reads back the same index.)
    chartDisplayValues().ScaleIndex = 0;
    form.SetChartScale(false);
    click(form.MapPanel, Qt::LeftButton, QPoint(410, 300));
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 0);
    chartDisplayValues().ScaleIndex = 19;
    form.SetChartScale(false);
    click(form.MapPanel, Qt::RightButton, QPoint(420, 300));
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 19);
    form.ExitExecute();
}

TEST_F(ChartInputWindowTest, EdgeClickPansAndReleasesAuto)
{
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    MapView& map = *form.g_map();
    move(form, QPoint(10, 300));
    form.chartInput().UpdateChartCursor();
    ASSERT_EQ(form.chartInput().state().ChartCursor, kCursorMoveW);
    form.toolButton("AutoBtn")->setChecked(true);
    mainWindowState().AutoBtnDown = true;
    GeoPoint target;
    ASSERT_TRUE(map.ScreenToGeoPoint(QPoint(10, 300), &target));
    QTest::mouseClick(form.MapPanel, Qt::LeftButton, {}, QPoint(10, 300));
    EXPECT_EQ(map.centreLon, target.x);
    EXPECT_EQ(map.centreLat, target.y);
    EXPECT_FALSE(mainWindowState().AutoBtnDown);
    EXPECT_FALSE(form.toolButton("AutoBtn")->isChecked());
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 7);
    form.ExitExecute();
}

TEST_F(ChartInputWindowTest, QueryClicksOnOneSymbolShowTheNextObject)
{
    FakeObjects objects;
    objects.under = {{405, 11}, {403, 22}};
    {
        TForm1 form;
        ASSERT_TRUE(startOnCell(form));
        // The window installed the real objects at its start-up; the stand-in replaces them.
        setUserObjects(&objects);
        form.toolButton("QueryBtn")->setChecked(true);
        form.toolButton("SymbolBtn")->setChecked(true);
        for (int i = 0; i < 3; ++i) click(form.MapPanel, Qt::LeftButton, QPoint(500, 300));
        EXPECT_EQ(objects.shown, (std::vector<std::uint32_t>{11, 22, 11}));
        EXPECT_EQ(chartDisplayValues().ScaleIndex, 7);
        // Nothing of ours under the pointer: the chart objects there, titled with the position.
        objects.under.clear();
        form.toolButton("SymbolBtn")->setChecked(false);
        click(form.MapPanel, Qt::LeftButton, QPoint(520, 310));
        EXPECT_EQ(objects.shown.size(), 3u);
        setUserObjects(nullptr);
        form.ExitExecute();
    }
}

TEST_F(ChartInputWindowTest, ClickOnTheSelectedTargetShowsAnotherOneAndCameraHoldTakesOne)
{
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    form.toolButton("AisBtn")->setChecked(true);
    form.chartInput().hooks().IsTargetVisible = [](int, bool) { return true; };
    // Both targets stand at one point of the chart (the tick places them on the screen from it).
    GeoPoint at;
    ASSERT_TRUE(form.g_map()->ScreenToGeoPoint(QPoint(600, 400), &at));
    for (int i : {5, 8}) {
        Arpa_typ& t = targetTable()[i];
        t.id = 230000000 + i;
        t.kind = kTargetAisVessel;
        t.pos = at;
        t.screen_pos = {600, 400};
    }
    click(form.MapPanel, Qt::LeftButton, QPoint(603, 397));
    EXPECT_EQ(targetTable().SelectedTarget, 5);
    click(form.MapPanel, Qt::LeftButton, QPoint(602, 398));
    EXPECT_EQ(targetTable().SelectedTarget, 8);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 7);
    // Camera hold: the next target clicked becomes the camera's; clicking it again frees the camera.
    form.chartInput().mutableState().CameraHold = true;
    click(form.MapPanel, Qt::LeftButton, QPoint(601, 401));
    EXPECT_EQ(form.chartInput().state().CameraTarget, 5);
    EXPECT_FALSE(form.chartInput().state().CameraHold);
    click(form.MapPanel, Qt::LeftButton, QPoint(600, 401));
    EXPECT_EQ(form.chartInput().state().CameraTarget, -1);
    EXPECT_TRUE(form.chartInput().state().CameraHold);
    form.ExitExecute();
}

TEST_F(ChartInputWindowTest, MouseMoveKeepsThePointAndHoverRecomposesOnlyOnChange)
{
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    int recomposed = 0;
    auto& hooks = form.chartInput().hooks();
    hooks.RefreshDisplay = [&](bool) { ++recomposed; };
    // One light on the screen; the view-change step of a late picture would read the chart's own, so the
    // list is the test's.
    static std::array<TChartLightEntry, 1> lights{};
    lights[0].screenX = 450;
    lights[0].screenY = 560;
    hooks.Lights = [] { return std::span<const TChartLightEntry>(lights); };
    move(form, QPoint(200, 200));
    EXPECT_EQ(chartInputState().ChartMouseX, 200);
    GeoPoint expected;
    ASSERT_TRUE(form.g_map()->ScreenToGeoPoint(QPoint(200, 200), &expected));
    EXPECT_EQ(chartInputState().CursorPos, expected);
    // The read-out shows the position under the pointer.
    EXPECT_FALSE(form.pnCursor->text().isEmpty());
    const QString readout = form.pnCursor->text();
    // The same point again does nothing, not even the read-out.
    form.pnCursor->clear();
    form.chartInput().MapBoxMouseMove(200, 200);
    EXPECT_TRUE(form.pnCursor->text().isEmpty());
    form.pnCursor->setText(readout);
    const bool lightsListed = presentationState().Checks[11];
    presentationState().Checks[11] = true;
    recomposed = 0;
    move(form, QPoint(455, 565));
    EXPECT_EQ(form.chartInput().state().HoveredLight, 0);
    move(form, QPoint(200, 220));
    move(form, QPoint(200, 240));
    move(form, QPoint(200, 260));
    EXPECT_EQ(recomposed, 2);
    // (The waypoint hover's scale rule is tested on the chart input itself: here a late picture would
    // place the route's waypoints and set the scale index anew between the moves.)
    presentationState().Checks[11] = lightsListed;
    form.ExitExecute();
}

TEST_F(ChartInputWindowTest, SidePanelSwapsBackTenPixelsFurtherRight)
{
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    form.ckHideX->setChecked(true);
    const int limit = mainWindowState().ChartWidth - 30;
    ASSERT_GT(limit, 100);
    form.chartInput().MapBoxMouseMove(limit - 1, 300);
    EXPECT_TRUE(form.MainPanel->isHidden());
    EXPECT_FALSE(form.SlavePanel->isHidden());
    form.chartInput().MapBoxMouseMove(limit + 10, 300);
    EXPECT_TRUE(form.MainPanel->isHidden());
    form.chartInput().MapBoxMouseMove(limit + 11, 300);
    EXPECT_FALSE(form.MainPanel->isHidden());
    EXPECT_TRUE(form.SlavePanel->isHidden());
    form.ExitExecute();
}

TEST_F(ChartInputWindowTest, OverviewClicksKeepItsIndexBetweenTwoAndTwelve)
{
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    ASSERT_GE(form.MiniPanel->height(), 11);
    scaleControlState().OverviewScaleIndex = 3;
    QTest::mouseClick(form.MiniPanel, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(form.MiniPanel, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(scaleControlState().OverviewScaleIndex, 2);
    scaleControlState().OverviewScaleIndex = 11;
    QTest::mouseClick(form.MiniPanel, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseClick(form.MiniPanel, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(scaleControlState().OverviewScaleIndex, 12);
    form.ExitExecute();
}

TEST_F(ChartInputWindowTest, KeysAndWheel)
{
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    auto& hooks = form.chartInput().hooks();
    // "7" while the cross-track panel is shown belongs to its edit.
    hooks.CrossPanelShown = [] { return true; };
    const bool radarBefore = form.toolButton("RadarBtn")->isChecked();
    key(form, Qt::Key_7);
    EXPECT_EQ(form.toolButton("RadarBtn")->isChecked(), radarBefore);
    hooks.CrossPanelShown = [] { return false; };
    const bool aisBefore = form.toolButton("AisBtn")->isChecked();
    key(form, Qt::Key_0);
    EXPECT_NE(form.toolButton("AisBtn")->isChecked(), aisBefore);
    EXPECT_EQ(form.toolButton("AisBtn2")->isChecked(), form.toolButton("AisBtn")->isChecked());
    // A key the chart legend hands on reaches the same table.
    presentationHost().FormKeyDown(Qt::Key_0, 0);
    EXPECT_EQ(form.toolButton("AisBtn")->isChecked(), aisBefore);
    // F9 marks one track point a minute.
    std::int64_t now = 5000;
    hooks.ShipTime = [&] { return now; };
    int marks = 0;
    hooks.MarkTrackPoint = [&] { ++marks; };
    key(form, Qt::Key_F9);
    now += 30;
    key(form, Qt::Key_F9);
    EXPECT_EQ(marks, 1);
    // The mark keys need 0.2 kn.
    std::vector<int> markKeys;
    hooks.HandleMarkKey = [&](int k) { markKeys.push_back(k); };
    double sog = 0.1;
    hooks.OwnSog = [&] { return sog; };
    key(form, Qt::Key_F10);
    EXPECT_TRUE(markKeys.empty());
    sog = 0.3;
    key(form, Qt::Key_F10);
    EXPECT_EQ(markKeys, (std::vector<int>{vk::F1 + 9}));
    // The wheel stops zooming out at 18.
    // (With Auto down the wheel steps the scale control's own zoom; here the chart follows nothing.)
    settingsImage().set(SettingsFields::wheel_zoom, true);
    for (const char* name : {"AutoBtn", "AutoBtn2"}) form.toolButton(name)->setChecked(false);
    mainWindowState().AutoBtnDown = false;
    chartDisplayValues().ScaleIndex = 17;
    form.SetChartScale(false);
    for (int i = 0; i < 2; ++i) {
        QWheelEvent wheel(QPointF(400, 300), form.MapPanel->mapToGlobal(QPointF(400, 300)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form.MapPanel, &wheel);
    }
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 18);
    EXPECT_EQ(form.g_map()->scale, ScaleLadder[18]);
    settingsImage().set(SettingsFields::wheel_zoom, false);
    form.ExitExecute();
}

TEST_F(ChartInputWindowTest, PointerShapeIsWrittenOncePerChange)
{
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    move(form, QPoint(19, 300));
    const int before = form.chartInput().state().CursorInstallCount;
    form.chartInput().UpdateChartCursor();
    form.chartInput().UpdateChartCursor();
    EXPECT_EQ(ChartCursorName(form.chartInput().state().ChartCursor), "MOVEW");
    EXPECT_EQ(form.chartInput().state().CursorInstallCount, before + 1);
    EXPECT_EQ(form.MapPanel->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              ChartCursorPicture(kCursorMoveW).convertToFormat(QImage::Format_ARGB32));
    move(form, QPoint(19, 150));
    form.chartInput().UpdateChartCursor();
    form.chartInput().UpdateChartCursor();
    EXPECT_EQ(ChartCursorName(form.chartInput().state().ChartCursor), "MOVENW");
    EXPECT_EQ(form.chartInput().state().CursorInstallCount, before + 2);
    form.ExitExecute();
}

}  // namespace
// A right click with the route pick armed runs the left chain again without a sender, so the pick for
// editing loads the route reversed.
TEST_F(ChartInputWindowTest, RightClickRoutePickIsASyntheticLeftPick)
{
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    std::vector<ChartClick> picks;
    form.chartInput().hooks().SelectForEditingClick = [&](const ChartClick& c) {
        picks.push_back(c);
        return true;
    };
    chartInputState().SelectKind = 2;
    const int index = chartDisplayValues().ScaleIndex;
    click(form.MapPanel, Qt::RightButton, QPoint(430, 310));
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].button, ChartButton::Left);
    EXPECT_TRUE(picks[0].synthetic);
    EXPECT_EQ(picks[0].x, 430);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, index);   // no zoom either way
    chartInputState().SelectKind = 0;
    form.ExitExecute();
}

}  // namespace orveld::mainwindowtest
