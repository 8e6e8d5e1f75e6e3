// The main window's side of the settings, localised-message and system-initialisation services: the
// three host interfaces that the start-up code calls (SettingsHost, LanguageMessageHost,
// SystemInitServices), answered from TForm1 and the splash. TForm1 owns one MainWindowServices and
// installs it for its lifetime (install() in the constructor, uninstall() in the destructor).
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   MainWindowServices services(form);
//   services.install();      // settingsHost(), languageMessageHost(), systemInitServices() answer here
//   ...
//   services.uninstall();
#pragma once

#include "chartprogram/common/LanguageMessageHost.h"
#include "chartprogram/common/SettingsHost.h"
#include "chartprogram/common/SystemInitServices.h"

#include <string>
#include <vector>

namespace orveld {

class TForm1;

class MainWindowServices final : public SettingsHost, public LanguageMessageHost, public SystemInitServices {
public:
    explicit MainWindowServices(TForm1& form) : m_form(form) {}
    MainWindowServices(const MainWindowServices&) = delete;
    MainWindowServices& operator=(const MainWindowServices&) = delete;

    void install();
    // Restores the do-nothing hosts, but only where this object is still the installed one.
    void uninstall();

    // SettingsHost and SystemInitServices: the primary screen's size in pixels.
    int screenWidth() const override;
    int screenHeight() const override;
    void chartLoaderInitialize() override;

    // SettingsHost and SystemInitServices: the installed chart engine's version (402 until probed).
    int chartEngineVersion() const override;

    // SettingsHost
    bool startupComplete() const override;
    // The planning application's route library (planningLinks().planning).
    bool planningLinkRouteFolder(std::string& folder) const override;
    void setPlanningLinkRouteFolder(const std::string& folder) override;
    std::vector<std::pair<std::string, bool>> chartDatabaseEntries() const override;
    // The five stored override sets in ChartSettings.ini: written while marked, the mark cleared once saved.
    bool presentationOverridesChanged() const override;
    void writeClassOverrides(os::IniFile& chartSettings) override;
    void classOverridesSaved() override;
    // The tool buttons' down states, the colour scheme and the display mode; the rest as stored.
    bool liveState(LiveState& out) const override;
    // The bearing list's file, Log\bearings.csv, written with the settings.
    void saveBearingList() override;

    // LanguageMessageHost
    bool selectedLanguage(int& index, std::string& entry) const override;
    void destroySplash() override;
    void stopAllTimers() override;
    void exitAfterFatalMessage() override;

    // SystemInitServices
    void showSplashInfo(const std::string& text) override;
    void readClassOverrides(const os::IniFile& chartSettings) override;
    std::intptr_t applicationWindowHandle() const override;
    void showDraught(const std::string& text) override;
    std::vector<std::string> hostAddresses() const override;
    void setOwnAddress(const std::string& address) override;
    void closeSerialPorts() override;
    // The object database (chartprogram/userobjects).
    void openUserDatabase(const DatabaseFileNames& names) override;
    void closeUserDatabase() override;
    // The bearing list read back at start-up.
    void loadBearingList() override;

private:
    TForm1& m_form;
};

}  // namespace orveld
