// The C-Routes engine client: lifecycle, options and their ini file, the catalogue, restrictions and
// legs, against a scripted engine; and a route over the real sea-lane network.
#include "FakeRouteEngine.h"

#include "platform/croutes/SeaLaneEngine.h"
#include "platform/os/IniFile.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orveld::linkstest {
namespace {

using com::Variant;

class CRoutes : public ::testing::Test {
protected:
    testing::TempProgramFolder home;
};

TEST_F(CRoutes, LifecycleKeepsTheFirstDatabaseAndReleasesOnFailure) {
    FakeEngineManager f;
    EXPECT_EQ(f.manager->Initialize(nullptr), com::E_POINTER);
    ASSERT_EQ(f.initialise(), 0);
    EXPECT_TRUE(f.manager->Initialised);
    FakeRouteEngine* first = f.engine;
    EXPECT_EQ(f.initialise(), 0);   // already initialised: nothing changes
    EXPECT_EQ(f.engine, first);
    EXPECT_EQ(first->attaches, 1);
    EXPECT_EQ(first->optionOrder, (std::vector<std::int32_t>{1, 3, 4, 5, 0}));
    EXPECT_EQ(first->options[0].vt(), com::VT_R8);
    EXPECT_EQ(first->options[1].vt(), com::VT_I4);
    f.manager->Restrictions.push_back({});
    f.manager->Legs.push_back({});
    f.manager->Shutdown();
    EXPECT_FALSE(f.manager->Initialised);
    EXPECT_EQ(f.manager->Engine(), nullptr);
    EXPECT_TRUE(f.manager->Restrictions.empty() && f.manager->Legs.empty());
    std::vector<std::string> countries;
    EXPECT_EQ(f.manager->GetCountries(&countries), com::OLE_E_BLANK);

    FakeEngineManager refused([](FakeRouteEngine& e) { e.attachResult = com::E_FAIL; });
    EXPECT_EQ(refused.initialise(), com::E_FAIL);
    EXPECT_FALSE(refused.manager->Initialised);
    EXPECT_EQ(refused.manager->Engine(), nullptr);
    // No network in the program folder: no engine, and the manager stays uninitialised.
    CRoutesManager missing;
    EXPECT_EQ(missing.Initialize(FakeEngineManager::database()), croutes::REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(missing.Initialised);
}

TEST_F(CRoutes, OptionsComeFromTheIniFileAndGoBackToIt) {
    FakeEngineManager plain;
    ASSERT_EQ(plain.initialise(), 0);
    EXPECT_TRUE(plain.manager->UseInshore);
    EXPECT_FALSE(plain.manager->UseRivers || plain.manager->UseDeepwater || plain.manager->UseDeviation || plain.manager->IgnoreDraft);
    EXPECT_EQ(plain.manager->ReadDatabaseSetting(), "");

    const struct {
        const char* value;
        bool rivers;
    } cases[] = {{"1", true}, {"0", false}, {"2", true}, {"yes", false}, {"", false}, {" 1x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        home.writeFile("CRoutes.ini", std::string("[Config]\r\nuse_database=World\r\nUseRivers=") + c.value + "\r\nUseInshore=0\r\n");
        FakeEngineManager f;
        ASSERT_EQ(f.initialise(), 0);
        EXPECT_EQ(f.manager->UseRivers, c.rivers);
        EXPECT_FALSE(f.manager->UseInshore);
        EXPECT_EQ(f.manager->ReadDatabaseSetting(), "World");
        EXPECT_EQ(f.engine->options[4], Variant::fromInt32(c.rivers ? 1 : 0));
    }

    FakeEngineManager f;
    ASSERT_EQ(f.initialise(), 0);
    ASSERT_EQ(f.manager->SetDraught(9.5), 0);
    EXPECT_EQ(f.engine->options[0], Variant::fromDouble(9.5));
    EXPECT_TRUE(f.manager->SetIgnoreDraft(true));
    EXPECT_EQ(f.engine->options[0], Variant::fromDouble(0.0));   // the engine is given no draught
    EXPECT_TRUE(f.manager->SetDeepwater(true));
    EXPECT_TRUE(f.manager->SetUseDeviation(true));
    const os::IniFile ini(home.path() / "CRoutes.ini");
    EXPECT_EQ(ini.readString("Config", "IgnoreDraft", ""), "1");
    EXPECT_EQ(ini.readString("Config", "UseDeepwater", ""), "1");
    EXPECT_EQ(ini.readString("Config", "UseDeviation", ""), "1");
    EXPECT_EQ(ini.readString("Config", "UseInshore", ""), "0");
    EXPECT_EQ(ini.readString("Config", "use_database", "x"), "World");   // never written, kept
    // An engine that does not confirm the value: false, and the field keeps the new value.
    f.engine->answers[4] = Variant::fromInt32(0);
    EXPECT_FALSE(f.manager->SetRivers(true));
    EXPECT_TRUE(f.manager->UseRivers);
    EXPECT_TRUE(f.manager->SetRivers(true));   // unchanged: true at once
}

TEST_F(CRoutes, CountriesPortsAndDetails) {
    FakeEngineManager f([](FakeRouteEngine& e) {
        e.addPort("Oslo", "Norway", 59.9, 10.74, 11.0, 4, 1 | 2 | 16);
        e.addPort("Bergen", "Norway", 60.4, 5.31, 12.0);
        e.addPort("Aarhus", "Denmark", 56.15, 10.22, 0.0, 2);
        e.addPort("Hidden", "Denmark", 55.0, 10.0, 5.0, 1, 0);   // not listed
        e.addPort("Berlin", "Germany", 52.5, 13.4, 3.0, 3);
    });
    ASSERT_EQ(f.initialise(), 0);
    std::vector<std::string> countries;
    ASSERT_EQ(f.manager->GetCountries(&countries), 0);
    EXPECT_EQ(countries, (std::vector<std::string>{"Denmark", "Germany", "Norway"}));
    std::vector<TCRoutesPort> ports;
    ASSERT_EQ(f.manager->GetPorts("Norway", "", &ports), 0);
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].Name, "Bergen");
    EXPECT_EQ(ports[0].Position.y, deg2nrm(60.4));
    EXPECT_EQ(ports[0].Position.x, deg2nrm(5.31));
    ASSERT_EQ(f.manager->GetPorts("", "BER", &ports), 0);
    EXPECT_EQ(ports.size(), 2u);   // Bergen, Berlin
    // Unlisted ports show only with a chart engine of version 406 or later.
    f.manager->chartEngineVersion = [] { return 405; };
    ASSERT_EQ(f.manager->GetPorts("Denmark", "", &ports), 0);
    EXPECT_EQ(ports.size(), 1u);
    f.manager->chartEngineVersion = [] { return 406; };
    ASSERT_EQ(f.manager->GetPorts("Denmark", "", &ports), 0);
    EXPECT_EQ(ports.size(), 2u);
    EXPECT_EQ(f.manager->GetPorts("Atlantis", "", &ports), com::E_FAIL);
    EXPECT_TRUE(ports.empty());

    TCRoutesPortDetails d;
    EXPECT_EQ(f.manager->GetPortDetails("", &d), com::E_INVALIDARG);
    EXPECT_EQ(f.manager->GetPortDetails("Nowhere", &d), 1);
    ASSERT_EQ(f.manager->GetPortDetails("oslo", &d), 0);
    EXPECT_EQ(d.Name, "oslo");
    EXPECT_EQ(d.Country, "Norway");
    EXPECT_DOUBLE_EQ(d.MaxDepth, 11.0);
    EXPECT_EQ(d.Size, 4);
    EXPECT_EQ(d.Web, "www.Oslo");
    EXPECT_TRUE(d.FixedCranes);
    EXPECT_FALSE(d.MobileCranes);
    EXPECT_TRUE(d.PilotageCompulsory);
    EXPECT_FALSE(d.OilTerminal);
    EXPECT_EQ(PortSizeText(8), "Large");
    EXPECT_EQ(PortSizeText(1), "Very Small");
    EXPECT_EQ(PortSizeText(3), "");
}

TEST_F(CRoutes, PassagesFollowTheIniFileAndTheirOutlines) {
    const auto setup = [](FakeRouteEngine& e) {
        e.addPassage("Suez", true, {0, 0, 10, 0, 10, 10, 0, 10});
        e.addPassage("Dover", false, {0, 0, 10, 0, 10});      // an odd outline
        e.addPassage("Bosporus", false, {5, 5, 6, 6, 7, 5});
    };
    // Sorted by name: 0 Bosporus, 1 Dover, 2 Suez.
    home.writeFile("CRoutes.ini", "[Passages]\r\n2=1\r\n0=0\r\n");
    FakeEngineManager f(setup);
    ASSERT_EQ(f.initialise(), 0);
    std::vector<TCRoutesPassage> passages;
    ASSERT_EQ(f.manager->GetPassages(&passages), 0);
    ASSERT_EQ(passages.size(), 3u);
    EXPECT_EQ(passages[0].Name, "Bosporus");
    EXPECT_FALSE(passages[0].Allowed);   // 0: blocked in the engine now
    EXPECT_TRUE(passages[1].Allowed);    // absent: the engine's own setting
    EXPECT_TRUE(passages[2].Allowed);    // 1: the engine's block is lifted
    EXPECT_EQ(passages[2].Index, 2);
    EXPECT_EQ(f.engine->passages->records[0].values[1].toInt32(), 0);   // Suez, unblocked in the engine
    // The operator blocks Dover: engine and ini follow.
    ASSERT_EQ(f.manager->SetPassageAllowed(1, false), 0);
    EXPECT_EQ(os::IniFile(home.path() / "CRoutes.ini").readString("Passages", "1", ""), "0");
    EXPECT_EQ(f.manager->SetPassageAllowed(1, false), 0);   // no change
    EXPECT_EQ(f.manager->SetPassageAllowed(3, true), com::E_FAIL);
    // Outlines.
    ASSERT_EQ(f.manager->ShowPassageShape(2), 0);
    EXPECT_TRUE(f.manager->PassageShapeShown);
    EXPECT_EQ(f.manager->PassageShape.size(), 4u);
    EXPECT_EQ(f.manager->ShowPassageShape(1), com::E_FAIL);
    EXPECT_FALSE(f.manager->PassageShapeShown);
    EXPECT_TRUE(f.manager->PassageShape.empty());
    std::vector<GeoPoint> shape;
    EXPECT_EQ(f.manager->GetPassageShape(-1, &shape), com::E_INVALIDARG);
    EXPECT_EQ(f.manager->GetPassageShape(3, &shape), com::E_INVALIDARG);
}

TEST_F(CRoutes, RestrictionsAreNamedByTheirCountAndDeletedByPlace) {
    FakeEngineManager f;
    ASSERT_EQ(f.initialise(), 0);
    EXPECT_EQ(f.manager->AddRestriction(at(50, 1), at(50, 1)), com::E_INVALIDARG);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(f.manager->AddRestriction(at(50 + i, 1), at(50 + i, 2)), 0);
    ASSERT_EQ(f.manager->Restrictions.size(), 3u);
    const TCRoutesRestriction& first = f.manager->Restrictions.front();
    // The rectangle lies 0.001 NM to each side: a line running east has its right side to the south.
    EXPECT_LT(first.FromRight.y, first.From.y);
    EXPECT_GT(first.FromLeft.y, first.From.y);
    double d = 0, b = 0;
    RL_InvPosComputation(first.From, first.FromRight, &d, &b);
    EXPECT_NEAR(d, 0.001, 1e-5);   // within the integer unit (about 1 cm)
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& r : f.engine->restrictions->records) out.push_back(r.values[0].toString());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"1", "2", "3"}));
    const com::Variant& polygon = f.engine->restrictions->records[0].values[2];
    EXPECT_EQ(polygon.vt(), com::VT_ARRAY | com::VT_I4);
    EXPECT_EQ(polygon.elementCount(), 10u);
    EXPECT_EQ(polygon.array()->int32At(0), first.FromRight.x);
    EXPECT_EQ(polygon.array()->int32At(32), first.FromRight.x);   // closed
    ASSERT_TRUE(f.manager->DeleteRestriction(&*std::next(f.manager->Restrictions.begin())));
    ASSERT_EQ(f.manager->AddRestriction(at(60, 1), at(60, 2)), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"1", "3", "3"}));   // a name may repeat after a deletion
    TCRoutesRestriction stranger;
    EXPECT_FALSE(f.manager->DeleteRestriction(&stranger));
    ASSERT_EQ(f.manager->ClearRestrictions(), 0);
    EXPECT_TRUE(f.manager->Restrictions.empty());
    EXPECT_TRUE(f.engine->restrictions->records.empty());
}

