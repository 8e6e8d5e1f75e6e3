/*
 * Checks how a radar scene is built from chart objects and table targets, and how a feeder hands
 * it to a simulated radar. The first two tests call the builders directly, with one harbour chart
 * and a hand-filled TargetTable. The third drives SimulatedRadarFeeder and a SimulatedRadar step
 * by step; each Update is judged against the state the previous one left, so the order of its
 * steps matters.
 */
#include "chartprogram/targets/RadarSceneBuilder.h"

#include <gtest/gtest.h>

#include "RadarTestSupport.h"
#include "chartprogram/sensors/TargetTable.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld::targets {
namespace {

GeoPoint from(GeoPoint p, double bearingDeg, double nm)
{
    GeoPoint out = p;
    (void)DirPosComputation(p, &out, deg2rad(bearingDeg), nm);
    return out;
}

TEST(RadarScene, ChartObjectsAroundTheRadar)
{
    const auto db = test::harbourDatabase();
    // IsOpen tells that the database opened, not that the cell was imported; an empty import would
    // show in the counts below.
    ASSERT_TRUE(db && db->IsOpen());
    const radar::SimScene scene = BuildChartScene({db}, test::harbourCentre(), 3.0);
    EXPECT_GT(scene.landAreas.size(), 0u) << "LNDARE";
    EXPECT_GT(scene.coastlines.size(), 10u) << "COALNE, SLCONS, building outlines";
    EXPECT_GT(scene.reflectors.size(), 5u) << "buoys, beacons, buildings, landmarks";
    EXPECT_TRUE(scene.targets.empty());
    for (const auto& r : scene.reflectors) {
        double d = 0;
        (void)InvPosComputation(test::harbourCentre(), r.position, &d, nullptr);
        // A square reaching 3 NM to each side has its corners 3 * 1.414 = 4.24 NM from the centre,
        // so 4.5 NM admits them with a little room.
        EXPECT_LT(d, 3.0 * 1.5) << "within the selected square";
    }
    const radar::SimScene far = BuildChartScene({db}, GeoPoint{deg2nrm(10.0), deg2nrm(59.0)}, 3.0);
    EXPECT_TRUE(far.landAreas.empty());
    EXPECT_TRUE(far.coastlines.empty());
    EXPECT_TRUE(far.reflectors.empty());
    EXPECT_TRUE(BuildChartScene({db, nullptr}, test::harbourCentre(), -1.0).landAreas.empty());
}

TEST(RadarScene, TargetsOfTheTable)
{
    TargetTable table;
    const GeoPoint centre = test::harbourCentre();
    const auto put = [&](int slot, std::int8_t kind, GeoPoint pos, float speed, float course) -> Arpa_typ& {
        Arpa_typ& t = table[slot];
        t.id = 1000 + slot;
        t.kind = kind;
        t.pos = pos;
        t.speed = speed;
        t.course = course;
        return t;
    };
    put(0, kTargetRadar, from(centre, 90, 1.0), 12.0f, 270.0f);
    // Bow 150 plus stern 40 gives the length of 190 expected below; slot 0 gets no dimensions and
    // is expected at 50.
    put(1, kTargetAisVessel, from(centre, 0, 2.0), kNotAvailable, 10.0f).static_data.dim_bow = 150;
    table[1].static_data.dim_stern = 40;
    put(2, kTargetAisStation, from(centre, 0, 1.0), 0, 0);     // an aid to navigation: not a moving target
    put(3, kTargetSimulated, from(centre, 180, 20.0), 5, 5);   // beyond the radius
    put(4, kTargetRadar, from(centre, 180, 1.0), 5, 5);
    // Slot 4 lies within the radius and has the same kind as slot 0, so its release is what must
    // keep it out.
    table.Release(4);
    const auto targets = BuildSceneTargets(table, centre, 5.0);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].speedKnots, 12.0);
    EXPECT_EQ(targets[0].courseDeg, 270.0);
    EXPECT_EQ(targets[0].lengthMetres, 50.0);
    EXPECT_EQ(targets[1].speedKnots, 0.0) << "speed not available: standing";
    EXPECT_EQ(targets[1].lengthMetres, 190.0);
}

