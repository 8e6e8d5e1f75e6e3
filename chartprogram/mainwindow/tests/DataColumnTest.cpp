// The data column of the main window: the enlarged depth, wind and drift panels open one at a time from
// their buttons and close back to the normal ones, the wind and drift panels follow their sensors, the
// cursor panels cycle and show the cursor's position, bearing and distance in the chosen units, and the
// form's own mouse move reaches the chart relative to the chart box. No two shown panels ever overlap.
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/mainwindow/BearingPanels.h"
#include "chartprogram/mainwindow/CursorPanels.h"
#include "chartprogram/mainwindow/RouteCrossPanels.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/common/NavFormat.h"
#include "platform/geodesy/GeoPoint.h"
#include "platform/os/MessageBox.h"
#include "platform/os/TextCodec.h"
#include "testing/TempProgramFolder.h"
#include "testing/WholeMinutePositions.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace orveld::mainwindowtest {
namespace {

class DataColumnTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        resetProgramState();
        std::filesystem::current_path(m_cwd);
    }
    // Wind (slot 13) and drift (course 2, heading 4 and log 6) deliver.
    static void windAndDrift() {
        for (int slot : {2, 4, 6, 13}) sensorTimeouts().store(slot, 30);
    }
    static std::vector<std::string> shownOf(DataPanelWidget* d) {
        std::vector<std::string> out;
        for (QWidget* w : {d->DepthPanel, d->DepthPanelX, d->WindPanel, d->WindPanelX, d->DriftPanel, d->DriftPanelX})
            if (!w->isHidden()) out.push_back(w->objectName().toStdString());
        return out;
    }
    // A 1080-line screen with a monitored route's panels in the column as well.
    static void showFullColumn(TForm1& form) {
        form.resize(1920, 1080);
        form.show();
        for (const char* name : {"WpPanel", "ApPanel", "Notice"})
            if (auto* w = form.MainPanel->findChild<QWidget*>(QString::fromLatin1(name))) w->show();
    }

    testing::TempProgramFolder home;

private:
    std::filesystem::path m_cwd;
};

using Shown = std::vector<std::string>;

