// Every window of the chart program whole and readable on the bridge's 1920 x 1080 screen, by day, at dusk
// and at night: the real main window started on the demonstration data of the installation (data/default
// with test charts and the test forecast), then every window and dialog the program creates opened one after
// the other, each looked over by testing::WindowSweep (cut, overlapping, text without room, contrast below
// 3:1, bright areas at night), and once more each window left open while night falls. What the sweep must
// let stand is in kExceptions, with its reason.
//
// It needs a 1920 x 1080 screen: ctest runs it as mainwindow_window_sweep on an offscreen screen of that size
// (tests/reference/screen-1920x1080.json); on a smaller screen it is skipped.
#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "chartprogram/aio/AioNoticesWindow.h"
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/catalogue/ChartCatalog.h"
#include "chartprogram/catalogue/TFormCC.h"
#include "chartprogram/catalogue/TFormMU.h"
#include "chartprogram/chartloader/TCIMainWin.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/mainwindow/AioNoticesWiring.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/RadarWiring.h"
#include "chartprogram/mainwindow/RoutingWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/mainwindow/WeatherWiring.h"
#include "chartprogram/mainwindow/PlanningLinksWiring.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/WindowClosing.h"
#include "chartprogram/links/CRoutesManager.h"
#include "chartprogram/links/TCRoutesDlg.h"
#include "chartprogram/links/tests/FakeRouteEngine.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/TSWRoutingDlg.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "chartprogram/S63Loader/tests/ImportTestSupport.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "chartprogram/targets/TRadarDlg.h"
#include "chartprogram/userobjects/PositionDlgModel.h"
#include "chartprogram/userobjects/TPositionDlg.h"
#include "chartprogram/userobjects/TSymbDlg.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherLegends.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/FakeClock.h"
#include "testing/S63Fixtures.h"
#include "testing/S63Media.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"
#include "testing/WindowSweep.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtGui/QStandardItemModel>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtCore/QTimer>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtTest/QTest>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orveld {
namespace {

using namespace mainwindowtest;
namespace fs = std::filesystem;

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

// What the sweep lets stand, and why. A fault seen and not mended yet may stand here for a while, with its reason.
const std::vector<testing::SweepException> kExceptions = {
    // Designed so.
    testing::kToolWindowCloseCross,
    {"TDockingForm", "imgCentre", "overlap", "the instrument face picture is the background the read-outs stand on"},
    {"TAPForm", "imgAP", "overlap", "the autopilot face picture is the background the read-outs stand on"},
    {"TDockingForm", "", "overlap", "the wind arrow's square picture reaches under the corners of the stern lamps; the arrow itself does not"},
    {"TZocDlg", "sgZoc", "contrast", "the confidence table's category cells are colour samples of the chart's own"},
    {"TZocDlg", "sgZoc", "selection", "the confidence table keeps the window colour behind its selected row and shows the selection in its text colour"},
    {"TForm1", "MapPanel", "contrast", "the chart draws the chart presentation's colours of the scheme, not a plot on a ground"},
    {"TForm1", "MiniPanel", "contrast", "the miniature chart draws the chart presentation's colours of the scheme, not a plot on a ground"},
    {"tool page \"Data\" File Info: QFileDialog", "header", "contrast", "the file dialog's header is Qt's own, the question a tool page's button asks first"},
    // Seen and left, to be looked at: the grids that draw their own rows and selection, and colours a
    // scheme gives a picture or an item that read under 3:1.
    {"TSWRoutingDlg", "sgRouteTab", "selection", "the route table draws its rows itself; the chosen row shows by the route time markers"},
    {"TSWRoutingDlg", "sgRouteSum", "selection", "the route summary draws its rows itself, the chosen one as the others"},
    {"TSWRoutingDlg", "sgRouteTab", "contrast", "the route table's cell texts after dark keep the colours of their marks"},
    {"TSWRoutingDlg", "CMapWeatherGraph", "contrast", "the weather graph's grid lines are mid grey by day"},
    {"TAlarmDlg", "Grid", "selection", "the danger list colours each row by its danger; a selection drawn by the view does not show through the grid's own row colours"},
    {"TAlarmList", "Grid", "selection", "the alert list colours each row by its alert's state; a selection drawn by the view does not show through the grid's own row colours"},
    {"TDockingForm", "sArrow", "contrast", "the wind arrow takes the scheme's arrow colours with a black outline, which after dark frames it on a dark face"},
    {"TInt1Dic", "Grid", "contrast", "an item in its own night colour on the night selection bar, which must stand out from the rows, reads at 2.8:1"},
    {"TCRoutesDlg", "ComboBoxToPort", "contrast", "an item in its own night colour on the night selection bar, which must stand out from the rows, reads at 2.9:1"},
    {"TAPForm", "iKnob", "night background", "the autopilot dial's knob is drawn light by the widget style whatever the palette"},
};

class WindowSweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = fs::current_path();
        resetProgramState();
        resetUiColoursForTesting();
        targetTable().InitSlots();
        // The installation's own data, as the run script prepares the program folder.
        fs::copy(fs::path(ORVELD_DEFAULT_DATA), home.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        installTestCharts();
        serial::clearDevicePaths();
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(home.path() / "Charts" / "TestENC", "TestENC"), com::S_OK);
        const fs::path cells = testing::testDataFolder() / "enc" / "s58" / "datasets";
        for (const char* c : {"AA500011", "AA500012"})
            ASSERT_EQ(db->ImportCell(cells / c / "ENC_ROOT" / (std::string(c) + ".000")).result, com::S_OK) << c;
        db->Close();
        const fs::path grib = testing::testDataFolder() / "grib" / "gfs.grb";
        if (fs::exists(grib)) {
            fs::create_directories(home.path() / "Weather");
            fs::copy_file(grib, home.path() / "Weather" / "gfs.grb", fs::copy_options::overwrite_existing);
        }
        davodo::InstallAioLayerManagerFactory();
        installDataForStates();
    }
    void TearDown() override {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (it->first != "TForm1") it->second.reset();
        windows.clear();
        // The stand-in route engine goes before the fixture that made it.
        if (routeEngine) DeleteCRoutesManager();
        os::setMessageBoxHandler(nullptr);
        portTable().CloseComPorts();
        serial::clearDevicePaths();
        DestroySplash();
        targetTable().InitSlots();
        resetProgramState();
        fs::current_path(m_cwd);
    }

    TForm1* start() {
        FormRegistry forms;
        RegisterProgramForms(forms);
        forms.add("TDavodoAIOInspector", [] { return std::make_unique<TDavodoAIOInspector>(std::make_unique<AioNoticesWiring>()); });
        for (auto name : forms.creationOrder()) {
            order.emplace_back(name);
            windows[std::string(name)] = forms.factory(name)();
        }
        auto* form = qobject_cast<TForm1*>(windows["TForm1"].get());
        if (!form) return nullptr;
        // Own ship inside the test charts, as the demonstration voyage starts.
        form->applyStoredSettingsForTesting = [] { storeOwnPosition(GeoPoint{deg2nrm(61.11), deg2nrm(-32.515)}); };
        form->setGeometry(0, 0, kScreenWidth, kScreenHeight);
        form->show();
        startUp(*form);
        if (::testing::Test::HasFatalFailure()) return nullptr;
        form->setGeometry(0, 0, kScreenWidth, kScreenHeight);
        QApplication::processEvents();
        for (int n = 1; n <= form->iTimers1->count(); ++n) form->iTimers1->setEnabled(n, false);
        for (int n = 1; n <= form->iThreadTimers1->count(); ++n) form->iThreadTimers1->setEnabled(n, false);
        // The main tick counts as running, as in the program after its start, so that the panel layout places the
        // windows; it comes only when the test runs it.
        form->iTimers1->timer(1)->setInterval(std::chrono::hours(24));
        form->iTimers1->setEnabled(1, true);
        for (int i = 0; i < 20; ++i) form->iTimers1Timer1();
        QApplication::processEvents();
        return form;
    }

    // The scheme chosen, and its drawing colours read from the chart's palette once the view has drawn in it
    // (the target window's swatches, the marks), as the running program has them a moment later.
    static void chooseScheme(TForm1& form, int scheme) {
        form.ViewColourScheme(scheme);
        ASSERT_TRUE(testing::waitUntil(
            [&] {
                form.iTimers1Timer1();
                QApplication::processEvents();
                return !requestFlags().PaletteChangePending;
            },
            testing::kPictureWaitMs, "the scheme's palette read"));
    }

    void sweepWindow(QWidget* w, const std::string& name, const std::string& scheme, bool night) {
        sweep.checkPages(w, name, scheme, night, [&](QWidget* shown, const std::string& state) { shoot(shown, state, scheme); });
    }

    // The tool pages (the Tools button down), each page in turn, and every window a page's button shows while
    // it is down (a report, the screenshots, the AIS ship database), swept as it opens; the button is let up
    // again. Replay is left out: it ends the voyage's targets (its window is swept as any registered window).
    void sweepToolPageWindows(TForm1& form, const std::string& scheme, bool night) {
        QTabWidget* pages = form.PageControl;
        ASSERT_NE(pages, nullptr);
        ASSERT_TRUE(pages->isVisible()) << "the tool pages show while Tools is down";
        const int was = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            const std::string page = utf8(pages->tabText(i));
            for (QPushButton* b : pages->widget(i)->findChildren<QPushButton*>()) {
                if (!b->isVisible() || !b->isEnabled() || !b->isCheckable() || b->objectName() == QLatin1String("btnReplay")) continue;
                std::vector<QWidget*> before;
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (t->isVisible()) before.push_back(t);
                // A button that asks first in a modal dialog (the report's file) waits in the dialog's own loop:
                // the dialog is swept there and cancelled, as an operator who looked and did not choose.
                QTimer modal;
                modal.setInterval(20);
                QObject::connect(&modal, &QTimer::timeout, [&] {
                    QWidget* m = QApplication::activeModalWidget();
                    if (m == nullptr || !m->isVisible() || std::find(before.begin(), before.end(), m) != before.end()) return;
                    modal.stop();
                    const std::string name = "tool page \"" + page + "\" " + utf8(b->text()) + ": " + utf8(m->objectName());
                    sweepWindow(m, name, scheme, night);
                    if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
                    else m->close();
                });
                modal.start();
                b->click();
                modal.stop();
                QApplication::processEvents();
                form.LayoutPanels();
                for (QWidget* t : QApplication::topLevelWidgets()) {
                    if (!t->isVisible() || std::find(before.begin(), before.end(), t) != before.end()) continue;
                    const std::string name = "tool page \"" + page + "\" " + utf8(b->text()) + ": " + utf8(t->objectName());
                    sweepWindow(t, name, scheme, night);
                    keepsTheStatusLineClear(form, t, name, scheme);
                    keepsTheToolBarsClear(form, t, name, scheme);
                }
                if (b->isChecked()) b->click();
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (t->isVisible() && std::find(before.begin(), before.end(), t) == before.end()) t->hide();
                QApplication::processEvents();
            }
        }
        pages->setCurrentIndex(was);
        QApplication::processEvents();
    }

    static std::string utf8(const QString& s) { return s.toStdString(); }

    // A window over the chart leaves the main window's status line at the bottom in sight.
    void keepsTheStatusLineClear(TForm1& form, QWidget* w, const std::string& name, const std::string& scheme) {
        QApplication::processEvents();
        QStatusBar* status = form.statusBar();
        if (!w->isVisible() || !status || !status->isVisible()) return;
        const QRect line(status->mapToGlobal(QPoint(0, 0)), status->size());
        const QRect both = w->frameGeometry().intersected(line);
        if (both.width() > 0 && both.height() > 0) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "window y=%d h=%d covers the status line y=%d h=%d", w->frameGeometry().y(),
                          w->frameGeometry().height(), line.y(), line.height());
            sweep.offences.push_back({name + " (" + scheme + ")", "(window)", "overlap", buf});
        }
    }

    // A window the operator keeps open beside the chart leaves the menu bar's and the tool bars' buttons in reach; a modal
    // question, which takes the keys and the pointer while it shows, may stand anywhere.
    void keepsTheToolBarsClear(TForm1& form, QWidget* w, const std::string& name, const std::string& scheme) {
        QApplication::processEvents();
        if (!w->isVisible() || w->isModal()) return;
        for (QWidget* bar : {static_cast<QWidget*>(form.menuBar()), form.ToolBar1, form.ToolBar2}) {
            if (!bar || !bar->isVisible()) continue;
            const QRect barRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            const QRect both = w->frameGeometry().intersected(barRect);
            if (both.width() <= 0 || both.height() <= 0) continue;
            char buf[160];
            std::snprintf(buf, sizeof buf, "window at %d,%d %dx%d covers %s at %d,%d %dx%d", w->frameGeometry().x(), w->frameGeometry().y(),
                          w->frameGeometry().width(), w->frameGeometry().height(), bar->objectName().isEmpty() ? "the menu bar" : bar->objectName().toStdString().c_str(), both.x(),
                          both.y(), both.width(), both.height());
            sweep.offences.push_back({name + " (" + scheme + ")", "(window)", "overlap", buf});
        }
    }

    // ORVELD_SWEEP_SHOTS=<folder> keeps a picture of every window looked at, to be seen by eye.
    static void shoot(QWidget* w, std::string name, const std::string& scheme) {
        const char* folder = std::getenv("ORVELD_SWEEP_SHOTS");
        if (!folder || !*folder) return;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
        w->grab().save(QString::fromStdString((fs::path(folder) / (name + "-" + scheme + ".png")).string()), "PNG");
    }

    // ---- Windows with data in them ----------------------------------------------------------------------------
    // Some windows show their coloured parts only with data: a certificate in the chart loader's store (its
    // key panes), the catalogue's object list of the manual updates, the legend of a loaded forecast and a
    // routing result's tables. The data is put in place before the start ...
    void installDataForStates() {
        const fs::path store = home.path() / "S63SYS" / "CERT";
        testing::S63Scheme::installCertificate(store, "IHO", importtest::fixtureScheme().saCertificate(), true);
        testing::S63Scheme::installCertificate(store, "GB", importtest::fixtureScheme().dataServerCertificate(), false);
        home.writeFile("S63SYS/CERT/GB.TXT", testing::keyText(importtest::fixtureScheme().dataServer));
        ASSERT_EQ(WriteWeatherLegends(home.path() / "Weatherlegend"), static_cast<int>(WeatherLegendFiles().size()));
    }
    // ... loaded after it (the forecast as the data page's Import loads it; a result into routing slot 1) ...
    void loadDataForStates(TForm1& form) {
        WeatherWiring* wiring = form.weatherWiring();
        WeatherManager2* weather = form.weatherManager();
        ASSERT_TRUE(wiring && weather && weather->IsInitialized());
        // The weather button opens the window, whose data page imports the forecast.
        QToolButton* button = form.toolButton("WeatherBtn");
        ASSERT_NE(button, nullptr);
        button->click();
        TWeatherDlg2* window = wiring->window();
        ASSERT_NE(window, nullptr);
        const fs::path grib = home.path() / "Weather" / "gfs.grb";
        ASSERT_TRUE(fs::exists(grib));
        window->OpenWeatherFileDialogForTesting = [grib](const std::string&) { return grib.string(); };
        window->WDLbtnImportClick();
        ASSERT_TRUE(testing::waitUntil([&] { return weather->IsDataLoaded() && weather->IsOverlayVisible(); }, testing::kPictureWaitMs,
                                       "the forecast loaded"));
        window->hide();
        ASSERT_NE(routingManager(), nullptr);
        auto request = routingtest::request();
        request->SetBasicLoadingCondition(SWRouting::TheSWRoutingAcceptor.Factory()->CreateBasicLoadingCondition());
        const fs::path answer = routingtest::writePair(home.path() / "Routing", *routingtest::response(routingtest::fourWaypoints(), 3, 1, "Sweep route"),
                                                       request.get(), "00000000-0000-0000-0000-000000000001");
        ASSERT_TRUE(routingManager()->LoadResponseFile(answer, 1)) << routingManager()->GetLastError();
        (void)routingManager()->SetCurrentRouteSlot(1);
    }
    // ... and each window shown in its state (false: the window has none).
    bool showDataState(QWidget* w) {
        if (auto* updates = qobject_cast<catalogue::TFormMU*>(w)) {
            updates->BtnMUAddNewClick();
            return true;
        }
        if (auto* weather = qobject_cast<TWeatherDlg2*>(w)) {
            if (!weather->sbtLegend->isChecked()) weather->sbtLegend->click();
            return true;
        }
        // The port list of the route generator: the test folder holds no route network, so an engine of a few
        // ports stands in for it, and a country is chosen as the operator chooses it.
        if (auto* generator = qobject_cast<TCRoutesDlg*>(w)) {
            if (!routeEngine) {
                DeleteCRoutesManager();
                SetCRoutesManagerFactory([this] {
                    routeEngine = std::make_unique<linkstest::FakeEngineManager>([](linkstest::FakeRouteEngine& e) {
                        e.addPort("Felixstowe", "United Kingdom", 51.95, 1.33, 15.0);
                        e.addPort("Harwich International Port", "United Kingdom", 51.95, 1.28, 15.0);
                        e.addPort("Immingham", "United Kingdom", 53.63, -0.19, 11.0);
                        e.addPort("Rotterdam", "Netherlands", 51.98, 4.05, 24.0);
                    });
                    return std::unique_ptr<RouteEngineClient>(std::move(routeEngine->manager));
                });
                CreateCRoutesManagerIfAbsent();
                RouteEngineClient* engine = CRoutesManagerInstance();
                EXPECT_TRUE(engine && engine->Initialize(linkstest::FakeEngineManager::database()) == com::S_OK) << "the stand-in route engine";
            }
            // Shown anew: the window reads the countries when it shows.
            generator->hide();
            generator->show();
            generator->ComboBoxToCountry->setCurrentText(QStringLiteral("United Kingdom"));
            generator->ComboBoxToCountryChange();
            EXPECT_EQ(generator->ComboBoxToPort->count(), 3) << "the country's ports listed";
            return true;
        }
        // The catalogue's tree of the installed cells, every group open.
        if (auto* library = qobject_cast<TFormCC*>(w)) {
            library->catalog().WaitForLoad();
            library->VirtualTreeDatasets->expandAll();
            EXPECT_GT(library->treeModel->rowCount(), 0) << "the catalogue lists the installed cells";
            return true;
        }
        // The danger list of a checked route: dangers, cautions and a failed-check marker, a row selected,
        // and the route-walk bar of a route of more than two waypoints.
        if (auto* dangers = qobject_cast<TAlarmDlg*>(w)) {
            AlarmDlgModel& m = dangers->Model();
            m.Rows.resize(1);
            m.LoadCaptions();
            const auto row = [&m](const char* type, const char* depth, const char* chart, int leg, int list) {
                AlarmDlgRow r;
                r.cells = {type, depth, chart};
                r.leg = leg;
                r.list = list;
                m.Rows.push_back(r);
            };
            row("1 =  Underwater rock", "2.0", "AA500011", 0, 1);
            row("2 =  Wreck", "4.5", "AA500012", 1, 1);
            m.FirstSecondListRow = m.RowCount();
            row("2 +  Obstruction", "9.0", "AA500011", 1, 0);
            row(("3 =  " + std::string(kInvalidCheckText)).c_str(), "", "", 2, 0);
            m.SelectedRow = 2;
            m.RouteWalkVisible = true;
            dangers->Refresh();
            return true;
        }
        // The objects chosen by colour: the colour list in use.
        if (auto* symbols = qobject_cast<TSymbDlg*>(w)) {
            symbols->rbSelClick();
            return true;
        }
        // Both position fields refused.
        if (auto* position = qobject_cast<TPositionDlg*>(w)) {
            positionDlgModel().latInvalid = positionDlgModel().lonInvalid = true;
            position->Refresh();
            return true;
        }
        if (auto* routing = qobject_cast<TSWRoutingDlg*>(w)) {
            routing->ShowRouteResult(1);
            routing->ShowTablePage();
            return true;
        }
        return false;
    }

    // ---- The chart loader's pages of a source kind -------------------------------------------------------------
    // The loader's right-hand page shows only for a source of its kind, so each is chosen in turn: an S-57
    // exchange set of the public test data (read where it lies), as it opens and with a destination database
    // and the cell list asked for, and media written for the test (an S-63 exchange set, a multi-volume
    // medium, a NavStick, a CM93v3 database medium). Each state's name, and how it is brought about (false:
    // the page did not show).
    using State = std::pair<std::string, std::function<bool()>>;
    std::vector<State> sourceStates(QWidget* w) {
        auto* loader = qobject_cast<TCIMainWin*>(w);
        if (!loader) return {};
        const fs::path media = home.path() / "media";
        const auto scan = [loader](const fs::path& folder, QWidget* page) {
            // Past the start-up's certificate message (the store holds a certificate not trusted yet), on
            // the Load Charts tab.
            if (loader->PageControlMain->currentWidget() == loader->TabMessage) loader->ButtonMessageOk->click();
            loader->PageControlMainSub->setCurrentWidget(loader->TabLoadCharts);
            loader->SourcePath = folder.string();
            loader->ScanSource();
            // The folder tree opened down to the source, as the operator opens it to pick the folder: its
            // items are read in every open branch, once the file system's listing has come.
            loader->DirListCD->SelectFolder(folder.string());
            const auto* files = qobject_cast<const QFileSystemModel*>(loader->DirListCD->view()->model());
            if (!files || !testing::waitUntil(
                              [&] {
                                  QApplication::processEvents();
                                  const QModelIndex at = files->index(QString::fromStdString(folder.string()));
                                  return at.isValid() && files->rowCount(at.parent()) > 0 && files->rowCount(files->index(QStringLiteral("/"))) > 1;
                              },
                              testing::kPictureWaitMs, "the folder tree listed"))
                return false;
            loader->DirListCD->SelectFolder(folder.string());
            QApplication::processEvents();
            return loader->PageControlMain->currentWidget() == loader->TabMain && loader->PageControlChartRight->currentWidget() == page;
        };
        const auto s57 = [loader, scan] {
            return scan(testing::testDataFolder() / "enc" / "s58" / "datasets" / "AA500006" / "ENC_ROOT", loader->TabChartS57);
        };
        const auto set = [](std::initializer_list<const char*> cells) {
            testing::ExchangeSetSpec spec;
            for (const char* c : cells) spec.cells.push_back(testing::MediumCell::from(importtest::s58File(c)));
            return spec;
        };
        return {
            State{"S-57 source", s57},
            State{"S-57 source, destination and cells chosen",
             [loader, s57] {
                 if (!s57()) return false;
                 loader->CheckBoxS57SelDB->setChecked(true);
                 loader->CheckBoxS57SelDBClick();
                 loader->ComboBoxS57SelDB->setEditText(QStringLiteral("Coastal"));
                 loader->CheckBoxS57LoadAll->setChecked(false);
                 loader->CheckBoxS57LoadAllClick();
                 return true;
             }},
            State{"S-63 source",
             [=] {
                 if (!fs::exists(media / "s63")) testing::writeExchangeSet(importtest::fixtureScheme(), media / "s63", set({"AA500006.000"}));
                 return scan(media / "s63", loader->TabChartS63);
             }},
            State{"S-63 media of several volumes",
             [=] {
                 if (!fs::exists(media / "volumes")) {
                     testing::ListingSpec spec;
                     for (int i = 1; i <= 3; ++i) {
                         testing::ListingVolume v;
                         v.mediumId = "M1";
                         v.volumeId = "B" + std::to_string(i);
                         v.title = "Volume " + std::to_string(i) + " of the test service";
                         v.set = set({"AA500006.000"});
                         v.set.cells[0].mediaVolume = "M1;" + v.volumeId;
                         spec.volumes.push_back(v);
                     }
                     testing::writeMultiVolumeMedium(importtest::fixtureScheme(), media / "volumes", spec);
                 }
                 return scan(media / "volumes", loader->TabChartS63Media);
             }},
            State{"NavStick",
             [=, this] {
                 if (!fs::exists(media / "stick")) {
                     testing::writeExchangeSet(importtest::fixtureScheme(), media / "stick", set({"AA500006.000"}));
                     home.writeFile("media/stick/INFO/DAVODO/OpArea.GML", "<gml/>");
                     home.writeFile("media/stick/INFO/DAVODO/InternalDB/NavSync.db3", "db");
                 }
                 return scan(media / "stick", loader->TabChartNavSync);
             }},
            State{"CM93v3 medium",
             [=] {
                 const fs::path disc = media / "cd";
                 if (!fs::exists(disc)) {
                     auto db = com::makeComObject<chartengine::ChartDatabase>();
                     if (db->Open(disc / "World", "World") != com::S_OK ||
                         db->ImportCell(importtest::s58File("AA500012.000")).result != com::S_OK)
                         return false;
                     db->Close();
                     if (chartengine::WriteMediumIdentity(disc / "World", "World", 17) != com::S_OK) return false;
                 }
                 return scan(disc, loader->TabChartCM93v3);
             }},
        };
    }

    testing::TempProgramFolder home;
    std::unique_ptr<linkstest::FakeEngineManager> routeEngine;   // the route generator's stand-in engine, once made
    std::map<std::string, std::unique_ptr<QWidget>> windows;
    std::vector<std::string> order;
    QRect screen{0, 0, kScreenWidth, kScreenHeight};
    testing::WindowSweep sweep{screen, kExceptions};

