// The main window's weather wiring: the weather buttons (time offset, overlay on and off through the
// weather window, a file imported on the data page), the overlay composition's read-out entries and route
// legs, and the graph page's share of the chart's mouse.
#include "chartprogram/mainwindow/WeatherWiring.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/ViewChangeStep.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/userobjects/RouteTiming.h"
#include "platform/dcam/FakeDCAMControl.h"
#include "platform/os/Registry.h"
#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "platform/geodesy/Geodesy.h"
#include <QToolButton>
#include "platform/weather/FakeWeatherComponent.h"
#include "platform/weather/WeatherTypes.h"
#include "testing/TempProgramFolder.h"
#include "testing/WaitUntil.h"

namespace orveld {
namespace {

using weather::FakeWeatherComponent;
namespace fs = std::filesystem;

struct WeatherWiringTest : ::testing::Test {
    void SetUp() override
    {
        resetOverlayButtonsStateForTesting();
        fake = std::make_shared<FakeWeatherComponent>();
        fake->afterLoad = std::vector<FakeWeatherComponent::Parameter>{{1, 40827.0, 40828.0}, {4, 40827.0, 40828.0}};
        weather::weatherFactory().createDrawObject = [this] { return std::static_pointer_cast<weather::WeatherDrawLayer>(fake); };
        manager = std::make_unique<WeatherManager2>();
        ASSERT_EQ(manager->Init(nullptr), com::S_OK);
        wiring = std::make_unique<WeatherWiring>([this] { return manager.get(); }, [this] { ++redraws; });
        wiring->installButtonHooks(hooks, [this] { return zoneSteps; });
    }
    void TearDown() override
    {
        if (manager) manager->WaitForLoad();
        wiring.reset();
        manager.reset();
        weather::resetWeatherFactoryForTesting();
    }
    // A weather file of the weather folder, written seconds ago (the fake component reads no bytes).
    void weatherFile(const std::string& name, int secondsAgo) const
    {
        home.writeFile("Weather/" + name, "GRIB");
        fs::last_write_time(home.path() / "Weather" / name, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }
    // The time offsets given to the component, in days.
    std::vector<double> offsets() const
    {
        std::vector<double> out;
        for (const auto& [property, value] : fake->setCalls)
            if (property == weather::kPropTimeOffset) out.push_back(value.toDouble().value_or(-99));
        return out;
    }

    orveld::testing::TempProgramFolder home;
    std::shared_ptr<FakeWeatherComponent> fake;
    std::unique_ptr<WeatherManager2> manager;
    std::unique_ptr<WeatherWiring> wiring;
    OverlayButtonsHooks hooks;
    std::int32_t zoneSteps = 0;
    int redraws = 0;
};

TEST_F(WeatherWiringTest, ButtonDownSetsTheShipsZoneAndShowsLoadedData)
{
    (void)manager->LoadWeatherFile("/data/forecast.grb");
    ASSERT_TRUE(manager->IsDataLoaded());
    struct Case {
        std::int32_t steps;   // UTC minus local time, 10-minute steps
        double offset;        // local time minus UTC, days
    };
    OverlayButtons buttons(hooks);
    for (const Case c : {Case{-12, 12.0 / 144}, Case{30, -30.0 / 144}, Case{0, 0.0}}) {
        zoneSteps = c.steps;
        fake->setCalls.clear();
        buttons.WeatherExecute(true);
        ASSERT_EQ(offsets().size(), 1u) << c.steps;
        EXPECT_DOUBLE_EQ(offsets().front(), c.offset) << c.steps;
        EXPECT_TRUE(manager->IsOverlayVisible()) << c.steps;
        EXPECT_TRUE(wiring->IsOverlayVisible());
        EXPECT_TRUE(wiring->WindowExists());
        buttons.WeatherExecute(false);
        EXPECT_FALSE(manager->IsOverlayVisible()) << c.steps;
        EXPECT_FALSE(wiring->IsOverlayVisible());
        EXPECT_FALSE(wiring->WindowVisible());
    }
    EXPECT_GT(redraws, 0);
}

TEST_F(WeatherWiringTest, ImportedFileLoadsOnTheThreadAndThenShows)
{
    weatherFile("NEW.GRB", 10);
    OverlayButtons buttons(hooks);
    buttons.WeatherExecute(true);
    // Nothing is loaded by itself: the data page's "Import" loads the file where it lies.
    EXPECT_FALSE(manager->IsDrawingSuspended());
    TWeatherDlg2* w = wiring->window();
    std::string folder;
    w->OpenWeatherFileDialogForTesting = [&](const std::string& start) {
        folder = start;
        return (home.path() / "Weather" / "NEW.GRB").string();
    };
    w->WDLbtnImportClick();
    EXPECT_EQ(fs::path(folder), home.path() / "Weather");
    ASSERT_TRUE(orveld::testing::waitUntil([&] { return manager->IsOverlayVisible(); }, orveld::testing::scaledMs(60000)))
        << "the overlay switched on after the load of the imported file";
    EXPECT_EQ(fs::path(manager->LoadedWeatherFile()).filename(), "NEW.GRB");
    // Shown again with data: no second load.
    buttons.WeatherExecute(false);
    buttons.WeatherExecute(true);
    manager->WaitForLoad();
    EXPECT_TRUE(manager->IsOverlayVisible());
    const std::vector<std::int32_t> set = fake->PropertiesSet();
    EXPECT_EQ(std::count(set.begin(), set.end(), 1051), 1);   // one load
}

TEST_F(WeatherWiringTest, HiddenBeforeTheLoadEndsLeavesTheOverlayOff)
{
    weatherFile("gfs.grb", 5);
    wiring->ShowWindow(true);
    TWeatherDlg2* w = wiring->window();
    w->OpenWeatherFileDialogForTesting = [&](const std::string&) { return (home.path() / "Weather" / "gfs.grb").string(); };
    w->WDLbtnImportClick();
    EXPECT_EQ(w->StaticTextMessage->text(), "\n\n\nLoading weather data file...");
    wiring->ShowWindow(false);
    // The notice of the load's end comes after both and finds the window hidden.
    ASSERT_TRUE(orveld::testing::waitUntil([&] { return manager->IsDataLoaded() && !manager->IsDrawingSuspended(); }, orveld::testing::scaledMs(60000)))
        << "the end of the load";
    manager->WaitForLoad();
    QCoreApplication::processEvents();
    EXPECT_FALSE(manager->IsOverlayVisible());
    EXPECT_FALSE(wiring->WindowVisible());
}

TEST_F(WeatherWiringTest, WithoutFileOrManagerNothingHappens)
{
    // No weather folder: nothing to load, the overlay stays off.
    OverlayButtons buttons(hooks);
    buttons.WeatherExecute(true);
    EXPECT_FALSE(manager->IsDrawingSuspended());
    EXPECT_FALSE(manager->IsDataLoaded());
    EXPECT_FALSE(wiring->IsOverlayVisible());
    std::vector<WeatherReadoutEntry> entries{WeatherReadoutEntry{}};
    EXPECT_LT(wiring->GetCycloneInfoAt(GeoPoint{}, entries), 0);
    EXPECT_TRUE(entries.empty());
    buttons.WeatherExecute(false);

    // No manager (its initialisation failed or the program is closing): the buttons and questions are safe.
    manager.reset();
    EXPECT_FALSE(hooks.WeatherManagerExists());
    hooks.SetWeatherDisplayTime();
    hooks.ShowWeatherWindow(true);
    EXPECT_TRUE(wiring->WindowExists());
    EXPECT_FALSE(wiring->IsOverlayVisible());
    EXPECT_FALSE(wiring->IsDataLoaded());
    EXPECT_LT(wiring->GetCycloneInfoAt(GeoPoint{}, entries), 0);
    hooks.ShowWeatherWindow(false);
}

TEST_F(WeatherWiringTest, ReadoutEntriesCarryTheNamesAndTexts)
{
    fake->answer = [](weather::WeatherValueQuery& q) {
        if (q.type == 1 && q.attribute == 5) q.value = com::Variant::fromDouble(101325);
    };
    (void)manager->LoadWeatherFile("/data/forecast.grb");
    ASSERT_EQ(manager->SetParamShown(1, true), com::S_OK);
    std::vector<WeatherReadoutEntry> entries;
    ASSERT_EQ(wiring->GetCycloneInfoAt(GeoPoint{}, entries), com::S_OK);
    ASSERT_EQ(entries.size(), 1u);   // the wind had no value here
    EXPECT_EQ(entries[0].kind, 1);
    EXPECT_EQ(entries[0].name, "Press   ");
    EXPECT_EQ(entries[0].value, "1013.2 hPa");
    EXPECT_EQ(entries[0].second, "1013.2 hPa");
    EXPECT_TRUE(entries[0].show);

    // A cyclone keeps its whole description for the box beside the cursor.
    TWValue cyclone;
    cyclone.type = 17;
    cyclone.shortName = "Cycl";
    cyclone.displayText = "Hurricane KATIA\nCourse: 300\xB0";
    const std::vector<WeatherReadoutEntry> one = ReadoutEntriesOf({cyclone});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].kind, 17);
    EXPECT_EQ(one[0].second, cyclone.displayText);
    EXPECT_FALSE(one[0].show);
}

TEST_F(WeatherWiringTest, TheWindowsStateReachesTheOverlayAndTheRouteEditor)
{
    (void)manager->LoadWeatherFile("/data/forecast.grb");
    wiring->ShowWindow(true);
    TWeatherDlg2* w = wiring->window();
    EXPECT_EQ(wiring->ReadoutMode(), 1);   // "Cyclone"
    w->cmbCursorInfo->setCurrentIndex(3);
    EXPECT_EQ(wiring->ReadoutMode(), 3);
    EXPECT_FALSE(wiring->SuppressReadout());
    w->graphPageOpen = true;
    EXPECT_TRUE(wiring->SuppressReadout());
    EXPECT_TRUE(wiring->RouteMode());
    TWRoutePoint a, b;
    a.pos = GeoPoint{1, 2};
    b.pos = GeoPoint{3, 4};
    b.mark = 2;
    w->route2Points = {a, b};
    const std::vector<WeatherLegPoint> legs = wiring->RouteWeather(2);
    ASSERT_EQ(legs.size(), 2u);
    EXPECT_EQ(legs[1].pos, b.pos);
    EXPECT_EQ(legs[1].state, 2);
    EXPECT_TRUE(wiring->RouteWeather(1).empty());
    EXPECT_TRUE(wiring->RouteWeather(7).empty());
    EXPECT_TRUE(wiring->Shown());
    wiring->ShowWindow(false);
    EXPECT_FALSE(wiring->Shown());
    EXPECT_FALSE(wiring->RouteMode());   // hiding clears the graph page's flag
}

TEST_F(WeatherWiringTest, TheDownloadManagerIsNamedStartedAndServesTheWindow)
{
    ASSERT_TRUE(os::Registry::machine().writeString(kEnumKey, "SystemID", "{11111111-2222-3333-4444-555555555555}"));
    auto control = com::makeComObject<dcam::FakeDCAMControl>();
    control->configuration = u"<Saved_Configuration><field ID=\"ProtocolType\" caption=\"c\" value=\"1\"/>"
                             u"<group ID=\"HTTPGroup\" caption=\"c\" filter=\"f\"><field ID=\"HttpTimeout\" caption=\"c\" value=\"9\"/></group>"
                             u"</Saved_Configuration>";
    EXPECT_FALSE(wiring->DownloadManagerReady());
    auto download = InstallWeatherDownload([control] { return com::ComPtr<dcam::IDCAMControl>(control); }, [this] { return manager.get(); },
                                           wiring.get());
    ASSERT_EQ(TheWeatherDLManager(), download.get());
    ASSERT_EQ(control->initArguments.size(), 4u);
    EXPECT_EQ(control->initArguments[2], u"Orveld");
    EXPECT_EQ(control->initArguments[3], u"4.7.0.11");
    EXPECT_TRUE(wiring->DownloadManagerReady());
    // The window's request folder answers the control's question; a saved request file reaches the window.
    wiring->window()->requestFolder = home.path().string();
    std::string path = "Request.xml";
    EXPECT_EQ(control->RaiseEvent(1, {com::Variant::fromStringRef(&path)}), com::S_OK);
    EXPECT_EQ(path, home.path().string() + "/Request.xml");
    EXPECT_EQ(control->RaiseEvent(5, {com::Variant::fromString("/media/usb/req.xml"), com::Variant::fromString("")}), com::S_OK);
    EXPECT_EQ(wiring->window()->requestFileName, "req.xml");
    EXPECT_EQ(wiring->window()->requestFolder, "/media/usb/");
    // The window takes the manager's error once.
    download->LastError = "Could not load configuration.xml";
    EXPECT_EQ(wiring->TakeDownloadError(), "Could not load configuration.xml");
    EXPECT_EQ(wiring->TakeDownloadError(), "");
    // The data the overlay holds is what the deletions keep.
    EXPECT_EQ(download->LoadedOverlayPath(), std::optional<std::string>(manager->LoadedWeatherFile()));
    UninstallWeatherDownload(download.get());
    EXPECT_EQ(TheWeatherDLManager(), nullptr);
    EXPECT_FALSE(download->Initialized);
    EXPECT_FALSE(control->Advised());
    EXPECT_FALSE(wiring->DownloadManagerReady());
}

TEST_F(WeatherWiringTest, TheRequestPageTakesTheViewAndPicksOnTheChart)
{
    ASSERT_TRUE(os::Registry::machine().writeString(kEnumKey, "SystemID", "{11111111-2222-3333-4444-555555555555}"));
    auto control = com::makeComObject<dcam::FakeDCAMControl>();
    // A configuration the control's document form accepts (it holds the transport's group): without one the
    // download manager does not start and the data page offers no request set-up.
    control->configuration = u"<Saved_Configuration><field ID=\"ProtocolType\" caption=\"c\" value=\"1\"/>"
                             u"<group ID=\"HTTPGroup\" caption=\"c\" filter=\"f\"><field ID=\"HttpTimeout\" caption=\"c\" value=\"9\"/></group>"
                             u"</Saved_Configuration>";
    auto download = InstallWeatherDownload([control] { return com::ComPtr<dcam::IDCAMControl>(control); }, [this] { return manager.get(); },
                                           wiring.get());
    ASSERT_TRUE(wiring->DownloadManagerReady()) << download->LastError;
    WeatherSub_Product p;
    p.id = 1;
    p.name = "GFS";
    p.validUntil = 1e6;
    p.maxArea = 400;
    p.west = -40, p.south = 0, p.east = 40, p.north = 60;
    p.periods = {3};
    p.timeSteps = {6};
    p.objects[1] = WeatherSub_Object{"Pressure", "msl", 2.0, 1024, 1};
    download->Subscription.products = {{1, p}};
    download->Subscription.productOrder = {1};
    download->Subscription.loaded = true;
    const auto rect = [](double w, double s, double e, double n) { return GeoRect{deg2nrm(w), deg2nrm(s), deg2nrm(e), deg2nrm(n)}; };
    resetViewChangeValuesForTesting();
    resetToolClickStateForTesting();
    viewChangeValues().ViewRect = rect(0, 40, 10, 50);
    const std::int32_t oldScale = chartDisplayValues().DisplayScale;
    chartDisplayValues().DisplayScale = 1000000;
    // The middle of the view in engine units: halving an odd span of units lands within one unit of the
    // rounded degrees.
    const std::optional<GeoPoint> centre = wiring->ViewCentre();
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, deg2nrm(5), 1);
    EXPECT_NEAR(centre->y, deg2nrm(45), 1);
    EXPECT_EQ(wiring->ChartScale(), 1e6);

