/*
 * Gathers the settings from the main window into the shared settings image and writes them to
 * disk, the record first and the main settings file second. SaveSettings drives the sequence: live
 * values and station flags must be in the image before the record is written, because both files
 * are produced from that image. The outcome is then compared with g_saveState, which remembers the
 * previous save, so that only a change between working and failing is reported.
 */
#include "chartprogram/startup/SaveSettings.h"

#include "chartprogram/common/SettingsHost.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/MainSettingsFile.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <cstdio>

namespace orveld {

namespace {

// When the host has no live state to give, the image keeps the values it already holds, and the
// save goes on with those.
void copyLiveState(SettingsImage& s, const SettingsHost& host) {
    namespace F = SettingsFields;
    SettingsHost::LiveState live;
    if (!host.liveState(live)) return;
    s.set(F::copy_after, live.copyDate);
    // Only the two lowest bits are stored, so a mode of 6 is saved as 2.
    s.set(F::conning, live.conningMode & 3);
    s.set(F::route_slot1, live.routeSlot1);
    s.set(F::route_slot2, live.routeSlot2);
    s.set(F::route_slot1_state, static_cast<std::uint8_t>(live.routeSlot1State));
    s.set(F::route_slot2_state, static_cast<std::uint8_t>(live.routeSlot2State));
    s.set(F::colour_mode, static_cast<std::uint8_t>(live.colourMode));
    s.set(F::display_mode_index, static_cast<std::uint8_t>(live.displayModeIndex));
    s.set(F::past_track_button_down, live.pastTrackButtonDown);
    s.set(F::symbol_button_down, live.symbolButtonDown);
    s.set(F::ais_button_down, live.aisButtonDown);
    s.set(F::radar_target1_button_down, live.radarTarget1ButtonDown);
    s.set(F::radar_target2_button_down, live.radarTarget2ButtonDown);
}

SettingsSaveState g_saveState;   // main thread

// Shows and logs what changed; the state is updated before a box is shown, so that a save run by a
// timer while the box is open reports nothing again.
void reportSaveOutcome(const SaveSettingsResult& result) {
    const auto reports = SettingsSaveReports(g_saveState, result);
    // A skipped save says nothing about the files, so the earlier state stays. The order follows
    // SettingsSaveState: record first, main settings second.
    if (!result.skipped) g_saveState = {!result.recordWritten, !result.mainSettingsWritten};
    for (const auto& r : reports) {
        std::fprintf(stderr, "settings: %s\n", r.logLine.c_str());
        if (!r.boxText.empty()) os::showMessageBox(r.boxText, r.boxCaption, os::MessageIcon::Warning);
    }
}

}  // namespace

SettingsSaveState settingsSaveState() { return g_saveState; }
void resetSettingsSaveStateForTesting() { g_saveState = {}; }

std::vector<SettingsSaveReport> SettingsSaveReports(const SettingsSaveState& before, const SaveSettingsResult& result) {
    std::vector<SettingsSaveReport> out;
    if (result.skipped) return out;
    if (!result.recordWritten && !before.recordFailing)
        out.push_back({"The settings record dta4.res cannot be written (" + result.recordError +
                           ").\nSettings changed from now on are not saved.",
                       "Settings not saved", "dta4.res not written: " + result.recordError});
    if (result.recordWritten && before.recordFailing) out.push_back({"", "", "dta4.res written again"});
    if (!result.mainSettingsWritten && !before.mainSettingsFailing)
        out.push_back({"If message is persistent call Support!", ".ini file write Error !",
                       "Mirrow.ini not written: " + result.mainSettingsError});
    if (result.mainSettingsWritten && before.mainSettingsFailing) out.push_back({"", "", "Mirrow.ini written again"});
    return out;
}

SaveSettingsResult SaveSettings(bool restoreSystemColours) {
    SaveSettingsResult result;
    SettingsHost& host = settingsHost();
    SettingsImage& s = settingsImage();
    // startFresh() in SettingsImage.cpp puts the preset MMSI into an empty image. Refusing to save
    // while it is there keeps such an image from replacing the files on disk.
    if (!host.startupComplete() || s.get(SettingsFields::mmsi) == kPresetMmsi) {
        result.skipped = true;
        return result;
    }
    copyLiveState(s, host);
    // Without a station list this run the block's flags are the only copy: keep them.
    if (navtexStationsLoaded()) storeNavtexStationSelection(s);
    std::string error;
    // A failure here does not end the save: the main settings file is still attempted, and each
    // result is kept separately.
    result.recordWritten = writeSettingsRecord(s, os::mapPath("dta4.res"), &error);
    if (!result.recordWritten) result.recordError = error.empty() ? "unknown error" : error;

    os::IniFile ini(os::mapPath(kMainSettingsFileName));
    // What a damaged file left (its copy was kept at start-up) is not written back: the file comes out clean.
    ini.dropStrayLines();
    result.mainSettingsWritten = WriteMainSettings(ini, s, mainSettings(), host);
    if (!result.mainSettingsWritten) result.mainSettingsError = ini.lastError().empty() ? "unknown error" : ini.lastError();
    host.saveBearingList();
    if (host.presentationOverridesChanged() && host.chartEngineVersion() >= 502) {
        os::IniFile chartSettings(os::mapPath("ChartSettings.ini"));
        host.writeClassOverrides(chartSettings);
        // The host is told that the overrides are saved only after the file was written. A failure
        // here goes to the log alone and is not part of g_saveState.
        if (chartSettings.save()) host.classOverridesSaved();
        else std::fprintf(stderr, "ChartSettings.ini not written: %s\n", chartSettings.lastError().c_str());
    }
    if (restoreSystemColours) host.restoreSystemColours();
    // Reporting comes last because a message box may stay open for long; by then every write of
    // this save has been attempted.
    reportSaveOutcome(result);
    return result;
}

}  // namespace orveld
