// The windows with tables as a user fills them, with the installation's english.lng: the route editor with a
// route of several legs, the bearing list with rows and the calculator's LOP page with lines placed, the
// weather download page at a harbour scale, the AIO notices window with a notice's details and the danger
// list of a route drafted by C-Routes. In each, every column heading must name what its cells hold (a table
// per window: heading -> the form of its cells: position, course, distance, speed, time ...), and on a
// 1920 x 1080 screen the window is looked over by testing::WindowSweep as the whole-program sweep does, by day
// and at night; the later states are also closed by their close control and by Escape. Besides, no window is
// moved by the main window's layout once it has opened or changed its page.
//
// The states that need data in the program folder before the start (a forecast subscription, the notices
// store, the sea-lane network with charts under the route) have suites of their own, each its own ctest entry.
#include "chartprogram/aio/AioNoticesWindow.h"
#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "chartprogram/aio/DavodoAIOLayerRenderer.h"
#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/aio/DavodoAIOWorkspaceProvider.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/links/CRoutesManager.h"
#include "chartprogram/links/TCRoutesDlg.h"
#include "chartprogram/mainwindow/AioNoticesWiring.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/PlanningLinksWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/WeatherWiring.h"
#include "chartprogram/mainwindow/WindowClosing.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherRequestSetup.h"
#include "chartprogram/weatherdownload/WeatherDLManager.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/dcam/DcamFiles.h"
#include "platform/dcam/DcamProducts.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/os/Registry.h"
#include "testing/AioFixtures.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/NavToolsWiring.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/tools/BearingList.h"
#include "chartprogram/tools/TBrgList.h"
#include "chartprogram/tools/TMarCalc.h"
#include "chartprogram/userobjects/RouteTiming.h"
#include "chartprogram/userobjects/TWpDlg.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/TextCodec.h"
#include "testing/WindowSweep.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace orveld {
namespace {

using namespace mainwindowtest;
namespace fs = std::filesystem;

// ---- the form of a cell -------------------------------------------------------------------------------------

struct CellForm {
    const char* name;
    const char* pattern;   // the whole cell, blanks around it left out
};

constexpr CellForm kInteger{"a number", R"(\d+)"};
constexpr CellForm kLatitude{"a latitude", R"(\d{1,2}° ?\d{2}\.\d{3}' ?[NS])"};
constexpr CellForm kLongitude{"a longitude", R"(\d{3}° ?\d{2}\.\d{3}' ?[EW])"};
constexpr CellForm kCourse{"a course", R"(\d{3}\.\d ?°)"};
constexpr CellForm kDistance{"a distance", R"(\d+\.\d+ NM)"};
constexpr CellForm kSpeed{"a speed", R"(\d+\.\d+ kn)"};
constexpr CellForm kRateOfTurn{"a rate of turn", R"(\d+°/min)"};
constexpr CellForm kMinutes{"minutes", R"(\d+ min)"};
// Day and time of day ("17.  10:30", "17/12 10:30") or the time of day alone.
constexpr CellForm kTime{"a time", R"((\d{2}(\.  |/\d{2} ))?\d{2}:\d{2})"};
constexpr CellForm kAge{"an age", R"(\d+:\d{2})"};
constexpr CellForm kCourseOrDistance{"a course or a distance", R"(\d{3}\.\d ?°|\d+\.\d+ NM)"};
constexpr CellForm kMark{"a mark", R"(X|\*)"};
constexpr CellForm kAnyText{"any text", R"(.*)"};
constexpr CellForm kCross{"the mark X", R"(X)"};
// "T 123/24 Wreck": the notice's kind, its number/year and its name.
constexpr CellForm kNoticeName{"a notice's name", R"((T|P|EP) \d+/\d{2} .+)"};
// Words of a notice that are neither its name nor a lone mark.
constexpr CellForm kNoticeText{"a text, no notice's name and no mark", R"((?!(T|P|EP) \d+/\d{2} )(?!X$).+)"};
// "1 =  Wreck": the leg, = for a leg or + for a turn, then the object's class or the failed check's marker.
constexpr CellForm kDangerObject{"a leg and an object", R"(\d+ [=+]  \S.*)"};
// A depth or clearance in metres, or a range of them.
constexpr CellForm kDepth{"a depth", R"(-?\d+(\.\d+)?( to -?\d+(\.\d+)?)?)"};
constexpr CellForm kChartName{"a chart's name", R"([A-Za-z][A-Za-z0-9_+() -]*)"};

struct Heading {
    const char* text;   // as the language file gives it
    CellForm form;
};

// A table's columns as the window shows them: the heading's text and the texts of its cells.
struct Column {
    QString heading;
    std::vector<QString> cells;
};

// Every heading must be one the table knows and every cell under it (other than empty and "---", the marks of
// no value) of the form that heading names.
std::vector<std::string> headingFaults(const std::string& window, const std::vector<Column>& columns, const std::vector<Heading>& table) {
    std::vector<std::string> faults;
    for (const Column& c : columns) {
        const std::string heading = c.heading.trimmed().toStdString();
        const Heading* known = nullptr;
        for (const Heading& h : table)
            if (heading == h.text) known = &h;
        if (!known) {
            faults.push_back(window + ": the heading \"" + heading + "\" names nothing the table knows");
            continue;
        }
        const QRegularExpression form(QStringLiteral("^(?:%1)$").arg(QString::fromUtf8(known->form.pattern)));
        for (const QString& cell : c.cells) {
            const QString text = cell.trimmed();
            if (text.isEmpty() || text == QStringLiteral("---")) continue;
            if (!form.match(text).hasMatch())
                faults.push_back(window + ": under \"" + heading + "\" (" + known->form.name + ") stands \"" + text.toStdString() + "\"");
        }
    }
    return faults;
}

std::string lines(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += "\n  " + s;
    return out;
}

// The check itself: a distance under a latitude heading and an unknown heading are found, the marks of no
// value are not.
TEST(HeadingCheck, FindsAValueUnderAnotherThingsHeading) {
    const std::vector<Heading> table{{"Lat.", kLatitude}, {"Dist", kDistance}};
    const std::vector<Column> columns{
        {QStringLiteral("Lat."), {QString::fromUtf8(" 59° 30.000' N"), QStringLiteral("21.4 NM")}},
        {QStringLiteral("Dist"), {QStringLiteral("21.4 NM"), QStringLiteral("---"), QString()}},
        {QStringLiteral("Lon"), {QString::fromUtf8("010° 30.000' E")}},
    };
    const std::vector<std::string> faults = headingFaults("T", columns, table);
    ASSERT_EQ(faults.size(), 2u) << lines(faults);
    EXPECT_EQ(faults[0], "T: under \"Lat.\" (a latitude) stands \"21.4 NM\"");
    EXPECT_EQ(faults[1], "T: the heading \"Lon\" names nothing the table knows");
}

// ---- the windows filled -------------------------------------------------------------------------------------

const std::vector<Heading> kRouteEditorHeadings{
    {"wp", kInteger},        {"GC", kAnyText},      {"Lat.", kLatitude},   {"Lon.", kLongitude},  {"Dist", kDistance},
    {"Course", kCourse},     {"Speed", kSpeed},     {"XTD", kDistance},    {"Radius", kDistance}, {"ROT", kRateOfTurn},
    {"ETA", kTime},          {"Delay", kMinutes},   {"Remarks", kAnyText}, {"", kInteger},   // the icon code, 2 pixels wide
};
const std::vector<Heading> kBearingListHeadings{
    {"", kAnyText}, {"Note", kAnyText}, {"Time", kTime}, {"Brg.", kCourse}, {"LOP", kMark},
};
const std::vector<Heading> kLopPageHeadings{
    {"Set", kMark}, {"Show", kAnyText}, {"Value", kCourseOrDistance}, {"Time", kTime}, {"Age", kAge}, {"Text", kAnyText},
};
const std::vector<Heading> kNoticeListHeadings{
    {"Name", kNoticeName}, {"Description", kNoticeText}, {"Text", kCross}, {"Image", kCross}, {"Source", kNoticeText},
};
const std::vector<Heading> kDangerListHeadings{
    {"Alert object type (Right click: Center)", kDangerObject}, {"Depth", kDepth}, {"Chart", kChartName},
};

// A table widget's columns as shown: each heading with the texts of its cells.
std::vector<Column> columnsOf(const QTableWidget& grid) {
    std::vector<Column> columns;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QTableWidgetItem* title = grid.horizontalHeaderItem(c);
        Column col{title ? title->text() : QString(), {}};
        for (int r = 0; r < grid.rowCount(); ++r) col.cells.push_back(grid.item(r, c) ? grid.item(r, c)->text() : QString());
        columns.push_back(col);
    }
    return columns;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

class FilledWindowsSweepTest : public ProgramWindowsTest {
protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        home.writeFile("english.lng", readFile(std::filesystem::path(ORVELD_DEFAULT_DATA) / "english.lng"));
        prepareProgramFolder();
        if (HasFatalFailure() || IsSkipped()) return;
        form->setGeometry(screen.intersected(QRect(0, 0, 1920, 1080)));
        form->show();
        startUp(*form);
    }
    void TearDown() override {
        resetLopSlotsForTesting();
        ProgramWindowsTest::TearDown();
    }
    // What a state needs in the program folder before the program starts.
    virtual void prepareProgramFolder() {}

