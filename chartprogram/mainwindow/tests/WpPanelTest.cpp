#include "chartprogram/mainwindow/WpPanel.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace orveld {
namespace {

// The arrow is drawn in the window text of the application palette (whatever scheme an earlier test left).
bool Dark(const QImage& image, int x, int y) {
    return image.pixel(x, y) == QGuiApplication::palette().color(QPalette::WindowText).rgb();
}

TEST(WpPanelDrawing, ArrowPointsAlongTheDeviation) {
    QImage box(45, 45, QImage::Format_RGB32);
    PaintCrs(box, 0);
    EXPECT_TRUE(Dark(box, 22, 4));     // tip up, shaft down
    EXPECT_TRUE(Dark(box, 22, 38));
    EXPECT_FALSE(Dark(box, 4, 22));
    EXPECT_FALSE(Dark(box, 40, 22));
    PaintCrs(box, 90);
    EXPECT_TRUE(Dark(box, 37, 21));    // tip to the right
    EXPECT_FALSE(Dark(box, 22, 4));
    EXPECT_FALSE(Dark(box, 22, 40));
}

TEST(WpPanelDrawing, CrossTrackBarGrowsToHalfTheBoxAtTheLimit) {
    QImage bar(100, 10, QImage::Format_RGB32);
    // The middle line (x 50) is drawn in the window text, which some schemes give the bar's colour too:
    // it is not counted as bar.
    const auto barPixels = [&] {
        int n = 0;
        for (int x = 0; x < 100; ++x)
            if (x != 50 && bar.pixel(x, 5) == CrossTrackBarColour().rgb()) ++n;
        return n;
    };
    paintXTE(bar, 0.05, 10);   // half the limit
    EXPECT_EQ(barPixels(), 25);
    EXPECT_EQ(bar.pixel(30, 5), CrossTrackBarColour().rgb());   // starboard of track: bar to the left
    paintXTE(bar, 0.3, 10);    // three times the limit: never beyond half
    EXPECT_EQ(barPixels(), 50);
    paintXTE(bar, -0.3, 10);
    EXPECT_EQ(barPixels(), 49);   // to the right of the middle line
    EXPECT_EQ(bar.pixel(50, 5), QGuiApplication::palette().color(QPalette::WindowText).rgb());
    paintXTE(bar, 0.02, 0);    // no limit: half the box
    EXPECT_EQ(barPixels(), 50);
}

TEST(WpPanelWidget, ShowsTheMonitorTexts) {
    WpPanel panel;
    WpPanelTexts t;
    t.routeName = "Harbour approach";
    t.btnWpEta = "wp 3";
    t.txXTE = "556";
    t.txXTEXnm = "m";
    panel.Show(t);
    const auto* name = panel.findChild<QLabel*>("pnRouteName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "Harbour approach");
    EXPECT_EQ(panel.shown().txXTE, "556");
}

// In the data column's width the course to steer is shown whole, the waypoint buttons' row included.
TEST(WpPanelWidget, TheCourseToSteerFitsTheColumnWidth) {
    WpPanel panel;
    WpPanelTexts t;
    t.ctsCaption = "To WOL 2";
    t.txCTS = "090.0\u00b0";
    panel.Show(t);
    panel.resize(260, panel.sizeHint().height());
    panel.show();
    QApplication::processEvents();
    const QLabel* cts = nullptr;
    for (const QLabel* l : panel.findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("To WOL 2"))) cts = l;
    ASSERT_NE(cts, nullptr);
    EXPECT_GE(cts->width(), cts->sizeHint().width()) << cts->text().toStdString();
}

// The enlarged content shows the course to steer, next course, rate of turn, time to go and cross-track
// distance of the same texts; a click on the panel or a label asks for the switch.
TEST(WpPanelWidget, TheEnlargedContentShowsTheSteeringValuesInLargeFigures) {
    WpPanel panel;
    int clicks = 0;
    panel.onPanelClick = [&] { ++clicks; };
    WpPanelTexts t;
    t.ctsCaption = "To WOL 2 ";
    t.txCTS = "090.0\u00b0";
    t.txCTS2X = "135\u00b0";
    t.txROT = "12";
    t.txTTG = "00:14";
    t.txXTE = "556";
    t.txXTEXnm = "m";
    panel.Show(t);
    panel.ShowEnlarged(true);
    panel.show();
    ASSERT_TRUE(panel.Enlarged());
    const auto text = [&](const char* name) {
        const auto* l = panel.pnWpCtsX->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text().toStdString() : std::string("(none)");
    };
    EXPECT_EQ(text("boxCTSX"), "To WOL 2 ");
    EXPECT_EQ(text("txCTSX"), "090.0\u00b0");
    EXPECT_EQ(text("txCTS2X"), "135\u00b0");
    EXPECT_EQ(text("txROT"), "12");
    EXPECT_EQ(text("txTTGX"), "00:14");
    EXPECT_EQ(text("txXTEX"), "556");
    EXPECT_EQ(text("txXTEXnm"), "m");
    EXPECT_GT(panel.pnWpCtsX->findChild<QLabel*>("txCTSX")->font().pointSize(), panel.txWpEta->font().pointSize());
    QTest::mouseClick(panel.pnWpCtsX->findChild<QLabel*>("txTTGX"), Qt::LeftButton);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks, 2);
    // A button takes its own click.
    panel.btnPositionX->click();
    EXPECT_EQ(clicks, 2);
    panel.ShowEnlarged(false);
    EXPECT_FALSE(panel.pnWpCtsX->isVisible());
    EXPECT_TRUE(panel.pnWpCts->isVisible());
}

}  // namespace
}  // namespace orveld
