// The weather window over a real weather manager (scripted component, and the public gfs.grb): the frame's
// refresh and messages, overlay on and off, page switching and sizes, visibility views, time control,
// legend and units pages, the alarm editor and the route departures.
#include "chartprogram/weather/Dlgweather2.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <iterator>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>

#include "chartprogram/chartview/MapView.h"
#include "platform/geodesy/Geodesy.h"
#include "chartprogram/weather/WeatherLegends.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherGraphPage.h"
#include "platform/weather/FakeWeatherComponent.h"
#include "platform/weather/FakeWeatherGraph.h"
#include "platform/weather/TCMapWeatherGraph.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

namespace orveld {
namespace {

using weather::FakeWeatherComponent;
using Param = FakeWeatherComponent::Parameter;

// Stands in for the chart program around the window: tests set its plain fields and read back what
// the window asked for. No default data or routes exist, so a test that needs them must set them
// first.
struct TestHost : WeatherWindowHost {
    WeatherManager2* manager = nullptr;
    // Half a day after the start of the data span most tests load, so "now" falls inside that span
    // unless a test moves it.
    double now = 40827.5;
    int zone = 0;
    // Indexed by route number 1 or 2. Entry 0 is a filler, and RoutePresent turns down numbers
    // outside that range.
    bool routes[3] = {false, false, false};
    double departures[3] = {0, 0, 0};
    int gridRefreshes = 0;
    int redraws = 0;
    std::vector<std::pair<int, double>> positions;
    std::filesystem::path legends;
    bool downloadReady = false;
    std::string downloadError;
    WeatherManager2* Manager() const override { return manager; }
    bool DownloadManagerReady() const override { return downloadReady; }
    // Hands the error over and clears it, so a second opening of the window finds nothing to
    // report.
    std::string TakeDownloadError() override { return std::exchange(downloadError, {}); }
    bool MainWindowExists() const override { return true; }
    WeatherWindowLayout Layout() const override
    {
        WeatherWindowLayout l;
        // Tests depend on these numbers: the window's frame must end at 900, and with the graph
        // open it becomes 1300 wide, up to the main panel.
        l.screenWidth = 1600, l.screenHeight = 900, l.mainPanelVisible = true, l.mainPanelLeft = 1300;
        return l;
    }
    double Now() const override { return now; }
    int ZoneSteps() const override { return zone; }
    void RequestOverlayRedraw() override { ++redraws; }
    void PositionRoutesAt(int mask, double t) override { positions.emplace_back(mask, t); }
    bool RoutePresent(int r) const override { return r >= 1 && r <= 2 && routes[r]; }
    double Departure(int r) const override { return departures[r]; }
    void SetDeparture(int r, double d) override { departures[r] = d; }
    void RefreshRouteGrid() override { ++gridRefreshes; }
    std::filesystem::path LegendFolder() const override { return legends; }
    // Route points: a two-point route 1 when routePoints is set.
    std::vector<TWRoutePoint> routePoints;
    int BuildTimedRoutePoints(std::vector<TWRoutePoint>* points, int route, double, double) override
    {
        // Independent of the routes flags: a graph test has a route as soon as routePoints is
        // filled. For route 2 the answer is 0 and the output list is left untouched.
        if (route != 1 || routePoints.empty()) return 0;
        *points = routePoints;
        return static_cast<int>(points->size());
    }
    std::vector<GeoPoint> picks;
    void SetChartPickPosition(GeoPoint p) override { picks.push_back(p); }
    std::filesystem::path folder;
    std::filesystem::path ProgramFolder() const override { return folder; }
};

// Builds the window over a real manager whose weather component is a shared fake. The tests keep
// their own pointer to the fake, so they can script results and parameters after the manager has
// received it.
struct WeatherDlgTest : ::testing::Test {
    void SetUp() override
    {
        fake = std::make_shared<FakeWeatherComponent>();
        // Installed before the manager is created, so that its requests for a draw object get this
        // fake and not the real component.
        weather::weatherFactory().createDrawObject = [this] { return std::static_pointer_cast<weather::WeatherDrawLayer>(fake); };
        manager = std::make_unique<WeatherManager2>();
        ASSERT_EQ(manager->Init(&view), com::S_OK);
        host.manager = manager.get();
        host.legends = home.path() / "Weatherlegend";
        dlg = std::make_unique<TWeatherDlg2>(&host);
    }
    void TearDown() override
    {
        // The window goes first because it reaches the manager through the host. The factory is
        // reset last, since its function holds a pointer to this fixture.
        dlg.reset();
        manager.reset();
        weather::resetWeatherFactoryForTesting();
    }
    void load(std::vector<Param> params)
    {
        // What the fake will report as loaded: type, start and end of each parameter. The path
        // passed to the manager is a mere label and need not exist.
        fake->afterLoad = std::move(params);
        (void)manager->LoadWeatherFile("/data/forecast.grb");
        // A failed ASSERT in a helper leaves the helper alone, so the calling test would go on
        // without data and report further failures.
        ASSERT_TRUE(manager->IsDataLoaded());
    }
    std::string message() const { return dlg->StaticTextMessage->text().toStdString(); }
    bool onMessagePage() const { return dlg->PageControlLeft->currentWidget() == dlg->TabSheetMessage; }

