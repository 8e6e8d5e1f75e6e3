// Every window the program registers is shown by something the operator does: the started main window is
// driven through each window's way in (a tool button, its right mouse button, a menu entry, the Tools pages,
// the Setup page's window list, a click on the chart, sentences arriving on a port) and the window must show
// what it is for. The program folder is set up as a bridge installation would be: a chart database with the
// cell of an underwater rock, a tide database with the demonstration's tide station and a piracy reports
// set, the information overlay's notices over a third database, the ship's sensors and an autopilot on
// serial ports (pseudo-terminals), and the service mode. The registry's windows are listed from the
// program's own form registration: a window that no way below reaches, and that is not in the list of
// windows no command brings up, fails the test. The questions of an import or an update (replace a stored
// object, an update's findings, an exchange set's errors) are driven too: made to arise from files the test
// writes or takes from the test data, answered from inside their modal run.
//
// It needs a 1920 x 1080 screen (a smaller one leaves tool buttons out): ctest runs it as
// mainwindow_window_reachability on an offscreen screen of that size; on a smaller screen it is skipped.
#include <QtCore/QElapsedTimer>

#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "chartprogram/aio/DavodoAIOWorkspaceProvider.h"
#include "chartprogram/aio/AioNoticesWindow.h"
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/catalogue/TCM93Inspector.h"
#include "chartprogram/catalogue/TCm93Update.h"
#include "chartprogram/catalogue/TFormCC.h"
#include "chartprogram/catalogue/TFormCCErrorReport.h"
#include "chartprogram/chartloader/TCIMainWin.h"
#include "chartprogram/common/LoadThreadHost.h"
#include "chartprogram/common/LoaderProgress.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/userobjects/TDlgCopy.h"
#include "chartprogram/catalogue/TFormMU.h"
#include "chartprogram/catalogue/TObjPic.h"
#include "chartprogram/catalogue/TSupplementaryDlg.h"
#include "chartprogram/catalogue/TdlgDBexport.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/ProprietarySentences.h"
#include "chartprogram/tools/TAPForm.h"
#include "chartprogram/tools/TPiracyInfo.h"
#include "chartprogram/tools/TTideWin.h"
#include "chartprogram/userobjects/TQueryDlg.h"
#include "chartprogram/mainwindow/AioNoticesWiring.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/presentation/TLegend.h"
#include "chartprogram/presentation/TViewGroupsDlg.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencBuilder.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/Registry.h"
#include "platform/serial/SerialPort.h"
#include "testing/AioFixtures.h"
#include "testing/AioScene.h"
#include "testing/PtyPair.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"
#include "testing/demodata/DemoTide.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <set>
#include <string>
#include <vector>

namespace orveld {
namespace {

using namespace mainwindowtest;

// Answers a modal question window from inside its own event loop (the program's exec()) each time it shows:
// answer sees the window as the operator does and presses one of its buttons.
class AnswerWhenShown : public QObject {
public:
    AnswerWhenShown(QDialog* dialog, std::function<void(QDialog&)> answer) : m_dialog(dialog), m_answer(std::move(answer)) {
        m_dialog->installEventFilter(this);
    }
    ~AnswerWhenShown() override { m_dialog->removeEventFilter(this); }
    AnswerWhenShown(const AnswerWhenShown&) = delete;
    AnswerWhenShown& operator=(const AnswerWhenShown&) = delete;
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            ++shown;
            QTimer::singleShot(0, m_dialog, [this] {
                if (m_dialog->isVisible()) m_answer(*m_dialog);
                if (m_dialog->isVisible()) m_dialog->reject();   // never left waiting
            });
        }
        return false;
    }

private:
    QDialog* m_dialog;
    std::function<void(QDialog&)> m_answer;
};

