// Per-call cost of the navigation geometry that runs for every target and every leg on each tick:
// rhumb-line distance and bearing, closest point of approach, and the leg-section search.
#include "chartprogram/common/Cpa.h"
#include "chartprogram/common/LegSections.h"
#include "chartprogram/common/NavGeometry.h"
#include "platform/geodesy/Geodesy.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using orveld::GeoPoint;

// Longitude comes first, then latitude, matching the x and y order of GeoPoint.
GeoPoint deg(double lonDeg, double latDeg)
{
    return GeoPoint{orveld::deg2nrm(lonDeg), orveld::deg2nrm(latDeg)};
}

// A spread of positions so that no single input path dominates.
std::vector<GeoPoint> positions()
{
    std::vector<GeoPoint> p;
    // Runs from 170 W, 60 S to 163.9 E, 59.7 N (i = 63), so no point passes the 180 degree
    // meridian or a pole.
    for (int i = 0; i < 64; ++i) p.push_back(deg(-170.0 + i * 5.3, -60.0 + i * 1.9));
    return p;
}

void BM_RhumbLineDistanceBearing(benchmark::State& state)
{
    const auto p = positions();
    std::size_t i = 0;
    for (auto _ : state) {
        double d = 0, b = 0;
        // The partner lies 7 places on, normally 37.1 degrees of longitude and 13.3 of latitude
        // away. The last seven wrap to the start of the list: 63 pairs with 6, from 163.9 E to
        // 138.2 W, where the shorter way crosses the 180 degree meridian.
        orveld::RhumbLineDistanceBearing(d, b, p[i % p.size()], p[(i + 7) % p.size()]);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(b);
        ++i;
    }
}
BENCHMARK(BM_RhumbLineDistanceBearing);

void BM_RhumbLineDirect(benchmark::State& state)
{
    const auto p = positions();
    std::size_t i = 0;
    for (auto _ : state) {
        GeoPoint to{};
        // The direction is in radians and steps from 0 to 5.9, just short of a full circle.
        orveld::RL_DirPosComputation(p[i % p.size()], &to, 0.1 * static_cast<double>(i % 60), 20.0);
        benchmark::DoNotOptimize(to);
        ++i;
    }
}
BENCHMARK(BM_RhumbLineDirect);

void BM_ComputeCpaTcpa(benchmark::State& state)
{
    const auto p = positions();
    std::size_t i = 0;
    for (auto _ : state) {
        const GeoPoint own = p[i % p.size()];
        const GeoPoint target{own.x + 200000 + static_cast<int>(i % 50) * 1000, own.y + 150000};
        float tcpa = 0, cpa = 0;
        orveld::ComputeCpaTcpa({own, 45.0f, 12.0f}, {target, 250.0f, 18.0f}, &tcpa, &cpa);
        benchmark::DoNotOptimize(tcpa);
        benchmark::DoNotOptimize(cpa);
        ++i;
    }
}
BENCHMARK(BM_ComputeCpaTcpa);

void BM_FindClosestPointOnLegCached(benchmark::State& state)
{
    const GeoPoint a = deg(-20, 40);
    GeoPoint b{};
    orveld::RL_DirPosComputation(a, &b, orveld::deg2rad(250), 1500);
    // Kept outside the loop so that later calls find what earlier ones stored; a fresh cache per
    // iteration would measure the uncached search.
    orveld::LegSectionCache cache{};
    int step = 0;
    for (auto _ : state) {
        GeoPoint ship{}, s{}, e{};
        // The ship moves along the leg's own course from 400 to 404.95 in steps of 0.05, then
        // jumps back, so successive calls ask about nearly the same place. This projection is
        // timed along with the search.
        orveld::RL_DirPosComputation(a, &ship, orveld::deg2rad(250), 400 + (step++ % 100) * 0.05);
        orveld::FindClosestPointOnLeg(a, b, s, e, ship, &cache);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_FindClosestPointOnLegCached);

}  // namespace

BENCHMARK_MAIN();