    orveld::testing::TempProgramFolder home;
    MapView view;
    std::shared_ptr<FakeWeatherComponent> fake;
    std::unique_ptr<WeatherManager2> manager;
    TestHost host;
    std::unique_ptr<TWeatherDlg2> dlg;
};

// A ten day span with wind and pressure but without rain, waves or temperature, which lets tests
// check both present and missing parameters.
const std::vector<Param> kPressureWind = {{1, 40827.0, 40837.0}, {2, 40827.0, 40837.0}, {4, 40827.0, 40837.0}, {15, 40827.0, 40837.0}};

TEST_F(WeatherDlgTest, WithoutInitialisedComponentsOnlyTheErrorShowsAndTheNextOpeningRetries)
{
    host.manager = nullptr;
    dlg->show();
    EXPECT_TRUE(onMessagePage());
    EXPECT_EQ(message(), "ERROR\n\nWeather components are not initalized");
    EXPECT_TRUE(dlg->PanelMessageButtons->isHidden());
    EXPECT_EQ(dlg->size(), QSize(481, 255));
    // QRect::bottom() is the last row inside the rectangle, hence the 1 added to compare with the
    // screen height.
    EXPECT_EQ(dlg->frameGeometry().bottom() + 1, 900) << "the frame, title bar and all, ends on the bottom edge";
    dlg->hide();
    // The window must ask the host for the manager at each opening; one that kept the first answer
    // would go on showing the error.
    host.manager = manager.get();
    dlg->show();
    EXPECT_FALSE(onMessagePage());
    EXPECT_FALSE(dlg->PanelMessageButtons->isHidden());
}

TEST_F(WeatherDlgTest, NoDataDisablesTheControlsAndLoadErrorsStayUntilData)
{
    dlg->show();
    EXPECT_FALSE(onMessagePage());
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->btnViewMode, dlg->cmbCursorInfo, dlg->sbtTimeline, dlg->WtbTime, dlg->WbtnTimeNow,
                                                     dlg->WdtpDate, dlg->WlblStartTime, dlg->sbtData})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QToolButton* b : dlg->easyButtons) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    dlg->hide();

    // A missing file: the message with OK, and again at the next opening (the error is kept).
    fake->results[1051] = weather::kFileNotFound;
    (void)manager->LoadWeatherFile("/data/none.grb");
    // As long as there is no data, the error must come back at every opening. Once data is loaded,
    // as further down, one showing clears it.
    for (int opening = 0; opening < 2; ++opening) {
        dlg->show();
        EXPECT_TRUE(onMessagePage()) << opening;
        EXPECT_EQ(message(), "No weather data has been loaded.\n\nWeather Data error: File is not found. File: /data/none.grb\n") << opening;
        EXPECT_FALSE(dlg->PanelMessageButtons->isHidden());
        dlg->btnMessageOk->click();
        EXPECT_FALSE(onMessagePage());
        dlg->hide();
    }

    // Data: "Data Error" wording, then the errors are cleared.
    fake->results[1051] = com::S_OK;
    load(kPressureWind);
    fake->results[1051] = weather::kFileCorrupted;
    (void)manager->LoadWeatherFile("/data/bad.grb");
    // The earlier good data is still loaded, which changes both the wording and the lifetime of
    // the message.
    dlg->show();
    EXPECT_EQ(message(), "Weather Data Error: Corrupted or wrong format file. File: /data/bad.grb\n");
    dlg->hide();
    dlg->show();
    EXPECT_FALSE(onMessagePage());
}

// Each message overwrites the one before it, so with a download error and a load error pending
// together the load error is what the user sees.
TEST_F(WeatherDlgTest, ADownloadErrorShowsOnceAndALaterStatusReplacesIt)
{
    host.downloadReady = true;
    host.downloadError = "timeout";
    dlg->show();
    EXPECT_EQ(message(), "Weather Download component error:timeout\n");
    EXPECT_TRUE(dlg->sbtData->isEnabled());
    dlg->hide();
    dlg->show();
    EXPECT_FALSE(onMessagePage());
    dlg->hide();
    // With data and a load error the later message takes its place.
    load(kPressureWind);
    fake->results[1051] = weather::kFileNotFound;
    (void)manager->LoadWeatherFile("/data/gone.grb");
    host.downloadError = "timeout";
    dlg->show();
    EXPECT_EQ(message(), "Weather Data Error: File is not found. File: /data/gone.grb\n");
    // Once the download manager is missing, the data button stays off.
    dlg->hide();
    host.downloadReady = false;
    dlg->show();
    EXPECT_FALSE(dlg->sbtData->isEnabled());
    dlg->hide();
    host.downloadReady = true;
    dlg->show();
    EXPECT_FALSE(dlg->sbtData->isEnabled());
}

TEST_F(WeatherDlgTest, ShowingPutsTheOverlayOnAndHidingTakesItOff)
{
    load(kPressureWind);
    ASSERT_FALSE(manager->IsOverlayVisible());
    // A second round shows that hiding leaves nothing behind that would stop the overlay from
    // returning.
    for (int round = 0; round < 2; ++round) {
        dlg->show();
        EXPECT_TRUE(manager->IsOverlayVisible()) << round;
        EXPECT_TRUE(dlg->btnViewMode->isEnabled());
        EXPECT_TRUE(dlg->easyButtons[kEasyPres]->isEnabled());
        EXPECT_FALSE(dlg->easyButtons[kEasyRain]->isEnabled());   // not in the data
        // Cleared so that the positions found below come from hiding and not from the opening
        // before it.
        host.positions.clear();
        dlg->hide();
        EXPECT_FALSE(manager->IsOverlayVisible()) << round;
        ASSERT_FALSE(host.positions.empty());
        EXPECT_EQ(host.positions.back().first, 0);   // route marks removed
    }
}

// Page buttons act as one group with an empty state: opening a page releases the button pressed
// before, and pressing the open page's own button closes it. The window changes its width with
// each page while its lower edge stays in place.
TEST_F(WeatherDlgTest, PageButtonsOpenOnePageAtATimeOnTheBottomEdge)
{
    load(kPressureWind);
    dlg->show();
    struct Step {
        QToolButton* button;
        QSize size;
    };
    const Step steps[] = {{dlg->sbtLegend, {954, 255}}, {dlg->sbtUnits, {847, 255}}, {dlg->sbtAlarms, {1127, 255}}, {dlg->sbtTimeline, {1127, 308}}};
    for (const Step& s : steps) {
        s.button->click();
        int down = 0;
        for (QToolButton* b : {dlg->sbtLegend, dlg->sbtData, dlg->sbtUnits, dlg->sbtTimeline, dlg->sbtAlarms}) down += b->isChecked();
        EXPECT_EQ(down, 1) << s.button->objectName().toStdString();
        // The timeline is left out because its size depends on the graph and the main panel; the
        // graph page tests check it.
        if (s.button != dlg->sbtTimeline) {
            EXPECT_EQ(dlg->size(), s.size) << s.button->objectName().toStdString();
        }
        // The frame ends on the edge: placed by the client area's height, it reached past the screen by the
        // frame's border and was moved up after each page change.
        EXPECT_EQ(dlg->frameGeometry().bottom() + 1, 900);
    }
    dlg->sbtTimeline->click();
    EXPECT_EQ(dlg->size(), QSize(481, 255));
    EXPECT_EQ(dlg->OpenPage(), WeatherPage::None);
}

