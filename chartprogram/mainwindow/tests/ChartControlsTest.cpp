// The chart in the main window: the scale ladder, the views starting on the first cell, the chart panel showing
// the composed picture over the view's, the wheel, the arrow keys and View -> Day/Dusk/Night.
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace orveld {
namespace {

using namespace mainwindowtest;

TEST(ScaleLadderTest, TheTwentyScalesAndTheSteps) {
    ASSERT_EQ(ScaleLadder.size(), 20u);
    EXPECT_EQ(ScaleLadder.front(), 1500u);
    EXPECT_EQ(ScaleLadder[6], 22000u);
    EXPECT_EQ(ScaleLadder[13], 500000u);
    EXPECT_EQ(ScaleLadder.back(), 100000000u);
    for (std::size_t i = 1; i < ScaleLadder.size(); ++i) EXPECT_LT(ScaleLadder[i - 1], ScaleLadder[i]);
    struct Case {
        double scale;
        int closer, farther, nearest;
    };
    const Case cases[] = {
        {22000, 5, 7, 6},     // on a step: one step either way
        {25000, 6, 7, 6},     // between steps: the next step in the direction
        {1500, 0, 1, 0},      // the ends stay
        {100000000, 18, 19, 19},
        {800, 0, 0, 0},
        {3e9, 19, 19, 19},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StepScaleIndex(c.scale, -1), c.closer) << c.scale;
        EXPECT_EQ(StepScaleIndex(c.scale, 1), c.farther) << c.scale;
        EXPECT_EQ(NearestScaleIndex(c.scale), c.nearest) << c.scale;
    }
    EXPECT_EQ(NearestScaleIndex(0), 0);
}

// After a new picture the scale index is the first ladder entry not below the displayed scale.
TEST(ScaleLadderTest, TheIndexOfTheDisplayedScale) {
    const std::pair<std::int32_t, int> cases[] = {
        {1500, 0},        // on an entry: that entry
        {1501, 1},        // just above: the next
        {22000, 6},
        {700, 0},         // below the ladder: its first entry
        {40000000, 18},
        {40000001, 19},   // above entry 18: 19 without comparing
        {2000000000, 19},
        {-5, 19},         // compared unsigned: a negative scale is above every entry
    };
    for (const auto& [scale, index] : cases) EXPECT_EQ(LadderIndexOfDisplayScale(scale), index) << scale;
}

class ChartControlsTest : public ChartWindowTest {};

TEST_F(ChartControlsTest, TheViewsStartOnTheFirstCellAndThePanelsPaintTheirPictures) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    MapView* map = form.g_map();
    MapView* mini = form.g_mini();
    ASSERT_NE(map, nullptr);
    const auto cell = form.mapManager()->databases[0].drawDatabase->CellByName("AA500003");
    ASSERT_TRUE(cell);
    // Without an own-ship position the main view takes the session step's scale index 16; the overview
    // keeps its first cell's compilation scale.
    EXPECT_EQ(map->scale, ScaleLadder[16]);
    EXPECT_EQ(mini->scale, 22000u);
    for (MapView* v : {map, mini}) EXPECT_TRUE(cell->extent.contains({v->centreLon, v->centreLat}));
    ASSERT_TRUE(settled(*map));
    // The main tick's view-change step composes the box: the panel shows the composed picture, the view's
    // picture under the overlays (no placeholder); away from the overlays its pixels are the front picture's.
    ASSERT_TRUE(waitFor([&] {
        form.iTimers1Timer1();
        return chartDisplayValues().DisplayScale > 0;
    }));
    ASSERT_TRUE(settledAtBoxSize(form));
    form.RefreshChartView();
    form.RefreshDisplay(true);
    const QImage shown = form.MapPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage front;
    {
        const auto lock = map->LockPicture();
        front = map->front.image.copy();
    }
    ASSERT_EQ(shown.size(), front.size());
    // Away from the overview panel in the lower right corner.
    long same = 0, total = 0;
    for (int y = 0; y < shown.height() / 2; y += 5)
        for (int x = 0; x < shown.width(); x += 5, ++total) same += shown.pixel(x, y) == front.pixel(x, y);
    EXPECT_GE(same, total * 99 / 100);
}

