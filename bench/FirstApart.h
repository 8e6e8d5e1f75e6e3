// Benchmarks whose first run in a process costs more than the later ones (libraries starting up, fonts
// and styles loaded, caches filled): the first run is timed apart and reported as the counter first_ms,
// and the timed loop reports warm runs only. A slow first run otherwise made a case of one iteration
// whose figure was the cold one, and a ratio that compared a cold run with its peer's warm ones.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace orveld::bench {

// Milliseconds of wall time `f` takes.
template <class F>
double wallMs(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Keeps the first figure given under `key` and returns it: the harness calls a case several times (to
// find its iteration count), and only the very first call's first run is the cold one.
inline double keepFirst(const std::string& key, double ms)
{
    static std::map<std::string, double> firsts;
    return firsts.try_emplace(key, ms).first->second;
}

// Runs `once` a first time apart (first_ms), then in the timed loop.
template <class F>
void firstApartThenWarm(benchmark::State& state, const std::string& key, F&& once)
{
    state.counters["first_ms"] = keepFirst(key, wallMs(once));
    for (auto _ : state) once();
}

}  // namespace orveld::bench
