// The bearing tools on the real main window over the test cells: the Bearing button and its panel, the
// typed EBL and VRM drawn on the chart box's picture, the keypad's EBL and VRM panels, and the keys the
// console keypad gives the focused field.
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/mainwindow/BearingPanels.h"
#include "chartprogram/mainwindow/ConsoleKeys.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "platform/geodesy/Geodesy.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace orveld {
namespace {

using namespace mainwindowtest;

class BearingToolsOnTheChartTest : public ChartWindowTest {
protected:
    // Pixels of the navigation colour in a box of the chart box's picture.
    static int ninfoPixels(const QImage& image, QRect area) {
        const ColourValue c = paletteColours().NINFO;
        const QRgb want = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
        int n = 0;
        area = area.intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((image.pixel(x, y) | 0xFF000000) == (want | 0xFF000000)) ++n;
        return n;
    }
    static void click(QWidget* w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    }
    // The main tick until the view-change step has given the display values of the main view's picture.
    bool ready(TForm1& form) {
        return waitFor([&] {
            form.iTimers1Timer1();
            return chartDisplayValues().DisplayScale != 0;
        });
    }
};

TEST_F(BearingToolsOnTheChartTest, TypedEblAndVrmAreDrawnFromOwnShip) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    ASSERT_TRUE(ready(form));
    // 1:50000, where 1.5 NM is some 100 pixels.
    MapView& map = *form.g_map();
    map.BeginUpdate();
    chartDisplayValues().ScaleIndex = 8;
    form.SetChartScale(false);
    map.EndUpdate(false);
    ASSERT_TRUE(settled(map));
    requestFlags().ViewAreaChanged = true;
    form.iTimers1Timer1();
    ASSERT_EQ(chartDisplayValues().DisplayScale, 50000);
    MainWindowState& w = mainWindowState();
    w.own.OwnShipScreenPoint = {300, 300};
    ASSERT_TRUE(map.ScreenToGeoPoint(QPoint(300, 300), &w.own.OwnShipPos));

    QToolButton* bearing = form.toolButton("BearingBtn");
    ASSERT_NE(bearing, nullptr);
    bearing->click();
    ASSERT_TRUE(bearingToolState().BearingBtn);
    EXPECT_TRUE(form.toolButton("BearingBtn2")->isChecked());
    ASSERT_NE(form.BrgPanel, nullptr);
    EXPECT_TRUE(form.BrgPanel->isVisible());
    // Two clicks on the caption: the panel with the typed bearing and range.
    click(form.BrgPanel->caption);
    click(form.BrgPanel->caption);
    ASSERT_EQ(bearingToolState().BrgPanelVariant, 2);
    EXPECT_EQ(form.BrgPanel->objectName(), "BrgPanelY");
    EXPECT_TRUE(form.BrgPanel->edEBL->isVisible());

    // 090 and 1,5 NM typed.
    bearingToolState().EblInputSource = 3;
    form.BrgPanel->edEBL->setText("090");
    emit form.BrgPanel->edEBL->textEdited("090");
    form.BrgPanel->edVRM->setText("1,5");
    emit form.BrgPanel->edVRM->textEdited("1,5");
    EXPECT_DOUBLE_EQ(bearingToolState().EblBearing, 90);
    EXPECT_DOUBLE_EQ(bearingToolState().VrmRange, 1.5);
    form.RefreshDisplay(false);
    const QImage& picture = form.OverlayBitmap;
    // The ring through the end 1.5 NM east: ring pixels west of own ship at the same radius.
    const int r = bearingToolState().ToolRadius;
    EXPECT_NEAR(r, 1.5 * chartDisplayValues().PixelsPerNm, 3);
    EXPECT_GT(ninfoPixels(picture, QRect(300 - r - 3, 295, 6, 10)), 0);
    EXPECT_GT(ninfoPixels(picture, QRect(310, 297, r - 20, 6)), 0);   // the bearing line east

    // The button up: the tool and its panel go.
    bearing->click();
    EXPECT_FALSE(bearingToolState().BearingBtn);
    EXPECT_FALSE(form.BrgPanel->isVisible());
}