    [[nodiscard]] bool bridgeScreen() const { return screen.width() >= 1920 && screen.height() >= 1080; }

    // The scheme chosen and its palette read, as the running program has it a moment later.
    void chooseScheme(int scheme) {
        form->ViewColourScheme(scheme);
        ASSERT_TRUE(testing::waitUntil(
            [&] {
                form->iTimers1Timer1();
                QApplication::processEvents();
                return !requestFlags().PaletteChangePending;
            },
            testing::kPictureWaitMs, "the scheme's palette read"));
    }

    // Looked over by day and at night (the night's bright areas too), as the whole-program sweep looks.
    void sweepByDayAndNight(QWidget* w, const std::string& name) {
        if (!bridgeScreen()) return;
        for (const auto& [scheme, night] : {std::pair{0, false}, std::pair{2, true}}) {
            chooseScheme(scheme);
            if (HasFatalFailure()) return;
            form->LayoutPanels();
            QApplication::processEvents();
            sweep.check(w, name, night ? "night" : "day", night);
        }
        chooseScheme(0);
    }

    // The window closes by the control it shows for it (its own OK or Close, else the close cross the program
    // adds; a window that its tool-bar button opens and closes, by that button), and once open again by Escape.
    static void closesByItsControlAndByEscape(QWidget* w, const std::string& name, QAbstractButton* toolBarButton = nullptr) {
        QApplication::processEvents();
        ASSERT_TRUE(w->isVisible()) << name;
        QAbstractButton* control = toolBarButton;
        if (control == nullptr) control = w->findChild<QToolButton*>(QLatin1String(WindowClosing::kCloseButtonName), Qt::FindDirectChildrenOnly);
        if (control == nullptr || (control != toolBarButton && !control->isVisible())) {
            control = nullptr;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                const QString text = b->text().remove(QLatin1Char('&')).trimmed();
                if (b->window() == w && b->isVisible() &&
                    (text == QStringLiteral("OK") || text == QStringLiteral("Close") || text == QStringLiteral("Cancel") || text == QStringLiteral("Exit")))
                    control = b;
            }
        }
        ASSERT_NE(control, nullptr) << name << ": no control closes it";
        if (control != toolBarButton) {
            EXPECT_TRUE(QRect(QPoint(0, 0), w->size()).contains(QRect(control->mapTo(w, QPoint(0, 0)), control->size())))
                << name << ": the close control lies outside the window";
        }
        control->click();
        QApplication::processEvents();
        EXPECT_FALSE(w->isVisible()) << name << ": still shown after " << control->objectName().toStdString() << " was pressed";
        if (toolBarButton)
            toolBarButton->click();
        else
            w->show();
        ASSERT_TRUE(w->isVisible()) << name << ": not shown again";
        w->activateWindow();
        QApplication::processEvents();
        QWidget* focus = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(focus, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(w->isVisible()) << name << ": still shown after Escape";
        w->hide();
    }

