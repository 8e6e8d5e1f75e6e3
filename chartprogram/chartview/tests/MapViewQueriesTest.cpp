// The draw query set of a view (areas, scale ranges, display levels, filters, the mixed-scale flag, the
// weather layer) and the multi-database cell shuffle, on the real test databases.
#include <gtest/gtest.h>

#include <set>

#include "ChartViewTestSupport.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/weather/FakeWeatherComponent.h"

namespace orveld {
namespace {

using namespace chartviewtest;

GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

// The boundary of AA500003 (1:22000) and GB5X01NW (1:25000).
const GeoPoint kTestBaseMiddle = deg(60.92, -32.5);
const WinRect kDevice{-970, -550, 970, 550};

TMapDrawContext contextAt(GeoPoint centre, std::uint32_t scale, double ppm = 3779.5)
{
    TMapDrawContext ctx;
    ctx.projection = std::make_shared<chartengine::GeoProjection>();
    (void)ctx.projection->SetInit({scale, centre.x, centre.y, 2000, 2000, ppm, ppm});
    ctx.viewport = std::make_shared<chartengine::GeoViewport>();
    return ctx;
}

// Names of the cells a query selects.
std::set<std::string> cellsOf(const GeoQueryPtr& q)
{
    std::set<std::string> out;
    for (const auto& c : q->Cells()) out.insert(c.name);
    return out;
}

class MapViewQueriesTest : public ::testing::Test {
protected:
    void SetUp() override { resetChartState(); }
    void TearDown() override { resetChartState(); }
};

TEST_F(MapViewQueriesTest, ScaleUsageLevels)
{
    const std::pair<std::uint32_t, std::int32_t> cases[] = {{100000000, 7}, {5000001, 7}, {5000000, 8}, {1500001, 8}, {1500000, 1},
                                                            {500001, 1},    {500000, 2},  {150001, 2},  {150000, 3},  {50001, 3},
                                                            {50000, 4},     {15001, 4},   {15000, 5},   {5001, 5},    {5000, 6},
                                                            {0, 6}};
    for (const auto& [scale, level] : cases) EXPECT_EQ(ScaleUsageLevel(scale), level) << scale;
}

TEST_F(MapViewQueriesTest, OneDatabaseGivesOneQueryWithTheScaleRangeDisplayLevelAndFilterOfItsKind)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    // Centred beside every cell (no scale levels): minimum = floor(60000 x 0.8333) = 50000. The picture still
    // holds the cells its area meets.
    TMapViewQueries set;
    auto ctx = contextAt(deg(60.9, -32.6), 60000);
    bool mixed = true;
    ASSERT_EQ(v.createQueries(set, {-4000, -2000, 4000, 2000}, ctx, kQueryDraw, &mixed), com::S_OK);
    EXPECT_TRUE(v.scaleLevels.empty());
    ASSERT_EQ(set.entries.size(), 1u);
    ASSERT_EQ(set.entries[0]->queries.size(), 1u);
    const GeoQueryPtr q = set.entries[0]->queries[0];
    EXPECT_EQ(set.entries[0]->topicId, kDefaultTopic);
    EXPECT_EQ(q->ScaleRange(), std::make_pair(50000, 60000));
    EXPECT_FALSE(q->HasLevelArea());
    EXPECT_EQ(q->Filter(), static_cast<chartengine::IGeoDatabaseQueryFilter*>(&v));
    EXPECT_EQ(q->DisplayLevelQuery(), rig.manager.databases[0].levelQueries[2]);
    // The first cell under the area is official data of a database whose cells are shuffled: the extra flag.
    EXPECT_EQ(q->DisplayLevelFlags(), queryflag::kExtra);
    EXPECT_EQ(cellsOf(q), (std::set<std::string>{"AA500003", "GB5X01NW"}));
    EXPECT_EQ(v.ClearQuerySet(set, false), 0);
    EXPECT_TRUE(set.empty());

