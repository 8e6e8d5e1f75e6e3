// The mariner's stored objects on the real main window's chart over the test cells: an object stored in the
// object database is drawn by the chart layer with the overlay's own routines and shows on the chart
// picture and on the composed picture of the chart box.
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "platform/geodesy/Geodesy.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <ctime>

namespace orveld {
namespace {

using namespace mainwindowtest;

class StoredObjectsOnTheChartTest : public ChartWindowTest {
protected:
    static int pixels(const QImage& image, QRect area, ColourValue c) {
        const QRgb want = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
        int n = 0;
        area = area.intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((image.pixel(x, y) | 0xFF000000) == (want | 0xFF000000)) ++n;
        return n;
    }
    bool ready(TForm1& form) {
        return waitFor([&] {
            form.iTimers1Timer1();
            return chartDisplayValues().DisplayScale != 0;
        });
    }
};

// The event mark (symbol 50 in red, always drawn): its square of 21 pixels about its point.
TEST_F(StoredObjectsOnTheChartTest, AStoredMarkShowsOnTheChartPicture) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    ASSERT_TRUE(ready(form));
    ObjectDatabase& db = objectDatabase();
    ASSERT_TRUE(db.IsOpen());
    MapView& map = *form.g_map();
    const QPoint at(500, 300);
    const UserObjectRecord r = storeEventMark(map, at);

    const ColourValue red = paletteColours().TargetMarkColours[1];
    const int before = pixels(form.ChartBitmap, QRect(at.x() - 12, at.y() - 12, 25, 25), red);
    form.RefreshChartView();
    // Where the view puts the stored position now.
    QPoint s;
    ASSERT_TRUE(map.GeoToScreenPoint({deg2nrm(recordUnitsToDegrees(r.firstLongitude())), deg2nrm(recordUnitsToDegrees(r.firstLatitude()))}, &s));
    const QRect square(s.x() - 12, s.y() - 12, 25, 25);
    // The square's four sides and its diagonal, two pixels wide.
    EXPECT_GT(pixels(form.ChartBitmap, square, red), before + 100);
    form.RefreshDisplay(false);
    EXPECT_GT(pixels(form.OverlayBitmap, square, red), before + 100);
}

}  // namespace
}  // namespace orveld
