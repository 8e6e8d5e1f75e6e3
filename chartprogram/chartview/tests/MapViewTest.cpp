// Chart views on a 1920x1080 fake window: registration with the manager, Init and UnInit, update brackets,
// initial values and options, attached databases and presentations, navigation and transforms, display
// category and colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ChartViewTestSupport.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {
namespace {

using namespace chartviewtest;
using chartengine::EngineClass;

// The view under test is declared last and so destroyed first, before the window and the manager
// it points to. TearDown nevertheless takes the views apart by hand, in an order that does not
// depend on the destructors.
class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // State shared by the whole process is put back first, so that nothing from an earlier
        // test leaks in. The engine version has to follow it, because the property table of a view
        // depends on that version.
        resetChartState();
        ChartEngineVersion = 502;
        home = std::make_unique<ChartHome>(std::vector<std::string>{"TestBase", "World"});
        // The callback is in place before Init, so the lines written during set-up are captured
        // too. They are thrown away at the end, and each test sees only the lines it caused.
        manager.SetOwnerCallback(&OwnerCapture::callback);
        ASSERT_EQ(manager.Init(""), 1);
        ASSERT_EQ(manager.AddBase("TestBase"), 1);
        OwnerCapture::clear();
    }
    void TearDown() override
    {
        // The loop runs over a copy, because RemoveView takes entries out of the very vector that
        // would otherwise be walked. The views leave the manager before the fixture's own view is
        // shut down.
        for (MapView* v : std::vector<MapView*>(manager.views)) manager.RemoveView(v->viewId);
        view.UnInit();
        resetChartState();
    }
    // Init and AddView; the view is usable afterwards.
    void registerView(const TMapViewInitialValues* values = nullptr)
    {
        // The order is fixed: Init creates the engine objects of the view, and AddView then fills
        // them from the manager. The 27 is the id by which RemoveView finds the view later.
        ASSERT_EQ(view.Init(&window, 27), 1);
        ASSERT_EQ(manager.AddView(&view, values), 1);
    }
    [[nodiscard]] int property(int code) const
    {
        // The two odd results keep failures apart: -100 means that the code was not found, -99
        // that its value is no integer.
        com::Variant v;
        return view.GetViewProperty(code, &v) == com::S_OK ? v.toInt32().value_or(-99) : -100;
    }

    // Being the first member it is destroyed last, after the manager and the views that work with
    // its databases.
    std::unique_ptr<ChartHome> home;
    MapManager manager;
    FakeWindow window;
    MapView view{&NotifyCapture::callback};
};

// --- registration ----------------------------------------------------------------------------------------------

TEST_F(MapViewTest, AddViewRunsTheSevenStepsAndAttaches)
{
    TMapViewInitialValues values;
    // A name other than the default "S52" is used on purpose, so that the chosen presentation and
    // the base presentation, which stays "S52", can be told apart below.
    values.presentationName = "C-Map";
    values.displayCategory = 0;
    ASSERT_EQ(view.Init(&window, 27), 1);
    // A null view is turned away with 0, but not silently: the first two lines expected below come
    // from this call and the last two from the successful one.
    EXPECT_EQ(manager.AddView(nullptr, nullptr), 0);
    EXPECT_EQ(manager.AddView(&view, &values), 1);
    EXPECT_EQ(OwnerCapture::lines, (std::vector<std::string>{"<MapManager::AddView> Attaching MapView to MapManager",
                                                              "<MapManager::AddView> InitializeView failed, view not attached.",
                                                              "<MapManager::AddView> Attaching MapView to MapManager",
                                                              "<MapManager::AddView> Completed successfully"}));
    EXPECT_EQ(view.manager, &manager);
    EXPECT_EQ(view.ready, 1);
    // Registration has to close each update bracket it opens. A count left above zero would hold
    // back later redraws.
    EXPECT_EQ(view.updateCount, 0);
    EXPECT_EQ(view.presentation, manager.presentationLibrary);
    ASSERT_TRUE(view.symbolisation);
    EXPECT_EQ(view.symbolisation->GetName(), "C-Map");
    ASSERT_TRUE(view.baseSymbolisation);
    EXPECT_EQ(view.baseSymbolisation->GetName(), "S52");
    EXPECT_EQ(view.presentationName, "C-Map");
    ASSERT_EQ(view.databases.size(), 1u);
    EXPECT_EQ(view.databases[0].name, "TestBase");
    EXPECT_EQ(view.databases[0].levelQueries[2], manager.databases[0].levelQueries[2]);
    EXPECT_NE(view.palette, nullptr);
    // The category 0 from the initial values must arrive in three places: the field itself, the
    // catalogue, which becomes "S52 Base", and property 10.
    EXPECT_EQ(view.displayCategory, 0);
    ASSERT_TRUE(view.drawCatalogue);
    EXPECT_EQ(view.drawCatalogue->Name(), "S52 Base");
    EXPECT_EQ(property(10), 0);
    EXPECT_FALSE(view.piracyShown);
    EXPECT_EQ(manager.views, (std::vector<MapView*>{&view}));
    // The initial state: centre, scale and the flags of the values.
    EXPECT_EQ(view.centreLon, values.centreLon);
    // The test sets no scale, so the 35000 is the default of the initial values.
    EXPECT_EQ(view.scaleValue, 35000.0);
    EXPECT_EQ(view.showDataLimit, 1);
    EXPECT_EQ(view.showScaleBoundaries, 0);
}

TEST_F(MapViewTest, APresentationNotLoadedGivesTheFirstOne)
{
    TMapViewInitialValues values;
    values.presentationName = "Nothing";
    registerView(&values);
    EXPECT_EQ(view.symbolisation, manager.presentations.front().presentation);
}

// The overlay reports itself as initialised, so that registration goes on to ask for its topic id,
// and that call throws from within a step.
struct ThrowingWeather : WeatherOverlayManager {
    bool Initialised() const override { return true; }
    bool IsOverlayVisible() const override { return false; }
    bool IsDrawingSuspended() const override { return false; }
    com::HRESULT GetTopicId(com::Guid*) const override { throw std::runtime_error("weather"); }
    std::shared_ptr<weather::WeatherDrawLayer> GetDrawInterface() const override { return nullptr; }
    com::HRESULT BuildDrawProperties() override { return com::S_OK; }
    WeatherDrawProperties GetDrawProperties() const override { return {}; }
    std::string LoadedWeatherFile() const override { return {}; }
};

TEST_F(MapViewTest, AFailingStepClosesTheBracketAndStillAttaches)
{
    ThrowingWeather weather;
    SetWeatherOverlayInstance(&weather);
    ASSERT_EQ(view.Init(&window, 27), 1);
    // InitializeView is called directly here, without the attaching around it. It reports 1
    // although a step threw, so the result alone does not tell a caller that the later steps were
    // skipped; the ready field does.
    EXPECT_EQ(manager.InitializeView(&view, nullptr), 1);
    EXPECT_EQ(OwnerCapture::lines, (std::vector<std::string>{"<MapManager::InitializeView> Exception (Symbs2View)"}));
    EXPECT_EQ(view.updateCount, 0);   // a view left in an open bracket would never draw again
    EXPECT_EQ(view.ready, 0);
    EXPECT_EQ(view.showScaleBoundaries, 1);   // the later steps ("putstate" would make it 0) did not run
    // The throwing overlay is still installed at this point. The view is attached all the same, so
    // a view in the manager's list is not necessarily a fully set up one.
    EXPECT_EQ(manager.AddView(&view, nullptr), 1);
    EXPECT_EQ(manager.views.size(), 1u);
}

