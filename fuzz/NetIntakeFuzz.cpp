// Fuzz target of the network links' intake: one read of a link (a datagram or a line), with the first
// byte choosing the link and the radar channel. Every sensor entry is assigned to the link buffer the read
// goes to (the ids of the sentence target's first choice), and the read's checksums are made right unless
// bit 5 of the first byte keeps it as it is, so that a poll hands the text to the sentence handlers.
// Invariants: what is appended begins with "$" or "!", a buffer never grows past its limit plus one read,
// nothing is appended from a short read, and the own-ship values the handlers set stay sane.
#include "fuzz/SentenceFuzzWorld.h"

#include "chartprogram/mainwindow/NetworkEndpoints.h"
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/startup/SettingsImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld;
    static PortTable* ports = new PortTable();
    if (size == 0) return 0;
    const int link = data[0] & 3;
    const int channel = (data[0] >> 2) % 3;
    const int destination = channel == 1 ? 4 : channel == 2 ? 5 : link;
    // The sensor entries on the destination link (ports count from 1; the links follow the 12 serial ports).
    static const std::uint8_t kIds[15] = {1, 0, 10, 12, 20, 21, 40, 9, 9, 0, 0, 0, 30, 0, 0};
    SettingsImage& s = settingsImage();
    for (int slot = 1; slot <= 15; ++slot)
        s.setSensorSlot(slot, SensorSlot{static_cast<std::uint8_t>(kFirstLinkIndex + destination + 1), kIds[slot - 1], {}});
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string text = (data[0] & 0x20) ? std::string(raw) : fuzzworld::repairChecksums(raw);
    const std::string_view read(text);
    NetworkCounters counters;
    const std::size_t before[6] = {ports->LinkText(0).size(), ports->LinkText(1).size(), ports->LinkText(2).size(),
                                   ports->LinkText(3).size(), ports->LinkText(4).size(), ports->LinkText(5).size()};
    const int buffer = NetIntake(*ports, link, read, channel, counters);
    if (buffer >= 0) {
        if (read.size() < 9) __builtin_trap();
        const std::string& appended = ports->LinkText(buffer);
        const char first = appended[before[buffer]];
        if (first != '$' && first != '!') __builtin_trap();
        if (before[buffer] > kNetLinkBufferLimit) __builtin_trap();
    }
    // The tick hands the text on and keeps the rest; an occasional poll keeps the table small.
    if ((data[0] & 0xC0) != 0) {
        ports->PollLinks();
        fuzzworld::checkOwnShip(ownShipState());
    }
    return 0;
}