TEST_F(WeatherDlgTest, EasyButtonsSetThePresentationAndTheCustomViewFollows)
{
    load(kPressureWind);
    dlg->show();
    // setChecked does not emit clicked, so this clears the buttons without acting as a user's
    // click. The two clicks below then start from a known state.
    for (QToolButton* b : dlg->easyButtons) b->setChecked(false);
    dlg->easyButtons[kEasyPres]->click();
    dlg->easyButtons[kEasyWind]->click();
    EXPECT_TRUE(manager->IsParamShown(1));
    // The Pressure button also stands for type 2, which has no button of its own. With Wind down
    // as well, pressure is drawn as lines without fill, so that two area fills do not lie over
    // each other.
    EXPECT_TRUE(manager->IsParamShown(2));
    EXPECT_TRUE(manager->IsParamShown(4));
    const TWParam* pressure = nullptr;
    // The pointer is used up before the view changes, because a rebuilt list would leave it
    // dangling.
    for (const TWParam& p : dlg->loadedParams)
        if (p.type == 1) pressure = &p;
    ASSERT_NE(pressure, nullptr);
    EXPECT_TRUE(pressure->lines);
    EXPECT_FALSE(pressure->areaFill);

    // The custom view shows what it can of it; choosing Wind under "Values" disables its arrow box.
    dlg->btnViewModeClick();
    EXPECT_EQ(dlg->PageControlVisibility->currentWidget(), dlg->TabSheetVisCustom);
    EXPECT_EQ(dlg->cmbCustomLines1->currentText(), "Pressure");
    EXPECT_TRUE(dlg->chbCustomWind->isChecked());
    // Choosing Wind here takes over the arrows: the box is off, yet the record ends with both
    // numbers and symbols set, as the loop below checks.
    dlg->cmbCustomValues->setCurrentIndex(dlg->cmbCustomValues->findText("Wind"));
    EXPECT_FALSE(dlg->chbCustomWind->isEnabled());
    EXPECT_FALSE(dlg->chbCustomWind->isChecked());
    bool windNumbers = false;
    for (const TWParam& p : dlg->loadedParams)
        if (p.type == 4) windNumbers = p.numbers && p.symbols;
    EXPECT_TRUE(windNumbers);
    dlg->btnViewModeClick();
    EXPECT_EQ(dlg->PageControlVisibility->currentWidget(), dlg->TabSheetVisEasy);
}

TEST_F(WeatherDlgTest, TimeControlStepsAndClampsTheDisplayTime)
{
    load({{1, 40827.0, 40837.0}});
    dlg->show();
    // One step of the track bar is an hour, so ten days give 240.
    EXPECT_EQ(dlg->WtbTime->maximum(), 240);
    EXPECT_EQ(dlg->WlblStartTime->text(), "2011-10-11 00:00");
    EXPECT_EQ(dlg->WlblEndTime->text(), "2011-10-21 00:00");
    const double start = 40827.0;
    // Half a day after the start puts the bar at 12. A full day back from there would fall before
    // the data, so the time stops at the start and both backward buttons go off.
    dlg->MoveDisplayTime(false, start + 0.5);
    EXPECT_EQ(dlg->WtbTime->value(), 12);
    dlg->WbtnTimeStepPrevDay->click();
    double t = 0;
    ASSERT_EQ(manager->GetDisplayDateTime(&t), com::S_OK);
    EXPECT_DOUBLE_EQ(t, start);
    EXPECT_FALSE(dlg->WbtnTimeStepPrevDay->isEnabled());
    EXPECT_FALSE(dlg->WbtnTimeStepPrev->isEnabled());
    dlg->WbtnTimeStepNext->click();
    ASSERT_EQ(manager->GetDisplayDateTime(&t), com::S_OK);
    // The small step is three hours: 0.125 day, which is position 3 on the bar. Leaving the start
    // enables the way back again.
    EXPECT_DOUBLE_EQ(t, start + 0.125);
    EXPECT_TRUE(dlg->WbtnTimeStepPrev->isEnabled());
    EXPECT_EQ(dlg->WtbTime->value(), 3);
    // "Now" past the end: the end (ship's time from the host).
    host.now = start + 30;
    dlg->WbtnTimeNowClick();
    ASSERT_EQ(manager->GetDisplayDateTime(&t), com::S_OK);
    EXPECT_DOUBLE_EQ(t, start + 10);
    EXPECT_EQ(dlg->WtbTime->value(), 240);
    // The track bar stands for whole hours; the time picker alone keeps the day.
    dlg->WtbTime->setValue(30);
    ASSERT_EQ(manager->GetDisplayDateTime(&t), com::S_OK);
    // 30 hours is one day and six hours. Setting the picker to 7:00 must then give day one at 7:00
    // and not the first day.
    EXPECT_NEAR(t, start + 30.0 / 24, 1e-9);
    dlg->WdtpTime->setTime(QTime(7, 0));
    ASSERT_EQ(manager->GetDisplayDateTime(&t), com::S_OK);
    EXPECT_NEAR(t, start + 1 + 7.0 / 24, 1e-6);
}

