// Saving the settings: the settings record "dta4.res" (with the live state of the main window copied
// in first) and then the main settings file "Mirrow.ini", in the program folder. Called by the exit
// command and by the main window's start-up and 10 s timers.
//
// Thread safety: main thread.
//
// Example:
//   SaveSettings(false);   // 10 s timer
#pragma once

namespace orveld {

struct SaveSettingsResult {
    bool skipped = false;        // before start-up completed, or the MMSI still the preset
    bool recordWritten = false;
    bool mainSettingsWritten = false;
};

// restoreSystemColours: give the system colours back their start-up values (exit command).
SaveSettingsResult SaveSettings(bool restoreSystemColours);

}  // namespace orveld