TEST_F(DataColumnTest, EachButtonOpensItsEnlargedPanelAloneAndTheUpButtonsCloseIt) {
    windAndDrift();
    TForm1 form;
    showFullColumn(form);
    DataPanelWidget* d = form.dataPanelWidget;
    EXPECT_EQ(shownOf(d), (Shown{"DepthPanel", "WindPanel", "DriftPanel"}));
    struct Case {
        QToolButton* open;
        QToolButton* close;
        Shown shown;
    };
    const Case cases[] = {
        {d->btnDepthDn, d->btnDepthUp, {"DepthPanelX", "WindPanel", "DriftPanel"}},
        {d->btnWindDn, d->btnWindUp, {"DepthPanel", "WindPanelX", "DriftPanel"}},
        {d->btnDriftDn, d->btnDriftUp, {"DepthPanel", "WindPanel", "DriftPanelX"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open->objectName().toStdString());
        requestFlags().OverviewFitPending = false;
        c.open->click();
        EXPECT_EQ(shownOf(d), c.shown);
        EXPECT_TRUE(requestFlags().OverviewFitPending);
        ExpectShownChildrenApart(d);
        ExpectShownChildrenApart(form.MainPanel);
        // The panel opened is whole in view, even when the full column makes the data panels scroll.
        for (QWidget* large : {d->DepthPanelX, d->WindPanelX, d->DriftPanelX})
            if (large->isVisible()) {
                EXPECT_EQ(large->height(), 166);
                EXPECT_EQ(large->visibleRegion().boundingRect().height(), 166);
            }
        EXPECT_GE(form.MiniPanel->height(), 48);
        c.close->click();
        EXPECT_EQ(shownOf(d), (Shown{"DepthPanel", "WindPanel", "DriftPanel"}));
    }
    // Opening another closes the one open: only one enlarged panel at a time.
    d->btnDepthDn->click();
    d->btnDriftDn->click();
    EXPECT_EQ(shownOf(d), (Shown{"DepthPanel", "WindPanel", "DriftPanelX"}));
}

// When the column is short of room the data panels scroll before the overview falls below a usable
// height; only a column too short for both lets the overview go down to its least strip. Whatever the
// height, no panel overlaps another or hangs below the column, and every data panel can be scrolled to.
TEST_F(DataColumnTest, TheOverviewKeepsAUsableHeightWhileTheDataPanelsScroll) {
    struct Case {
        const char* what;
        int height;
        bool routePanels;
        int overviewAtLeast;
        bool scrolls;
    };
    const Case cases[] = {
        {"1080 lines, no route", 1080, false, 120, false},
        {"1080 lines with the waypoint panel, autopilot and notice", 1080, true, 120, true},
        {"768 lines with them: both give way", 768, true, 48, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm1 form;
        form.resize(1920, c.height);
        form.show();
        for (const char* name : {"WpPanel", "ApPanel", "Notice"})
            if (auto* w = form.MainPanel->findChild<QWidget*>(QString::fromLatin1(name))) w->setVisible(c.routePanels);
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            form.MainPanel->layout()->activate();
        }
        auto* scroll = form.MainPanel->findChild<QScrollArea*>(QStringLiteral("DataPanelScroll"));
        ASSERT_NE(scroll, nullptr);
        EXPECT_GE(form.MiniPanel->height(), c.overviewAtLeast);
        EXPECT_LE(form.MiniPanel->height(), 400);
        EXPECT_GE(scroll->height(), 120) << "the data panels keep at least a strip";
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.scrolls);
        ExpectShownChildrenApart(form.MainPanel);
        for (QObject* o : form.MainPanel->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && !w->isWindow())
                EXPECT_LE(w->geometry().bottom(), form.MainPanel->height()) << w->objectName().toStdString();
        // Scrolled to its end, the last data panel is whole in view.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
        QWidget* last = nullptr;
        for (QObject* o : form.dataPanelWidget->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && (!last || w->geometry().bottom() > last->geometry().bottom()))
                last = w;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->visibleRegion().boundingRect().height(), last->height()) << last->objectName().toStdString();
    }
}