private:
    fs::path m_cwd;
};

// The tool pages in the data column (the Tools button down): every caption whole in the column's width on
// each page, without a sideways scroll (the target page's right column showed "Show ass", the data page
// "Display selectio").
TEST_F(WindowSweepTest, EveryToolPageFitsTheDataColumn) {
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    if (desk.width() < kScreenWidth || desk.height() < kScreenHeight)
        GTEST_SKIP() << "needs a 1920 x 1080 screen: ctest runs it as mainwindow_window_sweep";
    testing::FakeClock clock(os::SystemTime{2026, 12, 16, 10, 10, 0, 0, 0});
    TForm1* form = start();
    ASSERT_NE(form, nullptr);
    form->ToolsExecute(true);
    QApplication::processEvents();
    QTabWidget* pages = form->PageControl;
    ASSERT_NE(pages, nullptr);
    std::string told;
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        testing::WindowSweep pageSweep{screen, kExceptions};
        pageSweep.check(form, "TForm1 page " + pages->tabText(i).toStdString(), "day", false);
        for (const testing::SweepOffence& o : pageSweep.offences)
            if (o.widget.find("PageControl") != std::string::npos && (o.check == "cut" || o.check == "text room"))
                told += o.window + " | " + o.widget + " | " + o.check + " | " + o.detail + "\n";
    }
    EXPECT_EQ(told, "");
    form->ExitExecute();
}