TEST_F(MapViewTest, RemoveViewDetachesTheFirstOfAnId)
{
    // Both views get the id 27, so ids need not be unique. One call to RemoveView detaches just
    // the view that was added first.
    MapView second;
    registerView();
    ASSERT_EQ(second.Init(&window, 27), 1);
    ASSERT_EQ(manager.AddView(&second, nullptr), 1);
    OwnerCapture::clear();
    EXPECT_EQ(manager.RemoveView(27), 1);
    EXPECT_EQ(manager.views, (std::vector<MapView*>{&second}));
    EXPECT_EQ(manager.RemoveView(99), 0);
    EXPECT_EQ(OwnerCapture::lines, (std::vector<std::string>{"<MapManager::RemoveView> Detaching MapView from MapManager",
                                                              "<MapManager::RemoveView> Completed successfully",
                                                              "<MapManager::RemoveView> Detaching MapView from MapManager",
                                                              "<MapManager::RemoveView> MapView with specified ID not found, no views detached."}));
    EXPECT_EQ(view.ready, 1);   // stays set after removal
    // The manager keeps plain pointers, and this view is a local. It has to be detached and shut
    // down before the test returns, or the manager would hold the address of a dead object.
    manager.RemoveView(27);
    second.UnInit();
}

TEST_F(MapViewTest, DatabasesReachRegisteredViewsAndSuspendRedraws)
{
    registerView();
    // A database loaded after registration reaches the view without a new AddView. The same path
    // works backwards: suspending empties the view's list, resuming fills it again, and RemoveBase
    // takes out one entry.
    ASSERT_EQ(manager.AddBase("World"), 1);
    ASSERT_EQ(view.databases.size(), 2u);
    EXPECT_EQ(view.databases[0].name, "TestBase");
    EXPECT_EQ(view.databases[1].name, "World");
    // The state is set by hand to a clean picture, so the dirty mark found afterwards must come
    // from the suspension.
    view.front.state = Scene::kPresented;
    ASSERT_EQ(manager.SuspendDatabases(1), com::S_OK);
    EXPECT_TRUE(view.databases.empty());
    EXPECT_NE(view.front.state & Scene::kDirty, 0u);
    EXPECT_EQ(view.updateCount, 0);
    ASSERT_EQ(manager.ResumeDatabases(), com::S_OK);
    EXPECT_EQ(view.databases.size(), 2u);
    ASSERT_EQ(manager.RemoveBase("World"), 1);
    EXPECT_EQ(view.databases.size(), 1u);
    manager.RedrawViews();
    EXPECT_EQ(view.updateCount, 0);
}

// --- Init and UnInit -----------------------------------------------------------------------------------------

TEST_F(MapViewTest, InitFailsAtEachEngineObjectAndCanStartOver)
{
    struct Case {
        EngineClass refused;
        // The count is kept per class, in the order of creation. With projection 2 the canvas
        // projection is still created and the next one is refused, so the log names GeoProjection.
        int nth;   // the nth object of that class is refused (1-based)
        const char* line;
    };
    const Case cases[] = {
        {EngineClass::Projection, 1, "<MapView::Init> Exception (GeoCanvas.GeoProjection), starting UnInit"},
        {EngineClass::Projection, 2, "<MapView::Init> Exception (GeoProjection), starting UnInit"},
        {EngineClass::Projection, 3, "<MapView::Init> Exception (GeoProjection2), starting UnInit"},
        {EngineClass::Viewport, 1, "<MapView::Init> Exception (Canvas.MapViewport), starting UnInit"},
        {EngineClass::Viewport, 2, "<MapView::Init> Exception (MapViewport), starting UnInit"},
    };
    for (const Case& c : cases) {
        int seen = 0;
        // The hook answers true to allow an object. The counter only moves for the refused class,
        // because the && stops before it otherwise; with nth 2 the calls give true, false and then
        // true again.
        chartengine::setEngineCreateHookForTesting([&](EngineClass k, std::string_view) { return !(k == c.refused && ++seen == c.nth); });
        NotifyCapture::clear();
        // Each case has its own view, so nothing left by one refusal can help or hinder the next.
        MapView v(&NotifyCapture::callback);
        EXPECT_EQ(v.Init(&window, 28), 0) << c.line;
        EXPECT_EQ(NotifyCapture::logTexts(),
                  (std::vector<std::string>{"<MapView::Init> Starting", c.line, "<MapView::UnInit> Starting", "<MapView::UnInit> Completed"}));
        EXPECT_EQ(v.initialised, 0);
        // Objects made before the refused one must go as well: when the second viewport is
        // refused, three projections and one viewport already exist.
        EXPECT_FALSE(v.canvasProjection || v.projection || v.projection2 || v.canvasViewport || v.viewport);
        EXPECT_FALSE(v.pictureLock || v.dangerObjectsLock || v.radarLock);
        // The hook refers to the counter and the case of this round, so it is taken out before
        // they go out of scope. It also has to be gone for the second Init, which must succeed on
        // the same view.
        chartengine::setEngineCreateHookForTesting(nullptr);
        EXPECT_EQ(v.Init(&window, 28), 1);
        EXPECT_TRUE(v.canvasProjection && v.projection && v.projection2 && v.canvasViewport && v.viewport);
        EXPECT_TRUE(v.pictureLock && v.overlayLock && v.catalogueLock && v.radarLock && v.dangerListLock && v.dangerObjectsLock &&
                    v.routeQueueLock && v.routeResultLock);
    }
}

TEST_F(MapViewTest, InitTwiceCreatesNothingAndSetsThePixelDensity)
{
    int created = 0;
    // This hook refuses nothing and only counts; the comma expression adds one and then answers
    // true.
    chartengine::setEngineCreateHookForTesting([&](EngineClass, std::string_view) { return ++created, true; });
    ASSERT_EQ(view.Init(&window, 27), 1);
    const int first = created;
    EXPECT_EQ(view.Init(&window, 27), 1);
    EXPECT_EQ(created, first);
    EXPECT_EQ(NotifyCapture::logTexts().back(), "<MapView::Init> Already Initialized, completed");
    // Without a screen geometry the density comes from the window width: 19200000 / 3238 is
    // 5929.59, which MulDiv rounds to 5930.
    EXPECT_EQ(view.ppmX, 5930);   // MulDiv(1920, 10000, 3238)
    EXPECT_EQ(view.ppmY, 5930);

    MapView withGeometry;
    TMapViewInitialValues geometry;   // 19 inches, 4:3, 1600 pixels across
    ASSERT_EQ(withGeometry.Init(&window, 28, &geometry), 1);
    EXPECT_EQ(withGeometry.ppmX, 4144);
    // The value is not a number, so it passes no ordinary comparison and needs a test of its own.
    // Init still succeeds and falls back to the density taken from the window.
    geometry.screenDiagonal = std::nan("");
    MapView refused;
    ASSERT_EQ(refused.Init(&window, 29, &geometry), 1);
    EXPECT_EQ(refused.ppmX, 5930);   // a geometry that is not finite is not used
}