    TWeatherDlg2* w = wiring->window();
    w->show();
    w->sbtData->setEnabled(true);
    w->sbtData->click();
    w->WDLbtnDownload->click();
    w->WDScmbModel->setCurrentIndex(0);
    w->WDScmbModelClick();
    const auto& frames = overlayContext().in.ui.areaSelections;
    EXPECT_TRUE(frames[0].shown);   // the model's coverage
    EXPECT_EQ(frames[0].corner1, (GeoPoint{deg2nrm(-40), 0}));
    EXPECT_TRUE(frames[1].shown);   // the view's area, 10 x 10 degrees under the limit
    EXPECT_EQ(frames[1].corner2, (GeoPoint{deg2nrm(10), deg2nrm(50)}));
    EXPECT_EQ(w->WDSlblAreaDegrees->text(), "100 sq.deg (Max 400)");
    // A view change moves the area.
    wiring->DownloadAreaFromView(rect(20, 40, 30, 50));
    EXPECT_EQ(frames[1].corner1, (GeoPoint{deg2nrm(20), deg2nrm(40)}));

    // "Select on Map" puts the chart into picking on the model's coverage under its limit.
    w->WDSbtnMapCoverage->click();
    EXPECT_TRUE(toolClickState().AreaSelectActive);
    EXPECT_TRUE(toolClickState().WeatherAreaSelect);
    EXPECT_EQ(toolClickState().WeatherCoverage[0], deg2nrm(-40));
    EXPECT_TRUE(overlayContext().in.ui.WeatherAreaSelect);
    EXPECT_EQ(overlayContext().in.ui.WeatherAreaMaxSize, 400);
    wiring->PickedDownloadArea(deg2nrm(0), deg2nrm(10), deg2nrm(5), deg2nrm(20));
    EXPECT_EQ(w->WDSlblAreaDegrees->text(), "50 sq.deg (Max 400)");
    wiring->MapAreaPicked(true);
    EXPECT_EQ(w->WDSbtnMapCoverage->text(), "Select Screen");
    EXPECT_EQ(frames[1].corner1, (GeoPoint{0, deg2nrm(10)}));
    // Closing the data page ends an unfinished pick and takes the frames off the chart.
    w->WDSbtnMapCoverage->click();
    w->WDSbtnMapCoverage->click();
    EXPECT_TRUE(toolClickState().AreaSelectActive);
    w->sbtData->click();
    EXPECT_FALSE(toolClickState().AreaSelectActive);
    EXPECT_FALSE(overlayContext().in.ui.WeatherAreaSelect);
    EXPECT_FALSE(frames[0].shown);
    EXPECT_FALSE(frames[1].shown);