// The own ship's values of a voyage stand whole inside the column beside its scroll bar: "9 sats" and the
// COG and SOG references were cut at the right edge once the route panels made the column scroll.
TEST_F(DataColumnTest, TheShipsValuesStandInsideTheColumnBesideItsScrollBar) {
    TForm1 form;
    form.resize(1920, 1080);
    form.show();
    for (const char* name : {"WpPanel", "ApPanel", "Notice"})
        if (auto* w = form.MainPanel->findChild<QWidget*>(QString::fromLatin1(name))) w->show();
    const std::pair<const char*, const char*> values[] = {
        {"TimeDateLabel", "17.12.26"}, {"txLat", " 32\u00b0 29.099' S"}, {"txLon", "061\u00b0 05.247' E"}, {"txGPS", "GPS"},
        {"txSats", "9 sats"},          {"txCOG", "090.0 \u00b0"},        {"txCOGref", "T"},                   {"txSOG", "10.0"},
        {"txSOGref", "W"},             {"txHDT", "087.0 \u00b0"},        {"txSTW", "9.6"}};
    for (const auto& [name, text] : values) {
        auto* l = form.dataPanelWidget->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(l, nullptr) << name;
        l->setText(QString::fromUtf8(text));
    }
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        form.MainPanel->layout()->activate();
    }
    auto* scroll = form.MainPanel->findChild<QScrollArea*>(QStringLiteral("DataPanelScroll"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the column scrolls";
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    for (const auto& [name, text] : values) {
        const auto* l = form.dataPanelWidget->findChild<QLabel*>(QString::fromLatin1(name));
        const int right = l->mapTo(scroll->viewport(), QPoint(l->width() - 1, 0)).x();
        EXPECT_LT(right, scroll->viewport()->width()) << name;
    }
}

// The column's arrangement depends on its size and on what it shows, not on what it showed before: a data
// panel that comes or goes while the window stands (a sensor found or lost) leaves the column as a window
// opened with the panels of that moment has it. Otherwise the data panels kept a scroll bar they no longer
// need, or the overview a strip of the height it had. Nor does a read-out's text set the column's width: a
// long cursor position made the data panels wider than the column, their right edge under the scroll bar.
TEST_F(DataColumnTest, TheColumnIsLaidOutAsAWindowOpenedWithThePanelsOfTheMoment) {
    struct Case {
        const char* what;
        int height;
        bool routePanels;
        bool driftBefore, driftAfter;
    };
    const Case cases[] = {
        {"1080 lines, the drift panel comes", 1080, false, false, true},
        {"1080 lines, the drift panel goes", 1080, false, true, false},
        {"1080 lines with the route panels, the drift panel comes", 1080, true, false, true},
        {"900 lines with the route panels, the drift panel goes", 900, true, true, false},
    };
    struct Column {
        int data, overview;
        bool scrolls;
        int panelsWidth, viewWidth;
    };
    const auto open = [](TForm1& form, const Case& c, bool drift) {
        form.resize(1920, c.height);
        form.dataPanelWidget->DriftPanel->setVisible(drift);
        form.show();
        for (const char* name : {"WpPanel", "ApPanel", "Notice"})
            if (auto* w = form.MainPanel->findChild<QWidget*>(QString::fromLatin1(name))) w->setVisible(c.routePanels);
    };
    // As the 100 ms tick leaves it: events served, the column's layout activated.
    const auto settled = [](TForm1& form) {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            form.MainPanel->layout()->activate();
        }
        auto* scroll = form.MainPanel->findChild<QScrollArea*>(QStringLiteral("DataPanelScroll"));
        return Column{scroll->height(), form.MiniPanel->height(), scroll->verticalScrollBar()->maximum() > 0,
                      scroll->widget()->width(), scroll->viewport()->width()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Column fresh{};
        {
            TForm1 form;
            open(form, c, c.driftAfter);
            fresh = settled(form);
        }
        TForm1 form;
        open(form, c, c.driftBefore);
        (void)settled(form);
        form.dataPanelWidget->DriftPanel->setVisible(c.driftAfter);
        // The pointer over a western longitude of three figures: the widest position the cursor read-out shows.
        chartInputState().CursorPos = GeoPoint{static_cast<std::int32_t>(-123.76 * kNrmPerDegree),
                                               static_cast<std::int32_t>(-54.5 * kNrmPerDegree)};
        chartInputState().CursorPosValid = true;
        form.ShowCursorReadout();
        ASSERT_TRUE(form.dataPanelWidget->cursorPanels->txCursLon->text().endsWith(QLatin1Char('W')));
        const Column now = settled(form);
        for (const QLabel* l : {form.dataPanelWidget->cursorPanels->txCursLat, form.dataPanelWidget->cursorPanels->txCursLon}) {
            ASSERT_TRUE(l->isVisible());
            EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text()))
                << "the whole position is readable: " << l->text().toStdString();
        }
        EXPECT_EQ(now.scrolls, fresh.scrolls);
        EXPECT_EQ(now.data, fresh.data);
        EXPECT_EQ(now.overview, fresh.overview);
        EXPECT_EQ(now.viewWidth, fresh.viewWidth);
        EXPECT_EQ(now.panelsWidth, now.viewWidth) << "the panels fill the column's width, none stands under the scroll bar";
        ExpectShownChildrenApart(form.MainPanel);
    }
}

