// Fuzz target of the sentence input: bytes from a serial port or network link go through the
// assembler, the checksum, the talker/sentence tables, every own-ship and proprietary handler and, as in
// quarn3, the real OtherSentenceDispatcher with an alert manager, the NAVTEX reception and a route sink
// behind it. The first bytes choose the autopilot kind, a sentence id for each sensor entry and the
// chunk sizes, so every handler is reachable; the rest is the byte stream. Each line's checksum is made
// right (mutated sentences would otherwise die at the "*hh" check) unless bit 3 of the first byte keeps
// the stream as it is, so wrong checksums and broken lines are tried too.
//
// Invariants: every own-ship and autopilot value stays a finite number, bearings and courses stay in
// 0..360.
#include "fuzz/SentenceFuzzWorld.h"

#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/ProprietarySentences.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orveld;
    if (size < 4) return 0;
    resetSettingsImageForTesting();
    resetOwnShipStateForTesting();
    resetProprietaryStateForTesting();
    resetSensorTimeoutsForTesting();
    inputParser().reset();
    SettingsImage& s = settingsImage();
    const int tcApType = data[0] & 3;
    s.set(SettingsFields::tc_ap_type, static_cast<std::uint8_t>(tcApType));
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
    const bool keepStream = (data[0] & 8) != 0;

    // The dispatcher of the other sentences, with the alert manager behind it as quarn3 links it.
    AlarmSettings alarmSettings;
    alarmSettings.tc_ap_type = tcApType;
    alarmSettings.TrackControlOption = tcApType != 3;
    alarmSettings.SetPortsFromSettings(0, 0, 1);
    AlarmManager manager(false, alarmSettings);
    fuzzworld::AlertLinks links(manager);
    manager.SetHost(&links);
    manager.SetAlertMode(2);
    sensorLinks().alerts = &links;
    auto world = std::make_unique<fuzzworld::TargetWorld>();
    world->env.settings.tc_ap_type = tcApType;
    world->env.settings.show_navtex = (data[0] & 0x10) != 0;
    world->env.settings.ais_alarm_watch = (data[0] & 0x20) != 0;
    world->env.alerts = &links;
    world->dispatcher.alertSentences = &links;
    OtherSentenceHandler* before = GetOtherSentenceHandler();
    SetOtherSentenceHandler(&world->dispatcher);

    const std::string_view input(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::string stream = keepStream ? std::string(input) : fuzzworld::repairChecksums(input);
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const std::size_t n = stream.size() - at < chunk ? stream.size() - at : chunk;
        (void)inputParser().Parse(port, stream.data() + at, n);
        fuzzworld::checkOwnShip(ownShipState());
        fuzzworld::checkProprietary(proprietaryState());
    }

    SetOtherSentenceHandler(before);
    sensorLinks().alerts = nullptr;
    return 0;
}