    // The light search: the lights query and filter, not opened by the builder.
    ASSERT_EQ(v.createQueries(set, kDevice, contextAt(kTestBaseMiddle, 22000), kQueryLights), com::S_OK);
    const GeoQueryPtr lights = set.entries[0]->queries[0];
    EXPECT_EQ(lights->DisplayLevelQuery(), rig.manager.databases[0].lightsQuery);
    EXPECT_EQ(lights->DisplayLevelFlags(), queryflag::kNoOpen | queryflag::kSpecial | queryflag::kExtra);
    EXPECT_EQ(lights->Filter(), static_cast<chartengine::IGeoDatabaseQueryFilter*>(v.lightsFilter.get()));
    (void)v.ClearQuerySet(set, false);
    ASSERT_EQ(v.createQueries(set, kDevice, contextAt(kTestBaseMiddle, 22000), kQueryDepthObjects), com::S_OK);
    EXPECT_EQ(set.entries[0]->queries[0]->DisplayLevelQuery(), rig.manager.databases[0].dangerQuery);
    EXPECT_EQ(set.entries[0]->queries[0]->Filter(), static_cast<chartengine::IGeoDatabaseQueryFilter*>(v.filter3D.get()));
    (void)v.ClearQuerySet(set, false);
}

TEST_F(MapViewQueriesTest, PresentScaleLevelsLowerTheMinimumScaleAndAFixedDataScaleUsesTheLevelForm)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    TMapViewQueries set;
    // Levels 50000 and 200000 at display 1:90000: r1 = 1.8, r2 = 2.2, minimum = floor(90000 / 1.8).
    v.scaleLevels = {{4, 50000, 1, 0, 0, 0}, {3, 200000, 1, 0, 0, 0}};
    ASSERT_EQ(v.createQueries(set, kDevice, contextAt(kTestBaseMiddle, 90000), kQueryObjects), com::S_OK);
    EXPECT_EQ(set.entries[0]->queries[0]->ScaleRange(), std::make_pair(50000, 90000));
    (void)v.ClearQuerySet(set, false);

    struct Case {
        std::uint32_t dataScale;
        std::pair<std::int32_t, std::int32_t> levels;
    };
    for (const Case& c : {Case{700000, {1, 1}}, Case{300000, {1, 2}}, Case{3000000, {8, 8}}}) {
        v.dataScale = c.dataScale;
        ASSERT_EQ(v.createQueries(set, kDevice, contextAt(kTestBaseMiddle, 90000), kQueryObjects), com::S_OK);
        const GeoQueryPtr q = set.entries[0]->queries[0];
        EXPECT_TRUE(q->HasLevelArea()) << c.dataScale;
        EXPECT_EQ(q->LevelRange(), c.levels) << c.dataScale;
        (void)v.ClearQuerySet(set, false);
    }
    v.dataScale = 0;
}

TEST_F(MapViewQueriesTest, TheMixedScaleFlagNeedsCellsAtTheQueryScaleAmongOthers)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    TMapViewQueries set;
    bool mixed = false;
    ASSERT_EQ(rig.view->createQueries(set, kDevice, contextAt(kTestBaseMiddle, 22000), kQueryDraw, &mixed), com::S_OK);
    EXPECT_TRUE(mixed);   // 1:22000 at the query scale beside 1:25000
    (void)rig.view->ClearQuerySet(set, false);
    ASSERT_EQ(rig.view->createQueries(set, kDevice, contextAt(kTestBaseMiddle, 30000), kQueryDraw, &mixed), com::S_OK);
    EXPECT_FALSE(mixed);   // no cell at 1:30000
    (void)rig.view->ClearQuerySet(set, false);
}

TEST_F(MapViewQueriesTest, WithoutDatabasesTheSetStaysEmpty)
{
    ViewRig rig(std::vector<std::string>{});
    ASSERT_TRUE(rig.ready);
    TMapViewQueries set;
    EXPECT_EQ(rig.view->createQueries(set, kDevice, contextAt(kTestBaseMiddle, 22000), kQueryDraw), com::E_NOINTERFACE);
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.add(nullptr));
}