    static void ownShipAt(GeoPoint p) {
        mainWindowState().own.OwnShipPos = p;
        overlayContext().in.own.OwnShipPos = p;
    }

    QRect screen = QGuiApplication::primaryScreen()->geometry();
    testing::WindowSweep sweep{screen, {testing::kToolWindowCloseCross}};
};

TEST_F(FilledWindowsSweepTest, TheRouteEditorWithARouteOfSeveralLegs) {
    R_typ* route = importRoute({"5930.000,N,01030.000,E", "5940.000,N,01040.000,E", "5950.000,N,01020.000,E", "6000.000,N,01030.000,E"});
    ASSERT_NE(route, nullptr);
    route->wp[2].delay = 15;
    form->routeEditing()->btnRouteCalc->trigger();
    QWidget* editor = windows["TWpDlg"].get();
    ASSERT_TRUE(editor->isVisible());
    WpDlgModel& ed = wpDlgModel();
    ASSERT_TRUE(ed.FillGrid(true));
    ASSERT_EQ(ed.RowCount(), 5);
    std::vector<Column> columns;
    for (int c = 0; c < kWpGridColumns; ++c) {
        Column col{os::toQString(ed.Cell(c, 0)), {}};
        for (int r = 1; r < ed.RowCount(); ++r) col.cells.push_back(os::toQString(ed.Cell(c, r)));
        columns.push_back(col);
    }
    // A route of several legs shows a value in each column that holds one.
    for (const int c : {2, 3, 4, 5, 6})
        EXPECT_FALSE(columns[static_cast<std::size_t>(c)].cells[1].trimmed().isEmpty()) << columns[static_cast<std::size_t>(c)].heading.toStdString();
    const std::vector<std::string> faults = headingFaults("route editor", columns, kRouteEditorHeadings);
    EXPECT_TRUE(faults.empty()) << lines(faults);
    sweepByDayAndNight(editor, "TWpDlg with a route");
    EXPECT_TRUE(sweep.offences.empty()) << sweep.report();
}

// The cells of the route editor that it paints in colours of its own read in every scheme: the highlighted row
// (here the waypoint dragged in the chart), the anchored ETA and the values that are the route default, each
// as painted, its text against its background at 3:1 or better (the sweep's contrast); after dark no mark
// is brighter than the night allows. Found: the highlighted row stayed bright yellow at night and its anchor
// colour was fixed, and the defaults' grey was nearly as dark as the grid's own colour at night.
TEST_F(FilledWindowsSweepTest, TheRouteEditorsOwnColoursReadByDayAtDuskAndAtNight) {
    if (!bridgeScreen()) GTEST_SKIP() << "needs a 1920 x 1080 screen";
    R_typ* route = importRoute({"5930.000,N,01030.000,E", "5940.000,N,01040.000,E", "5950.000,N,01020.000,E", "6000.000,N,01030.000,E"});
    ASSERT_NE(route, nullptr);
    QApplication::processEvents();   // the main window at its size, as the editor takes the chart's width
    form->routeEditing()->btnRouteCalc->trigger();
    auto* editor = qobject_cast<TWpDlg*>(windows["TWpDlg"].get());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    WpDlgModel& ed = wpDlgModel();
    ASSERT_TRUE(ed.FillGrid(true));
    route->state = 3;
    objectEditState().GrabbedPoint = 2;
    routeTiming().etaAnchorRow = 3;
    // Away from the selected cell, whose frame would be read as text.
    ed.selCol = 12;
    ed.selRow = 4;
    struct Cell {
        const char* what;
        int col, row;
    };
    const Cell cells[] = {
        {"a position on the highlighted row", 2, 2},
        {"a route default on the highlighted row", 6, 2},
        {"the anchored ETA", 10, 3},
        {"a speed left at the route default", 6, 1},
        {"a delay left at the route default", 11, 4},
    };
    for (const int scheme : {0, 1, 2}) {
        chooseScheme(scheme);
        ASSERT_FALSE(HasFatalFailure());
        editor->Refresh();
        QApplication::processEvents();
        const QImage picture = editor->Grid->viewport()->grab().toImage();
        ASSERT_GE(picture.width(), editor->Grid->cellRect(11, 1).right()) << "the grid shows the delay";
        for (const Cell& c : cells) {
            ASSERT_FALSE(os::toQString(ed.Cell(c.col, c.row)).trimmed().isEmpty()) << c.what;
            // Inside the cell's frame: the commonest colour is the background, the text the one farthest from it.
            const QRect r = editor->Grid->cellRect(c.col, c.row).adjusted(4, 4, -4, -4);
            std::map<QRgb, int> counts;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) ++counts[picture.pixel(x, y)];
            ASSERT_FALSE(counts.empty()) << c.what;
            const QColor background(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first);
            double ratio = 1.0;
            for (const auto& [rgb, n] : counts) ratio = std::max(ratio, testing::contrastRatio(QColor(rgb), background));
            EXPECT_GE(ratio, testing::kMinimumContrast)
                << "scheme " << scheme << ": " << c.what << " on " << background.name().toStdString();
            if (scheme == 2)
                EXPECT_LE(testing::relativeLuminance(background), testing::kNightLuminance)
                    << c.what << ": " << background.name().toStdString() << " glares at night";
        }
    }
    chooseScheme(0);
}

