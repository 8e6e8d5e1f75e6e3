// The route check on the real test cells: a two-leg route across the underwater rock of AA500003 (a corridor
// per leg and a turn area at the middle waypoint), the tidying rules, the failure markers of areas the engine
// cannot search, of filter settings that cannot be made and of a transport that fails, and the empty queue.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ChartViewTestSupport.h"
#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/chartview/DangerWorkers.h"
#include "platform/chartengine/AntiGrounding.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {
namespace {

using namespace chartviewtest;

GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

// A rectangle around the segment a-b, half a width of w degrees on each side (the segments here run north or east).
TRouteCheckLeg corridor(std::uint32_t leg, std::uint8_t turn, double lon1, double lat1, double lon2, double lat2, double w)
{
    TRouteCheckLeg l;
    l.LegIndex = leg;
    l.TurnArea = turn;
    l.Points = {deg(std::min(lon1, lon2) - w, std::min(lat1, lat2) - w), deg(std::max(lon1, lon2) + w, std::min(lat1, lat2) - w),
                deg(std::max(lon1, lon2) + w, std::max(lat1, lat2) + w), deg(std::min(lon1, lon2) - w, std::max(lat1, lat2) + w)};
    l.PointCount = 4;
    return l;
}

// Waypoints: A south of the rock, B north of it, C east of B. Leg 0 runs A-B over the rock, leg 1 B-C over the
// dredged areas; the turn area at B belongs to leg 1.
const double kLon = 60.90337, kSouth = -32.530, kNorth = -32.505, kEast = 60.925;
std::vector<TRouteCheckLeg> twoLegRoute()
{
    return {corridor(0, 0, kLon, kSouth, kLon, kNorth, 0.004), corridor(1, 1, kLon, kNorth, kLon, kNorth, 0.006),
            corridor(1, 0, kLon, kNorth, kEast, kNorth, 0.004)};
}

bool holdsClass(const std::vector<TDangerObject>& list, std::int32_t classCode)
{
    return std::any_of(list.begin(), list.end(), [&](const TDangerObject& d) { return d.ObjectClass == classCode; });
}

ChartObjectId rockId(const chartengine::ChartDatabasePtr& db)
{
    ChartObjectId out{};
    const auto cell = db->CellByName("AA500003");
    chartengine::ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{cell->id};
    sel.classes = std::set<std::int32_t>{153};
    db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
        if (o.recordId == 28) out = *db->GetObjectIdentifier(o.id);
        return o.recordId != 28;
    });
    return out;
}

class RouteCheckTest : public ::testing::Test {
protected:
    void SetUp() override { resetChartState(); }
    void TearDown() override { resetChartState(); }

    std::unique_ptr<ViewRig> mainView()
    {
        auto rig = std::make_unique<ViewRig>(std::vector<std::string>{"TestBase"}, QSize{800, 600}, 27);
        if (rig->ready)
            while (rig->view->updateCount > 0) rig->view->EndUpdate(false);
        return rig;
    }
    // Queues the legs, starts the check and waits for its result notification (number n of the view).
    static bool check(MapView& v, const std::vector<TRouteCheckLeg>& legs, bool removeDuplicates, int n)
    {
        v.ClearRouteCheckLegs();
        for (const auto& l : legs)
            if (v.AddRouteCheckLeg(&l) != 0) return false;
        v.routeCheckRemoveDuplicates = removeDuplicates ? 1 : 0;
        (void)v.StartRouteCheck();
        return NotifyCapture::waitForCode(27, kNotifyRouteResults, n);
    }
    static std::vector<NotifyCapture::Entry> results()
    {
        std::vector<NotifyCapture::Entry> out;
        for (const auto& e : NotifyCapture::snapshot())
            if (e.viewId == 27 && e.code == kNotifyRouteResults) out.push_back(e);
        return out;
    }
    static bool legOrdered(const std::vector<TDangerObject>& list)
    {
        return std::is_sorted(list.begin(), list.end(), [](const TDangerObject& a, const TDangerObject& b) {
            return a.LegIndex != b.LegIndex ? a.LegIndex < b.LegIndex : a.TurnArea > b.TurnArea;
        });
    }
};