TEST_F(MapViewQueriesTest, SeveralDatabasesAreShuffledIntoRunsOfCellsInScaleOrder)
{
    // Scales' five cells and TestBase's two (AA500003 and GB5X01NW are in both) around the boundary.
    ViewRig rig({"TestBase", "Scales"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    ASSERT_EQ(v.databases.size(), 2u);
    TMapViewQueries set;
    bool mixed = false;
    ASSERT_EQ(v.createQueries(set, {-3000, -3000, 3000, 3000}, contextAt(kTestBaseMiddle, 30000), kQueryDraw, &mixed), com::S_OK);
    ASSERT_EQ(set.entries.size(), 1u);
    const auto& queries = set.entries[0]->queries;
    ASSERT_GE(queries.size(), 2u);
    std::int64_t previousLevel = 100;
    std::size_t cells = 0;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const auto& q = queries[i];
        EXPECT_FALSE(q->DataSetRestriction().empty()) << "run " << i;
        if (i > 0) EXPECT_NE(q->Database(), queries[i - 1]->Database()) << "run " << i;
        // The runs' cells come in falling level order.
        for (const auto& c : q->CellDescriptions()) {
            EXPECT_LE(c.description.int32At(20), previousLevel);
            previousLevel = c.description.int32At(20);
            ++cells;
        }
        EXPECT_EQ(q->Filter(), static_cast<chartengine::IGeoDatabaseQueryFilter*>(&v));
    }
    // Every cell of both databases in the area, once.
    EXPECT_EQ(cells, 7u);
    (void)v.ClearQuerySet(set, false);
}

TEST_F(MapViewQueriesTest, ShuffleResultsForEmptyOneAndCelllessInput)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    const auto db = rig.manager.databases[0].drawDatabase;
    std::vector<GeoQueryPtr> in{chartengine::EngineFactory::CreateQuery(db, {})}, out;
    std::int32_t count = 0;
    EXPECT_EQ(CM93v3_QueriesShuffle(&count, &in, &out, 0, nullptr, 0, 0), com::S_FALSE);
    count = 1;
    EXPECT_EQ(CM93v3_QueriesShuffle(&count, nullptr, &out, 0, nullptr, 0, 0), com::E_POINTER);
    EXPECT_EQ(CM93v3_QueriesShuffle(&count, &in, nullptr, 0, nullptr, 0, 0), com::E_POINTER);
    ASSERT_EQ(CM93v3_QueriesShuffle(&count, &in, &out, 0, nullptr, 0, 0), com::S_FALSE);
    EXPECT_EQ(out, in);
    // Two queries that select no cell at all.
    std::vector<GeoQueryPtr> none{chartengine::EngineFactory::CreateQuery(db, {}), chartengine::EngineFactory::CreateQuery(db, {})};
    for (auto& q : none) q->SetDataSetRestriction({"NOSUCHCELL"});
    count = 2;
    EXPECT_EQ(CM93v3_QueriesShuffle(&count, &none, &out, 0, nullptr, 0, 0), com::E_FAIL);
    EXPECT_TRUE(out.empty());
    // AA500003 (issued 2018-03-20) comes before GB5X01NW (2017-02-23), both of level 5: in that order the
    // input comes back; the other way round it is re-cut into two runs.
    const auto queriesFor = [&](const char* first, const char* second) {
        std::vector<GeoQueryPtr> q{chartengine::EngineFactory::CreateQuery(db, {}), chartengine::EngineFactory::CreateQuery(db, {})};
        q[0]->SetDataSetRestriction({first});
        q[1]->SetDataSetRestriction({second});
        return q;
    };
    const auto ordered = queriesFor("AA500003", "GB5X01NW");
    count = 2;
    ASSERT_EQ(CM93v3_QueriesShuffle(&count, &ordered, &out, 0, nullptr, 0, 0), com::S_FALSE);
    EXPECT_EQ(out, ordered);
    const auto reversed = queriesFor("GB5X01NW", "AA500003");
    ASSERT_EQ(CM93v3_QueriesShuffle(&count, &reversed, &out, 0, nullptr, 0, 0), com::S_OK);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(cellsOf(out[0]), std::set<std::string>{"AA500003"});
    EXPECT_EQ(cellsOf(out[1]), std::set<std::string>{"GB5X01NW"});
}