TEST_F(MapViewTest, IdentityAndReferenceCount)
{
    // The pointer starts with a value that is not null, so that a call which forgot to write it
    // would be noticed.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(view.QueryInterface(IID_IGeoDatabaseQueryFilter, &out), com::S_OK);
    EXPECT_EQ(out, static_cast<chartengine::IGeoDatabaseQueryFilter*>(&view));
    EXPECT_EQ(view.QueryInterface(IID_IUnknown, &out), com::S_OK);
    // The count starts at 0 for a view that nobody asked for, so two successful queries make 2.
    // The failed query that follows adds nothing and sets the pointer to null.
    EXPECT_EQ(view.refCount, 2u);
    EXPECT_EQ(view.QueryInterface(kDefaultTopic, &out), com::E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(view.QueryInterface(IID_IUnknown, nullptr), com::E_POINTER);
    EXPECT_EQ(view.Release(), 1u);
    // Reaching zero must not delete the object: this view is a member of the fixture and is used
    // again in the next lines.
    EXPECT_EQ(view.Release(), 0u);   // the view stays usable
    EXPECT_EQ(view.BeginUpdate(), 0);
    EXPECT_EQ(view.EndUpdate(true), 0);
}

// --- update brackets -------------------------------------------------------------------------------------------

TEST_F(MapViewTest, UpdateBracketsCountMarkAndWakeOnce)
{
    registerView();
    // The events are the test's own: the drawing thread stays out.
    (void)view.SetOption(viewoption::kBackgroundDraw, 0);
    struct FakeRadar : RadarOverlayManager {} radar;
    SetRadarManager3(&radar);
    // The event is a manual one, so it stays signalled until the test resets it. Looking at it
    // does not use up the signal.
    view.wakeEvent = std::make_shared<threads::Event>(threads::EventReset::Manual);
    EXPECT_EQ(view.EndUpdate(false), 1);   // no bracket open

    // With three brackets open, the first EndUpdate already marks the picture dirty, but the
    // drawing thread is woken only when the count gets back to 0. The filter count and the radar
    // flags are checked after that last call.
    for (int i = 0; i < 3; ++i) view.BeginUpdate();
    view.front.state = Scene::kPresented;
    view.filterCount = 5;
    EXPECT_EQ(view.EndUpdate(false), 0);
    EXPECT_NE(view.front.state & Scene::kDirty, 0u);
    EXPECT_FALSE(view.wakeEvent->isSet());
    EXPECT_EQ(view.EndUpdate(false), 0);
    EXPECT_FALSE(view.wakeEvent->isSet());
    EXPECT_EQ(view.EndUpdate(false), 0);
    EXPECT_TRUE(view.wakeEvent->isSet());
    EXPECT_EQ(view.filterCount, 0);
    EXPECT_TRUE(radar.reRenderRequested);
    EXPECT_TRUE(radar.skipNextRedraw);

    // Without redraw: no mark, no wake, also for the outermost bracket.
    view.wakeEvent->reset();
    view.front.state = Scene::kPresented;
    view.BeginUpdate();
    // True means close without redraw. The reset of the event above is needed for this check, as
    // the signal of the last round would still be there.
    view.EndUpdate(true);
    EXPECT_EQ(view.front.state, Scene::kPresented);
    EXPECT_FALSE(view.wakeEvent->isSet());

    // Suspended with reason 3: nothing; reason 2 with the own ship inside the main view: nothing; outside:
    // reason 1 and a redraw.
    manager.suspendReason = 3;
    view.Redraw();
    EXPECT_FALSE(view.wakeEvent->isSet());
    manager.suspendReason = 2;
    {
        // Under the lock SetOwnShip writes it under: a drawing pass may read it.
        std::lock_guard lock(view.ownShipLock);
        // The view centre lies inside the window by definition, so this is the plainest position
        // for which a suspended view has nothing to do.
        view.ownShipPosition = {view.centreLon, view.centreLat};
        view.ownShipValid = true;
    }
    view.Redraw();
    EXPECT_FALSE(view.wakeEvent->isSet());
    EXPECT_EQ(manager.suspendReason, 2);
    {
        std::lock_guard lock(view.ownShipLock);
        // At the default scale of 35000 the window covers only a few kilometres, so 40 degrees
        // further east is far outside it.
        view.ownShipPosition = {view.centreLon + deg2nrm(40.0), view.centreLat};
    }
    view.Redraw();
    EXPECT_TRUE(view.wakeEvent->isSet());
    // The redraw changes the reason from 2 to 1, so the manager's state is altered by a view. It
    // is set back to 0 below, to let the fixture shut down without a suspension.
    EXPECT_EQ(manager.suspendReason, 1);
    manager.suspendReason = 0;
}

// --- initial values, options, properties ---------------------------------------------------------------------

TEST_F(MapViewTest, InitialValuesAndDefaults)
{
    const TMapViewInitialValues v;
    EXPECT_EQ(v.centreLon, 126982895);
    EXPECT_EQ(v.centreLat, 705032403);
    EXPECT_EQ(v.settings.shallowContour, 2.0f);
    EXPECT_EQ(v.settings.value31, 5.0f);
    EXPECT_EQ(v.settings.value8, 0);
    EXPECT_EQ(v.presentationName, "S52");
    TMapViewSettings s;
    MapView::GetDefaultInitialValues(s);
    EXPECT_EQ(s.safetyContour, 10.0f);
    EXPECT_EQ(s.value10, 2);
    EXPECT_EQ(s.dateFrom, 2.0);
    EXPECT_EQ(s.dateTo, 401769.0);
    EXPECT_EQ(s.value99, 1);
    EXPECT_EQ(s.value100, 0);
    // A 4:3 screen has a diagonal of 5 in the same units, so 19 inches give a width of 19 x 4 / 5
    // = 15.2 inches or 0.386 m, and 1600 pixels over that are 4144 to the metre. Input that is
    // zero, negative or infinite gives 0 rather than an error.
    EXPECT_EQ(MapView::PixelsPerMetre(19.0, 4.0, 3.0, 1600), 4144);
    EXPECT_EQ(MapView::PixelsPerMetre(0.0, 4.0, 3.0, 1600), 0);
    EXPECT_EQ(MapView::PixelsPerMetre(19.0, -4.0, 3.0, 1600), 0);
    EXPECT_EQ(MapView::PixelsPerMetre(INFINITY, 4.0, 3.0, 1600), 0);
}

TEST_F(MapViewTest, PropertyTableOrderAndEngineVersion)
{
    ASSERT_EQ(view.Init(&window, 27), 1);
    // The codes stand in the order in which they are first written, not in rising order. A change
    // in the order of writing breaks this test even when the values stay the same.
    const std::vector<std::int32_t> settingsOrder = {0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                                     24, 26, 27, 37, 39, 40, 31, 34, 41, 49, 60, 5,  54, 55, 64, 43, 62, 66, 74, 75, 44, 46,
                                                     50, 51, 52, 57, 58, 65, 76, 77, 78, 79, 42, 72, 81, 82, 83, 84, 86, 88, 87, 92, 99, 100};
    std::vector<std::int32_t> expected = settingsOrder;
    // The settings come first and the codes written on their own follow. 101 and 102 head this
    // second group, but only with the newer engine version, as the second view shows.
    for (std::int32_t c : {101, 102, 13, 63, 69, 70, 71, 85, 80, 90, 91, 25, 32, 33}) expected.push_back(c);
    EXPECT_EQ(view.properties.codes, expected);

    // The version is read when a view is initialised. Changing it now affects the view created
    // next and leaves the table of the first one as it is.
    ChartEngineVersion = 500;
    MapView old;
    ASSERT_EQ(old.Init(&window, 28), 1);
    EXPECT_EQ(std::count(old.properties.codes.begin(), old.properties.codes.end(), 101), 0);
    EXPECT_EQ(std::count(old.properties.codes.begin(), old.properties.codes.end(), 102), 0);

    // Writing a code twice keeps one entry with the later value; an unknown code reads as 1.
    const auto count = view.properties.count;
    EXPECT_EQ(view.SetViewProperty(10, com::Variant::fromInt32(1)), com::S_OK);
    EXPECT_EQ(view.SetViewProperty(10, com::Variant::fromInt32(3)), com::S_OK);
    EXPECT_EQ(view.properties.count, count);
    EXPECT_EQ(property(10), 3);
    // The variant starts with a 7 so that the check for emptiness proves something: a failed read
    // clears the result and does not leave the old value in it.
    com::Variant v = com::Variant::fromInt32(7);
    EXPECT_EQ(view.GetViewProperty(999, &v), com::S_FALSE);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(view.GetViewProperty(10, nullptr), com::E_INVALIDARG);
    // Writing a code that is not in the table is allowed and puts it at the end, whereas reading
    // it before gave S_FALSE.
    EXPECT_EQ(view.SetViewProperty(999, com::Variant::fromDouble(1.5)), com::S_OK);
    EXPECT_EQ(view.properties.codes.back(), 999);
    view.SetDrawProperty(5, com::Variant::fromInt32(1));
    EXPECT_EQ(view.drawProperties.count, 1u);
}

TEST_F(MapViewTest, OptionsTable)
{
    registerView();
    struct Case {
        std::int32_t code;
        std::int32_t value;
        com::HRESULT result;
        bool clearsDangerObjects;
    };
    // The rows run on one view and their effects add up. Option 9 is given 0 and later 500, option
    // 8 first 0 and then 600, and the fields checked after the loop hold the last values. Option
    // 21 takes 0 but neither 360 nor -1.
    const Case cases[] = {{21, 360, com::E_INVALIDARG, false}, {21, -1, com::E_INVALIDARG, false}, {21, 0, com::S_OK, true},
                          {47, 45, com::S_OK, true},           {9, 0, com::S_OK, false},          {9, 500, com::S_OK, true},
                          {8, 0, com::S_OK, true},             {8, 600, com::S_OK, true},         {46, 12, com::S_OK, false},
                          {48, 2, com::S_OK, true},            {12, 1, com::E_INVALIDARG, false}, {7, 0, com::S_OK, true}};
    for (const Case& c : cases) {
        // Every row needs a list with an entry and a clean picture to start from. With an empty
        // list there would be nothing to clear, and the dirty mark could not show whether the
        // option cleared it.
        view.dangerObjects = {TDatabaseDangerObjects{"TestBase", {}}};
        view.front.state = Scene::kPresented;
        EXPECT_EQ(view.SetOption(c.code, c.value), c.result) << c.code << "=" << c.value;
        EXPECT_EQ(view.dangerObjects.empty(), c.clearsDangerObjects) << c.code << "=" << c.value;
        // Emptying a list that held entries redraws the view.
        EXPECT_EQ((view.front.state & Scene::kDirty) != 0, c.clearsDangerObjects) << c.code;
    }
    EXPECT_EQ(view.sectorHalfAngle, 45.0);
    EXPECT_EQ(view.dangerSearch.interval, 500);
    EXPECT_EQ(view.dangerSearch.timeSpan, 600.0);
    EXPECT_EQ(view.shipHeight, 12);
    EXPECT_EQ(view.dangerShow, 2);

    // Option 7 starts the danger-search worker and stops it again; the values stay.
    EXPECT_EQ(view.SetOption(7, 1), com::S_OK);
    // The option acts at once: the worker exists as soon as the call returns, and is gone again
    // after the call with 0.
    EXPECT_TRUE(view.dangerSearch.HasThread());
    EXPECT_EQ(view.SetOption(7, 0), com::S_OK);
    EXPECT_FALSE(view.dangerSearch.HasThread());
    EXPECT_EQ(view.dangerSearch.interval, 500);
    EXPECT_EQ(view.SetOption(11, 1), com::S_OK);   // the drawing thread comes with the drawing
}

TEST_F(MapViewTest, SymbolSetSwitchAndScreenGeometry)
{
    ASSERT_EQ(view.Init(&window, 27), 1);
    // Init alone is not enough for a screen geometry; the view has to be attached to a manager
    // first.
    EXPECT_FALSE(view.SetScreenGeometry(19.0, 4.0, 3.0, 1600, 1200));   // not attached yet
    ASSERT_EQ(manager.AddView(&view, nullptr), 1);
    // Writing property 5 must reach the presentation as well as the table: 1 selects the set
    // "Simpsym" and 0 selects "Fullsym".
    EXPECT_EQ(view.PutViewProperty(5, com::Variant::fromInt32(1)), com::S_OK);
    EXPECT_EQ(view.symbolisation->GetSymbolSet(), "Simpsym");
    EXPECT_EQ(view.PutViewProperty(5, com::Variant::fromInt32(0)), com::S_OK);
    EXPECT_EQ(view.symbolisation->GetSymbolSet(), "Fullsym");
    EXPECT_EQ(property(5), 0);

    EXPECT_TRUE(view.SetScreenGeometry(19.0, 4.0, 3.0, 1600, 1200));
    EXPECT_EQ(view.ppmX, 4144);
    EXPECT_EQ(view.ppmY, 4144);
    // Each row spoils a single argument and leaves the others usable. The density must still be
    // 4144 afterwards, so the arguments are judged before anything is written.
    for (const auto& bad : std::vector<std::array<double, 5>>{{0, 4, 3, 1600, 1200}, {-19, 4, 3, 1600, 1200}, {19, 0, 3, 1600, 1200},
                                                              {19, 4, 3, 0, 1200},   {19, 4, 3, 1600, 0},      {NAN, 4, 3, 1600, 1200}}) {
        EXPECT_FALSE(view.SetScreenGeometry(bad[0], bad[1], bad[2], static_cast<int>(bad[3]), static_cast<int>(bad[4])));
        EXPECT_EQ(view.ppmX, 4144);
    }
}

TEST_F(MapViewTest, PutStateClampsTheScale)
{
    registerView();
    TMapViewInitialValues values;
    values.scale = 0.5;
    // Success is 0 here and a null pointer gives 1, the opposite of Init and AddView, where 1 is
    // success.
    EXPECT_EQ(view.PutState(&values), 0);
    EXPECT_EQ(view.scaleValue, 25.0);   // 1.0, then the view's smallest scale
    values.scale = 7e8;
    values.centreLat = 0;
    view.PutState(&values);
    // Only an upper bound is checked. The limit is 500000000, but the size of the window may force
    // the scale further down.
    EXPECT_LE(view.scaleValue, 500000000.0);
    values.scale = NAN;
    // The scale already in force is remembered, because a scale that is not a number must leave it
    // alone while the call itself goes through.
    const double before = view.scaleValue;
    view.PutState(&values);
    EXPECT_EQ(view.scaleValue, before);
    EXPECT_EQ(view.PutState(nullptr), 1);
}

// --- databases and engine objects ------------------------------------------------------------------------------

TMapGeoDatabase recordNamed(const MapManager& m, const std::string& name)
{
    // The copy keeps the engine objects of a loaded database and changes only the name. A record
    // with nothing but a name would be refused, as the end of the order test shows.
    TMapGeoDatabase r = m.databases.front();
    r.name = name;
    return r;
}

std::vector<std::string> viewDatabaseNames(const MapView& v)
{
    std::vector<std::string> out;
    for (const auto& d : v.databases) out.push_back(d.name);
    return out;
}

TEST_F(MapViewTest, AttachedDatabasesKeepTheirOrder)
{
    registerView();
    // The list is emptied directly, so that only the names attached below take part in the order.
    view.databases.clear();
    for (const char* n : {"A", "World", "B", "JeppesenPRIMAR", "Professional+"}) ASSERT_EQ(view.AttachDatabase(recordNamed(manager, n)), com::S_OK);
    // New names go to the front and three known ones have fixed places at the end. A gives A;
    // World goes behind it; B goes before A; the fourth name goes last, and the fifth is put
    // between World and that one.
    EXPECT_EQ(viewDatabaseNames(view), (std::vector<std::string>{"B", "A", "World", "Professional+", "JeppesenPRIMAR"}));
    ASSERT_EQ(view.AttachDatabase(recordNamed(manager, "A")), com::S_OK);   // moves to the front
    EXPECT_EQ(viewDatabaseNames(view), (std::vector<std::string>{"A", "B", "World", "Professional+", "JeppesenPRIMAR"}));
    EXPECT_EQ(view.DetachDatabase(recordNamed(manager, "X")), com::E_FAIL);
    // Detaching a name that is not there fails, but the bracket opened for it must be closed on
    // that path too.
    EXPECT_EQ(view.updateCount, 0);
    EXPECT_EQ(view.DetachDatabase(recordNamed(manager, "B")), com::S_OK);
    TMapGeoDatabase empty;
    empty.name = "E";
    EXPECT_EQ(view.AttachDatabase(empty), com::E_INVALIDARG);
}

TEST_F(MapViewTest, EngineObjectsByCode)
{
    registerView();
    auto s52 = manager.presentations[1].presentation;
    // The size is taken before the first call, not between the two. Registration already made an
    // entry for this topic, so even the first call replaces an entry rather than adding one.
    const auto before = view.symbolisations.size();
    ASSERT_EQ(view.PutEngineObject(engineobject::kSymbolisation, EngineObject(s52)), com::S_OK);
    ASSERT_EQ(view.PutEngineObject(engineobject::kSymbolisation, EngineObject(s52)), com::S_OK);
    EXPECT_EQ(view.symbolisations.size(), before);   // one entry per topic
    EXPECT_EQ(view.symbolisations.back().symbolisation, s52);
    // The code and the kind of object must agree: a presentation library is no symbolisation and
    // is refused.
    EXPECT_EQ(view.PutEngineObject(engineobject::kSymbolisation, EngineObject(manager.presentationLibrary)), com::E_INVALIDARG);
    EXPECT_EQ(view.PutEngineObject(7, EngineObject()), com::E_INVALIDARG);
    EXPECT_EQ(view.GetEngineObject(4, nullptr), com::E_POINTER);

    int made = 0;
    struct Catalogue : ChartCatalogueObject {
        com::HRESULT Draw(QPainter*, const chartengine::GeoProjection*, const chartengine::GeoViewport*, int, int, int, int,
                          std::uint32_t, std::uint32_t, std::uint32_t) override
        {
            return com::S_OK;
        }
    };
    // The factory counts its calls to show that the catalogue is made on the first request and
    // then kept. The second request must return the same object without calling the factory again.
    SetChartCatalogueFactory([&made] {
        ++made;
        return std::make_shared<Catalogue>();
    });
    EngineObject first, second;
    EXPECT_EQ(view.GetEngineObject(engineobject::kChartCatalogue, &first), com::S_OK);
    EXPECT_EQ(view.GetEngineObject(engineobject::kChartCatalogue, &second), com::S_OK);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(std::get<std::shared_ptr<ChartCatalogueObject>>(first), std::get<std::shared_ptr<ChartCatalogueObject>>(second));
    EngineObject none;
    // The drawing thread's projection exists while the thread runs.
    (void)view.SetOption(viewoption::kBackgroundDraw, 0);
    // The thread was stopped just above, so the projection it owned is gone. The result stays in
    // its empty alternative, and the canvas viewport, which belongs to the view, can still be had.
    EXPECT_EQ(view.GetEngineObject(engineobject::kDrawingProjection, &none), com::E_NOINTERFACE);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(none));
    EXPECT_EQ(view.GetEngineObject(engineobject::kCanvasViewport, &none), com::S_OK);
}

