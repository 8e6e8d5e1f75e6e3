// Saving the settings: the settings record "dta4.res" (with the live state of the main window copied
// in first) and then the main settings file "Mirrow.ini", in the program folder. Called by the exit
// command and by the main window's start-up and 10 s timers.
//
// Thread safety: main thread.
//
// Example:
//   SaveSettings(false);   // 10 s timer
#pragma once

#include <string>
#include <vector>

namespace orveld {

struct SaveSettingsResult {
    bool skipped = false;        // before start-up completed, or the MMSI still the preset
    bool recordWritten = false;
    bool mainSettingsWritten = false;
    std::string recordError;        // why dta4.res was not written
    std::string mainSettingsError;  // why Mirrow.ini was not written
};

// restoreSystemColours: give the system colours back their start-up values (exit command).
// A save that fails is reported where the operator sees it, once when the failing begins, not on
// every periodic save: a message box (for Mirrow.ini ".ini file write Error !") and the log; the log
// also tells when saving works again. settingsSaveState() holds the current state.
SaveSettingsResult SaveSettings(bool restoreSystemColours);

// Whether the last save that ran failed to write each file.
struct SettingsSaveState {
    bool recordFailing = false;
    bool mainSettingsFailing = false;
    friend bool operator==(const SettingsSaveState&, const SettingsSaveState&) = default;
};
[[nodiscard]] SettingsSaveState settingsSaveState();
void resetSettingsSaveStateForTesting();

// One report of a change of the save state: a message box to show (empty text: none) and a log line.
struct SettingsSaveReport {
    std::string boxText;
    std::string boxCaption;
    std::string logLine;
};
// The reports for going from `before` to the outcome of a save (nothing for a skipped save or an
// unchanged state). Pure: SaveSettings shows and logs them.
[[nodiscard]] std::vector<SettingsSaveReport> SettingsSaveReports(const SettingsSaveState& before, const SaveSettingsResult& result);

}  // namespace orveld