TEST_F(MapViewQueriesTest, ShuffleCellOrder)
{
    const auto cell = [](std::uint32_t source, std::uint32_t level, bool primary, std::uint32_t bandScale = 100000) {
        ShuffleCell c;
        c.source = source;
        c.level = level;
        c.bandScale = bandScale;
        c.markerA = primary ? 0 : 1;
        c.markerB = 1;
        return c;
    };
    // Higher level first, whatever the database.
    EXPECT_TRUE(ShuffleCellBefore(cell(0, 3, false), cell(1, 1, false), 50000));
    EXPECT_FALSE(ShuffleCellBefore(cell(1, 1, false), cell(0, 3, false), 50000));
    // A primary cell of level 1 before a non-primary cell of level 4 whose band scale is not below the
    // threshold; with the band scale below the threshold the level decides.
    EXPECT_TRUE(ShuffleCellBefore(cell(1, 1, true), cell(0, 4, false, 100000), 50000));
    EXPECT_TRUE(ShuffleCellBefore(cell(0, 4, false, 20000), cell(1, 1, true), 50000));
    // Equal in level, date and numbers: the order of the queries.
    EXPECT_TRUE(ShuffleCellBefore(cell(0, 2, true), cell(1, 2, true), 0));
    EXPECT_FALSE(ShuffleCellBefore(cell(1, 2, true), cell(0, 2, true), 0));
    EXPECT_FALSE(ShuffleCellBefore(cell(0, 2, true), cell(0, 2, true), 0));
    // Later date, then the numbers.
    ShuffleCell a = cell(1, 2, true), b = cell(0, 2, true);
    a.date = 45000;
    b.date = 44000;
    EXPECT_TRUE(ShuffleCellBefore(a, b, 0));
    b.date = 45000;
    b.number1 = 3;
    EXPECT_TRUE(ShuffleCellBefore(b, a, 0));
}

// A weather overlay over a scripted drawing layer.
struct FakeWeather : WeatherOverlayManager {
    std::shared_ptr<weather::FakeWeatherComponent> layer = std::make_shared<weather::FakeWeatherComponent>();
    com::Guid topic = *com::Guid::parse("{11111111-2222-3333-4444-555555555555}");
    WeatherDrawProperties props;
    int built = 0;
    bool Initialised() const override { return true; }
    bool IsOverlayVisible() const override { return true; }
    bool IsDrawingSuspended() const override { return false; }
    com::HRESULT GetTopicId(com::Guid* out) const override
    {
        if (!out) return com::E_FAIL;
        *out = topic;
        return com::S_OK;
    }
    std::shared_ptr<weather::WeatherDrawLayer> GetDrawInterface() const override { return layer; }
    com::HRESULT BuildDrawProperties() override
    {
        ++built;
        props.codes = {weather::kDrawDisplayTime};
        props.values = {com::Variant::fromDate(40827.0)};
        return com::S_OK;
    }
    WeatherDrawProperties GetDrawProperties() const override { return props; }
    std::string LoadedWeatherFile() const override { return {}; }
};

TEST_F(MapViewQueriesTest, TheMainViewKeepsTheWeatherLayerForThePassAtSmallScales)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    FakeWeather weather;
    SetWeatherOverlayInstance(&weather);
    TMapViewQueries set;
    ASSERT_EQ(rig.view->createQueries(set, kDevice, contextAt(kTestBaseMiddle, 500000), kQueryDraw), com::S_OK);
    EXPECT_EQ(set.entries.size(), 1u);   // the chart's; the weather is no chart database
    EXPECT_EQ(set.weatherLayer, weather.layer);
    EXPECT_EQ(set.weatherProperties, weather.props);
    EXPECT_EQ(weather.built, 1);
    (void)rig.view->ClearQuerySet(set, false);
    EXPECT_EQ(set.weatherLayer, nullptr);
    // Not at larger scales.
    ASSERT_EQ(rig.view->createQueries(set, kDevice, contextAt(kTestBaseMiddle, 499999), kQueryDraw), com::S_OK);
    EXPECT_EQ(set.weatherLayer, nullptr);
    EXPECT_EQ(weather.built, 1);
    (void)rig.view->ClearQuerySet(set, false);
    SetWeatherOverlayInstance(nullptr);
}

}  // namespace
}  // namespace orveld