class WindowReachabilityTest : public ProgramWindowsTest {
protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        // The program adds the AIO notices window to the registered forms at its entry.
        windows["TDavodoAIOInspector"] = std::make_unique<TDavodoAIOInspector>(std::make_unique<AioNoticesWiring>());
        // As the installation sets the bridge up: NAVTEX on with its stations, the C-Routes engine on the
        // demonstration chart database with the sea-lane network beside the program.
        std::error_code ec;
        std::filesystem::copy_file(std::filesystem::path(ORVELD_DEFAULT_DATA) / "NavtexStations.txt", home.path() / "NavtexStations.txt", ec);
        ASSERT_FALSE(ec) << ec.message();
        home.writeFile("CRoutes.ini", "[Config]\r\nuse_database=TestENC\r\n");
        std::filesystem::create_symlink(orveld::testing::testDataFolder() / "searoute" / "marnet_densified.json",
                                        home.path() / "marnet_densified.json", ec);
        ASSERT_FALSE(ec) << ec.message();
        // The chart database holds the cell of the underwater rock (AA500003) the ship will head for; the
        // tide database the demonstration's tide station, with tides around the test's date.
        auto encs = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(encs->Open(home.path() / "Charts" / "TestENC", "TestENC"), com::S_OK);
        ASSERT_EQ(encs->ImportCell(orveld::testing::testDataFolder() / "enc/s58/datasets/AA500003/ENC_ROOT/AA500003.000").result, com::S_OK);
        encs->Close();
        ASSERT_EQ(chartengine::RegisterChartDatabase(os::Registry::machine(), "Tides", "Charts\\Tides", "Tide stations"), com::S_OK);
        const std::filesystem::path tideCell = home.path() / "demo" / "tide" / (std::string(demo::kDemoTideCell) + ".000");
        std::string why;
        ASSERT_TRUE(demo::WriteDemoTideCell(orveld::testing::testDataFolder() / "enc/s58/datasets/AA400009/ENC_ROOT/AA400009.000", tideCell,
                                            os::toDateValue(os::SystemTime{2026, 1, 5, 2, 10, 0, 0, 0}), &why))
            << why;
        auto tides = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(tides->Open(home.path() / "Charts" / "Tides", "Tides"), com::S_OK);
        ASSERT_EQ(tides->ImportCell(tideCell).result, com::S_OK);
        // Beside it a supplementary data set of piracy reports, as a commercial chart service delivers it.
        chartengine::ImportOptions piracy;
        piracy.supplementaryNumber = 229;
        piracy.supplementaryTitle = "Piracy";
        ASSERT_EQ(tides->ImportCell(orveld::testing::testDataFolder() / "enc/s58/datasets/AA500001/ENC_ROOT/AA500001.000", piracy).result, com::S_OK);
        tides->Close();
        // The information overlay's notices over GB500003 of the chart database "(S63-GB)", with the program's
        // own SDK configuration (version 1.5.4, its converter tool, the stores below Charts/ and the shipped
        // portrayal), as the demonstration's program folder holds them.
        home.writeFile("Davodo/sdk.ini",
                       "[config]\r\nglobal/version/sdk_version=1.5.4\r\ngeodatabase/root_path=Charts/geodatabase\r\n"
                       "tools/s57_senc_converter=import_charts\r\nglobal/program_files/root_path=Davodo\r\nportrayal/root_path=portrayal\r\n"
                       "portrayal/s52/path=s52/s52.pct\r\nportrayal/aio/path=aio/aio.pct\r\n");
        home.writeFile("import_charts", "");
        std::filesystem::copy(ORVELD_PORTRAYAL_DATA, home.path() / "Davodo/portrayal", std::filesystem::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        orveld::testing::AioSource aio;
        ASSERT_TRUE(orveld::testing::writeAioSource(home.path() / "medium", aio, &why)) << why;
        ASSERT_TRUE(orveld::testing::buildAioStore(aio.folder, home.path() / "Charts/geodatabase", &why)) << why;
        auto avcs = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(avcs->Open(home.path() / "Charts/avcs", "(S63-GB)"), com::S_OK);
        ASSERT_EQ(avcs->ImportCell(aio.gb500003).result, com::S_OK);
        avcs->Close();
        ASSERT_EQ(chartengine::RegisterChartDatabase(os::Registry::machine(), "(S63-GB)", (home.path() / "Charts/avcs").string(), "AVCS cells"), com::S_OK);
        // As the program's entry does: every chart view holds the overlay's layer manager.
        davodo::InstallAioLayerManagerFactory();
        // The ship's position (RMC) and course and speed (VTG) on COM1, the autopilot on COM2; the ship 12 m
        // high; the maintenance mode of the installation, which shows the monitor's service list.
        serial::setDevicePath(1, sensors.slavePath());
        serial::setDevicePath(2, autopilot.slavePath());
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) +
                                         "boat_height=12\r\n[Setup]\r\nshow_navtex=1\r\nservice_mode=1\r\ntc_ap_type=0\r\n"
                                         "[SelectedChartDBs]\r\nTestENC=1\r\nTides=1\r\n(S63-GB)=1\r\n"
                                         "[NmeaPort]\r\nport_alarm=255\r\nsensor_port_1=1\r\nsensor_id_1=3\r\nport_active_1=1\r\n"
                                         "sensor_port_3=1\r\nsensor_id_3=10\r\nsensor_port_29=2\r\nport_active_2=1\r\n");
        // The program's entry asks the installation for the chart engine's version (5.2) before the splash.
        ProbeEngineVersion();
    }
    void TearDown() override {
        portTable().CloseComPorts();
        ProgramWindowsTest::TearDown();
        sdk::SetSencSourceReader(nullptr);
        SetAioLayerManagerFactory({});
        sdk::resetSdkConfigForTesting();
        davodo::DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        resetEngineEnvironmentForTesting();
    }
    void resetSubsystemState() override {
        resetEngineEnvironmentForTesting();
        sdk::resetSdkConfigForTesting();
        davodo::DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        // An earlier main window of this process may have set the S-63 reader up, which takes encrypted cells
        // only; the overlay's source is plain.
        sdk::SetSencSourceReader(nullptr);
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

    // Runs the 100 ms and 1 s handlers until the condition holds. What it waits for may come only after a
    // countdown of its own (the lost sensors' alerts: about 30 s after the start, counted by the 1 s handler once a
    // second), and a run of the handlers takes longer on a busy machine: it gives up only when `seconds` runs
    // of the 1 s handler and as many seconds (times the test factor) have passed.
    bool runUntil(const std::function<bool()>& done, int seconds = 120) {
        QElapsedTimer waited;
        waited.start();
        for (int ticks = 1;; ++ticks) {
            form->iTimers1Timer1();
            if (ticks % 10 == 0) form->iTimers1Timer3();
            QCoreApplication::processEvents();
            if (done()) return true;
            if (ticks >= 10 * seconds && waited.elapsed() >= std::max(orveld::testing::kWaitMs, orveld::testing::scaledMs(1000 * seconds)))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The main view over a point, its picture drawn for it.
    bool centreOn(GeoPoint at, double scale = 0) {
        MapView& map = *form->g_map();
        map.BeginUpdate();
        (void)map.SetCenter(&at);
        if (scale > 0) (void)map.SetScale(scale, 0);
        map.EndUpdate(false);
        return orveld::testing::waitUntil([&] {
            QCoreApplication::processEvents();
            return !map.bkDrawing && map.ShowsCurrentState();
        }, orveld::testing::kPictureWaitMs);
    }

    // Of the supplementary data window (shown), the set of a database, that database chosen in its list.
    QListWidgetItem* supplementarySet(const char* database, const char* title) {
        auto* layers = qobject_cast<TSupplementaryDlg*>(windows["TSupplementaryDlg"].get());
        if (!layers->isVisible()) return nullptr;
        for (int i = 0; i < layers->cmbDatabase->count(); ++i)
            if (layers->cmbDatabase->itemText(i).startsWith(QLatin1String(database))) layers->cmbDatabase->setCurrentIndex(i);
        for (int i = 0; i < layers->cklSuppData->count(); ++i)
            if (layers->cklSuppData->item(i)->text().contains(QLatin1String(title))) return layers->cklSuppData->item(i);
        return nullptr;
    }
    // A left click on the chart box. The operator's first clicks acknowledge the standing alerts (the missing
    // sensors' among them); the click meant comes after them.
    void chartClick(QPoint at) {
        for (int i = 0; i < 50 && AcknowledgeAlerts(true, false, 0); ++i) {
        }
        QTest::mouseMove(form->MapPanel, at);
        QTest::mouseClick(form->MapPanel, Qt::LeftButton, {}, at);
    }

    // How the operator brings up one window; check, when given, looks at what it shows.
    struct Path {
        const char* window;
        const char* how;
        std::function<void()> go;
        std::function<void()> check = {};
        // The window shows while its work runs and goes by itself when it is done: go checks it.
        bool showsWhileWorking = false;
    };

    orveld::testing::PtyPair sensors;
    orveld::testing::PtyPair autopilot;
};

// 32°31.200'S 60°54.180'E as NMEA fields, a little further north at each step, at ten knots due north:
// 0.18 NM south of the underwater rock of AA500003.
std::string shipAtTheRock(int step) {
    char body[160];
    std::snprintf(body, sizeof body, "$GPRMC,1200%02d.00,A,3231.%03d,S,06054.180,E,10.0,0.0,050126,,,A", step % 60, 200 - step);
    return sentence(body) + sentence("$GPVTG,0.0,T,,M,10.0,N,18.5,K,A");
}

// A window that only outside equipment or data brings up, with the way and why it is not driven here.
struct Outside {
    const char* window;
    const char* how;
    const char* why;
};

// The windows that no command brings up.
const Outside kOutside[] = {
    {"TFormCCNewDBName", "none: it belongs to the chart library's S-57 import page, which no command of the program shows",
     "no operation reaches the page or this window; it is kept for that page"},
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
        {"TAlarmList", "View > Alert list, an alert standing (the configured sensors that send nothing)", [this] {
             // The list closes itself at the next tick while no alert stands, so that the way in does not hang
             // on how soon the lost sensors' alerts came up: it is taken with one standing.
             ASSERT_TRUE(runUntil([this] {
                 int alarms = 0, warnings = 0, cautions = 0;
                 form->alarmManager()->CountAlerts(&alarms, &warnings, &cautions);
                 return alarms + warnings + cautions > 0;
             })) << "no standing alert to list";
             menu("View", "Alert list");
         }},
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
        // The windows the charts, the sensors and the service mode of the set-up above bring up.
        {"TCM93Inspector", "the Query button, then a click on the chart (AA500003 under it)", [this] {
             const GeoPoint rock{deg2nrm(60.0 + 54.18 / 60.0), deg2nrm(-(32.0 + 31.02 / 60.0))};
             ASSERT_TRUE(centreOn(rock, 20000));
             press("QueryBtn");
             QPoint at;
             ASSERT_TRUE(MainViewPoint(rock, &at));
             chartClick(at);
         },
         [this] {
             auto* inspector = qobject_cast<TCM93Inspector*>(windows["TCM93Inspector"].get());
             ASSERT_GT(inspector->XObjectInspector1->topLevelItemCount(), 0);
             EXPECT_EQ(inspector->XObjectInspector1->topLevelItem(0)->text(1), QStringLiteral("TestENC")) << "the chart's objects under the click";
             press("QueryBtn");   // the tool put down again
         }},
        {"TTideWin", "the Tide button with the chart over the demonstration's tide station", [this] {
             MapManager* manager = form->mapManager();
             ASSERT_NE(manager, nullptr);
             ASSERT_FALSE(manager->tidePorts.empty()) << "the tide database's station is a tide port";
             ASSERT_TRUE(centreOn(manager->tidePorts.back().position));
             form->iTimers1Timer3();   // the one-second tick enables the button while there are ports
             press("btnTide");
         },
         [this] {
             const QString title = windows["TTideWin"]->windowTitle();
             EXPECT_TRUE(title.contains(QLatin1String(demo::kDemoTideStation))) << title.toStdString();
         }},
        {"TObjPic", "a stored route whose properties link a picture: the Query button, a click on its first waypoint, Show Picture", [this] {
             QImage photo(64, 48, QImage::Format_RGB32);
             photo.fill(Qt::darkCyan);
             const std::filesystem::path file = home.path() / "info" / "pier.png";
             std::filesystem::create_directories(file.parent_path());
             ASSERT_TRUE(photo.save(QString::fromStdString(file.string())));
             if (EditedRoute()->count == 0) ASSERT_NE(importRoute({"5930.000,N,01030.000,E", "5931.000,N,01032.000,E"}), nullptr);
             R_typ& route = *EditedRoute();
             // The text of the route's first waypoint (its info sequence 1) with the picture's tag.
             ASSERT_TRUE(userObjects().WriteInfoText(route.id, 1, "{IM}" + file.string() + "\r\nPier"));
             ASSERT_TRUE(centreOn(route.wp[0].pos, 50000));
             // The overlay draws the route where the chart now lies (the 100 ms tick).
             requestFlags().OverlayRedrawRequest = true;
             form->iTimers1Timer1();
             QApplication::processEvents();
             press("QueryBtn");
             QPoint at;
             ASSERT_TRUE(MainViewPoint(route.wp[0].pos, &at));
             chartClick(at);
             auto* properties = qobject_cast<TQueryDlg*>(windows["TQueryDlg"].get());
             ASSERT_TRUE(properties->isVisible()) << "the route's properties";
             ASSERT_EQ(properties->FileBtn->text(), QStringLiteral("Show Picture"));
             QTest::mouseClick(properties->FileBtn, Qt::LeftButton, {}, properties->FileBtn->rect().center());
         },
         [this] {
             auto* viewer = qobject_cast<TObjPic*>(windows["TObjPic"].get());
             EXPECT_TRUE(viewer->windowTitle().endsWith(QStringLiteral("pier.png"))) << viewer->windowTitle().toStdString();
             EXPECT_FALSE(viewer->Image1->pixmap().isNull()) << "the picture is shown";
             press("QueryBtn");   // the tool put down again
         }},
        {"TDavodoAIOInspector", "Layers, the overlay's AIO set of (S63-GB) on, the Query button and a click on a notice", [this] {
             press("btnSupData");
             QListWidgetItem* overlay = supplementarySet("(S63-GB)", "AIO");
             ASSERT_NE(overlay, nullptr);
             ASSERT_TRUE(overlay->flags() & Qt::ItemIsEnabled) << "the overlay's layer is loaded";
             if (overlay->checkState() != Qt::Checked) overlay->setCheckState(Qt::Checked);
             press("btnSupData");   // the window put away
             MapView& map = *form->g_map();
             ASSERT_TRUE(map.aioShown);
             ASSERT_TRUE(centreOn(orveld::testing::aioSceneCentre(), 45000));
             // A point of the chart box on a drawn notice, found as the operator's eye finds it.
             const int w = form->MapPanel->width(), h = form->MapPanel->height();
             std::optional<QPoint> notice;
             ASSERT_TRUE(orveld::testing::waitUntil([&] {
                 QCoreApplication::processEvents();
                 if (map.bkDrawing || !map.aioAreaRenderer) return false;
                 for (int r = 0; r <= 200 && !notice; r += 10)
                     for (int dy = -r; dy <= r && !notice; dy += 10)
                         for (int dx = -r; dx <= r && !notice; dx += 10) {
                             AioFeatures hits;
                             if (map.aioAreaRenderer->HitTest(dx, -dy, hits) == com::S_OK && !hits.empty()) notice = QPoint(w / 2 + dx, h / 2 + dy);
                         }
                 return notice.has_value();
             }, orveld::testing::kPictureWaitMs)) << "no drawn notice near the scene's centre";
             press("QueryBtn");
             chartClick(*notice);
         },
         [this] {
             auto* notices = qobject_cast<TDavodoAIOInspector*>(windows["TDavodoAIOInspector"].get());
             EXPECT_GT(notices->Grid()->RowCount(), 1) << "the notices at the click are listed";
             press("QueryBtn");   // the tool put down again
         }},
        {"TAPForm", "the autopilot reporting external control on its port", [this] {
             autopilot.write(sentence("$PANZSTA,A,E,x,x,x,A,x,FFFFFFFF,0"));
             ASSERT_TRUE(runUntil([this] { return windows["TAPForm"]->isVisible(); })) << "the autopilot's report did not show its panel";
         },
         [] { EXPECT_EQ(proprietaryState().autopilotMode, 'E') << "the panel shows for external control"; }},
        {"TAlarmDlg", "own ship heading for a charted rock, View > Alert list, a click on the anti-grounding alarm", [this] {
             MapView* search = form->g_mini();
             ASSERT_TRUE(search && search->Usable());
             (void)search->SetOption(viewoption::kSearchInterval, 100);   // passes every 100 ms for the test
             int tick = 0;
             ASSERT_TRUE(runUntil([&] {
                 if (tick++ % 10 == 0) sensors.write(shipAtTheRock(tick / 10 % 5));   // a fix a second
                 const auto& alerts = form->alarmManager()->GetAlerts();
                 return std::any_of(alerts.begin(), alerts.end(), [](const TAlarm& a) { return a.AlertId == 257 && a.Active; });
             })) << "no anti-grounding alarm";
             menu("View", "Alert list");
             auto* list = qobject_cast<TAlarmList*>(windows["TAlarmList"].get());
             ASSERT_TRUE(list && list->isVisible());
             QTableWidget* grid = list->Grid();
             int row = -1;
             for (int r = 0; r < grid->rowCount(); ++r)
                 if (grid->item(r, 1) && grid->item(r, 1)->text() == QLatin1String("Antigrounding Alarm")) row = r;
             ASSERT_GE(row, 0) << "the alert list shows the alarm";
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
         },
         [this] {
             const auto& dangers = qobject_cast<TAlarmDlg*>(windows["TAlarmDlg"].get())->Model().lookAheadDangers;
             EXPECT_TRUE(std::any_of(dangers.begin(), dangers.end(), [](const TDangerObject& d) { return d.ObjectClass == 153; }))
                 << "the dialog lists the underwater rock ahead";
         }},
        {"TViewGroupsDlg", "View > Chart viewing groups", [this] { menu("View", "Chart viewing groups"); },
         [this] {
             auto* groups = qobject_cast<TViewGroupsDlg*>(windows["TViewGroupsDlg"].get());
             EXPECT_GT(groups->GroupTree->topLevelItemCount(), 0) << "the viewing groups are listed";
         }},
        {"TSupplementaryDlg", "Layers under the data panels (chart databases with supplementary data sets)", [this] { press("btnSupData"); },
         [this] {
             auto* layers = qobject_cast<TSupplementaryDlg*>(windows["TSupplementaryDlg"].get());
             ASSERT_EQ(layers->cmbDatabase->count(), 2) << "the two databases with sets";
             QListWidgetItem* piracy = supplementarySet("Tides", "Piracy");
             ASSERT_NE(piracy, nullptr);
             EXPECT_EQ(piracy->checkState(), Qt::Checked) << "a new set is shown";
         }},
        {"TPiracyInfo", "Layers, the piracy reports set switched off and on again", [this] {
             press("btnSupData");
             QListWidgetItem* set = supplementarySet("Tides", "Piracy");
             ASSERT_NE(set, nullptr);
             ASSERT_EQ(set->checkState(), Qt::Checked) << "a new set is shown";
             set->setCheckState(Qt::Unchecked);
             EXPECT_FALSE(windows["TPiracyInfo"]->isVisible());
             set->setCheckState(Qt::Checked);
         },
         [this] { EXPECT_EQ(windows["TPiracyInfo"]->windowTitle(), QStringLiteral("Piracy Information")); }},
        {"TdlgDBexport", "Tools > Setup > the monitor's service list (service mode), Export DB Status", [this] {
             toolsPage("Setup");
             auto* aux = form->findChild<QComboBox*>(QStringLiteral("cmbAux"));
             ASSERT_NE(aux, nullptr);
             ASSERT_TRUE(aux->isVisible()) << "the service list shows in service mode";
             const int item = aux->findText(QStringLiteral("Export DB Status"));
             ASSERT_EQ(item, 4);
             aux->setCurrentIndex(item);
             emit aux->activated(item);
             auto* dialog = qobject_cast<TdlgDBexport*>(windows["TdlgDBexport"].get());
             EXPECT_TRUE(dialog->isVisible()) << "the dialog shows while the export runs";
             EXPECT_EQ(aux->currentIndex(), 0) << "the list goes back to its first item";
             dialog->WaitForExport();
             EXPECT_FALSE(dialog->isVisible());
             EXPECT_TRUE(std::filesystem::exists(TdlgDBexport::TargetPath())) << "the databases' status was exported";
         },
         {}, true},
        {"TDlgCopy", "a stored route written to a file, stored again later, Data > \"Copy IN from file\" of the file", [this] {
             if (EditedRoute()->count == 0) ASSERT_NE(importRoute({"5930.000,N,01030.000,E", "5931.000,N,01032.000,E"}), nullptr);
             // The file as Copy OUT writes it, by the program's own writer.
             const std::filesystem::path older = home.path() / "Data" / "older.zip";
             userDataState().paths.targetPath = older.string();
             ASSERT_TRUE(userObjects().BackupUserData(false, true, false, false, false, false, true, true, true, true, false, false));
             ASSERT_TRUE(std::filesystem::exists(older));
             // The route comes in again from its route file an hour younger (a route file's time is its file's):
             // the stored route is now newer than the one in the file. The file dialogs answer with the files.
             DataTabHooks& data = form->settingsTabs()->data().hooks();
             const std::filesystem::path lst = home.path() / "Data" / "fjord.lst";
             std::filesystem::last_write_time(lst, std::filesystem::last_write_time(lst) + std::chrono::hours(1));
             data.ChooseOpenFile = [lst] { return std::optional<std::string>(lst.string()); };
             menu("Data", "Copy IN from file");
             auto* question = qobject_cast<TDlgCopy*>(windows["TDlgCopy"].get());
             QString caption, name, dated, olderTime;
             AnswerWhenShown answer(question, [&](QDialog&) {
                 caption = question->windowTitle();
                 name = question->Text->text();
                 dated = question->TxtDated->text();
                 olderTime = question->TxtOlder->text();
                 QTest::mouseClick(question->btnNoAll, Qt::LeftButton, {}, question->btnNoAll->rect().center());
             });
             data.ChooseOpenFile = [older] { return std::optional<std::string>(older.string()); };
             menu("Data", "Copy IN from file");
             data.ChooseOpenFile = {};
             EXPECT_EQ(answer.shown, 1) << "the question of the older route";
             EXPECT_TRUE(caption.startsWith(QLatin1String("Replace route "))) << caption.toStdString();
             EXPECT_EQ(name, QStringLiteral("Fjord"));
             EXPECT_FALSE(dated.isEmpty());
             EXPECT_FALSE(olderTime.isEmpty());
             EXPECT_NE(dated, olderTime) << "the stored route's time and the file's";
             EXPECT_FALSE(question->isVisible());
         },
         {}, true},
        {"TUpdateMsgDlg", "Tools > Setup > the window list's chart database update, TestENC, Apply updates of an update whose cell is not installed", [this] {
             // The update folder: an update of a cell TestENC does not hold.
             const std::filesystem::path folder = home.path() / "medium" / "updates";
             std::filesystem::create_directories(folder);
             std::error_code ec;
             std::filesystem::copy_file(orveld::testing::testDataFolder() / "enc/s58/datasets/AA500008/ENC_ROOT/AA500008.001", folder / "AA500008.001", ec);
             ASSERT_FALSE(ec) << ec.message();
             windowList(4);
             auto* update = windows["TFormCC"]->findChild<TCm93Update*>();
             ASSERT_NE(update, nullptr);
             ASSERT_TRUE(update->isVisible()) << "the chart database update window";
             const int testEnc = update->databases->findText(QStringLiteral("TestENC"));
             ASSERT_GE(testEnc, 0);
             update->databases->setCurrentIndex(testEnc);
             emit update->databases->textActivated(QStringLiteral("TestENC"));
             update->chooseFolder = [folder] { return folder.string(); };   // the folder dialog's answer
             auto* question = qobject_cast<TUpdateMsgDlg*>(windows["TUpdateMsgDlg"].get());
             QString text;
             AnswerWhenShown answer(question, [&](QDialog&) {
                 text = question->Label->text();
                 QTest::mouseClick(question->btnContinue, Qt::LeftButton, {}, question->btnContinue->rect().center());
             });
             QTest::mouseClick(update->applyUpdates, Qt::LeftButton, {}, update->applyUpdates->rect().center());
             EXPECT_EQ(answer.shown, 1) << "the findings of the update";
             EXPECT_NE(text.indexOf(QLatin1String("AA500008.001")), -1) << text.toStdString();
             EXPECT_NE(text.indexOf(QLatin1String("No base cell of AA500008 is installed")), -1) << text.toStdString();
             EXPECT_FALSE(question->isVisible());
             update->hide();
         },
         {}, true},
        {"TFormCCErrorReport", "Tools > Setup > Load Charts, an exchange set whose update is out of sequence chosen in the folder list, Load Charts", [this] {
             auto* report = qobject_cast<TFormCCErrorReport*>(windows["TFormCCErrorReport"].get());
             ASSERT_NE(report, nullptr);
             std::vector<std::string> asked;
             bool shown = false;
             report->runModalForTesting = [&](TFormCCErrorReport& f) {
                 shown = f.isVisible();
                 asked.push_back(f.MemoCCError->toPlainText().toStdString());
                 return kErrorReportSkip;
             };
             windowList(2);
             auto* loader = qobject_cast<TCIMainWin*>(windows["TCIMainWin"].get());
             ASSERT_TRUE(loader && loader->isVisible());
             if (loader->PageControlMain->currentWidget() == loader->TabMessage)
                 QTest::mouseClick(loader->ButtonMessageOk, Qt::LeftButton, {}, loader->ButtonMessageOk->rect().center());
             // The operator picks the exchange set's folder in the folder list.
             const QString set = QString::fromStdString((orveld::testing::testDataFolder() / "enc/s58/datasets/AA500010/ENC_ROOT").string());
             QTreeView* folders = loader->DirListCD->view();
             const QModelIndex at = static_cast<QFileSystemModel*>(folders->model())->index(set);
             ASSERT_TRUE(at.isValid());
             folders->setCurrentIndex(at);
             ASSERT_TRUE(loader->ButtonLoadChartsS57->isEnabled()) << "the exchange set is offered";
             // The errors are asked about with "Ignore S-57 Import Errors / Warnings" unticked.
             QCheckBox* ignore = loader->CheckBoxIgnoreErrors2;
             ASSERT_TRUE(ignore->isVisible());
             if (ignore->isChecked()) QTest::mouseClick(ignore, Qt::LeftButton, {}, ignore->rect().center());
             ASSERT_FALSE(ignore->isChecked());
             QTest::mouseClick(loader->ButtonLoadChartsS57, Qt::LeftButton, {}, loader->ButtonLoadChartsS57->rect().center());
             // The load reports each cell as it goes: the limit counts from its last line.
             ASSERT_TRUE(orveld::testing::waitWhileProgressing(
                 [&] { return !LoaderBusy.load() && loader->ButtonProcessingStop->text() == QStringLiteral("Return"); },
                 [&] {
                     const std::vector<std::string> lines = loader->ProcessingLines();
                     return std::string(LoaderBusy.load() ? "busy" : "idle") + ", button \"" + loader->ButtonProcessingStop->text().toStdString() +
                            "\", " + std::to_string(lines.size()) + " lines, last \"" + (lines.empty() ? std::string() : lines.back()) + "\"";
                 },
                 "the load to end (its button reading Return)"));
             report->runModalForTesting = {};
             EXPECT_TRUE(shown) << "the report was shown; the load said: " << ::testing::PrintToString(loader->ProcessingLines());
             ASSERT_FALSE(asked.empty());
             EXPECT_NE(asked.front().find("AA500010.001"), std::string::npos) << asked.front();
             EXPECT_NE(asked.front().find("out of sequence"), std::string::npos) << asked.front();
             EXPECT_FALSE(report->isVisible());
             QTest::mouseClick(loader->ButtonProcessingStop, Qt::LeftButton, {}, loader->ButtonProcessingStop->rect().center());
         },
         {}, true},
    };

    // Each way in, from the main window alone: every other window closed first.
    for (const Path& p : paths) {
        SCOPED_TRACE(std::string(p.window) + ": " + p.how);
        ASSERT_TRUE(windows.count(p.window)) << "not a registered window";
        for (auto& [name, w] : windows)
            if (name != "TForm1" && w->isVisible()) w->hide();
        QApplication::processEvents();
        p.go();
        if (p.showsWhileWorking) continue;
        QApplication::processEvents();
        EXPECT_TRUE(windows[p.window]->isVisible()) << p.window << " did not show";
        if (p.check) p.check();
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

// Outside service mode the monitor's service list stays hidden from the watch, filled all the same (the
// reachability test above shows it in service mode).
class ServiceListTest : public ProgramWindowsTest {};

TEST_F(ServiceListTest, TheMonitorsServiceListIsHiddenOutsideServiceMode) {
    form->show();
    startUp(*form);
    auto* aux = form->findChild<QComboBox*>(QStringLiteral("cmbAux"));
    ASSERT_NE(aux, nullptr);
    form->PageControl->show();
    form->PageControl->setCurrentWidget(form->TabSetup);
    ASSERT_TRUE(form->findChild<QComboBox*>(QStringLiteral("cmbSetup"))->isVisible());
    EXPECT_FALSE(aux->isVisible());
    ASSERT_EQ(aux->count(), 5);
    EXPECT_EQ(aux->itemText(4), QStringLiteral("Export DB Status"));
}

}  // namespace
}  // namespace orveld