// The route editor stands at the bottom beside the tool bar, and the danger list, which the route check opens
// while the editor shows, stands on the editor in the right-hand stack, whichever opened first: neither covers
// a tool bar nor the other. Found: the main window's layout did not know the route editor, so the editor stayed
// where it opened with its Default box over the side tool bar's Tools and Hide, and the danger list went to
// the bottom of the stack, over the editor's right part.
TEST_F(FilledWindowsSweepTest, TheRouteEditorStandsBesideTheToolBarWithTheDangerListOnIt) {
    if (!bridgeScreen()) GTEST_SKIP() << "needs a 1920 x 1080 screen";
    ASSERT_NE(importRoute({"5930.000,N,01030.000,E", "5940.000,N,01040.000,E", "5950.000,N,01020.000,E"}), nullptr);
    QWidget* editor = windows["TWpDlg"].get();
    ASSERT_NE(form->antigrounding(), nullptr);
    QWidget* dangers = form->antigrounding()->dialog();
    ASSERT_NE(dangers, nullptr);
    const auto openEditor = [&] {
        if (!editor->isVisible()) form->routeEditing()->btnRouteCalc->trigger();
    };
    const auto openDangers = [&] { dangers->show(); };
    struct Order {
        const char* name;
        std::function<void()> first, second;
    };
    const Order orders[] = {{"the editor, then the danger list", openEditor, openDangers},
                            {"the danger list, then the editor", openDangers, openEditor}};
    for (const Order& order : orders) {
        editor->hide();
        dangers->hide();
        QApplication::processEvents();
        order.first();
        QApplication::processEvents();
        order.second();
        for (int tick = 0; tick < 2; ++tick) {
            form->LayoutPanels();
            QApplication::processEvents();
        }
        ASSERT_TRUE(editor->isVisible()) << order.name;
        ASSERT_TRUE(dangers->isVisible()) << order.name;
        std::vector<std::pair<std::string, QRect>> areas{{"the route editor", editor->frameGeometry()},
                                                         {"the danger list", dangers->frameGeometry()}};
        for (QWidget* bar : {form->ToolBar1, form->ToolBar2})
            if (bar && bar->isVisible()) areas.emplace_back(bar->objectName().toStdString(), QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
        ASSERT_GT(areas.size(), 2u) << "no tool bar shows";
        for (std::size_t i = 0; i < 2; ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                const QRect both = areas[i].second.intersected(areas[j].second);
                EXPECT_TRUE(both.isEmpty()) << order.name << ": " << areas[i].first << " covers " << areas[j].first << " at "
                                            << both.x() << "," << both.y() << " " << both.width() << "x" << both.height();
            }
    }
}

TEST_F(FilledWindowsSweepTest, TheBearingListWithRows) {
    TBrgList* list = NavBearingList();
    ASSERT_NE(list, nullptr);
    ownShipAt(deg(10.5, 59.5));
    for (const GeoPoint p : {deg(10.6, 59.55), deg(10.4, 59.45), deg(10.5, 59.6)}) {
        chartInputState().CursorPos = p;
        list->AddObservedBearing(1, 0);
    }
    list->NoteEdited(1, "Light Fl Y 4s", false);
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->Grid->rowCount(), 3);
    std::vector<Column> columns;
    for (int c = 0; c < list->Grid->columnCount(); ++c) {
        const QTableWidgetItem* title = list->Grid->horizontalHeaderItem(c);
        Column col{title ? title->text() : QString(), {}};
        for (int r = 0; r < list->Grid->rowCount(); ++r)
            col.cells.push_back(list->Grid->item(r, c) ? list->Grid->item(r, c)->text() : QString());
        columns.push_back(col);
    }
    const std::vector<std::string> faults = headingFaults("bearing list", columns, kBearingListHeadings);
    EXPECT_TRUE(faults.empty()) << lines(faults);
    sweepByDayAndNight(list, "TBrgList with rows");
    EXPECT_TRUE(sweep.offences.empty()) << sweep.report();
}

