#include "chartprogram/startup/SystemInit.h"

#include "chartprogram/common/LanguageMessageHost.h"
#include "chartprogram/common/SettingsHost.h"
#include "chartprogram/common/SystemInitServices.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/MainSettingsFile.h"
#include "chartprogram/startup/MonitorConfig.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "platform/keyboard/OptionalLibraries.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace orveld {

namespace {

std::atomic<bool> g_systemInitialised{false};

void warnBox(const std::string& text, const std::string& caption, bool systemModal = false) {
    os::MessageBoxRequest r;
    r.text = text;
    r.caption = caption;
    r.icon = os::MessageIcon::Warning;
    r.systemModal = systemModal;
    os::showMessageBox(r);
}

bool fileExists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

// Step 14: the main settings file, its rules and the monitor file, under one failure handling.
void readSettingsFiles(SystemInitServices& services) {
    bool ok = false;
    try {
        const os::IniFile ini(os::mapPath(kMainSettingsFileName));
        ok = ReadMainSettings(ini, settingsImage(), mainSettings(), settingsHost());
        if (ok) {
            ApplyMainSettingsRulesAfterReading(settingsImage(), mainSettings(), settingsHost());
            ReadMonitorConfig(settingsImage(), mainSettings(), services.screenWidth(), services.screenHeight());
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) warnBox("Check Mirrow.ini file !", ".ini file read Error !");
}

}  // namespace

bool SystemInitialised() { return g_systemInitialised.load(); }
void resetSystemInitialisedForTesting() { g_systemInitialised.store(false); }

std::string ProgramFolder() { return os::programFolder().string(); }

std::string chooseOwnAddress(const std::vector<std::string>& addresses) {
    for (const auto& a : addresses)
        if (a.find("172.31.3") != std::string::npos) return a;
    return addresses.empty() ? std::string() : addresses.back();
}

std::string draughtText(int draughtTenths) {
    char buf[48] = " ";
    const auto r = std::to_chars(buf + 1, buf + sizeof buf, draughtTenths / 10.0, std::chars_format::fixed, 1);
    return std::string(buf, r.ptr);
}

void InitSystem() {
    namespace F = SettingsFields;
    SystemInitServices& services = systemInitServices();
    SettingsImage& s = settingsImage();

    // 1. The program folder is the working directory of every relative path below.
    std::error_code ec;
    std::filesystem::current_path(os::programFolder(), ec);
    if (FatalStop()) return;
    services.chartLoaderInitialize();
    if (FatalStop()) return;

    RefreshShipTime();

    const int width = services.screenWidth();
    const int height = services.screenHeight();
    if (width < 1280 || height < 1024) {
        languageMessageHost().destroySplash();
        languageMessageHost().movePointerForMessage();
        char caption[80];
        std::snprintf(caption, sizeof caption, "Detecded screen resolution = %dx%d", width, height);
        warnBox("Resolution below 1280x1024 is not supported !", caption);
    }

    for (const char* folder : kDataFolders) {
        std::error_code folderError;
        std::filesystem::create_directories(os::mapPath(folder), folderError);
        if (folderError) std::fprintf(stderr, "cannot create folder %s: %s\n", folder, folderError.message().c_str());
    }

    services.resetRuntimeTables();

    services.showSplashInfo("Load libraries");
    keyboard::BindOptionalLibraries(services.applicationWindowHandle());
    services.readSystemColours();

    const auto folder = os::programFolder();
    const DatabaseFileNames names{folder / "Data_A" / "id", folder / "Data_A" / "point", folder / "Data_A" / "info",
                                  folder / "Replay" / "aisinfo"};
    services.showSplashInfo("Init Db");
    services.openUserDatabase(names);

    (void)readSettingsRecord(s, os::mapPath("dta4.res"), fileExists(os::mapPath(kMainSettingsFileName)));
    services.loadBearingList();
    readSettingsFiles(services);

    if (services.chartEngineVersion() >= 502) {
        const auto chartSettings = os::mapPath("ChartSettings.ini");
        if (fileExists(chartSettings)) services.readClassOverrides(os::IniFile(chartSettings));
    }

    services.showDraught(draughtText(s.get(F::draught)));
    ApplyMonitorLimits(s, mainSettings());
    const int fitnessPort = s.get(F::fitness_alarm_port);
    if (fitnessPort >= 1) s.set(F::port_active, fitnessPort, true);
    if (!mainSettings().trackControlAvailable) s.set(F::sensor_port, 29, std::uint8_t{0});

    if (s.get(F::show_navtex) && !ReadNavtexStations()) {
        warnBox("Missing Navtext station data", "Error", /*systemModal=*/true);
        s.set(F::show_navtex, false);
    }

    services.clearWaypointWorkRecords();
    const auto addresses = services.hostAddresses();
    if (!addresses.empty()) services.setOwnAddress(chooseOwnAddress(addresses));

    g_systemInitialised.store(true);
}

void ShutdownSystem() {
    const auto& libs = keyboard::optionalLibraries();
    if (libs.lampInterface && libs.RAVBPutLedCmd != nullptr) libs.RAVBPutLedCmd(0);
    SystemInitServices& services = systemInitServices();
    services.closeSerialPorts();
    services.closeUserDatabase();
}

}  // namespace orveld