TEST_F(RouteCheckTest, ATwoLegRouteAcrossTheRock)
{
    auto rig = mainView();
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    const ChartObjectId rock = rockId(v.databases.front().drawDatabase);
    EXPECT_EQ(v.StartRouteCheck(), 1);   // the first start makes the worker; its first wake-up finds an empty queue
    ASSERT_TRUE(NotifyCapture::waitForCode(27, kNotifyRouteResults, 1));
    ASSERT_TRUE(check(v, twoLegRoute(), false, 2));
    std::vector<TDangerObject> dangers, cautions;
    ASSERT_EQ(v.TakeRouteCheckResults(&dangers, &cautions), 0);
    EXPECT_EQ(results().back().value, static_cast<std::int32_t>(dangers.size()));

    // The rock is a danger of leg 0 (its corridor); every entry carries its leg and the lists run by leg with
    // the turn areas first.
    const auto rockEntries = std::count_if(dangers.begin(), dangers.end(), [&](const TDangerObject& d) { return d.ObjectId == rock; });
    EXPECT_GE(rockEntries, 1);
    for (const auto& d : dangers) {
        EXPECT_EQ(d.IsDanger, 1);
        EXPECT_TRUE(d.LegIndex == 0 || d.LegIndex == 1);
        if (d.ObjectId == rock) EXPECT_EQ(d.LegIndex, 0);
    }
    EXPECT_TRUE(legOrdered(dangers));
    EXPECT_TRUE(legOrdered(cautions));
    // The danger list's Depth column: a sounding shows its depth (the third coordinate of its points).
    EXPECT_TRUE(holdsClass(dangers, 129));
    for (const auto& d : dangers)
        if (d.ObjectClass == 129) EXPECT_FALSE(d.ValueText.empty()) << "a sounding of leg " << d.LegIndex;
    EXPECT_TRUE(std::any_of(dangers.begin(), dangers.end(), [](const TDangerObject& d) { return d.LegIndex == 1 && d.TurnArea == 1; }));
    ASSERT_FALSE(cautions.empty());
    for (const auto& c : cautions) {
        EXPECT_EQ(c.IsDanger, 0);
        EXPECT_NE(c.ObjectClass, AntigroundingFailureClass);
    }
    // A dredged area lies in the corridors of both legs: listed once per leg and turn flag without the removal
    // of duplicates.
    std::map<ChartObjectId, std::set<std::pair<std::int32_t, int>>> places;
    for (const auto& c : cautions) places[c.ObjectId].insert({c.LegIndex, c.TurnArea});
    const auto shared = std::find_if(places.begin(), places.end(), [](const auto& p) { return p.second.size() > 1; });
    ASSERT_NE(shared, places.end());
    for (const auto& [key, where] : places) {
        const ChartObjectId id = key;   // a copy: clang 14 refuses a lambda capturing a structured binding
        EXPECT_EQ(static_cast<std::size_t>(std::count_if(cautions.begin(), cautions.end(), [&](const TDangerObject& c) { return c.ObjectId == id; })),
                  where.size());
    }
    // No entry is repeated for the same leg and turn flag.
    for (std::size_t i = 1; i < dangers.size(); ++i)
        for (std::size_t k = 0; k < i; ++k)
            EXPECT_FALSE(dangers[i].ObjectId == dangers[k].ObjectId && dangers[i].LegIndex == dangers[k].LegIndex &&
                         dangers[i].TurnArea == dangers[k].TurnArea);

    // With the removal of duplicates the shared caution is listed once, with its lowest leg (corridor before
    // turn area); the dangers keep one entry per leg and turn flag.
    ASSERT_TRUE(check(v, twoLegRoute(), true, 3));
    std::vector<TDangerObject> dangers2, cautions2;
    ASSERT_EQ(v.TakeRouteCheckResults(&dangers2, &cautions2), 0);
    EXPECT_EQ(dangers2.size(), dangers.size());
    const auto once = std::count_if(cautions2.begin(), cautions2.end(), [&](const TDangerObject& c) { return c.ObjectId == shared->first; });
    EXPECT_EQ(once, 1);
    const auto kept = std::find_if(cautions2.begin(), cautions2.end(), [&](const TDangerObject& c) { return c.ObjectId == shared->first; });
    EXPECT_EQ(std::make_pair(kept->LegIndex, static_cast<int>(kept->TurnArea)), *shared->second.begin());
    EXPECT_EQ(cautions2.size(), places.size());
}