TEST_F(WeatherDlgTest, LegendAndUnitsPages)
{
    std::filesystem::create_directories(host.legends);
    // Told apart by their widths.
    for (const auto& [name, width] : {std::pair{"pressure.png", 30}, {"wind_ms.png", 40}, {"wind_kn.png", 50}}) {
        QImage picture(width, 10, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(QString::fromStdString((host.legends / name).string())));
    }
    // Opened without any data: legends and units belong to the settings and must work before a
    // forecast is loaded.
    dlg->show();
    dlg->sbtLegend->click();
    EXPECT_EQ(dlg->cmbLegend->count(), 12);
    EXPECT_EQ(dlg->cmbLegend->currentText(), "Pressure");
    ASSERT_FALSE(dlg->ImageLegend->pixmap().isNull());
    EXPECT_EQ(dlg->ImageLegend->pixmap().width(), 30);   // pressure.png

    // Wind in m/s: wind_ms.png; then a type without a picture file keeps it.
    ASSERT_EQ(manager->SetParamUnits(4, 128), com::S_OK);
    manager->SetWindInKnots(false);
    dlg->cmbLegend->setCurrentIndex(dlg->cmbLegend->findText("Wind"));
    EXPECT_EQ(dlg->ImageLegend->pixmap().width(), 40);
    dlg->cmbLegend->setCurrentIndex(dlg->cmbLegend->findText("Temperature"));   // no temp.png
    EXPECT_EQ(dlg->ImageLegend->pixmap().width(), 40);
    // The detailed knots arrows: always the knots picture.
    manager->SetWindInKnots(true);
    dlg->cmbLegend->setCurrentIndex(dlg->cmbLegend->findText("Wind"));
    EXPECT_EQ(dlg->ImageLegend->pixmap().width(), 50);
    manager->SetWindInKnots(false);

    // Units: Fahrenheit goes to temperature, dew point and sea temperature; feet to the three wave heights.
    dlg->sbtUnits->click();
    EXPECT_EQ(dlg->size(), QSize(847, 255));
    EXPECT_FALSE(dlg->sbtLegend->isChecked());
    // These boxes are reached by object name, so renaming them in the window makes the lookup
    // return null, which the ASSERT below catches.
    QComboBox* temp = dlg->findChild<QComboBox*>("WUcmbTemp");
    QComboBox* heights = dlg->findChild<QComboBox*>("WUcmbHeights");
    ASSERT_TRUE(temp && heights);
    temp->setCurrentIndex(1);
    // The number names the row of the page: 0 temperature, 2 wind speed, 5 wave heights. A row can
    // write several types at once, which is why three records are checked after one change.
    dlg->UnitChange(0);
    heights->setCurrentIndex(1);
    dlg->UnitChange(5);
    for (std::int32_t type : {3, 11, 13}) EXPECT_EQ(manager->ObjectOf(type).unitCode, 8) << type;
    for (std::int32_t type : {10, 8, 9}) EXPECT_EQ(manager->ObjectOf(type).unitCode, 2048) << type;

    // Knots arrows with Beaufort chosen: the record keeps 256.
    QComboBox* wind = dlg->findChild<QComboBox*>("WUcmbSpeedWind");
    wind->setCurrentIndex(3);
    dlg->UnitChange(2);
    dlg->WUchbWindKnots->click();
    EXPECT_TRUE(manager->GetWindInKnots());
    EXPECT_EQ(manager->ObjectOf(4).unitCode, 256);
    // Reopening shows the manager's values.
    dlg->sbtUnits->click();
    dlg->sbtUnits->click();
    EXPECT_EQ(temp->currentText(), "Fahrenheit");
    EXPECT_EQ(wind->currentText(), "Beaufort");
    EXPECT_TRUE(dlg->WUchbWindKnots->isChecked());

    // With data on a ready view a unit change redraws the chart only when a type of its row that is drawn in
    // that unit is shown: dew point alone does not. The view's dirty mark tells that a redraw was asked for.
    dlg->hide();
    load({{3, 40827.0, 40837.0}, {4, 40827.0, 40837.0}, {11, 40827.0, 40837.0}, {13, 40827.0, 40837.0}});
    dlg->show();
    ASSERT_TRUE(manager->IsOverlayVisible());
    // The view is never set up with a real chart. These two marks make it accept redraw requests
    // and are taken back at the end of the test, before the view is destroyed.
    view.initialised = 1;
    view.ready = 1;
    // Reads the dirty mark and clears it in the same call, so an answer covers what happened since
    // the previous call. Calling it for its side effect gives a clean start.
    const auto redrawn = [this] {
        const bool dirty = (view.front.state & Scene::kDirty) != 0;
        view.front.state &= ~Scene::kDirty;
        return dirty;
    };
    const auto showOnly = [this](std::int32_t shownType) {
        std::vector<TWParam> params;
        ASSERT_EQ(manager->GetParams(&params), com::S_OK);
        for (TWParam& p : params) p.shown = p.type == shownType;
        ASSERT_EQ(manager->SetParams(&params, false), com::S_OK);
    };
    const auto viewProperty = [this](std::int32_t code) {
        com::Variant v;
        // -99 means that the property is not a whole number and -100 that the call failed. Neither
        // can be mistaken for an expected value, and the failure message tells them apart.
        return view.GetViewProperty(code, &v) == com::S_OK ? v.toInt32().value_or(-99) : -100;
    };
    struct TempCase {
        std::int32_t shown;
        bool redraws;
    };
    for (const TempCase& c : {TempCase{11, false}, TempCase{3, true}, TempCase{13, true}}) {
        showOnly(c.shown);
        // Back to Celsius before each case. Without this the later cases would choose a unit
        // already in force, and no change would be left to cause a redraw.
        for (std::int32_t type : {3, 11, 13}) ASSERT_EQ(manager->SetParamUnits(type, 4), com::S_OK);
        (void)redrawn();
        temp->setCurrentIndex(temp->findText("Fahrenheit"));
        dlg->UnitChange(0);
        for (std::int32_t type : {3, 11, 13}) EXPECT_EQ(manager->ObjectOf(type).unitCode, 8) << c.shown << " " << type;
        EXPECT_EQ(redrawn(), c.redraws) << c.shown;
    }

    // Knots arrows with Beaufort chosen and wind shown: the view draws knots (1020 = 0), the record keeps 256.
    showOnly(4);
    wind->setCurrentIndex(wind->findText("Beaufort"));
    dlg->UnitChange(2);   // rebuilds the list the arrows box applies
    EXPECT_TRUE(redrawn());
    // With the arrows off, the view gets 3, its value for Beaufort. Switching them on sends 0 for
    // knots to the view, while the record keeps 256 so that the user's choice returns later.
    dlg->WUchbWindKnots->click();   // off: Beaufort reaches the view
    ASSERT_FALSE(manager->GetWindInKnots());
    EXPECT_EQ(viewProperty(weather::kViewWindUnit), 3);
    EXPECT_TRUE(redrawn());
    dlg->WUchbWindKnots->click();
    ASSERT_TRUE(manager->GetWindInKnots());
    EXPECT_EQ(viewProperty(weather::kViewWindUnit), 0);
    EXPECT_EQ(manager->ObjectOf(4).unitCode, 256);
    EXPECT_TRUE(redrawn());
    view.ready = 0;
    view.initialised = 0;
}

