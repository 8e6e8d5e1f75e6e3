// The display monitor file: "Color\Auto_Monitor.cfg" (written by the colour-profile converter from a
// measured display) when it exists, else "Color\Monitor.cfg". Its values go into the settings block
// (monitor type, background levels, picture settings, aspect, screen size, sound limits) and into
// mainSettings().backMin; the sound limits check and the resolution factor follow later in start-up.
//
// Thread safety: main thread.
//
// Example:
//   ReadMonitorConfig(settingsImage(), mainSettings(), screenW, screenH);
//   ... chart presentation settings ...
//   ApplyMonitorLimits(settingsImage(), mainSettings());
#pragma once

#include <filesystem>
#include <string_view>

namespace orveld::os {
class IniFile;
}

namespace orveld {

class SettingsImage;
struct MainSettings;

// The monitor file in use under the program folder (may not exist).
[[nodiscard]] std::filesystem::path monitorConfigPath();

// Reads the keys in order; a missing file gives every default.
void ReadMonitorConfig(const os::IniFile& cfg, SettingsImage& s, MainSettings& m, int screenWidth, int screenHeight);
// Opens monitorConfigPath() and reads it.
void ReadMonitorConfig(SettingsImage& s, MainSettings& m, int screenWidth, int screenHeight);

// Lowest background level of a display model text; 0 when no known model is named in it.
[[nodiscard]] int backMinOfDisplayType(std::string_view type);

// After the presentation settings: sound limits below 100 fall back to 10000..50000 together; the
// resolution factor in use is ResFact / 100.
void ApplyMonitorLimits(SettingsImage& s, MainSettings& m);

}  // namespace orveld