// The bearing list's headings stay clear of the close cross the program puts in a tool window's top-right
// corner, empty as with rows. Found: the cross stood over the last heading, which read "LO".
TEST_F(FilledWindowsSweepTest, TheBearingListsHeadingsStandClearOfItsCloseCross) {
    TBrgList* list = NavBearingList();
    ASSERT_NE(list, nullptr);
    ownShipAt(deg(10.5, 59.5));
    struct State {
        const char* name;
        int bearings;
    };
    const State states[] = {{"empty", 0}, {"with rows", 3}};
    for (const State& state : states) {
        bearingList().records.clear();
        for (int n = 0; n < state.bearings; ++n) {
            chartInputState().CursorPos = deg(10.6 - 0.1 * n, 59.55);
            list->AddObservedBearing(1, 0);
        }
        list->FillGrid();
        list->show();
        QApplication::processEvents();
        const auto* cross = list->findChild<QToolButton*>(QLatin1String(WindowClosing::kCloseButtonName), Qt::FindDirectChildrenOnly);
        ASSERT_NE(cross, nullptr) << state.name;
        const QHeaderView* header = list->Grid->horizontalHeader();
        const QRect crossInHeader(header->mapFrom(list, cross->geometry().topLeft()), cross->size());
        for (int c = 0; c < list->Grid->columnCount(); ++c) {
            const QRect section(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
            const QRect both = section.intersected(crossInHeader);
            EXPECT_TRUE(both.isEmpty()) << state.name << ": the close cross stands over the heading \""
                                        << list->Grid->horizontalHeaderItem(c)->text().toStdString() << "\" (" << both.width() << " px)";
        }
        list->hide();
    }
}

// The bearing list grows with its rows and stays where it has grown to: the main window's layout, run a moment
// later, moves it no more, so that a click on its buttons lands where they were seen. Found: each new bearing
// put the list's bottom row on the status line, from which the layout moved it up 22 px a moment later, and a
// click aimed at "All" landed on the status line.
TEST_F(FilledWindowsSweepTest, TheBearingListStaysWhereItGrewWithItsRows) {
    TBrgList* list = NavBearingList();
    ASSERT_NE(list, nullptr);
    ownShipAt(deg(10.5, 59.5));
    bearingList().records.clear();
    list->FillGrid();
    list->show();
    QApplication::processEvents();
    for (const int rows : {1, 2, 4}) {
        while (static_cast<int>(bearingList().records.size()) < rows) {
            chartInputState().CursorPos = deg(10.6, 59.45 + 0.02 * static_cast<double>(bearingList().records.size()));
            list->AddObservedBearing(1, 0);
        }
        QApplication::processEvents();
        ASSERT_TRUE(list->isVisible());
        const QPoint grown = list->frameGeometry().topLeft();
        for (int tick = 0; tick < 2; ++tick) {
            form->LayoutPanels();
            QApplication::processEvents();
        }
        EXPECT_EQ(list->frameGeometry().topLeft(), grown) << "with " << rows << " bearings: moved by the layout from " << grown.x() << "," << grown.y();
    }
    list->hide();
}

TEST_F(FilledWindowsSweepTest, TheLopPageWithLinesPlaced) {
    TMarCalc* calc = NavCalculator();
    ASSERT_NE(calc, nullptr);
    ownShipAt(deg(10.5, 59.5));
    calc->show();
    calc->PageControl1->setCurrentWidget(calc->TabSheet2);
    // Two observed bearings and a range placed by hand: first click on the object, second on own ship.
    calc->AddObservedBearing(1, "", 0.4, 45.0f);
    calc->AddObservedBearing(2, "", 0.4, 300.0f);
    calc->lop.SetButtonClick(4, true, true);
    LopSlot& range = lopSlots().slot(3);
    range.anchor = range.second = deg(10.55, 59.52);
    lopSlots().LopEntryState = 10;
    range.second = deg(10.5, 59.5);
    calc->lop.ShowDrawingValue(range.second);
    calc->SetLopTimeFromAge(0);
    calc->OneSecond();
    calc->syncLopPage();
    const auto* heading = calc->TabSheet2->findChild<QLabel*>(QStringLiteral("txHeading"));
    ASSERT_NE(heading, nullptr);
    const QStringList words = heading->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_EQ(words.size(), 6) << heading->text().toStdString();
    std::vector<Column> columns(6);
    for (int i = 0; i < 6; ++i) columns[static_cast<std::size_t>(i)].heading = words[i];
    for (std::size_t slot = 0; slot < 6; ++slot) {
        if (lopSlots().slot(static_cast<int>(slot)).empty()) continue;   // an empty slot's fields hold no value
        columns[0].cells.push_back(calc->btnLop[slot]->text());
        columns[1].cells.push_back(calc->ckLop[slot]->text());
        columns[2].cells.push_back(calc->pnVal[slot]->text());
        columns[3].cells.push_back(calc->edTime[slot]->text());
        columns[4].cells.push_back(calc->pnAge[slot]->text());
        columns[5].cells.push_back(calc->edText[slot]->text());
    }
    ASSERT_EQ(columns[2].cells.size(), 3u) << "two bearings and a range";
    EXPECT_FALSE(columns[2].cells[2].trimmed().isEmpty()) << "the range placed shows its value";
    const std::vector<std::string> faults = headingFaults("LOP page", columns, kLopPageHeadings);
    EXPECT_TRUE(faults.empty()) << lines(faults);
    sweepByDayAndNight(calc, "TMarCalc LOP page with lines");
    EXPECT_TRUE(sweep.offences.empty()) << sweep.report();
}

// A window opens where it stays: the main window's layout, run by its tick a moment after a window came or a
// page changed, moves none of them. Found: the weather window moved up at each page change, so the first click
// on its bottom row landed on another button, and the chart library shifted once it had opened; both ended
// their frame past the status line, which the layout keeps clear; sixteen other windows opened over the status
// line or away from their place in the docked stack and were moved up (one also across) a moment later.
TEST_F(FilledWindowsSweepTest, EveryWindowOpensWhereItStays) {
    std::vector<std::string> moved;
    std::vector<std::string> seen;
    const auto staysAfterLayout = [&](QWidget* w, const std::string& name) {
        QApplication::processEvents();
        if (!w->isVisible()) return;
        seen.push_back(name);
        const QPoint before = w->frameGeometry().topLeft();
        for (int tick = 0; tick < 2; ++tick) {
            form->LayoutPanels();
            QApplication::processEvents();
        }
        const QPoint after = w->frameGeometry().topLeft();
        if (after != before)
            moved.push_back(name + ": from " + std::to_string(before.x()) + "," + std::to_string(before.y()) + " to " + std::to_string(after.x()) +
                            "," + std::to_string(after.y()));
    };
    // A message a window shows in a dialog of its own as it opens (the manual updates without a chart
    // database) is answered OK, as the user answers it.
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* message = qobject_cast<QDialog*>(QApplication::activeModalWidget())) message->accept();
    });
    answer.start();
    for (auto& [name, window] : windows) {
        if (name == "TForm1") continue;
        QWidget* w = window.get();
        showAsItsUserDoes(*form, name, w);
        staysAfterLayout(w, name);
        w->hide();
        QApplication::processEvents();
    }
    // The weather window opened by its button and taken through its pages and back, twice round.
    QToolButton* button = form->toolButton("WeatherBtn");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(form->weatherWiring(), nullptr);
    button->click();
    TWeatherDlg2* weather = form->weatherWiring()->window();
    ASSERT_NE(weather, nullptr);
    ASSERT_TRUE(weather->isVisible());
    staysAfterLayout(weather, "TWeatherDlg2 opened by its button");
    for (int round = 0; round < 2; ++round)
        for (QToolButton* page : {weather->sbtUnits, weather->sbtLegend, weather->sbtAlarms, weather->sbtData}) {
            if (!page->isEnabled()) continue;
            page->click();
            staysAfterLayout(weather, "TWeatherDlg2 " + page->objectName().toStdString());
            page->click();
            staysAfterLayout(weather, "TWeatherDlg2 back from " + page->objectName().toStdString());
        }
    for (const char* name : {"TFormCC", "TWeatherDlg2"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), std::string(name)), seen.end()) << name << " was not looked at";
    EXPECT_TRUE(moved.empty()) << lines(moved);
}

// ---- states that need data in the program folder ----------------------------------------------------------------

// The weather download set up as the demonstration sets it up: the system's id, the control's connection to a
// filter service on this computer (not reached here) and the products it serves, with the subscription to
// them received (the file the control delivers for it).
class FilledDownloadSweepTest : public FilledWindowsSweepTest {
protected:
    void prepareProgramFolder() override {
        ASSERT_TRUE(os::Registry::machine().writeString(kEnumKey, "SystemID", "{11111111-2222-3333-4444-555555555555}"));
        home.writeFile("Weather/DCAM/ControlConfiguration.xml",
                       "<Saved_Configuration>\n"
                       "<field ID=\"ProtocolType\" caption=\"Protocol\" type=\"list\" value=\"1\">\n"
                       "<item ID=\"1\" caption=\"Internet (HTTP)\" value=\"1\"/>\n"
                       "</field>\n"
                       "<group ID=\"HTTPGroup\" caption=\"Internet\" filter=\"1\">\n"
                       "<field ID=\"HttpHost\" caption=\"Data centre address\" type=\"string\" value=\"http://127.0.0.1:9\"/>\n"
                       "<field ID=\"HttpTimeout\" caption=\"Timeout (s)\" type=\"int\" value=\"30\"/>\n"
                       "</group>\n"
                       "</Saved_Configuration>\n");
        home.writeFile("Weather/DCAM/products.xml",
                       "<DcamProducts>\n"
                       "  <Product id=\"1\" Name=\"GFS\" Description=\"Global atmosphere\" Filter=\"/cgi-bin/filter_gfs_0p25.pl\"\n"
                       "           Dir=\"/gfs.{yyyymmdd}/{hh}/atmos\" File=\"gfs.t{hh}z.pgrb2.0p25.f{fff}\" MaxArea=\"64800\">\n"
                       "    <Period Value=\"1\"/><Period Value=\"3\"/><TimeStep Value=\"3\"/><TimeStep Value=\"6\"/>\n"
                       "    <Parameter id=\"1\" Name=\"Wind\" Description=\"Wind at 10 m\" Weight=\"64\" HeaderWeight=\"400\">\n"
                       "      <Grib Var=\"UGRD\" Level=\"10_m_above_ground\"/><Grib Var=\"VGRD\" Level=\"10_m_above_ground\"/>\n"
                       "    </Parameter>\n"
                       "    <Parameter id=\"2\" Name=\"Pressure\" Description=\"Pressure at mean sea level\" Weight=\"32\" HeaderWeight=\"400\">\n"
                       "      <Grib Var=\"PRMSL\" Level=\"mean_sea_level\"/>\n"
                       "    </Parameter>\n"
                       "  </Product>\n"
                       "</DcamProducts>\n");
        const fs::path subscription = home.path() / "Weather" / "Subscription";
        fs::create_directories(subscription);
        ASSERT_TRUE(dcam::WriteUtf16Document(subscription / "Subscription.xml",
                                             dcam::WriteSubscriptionDocument(dcam::LoadProducts(home.path() / "Weather" / "DCAM"))));
    }
};

// The download page at 1:50 000, a model and a parameter chosen: the area of the screen is "0 sq.deg", Start
// Download is greyed and the hint to zoom out shows whole (it was cut at the column's edge). The sweep finds
// every text of the page whole: the area's limits, its size and "Select on Map" (squeezed below their
// height when the request's choices stood above the area panel) and "Subscription" in the model list.
TEST_F(FilledDownloadSweepTest, TheWeatherDownloadPageAtAHarbourScale) {
    WeatherWiring* wiring = form->weatherWiring();
    ASSERT_NE(wiring, nullptr);
    WeatherDLManager* dl = TheWeatherDLManager();
    ASSERT_NE(dl, nullptr);
    ASSERT_TRUE(wiring->DownloadManagerReady()) << dl->LastError;
    // The main view at 1:50 000, as the main window's view-change step takes it.
    MapView& map = *form->g_map();
    map.BeginUpdate();
    (void)map.SetScale(50000.0, 0);
    map.EndUpdate(false);
    ASSERT_TRUE(testing::waitUntil(
        [&] {
            form->iTimers1Timer1();
            QApplication::processEvents();
            const std::int32_t scale = chartDisplayValues().DisplayScale;
            return scale > 0 && scale <= 60000;
        },
        testing::kWaitMs, "the main view at 1:50 000"));

    QToolButton* button = form->toolButton("WeatherBtn");
    ASSERT_NE(button, nullptr);
    button->click();
    TWeatherDlg2* window = wiring->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    if (!window->sbtData->isChecked()) window->sbtData->click();
    window->WDLbtnDownload->click();
    ASSERT_EQ(window->PageControlData->currentWidget(), window->TabDataSetupReq);
    ASSERT_TRUE(dl->Subscription.loaded) << "the subscription received before";
    const int model = window->WDScmbModel->findData(1);
    ASSERT_GE(model, 0) << "the model of the product list";
    window->WDScmbModel->setCurrentIndex(model);
    window->WDScmbModelClick();
    const QList<QListWidgetItem*> wind = window->WDSclbParams->findItems(QStringLiteral("Wind"), Qt::MatchExactly);
    ASSERT_EQ(wind.size(), 1);
    wind.front()->setCheckState(Qt::Checked);
    QApplication::processEvents();

    EXPECT_EQ(window->WDSlblAreaDegrees->text().toStdString(), "0 sq.deg (Max 64800)");
    EXPECT_FALSE(window->WDSbtnStart->isEnabled());
    const QLabel* hint = window->WDSlblEstSize;
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text().toStdString(), kZoomOutText);
    // The hint whole: its lines fit the label's height, or on one line its width.
    if (hint->wordWrap())
        EXPECT_LE(hint->heightForWidth(hint->width()), hint->height()) << "the hint's last line is cut";
    else
        EXPECT_LE(hint->fontMetrics().horizontalAdvance(hint->text()), hint->contentsRect().width()) << "the hint is cut at the label's edge";

    sweepByDayAndNight(window, "TWeatherDlg2 download at 1:50 000");
    EXPECT_TRUE(sweep.offences.empty()) << sweep.report();
    EXPECT_EQ(window->PageControlData->currentWidget(), window->TabDataSetupReq) << "the scheme change left the page";
    // Its tool-bar button, of the pair on the bar shown.
    QToolButton* shownButton = button->isVisible() ? button : form->toolButton("WeatherBtn2");
    ASSERT_NE(shownButton, nullptr);
    closesByItsControlAndByEscape(window, "TWeatherDlg2", shownButton);
}

// The program's own SDK configuration (as the run script writes it): version 1.5.4, the stores below Charts/
// and the shipped portrayal files.
constexpr const char* kSdkIni =
    "[config]\r\nglobal/version/sdk_version=1.5.4\r\ngeodatabase/root_path=Charts/geodatabase\r\n"
    "global/program_files/root_path=Davodo\r\nportrayal/root_path=portrayal\r\n"
    "portrayal/s52/path=s52/s52.pct\r\nportrayal/aio/path=aio/aio.pct\r\n";

// The AIO notices store built from the fixture's notices below the program folder, and the notices window as
// the program's entry makes it.
class FilledNoticesSweepTest : public FilledWindowsSweepTest {
protected:
    void prepareProgramFolder() override {
        m_sdkVersion = DavodoSdkVersion;
        sdk::resetSdkConfigForTesting();
        davodo::DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        home.writeFile("Davodo/sdk.ini", kSdkIni);
        std::error_code ec;
        fs::copy(ORVELD_PORTRAYAL_DATA, home.path() / "Davodo/portrayal", fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        std::string error;
        ASSERT_TRUE(testing::writeAioSource(home.path() / "medium", source, &error)) << error;
        ASSERT_TRUE(testing::buildAioStore(source.folder, home.path() / "Charts/geodatabase", &error)) << error;
        DavodoSdkVersion = 154;
        davodo::InstallAioLayerManagerFactory();
        windows["TDavodoAIOInspector"] = std::make_unique<TDavodoAIOInspector>(std::make_unique<AioNoticesWiring>());
    }
    void TearDown() override {
        FilledWindowsSweepTest::TearDown();
        SetAioLayerManagerFactory({});
        sdk::resetSdkConfigForTesting();
        davodo::DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        DavodoSdkVersion = m_sdkVersion;
    }

    // Every notice of the store, as a pick over all of them hands them to the window, and the one of the name.
    std::pair<AioFeatures, AioFeatureId> storeNotices(const std::string& named) {
        AioFeatures all;
        AioFeatureId found{-1, 0};
        auto manager = davodo::DavodoAIOManager::GetInstance();
        davodo::DavodoAIOWorkspaceProviderSP provider;
        sdk::gdb::IWorkspaceSP ws;
        if (manager->GetWorkspaceProvider(provider) != sdk::kSdkOk || provider->GetWorkspace(ws) != sdk::kSdkOk || !ws) return {all, found};
        sdk::SDKRefPtr<sdk::gdb::IEnumFeature> features;
        if (ws->QueryFeatures(nullptr, {testing::kAioNoInformation, testing::kAioTemporary, testing::kAioPreliminary}, features.put()) != sdk::kSdkOk)
            return {all, found};
        for (sdk::SDKRefPtr<sdk::gdb::IFeature> f; features->Next(f.put()) == sdk::kSdkOk && f;) {
            sdk::gdb::ObjectID id;
            if (f->GetObjectID(id) != sdk::kSdkOk) continue;
            const AioFeatureId notice{static_cast<std::int32_t>(id.id1), static_cast<std::int32_t>(id.id2)};
            all.push_back(notice);
            sdk::SDKAny name;
            if (f->GetAttribute(davodo::kAttributeObjectName, name) == sdk::kSdkOk && sdk::GetAnyValue<std::string>(name) == named) found = notice;
        }
        return {all, found};
    }

    testing::AioSource source;

private:
    std::int32_t m_sdkVersion = 0;
};

// The notices window with the store's notices listed and the wreck's details beside them: each list heading
// over cells of its own form, each detail caption beside a value of its kind.
TEST_F(FilledNoticesSweepTest, TheNoticesWindowWithANoticesDetails) {
    auto* window = qobject_cast<TDavodoAIOInspector*>(windows["TDavodoAIOInspector"].get());
    ASSERT_NE(window, nullptr);
    const auto [notices, wreck] = storeNotices("T 123/24 Wreck");
    ASSERT_GE(notices.size(), 5u) << "the fixture's notices in the store";
    ASSERT_NE(wreck.id1, -1);
    window->ShowFeatures(chartInputState().CursorPos, notices, wreck);
    window->Show();
    if (!window->ButtonDetails->isChecked()) window->ButtonDetails->click();
    form->LayoutPanels();
    QApplication::processEvents();
    ASSERT_TRUE(window->PageControl->isVisible()) << "the details beside the list";
    ASSERT_EQ(window->FeatureGrid->rowCount(), static_cast<int>(notices.size()));

    const std::vector<std::string> faults = headingFaults("notices window", columnsOf(*window->FeatureGrid), kNoticeListHeadings);
    EXPECT_TRUE(faults.empty()) << lines(faults);
    // Beside the details the names show whole, with the cell's 4-pixel indent either side: a name cut
    // ("T 123/24 W") cannot be told from another.
    const QFontMetrics metrics(window->FeatureGrid->font());
    const int room = std::min(window->FeatureGrid->columnWidth(0), window->FeatureGrid->viewport()->width());
    for (int r = 0; r < window->FeatureGrid->rowCount(); ++r) {
        const QTableWidgetItem* name = window->FeatureGrid->item(r, 0);
        if (name == nullptr) continue;
        EXPECT_LE(metrics.horizontalAdvance(name->text()) + 8, room) << "\"" << name->text().toStdString() << "\" is cut beside the details";
    }
    // The attribute page: each caption beside a value of its kind.
    std::map<std::string, std::string> details;
    for (const auto& item : window->AttributeListView->items)
        if (!item.caption.empty()) details[item.caption] = item.value;
    const std::vector<std::pair<std::string, CellForm>> detailForms = {
        {"Object name", kNoticeName},
        {"Textual description", {"a text file's name", R"(\w+\.TXT)"}},
        {"Pictorial representation", {"a picture file's name", R"(\w+\.TIF)"}},
    };
    for (const auto& [caption, expected] : detailForms) {
        const auto it = details.find(caption);
        if (it == details.end()) {
            ADD_FAILURE() << "the wreck's details have no \"" << caption << "\"";
            continue;
        }
        const QRegularExpression pattern(QStringLiteral("^(?:%1)$").arg(QString::fromUtf8(expected.pattern)), QRegularExpression::CaseInsensitiveOption);
        EXPECT_TRUE(pattern.match(QString::fromStdString(it->second)).hasMatch()) << caption << " (" << expected.name << ") holds \"" << it->second << "\"";
    }
    sweepByDayAndNight(window, "TDavodoAIOInspector with a notice's details");
    EXPECT_TRUE(sweep.offences.empty()) << sweep.report();
    closesByItsControlAndByEscape(window, "TDavodoAIOInspector");
}

// The route engine started as the program starts it: the sea-lane network in the program folder and the
// chart database it is bound to in CRoutes.ini (as the demonstration folder has them), that database
// chosen with cells under the route, and own ship there.
class FilledRouteCheckSweepTest : public FilledWindowsSweepTest {
protected:
    void prepareProgramFolder() override {
        const fs::path network = testing::testDataFolder() / "searoute" / "marnet_densified.json";
        if (!fs::exists(network)) GTEST_SKIP() << "no sea-lane network in the test data";
        fs::create_symlink(network, home.path() / "marnet_densified.json");
        home.writeFile("CRoutes.ini", "[Config]\r\nuse_database=TestENC\r\n");
        // The demonstration's settings, which choose that database.
        home.writeFile("Mirrow.ini", readFile(fs::path(ORVELD_DEFAULT_DATA) / "Mirrow.ini"));
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(home.path() / "Charts" / "TestENC", "TestENC"), com::S_OK);
        const fs::path cells = testing::testDataFolder() / "enc" / "s58" / "datasets";
        for (const char* c : {"AA500011", "AA500012"})
            ASSERT_EQ(db->ImportCell(cells / c / "ENC_ROOT" / (std::string(c) + ".000")).result, com::S_OK) << c;
        db->Close();
        form->applyStoredSettingsForTesting = [] { storeOwnPosition(GeoPoint{deg2nrm(61.11), deg2nrm(-32.515)}); };
    }
};