TEST_F(CRoutes, WhichStopListsArePreviewedAndCreated) {
    FakeEngineManager f;
    ASSERT_EQ(f.initialise(), 0);
    const GeoPoint a = at(50, 1), b = at(51, 2), own = at(49, 0);
    std::vector<TCRoutesWaypoint> points;
    const struct {
        const char* what;
        std::vector<TCRoutesStop> stops;
        com::HRESULT preview;
        std::size_t legs;
    } cases[] = {
        {"no stops", {}, com::E_INVALIDARG, 0},
        {"own ship only", {stopAt(own, 0)}, com::E_INVALIDARG, 0},
        {"one position", {stopAt(a, 1)}, com::E_INVALIDARG, 0},
        {"two stops at one position", {stopAt(a), stopAt(a)}, com::E_INVALIDARG, 0},
        {"A, A, B", {stopAt(a), stopAt(a), stopAt(b)}, com::S_OK, 1},
        {"A, B, B", {stopAt(a), stopAt(b), stopAt(b)}, com::S_OK, 1},
        {"one port", {stopAt(b, 2)}, com::S_OK, 1},
        {"one port at own ship", {stopAt(own, 2)}, com::E_FAIL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.manager->Legs.clear();
        EXPECT_EQ(f.manager->ComputeLegs(c.stops, own), c.preview);
        EXPECT_EQ(f.manager->Legs.size(), c.legs);
        EXPECT_EQ(f.manager->GenerateRoute(c.stops, &points, &own), c.preview == com::S_OK ? com::S_OK : c.preview);
    }
    f.manager->Legs.clear();
    ASSERT_EQ(f.manager->ComputeLegs({stopAt(a), stopAt(a), stopAt(b)}, own), 0);
    EXPECT_EQ(f.manager->Legs[0].Points.front().Position, a);
    ASSERT_EQ(f.manager->ComputeLegs({stopAt(b, 2)}, own), 0);
    EXPECT_EQ(f.manager->Legs[0].Points.front().Position, own);
    EXPECT_EQ(f.manager->GenerateRoute({stopAt(b, 2)}, nullptr, &own), com::E_INVALIDARG);
}

TEST_F(CRoutes, FailedAndEmptyLegs) {
    const GeoPoint a = at(50, 1), b = at(51, 2), c = at(52, 3), d = at(53, 4), own = at(49, 0);
    const std::vector<TCRoutesStop> stops{stopAt(a), stopAt(b), stopAt(c), stopAt(d)};
    // The engine fails the second leg.
    FakeEngineManager f([&](FakeRouteEngine& e) {
        e.legs = [&](GeoPoint from, GeoPoint to) {
            if (from == b) return FakeRouteEngine::Leg{com::E_FAIL, {}};
            return FakeRouteEngine::Leg{com::S_OK, {from, at(0.5 * (nrm2deg(from.y) + nrm2deg(to.y)), 1.5), to}};
        };
    });
    ASSERT_EQ(f.initialise(), 0);
    ASSERT_EQ(f.manager->ComputeLegs(stops, own), 0);
    ASSERT_EQ(f.manager->Legs.size(), 3u);
    EXPECT_TRUE(f.manager->Legs[0].Generated);
    EXPECT_FALSE(f.manager->Legs[1].Generated);
    EXPECT_EQ(f.manager->Legs[1].Points.size(), 2u);
    EXPECT_EQ(f.manager->Legs[1].Points[0].LaneWidth, 0);
    EXPECT_TRUE(f.manager->Legs[2].Generated);
    EXPECT_EQ(f.manager->Legs[0].Points[1].LaneWidth, 200);
    std::vector<TCRoutesWaypoint> points;
    EXPECT_EQ(f.manager->GenerateRoute(stops, &points, &own), com::E_FAIL);
    EXPECT_EQ(points.size(), 3u);   // the first leg's points only

    // The engine gives one record for the second leg: a straight leg in the preview, and no route (a leg
    // that adds no point would leave a gap in the route).
    FakeEngineManager g([&](FakeRouteEngine& e) {
        e.legs = [&](GeoPoint from, GeoPoint to) {
            if (from == b) return FakeRouteEngine::Leg{com::S_OK, {from}};
            return FakeRouteEngine::Leg{com::S_OK, {from, to}};
        };
    });
    ASSERT_EQ(g.initialise(), 0);
    ASSERT_EQ(g.manager->ComputeLegs(stops, own), 0);
    EXPECT_FALSE(g.manager->Legs[1].Generated);
    EXPECT_EQ(g.manager->GenerateRoute(stops, &points, &own), com::E_FAIL);
    // One record for the first leg: nothing added, E_FAIL.
    std::vector<TCRoutesWaypoint> leg;
    EXPECT_EQ(g.manager->GetLeg(b, c, &leg), com::E_FAIL);
    EXPECT_TRUE(leg.empty());
    EXPECT_EQ(g.manager->GetLeg(a, a, &leg), com::E_INVALIDARG);
    // A list that already held points succeeds even when the leg adds none.
    leg.push_back({a, 0});
    EXPECT_EQ(g.manager->GetLeg(b, c, &leg), 0);
    // Below chart engine 406 any result other than 0 is a failure, from 406 only a negative one.
    FakeEngineManager h([&](FakeRouteEngine& e) { e.legs = [](GeoPoint from, GeoPoint to) { return FakeRouteEngine::Leg{com::S_FALSE, {}}; }; });
    ASSERT_EQ(h.initialise(), 0);
    leg.clear();
    h.manager->chartEngineVersion = [] { return 402; };
    EXPECT_EQ(h.manager->GetLeg(a, b, &leg), com::S_FALSE);
    h.manager->chartEngineVersion = [] { return 406; };
    EXPECT_EQ(h.manager->GetLeg(a, b, &leg), com::E_FAIL);
}

TEST_F(CRoutes, RouteOverTheRealNetwork) {
    std::filesystem::copy_file(testing::testDataFolder() / "searoute" / croutes::kSeaLaneNetworkFile,
                               home.path() / croutes::kSeaLaneNetworkFile);
    CRoutesManager routes;
    ASSERT_EQ(routes.Initialize(FakeEngineManager::database()), 0);
    std::vector<TCRoutesPort> ports;
    ASSERT_EQ(routes.GetPorts("", "ROT", &ports), 0);
    ASSERT_EQ(ports.size(), 1u);
    std::vector<TCRoutesPort> singapore;
    ASSERT_EQ(routes.GetPorts("Singapore", "", &singapore), 0);
    ASSERT_EQ(singapore.size(), 1u);
    TCRoutesStop from = stopAt(ports[0].Position, 2), to = stopAt(singapore[0].Position, 2);
    std::vector<TCRoutesWaypoint> points;
    const GeoPoint own{};
    ASSERT_EQ(routes.GenerateRoute({from, to}, &points, &own), 0);
    EXPECT_GT(points.size(), 20u);
    EXPECT_EQ(points.front().Position, from.Position);
    EXPECT_EQ(points.back().Position, to.Position);
    std::vector<TCRoutesPassage> passages;
    ASSERT_EQ(routes.GetPassages(&passages), 0);
    EXPECT_EQ(passages.size(), 8u);
    // Draught deeper than Singapore's 16 m: no route.
    ASSERT_EQ(routes.SetDraught(17.0), 0);
    EXPECT_EQ(routes.GenerateRoute({from, to}, &points, &own), com::E_FAIL);
    EXPECT_TRUE(routes.SetIgnoreDraft(true));
    EXPECT_EQ(routes.GenerateRoute({from, to}, &points, &own), 0);
    // Both ports lie by their lanes (within the dialog's 30 NM; Singapore's lane passes 17 NM off).
    ASSERT_EQ(routes.StopJoinNm.size(), 2u);
    for (const double nm : routes.StopJoinNm) {
        EXPECT_GE(nm, 0.0);
        EXPECT_LT(nm, 30.0);
    }

    // Found 2026-12: a stop in the middle of Africa gave a route whose first leg ran 729 NM over land, and
    // nothing told how far the stop lay from the sea lanes.
    const TCRoutesStop inland = stopAt(GeoPoint{deg2nrm(20.0), deg2nrm(5.0)}, 1);
    ASSERT_EQ(routes.GenerateRoute({inland, from}, &points, &own), 0);
    ASSERT_EQ(routes.StopJoinNm.size(), 2u);
    EXPECT_NEAR(routes.StopJoinNm[0], 728.0, 5.0);
    EXPECT_LT(routes.StopJoinNm[1], 30.0);
    EXPECT_EQ(routes.OwnShipJoinNm, -1.0);
    // From own ship there, to one port.
    ASSERT_EQ(routes.GenerateRoute({to}, &points, &inland.Position), 0);
    EXPECT_NEAR(routes.OwnShipJoinNm, 728.0, 5.0);
    ASSERT_EQ(routes.StopJoinNm.size(), 1u);
    EXPECT_LT(routes.StopJoinNm[0], 30.0);
    // A stop on a lane: the engine marks the stop itself as on the network.
    const croutes::SeaLaneNetwork& net = dynamic_cast<croutes::SeaLaneEngine&>(*routes.Engine()).network();
    const croutes::LonLat node = net.Node(net.NearestNode({3.0, 56.0}, {}, net.MainComponent()));   // the North Sea
    const TCRoutesStop onLane = stopAt(GeoPoint{deg2nrm(node.lon), deg2nrm(node.lat)}, 1);
    ASSERT_EQ(routes.GenerateRoute({onLane, from}, &points, &own), 0);
    EXPECT_LT(routes.StopJoinNm[0], 0.01);
}

}  // namespace
}  // namespace orveld::linkstest
