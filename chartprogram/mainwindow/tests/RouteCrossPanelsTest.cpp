// The route panel and the cross-bearing panel on the real main window over the test cells: a two-click
// position line opens the cross panel beside its first point, the typed bearing steers the line being
// drawn, the Bearing button up closes it; a placed route point opens the route panel in the data column with
// range and bearing to the cursor, its unit button switches to metres, and the route's OK closes it.
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/RouteCrossPanels.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/RoutePanels.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orveld {
namespace {

using namespace mainwindowtest;

class RouteCrossPanelsTest : public ChartWindowTest {
protected:
    void SetUp() override {
        ChartWindowTest::SetUp();
        resetEditing();
    }
    void TearDown() override {
        resetEditing();
        ChartWindowTest::TearDown();
    }
    static void resetEditing() {
        resetObjectEditStateForTesting();
        resetSymbolLineBarsForTesting();
        resetRouteBarForTesting();
        resetRoutePanelsForTesting();
    }
    static void press(QWidget* w, int x, int y) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    bool ready(TForm1& form) {
        if (!start(form)) return false;
        const bool shown = waitFor([&] {
            form.iTimers1Timer1();
            return chartDisplayValues().DisplayScale != 0;
        });
        // The start-up alerts take the first clicks otherwise.
        for (int i = 0; i < 5 && AcknowledgeAlerts(true, false, 0); ++i) {}
        return shown;
    }
    // Opens the line bar on the position line and presses the first point.
    static void firstPositionLinePoint(TForm1& form, int x, int y) {
        SymbolLineBarWidgets& bars = *form.symbolBars();
        bars.OpenLineBar();
        bars.action("btnPosLine")->trigger();
        bars.action("btnLiDraw")->trigger();
        ASSERT_EQ(chartInputState().LineKind, 4);
        // The pointer comes to the point before it is pressed.
        form.chartInput().MapBoxMouseMove(x, y);
        press(form.MapPanel, x, y);
        ASSERT_EQ(chartInputState().EditPointCount, 1);
    }
};

TEST_F(RouteCrossPanelsTest, APositionLineShowsTheCrossPanelAndTheLineFollowsTheTypedBearing) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    firstPositionLinePoint(form, 300, 200);
    ASSERT_NE(form.CrossPanel, nullptr);
    EXPECT_TRUE(form.CrossPanel->isVisible());
    // Beside the first point: 34 left and 4 down, or 48 right and 30 up with the vertical tool bar.
    const bool right = mainWindowState().VerticalToolBar;
    EXPECT_EQ(form.CrossPanel->pos(), right ? QPoint(348, 170) : QPoint(266, 204));
    EXPECT_EQ(form.focusWidget(), form.CrossPanel->edCross);
    EXPECT_TRUE(bearingToolState().CrossPanelVisible);
    ASSERT_TRUE(form.chartInput().hooks().CrossPanelShown);
    EXPECT_TRUE(form.chartInput().hooks().CrossPanelShown()) << "digits typed now belong to the edit";
    // The first point opens the route panel too.
    EXPECT_TRUE(form.RoutePanel->isVisible());

    QTest::keyClicks(form.CrossPanel->edCross, QStringLiteral("45"));
    EXPECT_EQ(bearingToolState().edCross, "45");
    // Only figures, up to three of them, are taken.
    form.CrossPanel->edCross->clear();
    QTest::keyClicks(form.CrossPanel->edCross, QStringLiteral("x1a234"));
    EXPECT_EQ(form.CrossPanel->edCross->text(), QStringLiteral("123"));
    EXPECT_EQ(bearingToolState().edCross, "123");
    form.CrossPanel->edCross->setText(QStringLiteral("45"));
    EXPECT_EQ(bearingToolState().edCross, "45");

    // The line being drawn runs on the reciprocal 225° from the first point, at the cursor's distance.
    form.chartInput().MapBoxMouseMove(420, 320);
    const GeoPoint from = objectEditState().FromPoint;
    const GeoPoint mouse = chartInputState().CursorPos;
    form.RefreshDisplay(false);
    const GeoPoint drawn = chartInputState().CursorPos;
    // (The point is set off on the great circle of that initial bearing.)
    double d0 = 0, d1 = 0, b1 = 0;
    RL_InvPosComputation(from, mouse, &d0, nullptr);
    InvPosComputation(from, drawn, &d1, &b1);
    EXPECT_NEAR(std::remainder(b1 * 180.0 / M_PI - 225.0, 360.0), 0.0, 0.1);
    EXPECT_NEAR(d1, d0, d0 * 0.01);
    // And the position line being drawn shows on the chart box's picture along that bearing.
    QPoint s1, s2;
    ASSERT_TRUE(MainViewPoint(from, &s1));
    ASSERT_TRUE(MainViewPoint(drawn, &s2));
    const ColourValue c = paletteColours().TargetMarkColours[4];
    const QRgb want = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)) | 0xFF000000;
    int onLine = 0;
    for (int i = 2; i <= 8; ++i) {
        const QPoint p = s1 + (s2 - s1) * i / 10;
        bool hit = false;
        for (int dy = -1; dy <= 1 && !hit; ++dy)
            for (int dx = -1; dx <= 1 && !hit; ++dx)
                hit = (form.OverlayBitmap.pixel(p.x() + dx, p.y() + dy) | 0xFF000000) == want;
        onLine += hit ? 1 : 0;
    }
    EXPECT_GE(onLine, 6);

    // A typed value above 360 is no bearing: cleared, and the edit shows it.
    form.CrossPanel->edCross->setText(QStringLiteral("400"));
    form.RefreshDisplay(false);
    EXPECT_TRUE(bearingToolState().edCross.empty());
    form.chartInput().MapBoxMouseMove(421, 320);
    EXPECT_TRUE(form.CrossPanel->edCross->text().isEmpty());

    // The Bearing button up closes the panel and empties its value.
    form.CrossPanel->edCross->setText(QStringLiteral("45"));
    QToolButton* bearing = form.toolButton("BearingBtn");
    ASSERT_NE(bearing, nullptr);
    bearing->click();
    EXPECT_TRUE(form.CrossPanel->isVisible()) << "pressing the button down leaves it";
    bearing->click();
    EXPECT_FALSE(form.CrossPanel->isVisible());
    EXPECT_FALSE(bearingToolState().CrossPanelVisible);
    EXPECT_TRUE(bearingToolState().edCross.empty());
    EXPECT_TRUE(form.CrossPanel->edCross->text().isEmpty());
    EXPECT_FALSE(form.chartInput().hooks().CrossPanelShown());
}