// Found 2026-12: the route check sets no safety depth on its filter, and the filter's own 30 m decided for
// soundings, rocks, wrecks and obstructions: at a safety contour of 10 m soundings of 20 m were dangers. A point
// danger is listed when it is shallower than the safety contour in force (an unknown depth counts as shallow).
// Leg 1 passes the lone 7.5 m sounding of AA500003 (SOUNDG RCID 117): a danger at 10 m and 30 m, none at 5 m.
TEST_F(RouteCheckTest, PointDangersAreThoseShallowerThanTheSafetyContour)
{
    auto rig = mainView();
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    const chartengine::ChartDatabasePtr db = v.databases.front().drawDatabase;
    ChartObjectId lone{};
    chartengine::ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{db->CellByName("AA500003")->id};
    sel.classes = std::set<std::int32_t>{129};
    db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
        if (o.recordId == 117) lone = *db->GetObjectIdentifier(o.id);
        return o.recordId != 117;
    });
    ASSERT_FALSE(IsNullObjectId(&lone));
    // The shallowest depth of a listed sounding, rock, wreck or obstruction; nothing for an unknown depth.
    const auto depthOf = [&](const TDangerObject& d) -> std::optional<double> {
        const auto o = db->GetObjectByIdentifier(d.ObjectId);
        if (!o) return std::nullopt;
        if (o->classCode == 129) {
            std::optional<double> least;
            for (float z : o->geometry.depths)
                if (std::isfinite(z)) least = std::min(least.value_or(z), static_cast<double>(z));
            return least;
        }
        const auto valsou = o->attribute(179);
        return valsou ? valsou->toDouble() : std::nullopt;
    };
    struct Row {
        float contour;
        bool loneListed;
    };
    const Row rows[] = {{5.0f, false}, {10.0f, true}, {30.0f, true}};
    int notification = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.contour);
        ASSERT_EQ(v.SetViewProperty(1, com::Variant::fromFloat(row.contour)), com::S_OK);
        ASSERT_TRUE(check(v, twoLegRoute(), false, ++notification));
        std::vector<TDangerObject> dangers, cautions;
        ASSERT_EQ(v.TakeRouteCheckResults(&dangers, &cautions), 0);
        EXPECT_EQ(std::any_of(dangers.begin(), dangers.end(), [&](const TDangerObject& d) { return d.ObjectId == lone; }), row.loneListed);
        EXPECT_TRUE(holdsClass(dangers, 153)) << "the rock of unknown depth";
        for (const auto& d : dangers) {
            if (d.ObjectClass != 129 && d.ObjectClass != 153 && d.ObjectClass != 159 && d.ObjectClass != 86) continue;
            const auto depth = depthOf(d);
            if (depth) EXPECT_LT(*depth, row.contour) << "class " << d.ObjectClass << " (" << d.ValueText << ")";
        }
    }
}

TEST_F(RouteCheckTest, AreasTheEngineCannotSearchGiveFailureMarkers)
{
    auto rig = mainView();
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    TRouteCheckLeg tooMany = corridor(2, 0, kLon, kSouth, kLon, kNorth, 0.004);
    tooMany.PointCount = 9;   // more than the list holds: never read past it
    TRouteCheckLeg line = corridor(3, 1, kLon, kSouth, kLon, kNorth, 0.004);
    line.PointCount = 2;
    ASSERT_TRUE(check(v, {tooMany, line}, false, 1));
    std::vector<TDangerObject> dangers, cautions;
    ASSERT_EQ(v.TakeRouteCheckResults(&dangers, &cautions), 0);
    EXPECT_TRUE(dangers.empty());
    ASSERT_EQ(cautions.size(), 2u);
    // Leg order, turn areas first: leg 2 then leg 3.
    EXPECT_EQ(cautions[0].LegIndex, 2);
    EXPECT_EQ(cautions[0].TurnArea, 0);
    EXPECT_EQ(cautions[1].LegIndex, 3);
    EXPECT_EQ(cautions[1].TurnArea, 1);
    for (const auto& c : cautions) {
        EXPECT_EQ(c.ObjectClass, AntigroundingFailureClass);
        EXPECT_TRUE(IsNullObjectId(&c.ObjectId));
        EXPECT_EQ(c.IsDanger, 0);
    }
}