TEST_F(ChartControlsTest, TheWheelStepsTheLadderAndArrowKeysMoveSevenTenthsOfTheBox) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    MapView* map = form.g_map();
    ASSERT_EQ(map->scale, ScaleLadder[16]);
    settingsImage().set(SettingsFields::wheel_zoom, true);
    mainWindowState().AutoBtnDown = false;
    form.chartInput().FormMouseWheel(120);   // forward: one step closer
    EXPECT_EQ(map->scale, ScaleLadder[15]);
    form.chartInput().FormMouseWheel(-120);
    form.chartInput().FormMouseWheel(-120);
    EXPECT_EQ(map->scale, ScaleLadder[17]);
    // The arrow keys at a scale whose moves stay clear of the view's limits near the poles (at 1:20 000 000 a
    // move north from these latitudes is held back by them, by how much depending on the chart box's height).
    form.chartInput().FormMouseWheel(120);
    form.chartInput().FormMouseWheel(120);
    ASSERT_EQ(map->scale, ScaleLadder[15]);

    struct Case {
        int key;
        int dx, dy;   // tenths of the box's width and height
    };
    for (const Case& k : {Case{vk::Left, -7, 0}, Case{vk::Right, 7, 0}, Case{vk::Up, 0, -7}, Case{vk::Down, 0, 7}}) {
        ASSERT_TRUE(settledAtBoxSize(form));   // the conversions follow the picture shown
        const QSize box = form.MapPanel->ClientSize();
        const QPoint c(box.width() / 2, box.height() / 2);
        const QPoint to = c + QPoint(k.dx == 0 ? 0 : static_cast<int>(k.dx / 10.0 * box.width()),
                                     k.dy == 0 ? 0 : static_cast<int>(k.dy / 10.0 * box.height()));
        GeoPoint target;
        ASSERT_TRUE(map->ScreenToGeoPoint(to, &target));
        EXPECT_TRUE(form.chartInput().FormKeyDown(k.key, 0));
        EXPECT_EQ(map->centreLon, target.x) << k.key;
        EXPECT_EQ(map->centreLat, target.y) << k.key;
    }
    settingsImage().set(SettingsFields::wheel_zoom, false);
}

TEST_F(ChartControlsTest, NightRecoloursEveryViewAndTheTickRepaintsForNewPictures) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    form.ViewColourScheme(2);
    for (MapView* v : {form.g_map(), form.g_mini(), form.g_serv()}) EXPECT_EQ(v->paletteType, 4);
    EXPECT_TRUE(form.actColourScheme[2]->isChecked());
    EXPECT_FALSE(form.actColourScheme[0]->isChecked());
    ASSERT_TRUE(settled(*form.g_map()));
    form.ViewColourScheme(0);
    EXPECT_EQ(form.g_map()->paletteType, 0);
    form.ViewColourScheme(7);   // no such scheme
    EXPECT_EQ(form.g_map()->paletteType, 0);

    // New pictures of the views are request flags that the next 100 ms tick serves (once the day pictures are
    // drawn, so that no new picture arrives during the tick).
    ASSERT_TRUE(settled(*form.g_map()));
    ASSERT_TRUE(settled(*form.g_mini()));
    QCoreApplication::processEvents();
    // The next tick reads the scheme's drawing colours (a new picture may follow); then the flags of new
    // pictures are served by the tick after it.
    RequestFlags& f = requestFlags();
    f.ViewAreaChanged = true;
    form.iTimers1Timer1();
    ASSERT_TRUE(settled(*form.g_map()));
    ASSERT_TRUE(waitFor([] { return !requestFlags().PaletteChangePending; }));
    f.ViewAreaChanged = true;
    f.OverviewRedrawRequest = true;
    form.iTimers1Timer1();
    EXPECT_FALSE(f.ViewAreaChanged);
    EXPECT_FALSE(f.OverviewRedrawRequest);
}

