// Sentences assembled, checked and parsed per second on a mixed log: every NMEA log of the public
// test data (GGA, RMC, GLL, VTG, HDT, ROT, DBT, DPT, MTW, ZDA, DTM, AIS and proprietary lines of real
// devices) is read at run time, concatenated and fed through the input parser in the 1024-byte chunks
// of the port polling, with the sensor table naming the sentences so the own-ship handlers run.
// The log folder is ORVELD_TESTDATA (environment) or the one the build was configured with.
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::filesystem::path logFolder() {
    if (const char* env = std::getenv("ORVELD_TESTDATA")) return std::filesystem::path(env) / "nmea";
    return std::filesystem::path(ORVELD_TESTDATA_DIR) / "nmea";
}

// The sentence lines of every log (comments dropped), CR LF terminated.
const std::string& mixedLog(std::size_t* sentences) {
    static std::string log;
    static std::size_t count = 0;
    if (log.empty()) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(logFolder())) {
            if (e.path().extension() == ".log") files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.empty() || (line[0] != '$' && line[0] != '!')) continue;
                log += line;
                log += "\r\n";
                ++count;
            }
        }
    }
    *sentences = count;
    return log;
}

void configureSensors() {
    using namespace orveld;
    resetSettingsImageForTesting();
    SettingsImage& s = settingsImage();
    s.set(SettingsFields::tc_ap_type, std::uint8_t{3});
    s.set(SettingsFields::port_alarm, std::uint8_t{255});
    s.setSensorSlot(1, SensorSlot{1, 1, {}});    // position 1: GGA
    s.setSensorSlot(2, SensorSlot{1, 3, {}});    // position 2: RMC
    s.setSensorSlot(3, SensorSlot{1, 10, {}});   // COG/SOG 1: VTG
    s.setSensorSlot(5, SensorSlot{1, 20, {}});   // heading 1: HDT
    s.setSensorSlot(13, SensorSlot{1, 31, {}});  // depth: DBT
    s.setSensorSlot(14, SensorSlot{1, 0, {}});   // wind
    resetOwnShipStateForTesting();
    resetSensorTimeoutsForTesting();
    sensorTimeouts().setStartValues();
}

void BM_ParseMixedLog(benchmark::State& state) {
    std::size_t sentences = 0;
    const std::string& log = mixedLog(&sentences);
    if (log.empty()) {
        state.SkipWithError("no NMEA logs found (set ORVELD_TESTDATA)");
        return;
    }
    configureSensors();
    orveld::InputParser parser;
    for (auto _ : state) {
        int mask = 0;
        for (std::size_t at = 0; at < log.size(); at += 1024) {
            const std::size_t n = std::min<std::size_t>(1024, log.size() - at);
            mask |= parser.Parse(0, log.data() + at, n);
        }
        benchmark::DoNotOptimize(mask);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sentences));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
    state.counters["sentences_per_log"] = static_cast<double>(sentences);
    state.counters["dispatched"] = static_cast<double>(parser.stats(0).sentences) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParseMixedLog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