TEST_F(RouteCheckTest, FilterSettingsThatCannotBeMadeMarkEveryLegAndTheWorkerLivesOn)
{
    auto rig = mainView();
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    const com::Variant saved = [&] {
        com::Variant x;
        (void)v.GetViewProperty(50, &x);
        return x;
    }();
    ASSERT_EQ(v.SetViewProperty(50, com::Variant::fromString("not a number")), com::S_OK);
    ASSERT_TRUE(check(v, twoLegRoute(), false, 1));
    std::vector<TDangerObject> dangers, cautions;
    ASSERT_EQ(v.TakeRouteCheckResults(&dangers, &cautions), 0);
    EXPECT_TRUE(dangers.empty());
    ASSERT_EQ(cautions.size(), 3u);   // one per queued area
    for (const auto& c : cautions) EXPECT_EQ(c.ObjectClass, AntigroundingFailureClass);
    // The worker is still there: the next check with good settings finds the rock.
    ASSERT_EQ(v.SetViewProperty(50, saved), com::S_OK);
    ASSERT_TRUE(check(v, twoLegRoute(), false, 2));
    ASSERT_EQ(v.TakeRouteCheckResults(&dangers, &cautions), 0);
    EXPECT_TRUE(holdsClass(dangers, 153));
}

TEST_F(RouteCheckTest, AFailedTransportOfALegsResultsGivesAFailureMarker)
{
    auto rig = mainView();
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    FailNextRefsToVariantForTesting(true);
    ASSERT_TRUE(check(v, {twoLegRoute().front()}, false, 1));
    std::vector<TDangerObject> dangers, cautions;
    ASSERT_EQ(v.TakeRouteCheckResults(&dangers, &cautions), 0);
    EXPECT_TRUE(dangers.empty());   // the leg's results were lost ...
    EXPECT_TRUE(std::any_of(cautions.begin(), cautions.end(), [](const TDangerObject& c) {   // ... and it says so
        return c.ObjectClass == AntigroundingFailureClass && c.LegIndex == 0;
    }));
}

// Found 2026-12: the engine filter dropped the ferry routes, so a leg across one never listed it. FERYRT RCID 193
// of GB5X01NW runs east from 60.92099E 32.48640S; a leg running north across it lists it with the cautions.
TEST_F(RouteCheckTest, ALegAcrossAFerryRouteListsItWithTheCautions)
{
    auto rig = mainView();
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    const chartengine::ChartDatabasePtr db = v.databases.front().drawDatabase;
    ChartObjectId ferry{};
    chartengine::ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{db->CellByName("GB5X01NW")->id};
    sel.classes = std::set<std::int32_t>{53};
    db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
        if (o.recordId == 193) ferry = *db->GetObjectIdentifier(o.id);
        return o.recordId != 193;
    });
    ASSERT_FALSE(IsNullObjectId(&ferry));
    ASSERT_TRUE(check(v, {corridor(0, 0, 60.924, -32.490, 60.924, -32.483, 0.001)}, false, 1));
    std::vector<TDangerObject> dangers, cautions;
    ASSERT_EQ(v.TakeRouteCheckResults(&dangers, &cautions), 0);
    const auto entry = std::find_if(cautions.begin(), cautions.end(), [&](const TDangerObject& c) { return c.ObjectId == ferry; });
    ASSERT_NE(entry, cautions.end());
    EXPECT_EQ(entry->ObjectClass, 53);
    EXPECT_EQ(entry->IsDanger, 0);
    EXPECT_EQ(entry->LegIndex, 0);
    EXPECT_TRUE(std::none_of(dangers.begin(), dangers.end(), [&](const TDangerObject& d) { return d.ObjectId == ferry; }));
}

