// The own-ship danger search on the real test cells (AA500003 and GB5X01NW of TestBase): the sector ahead of a
// ship at the underwater rock, what the worker lists and publishes, the slow ship, the skipped base charts, a
// failing database, retention, the own-ship refusals and parameters, AGND_Filter and the result lists.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "ChartViewTestSupport.h"
#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/chartview/DangerWorkers.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/FakeClock.h"

namespace orveld {
namespace {

using namespace chartviewtest;

GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

// 32°31.200'S 60°54.180'E in AA500003, south of the underwater rock RCID 28 (60.90337E 32.51700S).
const GeoPoint kShip = deg(60.0 + 54.180 / 60.0, -(32.0 + 31.2 / 60.0));
// Beside every test cell.
const GeoPoint kOpenSea = deg(10.0, 59.0);

// The identifier of an object of a cell by its S-57 record id.
ChartObjectId objectId(const chartengine::ChartDatabasePtr& db, const std::string& cell, std::int32_t recordId, std::int32_t classCode)
{
    ChartObjectId out{};
    const auto record = db->CellByName(cell);
    if (!record) return out;
    chartengine::ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{record->id};
    sel.classes = std::set<std::int32_t>{classCode};
    db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
        if (o.recordId != recordId) return true;
        if (const auto id = db->GetObjectIdentifier(o.id)) out = *id;
        return false;
    });
    return out;
}

bool holds(const std::vector<TDangerObject>& list, const ChartObjectId& id)
{
    return std::any_of(list.begin(), list.end(), [&](const TDangerObject& d) { return d.ObjectId == id; });
}

class DangerSearchTest : public ::testing::Test {
protected:
    void SetUp() override { resetChartState(); }
    void TearDown() override { resetChartState(); }

    // A search view (id 28) on the databases, its creation bracket closed, searching every 50 ms.
    std::unique_ptr<ViewRig> searchView(const std::vector<std::string>& databases, std::uint8_t skipNonEnc = 0, std::int32_t retention = 0)
    {
        auto rig = std::make_unique<ViewRig>(databases, QSize{800, 600}, 28);
        if (!rig->ready) return rig;
        MapView& v = *rig->view;
        while (v.updateCount > 0) v.EndUpdate(false);
        EXPECT_EQ(v.StartDangerSearch(50), com::S_OK);
        EXPECT_EQ(v.SetDangerSearchParams(10, 300, 90.0, retention, 1.0, skipNonEnc), com::S_OK);
        return rig;
    }
    static bool searched(int count) { return NotifyCapture::waitForCode(28, kNotifyDangerResults, count); }
    static std::vector<NotifyCapture::Entry> searches()
    {
        std::vector<NotifyCapture::Entry> out;
        for (const auto& e : NotifyCapture::snapshot())
            if (e.viewId == 28 && e.code == kNotifyDangerResults) out.push_back(e);
        return out;
    }
};