TEST_F(WeatherDlgTest, AlarmEditorAddsSetsWithTheirTextsAndRules)
{
    load(kPressureWind);
    dlg->show();
    dlg->sbtAlarms->click();
    EXPECT_EQ(dlg->WAclbSets->count(), 0);
    // Adding starts with an empty form whose OK button stays off until the entry is complete and
    // the value is a number; "25x" is therefore not enough.
    dlg->WAsbtAddSet->click();
    EXPECT_FALSE(dlg->WApnlBottom->isHidden());
    EXPECT_EQ(dlg->WAbtnCondOk->text(), "Add");
    EXPECT_FALSE(dlg->WAbtnCondOk->isEnabled());
    // The present parameters only: Pressure and the wind's two.
    const int windSpeed = dlg->WAcmbCondParam->findText("Wind Speed");
    ASSERT_GE(windSpeed, 0);
    EXPECT_LT(dlg->WAcmbCondParam->findText("Total Waves Height"), 0);
    dlg->WAcmbCondParam->setCurrentIndex(windSpeed);
    dlg->WAcmbCondParamChange();
    dlg->WArbtCondAbove->click();
    dlg->WAedtCondValue->setText("25x");
    EXPECT_FALSE(dlg->WAbtnCondOk->isEnabled());
    dlg->WAedtCondValue->setText("25");
    dlg->WAcmbCondUnit->setCurrentIndex(1);   // offered as m/s, knots, mph, Beaufort
    dlg->UpdateConditionOkButton();
    ASSERT_TRUE(dlg->WAbtnCondOk->isEnabled());
    dlg->WAbtnCondOk->click();
    TWAlarmCondition& c = manager->GetAlarmConditions();
    ASSERT_EQ(c.sets.size(), 1u);
    ASSERT_EQ(c.sets[0].terms.size(), 1u);
    // A new set starts switched off. The user has to tick it before it can raise alarms.
    EXPECT_FALSE(c.sets[0].active);
    EXPECT_EQ(c.sets[0].terms[0].GetText(), "Wind Speed above 25 kn");
    // The same wording appears in both lists while the set has one term. Once a second term is
    // there, the first line gains " AND" to show how they combine.
    EXPECT_EQ(dlg->WAlstTerms->item(0)->text(), "Wind Speed above 25 kn");
    EXPECT_EQ(dlg->WAclbSets->item(0)->text(), "Wind Speed above 25 kn");

    // A second term, a direction of 370: " AND" joins, 10 is stored.
    dlg->WAcmbCondParam->setCurrentIndex(dlg->WAcmbCondParam->findText("Wind Direction"));
    dlg->WAcmbCondParamChange();
    dlg->WArbtCondBelow->click();
    dlg->WAedtCondValue->setText("370");
    dlg->UpdateConditionOkButton();
    dlg->WAbtnCondOk->click();
    ASSERT_EQ(c.sets[0].terms.size(), 2u);
    EXPECT_DOUBLE_EQ(c.sets[0].terms[1].value, 10);
    EXPECT_EQ(c.sets[0].terms[1].relation, 2);
    EXPECT_EQ(dlg->WAlstTerms->item(0)->text(), "Wind Speed above 25 kn AND");
    dlg->WAsbtAddSet->click();   // back to browsing
    EXPECT_TRUE(dlg->WApnlRight->isHidden());

    // Switching the set on re-evaluates and a second set gets "OR: ".
    dlg->WAclbSets->item(0)->setCheckState(Qt::Checked);
    // Ticking the box in the list reaches the set itself and also rebuilds the manager's
    // expression, which is empty without an active set.
    EXPECT_TRUE(c.sets[0].active);
    EXPECT_NE(manager->GetAlarmExpression(), "");
    dlg->WAsbtAddSet->click();
    dlg->WAcmbCondParam->setCurrentIndex(dlg->WAcmbCondParam->findText("Pressure"));
    dlg->WAcmbCondParamChange();
    dlg->WArbtCondBelow->click();
    dlg->WAedtCondValue->setText("990");
    dlg->UpdateConditionOkButton();
    dlg->WAbtnCondOk->click();
    // The same button that started the adding ends it and returns to the list of sets.
    dlg->WAsbtAddSet->click();
    ASSERT_EQ(dlg->WAclbSets->count(), 2);
    EXPECT_TRUE(dlg->WAclbSets->item(1)->text().startsWith("OR: ")) << dlg->WAclbSets->item(1)->text().toStdString();

    // Pressing Units while the alarms page is open saves nothing; releasing "Alarms" writes Weather.ini.
    auto savedAlarms = [&] {
        std::ifstream in(home.path() / "Weather.ini");
        // Reads the file afresh at each call. The count of 2 matches the two sets built above, so
        // an older or partial file does not pass.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("NumSets=2") != std::string::npos;
    };
    ASSERT_TRUE(dlg->sbtAlarms->isChecked());
    dlg->sbtUnits->click();
    EXPECT_FALSE(savedAlarms());
    // The first click reopens the alarms page and the second releases its button. It is the
    // release that writes the file, not a change to another page.
    dlg->sbtAlarms->click();
    dlg->sbtAlarms->click();
    EXPECT_TRUE(savedAlarms());
}

