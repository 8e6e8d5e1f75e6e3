/*
 * Drives the simulated radar through its library calls and setters and checks the sweeps that come
 * back, next to the range-code table and the fixed-length name buffers it relies on. A test builds
 * a scene around one fixed position, brings the set up in the order the set demands, has sweeps
 * delivered and then examines what the callback stored. The store is static and shared by the
 * tests, so the fixture empties it around each of its tests. Except in the last test, sweeps are
 * sent on the test's own thread, so turns take no real time and results can be read directly after
 * delivery.
 */
#include "platform/radar/SimulatedRadar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/geodesy/Geodesy.h"
#include "testing/WaitUntil.h"

namespace orveld::radar {
namespace {

// What the echo callback received (the callback is a plain function, as the library takes it).
struct Sweep {
    // A copy of the samples, so that a test can look at them long after the callback has returned.
    std::vector<std::uint8_t> samples;
    std::uint16_t rangeSamples;
    std::uint16_t rangeCode;
    std::uint16_t angle;
    std::uint16_t offset;
};
struct Capture {
    static std::mutex mutex;
    static std::vector<Sweep> sweeps;
    // Runs on whichever thread sends the sweep, so it appends under the lock. The parameters
    // without a name are not checked by these tests.
    static std::int32_t callback(std::int32_t, std::int16_t, const std::uint8_t* samples, std::uint16_t count, std::uint16_t rangeSamples,
                                 std::uint16_t rangeCode, std::uint16_t angle, std::uint16_t offset, std::int32_t)
    {
        std::lock_guard lock(mutex);
        sweeps.push_back({std::vector<std::uint8_t>(samples, samples + count), rangeSamples, rangeCode, angle, offset});
        return 0;
    }
    // Takes the lock, which lets a test poll the count while the set's own thread is still
    // appending. The tests that read the vector directly have their sweeps delivered on the same
    // thread and need no lock.
    static std::size_t size()
    {
        std::lock_guard lock(mutex);
        return sweeps.size();
    }
    static void clear()
    {
        std::lock_guard lock(mutex);
        sweeps.clear();
    }
};
std::mutex Capture::mutex;
std::vector<Sweep> Capture::sweeps;

constexpr double kLat = 50.0;
constexpr double kLon = 1.0;

// A point at a true bearing (degrees) and distance (NM) from the fixed position, longitude being
// the first member of GeoPoint. It knows nothing of the ship set on the radar, so bearings and
// ranges in a sweep match only if the ship is given the same position.
GeoPoint at(double bearingDeg, double distanceNm)
{
    GeoPoint p;
    (void)DirPosComputation(GeoPoint{deg2nrm(kLon), deg2nrm(kLat)}, &p, deg2rad(bearingDeg), distanceNm);
    return p;
}

// Base settings for repeatable sweeps: sent by the caller, with 8 angle steps between them (8192 /
// 1024). With clutter and noise at zero, open water must read exactly 0, which several tests rely
// on.
SimulatedRadar::Settings quiet()
{
    SimulatedRadar::Settings s;
    s.ownThread = false;
    s.sweepsPerTurn = 1024;
    s.clutterLevel = 0;
    s.noiseLevel = 0;
    s.rangeCode = 4;   // 1 NM
    return s;
}

// Brings the set up as the overlay's connection thread does, selecting the source.
void bringUp(SimulatedRadar& radar, const std::string& source = "RADAR")
{
    // The network layer has to be up before RmInitialModule, which is refused otherwise. The
    // source comes last, and since sending needs a known source, no sweep can arrive before that
    // call.
    ASSERT_EQ(radar.InitialITRON(), 0);
    ASSERT_EQ(radar.NcSetNetworkIpAddress(172, 31, 3, 20), 0);
    ASSERT_EQ(radar.NcSetNetworkSubnetMask(255, 255, 255, 0), 0);
    ParameterBlock block{};
    block[0] = 1;
    ASSERT_EQ(radar.NcInitialNavnetCommon(ToNameBuffer("PRADU020"), block), 0);
    ASSERT_EQ(radar.RmSetEchoCallbackFunc(&Capture::callback), 0);
    NameBuffer zero{};
    ASSERT_EQ(radar.RmInitialModule(zero, 0), 0);
    ASSERT_EQ(radar.RmSetRadarSource(0, ToNameBuffer(source), 0), 0);
}

// The sweep of the last turn whose true direction (angle + offset) is nearest to the bearing.
const Sweep& sweepToward(double bearingDeg)
{
    // Degrees to angle steps: 90 gives 2048. The modulo brings 360, or a bearing that rounds up to
    // it, back to 0.
    const int want = static_cast<int>(std::lround(bearingDeg / 360.0 * 8192)) % 8192;
    const Sweep* best = nullptr;
    int bestDiff = 1 << 30;
    for (const Sweep& s : Capture::sweeps) {
        // Angle plus offset can pass 8191, hence the modulo, and the distance is then taken the
        // short way round. For a bearing of 0, a sweep at 8184 differs by 8184 one way but by 8
        // the other, so it counts as 8 steps off.
        int d = std::abs((s.angle + s.offset) % 8192 - want);
        d = std::min(d, 8192 - d);
        if (d < bestDiff) {
            bestDiff = d;
            best = &s;
        }
    }
    // At least one sweep must have been captured, or there is nothing to refer to. The reference
    // points into the captured vector and ends with the next clear or added sweep. With several
    // turns captured the earliest of equally near sweeps is returned, so callers capture a single
    // turn.
    return *best;
}

// Strongest sample in the half-open window from..to, cut to the samples present. A window wholly
// outside the sweep gives 0, the same as open water, so check the window when expecting 0.
std::uint8_t maxBetween(const Sweep& s, int from, int to)
{
    std::uint8_t m = 0;
    for (int j = std::max(0, from); j < std::min<int>(to, static_cast<int>(s.samples.size())); ++j) m = std::max(m, s.samples[static_cast<std::size_t>(j)]);
    return m;
}

class SimulatedRadarTest : public ::testing::Test {
protected:
    void SetUp() override { Capture::clear(); }
    void TearDown() override { Capture::clear(); }
};

TEST(RadarRangeCodes, TableAndTheLongRangesOf512Samples)
{
    struct Case {
        int code;
        int samples;
        std::optional<double> range;
    };
    // Codes 1 and 2 change meaning at exactly 512 samples: with 500 samples code 1 is still 0.25
    // NM. Code 3 is the same in both layouts, and codes outside the table give no range.
    const Case cases[] = {
        {0, 1024, 0.125}, {1, 1024, 0.25}, {2, 1024, 0.5},  {4, 1024, 1.0},  {7, 1024, 3.0},     {10, 1024, 8.0},
        {18, 1024, 120},  {1, 512, 96.0},  {2, 512, 120.0}, {3, 512, 0.75},  {1, 500, 0.25},     {19, 1024, std::nullopt},
        {-1, 1024, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(RangeForCode(c.code, c.samples), c.range) << c.code << " " << c.samples;
    EXPECT_EQ(RangeCodeFor(3.0, 1024), 7);
    // The choice rounds up to a range that covers the request: 0.3 NM gives 0.5 NM (code 2),
    // although 0.25 NM is nearer. A request beyond the table ends at the largest range, code 18.
    EXPECT_EQ(RangeCodeFor(0.3, 1024), 2);
    EXPECT_EQ(RangeCodeFor(0.3, 512), 3);   // codes 1 and 2 are long ranges at 512 samples
    EXPECT_EQ(RangeCodeFor(500, 1024), 18);
}

TEST(RadarNames, BuffersHoldEightCharactersAndTheZero)
{
    EXPECT_EQ(FromNameBuffer(ToNameBuffer("RADAR2")), "RADAR2");
    EXPECT_EQ(FromNameBuffer(ToNameBuffer("PRADU020XYZ")), "PRADU020");
    // Index 8 is the ninth byte: eight characters fill 0 to 7 and the rest of a longer name is
    // dropped.
    EXPECT_EQ(ToNameBuffer("PRADU020XYZ")[8], '\0');
    EXPECT_EQ(FromNameBuffer(ToNameBuffer("")), "");
}

TEST_F(SimulatedRadarTest, CallsNeedTheModuleAndKnownHosts)
{
    SimulatedRadar radar(quiet());
    std::int32_t count = -1;
    EXPECT_EQ(radar.RmGetSensorHostCount(&count), SimulatedRadar::kNotInitialised);
    NameBuffer zero{};
    EXPECT_EQ(radar.RmInitialModule(zero, 0), SimulatedRadar::kNotInitialised) << "the network layer comes first";
    bringUp(radar);
    // Replaces the host list after the source was chosen. The selection survives because RADAR is
    // in the new list too.
    radar.SetSensorHosts({"RADAR", "RADAR1", "RADAR2"});
    ASSERT_EQ(radar.RmGetSensorHostCount(&count), 0);
    EXPECT_EQ(count, 3);
    NameBuffer name{};
    ASSERT_EQ(radar.RmGetSensorHostName(2, name), 0);
    EXPECT_EQ(FromNameBuffer(name), "RADAR2");
    // Host indexes start at 0, so with three hosts 2 is the last valid one.
    EXPECT_EQ(radar.RmGetSensorHostName(3, name), SimulatedRadar::kBadArgument);
    // An unknown name is refused and leaves the earlier selection standing, as the next check
    // shows.
    EXPECT_EQ(radar.RmSetRadarSource(0, ToNameBuffer("RADAR7"), 0), SimulatedRadar::kBadArgument);
    EXPECT_EQ(radar.SelectedSource(), "RADAR");
    // Mode 1 drops the selection, where mode 0 needs a name from the host list.
    EXPECT_EQ(radar.RmSetRadarSource(1, NameBuffer{}, 0), 0);
    EXPECT_EQ(radar.SelectedSource(), "");
    EXPECT_EQ(radar.NodeName(), "PRADU020");
    EXPECT_EQ(radar.NetworkAddress(), (std::array<std::uint8_t, 4>{172, 31, 3, 20}));

    std::int32_t connections = 0;
    std::int16_t state = 0;
    ASSERT_EQ(radar.RmGetConnectionEx(&connections, 0), 0);
    EXPECT_EQ(connections, 1);
    ASSERT_EQ(radar.RmcGetTxStby(0, &state, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(state, kTransmitting);
    radar.SetTransmitting(false);
    ASSERT_EQ(radar.RmcGetTxStby(0, &state, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(state, kStandby);
    radar.SetConnected(false);
    ASSERT_EQ(radar.RmGetConnectionEx(&connections, 0), 0);
    EXPECT_EQ(connections, 0);
    // Without a connection the transmit state cannot be asked for. The three further outputs may
    // be null, as in the calls above.
    EXPECT_NE(radar.RmcGetTxStby(0, &state, nullptr, nullptr, nullptr), 0);
}

TEST_F(SimulatedRadarTest, FailureHookAndCallLog)
{
    SimulatedRadar radar(quiet());
    radar.FailCall(RadarCall::NcSetNetworkSubnetMask, 17);
    EXPECT_EQ(radar.InitialITRON(), 0);
    EXPECT_EQ(radar.NcSetNetworkSubnetMask(255, 255, 255, 0), 17);
    EXPECT_EQ(radar.NetworkMask(), (std::array<std::uint8_t, 4>{0, 0, 0, 0})) << "a failed call changes nothing";
    radar.ClearFailures();
    EXPECT_EQ(radar.NcSetNetworkSubnetMask(255, 255, 255, 0), 0);
    const auto log = radar.CallLog();
    // The failed call is logged as well: one InitialITRON and two attempts at the mask, the second
    // of which succeeds.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].call, RadarCall::InitialITRON);
    EXPECT_EQ(log[1].call, RadarCall::NcSetNetworkSubnetMask);
    EXPECT_EQ(log[2].text, "255.255.255.0");
    EXPECT_STREQ(RadarCallName(RadarCall::RmcGetTxStby), "RmcGetTxStby");
}

TEST_F(SimulatedRadarTest, SweepsCoverTheTurnWithTheHeadingAsOffset)
{
    SimulatedRadar radar(quiet());
    radar.SetOwnShip({GeoPoint{deg2nrm(kLon), deg2nrm(kLat)}, 90.0, 90.0, 0.0});
    EXPECT_EQ(radar.DeliverTurn(), 0) << "nothing is sent before the module is up";
    bringUp(radar);
    ASSERT_EQ(radar.DeliverTurn(), 1024);
    ASSERT_EQ(Capture::size(), 1024u);
    for (std::size_t i = 0; i < Capture::sweeps.size(); ++i) {
        const Sweep& s = Capture::sweeps[i];
        // 1024 sweeps share 8192 steps, so sweep i lies at i * 8 and the last one at 8184. The
        // angle stays relative to the bow, whatever the heading.
        ASSERT_EQ(s.angle, i * 8);
        EXPECT_EQ(s.offset, 2048) << "90 degrees of heading";
        EXPECT_EQ(s.rangeCode, 4);
        EXPECT_EQ(s.rangeSamples, 992);
        EXPECT_EQ(s.samples.size(), 1024u);
    }
    // The next turn starts again at angle 0; standby, loss of the connection or of the source stop the sweeps.
    EXPECT_EQ(radar.DeliverSweeps(1), 1);
    EXPECT_EQ(Capture::sweeps.back().angle, 0);
    radar.SetTransmitting(false);
    EXPECT_EQ(radar.DeliverSweeps(5), 0);
    // Each condition is restored before the next is taken away, so that every 0 has a single
    // cause.
    radar.SetTransmitting(true);
    radar.SetConnected(false);
    EXPECT_EQ(radar.DeliverSweeps(5), 0);
    radar.SetConnected(true);
    radar.SetSensorHosts({"RADAR1"});
    EXPECT_EQ(radar.DeliverSweeps(5), 0) << "the selected source left the network";
    EXPECT_FALSE(radar.Sending());
}

TEST_F(SimulatedRadarTest, SampleLayoutOfTheLongRanges)
{
    SimulatedRadar radar(quiet());
    radar.SetSampleLayout(512, 496);
    // With 512 samples code 1 stands for 96 NM instead of 0.25 NM. The sweep carries the plain
    // code, so a receiver needs the sample count to tell the two apart. The refused code 40 must
    // leave code 1 in force, which the captured sweep confirms.
    ASSERT_TRUE(radar.SetRangeCode(1));
    EXPECT_FALSE(radar.SetRangeCode(40));
    bringUp(radar);
    ASSERT_EQ(radar.DeliverSweeps(2), 2);
    EXPECT_EQ(Capture::sweeps[0].samples.size(), 512u);
    EXPECT_EQ(Capture::sweeps[0].rangeCode, 1);
    EXPECT_EQ(Capture::sweeps[0].rangeSamples, 496);
}

TEST_F(SimulatedRadarTest, LandReturnsAtTheShoreWithShadowBehindIt)
{
    // Range 1 NM: 992 range samples, so a cell is 1/992 NM. Land from 0.5 NM north of the ship on; an
    // island 0.25 NM east with open water behind it and a second island 0.6 NM east in its shadow.
    SimulatedRadar radar(quiet());
    auto scene = std::make_shared<SimScene>();
    // The near edge is a straight line between corners at bearings -10 and 10, so its middle is
    // closer than its corners. Corners at 0.5 / cos(10) = 0.508 NM put the middle at 0.5 NM, which
    // is sample 496.
    const double edge = 0.5 / std::cos(deg2rad(10.0));   // the near edge crosses bearing 0 at 0.5 NM
    scene->landAreas.push_back({{at(-10, edge), at(10, edge), at(10, 2.0), at(-10, 2.0)}});
    scene->landAreas.push_back({{at(85, 0.25), at(95, 0.25), at(95, 0.35), at(85, 0.35)}});
    scene->landAreas.push_back({{at(80, 0.6), at(100, 0.6), at(100, 0.8), at(80, 0.8)}});
    radar.SetScene(scene);
    radar.SetOwnShip({GeoPoint{deg2nrm(kLon), deg2nrm(kLat)}, 0.0, 0.0, 0.0});
    bringUp(radar);
    ASSERT_EQ(radar.DeliverTurn(), 1024);

    const Sweep& north = sweepToward(0);
    const int shore = static_cast<int>(0.5 * 992);
    EXPECT_EQ(maxBetween(north, 0, shore - 5), 0) << "open water, no clutter or noise";
    EXPECT_GE(maxBetween(north, shore - 2, shore + 4), 220) << "the shore returns strongly";
    // Samples 796 to 815, about 0.8 NM out: still well inside the land, which reaches to 2 NM.
    const std::uint8_t inland = maxBetween(north, shore + 300, shore + 320);
    EXPECT_GT(inland, 100);
    EXPECT_LT(inland, maxBetween(north, shore - 2, shore + 4)) << "land further inland is weaker";
    const Sweep& south = sweepToward(180);
    EXPECT_EQ(maxBetween(south, 0, 1024), 0);

    const Sweep& east = sweepToward(90);
    const std::uint8_t island = maxBetween(east, static_cast<int>(0.25 * 992), static_cast<int>(0.35 * 992));
    const std::uint8_t behind = maxBetween(east, static_cast<int>(0.6 * 992), static_cast<int>(0.8 * 992));
    EXPECT_GE(island, 200);
    EXPECT_GT(behind, 0);
    // The limit is relative to the nearer island: if that returns 200, the land behind it must
    // stay below 140.
    EXPECT_LT(behind, island * 0.7) << "land seen over other land lies in its shadow";
}

TEST_F(SimulatedRadarTest, TargetsAndReflectorsAreSmearedByTheBeamAndStretchedByThePulse)
{
    SimulatedRadar::Settings s = quiet();
    s.sweepsPerTurn = 4096;
    SimulatedRadar radar(s);
    auto scene = std::make_shared<SimScene>();
    scene->reflectors.push_back({at(45, 0.5), 220});
    scene->targets.push_back({at(200, 0.7), 0.0, 0.0, 20.0, 255});
    radar.SetScene(scene);
    // A heading other than 0 shows that echoes are placed by true bearing: a mix-up with relative
    // angles would move them by 30 degrees.
    radar.SetOwnShip({GeoPoint{deg2nrm(kLon), deg2nrm(kLat)}, 30.0, 30.0, 0.0});
    bringUp(radar);
    ASSERT_EQ(radar.DeliverTurn(), 4096);

    // The reflector: on its bearing at its distance, over about one beam width (1.8 degrees) of sweeps.
    const int j = static_cast<int>(0.5 * 992);
    EXPECT_GE(maxBetween(sweepToward(45), j - 1, j + 2), 200);
    int lit = 0;
    for (const Sweep& sw : Capture::sweeps)
        if (maxBetween(sw, j - 1, j + 2) > 100) ++lit;
    EXPECT_GE(lit, 12);   // 1.8 degrees is 20 sweeps of 4096 a turn; the strong part is narrower
    EXPECT_LE(lit, 30);
    EXPECT_EQ(maxBetween(sweepToward(60), j - 1, j + 2), 0);
    // Stretched in range by the pulse (60 m is about 32 cells at 1 NM).
    EXPECT_GE(maxBetween(sweepToward(45), j + 25, j + 28), 200);
    EXPECT_EQ(maxBetween(sweepToward(45), j + 40, j + 60), 0);

    const int t = static_cast<int>(0.7 * 992);
    EXPECT_GE(maxBetween(sweepToward(200), t - 1, t + 2), 250);
}

TEST_F(SimulatedRadarTest, MovingTargetsAreDeadReckonedTurnByTurn)
{
    SimulatedRadar::Settings s = quiet();
    s.rangeCode = 7;   // 3 NM
    // Sweeps are 1.4 degrees apart here, close to the beam width, so an echo shows in very few of
    // them. That is why its bearing is taken as a weighted mean below.
    s.sweepsPerTurn = 256;
    SimulatedRadar radar(s);
    auto scene = std::make_shared<SimScene>();
    // 0.6 NM north, steaming east at 36 knots: 0.025 NM each turn of 2.5 s.
    scene->targets.push_back({at(0, 0.6), 90.0, 36.0, 30.0, 255});
    radar.SetScene(scene);
    radar.SetOwnShip({GeoPoint{deg2nrm(kLon), deg2nrm(kLat)}, 0.0, 0.0, 0.0});
    bringUp(radar);
    const auto bearingOfEcho = [] {
        double sum = 0, weight = 0;
        for (const Sweep& sw : Capture::sweeps) {
            const std::uint8_t v = maxBetween(sw, 0, 1024);
            if (v < 200) continue;
            double b = (sw.angle + sw.offset) % 8192 * 360.0 / 8192;
            // Folds bearings to -180..180. An echo across north, seen at 359 and 1 degrees, then
            // averages to 0 and not to 180.
            if (b > 180) b -= 360;
            sum += b * v;
            weight += v;
        }
        // If no sweep reaches 200, the result is a value far from any bearing, so the comparison
        // fails instead of dividing by zero.
        return weight > 0 ? sum / weight : -999.0;
    };
    ASSERT_EQ(radar.DeliverTurn(), 256);
    const double first = bearingOfEcho();
    EXPECT_NEAR(first, 0.0, 0.5);
    for (int turn = 0; turn < 20; ++turn) {
        // Keeps one turn in the store, as echoes of earlier turns would pull the mean back along
        // the track.
        Capture::clear();
        ASSERT_EQ(radar.DeliverTurn(), 256);
    }
    // After 21 turns (52.5 s) the target is 0.525 NM east: atan(0.525 / 0.6) = 41 degrees.
    EXPECT_NEAR(bearingOfEcho(), 41.2, 1.5);
}

TEST_F(SimulatedRadarTest, ClutterAndNoiseFollowTheSeed)
{
    SimulatedRadar::Settings s = quiet();
    s.clutterLevel = 170;
    s.noiseLevel = 40;
    // Runs one turn on a fresh set, so that the random sequence starts from the seed each time,
    // and joins the samples of all sweeps into one list. With 1024 samples a sweep, index modulo
    // 1024 is the place within the sweep.
    const auto turn = [&](std::uint32_t seed) {
        Capture::clear();
        s.seed = seed;
        SimulatedRadar radar(s);
        radar.SetOwnShip({GeoPoint{deg2nrm(kLon), deg2nrm(kLat)}, 0.0, 0.0, 0.0});
        bringUp(radar);
        (void)radar.DeliverTurn();
        std::vector<std::uint8_t> all;
        for (const Sweep& sw : Capture::sweeps) all.insert(all.end(), sw.samples.begin(), sw.samples.end());
        return all;
    };
    const auto a = turn(7);
    const auto b = turn(7);
    const auto c = turn(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Clutter near the ship; far out it is rare (noise alone stays below 40).
    std::size_t nearStrong = 0, farStrong = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t j = i % 1024;
        if (j < 100 && a[i] > 134) ++nearStrong;
        if (j >= 924 && a[i] > 134) ++farStrong;
    }
    EXPECT_GT(nearStrong, 1000u);
    // Both windows are 100 samples wide, so the counts compare directly: the far one must hold
    // less than a hundredth of the near one. At 1 NM the far window begins about 0.93 NM out, over
    // six times the clutter distance of 0.15 NM.
    EXPECT_LT(farStrong * 100, nearStrong);
}

TEST_F(SimulatedRadarTest, PolarPictureIsRebuiltWhenTheShipHasMovedACell)
{
    SimulatedRadar radar(quiet());
    auto scene = std::make_shared<SimScene>();
    scene->landAreas.push_back({{at(-30, 0.5), at(30, 0.5), at(20, 2.0), at(-20, 2.0)}});
    radar.SetScene(scene);
    const GeoPoint start{deg2nrm(kLon), deg2nrm(kLat)};
    radar.SetOwnShip({start, 0.0, 0.0, 0.0});
    bringUp(radar);
    (void)radar.DeliverTurn();
    (void)radar.DeliverTurn();
    // The first turn builds the picture and the second, with nothing changed, reuses it.
    EXPECT_EQ(radar.PolarRebuilds(), 1u);
    // A raster cell at 1 NM is 2 x 1.03 NM / 2048, about 1.9 m: 1 m stays, 5 m rebuilds.
    GeoPoint moved;
    (void)DirPosComputation(start, &moved, 0.0, 1.0 / 1852.0);
    radar.SetOwnShip({moved, 0.0, 0.0, 0.0});
    (void)radar.DeliverTurn();
    EXPECT_EQ(radar.PolarRebuilds(), 1u);
    (void)DirPosComputation(start, &moved, 0.0, 5.0 / 1852.0);
    // The 5 m are measured from the starting point, where the picture in use was built, and not
    // from the 1 m position in between.
    radar.SetOwnShip({moved, 0.0, 0.0, 0.0});
    (void)radar.DeliverTurn();
    EXPECT_EQ(radar.PolarRebuilds(), 2u);
    ASSERT_TRUE(radar.SetRangeCode(5));
    (void)radar.DeliverTurn();
    EXPECT_EQ(radar.PolarRebuilds(), 3u) << "a new range is a new picture";
}

TEST_F(SimulatedRadarTest, OwnThreadSendsAtTheTurnRateAndStopsWithTheModule)
{
    SimulatedRadar::Settings s = quiet();
    s.ownThread = true;
    s.turnsPerMinute = 24;
    s.sweepsPerTurn = 2048;
    SimulatedRadar radar(s);
    // Taken before the set is brought up, and the end is read after the module has stopped, so the
    // interval holds all of the sending. A shorter interval could make a correct rate look too
    // fast.
    const auto start = std::chrono::steady_clock::now();
    bringUp(radar);
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(Capture::size() >= 100));
    ASSERT_EQ(radar.RmEndModule(0), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The thread has been joined by RmEndModule, so this count is final.
    const std::size_t sent = Capture::size();
    // 2048 sweeps in 2.5 s: never ahead of the turn rate, however late the set's thread ran (a loaded machine
    // only makes it fall behind).
    EXPECT_LE(static_cast<double>(sent), seconds * 2048 / 2.5) << sent << " sweeps in " << seconds << " s";
    // At about 819 sweeps a second, a thread still running would add some 40 sweeps in this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Capture::size(), sent) << "no sweep after the module ended";
}

}  // namespace
}  // namespace orveld::radar