TEST_F(MapViewTest, PaletteCodesAndColourMap)
{
    registerView();
    const ChartPalette palette = manager.presentations[0].palette;
    struct Case {
        int type;
        int code;
    };
    // Several types share one code: 1 and 3 both give 3, while 2, 4 and 7 give 4. The code, not
    // the type passed in, is what the field and property 85 keep.
    for (const Case& c : {Case{0, 0}, Case{1, 3}, Case{2, 4}, Case{3, 3}, Case{4, 4}, Case{7, 4}}) {
        ASSERT_EQ(view.SetPalette(palette, c.type), com::S_OK);
        EXPECT_EQ(view.paletteCode, c.code) << c.type;
        EXPECT_EQ(property(85), c.code) << c.type;
        EXPECT_NE(view.palette, palette);   // a copy
        EXPECT_EQ(*view.palette, *palette);
    }
    EXPECT_EQ(view.SetPalette(nullptr, 0), com::E_INVALIDARG);

    auto base = com::makeComObject<chartengine::Presentation>(kDefaultTopic, "S52", 3779.5, 3779.5);
    // The length of the map follows the base presentation that supplies the indexes, here 300.
    std::vector<std::uint16_t> indexes(300, 7);
    (void)base->SetPaletteIndexes(300, indexes.data());
    ASSERT_EQ(view.PutEngineObject(engineobject::kBaseSymbolisation, EngineObject(base)), com::S_OK);
    EXPECT_EQ(view.colourMap.size(), 300u);
    // A base presentation without indexes must not leave the 300 old entries behind. It gives a
    // map of 1024 entries in which each colour stands for itself, as the last entry shows.
    auto plain = com::makeComObject<chartengine::Presentation>(kDefaultTopic, "S52", 3779.5, 3779.5);
    ASSERT_EQ(view.PutEngineObject(engineobject::kBaseSymbolisation, EngineObject(plain)), com::S_OK);
    ASSERT_EQ(view.colourMap.size(), 1024u);
    EXPECT_EQ(view.colourMap[1023], 1023);
}