TEST_F(WeatherDlgTest, AnEditedSetThatNamesAMissingParameterIsSwitchedOff)
{
    load(kPressureWind);
    TWAlarmCondition& c = manager->GetAlarmConditions();
    TWAlarmSet set(&c);
    TWAlarmTerm term(&c);
    // Filled by hand because the editor offers just above and below, while stored text may hold
    // other relations such as 5.
    term.type = 4, term.attribute = 15, term.name = "Wind Speed", term.relation = 5, term.value = 20, term.unit = 32;
    set.terms = {term};
    set.active = true;
    c.sets = {set};
    (void)c.CheckAvailable();
    dlg->show();
    dlg->sbtAlarms->click();
    ASSERT_EQ(dlg->WAclbSets->count(), 1);
    dlg->WAclbSets->setCurrentRow(0);
    dlg->WAclbSetsClick();
    dlg->WAsbtEditSet->click();
    dlg->WAlstTerms->setCurrentRow(0);
    dlg->WAlstTermsClick();
    dlg->WAsbtEditTerm->click();
    EXPECT_TRUE(dlg->WArbtCondBelow->isChecked());   // relation 5 edits as Below
    // "Allow Missing": a wave height, which the data lacks.
    dlg->WAchbCondAllParams->click();
    dlg->WAcmbCondParam->setCurrentIndex(dlg->WAcmbCondParam->findText("Total Waves Height"));
    dlg->WAcmbCondParamChange();
    // A wave height cannot be negative, so the entry is accepted but stored as 0. Relation 5 is
    // stored as 2 at the same time, because the form saves what its Below button stands for.
    dlg->WAedtCondValue->setText("-5");
    dlg->WAcmbCondUnit->setCurrentIndex(0);
    dlg->UpdateConditionOkButton();
    ASSERT_TRUE(dlg->WAbtnCondOk->isEnabled());
    dlg->WAbtnCondOk->click();
    EXPECT_EQ(c.sets[0].terms[0].relation, 2);
    EXPECT_DOUBLE_EQ(c.sets[0].terms[0].value, 0);
    EXPECT_FALSE(c.sets[0].active);
    EXPECT_EQ(dlg->WAclbSets->item(0)->checkState(), Qt::Unchecked);
    // With a parameter missing, the set is both switched off and greyed out, so a user cannot tick
    // it while the data lacks wave heights.
    EXPECT_FALSE(dlg->WAclbSets->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(dlg->WAclbSets->item(0)->text().startsWith("OR: "));
    // The notice raised by the edit does not reach the next opening's message.
    dlg->hide();
    dlg->show();
    EXPECT_FALSE(onMessagePage());
}

// Positions in the parameter box shift when Pressure drops out above Wind Speed. The choice must
// be kept by parameter; kept by index, it would point at a different entry and the condition would
// be saved for the wrong one.
TEST_F(WeatherDlgTest, ALoadWhileTheConditionEditorIsOpenKeepsTheChosenParameter)
{
    load(kPressureWind);
    dlg->show();
    dlg->sbtAlarms->click();
    dlg->WAsbtAddSet->click();
    dlg->WAcmbCondParam->setCurrentIndex(dlg->WAcmbCondParam->findText("Wind Speed"));
    dlg->WAcmbCondParamChange();
    // The new data lacks pressure: the present list shrinks under the editor.
    load({{4, 40827.0, 40837.0}});
    dlg->RefreshGraphAfterLoad();
    EXPECT_EQ(dlg->WAcmbCondParam->currentText(), "Wind Speed");
    EXPECT_LT(dlg->WAcmbCondParam->findText("Pressure"), 0);
    dlg->WArbtCondAbove->click();
    // The editor also takes a comma as decimal sign, unlike the stored text, where a comma
    // separates tokens.
    dlg->WAedtCondValue->setText("12,5");
    dlg->WAcmbCondUnit->setCurrentIndex(1);
    dlg->UpdateConditionOkButton();
    dlg->WAbtnCondOk->click();
    const TWAlarmCondition& c = manager->GetAlarmConditions();
    ASSERT_EQ(c.sets.size(), 1u);
    EXPECT_EQ(c.sets[0].terms[0].attribute, 15);
    EXPECT_DOUBLE_EQ(c.sets[0].terms[0].value, 12.5);
}

// A zone step is ten minutes and is subtracted: with -6 the stored 12:00 shows as 13:00, and 14:30
// entered is stored as 13:30. Showing an existing departure must not refresh the route grid;
// changing it must.
TEST_F(WeatherDlgTest, RouteDeparturesShowInTheShipsZoneAndWrapTheDate)
{
    host.routes[1] = true;
    host.zone = -6;
    host.departures[1] = 46000.5;   // 12:00 stored
    dlg->UpdateRouteDepartureTimes(true);
    EXPECT_EQ(dlg->dtpRoute1Time->time(), QTime(13, 0));
    EXPECT_TRUE(dlg->dtpRoute2Date->isHidden());
    EXPECT_EQ(host.gridRefreshes, 0);
    dlg->dtpRoute1Time->setTime(QTime(14, 30));
    EXPECT_NEAR(host.departures[1], 46000.0 + 13.5 / 24, 1e-6);
    EXPECT_EQ(host.gridRefreshes, 1);
    const QDate day = dlg->dtpRoute1Date->date();
    dlg->dtpRoute1Time->setTime(QTime(23, 15));
    // Going from 23:15 to 0:15 is read as one hour forward over midnight, so the date moves on by
    // a day instead of the departure jumping back 23 hours.
    dlg->dtpRoute1Time->setTime(QTime(0, 15));
    EXPECT_EQ(dlg->dtpRoute1Date->date(), day.addDays(1));

    // Route 1 absent, route 2 unset: the next full hour, written back with the grid refreshed.
    host.routes[1] = false;
    host.routes[2] = true;
    host.zone = 0;
    // 23:40, so that the next full hour lies on the following day: the expected departure is
    // 46001.0 exactly.
    host.now = 46000.0 + (23 * 60 + 40) / 1440.0;
    // Route 2 gets a point so that it can be offered a departure; the value 0 in the host stands
    // for one not yet set.
    dlg->route2Points = {TWRoutePoint{}};
    const int refreshes = host.gridRefreshes;
    dlg->UpdateRouteDepartureTimes(true);
    EXPECT_EQ(dlg->lblRoute2Time->text(), "Depart Rt.2");
    EXPECT_TRUE(dlg->lblRoute1Time->isHidden());
    EXPECT_NEAR(host.departures[2], 46001.0, 1e-9);
    EXPECT_EQ(host.gridRefreshes, refreshes + 1);
}

// Goes through types, units and both arrow settings and asks for the file name the legend page
// would use. An empty name means that there is no picture for that combination. This ties the
// names in the lookup to those in the writer, which could otherwise drift apart unnoticed.
TEST(WeatherLegends, EveryPictureTheLegendPageAsksForIsWrittenFromTheRenderersColours)
{
    orveld::testing::TempProgramFolder home;
    const std::filesystem::path folder = home.path() / "Weatherlegend";
    ASSERT_EQ(WriteWeatherLegends(folder), static_cast<int>(WeatherLegendFiles().size()));
    for (std::int32_t type = 1; type <= 17; ++type)
        for (std::int32_t unit : {0, 32, 64, 128, 256})
            for (bool knots : {false, true}) {
                const std::string file = LegendFileName(type, unit, knots);
                if (file.empty()) continue;
                QImage picture;
                EXPECT_TRUE(picture.load(QString::fromStdString((folder / file).string()))) << file;
            }
    // The wind's units differ in their labels, so the pictures differ.
    QImage knots, metres;
    ASSERT_TRUE(knots.load(QString::fromStdString((folder / "wind_kn.png").string())));
    ASSERT_TRUE(metres.load(QString::fromStdString((folder / "wind_ms.png").string())));
    EXPECT_NE(knots, metres);
}

TEST(WeatherDlgOnGfs, OneTimeDataDisablesTheTimeControlAndPressureWithWindDrawsLinesWithoutFill)
{
    orveld::testing::TempProgramFolder home;
    MapView view;
    WeatherManager2 m;
    ASSERT_EQ(m.Init(&view), com::S_OK);
    ASSERT_EQ(m.LoadWeatherFile((orveld::testing::testDataFolder() / "grib" / "gfs.grb").string()), com::S_OK);
    TestHost host;
    host.manager = &m;
    // Declared after the manager and the host, so it is destroyed before them and does not outlive
    // what it points to.
    TWeatherDlg2 dlg(&host);
    dlg.show();
    EXPECT_EQ(dlg.WlblStartTime->text(), "2011-10-11 00:00");
    EXPECT_EQ(dlg.WlblEndTime->text(), "2011-10-11 00:00");
    // With one time in the file there is nowhere to move, so the whole time control is off, while
    // the labels that show this time stay enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.WtbTime, dlg.WdtpDate, dlg.WdtpTime, dlg.WbtnTimeNow, dlg.WbtnTimeStepPrev,
                                                     dlg.WbtnTimeStepNextDay})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(dlg.WlblStartTime->isEnabled());
    for (QToolButton* b : dlg.easyButtons) b->setChecked(false);
    dlg.easyButtons[kEasyPres]->click();
    dlg.easyButtons[kEasyWind]->click();
    for (const TWParam& p : dlg.loadedParams) {
        if (p.type == 1) {
            EXPECT_TRUE(p.shown && p.lines && !p.areaFill);
        } else if (p.type == 2) {
            EXPECT_TRUE(p.shown && p.symbols);
        } else if (p.type == 4) {
            // The area fill goes to the wind, which is why the pressure above must come without
            // it.
            EXPECT_TRUE(p.shown && p.symbols && p.areaFill);
        }
    }
    EXPECT_TRUE(m.IsOverlayVisible());
    dlg.hide();
    EXPECT_FALSE(m.IsOverlayVisible());
}