TEST(RadarScene, TheFeederReadsTheChartAgainOnlyWhenTheShipHasMoved)
{
    radar::SimulatedRadar::Settings s;
    s.ownThread = false;
    s.rangeCode = 5;   // 1.5 NM
    radar::SimulatedRadar sim(s);
    test::PictureView pv;
    TMapViewDatabase entry;
    entry.name = "Harbour";
    entry.drawDatabase = test::harbourDatabase();
    pv.view.databases.push_back(entry);
    SimulatedRadarFeeder feeder(sim);
    TargetTable table;
    const GeoPoint centre = test::harbourCentre();
    // This is about 2.32 NM, a third of it about 0.77 NM: the 0.3 NM move below stays under that,
    // the 0.9 NM move passes it.
    EXPECT_NEAR(feeder.SceneRadiusNm(), 1.5 / 992 * 1024 * 1.5, 1e-9);

    feeder.Update(&pv.view, {centre, 45, 45, 10}, &table);
    EXPECT_EQ(feeder.ChartReads(), 1u);
    EXPECT_EQ(sim.OwnShip().headingDeg, 45);
    feeder.Update(&pv.view, {from(centre, 45, 0.3), 45, 45, 10}, &table);
    EXPECT_EQ(feeder.ChartReads(), 1u);
    feeder.Update(&pv.view, {from(centre, 45, 0.9), 45, 45, 10}, &table);
    EXPECT_EQ(feeder.ChartReads(), 2u) << "moved more than a third of the radius";
    // The ship stays where it was, so the third read comes from the charts going away with the
    // null view.
    feeder.Update(nullptr, {from(centre, 45, 0.9), 45, 45, 10}, nullptr);
    EXPECT_EQ(feeder.ChartReads(), 3u) << "the charts changed";

    // The harbour on the simulated radar: land echoes all round the ship in the middle of the harbour.
    feeder.Update(&pv.view, {centre, 0, 0, 0}, &table);
    ASSERT_EQ(sim.InitialITRON(), 0);
    radar::ParameterBlock block{};
    ASSERT_EQ(sim.NcInitialNavnetCommon(radar::ToNameBuffer("PRADU020"), block), 0);
    // A static can be used in the lambda without a capture. It is set to 0 separately because it
    // keeps its value when the test is repeated in one process.
    static int strong = 0;
    strong = 0;
    ASSERT_EQ(sim.RmSetEchoCallbackFunc([](std::int32_t, std::int16_t, const std::uint8_t* samples, std::uint16_t n, std::uint16_t,
                                           std::uint16_t, std::uint16_t, std::uint16_t, std::int32_t) {
                  for (int j = 0; j < n; ++j)
                      if (samples[j] >= 230) ++strong;
                  return 0;
              }),
              0);
    radar::NameBuffer zero{};
    ASSERT_EQ(sim.RmInitialModule(zero, 0), 0);
    ASSERT_EQ(sim.RmSetRadarSource(0, radar::ToNameBuffer("RADAR"), 0), 0);
    ASSERT_EQ(sim.DeliverSweeps(512), 512);
    EXPECT_GT(strong, 1000) << "shores, quays and buildings";
    const auto rebuilds = sim.PolarRebuilds();
    // New targets alone make no new polar picture.
    Arpa_typ& t = table[7];
    // Ship position and charts are those of the Update before, so this target is the only new
    // thing for the feeder to pass on.
    t.id = 1007;
    t.kind = kTargetRadar;
    t.pos = from(centre, 10, 0.5);
    feeder.Update(&pv.view, {centre, 0, 0, 0}, &table);
    ASSERT_EQ(sim.DeliverSweeps(4096), 4096);
    EXPECT_EQ(sim.PolarRebuilds(), rebuilds) << "the polar picture stays";
}

}  // namespace
}  // namespace orveld::targets
