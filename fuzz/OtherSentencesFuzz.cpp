// Fuzz target of the other standard input sentences (AIS, radar, route, alert, NAVTEX, current, rudder
// and bearing sentences): each line goes through the input parser on a port chosen by its first byte
// into the real OtherSentenceDispatcher, with a real alert manager, the NAVTEX reception and a checking
// route sink behind it. The checksum of every line is made right unless the first byte asks to keep the
// lines as they are (so wrong checksums are tried too).
//
// Invariants: a sentence from a port that no setting names never changes the alert list (while AIS
// input from any port is off); every own-ship value stays a finite number and the bearings stay in
// 0..360; received waypoints and routes arrive checked.
//
// Input: byte 0 settings (bit 0 AIS from any port, 1 AIS alarm watch, 2 NAVTEX, 3 radar cursor 2,
// 4 true radar, 5 relative RSD cursor, 6 ACK silences, 7 keep lines as they are); byte 1 (bits 0-1
// alert sentence mode, bit 2 display of radar 2, bits 3-4 target buttons, bit 5 own position seen,
// bit 6 a route monitored); then lines, each "<port byte><sentence>".
#include "fuzz/SentenceFuzzWorld.h"

#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/ProprietarySentences.h"
#include "chartprogram/startup/SettingsImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace orveld;

// Ports as the settings below name them (index 0..17).
constexpr int kAisPort = 2, kRadarPort = 4, kRoutePort = 5, kAlarmPort = 6, kSecondAlarmPort = 7, kAutopilotPort = 8;
constexpr int kStrangerPort = 9;   // no setting names it
constexpr int kPorts[] = {kAisPort, kRadarPort, kRoutePort, kAlarmPort, kSecondAlarmPort, kAutopilotPort,
                          kStrangerPort, 16 /* link 5 */, 17 /* link 6 */};

void configureSettings(SettingsImage& s) {
    s.set(SettingsFields::tc_ap_type, std::uint8_t{2});
    s.set(SettingsFields::port_alarm, static_cast<std::uint8_t>(kAlarmPort));
    s.setSensorSlot(12, SensorSlot{kAisPort + 1, 1, {}});
    s.setSensorSlot(8, SensorSlot{kRadarPort + 1, 9, {}});
    s.setSensorSlot(9, SensorSlot{17 + 1, '2', {}});
    s.setSensorSlot(10, SensorSlot{kRadarPort + 1, 0, {}});
    s.setSensorSlot(11, SensorSlot{17 + 1, 0, {}});
    s.setSensorSlot(15, SensorSlot{kRoutePort + 1, 0, {}});
    s.setSensorSlot(29, SensorSlot{kAutopilotPort + 1, 0, {}});
    // The own AIS transponder's VDO feeds position, course and heading 1.
    s.setSensorSlot(1, SensorSlot{kAisPort + 1, 4, {}});
    s.setSensorSlot(3, SensorSlot{kAisPort + 1, 13, {}});
    s.setSensorSlot(5, SensorSlot{kAisPort + 1, 23, {}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    resetSettingsImageForTesting();
    resetOwnShipStateForTesting();
    resetProprietaryStateForTesting();
    resetSensorTimeoutsForTesting();
    inputParser().reset();
    SettingsImage& image = settingsImage();
    configureSettings(image);

    AlarmSettings alarmSettings;
    alarmSettings.tc_ap_type = 2;
    alarmSettings.TrackControlOption = true;
    alarmSettings.alarm_receive_ack_silence = (data[0] & 0x40) != 0;
    alarmSettings.SetPortsFromSettings(kAlarmPort, kSecondAlarmPort + 1, kAutopilotPort + 1);
    AlarmManager manager(false, alarmSettings);
    fuzzworld::AlertLinks links(manager);
    manager.SetHost(&links);
    manager.SetAlertMode(data[1] & 3);
    sensorLinks().alerts = &links;

    auto world = std::make_unique<fuzzworld::TargetWorld>();
    TargetSettings& t = world->env.settings;
    t.tc_ap_type = 2;
    t.ais_multiport_input = (data[0] & 0x01) != 0;
    t.ais_alarm_watch = (data[0] & 0x02) != 0;
    t.show_navtex = (data[0] & 0x04) != 0;
    t.radar_cursor2 = (data[0] & 0x08) != 0;
    t.true_radar = (data[0] & 0x10) != 0;
    t.force_rsd_relative_cursor = (data[0] & 0x20) != 0;
    t.alarm_receive_ack_silence = alarmSettings.alarm_receive_ack_silence;
    t.port_alarm = kAlarmPort + 1;
    t.alarm_com_type = data[1] & 3;
    world->env.alerts = &links;
    world->env.view.displayModeItem = (data[1] & 0x04) != 0 ? 4 : 0;
    world->env.view.arpa1ButtonDown = (data[1] & 0x08) != 0;
    world->env.view.arpa2ButtonDown = (data[1] & 0x10) != 0;
    world->env.view.ownPositionSeen = (data[1] & 0x20) != 0;
    world->route.monitored = (data[1] & 0x40) != 0;
    world->dispatcher.alertSentences = &links;
    OtherSentenceHandler* before = GetOtherSentenceHandler();
    SetOtherSentenceHandler(&world->dispatcher);

    // Every supervised input has been seen and lost: the lost-sensor alerts stand, and a restart of
    // any of them would clear its alert.
    for (int slot = 0; slot < kSensorTimeoutSlots; ++slot) {
        manager.SetSensorState(slot, true);
        manager.SetSensorState(slot, false);
    }
    manager.RaiseAlert(1264, 264, "");

    const bool keepLines = (data[0] & 0x80) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty()) continue;
        const int port = kPorts[static_cast<std::uint8_t>(line[0]) % std::size(kPorts)];
        line.remove_prefix(1);
        const std::string bytes = keepLines ? std::string(line) + "\r\n" : fuzzworld::repairChecksums(line);

        const auto alertsBefore = fuzzworld::alertList(manager);
        (void)inputParser().Parse(port, bytes.data(), bytes.size());
        if (port == kStrangerPort && !t.ais_multiport_input && fuzzworld::alertList(manager) != alertsBefore)
            fuzzworld::fail("a sentence from an unconfigured port changed the alert list");
        fuzzworld::checkOwnShip(ownShipState());
        fuzzworld::checkProprietary(proprietaryState());
    }
    manager.PeriodicTick();

    SetOtherSentenceHandler(before);
    sensorLinks().alerts = nullptr;
    return 0;
}