// --- navigation and transforms ---------------------------------------------------------------------------------

TEST_F(MapViewTest, ViewStateLimits)
{
    registerView();
    const std::int32_t lon = view.centreLon, lat = view.centreLat;
    view.front.state = Scene::kPresented;
    // Setting the state a view already has is a success, but it must not cost a redraw.
    EXPECT_EQ(view.SetViewState(view.scaleValue, lon, lat, view.rotation, view.dataScale), com::S_OK);
    EXPECT_EQ(view.front.state, Scene::kPresented);   // nothing changed: no bracket

    struct Case {
        double scale;
        double rotation;
        std::uint32_t dataScale;
        double wantScale;
        double wantRotation;
        std::uint32_t wantDataScale;
    };
    // The data scale is capped at 20000000, and a display scale of 25000000 or more brings it to
    // that value whatever was asked, 0 or 5. A rotation of -90 becomes 270, and 12345.9 loses its
    // fraction instead of being rounded.
    const Case cases[] = {{50000, 0, 30000000, 50000, 0, 20000000}, {25000000, 0, 0, 25000000, 0, 20000000},
                          {0.4, 0, 0, 25, 0, 0},                     {50000, -90, 0, 50000, 270, 0},
                          {8e8, 10, 5, 5e8, 10, 20000000},            {12345.9, 359.5, 0, 12345, 359.5, 0}};
    for (const Case& c : cases) {
        view.centreLat = 0;
        ASSERT_EQ(view.SetViewState(c.scale, lon, 0, c.rotation, c.dataScale), com::S_OK) << c.scale;
        EXPECT_LE(view.scaleValue, c.wantScale) << c.scale;
        // Above this scale the limit set by the window may lie below the wanted value, so for 8e8
        // only the upper bound can be checked.
        if (c.scale <= 25000000) {
            EXPECT_EQ(view.scaleValue, c.wantScale) << c.scale;
        }
        // The whole-number copy of the scale has to follow the floating one through all the
        // clamping, or the two would describe different views.
        EXPECT_EQ(view.scale, static_cast<std::uint32_t>(view.scaleValue));
        EXPECT_EQ(view.rotation, c.wantRotation) << c.scale;
        EXPECT_EQ(view.dataScale, c.wantDataScale) << c.scale;
    }
    EXPECT_EQ(view.SetViewState(NAN, lon, lat, 0, 0), com::E_INVALIDARG);
    EXPECT_EQ(view.SetViewState(50000, lon, lat, INFINITY, 0), com::E_INVALIDARG);
    EXPECT_EQ(view.SetViewState(-INFINITY, lon, lat, 0, 0), com::E_INVALIDARG);
    // The best-scale request without a chart keeps the scale.
    ASSERT_EQ(view.SetViewState(40000, lon, lat, 0, 0), com::S_OK);
    // DBL_MAX is a finite number, so it gets past the refusal of infinite values. It has to be
    // recognised as a request before the clamping, which would otherwise turn it into a scale near
    // the upper limit.
    ASSERT_EQ(view.SetViewState(DBL_MAX, lon, lat, 0, 0), com::S_OK);
    EXPECT_EQ(view.scaleValue, 40000);

    // The accepted range is not symmetric: -360 is allowed and becomes 0, but 360 is refused. A
    // caller that adds up turns has to wrap the sum first.
    EXPECT_FALSE(view.SetRotation(360.0));
    EXPECT_FALSE(view.SetRotation(-360.5));
    EXPECT_TRUE(view.SetRotation(-360.0));
    EXPECT_EQ(view.rotation, 0.0);
    EXPECT_FALSE(view.SetCenter(nullptr));
    const GeoPoint same{view.centreLon, view.centreLat};
    // False does not mean an error here. It also reports that the centre was already in this place
    // and nothing was changed.
    EXPECT_FALSE(view.SetCenter(&same));
    const GeoPoint other{same.x + 1000, same.y};
    EXPECT_TRUE(view.SetCenter(&other));
    EXPECT_TRUE(view.SetScale(75000, 0));
    EXPECT_EQ(view.GetScale(), 75000.0);
    double s = 0;
    std::int32_t x = 0, y = 0;
    // A caller may pass null for the parts it does not want, here the last two.
    view.GetViewState(&s, &x, &y, nullptr, nullptr);
    EXPECT_EQ(s, 75000.0);
    EXPECT_EQ(x, other.x);

    MapView unused;
    EXPECT_EQ(unused.GetScale(), 0.0);
    EXPECT_FALSE(unused.SetScale(5000, 0));
}

