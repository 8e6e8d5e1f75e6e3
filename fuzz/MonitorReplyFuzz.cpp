// Display-monitor replies and forwarded requests: arbitrary bytes from the two monitor ports, split
// at an arbitrary point into two reads, must never crash the frame collector.
#include "chartprogram/sensors/MonitorLink.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

class OpenPorts final : public orveld::OutputPorts {
public:
    bool HasHandle(int) const override { return true; }
    bool IsOpen(int) const override { return true; }
    bool Write(int, std::string_view) override { return true; }
    bool SetDtr(int, bool) override { return true; }
    bool SetBreak(int, bool) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static OpenPorts ports;
    orveld::MonitorLink link(&ports, nullptr, nullptr, nullptr);
    link.SetPorts({.monitorPort = 3, .forwardPort = 4});
    const bool forwarded = (data[0] & 1) != 0;
    const std::size_t split = data[1] % (size - 1);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const int index = forwarded ? 3 : 2;
    link.ParseMonitorReply(index, bytes.substr(0, split), forwarded);
    link.ParseMonitorReply(index, bytes.substr(std::min(split, bytes.size())), forwarded);
    return 0;
}