TEST_F(DataColumnTest, AClickOnTheOwnShipPanelShowsTheEnlargedOneInItsPlaceAndBack) {
    TForm1 form;
    showFullColumn(form);
    DataPanelWidget* d = form.dataPanelWidget;
    DataPanels& p = dataPanels();
    p.set(p.txCOGX, "123.4 \xB0");
    p.set(p.txSOGX, "11.5");
    p.set(p.txHDTX, "120.0 \xB0");
    d->refresh(p);
    EXPECT_TRUE(d->GpsPanel->isVisible());
    EXPECT_FALSE(d->GpsPanelX->isVisible());
    // Clicks on the panel, a value and a caption of either panel switch it (each one click).
    QWidget* targets[] = {d->label("txLat"), d->label("txCOGX"), d->GpsPanel, d->GpsPanelX};
    bool enlarged = false;
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->objectName().toStdString());
        ASSERT_TRUE(target->isVisible());
        requestFlags().OverviewFitPending = false;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
        enlarged = !enlarged;
        EXPECT_EQ(bearingToolState().GpsPanelXVisible, enlarged);
        EXPECT_EQ(d->GpsPanelX->isVisible(), enlarged);
        EXPECT_EQ(d->GpsPanel->isVisible(), !enlarged);
        EXPECT_TRUE(requestFlags().OverviewFitPending);   // the column was arranged again
        ExpectShownChildrenApart(d);
        ExpectShownChildrenApart(d->GpsPanelX);
        ExpectShownChildrenApart(form.MainPanel);
        if (enlarged) {
            EXPECT_EQ(d->label("txCOGX")->text().toStdString(), os::toQString("123.4 \xB0").toStdString());
            EXPECT_EQ(d->label("txSOGX")->text().toStdString(), "11.5");
            // The cursor panel still stands below the own-ship values.
            EXPECT_GE(d->cursorPanels->CursPanel->geometry().top(), d->GpsPanelX->geometry().bottom());
        }
    }
    // The right button does not switch.
    QTest::mouseClick(d->label("txLat"), Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_FALSE(bearingToolState().GpsPanelXVisible);
}

TEST_F(DataColumnTest, TheEnlargedPanelsShowTheDepthAndTheDriftCompass) {
    windAndDrift();
    TForm1 form;
    form.show();
    DataPanels& p = dataPanels();
    p.set(p.txDpt, "12.4");
    p.sDrift = DriftCompass{1.5, 30, 200};
    form.dataPanelWidget->refresh(p);
    EXPECT_EQ(form.dataPanelWidget->txDptX->text(), QStringLiteral("12.4"));
    EXPECT_DOUBLE_EQ(form.dataPanelWidget->sDrift->drift(), 1.5);
    EXPECT_DOUBLE_EQ(form.dataPanelWidget->sDrift->heading(), 30);
    EXPECT_DOUBLE_EQ(form.dataPanelWidget->sDrift->set(), 200);
}

// The wind panel needs the wind sensor, the drift panel course, heading and log together; the 10 s tick and
// the editing steps arrange the column, and a lost sensor closes its enlarged panel.
TEST_F(DataColumnTest, WindAndDriftPanelsFollowTheirSensors) {
    TForm1 form;
    form.show();
    DataPanelWidget* d = form.dataPanelWidget;
    EXPECT_EQ(shownOf(d), (Shown{"DepthPanel"}));
    // Course and heading without the log: no drift.
    sensorTimeouts().store(3, 30);
    sensorTimeouts().store(5, 30);
    form.secondaryTimers().hooks().ArrangeDataPanels();
    EXPECT_EQ(shownOf(d), (Shown{"DepthPanel"}));
    sensorTimeouts().store(6, 30);
    sensorTimeouts().store(13, 30);
    ASSERT_NE(form.symbolBars(), nullptr);
    static_cast<ObjectEditingHost*>(form.symbolBars())->ArrangeDataPanels();
    EXPECT_EQ(shownOf(d), (Shown{"DepthPanel", "WindPanel", "DriftPanel"}));
    d->btnDriftDn->click();
    EXPECT_EQ(shownOf(d), (Shown{"DepthPanel", "WindPanel", "DriftPanelX"}));
    // The log stops: the next arrangement closes the drift panels; the depth panel always stays.
    sensorTimeouts().store(6, 0);
    form.ArrangeDataPanels(0);
    EXPECT_EQ(shownOf(d), (Shown{"DepthPanel", "WindPanel"}));
    d->btnDepthDn->click();
    EXPECT_EQ(shownOf(d), (Shown{"DepthPanelX", "WindPanel"}));
}

