// Loading a stored route of 500 waypoints and 50 critical points (every tenth waypoint with a remark)
// from the object database into a route buffer, then its turns, leg lengths, totals and ETAs, as a
// route pick does before the route is shown. Goal: the whole at most 1 ms. The parts are measured
// alone as well: the load, the turn geometry (ComputeWaypointTurn and UpdateLegTurnLength for every
// waypoint), and the ETAs; and one exact and one fast geodesic computation of each kind the geometry uses.
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/RouteLoader.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/RouteTiming.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace orveld;

constexpr std::uint32_t kRouteId = 501;

struct World {
    World() {
        char tmpl[] = "/tmp/orveld-routeloadbench-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) std::abort();
        folder = tmpl;
        os::setProgramFolder(folder);
        settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{3});
        setWaypointTurnHost(&routeTurnHost());
        ObjectDatabase& db = objectDatabase();
        db.OpenUserDatabase(userDatabaseNames(folder));
        UserObjectRecord r;
        r.setKind(kObjectRoute);
        r.setId(kRouteId);
        r.setType(2);
        r.setName("Benchmark passage");
        r.setFirstLatitude(degreesToRecordUnits(54.0));
        r.setFirstLongitude(degreesToRecordUnits(4.0));
        (void)db.AddObjectRecordStepping(r);
        isam::IsamBeginTransaction();
        for (int i = 0; i < 500; ++i) {
            UserPointRecord& p = db.records().point;
            p.clear();
            p.setOwner(kRouteId);
            p.setSequence(static_cast<std::uint16_t>(i + 1));
            // A zigzag eastward: a turn at every waypoint.
            p.setLatitude(degreesToRecordUnits(54.0 + 0.05 * (i % 2)));
            p.setLongitude(degreesToRecordUnits(4.0 + 0.04 * i));
            p.setLane(20);
            p.setLegSpeed(static_cast<std::uint16_t>(100 + i % 20));
            if (i == 0) {
                p.setTurnRadius(30);
                p.setDefaultLane(20);
                p.setDefaultSpeed(120);
            } else {
                p.setTurnRadius(static_cast<std::uint16_t>(20 + i % 10));
            }
            (void)db.SavePointRecord();
            if (i % 10 == 0) (void)db.WriteInfo(kRouteId, p.sequence(), "Remark of waypoint " + std::to_string(i + 1));
        }
        for (int k = 0; k < 50; ++k) {
            UserPointRecord& p = db.records().point;
            p.clear();
            p.setOwner(kRouteId);
            p.setSequence(static_cast<std::uint16_t>(501 + k));
            p.setLane(100);
            p.setReferencePlace(static_cast<std::uint16_t>(5 + 9 * k));
            p.setCriticalType(1);
            p.setCriticalValue(10);
            (void)db.SavePointRecord();
        }
        isam::IsamCommitTransaction();
    }
    ~World() {
        objectDatabase().CloseUserDatabase();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
};

World& world() {
    static World w;
    return w;
}

void load() {
    R_typ& r = Route1();
    SetEditedRoute(&r);
    ClearRouteBuffer(r, true);
    r.id = kRouteId;
    r.state = 1;
    (void)LoadStoredRoute(r);
}

void BM_LoadTurnsLegsAndEtas(benchmark::State& state) {
    (void)world();
    for (auto _ : state) {
        load();
        RecomputeRouteGeometry();
        const RouteTotals totals = ComputeRouteTotals(Route1());
        benchmark::DoNotOptimize(totals);
        benchmark::DoNotOptimize(routeTiming().ComputeEtas(false));
    }
    if (Route1().count != 500 || Route1().cp_count != 50) state.SkipWithError("route not loaded whole");
}
BENCHMARK(BM_LoadTurnsLegsAndEtas)->Unit(benchmark::kMicrosecond);

void BM_LoadOnly(benchmark::State& state) {
    (void)world();
    for (auto _ : state) load();
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMicrosecond);

void BM_TurnsAndLegLengths(benchmark::State& state) {
    (void)world();
    load();
    for (auto _ : state) RecomputeRouteGeometry();
}
BENCHMARK(BM_TurnsAndLegLengths)->Unit(benchmark::kMicrosecond);

void BM_Etas(benchmark::State& state) {
    (void)world();
    load();
    RecomputeRouteGeometry();
    for (auto _ : state) benchmark::DoNotOptimize(routeTiming().ComputeEtas(false));
}
BENCHMARK(BM_Etas)->Unit(benchmark::kMicrosecond);

// One computation each: the exact geodesy and the fast equivalents the route geometry uses.
const GeoPoint kFrom{deg2nrm(4.3), deg2nrm(54.02)};
const GeoPoint kTo{deg2nrm(4.34), deg2nrm(54.07)};

void BM_DirectExact(benchmark::State& state) {
    GeoPoint out;
    double bearing = 0.3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DirPosComputation(kFrom, &out, bearing, 0.4));
        bearing += 1e-9;
    }
}
BENCHMARK(BM_DirectExact);

void BM_DirectShort(benchmark::State& state) {
    GeoPoint out;
    double bearing = 0.3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DirPosComputationShort(kFrom, &out, bearing, 0.4));
        bearing += 1e-9;
    }
}
BENCHMARK(BM_DirectShort);

void BM_RhumbInverseExact(benchmark::State& state) {
    double d = 0, b = 0;
    for (auto _ : state) benchmark::DoNotOptimize(RL_InvPosComputation(kFrom, kTo, &d, &b));
}
BENCHMARK(BM_RhumbInverseExact);

void BM_RhumbInverseFast(benchmark::State& state) {
    double d = 0, b = 0;
    for (auto _ : state) benchmark::DoNotOptimize(RL_InvPosComputationFast(kFrom, kTo, &d, &b));
}
BENCHMARK(BM_RhumbInverseFast);

}  // namespace

BENCHMARK_MAIN();