TEST_F(DangerSearchTest, TheRockAndTheDryingAreasAheadAreListedAndASlowShipClearsThem)
{
    auto rig = searchView({"TestBase"});
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    const chartengine::ChartDatabasePtr db = v.databases.front().drawDatabase;
    const ChartObjectId rock = objectId(db, "AA500003", 28, 153);
    ASSERT_FALSE(IsNullObjectId(&rock));

    ASSERT_EQ(v.SetOwnShip(kShip.x, kShip.y, 0.0, 10.0, 0, 0.0), com::S_OK);
    ASSERT_TRUE(searched(1));
    const auto first = searches().front();
    std::vector<TDangerObject> dangers, cautions;
    v.TakeDangerLists(&dangers, &cautions);
    EXPECT_EQ(first.value, static_cast<std::int32_t>(dangers.size()));

    ASSERT_TRUE(holds(dangers, rock));
    const auto rockEntry = *std::find_if(dangers.begin(), dangers.end(), [&](const TDangerObject& d) { return d.ObjectId == rock; });
    EXPECT_EQ(rockEntry.ObjectClass, 153);
    EXPECT_EQ(rockEntry.DatabaseName, "TestBase");
    EXPECT_EQ(rockEntry.IsDanger, 1);
    EXPECT_EQ(rockEntry.LegIndex, -1);
    // Drying depth areas (DRVAL1 below 0) ahead.
    EXPECT_TRUE(std::any_of(dangers.begin(), dangers.end(), [](const TDangerObject& d) {
        return d.ObjectClass == 42 && d.IsArea == 1 && !d.ValueText.empty() && d.ValueText[0] == '-';
    }));
    // The dredged area ahead is a caution; no failure marker.
    EXPECT_TRUE(std::any_of(cautions.begin(), cautions.end(), [](const TDangerObject& d) { return d.ObjectClass == 46 && d.IsDanger == 0; }));
    EXPECT_TRUE(std::none_of(cautions.begin(), cautions.end(), [](const TDangerObject& d) { return d.ObjectClass == AntigroundingFailureClass; }));

    // The per-database objects hold the rock; the sector is the ship and three points 0.83 NM out.
    {
        std::lock_guard lock(*v.dangerObjectsLock);
        ASSERT_EQ(v.dangerObjects.size(), 1u);
        EXPECT_EQ(v.dangerObjects[0].DatabaseName, "TestBase");
        const auto& ids = v.dangerObjects[0].ObjectIds;
        EXPECT_NE(std::find(ids.begin(), ids.end(), rock), ids.end());
    }
    std::int32_t count = 0;
    const auto points = v.GetSearchAreaPoints(&count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(points[0], kShip);
    EXPECT_EQ(points[4], kShip);
    double distance = 0, bearing = 0;
    (void)InvPosComputation(kShip, points[2], &distance, &bearing);
    EXPECT_NEAR(distance, 10.0 * 300 / 3600, 1e-3);
    EXPECT_NEAR(bearing, 0.0, 1e-6);
    EXPECT_TRUE(v.ServeWorkerRedraw());   // the worker asked for a redraw instead of opening a bracket itself
    EXPECT_FALSE(v.ServeWorkerRedraw());

    // Moving on below 1 kn clears everything and says so.
    const GeoPoint on{kShip.x, kShip.y + 2000};
    ASSERT_EQ(v.SetOwnShip(on.x, on.y, 0.0, 0.5, 0, 0.0), com::S_OK);
    ASSERT_TRUE(searched(2));
    const auto cleared = searches()[1];
    EXPECT_EQ(cleared.value, 0);
    v.TakeDangerLists(&dangers, &cautions);
    EXPECT_TRUE(dangers.empty());
    EXPECT_TRUE(cautions.empty());
    {
        std::lock_guard lock(*v.dangerObjectsLock);
        EXPECT_TRUE(v.dangerObjects.empty());
    }
    // A slow ship that does not move causes no notification.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(searches().size(), 2u);
}

// Found 2026-12: the engine filter dropped a bridge high enough for the ship, so it never reached the danger
// objects. BRIDGE RCID 242 of GB5X01NW (VERCLR 9 m) lies ahead of a ship heading north below it: with a 5 m ship it
// is among the danger objects but not among the dangers; with a 10 m ship it is a danger too.
TEST_F(DangerSearchTest, AHighEnoughBridgeIsADangerObjectButNotADanger)
{
    const GeoPoint belowBridge = deg(60.9144, -32.4950);
    struct Case {
        std::int32_t shipHeight;
        bool danger;
    };
    for (const Case c : {Case{5, false}, Case{10, true}}) {
        NotifyCapture::clear();
        auto rig = searchView({"TestBase"});
        ASSERT_TRUE(rig->ready);
        MapView& v = *rig->view;
        ASSERT_EQ(v.SetDangerSearchParams(c.shipHeight, 300, 30.0, 0, 1.0, 0), com::S_OK);
        const ChartObjectId bridge = objectId(v.databases.front().drawDatabase, "GB5X01NW", 242, 11);
        ASSERT_FALSE(IsNullObjectId(&bridge));
        ASSERT_EQ(v.SetOwnShip(belowBridge.x, belowBridge.y, 0.0, 10.0, 0, 0.0), com::S_OK);
        ASSERT_TRUE(searched(1));
        std::vector<TDangerObject> dangers, cautions;
        v.TakeDangerLists(&dangers, &cautions);
        EXPECT_EQ(holds(dangers, bridge), c.danger) << "ship height " << c.shipHeight;
        EXPECT_FALSE(holds(cautions, bridge));
        std::lock_guard lock(*v.dangerObjectsLock);
        ASSERT_EQ(v.dangerObjects.size(), 1u);
        const auto& ids = v.dangerObjects[0].ObjectIds;
        EXPECT_NE(std::find(ids.begin(), ids.end(), bridge), ids.end()) << "ship height " << c.shipHeight;
    }
}

// Found by users: the danger list's Depth column was empty for soundings (a sounding's depth is the third
// coordinate of its points, not VALSOU), and with the ship's height left at 0, as a fresh installation has it,
// the drying areas ahead were dropped as if they passed under the ship (their depth is written negative, as a
// clearance is). Ahead of the ship at the rock: the drying areas are dangers at any height, and every danger
// that has a depth shows it.
TEST_F(DangerSearchTest, DryingAreasAndSoundingsAheadAreListedWithTheirDepthsAtAnyShipHeight)
{
    for (const std::int32_t height : {0, 10}) {
        NotifyCapture::clear();
        auto rig = searchView({"TestBase"});
        ASSERT_TRUE(rig->ready);
        MapView& v = *rig->view;
        ASSERT_EQ(v.SetDangerSearchParams(height, 300, 90.0, 0, 1.0, 0), com::S_OK);
        ASSERT_EQ(v.SetOwnShip(kShip.x, kShip.y, 0.0, 10.0, 0, 0.0), com::S_OK);
        ASSERT_TRUE(searched(1));
        std::vector<TDangerObject> dangers, cautions;
        v.TakeDangerLists(&dangers, &cautions);
        const auto drying = [](const TDangerObject& d) { return d.ObjectClass == 42 && !d.ValueText.empty() && d.ValueText[0] == '-'; };
        EXPECT_TRUE(std::any_of(dangers.begin(), dangers.end(), drying)) << "ship height " << height;
        const auto soundings = std::count_if(dangers.begin(), dangers.end(), [](const TDangerObject& d) { return d.ObjectClass == 129; });
        EXPECT_GT(soundings, 0) << "ship height " << height;
        // (A rock without VALSOU has no known depth, and no text.)
        for (const TDangerObject& d : dangers) {
            if (d.ObjectClass != 129 && d.ObjectClass != 42) continue;
            EXPECT_FALSE(d.ValueText.empty()) << "class " << d.ObjectClass << ", ship height " << height;
            EXPECT_EQ(d.ValueIsClearance, 0) << "class " << d.ObjectClass;
        }
    }
}

// A sounding is described by its shallowest depth, a clearance is marked as one and an object with neither
// has no text.
TEST_F(DangerSearchTest, DescribingAnObjectGivesItsDepthOrClearance)
{
    const auto object = [](std::int32_t classCode, chartengine::Primitive primitive, std::vector<float> depths,
                           std::vector<chartengine::ObjectAttribute> attributes) {
        chartengine::GeoObject o;
        o.classCode = classCode;
        o.primitive = primitive;
        o.geometry.primitive = primitive;
        o.geometry.parts = {std::vector<GeoPoint>(depths.size(), kShip)};
        o.geometry.depths = std::move(depths);
        o.attributes = std::move(attributes);
        return o;
    };
    using P = chartengine::Primitive;
    struct Case {
        const char* what;
        chartengine::GeoObject object;
        const char* text;
        int clearance;
    };
    const Case cases[] = {
        {"soundings", object(129, P::PointSet, {9.5f, 2.4f, 6.0f}, {}), "2.4", 0},
        {"a drying sounding", object(129, P::PointSet, {-0.6f}, {}), "-0.6", 0},
        {"a sounding without depths", object(129, P::PointSet, {}, {}), "", 0},
        {"a rock", object(153, P::Point, {}, {{179, com::Variant::fromDouble(1.5)}}), "1.5", 0},
        {"a bridge", object(11, P::Line, {}, {{181, com::Variant::fromDouble(9.0)}}), "-9", 1},
        {"a building", object(12, P::Point, {}, {}), "", 0},
    };
    for (const auto& c : cases) {
        TDangerObject d;
        DescribeObject(d, c.object, 46000.0);
        EXPECT_EQ(d.ObjectClass, c.object.classCode) << c.what;
        EXPECT_EQ(d.ValueText, c.text) << c.what;
        EXPECT_EQ(d.ValueIsClearance, c.clearance) << c.what;
    }
}

TEST_F(DangerSearchTest, AShipThatDoesNotMoveIsSearchedOnce)
{
    auto rig = searchView({"TestBase"});
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    ASSERT_EQ(v.SetOwnShip(kShip.x, kShip.y, 0.0, 10.0, 0, 0.0), com::S_OK);
    ASSERT_TRUE(searched(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(searches().size(), 1u);
    // The lists keep their entries until taken.
    std::vector<TDangerObject> dangers;
    v.TakeDangerLists(&dangers, nullptr);
    EXPECT_FALSE(dangers.empty());
}

TEST_F(DangerSearchTest, BaseChartsAreLeftOutWithTheSkipFlag)
{
    for (const std::uint8_t skip : {std::uint8_t{1}, std::uint8_t{0}}) {
        NotifyCapture::clear();
        auto rig = searchView({"TestBase", "World"}, skip);
        ASSERT_TRUE(rig->ready);
        MapView& v = *rig->view;
        ASSERT_EQ(v.SetOwnShip(kShip.x, kShip.y, 0.0, 10.0, 0, 0.0), com::S_OK);
        ASSERT_TRUE(searched(1));
        std::lock_guard lock(*v.dangerObjectsLock);
        std::vector<std::string> names;
        for (const auto& e : v.dangerObjects) names.push_back(e.DatabaseName);
        if (skip) EXPECT_EQ(names, std::vector<std::string>{"TestBase"});
        else EXPECT_EQ(names, (std::vector<std::string>{"TestBase", "World"}));
    }
}

TEST_F(DangerSearchTest, AFailingDatabaseAddsOneFailureMarkerAndTheOthersAreStillSearched)
{
    auto rig = searchView({"TestBase", "World"});
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    // The engine refuses queries on a closed database.
    v.databases.back().drawDatabase->Close();
    ASSERT_EQ(v.SetOwnShip(kShip.x, kShip.y, 0.0, 10.0, 0, 0.0), com::S_OK);
    ASSERT_TRUE(searched(1));
    std::vector<TDangerObject> dangers, cautions;
    v.TakeDangerLists(&dangers, &cautions);
    EXPECT_FALSE(dangers.empty());
    const auto markers = std::count_if(cautions.begin(), cautions.end(), [](const TDangerObject& d) { return d.ObjectClass == AntigroundingFailureClass; });
    ASSERT_EQ(markers, 1);
    const TDangerObject& m = cautions.back();
    EXPECT_TRUE(m.DatabaseName.empty());
    EXPECT_TRUE(IsNullObjectId(&m.ObjectId));
    EXPECT_EQ(m.IsDanger, 0);
    EXPECT_EQ(m.LegIndex, -1);
    EXPECT_GT(m.FoundTime, 0.0);
}

TEST_F(DangerSearchTest, RetainedEntriesExpireUnlessFoundAgain)
{
    testing::FakeClock clock;
    auto rig = searchView({"TestBase"}, 0, 30);
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    const ChartObjectId rock = objectId(v.databases.front().drawDatabase, "AA500003", 28, 153);
    int passes = 0;
    const auto pass = [&](GeoPoint at) {
        EXPECT_EQ(v.SetOwnShip(at.x, at.y, 0.0, 10.0, 0, 0.0), com::S_OK);
        EXPECT_TRUE(searched(++passes));
        std::lock_guard lock(*v.dangerListLock);
        return v.dangerResults[0];
    };
    EXPECT_TRUE(holds(pass(kShip), rock));
    clock.advanceMs(10000);
    EXPECT_TRUE(holds(pass(kOpenSea), rock));                    // 10 s old: kept
    clock.advanceMs(10000);
    EXPECT_TRUE(holds(pass(kShip), rock));                       // found again: renewed at 20 s
    clock.advanceMs(25000);
    EXPECT_TRUE(holds(pass({kOpenSea.x + 1, kOpenSea.y}), rock)); // 25 s since renewed
    clock.advanceMs(6000);
    EXPECT_FALSE(holds(pass(kOpenSea), rock));                   // 31 s: gone
}

TEST_F(DangerSearchTest, WithoutTheEngineComponentsTheWorkerEndsAtOnce)
{
    chartengine::setEngineCreateHookForTesting([](chartengine::EngineClass c, std::string_view) { return c != chartengine::EngineClass::AreaQuery; });
    auto rig = searchView({"TestBase"});
    ASSERT_TRUE(rig->ready);
    MapView& v = *rig->view;
    ASSERT_EQ(v.SetOwnShip(kShip.x, kShip.y, 0.0, 10.0, 0, 0.0), com::S_OK);
    EXPECT_FALSE(NotifyCapture::waitForCode(28, kNotifyDangerResults, 1, 400));
}

TEST_F(DangerSearchTest, OwnShipRefusalsKeepTheLastValues)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    ASSERT_EQ(v.SetOwnShip(kShip.x, kShip.y, 45.0, 12.0, 3, -5.0), com::S_OK);
    struct Case {
        const char* what;
        std::int32_t y;
        double course, speed, turn;
    };
    const Case cases[] = {
        {"course not a number", kShip.y, NAN, 12.0, -5.0},
        {"infinite speed", kShip.y, 45.0, INFINITY, -5.0},
        {"position beyond the pole", (1 << 30) + 1, 45.0, 12.0, -5.0},
        {"turn angle not a number", kShip.y, 45.0, 12.0, NAN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v.SetOwnShip(kShip.x, c.y, c.course, c.speed, 3, c.turn), com::E_INVALIDARG) << c.what;
        const OwnShipSnapshot s = v.OwnShip();
        EXPECT_EQ(s.position, kShip) << c.what;
        EXPECT_EQ(s.courseDegrees, 45.0) << c.what;
        EXPECT_EQ(s.speedKnots, 12.0) << c.what;
        EXPECT_EQ(s.turnAngleDegrees, -5.0) << c.what;
        EXPECT_TRUE(s.valid);
    }
    // One bad value does not stop the others.
    EXPECT_EQ(v.SetOwnShip(kShip.x, kShip.y, 90.0, NAN, 1, 0.0), com::E_INVALIDARG);
    EXPECT_EQ(v.OwnShip().courseDegrees, 90.0);
    EXPECT_EQ(v.OwnShip().speedKnots, 12.0);
    EXPECT_EQ(v.OwnShip().flag, 1);
    v.ClearOwnShip();
    EXPECT_FALSE(v.OwnShip().valid);
    // A view that is not attached takes nothing.
    MapView loose;
    EXPECT_EQ(loose.SetOwnShip(kShip.x, kShip.y, 0, 1, 0, 0), 1);
    EXPECT_FALSE(loose.OwnShip().valid);
}

TEST_F(DangerSearchTest, ParametersRetentionAndTheHalfAngle)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    EXPECT_EQ(v.SetDangerSearchParams(15, 600, 400.0, 90, 2.0, 1), com::E_INVALIDARG);
    EXPECT_EQ(v.shipHeight, 15);
    EXPECT_EQ(v.dangerSearch.timeSpan, 600.0);
    EXPECT_EQ(v.retentionSeconds, 60);
    EXPECT_EQ(v.minSearchSpeed, 2.0);
    EXPECT_EQ(v.skipNonEncDatabases, 1);
    EXPECT_EQ(v.SetDangerSearchParams(15, 0, 22.9, -5, NAN, 0), com::S_OK);
    EXPECT_EQ(v.sectorHalfAngle, 22.0);          // truncated
    EXPECT_EQ(v.dangerSearch.timeSpan, 600.0);   // 0 keeps the look-ahead
    EXPECT_EQ(v.retentionSeconds, 0);
    EXPECT_EQ(v.minSearchSpeed, 2.0);            // not a number: kept
    EXPECT_EQ(v.SetDangerSearchParams(15, 0, NAN, 0, 1.0, 0), com::E_INVALIDARG);
    // Starting the search sets the half-angle to 0; stopping it ends the passes.
    EXPECT_EQ(v.StartDangerSearch(2000), com::S_OK);
    EXPECT_EQ(v.sectorHalfAngle, 0.0);
    EXPECT_EQ(v.dangerSearch.interval, 2000);
    EXPECT_TRUE(v.dangerSearch.HasThread());
    EXPECT_EQ(v.StopDangerSearch(), com::S_OK);
    EXPECT_EQ(v.dangerSearch.interval, -1);
    EXPECT_EQ(v.ShowDangerObjects(2, 1), com::S_OK);
    EXPECT_EQ(v.dangerShow, 2);
    EXPECT_EQ(v.dangerShowAlways, 1);
}

TEST(DangerSector, EdgesCourseAndTurnAngle)
{
    struct Case {
        double course, half, turn;
        double port, ahead, starboard;
    };
    const Case cases[] = {
        {90, 5, -10, 75, 90, 95},
        {90, 5, 10, 85, 90, 105},
        {0, 90, 0, -90, 0, 90},
        {350, 30, 0, -40, -10, 20},
    };
    for (const auto& c : cases) {
        const TGeoPolygone s = BuildDangerSector(kShip, c.course, 12.0, 600.0, c.half, c.turn);
        ASSERT_EQ(s.size(), 5u);
        EXPECT_EQ(s.front(), kShip);
        EXPECT_EQ(s.back(), kShip);
        const double expected[] = {c.port, c.ahead, c.starboard};
        for (int i = 0; i < 3; ++i) {
            double d = 0, b = 0;
            (void)InvPosComputation(kShip, s[static_cast<std::size_t>(i + 1)], &d, &b);
            EXPECT_NEAR(d, 2.0, 1e-4);   // engine units round the points
            EXPECT_NEAR(std::remainder(rad2deg(b) - expected[i], 360.0), 0.0, 1e-3) << c.course << " " << i;
        }
    }
    // Half-angle 0 and no turn: the sector degenerates to the line ahead.
    const TGeoPolygone line = BuildDangerSector(kShip, 45, 10, 300, 0, 0);
    EXPECT_EQ(line[1], line[2]);
    EXPECT_EQ(line[2], line[3]);
}

TEST(AGND_Filter, InterfacesCountAndTheRestrictedTerritorialSea)
{
    AGND_Filter f;
    void* out = &f;
    EXPECT_EQ(f.QueryInterface(IID_IGeoDatabaseQueryFilter, &out), com::E_NOINTERFACE);   // components missing
    EXPECT_EQ(out, &f);                                                                       // left alone
    EXPECT_EQ(f.QueryInterface(*com::Guid::parse("{00000001-0000-0000-C000-000000000046}"), &out), com::E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    f.outer = chartengine::EngineFactory::CreateAntiGroundingFilter();
    f.inner = f.outer.get();
    f.inner->SetSafetyContour(10);
    for (const auto& iid : {IID_IUnknown, IID_IGeoDatabaseQueryFilter}) {
        out = nullptr;
        EXPECT_EQ(f.QueryInterface(iid, &out), com::S_OK);
        EXPECT_EQ(out, static_cast<chartengine::IGeoDatabaseQueryFilter*>(&f));
    }
    EXPECT_EQ(f.refCount, 1);   // no reference added
    EXPECT_EQ(f.AddRef(), 2);
    EXPECT_EQ(f.Release(), 1);
    EXPECT_EQ(f.Release(), 1);   // never below 1: the filter lives on the worker's stack

    const auto object = [](std::int32_t cls, std::vector<chartengine::ObjectAttribute> attrs) {
        chartengine::GeoObject o;
        o.classCode = cls;
        o.primitive = chartengine::Primitive::Area;
        o.geometry.primitive = chartengine::Primitive::Area;
        o.geometry.parts = {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}};
        o.attributes = std::move(attrs);
        return o;
    };
    struct Case {
        const char* what;
        chartengine::GeoObject o;
        chartengine::FilterDecision d;
    };
    const Case cases[] = {
        {"a territorial sea", object(135, {}), chartengine::FilterDecision::Draw},
        {"a territorial sea with a restriction", object(135, {{131, com::Variant::fromString("7")}}), chartengine::FilterDecision::Skip},
        {"a restricted area", object(112, {{131, com::Variant::fromString("7")}}), chartengine::FilterDecision::Draw},
        {"a shallow depth area", object(42, {{87, com::Variant::fromDouble(3)}}), chartengine::FilterDecision::Draw},
        {"a deep depth area", object(42, {{87, com::Variant::fromDouble(30)}}), chartengine::FilterDecision::Skip},
    };
    for (const auto& c : cases) {
        chartengine::FilterDecision d = chartengine::FilterDecision::Stop;
        EXPECT_EQ(f.Filter(nullptr, c.o, d), com::S_OK);
        EXPECT_EQ(d, c.d) << c.what;
    }
}

TEST_F(DangerSearchTest, ListsAreTakenByExchangeAndObjectsCopiedAndResolved)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    const chartengine::ChartDatabasePtr db = v.databases.front().drawDatabase;
    const ChartObjectId rock = objectId(db, "AA500003", 28, 153);
    TDangerObject d;
    d.ObjectId = rock;
    d.DatabaseName = "TestBase";
    v.dangerResults[0] = {d};
    v.dangerResults[1] = {d, d};
    std::vector<TDangerObject> dangers{TDangerObject{}}, cautions;
    v.TakeDangerLists(nullptr, &cautions);   // a null first list still takes the second
    EXPECT_EQ(cautions.size(), 2u);
    v.TakeDangerLists(&dangers, &cautions);
    EXPECT_EQ(dangers.size(), 1u);
    EXPECT_TRUE(cautions.empty());
    v.TakeDangerLists(&dangers, &cautions);   // twice in a row: empty
    EXPECT_TRUE(dangers.empty());

    // The inspector's reference: the database handle and the identifier.
    com::Variant info;
    ASSERT_TRUE(v.GetDangerObjectInfo(&d, &info));
    EXPECT_EQ(info.vt(), com::VT_ARRAY | com::VT_UI1);
    ASSERT_NE(info.array(), nullptr);
    const auto refs = ChartObjectRefsFromBytes(*info.array());
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].ObjectId, rock);
    EXPECT_EQ(ChartDatabaseFromHandle(refs[0].Database).get(), db.get());
    ASSERT_TRUE(v.GetAlertObjectInfo(rock, "TestBase", &info));
    TDangerObject elsewhere = d;
    elsewhere.DatabaseName = "Gone";
    EXPECT_FALSE(v.GetDangerObjectInfo(&elsewhere, &info));
    EXPECT_TRUE(info.isEmpty());
    EXPECT_FALSE(v.GetDangerObjectInfo(nullptr, &info));
    // A closed database's handle no longer resolves.
    ReleaseChartDatabaseHandle(db.get());
    EXPECT_FALSE(ChartDatabaseFromHandle(refs[0].Database));

    // Copying the per-database objects: a source that is not attached changes nothing.
    v.dangerObjects = {{"TestBase", {rock}}};
    MapView loose;
    EXPECT_EQ(v.CopyDangerObjectsFrom(&loose), com::S_FALSE);
    EXPECT_EQ(v.dangerObjects.size(), 1u);
    EXPECT_EQ(v.CopyDangerObjectsFrom(nullptr), com::S_FALSE);
}

TEST_F(DangerSearchTest, DescribingAChartObjectReference)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    const chartengine::ChartDatabasePtr db = rig.view->databases.front().drawDatabase;
    const ChartObjectId rock = objectId(db, "AA500003", 28, 153);
    TDangerObject d;
    DescribeChartObject(&d, {ChartDatabaseHandle(db), rock});
    EXPECT_EQ(d.ObjectId, rock);
    EXPECT_EQ(d.DatabaseName, "TestBase");
    EXPECT_EQ(d.ObjectClass, 153);
    EXPECT_EQ(d.IsArea, 0);
    // An object the database does not hold keeps its class unknown.
    ChartObjectId stranger = rock;
    stranger[2] ^= 0xFF;
    TDangerObject unknown;
    DescribeChartObject(&unknown, {ChartDatabaseHandle(db), stranger});
    EXPECT_EQ(unknown.ObjectClass, -1);
    EXPECT_EQ(unknown.DatabaseName, "TestBase");
    TDangerObject noDatabase;
    DescribeChartObject(&noDatabase, {0, rock});
    EXPECT_TRUE(noDatabase.DatabaseName.empty());
    EXPECT_EQ(noDatabase.ObjectClass, -1);
}

}  // namespace
}  // namespace orveld
