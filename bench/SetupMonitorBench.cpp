// One tick of the configuration program's NMEA input monitor with all twelve serial ports delivering a
// full 1023-byte read each (the most a tick takes from a port): assembly, checksums, the header table and
// the row checks, with every input row configured and the selected port shown. Goal: at most 2 ms a tick
// (the tick runs every 100 ms on the window's thread). The sentences come from the public NMEA logs
// (ORVELD_TESTDATA, or the folder the build was configured with).
#include "setup/NmeaMonitor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace orveld::setup;

std::filesystem::path logFolder() {
    if (const char* env = std::getenv("ORVELD_TESTDATA")) return std::filesystem::path(env) / "nmea";
    return std::filesystem::path(ORVELD_TESTDATA_DIR) / "nmea";
}

// 1023 bytes of whole sentences of one log, CR LF terminated, repeated as needed.
std::string portStream(const char* file) {
    std::string lines;
    std::ifstream in(logFolder() / file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        lines += line + "\r\n";
    }
    if (lines.empty()) lines = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    std::string out;
    while (out.size() < 1023) out += lines;
    return out.substr(0, 1023);
}

struct BenchPorts : MonitorPorts {
    std::array<std::string, 12> chunk;
    bool open(int, int) override { return true; }
    void close(int) override {}
    bool isOpen(int) const override { return true; }
    Status status(int i) override { return Status{0, static_cast<long>(chunk[static_cast<std::size_t>(i)].size())}; }
    long read(int i, char* buffer, std::size_t max) override {
        const auto& c = chunk[static_cast<std::size_t>(i)];
        const std::size_t n = std::min(max, c.size());
        c.copy(buffer, n);
        return static_cast<long>(n);
    }
    bool write(int, std::string_view) override { return true; }
    void purgeReceive(int) override {}
    void setDtr(int, bool) override {}
};

void BM_MonitorTickTwelvePorts(benchmark::State& state) {
    SetupSettings settings;
    settings.image.set(orveld::SettingsFields::port_alarm, std::uint8_t{255});
    const std::pair<int, int> slots[] = {{0, 1}, {1, 1}, {2, 10}, {3, 10}, {4, 20}, {5, 20}, {6, 40}, {7, 9}, {8, 9},
                                         {9, 19}, {10, 19}, {11, 29}, {12, 31}, {13, 39}, {14, 8}};
    for (const auto& [slot, id] : slots) {
        settings.setSlotPort(slot, static_cast<std::uint8_t>(1 + slot % 12));
        settings.setSlotId(slot, static_cast<std::uint8_t>(id));
    }
    for (int p = 1; p <= 12; ++p) settings.setBaudCode(p, kBaud4800);
    const char* logs[] = {"saab-r4.log", "hemi.log", "sounder.log", "humminbird-M37.log", "ait250.log", "rst39.log"};
    BenchPorts ports;
    for (int i = 0; i < 12; ++i) ports.chunk[static_cast<std::size_t>(i)] = portStream(logs[i % 6]);
    MonitorHost host;
    NmeaMonitor monitor(settings, ports, host);
    monitor.setSelectedPort(0);
    monitor.Timer1Timer();   // the first tick opens the ports
    for (auto _ : state) monitor.Timer1Timer();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 12 * 1023);
}
BENCHMARK(BM_MonitorTickTwelvePorts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