TEST_F(DataColumnTest, ACursorPanelClickShowsTheNextPanelInTheColumn) {
    TForm1 form;
    showFullColumn(form);
    CursorPanels* c = form.dataPanelWidget->cursorPanels;
    EXPECT_EQ(c->ShownVariant(), 0);
    EXPECT_TRUE(c->CursPanel->isVisible());
    // A click on a panel or on one of its labels; the cycle goes round to the first panel.
    QWidget* targets[] = {c->CursPanel, c->txCursLatB, c->CursPanelX, c->CursPanelY};
    const int next[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QTest::mouseClick(targets[i], Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(c->ShownVariant(), next[i]);
        EXPECT_EQ(bearingToolState().CursPanelVariant, next[i]);
        int shown = 0;
        for (QFrame* f : {c->CursPanel, c->CursPanelB, c->CursPanelX, c->CursPanelY}) shown += f->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        ExpectShownChildrenApart(form.dataPanelWidget);
        ExpectShownChildrenApart(form.MainPanel);
    }
    // A unit button takes its own click: the panel stays.
    c->btnBrgNm[0]->click();
    EXPECT_EQ(c->ShownVariant(), 0);
}

// Below the own-ship values the column stacks the cursor panel, the bearing panel with its bevel, the route
// panel with its bevel, then depth, wind and drift; a panel that goes gives its room to the ones below.
TEST_F(DataColumnTest, BearingAndRoutePanelsStandBetweenTheCursorPanelAndTheDepthPanel) {
    windAndDrift();
    TForm1 form;
    showFullColumn(form);
    DataPanelWidget* d = form.dataPanelWidget;
    ASSERT_NE(form.BrgPanel, nullptr);
    ASSERT_NE(form.EblBevel, nullptr);
    for (QWidget* w : {static_cast<QWidget*>(form.BrgPanel), static_cast<QWidget*>(form.EblBevel),
                       static_cast<QWidget*>(form.RoutePanel), static_cast<QWidget*>(form.RouteBevel)})
        EXPECT_EQ(w->parentWidget(), d) << w->objectName().toStdString();
    EXPECT_FALSE(form.BrgPanel->isVisible());
    EXPECT_FALSE(form.EblBevel->isVisible());

    const auto settle = [&] {
        QApplication::processEvents();
        d->layout()->activate();
    };
    // The panels shown, top to bottom: each starts below the one before.
    const auto expectOrder = [&](const std::vector<QWidget*>& order) {
        settle();
        for (QWidget* w : order) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        for (std::size_t i = 1; i < order.size(); ++i)
            EXPECT_GT(order[i]->geometry().top(), order[i - 1]->geometry().bottom())
                << order[i]->objectName().toStdString() << " not below " << order[i - 1]->objectName().toStdString();
        ExpectShownChildrenApart(d);
        ExpectShownChildrenApart(form.MainPanel);
    };
    QWidget* cursor = d->cursorPanels->CursPanel;

    // The bearing tool on and a route being placed.
    form.toolButton("BearingBtn")->click();
    ASSERT_TRUE(bearingToolState().BearingBtn);
    form.ShowRoutePanel(true);
    EXPECT_TRUE(form.EblBevel->isVisible());
    EXPECT_TRUE(form.RouteBevel->isVisible());
    expectOrder({d->GpsPanel, cursor, form.BrgPanel, form.EblBevel, form.RoutePanel, form.RouteBevel, d->DepthPanel,
                 d->WindPanel, d->DriftPanel});

    // The variant with the typed bearing and range is taller: what follows moves down with it.
    const int routeTop = form.RoutePanel->geometry().top();
    QTest::mouseClick(form.BrgPanel->caption, Qt::LeftButton);
    QTest::mouseClick(form.BrgPanel->caption, Qt::LeftButton);
    ASSERT_EQ(form.BrgPanel->objectName(), QStringLiteral("BrgPanelY"));
    expectOrder({cursor, form.BrgPanel, form.EblBevel, form.RoutePanel, form.RouteBevel, d->DepthPanel});
    EXPECT_GT(form.RoutePanel->geometry().top(), routeTop);
    // The full column still fits its height: the overview keeps its least room, nothing hangs below.
    EXPECT_GE(form.MiniPanel->height(), 48);
    for (QObject* o : form.MainPanel->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && !w->isWindow())
            EXPECT_LE(w->geometry().bottom(), form.MainPanel->height()) << w->objectName().toStdString();

    // The bearing tool off: its panel and bevel go, the route panel follows the cursor panel.
    form.toolButton("BearingBtn")->click();
    EXPECT_FALSE(form.BrgPanel->isVisible());
    EXPECT_FALSE(form.EblBevel->isVisible());
    expectOrder({cursor, form.RoutePanel, form.RouteBevel, d->DepthPanel});

    // The route placed: the depth panel follows the cursor panel again.
    form.ShowRoutePanel(false);
    EXPECT_FALSE(form.RoutePanel->isVisible());
    EXPECT_FALSE(form.RouteBevel->isVisible());
    expectOrder({cursor, d->DepthPanel, d->WindPanel});
}

TEST_F(DataColumnTest, AWesternCursorLongitudeStandsSevenPixelsFurtherRightOnce) {
    TForm1 form;
    form.show();
    CursorPanels* c = form.dataPanelWidget->cursorPanels;
    const int left = c->txCursLon->contentsMargins().left();
    const struct {
        double lonDeg;
        int shift;
    } moves[] = {{3.5, 0}, {-4.25, 7}, {-5.0, 7}, {0.5, 0}, {1.0, 0}, {-0.1, 7}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.lonDeg);
        chartInputState().CursorPos = GeoPoint{static_cast<std::int32_t>(m.lonDeg * kNrmPerDegree),
                                               static_cast<std::int32_t>(54.0 * kNrmPerDegree)};
        chartInputState().CursorPosValid = true;
        form.ShowCursorReadout();
        EXPECT_EQ(c->txCursLon->contentsMargins().left(), left + m.shift);
        EXPECT_EQ(c->txCursLon->text().endsWith(QLatin1Char('W')), m.shift != 0) << c->txCursLon->text().toStdString();
    }
}

