// Fuzz target of the network links' intake: one read of a link (a datagram or a line), with the first
// byte choosing the link and the radar channel. Invariants: what is appended begins with "$" or "!",
// a buffer never grows past its limit plus one read, and nothing is appended from a short read.
#include "chartprogram/mainwindow/NetworkEndpoints.h"
#include "chartprogram/sensors/PortTable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld;
    static PortTable* ports = new PortTable();
    if (size == 0) return 0;
    const int link = data[0] & 3;
    const int channel = (data[0] >> 2) % 3;
    const std::string_view read(reinterpret_cast<const char*>(data + 1), size - 1);
    NetworkCounters counters;
    const std::size_t before[6] = {ports->LinkText(0).size(), ports->LinkText(1).size(), ports->LinkText(2).size(),
                                   ports->LinkText(3).size(), ports->LinkText(4).size(), ports->LinkText(5).size()};
    const int buffer = NetIntake(*ports, link, read, channel, counters);
    if (buffer >= 0) {
        if (read.size() < 9) __builtin_trap();
        const std::string& text = ports->LinkText(buffer);
        const char first = text[before[buffer]];
        if (first != '$' && first != '!') __builtin_trap();
        if (before[buffer] > kNetLinkBufferLimit) __builtin_trap();
    }
    // The tick hands the text on and keeps the rest; an occasional poll keeps the table small.
    if ((data[0] & 0xC0) == 0xC0) ports->PollLinks();
    return 0;
}
