// ChartSettings.ini: the five stored class override sets, one section each ("0" Base ... "4" User 3), the
// 227 entries under their acronym keys as decimal -1, 0 or 1. Keys match without regard to case, so the
// 19 Inland ENC classes 17000-17018 share an entry with the S-57 class they repeat: a written section holds
// 208 entries, and the Inland ENC value (written last) is what both classes read back. Keys the program does
// not know are kept. A hand-edited value is clamped to -1..1; one that is no whole number reads 0
// (decimal, or hexadecimal after "$" or "0x").
//
// ChartSettingsChanged marks the sets for the next settings save: the viewing groups dialog sets it, and
// only a save that has written the file clears it (a failed save is tried again at the next one).
//
// Thread safety: main thread only. Every call on a file name makes and releases its own profile object.
//
// Example:
//   ReadClassOverrides(ClassOverrideSets()[2], ChartSettingsFileName(), "2");
//   ClassOverrideEntry(ClassOverrideSets()[2], 75) = -1;
//   ChartSettingsChanged = true;                           // the next settings save writes the file
#pragma once

#include "chartprogram/common/ClassOverrideTable.h"

#include <filesystem>
#include <string_view>

namespace orveld::os {
class IniFile;
}

namespace orveld {

// Set when a stored set was changed for saving; cleared by a successful save.
extern bool ChartSettingsChanged;

// The program folder's "ChartSettings.ini".
[[nodiscard]] std::filesystem::path ChartSettingsFileName();

// Fills all 227 entries from the section (missing file, section or key: 0). True when every key was read,
// false when the file could not be read. Never creates the file.
bool ReadClassOverrides(ClassOverrideTable& table, const std::filesystem::path& fileName, std::string_view section);
// Writes all 227 entries into the section and saves the file; false when the file cannot be written.
bool WriteClassOverrides(const ClassOverrideTable& table, const std::filesystem::path& fileName, std::string_view section);

// The same over a profile object the caller holds (and saves).
bool ReadClassOverrides(ClassOverrideTable& table, const os::IniFile& ini, std::string_view section);
void WriteClassOverrides(const ClassOverrideTable& table, os::IniFile& ini, std::string_view section);

// The five stored sets, section i for set i.
void ReadAllClassOverrides(const os::IniFile& ini);
void WriteAllClassOverrides(os::IniFile& ini);

// The value of a profile text as the reader takes it: clamped to -1..1, 0 for no whole number.
[[nodiscard]] int ClassOverrideValueFromText(std::string_view text);

// Back to false.
void resetChartSettingsForTesting();

}  // namespace orveld