TEST_F(MapViewTest, OneEquatorLengthAtMostAcrossTheWindow)
{
    registerView();
    // At this scale the 1080 pixels, about 0.18 m, would cover some 73000 km, far more than the
    // equator's 40075 km. The scale has to come down to roughly 220 million, and the centre is
    // moved from 50 degrees to the equator.
    ASSERT_EQ(view.SetViewState(400000000.0, 0, deg2nrm(50.0), 0, 0), com::S_OK);
    EXPECT_EQ(view.centreLat, 0);
    const double shortSideMetres = 1080.0 / view.ppmX;
    EXPECT_LE(view.scaleValue * shortSideMetres, kEquatorLengthM);
    // The lower bound matters as much as the upper one: it shows that the scale is cut to the
    // limit and not much further than needed.
    EXPECT_GT(view.scaleValue * shortSideMetres, kEquatorLengthM * 0.999);
}

TEST_F(MapViewTest, TheVisibleAreaStaysInsideEightyOneDegrees)
{
    registerView();
    // The centre itself is within the limit, but the upper edge of the window would lie beyond 81
    // degrees. The view is kept at its scale and moved south until the edge fits, with 0.01
    // degrees left for rounding.
    ASSERT_EQ(view.SetViewState(5000000.0, 0, deg2nrm(80.0), 0, 0), com::S_OK);
    chartengine::GeoRect visible;
    ASSERT_TRUE(view.GetVisibleGeoRect(&visible));
    EXPECT_LE(nrm2deg(visible.lat2), 81.01);
    EXPECT_LT(view.centreLat, deg2nrm(80.0));
    // The same limit is checked at the other end: in the south it is the lower edge that counts,
    // so the smaller latitude is read.
    ASSERT_EQ(view.SetViewState(5000000.0, 0, deg2nrm(-79.0), 0, 0), com::S_OK);
    ASSERT_TRUE(view.GetVisibleGeoRect(&visible));
    EXPECT_GE(nrm2deg(visible.lat1), -81.01);
    // A latitude the projection cannot take ends the search without harm.
    ASSERT_EQ(view.SetViewState(5000000.0, 0, deg2nrm(89.0), 0, 0), com::S_OK);
    EXPECT_LE(view.centreLat, deg2nrm(89.0));
}

TEST_F(MapViewTest, ScreenAndGeographicPositionsRoundTripWithinAPixel)
{
    registerView();
    const std::int32_t lon = deg2nrm(-1.2), lat = deg2nrm(50.8);
    for (const double scale : {2000.0, 50000.0, 1000000.0, 20000000.0}) {
        for (const double rotation : {0.0, 30.0, 145.5, 270.0}) {
            ASSERT_EQ(view.SetViewState(scale, lon, lat, rotation, 0), com::S_OK);
            view.ApplyViewLimits(true);   // the canvas follows the state (as when a picture is presented)
            // The grid has five positions each way and includes the corners and edges of the
            // window, where errors of rotation are largest.
            for (int px = 0; px <= 1920; px += 480)
                for (int py = 0; py <= 1080; py += 270) {
                    std::int32_t glat = 0, glon = 0, sx = 0, sy = 0;
                    // Mind the order: these two methods take latitude before longitude, while a
                    // GeoPoint is written with longitude first.
                    ASSERT_EQ(view.ScreenToGeo(px, py, &glat, &glon), com::S_OK);
                    ASSERT_EQ(view.GeoToScreen(glat, glon, &sx, &sy), com::S_OK);
                    // An exact match cannot be expected, because both directions deliver whole
                    // numbers and each rounds once.
                    EXPECT_LE(std::abs(sx - px), 1) << scale << " " << rotation << " " << px << "," << py;
                    EXPECT_LE(std::abs(sy - py), 1) << scale << " " << rotation << " " << px << "," << py;
                }
            // The view centre is the window centre.
            std::int32_t cx = 0, cy = 0;
            ASSERT_EQ(view.GeoToScreen(view.centreLat, view.centreLon, &cx, &cy), com::S_OK);
            EXPECT_EQ(cx, 960);
            EXPECT_EQ(cy, 540);
        }
    }
    // North is up without rotation; with 90 degrees the chart's east points up.
    ASSERT_EQ(view.SetViewState(50000, lon, lat, 0, 0), com::S_OK);
    view.ApplyViewLimits(true);
    std::int32_t x = 0, y = 0;
    ASSERT_EQ(view.GeoToScreen(lat + deg2nrm(0.01), lon, &x, &y), com::S_OK);
    EXPECT_EQ(x, 960);
    // Window rows are counted downwards, so a place further north has the smaller y.
    EXPECT_LT(y, 540);

    std::int32_t a = 0, b = 0;
    EXPECT_EQ(view.ScreenToGeo(0, 0, nullptr, &b), com::E_POINTER);
    EXPECT_EQ(view.GeoToScreen(0, 0, &a, nullptr), com::E_POINTER);
    MapView noWindow;
    // With Init done but no window, the projections exist and only the client area is missing. The
    // conversions then give S_FALSE, not an error, and the rectangle passed in keeps its old
    // contents.
    ASSERT_EQ(noWindow.Init(nullptr, 29), 1);
    EXPECT_EQ(noWindow.ScreenToGeo(0, 0, &a, &b), com::S_FALSE);
    EXPECT_EQ(noWindow.GeoToScreen(0, 0, &a, &b), com::S_FALSE);
    chartengine::GeoRect r{1, 2, 3, 4};
    EXPECT_FALSE(noWindow.ScreenRectToGeo({0, 0, 10, 10}, &r));
    EXPECT_EQ(r, (chartengine::GeoRect{1, 2, 3, 4}));
    EXPECT_EQ(noWindow.ZoomToGeoRect(50, 1, 51, 2, true), com::OLE_E_BLANK);
    noWindow.UnInit();
    // Without Init there is no projection at all, and that is reported differently from a missing
    // window: E_NOINTERFACE instead of S_FALSE.
    MapView noProjection;
    EXPECT_EQ(noProjection.ScreenToGeo(0, 0, &a, &b), com::E_NOINTERFACE);
}

