// Fuzz target: received alert sentences (ACK, ACN, HBT, ARC, ALF, ALC) fed to an alert manager in
// each sentence mode, with a few local and remote alerts listed so that the command paths run.
// The first byte picks the mode; every further line is one sentence from the alarm port.
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/AlertSentenceReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    orveld::AlarmSettings settings;
    settings.SetPortsFromSettings(0, 2, 3);
    settings.alarm_receive_ack_silence = (data[0] & 0x10) != 0;
    settings.alarm_receive_ack_cat_a_silence = (data[0] & 0x20) != 0;
    settings.alarm_ignore_alf_mnemonic = (data[0] & 0x40) != 0;
    settings.remote_silence = (data[0] & 0x80) != 0;
    orveld::AlarmManager manager(true, settings);
    manager.SetAlertMode(data[0] % 3);
    manager.RaiseAlert(1264, 264, "");
    manager.RaiseAlert(1540, 540, "");
    manager.RaiseAlert(1025, 1025, "");
    manager.HandleAlf(0, 1, 1, 0, "0", 'B', 'W', 'V', "ANZ", 18063, 1, 1, 0, "Off_heading");
    manager.SetRemoteLinkActive((data[0] & 0x08) != 0);

    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (std::size_t star = line.find('*'); star != std::string_view::npos) line = line.substr(0, star);
        const int port = line.size() % 4;   // alarm port 0, second alarm port 1, autopilot 2, other 3
        orveld::ReadAlertSentence(manager, port, line);
        manager.HandleAlc(port, std::string(line));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    manager.PeriodicTick();
    std::vector<std::string> out;
    manager.TakeAlarmPortSentences(&out);
    manager.TakeCommandSentences(&out);
    return 0;
}
