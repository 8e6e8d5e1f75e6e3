// The settings files as the configuration program or a damaged disk may leave them: the input is
// read as a settings record (block + CRC) and as the text of the main settings and monitor files (with the
// look at a last line without its line end that the start makes), then the settings are written back to text.
#include "chartprogram/common/SettingsHost.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/MainSettingsFile.h"
#include "chartprogram/startup/MonitorConfig.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/SystemInit.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orveld::os::setMessageBoxHandler([](const orveld::os::MessageBoxRequest&) { return orveld::os::MessageResult::Ok; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    orveld::SettingsImage image;
    (void)orveld::readSettingsRecordBytes(image, bytes, size % 2 == 0);

    if (const auto unended = orveld::UnendedLastSetting(bytes)) (void)orveld::UnendedSettingText(*unended);

    orveld::MainSettings main;
    orveld::SettingsHost host;
    auto ini = orveld::os::IniFile::fromText(bytes);
    if (orveld::ReadMainSettings(*ini, image, main, host)) orveld::ApplyMainSettingsRulesAfterReading(image, main, host);
    orveld::ReadMonitorConfig(*ini, image, main, 1920, 1080);
    orveld::ApplyMonitorLimits(image, main);
    // Write back into the in-memory profile; it has no file name, so nothing reaches the disk.
    (void)orveld::WriteMainSettings(*ini, image, main, host);
    (void)ini->toText();
    (void)orveld::settingsRecordBytes(image);
    return 0;
}
