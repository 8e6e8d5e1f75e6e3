// The main settings file "Mirrow.ini": reading every key in its order with the value in memory as
// default, the rules applied while and after reading (migrations, clamps), and writing back the keys
// the chart program owns. The configuration program writes every key; keys and sections this code
// does not know survive a save (the profile file keeps them).
//
// Numbers are written with a point as decimal mark; date-times as "YYYY-MM-DD hh:mm:ss" whatever the
// locale, and a plain date value (days since 30 December 1899) is accepted on reading.
//
// Thread safety: main thread.
//
// Example:
//   os::IniFile ini(os::mapPath("Mirrow.ini"));
//   if (!ReadMainSettings(ini, settingsImage(), mainSettings(), settingsHost())) showReadError();
//   ApplyMainSettingsRulesAfterReading(settingsImage(), mainSettings(), settingsHost());
#pragma once

#include <string>
#include <string_view>

namespace orveld::os {
class IniFile;
}

namespace orveld {

class SettingsImage;
struct MainSettings;
class SettingsHost;

inline constexpr const char* kMainSettingsFileName = "Mirrow.ini";
inline constexpr const char* kProgramVersionText = "Ver. 4.7.x.31";

// Reads the keys section by section with the rules that apply while reading (the alarm behaviour
// notice included). False when reading failed part way; the keys read so far keep their values.
[[nodiscard]] bool ReadMainSettings(const os::IniFile& ini, SettingsImage& s, MainSettings& m, SettingsHost& host);

// The rules after both settings files are read: tool bar layout, alarm level, limits.
void ApplyMainSettingsRulesAfterReading(SettingsImage& s, MainSettings& m, SettingsHost& host);

// Writes the saved keys into ini and saves it. False when the file could not be written (the reason in
// ini.lastError()); SaveSettings reports it.
[[nodiscard]] bool WriteMainSettings(os::IniFile& ini, SettingsImage& s, const MainSettings& m, SettingsHost& host);

// Track days of the record's track period index 0..10 (outside: 0).
[[nodiscard]] double trackDaysOfPeriodIndex(int index);
// AIS activation range of an ais_active index 0..7 (outside: 9999).
[[nodiscard]] double aisActivationRangeOfIndex(int index);

[[nodiscard]] std::string formatSettingsDateTime(double dateValue);
// def when text is neither a date-time in the fixed format nor a plain number.
[[nodiscard]] double parseSettingsDateTime(std::string_view text, double def);

}  // namespace orveld
