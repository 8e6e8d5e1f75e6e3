// Fuzz target of the sentence input: bytes from a serial port or network link go through the
// assembler, the checksum, the talker/sentence tables and every own-ship and proprietary handler.
// The first bytes choose the autopilot kind, a sentence id for each sensor entry and the chunk sizes,
// so every handler is reachable; the rest is the byte stream.
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/ProprietarySentences.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orveld;
    if (size < 4) return 0;
    resetSettingsImageForTesting();
    resetOwnShipStateForTesting();
    resetProprietaryStateForTesting();
    resetSensorTimeoutsForTesting();
    inputParser().reset();
    SettingsImage& s = settingsImage();
    s.set(SettingsFields::tc_ap_type, static_cast<std::uint8_t>(data[0] & 3));
    s.set(SettingsFields::backward, (data[0] & 4) != 0);
    s.set(SettingsFields::port_alarm, std::uint8_t{255});
    // Every sensor entry on COM1 with one of the ids of its row (data[1] selects the choice).
    static const std::uint8_t kIds[30][2] = {{1, 3}, {0, 5}, {10, 11}, {12, 14}, {20, 24}, {21, 22}, {40, 43}, {9, '2'},
                                             {9, '2'}, {0, 0}, {0, 0}, {0, 0}, {30, 32}, {0, 0}, {0, 0}};
    for (int slot = 1; slot <= 30; ++slot) {
        const std::uint8_t id = kIds[slot - 1][(data[1] >> (slot % 8)) & 1];
        s.setSensorSlot(slot, SensorSlot{static_cast<std::uint8_t>(slot == 30 ? 0 : 1), id, {}});
    }
    const int port = data[2] % kPortSlots == 0 ? 0 : (data[2] & 1 ? 0 : 12);
    const std::size_t chunk = 1 + data[3] % 64;
    data += 4;
    size -= 4;
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t n = size - at < chunk ? size - at : chunk;
        (void)inputParser().Parse(port, reinterpret_cast<const char*>(data + at), n);
    }
    return 0;
}