TEST_F(RouteCrossPanelsTest, TheCrossPanelFollowsItsPointWhenTheViewMovesAndTheLineBarsOkClosesIt) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    firstPositionLinePoint(form, 300, 200);
    ASSERT_TRUE(form.CrossPanel->isVisible());
    const QPoint before = form.CrossPanel->pos();
    MapView& map = *form.g_map();
    map.BeginUpdate();
    chartDisplayValues().ScaleIndex += 1;
    form.SetChartScale(false);
    map.EndUpdate(false);
    ASSERT_TRUE(settled(map));
    form.MoveCrossPanel();
    QPoint p;
    ASSERT_TRUE(MainViewPoint(form.CrossPanel->Anchor(), &p));
    EXPECT_EQ(form.CrossPanel->pos(), CrossPanelPlace(p, mainWindowState().VerticalToolBar));
    EXPECT_NE(form.CrossPanel->pos(), before);

    form.symbolBars()->action("btnLiOk")->trigger();
    EXPECT_FALSE(form.CrossPanel->isVisible());
    EXPECT_FALSE(form.RoutePanel->isVisible());
    EXPECT_FALSE(bearingToolState().CrossPanelVisible);
}

// The bearing tool's click from a point opens the cross panel beside that point; a click on own ship takes
// the origin back and closes it; the route bar's index-line tool closes it too.
TEST_F(RouteCrossPanelsTest, TheBearingToolsClicksOpenAndCloseTheCrossPanel) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    MainWindowState& w = mainWindowState();
    w.own.OwnShipScreenPoint = {200, 150};
    QToolButton* bearing = form.toolButton("BearingBtn");
    ASSERT_NE(bearing, nullptr);
    bearing->click();
    ASSERT_TRUE(bearingToolState().BearingBtn);
    const auto clickAt = [&](int x, int y) {
        form.chartInput().MapBoxMouseMove(x, y);
        press(form.MapPanel, x, y);
    };
    clickAt(520, 330);
    const BearingToolState& b = bearingToolState();
    ASSERT_TRUE(b.BearingFromPoint);
    EXPECT_TRUE(form.CrossPanel->isVisible());
    EXPECT_EQ(form.CrossPanel->pos(), CrossPanelPlace(b.FromPointScreen, w.VerticalToolBar));
    EXPECT_EQ(form.focusWidget(), form.CrossPanel->edCross);
    EXPECT_EQ(form.CrossPanel->Anchor().x, b.FromPoint.x);
    EXPECT_EQ(form.CrossPanel->Anchor().y, b.FromPoint.y);
    clickAt(202, 151);   // own ship
    EXPECT_FALSE(b.BearingFromPoint);
    EXPECT_FALSE(form.CrossPanel->isVisible());

    clickAt(520, 330);
    ASSERT_TRUE(form.CrossPanel->isVisible());
    form.CrossPanel->edCross->setText(QStringLiteral("90"));
    form.routeBarWiring()->HideIndexLinePanels();
    EXPECT_FALSE(form.CrossPanel->isVisible());
    EXPECT_TRUE(b.edCross.empty());
    EXPECT_FALSE(b.EtaPanelVisible || b.CpaPanelVisible || b.CrossPanelVisible);
}

