#include "chartprogram/startup/SaveSettings.h"

#include "chartprogram/common/SettingsHost.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/MainSettingsFile.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <cstdio>

namespace orveld {

namespace {

void copyLiveState(SettingsImage& s, const SettingsHost& host) {
    namespace F = SettingsFields;
    SettingsHost::LiveState live;
    if (!host.liveState(live)) return;
    s.set(F::copy_after, live.copyDate);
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

}  // namespace

SaveSettingsResult SaveSettings(bool restoreSystemColours) {
    SaveSettingsResult result;
    SettingsHost& host = settingsHost();
    SettingsImage& s = settingsImage();
    if (!host.startupComplete() || s.get(SettingsFields::mmsi) == kPresetMmsi) {
        result.skipped = true;
        return result;
    }
    copyLiveState(s, host);
    // Without a station list this run the block's flags are the only copy: keep them.
    if (navtexStationsLoaded()) storeNavtexStationSelection(s);
    std::string error;
    result.recordWritten = writeSettingsRecord(s, os::mapPath("dta4.res"), &error);
    if (!result.recordWritten) std::fprintf(stderr, "dta4.res not written: %s\n", error.c_str());

    os::IniFile ini(os::mapPath(kMainSettingsFileName));
    result.mainSettingsWritten = WriteMainSettings(ini, s, mainSettings(), host);
    host.saveBearingList();
    if (host.presentationOverridesChanged() && host.chartEngineVersion() >= 502) {
        os::IniFile chartSettings(os::mapPath("ChartSettings.ini"));
        host.writeClassOverrides(chartSettings);
        if (!chartSettings.save()) std::fprintf(stderr, "ChartSettings.ini not written: %s\n", chartSettings.lastError().c_str());
    }
    if (restoreSystemColours) host.restoreSystemColours();
    return result;
}

}  // namespace orveld
