// Fuzz target of the configuration program's NMEA input monitor: bytes from the twelve serial ports and
// the network test socket go through the sentence assembly, the checksum, the header table and the field
// checks of every row. The first bytes choose each sensor slot's port and sentence, the selected port, the
// log window's state and the chunk sizes; the rest is the byte stream, spread over the ports and the
// network buffer, with ticks in between.
#include "setup/NmeaMonitor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace orveld::setup;

// Ports that hand out what the fuzzer wrote into them, with line errors now and then.
struct FuzzPorts : MonitorPorts {
    std::array<std::string, 12> in;
    std::array<bool, 12> opened{};
    std::uint32_t errors = 0;
    bool open(int i, int) override { return opened[static_cast<std::size_t>(i)] = true; }
    void close(int i) override { opened[static_cast<std::size_t>(i)] = false; }
    bool isOpen(int i) const override { return opened[static_cast<std::size_t>(i)]; }
    Status status(int i) override {
        Status s;
        s.queued = static_cast<long>(in[static_cast<std::size_t>(i)].size());
        s.errors = errors;
        return s;
    }
    long read(int i, char* buffer, std::size_t max) override {
        auto& q = in[static_cast<std::size_t>(i)];
        const std::size_t n = std::min(max, q.size());
        q.copy(buffer, n);
        q.erase(0, n);
        return static_cast<long>(n);
    }
    bool write(int, std::string_view) override { return true; }
    void purgeReceive(int i) override { in[static_cast<std::size_t>(i)].clear(); }
    void setDtr(int, bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 64) return 0;
    SetupSettings settings;
    for (int slot = 0; slot < kSetupSlotCount; ++slot) {
        settings.setSlotPort(slot, static_cast<std::uint8_t>(data[slot] % 17));
        settings.setSlotId(slot, static_cast<std::uint8_t>(data[30 + slot] % 51));
    }
    for (int p = 1; p <= 12; ++p) settings.setBaudCode(p, static_cast<std::uint8_t>(data[p] % 5));
    settings.image.set(orveld::SettingsFields::port_alarm, static_cast<std::uint8_t>(data[60] % 13 == 12 ? 255 : data[60] % 13));
    FuzzPorts ports;
    ports.errors = data[61] & 0x1F;
    MonitorHost host;
    NmeaMonitor monitor(settings, ports, host);
    monitor.setSelectedPort(static_cast<int>(data[62] % 18) - 1);
    monitor.log.visible = (data[63] & 1) != 0;
    monitor.log.raw = (data[63] & 2) != 0;
    monitor.log.limit = 1000;
    monitor.log.Clear("fuzz");
    const std::size_t chunk = 1 + data[63] % 1100;
    data += 64;
    size -= 64;
    int n = 0;
    for (std::size_t at = 0; at < size; at += chunk, ++n) {
        const std::string_view piece(reinterpret_cast<const char*>(data + at), std::min(chunk, size - at));
        switch (n % 4) {
        case 0: monitor.ParseChunk(n % NmeaMonitor::kParserCount, piece); break;
        case 1: ports.in[static_cast<std::size_t>(n % 12)].append(piece); break;
        case 2: (void)monitor.NetworkDataAvailable(piece); break;
        default: monitor.Timer1Timer(); break;
        }
    }
    monitor.Timer1Timer();
    return 0;
}