TEST_F(RouteCrossPanelsTest, APlacedRoutePointShowsRangeAndBearingToTheCursorInTheDataColumn) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    ASSERT_NE(form.RoutePanel, nullptr);
    EXPECT_FALSE(form.RoutePanel->isVisible());
    EXPECT_FALSE(form.RouteBevel->isVisible());
    form.toolButton("RouteBtn")->click();
    RouteBarWiring* wiring = form.routeBarWiring();
    wiring->button("btnDrawRt")->click();
    form.chartInput().MapBoxMouseMove(300, 200);
    press(form.MapPanel, 300, 200);
    ASSERT_EQ(EditedRoute()->count, 1);
    EXPECT_TRUE(form.RoutePanel->isVisible());
    EXPECT_TRUE(form.RouteBevel->isVisible());
    // The origin is the placed point.
    const GeoPoint origin = objectEditState().RoutePanelOrigin;
    double apart = 0, unused = 0;
    RhumbLineDistanceBearing(apart, unused, origin, EditedRoute()->wp[0].pos);
    EXPECT_LT(apart, 0.001);

    form.chartInput().MapBoxMouseMove(520, 330);
    const auto expectReadout = [&](bool metric) {
        const DistanceBearingText want = ShowDistanceBearing(origin, chartInputState().CursorPos, false, 0, metric);
        EXPECT_EQ(form.RoutePanel->txRouteCrs->text().toStdString(), want.bearing);
        EXPECT_EQ(form.RoutePanel->txRouteDst->text().toStdString(), QString::fromStdString(want.distance).trimmed().toStdString());
        EXPECT_EQ(form.RoutePanel->btnRouteNm->text().toStdString(), want.unit);
    };
    expectReadout(false);
    EXPECT_EQ(form.RoutePanel->btnRouteNm->text(), QStringLiteral("NM"));
    form.RoutePanel->btnRouteNm->click();
    EXPECT_TRUE(bearingToolState().RouteDistanceMetres);
    expectReadout(true);
    EXPECT_NE(form.RoutePanel->btnRouteNm->text(), QStringLiteral("NM"));
    form.chartInput().MapBoxMouseMove(560, 360);
    expectReadout(true);
    form.RoutePanel->btnRouteNm->click();
    expectReadout(false);

    // The data column stacks the route panel with the others: nothing lies over anything else.
    ExpectShownChildrenApart(form.MainPanel);
    EXPECT_GT(form.RoutePanel->height(), 0);

    wiring->button("btnRtOk")->click();
    EXPECT_FALSE(form.RoutePanel->isVisible());
    EXPECT_FALSE(form.RouteBevel->isVisible());
}

}  // namespace
}  // namespace orveld