// The read-outs over a real chart: the pointer's position, and bearing and distance from own ship in the
// chosen units; a unit switch blanks them until the next move.
class CursorReadoutTest : public ChartWindowTest {};

TEST_F(CursorReadoutTest, APointerOnAWholeMinuteIsShownOnThatMinute) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    mainWindowState().SystemReady = true;
    CursorPanels* panels = form.dataPanelWidget->cursorPanels;
    ASSERT_NE(form.pnCursor, nullptr);
    for (const test::WholeMinutePosition& c : test::kWholeMinutePositions) {
        chartInputState().CursorPos = GeoPoint{c.engineUnits(), c.latitude ? c.engineUnits() : 0};
        chartInputState().CursorPosValid = true;
        form.ShowCursorReadout();
        char lat[kLatLonTextSize];
        char lon[kLatLonTextSize];
        const QString latText = os::toQString(FormatLatLon(c.latitude ? c.recordUnits() : 0, lat, false)).trimmed();
        const QString lonText = os::toQString(FormatLatLon(c.recordUnits(), lon, true)).trimmed();
        EXPECT_EQ(panels->txCursLat->text(), latText) << c.name;
        EXPECT_EQ(panels->txCursLon->text(), lonText) << c.name;
        EXPECT_TRUE(form.pnCursor->text().startsWith(latText + QStringLiteral("  ") + lonText)) << c.name;
    }
}

