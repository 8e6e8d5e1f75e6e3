// The weather overlay in the main window: the weather button opens the weather window, which loads the
// forecast of the weather folder on the loading thread, and the main chart view draws it at small scales,
// by day and by night; the button coming up hides the window and takes the weather off the chart again. A
// download area picked on the chart is drawn from its first corner to the pointer until the second click or
// Escape.
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/WeatherWiring.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/weather/WeatherLegends.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/WaitUntil.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace orveld::mainwindowtest {
namespace {

class WeatherOnTheChartTest : public ChartWindowTest {
protected:
    // The main view's current picture, once settled.
    static QImage picture(MapView& map)
    {
        EXPECT_TRUE(settled(map));
        const auto lock = map.LockPicture();
        return map.front.image.copy();
    }
    // The share of sampled pixels in which two pictures differ.
    static double changed(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.isNull()) return 0;
        long differ = 0, total = 0;
        for (int y = 0; y < a.height(); y += 4)
            for (int x = 0; x < a.width(); x += 4, ++total) differ += a.pixel(x, y) != b.pixel(x, y);
        return total ? static_cast<double>(differ) / static_cast<double>(total) : 0;
    }
    static double meanLightness(const QImage& image)
    {
        double sum = 0;
        long n = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4, ++n) sum += QColor(image.pixel(x, y)).lightnessF();
        return n ? sum / static_cast<double>(n) : 0;
    }
};

TEST_F(WeatherOnTheChartTest, WeatherButtonShowsTheForecastOnTheMainViewByDayAndNight)
{
    // Pressure fill and isolines, highs and lows, wind barbs (as the program folder's default settings).
    home.writeFile("Weather.ini", "[Weather Params]\nWindInKnots=1\nNumParams=3\n"
                                  "Class0=1\nMetrics0=6\nPointSymbol0=1\nUnits0=1\nActive0=1\n"
                                  "Class1=2\nMetrics1=1\nPointSymbol1=2\nUnits1=1\nActive1=1\n"
                                  "Class2=4\nMetrics2=1\nPointSymbol2=2\nUnits2=32\nActive2=1\n");
    std::filesystem::create_directories(home.path() / "Weather");
    ASSERT_EQ(WriteWeatherLegends(home.path() / "Weatherlegend"), static_cast<int>(WeatherLegendFiles().size()));
    std::filesystem::copy_file(orveld::testing::testDataFolder() / "grib" / "gfs.grb", home.path() / "Weather" / "gfs.grb");
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    WeatherManager2* weather = form.weatherManager();
    ASSERT_NE(weather, nullptr);
    ASSERT_TRUE(weather->IsInitialized());
    ASSERT_EQ(overlayContext().weather, form.weatherWiring());

    // The North Atlantic at 1:20,000,000.
    MapView& map = *form.g_map();
    const GeoPoint atlantic{deg2nrm(-30.0), deg2nrm(45.0)};
    map.BeginUpdate();
    (void)map.SetCenter(&atlantic);
    (void)map.SetScale(20000000.0, 0);
    map.EndUpdate(false);
    const QImage bare = picture(map);

    QToolButton* button = form.toolButton("WeatherBtn");
    ASSERT_NE(button, nullptr);
    button->click();
    // The data page's "Import" loads the forecast where it lies.
    TWeatherDlg2* opened = form.weatherWiring()->window();
    ASSERT_NE(opened, nullptr);
    opened->OpenWeatherFileDialogForTesting = [&](const std::string&) { return (home.path() / "Weather" / "gfs.grb").string(); };
    opened->WDLbtnImportClick();
    ASSERT_TRUE(waitFor([&] { return weather->IsOverlayVisible(); }, orveld::testing::scaledMs(120000))) << "the forecast loaded and the overlay on";
    EXPECT_EQ(std::filesystem::path(weather->LoadedWeatherFile()).filename(), "gfs.grb");
    const QImage day = picture(map);
    // Pressure fill, isolines and wind over most of the picture.
    EXPECT_GT(changed(bare, day), 0.5);

    form.ViewColourScheme(2);
    const QImage night = picture(map);
    EXPECT_LT(meanLightness(night), meanLightness(day));

    // The weather window: shown on the bottom edge, its main page with the time of the forecast.
    TWeatherDlg2* window = form.weatherWiring()->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->PageControlLeft->currentWidget(), window->TabSheetLeftMain);
    EXPECT_EQ(window->WlblStartTime->text(), "2011-10-11 00:00");
    EXPECT_EQ(window->size(), QSize(481, 255));

    // The program's window as the operator sees it, for review (ORVELD_SHOTS names a folder): the main
    // window with the weather window drawn where it stands on the screen.
    if (const char* shots = std::getenv("ORVELD_SHOTS")) {
        const QString folder = QString::fromLocal8Bit(shots);
        const auto shot = [&](const QString& name) {
            (void)picture(map);
            form.RefreshChartView();
            form.RefreshDisplay(true);
            const QImage main = form.grab().toImage();
            const QPoint at = window->pos() - form.pos();
            QImage whole(std::max(main.width(), at.x() + window->width()), main.height(), QImage::Format_RGB32);
            whole.fill(Qt::darkGray);
            QPainter p(&whole);
            p.drawImage(0, 0, main);
            p.drawPixmap(QPoint(at.x(), std::min(at.y(), whole.height() - window->height())), window->grab());
            EXPECT_TRUE(whole.save(folder + "/" + name));
        };
        form.ViewColourScheme(0);
        shot("weather-day.png");
        window->sbtUnits->click();
        shot("weather-units.png");
        window->sbtLegend->click();
        EXPECT_FALSE(window->ImageLegend->pixmap().isNull()) << "the pressure legend from Weatherlegend";
        shot("weather-legend.png");
        TWAlarmCondition& alarms = weather->GetAlarmConditions();
        for (const char* text : {"1;4,15,1,25.000000,32;", "0;1,5,2,990.000000,1;", "1;4,15,1,40.000000,32;1,5,2,1000.000000,1;"}) {
            TWAlarmSet set(&alarms);
            (void)set.Parse(text);
            alarms.sets.push_back(set);
        }
        (void)alarms.CheckAvailable();
        weather->UpdateAlarmExpression(true);
        window->sbtAlarms->click();
        shot("weather-alarms.png");
        window->sbtAlarms->setChecked(false);
        window->ShowStatusPage("\n\n\nLoading weather data file...");
        shot("weather-status.png");
        window->RefreshWindow();
        alarms.sets.clear();
        weather->UpdateAlarmExpression(false);
        form.ViewColourScheme(2);
        shot("weather-night.png");
        // The graph page at the chart's centre, by night and by day.
        window->sbtTimeline->click();
        EXPECT_TRUE(window->graphPageOpen);
        shot("weather-graph-night.png");
        window->sbtTimeline->click();
        form.ViewColourScheme(0);
        window->sbtTimeline->click();
        shot("weather-graph-day.png");
        window->sbtTimeline->click();
    }

    // The button up: the weather leaves the chart.
    form.ViewColourScheme(0);
    button->click();
    EXPECT_FALSE(weather->IsOverlayVisible());
    EXPECT_FALSE(window->isVisible());
    map.Redraw();
    EXPECT_LT(changed(bare, picture(map)), 0.05);
}