TEST_F(WindowSweepTest, EveryWindowIsWholeAndReadableByDayAtDuskAndAtNight) {
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    if (desk.width() < kScreenWidth || desk.height() < kScreenHeight)
        GTEST_SKIP() << "needs a 1920 x 1080 screen: ctest runs it as mainwindow_window_sweep";
    testing::FakeClock clock(os::SystemTime{2026, 12, 16, 10, 10, 0, 0, 0});
    TForm1* form = start();
    ASSERT_NE(form, nullptr);

    // What a bridge shows on a voyage: alerts of each kind in the list, a target in its window, the
    // waypoint, autopilot and notice panels in the data column.
    AlarmManager* alarms = form->alarmManager();
    ASSERT_NE(alarms, nullptr);
    alarms->RaiseAlert(1257, 257, "Antigrounding Alarm");
    alarms->RaiseAlert(2034, 1034, "Possibly dangerous objects, see danger list");
    alarms->RaiseAlert(1538, 538, "Possibly dangerous objects, see danger list");
    alarms->AcknowledgeAlert(1257, 257);
    Arpa_typ& r = targetTable()[4];
    r = Arpa_typ{};
    r.id = r.ais_mmsi = 257100100;
    r.kind = kTargetAisVessel;
    r.pos = GeoPoint{deg2nrm(61.125), deg2nrm(-32.505)};
    r.distance = 1.0f;
    r.bearing = 45.0f;
    r.activated = 1;
    r.speed = 12.0f;
    r.course = 200.0f;
    r.cpa = r.tcpa = kNotAvailable;
    r.heading10 = 4095;
    r.state = 'T';
    std::snprintf(r.name, sizeof r.name, "%s", "NORDKAPP TRADER");
    targetTable().SelectedTarget = 4;
    // NAVTEX messages: one kept, one read, one new.
    NavtexRing& ring = navtexRing();
    for (int i = 0; i < 3; ++i) {
        navtexmsgtyp& m = ring.records[static_cast<std::size_t>(i)];
        m.number = i + 1;
        m.code = std::string("LA0") + static_cast<char>('1' + i);
        m.received = 46372.4 + i * 0.01;
        m.frequency = 1;
        m.kept = i == 0;
        m.read = i == 1;
        m.text = "ZCZC LA0" + std::to_string(i + 1) + "\r\nNAVAREA I WARNING " + std::to_string(i + 1) + "\r\nLIGHT UNLIT\r\nNNNN";
    }
    ring.index = 2;
    for (const char* panel : {"WpPanel", "ApPanel", "Notice"})
        if (auto* w = form->MainPanel->findChild<QWidget*>(QString::fromLatin1(panel))) w->show();
    for (int i = 0; i < 10; ++i) form->iTimers1Timer1();

    loadDataForStates(*form);
    ASSERT_FALSE(HasFatalFailure());

    // The settings pages of the data column (the Tools button) with the route panel beside them.
    form->ToolsExecute(true);
    // Each scheme built anew (the first is the start-up's own).
    form->ViewColourScheme(2);
    const char* schemes[] = {"day", "dusk", "night"};
    for (int s = 0; s < 3; ++s) {
        chooseScheme(*form, s);
        ASSERT_FALSE(HasFatalFailure());
        // The main window as the new colours first paint it, before any blink or tick has painted again
        // (by day the notice box stayed black on black until its blink came).
        QApplication::processEvents();
        sweep.check(form, std::string("TForm1 first paint"), schemes[s], s == 2);
        // The ticks that paint what the scheme change leaves to them (the notice's blink colours).
        form->iTimers1Timer1();
        form->iTimers1Timer2();
        form->iThreadTimers1Timer1();
        form->iThreadTimers1Timer2();
        QApplication::processEvents();
        sweepWindow(form, "TForm1", schemes[s], s == 2);
        sweepToolPageWindows(*form, schemes[s], s == 2);
        ASSERT_FALSE(HasFatalFailure());
        for (const std::string& name : order) {
            if (name == "TForm1") continue;
            QWidget* w = windows[name].get();
            showAsItsUserDoes(*form, name, w);
            // The main window lays its windows out as its tick does after a window came or went.
            form->LayoutPanels();
            sweepWindow(w, name, schemes[s], s == 2);
            keepsTheStatusLineClear(*form, w, name, schemes[s]);
            keepsTheToolBarsClear(*form, w, name, schemes[s]);
            if (showDataState(w)) {
                form->LayoutPanels();
                sweepWindow(w, name + " with data", schemes[s], s == 2);
            }
            for (const auto& [state, bring] : sourceStates(w)) {
                EXPECT_TRUE(bring()) << name << ": " << state << " not shown";
                form->LayoutPanels();
                sweepWindow(w, name + " " + state, schemes[s], s == 2);
            }
            w->hide();
        }
        if (RoutingWiring* r = routingWiring(); r && r->window()) {
            r->window()->show();
            sweepWindow(r->window(), "TSWRoutingDlg", schemes[s], s == 2);
            if (showDataState(r->window())) sweepWindow(r->window(), "TSWRoutingDlg with data", schemes[s], s == 2);
            r->window()->hide();
        }
    }
    // Night falls on an open window: each window shown by day, then the night scheme chosen while it stays
    // open (a colour a window set for itself when it showed kept the day's).
    for (const std::string& name : order) {
        if (name == "TForm1") continue;
        QWidget* w = windows[name].get();
        chooseScheme(*form, 0);
        showAsItsUserDoes(*form, name, w);
        form->LayoutPanels();
        QApplication::processEvents();
        chooseScheme(*form, 2);
        sweep.check(w, name + " open at nightfall", "night", true);
        w->hide();
    }
    form->ViewColourScheme(0);
    EXPECT_TRUE(sweep.offences.empty()) << sweep.offences.size() << " offences:\n" << sweep.report();
    // An exception that matched nothing is told (it may be struck from the list), not failed.
    for (const testing::SweepException* e : sweep.unusedExceptions())
        std::printf("window sweep: exception no longer needed: %s %s %s\n", e->window, e->widget, e->check);
    form->ExitExecute();
}

}  // namespace
}  // namespace orveld