TEST_F(CursorReadoutTest, CursorPanelsShowThePointersPositionBearingAndDistance) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    mainWindowState().SystemReady = true;
    CursorPanels* c = form.dataPanelWidget->cursorPanels;
    // The pointer's move fills the position.
    QTest::mouseMove(form.MapPanel, QPoint(420, 300));
    const GeoPoint cursor = chartInputState().CursorPos;
    char lat[kLatLonTextSize];
    char lon[kLatLonTextSize];
    FormatLatLon(engineToRecordUnits(cursor.y), lat, false);
    FormatLatLon(engineToRecordUnits(cursor.x), lon, true);
    EXPECT_EQ(c->txCursLat->text(), os::toQString(lat).trimmed());
    EXPECT_EQ(c->txCursLon->text(), os::toQString(lon).trimmed());
    EXPECT_EQ(c->txCursLatB->text(), c->txCursLat->text());
    EXPECT_EQ(c->txCursLonB->text(), c->txCursLon->text());

    // Own ship 2 NM due west of the pointer (same latitude): the read-out (what a move runs) gives 090.0 deg
    // and 2.00 NM in every panel. (Chart positions, not screen points: a late picture may move the view.)
    MainWindowState& w = mainWindowState();
    const double latRad = cursor.y / kNrmPerDegree * M_PI / 180.0;
    w.own.OwnShipPos = GeoPoint{static_cast<std::int32_t>(std::lround(cursor.x - 2.0 / 60.0 / std::cos(latRad) * kNrmPerDegree)),
                                cursor.y};
    w.PositionValid = true;
    form.ShowCursorReadout();
    for (QLabel* b : c->txCursBrg) EXPECT_NEAR(b->text().left(5).toDouble(), 90.0, 0.15) << b->objectName().toStdString();
    for (QToolButton* u : c->btnBrgNm) EXPECT_EQ(u->text(), QStringLiteral("NM"));
    for (QLabel* l : c->txCursDst) EXPECT_NEAR(l->text().toDouble(), 2.0, 0.02) << l->objectName().toStdString();

    // Metres: every distance blanks and every unit button changes; the next read-out is in metres or km.
    c->btnBrgNm[2]->click();
    for (QLabel* l : c->txCursDst) EXPECT_EQ(l->text(), QStringLiteral("---"));
    for (QToolButton* u : c->btnBrgNm) EXPECT_EQ(u->text(), QStringLiteral("m"));
    form.ShowCursorReadout();
    const QString unit = c->btnBrgNm[0]->text();
    ASSERT_TRUE(unit == QStringLiteral("m") || unit == QStringLiteral("km")) << unit.toStdString();
    const double metres = c->txCursDst[3]->text().toDouble() * (unit == QStringLiteral("km") ? 1000.0 : 1.0);
    EXPECT_NEAR(metres, 3704.0, 40.0);

    // Relative bearings need a heading: without one the switch stays on true.
    ownShipState().heading = 0;
    c->btnBrgTrue[0]->click();
    for (QToolButton* t : c->btnBrgTrue) EXPECT_EQ(t->text(), QStringLiteral("T"));
    ownShipState().heading = 40;
    c->btnBrgTrue[1]->click();
    for (QToolButton* t : c->btnBrgTrue) EXPECT_EQ(t->text(), QStringLiteral("R"));
    for (QLabel* b : c->txCursBrg) EXPECT_EQ(b->text(), QStringLiteral("---"));
    form.ShowCursorReadout();
    EXPECT_NEAR(c->txCursBrg[1]->text().left(5).toDouble(), 50.0, 0.15) << c->txCursBrg[1]->text().toStdString();
    form.ExitExecute();
}