TEST_F(MapViewTest, ZoomToARealCellShowsAllOfIt)
{
    registerView();
    const auto cell = manager.databases.front().drawDatabase->CellByName("GB5X01NW");
    ASSERT_TRUE(cell.has_value());
    const auto& e = cell->extent;
    // Through the view, which writes its state under the picture lock: a pass may be drawing.
    ASSERT_TRUE(view.SetRotation(0));
    // The corners go in as degrees with latitude first, although the extent holds whole-number
    // units, hence the conversion of all four values.
    ASSERT_EQ(view.ZoomToGeoRect(nrm2deg(e.lat1), nrm2deg(e.lon1), nrm2deg(e.lat2), nrm2deg(e.lon2), true), com::S_OK);
    chartengine::GeoRect visible;
    ASSERT_TRUE(view.GetVisibleGeoRect(&visible));
    for (const GeoPoint corner : {GeoPoint{e.lon1, e.lat1}, GeoPoint{e.lon2, e.lat2}, GeoPoint{e.lon1, e.lat2}, GeoPoint{e.lon2, e.lat1}})
        EXPECT_TRUE(visible.contains(corner));
    // Fitted, not merely zoomed far out: the cell takes most of the shorter side.
    const double heightShare = (static_cast<double>(e.lat2) - e.lat1) / (static_cast<double>(visible.lat2) - visible.lat1);
    // One side is turned into a double before the subtraction, so that the difference of two large
    // whole numbers cannot overflow.
    const double widthShare = (static_cast<double>(e.lon2) - e.lon1) / (static_cast<double>(visible.lon2) - visible.lon1);
    // The larger side with a quarter's margin fills the window's shorter side (1080 of 1920 pixels across).
    EXPECT_GT(std::max(heightShare, widthShare), 0.4);
    // The middle is found by adding half the difference to one corner. Adding the two corners
    // first could exceed the range of the integer type.
    EXPECT_TRUE(view.IsGeoPointVisible({e.lon1 + (e.lon2 - e.lon1) / 2, e.lat1 + (e.lat2 - e.lat1) / 2}));

    // Two equal corners inside the window leave the view unchanged; outside they centre it.
    const double scale = view.scaleValue;
    const std::int32_t lon = view.centreLon;
    ASSERT_EQ(view.ZoomToGeoRect(nrm2deg(view.centreLat), nrm2deg(lon), nrm2deg(view.centreLat), nrm2deg(lon), false), com::S_OK);
    EXPECT_EQ(view.centreLon, lon);
    EXPECT_EQ(view.scaleValue, scale);
    // Two equal corners have no size to fit, so no scale can be worked out from them. The view
    // only moves there and keeps its scale.
    ASSERT_EQ(view.ZoomToGeoRect(10.0, 20.0, 10.0, 20.0, true), com::S_OK);
    EXPECT_EQ(view.centreLon, deg2nrm(20.0));
    EXPECT_EQ(view.scaleValue, scale);
    // A window without width cannot be fitted to anything. The call still succeeds, but the centre
    // from the step before must stay.
    window.size = {0, 1080};
    EXPECT_EQ(view.ZoomToGeoRect(50, 1, 51, 2, true), com::S_OK);
    EXPECT_EQ(view.centreLon, deg2nrm(20.0));
}

TEST_F(MapViewTest, CentredClientRectAndScreenRectangles)
{
    WinRect device;
    QPoint half;
    MapView::CentredClientRect({0, 0, 1920, 1080}, &device, &half);
    EXPECT_EQ(device, (WinRect{-960, -540, 960, 540}));
    EXPECT_EQ(half, QPoint(960, 540));
    // An odd size cannot be split evenly. With 101 pixels the left side gets 51 and the right side
    // 50, so the width stays 101 and the extra pixel falls on the left; in height it falls on the
    // top.
    MapView::CentredClientRect({0, 0, 101, 51}, &device, &half);
    EXPECT_EQ(device, (WinRect{-51, -26, 50, 25}));

    registerView();
    view.ApplyViewLimits(true);
    chartengine::GeoRect whole, visible;
    // The rectangle of the whole window and the visible area are worked out by two different
    // methods, which have to agree apart from rounding.
    ASSERT_TRUE(view.ScreenRectToGeo({0, 0, 1920, 1080}, &whole));
    ASSERT_TRUE(view.GetVisibleGeoRect(&visible));
    EXPECT_NEAR(whole.lat1, visible.lat1, deg2nrm(0.0001));
    EXPECT_NEAR(whole.lon2, visible.lon2, deg2nrm(0.0001));
    EXPECT_TRUE(whole.contains({view.centreLon, view.centreLat}));
}

// --- display category, overrides and colours ------------------------------------------------------------------

TEST_F(MapViewTest, DisplayCategoryAndPresentationChoice)
{
    registerView();
    // Values outside 0 to 2 are brought to the nearest end, and the call still reports success: 5
    // becomes 2 and -1 becomes 0. The catalogue has to change along with the field.
    EXPECT_TRUE(view.SetDisplayCategory(5));
    EXPECT_EQ(view.displayCategory, 2);
    EXPECT_TRUE(view.SetDisplayCategory(-1));
    EXPECT_EQ(view.displayCategory, 0);
    EXPECT_EQ(view.drawCatalogue->Name(), "S52 Base");
    EXPECT_TRUE(view.UseS52Presentation(false));
    EXPECT_EQ(view.symbolisation->GetName(), "C-Map");
    EXPECT_EQ(view.presentationName, "C-Map");
    EXPECT_TRUE(view.UseS52Presentation(true));
    EXPECT_EQ(view.symbolisation->GetName(), "S52");

    ClassOverrideTable table;
    // An entry of -1 hides the class. The overrides get a catalogue of their own, named after the
    // view's id 27, so the "S52 Base" catalogue is not altered.
    ClassOverrideEntry(table, 22) = -1;   // CBLSUB
    view.SetClassOverrides(&table);
    EXPECT_EQ(view.drawCatalogue->Name(), "Pradu Current 27");
    EXPECT_FALSE(view.drawCatalogue->IsClassDrawn(22));
    view.SetClassOverrides(nullptr);   // nothing

    MapView unused;
    // A view that was never attached refuses all three settings instead of keeping them for later.
    EXPECT_FALSE(unused.SetDisplayCategory(1));
    EXPECT_FALSE(unused.UseS52Presentation(true));
    EXPECT_FALSE(unused.SetColourScheme(1));
}