    chartDisplayValues().DisplayScale = oldScale;
    resetViewChangeValuesForTesting();
    resetToolClickStateForTesting();
    UninstallWeatherDownload(download.get());
}

TEST_F(WeatherWiringTest, GraphPageFollowsTheChartAndTheOwnShip)
{
    (void)manager->LoadWeatherFile("/data/forecast.grb");
    OverlayButtons buttons(hooks);
    buttons.WeatherExecute(true);
    TWeatherDlg2* w = wiring->window();
    const GeoPoint click{deg2nrm(11.0), deg2nrm(58.0)};
    // Closed page: the chart's clicks and moves leave the graph alone.
    wiring->FollowClick(click);
    EXPECT_FALSE(overlayContext().in.ui.weatherAreaSelectNoArea);

    w->sbtTimeline->click();
    ASSERT_TRUE(w->graphPageOpen);
    EXPECT_TRUE(routeTiming().departureSet);   // the route editor takes the page's departures
    EXPECT_TRUE(overlayContext().in.ui.weatherAreaSelectNoArea);   // "Map Center" draws its cross
    wiring->FollowClick(click);
    EXPECT_EQ(overlayContext().in.ui.referencePos, click);
    EXPECT_EQ(w->graphPickPosition, click);
    EXPECT_FALSE(wiring->GraphFollowsOwnShip());
    // A pan moves the graph and its cross to the chart's new centre.
    const GeoPoint panned{deg2nrm(12.5), deg2nrm(58.5)};
    wiring->FollowPan(panned);
    EXPECT_EQ(overlayContext().in.ui.referencePos, panned);
    EXPECT_EQ(w->graphPickPosition, panned);

    // "Cursor Pos": a click goes back to "Map Center"; moves feed the grid.
    w->cmbGraphType->setCurrentIndex(2);
    w->cmbGraphTypeChange();
    EXPECT_FALSE(overlayContext().in.ui.weatherAreaSelectNoArea);
    wiring->Readout(click);
    EXPECT_TRUE(w->valuesAtChartCursor);
    wiring->FollowPan(click);   // a pan is no click: "Cursor Pos" stays
    EXPECT_EQ(w->graphType, 2);
    EXPECT_EQ(w->graphPickPosition, panned);
    wiring->FollowClick(click);
    EXPECT_EQ(w->graphType, 0);

    w->cmbGraphType->setCurrentIndex(1);
    w->cmbGraphTypeChange();
    EXPECT_TRUE(wiring->GraphFollowsOwnShip());
    wiring->ResetWeatherGraph();   // a point graph stays as it is
    EXPECT_EQ(w->graphType, 1);
    w->sbtTimeline->click();
    EXPECT_FALSE(wiring->GraphFollowsOwnShip());
    EXPECT_FALSE(routeTiming().departureSet);
    buttons.WeatherExecute(false);
}

}  // namespace
}  // namespace orveld