// ---- graph page -------------------------------------------------------------------------------------------------

struct WeatherGraphTabTest : WeatherDlgTest {
    void SetUp() override
    {
        // The base class creates the window, so it has to run before the fake graph can be handed
        // over. The window is released in TearDown, while the fake graph still exists.
        WeatherDlgTest::SetUp();
        dlg->SetGraphForTesting(&graph);
        host.folder = home.path();
    }
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> out;
        for (int r = 0; r < dlg->sgParams->rowCount(); ++r) out.push_back(dlg->sgParams->item(r, 0)->text().toStdString());
        return out;
    }
    weather::FakeWeatherGraph graph;
};

TEST_F(WeatherGraphTabTest, TimelineWithoutDataChangesNothing)
{
    dlg->show();
    // Without data the window disables this button, and click() does nothing on a disabled button.
    // Enabling it by hand reaches the handler's own check: the button goes down, but neither page
    // nor graph is opened.
    dlg->sbtTimeline->setEnabled(true);
    dlg->sbtTimeline->click();
    EXPECT_TRUE(dlg->sbtTimeline->isChecked());
    EXPECT_FALSE(dlg->graphPageOpen);
    EXPECT_EQ(dlg->size(), QSize(481, 255));
    EXPECT_TRUE(graph.calls.empty());
    EXPECT_EQ(rowNames(), std::vector<std::string>{"No Data!"});
}

TEST_F(WeatherGraphTabTest, OpeningSetsTheGraphUpOnceAndShowsTheMapCentre)
{
    load(kPressureWind);
    dlg->show();
    dlg->sbtTimeline->click();
    ASSERT_TRUE(dlg->graphPageOpen);
    EXPECT_EQ(dlg->size(), QSize(1300, 308));
    EXPECT_TRUE(dlg->graphCreated);
    EXPECT_TRUE(dlg->pointProvider && dlg->routeProvider);
    // Take returns the calls logged so far and empties the log, so each later comparison covers
    // the steps since the last Take.
    const auto calls = graph.Take();
    ASSERT_GT(calls.size(), 42u);
    EXPECT_EQ(calls[0], "SetFont(Haettenschweiler, 14, 400)");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_DataProvider"), 2);   // the opening's point and the type change's
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Pressure", "Wind", "Alarm Zone", "(Rel.Dir)"}));
    EXPECT_EQ(dlg->sgParams->columnWidth(1), 50);
    EXPECT_EQ(host.picks.size(), 1u);   // "Map Center" sets the chart's pick position
    EXPECT_TRUE(dlg->pnlRouteTime->isVisibleTo(dlg.get()));

    // Closing and opening again sets nothing up a second time; the days survive.
    dlg->sbtTimeline->click();
    EXPECT_FALSE(dlg->graphPageOpen);
    EXPECT_EQ(dlg->size(), QSize(481, 255));
    dlg->sbtTimeline->click();
    const auto again = graph.Take();
    // The graph keeps its set-up while the page is closed. Doing it again would undo settings made
    // since, such as the number of days.
    EXPECT_EQ(std::count(again.begin(), again.end(), "SetFont(Haettenschweiler, 14, 400)"), 0);

    dlg->WGudDays->setValue(7);
    // Property 0 carries the number of days. Property 10 depends on the room available: 6 beside
    // the left pages and 3 once the full graph hides them, so both are sent together whenever
    // either changes.
    EXPECT_EQ(graph.Take(), (std::vector<std::string>{"set_GraphProperty(0, 7)", "set_GraphProperty(10, 6)", "InvalidateGraph"}));
    dlg->sbtFullGraph->click();
    EXPECT_TRUE(dlg->PageControlLeft->isHidden());
    EXPECT_EQ(graph.Take(), (std::vector<std::string>{"set_GraphProperty(0, 7)", "set_GraphProperty(10, 3)", "InvalidateGraph"}));
}

// A graph type that cannot be shown must not stay selected. After a point type the window returns
// to that type; after a route it goes to type 0, because the earlier route may no longer be
// available.
TEST_F(WeatherGraphTabTest, RouteGraphsAndTheirFallBack)
{
    load(kPressureWind);
    dlg->show();
    dlg->sbtTimeline->click();
    // No route: "Route 1" falls back to the previous point type.
    dlg->cmbGraphType->setCurrentIndex(1);
    dlg->cmbGraphTypeChange();
    dlg->cmbGraphType->setCurrentIndex(3);
    dlg->cmbGraphTypeChange();
    EXPECT_EQ(dlg->graphType, 1);
    EXPECT_EQ(dlg->cmbGraphType->currentIndex(), 1);

    // A route where the data has no values still gets its alarm series and is shown.
    host.routePoints = {TWRoutePoint{40827.25, GeoPoint{deg2nrm(10.0), deg2nrm(59.0)}, 10, 90, 0},
                        TWRoutePoint{40827.5, GeoPoint{deg2nrm(10.5), deg2nrm(59.0)}, 10, 90, 0}};
    graph.Take();
    dlg->cmbGraphType->setCurrentIndex(3);
    dlg->cmbGraphTypeChange();
    EXPECT_EQ(dlg->graphType, 3);
    EXPECT_EQ(dlg->route1Points.size(), 2u);
    std::vector<weather::TimeSeriesPoint> alarms;
    // The alarm series is made for a route even without weather values, with one entry for each of
    // the two points. An empty answer here would leave the route graph with nothing to draw.
    ASSERT_EQ(dlg->routeProvider->GetSeries(15, 38, &alarms), com::S_OK);
    EXPECT_EQ(alarms.size(), 2u);
    EXPECT_EQ(graph.Take().back(), "set_DataProvider");

    // A route graph the graph refuses falls back to "Map Center" (the previous type was a route).
    dlg->cmbGraphType->setCurrentIndex(4);
    dlg->cmbGraphTypeChange();   // route 2 has no points
    EXPECT_EQ(dlg->graphType, 0);
    // The route itself is fine now, but the graph refuses the data. The window must treat that
    // like a missing route and not claim to show it.
    graph.dataProviderResult = com::E_FAIL;
    dlg->cmbGraphType->setCurrentIndex(3);
    dlg->cmbGraphTypeChange();
    EXPECT_EQ(dlg->graphType, 0);

    // With a route, opening the page prefers the route graph.
    graph.dataProviderResult = com::S_OK;
    // Closes and reopens the page. The last type was 0, so ending on 3 shows that opening picks
    // the route by itself.
    dlg->sbtTimeline->click();
    dlg->sbtTimeline->click();
    EXPECT_EQ(dlg->graphType, 3);
}