TEST_F(MapViewTest, ClassOverrideMerge)
{
    ClassOverrideTable table;
    ClassOverrideEntry(table, 75) = -1;
    ClassOverrideEntry(table, 86) = 1;
    ClassOverrideEntry(table, 159) = -1;
    view.classOverrides = table;
    std::map<std::uint32_t, std::int32_t> target{{75, 3}, {42, 1}};
    const std::map<std::uint32_t, std::int32_t> source{{42, 8}, {75, 2}, {86, 7}, {159, 2}};
    // Class 75 has -1 and leaves the target. Class 86 has 1 and is taken from the source with its
    // 7. Class 159 has -1 and is not brought in. Class 42 has no override, so the target keeps its
    // own 1 and the source's 8 is ignored.
    EXPECT_EQ(view.ApplyClassOverrides(&target, &source), 0);
    EXPECT_EQ(target, (std::map<std::uint32_t, std::int32_t>{{42, 1}, {86, 7}}));
    EXPECT_EQ(view.ApplyClassOverrides(nullptr, &source), 1);
}

TEST_F(MapViewTest, ColourSchemesGiveTheEnginesColourTables)
{
    registerView();
    // The fake radar lives in this test only: no drawing pass may reach it afterwards.
    (void)view.SetOption(viewoption::kBackgroundDraw, 0);
    struct FakeRadar : RadarOverlayManager {
        int applied = 0;
        void ApplyEchoColour() override { ++applied; }
    } radar;
    SetRadarManager3(&radar);
    const std::pair<int, chartengine::PaletteType> schemes[] = {
        {0, chartengine::PaletteType::DayBright}, {1, chartengine::PaletteType::Dusk}, {2, chartengine::PaletteType::Night}};
    for (const auto& [scheme, type] : schemes) {
        ASSERT_TRUE(view.SetColourScheme(scheme));
        EXPECT_EQ(manager.paletteType, static_cast<int>(type));
        EXPECT_EQ(view.paletteType, static_cast<int>(type));
        // The table holds 63 colour tokens of three bytes each, 189 in all. Token t starts at 3 x
        // t, with red first, then green, then blue.
        std::array<std::uint8_t, 189> table{};
        ASSERT_TRUE(view.GetColourTable(static_cast<int>(type), &table));
        const auto standard = chartengine::standardColours(type);
        for (int t = 0; t < 63; ++t) {
            EXPECT_EQ(table[3 * t], chartengine::redOf(standard[t])) << scheme << " token " << t;
            EXPECT_EQ(table[3 * t + 1], chartengine::greenOf(standard[t])) << scheme << " token " << t;
            EXPECT_EQ(table[3 * t + 2], chartengine::blueOf(standard[t])) << scheme << " token " << t;
            // With -1 for the type the colour comes from the scheme now in use, which is why it
            // can be compared with the table just read.
            EXPECT_EQ(view.GetS52Colour(t, -1), standard[t]) << scheme << " token " << t;
        }
    }
    EXPECT_EQ(radar.applied, 0);   // the radar overlay is off
    // Three changes of scheme have not touched the radar so far. With the overlay on, a single
    // change must recolour its echoes exactly once.
    view.radarOverlay = 1;
    EXPECT_TRUE(view.SetColourScheme(7));   // clamped to night
    EXPECT_EQ(manager.paletteType, 4);
    EXPECT_EQ(radar.applied, 1);
    // Tokens run from 0 to 62. Both neighbours of that range give 0, which is also the value of
    // black, so the result does not reveal a wrong token.
    EXPECT_EQ(view.GetS52Colour(63, 0), 0u);
    EXPECT_EQ(view.GetS52Colour(-1, 0), 0u);
    EXPECT_FALSE(view.GetColourTable(0, nullptr));
}

TEST_F(MapViewTest, CalibratedColoursReplaceTheirTokensOnly)
{
    const TMapViewInitialValues values;   // presentation "S52"
    registerView(&values);
    struct Calibrator : ColourCalibrator {
        std::vector<int> int1;
        int GetCalibratedTable(int, std::vector<tagCALCOLOR>& out, int flag) override
        {
            int1.push_back(flag);
            // Only the first entry names a real token. The numbers -1 and 70 lie outside 0 to 62
            // and have to be skipped, or they would be written before and behind the table of 189
            // bytes.
            out = {{5, 0x010203}, {-1, 0x040506}, {70, 0x070809}};
            return 0;
        }
        void WriteCalibratedPalettes(const std::string&, const std::string&, const std::vector<const chartengine::Presentation*>&,
                                     int) override
        {
        }
    } calibrator;
    SetChartColourCalibrator(&calibrator);
    const auto standard = chartengine::standardColours(chartengine::PaletteType::DayBright);
    EXPECT_EQ(view.GetS52Colour(5, 0), standard[5]);   // the product palette is not in use
    manager.useProductPalette = true;
    std::array<std::uint8_t, 189> table{};
    ASSERT_TRUE(view.GetColourTable(0, &table));
    // Token 5 starts at byte 15. The colour keeps red in its lowest byte, so 0x010203 is stored as
    // 3, 2, 1. Byte 18 belongs to token 6 and must still have the standard value.
    EXPECT_EQ(table[15], 0x03);
    EXPECT_EQ(table[16], 0x02);
    EXPECT_EQ(table[17], 0x01);
    EXPECT_EQ(table[18], chartengine::redOf(standard[6]));
    EXPECT_EQ(view.GetS52Colour(5, 0), 0x010203u);
    EXPECT_EQ(view.GetS52Colour(4, 0), standard[4]);
    // Three calls were recorded: one from the table and two from the single colours. The first
    // query of this test was made with the product palette off and did not reach the calibrator.
    EXPECT_EQ(calibrator.int1, (std::vector<int>{0, 0, 0}));   // "S52" in use
    view.presentationName = "C-Map";
    (void)view.GetS52Colour(4, 0);
    EXPECT_EQ(calibrator.int1.back(), 1);
}

TEST_F(MapViewTest, DisplayFlags)
{
    registerView();
    const std::array<std::uint8_t, 9> flags{0, 1, 0, 1, 1, 0, 1, 1, 0};
    // The bytes are all 0 or 1, yet the text mode becomes 5 here and 2 for the next array, so it
    // is worked out from the flags and not simply copied.
    view.SetDisplayFlags(&flags);
    EXPECT_EQ(view.plainBackground, 1);
    EXPECT_EQ(view.textDisplayMode, 5);
    EXPECT_EQ(view.showNorthArrow, 1);
    EXPECT_EQ(view.extraQueryFlag, 0);
    const std::array<std::uint8_t, 9> other{1, 0, 1, 0, 0, 1, 1, 0, 1};
    view.SetDisplayFlags(&other);
    EXPECT_EQ(view.plainBackground, 0);
    EXPECT_EQ(view.textDisplayMode, 2);
    EXPECT_EQ(view.clearBeforePaint, 1);
    // A null pointer means no change, not a reset: the mode set by the second array has to remain.
    view.SetDisplayFlags(nullptr);
    EXPECT_EQ(view.textDisplayMode, 2);
}

}  // namespace
}  // namespace orveld