TEST_F(BearingToolsOnTheChartTest, KeypadOpensEblAndVrmPanelsThatDrawOnTheChart) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    ASSERT_TRUE(ready(form));
    mainWindowState().own.OwnShipScreenPoint = {300, 300};
    chartDisplayValues().PixelsPerNm = 80;
    chartDisplayValues().ScaleIndex = 10;
    form.HandleConsoleKey(11, 0);   // EBL 1
    mainWindowState().timers.KeyRepeatGuard = 0;
    form.HandleConsoleKey(31, 0);   // VRM 1
    ASSERT_NE(form.pnEBL[0], nullptr);
    EXPECT_TRUE(form.pnEBL[0]->isVisible());
    EXPECT_TRUE(form.pnVRM[0]->isVisible());
    EXPECT_EQ(bearingToolState().SelectedEblVrm, 3);
    bearingToolState().ebl[0].value = 180;
    bearingToolState().vrm[0].value = 1.5;
    form.RefreshBearingPanels();
    EXPECT_EQ(form.pnVRM[0]->value->text(), "1.50");
    form.RefreshDisplay(false);
    const QImage& picture = form.OverlayBitmap;
    EXPECT_GT(ninfoPixels(picture, QRect(296, 330, 9, 200)), 0);   // EBL 1 south
    EXPECT_GT(ninfoPixels(picture, QRect(416, 295, 8, 10)), 0);    // VRM 1 at 120 px east
    EXPECT_EQ(ninfoPixels(picture, QRect(360, 295, 40, 10)), 0);
    // The chart box repaints the ring's area (the repaint rectangle is held inside the box, not cut to nothing).
    const QRect copied = overlayContext().state.lastCopyRect;
    EXPECT_TRUE(copied.contains(QRect(178, 178, 244, 244))) << copied.left() << "," << copied.top() << " " << copied.right() << "," << copied.bottom();
    // Hidden rings from scale index 17.
    chartDisplayValues().ScaleIndex = 17;
    form.RefreshDisplay(false);
    EXPECT_EQ(ninfoPixels(form.OverlayBitmap, QRect(416, 295, 8, 10)), 0);
}

TEST_F(BearingToolsOnTheChartTest, KeypadDigitsReachTheFocusedField) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    ASSERT_TRUE(ready(form));
    form.toolButton("BearingBtn")->click();
    bearingToolState().BrgPanelVariant = 2;
    form.RefreshBearingPanels();
    QLineEdit* field = form.BrgPanel->edVRM;
    form.activateWindow();
    field->setFocus();
    field->clear();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == field; }));
    ConsoleKeyMode = 1;
    form.HandleConsoleKey(20, 0);   // "3"
    mainWindowState().timers.KeyRepeatGuard = 0;
    form.HandleConsoleKey(28, 0);   // "0"
    ASSERT_TRUE(waitFor([&] { return field->text() == "30"; })) << field->text().toStdString();
    EXPECT_DOUBLE_EQ(bearingToolState().VrmRange, 30);
}

// The bearing panel reads the tool's bearing and range: from own ship to the pointer, in the chosen units,
// relative to the heading when asked; with a fixed end, to that end.
TEST_F(BearingToolsOnTheChartTest, TheBearingPanelReadsTheToolsBearingAndRange) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    ASSERT_TRUE(ready(form));
    MainWindowState& w = mainWindowState();
    w.SystemReady = true;
    // Own ship 2 NM due west of the pointer.
    const GeoPoint cursor{deg2nrm(-1.5), deg2nrm(50.5)};
    w.own.OwnShipPos = GeoPoint{cursor.x - deg2nrm(2.0 / 60.0 / std::cos(50.5 * M_PI / 180.0)), cursor.y};
    w.PositionValid = true;
    form.toolButton("BearingBtn")->click();
    ASSERT_TRUE(bearingToolState().BearingBtn);
    ASSERT_TRUE(form.BrgPanel->txEbl->isVisible());
    const auto update = [&] {
        chartInputState().CursorPos = cursor;
        form.chartInput().hooks().UpdateReadouts(cursor);
    };
    update();
    EXPECT_NEAR(form.BrgPanel->txEbl->text().left(5).toDouble(), 90.0, 0.15) << form.BrgPanel->txEbl->text().toStdString();
    EXPECT_NEAR(form.BrgPanel->txVrm->text().toDouble(), 2.0, 0.02);
    EXPECT_EQ(form.BrgPanel->txEblUnit->text(), QStringLiteral("NM"));

    // In metres and relative to a heading of 040.
    BearingToolState& b = bearingToolState();
    b.EblVrmMetres = true;
    b.EblRelative = true;
    ownShipState().heading = 40;
    update();
    EXPECT_NEAR(form.BrgPanel->txEbl->text().left(5).toDouble(), 50.0, 0.15);
    const QString unit = form.BrgPanel->txEblUnit->text();
    ASSERT_TRUE(unit == QStringLiteral("m") || unit == QStringLiteral("km")) << unit.toStdString();
    EXPECT_NEAR(form.BrgPanel->txVrm->text().toDouble() * (unit == QStringLiteral("km") ? 1000.0 : 1.0), 3704.0, 40.0);

    // A fixed end 1 NM north of own ship: the read-out stays on it wherever the pointer goes.
    b.EblVrmMetres = false;
    b.EblRelative = false;
    b.BearingEndFixed = true;
    b.ToPoint = GeoPoint{w.own.OwnShipPos.x, w.own.OwnShipPos.y + deg2nrm(1.0 / 60.0)};
    update();
    EXPECT_NEAR(form.BrgPanel->txEbl->text().left(5).toDouble(), 0.0, 0.15);
    EXPECT_NEAR(form.BrgPanel->txVrm->text().toDouble(), 1.0, 0.02);
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld
