// Every window the program registers is shown by something the operator does: the started main window is
// driven through each window's way in (a tool button, its right mouse button, a menu entry, the Tools pages,
// the Setup page's window list, a click on the chart) and the window must show. The registry's windows are
// listed from the program's own form registration: a window that no way below reaches, and that is not in
// the list of windows only outside equipment or data brings up, fails the test.
//
// It needs a 1920 x 1080 screen (a smaller one leaves tool buttons out): ctest runs it as
// mainwindow_window_reachability on an offscreen screen of that size; on a smaller screen it is skipped.
#include "chartprogram/aio/TDavodoAIOInspector.h"
#include "chartprogram/catalogue/TFormMU.h"
#include "chartprogram/mainwindow/AioNoticesWiring.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/presentation/TLegend.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/TestData.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace orveld {
namespace {

using namespace mainwindowtest;

class WindowReachabilityTest : public ProgramWindowsTest {
protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        // The program adds the AIO notices window to the registered forms at its entry.
        windows["TDavodoAIOInspector"] = std::make_unique<TDavodoAIOInspector>(std::make_unique<AioNoticesWiring>());
        // As the installation sets the bridge up: NAVTEX on with its stations, the C-Routes engine on the
        // demonstration chart database with the sea-lane network beside the program.
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[Setup]\r\nshow_navtex=1\r\n");
        std::error_code ec;
        std::filesystem::copy_file(std::filesystem::path(ORVELD_DEFAULT_DATA) / "NavtexStations.txt", home.path() / "NavtexStations.txt", ec);
        ASSERT_FALSE(ec) << ec.message();
        home.writeFile("CRoutes.ini", "[Config]\r\nuse_database=TestENC\r\n");
        std::filesystem::create_symlink(orveld::testing::testDataFolder() / "searoute" / "marnet_densified.json",
                                        home.path() / "marnet_densified.json", ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    // A menu entry of the menu bar, chosen as the operator does: it must be there and enabled.
    void menu(const char* title, const char* entry) {
        QMenu* found = nullptr;
        for (QAction* a : form->menuBar()->actions())
            if (a->menu() && a->text().remove(QLatin1Char('&')) == QLatin1String(title)) found = a->menu();
        ASSERT_NE(found, nullptr) << "no menu " << title;
        QAction* action = findAction(found, entry);
        ASSERT_NE(action, nullptr) << "no entry \"" << entry << "\" in " << title;
        ASSERT_TRUE(action->isEnabled()) << title << " > " << entry;
        action->trigger();
    }
    static QAction* findAction(QMenu* menu, const char* entry) {
        for (QAction* a : menu->actions()) {
            if (a->text() == QLatin1String(entry)) return a;
            if (a->menu())
                if (QAction* inner = findAction(a->menu(), entry)) return inner;
        }
        return nullptr;
    }
    // A shown, enabled button pressed with a mouse button; of a tool button pair, the one of the bar shown.
    QAbstractButton* button(const char* name) {
        for (const std::string& n : {std::string(name), std::string(name) + "2"}) {
            QAbstractButton* b = form->toolButton(n);
            if (b == nullptr) b = form->findChild<QAbstractButton*>(QString::fromStdString(n));
            if (b != nullptr && b->isVisible()) return b;
        }
        if (QAbstractButton* b = form->toolButton(name)) return b;
        return form->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    void press(const char* name, Qt::MouseButton mouse = Qt::LeftButton) {
        QAbstractButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible()) << name << " is not shown";
        ASSERT_TRUE(b->isEnabled()) << name << " is disabled";
        QTest::mouseClick(b, mouse, {}, b->rect().center());
    }
    // The Tools pair down and one of the pages its tab control shows, chosen by its tab.
    void toolsPage(const char* title) {
        QAbstractButton* tools = button("ToolBtn");
        ASSERT_NE(tools, nullptr);
        if (!tools->isChecked()) press("ToolBtn");
        for (QTabWidget* pages : form->findChildren<QTabWidget*>()) {
            if (!pages->isVisible()) continue;
            for (int i = 0; i < pages->count(); ++i)
                if (pages->tabText(i) == QLatin1String(title)) {
                    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
                    ASSERT_EQ(pages->currentIndex(), i) << title;
                    return;
                }
        }
        FAIL() << "no page " << title << " under Tools";
    }
    // Tools > Setup > the window list, an entry chosen.
    void windowList(int item) {
        toolsPage("Setup");
        QComboBox* list = form->findChild<QComboBox*>(QStringLiteral("cmbSetup"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        ASSERT_LT(item, list->count());
        list->setCurrentIndex(item);
        emit list->activated(item);
    }

    // How the operator brings up one window.
    struct Path {
        const char* window;
        const char* how;
        std::function<void()> go;
    };
};

// A window that only outside equipment or data brings up, with the way and why it is not driven here.
struct Outside {
    const char* window;
    const char* how;
    const char* why;
};

// The windows only outside equipment, outside data or another station bring up.
const Outside kOutside[] = {
    {"TAPForm", "the autopilot's reports on its serial port show the autopilot panel",
     "needs an autopilot on a port: the sentences' path is driven in NavToolsWiringTest"},
    {"TDlgCopy", "Data > \"Copy IN from file\" of a file holding an older copy of a stored object asks whether to replace it",
     "a modal question of an import file's contents"},
    {"TUpdateMsgDlg", "Setup's window list > chart database update > Apply updates of an update with findings asks how to go on",
     "a modal question on the findings of an outside chart update"},
    {"TFormCCErrorReport", "the chart loader's import of an exchange set with errors asks how to go on",
     "a modal question on an outside exchange set's errors"},
    {"TAlarmDlg", "the alert list's anti-grounding alert, raised when own ship's sensor position heads for a charted danger",
     "needs a position sensor: driven in AntigroundingWiringTest"},
    {"TDavodoAIOInspector", "a Query click on a notice of the information overlay, installed from its medium by the chart loader",
     "needs the overlay's data: driven in AioNoticesOnTheChartTest"},
    {"TTideWin", "the Tide button of the depth panel, or a click on a tide station, with charts that give tide ports",
     "needs charts with tide stations: driven in InfoWindowsWiringTest"},
    {"TPiracyInfo", "the piracy reports set of a commercial chart database, or a click on a piracy report",
     "needs a commercial chart database with piracy reports"},
    {"TObjPic", "\"Show picture\" of a stored object's properties that links a picture",
     "needs a picture file linked to a stored object"},
    {"TdlgDBexport", "the monitor's service list, item \"Export DB Status\"",
     "a service function of the monitor on its serial port"},
    {"TFormCCNewDBName", "none: it belongs to the chart library's import page, which no command of the program opens",
     "kept for that page"},
    {"TViewGroupsDlg", "View > Chart viewing groups, or More under the data panels",
     "needs an installed chart engine of version 4.7.2 or later with the World or Professional+ chart set"},
    {"TSupplementaryDlg", "Layers under the data panels",
     "needs a chart database with supplementary data sets (the button shows only then)"},
    {"TCM93Inspector", "a Query click on a chart object of the main view",
     "needs a chart cell under the click: driven in AioNoticesOnTheChartTest (Query Chart) and AntigroundingWiringTest"},
};

TEST_F(WindowReachabilityTest, EveryRegisteredWindowShowsThroughTheOperatorsWayIn) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || screen->geometry().width() < 1920 || screen->geometry().height() < 1080)
        GTEST_SKIP() << "needs a 1920 x 1080 screen (ctest: mainwindow_window_reachability)";
    form->resize(1920, 1080);
    form->show();
    startUp(*form);
    QApplication::processEvents();

    const std::vector<Path> paths = {
        {"TForm1", "the program's start", [] {}},
        {"TSetupPort", "View > Nmea input status", [this] { menu("View", "Nmea input status"); }},
        {"TAlarmList", "View > Alert list", [this] { menu("View", "Alert list"); }},
        {"TLegend", "View > Chart legend", [this] { menu("View", "Chart legend"); }},
        {"TZocDlg", "View > Chart legend, then a press on the legend's Quality row", [this] {
             menu("View", "Chart legend");
             auto* legend = qobject_cast<TLegend*>(windows["TLegend"].get());
             ASSERT_TRUE(legend && legend->isVisible());
             QTableWidget* grid = legend->Grid;
             const QRect quality = grid->visualItemRect(grid->item(3, 0) ? grid->item(3, 0) : grid->item(3, 1));
             ASSERT_TRUE(quality.isValid());
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, quality.center());
         }},
        {"TInt1Dic", "Tools > Setup > the window list's INT 1 entry", [this] { windowList(6); }},
        {"TAisListDlg", "the right mouse button on AIS", [this] { press("AisBtn", Qt::RightButton); }},
        {"TAisDbDlg", "Tools > Log > Query ais database", [this] {
             toolsPage("Log");
             press("btnAisDb");
         }},
        {"TArpaDlg", "View > Own ship AIS data", [this] { menu("View", "Own ship AIS data"); }},
        {"TSimDlg", "View > New simulated target", [this] { menu("View", "New simulated target"); }},
        {"TTrackDlg", "Objects > Past tracks...", [this] { menu("Objects", "Past tracks..."); }},
        {"TSymbDlg", "Objects > Mariner objects...", [this] { menu("Objects", "Mariner objects..."); }},
        {"TListDlg", "Objects > Position list", [this] { menu("Objects", "Position list"); }},
        {"TDbObj", "Objects > Select route by name", [this] { menu("Objects", "Select route by name"); }},
        {"TMarCalc", "the Calc button", [this] { press("CalcBtn"); }},
        {"TBrgList", "the right mouse button on Brg", [this] { press("BearingBtn", Qt::RightButton); }},
        {"TDockingForm", "the Conn button", [this] { press("ConningBtn"); }},
        {"TNavtexDlg", "the Navtex button", [this] { press("NavtexBtn"); }},
        {"TWeatherDlg2", "the Wthr button", [this] { press("WeatherBtn"); }},
        {"TPositionDlg", "Route > Position", [this] { menu("Route", "Position"); }},
        {"TSarDlg", "Route > S.A.R.", [this] { menu("Route", "S.A.R."); }},
        {"TWpDlg", "a route loaded, Route > Route editor", [this] {
             ASSERT_NE(importRoute({"5930.000,N,01030.000,E", "5931.000,N,01032.000,E"}), nullptr);
             menu("Route", "Route editor");
         }},
        {"TEtaList", "a route loaded, Route > WP ETAs", [this] {
             if (EditedRoute()->count == 0) ASSERT_NE(importRoute({"5930.000,N,01030.000,E", "5931.000,N,01032.000,E"}), nullptr);
             menu("Route", "WP ETAs");
         }},
        {"TQueryDlg", "a route loaded, the Route button, Copy on the route bar: the copy's properties", [this] {
             if (EditedRoute()->count == 0) ASSERT_NE(importRoute({"5930.000,N,01030.000,E", "5931.000,N,01032.000,E"}), nullptr);
             if (QAbstractButton* copy = button("btnCopyRt"); copy == nullptr || !copy->isVisible()) press("RouteBtn");
             press("btnCopyRt");
         }},
        {"TCRoutesDlg", "the Route button, then C-Routes on the route bar", [this] {
             if (QAbstractButton* b = button("btnCRoutes"); b == nullptr || !b->isVisible()) press("RouteBtn");
             press("btnCRoutes");
         }},
        {"TScreenDlg", "Tools > Log > Screenshots", [this] {
             toolsPage("Log");
             press("btnScreenshots");
         }},
        {"TReplayDlg", "Log > Replay situation", [this] { menu("Log", "Replay situation"); }},
        {"TDlgFileEdit", "a day with a dead-reckoning log chosen under Tools > Log, then DR fix", [this] {
             toolsPage("Log");
             auto* date = form->findChild<QDateEdit*>(QStringLiteral("dtLogDate"));
             ASSERT_NE(date, nullptr);
             const QDate day = date->date();
             home.writeFile(QStringLiteral("Log/DR%1.txt").arg(day.toString(QStringLiteral("yyMMdd"))).toStdString(), "DR fix 12:00\r\n");
             // The operator picks the day (the button follows the chosen day's files).
             date->setDate(day.addDays(-1));
             date->setDate(day);
             press("btnDRfix");
         }},
        {"TFormCC", "Tools > Setup > the window list's chart catalogue entry", [this] { windowList(1); }},
        {"TCIMainWin", "Tools > Setup > the window list's Load Charts entry", [this] { windowList(2); }},
        {"TFormMU", "Tools > Setup > the window list's manual updates entry", [this] {
             // Without an object catalogue in the program folder the window says so first; the operator answers.
             auto* manualUpdates = qobject_cast<catalogue::TFormMU*>(windows["TFormMU"].get());
             ASSERT_NE(manualUpdates, nullptr);
             manualUpdates->MessageHookForTesting = [](const QString&, int) { return 1; };
             windowList(3);
         }},
    };

    // Each way in, from the main window alone: every other window closed first.
    for (const Path& p : paths) {
        SCOPED_TRACE(std::string(p.window) + ": " + p.how);
        ASSERT_TRUE(windows.count(p.window)) << "not a registered window";
        for (auto& [name, w] : windows)
            if (name != "TForm1" && w->isVisible()) w->hide();
        QApplication::processEvents();
        p.go();
        QApplication::processEvents();
        EXPECT_TRUE(windows[p.window]->isVisible()) << p.window << " did not show";
    }

    // Every registered window has its way in, here or in the outside list, and each list names registered windows.
    std::set<std::string> reached;
    for (const Path& p : paths) reached.insert(p.window);
    for (const Outside& o : kOutside) {
        EXPECT_TRUE(windows.count(o.window)) << o.window << " is listed but not registered";
        EXPECT_FALSE(reached.count(o.window)) << o.window << " is both driven and listed as outside";
        reached.insert(o.window);
    }
    for (const auto& [name, w] : windows) EXPECT_TRUE(reached.count(name)) << name << ": no way in for the operator";
    for (auto& [name, w] : windows)
        if (name != "TForm1" && w->isVisible()) w->hide();
}

}  // namespace
}  // namespace orveld
