// The data tab's "Limited area" on the real main window's chart: Execute with the area ticked asks for the
// area, the operator's two clicks on the chart take its corners (a rectangle follows the pointer from the
// first), the objects inside are what the data function works on; Escape, a right click of the delete
// function or another function ends the selection.
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace orveld::mainwindowtest {
namespace {

class DataAreaOnTheChartTest : public ChartWindowTest {
protected:
    // A red event mark stored at a point of the chart box; its id.
    static std::uint32_t storeMark(MapView& map, QPoint at) { return storeEventMark(map, at).id(); }
    static bool stored(std::uint32_t id) {
        UserObjectRecord r;
        return objectDatabase().ReadObject(kObjectSymbol, id, r);
    }
    // A position in the area's unit (1/600000 degree).
    static std::int32_t areaUnits(std::int32_t engineUnits) { return engineToRecordUnits(engineUnits); }
};

TEST_F(DataAreaOnTheChartTest, TwoClicksOnTheChartLimitTheDeleteFunctionToTheirRectangle)
{
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    ASSERT_TRUE(objectDatabase().IsOpen());
    MapView& map = *form.g_map();
    SettingsTabWidgets* tabs = form.settingsTabs();
    ASSERT_NE(tabs, nullptr);

    const QPoint first(300, 200), pointer(520, 360);
    const QPoint insideAt(420, 280);
    const std::uint32_t inside = storeMark(map, insideAt);
    const std::uint32_t outside = storeMark(map, QPoint(180, 420));
    form.RefreshChartView();
    // The red of the mark inside on the chart's picture.
    const auto insideMarkPixels = [&] {
        const ColourValue red = paletteColours().TargetMarkColours[1];
        const QRgb want = qRgb(static_cast<int>(red & 0xFF), static_cast<int>((red >> 8) & 0xFF), static_cast<int>((red >> 16) & 0xFF));
        int n = 0;
        for (int y = insideAt.y() - 12; y <= insideAt.y() + 12; ++y)
            for (int x = insideAt.x() - 12; x <= insideAt.x() + 12; ++x) n += (form.ChartBitmap.pixel(x, y) | 0xFF000000) == (want | 0xFF000000);
        return n;
    };
    ASSERT_GT(insideMarkPixels(), 50);

    // The rectangle is drawn hatched in the user objects' sixth colour.
    const ColourValue c = paletteColours().TargetMarkColours[6];
    const auto banded = [&](QRect strip) { return bandedPixels(form, strip, c); };
    const QRect top(first.x() + 10, first.y() - 1, pointer.x() - first.x() - 20, 3);
    const QRect left(first.x() - 1, first.y() + 10, 3, pointer.y() - first.y() - 20);
    const QRect bottom(first.x() + 10, pointer.y() - 1, pointer.x() - first.x() - 20, 3);
    const auto move = [&](QPoint p) { QTest::mouseMove(form.MapPanel, p); };
    const auto click = [&](QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        move(p);
        QTest::mouseClick(form.MapPanel, button, {}, p);
    };
    const auto firstCorner = [&] {
        click(first);
        ASSERT_EQ(chartInputState().EditPointCount, 1) << "the first corner taken";
        form.chartInput().UpdateChartCursor();   // the main tick's pointer step
        move(pointer);
    };
    // Saves the main window for review when ORVELD_SHOTS names a folder.
    const auto shot = [&](const char* name) {
        if (const char* shots = std::getenv("ORVELD_SHOTS")) {
            form.RefreshDisplay(false);
            EXPECT_TRUE(form.grab().toImage().save(QString::fromLocal8Bit(shots) + "/" + QString::fromLatin1(name)));
        }
    };

    // "Delete" (the group's last entry) with its locked "Limited area", then Execute: the area question is
    // answered OK by the test's message boxes.
    emit tabs->rgDataData->activated(tabs->rgDataData->count() - 1);
    ASSERT_EQ(dataTabState().DataTransferFunction, 3);
    ASSERT_TRUE(dataTabState().ckDataArea);
    tabs->btnDataExecute->click();
    ASSERT_TRUE(dataTabState().AreaSelectActive);
    EXPECT_TRUE(stored(inside)) << "nothing done before the corners";

    form.RefreshDisplay(false);
    EXPECT_EQ(banded(top), 0);
    firstCorner();
    EXPECT_GT(banded(top), top.width() / 2) << "the top edge drawn to the pointer";
    EXPECT_GT(banded(left), left.height() / 2);
    EXPECT_GT(banded(bottom), bottom.width() / 2);
    shot("data-area-following-pointer.png");
    // It follows the pointer: back inside, the old bottom edge is gone.
    move(pointer - QPoint(0, 60));
    EXPECT_EQ(banded(bottom), 0);
    move(pointer);

    // The second click: the rectangle's limits in 1/600000 degree become the data area, and the delete
    // function removes the mark inside it and keeps the one outside.
    GeoPoint a, b;
    ASSERT_TRUE(map.ScreenToGeoPoint(first, &a));
    ASSERT_TRUE(map.ScreenToGeoPoint(pointer, &b));
    click(pointer);
    const LimitedArea& area = userDataState().area;
    EXPECT_NEAR(area.west, areaUnits(std::min(a.x, b.x)), 1);
    EXPECT_NEAR(area.east, areaUnits(std::max(a.x, b.x)), 1);
    EXPECT_NEAR(area.south, areaUnits(std::min(a.y, b.y)), 1);
    EXPECT_NEAR(area.north, areaUnits(std::max(a.y, b.y)), 1);
    EXPECT_FALSE(stored(inside));
    EXPECT_TRUE(stored(outside));
    EXPECT_EQ(chartInputState().EditPointCount, 0);
    // The main tick draws the chart without the deleted mark. The request stays until a display cycle drew the
    // chart layer, which waits while the drawing thread is in a pass: on a loaded machine that is a later tick.
    EXPECT_TRUE(waitFor([&] {
        form.iTimers1Timer1();
        return insideMarkPixels() == 0;
    })) << "the deleted mark left the chart";
    form.RefreshDisplay(false);
    EXPECT_EQ(banded(top), 0) << "the rectangle goes with the second click";
    EXPECT_EQ(banded(left), 0);
    shot("data-area-after-second-click.png");

    // The delete function goes on with further pairs of clicks; Escape after a first corner ends it.
    ASSERT_TRUE(dataTabState().AreaSelectActive);
    firstCorner();
    EXPECT_GT(banded(top), top.width() / 2);
    QTest::keyClick(form.MapPanel, Qt::Key_Escape);
    EXPECT_FALSE(dataTabState().AreaSelectActive);
    EXPECT_FALSE(toolClickState().AreaSelectActive);
    EXPECT_EQ(chartInputState().EditPointCount, 0);
    EXPECT_EQ(banded(top), 0);
    shot("data-area-after-escape.png");
    // Clicks on the chart take no corners any more.
    click(first);
    click(QPoint(700, 450));
    EXPECT_EQ(chartInputState().EditPointCount, 0);
    EXPECT_TRUE(stored(outside));
    EXPECT_EQ(dataTabState().DataTransferFunction, 3) << "Escape leaves the function";

    // A right click of the delete function's selection sets the group back to "from file" and ends it.
    tabs->btnDataExecute->click();
    ASSERT_TRUE(toolClickState().AreaSelectActive);
    click(first);
    click(pointer, Qt::RightButton);
    EXPECT_EQ(dataTabState().functionItem, 1);
    EXPECT_EQ(dataTabState().DataTransferFunction, 1);
    EXPECT_FALSE(dataTabState().AreaSelectActive);
    EXPECT_FALSE(toolClickState().AreaSelectActive);
    EXPECT_EQ(chartInputState().EditPointCount, 0);
    EXPECT_EQ(tabs->rgDataData->currentIndex(), 1);
    EXPECT_TRUE(stored(outside));
}

}  // namespace
}  // namespace orveld::mainwindowtest
