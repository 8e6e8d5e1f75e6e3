// What the settings code needs of the main window and of the subsystems above it while it reads and
// saves the main settings file: controls that mirror settings, the chart database list, the bearing
// list, the chart presentation overrides and the system colours. The main window implements it and
// installs it with setSettingsHost(); every method has a harmless default, so tests override only
// what they check.
//
// Thread safety: main thread only. Ownership: the installer keeps the object alive while installed.
//
// Example:
//   class MainWindowSettingsHost : public orveld::SettingsHost { int wheelOverDistance() const override; };
//   orveld::setSettingsHost(&host);
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orveld::os {
class IniFile;
}

namespace orveld {

class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    // --- reading
    // The special-warning check box mirrors `warning_special` at once.
    virtual void setSpecialWarningChecked(bool checked) {}
    // The four flags of the chart mouse handling that start off before the Interface section is read.
    virtual void clearChartMouseFlags() {}
    // Defaults of keys whose default is the main window's present state.
    virtual bool showAllRoutesEdit() const { return false; }
    virtual bool showAllRoutesSelect() const { return false; }
    virtual void setShowAllRoutes(bool edit, bool select) {}
    // Name of other video input k (1..4) as the main window holds it.
    virtual std::string otherVideoSourceName(int k) const { return {}; }
    // The planning station link's route folder; false when the link does not exist. The settings' folder
    // (ridezevuzu_route_folder, the link's own as the default) is handed back to the link.
    virtual bool planningLinkRouteFolder(std::string& folder) const { return false; }
    virtual void setPlanningLinkRouteFolder(const std::string& folder) {}
    // 0 first tool bar layout, 1 second (after menu_toolbar is resolved).
    virtual void setToolbarLayout(int layout) {}
    // Screen size in pixels (for menu_toolbar 2 and the monitor aspect).
    virtual int screenWidth() const { return 1280; }
    virtual int screenHeight() const { return 1024; }

    // --- saving
    virtual bool startupComplete() const { return false; }
    // wol_dist is saved from the wheel-over control; -1 keeps the record's value.
    virtual int wheelOverDistance() const { return -1; }
    // Entries of the chart database list with their check state, in list order.
    virtual std::vector<std::pair<std::string, bool>> chartDatabaseEntries() const { return {}; }
    virtual std::string chartEngineVersionText() const { return {}; }
    virtual std::string davodoVersionText() const { return {}; }
    virtual int chartEngineVersion() const { return 0; }
    virtual void saveBearingList() {}
    // Presentation overrides: whether they changed since the last save; writeClassOverrides puts them into
    // the profile, and classOverridesSaved (called only once the file is saved) clears the mark, so that a
    // failed save is tried again at the next one.
    virtual bool presentationOverridesChanged() const { return false; }
    virtual void writeClassOverrides(os::IniFile& chartSettings) {}
    virtual void classOverridesSaved() {}
    virtual void restoreSystemColours() {}
    // Live state copied into the settings block before each save.
    struct LiveState {
        double copyDate = 0.0;
        int conningMode = 0;
        int routeSlot1 = 0;
        int routeSlot2 = 0;
        int routeSlot1State = 0;
        int routeSlot2State = 0;
        int colourMode = 0;
        int displayModeIndex = 0;
        bool pastTrackButtonDown = false;
        bool symbolButtonDown = false;
        bool aisButtonDown = false;
        bool radarTarget1ButtonDown = false;
        bool radarTarget2ButtonDown = false;
    };
    // False when the main window has no live state to give (the block is then saved as it is).
    virtual bool liveState(LiveState& out) const { return false; }
};

// The installed host; a do-nothing host when none is installed.
[[nodiscard]] SettingsHost& settingsHost();
void setSettingsHost(SettingsHost* host);

}  // namespace orveld