// C-Routes Generate over the test charts: the route drafted, checked, and the danger list it opens stands in
// the screen clear of the tool bars, each heading over cells of its own form, readable by day and at night,
// and closes. Found by users: it stood over the tool bar's last buttons, and nothing closed it.
TEST_F(FilledRouteCheckSweepTest, TheDangerListAfterGenerate) {
    auto* engine = dynamic_cast<CRoutesManager*>(CRoutesManagerInstance());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->Initialised) << "the route engine on the chart database of CRoutes.ini";
    // The navigator answers every question with Yes (the generation's, a far-off stop's).
    std::vector<std::string> told;
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        told.push_back(r.text);
        return os::MessageResult::Yes;
    });
    const auto tick = [this] {
        form->iTimers1Timer1();
        form->iTimers1Timer3();
        QApplication::processEvents();
    };
    PlanningLinksWiring* links = form->planningWiring();
    ASSERT_NE(links, nullptr);
    TCRoutesDlg* routes = links->dialog();
    ASSERT_NE(routes, nullptr);
    routes->show();
    QApplication::processEvents();
    for (const GeoPoint p : {deg(61.25, -32.25), deg(61.30, -32.30)}) {
        routes->RadioButtonToSpecified->setChecked(true);
        routes->SetPosition(p);
        routes->ButtonAddWPClick();
    }
    ASSERT_EQ(routes->stops().size(), 2u);
    routes->ButtonGenerateClick();
    ASSERT_FALSE(routes->isVisible()) << (told.empty() ? std::string() : told.back());
    TAlarmDlg* dangers = form->antigrounding() ? form->antigrounding()->dialog() : nullptr;
    ASSERT_NE(dangers, nullptr);
    // The route check's list comes with the ticks.
    ASSERT_TRUE(testing::waitUntil(
        [&] {
            tick();
            return dangers->isVisible();
        },
        testing::kWaitMs, "the danger list of the checked route"));
    form->LayoutPanels();
    QApplication::processEvents();

    // It stands inside the screen, clear of the tool bars.
    const QRect frame = dangers->frameGeometry();
    if (bridgeScreen()) {
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
    for (QWidget* bar : {form->ToolBar1, form->ToolBar2}) {
        if (!bar || !bar->isVisible()) continue;
        const QRect barRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        EXPECT_FALSE(frame.intersects(barRect)) << bar->objectName().toStdString() << " covered by the danger list at " << frame.x() << "," << frame.y();
    }
    // Whatever the check found stands under the heading that names it (over the test cells the drafted route
    // meets no danger: the list shows its empty row).
    const std::vector<Column> columns = columnsOf(*dangers->Grid());
    const std::vector<std::string> faults = headingFaults("danger list", columns, kDangerListHeadings);
    EXPECT_TRUE(faults.empty()) << lines(faults);
    sweepByDayAndNight(dangers, "TAlarmDlg after Generate");
    EXPECT_TRUE(sweep.offences.empty()) << sweep.report();
    closesByItsControlAndByEscape(dangers, "TAlarmDlg");
}

}  // namespace
}  // namespace orveld