// A mouse press of one button on a widget, as the window system delivers it.
void press(QWidget* w, Qt::MouseButton button) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The zoom buttons' right button keeps the band's chart selection (the engine picks the cells of the band's
// scale) when the supervision allows it, and only moves the index when it does not; the middle button zooms
// like the left one; the right zoom-out to the last step shows the world at 6 deg N.
TEST_F(ChartControlsTest, TheZoomButtonsRightButtonKeepsTheBandsCharts) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    MapView* map = form.g_map();
    // On the Approach band (1:30000, step 7): the band's charts can be kept below step 13.
    form.scaleControl().SelectBand(5);
    ASSERT_EQ(map->scale, ScaleLadder[7]);
    ASSERT_EQ(scaleControlState().BandScaleIndex, 7);
    ChartDisplayValues& v = chartDisplayValues();
    SupervisionState& sv = mainWindowState().supervision;
    struct Case {
        const char* button;
        Qt::MouseButton mouse;
        bool keepsBand;
        int index;                // ScaleIndex afterwards
        std::uint32_t scale;      // the main view's scale afterwards
        std::uint32_t dataScale;  // the scale the engine selects cells by (0: the display scale)
    };
    const Case cases[] = {
        {"ZoomInBtn", Qt::RightButton, true, 6, ScaleLadder[6], ScaleLadder[7]},
        {"ZoomOutBtn2", Qt::RightButton, true, 7, ScaleLadder[7], 0},      // back on the band's own scale
        {"ZoomOutBtn", Qt::RightButton, true, 8, ScaleLadder[8], ScaleLadder[7]},
        {"ZoomInBtn2", Qt::MiddleButton, true, 7, ScaleLadder[7], 0},      // like the left button
        {"ZoomInBtn", Qt::RightButton, false, 6, ScaleLadder[7], 0},       // index only; the chart stays
        {"ZoomInBtn", Qt::BackButton, true, 5, ScaleLadder[7], 0},         // other buttons: index only
    };
    for (const Case& c : cases) {
        sv.ZoomKeepsBand = c.keepsBand;
        press(form.toolButton(c.button), c.mouse);
        EXPECT_EQ(v.ScaleIndex, c.index) << c.button << ' ' << c.mouse;
        EXPECT_EQ(map->scale, c.scale) << c.button << ' ' << c.mouse;
        EXPECT_EQ(map->dataScale, c.dataScale) << c.button << ' ' << c.mouse;
    }
    // From step 13 on the band is not kept.
    v.ScaleIndex = 12;
    press(form.toolButton("ZoomOutBtn"), Qt::RightButton);
    EXPECT_EQ(map->scale, ScaleLadder[13]);
    EXPECT_EQ(map->dataScale, 0u);
    // From step 18 the right zoom-out goes to the world view, asked to centre on 6 deg N at a whole degree of
    // longitude. The view keeps inside the world: at 1:100 000 000 this window, at the density of the screen's
    // diagonal that every start gives the views, reaches beyond 81 deg N when centred there, so the view's
    // limits move the centre south by the excess in one step and stop once it has passed the equator (about
    // 2 deg S; how far depends on the chart area's height, which the window's layout decides).
    sv.ZoomKeepsBand = true;
    v.ScaleIndex = 18;
    press(form.toolButton("ZoomOutBtn"), Qt::RightButton);
    EXPECT_EQ(v.ScaleIndex, 19);
    EXPECT_EQ(map->scale, ScaleLadder[19]);
    EXPECT_LE(nrm2deg(map->centreLat), 0.0);
    EXPECT_GT(nrm2deg(map->centreLat), -6.0);
    EXPECT_NEAR(nrm2deg(map->centreLon), std::round(nrm2deg(map->centreLon)), 1e-6);
    // At the last step there is nothing further out.
    press(form.toolButton("ZoomOutBtn"), Qt::RightButton);
    EXPECT_EQ(v.ScaleIndex, 19);
    // A right press on Auto switches what a right click on the chart does, and back; Auto stays as it was.
    const bool autoDown = form.toolButton("AutoBtn2")->isChecked();
    press(form.toolButton("AutoBtn2"), Qt::RightButton);
    EXPECT_EQ(scaleControlState().AutoButtonImage, 34);
    EXPECT_EQ(form.toolButton("AutoBtn2")->isChecked(), autoDown);
    press(form.toolButton("AutoBtn"), Qt::RightButton);
    EXPECT_EQ(scaleControlState().AutoButtonImage, 16);
}

// The enlarged wind panel shows the rose of own ship's wind; each new wind reading of the supervision
// turns its arrow, and "R" shows the relative wind.
TEST_F(ChartControlsTest, TheWindRoseShowsAndFollowsTheWind) {
    sensorTimeouts().store(13, 30);   // the wind panel shows while the wind sensor delivers
    TForm1 form;
    form.resize(1200, 800);
    form.show();
    QCoreApplication::processEvents();
    DataPanelWidget* panel = form.dataPanelWidget;
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->WindPanelX->isVisible());

    OwnShipState& s = ownShipState();
    s.heading = 0;
    s.windSpeed = 12;
    s.windAngle = 270;
    s.trueWindSpeed = 12;
    s.trueWindDirection = 270;
    s.relativeWindSpeed = 15;
    s.relativeWindAngle = 90;
    panel->btnWindDn->click();
    ASSERT_TRUE(panel->WindPanelX->isVisible());
    EXPECT_TRUE(panel->pbWind->isVisible());
    const auto rose = [&] { return panel->pbWind->image().convertToFormat(QImage::Format_RGB32); };
    const QRgb arrow = qRgb(0x10, 0x50, 0xC0);
    // Wind from the west: the shaft runs from the centre (82, 82) to the left edge.
    QImage image = rose();
    ASSERT_EQ(image.size(), QSize(164, 164));
    EXPECT_EQ(image.pixel(40, 82), arrow);
    EXPECT_NE(image.pixel(82, 35), arrow);

    // The wind backs to north: the next supervision pass turns the arrow up the ship's hull.
    s.windAngle = 0;
    s.trueWindDirection = 0;
    form.supervision().WindReadouts();
    image = rose();
    EXPECT_EQ(image.pixel(82, 35), arrow);
    EXPECT_NE(image.pixel(40, 82), arrow);

    // Relative wind 90 deg: the shaft points to starboard.
    panel->btnTR->click();
    EXPECT_EQ(panel->btnTR->text(), QStringLiteral("R"));
    image = rose();
    EXPECT_EQ(image.pixel(124, 82), arrow);
    EXPECT_NE(image.pixel(82, 35), arrow);

    // Closed, the panel is not drawn on.
    panel->btnWindUp->click();
    EXPECT_FALSE(panel->WindPanelX->isVisible());
    EXPECT_TRUE(panel->btnWindDn->isVisible());
}

TEST_F(ChartControlsTest, CentreOnFirstCellWithoutAnOpenDatabase) {
    MapManager manager;
    ASSERT_EQ(manager.Init(""), 1);
    MapView view;
    EXPECT_FALSE(CentreOnFirstCell(manager, view));
}

}  // namespace
}  // namespace orveld