// Found 2026-12: before the pointer had been over the chart the read-outs showed 00 00.000'N 000 00.000'E
// with a bearing and a range to it, and a lost own-ship position left the last bearing and range standing.
// Without a position under the pointer nothing is shown; without own ship's, no bearing and no range.
TEST_F(CursorReadoutTest, NoPositionBearingOrRangeIsShownWhenThereIsNone) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    mainWindowState().SystemReady = true;
    CursorPanels* c = form.dataPanelWidget->cursorPanels;
    MainWindowState& w = mainWindowState();
    GeoPoint ship;
    ASSERT_TRUE(form.g_map()->ScreenToGeoPoint(QPoint(200, 200), &ship));
    w.own.OwnShipPos = ship;
    w.PositionValid = true;
    const auto shows = [&](QLabel* const* labels, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            if (!labels[i]->text().isEmpty()) return true;
        return false;
    };
    QLabel* const positions[] = {c->txCursLat, c->txCursLon, c->txCursLatB, c->txCursLonB};
    struct Case {
        const char* what;
        bool moveOverChart;
        bool ownShipPosition;
        bool position, bearingAndRange;
    };
    const Case cases[] = {
        {"before the pointer was over the chart", false, true, false, false},
        {"pointer over the chart", true, true, true, true},
        {"own ship without a position", true, false, true, false},
        {"own ship's position back", true, true, true, true},
    };
    int x = 400;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        w.PositionValid = k.ownShipPosition;
        if (k.moveOverChart) QTest::mouseMove(form.MapPanel, QPoint(x += 7, 300));
        form.ShowCursorReadout();
        EXPECT_EQ(shows(positions, 4), k.position);
        EXPECT_EQ(shows(c->txCursBrg.data(), c->txCursBrg.size()), k.bearingAndRange);
        EXPECT_EQ(shows(c->txCursDst.data(), c->txCursDst.size()), k.bearingAndRange);
        EXPECT_EQ(form.pnCursor->text().isEmpty(), !k.position) << form.pnCursor->text().toStdString();
        EXPECT_EQ(form.pnCursor->text().contains(QStringLiteral("BRG")), k.bearingAndRange) << form.pnCursor->text().toStdString();
    }
    form.ExitExecute();
}

// The form's own area passes its moves to the chart box, made relative to the box.
TEST_F(CursorReadoutTest, TheFormsOwnMouseMoveReachesTheChartRelativeToTheChartBox) {
    TForm1 form;
    ASSERT_TRUE(start(form));
    mainWindowState().SystemReady = true;
    const QPoint box = form.MapPanel->mapTo(&form, QPoint(0, 0));
    form.FormMouseMove(box.x() + 150, box.y() + 90);
    EXPECT_EQ(chartInputState().ChartMouseX, 150);
    EXPECT_EQ(chartInputState().ChartMouseY, 90);
    GeoPoint expected;
    ASSERT_TRUE(form.g_map()->ScreenToGeoPoint(QPoint(150, 90), &expected));
    EXPECT_EQ(chartInputState().CursorPos, expected);

    // A real move over the bare form: hiding the horizontal tool bar leaves its strip to the form.
    QWidget* body = form.centralWidget();
    form.ToolBar1->hide();
    const QPoint bare(200, 10);
    ASSERT_EQ(body->childAt(bare), nullptr);
    const QPoint inForm = body->mapTo(&form, bare);
    QMouseEvent move(QEvent::MouseMove, QPointF(bare), QPointF(body->mapToGlobal(bare)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(body, &move);
    EXPECT_EQ(chartInputState().ChartMouseX, inForm.x() - box.x());
    EXPECT_EQ(chartInputState().ChartMouseY, inForm.y() - box.y());
    // Over a panel of the form the panel's own handling stays: the chart point does not move.
    const QPoint overPanel = form.MainPanel->geometry().center();
    QMouseEvent panelMove(QEvent::MouseMove, QPointF(overPanel), QPointF(body->mapToGlobal(overPanel)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QApplication::sendEvent(body, &panelMove);
    EXPECT_EQ(chartInputState().ChartMouseX, inForm.x() - box.x());
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld::mainwindowtest