TEST_F(WeatherGraphTabTest, GridCheckBoxesDriveTheSeriesAndTheValueTexts)
{
    load(kPressureWind);
    dlg->show();
    dlg->sbtTimeline->click();
    ASSERT_EQ(dlg->graphParams.size(), 4u);
    graph.Take();
    // The position is taken from the grid and not written as fixed pixels, so it still falls on
    // the check box when columns or rows change their size.
    const QRect pressure(dlg->sgParams->columnViewportPosition(0), dlg->sgParams->rowViewportPosition(0), 10, 10);
    dlg->sgParamsMouseDown(pressure.center().x(), pressure.center().y());
    EXPECT_TRUE(dlg->graphParams[0].checked);
    const auto calls = graph.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "set_TimeSeriesProperty(1, 5, 0, true)"), calls.end());
    // The value column holds no check box.
    dlg->sgParamsMouseDown(dlg->sgParams->columnViewportPosition(2) + 3, pressure.center().y());
    EXPECT_TRUE(dlg->graphParams[0].checked);

    // "(Rel.Dir)" by key and by mouse switches relative directions.
    dlg->sgParams->setCurrentCell(3, 0);
    // Key and mouse must lead to the same switch: the key turns relative directions on, and the
    // click turns them off again.
    dlg->sgParamsKeyPress(Qt::Key_Space);
    EXPECT_TRUE(dlg->relativeDirections);
    dlg->sgParamsMouseDown(pressure.center().x(), dlg->sgParams->rowViewportPosition(3) + 5);
    EXPECT_FALSE(dlg->relativeDirections);

    // The value text uses the number format stored with the series, so 1013.2 becomes "1013 hPa".
    // For the alarm row the number is a state, and 3.5 is shown as a word.
    graph.set_TimeSeriesProperty(1, 5, 1, com::Variant::fromString("%.0f"));
    graph.underCursor = {{{1, 5}, 1013.2}, {{15, 38}, 3.5}};
    dlg->CMWGraphMouseAction(40827.5);
    EXPECT_EQ(dlg->sgParams->item(0, 2)->text(), "1013 hPa");
    EXPECT_EQ(dlg->sgParams->item(2, 2)->text(), "Cyclone!");
    // Tells whether the value column follows the chart's cursor or the graph's. Moving over the
    // graph clears the mark, and UpdateParamValuesAt sets it.
    EXPECT_FALSE(dlg->valuesAtChartCursor);
    dlg->CMWGraphMouseAction(weather::kWeatherNoValue);
    EXPECT_EQ(dlg->sgParams->item(0, 2)->text(), "");
    dlg->UpdateParamValuesAt(GeoPoint{deg2nrm(10.0), deg2nrm(59.0)});
    EXPECT_TRUE(dlg->valuesAtChartCursor);
}

TEST_F(WeatherGraphTabTest, SavesTheGraphAsJpegAndShowsAFailure)
{
    load(kPressureWind);
    dlg->show();
    dlg->sbtTimeline->click();
    std::string proposed, folder;
    const std::filesystem::path target = home.path() / "graph.jpg";
    // Takes the place of the save dialog: it records the proposed name and folder and returns the
    // path a user would have chosen.
    dlg->SaveGraphDialogForTesting = [&](const std::string& name, const std::string& f) {
        proposed = name, folder = f;
        return target.string();
    };
    dlg->SaveGraphImage();
    EXPECT_TRUE(proposed.starts_with("Weather Graph ")) << proposed;
    EXPECT_TRUE(proposed.ends_with(".jpg"));
    EXPECT_EQ(std::filesystem::path(folder), home.path() / "Screens");
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(QImage(QString::fromStdString(target.string())).isNull());

    // The parent folder does not exist, so writing must fail. The window reports this on its
    // message page and does not create the folder.
    const std::filesystem::path bad = home.path() / "no such folder" / "graph.jpg";
    dlg->SaveGraphDialogForTesting = [&](const std::string&, const std::string&) { return bad.string(); };
    dlg->SaveGraphImage();
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_TRUE(onMessagePage());
    EXPECT_NE(message().find("could not be saved"), std::string::npos);

    // A cancelled dialog writes nothing; a closed page asks nothing.
    int asked = 0;
    // An empty path stands for Cancel. The count shows that the second call, made with the page
    // closed, returns before it asks.
    dlg->SaveGraphDialogForTesting = [&](const std::string&, const std::string&) { return ++asked, std::string(); };
    dlg->SaveGraphImage();
    dlg->sbtTimeline->click();
    dlg->SaveGraphImage();
    EXPECT_EQ(asked, 1);
}

TEST(WeatherGraphOnGfs, RowsAndTheRealGraph)
{
    orveld::testing::TempProgramFolder home;
    MapView view;
    WeatherManager2 m;
    ASSERT_EQ(m.Init(&view), com::S_OK);
    ASSERT_EQ(m.LoadWeatherFile((orveld::testing::testDataFolder() / "grib" / "gfs.grb").string()), com::S_OK);
    TestHost host;
    host.manager = &m;
    TWeatherDlg2 dlg(&host);
    dlg.show();
    dlg.sbtTimeline->click();
    ASSERT_TRUE(dlg.graphPageOpen);
    std::vector<std::string> names;
    for (const TWGraphParam& r : dlg.graphParams) names.push_back(r.name + (r.checked ? "*" : ""));
    // The star marks rows switched on at the start, here wind and alarm zone. Pressure H L and ice
    // are loaded from this file but get no row in the graph.
    EXPECT_EQ(names, (std::vector<std::string>{"Pressure", "Temp.", "Wind*", "Rain/Snow", "Cloud Cover", "Alarm Zone*", "(Rel.Dir)"}));
    // The real graph holds the point's wind, from the one time of the file.
    const auto& series = dlg.CMWGraph->model().Series();
    const auto wind = series.find({4, 15});
    ASSERT_NE(wind, series.end());
    // The file has one time, so more than one sample would mean that values were repeated or made
    // up for other times.
    ASSERT_EQ(wind->second.size(), 1u);
    // The bound also keeps out the large no-data value, which would show that the point was never
    // read.
    EXPECT_LT(wind->second[0].value, 200);   // converted from m/s into a display unit, a real value
}

}  // namespace
}  // namespace orveld