TEST_F(RouteCheckTest, AWakeUpWithAnEmptyQueueEmptiesTheResults)
{
    auto rig = mainView();
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    ASSERT_TRUE(check(v, twoLegRoute(), false, 1));
    ASSERT_GT(results().back().value, 0);
    // A second batch before the results are taken adds to them.
    ASSERT_TRUE(check(v, {twoLegRoute().front()}, false, 2));
    {
        std::lock_guard lock(*v.routeResultLock);
        EXPECT_FALSE(v.routeResults1.empty());
    }
    v.ClearRouteCheckLegs();
    v.routeCheckStarted = true;
    v.routeCheck.wakeEvent->set();
    ASSERT_TRUE(NotifyCapture::waitForCode(27, kNotifyRouteResults, 3));
    EXPECT_EQ(results().back().value, 0);
    std::vector<TDangerObject> dangers{TDangerObject{}}, cautions;
    ASSERT_EQ(v.TakeRouteCheckResults(&dangers, &cautions), 0);
    EXPECT_TRUE(dangers.empty());
    EXPECT_EQ(v.TakeRouteCheckResults(nullptr, &cautions), 1);
    EXPECT_EQ(v.AddRouteCheckLeg(nullptr), 1);
    MapView loose;
    const TRouteCheckLeg leg = twoLegRoute().front();
    EXPECT_EQ(loose.AddRouteCheckLeg(&leg), 1);
    EXPECT_EQ(loose.StartRouteCheck(), 1);
}

TEST(RouteCheckTidy, SortDuplicatesAndLegOrder)
{
    const auto entry = [](std::uint8_t first, std::uint8_t last, std::int32_t leg, std::uint8_t turn) {
        TDangerObject d;
        d.ObjectId[0] = first;
        d.ObjectId[15] = last;
        d.LegIndex = leg;
        d.TurnArea = turn;
        return d;
    };
    // a and b differ only in their last byte; both stay.
    const TDangerObject a2 = entry(1, 1, 2, 0), a1t = entry(1, 1, 1, 1), a1 = entry(1, 1, 1, 0), b1 = entry(1, 2, 1, 0);
    const TDangerObject marker3 = entry(0, 0, 3, 0), marker1 = entry(0, 0, 1, 0);
    std::vector<TDangerObject> dangers{a2, a1, a1, b1, a1t}, cautions{a2, a1t, a1, b1, a1, marker3, marker1};
    TidyRouteCheckResults(dangers, cautions, true);
    const auto legs = [](const std::vector<TDangerObject>& l) {
        std::vector<std::tuple<int, int, int, int>> out;
        for (const auto& d : l) out.emplace_back(d.ObjectId[0], d.ObjectId[15], d.LegIndex, d.TurnArea);
        return out;
    };
    // Dangers: one entry per object, leg and turn flag; leg order, turn areas first.
    EXPECT_EQ(legs(dangers), (std::vector<std::tuple<int, int, int, int>>{{1, 1, 1, 1}, {1, 1, 1, 0}, {1, 2, 1, 0}, {1, 1, 2, 0}}));
    // Cautions with the removal: a once with its lowest leg (the corridor), b once; failure markers stay per leg.
    EXPECT_EQ(legs(cautions), (std::vector<std::tuple<int, int, int, int>>{{0, 0, 1, 0}, {1, 1, 1, 0}, {1, 2, 1, 0}, {0, 0, 3, 0}}));
    std::vector<TDangerObject> none, cautions2{a2, a1t, a1, a1};
    TidyRouteCheckResults(none, cautions2, false);
    EXPECT_EQ(legs(cautions2), (std::vector<std::tuple<int, int, int, int>>{{1, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, 2, 0}}));
}

TEST(RouteCheckTransport, ReferencesThroughTheVariant)
{
    resetChartState();
    std::vector<ChartObjectRef> refs{{3, kRouteCheckFailureId}, {4, {}}};
    com::Variant v = com::Variant::fromInt32(5);
    EXPECT_EQ(RefsToVariant(refs, v), com::S_OK);
    EXPECT_TRUE(refs.empty());
    EXPECT_EQ(v.vt(), com::VT_ARRAY | com::VT_I1);
    ASSERT_NE(v.array(), nullptr);
    EXPECT_EQ(v.array()->size(), 40u);
    EXPECT_EQ(RefsToVariant(refs, v), com::E_FAIL);   // empty: the variant is cleared
    EXPECT_TRUE(v.isEmpty());
    std::vector<ChartObjectRef> one{{3, {}}};
    FailNextRefsToVariantForTesting(true);
    EXPECT_EQ(RefsToVariant(one, v), com::E_OUTOFMEMORY);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_TRUE(one.empty());
    std::vector<ChartObjectRef> results, cautions;
    EXPECT_EQ(CollectQueryResults(nullptr, {}, results, cautions), com::E_POINTER);
}

}  // namespace
}  // namespace orveld