// The rubber band of the download area pick on the chart box's picture: hatched in the mark colour of the
// user objects' first colour from the first corner to the pointer, while the pick has a first corner.
TEST_F(WeatherOnTheChartTest, AreaPickDrawsItsRectangleToThePointerUntilTheSecondClickOrEscape)
{
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    WeatherWiring* weather = form.weatherWiring();
    ASSERT_NE(weather, nullptr);
    MapView& map = *form.g_map();
    const ColourValue c = paletteColours().TargetMarkColours[1];
    // Pixels of a strip that the composition drew in the band's colour over a chart of another colour there.
    const auto banded = [&](QRect strip) { return bandedPixels(form, strip, c); };
    const QPoint first(300, 200), pointer(520, 360);
    const QRect top(first.x() + 10, first.y() - 1, pointer.x() - first.x() - 20, 3);        // the rectangle's top edge
    const QRect left(first.x() - 1, first.y() + 10, 3, pointer.y() - first.y() - 20);       // and its left edge
    const auto move = [&](QPoint p) { QTest::mouseMove(form.MapPanel, p); };
    const auto click = [&](QPoint p) {
        move(p);
        QTest::mouseClick(form.MapPanel, Qt::LeftButton, {}, p);
    };
    // "Select on Map" of the weather window: the whole globe's data, no area limit.
    const auto startPick = [&] {
        weather->SetChartAreaPicking(true, GeoRect{-2147483647, -1073741824, 2147483647, 1073741824}, 1e9);
        click(first);
        ASSERT_EQ(chartInputState().EditPointCount, 1) << "the first corner taken";
        form.chartInput().UpdateChartCursor();   // the main tick's pointer step
        move(pointer);
    };

    form.RefreshDisplay(false);
    EXPECT_EQ(banded(top), 0);
    startPick();
    EXPECT_GT(banded(top), top.width() / 2) << "the top edge drawn to the pointer";
    EXPECT_GT(banded(left), left.height() / 2);
    EXPECT_TRUE(overlayContext().state.lastCopyRect.contains(QRect(first, pointer))) << "the chart box shows all of it";
    // It follows the pointer: a pointer back inside the first rectangle leaves its old bottom edge undrawn.
    const QRect bottom(first.x() + 10, pointer.y() - 1, pointer.x() - first.x() - 20, 3);
    EXPECT_GT(banded(bottom), bottom.width() / 2);
    move(pointer - QPoint(0, 60));
    EXPECT_EQ(banded(bottom), 0);
    move(pointer);

    // The second click takes the rectangle to the pointer and ends the band.
    GeoPoint corner;
    ASSERT_TRUE(map.ScreenToGeoPoint(pointer, &corner));
    click(pointer);
    EXPECT_FALSE(toolClickState().AreaSelectActive);
    EXPECT_EQ(toolClickState().AreaSecondCorner, corner);
    form.RefreshDisplay(false);
    EXPECT_FALSE(overlayContext().in.ui.WeatherAreaSelect) << "stored rectangles are no download area any more";
    EXPECT_EQ(banded(top), 0);
    EXPECT_EQ(banded(left), 0);

    // Escape after the first corner ends the pick and its band.
    startPick();
    EXPECT_GT(banded(top), top.width() / 2);
    QTest::keyClick(form.MapPanel, Qt::Key_Escape);
    EXPECT_FALSE(toolClickState().AreaSelectActive);
    EXPECT_FALSE(toolClickState().WeatherAreaSelect);
    EXPECT_EQ(chartInputState().EditPointCount, 0);
    EXPECT_EQ(banded(top), 0);
    move(first + QPoint(40, 40));
    EXPECT_EQ(banded(left), 0);
}

}  // namespace
}  // namespace orveld::mainwindowtest
