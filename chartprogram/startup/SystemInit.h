// One-time initialisation of the chart program (InitSystem) and its counterpart at the end
// (ShutdownSystem). InitSystem makes the program folder the working directory, checks the screen,
// creates the data folders, binds the optional libraries, opens the object database, reads the
// settings record, the main settings file, the monitor file, the chart presentation overrides and the
// NAVTEX station list, and sets SystemInitialised. Neighbours are reached through
// systemInitServices(), settingsHost() and languageMessageHost().
//
// Thread safety: main thread only.
//
// Example:
//   InitSystem();                 // first tick of the start-up timer
//   if (!SystemInitialised()) return;
#pragma once

#include "chartprogram/startup/SettingsImage.h"

#include <filesystem>
#include <optional>

#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// The data folders created below the program folder.
inline constexpr const char* kDataFolders[] = {"Log", "Temp", "Data", "Info", "Screens", "Replay", "Data_A"};

void InitSystem();
void ShutdownSystem();

[[nodiscard]] bool SystemInitialised();
void resetSystemInitialisedForTesting();

// Where the settings of this start came from: a file that is there but cannot be used is Damaged.
enum class SettingsSource { Used, Absent, Damaged };
[[nodiscard]] SettingsSource SettingsRecordSource(SettingsRecordStatus status);
// True when neither settings file gave settings and at least one was there but could not be used:
// the program then runs on defaults with no sensor assigned, so no sensor alarm can ever come. (Two
// missing files are a fresh installation, not a loss.)
[[nodiscard]] bool SettingsLost(SettingsSource record, SettingsSource mainFile);
// The message of that case ("Settings lost"), naming what became of each file.
[[nodiscard]] std::string SettingsLostText(SettingsSource record, SettingsSource mainFile);
inline constexpr const char* kSettingsLostCaption = "Settings lost";
inline constexpr const char* kSettingsDamagedCaption = "Settings damaged";

// The setting on the last line of a settings file's text when that line has no line end. The program writes
// every line with its line end, so a file ending inside a line was most likely cut short there and the value
// may be cut; a file written by hand may also end so. nullopt when the text ends with a line end or its last
// line is no setting (blank, a comment, a section, a stray line).
struct UnendedSetting {
    std::string section;   // "" before any section
    std::string key;
    std::string value;
};
[[nodiscard]] std::optional<UnendedSetting> UnendedLastSetting(std::string_view text);
// What the operator is told of it: the setting, its section, the value read, that it may be cut.
[[nodiscard]] std::string UnendedSettingText(const UnendedSetting& setting);

// Copies a damaged settings file to "<name>.damaged" beside it (replacing an older copy), so that the
// clean file written on exit does not erase what the operator or a service engineer may want to see.
// The copy's file name, or "" when it could not be made.
[[nodiscard]] std::string KeepDamagedCopy(const std::filesystem::path& file);
// What InitSystem found (false until it ran; reset with resetSystemInitialisedForTesting).
[[nodiscard]] bool SettingsLostAtStartup();

// The program folder as text.
[[nodiscard]] std::string ProgramFolder();

// The first address containing "172.31.3", else the last; empty when the list is empty.
[[nodiscard]] std::string chooseOwnAddress(const std::vector<std::string>& addresses);

// " %.1f" of draught / 10 with a point as decimal mark.
[[nodiscard]] std::string draughtText(int draughtTenths);

}  // namespace orveld
